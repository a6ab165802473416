// The weapon modes run frame by frame from trigger sequences: the single
// shots with their uses and refusal, the charge with its sound and pitch,
// the lock-on with its search, lock, release and quick shot, the alpha
// scale of the marks, and the target choice over the lock-on groups.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mission_player_weapons/tests/modes_fixture.h"

namespace {

using namespace weapons_testing;
using V = ModeValues;

// The game receives some floats as raw words in integer registers or on the stack, so expected
// arguments are compared by bit pattern: 7.0 is 0x40E00000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

using Modes = ModeTest;

// In triggers, '#' is a frame with the trigger held and '.' one with it let go. results has one
// character for each of those frames, '-' where no use was taken.
struct SingleCase {
    std::uint32_t mode, uses;
    const char* triggers;
    const char* results;  // 'U' a use taken in that frame
    std::uint32_t uses_after, refusals;
};

// gtest prints the parameter through this operator; without it a failing case would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const SingleCase& c) {
    return out << "mode " << c.mode << " uses " << c.uses << " " << c.triggers;
}

class Singles : public ModeTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(Singles, UsesCountDownUnlessUnlimitedAndAnEmptySlotRefuses) {
    const SingleCase& c = GetParam();
    arm(0, c.mode, c.uses);
    EXPECT_EQ(run(c.triggers), c.results);
    EXPECT_EQ(read_u8(slot_at(0) + R::uses), c.uses_after);
    // func_8008DB88 is entered once for each refused press, so its calls count the refusals. Mode
    // 5 with one use spends it on the first press of "#.#." and makes one call on the second.
    const std::vector<Entered> refusals = calls("func_8008DB88");
    ASSERT_EQ(refusals.size(), c.refusals);
    for (const Entered& e : refusals) {
        EXPECT_EQ(e.a[0], 102u);
        EXPECT_EQ(e.a[1], 90u);
        EXPECT_EQ(e.a[2], 64u);
    }
}

// In the first case the sixth frame still holds the trigger and takes nothing, so a shot needs a
// fresh press, and 255 uses stay 255. Mode 9 with no uses refuses both presses. Modes 6, 0, 10 and
// 255 neither fire nor refuse, though three uses are left.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Singles,
    ::testing::Values(SingleCase{2, 255, "#.#.##.", "U-U-U--", 255, 0}, SingleCase{5, 1, "#.#.", "U---", 0, 1},
                      SingleCase{7, 3, "#.#.#.#.", "U-U-U---", 0, 1}, SingleCase{9, 2, "##.##", "U--U-", 0, 0},
                      SingleCase{9, 0, "#.#", "---", 0, 2}, SingleCase{6, 3, "#.#.", "----", 3, 0},
                      SingleCase{0, 3, "#.#.", "----", 3, 0}, SingleCase{10, 3, "#.#.", "----", 3, 0},
                      SingleCase{255, 3, "#.", "--", 3, 0}));

TEST_F(Modes, AnUnreadyCraftRefusesAndTheReadinessTestCanMakeItReady) {
    set_selection(0);
    EXPECT_EQ(run("#."), "--");
    EXPECT_EQ(calls("func_8008DB88").size(), 1u);
    // Nothing here restores the selection, so it is the readiness test that lets the second press
    // through.
    set_player_ready(true);
    EXPECT_EQ(run("#."), "U-");
}

