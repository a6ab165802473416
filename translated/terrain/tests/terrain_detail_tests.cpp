// The tiles' detail steps and their drawing chain: over the sweep of views,
// the far and near chains hold every visible tile once in the order of the
// distance list, the steps follow the thresholds, no finest tile nearer
// than the split touches a coarsest one and every shared edge carries the
// coarser tile's step and morph; and the cases one by one on small grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "terrain/tests/mips/footprint_cases.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

constexpr std::uint32_t side = TerrainFootprint::side;
constexpr std::uint32_t normals = 0x80700000u;  // room for 6000 blocks
constexpr std::uint32_t sun = 0x80770000u;
constexpr std::uint32_t near_word = 0x80771000u;
constexpr std::uint32_t draw = TerrainTileRecord::draw_entry;
constexpr std::uint32_t thresholds_address = TerrainDistances::lod_thresholds;

struct Thresholds {
    float t[5];  // T[1] .. T[5]
};
// Levels 0 .. 4 below 400, 300, 200, 100; the fifth no distance is below.
constexpr Thresholds usual{{400.0f, 300.0f, 200.0f, 100.0f, -1.0f}};

class DetailTest : public VisibilityTest {
protected:
    void SetUp() override {
        VisibilityTest::SetUp();
        set_thresholds(usual);
        set_morph(4096.0f);
        write_float(TerrainDistances::near_split, 0.0f);
        write_u32(TerrainTilePool::normal_pool, normals);
        write_u32(TerrainMap::at(TerrainMap::file_lights), sun);
        write_u32(near_word, 0);
    }

    void set_thresholds(const Thresholds& th) {
        for (int k = 0; k < 5; ++k) write_float(thresholds_address + 4 * (k + 1), th.t[k]);
        th_ = th;
    }
    void set_morph(float scale) {
        const translated::testing::GameDatum data[] = {
            float_datum(TerrainPassData::morph_scale, scale, "a whole morph"),
            float_datum(TerrainPassData::morph_split, 2147483648.0f, "2^31"),
        };
        translated::testing::plant(rdram, data);
        morph_scale_ = scale;
    }
    float T(int k) const { return th_.t[k - 1]; }

    // The level of a distance by the table's rule, and its step and morph.
    int level_of(float d) const {
        int level = 0;
        while (level < 5 && d < T(level + 1)) ++level;
        return level;
    }
    int step_of_level(int level) const { return level == 0 ? 2 : level <= 2 ? 1 : 0; }
    std::uint16_t morph_of(float d) const {
        const int level = level_of(d);
        float f = 0.0f;
        if (level == 1) f = (d - T(2)) / (T(1) - T(2));
        if (level == 3) f = (d - T(4)) / (T(3) - T(4));
        if (level == 0) return 0;
        const float product = f * morph_scale_;
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<double>(product)));
    }

    std::uint32_t run(std::uint32_t first) {
        set_args({first, near_word});
        call(func_8003A54C);
        return v0();
    }

    std::uint8_t step(std::uint32_t t) const { return read_u8(t + draw + TerrainDrawEntry::step); }
    std::uint8_t edge(std::uint32_t t, int k) const { return read_u8(t + draw + TerrainDrawEntry::edge_steps + k); }
    std::uint16_t morph(std::uint32_t t, int k) const { return read_u16(t + draw + TerrainDrawEntry::morph + 2 * k); }
    std::uint32_t next(std::uint32_t E) const { return read_u32(E + TerrainDrawEntry::next); }
    std::uint32_t previous(std::uint32_t E) const { return read_u32(E + TerrainDrawEntry::previous); }

    // The draw entries from E along next, checking each one's previous.
    std::vector<std::uint32_t> chain(std::uint32_t E) {
        std::vector<std::uint32_t> out;
        std::uint32_t before = 0;
        for (; E != 0; E = next(E)) {
            EXPECT_EQ(previous(E), before) << "previous of entry " << out.size();
            out.push_back(E);
            before = E;
            if (out.size() > Plan::most_records) {
                ADD_FAILURE() << "the chain does not end";
                break;
            }
        }
        return out;
    }

    Thresholds th_ = usual;
    float morph_scale_ = 4096.0f;
};

// ---- small grids of work entries made by hand ----------------------------------------

