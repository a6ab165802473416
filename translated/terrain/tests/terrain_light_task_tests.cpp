// The light task on the game's own task system: its start with and without
// parameters, the colour animation, the cells it files itself in (against
// a model in double of the sphere and the cells' height ranges) and its
// place in each cell's chain, the limits of its list and of the node table,
// re-insertion after a move and the release at its end; and one vertex's
// colour lit by lights against the double recomputation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/task_fixture.h"
#include "records/camera.h"
#include "records/level.h"
#include "records/terrain.h"
#include "shots/shots.h"
#include "tasks/tasks.h"
#include "terrain/terrain.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

// Drives the light task through the task system and checks what it leaves in memory: its own data
// record, the chains of the grid cells and the list of free link nodes. The fixture lays out a
// small map, a node table and a parameter record at fixed addresses. A test fills the parameters,
// starts the task, sends it messages and reads the memory back, while model() gives the expected
// cells in double. New parameters reach the cells only with the next step message, so a test has
// to step before it looks at the chains.
constexpr std::uint32_t tile_types = 0x80580000u, descriptors = 0x80581000u, heads = 0x80582000u;
constexpr std::uint32_t nodes = 0x80590000u, params = 0x805A0000u, table = 0x805A0100u, step_word = 0x805A0200u;
// The map has 120 cells and the table 300 nodes, so a light runs into the limit of its own list
// before the table is empty, unless a test shortens the free list.
constexpr std::uint32_t W = 12, H = 10, node_count = 300;
constexpr float grid = 0.5f;   // two world units a cell
constexpr float height = 0.25f;  // with the vertical scale 2 and the half: v = 0.25
constexpr double origin[3] = {-100.0, 10.0, -50.0};
// Lowest and highest height of the three descriptors, in height units. Times v = 0.25 they span
// -2.5 to 2.5, 0 to 2 and 5 to 10 grid units, so a light's height decides which cells it reaches.
constexpr std::int8_t lows[3] = {-10, 0, 20}, highs[3] = {10, 8, 40};

