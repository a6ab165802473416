#pragma once
// The level group: the level loading sequence and its release; loading the
// level file and building the level's object bookkeeping from it, the zone
// marks on the terrain cells, the lookup of named records, the object grid
// with its link nodes and activation sweep, and the task handler of plain
// placed objects.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// ---- the level file -------------------------------------------------------------------

// a0 the level's base name: v0 the level file in the front end, else 0.
[[gnu::noinline]] void func_8003DB14(std::uint8_t* rdram, RegisterContext* ctx);
// f12 x0, f14 x1, a2 z0, a3 z1 (float bits): marks the terrain cells of a
// zone of kind 5.
[[gnu::noinline]] void func_8003AEBC(std::uint8_t* rdram, RegisterContext* ctx);
// The same for a zone of kind 4.
[[gnu::noinline]] void func_8003B000(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the pending list, the level file and the cell heads.
[[gnu::noinline]] void func_8003EE88(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the loading sequence ------------------------------------------------------------

// a0 n, the terrain tile records: loads the current mission's level.
[[gnu::noinline]] void func_8003C758(std::uint8_t* rdram, RegisterContext* ctx);
// Gives the level's terrain, pools and link table back.
[[gnu::noinline]] void func_8003CA98(std::uint8_t* rdram, RegisterContext* ctx);
// f12 the terrain range setting.
[[gnu::noinline]] void func_8003CB3C(std::uint8_t* rdram, RegisterContext* ctx);
// f12 the upper, f14 the lower view distance.
[[gnu::noinline]] void func_8003CB48(std::uint8_t* rdram, RegisterContext* ctx);

// ---- names ----------------------------------------------------------------------------

// a0 name: v0 the record of that name in the current level, or 0.
[[gnu::noinline]] void func_8003EED8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level file, a1 name: v0 the record, or 0.
[[gnu::noinline]] void func_8003EF00(std::uint8_t* rdram, RegisterContext* ctx);
// a0 level file, a1 three words to fill or 0, a2 name: v0 the path, or 0.
[[gnu::noinline]] void func_8003EFC8(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the object grid ------------------------------------------------------------------

// a0 n: makes the link table of n nodes, all free.
[[gnu::noinline]] void func_800392C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 record, a1 its position: files it in its cell.
[[gnu::noinline]] void func_8003D9B0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 activation centre: spawns the filed records in range and the pending
// records whose condition holds.
[[gnu::noinline]] void func_8003E6F8(std::uint8_t* rdram, RegisterContext* ctx);
// The sweep around the mission's activation centre.
[[gnu::noinline]] void func_8003F1D0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 centre, a1 position: v0 1 in range, else 0.
[[gnu::noinline]] void func_8003F13C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 position: v0 1 in range of the current activation centre, else 0.
[[gnu::noinline]] void func_8003F0D0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- placed objects -------------------------------------------------------------------

// a0 task record, a1 message, a2 argument: the handler of placed objects
// without one of their own.
[[gnu::noinline]] void func_8003EB30(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {
std::span<const FunctionEntry> level_functions();
}  // namespace translated
