// The visible cell selection: the visible set against the bounds the
// footprint left, the list sorted by distance, the map's edges, the work
// array's end, and the drawing positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "terrain/tests/mips/footprint_cases.h"
#include "terrain/tests/terrain_visibility_fixture.h"

namespace terrain_visibility_test {
namespace {

// This is the stride of one row in the bound grids, whatever the width of the view rectangle, so a
// cell's byte is at side * r + c. The cell table uses the same stride in words.
constexpr std::uint32_t side = TerrainFootprint::side;

// Column and row arguments of the cell helpers count from the corner of the view rectangle, not
// from the map's. With a rectangle starting at (3, 4), grid cell (2, 2) stands for map cell (5,
// 6).
class CellSelection : public VisibilityTest {
protected:
    // The drawing origin is kept off zero on x and z, so a position that ignores it comes out
    // wrong. The expected positions in expect_selection repeat 3 and -5 as literals and must
    // change together with these writes.
    void SetUp() override {
        VisibilityTest::SetUp();
        write_float(Plan::origin + 0, 3.0f);
        write_float(Plan::origin + 4, 0.0f);
        write_float(Plan::origin + 8, -5.0f);
    }

    // The starts are map cells and may be negative; the cast keeps their two's complement bits. Wv
    // and Dv are counts of cells, not end positions.
    void set_rect(std::int32_t x0, std::int32_t Wv, std::int32_t z0, std::int32_t Dv) {
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_x0, static_cast<std::uint32_t>(x0));
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_columns, static_cast<std::uint32_t>(Wv));
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_z0, static_cast<std::uint32_t>(z0));
        write_u32(TerrainFootprint::view_rect + TerrainFootprint::rect_rows, static_cast<std::uint32_t>(Dv));
    }
    // Bounds are signed heights stored as bytes. The pair (-128, -128) stands for a cell no face
    // covers, which is never selected.
    void set_bounds(std::uint32_t c, std::uint32_t r, std::int8_t high, std::int8_t low) {
        write_u8(TerrainFootprint::bound_high + side * r + c, static_cast<std::uint8_t>(high));
        write_u8(TerrainFootprint::bound_low + side * r + c, static_cast<std::uint8_t>(low));
    }
    void set_all_bounds(std::int8_t high, std::int8_t low) {
        for (std::uint32_t r = 0; r < side; ++r) {
            for (std::uint32_t c = 0; c < side; ++c) set_bounds(c, r, high, low);
        }
    }
    // The eye is the first of the view points, so this leaves the other points as they were. Tests
    // that set the rectangle by hand need only this one.
    void set_eye(float x, float y, float z) {
        write_float(Plan::points + 0, x);
        write_float(Plan::points + 4, y);
        write_float(Plan::points + 8, z);
    }
    // Returns the farthest entry of the sorted list, or 0 when no cell was selected. The call
    // rewrites the bounds of cells it turns down, so a test that compares against them must copy
    // the grids first.
    std::uint32_t select() {
        set_args({Plan::points, Plan::origin});
        call(func_80039F20);
        return v0();
    }
    // A row holds 64 four-byte addresses, hence 256 bytes. Zero means the cell has no work entry.
    std::uint32_t cell_entry(std::uint32_t c, std::uint32_t r) const { return read_u32(TerrainFootprint::cell_table + 256 * r + 4 * c); }
    std::int8_t high(std::uint32_t c, std::uint32_t r) const { return static_cast<std::int8_t>(read_u8(TerrainFootprint::bound_high + side * r + c)); }
    std::int8_t low(std::uint32_t c, std::uint32_t r) const { return static_cast<std::int8_t>(read_u8(TerrainFootprint::bound_low + side * r + c)); }

    // The list from the nearest entry to the farthest, checking its links.
    std::vector<std::uint32_t> near_to_far(std::uint32_t far) {
        std::vector<std::uint32_t> out;
        // The walk follows the previous links from the far end. The length limit turns a cycle in
        // the links into a test failure instead of an endless loop.
        for (std::uint32_t e = far; e != 0; e = read_u32(e + TerrainWorkEntry::previous)) {
            out.push_back(e);
            if (out.size() > Plan::most_records) {
                ADD_FAILURE() << "the list does not end";
                break;
            }
        }
        std::reverse(out.begin(), out.end());
        // The previous links gave the order, so the next links are now checked against it: each
        // must name the following entry, and the farthest entry must end with 0.
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(read_u32(out[i] + TerrainWorkEntry::next), i + 1 < out.size() ? out[i + 1] : 0u);
        }
        return out;
    }

    // The descriptor a cell of the rectangle reads: the map's nearest cell.
    std::uint32_t descriptor_at(std::int32_t x, std::int32_t y, std::int32_t W, std::int32_t H) const {
        // Both coordinates are clamped separately, so a cell past a corner reads the corner cell.
        // On an 8 by 6 map, (-3, 7) reads (0, 5). Only the low 13 bits of the stored value number
        // the descriptor.
        const std::int32_t xc = std::clamp(x, 0, W - 1), yc = std::clamp(y, 0, H - 1);
        return read_u16(Plan::tile_types + 2 * (yc * W + xc)) & 0x1FFF;
    }
    // h0 is the bottom of the descriptor's height range and h1 its top, both signed bytes in a
    // record of 30 bytes.
    std::int8_t h0(std::uint32_t d) const { return static_cast<std::int8_t>(read_u8(Plan::descriptors + 30 * d + 3)); }
    std::int8_t h1(std::uint32_t d) const { return static_cast<std::int8_t>(read_u8(Plan::descriptors + 30 * d + 4)); }

    // Checks a selection over the whole rectangle: the visible set is the
    // oracle's from the bounds as they were before, every entry has its
    // cell, record, distance and drawing position, and the list is sorted.
    void expect_selection(const std::vector<std::int8_t>& his, const std::vector<std::int8_t>& los, std::uint32_t far,
                          std::int32_t W, std::int32_t H, const std::string& name) {
        const std::int32_t x0 = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect));
        const std::int32_t Wv = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + 4));
        const std::int32_t z0 = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + 8));
        const std::int32_t Dv = static_cast<std::int32_t>(read_u32(TerrainFootprint::view_rect + 12));
        const double ex = read_float(Plan::points), ez = read_float(Plan::points + 8);
        std::size_t visible = 0;
        for (std::int32_t r = 0; r < Dv; ++r) {
            for (std::int32_t c = 0; c < Wv; ++c) {
                const std::string where = name + " cell " + std::to_string(c) + "," + std::to_string(r);
                const std::int8_t hi = his[side * r + c], lo = los[side * r + c];
                const std::uint32_t d = descriptor_at(x0 + c, z0 + r, W, H);
                const bool uncovered = hi == -128 && lo == -128;
                // Two closed ranges overlap when each one's top reaches the other's bottom, so
                // touching ends count as seen. Bounds (20, 10) meet 0..30, but miss -20..5 because
                // 5 is below 10.
                const bool seen = !uncovered && hi >= h0(d) && h1(d) >= lo;
                const std::uint32_t e = cell_entry(c, r);
                ASSERT_EQ(e != 0, seen) << where;
                if (!seen) {
                    // A covered cell turned down by its heights has both bounds overwritten with
                    // 0x7F. That is why the test above uses the copies in his and los rather than
                    // the live grids.
                    if (!uncovered) {
                        ASSERT_EQ(high(c, r), 0x7F) << where;
                        ASSERT_EQ(low(c, r), 0x7F) << where;
                    }
                    continue;
                }
                ++visible;
                ASSERT_EQ(read_u32(e + TerrainWorkEntry::column), static_cast<std::uint32_t>(c)) << where;
                ASSERT_EQ(read_u32(e + TerrainWorkEntry::row), static_cast<std::uint32_t>(r)) << where;
                // The distance is squared, is measured to the cell's centre and leaves out the
                // eye's height. The tolerance grows with the value, since the routine's result is
                // a float.
                const double dx = x0 + c + 0.5 - ex, dz = z0 + r + 0.5 - ez;
                ASSERT_NEAR(read_float(e + TerrainWorkEntry::distance), dx * dx + dz * dz, 1e-3 * (1 + dx * dx + dz * dz)) << where;
                const std::uint32_t t = read_u32(e + TerrainWorkEntry::tile);
                ASSERT_EQ(static_cast<std::int16_t>(read_u16(t + TerrainTileRecord::cell_x)), x0 + c) << where;
                ASSERT_EQ(static_cast<std::int16_t>(read_u16(t + TerrainTileRecord::cell_y)), z0 + r) << where;
                // Cells off the map still get a record, flagged as a placeholder, and that record
                // keeps the unclamped cell coordinates checked just above.
                const bool outside = x0 + c < 0 || x0 + c >= W || z0 + r < 0 || z0 + r >= H;
                ASSERT_EQ((read_u16(t + TerrainTileRecord::flags) & TerrainTileRecord::flag_placeholder) != 0, outside) << where;
                // Drawing units: 16 a world unit from the origin (3, -5).
                const double px = ((-96.0 + 2.0 * (x0 + c)) - 3.0) * 16.0 * 0.5;
                // A cell is two world units wide, so the next row adds 16 to the stored value. Row
                // 0 gives (-64 + 5) * 8 = -472.
                const double pz = ((-64.0 + 2.0 * (z0 + r)) + 5.0) * 16.0 * 0.5;
                ASSERT_EQ(static_cast<std::int16_t>(read_u16(t + 0x20 + TerrainDrawEntry::x)), static_cast<std::int16_t>(std::trunc(px))) << where;
                ASSERT_EQ(static_cast<std::int16_t>(read_u16(t + 0x20 + TerrainDrawEntry::z)), static_cast<std::int16_t>(std::trunc(pz))) << where;
                ASSERT_EQ(read_u16(t + 0x20 + TerrainDrawEntry::y), 0) << where;
                ASSERT_EQ(read_u8(t + 0x20 + TerrainDrawEntry::step), 0) << where;
            }
        }
        // Comparing the length with the count of visible cells finds an entry that is in the cell
        // table but was lost from the list.
        const std::vector<std::uint32_t> list = near_to_far(far);
        ASSERT_EQ(list.size(), visible) << name;
        for (std::size_t i = 1; i < list.size(); ++i) {
            ASSERT_LE(read_float(list[i - 1] + TerrainWorkEntry::distance), read_float(list[i] + TerrainWorkEntry::distance)) << name;
        }
    }

    // Copies a whole grid out of memory, so the values outlast the changes select makes.
    std::vector<std::int8_t> grid(std::uint32_t at) const {
        std::vector<std::int8_t> out(side * side);
        for (std::uint32_t i = 0; i < side * side; ++i) out[i] = static_cast<std::int8_t>(read_u8(at + i));
        return out;
    }
};

