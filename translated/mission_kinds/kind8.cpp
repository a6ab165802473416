// The kind of handler 0x800AFE70 (class 8): an analogue throttle whose brake
// gives way to it, two nodes that turn about x with the stick before their
// rest rotation, single shots from alternating sides or both at once, each
// turned toward the held target, and a target search every frame.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using B = Kind8Block;
using K = Kind8Constants;
using F = KindFrameConstants;
using G = CameraGlobals;
using O = OrientationFrame;
using Kind8 = translated::mission_kinds::KindObject;

// Used with k.s or s, both of which address the state block within the object's record.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

constexpr std::int32_t set_up_frame = 0x28, set_up_ra = 0x20;
constexpr std::int32_t update_frame = 0x28, update_ra = 0x20;
// The step's frame: seven argument words from sp+16, the muzzle position a
// single shot gives back and the channel's target.
constexpr std::int32_t step_frame = 0x48, muzzle_slot = 0x30, target_slot = 0x3C, step_ra = 0x40;
// The muzzle position is three words, and 0x30 + 12 = 0x3C ends exactly where the target halfword
// begins. There is no room to grow it without moving target_slot.
static_assert(muzzle_slot + 12 <= target_slot && target_slot + 2 <= step_ra);
// The shot's frame: three argument words from sp+16, the muzzle's frame and
// the aim assist's scratch.
constexpr std::int32_t shot_frame = 0x88, part_slot = 0x20, aim_turn_slot = 0x44, shot_ra = 0x80;
// This leaves 0x24 bytes for the muzzle's frame and 0x3C for the scratch, both of which the shot
// hands on by address.
static_assert(part_slot + O::size <= aim_turn_slot &&
              aim_turn_slot + translated::mission_kinds::AimTurnScratch::size <= shot_ra);

// Pass 0 as out when the muzzle position is not wanted. Otherwise it must point at 12 writable
// bytes.
void shot(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t n, gpr out) {
    support::call(rdram, ctx, ovl0_func_800AF8C8, {d, n, out});
}

// The sound is kept apart from the shot so that the step can play one sound for two shots. The
// rolloff is the address of a constant, loaded here.
void shot_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr at, std::uint32_t rolloff) {
    support::call(rdram, ctx, func_800864BC, {0, at, s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
}

}  // namespace

// Besides the usual handling and throttle values, this fills the block with what later frames rely
// on: the launch side, an empty target and the moving nodes. The update reads the node and rest
// words back without looking them up again.
[[gnu::noinline]] void ovl0_func_800AF0F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AF0F0");
    constexpr const char* routine = "ovl0_func_800AF0F0";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    const Kind8 k(rdram, routine, d, B::size);
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0) mips::sw(rdram, entry, 0);
    mips::sb(rdram, d + B::launch_side, 0);
    // The search gets this value as the held target in its first frame, and shots fired before a
    // search has found anything see no target.
    mips::sh(rdram, d + B::target, B::no_target);
    for (const Kind8Node& n : K::nodes) {
        const gpr node = support::call(rdram, ctx, func_80050C98, {mips::lw(rdram, s + field(S::model_instance)), addr(n.name), d + n.rest});
        // The result is stored even when it is 0, so the update loads a definite 0 for a lacking
        // part and not leftover memory.
        mips::sw(rdram, d + n.node, node);
        // Such a node then stays as the model has it.
        if (lo32(node) == 0) std::printf("[aesk] %s: the class-8 model lacks its moving part at 0x%08X; it is not posed\n", routine, n.name);
    }
}

// An active object first gets a new target speed, then motion, camera and node poses follow for
// active and inactive objects alike. The new target is worked out in a local and handed on only
// after the last clamp.
[[gnu::noinline]] void ovl0_func_800AF33C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AF33C");
    constexpr const char* routine = "ovl0_func_800AF33C";
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const Kind8 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const bool braking = k.held(rdram, G::decelerate_mask), accelerating = k.held(rdram, G::accelerate_mask);
        float o = k.f(rdram, S::target_speed);
        // Brake and accelerator together cancel the brake step, leaving the analogue value to move
        // the target.
        if (braking && !accelerating) o = o - image(rdram, K::brake_step);
        k.set(rdram, S::bank_limit, image(rdram, K::controlled_bank_limit));
        // The floor is applied before the throttle is added, so acceleration acts at once from the
        // lowest target instead of first making up for braking below it.
        if (o < image(rdram, K::lowest_target)) o = image(rdram, K::lowest_target);
        // The analogue value counts in every controlled frame, held or not.
        if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0)
            o = o + image(rdram, K::throttle_gain) * support::load_float(rdram, entry);
        // With both buttons released, a slow craft drifts up to cruising speed. With a speed of
        // 40, a top of 50, a gain of 2 and a target of 49, the target becomes 51 and is cut to 50.
        // At a speed of 50 or more the target is left as it is.
        if (!braking && !accelerating && k.f(rdram, S::speed) < image(rdram, K::cruise_top)) {
            o = o + image(rdram, K::throttle_gain);
            if (o > image(rdram, K::cruise_top)) o = image(rdram, K::cruise_top);
        }
        // The upper clamp comes last because both the analogue value and the cruise step can raise
        // the target.
        if (o > image(rdram, K::highest_target)) o = image(rdram, K::highest_target);
        translated::mission_kinds::approach_speed(rdram, k.s, o);
    }
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    // The speed is read again after the motion call, so the camera follows this frame's result.
    // The mapping is linear: with offset 10, span 100 and base 2, a speed of 60 gives 50 / 100 + 2
    // = 2.5.
    const float r = (k.f(rdram, S::speed) - image(rdram, K::camera_offset)) / image(rdram, K::camera_span) + image(rdram, K::camera_base);
    const gpr distance = mips::lw(rdram, addr(K::camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + field(S::matrix)}, {support::float_gpr(r), dt});
    const std::uint32_t j = lo32(mips::lw(rdram, k.s + field(S::object_index)));
    // Stick entries are 8 bytes apart, so index 2 starts at byte 16, and the x value is the float
    // at the start of the entry.
    const float x = support::load_float(rdram, addr(G::camera_stick_values + 8 * j));
    for (const Kind8Node& n : K::nodes) {
        // The angle is taken afresh from the stick and not added to the last one, so a centred
        // stick gives 0 and the node returns to its rest pose. A factor of 0.5 and a stick value
        // of 0.4 give 0.2.
        const float angle = image(rdram, n.factor) * x;
        translated::mission_kinds::pose_node(
            rdram, ctx, routine, mips::lw(rdram, k.block + n.node), mips::lw(rdram, k.block + n.rest),
            [&](gpr m) { support::call(rdram, ctx, func_80017EDC, {m, support::float_gpr(angle)}); },
            translated::mission_kinds::TurnOrder::before_rest_rotation);
    }
}

