// The cutscene camera: the matrix from scale, axis-angle rotation and
// translation against GLM, the view matrix against GLM's inverse, the
// engine's view 0 filming through the cutscene's camera record, no turn for
// a null axis or angle, and the records that tie the view to the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/heap_block.h"
#include "records/math_records.h"
#include "records/model_mesh.h"

namespace {

using namespace cutscene_test;
using C = CutsceneCamera;
using S = CutsceneCameraSlot;
using G = CutsceneAddresses;

// One still camera pose with the slot it is filmed from. The position is given before the position
// scale is applied, the axis may have any length, and the angle is in radians because the
// reference passes it to glm::angleAxis. The name labels the parameterised cases and stays empty
// elsewhere.
struct Shot {
    const char* name;
    glm::vec3 position, axis;
    float angle, view;
    std::uint32_t slot;
};

class Camera : public CutsceneRdramTest {
protected:
    static constexpr std::uint32_t state = 0x80500000u;
    static constexpr std::uint32_t tracks = 8;
    // Their ratio, 180 / 240 = 0.75, is the factor expected on the camera's x and y axes.
    static constexpr std::uint16_t picture_height = 180, frame_height = 240;
    // The progress must lie between the two starts that plant_shot gives a track's keys, 0 and
    // 1e9, so that the first key is the one in force.
    static constexpr float scale = 2.0f, progress = 3.25f;

    void SetUp() override {
        CutsceneRdramTest::SetUp();
        plant_time_line_data(rdram);
        plant_fitted_rotations(rdram);
        write_float(C::position_scale, scale);
        write_u16(G::picture_height, picture_height);
        write_u16(G::frame_height, frame_height);
        write_u32(G::extra_model, 0);
        // The block's size word sits in the header just before the data. It is set to the offset
        // of key 16, so the block ends right after the sixteen keys (0 to 15) that eight tracks of
        // two need.
        write_u32(data - HeapBlock::header_size + HeapBlock::size, CutsceneData::key_at(2 * tracks));
        write_u32(G::loaded_data, data);
        write_u32(data + CutsceneData::frame_count, 100);
    }

    // Slot s's eight tracks, each still at its value: track i is keys 2i
    // and 2i + 1, the second beyond every progress.
    void plant_shot(const Shot& s) {
        // This list and the next run in parallel: entry i is the value of the track whose key
        // index goes into word i. A track added to one must be added at the same place in the
        // other.
        const float values[tracks] = {s.position.x, s.position.y, s.position.z, s.axis.x, s.axis.y, s.axis.z, s.angle, s.view};
        const std::uint32_t words[tracks] = {S::position, S::position + 4, S::position + 8, S::axis, S::axis + 4, S::axis + 8,
                                             S::angle, S::view};
        for (std::uint32_t i = 0; i < tracks; ++i) {
            for (std::uint32_t k = 0; k < 2; ++k) {
                const std::uint32_t key = data + CutsceneData::key_at(2 * i + k);
                write_float(key + CutsceneKey::value, values[i]);
                // With no slope and the same value in both keys, a track reads the same at
                // whatever progress it is sampled.
                write_float(key + CutsceneKey::slope, 0.0f);
                write_float(key + CutsceneKey::start, k == 0 ? 0.0f : 1.0e9f);
            }
            // The slot holds key indices, not addresses. The angle, for example, is track 6, so
            // its word becomes 12 and names keys 12 and 13.
            write_u32(data + CutsceneData::camera_slot_at(s.slot) + words[i], 2 * i);
        }
    }
    std::uint32_t film(const Shot& s) {
        plant_shot(s);
        set_args({state, data, s.slot, G::camera_matrix});
        // Four arguments fill the registers, so progress is the fifth and goes on the stack as the
        // raw bits of the float.
        set_stack_arg(0, std::bit_cast<std::uint32_t>(progress));
        call(ovl2_func_800983B4);
        return v0();
    }
    // Reads a 3x4 matrix from game memory into GLM's layout. The record is addressed by row and
    // column while GLM indexes the column first, hence m[j][i]. The bottom row is not in memory
    // and keeps the identity's 0, 0, 0, 1.
    glm::mat4 matrix_at(std::uint32_t at) const {
        glm::mat4 m(1.0f);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[j][i] = read_float(at + mtx43::rotation(i, j));
            m[3][i] = read_float(at + mtx43::translation(i));
        }
        return m;
    }
    // Builds the expected camera matrix independently of the tested code. For the Turned shot the
    // position (3, -2, 5.5) becomes (6, -4, 11): it takes the position scale of 2 but not the 0.75
    // ratio.
    static glm::mat4 reference(const Shot& s) {
        const float ratio = float{picture_height} / float{frame_height};
        glm::mat4 r(1.0f);
        // Normalising a null axis would divide by zero and fill the matrix with NaN, so the
        // identity stays in that case.
        if (glm::length(s.axis) > 0.0f && s.angle != 0.0f) r = glm::mat4_cast(glm::angleAxis(s.angle, glm::normalize(s.axis)));
        // The scale stands on the right, so it acts before the turn and multiplies the first two
        // columns of r. In the other order it would squash rows, and only turned shots would show
        // the difference.
        glm::mat4 m = r * glm::mat4(glm::vec4(ratio, 0, 0, 0), glm::vec4(0, ratio, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));
        m[3] = glm::vec4(s.position * scale, 1.0f);
        return m;
    }
    // Compares three rows, since the fourth is made up by matrix_at. The tolerance is absolute,
    // leaving room for the rounding of GLM's route through a quaternion.
    static void expect_near(const glm::mat4& got, const glm::mat4& want) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5f) << "column " << c << " row " << r;
    }
};

