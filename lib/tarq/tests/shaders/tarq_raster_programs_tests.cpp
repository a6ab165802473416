// The raster programs on the real device (lavapipe, validation layer on)
// against the CPU model of the combiner, blender, texel fetch and filters:
// one table of keys with their fixtures, each drawn with the uber pipeline
// and with the key's specialised pipeline.
//
// Rows named in `KnownGaps` are behaviours the programs do not have yet: their
// test asserts that the mismatch is still there, so that a row becomes a
// plain one the day the programs draw it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "strov_validation.h"
#include "tarq/shader_descriptor_sets.h"
#include "aesk_testing/tarq/tarq_raster_harness.h"
#include "aesk_testing/tarq/tarq_raster_reference.h"

using namespace tarq_test;
namespace RenderFlags = Tarq::RenderFlags;

namespace {

// Combiner selectors, as the set-combine command encodes them.
constexpr uint32_t Combined = 0, Texel0 = 1, Texel1 = 2, Prim = 3, Shade = 4, Env = 5;
constexpr uint32_t ZeroA = 15, ZeroB = 15, ZeroC = 31, ZeroD = 7;
constexpr uint32_t KeyCenterB = 6, ConvertK4B = 7;
constexpr uint32_t KeyScaleC = 6, Texel0AlphaC = 8, PrimAlphaC = 10, ShadeAlphaC = 11, EnvAlphaC = 12, LodFractionC = 13,
                   ConvertK5C = 15;
constexpr uint32_t AlphaLodFractionC = 0, PrimLodFractionC = 6, AlphaOne = 6, AlphaZero = 7;

// Other-mode fields.
constexpr uint32_t DepthCompare = 1u << 4, DepthUpdate = 1u << 5, CoverageWrap = 1u << 8, DecalDepth = 3u << 10, ForceBlend = 1u << 14;
constexpr uint32_t AlphaCompareThreshold = 1u;
constexpr uint32_t cycleType(uint32_t t) { return t << 20; }
// Depth modes: opaque 0, interpenetrating 1, transparent 2 (decal 3).
constexpr uint32_t depthMode(uint32_t m) { return m << 10; }
constexpr uint32_t FilterBilinear = 2u << 12, TextureLOD = 1u << 16, Sharpen = 1u << 17, Detail = 1u << 18;
constexpr uint32_t ChromaKey = 1u << 8;
// Texture convert settings: both texels filtered (no convert), both
// converted, or texel 0 filtered and texel 1 its converted value.
constexpr uint32_t FilterBoth = 6u << 9, ConvertBoth = 0u << 9, FilterThenConvert = 5u << 9;
// Dither settings: colour magic square 0, Bayer 1, noise 2, off 3; alpha the
// colour's matrix 0, its complement 1, noise 2, off 3.
constexpr uint32_t colorDither(uint32_t mode) { return mode << 6; }
constexpr uint32_t alphaDither(uint32_t mode) { return mode << 4; }
constexpr uint32_t TlutRGBA16 = 0x8000u, TlutIA16 = 0xC000u;
constexpr uint32_t blender(uint32_t p1, uint32_t a1, uint32_t m1, uint32_t b1, uint32_t p2, uint32_t a2, uint32_t m2,
                           uint32_t b2) {
    return (p1 << 30) | (p2 << 28) | (a1 << 26) | (a2 << 24) | (m1 << 22) | (m2 << 20) | (b1 << 18) | (b2 << 16);
}
// Pixel colour through, weight one: opaque.
constexpr uint32_t Opaque = blender(0, 3, 0, 2, 0, 3, 0, 2);

// The texel-0 colour and alpha, in both cycles.
const CombinerCycle TexelOnly = {ZeroA, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, Texel0};

uint32_t lcg(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
}

std::vector<uint8_t> randomTMEM(uint32_t seed) {
    std::vector<uint8_t> tmem(4096);
    for (uint8_t &b : tmem) {
        b = uint8_t(lcg(seed));
    }
    return tmem;
}

// A tile of `size` x `size` texels at one texel per TMEM row of `stride`
// bytes, wrapping at its mask.
Tarq::RDPTile tileOf(uint32_t fmt, uint32_t siz, uint32_t size, uint32_t address, uint32_t stride, int32_t cms = 0,
                     int32_t cmt = 0) {
    Tarq::RDPTile t;
    t.fmt = int32_t(fmt);
    t.siz = int32_t(siz);
    t.address = int32_t(address);
    t.stride = int32_t(stride);
    t.masks = t.maskt = int32_t(size);
    t.shifts = t.shiftt = 1.0f;
    t.uls = t.ult = 0;
    t.lrs = t.lrt = float((size - 1) * 4);
    t.cms = cms;
    t.cmt = cmt;
    return t;
}

// The flag bits the display-list side derives from a fixture's tiles.
uint32_t tileFlags(const RasterFixture &f, bool texel0, bool texel1) {
    uint32_t flags = RenderFlags::SmoothShade | RenderFlags::NoDepthClip;
    if (texel0) {
        flags |= RenderFlags::UsesTexel0;
    }
    if (texel1) {
        flags |= RenderFlags::UsesTexel1;
    }
    if (!f.tiles.empty()) {
        const Tarq::RDPTile &a = f.tiles[0];
        const Tarq::RDPTile &b = f.tiles.size() > 1 ? f.tiles[1] : f.tiles[0];
        flags |= uint32_t(a.cms & 3) << RenderFlags::Tile0CmsShift | uint32_t(a.cmt & 3) << RenderFlags::Tile0CmtShift;
        flags |= uint32_t(b.cms & 3) << RenderFlags::Tile1CmsShift | uint32_t(b.cmt & 3) << RenderFlags::Tile1CmtShift;
    }
    return flags;
}

// The key as the display-list side makes it where it knows the tiles: with
// the formats of texel 0's and texel 1's tiles.
RasterFixture withKeyFormats(RasterFixture f) {
    const Tarq::RDPTile &a = f.tiles[0];
    const Tarq::RDPTile &b = f.tiles.size() > 1 ? f.tiles[1] : f.tiles[0];
    f.key.omH = Tarq::keyOtherModeH(f.key.omH, Tarq::keyTileFormatCode(uint32_t(a.fmt), uint32_t(a.siz)),
                                    Tarq::keyTileFormatCode(uint32_t(b.fmt), uint32_t(b.siz)));
    return f;
}

// The records hold the console's 8-bit colour registers over 255.
Tarq::float4 rgba8(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// A 16 x 16 fixture: one rectangle over the whole target at one texel per
// pixel, random TMEM, an RGBA16 16 x 16 tile at 0.
RasterFixture baseFixture(const CombinerCycle &first, const CombinerCycle &second, uint32_t omL, uint32_t omH) {
    RasterFixture f;
    f.tmem = randomTMEM(7);
    f.tiles = {tileOf(0, 2, 16, 0, 32)};
    f.key = combineWords(first, second);
    f.key.omL = omL;
    f.key.omH = omH;
    f.rdp.primColor = rgba8(230, 26, 128, 255);
    f.rdp.envColor = rgba8(26, 77, 51, 102);
    f.rdp.fogColor = rgba8(204, 179, 51, 255);
    f.rdp.blendColor = rgba8(77, 77, 77, 128);
    f.rects = {RasterRect{}};
    f.key.flags = tileFlags(f, true, false);
    return f;
}

RasterFixture oneCycle(const CombinerCycle &cycle, uint32_t omL = Opaque, uint32_t omH = 0) {
    return baseFixture(cycle, cycle, omL, cycleType(0) | omH);
}

RasterFixture withTile(RasterFixture f, const Tarq::RDPTile &tile, uint32_t tlut = 0) {
    f.tiles = {tile};
    f.key.omH = (f.key.omH & ~0xC000u) | tlut;
    f.key.flags = tileFlags(f, true, false);
    return f;
}

// Every TMEM format at one texel per pixel: the tile's row stride holds 16
// texels of its size.
RasterFixture format(uint32_t fmt, uint32_t siz, uint32_t tlut = 0, uint32_t palette = 0) {
    const uint32_t stride = fmt == 0 && siz == 3 ? 32 : (16u << siz) / 2;
    Tarq::RDPTile t = tileOf(fmt, siz, 16, 64, stride);
    t.palette = int32_t(palette);
    return withKeyFormats(withTile(oneCycle(TexelOnly), t, tlut));
}

// A YUV16 16 x 16 tile over random TMEM (a byte a texel in each half), with
// the usual conversion coefficients; `convert` sets the convert bits.
RasterFixture yuvFixture(const CombinerCycle &cycle, uint32_t convert, bool keyFormat) {
    RasterFixture f = withTile(oneCycle(cycle, Opaque, convert), tileOf(1, 2, 16, 256, 16));
    f.tmem = randomTMEM(23);
    const int32_t k[6] = {175, -43, -89, 222, 114, 42};
    for (int i = 0; i < 6; i++) {
        f.rdp.convertK[i] = k[i] & 0x1FF;
    }
    return keyFormat ? withKeyFormats(f) : f;
}

// Random RGBA32 texels keyed: colour from texel 0, alpha one, blended over
// memory by the pixel's alpha so that the key's soft edge shows; centres,
// scales and widths per channel as the commands give them.
RasterFixture keyed(const std::array<uint32_t, 3> &centre, const std::array<uint32_t, 3> &scale,
                    const std::array<uint32_t, 3> &width, uint32_t omL = ForceBlend | blender(0, 0, 1, 0, 0, 0, 1, 0)) {
    const CombinerCycle texelOpaque = {ZeroA, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, AlphaOne};
    RasterFixture f = withTile(oneCycle(texelOpaque, omL, ChromaKey | alphaDither(3)), tileOf(0, 3, 16, 64, 32));
    f.tmem = randomTMEM(31);
    f.rdp.keyCenter = {centre[0] / 255.0f, centre[1] / 255.0f, centre[2] / 255.0f};
    f.rdp.keyScale = {scale[0] / 255.0f, scale[1] / 255.0f, scale[2] / 255.0f};
    f.rdp.keyWidth = {width[0] / 256.0f, width[1] / 256.0f, width[2] / 256.0f};
    return f;
}

// A 4 x 4 RGBA16 texture drawn at 16 x 16 from texel (-4, -4), mask 2 in both
// axes, with the given modes.
RasterFixture smallTexture(int32_t cms, int32_t cmt) {
    RasterFixture f = withTile(oneCycle(TexelOnly), tileOf(0, 2, 4, 128, 8, cms, cmt));
    f.rects[0].s0 = f.rects[0].t0 = -4;
    return f;
}

// A 4 x 4 RGBA32 texture clamped, sampled from (s, t) on in steps of `step`
// texels per pixel.
RasterFixture filtered(bool bilinear, float s, float t, float step = 0) {
    RasterFixture f = withTile(oneCycle(TexelOnly, Opaque, FilterBilinear), tileOf(0, 3, 4, 0, 16, 2, 2));
    if (bilinear) {
        f.key.flags |= RenderFlags::BilinearFiltering;
    }
    f.rects[0].s0 = s;
    f.rects[0].t0 = t;
    f.rects[0].dsdx = f.rects[0].dtdy = step;
    return f;
}

RasterFixture shaded(RasterFixture f) {
    f.rects[0].shade = {0.2f, 0.4f, 0.6f, 0.03125f};
    f.rects[0].shadeDx = {0.04f, 0.02f, -0.01f, 1.0f / 16.0f};
    f.rects[0].shadeDy = {0.0f, 0.02f, 0.01f, 0.0f};
    return f;
}

// Two tiles of one colour each: RGBA16 words of `a` and `b` over their areas.
RasterFixture lodFixture() {
    const CombinerCycle lerpTexels = {Texel1, Texel0, LodFractionC, Texel0, Texel1, Texel0, AlphaLodFractionC, Texel0};
    const CombinerCycle passOn = {ZeroA, ZeroB, ZeroC, Combined, AlphaZero, AlphaZero, AlphaZero, Combined};
    RasterFixture f = baseFixture(lerpTexels, passOn, Opaque, cycleType(1) | TextureLOD);
    for (uint32_t i = 0; i < 1024; i += 2) {
        f.tmem[i] = 0xF8, f.tmem[i + 1] = 0x01;                // red, opaque
        f.tmem[1024 + i] = 0x07, f.tmem[1024 + i + 1] = 0xC1;  // green and blue, opaque
    }
    f.tiles = {tileOf(0, 2, 16, 0, 32), tileOf(0, 2, 16, 1024, 32)};
    f.tiles[1].shifts = f.tiles[1].shiftt = 0.5f;
    f.key.flags = tileFlags(f, true, true) | RenderFlags::TextureLOD;
    f.rects[0].dsdx = f.rects[0].dtdy = 1.5f;
    return f;
}

// Three RGBA16 tiles of random texels, the second and third at half and a
// quarter of the first's scale, read at `step` texels per pixel with the
// LOD mode `mode` (sharpen or detail) and (texel 1 - texel 0) x LOD + texel 0.
RasterFixture lodModeFixture(uint32_t mode, float step, float minLevel = 0) {
    RasterFixture f = lodFixture();
    f.tmem = randomTMEM(11);
    f.key.omH |= mode;
    f.tiles = {tileOf(0, 2, 16, 0, 32), tileOf(0, 2, 16, 1024, 32), tileOf(0, 2, 16, 2048, 32)};
    f.tiles[1].shifts = f.tiles[1].shiftt = 0.5f;
    f.tiles[2].shifts = f.tiles[2].shiftt = 0.25f;
    f.key.flags = tileFlags(f, true, true) | RenderFlags::TextureLOD;
    f.rdp.primLOD.y = minLevel;
    f.rects[0].dsdx = f.rects[0].dtdy = step;
    return f;
}

struct Row {
    const char *name;
    std::function<RasterFixture()> make;
    // Largest difference per channel, in steps of 1/255.
    float tolerance = 0;
};

// Rows the raster programs do not yet draw as the model does. Each is
// asserted to still differ, so a row leaves this list as soon as the
// programs draw it.
const std::set<std::string> KnownGaps = {};

// Channels whose difference exceeds the tolerance, with the first for the
// message.
uint32_t mismatches(const RasterImage &a, const RasterImage &b, float tolerance, std::string &first) {
    uint32_t count = 0;
    for (uint32_t y = 0; y < a.height; y++) {
        for (uint32_t x = 0; x < a.width; x++) {
            for (int c = 0; c < 4; c++) {
                const float d = std::fabs(a.at(x, y)[c] - b.at(x, y)[c]);
                if (d > tolerance + 1e-6f) {
                    if (count++ == 0) {
                        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                std::to_string(c) + ": " + std::to_string(a.at(x, y)[c] * 255.0f) + " vs " +
                                std::to_string(b.at(x, y)[c] * 255.0f) + " (of 255)";
                    }
                }
            }
        }
    }
    return count;
}

// The model's image as the target stores it: unsigned normalised with
// rounding to nearest.
RasterImage quantised(RasterImage image, bool high) {
    const float steps = high ? 65535.0f : 255.0f;
    for (Rgba &p : image.pixels) {
        for (float &v : p) {
            v = std::round(std::clamp(v, 0.0f, 1.0f) * steps) / steps;
        }
    }
    return image;
}

class TarqRasterPrograms : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        harness = std::make_unique<RasterHarness>(renderInterface.get(), device.get());
    }

