// The kind of handler 0x800A6AC4 (class 0): two configurations joined by a
// timed transition that swings two nodes, scales the speed limits and the
// camera, and fixes the target speed while it runs; an analogue throttle
// whose engine sound the configuration can hold off; four muzzles fired one
// in turn, in pairs or all at once, and in configuration 1 a voice clip in
// place of fire; a target search whose range follows the camera.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "sound/sound_api.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using B = Kind0Block;
using K = Kind0Constants;
using F = KindFrameConstants;
using G = CameraGlobals;
using O = OrientationFrame;
using Kind0 = translated::mission_kinds::KindObject;

// Runs a craft kind around a transition timer and a configuration of 0 or 1, both kept in its
// block. The set-up ovl0_func_800A5950 has to come first, since it clears that state and stores
// the two nodes. The update ovl0_func_800A5C18 then moves speed, timer, nodes and camera, and the
// step ovl0_func_800A65E4 copies timer and configuration to the craft's channels and fires through
// ovl0_func_800A6350. The throttle reads those channels for the engine sound, so it sees what the
// step last published and not the block's present values.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

constexpr std::int32_t set_up_frame = 0x28, set_up_ra = 0x20;
constexpr std::int32_t update_frame = 0x30, update_ra = 0x28;
// The step's frame: seven argument words from sp+16, the muzzle position a
// single shot gives back and the channel's target.
constexpr std::int32_t step_frame = 0x48, muzzle_slot = 0x30, target_slot = 0x3C, step_ra = 0x40;
// The muzzle's 12 bytes end exactly where the target starts, at 0x3C, and the target's two bytes
// end at 0x3E, below the return address at 0x40.
static_assert(muzzle_slot + 12 <= target_slot && target_slot + 2 <= step_ra);
// The shot's frame: three argument words from sp+16, the muzzle's frame and
// the aim assist's scratch.
constexpr std::int32_t shot_frame = 0x88, part_slot = 0x20, aim_turn_slot = 0x44, shot_ra = 0x80;
// Leaves 0x24 bytes for the muzzle's frame and 0x3C for the scratch. A record that outgrew its
// room would overwrite its neighbour or the saved return address, so the build stops instead.
static_assert(part_slot + O::size <= aim_turn_slot &&
              aim_turn_slot + translated::mission_kinds::AimTurnScratch::size <= shot_ra);

// A node's rotation rows from the angle triple (0, 0, z); its translation
// row is kept. A node the model lacks stays as it is (the set-up said so).
void swing(std::uint8_t* rdram, RegisterContext* ctx, gpr node, gpr z) {
    if (lo32(node) == 0) return;
    support::call(rdram, ctx, ovl0_func_8009B700, {node + ModelNode::matrix, 0, 0, z});
}

// The configuration change's first sound: through the music API in the
// cockpit camera, else at the craft.
void change_sound(std::uint8_t* rdram, RegisterContext* ctx, const Kind0& k, const Kind0ChangeSound& sound) {
    // Returns after the music call, so that one change never plays both sounds.
    if (translated::mission_kinds::cockpit_camera(rdram, "ovl0_func_800A5C18", k.i)) {
        support::call(rdram, ctx, func_8008DB88, {sound.cockpit, K::change_music_volume, K::change_music_pan});
        return;
    }
    support::call(rdram, ctx, func_800864BC, {0, k.s + field(S::position), k.s + field(S::velocity), K::sound_distance_bits},
                  {0, 0, sound.outside, K::change_sound_volume, 0});
}

// `rolloff` is the address of a float whose bits are passed on unread, while `sound` is the number
// itself. `at` is the muzzle for a single shot and the craft's position for pairs and for all
// four.
void fire_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr at, std::uint32_t rolloff, std::uint32_t sound) {
    support::call(rdram, ctx, func_800864BC, {0, at, s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(rolloff)), 0, sound, K::sound_volume, K::sound_pan});
}

