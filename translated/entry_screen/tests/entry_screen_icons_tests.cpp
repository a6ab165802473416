// The icon layout: the entry's state flags choose which icons show and the
// layout row, its availability flags their colours. The flags come from the
// front end's own routines, over a planted mission group and progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "entry_screen/tests/entry_screen_fixture.h"
#include "records/game_progress.h"

namespace {

using namespace entry_screen_test;
using S = PictureSprite;
using D = EntryScreenData;

constexpr float x_divisor = 4.0f, x_offset = 30.5f, x_scale = 1.25f, x_scale2 = 0.75f, y_offset = 12.5f, y_divisor = 3.0f;
constexpr std::uint32_t available = 0x11223344u, unavailable = 0x55667788u;
constexpr std::int16_t unset_position = 0x5A5A;

class IconLayout : public EntryScreenTest {
protected:
    void SetUp() override {
        EntryScreenTest::SetUp();
        write_float(D::icon_x_divisor, x_divisor);
        write_float(D::icon_x_offset, x_offset);
        write_float(D::icon_x_scale, x_scale);
        write_float(D::icon_x_scale2, x_scale2);
        write_float(D::icon_y_offset, y_offset);
        write_float(D::icon_y_divisor, y_divisor);
        write_u32(D::available_colour, available);
        write_u32(D::unavailable_colour, unavailable);
        // Every row's pairs apart from each other's; the word before the
        // table (where row -1 would lie) the scales'.
        for (std::uint32_t r = 0; r < 8; ++r)
            for (std::uint32_t k = 0; k < 8; ++k) {
                const std::uint32_t at = D::icon_layout + D::layout_row_size * r + 4 * k;
                write_u16(at, static_cast<std::uint16_t>(hx(r, k)));
                write_u16(at + 2, static_cast<std::uint16_t>(hy(r, k)));
            }
        plant_list();
        for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
            poison(EntryScreen::icon_sprite(i), S::size, 0);
            write_float(EntryScreen::icon_sprite(i) + S::x, -1.0f);
            write_float(EntryScreen::icon_sprite(i) + S::y, -1.0f);
            write_u16(EntryScreen::icon_position(i), static_cast<std::uint16_t>(unset_position));
            write_u16(EntryScreen::icon_position(i) + 2, static_cast<std::uint16_t>(unset_position));
            enter(EntryScreen::icon_sprite(i), 10);
        }
        // Mission 3 is cut to one option by the front end: the tests use 0.
        write_u32(cutscene_sequence_table + cutscene_sequence_variant, 0);
    }
    static std::int16_t hx(std::uint32_t r, std::uint32_t k) { return static_cast<std::int16_t>(-300 + 37 * r + 11 * k); }
    static std::int16_t hy(std::uint32_t r, std::uint32_t k) { return static_cast<std::int16_t>(150 - 19 * r - 7 * k); }
    // The group of mission 0, and how far the play has reached.
    void plant_mission(std::uint8_t group, std::uint8_t reached) {
        write_u8(cutscene_sequence_table + cutscene_sequence_variant, group);
        write_u8(GamePlayState::address + GamePlayState::missions_reached, reached);
    }
    void lay_out() {
        set_args({list_at, 0x300});  // only the low byte names the entry
        call(vantor::get_function(0x800A28FC));
    }
    std::uint32_t colour_of(std::uint32_t i) const {
        std::uint32_t c = 0;
        for (std::uint32_t b = 0; b < 4; ++b) c = c << 8 | read_u8(EntryScreen::icon_sprite(i) + S::red + b);
        return c;
    }
    std::vector<std::uint32_t> shown_icons() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i)
            if (shown(EntryScreen::icon_sprite(i)) == 1) out.push_back(i);
        return out;
    }
};

// Group 0 gives the three options that open with progress (icons 0, 2, 3);
// reached 5 makes options 0 and 2 available, not 3.
TEST_F(IconLayout, ThreeIconsTakeRowTwosFirstPairsInOrderAndTheirAvailabilitysColours) {
    plant_mission(0, 5);
    lay_out();
    EXPECT_EQ(shown_icons(), (std::vector<std::uint32_t>{0, 2, 3}));
    const std::uint32_t icons[3] = {0, 2, 3};
    for (std::uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(icons[k]);
        const std::uint32_t s = EntryScreen::icon_sprite(icons[k]);
        const float x = (static_cast<float>(hx(2, k)) / x_divisor - x_offset) * x_scale * x_scale2;
        const float y = static_cast<float>(hy(2, k)) / y_divisor - y_offset;
        EXPECT_EQ(read_float(s + S::x), x);
        EXPECT_EQ(read_float(s + S::y), y);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(EntryScreen::icon_position(icons[k]))), static_cast<std::int16_t>(std::trunc(x)));
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(EntryScreen::icon_position(icons[k]) + 2)), static_cast<std::int16_t>(std::trunc(y)));
    }
    EXPECT_EQ(colour_of(0), available);
    EXPECT_EQ(colour_of(2), available);
    EXPECT_EQ(colour_of(3), unavailable);
    for (std::uint32_t i : {1u, 4u, 5u, 6u, 7u, 8u}) {
        EXPECT_EQ(shown(EntryScreen::icon_sprite(i)), 0) << i;
        EXPECT_EQ(colour_of(i), unavailable) << i;
        EXPECT_EQ(read_float(EntryScreen::icon_sprite(i) + S::x), -1.0f) << "a hidden icon keeps its place " << i;
        EXPECT_EQ(read_u16(EntryScreen::icon_position(i)), static_cast<std::uint16_t>(unset_position)) << i;
    }
}

// Group 8 is the flag bit 8 alone: no icon of 0..7, and icon 8's own bit
// is not an icon's.
TEST_F(IconLayout, TheFlagBitEightAloneShowsNoIconAndReadsNoRow) {
    plant_mission(8, 0);
    lay_out();
    EXPECT_TRUE(shown_icons().empty());
    for (std::uint32_t i = 0; i < EntryScreen::icon_count; ++i) {
        EXPECT_EQ(shown(EntryScreen::icon_sprite(i)), 0) << i;
        EXPECT_EQ(read_u16(EntryScreen::icon_position(i)), static_cast<std::uint16_t>(unset_position)) << i;
    }
}

TEST_F(IconLayout, AGroupPastTheIconsShowsNone) {
    plant_mission(9, 0);
    lay_out();
    EXPECT_TRUE(shown_icons().empty());
    EXPECT_EQ(colour_of(8), unavailable);
}

// The unlocks that give every mission options 0x20 and 0x40 give two
// icons, both available: row 1.
TEST_F(IconLayout, TwoUnlockedOptionsTakeRowOne) {
    plant_mission(9, 0);
    write_u32(ProgressRecord::address + ProgressRecord::unlock_flag_word, unlock_option_20 | unlock_option_40);
    lay_out();
    EXPECT_EQ(shown_icons(), (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(read_float(EntryScreen::icon_sprite(6) + S::y), static_cast<float>(hy(1, 1)) / y_divisor - y_offset);
    EXPECT_EQ(colour_of(5), available);
    EXPECT_EQ(colour_of(6), available);
}

}  // namespace
