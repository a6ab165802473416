// The start of incoming_track: a fade to silence, the replacement of a
// track that has already stopped, or a cross-fade from the playing one, and
// the cache of up to eight faded-out sequences kept paused so that a later
// request for the same track resumes them. slot_count follows the slots that
// hold a key: the game only ever lowered it, so it wrapped, the cache never
// counted as full and paused sequences could take every player.
#include "mission_music/mission_music.h"

#include "common/routine_support.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "records/music.h"
#include "records/speech_queue.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::mission_music;
namespace support = translated::support;
using T = MusicTrack;
using S = SequenceSlot;
using X = TransitionRequest;

namespace {

// Both track masks of a resumed sequence: every track plays again.
constexpr gpr all_tracks = -1;

// The field comes back as a register value. Callers cut it with lo32 before comparing keys or
// ages, and pass handles on whole.
gpr slot_word(std::uint8_t* rdram, std::uint32_t i, std::uint32_t field) { return mips::lw(rdram, addr(S::at(i) + field)); }

// The first slot holding incoming_track's key, or -1.
int find_slot(std::uint8_t* rdram) {
    // The key is taken from the incoming record at each call, so incoming must be filled before
    // any search. A hit only says that a slot was kept for the track; its sequence may have ended
    // since, which is why callers also ask live().
    const std::uint32_t key = track_key(rdram, T::incoming);
    for (std::uint32_t i = 0; i < S::count; ++i) {
        if (mips::lo32(slot_word(rdram, i, S::key)) == key) return static_cast<int>(i);
    }
    return -1;
}

// Empties a slot without touching its player. The handle word is cleared too, so a caller that
// still needs the handle must read it first, as resume and crossfade do. The recount keeps
// slot_count in step with the keys.
void release(std::uint8_t* rdram, int i) {
    const std::uint32_t slot = S::at(static_cast<std::uint32_t>(i));
    mips::sw(rdram, addr(slot + S::key), S::free_key);
    mips::sw(rdram, addr(slot + S::handle), 0);
    mips::sw(rdram, addr(slot + S::age), 0);
    count_slots(rdram);
}

// A nonzero answer means the handle still belongs to a sequence. It is asked before a cached
// handle is resumed and before the current track is treated as playing.
bool live(std::uint8_t* rdram, RegisterContext* ctx, gpr handle) {
    return support::call(rdram, ctx, func_8007DED4, {handle}) != 0;
}

// With the cache full, the slot filled longest ago (the lowest of equals)
// gives its player back.
void evict(std::uint8_t* rdram, RegisterContext* ctx) {
    // Only a count of exactly eight evicts. Every slot then holds a key, so all the ages compared
    // below belong to kept sequences.
    if (static_cast<std::int8_t>(u8_at(rdram, S::slot_count)) != static_cast<std::int8_t>(S::count)) return;
    std::uint32_t victim = 0;
    for (std::uint32_t i = 1; i < S::count; ++i) {
        // The strict comparison keeps the lowest index among equals: with ages 3, 5, 5 and the
        // rest smaller, slot 1 is chosen and slot 2 stays.
        if (mips::lo32(slot_word(rdram, i, S::age)) > mips::lo32(slot_word(rdram, victim, S::age))) victim = i;
    }
    support::call(rdram, ctx, func_8007DC6C, {slot_word(rdram, victim, S::handle)});
    // Freeing the key is enough to empty the slot. The old handle and age remain but are ignored,
    // and both are overwritten when the slot is filled again.
    mips::sw(rdram, addr(S::at(victim) + S::key), S::free_key);
    count_slots(rdram);
}

// Starts incoming_track from its beginning, with the sequence data looked up by sequence number.
// The new handle is stored in the incoming record, so callers copy that record to current only
// afterwards; copied earlier, current would carry a stale handle.
void new_sequence(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr data = support::call(rdram, ctx, func_8005B468, {u16_at(rdram, T::incoming + T::sequence)});
    const gpr handle = support::call(
        rdram, ctx, func_800847E8,
        {u16_at(rdram, T::incoming + T::sound_bank), u16_at(rdram, T::incoming + T::sequence), data, 0});
    mips::sw(rdram, addr(T::incoming + T::handle), handle);
    support::call(rdram, ctx, func_8008D91C, {u8_at(rdram, T::incoming + T::volume), 0, SoundData::music_group});
}

// A cached sequence faded in where it was paused; its slot freed.
void resume(std::uint8_t* rdram, RegisterContext* ctx, int i) {
    const gpr handle = slot_word(rdram, static_cast<std::uint32_t>(i), S::handle);
    support::call(rdram, ctx, func_8007DCF4, {handle});
    // The last argument is 0 here, while the fade to silence passes 1 with a target level of 0.
    support::call(rdram, ctx, func_8007DF44,
                  {u8_at(rdram, T::incoming + T::volume), u16_at(rdram, T::incoming + T::fade_in_time), handle, 0});
    mips::sw(rdram, addr(T::incoming + T::handle), handle);
    release(rdram, i);
}

// Acts only on a slot stored with rearm_tag and gives its sequence both masks with all bits set.
// It reads the handle from the slot, so it must run before release clears it.
void rearm(std::uint8_t* rdram, RegisterContext* ctx, int i) {
    const std::uint32_t slot = S::at(static_cast<std::uint32_t>(i));
    if (u8_at(rdram, slot + S::tag) == S::rearm_tag)
        support::call(rdram, ctx, func_8007DD38, {mips::lw(rdram, addr(slot + S::handle)), all_tracks, all_tracks});
}

// The current sequence has ended: the new one takes its place at once.
void replace(std::uint8_t* rdram, RegisterContext* ctx) {
    const int i = find_slot(rdram);
    const bool resume_cached = u8_at(rdram, T::incoming + T::resume_cached) == 1;
    // Three things must hold for a resume: the track asks for it, a slot has its key, and that
    // slot's sequence still exists. Otherwise the sequence starts afresh.
    if (resume_cached && i >= 0 && live(rdram, ctx, slot_word(rdram, static_cast<std::uint32_t>(i), S::handle))) {
        rearm(rdram, ctx, i);
        resume(rdram, ctx, i);
    } else {
        if (i >= 0) {
            const gpr handle = slot_word(rdram, static_cast<std::uint32_t>(i), S::handle);
            // A cached copy that is not to be resumed is stopped, or it would go on holding a
            // player with no slot pointing to it. One that has already ended only loses its slot.
            if (!resume_cached && live(rdram, ctx, handle)) support::call(rdram, ctx, func_8007DC6C, {handle});
            release(rdram, i);
        }
        // Releasing the slot first matters: with eight slots held and one of them the incoming
        // track's, the count is already seven here and no other track is thrown out.
        evict(rdram, ctx);
        new_sequence(rdram, ctx);
    }
    // The copy comes after the start, so current takes over the new handle. Nothing is left to
    // fade, hence both fade flags are cleared.
    copy_track(rdram, T::current, T::incoming);
    set_u8(rdram, MusicFlags::fade_active, 0);
    set_u8(rdram, MusicFlags::fade_to_silence, 0);
}

// The current sequence plays: the engine moves from it to the new one with
// the block built in the caller's frame.
void crossfade(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    const bool drop = u8_at(rdram, T::incoming + T::drop_outgoing) != 0;
    // Chooses what becomes of the outgoing sequence. With drop_outgoing set neither flag is given;
    // otherwise a cache_tag of 0 pauses it and any other tag mutes it. A tag of 0 with fade_option
    // 1 thus gives flag_pause_old together with flag_at_marker.
    std::uint32_t flags = drop ? 0 : (u8_at(rdram, T::incoming + T::cache_tag) == 0 ? X::flag_pause_old : X::flag_mute_old);
    if (u8_at(rdram, T::incoming + T::fade_option) == 1) flags |= X::flag_at_marker;
    int i = find_slot(rdram);
    const bool resume_cached = u8_at(rdram, T::incoming + T::resume_cached) == 1;
    if (resume_cached && i >= 0 && live(rdram, ctx, slot_word(rdram, static_cast<std::uint32_t>(i), S::handle))) {
        const gpr handle = slot_word(rdram, static_cast<std::uint32_t>(i), S::handle);
        // With flag_switch the block names an existing sequence by handle. The other branch leaves
        // that flag off and fills in data, bank and program set for a new one instead.
        mips::sw(rdram, block + X::switch_handle, handle);
        flags |= X::flag_switch;
        rearm(rdram, ctx, i);
        mips::sw(rdram, addr(T::incoming + T::handle), handle);
        release(rdram, i);
    } else {
        if (i >= 0) {
            if (!resume_cached)
                support::call(rdram, ctx, func_8007DC6C, {slot_word(rdram, static_cast<std::uint32_t>(i), S::handle)});
            release(rdram, i);
        }
        const std::uint32_t sequence = u16_at(rdram, T::incoming + T::sequence);
        mips::sw(rdram, block + X::sequence, support::call(rdram, ctx, func_8005B468, {sequence}));
        mips::sh(rdram, block + X::bank, u16_at(rdram, T::incoming + T::sound_bank));
        mips::sh(rdram, block + X::program_set, sequence);
        evict(rdram, ctx);
    }
    if (!drop) {
        evict(rdram, ctx);
        // By now the count is at most seven, since either a slot was released or evict ran, so the
        // outgoing track finds a place. It must be stored while the current record still describes
        // it.
        support::call(rdram, ctx, ovl0_func_800DEC10, {u8_at(rdram, T::incoming + T::cache_tag)});
    }
    set_u8(rdram, MusicFlags::fade_active, 1);
    set_u8(rdram, MusicFlags::fade_to_silence, 0);
    mips::sw(rdram, block + X::handle, mips::lw(rdram, addr(T::current + T::handle)));
    mips::sh(rdram, block + X::fade_out_ms, u16_at(rdram, T::incoming + T::fade_out_time));
    mips::sh(rdram, block + X::fade_in_ms, u16_at(rdram, T::incoming + T::fade_in_time));
    mips::sb(rdram, block + X::level, u8_at(rdram, T::incoming + T::volume));
    mips::sb(rdram, block + X::flags, flags);
    // Unlike replace, this leaves the current record alone: it goes on describing the outgoing
    // track while fade_active is set. The address of incoming's handle goes along with the block.
    support::call(rdram, ctx, func_8007E0F8, {block, addr(T::incoming + T::handle)});
}

}  // namespace

