#pragma once
// The routines a test watches as they are entered, landed ones called
// directly included: the prologue's trace hook names each translated
// routine, and the recorder keeps the name with a0..a3 and the first two
// words at sp+16 as the callee finds them in the fixture's context. One
// recorder at a time: it holds the hook from its making to its end.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::testing {

struct RecordedCall {
    std::string name;
    std::uint32_t a[4];
    std::uint32_t stack[2];
    bool operator==(const RecordedCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const RecordedCall& c) {
    return o << c.name << "(" << c.a[0] << ", " << c.a[1] << ", " << c.a[2] << ", " << c.a[3] << "; " << c.stack[0] << ", "
             << c.stack[1] << ")";
}

class CallRecorder {
public:
    // The fixture's RDRAM pointer and context, read as each routine starts.
    CallRecorder(std::uint8_t* const& rdram, const RegisterContext& ctx) : rdram_(rdram), ctx_(ctx) {
        active_ = this;
        vantor::install_function_trace_hook(on_routine);
    }
    ~CallRecorder() {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active_ = nullptr;
    }
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    void trace(bool on) { vantor::function_trace_mode = on ? 1 : 0; }
    // The recorded calls of the named routines, in their order.
    std::vector<RecordedCall> named(std::initializer_list<std::string_view> names) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls) {
            for (std::string_view n : names)
                if (c.name == n) out.push_back(c);
        }
        return out;
    }

    std::vector<RecordedCall> calls;
    // Told of each routine as it starts, after it is recorded: a test's
    // stand-in for what another thread would do meanwhile.
    std::function<void(std::string_view)> entered;

private:
    static void on_routine(const char* name) {
        CallRecorder* r = active_;
        if (r == nullptr) return;
        RecordedCall c{name, {}, {}};
        for (int k = 0; k < 4; ++k) c.a[k] = mips::lo32(r->ctx_.r[mips::a0 + k]);
        const std::uint32_t sp = mips::lo32(r->ctx_.r[mips::sp]);
        for (int k = 0; k < 2; ++k) c.stack[k] = mips::load_u32(r->rdram_, mips::addr(sp + 16 + 4 * k));
        r->calls.push_back(c);
        if (r->entered) r->entered(name);
    }
    static inline CallRecorder* active_ = nullptr;
    std::uint8_t* const& rdram_;
    const RegisterContext& ctx_;
};

}  // namespace translated::testing
