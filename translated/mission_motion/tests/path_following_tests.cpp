// Path following frame by frame over a straight node of length 100 flown
// at speed 10 (param 0.1 a unit of time; the node's end at 1.0): the
// advance and its overshoot into the next node, the end of the path, the
// waits, the speed ramp's reports and the events, one a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "mission_motion/tests/path_follow_fixture.h"

namespace {

using namespace mission_motion_testing;

TEST_F(PathFollow, TheBodyAdvancesAlongTheNodeWithItsVelocity) {
    // Begun inside the node, where the curve's look-back has a direction.
    enter({}, 2.0f);
    Point was = get(field(PM::curve_position));
    for (int i = 1; i <= 3; ++i) {
        step(0.5f);
        EXPECT_FLOAT_EQ(param(), 0.2f + 0.05f * i);
        const Point c = get(field(PM::curve_position));
        const Point v = get(body + ObjectBody::velocity);
        EXPECT_FLOAT_EQ(v.z, (c.z - was.z) / 0.5f) << "frame " << i;
        was = c;
    }
    EXPECT_EQ(mode(), MotionMode::path);
    const Point p = get(body + ObjectBody::position);
    EXPECT_EQ(p.x, was.x);
    EXPECT_EQ(p.z, was.z);
    // Straight along z: the axes are the curve's own.
    const Point f = get(body + ObjectBody::forward), u = get(body + ObjectBody::up);
    EXPECT_NEAR(f.z, 1.0f, 1e-4f);
    EXPECT_NEAR(u.y, 1.0f, 1e-4f);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PathFollow, TheOvershootIsCarriedIntoTheNextNode) {
    enter();
    write_float(field(PM::param), 0.95f);
    step(1.0f);  // 1.05: 0.05 past the end, half a unit of time
    EXPECT_EQ(read_u32(field(PM::lap_count)), 1u);
    EXPECT_EQ(read_u32(field(PM::path)), node) << "kind 0 repeats the node";
    EXPECT_EQ(read_u32(field(PM::next_path)), 0u);
    EXPECT_NEAR(param(), 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(motion_float(PM::param_rate), 0.1f);
}

TEST_F(PathFollow, APathThatEndsAsksForRemovalAndKeepsItsMode) {
    enter();
    write_u32(node + PathRecord::exit(0) + PathExit::kind, PathExit::path_end);
    write_float(field(PM::param), 0.95f);
    const Point before = get(body + ObjectBody::position);
    step(1.0f);
    EXPECT_EQ(read_u8(block + B::remove_request), 1u);
    EXPECT_EQ(mode(), MotionMode::path);
    const Point after = get(body + ObjectBody::position);
    EXPECT_EQ(after.z, before.z) << "not placed";
    step(1.0f);
    EXPECT_EQ(read_u32(field(PM::lap_count)), 2u) << "the end is met again";
}

TEST_F(PathFollow, AHoldWithItsFlagIsClearedAndReported) {
    enter();
    write_u16(block + B::object_flags, ObjectFlags::report_hold);
    write_float(field(PM::hold_time), 1.5f);
    write_u8(field(PM::hold_byte_var), 3);
    write_u8(field(PM::hold_byte_value), 1);
    step(1.0f);
    step(1.0f);
    EXPECT_EQ(param(), 0.0f) << "held by the time, then by the variable";
    EXPECT_TRUE(reports.empty());
    write_u8(MissionVariables::byte_at(3), 1);
    step(1.0f);
    EXPECT_EQ(reports, (std::vector<Report>{{3, MotionReport::hold_over}}));
    EXPECT_EQ(read_u8(field(PM::hold_byte_var)), 0u);
    EXPECT_FLOAT_EQ(param(), 0.1f);
}

TEST_F(PathFollow, AHoldWithoutItsFlagKeepsTesting) {
    enter();
    write_u8(field(PM::hold_word_var), 4);
    write_u32(field(PM::hold_word_value), 2);
    write_u32(MissionVariables::word_at(4), 1);
    step(1.0f);
    EXPECT_EQ(param(), 0.0f);
    write_u32(MissionVariables::word_at(4), 2);
    step(1.0f);
    EXPECT_FLOAT_EQ(param(), 0.1f);
    EXPECT_EQ(read_u8(field(PM::hold_word_var)), 4u) << "still set";
    write_u32(MissionVariables::word_at(4), 0);
    step(1.0f);
    EXPECT_FLOAT_EQ(param(), 0.1f) << "tested again";
    EXPECT_TRUE(reports.empty());
}

TEST_F(PathFollow, ARampWithItsFlagReportsEveryFrame) {
    enter();
    write_u16(block + B::object_flags, ObjectFlags::report_speed);
    set_args({block, fbits(20.0f), fbits(0.0f), fbits(2.0f)});
    set_stack_arg(0, 0);
    call_game(ovl0_func_800EB6BC);  // a blend rate of 12 / 2 = 6 a unit
    write_float(field(PM::speed_blend_rate), 0.25f);
    std::vector<float> speeds;
    for (int i = 0; i < 5; ++i) {
        step(1.0f);
        speeds.push_back(motion_float(PM::speed));
    }
    EXPECT_EQ(reports, (std::vector<Report>{{1, MotionReport::ramp_speed}, {2, MotionReport::ramp_speed},
                                           {3, MotionReport::ramp_speed}, {4, MotionReport::ramp_speed}}));
    // speed_from + delta x sin(90 degrees x blend), then the target.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(speeds[i], 10.0f + 10.0f * std::sin(1.5707964f * 0.25f * (i + 1)), 1e-4f);
    EXPECT_EQ(speeds[3], 20.0f);
    EXPECT_EQ(speeds[4], 20.0f);
}

TEST_F(PathFollow, TwoEventsPassedInOneFrameFireOnTwoFrames) {
    enter({0.05f, 0.08f});
    plant_events(2);
    if (HasFatalFailure()) return;
    step(1.0f);
    step(1.0f);
    step(1.0f);
    EXPECT_EQ(reports, (std::vector<Report>{{1, MotionReport::event_words}, {2, MotionReport::event_words}}));
    EXPECT_EQ(read_u32(field(PM::event_index)), 2u);
    EXPECT_EQ(motion_float(PM::next_event_param), 100.0f);
}

TEST_F(PathFollow, ATextEventSkipsThatFramesGroundStepOnly) {
    write_float(F::clearance_scale, 1.0f);
    enter({0.15f}, 0.0f, 10.0f);
    plant_events(1, PathEvent::text_report);
    if (HasFatalFailure()) return;
    write_u16(block + B::object_flags, ObjectFlags::ground_height);
    write_float(field(PM::ground_clearance), 5.0f);
    std::vector<float> heights;
    for (int i = 0; i < 3; ++i) {
        step(1.0f);
        heights.push_back(get(body + ObjectBody::position).y);
    }
    // Off the map the ground is at 0: the body keeps 5 below it, but on the
    // text's frame, which stays on the curve.
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], -5.0f);
    EXPECT_NEAR(heights[1], 10.0f, 1e-4f);
    EXPECT_EQ(heights[2], -5.0f);
    EXPECT_EQ(reports, (std::vector<Report>{{2, MotionReport::text}}));
    EXPECT_EQ(read_u32(MotionReport::text_block + MotionReport::words), level_placed_ + 0x40);
}

