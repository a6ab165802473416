// Transform interpolation against independent code: glm's decomposition,
// Eigen's quaternion slerp and inverse, SciPy's rotation slerp; and the
// rules of the transform-group bytes, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/tarq/frame_test_support.h"
#include "tarq/matrix.h"
#include "tarq/matrix_decomposition.h"
#include "tarq/transform_interpolation.h"

using namespace Tarq;

namespace {

// Our matrices transform row vectors; Eigen's rotation matrices act on
// column vectors, so one is the other's transpose.
float4x4 fromEigen(const Eigen::Matrix3f &r, const Eigen::Vector3f &scale, const Eigen::Vector3f &translation) {
    // Starts from the identity so that the fourth column stays 0, 0, 0, 1: the result is affine,
    // with no perspective for a decomposition to find.
    float4x4 m = matrixIdentity;
    for (int row = 0; row < 3; row++) {
        for (int c = 0; c < 3; c++) {
            // Reading r at (c, row) does the transpose. The factor belongs to the whole row, so
            // for a row vector the scale acts first and the rotation after it, and the length of
            // row 0 is the size of the x scale.
            m.m[row * 4 + c] = scale[row] * r(c, row);
        }
    }
    m.m[12] = translation.x();
    m.m[13] = translation.y();
    m.m[14] = translation.z();
    return m;
}

Eigen::Quaternionf randomRotation(std::mt19937 &rng) {
    // Four independent normal draws have no preferred direction in four dimensions, so the
    // normalized quaternion is spread evenly over all rotations. Uniform draws from a box would
    // crowd towards its corners.
    std::normal_distribution<float> n(0.0f, 1.0f);
    Eigen::Quaternionf q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

Eigen::Vector3f randomAxis(std::mt19937 &rng) {
    // The same device in three dimensions: normal draws scaled to unit length give an axis with no
    // favoured direction. AngleAxisf needs that unit length to yield a proper rotation.
    std::normal_distribution<float> n(0.0f, 1.0f);
    return Eigen::Vector3f(n(rng), n(rng), n(rng)).normalized();
}

// The largest absolute difference over the 16 elements. One bound therefore covers rotation, scale
// and translation alike, and the largest elements, usually the translation, tend to set how tight
// it can be.
float maxDifference(const float4x4 &a, const float4x4 &b) {
    float d = 0.0f;
    for (int i = 0; i < 16; i++) {
        d = std::max(d, std::fabs(a.m[i] - b.m[i]));
    }
    return d;
}

std::string show(const float4x4 &m) {
    std::ostringstream s;
    for (int i = 0; i < 16; i++) {
        s << m.m[i] << (i % 4 == 3 ? "; " : " ");
    }
    return s.str();
}

// Both decompositions filled, every component blended: as a transform
// looks from its second matched frame on.
TransformInterpolation blendingAll(const float4x4 &previous, const float4x4 &current) {
    // The order matters. The decomposition of the previous matrix is stored first, the position,
    // rotation and perspective updates then compare the two matrices, and the current
    // decomposition goes in last. Callers must hand interpolate the same two matrices, since it
    // takes them again beside this state.
    TransformInterpolation r;
    r.reset();
    r.updateDecomposition(previous, 1);
    r.updatePosition(previous, current, 1);
    r.updateRotation(previous, current, 1, 1, 1);
    r.updatePerspective(1);
    r.updateDecomposition(current, 1);
    return r;
}

// Two key frames in Eigen's terms. The expected blend is computed from these parts directly, while
// the code under test sees only the matrices built from them and has to recover the parts itself.
struct RotationPair {
    Eigen::Quaternionf a, b;
    Eigen::Vector3f scaleA, scaleB, translationA, translationB;
};

// Random pairs whose relative angle runs up to just short of a half turn.
std::vector<RotationPair> rotationTable() {
    // The fixed seed gives the Eigen and the SciPy test the same 42 pairs, seven angles with six
    // pairs each, within one build.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> s(0.5f, 2.0f), t(-50.0f, 50.0f);
    std::vector<RotationPair> table;
    // At exactly pi both ways round are equally long and the answer is ambiguous, so the table
    // stops at 3.13. There the dot product of the two quaternions is cos(1.565), about 0.006:
    // still positive, but close enough to zero to show a wrong choice of arc.
    for (float angle : {0.05f, 0.5f, 1.5f, 2.5f, 3.0f, 3.1f, 3.13f}) {
        for (int i = 0; i < 6; i++) {
            RotationPair p;
            p.a = randomRotation(rng);
            // Building b from a by a turn of known size fixes the relative angle exactly. Two
            // independent random rotations would leave it to chance and seldom come near the half
            // turn.
            p.b = p.a * Eigen::Quaternionf(Eigen::AngleAxisf(angle, randomAxis(rng)));
            // The scales are all positive, so no basis here is mirrored; mirrored bases have a
            // test of their own.
            p.scaleA = {s(rng), s(rng), s(rng)};
            p.scaleB = {s(rng), s(rng), s(rng)};
            p.translationA = {t(rng), t(rng), t(rng)};
            p.translationB = {t(rng), t(rng), t(rng)};
            table.push_back(p);
        }
    }
    return table;
}

}  // namespace

TEST(TransformInterpolation, DecompositionAgreesWithGlmAndComposesBack) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> s(0.3f, 3.0f), t(-100.0f, 100.0f), k(-0.4f, 0.4f);
    for (int i = 0; i < 40; i++) {
        const Eigen::Quaternionf q = randomRotation(rng);
        float4x4 m = fromEigen(q.toRotationMatrix(), {s(rng), s(rng), s(rng)}, {t(rng), t(rng), t(rng)});
        // Only odd rounds are sheared, so pure scale and rotation are covered as well as skew.
        if (i % 2 == 1) {
            // A sheared basis: the second row leans along the first.
            const float lean = k(rng);
            for (int c = 0; c < 3; c++) {
                // Row 0 stays as it was and row 1 gains a part along it, so the two are no longer
                // perpendicular. Decomposing has to split that part off as skew before the rest
                // can be read as a rotation.
                m.m[4 + c] += lean * m.m[c];
            }
        }
        const DecomposedTransform d = matrixDecompose(m);
        // Stops here when the decomposition failed, since the comparisons below would then mean
        // nothing.
        ASSERT_TRUE(d.valid);

        glm::mat4 g = glm::make_mat4(m.m);  // the same memory layout
        glm::vec3 scale, translation, skew;
        glm::quat rotation;
        glm::vec4 perspective;
        ASSERT_TRUE(glm::decompose(g, scale, rotation, translation, skew, perspective));
        EXPECT_NEAR(d.translation.x, translation.x, 1e-4f);
        EXPECT_NEAR(d.translation.y, translation.y, 1e-4f);
        EXPECT_NEAR(d.translation.z, translation.z, 1e-4f);
        EXPECT_NEAR(d.scale.x, scale.x, 1e-4f);
        EXPECT_NEAR(d.scale.y, scale.y, 1e-4f);
        EXPECT_NEAR(d.scale.z, scale.z, 1e-4f);
        // glm's rotation, as a matrix, against ours composed alone.
        const glm::mat4 glmRotation = glm::mat4_cast(rotation);
        float4x4 glmBasis;
        std::memcpy(glmBasis.m, glm::value_ptr(glmRotation), sizeof(glmBasis.m));
        // A quaternion and its negative describe the same rotation, so comparing components with
        // glm's could fail on sign alone. Composing with unit scale, no translation, no skew and a
        // neutral perspective leaves just the rotation matrix, which has no such ambiguity.
        const float4x4 ours = matrixCompose({1, 1, 1, 0}, d.rotation, {}, {}, {0, 0, 0, 1});
        EXPECT_LT(maxDifference(ours, glmBasis), 1e-4f) << show(ours) << " vs glm " << show(glmBasis);

        // The skew is not compared with glm's value directly; it is checked here, because a
        // sheared matrix comes back only if skew, scale and rotation fit together.
        const float4x4 back = matrixCompose(d.scale, d.rotation, d.translation, d.skew, d.perspective);
        for (int e = 0; e < 16; e++) {
            // The tolerance grows with the element: a translation of 100 may be off by 0.001,
            // while elements of size 1 or less must agree within 0.00001.
            EXPECT_NEAR(back.m[e], m.m[e], 1e-5f * std::max(1.0f, std::fabs(m.m[e]))) << "element " << e;
        }
    }
}

