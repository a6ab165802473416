#pragma once
// The emulated machine a benchmark of translated routines runs on: RDRAM
// reserved for the run and a register context whose stack sits below the
// top of the 8 MiB, with word access by emulated address and calls in the
// game's calling form.
#include <cstdint>
#include <initializer_list>

#include "halden/rdram.h"
#include "halden/translated.h"

namespace aesk_testing {

struct RdramMachine {
    std::uint8_t* rdram = vantor::reserve_rdram();
    RegisterContext ctx{};

    RdramMachine() {
        vantor::init_context(&ctx);
        ctx.r[mips::sp] = mips::addr(0x807FF000u);
    }
    ~RdramMachine() { vantor::release_rdram(rdram); }
    RdramMachine(const RdramMachine&) = delete;
    RdramMachine& operator=(const RdramMachine&) = delete;

    void word(std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); }
    std::uint32_t word(std::uint32_t a) const { return mips::load_u32(rdram, mips::addr(a)); }

    // Calls fn with a0, a1, ... and the words at sp+16 up; returns v0's low word.
    std::uint32_t call(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args,
                       std::initializer_list<std::uint32_t> stack = {}) {
        int reg = mips::a0;
        for (std::uint32_t a : args) ctx.r[reg++] = mips::sx32(a);
        std::uint32_t slot = mips::lo32(ctx.r[mips::sp]) + 16;
        for (std::uint32_t w : stack) {
            word(slot, w);
            slot += 4;
        }
        fn(rdram, &ctx);
        return mips::lo32(ctx.r[mips::v0]);
    }
};

}  // namespace aesk_testing
