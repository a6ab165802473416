// The track start on the real music players: silence, the replacement of a
// stopped track, cross-fades that cache the outgoing sequence, resumes from
// the cache and eviction when it is full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission_music/tests/mission_music_fixture.h"

using namespace mission_music_testing;

namespace {

using X = TransitionRequest;

class MusicCache : public MissionMusicTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is tested again
    // before the banks go in. Banks 40 to 44 cover the six default tracks, and start_player needs
    // them.
    void SetUp() override {
        MissionMusicTest::SetUp();
        if (HasFatalFailure()) return;
        install_banks({40, 41, 42, 43, 44});
    }
    // What the start built in its frame, read back below the caller's sp.
    std::uint32_t block_u32(std::uint32_t field) const { return read_u32(block() + field); }
    std::uint32_t block_u8(std::uint32_t field) const { return read_u8(block() + field); }
    // The start's frame is 0x48 bytes and the request sits 0x18 into it, which is 0x30 below the
    // caller's sp. The words are left over from a finished call, so read them straight after
    // start_track: another game call, a tick included, may write over them.
    std::uint32_t block() const { return static_cast<std::uint32_t>(ctx.r[mips::sp]) - 0x48 + 0x18; }
};

// With eight keyed slots the start has to drop one to make room. Age 9 stands in slots 1, 3 and 7,
// and the lowest of them goes.
TEST_F(MusicCache, EqualAgesEvictTheLowerSlot) {
    std::uint32_t handles[S::count];
    const std::uint32_t ages[S::count] = {3, 9, 2, 9, 1, 0, 4, 9};
    for (std::uint32_t i = 0; i < S::count; ++i) {
        handles[i] = start_player(2 + i % 5);
        // These keys have 0x10 in the upper half, where a real key has the bank (40 to 44 here),
        // so none can be taken for the incoming track.
        set_slot(i, 0x00100000u + i, handles[i], ages[i]);
    }
    write_u8(S::slot_count, 8);
    set_track(T::incoming, 7);
    start_track();
    EXPECT_EQ(read_u32(S::at(1) + S::key), S::free_key) << "slot 1 is the lowest of the three oldest";
    EXPECT_FALSE(live(handles[1]));
    for (std::uint32_t i : {0u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        EXPECT_EQ(read_u32(S::at(i) + S::key), 0x00100000u + i) << "slot " << i;
        EXPECT_TRUE(live(handles[i])) << "slot " << i;
        // The survivors age by one in the same start that evicts: slot 0 goes from 3 to 4.
        EXPECT_EQ(read_u32(S::at(i) + S::age), ages[i] + 1) << "slot " << i;
    }
    EXPECT_EQ(read_u8(S::slot_count), 7u);
    EXPECT_TRUE(live(read_u32(T::current + T::handle))) << "the new track took the evicted player";
    EXPECT_EQ(read_u8(F::track_playing), 1u);
}

// The cross-fade trades places: the cached player becomes the incoming one and the outgoing track
// takes a cache slot, so the count stays at 1.
TEST_F(MusicCache, ACachedTrackIsSwitchedToWithoutANewPlayerAndItsSlotFreed) {
    const std::uint32_t playing = start_player(2), cached = start_player(4);
    v0_of(func_8007CA48, {cached});  // paused as a cross-fade leaves it
    set_track(T::current, 2, playing);
    write_u8(F::track_playing, 1);
    set_slot(5, key_of(4), cached, 2, 1);
    write_u8(S::slot_count, 1);
    set_track(T::incoming, 4);
    // set_track zeroes the whole record, so options and fade times have to be written after it.
    write_u8(T::incoming + T::resume_cached, 1);
    write_u16(T::incoming + T::fade_out_time, 300);
    write_u16(T::incoming + T::fade_in_time, 200);
    const std::uint32_t players = allocated_players();
    start_track();
    // The request block is checked before the ticks further down can reuse that stack.
    EXPECT_EQ(block_u32(X::handle), playing);
    EXPECT_EQ(block_u32(X::switch_handle), cached);
    EXPECT_EQ(block_u8(X::flags), X::flag_switch | X::flag_pause_old);
    EXPECT_EQ(read_u16(block() + X::fade_out_ms), 300u);
    EXPECT_EQ(read_u16(block() + X::fade_in_ms), 200u);
    EXPECT_EQ(allocated_players(), players) << "no player was started";
    EXPECT_EQ(read_u32(S::at(5) + S::key), S::free_key);
    // While the fade is active the cached handle stands in the incoming record.
    EXPECT_EQ(read_u32(T::incoming + T::handle), cached);
    EXPECT_EQ(read_u8(F::fade_active), 1u);
    EXPECT_EQ(read_u8(F::fade_to_silence), 0u);
    // The outgoing track went into the first free slot, paused by the switch.
    EXPECT_EQ(read_u32(S::at(0) + S::key), key_of(2));
    EXPECT_EQ(read_u32(S::at(0) + S::handle), playing);
    EXPECT_EQ(read_u8(S::slot_count), 1u);
    // Once faded out (300 ms at 6 ms a tick) the outgoing player is paused,
    // resumable, and the cached one plays.
    for (int k = 0; k < 60; ++k) tick();
    // A tick is 192 samples at 32000 Hz, or 6 ms, so the fade-out takes 50 ticks and the 60 run
    // leave a margin.
    EXPECT_TRUE(live(playing));
    EXPECT_TRUE(live(cached));
    EXPECT_EQ(paused_players(), 1u);
    EXPECT_EQ(read_u8(MusicPlayer::at(0) + MusicPlayer::active), 0u) << "the first player started holds the outgoing track";
}

TEST_F(MusicCache, SilenceWhileNothingPlaysOnlyCopiesTheRecord) {
    set_track(T::incoming, 0);
    write_u16(T::incoming + T::fade_out_time, 250);
    // A handle that must not be carried over: the other fields of the incoming record are copied,
    // but the current handle has to become 0xFFFFFFFF.
    write_u32(T::incoming + T::handle, 0x1234);
    start_track();
    EXPECT_EQ(read_u32(T::current + T::handle), 0xFFFFFFFFu);
    EXPECT_EQ(read_u16(T::current + T::track_number), 0u);
    EXPECT_EQ(read_u16(T::current + T::fade_out_time), 250u);
    EXPECT_EQ(read_u8(F::track_playing), 0u);
    EXPECT_EQ(read_u8(F::fade_active), 0u);
    EXPECT_EQ(allocated_players(), 0u);
}

TEST_F(MusicCache, SilenceWhileATrackPlaysFadesItOutAndEndsIt) {
    const std::uint32_t playing = start_player(3);
    set_track(T::current, 3, playing);
    write_u8(F::track_playing, 1);
    set_track(T::incoming, 0);
    write_u16(T::incoming + T::fade_out_time, 60);
    start_track();
    EXPECT_EQ(read_u8(F::fade_active), 1u);
    EXPECT_EQ(read_u8(F::fade_to_silence), 1u);
    EXPECT_EQ(read_u32(T::incoming + T::handle), 0xFFFFFFFFu);
    EXPECT_TRUE(live(playing));
    // 60 ms at 6 ms a tick; the fade's end ends the sequence (mode 1).
    for (int k = 0; k < 12; ++k) tick();
    // The fade needs 10 ticks; two more are run before the player is expected to be gone.
    EXPECT_FALSE(live(playing));
}

// Age counts the starts a sequence has spent in the cache, so only slot 3, which has a key, goes
// up, from 3 to 4.
TEST_F(MusicCache, AFreeSlotDoesNotAge) {
    set_slot(2, S::free_key, 0, 7);
    set_slot(3, key_of(6), 0x55, 3);
    write_u8(S::slot_count, 1);
    set_track(T::incoming, 2);
    start_track();
    EXPECT_EQ(read_u32(S::at(2) + S::age), 7u);
    EXPECT_EQ(read_u32(S::at(3) + S::age), 4u);
}

TEST_F(MusicCache, AStoppedTrackIsReplacedAtOnce) {
    set_track(T::current, 2, 0x4321);  // no player holds it
    write_u8(F::track_playing, 1);
    // Set beforehand so that the check below shows the start clearing it: with no live player to
    // fade out, track 3 becomes current within the call.
    write_u8(F::fade_active, 1);
    set_track(T::incoming, 3);
    start_track();
    const std::uint32_t h = read_u32(T::current + T::handle);
    EXPECT_TRUE(live(h));
    EXPECT_EQ(read_u16(T::current + T::track_number), 3u);
    EXPECT_EQ(read_u8(F::fade_active), 0u);
    EXPECT_EQ(allocated_players(), 1u);
}

// The count of the cache follows its keys through a run of cross-fades that
// cache, resume and drop: the game only lowered it, so it wrapped below 0
// and the cache never counted as full.
TEST_F(MusicCache, SlotCountEqualsTheKeyedSlotsAfterEveryStart) {
    write_u8(F::music_started, 1);
    set_track(T::incoming, 2);
    start_track();
    const std::uint32_t numbers[] = {3, 2, 4, 3, 5, 6, 2, 7, 4};
    // Start 0 moves to track 3 and caches track 2. Start 1 asks for track 2 with resume_cached
    // set, so one slot is freed as track 3 takes one, and the count stays at 1. Start 5 sets
    // drop_outgoing as well.
    for (std::uint32_t k = 0; k < std::size(numbers); ++k) {
        set_track(T::incoming, numbers[k]);
        write_u8(T::incoming + T::resume_cached, k % 2);
        write_u8(T::incoming + T::drop_outgoing, k == 5 ? 1 : 0);
        start_track();
        // The cross-fade runs at once; the update completes it.
        update();
        ASSERT_EQ(read_u8(F::fade_active), 0u) << "after start " << k;
        ASSERT_EQ(read_u8(S::slot_count), keyed_slots()) << "after start " << k;
    }
    // Without this the loop would also pass on a cache that stayed empty, with 0 equal to 0 after
    // each start.
    EXPECT_GT(keyed_slots(), 1u);
}

}  // namespace

