// The menu page builder over planted fonts and a numbered string table:
// each page's items, kinds, actions, cursor, mask and base y, fields a page
// leaves to the previous one, and pages that would hang or read at 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "main_menu/main_menu.h"
#include "main_menu/tests/main_menu_fixture.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/game_progress.h"
#include "text/text.h"
#include "records/main_menu.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using P = MenuPanel;
using D = MenuPageData;

// Runs the menu page builder ovl1_func_800B0D04 on planted memory and checks what it writes into
// the single panel at this address. Each test plants the records its page depends on, such as
// flags, option entries or the language, then calls build and reads the panel back through the
// accessors. SetUp clears the panel once per test, so a second build in one test starts from the
// fields the first one left. Most table texts are single letters derived from their numbers, so a
// letter hints at which number an item took.
constexpr std::uint32_t panel = P::address;

class Pages : public menu_text_test::MenuTextTest {
protected:
    void SetUp() override {
        MenuTextTest::SetUp();
        // A count of 300 lets in the whole number list in strings, whose highest entry is 243.
        // Tests that need special texts or a shorter table call strings again after this.
        strings(300);
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        // The two scales differ so that an item's scale shows which of them the builder read: page
        // 11's item 2 must come out at 0.75, not 1.
        translated::testing::plant(rdram, {float_datum(D::item_scale, 1.0f, "plain"), float_datum(D::shadow_x, 4.0f, "distinct"),
                                           float_datum(D::choice_scale, 0.75f, "distinct")});
        plant_name(rdram, D::blank, "");
        plant_name(rdram, D::previous_mark, "A");
        plant_name(rdram, D::next_mark, "B");
        plant_name(rdram, D::pair_format, "%s%s");
        // The builder leaves the kind of a blank item as it finds it, so the panel has to start
        // from known bytes for the kind checks to mean anything.
        for (std::uint32_t b = 0; b < P::size; ++b) write_u8(panel + b, 0);
    }
    // Texts "A".."F" by number, so that each lays out in the planted fonts.
    void strings(std::uint32_t count, std::vector<std::pair<std::uint32_t, std::string>> texts = {}) {
        // The size is taken before the loop appends defaults, so the search below compares only
        // with the caller's texts.
        const std::size_t given = texts.size();
        for (std::uint32_t n : {182u, 183u, 184u, 190u, 192u, 193u, 195u, 196u, 197u, 198u, 200u, 201u, 202u, 203u, 204u, 207u, 210u, 211u, 241u, 242u, 243u, 142u, 143u, 144u, 150u, 151u}) {
            bool named = false;
            for (std::size_t k = 0; k < given; ++k) named |= texts[k].first == n;
            // A number the caller has named keeps the caller's text, even an empty one, and
            // numbers at or past count are dropped. The letter is 'A' plus the remainder by 6: 182
            // leaves 2 and gives "C", 190 leaves 4 and gives "E". Numbers six apart share a
            // letter, so 184 is "E" as well.
            if (n < count && !named) texts.push_back({n, std::string(1, static_cast<char>('A' + n % 6))});
        }
        main_menu_test::plant_string_table(rdram, count, texts);
    }
    // The page is the first argument and the flags the third. The call must return the panel's own
    // address, which is checked on each build.
    void build(std::uint32_t page, std::uint32_t flags = 0) { EXPECT_EQ(run(ovl1_func_800B0D04, {page, 0, flags}), panel); }
    void plant_name_at(std::uint32_t at, const std::string& name) { translated::testing::plant_name(rdram, at, name); }
    std::uint32_t count() const { return read_u8(panel + P::count); }
    std::uint32_t cursor() const { return read_u8(panel + P::cursor); }
    std::uint32_t kind(std::uint32_t i) const { return read_u8(panel + P::kind(i)); }
    std::string text(std::uint32_t i) const { return read_cstring(read_u32(panel + P::text(i))); }
    // Coordinates are 16-bit signed values. Without the cast, page 2's y of -10, stored as 0xFFF6,
    // would read as 65526.
    std::int32_t y_of(std::uint32_t i) const { return static_cast<std::int16_t>(read_u16(panel + P::y(i))); }
    std::int32_t base() const { return static_cast<std::int16_t>(read_u16(panel + P::base_y)); }
};

