// The console SDK's 4x4 float and fixed-point matrix routines.
#include <gtest/gtest.h>

#include <cmath>

#include "math/tests/math_fixture.h"
#include "math/math.h"

namespace {

using namespace translated::records;

using math_test::bits;
using math_test::double_datum;
using math_test::float_datum;

// The space at fixed has to hold three fixed-point matrices of 0x40 bytes, at +0, +0x40 and +0x80.
// They end at 0x802003C0, below norm.
constexpr std::uint32_t mat_a = 0x80200000u, mat_b = 0x80200100u, mat_c = 0x80200200u, fixed = 0x80200300u;
constexpr std::uint32_t norm = 0x80200400u, results = 0x80200410u;

// Plants the constants of the matrix routines on top of the trigonometric ones. A test that needs
// another value plants it again in its own body, as NormalisationValueEdges does.
class SdkMatrix : public math_test::MathTest {
protected:
    void SetUp() override {
        MathTest::SetUp();
        plant_data({
            float_datum(ident_one, 1.0f, "the float identity's one"),
            float_datum(ident_scale, 65536.0f, "the fixed-point identity's one in 16.16"),
            float_datum(ident_f_one, 1.0f, "the float identity's one"),
            float_datum(f2l_scale, 65536.0f, "float to 16.16"),
            float_datum(l2f_scale, 1.0f / 65536, "16.16 to float"),
            float_datum(translate_one, 1.0f, "the translation's one"),
            float_datum(scale_f_one, 1.0f, "the scale's one"),
        });
        // The two perspective routines have separate sets of constants. Both get the same values
        // here, which lets a later test demand identical output from them.
        for (const PerspectiveConstants& k : {perspective_constants, perspective_f_constants}) {
            plant_data({
                double_datum(k.degrees_to_radians, M_PI / 180, "degrees to radians"),
                float_datum(k.half_angle, 0.5f, "half the field of view"),
                float_datum(k.element_23, -1.0f, "w takes -z"),
                double_datum(k.sum_threshold, 2.0, "near + far at which the norm saturates"),
                double_datum(k.norm_numerator, 131072.0, "the norm's 2^17"),
                double_datum(k.unsigned_bias, 2147483648.0, "2^31: the unsigned conversion's threshold"),
            });
        }
    }

    // Elements are stored row by row, four floats of 4 bytes to a row, so (3, 2) lies at 16 * 3 +
    // 4 * 2 = 56.
    float at(std::uint32_t m, int i, int j) const { return read_float(m + 16 * i + 4 * j); }

    void write_matrix(std::uint32_t m, const float (&e)[16]) {
        for (int k = 0; k < 16; ++k) write_float(m + 4 * k, e[k]);
    }

