/*
 * Checks the matrix math against glm where glm has a counterpart and against values worked out by
 * hand elsewhere. Matrices are 16 floats in rows with vectors on the left, so elements 12 to 14
 * hold the translation and 3, 7, 11 and 15 the projective column. Random parts are composed by
 * glm, decomposed by both sides and composed again. The remaining tests cover interpolation,
 * splitting and reading projections, small helpers, and fixed-point matrices laid out as in RDRAM.
 */
#include "tarq/fixed_matrix.h"
#include "tarq/matrix.h"
#include "tarq/matrix_decomposition.h"
#include "tarq/point_sampling.h"
#include "tarq/projection.h"

#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace Tarq;

namespace {

// glm keeps its matrices column by column; with vectors on the left our rows
// are glm's columns, so the same 16 floats mean the same transform.
float4x4 fromGlm(const glm::mat4 &g) {
    float4x4 m;
    std::memcpy(m.m, glm::value_ptr(g), sizeof(m.m));
    return m;
}

// The ingredients of one random transform, kept in glm types so that glm can build the reference
// matrix and the tested code can be given the same numbers.
struct Parts {
    glm::vec3 scale, translation, skew;
    glm::quat rotation;
    glm::vec4 perspective;
};

// Built the way glm's decomposition reads it back: P T R Hx Hy Hz S.
glm::mat4 composeWithGlm(const Parts &p) {
    glm::mat4 perspective(1.0f);
    // glm indexes by column and then row, so these are the bottom row of its matrix, which lands
    // in elements 3, 7, 11 and 15 of ours.
    perspective[0][3] = p.perspective.x;
    perspective[1][3] = p.perspective.y;
    perspective[2][3] = p.perspective.z;
    perspective[3][3] = p.perspective.w;
    glm::mat4 hx(1.0f), hy(1.0f), hz(1.0f);
    // Each shear has one element off the diagonal: hx adds skew.x times z to y, hy adds skew.y
    // times z to x, and hz adds skew.z times y to x. They do not commute in general, so their
    // order in the product matters.
    hx[2][1] = p.skew.x;
    hy[2][0] = p.skew.y;
    hz[1][0] = p.skew.z;
    return perspective * glm::translate(glm::mat4(1.0f), p.translation) * glm::mat4_cast(p.rotation) * hx * hy *
           hz * glm::scale(glm::mat4(1.0f), p.scale);
}

std::vector<Parts> randomParts(bool withPerspective) {
    // Fixed seeds make a failure repeatable, and the two modes draw different numbers.
    std::mt19937 rng(withPerspective ? 77 : 12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Parts> all;
    for (int n = 0; n < 200; n++) {
        Parts p;
        // Scales lie between 0.5 and 2. Staying away from 0 keeps the upper 3x3 part invertible,
        // and staying positive keeps the scale from mirroring it.
        p.scale = {0.5f + 1.5f * std::fabs(unit(rng)), 0.5f + 1.5f * std::fabs(unit(rng)),
                   0.5f + 1.5f * std::fabs(unit(rng))};
        p.translation = {10 * unit(rng), 10 * unit(rng), 10 * unit(rng)};
        p.skew = {0.3f * unit(rng), 0.3f * unit(rng), 0.3f * unit(rng)};
        // Four random numbers are not a rotation until they are scaled to unit length, which
        // mat4_cast relies on.
        p.rotation = glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng)));
        // The last component stays between 0.8 and 1.2. The affine case uses exactly (0, 0, 0, 1),
        // which makes the perspective factor an identity matrix.
        p.perspective = withPerspective ? glm::vec4(0.05f * unit(rng), 0.05f * unit(rng), 0.05f * unit(rng),
                                                    1.0f + 0.2f * unit(rng))
                                        : glm::vec4(0, 0, 0, 1);
        all.push_back(p);
    }
    return all;
}

void expectNear4(const float4 &v, const glm::vec4 &g, float tolerance, const char *what) {
    EXPECT_NEAR(v.x, g.x, tolerance) << what;
    EXPECT_NEAR(v.y, g.y, tolerance) << what;
    EXPECT_NEAR(v.z, g.z, tolerance) << what;
    EXPECT_NEAR(v.w, g.w, tolerance) << what;
}

