// Target selection over the real task system: the eleven modes' groups for
// either side of the chooser, the first-destroyed stop, ties, the cones,
// the fallback pass, the modes of the link itself, a named target, the
// player check's draws (from the Python model of the generator) and the
// pick phase, and the link's slot made anew on every choice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "records/level.h"

namespace {

using namespace mission_objects_testing;
using L = TargetLink;

// Runs whole target choices on tasks placed in the game's groups and checks which one ends up
// linked. SetUp fixes the cones, clears the timer and sets the player check's chances to zero; a
// test then places candidates, calls select with a mode and a fallback, and compares the link's
// handle with the target found through its slot. Tests of the random draws predict them from the
// seed and also check how far the seed moved, so an extra or missing draw shows up. The order in
// which candidates are placed matters, as ties and destroyed tasks depend on it.
constexpr std::uint32_t name_text = MissionTest::scratch_start + 0x2000;

class Selection : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // A fatal failure in the base set-up returns here rather than skipping this body, so it
        // has to be tested before the link is written.
        if (HasFatalFailure()) return;
        // 60 degrees and 100 acquiring, 90 and 200 keeping; no draw of the
        // player check passes unless a test says so.
        write_float(link_ + L::acquire_cos, 0.5f);
        write_float(link_ + L::acquire_range, 100.0f);
        write_float(link_ + L::keep_cos, 0.0f);
        write_float(link_ + L::keep_range, 200.0f);
        // A timer already at 0 lets the first select choose at once instead of counting down.
        write_float(link_ + L::retarget_timer, 0.0f);
        write_u8(link_ + L::targeting_on, 1);
        write_u8(link_ + L::player_pick_phase, 0);
        set_chances(0, 0);
    }
    // The offset of 4 picks entry 1 of each table, the setting whose chances PlayerCheck takes. A
    // draw passes when r mod 100 is below the chance, so 0 never passes and 100 always does.
    void set_chances(std::int32_t player, std::int32_t keep) {
        write_u32(TargetingData::player_check_chance + 4, static_cast<std::uint32_t>(player));
        write_u32(TargetingData::keep_cone_chance + 4, static_cast<std::uint32_t>(keep));
    }
};

struct Candidate {
    std::uint32_t group;
    Point at;
    // Side 3 is neither 0 nor 1, so by default a candidate fails the side-0 filter of modes 7 to
    // 10.
    std::uint32_t side = 3;
    bool destroyed = false;
};

struct SelectionCase {
    const char* what;
    // A fallback of 6 means that no second pass is made.
    std::uint32_t mode, fallback;
    std::int16_t chooser_side;
    std::vector<Candidate> candidates;
    int expected;  // index into candidates, -1 none
    // Follows the mode of the last pass tried, not the outcome: mode 7 leaves 1 even when it links
    // nothing, and a fallback of 10 leaves 1 after a first pass in mode 1.
    std::uint32_t side0_flag;
};

void PrintTo(const SelectionCase& k, std::ostream* os) { *os << k.what; }

class Modes : public Selection, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Modes, LinkTheNearestCandidateOfTheirGroups) {
    const SelectionCase& k = GetParam();
    set_own_side(k.chooser_side);
    std::vector<std::uint32_t> tasks;
    for (const Candidate& c : k.candidates) {
        // Candidates join their groups in the order of the case's list, which decides ties and
        // where a destroyed task cuts a walk short.
        tasks.push_back(candidate(c.group, c.at, c.side));
        if (c.destroyed) mark_destroyed(tasks.back());
    }
    const std::uint32_t made = select(k.mode, k.fallback);
    if (k.expected < 0) {
        EXPECT_EQ(made, 0u);
        EXPECT_EQ(linked(), 0u);
        EXPECT_EQ(listed_target(), none);
    } else {
        const std::uint32_t want = tasks[static_cast<std::size_t>(k.expected)];
        EXPECT_EQ(made, 1u);
        EXPECT_EQ(linked(), 1u);
        EXPECT_EQ(target(), want);
        EXPECT_EQ(listed_target(), want) << "the link slot holds the target's record";
    }
    EXPECT_EQ(read_u8(link_ + L::target_on_side0), k.side0_flag);
    // The timer is set again whether or not a target was found, so a failed choice also waits
    // before the next.
    EXPECT_EQ(read_float(link_ + L::retarget_timer), retarget_interval);
}