    // The fixed-point element (i, j) as its 32-bit value.
    std::int32_t fixed_element(std::uint32_t m, int i, int j) const {
        // The sixteen integer halves fill the first 0x20 bytes and the fractions the next 0x20.
        // Element (1, 1) is split between +0x0A and +0x2A; halves of 2 and 0xC000 join to 0x2C000,
        // which is 2.75 in 16.16.
        std::uint32_t integer = read_u16(m + 8 * i + 2 * j);
        std::uint32_t fraction = read_u16(m + 0x20 + 8 * i + 2 * j);
        return static_cast<std::int32_t>((integer << 16) | fraction);
    }
};

// Values such as 0.1 and 0.3 have no exact binary form, so the order of additions can show in the
// last bits of a product.
constexpr float sample_a[16] = {1.5f, -2.25f, 0.1f, 3.0f, 7.0f, 0.3f, -1.0f, 2.5f,
                                -0.7f, 4.0f, 1.1f, -3.3f, 0.2f, 9.0f, -6.5f, 1.0f};
constexpr float sample_b[16] = {0.9f, 1.3f, -2.0f, 0.4f, -5.5f, 2.2f, 0.05f, 1.0f,
                                3.3f, -0.6f, 7.7f, -1.25f, 2.0f, 0.0f, -4.4f, 1.0f};

TEST_F(SdkMatrix, FloatToFixedTruncatesBeforeSplitting) {
    float m[16] = {};
    // Scaled by 65536 this is -1.5. Truncation gives -1, with 0xFFFF in both halves, where
    // rounding down would give -2 and a fraction of 0xFFFE.
    m[0] = -1.5f / 65536;
    m[1] = 2.75f;
    // The lowest value 16.16 can hold: times 65536 it is exactly -2^31.
    m[5] = -32768.0f;
    write_matrix(mat_a, m);
    set_args({mat_a, fixed});
    call(guMtxF2L);
    EXPECT_EQ(read_u16(fixed + 0), 0xFFFF);
    EXPECT_EQ(read_u16(fixed + 0x20), 0xFFFF);
    EXPECT_EQ(fixed_element(fixed, 0, 1), 0x2C000);
    EXPECT_EQ(fixed_element(fixed, 1, 1), -32768 * 65536);
    EXPECT_EQ(fixed_element(fixed, 3, 3), 0);
}

TEST_F(SdkMatrix, FixedToFloatJoinsTheHalves) {
    // Element (0, 0) gets the halves 0xFFFF and 0x8000, which join to -32768, or -0.5 after
    // scaling. The low halves of both words belong to element (0, 1), which must come out as
    // positive zero.
    write_u32(fixed, 0xFFFF0000u);
    write_u32(fixed + 0x20, 0x80000000u);
    set_args({mat_a, fixed});
    call(func_80027104);
    EXPECT_EQ(at(mat_a, 0, 0), -32768.0f / 65536);
    EXPECT_EQ(bits(at(mat_a, 0, 1)), 0u);

    write_matrix(mat_b, sample_a);
    set_args({mat_b, fixed});
    call(guMtxF2L);
    // The float matrix comes first in both directions: it is the source for guMtxF2L and the
    // destination here.
    set_args({mat_c, fixed});
    call(func_80027104);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(at(mat_c, i, j), sample_a[4 * i + j], 1.0 / 65536);
}

TEST_F(SdkMatrix, FloatProductSumsInOrderAndMayOverwriteItsInputs) {
    float expected[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            // The reference adds in float from k = 0 upwards, since the bitwise comparison below
            // accepts no other rounding.
            for (int k = 0; k < 4; ++k) sum = sum + sample_a[4 * i + k] * sample_b[4 * k + j];
            expected[4 * i + j] = sum;
        }
    }
    // The output lies apart from the inputs, then on the first, then on the second. Both inputs
    // are written again on each pass because the previous call may have replaced one.
    for (std::uint32_t out : {mat_c, mat_a, mat_b}) {
        write_matrix(mat_a, sample_a);
        write_matrix(mat_b, sample_b);
        set_args({mat_a, mat_b, out});
        call(func_80026DC0);
        for (int e = 0; e < 16; ++e) EXPECT_EQ(bits(read_float(out + 4 * e)), bits(expected[e])) << e;
    }
}

TEST_F(SdkMatrix, FixedProductMatchesTheDoubleProduct) {
    write_matrix(mat_a, sample_a);
    write_matrix(mat_b, sample_b);
    set_args({mat_a, fixed});
    call(guMtxF2L);
    set_args({mat_b, fixed + 0x40});
    call(guMtxF2L);
    // The stack pointer is compared after the call, so a frame that is not released shows up here.
    std::uint64_t sp = ctx.r[mips::sp];
    set_args({fixed, fixed + 0x40, fixed + 0x80});
    call(guMtxCatL);
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double{sample_a[4 * i + k]} * sample_b[4 * k + j];
            // Truncating the inputs loses up to 1/65536 per element. With row and column
            // magnitudes summing to at most 16.7 and 14.15, that shifts an element by about
            // 0.0005, within the tolerance.
            EXPECT_NEAR(fixed_element(fixed + 0x80, i, j) / 65536.0, sum, 1e-3) << i << j;
        }
    }
}

TEST_F(SdkMatrix, PointTransformOfFloatAndFixedMatrices) {
    write_matrix(mat_a, sample_a);
    const float x = 1.25f, y = -3.5f, z = 0.75f;
    // The first argument is a pointer, so o32 passes the floats as bits in integer registers; the
    // three result addresses follow on the stack.
    set_args({mat_a, bits(x), bits(y), bits(z), results, results + 4, results + 8});
    call(guMtxXFMF);
    for (int j = 0; j < 3; ++j) {
        // The point is a row vector with w = 1: x, y and z weight rows 0 to 2 and row 3 is added
        // last. The steps are kept apart to match the routine's rounding.
        float e = x * sample_a[j] + y * sample_a[4 + j];
        e = e + z * sample_a[8 + j];
        e = e + sample_a[12 + j];
        EXPECT_EQ(bits(read_float(results + 4 * j)), bits(e)) << j;
    }
    set_args({mat_a, fixed});
    call(guMtxF2L);
    set_args({fixed, bits(x), bits(y), bits(z), results + 12, results + 16, results + 20});
    call(guMtxXFML);
    // The fixed-point results are stored 12 bytes further on, so the float results are still there
    // to compare with.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(read_float(results + 12 + 4 * j), read_float(results + 4 * j), 1e-3);
}

