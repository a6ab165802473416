#pragma once
// Three-float vectors of RDRAM records and the image's floats, as the
// collision, path and box routines read and write them.
#include <cstdint>

#include "common/routine_support.h"

namespace translated::collision {

struct V3 {
    float x, y, z;
};

inline V3 load_v3(std::uint8_t* rdram, mips::gpr at) {
    return {support::load_float(rdram, at), support::load_float(rdram, at + 4), support::load_float(rdram, at + 8)};
}
inline void store_v3(std::uint8_t* rdram, mips::gpr at, V3 v) {
    support::store_float(rdram, at, v.x);
    support::store_float(rdram, at + 4, v.y);
    support::store_float(rdram, at + 8, v.z);
}
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float image(std::uint8_t* rdram, std::uint32_t address) { return support::image_float(rdram, address); }

}  // namespace translated::collision
