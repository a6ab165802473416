#pragma once
// The terrain group: loading the terrain map file with its lights and the
// volumes it files in the terrain cells, the animated terrain textures, and
// the level's tile pool and streamed texture slots, the cache of tile
// records, and per frame the view's footprint, its visible cells, their
// detail steps and drawing chain; the terrain task that runs that pass.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// a0 nonzero: leave the light slots alone; a1 the level's base name: v0 1.
[[gnu::noinline]] void func_8003B144(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a volume record, a1 0 count or 1 link: v0 the cells counted.
[[gnu::noinline]] void func_800425B8(std::uint8_t* rdram, RegisterContext* ctx);
// Rewrites the heights reduced and low-detail tiles do not draw.
[[gnu::noinline]] void func_8003BF74(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the map record, a1 the descriptor count: flags the tiles that reach
// the level's surface plane and sets up the plane's own tiles.
[[gnu::noinline]] void func_8003CB60(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the number of plain textures: builds the animation table.
[[gnu::noinline]] void func_8003D6A0(std::uint8_t* rdram, RegisterContext* ctx);
// f12 the time step: advances the animations, re-pointing at most four
// references in use.
[[gnu::noinline]] void func_8003D814(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the pools and the texture streaming --------------------------------------------

// a0 n, at least 6: the tile pool with its lists, the block ids and areas.
[[gnu::noinline]] void func_8003F220(std::uint8_t* rdram, RegisterContext* ctx);
// a0 texture memory to leave free: the texture slots with their
// placeholders, the terrain texture file opened and the streaming job started.
[[gnu::noinline]] void func_8003F4D4(std::uint8_t* rdram, RegisterContext* ctx);
// Links the texture slots' lists afresh.
[[gnu::noinline]] void func_8003F804(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the job record: the streaming job's body, which never returns.
[[gnu::noinline]] void func_800409CC(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the slots, ends the streaming job and closes its file.
[[gnu::noinline]] void func_80040980(std::uint8_t* rdram, RegisterContext* ctx);
// Frees the tile pool, the block areas and the free stack.
[[gnu::noinline]] void func_8004092C(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the tile cache ---------------------------------------------------------------

// a0 x, a1 y, a2 nonzero to take the cell's record as it is: v0 the cell's
// tile record (fresh, in the least-recently-used list) or 0 when none can be
// had.
[[gnu::noinline]] void func_8003F8D8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 x, a1 y of a cell outside the map: v0 the placeholder record under the
// nearest edge cell's record, or 0.
[[gnu::noinline]] void func_8003FD18(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a tile record, a1 the priority as float bits: keeps the record
// attached and young, and its texture resident.
[[gnu::noinline]] void func_8003FF7C(std::uint8_t* rdram, RegisterContext* ctx);
// Ages the tile records and the texture slots by one frame.
[[gnu::noinline]] void func_800406D4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the view footprint and the visible cells --------------------------------------

// a0 the eye and the four far corners: the view rectangle and its two
// height bound grids.
[[gnu::noinline]] void func_80039C3C(std::uint8_t* rdram, RegisterContext* ctx);
// a0, a1, a2 a face's vertices in rectangle coordinates, a3 the height
// multiplier as float bits: the face's heights into its bound grid.
[[gnu::noinline]] void func_80039668(std::uint8_t* rdram, RegisterContext* ctx);
// a0 an edge's first point, a1 its last, a2 the span row to begin with:
// v0 the last row written; the left spans, then the right ones.
[[gnu::noinline]] void func_80039374(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_800394E8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the view points (the eye read), a1 the terrain origin: v0 the farthest
// work entry of the visible cells sorted by distance, 0 when none.
[[gnu::noinline]] void func_80039F20(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the detail steps, the drawing chain and the terrain task ------------------------

// a0 the farthest work entry, a1 the word that gets the near chain's first
// draw entry: the tiles' steps, built geometry and chain; v0 their cost.
[[gnu::noinline]] void func_8003A54C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 3 floats for the terrain origin, a1 the near mesh's chain word, a2 the
// view angle as float bits: v0 the first draw entry of the chain, or 0.
[[gnu::noinline]] void func_8003AB80(std::uint8_t* rdram, RegisterContext* ctx);
// a0 the view's record: the view distance, near split and far limit of the
// camera's height.
[[gnu::noinline]] void func_8003C958(std::uint8_t* rdram, RegisterContext* ctx);
// Task handler: a0 task record, a1 message, a2 argument; v0 = 1.
[[gnu::noinline]] void func_8003BAB4(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the normals and the static colours ------------------------------------------

// a0 a tile record, a1 its map: the corner normals (state 2), the step-1
// normals (state 1), the step-0 normals (state 0).
[[gnu::noinline]] void func_80040BE4(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80040F8C(std::uint8_t* rdram, RegisterContext* ctx);
[[gnu::noinline]] void func_80041388(std::uint8_t* rdram, RegisterContext* ctx);
// v0 1 once more than nine block ids are free, taking them from the least
// recently used tiles; 0 when those ran out first.
[[gnu::noinline]] void func_80040AD0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a tile record: the static colours of its current step's vertices.
[[gnu::noinline]] void func_80041E68(std::uint8_t* rdram, RegisterContext* ctx);
// a0 3 colour bytes, a1 the normal, a2 a 0-ended volume list, a3 x as float
// bits, sp+16 y, sp+20 z: one vertex's static colour.
[[gnu::noinline]] void func_80041A94(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the surface wave and the tiles' building ---------------------------------------

// f12 the time step: the wave's heights of this frame and the four
// surface records rebuilt from them; nothing without a surface plane.
[[gnu::noinline]] void func_8003CEF0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a tile reaching the plane: its heights from the wave, or a mixed copy.
[[gnu::noinline]] void func_8003D3C0(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a tile reaching the plane: v0 the 25 colour words to draw it with.
[[gnu::noinline]] void func_8003D5A4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a visible tile: what its step needs built, and its colours to draw
// with, lit by the lights of its cell.
[[gnu::noinline]] void func_80042D04(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a placeholder tile: its parent's colours, the parent built for its step.
[[gnu::noinline]] void func_80043FD0(std::uint8_t* rdram, RegisterContext* ctx);

// ---- the lights -----------------------------------------------------------------

// The light task's handler: a0 its record, a1 the message, a2 the argument
// (the start's and 0x1000's a light_parameters or 0); v0 1.
[[gnu::noinline]] void func_80043A9C(std::uint8_t* rdram, RegisterContext* ctx);
// a0 a light's data, a1 its node list: files it in the cells it reaches.
[[gnu::noinline]] void func_800436A8(std::uint8_t* rdram, RegisterContext* ctx);
// a0 3 colour bytes, a1 the normal, a2 a 0-ended light list, a3 the 3 base
// colour bytes, sp+16 x, sp+20 y, sp+24 z: one vertex's lit colour.
[[gnu::noinline]] void func_80042A18(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {
std::span<const FunctionEntry> terrain_functions();
}  // namespace translated
