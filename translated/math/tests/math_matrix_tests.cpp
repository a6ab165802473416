// The engine's 4x3 float matrices, against host float32 in the game's order,
// a double-precision inverse and glm's rotations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "math/tests/math_fixture.h"

namespace {

using namespace translated::records;
using math_test::bits;
using math_test::float_datum;
using M43 = std::array<float, 12>;

// Each matrix fills 48 bytes (twelve floats) and the three starts are 64 bytes apart, so a result
// written to one address cannot reach the next matrix.
constexpr std::uint32_t mat_a = 0x80200000u, mat_b = 0x80200040u, mat_c = 0x80200080u, vec = 0x80200100u;
constexpr std::uint32_t out_vec = 0x80200110u, quat_at = 0x80200120u, fixed = 0x80200200u;

// Elements 0 to 8 are the rotation part in rows of three and 9 to 11 the translation. The rows are
// not of unit length (0.64 + 0.36 + 0.01 = 1.01 for the first), so a plain transpose would not
// pass for the inverse.
constexpr M43 sample_a = {0.8f, -0.6f, 0.1f, 0.55f, 0.7f, -0.35f, 0.2f, 0.3f, 1.25f, 12.5f, -3.0f, 40.0f};
constexpr M43 sample_b = {1.1f, 0.2f, -0.4f, -0.3f, 0.9f, 0.25f, 0.45f, -0.15f, 0.75f, -7.0f, 2.5f, 0.125f};

// The product in the game's order: rotation sums, then the translation row.
M43 float_product(const M43& a, const M43& b) {
    // The sums run left to right with a float rounding at each step. Regrouping the terms can
    // change the last bit, and most callers compare bit for bit.
    M43 c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    // The translation of a is added last, which makes c apply b first and then a. With the two
    // samples, element 9 is 0.8 * -7 - 0.6 * 2.5 + 0.1 * 0.125 + 12.5 = 5.4125.
    for (int i = 0; i < 3; ++i)
        c[9 + i] = a[3 * i] * b[9] + a[3 * i + 1] * b[10] + a[3 * i + 2] * b[11] + a[9 + i];
    return c;
}

// Fixture that plants the constants the matrix routines use, and moves matrices between host
// arrays and emulated memory.
class Matrix43 : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        plant_data({
            float_datum(inverse_numerator, 1.0f, "the inverse's numerator"),
            float_datum(identity43_one, 1.0f, "the identity's one"),
            float_datum(translation43_one, 1.0f, "the translation's one"),
            float_datum(fixed_rotation_scale, 65536.0f, "rotations in 16.16"),
            float_datum(fixed_translation_scale, 4.0f, "translations in 14.2"),
        });
        // The routines that compose a rotation and those that set one have separate constant
        // tables with one entry per axis, so both tables are filled.
        for (const auto* table : {apply_rotation_constants, set_rotation_constants}) {
            for (int axis = 0; axis < 3; ++axis) {
                plant_data({float_datum(table[axis].degrees_to_radians, static_cast<float>(M_PI / 180), "degrees to radians"),
                            float_datum(table[axis].diagonal_one, 1.0f, "the axis's own diagonal one")});
            }
        }
        for (const auto& q : {set_quaternion_constants, apply_quaternion_constants}) {
            plant_data({float_datum(q.numerator, 2.0f, "2 over the squared norm"),
                        float_datum(q.diagonal_one, 1.0f, "the one the diagonal is subtracted from")});
        }
    }

    void write_m43(std::uint32_t address, const M43& m) {
        for (int k = 0; k < 12; ++k) write_float(address + 4 * k, m[k]);
    }
    M43 read_m43(std::uint32_t address) const {
        M43 m;
        for (int k = 0; k < 12; ++k) m[k] = read_float(address + 4 * k);
        return m;
    }
    // Comparing bit patterns tells -0 from +0 and lets a NaN match itself, neither of which a
    // float comparison does.
    void expect_bits(const M43& actual, const M43& expected) {
        for (int k = 0; k < 12; ++k) EXPECT_EQ(bits(actual[k]), bits(expected[k])) << "element " << k;
    }
    // R as glm's column-major matrix holds it: Rij is m[j][i].
    void expect_rotation_near(const M43& actual, const glm::dmat3& r, double tolerance) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(actual[3 * i + j], r[j][i], tolerance) << i << j;
    }
};

