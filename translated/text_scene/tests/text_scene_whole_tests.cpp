// The scrolling-text scene run whole on a game thread over a fixture
// cartridge and the real frame cycle with a display thread: its set-up
// loads the text page's font, the scene file, the level's picture and the
// asset writer's models; its loop draws every frame until a scripted skip
// has faded it out; its tear-down releases in its order and keeps the
// level's seen bit saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "assets/tests/assets_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "mission_motion/tests/curve_constants.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/collision.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "records/text_scene.h"
#include "text_scene/tests/text_scene_file.h"
#include "text_scene/text_scene.h"

namespace {

using namespace translated::records;
using namespace text_scene_test;
using translated::testing::RecordedCall;
using K = TextSceneData;
using V = TextSceneVariables;

constexpr std::uint32_t level = 1, controller = 0;
constexpr std::uint32_t names_at = 0x805A8000u, strings_at = 0x805A0000u;
constexpr std::uint32_t fade_picture = 0x805A9000u, fade_sprite = 0x805A9100u;
using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;

const std::vector<SceneObject> nodes = {{"abc", {4.0f, 5.0f, 6.0f}}, {"cab", {-1.0f, 7.5f, 2.25f}}};
const std::vector<ScenePath> paths = {{"p0", {10.0f, 20.0f, 30.0f}, {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}}}};

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeScene : public Frames {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({TextScene::text_page});
        for (const char* f : {"abc.txf", "abc.mdf", "small.txf", "small.mdf"})
            files.push_back({std::string("ships/") + f, assets_test::fixture_file(f)});
        files.push_back({"scene.lvl", scene_file(nodes, paths)});
        files.push_back({"pics/t1.jpg", picture_test::cjpeg(picture_test::pattern(64, 32, 3, 5), "-sample 2x2 -quality 90")});
        return files;
    }

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        mission_motion_testing::plant_curve_constants(rdram);
        write_float(FrameStepLimits::rounding_fraction, step_fraction);
        write_float(FrameStepLimits::lower, step_lower);
        write_float(FrameStepLimits::upper, step_upper);
    }

    // The scene's data in the overlay's, which the overlay's load on the
    // game thread lays down first.
    void plant_scene_data() {
        plant_level_tables();
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        std::vector<translated::testing::GameDatum> d = {
            float_datum(identity43_one, 1.0f, "the identity's one"),
            float_datum(translation43_one, 1.0f, "the translation's one"),
            float_datum(inverse_numerator, 1.0f, "the inverse's one"),
            float_datum(K::tint_scale, 1.0f / 128, "a colour byte of 128 is the colour kept"),
        };
        for (const auto& r : apply_rotation_constants) {
            d.push_back(float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
            d.push_back(float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
        }
        translated::testing::plant(rdram, d);
        // The view, the scene's start and its states: at these rates a
        // later showing stays in its first states until the skip ends it.
        const std::pair<std::uint32_t, float> constants[] = {
            {K::field_of_view, 0.625f},   {K::near_limit, 6.0f},        {K::far_limit, 2100.0f},
            {K::text_y, 100.0f},          {K::fog_range, 500.0f},       {K::fog_near, 400.0f},
            {K::state_1_timer, 0.0f},     {K::advance_unit, 10.0f},     {K::scroll_scale, 1.0f},
            {K::state_1_rate, 1.0f},      {K::state_1_end, 5.0f},       {K::text_moves, 2.0f},
            {K::state_1_scroll, 4.0f},    {K::state_2_fog_near, 30.0f}, {K::state_2_fog_range, 40.0f},
            {K::state_2_scroll, 8.0f},    {K::fog_closes, 10.0f},       {K::fog_rate, 10.0f},
            {K::fog_closed, 100.0f},      {K::camera_rate, 0.25f},      {K::camera_cap, 1.0f},
            {K::camera_height, 50.0f},    {K::picture_moves, 20.0f},    {K::picture_y, 150.0f},
            {K::picture_travel, 100.0f},  {K::picture_span, 30.0f},     {K::camera_end, 1.0f},
            {K::state_4_fog_range, 70.0f}, {K::state_4_fog_near, 80.0f}, {K::sound_time, 3.0f},
            {K::model_1_scale, 0.5f},     {K::phase_step, 0.375f},      {K::glyph_scale, 1.0f},
            {K::wrap_x, 100.0f},          {K::end_width, 0.5f},         {K::centre, 90.0f},
            {K::centre_share, 0.5f},      {K::line_width, 110.0f},      {K::least_extra, -0.75f},
            {K::margin, 5.0f},            {K::line_advance, 10.0f},     {K::space_width, 4.0f},
            {K::advance_scale, 1.5f},
        };
        for (const auto& [at, v] : constants) write_float(at, v);
        if (quick_) {
            // Each state over in a frame or two at any step; a path object
            // past its path's end on its first flight frame.
            const std::pair<std::uint32_t, float> quick[] = {
                {K::state_1_rate, 600.0f}, {K::fog_closes, 0.0f},   {K::fog_rate, 12000.0f},
                {K::camera_rate, 600.0f},  {K::phase_unit, 0.001f}, {K::phase_done, 0.5f},
                {K::phase_cap, 1.0f},      {K::object_scale, 1.0f},
            };
            for (const auto& [at, v] : quick) write_float(at, v);
        }
        write_float(PathData::ease_clamp, 1.0f);
        write_float(PathData::ease_knee, 0.5f);
        write_float(PathData::ease_end, 1.0f);
        plant_name(rdram, K::scene_file, "scene");
        plant_name(rdram, LevelData::file_name_format, "%s.lvl");
        plant_name(rdram, K::picture_format, "t%d.jpg");
        plant_name(rdram, K::scene_asset, "ships/abc");
        plant_name(rdram, K::effect_picture, "fx");
        plant_name(rdram, K::first_model, "xabc");
        plant_name(rdram, K::second_model, "xcab");
        plant_name(rdram, K::path_format, "p%d");
        write_u8(game_frontend_active, 1);
        std::vector<std::string> texts(16, "");
        texts[10 + level] = "ab ba\nab";
        entry_screen_test::plant_string_table(rdram, strings_at, texts);
        plant_fade(fade_picture, fade_sprite);
    }

    void plant_level_tables() {
        write_u8(SceneLevelTables::path_count(level), 1);
        write_cstring(names_at, "gap");
        write_cstring(names_at + 0x20, "ships/small");
        for (std::uint32_t i = 0; i < 4; ++i) {
            write_u32(SceneLevelTables::model_name(level, i), i == 0 ? names_at : 0);
            write_u32(SceneLevelTables::asset_name(level, i), i == 0 ? names_at + 0x20 : 0);
        }
        for (std::uint32_t c = 0; c < 3; ++c) write_u8(SceneLevelTables::tint_colour + c, 128);
        write_u8(SceneLevelTables::text_id(level), 10 + level);
    }

    bool seen_ = false, quick_ = false;
    void seen_before(bool seen) { write_u8(SaveRecord::address + SaveRecord::one_time_flags, seen ? 1u << (level + 1) : 0); }

    // The scene from the set-up to its return, on the game thread with the
    // display running below it, the calls of `names` recorded.
    std::vector<RecordedCall> run_scene(std::initializer_list<std::string_view> names) {
        std::vector<RecordedCall> calls;
        run_with_files([&] {
            // The frame cycle's records as the graphics set-up leaves them,
            // after the file system's start, which clears the game's zeroed data.
            plant_frame_cycle();
            start_display();
            set_up_textures();
            // The loaders' graphics set-up threads a pool of its own, too
            // small for the scene's frames: the frame cycle's pool again.
            plant_font_loading();
            thread_pool(800);
            // No model choice: the progress past the table.
            write_u8(GameProgress::address + GameProgress::scene_variant, 9);
            plant_scene_data();
            seen_before(seen_);
            // No save writer running: a save is written at once.
            write_u32(save_writer_handle, 0xFFFFFFFFu);
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            call_v0(ovl1_func_800A8B80, {controller, level});
            recorder.trace(false);
            calls = recorder.named(names);
        });
        return calls;
    }

    static std::vector<std::string> names_of(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.name);
        return out;
    }
};

