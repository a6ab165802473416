#pragma once
// The main menu run whole on a game thread over a fixture cartridge and the
// real frame cycle: the cartridge's files, the menu's data planted as the
// overlay holds it, and the run from the set-up to the return with the
// calls asked for recorded. The frames are served by a display thread
// unless a fixture serves them another way (the port's picture test runs
// them through the real renderer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_whole_data.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/text.h"
#include "text/text.h"

namespace main_menu_test {

using namespace translated::records;
using translated::testing::RecordedCall;
using M = MainMenuScreen;
using H = HeaderPictures;
using picture_test::Bytes;

using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;
inline constexpr std::uint32_t controller = 0;
inline constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
inline constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeMenu : public Frames {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return menu_files(); }

    void SetUp() override {
        OpeningTest::SetUp();
        plant_menu_engine_data(rdram);
    }

    // The menu's data in the overlay's and the progress the run starts
    // from, planted after the overlay and the file system have laid theirs
    // down.
    void plant_menu_data() {
        main_menu_test::plant_menu_data(rdram, {idle_time_, stay_time_, write_name_});
        write_u8(text_language, language_);
        write_u32(GameProgress::address + GameProgress::second_flags, code_flags_);
        if (profile_) plant_saved_profile(rdram);
        write_u8(game_frontend_active, 1);
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        write_u32(result_word, 0);
    }

    // The menu from its set-up to its return, on the game thread with the
    // display running below it, the calls of `names` kept in `calls_`.
    void run_menu(std::uint32_t mode, std::initializer_list<std::string_view> names) {
        const std::vector<std::string> kept(names.begin(), names.end());
        run_with_files([&] {
            // The frame cycle's records as the graphics set-up leaves them,
            // after the file system's start, which clears the game's zeroed data.
            plant_frame_cycle();
            start_frames();
            set_up_textures();
            // The loaders' graphics set-up threads a pool of its own, too
            // small for the menu's frames: the frame cycle's pool again.
            plant_font_loading();
            thread_pool(800);
            frames_planted();
            plant_menu_data();
            plant_fade(fade_picture, fade_sprite);
            call_v0(func_8004D080, {M::string_table_name});
            translated::testing::CallRecorder recorder(rdram, ctx);
            // Only the kept calls stay: a run of hundreds of frames makes
            // millions of calls.
            recorder.entered = [&](std::string_view n) {
                if (std::find(kept.begin(), kept.end(), n) != kept.end()) calls_.push_back(recorder.calls.back());
                // The emblem chain as each frame hands over.
                if (n == "func_80009E3C") emblem_chains_.push_back(read_u32(FrontendScene::emblem_chain));
                recorder.calls.clear();
            };
            recorder.trace(true);
            call_v0(ovl1_func_800AB350, {controller, mode});
            recorder.trace(false);
            text_after_ = read_cstring(call_v0(func_8004D09C, {named}));
        });
    }

    // The services below the frames, from the game thread: by default the
    // display thread, yielding before its retrace since the picture job
    // shares its priority.
    virtual void start_frames() { start_display(true); }
    // After the loaders' graphics set-up and the frame pool: nothing more by default.
    virtual void frames_planted() {}

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls_) out.push_back(c.name);
        return out;
    }
    std::vector<RecordedCall> of(std::string_view name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls_)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The frame (counted by its frame steps) in which the first call of `name` was made, or -1.
    int frame_of(std::string_view name) const {
        int frame = -1;
        for (const RecordedCall& c : calls_) {
            if (c.name == "ovl1_func_800BD404") ++frame;
            if (c.name == name) return frame;
        }
        return -1;
    }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : of("func_8008DB88")) out.push_back(c.a[0]);
        return out;
    }
    std::vector<std::uint32_t> pages_built() const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : of("ovl1_func_800B0D04")) out.push_back(c.a[0]);
        return out;
    }
    // The first wipe starts in the frame its picture's reply came, after
    // frames of waiting for it.
    void expect_wipe_after_reply() const {
        const std::vector<std::string> n = names();
        const auto wipe = std::find(n.begin(), n.end(), "ovl1_func_800BBB74");
        ASSERT_NE(wipe, n.end());
        ASSERT_NE(wipe, n.begin());
        EXPECT_EQ(*(wipe - 1), "ovl1_func_800A512C");
    }

    // The tear-down: from the picture job's stop to the sound's release.
    void expect_torn_down_in_order() const {
        const std::vector<std::string> n = names();
        const auto from = std::find(n.begin(), n.end(), "ovl1_func_800BB4A0");
        ASSERT_NE(from, n.end()) << "the menu returned through its tear-down";
        std::vector<std::string> tail(from, n.end());
        tail.erase(std::unique(tail.begin(), tail.end()), tail.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                                                  "func_8008DAE0", "func_8008DFAC"}));
        EXPECT_EQ(of("ovl1_func_800BB4A0").at(0).a[0], 1u) << "the sounds released too";
    }

    float idle_time_ = 0.1f, stay_time_ = 0.1f;
    std::uint32_t language_ = 0, code_flags_ = 0;
    bool profile_ = false, write_name_ = false;
    std::vector<RecordedCall> calls_;
    std::vector<std::uint32_t> emblem_chains_;
    std::string text_after_;
};

}  // namespace main_menu_test
