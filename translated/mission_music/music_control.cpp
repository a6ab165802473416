// The mission music's control: reset and set-up, the fade-out and stop at
// the mission's end, the restart of the mission's own track, one-shot cues,
// and the tracks that mission scripts ask for by a zone's name.
#include "mission_music/mission_music.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::mission_music;
namespace support = translated::support;
using T = MusicTrack;
using F = MusicFlags;
using W = MusicWaits;
using Z = ZoneState;
using G = MissionMusicGlobals;
using K = MusicConstants;

namespace {

// Stands in the place of a file number when the data files are freed.
constexpr gpr every_file = -1;

gpr handle_of(std::uint8_t* rdram, std::uint32_t track) { return mips::lw(rdram, addr(track + T::handle)); }

void reset(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t forget) {
    support::call(rdram, ctx, ovl0_func_800E09F4, {forget});
}

// The first four arguments fill the argument registers; the second description is the fifth and
// therefore goes in the separate list.
void register_bank(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t bank) {
    support::call(rdram, ctx, func_80084290,
                  {mips::lw(rdram, addr(SoundData::first_description)), bank, mips::lw(rdram, addr(SoundData::sample_file)),
                   mips::lw(rdram, addr(SoundData::third_description))},
                  {mips::lw(rdram, addr(SoundData::second_description))});
}

void load_file(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t number) {
    support::call(rdram, ctx, func_8005AFCC, {mips::lw(rdram, addr(main_job_id)), number});
}

// Overwrites the single cue record, so a second cue queued before the first is taken replaces it.
// The record is completed before cue_pending and music_reevaluate announce it.
void fill_cue(std::uint8_t* rdram, std::uint32_t bank, std::uint32_t sequence) {
    set_u8(rdram, T::cue + T::volume, MusicCues::volume);
    mips::sh(rdram, addr(T::cue + T::track_number), TrackTable::from_record);
    mips::sh(rdram, addr(T::cue + T::sound_bank), bank);
    mips::sh(rdram, addr(T::cue + T::sequence), sequence);
    // Clears the option bytes from drop_outgoing through fade_option. Once the cue is the incoming
    // track of a cross-fade, a zero drop_outgoing keeps the interrupted track in the cache and a
    // zero fade_option leaves flag_at_marker off.
    for (std::uint32_t k = T::drop_outgoing; k <= T::fade_option; ++k) set_u8(rdram, T::cue + k, 0);
    mips::sh(rdram, addr(T::cue + T::fade_out_time), MusicCues::fade_time);
    mips::sh(rdram, addr(T::cue + T::fade_in_time), MusicCues::fade_time);
    set_u8(rdram, F::cue_pending, 1);
    set_u8(rdram, F::music_reevaluate, 1);
}

// Addresses of the constants, not their values; duration reads them from memory. Callers fill the
// struct by position, so the order of out before in and scale before threshold must stay.
struct FadeScales {
    std::uint32_t out_scale, out_threshold, in_scale, in_threshold;
};

// script_track filled from the track a named zone gives for the selector;
// false when the name or the track names nothing (v0 then set).
bool named_track(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const FadeScales& scales) {
    // Name and selector are taken from the registers before the lookup, because the call reuses
    // those registers.
    const gpr name = ctx->r[mips::a0];
    const std::uint32_t selector = mips::lo32(ctx->r[mips::a1]);
    const gpr record = support::call(rdram, ctx, func_8003EED8, {name});
    if (record == 0) {
        ctx->r[mips::v0] = 1;
        return false;
    }
    // From here on v0 is 0 even when nothing is queued, for a selector out of range or a number
    // without a table entry. Only the bool result tells whether script_track was filled.
    ctx->r[mips::v0] = 0;
    // The selector is unsigned, so a negative one becomes very large and is refused as well.
    if (selector >= MusicZoneRecord::track_count) return false;
    const gpr zone = support::checked(routine, record, MusicZoneRecord::enter_fade_out + 4);
    const std::uint32_t n = mips::lo32(mips::lw(rdram, zone + MusicZoneRecord::track(selector)));
    // This check must come before the subtraction below, which would wrap for a number under
    // first_entry_number. Number 5, for instance, stands for entry 3.
    if (!names_entry(rdram, routine, n)) return false;
    const std::uint32_t entry = TrackTable::at(n - TrackTable::first_entry_number);
    const std::uint32_t bank = u16_at(rdram, entry + TrackTable::sound_bank);
    const std::uint32_t sequence = u16_at(rdram, entry + TrackTable::sequence);
    mips::sw(rdram, addr(T::script + T::handle), no_handle);
    fill_from_table(rdram, T::script, n);
    // The first entry sharing either the sequence or the bank is the number
    // stored, as the game does.
    std::uint32_t first = 0;
    // The search needs no end check: entry n - 2 matches itself, so it stops there at the latest.
    // If n is 5 and entry 1 has the same bank as entry 3, the stored number is 3, while bank,
    // sequence and volume still come from entry 3.
    while (u16_at(rdram, TrackTable::at(first) + TrackTable::sequence) != sequence &&
           u16_at(rdram, TrackTable::at(first) + TrackTable::sound_bank) != bank)
        ++first;
    mips::sh(rdram, addr(T::script + T::track_number), TrackTable::first_entry_number + first);
    for (std::uint32_t k = T::drop_outgoing; k <= T::fade_option; ++k) set_u8(rdram, T::script + k, 0);
    const float out = support::load_float(rdram, zone + MusicZoneRecord::enter_fade_out);
    const float in = support::load_float(rdram, zone + MusicZoneRecord::enter_fade_in);
    // The fields are halfwords, so only the low 16 bits of a duration fit. At a scale of 1000, for
    // example, 0.5 seconds would give 500.
    mips::sh(rdram, addr(T::script + T::fade_out_time), duration(rdram, out, scales.out_scale, scales.out_threshold));
    mips::sh(rdram, addr(T::script + T::fade_in_time), duration(rdram, in, scales.in_scale, scales.in_threshold));
    // Set last, when the record is complete. music_reevaluate is left alone, so the track only
    // waits here; ovl0_func_800E141C goes on to apply it.
    set_u8(rdram, F::script_track_pending, 1);
    return true;
}

}  // namespace

