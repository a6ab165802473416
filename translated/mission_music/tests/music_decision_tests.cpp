// The per-frame update, the request handler and the decision of the next
// track: the mission's own track on the first update, waits, the zone's
// condition, cues, and the record each transition takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/frame_services.h"
#include "mission_music/tests/mission_music_fixture.h"
#include "records/addresses.h"
#include "records/level_objects.h"

using namespace mission_music_testing;

namespace {

// Fixture for the update, the request handler and the decision. The using declarations make the
// base's helpers public, because the lambdas in the transition table work on a MusicDecision from
// outside the class and could not reach protected members.
class MusicDecision : public MissionMusicTest {
public:
    using MissionMusicTest::key_of;
    using MissionMusicTest::tracks_;
    using MissionMusicTest::read_u8;
    using MissionMusicTest::read_u16;
    using MissionMusicTest::read_u32;
    using MissionMusicTest::write_u8;
    using MissionMusicTest::write_u16;
    using MissionMusicTest::write_u32;

    void SetUp() override {
        MissionMusicTest::SetUp();
        if (HasFatalFailure()) return;
        install_banks({40, 41, 42, 43, 44});
    }
    // Passes the frame time in seconds in f12. Timed waits add up this step, so a test can choose
    // a larger one to reach the end of a wait in a few calls.
    void handle_requests(float step = 1.0f / 60) {
        mips::set_fpr_s(&ctx, 12, step);
        call_game(ovl0_func_800E01F0);
    }
    void decide() { call_game(ovl0_func_800DFA28); }
    std::uint32_t condition() {
        call_game(ovl0_func_800DF670);
        return v0();
    }
    // The player that holds a handle.
    std::uint32_t player_of(std::uint32_t handle) const {
        // Players marked free are skipped, so a handle left behind in a released player is not
        // taken for a live one.
        for (std::uint32_t k = 0; k < MusicPlayer::count; ++k) {
            if (read_u8(MusicPlayer::at(k) + MusicPlayer::free) == 0 && read_u32(MusicPlayer::at(k) + MusicPlayer::handle) == handle)
                return MusicPlayer::at(k);
        }
        // ADD_FAILURE marks the test as failed but does not end it. Returning the first player
        // gives the caller a valid address for its next reads and writes.
        ADD_FAILURE() << "no player holds " << handle;
        return MusicPlayer::at(0);
    }
    // Arms a condition on a word variable alone. The byte variable is left as it is, so it must be
    // 0 for the word to decide. The number is cut to a byte and the threshold stored as its two's
    // complement bits.
    void word_condition(std::uint32_t var, std::int32_t threshold) {
        write_u8(W::condition_mode, 1);
        write_u8(W::condition_word_var, static_cast<std::uint8_t>(var));
        write_u32(W::condition_threshold, static_cast<std::uint32_t>(threshold));
    }
    // Marks a zone change as waiting for the next decision, either into the zone or out of it. The
    // zone's other fields have to be set by the caller.
    void zone(bool entered) {
        write_u8(F::zone_changed, 1);
        write_u8(Z::address + Z::entered, entered ? 1 : 0);
    }
};

struct ThresholdCase {
    std::int32_t threshold, value;
    std::uint32_t holds;
};

TEST_F(MusicDecision, AWordConditionHoldsFromAThresholdOrBelowItsNegation) {
    // A threshold of 0 or more holds when the value is at least that large: with 5, the value 4
    // fails and 5 holds. A negative one holds when the value is below its negation: with -5, the
    // value 4 holds and 5 fails. INT32_MIN stays negative when negated in 32 bits and no value
    // lies below it, so it cannot hold.
    const ThresholdCase cases[] = {
        {-5, 4, 1}, {-5, 5, 0}, {-5, 6, 0}, {-5, -100, 1}, {5, 4, 0}, {5, 5, 1}, {5, 6, 1}, {0, 0, 1}, {0, -1, 0},
        {INT32_MIN, 0, 0}, {INT32_MIN, INT32_MIN, 0},  // the lowest negated is itself
    };
    for (const ThresholdCase& c : cases) {
        word_condition(3, c.threshold);
        write_u32(MissionVariables::word_at(3), static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(condition(), c.holds) << "threshold " << c.threshold << ", value " << c.value;
    }
}

TEST_F(MusicDecision, AConditionWithoutVariablesNeverHolds) {
    write_u8(W::condition_mode, 1);
    write_u8(W::condition_byte_var, 0);
    write_u8(W::condition_word_var, 0);
    EXPECT_EQ(condition(), 0u);
    // A byte variable alone decides; the mode must be 1.
    write_u8(W::condition_byte_var, 2);
    write_u8(W::condition_byte_value, 7);
    write_u8(MissionVariables::byte_at(2), 7);
    EXPECT_EQ(condition(), 1u);
    write_u8(MissionVariables::byte_at(2), 6);
    EXPECT_EQ(condition(), 0u);
    // The matching value is put back first, so the failure that follows can come from nothing but
    // the mode.
    write_u8(MissionVariables::byte_at(2), 7);
    write_u8(W::condition_mode, 2);
    EXPECT_EQ(condition(), 0u);
}

TEST_F(MusicDecision, TheFirstUpdateStartsTheMissionsOwnTrack) {
    write_u32(mission_number, 5);
    // The mission's byte is a key looked up in the track table. Key 102 is found at entry 2, and
    // the number stored is that index plus 2.
    write_u8(MissionTrackKeys::at(5), 102);  // entry 2: track number 4
    update();
    EXPECT_EQ(read_u8(F::music_started), 1u);
    EXPECT_EQ(read_u16(T::base + T::track_number), 4u);
    EXPECT_EQ(read_u32(T::base + T::track_key), key_of(4));
    EXPECT_EQ(read_u8(F::track_playing), 1u);
    const std::uint32_t h = read_u32(T::current + T::handle);
    EXPECT_TRUE(live(h));
    // One sequence is shared by three records: current, base and saved all carry the same handle,
    // so going back to the mission's own track can find the one already playing.
    EXPECT_EQ(read_u32(T::base + T::handle), h);
    EXPECT_EQ(read_u32(T::saved + T::handle), h);
    // 1 lies below the first real track number, 2, so these fields start out naming no track.
    EXPECT_EQ(read_u16(Z::base + Z::condition_track), 1u);
    EXPECT_EQ(read_u16(Z::base + Z::alt_track), 1u);
    // Later updates ask for nothing more.
    for (int k = 0; k < 5; ++k) update();
    EXPECT_EQ(allocated_players(), 1u);
}

TEST_F(MusicDecision, AMissingKeyLeavesTheMissionSilentWithOneLine) {
    write_u32(mission_number, 2);
    write_u8(MissionTrackKeys::at(2), 250);
    ::testing::internal::CaptureStdout();
    // Two updates but a single line of output: music_started is raised even though no track was
    // found, so the lookup is not repeated each frame.
    update();
    update();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[aesk] ovl0_func_800E0DB8: no track of mission 2's key 250 in the table; the mission's music is silent\n");
    EXPECT_EQ(read_u8(F::music_started), 1u);
    EXPECT_EQ(read_u16(T::current + T::track_number), 0u);
    EXPECT_EQ(allocated_players(), 0u);
}

TEST_F(MusicDecision, ACountWaitEndsWhenTheProgressGrewByItsCount) {
    const std::uint32_t h = start_player(2);
    set_track(T::current, 2, h);
    set_track(T::saved, 2, h);
    // Current, saved and next all name the same track, so the decision made when the wait ends has
    // nothing new to start and the player count stays at 1.
    set_track(T::next, 2, h);  // the last decision's
    write_u8(F::track_playing, 1);
    write_u8(W::count_wait, 1);
    // With the start not yet taken, wait_target still holds a relative count. The first pass reads
    // the player's loop count, 10, as the start and turns the target into 10 + 3 = 13.
    write_u32(W::wait_start, W::not_taken);
    write_u32(W::wait_target, 3);
    const std::uint32_t player = player_of(h);
    write_u16(player + MusicPlayer::loop_count, 10);
    handle_requests();
    EXPECT_EQ(read_u32(W::wait_start), 10u);
    EXPECT_EQ(read_u32(W::wait_target), 13u);
    // 11 and 12 are still short of 13, so the wait must remain. The next value, 13, ends it, which
    // shows that reaching the target is enough.
    for (std::uint32_t count : {11u, 12u}) {
        write_u16(player + MusicPlayer::loop_count, count);
        handle_requests();
        EXPECT_EQ(read_u8(W::count_wait), 1u) << "at " << count;
    }
    write_u16(player + MusicPlayer::loop_count, 13);
    handle_requests();
    EXPECT_EQ(read_u8(W::count_wait), 0u);
    EXPECT_EQ(read_u8(F::music_reevaluate), 0u) << "decided, and the same track starts nothing";
    EXPECT_EQ(allocated_players(), 1u);
}

TEST_F(MusicDecision, TheSameTrackStartsNothingAndClearsTheReevaluation) {
    const std::uint32_t h = start_player(3);
    set_track(T::current, 3, h);
    // The saved record carries a different handle on purpose. The track still counts as the same
    // one and the playing handle is kept, so handles do not decide the comparison.
    set_track(T::saved, 3, 0x777);
    write_u8(F::track_playing, 1);
    write_u8(F::music_reevaluate, 1);
    handle_requests();
    EXPECT_EQ(read_u8(F::music_reevaluate), 0u);
    EXPECT_EQ(read_u32(T::current + T::handle), h);
    EXPECT_EQ(allocated_players(), 1u);
}

TEST_F(MusicDecision, TheEndOfACueRaisesTheMissionRequestOnce) {
    // No player holds 0x999, which is how the handler sees that the cue's sequence is over.
    set_track(T::current, 5, 0x999);  // its player is gone
    set_track(T::saved, 2);
    write_u8(F::track_playing, 1);
    write_u8(F::cue_playing, 1);
    write_u32(MissionMusicGlobals::mission_requests, 0x3);
    handle_requests();
    // The bit 0x100 is added to the requests already there: 0x3 becomes 0x103. Overwriting the
    // word would lose requests that the mission has not yet handled.
    EXPECT_EQ(read_u32(MissionMusicGlobals::mission_requests), 0x103u);
    EXPECT_EQ(read_u8(F::cue_playing), 0u);
    EXPECT_EQ(read_u8(F::cue_ended), 0u) << "the decision took the resume";
    EXPECT_EQ(read_u16(T::current + T::sequence), tracks_[0].sequence) << "the saved track resumed";
    // The word is cleared so that a second request would show. Since cue_playing is down, the
    // later passes must leave it at 0.
    write_u32(MissionMusicGlobals::mission_requests, 0);
    for (int k = 0; k < 3; ++k) handle_requests();
    EXPECT_EQ(read_u32(MissionMusicGlobals::mission_requests), 0u);
}

// The flag of the pending cue is cleared without its record being taken: next keeps 0x6666 rather
// than 0x7777, and the cue already starting goes on.
TEST_F(MusicDecision, ACueWhileACueStartsIsDropped) {
    set_track(T::next, 6, 0x6666);
    set_track(T::cue, 7, 0x7777);
    write_u8(F::cue_pending, 1);
    write_u8(F::cue_starting, 1);
    decide();
    EXPECT_EQ(read_u8(F::cue_pending), 0u);
    EXPECT_EQ(read_u32(T::next + T::handle), 0x6666u);
    EXPECT_EQ(read_u8(F::cue_starting), 1u);
}

// Each transition's record in next_track, told by the handle each source
// carries: current 0x1001, saved 0x1002, zone 0x1003, cue 0x1004; next
// starts as 0x1000.
struct Transition {
    // Becomes part of the test's name through the generator at the end of the table, so it may
    // hold just letters, digits and underscores and must be unique.
    const char* name;
    // Arranges the state for one row. It runs after the common set-up in TakesItsRecord and may
    // overwrite any of it.
    std::function<void(MusicDecision&)> set;
    std::uint32_t handle, track_number;
    // Looks at flags and fields beyond the handle and number. It does nothing by default, so a row
    // without further effects can leave it out.
    std::function<void(MusicDecision&)> check = [](MusicDecision&) {};
};

// Adds the table row as a parameter to the fixture, so each transition runs as its own test on a
// fresh set-up.
class DecisionTable : public MusicDecision, public ::testing::WithParamInterface<Transition> {};

TEST_P(DecisionTable, TakesItsRecord) {
    set_track(T::next, 2, 0x1000);
    set_track(T::current, 3, 0x1001);
    set_track(T::saved, 4, 0x1002);
    set_track(T::zone, 5, 0x1003);
    set_track(T::cue, 6, 0x1004);
    // Differs from the zone's own number, 5. A row that expects handle 0x1003 can thus tell by the
    // number whether the zone's plain track or its condition track was chosen.
    write_u16(Z::address + Z::condition_track, 7);
    // The start of a count wait tells the decision which kind of wait has ended. Left as not
    // taken, a row that sets nothing is decided as the end of a timed wait; the rows that store 20
    // stand for a count wait that has run out.
    write_u32(W::wait_start, W::not_taken);
    GetParam().set(*this);
    decide();
    EXPECT_EQ(read_u32(T::next + T::handle), GetParam().handle);
    EXPECT_EQ(read_u16(T::next + T::track_number), GetParam().track_number);
    GetParam().check(*this);
}

using D = MusicDecision;
INSTANTIATE_TEST_SUITE_P(
    Transitions, DecisionTable,
    ::testing::Values(
        Transition{"cue", [](D& t) { t.write_u8(F::cue_pending, 1), t.write_u8(W::timed_wait, 1); }, 0x1004, 6,
                   [](D& t) {
                       EXPECT_EQ(t.read_u8(F::cue_starting), 1u);
                       // Taking a cue also cancels a running wait, so the wait cannot end during
                       // the cue and bring about a decision of its own.
                       EXPECT_EQ(t.read_u8(W::timed_wait), 0u);
                   }},
        Transition{"cue_ended", [](D& t) { t.write_u8(F::cue_ended, 1); }, 0x1002, 1,
                   [](D& t) {
                       // The saved record is copied and then changed: the handle is still 0x1002,
                       // but the number becomes 1, the fades become 100, and the flags ask for the
                       // cached sequence and for the outgoing one to be dropped.
                       EXPECT_EQ(t.read_u8(T::next + T::resume_cached), 1u);
                       EXPECT_EQ(t.read_u8(T::next + T::drop_outgoing), 1u);
                       EXPECT_EQ(t.read_u16(T::next + T::fade_in_time), 100u);
                       EXPECT_EQ(t.read_u16(T::next + T::fade_out_time), 100u);
                   }},
        Transition{"cue_ended_in_condition", [](D& t) { t.write_u8(F::cue_ended, 1), t.write_u8(W::condition_state, 1); },
                   0x1003, 1},
        Transition{"enter_holding",
                   [](D& t) {
                       // The word variable holds 9 against a threshold of 5, so the condition is
                       // met on entry. The zone's record is taken with its handle, but number and
                       // sequence come from condition track 7, which is entry 7 - 2 = 5.
                       t.zone(true);
                       t.write_u8(Z::address + Z::cond_word_var, 1);
                       t.write_u32(Z::address + Z::cond_threshold, 5);
                       t.write_u32(MissionVariables::word_at(1), 9);
                   },
                   0x1003, 7,
                   [](D& t) {
                       EXPECT_EQ(t.read_u16(T::next + T::sequence), t.tracks_[5].sequence);
                       EXPECT_EQ(t.read_u8(W::condition_state), 1u);
                       EXPECT_EQ(t.read_u8(F::zone_changed), 0u);
                       EXPECT_EQ(t.read_u8(W::condition_mode), 1u);
                   }},
        Transition{"enter_failing_arms_a_timed_wait",
                   [](D& t) {
                       // The same condition with the value 1, which is below 5. The zone's own
                       // track 5 is chosen and its wait_time is copied into a newly armed timed
                       // wait.
                       t.zone(true);
                       t.write_u8(Z::address + Z::cond_word_var, 1);
                       t.write_u32(Z::address + Z::cond_threshold, 5);
                       t.write_u32(MissionVariables::word_at(1), 1);
                       t.write_u32(Z::address + Z::wait_time, 0x40000000u);  // 2.0
                   },
                   0x1003, 5,
                   [](D& t) {
                       EXPECT_EQ(t.read_u8(W::timed_wait), 1u);
                       EXPECT_EQ(t.read_u32(W::wait_time), 0x40000000u);
                       EXPECT_EQ(t.read_u8(F::zone_changed), 0u);
                   }},
        Transition{"enter_failing_arms_a_count_wait",
                   [](D& t) {
                       // No condition variable is set, and such a condition does not hold. With a
                       // count and no time given, a count wait is armed instead of a timed one.
                       t.zone(true);
                       t.write_u32(Z::address + Z::wait_count, 4);
                   },
                   0x1003, 5,
                   [](D& t) {
                       EXPECT_EQ(t.read_u8(W::count_wait), 1u);
                       EXPECT_EQ(t.read_u32(W::wait_target), 4u);
                       // The target is still the plain count of 4 here. The request handler takes
                       // the start from the player later and adds it, so the decision must leave
                       // the start as not taken.
                       EXPECT_EQ(t.read_u32(W::wait_start), W::not_taken);
                   }},
        Transition{"enter_while_waiting_keeps_the_current",
                   [](D& t) {
                       // A running wait blocks the entry unless the zone asks to cancel it. The
                       // current record is taken, and zone_changed stays raised so that the entry
                       // is decided again later.
                       t.zone(true);
                       t.write_u8(W::count_wait, 1);
                   },
                   0x1001, 3, [](D& t) { EXPECT_EQ(t.read_u8(F::zone_changed), 1u) << "the change waits"; }},
        Transition{"enter_cancelling_waits",
                   [](D& t) {
                       t.zone(true);
                       t.write_u8(W::count_wait, 1);
                       // With this flag the old wait is dropped and the entry goes ahead at once,
                       // which gives the zone's record instead of the current one in the row
                       // above.
                       t.write_u8(Z::address + Z::cancel_waits, 1);
                       t.write_u32(Z::address + Z::wait_count, 1);
                   },
                   0x1003, 5, [](D& t) { EXPECT_EQ(t.read_u8(W::count_wait), 0u); }},
        Transition{"leave_with_a_delay",
                   [](D& t) {
                       // A leave delay puts off the change of track: next is left untouched and a
                       // timed wait of the same length is armed. The zone's condition is switched
                       // off right away, so it cannot fire during the delay.
                       t.zone(false);
                       t.write_u8(W::condition_state, 1);
                       t.write_u8(W::condition_mode, 1);
                       t.write_u32(Z::address + Z::leave_delay, 0x3F800000u);  // 1.0
                   },
                   0x1000, 2,
                   [](D& t) {
                       EXPECT_EQ(t.read_u8(W::timed_wait), 1u);
                       EXPECT_EQ(t.read_u32(W::wait_time), 0x3F800000u);
                       // The delay is used up once it has been handed to the wait. A leave without
                       // a delay takes the zone's record straight away, as the next row shows.
                       EXPECT_EQ(t.read_u32(Z::address + Z::leave_delay), 0u);
                       EXPECT_EQ(t.read_u8(W::condition_mode), 0u);
                       EXPECT_EQ(t.read_u8(F::zone_changed), 0u);
                   }},
        Transition{"leave", [](D& t) { t.zone(false), t.write_u8(W::condition_mode, 1); }, 0x1003, 5,
                   [](D& t) { EXPECT_EQ(t.read_u8(W::condition_mode), 0u); }},
        Transition{"leave_while_waiting", [](D& t) { t.zone(false), t.write_u8(W::timed_wait, 1); }, 0x1000, 2},
        Transition{"condition_lost",
                   [](D& t) {
                       // The change flag is up while condition_state is 0, which means the
                       // condition has just stopped holding. The saved track is taken and the
                       // zone's count of 2 arms a new wait.
                       t.write_u8(W::condition_changed, 1);
                       t.write_u32(Z::address + Z::wait_count, 2);
                   },
                   0x1002, 4,
                   [](D& t) {
                       EXPECT_EQ(t.read_u8(W::count_wait), 1u);
                       EXPECT_EQ(t.read_u8(W::condition_changed), 0u);
                   }},
        Transition{"condition_gained",
                   [](D& t) {
                       // The same change flag with the state at 1. The byte variable matches its
                       // value, so the zone's record is taken with condition track 7.
                       t.write_u8(W::condition_changed, 1), t.write_u8(W::condition_state, 1), t.write_u8(W::condition_mode, 1);
                       t.write_u8(W::condition_byte_var, 4), t.write_u8(W::condition_byte_value, 1);
                       t.write_u8(MissionVariables::byte_at(4), 1);
                   },
                   0x1003, 7},
        Transition{"timed_wait_ended", [](D&) {}, 0x1002, 4},
        Transition{"count_wait_ended_to_the_alternative",
                   [](D& t) {
                       // The current record is the starting point, which is why its handle 0x1001
                       // remains, while the number and key are replaced by those of the
                       // alternative track 6.
                       t.write_u32(W::wait_start, 20);
                       t.write_u16(Z::address + Z::alt_track, 6);
                   },
                   0x1001, 6,
                   [](D& t) {
                       EXPECT_EQ(t.read_u32(T::next + T::track_key), t.key_of(6));
                       EXPECT_EQ(t.read_u8(T::next + T::resume_cached), 1u);
                       EXPECT_EQ(t.read_u16(T::next + T::fade_in_time), 0u);
                       // The start is put back so that the next decision does not take the same
                       // count wait as ended once more.
                       EXPECT_EQ(t.read_u32(W::wait_start), W::not_taken);
                   }},
        Transition{"count_wait_ended_without_alternative",
                   [](D& t) {
                       t.write_u32(W::wait_start, 20);
                       // 1 is below the first track number, so there is no alternative and next
                       // keeps the record it had.
                       t.write_u16(Z::address + Z::alt_track, 1);
                   },
                   0x1000, 2},
        Transition{"alternative_past_the_table",
                   [](D& t) {
                       t.write_u32(W::wait_start, 20);
                       t.write_u16(Z::address + Z::alt_track, 8);  // six entries: 2..7
                   },
                   0x1000, 2}),
    [](const ::testing::TestParamInfo<Transition>& i) { return std::string(i.param.name); });

TEST_F(MusicDecision, ARandomCountWaitDrawsFromTheGamesGenerator) {
    // The generator is seeded, the decision draws from it, and the same seed is then restored so
    // that a direct call returns the same number. This holds as long as the decision's draw is the
    // first one after seeding.
    write_u32(random_seed, 12345);
    write_u8(F::zone_changed, 1);
    write_u8(Z::address + Z::entered, 1);
    write_u32(Z::address + Z::wait_count, 0);
    write_u32(Z::address + Z::wait_max, 7);
    decide();
    const std::uint32_t target = read_u32(W::wait_target);
    write_u32(random_seed, 12345);
    const std::uint32_t r = v0_of(func_80003B60, {});
    // The remainder plus 1 gives a wait from 1 to 7, so it is not 0. A draw of 20, for example,
    // leaves 6 and gives 7.
    EXPECT_EQ(target, 1 + r % 7);
    EXPECT_EQ(read_u8(W::count_wait), 1u);
}

TEST_F(MusicDecision, ARandomCountWaitWithoutAMaximumBreaksNamingTheZone) {
    // In this style the child process starts the test binary again and runs this test from the
    // beginning, instead of going on from a fork of a process that may have several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_u8(F::zone_changed, 1);
    write_u8(Z::address + Z::entered, 1);
    write_u32(Z::address + Z::wait_count, 0);
    write_u32(Z::address + Z::wait_max, 0);
    // The wait is drawn modulo wait_max, so 0 would divide by zero. The routine has to name the
    // zone's values and exit with code 1. EXPECT_EXIT matches its pattern against stderr alone,
    // hence the redirection of stdout in the child.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            decide();
        },
        ::testing::ExitedWithCode(1),
        "\\[aesk\\] ovl0_func_800DFA28: a random count wait of zone_wait_count 0 with zone_wait_max 0 divides by zero\n"
        "Encountered break at original vram 0x800DFA28");
}

}  // namespace