TEST_F(Modes, TheChargeStartsItsSoundRaisesItsPitchAndFiresOnRelease) {
    arm(0, R::mode_charge, 255);
    EXPECT_EQ(run("#####."), "-----U");
    const std::uint32_t r = slot_at(0);
    const std::vector<Entered> starts = calls("func_800864BC");
    ASSERT_EQ(starts.size(), 1u);
    const Entered& s = starts[0];
    EXPECT_EQ(s.a[0], r + R::emitter);
    EXPECT_EQ(s.a[1], motion);
    EXPECT_EQ(s.a[2], motion + CraftMotion::velocity);
    EXPECT_EQ(s.a[3], bits(18.0f));
    // Arguments past the fourth go on the stack in the MIPS calling convention, so stack[0] is the
    // fifth.
    EXPECT_EQ(s.stack[0], bits(V::charge_roll_off));
    EXPECT_EQ(s.stack[1], 0x40E00000u) << "7.0 where the sound API takes a float";
    EXPECT_EQ(s.stack[2], 57u);
    EXPECT_EQ(s.stack[3], 100u);
    EXPECT_EQ(s.stack[4], 60u);
    // The pitch rises with the charge time to its top: 0.5 + t/2, at most 0.75, times 1000.
    std::vector<std::uint32_t> pitches;
    // The values fit a step of 0.125 a frame: the second is (0.5 + 0.125 / 2) x 1000 = 562.5, cut
    // to 562, and the fifth reaches the top at t = 0.5. The starting frame passes 0, which is not
    // a value of the formula.
    for (const Entered& e : calls("func_8008DD50")) pitches.push_back(e.a[1]);
    EXPECT_EQ(pitches, (std::vector<std::uint32_t>{0, 562, 625, 687, 750}));
    EXPECT_EQ(calls("func_80086958").size(), 4u);
    const std::vector<Entered> stops = calls("func_800868BC");
    ASSERT_EQ(stops.size(), 1u);
    // The stop has to name the emitter the start was given, and the playing byte has to fall with
    // it, since the slot reset stops a sound by that byte.
    EXPECT_EQ(stops[0].a[0], r + R::emitter);
    EXPECT_EQ(read_u8(r + R::sound_playing), 0u);
    EXPECT_EQ(read_float(r + R::charge_time), 5 * V::dt) << "the release frame counts too";
    EXPECT_EQ(state(), 0u);
}

TEST_F(Modes, ATriggerHeldThroughTheChargesRefusalDoesNothingUntilReleased) {
    arm(0, R::mode_charge, 0);
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(state(), 2u);
    // Uses are put in while the trigger is still down. State 2 holds all the same, so it is the
    // release that ends it and not the new uses.
    write_u8(slot_at(0) + R::uses, 5);
    EXPECT_EQ(run("###"), "---");
    EXPECT_EQ(state(), 2u);
    EXPECT_TRUE(calls("func_800864BC").empty());
    EXPECT_EQ(run("."), "-");
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(calls("func_800864BC").size(), 1u);
}

TEST_F(Modes, AChargeTheCraftCannotKeepStopsWithoutAUse) {
    arm(0, R::mode_charge, 255);
    EXPECT_EQ(run("##"), "--");
    // The craft becomes unready with the trigger still down. The charge goes to state 2 and not to
    // 0, so the held trigger cannot start another one at once.
    set_selection(0);
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(calls("func_800868BC").size(), 1u);
    EXPECT_EQ(read_u8(slot_at(0) + R::sound_playing), 0u);
}

TEST_F(Modes, TheAlphaScaleRisesWhenReadyAndFallsWhenNot) {
    const std::uint32_t r = slot_at(0);
    write_float(r + R::alpha_scale, 0.0f);
    // The scale gains 0.25 a frame up to 1, and further down loses 0.5 a frame to 0. These steps
    // are exact in binary, so the floats can be compared with EXPECT_EQ.
    const float rises[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float a : rises) {
        frame(false);
        EXPECT_EQ(read_float(r + R::alpha_scale), a);
    }
    set_selection(0);
    const float falls[] = {0.5f, 0.0f, 0.0f};
    for (float a : falls) {
        frame(false);
        EXPECT_EQ(read_float(r + R::alpha_scale), a);
    }
}

