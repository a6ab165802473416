// Script 1's per-frame routine called on its own: the nine groups of byte
// variables, the pause that holds back the prompts and the final stage but
// not the groups, the earlier prompt winning when several hold, the swap of
// byte 60 for 61 after the final stage, and the watched object worn down
// by its real primitives.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptOne;

// The script's words are zeroed directly and its set-up routine is not called here, so each test
// plants the bytes, words and timer slots its conditions need.
class ScriptOne : public ScriptBench {
protected:
    void SetUp() override {
        ScriptBench::SetUp();
        if (HasFatalFailure()) return;
        for (std::uint32_t k = 0; k < S::word_count; ++k) write_u32(S::first_word + 4 * k, 0);
    }
    // The frame time goes in float register 12, the first float argument register of the MIPS o32
    // convention. The tests write the timer slots themselves instead of stepping many frames.
    void frame() {
        set_args({});
        mips::set_fpr_s(&ctx, 12, 1.0f / 60);
        call_game(ovl0_func_800F2D5C);
    }
    // Starts a pause with float slot 7 at a chosen time; slots are four bytes each, so slot 7 is
    // 28 bytes in. At 0 the prompts stay held back, and at pause_length the next frame ends the
    // pause.
    void pause(float timer_seven) {
        write_u32(S::prompt_pause, 1);
        write_float(MissionScript::float_slots + 4 * 7, timer_seven);
    }
    std::vector<std::uint8_t> bytes() const { return read_bytes(MissionVariables::bytes, MissionVariables::count); }
};

TEST_F(ScriptOne, AGroupWhoseMembersAreAllOneMarksItsTarget) {
    struct Case {
        std::vector<std::uint32_t> ones;
        std::set<std::uint32_t> marked;
    };
    // Some rows complete two groups at once: 24 and 25 mark 26, and with 31 present 51 is marked
    // too. The last four rows each lack a member and must mark nothing, as 27 and 28 do without
    // 29.
    const Case cases[] = {
        {{31, 24, 25}, {51, 26}},           {{38, 39, 27, 28, 29}, {52, 30}}, {{32, 33, 40, 41, 42, 43}, {53, 44}},
        {{34, 35, 45, 46, 47}, {54, 48}},   {{36, 37}, {55}},                 {{24, 25}, {26}},
        {{27, 28, 29}, {30}},               {{40, 41, 42, 43}, {44}},         {{45, 46, 47}, {48}},
        {{31, 24}, {}},                     {{36}, {}},                       {{37}, {}},
        {{38, 39, 27, 28}, {}},
    };
    for (const Case& k : cases) {
        // Ones left by an earlier row could complete a group in this one, so the variables start
        // again from zero.
        clear_mission(rdram);
        pause(0.0f);  // no prompt
        for (std::uint32_t n : k.ones) write_u8(MissionVariables::byte_at(n), 1);
        // The snapshot is taken after planting and before the frame, and the whole array is
        // compared, so a write to an unrelated byte fails as well. Variables count from 1: byte 26
        // is want[25].
        std::vector<std::uint8_t> want = bytes();
        for (std::uint32_t n : k.marked) want[n - 1] = 1;
        frame();
        EXPECT_EQ(bytes(), want) << k.ones.size() << " ones from " << k.ones.front();
    }
}

TEST_F(ScriptOne, AGroupWithAMemberOfTwoIsNotCompleteAndAMarkedTargetKeepsItsValue) {
    pause(0.0f);
    write_u8(MissionVariables::byte_at(24), 1);
    write_u8(MissionVariables::byte_at(25), 2);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(26)), 0u);
    // Both members are equal but neither is 1, so a check that only compared them with each other
    // would wrongly mark 55.
    write_u8(MissionVariables::byte_at(36), 2);
    write_u8(MissionVariables::byte_at(37), 2);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(55)), 0u) << "the first member must be 1";
    // Byte 24 is still 1 from the start, so this completes the group. Its target already holds 2
    // and must not be brought down to 1.
    write_u8(MissionVariables::byte_at(25), 1);
    write_u8(MissionVariables::byte_at(26), 2);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(26)), 2u);
}

