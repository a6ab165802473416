// The angle and vector primitives against GLM in double precision: rotation
// rows, their decomposition back into angles, the interpolation of angle
// triples, normalising, scaling and adding; every routine called through
// the convention check of the missions bench.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/translated/mission_bench.h"
#include "math/math.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/mission_core.h"

namespace {

using translated::records::AngleConstants;
using D = translated::testing::MissionAngleData;
using translated::testing::MissionTest;

// The matrix takes 48 bytes: nine rotation floats, then the translation row at byte 36. Each
// triple takes 12 bytes of its 16-byte slot, so a poisoned or written triple never touches its
// neighbour.
constexpr std::uint32_t matrix_at = 0x80600000u, position_at = 0x80600100u, angles_at = 0x80600110u;
constexpr std::uint32_t goal_at = 0x80600120u, out_at = 0x80600130u, vector_at = 0x80600140u;

// The game's rows of Rz(a2) Rx(a1) Ry(a0) (column vectors), angles in degrees:
// row i, column j of the game's matrix is GLM's column i, row j.
glm::dmat3 reference_rotation(double a0, double a1, double a2) {
    // GLM applies the rightmost factor first: the turn about y, then x, then z.
    const double k = M_PI / 180.0;
    const glm::dmat4 r = glm::rotate(glm::dmat4(1.0), a2 * k, glm::dvec3(0, 0, 1)) *
                         glm::rotate(glm::dmat4(1.0), a1 * k, glm::dvec3(1, 0, 0)) *
                         glm::rotate(glm::dmat4(1.0), a0 * k, glm::dvec3(0, 1, 0));
    // Since r[i][j] is column i, row j in GLM, it compares directly with the game's m[3 * i + j]
    // and no transpose is needed.
    return glm::dmat3(r);
}

// Where the trace hook puts its names. It is a global because the hook is a plain function with no
// state of its own; null drops the names.
std::vector<std::string>* traced = nullptr;
void trace(const char* name) {
    if (traced != nullptr) traced->push_back(name);
}

// Shared helpers that place operands in memory, call a routine and read the result back. Calls
// reuse the same addresses, so a test must write its inputs again after a routine has overwritten
// them.
class Vectors : public MissionTest {
protected:
    void put3(std::uint32_t a, float x, float y, float z) {
        write_float(a, x);
        write_float(a + 4, y);
        write_float(a + 8, z);
    }
    // Widening a float to double is exact, so comparing the result with EXPECT_EQ is as strict as
    // comparing floats.
    glm::dvec3 get3(std::uint32_t a) const { return {read_float(a), read_float(a + 4), read_float(a + 8)}; }
    // Writes the nine rotation words only; the translation row keeps whatever it held.
    void put_rows(const glm::dmat3& r) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) write_float(matrix_at + 4 * (3 * i + j), static_cast<float>(r[i][j]));
    }
    void expect_rows(const glm::dmat3& r, double tolerance, const std::string& what) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(read_float(matrix_at + 4 * (3 * i + j)), r[i][j], tolerance) << what << " m[" << 3 * i + j << "]";
    }
    // The routines take float arguments as their bits in integer registers.
    std::uint32_t bits(float f) const { return std::bit_cast<std::uint32_t>(f); }

    // The builder in its entry form: a1..a3 angle bits, or a1 position and a2 angles.
    void build(GeneratedFunction* fn, float a0, float a1, float a2) {
        // This builder takes pointers to a position and an angle triple, the other two take the
        // angles themselves. The position is not written here, so a test that checks the
        // translation row must place it first.
        if (fn == ovl0_func_8009B110) {
            put3(angles_at, a0, a1, a2);
            set_args({matrix_at, position_at, angles_at});
        } else {
            set_args({matrix_at, bits(a0), bits(a1), bits(a2)});
        }
        call_game(fn);
    }
    // The decomposition writes to the same position and angle addresses the builder read,
    // replacing the inputs.
    void to_angles() {
        set_args({matrix_at, position_at, angles_at});
        call_game(ovl0_func_8009AE20);
    }
};

