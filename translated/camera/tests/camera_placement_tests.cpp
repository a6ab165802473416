// Placement by target kind, the orbit, the leashes and the free camera,
// against GLM and a double-precision evaluation of the chase law.
#include "camera/tests/camera_fixture.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace {

using namespace camera_test;

class Placement : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Both matrices start as the identity at the origin, so a test sets just the one it is
        // about.
        set_matrix(anchor_at, glm::dmat3(1), {0, 0, 0});
        set_matrix(target_at, glm::dmat3(1), {0, 0, 0});
    }

    // A chase camera at `from` after its anchor at `to`, already current.
    std::uint32_t chaser(glm::dvec3 from, glm::dvec3 to, float speed, float gain, float distance) {
        // Every call reuses the same preset and leaves its chase_step alone. A test that calls
        // this twice carries the step over unless it writes the field itself.
        const std::uint32_t c = preset(1);
        set_kind(c, CameraRecord::kind_chase, 1);
        write_u32(c + CameraRecord::anchor, anchor_at);
        set_matrix(anchor_at, glm::dmat3(1), to);
        set_vec(c + CameraRecord::position, from);
        set_field(c, CameraRecord::speed, speed);
        set_field(c, CameraRecord::gain, gain);
        set_field(c, CameraRecord::distance, distance);
        make_current(c);
        return c;
    }
};

TEST_F(Placement, AChaseCameraCloserThanTheSmallestDistanceLandsOnItsTarget) {
    const glm::dvec3 t(100.25, -50.5, 75.125);
    // The offset is 0.005 units long (0.004 and 0.003 as sides). An ordinary step at speed 900
    // would cover 18 units in 0.02, so landing exactly on the target shows the short cut was
    // taken. The comparison uses the anchor's stored floats, not t, to avoid rounding differences.
    const std::uint32_t c = chaser(t + glm::dvec3(0.004, 0.003, 0), t, 900.0f, 3.0f, 40.0f);
    place(c, 0.02f);
    EXPECT_EQ(vec(c + CameraRecord::position), vec(anchor_at + 36));
    EXPECT_EQ(vec(c + CameraRecord::translation), vec(anchor_at + 36));
}

TEST_F(Placement, BeyondTheErrorCapEveryDistanceAsksForTheSameSpeed) {
    // Speeds that differ from the wanted one by less than the step allows,
    // so that the wanted speed itself shows.
    std::vector<float> speeds;
    // At the cap the wanted speed is 1000, the largest error times the gain of 2. From 999.9 the
    // gap is 0.1, and half a second of it gives 0.05, well under the limit of dt times gain, which
    // is 1. All three distances therefore reach 999.95.
    for (double beyond : {0.0, 100.0, 5000.0}) {
        const double r = 40.0 + D::chase_largest_error + beyond;
        const std::uint32_t c = chaser({0, 0, 0}, {0, 0, r}, 999.9f, 2.0f, 40.0f);
        set_field(c, CameraRecord::chase_step, 0.5f);
        place(c, 0.5f);
        speeds.push_back(field(c, CameraRecord::speed));
    }
    EXPECT_EQ(speeds[0], 999.95f);
    EXPECT_EQ(speeds[1], speeds[0]);
    EXPECT_EQ(speeds[2], speeds[0]);
    // The error is now 100 below the cap, and 400 times 2 asks for 800. Speeding up is limited per
    // step, but slowing down is not: the result is cut to the wanted speed at once.
    const std::uint32_t c = chaser({0, 0, 0}, {0, 0, 40.0 + D::chase_largest_error - 100}, 999.9f, 2.0f, 40.0f);
    place(c, 0.5f);
    EXPECT_EQ(field(c, CameraRecord::speed), 800.0f) << "below the cap the speed falls to the one wanted";
}

