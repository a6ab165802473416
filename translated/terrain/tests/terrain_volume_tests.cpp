// The volume worker: its counts against a count over every cell of the map,
// the whole-square flag, volumes off the map, the record kept by the count,
// and the chains its links make against a model of the cell chains.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "terrain/tests/terrain_fixture.h"

using namespace terrain_test;

namespace {

constexpr std::uint32_t W = 8, H = 6;

struct Sphere {
    float x, y, z, r;  // in map units, two a cell
    std::int8_t lowest, highest;
};

// Every cell of the map tested with the same distance rule, in double.
std::vector<std::uint32_t> touched(const Sphere& s) {
    const double x = s.x * 0.5, y = s.y * 0.5, z = s.z * 0.5, r = s.r * 0.5;
    std::vector<std::uint32_t> cells;
    for (std::uint32_t row = 0; row < H; ++row) {
        for (std::uint32_t col = 0; col < W; ++col) {
            double dz = z - row, dx = x - col;
            if (dz > 0) dz -= 0.5;
            if (dx > 0) dx -= 0.5;
            const double below = s.lowest * 0.5 - y, above = y - s.highest * 0.5;
            const double dy = below >= 0 ? below : (above >= 0 ? above : 0);
            if (dx * dx + dy * dy + dz * dz < r * r) cells.push_back(row * W + col);
        }
    }
    return cells;
}

// Centres a quarter cell off the lines, radii clear of the boundaries.
const Sphere spheres[] = {
    {5.3f, 0.0f, 4.7f, 2.1f, 0, 0},    {9.1f, 10.0f, 3.3f, 3.7f, -4, 4}, {1.1f, -9.0f, 1.3f, 4.3f, -2, 6},
    {14.7f, 3.0f, 10.9f, 5.1f, 0, 8}, {8.3f, 0.0f, 6.1f, 9.9f, -8, 8},  {0.7f, 2.0f, 11.3f, 1.3f, 2, 2},
};

class TerrainVolumes : public TerrainTest {};

TEST_F(TerrainVolumes, CountsMatchEveryCellTestedAlone) {
    plant_map(W, H);
    for (const Sphere& s : spheres) {
        plant_map(W, H, s.lowest, s.highest);
        plant_volume(Plan::volumes, s.x, s.y, s.z, s.r);
        EXPECT_EQ(volume_cells(Plan::volumes, 0), touched(s).size()) << "at " << s.x << ", " << s.z << " r " << s.r;
    }
}

TEST_F(TerrainVolumes, TheWholeSquareFlagCountsEveryCellOfTheSquare) {
    plant_map(W, H, 0, 0);
    // Cells 1..4 along x, 0..3 along z; far above the tiles.
    plant_volume(Plan::volumes, 5.0f, 200.0f, 3.0f, 3.0f, true);
    EXPECT_EQ(volume_cells(Plan::volumes, 0), 4u * 4u);
}

TEST_F(TerrainVolumes, VolumesOffTheMapCountNothing) {
    plant_map(W, H);
    const float places[][2] = {{5.0f, -9.0f}, {5.0f, 40.0f}, {-9.0f, 5.0f}, {40.0f, 5.0f}};
    for (const auto& p : places) {
        plant_volume(Plan::volumes, p[0], 0.0f, p[1], 3.0f, true);
        EXPECT_EQ(volume_cells(Plan::volumes, 0), 0u) << p[0] << ", " << p[1];
    }
}

TEST_F(TerrainVolumes, NanCentresCountNothingAndDoNotFault) {
    plant_map(W, H);
    plant_volume(Plan::volumes, std::nanf(""), 0.0f, std::nanf(""), 3.0f, true);
    EXPECT_EQ(volume_cells(Plan::volumes, 0), 0u);
}

// Values no sound file holds, whose conversions overflow: an overflowing
// truncation gives 0x80000000, so the square's far side lies before row 0
// and nothing is counted, whatever the flag; never a host fault.
TEST_F(TerrainVolumes, UnboundedValuesKeepToTheMap) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const struct {
        const char* what;
        float x, z, r;
        bool whole;
        std::uint32_t cells;
    } cases[] = {
        {"an infinite radius", 5.0f, 5.0f, inf, false, 0},
        {"an infinite radius, whole square", 5.0f, 5.0f, inf, true, 0},
        {"a radius past the conversions", 5.0f, 5.0f, 1e10f, true, 0},
        {"a NaN radius", 5.0f, 5.0f, nan, false, 0},
        {"a NaN radius, whole square", 5.0f, 5.0f, nan, true, 0},
        {"a centre far past the map", 1e30f, 1e30f, 3.0f, true, 0},
        {"a centre far before the map", -1e30f, -1e30f, 3.0f, true, 0},
        {"an infinite centre", inf, -inf, 3.0f, true, 0},
    };
    plant_map(W, H);
    for (const auto& c : cases) {
        plant_volume(Plan::volumes, c.x, 0.0f, c.z, c.r, c.whole);
        EXPECT_EQ(volume_cells(Plan::volumes, 0), c.cells) << c.what;
    }
}

TEST_F(TerrainVolumes, TheCountKeepsTheRecordWhileTheScaleIsHalf) {
    plant_map(W, H);
    plant_volume(Plan::volumes, 5.3f, 1.7f, 4.7f, 2.1f);
    const auto before = read_bytes(Plan::volumes, TerrainVolumeRecord::size);
    volume_cells(Plan::volumes, 0);
    EXPECT_EQ(read_bytes(Plan::volumes, TerrainVolumeRecord::size), before);
}

