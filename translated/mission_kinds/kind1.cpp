// The kind of handler 0x800A9B08 (class 1), the craft with the cannon, two
// secondary channels and a turret: its set-up, update and step, the
// turret's aim and pose, and the spare cannon shot no routine calls.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/kind_motion.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/controller.h"
#include "records/game_tasks.h"
#include "records/mission_core.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"
#include "sound/sound_positional.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;

namespace {

using S = ObjectStateRecord;
using B = Kind1Block;
using K = Kind1Constants;
using G = CameraGlobals;
using F = KindFrameConstants;
using translated::mission_player::image;

// Offsets made here count from the state pointer s, which lies inside the object's record. An
// address built with S::at takes the plain field instead, and mixing the two lands on the wrong
// word.
constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;
constexpr std::int32_t update_frame = 0x28, update_ra = 0x20;
// The step's frame: the sound call's five argument words from sp+16, the
// muzzle part's frame, the sound's kept position and the channels' target.
constexpr std::int32_t step_frame = 0x70, part_slot = 0x28, sound_slot = 0x50, target_slot = 0x60, step_ra = 0x68;
// The muzzle part has 0x28 bytes, from 0x28 up to the sound position at 0x50. That position ends
// at 0x5C, below the target at 0x60, whose two bytes end at 0x62, below the saved ra at 0x68.
static_assert(part_slot + OrientationFrame::size <= sound_slot && sound_slot + 12 <= target_slot && target_slot + 2 <= step_ra);
// The turret's frame: the aim point, the object's matrix and its inverse,
// the muzzle's frame, both points in the object's axes and their difference.
constexpr std::int32_t turret_frame = 0xE0, aim_slot = 0x18, matrix_slot = 0x24, inverse_slot = 0x54, muzzle_slot = 0x84,
                       aim_local_slot = 0xA8, muzzle_local_slot = 0xB4, line_slot = 0xC0, turret_ra = 0xD8;
// The muzzle frame may take up to 0x24 bytes before the local aim point at 0xA8, and the
// difference ends at 0xC0 + 12 = 0xCC, below ra. The two matrices get 0x30 bytes each from the
// spacing of their slots alone.
static_assert(muzzle_slot + OrientationFrame::size <= aim_local_slot && line_slot + 12 <= turret_ra);
constexpr std::int32_t spare_frame = 0x50, spare_part_slot = 0x20, spare_ra = 0x48;
static_assert(spare_part_slot + OrientationFrame::size <= spare_ra);

using translated::mission_kinds::KindObject;

// The muzzle frame of cannon side (0 or 1), moved by that side's offset in
// player i's cockpit view, and the shot spawned from it; the frame is left
// at part.
void cannon_shot(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr s, std::uint32_t i, std::uint32_t side,
                 gpr part, std::uint32_t speed) {
    support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, s + field(S::model_instance)), addr(K::cannon_name), side, part}, {0, 0});
    // The move has to come between the lookup and the spawn: the spawn reads part, and the callers
    // copy the shot's position out of part afterwards.
    if (translated::mission_kinds::cockpit_view(rdram, routine, i))
        support::call(rdram, ctx, ovl0_func_800B8A04, {part, addr(K::cannon_offsets + K::cannon_offset_size * side), s});
    // speed is the address of a constant, not a value. Its word is loaded and passed on as raw
    // bits, so the float reaches the spawn without any conversion.
    support::call(rdram, ctx, func_80055C10, {K::shot_type, mips::lhu(rdram, s + field(S::owner_task)), part, addr(K::shot_descriptor)},
                  {K::shot_light, mips::lw(rdram, addr(speed)), mips::lw(rdram, s + field(S::shot_parameter))});
}

void copy3(std::uint8_t* rdram, gpr to, gpr from) {
    // Three whole words are moved without passing through a float, so the bits arrive unchanged.
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, to + c, mips::lw(rdram, from + c));
}

// The data block of the gating object's view model task, or 0 when its
// handle names no live task: a craft without one (its handle still
// no_task) has no view model to hold back.
gpr view_model_block(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const KindObject& k) {
    // The handle comes from the record of the gating object, which need not be the object that is
    // stepping. The cockpit test that goes with this block in the step uses the same index.
    const std::uint32_t handle = mips::lhu(rdram, addr(S::at(k.gate_index) + S::craft_task));
    // The handle is tested before the lookup, so no_task and anything at or past the slot count
    // never reach func_8003750C.
    if (handle == no_task || handle >= GameTaskSlotTable::slot_count) return 0;
    const gpr record = support::call(rdram, ctx, func_8003750C, {handle});
    if (lo32(record) == 0) return 0;
    // A zero record or a zero data pointer is an ordinary "none" and gives 0. Other addresses go
    // through checked with the size of the record they should hold.
    const gpr block = mips::lw(rdram, support::checked(routine, record, GameTaskRecord::size) + GameTaskRecord::data);
    return lo32(block) == 0 ? 0 : support::checked(routine, block, ViewModelBlock::size);
}

