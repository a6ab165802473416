/*
 * Decodes the two packed words of a colour combiner setting. Tables say where the selector of an
 * input lies for each cycle, and the decoders turn its number into a source, since the same number
 * can mean different things for different inputs. On top of that, combinerUsesTexel tells whether
 * a draw reads a given texel, which depends on the cycle type as well as on the selectors.
 */
#include "tarq/combiner.h"

namespace Tarq {

namespace {

uint32_t field(uint32_t word, uint32_t shift, uint32_t width) { return (word >> shift) & ((1u << width) - 1); }

// The selector fields of the colour inputs a, b, c, d and the alpha inputs,
// per cycle: which word, its shift and width.
struct Field {
    uint8_t word, shift, width;
};

// The first index is the cycle, the second the input in the order a, b, c, d. The entry {0, 20, 4}
// means bits 20 to 23 of word0.
constexpr Field colorFields[2][4] = {
    {{0, 20, 4}, {1, 28, 4}, {0, 15, 5}, {1, 15, 3}},
    {{0, 5, 4}, {1, 24, 4}, {0, 0, 5}, {1, 6, 3}},
};

constexpr Field alphaFields[2][4] = {
    {{0, 12, 3}, {1, 12, 3}, {0, 9, 3}, {1, 9, 3}},
    {{1, 21, 3}, {1, 3, 3}, {1, 18, 3}, {1, 0, 3}},
};

uint32_t selector(const CombineWords &words, const Field &f) {
    return field(f.word == 0 ? words.word0 : words.word1, f.shift, f.width);
}

using S = CombinerSource;

CombinerSource decodeColor(uint32_t input, uint32_t value) {
    // Values 0 to 5 mean the same for all four inputs and equal the enum's numbers, so the enum's
    // order must not change.
    if (value <= 5) {
        return static_cast<CombinerSource>(value);
    }
    switch (input) {
    case 0:
        return value == 6 ? S::One : value == 7 ? S::Noise : S::Zero;
    case 1:
        return value == 6 ? S::KeyCenter : value == 7 ? S::ConvertK4 : S::Zero;
    case 2: {
        static constexpr CombinerSource c[] = {S::KeyScale,         S::CombinedAlpha,  S::Texel0Alpha,
                                               S::Texel1Alpha,      S::PrimitiveAlpha, S::ShadeAlpha,
                                               S::EnvironmentAlpha, S::LODFraction,    S::PrimLODFraction,
                                               S::ConvertK5};
        // This input has five bits. Values 6 to 15 pick entries 0 to 9 of the table, and 16 to 31
        // read as zero.
        return value <= 15 ? c[value - 6] : S::Zero;
    }
    default:
        return value == 6 ? S::One : S::Zero;
    }
}

// Values 1 to 5 are shared by the four inputs. For 0 and 6, input 2 selects level-of-detail
// fractions where the others select the combined alpha and one.
AlphaCombinerSource decodeAlpha(uint32_t input, uint32_t value) {
    if (value >= 1 && value <= 5) {
        return static_cast<AlphaCombinerSource>(value);
    }
    if (input == 2) {
        return value == 0 ? AlphaCombinerSource::LODFraction
                          : value == 6 ? AlphaCombinerSource::PrimLODFraction : AlphaCombinerSource::Zero;
    }
    return value == 0 ? AlphaCombinerSource::CombinedAlpha
                      : value == 6 ? AlphaCombinerSource::One : AlphaCombinerSource::Zero;
}

bool isTexel(CombinerSource s) {
    return s == S::Texel0 || s == S::Texel1 || s == S::Texel0Alpha || s == S::Texel1Alpha;
}

}  // namespace

CombinerSource colorCombinerInput(const CombineWords &words, uint32_t input, uint32_t cycle) {
    if (input > 3) {
        return S::Zero;
    }
    // Masking the cycle keeps the table index within its two rows.
    return decodeColor(input, selector(words, colorFields[cycle & 1][input]));
}

AlphaCombinerSource alphaCombinerInput(const CombineWords &words, uint32_t input, uint32_t cycle) {
    if (input > 3) {
        return AlphaCombinerSource::Zero;
    }
    return decodeAlpha(input, selector(words, alphaFields[cycle & 1][input]));
}

bool combinerUsesTexel(const CombineWords &words, uint64_t otherMode, uint32_t texel, bool oneCycleFlag) {
    const uint32_t cycleType = static_cast<uint32_t>(otherMode >> (32 + 20)) & 3;
    if (cycleType == 2) {
        return texel == 0;
    }
    // Without the flag, a one-cycle draw has a single texel: a reference to either texel counts as
    // texel 0, and the answer for texel 1 is false. The selectors come from the second cycle's
    // fields.
    if (!oneCycleFlag && cycleType == 0) {
        if (texel != 0) {
            return false;
        }
        for (uint32_t input = 0; input < 4; ++input) {
            if (isTexel(colorCombinerInput(words, input, 1))) {
                return true;
            }
            const AlphaCombinerSource a = alphaCombinerInput(words, input, 1);
            if (a == AlphaCombinerSource::Texel0Alpha || a == AlphaCombinerSource::Texel1Alpha) {
                return true;
            }
        }
        return false;
    }
    // Type 1 runs two cycles and type 0 one. The remaining type, 3, runs none, so it reads no
    // texel.
    const uint32_t cycles = cycleType == 1 ? 2 : cycleType == 0 ? 1 : 0;
    for (uint32_t e = 0; e < cycles; ++e) {
        const uint32_t fieldsCycle = cycleType == 1 ? e : 1;
        // The second cycle's texel 0 is the next tile's texel: the question
        // for one texel looks for the other one there.
        const uint32_t wanted = e == 0 ? texel : 1 - (texel & 1);
        // Selector 1 stands for texel 0 and 2 for texel 1. Asked about texel 1, the first cycle
        // looks for 2 and the second for 1.
        const uint32_t target = wanted + 1;
        const auto &f = colorFields[fieldsCycle];
        // Inputs a, b and d can be compared undecoded, because selectors 1 and 2 mean the texels
        // for each of them. Input c is decoded, as it can also select a texel's alpha.
        const uint32_t a = selector(words, f[0]);
        const uint32_t b = selector(words, f[1]);
        const uint32_t d = selector(words, f[3]);
        const CombinerSource c = colorCombinerInput(words, 2, fieldsCycle);
        if (a == target || b == target || d == target || static_cast<uint32_t>(c) == target ||
            static_cast<uint32_t>(c) == target + 8) {
            return true;
        }
        for (uint32_t input = 0; input < 4; ++input) {
            if (static_cast<uint32_t>(alphaCombinerInput(words, input, fieldsCycle)) == target) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace Tarq
