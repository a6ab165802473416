// Speech sequences: a screen's run of clips, one after another with a pause
// after each, that a stop cuts short by fading the speech level out over
// the overlay's fade length before the clip is stopped.
#include "common/routine_support.h"
#include "frontend_shared/frontend_shared.h"
#include "heap/heap.h"
#include "records/frontend_shared.h"
#include "speech_queue/speech_queue.h"

using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using Q = SpeechSequence;

// Builds a heap record from a list of clip ids and moves it forward by one step per call, with the
// caller's time step. The creating routine returns the record's address in v0; the caller hands it
// to the advance routine, which answers 0 while the sequence goes on and 1 once it has ended and
// its block is released, after which the address must not be used again. The stop routine just
// raises a flag in the record, and later advance calls do the fading, the stopping and the
// release. The speech level is shared state outside the record.
std::uint32_t byte_of(std::uint8_t* rdram, gpr s, std::uint32_t field) { return mips::lo32(mips::lbu(rdram, s + field)); }
void set_byte(std::uint8_t* rdram, gpr s, std::uint32_t field, std::uint32_t v) { mips::sb(rdram, s + field, v); }

void set_speech_level(std::uint8_t* rdram, RegisterContext* ctx, float level) {
    mips::set_fpr_s(ctx, 12, level);
    func_8005B7DC(rdram, ctx);
}

// The sequence's end: its block goes back to the heap and the caller
// forgets it.
void end_sequence(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    // v0 is set after the call, since the callee may leave its own value there.
    call(rdram, ctx, func_8000227C, {s});
    ctx->r[mips::v0] = 1;
}

}  // namespace

void ovl1_func_800AAED0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAED0");
    const char* routine = "ovl1_func_800AAED0";
    const gpr list = ctx->r[mips::a0];
    const gpr pause = ctx->r[mips::a1];
    const std::uint32_t volume = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const Frame frame(rdram, ctx, 32, 28);
    const gpr s = call(rdram, ctx, func_800020C0, {Q::size, 0});
    if (!translated::support::allocated(routine, s, Q::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    checked(routine, s, Q::size);
    set_byte(rdram, s, Q::volume, volume);
    store_float(rdram, s + Q::pause_timer, 0.0f);
    for (std::uint32_t field : {Q::next_clip, Q::playing_slot, Q::busy, Q::stop_asked}) set_byte(rdram, s, field, 0);
    store_float(rdram, s + Q::fade_timer, 0.0f);
    // The pause comes as a float's raw bits in an integer register and is stored unconverted; the
    // advance routine reads it back with load_float.
    mips::sw(rdram, s + Q::pause, mips::sx32(mips::lo32(pause)));
    // A completed fade leaves the shared level at 0, so each new sequence sets it again before its
    // first clip starts.
    set_speech_level(rdram, ctx, image_float(rdram, SpeechSequenceData::speech_level));
    // The block holds eight ids: a longer list is cut there rather than
    // written over the fields after them.
    std::uint32_t count = 0;
    // The count is tested before the read, so a list of eight ids needs no end mark.
    while (count < Q::id_capacity) {
        const std::uint32_t id = mips::lo32(mips::lhu(rdram, checked(routine, list + 2 * count, 2)));
        if (id == Q::list_end) break;
        mips::sh(rdram, s + Q::clip_id(count), id);
        ++count;
    }
    mips::sh(rdram, s + Q::clip_count, count);
    ctx->r[mips::v0] = s;
}

void ovl1_func_800AAD70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAD70");
    const char* routine = "ovl1_func_800AAD70";
    const gpr s = ctx->r[mips::a0];
    const float t = translated::support::gpr_float(ctx->r[mips::a1]);
    // A creation that failed returned 0; advancing that 0 reports the end at once instead of
    // reaching the record check.
    if (s == 0) {
        ctx->r[mips::v0] = 1;
        return;
    }
    checked(routine, s, Q::size);
    const Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t slot = byte_of(rdram, s, Q::playing_slot);
    if (byte_of(rdram, s, Q::stop_asked) != 0) {
        // No clip is sounding, before the first one or during a pause, so there is nothing to
        // fade.
        if (slot == 0) {
            end_sequence(rdram, ctx, s);
            return;
        }
        const float fade_length = image_float(rdram, SpeechSequenceData::fade_length);
        float faded = load_float(rdram, s + Q::fade_timer) + t;
        // The cap keeps the level from going below 0: with a fade length of 0.5, 0.4 already faded
        // and a step of 0.2, the timer holds 0.5 and the level is 0.
        if (faded > fade_length) faded = fade_length;
        store_float(rdram, s + Q::fade_timer, faded);
        set_speech_level(rdram, ctx, fade_length - faded);
        if (load_float(rdram, s + Q::fade_timer) >= fade_length) {
            call(rdram, ctx, func_8005C5E0, {slot});
            end_sequence(rdram, ctx, s);
            return;
        }
        ctx->r[mips::v0] = 0;
        return;
    }
    if (byte_of(rdram, s, Q::busy) != 0) {
        if (slot != 0) {
            // Clearing the slot while busy stays 1 sends the next call into the pause branch.
            if (call(rdram, ctx, func_8005C58C, {slot}) == 0) set_byte(rdram, s, Q::playing_slot, 0);
        } else {
            const float paused = load_float(rdram, s + Q::pause_timer) + t;
            store_float(rdram, s + Q::pause_timer, paused);
            // The comparison is strict: a pause of 1.0 in steps of 0.5 ends on the third call, at
            // 1.5, and the call after that starts the next clip.
            if (paused > load_float(rdram, s + Q::pause)) {
                store_float(rdram, s + Q::pause_timer, 0.0f);
                set_byte(rdram, s, Q::busy, 0);
            }
        }
        ctx->r[mips::v0] = 0;
        return;
    }
    const std::uint32_t next = byte_of(rdram, s, Q::next_clip);
    // Reached only when not busy, so the last clip's pause also runs out before the end. An empty
    // list ends on its first advance.
    if (next == mips::lo32(mips::lhu(rdram, s + Q::clip_count))) {
        end_sequence(rdram, ctx, s);
        return;
    }
    const gpr id = mips::lhu(rdram, checked(routine, s + Q::clip_id(next), 2));
    const gpr started = call(rdram, ctx, func_8005B650, {id, byte_of(rdram, s, Q::volume)});
    // If the start gives 0 here, the next call goes straight to the pause and the sequence moves
    // on past that clip.
    set_byte(rdram, s, Q::playing_slot, mips::lo32(started) & 0xFF);
    set_byte(rdram, s, Q::busy, 1);
    set_byte(rdram, s, Q::next_clip, (next + 1) & 0xFF);
    ctx->r[mips::v0] = 0;
}

void ovl1_func_800AAF9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800AAF9C");
    const gpr s = checked("ovl1_func_800AAF9C", ctx->r[mips::a0], Q::size);
    // Asking again during a fade does not restart it, since the fade timer is left alone.
    set_byte(rdram, s, Q::stop_asked, 1);
}
