#pragma once
// The terrain map load with the way its two files are read left to the
// caller: the game reads them through the file system; a benchmark serves
// them from memory to time the load alone.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::terrain {

// Reads the file named at `name` whole into a new heap block, sets `size`
// to its length and returns the block; 0 when the heap cannot serve it.
using FileReader = mips::gpr (*)(std::uint8_t* rdram, RegisterContext* ctx, mips::gpr name, std::uint32_t& size);

// The whole of the map load (a0 and a1 as the loader takes them in ctx),
// with both files read by `read`.
void load_terrain_map(std::uint8_t* rdram, RegisterContext* ctx, FileReader read);

}  // namespace translated::terrain
