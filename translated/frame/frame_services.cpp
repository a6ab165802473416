/*
 * Keeps a few words of game memory (reset flag, television index, last time count, random seed)
 * and answers questions about them, with arguments and results in the context's MIPS registers.
 * func_80002E98 writes the index that func_80002DD0 and func_80002DFC read, so it has to run
 * before their answers follow the standard. func_80003B90 sets the seed that func_80003B60 steps.
 * The reset watcher and the halt routine both end parked and do not return.
 */
#include "frame/frame_services.h"

#include "frame/frame_controllers.h"
#include "sdk/sdk_format.h"
#include "sdk/sdk_routines.h"
#include "common/routine_support.h"
#include "system/system_files.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"
#include "veskor/scheduling.h"

using mips::addr;
using mips::gpr;
namespace fr = translated::frame;
using translated::support::call;
using translated::support::Frame;
using namespace translated::records;

namespace {

// a0:a1 / a2:a3 through the game's unsigned 64-bit division.
std::uint64_t divide_u64(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t n, std::uint64_t d) {
    // Each operand travels as two 32-bit halves, high half first, sign-extended as MIPS registers
    // hold them.
    call(rdram, ctx, func_80007BF0,
         {mips::sx32(static_cast<std::uint32_t>(n >> 32)), mips::sx32(static_cast<std::uint32_t>(n)),
          mips::sx32(static_cast<std::uint32_t>(d >> 32)), mips::sx32(static_cast<std::uint32_t>(d))});
    // Both halves are cut to 32 bits before joining, so a sign-extended v1 cannot spill ones into
    // the high half.
    return (static_cast<std::uint64_t>(mips::lo32(ctx->r[mips::v0])) << 32) | mips::lo32(ctx->r[mips::v1]);
}

}  // namespace

[[gnu::noinline]] void func_80001D80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001D80");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(reset_pending));
}

// The runtime binds no queue to the pre-reset event, so in this system the
// watcher waits at its receive for ever; what follows is the game's reaction
// should the event come.
[[gnu::noinline]] void func_80001D90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001D90");
    Frame frame(rdram, ctx, 0x18, 0x10);
    ctx->r[mips::a0] = addr(reset_queue);
    ctx->r[mips::a1] = addr(reset_buffer);
    ctx->r[mips::a2] = 1;
    osCreateMesgQueue_vantor(rdram, ctx);
    ctx->r[mips::a0] = fr::event_pre_reset;
    ctx->r[mips::a1] = addr(reset_queue);
    ctx->r[mips::a2] = 0;
    osSetEventMesg_vantor(rdram, ctx);
    ctx->r[mips::a0] = addr(reset_queue);
    ctx->r[mips::a1] = 0;
    ctx->r[mips::a2] = 1;
    osRecvMesg_vantor(rdram, ctx);

    // The flag goes up before the screen and motors are touched, so func_80001D80 reports the
    // reset while the shutdown below is still running.
    mips::sb(rdram, addr(reset_pending), 1);
    gpr mode = 0;
    switch (mips::lw(rdram, addr(tv_standard))) {
        case 1: mode = addr(vi_mode_standard1); break;
        case 0: mode = addr(vi_mode_standard0); break;
        case 2: mode = addr(vi_mode_standard2); break;
        default: break;
    }
    // With an unknown standard the video mode stays as it is; the blanking, the rumble stop and
    // the park still follow.
    if (mode != 0) {
        ctx->r[mips::a0] = mode;
        osViSetMode_vantor(rdram, ctx);
    }
    ctx->r[mips::a0] = 1;
    osViBlack_vantor(rdram, ctx);
    func_80005700(rdram, ctx);
    func_8000338C(rdram, ctx);
    veskor::park_forever(rdram);
}

[[gnu::noinline]] void func_80001E68(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80001E68");
    Frame frame(rdram, ctx, 0x18, 0x10);
    ctx->r[mips::a0] = addr(audio_done_queue);
    ctx->r[mips::a1] = 0;
    ctx->r[mips::a2] = 1;
    osRecvMesg_vantor(rdram, ctx);
}

