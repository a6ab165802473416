// The homing shot's steering on a projectile block: the re-aim timer, the
// turn limit against Eigen's angles, the terrain following's look-ahead and
// pitch, the speed and drift, and the falling bend.
#include "shots/tests/shots_fixture.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace {

using namespace shots_test;
using B = ProjectileBlock;
using C = ProjectileBlockConstants;

Eigen::Vector3d ev(const V& v) { return {v.x, v.y, v.z}; }
double angle_between(const V& a, const V& b) {
    const Eigen::Vector3d u = ev(a).normalized(), w = ev(b).normalized();
    return std::atan2(u.cross(w).norm(), u.dot(w));
}

class HomingSteering : public ShotsTest {
protected:
    static constexpr float drift_step = 0.5f, turn_limit = 1.25f, follow_stop = 5.0f, clearance = 20.0f;
    static constexpr float pitch_add = 0.5f, pitch_multiplier = 0.01f, pitch_min = 0.02f, pitch_max = 0.2f;
    static constexpr float fall_min = -0.1f, fall_max = 0.15f, fall_drift = 2.0f;
    static constexpr std::uint32_t aim = 0x80600300u;
    // Look-ahead factors (A, B, C) per axis, each its own.
    static constexpr float look[3][3] = {{2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f}, {8.0f, 9.0f, 10.0f}};

    void SetUp() override {
        ShotsTest::SetUp();
        const auto f = [&](std::uint32_t at, float v) { write_float(at, v); };
        f(C::warning_distance, 1.0e6f);
        f(C::warning_divisor, 100.0f);
        f(C::warning_roll_off, 0.3f);
        f(C::loop_roll_off, 0.4f);
        f(C::follow_stop_distance, follow_stop);
        f(C::smallest_turn_axis, 1e-4f);
        f(C::turn_limit, turn_limit);
        f(C::turn_angle_multiplier, 1.0f);
        for (std::uint32_t a = 0; a < 3; ++a)
            for (std::uint32_t w = 0; w < 3; ++w) f(C::look_ahead(a, w), look[a][w]);
        f(C::ground_clearance, clearance);
        f(C::pitch_rate_add, pitch_add);
        f(C::pitch_multiplier, pitch_multiplier);
        f(C::pitch_axis_y, 1.0f);
        f(C::smallest_pitch_axis, 1e-4f);
        f(C::pitch_min, pitch_min);
        f(C::pitch_max, pitch_max);
        f(C::drift_step, drift_step);
        put(C::fall_direction, {0, 1, 0});
        f(C::fall_angle_multiplier, 1.0f);
        write_u32(C::fall_smallest_angle, std::bit_cast<std::uint64_t>(1e-3) >> 32);
        write_u32(C::fall_smallest_angle + 4, static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(1e-3)));
        f(C::fall_smallest_axis, 1e-4f);
        f(C::fall_angle_min, fall_min);
        f(C::fall_angle_max, fall_max);
        f(C::fall_drift_step, fall_drift);
        f(unit_axis_half_angle, 0.5f);
        f(normalised_axis_half_angle, 0.5f);
        f(identity_quaternion_w, 1.0f);
        for (std::uint32_t i = 0; i < B::size; i += 4) write_u32(block + i, 0);
        put(block + B::heading, {0, 0, 1});
        put(block + B::up, {0, -1, 0});
        write_float(block + B::speed, 10.0f);
        write_float(block + B::max_speed, 100.0f);
        write_float(block + B::turn_rate, 1.0f);
        write_u8(block + B::voice, B::no_voice);
    }
    void homing(V at, float dt) {
        put(aim, at);
        call_v0(func_800566D0, {block, aim, bits(dt)});
    }
    V heading() const { return vec(block + B::heading); }
};

// Before the re-aim timer runs out nothing turns, yet the speed grows by
// the drift and the shot moves along its heading.
TEST_F(HomingSteering, BeforeTheReaimTimerRunsOutTheHeadingKeepsButSpeedAndPositionChange) {
    write_float(block + B::reaim_timer, 1.0f);
    write_float(block + B::reaim_reload, 0.5f);
    write_u8(block + B::terrain_follow, 1);
    set_ground(0.0f);  // right under the shot: would pitch it
    homing({100, 0, 0}, 0.1f);
    EXPECT_EQ(heading().x, 0.0);
    EXPECT_EQ(heading().z, 1.0);
    EXPECT_FLOAT_EQ(read_float(block + B::reaim_timer), 0.9f);
    EXPECT_FLOAT_EQ(read_float(block + B::drift), drift_step);
    EXPECT_FLOAT_EQ(read_float(block + B::speed), 10.5f);
    EXPECT_FLOAT_EQ(read_float(block + B::velocity + 8), 10.5f);
    EXPECT_FLOAT_EQ(read_float(block + B::position + 8), 1.05f);
    // The maximum speed bounds it.
    write_float(block + B::max_speed, 10.6f);
    homing({100, 0, 0}, 0.1f);
    EXPECT_FLOAT_EQ(read_float(block + B::speed), 10.6f);
}

