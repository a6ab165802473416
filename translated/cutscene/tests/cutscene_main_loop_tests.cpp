// The cutscene overlay's entry as the main loop calls it: the boot, the
// title cutscene played whole, the menu's mission and its cutscene played
// whole before it, with only the overlay's later routines stood in. Each
// gives the caller's display record and flags back, marks itself seen and
// reaches nothing of the missions overlay.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "cutscene/tests/cutscene_player_world.h"
#include "main_loop/tests/main_loop_fixture.h"
#include "records/code_segments.h"
#include "saves/saves.h"

namespace {

using namespace cutscene_test;
using translated::testing::CallRecorder;

constexpr std::uint32_t overlay2_data_end = overlay_images[cutscene_overlay].zero_start;

class CutsceneInTheMainLoop : public main_loop_test::MainLoopOn<system_test::SavesOn<CutsceneCartWorld>> {
protected:
    using Loop = main_loop_test::MainLoopOn<system_test::SavesOn<CutsceneCartWorld>>;

    CutsceneInTheMainLoop() {
        real_cutscene_entry_ = true;
        calls_ = &(CutsceneCartWorld::stand_ins);
    }

    std::vector<PlayedFile> played() override { return {{cutscene_opening, cutscene_mode_special}, {1, 0}}; }
    std::vector<system_test::FixtureArchive> archives() override { return {{"assets", files()}, boot_files()}; }
    void plant_fonts() override { text_test::plant_fixed_fonts(rdram); }

    void TearDown() override {
        recorder_.reset();
        Loop::TearDown();
    }

    // The overlay's data block as the world planted it comes with the
    // overlay: the cartridge holds no image of it, so it is written back
    // once each load of the overlay has copied the cartridge's bytes. No
    // audio driver runs here, so the display switch finds none to stop: the
    // engine is marked running from the archive's opening to the sounds'
    // stop.
    void before_loop() override {
        start_sound();
        write_u8(AudioDriver::initialised, 0);
        overlay_data_ = read_bytes(overlay_area, overlay2_data_end - overlay_area);
        recorder_ = std::make_unique<CallRecorder>(rdram, ctx);
        recorder_->entered = [this](std::string_view name) { on_entered(name); };
        recorder_->trace(true);
    }

    void on_entered(std::string_view name) {
        mission_frame_test::stand_for_retrace(rdram, name);
        plant_first_light(name);
        if (name == "ovl2_play_cutscene_guess") {
            write_bytes(overlay_area, overlay_data_);
            in_cutscene_ = true;
            played_.push_back({static_cast<std::uint32_t>(ctx.r[mips::a0]) & 0xFFFF, read_bytes(BootConfig::address, G::display_size)});
        }
        if (!in_cutscene_) return;
        if (name.starts_with("ovl0_")) ovl0_reached_.emplace_back(name);
        if (name == "func_80004F24") write_u8(AudioDriver::initialised, 1);
        if (name == "func_8000A3A8") ++played_.back().frames;
        // No frame function runs the voices down: the wait for the engine
        // to be idle finds it stopped.
        if (name == "func_8005B300") write_u8(AudioDriver::initialised, 0);
        if (name == "func_800352E8") {
            played_.back().active_at_end = read_u8(game_cutscene_active);
            played_.back().display_after = read_bytes(BootConfig::address, G::display_size);
            in_cutscene_ = false;
        }
    }

    using G = CutsceneAddresses;
    struct Played {
        std::uint32_t id;
        Bytes display_before;
        Bytes display_after = {};
        std::uint32_t frames = 0;
        std::uint32_t active_at_end = 0xFF;
    };
    std::vector<Played> played_;
    std::vector<std::string> ovl0_reached_;

    bool seen(std::uint32_t flag) { return call_v0(func_8006385C, {flag}) != 0; }

private:
    std::vector<std::uint8_t> overlay_data_;
    std::unique_ptr<CallRecorder> recorder_;
    bool in_cutscene_ = false;
};

TEST_F(CutsceneInTheMainLoop, TheTitleAndTheMissionsCutscenesPlayWholeAndTheLoopGoesOn) {
    front_end = {[](Loop& t) { t.open_game(); },
                 [](Loop& t) {
                     t.write_u8(game_mission_index, 1);
                     t.write_u8(main_loop_test::tries, 3);
                 },
                 {}};
    results = {0};
    front_end_limit = 3;
    run_loop();

    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0].id, cutscene_opening);
    EXPECT_EQ(played_[1].id, 1u);
    for (const Played& p : played_) {
        SCOPED_TRACE(p.id);
        // 20 frames to the end, then one to opacity and seven opaque.
        EXPECT_GE(p.frames, 20u);
        EXPECT_LE(p.frames, 40u);
        EXPECT_EQ(p.active_at_end, 0u);
        EXPECT_EQ(p.display_after, p.display_before);
    }
    EXPECT_TRUE(ovl0_reached_.empty()) << ::testing::PrintToString(ovl0_reached_);
    EXPECT_TRUE(seen(seen_opening));
    EXPECT_TRUE(seen(1 + seen_before));
    EXPECT_EQ(read_u8(game_cutscene_active), 0u);
    const std::vector<std::string> names = [&] {
        std::vector<std::string> out;
        for (const auto& c : loop_stand_ins().log()) out.push_back(c.name);
        return out;
    }();
    EXPECT_NE(std::find(names.begin(), names.end(), "FRAME"), names.end()) << "the loop went on to the mission";
}

}  // namespace
