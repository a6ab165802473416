// The craft's weapon fire: the launch point found on the craft's model, the
// shot of the slot's mode spawned with the parameters its upgrade picks,
// the target handed to homing shots, and the shot's sound.
#include "mission_player_weapons/mission_player_weapons.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "mission_core/mission_core.h"
#include "records/camera.h"
#include "records/mission_player_weapons.h"
#include "records/object_state_record.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using R = WeaponAimRecord;
using L = LaunchRecord;
using O = LockOrder;
using F = WeaponFireData;

namespace {

using namespace translated::mission_player_weapons;

constexpr const char* routine = "ovl0_func_800F00CC";

// Offsets from the lowered stack pointer. Outgoing stack arguments start at 0x10, and the longest
// call here has five words, ending at 0x24, so the launch record at 0x28 stays clear of them.
struct FireFrame {
    static constexpr std::int32_t size = 0xE8, ra = 0xE4;
    static constexpr std::int32_t launch = 0x28;  // LaunchRecord
    static constexpr std::int32_t order = 0xB8;   // LockOrder
    static constexpr std::int32_t shape = 0xD0;   // 3 floats: the charge shot's size
};
// Keeps the blocks back to back: the launch record must fill 0x28 to 0xB8 and the order 0xB8 to
// 0xD0. A change in either record's size stops the build instead of letting the zeroing loops
// overwrite a neighbour.
static_assert(FireFrame::launch + L::size == FireFrame::order);
static_assert(FireFrame::order + O::size == FireFrame::shape);

using Motion = CraftMotion;

constexpr std::uint32_t sound_level = 120;
constexpr float shot_distance = 18.0f, charge_distance = 20.0f;

// What each mode chooses for the spawner. Speed and power are kept as raw float bits, so table
// entries pass through without conversion.
struct Shot {
    std::uint32_t type;
    gpr shape;
    std::uint32_t light;
    gpr speed, power;  // float bits
};

// Holds an address for the second float, so the value is loaded in one place, after the mode is
// known.
struct Sound {
    float distance;
    std::uint32_t second;  // the address of its float
    std::uint32_t number, parameter;
};

float c(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }
// Picks word 0 or 1 of a two-entry table: with upgraded at 1 it reads table + 4. The word is
// returned as it stands, which suits both floats and plain numbers.
gpr entry(std::uint8_t* rdram, std::uint32_t table, std::uint32_t upgraded) {
    return mips::lw(rdram, addr(table + 4 * upgraded));
}

}  // namespace

