// The aim: turning toward the watched point and rolling like the watched
// orientation, looking toward a point, blends and their end, the timed
// switch and the free camera's take-over, the roll removal; the look-around
// of the current camera. GLM in double precision is the reference; the
// game's arcsine is a short series, so angles agree to its 2e-3.
#include "camera/tests/camera_fixture.h"
#include "records/mission_hud.h"
#include "tasks/tasks.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <random>

namespace {

using namespace camera_test;

// In radians. Checks that measure a roll allow three times this, 0.006.
constexpr double arcsine_error = 2e-3;
// The same in the game's angles, degrees.
constexpr double degree_error = arcsine_error * 180 / M_PI;
// The game's angles turn the other way round from GLM's.
constexpr double game_degrees(double radians) { return -radians * 180 / M_PI; }

// Drives the two routines under test, func_800455C8 and func_80046670, through planted game
// memory. Anchor and target start as identity matrices at the origin, so a test sets just the
// parts it varies.
class Aim : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        set_matrix(anchor_at, glm::dmat3(1), {0, 0, 0});
        set_matrix(target_at, glm::dmat3(1), {0, 0, 0});
    }

    // The time step travels as float bits in the third argument. Tests that depend on a timer pass
    // their own dt, since the default of 0.02 is small beside most planted times.
    void aim(std::uint32_t c, float dt = 0.02f) {
        set_args({view, c, bits(dt)});
        call(func_800455C8);
    }
    void look(std::uint32_t c, float dt) {
        set_args({c, bits(dt)});
        call(func_80046670);
    }
    glm::dvec3 column(std::uint32_t m, int j) const { return rotation(m)[j]; }

    // A watching camera of kind 2 at `at` with rotation r, its target matrix
    // of rotation s at `point`.
    std::uint32_t watcher(std::uint32_t mode, glm::dvec3 at, const glm::dmat3& r, glm::dvec3 point, const glm::dmat3& s, float weight) {
        // Uses the same preset record on each call, so tests that loop overwrite the fields set
        // here, while others, such as the centring ramp, keep their value from the previous round
        // unless the test sets them. Callers that need another kind change it afterwards.
        const std::uint32_t c = preset(1);
        set_flags(c, CameraRecord::flag_in_use);
        set_kind(c, CameraRecord::kind_offset, mode);
        write_u32(c + CameraRecord::target, target_at);
        set_matrix(target_at, s, point);
        set_matrix(c + CameraRecord::matrix, r, at);
        set_field(c, CameraRecord::roll_weight, weight);
        make_current(c);
        return c;
    }
    // Replaces the whole halfword, so flags set by an earlier call are gone.
    void set_player_flags(std::uint32_t f) { write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_flags, f); }
    void set_option(std::uint32_t o) { write_u32(CameraGlobals::option_words, o); }
    void press(std::uint32_t buttons) { write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, buttons); }
    void stick(float x, float y) {
        write_float(CameraGlobals::camera_stick_values, x);
        write_float(CameraGlobals::camera_stick_values + 4, y);
    }
};

// Rounding can carry the dot product of two nearly equal unit vectors just past 1, where acos
// gives NaN, hence the clamp. The result lies between 0 and pi and has no sign, so it shows how
// far a column turned but not which way.
double angle_of(glm::dvec3 a, glm::dvec3 b) { return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0, 1.0)); }

// One call has to finish the turn, whatever the starting rotation; there is no easing over several
// frames to allow for.
TEST_F(Aim, OneTurnTowardStepPointsTheThirdColumnAtThePoint) {
    // A fixed seed gives the same cases on each run, so the index printed on failure names a
    // repeatable one.
    std::mt19937 rng(83);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 0; n < 40; ++n) {
        // Yaw spans up to 3 radians either way, while pitch stays within 1.2, short of the quarter
        // turn where yaw and roll can no longer be told apart.
        const glm::dmat3 r = glm::dmat3(glm::eulerAngleYXZ(3 * u(rng), 1.2 * u(rng), u(rng)));
        const glm::dvec3 at(500 * u(rng), 500 * u(rng), 500 * u(rng));
        const glm::dvec3 point = at + glm::dvec3(300 * u(rng), 300 * u(rng), 300 * u(rng));
        // Weight 0 keeps the roll step out of the result, so the check on the third column
        // measures the turn by itself.
        const std::uint32_t c = watcher(1, at, r, point, glm::dmat3(1), 0.0f);
        aim(c);
        const glm::dvec3 want = glm::normalize(point - at);
        EXPECT_LT(angle_of(column(c + CameraRecord::matrix, 2), want), arcsine_error) << n;
        EXPECT_LT(glm::length(vec(c + CameraRecord::translation) - at), 1e-4) << "the turn keeps the translation";
    }
}

