// The layout of strings into an element of the planted fonts (proportional
// font 0: W 12, letter spacing 1, space adjustment -2, a line 16 + 2 rows,
// advances 5 + glyph; fixed-width font 1: W 10), every byte class, tab
// stops, word wrap with the break it leaves in the string, centring and
// right alignment by line, the front end's indent routine; then the scaling
// of a laid-out element about its box.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "menu_text/tests/menu_text_fixture.h"

using namespace menu_text_test;

namespace {

// A front-end routine the indent word can name: a0 the line's y, v0 its x.
constexpr std::uint32_t indent_routine = 0x800EFFF0u;
constexpr translated::testing::RegisterUse indent_reads[] = {{translated::testing::reg_a0, "the line's y (s16)"}};
constexpr translated::testing::RegisterUse indent_sets[] = {{translated::testing::reg_v0, "the line's first x"}};
constexpr translated::testing::StandInContract indent_contract{
    indent_routine, "a line-indent routine", translated::section_overlay0, indent_reads, 0, indent_sets};

// One placed glyph as read back from an element. The defaulted equality compares handle, x and y,
// so whole layouts can be checked as vectors, order included.
struct Glyph {
    std::uint32_t handle;
    std::int32_t x, y;
    bool operator==(const Glyph&) const = default;
};
// GoogleTest finds this by argument lookup when a comparison fails. The stream goes back to
// decimal after the handle, otherwise the coordinates would print in hex too.
void PrintTo(const Glyph& g, std::ostream* os) { *os << "{0x" << std::hex << g.handle << std::dec << " @ " << g.x << ", " << g.y << "}"; }

// A test sets options() and tabs() first, because the layout call reads them; lay() then writes
// the string, prepares element 2, calls func_80077E78 and returns what the element holds.
class Layout : public MenuTextTest {
protected:
    // The two addresses lie 0x400 bytes apart, so a test string may take up to 1023 characters and
    // its terminator before it runs into the tab stops.
    static constexpr std::uint32_t string_at = 0x80670000u, tabs_at = 0x80670400u;
    static constexpr std::uint32_t font = 0;