class LightTask : public translated::testing::TaskTest {
protected:
    // The base fixture, the main segment and the task system come up first, since the calls and
    // writes below work on them. The map, the free list and the colour table are then written
    // afresh for each test.
    void SetUp() override {
        TaskTest::SetUp();
        translated::testing::bind_main_segment();
        start_tasks();
        // The scene's object lists, the lights' among them.
        call_v0(func_80053E30, {});
        translated::testing::plant(rdram, {float_datum(TerrainLightingData::light_grid, grid, "two world units a cell"),
                                           float_datum(TerrainLightingData::light_height, height, "height units to grid units"),
                                           float_datum(TerrainLightingData::light_half, 0.5f, "half a cell"),
                                           float_datum(TerrainLightingData::light_one, 1.0f, "a cell")});
        write_u32(TerrainMap::at(TerrainMap::tile_types), tile_types);
        write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors);
        write_u32(TerrainMap::at(TerrainMap::chain_heads), heads);
        write_u16(TerrainMap::at(TerrainMap::width), W);
        write_u16(TerrainMap::at(TerrainMap::height), H);
        write_float(TerrainMap::at(TerrainMap::vertical_scale), 2.0f);
        write_float(TerrainMap::at(TerrainMap::origin_x), static_cast<float>(origin[0]));
        write_float(TerrainMap::at(TerrainMap::base_height), static_cast<float>(origin[1]));
        write_float(TerrainMap::at(TerrainMap::origin_z), static_cast<float>(origin[2]));
        for (std::uint32_t d = 0; d < 3; ++d) {
            // The heights are signed bytes: -10 is stored as 0xF6 and has to be read back with its
            // sign.
            write_u8(descriptors + TerrainTileDescriptor::size * d + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(lows[d]));
            write_u8(descriptors + TerrainTileDescriptor::size * d + TerrainTileDescriptor::highest, static_cast<std::uint8_t>(highs[d]));
        }
        for (std::uint32_t c = 0; c < W * H; ++c) {
            // The expected cells come from descriptor_of alone, so the extra bit 0x4000 in the
            // tile word must not change which descriptor the task reads.
            write_u16(tile_types + 2 * c, static_cast<std::uint16_t>(0x4000 | descriptor_of(c)));
            write_u16(heads + 2 * c, none);
        }
        free_nodes(node_count);
        // Entry k holds the bytes k + 1, 2(k + 1), 3(k + 1) and 0xEE: entry 4 is 5, 10, 15. The
        // largest product is 48, so no byte carries into the next, and a colour of 0xEE would show
        // that the fourth byte was read.
        for (std::uint32_t k = 0; k < 16; ++k) write_u32(table + 4 * k, 0x01020300u * (k + 1) + 0xEE);
    }
    // As 7 leaves 1 when divided by 3 and the width is a multiple of 3, this equals the column
    // modulo 3: the three height ranges repeat along a row and are the same in each row.
    static std::uint32_t descriptor_of(std::uint32_t c) { return (c * 7) % 3; }

    // Chains the first n nodes into the free list and leaves the rest outside it. With n = 5 the
    // list is 0 to 4 and node 4 ends it; with n = 0 the head itself is the end mark. Nodes from n
    // on can then be placed in chains by hand.
    void free_nodes(std::uint32_t n) {
        write_u32(GridLinkTable::nodes, nodes);
        for (std::uint32_t i = 0; i < node_count; ++i) {
            const std::uint32_t w = node(i);
            write_u16(w + GridLinkNode::previous, i == 0 ? none : i - 1);
            write_u16(w + GridLinkNode::next, i + 1 >= n ? none : i + 1);
            // A filler kind: cells_of expects the light kind, so a node that was linked without
            // its kind being written is noticed.
            write_u16(w + GridLinkNode::kind, 0x77);
        }
        write_u16(GridLinkTable::free_head, n == 0 ? none : 0);
    }
    static std::uint32_t node(std::uint32_t k) { return nodes + GridLinkNode::size * k; }

    // Parameters of a place (world units) and a fixed colour.
    void place(double x, double y, double z, double r, std::uint32_t flags = LightParameters::has_place | LightParameters::has_colour) {
        write_float(params + LightParameters::x, static_cast<float>(x));
        write_float(params + LightParameters::y, static_cast<float>(y));
        write_float(params + LightParameters::z, static_cast<float>(z));
        write_float(params + LightParameters::radius, static_cast<float>(r));
        write_u16(params + LightParameters::flags, static_cast<std::uint16_t>(flags));
        write_u8(params + LightParameters::colour, 200);
        write_u8(params + LightParameters::colour + 1, 100);
        write_u8(params + LightParameters::colour + 2, 50);
    }
    // In grid units.
    void place_grid(double x, double y, double z, double r) {
        // The inverse of the task's conversion: grid x 5 becomes 5 / 0.5 - 100 = -90 in the world.
        // Only the place flag is set, so the colour bytes that place() writes are not offered to
        // the task.
        place(x / grid + origin[0], y / grid + origin[1], z / grid + origin[2], r / grid, LightParameters::has_place);
    }
    std::uint32_t start(std::uint32_t argument) {
        return call_v0(func_800373BC, {LightTaskData::handler, argument, 0, 10});
    }
    std::uint32_t data(std::uint32_t h) const { return read_u32(record_of(h) + GameTaskRecord::data); }
    void step(std::uint32_t h, float s) {
        // The step message carries the address of the float, not its value, so the number goes to
        // step_word before the message is sent.
        write_float(step_word, s);
        send(h, task_msg_step, step_word);
    }

    std::vector<std::uint32_t> listed(std::uint32_t D) const {
        std::vector<std::uint32_t> out;
        // A full list has no end mark behind it, so the loop is bounded by the list's capacity as
        // well as by the mark.
        for (std::uint32_t i = 0; i < LightTaskData::most_nodes; ++i) {
            const std::uint32_t k = read_u16(D + LightTaskData::nodes + 2 * i);
            if (k == none) break;
            out.push_back(k);
        }
        return out;
    }
    std::vector<std::uint32_t> cells_of(std::uint32_t D) const {
        std::vector<std::uint32_t> out;
        // Keeps the order of the light's own list, which is the order of filing, so the result can
        // be compared directly with the row-major cells of model(). Each node must also point back
        // at this light's data.
        for (std::uint32_t k : listed(D)) {
            EXPECT_EQ(read_u16(node(k) + GridLinkNode::kind), GridLinkNode::kind_light);
            EXPECT_EQ(read_u32(node(k) + GridLinkNode::payload), D);
            out.push_back(read_u16(node(k) + GridLinkNode::cell));
        }
        return out;
    }
    // The chain of cell c, as (kind, payload) from its head.
    std::vector<std::uint32_t> chain_nodes(std::uint32_t c) const {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = none;
        // Yields node indices in chain order. The top bit of a head word is a mark and is masked
        // off, but the end is tested on the unmasked word. The cap of 400 exceeds the 300 nodes,
        // so a chain closed into a ring still ends the loop.
        for (std::uint32_t k = read_u16(heads + 2 * c); k != none && out.size() < 400; k = read_u16(node(k & 0x7FFF) + GridLinkNode::next)) {
            k &= 0x7FFF;
            EXPECT_EQ(read_u16(node(k) + GridLinkNode::previous), previous) << "node " << k;
            previous = k;
            out.push_back(k);
        }
        return out;
    }

    // The cells a sphere in grid units reaches, row-major, in double.
    static std::vector<std::uint32_t> model(double x, double y, double z, double r) {
        std::vector<std::uint32_t> out;
        const double v = height * 2.0 * 0.5;
        // Truncation goes towards zero and the clamp follows: z = 4.6 with r = 2.2 gives rows 2 to
        // 6. For a sphere in front of the grid, z = -6 with r = 2, the first row is 0 and the last
        // -4, so the loop does not run.
        const int z0 = std::max(static_cast<int>(std::trunc(z - r)), 0), z1 = std::min(static_cast<int>(std::trunc(z + r)), int{H} - 1);
        const int x0 = std::max(static_cast<int>(std::trunc(x - r)), 0), x1 = std::min(static_cast<int>(std::trunc(x + r)), int{W} - 1);
        for (int row = z0; row <= z1; ++row) {
            for (int column = x0; column <= x1; ++column) {
                double dz = z - row, dx = x - column;
                // Measures to the nearer border of the cell, not to its middle: for z = 4.6 row 4
                // gives 0.6, which becomes -0.4, and row 2 gives 2.6, which becomes 1.6. An offset
                // of exactly 0.5 stays as it is.
                if (dz > 0.5) dz -= 1;
                if (dx > 0.5) dx -= 1;
                if (!(dx * dx + dz * dz < r * r)) continue;
                const std::uint32_t c = row * W + column;
                // The distance to the cell's height range, zero inside it. With y = 3, the range 5
                // to 10 gives 2, the range 0 to 2 gives 1 and the range -2.5 to 2.5 gives 0.5.
                double dy = lows[descriptor_of(c)] * v - y;
                if (dy < 0) dy = std::max(y - highs[descriptor_of(c)] * v, 0.0);
                if (dx * dx + dz * dz + dy * dy < r * r) out.push_back(c);
            }
        }
        return out;
    }
};

