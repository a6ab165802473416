// The menu panel's option items from a planted option table and string
// table, and the fade of the item lines and the profile pictures.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_text/menu_text.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using main_menu_test::MainMenuTest;
using P = MenuPanel;
using O = MenuOption;

constexpr std::uint32_t panel = P::address;

// One row of the option table as the tests write it. The rows are brace-initialized by position,
// so the order of the fields matters to each table below.
struct Option {
    std::uint16_t clear_text, set_text;
    std::uint8_t in_results;
    std::uint16_t bit, group;
    std::uint8_t variant;
};

class OptionItems : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        bind();
        // With no strings named, a text reads as its own number: string 101 comes back as "#101",
        // which lets the tests check numbers and not words.
        plant_strings(300, {});
    }
    // Writes the whole table, not just the rows given. Entries past the end of the list get group
    // 99, which no test asks for, so they can never turn into items by accident.
    void plant_table(const std::vector<Option>& options) {
        for (std::uint32_t k = 0; k < O::count; ++k) {
            const Option o = k < options.size() ? options[k] : Option{1, 2, 0, 3, 99, 0};
            const std::uint32_t e = O::at(k);
            write_u16(e + O::clear_text, o.clear_text);
            write_u16(e + O::set_text, o.set_text);
            write_u8(e + O::in_results, o.in_results);
            write_u16(e + O::bit, o.bit);
            write_u16(e + O::group, o.group);
            write_u8(e + O::variant, o.variant);
        }
    }
    std::string text(std::uint32_t i) { return read_cstring(read_u32(panel + P::text(i))); }
    // The routine takes five arguments. Four go in registers and the variant goes on the stack,
    // which is what the second list is for. The result is the index after the last item added.
    std::uint32_t add(std::uint32_t index, std::uint32_t group, std::uint32_t first, std::uint32_t variant) {
        return call_v0(ovl1_func_800B1F18, {index, panel, group, first}, {variant});
    }
    static constexpr std::uint32_t player_word(std::uint32_t i) {
        return ProgressRecord::address + ProgressRecord::unlock_flag_word + 4 * i;
    }
    static constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;
};

TEST_F(OptionItems, TheGroupsEntriesBecomeItemsOfKindFiveWithTheirTextByTheBit) {
    plant_table({{100, 101, 0, 2, 3, 0},     // player word bit 2
                 {110, 111, 1, 5, 3, 0},     // result word bit 5
                 {120, 121, 0, 4, 6, 0},     // another group
                 {130, 131, 0, 7, 3, 1},     // another variant
                 {140, 141, 1, 0, 3, 0},     // bit 0 of the result word: needs the expanded memory
                 {150, 151, 0, 9, 3, 0}});
    // Index 1's word would be the result word itself: indexes 0 and 2 here.
    write_u32(player_word(2), 1u << 2);
    // Bit 9 is set in word 0 but not in word 2. Entry 5 must show its clear text "#150", which
    // proves that the index argument picks the word.
    write_u32(player_word(0), 1u << 9);
    write_u32(result_word, 1u << 5 | 1u << 0);
    write_u8(expanded_memory_flag, 0);
    // The marker 0x77 is no kind the routine writes, so items outside the filled range can be seen
    // to be untouched.
    for (std::uint32_t i = 0; i < P::items_max; ++i) write_u8(panel + P::kind(i), 0x77);
    EXPECT_EQ(add(2, 3, 2, 0), 5u) << "three items from item 2";
    EXPECT_EQ(text(2), "#101");
    EXPECT_EQ(text(3), "#111");
    EXPECT_EQ(text(4), "#150") << "bit 9 of word 2 is clear";
    // An item's action is its entry's index in the table. Entries 2 and 3 fail on group and
    // variant, and entry 4 is held back without the expanded memory, which leaves 0, 1 and 5.
    const std::uint32_t actions[] = {0, 1, 5};
    for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(read_u8(panel + P::kind(2 + j)), O::kind);
        EXPECT_EQ(read_u32(panel + P::action(2 + j)), actions[j]);
    }
    EXPECT_EQ(read_u8(panel + P::kind(1)), 0x77u) << "items before the first stay";
    EXPECT_EQ(read_u8(panel + P::kind(5)), 0x77u);

    // With the expanded memory the bit-0 entry shows, its text by the result word.
    write_u8(expanded_memory_flag, 1);
    // Starting at item 0, entries 0, 1, 4 and 5 now match, so the result is 4 and entry 4 lands on
    // item 2.
    EXPECT_EQ(add(2, 3, 0, 0), 4u);
    EXPECT_EQ(text(2), "#141");
    EXPECT_EQ(read_u32(panel + P::action(2)), 4u);
    // The variant and the low bytes of the arguments.
    EXPECT_EQ(add(0x102, 0x103, 0x100, 0x101), 1u);
    // In low bytes the call asks for index 2, group 3, first item 0 and variant 1. Just entry 3
    // fits, and its bit 7 is clear in word 2, so it shows "#130".
    EXPECT_EQ(text(0), "#130");
}