    void add_stand_ins(translated::testing::StandIns& s) override {
        // The first x of a line: 3 + its y.
        s.add({"indent", indent_routine, translated::section_overlay0, 0, {}, {}, {},
               [](std::uint8_t*, translated::testing::StandInRegisters& regs) {
                   // The low half of a0 is taken as signed before 3 is added, so a line at y 18
                   // starts at x 21. The sum is then sign-extended to the width of the register.
                   regs.set_v0(mips::sx32(static_cast<std::uint32_t>(3 + static_cast<std::int16_t>(regs.a(0) & 0xFFFF))));
               }},
              indent_contract);
    }
    // Every test starts with no flag set and both widths at 320. The indent routine is planted
    // here too, but TheIndentRoutineGivesEveryLinesFirstX has to set the indent flag to see it
    // used.
    void SetUp() override {
        MenuTextTest::SetUp();
        options(0, 320, 320);
        write_u32(MenuLayout::indent_callback, indent_routine);
        // Picture j gets the offset pair (j, -j), two signed halves in 4 bytes. Different values
        // for each picture and axis show up a swapped pair or a wrong index; picture 2 holds 2 and
        // 0xFFFE.
        for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
            write_u16(MenuPictures::offsets + 4 * j, static_cast<std::uint16_t>(j));
            write_u16(MenuPictures::offsets + 4 * j + 2, static_cast<std::uint16_t>(-static_cast<std::int32_t>(j)));
        }
    }
    // Each call replaces all three values. Flags that are wanted together have to be passed in one
    // call, and a later call drops the flags of an earlier one.
    void options(std::uint32_t flags, std::uint32_t width, std::uint32_t wrap) {
        write_u8(MenuLayout::flags, static_cast<std::uint8_t>(flags));
        write_u16(MenuLayout::align_width, static_cast<std::uint16_t>(width));
        write_u16(MenuLayout::wrap_limit, static_cast<std::uint16_t>(wrap));
    }
    // The stops are signed 16-bit values in one table at tabs_at. A second call overwrites that
    // table, even when it is made for another font.
    void tabs(std::uint32_t id, const std::vector<std::int16_t>& stops) {
        for (std::size_t k = 0; k < stops.size(); ++k) write_u16(tabs_at + 2 * static_cast<std::uint32_t>(k), static_cast<std::uint16_t>(stops[k]));
        write_u32(font_at(id) + MenuFontRecord::tab_stops, tabs_at);
        write_u16(font_at(id) + MenuFontRecord::tab_count, static_cast<std::uint16_t>(stops.size()));
    }
    // Element 2 of the font as the lay-out accessor prepares it.
    std::uint32_t prepare(std::uint32_t id) {
        // The elements of a font share two areas, each element owning capacity entries. A handle
        // takes 2 bytes and a position 4, so element 2 starts 2 * 2 * capacity and 4 * 2 *
        // capacity bytes in.
        const std::uint32_t r = font_at(id), e = element_at(id, 2);
        write_u32(e + MenuTextElement::handles, read_u32(r + MenuFontRecord::handles) + 2 * 2 * capacity);
        write_u32(e + MenuTextElement::positions, read_u32(r + MenuFontRecord::positions) + 4 * 2 * capacity);
        return e;
    }
    // x and y are the position of the element and do not enter the glyph coordinates: with the
    // defaults 7 and 9 the first glyph still comes back at (0, 0).
    std::vector<Glyph> lay(const std::string& s, std::uint32_t id = font, std::uint32_t x = 7, std::uint32_t y = 9) {
        write_cstring(string_at, s);
        const std::uint32_t e = prepare(id);
        // The four argument registers are taken by font, element, capacity and string, so x and y
        // follow on the stack.
        set_stack_arg(0, x);
        set_stack_arg(1, y);
        set_args({id, e, capacity, string_at});
        call_game(func_80077E78);
        return glyphs_of(e);
    }
    // Reads as many slots as the element's own count says. Positions are sign-extended from 16
    // bits, since alignment and picture offsets can make them negative.
    std::vector<Glyph> glyphs_of(std::uint32_t e) const {
        std::vector<Glyph> out;
        const std::uint32_t h = read_u32(e + MenuTextElement::handles), p = read_u32(e + MenuTextElement::positions);
        for (std::uint32_t k = 0; k < read_u16(e + MenuTextElement::glyph_count); ++k) {
            out.push_back({read_u16(h + 2 * k), static_cast<std::int16_t>(read_u16(p + 4 * k)),
                           static_cast<std::int16_t>(read_u16(p + 4 * k + 2))});
        }
        return out;
    }
};

// The solid handle of font 0's glyph g, as new layouts take them.
std::uint32_t s(std::uint32_t g) { return MenuTextTest::handle_s(0, g); }

// ---- the byte classes -------------------------------------------------------------

TEST_F(Layout, AnEmptyStringPlacesNothingAndSetsThePosition) {
    // Both coordinates have to be cut to their signed low halves: 0xFFFFFFF6 gives -10, and
    // 0x12340020 drops its upper half and gives 32.
    EXPECT_TRUE(lay("", font, 0xFFFFFFF6u, 0x12340020u).empty());
    const std::uint32_t e = element_at(font, 2);
    EXPECT_EQ(read_u16(e + MenuTextElement::glyph_count), 0u);
    EXPECT_EQ(read_float(e + MenuTextElement::x), -10.0f);
    EXPECT_EQ(read_float(e + MenuTextElement::y), 32.0f);
}

// A string and the glyphs it must place, in storage order. The name also becomes the suffix of the
// test's name, so it has to be a valid identifier part and unique among the cases.
struct ClassCase {
    const char* name;
    std::string text;
    std::vector<Glyph> glyphs;  // of font 0
};
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ByteClasses : public Layout, public ::testing::WithParamInterface<ClassCase> {};

