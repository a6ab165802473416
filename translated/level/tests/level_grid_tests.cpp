// The object grid: the link table's set-up and free list, filing into the
// cell under a position (clamped at the edges), and the activation sweep
// against a brute-force oracle over every record as the centre moves; the
// pending list, removed records, cutscenes, mission 10's height limit and
// the choice of the activation centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "level/tests/level_fixture.h"

using namespace level_test;

namespace {


// The fixture for the object grid tests. The tests build guest memory inside run, copy what they
// need into locals there, and mostly compare afterwards, so an expectation sees values taken at a
// known step. Positions are guest addresses of three floats, which is why points are written to
// memory before a call instead of being passed as arguments.
class Grid : public LevelTest {
protected:
    // Scratch address of the point handed to the game's routines. Hand-made records start 0x100
    // above it, so writing a centre cannot overwrite one of them.
    static constexpr std::uint32_t centre = 0x80558500u;

    void set_point(std::uint32_t at, float x, float y, float z) {
        write_float(at, x);
        write_float(at + 4, y);
        write_float(at + 8, z);
    }
    // The height is fixed at 0, so a sweep made through this helper varies in x and z alone.
    void sweep(float x, float z) {
        set_point(centre, x, 0.0f, z);
        call_v0(func_8003E6F8, {centre});
    }