TEST(TransformInterpolation, SlerpOfTheBasisMatchesEigen) {
    for (const RotationPair &p : rotationTable()) {
        const float4x4 previous = fromEigen(p.a.toRotationMatrix(), p.scaleA, p.translationA);
        const float4x4 current = fromEigen(p.b.toRotationMatrix(), p.scaleB, p.translationB);
        const TransformInterpolation r = blendingAll(previous, current);
        for (float w : {0.0f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f}) {
            // Eigen's slerp takes the shorter arc. Rotation follows that arc while scale and
            // translation run in a straight line, so blending the matrix elements directly would
            // not pass for the larger angles: it shrinks the basis between the ends.
            const Eigen::Quaternionf q = p.a.slerp(w, p.b);
            const float4x4 expected = fromEigen(q.toRotationMatrix(), p.scaleA + (p.scaleB - p.scaleA) * w,
                                                p.translationA + (p.translationB - p.translationA) * w);
            const float4x4 got = r.interpolate(w, previous, current, true);
            EXPECT_LT(maxDifference(got, expected), 1e-3f)
                << "angle " << p.a.angularDistance(p.b) << " weight " << w << "\n got " << show(got) << "\n want "
                << show(expected);
        }
    }
}

// A basis mirrored in one frame and not in the next (an object flipping
// through a zero scale) decomposes with its sign on other axes: the blend
// must take the reading closest to the current rotation, so the in-between
// frames only scale through, without spinning.
TEST(TransformInterpolation, MirroredToUnmirroredTakesTheClosestHalfTurn) {
    std::mt19937 rng(99);
    // At most 0.3 radians lie between the two rotations, so a half turn picked up from the wrong
    // reading of the signs stands out clearly from the expected path.
    std::uniform_real_distribution<float> small(-0.3f, 0.3f);
    for (int axis = 0; axis < 3; axis++) {
        for (int i = 0; i < 5; i++) {
            const Eigen::Quaternionf a = randomRotation(rng);
            const Eigen::Quaternionf b = a * Eigen::Quaternionf(Eigen::AngleAxisf(small(rng), randomAxis(rng)));
            Eigen::Vector3f scaleA(1.0f, 1.5f, 0.75f), scaleB = scaleA;
            // Negating two axes equals a half turn about the third, so a basis with one mirrored
            // axis can be read in four ways, each with its own rotation. Only the reading with the
            // minus on this axis has a rotation near b.
            scaleA[axis] = -scaleA[axis];
            const float4x4 previous = fromEigen(a.toRotationMatrix(), scaleA, {1, 2, 3});
            const float4x4 current = fromEigen(b.toRotationMatrix(), scaleB, {4, 5, 6});
            // Makes sure that the pair really goes from mirrored to unmirrored; otherwise the
            // blend below would pass without testing the choice.
            ASSERT_TRUE(matrixDecompose(previous).flipped);
            ASSERT_FALSE(matrixDecompose(current).flipped);
            const TransformInterpolation r = blendingAll(previous, current);
            for (float w : {0.25f, 0.5f, 0.75f}) {
                // The mirrored axis runs straight through zero. For axis 1 the scale goes from
                // -1.5 to 1.5: -0.75 at weight 0.25, 0 at 0.5 and 0.75 at 0.75. The middle matrix
                // is therefore flat, and blending has to cope with that.
                const Eigen::Vector3f scale = scaleA + (scaleB - scaleA) * w;
                const float4x4 expected = fromEigen(a.slerp(w, b).toRotationMatrix(), scale,
                                                    Eigen::Vector3f(1, 2, 3) + Eigen::Vector3f(3, 3, 3) * w);
                const float4x4 got = r.interpolate(w, previous, current, true);
                EXPECT_LT(maxDifference(got, expected), 1e-4f)
                    << "axis " << axis << " weight " << w << "\n got " << show(got) << "\n want " << show(expected);
            }
        }
    }
}

