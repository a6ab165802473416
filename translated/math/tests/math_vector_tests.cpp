// Vectors and quaternions against host double math and glm.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "math/tests/math_fixture.h"

namespace {

using namespace translated::records;
using math_test::bits;
using math_test::double_datum;
using math_test::float_datum;

// Vectors fill 12 of the 16 bytes between their addresses; the three quaternions fill all 16 and
// lie end to end.
constexpr std::uint32_t u_at = 0x80200000u, v_at = 0x80200010u, out_at = 0x80200020u;
constexpr std::uint32_t q1_at = 0x80200040u, q2_at = 0x80200050u, q_out = 0x80200060u;

// Plants in RDRAM the constants the routines load. The tests then put operands in memory or
// argument registers, call a routine and take the answer from f0 or from the output address.
// Tolerances cover the float rounding of the routines.
class Vectors : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        const float quarter_turn = static_cast<float>(M_PI / 2);
        std::vector<translated::testing::GameDatum> data{
            float_datum(coded_axis_half_angle, 0.5f, "angle to half angle"),
            float_datum(normalised_axis_half_angle, 0.5f, "angle to half angle"),
            float_datum(identity_quaternion_w, 1.0f, "the identity's w"),
            float_datum(unit_axis_half_angle, 0.5f, "angle to half angle"),
            double_datum(slerp_constants::one, 1.0, "the blend's one"),
            double_datum(slerp_constants::threshold, 1e-4, "nearer than this: the straight blend"),
            float_datum(slerp_constants::quarter_turn, quarter_turn, "the angle from the arcsine of the cosine"),
            float_datum(slerp_constants::sine_one, 1.0f, "the one of sqrt(1 - c c)"),
            float_datum(slerp_constants::near_one, 1.0f, "the near case's one"),
            float_datum(slerp_constants::opposite_one, 1.0f, "the opposite case's one"),
            float_datum(slerp_constants::opposite_quarter_turn, quarter_turn, "the opposite case's quarter turn"),
        };
        // Indexed by axis code: the word holds the sign, and code % 3 names the component it
        // belongs to. Code 4 takes the fifth word, -1, for y.
        translated::testing::add_floats(data, coded_axes, {1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f},
                                        "the axis word of codes +x, +y, +z, -x, -y, -z");
        translated::testing::plant(rdram, data);
        // The arcsine the interpolation calls.
        plant_arcsine();
    }

    glm::dvec3 read_vec(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    // Memory holds w first, and glm's four-argument constructor takes w first too, so the words
    // pass straight through.
    glm::dquat read_quat(std::uint32_t a) const {
        return {read_float(a), read_float(a + 4), read_float(a + 8), read_float(a + 12)};
    }
    // Narrows to float, so comparisons with glm take their inputs back through read_quat; that
    // keeps this rounding out of the tolerance.
    void write_quat(std::uint32_t a, const glm::dquat& q) {
        write_floats(a, {float(q.w), float(q.x), float(q.y), float(q.z)});
    }
    void expect_near(const glm::dvec3& a, const glm::dvec3& b, double tol) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
    }
    // The index printed on failure follows glm's component order, which need not be the w-first
    // order of memory. Both sides are indexed alike, so the comparison itself is unaffected.
    void expect_near(const glm::dquat& a, const glm::dquat& b, double tol) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
    }
};

TEST_F(Vectors, LengthDotAndCrossFollowDoubleMath) {
    const glm::dvec3 u(3.0, -4.5, 1.25), v(-0.5, 2.0, 7.0);
    write_floats(u_at, {3.0f, -4.5f, 1.25f});
    write_floats(v_at, {-0.5f, 2.0f, 7.0f});
    set_args({u_at});
    call(func_800188A4);
    EXPECT_NEAR(ctx.f[0].fl, glm::length(u), 1e-5);
    set_args({u_at, v_at});
    call(func_80018960);
    EXPECT_NEAR(ctx.f[0].fl, glm::dot(u, v), 1e-5);
    set_args({u_at, v_at});
    call(func_80018990);
    // The cross of x and y alone, which is the z of the full product: 3 * 2 - (-4.5 * -0.5) =
    // 3.75.
    EXPECT_NEAR(ctx.f[0].fl, u.x * v.y - u.y * v.x, 1e-5);
    // The output may be either operand, so a routine that stored x before its last read of the old
    // x would fail here. Each pass writes both operands again because the pass before may have
    // overwritten one.
    for (std::uint32_t out : {out_at, u_at, v_at}) {
        write_floats(u_at, {3.0f, -4.5f, 1.25f});
        write_floats(v_at, {-0.5f, 2.0f, 7.0f});
        set_args({out, u_at, v_at});
        call(func_80013F98);
        expect_near(read_vec(out), glm::cross(u, v), 1e-5);
    }
}

