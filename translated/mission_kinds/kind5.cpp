// The kind of handler 0x800ACEC8 (class 5), the craft with paired shots and
// two turrets: its set-up and the turrets' (their nodes, the product of
// each yaw node's parents, the pivots), its scaled throttle, its step
// (paired shots from alternating sides, secondary channel 0, the four-valued
// weapon mode) and the turrets' search, aim and pose.
#include <cmath>
#include <cstdio>
#include <tuple>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/model_mesh.h"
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
using B = Kind5Block;
using K = Kind5Constants;
using F = KindFrameConstants;
using G = CameraGlobals;
using O = OrientationFrame;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;
// The turret set-up's frame: the copy of the product so far.
constexpr std::int32_t turret_set_up_frame = 0x50, copy_slot = 0x18, turret_set_up_ra = 0x48;
static_assert(copy_slot + B::matrix_size <= turret_set_up_ra);
// The step's frame: seven argument words from sp+16, the channel's target.
constexpr std::int32_t step_frame = 0x38, target_slot = 0x2C, step_ra = 0x30;
// The paired shot's frame: five argument words from sp+16, the muzzle's
// frame and the part's matrix the first occurrence leaves for the second.
constexpr std::int32_t shot_frame = 0x88, part_slot = 0x28, cache_slot = 0x4C, shot_ra = 0x80;
static_assert(part_slot + O::size <= cache_slot && cache_slot + B::matrix_size <= shot_ra);
// The turrets' frame: three argument words from sp+16, the aim point, the
// turret space's matrix and its inverse, the aim point in it and the line
// from the pivot.
constexpr std::int32_t turrets_frame = 0xB0, aim_slot = 0x20, matrix_slot = 0x2C, inverse_slot = 0x5C, local_slot = 0x8C,
                       line_slot = 0x98, turrets_ra = 0xA8;
static_assert(aim_slot + 12 <= matrix_slot && matrix_slot + B::matrix_size <= inverse_slot &&
              inverse_slot + B::matrix_size <= local_slot && local_slot + 12 <= line_slot && line_slot + 12 <= turrets_ra);

void copy3(std::uint8_t* rdram, gpr to, gpr from) {
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, to + c, mips::lw(rdram, from + c));
}