void ovl0_func_800DECC0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DECC0");
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr block = frame.slot(0x18);
    // Each start ages every held slot by one before anything else, so age counts the track starts
    // since the slot was filled. A track cached during this same call begins at 0.
    for (std::uint32_t i = 0; i < S::count; ++i) {
        if (mips::lo32(slot_word(rdram, i, S::key)) != S::free_key)
            mips::sw(rdram, addr(S::at(i) + S::age), mips::addu(slot_word(rdram, i, S::age), 1));
    }
    const bool silence = u16_at(rdram, T::incoming + T::track_number) == TrackTable::silence;
    // A playing track has three ways out: a fade to silence, a cross-fade while its sequence is
    // live, or a plain replacement once it has ended.
    if (u8_at(rdram, MusicFlags::track_playing) != 0) {
        if (silence) {
            set_u8(rdram, MusicFlags::fade_active, 1);
            set_u8(rdram, MusicFlags::fade_to_silence, 1);
            // Silence has no sequence of its own, so incoming gets no handle. The current record
            // stays in place, because its sequence is the one being faded.
            mips::sw(rdram, addr(T::incoming + T::handle), no_handle);
            support::call(rdram, ctx, func_8007DF44,
                          {0, u16_at(rdram, T::incoming + T::fade_out_time), mips::lw(rdram, addr(T::current + T::handle)), 1});
            return;
        }
        if (live(rdram, ctx, mips::lw(rdram, addr(T::current + T::handle)))) {
            crossfade(rdram, ctx, block);
        } else {
            replace(rdram, ctx);
        }
        return;
    }
    // With nothing playing, silence only has to be recorded. track_playing stays 0, so the next
    // real track again comes through this lower part.
    if (silence) {
        copy_track(rdram, T::current, T::incoming);
        mips::sw(rdram, addr(T::current + T::handle), no_handle);
        return;
    }
    const int i = find_slot(rdram);
    // With no outgoing track to treat, a live cached sequence is resumed without looking at
    // resume_cached.
    if (i >= 0 && live(rdram, ctx, slot_word(rdram, static_cast<std::uint32_t>(i), S::handle))) {
        resume(rdram, ctx, i);
    } else {
        if (i >= 0) release(rdram, i);
        evict(rdram, ctx);
        new_sequence(rdram, ctx);
    }
    copy_track(rdram, T::current, T::incoming);
    set_u8(rdram, MusicFlags::track_playing, 1);
}

void ovl0_func_800DEC10(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DEC10");
    const std::uint32_t tag = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const std::uint32_t key = track_key(rdram, T::current);
    int chosen = -1;
    // A slot that already has the key is preferred to a free one, so a track never takes two
    // slots. If all eight hold other keys, nothing is stored; crossfade evicts beforehand to
    // prevent that.
    for (std::uint32_t i = 0; i < S::count && chosen < 0; ++i) {
        if (mips::lo32(slot_word(rdram, i, S::key)) == key) chosen = static_cast<int>(i);
    }
    for (std::uint32_t i = 0; i < S::count && chosen < 0; ++i) {
        if (mips::lo32(slot_word(rdram, i, S::key)) == S::free_key) chosen = static_cast<int>(i);
    }
    if (chosen < 0) return;
    const std::uint32_t slot = S::at(static_cast<std::uint32_t>(chosen));
    mips::sw(rdram, addr(slot + S::key), key);
    mips::sb(rdram, addr(slot + S::tag), tag);
    mips::sw(rdram, addr(slot + S::age), 0);
    mips::sw(rdram, addr(slot + S::handle), mips::lw(rdram, addr(T::current + T::handle)));
    count_slots(rdram);
}
