// Script 4's per-frame routine called on its own: one guard word lets only
// the first of its three losses act in a mission, whichever byte raised
// it; the goal's test keeps no guard and asks again on every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mission_frame/mission_frame.h"
#include "mission_scripts/mission_scripts.h"
#include "mission_scripts/tests/script_bench.h"
#include "mission_scripts/tests/script_fixture.h"

namespace {

using namespace translated::records;
using namespace mission_scripts_test;
using S = MissionScriptFour;

constexpr std::uint32_t loss_bit = CameraGlobals::event_end_first, goal_bit = CameraGlobals::event_end_second;

// The guard word, the loss bytes and word 22 live in game memory, so they carry over from one call
// of the routine to the next until a test writes them again.
class ScriptFour : public ScriptBench {
protected:
    void SetUp() override {
        ScriptBench::SetUp();
        if (HasFatalFailure()) return;
        // The script's set-up runs first and the clearing follows, so a request or line left by
        // the set-up cannot be counted as the per-frame routine's.
        call_at(script_4.set_up);
        clear();
    }
    // Guard and mission variables are left as they are, which lets a second call meet the state
    // the first one made.
    void clear() {
        write_u32(CameraGlobals::mission_event_flags, 0);
        open_speech(rdram);
    }
    void frame() { per_frame(ovl0_func_800F48C8); }
};

constexpr std::uint32_t half = 0x3F000000u;  // 0.5f

TEST_F(ScriptFour, EachLossActsAloneAndGuardsTheOthers) {
    struct Case {
        std::uint32_t byte;
        std::vector<Queued> lines;
    };
    // Each pair is a clip and the raw bits of its wait, so {331, half} is clip 331 after 0.5 s and
    // a plain 0 is 0.0f.
    const Case cases[] = {{4, {{320, 0}, {331, half}}}, {18, {{567, 0}, {6, 0}, {93, half}}}, {21, {{86, 0}, {93, half}}}};
    for (const Case& k : cases) {
        // The cases share one fixture: without this reset the second case would find the guard
        // still at 1 and raise nothing.
        write_u32(S::loss_guard, 0);
        for (std::uint32_t n : {4u, 18u, 21u}) write_u8(MissionVariables::byte_at(n), 0);
        clear();
        write_u8(MissionVariables::byte_at(k.byte), 1);
        frame();
        EXPECT_EQ(read_u32(S::loss_guard), 1u) << k.byte;
        EXPECT_EQ(requests(), loss_bit) << k.byte;
        EXPECT_EQ(queued(rdram), k.lines) << k.byte;
        // Every loss byte set now: the guard holds them all.
        for (std::uint32_t n : {4u, 18u, 21u}) write_u8(MissionVariables::byte_at(n), 1);
        clear();
        frame();
        EXPECT_EQ(requests(), 0u) << k.byte;
        EXPECT_TRUE(queued(rdram).empty()) << k.byte;
    }
}

TEST_F(ScriptFour, TheGoalAsksOnEveryCallWhileWordTwentyTwoIsPositive) {
    write_u32(MissionVariables::word_at(22), 1);
    for (int call = 0; call < 3; ++call) {
        clear();
        // Flag n is bit n - 1, so flags 2, 3 and 4 make 2 + 4 + 8 = 0x0E; zeroing the byte before
        // each call proves that this call set them.
        write_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a, 0);
        frame();
        EXPECT_EQ(requests(), goal_bit) << call;
        EXPECT_EQ(read_u8(GamePlayState::address + GamePlayState::mission_flag_byte_a), 0x0Eu) << "flags 2, 3 and 4";
        EXPECT_EQ(queued(rdram), (std::vector<Queued>{{7, 0}})) << call;
    }
    write_u32(MissionVariables::word_at(22), 0);
    clear();
    frame();
    EXPECT_EQ(requests(), 0u);
}

// Byte 18 alone queues clips 567, 6 and 93, yet only clip 7 is left here, while both request bits
// survive.
TEST_F(ScriptFour, ALossBesideTheGoalRaisesBothInOneFrame) {
    write_u8(MissionVariables::byte_at(18), 1);
    write_u32(MissionVariables::word_at(22), 3);
    frame();
    EXPECT_EQ(requests(), loss_bit | goal_bit);
    EXPECT_EQ(queued(rdram), (std::vector<Queued>{{7, 0}})) << "the goal's request clears the loss's lines before its own";
}

}  // namespace
