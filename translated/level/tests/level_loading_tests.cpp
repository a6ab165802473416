// Level file loading against the writer's manifest: every stored offset
// becomes its address in the block, named-entry pairs become {record, name}
// or {0, 0}; the front end's early return; the cutscene filter over every
// kind; mission 3's kind; the level box and its snapped grid; the zone
// marks; filing, the pending list, groups and zones spawned at load; and
// the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "level/tests/level_fixture.h"

using namespace level_test;

namespace {

using translated::testing::heap_use;
using translated::testing::HeapUse;

// Shared by the loading tests, which read a level back in one of two ways. In the front end,
// load_level returns the file's address and level() stays 0; in a normal load it returns 0 and the
// address comes from level(). Reading the wrong one gives 0 and not a file.
class Loading : public LevelTest {
protected:
    // Heap use just before the front end's load, the baseline for what that load allocated.
    HeapUse before{};
    // Address of the file loaded by front_end_load. It stays 0 in tests that use the normal load.
    std::uint32_t L = 0;

    // Loads a file in the front end, keeping the heap's use just before.
    void front_end_load(const std::string& file) {
        // The flag must be set before the load, since it is what makes the load return early with
        // the file.
        write_u8(game_frontend_active, 1);
        before = heap_use(rdram);
        L = load_level(file);
    }

