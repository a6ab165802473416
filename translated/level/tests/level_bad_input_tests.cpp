// Damaged level files, as mods and the front end may bring them: offsets
// that leave the file's heap block (the bound the loader knows), counts larger than the file, a bucket list
// without its end and a file shorter than its header stop the load with one
// line naming the routine and the file, never a host fault. A cell chain
// that loops, NaN positions and a grid the heap cannot hold are met and
// gone past.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "level/tests/level_fixture.h"

using namespace level_test;

namespace {

// Stores v with its high byte first, the order of the words in a level file: 0x10000000 at 0
// becomes the bytes 10 00 00 00. All four bytes must already lie inside b, since the indexing
// never grows it.
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}
std::uint32_t get_u32(const Bytes& b, std::uint32_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
const Json& full() { return level_manifest()["full"]; }
// The offset of object i from the start of the undamaged "full" file, as the manifest gives it. It
// can be passed straight to put_u32 on a copy of that file.
std::uint32_t object(std::uint32_t i) { return full()["records"]["0"][i]; }
std::uint32_t size(const Bytes& b) { return static_cast<std::uint32_t>(b.size()); }

// One way to spoil a level: damage edits a copy of the file in place, and message is the regular
// expression the output must match, which is why its brackets are escaped.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;
};
// GoogleTest finds this by its name and prints the case's name with a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class Damaged : public LevelTest, public ::testing::WithParamInterface<Damage> {
protected:
    // files() asks for this while it gathers the cartridge's contents, so the damage is in place
    // before the loader opens the file. Each call starts from a fresh copy of "full", and no case
    // sees another's damage.
    std::optional<Bytes> own_level() override {
        Bytes b = level_file_bytes("full");
        GetParam().damage(b);
        return b;
    }
};

