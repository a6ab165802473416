/*
 * Runs two threads: one hands graphics and audio tasks to the RSP one at a time, the other times
 * the DP and reports its completion. The scheduler thread takes message records from
 * scheduler_queue, and the kind byte in each picks the graphics, audio or SP-completion handler.
 * The handlers share the busy flags and the two waiting words: a graphics task that finds the RSP
 * taken, or audio that meets running graphics, is parked there until an SP completion starts it.
 * The threads meet in gfx_start_time, which the scheduler sets and the DP thread subtracts.
 */
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "scheduler/scheduler.h"
#include "vantor/os_routines.h"
#include "halden/translated.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::Frame;
using translated::support::os_time_low;
namespace sc = translated::scheduler;
using namespace translated::records;

namespace {

constexpr gpr block = 1;
constexpr gpr no_block = 0;

std::uint8_t byte_at(std::uint8_t* rdram, std::uint32_t address) {
    return static_cast<std::uint8_t>(mips::lbu(rdram, addr(address)));
}
void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint8_t value) {
    mips::sb(rdram, addr(address), value);
}

// Every task goes to the RSP through the same two calls.
void start_task(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    call(rdram, ctx, osSpTaskLoad_vantor, {task});
    call(rdram, ctx, osSpTaskStartGo_vantor, {task});
}

// Called from on_sp_done alone, with rsp_busy still set from the task that just ended, so that
// flag is not written here. Clearing gfx_waiting keeps the next completion from starting the same
// task again.
void start_gfx(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    mips::sw(rdram, addr(gfx_running), task);
    mips::sw(rdram, addr(gfx_waiting), 0);
    start_task(rdram, ctx, task);
    set_byte(rdram, gfx_done_owed, 1);
    mips::sw(rdram, addr(gfx_start_time), os_time_low(rdram, ctx));
}

void on_gfx_message(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    if (byte_at(rdram, RenderState::at(RenderState::rsp_busy)) == 0 && byte_at(rdram, RenderState::at(RenderState::audio_in_flight)) == 0) {
        // Makes a later completion post a graphics done message. The flag outlives an audio task
        // run in between, so the message then comes late rather than not at all.
        set_byte(rdram, gfx_done_owed, 1);
        set_byte(rdram, RenderState::at(RenderState::rsp_busy), 1);
        mips::sw(rdram, addr(gfx_running), task);
        start_task(rdram, ctx, task);
        mips::sw(rdram, addr(gfx_start_time), os_time_low(rdram, ctx));
        return;
    }
    // Only the newest frame is worth drawing: an older waiting one is dropped.
    mips::sw(rdram, addr(gfx_waiting), task);
}

void on_audio_message(std::uint8_t* rdram, RegisterContext* ctx, gpr task) {
    // One audio task at a time: the flag covers a parked task as well as a running one, so a
    // second request is dropped with no done message.
    if (byte_at(rdram, RenderState::at(RenderState::audio_in_flight)) != 0) return;
    set_byte(rdram, RenderState::at(RenderState::audio_in_flight), 1);
    if (byte_at(rdram, RenderState::at(RenderState::rsp_busy)) == 0) {
        set_byte(rdram, RenderState::at(RenderState::completion_ends), sc::ends_idle_audio);
        set_byte(rdram, RenderState::at(RenderState::rsp_busy), 1);
        mips::sw(rdram, addr(audio_start_time), call(rdram, ctx, func_8001E320, {}));
        start_task(rdram, ctx, task);
        return;
    }
    // With no audio in flight until now, a busy RSP means graphics is running. It is asked to
    // yield, and on_sp_done starts the parked task at the SP completion that follows.
    call(rdram, ctx, osSpTaskYield_vantor, {});
    mips::sw(rdram, addr(audio_waiting), task);
}

// The done queues hold one message; when the game has not taken the last
// one the new one is dropped rather than stalling every later task.
void post_done(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t queue) {
    call(rdram, ctx, osSendMesg_vantor, {addr(queue), 0, no_block});
}

// The 32-bit subtraction stays right across one wrap of the clock: start 0xFFFFFFF0 and now 0x10
// give 0x20.
void store_audio_duration(std::uint8_t* rdram, gpr now) {
    mips::sw(rdram, addr(audio_duration), mips::subu(now, mips::lw(rdram, addr(audio_start_time))));
}