constexpr std::int16_t side1 = 1, other = 3;
const Point ahead10{0, 0, 10}, ahead20{0, 0, 20}, ahead30{0, 0, 30}, ahead40{0, 0, 40};

// Modes 1, 2, 3 and 5 pick their group by the chooser's side, and 8 to 10 use the groups of 1 to 3
// with the side-0 filter. In the case of the destroyed task in mode 4, the candidate at 5 in group
// 13 lies behind the destroyed one and is never reached, so the one at 10 wins; group 5 is still
// walked. For the cone, {20, 0, 10} has cosine 10 / 22.4 = 0.45, below 0.5, and {0, 0, 100} passes
// because the range includes its edge.
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(
        SelectionCase{"mode 0 takes group 1's nearest", 0, 6, other, {{1, ahead30}, {1, ahead20}, {7, ahead10}}, 1, 0},
        SelectionCase{"mode 0 for side 1 too", 0, 6, side1, {{1, ahead30}, {1, ahead20}}, 1, 0},
        SelectionCase{"a group whose first task is destroyed yields nothing", 0, 6, other,
                      {{1, ahead30, 3, true}, {1, ahead20}}, -1, 0},
        SelectionCase{"a destroyed task ends its group's walk only", 4, 6, other,
                      {{13, ahead10}, {13, ahead20, 3, true}, {13, {0, 0, 5}}, {5, ahead30}}, 0, 0},
        SelectionCase{"equal distances keep the earlier", 0, 6, other, {{1, {10, 0, 20}}, {1, {-10, 0, 20}}}, 0, 0},
        SelectionCase{"mode 1 for side 1: group 9", 1, 6, side1, {{7, ahead10}, {9, ahead30}}, 1, 0},
        SelectionCase{"mode 1 otherwise: group 7", 1, 6, other, {{9, ahead10}, {7, ahead30}}, 1, 0},
        SelectionCase{"mode 2 for side 1: group 0", 2, 6, side1, {{5, ahead10}, {0, ahead30}}, 1, 0},
        SelectionCase{"mode 2 otherwise: group 5", 2, 6, other, {{0, ahead10}, {5, ahead30}}, 1, 0},
        SelectionCase{"mode 3 for side 1: group 8", 3, 6, side1, {{6, ahead10}, {8, ahead30}}, 1, 0},
        SelectionCase{"mode 3 otherwise: group 6", 3, 6, other, {{8, ahead10}, {6, ahead30}}, 1, 0},
        SelectionCase{"mode 4 takes the nearest of four groups", 4, 6, other,
                      {{13, ahead30}, {5, ahead40}, {7, ahead20}, {6, ahead10}, {12, {0, 0, 2}}}, 3, 0},
        SelectionCase{"mode 4 ties keep the earlier group", 4, 6, side1, {{8, ahead20}, {12, ahead20}}, 1, 0},
        SelectionCase{"mode 5 for side 1: group 12", 5, 6, side1, {{13, ahead10}, {12, ahead30}}, 1, 0},
        SelectionCase{"mode 5 otherwise: group 13", 5, 6, other, {{12, ahead10}, {13, ahead30}}, 1, 0},
        SelectionCase{"mode 7 takes side 0 only", 7, 6, other, {{1, ahead10, 2}, {1, ahead40, 0}}, 1, 1},
        SelectionCase{"mode 7 without a side-0 candidate", 7, 6, other, {{1, ahead10, 1}}, -1, 1},
        SelectionCase{"mode 8 for side 1: group 9, side 0", 8, 6, side1, {{9, ahead10, 1}, {9, ahead30, 0}}, 1, 1},
        SelectionCase{"mode 9 otherwise: group 5, side 0", 9, 6, other, {{5, ahead30, 0}, {0, ahead10, 0}}, 0, 1},
        SelectionCase{"mode 10 otherwise: group 6, side 0", 10, 6, other, {{6, ahead20, 0}}, 0, 1},
        SelectionCase{"out of range", 0, 6, other, {{1, {0, 0, 100.5f}}}, -1, 0},
        SelectionCase{"at the range's edge", 0, 6, other, {{1, {0, 0, 100}}}, 0, 0},
        SelectionCase{"behind", 0, 6, other, {{1, {0, 0, -20}}}, -1, 0},
        SelectionCase{"outside the cone", 0, 6, other, {{1, {20, 0, 10}}}, -1, 0},
        SelectionCase{"a candidate at the chooser's own position passes", 0, 6, other, {{1, {0, 0, 0}}}, 0, 0},
        SelectionCase{"the fallback is tried when nothing is found", 1, 3, other, {{6, ahead40}}, 0, 0},
        SelectionCase{"the fallback's side-0 filter counts", 1, 10, other, {{6, ahead40, 0}}, 0, 1},
        SelectionCase{"no fallback with 6", 1, 6, other, {{6, ahead40}}, -1, 0},
        SelectionCase{"the fallback is not tried when a candidate is found", 1, 3, other, {{7, ahead40}, {6, ahead10}}, 0, 0}));

