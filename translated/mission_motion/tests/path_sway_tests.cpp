// The random sway: nothing without an amplitude, the amplitude's approach
// frame by frame, the offset round the forward axis, and the body's turn
// after the offset's motion as a quaternion, against glm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/game_data.h"
#include "records/math_constants.h"
#include "mission_motion/tests/motion_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "records/addresses.h"

namespace {

using namespace mission_motion_testing;
using S = SwayData;

class Sway : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        if (HasFatalFailure()) return;
        // Each constant a value that keeps the sway small and plain: draws
        // centred on 64, swing and direction phases in radians.
        for (auto [at, v] : {std::pair{S::amplitude_rate, 1.0f}, {S::amplitude_near_rising, 0.01f},
                             {S::amplitude_near_falling, 0.01f}, {S::swing_interval, 2.0f},
                             {S::swing_draw_centre, 64.0f}, {S::swing_draw_scale, 64.0f}, {S::swing_top, 1.0f},
                             {S::swing_phase_step, 0.01f}, {S::swing_phase_end, 1.0f}, {S::swing_phase_scale, 3.14159265f},
                             {S::swing_blend, 0.5f}, {S::direction_interval, 3.0f}, {S::direction_step_base, 0.1f},
                             {S::direction_up_centre, 64.0f}, {S::direction_up_scale, 64.0f},
                             {S::direction_down_centre, 64.0f}, {S::direction_down_scale, 64.0f},
                             {S::direction_speed_scale, 0.01f}, {S::direction_turn, 6.2831853f},
                             {S::direction_half_turn, 3.14159265f}, {S::direction_near, 0.001f},
                             {S::direction_phase_end, 1.0f}, {S::direction_phase_scale, 3.14159265f},
                             {S::direction_blend, 0.5f}, {S::direction_wrap, 6.2831853f}, {S::swing_angle_scale, 1.0f},
                             {S::offset_scale, 1.0f}, {S::fade_limit, 1.0f}, {S::fade_angle_scale, 1.0f},
                             {S::speed_scale, 0.1f}, {S::least_motion, 1e-4f}, {S::turn_angle_scale, 1.0f}})
            write_float(at, v);
        plant(rdram, {double_datum(S::swing_step_base, 0.05, "the least swing step")});
        for (std::uint32_t f = PM::sway_amplitude_base; f <= PM::sway_max_turn; f += 4) write_float(field(f), 0.0f);
        write_float(field(PM::speed), 10.0f);
        write_float(field(PM::bank), 0.0f);
        write_float(field(PM::sway_max_turn), 1.0f);
        write_float(field(PM::sway_swing_step), 1.0f);
        write_float(field(PM::sway_direction_step), 0.1f);
        put(body + ObjectBody::position, {5, 6, 7});
    }
    void sway(float dt) {
        set_args({block, field(0), body, fbits(dt)});
        call_game(ovl0_func_800E4FCC);
    }
};

TEST_F(Sway, WithoutAnAmplitudeTheBodyIsLeftAlone) {
    put(body + ObjectBody::velocity, {1, 2, 3});
    write_float(field(PM::sway_turn), 0.5f);
    put(field(PM::sway_last_motion), {4, 4, 4});
    const auto before = bytes(body, ObjectBody::size);
    sway(1.0f);
    EXPECT_EQ(bytes(body, ObjectBody::size), before);
    EXPECT_NEAR(read_float(field(PM::sway_turn)), 1.0f, 1e-5f) << "no turn";
    for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(std::fabs(read_float(field(PM::sway_turn) + 4 * i)), 0.0f);
    const Point last = get(field(PM::sway_last_motion));
    EXPECT_EQ(last.x, 0.0f);
    EXPECT_EQ(last.y, 0.0f);
    EXPECT_EQ(last.z, 0.0f);
}

TEST_F(Sway, TheAmplitudeApproachesTheWantedOneFrameByFrame) {
    write_float(field(PM::sway_amplitude_base), 2.0f);
    write_float(field(PM::sway_amplitude_time), 4.0f);
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.0f};
    for (float e : expected) {
        sway(1.0f);
        EXPECT_FLOAT_EQ(motion_float(PM::sway_amplitude), e);
    }
    EXPECT_EQ(motion_float(PM::sway_amplitude_rate), 0.0f) << "reached";
    // An override wins, at the fixed rate without a time.
    write_float(field(PM::sway_amplitude_override), 1.0f);
    write_float(field(PM::sway_amplitude_time), 0.0f);
    sway(0.5f);
    EXPECT_FLOAT_EQ(motion_float(PM::sway_amplitude), 1.5f);
}

