// A model instance drawn as the game's objects draw theirs: the model "abc",
// a cube of three parts (front and back, left and right, top and bottom),
// registered by name with a level 0 and a level 1 of other colours; an
// instance of it made by name, placed by an orientation frame and queued by
// the draw queue into the frame's one view, then walked, built and drawn by
// the real renderer (lavapipe, validation layer, Render to RAM). Against
// ImageMagick's polygons of its corners projected in double precision: every
// face's coverage and colour outside a 2-pixel band along the edges, at
// level 0 (a distance table that keeps it there) and after the level switch
// that the default table's depths ask for.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "assets/assets.h"
#include "assets/tests/assets_frame_data.h"
#include "frame_cycle_models.h"
#include "scene_picture_fixture.h"
#include "model_picture.h"
#include "records/assets.h"
#include "records/game_progress.h"
#include "strov_validation.h"
#include "view_picture.h"

namespace {

using namespace frame_cycle_models;
using model_picture::Point;

// The faces of each part, and the level-1 colours.
constexpr std::array<std::array<Face, 2>, 3> part_faces = {{{front, back}, {left, right}, {top, bottom}}};
constexpr std::uint32_t level1_colours[face_count] = {0x10E0F0FFu, 0xF0F040FFu, 0x8020C0FFu,
                                                      0x208080FFu, 0x40FFA0FFu, 0x606060FFu};
std::uint32_t colour_of(std::uint32_t level, std::uint32_t f) {
    return level == 0 ? (face_colours[f] | 0xFFu) : level1_colours[f];
}

// Where the model's records go, after the cube's writer has written its own.
constexpr std::uint32_t records_at = 0x80760000u;
constexpr std::uint32_t record = records_at, nodes = records_at + 0x100, index_block = records_at + 0x300,
                        levels = records_at + 0x340, far_table = records_at + 0x3C0, instance_at = records_at + 0x3D0,
                        name_at = records_at + 0x3E0, placing = records_at + 0x400, centre = records_at + 0x440;

// The placing frame: turned about the vertical axis, moved sideways.
constexpr float yaw = -35.0f;
const std::array<float, 3> position = {10.0f, 5.0f, 0.0f};

class QueuePicture : public ScenePictureTest {
protected:
    QueuePicture() : ScenePictureTest("port_frame_cycle_queue", "model queue picture test") {}
    void set_up_more(std::uint8_t* r, RegisterContext* ctx) override { set_up_instance(r, ctx); }