TEST_F(WholeScene, ALaterShowingEndsOnASkipWithTheFadeAndTearsDownInOrder) {
    seen_ = true;
    // Nothing pressed for three frames, then skip held: pressed on the
    // fourth frame only.
    script_pads({0, 0, 0, 0x8000});
    const std::vector<RecordedCall> calls =
        run_scene({"ovl1_func_800BD404", "func_80011394", "func_80009E3C", "func_8000A3A8", "ovl1_func_800A519C",
                   "func_8007DF44", "func_8008DA98", "func_8000A2A4", "ovl1_func_800A53C8", "ovl1_func_800A4DF0",
                   "ovl1_func_800AACD8", "ovl1_func_800AAB90", "ovl1_func_800AAB24", "ovl1_func_800AAA9C", "func_80062DEC"});
    const std::vector<std::string> n = names_of(calls);
    const auto tail = std::find(n.begin(), n.end(), "func_8008DA98");
    ASSERT_NE(tail, n.end()) << "the scene returned through its tear-down";
    // Every frame: its step, both passes drawn, the frame ended and shown.
    std::vector<std::string> frames(n.begin(), tail);
    const auto frame_count = std::count(frames.begin(), frames.end(), "ovl1_func_800BD404");
    EXPECT_GE(frame_count, 6);
    for (const char* per_frame : {"func_80009E3C", "func_8000A3A8"})
        EXPECT_EQ(std::count(frames.begin(), frames.end(), per_frame), frame_count) << per_frame;
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "func_80011394"), 2 * frame_count);
    // The fade and the music's fade start once, on the fourth frame.
    const auto fade = std::find(frames.begin(), frames.end(), "ovl1_func_800A519C");
    ASSERT_NE(fade, frames.end());
    EXPECT_EQ(std::count(frames.begin(), fade, "ovl1_func_800BD404"), 4);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "ovl1_func_800A519C"), 1);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "func_8007DF44"), 1);
    // The tear-down in its order; the fade's release gives its picture
    // back first, then the scene's own picture.
    EXPECT_EQ(std::vector<std::string>(tail, n.end()),
              (std::vector<std::string>{"func_8008DA98", "func_8000A2A4", "ovl1_func_800A53C8", "ovl1_func_800A4DF0",
                                        "ovl1_func_800A4DF0", "ovl1_func_800AACD8", "ovl1_func_800AAB90",
                                        "ovl1_func_800AAB24", "ovl1_func_800AAA9C", "func_80062DEC"}));
    EXPECT_EQ(calls.back().a[0], level + 1) << "the level's seen bit";
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags), 1u << (level + 1)) << "already saved: unchanged";
    EXPECT_EQ(read_u32(FadeOverlay::active), 0u);
}