// Takes slot, owner, motion and model instance in registers and mode, part index and target on the
// stack. It finds the launch point, lets the mode fill shot and sound, then spawns, sends the
// order and plays the sound in that order, since the order needs the spawned shot's handle.
void ovl0_func_800F00CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    const gpr r = slot_record(routine, ctx->r[mips::a0]);
    const std::uint32_t owner = lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr motion = ctx->r[mips::a2];
    const gpr instance = ctx->r[mips::a3];
    const std::uint32_t mode = lo32(support::stack_arg(rdram, ctx, 0));
    const gpr part_index = support::stack_arg(rdram, ctx, 1);
    const std::uint32_t target = lo32(support::stack_arg(rdram, ctx, 2)) & 0xFFFF;
    // Leaves before the motion check and the frame, so an idle or unknown mode does nothing at
    // all. The slot has been checked by then, so a bad slot stops the program in any mode.
    if (mode < R::mode_charge || mode > R::mode_homing || mode == R::mode_idle) return;
    // Checked for every firing mode, not just the impact one, because the sound call at the end is
    // given the record and its velocity.
    support::checked(routine, motion, Motion::size);
    support::Frame frame(rdram, ctx, FireFrame::size, FireFrame::ra);
    const gpr launch = frame.slot(FireFrame::launch), order = frame.slot(FireFrame::order),
              shape = frame.slot(FireFrame::shape);
    // The spawner and the shots read more of the launch record than this
    // routine fills, and a homing shot more of its order than the target:
    // both start zeroed, never with an earlier call's bytes.
    for (std::uint32_t k = 0; k < L::size; k += 4) mips::sw(rdram, launch + k, 0);
    for (std::uint32_t k = 0; k < O::size; k += 4) mips::sw(rdram, order + k, 0);
    // Only the two entries of each table are there to pick.
    const std::uint32_t up = mips::lbu(rdram, r + R::weapon_upgraded) != 0 ? 1 : 0;

    const bool impact = mode == R::mode_impact;
    // Fills position and direction in the launch record, so it has to come after the zeroing and
    // before the charge case uses the position. The impact shot has its own part name and takes
    // index 0 whatever the caller passed.
    support::call(rdram, ctx, func_8004FBC4,
                  {instance, addr(impact ? F::impact_part : F::launch_part), impact ? 0 : part_index, launch + L::position},
                  {launch + L::direction, 0});

    // Starts as the slot's mode and is changed only by a quick release; everything below that
    // picks a shot goes by it.
    std::uint32_t kind = mode;
    const bool lock_on = mode == R::mode_lock_on || mode == R::mode_heavy_lock_on;
    if (lock_on && mips::lbu(rdram, r + R::quick_release) != 0) {
        // The flag is used up by this shot, so the next lock-on shot is an ordinary one. A quick
        // shot gets no order, so the caller's target is not passed on.
        mips::sb(rdram, r + R::quick_release, 0);
        kind = R::mode_quick;
    }
    const gpr shot_shape = addr(F::shot_shape);
    Shot shot{};
    // The defaults suit the modes that only set the second float's address. That address starts at
    // 0 and is read after the switch, so every case, and any new one, must set it.
    Sound sound{shot_distance, 0, 69, 0};
    bool ordered = false;
    switch (kind) {
    case R::mode_charge: {
        const gpr view_index = mips::lw(rdram, addr(ObjectStateRecord::at(0) + ObjectStateRecord::object_index));
        const gpr view = support::checked(routine, addr(CameraViewRecord::address) + CameraViewRecord::size * lo32(view_index),
                                          CameraViewRecord::size);
        const gpr camera = mips::lw(rdram, view + CameraViewRecord::current_camera);
        // The offset call is made only when both hold: the view looks through a cockpit camera and
        // camera_set is 1. The camera record is checked before its mode is read.
        if (mips::lhu(rdram, support::checked(routine, camera, CameraRecord::size) + CameraRecord::mode) == CameraRecord::mode_cockpit &&
            mips::lhu(rdram, addr(ObjectStateRecord::at(0) + ObjectStateRecord::camera_set)) == 1) {
            support::call(rdram, ctx, ovl0_func_800B8A04,
                          {launch + L::position, addr(F::charge_offset), addr(ObjectStateRecord::at(0) + ObjectStateRecord::start_block)});
        }
        const float one = c(rdram, F::charge_one), unit = c(rdram, F::charge_unit);
        support::call(rdram, ctx, func_800513B0, {launch + L::matrix, launch, support::float_gpr(one)});
        // The charge as a share of unit, held at one. If unit were 2 and one were 1, a charge time
        // of 3 would give 1.5 and be cut to 1.
        float t = support::load_float(rdram, r + R::charge_time) / unit;
        if (t > one) t = one;
        const float least = c(rdram, F::charge_least);
        // The size has a floor, so a very short charge still gives a visible shot. Between floor
        // and cap, unit * o comes back to the charge time itself, apart from rounding.
        const float o = least > t ? least : t;
        support::store_float(rdram, shape + 0, unit * o);
        support::store_float(rdram, shape + 4, unit * o);
        support::store_float(rdram, shape + 8, c(rdram, F::charge_depth) * o);
        // Power goes by t, not by the floored o, so the least size does not raise a short charge's
        // power. The sum is capped before it is scaled.
        float m = c(rdram, F::charge_power_base) + t;
        if (m > one) m = one;
        shot = {12, shape, 1, support::float_gpr(c(rdram, F::charge_speed)),
                support::float_gpr(m * c(rdram, F::charge_power_scale))};
        sound = {charge_distance, F::charge_sound, 51, 60};
        break;
    }
    case R::mode_single:
        shot = {10, shot_shape, 1, entry(rdram, F::single_speed, up), entry(rdram, F::single_power, up)};
        sound.second = F::single_sound;
        break;
    case R::mode_lock_on:
        shot = {10, shot_shape, 1, support::float_gpr(c(rdram, F::lock_speed)), entry(rdram, F::lock_power, up)};
        sound.second = F::lock_sound;
        // Only the two upgrade values go in here; the target and the common value are added after
        // the spawn, shared by both lock-on modes.
        mips::sw(rdram, order + O::first, entry(rdram, F::lock_first, up));
        mips::sw(rdram, order + O::second, entry(rdram, F::lock_second, up));
        ordered = true;
        break;
    case R::mode_heavy_lock_on:
        shot = {13, shot_shape, 1, support::float_gpr(c(rdram, F::heavy_speed)), entry(rdram, F::heavy_power, up)};
        sound.second = F::heavy_sound;
        mips::sw(rdram, order + O::first, entry(rdram, F::heavy_first, up));
        mips::sw(rdram, order + O::second, entry(rdram, F::heavy_second, up));
        ordered = true;
        break;
    case R::mode_impact: {
        const float forward = c(rdram, F::impact_forward);
        // The shot leaves with the craft's own velocity plus a push along its forward direction.
        // Offset 4 is the y component, the only one that gets the lift. The speed argument is 0
        // for this shot, as the velocity is in the launch record.
        for (std::uint32_t k = 0; k < 12; k += 4) {
            float v = support::load_float(rdram, motion + Motion::velocity + k) +
                      forward * support::load_float(rdram, motion + Motion::forward + k);
            if (k == 4) v += c(rdram, F::impact_lift);
            support::store_float(rdram, launch + L::velocity + k, v);
        }
        shot = {8, 0, 0, 0, entry(rdram, F::impact_power, up)};
        sound = {shot_distance, F::impact_sound, 70, 0};
        break;
    }
    case R::mode_quick:
        shot = {13, shot_shape, 1, entry(rdram, F::quick_speed, up), entry(rdram, F::quick_power, up)};
        sound.second = F::quick_sound;
        break;
    default:  // modes 7 and 9
        shot = {14, shot_shape, 1, entry(rdram, F::spread_speed, up), entry(rdram, F::spread_power, up)};
        sound.second = F::spread_sound;
        // Mode 7 shares shot and sound with homing but sends no order.
        ordered = kind == R::mode_homing;
        break;
    }

    const gpr handle = support::call(rdram, ctx, func_80055C10, {shot.type, owner, launch, shot.shape},
                                     {shot.light, shot.speed, shot.power});
    if (ordered) {
        // A homing shot's order goes out all zero, as cleared at the start; the lock-on modes add
        // the target and value here to the two words set in the switch.
        if (kind != R::mode_homing) {
            mips::sh(rdram, order + O::target, target);
            support::store_float(rdram, order + O::value, c(rdram, F::order_value));
        }
        support::call(rdram, ctx, func_80035CAC, {lo32(handle) & 0xFFFF, O::message, order});
    }
    // Reached by every mode that fires, whether or not an order was sent.
    support::call(rdram, ctx, func_800864BC,
                  {0, motion, motion + Motion::velocity, support::float_gpr(sound.distance)},
                  {support::float_gpr(c(rdram, sound.second)), 0, sound.number, sound_level, sound.parameter});
}