[[gnu::noinline]] void func_80002D4C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002D4C");
    gpr first = ctx->r[mips::a0];
    gpr second = ctx->r[mips::a1];
    gpr third = ctx->r[mips::a2];
    Frame frame(rdram, ctx, fr::halt_frame_size, fr::halt_ra_offset);
    gpr buffer = frame.slot(fr::halt_buffer_offset);

    // The message takes the values in the order a0, a2, a1.
    ctx->r[mips::a0] = buffer;
    ctx->r[mips::a1] = addr(halt_format);
    ctx->r[mips::a2] = first;
    ctx->r[mips::a3] = third;
    // The first four arguments fill a0 to a3, so the fifth goes to the stack at offset 16, where
    // the MIPS calling convention expects it.
    mips::sw(rdram, frame.slot(16), second);
    sprintf_vantor(rdram, ctx);

    // The area ends at 0x80000400, where the code begins; a longer message is cut.
    gpr n = mips::addu(ctx->r[mips::v0], 1);
    // n counts the terminating zero as well. A message with n equal to halt_area_size still fits
    // whole; from one byte more the count stays at halt_area_size.
    gpr count = mips::slt(n, halt_area_size + 1) ? n : gpr{halt_area_size};
    ctx->r[mips::a0] = addr(halt_area);
    ctx->r[mips::a1] = 0;
    ctx->r[mips::a2] = count;
    memset_guess(rdram, ctx);
    ctx->r[mips::a0] = addr(halt_area);
    ctx->r[mips::a1] = buffer;
    ctx->r[mips::a2] = count;
    func_80007D50(rdram, ctx);
    veskor::park_forever(rdram);
}

[[gnu::noinline]] void func_80002DD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002DD0");
    // Index 1 has its own frame time; indexes 0 and 2 share the other one.
    gpr index = mips::lbu(rdram, addr(tv_index));
    mips::lwc1(rdram, ctx, 0, addr(index == 1 ? frame_time_index1 : frame_time_other));
}

[[gnu::noinline]] void func_80002DFC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002DFC");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(tv_index));
}

[[gnu::noinline]] void func_80002E0C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002E0C");
    Frame frame(rdram, ctx, 0x18, 0x10);
    osGetTime_vantor(rdram, ctx);
    gpr now = ctx->r[mips::v1];
    // Only the low word of the time is used. The subtraction wraps at 32 bits, so a count going
    // from 0xFFFFFFF0 to 0x10 still gives 0x20.
    gpr delta = mips::subu(now, mips::lw(rdram, addr(previous_count)));
    mips::sw(rdram, addr(previous_count), now);
    // The product needs 64 bits: from a delta of 5 on, 5000000000 no longer fits in 32.
    // Multiplying before dividing keeps the precision.
    mips::HiLo p = mips::multu(delta, 1000000000);
    std::uint64_t product = (static_cast<std::uint64_t>(mips::lo32(p.hi)) << 32) | mips::lo32(p.lo);
    std::uint64_t q = divide_u64(rdram, ctx, product, mips::load_u64(rdram, addr(elapsed_divisor)));
    q = divide_u64(rdram, ctx, q, 1000);
    ctx->r[mips::v0] = mips::sx32(static_cast<std::uint32_t>(q));
}

[[gnu::noinline]] void func_80002E98(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80002E98");
    (void)ctx;
    // Standards 1 and 0 swap to indexes 0 and 1, while 2 stays 2. Another value leaves the former
    // index in place.
    switch (mips::lw(rdram, addr(tv_standard))) {
        case 1: mips::sb(rdram, addr(tv_index), 0); break;
        case 0: mips::sb(rdram, addr(tv_index), 1); break;
        case 2: mips::sb(rdram, addr(tv_index), 2); break;
        default: break;
    }
}

[[gnu::noinline]] void func_80003B60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003B60");
    // Only the low 32 bits of the product are kept as the next seed. Seed 1 becomes 0xA8351D63,
    // whose bits 6 to 20 give the result 0x5475; seed 0 stays 0.
    gpr seed = mips::multu(mips::lw(rdram, addr(random_seed)), addr(0xA8351D63)).lo;
    mips::sw(rdram, addr(random_seed), seed);
    ctx->r[mips::v0] = mips::srl(seed, 6) & 0x7FFF;
}

[[gnu::noinline]] void func_80003B90(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80003B90");
    mips::sw(rdram, addr(random_seed), ctx->r[mips::a0]);
}