// A start with argument 0 has no place to file, so the free list must still begin at node 0, both
// after the start and after a step.
TEST_F(LightTask, AStartWithoutParametersSetsOnlyItsFlagAndLinksNoNode) {
    const std::uint32_t h = start(0);
    ASSERT_NE(h, none);
    const std::uint32_t D = data(h);
    EXPECT_EQ(read_u32(D + LightTaskData::flags), LightTaskData::bare_start);
    EXPECT_EQ(read_u16(D + LightTaskData::nodes), none);
    EXPECT_EQ(read_u8(D + LightTaskData::started), 1u);
    EXPECT_EQ(read_u8(D + LightTaskData::cleared), 0u);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), 0u);
    const std::vector<std::uint32_t> in_list = tasks_along(read_u16(ObjectListHeads::at(LightTaskData::list_index)));
    EXPECT_NE(std::find(in_list.begin(), in_list.end(), h), in_list.end()) << "in the lights' list";
    step(h, 1.0f);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), 0u) << "nothing to insert until parameters come";
}

TEST_F(LightTask, AStartWithParametersTakesThemAndTheFirstStepFilesTheCells) {
    // Written out in world units so that the origin and the scale of 0.5 both take part: the task
    // must arrive at the grid values 5.3, 3.0, 4.6 and 2.2.
    place(-100 + 2 * 5.3, 10 + 2 * 3.0, -50 + 2 * 4.6, 2 * 2.2);
    const std::uint32_t h = start(params);
    ASSERT_NE(h, none);
    const std::uint32_t D = data(h);
    EXPECT_EQ(read_u16(params + LightParameters::flags), 3u);
    EXPECT_NEAR(read_float(D + LightTaskData::x), 5.3, 1e-5);
    EXPECT_NEAR(read_float(D + LightTaskData::y), 3.0, 1e-5);
    EXPECT_NEAR(read_float(D + LightTaskData::z), 4.6, 1e-5);
    EXPECT_NEAR(read_float(D + LightTaskData::radius), 2.2, 1e-5);
    EXPECT_EQ(read_float(D + LightTaskData::colour), 200.0f);
    EXPECT_EQ(read_float(D + LightTaskData::colour + 4), 100.0f);
    EXPECT_EQ(read_float(D + LightTaskData::colour + 8), 50.0f);
    // The start only marks the light as moved. The list stays empty until a step, and a step of
    // zero time is enough to file the cells and clear the mark.
    EXPECT_EQ(read_u32(D + LightTaskData::flags), LightTaskData::moved);
    EXPECT_TRUE(listed(D).empty());
    step(h, 0.0f);
    EXPECT_EQ(read_u32(D + LightTaskData::flags), 0u);
    const std::vector<std::uint32_t> want = model(5.3, 3.0, 4.6, 2.2);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(cells_of(D), want);
    for (std::uint32_t c : want) EXPECT_EQ(chain_nodes(c).size(), 1u) << "cell " << c;
    EXPECT_EQ(read_u16(D + LightTaskData::nodes + 2 * want.size()), none);
    // Nodes were taken from the front of the free list, so the node that is now first must have
    // lost its link to the one before it.
    EXPECT_EQ(read_u16(node(read_u16(GridLinkTable::free_head)) + GridLinkNode::previous), none);
}