// The product of the parents of node (not 0) into out, from its parent up
// to, not including, the instance's root entry or a zero link. The links
// come from the model's data: a chain longer than the model's nodes has a
// cycle, and the walk stops there.
void ancestor_product(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr instance, gpr node, gpr out,
                      gpr copy) {
    support::call(rdram, ctx, func_80017E0C, {out});
    const gpr model = mips::lw(rdram, support::checked(routine, instance, ModelInstance::head_size) + ModelInstance::model);
    const gpr index = mips::lw(rdram, support::checked(routine, model, ModelRecord::size) + ModelRecord::node_index);
    const std::uint32_t limit = mips::lhu(rdram, support::checked(routine, index, 4) + NodeIndexBlock::part_count);
    const gpr root = instance + ModelInstance::parts;
    gpr n = mips::lw(rdram, support::checked(routine, node, ModelNode::size) + ModelNode::parent);
    for (std::uint32_t steps = 0; lo32(n) != 0 && lo32(n) != lo32(root); ++steps) {
        if (steps == limit) {
            std::printf("[aesk] %s: the parents of node 0x%08X never reach the root; the walk stops after %u\n", routine,
                        lo32(node), limit);
            return;
        }
        for (std::uint32_t c = 0; c < B::matrix_size; c += 4) mips::sw(rdram, copy + c, mips::lw(rdram, out + c));
        support::call(rdram, ctx, func_80013C14, {support::checked(routine, n, ModelNode::size) + ModelNode::matrix, copy, out});
        n = mips::lw(rdram, n + ModelNode::parent);
    }
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800ABA80(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ABA80");
    constexpr const char* routine = "ovl0_func_800ABA80";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    support::store_float(rdram, d + B::speed_scale, image(rdram, K::throttle.first_scale));
    const translated::mission_kinds::KindObject k(rdram, routine, d, B::size);
    if (const gpr entry = translated::mission_kinds::accelerate_analog_entry(rdram, ctx, k); entry != 0) mips::sw(rdram, entry, 0);
    support::call(rdram, ctx, ovl0_func_800AC200, {s, d});
}

[[gnu::noinline]] void ovl0_func_800AC200(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AC200");
    constexpr const char* routine = "ovl0_func_800AC200";
    support::Frame frame(rdram, ctx, turret_set_up_frame, turret_set_up_ra);
    const gpr s = support::checked(routine, ctx->r[mips::a0], S::in_state(S::size));
    const gpr d = support::checked(routine, ctx->r[mips::a1], B::size);
    const gpr instance = mips::lw(rdram, s + field(S::model_instance));
    bool missing = false;
    for (std::uint32_t j = 0; j < B::node_count; ++j) {
        const gpr node = support::call(rdram, ctx, func_80050C98, {instance, addr(K::node_names[j]), d + B::rest + 4 * j});
        mips::sw(rdram, d + B::node + 4 * j, node);
        missing = missing || lo32(node) == 0;
    }
    for (std::uint32_t t = 0; t < B::turret_count; ++t) {
        const gpr out = d + B::ancestors + B::matrix_size * t;
        const gpr yaw_node = mips::lw(rdram, d + B::node + 4 * B::yaw_node(t));
        // A turret the model lacks keeps the identity: it is not posed.
        if (lo32(yaw_node) == 0)
            support::call(rdram, ctx, func_80017E0C, {out});
        else
            ancestor_product(rdram, ctx, routine, instance, yaw_node, out, frame.slot(copy_slot));
        // The lookup leaves the rest word of a part it did not find as it was.
        const gpr rest = lo32(yaw_node) == 0 ? 0 : mips::lw(rdram, d + B::rest + 4 * B::yaw_node(t));
        const gpr pivot = d + B::pivot + B::pivot_size * t;
        if (lo32(rest) != 0 &&
            (mips::lw(rdram, support::checked(routine, rest, ModelTreeNode::size) + ModelTreeNode::transform_flags) &
             ModelTreeNode::has_pivot) != 0) {
            copy3(rdram, pivot, rest + ModelTreeNode::pivot);
        } else {
            for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, pivot + c, 0);
        }
    }
    for (std::uint32_t t = 0; t < B::turret_count; ++t) mips::sh(rdram, d + B::target + 2 * t, B::no_target);
    for (std::uint32_t c = B::yaw_goal; c < B::size; c += 4) mips::sw(rdram, d + c, 0);
    if (missing) std::printf("[aesk] %s: the model lacks a turret part; it is not posed\n", routine);
}

[[gnu::noinline]] void ovl0_func_800ABCB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ABCB0");
    translated::mission_kinds::scaled_throttle_update(rdram, ctx, "ovl0_func_800ABCB0", B::size, K::throttle);
}

[[gnu::noinline]] void ovl0_func_800ACCA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800ACCA0");
    constexpr const char* routine = "ovl0_func_800ACCA0";
    support::Frame frame(rdram, ctx, step_frame, step_ra);
    const translated::mission_kinds::KindObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const gpr dt = ctx->r[mips::a1];
    const gpr side = k.s + field(S::gun_alternation);
    if (k.active(rdram)) {
        const float timer = k.f(rdram, S::refire_timer);
        if (timer > 0.0f) {
            k.set(rdram, S::refire_timer, timer - support::gpr_float(dt));
        } else if (k.held(rdram, G::fire_mask)) {
            k.set(rdram, S::refire_timer, timer + k.f(rdram, S::refire_interval));
            support::call(rdram, ctx, ovl0_func_800AC090, {k.block, mips::lbu(rdram, side + F::low_byte)});
            mips::sh(rdram, side, mips::lhu(rdram, side) ^ 1);
        }
        translated::mission_kinds::secondary_channel(rdram, ctx, k.s, 0, dt, k.trigger(rdram, G::channel_zero_mask),
                                                     frame.slot(target_slot), mips::lw(rdram, k.s + field(S::launch_channel)));
        if (k.held(rdram, G::fire_mode_mask)) {
            mips::sh(rdram, side, 0);
            mips::sw(rdram, k.s + field(S::fire_mode), (lo32(mips::lw(rdram, k.s + field(S::fire_mode))) + 1) % K::weapon_modes);
        }
    }
    support::call(rdram, ctx, ovl0_func_800AC45C, {k.s, k.block, dt});
    support::call(rdram, ctx, ovl0_func_800F2510, {F::engine_entry, dt});
}