// Three items from item 5 take 5, 6 and 7 and fill the panel exactly. From item 6 the third would
// be item 8, one past the end, and the program stops with a message naming it.
TEST_F(OptionItems, MoreItemsThanThePanelHoldsStopWithOneLine) {
    plant_table({{100, 101, 0, 1, 3, 0}, {102, 103, 0, 1, 3, 0}, {104, 105, 0, 1, 3, 0}});
    EXPECT_EQ(add(0, 3, 5, 0), 8u) << "three fit from item 5";
    // The statement runs in a child process, so the exit does not end the test run. EXPECT_EXIT
    // matches against stderr, hence the redirection of stdout first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            add(0, 3, 6, 0);
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B1F18: more option items than the panel's eight, item 0x00000008");
}

TEST_F(OptionItems, TheEmptyingClearsTheCountAndTheMaskOnly) {
    write_u8(panel + P::count, 6);
    write_u16(panel + P::mask, 0x3F);
    write_u8(panel + P::cursor, 4);
    call_v0(ovl1_func_800BBA04, {panel});
    EXPECT_EQ(read_u8(panel + P::count), 0u);
    EXPECT_EQ(read_u16(panel + P::mask), 0u);
    EXPECT_EQ(read_u8(panel + P::cursor), 4u);
}

// ---- the fade of the lines and the slots ----

struct FadeCase {
    const char* name;
    // The four switches as they are passed to the routine: fade the slots, fade the lines, include
    // the current slot, leave the other slots alone.
    bool slots, lines, current, leave_others;
    std::vector<bool> faded;  // slot k takes the fade
};
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class LineFade : public MainMenuTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(LineFade, TheSwitchesChooseWhatTakesTheFade) {
    const FadeCase& c = GetParam();
    translated::testing::plant(rdram, {translated::testing::float_datum(MenuLineFade::alpha, 200.0f, "an alpha no other gives"),
                                       translated::testing::float_datum(MenuLineFade::threshold, 2147483648.0f, "2^31")});
    // Group 5 with nothing laid out: each alpha call returns at once, logged.
    write_u32(MenuElementTable::at(P::group), 0x80500000u);
    write_u32(0x80500000u + MenuFontRecord::in_use, 0);
    // Slot 1 is the current one in all cases, so faded[1] follows the current switch and faded[0]
    // and faded[2] follow leave_others.
    write_u8(MenuLineFade::current_slot, 1);
    // An opacity of 9 lies outside any fade used here and marks a slot that was passed over.
    for (std::uint32_t k = 0; k < FrontendSlot::count; ++k) write_float(FrontendSlot::at(k) + FrontendSlot::opacity, 9.0f);
    mips::set_fpr_s(&ctx, 12, 0.5f);
    // Off is passed as 0x100 and on as 0x101 for the slots, so a routine that tested the whole
    // word would fade them in either case. The fade itself goes in the float register set above.
    watched_call(ovl1_func_800BB7C8, {"func_800779E4"},
                 {0xFFFFFF00u, c.slots ? 0x101u : 0x100u, c.lines ? 1u : 0u, c.current ? 1u : 0u}, {c.leave_others ? 1u : 0u});
    const auto alphas = calls_of("func_800779E4");
    if (c.lines) {
        ASSERT_EQ(alphas.size(), 3u);
        // The lines are elements 2, 3 and 4 of the group, and each gets 0.5 * 200 = 100.
        for (std::uint32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(alphas[j].a[0], P::group);
            EXPECT_EQ(alphas[j].a[1], 2 + j);
            EXPECT_EQ(alphas[j].a[2], 100u);
        }
    } else {
        EXPECT_TRUE(alphas.empty());
    }
    for (std::uint32_t k = 0; k < FrontendSlot::count; ++k)
        EXPECT_EQ(read_float(FrontendSlot::at(k) + FrontendSlot::opacity), c.faded[k] ? 0.5f : 9.0f) << "slot " << k;
}

// A slot takes the fade only when the slots switch is on. Then the current slot needs its own
// switch, and the others need leave_others to be off. With slots off, as in LinesOnly, the current
// switch has no effect on them.
INSTANTIATE_TEST_SUITE_P(
    Switches, LineFade,
    ::testing::Values(FadeCase{"LinesOnly", false, true, true, false, {false, false, false}},
                      FadeCase{"SlotsWithoutTheCurrent", true, false, false, false, {true, false, true}},
                      FadeCase{"SlotsWithTheCurrent", true, false, true, false, {true, true, true}},
                      FadeCase{"OnlyTheCurrent", true, true, true, true, {false, true, false}},
                      FadeCase{"NeitherTheCurrentNorTheOthers", true, false, false, true, {false, false, false}}),
    [](const ::testing::TestParamInfo<FadeCase>& i) { return std::string(i.param.name); });

}  // namespace
