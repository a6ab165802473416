// The steps of the mission's phases that the run loop calls once a frame
// with the frame step in f12: the pause button of normal play, the re-entry after a try
// lost, the waits before a result is handed back, the
// pause (nothing to do) and the closing countdown.
#include "mission_frame/mission_frame.h"

#include <bit>

#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "mission_core/mission_core.h"
#include "mission_hud/mission_hud.h"
#include "mission_music/mission_music.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/controller.h"
#include "records/mission_core.h"
#include "records/object_state_record.h"
#include "sdk/sdk_format.h"
#include "speech_queue/speech_queue.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using M = MissionFrame;

// A result waits for the last spoken line to end, and is reported once.
void result_wait(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t result) {
    // A step other than 0 means the result has been reported, so later frames leave before a stack
    // frame is opened.
    if (mips::lbu(rdram, addr(M::phase_step)) != 0) return;
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    // A zero answer changes nothing, so the same question is put again in the next frame.
    if (support::call(rdram, ctx, func_8005C4D0, {}) == 0) return;
    // The result is stored before its request bit is raised, so whoever acts on the bit finds the
    // value in place. The bit is ORed in to keep requests already pending.
    mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_result), result);
    const gpr requests = addr(CameraGlobals::mission_event_flags);
    mips::sw(rdram, requests, mips::lw(rdram, requests) | M::request_result_ready);
    // The step goes from 0 to 1, which closes the test at the top.
    mips::sb(rdram, addr(M::phase_step), mips::lbu(rdram, addr(M::phase_step)) + 1);
}

}  // namespace

void ovl0_func_800ED708(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED708");
    result_wait(rdram, ctx, M::result_first);
}

void ovl0_func_800ED6AC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED6AC");
    result_wait(rdram, ctx, M::result_second);
}

void ovl0_func_800ED764(std::uint8_t*, RegisterContext*) {
    mips::prologue("ovl0_func_800ED764");
}

// Counts phase_timer down by the frame step, starting the fade on the way and asking the run loop
// to end once the timer has passed zero.
void ovl0_func_800ED76C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED76C");
    const float step = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    // The fade routine takes the colour by address, so it is put in the last word of this
    // 0x20-byte frame.
    const gpr colour = frame.slot(0x1C);
    mips::sw(rdram, colour, M::closing_fade_colour);
    const gpr timer = addr(M::phase_timer);
    const float fade_at = support::image_float(rdram, M::closing_fade_at);
    // The fade starts in the one frame that crosses its moment.
    if (support::load_float(rdram, timer) > fade_at && !(support::load_float(rdram, timer) - step > fade_at)) {
        support::call(rdram, ctx, ovl0_func_800B58A8, {colour, M::closing_fade_rate});
    }
    const float left = support::load_float(rdram, timer) - step;
    support::store_float(rdram, timer, left);
    // A timer of exactly zero runs one more frame.
    if (left < 0.0f) {
        const gpr flags = addr(mission_flags);
        mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_leave);
    }
}