    void TearDown() override {
        harness.reset();
        ValidatedDeviceTest::TearDown();
    }

    size_t validationCount() {
        std::lock_guard lock(strov::test::validationMutex);
        return strov::test::validationErrors.size();
    }

    // Draws a row with both pipelines: they agree exactly, and the uber image
    // matches the model (or, for a known gap, still does not).
    void check(const Row &row, const RasterAbuse &abuse = {}) {
        SCOPED_TRACE(row.name);
        const RasterFixture f = row.make();
        const size_t before = validationCount();
        const RasterImage uber = harness->draw(f, RasterPath::Uber, abuse, PostBlend::None, 1.0f, f.frame);
        const RasterImage specialised = harness->draw(f, RasterPath::Specialised, abuse, PostBlend::None, 1.0f, f.frame);
        EXPECT_EQ(validationCount(), before) << "validation messages while drawing";
        std::string first, firstWrong;
        const uint32_t differing = mismatches(uber, specialised, 0, first);
        const bool high = (f.key.flags & RenderFlags::HighPrecision) != 0;
        const RasterImage expected = quantised(renderReference(f), high);
        const uint32_t wrong = mismatches(uber, expected, row.tolerance / 255.0f, firstWrong);
        if (KnownGaps.count(row.name) != 0) {
            EXPECT_TRUE(wrong != 0 || differing != 0)
                << "the programs now draw this row as the model does: take it off KnownGaps";
        } else {
            EXPECT_EQ(differing, 0u) << "uber and specialised differ at " << first;
            EXPECT_EQ(wrong, 0u) << "device against model, first at " << firstWrong;
        }
    }

