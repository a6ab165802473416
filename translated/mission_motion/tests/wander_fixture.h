#pragma once
// The wander modes' bench: angles in degrees as in the game (the quaternion
// routines halve them into radians, the arccosine's results are scaled to
// degrees), an area and a box in the scratch area, both modes' constants
// planted, each a value a test can tell from the others, and glm's turns
// to hold the routines to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/ground_grid.h"
#include "math/math.h"
#include "mission_motion/tests/motion_fixture.h"
#include "records/math_constants.h"

namespace mission_motion_testing {

using WC = WanderCentreData;
using WB = WanderBoxData;

inline glm::vec3 v3(Point p) { return {p.x, p.y, p.z}; }
inline Point pt(glm::vec3 v) { return {v.x, v.y, v.z}; }

// v turned by `degrees` about the unit axis.
inline glm::vec3 turned(glm::vec3 v, float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * v;
}

class WanderTest : public MotionTest {
protected:
    static constexpr float degrees = 57.295780f;  // the arccosine's radians to degrees
    static constexpr std::uint32_t area = scratch_start + 0x600;
    static constexpr std::uint32_t box = scratch_start + 0x700;

    // Mode 2's constants.
    static constexpr float centre_divisor = 4.0f, margin = 5.0f, centre_second_limit = 60.0f,
                           centre_second_from = 100.0f, centre_draw = 64.0f, centre_rate_scale = 1.0f,
                           centre_done = 0.5f;
    // Mode 3's.
    static constexpr float centre_fraction = 0.5f, lower_margin = -6.0f, upper_margin = 7.0f,
                           box_second_limit = 50.0f, box_second_from = 110.0f, box_draw = 63.5f,
                           box_rate_scale = 2.0f, box_done = 0.25f;
    // The wall normals by their table's addresses, each its own value.
    static constexpr float wall[] = {0.96f, -0.97f, 0.71f, -0.72f, 0.69f, 0.98f, -0.99f, 0.70f, -0.73f, -0.705f};
    static constexpr std::uint32_t wall_first = 0x80099F30;

    void SetUp() override {
        MotionTest::SetUp();
        if (HasFatalFailure()) return;
        using translated::testing::float_datum;
        const float half_degree = static_cast<float>(M_PI / 360.0);
        plant(rdram, {float_datum(unit_axis_half_angle, half_degree, "angles in degrees, halved into radians"),
                      float_datum(normalised_axis_half_angle, half_degree, "angles in degrees, halved into radians")});
        const char* why = "each a value of its own";
        for (auto [at, v] : {std::pair{WC::centre_divisor, centre_divisor}, {WC::margin, margin},
                             {WC::turns.draw_centre, centre_draw}, {WC::turns.rate_scale, centre_rate_scale},
                             {WC::turns.turn_angle_scale, degrees}, {WC::turns.done_threshold, centre_done},
                             {WC::turns.outward_angle_scale, degrees}, {WC::turns.second_turn_limit, centre_second_limit},
                             {WC::turns.second_turn_from, centre_second_from},
                             {WB::centre_fraction, centre_fraction}, {WB::lower_margin, lower_margin},
                             {WB::upper_margin, upper_margin}, {WB::turns.draw_centre, box_draw},
                             {WB::turns.rate_scale, box_rate_scale}, {WB::turns.turn_angle_scale, degrees},
                             {WB::turns.done_threshold, box_done}, {WB::turns.outward_angle_scale, degrees},
                             {WB::turns.second_turn_limit, box_second_limit},
                             {WB::turns.second_turn_from, box_second_from}})
            plant(rdram, {float_datum(at, v, why)});
        for (std::uint32_t i = 0; i < 10; ++i) plant(rdram, {float_datum(wall_first + 4 * i, wall[i], "a wall normal")});
        // An area round (5, 0, -5) of radius 20; a box from (-10, -5, -20)
        // of size (20, 10, 40), its centre the origin.
        put(area + WanderArea::centre, {5, 0, -5});
        write_float(area + WanderArea::radius, 20.0f);
        put(box + WanderBox::corner, {-10, -5, -20});
        put(box + WanderBox::extent, {20, 10, 40});
        write_u32(random_seed, 0x2468ACE1u);
    }

    // A block in mode 2 or 3 flying at `speed` with return turn rate
    // `rate`, no random turns, no turn running.
    void enter(std::uint32_t mode, float speed = 10.0f, float rate = 30.0f) {
        set_args({block, mode == MotionMode::wander_centre ? area : box, fbits(speed), fbits(rate)});
        call_game(mode == MotionMode::wander_centre ? ovl0_func_800EB3A4 : ovl0_func_800EB4A0);
    }
    void random_turns(float interval, float interval_spread, float angle, float angle_spread, float rate) {
        set_args({block, fbits(interval), fbits(interval_spread), fbits(angle)});
        set_stack_arg(0, fbits(angle_spread));
        set_stack_arg(1, fbits(rate));
        call_game(mode() == MotionMode::wander_centre ? ovl0_func_800EB454 : ovl0_func_800EB550);
    }
    void frame(float dt = 0.1f) {
        set_args({block, fbits(dt)});
        call_game(ovl0_func_800EB59C);
    }
    void set_body(glm::vec3 position, glm::vec3 forward, glm::vec3 up, glm::vec3 velocity = {0, 0, 0}) {
        put(body + ObjectBody::position, pt(position));
        put(body + ObjectBody::forward, pt(forward));
        put(body + ObjectBody::up, pt(up));
        put(body + ObjectBody::velocity, pt(velocity));
    }
    glm::vec3 position() const { return v3(get(body + ObjectBody::position)); }
    glm::vec3 forward() const { return v3(get(body + ObjectBody::forward)); }
    glm::vec3 up() const { return v3(get(body + ObjectBody::up)); }
    glm::vec3 desired() const { return v3(get(field(WM::desired_direction))); }
    void set_desired(glm::vec3 v) { put(field(WM::desired_direction), pt(v)); }
    std::uint32_t turning() const { return read_u8(field(WM::turning)); }
    std::uint32_t turn_done() const { return read_u8(field(WM::turn_done)); }
    void set_turn(std::uint32_t turning_, std::uint32_t done) {
        write_u8(field(WM::turning), static_cast<std::uint8_t>(turning_));
        write_u8(field(WM::turn_done), static_cast<std::uint8_t>(done));
    }
};

inline void expect_near(glm::vec3 got, glm::vec3 want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

}  // namespace mission_motion_testing
