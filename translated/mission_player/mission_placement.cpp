// Where a mission object stands: the enabled spawn point nearest to where
// it was, or the mission's default entry, or a fixed point of the map; its
// orientation matrix, frame vectors and angles built from the place's
// angles; and, for a first place, the bounds of the mission area.
#include "mission_player/mission_player.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "level_objects/mission_variables.h"
#include "math/math.h"
#include "records/level.h"
#include "records/mission_level.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
namespace objects = translated::level_objects;

namespace {

using E = LevelObjectRecord;
constexpr std::uint32_t entry_read = E::threshold + 4;

float f32(std::uint8_t* rdram, gpr a) { return support::load_float(rdram, a); }

}  // namespace

[[gnu::noinline]] void ovl0_func_800A1148(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A1148");
    constexpr const char* routine = "ovl0_func_800A1148";
    support::Frame frame(rdram, ctx, 0x48, 0x2C);
    const gpr position = support::checked(routine, ctx->r[mips::a0], 12);
    const gpr difference = frame.slot(0x38);
    float best = support::image_float(rdram, PlacementData::nearest_limit);
    gpr result = 0;
    const gpr level = support::checked(routine, mips::lw(rdram, addr(ObjectGrid::at(ObjectGrid::level))), LevelFile::header_size);
    // The count and the array are read again for every entry, as the game
    // does: a routine called in between could change them.
    for (std::uint32_t i = 0; i < mips::lo32(mips::lw(rdram, level + LevelFile::object_count)); ++i) {
        const gpr slot = support::checked(routine, mips::lw(rdram, level + LevelFile::object_table) + 4 * i, 4);
        const gpr entry = support::checked(routine, mips::lw(rdram, slot), entry_read);
        if (mips::lhu(rdram, entry + E::kind) != E::kind_spawn_point) continue;
        if (!objects::byte_condition_holds(rdram, routine, mips::lw(rdram, entry + E::byte_condition))) continue;
        if (!objects::word_condition_holds(rdram, routine, mips::lw(rdram, entry + E::word_condition),
                                           mips::lw(rdram, entry + E::threshold)))
            continue;
        for (std::uint32_t k = 0; k < 3; ++k)
            support::store_float(rdram, difference + 4 * k, f32(rdram, position + 4 * k) - f32(rdram, entry + E::position + 4 * k));
        support::call(rdram, ctx, func_800188A4, {difference});
        const float d = mips::fpr_s(ctx, 0);
        if (d < best) {
            best = d;
            result = entry;
        }
    }
    ctx->r[mips::v0] = result;
}