// The turn of one update never exceeds turn limit x rate x dt, for a target
// ahead, beside or behind; a small angle is turned in full.
TEST_F(HomingSteering, TheTurnPerUpdateNeverExceedsTheLimit) {
    struct Case {
        const char* what;
        V target;
        float rate, dt;
    };
    const Case cases[] = {
        {"slightly aside", {1, 0, 100}, 1.0f, 0.1f},
        {"beside", {100, 0, 0}, 1.0f, 0.1f},
        {"above and beside", {60, -60, 10}, 2.0f, 0.05f},
        {"behind", {1, 0, -100}, 1.0f, 0.1f},
        {"behind, fast turning", {0, 3, -100}, 8.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(block + B::position, {0, 0, 0});
        put(block + B::heading, {0, 0, 1});
        put(block + B::up, {0, -1, 0});
        write_float(block + B::turn_rate, c.rate);
        write_float(block + B::reaim_timer, 0.0f);
        write_u8(block + B::terrain_follow, 0);
        const V before = heading();
        homing(c.target, c.dt);
        const V after = heading();
        const double limit = turn_limit * c.rate * c.dt;  // radians: the quaternion takes half of it
        const double wanted = angle_between(before, c.target);
        const double turned = angle_between(before, after);
        EXPECT_LE(turned, limit + 1e-4);
        EXPECT_NEAR(turned, std::min(wanted, limit), 2e-3);
        // The turn goes towards the target: what is left is the rest.
        EXPECT_NEAR(angle_between(after, c.target), wanted - turned, 2e-3);
        // Up stays a unit vector at right angles to the heading.
        EXPECT_NEAR(ev(vec(block + B::up)).norm(), 1.0, 1e-4);
        EXPECT_NEAR(ev(vec(block + B::up)).dot(ev(after)), 0.0, 1e-4);
    }
}

// For a hunted player: far away a one-shot warning when the timer runs out,
// then the timer set from the distance; near, the own loop sound begins once.
TEST_F(HomingSteering, WarningsForTheHuntedPlayerFollowTheDistance) {
    write_float(C::warning_distance, 300.0f);
    write_u8(block + B::warns, 1);
    write_float(block + B::reaim_timer, 0.0f);
    write_float(block + B::warning_timer, 0.0f);
    homing({0, 0, 1000}, 0.1f);
    EXPECT_NEAR(read_float(block + B::warning_timer), 1000.0f / 100.0f, 1e-3f);
    EXPECT_EQ(read_u8(block + B::own_sound_on), 0u);
    // The timer has not run out: it counts down, nothing else.
    homing({0, 0, 1000}, 0.1f);
    EXPECT_NEAR(read_float(block + B::warning_timer), 10.0f - 0.1f - 0.0f, 0.2f);
    // Near: the timer is 0 and the loop sound begins, once.
    put(block + B::position, {0, 0, 900});
    homing({0, 0, 1000}, 0.1f);
    EXPECT_EQ(read_float(block + B::warning_timer), 0.0f);
    EXPECT_EQ(read_u8(block + B::own_sound_on), 1u);
    // Far again once the timer runs out: the loop sound stops for the warning.
    write_float(block + B::warning_timer, 0.0f);
    put(block + B::position, {0, 0, 0});
    homing({0, 0, 1000}, 0.1f);
    EXPECT_EQ(read_u8(block + B::own_sound_on), 0u);
    EXPECT_GT(read_float(block + B::warning_timer), 9.0f);
}

// Near its aim point the shot stops following the terrain for good.
TEST_F(HomingSteering, NearTheAimPointTerrainFollowingStops) {
    write_u8(block + B::terrain_follow, 1);
    homing({0, 0, 50}, 0.01f);
    EXPECT_EQ(read_u8(block + B::terrain_follow), 1u);
    homing({0, 0, 3}, 0.01f);
    EXPECT_EQ(read_u8(block + B::terrain_follow), 0u);
}

// Ground just below: the shot pitches up (towards -y) about its level side
// axis by (rate + add) x speed x k x dt, held to the range.
TEST_F(HomingSteering, NearTheGroundTheShotPitchesUpWithinItsRange) {
    struct Case {
        const char* what;
        float ground, speed, dt;
        double pitch;  // 0: none
    };
    const double range_low = pitch_min, range_high = pitch_max;
    const Case cases[] = {
        {"far above the ground", 100.0f, 10.0f, 0.1f, 0.0},
        {"near, inside the range", 10.0f, 40.0f, 0.1f, (1.0 + pitch_add) * 40.0 * pitch_multiplier * 0.1},
        {"near, below the range", 10.0f, 1.0f, 0.1f, range_low},
        {"near, above the range", 10.0f, 90.0f, 1.0f, range_high},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_ground(c.ground);
        put(block + B::position, {0, 0, 0});
        put(block + B::heading, {0, 0, 1});
        put(block + B::up, {0, -1, 0});
        write_float(block + B::speed, c.speed);
        write_float(block + B::drift, -drift_step);  // the speed stays
        write_float(block + B::reaim_timer, 0.0f);
        write_u8(block + B::terrain_follow, 1);
        homing({0, 0, 1000}, c.dt);
        const V after = heading();
        EXPECT_NEAR(angle_between({0, 0, 1}, after), c.pitch, 1e-4);
        if (c.pitch > 0) {
            EXPECT_LT(after.y, 0.0);
        }
        EXPECT_NEAR(after.x, 0.0, 1e-6);
    }
}

// Per axis the look-ahead is p + (A dt)(C (B / v)); a zero velocity
// component leaves it at the position. A ridge of vertex columns along x
// (the ground far below elsewhere) shows where the ground was asked.
TEST_F(HomingSteering, AZeroVelocityComponentKeepsTheLookAheadAtThePosition) {
    struct Case {
        const char* what;
        V velocity;
        float ridge;  // world x of the raised column
        bool pitches;
    };
    // x ahead with v.x = 4: 7 + (2 x 0.25)(4 x (3 / 4)) = 8.5.
    const Case cases[] = {
        {"v.x zero, ridge at the position", {0, 0, 5}, 7.0f, true},
        {"v.x zero, ridge ahead", {0, 0, 5}, 8.5f, false},
        {"v.x four, ridge at the look-ahead", {4, 0, 0}, 8.5f, true},
        {"v.x four, ridge at the position", {4, 0, 0}, 7.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_ground(100.0f, 0);
        world.terrain.height_step = 8.0f;
        world.raise_terrain(c.ridge - 0.1f, c.ridge + 0.1f, -12);  // 100 - 96: within the clearance
        world.plant_terrain(rdram);
        put(block + B::position, {7, 0, 11});
        put(block + B::heading, {0, 0, 1});
        put(block + B::up, {0, -1, 0});
        put(block + B::velocity, c.velocity);
        write_float(block + B::reaim_timer, 0.0f);
        write_u8(block + B::terrain_follow, 1);
        homing({7, 0, 1000}, 0.25f);
        EXPECT_EQ(heading().y < 0.0, c.pitches);
    }
}

// The falling bend turns towards the fall direction by at most the limits
// each update, about heading x target as it stands (not made unit, so the
// bend eases as the heading nears the direction): each step against
// Eigen's product with that quaternion. The drift pulls the velocity along
// y only.
TEST_F(HomingSteering, TheFallingBendStaysWithinItsLimits) {
    write_float(block + B::speed, 20.0f);
    const Eigen::Vector3d down(0, 1, 0);
    V before = heading();
    for (int k = 0; k < 30; ++k) {
        const Eigen::Vector3d h = ev(before);
        const double theta = std::clamp(std::acos(h.dot(down)), double(fall_min), double(fall_max));
        const Eigen::Vector3d axis = h.cross(down) * std::sin(theta / 2);
        const Eigen::Quaterniond q(std::cos(theta / 2), axis.x(), axis.y(), axis.z());
        const Eigen::Vector3d want = (q * Eigen::Quaterniond(0, h.x(), h.y(), h.z()) * q.conjugate()).vec().normalized();
        call_v0(func_80056CE0, {block, bits(0.1f)});
        const V after = heading();
        EXPECT_NEAR((ev(after) - want).norm(), 0.0, 2e-4) << "update " << k;
        EXPECT_LE(angle_between(before, after), fall_max + 1e-4);
        EXPECT_LT(angle_between(after, {0, 1, 0}), angle_between(before, {0, 1, 0}));
        before = after;
    }
    EXPECT_FLOAT_EQ(read_float(block + B::drift), 30 * fall_drift);
    const V h = heading();
    EXPECT_FLOAT_EQ(read_float(block + B::velocity + 4), static_cast<float>(h.y) * 20.0f + 30 * fall_drift);
    EXPECT_FLOAT_EQ(read_float(block + B::velocity), static_cast<float>(h.x) * 20.0f);
}

TEST_F(HomingSteering, TheFirstFallingBendIsTheUpperLimit) {
    call_v0(func_80056CE0, {block, bits(0.1f)});
    EXPECT_NEAR(angle_between({0, 0, 1}, heading()), fall_max, 1e-4);
    EXPECT_GT(heading().y, 0.0);
    EXPECT_FLOAT_EQ(read_float(block + B::position + 8), static_cast<float>(heading().z) * 10.0f * 0.1f);
}

}  // namespace
