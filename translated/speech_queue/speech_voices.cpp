// The eight speech voices: a ring of slots the clips start on, their levels
// under the base and master levels, and the speech data's source.
#include "common/routine_support.h"
#include "heap/heap.h"
#include "level_objects/level_objects.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "speech/speech.h"
#include "speech_queue/speech_queue.h"
#include "speech_queue/speech_queue_local.h"
#include "system/system_files.h"

using namespace translated::records;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using mips::addr;
using mips::gpr;

namespace {

// The id stored in a slot that has no voice. The player's start call answers with the same value
// when it fails, and func_8005B650 tests for it.
constexpr std::uint32_t empty_slot = 0xFFFFFFFFu;
constexpr std::uint32_t centre_pan = 64;

void set_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::sb(rdram, addr(address), v); }
void set_half(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::sh(rdram, addr(address), v); }
void set_word(std::uint8_t* rdram, std::uint32_t address, std::uint32_t v) { mips::store_u32(rdram, addr(address), v); }
std::uint32_t byte_at(std::uint8_t* rdram, std::uint32_t address) { return mips::lo32(mips::lbu(rdram, addr(address))); }
std::uint32_t half_at(std::uint8_t* rdram, std::uint32_t address) { return mips::lo32(mips::lhu(rdram, addr(address))); }
std::uint32_t word_at(std::uint8_t* rdram, std::uint32_t address) { return mips::load_u32(rdram, addr(address)); }
std::uint32_t state(std::uint32_t offset) { return SpeechState::field(offset); }

}  // namespace

namespace translated::speech_queue {

// The slot number counts from 1 and is not checked here, so callers must pass 1 to 8. An empty
// slot is answered without asking the player.
bool slot_playing(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot) {
    const std::uint32_t id = word_at(rdram, SpeechState::slot_id(slot));
    if (id == empty_slot) return false;
    return mips::lo32(call(rdram, ctx, func_8008F39C, {mips::sx32(id)})) == 1;
}

void stop_slot(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot) {
    const std::uint32_t id = word_at(rdram, SpeechState::slot_id(slot));
    if (id == empty_slot) return;
    // A voice that has already ended gets no stop call, but its id is still cleared below, so the
    // slot reads as empty either way.
    if (slot_playing(rdram, ctx, slot)) call(rdram, ctx, func_8008F30C, {mips::sx32(id)});
    set_word(rdram, SpeechState::slot_id(slot), empty_slot);
}

bool queue_speaking(std::uint8_t* rdram, RegisterContext* ctx) {
    // The number outlives its line: nothing clears it when a voice ends by itself, so the slot has
    // to be asked as well.
    const std::uint32_t c = byte_at(rdram, state(SpeechState::current_slot));
    // The byte is only ever a slot the player started or 0; anything else
    // names no slot.
    if (c == 0 || c > SpeechState::slot_count) return false;
    return slot_playing(rdram, ctx, c);
}

std::uint32_t player_level(std::uint8_t* rdram, float level, std::uint32_t byte, std::uint32_t step) {
    const float value = level * static_cast<float>(byte & 0xFF);
    // The mask wraps rather than clamps. Level 0.5 with a byte of 100 gives 50, but a product of
    // 300 would give 44, so the product should stay below 256.
    return mips::trunc_u_s(value, image_float(rdram, step)) & 0xFF;
}

// The slot must hold a voice, which both callers establish first, and the level must already have
// been through player_level: no scaling happens here.
void send_level(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t slot, std::uint32_t level) {
    const translated::support::Frame frame(ctx, 24);
    const gpr id = mips::sx32(word_at(rdram, SpeechState::slot_id(slot)));
    call(rdram, ctx, func_8008F434, {id, level, centre_pan, 0}, {translated::support::float_gpr(0.0f)});
}

}  // namespace translated::speech_queue

using namespace translated::speech_queue;

namespace {

// Forgets the ids without stopping anything, unlike func_8005C65C, so it suits only the opening of
// the speech data.
void clear_slots(std::uint8_t* rdram) {
    for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) set_word(rdram, SpeechState::slot_id(s), empty_slot);
}

// A name the image's table points at: it must lie in RDRAM before any file
// routine reads it.
gpr source_name(std::uint8_t* rdram, const char* routine, std::uint32_t source) {
    // Each table entry is a four-byte pointer, so source 2 is read at byte 8. The entry's address
    // and the pointer found in it are checked separately, under the calling routine's name.
    const gpr entry = checked(routine, addr(SpeechData::source_names + 4 * source), 4);
    return checked(routine, mips::lw(rdram, entry), 1);
}

// Every playing voice is scaled afresh from the unscaled byte stored when it started. Repeated
// changes of level therefore do not add up rounding errors.
void resend_levels(std::uint8_t* rdram, RegisterContext* ctx) {
    const float effective = load_float(rdram, addr(state(SpeechState::effective_level)));
    for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) {
        if (!slot_playing(rdram, ctx, s)) continue;
        const std::uint32_t level =
            player_level(rdram, effective, byte_at(rdram, SpeechState::slot_level(s)), SpeechData::master_level_step);
        send_level(rdram, ctx, s, level);
    }
}

}  // namespace