TEST_F(Placement, TheFirstChaseFrameSetsTheStepAndALongerFrameMovesForTheExcessFirst) {
    const std::uint32_t c = chaser({0, 0, 0}, {0, 0, 1000}, 50.0f, 2.0f, 100.0f);
    place(c, 0.1f);
    EXPECT_EQ(field(c, CameraRecord::chase_step), 0.1f);
    // Read before the second frame, because the excess time is travelled at this speed. From 50,
    // with 1000 wanted, the first frame adds min(95, 0.2) and gives about 50.2.
    const float speed = field(c, CameraRecord::speed);
    const float z = float(vec(c + CameraRecord::position).z);
    stand_ins.clear();
    place(c, 0.3f);
    EXPECT_EQ(field(c, CameraRecord::chase_step), 0.1f) << "the smallest step seen";
    std::vector<std::uint32_t> scales;
    // The third argument of point_along is the length of the move as float bits. The expected
    // values repeat the same float arithmetic, so that the bits can match exactly.
    for (const auto& call : stand_ins.log()) {
        if (call.name == "point_along") scales.push_back(call.a[2]);
    }
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales[0], bits((0.3f - 0.1f) * speed)) << "the excess at the old speed";
    EXPECT_EQ(scales[1], bits(field(c, CameraRecord::speed) * 0.1f)) << "then one step of the law";
    EXPECT_GT(float(vec(c + CameraRecord::position).z), z + (0.3f - 0.1f) * speed);
    stand_ins.clear();
    // A shorter frame replaces the step, which never grows again: 0.1 stayed through the frame of
    // 0.3 and now drops to 0.05.
    place(c, 0.05f);
    EXPECT_EQ(field(c, CameraRecord::chase_step), 0.05f);
}

// The law as the game states it, evaluated in double precision.
struct ChaseModel {
    glm::dvec3 position;
    // A step of 0 means that no frame has run yet, so the first dt is taken whatever its size.
    double speed, gain, distance, step = 0;
    // Moves the model by one frame. The step is the smallest dt so far; time beyond it is spent
    // first, in a straight move at the old speed, and the speed law then runs for exactly one
    // step.
    void advance(glm::dvec3 target, double dt) {
        if (dt <= step || step == 0) {
            step = dt;
        } else {
            position += glm::normalize(target - position) * ((dt - step) * speed);
            dt = step;
        }
        // Measured again after the excess move, since that move has already shortened the
        // distance.
        const glm::dvec3 d = target - position;
        const double r = glm::length(d);
        if (r <= D::chase_smallest) {
            position = target;
            return;
        }
        // The absolute value makes a camera that is too close ask for speed as well: with distance
        // 60 and gain 4, both r = 40 and r = 80 want 80.
        const double wanted = std::min(std::fabs(r - distance), double(D::chase_largest_error)) * gain;
        const double k = wanted - speed;
        // The change is the gap times dt, limited to gain times dt. With speed 50, wanted 1000,
        // gain 2 and dt 0.1 that is min(95, 0.2) = 0.2. Changes under the smallest distance
        // constant are dropped to zero on the next line.
        double m = std::min(std::fabs(k) * dt, dt * gain);
        if (m < D::chase_smallest) m = 0;
        // The outer minimum keeps the speed from exceeding the wanted one, so a fall is immediate
        // while a rise is gradual.
        speed = std::min(k > 0 ? speed + m : speed - m, wanted);
        position += glm::normalize(d) * (speed * dt);
    }
};