// Clears the state but stops no player. ovl0_func_800E0C70 and ovl0_func_800E1600 therefore deal
// with the playing sequence first and call this at the end, since the handles they need are gone
// afterwards.
void ovl0_func_800E09F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E09F4");
    // Only the low byte counts, so 0x100 is the same as 0.
    const std::uint32_t forget = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    for (std::uint32_t k = 0; k < F::reset_byte_count; ++k) set_u8(rdram, F::reset_bytes + k, 0);
    mips::sw(rdram, addr(K::zone_distance_copy), mips::lw(rdram, addr(K::zone_distance)));
    // Without forget, the next and current records keep their handles.
    if (forget != 0) {
        mips::sw(rdram, addr(T::next + T::handle), no_handle);
        mips::sw(rdram, addr(T::current + T::handle), no_handle);
        set_u8(rdram, F::fade_active, 0);
    }
    set_u8(rdram, F::music_reevaluate, 0);
    set_u8(rdram, F::track_playing, 0);
    // This loop and the one over the condition bytes rely on the flags lying next to each other in
    // memory, with both ends included. A flag placed between them would be cleared as well.
    for (std::uint32_t f = F::cue_playing; f <= F::script_track_pending; ++f) set_u8(rdram, f, 0);
    set_u8(rdram, SequenceSlot::slot_count, 0);
    set_u8(rdram, W::timed_wait, 0);
    set_u8(rdram, W::count_wait, 0);
    mips::sw(rdram, addr(W::wait_elapsed), 0);
    mips::sw(rdram, addr(W::wait_target), 0);
    for (std::uint32_t f = W::condition_mode; f <= W::condition_changed; ++f) set_u8(rdram, f, 0);
    // The keys are freed along with the zeroed slot_count; the two must agree, because evict
    // trusts the count. Handles may stay, as a free key makes them meaningless.
    for (std::uint32_t i = 0; i < SequenceSlot::count; ++i) {
        mips::sw(rdram, addr(SequenceSlot::at(i) + SequenceSlot::key), SequenceSlot::free_key);
        mips::sw(rdram, addr(SequenceSlot::at(i) + SequenceSlot::age), 0);
    }
    set_u8(rdram, ZoneStack::depth, 0);
    mips::sw(rdram, addr(W::wait_start), W::not_taken);
}