TEST_F(SdkMatrix, PerspectiveFollowsTheDoubleFormula) {
    const float fovy = 60.0f, aspect = 4.0f / 3, near = 10.0f, far = 5000.0f, scale = 0.5f;
    set_args({mat_a, norm, bits(fovy), bits(aspect), bits(near), bits(far), bits(scale)});
    call(guPerspectiveF);
    // Dividing by 360 halves the angle as well: 60 degrees gives cot 30 = 1.732, so element 0 is
    // 1.299 before the scale.
    double cot = 1.0 / std::tan(fovy * M_PI / 360);
    double expected[16] = {};
    expected[0] = cot / aspect;
    expected[5] = cot;
    expected[10] = (near + far) / (double{near} - far);
    expected[11] = -1;
    expected[14] = 2.0 * near * far / (double{near} - far);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(read_float(mat_a + 4 * e), expected[e] * scale, 1e-4) << e;
    // The scale does not touch the norm: 131072 / 5010 is 26.16, stored as 26.
    EXPECT_EQ(read_u16(norm), static_cast<std::uint16_t>(131072.0 / (near + far)));
}

TEST_F(SdkMatrix, NormalisationValueEdges) {
    auto norm_for = [&](float near, float far) {
        // The marker makes a call that writes no norm visible, instead of passing on the value of
        // the call before.
        write_u16(norm, 0x1234);
        set_args({mat_a, norm, bits(45.0f), bits(1.0f), bits(near), bits(far), bits(1.0f)});
        call(guPerspectiveF);
        return read_u16(norm);
    };
    // near + far is exactly the threshold of 2, where the quotient would be 65536, one more than
    // 16 bits hold. The next case, 2.5, gives 52428.8 and is cut to 52428.
    EXPECT_EQ(norm_for(0.5f, 1.5f), 0xFFFF);
    EXPECT_EQ(norm_for(1.0f, 1.5f), 0xFFFF & static_cast<int>(131072 / 2.5));
    plant_data({double_datum(perspective_f_constants.norm_numerator, 1048576.0, "a quotient of 2^16 at 6 and 10")});
    // 1048576 / 16 is 65536, whose low 16 bits are 0; the routine stores 1 in place of that 0.
    EXPECT_EQ(norm_for(6.0f, 10.0f), 1) << "a quotient of 65536 keeps no low bits";
    // No address: nothing is written.
    write_u32(0x80000000u, 0xA5A5A5A5u);
    set_args({mat_a, 0, bits(45.0f), bits(1.0f), bits(1.0f), bits(100.0f), bits(1.0f)});
    call(guPerspectiveF);
    EXPECT_EQ(read_u32(0x80000000u), 0xA5A5A5A5u);
}

TEST_F(SdkMatrix, FixedPerspectiveIsTheFloatOneConverted) {
    set_args({mat_a, norm, bits(70.0f), bits(1.6f), bits(4.0f), bits(900.0f), bits(1.0f)});
    call(guPerspectiveF);
    set_args({mat_a, fixed});
    call(guMtxF2L);
    set_args({fixed + 0x40, norm + 2, bits(70.0f), bits(1.6f), bits(4.0f), bits(900.0f), bits(1.0f)});
    call(guPerspective);
    // Each word packs two 16-bit halves, so sixteen words cover the whole matrix. They must match
    // exactly, with no tolerance.
    for (int w = 0; w < 16; ++w) EXPECT_EQ(read_u32(fixed + 0x40 + 4 * w), read_u32(fixed + 4 * w)) << w;
    EXPECT_EQ(read_u16(norm + 2), read_u16(norm));
}

TEST_F(SdkMatrix, IdentitiesAndScales) {
    set_args({mat_a});
    call(guMtxIdentF);
    set_args({fixed});
    call(guMtxIdent);
    set_args({mat_b, bits(2.0f), bits(3.0f), bits(-4.0f)});
    call(guScaleF);
    set_args({fixed + 0x40, bits(2.0f), bits(3.0f), bits(4.0f)});
    call(guTranslate);
    // One diagonal serves both forms: the fixed-point check multiplies it by 65536, so 3 is
    // expected as 196608.
    const float scale[4] = {2.0f, 3.0f, -4.0f, 1.0f};
    const float translate[4] = {2.0f, 3.0f, 4.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(at(mat_a, i, j), i == j ? 1.0f : 0.0f);
            EXPECT_EQ(fixed_element(fixed, i, j), i == j ? 65536 : 0);
            EXPECT_EQ(at(mat_b, i, j), i == j ? scale[i] : 0.0f);
            // A scale, not a translation: row 3 stays (0, 0, 0, 1).
            EXPECT_EQ(fixed_element(fixed + 0x40, i, j), i == j ? static_cast<int>(translate[i] * 65536) : 0);
        }
    }
}

}  // namespace