TEST_F(Placement, AChaseAlongAScriptedPathFollowsTheLawInDoublePrecision) {
    ChaseModel model{{0, -20, -300}, 10.0, 4.0, 60.0};
    const std::uint32_t c = chaser(model.position, {0, 0, 0}, 10.0f, 4.0f, 60.0f);
    // Mixed frame lengths exercise both branches of the model. The second frame lowers the step to
    // 1/60, after which each frame of 1/30 or 1/20 has excess time to travel first.
    const float steps[] = {1.0f / 30, 1.0f / 60, 1.0f / 30, 1.0f / 20, 1.0f / 60};
    for (int i = 0; i < 240; ++i) {
        const double t = i / 30.0;
        const glm::dvec3 path(200 * std::sin(t * 0.7), 15 * std::cos(t * 1.3), 120 * t);
        set_matrix(anchor_at, glm::dmat3(1), path);
        const float dt = steps[i % 5];
        place(c, dt);
        // The model is given the anchor as stored in floats, not the double path, so both sides
        // chase the same point.
        model.advance(vec(anchor_at + 36), dt);
        const glm::dvec3 p = vec(c + CameraRecord::position);
        // The position may drift by 0.1 units over the whole run, whereas the speed is held to one
        // part in ten thousand, or 1e-4 when it is below 1.
        ASSERT_NEAR(p.x, model.position.x, 1e-4 * 1000) << "frame " << i;
        ASSERT_NEAR(p.y, model.position.y, 1e-4 * 1000) << "frame " << i;
        ASSERT_NEAR(p.z, model.position.z, 1e-4 * 1000) << "frame " << i;
        ASSERT_NEAR(field(c, CameraRecord::speed), model.speed, 1e-4 * std::max(1.0, model.speed)) << "frame " << i;
    }
    // Guards against a run that agrees merely because the camera hardly moved; it starts at 10.
    EXPECT_GT(model.speed, 20.0) << "the chase got going";
}

TEST_F(Placement, TheDestinationOfTheViewsBlendAsksForTheSpeedItWants) {
    const std::uint32_t c = chaser({0, 0, 0}, {0, 0, 300}, 10.0f, 2.0f, 100.0f);
    const std::uint32_t blend = special(0);
    set_kind(blend, CameraRecord::kind_blend, 0);
    write_u32(blend + CameraRecord::blend_destination, c);
    // Replaces c as the current camera, so c now counts as the place the view is blending to.
    make_current(blend);
    place(c, 0.1f);
    // The error of 200 times the gain of 2 is taken whole. The gradual law would have raised the
    // speed from 10 to just 10.2 in this frame.
    EXPECT_EQ(field(c, CameraRecord::speed), 400.0f);
    // At distance 0 the formula would ask for 100 times 2, so the expected 0 shows that being on
    // the target is handled separately.
    set_vec(c + CameraRecord::position, vec(anchor_at + 36));
    place(c, 0.1f);
    EXPECT_EQ(field(c, CameraRecord::speed), 0.0f) << "on its target it wants none";
}

struct BlendCase {
    const char* name;
    float elapsed, duration, delay;
    double fraction;  // NaN: the console's 0/0
    // False when the delay holds the camera: it keeps its old position and nothing is published.
    bool moved;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class Blend : public Placement, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blend, LerpsBetweenItsEndsWithTheFractionCapped) {
    const BlendCase& k = GetParam();
    const std::uint32_t c = special(0), a = preset(1), b = preset(2);
    set_kind(c, CameraRecord::kind_blend, 1);
    write_u32(c + CameraRecord::blend_source, a);
    write_u32(c + CameraRecord::blend_destination, b);
    set_vec(a + CameraRecord::translation, {10, 20, 30});
    set_vec(b + CameraRecord::translation, {110, -80, 230});
    // A position on neither end of the blend, so an untouched camera can be recognised.
    set_vec(c + CameraRecord::position, {7, 7, 7});
    set_field(c, CameraRecord::blend_elapsed, k.elapsed);
    set_field(c, CameraRecord::blend_duration, k.duration);
    set_field(c, CameraRecord::blend_delay, k.delay);
    make_current(c);
    place(c, 0.02f);
    const glm::dvec3 p = vec(c + CameraRecord::position);
    if (!k.moved) {
        EXPECT_EQ(p, glm::dvec3(7, 7, 7));
        EXPECT_FALSE(published());
        return;
    }
    if (std::isnan(k.fraction)) {
        EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z)) << "kept as the console has it";
    } else {
        // The second vector is destination minus source. At a fraction of 0.25 the point is (35,
        // -5, 80).
        const glm::dvec3 expected = glm::dvec3(10, 20, 30) + k.fraction * glm::dvec3(100, -100, 200);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 1e-4) << i;
    }
    EXPECT_TRUE(published()) << "the current camera's position is published";
}

