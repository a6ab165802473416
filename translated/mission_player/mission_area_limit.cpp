// The object the player flies kept inside the level's rectangle: outside it
// the flight levels the object and ignores the stick, and the yaw is
// turned back toward the area's centre unless the object is banked steeply
// or already heads inward.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include <cmath>

#include "common/routine_support.h"
#include "math/math.h"
#include "records/mission_ground.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

constexpr const char* routine = "ovl0_func_8009F8A4";
using S = ObjectStateRecord;
using K = PlayAreaConstants;

constexpr std::uint32_t position = S::in_state(S::position);
constexpr std::uint32_t forward = S::in_state(S::forward);
constexpr std::uint32_t yaw_step = S::in_state(S::attitude_step);
constexpr std::uint32_t control_flags = S::in_state(S::camera_flags);
constexpr std::uint32_t lateral_column = S::in_state(S::matrix);  // M[0][0]; M[1][0] a row further
constexpr std::uint32_t state_size = S::in_state(S::size);
constexpr std::uint32_t flag_outside = S::camera_buttons_held_off;

// The two horizontal directions the routine normalises in its frame.
constexpr std::int32_t frame_size = 0x40, ra_slot = 0x3C;
constexpr std::int32_t toward_slot = 0x18, heading_slot = 0x24;

float bound(std::uint8_t* rdram, std::uint32_t field) { return image(rdram, MissionAreaBounds::at(field)); }

}  // namespace

[[gnu::noinline]] void ovl0_func_8009F8A4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_8009F8A4");
    support::Frame frame(rdram, ctx, frame_size, ra_slot);
    const gpr s = support::checked(routine, ctx->r[mips::a0], state_size);
    const float dt = support::gpr_float(ctx->r[mips::a1]);
    const V3 p = load3(rdram, s + position);

    // Each rule that applies replaces the one before: beyond a corner the z
    // distance is the one kept.
    float outside = 0.0f;
    if (p.x < bound(rdram, MissionAreaBounds::min_x)) outside = bound(rdram, MissionAreaBounds::min_x) - p.x;
    if (p.x > bound(rdram, MissionAreaBounds::max_x)) outside = p.x - bound(rdram, MissionAreaBounds::max_x);
    if (p.z < bound(rdram, MissionAreaBounds::min_z)) outside = bound(rdram, MissionAreaBounds::min_z) - p.z;
    if (p.z > bound(rdram, MissionAreaBounds::max_z)) outside = p.z - bound(rdram, MissionAreaBounds::max_z);

    // The bank: the lateral axis against a vertical of the constant's length.
    const V3 lateral{f32(rdram, s + lateral_column), f32(rdram, s + lateral_column + 12), f32(rdram, s + lateral_column + 24)};
    const float vertical = image(rdram, K::bank_vertical);
    const float across = lateral.x * 0.0f + lateral.y * vertical + lateral.z * 0.0f;
    const float bank = std::fabs(support::call_float(rdram, ctx, func_80016CE0, across) * image(rdram, K::angle_scale));

    const std::uint32_t flags = mips::lo32(mips::lhu(rdram, s + control_flags));
    if (outside <= 0.0f) {
        mips::sh(rdram, s + control_flags, flags & ~flag_outside);
        return;
    }
    mips::sh(rdram, s + control_flags, flags | flag_outside);

    const gpr toward = frame.slot(toward_slot), heading = frame.slot(heading_slot);
    store3(rdram, toward, {image(rdram, PlayAreaCentre::x) - p.x, 0.0f, image(rdram, PlayAreaCentre::z) - p.z});
    store3(rdram, heading, {f32(rdram, s + forward), 0.0f, f32(rdram, s + forward + 8)});
    support::call(rdram, ctx, ovl0_func_8009B62C, {toward});
    support::call(rdram, ctx, ovl0_func_8009B62C, {heading});
    const V3 t = load3(rdram, toward), f = load3(rdram, heading);
    const float d = f.x * t.x + f.y * t.y + f.z * t.z;
    const float side = f.z * t.x - f.x * t.z;
    if (!(d < image(rdram, K::heading_limit) && bank < image(rdram, K::bank_limit))) return;
    const float g = support::call_float(rdram, ctx, func_80016CE0, d) * image(rdram, K::angle_scale);
    const float turn = image(rdram, K::turn_offset) - g;
    set_f32(rdram, s + yaw_step, side < 0.0f ? turn * dt : -turn * dt);
}
