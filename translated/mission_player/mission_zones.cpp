// The trigger-zone test of a moving point: each zone of an object's list
// remembers in its entry whether the point is inside, and a crossing either
// way fires the zone's action once.
#include <cstdio>
#include <string>

#include "mission_player/mission_player.h"
#include "mission_player/mission_floats.h"

#include "common/routine_support.h"
#include "halden/reported_once.h"
#include "level_objects/level_objects.h"
#include "records/addresses.h"
#include "records/mission_core.h"
#include "records/level.h"

using mips::gpr;
using namespace translated::records;
namespace support = translated::support;
using namespace translated::mission_player;

namespace {

constexpr const char* routine = "ovl0_func_8009B9B0";
constexpr std::uint32_t motion_size = 0x30;  // position +0, vector +0x24
constexpr std::uint32_t zone_read = TriggerZone::radius + 4;


}  // namespace

[[gnu::noinline]] void ovl0_func_8009B9B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x28, 0x24);
    const gpr list = support::checked(routine, ctx->r[mips::a2], ZoneList::entry_size);
    ctx->r[mips::v0] = 0;
    if (mips::load_u16(rdram, list) == ZoneList::end_mark) return;

    const gpr motion = support::checked(routine, ctx->r[mips::a0], motion_size);
    const float s = support::gpr_float(ctx->r[mips::a1]);
    const float px = f32(rdram, motion) + f32(rdram, motion + 0x24) * s;
    const float py = f32(rdram, motion + 4) + f32(rdram, motion + 0x28) * s;
    const float pz = f32(rdram, motion + 8) + f32(rdram, motion + 0x2C) * s;

    const gpr level = support::checked(routine, mips::lw(rdram, mips::addr(ObjectGrid::at(ObjectGrid::level))), LevelFile::header_size);
    const std::int32_t count = static_cast<std::int32_t>(mips::lo32(mips::lw(rdram, level + LevelFile::placed_count)));
    const gpr records = mips::lw(rdram, level + LevelFile::placed_records);

    std::uint32_t n = 0;
    for (;; ++n) {
        if (n == ZoneList::longest) {
            static vantor::ReportedOnce unended;
            if (unended.first(std::to_string(mips::lo32(list)), 64))
                std::printf("[aesk] %s: the zone list at 0x%08X has no end mark in %u entries; the rest is not tested\n",
                            routine, mips::lo32(list), ZoneList::longest);
            break;
        }
        const gpr at = support::checked(routine, list + ZoneList::entry_size * n, ZoneList::entry_size);
        const std::uint32_t e = mips::load_u16(rdram, at);
        if (e == ZoneList::end_mark) break;
        const std::uint32_t index = e & ZoneList::index_mask;
        // The level data's count bounds the index: a list naming a zone that
        // is not there would read whatever follows the array.
        if (count <= 0 || index >= static_cast<std::uint32_t>(count)) {
            // Said once per index: the list is tested again every frame.
            static vantor::ReportedOnce past_end;
            if (past_end.first(std::to_string(index), 64))
                std::printf("[aesk] %s: zone index %u is past the level's %d placed records; the entry is skipped\n",
                            routine, index, count);
            continue;
        }
        const gpr slot = support::checked(routine, records + 4 * index, 4);
        const gpr zone = support::checked(routine, mips::lw(rdram, slot), zone_read);
        const float dx = px - f32(rdram, zone + TriggerZone::x);
        const float dz = pz - f32(rdram, zone + TriggerZone::z);
        float d;
        if ((e & ZoneList::flat) == 0) {
            const float dy = py - f32(rdram, zone + TriggerZone::y);
            d = (dx * dx + dy * dy) + dz * dz;
        } else {
            d = dx * dx + dz * dz;
        }
        const float radius = f32(rdram, zone + TriggerZone::radius);
        const float r2 = radius * radius;
        const std::uint32_t kind = mips::load_u16(rdram, zone + TriggerZone::kind);
        const bool acts = kind == TriggerZone::kind_conditional || kind == TriggerZone::kind_switched;
        if ((e & ZoneList::inside) != 0) {
            // Leaving needs the margin too, so a point on the edge does not
            // flicker in and out.
            const float leave = mips::cvt_s_d(support::image_double(rdram, AngleConstants::leave_margin) + mips::cvt_d_s(r2));
            if (d > leave) {
                mips::sh(rdram, at, e & ~ZoneList::inside);
                if (acts) support::call(rdram, ctx, func_8005A3A0, {zone, 0});
            }
        } else if (d < r2) {
            mips::sh(rdram, at, e | ZoneList::inside);
            if (acts) support::call(rdram, ctx, func_8005A3A0, {zone, 1});
        }
    }
    ctx->r[mips::v0] = 0;
}
