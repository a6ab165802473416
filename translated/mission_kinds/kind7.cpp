// The kind of handler 0x800AEBD0 (class 7): a throttle whose limits scale
// with K and take the accelerate button's analog value, shots from two
// muzzle parts in turn with a cool-down, one secondary channel and a
// selector the fire-mode toggle steps through 0..3.
#include "mission_kinds/mission_kinds.h"

#include "camera/camera.h"
#include "common/routine_support.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "assets/assets.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_progress.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using B = Kind7Block;
using K = Kind7Constants;
using F = KindFrameConstants;
using G = CameraGlobals;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

// The step's frame: the shot calls' argument words from sp+16, the muzzle
// part's frame, the shot's message record and the channel's target.
constexpr std::int32_t step_frame = 0x80, part_slot = 0x30, message_slot = 0x58, target_slot = 0x74, ra_slot = 0x7C;
constexpr std::int32_t set_up_frame = 0x28, set_up_ra = 0x20;
// The part's frame has 0x58 - 0x30 = 0x28 bytes and the message record 0x74 - 0x58 = 0x1C. The
// shoot helper writes to both slots, so growth in either record must be caught at compile time.
static_assert(part_slot + OrientationFrame::size <= message_slot && message_slot + ProjectileCommand::size <= target_slot);

using Kind7 = translated::mission_kinds::KindObject;

// One shot from muzzle part side & 1: the part's frame, the shot spawned
// from it with its speed, the shot told its strength, and its sound.
void shoot(std::uint8_t* rdram, RegisterContext* ctx, gpr s, std::uint32_t side, const support::Frame& frame,
           std::uint32_t speed, std::uint32_t strength, std::uint32_t rolloff) {
    // The frame passed in must be laid out as step_frame, since the slots used here are fixed
    // offsets into it.
    const gpr part = frame.slot(part_slot);
    const gpr model = mips::lw(rdram, s + field(S::model_instance));
    // Masking side lets a caller pass a running counter or a raw argument: 2 gives part 0 and 3
    // gives part 1.
    support::call(rdram, ctx, func_8004FBC4, {model, addr(K::part_name), side & 1, part}, {0, 0});
    const gpr owner = mips::lhu(rdram, s + field(S::owner_task));
    // The parameters speed, strength and rolloff are addresses of constants and not values. They
    // are loaded at the point of use, which lets two routines share this helper with different
    // sets.
    const gpr shot = support::call(rdram, ctx, func_80055C10, {K::shot_type, owner, part, addr(K::shot_descriptor)},
                                   {K::shot_light, mips::lw(rdram, addr(speed)), mips::lw(rdram, s + field(S::shot_parameter))});
    const gpr message = frame.slot(message_slot);
    mips::sh(rdram, message + ProjectileCommand::sub_code, ProjectileCommand::strength);
    // The strength is copied as a raw word, without conversion, so its bits reach the message
    // unchanged.
    mips::sw(rdram, message + ProjectileCommand::value, mips::lw(rdram, addr(strength)));
    // The low 16 bits of the spawn result name the receiver, so the message can be sent only after
    // the shot exists. Its record lives in this routine's stack frame and must be filled before
    // the call.
    support::call(rdram, ctx, func_80035CAC, {lo32(shot) & 0xFFFF, K::shot_message, message});
    support::call(rdram, ctx, func_800864BC, {0, part, s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
}

}  // namespace

// Prepares a new object of this class: shared set-up first, then handling and energy on the state
// it returns, then the throttle's starting values. Unlike class 6 there is no target field to
// reset.
[[gnu::noinline]] void ovl0_func_800AE2E0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AE2E0");
    constexpr const char* routine = "ovl0_func_800AE2E0";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    // The first scale is read from the game's memory image and kept in the block, not in the
    // object's state.
    support::store_float(rdram, d + B::speed_scale, image(rdram, K::throttle.first_scale));
    const Kind7 k(rdram, routine, d, B::size);
    // An entry address of 0 means there is no value to clear, and the check keeps the store from
    // going to address 0.
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0) mips::sw(rdram, entry, 0);
}

// The whole update is the shared scaled throttle. What belongs to this class is its block size,
// which bounds the checked block, and its K::throttle constants.
[[gnu::noinline]] void ovl0_func_800AE514(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AE514");
    translated::mission_kinds::scaled_throttle_update(rdram, ctx, "ovl0_func_800AE514", B::size, K::throttle);
}

// The guns and the secondary channel run independently of each other, so a gun cooling down does
// not hold back a launch. An inactive object skips both and its cool-down stands still, but the
// last call is still made.
[[gnu::noinline]] void ovl0_func_800AE8F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AE8F4");
    constexpr const char* routine = "ovl0_func_800AE8F4";
    support::Frame frame(rdram, ctx, step_frame, ra_slot);
    const Kind7 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const float cool = k.f(rdram, S::refire_timer);
        if (cool > 0.0f) {
            // Counting down and firing exclude each other within a frame, so the shot waits for
            // the frame after the one that reaches zero.
            k.set(rdram, S::refire_timer, cool - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            // Adding to the old value instead of replacing it keeps the average rate steady. A
            // cool-down that ended at -0.01 with an interval of 0.25 restarts at 0.24.
            k.set(rdram, S::refire_timer, cool + k.f(rdram, S::refire_interval));
            const std::uint32_t side = mips::lhu(rdram, k.s + field(S::gun_alternation));
            shoot(rdram, ctx, k.s, side, frame, K::shot_speed, K::shot_strength, K::shot_sound_rolloff);
            // The other side is stored after the shot, from the value read before it, so held fire
            // goes 0, 1, 0, 1.
            mips::sh(rdram, k.s + field(S::gun_alternation), side ^ 1);
        }
        translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask), frame.slot(target_slot),
                                                     mips::lw(rdram, k.s + field(S::launch_channel)));
        if (k.held(rdram, G::fire_mode_mask)) {
            // After a toggle the next shot leaves from muzzle part 0, whichever side was due.
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
            // The mask wraps the selector, 3 + 1 = 4 and 4 & 3 = 0, which needs a power of two as
            // count. The firing branch above does not read the selector, so a toggle leaves its
            // interval, speed and strength alone.
            mips::sw(rdram, k.s + field(S::fire_mode), (lo32(mips::lw(rdram, k.s + field(S::fire_mode))) + 1) & (K::selector_count - 1));
        }
    }
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

// The same shot with constants of its own; no routine calls it, mods may.
[[gnu::noinline]] void ovl0_func_800AEFF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AEFF8");
    constexpr const char* routine = "ovl0_func_800AEFF8";
    // It opens the same frame layout as the step, because the shoot helper expects its part and
    // message slots there.
    support::Frame frame(rdram, ctx, step_frame, ra_slot);
    const translated::mission_kinds::BlockObject o(rdram, routine, ctx->r[mips::a0], B::size);
    // The side comes from the caller's second argument. Neither the cool-down nor the alternation
    // is touched, so a caller that wants a firing rate or changing sides has to keep them itself.
    shoot(rdram, ctx, o.s, lo32(ctx->r[mips::a1]), frame, K::spare_shot_speed, K::spare_shot_strength, K::spare_shot_rolloff);
}