    // The oracle's cell of a coordinate and its sweep range, computed as
    // the game computes them, over every record at once.
    static std::int32_t cell_of(float v, std::int32_t count) {
        const float c = v * (1.0f / cell);
        const std::int32_t i = static_cast<std::int32_t>(c);
        return std::clamp(i, 0, count - 1);
    }
    // Distance is measured in cells, on x and z. The negated "greater than" keeps a point exactly
    // on the radius in range, and a NaN too, since comparisons with NaN are false. Rewriting it as
    // "less than or equal" would change the NaN answer.
    static bool in_range(float cx, float cz, float px, float pz) {
        const float dx = (cx - px) * (1.0f / cell), dz = (cz - pz) * (1.0f / cell);
        return !(dz * dz + dx * dx > range_cells * range_cells);
    }
};

// Whether a record is left without a condition: a fixed scatter. The others
// wait for a byte variable that stays clear (the grid level's kinds are all
// ones a condition holds back).
bool condition_of(std::uint32_t R) { return ((R / 0x60u) * 2654435761u >> 13) % 3 != 0; }
// Condition numbers count from 1, because 0 in a record means it has no condition. Number 1 is
// therefore the byte at MissionVariables::bytes + 0, hence the "- 1" wherever the byte is written.
constexpr std::uint32_t clear_byte = 1;

TEST_F(Grid, TheSweepSpawnsExactlyWhatTheOracleSaysAlongAPath) {
    const Json& m = level_manifest()["grid"];
    std::vector<std::uint32_t> records;
    std::vector<std::vector<std::uint32_t>> spawned_per_sweep, expected_per_sweep;
    std::vector<std::size_t> filed_after;
    std::vector<std::uint32_t> free_after;
    run([&] {
        start_level_world();
        load_level("grid");
        const std::uint32_t file = level();
        // The byte is cleared so that a record given this condition stays held back through all 48
        // sweeps.
        write_u8(MissionVariables::bytes + clear_byte - 1, 0);
        for (std::uint32_t i = 0; i < 300; ++i) {
            const std::uint32_t R = record(file, 0, i);
            records.push_back(R);
            write_u32(R + LevelObjectRecord::byte_condition, condition_of(R) ? 0 : clear_byte);
        }
        // The snapped maximum lands a rounding short of 2048: 15 or 16 cells a side.
        const auto columns = static_cast<std::int32_t>(read_u32(ObjectGrid::at(ObjectGrid::columns)));
        const auto rows = static_cast<std::int32_t>(read_u32(ObjectGrid::at(ObjectGrid::rows)));
        EXPECT_GE(columns, 15);
        EXPECT_GE(rows, 15);
        // Both minimums must be 0 for the oracle to hold, as it divides world coordinates by the
        // cell size without an offset.
        EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_x)), 0.0f);
        EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_z)), 0.0f);
        // Records that have not spawned yet. A spawned record leaves the grid, so the oracle must
        // stop expecting it when the path passes again.
        std::set<std::uint32_t> waiting(records.begin(), records.end());
        // A loop over the square and out past its edges.
        for (int step = 0; step < 48; ++step) {
            // One full turn in 48 steps. As z uses twice the angle, the path is a figure of eight:
            // x runs from -126 to 2174 and leaves the square on both sides, while z stays between
            // 124 and 1924.
            const double a = step * (2 * M_PI / 48);
            const float cx = static_cast<float>(1024.0 + 1150.0 * std::cos(a));
            const float cz = static_cast<float>(1024.0 + 900.0 * std::sin(2 * a));
            std::vector<std::uint32_t> expected;
            const float ccx = cx * (1.0f / cell), ccz = cz * (1.0f / cell);
            // The radius is applied in cell units and the result truncated, then clamped. A centre
            // beyond an edge thus yields a range pressed against that edge and not an invalid
            // index.
            const std::int32_t x0 = std::clamp(static_cast<std::int32_t>(ccx - sweep_radius), 0, columns - 1);
            const std::int32_t x1 = std::clamp(static_cast<std::int32_t>(ccx + sweep_radius), 0, columns - 1);
            const std::int32_t z0 = std::clamp(static_cast<std::int32_t>(ccz - sweep_radius), 0, rows - 1);
            const std::int32_t z1 = std::clamp(static_cast<std::int32_t>(ccz + sweep_radius), 0, rows - 1);
            for (std::uint32_t i = 0; i < 300; ++i) {
                const std::uint32_t R = records[i];
                if (waiting.count(R) == 0) continue;
                const float px = m["positions"][i][0].get<float>(), pz = m["positions"][i][2].get<float>();
                const std::int32_t col = cell_of(px, columns), row = cell_of(pz, rows);
                // The upper ends are exclusive. Since x1 is at most columns - 1, a grid of 16
                // columns is swept up to column 14 at the furthest, and rows behave alike.
                if (col < x0 || col >= x1 || row < z0 || row >= z1) continue;
                if (!in_range(cx, cz, px, pz) || !condition_of(R)) continue;
                expected.push_back(R);
            }
            // Clearing the log first makes spawned_records report this sweep alone.
            stand_ins.clear();
            sweep(cx, cz);
            std::vector<std::uint32_t> spawned = spawned_records();
            // What really spawned is removed, not what was expected. If a sweep missed a record,
            // it would still be in the grid and the oracle would go on expecting it.
            for (std::uint32_t R : spawned) waiting.erase(R);
            // Both lists are sorted because the oracle walks records by index while the game walks
            // cells, so the order of spawns is not compared.
            std::sort(spawned.begin(), spawned.end());
            std::sort(expected.begin(), expected.end());
            spawned_per_sweep.push_back(spawned);
            expected_per_sweep.push_back(expected);
            std::size_t n = 0;
            for (const auto& c : filed()) n += c.size();
            filed_after.push_back(n);
            free_after.push_back(free_nodes());
        }
    });
    ASSERT_EQ(spawned_per_sweep.size(), 48u);
    std::size_t total = 0;
    // Filed records and free nodes are checked against the running total. After 10 spawns, 290
    // records must remain filed and link_nodes - 290 nodes must be free, so a node that was lost
    // or freed twice shows up at the sweep where it happened.
    for (std::size_t s = 0; s < 48; ++s) {
        EXPECT_EQ(spawned_per_sweep[s], expected_per_sweep[s]) << "sweep " << s;
        total += spawned_per_sweep[s].size();
        EXPECT_EQ(filed_after[s], 300 - total) << "sweep " << s;
        EXPECT_EQ(free_after[s], link_nodes - 300 + total) << "sweep " << s;
    }
    // Without this, a path that met no records would pass with empty lists on both sides.
    EXPECT_GT(total, 40u) << "the path should meet many records";
}

