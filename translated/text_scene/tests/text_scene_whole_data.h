#pragma once
// What the scrolling-text scene needs to run whole over a fixture
// cartridge, for every fixture that runs it (the scene's own, and the
// front end's screen cycle that reaches it): the files its set-up loads,
// the engine's game data, and the scene's own data in overlay 1, which a
// fixture plants on the game thread once the overlay and the file system
// are in place.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "halden/translated.h"
#include "assets/tests/assets_fixture.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "mission_motion/tests/curve_constants.h"
#include "records/collision.h"
#include "records/frame_cycle.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/save_data.h"
#include "records/text_scene.h"
#include "text_scene/tests/text_scene_file.h"

namespace text_scene_test {

// The level tables' names, out of every fixture's way.
inline constexpr std::uint32_t whole_names_at = 0x805A8000u;

inline const std::vector<SceneObject> whole_nodes = {{"abc", {4.0f, 5.0f, 6.0f}}, {"cab", {-1.0f, 7.5f, 2.25f}}};
inline const std::vector<ScenePath> whole_paths = {{"p0", {10.0f, 20.0f, 30.0f}, {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}}}};

// The text page's font, the two models, the scene file with the two fixed
// models' nodes and one path, and level 1's 64 x 32 picture.
inline std::vector<system_test::FixtureFile> whole_scene_files() {
    using translated::records::TextScene;
    std::vector<system_test::FixtureFile> files = translated::testing::font_files({TextScene::text_page});
    for (const char* f : {"abc.txf", "abc.mdf", "small.txf", "small.mdf"})
        files.push_back({std::string("ships/") + f, assets_test::fixture_file(f)});
    files.push_back({"scene.lvl", scene_file(whole_nodes, whole_paths)});
    files.push_back({"pics/t1.jpg", picture_test::cjpeg(picture_test::pattern(64, 32, 3, 5), "-sample 2x2 -quality 90")});
    return files;
}

// The engine's game data the scene's models, paths and frame step read.
inline void plant_whole_engine_data(std::uint8_t* rdram) {
    using namespace translated::records;
    assets_test::plant_asset_game_data(rdram);
    translated::testing::plant_trig_game_data(rdram);
    mission_motion_testing::plant_curve_constants(rdram);
    translated::testing::plant(rdram, translated::testing::frame_step_values());
}

// The rotations, the easing and the states' pace the state machine reads:
// at these rates a later showing stays in its first states until a skip
// ends it.
inline std::vector<translated::testing::GameDatum> scene_state_data() {
    using namespace translated::records;
    using K = TextSceneData;
    using translated::testing::float_datum;
    std::vector<translated::testing::GameDatum> d;
    for (const auto& r : apply_rotation_constants) {
        d.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
        d.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
    }
    d.push_back(float_datum(PathData::ease_clamp, 1.0f, "the easing's range"));
    d.push_back(float_datum(PathData::ease_knee, 0.5f, "the easing's middle"));
    d.push_back(float_datum(PathData::ease_end, 1.0f, "the easing's end"));
    const std::pair<std::uint32_t, float> pace[] = {
        {K::state_1_rate, 1.0f},       {K::state_1_end, 5.0f},       {K::text_moves, 2.0f},
        {K::state_1_scroll, 4.0f},     {K::state_2_fog_near, 30.0f}, {K::state_2_fog_range, 40.0f},
        {K::state_2_scroll, 8.0f},     {K::fog_closes, 10.0f},       {K::fog_rate, 10.0f},
        {K::fog_closed, 100.0f},       {K::camera_rate, 0.25f},      {K::camera_cap, 1.0f},
        {K::camera_height, 50.0f},     {K::picture_moves, 20.0f},    {K::picture_y, 150.0f},
        {K::picture_travel, 100.0f},   {K::picture_span, 30.0f},     {K::camera_end, 1.0f},
        {K::state_4_fog_range, 70.0f}, {K::state_4_fog_near, 80.0f}, {K::sound_time, 3.0f},
        {K::model_1_scale, 0.5f},
    };
    for (const auto& [at, v] : pace) d.push_back(float_datum(at, v, "the scene's pace"));
    return d;
}