// The guns fire with the target stored by an earlier frame, because the search runs at the end.
// The mode toggle also follows the guns and takes effect from the next frame. Search and closing
// call do not depend on the object being active.
[[gnu::noinline]] void ovl0_func_800AFB48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AFB48");
    constexpr const char* routine = "ovl0_func_800AFB48";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const Kind8 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const float timer = k.f(rdram, S::refire_timer);
        if (timer > 0.0f) {
            // The countdown may end below zero. The firing branches add their interval to that
            // remainder, so the overshoot shortens the next wait.
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            const std::uint32_t side = mips::lhu(rdram, k.s + field(S::gun_alternation));
            if (lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode) {
                // Both sides at once, one sound at the craft; the side stays.
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::twin_refire_interval));
                shot(rdram, ctx, d, side, 0);
                // The shot routine keeps just bit 0 of the side, so a side of 1 fires 1 and then
                // 2, which is side 0. Both sides fire from either starting value.
                shot(rdram, ctx, d, side + 1, 0);
                shot_sound(rdram, ctx, k.s, k.s + field(S::position), K::twin_sound_rolloff);
            } else {
                const gpr muzzle = frame.slot(muzzle_slot);
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
                // The shot must come before its sound, since it is the call that is given the
                // muzzle slot the sound is then placed from.
                shot(rdram, ctx, d, side, muzzle);
                mips::sh(rdram, k.s + field(S::gun_alternation), mips::lhu(rdram, k.s + field(S::gun_alternation)) ^ 1);
                shot_sound(rdram, ctx, k.s, muzzle, K::single_sound_rolloff);
            }
        }
        // The launch side's address goes to the channel, and the side flips only when the call
        // returns true. Frames without a launch therefore keep the side for the next one.
        if (translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask),
                                                         frame.slot(target_slot), mips::lw(rdram, k.s + field(S::launch_channel)),
                                                         d + B::launch_side))
            mips::sb(rdram, d + B::launch_side, mips::lbu(rdram, d + B::launch_side) ^ 1);
        if (k.held(rdram, G::fire_mode_mask)) {
            // Single fire starts again from side 0 after a change, and the exclusive or below
            // switches the mode between 0 and 1.
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
            mips::sw(rdram, k.s + field(S::fire_mode), lo32(mips::lw(rdram, k.s + field(S::fire_mode))) ^ 1);
        }
    }
    // A target no longer found is dropped: the next shots fly straight.
    const gpr found = support::call(rdram, ctx, ovl0_func_800A8C18,
                                    {k.s + field(S::position), d + B::aim_point, mips::lhu(rdram, d + B::target), K::aim_range_bits},
                                    {mips::lw(rdram, addr(K::aim_cosine)), mips::lw(rdram, addr(K::aim_shot_speed))});
    // The low 16 bits become the target that the next frame's shots test and the next search
    // receives as held.
    mips::sh(rdram, d + B::target, lo32(found) & 0xFFFF);
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

[[gnu::noinline]] void ovl0_func_800AF8C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AF8C8");
    constexpr const char* routine = "ovl0_func_800AF8C8";
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const translated::mission_kinds::BlockObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const std::uint32_t side = lo32(ctx->r[mips::a1]) & 1;
    // An address of 0 is a valid way to decline the position and skips the check. Any other
    // address must have room for the 12 bytes of three floats.
    const gpr out = ctx->r[mips::a2] == 0 ? 0 : support::checked(routine, ctx->r[mips::a2], 12);
    const gpr d = k.block;
    // Spawning and aiming are left to the shared routine, which gets the target and aim point by
    // address. The cockpit offset is chosen by side, 12 bytes further on for side 1. The step
    // plays the sounds itself, so a direct caller must do the same.
    translated::mission_kinds::aimed_shot(rdram, ctx, routine, k, frame.slot(part_slot), frame.slot(aim_turn_slot),
                                          {K::muzzle_name, side, K::cockpit_offsets + 12 * side, d + B::target, d + B::aim_point,
                                           K::assist_scale, K::assist_cockpit, K::assist_outside, K::shot_type, K::shot_descriptor,
                                           K::shot_light, K::shot_speed},
                                          out);
}