void expectMatrixNear(const float4x4 &a, const float4x4 &b, float tolerance) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

// Reorders by name because the glm constructor takes w first, while float4 holds it last.
float4 q4(const glm::quat &q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// The parameter chooses between affine matrices (false) and ones with a perspective part (true).
class DecomposeAgainstGlm : public ::testing::TestWithParam<bool> {};

TEST_P(DecomposeAgainstGlm, PartsEqualGlmAndComposeRestoresTheMatrix) {
    for (const Parts &parts : randomParts(GetParam())) {
        glm::mat4 g = composeWithGlm(parts);
        float4x4 m = fromGlm(g);

        glm::vec3 scale, translation, skew;
        glm::quat rotation;
        glm::vec4 perspective;
        // Asserted because the outputs of glm are the reference for everything below and mean
        // nothing if it refuses the matrix.
        ASSERT_TRUE(glm::decompose(g, scale, rotation, translation, skew, perspective));

        DecomposedTransform d = matrixDecompose(m);
        ASSERT_TRUE(d.valid);
        EXPECT_FALSE(d.flipped);
        // glm has three components here. Passing our own w as the expected value makes the fourth
        // comparison pass, so w is left unchecked for scale, skew and translation.
        expectNear4(d.scale, glm::vec4(scale, d.scale.w), 1e-5f, "scale");
        expectNear4(d.skew, glm::vec4(skew, d.skew.w), 1e-5f, "skew");
        expectNear4(d.translation, glm::vec4(translation, d.translation.w), 1e-5f, "translation");
        expectNear4(d.perspective, perspective, 1e-5f, "perspective");
        // A quaternion and its negation are the same rotation, and the two libraries may pick
        // different ones. A negative dot product reveals that, and the sign is then turned before
        // comparing components.
        float sign = glm::dot(rotation, glm::quat(d.rotation.w, d.rotation.x, d.rotation.y, d.rotation.z)) < 0 ? -1 : 1;
        expectNear4(d.rotation, sign * glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w), 1e-5f, "rotation");

        // Our composition of glm's own parts is glm's product.
        float4 s{parts.scale.x, parts.scale.y, parts.scale.z, 0};
        float4 t{parts.translation.x, parts.translation.y, parts.translation.z, 0};
        float4 k{parts.skew.x, parts.skew.y, parts.skew.z, 0};
        float4 p{parts.perspective.x, parts.perspective.y, parts.perspective.z, parts.perspective.w};
        expectMatrixNear(matrixCompose(s, q4(parts.rotation), t, k, p), m, 1e-5f);

        // Decomposing divides the matrix by element 15 first, so composing the parts again gives m
        // / m15 and not m. With an element 15 of 2, all entries would come back halved.
        float4x4 normalized = m;
        for (float &e : normalized.m) {
            e /= m.m[15];
        }
        // The tolerance is ten times wider than above because rounding errors of the decomposition
        // and of the composition add up.
        expectMatrixNear(matrixCompose(d.scale, d.rotation, d.translation, d.skew, d.perspective), normalized, 1e-4f);
    }
}