TEST_F(Vectors, RotationRowsOfEachBuilderAreGlmsRotationTransposed) {
    // A fixed seed, so a failing set of angles comes up again on the next run.
    std::mt19937 random(132);
    std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
    for (int n = 0; n < 40; ++n) {
        const float a0 = angle(random), a1 = angle(random), a2 = angle(random);
        const glm::dmat3 r = reference_rotation(a0, a1, a2);
        for (GeneratedFunction* fn : {ovl0_func_8009B110, ovl0_func_8009B700, ovl0_func_8009B84C}) {
            // Poisons all twelve words before each builder, so no row can pass on what the
            // previous builder left.
            poison(matrix_at, matrix_at + 48);
            put3(position_at, 1.5f, -2.25f, 300.0f);
            build(fn, a0, a1, a2);
            expect_rows(r, 1e-6, "angles " + std::to_string(a0) + " " + std::to_string(a1) + " " + std::to_string(a2));
            const glm::dvec3 t = get3(matrix_at + 36);
            // The rotation rows agree for all three builders; they part at words 9 to 11, which
            // are filled from the position, left alone or set to 0.
            if (fn == ovl0_func_8009B110) {
                EXPECT_EQ(t, glm::dvec3(1.5, -2.25, 300.0)) << "the position is the translation row";
            } else if (fn == ovl0_func_8009B700) {
                for (int k = 9; k < 12; ++k) EXPECT_EQ(read_u32(matrix_at + 4 * k), MissionTest::poison_word) << "m[" << k << "] kept";
            } else {
                EXPECT_EQ(t, glm::dvec3(0.0)) << "the translation row is cleared";
            }
        }
    }
}

TEST_F(Vectors, EachBuilderReadsItsOwnMultiplier) {
    // Doubling one multiplier doubles the angles of its builder only.
    const glm::dmat3 once = reference_rotation(10, 20, 30), twice = reference_rotation(20, 40, 60);
    const std::uint32_t multipliers[] = {AngleConstants::placed_multiplier, AngleConstants::kept_multiplier,
                                         AngleConstants::cleared_multiplier};
    GeneratedFunction* builders[] = {ovl0_func_8009B110, ovl0_func_8009B700, ovl0_func_8009B84C};
    for (int changed = 0; changed < 3; ++changed) {
        // Planted again on each pass to undo the multiplier doubled in the pass before.
        translated::testing::plant_mission_angle_game_data(rdram);
        // Angles of 10, 20 and 30 then act as 20, 40 and 60 for the builder that reads this word,
        // while the other two must still match the single rotation.
        write_float(multipliers[changed], 2 * D::degrees_to_radians);
        for (int b = 0; b < 3; ++b) {
            build(builders[b], 10, 20, 30);
            expect_rows(b == changed ? twice : once, 1e-6, "builder " + std::to_string(b) + ", multiplier " + std::to_string(changed));
        }
    }
}

TEST_F(Vectors, SinesAndCosinesAreTakenInTheGamesOrder) {
    std::vector<std::string> names;
    traced = &names;
    // The earlier hook is kept and put back. Tracing is switched on only after this test's hook is
    // in place and off before it is removed, and the pointer to the local list is cleared last.
    auto* before = vantor::function_trace_hook.load();
    vantor::function_trace_hook.store(trace);
    vantor::function_trace_mode.store(1);
    set_args({matrix_at, bits(10.0f), bits(20.0f), bits(30.0f)});
    call_game(ovl0_func_8009B84C);
    vantor::function_trace_mode.store(0);
    vantor::function_trace_hook.store(before);
    traced = nullptr;
    std::vector<std::string> trig;
    // The trace holds every routine called; only the two trigonometric ones count here.
    for (const auto& n : names)
        if (n == "func_80025000" || n == "func_8002B2E0") trig.push_back(n == "func_80025000" ? "cos" : "sin");
    EXPECT_EQ(trig, (std::vector<std::string>{"cos", "sin", "cos", "sin", "cos", "sin"}));
}