    // The heap keeps a header directly in front of each body. Stepping back header_size bytes
    // reaches it, so the argument must be the start of a block and not an address inside one.
    std::uint32_t body_size(std::uint32_t body) const { return read_u32(body - HeapBlock::header_size + HeapBlock::size); }
};

TEST_F(Loading, EveryStoredOffsetBecomesItsAddressInTheBlock) {
    const Json& m = level_manifest()["full"];
    run([&] {
        start_level_world();
        front_end_load("full");
    });
    ASSERT_NE(L, 0u);
    // The manifest lists where each offset is stored and what it pointed to. A word holding offset
    // t must now hold L + t, so a word that was skipped or relocated twice fails.
    for (const Json& r : m["relocated"]) {
        const std::uint32_t at = r["at"], target = r["target"];
        EXPECT_EQ(read_u32(L + at), L + target) << "word at +" << at;
    }
    // Every pair of the named-entry table: a section with a table and an
    // index below its count names the record and its name, anything else
    // is {0, 0}.
    const std::uint32_t table = L + m["named_table"].get<std::uint32_t>();
    EXPECT_EQ(read_u32(L + LevelFile::named_entries), table);
    std::size_t pairs = 0, empty = 0;
    for (auto it = m["buckets"].begin(); it != m["buckets"].end(); ++it) {
        // JSON object keys are strings, so the bucket number has to be parsed before it can index
        // the table of 4-byte list addresses.
        const std::uint32_t b = std::stoul(it.key());
        const std::uint32_t list = read_u32(table + 4 * b);
        std::uint32_t k = 0;
        for (const Json& p : it.value()) {
            const std::uint32_t section = p["section"], index = p["index"];
            // Pairs take 8 bytes. The index advances here, so the messages below count pairs from
            // 1, and after the loop k is the position just past the last pair.
            const std::uint32_t pair = list + 8 * k++;
            const auto& records = m["records"];
            // The section is looked up before its index is compared, because indexing a const JSON
            // object with a missing key is not allowed. The short circuit keeps that order.
            const bool real = records.contains(std::to_string(section)) && index < records[std::to_string(section)].size();
            if (real) {
                const std::uint32_t record = L + records[std::to_string(section)][index].get<std::uint32_t>();
                EXPECT_EQ(read_u32(pair), record) << "bucket " << b << " pair " << k;
                // The name is compared with the record's own name word, which is itself relocated,
                // so the pair must hold an address and not the stored offset.
                EXPECT_EQ(read_u32(pair + 4), read_u32(record + LevelRecord::name)) << "bucket " << b << " pair " << k;
                ++pairs;
            } else {
                EXPECT_EQ(read_u32(pair), 0u) << "section " << section << " index " << index;
                EXPECT_EQ(read_u32(pair + 4), 0u) << "section " << section << " index " << index;
                ++empty;
            }
        }
        // A {0, 0} pair can occur in the middle of a list, so zeros cannot end it. The end is a
        // distinct mark right after the last pair.
        EXPECT_EQ(read_u32(list + 8 * k), NamedEntryTable::end_mark);
    }
    // The totals guard against a manifest with empty buckets, for which the loops above would
    // check nothing.
    EXPECT_EQ(pairs, 10u);
    EXPECT_EQ(empty, 8u) << "sections 1, 4, 5, 8 and 9, and three indexes past their counts";
}

TEST_F(Loading, NamedRecordsAreMarkedAndUnnamedOnesKeepTheirWords) {
    run([&] {
        start_level_world();
        front_end_load("full");
    });
    const std::uint32_t named = record(L, 0, 0), unnamed = record(L, 0, 1), address_model = record(L, 0, 2);
    // A named record has its task, its half and its word overwritten with fixed marks. The unnamed
    // one must keep the distinct patterns 0x5555, 0x4444 and 0x33333333 from the file, so a write
    // to the wrong field can be told from the others.
    EXPECT_EQ(read_u16(named + LevelRecord::task), 0xFFFFu);
    EXPECT_EQ(read_u16(named + LevelObjectRecord::named_half), 0xFFFFu);
    EXPECT_EQ(read_u32(named + LevelObjectRecord::named_word), 0x80000000u);
    EXPECT_EQ(read_u16(unnamed + LevelRecord::task), 0x5555u);
    EXPECT_EQ(read_u16(unnamed + LevelObjectRecord::named_half), 0x4444u);
    EXPECT_EQ(read_u32(unnamed + LevelObjectRecord::named_word), 0x33333333u);
    // A name offset of 0 means no name and must stay 0. Adding the block's address to it would
    // turn it into a pointer to the file's start.
    EXPECT_EQ(read_u32(unnamed + LevelRecord::name), 0u);
    EXPECT_EQ(read_u32(unnamed + LevelObjectRecord::model_name), 0u);
    EXPECT_EQ(read_u32(address_model + LevelObjectRecord::model_name), 0x80345678u) << "bit 1 of +76 leaves +92 alone";
    // A named zone and group get no task; the unnamed ones keep theirs.
    EXPECT_EQ(read_u16(record(L, 6, 0) + LevelRecord::task), 0xFFFFu);
    EXPECT_EQ(read_u16(record(L, 6, 1) + LevelRecord::task), 0x1234u);
    EXPECT_EQ(read_u16(record(L, 7, 1) + LevelRecord::task), 0x1234u);
    // The path's point list and its second list.
    const std::uint32_t route = record(L, 3, 0);
    // Both reads go through a relocated pointer: +12 is the fourth float of the point list and +4
    // the second word of the other list. They show that the contents arrive intact, not just the
    // addresses.
    EXPECT_EQ(read_float(read_u32(route + LevelPathRecord::points) + 12), 4.0f);
    EXPECT_EQ(read_u32(read_u32(route + LevelPathRecord::second) + 4), 8u);
    EXPECT_EQ(read_u32(record(L, 3, 1) + LevelPathRecord::points), 0u) << "an empty point list stays 0";
}

TEST_F(Loading, TheFrontEndGetsTheFileAndNothingElseIsBuilt) {
    run([&] {
        start_level_world();
        front_end_load("full");
    });
    ASSERT_NE(L, 0u);
    const HeapUse after = heap_use(rdram);
    // Exactly one more block, with the size its own header gives, means nothing else was left
    // allocated by this load.
    EXPECT_EQ(after.blocks, before.blocks + 1);
    EXPECT_EQ(after.bytes, before.bytes + body_size(L));
    EXPECT_EQ(level(), 0u);
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::cells)), 0u);
    EXPECT_TRUE(stand_ins.log().empty()) << "the front end's load spawns, places and asks nothing";
}

TEST_F(Loading, ASectionOfCountZeroKeepsOffsetZeroAndTouchesNothing) {
    run([&] {
        start_level_world();
        front_end_load("empty");
    });
    ASSERT_NE(L, 0u);
    const Bytes file = level_file_bytes("empty");
    // With no offsets to relocate, the block must match the file byte for byte. A load that added
    // its address to a zero offset would show up here.
    EXPECT_EQ(read_bytes(L, static_cast<std::uint32_t>(file.size())), file) << "the file as the cartridge holds it";
    for (std::uint32_t s : LevelFile::read_sections) EXPECT_EQ(read_u32(L + LevelFile::section_table(s)), 0u);
}

