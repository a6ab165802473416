// The random sway: nothing without an amplitude, the amplitude's approach
// frame by frame, and the offset round the forward axis against glm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/game_data.h"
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

}  // namespace