// Sums behind the expected values: A moves the pen 5 + 1 = 6, a space 12 + 1 - 2 = 11, a control
// or unmapped code 12 + 1 = 13. A line feed returns to x 0 and goes down 16 + 2 = 18; a tilde also
// returns to x 0 but goes down 1.
TEST_P(ByteClasses, PlaceTheirGlyphsAndMoveThePen) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(lay(c.text), c.glyphs);
}

// A advances 5, B 6, C 7, D 9 (glyph 4); W 12, spacing 1, space -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteClasses,
    ::testing::Values(
        ClassCase{"SpaceAdvancesCellPlusSpacingPlusAdjustment", "A B", {{s(0), 0, 0}, {s(1), 6 + 11, 0}}},
        ClassCase{"TheFirstGlyphOfACodeIsTaken", "AA", {{s(0), 0, 0}, {s(0), 6, 0}}},
        ClassCase{"ControlCodesAdvanceACell", "A\x07\x08\x0B\x1F" "B", {{s(0), 0, 0}, {s(1), 6 + 4 * 13, 0}}},
        ClassCase{"UnmappedCodesAdvanceACell", "A\x80" "zB", {{s(0), 0, 0}, {s(1), 6 + 2 * 13, 0}}},
        ClassCase{"LineFeedStepsTheLine", "AB\nC", {{s(0), 0, 0}, {s(1), 6, 0}, {s(2), 0, 18}}},
        ClassCase{"TildeStepsOneRow", "A~D", {{s(0), 0, 0}, {s(4), 0, 1}}},
        ClassCase{"TabsWithoutStopsDoNothing", "A\tB", {{s(0), 0, 0}, {s(1), 6, 0}}},
        // Picture j: its solid handle at the pen plus (j, -j); advance 20 + j (picture 2: -3).
        ClassCase{"PicturesTakeTheirSolidHandleAndOffset",
                  std::string("\x01\x02\x03") + "A",
                  {{0x3000, 0, 0}, {0x3001, 21 + 1, -1}, {0x3002, 21 + 22 + 2, -2}, {s(0), 21 + 22 - 2, 0}}}),
    [](const ::testing::TestParamInfo<ClassCase>& i) { return std::string(i.param.name); });

TEST_F(Layout, FixedWidthFontsAdvanceTheCellAndBlendedFontsTakeTheirAHandles) {
    // The fixed-width font moves 10 + 1 = 11 for each digit, whatever the glyph's own advance. The
    // second font keeps the proportional steps, and its handles come from the other set.
    EXPECT_EQ(lay("012", fixed), (std::vector<Glyph>{{handle_s(fixed, 0), 0, 0}, {handle_s(fixed, 1), 11, 0}, {handle_s(fixed, 2), 22, 0}}));
    EXPECT_EQ(lay("AB", no_solid), (std::vector<Glyph>{{handle_a(no_solid, 0), 0, 0}, {handle_a(no_solid, 1), 6, 0}}));
}

// A tab sets x to a stop instead of adding to it. The third tab of the line finds no third stop
// and uses 80 again, so the pen goes back from 87 and C lands on B. After the line feed the count
// restarts, and E is at 40.
TEST_F(Layout, TabStopsRepeatTheLastStopAndALineFeedStartsOver) {
    tabs(font, {40, 80});
    EXPECT_EQ(lay("\tA\tB\tC\nD\tE"),
              (std::vector<Glyph>{{s(0), 40, 0}, {s(1), 80, 0}, {s(2), 80, 0}, {s(4), 0, 18}, {s(6), 40, 18}}));
}

TEST_F(Layout, TheIndentRoutineGivesEveryLinesFirstX) {
    options(MenuLayout::indent, 320, 320);
    EXPECT_EQ(lay("A\nB~C"), (std::vector<Glyph>{{s(0), 3, 0}, {s(1), 3 + 18, 18}, {s(2), 3 + 19, 19}}));
    // One call for each line, the first included, each made with the new y: 0, then 18 (0x12)
    // after the line feed, then 19 (0x13) after the tilde.
    EXPECT_EQ(stand_ins.trace(1), (std::vector<std::string>{"indent(0x0)", "indent(0x12)", "indent(0x13)"}));
}

