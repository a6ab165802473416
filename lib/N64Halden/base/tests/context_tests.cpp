/*
 * Tests the register context's start state, the effect of status writes on odd float registers,
 * the fatal reports and the start of a thread. Death tests run the fatal calls in a child process
 * and send stdout to stderr first, because the reports go to stdout and gtest matches the message
 * against stderr.
 */
#include <gtest/gtest.h>

#include "halden/context.h"
#include "halden/games.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/translated.h"

namespace {

using vantor::testing::send_stdout_to_stderr;

TEST(RegisterContext, FreshContextIsInThirtyTwoBitMode) {
    RegisterContext ctx;
    // Filled with junk first, so the zeros checked below must come from init_context.
    std::memset(&ctx, 0xCC, sizeof(ctx));
    vantor::init_context(&ctx);
    EXPECT_EQ(ctx.status, 0u);
    EXPECT_EQ(ctx.mips3_float_mode, 0);
    EXPECT_EQ(ctx.f_odd, reinterpret_cast<std::uint8_t*>(&ctx) + 260);
    EXPECT_EQ(ctx.r[29], 0);
    // In this mode single register 1 has no storage of its own: it is written through f_odd into
    // the upper four bytes of f[0], which are read back next.
    mips::set_fpr_s(&ctx, 1, 1.5f);
    float high_half_of_f0;
    std::memcpy(&high_half_of_f0, reinterpret_cast<std::uint8_t*>(&ctx.f[0]) + 4, 4);
    EXPECT_EQ(high_half_of_f0, 1.5f);
}

TEST(RegisterContext, StatusWriteSwitchesTheOddRegisterPointer) {
    RegisterContext ctx;
    vantor::init_context(&ctx);
    auto* base = reinterpret_cast<std::uint8_t*>(&ctx);
    // Bit 26 is FR in the MIPS status register. Setting it moves the odd register pointer from
    // offset 260 to 264, out of f[0].
    vantor::cop0_status_write(&ctx, 0x04000000);
    EXPECT_EQ(ctx.f_odd, base + 264);
    EXPECT_EQ(ctx.mips3_float_mode, 1);
    EXPECT_EQ(vantor::cop0_status_read(&ctx), 0x04000000);
    vantor::cop0_status_write(&ctx, 0x04000000);  // the value already held is always accepted
    EXPECT_EQ(ctx.f_odd, base + 264);
    vantor::cop0_status_write(&ctx, 0);
    EXPECT_EQ(ctx.f_odd, base + 260);
    EXPECT_EQ(ctx.mips3_float_mode, 0);
}

TEST(RegisterContext, StatusReadIsSignExtended) {
    RegisterContext ctx;
    vantor::init_context(&ctx);
    // Stored straight into the field, since cop0_status_write ends the process when bit 31
    // changes.
    ctx.status = 0x84000000u;
    EXPECT_EQ(vantor::cop0_status_read(&ctx), mips::sx32(0x84000000u));
}

TEST(RegisterContextDeathTest, OtherStatusBitsAreFatal) {
    struct Case { std::uint32_t from, to; const char* message; };
    // The report names only the bits that are not handled: going from 0x04000000 to 0x00000002
    // changes bits 26 and 1, but just 0x00000002 is printed.
    const Case cases[] = {
        {0, 0x04000001, "^Unhandled status register bits changed: 0x00000001\n$"},
        {0x04000000, 0x00000002, "^Unhandled status register bits changed: 0x00000002\n$"},
        {0, 0x80000000, "^Unhandled status register bits changed: 0x80000000\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                RegisterContext ctx;
                vantor::init_context(&ctx);
                ctx.status = c.from;
                send_stdout_to_stderr();
                vantor::cop0_status_write(&ctx, c.to);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

TEST(FatalPathsDeathTest, BreakAndSwitchError) {
    EXPECT_EXIT({ send_stdout_to_stderr(); vantor::do_break(0x80001234); }, testing::ExitedWithCode(1),
                "^Encountered break at original vram 0x80001234\n$");
    EXPECT_EXIT({ send_stdout_to_stderr(); vantor::switch_error("func_8002D100", 0x8002D1F8, 0x80001108); },
                testing::ExitedWithCode(1),
                "^Switch-case out of bounds in func_8002D100 at 0x8002D1F8 for jump table at 0x80001108\n$");
}

// A thread function that records what its fresh context looked like.
std::int64_t seen_sp, seen_a0, seen_s0;
// Results go through globals because the hook and the thread body are plain functions with no
// other way back to the test.
bool hook_ran;
void thread_body(std::uint8_t*, RegisterContext* ctx) {
    seen_sp = ctx->r[mips::sp];
    seen_a0 = ctx->r[mips::a0];
    seen_s0 = ctx->r[mips::s0];
}
// Sets a register that call_thread_entry leaves at 0. Reading 77 in thread_body shows that both
// got the same context, the hook first.
void thread_hook(std::uint8_t*, RegisterContext* ctx) {
    hook_ran = true;
    ctx->r[mips::s0] = 77;
}

class ThreadEntry : public vantor::testing::RdramTest {};

TEST_F(ThreadEntry, RunsTheLookedUpFunctionWithAFreshContext) {
    vantor::GameRegistration game;
    game.game_id = "test.game";
    game.thread_hook = thread_hook;
    vantor::store_game_registration(game);
    // A game must have been begun, because call_thread_entry asks for the running id and the
    // process ends if there is none.
    vantor::begin_game("test.game");
    vantor::bind_function_address(0x80001000u, thread_body);
    vantor::call_thread_entry(rdram, 0x80001000u, 0x80200000u, 0x1234u);
    EXPECT_TRUE(hook_ran);
    // The 32-bit stack address arrives sign-extended, as a MIPS register holds it.
    EXPECT_EQ(seen_sp, mips::sx32(0x80200000u));
    EXPECT_EQ(seen_a0, 0x1234);
    EXPECT_EQ(seen_s0, 77) << "the thread hook runs in the fresh context before the thread function";
}

}  // namespace
