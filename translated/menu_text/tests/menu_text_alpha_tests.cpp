// An element's alpha with the switch between its blended and solid glyphs
// and its visibility in the draw list, and the advance of a texture handle,
// on the planted fonts.
#include <gtest/gtest.h>

#include <vector>

#include "menu_text/tests/menu_text_fixture.h"

using namespace menu_text_test;

namespace {

// Glyphs of an element: the duplicated code's second glyph, two pictures.
const std::vector<int> sample = {0, 5, 3, -1, 7, -4};

// Builds the handles that an element laid out from sample should hold, in the same order, for one
// font and one variant. The tests compare the result with what element_handles reads back after
// the call.
std::vector<std::uint32_t> expected_handles(std::uint32_t id, bool solid) {
    std::vector<std::uint32_t> out;
    for (int g : sample) {
        // Negative entries stand for pictures and count from -1, which leaves 0 free for glyph 0:
        // -1 gives picture 0 and -4 gives picture 3. Pictures take no font id.
        if (g < 0) out.push_back(solid ? MenuTextTest::picture_s(-g - 1) : MenuTextTest::picture_a(-g - 1));
        else out.push_back(solid ? MenuTextTest::handle_s(id, g) : MenuTextTest::handle_a(id, g));
    }
    return out;
}

struct AlphaCase {
    const char* name;
    std::uint32_t font;
    bool solid_before;
    std::uint32_t flags_before;
    std::uint32_t alpha;  // as passed: only the low byte counts
    bool solid_after;
    std::uint32_t flags_after;
    std::uint32_t stored_alpha;
};
// GoogleTest calls this to describe a parameter; without it the struct would be printed as raw
// bytes. The suite passes no name generator, so its tests are numbered and the case name shows
// only through this.
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaSwitch : public MenuTextTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(AlphaSwitch, SwitchesVariantFlagAndAlphaAsTheCaseSays) {
    const AlphaCase& c = GetParam();
    constexpr std::uint32_t i = 7;
    lay_out(c.font, i, sample, c.solid_before, c.flags_before);
    // The upper halves of the font id and the index carry junk that the routine has to drop: the
    // index arrives as 0x00770007 and must still mean slot 7.
    run(func_800779E4, {c.font | 0xABCD0000u, i | 0x00770000u, c.alpha});
    const std::uint32_t e = element_at(c.font, i);
    EXPECT_EQ(element_handles(c.font, i), expected_handles(c.font, c.solid_after));
    // One byte per element slot, 1 for solid and 0 for blended. It has to agree with the handles
    // checked just above.
    EXPECT_EQ(read_u8(font_at(c.font) + MenuFontRecord::variants + i), c.solid_after ? 1 : 0);
    EXPECT_EQ(read_u32(e + MenuTextElement::flags), c.flags_after);
    EXPECT_EQ(read_u8(e + MenuTextElement::alpha), c.stored_alpha);
    // Memory is big-endian, so shifting out the lowest byte of the word at red leaves the three
    // colour bytes, which must still be 0xFFFFFF.
    EXPECT_EQ(read_u32(e + MenuTextElement::red) >> 8, 0xFFFFFFu) << "the colour stays";
}

// Bit 0 of the flags follows the variant: clear (0x12) where a case ends solid, set (0x13) where
// it ends blended, with bits 1 and 4 kept. Only a low byte of 255 asks for solid, so 0x1FF counts
// as 255 and 0x100 as 0. A font without solid glyphs cannot switch, so its 255 is stored as 254.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaSwitch,
    ::testing::Values(AlphaCase{"OpaqueWithoutSolidStaysBlendedAt254", MenuTextTest::no_solid, false, 0x12, 255, false, 0x13, 254},
                      AlphaCase{"OpaqueTurnsSolid", 0, false, 0x13, 0x1FF, true, 0x12, 255},
                      AlphaCase{"OpaqueOnSolidOnlyClearsBitZero", 3, true, 0x13, 255, true, 0x12, 255},
                      AlphaCase{"TranslucentOnBlendedOnlySetsBitZero", 5, false, 0x12, 200, false, 0x13, 200},
                      AlphaCase{"TranslucentOnSolidTurnsBlended", 9, true, 0x12, 200, false, 0x13, 200},
                      AlphaCase{"ZeroOnSolidTurnsBlended", 0, true, 0x12, 0x100, false, 0x13, 0},
                      AlphaCase{"FixedWidthFontSwitchesToo", MenuTextTest::fixed, false, 0x12, 255, true, 0x12, 255}));