struct Cell {
    std::int32_t column, row;
    float distance;
    std::uint16_t flags = 0;
};

class DetailCases : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        plant_pool(64, 1);
        // One link node with nothing after it: no lights in any cell.
        write_u16(Plan::nodes + GridLinkNode::next, GridLinkNode::none);
    }

    // Work entries for the cells in order far to near, each with its own
    // tile record, built for every step already, in a rectangle of the
    // given size.
    std::uint32_t plant_cells(const std::vector<Cell>& cells, std::int32_t columns, std::int32_t rows) {
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_columns, static_cast<std::uint32_t>(columns));
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_rows, static_cast<std::uint32_t>(rows));
        for (std::uint32_t i = 0; i < side * side; ++i) write_u32(TerrainFootprint::cell_table + 4 * i, 0);
        entries_.clear();
        tiles_.clear();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::uint32_t e = Plan::work + TerrainWorkEntry::size * static_cast<std::uint32_t>(i);
            const std::uint32_t t = record(TerrainTilePool::first_member + static_cast<std::uint32_t>(i));
            write_u32(e + TerrainWorkEntry::next, i == 0 ? 0 : entries_.back());
            write_u32(e + TerrainWorkEntry::previous, 0);
            if (i > 0) write_u32(entries_.back() + TerrainWorkEntry::previous, e);
            write_float(e + TerrainWorkEntry::distance, cells[i].distance);
            write_u32(e + TerrainWorkEntry::column, static_cast<std::uint32_t>(cells[i].column));
            write_u32(e + TerrainWorkEntry::row, static_cast<std::uint32_t>(cells[i].row));
            write_u32(e + TerrainWorkEntry::tile, t);
            write_u16(t + TerrainTileRecord::flags, cells[i].flags);  // build state 0
            write_u16(t + TerrainTileRecord::link_node, 0);
            for (std::uint32_t k = 0; k < 32; ++k) write_u8(t + draw + k, 0xEE);
            write_u32(TerrainFootprint::cell_table + 4 * (side * static_cast<std::uint32_t>(cells[i].row) +
                                                          static_cast<std::uint32_t>(cells[i].column)),
                      e);
            entries_.push_back(e);
            tiles_.push_back(t);
        }
        return entries_.empty() ? 0 : entries_.front();
    }
    std::uint32_t E(std::size_t i) const { return tiles_[i] + draw; }

    std::vector<std::uint32_t> entries_, tiles_;
};

TEST_F(DetailCases, ASingleTileHasNoLinksAndNoSplit) {
    write_float(TerrainDistances::near_split, 1000.0f);
    const std::uint32_t first = plant_cells({{0, 0, 50.0f}}, 1, 1);
    EXPECT_EQ(run(first), 3u);
    EXPECT_EQ(next(E(0)), 0u);
    EXPECT_EQ(previous(E(0)), 0u);
    EXPECT_EQ(read_u32(near_word), 0u);
}

TEST_F(DetailCases, NoWorkEntryGivesNothing) {
    write_u32(near_word, 0x1234);
    EXPECT_EQ(run(0), 0u);
    EXPECT_EQ(read_u32(near_word), 0x1234u);
}

TEST_F(DetailCases, TheFirstTileBelowTheSplitEndsTheFarChain) {
    struct Case {
        float split;
        std::size_t far_count;  // entries in the far chain; the rest are near
    };
    // Distances far to near 500, 350, 250, 150, 50.
    const Case cases[] = {{1000.0f, 1}, {400.0f, 2}, {260.0f, 3}, {160.0f, 4}, {60.0f, 5}, {10.0f, 5}, {0.0f, 5}};
    for (const Case& c : cases) {
        write_float(TerrainDistances::near_split, c.split);
        write_u32(near_word, 0);
        const std::uint32_t first = plant_cells({{0, 0, 500.0f}, {1, 0, 350.0f}, {2, 0, 250.0f}, {3, 0, 150.0f}, {4, 0, 50.0f}}, 5, 1);
        run(first);
        const std::string where = "split " + std::to_string(c.split);
        const std::vector<std::uint32_t> far = chain(E(0));
        ASSERT_EQ(far.size(), c.far_count) << where;
        for (std::size_t i = 0; i < far.size(); ++i) EXPECT_EQ(far[i], E(i)) << where;
        if (c.far_count == 5) {
            EXPECT_EQ(read_u32(near_word), 0u) << where;
            continue;
        }
        EXPECT_EQ(read_u32(near_word), E(c.far_count)) << where;
        const std::vector<std::uint32_t> near = chain(read_u32(near_word));
        ASSERT_EQ(near.size(), 5 - c.far_count) << where;
        for (std::size_t i = 0; i < near.size(); ++i) EXPECT_EQ(near[i], E(c.far_count + i)) << where;
    }
}

