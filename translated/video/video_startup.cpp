/*
 * Starts video output: a ring of framebuffers is filled in, its lock queue is created, the threads
 * are started unless they already run, and a cleared first frame is shown before a video mode is
 * selected. The arguments are read once into a local struct that feeds the helpers, while results
 * that must last go to RDRAM. The order matters, since the ring and its lock exist before a thread
 * starts. A second, small routine just runs two further calls in sequence.
 */
#include "common/routine_support.h"
#include "boot/boot.h"
#include "retrace/retrace.h"
#include "scheduler/scheduler.h"
#include "sdk/sdk_routines.h"
#include "video/video.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using namespace translated::video;
namespace support = translated::support;
namespace rt = translated::retrace;
namespace sc = translated::scheduler;
using namespace translated::records;
using Ring = FramebufferRing;

namespace {

constexpr std::int32_t frame_size = 0x170;
// The mode records are built in the stack frame from this offset up, so they have 0x170 - 0x18 =
// 0x158 bytes to fit in.
constexpr std::int32_t records_at = 0x18;

// The threads of the first call, in the order they start.
constexpr translated::boot::ThreadPlan video_threads[] = {
    {retrace_thread, retrace_thread_entry, retrace_thread_stack, rt::retrace_thread_priority},
    {scheduler_thread, scheduler_thread_entry, scheduler_thread_stack, sc::thread_priority},
    {dp_thread, dp_thread_entry, dp_thread_stack, sc::thread_priority},
};

void set_ring(std::uint8_t* rdram, const StartArguments& args) {
    // The list is three 32-bit words, hence 12 bytes; the third is read even when a single
    // framebuffer is used.
    const gpr list = support::checked("func_800148FC", mips::sx32(args.framebuffers), 12);
    const gpr ring = addr(Ring::address);
    for (std::uint32_t i = 0; i < Ring::slots; ++i) mips::sb(rdram, ring + Ring::states + i, slot_free);
    const std::uint32_t first = mips::load_u32(rdram, list);
    const std::uint32_t third = mips::load_u32(rdram, list + 8);
    mips::store_u32(rdram, ring + Ring::framebuffers, first);
    // With a single framebuffer, slots 0 and 1 share one address: a list of A, B, 0 is stored as
    // A, A, 0 with a slot count of 2.
    mips::store_u32(rdram, ring + Ring::framebuffers + 4, args.single_framebuffer ? first : mips::load_u32(rdram, list + 4));
    mips::store_u32(rdram, ring + Ring::framebuffers + 8, third);
    mips::sb(rdram, ring + Ring::slot_count, third != 0 ? 3 : 2);
    mips::sb(rdram, ring + Ring::frame_interval, args.frame_interval);
    mips::sw(rdram, ring + Ring::flip_ticks, -1);
}

// Keeps the flags as single bytes in RDRAM, because args is gone once the start call returns.
void set_option_bytes(std::uint8_t* rdram, const StartArguments& args) {
    mips::sb(rdram, addr(RenderState::at(RenderState::mode_variant_on)), args.variant);
    mips::sb(rdram, addr(RenderState::at(RenderState::interlaced_on)), args.interlaced);
    mips::sb(rdram, addr(RenderState::at(RenderState::single_framebuffer_on)), args.single_framebuffer);
    mips::sb(rdram, addr(RenderState::at(RenderState::second_group_on)), args.second_group);
    mips::sb(rdram, addr(RenderState::at(RenderState::dither_filter_on)), args.dither_filter);
    mips::sb(rdram, addr(RenderState::at(RenderState::divot_on)), args.divot);
    mips::sb(rdram, addr(RenderState::at(RenderState::gamma_on)), args.gamma);
}

}  // namespace

[[gnu::noinline]] void func_800148FC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800148FC");
    // Read before the frame moves the stack pointer and before later calls reuse the argument
    // registers.
    const StartArguments args = read_start_arguments(rdram, ctx);
    support::Frame frame(ctx, frame_size);
    const gpr sp = ctx->r[mips::sp];

    set_ring(rdram, args);
    support::call(rdram, ctx, osCreateMesgQueue_vantor, {addr(ring_lock_queue), addr(ring_lock_buffer), 1});
    // The queue holds one message and starts full, so the first receive gets the lock without
    // waiting.
    support::call(rdram, ctx, osSendMesg_vantor, {addr(ring_lock_queue), 0, 0});

    if (!args.threads_running) {
        support::call(rdram, ctx, func_80012B18, {});
        for (const translated::boot::ThreadPlan& plan : video_threads) {
            translated::boot::create_and_start(rdram, ctx, plan);
        }
    }

    // The first frame is a cleared one; with nothing on screen yet it is
    // flipped at once.
    const gpr fb = support::call(rdram, ctx, func_8001649C, {0});
    const std::int32_t pixel = args.bits_per_pixel < 24 ? 2 : 4;
    // At 320 by 240 and 16 bits per pixel this gives 320 * 240 * 2 = 153600 bytes.
    const gpr size = mips::sx32(static_cast<std::uint32_t>(args.height * args.width * pixel));
    // The framebuffers come from the caller's list: one that leaves RDRAM
    // stops here instead of in the clear.
    support::checked("func_800148FC", fb, mips::lo32(size));
    support::call(rdram, ctx, memset_guess, {fb, 0, size});
    // The video hardware reads RDRAM, not the CPU cache, so the zeros must be written back before
    // the frame is shown.
    support::call(rdram, ctx, osWritebackDCache_vantor, {fb, size});
    support::call(rdram, ctx, func_800167B8, {});
    support::call(rdram, ctx, func_80016340, {});

    set_option_bytes(rdram, args);
    const gpr records = sp + records_at;
    build_vi_modes(rdram, ctx, args, records);
    support::call(rdram, ctx, func_80016770, {});
    // Copies word by word out of this stack frame, which ends with the call.
    for (std::uint32_t i = 0; i < slot_count * ViMode::size; i += 4) {
        mips::store_u32(rdram, addr(vi_mode_slots) + i, mips::load_u32(rdram, records + i));
    }

    const std::uint32_t slot = vi_mode_select(args.variant, args.single_framebuffer, args.second_group);
    support::call(rdram, ctx, osViSetMode_vantor, {addr(slot)});
    // These calls follow osViSetMode because it reloads the control settings from the mode. With
    // wide pixels the dither filter is left as the mode has it.
    if (!args.wide_pixels) set_special_features(rdram, ctx, args.dither_filter ? feature_dither_on : feature_dither_off);
    set_special_features(rdram, ctx, args.divot ? feature_divot_on : feature_divot_off);
    set_special_features(rdram, ctx, args.gamma ? feature_gamma_on : feature_gamma_off);
}

[[gnu::noinline]] void func_800169F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800169F0");
    support::Frame frame(ctx, 0x18);
    support::call(rdram, ctx, func_80016918, {});
    support::call(rdram, ctx, func_80016770, {});
}