// The two cases differ in the outcome of kind 50 alone, which survives the filter before the
// mission and not after it.
struct FilterCase {
    const char* name;
    bool after_mission;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class CutsceneFilter : public Loading, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CutsceneFilter, EveryKindEndsAsTheFilterAndTheModelNamesSay) {
    // Kinds that survive a cutscene, whichever flag is set. Kind 50 is missing because its
    // survival depends on the case.
    const std::set<std::uint32_t> kept = {0, 13, 20, 33, 40, 42, 43, 46, 51, 65, 66, 68, 74, 75};
    // Survivors that keep their own number. The other survivors become kind 0.
    const std::set<std::uint32_t> own = {20, 50, 74};
    const Json& m = level_manifest()["kinds"];
    std::uint32_t file = 0;
    run([&] {
        start_level_world();
        cutscene(true);
        write_u8(game_cutscene_after_mission, GetParam().after_mission ? 1 : 0);
        // A normal load returns 0 even when it succeeds, so the file's address is taken from
        // level() next.
        EXPECT_EQ(load_level("kinds"), 0u);
        file = level();
    });
    ASSERT_NE(file, 0u);
    // The level has one record for each kind from 0 to 90, at the index equal to its kind, so k
    // serves as both.
    for (std::uint32_t k = 0; k <= 90; ++k) {
        const std::uint32_t R = record(file, 0, k);
        EXPECT_EQ(R, file + m["records"]["0"][k].get<std::uint32_t>());
        const bool survives = kept.count(k) != 0 || (k == 50 && !GetParam().after_mission);
        // Three outcomes: 5 does not survive and becomes 0xFFFF, 13 survives as 0, and 20 survives
        // as 20. Kind 50 stays 50 before the mission and becomes 0xFFFF after it.
        const std::uint32_t kind = !survives ? 0xFFFF : own.count(k) != 0 ? k : 0;
        EXPECT_EQ(read_u16(R + LevelRecord::kind), kind) << "kind " << k;
        const std::uint32_t stored = read_u32(R + LevelObjectRecord::model_name);
        // Even kinds carry a model name in the file and odd kinds have none, so both paths of the
        // name handling are covered.
        if (k % 2 == 0) {
            // Its own name, relocated, whatever becomes of the kind.
            const std::string own_name = "m" + std::to_string(k);
            // One byte more than the name's length is compared, to include the terminating zero.
            EXPECT_EQ(read_bytes(stored, own_name.size() + 1), Bytes(own_name.c_str(), own_name.c_str() + own_name.size() + 1))
                << "kind " << k;
        } else if (survives && own.count(k) == 0) {
            // The table has 16 bytes per kind and is indexed by the kind from the file. Kind 13
            // gets kind_models + 208 although its kind field now reads 0, so the name has to be
            // chosen from the old number.
            EXPECT_EQ(stored, kind_models + 16 * k) << "kind " << k << " takes the cutscene's name for it";
        } else {
            EXPECT_EQ(stored, 0u) << "kind " << k;
        }
    }
    // In a cutscene no placement is asked and no group processed: every
    // record is filed.
    EXPECT_EQ(count("func_8005A1B0"), 0u);
    EXPECT_EQ(count("ovl0_func_8009BB50"), 0u);
    std::size_t filed_records = 0;
    for (const auto& c : filed()) filed_records += c.size();
    // All 91 records are filed, including those whose kind became 0xFFFF. It is left to a later
    // sweep to unlink them.
    EXPECT_EQ(filed_records, 91u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CutsceneFilter,
                         ::testing::Values(FilterCase{"before_the_mission", false}, FilterCase{"after_the_mission", true}));

class MissionThree : public Loading, public ::testing::WithParamInterface<bool> {};

TEST_P(MissionThree, WithoutTheExpansionKindTwelveIsNineteenBeforePlacement) {
    const bool expansion = GetParam();
    std::vector<std::uint32_t> seen(91, 0);
    run([&] {
        start_level_world();
        // The mission number and the memory flag are inputs to the load, so both are written
        // before it.
        write_u32(mission_number, 3);
        write_u8(expanded_memory_flag, expansion ? 1 : 0);
        translated::testing::plant_name(rdram, LevelData::expansion_model_format, "ships/empty");
        load_level("kinds");
        for (std::uint32_t i = 0; i < 91; ++i) seen[i] = read_u16(record(level(), 0, i) + LevelRecord::kind);
    });
    // Kind 12 alone changes. Kind 13 checks the neighbour, and kind 19 that the replacement value
    // is itself left alone.
    EXPECT_EQ(seen[12], expansion ? 12u : 19u);
    EXPECT_EQ(seen[13], 13u);
    EXPECT_EQ(seen[19], 19u);
}

INSTANTIATE_TEST_SUITE_P(Expansion, MissionThree, ::testing::Bool());

// One pair of bounds serves both axes, so the expected grid is square and cells is the count along
// one side.
struct BoxCase {
    const char* name;
    float terrain_min, terrain_max;  // along x and z alike
    float min, max;                  // snapped
    std::uint32_t cells;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class Box : public Loading, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(Box, BoundsMoveOutwardToTheSteps) {
    const BoxCase& c = GetParam();
    run([&] {
        start_level_world();
        plant_terrain(c.terrain_min, c.terrain_max, c.terrain_min, c.terrain_max);
        load_level("empty");
    });
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_x)), c.min);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_z)), c.min);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::max_x)), c.max);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::max_z)), c.max);
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::columns)), c.cells);
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::rows)), c.cells);
    const std::uint32_t cells = read_u32(ObjectGrid::at(ObjectGrid::cells));
    ASSERT_NE(cells, 0u);
    // A cell is a 16-bit head of a chain. Every one of the cells * cells heads must hold the empty
    // mark, since 0 would name the first link node.
    for (std::uint32_t i = 0; i < c.cells * c.cells; ++i) EXPECT_EQ(read_u16(cells + 2 * i), ObjectGrid::empty_cell);
}