TEST_F(LightTask, TheLightFollowsTheTerrainNodeAndOtherKindZeroNodesOfACell) {
    // Cell (3, 2): its terrain node 290 heading the chain, a second kind-0
    // node 291, then a volume 292. Cell (4, 2): a volume alone.
    const std::uint32_t a = 2 * W + 3, b = 2 * W + 4;
    // Keeps nodes 280 to 299 out of the free list, so 290 to 293 can be chained by hand without
    // the task being given them as well.
    free_nodes(280);
    const auto set = [&](std::uint32_t k, std::uint32_t previous, std::uint32_t next, std::uint32_t kind) {
        write_u16(node(k) + GridLinkNode::previous, previous);
        write_u16(node(k) + GridLinkNode::next, next);
        write_u16(node(k) + GridLinkNode::kind, kind);
    };
    write_u16(heads + 2 * a, 0x8000 | 290);
    set(290, none, 291, 0);
    set(291, 290, 292, 0);
    set(292, 291, none, 2);
    write_u16(heads + 2 * b, 293);
    set(293, none, none, 2);
    // Reaches both prepared cells: in row 2 the z offset is 0.5, columns 3 and 4 both have an x
    // offset of 0, and y = 1 lies inside both height ranges.
    place_grid(4.0, 1.0, 2.5, 1.2);
    const std::uint32_t h = start(params);
    step(h, 0.0f);
    const std::uint32_t D = data(h);
    const std::vector<std::uint32_t> cells = cells_of(D);
    ASSERT_NE(std::find(cells.begin(), cells.end(), a), cells.end());
    ASSERT_NE(std::find(cells.begin(), cells.end(), b), cells.end());
    const std::vector<std::uint32_t> in_a = chain_nodes(a), in_b = chain_nodes(b);
    // The light goes behind the run of kind-0 nodes and in front of the volume. The head word of
    // the cell therefore keeps both node 290 and its top bit.
    ASSERT_EQ(in_a.size(), 4u);
    EXPECT_EQ(in_a[0], 290u);
    EXPECT_EQ(in_a[1], 291u);
    EXPECT_EQ(read_u16(node(in_a[2]) + GridLinkNode::kind), 1u);
    EXPECT_EQ(in_a[3], 292u);
    EXPECT_EQ(read_u16(heads + 2 * a), 0x8000 | 290);
    // Without a kind-0 node in the cell, the light itself becomes the head and the volume moves to
    // second place.
    ASSERT_EQ(in_b.size(), 2u);
    EXPECT_EQ(read_u16(node(in_b[0]) + GridLinkNode::kind), 1u);
    EXPECT_EQ(in_b[1], 293u);
    // The end gives every node back and leaves the chains as they were.
    end(h);
    EXPECT_EQ(chain_nodes(a), (std::vector<std::uint32_t>{290, 291, 292}));
    EXPECT_EQ(chain_nodes(b), (std::vector<std::uint32_t>{293}));
    EXPECT_EQ(read_u16(heads + 2 * b), 293u);
    std::uint32_t free = 0;
    // Counts the free list from its head. Exactly the 280 nodes set free at the beginning must be
    // there again, neither lost nor linked twice; the cap ends the count if the list were a ring.
    for (std::uint32_t k = read_u16(GridLinkTable::free_head); k != none && free < 400; k = read_u16(node(k) + GridLinkNode::next)) ++free;
    EXPECT_EQ(free, 280u);
    EXPECT_EQ(read_u16(node(read_u16(GridLinkTable::free_head)) + GridLinkNode::previous), none);
}