TEST_F(CellSelection, TheSweepSelectsTheOraclesCellsInOrderOfDistance) {
    for (float widen : {1.0f, 2.4f}) {
        plant_map(96, 96);
        plant_pool(Plan::most_records, 3000);
        for (unsigned i = 0; i < FOOTPRINT_CASE_COUNT; ++i) {
            const std::string name = "widen " + std::to_string(widen) + " case " + std::to_string(i);
            float p[15];
            footprint_case(i, widen, p);
            // The 15 floats replace all the view points, the eye included. The footprint routine
            // called next derives the bounds and the view rectangle from them, and select then
            // reads both.
            for (int k = 0; k < 15; ++k) write_float(Plan::points + 4 * k, p[k]);
            set_args({Plan::points});
            call(func_80039C3C);
            const auto his = grid(TerrainFootprint::bound_high), los = grid(TerrainFootprint::bound_low);
            const std::uint32_t far = select();
            expect_selection(his, los, far, 96, 96, name);
            // A failed ASSERT inside expect_selection leaves only that helper, so the test has to
            // stop itself here.
            if (HasFatalFailure()) return;
            // Three frames on, every record is in the least recently used
            // list again, for the next view to take.
            for (int k = 0; k < 3; ++k) age();
        }
    }
}

TEST_F(CellSelection, CellsBeyondTheMapReadItsNearestEdgeCell) {
    constexpr std::int32_t W = 8, H = 6;
    plant_map(W, H);
    plant_pool(400, 200);
    // Descriptor 1 (0..30) is seen with the bounds (20, 10), descriptor 2
    // (10..60) too, 0 (-20..5) not; cell (x, y) takes 0 where x + y is
    // divisible by 3.
    for (std::int32_t y = 0; y < H; ++y) {
        // The corners (0, 0) and (7, 5) take descriptor 0 and the other two take 2, so cells
        // beyond the map are both rejected and selected.
        for (std::int32_t x = 0; x < W; ++x) set_cell(x, y, (x + y) % 3 == 0 ? 0 : 1 + (x + y) % 2);
    }
    set_all_bounds(20, 10);
    const auto his = grid(TerrainFootprint::bound_high), los = grid(TerrainFootprint::bound_low);
    // The rectangle covers x from -3 to 10 and z from -2 to 8, which passes all four edges of the
    // map. Its 154 cells fit the 200 link nodes planted above.
    set_rect(-3, W + 6, -2, H + 5);
    set_eye(1.25f, 9.0f, 2.5f);
    const std::uint32_t far = select();
    ASSERT_NE(far, 0u);
    expect_selection(his, los, far, W, H, "edges");
}