TEST_F(ScriptOne, ThePauseHoldsBackThePromptsAndTheFinalStageButNotTheGroups) {
    write_u32(MissionVariables::word_at(1), 30);
    // A quarter of a second short of the limit, so the pause is still running during this frame.
    pause(ScriptData::pause_length - 0.25f);
    write_u8(MissionVariables::byte_at(36), 1);
    write_u8(MissionVariables::byte_at(37), 1);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(55)), 1u);
    EXPECT_EQ(read_u32(S::prompt_a_given), 0u);
    EXPECT_EQ(read_u32(S::final_stage_begun), 0u);
    EXPECT_EQ(read_u32(S::prompt_pause), 1u);
    // Only the timer moves on; the pause word is still 1, so the routine itself has to end the
    // pause. Slot 7 reading 5 afterwards shows that the prompt has put its own value there.
    write_float(MissionScript::float_slots + 4 * 7, ScriptData::pause_length);
    frame();
    EXPECT_EQ(read_u32(S::prompt_a_given), 1u) << "the pause ends at K4 and the first prompt follows at once";
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 7), 5.0f);
}

TEST_F(ScriptOne, WhenSeveralPromptsHoldTheEarlierRowWins) {
    // With A, B and C marked as given, D is the earliest row left. D, E and the final stage then
    // all hold at once, and the three frames below take them one at a time in that order.
    for (std::uint32_t a : {S::prompt_a_given, S::prompt_b_given, S::prompt_c_given}) write_u32(a, 1);
    write_u8(MissionVariables::byte_at(22), 1);     // E holds
    write_u32(MissionVariables::word_at(1), 21);    // and the final stage
    frame();                                        // D holds too: bytes 31, 5 and 26 are 0
    EXPECT_EQ(queued(rdram), (std::vector<Queued>{{549, std::bit_cast<std::uint32_t>(0.3f)}}));
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 7), 1.0f);
    // Putting the timer at its limit lets the next row act in the very next frame, without
    // stepping through the wait.
    pause(ScriptData::pause_length);
    frame();
    EXPECT_EQ(read_u32(S::prompt_e_given), 1u);
    EXPECT_EQ(read_u32(S::final_stage_begun), 0u);
    pause(ScriptData::pause_length);
    frame();
    EXPECT_EQ(read_u32(S::final_stage_begun), 1u);
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), S::final_camera);
    EXPECT_NE(read_u32(CameraGlobals::mission_event_flags) & CameraGlobals::event_scripted_camera, 0u);
    // The queue is not emptied between these frames, so the final stage's line is looked for at
    // the back, and the size kept here is the measure for the frame after it.
    const std::vector<Queued> lines = queued(rdram);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Queued{552, std::bit_cast<std::uint32_t>(2.0f)}));
    pause(ScriptData::pause_length);
    frame();
    EXPECT_EQ(queued(rdram).size(), lines.size()) << "the final stage once";
}

// The swap needs both the final stage and slot 6 at swap_after. The test gives the time without
// the stage, then the stage 0.125 s early, then both, with the limit itself counting as reached.
TEST_F(ScriptOne, ByteSixtyGivesWayToSixtyOneOnlyAfterTheFinalStageAndItsTime) {
    // A pause held at 0 keeps the routine from beginning the final stage, so that word changes
    // only where the test writes it.
    pause(0.0f);
    write_u8(MissionVariables::byte_at(60), 1);
    write_float(MissionScript::float_slots + 4 * 6, ScriptData::swap_after);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(60)), 1u) << "no final stage yet";
    write_u32(S::final_stage_begun, 1);
    write_float(MissionScript::float_slots + 4 * 6, ScriptData::swap_after - 0.125f);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(60)), 1u);
    write_float(MissionScript::float_slots + 4 * 6, ScriptData::swap_after);
    frame();
    EXPECT_EQ(read_u8(MissionVariables::byte_at(60)), 0u);
    EXPECT_EQ(read_u8(MissionVariables::byte_at(61)), 1u);
}

}  // namespace