// An `out` of 0 means that the muzzle's position is not wanted; otherwise it must have room for
// three floats.
void shot(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t m, gpr out) {
    support::call(rdram, ctx, ovl0_func_800A6350, {d, m, out});
}

// The throttle of a controlled frame with the speed scale q.
void throttle(std::uint8_t* rdram, RegisterContext* ctx, const Kind0& k, float q) {
    // With both buttons held neither the brake step nor the cruise step applies, and only the
    // analogue entry moves the target before the limits.
    const bool braking = k.held(rdram, G::decelerate_mask), accelerating = k.held(rdram, G::accelerate_mask);
    float o = k.f(rdram, S::target_speed);
    if (braking && !accelerating) o = o - image(rdram, K::brake_step);
    k.set(rdram, S::bank_limit, image(rdram, K::controlled_bank_limit));
    // The floor is applied before the analogue gain, so the gain counts in full even from the
    // lowest speed. All speed limits here grow with q.
    if (o < image(rdram, K::lowest_factor) * q) o = image(rdram, K::lowest_factor) * q;
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0)
        o = o + image(rdram, K::analog_gain) * support::load_float(rdram, entry);
    // Configuration 1's published time past the threshold holds the engine
    // sound off as if the throttle were let go.
    const std::uint32_t j = k.i & 0xFF;
    // Both values come from the channels, not the block. On an update after the configuration has
    // changed but before the step has run, the old pair still decides.
    const bool held_off = lo32(mips::lw(rdram, addr(KindChannels::modes + 4 * j))) == 1 &&
                          support::load_float(rdram, addr(KindChannels::values + 4 * j)) > image(rdram, K::engine_threshold);
    // Asked for on every controlled frame, with false as well, so that letting go of the button is
    // reported too.
    translated::mission_kinds::engine_sound_request(rdram, ctx, accelerating && !held_off);
    if (!braking && !accelerating && k.f(rdram, S::speed) < image(rdram, K::cruise_top)) {
        o = o + image(rdram, K::cruise_step);
        // Also pulls down a target that was already above the cruise limit, not just one the step
        // has carried past it.
        if (o > image(rdram, K::cruise_top) * q) o = image(rdram, K::cruise_top) * q;
    }
    // Any nonzero timer replaces the target worked out above, so this holds while configuration 1
    // is settled as well as during the swing. Only the top limit comes after it.
    if (support::load_float(rdram, k.block + B::transition) != 0.0f) o = image(rdram, K::transition_target) * q;
    if (o > image(rdram, K::highest_factor) * q) o = image(rdram, K::highest_factor) * q;
    translated::mission_kinds::approach_speed(rdram, k.s, o);
}