TEST_F(CellSelection, AMapInsideTheRectangleWalksItsRowsWithoutClipping) {
    constexpr std::int32_t W = 20, H = 20;
    plant_map(W, H);
    plant_pool(400, 200);
    for (std::int32_t y = 0; y < H; ++y) {
        for (std::int32_t x = 0; x < W; ++x) set_cell(x, y, (x * 7 + y * 3) % 4);
    }
    // These bounds see descriptors 0, 1 and 2 but not 3, whose top of -100 is below -5.
    set_all_bounds(15, -5);
    // This is map cell (5, 6), where (35 + 18) % 4 gives descriptor 1. Its heights would be seen,
    // so only the missing cover keeps it out.
    set_bounds(2, 2, -128, -128);
    const auto his = grid(TerrainFootprint::bound_high), los = grid(TerrainFootprint::bound_low);
    set_rect(3, 9, 4, 7);
    set_eye(8.0f, 3.0f, 1.0f);
    expect_selection(his, los, select(), W, H, "inside");
}

TEST_F(CellSelection, BoundsDecideWhichHeightRangesAreSeen) {
    plant_map(8, 8);
    plant_pool(100, 100);
    struct Case {
        std::int8_t high, low;
        std::uint32_t descriptor;
        bool seen;
    };
    // Descriptors: 0 -20..5, 1 0..30, 2 10..60, 3 -128..-100.
    const Case cases[] = {
        {-128, -110, 3, true},  // only the lower grid: seen only with h0 = -128
        {-128, -110, 0, false}, {-128, -128, 3, false},  // no face at all
        {5, 5, 0, true},        {-21, -30, 0, false},   {40, 31, 1, false}, {40, 30, 1, true},
        {9, -50, 2, false},     {10, 60, 2, true},      {127, -128, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.high) + "," + std::to_string(k.low) + " descriptor " + std::to_string(k.descriptor));
        set_cell(4, 4, k.descriptor);
        set_bounds(0, 0, k.high, k.low);
        set_rect(4, 1, 4, 1);
        set_eye(4.0f, 1.0f, 4.0f);
        const std::uint32_t far = select();
        EXPECT_EQ(far != 0, k.seen);
        // With a single cell in the rectangle its entry is the whole list, so the table and the
        // returned address agree, also when both are 0.
        EXPECT_EQ(cell_entry(0, 0), far);
    }
}