void ovl0_func_800E0B08(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E0B08");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    reset(rdram, ctx, 1);
    // While this is 0, ovl0_func_800E1674 refuses to restart the mission's own track.
    set_u8(rdram, F::music_started, 0);
    for (std::uint32_t f : {Z::wait_time, Z::leave_delay, Z::wait_count, Z::wait_max}) mips::sw(rdram, addr(Z::address + f), 0);
    set_u8(rdram, Z::address + Z::request_byte, 0);
    set_u8(rdram, Z::address + Z::cancel_waits, 0);
    register_bank(rdram, ctx, G::first_bank);
    for (std::uint32_t file : G::shared_files) load_file(rdram, ctx, file);
    // A few missions need sequences beyond the shared ones: mission 9 loads both 58 and 59,
    // mission 3 only 58 and mission 18 only 59. Any number not listed adds nothing.
    switch (mips::lo32(mips::lw(rdram, addr(mission_number)))) {
    case 8:
        load_file(rdram, ctx, 57);
        break;
    case 3:
        load_file(rdram, ctx, 58);
        break;
    case 9:
        load_file(rdram, ctx, 58);
        load_file(rdram, ctx, 59);
        break;
    case 18:
        load_file(rdram, ctx, 59);
        break;
    default:
        break;
    }
    register_bank(rdram, ctx, G::second_bank);
    load_file(rdram, ctx, G::second_bank_file);
    // Set after the last call, since the calls before it use v0 for their own results.
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800E0C70(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E0C70");
    // The time is read before any call can overwrite f12.
    const float time = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    for (std::uint32_t i = 0; i < SequenceSlot::count; ++i) {
        const std::uint32_t slot = SequenceSlot::at(i);
        // A free slot may still hold an old handle, so the key decides whether there is a sequence
        // to stop.
        if (mips::lo32(mips::lw(rdram, addr(slot + SequenceSlot::key))) == SequenceSlot::free_key) continue;
        mips::sw(rdram, addr(slot + SequenceSlot::key), SequenceSlot::free_key);
        support::call(rdram, ctx, func_8007DC6C, {mips::lw(rdram, addr(slot + SequenceSlot::handle))});
    }
    std::uint32_t d = 0;
    gpr handle = 0;
    // During a cross-fade two sequences can sound. The outgoing one is cut at once and the
    // incoming one takes the fade; otherwise the current one does. The two cases use different
    // scale and threshold constants.
    if (u8_at(rdram, F::fade_active) != 0) {
        support::call(rdram, ctx, func_8007DC6C, {handle_of(rdram, T::current)});
        d = duration(rdram, time, K::crossfade_out_scale, K::crossfade_out_threshold);
        handle = handle_of(rdram, T::incoming);
    } else {
        d = duration(rdram, time, K::fade_out_scale, K::fade_out_threshold);
        handle = handle_of(rdram, T::current);
    }
    support::call(rdram, ctx, func_8007DF44, {0, d, handle, 1});
    // Comes last because it replaces current's handle with no_handle, and the fade above needs the
    // real one.
    reset(rdram, ctx, 1);
}

void ovl0_func_800E1600(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1600");
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    // incoming is stopped separately only during a fade. After a plain start its record has the
    // same handle as current, which the next line stops.
    if (u8_at(rdram, F::fade_active) != 0) support::call(rdram, ctx, func_8007DC6C, {handle_of(rdram, T::incoming)});
    support::call(rdram, ctx, func_8007DC6C, {handle_of(rdram, T::current)});
    // The files go only after the sequences are stopped, because sequences are started from data
    // held in them.
    support::call(rdram, ctx, func_8005B3B0, {every_file});
    reset(rdram, ctx, 1);
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800E1674(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1674");
    if (u8_at(rdram, F::music_started) == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    // The start reads nothing but the incoming record for the new track, so the mission's own
    // track is copied there first. The saved record gets the same copy.
    copy_track(rdram, T::incoming, T::base);
    copy_track(rdram, T::saved, T::base);
    support::call(rdram, ctx, ovl0_func_800DECC0, {});
    mips::sw(rdram, addr(T::base + T::handle), handle_of(rdram, T::current));
    ctx->r[mips::v0] = 1;
}

void ovl0_func_800E1744(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1744");
    // Bank and sequence are cut to 16 bits to fit the record's halfwords: 0x1001D becomes 29.
    fill_cue(rdram, mips::lo32(ctx->r[mips::a0]) & 0xFFFF, mips::lo32(ctx->r[mips::a1]) & 0xFFFF);
}

void ovl0_func_800E1794(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1794");
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]);
    // The index is unsigned, so a negative one is refused too. For a valid index this routine sets
    // no v0 of its own.
    if (index >= MusicCues::count) {
        ctx->r[mips::v0] = MusicCues::refused;
        return;
    }
    // One index takes its sequence from the second bank; the rest share the first. The sequence
    // number is read from the cue table in memory.
    fill_cue(rdram, index == MusicCues::second_bank_cue ? MusicCues::second_bank : MusicCues::bank,
             u16_at(rdram, MusicCues::at(index)));
}

void ovl0_func_800E1230(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E1230");
    // Any nonzero phase ignores the request and leaves v0 as it was. ovl0_func_800E141C has no
    // such condition.
    if (mips::lw(rdram, addr(G::mission_phase)) != 0) return;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    named_track(rdram, ctx, "ovl0_func_800E1230",
                {K::script_out_scale, K::script_out_threshold, K::script_in_scale, K::script_in_threshold});
}

void ovl0_func_800E141C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800E141C");
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    if (!named_track(rdram, ctx, "ovl0_func_800E141C",
                     {K::applied_out_scale, K::applied_out_threshold, K::applied_in_scale, K::applied_in_threshold}))
        return;
    // The 1 becomes music_reevaluate's new value. v0 is set again afterwards because the call may
    // have changed it; on the early return above, the value from named_track stands.
    support::call(rdram, ctx, ovl0_func_800DF84C, {1});
    ctx->r[mips::v0] = 0;
}