TEST_F(Modes, TheMarksFollowBitSevenOfTheUnlockWordEachFrame) {
    // 0xFFFFFF7F has every bit set except bit 7 (0x80), so marks that followed another bit would
    // be shown here and fail.
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, 0xFFFFFF7Fu);
    frame(false);
    EXPECT_EQ(read_u8(slot_at(0) + R::marks_shown), 0u);
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, option_aim_marks);
    frame(false);
    EXPECT_EQ(read_u8(slot_at(0) + R::marks_shown), 1u);
}

// The lock-on: four frames of arming, a candidate chosen for three frames
// and locked in the fourth, released and pressed again to fire.
TEST_F(Modes, ALockNeedsTheSameCandidateForItsTimeAndFiresOnAFreshPress) {
    const std::uint32_t t = target(0, {0, 0, 100});
    arm(0, R::mode_lock_on, 2);
    const std::uint32_t r = slot_at(0);
    // The press is a frame of its own. The four after it raise the gauge by 25 each, and the last
    // of them brings state 2, in which candidates are searched.
    EXPECT_EQ(run("#"), "-");
    std::vector<std::uint32_t> gauges;
    for (int i = 0; i < 4; ++i) {
        frame(true);
        gauges.push_back(read_u8(r + R::gauge));
    }
    EXPECT_EQ(gauges, (std::vector<std::uint32_t>{115, 140, 165, 190}));
    EXPECT_EQ(state(), 2u);
    // The first of these frames picks the candidate and sets its time; the other three run the
    // time down, though not below 0. The frame after them does that and locks.
    EXPECT_EQ(run("####"), "----");
    EXPECT_EQ(read_u8(r + R::locked), 0u) << "the time is not yet below 0";
    EXPECT_EQ(read_u16(r + R::target), t);
    EXPECT_EQ(run("#"), "-");
    ASSERT_EQ(read_u8(r + R::locked), 1u);
    EXPECT_EQ(read_float(r + R::target_position + 8), 100.0f);
    EXPECT_EQ(read_float(r + R::lock_timer), V::locked_time);
    const std::uint32_t reference = read_u16(r + R::target_reference);
    EXPECT_EQ(call_v0(func_800375E8, {reference}), t) << "the reference holds the target";
    const std::vector<Entered> sounds = calls("func_8008DB88");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a[0], 103u);
    EXPECT_EQ(sounds[0].a[1], 110u);
    EXPECT_EQ(sounds[0].a[2], 255u);

    move_target(0, {0, 10, 200});
    // Letting go neither fires nor drops the lock here; it makes the next '#' a fresh press.
    EXPECT_EQ(run("."), "-");
    EXPECT_EQ(read_float(r + R::target_position + 8), 200.0f) << "a chosen target's position follows it";
    EXPECT_EQ(read_float(r + R::lock_timer), V::seen_time);
    // The shot ends the lock along with the use: the handle goes to released_target, the reference
    // is given back once, and the target returns to 0xFFFF, the value for none.
    EXPECT_EQ(run("#"), "U");
    EXPECT_EQ(read_u16(released_target), t);
    EXPECT_EQ(read_u8(r + R::uses), 1u);
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(read_u8(r + R::locked), 0u);
    EXPECT_EQ(read_u16(r + R::target), 0xFFFFu);
    EXPECT_EQ(read_float(r + R::state_timer), V::fired_rest);
    EXPECT_EQ(calls("func_80036498").size(), 1u);
    EXPECT_EQ(calls("func_80036498")[0].a[0], reference);
    EXPECT_EQ(run("."), "-");
    EXPECT_EQ(read_u8(r + R::gauge), 50u) << "2 x 0.5 x 50";
    EXPECT_EQ(run("...."), "----");
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(read_u8(r + R::gauge), 0u);
}

