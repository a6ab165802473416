// Script 3's per-frame routine called on its own: the warnings and the loss
// at the first frame out of their pause, the steps that run through the
// pause, the branch chosen once from the game's generator (the draws taken
// from the generator's model), the stages of timers 1 and 2, and the
// announcement of a branch with the list of bytes it clears.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/shell_output.h"
#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"
#include "records/addresses.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptThree;

// Masks for the bits that the tests look for in the requests: the first for the loss, the second
// for the goal.
constexpr std::uint32_t loss_bit = CameraGlobals::event_end_first, goal_bit = CameraGlobals::event_end_second;

// Runs the script's real set-up once per test, then lets a test place bytes, words and timers by
// hand and call the per-frame routine one frame at a time.
class ScriptThree : public ScriptBench {
protected:
    void SetUp() override {
        ScriptBench::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before the script is called.
        if (HasFatalFailure()) return;
        call_at(script_3.set_up);
        // Cleared after the set-up, so that a request bit seen by a test was raised by the test's
        // own frames.
        write_u32(CameraGlobals::mission_event_flags, 0);
        open_speech(rdram);
    }
    void frame() { per_frame(ovl0_func_800F3AB4); }
    // The value is cut to 8 bits before it is stored.
    void byte(std::uint32_t n, std::uint32_t v) { write_u8(MissionVariables::byte_at(n), static_cast<std::uint8_t>(v)); }
    std::uint32_t byte(std::uint32_t n) const { return read_u8(MissionVariables::byte_at(n)); }
    // Timers are consecutive 4-byte floats, so timer 7 lies 28 bytes past the first slot. Nothing
    // here advances them: tests write the time they need.
    void timer(std::uint32_t n, float v) { write_float(MissionScript::float_slots + 4 * n, v); }
    std::vector<Queued> lines() { return queued(rdram); }
};

TEST_F(ScriptThree, WarningAPausesThenTheLossComesWhateverTheBranchHolds) {
    byte(2, 1);
    byte(8, 1);
    // A value other than 0, so that the check below proves the warning restarts timer 7, which
    // measures the pause.
    timer(7, 9.0f);
    frame();
    EXPECT_EQ(byte(100), 1u);
    EXPECT_EQ(byte(101), 1u);
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 7), 0.0f);
    EXPECT_EQ(lines(), (std::vector<Queued>{{85, 0}}));
    EXPECT_EQ(requests() & loss_bit, 0u) << "the warning's frame ends the routine";
    // The branch's bytes are gone, the pause still holds: no loss yet.
    byte(2, 0);
    byte(8, 0);
    // Byte 100 still records the warning, so the loss is due and only the unfinished pause holds
    // it back.
    timer(7, ScriptData::warning_pause - 0.25f);
    frame();
    EXPECT_EQ(requests() & loss_bit, 0u);
    EXPECT_EQ(byte(101), 1u);
    timer(7, ScriptData::warning_pause);
    frame();
    EXPECT_EQ(byte(101), 0u) << "the pause ends at its length exactly";
    EXPECT_EQ(requests() & loss_bit, loss_bit);
    EXPECT_TRUE(lines().empty()) << "the loss clears the queue, and no warning follows";
}

// Word 40 alone brings this warning. It is recorded in byte 109 rather than 100, but shares byte
// 101 and timer 7 for the pause.
TEST_F(ScriptThree, WarningBOnWordFortyPausesThenTheLossComes) {
    write_u32(MissionVariables::word_at(40), 1);
    frame();
    EXPECT_EQ(byte(109), 1u);
    EXPECT_EQ(byte(101), 1u);
    EXPECT_EQ(lines(), (std::vector<Queued>{{86, 0}}));
    EXPECT_EQ(requests() & loss_bit, 0u);
    timer(7, ScriptData::warning_pause);
    frame();
    EXPECT_EQ(requests() & loss_bit, loss_bit);
    EXPECT_TRUE(lines().empty()) << "the loss clears the queue, and no warning follows";
}