// Covers an output apart from both inputs, on the first, on the second, and all three at one
// address.
TEST_F(Matrix43, ProductSumsInTheGamesOrderWhateverTheAliasing) {
    // Computed from the host samples and not from emulated memory, so it stays valid once a call
    // has overwritten one of its inputs.
    const M43 expected = float_product(sample_a, sample_b);
    struct Case {
        std::uint32_t a, b, c;
    };
    for (const Case& c : {Case{mat_a, mat_b, mat_c}, Case{mat_a, mat_b, mat_a}, Case{mat_a, mat_b, mat_b}}) {
        // Both inputs are rewritten for each case, because the second case leaves the product in
        // mat_a and the third leaves it in mat_b.
        write_m43(mat_a, sample_a);
        write_m43(mat_b, sample_b);
        set_args({c.a, c.b, c.c});
        call(func_80013C14);
        expect_bits(read_m43(c.c), expected);
    }
    write_m43(mat_a, sample_a);
    set_args({mat_a, mat_a, mat_a});
    call(func_80013C14);
    expect_bits(read_m43(mat_a), float_product(sample_a, sample_a));
}

TEST_F(Matrix43, HandWrittenRoutinesLeaveThe32BitModeAndTheSavedRegisters) {
    write_m43(mat_a, sample_a);
    write_m43(mat_b, sample_b);
    write_floats(vec, {1.0f, 2.0f, 3.0f});
    for (GeneratedFunction* f : {func_80013C14, func_80013E38, func_80013EF4}) {
        // The upper halves of f20, f22, f24 and f26 get 0x11111111, 0x33333333, 0x55555555 and
        // 0x77777777. They differ, so a swap shows, and the 64-bit comparison below also shows a
        // lost upper half.
        for (int r = 20; r < 28; r += 2) ctx.f[r].u64 = 0x1111111100000000ull * (r - 19);
        std::uint64_t sp = ctx.r[mips::sp];
        // The FR bit is set again before each call, since the previous routine is expected to have
        // left it clear; otherwise the check on the mode would prove nothing.
        vantor::cop0_status_write(&ctx, ctx.status | vantor::status_fr_bit);
        // The product takes two matrices and a destination, while the other two routines take a
        // matrix, a vector and a destination.
        set_args({mat_a, f == func_80013C14 ? mat_b : vec, f == func_80013C14 ? mat_c : out_vec});
        call(f);
        EXPECT_FALSE(fpu64_mode());
        EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
        for (int r = 20; r < 28; r += 2) EXPECT_EQ(ctx.f[r].u64, 0x1111111100000000ull * (r - 19));
    }
}

// Input and output share one address, so a routine that stored x before it had read the vector for
// y and z would fail here.
TEST_F(Matrix43, PointAndDirectionTransformsInPlace) {
    write_m43(mat_a, sample_a);
    const float p[3] = {3.5f, -1.25f, 0.4f};
    for (bool point : {true, false}) {
        write_floats(vec, {p[0], p[1], p[2]});
        set_args({mat_a, vec, vec});
        call(point ? func_80013E38 : func_80013EF4);
        for (int i = 0; i < 3; ++i) {
            float e = sample_a[3 * i] * p[0] + sample_a[3 * i + 1] * p[1] + sample_a[3 * i + 2] * p[2];
            // Only the point form adds the translation. For x the sum is 2.8 + 0.75 + 0.04 = 3.59
            // as a direction and 16.09 as a point.
            if (point) e = e + sample_a[9 + i];
            EXPECT_EQ(bits(read_float(vec + 4 * i)), bits(e)) << i;
        }
    }
}

