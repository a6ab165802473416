#pragma once
// The floats the player's routines read and write in records and in the
// game image, one at a time or three for a vector.
#include <cstdint>

#include "common/routine_support.h"

namespace translated::mission_player {

struct V3 {
    float x, y, z;
};

inline float f32(std::uint8_t* rdram, mips::gpr a) { return support::load_float(rdram, a); }
inline void set_f32(std::uint8_t* rdram, mips::gpr a, float v) { support::store_float(rdram, a, v); }
inline float image(std::uint8_t* rdram, std::uint32_t a) { return support::image_float(rdram, a); }
inline V3 load3(std::uint8_t* rdram, mips::gpr a) { return {f32(rdram, a), f32(rdram, a + 4), f32(rdram, a + 8)}; }
inline void store3(std::uint8_t* rdram, mips::gpr a, V3 v) {
    set_f32(rdram, a, v.x);
    set_f32(rdram, a + 4, v.y);
    set_f32(rdram, a + 8, v.z);
}

}  // namespace translated::mission_player
