// The scrolling-text scene run whole on a game thread over a fixture
// cartridge and the real frame cycle with a display thread: its set-up
// loads the text page's font, the scene file, the level's picture and the
// asset writer's models; its loop draws every frame until a scripted skip
// has faded it out; its tear-down releases in its order and keeps the
// level's seen bit saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "display_list/tests/display_list_support.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "records/text_scene.h"
#include "text_scene/tests/text_scene_whole_data.h"
#include "text_scene/text_scene.h"

namespace {

using namespace translated::records;
using namespace text_scene_test;
using translated::testing::RecordedCall;
using K = TextSceneData;
using V = TextSceneVariables;

constexpr std::uint32_t level = 1, controller = 0;
constexpr std::uint32_t strings_at = 0x805A0000u;
constexpr std::uint32_t fade_picture = 0x805A9000u, fade_sprite = 0x805A9100u;

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeScene : public Frames {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return whole_scene_files(); }

    void SetUp() override {
        OpeningTest::SetUp();
        plant_whole_engine_data(rdram);
    }

    // The scene's data in the overlay's, which the overlay's load on the
    // game thread lays down first.
    void plant_scene_data() {
        plant_whole_scene_data(rdram, level, quick_);
        write_u8(SceneLevelTables::path_count(level), path_objects_);
        // No model choice: the progress past the table.
        write_u8(GameProgress::address + GameProgress::scene_variant, 9);
        write_u8(game_frontend_active, 1);
        std::vector<std::string> texts(16, "");
        texts[10 + level] = "ab ba\nab";
        entry_screen_test::plant_string_table(rdram, strings_at, texts);
        plant_fade(fade_picture, fade_sprite);
    }

    bool seen_ = false, quick_ = false;
    std::uint32_t path_objects_ = 1;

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
            plant_scene_data();
            plant_seen_before(rdram, level, seen_);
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

// With no path object nothing makes the scene done: at rates that would
// carry it through its flight in a few frames it runs on until the skip.
TEST_F(WholeScene, WithoutPathObjectsOnlyTheSkipEndsALaterShowing) {
    seen_ = true;
    quick_ = true;
    path_objects_ = 0;
    constexpr int skip_frame = 30;
    std::vector<std::uint32_t> pads(skip_frame, 0);
    pads.push_back(0x8000);
    script_pads(pads);
    const std::vector<RecordedCall> calls = run_scene({"ovl1_func_800BD404", "ovl1_func_800A519C", "func_8008DA98"});
    const std::vector<std::string> n = names_of(calls);
    const auto fade = std::find(n.begin(), n.end(), "ovl1_func_800A519C");
    ASSERT_NE(fade, n.end()) << "the skip fades the scene out";
    EXPECT_GE(std::count(n.begin(), fade, "ovl1_func_800BD404"), skip_frame) << "nothing ended it before the skip";
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_800A519C"), 1);
    EXPECT_NE(std::find(fade, n.end(), "func_8008DA98"), n.end()) << "then the tear-down";
}

}  // namespace
