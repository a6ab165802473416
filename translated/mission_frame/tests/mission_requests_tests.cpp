// The request handlers: a loss waits outside normal play, hands a result
// over for bits 2 and 3, costs a try (or none with the keep-tries code, or
// gives result 3 when none is left, or result 4 in a menu mission, or only
// mission 16's request), with the weapon slots refilled and the cue heard
// through the real neighbours; the closing countdown begins once; the
// re-entry moves on only in phase 1.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/mission_bench.h"
#include "mission_frame/mission_frame.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/display_list.h"
#include "records/mission_core.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "records/speech_queue.h"

namespace {

using namespace translated::records;
using translated::testing::CallRecorder;
using translated::testing::MissionTest;
using translated::testing::RecordedCall;
using M = MissionFrame;

constexpr std::uint32_t phase_at = CameraGlobals::mission_end_code;
constexpr std::uint32_t requests = CameraGlobals::mission_event_flags;
constexpr std::uint32_t result_at = GamePlayState::address + GamePlayState::mission_result;
constexpr std::uint32_t player = 0;
// The tries are a byte per player, so the player number is added straight to the field's offset;
// SetUp writes the same number to the player index the handlers read.
constexpr std::uint32_t tries_at = GamePlayState::address + GamePlayState::tries_left + player;
constexpr std::uint32_t loss_bit = 1;

// Bench for calling one request handler at a time. SetUp gives each test a mission in normal play
// with three tries, and the tests then change only what their case turns on.
class Requests : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it is checked
        // here before game memory is written.
        if (HasFatalFailure()) return;
        write_u32(phase_at, M::phase_play);
        // A bit no handler here is asked about is already set, so a handler that stores over the
        // word instead of adding to it shows: 0x100 becomes 0x101, not 1.
        write_u32(requests, 0x100);
        write_u8(result_at, 0);
        write_u8(M::player_index, player);
        write_u8(tries_at, 3);
        // The step and the timer start away from zero, so a handler that restarts the phase can be
        // told from one that leaves it alone.
        write_u8(M::phase_step, 9);
        write_float(M::phase_timer, 7.0f);
        // Both flag words are cleared so that neither the menu mission nor the keep-tries code
        // applies unless a test sets it.
        write_u32(GameProgress::address + GameProgress::flags, 0);
        write_u32(GameProgress::address + GameProgress::second_flags, 0);
        write_u32(mission_number, 5);
    }
    // Calls a handler as the game would and returns its v0: 1 when the request is done, 0 when it
    // has to wait. The handler's second argument is a float handed over as its bit pattern, since
    // the arguments are set as words. The neighbours are cleared on each call but the recorded
    // calls pile up, so an index into them counts from the test's first handler call.
    std::uint32_t handle(GeneratedFunction* fn, std::uint32_t bit) {
        set_args({bit, std::bit_cast<std::uint32_t>(0.25f)});
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_game(fn);
        neighbours.clear();
        for (const RecordedCall& c : recorder.named({"ovl0_func_800F09F4", "ovl0_func_800E1744", "ovl0_func_800E0C70",
                                                     "func_8008D91C"})) {
            neighbours.push_back(c.name);
            calls.push_back(c);
        }
        return v0();
    }
    void expect_restarted() {
        EXPECT_EQ(read_u8(M::phase_step), 0);
        EXPECT_EQ(read_float(M::phase_timer), 0.0f);
    }
    std::vector<std::string> neighbours;
    std::vector<RecordedCall> calls;
};

using Names = std::vector<std::string>;

// A waiting loss must leave no trace: the try, the phase and the neighbours are checked after each
// refusal, because the same request is served later and would otherwise be paid for twice.
TEST_F(Requests, ALossOutsideNormalPlayWaits) {
    for (std::uint32_t p : {1u, 3u, 5u, 6u, 7u}) {
        write_u32(phase_at, p);
        EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 0u) << p;
        EXPECT_EQ(read_u8(tries_at), 3) << p;
        EXPECT_EQ(read_u32(phase_at), p);
        EXPECT_TRUE(neighbours.empty());
    }
    write_u32(phase_at, M::phase_play);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u) << "served once play resumes";
}

