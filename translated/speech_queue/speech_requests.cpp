// The speech request queue: sixteen requests with their delays, started one
// at a time on the voices, with captions, the music ducked around marked
// lines, holds, and the fade that silences the current line.
#include <cmath>

#include "common/routine_support.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "speech_queue/speech_queue_local.h"
#include "text/text.h"

using namespace translated::records;
using namespace translated::speech_queue;
using translated::support::call;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

// Helpers ending here take either a full address or an offset into the speech state. byte_at,
// set_byte and set_half want the address, so their callers wrap an offset in state(); get, put and
// flag add the base themselves, and wrapping theirs as well would add it twice.
std::uint32_t state(std::uint32_t offset) { return SpeechState::field(offset); }
std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) { return mips::lo32(mips::lbu(rdram, addr(address))); }
void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::sb(rdram, addr(address), v); }
void set_half(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::sh(rdram, addr(address), v); }
float get(std::uint8_t* rdram, std::uint32_t offset) { return load_float(rdram, addr(state(offset))); }
void put(std::uint8_t* rdram, std::uint32_t offset, float v) { store_float(rdram, addr(state(offset)), v); }
std::uint32_t flag(std::uint8_t* rdram, std::uint32_t offset) { return byte_at(rdram, state(offset)); }

std::uint32_t settings(std::uint8_t* rdram) {
    return mips::load_u32(rdram, addr(GameProgress::address + GameProgress::flags));
}

// The range check matters because 0 means that no line was started. current_slot keeps its number
// afterwards; the emptied slot id is what makes queue_speaking answer false.
void stop_current(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t c = flag(rdram, SpeechState::current_slot);
    if (c >= 1 && c <= SpeechState::slot_count) stop_slot(rdram, ctx, c);
}

// Every request dropped; the fade timer is the caller's.
void empty_queue(std::uint8_t* rdram, bool keep_current) {
    // Equal indexes mean an empty queue only together with a free count of 16, so these three
    // bytes have to change together.
    set_byte(rdram, state(SpeechState::write_index), 0);
    set_byte(rdram, state(SpeechState::read_index), 0);
    set_byte(rdram, state(SpeechState::free_entries), SpeechRequest::count);
    // A caller that wants the current line to fade passes keep_current, since the tick finds the
    // fading voice through current_slot.
    if (!keep_current) set_byte(rdram, state(SpeechState::current_slot), 0);
    put(rdram, SpeechState::delay_timer, 0.0f);
}

// Fills entry i and nothing else. The indexes, the free count and the delay timer are left to the
// two posts, which update them differently.
void write_request(std::uint8_t* rdram, std::uint32_t i, float delay, std::uint32_t clip, std::uint32_t flags,
                   std::uint32_t level) {
    const gpr at = addr(SpeechRequest::at(i));
    store_float(rdram, at + SpeechRequest::delay, delay);
    mips::sh(rdram, at + SpeechRequest::clip, clip);
    mips::sh(rdram, at + SpeechRequest::flags, flags);
    mips::sb(rdram, at + SpeechRequest::level, level);
}

// A ducking request waits at least the image's minimum, so that the music
// has time to fall before it speaks.
float first_delay(std::uint8_t* rdram, float delay, std::uint32_t flags, std::uint32_t minimum) {
    // With a minimum of 0.5, a ducking request of 0.2 waits 0.5 and one of 0.8 keeps its 0.8. Once
    // the music is ducked there is nothing to wait for, and the delay stands as given.
    const float least = image_float(rdram, minimum);
    if (delay < least && flag(rdram, SpeechState::ducked) == 0 && (flags & speech_duck) != 0) return least;
    return delay;
}

// A request as it came in the argument registers, already cut to the widths the queue entry
// stores. The clip keeps all 32 bits, so that accepted can refuse a large or negative number
// before it is stored as a halfword.
struct Posted {
    std::uint32_t clip, level, flags;
    float delay;
};

// What both posts read; a NaN delay would hold the queue for ever.
Posted posted(RegisterContext* ctx) {
    const float delay = gpr_float(ctx->r[mips::a2]);
    return {mips::lo32(ctx->r[mips::a0]), mips::lo32(ctx->r[mips::a1]) & 0xFF, mips::lo32(ctx->r[mips::a3]) & 0xFFFF,
            std::isnan(delay) ? 0.0f : delay};
}

