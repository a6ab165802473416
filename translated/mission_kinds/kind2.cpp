// The kind of handler 0x800A87F0 (class 2): a digital throttle whose brake
// works while the throttle is held, four control surfaces that follow the
// stick, single or twin shots from two muzzles, and an aim that gives the
// two side guns their angles and the gun nodes their elevation.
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
#include "records/math_records.h"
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
using B = Kind2Block;
using K = Kind2Constants;
using F = KindFrameConstants;
using G = CameraGlobals;
using O = OrientationFrame;
using Kind2 = translated::mission_kinds::KindObject;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

constexpr std::int32_t set_up_frame = 0x28, set_up_ra = 0x20;
constexpr std::int32_t update_frame = 0x28, update_ra = 0x20;
// The step's frame: seven argument words from sp+16, the muzzle position
// the shots give back, the channel's target, the aim point, the object's
// world matrix and its inverse, the aim point in object space and the unit
// vector of each angle.
constexpr std::int32_t step_frame = 0xC8, muzzle_slot = 0x30, target_slot = 0x3C, aim_slot = 0x40, world_slot = 0x4C,
                       inverse_slot = 0x7C, local_slot = 0xAC, unit_slot = 0xB8, step_ra = 0xC4;
// Each matrix has 0x30 bytes, 0x4C to 0x7C and 0x7C to 0xAC. The unit vector ends at 0xB8 + 12 =
// 0xC4, exactly where ra is saved, so nothing can grow here without a larger frame.
static_assert(world_slot + mtx43::size <= inverse_slot && inverse_slot + mtx43::size <= local_slot && unit_slot + 12 <= step_ra);
// The shot's frame: three argument words from sp+16, the muzzle's frame,
// the deflection's quaternion and the copy of the direction it turns.
constexpr std::int32_t shot_frame = 0x68, part_slot = 0x20, turn_slot = 0x44, copy_slot = 0x54, shot_ra = 0x60;
// The part may take 0x24 bytes, the quaternion has 16 from 0x44, and the copied direction ends at
// 0x54 + 12 = 0x60, right at the saved ra.
static_assert(part_slot + O::size <= turn_slot && copy_slot + 12 <= shot_ra);

// The node posed from its rest record with one turn: about y for a
// control surface (func_80017F78), about x for a gun node (func_80017EDC).
void pose(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr d, const Kind2Node& n, GeneratedFunction* turn,
          float angle) {
    // The turn always starts from the rest record and not from the last pose, so the angle is
    // absolute and does not add up from step to step.
    translated::mission_kinds::pose_node(rdram, ctx, routine, mips::lw(rdram, d + n.node), mips::lw(rdram, d + n.rest),
                                         [&](gpr m) { support::call(rdram, ctx, turn, {m, support::float_gpr(angle)}); });
}

// asin(u · reference) × the angle scale, u = (x, y, z) made unit; a u of
// no length (the aim point on the gun's own axis) gives no angle.
float gun_angle(std::uint8_t* rdram, RegisterContext* ctx, gpr u, float x, float y, float z, std::uint32_t reference) {
    support::store_float(rdram, u, x);
    support::store_float(rdram, u + 4, y);
    support::store_float(rdram, u + 8, z);
    // The exact zero test stands before the normalising because a vector without length has no
    // direction to scale. Otherwise (3, 0, 4) becomes (0.6, 0, 0.8), and a reference along x would
    // see 0.6, the sine of about 36.9 degrees.
    if (x == 0.0f && y == 0.0f && z == 0.0f) return 0.0f;
    support::call(rdram, ctx, func_800188D0, {u});
    support::call(rdram, ctx, func_80018960, {u, addr(reference)});
    return support::call_float(rdram, ctx, func_80016CE0, mips::fpr_s(ctx, 0)) * image(rdram, K::angle_scale);
}