TEST_F(LightTask, ASphereOutsideTheGridInZLinksNothing) {
    place_grid(5.0, 0.0, -6.0, 2.0);
    const std::uint32_t h = start(params);
    step(h, 0.0f);
    EXPECT_EQ(read_u16(data(h) + LightTaskData::nodes), none);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), 0u);
}

TEST_F(LightTask, TheSixtyFifthCellIsLeftOutWithoutATerminator) {
    // This sphere reaches all 120 cells, the farthest lying less than 9 grid units away. The list
    // takes the first 64 in row order, cells 0 to 63, which ends in the middle of row 5.
    place_grid(6.0, 2.0, 5.0, 20.0);
    const std::uint32_t h = start(params);
    const std::uint32_t D = data(h);
    // Written after the start, which sets the flags itself, and before the step, which uses the
    // moved bit. The step may clear that lowest bit only, so the upper half has to come through
    // unchanged.
    write_u32(D + LightTaskData::flags, 0x12340001u);  // moved, and marks that show no terminator is written
    step(h, 0.0f);
    std::vector<std::uint32_t> want = model(6.0, 2.0, 5.0, 20.0);
    ASSERT_GT(want.size(), 64u);
    want.resize(64);
    std::vector<std::uint32_t> got;
    for (std::uint32_t i = 0; i < 64; ++i) got.push_back(read_u16(node(read_u16(D + LightTaskData::nodes + 2 * i)) + GridLinkNode::cell));
    EXPECT_EQ(got, want);
    EXPECT_EQ(read_u32(D + LightTaskData::flags), 0x12340000u);
}

TEST_F(LightTask, AShortNodeTableFilesTheCellsReachedSoFar) {
    free_nodes(5);
    place_grid(6.0, 2.0, 5.0, 3.0);
    const std::uint32_t h = start(params);
    step(h, 0.0f);
    const std::uint32_t D = data(h);
    std::vector<std::uint32_t> want = model(6.0, 2.0, 5.0, 3.0);
    want.resize(5);
    EXPECT_EQ(cells_of(D), want);
    // With five cells filed, the sixth halfword of the list, at offset 10, holds the end mark.
    EXPECT_EQ(read_u16(D + LightTaskData::nodes + 10), none);
    EXPECT_EQ(read_u16(GridLinkTable::free_head), none);
}