TEST_F(DetailCases, StepsMorphsAndCostsFollowTheThresholds) {
    // One tile per distance, each alone so that no neighbour pass acts.
    const float distances[] = {1000.0f, 400.0f, 399.0f, 350.0f, 300.5f, 300.0f, 250.0f, 200.0f, 199.0f, 150.0f, 100.0f, 99.0f, 0.0f};
    for (float d : distances) {
        const std::uint32_t first = plant_cells({{0, 0, d}}, 1, 1);
        const std::uint32_t cost = run(first);
        const int level = level_of(d);
        const std::string where = "distance " + std::to_string(d);
        EXPECT_EQ(cost, level == 0 ? 1u : level <= 2 ? 2u : 3u) << where;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(read_u8(E(0) + TerrainDrawEntry::step + k), step_of_level(level)) << where << " byte " << k;
            EXPECT_EQ(morph(tiles_[0], k), morph_of(d)) << where << " morph " << k;
        }
    }
    // The level only grows along the walk: a farther entry out of order
    // keeps the level its nearer predecessor reached.
    std::uint32_t first = plant_cells({{0, 0, 50.0f}, {3, 3, 350.0f}}, 5, 5);
    EXPECT_EQ(run(first), 6u);
    EXPECT_EQ(step(tiles_[1]), 0);
    EXPECT_EQ(morph(tiles_[1], 0), 0) << "level 4 has no morph";
    // Kept at level 3, the morph fraction of the farther distance runs
    // past 1: (350 - 100) / (200 - 100).
    first = plant_cells({{0, 0, 150.0f}, {3, 3, 350.0f}}, 5, 5);
    EXPECT_EQ(run(first), 6u);
    EXPECT_EQ(step(tiles_[1]), 0);
    EXPECT_EQ(morph(tiles_[1], 0), 10240) << "2.5 of 4096";
}

TEST_F(DetailCases, MorphValuesAtTheBandEndsTakeTheUnsignedConversion) {
    struct Case {
        float scale, d;
    };
    // With a scale near 2^32 the product crosses 2^31: the conversion
    // subtracts 2^31 and sets bit 31, whose low 16 bits are the plain
    // truncation's.
    const Case cases[] = {
        {4096.0f, 300.0f}, {4096.0f, 399.999f}, {4096.0f, 350.0f}, {4096.0f, 100.0f}, {4096.0f, 199.99f},
        {65536.0f, 399.999f}, {65536.0f, 350.0f}, {3.0e9f, 350.0f}, {3.0e9f, 399.0f}, {3.0e9f, 199.0f},
        {4.2e9f, 399.999f}, {2147483648.0f, 350.0f},
    };
    for (const Case& c : cases) {
        set_morph(c.scale);
        const std::uint32_t first = plant_cells({{0, 0, c.d}}, 1, 1);
        run(first);
        const std::string where = "scale " + std::to_string(c.scale) + " distance " + std::to_string(c.d);
        EXPECT_EQ(morph(tiles_[0], 0), morph_of(c.d)) << where;
        EXPECT_EQ(morph(tiles_[0], 4), morph_of(c.d)) << where;
    }
}