TEST_F(Modes, ALockInTheFifthGroupOfTheListSoundsItsOwn) {
    // Groups count from 0, so 4 is the fifth. Its lock passes 104 where the lock in group 0 passed
    // 103.
    target(4, {0, 0, 100});
    arm(0, R::mode_heavy_lock_on, 255);
    run("##########");
    ASSERT_EQ(read_u8(slot_at(0) + R::locked), 1u);
    ASSERT_EQ(calls("func_8008DB88").size(), 1u);
    EXPECT_EQ(calls("func_8008DB88")[0].a[0], 104u);
    // The lock is still held when the test ends, so the test gives the reference back itself.
    call_v0(func_80036498, {read_u16(slot_at(0) + R::target_reference)});
}

TEST_F(Modes, AChangeOfCandidateStartsItsTimeAgain) {
    const std::uint32_t near = target(0, {0, 0, 50});
    const std::uint32_t far = target(1, {0, 0, 100});
    arm(0, R::mode_lock_on, 255);
    const std::uint32_t r = slot_at(0);
    run("#####");  // armed: state 2 from here
    EXPECT_EQ(run("##"), "--");
    EXPECT_EQ(read_u16(r + R::target), near);
    move_target(0, {0, 0, -50});  // behind the craft: out of the cone
    // The far target is picked in the same frame that loses the near one, with the full lock_time.
    // Three more frames do not lock and the fourth does, so frames spent on the near one count for
    // nothing.
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(read_u16(r + R::target), far);
    EXPECT_EQ(read_float(r + R::lock_timer), V::lock_time);
    run("###");
    EXPECT_EQ(read_u8(r + R::locked), 0u);
    run("#");
    EXPECT_EQ(read_u8(r + R::locked), 1u);
    EXPECT_EQ(read_u16(r + R::target), far);
    call_v0(func_80036498, {read_u16(r + R::target_reference)});
}

TEST_F(Modes, ALockedTargetThatEndsIsDropped) {
    const std::uint32_t t = target(0, {0, 0, 100});
    arm(0, R::mode_lock_on, 255);
    const std::uint32_t r = slot_at(0);
    // A lock takes ten held frames: 1 for the press, 4 of arming and 5 from the choice of the
    // candidate to the lock.
    run("##########");
    ASSERT_EQ(read_u8(r + R::locked), 1u);
    // Cleared so that the one func_80036498 call below belongs to the frame after the target's
    // end.
    entered.clear();
    end(t);
    EXPECT_EQ(run("#"), "-");
    EXPECT_EQ(read_u8(r + R::locked), 0u);
    EXPECT_EQ(read_u16(r + R::target), 0xFFFFu);
    EXPECT_EQ(read_float(r + R::lock_timer), V::gone_time);
    EXPECT_EQ(calls("func_80036498").size(), 1u);
    EXPECT_EQ(state(), 2u) << "the search goes on";
}

TEST_F(Modes, ALockOnShotLetGoAtOnceIsTheQuickShot) {
    arm(0, R::mode_lock_on, 255);
    const std::uint32_t r = slot_at(0);
    // No target is made in this test. The press in the third frame, after a single frame let go,
    // fires without a lock and before the arming would end in the fifth.
    EXPECT_EQ(run("#.#"), "--U");
    EXPECT_EQ(read_u8(r + R::quick_release), 1u);
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(read_float(r + R::state_timer), V::recovery_time - 2 * V::dt) << "the recovery takes what arming had left";

    arm(0, R::mode_lock_on, 255);
    EXPECT_EQ(run("#..#"), "----") << "let go later: no shot";
    EXPECT_EQ(read_u8(r + R::quick_release), 0u);
    EXPECT_EQ(state(), 3u);
}

TEST_F(Modes, FireOnReleaseFiresTheLockWhenTheTriggerIsLetGo) {
    const std::uint32_t t = target(0, {0, 0, 100});
    arm(0, R::mode_lock_on, 255);
    write_u8(slot_at(0) + R::release_mode, 1);
    EXPECT_EQ(run("##########"), "----------");
    ASSERT_EQ(read_u8(slot_at(0) + R::locked), 1u);
    // With release_mode 1 the release itself fires; in the fresh-press test above, the release of
    // a locked target gave '-'.
    EXPECT_EQ(run("."), "U");
    EXPECT_EQ(read_u16(released_target), t);
}

