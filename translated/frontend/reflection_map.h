#pragma once
// Reflection-mapped texture coordinates: the award model of the outcome
// screen and the ending's models share one mapping, each with its own
// vertex cache and constants. Each S and T follows the view direction from
// an eye to the vertex, reflected about the vertex's turned normal.
#include <cstdint>

#include "halden/context.h"
#include "halden/translated.h"

namespace translated::reflection {

// Where one caller keeps its cache and reads its constants.
struct Mapping {
    std::uint32_t cache_numbers;     // u16 per slot: the normal number turned into it
    std::uint32_t cache_normals;     // 12 bytes per slot: the turned, normalised normal
    std::uint32_t position_scale;    // float: the s16 positions to model units
    std::uint32_t centre;            // float: S and T are taken from it
    std::uint32_t coordinate_scale;  // float: times the call's scale
    std::uint32_t threshold;         // float: 2^31 of the unsigned conversion
};

// The caller's frame words the mapping passes to the matrix routines:
// three floats in, three out, three for the normal read.
inline constexpr std::uint32_t scratch_size = 36;

// Maps every vertex of the reflection-mapped commands of the mesh's first
// geometry block: the normal turned by the matrix without its translation
// (func_80013EF4, once per cache miss), the position with it
// (func_80013E38); S and T from the reflected view direction. Stops,
// naming `routine`, on a record or list outside RDRAM.
void map_mesh(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const Mapping& mapping, mips::gpr mesh,
              mips::gpr matrix, mips::gpr eye, float scale, mips::gpr scratch);

}  // namespace translated::reflection
