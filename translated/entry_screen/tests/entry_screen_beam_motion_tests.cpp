// The light beams as each frame turns them: every matrix against glm's
// composition of the same scale, rotations and translation, the random
// ray lengths and tilts from the game's own generator worked by hand, the
// levels of the beams' tips, and the object list they make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aesk_testing/translated/math_game_data.h"
#include "collision/collision.h"
#include "entry_screen/tests/entry_screen_fixture.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/math_constants.h"

namespace {

using namespace entry_screen_test;
using A = EntryScreenAnimationData;
using T = TriangleObject;
using X = EntryScreen;

constexpr double degrees = M_PI / 180.0;

// Each test calls the frame routine at 0x800A11D0 once over planted constants. Beams 0 to 3 share
// the camera's yaw and a fixed lift, while beams 4 to 6 have angles and positions of their own.
// Expected values are worked in double, so the tolerances cover the game's single precision.
class BeamMotion : public EntryScreenTest {
protected:
    void SetUp() override {
        EntryScreenTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        for (int axis = 1; axis < 3; ++axis) {
            write_float(apply_rotation_constants[axis].degrees_to_radians, static_cast<float>(degrees));
            write_float(apply_rotation_constants[axis].diagonal_one, 1.0f);
        }
        write_float(apply_quaternion_constants.numerator, 2.0f);
        write_float(apply_quaternion_constants.diagonal_one, 1.0f);
        // Half a degree in radians: an angle in degrees times this is the half angle whose sine
        // and cosine make a quaternion.
        write_float(normalised_axis_half_angle, static_cast<float>(degrees / 2));
        write_float(identity_quaternion_w, 1.0f);
        write_float(PathData::ease_clamp, 1.0f);
        write_float(PathData::ease_knee, 0.5f);
        write_float(PathData::ease_end, 1.0f);
        const float angles[3] = {30.0f, 150.0f, -95.0f};
        const float positions[3][3] = {{10.0f, 2.0f, -4.0f}, {-7.0f, 3.5f, 6.0f}, {1.5f, -2.0f, 9.0f}};
        for (int b = 0; b < 3; ++b) {
            write_float(A::beam_angles + 4 * b, angles[b]);
            for (int c = 0; c < 3; ++c) write_float(A::beam_positions + 12 * b + 4 * c, positions[b][c]);
        }
        write_float(A::beam_target, 0.5f);
        write_float(A::beam_target + 4, 12.0f);
        write_float(A::beam_target + 8, -3.0f);
        // Both thresholds are 2^31, far above the levels reached here: at most 150 + 40 = 190 for
        // beam 0 and 120 + 35 = 155 for beams 4 to 6, so each also fits its byte.
        const std::pair<std::uint32_t, float> constants[] = {
            {A::beam0_swing, 1.75f},      {A::beam0_base, 0.5f},        {A::beam0_level_rate, 3.0f},
            {A::beam0_level_swing, 40.0f}, {A::beam0_level_base, 150.0f}, {A::beam0_level_threshold, 2147483648.0f},
            {A::ray_level_base, 1.25f},   {A::ray_level_scale, 6.0f},    {A::ray_random_scale, 0.125f},
            {A::ray_length, 9.0f},        {A::ray_tilt_scale, 2.5f},     {A::ray_tilt_base, 0.75f},
            {A::ray_tilt_divisor, 16.0f}, {A::glow_angle, 35.0f},        {A::glow_threshold, 2147483648.0f},
            {A::glow_swing, 0.25f},       {A::glow_base, 1.5f},          {A::glow_level_rate, 5.0f},
            {A::glow_level_base, 120.0f},
        };
        for (const auto& [at, v] : constants) write_float(at, v);
        write_float(X::picture_level, level);
        write_float(X::camera_yaw, yaw);
        write_float(X::second_running_time, time);
        // Must be the value state_ starts from, or the draws worked by hand part from the game's
        // at the first one.
        write_u32(random_seed, seed);
        // An empty list to start with, so the last beam's next link and the first one's previous
        // link can both be expected to be 0.
        write_u32(X::view + view_record::root, 0);
        for (std::uint32_t k = 0; k < X::beam_count; ++k) write_u32(T::at(k) + T::mesh + ModelMesh::flags, 0x09000009u);
    }

    // The game's generator, worked by hand.
    std::uint32_t next_random() {
        // The product wraps at 32 bits, and the draw is taken from the state after the
        // multiplication: bits 6 to 20, a number from 0 to 32767.
        state_ *= 0xA8351D63u;
        return (state_ >> 6) & 0x7FFF;
    }
    // Runs the game's own sine, argument in f12 and result in f0, so that the levels can be
    // compared exactly.
    float game_sine(float x) {
        mips::set_fpr_s(&ctx, 12, x);
        call(func_8002B2E0);
        return mips::fpr_s(&ctx, 0);
    }