struct RollCase {
    const char* name;
    float weight;
    // A fraction of the starting angle: with 0.6 radians between the second columns, kept 0.5
    // expects 0.3 to remain.
    double kept;  // of the roll angle left after one step
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class Roll : public Aim, public ::testing::WithParamInterface<RollCase> {};

TEST_P(Roll, TurnsTheSecondColumnTowardTheWatchedOnesByTheWeight) {
    const RollCase& k = GetParam();
    const glm::dmat3 r = glm::dmat3(glm::eulerAngleYXZ(0.7, -0.3, 0.2));
    const double theta = 0.6;
    // The watched orientation is the camera's rolled about its third column.
    const glm::dmat3 s = glm::dmat3(glm::angleAxis(theta, r[2])) * r;
    const glm::dvec3 at(10, 20, 30);
    // The point lies straight ahead along the third column, so there is no turn to make and what
    // changes is the roll.
    const std::uint32_t c = watcher(1, at, r, at + 400.0 * r[2], s, k.weight);
    aim(c);
    const double left = angle_of(column(c + CameraRecord::matrix, 1), s[1]);
    EXPECT_NEAR(left, k.kept * theta, 3 * arcsine_error);
    EXPECT_LT(angle_of(column(c + CameraRecord::matrix, 2), r[2]), arcsine_error) << "the roll keeps the third column";
}

INSTANTIATE_TEST_SUITE_P(Cases, Roll,
                         ::testing::Values(RollCase{"full_weight_aligns", 1.0f, 0.0}, RollCase{"half_weight_turns_half", 0.5f, 0.5},
                                           RollCase{"no_weight_keeps", 0.0f, 1.0}),
                         [](const auto& info) { return info.param.name; });

// The smallest turn and roll: below them the matrix keeps every bit.
struct ThresholdCase {
    const char* name;
    double turn, roll;
    bool turned, rolled;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class Threshold : public Aim, public ::testing::WithParamInterface<ThresholdCase> {};

// The planted limits are 0.05 for the turn and 0.08 for the roll. The case both_small, at 0.03 and
// 0.06, stays under both, while 0.2 and 0.3 lie well above their own limit.
TEST_P(Threshold, SmallTurnsAndRollsAreNotApplied) {
    const ThresholdCase& k = GetParam();
    translated::testing::plant(
        rdram, {translated::testing::double_datum(CameraData::smallest_turn, 0.05, "ours: the cases turn below and above it"),
                translated::testing::double_datum(CameraData::smallest_roll, 0.08, "ours: the cases roll below and above it")});
    const glm::dmat3 r(1);
    const glm::dvec3 at(0, 0, 0);
    // Sine and cosine in the x-z plane place the point exactly k.turn radians away from the
    // camera's third column, which is +z for the identity.
    const glm::dvec3 point = 500.0 * glm::dvec3(std::sin(k.turn), 0, std::cos(k.turn));
    const glm::dmat3 s = glm::dmat3(glm::angleAxis(k.roll, glm::dvec3(0, 0, 1)));
    const std::uint32_t c = watcher(1, at, r, point, s, 1.0f);
    // 36 bytes are the nine floats of the rotation. Comparing bytes rather than values catches
    // even a rewrite that changes the last bit.
    const auto before = read_bytes(c + CameraRecord::matrix, 36);
    aim(c);
    // The bound 0.01 separates the outcomes: a skipped step leaves angle 0, and the smallest
    // applied one is 0.2.
    EXPECT_EQ(angle_of(column(c + CameraRecord::matrix, 2), {0, 0, 1}) > 0.01, k.turned);
    // A turn about y moves the first column as well, so either step is enough to move it.
    EXPECT_EQ(angle_of(column(c + CameraRecord::matrix, 0), glm::dvec3(1, 0, 0)) > 0.01, k.turned || k.rolled);
    if (!k.turned && !k.rolled) {
        EXPECT_EQ(read_bytes(c + CameraRecord::matrix, 36), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Threshold,
                         ::testing::Values(ThresholdCase{"both_small", 0.03, 0.06, false, false},
                                           ThresholdCase{"turn_only", 0.2, 0.0, true, false},
                                           ThresholdCase{"roll_only", 0.0, 0.3, false, true}),
                         [](const auto& info) { return info.param.name; });

// Establishes which factor scales the roll. The weight is 0.5 and the ramp 0.25, so the measured
// angle tells them apart: of 0.4 radians, the weight applies 0.2, the ramp 0.1, and no scaling the
// full 0.4.
TEST_F(Aim, RollWeightingFollowsTheCentringOptionButtonAndRamp) {
    struct Case {
        std::uint32_t option, buttons, player_flags;
        float ramp;
        double factor;  // of the measured roll applied
    };
    // A ramp above zero takes the weight out of use even when the button is up or held off; the
    // roll is then applied in full.
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.5},                                                              // the weight
        {option_centring, 0, 0, 0.0f, 0.5},                                                // enabled, not held, no ramp: the weight
        {option_centring, D::alternate_mask, 0, 0.25f, 0.25},                              // held with a ramp: the ramp
        {option_centring, D::alternate_mask, ObjectStateRecord::camera_buttons_held_off, 0.25f, 1.0},  // no weight at all
        {option_centring, 0, 0, 0.25f, 1.0},                                               // ramp left over, not held
    };
    const double theta = 0.4;
    for (const Case& k : cases) {
        // From the identity, the angle between the second column and +y is the roll that was
        // applied, not the roll left over as in the Roll cases.
        const glm::dmat3 r(1);
        const glm::dmat3 s = glm::dmat3(glm::angleAxis(theta, glm::dvec3(0, 0, 1)));
        const std::uint32_t c = watcher(1, {0, 0, 0}, r, {0, 0, 500}, s, 0.5f);
        set_option(k.option);
        press(static_cast<std::uint16_t>(k.buttons));
        set_player_flags(static_cast<std::uint16_t>(k.player_flags));
        // Planted directly, so the test does not depend on the routine that grows the ramp.
        set_field(c, CameraRecord::centring_ramp, k.ramp);
        aim(c);
        EXPECT_NEAR(angle_of(column(c + CameraRecord::matrix, 1), {0, 1, 0}), k.factor * theta, 3 * arcsine_error) << k.option << " " << k.ramp;
    }
}

// Looking toward a point: the arcsine of the unit direction's y and the
// angle of (-x, z), each times the constant set's scale.
TEST_F(Aim, LookingTowardAPointGivesTheArcsineAndAngleTimesTheScale) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 0; n < 20; ++n) {
        const glm::dvec3 at(100 * u(rng), 100 * u(rng), 100 * u(rng));
        const glm::dvec3 d(200 * u(rng), 150 * u(rng), 200 * u(rng));
        for (const std::uint32_t kind : {CameraRecord::kind_offset, CameraRecord::kind_attached}) {
            // The roll of 0.3 in the target's matrix is there to show which kind copies it; the
            // direction to the point does not depend on it.
            const std::uint32_t c = watcher(0, at, glm::dmat3(1), at + d, glm::dmat3(glm::eulerAngleYXZ(0.0, 0.0, 0.3)), 1.0f);
            // Replaces the kind set by watcher; mode 0 is the same for both, so the differences
            // checked below come from the kind.
            set_kind(c, kind, 0);
            aim(c);
            // The trip through vec3 rounds d to single precision before it is normalised, close to
            // what the game can hold.
            const glm::dvec3 e = glm::normalize(glm::dvec3(glm::vec3(d)));
            // The kinds read their scale from different planted constant sets, so a mix-up of the
            // two shows in the angles.
            const double scale = kind == CameraRecord::kind_offset ? D::point_look[2] : D::matrix_look[2];
            const glm::dvec3 a = vec(c + CameraRecord::angles);
            // The two-argument form covers the full circle. A point straight along +z gives 0 here
            // and 0 for the arcsine, so both angles are measured from the third axis.
            EXPECT_NEAR(a.x, glm::atan(-e.x, e.z) * scale, degree_error) << n << " kind " << kind;
            EXPECT_NEAR(a.y, glm::asin(e.y) * scale, degree_error) << n << " kind " << kind;
            // Kind 1 takes the watched matrix's roll, kinds 2 and 3 none.
            EXPECT_NEAR(a.z, kind == CameraRecord::kind_offset ? 0.0 : game_degrees(0.3), degree_error) << n;
        }
    }
}