TEST_F(Vectors, TwoDimensionalCrossOfTheAxesIsOne) {
    write_floats(u_at, {1.0f, 0.0f});
    write_floats(v_at, {0.0f, 1.0f});
    set_args({u_at, v_at});
    call(func_80018990);
    // 1 * 1 - 0 * 0 has no rounding, so the result must match bit for bit.
    EXPECT_EQ(bits(ctx.f[0].fl), bits(1.0f));
}

TEST_F(Vectors, NormalisingInPlaceAndIntoAnotherVector) {
    const glm::dvec3 v(2.0, -1.0, 0.5);
    for (std::uint32_t out : {out_at, v_at}) {
        write_floats(v_at, {2.0f, -1.0f, 0.5f});
        set_args({out, v_at});
        call(func_80018918);
        expect_near(read_vec(out), glm::normalize(v), 1e-6);
    }
    // The last pass left v_at normalised; without fresh values a routine that did nothing would
    // pass.
    write_floats(v_at, {2.0f, -1.0f, 0.5f});
    set_args({v_at});
    call(func_800188D0);
    expect_near(read_vec(v_at), glm::normalize(v), 1e-6);
}

// Neither normaliser treats length zero specially, so callers get NaNs instead of a zero vector.
// The in-place call comes last because it destroys the zero input the other two calls read.
TEST_F(Vectors, TheZeroVectorHasLengthZeroAndNormalisesToNans) {
    write_floats(v_at, {0.0f, 0.0f, 0.0f});
    set_args({v_at});
    call(func_800188A4);
    EXPECT_EQ(ctx.f[0].fl, 0.0f);
    set_args({out_at, v_at});
    call(func_80018918);
    set_args({v_at});
    call(func_800188D0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isnan(read_float(out_at + 4 * i)));
        EXPECT_TRUE(std::isnan(read_float(v_at + 4 * i)));
    }
}

TEST_F(Vectors, QuaternionProductAndRotationMatchGlm) {
    const glm::dquat p = glm::normalize(glm::dquat(0.9, 0.1, -0.3, 0.2));
    const glm::dquat q = glm::normalize(glm::dquat(-0.4, 0.6, 0.2, 0.5));
    write_quat(q1_at, p);
    write_quat(q2_at, q);
    // The routine must hand back the stack pointer it was given; the check after the call catches
    // a frame left open.
    std::uint64_t sp = ctx.r[mips::sp];
    set_args({q1_at, q2_at, q_out});
    call(func_8001853C);
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
    expect_near(read_quat(q_out), read_quat(q1_at) * read_quat(q2_at), 1e-6);

    const glm::dvec3 v(1.5, -2.0, 0.25);
    for (std::uint32_t out : {out_at, v_at}) {
        write_floats(v_at, {1.5f, -2.0f, 0.25f});
        set_args({q1_at, v_at, out});
        call(func_8001721C);
        expect_near(read_vec(out), read_quat(q1_at) * v, 1e-5);
    }
    // A quaternion of length 2 scales by 4.
    write_quat(q1_at, p * 2.0);
    // Rotation as q v q* grows with the square of the quaternion's length, hence 4 for length 2.
    // The vector is written again since the last pass above rotated it in place.
    write_floats(v_at, {1.5f, -2.0f, 0.25f});
    set_args({q1_at, v_at, out_at});
    call(func_8001721C);
    // glm expects a unit quaternion, so the halving restores length 1 and the factor 4 is applied
    // outside. The tolerance is wider because the components are four times as large.
    expect_near(read_vec(out_at), 4.0 * (read_quat(q1_at) / 2.0 * v), 1e-4);
}

TEST_F(Vectors, RotationAboutAnAxisCodeTakesThatCodesAxisWord) {
    const double h = 0.5 * 1.2;
    for (std::uint32_t code = 0; code < 8; ++code) {
        // The extra 0x100 must not matter: 0x103 has to act as code 3, so just the low byte of the
        // argument counts.
        set_args({q_out, 0x100u | code, bits(1.2f)});
        call(func_800182CC);
        glm::dvec3 axis(0.0);
        // A code from coded_axis_count up leaves the axis at zero: x, y and z are then expected to
        // be 0 while w stays cos(h), with no fall back to the identity.
        if (code < coded_axis_count) axis[code % 3] = read_float(coded_axes + 4 * code);
        expect_near(read_quat(q_out), glm::dquat(std::cos(h), axis * std::sin(h)), 1e-6);
    }
    // The loop reads its expected sign from the same table as the routine. Here the sign is
    // written out: x must be -sin(0.6), about -0.565.
    set_args({q_out, 3, bits(1.2f)});
    call(func_800182CC);
    EXPECT_NEAR(read_float(q_out + 4), -std::sin(h), 1e-6) << "code 3 reads its own axis word";
}

