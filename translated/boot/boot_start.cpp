/*
 * Carries start-up from the entry to the main thread as a chain: the entry sets the stack and
 * enters boot, boot clears memory, initialises the OS and starts the idle thread, and the idle
 * thread sets up video and starts the main thread. Both threads are made through create_and_start.
 */
#include "common/routine_support.h"
#include "boot/boot.h"
#include "vantor/os_routines.h"
#include "veskor/scheduling.h"

using mips::addr;
using mips::gpr;
using namespace translated::boot;
namespace support = translated::support;
using namespace translated::records;

namespace translated::boot {

void create_and_start(std::uint8_t* rdram, RegisterContext* ctx, const ThreadPlan& plan) {
    const gpr sp = ctx->r[mips::sp];
    // This helper opens no frame, so the stores go into the caller's: osCreateThread takes the
    // stack top and priority as its fifth and sixth arguments.
    mips::sw(rdram, sp + 16, addr(plan.stack_top));
    mips::sw(rdram, sp + 20, plan.priority);
    support::call(rdram, ctx, osCreateThread_vantor, {addr(plan.record), 0, addr(plan.entry), 0});
    support::call(rdram, ctx, osStartThread_vantor, {addr(plan.record)});
}

}  // namespace translated::boot

// boot is reached by a tail jump: it returns to the runtime in our place.
[[gnu::noinline]] void vantor_entrypoint(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("vantor_entrypoint");
    // Must come before boot, whose frame is taken from this stack pointer.
    ctx->r[mips::sp] = addr(initial_stack);
    boot(rdram, ctx);
}

[[gnu::noinline]] void clear_mem(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("clear_mem");
    const gpr start = ctx->r[mips::a0];
    const std::uint32_t length = mips::lo32(ctx->r[mips::a1]);
    if (length == 0) return;
    // A length of 20 gives 35 / 16 = 2 passes, so 32 bytes are cleared; the range check covers the
    // rounded length.
    const std::uint32_t passes = (length + 15) / 16;
    support::checked("clear_mem", start, passes * 16);
    for (std::uint32_t i = 0; i < passes; ++i) {
        const gpr at = start + 16 * static_cast<gpr>(i);
        for (gpr word = 0; word < 16; word += 4) mips::sw(rdram, at + word, 0);
    }
}

[[gnu::noinline]] void boot(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("boot");
    support::Frame frame(ctx, 0x20);
    const gpr sp = ctx->r[mips::sp];
    mips::sw(rdram, sp + 0x14, ctx->r[mips::ra]);
    mips::sw(rdram, sp + 0x10, ctx->r[mips::s0]);
    // Memory is cleared before the OS starts and before the idle thread is made, so what they
    // store is not wiped.
    support::call(rdram, ctx, clear_mem, {addr(zero_data), zero_data_first_length});
    support::call(rdram, ctx, clear_mem, {addr(zero_data), zero_data_length});
    osInitialize_vantor(rdram, ctx);
    mips::sb(rdram, addr(reset_pending), 0);
    create_and_start(rdram, ctx, idle_plan);
    ctx->r[mips::ra] = mips::lw(rdram, sp + 0x14);
    ctx->r[mips::s0] = mips::lw(rdram, sp + 0x10);
}

[[gnu::noinline]] void idle_thread(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("idle_thread");
    support::Frame frame(ctx, 0x20);
    support::call(rdram, ctx, osCreateViManager_vantor, {idle_thread_pause_argument});
    support::call(rdram, ctx, osViBlack_vantor, {1});
    // The main thread has priority 9 and this one still has 10, so it waits until the drop to 0
    // below, where thread 0 means the caller.
    create_and_start(rdram, ctx, main_plan);
    // The idle thread runs only when nothing else can.
    support::call(rdram, ctx, osSetThreadPri_vantor, {0, 0});
    veskor::park_forever(rdram);
}

[[gnu::noinline]] void func_80001440(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001440");
    (void)rdram;
    ctx->r[mips::v0] = addr(BootConfig::address);
}

[[gnu::noinline]] void func_80003AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003AB0");
    // The result is a constant 1, so main_thread's test for 0 never parks it at this step.
    support::store(rdram, step_done, 1);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80001E60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001E60");
    (void)rdram;
    ctx->r[mips::v0] = 0;
}