namespace {

using Calls = std::vector<Call>;
// calls_of keeps only the calls to these routines, so the counts and positions checked below leave
// out anything else the start calls.
const std::initializer_list<std::string_view> engine_calls = {"func_8007DD38", "func_8007DCF4", "func_8007DF44", "func_800847E8",
                                                         "func_8007DC6C", "func_8007E0F8"};

TEST_F(MusicCache, AStoppedTrackGivesWayToTheCachedOneAtOnceItsTracksSwitchedBackOn) {
    const std::uint32_t cached = start_player(4);
    v0_of(func_8007CA48, {cached});
    set_track(T::current, 2, 0x4321);  // ended
    write_u8(F::track_playing, 1);
    // The tag matters here: together with a current track that has ended, it brings the
    // func_8007DD38 call on all tracks before the player is resumed.
    set_slot(3, key_of(4), cached, 0, S::rearm_tag);
    write_u8(S::slot_count, 1);
    set_track(T::incoming, 4);
    write_u8(T::incoming + T::resume_cached, 1);
    write_u16(T::incoming + T::fade_in_time, 150);
    const Calls calls = calls_of(engine_calls, [&] { start_track(); });
    // Track numbers begin at 2, so track 4 is entry 2 of the table, with volume 70.
    const std::uint32_t all = 0xFFFFFFFFu, volume = tracks_[2].volume;
    using Words = std::vector<std::uint32_t>;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "func_8007DD38");
    EXPECT_EQ(Words(calls[0].a, calls[0].a + 3), (Words{cached, all, all}));
    EXPECT_EQ(calls[1].name, "func_8007DCF4");
    EXPECT_EQ(calls[1].a[0], cached);
    EXPECT_EQ(calls[2].name, "func_8007DF44");
    EXPECT_EQ(Words(calls[2].a, calls[2].a + 4), (Words{volume, 150, cached, 0}));
    EXPECT_EQ(read_u32(T::current + T::handle), cached);
    EXPECT_EQ(read_u32(S::at(3) + S::key), S::free_key);
    EXPECT_EQ(read_u8(F::fade_active), 0u);
    EXPECT_EQ(read_u8(MusicPlayer::at(0) + MusicPlayer::active), 1u) << "resumed";
}