// The scene's data for `level` (tables, constants, names), its states at
// the pace above; `quick`
// carries each state over in a frame or two, with a path object past its
// path's end on its first flight frame.
inline void plant_whole_scene_data(std::uint8_t* rdram, std::uint32_t level, bool quick) {
    using namespace translated::records;
    using K = TextSceneData;
    using translated::testing::GameDatum;
    using translated::testing::float_datum;
    using translated::testing::plant_name;
    plant_name(rdram, whole_names_at, "gap");
    plant_name(rdram, whole_names_at + 0x20, "ships/small");
    std::vector<GameDatum> d = {
        {SceneLevelTables::path_count(level), 1, 1, "one path object"},
        {SceneLevelTables::text_id(level), 10 + level, 1, "the level's text"},
        float_datum(identity43_one, 1.0f, "the identity's one"),
        float_datum(translation43_one, 1.0f, "the translation's one"),
        float_datum(inverse_numerator, 1.0f, "the inverse's one"),
        float_datum(K::tint_scale, 1.0f / 128, "a colour byte of 128 is the colour kept"),
    };
    for (std::uint32_t i = 0; i < SceneLevelTables::names_per_level; ++i) {
        d.push_back({SceneLevelTables::model_name(level, i), i == 0 ? whole_names_at : 0u, 4, "one model of the level"});
        d.push_back({SceneLevelTables::asset_name(level, i), i == 0 ? whole_names_at + 0x20 : 0u, 4, "its asset"});
    }
    for (std::uint32_t c = 0; c < 3; ++c) d.push_back({SceneLevelTables::tint_colour + c, 128, 1, "the tint kept"});
    const std::vector<GameDatum> states = scene_state_data();
    d.insert(d.end(), states.begin(), states.end());
    const std::pair<std::uint32_t, float> constants[] = {
        {K::field_of_view, 0.625f},   {K::near_limit, 6.0f},        {K::far_limit, 2100.0f},
        {K::text_y, 100.0f},          {K::fog_range, 500.0f},       {K::fog_near, 400.0f},
        {K::state_1_timer, 0.0f},     {K::advance_unit, 10.0f},     {K::scroll_scale, 1.0f},
        {K::phase_step, 0.375f},      {K::glyph_scale, 1.0f},
        {K::wrap_x, 100.0f},          {K::end_width, 0.5f},         {K::centre, 90.0f},
        {K::centre_share, 0.5f},      {K::line_width, 110.0f},      {K::least_extra, -0.75f},
        {K::margin, 5.0f},            {K::line_advance, 10.0f},     {K::space_width, 4.0f},
        {K::advance_scale, 1.5f},
    };
    for (const auto& [at, v] : constants) d.push_back(float_datum(at, v, "the scene's pace"));
    if (quick) {
        const std::pair<std::uint32_t, float> fast[] = {
            {K::state_1_rate, 600.0f}, {K::fog_closes, 0.0f},   {K::fog_rate, 12000.0f},
            {K::camera_rate, 600.0f},  {K::phase_unit, 0.001f}, {K::phase_done, 0.5f},
            {K::phase_cap, 1.0f},      {K::object_scale, 1.0f},
        };
        for (const auto& [at, v] : fast) d.push_back(float_datum(at, v, "each state over at once"));
    }
    translated::testing::plant(rdram, d);
    plant_name(rdram, K::scene_file, "scene");
    plant_name(rdram, LevelData::file_name_format, "%s.lvl");
    plant_name(rdram, K::picture_format, "t%d.jpg");
    plant_name(rdram, K::scene_asset, "ships/abc");
    plant_name(rdram, K::effect_picture, "fx");
    plant_name(rdram, K::first_model, "xabc");
    plant_name(rdram, K::second_model, "xcab");
    plant_name(rdram, K::path_format, "p%d");
}

// Whether the level's scene was seen before, as the save record holds it.
inline void plant_seen_before(std::uint8_t* rdram, std::uint32_t level, bool seen) {
    using namespace translated::records;
    translated::testing::plant(rdram, {{SaveRecord::address + SaveRecord::one_time_flags, seen ? 1u << (level + 1) : 0u, 1,
                                        "the level's seen bit"}});
}

}  // namespace text_scene_test
