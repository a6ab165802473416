// The steps of the mission's phases that the run loop calls once a frame
// with the frame step in f12: the waits before a result is handed back, the
// pause (nothing to do) and the closing countdown.
#include "mission_frame/mission_frame.h"

#include "common/routine_support.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;

namespace {

using M = MissionFrame;

// A result waits for the last spoken line to end, and is reported once.
void result_wait(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t result) {
    if (mips::lbu(rdram, addr(M::phase_step)) != 0) return;
    support::Frame frame(rdram, ctx, 0x18, 0x10);
    if (support::call(rdram, ctx, func_8005C4D0, {}) == 0) return;
    mips::sb(rdram, addr(GamePlayState::address + GamePlayState::mission_result), result);
    const gpr requests = addr(CameraGlobals::mission_event_flags);
    mips::sw(rdram, requests, mips::lw(rdram, requests) | M::request_result_ready);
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

void ovl0_func_800ED76C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ED76C");
    const float step = mips::fpr_s(ctx, 12);
    support::Frame frame(rdram, ctx, 0x20, 0x18);
    const gpr colour = frame.slot(0x1C);
    mips::sw(rdram, colour, M::closing_fade_colour);
    const gpr timer = addr(M::phase_timer);
    const float fade_at = support::image_float(rdram, M::closing_fade_at);
    // The fade starts in the one frame that crosses its moment.
    if (support::load_float(rdram, timer) > fade_at && !(support::load_float(rdram, timer) - step > fade_at)) {
        support::call_address(rdram, ctx, screen_wipe_entry, {colour, M::closing_fade_rate});
    }
    const float left = support::load_float(rdram, timer) - step;
    support::store_float(rdram, timer, left);
    if (left < 0.0f) {
        const gpr flags = addr(mission_flags);
        mips::sw(rdram, flags, mips::lw(rdram, flags) | mission_flag_leave);
    }
}