// Mode 2 with a nonzero angle_source must end with the target's rotation itself, not with one
// computed by looking at the point.
TEST_F(Aim, ModeTwoWithTheCopyWordTakesTheWatchedMatrix) {
    const glm::dmat3 s = glm::dmat3(glm::eulerAngleYXZ(0.4, 0.1, -0.2));
    const std::uint32_t c = watcher(2, {0, 0, 0}, glm::dmat3(1), {5, 6, 7}, s, 1.0f);
    write_u32(c + CameraRecord::angle_source, 0x80600100u);
    set_vec(c + CameraRecord::target_offset, {0, 0, 10});
    aim(c);
    // The offset is given in the target's own axes, so s turns (0, 0, 10) before it is added to
    // (5, 6, 7). The result is rounded to float for comparison.
    const glm::dvec3 p = glm::dvec3(glm::vec3(glm::dvec3(5, 6, 7) + s * glm::dvec3(0, 0, 10)));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::length(column(c + CameraRecord::matrix, i) - s[i]), 0.0, 1e-6);
    EXPECT_NEAR(glm::length(vec(c + CameraRecord::position) - p), 0.0, 1e-4) << "the watched point, split into the position";
}

// Sets up a blend camera from the special bank between two presets with clearly different
// matrices. With a duration of 2, an elapsed time of 0.5 means the fraction 0.25.
class Blend : public Aim {
protected:
    std::uint32_t a = preset(0), b = preset(3), c = special(0);
    void SetUp() override {
        Aim::SetUp();
        for (std::uint32_t k : {a, b, c}) set_flags(k, CameraRecord::flag_in_use);
        set_kind(c, CameraRecord::kind_blend, 0);
        write_u32(c + CameraRecord::blend_source, a);
        write_u32(c + CameraRecord::blend_destination, b);
        set_field(c, CameraRecord::blend_duration, 2.0f);
        set_matrix(a + CameraRecord::matrix, glm::dmat3(glm::eulerAngleYXZ(0.5, 0.2, 0.1)), {1, 2, 3});
        set_matrix(b + CameraRecord::matrix, glm::dmat3(glm::eulerAngleYXZ(-0.5, -0.1, 0.3)), {4, 5, 6});
        make_current(c);
    }
};

