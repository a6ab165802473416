// Level data and mods the radar reads that leave RDRAM, or name what is not
// there: each stops with one line naming the routine, never a host fault.
// Run under AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_hud/tests/radar_fixture.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace radar_test;

namespace {

// Plants one broken address, index or size per case, runs the radar routine that reads it in a
// child process, and expects exit code 1 with a line naming that routine. The constant is the
// first address after 8 MB of RDRAM mapped at 0x80000000; cases subtract a little from it so that
// a record starts inside memory and runs out of it. The table holds the cases as lambdas, and the
// fixture below gives them the helpers they call.
constexpr std::uint32_t past_rdram = 0x80800000u;

// The using lines make the fixture's protected helpers public, because the case lambdas stand
// outside the class and reach them through a reference.
class RadarBadInput : public RadarTest {
public:
    using RadarTest::add_scope;
    using RadarTest::call_game;
    using RadarTest::call_v0;
    using RadarTest::create;
    using RadarTest::create_radar;
    using RadarTest::record_of;
    using RadarTest::set_args;
    using RadarTest::set_float_arg;
    using RadarTest::write_float;
    using RadarTest::write_u16;
    using RadarTest::write_u32;
    using RadarTest::write_u8;
    using RadarTest::update;

    std::uint32_t radar() {
        const std::uint32_t r = create_radar();
        EXPECT_NE(r, 0u);
        return r;
    }
    void fill_column(std::uint32_t r, std::uint32_t c) {
        set_args({r, c});
        call_game(ovl0_func_800B5A60);
    }
    // A list of one task whose object block is at `block`, in the blip table.
    void one_blip(std::uint32_t list, std::uint32_t block) {
        // The head must exist before the task's record can be linked to it. Table entry 1 then
        // gets the end mark, so the walk stops after this one blip.
        const std::uint32_t head = call_v0(func_800359C8, {0});
        write_u16(ObjectListHeads::at(list), head);
        const std::uint32_t h = create(10);
        write_u32(record_of(h) + GameTaskRecord::object, block);
        call_v0(func_80035A54, {head, record_of(h)});
        write_u8(RadarBlipTable::at(0) + RadarBlipTable::list, list);
        write_u8(RadarBlipTable::at(0) + RadarBlipTable::colour, 3);
        write_u8(RadarBlipTable::at(1), RadarBlipTable::end);
    }
    // The address is stored unchecked, so a case can list a marker that does not fit in memory.
    void one_marker(std::uint32_t m) {
        write_u32(ListedRecords::records, m);
        write_u16(ListedRecords::count, 1);
    }
    void choose(std::uint32_t r) {
        set_args({r, player, player + 12});
        set_float_arg(3, 1.0f);
        call_game(ovl0_func_800B6E30);
    }
};

// The message is a regular expression, which is why its brackets are escaped.
struct BadCase {
    const char* name;
    std::function<void(RadarBadInput&)> run;
    const char* message;
};

class RadarBadInputTable : public RadarBadInput, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RadarBadInputTable, StopsWithOneLine) {
    // This style runs the test binary again for the child, so the fixture is set up afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT matches only stderr, so stdout is sent there first. Requiring exit code 1 also
    // tells an orderly stop from death by a signal.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().run(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

using B = RadarBadInput;
INSTANTIATE_TEST_SUITE_P(
    Records, RadarBadInputTable,
    ::testing::Values(
        BadCase{"tile_past_rdram",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    t.write_u32(TerrainMap::at(TerrainMap::descriptors), past_rdram - 0x100);
                    // Tile 0x1FFF at 30 bytes per descriptor gives 0x807FFF00 + 0x3BFE2 =
                    // 0x8083BEE2, the address in the message.
                    t.write_u16(radar_grid().cells_at, 0x1FFF);  // cell (0, 0)
                    t.fill_column(r, 0);
                },
                "\\[aesk\\] ovl0_func_800B5A60: record outside RDRAM at 0x8083BEE2"},
        BadCase{"cells_past_rdram",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    // Row 3 of a 40-cell grid with 2-byte cells starts 3 * 40 * 2 = 0xF0 bytes in,
                    // hence 0x808000F0.
                    t.write_u32(TerrainMap::at(TerrainMap::tile_types), past_rdram);
                    t.set_args({r, 3});
                    t.call_game(ovl0_func_800B5C0C);
                },
                "\\[aesk\\] ovl0_func_800B5C0C: record outside RDRAM at 0x808000F0"},
        BadCase{"grid_of_no_cells",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    t.write_u32(TerrainMap::at(TerrainMap::tile_types), 0x80000000u);
                    // With a width of 0 the last column is -1, so the cell read lies 2 bytes
                    // before the grid, at 0x7FFFFFFE.
                    t.write_u16(TerrainMap::at(TerrainMap::width), 0);
                    t.fill_column(r, 0);
                },
                "\\[aesk\\] ovl0_func_800B5A60: record outside RDRAM at 0x7FFFFFFE"},
        BadCase{"radar_past_rdram",
                [](B& t) {
                    // No radar is created: the bad address is the record itself, with only 0x100
                    // bytes left for it.
                    t.set_args({past_rdram - 0x100});
                    t.call_game(ovl0_func_800B7840);
                },
                "\\[aesk\\] ovl0_func_800B7840: record outside RDRAM at 0x807FFF00"},
        BadCase{"blip_object_past_rdram",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    // Four bytes remain, too few for the three floats of a position.
                    t.one_blip(20, past_rdram - 4);
                    t.update(r);
                },
                "\\[aesk\\] ovl0_func_800B6A90: record outside RDRAM at 0x807FFFFC"},
        BadCase{"blip_list_past_the_heads",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    // 40 is the 0x28 of the message, which here carries the list number and not an
                    // address.
                    t.write_u8(RadarBlipTable::at(0) + RadarBlipTable::list, 40);
                    t.update(r);
                },
                "\\[aesk\\] ovl0_func_800B6A90: a blip list past the list heads: 0x00000028"},
        BadCase{"marker_past_rdram",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    t.one_marker(past_rdram - 0x20);
                    t.choose(r);
                },
                "\\[aesk\\] ovl0_func_800B6E30: record outside RDRAM at 0x807FFFE0"},
        BadCase{"marker_entry_past_rdram",
                [](B& t) {
                    const std::uint32_t r = t.radar();
                    const std::uint32_t m = RadarTest::markers;
                    // The marker itself is readable, so the stop has to come from its entry
                    // pointer, which is written after the clearing.
                    for (std::uint32_t f = 0x30; f < 0x48; f += 4) t.write_u32(m + f, 0);
                    t.write_u32(m + ListedMarker::entry, past_rdram - 8);
                    t.one_marker(m);
                    t.choose(r);
                },
                "\\[aesk\\] ovl0_func_800B6E30: record outside RDRAM at 0x807FFFF8"},
        BadCase{"part_points_past_rdram",
                [](B& t) {
                    t.add_scope({});
                    // Replaces the address add_scope planted. Nine points of 8 bytes need 72 bytes
                    // and 16 remain; creation is the routine that reads them.
                    t.write_u32(RadarTest::meshes + ModelMesh::vertices, past_rdram - 0x10);
                    t.create_radar();
                },
                "\\[aesk\\] ovl0_func_800B5D80: record outside RDRAM at 0x807FFFF0"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
