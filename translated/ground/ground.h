#pragma once
// The ground of the map as the game asks it: the height under a point with
// the flat normal of its triangle or a normal smoothed over the neighbouring
// vertices, whether a point lies on a flagged tile, and where a straight
// segment first meets the ground.
#include <cstdint>
#include <span>

#include "halden/context.h"
#include "sections/code_sections.h"

// f12 x, f14 z, a3 GroundSample or 0: f0 the height; the sample gets the
// triangle's flat normal.
[[gnu::noinline]] void func_8005C7E0(std::uint8_t* rdram, RegisterContext* ctx);
// The same height with the normal blended from the quad's vertex normals.
[[gnu::noinline]] void func_8005CBD0(std::uint8_t* rdram, RegisterContext* ctx);
// f12 x, f14 z: v0 1 on a tile flagged as reaching the surface level.
[[gnu::noinline]] void func_8005E338(std::uint8_t* rdram, RegisterContext* ctx);
// f12 x0, f14 y0, a2 z0 and a3 dx as float bits, sp+16 dy, sp+20 dz, sp+24
// the tile, in the tile's quad and height-step units: f0 the first contact's
// parameter with the tile's surface.
[[gnu::noinline]] void func_8005D4D4(std::uint8_t* rdram, RegisterContext* ctx);
// a0 start point, a1 segment vector, a2 passed on, a3 GroundHit or 0: v0 1
// when the segment meets the ground.
[[gnu::noinline]] void func_8005D7A0(std::uint8_t* rdram, RegisterContext* ctx);

namespace translated {

std::span<const FunctionEntry> ground_functions();

}  // namespace translated