TEST_F(Layout, GlyphsPastTheCapacityAreNotStoredButThePenMoves) {
    // Element 3's slots follow element 2's in the shared areas.
    const std::uint32_t next = read_u32(font_at(font) + MenuFontRecord::handles) + 2 * 3 * capacity;
    // A marker in the first handle slot of element 3, planted before the layout. A handle stored
    // past the end of element 2's share would overwrite it.
    write_u16(next, 0xBEEF);
    std::string text(capacity + 2, 'B');
    text.push_back('\n');
    text.push_back('A');
    const std::vector<Glyph> g = lay(text);
    EXPECT_EQ(g.size(), capacity);
    // B moves the pen 6 + 1 = 7, so glyph k stands at 7 * k and the last one kept is number
    // capacity - 1, on the first line. The two further Bs and the A after the line feed leave no
    // entry.
    EXPECT_EQ(g.back(), (Glyph{s(1), 7 * static_cast<std::int32_t>(capacity - 1), 0}));
    EXPECT_EQ(read_u16(next), 0xBEEFu) << "the next element's first slot is untouched";
}

// ---- word wrap ---------------------------------------------------------------------

TEST_F(Layout, WrapMovesTheWholeWordAndLeavesALineFeedInTheString) {
    options(MenuLayout::wrap, 320, 20);
    // A 0..6, B 6..13, space to 24, C 24..32: past 20, so "CD" moves.
    EXPECT_EQ(lay("AB CD"), (std::vector<Glyph>{{s(0), 0, 0}, {s(1), 6, 0}, {s(2), 0, 18}, {s(4), 8, 18}}));
    // The break replaces the space in place, so the string keeps its length.
    EXPECT_EQ(read_cstring(string_at), "AB\nCD") << "the caller's string keeps the break";
}

// B ends at 24, within the limit of 30, and the second space takes the pen to 35. Of the two
// spaces, the later one becomes the line feed.
TEST_F(Layout, WrapBreaksAtTheLastSpaceAndCountsPicturesAsGlyphs) {
    options(MenuLayout::wrap, 320, 30);
    // "A B" fits; picture 0 (advance 20) at 35 ends past 30: it and "C" move.
    EXPECT_EQ(lay(std::string("A B \x01") + "C"),
              (std::vector<Glyph>{{s(0), 0, 0}, {s(1), 17, 0}, {0x3000, 0, 18}, {s(2), 21, 18}}));
    EXPECT_EQ(read_cstring(string_at), std::string("A B\n\x01") + "C");
}

TEST_F(Layout, AWordWithNoSpaceBeforeItOnItsLineIsNotWrapped) {
    // The three letters reach 6 + 7 + 8 = 21, past the limit of 10. With no space to turn into a
    // break, the line runs over and the string stays as it was.
    options(MenuLayout::wrap, 320, 10);
    EXPECT_EQ(lay("ABC").size(), 3u);
    EXPECT_EQ(read_cstring(string_at), "ABC");
    // The space of the line before does not take the word of this one:
    // "A B" ends at 24, "CDE" at 30.
    options(MenuLayout::wrap, 320, 25);
    // CDE ends at 8 + 10 + 12 = 30, past 25, but its own line has no space. If the space of the
    // first line still counted, the text would become "A\nB\nCDE".
    EXPECT_EQ(lay("A B\nCDE"), (std::vector<Glyph>{{s(0), 0, 0}, {s(1), 17, 0}, {s(2), 0, 18}, {s(4), 8, 18}, {s(6), 18, 18}}));
    EXPECT_EQ(read_cstring(string_at), "A B\nCDE");
}

// ---- alignment ---------------------------------------------------------------------

