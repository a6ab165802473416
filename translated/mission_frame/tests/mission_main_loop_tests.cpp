// A mission as the main loop runs it, with the missions overlay's entries
// real: the boot reads the save data, the front end's stand-in picks
// mission 1, and the loop loads the overlay, runs its entry, switches the
// display mode (the heap made anew), opens the mission's file and runs the
// set-up, 300 frames and the tear-down over the mission world's files, with
// a test object in every object group; then the lost mission's try, and the
// same mission once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/saves_test_support.h"
#include "common/routine_support.h"
#include "main_loop/tests/main_loop_fixture.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mission_cart_world.h"
#include "mission_frame/tests/mission_main_loop_world.h"
#include "mission_frame/tests/mission_world.h"
#include "records/code_segments.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "tasks/tasks.h"
#include "text/tests/text_fixture.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;
using translated::testing::HeapBlockInUse;

class MissionInTheMainLoop : public MissionMainLoopWorld {
protected:
    void SetUp() override {
        using translated::testing::StandInRegisters;
        // Mission 1's own set-up routine puts a test object in every group;
        // the objects count what their groups are sent in the first
        // mission's frames.
        MissionCartWorld::stand_ins.add({"OBJECTS", objects_routine, translated::section_overlay0, 0, {}, {}, {},
                                         [this](std::uint8_t*, StandInRegisters&) { make_objects(); }},
                                        objects_contract_);
        MissionCartWorld::stand_ins.add({"OBJECT", object_handler, translated::section_overlay0, 0, {}, {1}, {},
                                         [this](std::uint8_t*, StandInRegisters& r) {
                                             const auto at = group_of_.find(static_cast<std::uint32_t>(r.a(0)));
                                             const std::uint32_t message = static_cast<std::uint32_t>(r.a(1));
                                             (void)r.a(2);
                                             if (!counting_ || at == group_of_.end()) return;
                                             if (message == MissionFrame::update_message) ++updates[at->second];
                                             if (message == MissionFrame::draw_message) ++draws[at->second];
                                         }},
                                        object_contract_);
        MissionMainLoopWorld::SetUp();
        if (HasFatalFailure()) return;
        write_u32(MissionRoutineTable::at(1, 0), objects_routine);
    }

    // From the mission's set-up routine, on the loop's thread: a task of the
    // object handler in each group's list.
    void make_objects() {
        namespace support = translated::support;
        group_of_.clear();
        for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
            const std::uint32_t h = mips::lo32(support::call(rdram, &ctx, func_800373BC, {mips::sx32(object_handler), 0, 0, 10})) & 0xFFFF;
            const std::uint32_t record = read_u32(read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h + GameTaskSlot::record);
            support::call(rdram, &ctx, func_80035A54, {read_u16(ObjectListHeads::at(g)), mips::sx32(record)});
            group_of_[record] = g;
        }
    }

    void entered(std::string_view name) override {
        const std::uint32_t sp = static_cast<std::uint32_t>(ctx.r[mips::sp]);
        if (name == "game_main_loop") loop_frame_ = sp - 0x28;
        if (sp == loop_frame_) loop_calls.emplace_back(name);
        if (name == "ovl0_func_800EBE10") {
            write_u8(AudioDriver::initialised, 1);
            at_set_up.push_back(translated::testing::heap_blocks_in_use(rdram));
            frame_cap = frames_seen + (at_set_up.size() == 1 ? first_frames : 1);
        }
        if (name == "ovl0_func_800EC264") {
            arm_frame_cap();
            if (at_set_up.size() == 1) held = held_by_name();
            counting_ = at_set_up.size() == 1;
        }
        if (name == "ovl0_func_800ED590") counting_ = false;
        if (name == "ovl0_func_800ED590" && at_set_up.size() == 1) {
            clock_at_tear_down = read_float(MissionFrame::mission_clock);
            frames_at_tear_down = frames_seen;
        }
        // The mission's file is closed straight after the tear-down.
        if (name == "func_800050C4" && sp == loop_frame_) {
            write_u8(AudioDriver::initialised, 0);
            if (at_tear_down.empty()) at_tear_down = translated::testing::heap_blocks_in_use(rdram);
        }
    }

    static constexpr std::uint32_t first_frames = 300;
    static constexpr std::uint32_t objects_routine = 0x800F7500u;
    static constexpr std::uint32_t object_handler = 0x800F7540u;

    std::uint32_t updates[ObjectListHeads::count] = {}, draws[ObjectListHeads::count] = {};

    std::vector<std::string> loop_calls;  // the main loop's own calls, in order
    std::vector<std::vector<HeapBlockInUse>> at_set_up;  // the heap as each set-up starts
    std::vector<HeapBlockInUse> at_tear_down;            // as the first tear-down has returned
    std::vector<HeldBlock> held;
    float clock_at_tear_down = 0.0f;
    std::uint32_t frames_at_tear_down = 0;