TEST(TransformInterpolation, SlerpOfTheBasisMatchesScipy) {
    // Debian's interpreter, which python3-scipy installs into; another
    // python3 earlier on PATH may lack SciPy.
    const std::string python = "/usr/bin/python3";
    // The guard looks for the interpreter alone. If SciPy cannot be imported, the script ends with
    // an error status and the check on the command's result fails the test.
    AESK_HOST_GUARD_(std::filesystem::exists(python) ? std::string() : python + " is missing", "AESK_REQUIRE_TOOLS",
                     "Debian's python3 with SciPy (package python3-scipy)");
    const std::vector<RotationPair> table = rotationTable();
    const float weights[] = {1.0f / 3.0f, 2.0f / 3.0f};
    // The table goes to SciPy as scalar-last quaternions; it answers with the
    // slerped rotation matrices, row by row.
    std::string input;
    char line[256];
    for (const RotationPair &p : table) {
        for (float w : weights) {
            // Nine significant digits bring a float back unchanged, so SciPy starts from the same
            // values. Nine fields of at most 15 characters, each with a separator, need 144 bytes
            // and fit the buffer.
            std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.a.x(), p.a.y(),
                          p.a.z(), p.a.w(), p.b.x(), p.b.y(), p.b.z(), p.b.w(), w);
            input += line;
        }
    }
    aesk_testing::TempFolder folder("slerp");
    const std::string in = (folder / "in.txt").string(), out = (folder / "out.txt").string();
    {
        // The inner scope ends with the file closed, which flushes it: the Python process must
        // find every line on disk when it starts.
        FILE *f = std::fopen(in.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(input.c_str(), f);
        std::fclose(f);
    }
    // Each input line holds quaternion a, quaternion b and the weight. The keys sit at times 0 and
    // 1, so the weight itself is the time to evaluate. Asking for a list of one time gives a stack
    // of one matrix, hence the index 0.
    const std::string script =
        "import sys, numpy as np\n"
        "from scipy.spatial.transform import Rotation, Slerp\n"
        "out = open(sys.argv[2], 'w')\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(x) for x in line.split()]\n"
        "    s = Slerp([0.0, 1.0], Rotation.from_quat([v[0:4], v[4:8]]))\n"
        "    m = s([v[8]]).as_matrix()[0]\n"
        "    out.write(' '.join('%.9g' % x for x in m.flatten()) + '\\n')\n";
    const std::string scriptPath = (folder / "slerp.py").string();
    {
        FILE *f = std::fopen(scriptPath.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    const std::string command = python + " " + scriptPath + " " + in + " " + out;
    // The wait for the command is part of the check: the output is complete when it returns, and a
    // script that stopped half-way is reported here instead of as a bad number later.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    FILE *f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    size_t checked = 0;
    for (const RotationPair &p : table) {
        // Unit scale and no translation leave rotation as the only thing compared, which allows a
        // tighter bound than in the Eigen test.
        const float4x4 previous = fromEigen(p.a.toRotationMatrix(), {1, 1, 1}, {0, 0, 0});
        const float4x4 current = fromEigen(p.b.toRotationMatrix(), {1, 1, 1}, {0, 0, 0});
        const TransformInterpolation r = blendingAll(previous, current);
        // The loops must nest as they did when the input was written, pair outside and weight
        // inside, because the answers carry no label and are matched by position alone.
        for (float w : weights) {
            Eigen::Matrix3f scipy;
            for (int e = 0; e < 9; e++) {
                double v = 0;
                ASSERT_EQ(std::fscanf(f, "%lf", &v), 1);
                // SciPy's matrices act on column vectors as Eigen's do, so the nine numbers go in
                // row by row and fromEigen does the transposing.
                scipy(e / 3, e % 3) = static_cast<float>(v);
            }
            const float4x4 expected = fromEigen(scipy, {1, 1, 1}, {0, 0, 0});
            EXPECT_LT(maxDifference(r.interpolate(w, previous, current, true), expected), 2e-4f);
            checked++;
        }
    }
    std::fclose(f);
    EXPECT_EQ(checked, table.size() * 2);
}

TEST(TransformInterpolation, InverseTransposeMatchesEigenAndRefusesSingularMatrices) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> e(-4.0f, 4.0f);
    for (int i = 0; i < 50; i++) {
        float4x4 m;
        for (float &x : m.m) {
            x = e(rng);
        }
        // The map reads the 16 floats row by row, so a(r, c) is m.m[r * 4 + c]. Eigen stores by
        // columns unless told otherwise, and without RowMajor the matrix would arrive transposed.
        Eigen::Matrix4f a = Eigen::Map<Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(m.m);
        // Close to a zero determinant the inverse grows so large that rounding in either library
        // outweighs the tolerance, so such draws are left out.
        if (std::fabs(a.determinant()) < 1e-2f) {
            continue;
        }
        const Eigen::Matrix4f expected = a.inverse().transpose();
        float4x4 got;
        ASSERT_TRUE(matrixInverseTranspose(m, got));
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                EXPECT_NEAR(got.m[r * 4 + c], expected(r, c), 1e-3f * std::max(1.0f, std::fabs(expected(r, c))));
            }
        }
    }
    // Scaled to nothing (how a game hides an object), and not finite.
    float4x4 hidden = frametest::scaleRotateTranslate({0, 0, 0, 0}, 0.3f, {5, 6, 7, 0});
    float4x4 broken = matrixIdentity;
    broken.m[5] = NAN;
    for (const float4x4 &m : {hidden, broken, float4x4{}}) {
        // The output starts as the identity so that a refusal can be told from a half-written
        // result: the function has to return false and leave its argument as it was.
        float4x4 out = matrixIdentity;
        EXPECT_FALSE(matrixInverseTranspose(m, out));
        EXPECT_TRUE(matrixIsIdentity(out)) << "left alone";
    }
}

