// Entering pursuit flight: the area a name finds (a box, a sphere, or none
// for an empty name, a missing name and a record of another kind), the
// speeds, the turn rate's limits, the reaction time and the probe sizes
// with their floors.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_level.h"
#include "heap/heap.h"
#include "mission_motion/tests/pursuit_fixture.h"

namespace {

using namespace mission_motion_testing;
using M = PursuitMotion;
using A = PursuitArea;
using E = PursuitEntryData;

using V = EntryValues;

constexpr std::uint32_t name_text = MissionTest::scratch_start + 0x3000;

// Adds a level file with three named areas to the pursuit bench, so that entry can look a name up.
// The file is allocated in the game's heap and must be given back in TearDown.
class PursuitEntry : public PursuitTest {
protected:
    void SetUp() override {
        PursuitTest::SetUp();
        if (HasFatalFailure()) return;
        // Moves the body from the base bench's place to the point that the cases without an area
        // expect as their origin, return point and home point.
        put(body + ObjectBody::position, {1, 2, 3});
        // The third record's kind, 5, is neither the box's nor the sphere's, so its name is found
        // but gives no area.
        const LevelPlan plan{{area("box", A::box_kind, {10, 20, 30}, 0, {100, 50, 200}),
                              area("ball", A::sphere_kind, {5, 6, 7}, 40, {}),
                              area("odd", 5, {70, 80, 90}, 9, {1, 1, 1})},
                             {}};
        level_file_ = call_v0(func_800020C0, {translated::testing::mission_level_size(plan), 0});
        ASSERT_NE(level_file_, 0u);
        translated::testing::write_mission_level(rdram, level_file_, plan);
    }
    void TearDown() override {
        // level_file_ is still zero when SetUp stopped early, and then there is nothing to give
        // back.
        if (rdram != nullptr && level_file_ != 0) call_v0(func_8000227C, {level_file_});
        PursuitTest::TearDown();
    }
    static PlannedRecord area(const std::string& name, std::uint32_t kind, Point origin, float radius, Point extent) {
        PlannedRecord r = translated::testing::named_object(name, 1);
        // The kind is one byte, but the plan holds halfwords: the offset is rounded down to an
        // even one and the value shifted to the high byte, the first in big-endian order. Kind 5
        // becomes 0x0500.
        r.halves[A::kind & ~1u] = static_cast<std::uint16_t>(kind << 8);
        r.floats[A::origin] = origin.x;
        r.floats[A::origin + 4] = origin.y;
        r.floats[A::origin + 8] = origin.z;
        r.floats[A::radius] = radius;
        r.floats[A::extent] = extent.x;
        r.floats[A::extent + 4] = extent.y;
        r.floats[A::extent + 8] = extent.z;
        return r;
    }
    // The fifth argument goes on the stack, as the MIPS calling convention has it after four
    // registers; the signed reaction keeps its bits. Every entry through here must return 1, with
    // or without an area.
    void enter(const std::string& name, float cruise, float turn, std::int32_t reaction) {
        write_cstring(name_text, name);
        set_args({block, name_text, fbits(cruise), fbits(turn)});
        set_stack_arg(0, static_cast<std::uint32_t>(reaction));
        call_game(ovl0_func_800E75B0);
        EXPECT_EQ(v0(), 1u);
    }
    void expect_point(std::uint32_t offset, Point p, const char* what) {
        EXPECT_FLOAT_EQ(motion_float(offset), p.x) << what;
        EXPECT_FLOAT_EQ(motion_float(offset + 4), p.y) << what;
        EXPECT_FLOAT_EQ(motion_float(offset + 8), p.z) << what;
    }
    std::uint32_t level_file_ = 0;
};

struct AreaCase {
    const char* name;
    std::uint32_t kind;
    Point origin, return_point;
    std::optional<Point> size;  // the whole extent, or the radius alone in x
    // Whether func_8003EED8 is called at all: an empty name skips it, while a name that finds
    // nothing still costs one call.
    bool looked_up;
};
// The quotes keep the empty name visible in a test's output.
std::ostream& operator<<(std::ostream& o, const AreaCase& c) { return o << "'" << c.name << "'"; }

// The trailing underscore keeps the suite apart from PursuitArea, the record that A stands for.
class PursuitArea_ : public PursuitEntry, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(PursuitArea_, TheNameGivesTheAreaAndTheReturnPoint) {
    const AreaCase& c = GetParam();
    std::vector<translated::testing::RecordedCall> lookups;
    {
        // The recorder lives in this inner scope, so it covers the entry alone; the calls are
        // copied out before it goes.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        enter(c.name, 12.0f, 4.0f, 0);
        lookups = recorder.named({"func_8003EED8"});
    }
    EXPECT_EQ(lookups.size(), c.looked_up ? 1u : 0u);
    EXPECT_EQ(mode(), MotionMode::pursuit);
    EXPECT_EQ(read_u16(field(M::area_kind)), c.kind);
    expect_point(M::area_origin, c.origin, "area origin");
    expect_point(M::return_point, c.return_point, "return point");
    expect_point(M::home_point, c.return_point, "home point");
    if (c.kind == A::box) expect_point(M::area_size, *c.size, "box size");
    if (c.kind == A::sphere) {
        EXPECT_FLOAT_EQ(motion_float(M::area_size), c.size->x);
        // The poison word is what the bench left in the block, so finding it again proves that
        // entry did not write here.
        EXPECT_EQ(read_u32(field(M::area_size + 4)), MissionTest::poison_word) << "only the radius is stored";
    }
    if (c.kind == A::none) {
        EXPECT_EQ(read_u32(field(M::area_size)), MissionTest::poison_word) << "no area has no size";
    }
}

// A box returns to its middle, origin plus half the extent: 10 + 50, 20 + 25, 30 + 100 give (60,
// 45, 130). A sphere returns to a quarter of its radius below its centre: 6 - 0.25 * 40 = -4 in y.
INSTANTIATE_TEST_SUITE_P(
    Names, PursuitArea_,
    ::testing::Values(AreaCase{"", A::none, {1, 2, 3}, {1, 2, 3}, std::nullopt, false},
                      AreaCase{"box", A::box, {10, 20, 30}, {60, 45, 130}, Point{100, 50, 200}, true},
                      AreaCase{"ball", A::sphere, {5, 6, 7}, {5, 6 - 0.25f * 40, 7}, Point{40, 0, 0}, true},
                      AreaCase{"odd", A::none, {1, 2, 3}, {1, 2, 3}, std::nullopt, true},
                      AreaCase{"missing", A::none, {1, 2, 3}, {1, 2, 3}, std::nullopt, true}));

TEST_F(PursuitEntry, SpeedsStartAtTheCruiseSpeedAndTheGridIsEmpty) {
    // A value of the test's own, so that the later check can tell a handle left alone from one
    // that entry cleared.
    write_u16(field(M::ahead_handle), 0x1234);
    enter("box", 12.0f, 4.0f, 0);
    for (std::uint32_t f : {M::cruise_speed, M::flight_speed, M::speed_goal}) EXPECT_FLOAT_EQ(motion_float(f), 12.0f);
    // Compared as raw words, so a negative zero would not pass.
    for (std::uint32_t f : {M::avoid_speed, M::chase_speed, M::wobble_time, M::chase_cooldown})
        EXPECT_EQ(read_u32(field(f)), 0u) << "field +" << f;
    EXPECT_FLOAT_EQ(motion_float(M::target_distance), V::first_distance);
    EXPECT_FLOAT_EQ(motion_float(M::last_aim_distance), V::first_distance);
    EXPECT_EQ(read_u16(field(M::returning)), 0u);
    EXPECT_EQ(read_u8(field(M::manoeuvring)), 0u);
    // The whole run of words is checked, zero but for two that hold 1.0, so a store to the wrong
    // word of the run shows up.
    for (std::uint32_t i = 0; i < M::entry_word_count; ++i) {
        const std::uint32_t at = M::entry_words + 4 * i;
        const bool one = at == M::entry_one_first || at == M::entry_one_second;
        EXPECT_EQ(read_u32(field(at)), one ? fbits(V::one) : 0u) << "word +" << at;
    }
    EXPECT_FLOAT_EQ(motion_float(M::probe_yaw_step), V::yaw_step);
    EXPECT_FLOAT_EQ(motion_float(M::probe_pitch_step), V::pitch_step);
    EXPECT_EQ(bytes(field(M::probe_grid), ProbeGrid::cells), std::vector<std::uint8_t>(ProbeGrid::cells, 0xFF));
    // What the mode fills before it reads.
    EXPECT_EQ(read_u16(field(M::ahead_handle)), 0x1234u);
    for (std::uint32_t f : {M::target_point, M::aim_point, M::manoeuvre_point, M::manoeuvre_timer, M::manoeuvre_hold})
        EXPECT_EQ(read_u32(field(f)), MissionTest::poison_word) << "field +" << f;
    EXPECT_EQ(read_u32(field(M::manoeuvre_frames)), MissionTest::poison_word);
}

struct TurnCase {
    float given, kept;
};
class TurnRate : public PursuitEntry, public ::testing::WithParamInterface<TurnCase> {};
// The rate is clamped to 2 through 8: 1 and -3 become 2, 9 becomes 8, and 2 and 5 stay. The
// configured and the current rate must both get the clamped value.
TEST_P(TurnRate, IsHeldWithinItsLimits) {
    enter("", 12.0f, GetParam().given, 0);
    EXPECT_FLOAT_EQ(motion_float(M::turn_rate), GetParam().kept);
    EXPECT_FLOAT_EQ(motion_float(M::turn_rate_now), GetParam().kept);
}
INSTANTIATE_TEST_SUITE_P(Rates, TurnRate,
                         ::testing::Values(TurnCase{1.0f, V::least_turn}, TurnCase{V::least_turn, V::least_turn},
                                           TurnCase{5.0f, 5.0f}, TurnCase{9.0f, V::most_turn},
                                           TurnCase{-3.0f, V::least_turn}));

struct ReactionCase {
    std::int32_t given;
    float reaction, rear_scale, length, clearance;
};
std::ostream& operator<<(std::ostream& o, const ReactionCase& c) { return o << c.given; }
class Reaction : public PursuitEntry, public ::testing::WithParamInterface<ReactionCase> {};
// The expected times are 1 - 0.5 * given and the rear scales 1 + 0.5 * given. The length is 40
// times the reaction time, and the clearance a twentieth of the length where no floor applies.
TEST_P(Reaction, SetsTheReactionTimeTheRearTurnScaleAndTheProbeSizes) {
    const ReactionCase& c = GetParam();
    enter("", 12.0f, 4.0f, c.given);
    EXPECT_FLOAT_EQ(motion_float(M::reaction_time), c.reaction);
    EXPECT_FLOAT_EQ(motion_float(M::rear_turn_scale), c.rear_scale);
    EXPECT_FLOAT_EQ(motion_float(M::probe_length), c.length);
    EXPECT_FLOAT_EQ(motion_float(M::probe_clearance), c.clearance);
}
// For 3 the time would be 1 - 1.5 = -0.5 and is held at 0.125. The length 0.125 * 40 = 5 is below
// the least of 10 and becomes 1, not 10; the clearance then becomes 0.75.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Reaction,
    ::testing::Values(
        // 0: one for both, the full probe.
        ReactionCase{0, V::one, V::one, V::length_per_reaction, 2.0f},
        // 1: half the time; a clearance of exactly one is kept.
        ReactionCase{1, 0.5f, 1.5f, 20.0f, 1.0f},
        // 3: the time at its floor, a probe below its least length and a
        // clearance below one replaced.
        ReactionCase{3, V::least_reaction, 2.5f, V::one, V::short_clearance},
        // -2: slower than one, the rear turn scale below one.
        ReactionCase{-2, 2.0f, 0.0f, 80.0f, 4.0f}));

}  // namespace
