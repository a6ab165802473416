// The phase steps: a result is reported once, and only when the last
// spoken line has ended (through the real speech queue); the pause step
// does nothing; the closing countdown starts its fade in the one frame
// that crosses the fade's moment and ends the run loop once it runs out.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using translated::section_overlay0;
using translated::testing::MissionTest;
using translated::testing::StandIns;
using M = MissionFrame;

constexpr std::uint32_t result_at = GamePlayState::address + GamePlayState::mission_result;
constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;

class Phases : public MissionTest {
protected:
    void add_stand_ins(StandIns& s) override {
        s.add({"WIPE", screen_wipe_entry, section_overlay0, 0, {{0, 4}}, {}, {}, {}});
    }
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        // An empty speech queue with no voice playing.
        for (std::uint32_t i = 0; i < SpeechState::size; i += 4) write_u32(SpeechState::address + i, 0);
        for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) write_u32(SpeechState::slot_id(s), 0xFFFFFFFFu);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        write_u8(result_at, 0);
        write_u32(requests, 0x100);
        write_u8(M::phase_step, 0);
        write_u32(mission_flags, 0x200);
        write_float(M::closing_fade_at, 1.0f);
    }
    void step(GeneratedFunction* fn, float frame_step = 0.25f) {
        mips::set_fpr_s(&ctx, 12, frame_step);
        call_game(fn);
    }
};

struct ResultCase {
    const char* name;
    GeneratedFunction* step;
    std::uint32_t result;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultWait : public Phases, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultWait, ReportsOnceTheLastLineHasEndedAndOnlyOnce) {
    const ResultCase& c = GetParam();
    write_u8(SpeechState::field(SpeechState::write_index), 1);  // a line still queued
    step(c.step);
    EXPECT_EQ(read_u8(result_at), 0);
    EXPECT_EQ(read_u32(requests), 0x100u);
    EXPECT_EQ(read_u8(M::phase_step), 0);
    write_u8(SpeechState::field(SpeechState::read_index), 1);
    step(c.step);
    EXPECT_EQ(read_u8(result_at), c.result);
    EXPECT_EQ(read_u32(requests), 0x101u);
    EXPECT_EQ(read_u8(M::phase_step), 1);
    write_u32(requests, 0x100);
    write_u8(result_at, 0);
    step(c.step);
    EXPECT_EQ(read_u8(result_at), 0) << "reported once";
    EXPECT_EQ(read_u32(requests), 0x100u);
    EXPECT_EQ(read_u8(M::phase_step), 1);
}

const ResultCase result_cases[] = {
    {"phase_3", ovl0_func_800ED708, M::result_first},
    {"phase_4", ovl0_func_800ED6AC, M::result_second},
};

INSTANTIATE_TEST_SUITE_P(Phases, ResultWait, ::testing::ValuesIn(result_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Phases, ThePauseStepChangesNothing) {
    write_float(M::phase_timer, 3.0f);
    step(ovl0_func_800ED764);
    EXPECT_EQ(read_float(M::phase_timer), 3.0f);
    EXPECT_EQ(read_u32(mission_flags), 0x200u);
    EXPECT_TRUE(stand_ins.log().empty());
}

TEST_F(Phases, TheClosingFadeStartsOnlyInTheFrameThatCrossesItsMoment) {
    write_float(M::phase_timer, 1.6f);
    std::vector<int> wipes;
    for (int frame = 0; frame < 6; ++frame) {
        stand_ins.clear();
        step(ovl0_func_800ED76C, 0.25f);  // 1.35, 1.1, 0.85 (crossed), 0.6, 0.35, 0.1
        for (const auto& c : stand_ins.log()) {
            EXPECT_EQ(c.name, "WIPE");
            EXPECT_EQ(c.a[1], std::bit_cast<std::uint32_t>(2.0f));
            EXPECT_EQ(c.records[0], (std::vector<std::uint8_t>{0, 0, 0, 255})) << "black, opaque";
            wipes.push_back(frame);
        }
    }
    EXPECT_EQ(wipes, std::vector<int>{2});
    EXPECT_EQ(read_u32(mission_flags), 0x200u) << "0.1 left";
}

TEST_F(Phases, ATimerLandingOnTheMomentFadesThereAndNotAgain) {
    write_float(M::phase_timer, 1.25f);
    step(ovl0_func_800ED76C, 0.25f);  // to exactly 1.0: not above the moment
    EXPECT_EQ(stand_ins.log().size(), 1u);
    stand_ins.clear();
    step(ovl0_func_800ED76C, 0.25f);
    EXPECT_TRUE(stand_ins.log().empty());
}

TEST_F(Phases, TheCountdownEndsTheRunLoopOnlyBelowZero) {
    write_float(M::phase_timer, 0.5f);
    step(ovl0_func_800ED76C, 0.5f);
    EXPECT_EQ(read_float(M::phase_timer), 0.0f);
    EXPECT_EQ(read_u32(mission_flags), 0x200u) << "zero is not below zero";
    step(ovl0_func_800ED76C, 0.5f);
    EXPECT_EQ(read_float(M::phase_timer), -0.5f);
    EXPECT_EQ(read_u32(mission_flags), 0x200u | mission_flag_leave);
}

}  // namespace