// Elapsed 1.0 of 2.0 would be half way, so an exact copy of the source can only come from the
// delay, which at 0.25 is longer than the step of 0.02. The 48 bytes take in the translation.
TEST_F(Blend, APositiveDelayShowsExactlyTheSourceMatrix) {
    set_field(c, CameraRecord::blend_delay, 0.25f);
    set_field(c, CameraRecord::blend_elapsed, 1.0f);
    aim(c);
    EXPECT_EQ(read_bytes(c + CameraRecord::matrix, 48), read_bytes(a + CameraRecord::matrix, 48));
}

// The fraction is expected to be exactly 0.25, so aim has to use the elapsed time as stored;
// adding the step of 0.02 first would give 0.26.
TEST_F(Blend, BetweenDifferentEndsTheAnglesAreInterpolatedByTheFraction) {
    set_field(c, CameraRecord::blend_elapsed, 0.5f);
    aim(c);
    ASSERT_EQ(count("angle_blend"), 1u);
    for (const auto& call : stand_ins.log()) {
        if (call.name != "angle_blend") continue;
        EXPECT_EQ(call.a[2], bits(0.25f)) << "a2 is the fraction";
        EXPECT_EQ(call.a[3], c + CameraRecord::angles) << "a3 is the angle triple to fill";
    }
    const glm::dvec3 got = vec(c + CameraRecord::angles);
    // The ends' angles are their matrices' in the game's degrees.
    EXPECT_NEAR(got.x, game_degrees(0.5 + 0.25 * (-1.0)), degree_error);
    EXPECT_NEAR(got.y, game_degrees(0.2 + 0.25 * (-0.3)), degree_error);
    EXPECT_NEAR(got.z, game_degrees(0.1 + 0.25 * 0.2), degree_error);
    // The blend is still under way, so the blend camera has to stay the current one.
    EXPECT_EQ(current(), c);
}

// When both ends are of kind_offset and share a target, the angle interpolation must not run at
// all. The ends get different target offsets so that the result shows whose point was looked at.
TEST_F(Blend, TwoKindTwoEndsWatchingOneMatrixBlendByLookingAtTheSourcesPoint) {
    for (std::uint32_t k : {a, b}) {
        set_kind(k, CameraRecord::kind_offset, 0);
        write_u32(k + CameraRecord::target, target_at);
    }
    set_matrix(target_at, glm::dmat3(glm::eulerAngleYXZ(1.0, 0.0, 0.0)), {100, 0, 0});
    set_vec(a + CameraRecord::target_offset, {0, 0, 50});
    set_vec(b + CameraRecord::target_offset, {0, 50, 0});
    set_matrix(c + CameraRecord::matrix, glm::dmat3(1), {0, 0, 0});
    // The third angle is the roll. A value of 10 lets the last check tell a kept roll from one
    // that was cleared.
    set_field(c, CameraRecord::angles + 8, 10.0f);
    set_field(c, CameraRecord::blend_elapsed, 0.5f);
    aim(c);
    EXPECT_EQ(count("angle_blend"), 0u);
    // Works out near (142.1, 0, 27.0), level with the camera at the origin, so the second angle
    // should be 0. The destination's point, (100, 50, 0), would give a clearly different one.
    const glm::dvec3 point = glm::dvec3(100, 0, 0) + glm::dmat3(glm::eulerAngleYXZ(1.0, 0.0, 0.0)) * glm::dvec3(0, 0, 50);
    const glm::dvec3 e = glm::normalize(point);
    const glm::dvec3 got = vec(c + CameraRecord::angles);
    EXPECT_NEAR(got.x, glm::atan(-e.x, e.z) * D::matrix_look[2], degree_error);
    EXPECT_NEAR(got.y, glm::asin(e.y) * D::matrix_look[2], degree_error);
    EXPECT_NEAR(got.z, 10.0, degree_error) << "its own roll kept";
}