TEST_F(ScriptThree, AWarningWaitsWhileTheBranchHasReachedItsEnd) {
    // Byte 99 set: the branch is over, its warning no longer given.
    byte(1, 1);
    // Byte 7 is to branch 1 what byte 8 is to branch 2, so without byte 99 these two bytes would
    // call for the warning.
    byte(7, 1);
    byte(99, 1);
    frame();
    EXPECT_EQ(byte(100), 0u);
    EXPECT_EQ(byte(101), 0u);
}

TEST_F(ScriptThree, ThePauseHoldsOnlyTheWarnings) {
    byte(101, 1);
    timer(7, 0.0f);
    byte(100, 1);  // a warning given: the loss waits for the pause
    byte(128, 1);
    // These bytes make the goal due in the same frame as the pending loss, which shows that the
    // pause stops one and not the other.
    for (std::uint32_t n : {31u, 32u, 33u, 99u}) byte(n, 1);
    frame();
    EXPECT_EQ(requests() & loss_bit, 0u);
    EXPECT_EQ(requests() & goal_bit, goal_bit) << "the goal's step runs through the pause";
    EXPECT_EQ(byte(127), 1u) << "and the branch choice";
    // No seed is set here, so any of the three branches may be chosen; the sum only requires that
    // exactly one was.
    EXPECT_EQ(byte(1) + byte(2) + byte(3), 1u);
    EXPECT_EQ(byte(101), 1u);
}

// The draws the generator's model gives from a seed.
std::vector<std::uint32_t> model_draws(std::uint32_t seed, int count) {
    // The model prints one hexadecimal draw per line and then a line starting with "seed". The
    // environment variable keeps Python from writing cache files.
    std::istringstream out(aesk_testing::checked_shell_output("PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(AESK_GAME_RANDOM) + " " +
                                                              std::to_string(seed) + " " + std::to_string(count)));
    std::vector<std::uint32_t> draws;
    // Searching backwards from position 0 can match only at the start of the line, so this stops
    // at the closing "seed" line. A line that is not hexadecimal makes stoul throw.
    for (std::string l; std::getline(out, l) && l.rfind("seed", 0) != 0;) draws.push_back(std::stoul(l, nullptr, 16));
    return draws;
}

TEST_F(ScriptThree, TheBranchIsTheGeneratorsDrawModThreeChosenOnce) {
    bool seen[3] = {};
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<std::uint32_t> draws = model_draws(seed, 1);
        // Must be fatal, because the next line reads the first draw.
        ASSERT_EQ(draws.size(), 1u);
        // The remainder counts from 0 and the branch bytes from 1: a draw of 17 leaves 2 and so
        // selects byte 3.
        const std::uint32_t r = draws[0] % 3;
        seen[r] = true;
        // The mission is not rebuilt between seeds, so the last choice and its byte 127 must be
        // cleared or no new draw would be made.
        for (std::uint32_t n : {1u, 2u, 3u, 127u}) byte(n, 0);
        write_u32(random_seed, seed);
        byte(128, 1);
        frame();
        for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(byte(i), i == r + 1 ? 1u : 0u) << "seed " << seed << " byte " << i;
        EXPECT_EQ(byte(127), 1u);
        // A draw changes the seed word, so an unchanged word after another frame shows that the
        // generator was left alone.
        const std::uint32_t after = read_u32(random_seed);
        frame();
        EXPECT_EQ(read_u32(random_seed), after) << "no second draw";
        EXPECT_EQ(byte(1) + byte(2) + byte(3), 1u);
    }
    // Guards the test itself: seeds that missed a branch would leave that branch unchecked.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "the seeds reach every branch";
}

TEST_F(ScriptThree, NoChoiceWithoutByte128) {
    write_u32(random_seed, 5);
    frame();
    EXPECT_EQ(read_u32(random_seed), 5u);
    EXPECT_EQ(byte(127), 0u);
}

