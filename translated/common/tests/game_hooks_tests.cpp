// The hook table as the game has it without a port.
#include <gtest/gtest.h>

#include <cstring>

#include "common/game_hooks.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

using translated::support::GameHook;
using translated::support::GameHooks;

class DefaultHooks : public vantor::testing::RdramTest {};

TEST_F(DefaultHooks, PointsWithoutAPortLeaveRegistersAndMemoryAsTheyAre) {
    // A table of its own rather than game_hooks(), so entries set elsewhere in the process cannot
    // change what is tested.
    const GameHooks hooks;
    const struct {
        const char* name;
        GameHook* hook;
    } points[] = {
        {"job_poll", hooks.job_poll},
        {"dma_enqueue", hooks.dma_enqueue},
        {"cull_limit", hooks.cull_limit},
        {"retrace_status", hooks.retrace_status},
    };
    for (const auto& point : points) {
        // Starts at 1 because r0 is always zero on MIPS. Each register gets its own value,
        // 0x80200010 for r1 and 0x80200020 for r2, so a write or a swap shows up.
        for (int n = 1; n < 32; ++n) ctx.r[n] = mips::sx32(0x80200000u + 0x10u * static_cast<std::uint32_t>(n));
        for (int n = 0; n < 32; n += 2) mips::set_fpr_s(&ctx, n, 1.5f * static_cast<float>(n));
        write_words(0x80200000, {1, 2, 3, 4});
        const RegisterContext before = ctx;
        point.hook(rdram, &ctx);
        // Compares the whole context as bytes, so a change to any register counts, floats
        // included.
        EXPECT_EQ(std::memcmp(&ctx, &before, sizeof ctx), 0) << point.name;
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(read_u32(0x80200000 + 4 * k), k + 1) << point.name;
    }
}

}  // namespace
