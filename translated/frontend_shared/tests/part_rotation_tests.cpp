// A pair of parts rebuilt from their tree nodes on the real matrix routines:
// against host sinf and cosf for the pure turns, and against glm in double
// precision for the whole chain (offset and pivot after the turn, the
// node's quaternion and scale before it, centred on the pivot).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "frontend_shared/tests/frontend_shared_fixture.h"
#include "records/assets.h"
#include "records/math_records.h"

namespace {

using namespace frontend_shared_test;
using N = ModelTreeNode;
using M43 = std::array<float, 12>;

constexpr std::uint32_t at_pair = 0x8009F89Cu;
constexpr std::uint32_t first_part = 0x80320000u, second_part = 0x80320100u;
constexpr std::uint32_t first_node = 0x80320200u, second_node = 0x80320300u;

struct Transform {
    glm::vec3 pivot{0.0f}, scale{1.0f}, offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
};

// The two nodes' transforms, apart from each other.
const Transform first_transform{{1.5f, -2.0f, 0.25f}, {2.0f, 0.5f, 1.25f}, {10.0f, 3.0f, -4.0f},
                                glm::normalize(glm::quat(0.9f, 0.1f, -0.3f, 0.2f))};
const Transform second_transform{{-0.75f, 4.0f, 1.0f}, {0.8f, 1.5f, 3.0f}, {-6.0f, 0.5f, 2.0f},
                                 glm::normalize(glm::quat(0.6f, -0.4f, 0.5f, 0.1f))};

class PartRotation : public SharedRoutinesTest {
protected:
    void SetUp() override {
        SharedRoutinesTest::SetUp();
        // Matrices left by an earlier frame, which the rebuild replaces.
        for (std::uint32_t part : {first_part, second_part})
            for (int k = 0; k < 12; ++k) write_float(part + ModelNode::matrix + mtx43::element(k), 7.0f + k);
    }

    void plant_node(std::uint32_t node, std::uint32_t flags, const Transform& t) {
        write_u32(node + N::transform_flags, flags);
        for (int i = 0; i < 3; ++i) {
            write_float(node + N::pivot + vec3::component(i), t.pivot[i]);
            write_float(node + N::scale + vec3::component(i), t.scale[i]);
            write_float(node + N::translation + vec3::component(i), t.offset[i]);
        }
        write_float(node + N::rotation + quat::w, t.rotation.w);
        write_float(node + N::rotation + quat::x, t.rotation.x);
        write_float(node + N::rotation + quat::y, t.rotation.y);
        write_float(node + N::rotation + quat::z, t.rotation.z);
    }

    void turn(std::uint32_t a0, std::uint32_t a1, float angle) {
        call_at(at_pair, {a0, a1, first_node, second_node}, {std::bit_cast<std::uint32_t>(angle)});
    }

    M43 matrix(std::uint32_t part) const {
        M43 m;
        for (int k = 0; k < 12; ++k) m[k] = read_float(part + ModelNode::matrix + mtx43::element(k));
        return m;
    }
};

// The game's radians of an angle in degrees, as the image's constant makes them.
float radians(float degrees) { return degrees * static_cast<float>(M_PI / 180); }

TEST_F(PartRotation, WithNoFlagsThePartsTurnAboutZByPlusAndMinusTheAngle) {
    for (const float angle : {30.0f, -75.0f, 135.0f, 1.0f}) {
        plant_node(first_node, 0, first_transform);
        plant_node(second_node, 0, second_transform);
        turn(first_part, second_part, angle);
        for (const auto& [part, sign] : {std::pair{first_part, 1.0f}, std::pair{second_part, -1.0f}}) {
            const float s = std::sin(radians(sign * angle)), c = std::cos(radians(sign * angle));
            const M43 expected = {c, -s, 0, s, c, 0, 0, 0, 1, 0, 0, 0};
            const M43 got = matrix(part);
            for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], expected[k], 1e-6) << angle << " element " << k;
        }
    }
}

