// The mission music's control routines: reset, set-up by mission, the
// tear-down's fade-out and stop, the restart, cues and the named requests.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_music/tests/mission_music_fixture.h"

using namespace mission_music_testing;

namespace {

// Fixture for the control routines. Each test writes game memory through the base fixture's
// helpers, runs one translated routine with call_game and reads the result back from v0 and
// memory. The two helpers below serve the tests that must show that nothing changed and the tests
// of requests by name.
class MusicControl : public MissionMusicTest {
protected:
    void SetUp() override {
        MissionMusicTest::SetUp();
        // A fatal assertion in the base set-up ends just that function, not this one. Without this
        // check the banks would be installed on top of a set-up that failed halfway.
        if (HasFatalFailure()) return;
        install_banks({40, 41, 42, 43, 44});
    }
    // Copies every word from the current track's record to the end of the zone state, so two
    // copies can be compared to show that a refused call wrote nothing there. It relies on
    // T::current lying below ZoneState::base; a field moved out of that range would no longer be
    // covered.
    std::vector<std::uint32_t> machine() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t a = T::current; a < ZoneState::base + ZoneState::size; a += 4) out.push_back(read_u32(a));
        return out;
    }
    // Runs a request by name and returns its v0, which the tests below expect to be 0 for a known
    // name and 1 for an unknown one.
    std::uint32_t named(GeneratedFunction* fn, std::uint32_t name, std::uint32_t selector) {
        set_args({name, selector});
        call_game(fn);
        return v0();
    }
};

TEST_F(MusicControl, CueIndexSevenTakesTheEighthSequenceOfBank29AndEightIsRefused) {
    set_args({7});
    call_game(ovl0_func_800E1794);
    EXPECT_EQ(read_u16(T::cue + T::sound_bank), 29u);
    EXPECT_EQ(read_u16(T::cue + T::sequence), cue_sequences[7]);
    EXPECT_EQ(read_u8(T::cue + T::volume), 127u);
    EXPECT_EQ(read_u16(T::cue + T::track_number), 1u);
    EXPECT_EQ(read_u16(T::cue + T::fade_in_time), 100u);
    EXPECT_EQ(read_u16(T::cue + T::fade_out_time), 100u);
    EXPECT_EQ(read_u8(F::cue_pending), 1u);
    EXPECT_EQ(read_u8(F::music_reevaluate), 1u);
    set_args({3});
    call_game(ovl0_func_800E1794);
    EXPECT_EQ(read_u16(T::cue + T::sound_bank), 30u);
    EXPECT_EQ(read_u16(T::cue + T::sequence), cue_sequences[3]);
    // Taken after the two accepted cues, because those change the state themselves. Each refused
    // index is then held against this one copy. 0xFFFFFFFF is -1 when read as signed, so an upper
    // limit checked with a signed compare would let it through.
    const std::vector<std::uint32_t> before = machine();
    for (std::uint32_t index : {8u, 9u, 0xFFFFFFFFu}) {
        set_args({index});
        call_game(ovl0_func_800E1794);
        EXPECT_EQ(v0(), 3u) << index;
        EXPECT_EQ(machine(), before) << index;
    }
}

TEST_F(MusicControl, ACueByBankAndSequence) {
    // Both arguments carry bits above the low 16 to show that they are cut to halfwords. The key
    // holds the bank in its upper half and the sequence in its lower: 0x0022 and 0x0033 give
    // 0x00220033.
    set_args({0x10022, 0x20033});
    call_game(ovl0_func_800E1744);
    EXPECT_EQ(read_u32(T::cue + T::track_key), 0x00220033u);
    EXPECT_EQ(read_u8(F::cue_pending), 1u);
}

struct MissionFiles {
    std::uint32_t mission;
    std::vector<std::uint32_t> files;
};

