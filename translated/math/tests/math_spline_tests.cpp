// Cubic spline evaluation with Catmull-Rom weights.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/tests/math_fixture.h"

namespace {

using namespace translated::records;

using math_test::bits;

// A point takes 12 bytes and a knot 4, so the 256-byte gaps hold the largest case here, 12 points
// and 10 knots.
constexpr std::uint32_t spline = 0x80200000u, points = 0x80200100u, knots = 0x80200200u, out = 0x80200300u;

class Spline : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        std::vector<translated::testing::GameDatum> coefficients;
        translated::testing::add_floats(coefficients, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f},
                                        "weight coefficients C0 to C4, a half apart");
        translated::testing::plant(rdram, coefficients);
    }

    // N control points on a curve, knots at the given parameters.
    void plant(const std::vector<float>& knot_values) {
        // There are two more points than knots, because each segment also needs a neighbour on
        // either side: three knots go with five points.
        const int n = static_cast<int>(knot_values.size()) + 2;
        // The record is three words: the point count, then the addresses of the points and of the
        // knots.
        write_u32(spline + 0, static_cast<std::uint32_t>(n));
        write_u32(spline + 4, points);
        write_u32(spline + 8, knots);
        for (int i = 0; i < n; ++i) write_floats(points + 12 * i, {point(i)[0], point(i)[1], point(i)[2]});
        for (std::size_t j = 0; j < knot_values.size(); ++j) write_float(knots + 4 * static_cast<std::uint32_t>(j), knot_values[j]);
    }

    // The axes follow a parabola, a sine and a line, so swapped axes or points show up; point 2 is
    // (-1, sin 2, 7).
    static std::array<float, 3> point(int i) {
        return {static_cast<float>(i * i) * 0.5f - 3.0f, std::sin(static_cast<float>(i)), static_cast<float>(3 * i) + 1.0f};
    }

    void evaluate(float t) {
        set_args({spline, bits(t), out});
        call(func_800139E8);
    }
};

TEST_F(Spline, FollowsTheCatmullRomCurveBetweenTheKnots) {
    const std::vector<float> k = {0.0f, 1.0f, 2.5f, 3.0f, 4.75f, 6.0f, 8.0f};
    plant(k);
    // Segment seg runs from knot seg - 1 to knot seg and from point seg to point seg + 1. The
    // knots are unevenly spaced, so the parameter must be divided by each segment's own length.
    for (std::size_t seg = 1; seg + 1 < k.size(); ++seg) {
        for (double f : {0.1, 0.5, 0.9}) {
            float t = static_cast<float>(k[seg - 1] + f * (k[seg] - k[seg - 1]));
            evaluate(t);
            // u is recovered from the rounded float t, so that rounding is not counted as an error
            // of the routine. In segment 2, t = 1.75 lies halfway from 1 to 2.5 and gives 0.5.
            double u = (t - double{k[seg - 1]}) / (double{k[seg]} - k[seg - 1]);
            for (int c = 0; c < 3; ++c) {
                double p0 = point(static_cast<int>(seg) - 1)[c], p1 = point(static_cast<int>(seg))[c];
                double p2 = point(static_cast<int>(seg) + 1)[c], p3 = point(static_cast<int>(seg) + 2)[c];
                // Catmull-Rom in power form: u = 0 leaves p1, and at u = 1 the terms in p0, p1 and
                // p3 cancel, leaving p2.
                double e = 0.5 * ((2 * p1) + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                  (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
                EXPECT_NEAR(read_float(out + 4 * c), e, 1e-4) << "t " << t << " axis " << c;
            }
        }
    }
}

TEST_F(Spline, AParameterAtAKnotGivesItsControlPoint) {
    // Different lengths make the knot search end in different places.
    for (int count : {5, 6, 9, 12}) {
        std::vector<float> k;
        for (int j = 0; j < count - 2; ++j) k.push_back(static_cast<float>(j) * 1.5f);
        plant(k);
        // Knot i - 1 starts segment i, whether the search meets it in the middle or at its end.
        for (int i = 1; i <= count - 3; ++i) {
            evaluate(k[static_cast<std::size_t>(i - 1)]);
            // Equality is exact because at the start of a segment the other three weights are zero
            // and that of point i is one.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(read_float(out + 4 * c), 1.0f * point(i)[c]) << count << " " << i;
        }
    }
}

TEST_F(Spline, SavedRegistersAndThe32BitModeAreRestored) {
    plant({0.0f, 1.0f, 2.0f});
    // The low word holds the register number, so registers restored in the wrong order are caught
    // as well as a lost upper half.
    for (int r = 20; r < 32; r += 2) ctx.f[r].u64 = 0xA0A0A0A000000000ull + r;
    ctx.r[mips::s0] = 11;
    ctx.r[mips::s1] = -12;
    std::uint64_t sp = ctx.r[mips::sp];
    // The FR bit is set beforehand so that finding it clear afterwards is the routine's doing.
    vantor::cop0_status_write(&ctx, ctx.status | vantor::status_fr_bit);
    evaluate(1.5f);
    EXPECT_FALSE(fpu64_mode());
    for (int r = 20; r < 32; r += 2) EXPECT_EQ(ctx.f[r].u64, 0xA0A0A0A000000000ull + r);
    EXPECT_EQ(ctx.r[mips::s0], 11);
    EXPECT_EQ(ctx.r[mips::s1], -12);
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
}

// The record, points and knots come from level data: any of them outside
// RDRAM stops naming the routine, never reading the host's memory.
TEST_F(Spline, ARecordPointsOrKnotsOutsideRdramStop) {
    // The threadsafe style runs the death test in a freshly started process instead of continuing
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::uint32_t spline_at, points_at, knots_at;
        const char* address;
    };
    const Case cases[] = {
        {"record", 0x807FFFF8u, points, knots, "0x807FFFF8"},
        {"points", spline, 0x7FBADBADu, knots, "0x7FBADB"},
        {"knots", spline, points, 0x90000000u, "0x90000000"},
    };
    for (const Case& c : cases) {
        plant({0.0f, 1.0f, 2.0f});
        // The good record is planted first and then its two pointers are replaced, so that each
        // case has one bad address.
        write_u32(spline + 4, c.points_at);
        write_u32(spline + 8, c.knots_at);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({c.spline_at, bits(1.5f), out});
                call(func_800139E8);
            },
            ::testing::ExitedWithCode(1), std::string("\\[aesk\\] func_800139E8: record outside RDRAM at ") + c.address)
            << c.what;
    }
}

}  // namespace