TEST_F(DetailCases, MarkedCellsOverrideTheStepWhateverTheDistance) {
    for (float d : {1000.0f, 350.0f, 250.0f, 150.0f, 10.0f}) {
        for (std::uint16_t flags : {std::uint16_t(TerrainTileRecord::flag_medium), std::uint16_t(TerrainTileRecord::flag_coarse),
                                    std::uint16_t(TerrainTileRecord::flag_medium | TerrainTileRecord::flag_coarse)}) {
            const std::uint32_t first = plant_cells({{0, 0, d, flags}}, 1, 1);
            const std::uint32_t cost = run(first);
            const int level = level_of(d);
            const std::string where = "distance " + std::to_string(d) + " flags " + std::to_string(flags);
            EXPECT_EQ(cost, level == 0 ? 1u : level <= 2 ? 2u : 3u) << where << ": the cost stays the distance's";
            const int expected = (flags & TerrainTileRecord::flag_medium) != 0 ? 1 : 2;
            for (int k = 0; k < 5; ++k) {
                EXPECT_EQ(read_u8(E(0) + TerrainDrawEntry::step + k), expected) << where;
                EXPECT_EQ(morph(tiles_[0], k), 0) << where;
            }
        }
    }
}

TEST_F(DetailCases, DebugColoursShowTheMarksOnlyUnderTheirBit) {
    const std::uint32_t word = ProgressRecord::address + ProgressRecord::unlock_flag_word;
    for (bool on : {false, true}) {
        write_u32(word, on ? option_debug_colours : ~option_debug_colours);
        const std::uint32_t first =
            plant_cells({{0, 0, 50.0f, TerrainTileRecord::flag_medium}, {2, 0, 40.0f, TerrainTileRecord::flag_coarse}}, 3, 1);
        for (std::uint32_t t : tiles_) {
            for (std::uint32_t k = 0; k < 100; ++k) write_u8(t + TerrainTileRecord::colours + k, static_cast<std::uint8_t>(0x40 + k));
        }
        run(first);
        std::vector<std::uint8_t> medium(100), coarse(100);
        for (std::uint32_t k = 0; k < 100; ++k) medium[k] = coarse[k] = static_cast<std::uint8_t>(0x40 + k);
        if (on) {
            for (std::uint32_t at : {0x55u, 0x56u, 0x64u, 0x66u, 0xA4u, 0xA6u, 0xB5u, 0xB6u}) medium[at - 0x54] = 0;
            const std::pair<std::uint32_t, std::uint8_t> bytes[] = {{0x54, 0xFF}, {0x55, 0xFF}, {0x56, 0xFF}, {0x64, 0}, {0x65, 0},
                                                                    {0x66, 0},    {0xA4, 0xFF}, {0xA5, 0xFF}, {0xA6, 0},  {0xB4, 0xFF},
                                                                    {0xB5, 0},    {0xB6, 0xFF}};
            for (const auto& [at, value] : bytes) coarse[at - 0x54] = value;
        }
        EXPECT_EQ(read_bytes(tiles_[0] + TerrainTileRecord::colours, 100), medium) << "medium, bit " << on;
        EXPECT_EQ(read_bytes(tiles_[1] + TerrainTileRecord::colours, 100), coarse) << "coarse, bit " << on;
    }
}

TEST_F(DetailCases, AFinestTileBesideACoarsestOneDropsToTheMiddleStep) {
    struct Case {
        std::string name;
        std::vector<Cell> cells;  // far to near; the last is the finest tile under test
        std::int32_t columns, rows;
        int expected_step;
    };
    // The tile at (1, 1) is at distance 50 (step 0); a neighbour at 1000
    // has step 2, one at 250 step 1.
    const std::vector<Case> cases = {
        {"coarse row above", {{1, 0, 1000.0f}, {1, 1, 50.0f}}, 3, 3, 1},
        {"coarse row below", {{1, 2, 1000.0f}, {1, 1, 50.0f}}, 3, 3, 1},
        {"coarse column before", {{0, 1, 1000.0f}, {1, 1, 50.0f}}, 3, 3, 1},
        {"coarse column after", {{2, 1, 1000.0f}, {1, 1, 50.0f}}, 3, 3, 1},
        {"middle neighbours only", {{1, 0, 250.0f}, {0, 1, 250.0f}, {1, 1, 50.0f}}, 3, 3, 0},
        {"coarse on the diagonal", {{0, 0, 1000.0f}, {2, 2, 1000.0f}, {1, 1, 50.0f}}, 3, 3, 0},
        // The row below lies outside a two-row rectangle: never looked at.
        {"below the rectangle", {{1, 2, 1000.0f}, {1, 1, 50.0f}}, 3, 2, 0},
        {"after the rectangle's last column", {{2, 1, 1000.0f}, {1, 1, 50.0f}}, 2, 3, 0},
        {"a marked coarse neighbour", {{1, 0, 50.0f, TerrainTileRecord::flag_coarse}, {1, 1, 40.0f}}, 3, 3, 1},
    };
    for (const Case& c : cases) {
        const std::uint32_t first = plant_cells(c.cells, c.columns, c.rows);
        run(first);
        const std::size_t last = c.cells.size() - 1;
        EXPECT_EQ(step(tiles_[last]), c.expected_step) << c.name;
        if (c.expected_step == 1) {
            for (int k = 0; k < 5; ++k) EXPECT_EQ(morph(tiles_[last], k), 0) << c.name;
        }
    }
}

