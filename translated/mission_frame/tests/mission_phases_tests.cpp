// The phase steps: the re-entry waits, tells the player's task, waits
// again and resumes play through its neighbours in order; the pause button asks for the pause only when the
// player may pause, the debug position text is formatted as the host does
// and cut to its 92 bytes; a result is reported once, and only when the last
// spoken line has ended (through the real speech queue); the pause step
// does nothing; the closing countdown starts its fade in the one frame
// that crosses the fade's moment and ends the run loop once it runs out.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "mission_frame/mission_frame.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"
#include "records/game_tasks.h"
#include "records/object_state_record.h"
#include "records/speech_queue.h"
#include "records/textures.h"
#include "sdk/sdk_format.h"

namespace {

using namespace translated::records;
using translated::section_overlay0;
using translated::testing::MissionTest;
using translated::testing::StandIns;
using M = MissionFrame;

// One byte. The fixture clears it to 0 before each test, so a non-zero value there means the step
// under test has reported a result.
constexpr std::uint32_t result_at = GamePlayState::address + GamePlayState::mission_result;
// A word of request bits. It starts at 0x100 rather than 0, so the expected 0x101 and 0x110 show
// that a step adds its own bit and keeps those already set.
constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;

// The state the phase tests share: step counter 0, no result, a silent speech queue and the fade's
// moment at 1.0. Derived fixtures must call this SetUp first and stop if it failed fatally,
// because they overwrite parts of what it plants.
class Phases : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        if (HasFatalFailure()) return;
        // No HUD controller: the wipe's message reaches no task.
        write_u16(HudGlobals::task_handle, no_task);
        // An empty speech queue with no voice playing.
        for (std::uint32_t i = 0; i < SpeechState::size; i += 4) write_u32(SpeechState::address + i, 0);
        // Slot ids are counted from 1, so the loop runs up to and including slot_count. All ones
        // marks a slot with no voice; the zeroes used for the rest of the state would not do here.
        for (std::uint32_t s = 1; s <= SpeechState::slot_count; ++s) write_u32(SpeechState::slot_id(s), 0xFFFFFFFFu);
        write_u8(SpeechState::field(SpeechState::free_entries), SpeechRequest::count);
        write_u8(result_at, 0);
        write_u32(requests, 0x100);
        write_u8(M::phase_step, 0);
        // An unrelated bit, so that a test can tell a step that sets the leave flag from one that
        // overwrites the whole word.
        write_u32(mission_flags, 0x200);
        write_float(M::closing_fade_at, 1.0f);
    }
    // Runs one frame of a phase step, with the frame's length in f12, where the calling convention
    // puts a first float argument. Quarters and halves are exact in binary, so tests can compare
    // timers that start on such values with plain equality.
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

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the struct's raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultWait : public Phases, public ::testing::WithParamInterface<ResultCase> {};

// Three calls on the same state: a line pending, the line finished, and the result already
// reported. The phase step byte carries over between them, and it is what keeps the third call
// quiet.
TEST_P(ResultWait, ReportsOnceTheLastLineHasEndedAndOnlyOnce) {
    const ResultCase& c = GetParam();
    write_u8(SpeechState::field(SpeechState::write_index), 1);  // a line still queued
    step(c.step);
    EXPECT_EQ(read_u8(result_at), 0);
    EXPECT_EQ(read_u32(requests), 0x100u);
    EXPECT_EQ(read_u8(M::phase_step), 0);
    // The queue is empty when the read index equals the write index. Moving it from 0 to 1 catches
    // up with the one queued line, and the next call may report.
    write_u8(SpeechState::field(SpeechState::read_index), 1);
    step(c.step);
    EXPECT_EQ(read_u8(result_at), c.result);
    EXPECT_EQ(read_u32(requests), 0x101u);
    EXPECT_EQ(read_u8(M::phase_step), 1);
    // The request word and the result go back to their starting values but the phase step stays at
    // 1, so a second report would show up in either of them.
    write_u32(requests, 0x100);
    write_u8(result_at, 0);
    step(c.step);
    EXPECT_EQ(read_u8(result_at), 0) << "reported once";
    EXPECT_EQ(read_u32(requests), 0x100u);
    EXPECT_EQ(read_u8(M::phase_step), 1);
}

