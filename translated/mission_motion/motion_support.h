#pragma once
// What the motion routines share: floats of records, of the overlay's data
// and of argument registers.
#include <cstdint>

#include "common/routine_support.h"
#include "halden/translated.h"

namespace translated::mission_motion {

inline float lf(std::uint8_t* rdram, mips::gpr at) { return support::load_float(rdram, at); }
inline void sf(std::uint8_t* rdram, mips::gpr at, float v) { support::store_float(rdram, at, v); }
inline float image(std::uint8_t* rdram, std::uint32_t at) { return support::image_float(rdram, at); }
inline float bits(mips::gpr v) { return support::gpr_float(v); }
inline mips::gpr fb(float v) { return support::float_gpr(v); }

}  // namespace translated::mission_motion
