#pragma once
// A CPU model of the console's rasteriser back end as the raster programs
// emulate it: TMEM texel fetch with clamp, mirror, wrap and masks per tile,
// point, three-point and bilinear filtering, texture level of detail, the
// colour combiner (a - b) * c + d per cycle, the blender
// (P * A + M * B) / (A + B), alpha compare, the depth test of every depth
// mode with depth update, coverage add, the YUV convert stage and the
// chroma key.
// It reads the same records the programs read and draws a small target, so
// that a device image can be compared pixel by pixel.
//
// Choices the hardware leaves to an emulation on a GPU, made here once:
// - texture coordinates arrive in texels, interpolated at pixel centres, and
//   are the console's s and t: a filter's fractions are those of the
//   coordinate itself, so a whole coordinate reads its texel whole;
// - "combined" in the first cycle, noise and unknown sources read zero;
// - in the second cycle of two-cycle mode texel 0 and texel 1 swap (the
//   second cycle's texel 0 is the next tile's texel);
// - colour and alpha saturate after every combiner cycle;
// - the first blender cycle of two-cycle mode always blends; otherwise a
//   cycle without force blend passes its P colour on;
// - the target's alpha is the combiner's alpha (plus the stored alpha with
//   coverage add);
// - texture LOD: the step is the larger of the rectangle's s and t steps,
//   no smaller than the primitive's minimum level; a magnified pixel reads
//   the first level with fraction 0, or with sharpen the fraction step - 1
//   (extrapolating past the first level), or with detail the detail
//   texture (the first tile) and the first level (the second tile) with
//   the fraction step; detail levels start at the second tile;
// - the depth test sees every stored pixel fully covered, so a new pixel
//   always overflows the coverage: opaque, interpenetrating and transparent
//   pixels all pass only in front of the stored depth, and decal pixels on
//   or in front of it within a small tolerance;
// - dither values repeat over 4 x 4 pixels: the colour setting picks the
//   magic square, Bayer, noise or none; the alpha setting the colour's
//   matrix (Bayer only with Bayer colour), its complement, noise or none;
//   noise is the programs' per-pixel hash of the frame;
// - the alpha dither is added to the combined alpha's byte (at most 255)
//   unless the key stage is on, before alpha compare and blender;
// - a one- or two-cycle pixel into a 16-bit image that is not blended with
//   memory is stored as the image holds it: each byte plus the colour
//   dither, cut to five bits and widened back.
#include <array>
#include <cstdint>
#include <vector>

#include "tarq/workload.h"

namespace tarq_test {

using Rgba = std::array<float, 4>;

// An axis-aligned rectangle of whole pixels, drawn as two triangles, with
// texture coordinates and shade colour affine over it (values at the
// upper-left pixel corner and steps per pixel).
struct RasterRect {
    int32_t x0 = 0, y0 = 0, x1 = 16, y1 = 16;
    float z = 0.5f;
    float s0 = 0, t0 = 0, dsdx = 1, dtdy = 1;
    Rgba shade = {1, 1, 1, 1};
    Rgba shadeDx = {0, 0, 0, 0};
    Rgba shadeDy = {0, 0, 0, 0};
};

struct RasterFixture {
    Tarq::RenderParams key;
    Tarq::RDPParams rdp;
    std::vector<Tarq::RDPTile> tiles;
    std::vector<uint8_t> tmem = std::vector<uint8_t>(4096, 0);
    std::vector<RasterRect> rects;
    uint32_t width = 16, height = 16;
    // The target's contents before the draw: the blender's memory colour.
    Rgba memory = {0.25f, 0.5f, 0.75f, 0.5f};
    // The stored depth before the draw, the same at every pixel: what the
    // depth test and decal depth compare against.
    float backgroundDepth = 1.0f;
    // The colour image's pixel size code as the programs are told it (0:
    // not an RGBA image), and the frame number the noise follows.
    uint32_t colorSize = 0;
    uint32_t frame = 0;
    // Target pixels per console pixel: the dither patterns repeat over
    // console pixels.
    uint32_t resolutionScale = 1;
};

struct RasterImage {
    uint32_t width = 0, height = 0;
    std::vector<Rgba> pixels;
    const Rgba &at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// Raw decoded texel (x, y) of a tile, addresses already inside the tile.
Rgba fetchTexel(const RasterFixture &fixture, const Tarq::RDPTile &tile, int32_t x, int32_t y);

// The texel coordinate of one axis after the tile's clamp, mirror and mask.
int32_t addressTexel(int32_t i, int32_t mode, int32_t mask, float ul, float lr);

// A filtered or point sample of tile `tileIndex` at texture coordinate (s, t);
// `point` takes the point sample whatever the filter.
Rgba sampleTile(const RasterFixture &fixture, uint32_t tileIndex, float s, float t, bool point = false);

// The two tiles and the fraction that texture LOD picks for a pixel whose
// texel step is `step`, with the high other-mode word `omH`, the
// primitive's minimum level and the call's tile count.
struct LodSelection {
    uint32_t tile0 = 0, tile1 = 0;
    float fraction = 0;
};
LodSelection selectLOD(uint32_t omH, float step, float minLevel, uint32_t tileCount);

// Whether a pixel at depth `z` passes the depth test of the other-mode word
// `omL` over the stored depth `stored`.
bool depthTestPasses(uint32_t omL, float z, float stored);

// Colour and alpha dither values (0 to 7) at pixel (x, y) for the high
// other-mode word `omH` in frame `frame`.
uint32_t colorDitherValue(uint32_t omH, uint32_t x, uint32_t y, uint32_t frame);
uint32_t alphaDitherValue(uint32_t omH, uint32_t x, uint32_t y, uint32_t frame);

// The whole image the fixture draws over its memory colour.
RasterImage renderReference(const RasterFixture &fixture);

// Combine words from the eight selector fields of each cycle, in the order
// colour a, b, c, d, alpha a, b, c, d.
struct CombinerCycle {
    uint32_t a, b, c, d, aa, ab, ac, ad;
};
Tarq::RenderParams combineWords(const CombinerCycle &first, const CombinerCycle &second);

} // namespace tarq_test
