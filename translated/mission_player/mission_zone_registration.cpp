// The trigger zones' registration at level load: each active zone goes
// into the zone list of the player or of each named entry its name field
// names, so that their crossing tests see it; the records of kind 58 go to
// the overlay's own list.
#include <cstdio>

#include "mission_player/mission_player.h"

#include "common/routine_support.h"
#include "level/level.h"
#include "level/level_support.h"
#include "level_objects/level_objects.h"
#include "mission_hud/mission_hud.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/mission_level.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::level::HeapSpan;

namespace {

constexpr const char* routine = "ovl0_func_8009BB50";
using Z = TriggerZone;
constexpr std::uint32_t player_room = ZoneList::longest - 1;
constexpr std::uint32_t entry_room = ZoneList::object_longest - 1;
constexpr std::uint8_t separator = '|';

// Stops unless the text at `text` ends inside the level file: the names
// come from level files that mods may bring, and a text that runs on
// would be cut and looked up past the file's end.
void check_text(std::uint8_t* rdram, const HeapSpan& file, gpr text) {
    for (gpr a = text;; ++a) {
        if (!file.holds(a, 1)) support::stop(routine, "a name field without its terminator in the level file, at", lo32(text));
        if (mips::lbu(rdram, a) == 0) return;
    }
}

// Adds v at the list's first end mark and a new end mark after it; a full
// list (no end mark among its first `room` entries) drops v.
void append(std::uint8_t* rdram, gpr list, std::uint32_t room, std::uint32_t v) {
    support::checked(routine, list, ZoneList::entry_size * (room + 1));
    for (std::uint32_t i = 0; i < room; ++i) {
        const gpr at = list + ZoneList::entry_size * i;
        if (mips::lhu(rdram, at) != ZoneList::end_mark) continue;
        mips::sh(rdram, at, v);
        mips::sh(rdram, at + ZoneList::entry_size, ZoneList::end_mark);
        return;
    }
}

gpr look_up(std::uint8_t* rdram, RegisterContext* ctx, gpr name) {
    return support::call(rdram, ctx, func_8003EED8, {name});
}

}  // namespace

[[gnu::noinline]] void ovl0_func_8009BB50(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue(routine);
    support::Frame frame(rdram, ctx, 0x48, 0x44);
    const gpr records = ctx->r[mips::a0];
    const std::int32_t count = static_cast<std::int32_t>(lo32(ctx->r[mips::a1]));
    support::call(rdram, ctx, ovl0_func_800B7BE4, {});
    const gpr player = support::checked(routine, support::call(rdram, ctx, func_8006139C, {0}),
                                        ZoneList::entry_size * ZoneList::longest);
    mips::sh(rdram, player, ZoneList::end_mark);
    if (count <= 0) return;

    const HeapSpan file = translated::level::heap_span(rdram, routine, mips::lw(rdram, addr(ObjectGrid::at(ObjectGrid::level))));
    for (std::int32_t i = 0; i < count; ++i) {
        const gpr slot = support::checked(routine, records + 4 * static_cast<std::uint32_t>(i), 4);
        const gpr g = support::checked(routine, mips::lw(rdram, slot), 2);
        const std::uint32_t kind = lo32(mips::lhu(rdram, g + Z::kind));
        gpr flat_word = 0, names = 0;
        if (kind == Z::kind_switched) {
            support::checked(routine, g, Z::size);
            flat_word = mips::lw(rdram, g + Z::switched_flat);
            names = g + mips::lw(rdram, g + Z::switched_names);
            // Marked before the activity test: every generator's second
            // name is kept out of the grid, whether the zone is on or not.
            const gpr second = g + mips::lw(rdram, g + Z::second_name);
            check_text(rdram, file, second);
            if (const gpr e = look_up(rdram, ctx, second); e != 0) {
                support::checked(routine, e, LevelObjectRecord::flags + 4);
                mips::sw(rdram, e + LevelObjectRecord::flags,
                         mips::lw(rdram, e + LevelObjectRecord::flags) | LevelObjectRecord::never_placed);
            }
            if (lo32(names) == 0) continue;
        } else if (kind == Z::kind_conditional) {
            support::checked(routine, g, Z::conditional_names + 4);
            flat_word = mips::lw(rdram, g + Z::conditional_flat);
            names = g + mips::lw(rdram, g + Z::conditional_names);
            if (lo32(names) == 0) continue;
        } else {
            if (kind == LevelObjectRecord::kind_listed) support::call(rdram, ctx, ovl0_func_800B7BF0, {g});
            continue;
        }
        if (lo32(support::call(rdram, ctx, func_8005A1B0, {g, mips::lw(rdram, addr(mission_setting_index))})) != 1) continue;

        std::uint32_t v = lo32(mips::lhu(rdram, g + Z::own_index));
        // An index past the entry's twelve bits would read as the flat and
        // inside bits and name another zone.
        if (v > ZoneList::index_mask) {
            std::printf("[aesk] %s: zone index %u does not fit a zone list entry (at most %u); the zone is not registered\n",
                        routine, v, ZoneList::index_mask);
            std::fflush(stdout);
            continue;
        }
        if (lo32(flat_word) != 0) v |= ZoneList::flat;

        check_text(rdram, file, names);
        if (mips::lbu(rdram, names) == 0) continue;
        gpr s = names + 1;
        if (mips::lbu(rdram, s) == 0) continue;
        for (;;) {
            gpr end = s;
            while (mips::lbu(rdram, end) != 0 && mips::lbu(rdram, end) != separator) ++end;
            const bool last = mips::lbu(rdram, end) == 0;
            if (!last) mips::sb(rdram, end, 0);  // the names are cut where they lie
            if (end - s == 3 && mips::lbu(rdram, s) == 'p' && mips::lbu(rdram, s + 1) == 'l' && mips::lbu(rdram, s + 2) == 'y') {
                append(rdram, player, player_room, v);
            } else if (const gpr e = look_up(rdram, ctx, s); e != 0) {
                append(rdram, e + LevelObjectRecord::zone_list, entry_room, v);
            }
            if (last || mips::lbu(rdram, end + 1) == 0) break;
            s = end + 1;
        }
    }
}
