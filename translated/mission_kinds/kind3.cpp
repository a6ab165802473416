// The kind of handler 0x800AB5C8 (class 3), the craft with the boost, the
// heat meter and the spinning twin barrels: its set-up, its update (the
// throttle, the boost and the flaps), its step (heat, single and twin fire,
// the toggle, the target lock) and its shot.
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
#include "records/assets.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using S = ObjectStateRecord;
using B = Kind3Block;
using K = Kind3Constants;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;
// The shot's frame: the spawn's three argument words from sp+16, the
// muzzle's frame, the spin's turn and swing, the aim assist's scratch.
constexpr std::int32_t shot_frame = 0x98, part_slot = 0x20, spin_turn_slot = 0x44, swing_slot = 0x54, aim_turn_slot = 0x60,
                       shot_ra = 0x94;
static_assert(part_slot + OrientationFrame::size <= spin_turn_slot && spin_turn_slot + 16 <= swing_slot &&
              swing_slot + 12 <= aim_turn_slot && aim_turn_slot + translated::mission_kinds::AimTurnScratch::size <= shot_ra);
// The update's frame: the boost sound's five argument words from sp+16,
// the point ahead, the sound's place and its axis.
constexpr std::int32_t update_frame = 0x50, ahead_slot = 0x28, sound_at_slot = 0x34, axis_slot = 0x40, update_ra = 0x4C;
static_assert(ahead_slot + 12 <= sound_at_slot && sound_at_slot + 12 <= axis_slot && axis_slot + 12 <= update_ra);
// The step's frame: the sound call's five argument words from sp+16, the
// shots' muzzle place and the channel's target.
constexpr std::int32_t step_frame = 0x40, place_slot = 0x28, target_slot = 0x34, step_ra = 0x38;
static_assert(place_slot + 12 <= target_slot && target_slot + 2 <= step_ra);
using translated::mission_player::image;
using G = CameraGlobals;
using F = KindFrameConstants;

// The clip of a pair for the mission being flown.
std::uint32_t clip(std::uint8_t* rdram, const std::uint32_t (&pair)[2]) {
    return mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices ? pair[0] : pair[1];
}

// The heat cooled by dt times the rate, not below 0; no heat, no change.
void cool(std::uint8_t* rdram, gpr heat_at, float dt, std::uint32_t rate) {
    const float w = support::load_float(rdram, heat_at);
    if (!(w > 0.0f)) return;
    const float v = w - dt * image(rdram, rate);
    support::store_float(rdram, heat_at, v < 0.0f ? 0.0f : v);
}

void shot(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t barrel, float angle, std::uint32_t tracer, gpr place) {
    support::call(rdram, ctx, ovl0_func_800AAC60, {d, barrel, support::float_gpr(angle), tracer}, {place});
}

