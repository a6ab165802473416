// Level and image data the HUD controller reads that leave RDRAM: each
// stops with one line naming the routine, never a host fault; a colour at
// any alignment is read byte by byte. Run under AddressSanitizer and
// UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_hud/tests/hud_fixture.h"

using namespace hud_test;

namespace {

// RDRAM begins at 0x80000000 and is 0x800000 bytes (8 MiB) long here, so this is the first address
// behind it.
constexpr std::uint32_t past_rdram = 0x80800000u;

// The using lines make the fixture's helpers public, because the lambdas in the table are not
// members and reach them through a reference.
class HudBadInput : public HudTest {
public:
    using HudTest::call_game;
    using HudTest::call_v0;
    using HudTest::create_hud;
    using HudTest::set_args;
    using HudTest::write_cstring;
    using HudTest::write_u16;
    using HudTest::write_u32;
    using HudTest::write_u8;
};

// The message is a regular expression, which is why the table escapes its square brackets.
struct BadCase {
    const char* name;
    std::function<void(HudBadInput&)> run;
    const char* message;
};

class HudBadInputTable : public HudBadInput, public ::testing::WithParamInterface<BadCase> {};

TEST_P(HudBadInputTable, StopsWithOneLine) {
    // In this style the child process starts the test program again instead of only forking it,
    // which is more dependable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit check matches standard error only, so the child first sends its standard output
    // there. Exit code 1 tells an orderly stop from a crash, which would end in a signal or
    // another code.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            GetParam().run(*this);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

using B = HudBadInput;
INSTANTIATE_TEST_SUITE_P(
    Records, HudBadInputTable,
    ::testing::Values(
        BadCase{"marker_name_past_rdram",
                [](B& t) {
                    // The name word is an offset from the marker record, here to the last two
                    // bytes of RDRAM. With no terminator after "nm", the next byte read is the
                    // first one outside.
                    const std::uint32_t m = radar_test::RadarTest::markers;
                    t.write_u8(past_rdram - 2, 'n');
                    t.write_u8(past_rdram - 1, 'm');
                    t.write_u32(m + ListedRecords::name_word, past_rdram - m - 2);
                    t.write_u16(ListedRecords::count, 0);
                    t.call_v0(ovl0_func_800B7BF0, {m});
                },
                "\\[aesk\\] ovl0_func_800B7BF0: record outside RDRAM at 0x80800000"},
        BadCase{"marker_record_past_rdram",
                [](B& t) {
                    t.write_u16(ListedRecords::count, 0);
                    // The record starts inside RDRAM and runs over its end; the message gives its
                    // start, not the first byte outside.
                    t.call_v0(ovl0_func_800B7BF0, {past_rdram - 0x10});
                },
                "\\[aesk\\] ovl0_func_800B7BF0: record outside RDRAM at 0x807FFFF0"},
        BadCase{"gauge_name_past_rdram",
                [](B& t) {
                    t.write_u32(HudTables::gauge_names + 4 * radar_test::RadarTest::lit_craft, past_rdram);
                    t.create_hud();
                },
                "\\[aesk\\] ovl0_func_800B1724: record outside RDRAM at 0x80800000"},
        BadCase{"craft_type_past_the_gauge_names",
                [](B& t) {
                    // Table entries are four bytes, so this craft type points 4 * 0x1C1200 =
                    // 0x704800 bytes into the table, beyond RDRAM. The entry itself fails, before
                    // any name is read.
                    t.write_u32(ObjectStateRecord::at(0) + ObjectStateRecord::lookup_value, 0x1C1200u);
                    t.create_hud();
                },
                "\\[aesk\\] ovl0_func_800B1724: record outside RDRAM at 0x808000A0"},
        BadCase{"label_name_past_rdram",
                [](B& t) {
                    // The last byte of RDRAM is a letter, so the string has no end inside memory.
                    t.write_u8(past_rdram - 1, 'x');
                    t.write_u32(HudTables::label_names, past_rdram - 1);
                    t.create_hud();
                },
                "\\[aesk\\] ovl0_func_800B1724: record outside RDRAM at 0x80800000"},
        BadCase{"probe_source_past_rdram",
                [](B& t) {
                    t.write_u8(past_rdram - 1, 'a');
                    t.call_v0(ovl0_func_800B5984, {radar_test::RadarTest::markers, past_rdram - 1, 1});
                },
                "\\[aesk\\] ovl0_func_800B5984: record outside RDRAM at 0x80800000"},
        BadCase{"wipe_colour_past_rdram",
                [](B& t) { t.call_v0(ovl0_func_800B58A8, {past_rdram - 3, 0}); },
                "\\[aesk\\] ovl0_func_800B58A8: record outside RDRAM at 0x807FFFFD"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
