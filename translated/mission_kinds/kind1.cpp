// The kind of handler 0x800A9B08 (class 1), the craft with the cannon, two
// secondary channels and a turret: its set-up.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "mission_kinds/kind_motion.h"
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

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;

}  // namespace

[[gnu::noinline]] void ovl0_func_800A8C50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A8C50");
    constexpr const char* routine = "ovl0_func_800A8C50";
    support::Frame frame(rdram, ctx, set_up_frame, set_up_ra);
    const gpr d = support::checked(routine, ctx->r[mips::a0], B::size);
    const std::uint32_t i = lo32(ctx->r[mips::a1]);
    const gpr flags = ctx->r[mips::a2];
    if (i >= S::count) support::stop(routine, "object index outside the object state table", i);
    const gpr s = addr(S::at(i) + S::start_block);
    mips::sh(rdram, s + field(S::camera_flags), lo32(flags) & 0xFFFF);
    mips::sw(rdram, d + B::object_index, i);
    mips::sh(rdram, s + field(S::camera_set), K::class_code);
    support::call(rdram, ctx, ovl0_func_800A4E48, {s, i, flags});
    translated::mission_kinds::set_up_handling(rdram, s, K::handling, K::energy, K::energy_option);
    mips::sh(rdram, d + B::target, B::no_target);
    mips::sw(rdram, d + B::yaw_goal, 0);
    mips::sw(rdram, d + B::yaw, 0);
    const gpr node = support::call(rdram, ctx, func_80050C98, {mips::lw(rdram, s + field(S::model_instance)), addr(K::turret_name), d + B::turret_rest});
    mips::sw(rdram, d + B::turret_node, node);
    // The turret then stays as the model has it.
    if (lo32(node) == 0) std::printf("[aesk] %s: the model has no turret part; the turret is not posed\n", routine);
}