// The target choice on its own: the cone, the reach, the skip flag, the
// nearest candidate, and a target held too long giving way.
class Choice : public ModeTest {
protected:
    // The handle chosen comes back in v0, 0xFFFF for none, while the position and the group are
    // written through the addresses point and group_byte.
    std::uint32_t choose(std::uint32_t current, float dt) {
        set_args({motion, current, point, slot_at(0)});
        set_stack_arg(0, group_byte);
        set_stack_arg(1, bits(dt));
        call_game(ovl0_func_800EDE20);
        return v0();
    }
    // The point is three floats, 12 bytes, so group_byte, 0x10 further on, stays clear of it.
    static constexpr std::uint32_t point = scratch_start + 0x3000, group_byte = scratch_start + 0x3010;
};

TEST_F(Choice, TheNearestCandidateInTheConeAndReachIsChosen) {
    // The targets at distances 30, 0 and 20 are nearer than the right answer at 40, so letting one
    // of them through would change the result.
    target(0, {0, 0, -30});                                     // behind
    target(0, {0, 0, 2000});                                    // past the reach
    target(1, {0, 0, 0});                                       // at the craft
    target(1, {100, 0, 10});                                    // outside the cone
    const std::uint32_t skipped = target(2, {0, 0, 20});        // passed over by its flag
    write_u16(record_of(skipped) + GameTaskRecord::flags, task_flag_no_lock);
    target(3, {0, 5, 60});
    const std::uint32_t nearest = target(2, {0, 0, 40});
    EXPECT_EQ(choose(0xFFFF, V::dt), nearest);
    EXPECT_EQ(read_float(point + 8), 40.0f);
    EXPECT_EQ(read_u8(group_byte), 2u) << "its place in the lock-on list";
}

TEST_F(Choice, OfTwoAtTheSameDistanceTheLaterWins) {
    target(0, {0, 0, 40});
    const std::uint32_t later = target(1, {0, 0, 40});
    EXPECT_EQ(choose(0xFFFF, V::dt), later);
}

TEST_F(Choice, NoCandidateIsNoneAndLeavesTheOutputs) {
    // Without a candidate the planted 7.0 and 9 stay, so a caller has to look at the returned
    // handle before it uses the outputs.
    write_float(point, 7.0f);
    write_u8(group_byte, 9);
    EXPECT_EQ(choose(0xFFFF, V::dt), 0xFFFFu);
    EXPECT_EQ(read_float(point), 7.0f);
    EXPECT_EQ(read_u8(group_byte), 9u);
}

TEST_F(Choice, ATargetHeldForItsTimeGivesWayToTheNearestOther) {
    const std::uint32_t held = target(0, {0, 0, 100});
    const std::uint32_t other = target(1, {0, 0, 150});
    // The held time adds up over the calls: 0.5, 1.0 and 1.5 keep the target, and the fourth call,
    // at 2.0, gives it up although it is nearer, 100 against 150. The time then starts again from
    // 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choose(held, 0.5f), held) << "held " << 0.5 * (i + 1);
    EXPECT_EQ(read_float(slot_at(0) + R::held_time), 1.5f);
    EXPECT_EQ(choose(held, 0.5f), other);
    EXPECT_EQ(read_float(slot_at(0) + R::held_time), 0.0f);
    EXPECT_EQ(read_float(point + 8), 150.0f);

    // With the other target behind the craft, the fourth call still gives up the held one and
    // answers none instead of choosing it again.
    move_target(1, {0, 0, -150});
    for (int i = 0; i < 3; ++i) choose(held, 0.5f);
    EXPECT_EQ(choose(held, 0.5f), 0xFFFFu) << "without another candidate";
}

}  // namespace