    // The three parts' meshes of one level: each part's two faces over the
    // cube's eight corners, both sides shown.
    static std::array<std::uint32_t, 3> write_level(std::uint8_t* r, models_test::ModelWriter& writer, std::uint32_t level) {
        std::vector<models_test::Vertex> vertices;
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::array<double, 3> c = corner(i);
            vertices.push_back({static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]), static_cast<std::int16_t>(c[2])});
        }
        std::array<std::uint32_t, 3> meshes{};
        for (std::uint32_t p = 0; p < 3; ++p) {
            std::vector<models_test::Prim> faces;
            for (Face f : part_faces[p]) {
                const auto& k = face_corners[f];
                models_test::Prim prim = models_test::quad(k[0], k[1], k[2], k[3], 0, colour_of(level, f));
                prim.flags |= MeshPrimitive::no_culling;
                faces.push_back(prim);
            }
            meshes[p] = writer.write_mesh(ModelMesh::unlit, writer.write_group(faces), writer.write_vertices(vertices));
        }
        (void)r;
        return meshes;
    }

    // On the frame thread after the scene's set-up: the model written and
    // registered, an instance made by name, placed and queued; the cube of
    // the set-up taken off the view.
    void set_up_instance(std::uint8_t* r, RegisterContext* ctx) {
        using translated::support::call;
        translated::testing::plant(r, assets_test::frame_game_data());
        models_test::ModelWriter writer;
        writer.start_writing(r, model_area + 0x30000);
        const std::array<std::uint32_t, 3> meshes[2] = {write_level(r, writer, 0), write_level(r, writer, 1)};
        for (std::uint32_t a = records_at; a < records_at + 0x500; a += 4) word(r, a, 0);
        // The tree: the root, its first child part 1 and that one's next sibling part 2.
        const std::uint32_t node[3] = {nodes, nodes + ModelTreeNode::size, nodes + 2 * ModelTreeNode::size};
        word(r, node[0] + ModelNode::first_child, node[1]);
        word(r, node[1] + ModelNode::parent, node[0]);
        word(r, node[1] + ModelNode::next, node[2]);
        word(r, node[2] + ModelNode::parent, node[0]);
        word(r, node[2] + ModelNode::previous, node[1]);
        for (std::uint32_t p = 0; p < 3; ++p) {
            word(r, node[p] + ModelNode::meshes, meshes[0][p]);
            put_matrix(r, node[p] + ModelNode::matrix, rotation_y(0.0f));
        }
        mips::sh(r, addr(index_block + NodeIndexBlock::part_count), 3);
        mips::sh(r, addr(index_block + NodeIndexBlock::mesh_count), 3);
        const std::uint32_t links[3] = {2u << NodeIndexBlock::child_shift,
                                        3u << NodeIndexBlock::next_shift | 1u << NodeIndexBlock::parent_shift,
                                        2u << NodeIndexBlock::previous_shift | 1u << NodeIndexBlock::parent_shift};
        for (std::uint32_t p = 0; p < 3; ++p) {
            word(r, index_block + NodeIndexBlock::entry(p) + NodeIndexBlock::links, links[p]);
            word(r, index_block + NodeIndexBlock::entry(p) + NodeIndexBlock::node, node[p]);
        }
        for (std::uint32_t l = 0; l < 2; ++l) {
            const std::uint32_t block = levels + 0x20 * l;
            mips::sh(r, addr(block + LodBlock::group_count), 3);
            mips::sh(r, addr(block + LodBlock::mesh_count), 3);
            for (std::uint32_t p = 0; p < 3; ++p) word(r, block + LodBlock::groups + 8 * p, meshes[l][p]);
            word(r, record + ModelRecord::level(l), block);
        }
        frame_cycle_overlays::put_string(r, record + ModelRecord::name, "abc");
        word(r, record + ModelRecord::root, node[0]);
        word(r, record + ModelRecord::node_index, index_block);
        single(r, record + ModelRecord::radius_scale, 1.0f);
        // Registered as the asset's load registers it.
        call(r, ctx, func_8004DBE0, {});
        const std::uint32_t bucket = ('a' + 'b' + 'c') % ModelRegistry::bucket_count;
        mips::sh(r, addr(ModelRegistry::entry(0) + ModelRegistry::next), ModelRegistry::none);
        word(r, ModelRegistry::entry(0) + ModelRegistry::record, record);
        mips::sh(r, addr(ModelRegistry::bucket(bucket)), 0);
        mips::sh(r, addr(ModelRegistry::free_head), 1);

        frame_cycle_overlays::put_string(r, name_at, "abc");
        const std::uint32_t B = mips::lo32(call(r, ctx, func_8004E714, {addr(name_at)}));
        word(r, instance_at, B);
        if (B == 0) return;
        // A table whose depths keep level 0, or the default one.
        for (std::uint32_t k = 0; k < 4; ++k) single(r, far_table + 4 * k, 1e6f);
        word(r, B + ModelInstance::lod_distances, switch_level_ ? 0 : far_table);
        const float c = std::cos(yaw * float(M_PI) / 180), s = std::sin(yaw * float(M_PI) / 180);
        const float frame[9] = {position[0], position[1], position[2], s, 0.0f, c, 0.0f, 1.0f, 0.0f};
        for (std::uint32_t k = 0; k < 9; ++k) single(r, placing + 4 * k, frame[k]);
        call(r, ctx, func_800513B0, {addr(B + ModelInstance::part(0) + ModelNode::matrix), addr(placing),
                                     translated::support::float_gpr(1.0f)});
        for (std::uint32_t k = 0; k < 3; ++k) single(r, centre + 4 * k, position[k]);
        byte(r, game_cutscene_active, 0);
        word(r, game_frame_counter, 0);
        word(r, view + view_record::root, 0);
        queued_ = mips::lo32(call(r, ctx, func_8004F4F0, {addr(view), addr(B), addr(centre),
                                                         translated::support::float_gpr(2.0f * half)}));
    }

    model_picture::Projection projection() const { return view_picture::projection(rdram_); }

    // The placement the frame gives, in double precision: columns side
    // (up x forward), up and forward, then the position.
    static Eigen::Matrix4d placement() {
        const double a = double(yaw) * M_PI / 180;
        const Eigen::Vector3d f(std::sin(a), 0, std::cos(a)), u(0, 1, 0);
        const Eigen::Vector3d side = u.cross(f);
        Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
        m.block<3, 1>(0, 0) = side;
        m.block<3, 1>(0, 1) = u;
        m.block<3, 1>(0, 2) = f;
        m.block<3, 1>(0, 3) = Eigen::Vector3d(position[0], position[1], position[2]);
        return m;
    }

    model_picture::Bytes framebuffer(std::uint32_t image) const { return view_picture::framebuffer(rdram_, image); }

    void check(std::uint32_t level) {
        testing::internal::CaptureStderr();
        std::uint32_t drawn = 0;
        [&] {
            for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(one_frame()) << "the frame's task never ended";
            drawn = drawn_framebuffer(rdram_);
        }();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(renderer_complaint(said), "") << said;
        // The set-up ran before the first frame.
        const std::uint32_t B = mips::load_u32(rdram_, addr(instance_at));
        ASSERT_NE(B, 0u) << "no instance";
        EXPECT_EQ(queued_, 1u) << "the instance is in view";
        EXPECT_EQ(mips::lbu(rdram_, addr(B + ModelInstance::level)), level);
        ASSERT_NE(drawn, 0u) << "no framebuffer";
        const model_picture::Bytes got = framebuffer(drawn);

        const Eigen::Matrix4d model_view = model_picture::affine(view_matrix()) * placement();
        const model_picture::Projection project = projection();
        // Faces farther from the viewer first: a nearer one covers them.
        std::vector<std::pair<double, std::uint32_t>> order;
        for (std::uint32_t f = 0; f < face_count; ++f) {
            double depth = 0;
            for (std::uint16_t k : face_corners[f]) {
                const std::array<double, 3> p = corner(k);
                depth += (model_view * Eigen::Vector4d(p[0], p[1], p[2], 1.0)).head<3>().norm();
            }
            order.push_back({-depth, f});
        }
        std::sort(order.begin(), order.end());
        std::string command = "convert -size 320x240 xc:'#FF0000'";
        std::vector<std::pair<std::uint8_t, std::vector<Point>>> polygons;
        for (const auto& [depth, f] : order) {
            std::vector<Point> corners;
            for (std::uint16_t k : face_corners[f]) corners.push_back(project(model_view, corner(k)));
            command += " -fill '" + model_picture::hex_colour(colour_of(level, f) >> 8) + "'" + model_picture::polygon(corners);
            polygons.push_back({static_cast<std::uint8_t>(f + 1), corners});
        }
        const model_picture::Bytes expected = model_picture::rgb_of(command, width, height);
        const model_picture::Regions regions = model_picture::regions(width, height, polygons);
        std::vector<int> tolerance(256, 1);
        std::vector<std::size_t> compared;
        EXPECT_EQ(model_picture::differing(got, expected, regions, tolerance, "the instance", &compared), 0u);
        std::size_t faces_seen = 0;
        for (std::uint32_t f = 0; f < face_count; ++f) faces_seen += compared[f + 1] > 200 ? 1 : 0;
        EXPECT_GE(faces_seen, 3u) << "three faces turn to the viewer";
        EXPECT_GT(compared[0], 10000u) << "the background around the instance";
    }

    bool switch_level_ = false;
    std::uint32_t queued_ = 0;
};

TEST_F(QueuePicture, TheQueuedInstanceCoversItsProjectedPolygons) { check(0); }

class SwitchedQueuePicture : public QueuePicture {
protected:
    SwitchedQueuePicture() { switch_level_ = true; }
};

TEST_F(SwitchedQueuePicture, AfterTheLevelSwitchThePictureIsTheLevelOneMeshes) { check(1); }

}  // namespace