TEST_F(MusicControl, TheSetUpLoadsTheSharedFilesAndTheMissionsOwn) {
    // Files 53, 54, 55 and 60 come first and 89 last for every mission here. Between them mission
    // 9 adds 58 and 59, mission 3 just 58, mission 18 just 59 and mission 8 adds 57, while 0 and 7
    // add none.
    const MissionFiles cases[] = {{9, {53, 54, 55, 60, 58, 59, 89}}, {3, {53, 54, 55, 60, 58, 89}}, {18, {53, 54, 55, 60, 59, 89}},
                                  {8, {53, 54, 55, 60, 57, 89}},     {0, {53, 54, 55, 60, 89}},     {7, {53, 54, 55, 60, 89}}};
    for (const MissionFiles& c : cases) {
        write_u32(mission_number, c.mission);
        // Set on each round, since the previous set-up has cleared them. With values other than 0
        // beforehand, the checks for 0 below prove that the routine wrote them.
        write_u8(F::music_started, 1);
        write_u32(Z::address + Z::wait_count, 5);
        // Both functions are recorded into one list in call order, which is what lets the loop
        // below tell how many files had been loaded when a bank was set up.
        const std::vector<Call> calls = calls_of({"func_8005AFCC", "func_80084290"}, [&] { call_game(ovl0_func_800E0B08); });
        EXPECT_EQ(v0(), 1u);
        std::vector<std::uint32_t> files;
        std::vector<std::uint32_t> banks;
        for (const Call& k : calls) {
            if (k.name == "func_8005AFCC") {
                EXPECT_EQ(k.a[0], job);
                files.push_back(k.a[1]);
            } else {
                // Mission 9 lists seven files, so bank 30 must be set up when six are loaded, just
                // before file 89. Bank 29 must come before any file.
                EXPECT_EQ(k.a[0], bank_file);
                EXPECT_EQ(k.a[2], sequences);
                EXPECT_EQ(k.a[3], bank_directory);
                // The fifth argument is passed on the stack, as registers a0 to a3 hold the first
                // four.
                EXPECT_EQ(k.stack[0], bank_pool);
                banks.push_back(k.a[1]);
                // Bank 30 after the shared files, before its own.
                EXPECT_EQ(files.size(), k.a[1] == 29 ? 0u : c.files.size() - 1) << "mission " << c.mission;
            }
        }
        EXPECT_EQ(files, c.files) << "mission " << c.mission;
        EXPECT_EQ(banks, (std::vector<std::uint32_t>{29, 30})) << "mission " << c.mission;
        EXPECT_EQ(read_u8(F::music_started), 0u);
        EXPECT_EQ(read_u32(Z::address + Z::wait_count), 0u);
        EXPECT_EQ(read_u32(T::current + T::handle), 0xFFFFFFFFu);
    }
}

TEST_F(MusicControl, ResetMarksEverySlotFreeAndKeepsTheirHandlesAndTags) {
    // Every slot gets its own key, handle and age, so a reset that touched the wrong field or
    // mixed up slots would show.
    for (std::uint32_t i = 0; i < S::count; ++i) set_slot(i, 0x1000 + i, 0x2000 + i, 5 + i, i % 3);
    write_u8(S::slot_count, 8);
    set_track(T::current, 2, 0x77);
    write_u8(F::fade_active, 1);
    write_u8(ZoneStack::depth, 3);
    write_u8(W::condition_mode, 1);
    write_u8(F::cue_pending, 1);
    // With argument 0 the current track's handle and the fade flag survive. The second call, with
    // 1, clears both, so the two calls together cover the forget option.
    set_args({0});
    call_game(ovl0_func_800E09F4);
    for (std::uint32_t i = 0; i < S::count; ++i) {
        EXPECT_EQ(read_u32(S::at(i) + S::key), S::free_key);
        EXPECT_EQ(read_u32(S::at(i) + S::age), 0u);
        EXPECT_EQ(read_u32(S::at(i) + S::handle), 0x2000 + i);
        EXPECT_EQ(read_u8(S::at(i) + S::tag), i % 3);
    }
    EXPECT_EQ(read_u8(S::slot_count), 0u);
    EXPECT_EQ(read_u32(T::current + T::handle), 0x77u) << "kept without forget";
    EXPECT_EQ(read_u8(F::fade_active), 1u);
    EXPECT_EQ(read_u8(ZoneStack::depth), 0u);
    EXPECT_EQ(read_u8(W::condition_mode), 0u);
    EXPECT_EQ(read_u8(F::cue_pending), 0u);
    EXPECT_EQ(read_u32(W::wait_start), W::not_taken);
    EXPECT_EQ(read_u32(MusicConstants::zone_distance_copy), 0x42C80000u);
    set_args({1});
    call_game(ovl0_func_800E09F4);
    EXPECT_EQ(read_u32(T::current + T::handle), 0xFFFFFFFFu);
    EXPECT_EQ(read_u8(F::fade_active), 0u);
}