// The fraction is elapsed over duration: 0.5 / 2 gives 0.25, and 3 / 2 is over the limit and takes
// the cap. A positive delay stops the blend, but a negative one does not and leaves the fraction
// alone, 1 / 2 = 0.5. With both at zero the division gives NaN, which passes through the cap into
// all three coordinates.
INSTANTIATE_TEST_SUITE_P(Cases, Blend,
                         ::testing::Values(BlendCase{"quarter", 0.5f, 2.0f, 0.0f, 0.25, true},
                                           BlendCase{"past_the_limit_takes_the_cap", 3.0f, 2.0f, 0.0f, D::blend_cap, true},
                                           BlendCase{"delay_keeps_it_still", 0.5f, 2.0f, 0.25f, 0, false},
                                           BlendCase{"negative_delay_moves", 1.0f, 2.0f, -0.5f, 0.5, true},
                                           BlendCase{"zero_duration_gives_nan", 0.0f, 0.0f, 0.0f, std::nan(""), true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Placement, OrbitPositionsAgreeWithGlm) {
    const std::uint32_t c = preset(1);
    set_kind(c, 5, CameraRecord::mode_orbit);
    write_u32(c + CameraRecord::target, target_at);
    set_matrix(target_at, glm::dmat3(1), {10, 20, 30});
    const double yaw = 0.7, pitch = -0.3, radius = 120;
    set_field(c, CameraRecord::yaw, float(yaw));
    set_field(c, CameraRecord::pitch, float(pitch));
    set_field(c, CameraRecord::distance, float(radius));
    set_field(c, CameraRecord::yaw_rate, 6.0f);
    set_field(c, CameraRecord::distance_rate, 10.0f);
    set_args({c, bits(0.5f)});
    call(func_80044468);
    const glm::dquat q = glm::angleAxis(yaw, glm::dvec3(0, 1, 0)) * glm::angleAxis(pitch, glm::dvec3(1, 0, 0));
    // The position uses the yaw from before this frame's turn but the radius after its growth: 120
    // + 10 * 0.5 = 125. The order matters, since the yaw advances by 3 radians in the same call.
    const glm::dvec3 expected = glm::dvec3(10, 20, 30) + q * glm::dvec3(0, 0, radius + 5);
    const glm::dvec3 p = vec(c + CameraRecord::position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], expected[i], 1e-3) << i;
    EXPECT_EQ(vec(c + CameraRecord::translation), p);
    EXPECT_EQ(field(c, CameraRecord::distance), 125.0f);
    // 0.7 + 6 * 0.5 = 3.7 is past pi, so one full turn is taken off, leaving about -2.58.
    EXPECT_NEAR(field(c, CameraRecord::yaw), yaw + 3.0 - 2 * M_PI, 1e-5) << "the yaw wraps into one period";
}

TEST_F(Placement, ANegativeOrbitRateShrinksToTheFloorAndStops) {
    const std::uint32_t c = preset(1);
    write_u32(c + CameraRecord::target, target_at);
    set_field(c, CameraRecord::distance, 60.0f);
    // 60 - 200 * 0.1 would be 40, which is under the floor. The radius is held at the floor, and
    // the rate is zeroed so that it does not keep pushing.
    set_field(c, CameraRecord::distance_rate, -200.0f);
    set_args({c, bits(0.1f)});
    call(func_80044468);
    EXPECT_EQ(field(c, CameraRecord::distance), D::orbit_smallest_radius);
    EXPECT_EQ(field(c, CameraRecord::distance_rate), 0.0f);
    // The call above zeroed the rate, so it is set again, this time small enough to stay above the
    // floor.
    set_field(c, CameraRecord::distance_rate, -1.0f);
    set_field(c, CameraRecord::distance, 60.0f);
    set_args({c, bits(0.1f)});
    call(func_80044468);
    EXPECT_EQ(field(c, CameraRecord::distance), 59.9f) << "above the floor the rate stays";
    EXPECT_EQ(field(c, CameraRecord::distance_rate), -1.0f);
}

TEST_F(Placement, TheFreeCameraFlagMovesOnlyBlendsAndTheHoldFlagMovesNothing) {
    const std::uint32_t free = preset(1), blend = special(0);
    set_vec(free + CameraRecord::angles, {0.5, 0, 0});
    set_kind(blend, CameraRecord::kind_blend, 1);
    set_field(blend, CameraRecord::blend_duration, 1.0f);
    write_u32(blend + CameraRecord::blend_source, preset(2));
    write_u32(blend + CameraRecord::blend_destination, preset(3));
    set_vec(preset(3) + CameraRecord::translation, {0, 0, 100});
    set_field(blend, CameraRecord::blend_elapsed, 0.5f);
    write_u8(CameraGlobals::free_camera_flag, 1);
    place(free, 0.02f);
    // Nothing was logged for the preset camera, so the flag stops its placement before any helper
    // is called.
    EXPECT_TRUE(stand_ins.log().empty());
    place(blend, 0.02f);
    EXPECT_EQ(vec(blend + CameraRecord::position), glm::dvec3(0, 0, 50));
    write_u8(CameraGlobals::free_camera_flag, 0);
    write_u8(CameraGlobals::camera_hold_flag, 1);
    stand_ins.clear();
    // The elapsed time moves on, so a placement would carry the blend past the halfway point.
    // Staying at 50 shows the hold flag stops blends as well.
    set_field(blend, CameraRecord::blend_elapsed, 1.0f);
    place(blend, 0.02f);
    place(free, 0.02f);
    EXPECT_TRUE(stand_ins.log().empty()) << "no placement and no terrain check";
    EXPECT_EQ(vec(blend + CameraRecord::position), glm::dvec3(0, 0, 50));
}

TEST_F(Placement, AttachedCamerasTakeTheAnchorOrItsFirstAngle) {
    const std::uint32_t c = preset(1);
    set_kind(c, CameraRecord::kind_attached, 1);
    write_u32(c + CameraRecord::anchor, anchor_at);
    const glm::dmat3 r(glm::eulerAngleYXZ(0.4, 0.3, 0.2));
    set_matrix(anchor_at, r, {5, 6, 7});
    place(c, 0.02f);
    EXPECT_EQ(rotation(c + CameraRecord::matrix), rotation(anchor_at));
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(5, 6, 7));
    // With this flag just the yaw of the anchor is kept: of the angles 0.4, 0.3 and 0.2, the last
    // two are dropped.
    set_flags(c, CameraRecord::flag_first_angle_only);
    set_vec(c + CameraRecord::offset, {0, 0, 10});
    place(c, 0.02f);
    const glm::dmat3 yaw_only(glm::eulerAngleY(0.4));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(rotation(c + CameraRecord::matrix)[j][i], yaw_only[j][i], 1e-5);
    // The offset is turned by the yaw before it is added: 10 along z becomes about (3.89, 0,
    // 9.21), which gives (8.89, 6, 16.21). It goes into the translation, while the position stays
    // on the anchor.
    const glm::dvec3 moved = glm::dvec3(5, 6, 7) + yaw_only * glm::dvec3(0, 0, 10);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(vec(c + CameraRecord::translation)[i], moved[i], 1e-4) << "the offset in its frame";
    const std::uint32_t angles = 0x80600100u;
    set_vec(angles, {1, 2, 3});
    // Once this address is set, the three angles are read from there and arrive unchanged.
    write_u32(c + CameraRecord::angle_source, angles);
    place(c, 0.02f);
    EXPECT_EQ(vec(c + CameraRecord::angles), glm::dvec3(1, 2, 3));
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(5, 6, 7));
}

