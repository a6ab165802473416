// A loop asked to end before its first frame draws nothing and only takes
// the display's frame back; the set-up holds the progress record's bytes to
// the tables they index before it builds anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string_view>
#include <string>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_frame/mission_frame.h"
#include "records/game_progress.h"
#include "records/mission_core.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::MissionTest;
using M = MissionFrame;

class FrameLoop : public MissionTest {};

TEST_F(FrameLoop, ALoopAskedToEndBeforeItsFirstFrameOnlyTakesTheDisplaysFrameBack) {
    write_u32(mission_flags, mission_flag_leave);
    write_u32(GameProgress::address + GameProgress::flags, 0);
    write_u32(M::blank_frames, 0);
    write_u32(game_frame_counter, 7);
    CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    call_game(ovl0_func_800EC264);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front().name, "ovl0_func_800EC264");
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].name, "func_8000A2A4") << "the hand-over is the loop's one call";
    EXPECT_TRUE(recorder.named({"func_80009F70", "func_80035CAC", "func_80009E3C", "func_8000A3A8"}).empty());
    EXPECT_EQ(read_u32(M::blank_frames), M::first_blank_frames);
    EXPECT_EQ(read_u32(game_frame_counter), 7u) << "no frame was counted";
}


// The progress record's bytes are held to the tables they index before
// anything is built: the last entry of each sets up, one past stops the
// set-up naming the byte and its value.
struct BoundsCase {
    const char* name;
    std::uint32_t selection, mission, setting;
    const char* message;  // none: the set-up goes on to build the task system
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class SetUpBounds : public MissionTest, public ::testing::WithParamInterface<BoundsCase> {};

// Entering the first service's set-up ends the child process well: the
// bounds let the set-up go on.
void exit_at_the_first_service(const char* name) {
    if (std::string_view(name) == "func_80035930") {
        std::fprintf(stderr, "the set-up went on to the task system\n");
        std::_Exit(0);
    }
}

TEST_P(SetUpBounds, TheProgressBytesAreHeldToTheirTables) {
    const BoundsCase& c = GetParam();
    write_u8(GameProgress::address + GameProgress::scene_variant, c.selection);
    write_u8(GameProgress::address + GameProgress::mission_index, c.mission);
    write_u8(GameProgress::address + GameProgress::mission_setting, c.setting);
    write_u32(GameProgress::address + GameProgress::flags, 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (c.message == nullptr) {
        EXPECT_EXIT(
            {
                vantor::install_function_trace_hook(exit_at_the_first_service);
                vantor::function_trace_mode = 1;
                call_game(ovl0_func_800EBE10);
            },
            ::testing::ExitedWithCode(0), "the set-up went on to the task system");
    } else {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                call_game(ovl0_func_800EBE10);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, SetUpBounds,
    ::testing::Values(BoundsCase{"LastOfEach", 8, 23, 3, nullptr}, BoundsCase{"FirstOfEach", 0, 0, 0, nullptr},
                      BoundsCase{"SelectionNine", 9, 0, 0, "ovl0_func_800EBE10: a player selection past the selection tables: 0x00000009"},
                      BoundsCase{"MissionTwentyFour", 0, 24, 0, "ovl0_func_800EBE10: a mission number past the missions: 0x00000018"},
                      BoundsCase{"SettingFour", 0, 0, 4, "ovl0_func_800EBE10: a mission setting past the settings: 0x00000004"},
                      BoundsCase{"ByteAtItsMost", 255, 0, 0, "a player selection past the selection tables: 0x000000FF"}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

}  // namespace
