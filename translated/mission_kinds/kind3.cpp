// The kind of handler 0x800AB5C8 (class 3), the craft with the boost, the
// heat meter and the spinning twin barrels: its set-up and its shot.
#include <cstdio>

#include "mission_kinds/mission_kinds.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "math/math.h"
#include "mission_core/mission_core.h"
#include "mission_kinds/kind_motion.h"
#include "mission_kinds/kind_throttle.h"
#include "mission_player/mission_floats.h"
#include "records/assets.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"
#include "shots/shots.h"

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
// The shot's frame: the spawn's three argument words from sp+16, the
// muzzle's frame, the spin's turn and swing, the aim assist's scratch.
constexpr std::int32_t shot_frame = 0x98, part_slot = 0x20, spin_turn_slot = 0x44, swing_slot = 0x54, aim_turn_slot = 0x60,
                       shot_ra = 0x94;
static_assert(part_slot + OrientationFrame::size <= spin_turn_slot && spin_turn_slot + 16 <= swing_slot &&
              swing_slot + 12 <= aim_turn_slot && aim_turn_slot + translated::mission_kinds::AimTurnScratch::size <= shot_ra);
using translated::mission_player::image;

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

[[gnu::noinline]] void ovl0_func_800AAC60(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800AAC60");
    constexpr const char* routine = "ovl0_func_800AAC60";
    const gpr out = support::stack_arg(rdram, ctx, 0);
    support::Frame frame(rdram, ctx, shot_frame, shot_ra);
    const translated::mission_kinds::BlockObject k(rdram, routine, ctx->r[mips::a0], B::size);
    const std::uint32_t barrel = lo32(ctx->r[mips::a1]) & 1;
    const gpr angle = ctx->r[mips::a2];
    const std::uint32_t tracer = lo32(ctx->r[mips::a3]) & 0xFF;
    using O = OrientationFrame;
    const gpr part = frame.slot(part_slot);
    const gpr found = support::call(rdram, ctx, func_8004FBC4,
                                    {mips::lw(rdram, k.s + field(S::model_instance)), addr(K::muzzle_name), barrel, part}, {0, 0});
    // A model without this barrel's muzzle fires nothing from it; the
    // sound then sits at the craft.
    const gpr from = lo32(found) == 0 ? k.s + field(S::position) : part + O::position;
    if (lo32(found) != 0) {
        const bool cockpit = translated::mission_kinds::cockpit_camera(rdram, routine, k.i);
        if (cockpit) support::call(rdram, ctx, ovl0_func_800B8A04, {part, addr(K::cockpit_offsets + K::cockpit_offset_size * barrel), k.s});
        const bool twin = lo32(mips::lw(rdram, k.s + field(S::fire_mode))) == K::twin_mode;
        if (twin) {
            const gpr q = frame.slot(spin_turn_slot), swing = frame.slot(swing_slot);
            support::call(rdram, ctx, func_800184C0, {q, part + O::forward, angle});
            support::call(rdram, ctx, func_8001721C, {q, part + O::up, swing});
            const float r = image(rdram, K::spin_radius);
            for (std::uint32_t c = 0; c < 12; c += 4)
                support::store_float(rdram, part + O::position + c,
                                     support::load_float(rdram, part + O::position + c) + support::load_float(rdram, swing + c) * r);
        }
        // Twin fire takes the aim assist only in the cockpit view.
        if ((cockpit || !twin) && mips::lhu(rdram, k.block + B::target) != B::no_target) {
            const std::uint32_t factor = !cockpit ? K::assist_outside : twin ? K::assist_cockpit_twin : K::assist_cockpit_single;
            translated::mission_kinds::turn_toward_aim(rdram, ctx, part, k.block + B::aim, frame.slot(aim_turn_slot), K::assist_share,
                                                       factor);
        }
        support::call(rdram, ctx, func_80055C10, {K::shot_type, mips::lhu(rdram, k.s + field(S::owner_task)), part, addr(K::shot_descriptor)},
                      {tracer, mips::lw(rdram, addr(K::shot_speed)), mips::lw(rdram, k.s + field(S::shot_parameter))});
    }
    for (std::uint32_t c = 0; c < 12; c += 4) mips::sw(rdram, support::checked(routine, out, 12) + c, mips::lw(rdram, from + c));
}