// Clears the elevation goal but not the elevation, so the gun nodes ease back to level, while the
// side angles, which have no easing, become 0 at once. An integer zero word is also the float 0.
void zero_angles(std::uint8_t* rdram, gpr d) {
    for (std::uint32_t at : {B::elevation_goal, B::even_side_angle, B::odd_side_angle}) mips::sw(rdram, d + at, 0);
}

// The aim's three angles from the aim point G of the target h.
void aim_angles(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Kind2& k, const support::Frame& frame) {
    // Expects aim_slot to be filled by the target search. The result goes into the block: the side
    // angles for the shots of a later step, the elevation goal for the easing in this one.
    const gpr d = k.block, world = frame.slot(world_slot), inverse = frame.slot(inverse_slot), p = frame.slot(local_slot),
              u = frame.slot(unit_slot);
    const gpr object_frame = k.s + field(S::position);
    support::call(rdram, ctx, func_800513B0, {world, object_frame, support::float_gpr(1.0f)});
    // In the cockpit the origin the angles are measured from slides along the forward axis. With a
    // shift of 10, a point 100 ahead counts as 90 ahead. Only the matrix in the frame changes, not
    // the object, and it must be done before the inverse is taken.
    if (translated::mission_kinds::cockpit_camera(rdram, routine, k.i)) {
        const float shift = image(rdram, K::gun_forward_shift);
        for (int c = 0; c < 3; ++c) {
            const gpr t = world + mtx43::translation(c);
            support::store_float(rdram, t, support::load_float(rdram, t) + shift * support::load_float(rdram, object_frame + O::forward + 4 * c));
        }
    }
    support::call(rdram, ctx, func_8001700C, {inverse, world});
    support::call(rdram, ctx, func_80013E38, {inverse, frame.slot(aim_slot), p});
    support::call(rdram, ctx, func_800188A4, {p});
    // Written as a negated comparison so that a NaN ends here as well as a zero: an aim point at
    // the origin gives no direction, and the angles are cleared.
    if (!(mips::fpr_s(ctx, 0) > 0.0f)) {
        zero_angles(rdram, d);
        return;
    }
    const float x = support::load_float(rdram, p), y = support::load_float(rdram, p + 4), z = support::load_float(rdram, p + 8);
    // Leaving y out keeps this angle in the x-z plane, and each gun adds its own offset to x, so
    // the two lines meet at the aim point. With x 0, z 100 and an offset of 5, the sine is about
    // 0.05.
    support::store_float(rdram, d + B::even_side_angle, gun_angle(rdram, ctx, u, x + image(rdram, K::even_gun_offset), 0.0f, z, K::side_reference));
    support::store_float(rdram, d + B::odd_side_angle, gun_angle(rdram, ctx, u, x + image(rdram, K::odd_gun_offset), 0.0f, z, K::side_reference));
    // The elevation drops x instead and has no offset, as both gun nodes share it. It is stored as
    // a goal, not as the angle itself.
    support::store_float(rdram, d + B::elevation_goal, gun_angle(rdram, ctx, u, 0.0f, y, z, K::elevation_reference));
}

void shot(std::uint8_t* rdram, RegisterContext* ctx, gpr d, std::uint32_t n, gpr muzzle) {
    // The number is passed on unreduced. The routine takes only its low bit, which is why twin
    // fire can simply ask for side + 1.
    support::call(rdram, ctx, ovl0_func_800A7E30, {d, n, muzzle});
}