// Elapsed equals duration, so the fraction is 1. The destination becomes current and keeps its
// list and its in-use flag; the source and the blend camera lose both.
TEST_F(Blend, AFractionAtTheEndHandsTheViewOverAndFreesBothListsOnce) {
    const std::uint32_t task = create(5);
    // Three separate lists on one task let the test follow each camera's handle on its own.
    const std::uint32_t list_c = call_v0(func_80037558, {0, task});
    const std::uint32_t list_a = call_v0(func_80037558, {0, task});
    const std::uint32_t list_b = call_v0(func_80037558, {0, task});
    write_u16(c + CameraRecord::watch_list, static_cast<std::uint16_t>(list_c));
    write_u16(a + CameraRecord::watch_list, static_cast<std::uint16_t>(list_a));
    write_u16(b + CameraRecord::watch_list, static_cast<std::uint16_t>(list_b));
    set_field(c, CameraRecord::blend_elapsed, 2.0f);
    aim(c);
    EXPECT_EQ(current(), b);
    EXPECT_EQ(read_u16(c + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    EXPECT_EQ(read_u16(a + CameraRecord::flags) & CameraRecord::flag_in_use, 0u);
    EXPECT_EQ(read_u16(b + CameraRecord::flags) & CameraRecord::flag_in_use, CameraRecord::flag_in_use);
    EXPECT_EQ(read_u16(c + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(read_u16(a + CameraRecord::watch_list), 0xFFFFu);
    EXPECT_EQ(read_u16(b + CameraRecord::watch_list), list_b);
    // Counts how often a handle occurs in the free chain, so 1 means freed exactly once and a
    // double release would not pass as a success.
    const auto freed = [&](std::uint32_t h) {
        const auto free_chain = chain(free_head());
        return std::count(free_chain.begin(), free_chain.end(), h);
    };
    EXPECT_EQ(freed(list_c), 1);
    EXPECT_EQ(freed(list_a), 1);
    EXPECT_EQ(freed(list_b), 0);
    // The second aim runs on a camera that has already ended. An unchanged head shows that no
    // further list was put on the chain.
    const std::uint32_t head = free_head();
    aim(c);
    EXPECT_EQ(free_head(), head) << "and nothing is freed twice";
    stand_ins.clear();
    // A whole frame then checks that the per-camera update skips the record once its in-use flag
    // is gone, seen by its matrix not being converted to angles.
    frame(0.02f);
    for (const auto& call : stand_ins.log()) {
        if (call.name == "to_angles") { EXPECT_NE(call.a[0], c + CameraRecord::matrix) << "the blend camera left the updates"; }
    }
}

// One timer case: the special slot, the tracking flag before and after, and the time left before a
// step of 0.25.
struct SwitchCase {
    const char* name;
    std::uint32_t slot;
    std::uint8_t tracking;
    float left;
    bool fires;
    bool with_name;  // the end gets the camera's name, else 0
    std::uint8_t tracking_after;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class TimedSwitch : public Aim, public ::testing::WithParamInterface<SwitchCase> {};

// The end of the scripted camera runs: with the camera's name, whose entry
// hands over to another scripted camera, it posts that one; with none it
// posts the end.
TEST_P(TimedSwitch, EndsTheScriptedCameraWhenTheTimerRunsOut) {
    const SwitchCase& k = GetParam();
    // NAME has NEXT as its follower, so an end that passes on the name posts another scripted
    // camera, while an end without a name has none to look up.
    plant_level({{.name = "NAME", .follow = "NEXT"}, {.name = "NEXT", .kind = CameraEntry::kind_camera}});
    const std::uint32_t c = special(k.slot);
    set_flags(c, CameraRecord::flag_in_use | CameraRecord::flag_timed_switch);
    write_u32(c + CameraRecord::switch_name, at["NAME.name"]);
    set_field(c, CameraRecord::switch_time, k.left);
    write_u8(CameraGlobals::camera_tracking_flag, k.tracking);
    // A bit planted beforehand must survive, which shows that events are added to the word rather
    // than replacing it.
    write_u32(CameraGlobals::mission_event_flags, 0x1);
    // The step decides the cases: 1.0 leaves 0.75 and nothing fires, 0.1 runs past zero, and 0.25
    // lands exactly on zero, which must fire as well.
    aim(c, 0.25f);
    if (k.fires && k.with_name) {
        EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x1u | CameraGlobals::event_scripted_camera);
        // The word holds the address of the follower's name inside NAME's entry, not the name of
        // the camera that ended.
        EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), at["NAME.follow"]);
    } else if (k.fires) {
        EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x1u | CameraGlobals::event_scripted_ended);
    } else {
        EXPECT_EQ(read_u32(CameraGlobals::mission_event_flags), 0x1u);
    }
    if (k.fires) {
        // On firing, the timer is set to the full period, so the remainder below zero is dropped
        // and the next frame does not fire again.
        EXPECT_EQ(field(c, CameraRecord::switch_time), D::switch_period);
    } else {
        EXPECT_EQ(field(c, CameraRecord::switch_time), k.left - 0.25f);
    }
    // The flag is cleared just in the case where slot 3 fires with it set. The same flag on slot 2
    // stays at 1, and there the name is still passed on.
    EXPECT_EQ(read_u8(CameraGlobals::camera_tracking_flag), k.tracking_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedSwitch,
    ::testing::Values(SwitchCase{"time_left", 2, 0, 1.0f, false, false, 0}, SwitchCase{"runs_out", 2, 0, 0.1f, true, true, 0},
                      SwitchCase{"exactly_zero", 2, 0, 0.25f, true, true, 0},
                      SwitchCase{"tracking_slot_with_flag", 3, 1, 0.1f, true, false, 0},
                      SwitchCase{"tracking_flag_other_slot", 2, 1, 0.1f, true, true, 1}),
    [](const auto& info) { return info.param.name; });

// Runs the 16 combinations of two bytes, the global flag and the camera's own flag. Either byte
// will do but both flags are needed, so 3 of the 16 take over.
TEST_F(Aim, TheFreeCameraTakesOverOnlyWithAByteTheFlagAndTheCameraFlag) {
    for (int bits = 0; bits < 16; ++bits) {
        const bool b5 = bits & 1, b6 = bits & 2, flag = bits & 4, may = bits & 8;
        const std::uint32_t c = preset(2);
        set_flags(c, CameraRecord::flag_in_use | (may ? CameraRecord::flag_may_go_free : 0));
        set_kind(c, CameraRecord::kind_free, 0);
        write_u8(CameraGlobals::free_camera_bytes, b5);
        write_u8(CameraGlobals::free_camera_bytes + 1, b6);
        write_u8(CameraGlobals::free_camera_flag, flag);
        // The log is cleared in each round, so the counts below belong to a single aim.
        stand_ins.clear();
        aim(c);
        const bool takes = (b5 || b6) && flag && may;
        // The path is read from the calls made: a take-over goes through rotation, and an ordinary
        // aim builds the matrix with from_angles.
        EXPECT_EQ(count("rotation"), takes ? 1u : 0u) << bits;
        EXPECT_EQ(count("from_angles"), takes ? 0u : 1u) << bits;
    }
}

// The camera's own flag removes the roll without the option. The option works on low slots and
// leaves the cockpit mode alone: slot 5 keeps its roll where preset slot 1 and special slot 3 lose
// theirs.
TEST_F(Aim, TheTailRemovesTheRollByFlagOrByOptionOnPresetsOutsideCockpit) {
    struct Case {
        std::uint32_t camera, flags, option, mode;
        bool removed;
    };
    const Case cases[] = {
        {preset(1), 0, 0, 0, false},
        {preset(1), CameraRecord::flag_no_roll, 0, 0, true},
        {preset(1), 0, option_no_preset_roll, 0, true},
        {preset(1), 0, option_no_preset_roll, CameraRecord::mode_cockpit, false},
        {preset(5), 0, option_no_preset_roll, 0, false},
        {special(3), 0, option_no_preset_roll, 0, true},  // slots count within each bank
    };
    for (const Case& k : cases) {
        set_flags(k.camera, CameraRecord::flag_in_use | k.flags);
        set_kind(k.camera, 5, k.mode);
        // The third angle, 40, is the roll to be removed or kept. The first is checked as well, so
        // that taking the roll out does not disturb it.
        set_vec(k.camera + CameraRecord::angles, {30, 20, 40});
        set_option(k.option);
        aim(k.camera);
        EXPECT_NEAR(field(k.camera, CameraRecord::angles + 8), k.removed ? 0.0 : 40.0, degree_error) << std::hex << k.camera << " " << k.flags;
        EXPECT_NEAR(field(k.camera, CameraRecord::angles), 30.0, degree_error);
    }
}

TEST_F(Aim, TheHoldFlagStopsTheAim) {
    const std::uint32_t c = preset(1);
    set_kind(c, 0, 0);
    set_flags(c, CameraRecord::flag_timed_switch);
    // The timer would run out within the step of 0.02, so an unchanged record shows that the hold
    // flag stops the countdown too, not just the turning.
    set_field(c, CameraRecord::switch_time, 0.01f);
    write_u8(CameraGlobals::camera_hold_flag, 1);
    const auto before = read_bytes(c, CameraRecord::size);
    aim(c);
    EXPECT_EQ(read_bytes(c, CameraRecord::size), before);
    EXPECT_TRUE(stand_ins.log().empty());
}

// ---- look-around ----

class Look : public Aim {
protected:
    std::uint32_t c = preset(1);
    void SetUp() override {
        Aim::SetUp();
        set_flags(c, CameraRecord::flag_in_use);
        set_kind(c, 0, 1);
        make_current(c);
        set_player_flags(ObjectStateRecord::camera_buttons_allowed);
        write_u32(c + CameraRecord::anchor, anchor_at);
    }
    void offsets(float yaw, float pitch) {
        set_field(c, CameraRecord::yaw, yaw);
        set_field(c, CameraRecord::pitch, pitch);
    }
};

// Stick and offsets before the call, and the offsets wanted after one step of 0.1.
struct SteerCase {
    const char* name;
    std::uint32_t mode, set;
    bool held;
    float x, y, yaw, pitch;
    float want_yaw, want_pitch;
};
void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }

class Steer : public Look, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Steer, FollowsTheStickWithinTheLimitsAndReturnsWithoutPassingZero) {
    const SteerCase& k = GetParam();
    set_kind(c, 0, k.mode);
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, static_cast<std::uint16_t>(k.set));
    // With this option on, cockpit mode 3 returns its offsets like the other modes, so one table
    // can serve both.
    set_option(option_cockpit_recentre);
    // Without the button the stick must have no effect; the case "returns" keeps it pushed over to
    // show that.
    press(k.held ? D::look_around_mask : 0);
    stick(k.x, k.y);
    offsets(k.yaw, k.pitch);
    look(c, 0.1f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::yaw), k.want_yaw);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::pitch), k.want_pitch);
}