TEST_F(WholeScene, AFirstShowingIgnoresTheSkipEndsWithTheFlightAndSavesTheSeenBit) {
    quick_ = true;
    // Skip held from the second frame: the first showing takes no skip.
    script_pads({0, 0x8000});
    const std::vector<RecordedCall> calls =
        run_scene({"ovl1_func_800BD404", "ovl1_func_800A519C", "func_8007DF44", "func_8008DA98", "func_80062DEC"});
    const std::vector<std::string> n = names_of(calls);
    const auto tail = std::find(n.begin(), n.end(), "func_8008DA98");
    ASSERT_NE(tail, n.end()) << "the scene returned through its tear-down";
    EXPECT_EQ(std::count(n.begin(), tail, "ovl1_func_800A519C"), 1) << "the fade starts once, when the flight is done";
    EXPECT_EQ(std::count(n.begin(), tail, "func_8007DF44"), 1);
    const auto fade = std::find(n.begin(), n.end(), "ovl1_func_800A519C");
    EXPECT_GE(std::count(n.begin(), fade, "ovl1_func_800BD404"), 4) << "not on the skip's frame";
    // The save device is not set up here: the routine says so once and the
    // bit stays set in the record.
    ASSERT_EQ(n.back(), "func_80062DEC");
    EXPECT_EQ(calls.back().a[0], level + 1);
    EXPECT_EQ(read_u8(SaveRecord::address + SaveRecord::one_time_flags), 1u << (level + 1)) << "the level's scene is seen";
}

}  // namespace