struct AlignCase {
    const char* name;
    std::uint32_t flags, width;
    // An empty list leaves the font without tab stops. Otherwise the stops put a glyph at a chosen
    // x, so that the right edge of its line is known.
    std::vector<std::int16_t> stops;
    std::string text;
    std::vector<std::int32_t> x;
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public Layout, public ::testing::WithParamInterface<AlignCase> {};

// The right edge of a line is its last glyph's x plus advance, without letter spacing. Right
// alignment shifts the line by width - edge, centring by half of that: (320 - 100) / 2 = 110 takes
// 95 to 205.
TEST_P(Alignment, MovesEachLineByItsRightEdge) {
    const AlignCase& c = GetParam();
    options(c.flags, c.width, 320);
    if (!c.stops.empty()) tabs(font, c.stops);
    std::vector<std::int32_t> x;
    for (const Glyph& g : lay(c.text)) x.push_back(g.x);
    EXPECT_EQ(x, c.x);
}

// Halves are cut toward zero: width 0 and edge 5 give -2, not -3. In the two-line case the edges
// are 12 and 7, so the shifts are 154 and 156. In the last case A ends at 85 and moves 235, while
// B ends at 46 and moves 274.
INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(
        // A (advance 5) at 95: the right edge is 100.
        AlignCase{"CentredBy110", MenuLayout::centre, 320, {95}, "\tA", {205}},
        AlignCase{"RightAlignedBy220", MenuLayout::right, 320, {95}, "\tA", {315}},
        AlignCase{"CentringWins", MenuLayout::centre | MenuLayout::right, 320, {95}, "\tA", {205}},
        AlignCase{"NoAlignmentFlag", MenuLayout::wrap, 320, {95}, "\tA", {95}},
        AlignCase{"HalfRoundsTowardZero", MenuLayout::centre, 0, {}, "A", {-2}},
        AlignCase{"EveryLineByItsOwnEdge", MenuLayout::centre, 320, {}, "AB\nC", {154, 160, 156}},
        // The second glyph lies left of the first: a line of its own.
        AlignCase{"AGlyphLeftOfItsPredecessorStartsALine", MenuLayout::right, 320, {80, 40}, "\tA\tB", {315, 314}}),
    [](const ::testing::TestParamInfo<AlignCase>& i) { return std::string(i.param.name); });

// ---- through the lay-out accessor ---------------------------------------------------

TEST_F(Layout, TheAccessorLaysOutIntoTheElementsOwnSlotsAndShowsItWhenItHasGlyphs) {
    give_draw_list(font);
    enter(element_at(font, 5), 1);
    const std::uint32_t r = font_at(font), e = element_at(font, 5);
    write_cstring(string_at, "BA");
    set_stack_arg(0, 4);
    set_args({font, string_at, 5, 30});
    call_game(func_80079A70);
    EXPECT_EQ(glyphs_of(e), (std::vector<Glyph>{{s(1), 0, 0}, {s(0), 7, 0}}));
    // Element 5 must point 5 * capacity entries into each shared area, which the accessor works
    // out itself; here prepare() is not called.
    EXPECT_EQ(read_u32(e + MenuTextElement::handles), read_u32(r + MenuFontRecord::handles) + 2 * 5 * capacity);
    EXPECT_EQ(read_u32(e + MenuTextElement::positions), read_u32(r + MenuFontRecord::positions) + 4 * 5 * capacity);
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{e, 1, 1}}));
    // Spaces and a line feed move the pen but place no glyph, so a string that is not empty still
    // hides the element. The list keeps its entry, and its last value goes from 1 to 0.
    write_cstring(string_at, " \n ");
    set_args({font, string_at, 5, 30});
    call_game(func_80079A70);
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{e, 1, 0}})) << "no glyphs: hidden";
}

// ---- scaling ---------------------------------------------------------------------------