// The results follow from truncating toward zero and then stepping by 128: a minimum takes one
// step more if negative, a maximum one more if not negative. So 2000 gives 15 + 1 steps, 2048,
// while 2048 itself moves on to 2176, and -128 as a minimum moves to -256. A width of zero or
// less, as in the reversed case, still gives one cell.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Box,
    ::testing::Values(BoxCase{"zero", 0.0f, 0.0f, 0.0f, 128.0f, 1}, BoxCase{"off_steps", 100.0f, 2000.0f, 0.0f, 2048.0f, 16},
                      BoxCase{"on_steps_non_negative", 128.0f, 2048.0f, 128.0f, 2176.0f, 16},
                      BoxCase{"negative_off_steps", -100.0f, -200.0f, -128.0f, -128.0f, 1},
                      BoxCase{"negative_on_steps", -128.0f, -256.0f, -256.0f, -256.0f, 1},
                      BoxCase{"negative_min_positive_max", -300.0f, 300.0f, -384.0f, 384.0f, 6},
                      BoxCase{"reversed_inside_the_terrain", 500.0f, 100.0f, 384.0f, 128.0f, 1}));

TEST_F(Loading, ObjectsAndPointsWidenTheBoxZonesAndGroupsDoNot) {
    run([&] {
        start_level_world();
        load_level("full");
    });
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_x)), -384.0f);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::max_x)), 3072.0f);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::min_z)), -896.0f);
    EXPECT_EQ(read_float(ObjectGrid::at(ObjectGrid::max_z)), 2560.0f);
    // The box spans 3456 units on both axes, from -384 to 3072 and from -896 to 2560, and 3456 /
    // 128 = 27.
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::columns)), 27u);
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::rows)), 27u);
}

