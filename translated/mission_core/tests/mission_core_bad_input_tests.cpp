// What the missions overlay reaches only by address answers there once the
// overlay is loaded (each later group of the overlay adds its rows), and
// the script primitives and the demo's routines met with records outside
// RDRAM or names too long stop with one line naming the routine, never a
// host fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/sections.h"
#include "mission_core/mission_core.h"
#include "mission_hud/mission_hud.h"
#include "mission_object_kinds/mission_object_kinds.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/mission_core.h"
#include "records/mission_hud.h"

namespace {

using namespace translated::records;
using translated::testing::MissionTest;

// One expected pair of address and routine. The name serves just the failure message, so a wrong
// row can be told from its neighbours.
struct LookupRow {
    const char* name;
    std::uint32_t vram;
    GeneratedFunction* function;
};

// Reached from the main loop, from a mod or from the game's data, never by a direct call.
const LookupRow lookup_rows[] = {
    {"ovl0_run_mission_guess", run_mission_entry, ovl0_run_mission_guess},
    {"ovl0_entry_800b0a4c", mission_restore_entry, ovl0_entry_800b0a4c},
    {"ovl0_func_800B090C", 0x800B090C, ovl0_func_800B090C},
    {"ovl0_func_800B0B40", looping_sound_handler, ovl0_func_800B0B40},
    {"ovl0_func_800BA850", 0x800BA850, ovl0_func_800BA850},
    {"ovl0_func_800B9680", 0x800B9680, ovl0_func_800B9680},
    {"ovl0_func_800B98B8", 0x800B98B8, ovl0_func_800B98B8},
    {"ovl0_func_800B9A38", 0x800B9A38, ovl0_func_800B9A38},
    {"ovl0_func_800B9DC4", 0x800B9DC4, ovl0_func_800B9DC4},
    {"ovl0_func_800BBA70", 0x800BBA70, ovl0_func_800BBA70},
    {"ovl0_func_800B8150", MissionSetUp::craft_handler, ovl0_func_800B8150},
    {"ovl0_func_800B89E8", overlay_view_limits_entry, ovl0_func_800B89E8},
    {"ovl0_func_800B8AF4", view_model_countdown_entry, ovl0_func_800B8AF4},
    // Kind 14 and the route objects: handlers, set-up and fire callbacks.
    {"ovl0_func_800BC4D8", 0x800BC4D8, ovl0_func_800BC4D8},
    {"ovl0_func_800BBB50", 0x800BBB50, ovl0_func_800BBB50},
    {"ovl0_func_800BBC8C", 0x800BBC8C, ovl0_func_800BBC8C},
    {"ovl0_func_800C5220", 0x800C5220, ovl0_func_800C5220},
    {"ovl0_func_800C4610", 0x800C4610, ovl0_func_800C4610},
    {"ovl0_func_800C4850", 0x800C4850, ovl0_func_800C4850},
    {"ovl0_func_800C49EC", 0x800C49EC, ovl0_func_800C49EC},
    {"ovl0_func_800C4BB0", 0x800C4BB0, ovl0_func_800C4BB0},
    // kind 42
    {"ovl0_func_800CE100", 0x800CE100, ovl0_func_800CE100},
    {"ovl0_func_800CEC6C", 0x800CEC6C, ovl0_func_800CEC6C},
    // kind 31
    {"ovl0_func_800C44CC", 0x800C44CC, ovl0_func_800C44CC},
    // The HUD controller.
    {"ovl0_func_800B1724", HudGlobals::handler, ovl0_func_800B1724},
    {"ovl0_func_800B5984", 0x800B5984, ovl0_func_800B5984},
    {"ovl0_func_800B7B74", 0x800B7B74, ovl0_func_800B7B74},
};

using Lookup = MissionTest;

TEST_F(Lookup, EveryAddressReachedOnlyByAddressAnswersWithItsRoutine) {
    // Compares function pointers, so an address that answers with a different routine fails as
    // surely as one that answers with none. EXPECT lets the loop go on, and one run reports all
    // the wrong rows.
    for (const LookupRow& row : lookup_rows) EXPECT_EQ(vantor::get_function(row.vram), row.function) << row.name;
}

// The first address after 8 MB of RDRAM: 0x80000000 + 0x00800000. A record may end here but not
// reach past it.
constexpr std::uint32_t past_rdram = 0x80800000u;

// One call that must stop the program. set_up may be empty when the arguments alone are bad.
// message is a regular expression, which is why the brackets in the table are escaped.
struct BadCase {
    const char* name;
    std::function<void(MissionTest&)> set_up;
    GeneratedFunction* function;
    std::vector<std::uint32_t> args;  // a0 up
    const char* message;
};
// Found by googletest through the argument's namespace; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The set-up functions stand outside the class and receive a MissionTest&, so the writes they need
// are offered here as public members. They cast back to BadInput, which holds because
// StopsWithOneLine is what runs them.
class BadInput : public MissionTest, public ::testing::WithParamInterface<BadCase> {
public:
    void put(std::uint32_t a, std::uint32_t v) { write_u32(a, v); }
    void text(std::uint32_t a, const std::string& s) { write_cstring(a, s); }
};

TEST_P(BadInput, StopsWithOneLine) {
    // In this style the child process starts the test binary anew and runs this test up to the
    // exit statement, so the set-up below is carried out in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BadCase& c = GetParam();
    if (c.set_up) c.set_up(*this);
    // The child must leave with code 1; returning normally or dying by a signal fails the case.
    // The pattern is matched against stderr, so stdout is redirected there first. Arguments are
    // sign-extended as the processor would hold them, 0x80800000 becoming 0xFFFFFFFF80800000.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            for (std::size_t i = 0; i < c.args.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(c.args[i]);
            call_game(c.function);
        },
        ::testing::ExitedWithCode(1), c.message);
}

