// The nearest enabled spawn point over planted levels: which entry wins
// (strictly nearer, the earlier on a tie, kind 2 only, conditions held,
// nearer than the overlay's limit) and the levels that stop it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_level.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_player/mission_player.h"
#include "records/level.h"
#include "records/level_objects.h"

namespace {

using namespace translated::records;
using namespace translated::testing;
using V = PlacementValues;

constexpr std::uint32_t position_at = 0x80640000u;

// Plants levels through the base fixture and runs the search on them, with the mission's condition
// variables starting at 0.
class SpawnPoint : public MissionLevelTest {
protected:
    void SetUp() override {
        MissionLevelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before memory is used.
        if (HasFatalFailure()) return;
        // Variables are numbered from 1; a 0 in an entry's condition stands for no condition, as
        // the cases with only one condition show.
        for (std::uint32_t n = 1; n <= MissionVariables::count; ++n) {
            write_u32(MissionVariables::word_at(n), 0);
            write_u8(MissionVariables::byte_at(n), 0);
        }
    }
    // The entry the search gives for a position, as an index of the plan's
    // entries (-1 for none).
    int nearest(const PlantedLevel& level, float x, float y, float z) {
        write_float(position_at, x);
        write_float(position_at + 4, y);
        write_float(position_at + 8, z);
        set_args({position_at});
        call_game(ovl0_func_800A1148);
        const std::uint32_t e = v0();
        // The routine returns an entry's address, or 0 when nothing qualifies. The address is
        // turned back into a plan index, so the cases need not know where the level was planted.
        if (e == 0) return -1;
        for (std::size_t i = 0; i < level.entries.size(); ++i)
            if (level.entries[i] == e) return static_cast<int>(i);
        // An address that matches no entry fails at once, and -2 equals no case's expected value.
        ADD_FAILURE() << "the result 0x" << std::hex << e << " is no entry";
        return -2;
    }
};

struct NearestCase {
    const char* what;
    std::vector<PlannedRecord> entries;
    float x, y, z;
    int expected;
};

class NearestCases : public SpawnPoint, public ::testing::WithParamInterface<NearestCase> {
protected:
    // The two variables must be written after the base SetUp, which zeroes them.
    void SetUp() override {
        SpawnPoint::SetUp();
        if (HasFatalFailure()) return;
        write_u8(MissionVariables::byte_at(2), 1);
        write_u32(MissionVariables::word_at(3), 5);
    }
};

TEST_P(NearestCases, ChoosesTheEnabledSpawnPointStrictlyNearest) {
    const NearestCase& k = GetParam();
    const PlantedLevel level = plant_level({k.entries, {}});
    EXPECT_EQ(nearest(level, k.x, k.y, k.z), k.expected) << k.what;
}

// Word variable 3 holds 5 and byte variable 2 is set.
const PlannedRecord far = spawn_point("far", 300, 0, 0);
// Both lie within the limit. In the condition cases far is the fallback: 0 means the closer entry
// was refused, 1 that it was taken.
const PlannedRecord near = spawn_point("near", 10, 0, 0);

// In spawn_point the last three numbers are the flag byte's number, the word variable's number and
// its threshold. Variable 3 holds 5, so threshold 6 refuses the entry and 5 admits it. The
// three-axis case tells true distance from a sum of axes: (30, 30, 30) is about 51.96 away and
// beats 53, though its axes add up to 90.
INSTANTIATE_TEST_SUITE_P(
    Levels, NearestCases,
    ::testing::Values(
        NearestCase{"no entries", {}, 0, 0, 0, -1},
        NearestCase{"no spawn point", {named_object("a", 20), default_entry(1, 0, 0, 0, 0, 0, 0, 0, 0)}, 0, 0, 0, -1},
        NearestCase{"the nearer of two", {far, near}, 0, 0, 0, 1},
        NearestCase{"in all three axes", {spawn_point("a", 0, 0, 53), spawn_point("b", 30, 30, 30)}, 0, 0, 0, 1},
        NearestCase{"a tie goes to the earlier", {spawn_point("a", 0, 40, 0), spawn_point("b", 0, 0, -40)}, 0, 0, 0, 0},
        NearestCase{"a tie goes to the earlier, either order", {spawn_point("b", 0, 0, -40), spawn_point("a", 0, 40, 0)}, 0, 0, 0, 0},
        NearestCase{"another kind at the point is not taken", {named_object("x", 3), far}, 0, 0, 0, 1},
        NearestCase{"a flag byte of 0 excludes", {far, spawn_point("n", 10, 0, 0, 0, 0, 0, 1)}, 0, 0, 0, 0},
        NearestCase{"a set flag byte lets it in", {far, spawn_point("n", 10, 0, 0, 0, 0, 0, 2)}, 0, 0, 0, 1},
        NearestCase{"a variable below its threshold excludes", {far, spawn_point("n", 10, 0, 0, 0, 0, 0, 0, 3, 6)}, 0, 0, 0, 0},
        NearestCase{"a variable at its threshold lets it in", {far, spawn_point("n", 10, 0, 0, 0, 0, 0, 0, 3, 5)}, 0, 0, 0, 1},
        NearestCase{"both conditions must hold", {far, spawn_point("n", 10, 0, 0, 0, 0, 0, 1, 3, 5)}, 0, 0, 0, 0},
        NearestCase{"exactly at the limit is never taken", {spawn_point("a", V::nearest_limit, 0, 0)}, 0, 0, 0, -1},
        NearestCase{"just inside the limit is taken", {spawn_point("a", V::nearest_limit - 0.5f, 0, 0)}, 0, 0, 0, 0},
        NearestCase{"every entry beyond the limit", {spawn_point("a", 0, 0, 2000), spawn_point("b", -1500, 0, 0)}, 0, 0, 0, -1},
        NearestCase{"measured from the position given", {far, near}, 290, 0, 0, 0}));

// The level is planted once and only the variables change, so the conditions must be read afresh
// on each search.
TEST_F(SpawnPoint, ConditionVariablesAreTheMissionsOwn) {
    // The cases above rely on these; here the same entry turns on and off
    // with them.
    const PlantedLevel level = plant_level({{far, spawn_point("n", 10, 0, 0, 0, 0, 0, 2, 3, 5)}, {}});
    // Flag byte 2 and word 3 are both still 0, so far wins; setting the flag alone changes
    // nothing, and only with the word at 5 does the entry at 10 win.
    EXPECT_EQ(nearest(level, 0, 0, 0), 0);
    write_u8(MissionVariables::byte_at(2), 1);
    EXPECT_EQ(nearest(level, 0, 0, 0), 0);
    write_u32(MissionVariables::word_at(3), 5);
    EXPECT_EQ(nearest(level, 0, 0, 0), 1);
    // As an unsigned word -7 is 0xFFFFFFF9, which would pass a threshold of 5; the signed
    // comparison refuses it.
    write_u32(MissionVariables::word_at(3), static_cast<std::uint32_t>(-7));
    EXPECT_EQ(nearest(level, 0, 0, 0), 0) << "the threshold compares signed";
}

// One pointer to spoil per case; a 0 leaves that pointer as the planted level has it.
struct SpawnStop {
    const char* what;
    std::uint32_t level, table, entry;
};

class SpawnStops : public SpawnPoint, public ::testing::WithParamInterface<SpawnStop> {};

TEST_P(SpawnStops, WithOneLineNamingTheRoutine) {
    const SpawnStop& k = GetParam();
    // Planting and spoiling happen in the child process, so the parent's memory is untouched. A
    // search that returned normally would fail the test, as exit code 1 and the routine's name are
    // both required.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            const PlantedLevel level = plant_level({{far, near}, {}});
            if (k.level != 0) write_u32(ObjectGrid::at(ObjectGrid::level), k.level);
            if (k.table != 0) write_u32(level.file + LevelFile::object_table, k.table);
            if (k.entry != 0) write_u32(read_u32(level.file + LevelFile::object_table) + 4, k.entry);
            nearest(level, 0, 0, 0);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800A1148");
}

// The last address starts 16 bytes below 0x80800000, the end of 8 MB of RDRAM, so it is the
// record's extent and not its start that leaves memory. It replaces the second table entry.
INSTANTIATE_TEST_SUITE_P(BadLevels, SpawnStops,
                         ::testing::Values(SpawnStop{"level outside RDRAM", 0x7FBADBADu, 0, 0},
                                           SpawnStop{"entry array outside RDRAM", 0, 0x90000000u, 0},
                                           SpawnStop{"entry outside RDRAM", 0, 0, 0x807FFFF0u}));

TEST_F(SpawnPoint, AVariableNumberPastTheMissionsIsNoConditionMet) {
    // Number 200 names no variable: the entry is left out, and nothing
    // beside the variables is read (the variables' one line says so).
    write_u8(MissionVariables::byte_at(MissionVariables::count) + 72, 1);
    const PlantedLevel level = plant_level({{far, spawn_point("n", 10, 0, 0, 0, 0, 0, 200)}, {}});
    // The byte planted 72 past the last variable is set, so a lookup running on that far would
    // admit the entry at 10 and give 1.
    EXPECT_EQ(nearest(level, 0, 0, 0), 0);
}

}  // namespace
