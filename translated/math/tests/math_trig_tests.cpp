// Cosine, sine, square root, arcsine, arccosine, two-argument angle and
// remainder against the host's double-precision math.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/tests/math_fixture.h"

namespace {

using namespace translated::records;

using math_test::bits;
using math_test::double_datum;
using math_test::float_datum;
using math_test::from_bits;

class Trig : public math_test::MathTest {
protected:
    // Results no cosine or sine gives show which path a huge argument took.
    void plant_huge_argument_results() {
        plant_data({float_datum(cosine_constants.large_result, 3.0f, "the cosine of a huge argument"),
                    float_datum(sine_constants.large_result, 5.0f, "the sine of a huge argument")});
    }
};

TEST_F(Trig, CosineAndSineFollowHostMathOverManyTurns) {
    // The arguments reach about 94.8 radians, some 15 full turns in each direction.
    for (int i = -400; i <= 400; ++i) {
        float x = static_cast<float>(i) * 0.2371f;
        EXPECT_NEAR(call_f(func_80025000, x), std::cos(static_cast<double>(x)), 1e-5) << x;
        EXPECT_NEAR(call_f(func_8002B2E0, x), std::sin(static_cast<double>(x)), 1e-5) << x;
    }
}

TEST_F(Trig, SineOfATinyArgumentIsTheArgumentItself) {
    // The patterns are both zeros, the smallest positive and largest negative subnormals, 2^-13
    // and the float just short of -2^-12. At that size x^3 / 6 is less than half a unit in the
    // last place, so x is already the rounded sine.
    for (std::uint32_t b : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x39000000u, 0xB97FFFFFu}) {
        call_f(func_8002B2E0, from_bits(b));
        // The raw register is compared because a float comparison would accept +0 for -0.
        EXPECT_EQ(ctx.f[0].u32, b) << std::hex << b;
    }
}

TEST_F(Trig, LargeInfiniteAndNanArgumentsGiveTheImageWords) {
    plant_huge_argument_results();
    const float inf = std::numeric_limits<float>::infinity();
    // The two patterns are 2^28 and -2^28, the smallest magnitudes expected to take the
    // huge-argument path, which infinities share.
    for (float x : {inf, -inf, from_bits(0x4D800000u), from_bits(0xCD800000u)}) {
        EXPECT_EQ(call_f(func_80025000, x), 3.0f) << x;
        EXPECT_EQ(call_f(func_8002B2E0, x), 5.0f) << x;
    }
    // Quiet and signalling NaNs of either sign must all give one fixed NaN pattern, checked as
    // bits because a NaN does not equal itself.
    for (std::uint32_t nan : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu}) {
        call_f(func_80025000, from_bits(nan));
        EXPECT_EQ(ctx.f[0].u32, 0x7FBFFFFFu);
        call_f(func_8002B2E0, from_bits(nan));
        EXPECT_EQ(ctx.f[0].u32, 0x7FBFFFFFu);
    }
}

TEST_F(Trig, TheFloatBelowTwoToThe28IsStillReduced) {
    plant_huge_argument_results();
    // This is 2^28 - 16, about 85 million half turns, hence the wider tolerance. Taking the
    // huge-argument path would return the planted 3 or 5 and fail.
    float x = from_bits(0x4D7FFFFFu);
    EXPECT_NEAR(call_f(func_80025000, x), std::cos(static_cast<double>(x)), 1e-4);
    EXPECT_NEAR(call_f(func_8002B2E0, x), std::sin(static_cast<double>(x)), 1e-4);
}

TEST_F(Trig, CosineUsesOnlyTheMagnitude) {
    for (int i = 1; i <= 300; ++i) {
        float x = static_cast<float>(i) * 0.731f;
        call_f(func_80025000, x);
        std::uint32_t positive = ctx.f[0].u32;
        call_f(func_80025000, -x);
        // Bit equality is stricter than closeness: the sign of the argument must not influence
        // even the last bit.
        EXPECT_EQ(ctx.f[0].u32, positive) << x;
    }
}

TEST_F(Trig, SineReducesFromOneAndAHalfOn) {
    // With pi planted as 1 the reduction is visible: 1.5 becomes 1.5 - 2.
    plant_data({double_datum(sine_constants.inv_pi, 1.0, "half turns of 1"),
                double_datum(sine_constants.pi_hi, 1.0, "pi as 1"),
                double_datum(sine_constants.pi_lo, 0.0, "pi as 1")});
    // The float just below 1.5 must be evaluated directly, giving about 0.997. Reduced with pi as
    // 1, it would leave a remainder near a half and miss that by far.
    float below = from_bits(0x3FBFFFFFu);
    EXPECT_NEAR(call_f(func_8002B2E0, below), std::sin(static_cast<double>(below)), 1e-5);
    // 1.5 half turns round to the even 2, which leaves -0.5 and no change of sign, so the result
    // is about -0.479.
    EXPECT_NEAR(call_f(func_8002B2E0, 1.5f), std::sin(-0.5), 1e-5);
}