void long_name(MissionTest& t) {
    auto& b = static_cast<BadInput&>(t);
    // Safe to cast because this function appears just in the BadInput table.
    b.text(DemoPlayback::name_format, "demo/%s.bin");
    b.text(0x80600100u, "a_recording_name_of_24ch");  // 5 + 24 + 4 = 33 with the zero
    // The table holds one pointer per recording number, so number 3 is the word at offset 12.
    b.put(DemoPlayback::demo_name_table + 4 * 3, 0x80600100u);
}

// Two kinds of bad input are mixed here: pointers that are themselves outside, and numbers that
// lead outside once scaled. Recording number 0x00200000 times 4 is 0x00800000, which moves the
// name table's address past the end and gives the 0x808FB6D4 in the message. The position case
// starts 8 bytes before the end, so its first two floats fit and the third doesn't; the message
// names the record's start, not the float that is outside.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadInput,
    ::testing::Values(
        BadCase{"a_name_past_the_recordings_room", long_name, ovl0_func_800B0AB0, {3},
                "\\[aesk\\] ovl0_func_800B0AB0: the recording's file name does not fit its 32 bytes: recording 0x00000003"},
        BadCase{"a_recording_number_past_rdram", {}, ovl0_func_800B0AB0, {0x00200000u},
                "\\[aesk\\] ovl0_func_800B0AB0: record outside RDRAM at 0x808FB6D4"},
        BadCase{"a_recording_outside_rdram",
                [](MissionTest& t) { static_cast<BadInput&>(t).put(DemoPlayback::demo_frame_index, 5); }, ovl0_func_800B037C,
                {0, MissionTest::poison_word}, "\\[aesk\\] ovl0_func_800B037C: record outside RDRAM at 0x7FBADB9D"},
        BadCase{"a_button_map_outside_rdram",
                [](MissionTest& t) { static_cast<BadInput&>(t).put(MissionInput::button_map_table + 4, past_rdram); },
                ovl0_func_800B090C, {1, 1}, "\\[aesk\\] ovl0_func_800B090C: record outside RDRAM at 0x80800000"},
        BadCase{"a_damaged_name_past_rdram", {}, ovl0_func_800B8C60, {past_rdram, 5},
                "\\[aesk\\] ovl0_func_800B8C60: record outside RDRAM at 0x80800000"},
        BadCase{"a_queried_name_past_rdram", {}, ovl0_func_800B942C, {past_rdram},
                "\\[aesk\\] ovl0_func_800B942C: record outside RDRAM at 0x80800000"},
        BadCase{"a_side_change_name_past_rdram", {}, ovl0_func_800B9554, {past_rdram, 1},
                "\\[aesk\\] ovl0_func_800B9554: record outside RDRAM at 0x80800000"},
        BadCase{"a_position_past_rdram", {}, ovl0_func_800B8A04, {past_rdram - 8, 0x80600000u, 0x80600100u},
                "\\[aesk\\] ovl0_func_800B8A04: record outside RDRAM at 0x807FFFF8"},
        BadCase{"a_variable_list_running_off_rdram",
                [](MissionTest& t) {
                    // Fills the last four words before the edge so that the list doesn't end
                    // inside RDRAM. The walk then steps over the edge, and the message names the
                    // first address past it instead of the list's start.
                    for (std::uint32_t a = past_rdram - 16; a < past_rdram; a += 4) static_cast<BadInput&>(t).put(a, 0x80808080u);
                },
                ovl0_func_800B8E34, {past_rdram - 16, 1}, "\\[aesk\\] ovl0_func_800B8E34: record outside RDRAM at 0x80800000"},
        BadCase{"an_enabling_byte_past_rdram", {}, ovl0_func_800B8F14, {0x00800000u, 1},
                "\\[aesk\\] ovl0_func_800B8F14: record outside RDRAM at 0x8092A598"},
        BadCase{"a_float_slot_past_rdram", {}, ovl0_func_800B8FC8, {0x00200000u, 0},
                "\\[aesk\\] ovl0_func_800B8FC8: record outside RDRAM at 0x808FE5E8"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

}  // namespace