// dt 0.1: the stick turns yaw by -1.5 x dt, pitch by 1.25 y dt; the return
// rates take 0.05 and 0.075 off the yaw from above and below, 0.1 and
// 0.025 off the pitch. Default limits 0.75, -0.5, 0.625; camera set 2 in
// cockpit mode 1.25, -0.375, 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Steer,
    ::testing::Values(
        SteerCase{"steer", 1, 0, true, 1.0f, 1.0f, 0.1f, 0.1f, 0.1f - 0.15f, 0.1f + 0.125f},
        SteerCase{"yaw_limited", 1, 0, true, -1.0f, 0.0f, 0.7f, 0.0f, 0.75f, 0.0f},
        SteerCase{"pitch_limited_above", 1, 0, true, 0.0f, 1.0f, 0.0f, 0.6f, 0.0f, 0.5f},
        SteerCase{"pitch_limited_below", 1, 0, true, 0.0f, -1.0f, 0.0f, -0.45f, 0.0f, -0.5f},
        SteerCase{"pitch_maximum_then_return", 2, 0, false, 0.0f, 0.0f, 0.0f, 0.7f, 0.0f, 0.525f},
        SteerCase{"steering_limits_the_resting_axis", 2, 0, true, 1.0f, 0.0f, 0.0f, 0.7f, -0.15f, 0.4f},
        SteerCase{"returns", 1, 0, false, 1.0f, 1.0f, 0.3f, -0.3f, 0.25f, -0.275f},
        SteerCase{"returns_from_below", 3, 0, false, 0.0f, 0.0f, -0.3f, 0.3f, -0.225f, 0.2f},
        SteerCase{"never_passes_zero", 1, 0, false, 0.0f, 0.0f, 0.01f, -0.01f, 0.0f, 0.0f},
        SteerCase{"held_axis_at_rest_returns", 1, 0, true, 1.0f, 0.0f, 0.0f, 0.3f, -0.15f, 0.2f},
        SteerCase{"cockpit_pitch_floor", 3, 2, true, 0.0f, -1.0f, 0.0f, -0.3f, 0.0f, -0.375f},
        SteerCase{"cockpit_pitch_maximum", 3, 2, true, 0.0f, 1.0f, 0.0f, 0.45f, 0.0f, 0.5f},
        SteerCase{"cockpit_yaw_limit", 3, 2, true, -1.0f, 0.0f, 1.2f, 0.0f, 1.25f, 0.0f},
        SteerCase{"other_modes_do_not_steer", 0, 0, true, 1.0f, 1.0f, 0.3f, 0.3f, 0.3f, 0.3f}),
    [](const auto& info) { return info.param.name; });

