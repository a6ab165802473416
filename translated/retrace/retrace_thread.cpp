// The retrace thread: at every VI retrace it completes the flip that took
// effect, requests the next one when the frame interval allows, sends the
// graphics task left waiting for a framebuffer, wakes a waiter and runs the
// retrace callbacks.
#include "retrace/retrace_internal.h"
#include "records/frame_cycle.h"
#include "common/game_hooks.h"
#include "video/video.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using translated::support::os_time_low;
using namespace translated::retrace;
using namespace translated::records;

namespace {

gpr task_field(std::uint32_t offset) { return addr(gfx_task + offset); }

// A flip requested at the last retrace has taken effect: its frame is on
// screen and the one shown before is free again.
void complete_flips(std::uint8_t* rdram, RegisterContext* ctx) {
    for (std::uint32_t i = 0; i < slots_in_use(rdram); ++i) {
        if (slot_state(rdram, i) != slot_flip_requested) continue;
        const gpr now = os_time_low(rdram, ctx);
        // The search must come before slot i is marked on screen, or it could find i itself and
        // free the new frame.
        const int shown = first_slot_in(rdram, slot_on_screen);
        // The very first flip replaces nothing, so flip_ticks keeps its -1 and the statistics stay
        // at 0.
        if (shown >= 0) {
            set_slot_state(rdram, static_cast<std::uint32_t>(shown), slot_free);
            // flip_time still holds the moment of the flip before; it is overwritten further down,
            // so the difference has to be taken here.
            mips::sw(rdram, ring(FramebufferRing::flip_ticks),
                     mips::subu(now, mips::lw(rdram, ring(FramebufferRing::flip_time))));
            mips::sw(rdram, ring(FramebufferRing::shown_frame),
                     mips::lw(rdram, ring_field(FramebufferRing::frame_numbers, i, 4)));
            mips::sw(rdram, ring(FramebufferRing::shown_gfx_time),
                     mips::lw(rdram, ring_field(FramebufferRing::gfx_times, i, 4)));
        }
        set_slot_state(rdram, i, slot_on_screen);
        mips::sb(rdram, ring(FramebufferRing::since_flip), 0);
        mips::sw(rdram, ring(FramebufferRing::flip_time), now);
    }
}

// The frame that has waited longest goes next, the lower slot on a tie.
void request_next_flip(std::uint8_t* rdram, RegisterContext* ctx) {
    int chosen = -1;
    // Starting below 0 lets a frame win even when its age has just wrapped to 0.
    gpr oldest = -1;
    for (std::uint32_t i = 0; i < slots_in_use(rdram); ++i) {
        if (slot_state(rdram, i) != slot_presented) continue;
        const gpr age_at = ring_field(FramebufferRing::ages, i, 2);
        // Ages are 16 bits wide: 0xFFFF becomes 0, and such a frame then loses to one whose age
        // went from 3 to 4.
        const gpr age = (mips::lhu(rdram, age_at) + 1) & 0xFFFF;
        mips::sh(rdram, age_at, age);
        if (age > oldest) {
            oldest = age;
            chosen = static_cast<int>(i);
        }
    }
    // The ages have already gone up at this point, so a retrace that holds the flip back still
    // counts as waiting time. complete_flips ran before, so no other slot is in the requested
    // state.
    if (chosen < 0 || flip_held_back(rdram)) return;
    set_slot_state(rdram, static_cast<std::uint32_t>(chosen), slot_flip_requested);
    call(rdram, ctx, osViSwapBuffer_vantor, {slot_framebuffer(rdram, static_cast<std::uint32_t>(chosen))});
}

void run_callbacks(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::sw(rdram, addr(callbacks_start), os_time_low(rdram, ctx));
    for (std::uint32_t index = 0; index < RenderState::callback_count; ++index) {
        // Read at its turn: a callback may change the slots after it.
        const gpr routine = mips::lw(rdram, addr(RenderState::at(RenderState::callbacks) + 4 * index));
        if (routine != 0) mips::call_by_address(rdram, ctx, routine);
    }
    // The time covers the whole round of callbacks, not each one.
    mips::sw(rdram, addr(callbacks_ticks), mips::subu(os_time_low(rdram, ctx), mips::lw(rdram, addr(callbacks_start))));
}

}  // namespace