// The slot has the same tag as in the test above, but no track is playing, so func_8007DD38 is not
// called. resume_cached is left at 0 too: with nothing playing, the cached player is resumed
// without being asked for.
TEST_F(MusicCache, WithNothingPlayingACachedTrackResumesWithoutItsTracksTouched) {
    const std::uint32_t cached = start_player(5);
    v0_of(func_8007CA48, {cached});
    set_slot(0, key_of(5), cached, 0, S::rearm_tag);
    set_track(T::incoming, 5);
    const Calls calls = calls_of(engine_calls, [&] { start_track(); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "func_8007DCF4");
    EXPECT_EQ(calls[1].name, "func_8007DF44");
    EXPECT_EQ(read_u8(F::track_playing), 1u);
    EXPECT_EQ(read_u32(T::current + T::handle), cached);
}

TEST_F(MusicCache, AStoppedCachedTrackIsForgottenAndStartedAnew) {
    set_track(T::current, 2, 0x4321);
    write_u8(F::track_playing, 1);
    // The key matches but the handle is dead. Although resume_cached is set, the start must free
    // the slot and call func_800847E8 with the bank and sequence of track 3 (41 and 101).
    set_slot(1, key_of(3), 0x5555, 0);  // no player holds it
    write_u8(S::slot_count, 1);
    set_track(T::incoming, 3);
    write_u8(T::incoming + T::resume_cached, 1);
    const Calls calls = calls_of(engine_calls, [&] { start_track(); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "func_800847E8");
    EXPECT_EQ(calls[0].a[0], tracks_[1].bank);
    EXPECT_EQ(calls[0].a[1], tracks_[1].sequence);
    EXPECT_EQ(read_u32(S::at(1) + S::key), S::free_key);
    EXPECT_TRUE(live(read_u32(T::current + T::handle)));
}

// The ended current track makes the change immediate. The cached player is live, but without
// resume_cached it is ended rather than left running beside the new one.
TEST_F(MusicCache, ACachedSequenceNotAskedForIsStoppedAndTheTrackStartedAnew) {
    const std::uint32_t cached = start_player(3);
    set_track(T::current, 2, 0x4321);
    write_u8(F::track_playing, 1);
    set_slot(1, key_of(3), cached, 0);
    set_track(T::incoming, 3);  // resume_cached 0
    start_track();
    EXPECT_FALSE(live(cached));
    EXPECT_EQ(read_u32(S::at(1) + S::key), S::free_key);
    EXPECT_TRUE(live(read_u32(T::current + T::handle)));
    // The new start has to give a different handle, even if it takes the player just freed.
    EXPECT_NE(read_u32(T::current + T::handle), cached);
}

TEST_F(MusicCache, TheOutgoingTrackGoesToItsOwnSlotFirstThenTheFirstFree) {
    set_track(T::current, 3, 0x321);
    set_slot(0, key_of(2), 1, 5);
    set_slot(1, S::free_key, 0, 5);
    set_slot(4, key_of(3), 2, 5);
    // Only the low byte of the argument is kept as the tag: 0x107 gives 7.
    set_args({0x107});
    call_game(ovl0_func_800DEC10);
    // Slot 4 already has the key of track 3, so it is refreshed with the new handle and age 0,
    // although slot 1 is free and comes first.
    EXPECT_EQ(read_u32(S::at(4) + S::handle), 0x321u);
    EXPECT_EQ(read_u8(S::at(4) + S::tag), 7u);
    EXPECT_EQ(read_u32(S::at(4) + S::age), 0u);
    EXPECT_EQ(read_u32(S::at(1) + S::key), S::free_key);
    set_track(T::current, 5, 0x654);
    call_game(ovl0_func_800DEC10);
    EXPECT_EQ(read_u32(S::at(1) + S::key), key_of(5));
    // Slots 0, 1 and 4 now have keys. The test never wrote the count itself, so 3 has to come from
    // the keys.
    EXPECT_EQ(read_u8(S::slot_count), 3u);
    // No key here is that of track 6 and no slot is free, so the routine has nowhere to store it.
    // Eviction belongs to the track start, not to this routine.
    for (std::uint32_t i = 0; i < S::count; ++i) set_slot(i, 0x10 + i, i, 0);
    set_track(T::current, 6, 0x987);
    call_game(ovl0_func_800DEC10);
    for (std::uint32_t i = 0; i < S::count; ++i) EXPECT_EQ(read_u32(S::at(i) + S::key), 0x10 + i) << "a full cache keeps nothing";
}

}  // namespace