TEST_F(LightTask, AMoveReinsertsTheLight) {
    place_grid(2.0, 1.0, 2.0, 1.5);
    const std::uint32_t h = start(params);
    step(h, 0.0f);
    const std::uint32_t D = data(h);
    const std::vector<std::uint32_t> before = cells_of(D);
    ASSERT_EQ(before, model(2.0, 1.0, 2.0, 1.5));
    place_grid(8.5, 0.0, 6.5, 1.8);
    // The message only stores the new place. The old cells keep their nodes until the step, which
    // takes them out and files the light again.
    send(h, LightTaskData::parameters_message, params);
    EXPECT_EQ(cells_of(D), before) << "moved on the next step";
    step(h, 0.0f);
    EXPECT_EQ(cells_of(D), model(8.5, 0.0, 6.5, 1.8));
    // The first sphere lies within rows 0 to 3 and the second within rows 4 to 8, so no cell
    // belongs to both and each old chain must be empty.
    for (std::uint32_t c : before) EXPECT_TRUE(chain_nodes(c).empty()) << "cell " << c;
}

class LightAnimation : public LightTask {
protected:
    // Starts the task bare and then sends the animation as a message, which is why the bare-start
    // flag is still set in the tests below. For an animated light the colour field holds the
    // address of the table, not three bytes.
    std::uint32_t animated(std::uint32_t first, std::uint32_t end, float speed, bool one_shot) {
        write_u16(params + LightParameters::flags,
                  LightParameters::has_colour | LightParameters::animated | (one_shot ? LightParameters::one_shot : 0));
        write_u32(params + LightParameters::colour, table);
        write_u8(params + LightParameters::first, static_cast<std::uint8_t>(first));
        write_u8(params + LightParameters::end, static_cast<std::uint8_t>(end));
        write_float(params + LightParameters::speed, speed);
        const std::uint32_t h = start(0);
        send(h, LightTaskData::parameters_message, params);
        return h;
    }
    std::vector<float> colour(std::uint32_t D) const {
        return {read_float(D), read_float(D + 4), read_float(D + 8)};
    }
    static std::vector<float> entry(int k) {
        return {static_cast<float>(k + 1), static_cast<float>(2 * (k + 1)), static_cast<float>(3 * (k + 1))};
    }
};

// The colour is the entry at the truncated position, without blending: position 4.5 shows entry 4,
// and 7.5 wraps to 2.5 and shows entry 2.
TEST_F(LightAnimation, ALoopWrapsByItsFraction) {
    const std::uint32_t h = animated(2, 7, 2.0f, false);
    const std::uint32_t D = data(h);
    EXPECT_EQ(read_float(D + LightTaskData::position), 2.0f);
    EXPECT_EQ(colour(D), entry(2));
    EXPECT_EQ(read_u32(D + LightTaskData::flags), LightTaskData::bare_start | LightTaskData::animated);
    step(h, 1.25f);  // 4.5
    EXPECT_EQ(read_float(D + LightTaskData::position), 4.5f);
    EXPECT_EQ(colour(D), entry(4));
    step(h, 1.5f);  // 7.5: past the end, back to 2.5
    EXPECT_EQ(read_float(D + LightTaskData::position), 2.5f);
    EXPECT_EQ(colour(D), entry(2));
}

TEST_F(LightAnimation, AOneShotEndsTheTaskAtItsEndWithoutAColourUpdate) {
    free_nodes(node_count);
    const std::uint32_t h = animated(1, 4, 1.0f, true);
    const std::uint32_t D = data(h);
    step(h, 2.0f);  // 3
    EXPECT_EQ(colour(D), entry(3));
    // Taken just before the step that ends the task, so the difference of one is this task's
    // record alone.
    const std::int32_t records_free = free_record_top();
    step(h, 1.0f);  // 4: the end
    EXPECT_EQ(colour(D), entry(3));
    EXPECT_EQ(free_record_top(), records_free + 1) << "the task is ended and its record free";
}

