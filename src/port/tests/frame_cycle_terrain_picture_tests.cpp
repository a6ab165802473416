// A mission's terrain drawn as the game draws it: a flat 4 x 4 level lit by
// its ambient colour alone, the tile pool of the level's own set-up, and the
// terrain task made by the task system; its draw message runs the terrain
// pass for a camera straight above the level, whose view takes in every
// cell (and at its edge at most a few beyond, which read the nearest edge
// cell), and links the terrain's part into the fixture's view, which the
// frame cycle walks, builds and draws with the real renderer (lavapipe,
// validation layer, Render to RAM). Against ImageMagick's polygons of the
// drawn cells' corners projected in double precision, as one region: one
// area of the ambient colour, outside a 2-pixel band along its edges.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/stand_ins.h"
#include "frame_cycle_models.h"
#include "scene_picture_fixture.h"
#include "model_picture.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "strov_validation.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"
#include "view_picture.h"

namespace {

using namespace frame_cycle_models;
using model_picture::Point;

// The level's records, in RDRAM the fixture leaves free.
constexpr std::uint32_t area = 0x806C0000u;
constexpr std::uint32_t tile_types = area, descriptors = area + 0x100, heads = area + 0x200, refs = area + 0x300,
                        sun = area + 0x400, nodes = area + 0x1000, slots = area + 0x2000, work = area + 0x3000,
                        camera = area + 0x4000, draw_context = area + 0x4100;
constexpr std::uint32_t side = 4, records = 40, node_count = 64;

// The level's place: its cells 2 units wide from (86, 80, -84); the camera
// 20 above its middle. The terrain's part draws it 20 units a cell:
// 512 drawing units a cell, scaled by 20 / 512 about the middle (90, -80).
constexpr float min_x = 86.0f, base_height = 80.0f, min_z = -84.0f;
constexpr float drawn_scale = 20.0f / 512.0f;
constexpr std::array<float, 3> ambient = {64.0f, 128.0f, 192.0f};
constexpr std::uint32_t ambient_rgb = 0x4080C0u;
// The world corners of cell (x, y) as drawn: the level's middle at
// (90, -80), 20 units a cell.
std::array<double, 3> cell_corner(int x, int y, std::uint32_t i) {
    const double x0 = 50.0 + 20.0 * x, z0 = -120.0 + 20.0 * y;
    return {(i == 1 || i == 2) ? x0 + 20.0 : x0, base_height, i >= 2 ? z0 + 20.0 : z0};
}

using translated::records::TerrainDistances;
using translated::records::TerrainLightingData;
using translated::records::TerrainMap;
using translated::records::TerrainPassData;
using translated::records::TerrainTileDescriptor;
using translated::records::TerrainTilePool;
using translated::records::TerrainView;
using translated::records::TerrainVisibilityData;

// The game image's constants of the footprint, the cells, the pass and
// the static colours, at values that make a flat level of the ambient
// colour, every tile of the coarsest step.
void plant_terrain_constants(std::uint8_t* r) {
    const double flat = 0.02;
    mips::store_u64(r, addr(TerrainVisibilityData::flat_normal_high), std::bit_cast<std::uint64_t>(flat));
    mips::store_u64(r, addr(TerrainVisibilityData::flat_normal_low), std::bit_cast<std::uint64_t>(-flat));
    const std::pair<std::uint32_t, float> floats[] = {
        {TerrainVisibilityData::area_high, 0.5f}, {TerrainVisibilityData::area_low, 0.0f},
        {TerrainVisibilityData::high_upper, 126.0f}, {TerrainVisibilityData::high_lower, -127.0f},
        {TerrainVisibilityData::low_upper, 126.0f}, {TerrainVisibilityData::low_lower, -127.0f},
        {TerrainVisibilityData::height_units, 8.0f}, {TerrainVisibilityData::centre_z, 0.5f},
        {TerrainVisibilityData::centre_x, 0.5f}, {TerrainVisibilityData::drawing_scale, 512.0f},
        {TerrainVisibilityData::column_step, 1.0f}, {TerrainVisibilityData::row_step, 1.0f},
        {TerrainVisibilityData::height_k1, 0.5f}, {TerrainVisibilityData::height_k2, 2.0f},
        {TerrainVisibilityData::touch_t1, 0.5f}, {TerrainVisibilityData::touch_t2, 0.5f},
        {TerrainVisibilityData::grid_scale, 0.5f},
        {TerrainPassData::morph_scale, 4096.0f}, {TerrainPassData::morph_split, 2147483648.0f},
        {TerrainPassData::corner_x, 0.75f}, {TerrainPassData::corner_y, 0.75f},
        // With the view's 45 degrees: tan 22.5 x 7.5 / 1.1, so that the
        // view's cross-section at the ground is 2.2 cells square about the
        // middle, which meets every cell of the level and none beyond.
        {TerrainPassData::corner_z, 2.8242e+00f},
        {TerrainPassData::angle_offset, 0.0f}, {TerrainPassData::angle_scale, 3.14159265f},
        {TerrainPassData::angle_divisor, 180.0f}, {TerrainPassData::far_angle, 90.0f},
        {TerrainPassData::origin_scale, 0.5f},
        {TerrainPassData::created_scale, drawn_scale}, {TerrainPassData::created_height, 0.5f},
        {TerrainPassData::drawn_scale, drawn_scale}, {TerrainPassData::drawn_height, 0.5f},
        {TerrainPassData::shading_span, 1.0f}, {TerrainPassData::steady_view, 0.99f},
        {TerrainPassData::split_fraction, 0.5f}, {TerrainPassData::far_factor, 0.25f},
        // Far limit 2 x (2470 + 0.75 x 40): the fixture's 5000 kept.
        {TerrainPassData::far_margin, 2470.0f},
        {TerrainLightingData::normal_y_corners, 8.0f}, {TerrainLightingData::normal_y_step1, 8.0f},
        {TerrainLightingData::normal_y_step0, 8.0f},
    };
    for (const auto& [at, value] : floats) single(r, at, value);
    const auto& s = TerrainLightingData::statics;
    for (std::uint32_t c = 0; c < 3; ++c) {
        single(r, s.limit[c], 255.0f);
        single(r, s.split[c], 2147483648.0f);
    }
    single(r, s.k, 1.0f);
    single(r, s.near, 0.01f);
    single(r, s.y_first, 0.5f);
    for (std::uint32_t k = 1; k < 5; ++k) single(r, s.offset[k], 0.25f * float(k));
    // No distance is below the first threshold: every tile at step 2.
    for (std::uint32_t k = 1; k <= 5; ++k) single(r, TerrainDistances::lod_thresholds + 4 * k, -1.0f);
    single(r, TerrainDistances::near_split, 0.0f);
}

// The flat level: one descriptor of heights 0 without a texture, empty
// cell chains, a sun of no colour, the link nodes, the texture slots' list
// heads, the tile pool of the level's set-up and the work entries.
void plant_level(std::uint8_t* r, RegisterContext* ctx) {
    using namespace translated::records;
    for (std::uint32_t a = area; a < area + 0x4200; a += 4) word(r, a, 0);
    for (std::uint32_t c = 0; c < side * side; ++c) {
        mips::sh(r, addr(tile_types + 2 * c), 0);
        mips::sh(r, addr(heads + 2 * c), GridLinkNode::none);
    }
    mips::sh(r, addr(descriptors + TerrainTileDescriptor::texture), 0xFFFF);
    word(r, TerrainMap::at(TerrainMap::tile_types), tile_types);
    word(r, TerrainMap::at(TerrainMap::descriptors), descriptors);
    word(r, TerrainMap::at(TerrainMap::chain_heads), heads);
    word(r, TerrainMap::at(TerrainMap::texture_refs), refs);
    single(r, TerrainMap::at(TerrainMap::vertical_scale), 2.0f);
    single(r, TerrainMap::at(TerrainMap::origin_x), min_x);
    single(r, TerrainMap::at(TerrainMap::base_height), base_height);
    single(r, TerrainMap::at(TerrainMap::origin_z), min_z);
    single(r, TerrainMap::at(TerrainMap::min_x), min_x);
    single(r, TerrainMap::at(TerrainMap::min_z), min_z);
    mips::sh(r, addr(TerrainMap::at(TerrainMap::width)), side);
    mips::sh(r, addr(TerrainMap::at(TerrainMap::height)), side);
    for (std::uint32_t c = 0; c < 3; ++c) single(r, TerrainMap::at(TerrainMap::ambient) + 4 * c, ambient[c]);
    word(r, TerrainMap::at(TerrainMap::file_lights), sun);
    single(r, sun + 0x14, 1.0f);  // straight down on the level, of no colour
    word(r, GridLinkTable::nodes, nodes);
    for (std::uint32_t i = 0; i < node_count; ++i) {
        mips::sh(r, addr(nodes + GridLinkNode::size * i + GridLinkNode::previous), i == 0 ? GridLinkNode::none : i - 1);
        mips::sh(r, addr(nodes + GridLinkNode::size * i + GridLinkNode::next), i + 1 == node_count ? GridLinkNode::none : i + 1);
    }
    mips::sh(r, addr(GridLinkTable::free_head), 0);
    word(r, TerrainStreaming::slots, slots);
    word(r, TerrainStreaming::slot_count, 5);
    for (std::uint32_t k = 0; k < 5; ++k) {
        mips::sh(r, addr(slots + TerrainTextureSlot::size * k + TerrainTextureSlot::previous), k == 4 ? 3 : 0xFFFF);
        mips::sh(r, addr(slots + TerrainTextureSlot::size * k + TerrainTextureSlot::next), k == 3 ? 4 : 0xFFFF);
        mips::sh(r, addr(slots + TerrainTextureSlot::size * k + TerrainTextureSlot::owner), 0xFFFF);
    }
    translated::support::call(r, ctx, func_8003F220, {records});
    word(r, TerrainView::work_entries, work);
    mips::sh(r, addr(TerrainData::tile_count), records);
}

class TerrainPicture : public ScenePictureTest {
protected:
    TerrainPicture() : ScenePictureTest("port_frame_cycle_terrain", "terrain picture test") {}
    void set_up_more(std::uint8_t* r, RegisterContext* ctx) override { set_up_terrain(r, ctx); }