// Both steps follow the same wait and differ in the result they write, so one test body serves the
// two.
const ResultCase result_cases[] = {
    {"phase_3", ovl0_func_800ED708, M::result_first},
    {"phase_4", ovl0_func_800ED6AC, M::result_second},
};

// The case name becomes part of the test's name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Phases, ResultWait, ::testing::ValuesIn(result_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The call still passes a frame step of 0.25, so an unchanged 3.0 proves that this phase does not
// count its timer down.
TEST_F(Phases, ThePauseStepChangesNothing) {
    write_float(M::phase_timer, 3.0f);
    step(ovl0_func_800ED764);
    EXPECT_EQ(read_float(M::phase_timer), 3.0f);
    EXPECT_EQ(read_u32(mission_flags), 0x200u);
    EXPECT_TRUE(stand_ins.log().empty());
}

// The fade belongs to the frame whose timer goes from above 1.0 to 1.0 or less. From 1.6 that is
// the third frame, index 2, where 1.1 becomes 0.85.
TEST_F(Phases, TheClosingFadeStartsOnlyInTheFrameThatCrossesItsMoment) {
    write_float(M::phase_timer, 1.6f);
    std::vector<int> wipes;
    for (int frame = 0; frame < 6; ++frame) {
        // Planted anew in each frame, so the black read back below must have been written by that
        // same frame's step and not left by an earlier one.
        write_u32(HudGlobals::flash_colour, 0x11223344u);
        // A fresh recorder for each pass ties a recorded wipe to its frame number.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        step(ovl0_func_800ED76C, 0.25f);  // 1.35, 1.1, 0.85 (crossed), 0.6, 0.35, 0.1
        for (const auto& c : recorder.named({"ovl0_func_800B58A8"})) {
            // The float travels in an integer register, so its bit pattern is compared, not a
            // converted value.
            EXPECT_EQ(c.a[1], std::bit_cast<std::uint32_t>(2.0f));
            std::vector<std::uint8_t> colour;
            for (std::uint32_t b = 0; b < 4; ++b) colour.push_back(read_u8(HudGlobals::flash_colour + b));
            EXPECT_EQ(colour, (std::vector<std::uint8_t>{0, 0, 0, 255})) << "black, opaque";
            wipes.push_back(frame);
        }
    }
    // This also guards the checks inside the loop, which would be skipped without notice if the
    // wipe were never called.
    EXPECT_EQ(wipes, std::vector<int>{2});
    EXPECT_EQ(read_u32(mission_flags), 0x200u) << "0.1 left";
}

// The boundary case: 1.25 less 0.25 is exactly 1.0 and counts as crossed. The next frame starts at
// 1.0, which is no longer above the moment, so 0.75 brings no second fade.
TEST_F(Phases, ATimerLandingOnTheMomentFadesThereAndNotAgain) {
    write_float(M::phase_timer, 1.25f);
    translated::testing::CallRecorder recorder(rdram, ctx);
    recorder.trace(true);
    step(ovl0_func_800ED76C, 0.25f);  // to exactly 1.0: not above the moment
    EXPECT_EQ(recorder.named({"ovl0_func_800B58A8"}).size(), 1u);
    recorder.calls.clear();
    step(ovl0_func_800ED76C, 0.25f);
    EXPECT_TRUE(recorder.named({"ovl0_func_800B58A8"}).empty());
}

// The run loop ends on a timer strictly below zero. With steps of 0.5 the timer goes 0.5, 0.0,
// -0.5, and the leave flag joins the existing 0x200 at the last of these.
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

namespace {

// One press of the pad with the three conditions that can refuse the pause: whether the player's
// object is active, whether the cameras are held, and whether the free camera is on.
struct ButtonCase {
    const char* name;
    std::uint16_t buttons;
    std::uint8_t present, hold, free_camera;
    bool asks;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

// Plants the bindings and recognisable old values, so that a refused pause can be checked as
// having changed nothing. The option word is 0, which keeps the position text out of these cases.
class PauseButton : public Phases, public ::testing::WithParamInterface<ButtonCase> {
protected:
    void SetUp() override {
        Phases::SetUp();
        if (HasFatalFailure()) return;
        write_u16(CameraGlobals::camera_button_bindings + M::pause_binding, 0x1000);
        // When the pause is asked for, this mask is added to the pad's lock mask: 0x0001 with
        // 0x0030 gives the 0x0031 expected below.
        write_u16(CameraGlobals::camera_button_bindings + M::closing_binding, 0x0030);
        write_u16(MissionInput::pad_lock_masks, 0x0001);
        write_u8(M::pause_shown, 0);
        write_u32(CameraGlobals::option_words, 0);
        // Neither 0x55 nor 0x66 is a value the pause writes. An accepted press turns the pair into
        // 0 and 29, a refused one leaves both.
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words, 0x55);
        write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words + 4, 0x66);
    }
};