// The turret's yaw goal and pitch toward the aim point, in the object's
// axes from the turret's muzzle.
struct TurretAim {
    // Both angles carry the same angle scale. The caller eases the yaw toward its goal over
    // several steps but applies the pitch at once.
    float yaw_goal, pitch;
};

// Works in the caller's frame: aim_slot must already hold the point found by the target search,
// and the other slots are scratch that is overwritten here.
TurretAim aim_turret(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr s, std::uint32_t i,
                     const support::Frame& frame) {
    const gpr M = frame.slot(matrix_slot), N = frame.slot(inverse_slot), Q = frame.slot(muzzle_slot);
    const gpr aim = frame.slot(aim_local_slot), muzzle = frame.slot(muzzle_local_slot), v = frame.slot(line_slot);
    support::call(rdram, ctx, func_800513B0, {M, s + field(S::position), support::float_gpr(1.0f)});
    // The inverse takes world points into the object's axes, so the angles come out relative to
    // the craft and stay right however it is turned.
    support::call(rdram, ctx, func_8001700C, {N, M});
    support::call(rdram, ctx, func_8004FBC4, {mips::lw(rdram, s + field(S::model_instance)), addr(K::turret_muzzle_name), 0, Q}, {0, 0});
    // In the cockpit view the muzzle is shifted while still in world space, so this must precede
    // its transform by the inverse below.
    if (translated::mission_kinds::cockpit_view(rdram, routine, i))
        support::call(rdram, ctx, ovl0_func_800B8A04, {Q, addr(K::turret_muzzle_offset), s});
    support::call(rdram, ctx, func_80013E38, {N, frame.slot(aim_slot), aim});
    support::call(rdram, ctx, func_80013E38, {N, Q + OrientationFrame::position, muzzle});
    // Both points went through the same inverse, so the subtraction leaves the line from the
    // muzzle to the aim point.
    for (std::uint32_t c = 0; c < 12; c += 4)
        support::store_float(rdram, v + c, support::load_float(rdram, aim + c) - support::load_float(rdram, muzzle + c));
    support::call(rdram, ctx, func_800188D0, {v});
    // y is taken once the line is unit length, then cleared so that the second normalising sees
    // only the x-z part. For a unit line (0, -0.6, 0.8), y is -0.6 and the flat part left has
    // length 0.8.
    const float y = support::load_float(rdram, v + 4);
    support::store_float(rdram, v + 4, 0.0f);
    support::call(rdram, ctx, func_800188D0, {v});
    // This result must be read before the next call, which leaves its own result in the same float
    // register.
    const float r = mips::fpr_s(ctx, 0);
    support::call(rdram, ctx, func_80018960, {v, addr(K::yaw_reference)});
    const float scale = image(rdram, K::angle_scale);
    // The yaw comes from an arcsine, so before scaling it spans a quarter turn to either side of
    // the reference.
    TurretAim a{support::call_float(rdram, ctx, func_80016CE0, mips::fpr_s(ctx, 0)) * scale, 0.0f};
    // Only an aim point below the muzzle in the object's axes tilts the turret. Level or above
    // keeps the pitch at 0, and the limit caps the tilt downward.
    if (y < 0.0f) {
        a.pitch = support::call_float(rdram, ctx, func_80017DE4, r) * scale;
        if (a.pitch > image(rdram, K::pitch_limit)) a.pitch = image(rdram, K::pitch_limit);
    }
    return a;
}

}  // namespace

// Prepares the block for the step: no target, the turret at rest, and its node and rest record
// looked up once so the step need not search the model again.
[[gnu::noinline]] void ovl0_func_800A8C50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8C50");
    constexpr const char* routine = "ovl0_func_800A8C50";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    // start_set_up is given ctx and not d, so a0 must still hold the block here; nothing that
    // changes that register may be put before it.
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    // The turret search gets this handle on every step, so it must start as no_target and not as
    // whatever the block held before.
    mips::sh(rdram, d + B::target, B::no_target);
    mips::sw(rdram, d + B::yaw_goal, 0);
    mips::sw(rdram, d + B::yaw, 0);
    // One call yields two things the pose needs together: the node it returns and the rest record
    // it writes into the block. A zero node is stored too.
    const gpr node = support::call(rdram, ctx, func_80050C98, {mips::lw(rdram, s + field(S::model_instance)), addr(K::turret_name), d + B::turret_rest});
    mips::sw(rdram, d + B::turret_node, node);
    // The turret then stays as the model has it.
    if (lo32(node) == 0) std::printf("[aesk] %s: the model has no turret part; the turret is not posed\n", routine);
}

