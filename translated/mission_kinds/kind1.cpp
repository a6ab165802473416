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