TEST_F(Loading, ZonesOfKindsFourAndFiveMarkTheCellsTheyCover) {
    run([&] {
        start_level_world();
        load_level("full");
    });
    // 64-unit cells: kind 4 covers x 100..400, z 100..300; kind 5 x 700..800, z 0..100.
    for (std::uint32_t z = 0; z < TerrainPlan::height; ++z) {
        for (std::uint32_t x = 0; x < TerrainPlan::width; ++x) {
            const std::uint32_t c = z * TerrainPlan::width + x;
            // Both ends of the zone are included after truncation: 100 / 64 gives cell 1 and 400 /
            // 64 gives 6 along x, and 300 / 64 gives 4 along z.
            const bool low = x >= 1 && x <= 6 && z >= 1 && z <= 4;
            // 700 / 64 gives 10 and 800 / 64 gives 12. The zone starts at z 0, so with an unsigned
            // z the upper bound is enough.
            const bool high = x >= 10 && x <= 12 && z <= 1;
            const std::uint32_t type = (low ? TerrainMap::low_mark_bit : 0) | (high ? TerrainMap::high_mark_bit : 0);
            // The planted map gives cell c the tile type c, and marking must add bits without
            // disturbing that number.
            EXPECT_EQ(read_u16(TerrainPlan::tile_types + 2 * c), c | type) << "cell " << x << ", " << z;
            const std::uint32_t flags = (low ? TerrainTileDescriptor::low_mark : 0) | (high ? TerrainTileDescriptor::high_mark : 0);
            // Since a cell's type is its own number, descriptor c belongs to cell c alone. With
            // shared types, one zone would mark the descriptors of cells outside it.
            EXPECT_EQ(read_u8(TerrainPlan::descriptors + TerrainTileDescriptor::size * c + TerrainTileDescriptor::flags), flags)
                << "cell " << x << ", " << z;
        }
    }
}

TEST_F(Loading, PlacementFilesPendsOrLeavesAndTheGroupsAndZonesFollow) {
    // Kind 13 waits for its condition, its grid word 0; the rest go in the
    // grid, kind 51 by a grid word of its own.
    std::uint32_t file = 0;
    run([&] {
        start_level_world();
        load_level("full");
        file = level();
    });
    ASSERT_NE(file, 0u);
    // A multiset keeps duplicates, so a record filed twice would fail the comparison where a plain
    // set would hide it.
    std::multiset<std::uint32_t> in_grid;
    for (const auto& c : filed()) in_grid.insert(c.begin(), c.end());
    EXPECT_EQ(in_grid, (std::multiset<std::uint32_t>{record(file, 0, 0), record(file, 0, 2), record(file, 0, 3), record(file, 7, 0)}))
        << "not record 4, whose bit 2 of +76 keeps it out whatever its kind";
    EXPECT_EQ(read_u32(PendingObjects::count), 1u);
    const std::uint32_t list = read_u32(PendingObjects::list);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(read_u32(list), record(file, 0, 1));
    EXPECT_EQ(spawned_records(), (std::vector<std::uint32_t>{record(file, 6, 2), record(file, 6, 3)}));
    // The group routine is called once and is given the start of section 7's records, not one
    // group at a time.
    EXPECT_EQ(a0_of("ovl0_func_8009BB50"), (std::vector<std::uint32_t>{read_u32(file + LevelFile::section_table(7))}));
    // Three objects and one group are filed, and each uses one link node. The pending record and
    // the zones use none.
    EXPECT_EQ(free_nodes(), link_nodes - 4);
}

// The kinds level holds one object of every kind, each with its grid word
// set: kinds the placement leaves out are neither filed nor waiting.
TEST_F(Loading, KindsThePlacementLeavesOutAreNeitherFiledNorWaiting) {
    std::multiset<std::uint32_t> in_grid;
    std::vector<std::uint32_t> waiting, records;
    run([&] {
        start_level_world();
        load_level("kinds");
        for (std::uint32_t k = 0; k <= 90; ++k) records.push_back(record(level(), 0, k));
        for (const auto& c : filed()) in_grid.insert(c.begin(), c.end());
        // The pending list is an array of 4-byte record addresses. Its pointer is followed only
        // while the count allows, so a count of 0 with no list reads nothing through it.
        for (std::uint32_t i = 0; i < read_u32(PendingObjects::count); ++i) waiting.push_back(read_u32(read_u32(PendingObjects::list) + 4 * i));
    });
    ASSERT_EQ(records.size(), 91u);
    // Being absent from the grid is not enough, because a record could have gone to the pending
    // list instead. Both places are checked.
    for (std::uint32_t k : {5u, 11u, 32u, 83u, 90u}) {
        EXPECT_EQ(in_grid.count(records[k]), 0u) << "kind " << k;
        EXPECT_EQ(std::count(waiting.begin(), waiting.end(), records[k]), 0) << "kind " << k;
    }
    for (std::uint32_t k : {0u, 12u, 30u, 51u, 82u}) EXPECT_EQ(in_grid.count(records[k]), 1u) << "kind " << k;
    EXPECT_TRUE(waiting.empty()) << "every grid word is set";
}

