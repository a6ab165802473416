// The speed approach every kind's update ends its throttle with, the engine
// sound's requests, one secondary weapon channel's frame and a shot's aim
// assist.
#include "mission_kinds/kind_motion.h"

#include "assets/assets.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_player/mission_player.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_kinds/mission_kinds.h"
#include "mission_player/mission_floats.h"
#include "mission_player_weapons/mission_player_weapons.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/math_records.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"

namespace translated::mission_kinds {

// Moves the speed toward target by one limited step per call. No frame time enters, so the
// caller's rate of calls and the two limits in the state set how quickly it changes. target_speed
// gets the full target at once, even while the speed lags behind.
void approach_speed(std::uint8_t* rdram, mips::gpr state, float target) {
    using S = records::ObjectStateRecord;
    support::checked("approach_speed", state, S::in_state(S::size));
    support::store_float(rdram, state + S::in_state(S::target_speed), target);
    const mips::gpr at = state + S::in_state(S::speed);
    const float speed = support::load_float(rdram, at);
    const float rise = support::load_float(rdram, state + S::in_state(S::speed_rise));
    const float fall = support::load_float(rdram, state + S::in_state(S::speed_fall));
    // With speed 10, rise 2 and fall 3, a target of 15 gives 12 and a target of 4 gives 7. A
    // target of 11 is within the limits and is taken exactly, so the speed does not overshoot or
    // swing around it.
    const float d = target - speed;
    float next = target;
    if (d > rise)
        next = speed + rise;
    else if (d < -fall)
        next = speed - fall;
    support::store_float(rdram, at, next);
}

bool cockpit_view(std::uint8_t* rdram, const char* routine, std::uint32_t view) {
    using records::CameraRecord;
    using records::CameraViewRecord;
    // The view record holds a pointer to its current camera, so the answer follows a camera change
    // without any copy to update. The check covers the camera up to the end of its mode halfword.
    const mips::gpr camera = mips::lw(rdram, mips::addr(CameraViewRecord::at(view) + CameraViewRecord::current_camera));
    support::checked(routine, camera, CameraRecord::mode + 2);
    return mips::lhu(rdram, camera + CameraRecord::mode) == CameraRecord::mode_cockpit;
}

// Takes its arguments from the registers of the kind's set-up routine: a0 the block, a1 the object
// index, a2 the new flags. It therefore has to run before that routine makes any other call. The
// state is returned because the registers no longer hold it.
mips::gpr start_set_up(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t block_size,
                       std::uint32_t class_code) {
    using S = records::ObjectStateRecord;
    const mips::gpr d = support::checked(routine, ctx->r[mips::a0], block_size);
    const std::uint32_t i = mips::lo32(ctx->r[mips::a1]);
    const mips::gpr flags = ctx->r[mips::a2];
    // The index is tested before it is turned into an address, so a bad one stops here and not in
    // a write outside the table.
    if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
    const mips::gpr s = mips::addr(S::at(i) + S::start_block);
    // The flags and the class code have to be stored before ovl0_func_800A4E48 is called: it tests
    // the flags for a respawn and reads the class code for the camera and the centring option.
    mips::sh(rdram, s + S::in_state(S::camera_flags), mips::lo32(flags) & 0xFFFF);
    mips::sw(rdram, d, i);  // both kinds' blocks start with the object index
    mips::sh(rdram, s + S::in_state(S::camera_set), class_code);
    support::call(rdram, ctx, ovl0_func_800A4E48, {s, i, flags});
    return s;
}

void set_up_handling(std::uint8_t* rdram, mips::gpr state, std::span<const records::KindStateConstant> handling,
                     std::uint32_t energy, std::uint32_t energy_option) {
    using S = records::ObjectStateRecord;
    using records::GameProgress;
    const bool option = (support::load(rdram, GameProgress::address + GameProgress::second_flags) &
                         records::KindFrameConstants::option_energy_bit) != 0;
    // energy and energy_option are addresses of constants, as are those in the handling list;
    // image_float loads the values.
    const float e = support::image_float(rdram, option ? energy_option : energy);
    support::store_float(rdram, state + S::in_state(S::energy), e);
    // The maximum is set to the same value, so the object starts with full energy.
    support::store_float(rdram, state + S::in_state(S::energy_maximum), e);
    for (const records::KindStateConstant& c : handling)
        support::store_float(rdram, state + S::in_state(c.field), support::image_float(rdram, c.constant));
    // Clearing comes after the handling constants, so a field named in both lists ends at 0.
    for (std::uint32_t z : records::kind_cleared_floats) mips::sw(rdram, state + S::in_state(z), 0);
    mips::sh(rdram, state + S::in_state(S::gun_alternation), 0);
}

// Asks for a change only at the two ends: accelerating starts an idle engine, and not accelerating
// releases a running one whose reported value has come to 0. In any other state nothing is
// requested, so calling this each frame does not restart the sound.
void engine_sound_request(std::uint8_t* rdram, RegisterContext* ctx, bool accelerating) {
    using K = records::KindFrameConstants;
    const std::uint32_t mode =
        mips::lo32(support::call(rdram, ctx, ovl0_func_800F2C00, {K::engine_entry})) & 0xFF;
    if (accelerating) {
        if (mode == K::engine_idle)
            support::call(rdram, ctx, ovl0_func_800F2BD8, {K::engine_entry, K::engine_running, K::engine_start_bits});
        return;
    }
    // The comma runs the query and then reads its float result from f0. Because of the && the
    // query is made only in the running mode.
    if (mode == K::engine_running &&
        (support::call(rdram, ctx, ovl0_func_800F2C28, {K::engine_entry}), mips::fpr_s(ctx, 0)) == 0.0f)
        support::call(rdram, ctx, ovl0_func_800F2BD8, {K::engine_entry, K::engine_running, K::engine_release_bits});
}

namespace {

// The step, then the launch with the side that side() reads once the step
// has run.
template <typename Side>
bool channel_frame(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr state, std::uint32_t channel, mips::gpr dt,
                   std::uint32_t trigger, mips::gpr target_slot, mips::gpr launch_word, Side side) {
    using S = records::ObjectStateRecord;
    const mips::gpr position = state + S::in_state(S::position);
    const mips::gpr model = mips::lw(rdram, state + S::in_state(S::model_instance));
    const mips::gpr owner = mips::lhu(rdram, state + S::in_state(S::owner_task));
    // Only the low byte of the step's answer counts. At 0 there is no launch in this frame, and
    // neither the side nor the target is read.
    const mips::gpr r = support::call(rdram, ctx, ovl0_func_800EE2E0, {channel, dt, position, model}, {trigger, target_slot, owner});
    if ((mips::lo32(r) & 0xFF) == 0) return false;
    // The target halfword is loaded here, after the step, although the step was given the slot's
    // address: a target that the step changes is the one the launch uses. side is a function for
    // the same reason.
    support::call(rdram, ctx, ovl0_func_800F00CC, {channel, owner, position, model},
                  {launch_word, side(), mips::lhu(rdram, target_slot)});
    return true;
}

}  // namespace

// The side comes from the state's gun_alternation halfword; the other overload reads a single byte
// at an address that the caller chooses.
bool secondary_channel(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr state, std::uint32_t channel, mips::gpr dt,
                       std::uint32_t trigger, mips::gpr target_slot, mips::gpr launch_word) {
    using S = records::ObjectStateRecord;
    return channel_frame(rdram, ctx, state, channel, dt, trigger, target_slot, launch_word,
                         [&] { return mips::lhu(rdram, state + S::in_state(S::gun_alternation)); });
}

bool secondary_channel(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr state, std::uint32_t channel, mips::gpr dt,
                       std::uint32_t trigger, mips::gpr target_slot, mips::gpr launch_word, mips::gpr side_byte) {
    return channel_frame(rdram, ctx, state, channel, dt, trigger, target_slot, launch_word,
                         [&] { return mips::lbu(rdram, side_byte); });
}

// Turns part by a share of the way toward aim. The difference between the two positions becomes a
// direction, an axis and an angle are taken from it and the part's forward vector, and the turn
// built from them is applied to the part's forward and up vectors. scratch must have room for the
// four work areas of AimTurnScratch.
void turn_toward_aim(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr part, mips::gpr aim, mips::gpr scratch,
                     std::uint32_t scale, std::uint32_t factor) {
    using O = records::OrientationFrame;
    using A = AimTurnScratch;
    using mission_player::image;
    const mips::gpr d = scratch + A::direction, axis = scratch + A::axis, q = scratch + A::turn, copy = scratch + A::copy;
    bool apart = false;
    for (std::uint32_t c = 0; c < 12; c += 4) {
        const float v = support::load_float(rdram, aim + c) - support::load_float(rdram, part + O::position + c);
        support::store_float(rdram, d + c, v);
        apart = apart || v != 0.0f;
    }
    // If aim equals the part's position in all three components there is no direction to turn to,
    // so the part is left as it is.
    if (!apart) return;
    support::call(rdram, ctx, func_800188D0, {d});
    support::call(rdram, ctx, func_80018960, {part + O::forward, d});
    const float a = support::call_float(rdram, ctx, func_80017DE4, mips::fpr_s(ctx, 0));
    support::call(rdram, ctx, func_80013F98, {axis, part + O::forward, d});
    // scale and factor are addresses of floats. With a at 0.4 and both constants at 0.5, the turn
    // is 0.1.
    const float angle = image(rdram, factor) * (image(rdram, scale) * a);
    support::call(rdram, ctx, func_800183D4, {q, axis, support::float_gpr(angle)});
    for (std::uint32_t v : {O::forward, O::up}) {
        // The turned vector is written back over its source, so the call reads from a copy and
        // does not meet its own half-written output.
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, copy + c, mips::lw(rdram, part + v + c));
        support::call(rdram, ctx, func_8001721C, {q, copy, part + v});
    }
}