// Separate suites let the affine and the perspective cases be told apart, and filtered, by name.
INSTANTIATE_TEST_SUITE_P(TarqMathAffine, DecomposeAgainstGlm, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(TarqMathPerspective, DecomposeAgainstGlm, ::testing::Values(true));

TEST(TarqMath, DecomposeRefusesMatricesWithoutUsableParts) {
    // Three different reasons to refuse: a 0 in element 15 leaves nothing to divide by, a zero
    // scale makes the matrix singular, and a NaN in the translation must not pass as a number.
    // Only the valid flag is checked, so the other fields carry no promise here.
    float4x4 noW = matrixIdentity;
    noW.m[15] = 0.0f;
    float4x4 flatZ = matrixIdentity;  // scale 0 along z: singular, glm refuses it too
    flatZ.m[10] = 0.0f;
    float4x4 nan = matrixIdentity;
    nan.m[12] = NAN;
    for (const float4x4 &m : {noW, flatZ, nan}) {
        DecomposedTransform d = matrixDecompose(m);
        EXPECT_FALSE(d.valid);
    }
    glm::vec3 s, t, k;
    glm::quat q;
    glm::vec4 p;
    EXPECT_FALSE(glm::decompose(glm::make_mat4(flatZ.m), s, q, t, k, p));
}

TEST(TarqMath, MirroredMatrixIsFlippedWithAllScalesNegative) {
    float4x4 m = matrixRotationY(0.7f);
    // Negating the first row changes the determinant from 1 to -1, which no rotation can have. The
    // decomposition negates all three scales, not just x: the rotation it keeps is then -m, whose
    // determinant is 1 again, and multiplying by -1 on each axis restores m.
    m.m[0] *= -1.0f;
    m.m[1] *= -1.0f;
    m.m[2] *= -1.0f;
    DecomposedTransform d = matrixDecompose(m);
    ASSERT_TRUE(d.valid);
    EXPECT_TRUE(d.flipped);
    EXPECT_FLOAT_EQ(d.scale.x, -1.0f);
    EXPECT_FLOAT_EQ(d.scale.y, -1.0f);
    EXPECT_FLOAT_EQ(d.scale.z, -1.0f);
    expectMatrixNear(matrixCompose(d.scale, d.rotation, d.translation, d.skew, d.perspective), m, 1e-6f);
}

TEST(TarqMath, RotationAndItsNegationInterpolateAlike) {
    DecomposedTransform from = matrixDecompose(matrixRotationX(0.3f));
    DecomposedTransform to = matrixDecompose(matrixRotationY(2.5f));
    DecomposedTransform negated = to;
    // Same orientation as before with the opposite sign. A blend that ignored the sign would take
    // the long way round for one of the two.
    negated.rotation = {-to.rotation.x, -to.rotation.y, -to.rotation.z, -to.rotation.w};
    for (bool spherical : {false, true}) {
        DecomposedBlend blend;
        blend.rotation = true;
        blend.spherical = spherical;
        // 0.125 is exact in binary, so the nine steps reach 1 exactly and the end point is not
        // lost to rounding.
        for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
            quaternion a = interpolateDecomposed(from, to, t, blend).rotation;
            quaternion b = interpolateDecomposed(from, negated, t, blend).rotation;
            EXPECT_FLOAT_EQ(a.x, b.x);
            EXPECT_FLOAT_EQ(a.y, b.y);
            EXPECT_FLOAT_EQ(a.z, b.z);
            EXPECT_FLOAT_EQ(a.w, b.w);
        }
        // The ends are the two orientations themselves.
        expectMatrixNear(matrixCompose(from.scale, interpolateDecomposed(from, to, 0.0f, blend).rotation,
                                       from.translation, from.skew, from.perspective),
                         matrixRotationX(0.3f), 1e-6f);
        // Comparing matrices instead of quaternions makes the sign of the blended result
        // irrelevant.
        expectMatrixNear(matrixCompose(to.scale, interpolateDecomposed(from, to, 1.0f, blend).rotation, to.translation,
                                       to.skew, to.perspective),
                         matrixRotationY(2.5f), 1e-6f);
    }
}

TEST(TarqMath, InterpolateDecomposedBlendsOnlyFlaggedParts) {
    DecomposedTransform from, to;
    from.translation = {0, 0, 0, 7};
    to.translation = {10, 20, 30, 9};
    from.scale = {1, 1, 1, 0};
    to.scale = {3, 3, 3, 0};
    from.perspective = {0, 0, 0, 1};
    to.perspective = {1, 1, 1, 3};
    DecomposedBlend blend;
    blend.translation = true;
    blend.perspective = true;
    // Flagged parts are averaged: translation x is (0 + 10) / 2 = 5 and perspective w is (1 + 3) /
    // 2 = 2. Scale has no flag and is taken from the target, giving 3. The w of the translation is
    // not blended and stays at the 7 of the start.
    DecomposedTransform r = interpolateDecomposed(from, to, 0.5f, blend);
    EXPECT_EQ(r.translation.x, 5.0f);
    EXPECT_EQ(r.translation.z, 15.0f);
    EXPECT_EQ(r.translation.w, 7.0f);
    EXPECT_EQ(r.scale.x, 3.0f);
    EXPECT_EQ(r.perspective.w, 2.0f);
    EXPECT_TRUE(r.valid);
    EXPECT_FALSE(r.flipped);
}