// All five effects are checked in both directions, so a step that refused the pause but still
// locked the pad or touched the object's words would fail.
TEST_P(PauseButton, AsksForThePauseOnlyWhenThePlayerMayPause) {
    const ButtonCase& c = GetParam();
    write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, c.buttons);
    write_u8(ObjectStateRecord::at(0) + ObjectStateRecord::active, c.present);
    write_u8(CameraGlobals::camera_hold_flag, c.hold);
    write_u8(CameraGlobals::free_camera_flag, c.free_camera);
    step(ovl0_func_800EC9AC);
    EXPECT_EQ(read_u32(requests), c.asks ? 0x110u : 0x100u);
    EXPECT_EQ(read_u8(M::pause_shown), c.asks ? 1 : 0);
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), c.asks ? 0x0031 : 0x0001);
    EXPECT_EQ(read_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words), c.asks ? 0u : 0x55u);
    EXPECT_EQ(read_u32(ObjectStateRecord::at(0) + ObjectStateRecord::set_up_words + 4), c.asks ? 29u : 0x66u);
}

// The last three cases each change one condition of the first. In other_buttons, 0x0FFF holds
// every bit below 0x1000, including the closing binding's 0x0030, so those bits must not count as
// the pause button.
const ButtonCase button_cases[] = {
    {"pressed", 0x1000, 1, 0, 0, true},
    {"pressed_with_others", 0xF00F | 0x1000, 1, 0, 0, true},
    {"other_buttons", 0x0FFF, 1, 0, 0, false},
    {"no_player", 0x1000, 0, 0, 0, false},
    {"cameras_held", 0x1000, 1, 1, 0, false},
    {"free_camera", 0x1000, 1, 0, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Phase0, PauseButton, ::testing::ValuesIn(button_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses the same step as the pause button, but with no button down and the position-text option on,
// so the text is what remains to be seen.
class PositionText : public PauseButton {
protected:
    void SetUp() override {
        PauseButton::SetUp();
        if (HasFatalFailure()) return;
        write_u16(CameraGlobals::player_buttons_table + PadCopy::buttons, 0);
        write_u32(CameraGlobals::option_words, option_position_text);
        sdk_test::plant_format_image(rdram);
        const char format[] = "%f %f %f";
        // sizeof counts the terminating zero, so nine bytes are copied and the planted format
        // string is properly ended.
        for (std::uint32_t i = 0; i < sizeof format; ++i) write_u8(M::position_format + i, static_cast<std::uint8_t>(format[i]));
        write_u32(game_frame_counter, 0x01020304u);
    }
    std::string run(float x, float y, float z) {
        write_float(M::position_floats, x);
        write_float(M::position_floats + 4, y);
        write_float(M::position_floats + 8, z);
        // The filler is non-zero, so a missing terminator would give a text of the full 92
        // characters, and an unwritten buffer still reads 0xEE.
        for (std::uint32_t i = 0; i < M::position_text_size; ++i) write_u8(M::position_text + i, 0xEE);
        step(ovl0_func_800EC9AC);
        std::string text;
        for (std::uint32_t i = 0; i < M::position_text_size && read_u8(M::position_text + i) != 0; ++i) {
            text.push_back(static_cast<char>(read_u8(M::position_text + i)));
        }
        return text;
    }
    // The expected text, cut to 91 characters because the last of the 92 bytes holds the
    // terminator. The local buffer of 512 is ample: three floats in this format need less than
    // 150.
    static std::string host(float x, float y, float z) {
        char text[512];
        std::snprintf(text, sizeof text, "%f %f %f", double(x), double(y), double(z));
        return std::string(text).substr(0, M::position_text_size - 1);
    }
};

TEST_F(PositionText, FormatsTheThreeFloatsAsTheHostDoes) {
    EXPECT_EQ(run(1.5f, -2.25f, 1234.0625f), host(1.5f, -2.25f, 1234.0625f));
    // Covers the sign kept on negative zero and a value too small for six decimals, which prints
    // as 0.000000.
    EXPECT_EQ(run(0.0f, -0.0f, 1e-7f), host(0.0f, -0.0f, 1e-7f));
}

// Each number has 39 digits before its point, so the three run far past the buffer. The expected
// text comes from the game's own unbounded routine, not from host().
TEST_F(PositionText, ALongTextIsCutToItsNinetyTwoBytesAndLeavesWhatFollows) {
    const float big = 3.0e38f;
    // The console's own formatting of the three, unbounded, into scratch.
    constexpr std::uint32_t whole_at = 0x80600000u;
    std::uint32_t words[6];
    for (int k = 0; k < 3; ++k) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(double(k == 1 ? -big : big));
        // A double is passed as two words, the high one first, as big-endian MIPS lays it out.
        words[2 * k] = static_cast<std::uint32_t>(bits >> 32);
        words[2 * k + 1] = static_cast<std::uint32_t>(bits);
    }
    // The two pointers and the first double fill the four argument registers, so the other two
    // doubles, words 2 to 5, go on the stack.
    for (int k = 0; k < 4; ++k) set_stack_arg(k, words[2 + k]);
    set_args({whole_at, M::position_format, words[0], words[1]});
    call_game(sprintf_vantor);
    std::string whole;
    for (std::uint32_t i = 0; read_u8(whole_at + i) != 0; ++i) whole.push_back(static_cast<char>(read_u8(whole_at + i)));
    // Makes sure the sample is well over 91 characters; a shorter one would pass without any
    // cutting.
    ASSERT_GT(whole.size(), 3 * 40u) << whole;

    const std::string text = run(big, -big, big);
    EXPECT_EQ(text, whole.substr(0, M::position_text_size - 1));
    EXPECT_EQ(read_u8(M::position_text + M::position_text_size - 1), 0);
    EXPECT_EQ(read_u32(game_frame_counter), 0x01020304u) << "the frame counter beyond the text is untouched";
}

TEST_F(PositionText, WithoutTheOptionNoTextIsWritten) {
    // Another option bit is set instead of none, so the step must test its own bit and not just a
    // non-zero word.
    write_u32(CameraGlobals::option_words, option_debug_colours);
    run(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(read_u8(M::position_text), 0xEE);
}

}  // namespace

namespace {

constexpr std::uint32_t re_entry_mission = 3;
constexpr std::uint32_t hook_vram = 0x800F7100u;
constexpr translated::testing::RegisterUse hook_reads[] = {
    {translated::testing::reg_a0, "as the caller left it"}, {translated::testing::reg_a1, "as the caller left it"},
    {translated::testing::reg_a2, "as the caller left it"}, {translated::testing::reg_a3, "as the caller left it"},
    {translated::testing::reg_f12, "as the caller left it"}};
constexpr translated::testing::RegisterUse hook_sets[] = {{translated::testing::reg_v0, "the hook's result"}};

// A player task, a hook in the mission's routine table and a radar to reset: what the re-entry
// step touches on its way back to play. The two waits are 1.0 and 2.0.
class ReEntry : public Phases {
protected:
    void add_stand_ins(StandIns& s) override {
        Phases::add_stand_ins(s);
        hook_contract_ = translated::testing::StandInContract{hook_vram, "a mission's routine", section_overlay0, hook_reads, 0, hook_sets};
        s.add({"MISSION_HOOK", hook_vram, section_overlay0, 0, {}, {}, {}, {}}, hook_contract_);
    }
    void SetUp() override {
        Phases::SetUp();
        if (HasFatalFailure()) return;
        player_task_ = create(10);
        keep_heap_use();
        // The step finds the player's task through object record 0, so this handle must match
        // player_index 0 for the message to reach the task.
        write_u16(ObjectStateRecord::at(0) + ObjectStateRecord::own_task, static_cast<std::uint16_t>(player_task_));
        write_u16(ObjectListHeads::at(ObjectListHeads::music_zones), no_task);
        write_u8(M::player_index, 0);
        write_u32(mission_number, re_entry_mission);
        write_u32(MissionRoutineTable::at(re_entry_mission, 1), hook_vram);
        write_float(M::re_entry_wait, 1.0f);
        write_float(M::re_entry_end, 2.0f);
        write_u32(CameraGlobals::mission_end_code, M::phase_re_entry);
        write_float(M::phase_timer, 0.0f);
        // The radar the restart re-centres, over a one-cell map.
        for (std::uint32_t i = 0; i < RadarRecord::size; i += 4) write_u32(radar_at + i, 0);
        write_u32(RadarRecord::pointer, radar_at);
        // Any target other than no_target will do; the test later reads this field to see that the
        // restart reset it.
        write_u16(radar_at + RadarRecord::target, 3);
        auto grid = translated::testing::GroundGrid::distinct(1, 1);
        grid.cells_at = radar_at + 0x1000;
        grid.tiles_at = radar_at + 0x1100;
        translated::testing::plant_ground_grid(rdram, grid);
        write_u16(texture_slot_count, 0);
        // Comes last, so that messages sent while the fixture was being built are not counted as
        // the step's.
        deliveries.clear();
    }
    static constexpr std::uint32_t radar_at = 0x80680000u;
    // Reading also empties the list, including deliveries to other tasks, so each call answers for
    // the time since the one before.
    std::vector<std::uint32_t> messages_to_player() {
        std::vector<std::uint32_t> m;
        for (const Delivery& d : deliveries) {
            if (d.task == player_task_) m.push_back(d.message);
        }
        deliveries.clear();
        return m;
    }
    std::uint32_t player_task_ = 0;
    translated::testing::StandInContract hook_contract_;
};

TEST_F(ReEntry, WaitsTellsThePlayersTaskWaitsAgainThenResumesPlay) {
    step(ovl0_func_800ED810, 0.5f);
    step(ovl0_func_800ED810, 0.5f);  // 1.0: not above the wait
    EXPECT_EQ(read_u8(M::phase_step), 0);
    step(ovl0_func_800ED810, 0.5f);  // 1.5
    EXPECT_EQ(read_u8(M::phase_step), 1);
    EXPECT_TRUE(messages_to_player().empty()) << "the step only moves on in that frame";
    step(ovl0_func_800ED810, 0.5f);
    EXPECT_EQ(messages_to_player(), std::vector<std::uint32_t>{M::re_entry_message});
    EXPECT_EQ(read_u8(M::phase_step), 2);
    EXPECT_EQ(read_float(M::phase_timer), 0.0f);
    stand_ins.clear();
    for (int frame = 0; frame < 3; ++frame) step(ovl0_func_800ED810, 0.5f);  // 1.5
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_EQ(read_u32(CameraGlobals::mission_end_code), M::phase_re_entry);
    std::vector<std::string> order;
    {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        step(ovl0_func_800ED810, 0.5f);  // 2.0: at least the end
        for (const auto& c : recorder.named({"ovl0_func_800B5878", "ovl0_func_800B8BB8", "ovl0_func_800E1674",
                                             "ovl0_func_800DE89C", "func_8005C270", "func_8005C3E0"})) {
            order.push_back(c.name);
        }
    }
    // The hook ran once and was given no arguments. The log was cleared before the second wait, so
    // the call belongs to the resuming frame.
    EXPECT_EQ(stand_ins.trace(0), (std::vector<std::string>{"MISSION_HOOK()"}));
    EXPECT_EQ(order, (std::vector<std::string>{"ovl0_func_800B5878", "ovl0_func_800B8BB8", "ovl0_func_800E1674",
                                               "ovl0_func_800DE89C", "func_8005C270", "func_8005C3E0"}));
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(radar_at + RadarRecord::target)), RadarRecord::no_target)
        << "the restart re-centred the radar";
    EXPECT_EQ(read_u32(CameraGlobals::mission_end_code), M::phase_play);
    EXPECT_TRUE(messages_to_player().empty());
}

// Step 3 is past the last one the phase handles: the timer still goes from 0 to 0.5, but no
// message is sent and the hook is not run.
TEST_F(ReEntry, AnyOtherStepOnlyCountsTheTimer) {
    write_u8(M::phase_step, 3);
    step(ovl0_func_800ED810, 0.5f);
    EXPECT_EQ(read_float(M::phase_timer), 0.5f);
    EXPECT_TRUE(stand_ins.log().empty());
    EXPECT_TRUE(messages_to_player().empty());
}

}  // namespace