// The configuration's state machine of a controlled frame.
void configuration(std::uint8_t* rdram, RegisterContext* ctx, const Kind0& k, float dt) {
    const gpr d = k.block;
    float t = support::load_float(rdram, d + B::transition);
    // Looked at only when the craft is at rest in either configuration; a transition under way
    // cannot be turned back.
    const bool change = k.held(rdram, K::change_mask);
    if (lo32(mips::lw(rdram, d + B::configuration)) == 0) {
        // In configuration 0 a timer of zero means rest and any other value means rising, so the
        // timer itself records that the change has begun.
        if (t == 0.0f) {
            if (!change) return;
            change_sound(rdram, ctx, k, K::rise_sound);
            support::store_float(rdram, d + B::transition, t + dt);
            support::call(rdram, ctx, func_800864BC, {0, k.s + field(S::position), k.s + field(S::velocity), K::sound_distance_bits},
                          {mips::lw(rdram, addr(K::rise_effect_rolloff)), 0, K::rise_effect_sound, K::rise_effect_volume, 0});
            support::call(rdram, ctx, ovl0_func_800A54D8, {k.s, K::rise_vibration_level});
            support::call(rdram, ctx, ovl0_func_800F2BD8, {F::engine_entry, K::rise_request_mode, K::rise_request_bits});
            return;
        }
        t = t + dt;
        // The test is strict: a timer that lands exactly on rise_top stays in configuration 0 for
        // one more frame, then passes it, is clamped and switches.
        if (t > image(rdram, K::rise_top)) {
            t = image(rdram, K::rise_top);
            mips::sw(rdram, d + B::configuration, 1);
            k.set(rdram, S::rate_multiplier, image(rdram, K::rate_one));
        }
        support::store_float(rdram, d + B::transition, t);
        return;
    }
    // The exact comparison works because the clamp above stores a constant, not a sum. rise_top
    // and settled_one must therefore be the same float, or configuration 1 would start to fall on
    // the next frame without its sound.
    if (t == image(rdram, K::settled_one)) {
        // Braking ends configuration 1 just as the change button does.
        if (!change && !k.held(rdram, G::decelerate_mask)) return;
        change_sound(rdram, ctx, k, K::fall_sound);
        // Moving the timer off its settled value is what keeps the fall going on later frames. The
        // configuration stays 1 until the fall ends, so shots stay barred throughout it, whereas
        // during the rise they are still allowed.
        support::store_float(rdram, d + B::transition, t - dt);
        return;
    }
    t = t - dt;
    // With t = 0.5 and dt = 0.5 the timer reaches 0 but the configuration is still 1; the next
    // frame gives -0.5, which is clamped to 0 and switches to configuration 0.
    if (t < 0.0f) {
        t = 0.0f;
        mips::sw(rdram, d + B::configuration, 0);
        k.set(rdram, S::rate_multiplier, image(rdram, K::rate_zero));
    }
    support::store_float(rdram, d + B::transition, t);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A5950(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5950");
    constexpr const char* routine = "ovl0_func_800A5950";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    // Taken before any call is made, since calls may change the argument registers.
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    const Kind0 k(rdram, routine, d, B::size);
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0) mips::sw(rdram, entry, 0);
    // An integer zero has the same bits as 0.0f, so a word store clears the float.
    mips::sw(rdram, d + B::transition, 0);
    mips::sw(rdram, d + B::configuration, 0);
    // Publishes the cleared state at once, so that the first throttle does not act on values left
    // in this channel.
    mips::sw(rdram, addr(KindChannels::modes + 4 * k.i), 0);
    mips::sw(rdram, addr(KindChannels::values + 4 * k.i), mips::lw(rdram, d + B::transition));
    // Serves the first controlled update, whose throttle runs before the scale is worked out from
    // the timer.
    support::store_float(rdram, d + B::speed_scale, image(rdram, K::first_scale));
    const gpr instance = mips::lw(rdram, s + field(S::model_instance));
    const gpr first = support::call(rdram, ctx, func_80050C98, {instance, addr(K::node_1_name), 0});
    // Stored even when null; swing tests for that on each later call.
    mips::sw(rdram, d + B::node_1, first);
    const gpr second = support::call(rdram, ctx, func_80050C98, {instance, addr(K::node_2_name), 0});
    mips::sw(rdram, d + B::node_2, second);
    // Such a node then stays as the model has it.
    for (const auto& [node, name] : {std::pair{first, K::node_1_name}, {second, K::node_2_name}})
        if (lo32(node) == 0) std::printf("[aesk] %s: the class-0 model lacks its moving part at 0x%08X; it is not posed\n", routine, name);
    // The first angle is given as float bits in the constant, the second is loaded from an
    // address.
    swing(rdram, ctx, first, K::node_1_rest_bits);
    swing(rdram, ctx, second, mips::lw(rdram, addr(K::node_2_rest)));
    mips::sb(rdram, d + B::launch_side, 0);
    mips::sh(rdram, d + B::target, B::no_target);
    mips::sb(rdram, d + B::fire_latch, 0);
}