TEST_F(Pages, PageZeroHasItsTwoItemsAndTheCursorOnTheFirst) {
    build(0);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(text(0), "C");  // 182
    EXPECT_EQ(text(1), "D");  // 183
    EXPECT_EQ(kind(0), 1u);
    EXPECT_EQ(read_u32(panel + P::action(1)), 2u);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::x(0))), -156);
    EXPECT_EQ(cursor(), 0u);
    // Bit i of the mask stands for item i, so two items with texts give binary 11.
    EXPECT_EQ(read_u16(panel + P::mask), 0x3u);
    EXPECT_EQ(base(), 165);
    EXPECT_EQ(read_u8(panel + P::back_target), 0u);
}

TEST_F(Pages, PageEightWithTheFirstEntryLeavesItemZeroBlankAndUnselectable) {
    write_u8(GalleryEntry::shown, 0);
    write_u16(GalleryEntry::at(0) + GalleryEntry::title, 190);
    write_u16(GalleryEntry::at(0) + GalleryEntry::title_x, 7);
    // 0xFF names no item of a three-item page, so the cursor falls to the first selectable one,
    // which is item 1 because item 0 is blank.
    write_u8(D::gallery_cursor, 0xFF);
    build(8);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(kind(0), 0u);
    EXPECT_EQ(cursor(), 1u);
    // The entry's title_x of 7 arrives in the panel as 135, which is 128 more.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::title_x)), 135);
    // The stored cursor names a non-empty item: it is taken.
    write_u8(D::gallery_cursor, 2);
    build(8);
    EXPECT_EQ(text(2), "B");
    EXPECT_EQ(cursor(), 2u);
    // One naming the blank item, or no item of the page, is not.
    write_u8(D::gallery_cursor, 0);
    build(8);
    EXPECT_EQ(cursor(), 1u);
    // 40 lies past the page's three items and must be turned down just like the blank item 0.
    write_u8(D::gallery_cursor, 40);
    build(8);
    EXPECT_EQ(cursor(), 1u);
}

TEST_F(Pages, PageTwoKeepsTheKindThePreviousPageLeftOnItsBlankItem) {
    write_u32(GameProgress::address + GameProgress::second_flags, 0);
    // 9 is planted before the build so that a kind left alone can be told from one the builder
    // cleared to 0.
    write_u8(panel + P::kind(3), 9);
    build(2);
    EXPECT_EQ(count(), 8u);
    EXPECT_EQ(text(3), "");
    EXPECT_EQ(kind(3), 9u) << "left as it was";
    EXPECT_EQ(read_u16(panel + P::mask) & 0x8, 0u);
    EXPECT_EQ(base(), 30);
    EXPECT_EQ(y_of(4), -10);
    EXPECT_EQ(y_of(7), -10 + 18) << "the last item, with a text, sits lower";
    // Sets bits 19 and 20 together. Item 2 then takes text 241, and the layout changes too: the
    // base goes from 30 to 20 and item 4's y from -10 to 20.
    write_u32(GameProgress::address + GameProgress::second_flags, 0x180000);
    build(2);
    EXPECT_EQ(text(2), "B");  // 241
    EXPECT_EQ(kind(2), 26u);
    EXPECT_EQ(base(), 20);
    EXPECT_EQ(y_of(4), 20);
}

TEST_F(Pages, PageNineLeavesItsLastItemOffWithBitThree) {
    build(9, 0x8);
    EXPECT_EQ(count(), 3u);
    // 0xF7 is the low byte with all bits but bit 3 set, so the fourth item's return shows that
    // none of those other bits removes it.
    build(9, 0xF7);
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(kind(3), 25u);
}

TEST_F(Pages, PageTenTitlesWithTwoTextsAndStartsOnItsSecondItem) {
    build(10);
    // 190 leaves remainder 4 and 193 leaves 1, hence "E" and "B", joined by the pair format with
    // nothing between them.
    EXPECT_EQ(read_cstring(read_u32(panel + P::title)), "EB");  // 190, 193
    EXPECT_EQ(cursor(), 1u);
    EXPECT_EQ(base(), 85);
}

TEST_F(Pages, TheLastItemSitsLowerOnlyWithAText) {
    build(4);
    EXPECT_EQ(y_of(0), 250 + 18);
    // Naming 184 with an empty text stops strings from giving it the default "E". The page's only
    // item is then blank and loses the extra 18 in y.
    strings(300, {{184, ""}});
    build(4);
    EXPECT_EQ(y_of(0), 250);
}

TEST_F(Pages, APageWithoutSelectableItemsEndsTheSearchWithTheCursorOnZero) {
    // Texts from 184 on lie beyond the table: the blank text, nothing read at 0.
    strings(184);
    build(4);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(read_u16(panel + P::mask), 0u);
    EXPECT_EQ(cursor(), 0u);
}