[[gnu::noinline]] void ovl0_func_800A8E50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8E50");
    constexpr const char* routine = "ovl0_func_800A8E50";
    support::Frame frame(rdram, ctx, update_frame, update_ra);
    const translated::mission_kinds::KindObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    if (k.active(rdram)) {
        // Accelerating wins over decelerating: with both held, the decelerate step is skipped and
        // only the accelerate step counts.
        const bool accelerating = k.held(rdram, G::accelerate_mask);
        float t = k.f(rdram, S::target_speed);
        if (k.held(rdram, G::decelerate_mask) && !accelerating) t = t - image(rdram, K::decelerate_step);
        // The lower bound is applied before the accelerate step and the upper bound after it, so a
        // target below the range is first lifted to the bottom and then raised by a full step.
        if (t < image(rdram, K::lowest_target)) t = image(rdram, K::lowest_target);
        if (accelerating) t = t + image(rdram, K::accelerate_step);
        translated::mission_kinds::engine_sound_request(rdram, ctx, accelerating);
        if (t > image(rdram, K::highest_target)) t = image(rdram, K::highest_target);
        translated::mission_kinds::approach_speed(rdram, k.s, t);
    }
    // From here on the work is done for an inactive object too; only the throttle above depends on
    // active.
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    const gpr distance = mips::lw(rdram, addr(K::camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + field(S::matrix)},
                  {mips::lw(rdram, addr(K::camera_gain)), dt});
}

// Called by the step with the state, the block and the time step. It searches for a target, turns
// the aim point into angles, eases the yaw and poses the turret node.
[[gnu::noinline]] void ovl0_func_800A90CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A90CC");
    constexpr const char* routine = "ovl0_func_800A90CC";
    support::Frame frame(rdram, ctx, turret_frame, turret_ra);
    const gpr s = support::checked(routine, ctx->r[mips::a0], S::in_state(S::size));
    // The object state comes in a0; the block's object index names the player.
    const translated::mission_kinds::BlockObject o(rdram, routine, ctx->r[mips::a1], B::size);
    const gpr d = o.block;
    const std::uint32_t i = o.i;
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    // The target of an earlier step goes into the search, and the search also fills aim_slot. Only
    // the low 16 bits of its answer are the handle.
    const std::uint32_t h = lo32(support::call(rdram, ctx, ovl0_func_800A8C18,
                                               {s + field(S::position), frame.slot(aim_slot), mips::lhu(rdram, d + B::target), K::turret_range_bits},
                                               {mips::lw(rdram, addr(K::turret_cosine)), mips::lw(rdram, addr(K::turret_shot_speed))})) & 0xFFFF;
    float pitch = 0.0f;
    if (h == B::no_target) {
        // Losing the target clears only the goal: the yaw swings back to 0 at its own rate, while
        // the pitch drops to 0 at once. The block keeps the old handle, which is offered to the
        // next search.
        mips::sw(rdram, d + B::yaw_goal, 0);
    } else {
        mips::sh(rdram, d + B::target, h);
        const TurretAim a = aim_turret(rdram, ctx, routine, s, i, frame);
        support::store_float(rdram, d + B::yaw_goal, a.yaw_goal);
        pitch = a.pitch;
    }
    const float goal = support::load_float(rdram, d + B::yaw_goal);
    float yaw = support::load_float(rdram, d + B::yaw);
    // The clamp on each side stops the yaw from overshooting and shaking about the goal. With yaw
    // 10, goal 12 and a step of 5, 15 becomes 12; when both are equal, the else branch steps below
    // and is clamped straight back.
    if (yaw < goal) {
        yaw = yaw + dt * image(rdram, K::yaw_rise);
        if (yaw > goal) yaw = goal;
    } else {
        yaw = yaw - dt * image(rdram, K::yaw_fall);
        if (yaw < goal) yaw = goal;
    }
    support::store_float(rdram, d + B::yaw, yaw);
    translated::mission_kinds::pose_node(rdram, ctx, routine, mips::lw(rdram, d + B::turret_node), mips::lw(rdram, d + B::turret_rest),
                                         [&](gpr m) {
                                             // Pitch goes in before yaw, and swapping the two
                                             // would give another pose, as turns about different
                                             // axes do not commute.
                                             support::call(rdram, ctx, func_80017EDC, {m, support::float_gpr(pitch)});
                                             support::call(rdram, ctx, func_80017F78, {m, support::float_gpr(yaw)});
                                         });
}