[[gnu::noinline]] void ovl0_func_800A5C18(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A5C18");
    constexpr const char* routine = "ovl0_func_800A5C18";
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const Kind0 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        // Uses the scale left by the previous controlled frame, because the new one has to wait
        // until configuration has moved the timer.
        throttle(rdram, ctx, k, support::load_float(rdram, d + B::speed_scale));
        configuration(rdram, ctx, k, support::gpr_float(dt));
        const float t = support::load_float(rdram, d + B::transition);
        // A line in t: at t = 0 the scale is scale_base alone, and it changes by scale_gain for
        // each unit of the timer.
        support::store_float(rdram, d + B::speed_scale, image(rdram, K::scale_gain) * t + image(rdram, K::scale_base));
        // The angle shrinks as the timer rises and is zero when t equals scale_base. The nodes
        // take it with opposite signs, so they swing as mirror images.
        const float a = image(rdram, K::swing_gain) * (image(rdram, K::scale_base) - t);
        swing(rdram, ctx, mips::lw(rdram, d + B::node_1), support::float_gpr(-a));
        swing(rdram, ctx, mips::lw(rdram, d + B::node_2), support::float_gpr(a));
    }
    // The motion and the camera below also run for a craft that is not under control, with the
    // block's last speed scale.
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    const gpr distance = mips::lw(rdram, addr(K::camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + field(S::matrix)}, {mips::lw(rdram, d + B::speed_scale), dt});
}

[[gnu::noinline]] void ovl0_func_800A65E4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A65E4");
    constexpr const char* routine = "ovl0_func_800A65E4";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const Kind0 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        // Published before the firing code and only for an active craft; otherwise the channels
        // keep their last values.
        mips::sw(rdram, addr(KindChannels::modes + 4 * k.i), mips::lw(rdram, d + B::configuration));
        mips::sw(rdram, addr(KindChannels::values + 4 * k.i), mips::lw(rdram, d + B::transition));
        const float timer = k.f(rdram, S::refire_timer);
        // The frame that brings the timer to zero or below does not fire; the next one may. What
        // is left over is carried into the new wait: -0.01 plus an interval of 0.1 gives 0.09, so
        // the mean rate holds. An idle gun does not build up more, as the countdown stops once the
        // timer is no longer positive.
        if (timer > 0.0f) {
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (!k.held(rdram, G::fire_mask)) {
            mips::sb(rdram, d + B::fire_latch, 0);
        } else if (lo32(mips::lw(rdram, d + B::configuration)) == 1) {
            // No shots in configuration 1: one clip per press, late enough in it.
            if (mips::lbu(rdram, d + B::fire_latch) == 0) {
                // Set before the threshold is tested, so a press that comes too early is used up
                // without a clip and the button must be let go first.
                mips::sb(rdram, d + B::fire_latch, 1);
                if (support::load_float(rdram, d + B::transition) > image(rdram, K::voice_threshold)) {
                    const std::uint32_t clip =
                        mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices ? K::voice_clip_second_set : K::voice_clip;
                    support::call(rdram, ctx, ovl0_func_800A5640, {clip, K::voice_flags});
                }
            }
        } else {
            const std::uint32_t mode = lo32(mips::lw(rdram, k.s + field(S::fire_mode)));
            const std::uint32_t m = mips::lhu(rdram, k.s + field(S::gun_alternation));
            if (mode == K::mode_all) {
                // Formed in double, as the game's code does, then stored as float.
                const double wait = mips::cvt_d_s(timer) +
                                    support::image_double(rdram, K::all_muzzles_interval_scale) * mips::cvt_d_s(k.f(rdram, S::twin_refire_interval));
                k.set(rdram, S::refire_timer, mips::cvt_s_d(wait));
                // Asks for no muzzle positions, as the one sound for all the shots is placed at
                // the craft.
                for (std::uint32_t g = 0; g < K::muzzle_count; ++g) shot(rdram, ctx, d, g, 0);
                fire_sound(rdram, ctx, k.s, k.s + field(S::position), K::all_rolloff, K::all_sound);
            } else if (mode == K::mode_pairs) {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::twin_refire_interval));
                shot(rdram, ctx, d, m, 0);
                shot(rdram, ctx, d, m + 1, 0);
                // Flipping bit 1 takes 0 to 2 and back, so the pairs are muzzles 0 and 1, then 2
                // and 3.
                mips::sh(rdram, k.s + field(S::gun_alternation), mips::lhu(rdram, k.s + field(S::gun_alternation)) ^ 2);
                fire_sound(rdram, ctx, k.s, k.s + field(S::position), K::pairs_rolloff, K::pairs_sound);
            } else {
                const gpr muzzle = frame.slot(muzzle_slot);
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
                // Must come before the sound, which is placed at the position this shot writes to
                // the slot.
                shot(rdram, ctx, d, m, muzzle);
                // The mask makes the turn 0, 1, 2, 3 and then 0 again; it relies on muzzle_count
                // being a power of two.
                mips::sh(rdram, k.s + field(S::gun_alternation), (mips::lhu(rdram, k.s + field(S::gun_alternation)) + 1) & (K::muzzle_count - 1));
                fire_sound(rdram, ctx, k.s, muzzle, K::single_rolloff, K::single_sound);
            }
        }
        // Outside the refire branches, so the gun's wait does not hold it up. The launch side
        // flips between 0 and 1 only when the call reports true.
        if (translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask),
                                                         frame.slot(target_slot), mips::lw(rdram, k.s + field(S::launch_channel)),
                                                         d + B::launch_side))
            mips::sb(rdram, d + B::launch_side, mips::lbu(rdram, d + B::launch_side) ^ 1);
        if (k.held(rdram, G::fire_mode_mask)) {
            std::uint32_t mode = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) + 1;
            if (static_cast<std::int32_t>(mode) > static_cast<std::int32_t>(K::mode_count - 1)) mode = 0;
            mips::sw(rdram, k.s + field(S::fire_mode), mode);
            // Pairs need an even start: a 1 left over from single fire would pair muzzles 1 and 2,
            // and a 3 would pair 3 with 4, which the shot wraps to 0.
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
        }
    }
    const std::uint32_t range = translated::mission_kinds::cockpit_camera(rdram, routine, k.i) ? K::aim_range_cockpit : K::aim_range;
    // Runs after the firing code, so this frame's shots have used the target and aim point of an
    // earlier search. The last target's number is passed in, and the new one replaces it in the
    // low 16 bits.
    const gpr found = support::call(rdram, ctx, ovl0_func_800A8C18,
                                    {k.s + field(S::position), d + B::aim_point, mips::lhu(rdram, d + B::target), mips::lw(rdram, addr(range))},
                                    {mips::lw(rdram, addr(K::aim_cosine)), mips::lw(rdram, addr(K::aim_shot_speed))});
    mips::sh(rdram, d + B::target, lo32(found) & 0xFFFF);
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