// M = T(pivot and offset by the flags) Rz(angle) Q S T(-pivot), as glm
// composes it in double precision; the 4x3 layout holds row i of the
// rotation at 3i and the translation at 9.
M43 reference(std::uint32_t flags, const Transform& t, float angle) {
    const glm::dvec3 pivot(t.pivot), offset(t.offset);
    glm::dmat4 m(1.0);
    glm::dvec3 back(0.0);
    if ((flags & N::has_pivot) != 0) back += pivot;
    if ((flags & N::has_translation) != 0) back += offset;
    m = glm::translate(m, back);
    m = glm::rotate(m, static_cast<double>(radians(angle)), glm::dvec3(0, 0, 1));
    if ((flags & N::has_rotation) != 0) m = m * glm::dmat4(glm::mat4_cast(glm::dquat(t.rotation)));
    if ((flags & N::has_scale) != 0) m = glm::scale(m, glm::dvec3(t.scale));
    if ((flags & N::has_pivot) != 0) m = glm::translate(m, -pivot);
    M43 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[3 * i + j] = static_cast<float>(m[j][i]);
        out[9 + i] = static_cast<float>(m[3][i]);
    }
    return out;
}

struct FlagCase {
    const char* name;
    std::uint32_t flags;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class PartRotationFlags : public PartRotation, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(PartRotationFlags, BuildTheChainTheFlagsAskFor) {
    const std::uint32_t flags = GetParam().flags;
    for (const float angle : {0.0f, 40.0f}) {
        plant_node(first_node, flags, first_transform);
        plant_node(second_node, flags, second_transform);
        turn(first_part, second_part, angle);
        const M43 first = matrix(first_part), second = matrix(second_part);
        const M43 first_expected = reference(flags, first_transform, angle);
        const M43 second_expected = reference(flags, second_transform, -angle);
        for (int k = 0; k < 12; ++k) {
            EXPECT_NEAR(first[k], first_expected[k], 4e-6) << "first, angle " << angle << " element " << k;
            EXPECT_NEAR(second[k], second_expected[k], 4e-6) << "second, angle " << angle << " element " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frontend, PartRotationFlags,
    ::testing::Values(FlagCase{"none", 0}, FlagCase{"pivot", N::has_pivot}, FlagCase{"offset", N::has_translation},
                      FlagCase{"pivot_and_offset", N::has_pivot | N::has_translation},
                      FlagCase{"scale", N::has_scale}, FlagCase{"rotation", N::has_rotation},
                      FlagCase{"all", N::has_pivot | N::has_scale | N::has_rotation | N::has_translation},
                      // Bits above the four are no transform.
                      FlagCase{"other_bits", 0xFFFFFFF0u}),
    [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.name); });

TEST_F(PartRotation, AngleZeroGivesBothPartsTheirRestMatrices) {
    const std::uint32_t all = N::has_pivot | N::has_scale | N::has_rotation | N::has_translation;
    plant_node(first_node, all, first_transform);
    plant_node(second_node, all, second_transform);
    turn(first_part, second_part, 0.0f);
    // The rest matrix: the node's chain with no turn in it.
    for (const auto& [part, t] : {std::pair{first_part, first_transform}, std::pair{second_part, second_transform}}) {
        const M43 got = matrix(part);
        const M43 rest = reference(all, t, 0.0f);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(got[k], rest[k], 4e-6) << part << " element " << k;
    }
}

TEST_F(PartRotation, APartOfZeroChangesNothing) {
    plant_node(first_node, 0, first_transform);
    plant_node(second_node, 0, second_transform);
    const M43 first = matrix(first_part), second = matrix(second_part);
    turn(0, second_part, 30.0f);
    turn(first_part, 0, 30.0f);
    EXPECT_EQ(matrix(first_part), first);
    EXPECT_EQ(matrix(second_part), second);
}

}  // namespace