// Opens the speech data and resets the queue and the voices. a0 picks the source and a1 gives the
// base level. Source 0 is opened as a file of the mission volume and streamed from its handle;
// another source is loaded by name and kept as a bank. The source number is returned.
[[gnu::noinline]] void func_8005B4E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B4E0");
    const char* routine = "func_8005B4E0";
    const std::uint32_t source = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t level = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    call(rdram, ctx, func_8008FB70, {});
    // The indexes, the free count and the delay timer are reset together, the same empty state
    // that the queue's own flush produces.
    set_byte(rdram, state(SpeechState::read_index), 0);
    set_byte(rdram, state(SpeechState::write_index), 0);
    set_byte(rdram, state(SpeechState::current_slot), 0);
    set_byte(rdram, state(SpeechState::free_entries), SpeechRequest::count);
    store_float(rdram, addr(state(SpeechState::delay_timer)), 0.0f);
    store_float(rdram, addr(state(SpeechState::fade_timer)), 0.0f);
    const float base = static_cast<float>(level) / image_float(rdram, SpeechData::open_level_divisor);
    store_float(rdram, addr(state(SpeechState::base_level)), base);
    // The effective level starts as the base level itself. The master level stored next takes part
    // once func_8005B7DC computes the product.
    store_float(rdram, addr(state(SpeechState::effective_level)), base);
    store_float(rdram, addr(state(SpeechState::master_level)), image_float(rdram, SpeechData::open_master_level));
    const gpr job = mips::lw(rdram, addr(main_job_id));
    gpr place;
    if (source == 0) {
        const gpr volume = mips::lw(rdram, addr(game_mission_file));
        place = call(rdram, ctx, func_800051DC, {job, 0, volume, source_name(rdram, routine, 0)}, {1});
        set_word(rdram, state(SpeechState::stream_handle), mips::lo32(place));
        // A zero bank is how func_8005C334 knows that the speech came from a stream, so it must be
        // written even though no bank is loaded.
        set_word(rdram, state(SpeechState::bank), 0);
    } else {
        place = call(rdram, ctx, func_800592AC, {source_name(rdram, routine, source)});
        set_word(rdram, state(SpeechState::bank), mips::lo32(place));
    }
    // The second step is common to both sources: place is the stream's handle in one case and the
    // bank's address in the other.
    call(rdram, ctx, func_8008FA08, {place, job});
    clear_slots(rdram);
    set_half(rdram, state(SpeechState::ring_index), 0);
    // Clears the run of flag bytes from exclusive to ducked by their offsets. It relies on these
    // fields being adjacent bytes in that order; a field placed between them would be cleared too.
    for (std::uint32_t f = SpeechState::exclusive; f <= SpeechState::ducked; ++f) set_byte(rdram, state(f), 0);
    ctx->r[mips::v0] = source;
}

// Closes what func_8005B4E0 opened. The player's call comes before the data is given back, and the
// bank word decides how: a loaded bank is freed, a stream's handle is closed.
[[gnu::noinline]] void func_8005C334(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C334");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8008FC94, {});
    const std::uint32_t bank = word_at(rdram, state(SpeechState::bank));
    if (bank != 0) {
        call(rdram, ctx, func_8000227C, {mips::sx32(bank)});
    } else {
        call(rdram, ctx, func_800053A0,
             {mips::lw(rdram, addr(main_job_id)), mips::lw(rdram, addr(state(SpeechState::stream_handle)))});
    }
    ctx->r[mips::v0] = 1;
}

// Starts clip a0 at level a1 on the next slot of the ring and returns that slot, 1 to 8, or 0 if
// the clip is refused or the player starts nothing. The queue uses it, and it does not touch the
// queue's own state.
[[gnu::noinline]] void func_8005B650(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B650");
    const std::uint32_t clip = mips::lo32(ctx->r[mips::a0]);
    const std::uint32_t level = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    // A negative clip would index before the clip table: both ends refused.
    if (clip >= SpeechData::clip_count) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const translated::support::Frame frame(rdram, ctx, 40, 36);
    // The index moves before use. After opening it is 0, so the first clip goes to slot 2, the
    // seventh to slot 8 and the eighth wraps to slot 1.
    const std::uint32_t ring = (half_at(rdram, state(SpeechState::ring_index)) + 1) % SpeechState::slot_count;
    set_half(rdram, state(SpeechState::ring_index), ring);
    // The slot about to be reused is the one started longest ago, so that voice is the one cut
    // off. It is stopped before the new start, and stays stopped even if that start fails.
    stop_slot(rdram, ctx, ring + 1);
    const float effective = load_float(rdram, addr(state(SpeechState::effective_level)));
    const std::uint32_t volume = player_level(rdram, effective, level, SpeechData::start_level_step);
    const gpr stream = mips::lh(rdram, addr(SpeechData::clip_table + 2 * clip));
    const gpr id = call(rdram, ctx, func_8008F018, {stream, 0, 255, volume}, {64, 0, 0});
    // On failure the ring index has already moved, but the slot stays empty and its level byte is
    // left alone.
    if (mips::lo32(id) == empty_slot) {
        ctx->r[mips::v0] = 0;
        return;
    }
    set_word(rdram, SpeechState::slot_id(ring + 1), mips::lo32(id));
    // The level is stored as requested, not as sent, because resend_levels and the fade multiply
    // it by the effective level again.
    set_byte(rdram, SpeechState::slot_level(ring + 1), level);
    ctx->r[mips::v0] = ring + 1;
}