// Say graphics runs when audio arrives. The first completion starts the audio and posts nothing,
// with completion_ends 0 and gfx_done_owed still 1. The second posts graphics done, then audio
// done, then starts a waiting graphics task or clears rsp_busy. Had the audio started on an idle
// RSP, completion_ends would be 2 and only audio done would be posted.
void on_sp_done(std::uint8_t* rdram, RegisterContext* ctx) {
    gpr audio = mips::lw(rdram, addr(audio_waiting));
    if (audio != 0) {
        // The graphics task may have yielded; the runtime never yields, so
        // the answer is 0 and no restart is owed.
        gpr yielded;
        // Repeats while the answer is 2 or more, because it is stored below as completion_ends: 0
        // is ends_queued, 1 is ends_displacing_audio.
        do {
            yielded = call(rdram, ctx, osSpTaskYielded_vantor, {addr(gfx_task)});
        } while (mips::sltu(yielded, 2) == 0);
        mips::sw(rdram, addr(audio_start_time), call(rdram, ctx, func_8001E320, {}));
        start_task(rdram, ctx, audio);
        mips::sw(rdram, addr(audio_waiting), 0);
        set_byte(rdram, RenderState::at(RenderState::completion_ends), static_cast<std::uint8_t>(yielded));
        // rsp_busy stays set, as audio now holds the RSP; a graphics message that comes meanwhile
        // goes to gfx_waiting.
        return;
    }
    if (byte_at(rdram, RenderState::at(RenderState::completion_ends)) == sc::ends_queued) {
        if (byte_at(rdram, gfx_done_owed) != 0) {
            set_byte(rdram, gfx_done_owed, 0);
            post_done(rdram, ctx, gfx_done_queue);
        }
        // Set here only when the audio followed a graphics task; audio begun on an idle RSP takes
        // the other branch.
        if (byte_at(rdram, RenderState::at(RenderState::audio_in_flight)) != 0) {
            set_byte(rdram, RenderState::at(RenderState::audio_in_flight), 0);
            post_done(rdram, ctx, audio_done_queue);
            store_audio_duration(rdram, call(rdram, ctx, func_8001E320, {}));
        }
    } else {
        gpr now = call(rdram, ctx, func_8001E320, {});
        set_byte(rdram, RenderState::at(RenderState::audio_in_flight), 0);
        store_audio_duration(rdram, now);
        post_done(rdram, ctx, audio_done_queue);
        set_byte(rdram, RenderState::at(RenderState::completion_ends), sc::ends_queued);
    }
    gpr waiting = mips::lw(rdram, addr(gfx_waiting));
    if (waiting != 0) {
        start_gfx(rdram, ctx, waiting);
    } else {
        set_byte(rdram, RenderState::at(RenderState::rsp_busy), 0);
    }
}

}  // namespace

[[gnu::noinline]] void sp_scheduler_thread(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("sp_scheduler_thread");
    constexpr std::int32_t message_slot = 0x34;
    Frame frame(ctx, 0x40);
    call(rdram, ctx, osCreateMesgQueue_vantor,
         {addr(scheduler_queue), addr(scheduler_buffer), sc::scheduler_capacity});
    // The event delivers this record's address, so its kind is filled in before the event is
    // bound.
    set_byte(rdram, sp_done_message + SchedulerMessage::kind, SchedulerMessage::kind_sp_done);
    call(rdram, ctx, osSetEventMesg_vantor, {sc::event_sp, addr(scheduler_queue), addr(sp_done_message)});
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(gfx_done_queue), addr(gfx_done_buffer), 1});
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(audio_done_queue), addr(audio_done_buffer), 1});
    mips::sw(rdram, addr(gfx_waiting), 0);
    set_byte(rdram, gfx_done_owed, 0);
    mips::sw(rdram, addr(audio_waiting), 0);
    set_byte(rdram, RenderState::at(RenderState::audio_in_flight), 0);
    // All ones until the DP thread stores the first measured duration.
    mips::sw(rdram, addr(gfx_duration), mips::sx32(0xFFFFFFFF));

    for (;;) {
        call(rdram, ctx, osRecvMesg_vantor, {addr(scheduler_queue), frame.slot(message_slot), block});
        // The queue carries the address of a message record, so the sender must leave kind and
        // task unchanged until they are read here.
        gpr message = mips::lw(rdram, frame.slot(message_slot));
        translated::support::checked("sp_scheduler_thread", message, SchedulerMessage::size);
        gpr kind = mips::lbu(rdram, message + SchedulerMessage::kind);
        gpr task = mips::lw(rdram, message + SchedulerMessage::task);
        switch (kind) {
            case SchedulerMessage::kind_gfx: on_gfx_message(rdram, ctx, task); break;
            case SchedulerMessage::kind_audio: on_audio_message(rdram, ctx, task); break;
            case SchedulerMessage::kind_sp_done: on_sp_done(rdram, ctx); break;
            default: break;
        }
    }
}

[[gnu::noinline]] void thread_80016ad4_pri7a(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("thread_80016ad4_pri7a");
    Frame frame(ctx, 0x30);
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(dp_queue), addr(dp_buffer), 1});
    call(rdram, ctx, osSetEventMesg_vantor, {sc::event_dp, addr(dp_queue), 0});
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(dp_done_queue), addr(dp_done_buffer), 1});
    for (;;) {
        call(rdram, ctx, osRecvMesg_vantor, {addr(dp_queue), 0, block});
        gpr now = os_time_low(rdram, ctx);
        mips::sw(rdram, addr(gfx_duration), mips::subu(now, mips::lw(rdram, addr(gfx_start_time))));
        mips::sw(rdram, addr(dp_since_frame_mark), call(rdram, ctx, func_8001E340, {}));
        // A display_done_pending of 0 skips the message but not the two timings; the flag itself
        // is left as it is.
        if (byte_at(rdram, RenderState::at(RenderState::display_done_pending)) != 0) post_done(rdram, ctx, dp_done_queue);
        set_byte(rdram, RenderState::at(RenderState::dl_pending), 0);
    }
}

[[gnu::noinline]] void func_80016BA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80016BA0");
    gpr task = ctx->r[mips::a0];
    Frame frame(ctx, 0x18);
    set_byte(rdram, audio_message + SchedulerMessage::kind, SchedulerMessage::kind_audio);
    mips::sw(rdram, addr(audio_message + SchedulerMessage::task), task);
    call(rdram, ctx, osSendMesg_vantor, {addr(scheduler_queue), addr(audio_message), block});
}

[[gnu::noinline]] void set_gfx_ucode(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("set_gfx_ucode");
    mips::sw(rdram, addr(gfx_ucode_text), ctx->r[mips::a0]);
    mips::sw(rdram, addr(gfx_ucode_data), ctx->r[mips::a1]);
}