struct LeashCase {
    const char* name;
    // The first and third cases differ in this value alone, so it is the facing, not the place,
    // that decides the side.
    double facing;  // the camera's yaw; the target faces +z
    glm::dvec3 start;
    glm::dvec3 expected;  // the position after the tail
};
void PrintTo(const LeashCase& c, std::ostream* os) { *os << c.name; }

class Leash : public Placement, public ::testing::WithParamInterface<LeashCase> {};

TEST_P(Leash, HoldsOnTheTargetsSideAndRestoresTheStartOnTheOther) {
    const LeashCase& k = GetParam();
    const std::uint32_t c = preset(1);
    set_flags(c, CameraRecord::flag_anchor_side);
    set_kind(c, CameraRecord::kind_chase, 1);
    write_u32(c + CameraRecord::anchor, anchor_at);
    // The anchor stands 50 units further along +z, so the chase itself moves the camera towards
    // the target at the origin before the leash is applied.
    set_matrix(anchor_at, glm::dmat3(1), k.start + glm::dvec3(0, 0, 50));
    write_u32(c + CameraRecord::target, target_at);
    set_matrix(target_at, glm::dmat3(1), {0, 0, 0});
    set_matrix(c + CameraRecord::matrix, glm::dmat3(glm::eulerAngleY(k.facing)), k.start);
    set_vec(c + CameraRecord::position, k.start);
    set_field(c, CameraRecord::speed, 100.0f);
    set_field(c, CameraRecord::gain, 1.0f);
    place(c, 0.1f);
    const glm::dvec3 p = vec(c + CameraRecord::position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], k.expected[i], 1e-3) << i;
    EXPECT_EQ(vec(c + CameraRecord::translation), p);
}