TEST_F(MusicControl, TheTearDownDuringACrossFadeStopsTheOutgoingAtOnce) {
    const std::uint32_t outgoing = start_player(2), cached = start_player(5);
    set_track(T::current, 2, outgoing);
    write_u8(F::track_playing, 1);
    set_slot(6, key_of(5), cached, 1);
    write_u8(S::slot_count, 1);
    // No handle is given here; start_track below starts the sequence and stores its handle in the
    // incoming record.
    set_track(T::incoming, 3);
    write_u8(T::incoming + T::drop_outgoing, 1);
    // The fades are long compared with the 60 ms of the tear-down, so the cross-fade is still
    // running when the tear-down is called.
    write_u16(T::incoming + T::fade_out_time, 5000);
    write_u16(T::incoming + T::fade_in_time, 5000);
    start_track();
    const std::uint32_t incoming = read_u32(T::incoming + T::handle);
    // Both must be live at this point, or the checks after the tear-down would pass without it
    // having stopped anything.
    ASSERT_TRUE(live(incoming));
    ASSERT_TRUE(live(outgoing));
    // Register f12 carries the first float argument, here the fade-out time in seconds.
    mips::set_fpr_s(&ctx, 12, 0.06f);  // 60 ms
    call_game(ovl0_func_800E0C70);
    EXPECT_FALSE(live(outgoing));
    EXPECT_FALSE(live(cached));
    EXPECT_EQ(read_u32(S::at(6) + S::key), S::free_key);
    EXPECT_TRUE(live(incoming));
    // Right after the call the incoming track is still live because it is being faded, not cut.
    // The ticks give the fade time to finish and the player time to be released.
    for (int k = 0; k < 12; ++k) tick();
    EXPECT_FALSE(live(incoming)) << "the incoming track faded out and ended";
    EXPECT_EQ(allocated_players(), 0u);
    EXPECT_EQ(read_u32(T::current + T::handle), 0xFFFFFFFFu);
}

TEST_F(MusicControl, TheFadeOutOfAPlayingTrackUsesItsOwnScale) {
    const std::uint32_t playing = start_player(4);
    set_track(T::current, 4, playing);
    write_u8(F::track_playing, 1);
    // The duration is the time multiplied by this scale: 0.25 times 500 gives the 125 expected as
    // the second argument. Writing the scale here shows that it is read from memory.
    write_u32(MusicConstants::fade_out_scale, std::bit_cast<std::uint32_t>(500.0f));
    mips::set_fpr_s(&ctx, 12, 0.25f);
    const std::vector<Call> calls = calls_of({"func_8007DF44"}, [&] { call_game(ovl0_func_800E0C70); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(calls[0].a, calls[0].a + 4), (std::vector<std::uint32_t>{0, 125, playing, 1}));
}

// Covers a stop in the middle of a fade, when the current and the incoming record each hold a live
// sequence and both must end.
TEST_F(MusicControl, TheStopEndsBothSequencesAndFreesTheDataFiles) {
    const std::uint32_t a = start_player(2), b = start_player(3);
    set_track(T::current, 2, a);
    set_track(T::incoming, 3, b);
    write_u8(F::fade_active, 1);
    write_u8(F::track_playing, 1);
    const std::vector<Call> calls = calls_of({"func_8005B3B0"}, [&] { call_game(ovl0_func_800E1600); });
    EXPECT_EQ(v0(), 1u);
    EXPECT_FALSE(live(a));
    EXPECT_FALSE(live(b));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) EXPECT_EQ(read_u32(DataSlot::at(i) + DataSlot::key), 0xFFFFFFFFu) << i;
    EXPECT_EQ(read_u8(F::track_playing), 0u);
}

TEST_F(MusicControl, TheRestartStartsTheMissionsOwnTrackOnceTheMusicStarted) {
    set_track(T::base, 3);
    // Before music_started is raised the restart returns 0 and starts no player, even though a
    // base track is set. The same call succeeds once the flag is up.
    call_game(ovl0_func_800E1674);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(allocated_players(), 0u);
    write_u8(F::music_started, 1);
    call_game(ovl0_func_800E1674);
    EXPECT_EQ(v0(), 1u);
    const std::uint32_t h = read_u32(T::current + T::handle);
    EXPECT_TRUE(live(h));
    EXPECT_EQ(read_u32(T::base + T::handle), h);
    EXPECT_EQ(read_u32(T::saved + T::track_key), key_of(3));
}