// The bits and the phases cross over: bit 2 leads to the second result phase and bit 3 to the
// first.
TEST_F(Requests, BitsTwoAndThreeHandAResultOver) {
    EXPECT_EQ(handle(ovl0_func_800ECD50, 2), 1u);
    EXPECT_EQ(read_u32(phase_at), M::phase_result_second);
    expect_restarted();
    // The first request left the phase at a result, so play is put back to give the second one the
    // same start.
    write_u32(phase_at, M::phase_play);
    EXPECT_EQ(handle(ovl0_func_800ECD50, 3), 1u);
    EXPECT_EQ(read_u32(phase_at), M::phase_result_first);
    EXPECT_EQ(read_u8(tries_at), 3);
    EXPECT_TRUE(neighbours.empty());
}

TEST_F(Requests, ALossCostsATryAndReEntersWithTheCue) {
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u8(tries_at), 2);
    EXPECT_EQ(read_u32(phase_at), M::phase_re_entry);
    expect_restarted();
    // Fatal on a mismatch, because the lines below index the second recorded call, which must be
    // the cue.
    ASSERT_EQ(neighbours, (Names{"ovl0_func_800F09F4", "ovl0_func_800E1744"}));
    EXPECT_EQ(calls[1].a[0], M::try_lost_bank);
    EXPECT_EQ(calls[1].a[1], M::try_lost_sequence);
    EXPECT_EQ(read_u32(requests), 0x100u);
}

TEST_F(Requests, WithTheKeepTriesCodeALossCostsNothingAndReEnters) {
    write_u32(GameProgress::address + GameProgress::second_flags, code_keep_tries);
    // One try is the telling count: if the code did not hold, the loss would take it to 0 and end
    // in result 3 instead of the re-entry.
    write_u8(tries_at, 1);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u8(tries_at), 1);
    EXPECT_EQ(read_u32(phase_at), M::phase_re_entry);
}

TEST_F(Requests, TheLastTryLostGivesResultThree) {
    write_u8(tries_at, 1);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u8(tries_at), 0);
    EXPECT_EQ(read_u8(result_at), M::result_no_tries);
    EXPECT_EQ(read_u32(requests), 0x101u);
    // The phase number stays at normal play although its step and timer are restarted; the result
    // byte and the added request bit carry the loss onward, and no cue is played.
    EXPECT_EQ(read_u32(phase_at), M::phase_play);
    expect_restarted();
    EXPECT_EQ(neighbours, Names{"ovl0_func_800F09F4"});
}

// The count is a byte taken down before it is tested: 0 less 1 gives 255, which is not zero, so
// the loss goes to the re-entry rather than to result 3. The wrap is behaviour to keep.
TEST_F(Requests, ALossAtNoTriesWrapsAsTheGameDoes) {
    write_u8(tries_at, 0);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u8(tries_at), 255);
    EXPECT_EQ(read_u32(phase_at), M::phase_re_entry);
}

TEST_F(Requests, AMenuMissionsLossGivesResultFourAlone) {
    write_u32(GameProgress::address + GameProgress::flags, progress_menu_mission);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u8(result_at), M::result_menu_mission_lost);
    EXPECT_EQ(read_u32(requests), 0x101u);
    EXPECT_EQ(read_u8(tries_at), 3);
    EXPECT_TRUE(neighbours.empty());
    EXPECT_EQ(read_u8(M::phase_step), 9) << "the phase is left";
}

// The weapon call is still made, but the cue is not, and neither the tries nor the phase change.
TEST_F(Requests, MissionSixteensLossOnlyRequests) {
    write_u32(mission_number, M::special_loss_mission);
    EXPECT_EQ(handle(ovl0_func_800ECD50, loss_bit), 1u);
    EXPECT_EQ(read_u32(requests), 0x100u | M::request_special_loss);
    EXPECT_EQ(read_u8(tries_at), 3);
    EXPECT_EQ(neighbours, Names{"ovl0_func_800F09F4"});
    EXPECT_EQ(read_u32(phase_at), M::phase_play);
}