namespace {

TEST_F(MusicDecision, AFadeToSilenceEndsWhenItsSequenceHasEnded) {
    const std::uint32_t h = start_player(2);
    write_u8(F::music_started, 1);
    set_track(T::current, 2, h);
    // An incoming track number of 0 means that nothing follows. The fade therefore has no new
    // sequence to wait for, and its end depends on the outgoing one.
    set_track(T::incoming, 0);
    write_u8(F::track_playing, 1);
    write_u8(F::fade_active, 1);
    write_u8(F::fade_to_silence, 1);
    // A value other than 0, so that the check for 0 at the end proves that finishing the fade
    // cleared the elapsed time.
    write_u32(W::wait_elapsed, 0x40000000u);
    update();
    EXPECT_EQ(read_u8(F::fade_active), 1u) << "the sequence still plays";
    // Ends the sequence between the two updates. The first update must keep the fade because the
    // handle is still live, the second must finish it and clear the playing state.
    v0_of(func_8007DC6C, {h});
    update();
    EXPECT_EQ(read_u8(F::fade_active), 0u);
    EXPECT_EQ(read_u8(F::fade_to_silence), 0u);
    EXPECT_EQ(read_u8(F::track_playing), 0u);
    EXPECT_EQ(read_u16(T::current + T::track_number), 0u);
    EXPECT_EQ(read_u32(W::wait_elapsed), 0u);
}

TEST_F(MusicDecision, TheCompletedCrossFadeOfACueStartsItsOneShotPlay) {
    const std::uint32_t h = start_player(3);
    write_u8(F::music_started, 1);
    // With this value in the handle the update leaves the fade active. Once a real player's handle
    // takes its place, the next update completes the fade and moves the incoming record to
    // current.
    set_track(T::incoming, 3, 0xFFFFFFF0u);  // still running
    write_u8(F::fade_active, 1);
    write_u8(F::cue_starting, 1);
    update();
    EXPECT_EQ(read_u8(F::fade_active), 1u);
    write_u32(T::incoming + T::handle, h);
    // Completing the fade turns cue_starting into cue_playing and makes one call with the cue's
    // handle and 0. Both flags matter: cue_playing is what lets the handler notice the end of the
    // cue later.
    const std::vector<Call> calls = calls_of({"func_8007DE34"}, [&] { update(); });
    EXPECT_EQ(read_u8(F::fade_active), 0u);
    EXPECT_EQ(read_u8(F::cue_starting), 0u);
    EXPECT_EQ(read_u8(F::cue_playing), 1u);
    EXPECT_EQ(read_u32(T::current + T::handle), h);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], h);
    EXPECT_EQ(calls[0].a[1], 0u);
}

TEST_F(MusicDecision, ATimedWaitEndsOnceItsTimeHasPassed) {
    // All three records name the same track, so the decision at the end of the wait starts nothing
    // and clears the re-evaluation flag.
    set_track(T::current, 2, 0x1234);
    set_track(T::next, 2, 0x1234);
    set_track(T::saved, 2, 0x1234);
    write_u8(W::timed_wait, 1);
    write_u8(W::condition_state, 1);
    write_u32(W::wait_time, 0x3F000000u);  // 0.5
    // Two steps of 0.2 give 0.4, still short of 0.5. The third brings the sum to about 0.6 and
    // ends the wait, which also clears condition_state.
    for (int k = 0; k < 2; ++k) handle_requests(0.2f);
    EXPECT_EQ(read_u8(W::timed_wait), 1u);
    EXPECT_EQ(read_u32(W::wait_elapsed), 0x3ECCCCCDu);  // 0.4 as the float sum gives it
    handle_requests(0.2f);
    EXPECT_EQ(read_u8(W::timed_wait), 0u);
    EXPECT_EQ(read_u8(W::condition_state), 0u);
    EXPECT_EQ(read_u8(F::music_reevaluate), 0u) << "decided: the saved track is the playing one";
}

}  // namespace
