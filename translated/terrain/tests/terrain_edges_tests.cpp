// Edge fitting: which edges of a coarse tile are straightened by its
// neighbours, the reduced and low-detail rules with truncation toward zero,
// surface tiles left alone, and on a random map the points every tile
// draws, and every edge it shares with a finer neighbour, unchanged.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "heap/heap.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace {

using namespace translated::records;
using Grid = std::array<std::int8_t, 25>;

// Each case builds 5 x 5 height grids, runs the edge fitting over them and compares the result
// with a copy taken before or with heights worked out by hand. The fixture's fit plants the map
// and descriptors in game memory, calls func_8003BF74 once and writes the new heights back over
// the caller's grids, so a case that needs its originals must copy them first. The last case
// plants its own single tile, because it has to fill the heap between the planting and the call.
constexpr std::uint32_t file_at = 0x80560000u, map_at = 0x80561000u, descriptors_at = 0x80563000u;

class TerrainEdges : public assets_test::AssetTest {
protected:
    // Descriptors with their flags and heights, and the map's entries.
    void fit(std::uint32_t W, std::uint32_t H, const std::vector<std::uint16_t>& entries,
             const std::vector<std::uint8_t>& flags, std::vector<Grid>& heights) {
        // The number of descriptors comes from flags, so heights must hold at least as many grids,
        // and entries at least W * H values. heights is both input and output.
        run([&] {
            start();
            write_u32(TerrainFile::loaded, file_at);
            write_u16(file_at + TerrainFile::descriptor_count, static_cast<std::uint16_t>(flags.size()));
            write_u32(TerrainMap::at(TerrainMap::tile_types), map_at);
            write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
            write_u16(TerrainMap::at(TerrainMap::width), W);
            write_u16(TerrainMap::at(TerrainMap::height), H);
            for (std::uint32_t c = 0; c < W * H; ++c) write_u16(map_at + 2 * c, entries[c]);
            for (std::uint32_t d = 0; d < flags.size(); ++d) {
                const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
                write_u8(at + TerrainTileDescriptor::flags, flags[d]);
                for (std::uint32_t p = 0; p < 25; ++p) write_u8(at + TerrainTileDescriptor::heights + p, heights[d][p]);
            }
            // The routine takes no arguments; it works from the records planted above, so they
            // must be in place first.
            call_v0(func_8003BF74, {});
            for (std::uint32_t d = 0; d < flags.size(); ++d) {
                const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
                for (std::uint32_t p = 0; p < 25; ++p) {
                    // Heights are signed bytes, so the unsigned read is cast back: 0xF9 becomes
                    // -7.
                    heights[d][p] = static_cast<std::int8_t>(read_u8(at + TerrainTileDescriptor::heights + p));
                }
            }
        });
    }
};

// Points are stored row by row: row 0 is the up edge, row 4 the down edge, and point (4, 1) is
// index 21.
std::int8_t at(const Grid& g, int r, int c) { return g[5 * r + c]; }

Grid bumpy(int seed) {
    Grid g{};
    // 37 and 41 share no factor, so the 25 values of a grid all differ and stay within -20 to 20.
    // Along a row they fall by 4 until they wrap: seed 1 starts -9, -13, -17, 20, 16.
    for (int p = 0; p < 25; ++p) g[p] = static_cast<std::int8_t>((p * 37 + seed * 11) % 41 - 20);
    return g;
}

// Detail bits of a map entry; the bits below them name the descriptor, so low | 1 is a low-detail
// cell using descriptor 1.
constexpr std::uint16_t low = 0x8000, reduced = 0x4000;