// Distance and rolloff are float bits held in integer registers, so the caller hands over loaded
// words and not converted values.
void shot_sound(std::uint8_t* rdram, RegisterContext* ctx, gpr s, gpr muzzle, gpr distance, gpr rolloff) {
    support::call(rdram, ctx, func_800864BC, {0, muzzle, s + field(S::velocity), distance},
                  {rolloff, 0, K::sound, K::sound_volume, K::sound_pan});
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A6F50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A6F50");
    constexpr const char* routine = "ovl0_func_800A6F50";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    // The side of the next launch, flipped between 0 and 1 by the step after each launch from
    // channel 0.
    mips::sb(rdram, d + B::launch_side, 0);
    std::uint32_t missing = 0;
    for (const Kind2Node& n : K::nodes) {
        // Each node has its own place for its rest record in the block, written by the lookup
        // itself. The node is stored even when it is zero, and only the count feeds the message.
        const gpr node = support::call(rdram, ctx, func_80050C98, {mips::lw(rdram, s + field(S::model_instance)), addr(n.name), d + n.rest});
        mips::sw(rdram, d + n.node, node);
        missing += lo32(node) == 0 ? 1 : 0;
    }
    // Those parts then stay as the model has them.
    if (missing != 0) std::printf("[aesk] %s: the model lacks %u of its six moving parts; they are not posed\n", routine, missing);
    mips::sh(rdram, d + B::target, B::no_target);
    // Elevation and goal start equal, so the gun nodes stay at rest until a target sets a goal.
    mips::sw(rdram, d + B::elevation, 0);
    mips::sw(rdram, d + B::elevation_goal, 0);
}

[[gnu::noinline]] void ovl0_func_800A71DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A71DC");
    constexpr const char* routine = "ovl0_func_800A71DC";
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const Kind2 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        const bool braking = k.held(rdram, G::decelerate_mask), accelerating = k.held(rdram, G::accelerate_mask);
        float o = k.f(rdram, S::target_speed);
        // Brake and throttle both count when held together, with the lower bound between them.
        // With a brake of 3 and a throttle of 2, a target of 200 falls to 199, but one at a lower
        // bound of 100 is held there and then rises to 102.
        if (braking) o = o - image(rdram, K::brake_step);
        if (o < image(rdram, K::lowest_target)) o = image(rdram, K::lowest_target);
        if (accelerating) o = o + image(rdram, K::throttle_step);
        translated::mission_kinds::engine_sound_request(rdram, ctx, accelerating);
        // With neither button held, the craft drifts up to cruising speed. The test reads the
        // actual speed and the cap acts on the target: with a cruise top of 100, a speed of 90 and
        // a target of 120, the target drops to 100.
        if (!braking && !accelerating && k.f(rdram, S::speed) < image(rdram, K::cruise_top)) {
            o = o + image(rdram, K::cruise_step);
            if (o > image(rdram, K::cruise_top)) o = image(rdram, K::cruise_top);
        }
        if (o > image(rdram, K::highest_target)) o = image(rdram, K::highest_target);
        translated::mission_kinds::approach_speed(rdram, k.s, o);
    }
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    // The camera value grows in a straight line with speed: a base of 1, an offset of 50 and a
    // span of 100 give 1.5 at speed 100. The speed is read after ovl0_func_800A31E0 has run.
    const float r = image(rdram, K::camera_base) + (k.f(rdram, S::speed) - image(rdram, K::camera_offset)) / image(rdram, K::camera_span);
    const gpr distance = mips::lw(rdram, addr(K::camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + field(S::matrix)}, {support::float_gpr(r), dt});
    // While the player looks around or steers the other way the surfaces
    // keep their last pose.
    if (k.held(rdram, G::look_around_mask) || k.held(rdram, G::alternate_mask)) return;
    const std::uint32_t j = lo32(mips::lw(rdram, k.s + field(S::object_index)));
    // The stick table has eight bytes for each object, and the first word of the entry is the one
    // that moves the surfaces.
    const float x = support::load_float(rdram, addr(G::camera_stick_values + 8 * j));
    // The inner factor is applied before the outer one. Float products round, so regrouping them
    // could change the last bits of the angle.
    for (const Kind2Node& n : K::surfaces)
        pose(rdram, ctx, routine, k.block, n, func_80017F78, image(rdram, n.outer) * (image(rdram, n.inner) * x));
}

