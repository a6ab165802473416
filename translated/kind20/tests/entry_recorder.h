#pragma once
// The routines a test watches as they start, landed ones called directly
// among them: through the runtime's trace hook, each with a0..a3, five
// words at sp+16, what a0 and a1 point at and the shared random seed.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "halden/context.h"
#include "halden/translated.h"
#include "records/addresses.h"

namespace kind20_test {

// The routines entered while it is made, with a0..a3, five words at sp+16,
// the three floats a0 and a1 point at and the shared random seed as each starts;
// one at a time, as it holds the runtime's trace hook.
struct Entered {
    std::string name;
    std::uint32_t a[4];
    std::uint32_t stack[5];
    float at_a0[3];
    float at_a1[3];
    std::string text_a0, text_a1;  // the texts a0 and a1 point at, up to 95 bytes
    std::uint32_t seed;
};

class EntryRecorder {
public:
    EntryRecorder(std::uint8_t* const& rdram, const RegisterContext& ctx) : rdram_(rdram), ctx_(ctx) {
        active_ = this;
        vantor::install_function_trace_hook(on_routine);
        vantor::function_trace_mode = 1;
    }
    ~EntryRecorder() {
        vantor::function_trace_mode = 0;
        vantor::install_function_trace_hook(nullptr);
        active_ = nullptr;
    }
    EntryRecorder(const EntryRecorder&) = delete;
    EntryRecorder& operator=(const EntryRecorder&) = delete;

    std::vector<Entered> named(std::initializer_list<std::string_view> names) const {
        std::vector<Entered> out;
        for (const Entered& e : calls) {
            for (std::string_view n : names)
                if (e.name == n) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> names(std::initializer_list<std::string_view> among) const {
        std::vector<std::string> out;
        for (const Entered& e : named(among)) out.push_back(e.name);
        return out;
    }
    // The n draws just before calls[i], in their order.
    std::vector<std::uint32_t> draws_before(std::size_t i, std::size_t n) const {
        std::vector<std::uint32_t> out;
        for (std::size_t j = i; j-- > 0 && out.size() < n;) {
            if (calls[j].name == "func_80003B60") out.insert(out.begin(), translated::testing::RandomDraws::draw(calls[j].seed, 1));
        }
        return out;
    }
    std::vector<Entered> calls;

private:
    static void on_routine(const char* name) {
        EntryRecorder* r = active_;
        if (r == nullptr) return;
        Entered e{};
        e.name = name;
        for (int k = 0; k < 4; ++k) e.a[k] = mips::lo32(r->ctx_.r[mips::a0 + k]);
        const std::uint32_t sp = mips::lo32(r->ctx_.r[mips::sp]);
        for (int k = 0; k < 5; ++k) e.stack[k] = mips::load_u32(r->rdram_, mips::addr(sp + 16 + 4 * k));
        for (int k = 0; k < 3; ++k) {
            e.at_a0[k] = r->float_at(e.a[0] + 4 * k);
            e.at_a1[k] = r->float_at(e.a[1] + 4 * k);
        }
        e.text_a0 = r->text_at(e.a[0]);
        e.text_a1 = r->text_at(e.a[1]);
        e.seed = mips::load_u32(r->rdram_, mips::addr(translated::records::random_seed));
        r->calls.push_back(std::move(e));
    }
    // A float of RDRAM, 0 for an argument that is no address.
    float float_at(std::uint32_t a) const {
        if (a < 0x80000000u || a >= 0x807FFFFCu) return 0.0f;
        return std::bit_cast<float>(mips::load_u32(rdram_, mips::addr(a)));
    }
    std::string text_at(std::uint32_t a) const {
        std::string t;
        if (a < 0x80000000u || a >= 0x807FFF00u) return t;
        for (std::uint32_t i = 0; i < 95; ++i) {
            const char c = static_cast<char>(mips::lbu(rdram_, mips::addr(a + i)));
            if (c == 0) break;
            t += c;
        }
        return t;
    }
    static inline EntryRecorder* active_ = nullptr;
    std::uint8_t* const& rdram_;
    const RegisterContext& ctx_;
};

}  // namespace kind20_test