TEST_F(MusicControl, ANamedRequestQueuesTheZonesTrackForTheScript) {
    // The four numbers are the tracks that selectors 0 to 3 pick, followed by the fade-in and
    // fade-out in seconds. They are stored in milliseconds, so 0.5 becomes 500 and 0.25 becomes
    // 250.
    const std::uint32_t name = named_zone(4, 5, 6, 7, 0.5f, 0.25f);
    EXPECT_EQ(named(ovl0_func_800E1230, name, 2), 0u);
    EXPECT_EQ(read_u8(F::script_track_pending), 1u);
    EXPECT_EQ(read_u32(T::script + T::handle), 0xFFFFFFFFu);
    EXPECT_EQ(read_u32(T::script + T::track_key), key_of(6));
    EXPECT_EQ(read_u16(T::script + T::track_number), 6u);
    EXPECT_EQ(read_u16(T::script + T::fade_in_time), 500u);
    EXPECT_EQ(read_u16(T::script + T::fade_out_time), 250u);
    // Entry 3 (number 5) shares bank 40 with entry 0: the first match by bank
    // is stored, as the game does.
    EXPECT_EQ(named(ovl0_func_800E1230, name, 3), 0u);
    EXPECT_EQ(read_u32(T::script + T::track_key), key_of(7));
    EXPECT_EQ(named(ovl0_func_800E1230, name, 1), 0u);
    EXPECT_EQ(read_u32(T::script + T::track_key), key_of(5));
    // Track numbers are the table index plus 2. The key is that of track 5, but the match by bank
    // stops at entry 0, so the number stored is 0 + 2 = 2.
    EXPECT_EQ(read_u16(T::script + T::track_number), 2u);
    v0_of(func_8000227C, {level_file});
}

TEST_F(MusicControl, NamedRequestsForTracksBelowTwoOrPastTheTableOrUnknownNamesChangeNothing) {
    // 0 and 1 lie below the first track number, 8 is one past the last of the six entries, and
    // 0xFFFFFFFF is far past it. Selector 4 below goes beyond the four tracks. The name is known
    // in all these cases, so the result is still 0.
    const std::uint32_t name = named_zone(0, 1, 8, 0xFFFFFFFFu, 1.0f, 1.0f);
    const std::vector<std::uint32_t> before = machine();
    for (std::uint32_t selector : {0u, 1u, 2u, 3u, 4u}) {
        EXPECT_EQ(named(ovl0_func_800E1230, name, selector), 0u) << selector;
        EXPECT_EQ(named(ovl0_func_800E141C, name, selector), 0u) << selector;
    }
    EXPECT_EQ(machine(), before);
    EXPECT_EQ(named(ovl0_func_800E1230, name + 16, 0), 1u);
    EXPECT_EQ(named(ovl0_func_800E141C, name + 16, 0), 1u);
    EXPECT_EQ(machine(), before);
    v0_of(func_8000227C, {level_file});
}

TEST_F(MusicControl, TheFirstNamedRequestWaitsForTheMissionPhaseAndTheSecondAppliesAtOnce) {
    const std::uint32_t name = named_zone(4, 5, 6, 7, 1.0f, 1.0f);
    // The old own track, number 2, is planted in three places: the base record, a cache slot and
    // an entry of the zone stack. The request has to deal with each, or the old track could come
    // back from one of them.
    set_track(T::base, 2, 0x55);
    set_slot(4, key_of(2), 0x66, 0);
    write_u32(ZoneStack::at(2) + ZoneStack::handle, 0x44);
    write_u16(ZoneStack::at(2) + ZoneStack::sound_bank, tracks_[0].bank);
    write_u16(ZoneStack::at(2) + ZoneStack::sequence, tracks_[0].sequence);
    // In this phase the first routine leaves the pending flag clear. In the queue test above,
    // which sets no phase, the same routine raises it.
    write_u32(MissionMusicGlobals::mission_phase, 2);
    named(ovl0_func_800E1230, name, 0);
    EXPECT_EQ(read_u8(F::script_track_pending), 0u);
    named(ovl0_func_800E141C, name, 0);
    EXPECT_EQ(read_u8(F::script_track_pending), 0u) << "applied";
    EXPECT_EQ(read_u8(F::music_reevaluate), 1u);
    for (std::uint32_t t : {T::base, T::saved, T::next}) EXPECT_EQ(read_u32(t + T::track_key), key_of(4));
    EXPECT_EQ(read_u32(S::at(4) + S::key), S::free_key) << "the old own track's cached sequence is dropped";
    EXPECT_EQ(read_u16(ZoneStack::at(2) + ZoneStack::sequence), tracks_[2].sequence);
    // The handle 0x44 belonged to the replaced track, so it is reset together with the new bank
    // and sequence.
    EXPECT_EQ(read_u32(ZoneStack::at(2) + ZoneStack::handle), 0xFFFFFFFFu);
    v0_of(func_8000227C, {level_file});
}

}  // namespace