    std::unique_ptr<RasterHarness> harness;
};

// The table of cases: each a key and its fixture.
std::vector<Row> caseRows() {
    const CombinerCycle texelTimesShade = {Texel0, ZeroB, Shade, ZeroD, Texel0, AlphaZero, Shade, AlphaZero};
    const CombinerCycle primEnvTexel = {Prim, Env, Texel0, Env, Prim, Env, Texel0, Env};
    const CombinerCycle shadeOnly = {ZeroA, ZeroB, ZeroC, Shade, AlphaZero, AlphaZero, AlphaZero, Shade};
    const CombinerCycle primOnly = {ZeroA, ZeroB, ZeroC, Prim, AlphaZero, AlphaZero, AlphaZero, Prim};
    const CombinerCycle primShadeAlpha = {ZeroA, ZeroB, ZeroC, Prim, AlphaZero, AlphaZero, AlphaZero, Shade};
    const CombinerCycle primTimesShade = {Prim, ZeroB, Shade, ZeroD, Prim, AlphaZero, Shade, AlphaZero};
    const CombinerCycle passOn = {ZeroA, ZeroB, ZeroC, Combined, AlphaZero, AlphaZero, AlphaZero, Combined};
    const auto highPrecision = [=](bool high) {
        RasterFixture f = oneCycle(primTimesShade);
        f.rdp.primColor = rgba8(128, 64, 191, 128);
        f.rects[0].shade = {0.3f, 0.3f, 0.3f, 0.3f};
        if (high) {
            f.key.flags |= RenderFlags::HighPrecision;
        }
        return f;
    };
    // A rectangle at depth z over the stored depth in a depth mode.
    const auto stored = [=](uint32_t mode, float z, float storedDepth) {
        RasterFixture f = oneCycle(primOnly, Opaque | DepthCompare | depthMode(mode));
        f.rects[0].z = z;
        f.backgroundDepth = storedDepth;
        return f;
    };
    // Colour from an RGBA16 tile, alpha from an IA8 one.
    const auto texel1Alpha = [=] {
        const CombinerCycle cycle = {ZeroA, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, Texel1};
        RasterFixture f = oneCycle(cycle);
        f.tiles = {tileOf(0, 2, 16, 0, 32), tileOf(3, 1, 16, 1024, 16)};
        f.key.flags = tileFlags(f, true, true);
        return f;
    };
    // Random RGBA32 texels, whole bytes, so that no rounding can move a
    // channel across a five-bit step; into an image of `colorSize`.
    const auto dithered = [=](uint32_t cycle, uint32_t dither, uint32_t colorSize, uint32_t frame = 0) {
        RasterFixture f = withTile(baseFixture(TexelOnly, cycle == 1 ? passOn : TexelOnly, Opaque,
                                               cycleType(cycle) | dither),
                                   tileOf(0, 3, 16, 64, 32));
        f.colorSize = colorSize;
        f.frame = frame;
        return f;
    };
    // Dithered alpha into the coverage destination `mode` (clamp 0, wrap 1,
    // zap 2, save 3) over a stored alpha of a quarter.
    const auto coverageDithered = [=](uint32_t mode) {
        RasterFixture f = dithered(0, colorDither(3) | alphaDither(1), 0);
        f.key.omL |= mode << 8;
        f.memory[3] = 0.25f;
        return f;
    };
    // A primitive alpha of 125 against a threshold of 128: only pixels whose
    // alpha dither is 3 or more pass.
    const auto alphaThreshold = [=](uint32_t omH) {
        RasterFixture f = oneCycle(primOnly, Opaque | AlphaCompareThreshold, omH);
        f.rdp.primColor.w = 125 / 255.0f;
        f.rdp.blendColor.w = 128 / 255.0f;
        return f;
    };
    return {
        {"colour dither: magic square into a 16-bit image",
         [=] { return dithered(0, colorDither(0) | alphaDither(3), 2); }},
        {"colour dither: Bayer into a 16-bit image, two-cycle",
         [=] { return dithered(1, colorDither(1) | alphaDither(3), 2); }},
        {"colour dither: noise into a 16-bit image, frame 5",
         [=] { return dithered(0, colorDither(2) | alphaDither(3), 2, 5); }},
        {"colour dither: noise into a 16-bit image, two-cycle, frame 6",
         [=] { return dithered(1, colorDither(2) | alphaDither(3), 2, 6); }},
        {"colour and alpha dither at three target pixels a console pixel",
         [=] {
             RasterFixture f = dithered(0, colorDither(1) | alphaDither(1), 2);
             f.resolutionScale = 3;
             return f;
         }},
        {"colour dither: off cuts a 16-bit image's channels to five bits",
         [=] { return dithered(0, colorDither(3) | alphaDither(3), 2); }},
        {"colour dither: a 32-bit image keeps its bytes",
         [=] { return dithered(0, colorDither(0) | alphaDither(3), 3); }},
        {"colour dither: a draw blended with memory is left to the write-back",
         [=] {
             RasterFixture f = dithered(0, colorDither(1) | alphaDither(3), 2);
             f.key.omL = ForceBlend | blender(0, 0, 1, 0, 0, 0, 1, 0);
             return f;
         },
         1},
        {"alpha dither: the magic square, one-cycle", [=] { return dithered(0, colorDither(3) | alphaDither(0), 0); }},
        {"alpha dither: the complement of Bayer, two-cycle",
         [=] { return dithered(1, colorDither(1) | alphaDither(1), 0); }},
        {"alpha dither: noise, frame 3", [=] { return dithered(0, colorDither(3) | alphaDither(2), 0, 3); }},
        {"alpha dither: off", [=] { return dithered(0, colorDither(0) | alphaDither(3), 0); }},
        {"alpha dither: both dithers into a 16-bit image, two-cycle",
         [=] { return dithered(1, colorDither(0) | alphaDither(1), 2); }},
        {"alpha dither moves the alpha compare", [=] { return alphaThreshold(colorDither(3) | alphaDither(0)); }},
        {"alpha dither: coverage wrap adds the dithered alpha", [=] { return coverageDithered(1); }},
        {"alpha dither: coverage save adds the dithered alpha", [=] { return coverageDithered(3); }},
        {"alpha dither: coverage zap stores the dithered alpha", [=] { return coverageDithered(2); }},
        {"alpha dither: none with the chroma key on",
         [=] {
             // A key no colour of the draw falls inside.
             RasterFixture f = alphaThreshold(colorDither(3) | alphaDither(0) | ChromaKey);
             f.rdp.keyCenter = {0.0f, 0.0f, 0.0f};
             f.rdp.keyScale = {1.0f, 1.0f, 1.0f};
             f.rdp.blendColor.w = 120 / 255.0f;
             return f;
         }},
        {"texel 0 x shade", [=] { return shaded(oneCycle(texelTimesShade)); }, 1},
        {"(primitive - environment) x texel 0 + environment", [=] { return oneCycle(primEnvTexel); }},
        {"two-cycle: cycle 2 reads combined",
         [=] {
             const CombinerCycle first = {Texel0, ZeroB, Prim, ZeroD, Texel0, AlphaZero, Prim, AlphaZero};
             const CombinerCycle second = {Combined, Env, ShadeAlphaC, Env, Combined, AlphaZero, Shade, AlphaZero};
             return shaded(baseFixture(first, second, Opaque, cycleType(1)));
         },
         1},
        {"alpha from texel 1 alpha", texel1Alpha},
        {"alpha from texel 1 alpha, both tiles' formats in the key", [=] { return withKeyFormats(texel1Alpha()); }},
        {"RGBA16, the format left to the tile record", [] { return withTile(oneCycle(TexelOnly), tileOf(0, 2, 16, 64, 32)); }},
        {"CI8 with an IA16 palette, the format left to the tile record",
         [] { return withTile(oneCycle(TexelOnly), tileOf(2, 1, 16, 64, 16), TlutIA16); }},
        {"LOD fraction between two tiles", lodFixture, 1},
        {"LOD fraction between two tiles, their format in the key", [] { return withKeyFormats(lodFixture()); }, 1},
        {"sharpen magnified", [] { return lodModeFixture(Sharpen, 0.5f); }, 1},
        {"sharpen minified", [] { return lodModeFixture(Sharpen, 1.5f); }, 1},
        {"detail magnified", [] { return lodModeFixture(Detail, 0.25f); }, 1},
        {"detail magnified above the minimum level", [] { return lodModeFixture(Detail, 0.25f, 0.75f); }, 1},
        {"detail minified", [] { return lodModeFixture(Detail, 1.5f); }, 1},
        {"detail distant", [] { return lodModeFixture(Detail, 3.0f); }, 1},
        {"two-cycle: texel 0 of cycle 2 is the next tile's",
         [=] {
             const CombinerCycle first = {ZeroA, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, Texel0};
             const CombinerCycle second = {Texel0, Combined, PrimAlphaC, Combined, Texel1, AlphaZero, AlphaOne,
                                           AlphaZero};
             RasterFixture f = baseFixture(first, second, Opaque, cycleType(1));
             f.rdp.primColor.w = 128 / 255.0f;
             f.tiles = {tileOf(0, 2, 16, 0, 32), tileOf(3, 1, 16, 1024, 16)};
             f.key.flags = tileFlags(f, true, true);
             return f;
         },
         1},
        {"key centre, key scale and primitive LOD fraction",
         [=] {
             const CombinerCycle cycle = {Env, KeyCenterB, KeyScaleC, Prim, Prim, Env, PrimLodFractionC, Shade};
             RasterFixture f = oneCycle(cycle);
             f.rdp.primColor = rgba8(51, 51, 51, 230);
             f.rdp.keyCenter = {13 / 255.0f, 26 / 255.0f, 38 / 255.0f};
             f.rdp.keyScale = {128 / 255.0f, 64 / 255.0f, 1.0f};
             f.rdp.primLOD = {64 / 255.0f, 0.0f};
             f.rects[0].shade = {0.5f, 0.5f, 0.5f, 0.1f};
             return f;
         },
         1},
        {"YUV16 with both texels filtered reads U, V, Y, Y",
         [=] { return yuvFixture(TexelOnly, FilterBoth, false); }},
        {"YUV16 in the key's format with both texels filtered",
         [=] { return yuvFixture(TexelOnly, FilterBoth, true); }},
        {"YUV16 converted with K0 to K3", [=] { return yuvFixture(TexelOnly, ConvertBoth, false); }},
        {"YUV16 in the key's format converted, the filter left out",
         [=] {
             // A quarter texel off, so that a filtered texel would differ.
             RasterFixture f = yuvFixture(TexelOnly, ConvertBoth | FilterBilinear, true);
             f.rects[0].s0 = f.rects[0].t0 = 0.25f;
             return f;
         }},
        {"YUV16 to RGB: converted, then (texel - K4) x K5 + texel",
         [=] {
             const CombinerCycle yuvToRGB = {Texel0, ConvertK4B, ConvertK5C, Texel0, AlphaZero, AlphaZero, AlphaZero,
                                             AlphaOne};
             return yuvFixture(yuvToRGB, ConvertBoth, true);
         },
         1},
        {"YUV16 filtered, then texel 1 converts texel 0's value",
         [=] {
             const CombinerCycle texel1 = {ZeroA, ZeroB, ZeroC, Texel1, AlphaZero, AlphaZero, AlphaZero, Texel1};
             RasterFixture f = yuvFixture(texel1, FilterThenConvert | FilterBilinear, true);
             f.key.flags = tileFlags(f, false, true) | RenderFlags::BilinearFiltering;
             f.rects[0].s0 = f.rects[0].t0 = 0.25f;
             return f;
         },
         3},
        {"YUV16 two-cycle: texel 0 converted, texel 1 of an RGBA16 tile kept",
         [=] {
             const CombinerCycle first = {Texel0, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, Texel0};
             const CombinerCycle second = {Texel0, Combined, PrimAlphaC, Combined, Texel0, Combined, PrimAlphaC,
                                           Combined};
             RasterFixture f = yuvFixture(first, ConvertBoth, false);
             f.key = combineWords(first, second);
             f.key.omL = Opaque;
             f.key.omH = cycleType(1) | ConvertBoth;
             f.rdp.primColor.w = 128 / 255.0f;
             f.tiles.push_back(tileOf(0, 2, 16, 1024, 32));
             f.key.flags = tileFlags(f, true, true);
             return withKeyFormats(f);
         },
         1},
        {"chroma key: hard edges cut the colours inside, per channel",
         [=] {
             // Grey texels, so that every channel's key sees the same value.
             RasterFixture f = keyed({128, 120, 136}, {255, 255, 255}, {12 << 8, 16 << 8, 16 << 8});
             return withTile(f, tileOf(4, 1, 16, 64, 16));
         }},
        {"chroma key: soft edges keep part of the alpha",
         [=] { return keyed({200, 60, 128}, {16, 4, 2}, {4 << 8, 300, 0x1C0}); }, 1},
        {"chroma key: a width of zero keys nothing",
         [=] { return keyed({128, 128, 128}, {255, 255, 255}, {0, 0, 0}); }},
        {"chroma key: the kept alpha meets the alpha compare",
         [=] {
             RasterFixture f = keyed({100, 160, 90}, {8, 8, 8}, {0x3A0, 0x3A0, 0x3A0}, Opaque | AlphaCompareThreshold);
             f.rdp.blendColor.w = 0.5f;
             return f;
         }},
        {"convert K4 and K5 of nine bits, both negative",
         [=] {
             const CombinerCycle cycle = {Prim, ConvertK4B, ConvertK5C, Env, AlphaOne, AlphaZero, Prim, AlphaZero};
             RasterFixture f = oneCycle(cycle);
             f.rdp.convertK[4] = 0x1C0;  // -64
             f.rdp.convertK[5] = 0x1F0;  // -16
             return f;
         },
         1},
        {"convert K4 and K5, one and zero",
         [=] {
             const CombinerCycle cycle = {Prim, ConvertK4B, ConvertK5C, Env, AlphaOne, AlphaZero, Prim, AlphaZero};
             RasterFixture f = oneCycle(cycle);
             f.rdp.convertK[4] = 40;
             f.rdp.convertK[5] = 200;
             return f;
         },
         1},
        {"alphas as colour factors over two cycles",
         [=] {
             const CombinerCycle first = {Prim, ZeroB, Texel0AlphaC, ZeroD, Texel0, AlphaZero, Env, AlphaZero};
             const CombinerCycle second = {Combined, ZeroB, EnvAlphaC, Env, Combined, AlphaZero, Prim, Shade};
             RasterFixture f = shaded(baseFixture(first, second, Opaque, cycleType(1)));
             f.rdp.primColor.w = 191 / 255.0f;
             return f;
         },
         1},
        {"flat shading", [=] {
             RasterFixture f = oneCycle(texelTimesShade);
             f.rects[0].shade = {0.75f, 0.5f, 0.25f, 0.625f};
             f.key.flags &= ~RenderFlags::SmoothShade;
             return f;
         },
         1},
        {"RGBA16", [] { return format(0, 2); }},
        {"RGBA32", [] { return format(0, 3); }},
        {"CI4 with an RGBA16 palette", [] { return format(2, 0, TlutRGBA16, 5); }},
        {"CI4 with an IA16 palette", [] { return format(2, 0, TlutIA16, 9); }},
        {"CI8 with an RGBA16 palette", [] { return format(2, 1, TlutRGBA16); }},
        {"CI8 with an IA16 palette", [] { return format(2, 1, TlutIA16); }},
        {"IA4", [] { return format(3, 0); }},
        {"IA8", [] { return format(3, 1); }},
        {"IA16", [] { return format(3, 2); }},
        {"I4", [] { return format(4, 0); }},
        {"I8", [] { return format(4, 1); }},
        {"4x4 at 16x16: wrap in S and T", [] { return smallTexture(0, 0); }},
        {"4x4 at 16x16: mirror in S and T", [] { return smallTexture(1, 1); }},
        {"4x4 at 16x16: clamp in S and T", [] { return smallTexture(2, 2); }},
        {"4x4 at 16x16: clamp in S, wrap in T", [] { return smallTexture(2, 0); }},
        {"4x4 at 16x16: mirror in S, clamp and mirror in T", [] { return smallTexture(1, 3); }},
        {"three-point at a texel", [] { return filtered(false, 1.0f, 2.0f); }, 1},
        {"bilinear at a texel", [] { return filtered(true, 1.0f, 2.0f); }, 1},
        {"three-point between texels", [] { return filtered(false, 1.5f, 2.5f); }, 1},
        {"bilinear between texels", [] { return filtered(true, 1.5f, 2.5f); }, 1},
        {"three-point across a magnified texture", [] { return filtered(false, 0.25f, 0.5f, 0.25f); }, 1},
        {"bilinear across a magnified texture", [] { return filtered(true, 0.25f, 0.5f, 0.25f); }, 1},
        {"blender opaque", [=] { return shaded(oneCycle(shadeOnly)); }, 1},
        {"blender alpha over memory",
         [=] { return shaded(oneCycle(primShadeAlpha, ForceBlend | blender(0, 0, 1, 0, 0, 0, 1, 0))); }, 1},
        {"blender fog colour",
         [=] { return shaded(baseFixture(primOnly, passOn, blender(3, 2, 0, 0, 0, 3, 0, 2), cycleType(1))); }, 1},
        {"coverage add",
         [=] {
             RasterFixture f = oneCycle(primOnly, Opaque | CoverageWrap);
             f.rdp.primColor.w = 64 / 255.0f;
             return f;
         },
         1},
        {"alpha compare drops a pixel",
         [=] { return shaded(oneCycle(primShadeAlpha, Opaque | AlphaCompareThreshold)); }, 1},
        {"decal depth visible",
         [=] {
             RasterFixture f = oneCycle(primOnly, Opaque | DepthCompare | DecalDepth);
             f.backgroundDepth = 0.5f;
             return f;
         }},
        {"decal depth hidden",
         [=] {
             RasterFixture f = oneCycle(primOnly, Opaque | DepthCompare | DecalDepth);
             f.backgroundDepth = 0.25f;
             return f;
         }},
        {"opaque depth in front", [=] { return stored(0, 0.5f, 0.75f); }},
        {"opaque depth behind", [=] { return stored(0, 0.5f, 0.25f); }},
        {"opaque depth at the stored depth", [=] { return stored(0, 0.5f, 0.5f); }},
        {"interpenetrating depth in front", [=] { return stored(1, 0.25f, 0.5f); }},
        {"interpenetrating depth behind", [=] { return stored(1, 0.75f, 0.5f); }},
        {"transparent depth in front", [=] { return stored(2, 0.125f, 0.25f); }},
        {"transparent depth behind", [=] { return stored(2, 0.5f, 0.375f); }},
        {"opaque depth updated by each drawn rectangle",
         [=] {
             RasterFixture f = oneCycle(shadeOnly, Opaque | DepthCompare | DepthUpdate | depthMode(0));
             RasterRect middle, lower;
             middle.x0 = 4, middle.x1 = 12, middle.z = 0.75f, middle.shade = {0.2f, 0.8f, 0.4f, 1.0f};
             lower.y0 = 8, lower.z = 0.25f, lower.shade = {0.6f, 0.2f, 1.0f, 1.0f};
             f.rects = {RasterRect{}, middle, lower};
             return f;
         }},
        {"transparent depth tested but not updated",
         [=] {
             RasterFixture f = oneCycle(shadeOnly, Opaque | DepthCompare | depthMode(2));
             RasterRect behind;
             behind.x0 = 4, behind.x1 = 12, behind.z = 0.75f, behind.shade = {0.2f, 0.8f, 0.4f, 1.0f};
             f.rects = {RasterRect{}, behind};
             return f;
         }},
        {"8-bit target", [=] { return highPrecision(false); }, 1},
        // Within a tenth of an 8-bit step: a program that rounds to eight bits
        // fails here (0.15 lies a quarter step from the nearest 8-bit value).
        {"high-precision target", [=] { return highPrecision(true); }, 0.1f},
        {"copy mode RGBA16", [] { return withTile(oneCycle(TexelOnly, 0, cycleType(2)), tileOf(0, 2, 16, 0, 32)); }},
        {"copy mode I8", [] { return withTile(oneCycle(TexelOnly, 0, cycleType(2)), tileOf(4, 1, 16, 512, 16)); }},
    };
}