class Scaling : public Layout {
protected:
    void SetUp() override {
        Layout::SetUp();
        // The expected values below use the same 0.5 and 1.0, as the box anchor and as the scale
        // that shifts nothing. They have to change together with these two.
        write_float(MenuScaling::anchor, 0.5f);
        write_float(MenuScaling::unit, 1.0f);
    }
    // Element 2 laid out with the string, its origin (ox, oy), then scaled by s.
    void scale(const std::string& text, float s, std::int16_t ox, std::int16_t oy) {
        // The layout comes first, since the scaling measures the box from the placed glyphs. The
        // origin pair of element 2 is at 4 * 2 = 8 bytes into the table, x before y.
        lay(text);
        write_u16(font_at(font) + MenuFontRecord::origins + 8, static_cast<std::uint16_t>(ox));
        write_u16(font_at(font) + MenuFontRecord::origins + 10, static_cast<std::uint16_t>(oy));
        // The scale follows two integer arguments, so it travels in a general register as the bit
        // pattern of the float.
        set_args({font, 2, std::bit_cast<std::uint32_t>(s)});
        call_game(func_80077CA4);
    }
};

TEST_F(Scaling, KeepsTheBoxCentreWhereItIsAtScaleOne) {
    // "AB\nC": x from 0 to 12 (B at 6, advance 6), glyph height 14, last y 18.
    const float width = 12.0f, height = 14.0f + 18.0f, min_x = 0.0f;
    // For s = 0.5 the element moves to x = 100 + 6 * 0.5 = 103 and y = -20 + 0.5 * 0.5 * 32 = -12.
    // Scale 1 moves nothing; scale 0 puts the element on the box centre, (106, -4).
    for (const float s : {1.0f, 0.5f, 2.0f, 1.25f, 0.0f}) {
        SCOPED_TRACE(s);
        scale("AB\nC", s, 100, -20);
        const std::uint32_t e = element_at(font, 2);
        EXPECT_EQ(read_float(e + MenuTextElement::scale_x), s);
        EXPECT_EQ(read_float(e + MenuTextElement::scale_y), s);
        const float x = 100.0f + (0.5f * width + min_x) * (1.0f - s);
        const float y = -20.0f + 0.5f * (1.0f - s) * height;
        // These comparisons are exact, so the order of the float operations in the expected values
        // matters. The centre checks further down allow for rounding.
        EXPECT_EQ(read_float(e + MenuTextElement::x), x);
        EXPECT_EQ(read_float(e + MenuTextElement::y), y);
        EXPECT_EQ(f0(), 0.5f * (1.0f - s) * height) << "the shift given to y, for the caller";
        // The centre of the scaled box, drawn at the element plus offset x scale.
        EXPECT_FLOAT_EQ(x + (min_x + width / 2) * s, 100.0f + width / 2);
        EXPECT_FLOAT_EQ(y + (height / 2) * s, -20.0f + height / 2);
    }
}

TEST_F(Scaling, TheBoxStartsAtTheLeftmostGlyph) {
    tabs(font, {30, 10});
    // B at 30..36, C at 10..17: min 10, max 36.
    scale("\tB\tC", 2.0f, 0, 0);
    // The width is 36 - 10 = 26, so x becomes (13 + 10) * -1 = -23. Without the leftmost x in the
    // sum it would be -13. One line of height 14 gives y = -7.
    EXPECT_EQ(read_float(element_at(font, 2) + MenuTextElement::x), (0.5f * 26.0f + 10.0f) * (1.0f - 2.0f));
    EXPECT_EQ(read_float(element_at(font, 2) + MenuTextElement::y), 0.5f * (1.0f - 2.0f) * 14.0f);
}

TEST_F(Scaling, AnElementWithoutGlyphsIsLeftAsItIs) {
    lay("");
    const std::uint32_t e = element_at(font, 2);
    const std::vector<std::uint8_t> before = read_bytes(e, MenuTextElement::size);
    set_args({font, 2, std::bit_cast<std::uint32_t>(2.0f)});
    // f0 starts at 3, so a return that leaves the register alone cannot pass for a shift of 0.
    mips::set_fpr_s(&ctx, 0, 3.0f);
    call_game(func_80077CA4);
    EXPECT_EQ(read_bytes(e, MenuTextElement::size), before);
    EXPECT_EQ(f0(), 0.0f) << "no shift";
}

}  // namespace