TEST_F(DetailCases, TheStepLimitStopsAtTheSplit) {
    // Far to near: a coarse tile, then three finest ones. The split is the
    // entry farther than the first of level 3, the coarse one here: every
    // finest tile is nearer, and the one beside the coarse tile drops.
    const std::uint32_t first = plant_cells({{0, 0, 1000.0f}, {1, 0, 50.0f}, {2, 0, 40.0f}, {3, 0, 30.0f}}, 4, 1);
    run(first);
    EXPECT_EQ(step(tiles_[1]), 1);
    EXPECT_EQ(step(tiles_[2]), 0);
    // Now the first finest tile is farther than the split: a level-4 tile
    // out of order beyond a level-3 one.
    plant_cells({{0, 0, 1000.0f}, {1, 0, 50.0f}, {2, 0, 150.0f}, {3, 0, 30.0f}}, 4, 1);
    // Walk: 1000 level 0; 50 level 4 (split = the coarse entry); 150 and
    // 30 stay level 4. The pass runs from the nearest up to the coarse
    // entry, excluded, so the tile beside it still drops.
    run(first);
    EXPECT_EQ(step(tiles_[1]), 1);
    // With the farthest entry already finest, split stays 0 and the pass
    // walks every entry.
    plant_cells({{0, 0, 50.0f, 0}, {1, 0, 40.0f, TerrainTileRecord::flag_coarse}, {2, 0, 30.0f}}, 3, 1);
    run(first);
    EXPECT_EQ(step(tiles_[0]), 1) << "the farthest entry is looked at";
    EXPECT_EQ(step(tiles_[2]), 1);
    // A finest tile farther than the split is left as it is.
    plant_cells({{0, 0, 250.0f}, {1, 0, 50.0f, TerrainTileRecord::flag_coarse}, {2, 0, 150.0f}, {3, 0, 40.0f}}, 4, 1);
    // 250 level 2; 50 level 4, split = the 250 entry; the pass covers
    // 40, 150 and 50.
    run(first);
    EXPECT_EQ(step(tiles_[2]), 1) << "beside the marked coarse tile, nearer than the split";
    EXPECT_EQ(step(tiles_[3]), 0);
}

TEST_F(DetailCases, SharedEdgesTakeTheCoarserStepAndTheLowerOnTies) {
    struct Case {
        std::string name;
        Cell a, b;  // a is farther; both touch along one edge
        int edge_a, edge_b;  // the edge bytes (0 column - 1, 1 column + 1, 2 row - 1, 3 row + 1) that meet
        bool a_wins;
    };
    // Steps: 1000 -> 2, 250 -> 1, 350 -> 1 with a morph, 150 -> 0 with a morph.
    const std::vector<Case> cases = {
        {"coarser above", {1, 0, 1000.0f}, {1, 1, 350.0f}, 3, 2, true},
        {"coarser below", {1, 1, 1000.0f}, {1, 0, 350.0f}, 2, 3, true},
        {"coarser before", {0, 1, 350.0f}, {1, 1, 150.0f}, 1, 0, true},
        {"coarser after", {2, 1, 350.0f}, {1, 1, 150.0f}, 0, 1, true},
        {"equal steps, the lower row wins", {1, 1, 360.0f}, {1, 0, 350.0f}, 2, 3, false},
        {"equal steps, the lower row wins from below", {1, 0, 360.0f}, {1, 1, 350.0f}, 3, 2, true},
        {"equal steps, the lower column wins", {2, 1, 360.0f}, {1, 1, 350.0f}, 0, 1, false},
    };
    for (const Case& c : cases) {
        const std::uint32_t first = plant_cells({c.a, c.b}, 3, 3);
        run(first);
        const std::uint32_t ta = tiles_[0], tb = tiles_[1];
        const std::uint32_t winner = c.a_wins ? ta : tb;
        EXPECT_EQ(edge(ta, c.edge_a), step(winner)) << c.name;
        EXPECT_EQ(edge(tb, c.edge_b), step(winner)) << c.name;
        EXPECT_EQ(morph(ta, 1 + c.edge_a), morph(winner, 0)) << c.name;
        EXPECT_EQ(morph(tb, 1 + c.edge_b), morph(winner, 0)) << c.name;
        // The edges that meet no neighbour keep the tile's own.
        for (int k = 0; k < 4; ++k) {
            if (k != c.edge_a) {
                EXPECT_EQ(edge(ta, k), step(ta)) << c.name << " edge " << k;
            }
            if (k != c.edge_b) {
                EXPECT_EQ(edge(tb, k), step(tb)) << c.name << " edge " << k;
            }
        }
    }
}