TEST_F(Grid, TheLastColumnAndRowAreNeverSwept) {
    std::uint32_t corner = 0, inner = 0;
    std::vector<std::uint32_t> spawned;
    run([&] {
        start_level_world();
        load_level("empty");
        // Two records in the last cell and the one before it, both in range of the centre.
        corner = 0x80558600u, inner = 0x80558680u;
        write_u16(corner + LevelRecord::kind, 30);
        set_point(corner + LevelRecord::position, 1980.0f, 0.0f, 1980.0f);
        write_u16(inner + LevelRecord::kind, 30);
        set_point(inner + LevelRecord::position, 1900.0f, 0.0f, 1900.0f);
        // The inner record is at 1900 / 128 = 14.84, cell 14 on both axes; the corner record is at
        // 15.47, cell 15. The centre is about 85 units from the inner one and 28 from the corner
        // one, so distance cannot be what excludes the corner.
        call_v0(func_8003D9B0, {corner, corner + LevelRecord::position});
        call_v0(func_8003D9B0, {inner, inner + LevelRecord::position});
        sweep(1960.0f, 1960.0f);
        spawned = spawned_records();
    });
    EXPECT_EQ(spawned, std::vector<std::uint32_t>{inner});
    const auto cells = filed();
    // Cells are numbered row * 16 + column, so the corner is cell 255. Finding the record still
    // there shows it was skipped, not dropped.
    EXPECT_EQ(cells[15 * 16 + 15], std::vector<std::uint32_t>{corner});
}

TEST_F(Grid, AnEmptyRangeSweepsNoCellButServesThePendingList) {
    std::vector<std::vector<std::uint32_t>> spawned;
    std::uint32_t pending_record = 0, list = 0;
    run([&] {
        start_level_world();
        load_level("full");
        pending_record = record(level(), 0, 1);
        // The list's address is kept now so that its first entry can be read after the sweeps.
        list = read_u32(PendingObjects::list);
        // The pending record's condition holds from the second sweep on.
        write_u32(pending_record + LevelObjectRecord::byte_condition, clear_byte);
        write_u8(MissionVariables::bytes + clear_byte - 1, 0);
        for (int sweeps = 1; sweeps <= 3; ++sweeps) {
            // The byte is clear in the first sweep, set before the second and left set for the
            // third. The third sweep therefore finds the condition true and can stay empty only
            // because the entry was already taken.
            if (sweeps == 2) write_u8(MissionVariables::bytes + clear_byte - 1, 1);
            stand_ins.clear();
            // Far outside the box: x1 and z1 clamp to 0 like x0 and z0.
            sweep(-1.0e6f, -1.0e6f);
            spawned.push_back(spawned_records());
        }
    });
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_TRUE(spawned[0].empty());
    EXPECT_EQ(spawned[1], std::vector<std::uint32_t>{pending_record});
    EXPECT_TRUE(spawned[2].empty()) << "a taken entry is 0";
    EXPECT_EQ(read_u32(list), 0u);
}

TEST_F(Grid, ARemovedRecordIsUnlinkedAndFreedWithoutASpawn) {
    std::uint32_t R = 0, pending = 0, free_before = 0, free_after_sweep = 0;
    std::vector<std::uint32_t> spawned;
    run([&] {
        start_level_world();
        load_level("full");
        R = record(level(), 0, 0);  // the tower at (100, 5, 200)
        pending = record(level(), 0, 1);
        // The kind is changed after the load, when the record is already in a cell, so the sweep
        // has to deal with a removed record that still owns a node.
        write_u16(R + LevelRecord::kind, LevelObjectRecord::removed);
        free_before = free_nodes();
        sweep(100.0f, 200.0f);
        spawned = spawned_records();
        free_after_sweep = free_nodes();
    });
    EXPECT_EQ(std::count(spawned.begin(), spawned.end(), R), 0);
    for (const auto& c : filed()) EXPECT_EQ(std::count(c.begin(), c.end(), R), 0);
    EXPECT_EQ(std::count(spawned.begin(), spawned.end(), pending), 1) << "the waiting record, its condition clear";
    // The removed record returns one node without a spawn, hence the 1. The list also holds two
    // zones and one waiting record that never had nodes, hence the 3. With five records listed,
    // the free count would grow by 1 + 5 - 3 = 3.
    EXPECT_EQ(free_after_sweep, free_before + 1 + spawned.size() - 3)
        << "the zones spawned at load and the waiting record are not nodes";
}