// Unlocking clears the bound buttons from the lock mask and keeps the other bits: 0x00F1 without
// 0x0030 is 0x00C1. A second request does this again but leaves the timer and the sound alone.
TEST_F(Requests, TheClosingCountdownBeginsOnceAndUnlocksTheButtons) {
    write_u16(CameraGlobals::camera_button_bindings + M::closing_binding, 0x0030);
    write_u16(MissionInput::pad_lock_masks, 0x00F1);
    write_float(M::closing_time, 4.5f);
    EXPECT_EQ(handle(ovl0_func_800ED90C, 5), 1u);
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x00C1);
    EXPECT_EQ(read_u32(phase_at), M::phase_closing);
    EXPECT_EQ(read_float(M::phase_timer), 4.5f);
    ASSERT_EQ(neighbours, Names{"func_8008D91C"});
    EXPECT_EQ(calls[0].a[0], M::closing_sound_level);
    EXPECT_EQ(calls[0].a[1], M::closing_sound_ms);
    EXPECT_EQ(calls[0].a[2], M::closing_sound_buses);
    // A timer value that differs from the closing time shows whether the second request starts the
    // countdown again.
    write_float(M::phase_timer, 1.0f);
    write_u16(MissionInput::pad_lock_masks, 0x00F1);
    EXPECT_EQ(handle(ovl0_func_800ED90C, 5), 1u);
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x00C1) << "the buttons are unlocked every time";
    EXPECT_EQ(read_float(M::phase_timer), 1.0f) << "the countdown is not restarted";
    EXPECT_TRUE(neighbours.empty());
}

// The request counts as done in either phase, so one that comes outside the re-entry is dropped,
// not kept for later. Inside it, the step goes from 0 to 1 and the neighbour is called once.
TEST_F(Requests, TheReEntryMovesOnOnlyInPhaseOne) {
    write_float(M::re_entry_fade_out, 0.75f);
    write_u8(M::phase_step, 0);
    EXPECT_EQ(handle(ovl0_func_800ED990, 6), 1u);
    EXPECT_TRUE(neighbours.empty());
    EXPECT_EQ(read_u8(M::phase_step), 0);
    write_u32(phase_at, M::phase_re_entry);
    EXPECT_EQ(handle(ovl0_func_800ED990, 6), 1u);
    EXPECT_EQ(neighbours, Names{"ovl0_func_800E0C70"});
    EXPECT_EQ(read_u8(M::phase_step), 1);
}

}  // namespace

namespace {

constexpr std::uint32_t chain_at = 0x80610000u;

// Adds to the request bench what a pause needs: enough free display-list blocks, the camera and
// speech flags set opposite to what pausing leaves, and a lock mask that shows whether the buttons
// were given back.
class Pause : public Requests {
protected:
    void SetUp() override {
        Requests::SetUp();
        if (HasFatalFailure()) return;
        write_u32(mission_flags, 0x200);
        write_u8(CameraGlobals::camera_hold_flag, 0);
        write_u8(CameraGlobals::free_camera_flag, 0);
        write_u8(M::pause_shown, 0);
        write_u8(SpeechState::field(SpeechState::ducked), 1);
        write_u8(ObjectStateRecord::at(0) + ObjectStateRecord::active, 1);
        write_u16(CameraGlobals::camera_button_bindings + M::closing_binding, 0x0030);
        write_u16(MissionInput::pad_lock_masks, 0x00F1);
        free_blocks(57);
    }
    // A free list of n display-list blocks: 264 bytes each.
    void free_blocks(std::uint32_t n) {
        // The name is qualified because this method hides the list head of the same name. An empty
        // list is a head of 0.
        write_u32(translated::records::free_blocks, n == 0 ? 0 : chain_at);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t at = chain_at + DisplayListBlock::size * i;
            // Each block points at the one right after it and the last holds 0; with two blocks,
            // the first links to chain_at + 264 and the second ends the list.
            write_u32(at + DisplayListBlock::next, i + 1 < n ? at + DisplayListBlock::size : 0);
        }
    }
    std::uint32_t pause_on() { return run(ovl0_func_800ECACC); }
    std::uint32_t pause_off() { return run(ovl0_func_800ECC1C); }
    // Unlike the recorded calls of the base bench, the order is replaced on each run, so its
    // indexes refer to the latest call alone.
    std::uint32_t run(GeneratedFunction* fn) {
        set_args({4, 0});
        CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_game(fn);
        order = recorder.named({"func_80003458", "func_8008DA34", "func_8005C3F4", "func_8005C414", "func_800038B8"});
        return v0();
    }
    static std::vector<std::string> names_of(const std::vector<RecordedCall>& calls) {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.name);
        return out;
    }
    std::vector<RecordedCall> order;
};