// Set 4 shifts the cockpit limits by 0.5, -0.25 and 0.25. The set stays at 4 for the second half,
// so going back to the defaults is due to the mode alone and the limits have to be written again
// on each call.
TEST_F(Look, LimitsComeFromTheCameraSetInCockpitModeOnly) {
    write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 4);
    set_kind(c, 0, 3);
    look(c, 0.1f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::yaw_limit), D::cockpit_limits[0] + 0.5f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::pitch_limit), D::cockpit_limits[1] - 0.25f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::pitch_maximum), D::cockpit_limits[2] + 0.25f);
    set_kind(c, 0, 1);
    look(c, 0.1f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::yaw_limit), D::default_limits[0]);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::pitch_limit), D::default_limits[1]);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::pitch_maximum), D::default_limits[2]);
}

// Offsets stay as they are in mode 3 with the option off. In mode 1 the same yaw goes from 0.2 to
// 0.15, one step of the return.
TEST_F(Look, WithoutTheRecentreOptionACockpitCameraKeepsItsOffsets) {
    set_kind(c, 0, 3);
    offsets(0.2f, 0.1f);
    set_option(0);
    look(c, 0.1f);
    EXPECT_EQ(field(c, CameraRecord::yaw), 0.2f);
    EXPECT_EQ(field(c, CameraRecord::pitch), 0.1f);
    set_kind(c, 0, 1);
    look(c, 0.1f);
    EXPECT_FLOAT_EQ(field(c, CameraRecord::yaw), 0.15f) << "outside cockpit mode they return";
}

// Each round breaks one condition and restores the other two, so a failure names its cause: 0 is
// the special flag, 1 the free camera, 2 the player's flag.
TEST_F(Look, NothingMovesForASpecialCameraTheFreeCameraOrAPlayerWithoutLookAround) {
    for (int k = 0; k < 3; ++k) {
        set_flags(c, CameraRecord::flag_in_use | (k == 0 ? CameraRecord::flag_special : 0));
        write_u8(CameraGlobals::free_camera_flag, k == 1);
        set_player_flags(k == 2 ? 0 : ObjectStateRecord::camera_buttons_allowed);
        offsets(0.3f, 0.3f);
        set_matrix(c + CameraRecord::matrix, glm::dmat3(glm::eulerAngleY(0.4)), {1, 2, 3});
        // The yaw of 0.3 would turn the matrix, so equal bytes show that the routine left before
        // applying it as well as before changing it.
        const auto before = read_bytes(c + CameraRecord::matrix, 48);
        look(c, 0.1f);
        EXPECT_EQ(field(c, CameraRecord::yaw), 0.3f) << k;
        EXPECT_EQ(read_bytes(c + CameraRecord::matrix, 48), before) << k;
    }
}