class Conditions : public Grid, public ::testing::WithParamInterface<bool> {};

// Every record waits for a byte variable that stays clear: outside a
// cutscene the sweep activates none, in a cutscene every record in range.
TEST_P(Conditions, HoldBackRecordsOutsideACutsceneOnly) {
    const bool in_cutscene = GetParam();
    std::size_t activated = 0;
    std::vector<std::string> overlay_calls;
    run([&] {
        start_level_world();
        // The mode is set before the load because loading treats records differently in a
        // cutscene.
        cutscene(in_cutscene);
        load_level("grid");
        write_u8(MissionVariables::bytes + clear_byte - 1, 0);
        for (std::uint32_t i = 0; i < read_u32(level() + LevelFile::section_count(0)); ++i) {
            write_u32(record(level(), 0, i) + LevelObjectRecord::byte_condition, clear_byte);
        }
        // The set starts with what is filed before the sweep and loses what is still filed after
        // it. What remains left the grid during the sweep, whatever task it was given.
        std::set<std::uint32_t> left;
        for (const auto& c : filed()) left.insert(c.begin(), c.end());
        // Calls logged during the load are discarded, so the overlay check below covers the sweep
        // alone.
        stand_ins.clear();
        sweep(1024.0f, 1024.0f);
        for (const auto& c : filed()) {
            for (std::uint32_t R : c) left.erase(R);
        }
        activated = left.size();
        for (const auto& c : stand_ins.log()) {
            // Searching backwards from position 0 can match only at the start of the name, which
            // makes this a prefix test.
            if (c.name.rfind("ovl0_", 0) == 0) overlay_calls.push_back(c.name);
        }
    });
    // A cutscene's records are plain models by then: their tasks never
    // reach the missions overlay, which is not resident.
    EXPECT_EQ(overlay_calls, std::vector<std::string>{});
    if (in_cutscene) {
        EXPECT_GT(activated, 0u) << "in range is enough";
    } else {
        EXPECT_EQ(activated, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cutscene, Conditions, ::testing::Bool());

// The centre has no height field, as the test writes 0 for it. The expected value is the routine's
// return value, 1 in range and 0 out of range.
struct RangeCase {
    const char* name;
    std::uint32_t mission;
    float cx, cz, px, py, pz;
    std::uint32_t expected;
};
// GoogleTest finds this overload by argument type and prints the case's name in messages instead
// of the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class Range : public Grid, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, InRangeWithinTheRadiusAndMissionTensHeight) {
    const RangeCase& c = GetParam();
    // 9 is neither answer, so the comparison fails if the call does not store a result.
    std::uint32_t got = 9;
    run([&] {
        write_u32(mission_number, c.mission);
        set_point(centre, c.cx, 0.0f, c.cz);
        // The second point starts 16 bytes on, clear of the 12 bytes of the first.
        set_point(centre + 16, c.px, c.py, c.pz);
        got = call_v0(func_8003F13C, {centre, centre + 16});
    });
    EXPECT_EQ(got, c.expected);
}

const float nan = std::numeric_limits<float>::quiet_NaN();

// In 128-unit cells, 256 units is 2 cells and the squared limit is 4. A diagonal of 150 by 150
// gives 1.17 squared twice, 2.75, and is inside; 190 by 190 gives 4.41 and is outside. Height
// plays no part in the distance: 1000 up is in range in mission 3, and mission 10 adds a separate
// limit that still admits exactly 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Range,
    ::testing::Values(RangeCase{"same_place", 0, 0, 0, 0, 0, 0, 1}, RangeCase{"on_the_radius", 0, 0, 0, 256.0f, 0, 0, 1},
                      RangeCase{"past_the_radius", 0, 0, 0, 256.5f, 0, 0, 0},
                      RangeCase{"diagonal_inside", 0, 100, 100, 250, 0, 250, 1},
                      RangeCase{"diagonal_outside", 0, 0, 0, 190, 0, 190, 0},
                      RangeCase{"high_in_another_mission", 3, 0, 0, 10, 1000.0f, 10, 1},
                      RangeCase{"mission10_below_the_limit", 10, 0, 0, 10, 99.0f, 10, 1},
                      RangeCase{"mission10_on_the_limit", 10, 0, 0, 10, 100.0f, 10, 1},
                      RangeCase{"mission10_above_the_limit", 10, 0, 0, 10, 100.5f, 10, 0},
                      RangeCase{"mission10_above_but_far", 10, 0, 0, 1000, 500.0f, 0, 0},
                      RangeCase{"nan_is_not_greater", 0, 0, 0, nan, 0, 0, 1}));