private:
    translated::testing::StandInContract objects_contract_{objects_routine, "the tests' mission set-up routine",
                                                           translated::section_overlay0, {}, 0, {}};
    translated::testing::StandInContract object_contract_{object_handler, "the tests' objects", translated::section_overlay0,
                                                          handler_reads, 0, handler_sets};
    std::map<std::uint32_t, std::uint32_t> group_of_;  // task record to group
    bool counting_ = false;
    std::uint32_t loop_frame_ = 0;
};

TEST_F(MissionInTheMainLoop, RunsItsSetUpThreeHundredFramesAndTearDownAndGivesItsBlocksBack) {
    front_end = {[](Loop& t) {
                     t.open_game();
                     t.write_u8(GamePlayState::address + GamePlayState::tries_left, 3);
                 },
                 [](Loop& t) { t.write_u8(game_mission_index, 1); }, {}, {}};
    // The boot screens, the menu, the lost mission's screen, the menu again,
    // and the second try's screen ends the run.
    front_end_limit = 5;
    run_loop();

    // Each mission as the loop runs it: the overlay's entry, the display
    // mode and the mission's file, then the three entries real.
    const std::vector<std::string> mission = {"load_overlay",       "ovl0_run_mission_guess", "func_8005FA80",
                                              "func_80001AC8",      "func_80004F24",          "ovl0_func_800EBE10",
                                              "ovl0_func_800EC264", "ovl0_func_800ED590",     "func_800050C4"};
    const auto first = std::search(loop_calls.begin(), loop_calls.end(), mission.begin(), mission.end());
    ASSERT_NE(first, loop_calls.end()) << ::testing::PrintToString(loop_calls);
    const auto second = std::search(first + 1, loop_calls.end(), mission.begin(), mission.end());
    EXPECT_NE(second, loop_calls.end()) << "the second try runs the mission again";
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::tries_left), 1u) << "two lost tries";
    std::vector<std::string> screens;
    for (const std::string& e : trace()) {
        if (e.rfind("FE(", 0) == 0) screens.push_back(e);
    }
    EXPECT_EQ(screens, (std::vector<std::string>{"FE(9,0)", "FE(2,0)", "FE(3,2)", "FE(2,0)", "FE(3,2)"}))
        << "each lost mission's screen, then the menu again";

    EXPECT_EQ(frames_at_tear_down, first_frames);
    for (std::uint32_t g = 0; g < ObjectListHeads::count; ++g) {
        const auto listed = [g](const auto& groups) { return std::find(std::begin(groups), std::end(groups), g) != std::end(groups); };
        const bool updated = listed(MissionFrame::updated_groups) || g == MissionFrame::always_updated_group;
        EXPECT_EQ(updates[g], updated ? first_frames : 0u) << "group " << g;
        EXPECT_EQ(draws[g], listed(MissionFrame::drawn_groups) ? first_frames : 0u) << "group " << g;
    }
    EXPECT_GT(clock_at_tear_down, 0.0f) << "the mission's clock ran";
    EXPECT_EQ(read_u32(MissionFrame::mission_elapsed_whole), 0u) << "the second try's one frame, in whole seconds";
    // Every block the set-up took goes back by the tear-down.
    ASSERT_EQ(at_set_up.size(), 2u);
    const std::vector<std::uint32_t> left = MissionCartWorld::gained(at_set_up[0], at_tear_down);
    EXPECT_TRUE(left.empty()) << holders(left, held);
    // And the next mission's display-mode switch makes the heap anew:
    // nothing of the first mission is left as the second one's set-up starts.
    EXPECT_EQ(at_set_up[1], at_set_up[0]);
}

}  // namespace