TEST_F(Pages, PageSixTakesTheOptionItemsOfItsGroupAfterItsThreeItems) {
    // Group 99 matches no page built here, so stray table contents cannot add items. Entry 2 alone
    // is then moved to group 6.
    for (std::uint32_t k = 0; k < MenuOption::count; ++k) write_u16(MenuOption::at(k) + MenuOption::group, 99);
    const std::uint32_t e = MenuOption::at(2);
    write_u16(e + MenuOption::clear_text, 150);
    write_u16(e + MenuOption::set_text, 151);
    write_u8(e + MenuOption::in_results, 0);
    // The bit is 3 while the entry's index is 2, so the action of 2 expected below follows the
    // index and not the bit.
    write_u16(e + MenuOption::bit, 3);
    write_u16(e + MenuOption::group, 6);
    write_u8(e + MenuOption::variant, 0);
    build(6);
    // Three fixed items, the one option item at index 3, a blank at 4, and the items of kinds 15
    // and 25 make seven. ASSERT stops the test here, since the indices below mean nothing with
    // another count.
    ASSERT_EQ(count(), 7u);
    EXPECT_EQ(kind(2), 23u);
    EXPECT_EQ(kind(3), MenuOption::kind);
    EXPECT_EQ(read_u32(panel + P::action(3)), 2u);
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(kind(5), 15u);
    EXPECT_EQ(kind(6), 25u);
    EXPECT_EQ(read_u8(panel + P::back_target), 2u);
}

TEST_F(Pages, PageSevenShowsTheCodeTemplatesCopy) {
    write_bytes(D::code_template, std::vector<std::uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'A', 'B', 0});
    build(7);
    ASSERT_EQ(count(), 4u);
    // Compares addresses: the item must point at the copy in code_text, not at the template, and
    // the next check reads the copied characters.
    EXPECT_EQ(read_u32(panel + P::text(0)), D::code_text);
    EXPECT_EQ(read_cstring(D::code_text), "ABCDEFAB");
    EXPECT_EQ(kind(0), 20u);
    EXPECT_EQ(y_of(2), 142);
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::x(3))), -4);
    EXPECT_EQ(y_of(3), 165);
    EXPECT_EQ(kind(3), 19u);
}

TEST_F(Pages, PagesElevenToThirteen) {
    build(11);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(read_u32(panel + P::action(1)), 13u);
    EXPECT_EQ(read_float(panel + P::scale(2)), 0.75f);
    EXPECT_EQ(read_u8(panel + P::back_target), 11u);

    plant_name_at(0x80580000u, "FEED");
    // The string pointers lie 8 bytes apart, so index 3 is found at offset 24, and value_index
    // below selects it.
    write_u32(D::value_strings + 8 * 3, 0x80580000u);
    write_u8(D::value_index, 3);
    build(12);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(read_cstring(D::value_text), "FEED");
    EXPECT_EQ(kind(0), 28u);
    EXPECT_EQ(kind(1), 30u);
    EXPECT_EQ(kind(2), 29u);
    EXPECT_EQ(cursor(), 2u);

    build(13);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(read_u32(panel + P::action(0)), 11u);
    EXPECT_EQ(read_u8(panel + P::back_target), 13u);
}

TEST_F(Pages, APageAboveThirteenStopsWithOneLine) {
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(ovl1_func_800B0D04, {14, 0, 0});
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800B0D04: no menu page 0x0000000E");
}


// Page 1: four items whose texts the current profile's texts (standing in)
// write after the items are made, then the profile page's places.
class ProfilePage : public main_menu_test::WithProfileTexts<Pages> {
protected:
    void SetUp() override {
        WithProfileTexts::SetUp();
        // 188 and 189 are not in the default list, so page 1's title and last item need them named
        // here. This must follow the base SetUp, which plants a table without them.
        strings(300, {{188, "AB"}, {189, "BA"}});
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(D::profile_name_scale, 1.25f, "distinct"),
                                           float_datum(D::profile_scale, 0.625f, "distinct")});
    }
};

