// Where a mission object stands: the enabled spawn point nearest to where
// it was, or the mission's default entry, or a fixed point of the map; its
// orientation matrix, frame vectors and angles built from the place's
// angles; and, for a first place, the bounds of the mission area.
#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "assets/assets.h"
#include "common/routine_support.h"
#include "ground/ground.h"
#include "level/level.h"
#include "level_objects/mission_variables.h"
#include "math/math.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/level.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;
namespace objects = translated::level_objects;

namespace {

using E = LevelObjectRecord;
constexpr std::uint32_t entry_read = E::threshold + 4;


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

namespace {

// The fields of an object's state block (its state record + 4) that
// placement reads and writes.
using S = ObjectStateRecord;
constexpr std::uint32_t position = S::in_state(S::position);
constexpr std::uint32_t owner_task = S::in_state(S::owner_task);
constexpr std::uint32_t orientation_index = S::in_state(S::object_index);
constexpr std::uint32_t attitude = S::in_state(S::attitude);
constexpr std::uint32_t state_read = attitude + 12;

void copy_floats(std::uint8_t* rdram, gpr to, gpr from, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k) mips::sw(rdram, to + 4 * k, mips::lw(rdram, from + 4 * k));
}

// The border of the mission area, `margin` inside the map's extent.
void set_border(std::uint8_t* rdram, float margin) {
    const auto map = [&](std::uint32_t field) { return support::image_float(rdram, TerrainMap::at(field)); };
    const auto set = [&](std::uint32_t field, float v) { support::store_float(rdram, addr(MissionAreaBounds::at(field)), v); };
    set(MissionAreaBounds::min_x, map(TerrainMap::min_x) + margin);
    set(MissionAreaBounds::max_x, map(TerrainMap::max_x) - margin);
    set(MissionAreaBounds::min_z, map(TerrainMap::min_z) + margin);
    set(MissionAreaBounds::max_z, map(TerrainMap::max_z) - margin);
}

void set_limits(std::uint8_t* rdram, float low, float high) {
    support::store_float(rdram, addr(MissionAreaBounds::at(MissionAreaBounds::low)), low);
    support::store_float(rdram, addr(MissionAreaBounds::at(MissionAreaBounds::high)), high);
}

}  // namespace

[[gnu::noinline]] void ovl0_func_800A12A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800A12A0");
    constexpr const char* routine = "ovl0_func_800A12A0";
    support::Frame frame(rdram, ctx, 0x40, 0x24);
    const gpr R = support::checked(routine, ctx->r[mips::a0], state_read);
    const gpr reference = ctx->r[mips::a1];
    const gpr angles = frame.slot(0x30);

    // 1. The place: the nearest spawn point on a respawn, else the default
    // entry, else a point of the map.
    gpr entry = 0;
    if (reference != 0) {
        entry = support::call(rdram, ctx, ovl0_func_800A1148, {reference});
        if (entry != 0) {
            copy_floats(rdram, R + position, entry + E::position, 3);
            copy_floats(rdram, angles, entry + E::angles, 3);
        }
    }
    if (entry == 0) {
        entry = support::call(rdram, ctx, func_8003EED8, {addr(PlacementData::default_entry_name)});
        if (entry != 0) {
            support::checked(routine, entry, E::default_entry_size);
            copy_floats(rdram, R + position, entry + E::position, 3);
            copy_floats(rdram, angles, entry + E::angles, 3);
            set_border(rdram, f32(rdram, entry + E::border_margin));
            const float low = f32(rdram, entry + E::low_limit), high = f32(rdram, entry + E::high_limit);
            if (high > low) {
                set_limits(rdram, low, high);
            } else {
                set_limits(rdram, support::image_float(rdram, PlacementData::default_low_limit),
                           support::image_float(rdram, PlacementData::default_high_limit));
            }
        } else {
            const auto map = [&](std::uint32_t field) { return support::image_float(rdram, TerrainMap::at(field)); };
            const float g = support::image_float(rdram, PlacementData::fallback_fraction);
            const float x = map(TerrainMap::min_x) + g * (map(TerrainMap::max_x) - map(TerrainMap::min_x));
            const float z = map(TerrainMap::min_z) + g * (map(TerrainMap::max_z) - map(TerrainMap::min_z));
            support::store_float(rdram, R + position, x);
            support::store_float(rdram, R + position + 8, z);
            mips::set_fpr_s(ctx, 12, x);
            mips::set_fpr_s(ctx, 14, z);
            ctx->r[mips::a3] = 0;
            support::call(rdram, ctx, func_8005C7E0, {});
            const float h = mips::fpr_s(ctx, 0);
            support::store_float(rdram, R + position + 4, h - support::image_float(rdram, PlacementData::fallback_height));
            const float margin = support::image_float(rdram, PlacementData::fallback_margin);
            set_limits(rdram, support::image_float(rdram, PlacementData::fallback_low_limit), margin);
            support::store_float(rdram, angles, 0.0f);
            support::store_float(rdram, angles + 4, 0.0f);
            support::store_float(rdram, angles + 8, support::image_float(rdram, PlacementData::fallback_z_angle));
            set_border(rdram, margin);
        }
    }

    // 2. The orientation, in the state record the index names: the three
    // turns applied to the identity in the order X, Y, Z.
    const std::uint32_t index = mips::lo32(mips::lw(rdram, R + orientation_index));
    if (index >= S::count) support::stop(routine, "an orientation record index past the object state table:", index);
    const gpr M = addr(S::at(index) + S::matrix);
    support::call(rdram, ctx, ovl0_func_8009B84C, {M, 0, 0, 0});
    support::call(rdram, ctx, func_80017EDC, {M, mips::lw(rdram, angles)});
    support::call(rdram, ctx, func_80017F78, {M, mips::lw(rdram, angles + 4)});
    support::call(rdram, ctx, func_80018014, {M, mips::lw(rdram, angles + 8)});
    copy_floats(rdram, M + (S::translation - S::matrix), R + position, 3);

    // 3. and 4. The frame vectors and the angles from the matrix; the
    // decomposition writes the matrix's position over the angles it was
    // built from, which nothing reads after.
    support::call(rdram, ctx, func_80051578, {R + position, M});
    support::call(rdram, ctx, ovl0_func_8009AE20, {M, angles, R + attitude});

    // 5. The object's task is placed.
    const gpr task = support::call(rdram, ctx, func_8003750C, {mips::lhu(rdram, R + owner_task)});
    support::call(rdram, ctx, ovl0_func_800E45A0, {task});
}
