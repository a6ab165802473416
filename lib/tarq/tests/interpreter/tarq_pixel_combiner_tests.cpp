/*
 * Checks the conversions between packed pixels and floats, and the decoding of the colour
 * combiner's two command words, by calling the functions directly with no interpreter or device.
 * The decoding tests mostly build their words from a Cycle per combiner cycle, which combine()
 * packs, and then ask for a single input's source or whether a draw samples a given texel. One
 * test uses ready-made words instead, so that an error in combine() could not hide a matching one
 * in the decoder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tarq/combiner.h"
#include "tarq/pixel_conversions.h"

namespace {

using Tarq::AlphaCombinerSource;
using Tarq::CombinerSource;
using Tarq::CombineWords;

TEST(PixelConversions, ColoursAndDepth) {
    struct Case5551 {
        uint16_t pixel;
        Tarq::float4 expected;
    };
    // Five-bit channels are widened by repeating their top bits: 0x0842 has 1 in each channel,
    // which becomes 8 of 255, while 31 becomes the full 255. The lowest bit alone is alpha, hence
    // the exact comparison for w.
    for (const Case5551 &c : {Case5551{0xFFFF, {1, 1, 1, 1}}, Case5551{0xF801, {1, 0, 0, 1}},
                              Case5551{0x0000, {0, 0, 0, 0}}, Case5551{0x0842, {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 0}}}) {
        const Tarq::float4 f = Tarq::rgba5551ToFloat4(c.pixel);
        EXPECT_FLOAT_EQ(f.x, c.expected.x) << c.pixel;
        EXPECT_FLOAT_EQ(f.y, c.expected.y) << c.pixel;
        EXPECT_FLOAT_EQ(f.z, c.expected.z) << c.pixel;
        EXPECT_EQ(f.w, c.expected.w) << c.pixel;
    }
    const Tarq::float4 a = Tarq::rgba8ToFloat4(0x000000FF);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.w, 1.0f);

    struct CaseRGBA8 {
        Tarq::float4 color;
        uint32_t expected;
    };
    // Values are clamped and then cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F and 0.502 * 255 =
    // 128.01 gives 0x80. NaN becomes 0, and the infinities go to the ends of the range.
    for (const CaseRGBA8 &c : {CaseRGBA8{{1, 0.5f, 0, 2}, 0xFF7F00FF}, CaseRGBA8{{0.502f, -1, 0, 0}, 0x80000000},
                               CaseRGBA8{{NAN, INFINITY, -INFINITY, 1}, 0x00FF00FF}}) {
        EXPECT_EQ(Tarq::float4ToRGBA8(c.color), c.expected);
    }
    // Every byte survives the round trip through floats.
    for (uint32_t v = 0; v < 256; ++v) {
        // Because the conversion back cuts, a quotient that came out slightly low would return one
        // less than it started from. The word puts both v and 255 - v through different channels.
        const uint32_t word = v << 24 | (255 - v) << 16 | v << 8 | 0x5A;
        EXPECT_EQ(Tarq::float4ToRGBA8(Tarq::rgba8ToFloat4(word)), word);
    }

    EXPECT_EQ(Tarq::depthToFloat(0x0000), 0.0f);
    EXPECT_EQ(Tarq::depthToFloat(0xFFFC), 1.0f);
    EXPECT_EQ(Tarq::depthToFloat(0xFFFF), 1.0f);  // the delta bits do not count
    // The encoding is monotonic: a larger code is never a nearer depth.
    float previous = -1.0f;
    // Steps of 4 skip the two low bits, which leaves 16384 distinct codes. Starting from -1 lets
    // code 0 pass the first comparison.
    for (uint32_t code = 0; code < 0x10000; code += 4) {
        const float d = Tarq::depthToFloat(static_cast<uint16_t>(code));
        ASSERT_GE(d, previous) << code;
        previous = d;
    }
}

// Combine words from the selector values of both cycles, by the command's
// field positions.
struct Cycle {
    // The defaults are the highest value of each field, so a test sets just the selectors it is
    // about and the rest contribute zero.
    uint32_t a = 15, b = 15, c = 31, d = 7;          // colour: zero everywhere
    uint32_t aa = 7, ab = 7, ac = 7, ad = 7;  // alpha: zero everywhere
};

// Fields are joined without masks, so a selector wider than its field would spill into its
// neighbour. Two default cycles give 0xFFFFFF and 0xFFFFFFFF.
CombineWords combine(const Cycle &c0, const Cycle &c1) {
    CombineWords w;
    w.word0 = c0.a << 20 | c0.c << 15 | c0.aa << 12 | c0.ac << 9 | c1.a << 5 | c1.c;
    w.word1 = c0.b << 28 | c1.b << 24 | c1.aa << 21 | c1.ac << 18 | c0.d << 15 | c0.ab << 12 | c0.ad << 9 |
              c1.d << 6 | c1.ab << 3 | c1.ad;
    return w;
}

// Places the type in bits 52-53 of the 64-bit mode, which are bits 20-21 of its high word: 0 is
// one-cycle, 1 two-cycle, 2 copy and 3 fill.
constexpr uint64_t cycleType(uint32_t t) { return static_cast<uint64_t>(t) << (32 + 20); }

TEST(CombinerDecoding, PublishedSettingsDecodeToTheirInputs) {
    // Texture colour times shade, shade alpha; and shade alone.
    const CombineWords modulate{0x127E24, 0xFFFFF9FC};
    const CombineWords shade{0xFFFFFF, 0xFFFE793C};
    for (uint32_t cycle : {0u, 1u}) {
        EXPECT_EQ(Tarq::colorCombinerInput(modulate, 0, cycle), CombinerSource::Texel0);
        EXPECT_EQ(Tarq::colorCombinerInput(modulate, 1, cycle), CombinerSource::Zero);
        EXPECT_EQ(Tarq::colorCombinerInput(modulate, 2, cycle), CombinerSource::Shade);
        EXPECT_EQ(Tarq::colorCombinerInput(modulate, 3, cycle), CombinerSource::Zero);
        EXPECT_EQ(Tarq::alphaCombinerInput(modulate, 3, cycle), AlphaCombinerSource::ShadeAlpha);
        EXPECT_EQ(Tarq::colorCombinerInput(shade, 3, cycle), CombinerSource::Shade);
        EXPECT_EQ(Tarq::colorCombinerInput(shade, 2, cycle), CombinerSource::Zero);
    }
    EXPECT_TRUE(Tarq::combinerUsesTexel(modulate, cycleType(0), 0, false));
    EXPECT_FALSE(Tarq::combinerUsesTexel(shade, cycleType(0), 0, false));
    EXPECT_FALSE(Tarq::combinerUsesTexel(shade, cycleType(1), 1, true));
}

TEST(CombinerDecoding, SelectorTables) {
    struct Case {
        uint32_t input, value;
        CombinerSource expected;
    };
    // The same number means different sources at different inputs: 6 is One for inputs 0 and 3,
    // KeyCenter for 1 and KeyScale for 2.
    for (const Case &c : {Case{0, 6, CombinerSource::One}, Case{0, 7, CombinerSource::Noise},
                          Case{0, 8, CombinerSource::Zero}, Case{1, 6, CombinerSource::KeyCenter},
                          Case{1, 7, CombinerSource::ConvertK4}, Case{2, 6, CombinerSource::KeyScale},
                          Case{2, 7, CombinerSource::CombinedAlpha}, Case{2, 9, CombinerSource::Texel1Alpha},
                          Case{2, 15, CombinerSource::ConvertK5}, Case{2, 16, CombinerSource::Zero},
                          Case{3, 6, CombinerSource::One}, Case{3, 7, CombinerSource::Zero},
                          Case{3, 4, CombinerSource::Shade}}) {
        Cycle cycle;
        (c.input == 0 ? cycle.a : c.input == 1 ? cycle.b : c.input == 2 ? cycle.c : cycle.d) = c.value;
        EXPECT_EQ(Tarq::colorCombinerInput(combine(cycle, {}), c.input, 0), c.expected) << c.input << " " << c.value;
        // The same selector placed in the second cycle has to decode alike, though its bits lie
        // elsewhere in the words.
        EXPECT_EQ(Tarq::colorCombinerInput(combine({}, cycle), c.input, 1), c.expected) << c.input << " " << c.value;
    }
    Cycle lod;
    lod.ac = 0;
    lod.aa = 6;
    EXPECT_EQ(Tarq::alphaCombinerInput(combine(lod, {}), 2, 0), AlphaCombinerSource::LODFraction);
    EXPECT_EQ(Tarq::alphaCombinerInput(combine(lod, {}), 0, 0), AlphaCombinerSource::One);
    EXPECT_EQ(Tarq::alphaCombinerInput(combine({}, lod), 2, 1), AlphaCombinerSource::LODFraction);
    // Inputs run from 0 to 3; an index beyond them yields Zero.
    EXPECT_EQ(Tarq::colorCombinerInput(combine(lod, lod), 4, 0), CombinerSource::Zero);
    EXPECT_EQ(Tarq::alphaCombinerInput(combine(lod, lod), 4, 0), AlphaCombinerSource::Zero);
}

TEST(CombinerDecoding, WhichTexelsADrawSamples) {
    Cycle texel1A;
    texel1A.a = 2;
    Cycle texel0A;
    texel0A.a = 1;
    Cycle texel1AlphaC;
    texel1AlphaC.c = 9;
    Cycle texel0AlphaInput;
    texel0AlphaInput.ad = 1;
    struct Case {
        const char *name;
        CombineWords words;
        uint32_t cycleType;
        bool oneCycleFlag;
        bool texel0, texel1;
    };
    // In one-cycle mode the second cycle's fields count, and a texel 1 selector there means texel
    // 1 with the flag set but texel 0 without it. In two-cycle mode the second cycle sees the
    // texels swapped, so its texel 0 selector samples texel 1 and the reverse. Copy samples texel
    // 0 whatever the combiner says.
    const Case cases[] = {
        {"copy reads texel 0 only", combine(texel1A, texel1A), 2, false, true, false},
        {"copy, full sync", combine(texel1A, texel1A), 2, true, true, false},
        {"fill reads nothing", combine(texel0A, texel0A), 3, true, false, false},
        {"one cycle, texel 1 in a, group", combine({}, texel1A), 0, false, true, false},
        {"one cycle, texel 1 in a, full sync", combine({}, texel1A), 0, true, false, true},
        {"one cycle reads the second cycle's fields", combine(texel0A, {}), 0, true, false, false},
        {"one cycle alpha texel 0, group", combine({}, texel0AlphaInput), 0, false, true, false},
        {"two cycle, texel 0 only in the second", combine({}, texel0A), 1, true, false, true},
        {"two cycle, texel 1 alpha as c in the first", combine(texel1AlphaC, {}), 1, true, false, true},
        {"two cycle, texel 1 in the second", combine({}, texel1A), 1, false, true, false},
    };
    for (const Case &c : cases) {
        // Setting the whole low word shows that the answer depends on none of those mode bits.
        const uint64_t mode = cycleType(c.cycleType) | 0xFFFFFFFFu;
        EXPECT_EQ(Tarq::combinerUsesTexel(c.words, mode, 0, c.oneCycleFlag), c.texel0) << c.name;
        EXPECT_EQ(Tarq::combinerUsesTexel(c.words, mode, 1, c.oneCycleFlag), c.texel1) << c.name;
    }
}

}  // namespace