TEST_F(PathFollow, AKickLiftingTheBodyHitsItsOwnTask) {
    for (auto [at, v] : {std::pair{F::kick_end, 1.0f}, {F::kick_half, 0.5f}, {F::kick_angle_scale, 3.14159265f}})
        write_float(at, v);
    enter({}, 2.0f, 10.0f);
    write_float(field(PM::kick_strength), 2.0f);
    write_float(field(PM::kick_rate), 0.5f);
    write_float(field(PM::kick_time), 0.0f);
    write_float(field(PM::kick_angle), 0.0f);
    step(1.0f);
    // Half way: h = -2 (1 - 0.5 (cos(pi) + 1)) = -2, along the up axis.
    EXPECT_NEAR(get(body + ObjectBody::position).y, 8.0f, 1e-4f);
    step(1.0f);
    EXPECT_NEAR(get(body + ObjectBody::position).y, 10.0f, 1e-4f) << "the kick is over";
    EXPECT_EQ(motion_float(PM::kick_strength), 0.0f);
    EXPECT_EQ(hits, (std::vector<Hit>{{1, none, none, motion_hit_kind, none, 0}}));
}

// The body's axes are the columns of Ry(heading) Rx(pitch) Rz(bank), from
// the angles the curve gave, against glm; a node that rises and turns.
TEST_F(PathFollow, TheAxesFollowTheCurvesAngles) {
    make_node({0, 0, 0}, {60, 30, 80}, 100.0f);
    set_args({block, node, fbits(10.0f), fbits(2.0f)});
    set_stack_arg(2, fbits(0.5f));
    call_game(ovl0_func_800EB1FC);
    put(field(PM::curve_position), get(body + ObjectBody::position));
    for (std::uint32_t f : {PM::sway_amplitude_base, PM::sway_amplitude_override, PM::sway_amplitude, PM::kick_strength,
                            PM::radial_offset})
        write_float(field(f), 0.0f);
    write_float(field(PM::bank), 0.3f);
    step(1.0f);
    const float pitch = motion_float(PM::pitch), heading = motion_float(PM::heading), bank = motion_float(PM::bank);
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), heading, glm::vec3(0, 1, 0)) *
                        glm::rotate(glm::mat4(1.0f), pitch, glm::vec3(1, 0, 0)) *
                        glm::rotate(glm::mat4(1.0f), bank, glm::vec3(0, 0, 1));
    const Point u = get(body + ObjectBody::up), f = get(body + ObjectBody::forward);
    EXPECT_NEAR(u.x, r[1].x, 1e-4f);
    EXPECT_NEAR(u.y, r[1].y, 1e-4f);
    EXPECT_NEAR(u.z, r[1].z, 1e-4f);
    EXPECT_NEAR(f.x, r[2].x, 1e-4f);
    EXPECT_NEAR(f.y, r[2].y, 1e-4f);
    EXPECT_NEAR(f.z, r[2].z, 1e-4f);
    // The forward axis leans the way the node goes.
    const glm::vec3 along = glm::normalize(glm::vec3(60, 30, 80));
    EXPECT_GT(glm::dot(glm::vec3(f.x, f.y, f.z), along), 0.99f) << pitch << " " << heading;
}