TEST_F(MenuTextTest, AnUnregisteredToHandleIsWrittenAsItIs) {
    // The handle tables hold halfwords, so glyph 3's entry lies 6 bytes in.
    write_u16(read_u32(font_at(0) + MenuFontRecord::handles_s) + 2 * 3, MenuFontRecord::no_handle);
    lay_out(0, 0, {3, 1}, false);
    run(func_800779E4, {0, 0, 255});
    // The replacement is copied unchecked and the walk goes on: glyph 3 becomes no_handle, and
    // glyph 1 after it still gets its solid handle.
    EXPECT_EQ(element_handles(0, 0), (std::vector<std::uint32_t>{MenuFontRecord::no_handle, handle_s(0, 1)}));
}

TEST_F(MenuTextTest, TheFirstGlyphWithTheHandleWinsAndAPictureMatchFollowsIt) {
    // Glyph 6's blended handle is also glyph 2's: the element's handle
    // becomes glyph 2's solid one. Glyph 1's solid handle is also the first
    // picture's blended one: the picture's solid handle then replaces it.
    const std::uint32_t a = read_u32(font_at(0) + MenuFontRecord::handles_a);
    const std::uint32_t s = read_u32(font_at(0) + MenuFontRecord::handles_s);
    write_u16(a + 2 * 6, static_cast<std::uint16_t>(handle_a(0, 2)));
    write_u16(s + 2 * 1, static_cast<std::uint16_t>(picture_a(0)));
    lay_out(0, 1, {2, 1}, false);
    run(func_800779E4, {0, 1, 255});
    // A search from the last glyph down would give glyph 6's solid handle first, and without the
    // picture step after the glyph step the second handle would stay picture_a(0).
    EXPECT_EQ(element_handles(0, 1), (std::vector<std::uint32_t>{handle_s(0, 2), picture_s(0)}));
}

TEST_F(MenuTextTest, AnElementNotInUseIsLeftAlone) {
    lay_out(0, 4, sample, false);
    // Every bit but the fourth is set, so only slot 4 counts as not in use.
    write_u32(font_at(0) + MenuFontRecord::in_use, ~(1u << 4));
    give_draw_list(0);
    enter(element_at(0, 4), 3);
    const auto before = read_bytes(element_at(0, 4), MenuTextElement::size);
    run(func_800779E4, {0, 4, 255});
    EXPECT_EQ(read_bytes(element_at(0, 4), MenuTextElement::size), before);
    // The handles lie outside the element's record, behind its pointer, so the byte comparison
    // above does not cover them.
    EXPECT_EQ(element_handles(0, 4), expected_handles(0, false));
    EXPECT_EQ(read_u8(font_at(0) + MenuFontRecord::variants + 4), 0);
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{element_at(0, 4), 3, 0}}));
}

// The variant byte and flag bit 0 depend on alpha and font alone; a switch that skipped them when
// no handle is replaced would fail here.
TEST_F(MenuTextTest, TheVariantByteIsSetEvenWithoutGlyphs) {
    lay_out(0, 2, {}, false);
    run(func_800779E4, {0, 2, 255});
    EXPECT_EQ(read_u8(font_at(0) + MenuFontRecord::variants + 2), 1);
    EXPECT_EQ(read_u32(element_at(0, 2) + MenuTextElement::flags), 0x12u);
}

struct VisibilityCase {
    std::uint32_t alpha;
    bool glyphs;
    std::uint32_t visible;
};
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << "alpha " << c.alpha << (c.glyphs ? " with" : " without") << " glyphs"; }

class AlphaVisibility : public MenuTextTest, public ::testing::WithParamInterface<VisibilityCase> {};

// Element 6 is a neighbour in the same draw list. Its entry must stay hidden, which shows that
// only the entry of the element passed in is changed.
TEST_P(AlphaVisibility, VisibleExactlyWithGlyphsAndAlpha) {
    const VisibilityCase& c = GetParam();
    lay_out(3, 5, c.glyphs ? std::vector<int>{0, 1} : std::vector<int>{}, false);
    lay_out(3, 6, {2}, false);
    give_draw_list(3);
    enter(element_at(3, 6), 1);
    enter(element_at(3, 5), 2);
    // Entered hidden; the opposite first, so that both ways show.
    run(func_800590CC, {list_at, element_at(3, 5), 1 - c.visible});
    run(func_800779E4, {3, 5, c.alpha});
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{element_at(3, 6), 1, 0}, {element_at(3, 5), 2, c.visible}}));
}