TEST_F(DetailCases, TheWalkEndsAtTheLastThresholdWithoutASentinel) {
    // A table without a sentinel, and a distance below every word there
    // is: the walk still ends at the table's last entry, the fifth level,
    // and never reads on through the view distance and what follows it.
    set_thresholds({{4.0e9f, 3.0e9f, 2.0e9f, 1.0e9f, 5.0e8f}});
    const float below_all = -std::numeric_limits<float>::infinity();
    const std::uint32_t first = plant_cells({{0, 0, 10.0f}, {1, 0, below_all}}, 2, 1);
    EXPECT_EQ(run(first), 6u);
    EXPECT_EQ(step(tiles_[0]), 0);
    EXPECT_EQ(step(tiles_[1]), 0);
    EXPECT_EQ(morph(tiles_[1], 0), 0);
}

// ---- the sweep ---------------------------------------------------------------------------

class DetailSweep : public DetailTest {
protected:
    std::uint32_t tile_of(std::uint32_t e) const { return read_u32(e + TerrainWorkEntry::tile); }
    std::uint32_t cell(std::int32_t r, std::int32_t c) const {
        return read_u32(TerrainFootprint::cell_table + 4 * (side * static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(c)));
    }

    // The chains, steps, morphs and edges against the distance list as the
    // cell selection left it, far to near.
    void check(const std::vector<std::uint32_t>& list, std::uint32_t cost, float split, const std::string& name) {
        const std::size_t n = list.size();
        std::vector<float> d(n);
        std::vector<int> level(n);
        std::uint32_t expected_cost = 0;
        std::size_t first_fine = n;
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = read_float(list[i] + TerrainWorkEntry::distance);
            level[i] = level_of(d[i]);
            expected_cost += level[i] == 0 ? 1 : level[i] <= 2 ? 2 : 3;
            if (level[i] >= 3 && first_fine == n) first_fine = i;
        }
        EXPECT_EQ(cost, expected_cost) << name;
        std::size_t far_count = n;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (d[i] < split) {
                far_count = i + 1;
                break;
            }
        }
        std::vector<std::uint32_t> E(n);
        for (std::size_t i = 0; i < n; ++i) E[i] = tile_of(list[i]) + draw;
        const std::vector<std::uint32_t> far = chain(E[0]);
        ASSERT_EQ(far, std::vector<std::uint32_t>(E.begin(), E.begin() + static_cast<std::ptrdiff_t>(far_count))) << name;
        ASSERT_EQ(read_u32(near_word), far_count < n ? E[far_count] : 0u) << name;
        if (far_count < n) {
            ASSERT_EQ(chain(E[far_count]), std::vector<std::uint32_t>(E.begin() + static_cast<std::ptrdiff_t>(far_count), E.end())) << name;
        }

        const std::int32_t Wv = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_columns));
        const std::int32_t Dv = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_rows));
        // The step-limiting pass covers the entries nearer than the one
        // just farther than the first finest entry.
        const std::size_t limited_from = first_fine == n || first_fine == 0 ? 0 : first_fine;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t r = static_cast<std::int32_t>(read_u32(list[i] + TerrainWorkEntry::row));
            const std::int32_t c = static_cast<std::int32_t>(read_u32(list[i] + TerrainWorkEntry::column));
            const int table_step = step_of_level(level[i]);
            bool coarse_beside = false;
            const std::pair<std::int32_t, std::int32_t> around[4] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& [rr, cc] : around) {
                if (rr < 0 || cc < 0 || rr >= Dv || cc >= Wv) continue;
                const std::uint32_t x = cell(rr, cc);
                if (x != 0 && step_of_level(level_of(read_float(x + TerrainWorkEntry::distance))) == 2) coarse_beside = true;
            }
            const bool drops = table_step == 0 && i >= limited_from && coarse_beside;
            const std::uint32_t t = tile_of(list[i]);
            const std::string where = name + " entry " + std::to_string(i);
            ASSERT_EQ(step(t), drops ? 1 : table_step) << where;
            ASSERT_EQ(morph(t, 0), drops || table_step == 2 ? 0 : morph_of(d[i])) << where;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t r = static_cast<std::int32_t>(read_u32(list[i] + TerrainWorkEntry::row));
            const std::int32_t c = static_cast<std::int32_t>(read_u32(list[i] + TerrainWorkEntry::column));
            const std::uint32_t t = tile_of(list[i]);
            const std::string where = name + " entry " + std::to_string(i);
            const auto meet = [&](std::uint32_t x, int own, int theirs) {
                const std::uint32_t tn = tile_of(x);
                const std::uint32_t winner = step(tn) < step(t) ? t : tn;
                ASSERT_EQ(edge(t, own), step(winner)) << where;
                ASSERT_EQ(edge(tn, theirs), step(winner)) << where;
                ASSERT_EQ(morph(t, 1 + own), morph(winner, 0)) << where;
                ASSERT_EQ(morph(tn, 1 + theirs), morph(winner, 0)) << where;
            };
            if (r > 0 && cell(r - 1, c) != 0) meet(cell(r - 1, c), 2, 3);
            if (c > 0 && cell(r, c - 1) != 0) meet(cell(r, c - 1), 0, 1);
        }
    }
};