// A round trip from angles to rows and back. All three angles stay inside a quarter turn, because
// beyond it another triple can give the same rotation and the originals need not return.
TEST_F(Vectors, AnglesInsideAQuarterTurnComeBackFromTheirRows) {
    std::mt19937 random(2101);
    // Angles under the level limits' (about a quarter of a degree) come back as 0.
    std::uniform_real_distribution<float> magnitude(0.5f, 89.5f);
    std::bernoulli_distribution negative(0.5);
    const auto angle = [&](std::mt19937& r) { return negative(r) ? -magnitude(r) : magnitude(r); };
    for (int n = 0; n < 60; ++n) {
        const float a0 = angle(random), a1 = angle(random), a2 = angle(random);
        put3(position_at, 7.0f, 8.0f, 9.0f);
        build(ovl0_func_8009B110, a0, a1, a2);
        // The outputs are poisoned between the two calls, since they sit where the inputs were and
        // would otherwise pass untouched.
        poison(position_at, position_at + 12);
        poison(angles_at, angles_at + 12);
        to_angles();
        EXPECT_EQ(get3(position_at), glm::dvec3(7, 8, 9));
        // The game's arcsine is a short series: a few hundredths of a degree.
        const glm::dvec3 got = get3(angles_at);
        EXPECT_NEAR(got.x, a0, 0.05) << n;
        EXPECT_NEAR(got.y, a1, 0.05) << n;
        EXPECT_NEAR(got.z, a2, 0.05) << n;
    }
}

// With a vertical pitch, angle 0 and angle 2 turn about the same axis. The routine then fixes
// angle 0 at 0 and takes angle 2 from m[0], its sign from m[5] and m[6].
TEST_F(Vectors, NearVerticalColumnsTakeTheRollFromTheFirstRow) {
    // Pitch a quarter turn: m[2] = m[8] = 0, so L = 0.
    const struct {
        float a2, m5_sign;
    } cases[] = {{30.0f, 1.0f}, {-50.0f, 1.0f}, {30.0f, -1.0f}};
    for (const auto& c : cases) {
        const double k = M_PI / 180.0;
        const glm::dmat3 r = reference_rotation(0.0, 90.0 * c.m5_sign, c.a2);
        put_rows(r);
        // The cosine of 90 degrees is a tiny non-zero number in double precision, so m[2] and m[8]
        // are forced to exactly 0.
        write_float(matrix_at + 8, 0.0f);
        write_float(matrix_at + 32, 0.0f);
        poison(angles_at, angles_at + 12);
        to_angles();
        const float m0 = read_float(matrix_at), m5 = read_float(matrix_at + 20), m6 = read_float(matrix_at + 24);
        // For a2 = 30 and a pitch of +90: m[0] is 0.866, the arcsine of -0.866 is -60, so the
        // formula gives 150; m[5] = 1 and m[6] = 0.5 share a sign, which turns it into -150. For
        // a2 = -50, m[6] is negative and the result stays +130.
        double expected = 90.0 - 180.0 / M_PI * std::asin(-static_cast<double>(m0));
        if ((m6 > 0) == (m5 > 0)) expected = -expected;
        EXPECT_EQ(read_float(angles_at), 0.0f) << "angle 0";
        EXPECT_NEAR(read_float(angles_at + 8), expected, 0.05) << "angle 2 from m[0]";
        EXPECT_EQ(read_float(angles_at + 4), m5 < 0 ? -D::pitch_fixed : D::pitch_fixed) << "angle 1 fixed";
        (void)k;
    }
}