// Both occurrences of the side's muzzle part fire; the first leaves the
// part's matrix for the second.
[[gnu::noinline]] void ovl0_func_800AC090(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AC090");
    constexpr const char* routine = "ovl0_func_800AC090";
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const translated::mission_kinds::BlockObject k(rdram, routine, ctx->r[mips::a0], B::size);
    // The table has the two sides: the side's bit chooses.
    const std::uint32_t side = lo32(ctx->r[mips::a1]) & (K::side_count - 1);
    const gpr name = support::checked(routine, mips::lw(rdram, addr(K::side_names + 4 * side)), 1);
    const gpr instance = mips::lw(rdram, k.s + field(S::model_instance));
    const gpr part = frame.slot(part_slot), cache = frame.slot(cache_slot);
    // A model without the muzzle fires nothing from it; the sound then sits
    // at the last muzzle found, or at the craft.
    gpr from = k.s + field(S::position);
    bool cached = false;
    for (std::uint32_t occurrence = 0; occurrence < 2; ++occurrence) {
        const gpr found = support::call(rdram, ctx, func_8004FBC4, {instance, name, occurrence, part}, {cache, cached ? 1u : 0u});
        if (lo32(found) == 0) continue;
        cached = true;
        support::call(rdram, ctx, func_80055C10, {K::shot_type, mips::lhu(rdram, k.s + field(S::owner_task)), part, addr(K::shot_descriptor)},
                      {K::shot_light, mips::lw(rdram, addr(K::shot_speed)), mips::lw(rdram, k.s + field(S::shot_parameter))});
        from = part + O::position;
    }
    support::call(rdram, ctx, func_800864BC, {0, from, k.s + field(S::velocity), K::sound_distance_bits},
                  {mips::lw(rdram, addr(K::sound_rolloff)), 0, K::sound, K::sound_volume, K::sound_pan});
    const bool second = mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices;
    support::call(rdram, ctx, ovl0_func_800A5640, {K::shot_clip[second ? 0 : 1], K::shot_voice_flags});
}