TEST_F(ScriptThree, TimerOneSetsEveryActiveBranchsStageInOneFrameThenNeverAgain) {
    for (std::uint32_t i = 1; i <= 3; ++i) byte(i, 1);
    byte(8, 1);  // branch 2 has been warned of: its stage is not set
    // Without byte 100, byte 8 would bring the warning, which ends the routine for that frame. The
    // running pause set next holds back the loss.
    byte(100, 1);  // ... and its warning given already
    byte(101, 1);
    timer(7, 0.0f);
    timer(1, ScriptData::first_stage_after);
    // Starting from all ones makes a cleared bit visible: 0xFF becomes 0xFB, so only the bit worth
    // 4 is cleared.
    write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b, 0xFF);
    frame();
    EXPECT_EQ(byte(21), 1u);
    EXPECT_EQ(byte(22), 0u);
    EXPECT_EQ(byte(23), 1u);
    EXPECT_EQ(byte(59), 1u);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_b), 0xFBu);
    // Removes the earlier results and branch 2's block, which leaves byte 59 as the reason no
    // stage is set again.
    byte(21, 0);
    byte(23, 0);
    byte(8, 0);
    frame();
    EXPECT_EQ(byte(21) + byte(22) + byte(23), 0u) << "byte 59 blocks the step";
}

TEST_F(ScriptThree, TimerTwoSetsTheStageOfEachActiveBranch) {
    // Branch 2 stays inactive as the control. Timer 2 sets byte 10 plus the branch number, where
    // timer 1 sets 20 plus it.
    byte(1, 1);
    byte(3, 1);
    timer(2, ScriptData::second_stage_after - 0.125f);
    frame();
    EXPECT_EQ(byte(11) + byte(13) + byte(60), 0u);
    timer(2, ScriptData::second_stage_after);
    frame();
    EXPECT_EQ(byte(11), 1u);
    EXPECT_EQ(byte(12), 0u);
    EXPECT_EQ(byte(13), 1u);
    EXPECT_EQ(byte(60), 1u);
}

TEST_F(ScriptThree, ABranchIsAnnouncedOnceAndClearsTheListedBytes) {
    byte(2, 1);
    byte(99, 1);
    // Byte 71 sits between two listed bytes, so clearing the whole range instead of the list would
    // fail.
    for (std::uint32_t n : {70u, 71u, 72u}) byte(n, 1);
    frame();
    EXPECT_EQ(read_u32(S::announced_at(2)), 1u);
    EXPECT_EQ(read_u32(S::announced_at(1)) + read_u32(S::announced_at(3)), 0u);
    // Each branch has its own camera name, one stride apart: branch 2 is one stride past the
    // first.
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), S::announcement_camera + S::camera_stride);
    EXPECT_EQ(requests() & CameraGlobals::event_scripted_camera, CameraGlobals::event_scripted_camera);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a) & 2u, 2u);
    EXPECT_EQ(byte(70), 0u);
    EXPECT_EQ(byte(71), 1u) << "not listed";
    EXPECT_EQ(byte(72), 0u);
    // Wiping the name makes a second announcement show, since it would write the name again.
    write_u32(CameraGlobals::scripted_camera_name, 0);
    frame();
    EXPECT_EQ(read_u32(CameraGlobals::scripted_camera_name), 0u) << "announced once";
}

TEST_F(ScriptThree, ABranchCompletesOnceItsEndIsReached) {
    byte(3, 1);
    byte(6, 1);
    byte(99, 1);
    // Both timers start above 0 so that their reset on completion can be seen.
    timer(1, 1.0f);
    timer(2, 1.0f);
    frame();
    EXPECT_EQ(byte(31), 1u);
    EXPECT_EQ(byte(102), 1u);
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 1), 0.0f);
    EXPECT_EQ(read_float(MissionScript::float_slots + 4 * 2), 0.0f);
    EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a) & 1u, 1u);
    EXPECT_EQ(requests() & goal_bit, 0u) << "byte 33 is still 0";
    // Byte 33 is set by hand to supply what the goal still lacked after the first frame.
    byte(33, 1);
    frame();
    EXPECT_EQ(requests() & goal_bit, goal_bit);
}

}  // namespace
