// The CPU model of the raster programs checked against facts of the
// console's texture unit that pin it, apart from any device.
#include <gtest/gtest.h>

#include <vector>

#include "tarq/raster_shader_cache.h"
#include "aesk_testing/tarq/tarq_raster_reference.h"

using namespace tarq_test;
namespace RenderFlags = Tarq::RenderFlags;

TEST(TarqRasterReference, TexelAddressingFollowsTheTileModes) {
    // Wrap, mirror and clamp of the console's texture unit over a mask of 2
    // (four texels) and a clamp extent of 0..3 quarter-texel units 0..12.
    struct Case {
        int32_t mode, mask;
        float lr;
        std::vector<int32_t> from, to;
    };
    const Case cases[] = {
        {0, 4, 60, {-5, -1, 0, 3, 4, 7}, {3, 3, 0, 3, 0, 3}},
        {1, 4, 60, {0, 3, 4, 5, 7, 8, -1}, {0, 3, 3, 2, 0, 0, 0}},
        {2, 4, 12, {-3, 0, 2, 3, 9}, {0, 0, 2, 3, 3}},
        {2, 0, 8, {-1, 1, 2, 5}, {0, 1, 2, 2}},
        // Clamp first, then the mirror of what is left.
        {3, 2, 12, {-1, 1, 2, 3, 7}, {0, 1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        for (size_t i = 0; i < c.from.size(); i++) {
            EXPECT_EQ(addressTexel(c.from[i], c.mode, c.mask, 0, c.lr), c.to[i])
                << "mode " << c.mode << " mask " << c.mask << " at " << c.from[i];
        }
    }
}

TEST(TarqRasterReference, ThreePointFilterUsesTheTriangleOfTheSample) {
    // Midway between four texels the three-point filter averages the two on
    // the shared diagonal; bilinear averages all four.
    RasterFixture f;
    for (uint32_t i = 0; i < 64; i++) {
        f.tmem[i] = uint8_t(i * 37 + 11);
        f.tmem[2048 + i] = uint8_t(i * 53 + 5);
    }
    Tarq::RDPTile tile;
    tile.fmt = 0;
    tile.siz = 3;
    tile.stride = 16;
    tile.shifts = tile.shiftt = 1.0f;
    tile.lrs = tile.lrt = 12;
    tile.cms = tile.cmt = 2;
    f.tiles = {tile};
    f.key.omH = 2u << 12;
    const Rgba t01 = fetchTexel(f, f.tiles[0], 0, 1), t10 = fetchTexel(f, f.tiles[0], 1, 0);
    const Rgba t00 = fetchTexel(f, f.tiles[0], 0, 0), t11 = fetchTexel(f, f.tiles[0], 1, 1);
    const Rgba three = sampleTile(f, 0, 0.5f, 0.5f);
    f.key.flags |= RenderFlags::BilinearFiltering;
    const Rgba bilinear = sampleTile(f, 0, 0.5f, 0.5f);
    for (int c = 0; c < 4; c++) {
        EXPECT_NEAR(three[c], (t01[c] + t10[c]) / 2, 1e-6f);
        EXPECT_NEAR(bilinear[c], (t00[c] + t01[c] + t10[c] + t11[c]) / 4, 1e-6f);
    }
}


TEST(TarqRasterReference, DepthModesPassAsTheConsoleComparesDepth) {
    // The console keeps a pixel of the opaque and interpenetrating modes
    // when it lies nearer than the stored depth with room left in the
    // stored coverage, otherwise only strictly in front; a transparent pixel
    // only strictly in front; a decal pixel only on the stored surface.
    // Every stored pixel here is fully covered, so a new pixel always
    // overflows the coverage and the first three all need to be strictly in
    // front. Without depth compare every pixel passes.
    constexpr uint32_t Compare = 1u << 4;
    struct Case {
        uint32_t omL;
        float z, stored;
        bool passes;
    };
    const Case cases[] = {
        {Compare | 0u << 10, 0.25f, 0.5f, true},   {Compare | 0u << 10, 0.5f, 0.5f, false},
        {Compare | 0u << 10, 0.75f, 0.5f, false},  {Compare | 1u << 10, 0.25f, 0.5f, true},
        {Compare | 1u << 10, 0.5f, 0.5f, false},   {Compare | 1u << 10, 0.5f, 0.25f, false},
        {Compare | 2u << 10, 0.125f, 0.25f, true}, {Compare | 2u << 10, 0.25f, 0.25f, false},
        {Compare | 2u << 10, 0.75f, 0.25f, false}, {Compare | 3u << 10, 0.5f, 0.5f, true},
        {Compare | 3u << 10, 0.75f, 0.5f, false},  {0u << 10, 0.75f, 0.5f, true},
        {2u << 10, 0.75f, 0.5f, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(depthTestPasses(c.omL, c.z, c.stored), c.passes)
            << "mode " << ((c.omL >> 10) & 3) << " compare " << ((c.omL >> 4) & 1) << " z " << c.z << " over "
            << c.stored;
    }
}

TEST(TarqRasterReference, SharpenAndDetailPickTilesAndFractionsOfTheConsole) {
    // The console's texture LOD: a step of 2^level x (1 + fraction) texels
    // reads levels `level` and `level + 1` at that fraction, the last level
    // whole past the end. Magnified (a step below one texel) it reads the
    // first level alone; sharpen extrapolates away from the second level
    // with the fraction step - 1, and detail mixes the detail texture (the
    // first tile) into the first level (the second tile) with the fraction
    // step, the step being no smaller than the primitive's minimum level;
    // detail levels start at the second tile.
    constexpr uint32_t LOD = 1u << 16, Sharpen = 1u << 17, Detail = 1u << 18;
    struct Case {
        uint32_t omH;
        float step, minLevel;
        uint32_t tiles, tile0, tile1;
        float fraction;
    };
    const Case cases[] = {
        {LOD, 0.5f, 0, 3, 0, 1, 0.0f},
        {LOD, 3.0f, 0, 4, 1, 2, 0.5f},
        {LOD, 5.0f, 0, 2, 1, 1, 1.0f},
        {LOD | Sharpen, 0.25f, 0, 3, 0, 1, -0.75f},
        {LOD | Sharpen, 1.5f, 0, 3, 0, 1, 0.5f},
        {LOD | Detail, 0.25f, 0, 3, 0, 1, 0.25f},
        {LOD | Detail, 0.25f, 0.5f, 3, 0, 1, 0.5f},
        {LOD | Detail, 1.5f, 0, 3, 1, 2, 0.5f},
        {LOD | Detail, 3.0f, 0, 4, 2, 3, 0.5f},
        {LOD | Detail, 4.0f, 0, 3, 2, 2, 1.0f},
        // Without texture LOD the bits change nothing.
        {Sharpen | Detail, 0.25f, 0, 3, 0, 1, 0.0f},
    };
    for (const Case &c : cases) {
        const LodSelection lod = selectLOD(c.omH, c.step, c.minLevel, c.tiles);
        EXPECT_EQ(lod.tile0, c.tile0) << "omH " << c.omH << " step " << c.step;
        EXPECT_EQ(lod.tile1, c.tile1) << "omH " << c.omH << " step " << c.step;
        EXPECT_FLOAT_EQ(lod.fraction, c.fraction) << "omH " << c.omH << " step " << c.step;
    }
}