    // The beam's matrix as glm holds it: rotation part and translation.
    void expect_matrix(std::uint32_t k, const glm::dmat3& r, const glm::dvec3& t) const {
        // The matrix is nine floats row by row, then the translation 36 bytes in. glm indexes by
        // column first, hence r[j][i] for row i, column j. The tolerance grows with the element,
        // since the scales reach past 16.
        const std::uint32_t m = T::at(k) + ModelNode::matrix;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(read_float(m + 4 * (3 * i + j)), r[j][i], 2e-4 * (1.0 + std::fabs(r[j][i])))
                    << "beam " << k << " element " << i << "," << j;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_float(m + 36 + 4 * i), t[i], 1e-4) << "beam " << k << " translation " << i;
    }

    static glm::dmat3 rotation(double angle_degrees, const glm::dvec3& axis) {
        return glm::dmat3(glm::rotate(glm::dmat4(1.0), angle_degrees * degrees, axis));
    }
    static glm::dmat3 scale(double x, double y, double z) { return glm::dmat3(glm::scale(glm::dmat4(1.0), {x, y, z})); }

    static constexpr float level = 0.625f, yaw = 40.0f, time = 2.25f;
    static constexpr std::uint32_t seed = 0x12345679u;
    std::uint32_t state_ = seed;
};

TEST_F(BeamMotion, EachMatrixIsItsScaleTurnedAndMovedInTheGamesOrder) {
    call_at(0x800A11D0, {});
    const glm::dvec3 lift(0.0, static_cast<double>(5.8f), 0.0);
    const glm::dmat3 turn = rotation(yaw, {0, 1, 0});
    // Beam 0: widened by the eased picture level (0.625 eases to 0.71875).
    const double s0 = 0.5 + 1.75 * 0.71875;
    // At 0.625 the level is past the ease's knee of 0.5, so it becomes 1 - 2 x 0.375 x 0.375 =
    // 0.71875, and the width is 0.5 + 1.75 x 0.71875 = 1.7578125.
    expect_matrix(0, turn * scale(s0, 4.0, 8.0), lift);
    // Beams 1 to 3: a random length and a random tilt each.
    for (std::uint32_t k = 1; k <= 3; ++k) {
        // Each beam draws its length first and its tilt second, so these two lines must keep their
        // order. Five bits of the draw add 0 to 3.875 to 12.75.
        const double length = 9.0 + 6.0 * (1.25 - level) + 0.125 * (next_random() & 31);
        // Seven bits less 64 give -64 to 63, times 2.3125 / 16: a tilt from -9.25 to about 9.11
        // degrees. Without the cast to int the subtraction would wrap for draws below 64.
        const double tilt = (2.5 * level + 0.75) * (static_cast<int>(next_random() & 127) - 64) / 16.0;
        expect_matrix(k, turn * rotation(tilt, {0, 0, 1}) * scale(static_cast<double>(0.2f), length, 8.0), lift);
    }
    // Beams 4 to 6: turned by their own angle, then toward the target.
    const double angles[3] = {30.0, 150.0, -95.0};
    const glm::dvec3 positions[3] = {{10.0, 2.0, -4.0}, {-7.0, 3.5, 6.0}, {1.5, -2.0, 9.0}};
    const glm::dvec3 target(0.5, 12.0, -3.0);
    const double s = 1.5 + 0.25 * level;
    for (std::uint32_t k = 4; k <= 6; ++k) {
        // The axis is square to both vectors, and a positive turn about it carries the direction
        // from the beam's position to the origin toward the target vector. angleAxis needs it at
        // unit length.
        const glm::dvec3 axis = glm::normalize(glm::cross(-positions[k - 4], target));
        const glm::dmat3 q = glm::mat3_cast(glm::angleAxis(35.0 * degrees, axis));
        expect_matrix(k, q * rotation(angles[k - 4], {0, 1, 0}) * scale(s, s, s), positions[k - 4]);
    }
}

TEST_F(BeamMotion, TheTipsLevelsFollowTheSecondRunningTime) {
    call_at(0x800A11D0, {});
    // Truncates, then keeps the low byte. The levels passed in stay positive, as the conversion to
    // unsigned requires.
    const auto level_of = [](float v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    EXPECT_EQ(read_u8(T::at(0) + T::colour(2) + 3), level_of(150.0f + 40.0f * game_sine(time * 3.0f)));
    for (std::uint32_t k = 4; k <= 6; ++k)
        EXPECT_EQ(read_u8(T::at(k) + T::colour(2) + 3), level_of(120.0f + 35.0f * game_sine(time * 5.0f))) << k;
}

TEST_F(BeamMotion, TheListReadsTheLastBeamFirstEachFlaggedAndLinkedBothWays) {
    call_at(0x800A11D0, {});
    std::uint32_t node = read_u32(X::view + view_record::root), previous = 0;
    for (int k = 6; k >= 0; --k) {
        // Stops at the first wrong node, before its links are followed to an address that may be
        // no node at all.
        ASSERT_EQ(node, T::at(static_cast<std::uint32_t>(k))) << k;
        EXPECT_EQ(read_u32(node + ModelNode::previous), previous) << k;
        // The planted 0x09000009 with 0x20 added by the frame step.
        EXPECT_EQ(read_u32(node + T::mesh + ModelMesh::flags), 0x09000029u) << k;
        previous = node;
        node = read_u32(node + ModelNode::next);
    }
    EXPECT_EQ(node, 0u);
}

}  // namespace