class CameraShots : public Camera, public ::testing::WithParamInterface<Shot> {};

TEST_P(CameraShots, TheMatrixIsScaleThenTurnThenPlaceAndTheViewItsInverse) {
    const Shot& s = GetParam();
    EXPECT_EQ(film(s), C::position);
    const glm::mat4 want = reference(s);
    expect_near(matrix_at(G::camera_matrix), want);
    // The inverse is taken of the whole matrix, so the view has to undo the 0.75 scale as well as
    // the turn and the place.
    expect_near(matrix_at(state + view_record::matrix), glm::inverse(want));
    EXPECT_FLOAT_EQ(read_float(state + view_record::field_of_view), s.view);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(read_float(C::position + vec3::component(i)), s.position[i] * scale);
        EXPECT_FLOAT_EQ(read_float(C::record + CameraRecord::position + vec3::component(i)), s.position[i] * scale);
    }
    EXPECT_EQ(read_u32(CameraViewRecord::at(0) + CameraViewRecord::current_camera), C::record);
    // The effect tasks read the same camera through their own name of the word.
    const std::uint32_t viewer = read_u32(AimPointData::current_viewer);
    // The viewer word is an address inside the camera's data: adding the matrix offset must land
    // exactly on the matrix that was just filmed.
    EXPECT_EQ(viewer + AimPointData::viewer_matrix, G::camera_matrix);
    EXPECT_FLOAT_EQ(read_float(viewer + AimPointData::viewer_position), s.position.x * scale);
}