// Fires one shot from a named part of the model. If the part is not found no shot is made, but out
// still gets a position, that of the object itself.
void aimed_shot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const BlockObject& k, mips::gpr part,
                mips::gpr scratch, const AimedShot& shot, mips::gpr out) {
    using S = records::ObjectStateRecord;
    using O = records::OrientationFrame;
    const mips::gpr s = k.s;
    const mips::gpr found = support::call(rdram, ctx, func_8004FBC4,
                                          {mips::lw(rdram, s + S::in_state(S::model_instance)), mips::addr(shot.name), shot.occurrence, part},
                                          {0, 0});
    // from is an address, and the words behind it are copied only at the end, so out gets the
    // part's position as the steps below leave it.
    const mips::gpr from = mips::lo32(found) == 0 ? s + S::in_state(S::position) : part + O::position;
    if (mips::lo32(found) != 0) {
        const bool cockpit = cockpit_camera(rdram, routine, k.i);
        // The cockpit step comes before the aim assist because the assist measures its direction
        // from the part's position and turns the part's vectors.
        if (cockpit) support::call(rdram, ctx, ovl0_func_800B8A04, {part, mips::addr(shot.offset), s});
        // 0xFFFF means no target: the shot still leaves, along the part's own direction.
        if (mips::lhu(rdram, shot.target) != 0xFFFF)
            turn_toward_aim(rdram, ctx, part, shot.aim, scratch, shot.assist_scale, cockpit ? shot.assist_cockpit : shot.assist_outside);
        // The speed is loaded through its address as a raw word, and the last argument is the
        // shot_parameter that ovl0_func_800A4E48 chose at set-up.
        support::call(rdram, ctx, func_80055C10, {shot.type, mips::lhu(rdram, s + S::in_state(S::owner_task)), part, mips::addr(shot.descriptor)},
                      {shot.light, mips::lw(rdram, mips::addr(shot.speed)), mips::lw(rdram, s + S::in_state(S::shot_parameter))});
    }
    // An out of 0 means that the caller does not want the position.
    if (out != 0)
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, out + c, mips::lw(rdram, from + c));
}

}  // namespace translated::mission_kinds