    // On the frame thread after the scene's set-up: the level, the task
    // system with the terrain task, the camera, and one draw message, which
    // leaves the terrain's part as the view's only root.
    void set_up_terrain(std::uint8_t* r, RegisterContext* ctx) {
        using namespace translated::records;
        using translated::support::call;
        word(r, view + view_record::root, 0);
        plant_terrain_constants(r);
        plant_level(r, ctx);
        call(r, ctx, func_80035930, {});
        call(r, ctx, func_80037124, {});
        sky_.add_in_place_of_landed(translated::testing::StandInSpec{"sky", sky_task_handler, translated::section_main, 0, {}, {}, {}, {}},
                                    "the picture holds the terrain alone: the sky task it creates draws nothing");
        sky_.bind();
        // The task system reaches the terrain task's handler by its address.
        vantor::bind_function_address(TerrainPassData::task_handler, func_8003BAB4);
        byte(r, game_mission_index, 3);
        word(r, mission_number, 3);
        byte(r, game_cutscene_active, 0);
        word(r, MissionDescriptor::at(3) + MissionDescriptor::render_word, ModelMesh::unlit);
        for (std::uint32_t c = 0; c < 3; ++c) byte(r, level_colour + c, (ambient_rgb >> (16 - 8 * c)) & 0xFF);
        single(r, TerrainView::range_setting, 1.0f);
        single(r, TerrainView::distance, 40.0f);
        single(r, TerrainView::distance_upper, 40.0f);
        single(r, TerrainView::distance_lower, 40.0f);
        single(r, TerrainView::altitude_upper, 1000.0f);
        single(r, TerrainView::altitude_lower, 0.0f);
        single(r, TerrainView::near_fraction, 0.5f);
        // Straight down: right along x, up along z, ahead down.
        const float m[12] = {1, 0, 0, 0, 0, -1, 0, 1, 0, min_x + 4.1f, base_height + 20.0f, min_z + 3.9f};
        for (std::uint32_t k = 0; k < 12; ++k) single(r, camera + CameraRecord::matrix + 4 * k, m[k]);
        word(r, CameraViewRecord::at(0) + CameraViewRecord::current_camera, camera);
        word(r, draw_context + ViewDrawContext::view, view);
        word(r, draw_context + ViewDrawContext::terrain_list, view + view_record::root);
        const std::uint32_t handle =
            mips::lo32(call(r, ctx, func_800373BC, {addr(TerrainPassData::task_handler), 0, task_flag_heap_data, 50}));
        if (handle == no_task) return;
        task_ = handle;
        const std::uint32_t record = mips::lo32(mips::lw(r, addr(mips::load_u32(r, addr(GameTaskGlobals::slot_table)) +
                                                                 GameTaskSlot::size * handle + GameTaskSlot::record)));
        call(r, ctx, func_8003BAB4, {addr(record), task_msg_draw, addr(draw_context)});
        data_ = mips::load_u32(r, addr(record + GameTaskRecord::data));
    }