// The checks both posts make before anything changes: false drops the request.
bool accepted(std::uint8_t* rdram, const Posted& p) {
    // Clips outside the table (negative ones too) name no line.
    if (p.clip >= SpeechData::clip_count) return false;
    // Set by func_8005C270 and cleared by func_8005C3E0; between the two no request gets in,
    // whatever its flags.
    if (flag(rdram, SpeechState::ignore) != 0) return false;
    if (flag(rdram, SpeechState::exclusive) != 0 && (p.flags & speech_passes_exclusive) == 0) return false;
    // Tested before any flush, so a request carrying both this flag and speech_flush is dropped
    // while others wait: its own flush does not make the queue empty for it.
    if (flag(rdram, SpeechState::free_entries) != SpeechRequest::count && (p.flags & speech_only_when_empty) != 0)
        return false;
    return (settings(rdram) & settings_speech_off) == 0;
}

void flush_if_asked(std::uint8_t* rdram, RegisterContext* ctx, const Posted& p) {
    if ((p.flags & speech_flush) == 0) return;
    // The stop has to come first, because empty_queue(false) clears the current_slot that
    // stop_current reads.
    stop_current(rdram, ctx);
    empty_queue(rdram, false);
    // A fade left running would be applied to whichever line is current next, including the one
    // being posted.
    put(rdram, SpeechState::fade_timer, 0.0f);
}

void music(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t level, std::uint32_t ms, std::uint32_t group) {
    call(rdram, ctx, func_8008DA34, {level, ms, group});
}

}  // namespace

// Appends a request behind those waiting. The arguments are the clip in a0, its level in a1, the
// delay as float bits in a2 and the flags in a3. One clip number, unqueued_clip, is refused here
// but not by func_8005BB58.
[[gnu::noinline]] void func_8005B934(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B934");
    const Posted p = posted(ctx);
    if (!accepted(rdram, p) || p.clip == SpeechData::unqueued_clip) return;
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    flush_if_asked(rdram, ctx, p);
    // Read after the flush, which may just have raised it to 16.
    const std::uint32_t free = flag(rdram, SpeechState::free_entries);
    if (free != 0) {
        // The timer belongs to the request at the head. Only a request posted to an empty queue
        // becomes the head at once; a later one has its stored delay loaded when the tick reaches
        // it.
        if (free == SpeechRequest::count)
            put(rdram, SpeechState::delay_timer, first_delay(rdram, p.delay, p.flags, SpeechData::append_min_delay));
        const std::uint32_t w = flag(rdram, SpeechState::write_index);
        write_request(rdram, w, p.delay, p.clip, p.flags, p.level);
        // The index wraps from 15 to 0. Filling the last entry brings it level with read_index,
        // and then only the free count of 0 tells full from empty.
        set_byte(rdram, state(SpeechState::write_index), (w + 1) % SpeechRequest::count);
        set_byte(rdram, state(SpeechState::free_entries), free - 1);
    }
    // Set after this request's own check, so it does not shut itself out; later posts need
    // speech_passes_exclusive until func_8005C3E0 clears the byte.
    if ((p.flags & speech_exclusive) != 0) set_byte(rdram, state(SpeechState::exclusive), 1);
}

// Posts a request ahead of those waiting, with the same arguments as func_8005B934. It becomes the
// next line to start, but a line that is already speaking goes on unless the flush flag is set.
[[gnu::noinline]] void func_8005BB58(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005BB58");
    const Posted p = posted(ctx);
    if (!accepted(rdram, p)) return;
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    flush_if_asked(rdram, ctx, p);
    const std::uint32_t free = flag(rdram, SpeechState::free_entries);
    if (free != 0) {
        // One step back round the ring: a read index of 0 becomes 15. Adding 16 first keeps the
        // unsigned subtraction from going below zero.
        const std::uint32_t r = (flag(rdram, SpeechState::read_index) + SpeechRequest::count - 1) % SpeechRequest::count;
        // The new head takes over the timer. The time the former head had already waited is lost,
        // and its full stored delay is loaded once this request has started.
        put(rdram, SpeechState::delay_timer, first_delay(rdram, p.delay, p.flags, SpeechData::front_min_delay));
        write_request(rdram, r, p.delay, p.clip, p.flags, p.level);
        set_byte(rdram, state(SpeechState::read_index), r);
        set_byte(rdram, state(SpeechState::free_entries), free - 1);
    }
    if ((p.flags & speech_exclusive) != 0) set_byte(rdram, state(SpeechState::exclusive), 1);
}

