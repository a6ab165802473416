#pragma once
// The emulated machine a benchmark of translated routines runs on: RDRAM
// reserved for the run and a register context whose stack sits below the
// top of the 8 MiB, with word access by emulated address.
#include <cstdint>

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
};

}  // namespace aesk_testing