// What each transform-group byte lets move, at the half-way weight.
TEST(TransformInterpolation, GroupBytesDecideWhatMoves) {
    enum Expect { Current, Halfway, Previous };
    struct Case {
        const char *name;
        uint8_t mode, pos, rot, sca, persp;
        // The translation change of the frame before (POS 2 compares with it).
        float earlierStep;
        float4x4 previous, current;
        Expect translation, scale, perspective;
    };
    using frametest::scaleRotateTranslate;
    // All four matrices share the rotation of 0.2, so each case changes one thing only: x
    // translation from 0 to 4, or scale from 1 to 3. Half-way is 2 in both.
    const float4x4 still = scaleRotateTranslate({1, 1, 1, 0}, 0.2f, {0, 0, 0, 0});
    const float4x4 moved = scaleRotateTranslate({1, 1, 1, 0}, 0.2f, {4, 0, 0, 0});
    const float4x4 small = scaleRotateTranslate({1, 1, 1, 0}, 0.2f, {0, 0, 0, 0});
    const float4x4 large = scaleRotateTranslate({3, 3, 3, 0}, 0.2f, {0, 0, 0, 0});
    float4x4 flat = still, deep = still;
    flat.m[3] = 0.0f;
    deep.m[3] = 0.5f;
    const Case cases[] = {
        {"POS 2 setting off from rest holds", 1, 2, 1, 1, 1, 0.0f, still, moved, Current, Current, Current},
        {"POS 2 moving on steadily moves", 1, 2, 1, 1, 1, 4.0f, still, moved, Halfway, Current, Current},
        {"POS 2 reversing holds", 1, 2, 1, 1, 1, -4.0f, still, moved, Current, Current, Current},
        {"POS 1 setting off from rest moves", 1, 1, 1, 1, 1, 0.0f, still, moved, Halfway, Current, Current},
        {"POS 0 never moves", 1, 0, 1, 1, 1, 4.0f, still, moved, Current, Current, Current},
        {"ROT 1 with SCA 2 keeps the scale", 1, 1, 1, 2, 1, 0.0f, small, large, Current, Current, Current},
        {"ROT 2 with SCA 2 blends the scale", 1, 1, 2, 2, 1, 0.0f, small, large, Current, Halfway, Current},
        {"SCA 1 blends the scale", 1, 1, 0, 1, 1, 0.0f, small, large, Current, Halfway, Current},
        {"PERSP 1 blends the perspective column", 0, 1, 1, 1, 1, 0.0f, flat, deep, Current, Current, Halfway},
        {"PERSP 2 keeps the perspective column", 0, 1, 1, 1, 2, 0.0f, flat, deep, Current, Current, Current},
        {"element blend: mode 2 stores but blends elements", 2, 1, 1, 1, 2, 0.0f, still, moved, Halfway, Current,
         Current},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransformInterpolation r;
        r.reset();
        // The frame before: a decomposition and the step it moved by.
        float4x4 before = c.previous;
        // Sets where the object stood one frame earlier. With a step of 4 it was at -4, came to 0
        // and goes on to 4, a steady move; with -4 it was at 4 and turns back; with 0 it was at
        // rest.
        before.m[12] -= c.earlierStep;
        // This first call records the earlier step, and the second one compares the new step with
        // it. Without it each POS 2 case would look like setting off from rest.
        r.updatePosition(before, c.previous, c.pos);
        r.updateDecomposition(c.previous, c.mode);
        r.updatePosition(c.previous, c.current, c.pos);
        r.updateRotation(c.previous, c.current, c.rot, c.sca, 0);
        r.updatePerspective(c.persp);
        r.updateDecomposition(c.current, c.mode);
        const float4x4 got = r.interpolate(0.5f, c.previous, c.current, true);

        auto expect = [](Expect e, float previous, float current) {
            return e == Current ? current : e == Previous ? previous : 0.5f * (previous + current);
        };
        EXPECT_NEAR(got.m[12], expect(c.translation, c.previous.m[12], c.current.m[12]), 1e-4f);
        // The scale is read back as the length of the first row, which the shared rotation does
        // not change.
        const float scalePrev = std::hypot(c.previous.m[0], c.previous.m[1], c.previous.m[2]);
        const float scaleCur = std::hypot(c.current.m[0], c.current.m[1], c.current.m[2]);
        EXPECT_NEAR(std::hypot(got.m[0], got.m[1], got.m[2]), expect(c.scale, scalePrev, scaleCur), 1e-4f);
        EXPECT_NEAR(got.m[3], expect(c.perspective, c.previous.m[3], c.current.m[3]), 1e-5f);
    }
}