// Brackets the limit near 0.001. With m[2] at 0 the column's length is m[8] alone: at 9e-4 angle 2
// is not written, at 1.1e-3 it is.
TEST_F(Vectors, AColumnJustShortOfTheRollLimitLeavesAngleTwo) {
    const struct {
        float m8;
        bool written;
    } cases[] = {{9e-4f, false}, {1.1e-3f, true}};
    for (const auto& c : cases) {
        for (int k = 0; k < 9; ++k) write_float(matrix_at + 4 * k, 0.0f);
        write_float(matrix_at, 1.0f);
        write_float(matrix_at + 16, 1.0f);
        write_float(matrix_at + 32, c.m8);
        // A marker value the rows cannot give; only whether it survives is checked, not what
        // replaces it.
        write_float(angles_at + 8, 123.0f);
        to_angles();
        if (c.written) {
            EXPECT_NE(read_float(angles_at + 8), 123.0f) << c.m8;
        } else {
            EXPECT_EQ(read_float(angles_at + 8), 123.0f) << c.m8;
        }
    }
}

struct BlendCase {
    const char* what;
    float source, goal, t, expected;
};

class Blend : public Vectors, public ::testing::WithParamInterface<BlendCase> {};

// The same pair is used for all three angles, so each one must be handled alike and none may be
// skipped.
TEST_P(Blend, EachAngleTakesTheShorterWayAndWraps) {
    const BlendCase& c = GetParam();
    put3(angles_at, c.source, c.source, c.source);
    put3(goal_at, c.goal, c.goal, c.goal);
    set_args({angles_at, goal_at, bits(c.t), out_at});
    call_game(ovl0_func_8009B26C);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(read_float(out_at + 4 * i), c.expected, 1e-4) << c.what << ", angle " << i;
}

// From 30 to -60 the magnitudes add to 90, half of which takes 30 down to -15. From 100 to -80
// they add to 180, so the way round is 360 - 180; half of it gives 190, which wraps to -170. In
// the last case -100 goes to -190: the remainder of -10 by 360 is -10, and taking off 180 gives
// -190 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    ::testing::Values(BlendCase{"same signs", 10.0f, 30.0f, 0.5f, 20.0f}, BlendCase{"same signs, negative", -10.0f, -90.0f, 0.25f, -30.0f},
                      BlendCase{"zero counts as either sign", 0.0f, -40.0f, 0.5f, -20.0f},
                      BlendCase{"opposite signs below the limit go through zero", 30.0f, -60.0f, 0.5f, -15.0f},
                      BlendCase{"the same from below", -30.0f, 60.0f, 0.5f, 15.0f},
                      BlendCase{"opposite signs at the limit go through the half turn", 100.0f, -80.0f, 0.5f, -170.0f},
                      BlendCase{"beyond the limit, the whole way", 150.0f, -150.0f, 1.0f, -150.0f},
                      BlendCase{"source equal to goal", 45.0f, 45.0f, 0.7f, 45.0f},
                      BlendCase{"source equal to goal, wrapped", 200.0f, 200.0f, 0.3f, -160.0f},
                      // A result past the half turn keeps the sign of the remainder's dividend.
                      BlendCase{"leaving the range keeps the remainder's sign", -100.0f, 80.0f, 0.5f, -190.0f}));

// Repeats the routine's steps in host floats and demands the same bits, so the order of the
// operations and each rounding to float matter.
TEST_F(Vectors, OppositeSignsSumTheirMagnitudesOnce) {
    // |b| + |e| rounded once from double: the step it gives against the host's.
    const float b = 0.1f, e = -16777215.0f, t = 0.5f;
    // Floats just below 2^24 lie 1 apart, so 16777215 + 0.1 rounds to 16777215 and the small angle
    // leaves no trace in the sum.
    const float s = static_cast<float>(static_cast<double>(std::fabs(b)) + static_cast<double>(std::fabs(e)));
    const float w = (D::blend_turn - s) * t;
    // The sum is far past the limit, so the branch adding w is taken, and w is itself negative
    // because the sum exceeds a full turn.
    const float d = b > 0 && s <= D::blend_down_limit ? b - w : b + w;
    const float wrapped = static_cast<float>(std::fmod(D::blend_wrap_offset + d, D::blend_wrap_period)) - D::blend_wrap_offset;
    put3(angles_at, b, b, b);
    put3(goal_at, e, e, e);
    set_args({angles_at, goal_at, bits(t), out_at});
    call_game(ovl0_func_8009B26C);
    EXPECT_EQ(bits(read_float(out_at)), bits(wrapped));
}