TEST_F(Matrix43, InverseMatchesTheDoubleInverse) {
    write_m43(mat_a, sample_a);
    // The destination comes first and the source second.
    set_args({mat_b, mat_a});
    call(func_8001700C);
    const M43 inv = read_m43(mat_b);
    glm::dmat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[j][i] = sample_a[3 * i + j];
    glm::dmat3 ri = glm::inverse(r);
    expect_rotation_near(inv, ri, 1e-5);
    glm::dvec3 t(sample_a[9], sample_a[10], sample_a[11]);
    // Solving y = R x + t for x gives R^-1 y - R^-1 t, so the inverse's translation is -(R^-1 t).
    glm::dvec3 ti = -(ri * t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(inv[9 + i], ti[i], 1e-4);
    // Composed with M it gives the identity.
    set_args({mat_b, mat_a, mat_c});
    call(func_80013C14);
    const M43 id = read_m43(mat_c);
    // Elements 0, 4 and 8 are the diagonal of the rotation part; everything else, the translation
    // row included, should vanish.
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(id[k], k % 4 == 0 && k < 9 ? 1.0 : 0.0, 1e-4) << k;
}

TEST_F(Matrix43, InverseOfASingularMatrixIsNotFinite) {
    M43 m = sample_a;
    // A zero middle row makes the determinant 0, so the reciprocal has no finite value. Infinity
    // and NaN are both accepted.
    m[3] = m[4] = m[5] = 0.0f;
    write_m43(mat_a, m);
    set_args({mat_b, mat_a});
    call(func_8001700C);
    for (float e : read_m43(mat_b)) EXPECT_FALSE(std::isfinite(e));
}

// The calls share mat_a without clearing it, so each of the first three has to write all twelve
// elements. The translation call, for one, must replace the NaN left in element 8 by the scale
// call.
TEST_F(Matrix43, Constructors) {
    set_args({mat_a});
    call(func_80017E0C);
    expect_bits(read_m43(mat_a), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // Floats travel as bit patterns in integer arguments. The third scale is a NaN with a payload,
    // which a trip through arithmetic might alter.
    set_args({mat_a, bits(2.0f), bits(-3.0f), 0x7FC00001u});
    call(func_800180F0);
    EXPECT_EQ(read_u32(mat_a + 32), 0x7FC00001u) << "bit patterns pass unchanged";
    expect_bits(read_m43(mat_a), {2, 0, 0, 0, -3, 0, 0, 0, read_float(mat_a + 32), 0, 0, 0});
    set_args({mat_a, bits(5.0f), bits(6.0f), bits(7.0f)});
    call(func_800180B0);
    expect_bits(read_m43(mat_a), {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7});
    // This routine adds to the translation already present, so it depends on the previous call: 5
    // + 0.5 = 5.5, 6 - 6 = +0 and 7 + 1 = 8.
    set_args({mat_a, bits(0.5f), bits(-6.0f), bits(1.0f)});
    call(func_80017E4C);
    expect_bits(read_m43(mat_a), {1, 0, 0, 0, 1, 0, 0, 0, 1, 5.5f, 0, 8});
}

TEST_F(Matrix43, ScaleAfterIsTheProductWithADiagonal) {
    write_m43(mat_a, sample_a);
    set_args({mat_a, bits(2.0f), bits(0.5f), bits(-3.0f)});
    call(func_80017E80);
    // The diagonal stands on the left, so it scales whole rows and the translation too: 12.5
    // becomes 25 and 40 becomes -120. The sample has no zero elements, so the product's zero terms
    // leave the bits alone.
    expect_bits(read_m43(mat_a), float_product({2, 0, 0, 0, 0.5f, 0, 0, 0, -3, 0, 0, 0}, sample_a));
}

TEST_F(Matrix43, AxisRotationsMatchGlm) {
    // For each axis, one routine writes a fresh rotation and the other composes that rotation onto
    // an existing matrix.
    struct Case {
        GeneratedFunction* set;
        GeneratedFunction* after;
        glm::dvec3 axis;
    };
    const Case cases[] = {{func_80018128, func_80017EDC, {1, 0, 0}},
                          {func_800181B4, func_80017F78, {0, 1, 0}},
                          {func_80018240, func_80018014, {0, 0, 1}}};
    for (const Case& c : cases) {
        for (float degrees : {30.0f, -115.0f, 200.0f}) {
            set_args({mat_a, bits(degrees)});
            call(c.set);
            const M43 rot = read_m43(mat_a);
            glm::dmat3 r(glm::rotate(glm::dmat4(1.0), degrees * M_PI / 180, c.axis));
            expect_rotation_near(rot, r, 1e-5);
            for (int i = 9; i < 12; ++i) EXPECT_EQ(bits(rot[i]), 0u);
            write_m43(mat_b, sample_a);
            set_args({mat_b, bits(degrees)});
            call(c.after);
            // The expected product uses the matrix the first routine wrote, not glm's, so the two
            // routines must agree on sine and cosine to the last bit.
            expect_bits(read_m43(mat_b), float_product(rot, sample_a));
        }
    }
}

TEST_F(Matrix43, RotationByZeroWritesSignedZerosForTheSine) {
    // The cosine of 0 is taken from the routine itself, so this test depends on the zero signs and
    // not on the cosine being exactly 1.
    const float cos0 = call_f(func_80025000, 0.0f);
    set_args({mat_a, 0});
    call(func_80018128);
    // The negated sine comes out as -0 and the plain sine as +0; for this axis they are elements 5
    // and 7.
    expect_bits(read_m43(mat_a), {1, 0, 0, 0, cos0, -0.0f, 0, 0.0f, cos0, 0, 0, 0});
    set_args({mat_a, 0});
    call(func_800181B4);
    expect_bits(read_m43(mat_a), {cos0, 0, 0.0f, 0, 1, 0, -0.0f, 0, cos0, 0, 0, 0});
    set_args({mat_a, 0});
    call(func_80018240);
    expect_bits(read_m43(mat_a), {cos0, -0.0f, 0, 0.0f, cos0, 0, 0, 0, 1, 0, 0, 0});
}

TEST_F(Matrix43, QuaternionRotationMatchesGlm) {
    glm::dquat q = glm::normalize(glm::dquat(0.7, -0.2, 0.5, 0.3));
    // Not normalised in RDRAM: the scale K / n takes care of the length.
    write_floats(quat_at, {float(2 * q.w), float(2 * q.x), float(2 * q.y), float(2 * q.z)});
    set_args({quat_at, mat_a});
    call(func_8001863C);
    const M43 rot = read_m43(mat_a);
    expect_rotation_near(rot, glm::mat3_cast(q), 1e-6);
    for (int i = 9; i < 12; ++i) EXPECT_EQ(bits(rot[i]), 0u);
    write_m43(mat_b, sample_b);
    // The matrix comes first here, whereas the call above takes the quaternion first.
    set_args({mat_b, quat_at});
    call(func_80018768);
    expect_bits(read_m43(mat_b), float_product(rot, sample_b));
}

TEST_F(Matrix43, FixedPointFormTransposesAndRounds) {
    M43 m = sample_a;
    // These two scale to exactly 1.5 and 2.5, and both must become 2; rounding halves up would
    // give 3 for the second.
    m[0] = 1.5f / 65536;  // ties round to even
    m[3] = 2.5f / 65536;
    m[6] = -1.0f;
    write_m43(mat_a, m);
    // The filler exposes any halfword the routine leaves unwritten, including the constant last
    // column.
    for (int w = 0; w < 16; ++w) write_u32(fixed + 4 * w, 0xDEADBEEFu);
    set_args({fixed, mat_a});
    call(func_800137D0);
    // High halves fill the first 32 bytes and low halves the next 32. Element (1, 2) joins the
    // halfwords at offsets 0x0C and 0x2C.
    auto element = [&](int r, int c) {
        return static_cast<std::int32_t>((std::uint32_t{read_u16(fixed + 8 * r + 2 * c)} << 16) |
                                         read_u16(fixed + 0x20 + 8 * r + 2 * c));
    };
    // Source elements 0, 3 and 6 form a column and arrive as row 0, which shows the transposition.
    EXPECT_EQ(element(0, 0), 2);
    EXPECT_EQ(element(0, 1), 2);
    EXPECT_EQ(element(0, 2), -65536);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r == 0) continue;
            EXPECT_EQ(element(r, c), std::lrint(double{m[3 * c + r]} * 65536)) << r << c;
        }
        EXPECT_EQ(element(r, 3), 0);
    }
    // Translations use the scale 4 and not 65536, so 12.5, -3 and 40 become 50, -12 and 160. The
    // corner element below is still one in 16.16.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(element(3, c), std::lrint(double{m[9 + c]} * 4)) << c;
    EXPECT_EQ(element(3, 3), 65536);
}

}  // namespace
