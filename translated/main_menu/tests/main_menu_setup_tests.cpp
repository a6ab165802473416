// The main menu's label of the pad layout, against the host's snprintf of
// the same format and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "main_menu/tests/main_menu_fixture.h"
#include "records/game_progress.h"

namespace {

using namespace translated::records;
using main_menu_test::MainMenuTest;

constexpr std::uint32_t buffer = 0x80500000u;
constexpr char format[] = "%s / %s";

struct LabelCase {
    std::uint8_t layout, language;
    const char* first;
    const char* second;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << "layout " << int{c.layout} << ", language " << int{c.language};
}

class Label : public MainMenuTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Label, TheLayoutsTextAndTheFixedTextTakeTheLanguagesOrder) {
    const LabelCase c = GetParam();
    bind();
    plant_strings(200, {{147, "Classic"}, {148, "Swapped"}, {149, "Lefty"}, {150, "Custom"}, {199, "Pad"}});
    translated::testing::plant_name(rdram, MainMenuLabel::format, format);
    write_u8(GameProgress::address + GameProgress::pad_layout, c.layout);
    write_u8(text_language, c.language);
    call_v0(ovl1_func_800BB740, {buffer});
    char expected[64];
    std::snprintf(expected, sizeof expected, format, c.first, c.second);
    EXPECT_EQ(read_cstring(buffer), expected);
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::pad_layout), c.layout) << "the byte is left as it is";
}

// A layout above 3 (a damaged save) reads as the first: text 147 + b would
// be some other text, or none.
INSTANTIATE_TEST_SUITE_P(Layouts, Label,
                         ::testing::Values(LabelCase{0, 0, "Classic", "Pad"}, LabelCase{3, 1, "Custom", "Pad"},
                                           LabelCase{1, 2, "Pad", "Swapped"}, LabelCase{2, 3, "Lefty", "Pad"},
                                           LabelCase{4, 0, "Classic", "Pad"}, LabelCase{52, 2, "Pad", "Classic"},
                                           LabelCase{255, 0, "Classic", "Pad"}));

}  // namespace