// Takes the master level from f12 and keeps the rule effective = base x master. With base 0.5 and
// master 0.5, a voice stored at 100 is sent 25.
[[gnu::noinline]] void func_8005B7DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005B7DC");
    const float master = mips::fpr_s(ctx, 12);
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    store_float(rdram, addr(state(SpeechState::master_level)), master);
    store_float(rdram, addr(state(SpeechState::effective_level)),
                load_float(rdram, addr(state(SpeechState::base_level))) * master);
    resend_levels(rdram, ctx);
}

[[gnu::noinline]] void func_8005C54C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C54C");
    const std::uint32_t level = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    store_float(rdram, addr(state(SpeechState::base_level)),
                static_cast<float>(level) / image_float(rdram, SpeechData::base_level_divisor));
    // The base has changed, so the stored master level is handed back through f12 and
    // func_8005B7DC redoes the product and the voices. The base must be stored first, as that
    // routine reads it.
    mips::set_fpr_s(ctx, 12, load_float(rdram, addr(state(SpeechState::master_level))));
    func_8005B7DC(rdram, ctx);
}

// Returns 1 while the voice in slot a0 is playing, otherwise 0.
[[gnu::noinline]] void func_8005C58C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C58C");
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a0]);
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    // A number outside the ring names no slot: the table is not read past it.
    ctx->r[mips::v0] = slot >= 1 && slot <= SpeechState::slot_count && slot_playing(rdram, ctx, slot) ? 1 : 0;
}

[[gnu::noinline]] void func_8005C5E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C5E0");
    const std::uint32_t slot = mips::lo32(ctx->r[mips::a0]);
    // This also turns away 0, the answer func_8005B650 gives for a line that did not start, so a
    // caller may pass that result straight on.
    if (slot < 1 || slot > SpeechState::slot_count) return;
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    stop_slot(rdram, ctx, slot);
}

// Stops all the voices but leaves the waiting requests alone; with nothing speaking, the tick goes
// on to the next of them. The ring starts over, so the next clip takes slot 2.
[[gnu::noinline]] void func_8005C65C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C65C");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) stop_slot(rdram, ctx, s);
    set_half(rdram, state(SpeechState::ring_index), 0);
}

// Takes back the latest start: its voice is stopped and the ring steps back, so the next clip uses
// the same slot. From index 3, slot 4 is stopped and the index becomes 2, and the next start moves
// to 3 and slot 4 again.
[[gnu::noinline]] void func_8005C6F8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C6F8");
    const translated::support::Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t ring = half_at(rdram, state(SpeechState::ring_index));
    // The ring index is only ever 0..7; its low byte kept in the ring either way.
    stop_slot(rdram, ctx, (ring & 0xFF) % SpeechState::slot_count + 1);
    // Index 0 has to step back to 7; a plain subtraction would leave the ring.
    set_half(rdram, state(SpeechState::ring_index), ring == 0 ? SpeechState::slot_count - 1 : ring - 1);
}

// Returns the clip of the queued line that is speaking, or -1 when none is. If a0 holds an
// address, the time left in the line is written there; when nothing speaks, that place is not
// written.
[[gnu::noinline]] void func_8005C420(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8005C420");
    const gpr out = ctx->r[mips::a0];
    const translated::support::Frame frame(rdram, ctx, 32, 28);
    if (!queue_speaking(rdram, ctx)) {
        ctx->r[mips::v0] = mips::sx32(0xFFFFFFFFu);
        return;
    }
    const std::uint32_t clip = half_at(rdram, state(SpeechState::current_clip));
    // An address of 0 means that the caller wants only the clip number.
    if (mips::lo32(out) != 0) {
        checked("func_8005C420", out, 4);
        const std::uint32_t c = byte_at(rdram, state(SpeechState::current_slot));
        // The player writes the whole length through a pointer, so it needs a place in the
        // emulated stack frame and not a local variable of the host.
        const gpr duration = frame.slot(24);
        store_float(rdram, duration, 0.0f);
        call(rdram, ctx, func_8008F878, {mips::sx32(word_at(rdram, SpeechState::slot_id(c))), duration});
        const float played = mips::fpr_s(ctx, 0);
        // The time played comes back in f0 and the length through the pointer: 4.0 long with 1.5
        // played leaves 2.5.
        store_float(rdram, out, load_float(rdram, duration) - played);
    }
    ctx->r[mips::v0] = clip;
}