// Fires first and aims afterwards, so a shot is deflected by the side angles stored before this
// step, not by those of the target found further down.
[[gnu::noinline]] void ovl0_func_800A8020(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8020");
    constexpr const char* routine = "ovl0_func_800A8020";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const Kind2 k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr d = k.block, dt = ctx->r[mips::a1];
    const gpr muzzle = frame.slot(muzzle_slot);
    if (k.active(rdram)) {
        const float timer = k.f(rdram, S::refire_timer);
        if (timer > 0.0f) {
            // The time past zero is carried into the next interval, because the shot adds its
            // interval to the timer instead of replacing it.
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            const std::uint32_t side = mips::lhu(rdram, k.s + field(S::gun_alternation));
            if (lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode) {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::twin_refire_interval));
                const gpr distance = mips::lw(rdram, addr(K::twin_sound_distance)), rolloff = mips::lw(rdram, addr(K::twin_sound_rolloff));
                // The two shots share one muzzle slot, so each sound must be played before the
                // next shot overwrites the position.
                shot(rdram, ctx, d, side, muzzle);
                shot_sound(rdram, ctx, k.s, muzzle, distance, rolloff);
                shot(rdram, ctx, d, side + 1, muzzle);
                shot_sound(rdram, ctx, k.s, muzzle, distance, rolloff);
                // Flipping bit 1 leaves the low bit alone. From 0 the shots are 0 and 1 and the
                // counter becomes 2; next come 2 and 3, whose low bits are again 0 and 1.
                mips::sh(rdram, k.s + field(S::gun_alternation), mips::lhu(rdram, k.s + field(S::gun_alternation)) ^ 2);
            } else {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
                shot(rdram, ctx, d, side, muzzle);
                // The next single shot comes from the other muzzle, as only the low bit of the
                // inverted counter is kept.
                mips::sh(rdram, k.s + field(S::gun_alternation), ~mips::lhu(rdram, k.s + field(S::gun_alternation)) & 1);
                shot_sound(rdram, ctx, k.s, muzzle, K::single_sound_distance_bits, mips::lw(rdram, addr(K::single_sound_rolloff)));
            }
        }
        // The trigger is any bit common to the low bytes of the player's buttons and of the
        // binding; the upper byte plays no part.
        const std::uint32_t trigger = mips::lbu(rdram, addr(G::player_buttons_table + PadCopy::size * k.i + F::low_byte)) &
                                      mips::lbu(rdram, k.binding(G::channel_zero_mask) + F::low_byte);
        // The channel gets the address of the launch side, and the side flips only when the call
        // reports true, so a pull that launches nothing does not use up a side.
        if (translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, trigger, frame.slot(target_slot),
                                                         mips::lw(rdram, k.s + field(S::launch_channel)), d + B::launch_side))
            mips::sb(rdram, d + B::launch_side, mips::lbu(rdram, d + B::launch_side) ^ 1);
        if (k.held(rdram, G::fire_mode_mask)) {
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
            mips::sw(rdram, k.s + field(S::fire_mode), lo32(mips::lw(rdram, k.s + field(S::fire_mode))) ^ 1);
        }
    }
    // Aiming goes on for an inactive object too. The last target is offered to the search, and
    // since a failed search does not clear it, the same handle is tried again on the next step.
    const gpr found = support::call(rdram, ctx, ovl0_func_800A7A58,
                                    {k.s + field(S::position), frame.slot(aim_slot), mips::lhu(rdram, d + B::target), K::aim_range_bits},
                                    {mips::lw(rdram, addr(K::aim_cosine)), mips::lw(rdram, addr(K::aim_shot_speed)), K::aim_side_mode});
    const std::uint32_t h = lo32(found) & 0xFFFF;
    if (h == B::no_target) {
        zero_angles(rdram, d);
    } else {
        mips::sh(rdram, d + B::target, h);
        aim_angles(rdram, ctx, routine, k, frame);
    }
    float elevation = support::load_float(rdram, d + B::elevation);
    const float goal = support::load_float(rdram, d + B::elevation_goal);
    // Rise and fall have rates of their own, and each is clamped at the goal. With elevation 4,
    // goal 5 and a step of 3, 7 becomes 5; at the goal the else branch steps down and is clamped
    // back up.
    if (goal > elevation) {
        elevation = elevation + support::gpr_float(dt) * image(rdram, K::elevation_rise);
        if (elevation > goal) elevation = goal;
    } else {
        elevation = elevation - support::gpr_float(dt) * image(rdram, K::elevation_fall);
        if (elevation < goal) elevation = goal;
    }
    support::store_float(rdram, d + B::elevation, elevation);
    // Both gun nodes take the same eased elevation, turned about x, unlike the surfaces.
    for (const Kind2Node& n : {K::nodes[4], K::nodes[5]}) pose(rdram, ctx, routine, d, n, func_80017EDC, elevation);
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