void shot_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr at, std::uint32_t rolloff) {
    support::call(rdram, ctx, func_800864BC, {0, at, s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
}

// Both barrels, the spin on, the heat up (overheating past its limit).
void twin_fire(std::uint8_t* rdram, RegisterContext* ctx, const translated::mission_kinds::KindObject& k, float dt, gpr place) {
    const gpr d = k.block;
    k.set(rdram, S::refire_timer, k.f(rdram, S::refire_timer) + k.f(rdram, S::twin_refire_interval));
    const float spin = support::load_float(rdram, d + B::spin);
    const std::uint32_t n = mips::lbu(rdram, d + B::shot_counter);
    shot(rdram, ctx, d, 0, spin, n % K::tracer_every == 0 ? 1 : 0, place);
    mips::sb(rdram, d + B::shot_counter, n + 1);
    const std::uint32_t m = mips::lbu(rdram, d + B::shot_counter);
    shot(rdram, ctx, d, 1, -spin, m % K::tracer_every == 0 ? 1 : 0, place);
    mips::sb(rdram, d + B::shot_counter, m + 1);
    float a = spin + dt * image(rdram, K::spin_rate);
    if (a > image(rdram, K::spin_wrap)) a = a - image(rdram, K::spin_wrap);
    support::store_float(rdram, d + B::spin, a);
    const float w = support::load_float(rdram, d + B::heat) + dt * image(rdram, K::overheat_heat);
    support::store_float(rdram, d + B::heat, w);
    if (w > image(rdram, K::overheat_heat)) {
        mips::sb(rdram, d + B::overheated, 1);
        for (const auto& pair : K::overheat_clips) support::call(rdram, ctx, ovl0_func_800A5640, {clip(rdram, pair), K::fire_voice_flags});
    }
    shot_sound(rdram, ctx, k.s, place, K::twin_sound_rolloff);
}

void single_fire(std::uint8_t* rdram, RegisterContext* ctx, const translated::mission_kinds::KindObject& k, gpr place) {
    k.set(rdram, S::refire_timer, k.f(rdram, S::refire_timer) + k.f(rdram, S::refire_interval));
    const std::uint32_t side = mips::lhu(rdram, k.s + field(S::gun_alternation));
    shot(rdram, ctx, k.block, side, 0.0f, 1, place);
    mips::sh(rdram, k.s + field(S::gun_alternation), side ^ 1);
    shot_sound(rdram, ctx, k.s, place, K::single_sound_rolloff);
}

// The fire button held: the mode's fire unless overheated above the mode's
// threshold or blocked until the button is let go.
void fire(std::uint8_t* rdram, RegisterContext* ctx, const translated::mission_kinds::KindObject& k, float dt, gpr place) {
    const gpr d = k.block;
    const bool twin = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode;
    const float w = support::load_float(rdram, d + B::heat);
    if (w < image(rdram, twin ? K::twin_threshold : K::single_threshold) || mips::lbu(rdram, d + B::overheated) == 0) {
        const std::uint32_t blocked = mips::lbu(rdram, d + B::fire_blocked);
        mips::sb(rdram, d + B::overheated, 0);
        if (blocked != 0) return;
        if (twin)
            twin_fire(rdram, ctx, k, dt, place);
        else
            single_fire(rdram, ctx, k, place);
        return;
    }
    cool(rdram, d + B::heat, dt, twin ? K::twin_cooling : K::single_cooling);
    mips::sb(rdram, d + B::fire_blocked, 1);
    if (twin) support::call(rdram, ctx, ovl0_func_800A5640, {clip(rdram, K::blocked_clip), K::fire_voice_flags});
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800AA080(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AA080");
    constexpr const char* routine = "ovl0_func_800AA080";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    // A re-set-up ends a boost; the fire mode, the barrels' spin and the
    // shot counter are kept (the cleared block starts the last two at 0).
    mips::sw(rdram, s + field(S::boost_timer), 0);
    mips::sw(rdram, d + B::heat, 0);
    mips::sb(rdram, d + B::overheated, 0);
    mips::sb(rdram, d + B::fire_blocked, 0);
    bool missing = false;
    for (std::uint32_t f = 0; f < B::flap_count; ++f) {
        const gpr node = support::call(rdram, ctx, func_80050C98,
                                       {mips::lw(rdram, s + field(S::model_instance)), addr(K::flap_names[f]), d + B::flap_rest + 4 * f});
        mips::sw(rdram, d + B::flap_node + 4 * f, node);
        missing = missing || lo32(node) == 0;
    }
    mips::sh(rdram, d + B::target, B::no_target);
    // A flap the model lacks stays as the model has it.
    if (missing) std::printf("[aesk] %s: the model lacks a flap part; it is not posed\n", routine);
}

namespace {

// The boost's target speed for timer z above 0: boost_speed while z is above
// that same value, then at most boost_limit.
float boosted(std::uint8_t* rdram, float o, float z) {
    if (z > image(rdram, K::boost_speed)) return image(rdram, K::boost_speed);
    return o > image(rdram, K::boost_limit) ? image(rdram, K::boost_limit) : o;
}

// The boost's start: the timer, two sounds ahead of the craft along its
// forward axis, the clip, the vibration and the engine sound's mode 2.
void start_boost(std::uint8_t* rdram, RegisterContext* ctx, const translated::mission_kinds::KindObject& k, const support::Frame& frame) {
    k.set(rdram, S::boost_timer, image(rdram, K::boost_time));
    const gpr ahead = frame.slot(ahead_slot), at = frame.slot(sound_at_slot), axis = frame.slot(axis_slot);
    for (std::uint32_t n = 0; n < K::boost_sound_count; ++n) {
        mips::sw(rdram, ahead, 0);
        mips::sw(rdram, ahead + 4, 0);
        mips::sw(rdram, ahead + 8, mips::lw(rdram, addr(K::boost_sound_ahead)));
        const gpr m = k.s + field(S::matrix);
        support::call(rdram, ctx, func_80013E38, {m, ahead, at});
        // The matrix's third column: the craft's forward.
        for (std::uint32_t c = 0; c < 3; ++c) mips::sw(rdram, axis + 4 * c, mips::lw(rdram, m + 8 + 12 * c));
        support::call(rdram, ctx, func_800864BC, {0, at, axis, mips::lw(rdram, addr(K::boost_sound_distance))},
                      {0, 0, K::boost_sound, K::boost_sound_volume, 0});
    }
    support::call(rdram, ctx, ovl0_func_800A5640, {clip(rdram, K::boost_clip), K::boost_voice_flags});
    support::call(rdram, ctx, ovl0_func_800A54D8, {k.s, K::boost_vibration});
    support::call(rdram, ctx, ovl0_func_800F2BD8, {F::engine_entry, K::boost_request_mode, K::boost_request_bits});
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800AA2B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AA2B0");
    constexpr const char* routine = "ovl0_func_800AA2B0";
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const translated::mission_kinds::KindObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const bool braking = k.held(rdram, G::decelerate_mask), accelerating = k.held(rdram, G::accelerate_mask);
        // This kind binds the boost where others have secondary channel 1.
        const bool boosting = k.held(rdram, G::channel_one_mask);
        float o = k.f(rdram, S::target_speed);
        const float z = k.f(rdram, S::boost_timer);
        // While a boost runs the brake, the throttle, the cruise and the
        // engine sound's requests rest.
        const bool idle = z == 0.0f;
        if (braking && !accelerating && idle) {
            o = o - image(rdram, K::decelerate_step);
            k.set(rdram, S::yaw_rate, image(rdram, K::braking_yaw));
        } else {
            k.set(rdram, S::yaw_rate, image(rdram, K::plain_yaw));
        }
        if (z > 0.0f) k.set(rdram, S::yaw_rate, image(rdram, K::boost_yaw));
        if (o < image(rdram, K::lowest_target)) o = image(rdram, K::lowest_target);
        if (accelerating && !braking && idle) o = o + image(rdram, K::accelerate_step);
        translated::mission_kinds::engine_sound_request(rdram, ctx, accelerating && idle);
        if (!braking && !accelerating && k.f(rdram, S::speed) < image(rdram, K::cruise_top) && idle) {
            o = o + image(rdram, K::cruise_step);
            if (o > image(rdram, K::cruise_top)) o = image(rdram, K::cruise_top);
        }
        if (o > image(rdram, K::highest_target)) o = image(rdram, K::highest_target);
        if (z > 0.0f) {
            o = boosted(rdram, o, z);
            const float left = z - support::gpr_float(dt);
            k.set(rdram, S::boost_timer, left < 0.0f ? 0.0f : left);
            if (boosting) support::call(rdram, ctx, ovl0_func_800A5640, {clip(rdram, K::boost_held_clip), K::boost_voice_flags});
        } else if (boosting) {
            start_boost(rdram, ctx, k, frame);
        }
        translated::mission_kinds::approach_speed(rdram, k.s, o);
    }
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    support::call(rdram, ctx, func_80047084, {k.i, K::camera_distance_bits, K::camera_distance_bits, k.s + field(S::matrix)},
                  {mips::lw(rdram, addr(K::camera_gain)), dt});
    const float x = support::load_float(rdram, addr(G::camera_stick_values + G::stick_size * k.gate_index));
    for (std::uint32_t f = 0; f < B::flap_count; ++f) {
        const float angle = image(rdram, K::flap_factors[f]) * x;
        translated::mission_kinds::pose_node(rdram, ctx, routine, mips::lw(rdram, k.block + B::flap_node + 4 * f),
                                             mips::lw(rdram, k.block + B::flap_rest + 4 * f),
                                             [&](gpr m) { support::call(rdram, ctx, func_80017EDC, {m, support::float_gpr(angle)}); });
    }
}

[[gnu::noinline]] void ovl0_func_800AAFD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AAFD0");
    constexpr const char* routine = "ovl0_func_800AAFD0";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const translated::mission_kinds::KindObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    const float step = support::gpr_float(dt);
    // A running refire timer holds back the secondary channel and the
    // toggle as well as the fire.
    const float timer = k.f(rdram, S::refire_timer);
    if (k.active(rdram) && timer > 0.0f) {
        k.set(rdram, S::refire_timer, timer - step);
    } else if (k.active(rdram)) {
        if (k.held(rdram, G::fire_mask)) {
            fire(rdram, ctx, k, step, frame.slot(place_slot));
        } else {
            cool(rdram, d + B::heat, step, K::release_cooling);
            mips::sb(rdram, d + B::fire_blocked, 0);
        }
        translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask), frame.slot(target_slot),
                                                     mips::lw(rdram, k.s + field(S::launch_channel)));
        if (k.held(rdram, G::fire_mode_mask)) {
            const std::uint32_t mode = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) ^ 1;
            mips::sw(rdram, k.s + field(S::fire_mode), mode);
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
            mips::sw(rdram, d + B::spin, 0);
            mips::sb(rdram, d + B::shot_counter, 0);
            if (mode == K::twin_mode) support::call(rdram, ctx, ovl0_func_800A55DC, {clip(rdram, K::twin_mode_clip), K::mode_voice_flags});
        }
    }
    const gpr found = support::call(rdram, ctx, ovl0_func_800A8C18,
                                    {k.s + field(S::position), d + B::aim, mips::lhu(rdram, d + B::target), K::aim_range_bits},
                                    {mips::lw(rdram, addr(K::aim_cosine)), mips::lw(rdram, addr(K::aim_shot_speed))});
    mips::sh(rdram, d + B::target, lo32(found) & 0xFFFF);
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