TEST_F(Sway, TheOffsetTurnsRoundTheForwardAxis) {
    write_float(field(PM::sway_amplitude), 2.0f);
    write_float(field(PM::sway_amplitude_base), 2.0f);
    const glm::vec3 forward = glm::normalize(glm::vec3(0, 0, 1));
    sway(1.0f);
    const float amplitude = motion_float(PM::sway_amplitude);
    const float swing = motion_float(PM::sway_swing);
    const float direction = motion_float(PM::sway_direction);
    ASSERT_TRUE(std::isfinite(swing) && std::isfinite(direction));
    // The bank is 0: no fade.
    const float lift = amplitude * std::cos(swing) * 0.1f * 10.0f;
    const glm::vec3 offset = glm::angleAxis(-direction, forward) * glm::vec3(0, lift, 0);
    const Point p = get(body + ObjectBody::position);
    EXPECT_NEAR(p.x, 5 + offset.x, 1e-3f);
    EXPECT_NEAR(p.y, 6 + offset.y, 1e-3f);
    EXPECT_NEAR(p.z, 7 + offset.z, 1e-3f);
    const Point last = get(field(PM::sway_last_motion));
    EXPECT_NEAR(last.x, offset.x, 1e-3f);
    EXPECT_NEAR(last.y, offset.y, 1e-3f);
}

TEST_F(Sway, AFullBankFadesTheOffsetAway) {
    write_float(field(PM::sway_amplitude), 2.0f);
    write_float(field(PM::sway_amplitude_base), 2.0f);
    write_float(field(PM::bank), 1.0f);
    write_float(field(PM::sway_fade_scale), 1.0f);  // 1 x 10 x 1: past the limit
    sway(1.0f);
    const Point p = get(body + ObjectBody::position);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 7.0f);
}

// A new swing target and direction target each from one draw of the game's
// generator, in that order, against the Python model's draws.
TEST_F(Sway, TheTargetsComeFromTheGeneratorsDraws) {
    write_float(field(PM::sway_amplitude), 2.0f);
    write_float(field(PM::sway_amplitude_base), 2.0f);
    constexpr std::uint32_t seed = 0x1234567;
    write_u32(random_seed, seed);
    const std::vector<std::uint32_t> r = mission_objects_testing::model_draws(seed, 2);
    sway(1.0f);
    const double swing_step = std::fabs((static_cast<float>(r[0] & 0x7F) - 64.0f) / 64.0f) + 0.05;
    EXPECT_FLOAT_EQ(motion_float(PM::sway_swing_target), std::min(1.0f, static_cast<float>(swing_step)));
    const float v = -(std::fabs((static_cast<float>(r[1] & 0x7F) - 64.0f) / 64.0f) + 0.1f);
    const float turn = 6.2831853f;
    EXPECT_NEAR(motion_float(PM::sway_direction_target), std::fmod(0.01f * 10.0f * v + turn, turn), 1e-5f);
}

// The body's turn after the offset's motion, with the offset faded away by
// a full bank so that the motion p is the body's velocity: the turn by
// t = acos(p . forward) (speed 10 x 0.1 x 1) about (d x forward) for
// d = p - last motion, both made unit first.
class SwayTurn : public Sway {
protected:
    void SetUp() override {
        Sway::SetUp();
        if (HasFatalFailure()) return;
        plant(rdram, {double_datum(slerp_constants::one, 1.0, "the blend's one"),
                      double_datum(slerp_constants::threshold, 1e-4, "nearer than this: the straight blend"),
                      float_datum(slerp_constants::quarter_turn, 1.5707964f, "the angle from the arcsine"),
                      float_datum(slerp_constants::sine_one, 1.0f, "the one of sqrt(1 - c c)"),
                      float_datum(slerp_constants::near_one, 1.0f, "the near case's one")});
        write_float(field(PM::sway_amplitude), 2.0f);
        write_float(field(PM::sway_amplitude_base), 2.0f);
        write_float(field(PM::bank), 1.0f);
        write_float(field(PM::sway_fade_scale), 1.0f);
    }
    static glm::quat raw(const glm::vec4& q) { return glm::quat(q.x, q.y, q.z, q.w); }  // w, x, y, z
    glm::vec4 turn_field() const {
        return {read_float(field(PM::sway_turn)), read_float(field(PM::sway_turn) + 4),
                read_float(field(PM::sway_turn) + 8), read_float(field(PM::sway_turn) + 12)};
    }
    void put_turn(const glm::quat& q) {
        for (int i = 0; i < 4; ++i) write_float(field(PM::sway_turn) + 4 * static_cast<std::uint32_t>(i), i == 0 ? q.w : q[i - 1]);
    }
    static glm::vec3 v3(Point p) { return {p.x, p.y, p.z}; }
    // v turned by q as q v q* (q need not be unit), then the body's frame
    // made orthonormal: forward unit, up square to it on its own side.
    static void expect_axes(const glm::quat& q, glm::vec3 forward, glm::vec3 up, Point f, Point u) {
        auto turned = [&](glm::vec3 v) {
            const glm::quat r = q * glm::quat(0.0f, v) * glm::conjugate(q);
            return glm::vec3(r.x, r.y, r.z);
        };
        const glm::vec3 f1 = glm::normalize(turned(forward));
        const glm::vec3 u1 = glm::cross(f1, glm::normalize(glm::cross(turned(up), f1)));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v3(f)[i], f1[i], 1e-3f) << "forward " << i;
            EXPECT_NEAR(v3(u)[i], u1[i], 1e-3f) << "up " << i;
        }
    }
};