// The tick, with the elapsed time in f12. The first half moves the queue and the music; the second
// moves the fade of the current voice. The delay timer has two uses: it counts down to the head
// request, and with an empty queue it counts up the silence before the music returns.
[[gnu::noinline]] void func_8005BD50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005BD50");
    const float dt = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    // Asked once before anything starts, so a tick starts at most one request and the delays run
    // only while no queued line is speaking.
    const bool speaking = queue_speaking(rdram, ctx);
    const std::uint32_t r = flag(rdram, SpeechState::read_index);
    // Both tests are needed, as the indexes are also equal when all sixteen entries are taken.
    const bool empty = r == flag(rdram, SpeechState::write_index) && flag(rdram, SpeechState::free_entries) == SpeechRequest::count;
    if (empty) {
        if (flag(rdram, SpeechState::ducked) != 0 && !speaking) {
            // The count begins at 0, because starting the last request, or emptying the queue,
            // leaves the timer at 0.
            const float d = get(rdram, SpeechState::delay_timer) + dt;
            put(rdram, SpeechState::delay_timer, d);
            if (d >= image_float(rdram, SpeechData::quiet_time)) {
                music(rdram, ctx, SpeechData::restore_level, SpeechData::restore_ms, SpeechData::restore_group);
                set_byte(rdram, state(SpeechState::ducked), 0);
            }
        }
    } else if (!speaking) {
        const gpr request = addr(SpeechRequest::at(r));
        const std::uint32_t flags = mips::lo32(mips::lhu(rdram, request + SpeechRequest::flags));
        // During a hold even a request with speech_passes_hold waits until the fade has run out. A
        // held request does not use up its delay: the timer stays where it is.
        const bool held = flag(rdram, SpeechState::hold) != 0 &&
                          (get(rdram, SpeechState::fade_timer) > 0.0f || (flags & speech_passes_hold) == 0);
        const float d = get(rdram, SpeechState::delay_timer);
        if (held) {
        } else if (d <= 0.0f) {
            const std::uint32_t clip = mips::lo32(mips::lhu(rdram, request + SpeechRequest::clip));
            const std::uint32_t level = mips::lo32(mips::lbu(rdram, request + SpeechRequest::level));
            // The answer is a slot from 1 to 8, or 0 when the line did not start. The request
            // leaves the queue in both cases, so a failed line does not block those behind it.
            const std::uint32_t c = mips::lo32(call(rdram, ctx, func_8005B650, {clip, level})) & 0xFF;
            set_byte(rdram, state(SpeechState::current_slot), c);
            set_half(rdram, state(SpeechState::current_clip), clip);
            // A line that did not start has no voice for its caption.
            if ((flags & speech_caption) != 0 && (settings(rdram) & settings_no_captions) == 0 && c != 0) {
                // The table holds one signed halfword per clip, so clip 10 is read at byte 20.
                // func_8005B650 takes its stream number from the same entry.
                const gpr caption = mips::lh(rdram, addr(SpeechData::clip_table + 2 * clip));
                call(rdram, ctx, func_8004DB74, {caption, mips::lw(rdram, addr(SpeechState::slot_id(c)))});
            }
            const std::uint32_t next = (r + 1) % SpeechRequest::count;
            set_byte(rdram, state(SpeechState::read_index), next);
            set_byte(rdram, state(SpeechState::free_entries), flag(rdram, SpeechState::free_entries) + 1);
            // Comparing indexes is enough here, since an entry has just been freed and the queue
            // cannot be full. With read 15 and write 0, next is 0 and nothing more waits.
            const bool more = next != flag(rdram, SpeechState::write_index);
            put(rdram, SpeechState::delay_timer,
                more ? load_float(rdram, addr(SpeechRequest::at(next) + SpeechRequest::delay)) : 0.0f);
        } else if (flag(rdram, SpeechState::ducked) == 0 && (flags & speech_duck) != 0) {
            // The music is lowered when the remaining delay falls under duck_delay, which leaves
            // about that long for it to drop before the line starts. Setting ducked sends later
            // ticks to the plain countdown below.
            put(rdram, SpeechState::delay_timer, d - dt);
            if (d - dt < image_float(rdram, SpeechData::duck_delay)) {
                music(rdram, ctx, SpeechData::duck_first_level, SpeechData::duck_ms, SpeechData::duck_first_group);
                music(rdram, ctx, SpeechData::duck_second_level, SpeechData::duck_ms, SpeechData::duck_second_group);
                set_byte(rdram, state(SpeechState::ducked), 1);
            }
        } else {
            // Clamped at 0, and the start comes on a later tick: a delay of 0.05 with ticks of
            // 0.02 goes to 0.03, 0.01 and 0, and the line starts on the fourth.
            put(rdram, SpeechState::delay_timer, d - dt > 0.0f ? d - dt : 0.0f);
        }
    }
    float t = get(rdram, SpeechState::fade_timer);
    if (!(t > 0.0f)) return;
    // The timer runs at twice the elapsed time, so a fade set to 1.0 is over after 0.5.
    t -= 2.0f * dt;
    // Read here rather than at the top, because the queue half may have stored a new slot in this
    // same tick.
    const std::uint32_t c = flag(rdram, SpeechState::current_slot);
    if (t < 0.0f) {
        t = 0.0f;
        put(rdram, SpeechState::fade_timer, t);
        if (c >= 1 && c <= SpeechState::slot_count) stop_slot(rdram, ctx, c);
        call(rdram, ctx, func_8004DBC4, {});
    } else {
        put(rdram, SpeechState::fade_timer, t);
    }
    // When the fade has just ended, the slot is already empty and this is false, so no level goes
    // to a stopped voice.
    if (queue_speaking(rdram, ctx)) {
        // Scaled from the slot's stored level, not from the level last sent, so the fade is
        // linear: t 0.5, an effective level of 0.5 and a byte of 100 give 25.
        const float level = t * get(rdram, SpeechState::effective_level);
        send_level(rdram, ctx, c,
                   player_level(rdram, level, byte_at(rdram, SpeechState::slot_level(c)), SpeechData::fade_level_step));
    }
}