// The tilt turns both axes about the side axis towards the reference
// vector's plane, against glm.
TEST_F(PathFollow, TheTiltTurnsTowardsTheReferenceVector) {
    const glm::vec3 g = glm::normalize(glm::vec3(0.0f, 1.0f, 2.0f));
    for (std::uint32_t i = 0; i < 3; ++i) write_float(F::tilt_reference + 4 * i, g[static_cast<int>(i)]);
    write_float(F::tilt_scale, 0.5f);
    enter({}, 2.0f);
    write_u16(block + B::object_flags, ObjectFlags::tilt);
    step(1.0f);
    // Before the tilt the axes are the straight node's: forward z, up y.
    const glm::vec3 forward(0, 0, 1), up(0, 1, 0);
    const glm::vec3 side = glm::cross(up, forward);
    const glm::vec3 w = glm::normalize(glm::cross(g, side));
    const glm::vec3 u = glm::normalize(glm::cross(side, w));
    const float a = std::asin(glm::dot(forward, u)) * 0.5f;
    const glm::quat q = glm::angleAxis(a, side);
    const glm::vec3 f_ref = q * forward, u_ref = q * up;
    const Point f = get(body + ObjectBody::forward), up_now = get(body + ObjectBody::up);
    EXPECT_NEAR(f.x, f_ref.x, 1e-3f);
    EXPECT_NEAR(f.y, f_ref.y, 1e-3f);
    EXPECT_NEAR(f.z, f_ref.z, 1e-3f);
    EXPECT_NEAR(up_now.y, u_ref.y, 1e-3f);
    EXPECT_NEAR(up_now.z, u_ref.z, 1e-3f);
    EXPECT_GT(std::fabs(a), 0.1f) << "a tilt that shows";
}

}  // namespace