// Rows per test: each test builds the pipelines of its own rows only, so the
// table runs as several short tests.
constexpr uint32_t RowsPerTest = 4;

uint32_t caseRowTests() { return uint32_t((caseRows().size() + RowsPerTest - 1) / RowsPerTest); }

class TarqRasterProgramRows : public TarqRasterPrograms, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TarqRasterProgramRows, MatchTheModelWithBothPipelines) {
    const std::vector<Row> rows = caseRows();
    const size_t first = size_t(GetParam()) * RowsPerTest;
    for (size_t i = first; i < std::min(rows.size(), first + RowsPerTest); i++) {
        check(rows[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TarqRasterProgramRows, ::testing::Range(0u, caseRowTests()));

TEST_F(TarqRasterPrograms, BadInputDrawsWithoutFaults) {
    // A colour c selector past the last source, and one past the table.
    const CombinerCycle unknown = {Prim, ZeroB, 25, Env, Prim, AlphaZero, AlphaZero, Env};
    const Row rows[] = {
        {"unknown combiner source reads zero", [=] { return oneCycle(unknown); }},
        {"address past the tile's area wraps inside TMEM",
         [] {
             RasterFixture f = withTile(oneCycle(TexelOnly), tileOf(0, 2, 16, 4000, 32));
             f.key.flags |= RenderFlags::TMEMOverflow;
             return f;
         }},
    };
    for (const Row &row : rows) {
        check(row);
    }
}

TEST_F(TarqRasterPrograms, IndicesPastTheirBuffersAndNonFiniteCoordinatesDrawWithoutFaults) {
    // Indices past their buffers read the last record and the page's last
    // texture. The call's own records come after decoys of every kind, so
    // the fixture draws as the model has it only if the key, the colours and
    // the tile are all taken from the last record.
    const CombinerCycle primEnvTexel = {Prim, Env, Texel0, Env, Prim, Env, Texel0, Env};
    const Row clamped = {"record and texture indices clamped",
                         [=] { return withTile(oneCycle(primEnvTexel), tileOf(0, 2, 16, 64, 32)); }};
    for (const uint32_t past : {1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(past);
        RasterAbuse indices;
        indices.callIndex = past;
        indices.tileIndex = past;
        indices.textureIndex = past;
        indices.leadingRecords = 3;
        check(clamped, indices);
    }

    // Not-a-number positions and infinite coordinates: some pixels, no fault.
    RasterAbuse nonFinite;
    nonFinite.nonFinite = true;
    const size_t before = validationCount();
    for (RasterPath path : {RasterPath::Uber, RasterPath::Specialised}) {
        const RasterImage image = harness->draw(clamped.make(), path, nonFinite);
        EXPECT_EQ(image.pixels.size(), 16u * 16u);
    }
    EXPECT_EQ(validationCount(), before);
}

TEST_F(TarqRasterPrograms, PostBlendNoiseKeepsAlphaAndNothingAtStrengthZero) {
    const CombinerCycle prim = {ZeroA, ZeroB, ZeroC, Prim, AlphaZero, AlphaZero, AlphaZero, Prim};
    RasterFixture f = oneCycle(prim);
    f.rdp.primColor = rgba8(128, 64, 191, 160);
    const RasterImage plain = harness->draw(f, RasterPath::Uber);
    std::string first;
    EXPECT_EQ(mismatches(harness->draw(f, RasterPath::Uber, {}, PostBlend::AddThenSubtract, 0.0f, 3), plain, 0, first), 0u)
        << "strength 0 changed " << first;
    for (PostBlend pass : {PostBlend::AddThenSubtract, PostBlend::Negative}) {
        for (uint32_t frame : {0u, 1u, 7u}) {
            const RasterImage noisy = harness->draw(f, RasterPath::Uber, {}, pass, 1.0f, frame);
            for (size_t i = 0; i < plain.pixels.size(); i++) {
                ASSERT_EQ(noisy.pixels[i][3], plain.pixels[i][3]) << "alpha changed at " << i;
            }
        }
    }
}

// More textured rectangles than a texture page holds, each its own call with
// its own TMEM image, drawn into one target: the draws bind pages in turn
// and index inside them, and the picture is the model's, call by call.
TEST_F(TarqRasterPrograms, CallsOverSeveralTexturePagesMatchTheModel) {
    // Colour from texel 0, alpha from texel 1: one key for every call, so
    // the test builds one pipeline of each kind.
    const CombinerCycle alphaFromTexel1 = {ZeroA, ZeroB, ZeroC, Texel0, AlphaZero, AlphaZero, AlphaZero, Texel1};
    const uint32_t callCount = Tarq::FramebufferTexturePageSize + 4, columns = 4, cell = 8;
    const uint32_t rows = (callCount + columns - 1) / columns;
    std::vector<RasterFixture> calls;
    for (uint32_t i = 0; i < callCount; i++) {
        // Every third call has a second tile, so a call's tiles must share a
        // page and a page may end before it is full; a call of one tile
        // reads it as texel 1 as well.
        const bool twoTiles = i % 3 == 2;
        RasterFixture f = oneCycle(alphaFromTexel1);
        f.width = columns * cell;
        f.height = rows * cell;
        f.tmem = randomTMEM(100 + i);
        f.tiles = {tileOf(0, 2, cell, 0, 2 * cell)};
        if (twoTiles) {
            f.tiles.push_back(tileOf(3, 1, cell, 1024, cell));
        }
        f.key.flags = tileFlags(f, true, true);
        RasterRect &r = f.rects[0];
        r.x0 = int32_t(i % columns * cell);
        r.y0 = int32_t(i / columns * cell);
        r.x1 = r.x0 + int32_t(cell);
        r.y1 = r.y0 + int32_t(cell);
        calls.push_back(f);
    }
    // The model draws one call at a time; each call covers only its own cell.
    RasterImage expected = quantised(renderReference(calls[0]), false);
    for (const RasterFixture &f : calls) {
        const RasterImage own = quantised(renderReference(f), false);
        const RasterRect &r = f.rects[0];
        for (int32_t y = r.y0; y < r.y1; y++) {
            for (int32_t x = r.x0; x < r.x1; x++) {
                expected.pixels[size_t(y) * expected.width + size_t(x)] = own.at(uint32_t(x), uint32_t(y));
            }
        }
    }
    const size_t before = validationCount();
    for (RasterPath path : {RasterPath::Uber, RasterPath::Specialised}) {
        SCOPED_TRACE(path == RasterPath::Uber ? "uber" : "specialised");
        const RasterImage image = harness->drawCalls(calls, path);
        EXPECT_GE(harness->lastPageCount(), 2u);
        std::string first;
        EXPECT_EQ(mismatches(image, expected, 0, first), 0u) << "device against model, first at " << first;
    }
    EXPECT_EQ(validationCount(), before);
}

} // namespace