TEST_F(CellSelection, EveryCellRejectedGivesNothing) {
    plant_map(8, 8);
    plant_pool(100, 100);
    set_all_bounds(-50, -60);  // below every descriptor but 3, above its top
    set_rect(0, 8, 0, 8);
    set_eye(4.0f, 1.0f, 4.0f);
    EXPECT_EQ(select(), 0u);
    for (std::uint32_t r = 0; r < 8; ++r) {
        for (std::uint32_t c = 0; c < 8; ++c) {
            EXPECT_EQ(cell_entry(c, r), 0u);
            EXPECT_EQ(high(c, r), 0x7F);
        }
    }
}

TEST_F(CellSelection, EqualDistancesGoNearerWalkingFartherAndFartherWalkingNearer) {
    plant_map(16, 16);
    plant_pool(100, 100);
    // All four descriptors pass these bounds, number 3 just so with its top at -100, so the map's
    // contents don't matter here.
    set_all_bounds(100, -100);
    set_bounds(0, 1, -128, -128);
    set_bounds(1, 1, -128, -128);
    set_rect(10, 2, 10, 3);
    // Distances: row 0: 1, 2; row 2: 1, 2 (the eye at column 0's centre
    // and row 1's).
    set_eye(10.5f, 2.0f, 11.5f);
    const std::uint32_t far = select();
    const std::uint32_t A = cell_entry(0, 0), B = cell_entry(1, 0), C = cell_entry(0, 2), D = cell_entry(1, 2);
    EXPECT_EQ(read_float(A + 8), 1.0f);
    EXPECT_EQ(read_float(B + 8), 2.0f);
    EXPECT_EQ(read_float(C + 8), 1.0f);
    EXPECT_EQ(read_float(D + 8), 2.0f);
    // C walks nearer from B and goes after A; D walks farther from C and
    // goes before B.
    EXPECT_EQ(near_to_far(far), (std::vector<std::uint32_t>{A, C, D, B}));
    // In one row: 2, 1, 2: the last walks farther and goes before the first.
    set_rect(10, 3, 10, 1);
    set_eye(11.5f, 2.0f, 9.5f);
    const std::uint32_t far2 = select();
    const std::uint32_t a = cell_entry(0, 0), b = cell_entry(1, 0), c = cell_entry(2, 0);
    EXPECT_EQ(near_to_far(far2), (std::vector<std::uint32_t>{b, c, a}));
}