// Silences speech at once and refuses every post until func_8005C3E0.
[[gnu::noinline]] void func_8005C270(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C270");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    stop_current(rdram, ctx);
    empty_queue(rdram, false);
    put(rdram, SpeechState::fade_timer, 0.0f);
    set_byte(rdram, state(SpeechState::ignore), 1);
    ctx->r[mips::v0] = 1;
}

// The gentle counterpart of func_8005C270: waiting requests are dropped, but the current line
// keeps its slot and is faded by the tick. Posts with speech_passes_exclusive still get in.
[[gnu::noinline]] void func_8005C388(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C388");
    empty_queue(rdram, true);
    set_byte(rdram, state(SpeechState::exclusive), 1);
    put(rdram, SpeechState::fade_timer, image_float(rdram, SpeechData::flush_fade));
    ctx->r[mips::v0] = 1;
}

// Lifts the refusals of both func_8005C270 and func_8005C388, and also an exclusive request's hold
// on the queue.
[[gnu::noinline]] void func_8005C3E0(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8005C3E0");
    set_byte(rdram, state(SpeechState::exclusive), 0);
    set_byte(rdram, state(SpeechState::ignore), 0);
}

// Fades the current line but keeps the waiting requests, which go on from where they stood after
// func_8005C414.
[[gnu::noinline]] void func_8005C3F4(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8005C3F4");
    set_byte(rdram, state(SpeechState::hold), 1);
    put(rdram, SpeechState::fade_timer, image_float(rdram, SpeechData::hold_fade));
}

// Ends the hold alone; a fade that is still running carries on to its end.
[[gnu::noinline]] void func_8005C414(std::uint8_t* rdram, RegisterContext*) {
    mips::prologue("func_8005C414");
    set_byte(rdram, state(SpeechState::hold), 0);
}

// Returns 1 when nothing waits and no queued line is speaking. The player is asked only if the
// indexes meet.
[[gnu::noinline]] void func_8005C4D0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C4D0");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // Only the indexes are compared: a full queue meets them too.
    const bool met = flag(rdram, SpeechState::read_index) == flag(rdram, SpeechState::write_index);
    ctx->r[mips::v0] = met && !queue_speaking(rdram, ctx) ? 1 : 0;
}