TEST(TarqMath, InterpolateTransformFlagsChooseRowsAndColumn) {
    float4x4 from, to;
    // With 0 at the start, 8 at the end and a weight of 0.5, a blended element reads 4 and one
    // taken over from the target reads 8, so each check tells which happened.
    for (int i = 0; i < 16; i++) {
        from.m[i] = 0.0f;
        to.m[i] = 8.0f;
    }
    struct Case {
        bool translation, linear, perspective;
        float upperLeft, translationX, projective;
    } cases[] = {
        {false, false, false, 8, 8, 8},
        {true, false, false, 8, 4, 8},
        {false, true, false, 4, 8, 8},
        {false, false, true, 8, 8, 4},
        {true, true, true, 4, 4, 4},
    };
    for (const Case &c : cases) {
        float4x4 r = interpolateTransform(from, to, 0.5f, c.translation, c.linear, c.perspective);
        // One element stands for each group: 5 for the upper 3x3 part, 12 for the translation row,
        // and 7 and 15 for the projective column. Element 15 lies in the translation row as well
        // but follows the perspective flag.
        EXPECT_EQ(r.m[5], c.upperLeft);
        EXPECT_EQ(r.m[12], c.translationX);
        EXPECT_EQ(r.m[7], c.projective);
        EXPECT_EQ(r.m[15], c.projective);
    }
}

TEST(TarqMath, SplitViewProjectionReproducesTheProduct) {
    // A camera (rotation and translation) times a perspective whose m15 is 0.
    float4x4 view = matrixRotationY(0.4f);
    view.m[12] = 3.0f;
    view.m[13] = -2.0f;
    view.m[14] = -7.0f;
    glm::mat4 glmView = glm::make_mat4(view.m);
    float4x4 projection = matrixIdentity;
    projection.m[0] = 1.5f;
    projection.m[5] = 2.0f;
    projection.m[10] = -1.01f;
    projection.m[11] = -1.0f;
    projection.m[14] = -0.2f;
    projection.m[15] = 0.0f;
    // Row-vector product V x P is glm's P * V on the same memory.
    float4x4 m = fromGlm(glm::make_mat4(projection.m) * glmView);
    // The product has (-7) * (-1) + 1 * 0 = 7 in element 15. That is neither 0 nor 1, which is
    // what the projective test looks for.
    ASSERT_TRUE(matrixIsProjective(m));

    ViewProjection split = splitViewProjection(m);
    // Only the product is compared, since a matrix can be split into a view and a projection in
    // more than one way.
    expectMatrixNear(fromGlm(glm::make_mat4(split.projection.m) * glm::make_mat4(split.view.m)), m, 1e-5f);

    // With elements 2 and 3 both cleared the split has nothing to work from. It then falls back to
    // an identity view and hands the input back as the projection, bit for bit.
    float4x4 bad = m;
    bad.m[2] = 0.0f;
    bad.m[3] = 0.0f;
    split = splitViewProjection(bad);
    EXPECT_TRUE(matrixIsIdentity(split.view));
    EXPECT_EQ(std::memcmp(split.projection.m, bad.m, sizeof(bad.m)), 0);
}

TEST(TarqMath, ProjectiveAffineAndIdentityTests) {
    // The result hangs on element 15 alone here: values within a small tolerance of 0 or 1 do not
    // count as projective, others do.
    struct Case {
        float m15;
        bool projective;
    } cases[] = {{0.0f, false}, {1.0f, false}, {5e-7f, false}, {1.0f - 5e-7f, false}, {-1.0f, true}, {0.5f, true}};
    for (const Case &c : cases) {
        float4x4 m = matrixIdentity;
        m.m[15] = c.m15;
        EXPECT_EQ(matrixIsProjective(m), c.projective) << c.m15;
    }
    float4x4 m = matrixIdentity;
    EXPECT_TRUE(matrixIsAffine(m));
    EXPECT_TRUE(matrixIsIdentity(m));
    // A translation keeps a matrix affine but ends its being an identity.
    m.m[12] = 1.0f;
    EXPECT_TRUE(matrixIsAffine(m));
    EXPECT_FALSE(matrixIsIdentity(m));
    // The affine test has no tolerance, so even 1e-30 in the projective column fails it.
    m.m[7] = 1e-30f;
    EXPECT_FALSE(matrixIsAffine(m));
}