// The animation only wraps at its end: a negative speed runs below the
// start and, below 0, reads the colours in front of the table, as the game
// does.
TEST_F(LightAnimation, ANegativeSpeedReadsInFrontOfTheTable) {
    // The word directly in front of the table stands for entry -1. Its bytes 10, 11 and 12 occur
    // together in no table entry, so the colour shows where it was read.
    write_u32(table - 4, 0x0A0B0C00u);
    const std::uint32_t h = animated(0, 5, -1.0f, false);
    const std::uint32_t D = data(h);
    step(h, 1.5f);  // -1.5, truncated to -1
    EXPECT_EQ(read_float(D + LightTaskData::position), -1.5f);
    EXPECT_EQ(colour(D), (std::vector<float>{10.0f, 11.0f, 12.0f}));
}

// The shots hand their lights the scene's colour table, which is 0 when the
// heap could not give it: such a light keeps its colour, runs its animation
// and ends, and the program goes on.
TEST_F(LightAnimation, ALightWithoutATableKeepsItsColourAndRuns) {
    free_nodes(node_count);
    const std::uint32_t h = animated(1, 4, 1.0f, true);
    const std::uint32_t D = data(h);
    // Only the table address changes. The flags, the range 1 to 4 and the speed stay as animated()
    // wrote them, so the second message restarts the same one-shot without a table.
    write_u32(params + LightParameters::colour, 0);
    send(h, LightTaskData::parameters_message, params);
    EXPECT_EQ(read_u32(D + LightTaskData::table), 0u);
    EXPECT_EQ(colour(D), entry(1)) << "the colour taken before stays";
    step(h, 2.0f);  // 3
    EXPECT_EQ(read_float(D + LightTaskData::position), 3.0f);
    EXPECT_EQ(colour(D), entry(1));
    const std::int32_t records_free = free_record_top();
    step(h, 1.0f);  // 4: the end
    EXPECT_EQ(free_record_top(), records_free + 1) << "the one-shot still ends";
}

// Centres and radii other code hands in: the conversions and the grid's
// clamps keep the loops inside the grid.
struct BadLight {
    const char* name;
    float x, y, z, r;
};
void PrintTo(const BadLight& c, std::ostream* os) { *os << c.name; }
class LightBadInput : public LightTask, public ::testing::WithParamInterface<BadLight> {};

// Does not ask which cells are reached, only that each lies on the map and that the end gives back
// all 300 nodes.
TEST_P(LightBadInput, StaysInsideTheGrid) {
    const BadLight& c = GetParam();
    write_float(params + LightParameters::x, c.x);
    write_float(params + LightParameters::y, c.y);
    write_float(params + LightParameters::z, c.z);
    write_float(params + LightParameters::radius, c.r);
    write_u16(params + LightParameters::flags, LightParameters::has_place);
    const std::uint32_t h = start(params);
    step(h, 0.0f);
    const std::uint32_t D = data(h);
    for (std::uint32_t cell : cells_of(D)) EXPECT_LT(cell, W * H);
    end(h);
    std::uint32_t free = 0;
    for (std::uint32_t k = read_u16(GridLinkTable::free_head); k != none && free < 400; k = read_u16(node(k) + GridLinkNode::next)) ++free;
    EXPECT_EQ(free, node_count);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
// The centre -90, 10, -40 is grid 5, 0, 5, in the middle of the map, so in the cases that use it
// the radius alone is unusual. A negative radius puts the first row and column behind the last.
INSTANTIATE_TEST_SUITE_P(Lights, LightBadInput,
                         ::testing::Values(BadLight{"nan_centre", nan, nan, nan, 4.0f}, BadLight{"nan_radius", -90.0f, 10.0f, -40.0f, nan},
                                           BadLight{"huge_radius", -90.0f, 10.0f, -40.0f, 1e30f},
                                           BadLight{"infinite_radius", -90.0f, 10.0f, -40.0f, inf},
                                           BadLight{"huge_centre", 1e30f, -1e30f, 1e30f, 5.0f},
                                           BadLight{"negative_radius", -90.0f, 10.0f, -40.0f, -6.0f}));

TEST_F(LightTask, ANodeIndexPastTheTableStopsNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so the set-up above the
    // statement happens there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint32_t h = start(0);
    // A bare light has an empty list, so this index is the only one the end of the task finds to
    // release.
    write_u16(data(h) + LightTaskData::nodes, 0x9000);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            end(h);
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80043A9C: a link node index past its table: 0x00009000");
}

}  // namespace
