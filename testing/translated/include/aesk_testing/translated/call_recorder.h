#pragma once
// The routines a test watches as they are entered, landed ones called
// directly included: the prologue's trace hook names each translated
// routine, and the recorder keeps the name with a0..a3 and the first two
// words at sp+16 as the callee finds them in the fixture's context; besides
// them, for tests that look further, the first eight words at sp+16 in
// `words` (callees of many arguments), the three floats and the text a0 and
// a1 point at, the shared random seed and f12. One recorder at a time: it holds
// the hook from its making to its end.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace translated::testing {

struct RecordedCall {
    std::string name;
    std::uint32_t a[4];
    std::uint32_t stack[2];
    // Not compared: sp+16 up, what a0 and a1 point at (0 and empty for an
    // argument that is no address), the seed word as the routine starts.
    std::uint32_t words[8] = {};
    float at_a0[3] = {}, at_a1[3] = {};
    std::string text_a0 = {}, text_a1 = {};  // up to 95 bytes
    std::uint32_t seed = 0;
    float f12 = 0.0f;  // the first float argument
    bool operator==(const RecordedCall& o) const {
        return name == o.name && std::equal(a, a + 4, o.a) && std::equal(stack, stack + 2, o.stack);
    }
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

    // The n draws of the game's generator just before calls[i], in their
    // order, from the seeds the draws started from.
    std::vector<std::uint32_t> draws_before(std::size_t i, std::size_t n) const {
        std::vector<std::uint32_t> out;
        for (std::size_t j = i; j-- > 0 && out.size() < n;) {
            if (calls[j].name == "func_80003B60") out.insert(out.begin(), RandomDraws::draw(calls[j].seed, 1));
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
        RecordedCall c{name, {}, {}, {}};
        for (int k = 0; k < 4; ++k) c.a[k] = mips::lo32(r->ctx_.r[mips::a0 + k]);
        const std::uint32_t sp = mips::lo32(r->ctx_.r[mips::sp]);
        for (int k = 0; k < 8; ++k) c.words[k] = mips::load_u32(r->rdram_, mips::addr(sp + 16 + 4 * k));
        for (int k = 0; k < 2; ++k) c.stack[k] = c.words[k];
        for (int k = 0; k < 3; ++k) {
            c.at_a0[k] = r->float_at(c.a[0] + 4 * k);
            c.at_a1[k] = r->float_at(c.a[1] + 4 * k);
        }
        c.text_a0 = r->text_at(c.a[0]);
        c.text_a1 = r->text_at(c.a[1]);
        c.seed = mips::load_u32(r->rdram_, mips::addr(records::random_seed));
        c.f12 = mips::fpr_s(const_cast<RegisterContext*>(&r->ctx_), 12);
        r->calls.push_back(std::move(c));
        if (r->entered) r->entered(name);
    }
    static bool holds(std::uint32_t a, std::uint32_t size) { return a >= 0x80000000u && a <= 0x80800000u - size; }
    float float_at(std::uint32_t a) const {
        return holds(a, 4) ? std::bit_cast<float>(mips::load_u32(rdram_, mips::addr(a))) : 0.0f;
    }
    std::string text_at(std::uint32_t a) const {
        std::string t;
        for (std::uint32_t i = 0; i < 95 && holds(a + i, 1); ++i) {
            const char ch = static_cast<char>(mips::lbu(rdram_, mips::addr(a + i)));
            if (ch == 0) break;
            t += ch;
        }
        return t;
    }
    static inline CallRecorder* active_ = nullptr;
    std::uint8_t* const& rdram_;
    const RegisterContext& ctx_;
};

}  // namespace translated::testing