TEST_F(Trig, BothRoutinesKeepTheArgumentInTheHomeWord) {
    // Cleared first so that an old value cannot pass for the stored argument; the second call is
    // told apart by its different argument.
    write_u32(0x807FF000u, 0);
    call_f(func_80025000, 1.25f);
    EXPECT_EQ(read_u32(0x807FF000u), bits(1.25f));
    call_f(func_8002B2E0, -2.5f);
    EXPECT_EQ(read_u32(0x807FF000u), bits(-2.5f));
}

TEST_F(Trig, WrappersPassTheResultThroughAndRestoreTheStack) {
    // Taken once before the loop, so a stack pointer that drifts in any of the calls is noticed.
    std::uint64_t sp = ctx.r[mips::sp];
    for (float x : {0.3f, -2.0f, 17.5f}) {
        float cosine = call_f(func_80025000, x);
        EXPECT_EQ(bits(call_f(func_80025130, x)), bits(cosine));
        float sine = call_f(func_8002B2E0, x);
        // osExit is held to the sine routine's result here, just as func_80025130 is held to the
        // cosine's.
        EXPECT_EQ(bits(call_f(osExit, x)), bits(sine));
        EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
    }
}

TEST_F(Trig, SquareRootIsIeee) {
    EXPECT_EQ(call_f(func_8002BAD0, 2.0f), std::sqrt(2.0f));
    // IEEE 754 keeps the sign of a zero under a square root, so the result has to be read as bits.
    call_f(func_8002BAD0, -0.0f);
    EXPECT_EQ(ctx.f[0].u32, 0x80000000u);
    EXPECT_TRUE(std::isnan(call_f(func_8002BAD0, -1.0f)));
}

// ---- arcsine family -----------------------------------------------------------

class InverseTrig : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        // The double constants are rounded to float once, and the exact comparisons below round
        // them the same way.
        const float half_pi = static_cast<float>(M_PI / 2);
        const float pi = static_cast<float>(M_PI);
        plant_arcsine();
        // Base angles of the two-argument angle: negative angles come out negative.
        using namespace angle_constants;
        // The base angles are multiples of a quarter turn, one for each planted choice of larger
        // argument and signs. With them the result falls in the range of the host's atan2.
        plant_data({
            float_datum(sine_larger_sin_negative, pi, "a half turn"),
            float_datum(sine_larger_cos_negative, 0.0f, "no turn"),
            float_datum(sine_larger_both_negative, -pi, "a half turn back: negative angles come out negative"),
            float_datum(cosine_larger_both_positive, half_pi, "a quarter turn"),
            float_datum(cosine_larger_sin_negative, half_pi, "a quarter turn"),
            float_datum(cosine_larger_cos_negative, -half_pi, "a quarter turn back"),
            float_datum(cosine_larger_both_negative, -half_pi, "a quarter turn back"),
            float_datum(acos_base, half_pi, "acos(x) = pi/2 - asin(x)"),
        });
    }
};

TEST_F(InverseTrig, ArcsineFollowsHostMath) {
    for (int i = -1000; i <= 1000; ++i) {
        float x = static_cast<float>(i) / 1000.0f;
        // The planted coefficients are a truncated Taylor series.
        EXPECT_NEAR(call_f(func_80016CE0, x), std::asin(static_cast<double>(x)), 1e-3) << x;
    }
}