// The chase covers 5 units, as the middle case shows: -200 becomes -195. From -400 it would reach
// -395, which is outside the radius, so the camera is pulled in to -300. Facing the other way, the
// same move is undone and the camera is back at -400.
INSTANTIATE_TEST_SUITE_P(
    Cases, Leash,
    ::testing::Values(LeashCase{"same_side_beyond_the_radius", 0.2, {0, 0, -400}, {0, 0, -300}},
                      LeashCase{"same_side_within", 0.2, {0, 0, -200}, {0, 0, -195}},
                      LeashCase{"other_side_restores_the_start", M_PI, {0, 0, -400}, {0, 0, -400}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Placement, AStrayedSnapCameraTakesTheTargetMatrix) {
    const std::uint32_t c = preset(1);
    write_u32(c + CameraRecord::target, target_at);
    const glm::dmat3 r(glm::eulerAngleYXZ(-0.4, 0.1, 0.0));
    set_matrix(target_at, r, {1000, 0, 0});
    // The snap does not use this offset: the camera ends on the target's own position, (1000, 0,
    // 0).
    set_vec(c + CameraRecord::target_offset, {0, 0, -100});
    set_vec(c + CameraRecord::position, {-1500, 0, 0});
    // Another camera is current here, and the test still expects a published position.
    make_current(preset(2));
    place(c, 0.02f);
    EXPECT_EQ(rotation(c + CameraRecord::matrix), rotation(target_at));
    EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(1000, 0, 0));
    EXPECT_TRUE(published());
    // Either flag on its own stops the snap. The position is strayed again each time, because the
    // placement before the loop has already moved the camera.
    for (std::uint32_t flag : {CameraRecord::flag_special, CameraRecord::flag_left_first_person}) {
        set_flags(c, flag);
        set_vec(c + CameraRecord::position, {-1500, 0, 0});
        place(c, 0.02f);
        EXPECT_EQ(vec(c + CameraRecord::position), glm::dvec3(-1500, 0, 0)) << std::hex << flag;
    }
}

struct FreeCase {
    const char* name;
    std::uint16_t buttons;
    float x, y;
    // The first three are turn rates and s is the speed along the camera's forward axis. The test
    // multiplies all four by dt.
    float r1, r2, r3, s;  // per unit of dt for the angles
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreeCamera : public CameraTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeCamera, ReadsTheStickThroughItsDeadZonesAndButtons) {
    const FreeCase& k = GetParam();
    const float dt = 0.5f;
    const std::uint32_t c = preset(1);
    const glm::dmat3 start(glm::eulerAngleYXZ(0.3, 0.2, 0.1));
    set_matrix(c + CameraRecord::matrix, start, {0, 0, 0});
    set_vec(c + CameraRecord::position, {0, 0, 0});
    write_u16(CameraGlobals::player_buttons_table, k.buttons);
    write_float(CameraGlobals::camera_stick_values, k.x);
    write_float(CameraGlobals::camera_stick_values + 4, k.y);
    set_args({c, bits(dt)});
    call(func_800452D0);
    const auto& log = stand_ins.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].name, "rotation");
    // The product is formed in float, as k.r1 * dt, because the logged argument is compared bit
    // for bit.
    EXPECT_EQ(log[0].a[1], bits(k.r1 * dt)) << "r1";
    EXPECT_EQ(log[0].a[2], bits(k.r2 * dt)) << "r2";
    EXPECT_EQ(log[0].a[3], bits(k.r3 * dt)) << "r3";
    // The turn applies in the camera's own frame: M x R, R of the game's
    // degrees, which turn the other way round from GLM's.
    const double g = -M_PI / 180;
    const glm::dmat3 turned =
        start * glm::dmat3(glm::eulerAngleYXZ(g * double(k.r1 * dt), g * double(k.r2 * dt), g * double(k.r3 * dt)));
    const glm::dmat3 m = rotation(c + CameraRecord::matrix);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[j][i], turned[j][i], 1e-5) << i << j;
    // The move follows the forward axis after the turn, so m is used here and not start. In the
    // "move" case that is 200 * 0.5 = 100 units.
    const glm::dvec3 forward = m * glm::dvec3(0, 0, 1);
    const glm::dvec3 p = vec(c + CameraRecord::position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], forward[i] * k.s * dt, 1e-3) << i;
}