TEST_F(TerrainEdges, AnUpEdgeIsKeptUnlessEveryUpNeighbourIsLowDetail) {
    // Descriptor 0 (low detail) in row 1 of a 3 x 2 map; above it two
    // low-detail cells and one plain one.
    std::vector<Grid> h = {bumpy(1), bumpy(2)};
    const Grid before = h[0];
    fit(3, 2, {low | 1, low | 1, 1, low | 0, low | 0, low | 0}, {TerrainTileDescriptor::flat, 0}, h);
    // One plain cell above any use of the descriptor keeps the edge: -13, -17 and 20 stay, where
    // straightening from -9 to 16 would give -3, 3 and 9.
    for (int c = 1; c < 4; ++c) EXPECT_EQ(at(h[0], 0, c), at(before, 0, c)) << "up edge point " << c;
    // Its down edge lies on the map border: straightened.
    const int a = at(before, 4, 0), d = at(before, 4, 4) - a;
    // The ends are -7 and 18, so d is 25 and the points become -7 + 6 = -1, -7 + 12 = 5 and -7 +
    // 18 = 11.
    EXPECT_EQ(at(h[0], 4, 1), a + d / 4);
    EXPECT_EQ(at(h[0], 4, 2), a + d / 2);
    EXPECT_EQ(at(h[0], 4, 3), a + (3 * d) / 4);
}

TEST_F(TerrainEdges, ACornerPairOfZeroAndMinusSevenGivesPointsTowardZero) {
    Grid g{};
    g[5 * 0 + 4] = -7;  // up edge from 0 to -7
    std::vector<Grid> h = {g};
    fit(1, 1, {low | 0}, {TerrainTileDescriptor::flat}, h);
    // -7 / 4, -7 / 2 and -21 / 4 lose their fractions; rounding down, as an arithmetic shift does,
    // would give -2, -4 and -6 instead.
    EXPECT_EQ(at(h[0], 0, 1), -1);
    EXPECT_EQ(at(h[0], 0, 2), -3);
    EXPECT_EQ(at(h[0], 0, 3), -5);
}

TEST_F(TerrainEdges, FlatAndReducedTogetherIsReduced) {
    std::vector<Grid> h = {bumpy(3)};
    const Grid b = h[0];
    fit(1, 1, {low | reduced | 0}, {TerrainTileDescriptor::flat | TerrainTileDescriptor::low_mark}, h);
    // The reduced rule keeps the 3 x 3 even points, the low one would not.
    for (int r = 0; r < 5; r += 2) {
        for (int c = 0; c < 5; c += 2) EXPECT_EQ(at(h[0], r, c), at(b, r, c)) << r << ", " << c;
    }
    // Corners 13 and 6 give a diagonal midpoint of 13 + (-7) / 2 = 10; on the up edge 13 and 5
    // give 13 + (-8) / 2 = 9.
    EXPECT_EQ(at(h[0], 1, 1), at(b, 0, 0) + (at(b, 2, 2) - at(b, 0, 0)) / 2);
    EXPECT_EQ(at(h[0], 0, 1), at(b, 0, 0) + (at(b, 0, 2) - at(b, 0, 0)) / 2) << "the border counts as matching";
}

TEST_F(TerrainEdges, SurfaceTilesKeepAllTheirHeights) {
    std::vector<Grid> h = {bumpy(4), bumpy(5)};
    const auto before = h;
    // Both tiles have edges on the map border, which would be straightened without the surface
    // flags.
    fit(2, 1, {low | 0, low | reduced | 1},
        {TerrainTileDescriptor::flat | TerrainTileDescriptor::reaches_surface,
         TerrainTileDescriptor::low_mark | TerrainTileDescriptor::crosses_surface},
        h);
    EXPECT_EQ(h, before);
}