namespace {

// One angle toward its goal: snapped within the threshold, else a step of
// the first rate when rising a short way or falling a long way (the way
// round the wrap that is shorter), of the other rate otherwise, kept
// inside [0, wrap].
struct Approach {
    std::uint32_t snap, rise_within, fall_beyond, other_rate;
};

float approach(std::uint8_t* rdram, float cur, float goal, float dt, const Approach& a) {
    if (!(static_cast<double>(std::fabs(goal - cur)) > support::image_double(rdram, a.snap))) return goal;
    const bool first = (cur < goal && goal - cur <= image(rdram, a.rise_within)) || (cur >= goal && cur - goal > image(rdram, a.fall_beyond));
    cur = cur + dt * image(rdram, first ? K::rising_rate : a.other_rate);
    const float wrap = image(rdram, K::wrap);
    if (cur < 0.0f)
        cur = cur + wrap;
    else if (cur > wrap)
        cur = cur - wrap;
    return cur;
}

constexpr Approach yaw_approach{K::yaw_snap, K::yaw_rise_within, K::yaw_fall_beyond, K::yaw_other_rate};
constexpr Approach pitch_approach{K::pitch_snap, K::pitch_rise_within, K::pitch_fall_beyond, K::pitch_other_rate};

// Turret t's goals toward the aim point, in the turret's space (the
// instance's matrix times its yaw node's parents) from its pivot.
void aim_turret(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr s, gpr d, std::uint32_t t,
                const support::Frame& frame) {
    const gpr M = frame.slot(matrix_slot), N = frame.slot(inverse_slot), local = frame.slot(local_slot), v = frame.slot(line_slot);
    const gpr instance = mips::lw(rdram, s + field(S::model_instance));
    support::call(rdram, ctx, func_80013C14,
                  {support::checked(routine, instance + ModelInstance::matrix, B::matrix_size), d + B::ancestors + B::matrix_size * t, M});
    support::call(rdram, ctx, func_8001700C, {N, M});
    support::call(rdram, ctx, func_80013E38, {N, frame.slot(aim_slot), local});
    const gpr pivot = d + B::pivot + B::pivot_size * t;
    for (std::uint32_t c = 0; c < 12; c += 4)
        support::store_float(rdram, v + c, support::load_float(rdram, local + c) - support::load_float(rdram, pivot + c));
    support::call(rdram, ctx, func_800188D0, {v});
    const float y = support::load_float(rdram, v + 4);
    support::store_float(rdram, v + 4, 0.0f);
    support::call(rdram, ctx, func_800188D0, {v});
    const float r = mips::fpr_s(ctx, 0);
    float yaw = support::call_float(rdram, ctx, func_80017DE4, support::load_float(rdram, v + 8)) * image(rdram, K::yaw_scale);
    if (support::load_float(rdram, v) < 0.0f) yaw = image(rdram, K::wrap) - yaw;
    // The ventral turret pitches only toward targets below it, the dorsal
    // one only toward targets above.
    const bool pitches = t == 0 ? y < 0.0f : y > 0.0f;
    const float pitch = pitches ? support::call_float(rdram, ctx, func_80017DE4, r) * image(rdram, K::pitch_scale) : 0.0f;
    support::store_float(rdram, d + B::yaw_goal + 4 * t, yaw);
    support::store_float(rdram, d + B::pitch_goal + 4 * t, pitch);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800AC45C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AC45C");
    constexpr const char* routine = "ovl0_func_800AC45C";
    support::Frame frame(rdram, ctx, turrets_frame, turrets_ra);
    const gpr s = support::checked(routine, ctx->r[mips::a0], S::in_state(S::size));
    const gpr d = support::checked(routine, ctx->r[mips::a1], B::size);
    const float dt = support::gpr_float(ctx->r[mips::a2]);
    for (std::uint32_t t = 0; t < B::turret_count; ++t) {
        const std::uint32_t h =
            lo32(support::call(rdram, ctx, ovl0_func_800A7A58,
                               {s + field(S::position), frame.slot(aim_slot), mips::lhu(rdram, d + B::target + 2 * t), K::turret_range_bits},
                               {mips::lw(rdram, addr(K::turret_cosine)), mips::lw(rdram, addr(K::turret_shot_speed)), t + 1})) &
            0xFFFF;
        if (h == B::no_target) {
            mips::sw(rdram, d + B::yaw_goal + 4 * t, 0);
            mips::sw(rdram, d + B::pitch_goal + 4 * t, 0);
        } else {
            mips::sh(rdram, d + B::target + 2 * t, h);
            aim_turret(rdram, ctx, routine, s, d, t, frame);
        }
        for (const auto& [angle, goal, how] : {std::tuple{B::yaw, B::yaw_goal, &yaw_approach}, std::tuple{B::pitch, B::pitch_goal, &pitch_approach}}) {
            const float cur = support::load_float(rdram, d + angle + 4 * t);
            support::store_float(rdram, d + angle + 4 * t, approach(rdram, cur, support::load_float(rdram, d + goal + 4 * t), dt, *how));
        }
    }
    // Each node one turn after its rest rotation: the yaws about y, the
    // pitches about x (the dorsal one's mirrored).
    struct Pose {
        std::uint32_t node, angle;
        bool about_y, mirrored;
    };
    const Pose poses[B::node_count] = {{0, B::yaw, true, false}, {1, B::pitch, false, false}, {2, B::yaw + 4, true, false},
                                       {3, B::pitch + 4, false, true}};
    for (const Pose& p : poses) {
        const float v = support::load_float(rdram, d + p.angle);
        const float a = p.mirrored ? -v : v;
        translated::mission_kinds::pose_node(rdram, ctx, routine, mips::lw(rdram, d + B::node + 4 * p.node), mips::lw(rdram, d + B::rest + 4 * p.node),
                                             [&](gpr m) { support::call(rdram, ctx, p.about_y ? func_80017F78 : func_80017EDC, {m, support::float_gpr(a)}); });
    }
}