// Within the largest turn the turn is the axis quaternion itself, kept in
// sway_turn; its axis d x forward is not unit here, as the game leaves it.
TEST_F(SwayTurn, TheBodyTurnsAfterTheMotionByTheAxisQuaternion) {
    const glm::vec3 velocity(1.0f, 0.5f, 1.0f), last(0.5f, 0.2f, 0.0f), forward(0, 0, 1), up(0, 1, 0);
    put(body + ObjectBody::velocity, {velocity.x, velocity.y, velocity.z});
    put(field(PM::sway_last_motion), {last.x, last.y, last.z});
    sway(1.0f);
    const Point p = get(body + ObjectBody::position);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(p.z, 7.0f);
    const Point kept = get(field(PM::sway_last_motion));
    EXPECT_EQ(v3(kept), velocity) << "the motion kept for the next frame";
    const glm::vec3 axis = glm::cross(glm::normalize(velocity - last), forward);
    const float t = std::acos(glm::dot(glm::normalize(velocity), forward));
    ASSERT_LT(t, 1.0f) << "within sway_max_turn";
    ASSERT_GT(std::fabs(glm::length(axis) - 1.0f), 0.05f) << "an axis that is not unit";
    const glm::quat q(std::cos(-t / 2), std::sin(-t / 2) * axis);
    const glm::vec4 got = turn_field();
    EXPECT_NEAR(got.x, q.w, 1e-3f);
    EXPECT_NEAR(got.y, q.x, 1e-3f);
    EXPECT_NEAR(got.z, q.y, 1e-3f);
    EXPECT_NEAR(got.w, q.z, 1e-3f);
    expect_axes(q, forward, up, get(body + ObjectBody::forward), get(body + ObjectBody::up));
    // The forward axis turned towards the motion.
    EXPECT_GT(glm::dot(v3(get(body + ObjectBody::forward)), glm::normalize(velocity)), std::cos(t));
}

// Past the largest turn the turn is the slerp from the last one towards
// the new one by sway_max_turn / t, against glm's slerp.
TEST_F(SwayTurn, ATurnPastTheLargestIsBlendedFromTheLastOne) {
    write_float(field(PM::sway_max_turn), 0.2f);
    const glm::vec3 velocity(1.0f, 0.0f, 1.0f), last(0.0f, 0.0f, 1.0f), forward(0, 0, 1), up(0, 1, 0);
    put(body + ObjectBody::velocity, {velocity.x, velocity.y, velocity.z});
    put(field(PM::sway_last_motion), {last.x, last.y, last.z});
    const glm::quat before = glm::angleAxis(0.1f, glm::vec3(1, 0, 0));
    put_turn(before);
    sway(1.0f);
    // d is square to forward: the axis is unit, and both quaternions too.
    const glm::vec3 axis = glm::cross(glm::normalize(velocity - last), forward);
    const float t = std::acos(glm::dot(glm::normalize(velocity), forward));
    const glm::quat wanted = glm::angleAxis(-t, axis);
    const glm::quat q = glm::slerp(before, wanted, 0.2f / t);
    const glm::vec4 got = turn_field();
    EXPECT_NEAR(got.x, q.w, 1e-3f);
    EXPECT_NEAR(got.y, q.x, 1e-3f);
    EXPECT_NEAR(got.z, q.y, 1e-3f);
    EXPECT_NEAR(got.w, q.z, 1e-3f);
    EXPECT_GT(std::fabs(glm::dot(raw(got), wanted) - glm::dot(wanted, wanted)), 0.01f) << "not the unblended turn";
    expect_axes(q, forward, up, get(body + ObjectBody::forward), get(body + ObjectBody::up));
}

// A motion that did not change (or no motion) turns nothing: sway_turn
// and the axes are left, not even made orthonormal.
TEST_F(SwayTurn, AnUnchangedMotionTurnsNothing) {
    for (Point v : {Point{1.0f, 0.5f, 1.0f}, Point{0.0f, 0.0f, 0.0f}}) {
        put(body + ObjectBody::velocity, v);
        put(field(PM::sway_last_motion), v);
        put(body + ObjectBody::forward, {0, 0, 2});
        const glm::quat before = glm::angleAxis(0.3f, glm::vec3(0, 1, 0));
        put_turn(before);
        sway(1.0f);
        const glm::vec4 got = turn_field();
        EXPECT_EQ(got, glm::vec4(before.w, before.x, before.y, before.z));
        EXPECT_EQ(v3(get(body + ObjectBody::forward)), glm::vec3(0, 0, 2));
        EXPECT_EQ(v3(get(body + ObjectBody::up)), glm::vec3(0, 1, 0));
    }
}

}  // namespace
