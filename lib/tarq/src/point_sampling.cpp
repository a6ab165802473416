/*
 * Draws repeatable pseudo-random floats from a caller-held state and finds a 2D point's
 * barycentric weights.
 */
#include "tarq/point_sampling.h"

namespace Tarq {

float lcgNextFloat(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    // Only 24 bits are kept, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(state & 0xFFFFFFu) * 0x1p-24f;
}

// The two results weight b and c; a's weight is 1 minus their sum.
float2 barycentric2D(const float2 &p, const float2 &a, const float2 &b, const float2 &c) {
    float v0x = b.x - a.x, v0y = b.y - a.y;
    float v1x = c.x - a.x, v1y = c.y - a.y;
    float v2x = p.x - a.x, v2y = p.y - a.y;
    float d00 = v0x * v0x + v0y * v0y;
    float d01 = v0x * v1x + v0y * v1y;
    float d11 = v1x * v1x + v1y * v1y;
    float d20 = v2x * v0x + v2y * v0y;
    float d21 = v2x * v1x + v2y * v1y;
    float denom = d00 * d11 - d01 * d01;
    return {(d11 * d20 - d01 * d21) / denom, (d00 * d21 - d01 * d20) / denom};
}

}  // namespace Tarq
