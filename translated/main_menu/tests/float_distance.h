#pragma once
// How far apart two floats are, for results held to a reference composed
// in another order.
#include <cmath>

namespace main_menu_test {

// The distance of two floats in units of the last place of the larger.
inline float ulps(float a, float b) {
    if (a == b) return 0.0f;
    const float m = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) / (std::nextafter(m, INFINITY) - m);
}

}  // namespace main_menu_test