TEST(TransformInterpolation, WeightsZeroAndOneGiveThePreviousAndCurrentMatrix) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> s(0.5f, 2.0f), t(-20.0f, 20.0f);
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        for (int i = 0; i < 10; i++) {
            const float4x4 previous =
                fromEigen(randomRotation(rng).toRotationMatrix(), {s(rng), s(rng), s(rng)}, {t(rng), t(rng), t(rng)});
            // The two rotations are unrelated and may lie any angle apart. At the ends this is
            // harmless: both arcs start and finish at the same rotations, so no choice of arc can
            // change the result.
            const float4x4 current =
                fromEigen(randomRotation(rng).toRotationMatrix(), {s(rng), s(rng), s(rng)}, {t(rng), t(rng), t(rng)});
            TransformInterpolation r;
            r.reset();
            r.updateDecomposition(previous, mode);
            r.updatePosition(previous, current, 1);
            r.updateRotation(previous, current, 1, 1, 1);
            r.updatePerspective(1);
            r.updateDecomposition(current, mode);
            // The mode is printed as an int because a uint8_t would go to the stream as a
            // character.
            EXPECT_LT(maxDifference(r.interpolate(0.0f, previous, current, true), previous), 1e-4f) << int(mode);
            EXPECT_LT(maxDifference(r.interpolate(1.0f, previous, current, true), current), 1e-4f) << int(mode);
        }
    }
}

