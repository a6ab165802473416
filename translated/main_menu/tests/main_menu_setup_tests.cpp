// The main menu's label of the pad layout, against the host's snprintf of
// the same format and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "main_menu/tests/main_menu_fixture.h"
#include "main_menu/tests/sound_record_image.h"
#include "records/game_progress.h"
#include "records/speech_queue.h"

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

// The sound set-up over a data slot that already holds file 1: the calls
// in their order and the effect record's bytes as Python packs them over a
// record whose untouched bytes keep their marks.
class SoundSetUp : public MainMenuTest {};

TEST_F(SoundSetUp, FillsTheEffectRecordAndHandsItOver) {
    bind();
    for (std::uint32_t i = 0; i < DataSlot::count; ++i) write_u32(DataSlot::at(i) + DataSlot::key, 0xFFFFFFFFu);
    write_u32(DataSlot::at(0) + DataSlot::key, MainMenuSound::data_file);
    write_u32(main_job_id, 0x17);
    for (std::uint32_t i = 0; i < sizeof sound_record_image; ++i)
        write_u8(MainMenuSound::effect + i, static_cast<std::uint8_t>(0xA5 ^ i));
    watched_call(ovl1_func_800BB4D8, {"func_8005B368", "func_8005AFCC", "func_8008D91C", "func_8008DF84"}, {});
    const auto& log = stand_ins.log();
    ASSERT_EQ(log.size(), 5u);
    const std::vector<std::vector<std::uint32_t>> expected = {
        {1}, {0x17, 1}, {127, 50, 254}, {120, 50, 253}, {MainMenuSound::effect}};
    const char* names[] = {"func_8005B368", "func_8005AFCC", "func_8008D91C", "func_8008D91C", "func_8008DF84"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].name, names[i]);
        for (std::size_t a = 0; a < expected[i].size(); ++a) EXPECT_EQ(log[i].a[a], expected[i][a]) << log[i].name << " a" << a;
    }
    for (std::uint32_t i = 0; i < sizeof sound_record_image; ++i)
        EXPECT_EQ(read_u8(MainMenuSound::effect + i), sound_record_image[i]) << "byte +" << i;
}

}  // namespace
