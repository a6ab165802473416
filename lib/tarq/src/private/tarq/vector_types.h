#pragma once
// The vector, matrix and quaternion types the display-list interpretation,
// the frame pipeline, the presets and the inspector share.
#include <cstdint>

namespace Tarq {

struct float2 {
    float x = 0.0f, y = 0.0f;
};

struct float3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// A three-float value kept in a 16-byte four-lane vector; the fourth lane
// holds zero and means nothing.
struct alignas(16) float3A {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Stored row by row (element (r, c) at 4r + c); vectors multiply from the
// left, as on the console: translation is row 3, the projective terms are
// column 3.
struct alignas(16) float4x4 {
    float m[16] = {};
};

// A 3x3 matrix as three rows of four floats; the fourth column is unused.
struct float3x3 {
    float4 rows[3];
};

// Quaternion as (x, y, z, w).
using quaternion = float4;

}  // namespace Tarq