TEST_F(InverseTrig, ArcsineOutsideTheDomainGivesTheBoundResults) {
    plant_data({float_datum(asin_constants::upper_result, 9.0f, "a result no arcsine gives"),
                float_datum(asin_constants::lower_result, -9.0f, "a result no arcsine gives")});
    // The smallest float above 1 already counts as outside the domain.
    EXPECT_EQ(call_f(func_80016CE0, std::nextafter(1.0f, 2.0f)), 9.0f);
    EXPECT_EQ(call_f(func_80016CE0, -2.0f), -9.0f);
    // The bounds themselves are tested strictly and go on to the reflection.
    EXPECT_EQ(call_f(func_80016CE0, 1.0f), static_cast<float>(M_PI / 2));
    EXPECT_EQ(call_f(func_80016CE0, -1.0f), static_cast<float>(-M_PI / 2));
    // A NaN is neither above the upper bound nor below the lower one, so it gets neither bound
    // result and stays a NaN.
    EXPECT_TRUE(std::isnan(call_f(func_80016CE0, std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(InverseTrig, ArcsineReflectsFromTheDirectRangeBoundOn) {
    // Reflection bases raised by 1 show which path a value took.
    plant_data({float_datum(asin_constants::reflection_positive, static_cast<float>(M_PI / 2) + 1.0f, "raised by 1"),
                float_datum(asin_constants::reflection_negative, static_cast<float>(-M_PI / 2) - 1.0f, "lowered by 1")});
    // Near the square root of a half, asin(x) = pi/2 - asin(sqrt(1 - x^2)) takes over from the
    // direct series. With the raised base, 0.7071 gives about 1.785, while the float just below it
    // gives 0.785.
    float bound = 0.7071f;
    EXPECT_NEAR(call_f(func_80016CE0, bound), std::asin(static_cast<double>(bound)) + 1.0, 1e-3);
    float inside = std::nextafter(bound, 0.0f);
    EXPECT_NEAR(call_f(func_80016CE0, inside), std::asin(static_cast<double>(inside)), 1e-3);
    EXPECT_NEAR(call_f(func_80016CE0, -bound), -std::asin(static_cast<double>(bound)) - 1.0, 1e-3);
    EXPECT_NEAR(call_f(func_80016CE0, -inside), -std::asin(static_cast<double>(inside)), 1e-3);
}

TEST_F(InverseTrig, ArccosineIsTheBaseMinusTheArcsineRoundedOnce) {
    for (float x : {-0.9f, -0.3f, 0.0f, 0.25f, 0.8f, 1.0f}) {
        float asin_x = call_f(func_80016CE0, x);
        float acos_x = call_f(func_80017DE4, x);
        // The arccosine must equal one float subtraction from the arcsine routine's own result, so
        // any error in that arcsine carries over unchanged.
        EXPECT_EQ(bits(acos_x), bits(static_cast<float>(M_PI / 2) - asin_x)) << x;
        EXPECT_NEAR(acos_x, std::acos(static_cast<double>(x)), 1e-3) << x;
    }
}

TEST_F(InverseTrig, TwoArgumentAngleFollowsHostAtan2InEveryOctant) {
    for (int i = 0; i < 72; ++i) {
        // The half step puts the angles at 2.5 degrees plus multiples of 5, which avoids the axes
        // and diagonals where the routine changes case, with nine angles in each octant.
        double angle = -M_PI + (i + 0.5) * (2 * M_PI / 72);
        // The angle depends on the ratio alone, so three very different lengths must agree.
        for (double r : {0.5, 3.0, 250.0}) {
            float a = static_cast<float>(r * std::sin(angle));
            float b = static_cast<float>(r * std::cos(angle));
            EXPECT_NEAR(call_ff(func_80016E8C, a, b), std::atan2(a, b), 2e-3) << a << ", " << b;
        }
    }
}

TEST_F(InverseTrig, TwoArgumentAngleOfNothingIsZero) {
    for (auto [a, b] : {std::pair{0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
        // A marker goes into the result register first, so a routine that returned without writing
        // its zero would be caught.
        ctx.f[0].u32 = 0x12345678u;
        call_ff(func_80016E8C, a, b);
        EXPECT_EQ(ctx.f[0].u32, 0u);
    }
    // On the negative axis a first argument of +0 gives plus a half turn.
    EXPECT_EQ(bits(call_ff(func_80016E8C, 0.0f, -1.0f)), bits(static_cast<float>(M_PI) - 0.0f));
}

TEST_F(InverseTrig, RemainderTruncatesTheQuotient) {
    struct Case {
        float x, y, result;
        std::int32_t n;
    };
    // 7.5 / -2 = -3.75 truncates to -3 and leaves 7.5 - 6 = 1.5; rounding down would give -4 and
    // -0.5. The remainder therefore takes the sign of x.
    for (const Case& c : {Case{7, 2, 1, 3}, Case{-7, 2, -1, -3}, Case{7.5f, -2, 1.5f, -3}, Case{1, 4, 1, 0}}) {
        EXPECT_EQ(call_ff(func_80017DC0, c.x, c.y), c.result) << c.x << " / " << c.y;
        // The routine returns two values, the remainder in f0 and the integer quotient in v0.
        EXPECT_EQ(ctx.r[mips::v0], c.n);
    }
    EXPECT_TRUE(std::isnan(call_ff(func_80017DC0, 1.0f, 0.0f)));
    // Division by zero has no integer quotient, so v0 is expected to hold the smallest 32-bit
    // integer, sign-extended to 64 bits.
    EXPECT_EQ(ctx.r[mips::v0], std::int64_t{INT32_MIN});
}

}  // namespace
