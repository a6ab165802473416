// The framebuffer ring as the frame code sees it: acquire a framebuffer,
// mark it drawn, present it, wait for retraces, and the frame statistics.
#include "retrace/retrace_internal.h"
#include "heap/heap.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using namespace translated::retrace;
using namespace translated::records;

// Takes the lowest free slot and returns its framebuffer in v0, or 0 when none is free and the
// mode is not 0. func_800165E0 calls this with mode 1 while the retrace thread holds the ring
// lock, so the routine must not take that lock itself.
[[gnu::noinline]] void func_8001649C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8001649C");
    const gpr mode = ctx->r[mips::a0] & 0xFF;
    Frame frame(ctx, 0x20);
    for (;;) {
        const int slot = first_slot_in(rdram, slot_free);
        if (slot >= 0) {
            const auto i = static_cast<std::uint32_t>(slot);
            set_slot_state(rdram, i, slot_acquired);
            // The frame number is fixed here, at acquire; complete_flips copies it to shown_frame
            // once this slot comes on screen.
            mips::sw(rdram, ring_field(FramebufferRing::frame_numbers, i, 4),
                     mips::lw(rdram, render_state(RenderState::frame_number)));
            func_80002D40(rdram, ctx);
            ctx->r[mips::v0] = slot_framebuffer(rdram, i);
            return;
        }
        // Only mode 0 waits; any other mode is answered at once, so that no
        // caller can wait for ever by mistake.
        if (mode != 0) {
            ctx->r[mips::v0] = 0;
            return;
        }
        func_80016770(rdram, ctx);
    }
}

// Moves the lowest acquired slot to drawn. With two slots acquired, the second stays as it is;
// with none, nothing changes.
[[gnu::noinline]] void func_800167B8(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_800167B8");
    const int slot = first_slot_in(rdram, slot_acquired);
    if (slot >= 0) set_slot_state(rdram, static_cast<std::uint32_t>(slot), slot_drawn);
}

// Presents the lowest drawn slot, or does nothing if there is none. The retrace thread changes the
// same slot states, so the whole step runs under the ring lock, which is given back on both paths.
[[gnu::noinline]] void func_80016340(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016340");
    Frame frame(ctx, 0x20);
    func_80016720(rdram, ctx);
    const int slot = first_slot_in(rdram, slot_drawn);
    if (slot >= 0) {
        const auto i = static_cast<std::uint32_t>(slot);
        const gpr duration = mips::lw(rdram, addr(gfx_duration));
        // A duration of -1 means that no graphics time has been measured, and is kept as 0.
        mips::sw(rdram, ring_field(FramebufferRing::gfx_times, i, 4), duration == -1 ? 0 : duration);
        if (first_slot_in(rdram, slot_flip_requested) >= 0 || flip_held_back(rdram)) {
            // The retrace thread shows it once the frame before has had its time.
            set_slot_state(rdram, i, slot_presented);
            // request_next_flip takes the highest age, so an age left from the slot's earlier use
            // would let this frame jump the queue.
            mips::sh(rdram, ring_field(FramebufferRing::ages, i, 2), 0);
        } else {
            call(rdram, ctx, osViSwapBuffer_vantor, {slot_framebuffer(rdram, i)});
            set_slot_state(rdram, i, slot_flip_requested);
        }
    }
    func_80016748(rdram, ctx);
}

// Waits for a free slot and returns its framebuffer without claiming it. The state stays free, so
// a following acquire can hand out the same slot.
[[gnu::noinline]] void func_80016C20(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016C20");
    Frame frame(ctx, 0x20);
    int slot;
    while ((slot = first_slot_in(rdram, slot_free)) < 0) func_80016770(rdram, ctx);
    ctx->r[mips::v0] = slot_framebuffer(rdram, static_cast<std::uint32_t>(slot));
}