[[gnu::noinline]] void ovl0_func_800A947C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A947C");
    constexpr const char* routine = "ovl0_func_800A947C";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const KindObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    const gpr view_model = view_model_block(rdram, ctx, routine, k);
    if (k.active(rdram)) {
        const float timer = k.f(rdram, S::refire_timer);
        // A step that counts down never fires. The overshoot is kept: a timer of 0.01 with dt 0.03
        // ends at -0.02, and the next shot with an interval of 0.10 sets it to 0.08, so the mean
        // rate does not depend on the step length.
        if (timer > 0.0f) {
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            const gpr part = frame.slot(part_slot), sound_at = frame.slot(sound_slot);
            const std::uint32_t sides = mips::lhu(rdram, k.s + field(S::gun_alternation));
            if (lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode) {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::twin_refire_interval));
                // Both sides fire in either case, and the low bit only sets which goes first: 0
                // gives 0 then 1, 1 gives 1 then 0. As part and sound_at are reused, the second
                // shot's position is the one left for the sound.
                for (std::uint32_t side : {sides & 1, (sides + 1) & 1}) {
                    cannon_shot(rdram, ctx, routine, k.s, k.i, side, part, K::twin_shot_speed);
                    copy3(rdram, sound_at, part + OrientationFrame::position);
                }
                mips::sh(rdram, k.s + field(S::gun_alternation), sides ^ K::twin_bit);
            } else {
                k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
                cannon_shot(rdram, ctx, routine, k.s, k.i, sides & 1, part, K::single_shot_speed);
                copy3(rdram, sound_at, part + OrientationFrame::position);
                // Flips the side for the next shot, 0 to 1 and 1 to 0, and drops any higher bits.
                mips::sh(rdram, k.s + field(S::gun_alternation), ~sides & 1);
            }
            // Shared by both modes, so a twin shot makes one sound and not two.
            support::call(rdram, ctx, func_800864BC, {0, sound_at, k.s + field(S::velocity), K::sound_distance_bits},
                          {mips::lw(rdram, addr(K::shot_sound_rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
        }
        // The channel call must stay first in this condition: were the view model tested before
        // it, the short circuit would skip the channel's own work for a craft without one.
        if (translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask), frame.slot(target_slot),
                                                         mips::lw(rdram, k.s + field(S::launch_channel))) &&
            view_model != 0 && translated::mission_kinds::cockpit_view(rdram, routine, k.gate_index))
            support::store_float(rdram, view_model + ViewModelBlock::countdown, image(rdram, K::cockpit_launch_hold));
        translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 1, dt, k.trigger(rdram, G::channel_one_mask), frame.slot(target_slot),
                                                     K::second_channel_word);
        if (k.held(rdram, G::fire_mode_mask)) {
            // Changing mode restarts the alternation, so the new mode begins with side 0.
            mips::sh(rdram, k.s + field(S::gun_alternation), 0);
            mips::sw(rdram, k.s + field(S::fire_mode), lo32(mips::lw(rdram, k.s + field(S::fire_mode))) ^ 1);
        }
    }
    // The turret turns even when the object is inactive, and after the shots, so its pose is that
    // of the end of the step.
    support::call(rdram, ctx, ovl0_func_800A90CC, {k.s, k.block, dt});
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

// The cannon's shot with a spawn value of its own, its muzzle position out;
// no routine calls it, mods may.
[[gnu::noinline]] void ovl0_func_800A9F48(std::uint8_t* rdram, RegisterContext* ctx) {
    // Fires without reading or changing the refire timer or the alternation and makes no sound;
    // those are left to the caller, who also picks the side by the low bit of a1.
    mips::prologue("ovl0_func_800A9F48");
    constexpr const char* routine = "ovl0_func_800A9F48";
    support::Frame frame(rdram, ctx, spare_frame, spare_ra);
    const translated::mission_kinds::BlockObject o(rdram, routine, ctx->r[mips::a0], B::size);
    const std::uint32_t side = lo32(ctx->r[mips::a1]) & 1;
    // The output address is checked before the shot is spawned, not after.
    const gpr out = support::checked(routine, ctx->r[mips::a2], 12);
    const gpr part = frame.slot(spare_part_slot);
    cannon_shot(rdram, ctx, routine, o.s, o.i, side, part, K::spare_shot_speed);
    copy3(rdram, out, part + OrientationFrame::position);
}