// Sends the waiting graphics task once a framebuffer can be had. It runs under the ring lock,
// after complete_flips, so a slot freed in this retrace can be used at once.
[[gnu::noinline]] void func_800165E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800165E0");
    if (mips::lbu(rdram, render_state(RenderState::submission_waiting)) == 0) return;
    Frame frame(ctx, 0x20);
    // Mode 1 returns 0 instead of waiting. Mode 0 would block this thread on a wake-up that it
    // sends itself.
    const gpr framebuffer = call(rdram, ctx, func_8001649C, {1});
    // Every framebuffer busy: the task waits for a later retrace.
    if (framebuffer == 0) return;
    // Cleared only once a framebuffer is held, so a failed try is repeated at the next retrace.
    // This is also what ends the loop in func_80016820.
    mips::sb(rdram, render_state(RenderState::submission_waiting), 0);
    call(rdram, ctx, func_80012CE0, {framebuffer, mips::lbu(rdram, addr(retrace_status)) ^ 1});
    // Uses the retrace_time stored earlier in the same retrace.
    func_80012D80(rdram, ctx);
    // The graphics hardware reads memory, not the CPU's data cache, so the patched commands must
    // be written back before the task is sent.
    osWritebackDCacheAll_vantor(rdram, ctx);
    mips::sw(rdram, task_field(TaskRecord::ucode_boot), addr(boot_microcode));
    mips::sw(rdram, task_field(TaskRecord::ucode_boot_size), boot_microcode_size);
    mips::sw(rdram, task_field(TaskRecord::ucode), mips::lw(rdram, addr(gfx_ucode_text)));
    mips::sw(rdram, task_field(TaskRecord::ucode_data), mips::lw(rdram, addr(gfx_ucode_data)));
    // The task starts one 8-byte command before the stored address: 0x80201008 gives 0x80201000.
    mips::sw(rdram, task_field(TaskRecord::data_ptr), mips::addu(mips::lw(rdram, addr(frame_list_first)), -8));
    mips::sw(rdram, task_field(TaskRecord::data_size), 0);
    call(rdram, ctx, set_vi_feature_flags, {submission_vi_features});
    mips::sb(rdram, render_state(RenderState::task_submitted), 1);
    mips::sb(rdram, render_state(RenderState::display_done_pending), 1);
    mips::sb(rdram, addr(retrace_gfx_message + SchedulerMessage::kind), SchedulerMessage::kind_gfx);
    mips::sw(rdram, addr(retrace_gfx_message + SchedulerMessage::task), addr(gfx_task));
    call(rdram, ctx, osSendMesg_vantor, {addr(scheduler_queue), addr(retrace_gfx_message), 0});
}

[[gnu::noinline]] void thread_80014260_pri75(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("thread_80014260_pri75");
    Frame frame(ctx, 0x30);
    // The queue must exist before the VI event is pointed at it on the next line.
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(retrace_queue), addr(retrace_buffer), 1});
    call(rdram, ctx, osViSetEvent_vantor, {addr(retrace_queue), 0, 1});
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(retrace_notify_queue), addr(retrace_notify_buffer), 1});
    for (;;) {
        // While a reset is pending, retrace messages are taken and dropped, so flips, submission
        // and callbacks all stand still.
        do {
            call(rdram, ctx, osRecvMesg_vantor, {addr(retrace_queue), 0, 1});
        } while (mips::lbu(rdram, addr(reset_pending)) != 0);
        translated::support::game_hooks().retrace_status(rdram, ctx);
        // The hook answers in v0, so the byte has to be stored before another call can change that
        // register.
        mips::sb(rdram, addr(retrace_status), ctx->r[mips::v0]);
        // The time is read before the lock is taken, so that a wait for the lock does not make the
        // retrace look later than it was.
        const gpr t = os_time_low(rdram, ctx);
        func_800160C0(rdram, ctx);

        func_80016720(rdram, ctx);
        mips::sw(rdram, addr(retrace_time), t);
        // Counted up before complete_flips, which sets it back to 0 when a new frame comes on
        // screen.
        mips::sb(rdram, ring(FramebufferRing::since_flip), ring_byte(rdram, FramebufferRing::since_flip) + 1);
        complete_flips(rdram, ctx);
        request_next_flip(rdram, ctx);
        func_800165E0(rdram, ctx);
        func_80016748(rdram, ctx);

        // Without the flag check, a message nobody waits for would stay in the queue and end a
        // later wait too early.
        if (mips::lbu(rdram, addr(retrace_waiter_flag)) != 0) {
            call(rdram, ctx, osSendMesg_vantor, {addr(retrace_notify_queue), 0, 1});
        }
        yield_to_peers_vantor(rdram, ctx);
        // The callbacks run after the lock is given back, so one that presents a frame does not
        // block on a lock its own thread holds.
        run_callbacks(rdram, ctx);
    }
}