    model_picture::Bytes framebuffer(std::uint32_t image) const { return view_picture::framebuffer(rdram_, image); }

    translated::testing::StandIns sky_;
    std::uint32_t task_ = translated::records::no_task, data_ = 0;
};

TEST_F(TerrainPicture, TheLevelIsOneAreaOfItsAmbientColour) {
    using namespace translated::records;
    testing::internal::CaptureStderr();
    std::uint32_t drawn = 0;
    [&] {
        for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(one_frame()) << "the frame's task never ended";
        drawn = drawn_framebuffer(rdram_);
    }();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderer_complaint(said), "") << said;
    ASSERT_NE(task_, no_task) << "no terrain task";
    ASSERT_NE(data_, 0u) << "no terrain data block";
    EXPECT_EQ(mips::load_u32(rdram_, addr(view + view_record::root)), data_ + TerrainTaskData::part);
    // Every cell of the level in the chain; the view's edge may take in a
    // cell beyond it, which reads the nearest edge cell and is drawn too.
    std::vector<std::pair<int, int>> cells;
    bool level[side][side] = {};
    for (std::uint32_t E = mips::load_u32(rdram_, addr(data_ + TerrainTaskData::far_mesh + TerrainTaskData::mesh_entries));
         E != 0 && cells.size() < 100; E = mips::load_u32(rdram_, addr(E + TerrainDrawEntry::next))) {
        const std::uint32_t t = E - TerrainTileRecord::draw_entry;
        const int x = static_cast<std::int16_t>(mips::lhu(rdram_, addr(t + TerrainTileRecord::cell_x)));
        const int y = static_cast<std::int16_t>(mips::lhu(rdram_, addr(t + TerrainTileRecord::cell_y)));
        EXPECT_EQ(mips::lbu(rdram_, addr(E + TerrainDrawEntry::step)), 2u) << x << ", " << y;
        if (x >= 0 && x < int(side) && y >= 0 && y < int(side)) level[y][x] = true;
        cells.push_back({x, y});
    }
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) EXPECT_TRUE(level[y][x]) << "cell " << x << ", " << y << " not drawn";
    }
    ASSERT_LE(cells.size(), 20u) << "the view reaches well beyond the level";
    ASSERT_NE(drawn, 0u) << "no framebuffer";
    const model_picture::Bytes got = framebuffer(drawn);

    const Eigen::Matrix4d model_view = model_picture::affine(view_matrix());
    const model_picture::Projection project = view_picture::projection(rdram_);
    // Each tile's square, 20 units a cell from the level's corner, all of
    // the ambient colour and of one region: the seams between them are no
    // edges, and the whole must be one uniform area.
    std::string command = "convert -size 320x240 xc:'#FF0000' -fill '" + model_picture::hex_colour(ambient_rgb) + "'";
    std::vector<std::pair<std::uint8_t, std::vector<Point>>> polygons;
    for (const auto& [x, y] : cells) {
        std::vector<Point> corners;
        for (std::uint32_t k = 0; k < 4; ++k) corners.push_back(project(model_view, cell_corner(x, y, k)));
        command += model_picture::polygon(corners);
        polygons.push_back({1, corners});
    }
    const model_picture::Bytes expected = model_picture::rgb_of(command, width, height);
    const model_picture::Regions regions = model_picture::regions(width, height, polygons);
    std::vector<int> tolerance(256, 1);
    std::vector<std::size_t> compared;
    EXPECT_EQ(model_picture::differing(got, expected, regions, tolerance, "the terrain", &compared), 0u);
    EXPECT_GT(compared[1], 2500u) << "the level's inside";
    EXPECT_GT(compared[0], 10000u) << "the background around it";
}

}  // namespace