TEST_F(Grid, NNodesServeNFilingsAndDropTheNext) {
    std::vector<std::uint32_t> heads;
    std::uint32_t free_head = 0, spare = 0;
    std::vector<std::vector<std::uint32_t>> cells;
    run([&] {
        start_level_world();
        load_level("empty");
        // This comes after the load, so that the filings below draw from these three nodes.
        call_v0(func_800392C0, {3});
        const std::uint32_t nodes = read_u32(GridLinkTable::nodes);
        for (std::uint32_t i = 0; i < 3; ++i) {
            heads.push_back(read_u16(nodes + 12 * i + GridLinkNode::previous));
            heads.push_back(read_u16(nodes + 12 * i + GridLinkNode::next));
            heads.push_back(read_u32(nodes + 12 * i + GridLinkNode::payload));
        }
        spare = read_u16(GridLinkTable::spare_head);
        // Four records at the same position compete for three nodes, all in cell 0.
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t R = 0x80558600u + 0x60 * i;
            set_point(R + LevelRecord::position, 10.0f, 0.0f, 10.0f);
            call_v0(func_8003D9B0, {R, R + LevelRecord::position});
        }
        free_head = read_u16(GridLinkTable::free_head);
    });
    // Read in threes as previous, next and payload: node 0 is {none, 1, 0}, node 1 is {0, 2, 0}
    // and node 2 is {1, none, 0}. 0xFFFF ends the chain in both directions, as index 0 is a real
    // node.
    EXPECT_EQ(heads, (std::vector<std::uint32_t>{0xFFFF, 1, 0, 0, 2, 0, 1, 0xFFFF, 0}));
    EXPECT_EQ(spare, 0xFFFFu);
    EXPECT_EQ(free_head, 0xFFFFu);
    // Filed at the front of the cell's chain: the newest first.
    EXPECT_EQ(filed()[0], (std::vector<std::uint32_t>{0x80558600u + 0xC0, 0x80558600u + 0x60, 0x80558600u}));
}

TEST_F(Grid, PositionsOutsideTheGridGoToTheNearestEdgeCell) {
    struct Case {
        float x, z;
        std::uint32_t cell;
    };
    // A value the conversion cannot hold (NaN, 1e30 cells) converts as the
    // console's does, to the most negative integer, and clamps to 0.
    const Case cases[] = {{-500.0f, 10.0f, 0},  {5000.0f, 10.0f, 15}, {10.0f, 1e30f, 0},          {-1e30f, -1e30f, 0},
                          {nan, 2000.0f, 15 * 16}, {130.0f, 260.0f, 2 * 16 + 1}, {2047.9f, 2047.9f, 255}};
    run([&] {
        start_level_world();
        load_level("empty");
        for (std::uint32_t i = 0; i < std::size(cases); ++i) {
            // Separate records let the check tell cases apart where several share a cell, as the
            // first, third and fourth do in cell 0.
            const std::uint32_t R = 0x80558600u + 0x60 * i;
            set_point(R + LevelRecord::position, cases[i].x, 0.0f, cases[i].z);
            call_v0(func_8003D9B0, {R, R + LevelRecord::position});
        }
    });
    const auto cells = filed();
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const std::uint32_t R = 0x80558600u + 0x60 * i;
        EXPECT_EQ(std::count(cells[cases[i].cell].begin(), cells[cases[i].cell].end(), R), 1) << "case " << i;
    }
}

