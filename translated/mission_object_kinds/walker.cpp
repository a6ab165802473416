// Kind 31: an animated walker that follows a named path, with a turret part
// that tracks its target and a barrel that recoils. Its footsteps sound at
// the times its animation mode's step table gives.
#include "mission_object_kinds/mission_object_kinds.h"

#include "common/routine_support.h"
#include "mission_objects/mission_objects.h"
#include "mission_objects/object_vectors.h"
#include "records/mission_object_kinds.h"
#include "records/mission_objects.h"
#include "sound/sound_positional.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
using namespace translated::mission_objects;
namespace support = translated::support;
using B = WalkerBlock;
using D = WalkerData;

namespace {

constexpr const char* footsteps_name = "ovl0_func_800C0870";

}  // namespace

void ovl0_func_800C0870(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(footsteps_name);
    const gpr block = support::checked(footsteps_name, ctx->r[mips::a0], B::size);
    const float x = bits(ctx->r[mips::a1]);
    const bool quiet = (lo32(ctx->r[mips::a2]) & 0xFF) != 0;
    const std::uint32_t mode = static_cast<std::uint16_t>(mips::lhu(rdram, block + B::mode));
    if (mode >= B::mode_count) return;
    support::Frame frame(rdram, ctx, 0x30, 0x2C);
    float clock = lf(rdram, block + B::step_clock) + x / lf(rdram, block + B::rate);
    sf(rdram, block + B::step_clock, clock);
    if (clock > image(rdram, D::step_reset)) {
        mips::sb(rdram, block + B::step_index, 0);
        clock = lf(rdram, block + B::phase);
        sf(rdram, block + B::step_clock, clock);
        mips::sw(rdram, block + B::next_step, mips::lw(rdram, addr(D::step_times[mode])));
    }
    if (quiet || !(clock >= lf(rdram, block + B::next_step))) return;
    // The index would run on past the table with a reset time from data
    // that the clock never passes: after the last step it waits for the
    // reset instead.
    const std::uint32_t index = mips::lbu(rdram, block + B::step_index);
    if (index >= D::step_count[mode]) return;
    const bool heavy = mips::lbu(rdram, addr(D::step_kinds[mode] + index)) != 0;
    mips::sb(rdram, block + B::step_index, index + 1);
    support::call(rdram, ctx, func_800864BC,
                  {0, block + ObjectBody::position, block + ObjectBody::velocity, fb(heavy ? 16.0f : 18.0f)},
                  {mips::lw(rdram, addr(heavy ? D::heavy_step_shape : D::step_shape)), 0,
                   heavy ? D::heavy_step_sound : D::step_sound, 120, 50});
    mips::sw(rdram, block + B::next_step, mips::lw(rdram, addr(D::step_times[mode] + 4 * (index + 1))));
}