// On a random map: every descriptor's drawn points stay, and an edge it
// shares with a finer neighbour keeps its heights.
TEST_F(TerrainEdges, DrawnPointsAndEdgesSharedWithFinerTilesStayOnARandomMap) {
    constexpr std::uint32_t W = 16, H = 16;
    std::mt19937 rng(103);
    std::vector<std::uint16_t> entries(W * H);
    std::vector<std::uint8_t> flags(W * H);
    std::vector<Grid> h(W * H);
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t kind = rng() % 3;  // plain, reduced, low
        flags[c] = kind == 0 ? 0 : kind == 1 ? TerrainTileDescriptor::low_mark : TerrainTileDescriptor::flat;
        // Each cell has its own descriptor, so its edges depend on that one cell's neighbours. c
        // stays below 256 and cannot touch the detail bits.
        entries[c] = static_cast<std::uint16_t>(c | (kind == 1 ? reduced : kind == 2 ? low : 0));
        for (auto& v : h[c]) v = static_cast<std::int8_t>(static_cast<int>(rng() % 200) - 100);
    }
    const auto before = h;
    fit(W, H, entries, flags, h);
    const auto kind_of = [&](std::uint32_t c) { return flags[c] == 0 ? 0 : flags[c] == TerrainTileDescriptor::low_mark ? 1 : 2; };
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const int k = kind_of(c);
        for (int r = 0; r < 5; ++r) {
            for (int col = 0; col < 5; ++col) {
                const bool drawn = k == 0 || (k == 1 && r % 2 == 0 && col % 2 == 0) ||
                                   (k == 2 && (r == 0 || r == 4) && (col == 0 || col == 4));
                if (drawn) {
                    EXPECT_EQ(at(h[c], r, col), at(before[c], r, col)) << "cell " << c;
                }
            }
        }
        if (k == 0) continue;
        const std::uint32_t x = c % W, z = c / W;
        // A neighbour finer than this tile keeps the shared edge.
        const auto finer = [&](std::uint32_t n) { return kind_of(n) < k; };
        const auto edge_kept = [&](bool row_edge, int fixed) {
            for (int i = 0; i < 5; ++i) {
                const int r = row_edge ? fixed : i, col = row_edge ? i : fixed;
                EXPECT_EQ(at(h[c], r, col), at(before[c], r, col)) << "cell " << c << " edge point " << r << ", " << col;
            }
        };
        // The bounds tests also keep c - W from wrapping below zero and c - 1 from naming the last
        // cell of the row above.
        if (z > 0 && finer(c - W)) edge_kept(true, 0);
        if (z + 1 < H && finer(c + W)) edge_kept(true, 4);
        if (x > 0 && finer(c - 1)) edge_kept(false, 0);
        if (x + 1 < W && finer(c + 1)) edge_kept(false, 4);
    }
}

}  // namespace

namespace {

TEST_F(TerrainEdges, AFullHeapLeavesTheHeightsAndSaysSoOnce) {
    ::testing::internal::CaptureStdout();
    std::vector<std::uint8_t> kept;
    run([&] {
        start();
        write_u32(TerrainFile::loaded, file_at);
        write_u16(file_at + TerrainFile::descriptor_count, 1);
        write_u32(TerrainMap::at(TerrainMap::tile_types), map_at);
        write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
        write_u16(TerrainMap::at(TerrainMap::width), 1);
        write_u16(TerrainMap::at(TerrainMap::height), 1);
        write_u16(map_at, 0x8000);
        write_u8(descriptors_at + TerrainTileDescriptor::flags, TerrainTileDescriptor::flat);
        for (std::uint32_t p = 0; p < 25; ++p) write_u8(descriptors_at + TerrainTileDescriptor::heights + p, p);
        // Takes blocks of one size until a request is refused, then halves the size, so even a
        // 16-byte request has failed before the fitting runs.
        for (std::uint32_t size = 0x400000; size >= 16;) {
            if (call_v0(func_800020C0, {size, 0}) == 0) size /= 2;
        }
        call_v0(func_8003BF74, {});
        kept = read_bytes(descriptors_at + TerrainTileDescriptor::heights, 25);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (std::uint32_t p = 0; p < 25; ++p) EXPECT_EQ(kept[p], p);
    EXPECT_NE(out.find("[aesk] func_8003BF74"), std::string::npos) << out;
}

}  // namespace