// An alpha of 1 is enough to show an element with glyphs, and 255 does not show one without. 0x300
// hides it, because its low byte is 0.
INSTANTIATE_TEST_SUITE_P(Cases, AlphaVisibility,
                         ::testing::Values(VisibilityCase{0, true, 0}, VisibilityCase{1, true, 1}, VisibilityCase{200, true, 1},
                                           VisibilityCase{255, true, 1}, VisibilityCase{0, false, 0},
                                           VisibilityCase{255, false, 0}, VisibilityCase{0x300, true, 0}));

// The element is entered in the list, but the font is never given that list, so the entry stays
// hidden although alpha and glyphs would make it visible.
TEST_F(MenuTextTest, WithoutADrawListOnlyTheElementChanges) {
    lay_out(0, 0, {0}, false);
    enter(element_at(0, 0), 1);
    run(func_800779E4, {0, 0, 255});
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{element_at(0, 0), 1, 0}}));
    EXPECT_EQ(read_u8(element_at(0, 0) + MenuTextElement::alpha), 255);
}

// ---- advance of a handle -----------------------------------------------------

struct AdvanceCase {
    const char* name;
    std::uint32_t font;
    std::uint32_t handle;
    std::int64_t advance;
};
void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class HandleAdvance : public MenuTextTest, public ::testing::WithParamInterface<AdvanceCase> {
protected:
    // The base set-up has to come first, because the lines below read and change the font records
    // it plants.
    void SetUp() override {
        MenuTextTest::SetUp();
        // Glyph 3 of font 5 has no solid texture; font 9's cell is wider than
        // a signed halfword.
        write_u16(read_u32(font_at(5) + MenuFontRecord::handles_s) + 2 * 3, MenuFontRecord::no_handle);
        write_u8(font_at(9) + MenuFontRecord::fixed_width, 1);
        // 0xFFF0 is 65520 unsigned but -16 as a signed halfword, the advance that
        // FixedCellSignExtended expects.
        write_u16(font_at(9) + MenuFontRecord::cell_width, 0xFFF0);
    }
};

TEST_P(HandleAdvance, IsTheGlyphsThenTheSolidPicturesOrZero) {
    const AdvanceCase& c = GetParam();
    set_args({c.font, c.handle | 0x12340000u});
    call_game(func_800797DC);
    // The whole 64-bit register is compared, so a negative advance that was not sign-extended
    // would fail: -3 must not come back as 65533.
    EXPECT_EQ(static_cast<std::int64_t>(ctx.r[mips::v0]), c.advance);
}

// The glyph advances here are 5 plus the glyph's index: glyph 6 gives 11, glyph 2 gives 7. 0xFFFF
// matches the first glyph with an unregistered handle, glyph 3 in font 5 (8) and glyph 0 in the
// font without solid textures (5). Pictures match by their solid handle only.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleAdvance,
    ::testing::Values(AdvanceCase{"BlendedGlyph", 0, MenuTextTest::handle_a(0, 6), 11},
                      AdvanceCase{"SolidGlyph", 3, MenuTextTest::handle_s(3, 2), 7},
                      AdvanceCase{"FixedWidthIsTheCell", MenuTextTest::fixed, MenuTextTest::handle_s(1, 4), 10},
                      AdvanceCase{"FixedCellSignExtended", 9, MenuTextTest::handle_a(9, 0), -16},
                      AdvanceCase{"SolidPicture", 0, MenuTextTest::picture_s(4), 24},
                      AdvanceCase{"SolidPictureSigned", 0, MenuTextTest::picture_s(2), -3},
                      AdvanceCase{"BlendedPictureOnly", 0, MenuTextTest::picture_a(4), 0},
                      AdvanceCase{"UnknownHandle", 0, 0x7777, 0},
                      AdvanceCase{"AnotherFontsGlyph", 0, MenuTextTest::handle_a(3, 1), 0},
                      AdvanceCase{"UnregisteredIsTheFirstUnregisteredGlyph", 5, 0xFFFF, 8},
                      AdvanceCase{"UnregisteredWithoutSolidIsTheFirstGlyph", MenuTextTest::no_solid, 0xFFFF, 5},
                      AdvanceCase{"EmptyFontHasOnlyPictures", MenuTextTest::empty, MenuTextTest::picture_s(0), 20},
                      AdvanceCase{"EmptyFontGlyphHandle", MenuTextTest::empty, MenuTextTest::handle_a(4, 0), 0}));

}  // namespace