TEST_F(Selection, ModeSixDropsTheLinkAndReturnsZero) {
    const std::uint32_t t = candidate(1, ahead20);
    ASSERT_EQ(select(0, 6), 1u);
    // Counted while the link exists, so it includes the link's own slot, and the drop must lower
    // it by exactly one.
    const std::size_t children = links_of(record_of(t)).size();
    // The fallback 0 would find t in group 1; the answer of 0 shows that mode 6 ends the choice
    // without trying it.
    EXPECT_EQ(select(6, 0), 0u);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(target(), none);
    EXPECT_EQ(read_u16(link_ + L::link_slot), none);
    EXPECT_EQ(links_of(record_of(t)).size(), children - 1) << "the link slot left the target's children";
    EXPECT_EQ(listed_target(), none);
}

TEST_F(Selection, TheLinksOwnModesReplaceTheCallersUnlessSix) {
    const std::uint32_t in1 = candidate(1, ahead30);
    const std::uint32_t in6 = candidate(6, ahead20);
    // The caller's mode 1 would search group 7, which is empty here, so finding in1 proves that
    // the link's mode 0 was used.
    write_u8(link_ + L::target_mode, 0);
    EXPECT_EQ(select(1, 6), 1u);
    EXPECT_EQ(target(), in1) << "the link's mode 0 replaces the caller's 1";
    write_u8(link_ + L::target_mode, 1);
    // The link's mode 1 finds nothing in group 7, which forces the fallback pass that the next two
    // calls are about.
    write_u8(link_ + L::fallback_mode, 6);
    EXPECT_EQ(select(0, 3), 1u);
    EXPECT_EQ(target(), in6) << "a fallback mode of 6 leaves the caller's 3";
    write_u8(link_ + L::fallback_mode, 0);
    EXPECT_EQ(select(0, 3), 1u);
    EXPECT_EQ(target(), in1);
}

// The handle is the same whether a link was kept or remade, so the test looks at the order of the
// target's children instead.
TEST_F(Selection, ReselectingTheCurrentTargetMakesANewLink) {
    const std::uint32_t t = candidate(1, ahead20);
    ASSERT_EQ(select(0, 6), 1u);
    // A child the target takes after the link: a link made anew comes after it.
    const std::uint32_t later = call_v0(func_80035A54, {heads_[20], record_of(t)});
    ASSERT_EQ(links_of(record_of(t)).back(), later);
    ASSERT_EQ(select(0, 6), 1u);
    EXPECT_EQ(target(), t);
    EXPECT_EQ(links_of(record_of(t)).back(), read_u16(link_ + L::link_slot)) << "the old link was dropped and made again";
    EXPECT_EQ(listed_target(), t);
}