TEST_F(ProfilePage, PageOneTakesTheCurrentProfilesTextsIntoItsFirstFourItems) {
    const std::vector<std::uint32_t> texts = profile_texts();
    build(1);
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(read_u8(panel + P::back_target), 1u);
    EXPECT_EQ(read_cstring(read_u32(panel + P::title)), "AB");
    EXPECT_EQ(base(), -35);
    const std::int32_t place[5][2] = {{0, 140}, {0, 135}, {-70, 187}, {70, 151}, {0, 159}};
    const std::uint32_t kinds[5] = {3, 0, 0, 0, 9};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        // The fifth item is not a profile text; it takes text 189, checked after the loop.
        if (i < 4) { EXPECT_EQ(read_u32(panel + P::text(i)), texts[i]); }
        EXPECT_EQ(kind(i), kinds[i]);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(panel + P::x(i))), place[i][0]);
        EXPECT_EQ(y_of(i), place[i][1]);
    }
    EXPECT_EQ(text(4), "BA");
    EXPECT_EQ(read_float(panel + P::scale(0)), 1.25f);
    for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(read_float(panel + P::scale(i)), 0.625f) << i;
    // Items 1 to 3 have kind 0 and are still in the mask, because a bit follows from the item
    // having a text, not from its kind.
    EXPECT_EQ(read_u16(panel + P::mask), 0x1Fu);
}

TEST_F(ProfilePage, AnEmptyProfileTextLeavesItsItemOutOfTheMask) {
    // The mask is made from the texts the profile routine wrote, not from
    // what the items held before.
    write_cstring(FrontendSlot::at((profile_slot + 1) % 3) + FrontendSlot::name, "");
    // Item 2 starts with the non-empty text 184. A mask made before the profile texts were written
    // would keep its bit and give 0x1F; made afterwards it drops bit 2 and gives 0x1B.
    write_u32(panel + P::text(2), run(func_8004D09C, {184}));
    build(1);
    EXPECT_EQ(read_u16(panel + P::mask), 0x1Bu);
}


TEST_F(Pages, PageThreeLabelsTheLanguageAndOffersTheStandardOnlyWhereItApplies) {
    for (std::uint32_t k = 0; k < MenuOption::count; ++k) write_u16(MenuOption::at(k) + MenuOption::group, 99);
    plant_name_at(D::label_format, "%s-%s");
    write_u8(text_language, 1);
    // The language texts are 16-bit numbers, so language 1 is read at byte offset 2.
    write_u16(D::language_texts + 2, 203);
    for (std::uint8_t standard : {1, 0}) {
        SCOPED_TRACE(int{standard});
        write_u8(tv_index, standard);
        // Planted again on each pass, as the first build sets this kind to 1 and the second pass
        // would otherwise find that instead of 12.
        write_u8(panel + P::kind(0), 12);
        build(3);
        EXPECT_EQ(read_u8(panel + P::back_target), 2u);
        EXPECT_EQ(read_cstring(read_u32(panel + P::title)), "E");  // 196
        EXPECT_EQ(base(), 40);
        EXPECT_EQ(read_cstring(D::label_text), "C-F") << "text 200, then the language's text 203";
        EXPECT_EQ(count(), 3u) << "no option item of group 3 in the table";
        if (standard == 1) {
            EXPECT_EQ(text(0), "C");  // 200
            EXPECT_EQ(kind(0), 1u);
            EXPECT_EQ(read_u32(panel + P::action(0)), 9u);
        } else {
            EXPECT_EQ(text(0), "");
            EXPECT_EQ(kind(0), 12u) << "a blank item keeps its kind";
        }
        EXPECT_EQ(text(1), "D");  // 201
        EXPECT_EQ(kind(1), 14u);
        EXPECT_EQ(text(2), "E");  // 184
        EXPECT_EQ(kind(2), 25u);
    }
}

TEST_F(Pages, PageFiveTitlesWithThePadLayoutLabel) {
    // Neither 149 nor 199 is in the default list. Two different letters in each make the order of
    // the joined halves visible.
    strings(300, {{149, "AB"}, {199, "CD"}});
    write_u8(GameProgress::address + GameProgress::pad_layout, 2);
    // Languages 0 and 2 put the same two texts in opposite orders: the layout's text comes first
    // for 0 and second for 2.
    for (const auto& [language, title] : {std::pair<std::uint8_t, const char*>{0, "ABCD"}, {2, "CDAB"}}) {
        SCOPED_TRACE(int{language});
        write_u8(text_language, language);
        build(5);
        EXPECT_EQ(read_u32(panel + P::title), D::label_text);
        EXPECT_EQ(read_cstring(D::label_text), title) << "the layout's text 147 + 2 and text 199";
        EXPECT_EQ(read_u8(panel + P::back_target), 2u);
        EXPECT_EQ(base(), -90);
        EXPECT_EQ(count(), 1u);
        EXPECT_EQ(text(0), "E");  // 184
        EXPECT_EQ(kind(0), 25u);
        EXPECT_EQ(y_of(0), 265 + 18) << "with a text the last item sits lower";
    }
}

}  // namespace
