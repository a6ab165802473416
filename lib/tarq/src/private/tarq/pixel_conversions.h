#pragma once
// The console's pixel and depth encodings as floats, for clear values and
// the inspector's colour swatches.
#include <cstdint>

#include "tarq/vector_types.h"


namespace Tarq {

// (R, G, B, A) of a 5-5-5-1 pixel; each 5-bit channel widened to 8 bits by
// repeating its top bits.
float4 rgba5551ToFloat4(uint16_t pixel);
// (R, G, B, A) of an R8G8B8A8 word, red in the top byte.
float4 rgba8ToFloat4(uint32_t pixel);
// Clamped to 0..255 per channel; a fraction rounds up only above one half.
uint32_t float4ToRGBA8(const float4 &color);
// The 14-bit floating depth in bits 2-15 (the delta bits are ignored) as
// 0..1.
float depthToFloat(uint16_t depth);

}  // namespace Tarq
