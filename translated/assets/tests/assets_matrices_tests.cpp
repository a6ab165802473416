// Node matrices against GLM in double precision: identity, minus the pivot,
// scale, rotation by a quaternion of any length, and the translation with
// the pivot put back, for all 16 combinations of the transform flags.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "assets/tests/assets_fixture.h"

using namespace assets_test;

namespace {

class NodeMatrices : public AssetTest, public ::testing::WithParamInterface<std::uint32_t> {};

// A 4x3 matrix holds the linear part in its three rows and the
// translation in the fourth: as a GLM matrix on column vectors, element
// (r, c) of the linear part is column c, row r, and the translation is
// column 3. The routines apply scale and rotation after what the matrix
// already does: M becomes A M.
double element(const glm::dmat4& m, int k) { return k < 9 ? m[k % 3][k / 3] : m[3][k - 9]; }

TEST_P(NodeMatrices, MatchGlm) {
    const std::uint32_t flags = GetParam();
    constexpr std::uint32_t node = 0x80540000u;
    const double pivot[3] = {1.5, -2.0, 0.25}, scale[3] = {2.0, 0.5, -3.0};
    const double q[4] = {0.8, 0.3, -0.6, 0.4};  // w, x, y, z; |q|^2 = 1.25
    const double t[3] = {10.0, -4.5, 7.25};
    std::vector<float> got;
    run([&] {
        for (std::uint32_t a = node; a < node + ModelTreeNode::size; a += 4) write_u32(a, 0);
        write_u32(node + ModelTreeNode::transform_flags, flags);
        for (int i = 0; i < 3; ++i) {
            write_float(node + ModelTreeNode::pivot + 4 * i, static_cast<float>(pivot[i]));
            write_float(node + ModelTreeNode::scale + 4 * i, static_cast<float>(scale[i]));
            write_float(node + ModelTreeNode::translation + 4 * i, static_cast<float>(t[i]));
        }
        for (int i = 0; i < 4; ++i) write_float(node + ModelTreeNode::rotation + 4 * i, static_cast<float>(q[i]));
        set_args({node, 0x80540000u, 0x80540000u, 0});
        set_stack_arg(0, 0);
        call(func_800501AC);
        for (int k = 0; k < 12; ++k) got.push_back(read_float(node + ModelNode::matrix + 4 * k));
    });
    glm::dmat4 m(1.0);
    if (flags & 0x1) m = glm::translate(glm::dmat4(1.0), -glm::dvec3(pivot[0], pivot[1], pivot[2])) * m;
    if (flags & 0x2) m = glm::scale(glm::dmat4(1.0), glm::dvec3(scale[0], scale[1], scale[2])) * m;
    if (flags & 0x4) m = glm::dmat4(glm::mat3_cast(glm::normalize(glm::dquat(q[0], q[1], q[2], q[3])))) * m;
    // The last step adds to the translation as it stands.
    for (int c = 0; c < 3; ++c) {
        if ((flags & 0x9) == 0x8) m[3][c] += t[c];
        if ((flags & 0x9) == 0x9) m[3][c] += pivot[c] + t[c];
        if ((flags & 0x9) == 0x1) m[3][c] += pivot[c];
    }
    ASSERT_EQ(got.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        const double expected = element(m, k);
        EXPECT_NEAR(got[k], expected, 1e-6 * std::max(1.0, std::fabs(expected))) << "element " << k << " flags " << flags;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, NodeMatrices, ::testing::Range(0u, 16u));

}  // namespace
