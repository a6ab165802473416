/*
 * Works out on the CPU, pixel by pixel and in floating point, the image that a fixture's
 * rectangles should give. renderReference starts colour and depth from the fixture's background
 * and draws the rectangles in list order, so later ones are tested against depth that earlier ones
 * stored. A pixel passes through the depth test, level selection, sampling, combiner, chroma key
 * or alpha dither, alpha compare, blender and colour dither, and the mode words omL and omH pick
 * the path at each stage. Copy mode leaves this path early with a plain texel. combineWords goes
 * the other way and packs selectors into the key that the combiner later unpacks.
 */
#include "aesk_testing/tarq/tarq_raster_reference.h"

#include <algorithm>
#include <cmath>

#include "tarq/combiner.h"
#include "tarq/raster_shader_cache.h"
#include "aesk_testing/tarq/tarq_texture_decode_reference.h"

namespace tarq_test {

namespace {

// Values of the two-bit field at bit 20 of omH. The fourth value, 3, has no constant:
// renderReference draws nothing for it.
constexpr uint32_t CycleOne = 0, CycleTwo = 1, CycleCopy = 2;
constexpr uint32_t OmlForceBlend = 1u << 14, OmlCoverageAdd = 1u << 8;
constexpr uint32_t OmlDepthCompare = 1u << 4, OmlDepthUpdate = 1u << 5;
constexpr uint32_t DepthModeDecal = 3;
constexpr uint32_t OmhKey = 1u << 8;
constexpr uint32_t OmhConvertOne = 1u << 9, OmhFilterTexel1 = 1u << 10, OmhFilterTexel0 = 1u << 11;
constexpr uint32_t OmhTextureLOD = 1u << 16, OmhSharpen = 1u << 17, OmhDetail = 1u << 18;
// Decal pixels count as on the stored surface within this much depth.
constexpr float DecalTolerance = 1.0f / 256.0f;

float saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The console's dither matrices, row by row.
constexpr uint8_t MagicSquare[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
constexpr uint8_t Bayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};

// The raster programs' per-pixel random byte.
uint32_t pixelHash(uint32_t x, uint32_t y, uint32_t frame, uint32_t salt) {
    // Unsigned products wrap, so the result is the same on every platform. The salt keeps the
    // colour dither (4) and the alpha dither (5) from drawing the same value at one pixel.
    uint32_t h = (x * 0x8da6b343u) ^ (y * 0xd8163841u) ^ (frame * 0xcb1ab31fu) ^ (salt * 0x27d4eb2fu);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & 0xFFu;
}

// Rounds to the nearest byte: 0.5 gives floor(128.0) = 128. Clamping first keeps the conversion to
// unsigned defined for negative input.
uint32_t byteOf(float v) { return uint32_t(std::floor(saturate(v) * 255.0f + 0.5f)); }

// A convert coefficient as the command gives it: nine bits, two's complement.
int32_t signedK(int32_t k) { return int32_t(uint32_t(k) & 0x1FF) - int32_t(uint32_t(k) & 0x100) * 2; }

bool isYUV(const RasterFixture &f, uint32_t tileIndex) {
    // An index past the end falls back to the last tile. At least one tile is needed, as size() -
    // 1 wraps round on an empty list.
    const Tarq::RDPTile &tile = f.tiles[std::min<size_t>(tileIndex, f.tiles.size() - 1)];
    return tile.fmt == 1 && tile.siz == 2;
}

// The convert stage: R = Y + K0 V, G = Y + K1 U + K2 V, B = Y + K3 U with
// U and V offset by 128 and each K in steps of 1/128 (as (2K + 1) / 256),
// rounded to the nearest byte by adding 128 before the shift, clamped to a
// byte; alpha keeps Y.
Rgba convertYUV(const Rgba &texel, const Tarq::RDPParams &rdp) {
    // Expects the U, V, Y, Y order that fetchTexel builds for YUV texels, and goes back to whole
    // bytes so that the sums below are exact integers.
    const int32_t u = int32_t(byteOf(texel[0])) - 128, v = int32_t(byteOf(texel[1])) - 128;
    const int32_t y = int32_t(byteOf(texel[2]));
    int32_t k[4];
    for (int i = 0; i < 4; i++) {
        // With K0 = 175 this is 351; for V = 100 above its offset and Y = 100, red is 100 +
        // floor((35100 + 128) / 256) = 100 + 137 = 237.
        k[i] = 2 * signedK(rdp.convertK[i]) + 1;
    }
    const auto channel = [](int32_t value) { return float(std::clamp(value, 0, 255)) / 255.0f; };
    // An arithmetic shift rounds towards minus infinity, as the floor here.
    const auto step = [](int32_t value) { return int32_t(std::floor(float(value + 128) / 256.0f)); };
    return {channel(y + step(k[0] * v)), channel(y + step(k[1] * u + k[2] * v)), channel(y + step(k[3] * u)),
            float(y) / 255.0f};
}

Rgba toRgba(const Tarq::float4 &c) { return {c.x, c.y, c.z, c.w}; }

Rgba lerp(const Rgba &a, const Rgba &b, float f) {
    Rgba r;
    for (int i = 0; i < 4; i++) {
        r[i] = a[i] + (b[i] - a[i]) * f;
    }
    return r;
}

// Everything one pixel's combiner can read.
struct PixelInputs {
    Rgba texel0, texel1, prim, shade, env;
    float lodFraction = 0;
    // Must be set before either source function runs; colorSource dereferences it whatever the
    // selector is.
    const Tarq::RDPParams *rdp = nullptr;
};

Rgba colorSource(Tarq::CombinerSource source, const PixelInputs &in, const Rgba &combined, bool secondCycle) {
    using S = Tarq::CombinerSource;
    // In the second cycle the two texels trade places, so a Texel0 selector there reads texel1.
    // alphaSource swaps in the same way, and the two must stay in step.
    const Rgba &t0 = secondCycle ? in.texel1 : in.texel0;
    const Rgba &t1 = secondCycle ? in.texel0 : in.texel1;
    const auto grey = [](float v) { return Rgba{v, v, v, v}; };
    const Tarq::RDPParams &rdp = *in.rdp;
    switch (source) {
    case S::Combined: return combined;
    case S::Texel0: return t0;
    case S::Texel1: return t1;
    case S::Primitive: return in.prim;
    case S::Shade: return in.shade;
    case S::Environment: return in.env;
    case S::KeyCenter: return {rdp.keyCenter.x, rdp.keyCenter.y, rdp.keyCenter.z, 0};
    case S::KeyScale: return {rdp.keyScale.x, rdp.keyScale.y, rdp.keyScale.z, 0};
    case S::CombinedAlpha: return grey(combined[3]);
    case S::Texel0Alpha: return grey(t0[3]);
    case S::Texel1Alpha: return grey(t1[3]);
    case S::PrimitiveAlpha: return grey(in.prim[3]);
    case S::ShadeAlpha: return grey(in.shade[3]);
    case S::EnvironmentAlpha: return grey(in.env[3]);
    case S::LODFraction: return grey(in.lodFraction);
    case S::PrimLODFraction: return grey(rdp.primLOD.x);
    // Signed and not clamped here, so the input can be as low as -256 / 255; only the cycle's
    // final result is clamped.
    case S::ConvertK4: return grey(float(signedK(rdp.convertK[4])) / 255.0f);
    case S::ConvertK5: return grey(float(signedK(rdp.convertK[5])) / 255.0f);
    case S::One: return grey(1);
    // Noise reads as 0, the same as Zero and any selector not listed, so the combiner's result
    // never depends on a random value.
    case S::Noise:
    case S::Zero:
    default: return grey(0);
    }
}

float alphaSource(Tarq::AlphaCombinerSource source, const PixelInputs &in, float combined, bool secondCycle) {
    using S = Tarq::AlphaCombinerSource;
    const Rgba &t0 = secondCycle ? in.texel1 : in.texel0;
    const Rgba &t1 = secondCycle ? in.texel0 : in.texel1;
    switch (source) {
    case S::CombinedAlpha: return combined;
    case S::Texel0Alpha: return t0[3];
    case S::Texel1Alpha: return t1[3];
    case S::PrimitiveAlpha: return in.prim[3];
    case S::ShadeAlpha: return in.shade[3];
    case S::EnvironmentAlpha: return in.env[3];
    case S::LODFraction: return in.lodFraction;
    case S::PrimLODFraction: return in.rdp->primLOD.x;
    case S::One: return 1;
    case S::Zero:
    default: return 0;
    }
}

// One combiner cycle with the selector fields of `fields`.
Rgba combineCycle(const Tarq::RenderParams &key, uint32_t fields, const PixelInputs &in, const Rgba &combined,
                  bool secondCycle) {
    const Tarq::CombineWords words = {key.ccL, key.ccH};
    Rgba out;
    Rgba c[4];
    for (uint32_t i = 0; i < 4; i++) {
        // The four inputs are A, B, C and D of (A - B) * C + D, in that order. `fields` picks
        // which set of selectors is unpacked, while `secondCycle` separately controls the texel
        // swap; one-cycle mode needs set 1 without the swap.
        c[i] = colorSource(Tarq::colorCombinerInput(words, i, fields), in, combined, secondCycle);
    }
    for (int ch = 0; ch < 3; ch++) {
        // Clamped only at the end, so A - B may go negative on the way. A = 1, B = 0.25, C = 0.5,
        // D = 0.75 makes 1.125 and is stored as 1.
        out[ch] = saturate((c[0][ch] - c[1][ch]) * c[2][ch] + c[3][ch]);
    }
    float a[4];
    for (uint32_t i = 0; i < 4; i++) {
        // Takes the previous cycle's alpha, not the one being built in `out`.
        a[i] = alphaSource(Tarq::alphaCombinerInput(words, i, fields), in, combined[3], secondCycle);
    }
    out[3] = saturate((a[0] - a[1]) * a[2] + a[3]);
    return out;
}

// One blender cycle (0 first, 1 second): P, A, M, B from the low other-mode
// word.
Rgba blendCycle(const RasterFixture &f, uint32_t cycle, const Rgba &pixel, float pixelAlpha, float shadeAlpha,
                bool blend) {
    const uint32_t omL = f.key.omL;
    // The first cycle's fields sit at bits 30, 26, 22 and 18, the second cycle's two bits lower,
    // at 28, 24, 20 and 16.
    const uint32_t p = (omL >> (30 - 2 * cycle)) & 3, a = (omL >> (26 - 2 * cycle)) & 3;
    const uint32_t m = (omL >> (22 - 2 * cycle)) & 3, b = (omL >> (18 - 2 * cycle)) & 3;
    const Rgba blendColor = toRgba(f.rdp.blendColor), fog = toRgba(f.rdp.fogColor);
    const auto colorInput = [&](uint32_t v) -> Rgba {
        switch (v) {
        case 0: return pixel;
        // The memory colour is the fixture's constant, not the pixel in the image, so the result
        // does not depend on what earlier rectangles drew there.
        case 1: return f.memory;
        case 2: return blendColor;
        default: return fog;
        }
    };
    const Rgba pc = colorInput(p);
    // Without blending the P input passes through whole, and M and both weights are ignored.
    if (!blend) {
        return pc;
    }
    const Rgba mc = colorInput(m);
    const float av = a == 0 ? pixelAlpha : a == 1 ? fog[3] : a == 2 ? shadeAlpha : 0.0f;
    // Selector 0 is the complement of the A weight chosen above, so `av` has to be worked out
    // first.
    const float bv = b == 0 ? 1.0f - av : b == 1 ? f.memory[3] : b == 2 ? 1.0f : 0.0f;
    Rgba out = pc;
    for (int ch = 0; ch < 3; ch++) {
        const float sum = pc[ch] * av + mc[ch] * bv;
        // Dividing by the weights' sum keeps the result an average: P = 1, M = 0.25 with weights
        // 0.5 and 1 gives 0.75 / 1.5 = 0.5. When both weights are 0 the sum is used as it is,
        // which avoids 0 / 0.
        out[ch] = saturate(av + bv > 0 ? sum / (av + bv) : sum);
    }
    return out;
}

} // namespace

Rgba fetchTexel(const RasterFixture &fixture, const Tarq::RDPTile &tile, int32_t x, int32_t y) {
    DecodeRow row = {};
    row.name = "";
    row.fmt = uint32_t(tile.fmt);
    row.siz = uint32_t(tile.siz) & 3;
    row.address = uint32_t(tile.address);
    row.stride = uint32_t(tile.stride);
    // Bits 14 and 15 of omH, left in place rather than shifted down; TmemReplay::texel passes its
    // tlut argument in the same form.
    row.tlut = fixture.key.omH & 0xC000u;
    row.palette = uint32_t(tile.palette);
    std::array<uint8_t, 4> b = expectedTexel(fixture.tmem, row, uint32_t(x), uint32_t(y));
    if (row.fmt == 1 && row.siz == 2 && row.tlut == 0) {
        // YUV16, which the TMEM decoder leaves out: a byte a texel in each
        // half. A pair of texels shares U and V, the pair's two bytes below;
        // Y is each texel's own byte above. Read as U, V, Y, Y.
        const auto at = [&](uint32_t k, uint32_t bank) {
            return tileByte(fixture.tmem, row.address, row.stride, uint32_t(y), k, 2048, bank);
        };
        // For x = 5 the pair starts at 4: U is byte 4 and V byte 5 of the lower half, and Y is
        // byte 5 of the upper half, which starts at 2048.
        const uint32_t pair = uint32_t(x) & ~1u;
        b = {at(pair, 0), at(pair + 1, 0), at(uint32_t(x), 2048), at(uint32_t(x), 2048)};
    }
    return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

// Bit 1 of the mode clamps and bit 0 mirrors. `mask` is the wrap size in texels, a power of two,
// not a count of bits; 0 means no wrapping, and then the clamp applies whatever the mode says.
// `ul` and `lr` are in quarter texels.
int32_t addressTexel(int32_t i, int32_t mode, int32_t mask, float ul, float lr) {
    if ((mode & 2) != 0 || mask == 0) {
        // The clamp keeps the coordinate on the tile's own extent.
        const int32_t last = int32_t(std::floor((lr - ul) / 4.0f));
        i = std::clamp(i, 0, std::max(last, 0));
    }
    if (mask != 0) {
        // The flip has to be decided before the mask removes the bit that tells odd repeats from
        // even ones. With mask 8, i = 10 has that bit set, wraps to 2 and mirrors to 5; i = -1
        // wraps to 7 and mirrors to 0.
        const bool flip = (mode & 1) != 0 && (i & mask) != 0;
        i &= mask - 1;
        if (flip) {
            i = mask - 1 - i;
        }
    }
    return i;
}

Rgba sampleTile(const RasterFixture &fixture, uint32_t tileIndex, float s, float t, bool point) {
    const Tarq::RDPTile &tile = fixture.tiles[std::min<size_t>(tileIndex, fixture.tiles.size() - 1)];
    // The shift is applied as a plain factor, then the tile's corner is taken off in whole texels:
    // s = 10 with factor 1 and uls = 8 gives x = 8.
    float x = s * tile.shifts - tile.uls / 4.0f;
    float y = t * tile.shiftt - tile.ult / 4.0f;
    const auto texel = [&](int32_t i, int32_t j) {
        // Each neighbour is addressed on its own, so a filter footprint that crosses an edge picks
        // up the wrapped, mirrored or clamped texel.
        return fetchTexel(fixture, tile, addressTexel(i, tile.cms, tile.masks, tile.uls, tile.lrs),
                          addressTexel(j, tile.cmt, tile.maskt, tile.ult, tile.lrt));
    };
    const uint32_t cycleType = (fixture.key.omH >> 20) & 3;
    const uint32_t filter = (fixture.key.omH >> 12) & 3;
    if (filter == 0 || cycleType == CycleCopy || point) {
        return texel(int32_t(std::floor(x)), int32_t(std::floor(y)));
    }
    // Floor rather than truncation keeps both fractions within 0 and 1 for negative positions: x =
    // -0.25 gives i = -1 and fx = 0.75.
    const int32_t i = int32_t(std::floor(x)), j = int32_t(std::floor(y));
    const float fx = x - float(i), fy = y - float(j);
    const Rgba t00 = texel(i, j), t10 = texel(i + 1, j), t01 = texel(i, j + 1), t11 = texel(i + 1, j + 1);
    if ((fixture.key.flags & Tarq::RenderFlags::BilinearFiltering) != 0) {
        return lerp(lerp(t00, t10, fx), lerp(t01, t11, fx), fy);
    }
    // Three texels: the triangle of the texel square the sample falls in.
    Rgba r;
    for (int c = 0; c < 4; c++) {
        // At fx = fy = 0.25 the weights are 0.5 for t00 and 0.25 each for t10 and t01. On the
        // diagonal fx + fy = 1 both branches reduce to t10 and t01 alone, so there is no seam.
        if (fx + fy < 1.0f) {
            r[c] = t00[c] + fx * (t10[c] - t00[c]) + fy * (t01[c] - t00[c]);
        } else {
            r[c] = t11[c] + (1.0f - fx) * (t01[c] - t11[c]) + (1.0f - fy) * (t10[c] - t11[c]);
        }
    }
    return r;
}

// `step` is the texel step per pixel. The result names the two tiles to sample and the fraction
// the combiner may blend them by; both tiles are always within the list, and a count of 0 is
// treated as 1.
LodSelection selectLOD(uint32_t omH, float step, float minLevel, uint32_t tileCount) {
    LodSelection out;
    const uint32_t lastTile = std::max(tileCount, 1u) - 1;
    out.tile1 = std::min(1u, lastTile);
    if ((omH & OmhTextureLOD) == 0) {
        return out;
    }
    const float lod = std::max(step, std::max(minLevel, 0.0f));
    const bool sharpen = (omH & OmhSharpen) != 0, detail = (omH & OmhDetail) != 0;
    // With detail on, tile 0 is the magnification texture and the ordinary levels start at tile 1,
    // or at 0 when there is only one tile.
    const uint32_t firstLevel = detail ? std::min(1u, lastTile) : 0;
    if (lod < 1.0f) {
        // Sharpen wins when both bits are set. Its fraction is negative, -0.75 for lod = 0.25, so
        // a blend by it extrapolates away from the second tile.
        out.fraction = sharpen ? lod - 1.0f : detail ? lod : 0.0f;
        out.tile0 = detail ? 0 : firstLevel;
    } else {
        const uint32_t level = uint32_t(std::floor(std::log2(lod)));
        // The subtraction cannot wrap, as firstLevel is capped at lastTile. With three tiles and
        // no detail, lod = 3 gives level 1, fraction 3 / 2 - 1 = 0.5 and tiles 1 and 2; lod = 4
        // gives level 2, which is distant, so the fraction is 1 and both tiles are 2.
        const bool distant = level >= lastTile - firstLevel;
        out.fraction = distant ? 1.0f : saturate(lod / float(1u << level) - 1.0f);
        out.tile0 = std::min(level + firstLevel, lastTile);
    }
    out.tile1 = std::min(out.tile0 + 1, lastTile);
    return out;
}

uint32_t colorDitherValue(uint32_t omH, uint32_t x, uint32_t y, uint32_t frame) {
    // Both matrices repeat every four pixels: x = 5, y = 2 gives index 9, which is 5 in
    // MagicSquare and 7 in Bayer. Every mode returns 0 to 7.
    const uint32_t index = (y & 3) * 4 + (x & 3);
    switch ((omH >> 6) & 3) {
    case 0: return MagicSquare[index];
    case 1: return Bayer[index];
    case 2: return pixelHash(x, y, frame, 4) & 7;
    default: return 0;
    }
}

uint32_t alphaDitherValue(uint32_t omH, uint32_t x, uint32_t y, uint32_t frame) {
    const uint32_t index = (y & 3) * 4 + (x & 3);
    // The alpha pattern follows the colour dither's field: Bayer only when that field is 1,
    // MagicSquare for every other value, including colour noise and no colour dither.
    const uint32_t pattern = ((omH >> 6) & 3) == 1 ? Bayer[index] : MagicSquare[index];
    switch ((omH >> 4) & 3) {
    case 0: return pattern;
    // Turns the pattern upside down within three bits, so 5 becomes 2.
    case 1: return ~pattern & 7;
    case 2: return pixelHash(x, y, frame, 5) & 7;
    default: return 0;
    }
}

bool depthTestPasses(uint32_t omL, float z, float stored) {
    if ((omL & OmlDepthCompare) == 0) {
        return true;
    }
    if (((omL >> 10) & 3) == DepthModeDecal) {
        return z <= stored + DecalTolerance;
    }
    // Strict, so a rectangle at exactly the stored depth is rejected and the earlier one stays
    // visible.
    return z < stored;
}

RasterImage renderReference(const RasterFixture &f) {
    RasterImage image;
    image.width = f.width;
    image.height = f.height;
    image.pixels.assign(size_t(f.width) * f.height, f.memory);
    const uint32_t cycleType = (f.key.omH >> 20) & 3;
    const bool forceBlend = (f.key.omL & OmlForceBlend) != 0;
    // Copy mode neither tests nor updates depth, whatever the omL bits say.
    const bool depthUpdate = (f.key.omL & OmlDepthUpdate) != 0 && cycleType != CycleCopy;
    std::vector<float> depth(size_t(f.width) * f.height, f.backgroundDepth);
    for (const RasterRect &r : f.rects) {
        // x1 and y1 are exclusive. Clipping moves only the loop bounds; the offsets below still
        // count from the rectangle's own corner, so one that starts at x0 = -4 has dx = 4.5 at x =
        // 0.
        for (int32_t y = std::max(r.y0, 0); y < std::min<int32_t>(r.y1, f.height); y++) {
            for (int32_t x = std::max(r.x0, 0); x < std::min<int32_t>(r.x1, f.width); x++) {
                const float dx = float(x) + 0.5f - float(r.x0), dy = float(y) + 0.5f - float(r.y0);
                const float s = r.s0 + dx * r.dsdx, t = r.t0 + dy * r.dtdy;
                // Decal pixels compare against the depth from before the
                // draw; the others against what earlier pixels stored.
                const bool decal = ((f.key.omL >> 10) & 3) == DepthModeDecal;
                float &stored = depth[size_t(y) * f.width + x];
                if (cycleType != CycleCopy &&
                    !depthTestPasses(f.key.omL, r.z, decal ? f.backgroundDepth : stored)) {
                    continue;
                }
                Rgba &out = image.pixels[size_t(y) * f.width + x];
                if (cycleType == CycleCopy) {
                    // The texel goes straight to the image, past the combiner, the alpha compare
                    // and the blender.
                    out = sampleTile(f, 0, s, t);
                    continue;
                }
                PixelInputs in;
                in.rdp = &f.rdp;
                in.prim = toRgba(f.rdp.primColor);
                in.env = toRgba(f.rdp.envColor);
                for (int c = 0; c < 4; c++) {
                    in.shade[c] = saturate(r.shade[c] + dx * r.shadeDx[c] + dy * r.shadeDy[c]);
                }
                // The larger of the two steps decides the level. Both are constant over a
                // rectangle, so all its pixels use the same tiles and fraction.
                const LodSelection lod = selectLOD(f.key.omH, std::max(std::fabs(r.dsdx), std::fabs(r.dtdy)),
                                                   f.rdp.primLOD.y, uint32_t(f.tiles.size()));
                in.lodFraction = lod.fraction;
                if (!f.tiles.empty()) {
                    // YUV texels without their filter bit are converted,
                    // unfiltered; with the convert-one bit texel 1 converts
                    // texel 0's value.
                    const bool convert0 = (f.key.omH & OmhFilterTexel0) == 0;
                    const bool convert1 = (f.key.omH & OmhFilterTexel1) == 0;
                    const bool convertOne = convert1 && (f.key.omH & OmhConvertOne) != 0;
                    const bool yuv0 = isYUV(f, lod.tile0), yuv1 = isYUV(f, lod.tile1);
                    // The last argument turns filtering off when the texel will be converted. The
                    // unconverted value is kept because the convert-one case uses it again for
                    // texel 1.
                    const Rgba raw0 = sampleTile(f, lod.tile0, s, t, yuv0 && convert0);
                    in.texel0 = yuv0 && convert0 ? convertYUV(raw0, f.rdp) : raw0;
                    if (convertOne && yuv0) {
                        in.texel1 = convertYUV(raw0, f.rdp);
                    } else {
                        const Rgba raw1 = sampleTile(f, lod.tile1, s, t, yuv1 && convert1);
                        in.texel1 = yuv1 && convert1 ? convertYUV(raw1, f.rdp) : raw1;
                    }
                }
                Rgba combined = {0, 0, 0, 0};
                if (cycleType == CycleTwo) {
                    combined = combineCycle(f.key, 0, in, combined, false);
                    // The first cycle's result comes in as the combined input, so these two calls
                    // cannot be reordered.
                    combined = combineCycle(f.key, 1, in, combined, true);
                } else {
                    // One-cycle mode reads the second cycle's fields.
                    combined = combineCycle(f.key, 1, in, combined, false);
                }
                // Dither is looked up in unscaled pixels: at scale 2, x = 6 and x = 7 both use cx
                // = 3. The max guards against dividing by 0.
                const uint32_t scale = std::max(f.resolutionScale, 1u);
                const uint32_t cx = uint32_t(x) / scale, cy = uint32_t(y) / scale;
                if ((f.key.omH & OmhKey) != 0) {
                    // The chroma key: per channel its width less the
                    // distance from the centre in steps times the scale; the
                    // least of the three, within 0 and 1, is how far the
                    // colour lies inside. Wholly inside is cut; the soft edge
                    // keeps the rest of the alpha.
                    const float centre[3] = {f.rdp.keyCenter.x, f.rdp.keyCenter.y, f.rdp.keyCenter.z};
                    const float keyScale[3] = {f.rdp.keyScale.x, f.rdp.keyScale.y, f.rdp.keyScale.z};
                    const float width[3] = {f.rdp.keyWidth.x, f.rdp.keyWidth.y, f.rdp.keyWidth.z};
                    float keyed = 1.0f;
                    for (int ch = 0; ch < 3; ch++) {
                        // A channel 0.1 from its centre with key scale 0.1 gives 2.55; a width of
                        // 3 leaves 0.45, and alpha is then multiplied by 0.55. A width of 4 leaves
                        // 1.45, clamped to 1, and the pixel is cut.
                        const float distance = std::fabs(combined[ch] - centre[ch]) * 255.0f * saturate(keyScale[ch]);
                        keyed = std::min(keyed, width[ch] - distance);
                    }
                    keyed = saturate(keyed);
                    if (keyed >= 1.0f) {
                        continue;
                    }
                    combined[3] = combined[3] * (1.0f - keyed);
                } else {
                    // Added in byte steps and capped: 250 plus 7 ends at 255. Keyed pixels take
                    // the other branch and get no alpha dither.
                    const uint32_t a = byteOf(combined[3]) + alphaDitherValue(f.key.omH, cx, cy, f.frame);
                    combined[3] = float(std::min(a, 255u)) / 255.0f;
                }
                // Compares the alpha after key or dither. A rejected pixel leaves before both
                // writes, so neither its colour nor its depth changes.
                if ((f.key.omL & 3) == 1 && combined[3] < f.rdp.blendColor.w) {
                    continue;
                }
                Rgba color;
                if (cycleType == CycleTwo) {
                    // The first of two cycles always blends; the force-blend bit decides only
                    // about the last cycle, here as in one-cycle mode.
                    color = blendCycle(f, 0, combined, combined[3], in.shade[3], true);
                    color = blendCycle(f, 1, color, combined[3], in.shade[3], forceBlend);
                } else if (cycleType == CycleOne) {
                    color = blendCycle(f, 0, combined, combined[3], in.shade[3], forceBlend);
                } else {
                    continue;
                }
                if (f.colorSize == 2 && !Tarq::blendsWithMemory(f.key.omL, f.key.omH)) {
                    const uint32_t d = colorDitherValue(f.key.omH, cx, cy, f.frame);
                    for (int ch = 0; ch < 3; ch++) {
                        // Dither goes in before the cut to five bits, and the cap stops a bright
                        // channel from wrapping to dark. Byte 130 with dither 5 is 135, five-bit
                        // 16, widened again to 128 | 4 = 132.
                        const uint32_t q = std::min(byteOf(color[ch]) + d, 255u) >> 3;
                        color[ch] = float((q << 3) | (q >> 2)) / 255.0f;
                    }
                }
                // The blender's alpha is dropped in favour of the combiner's. With coverage add,
                // the alpha already in the image is added, so `out` must not be overwritten before
                // that.
                color[3] = combined[3];
                if ((f.key.omL & OmlCoverageAdd) != 0) {
                    color[3] = saturate(color[3] + out[3]);
                }
                out = color;
                if (depthUpdate) {
                    stored = r.z;
                }
            }
        }
    }
    return image;
}

Tarq::RenderParams combineWords(const CombinerCycle &c0, const CombinerCycle &c1) {
    Tarq::RenderParams key;
    // The values are not masked, so each must fit its field: four bits for a and b, five for c,
    // three for the rest. For example c0.a = 1 and c0.c = 4 give 0x120000. One-cycle mode reads
    // only c1's selectors.
    key.ccL = (c0.a << 20) | (c0.c << 15) | (c0.aa << 12) | (c0.ac << 9) | (c1.a << 5) | c1.c;
    key.ccH = (c0.b << 28) | (c1.b << 24) | (c1.aa << 21) | (c1.ac << 18) | (c0.d << 15) | (c0.ab << 12) |
              (c0.ad << 9) | (c1.d << 6) | (c1.ab << 3) | c1.ad;
    return key;
}

} // namespace tarq_test
