#pragma once
// Rounding offsets and sizes up to what GPU memory and copy layouts ask for:
// allocation granularity, placement and row pitch alignment, texel blocks.
// Public because the renderer lays out upload buffers by the same rules.
#include <cstdint>

namespace strov {

// The smallest multiple of `alignment` that is not below `value`. Any
// alignment works, not only powers of two (a block side may be 3 or 5 texels
// wide); 0 and 1 leave the value as it is.
constexpr uint64_t alignUp(uint64_t value, uint64_t alignment) {
    if (alignment <= 1) return value;
    // Device alignments are powers of two, and the allocators' hot path keeps the mask.
    if ((alignment & (alignment - 1)) == 0) return (value + alignment - 1) & ~(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace strov
