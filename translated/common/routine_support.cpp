/*
 * Runs game and OS routines through the emulated registers: arguments go into ctx, the callee
 * runs, and results are read back from v0, v1 or f0. It also holds the listener told of results
 * read after calls by address, and the messages for bad records and failed allocations.
 */
#include "common/routine_support.h"

#include <cstdio>
#include <cstdlib>

#include "vantor/os_routines.h"
#include "halden/console_rdram.h"
#include "halden/fatal.h"
#include "halden/reported_once.h"

namespace translated::support {

mips::gpr call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
               std::initializer_list<mips::gpr> args, std::initializer_list<mips::gpr> stack_words) {
    // Under o32 the 16 bytes at sp belong to a0..a3, so two stack words land at sp+16 and sp+20.
    mips::gpr slot = ctx->r[mips::sp] + 16;
    for (mips::gpr word : stack_words) {
        mips::sw(rdram, slot, word);
        slot += 4;
    }
    return call(rdram, ctx, fn, args);
}

std::atomic<ResultListener> result_listener{nullptr};

void set_result_listener(ResultListener listener) { result_listener.store(listener); }

CallResult call_address(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram,
                        std::initializer_list<mips::gpr> args) {
    set_args(ctx, args);
    mips::call_by_address(rdram, ctx, mips::addr(vram));
    // Copied out now, so a later call that overwrites v0 and v1 leaves this result intact; the
    // listener hears of each when it is read.
    return {vram, ctx->r[mips::v0], ctx->r[mips::v1]};
}

float call_address_float(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram,
                         std::initializer_list<mips::gpr> args) {
    set_args(ctx, args);
    mips::call_by_address(rdram, ctx, mips::addr(vram));
    if (ResultListener l = result_listener.load(std::memory_order_relaxed)) l(vram, ResultRegister::f0);
    return mips::fpr_s(ctx, 0);
}

void take_lock(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr queue) {
    // The 1 makes the receive block until a token arrives; the null message pointer drops the
    // token's value.
    call(rdram, ctx, osRecvMesg_vantor, {queue, 0, 1});
}

void release_lock(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr queue) {
    call(rdram, ctx, osSendMesg_vantor, {queue, 0, 0});
}

mips::gpr os_time_low(std::uint8_t* rdram, RegisterContext* ctx) {
    osGetTime_vantor(rdram, ctx);
    // o32 returns a 64-bit value with its high word in v0 and its low word in v1.
    return ctx->r[mips::v1];
}

void stop(const char* routine, const char* what, std::uint32_t value) {
    std::printf("[aesk] %s: %s 0x%08X\n", routine, what, value);
    std::fflush(stdout);
    vantor::fatal_end(1);
}

bool allocated(const char* routine, mips::gpr block, std::uint32_t size) {
    if (block != 0) return true;
    static vantor::ReportedOnce reported;
    if (reported.first(routine)) {
        std::printf("[aesk] %s: the game heap has no block of %u bytes\n", routine, size);
        std::fflush(stdout);
    }
    return false;
}

}  // namespace translated::support