TEST_F(TerrainVolumes, TheCountRestoresByDoublingWhateverTheScale) {
    // Another scale shows the restore is a doubling, not a division.
    write_float(TerrainData::volume_scale, 0.25f);
    plant_map(W, H);
    plant_volume(Plan::volumes, 8.0f, 4.0f, 6.0f, 2.0f);
    volume_cells(Plan::volumes, 0);
    EXPECT_EQ(read_float(Plan::volumes + TerrainVolumeRecord::x), 4.0f);
    EXPECT_EQ(read_float(Plan::volumes + TerrainVolumeRecord::y), 2.0f);
    EXPECT_EQ(read_float(Plan::volumes + TerrainVolumeRecord::z), 3.0f);
    EXPECT_EQ(read_float(Plan::volumes + TerrainVolumeRecord::radius), 1.0f);
}

class TerrainLinks : public TerrainTest {
protected:
    using Chain = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // The chains walked from their heads, each link checked both ways.
    std::vector<Chain> walk() {
        std::vector<Chain> out(W * H);
        for (std::uint32_t c = 0; c < W * H; ++c) {
            std::uint32_t previous = GridLinkNode::none;
            const std::uint32_t head = read_u16(Plan::heads + 2 * c);
            for (std::uint32_t n = head & 0x7FFF; head != GridLinkNode::none;) {
                const std::uint32_t node = Plan::nodes + GridLinkNode::size * n;
                EXPECT_EQ(read_u16(node + GridLinkNode::previous), previous) << "cell " << c << " node " << n;
                out[c].push_back({read_u16(node + GridLinkNode::kind), read_u32(node + GridLinkNode::payload)});
                if (read_u16(node + GridLinkNode::kind) == GridLinkNode::kind_terrain_volume) {
                    EXPECT_EQ(read_u16(node + GridLinkNode::cell), c);
                }
                previous = n;
                n = read_u16(node + GridLinkNode::next);
                if (n == GridLinkNode::none) break;
            }
        }
        return out;
    }
    // Puts the free list's first node at the end of the cell's chain.
    void prelink(std::uint32_t cell, std::uint32_t kind, std::uint32_t payload, std::vector<Chain>& model) {
        const std::uint32_t n = read_u16(GridLinkTable::free_head);
        const std::uint32_t node = Plan::nodes + GridLinkNode::size * n;
        const std::uint32_t next_free = read_u16(node + GridLinkNode::next);
        write_u16(GridLinkTable::free_head, next_free);
        if (next_free != GridLinkNode::none) write_u16(Plan::nodes + GridLinkNode::size * next_free + GridLinkNode::previous, GridLinkNode::none);
        std::uint32_t last = GridLinkNode::none;
        for (std::uint32_t m = read_u16(Plan::heads + 2 * cell); m != GridLinkNode::none;
             m = read_u16(Plan::nodes + GridLinkNode::size * m + GridLinkNode::next)) {
            last = m;
        }
        write_u16(node + GridLinkNode::previous, last);
        write_u16(node + GridLinkNode::next, GridLinkNode::none);
        write_u16(node + GridLinkNode::kind, kind);
        write_u16(node + GridLinkNode::cell, cell);
        write_u32(node + GridLinkNode::payload, payload);
        if (last == GridLinkNode::none) {
            write_u16(Plan::heads + 2 * cell, n);
        } else {
            write_u16(Plan::nodes + GridLinkNode::size * last + GridLinkNode::next, n);
        }
        model[cell].push_back({kind, payload});
    }
    // The model's insertion: before the first volume, else at the end.
    static void model_link(Chain& chain, std::uint32_t V) {
        auto at = chain.begin();
        while (at != chain.end() && at->first != GridLinkNode::kind_terrain_volume) ++at;
        chain.insert(at, {GridLinkNode::kind_terrain_volume, V});
    }
};

TEST_F(TerrainLinks, EveryTouchedCellGetsOneVolumeNodeWhereTheModelPutsIt) {
    plant_map(W, H);
    plant_nodes(400);
    std::vector<Chain> model(W * H);
    // Tiles, lights and an earlier volume in some of the cells.
    for (std::uint32_t c = 0; c < W * H; c += 3) prelink(c, 0, 0x80500000u + c, model);
    for (std::uint32_t c = 0; c < W * H; c += 4) prelink(c, GridLinkNode::kind_terrain_volume, 0x80510000u + c, model);
    for (std::uint32_t c = 0; c < W * H; c += 5) prelink(c, 1, 0x80520000u + c, model);
    for (std::size_t i = 0; i < std::size(spheres); ++i) {
        // The map's tiles are all flat at 0.
        Sphere s = spheres[i];
        s.lowest = s.highest = 0;
        const std::uint32_t V = Plan::volumes + TerrainVolumeRecord::size * static_cast<std::uint32_t>(i);
        plant_volume(V, s.x, s.y, s.z, s.r);
        const auto cells = touched(s);
        EXPECT_EQ(volume_cells(V, 1), cells.size());
        for (std::uint32_t c : cells) model_link(model[c], V);
    }
    EXPECT_EQ(walk(), model);
}

TEST_F(TerrainLinks, ARunOutOfNodesStopsThatVolumeWhereTheyEnd) {
    Sphere s = spheres[4];
    plant_map(W, H, s.lowest, s.highest);
    const auto cells = touched(s);
    ASSERT_GT(cells.size(), 3u);
    plant_nodes(static_cast<std::uint32_t>(cells.size() - 3));
    plant_volume(Plan::volumes, s.x, s.y, s.z, s.r);
    EXPECT_EQ(volume_cells(Plan::volumes, 1), cells.size() - 2);
    std::vector<Chain> model(W * H);
    for (std::size_t i = 0; i + 3 < cells.size(); ++i) model_link(model[cells[i]], Plan::volumes);
    EXPECT_EQ(walk(), model);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), GridLinkNode::none);
}

}  // namespace
