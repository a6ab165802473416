// The kind of handler 0x800AB5C8 (class 3), the craft with the boost, the
// heat meter and the spinning twin barrels: its set-up.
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
using B = Kind3Block;
using K = Kind3Constants;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }
constexpr std::int32_t set_up_frame = 0x20, set_up_ra = 0x18;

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