[[gnu::noinline]] void ovl0_func_800AAC60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AAC60");
    constexpr const char* routine = "ovl0_func_800AAC60";
    const gpr out = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const translated::mission_kinds::BlockObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const std::uint32_t barrel = lo32(ctx->r[mips::a1]) & 1;
    const gpr angle = ctx->r[mips::a2];
    const std::uint32_t tracer = lo32(ctx->r[mips::a3]) & 0xFF;
    using O = OrientationFrame;
    const gpr part = frame.slot(part_slot);
    const gpr found = support::call(rdram, ctx, func_8004FBC4,
                                    {mips::lw(rdram, k.s + field(S::model_instance)), addr(K::muzzle_name), barrel, part}, {0, 0});
    // A model without this barrel's muzzle fires nothing from it; the
    // sound then sits at the craft.
    const gpr from = lo32(found) == 0 ? k.s + field(S::position) : part + O::position;
    if (lo32(found) != 0) {
        const bool cockpit = translated::mission_kinds::cockpit_camera(rdram, routine, k.i);
        if (cockpit) support::call(rdram, ctx, ovl0_func_800B8A04, {part, addr(K::cockpit_offsets + K::cockpit_offset_size * barrel), k.s});
        const bool twin = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode;
        if (twin) {
            const gpr q = frame.slot(spin_turn_slot), swing = frame.slot(swing_slot);
            support::call(rdram, ctx, func_800184C0, {q, part + O::forward, angle});
            support::call(rdram, ctx, func_8001721C, {q, part + O::up, swing});
            const float r = image(rdram, K::spin_radius);
            for (std::uint32_t c = 0; c < 12; c += 4)
                support::store_float(rdram, part + O::position + c,
                                     support::load_float(rdram, part + O::position + c) + support::load_float(rdram, swing + c) * r);
        }
        // Twin fire takes the aim assist only in the cockpit view.
        if ((cockpit || !twin) && mips::lhu(rdram, k.block + B::target) != B::no_target) {
            const std::uint32_t factor = !cockpit ? K::assist_outside : twin ? K::assist_cockpit_twin : K::assist_cockpit_single;
            translated::mission_kinds::turn_toward_aim(rdram, ctx, part, k.block + B::aim, frame.slot(aim_turn_slot), K::assist_share,
                                                       factor);
        }
        support::call(rdram, ctx, func_80055C10, {K::shot_type, mips::lhu(rdram, k.s + field(S::owner_task)), part, addr(K::shot_descriptor)},
                      {tracer, mips::lw(rdram, addr(K::shot_speed)), mips::lw(rdram, k.s + field(S::shot_parameter))});
    }
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, support::checked(routine, out, 12) + c, mips::lw(rdram, from + c));
}