TEST_F(Selection, NothingFoundDropsTheCurrentLink) {
    const std::uint32_t t = candidate(1, ahead20);
    ASSERT_EQ(select(0, 6), 1u);
    // Offset 8 is z. Moving the body to 500 puts it past the acquisition range of 100, and the
    // current target gets no exemption from that check.
    write_float(body_of(t) + ObjectBody::position + 8, 500.0f);
    EXPECT_EQ(select(0, 6), 0u);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(listed_target(), none);
}

TEST_F(Selection, ATargetWithSixteenChildrenIsNotLinked) {
    // This candidate would pass mode 0 in range and cone, so only the full child table can make
    // the choice fail. No handle may be stored without a slot.
    const std::uint32_t t = candidate(1, ahead20);
    std::vector<std::uint32_t> extra;
    while (links_of(record_of(t)).size() < GameTaskRecord::max_links) extra.push_back(call_v0(func_80035A54, {heads_[20], record_of(t)}));
    EXPECT_EQ(select(0, 6), 0u);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(target(), none);
    EXPECT_EQ(read_u16(link_ + L::link_slot), none);
}

TEST_F(Selection, AChooserWithoutAListLinksNothing) {
    candidate(1, ahead20);
    // With no list to hang a slot on, the choice must fail as a whole: neither the linked byte nor
    // the handle may be set, although a candidate is in reach.
    write_u16(link_ + L::target_list, static_cast<std::uint16_t>(none));
    EXPECT_EQ(select(0, 6), 0u);
    EXPECT_EQ(linked(), 0u);
    set_args({block_});
    call_game(ovl0_func_800E44EC);
    EXPECT_EQ(v0(), none);
}

TEST_F(Selection, TargetingOffLeavesTheTimerAndTheLink) {
    candidate(1, ahead20);
    write_u8(link_ + L::targeting_on, 0);
    write_float(link_ + L::retarget_timer, 1.0f);
    // The 5 seconds passed in would run the timer of 1 out; it stays at 1, so targeting is tested
    // before the timer is touched.
    EXPECT_EQ(select(0, 6, 5.0f), 0u);
    EXPECT_EQ(read_float(link_ + L::retarget_timer), 1.0f);
    EXPECT_EQ(linked(), 0u);
}

TEST_F(Selection, TheTimerCountsDownBeforeAChoice) {
    candidate(1, ahead20);
    write_float(link_ + L::retarget_timer, 1.0f);
    // 1 - 0.25 leaves 0.75, and taking off 0.75 more gives exactly 0. These values are exact in
    // binary, so EXPECT_EQ on floats holds.
    EXPECT_EQ(select(0, 6, 0.25f), 0u);
    EXPECT_EQ(read_float(link_ + L::retarget_timer), 0.75f);
    EXPECT_EQ(linked(), 0u);
    EXPECT_EQ(select(0, 6, 0.75f), 1u) << "at 0 it chooses";
    EXPECT_EQ(read_float(link_ + L::retarget_timer), retarget_interval);
}

