// The avoidance direction chooser over a table of grids: a clear way, the
// hard left of a blocked grid, the nearest free direction with its random
// ties, the upper and level rows before the lower one, and the direction
// code from the signs of the chosen pitch and yaw.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "mission_motion/tests/probe_grid_fixture.h"
#include "mission_objects/tests/fighting_fixture.h"
#include "records/addresses.h"

namespace {

using namespace mission_motion_testing;

// A cell value whose free distance is f (100 c / 250 with the bench's
// constants).
constexpr std::uint8_t at(float f) {
    return static_cast<std::uint8_t>(f * ProbeGridTest::cell_divisor_of_test / 100.0f);
}

struct Cell {
    std::uint32_t column, row;
    std::uint8_t value;
};

struct ChoiceCase {
    const char* name;
    std::uint8_t fill;
    std::vector<Cell> cells;
    std::int32_t column, row;  // the chosen direction; column -1: the clear way
    std::uint32_t code;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Avoidance : public ProbeGridTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    std::uint32_t choose() {
        set_args({block, fbits(0.25f), pitch_out, yaw_out});
        write_u32(pitch_out, poison_word);
        write_u32(yaw_out, poison_word);
        call_game(ovl0_func_800E97F4);
        return static_cast<std::uint32_t>(ctx.r[mips::v0]);
    }
    void plant_case(const ChoiceCase& c) {
        Grid g = filled(c.fill);
        for (const Cell& cell : c.cells) g[G::cell(cell.column, cell.row)] = cell.value;
        set_grid(g);
    }
};

TEST_P(Avoidance, ChoosesTheDirectionAndItsCode) {
    const ChoiceCase& c = GetParam();
    plant_case(c);
    const Grid before = get_grid();
    EXPECT_EQ(choose(), c.code);
    const float yaw = c.column < 0 ? 0.0f : yaw_step / yaw_divisor * static_cast<float>(c.column - 3);
    const float pitch = c.column < 0 ? 0.0f : pitch_step * static_cast<float>(1 - c.row);
    EXPECT_EQ(read_float(yaw_out), yaw);
    EXPECT_EQ(read_float(pitch_out), pitch);
    EXPECT_EQ(get_grid(), before) << "the grid is only read";
}

// The centre at 0: blocked. The level and upper rows' free cells are found
// nearest the centre first; the lower row only when neither has one.
INSTANTIATE_TEST_SUITE_P(
    Grids, Avoidance,
    ::testing::Values(
        ChoiceCase{"all_clear", 0xFF, {}, -1, 0, 8},
        ChoiceCase{"centre_free_beyond_the_clearance", 0, {{3, 1, 110}}, -1, 0, 8},
        ChoiceCase{"centre_free_exactly_at_the_clearance", 0, {{3, 1, 102}}, -1, 0, 8},
        ChoiceCase{"everything_blocked_is_hard_left", 0, {}, 0, 1, 6},
        ChoiceCase{"nearest_free_of_the_level_row", 0, {{1, 1, at(60)}, {0, 1, at(90)}}, 1, 1, 6},
        ChoiceCase{"a_farther_right_beats_a_nearer_left", 0, {{2, 1, at(50)}, {4, 1, at(60)}}, 4, 1, 2},
        ChoiceCase{"upper_beats_an_equally_far_lower", 0, {{1, 0, at(60)}, {1, 2, at(60)}}, 1, 0, 7},
        ChoiceCase{"a_farther_upper_cell_beats_the_level_rows", 0, {{2, 0, at(70)}, {1, 1, at(60)}}, 2, 0, 7},
        // Case B: the farthest cells of the level and upper rows, then the
        // lower row's nearest free cell, whose clearance ends the choice.
        ChoiceCase{"blocked_above_takes_the_lower_rows_free_cell",
                   0,
                   {{2, 1, at(16)}, {4, 1, at(20)}, {4, 2, at(16)}, {5, 2, at(60)}, {6, 2, at(80)}},
                   5, 2, 3},
        ChoiceCase{"blocked_everywhere_takes_the_farthest_lower_cell",
                   0,
                   {{2, 1, at(16)}, {4, 1, at(20)}, {2, 2, at(16)}, {6, 2, at(36)}},
                   6, 2, 3},
        ChoiceCase{"blocked_above_farthest_level_cell_when_lower_is_nearer",
                   0,
                   {{2, 1, at(30)}, {5, 2, at(20)}},
                   2, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The code over the signs of pitch and yaw: one free cell at each direction
// off the centre column, and the centre column's own cells reached as the
// farthest of a blocked grid.
TEST_F(Avoidance, TheCodeFollowsTheSignsOfPitchAndYaw) {
    constexpr std::uint32_t codes[3][3] = {{7, 0, 1}, {6, 8, 2}, {5, 4, 3}};
    for (std::uint32_t row = 0; row < 3; ++row) {
        for (std::uint32_t column = 0; column < 7; ++column) {
            SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
            Grid g = filled(0);
            g[G::cell(column, row)] = column == 3 ? at(20) : at(60);
            set_grid(g);
            const std::uint32_t sign = column < 3 ? 0 : (column == 3 ? 1 : 2);
            EXPECT_EQ(choose(), codes[row][sign]);
            EXPECT_EQ(read_float(yaw_out), yaw_step / yaw_divisor * static_cast<float>(static_cast<int>(column) - 3));
            EXPECT_EQ(read_float(pitch_out), pitch_step * static_cast<float>(1 - static_cast<int>(row)));
        }
    }
}

// Equal free cells in columns 2 and 4 of the level row: the left one first,
// the right one when the generator's low bit is 1, against the Python model.
TEST_F(Avoidance, AnEqualRightCellWinsOnTheRandomBit) {
    bool seen[2] = {false, false};
    for (std::uint32_t seed : {1u, 2u, 3u, 0x1234567u, 0x89ABCDEFu, 77u}) {
        SCOPED_TRACE(seed);
        Grid g = filled(0);
        g[G::cell(2, 1)] = g[G::cell(4, 1)] = at(60);
        set_grid(g);
        write_u32(random_seed, seed);
        const std::vector<std::uint32_t> r = mission_objects_testing::model_draws(seed, 1);
        const bool right = (r[0] & 1) != 0;
        EXPECT_EQ(choose(), right ? 2u : 6u);
        EXPECT_EQ(read_float(yaw_out), right ? 15.0f : -15.0f);
        seen[right ? 1 : 0] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "the seeds give both bits";
}

// No tie, no draw: the generator is left alone.
TEST_F(Avoidance, WithoutATieTheGeneratorIsNotDrawn) {
    Grid g = filled(0);
    g[G::cell(2, 1)] = at(60);
    g[G::cell(4, 1)] = at(50);
    set_grid(g);
    write_u32(random_seed, 0x5555u);
    choose();
    EXPECT_EQ(read_u32(random_seed), 0x5555u);
}

}  // namespace
