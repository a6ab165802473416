// Mission 1's script in the whole mission as the main loop runs it: the
// overlay's routine table names the script's routines, the landed set-up
// calls its set-up routine (its registrations in the event table as the
// loop begins), the dispatcher fires its event routine through the lookup
// and the tear-down calls its result routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "main_loop/tests/main_loop_fixture.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_world.h"
#include "mission_scripts/tests/script_fixture.h"
#include "mission_scripts/tests/script_run.h"
#include "records/code_segments.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "text/tests/text_fixture.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using mission_scripts_test::mission_one;
using mission_scripts_test::Registration;
using translated::testing::CallRecorder;

constexpr std::uint32_t overlay0_end = overlay_images[missions_overlay].zero_start + overlay_images[missions_overlay].zero_size;

class ScriptInTheMainLoop : public main_loop_test::MainLoopOn<system_test::SavesOn<MissionCartWorld>> {
protected:
    using Loop = main_loop_test::MainLoopOn<system_test::SavesOn<MissionCartWorld>>;

    ScriptInTheMainLoop() {
        real_mission_entries_ = true;
        real_mission_frame_ = true;
        calls_ = &(MissionCartWorld::stand_ins);
    }
    std::vector<system_test::FixtureArchive> archives() override { return {{mission_archive, files()}, boot_files()}; }
    void plant_fonts() override { text_test::plant_fixed_fonts(rdram); }

    void SetUp() override {
        Loop::SetUp();
        if (HasFatalFailure()) return;
        write_cstring(mission_data_file_name, mission_archive);
        write_u32(MissionRoutineTable::at(1, 0), mission_one.set_up);
        write_u32(MissionRoutineTable::at(1, 1), mission_one.resume);
        write_u32(MissionRoutineTable::at(1, 2), mission_one.end);
        write_u32(MissionRoutineTable::at(1, 3), mission_one.frame);
        mission_scripts_test::plant_script_data(rdram);
    }
    void TearDown() override {
        recorder_.reset();
        Loop::TearDown();
    }
    // Overlay 0's planted data is written back once each load of it has
    // copied the cartridge's bytes (the cartridge holds no image of it).
    void before_loop() override {
        start_sound();
        write_u8(AudioDriver::initialised, 0);
        overlay_data_ = read_bytes(overlay_area, overlay0_end - overlay_area);
        recorder_ = std::make_unique<CallRecorder>(rdram, ctx);
        recorder_->entered = [this](std::string_view name) { on_entered(name); };
        recorder_->trace(true);
    }
    void on_entered(std::string_view name) {
        stand_for_retrace(rdram, name);
        plant_first_light(name);
        if (name == "load_overlay") overlay0_coming_ = static_cast<std::uint32_t>(ctx.r[mips::a0]) == missions_overlay;
        if (overlay0_coming_ && name == "ovl0_run_mission_guess") {
            overlay0_coming_ = false;
            write_bytes(overlay_area, overlay_data_);
        }
        if (name == "ovl0_func_800EBE10") {
            write_u8(AudioDriver::initialised, 1);
            frame_cap = frames_seen + frames;
        }
        if (name == "ovl0_func_800EC264") {
            arm_frame_cap();
            at_loop = mission_scripts_test::registered(rdram);
            // The mission's objects report: word variable 20 reaches 1.
            write_u32(MissionVariables::word_at(20), 1);
        }
        if (name == "ovl0_func_800F34AC" || name == "ovl0_func_800F351C" || name == "ovl0_func_800ED590") seen.emplace_back(name);
        if (name == "ovl0_func_800F2D5C") ++script_frames;
        recorder_->calls.clear();
    }

    static constexpr const char* mission_archive = "assets";
    static constexpr std::uint32_t frames = 20;
    std::vector<Registration> at_loop;
    std::vector<std::string> seen;
    std::uint32_t script_frames = 0;

private:
    std::vector<std::uint8_t> overlay_data_;
    std::unique_ptr<CallRecorder> recorder_;
    bool overlay0_coming_ = false;
};

TEST_F(ScriptInTheMainLoop, RegistersFiresAndEndsThroughTheLandedMission) {
    front_end = {[](Loop& t) {
                     t.open_game();
                     t.write_u8(GamePlayState::address + GamePlayState::tries_left, 3);
                 },
                 [](Loop& t) { t.write_u8(game_mission_index, 1); }, {}};
    // The boot screens, the menu, and the mission's result screen ends the run.
    front_end_limit = 3;
    run_loop();
    EXPECT_EQ(at_loop, mission_scripts_test::script_1.registrations) << "the set-up's registrations";
    EXPECT_EQ(seen, (std::vector<std::string>{"ovl0_func_800F34AC", "ovl0_func_800ED590", "ovl0_func_800F351C"}))
        << "the event routine fired, then the tear-down's end routine";
    EXPECT_EQ(script_frames, frames) << "the per-frame routine every frame of play";
    EXPECT_EQ(read_u32(MissionScriptOne::prompt_a_given), 1u);
    EXPECT_EQ(read_u8(mission_statistics_record + MissionStatistics::script_value), 51u);
}

}  // namespace
