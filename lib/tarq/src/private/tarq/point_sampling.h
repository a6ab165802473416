#pragma once
// Picking points: a linear congruential generator of values in [0, 1) and
// the barycentric weights of a point in a triangle.
#include <cstdint>

#include "tarq/vector_types.h"

namespace Tarq {

// Advances the linear congruential generator and returns a value in [0, 1).
float lcgNextFloat(uint32_t &state);

// Weights of b (x) and c (y) of p in the triangle (a, b, c).
float2 barycentric2D(const float2 &p, const float2 &a, const float2 &b, const float2 &c);

}  // namespace Tarq