constexpr std::uint16_t look = D::look_around_mask, alternate = D::alternate_mask;
constexpr float yaw_l = D::free_look_yaw_rate, pitch_l = D::free_look_pitch_rate, roll = D::free_roll_rate, yaw_m = D::free_move_yaw_rate;

// Looking and rolling do not move the camera. In the moving cases a full stick is worth 400, so
// 0.5 gives 200; Z multiplies this by 3, C-left divides it by 4, and both together give 150. The
// stick value 0.2f is slightly more than 0.2 in double precision, so it clears a zone that it
// would merely equal in float. Each look axis has its own zone: 0.05 is ignored while the other
// axis still turns. Rolling reads x and ignores y.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeCamera,
    ::testing::Values(FreeCase{"look_x_only", look, 0.5f, 0.05f, 0.5f * yaw_l, 0, 0, 0},
                      FreeCase{"look_both", look, -0.5f, 0.25f, -0.5f * yaw_l, 0.25f * pitch_l, 0, 0},
                      FreeCase{"look_within_the_zone_moves", look, 0.05f, 0.5f, 0, 0.5f * pitch_l, 0, 0},
                      FreeCase{"look_held_but_still_falls_through", look, 0.05f, 0.05f, 0, 0, 0, 0},
                      FreeCase{"roll", alternate, 0.3f, 0.9f, 0, 0, 0.3f * roll, 0},
                      FreeCase{"roll_within_its_zone", alternate, 0.12f, 0.9f, 0, 0, 0, 0},
                      FreeCase{"move", 0, 0.3f, 0.5f, 0.3f * yaw_m, 0, 0, 200.0f},
                      FreeCase{"dead_zone_compared_in_double", 0, 0.2f, -0.2f, 0.2f * yaw_m, 0, 0, -80.0f},
                      FreeCase{"z_multiplies", button_z, 0, 0.5f, 0, 0, 0, 600.0f},
                      FreeCase{"c_left_divides", button_c_left, 0, 0.5f, 0, 0, 0, 50.0f},
                      FreeCase{"both", button_z | button_c_left, 0, 0.5f, 0, 0, 0, 150.0f}),
    [](const auto& info) { return info.param.name; });

TEST_F(Placement, TheFreeCameraFliesOnlyInModeZero) {
    const std::uint32_t c = preset(1);
    // The last argument is the mode, set to 1. The stick at 0.9 is far outside the dead zone, so
    // the empty log is due to the mode and not to a resting stick.
    set_kind(c, 0, 1);
    write_float(CameraGlobals::camera_stick_values + 4, 0.9f);
    set_args({c, bits(0.5f)});
    call(func_800452D0);
    EXPECT_TRUE(stand_ins.log().empty());
}

}  // namespace