TEST_P(Damaged, StopsWithOneLineNamingTheRoutineAndTheFile) {
    // The threadsafe style runs the test again from its start in a new process instead of only
    // forking, which matters because the fixture runs game code on a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches only what the child writes to stderr, while level_stop prints to stdout,
    // so the child redirects its output first. The whole world is built inside the statement, as
    // the exit happens in the child alone.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_level_world();
                load_own_level();
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// Offsets for records and buckets count from their table, not from the file: 0 - table - 8 lands
// eight bytes before the file, and size + 0x100 - t lands 0x100 past its end. The named table
// placed 512 bytes before the end is cut short, since the entry for bucket 0x90 alone sits at
// bytes 576 to 579. A file of 0x40 bytes ends before the header word at 0x44.
INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        Damage{"count_larger_than_the_file", [](Bytes& b) { put_u32(b, 0, 0x10000000); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a section count larger than the file"},
        Damage{"table_past_the_end", [](Bytes& b) { put_u32(b, 0x14, size(b) + 0x100); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a record table outside the file at"},
        Damage{"record_past_the_end",
               [](Bytes& b) { const std::uint32_t table = get_u32(b, 4); put_u32(b, table + 4, size(b)); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a record outside the file at"},
        Damage{"record_before_the_file",
               [](Bytes& b) { const std::uint32_t table = get_u32(b, 4); put_u32(b, table, 0u - table - 8); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a record outside the file at"},
        Damage{"name_past_the_end", [](Bytes& b) { put_u32(b, object(0) + 12, size(b)); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a name outside the file at"},
        Damage{"model_name_past_the_end", [](Bytes& b) { put_u32(b, object(0) + 0x5C, 0x7FFFFFF0); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a model name outside the file at"},
        Damage{"points_past_the_end",
               [](Bytes& b) { put_u32(b, full()["records"]["3"][0].get<std::uint32_t>() + 0x1C, 0x00FFFFFF); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a path with more points than the file holds"},
        Damage{"named_table_past_the_end", [](Bytes& b) { put_u32(b, 0x44, size(b) - 512); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a named-entry table outside the file at"},
        Damage{"bucket_past_the_end",
               [](Bytes& b) { const std::uint32_t t = full()["named_table"]; put_u32(b, t + 4 * 0x90, size(b) + 0x100 - t); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a bucket list outside the file at"},
        Damage{"bucket_without_its_end",
               [](Bytes& b) {
                   // The table's own offset is subtracted because the loader adds it again: t +
                   // (size - 8 - t) = size - 8, so the list starts inside the file with two words
                   // left.
                   const std::uint32_t t = full()["named_table"];
                   // The last bucket's list runs into the end of the file, its end mark gone.
                   put_u32(b, t + 4 * 0x90, size(b) - 8 - t);
                   put_u32(b, size(b) - 8, 2);
               },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a bucket list without its end past"},
        Damage{"shorter_than_its_header", [](Bytes& b) { b.resize(0x40); },
               "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": a file shorter than its header, bytes"}));

// The base fixture's own_level gives nothing, so "ships/abc.lvl" is never added to the cartridge.
TEST_F(LevelTest, AMissingFileStopsNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_level_world();
                load_own_level();  // none in the cartridge
            });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": no such file");
}

class HugeLevel : public LevelTest {
protected:
    // Two megabytes of zeros: the file is present, but its block cannot be had from the heap, and
    // the load ends with the same line as for an absent file.
    std::optional<Bytes> own_level() override { return Bytes(0x200000, 0); }
};

TEST_F(HugeLevel, AFileTheHeapCannotHoldStopsAsAMissingOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_level_world();
                load_own_level();
            });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003DB14: level file \"ships/abc.lvl\": no such file");
}

TEST_F(LevelTest, AGridTheHeapCannotHoldLeavesNoCellsAndTheRoutinesGoOn) {
    // The results start at 9 so that the zeros expected below must come from the run and not from
    // the initial values.
    std::uint32_t result = 9, cells = 9, pending = 9;
    std::size_t spawned = 0;
    // Output is captured in this process, with no death test, because the load is expected to
    // return and the routines after it to keep working.
    testing::internal::CaptureStdout();
    run([&] {
        start_level_world();
        // 400000 units a side: 3125 x 3125 cell heads, far more than the heap holds.
        plant_terrain(-2.0e5f, 2.0e5f, -2.0e5f, 2.0e5f);
        result = load_level("full");
        // A cells pointer of zero is how the grid shows that it has no cells. The heads would have
        // taken 3125 x 3125 x 2 bytes, about 19.5 million.
        cells = read_u32(ObjectGrid::at(ObjectGrid::cells));
        pending = read_u32(PendingObjects::list);
        const std::uint32_t R = record(level(), 0, 0);
        call_v0(func_8003D9B0, {R, R + LevelRecord::position});
        // With this bit set, and outside a cutscene, activation_centre answers
        // ActivationPoint::address and does not call func_80061320.
        write_u32(mission_flags, mission_flag_activation_point);
        call(func_8003F1D0);
        spawned = spawned_records().size();
        call(func_8003EE88);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(cells, 0u);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(spawned, 0u);
    EXPECT_NE(out.find("[aesk] func_8003DB14: the game heap has no block of"), std::string::npos) << out;
}

TEST_F(LevelTest, ALoopingCellChainStopsAfterTheNodeCountWithOneLine) {
    std::size_t spawned = 0;
    testing::internal::CaptureStdout();
    run([&] {
        start_level_world();
        load_level("full");
        // No record's condition holds: the loop keeps its node.
        write_u8(MissionVariables::bytes, 0);
        // Only section 0 is changed. The group record lies in another section and keeps its clear
        // condition, so it can still spawn.
        for (std::uint32_t i = 0; i < read_u32(level() + LevelFile::section_count(0)); ++i) {
            write_u32(record(level(), 0, i) + LevelObjectRecord::byte_condition, 1);
        }
        // The tower's node names itself as its next.
        const std::uint32_t cells = read_u32(ObjectGrid::at(ObjectGrid::cells));
        const std::uint32_t columns = read_u32(ObjectGrid::at(ObjectGrid::columns));
        // Cells are 128 units wide: (100 + 384) / 128 gives column 3 and (200 + 896) / 128 gives
        // row 8, both rounded down.
        const std::uint32_t cell = 8 * columns + 3;  // (100, 200) from (-384, -896)
        const std::uint32_t n = read_u16(cells + 2 * cell);
        // A failed ASSERT leaves only this lambda, so the checks after run() are still made.
        // Without it, the none mark would be used as a node index and the write below would land
        // outside the intended node.
        ASSERT_NE(n, GridLinkNode::none);
        write_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * n + GridLinkNode::next, n);
        // The second sweep meets the same loop again, which shows that the line is not repeated.
        // Clearing the log first keeps the first sweep's spawns from being counted twice.
        for (int i = 0; i < 2; ++i) {
            stand_ins.clear();
            write_float(0x80558500u, 100.0f);
            write_float(0x80558508u, 200.0f);
            call_v0(func_8003E6F8, {0x80558500u});
            spawned += spawned_records().size();
        }
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(spawned, 1u) << "the group beside the tower, whose condition is clear; the looping records wait";
    const std::string line = "[aesk] func_8003E6F8: a cell chain longer than the link table, cell";
    const auto first = out.find(line);
    EXPECT_NE(first, std::string::npos) << out;
    // The search resumes one character after the first match, so any hit would be a second copy of
    // the line.
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "one line";
}

class NaNLevel : public LevelTest {
protected:
    std::optional<Bytes> own_level() override {
        Bytes b = level_file_bytes("full");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Even objects get NaN at 0x10, their x, and odd ones at 0x18, their z, so each keeps one
        // usable coordinate. The bits are copied as they are, since converting NaN to an integer
        // by value is undefined.
        for (std::uint32_t i = 0; i < 4; ++i) put_u32(b, object(i) + 0x10 + 8 * (i % 2), std::bit_cast<std::uint32_t>(nan));
        return b;
    }
};

TEST_F(NaNLevel, NaNPositionsLoadFileAndSweepClean) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::size_t filed_records = 0;
    run([&] {
        start_level_world();
        load_own_level();
        // Counted before the sweeps, because a sweep can spawn a record and take its node out of
        // the cell. filed() also checks the back links of each chain on the way.
        for (const auto& c : filed()) filed_records += c.size();
        // Besides NaN, the sweep is centred far beyond any cell on either side, at values too
        // large for a 32-bit integer. z takes the opposite sign, so both axes meet both extremes.
        for (const float v : {nan, 1e30f, -1e30f}) {
            write_float(0x80558500u, v);
            write_float(0x80558508u, -v);
            call_v0(func_8003E6F8, {0x80558500u});
        }
    });
    EXPECT_EQ(filed_records, 4u) << "three objects and a group, NaN ones at the clamped edge; kind 13 waits outside";
    // The box ignores what compares with nothing: the unharmed coordinates
    // and the points still widen it.
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_x)), -384.0f);
    // Both bounds fall on whole cells of 128 units: -384 is -3 cells and 2560 is 20.
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::max_z)), 2560.0f);
}

}  // namespace