[[gnu::noinline]] void func_800168DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800168DC");
    const gpr frame_out = translated::support::checked("func_800168DC", ctx->r[mips::a0], 4);
    const gpr ticks_out = translated::support::checked("func_800168DC", ctx->r[mips::a1], 4);
    const gpr gfx_out = translated::support::checked("func_800168DC", ctx->r[mips::a2], 4);
    const gpr ticks = mips::lw(rdram, ring(FramebufferRing::flip_ticks));
    // flip_ticks stays at -1 until one frame has replaced another on screen. Until then all three
    // results are 0.
    if (ticks == -1) {
        mips::sw(rdram, frame_out, 0);
        mips::sw(rdram, ticks_out, 0);
        mips::sw(rdram, gfx_out, 0);
        return;
    }
    mips::sw(rdram, ticks_out, ticks);
    mips::sw(rdram, gfx_out, mips::lw(rdram, ring(FramebufferRing::shown_gfx_time)));
    mips::sw(rdram, frame_out, mips::lw(rdram, ring(FramebufferRing::shown_frame)));
}

// Gives the size of a framebuffer in bytes: two per pixel below 24 bits, otherwise four. 320 by
// 240 gives 153600 at 16 bits and 307200 at 24.
[[gnu::noinline]] void func_80016BD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016BD8");
    const mips::HiLo pixels = mips::multu(mips::lw(rdram, render_state(RenderState::width)),
                                          mips::lw(rdram, render_state(RenderState::height)));
    const bool narrow = mips::lh(rdram, render_state(RenderState::bits_per_pixel)) < 24;
    ctx->r[mips::v0] = mips::sll(pixels.lo, narrow ? 1 : 2);
}

[[gnu::noinline]] void func_80016770(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016770");
    Frame frame(ctx, 0x18);
    // The flag goes up before the wait, because the retrace thread sends the wake-up message only
    // when it finds the flag set.
    mips::sb(rdram, addr(retrace_waiter_flag), 1);
    call(rdram, ctx, osRecvMesg_vantor, {addr(retrace_notify_queue), 0, 1});
    mips::sb(rdram, addr(retrace_waiter_flag), 0);
    yield_to_peers_vantor(rdram, ctx);
}

// Leaves a submission to the retrace thread. func_800165E0 clears the waiting byte when it takes
// the task; the outstanding byte stays set until func_80016820 has seen that.
[[gnu::noinline]] void func_80016808(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_80016808");
    mips::sb(rdram, render_state(RenderState::submission_waiting), 1);
    mips::sb(rdram, render_state(RenderState::submission_outstanding), 1);
}

// Withdraws the submission, so that func_800165E0 and func_80016820 both return at once.
[[gnu::noinline]] void func_800168B8(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_800168B8");
    mips::sb(rdram, render_state(RenderState::submission_waiting), 0);
    mips::sb(rdram, render_state(RenderState::submission_outstanding), 0);
}

[[gnu::noinline]] void func_80016820(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016820");
    if (mips::lbu(rdram, render_state(RenderState::submission_outstanding)) == 0) return;
    Frame frame(ctx, 0x18);
    while (mips::lbu(rdram, render_state(RenderState::submission_waiting)) != 0) func_80016770(rdram, ctx);
    mips::sb(rdram, render_state(RenderState::submission_outstanding), 0);
}

// Flips the low bit of the status byte: 0 gives 1, and 1 gives 0.
[[gnu::noinline]] void func_800168CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800168CC");
    ctx->r[mips::v0] = mips::lbu(rdram, addr(retrace_status)) ^ 1;
}

// Takes the ring lock. The queue holds one message as a token, so a second taker blocks until
// func_80016748 puts it back.
[[gnu::noinline]] void func_80016720(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016720");
    Frame frame(ctx, 0x18);
    call(rdram, ctx, osRecvMesg_vantor, {addr(ring_lock_queue), 0, 1});
}

[[gnu::noinline]] void func_80016748(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016748");
    Frame frame(ctx, 0x18);
    // The send need not block: the holder took the token out, so the queue has room for it.
    call(rdram, ctx, osSendMesg_vantor, {addr(ring_lock_queue), 0, 0});
}

[[gnu::noinline]] void func_800166E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800166E8");
    yield_to_peers_vantor(rdram, ctx);
}

[[gnu::noinline]] void func_80016704(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016704");
    yield_to_peers_vantor(rdram, ctx);
}

[[gnu::noinline]] void func_80016AB8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016AB8");
    yield_to_peers_vantor(rdram, ctx);
}