TEST(TransformInterpolation, VertexVelocitiesFollowTheGroup) {
    struct Case {
        const char *name;
        uint8_t vert, tc;
        std::vector<float> prevPos, curPos, prevTc, curTc;
        bool positions, texCoords;
        std::vector<float> vel, tcVel;
    };
    // Two vertices of three coordinates and two texture coordinate pairs. The differences, 0.5 and
    // 2, are exact in binary floating point, which is why the velocities can be compared for
    // equality below.
    const std::vector<float> a = {0, 0, 0, 1, 1, 1}, b = {0.5f, 0, 0, 1.5f, 1, 1};
    const std::vector<float> t0 = {10, 20, 30, 40}, t1 = {12, 20, 32, 40};
    // The flags and the velocities are separate results: TC 2 with moved vertices still sets
    // texCoords but its velocities are zero. Movement is judged from the positions even when vert
    // is 0, as the case without VERT shows. A changed vertex count gives zeros sized for the
    // current frame. In the wrap case 1 - 8091 is -8090, and adding 8092 gives 2; 16092 - 8000 is
    // one whole period and gives 0.
    const Case cases[] = {
        {"moved vertices", 1, 0, a, b, t0, t0, true, false, {0.5f, 0, 0, 0.5f, 0, 0}, {0, 0, 0, 0}},
        {"unmoved vertices", 1, 0, a, a, t0, t0, false, false, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a changed vertex count", 1, 1, a, {0.5f, 0, 0}, t0, {1, 1}, false, false, {0, 0, 0}, {0, 0}},
        {"TC 1 with moved vertices", 1, 1, a, b, t0, t1, true, true, {0.5f, 0, 0, 0.5f, 0, 0}, {2, 0, 2, 0}},
        {"TC 2 with moved vertices", 1, 2, a, b, t0, t1, true, true, {0.5f, 0, 0, 0.5f, 0, 0}, {0, 0, 0, 0}},
        {"TC 2 with still vertices", 1, 2, a, a, t0, t1, false, true, {0, 0, 0, 0, 0, 0}, {2, 0, 2, 0}},
        {"TC 2 without VERT and moved vertices", 0, 2, a, b, t0, t1, false, true, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
        // The coordinate ran on by 2 and wrapped at 8092.
        {"a wrap by one period", 0, 1, a, a, {8091, 5, 100, 8000}, {1, 5, 100, 16092}, false, true,
         {0, 0, 0, 0, 0, 0}, {2, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh workloads for each case, since the velocities are written into the current one and
        // must not carry over.
        Workload previous, current;
        TransformGroup g;
        g.vert = c.vert;
        g.tc = c.tc;
        frametest::WorkloadBuilder(previous).world(matrixIdentity, 0, c.prevPos, c.prevTc);
        frametest::WorkloadBuilder(current).world(matrixIdentity, 0, c.curPos, c.curTc);
        const VelocityFlags flags = computeVertexVelocities(current, previous, 1, 1, g);
        EXPECT_EQ(flags.positions, c.positions);
        EXPECT_EQ(flags.texCoords, c.texCoords);
        EXPECT_EQ(current.drawData.srcVel, c.vel);
        EXPECT_EQ(current.drawData.srcTcVel, c.tcVel);
    }
}