TEST(TarqMath, ProjectionReadoutsKeepTheirLowerBounds) {
    // In the first row depth is (-2z - 3) / -z. That is -1 at z = -1 and 1 at z = -3, hence near 1
    // and far 3, and the field of view is 2 * atan(1 / 1). The lower bounds are 1e-5 for near,
    // 1e-4 for far and 0.01 for the angle. NaN compares false with everything, so the clamp has to
    // be written so that the bound wins over it.
    struct Case {
        float m5, m10, m11, m14, m15;
        float nearPlane, farPlane, fov;
    } cases[] = {
        // A plain perspective: near 1, far 3 from m10 = -2, m14 = -3 (m11 = -1).
        {1.0f, -2.0f, -1.0f, -3.0f, 0.0f, 1.0f, 3.0f, 2.0f * std::atan(1.0f)},
        // Negative results and tiny angles rise to the bounds.
        {1.0f, 2.0f, 1.0f, -3.0f, 0.0f, 1e-5f, 1e-4f, 0.01f},
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1e-5f, 1e-4f, 0.01f},  // 0/0: NaN everywhere
    };
    for (const Case &c : cases) {
        float4x4 m = matrixIdentity;
        m.m[5] = c.m5;
        m.m[10] = c.m10;
        m.m[11] = c.m11;
        m.m[14] = c.m14;
        m.m[15] = c.m15;
        EXPECT_FLOAT_EQ(projectionNearPlane(m), c.nearPlane);
        EXPECT_FLOAT_EQ(projectionFarPlane(m), c.farPlane);
        EXPECT_FLOAT_EQ(projectionFovY(m), c.fov);
    }
}