// Finds the muzzle of one side, adjusts it in the cockpit view, spawns the shot and writes the
// position to the caller's buffer, which the step then uses for the sound.
[[gnu::noinline]] void ovl0_func_800A7E30(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A7E30");
    constexpr const char* routine = "ovl0_func_800A7E30";
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const gpr d = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t side = lo32(ctx->r[mips::a1]) & 1;
    const gpr out = support::checked(routine, ctx->r[mips::a2], 12);
    const std::uint32_t i = lo32(mips::lw(rdram, d + B::object_index));
    // The index is checked before it is made into an address, so a bad one stops here and does not
    // read past the table.
    if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
    const gpr s = addr(S::at(i) + S::start_block);
    const gpr part = frame.slot(part_slot);
    const gpr found = support::call(rdram, ctx, func_8004FBC4,
                                    {mips::lw(rdram, s + field(S::model_instance)), addr(side == 0 ? K::even_muzzle_name : K::odd_muzzle_name), 0, part},
                                    {0, 0});
    // A model without the muzzle fires nothing; its sound is the craft's own.
    if (lo32(found) == 0) {
        // The step plays its sound at this position whether or not a shot left, so the buffer must
        // be filled on this path too. The timer and the alternation also advance as usual.
        for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, out + c, mips::lw(rdram, s + field(S::position) + c));
        return;
    }
    // Outside the cockpit camera the shot leaves along the muzzle's own frame, and the side angles
    // have no effect on it.
    if (translated::mission_kinds::cockpit_camera(rdram, routine, i)) {
        support::call(rdram, ctx, ovl0_func_800B8A04, {part, addr(K::cockpit_offsets + 12 * side), s});
        const float a = support::load_float(rdram, d + (side == 1 ? B::odd_side_angle : B::even_side_angle));
        // Each gun bends its shot for one sign of angle only and strictly inside its limit. With
        // limits of 10 and -10, the odd gun deflects at 4 but not at 12 or -4, and the even gun at
        // -4 but not at 4; zero deflects neither.
        const bool deflects = side == 1 ? (0.0f < a && a < image(rdram, K::odd_deflection_limit))
                                        : (image(rdram, K::even_deflection_limit) < a && a < 0.0f);
        if (deflects) {
            const gpr q = frame.slot(turn_slot), copy = frame.slot(copy_slot);
            // The turn is about the muzzle's own up axis and against the sign of the angle, scaled
            // by the gain.
            support::call(rdram, ctx, func_800184C0, {q, part + O::up, support::float_gpr(image(rdram, K::deflection_gain) * -a)});
            // The direction is copied first because the rotation writes its result over part's
            // forward vector, and it should not read from the place it is writing. The up vector
            // and position stay as they were.
            for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, copy + c, mips::lw(rdram, part + O::forward + c));
            support::call(rdram, ctx, func_8001721C, {q, copy, part + O::forward});
        }
    }
    support::call(rdram, ctx, func_80055C10, {K::shot_type, mips::lhu(rdram, s + field(S::owner_task)), part, addr(K::shot_descriptor)},
                  {K::shot_light, mips::lw(rdram, addr(K::shot_speed)), mips::lw(rdram, s + field(S::shot_parameter))});
    // Copied after the cockpit offset, so the sound comes from the place the shot really left.
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, out + c, mips::lw(rdram, part + O::position + c));
}
