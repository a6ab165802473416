/*
 * Converts pixels and depth values between packed N64 formats and floats, using pure functions
 * with no shared state.
 */
#include "tarq/pixel_conversions.h"

#include <algorithm>

namespace Tarq {

namespace {

// Repeating the top bits fills the byte's range: 31 becomes 255, 16 becomes 132.
float widen5(uint32_t v) { return static_cast<float>((v << 3) | (v >> 2)) / 255.0f; }

uint32_t toByte(float x) {
    // NaN compares false both ways and ends at 0.
    float c = std::min(x * 255.0f, 255.0f);
    c = std::max(c, 0.0f);
    if (!(c >= 0.0f)) {
        c = 0.0f;
    }
    const uint32_t i = static_cast<uint32_t>(c);
    // The factor just under 2 rounds exact halves down: 127.5 gives 127.
    return i + static_cast<uint32_t>((c - static_cast<float>(i)) * 1.9999999f);
}

}  // namespace

float4 rgba5551ToFloat4(uint16_t pixel) {
    return {widen5((pixel >> 11) & 0x1F), widen5((pixel >> 6) & 0x1F), widen5((pixel >> 1) & 0x1F),
            (pixel & 1) ? 1.0f : 0.0f};
}

float4 rgba8ToFloat4(uint32_t pixel) {
    return {static_cast<float>((pixel >> 24) & 0xFF) / 255.0f, static_cast<float>((pixel >> 16) & 0xFF) / 255.0f,
            static_cast<float>((pixel >> 8) & 0xFF) / 255.0f, static_cast<float>(pixel & 0xFF) / 255.0f};
}

uint32_t float4ToRGBA8(const float4 &color) {
    return (toByte(color.x) << 24) | (toByte(color.y) << 16) | (toByte(color.z) << 8) | toByte(color.w);
}

float depthToFloat(uint16_t depth) {
    const uint32_t e = depth >> 13;
    const uint32_t m = (depth >> 2) & 0x7FF;
    const uint32_t shift = e > 6 ? 0 : 6 - e;
    // Each exponent step halves the remaining range: 0x2000 gives 0x20000, about 0.5, and 0xFFFC
    // gives 0x3FFFF, exactly 1.0.
    const uint32_t value = (m << shift) - (0x40000u >> e) + 0x40000u;
    return static_cast<float>(value) / 262143.0f;
}

}  // namespace Tarq