// The hold flag stops the matrix from turning in mode 1, but in mode 3 the rebuild from the anchor
// goes on even while it is set.
TEST_F(Look, TheMatrixTurnsByTheYawOrIsRebuiltFromTheAnchorInCockpitMode) {
    const glm::dmat3 own = glm::dmat3(glm::eulerAngleYXZ(0.3, 0.2, 0.0));
    const glm::dmat3 anchor = glm::dmat3(glm::eulerAngleYXZ(-0.6, 0.1, 0.2));
    set_matrix(anchor_at, anchor, {50, 60, 70});
    for (const bool hold : {false, true}) {
        for (const std::uint32_t mode : {1u, 3u}) {
            set_kind(c, 0, mode);
            set_option(0);
            write_u8(CameraGlobals::camera_hold_flag, hold);
            set_matrix(c + CameraRecord::matrix, own, {1, 2, 3});
            const auto before = read_bytes(c + CameraRecord::matrix, 48);
            offsets(0.25f, -0.125f);
            look(c, 0.1f);
            EXPECT_EQ(vec(c + CameraRecord::translation), glm::dvec3(1, 2, 3)) << "the translation is put back";
            if (mode == 1 && hold) {
                EXPECT_EQ(read_bytes(c + CameraRecord::matrix, 48), before);
                continue;
            }
            // Read back after the call, because the offsets return toward zero before they are
            // applied: in mode 1 a yaw of 0.25 has become 0.2 by then.
            const double yaw = field(c, CameraRecord::yaw), pitch = field(c, CameraRecord::pitch);
            // The offsets are the game's degrees, turning the other way round from GLM's.
            const double k = -M_PI / 180;
            // Multiplying on the right turns about the matrix's own axes. In mode 3 the camera's
            // former rotation plays no part, and in mode 1 the pitch is not applied.
            const glm::dmat3 want = mode == 3 ? anchor * glm::dmat3(glm::eulerAngleYXZ(k * yaw, k * pitch, 0.0))
                                              : own * glm::dmat3(glm::eulerAngleY(k * yaw));
            const glm::dmat3 got = rotation(c + CameraRecord::matrix);
            for (int i = 0; i < 3; ++i) EXPECT_LT(glm::length(got[i] - want[i]), 1e-5) << mode << hold << i;
        }
    }
}

// Forcing needs camera set 1, the first query true, and then either the second query or a
// countdown above 0. A negative countdown counts as run out.
TEST_F(Look, CameraSetOneInCockpitTakesTheForcedPitchWhenTheOverlaySaysSo) {
    // The countdown is a float in f0: a fraction of a second still counts.
    struct Case {
        std::uint32_t set, query, second;
        float countdown;
        bool forced;
    };
    const Case cases[] = {{1, 1, 0, 1.0f, true},  {1, 1, 0, 0.25f, true}, {1, 1, 1, 0.0f, true}, {1, 1, 0, 0.0f, false},
                          {1, 0, 1, 1.0f, false}, {2, 1, 1, 1.0f, false}, {1, 1, 0, -0.5f, false}};
    for (const Case& k : cases) {
        set_kind(c, 0, 3);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, static_cast<std::uint16_t>(k.set));
        world.cockpit_query = k.query;
        world.cockpit_second_query = k.second;
        // Has to come after the query fields are set, since it writes the state they describe into
        // game memory.
        world.plant_view_state(rdram);
        world.view_model_countdown = k.countdown;
        // With the option off, an unforced pitch stays at 0.25 instead of returning, so the check
        // can compare exactly.
        set_option(0);
        offsets(0.0f, 0.25f);
        look(c, 0.1f);
        EXPECT_EQ(field(c, CameraRecord::pitch), k.forced ? D::forced_pitch : 0.25f) << k.set << k.query << k.second << k.countdown;
    }
}

// The same with the view model's own reader answering: the countdown the
// view model task publishes forces the pitch while it is above 0.
class LookWithTheViewModel : public Look {
protected:
    // Set in the constructor because the test framework runs SetUp after it, so the choice is in
    // place before the fixture is built up.
    LookWithTheViewModel() { world.real_view_model_countdown = true; }
};

TEST_F(LookWithTheViewModel, TheViewModelsPublishedCountdownForcesThePitch) {
    struct Case {
        float countdown;
        bool forced;
    };
    // 1e-30 would vanish if the countdown were cut to an integer, and -0.0 compares equal to 0, so
    // a test of the bits against zero would force the pitch wrongly.
    for (const Case& k : {Case{0.25f, true}, Case{1e-30f, true}, Case{0.0f, false}, Case{-0.0f, false}}) {
        set_kind(c, 0, 3);
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set, 1);
        world.cockpit_query = 1;
        world.cockpit_second_query = 0;
        world.plant_view_state(rdram);
        world.view_model_countdown = 5.0f;  // the stand-in's, not heard
        write_float(ViewModelData::countdown, k.countdown);
        set_option(0);
        offsets(0.0f, 0.25f);
        look(c, 0.1f);
        EXPECT_EQ(field(c, CameraRecord::pitch), k.forced ? D::forced_pitch : 0.25f) << k.countdown;
    }
}

}  // namespace