TEST_F(Vectors, RotationAboutAnAxisVector) {
    // Length 5, so this routine has to normalise to (0, 0.6, 0.8) itself; the second one below is
    // given the unit axis.
    write_floats(v_at, {0.0f, 3.0f, 4.0f});
    set_args({q_out, v_at, bits(2.0f)});
    call(func_800183D4);
    expect_near(read_quat(q_out), glm::angleAxis(2.0, glm::dvec3(0, 0.6, 0.8)), 1e-6);
    write_floats(v_at, {0.0f, 0.6f, 0.8f});
    set_args({q_out, v_at, bits(2.0f)});
    call(func_800184C0);
    expect_near(read_quat(q_out), glm::angleAxis(2.0, glm::dvec3(0, 0.6, 0.8)), 1e-6);
    // A zero angle or a zero axis gives the identity, with w from the image.
    plant_data({float_datum(identity_quaternion_w, 7.0f, "a w no identity has")});
    // With 7 planted for w, a computed cos(0) = 1 would show. The first pair has an axis but no
    // angle, the second an angle but an axis of length zero, which could not be normalised.
    for (auto [axis_y, angle] : {std::pair{0.6f, 0.0f}, {0.0f, 2.0f}}) {
        write_floats(v_at, {0.0f, axis_y, 0.0f});
        set_args({q_out, v_at, bits(angle)});
        call(func_800183D4);
        EXPECT_EQ(read_float(q_out), 7.0f);
        // Comparing bits demands +0, so neither -0 nor a tiny remainder passes.
        for (int i = 1; i < 4; ++i) EXPECT_EQ(bits(read_float(q_out + 4 * i)), 0u);
    }
}

TEST_F(Vectors, InterpolationFollowsTheSphericalFormula) {
    const glm::dquat a = glm::normalize(glm::dquat(0.9, 0.1, -0.3, 0.2));
    // The cosine between a and b is about 0.52. Being positive, it keeps glm::slerp from negating
    // one end to take the shorter way, so both sides use the plain formula.
    const glm::dquat b = glm::normalize(glm::dquat(0.4, 0.6, 0.2, 0.5));
    write_quat(q1_at, a);
    write_quat(q2_at, b);
    for (float t : {0.0f, 0.3f, 0.75f, 1.0f}) {
        set_args({q1_at, q2_at, bits(t), q_out});
        call(func_80017578);
        // Loose: the planted arcsine is a truncated series.
        expect_near(read_quat(q_out), glm::slerp(read_quat(q1_at), read_quat(q2_at), double{t}), 2e-3);
    }
}

TEST_F(Vectors, NearlyEqualQuaternionsBlendLinearly) {
    write_floats(q1_at, {1.0f, 0.0f, 0.0f, 0.0f});
    // The dot product with q1 is exactly 1, so its distance from 1 is 0, below the planted 1e-4.
    write_floats(q2_at, {1.0f, 1e-5f, 0.0f, 0.0f});
    const float t = 0.25f;
    set_args({q1_at, q2_at, bits(t), q_out});
    call(func_80017578);
    for (int i = 0; i < 4; ++i) {
        // 1 - t is taken in float, the products and the sum in double, and one rounding to float
        // ends it. The exact comparison depends on that order. The result is not normalised again.
        double blend = double{1.0f - t} * read_float(q1_at + 4 * i) + double{t} * read_float(q2_at + 4 * i);
        EXPECT_EQ(bits(read_float(q_out + 4 * i)), bits(static_cast<float>(blend))) << i;
    }
}

TEST_F(Vectors, OppositeQuaternionsTurnTowardsAPerpendicularOneAndKeepZInW) {
    const glm::dquat a = glm::normalize(glm::dquat(0.5, 0.1, -0.7, 0.3));
    write_quat(q1_at, a);
    // The cosine is -1 and the sine of the angle about 0, so the usual division by that sine is no
    // use and a separate case applies.
    write_quat(q2_at, -a);
    const glm::dquat q1 = read_quat(q1_at);
    for (float t : {0.0f, 0.4f, 1.0f}) {
        set_args({q1_at, q2_at, bits(t), q_out});
        call(func_80017578);
        // At t = 0 the weights are 1 and 0 and x, y, z equal q1's; at t = 1 they are 0 and 1 and
        // give -q1.y, q1.x, -q1.w, taken from a quaternion perpendicular to q1.
        double s0 = std::sin(M_PI / 2 * (1.0 - t));
        double s1 = std::sin(t * M_PI / 2);
        EXPECT_NEAR(read_float(q_out + 4), q1.x * s0 - q1.y * s1, 1e-5);
        EXPECT_NEAR(read_float(q_out + 8), q1.y * s0 + q1.x * s1, 1e-5);
        EXPECT_NEAR(read_float(q_out + 12), q1.z * s0 - q1.w * s1, 1e-5);
        EXPECT_EQ(read_u32(q_out), read_u32(q1_at + 12)) << "w keeps q1.z";
    }
}

}  // namespace
