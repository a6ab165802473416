// The tear-down's first step in the cameras' world: the elapsed time kept
// in whole units, against the game compiler's own conversion run under
// qemu, in place before the music's fade-out starts (each case ends there,
// in a child process).
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/translated/call_recorder.h"
#include "mission_frame/mission_frame.h"
#include "mission_frame/tests/mips/mission_frame_reference_cases.h"
#include "mission_frame/tests/mission_world.h"

namespace {

using namespace translated::records;
using namespace mission_frame_test;
using translated::testing::CallRecorder;

class TearDownStart : public aesk_testing::MipsReferenceTest<MissionWorld> {
protected:
    TearDownStart() : MipsReferenceTest(QEMU_MIPS, MISSION_FRAME_REFERENCE_ELF, "the mission frame's") {}

    // In a child process: the tear-down until `stop_at` is entered, where
    // `report` gives the line the child prints before it ends 0.
    void expect_until(std::string_view stop_at, const std::function<std::string(const std::vector<std::string>&)>& report,
                      const std::string& expected) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                std::vector<std::string> seen;
                CallRecorder recorder(rdram, ctx);
                recorder.entered = [&](std::string_view name) {
                    if (name == stop_at) {
                        std::fprintf(stderr, "%s\n", report(seen).c_str());
                        std::_Exit(0);
                    }
                    seen.emplace_back(name);
                };
                recorder.trace(true);
                call(ovl0_func_800ED590);
                std::fprintf(stderr, "the tear-down ended without %s\n", std::string(stop_at).c_str());
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(0), expected);
    }
    static std::string hex(std::uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", v);
        return text;
    }
};

// The whole units are kept before anything is released: they are in place
// when the music's fade-out starts.
TEST_F(TearDownStart, TheElapsedTimeIsKeptAsTheCompilersConversionKeepsIt) {
    for (int i = 0; i < ELAPSED_CASE_COUNT; ++i) {
        write_u32(M::mission_elapsed, elapsed_cases[i]);
        const std::string expected = "whole=" + hex(ref("whole" + std::to_string(i)));
        expect_until("ovl0_func_800E0C70", [this](const std::vector<std::string>&) {
            return "whole=" + hex(read_u32(M::mission_elapsed_whole));
        }, expected);
    }
}

TEST_F(TearDownStart, TheTableOfTheKeptTimes) {
    EXPECT_EQ(ref("whole0"), 5940u) << "6000.7 is held at the most";
    EXPECT_EQ(ref("whole1"), 5940u) << "5940.9 loses its fraction";
    EXPECT_EQ(ref("whole2"), 12u) << "12.99 goes toward zero";
    EXPECT_EQ(ref("whole3"), 5940u);
    EXPECT_EQ(ref("whole4"), 0u);
}

}  // namespace
