#pragma once
// Which inputs the colour combiner's selector fields choose, and whether a
// combiner setting samples texel 0 or texel 1, which decides how many tiles a
// draw call needs.
#include <cstdint>

namespace Tarq {

// The two words of the set-combine command; word 0 keeps its 24 field bits.
struct CombineWords {
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool operator==(const CombineWords &) const = default;
};

enum class CombinerSource : uint8_t {
    Combined,
    Texel0,
    Texel1,
    Primitive,
    Shade,
    Environment,
    KeyCenter,
    KeyScale,
    CombinedAlpha,
    Texel0Alpha,
    Texel1Alpha,
    PrimitiveAlpha,
    ShadeAlpha,
    EnvironmentAlpha,
    LODFraction,
    PrimLODFraction,
    Noise,
    ConvertK4,
    ConvertK5,
    One,
    Zero,
};

enum class AlphaCombinerSource : uint8_t {
    CombinedAlpha,
    Texel0Alpha,
    Texel1Alpha,
    PrimitiveAlpha,
    ShadeAlpha,
    EnvironmentAlpha,
    LODFraction,
    PrimLODFraction,
    One,
    Zero,
};

// `input` 0-3 is a, b, c, d of the (a - b) * c + d equation; `cycle` 0 or 1.
// Inputs above 3 decode to zero.
CombinerSource colorCombinerInput(const CombineWords &words, uint32_t input, uint32_t cycle);
AlphaCombinerSource alphaCombinerInput(const CombineWords &words, uint32_t input, uint32_t cycle);

// `otherMode` holds other mode L in its low and H in its high half; only the
// cycle type is read. With `oneCycleFlag` false a one-cycle setting answers
// for texel 0 whenever any texture is read, as the tile records want it; the
// shader key asks with the flag true in one-cycle mode and gets the exact
// texel.
bool combinerUsesTexel(const CombineWords &words, uint64_t otherMode, uint32_t texel, bool oneCycleFlag);

}  // namespace Tarq
