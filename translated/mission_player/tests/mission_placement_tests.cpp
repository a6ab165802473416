// Placement of a mission object over planted levels: which place is taken
// (the nearest spawn point on a respawn, the default entry, the map's
// fallback point), the mission area's bounds each path leaves, the
// orientation matrix against GLM's product of the three axis turns, the
// frame vectors and angles derived from it, the task's placement flag, and
// the records that stop it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "aesk_testing/translated/ground_grid.h"
#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "ground/ground.h"
#include "mission_player/mission_player.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/mission_level.h"
#include "records/object_state_record.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using S = ObjectStateRecord;
using B = MissionAreaBounds;
using V = PlacementValues;

constexpr std::uint32_t reference_at = 0x80640000u;
constexpr std::uint32_t scratch_matrix = 0x80640100u;
// All four sides differ, and so do the extents (2000 in x, 800 in z), so a swapped side or axis
// changes the expected bounds.
constexpr float map_min_x = -500, map_max_x = 1500, map_min_z = 100, map_max_z = 900;
constexpr float untouched = 4321.0f;
// The placement flag 0x10 is not among these bits; set-up adds it and expect_placed wants exactly
// this value back.
constexpr std::uint16_t other_flags = 0x0203;  // task flags placement keeps

struct Place {
    glm::vec3 position, angles;
};

class Placement : public MissionLevelTest {
protected:
    void SetUp() override {
        MissionLevelTest::SetUp();
        if (HasFatalFailure()) return;
        // Mission variables are numbered from 1, so the loop includes `count` itself.
        for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
            write_u32(MissionVariables::word_at(n), 0);
            write_u8(MissionVariables::byte_at(n), 0);
        }
        write_float(TerrainMap::at(TerrainMap::min_x), map_min_x);
        write_float(TerrainMap::at(TerrainMap::max_x), map_max_x);
        write_float(TerrainMap::at(TerrainMap::min_z), map_min_z);
        write_float(TerrainMap::at(TerrainMap::max_z), map_max_z);
        // Every bound starts with the same odd value, so a path that must leave the bounds alone
        // can be told from one that writes them.
        for (std::uint32_t f = 0; f < B::size; f += 4) write_float(B::at(f), untouched);
        task_ = create(3);
        keep_heap_use();  // the task pool's page, kept by the pool for its next tasks
        write_u16(record_of(task_) + GameTaskRecord::flags, other_flags | 0x10);
        object(S::at(0) + S::start_block, 0);
    }
    // A state block whose orientation lives in record `index`.
    void object(std::uint32_t block, std::uint32_t index) {
        // The routine is given the address of a block inside the object's record, so the record's
        // start is found by going back by the block's offset.
        const std::uint32_t record = block - S::start_block;
        write_u16(record + S::owner_task, static_cast<std::uint16_t>(task_));
        write_u32(record + S::object_index, index);
    }
    void place(std::uint32_t block, bool with_reference, glm::vec3 reference = {}) {
        write_float(reference_at, reference.x);
        write_float(reference_at + 4, reference.y);
        write_float(reference_at + 8, reference.z);
        stand_ins.clear();
        // A reference address of 0 means a first placement; any other makes it a respawn, searched
        // from the position stored there.
        set_args({block, with_reference ? reference_at : 0u});
        call_game(ovl0_func_800A12A0);
    }
    glm::vec3 vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }
    std::vector<float> bounds() const {
        std::vector<float> out;
        for (std::uint32_t f = 0; f < B::size; f += 4) out.push_back(read_float(B::at(f)));
        return out;
    }
    static std::vector<float> border(float m, float low, float high) {
        // The margin moves every side inward: 16 turns -500..1500 and 100..900 into -484..1484 and
        // 116..884. A negative one widens the area. The order is that of the fields in memory.
        return {map_min_x + m, map_max_x - m, map_min_z + m, map_max_z - m, low, high};
    }

    // The object stands at p.position, its matrix (in record `index`) is
    // the turns about X, then Y, then Z of p.angles (degrees), its frame and
    // angles come from that matrix, and its task is marked placed.
    void expect_placed(std::uint32_t block, const Place& p, std::uint32_t index = 0) {
        // Two records may be involved: position, frame and angles are read from the block's own,
        // the matrix and translation from the one `index` names.
        const std::uint32_t record = block - S::start_block;
        const glm::vec3 at = vec(record + S::position);
        EXPECT_NEAR(at.x, p.position.x, 1e-3);
        EXPECT_NEAR(at.y, p.position.y, 1e-3);
        EXPECT_NEAR(at.z, p.position.z, 1e-3);
        const glm::dvec3 a = glm::radians(glm::dvec3(p.angles));
        // The rightmost factor acts first, so this product turns about X, then Y, then Z. It is
        // computed in doubles to keep its own rounding well below the tolerances.
        const glm::dmat4 turn = glm::rotate(glm::dmat4(1.0), a.z, glm::dvec3(0, 0, 1)) *
                                glm::rotate(glm::dmat4(1.0), a.y, glm::dvec3(0, 1, 0)) *
                                glm::rotate(glm::dmat4(1.0), a.x, glm::dvec3(1, 0, 0));
        const std::uint32_t M = S::at(index) + S::matrix;
        // GLM indexes by column and then row, while the game's nine floats lie row by row, hence
        // turn[c][r] against element 3r + c.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(read_float(M + 4 * (3 * r + c)), turn[c][r], 2e-5) << "row " << r << " column " << c;
        const glm::vec3 t = vec(S::at(index) + S::translation);
        EXPECT_EQ(t, at) << "the translation is the position";
        // The frame: forward the third column, up the second.
        const glm::vec3 forward = vec(record + S::forward), up = vec(record + S::up);
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(forward[r], turn[2][r], 2e-5) << r;
            EXPECT_NEAR(up[r], turn[1][r], 2e-5) << r;
        }
        // The angles reproduce the matrix through the rotation builder, to
        // the planted arcsine's series (within 3e-4 of the true angle).
        set_args({scratch_matrix, read_u32(record + S::attitude), read_u32(record + S::attitude + 4),
                  read_u32(record + S::attitude + 8)});
        // Different angle triples can describe one orientation, so the angles are not compared
        // with p.angles; the matrix they build is compared with the placed one.
        call_game(ovl0_func_8009B84C);
        for (std::uint32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(read_float(scratch_matrix + 4 * i), read_float(M + 4 * i), 1e-3) << "element " << i;
        EXPECT_EQ(read_u16(record_of(task_) + GameTaskRecord::flags), other_flags) << "only the placement flag is cleared";
    }

    void TearDown() override {
        // Set-up can stop before the task exists or RDRAM is mapped, and then there is nothing to
        // end.
        if (rdram != nullptr && task_ != 0) end(task_);
        MissionLevelTest::TearDown();
    }

    std::uint32_t task_ = 0;
};