void ovl0_func_800EC9AC(std::uint8_t* rdram, RegisterContext* ctx) {
    static constexpr const char* routine = "ovl0_func_800EC9AC";
    mips::prologue(routine);
    // The position text is formatted here whole and copied with the room
    // its 92 bytes have: three "%f" floats of any size fit the buffer.
    constexpr std::int32_t buffer_size = 512;
    constexpr std::int32_t buffer_at = 0x30;
    // The frame takes 0x30 + 512 + 0x10 = 576 bytes. The buffer begins at 0x30, clear of the four
    // argument words the sprintf call places from sp+16.
    support::Frame frame(rdram, ctx, buffer_at + buffer_size + 0x10, buffer_at + buffer_size + 0xC);
    constexpr std::uint32_t player = 0;  // the one player record
    const std::uint32_t bindings = CameraGlobals::camera_button_bindings;
    // Nonzero when at least one button bound to the pause is among the player's button bits.
    const std::uint32_t pressed = mips::lhu(rdram, addr(CameraGlobals::player_buttons_table + PadCopy::size * player + PadCopy::buttons)) &
                                  mips::lhu(rdram, addr(bindings + M::pause_binding));
    const gpr record = addr(ObjectStateRecord::at(player));
    // A failed test skips only the pause request; the position text below is still brought up to
    // date.
    if (mips::lbu(rdram, record + ObjectStateRecord::active) != 0 && pressed != 0 &&
        mips::lbu(rdram, addr(CameraGlobals::camera_hold_flag)) == 0 &&
        mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) == 0) {
        mips::sw(rdram, record + ObjectStateRecord::set_up_words, 0);
        mips::sw(rdram, record + ObjectStateRecord::set_up_words + 4, MissionInput::second_set_up_word);
        mips::sb(rdram, addr(M::pause_shown), 1);
        const gpr requests = addr(CameraGlobals::mission_event_flags);
        mips::sw(rdram, requests, mips::lw(rdram, requests) | M::request_pause);
        const gpr mask = addr(MissionInput::pad_lock_masks);
        // The closing button's bits are added to the lock mask, and bits already locked stay so.
        mips::sh(rdram, mask, mips::lhu(rdram, mask) | mips::lhu(rdram, addr(bindings + M::closing_binding)));
    }
    if ((mips::lw(rdram, addr(CameraGlobals::option_words)) & option_position_text) == 0) return;
    gpr words[6];
    for (int k = 0; k < 3; ++k) {
        // A float passed to a variadic function is widened to a double, and the 32-bit calling
        // convention carries it as two words, high word first: 1.0 becomes 0x3FF00000 and 0.
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(support::image_float(rdram, M::position_floats + 4 * k)));
        words[2 * k] = mips::sx32(static_cast<std::uint32_t>(bits >> 32));
        words[2 * k + 1] = mips::sx32(static_cast<std::uint32_t>(bits));
    }
    const gpr buffer = frame.slot(buffer_at);
    // The buffer and format fill a0 and a1, so the first double goes in a2 and a3 and the other
    // two on the stack.
    support::call(rdram, ctx, sprintf_vantor, {buffer, addr(M::position_format), words[0], words[1]},
                  {words[2], words[3], words[4], words[5]});
    // The limit leaves room for the terminator: with 92 bytes, at most 91 are copied and the zero
    // lands on the last byte at the latest.
    const std::uint32_t length = translated::sdk::text_length(rdram, buffer, M::position_text_size - 1);
    const gpr text = addr(M::position_text);
    for (std::uint32_t i = 0; i < length; ++i) mips::sb(rdram, text + i, mips::lbu(rdram, buffer + i));
    mips::sb(rdram, text + length, 0);
}

void ovl0_func_800ED810(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED810");
    const gpr timer = addr(M::phase_timer);
    const gpr step = addr(M::phase_step);
    // The timer counts up here, and before the switch, so every step sees this frame's time
    // included.
    support::store_float(rdram, timer, support::load_float(rdram, timer) + mips::fpr_s(ctx, 12));
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    switch (mips::lbu(rdram, step)) {
    case 0:
        // The timer is left running; the message goes out in the next frame, as one call handles
        // one step.
        if (support::load_float(rdram, timer) > support::image_float(rdram, M::re_entry_wait)) mips::sb(rdram, step, 1);
        break;
    case 1: {
        const gpr player_task = support::call(rdram, ctx, func_800613C4, {mips::lbu(rdram, addr(M::player_index))});
        support::call(rdram, ctx, func_80035CAC, {player_task, M::re_entry_message, 0});
        // Restarting from zero makes re_entry_end a time measured from the message, not from the
        // start of the phase. With an end of 2.0 and a step of 0.5, step 2 finishes in the fourth
        // frame after it.
        support::store_float(rdram, timer, 0.0f);
        mips::sb(rdram, step, 2);
        break;
    }
    case 2:
        if (!(support::load_float(rdram, timer) >= support::image_float(rdram, M::re_entry_end))) break;
        support::call(rdram, ctx, ovl0_func_800B5878, {});
        support::call(rdram, ctx, ovl0_func_800B8BB8, {});
        support::call(rdram, ctx, ovl0_func_800E1674, {});
        support::call(rdram, ctx, ovl0_func_800DE89C, {});
        support::call(rdram, ctx, func_8005C270, {});
        support::call(rdram, ctx, func_8005C3E0, {});
        // Despite its name this word holds the current phase. It is changed after the six calls,
        // so they still run under the re-entry phase.
        mips::sw(rdram, addr(CameraGlobals::mission_end_code), M::phase_play);
        break;
    default: break;
    }
}