TEST_F(Selection, ANamedLiveTargetIsLinkedOutOfRangeAndBehind) {
    LevelPlan plan;
    plan.entries.push_back(named_object("tower"));
    const std::uint32_t size = mission_level_size(plan);
    // The level is written into a block from the game's heap, sized from the plan beforehand and
    // given back at the end of the test.
    const std::uint32_t file = call_v0(func_800020C0, {size, 1});
    ASSERT_NE(file, 0u);
    const PlantedLevel level = write_mission_level(rdram, file, plan);
    const std::uint32_t spawn = level.named.at("tower");
    // Out of reach three ways: group 20 is not one that mode 0 walks, and z = -5000 is both behind
    // and past the range. Only the name can lead to it.
    const std::uint32_t t = candidate(20, {0, 0, -5000});
    const std::uint32_t in_cone = candidate(1, ahead10);
    // The name leads to a level record, and this handle leads from the record to the live task;
    // without it the name finds no target.
    write_u16(spawn + LevelObjectRecord::live_handle, static_cast<std::uint16_t>(t));
    write_cstring(name_text, "tower");
    write_u32(link_ + L::target_name, name_text);
    EXPECT_EQ(select(0, 6), 1u);
    EXPECT_EQ(target(), t);
    mark_destroyed(t);
    EXPECT_EQ(select(0, 6), 1u) << "a destroyed named target gives way to the scan";
    EXPECT_EQ(target(), in_cone);
    write_u16(spawn + LevelObjectRecord::live_handle, static_cast<std::uint16_t>(none));
    EXPECT_EQ(select(0, 6), 1u);
    EXPECT_EQ(target(), in_cone);
    // Drops the link before the level's block is freed.
    select(6, 6);
    call_v0(func_8000227C, {file});
}

// The player check of a side-1 chooser in modes 1 to 5: a first draw only
// when something was found, a second always; (r mod 100) below each
// setting's chance takes the player's group, the keep cone's replacing the
// best at once.
struct PlayerCheckCase {
    const char* what;
    std::uint32_t seed;
    bool found;        // a group-9 candidate nearer than the player
    Point player_at;
    // Checked against the modelled draws before the game runs, so a wrongly chosen seed fails as a
    // bad case and not as a wrong selection.
    bool expect_player;
};

void PrintTo(const PlayerCheckCase& k, std::ostream* os) { *os << k.what << ", seed " << k.seed << (k.found ? ", found" : ""); }

class PlayerCheck : public Selection, public ::testing::WithParamInterface<PlayerCheckCase> {};

TEST_P(PlayerCheck, TakesThePlayersGroupByTheDraws) {
    const PlayerCheckCase& k = GetParam();
    set_own_side(side1);
    set_chances(player_chance[1], keep_chance[1]);
    const std::uint32_t player = candidate(0, k.player_at, 0);
    set_player(player);
    // At distance 10 it is nearer than any of the cases' players. It is on side 0 too, yet the
    // side-0 flag is expected to be 0 when it is linked: the flag does not come from the target's
    // side.
    const std::uint32_t other9 = k.found ? candidate(9, ahead10, 0) : none;
    write_u32(random_seed, k.seed);
    const std::vector<std::uint32_t> r = model_draws(k.seed, 2);
    // With nothing found no first draw is made, so the keep draw is then r[0] instead of r[1].
    const bool first = k.found ? static_cast<std::int32_t>(r[0] % 100) < player_chance[1] : true;
    const bool keep = static_cast<std::int32_t>(r[k.found ? 1 : 0] % 100) < keep_chance[1];
    // Leaves y out, which holds because the cases place the player at y = 0.
    const float d = std::sqrt(k.player_at.x * k.player_at.x + k.player_at.z * k.player_at.z);
    const bool in_acquire = d <= 100.0f && k.player_at.z / d >= 0.5f;
    const bool in_keep = d <= 200.0f && k.player_at.z / d >= 0.0f;
    // A passing keep draw takes the player even over a nearer find. Otherwise the player must also
    // be nearer: at 50 against a find at 10 it loses, but with nothing found it wins in the
    // acquisition cone.
    const bool model_player = keep ? in_keep : (first && in_acquire && (!k.found || d < 10.0f));
    ASSERT_EQ(model_player, k.expect_player) << k.what << ": the case's draws do not give what it is named for";
    select(1, 6);
    EXPECT_EQ(linked() ? target() : none, k.expect_player ? player : (k.found ? other9 : none)) << k.what;
    EXPECT_EQ(listed_target(), linked() ? target() : none);
    EXPECT_EQ(read_u8(link_ + L::target_on_side0), k.expect_player ? 1u : 0u);
    // The draws taken: as many as the check makes.
    std::uint32_t seed = k.seed;
    // Each draw multiplies the seed once, wrapping at 32 bits: two steps when something was found,
    // one when nothing was.
    for (int i = 0; i < (k.found ? 2 : 1); ++i) seed *= 0xA8351D63u;
    EXPECT_EQ(read_u32(random_seed), seed) << "draws taken";
    // The player chosen starts the pick phase, with its own delay.
    EXPECT_EQ(read_u8(link_ + L::player_pick_phase), k.expect_player ? 1u : 0u);
    EXPECT_EQ(read_float(link_ + L::retarget_timer), k.expect_player ? player_pick_delay : retarget_interval);
}