const Place start{{100, -60, 300}, {20, -35, 50}};
const Place near_point{{600, -80, 500}, {-10, 120, 5}};
PlannedRecord start_entry(float low = -250, float high = -40, float margin = 16) {
    return default_entry(start.position.x, start.position.y, start.position.z, start.angles.x, start.angles.y, start.angles.z,
                         low, high, margin);
}
PlannedRecord near_spawn() {
    return spawn_point("near", near_point.position.x, near_point.position.y, near_point.position.z, near_point.angles.x,
                       near_point.angles.y, near_point.angles.z);
}

TEST_F(Placement, AFirstPlacementTakesTheDefaultEntryEvenWithASpawnPointNearer) {
    // The spawn point is listed before the default entry, so taking the first record of the level
    // would fail too.
    plant_level({{near_spawn(), start_entry()}, {}});
    place(S::at(0) + S::start_block, false);
    expect_placed(S::at(0) + S::start_block, start);
    EXPECT_EQ(bounds(), border(16, -250, -40));
}

TEST_F(Placement, ARespawnTakesTheNearestSpawnPointAndKeepsTheBounds) {
    plant_level({{start_entry(), near_spawn()}, {}});
    // The reference lies 10 units from the spawn point along x. The six bounds must keep their
    // planted value, since only the entry and fallback paths write them.
    place(S::at(0) + S::start_block, true, {590, -80, 500});
    expect_placed(S::at(0) + S::start_block, near_point);
    EXPECT_EQ(bounds(), std::vector<float>(6, untouched));
}

TEST_F(Placement, ARespawnWithNoSpawnPointInRangeFallsBackToTheDefaultEntry) {
    plant_level({{start_entry(), near_spawn()}, {}});
    // The reference stands at the limit itself, which is already out of range: a spawn point must
    // be nearer than V::nearest_limit to be taken.
    place(S::at(0) + S::start_block, true, {near_point.position.x + V::nearest_limit, -80, 500});
    expect_placed(S::at(0) + S::start_block, start);
    EXPECT_EQ(bounds(), border(16, -250, -40));
}

struct LimitsCase {
    float low, high;
    float expected_low, expected_high;
};

class Limits : public Placement, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(Limits, AreTheEntrysOwnOnlyWhenOrdered) {
    const LimitsCase& k = GetParam();
    // The margin of -3 is kept in every case, showing that unordered heights replace only the two
    // heights and not the entry's margin.
    plant_level({{start_entry(k.low, k.high, -3)}, {}});
    place(S::at(0) + S::start_block, false);
    EXPECT_EQ(bounds(), border(-3, k.expected_low, k.expected_high));
}