// The two counts sit on either side of the limit, one block apart. Too few blocks makes the
// request wait with 0 and changes nothing, so the same request succeeds once a block is freed.
TEST_F(Pause, WaitsWhileTooFewDisplayListBlocksAreFree) {
    free_blocks(56);  // 14784 bytes
    EXPECT_EQ(pause_on(), 0u);
    EXPECT_EQ(read_u32(phase_at), M::phase_play);
    EXPECT_EQ(read_u32(mission_flags), 0x200u);
    EXPECT_TRUE(order.empty());
    free_blocks(57);  // 15048
    EXPECT_EQ(pause_on(), 1u);
    EXPECT_EQ(read_u32(phase_at), M::phase_paused);
}

TEST_F(Pause, PausingHoldsTheUpdateLowersTheSoundAndHoldsSpeech) {
    EXPECT_EQ(pause_on(), 1u);
    EXPECT_EQ(read_u32(mission_flags), 0x200u | mission_flag_hold_update | mission_flag_no_markers);
    EXPECT_EQ(read_u8(M::pause_bit8_was_clear), 1);
    EXPECT_EQ(read_u8(CameraGlobals::camera_hold_flag), 1);
    EXPECT_EQ(read_u8(M::pause_shown), 1);
    EXPECT_EQ(read_u8(SpeechState::field(SpeechState::ducked)), 0);
    // The order is asserted first, so the two sound calls are known to be at 1 and 2 when their
    // arguments are read.
    ASSERT_EQ(names_of(order), (Names{"func_80003458", "func_8008DA34", "func_8008DA34", "func_8005C3F4"}));
    EXPECT_EQ((std::vector<std::uint32_t>{order[1].a[0], order[1].a[1], order[1].a[2]}), (std::vector<std::uint32_t>{50, 500, 253}));
    EXPECT_EQ((std::vector<std::uint32_t>{order[2].a[0], order[2].a[1], order[2].a[2]}), (std::vector<std::uint32_t>{0, 500, 254}));
}

// Here a pause asked for in the wrong phase is answered with 1 and dropped, whereas a loss in the
// wrong phase gets 0 and waits.
TEST_F(Pause, OutsideNormalPlayTheRequestIsDoneWithoutAPause) {
    write_u32(phase_at, M::phase_letterbox);
    EXPECT_EQ(pause_on(), 1u);
    EXPECT_EQ(read_u32(phase_at), M::phase_letterbox);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(pause_off(), 1u) << "not paused: nothing to end";
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(read_u32(phase_at), M::phase_letterbox);
}

TEST_F(Pause, EndingThePauseRestoresTheMarksBitAsItWas) {
    // Both starting values are needed: an ending that always cleared the marks bit would pass the
    // first and fail the second, and one that never cleared it would fail the first.
    for (const std::uint32_t before : {0x200u, 0x200u | mission_flag_no_markers}) {
        write_u32(mission_flags, before);
        write_u32(phase_at, M::phase_play);
        ASSERT_EQ(pause_on(), 1u);
        EXPECT_EQ(pause_off(), 1u);
        EXPECT_EQ(read_u32(mission_flags), before);
        EXPECT_EQ(read_u32(phase_at), M::phase_play);
        EXPECT_EQ(read_u8(CameraGlobals::camera_hold_flag), 0);
        EXPECT_EQ(read_u8(M::pause_shown), 0);
        ASSERT_EQ(names_of(order), (Names{"func_8008DA34", "func_8008DA34", "func_8005C414", "func_800038B8"}));
        EXPECT_EQ(order[0].a[0], 127u);
        EXPECT_EQ(order[1].a[2], 254u);
        EXPECT_EQ(order[3].a[0], 0u);
    }
}

TEST_F(Pause, EndingThePauseGivesThePlayerBackOnlyWithoutTheFreeCamera) {
    pause_on();
    pause_off();
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x00C1);
    // The first round already cleared the bound buttons, so the mask is planted again; otherwise
    // the free camera's round could not show that they stay locked.
    write_u16(MissionInput::pad_lock_masks, 0x00F1);
    write_u8(CameraGlobals::free_camera_flag, 1);
    pause_on();
    pause_off();
    EXPECT_EQ(read_u16(MissionInput::pad_lock_masks), 0x00F1);
    EXPECT_EQ(names_of(order).back(), "func_800038B8") << "the motor is probed either way";
}

}  // namespace