[[gnu::noinline]] void ovl0_func_800A6350(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A6350");
    constexpr const char* routine = "ovl0_func_800A6350";
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const translated::mission_kinds::BlockObject k(rdram, routine, ctx->r[mips::a0], B::size);
    // The offsets' table has four entries: a muzzle number past it wraps.
    const std::uint32_t m = lo32(ctx->r[mips::a1]) & (K::muzzle_count - 1);
    const gpr out = ctx->r[mips::a2] == 0 ? 0 : support::checked(routine, ctx->r[mips::a2], 12);
    const gpr d = k.block;
    // Bit 1 of m picks the low or high node, bit 0 the side, and the whole number the 12-byte
    // cockpit offset. Thus m = 3 gives the high node, side 1 and offset 36, while a passed 5 wraps
    // to 1: the low node, side 1 and offset 12.
    translated::mission_kinds::aimed_shot(rdram, ctx, routine, k, frame.slot(part_slot), frame.slot(aim_turn_slot),
                                          {(m & 2) == 0 ? K::low_muzzles_name : K::high_muzzles_name, m & 1, K::cockpit_offsets + 12 * m,
                                           d + B::target, d + B::aim_point, K::assist_scale, K::assist_cockpit, K::assist_outside,
                                           K::shot_type, K::shot_descriptor, K::shot_light, K::shot_speed},
                                          out);
}