// HalfTurnAboutY has an axis of length 2, which gives a wrong matrix unless it is normalised.
// Slots 0 and 5 are the two ends of the table. NullAxis keeps a nonzero angle and NullAngle a
// nonzero axis, so each condition is met on its own.
INSTANTIATE_TEST_SUITE_P(
    Cutscene, CameraShots,
    ::testing::Values(Shot{"Turned", {3.0f, -2.0f, 5.5f}, {0.3f, 0.8f, -0.5f}, 0.7f, 0.9f, 1},
                      Shot{"HalfTurnAboutY", {-40.0f, 12.5f, 0.25f}, {0.0f, 2.0f, 0.0f}, 3.14159f, 1.2f, 0},
                      Shot{"LastSlot", {1.0f, 2.0f, 3.0f}, {-1.0f, 0.5f, 0.25f}, -1.3f, 0.6f, 5},
                      Shot{"NullAxis", {3.0f, -2.0f, 5.5f}, {0.0f, 0.0f, 0.0f}, 0.7f, 0.9f, 2},
                      Shot{"NullAngle", {3.0f, -2.0f, 5.5f}, {0.3f, 0.8f, -0.5f}, 0.0f, 0.9f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Camera, ANullAxisOrAngleLeavesOnlyTheScale) {
    for (const Shot& s : {Shot{"", {0, 0, 0}, {0, 0, 0}, 1.1f, 1.0f, 2}, Shot{"", {0, 0, 0}, {0.6f, 0.0f, 0.8f}, 0.0f, 1.0f, 2}}) {
        film(s);
        const glm::mat4 m = matrix_at(G::camera_matrix);
        // Exact comparison works here because 0.75 has an exact float form and no turn is
        // multiplied in.
        EXPECT_EQ(m[0][0], 0.75f);
        EXPECT_EQ(m[1][1], 0.75f);
        EXPECT_EQ(m[2][2], 1.0f);
        EXPECT_EQ(m[0][1], 0.0f);
        EXPECT_EQ(m[2][0], 0.0f);
    }
}

TEST_F(Camera, TheViewLinkRootAndGroundRecordsAreWrittenEveryFrame) {
    // Filming first fills the camera matrix and records that the call below takes its position
    // from.
    film(Shot{"", {3.0f, -2.0f, 5.5f}, {0.3f, 0.8f, -0.5f}, 0.7f, 0.9f, 1});
    // The pattern makes stale memory visible: a field the call fails to write keeps 0xDEADBEEF
    // instead of passing as a lucky zero. The list heads and the root get nonzero values for the
    // same reason.
    for (std::uint32_t k = 0; k < 0x100; k += 4) write_u32(C::view_link + k, 0xDEADBEEF);
    for (std::uint32_t i = 0; i < G::frame_list_count; ++i) write_u32(G::frame_lists + 4 * i, 0x80600000u + i);
    write_u32(state + view_record::root, 0x80600100u);
    set_args({state, G::camera_matrix});
    call(ovl2_func_80097F90);

    EXPECT_EQ(read_u32(state + view_record::root), 0u);
    for (std::uint32_t i = 0; i < G::frame_list_count; ++i) {
        EXPECT_EQ(read_u32(G::frame_lists + 4 * i), 0u);
        EXPECT_EQ(read_u32(C::view_link + CutsceneViewLink::lists + 4 * i), G::frame_lists + 4 * i);
    }
    EXPECT_EQ(read_u32(C::view_link + CutsceneViewLink::state), state);
    EXPECT_EQ(read_u32(C::view_link + CutsceneViewLink::pass_words), C::pass_words);
    EXPECT_EQ(read_u32(C::pass_words), 0u);
    EXPECT_EQ(read_u32(C::pass_words + 4), C::pass_target);
    EXPECT_EQ(read_u32(C::view_link + CutsceneViewLink::ground), C::ground);
    const std::uint32_t frame = C::view_link + CutsceneViewLink::frame;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(read_float(frame + OrientationFrame::position + vec3::component(i)), read_float(G::camera_matrix + mtx43::translation(i)));
        EXPECT_FLOAT_EQ(read_float(C::root + ModelNode::matrix + mtx43::translation(i)), read_float(frame + vec3::component(i)));
    }
    // The filmed shot is turned by 0.7, so a 1 and a 0 here show that the root takes the position
    // but not the camera's turn.
    EXPECT_EQ(read_float(C::root + ModelNode::matrix + mtx43::rotation(0, 0)), 1.0f);
    EXPECT_EQ(read_float(C::root + ModelNode::matrix + mtx43::rotation(0, 1)), 0.0f);
    EXPECT_EQ(read_u32(C::root + ModelNode::meshes), C::ground);
    for (std::uint32_t f : {ModelNode::next, ModelNode::previous, ModelNode::parent, ModelNode::first_child, ModelNode::mesh_word})
        EXPECT_EQ(read_u32(C::root + f), 0u) << f;
    // The flags word is read as a float: 524288 is 2 to the 19th stored in float form, not as an
    // integer bit.
    EXPECT_EQ(read_float(C::ground + ModelMesh::flags), 524288.0f);
    for (std::uint32_t f : {ModelMesh::next, ModelMesh::previous, ModelMesh::shared, ModelMesh::lights, ModelMesh::vertex_count,
                            ModelMesh::word_18, ModelMesh::geometry, ModelMesh::state, ModelMesh::frame_stamp})
        EXPECT_EQ(read_u32(C::ground + f), 0u) << f;
}

using CameraDeathTest = Camera;

TEST_F(CameraDeathTest, ASlotPastTheTableStops) {
    // In this style the child process starts the test program again and reruns this test, SetUp
    // included, up to the statement below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Slot 5 is filmed above, so 6 is the first index past the end. The pattern is matched against
    // the child's stderr only, which is why the block redirects stdout before the call.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({state, data, 6, G::camera_matrix});
            call(ovl2_func_800983B4);
        },
        ::testing::ExitedWithCode(1), "ovl2_func_800983B4.*camera slot");
}

}  // namespace