// Covers a length of 13, a short but usable vector, and three inputs that must stay as they are:
// one below the minimum length, zero, and a NaN.
TEST_F(Vectors, NormaliseDividesByTheLengthOrLeavesTheVector) {
    const struct {
        float x, y, z;
        bool changes;
    } cases[] = {{3.0f, 4.0f, 12.0f, true},
                 {-1e-3f, 2e-3f, 0.5f, true},
                 {5e-6f, 0.0f, 0.0f, false},
                 {0.0f, 0.0f, 0.0f, false},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, false}};
    for (const auto& c : cases) {
        put3(vector_at, c.x, c.y, c.z);
        // Kept as bytes, since a NaN never compares equal to itself as a float.
        const auto before = read_bytes(vector_at, 12);
        set_args({vector_at});
        call_game(ovl0_func_8009B62C);
        if (!c.changes) {
            EXPECT_EQ(read_bytes(vector_at, 12), before) << c.x;
            continue;
        }
        const glm::dvec3 v = glm::normalize(glm::dvec3(c.x, c.y, c.z));
        const glm::dvec3 got = get3(vector_at);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], v[i], 1e-7) << c.x;
    }
}

// The numbers are all exactly representable, so equality is exact. The two aliased calls show that
// the sum may be written over either of its operands.
TEST_F(Vectors, ScaleAndAddWorkInPlace) {
    put3(vector_at, 1.0f, -2.0f, 0.5f);
    set_args({out_at, bits(3.0f), vector_at});
    call_game(ovl0_func_8009B690);
    EXPECT_EQ(get3(out_at), glm::dvec3(3.0, -6.0, 1.5));
    // a0 = a1: the base is the output.
    put3(out_at, 10.0f, 20.0f, 30.0f);
    // Base plus factor times vector: 10 + 2 * 1, 20 + 2 * -2 and 30 + 2 * 0.5.
    set_args({out_at, out_at, bits(2.0f), vector_at});
    call_game(ovl0_func_8009B6BC);
    EXPECT_EQ(get3(out_at), glm::dvec3(12.0, 16.0, 31.0));
    // a0 = a3: the vector is the output.
    put3(position_at, 1.0f, 1.0f, 1.0f);
    // Each component is 1 minus the old one, so 0.5 stays 0.5 while -2 becomes 3.
    set_args({vector_at, position_at, bits(-1.0f), vector_at});
    call_game(ovl0_func_8009B6BC);
    EXPECT_EQ(get3(vector_at), glm::dvec3(0.0, 3.0, 0.5));
}

// Calls by address instead of by function, so it also covers the lookup from an overlay address to
// its routine. A (0, 3, 4) vector has length 5, and zero angles give the identity.
TEST_F(Vectors, RoutinesAnswerAtTheirAddressesWithTheOverlayResident) {
    put3(vector_at, 0.0f, 3.0f, 4.0f);
    set_args({vector_at});
    call_game_at(0x8009B62C);
    EXPECT_EQ(get3(vector_at), glm::dvec3(0.0, 0.6f, 0.8f));
    set_args({matrix_at, bits(0.0f), bits(0.0f), bits(0.0f)});
    call_game_at(0x8009B84C);
    expect_rows(glm::dmat3(1.0), 1e-6, "identity");
}

TEST_F(Vectors, NanAnglesGiveNans) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only angle 0 is a NaN: it must reach m[0], while m[5], the sine of angle 1, stays exactly 0.
    build(ovl0_func_8009B84C, nan, 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(read_float(matrix_at))) << "m[0] from a NaN angle 0";
    EXPECT_EQ(read_float(matrix_at + 20), 0.0f) << "m[5] = sin of angle 1";
    // The second half expects no particular angles; returning from the decomposition is the whole
    // check.
    for (int k = 0; k < 9; ++k) write_float(matrix_at + 4 * k, nan);
    to_angles();
    SUCCEED() << "a matrix of NaNs decomposes without a fault";
}

}  // namespace