// Seeds whose draws (the Python model's, checked by each case) fall either
// side of the chances, 20 and 15 percent in setting 1.
INSTANTIATE_TEST_SUITE_P(
    Draws, PlayerCheck,
    ::testing::Values(PlayerCheckCase{"the keep cone's draw replaces a nearer find", 680, true, {0, 0, 50}, true},
                      PlayerCheckCase{"a nearer find stays", 1, true, {0, 0, 50}, false},
                      PlayerCheckCase{"nothing found takes the player in the acquisition cone", 1, false, {0, 0, 50}, true},
                      PlayerCheckCase{"the keep cone reaches past the acquisition range", 680, true, {0, 0, 150}, true},
                      PlayerCheckCase{"past the acquisition range without the keep draw", 98, true, {0, 0, 150}, false},
                      PlayerCheckCase{"nothing found, the keep draw", 486, false, {0, 0, 150}, true},
                      PlayerCheckCase{"nothing found, out of the acquisition range", 1, false, {0, 0, 150}, false}));

TEST_F(Selection, NoPlayerCheckForOtherSidesOrSkippingModes) {
    // At 100 percent each draw would pass, and the player at 30 is nearer than the candidates at
    // 40. If the check ran at all, both the target and the seed would show it.
    set_chances(100, 100);
    const std::uint32_t player = candidate(0, ahead30, 0);
    set_player(player);
    const std::uint32_t in7 = candidate(7, ahead40);
    const std::uint32_t seed = 0x5555u;
    write_u32(random_seed, seed);
    set_own_side(other);
    EXPECT_EQ(select(1, 6), 1u);
    EXPECT_EQ(target(), in7);
    set_own_side(side1);
    // Added only now, since mode 0 looks in group 1 and not in group 7.
    const std::uint32_t in1 = candidate(1, ahead40);
    EXPECT_EQ(select(0, 6), 1u);
    EXPECT_EQ(target(), in1) << "mode 0 skips the check";
    EXPECT_EQ(read_u32(random_seed), seed) << "no draw";
}

TEST_F(Selection, ThePickPhaseAlternatesAfterThePlayerWasChosen) {
    // The player stands in group 1, so mode 0 finds it as an ordinary candidate; with the chances
    // at zero, the pick phase here owes nothing to the draws.
    const std::uint32_t player = candidate(1, ahead30, 0);
    set_player(player);
    std::vector<std::uint32_t> phases;
    std::vector<float> timers;
    for (int i = 0; i < 4; ++i) {
        select(0, 6);
        phases.push_back(read_u8(link_ + L::player_pick_phase));
        timers.push_back(read_float(link_ + L::retarget_timer));
        // Written after the choice, so it counts for the next round: the second finds the player
        // out of range at 500, the third and fourth have it back at 30.
        write_u32(body_of(player) + ObjectBody::position + 8, fbits(i == 0 ? 500.0f : 30.0f));
    }
    // The fourth round returns to 0 with the player in reach, so phase 1 gives way to 0 whether or
    // not the player could be chosen again.
    EXPECT_EQ(phases, (std::vector<std::uint32_t>{1, 0, 1, 0}));
    // The round that returns the phase to 0 also waits the player's delay, not the usual
    // retarget_interval.
    EXPECT_EQ(timers, (std::vector<float>{player_pick_delay, player_pick_delay, player_pick_delay, player_pick_delay}));
}

}  // namespace
