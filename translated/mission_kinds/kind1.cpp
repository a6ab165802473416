// The kind of handler 0x800A9B08 (class 1), the craft with the cannon, two
// secondary channels and a turret: its set-up and its update.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "camera/camera.h"
#include "common/routine_support.h"
#include "mission_kinds/kind_motion.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/camera.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"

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
using translated::mission_player::image;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;
constexpr std::int32_t update_frame = 0x28, update_ra = 0x20;

}  // namespace

[[gnu::noinline]] void ovl0_func_800A8C50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8C50");
    constexpr const char* routine = "ovl0_func_800A8C50";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = ctx->r[mips::a0];
    static_assert(B::object_index == 0);
    const gpr s = translated::mission_kinds::start_set_up(rdram, ctx, routine, B::size, K::class_code);
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    mips::sh(rdram, d + B::target, B::no_target);
    mips::sw(rdram, d + B::yaw_goal, 0);
    mips::sw(rdram, d + B::yaw, 0);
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
        const bool accelerating = k.held(rdram, G::accelerate_mask);
        float t = k.f(rdram, S::target_speed);
        if (k.held(rdram, G::decelerate_mask) && !accelerating) t = t - image(rdram, K::decelerate_step);
        if (t < image(rdram, K::lowest_target)) t = image(rdram, K::lowest_target);
        if (accelerating) t = t + image(rdram, K::accelerate_step);
        translated::mission_kinds::engine_sound_request(rdram, ctx, accelerating);
        if (t > image(rdram, K::highest_target)) t = image(rdram, K::highest_target);
        translated::mission_kinds::approach_speed(rdram, k.s, t);
    }
    support::call(rdram, ctx, ovl0_func_800A31E0, {k.s, dt});
    const gpr distance = mips::lw(rdram, addr(K::camera_distance));
    support::call(rdram, ctx, func_80047084, {k.i, distance, distance, k.s + field(S::matrix)},
                  {mips::lw(rdram, addr(K::camera_gain)), dt});
}
