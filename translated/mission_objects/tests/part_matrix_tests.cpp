// A moving part's matrix, rebuilt each frame from its rest pose by the one
// rest-pose routine with the part's own motion as its extra step (a turret
// about Y, a barrel about X, a barrel's recoil back along Z), against GLM
// in float: every combination of the four transform flags with each motion.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "assets/rest_pose.h"
#include "math/math.h"
#include "records/assets.h"
#include "records/math_constants.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using N = ModelTreeNode;

enum class Motion { turn_about_y, turn_about_x, recoil };

constexpr float turn_degrees = -35.0f, recoil = 0.75f;
constexpr std::uint32_t node = MissionTest::scratch_start + 0x100, matrix = MissionTest::scratch_start + 0x200;
Motion probe_motion = Motion::turn_about_y;

// A part's rebuild as a handler's draw step makes it.
void rebuild_probe(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("part matrix probe");
    translated::support::Frame frame(rdram, ctx, 0x20, 0x1C);
    translated::assets::matrix_from_rest(rdram, ctx, mips::addr(matrix), mips::addr(node), [&](mips::gpr m) {
        const mips::gpr angle = translated::support::float_gpr(turn_degrees);
        switch (probe_motion) {
            case Motion::turn_about_y: translated::support::call(rdram, ctx, func_80017F78, {m, angle}); break;
            case Motion::turn_about_x: translated::support::call(rdram, ctx, func_80017EDC, {m, angle}); break;
            case Motion::recoil:
                translated::support::call(rdram, ctx, func_80017E4C, {m, 0, 0, translated::support::float_gpr(-recoil)});
                break;
        }
    });
}

struct Case {
    std::uint32_t flags;
    Motion motion;
};
std::string name(const ::testing::TestParamInfo<Case>& i) {
    static const char* const motions[] = {"TurnAboutY", "TurnAboutX", "Recoil"};
    return std::string(motions[static_cast<int>(i.param.motion)]) + "Flags" + std::to_string(i.param.flags);
}

class PartMatrix : public MissionTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        write_float(identity43_one, 1.0f);
        for (const AxisRotationConstants& k : apply_rotation_constants) {
            write_float(k.degrees_to_radians, static_cast<float>(M_PI / 180));
            write_float(k.diagonal_one, 1.0f);
        }
        write_float(apply_quaternion_constants.numerator, 2.0f);
        write_float(apply_quaternion_constants.diagonal_one, 1.0f);
    }
};

// A 4x3 matrix holds the linear part in its rows and the translation in the
// fourth; as GLM's column-vector matrix, element (r, c) is column c, row r.
float element(const glm::mat4& m, int k) { return k < 9 ? m[k % 3][k / 3] : m[3][k - 9]; }

TEST_P(PartMatrix, MatchesGlm) {
    const Case c = GetParam();
    const float pivot[3] = {1.5f, -2.0f, 0.25f}, scale[3] = {2.0f, 0.5f, -3.0f}, t[3] = {10.0f, -4.5f, 7.25f};
    const float q[4] = {0.8f, 0.3f, -0.6f, 0.4f};  // w, x, y, z; not of unit length
    for (std::uint32_t a = 0; a < N::size; a += 4) write_u32(node + a, 0);
    write_u32(node + N::transform_flags, c.flags);
    for (int i = 0; i < 3; ++i) {
        write_float(node + N::pivot + 4 * i, pivot[i]);
        write_float(node + N::scale + 4 * i, scale[i]);
        write_float(node + N::translation + 4 * i, t[i]);
    }
    for (int i = 0; i < 4; ++i) write_float(node + N::rotation + 4 * i, q[i]);
    probe_motion = c.motion;
    call_game(rebuild_probe);

    glm::mat4 m(1.0f);
    if (c.flags & N::has_pivot) m = glm::translate(glm::mat4(1.0f), -glm::vec3(pivot[0], pivot[1], pivot[2])) * m;
    if (c.flags & N::has_scale) m = glm::scale(glm::mat4(1.0f), glm::vec3(scale[0], scale[1], scale[2])) * m;
    if (c.flags & N::has_rotation) m = glm::mat4(glm::mat3_cast(glm::normalize(glm::quat(q[0], q[1], q[2], q[3])))) * m;
    const float turn = glm::radians(turn_degrees);
    switch (c.motion) {
        case Motion::turn_about_y: m = glm::rotate(glm::mat4(1.0f), turn, glm::vec3(0, 1, 0)) * m; break;
        case Motion::turn_about_x: m = glm::rotate(glm::mat4(1.0f), turn, glm::vec3(1, 0, 0)) * m; break;
        case Motion::recoil: m = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -recoil)) * m; break;
    }
    // The last step adds to the translation as it stands.
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t placed = c.flags & (N::has_pivot | N::has_translation);
        if (placed == N::has_translation) m[3][k] += t[k];
        if (placed == (N::has_pivot | N::has_translation)) m[3][k] += pivot[k] + t[k];
        if (placed == N::has_pivot) m[3][k] += pivot[k];
    }
    for (int k = 0; k < 12; ++k) {
        const float expected = element(m, k);
        EXPECT_NEAR(read_float(matrix + 4 * k), expected, 2e-5f * std::max(1.0f, std::fabs(expected))) << "element " << k;
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (Motion motion : {Motion::turn_about_y, Motion::turn_about_x, Motion::recoil})
        for (std::uint32_t flags = 0; flags < 16; ++flags) out.push_back({flags, motion});
    return out;
}

INSTANTIATE_TEST_SUITE_P(FlagsAndMotions, PartMatrix, ::testing::ValuesIn(cases()), name);

}  // namespace
