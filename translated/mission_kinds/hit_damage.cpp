// A hit's strength taken from the craft's energy, unless it is protected: a
// fatal hit ends the craft, any other lets the crew speak by the craft's
// class, once-a-mission lines first, then the low-energy warnings, else the
// random chatter.
#include "mission_kinds/mission_kinds.h"

#include "common/routine_support.h"
#include "mission_player/mission_floats.h"
#include "mission_player/mission_player.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_flight.h"
#include "records/mission_kinds.h"
#include "records/object_state_record.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_kinds::speak_once;
using translated::mission_player::image;

namespace {

using S = ObjectStateRecord;
using D = HitDamageConstants;

constexpr std::uint32_t field(std::uint32_t f) { return S::in_state(f); }

// The clip of a pair for the mission's voice set.
std::uint32_t clip_of(std::uint8_t* rdram, std::uint32_t first, std::uint32_t second) {
    return mips::lbu(rdram, addr(game_mission_index)) == mission_second_voices ? second : first;
}

bool line(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first, std::uint32_t second, std::uint32_t flags,
          std::uint32_t pause) {
    return speak_once(rdram, ctx, clip_of(rdram, first, second), flags, pause);
}

void chatter(std::uint8_t* rdram, RegisterContext* ctx, gpr s) {
    support::call(rdram, ctx, ovl0_func_8009FC40, {s});
}

// The two warnings while the chatter mode allows them and the energy's share
// is below `share`; then the mode is spent. Otherwise the chatter.
void low_energy(std::uint8_t* rdram, RegisterContext* ctx, gpr s, std::uint32_t share, std::uint32_t pause) {
    const float left = support::load_float(rdram, s + field(S::energy)) / support::load_float(rdram, s + field(S::energy_maximum));
    if (mips::lbu(rdram, addr(FlightGlobals::chatter_mode)) == 0 || !(left < image(rdram, share))) {
        chatter(rdram, ctx, s);
        return;
    }
    line(rdram, ctx, D::low_energy_clip, kind_silent_clip, 0, pause);
    line(rdram, ctx, D::warning_clip, kind_silent_clip, 1, D::warning_pause);
    mips::sb(rdram, addr(FlightGlobals::chatter_mode), 0);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A29D8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A29D8");
    constexpr const char* routine = "ovl0_func_800A29D8";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr s = support::checked(routine, ctx->r[mips::a0], field(S::size));
    const float strength = support::gpr_float(ctx->r[mips::a1]);
    const gpr timer = s + field(S::protection_timer), energy = s + field(S::energy);
    const float protection = support::load_float(rdram, timer);
    if (protection > 0.0f) {
        // A timer still at its armed value starts counting down.
        if (protection == image(rdram, D::protection_armed))
            support::store_float(rdram, timer, protection - image(rdram, D::protection_step));
    } else {
        support::store_float(rdram, energy, support::load_float(rdram, energy) - strength);
    }
    if (support::load_float(rdram, energy) <= 0.0f) {
        support::call(rdram, ctx, ovl0_func_800A1CB4, {s});
        support::call(rdram, ctx, ovl0_func_800F2268, {0});
        ctx->r[mips::v0] = 1;
        return;
    }
    switch (mips::lhu(rdram, s + field(S::camera_set))) {
    case 0:
    case 8: low_energy(rdram, ctx, s, D::low_energy_share, D::low_energy_pause); break;
    case 1:
        if (line(rdram, ctx, D::class_1_first, D::class_1_first_second_set, 1, D::first_line_pause)) break;
        if (line(rdram, ctx, D::class_1_second, D::class_1_second_second_set, 1, D::second_line_pause)) break;
        low_energy(rdram, ctx, s, D::class_1_low_energy_share, D::class_1_low_energy_pause);
        break;
    case 2:
        if (!line(rdram, ctx, D::class_2_clip, D::class_2_clip_second_set, 1, D::class_line_pause)) chatter(rdram, ctx, s);
        break;
    case 5:
        if (!line(rdram, ctx, D::class_5_clip, kind_silent_clip, 1, D::class_line_pause)) chatter(rdram, ctx, s);
        break;
    default: chatter(rdram, ctx, s); break;
    }
    ctx->r[mips::v0] = 0;
}
