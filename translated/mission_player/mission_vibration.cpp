// The controller vibration of the player's object, the push vector that
// moves it for one frame and shakes the controller by its length, and the
// voice line of a lost object.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "math/math.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/object_state_record.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

using S = ObjectStateRecord;
// These offsets count from the object address the routines receive, so they are added to it
// directly.
constexpr std::uint32_t channel_field = S::in_state(S::vibration_channel);
constexpr std::uint32_t handle_field = S::in_state(S::vibration_handle);
constexpr std::uint32_t level_field = S::in_state(S::vibration_level);
constexpr std::uint32_t position_field = S::in_state(S::position);
constexpr std::uint32_t push_field = S::in_state(S::push);

// Marks a handle field with no pattern behind it; a failed start returns the same value.
constexpr std::int32_t no_pattern = -1;


}  // namespace

namespace translated::mission_player {

// The object address is used unchecked here, so the caller has to check it first, as
// ovl0_func_8009FFD8 does.
void vibrate(std::uint8_t* rdram, RegisterContext* ctx, gpr object, std::uint32_t level) {
    if ((support::load(rdram, GameProgress::address + GameProgress::flags) & progress_no_vibration) != 0) return;
    if (support::load(rdram, CameraGlobals::mission_end_code) != 0) return;
    // Higher means a larger number: with 3 stored, a request for 2 gives way while func_80003880
    // answers nonzero. An equal level does not, since 2 >= 2 + 1 is false, so it replaces the
    // pattern.
    const gpr channel = mips::lbu(rdram, object + channel_field);
    // A running pattern of a higher level is left to play out.
    if (mips::lw(rdram, object + level_field) >= static_cast<gpr>(level) + 1 &&
        support::call(rdram, ctx, func_80003880, {channel}) != 0)
        return;
    const gpr running = mips::lw(rdram, object + handle_field);
    if (running != no_pattern) support::call(rdram, ctx, func_800032D8, {running});
    const gpr started = support::call(rdram, ctx, func_8000320C, {channel, addr(VibrationPatternTable::at(level))});
    // The handle is stored even when the start failed, so the next call finds -1 and has nothing
    // to stop. The level changes only on success and is never cleared here, which is why the test
    // above also asks about the channel.
    mips::sw(rdram, object + handle_field, started);
    if (mips::sx32(mips::lo32(started)) != no_pattern) mips::sw(rdram, object + level_field, static_cast<gpr>(level));
}

void speak_loss(std::uint8_t* rdram, RegisterContext* ctx) {
    // The two low bits give 0 to 3 and 3 is folded into 2, so two of the four values pick the
    // third line. The result is 278 to 280, or 510 to 512 with the second voices.
    std::uint32_t q = mips::lo32(support::call(rdram, ctx, func_80003B60, {})) & 3;
    if (q == 3) q = 2;
    const std::uint32_t first = mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices ? 510 : 278;
    support::call(rdram, ctx, func_8005B934, {first + q, 0x73, 0, 0x30});
}

}  // namespace translated::mission_player

[[gnu::noinline]] void ovl0_func_8009FFD8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009FFD8");
    constexpr const char* routine = "ovl0_func_8009FFD8";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr object = support::checked(routine, ctx->r[mips::a0], S::in_state(S::size));
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const gpr position = object + position_field, push = object + push_field;
    // The push acts as a velocity here: a component of 6 with a dt of 0.5 moves the position by 3.
    for (std::uint32_t k = 0; k < 3; ++k)
        support::store_float(rdram, position + 4 * k, f32(rdram, position + 4 * k) + f32(rdram, push + 4 * k) * dt);
    // A component of -0 compares equal to 0: such a push is none.
    if (!(f32(rdram, push) == 0.0f && f32(rdram, push + 4) == 0.0f && f32(rdram, push + 8) == 0.0f)) {
        support::call(rdram, ctx, func_800188A4, {push});
        // The length comes back in f0 and has to be read before another call can overwrite it. It
        // is that of the push itself, not scaled by dt, so the frame time does not affect the
        // level.
        const float length = mips::fpr_s(ctx, 0);
        // Level numbers fall as the push grows: 3 below push_light, 2 below push_heavy, 1 from
        // there up. A NaN length fails both comparisons and stays at 1.
        std::uint32_t level = 1;
        if (length < support::image_float(rdram, FlightConstants::push_light)) {
            level = 3;
        } else if (length < support::image_float(rdram, FlightConstants::push_heavy)) {
            level = 2;
        }
        translated::mission_player::vibrate(rdram, ctx, object, level);
    }
    // Cleared last, because both the movement and the length read it; without this the same push
    // would act again next frame.
    for (std::uint32_t k = 0; k < 3; ++k) support::store_float(rdram, push + 4 * k, 0.0f);
}
