#pragma once
// The texture-coordinate scale of a tile's shift field: 1-10 shift right,
// 11-15 shift left by 16 minus the value.
#include <cmath>
#include <cstdint>

namespace Tarq {

inline float tileShiftScale(uint8_t shift) {
    if (shift == 0) {
        return 1.0f;
    }
    if (shift <= 10) {
        return std::ldexp(1.0f, -int(shift));
    }
    return std::ldexp(1.0f, 16 - int(shift & 15));
}

} // namespace Tarq