// The low height must be strictly below the high one: -250 and -40 are used, while equal, reversed
// and zero pairs all give the defaults.
INSTANTIATE_TEST_SUITE_P(Entries, Limits,
                         ::testing::Values(LimitsCase{-250, -40, -250, -40}, LimitsCase{-40, -40, V::default_low, V::default_high},
                                           LimitsCase{-40, -250, V::default_low, V::default_high},
                                           LimitsCase{0, 0, V::default_low, V::default_high}));

TEST_F(Placement, WithoutADefaultEntryTheObjectStandsAtTheMapsFallbackPoint) {
    // A sloping ground: the height comes from the ground query.
    GroundGrid grid = GroundGrid::distinct(16, 16);
    grid.origin_x = -8;
    grid.origin_z = 4;
    for (int i = 0; i <= 64; ++i)
        for (int k = 0; k <= 64; ++k) grid.set_vertex(i, k, static_cast<std::int8_t>((i * 3 + k * 2) % 100 - 50));
    plant_ground_grid(rdram, grid);
    plant_ground_game_data(rdram);
    // The sides are read back after the ground is planted, so the expected point follows what the
    // map record holds at that moment.
    const float x0 = read_float(TerrainMap::at(TerrainMap::min_x)), x1 = read_float(TerrainMap::at(TerrainMap::max_x));
    const float z0 = read_float(TerrainMap::at(TerrainMap::min_z)), z1 = read_float(TerrainMap::at(TerrainMap::max_z));
    // A spawn point is present but a first placement does not use it, so without a default entry
    // the fallback point is all that remains.
    plant_level({{near_spawn()}, {}});
    const float x = x0 + V::fraction * (x1 - x0), z = z0 + V::fraction * (z1 - z0);
    // The ground query takes x and z in the float registers f12 and f14 and returns the height in
    // f0.
    mips::set_fpr_s(&ctx, 12, x);
    mips::set_fpr_s(&ctx, 14, z);
    set_args({0, 0, 0, 0});
    call_game(func_8005C7E0);
    // The height is saved before the placement runs, because that call may overwrite f0.
    const float ground = f0();
    place(S::at(0) + S::start_block, false);
    expect_placed(S::at(0) + S::start_block, {{x, ground - V::height, z}, {0, 0, V::z_angle}});
    EXPECT_EQ(bounds(), (std::vector<float>{x0 + V::margin, x1 - V::margin, z0 + V::margin, z1 - V::margin, V::low, V::margin}));
}

TEST_F(Placement, AnObjectWhoseIndexIsZeroOrientsObjectZerosMatrixWithItsOwnPosition) {
    constexpr std::uint32_t other = MissionTest::scratch_start + 0x8004;
    object(other, 0);
    // These bits are a NaN, so a placement that used object 0's position in any sum would spread
    // it into the results. The final check reads the word as an integer because a NaN never equals
    // itself as a float.
    write_u32(S::at(0) + S::position, 0x7FBADBADu);  // object 0's own place is not read
    plant_level({{start_entry()}, {}});
    place(other, false);
    expect_placed(other, start, 0);
    EXPECT_EQ(read_u32(S::at(0) + S::position), 0x7FBADBADu) << "object 0 itself is not moved";
}

struct PlacementStop {
    const char* what;
    std::uint32_t block, index;
};

class PlacementStops : public Placement, public ::testing::WithParamInterface<PlacementStop> {};

// EXPECT_EXIT asks for exit code 1, so a crash by signal would not pass. Planting and placing
// happen in the child process and leave the parent's memory as it was.
TEST_P(PlacementStops, WithOneLineNamingTheRoutine) {
    const PlacementStop& k = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            plant_level({{start_entry()}, {}});
            if (k.block == S::at(0) + S::start_block) write_u32(S::at(0) + S::object_index, k.index);
            place(k.block, false);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800A12A0");
}

// The index must name a record of the table, where 1 is already too large and -1 arrives as
// 0xFFFFFFFF. The last block starts 128 bytes before the end of RDRAM, and for it the body writes
// no index.
INSTANTIATE_TEST_SUITE_P(BadObjects, PlacementStops,
                         ::testing::Values(PlacementStop{"an index past the table", S::at(0) + S::start_block, 1},
                                           PlacementStop{"a negative index", S::at(0) + S::start_block, 0xFFFFFFFFu},
                                           PlacementStop{"a state block that leaves RDRAM", 0x807FFF80u, 0}));

}  // namespace
