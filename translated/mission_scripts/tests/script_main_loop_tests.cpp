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

#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_main_loop_world.h"
#include "mission_scripts/tests/script_fixture.h"
#include "mission_scripts/tests/script_run.h"
#include "records/game_progress.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using mission_scripts_test::mission_one;
using mission_scripts_test::Registration;

class ScriptInTheMainLoop : public MissionMainLoopWorld {
protected:
    void SetUp() override {
        MissionMainLoopWorld::SetUp();
        if (HasFatalFailure()) return;
        write_u32(MissionRoutineTable::at(1, 0), mission_one.set_up);
        write_u32(MissionRoutineTable::at(1, 1), mission_one.resume);
        write_u32(MissionRoutineTable::at(1, 2), mission_one.end);
        write_u32(MissionRoutineTable::at(1, 3), mission_one.frame);
        mission_scripts_test::plant_script_data(rdram);
    }
    void entered(std::string_view name) override {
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
        recorder().calls.clear();
    }

    static constexpr std::uint32_t frames = 20;
    std::vector<Registration> at_loop;
    std::vector<std::string> seen;
    std::uint32_t script_frames = 0;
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
