// What the mission music's routines share: track records copied and keyed,
// the track table bounded by its end mark, the mission's own track found,
// and durations from seconds.
#include <cstdio>

#include "mission_music/mission_music.h"

#include "common/routine_support.h"
#include "records/game_progress.h"
#include "halden/reported_once.h"

using mips::addr;
using namespace translated::records;
namespace support = translated::support;

namespace translated::mission_music {

// Copies word by word, so the record's size has to be a multiple of 4. The handle is part of the
// record and goes along: after a copy both records refer to the same handle.
void copy_track(std::uint8_t* rdram, std::uint32_t to, std::uint32_t from) {
    for (std::uint32_t k = 0; k < MusicTrack::size; k += 4) mips::sw(rdram, addr(to + k), mips::lw(rdram, addr(from + k)));
}

// The key is compared as one whole word, against other tracks and against the keys of the sequence
// slots.
std::uint32_t track_key(std::uint8_t* rdram, std::uint32_t track) {
    return mips::lo32(mips::lw(rdram, addr(track + MusicTrack::track_key)));
}

// Counts by walking to the entry whose sound_bank is the end mark, which is not counted itself; a
// table that begins with the mark gives 0. The loop has no other bound, and it runs anew on each
// call.
std::uint32_t table_count(std::uint8_t* rdram, const char* routine) {
    for (std::uint32_t n = 0;; ++n) {
        const mips::gpr entry = support::checked(routine, addr(TrackTable::at(n)), TrackTable::size);
        if (mips::lo32(mips::lhu(rdram, entry + TrackTable::sound_bank)) == TrackTable::end_mark) return n;
    }
}

bool names_entry(std::uint8_t* rdram, const char* routine, std::uint32_t n) {
    // Numbers below the first entry are refused without a message. The test must also come first
    // because the unsigned subtraction below would wrap for them.
    if (n < TrackTable::first_entry_number) return false;
    const std::uint32_t count = table_count(rdram, routine);
    if (n - TrackTable::first_entry_number < count) return true;
    // Only the message is limited by this; the number is refused on each call.
    static vantor::ReportedOnce reported;
    if (reported.first(routine)) {
        std::printf("[aesk] %s: track number %u is past the %u tracks of the table; ignored\n", routine, n, count);
        std::fflush(stdout);
    }
    return false;
}

// n must have passed names_entry, since nothing is checked here. Only bank, sequence and volume
// are written; track number, handle, fade times and options keep their old values unless the
// caller sets them.
void fill_from_table(std::uint8_t* rdram, std::uint32_t track, std::uint32_t n) {
    const std::uint32_t entry = TrackTable::at(n - TrackTable::first_entry_number);
    mips::sh(rdram, addr(track + MusicTrack::sound_bank), mips::lhu(rdram, addr(entry + TrackTable::sound_bank)));
    mips::sh(rdram, addr(track + MusicTrack::sequence), mips::lhu(rdram, addr(entry + TrackTable::sequence)));
    mips::sb(rdram, addr(track + MusicTrack::volume), mips::lbu(rdram, addr(entry + TrackTable::volume)));
}

// Looks up the mission's key byte and searches the table for an entry whose sequence equals it.
// The result counts from 0, so callers that need a track number add first_entry_number; -1 means
// no match.
std::int32_t own_track_index(std::uint8_t* rdram, const char* routine) {
    const std::uint32_t mission = mips::lo32(mips::lw(rdram, addr(mission_number)));
    const std::uint32_t key =
        mips::lo32(mips::lbu(rdram, support::checked(routine, addr(MissionTrackKeys::address) + mission, 1)));
    const std::uint32_t count = table_count(rdram, routine);
    // The first match wins when several entries share a sequence.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mips::lo32(mips::lhu(rdram, addr(TrackTable::at(i) + TrackTable::sequence))) == key)
            return static_cast<std::int32_t>(i);
    }
    static vantor::ReportedOnce reported;
    if (reported.first(routine)) {
        std::printf("[aesk] %s: no track of mission %u's key %u in the table; the mission's music is silent\n", routine,
                    mission, key);
        std::fflush(stdout);
    }
    return -1;
}

// scale and threshold are addresses of floats in the image, not values. The product loses its
// fraction and then all but its low 16 bits: if scale held 60, 2.5 seconds would give 150, and a
// product of 65540 would come out as 4.
std::uint32_t duration(std::uint8_t* rdram, float seconds, std::uint32_t scale, std::uint32_t threshold) {
    const float product = seconds * support::image_float(rdram, scale);
    return mips::trunc_u_s(product, support::image_float(rdram, threshold)) & 0xFFFF;
}

// Counts afresh instead of adjusting the old number, so it has to run after a slot's key has
// changed, as ovl0_func_800DF84C does.
void count_slots(std::uint8_t* rdram) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < SequenceSlot::count; ++i)
        n += mips::lo32(mips::lw(rdram, addr(SequenceSlot::at(i) + SequenceSlot::key))) != SequenceSlot::free_key ? 1 : 0;
    mips::sb(rdram, addr(SequenceSlot::slot_count), n);
}

}  // namespace translated::mission_music