TEST_F(CellSelection, AWorkArrayOfNEntriesGivesAtMostNMinusOne) {
    plant_map(16, 16);
    plant_pool(100, 100);
    // The work array's size is taken from this count, so 5 allows four entries.
    write_u16(TerrainData::tile_count, 5);
    set_all_bounds(100, -100);
    set_bounds(5, 0, -128, -128);  // uncovered, after the end: marked too
    set_rect(2, 6, 3, 4);
    set_eye(4.0f, 2.0f, 1.0f);
    std::vector<std::uint8_t> canary(TerrainWorkEntry::size, 0xA5);
    // The pattern fills the fifth entry, right after the four that may be used, and shows whether
    // the routine writes there.
    write_bytes(Plan::work + 4 * TerrainWorkEntry::size, canary);
    const std::uint32_t far = select();
    const std::vector<std::uint32_t> list = near_to_far(far);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(read_bytes(Plan::work + 4 * TerrainWorkEntry::size, TerrainWorkEntry::size), canary);
    // The first four cells have entries; every later one is marked as
    // having no record, and the neighbour passes see no entry there.
    for (std::uint32_t i = 0; i < 24; ++i) {
        const std::uint32_t c = i % 6, r = i / 6;
        if (i < 4) {
            EXPECT_NE(cell_entry(c, r), 0u) << i;
            continue;
        }
        EXPECT_EQ(cell_entry(c, r), 0u) << i;
        // 0x7E marks a cell left without an entry for want of room, as distinct from the 0x7F of a
        // cell rejected by its heights.
        EXPECT_EQ(high(c, r), 0x7E) << i;
        EXPECT_EQ(low(c, r), 0x7E) << i;
    }
}

TEST_F(CellSelection, ACellWithoutARecordIsMarkedAndItsEntryHandedOn) {
    plant_map(16, 16);
    plant_pool(100, 3);  // three link nodes: three cells get records
    set_all_bounds(100, -100);
    set_rect(2, 5, 3, 1);
    set_eye(4.0f, 2.0f, 1.0f);
    const std::uint32_t far = select();
    EXPECT_EQ(near_to_far(far).size(), 3u);
    for (std::uint32_t c = 0; c < 5; ++c) {
        if (c < 3) {
            // The entries in use lie one after another from the start of the work array, in the
            // order the cells are visited.
            EXPECT_EQ(cell_entry(c, 0), Plan::work + TerrainWorkEntry::size * c);
        } else {
            EXPECT_EQ(cell_entry(c, 0), 0u);
            EXPECT_EQ(high(c, 0), 0x7E);
        }
    }
}

TEST_F(CellSelection, ARectangleWiderThanTheGridsStopsNamingTheRoutine) {
    // In this style the child process runs the test again from its start, so the planting below
    // happens there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    plant_map(16, 16);
    plant_pool(100, 100);
    // 65 columns is the first width over the limit and appears as 0x41 in the message.
    set_rect(0, 65, 0, 4);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            select();
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_80039F20: a view rectangle wider or deeper than 64 cells: 0x00000041");
}

TEST_F(CellSelection, GarbageViewPointsGiveRectanglesTheSelectionWalksSafely) {
    plant_map(96, 96);
    plant_pool(Plan::most_records, 3000);
    // The fixed seed makes each run use the same points, so a failing round can be repeated.
    std::uint32_t state = 777;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int round = 0; round < 200; ++round) {
        // The map's block is copied before the calls and compared after them, so a write that
        // strays into it fails the round.
        const std::vector<std::uint8_t> map = read_bytes(TerrainMap::address, TerrainMap::size);
        for (int k = 0; k < 15; ++k) {
            const std::uint32_t bits = next();
            // Odd rounds use raw bit patterns, which can be NaN, infinite or huge. Even rounds use
            // ordinary coordinates from -135 to about 224, on and off the map.
            write_float(Plan::points + 4 * k,
                        round % 2 ? std::bit_cast<float>(bits) : static_cast<float>(static_cast<std::int32_t>(bits % 400) - 150) * 0.9f);
        }
        set_args({Plan::points});
        call(func_80039C3C);
        select();
        age();
        ASSERT_EQ(read_bytes(TerrainMap::address, TerrainMap::size), map) << round;
    }
}

}  // namespace
}  // namespace terrain_visibility_test