TEST_F(DetailSweep, TheChainsHoldEveryVisibleTileOnceFarToNear) {
    set_thresholds({{150.0f, 80.0f, 40.0f, 12.0f, -1.0f}});
    write_float(Plan::origin + 0, 3.0f);
    write_float(Plan::origin + 4, 0.0f);
    write_float(Plan::origin + 8, -5.0f);
    struct Config {
        float split, widen;
        std::uint32_t records;  // few enough that the work array runs out, or not
    };
    const Config configs[] = {{0.0f, 1.0f, Plan::most_records}, {30.0f, 1.0f, Plan::most_records},
                              {30.0f, 2.4f, Plan::most_records}, {30.0f, 2.4f, 120}};
    for (const Config& config : configs) {
        write_float(TerrainDistances::near_split, config.split);
        plant_map(96, 96);
        plant_pool(config.records, config.records);
        std::size_t tiles_seen = 0, near_chains = 0;
        for (unsigned i = 0; i < FOOTPRINT_CASE_COUNT; i += 2) {
            const std::string name = "split " + std::to_string(config.split) + " widen " + std::to_string(config.widen) +
                                     " records " + std::to_string(config.records) + " case " + std::to_string(i);
            float p[15];
            footprint_case(i, config.widen, p);
            for (int k = 0; k < 15; ++k) write_float(Plan::points + 4 * k, p[k]);
            set_args({Plan::points});
            call(func_80039C3C);
            set_args({Plan::points, Plan::origin});
            call(func_80039F20);
            const std::uint32_t far = v0();
            write_u32(near_word, 0);
            if (far != 0) {
                std::vector<std::uint32_t> list;
                for (std::uint32_t e = far; e != 0; e = read_u32(e + TerrainWorkEntry::previous)) list.push_back(e);
                const std::uint32_t cost = run(far);
                check(list, cost, config.split, name);
                if (HasFailure()) return;
                tiles_seen += list.size();
                if (read_u32(near_word) != 0) ++near_chains;
            }
            for (int k = 0; k < 3; ++k) age();
        }
        EXPECT_GT(tiles_seen, 2000u);
        if (config.split > 0) {
            EXPECT_GT(near_chains, 10u);
        }
    }
}

}  // namespace
}  // namespace terrain_visibility_test
