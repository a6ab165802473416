#pragma once
// Vector arithmetic the matrix sources share; not part of any interface.
#include <cmath>

#include "tarq/vector_types.h"

namespace Tarq::VectorOps {

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline float dot3(const float3 &a, const float3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float length3(const float3 &v) { return std::sqrt(dot3(v, v)); }

}  // namespace Tarq::VectorOps