struct CentreCase {
    const char* name;
    bool cutscene;
    bool activation_point;
    int expected;  // 0 the point, 1 the state record, 2 the cutscene camera
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class Centre : public Grid, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(Centre, TheActivationCentreFollowsTheMode) {
    const CentreCase& c = GetParam();
    std::uint32_t near_point = 9, near_state = 9, near_camera = 9;
    std::vector<std::uint32_t> swept;
    run([&] {
        start_level_world();
        load_level("empty");
        // The three possible centres are more than two cells from one another and each target lies
        // 10 units off its own centre on both axes, so a target can be in range of one centre
        // only.
        set_point(ActivationPoint::address, 100.0f, 0.0f, 100.0f);
        set_point(ObjectStateRecord::at(0) + ObjectStateRecord::position, 1000.0f, 0.0f, 1000.0f);
        set_point(cutscene_camera, 1800.0f, 0.0f, 300.0f);
        write_u32(mission_flags, c.activation_point ? mission_flag_activation_point : 0);
        // Whole records apart: the condition fields of each are clear. Of
        // the kind a cutscene keeps, whose handler lies outside the overlays.
        const std::uint32_t targets[3] = {0x80558600u, 0x805586A0u, 0x80558740u};
        const float where[3][2] = {{110, 110}, {1010, 1010}, {1790, 310}};
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_u16(targets[i] + LevelRecord::kind, LevelObjectRecord::kind_destructible);
            set_point(targets[i] + LevelRecord::position, where[i][0], 0.0f, where[i][1]);
            call_v0(func_8003D9B0, {targets[i], targets[i] + LevelRecord::position});
        }
        // The mode is switched after the load and the filings, so it affects the queries and the
        // sweep but not how the level was set up.
        cutscene(c.cutscene);
        near_point = call_v0(func_8003F0D0, {targets[0] + LevelRecord::position});
        near_state = call_v0(func_8003F0D0, {targets[1] + LevelRecord::position});
        near_camera = call_v0(func_8003F0D0, {targets[2] + LevelRecord::position});
        // The sweep of the mission never takes the cutscene camera.
        call(func_8003F1D0);
        swept = spawned_records();
    });
    EXPECT_EQ(near_point, c.expected == 0 ? 1u : 0u);
    EXPECT_EQ(near_state, c.expected == 1 ? 1u : 0u);
    EXPECT_EQ(near_camera, c.expected == 2 ? 1u : 0u);
    // The sweep depends on the flag alone. In the cutscene_camera case the flag is set, so the
    // range query answers for the camera while the sweep still takes the target at the activation
    // point.
    const std::uint32_t swept_target = c.activation_point ? 0x80558600u : 0x805586A0u;
    EXPECT_EQ(swept, std::vector<std::uint32_t>{swept_target});
}

// The cutscene case sets the activation point flag as well, which shows that the camera takes
// precedence over it in the range query.
INSTANTIATE_TEST_SUITE_P(Modes, Centre,
                         ::testing::Values(CentreCase{"activation_point", false, true, 0},
                                           CentreCase{"first_state_record", false, false, 1},
                                           CentreCase{"cutscene_camera", true, true, 2}));

TEST_F(Grid, ALinkTableOfNoNodesStops) {
    // In this style the death test's child runs the test binary afresh instead of continuing from
    // a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] { call_v0(func_800392C0, {0}); });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_800392C0: a link table of no nodes: 0x00000000");
}

}  // namespace