TEST(TarqMath, LcgAndBarycentric) {
    // From a state of 0 the multiplication drops out and the first state is the increment itself.
    // The float is the low 24 bits divided by 2^24, which a float holds exactly, so the result
    // stays below 1.
    uint32_t state = 0;
    EXPECT_EQ(lcgNextFloat(state), static_cast<float>(1013904223u & 0xFFFFFFu) / 16777216.0f);
    EXPECT_EQ(state, 1013904223u);
    float next = lcgNextFloat(state);
    // The step is unsigned 32-bit arithmetic that wraps around, both here and in the expected
    // value.
    EXPECT_EQ(state, 1013904223u * 1664525u + 1013904223u);
    EXPECT_GE(next, 0.0f);
    EXPECT_LT(next, 1.0f);

    // The point is halfway between the first two corners, so the weights are 0.5, 0.5 and 0. The y
    // result is therefore the weight of the third corner.
    float2 w = barycentric2D({0.5f, 0.5f}, {1, 0}, {0, 1}, {0, 0});
    EXPECT_FLOAT_EQ(w.x, 0.5f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
}

TEST(TarqMath, RowHelpersAndDistance) {
    float4x4 m = matrixIdentity;
    // Numbering the elements 1 to 16 makes each value name its place. Taking three of every four,
    // the second row starts at 5 and the third ends at 11.
    for (int i = 0; i < 16; i++) {
        m.m[i] = static_cast<float>(i + 1);
    }
    float3x3 r = matrixRepack3x4(m);
    EXPECT_EQ(r.rows[1].x, 5.0f);
    EXPECT_EQ(r.rows[2].z, 11.0f);
    EXPECT_EQ(matrixTrace3(r), 1.0f + 6.0f + 11.0f);
    float3x3 n = matrixNormalizeRows3(r);
    EXPECT_NEAR(n.rows[0].x * n.rows[0].x + n.rows[0].y * n.rows[0].y + n.rows[0].z * n.rows[0].z, 1.0f, 1e-6f);
    EXPECT_EQ(matrixTransformDistance(m, matrixIdentity), matrixTransformDistance(matrixIdentity, m));
    // The distance sums absolute differences: 1 + 2 + 3 = 6. Without the absolute value, the -2
    // would cancel part of the rest.
    EXPECT_EQ(matrixTransformDistance(matrixTranslation({1, -2, 3}), matrixIdentity), 6.0f);
    float4x4 mid = matrixLerp(matrixIdentity, matrixTranslation({2, 4, 6}), 0.5f);
    EXPECT_EQ(mid.m[13], 2.0f);
}

TEST(TarqMath, RotationsTurnAxesAsRowVectors) {
    // With vectors on the left, rotating +x a quarter turn about y gives -z
    // in this layout (m2 = sin a), and +y about x gives -z (m6 = -sin a).
    float4x4 y = matrixRotationY(static_cast<float>(M_PI / 2));
    // At a quarter turn the sine elements are 1 and -1, so an exchanged sign is off by 2 and
    // cannot hide in the tolerance.
    EXPECT_NEAR(y.m[2], 1.0f, 1e-6f);
    EXPECT_NEAR(y.m[8], -1.0f, 1e-6f);
    float4x4 x = matrixRotationX(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(x.m[6], -1.0f, 1e-6f);
    EXPECT_NEAR(x.m[9], 1.0f, 1e-6f);
}

namespace {

// Lays out a console matrix the way the game leaves it in RDRAM: big-endian
// halfwords, integer parts first. The host copy keeps each 32-bit word in
// host order, so the halfword at console offset a sits at host offset a ^ 2.
std::vector<uint8_t> hostMatrixImage(const int16_t integers[16], const uint16_t fractions[16]) {
    std::vector<uint8_t> host(64);
    auto put = [&](uint32_t offset, uint16_t value) {
        // Flipping bit 1 exchanges the two halfwords of each word: element 0 goes to byte 2,
        // element 1 to byte 0, and the first fraction from 32 to 34.
        uint32_t at = offset ^ 2;
        std::memcpy(&host[at], &value, 2);
    };
    for (uint32_t e = 0; e < 16; e++) {
        put(e * 2, static_cast<uint16_t>(integers[e]));
        put(32 + e * 2, fractions[e]);
    }
    return host;
}

}  // namespace

TEST(TarqMath, FixedMatrixConvertsFromTheHostCopyOfRdram) {
    // An element is its signed integer half plus fraction / 65536. The fraction always adds, also
    // for negative values: -2 with 0x8000 is -1.5, and -1 with 0xC000 is -0.25.
    int16_t integers[16] = {1, 0, 0, 0, 0, -2, 0, 0, 0, 0, 1, 0, 300, -1, 0, 1};
    uint16_t fractions[16] = {0x8000, 0, 0, 0, 0, 0x8000, 0, 0, 0, 0, 0, 0x0001, 0x4000, 0xC000, 0, 0};
    std::vector<uint8_t> host = hostMatrixImage(integers, fractions);
    float4x4 m = fixedMatrixToFloat(host.data());
    EXPECT_EQ(m.m[0], 1.5f);
    EXPECT_EQ(m.m[5], -1.5f);
    EXPECT_EQ(m.m[11], 1.0f / 65536.0f);
    EXPECT_EQ(m.m[12], 300.25f);
    EXPECT_EQ(m.m[13], -0.25f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[1], 0.0f);

    // Each setter replaces one half, keeps the other, stores the result in m and returns it. The
    // calls build on one another: 1.5 becomes 3.5 with integer 3, then 3.25 with fraction 0x4000.
    EXPECT_EQ(fixedMatrixSetInteger(m, 0, 0, 3), 3.5f);
    EXPECT_EQ(fixedMatrixSetFraction(m, 0, 0, 0x4000), 3.25f);
    EXPECT_EQ(m.m[0], 3.25f);
    // -1.5 is 0xFFFE8000: its integer half is -2, so a zero fraction gives -2.
    EXPECT_EQ(fixedMatrixSetFraction(m, 1, 1, 0), -2.0f);
    // Row 3, column 1 is element 13, which held -0.25, that is -1 + 0.75. The fraction 0.75 is
    // kept, so the result is -5 + 0.75 = -4.25.
    EXPECT_EQ(fixedMatrixSetInteger(m, 3, 1, -5), -4.25f);
}