TEST_F(Loading, RecordsTheGroupsTakeOverAreNeitherFiledNorPending) {
    std::uint32_t file = 0;
    run([&] {
        start_level_world();
        // Installed before the load, as the groups claim records during it. In this level the kind
        // 20 record in question is record 0, which is otherwise filed.
        groups_take = [this](std::uint32_t R) { return read_u16(R + LevelRecord::kind) == 20; };
        load_level("full");
        file = level();
    });
    // Record 0 was taken by its group: neither filed nor waiting, though its
    // kind goes in the grid; record 1 waits, records 2 and 3 are filed.
    EXPECT_EQ(read_u32(PendingObjects::count), 1u);
    EXPECT_EQ(read_u32(read_u32(PendingObjects::list)), record(file, 0, 1));
    std::multiset<std::uint32_t> in_grid;
    for (const auto& c : filed()) in_grid.insert(c.begin(), c.end());
    EXPECT_EQ(in_grid.count(record(file, 0, 0)), 0u);
    EXPECT_EQ(in_grid.count(record(file, 0, 2)), 1u);
    EXPECT_EQ(in_grid.count(record(file, 0, 3)), 1u);
}

TEST_F(Loading, NoPendingRecordsLeaveNoList) {
    run([&] {
        start_level_world();
        // A stale non-zero pointer is planted after the world's set-up. The 0 expected below must
        // then have been stored by the load and cannot be left over from cleared memory.
        write_u32(PendingObjects::list, 0x12345678);
        load_level("grid");  // every record in the grid
    });
    EXPECT_EQ(read_u32(PendingObjects::count), 0u);
    EXPECT_EQ(read_u32(PendingObjects::list), 0u);
}

class MissionTen : public Loading, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(MissionTen, ScalesItsModelsRadius) {
    float radius = 0;
    run([&] {
        start_level_world();
        // Mission 9 is the control: the same planted model must keep its scale when the number is
        // not 10.
        write_u32(mission_number, GetParam());
        // The name is planted before the load so that the load applies the scaling to a model this
        // test can look up again.
        translated::testing::plant_name(rdram, LevelData::mission10_model, "abc");
        load_level("empty");
        radius = read_float(record_of("abc") + ModelRecord::radius_scale);
    });
    // The writer's radius scale is 1.
    EXPECT_EQ(radius, GetParam() == 10 ? mission10_scale : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionTen, ::testing::Values(9u, 10u));

TEST_F(Loading, ReleaseGivesBackTheFileTheCellsAndThePendingList) {
    HeapUse start_use{}, loaded{}, released{};
    std::uint32_t blocks_bytes = 0;
    run([&] {
        start_level_world();
        start_use = heap_use(rdram);
        load_level("full");
        // The sizes are read while the blocks are still allocated, because the release clears the
        // pointers used to find them and their headers may not survive it.
        blocks_bytes = body_size(level()) + body_size(read_u32(ObjectGrid::at(ObjectGrid::cells))) +
                       body_size(read_u32(PendingObjects::list));
        write_float(ActivationPoint::address + ActivationPoint::x, 100.0f);
        write_float(ActivationPoint::address + ActivationPoint::z, 200.0f);
        // The flag makes the mission's sweep use the activation point just written, next to the
        // tower, so records spawn before the release is measured.
        write_u32(mission_flags, mission_flag_activation_point);
        call(func_8003F1D0);
        // The spawned tasks' data blocks are the task system's, and stay.
        loaded = heap_use(rdram);
        call(func_8003EE88);
        released = heap_use(rdram);
    });
    EXPECT_EQ(spawned_records().size(), 6u)
        << "the two zones at load, then the tower, the duplicate, the group near them and the pending record";
    EXPECT_EQ(read_u32(PendingObjects::list), 0u);
    // The three blocks are the file, the grid cells and the pending list. The list still counts
    // although its single entry was taken by the sweep, since taking an entry zeroes it and frees
    // nothing.
    EXPECT_EQ(released.blocks, loaded.blocks - 3);
    EXPECT_EQ(released.bytes, loaded.bytes - blocks_bytes);
    // What stays beyond the start is the level's model asset.
    EXPECT_GT(released.bytes, start_use.bytes);
}

}  // namespace
