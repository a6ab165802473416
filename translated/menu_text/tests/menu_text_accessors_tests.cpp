// The reset of the text state and each accessor on the planted fonts, with
// the layout itself and a recording indent routine of the front end's kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "aesk_testing/translated/stand_in_contracts.h"
#include "aesk_testing/translated/stand_ins.h"
#include "menu_text/menu_text_fonts.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/addresses.h"

using namespace menu_text_test;

namespace {

// A front-end routine the indent word can name: a0 the line's y, v0 its x.
constexpr std::uint32_t indent_routine = 0x800EFFF0u;
constexpr translated::testing::RegisterUse indent_reads[] = {{translated::testing::reg_a0, "the line's y (s16)"}};
constexpr translated::testing::RegisterUse indent_sets[] = {{translated::testing::reg_v0, "the line's first x"}};
constexpr translated::testing::StandInContract indent_contract{
    indent_routine, "a line-indent routine", translated::section_overlay0, indent_reads, 0, indent_sets};

class Accessors : public MenuTextTest {
protected:
    void add_stand_ins(translated::testing::StandIns& s) override {
        s.add({"indent", indent_routine, translated::section_overlay0, 0, {}, {0x0001FFF6u}, {}, {}}, indent_contract);
    }
    std::uint32_t string_at = 0x80670000u;
    // Reads one word of a font's element table, a game address that is 0 when the element is not
    // made.
    std::uint32_t element_word(std::uint32_t id, std::uint32_t i) const { return read_u32(font_at(id) + MenuFontRecord::elements + 4 * i); }
};

// ---- the reset ---------------------------------------------------------------

TEST_F(Accessors, TheResetClearsEveryFontsStateAndKeepsItsDescription) {
    // What the reset must leave alone, copied for each font after the test has planted its own
    // values, so that the comparison covers those too.
    struct Kept {
        std::vector<std::uint8_t> description, origins;
        std::uint32_t capacity, tabs, variant;
    };
    std::vector<Kept> kept;
    for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) {
        const std::uint32_t r = font_at(id);
        write_u16(r + MenuFontRecord::origins + 4 * 3, 0x1234);
        write_u16(r + MenuFontRecord::tab_count, 7);
        // Twenty bits, one for each element, as bit 6 stands for element 6 in the layout test
        // below.
        write_u32(r + MenuFontRecord::in_use, 0xFFFFF);
        write_u32(r + MenuFontRecord::tab_stops, 0x80670000u);
        write_u32(r + MenuFontRecord::draw_list, list_at);
        for (std::uint32_t i = 0; i < MenuFontRecord::element_slots; ++i) write_u8(r + MenuFontRecord::variants + i, 1);
        // The 80 bytes are twenty pairs of halfwords, the x and y origin of each element.
        kept.push_back({read_bytes(r, MenuFontRecord::description_size), read_bytes(r + MenuFontRecord::origins, 80),
                        read_u16(r + MenuFontRecord::capacity), read_u16(r + MenuFontRecord::tab_count),
                        read_u8(r + MenuFontRecord::layout_variant)});
    }
    // Puts other options in place first. Without this, the 1, 320 and 320 expected at the end
    // could be there already and would prove nothing about the reset.
    run(func_80079BA0, {0x1E, 100, 200});
    run(func_800798CC, {});
    for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) {
        const std::uint32_t r = font_at(id);
        SCOPED_TRACE(id);
        for (std::uint32_t f : {MenuFontRecord::char_map, MenuFontRecord::handles_a, MenuFontRecord::handles_s, MenuFontRecord::in_use,
                                MenuFontRecord::positions, MenuFontRecord::handles, MenuFontRecord::draw_list, MenuFontRecord::tab_stops})
            EXPECT_EQ(read_u32(r + f), 0u) << "field " << f;
        EXPECT_EQ(read_u16(r + MenuFontRecord::element_count), 0u);
        for (std::uint32_t i = 0; i < MenuFontRecord::element_slots; ++i) {
            EXPECT_EQ(element_word(id, i), 0u);
            EXPECT_EQ(read_u8(r + MenuFontRecord::variants + i), 0u);
        }
        EXPECT_EQ(read_u8(r + MenuFontRecord::key_letter), 'A' + id);
        EXPECT_EQ(read_bytes(r, MenuFontRecord::description_size), kept[id].description);
        EXPECT_EQ(read_bytes(r + MenuFontRecord::origins, 80), kept[id].origins);
        EXPECT_EQ(read_u16(r + MenuFontRecord::capacity), kept[id].capacity);
        // The tab count stays at the planted 7 although the address of the tab stops is cleared,
        // so after a reset the count alone does not mean that there are stops.
        EXPECT_EQ(read_u16(r + MenuFontRecord::tab_count), kept[id].tabs);
        EXPECT_EQ(read_u8(r + MenuFontRecord::layout_variant), kept[id].variant);
    }
    // One letter is spelled out, so that the check does not rest on the loop's formula alone.
    EXPECT_EQ(read_u8(font_at(3) + MenuFontRecord::key_letter), 'D');
    EXPECT_EQ(read_u8(MenuLayout::flags), 1u);
    EXPECT_EQ(read_u16(MenuLayout::align_width), 320u);
    EXPECT_EQ(read_u16(MenuLayout::wrap_limit), 320u);
}

// ---- fonts and elements --------------------------------------------------------

TEST_F(Accessors, UnloadingForgetsMapHandlesAndElementsInUse) {
    write_u32(font_at(5) + MenuFontRecord::in_use, 0x5);
    // The whole record is compared, not just the four cleared words, so a write to any other field
    // of the font fails the test as well.
    const auto before = read_bytes(font_at(5), MenuFontRecord::size);
    // The upper half of the argument is noise: 0xFFFF0005 must still mean font 5.
    run(func_80079960, {0xFFFF0005u});
    auto expected = before;
    for (std::uint32_t f : {MenuFontRecord::char_map, MenuFontRecord::handles_a, MenuFontRecord::handles_s, MenuFontRecord::in_use})
        for (std::uint32_t b = 0; b < 4; ++b) expected[f + b] = 0;
    EXPECT_EQ(read_bytes(font_at(5), MenuFontRecord::size), expected);
    // 0x305 and 0x303 differ from 5 and 3 only above the low byte. The second lookup also shows
    // that unloading font 5 left font 3 with its map.
    EXPECT_EQ(run(func_8007998C, {0x305}), 0u) << "the map of an unloaded font, the id's low byte";
    EXPECT_EQ(run(func_8007998C, {0x303}), read_u32(font_at(3) + MenuFontRecord::char_map));
}

TEST_F(Accessors, ElementLookupsByIndexAndByByteRecord) {
    // Both arguments carry noise in the upper half; what counts is font 9 and element 0x13, which
    // is 19.
    EXPECT_EQ(run(func_800799B0, {0x10009, 0x20013}), element_at(9, 19));
    const std::uint32_t ref = 0x80670100u;
    // base 3, font 5, offset 4: element 7; offset - base + 1 = 2.
    write_bytes(ref, std::vector<std::uint8_t>{3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 4});
    // Byte 0 is the base, byte 8 the font and byte 9 the offset. The sum 3 + 4 gives element 7,
    // and the 0xEE filler between them would lead elsewhere if it were used.
    EXPECT_EQ(run(func_80079C64, {ref}), element_at(5, 7));
    EXPECT_EQ(run(func_80079C9C, {ref}), element_at(5, 2));
    write_u8(ref, 4);  // equal: element 1
    // With base and offset both 4 the result is 4 - 4 + 1 = 1, so this lookup counts from 1 and
    // not from 0.
    EXPECT_EQ(run(func_80079C9C, {ref}), element_at(5, 1));
    EXPECT_EQ(run(func_80079C58, {ref}), 1u);
    // Only byte 1 changes between the two calls, from 0xEE to 0, and the answer goes from 1 to 0:
    // any nonzero value there has to come back as 1.
    write_u8(ref + 1, 0);
    EXPECT_EQ(run(func_80079C58, {ref}), 0u);
}

TEST_F(Accessors, TheDrawListGetsTheElementsInIndexOrderOnce) {
    write_u16(font_at(3) + MenuFontRecord::element_count, 3);
    // The priority is 0x105 and the entries below expect 5, so only its low byte may be used.
    run(func_800799E0, {3, 0x105});
    EXPECT_TRUE(list_entries().empty()) << "no draw list, nothing entered";
    give_draw_list(3);
    // A foreign entry of the same priority is already in the list, which shows where the elements
    // go among their equals.
    enter(0x80123456u, 5);
    run(func_800799E0, {3, 0x105});
    // Each new entry goes before the first of equal priority.
    const std::vector<Entry> entered = {{element_at(3, 2), 5, 0}, {element_at(3, 1), 5, 0}, {element_at(3, 0), 5, 0}, {0x80123456u, 5, 0}};
    EXPECT_EQ(list_entries(), entered);
    // Neither the order nor the priority may change: a second call with 9 must not enter the
    // elements again or move them from 5.
    run(func_800799E0, {3, 9});
    EXPECT_EQ(list_entries(), entered) << "entering again keeps the list";
}

TEST_F(Accessors, LayingOutSetsTheElementAndLaysTheStringOutInItsOwnSlots) {
    write_cstring(string_at, "ABC");
    give_draw_list(MenuTextTest::no_solid);
    enter(element_at(MenuTextTest::no_solid, 6), 2);
    // Planted as 1 so that the 0 expected below must have been written by the layout.
    write_u8(font_at(MenuTextTest::no_solid) + MenuFontRecord::variants + 6, 1);
    set_stack_arg(0, 0x1234FFF0u);  // y -16
    // The element and x carry noise in their upper halves: 0x30006 is element 6 and 0xABCD0028 is
    // x 40. The y comes on the stack, and its low half 0xFFF0 is -16.
    set_args({MenuTextTest::no_solid, string_at, 0x30006, 0xABCD0028u});
    call_game(func_80079A70);
    const std::uint32_t r = font_at(MenuTextTest::no_solid), e = element_at(MenuTextTest::no_solid, 6);
    EXPECT_EQ(read_u32(r + MenuFontRecord::in_use), 1u << 6);
    EXPECT_EQ(read_u8(r + MenuFontRecord::variants + 6), 0u);
    // Element 6 starts after six slots of capacity glyphs, at 2 bytes for each handle and 4 for
    // each offset pair. A wrong stride would run into another element's glyphs.
    EXPECT_EQ(read_u32(e + MenuTextElement::handles), read_u32(r + MenuFontRecord::handles) + 2 * 6 * capacity);
    EXPECT_EQ(read_u32(e + MenuTextElement::positions), read_u32(r + MenuFontRecord::positions) + 4 * 6 * capacity);
    // One bit more than the 0x12 that a font with solid glyphs gets in the next test.
    EXPECT_EQ(read_u32(e + MenuTextElement::flags), 0x13u) << "drawn blended without solid glyphs";
    EXPECT_EQ(read_u16(r + MenuFontRecord::origins + 4 * 6), 0x28u);
    EXPECT_EQ(read_u16(r + MenuFontRecord::origins + 4 * 6 + 2), 0xFFF0u);
    // The entry was made hidden with priority 2. The layout must show it, the final 1, and leave
    // its priority as it was.
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{e, 2, 1}}));
    // The font takes its blended glyphs; slot 6 of the shared areas holds them.
    const std::uint32_t id = MenuTextTest::no_solid;
    EXPECT_EQ(element_handles(id, 6), (std::vector<std::uint32_t>{handle_a(id, 0), handle_a(id, 1), handle_a(id, 2)}));
    const std::uint32_t positions = read_u32(r + MenuFontRecord::positions) + 4 * 6 * capacity;
    EXPECT_EQ(read_u16(positions + 4), 6u) << "B after A's advance 5 and the letter spacing 1";
    EXPECT_EQ(read_u16(positions + 6), 0u);
    // The origins hold the raw halfwords, while the element holds the same position as floats,
    // after sign extension.
    EXPECT_EQ(read_u32(e + MenuTextElement::x), std::bit_cast<std::uint32_t>(40.0f));
    EXPECT_EQ(read_u32(e + MenuTextElement::y), std::bit_cast<std::uint32_t>(-16.0f));
    EXPECT_TRUE(stand_ins.log().empty()) << "no indent asked for";
}

TEST_F(Accessors, LayingOutAnEmptyStringHidesTheElementAndKeepsSolidFontsFlags) {
    write_cstring(string_at, "");
    give_draw_list(0);
    enter(element_at(0, 0), 1);
    // The element is shown first, so the 0 expected in the list means that the layout hid it and
    // not that it was never on.
    run(func_800590CC, {list_at, element_at(0, 0), 1});
    set_stack_arg(0, 3);
    set_args({0, string_at, 0, 0xFFFF});
    call_game(func_80079A70);
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{element_at(0, 0), 1, 0}}));
    EXPECT_EQ(read_u8(font_at(0) + MenuFontRecord::variants), 1u);
    EXPECT_EQ(read_u32(element_at(0, 0) + MenuTextElement::flags), 0x12u);
    EXPECT_EQ(read_u16(element_at(0, 0) + MenuTextElement::glyph_count), 0u);
    // The x of 0xFFFF is read as a signed halfword, hence -1 and not 65535.
    EXPECT_EQ(read_u32(element_at(0, 0) + MenuTextElement::x), std::bit_cast<std::uint32_t>(-1.0f));
    EXPECT_EQ(read_u32(element_at(0, 0) + MenuTextElement::y), std::bit_cast<std::uint32_t>(3.0f));
}

TEST_F(Accessors, ColourTouchesOnlyRedGreenAndBlue) {
    const std::uint32_t rgb = 0x80670200u;
    write_bytes(rgb, std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x40});
    // Red, green, blue and alpha share this word, with alpha in the low byte. The 0x7F must
    // survive, and the fourth source byte, 0x40, must not be copied over it.
    write_u32(element_at(9, 4) + MenuTextElement::red, 0xFFFFFF7Fu);
    run(func_80079BC8, {9, 4, rgb});
    EXPECT_EQ(read_u32(element_at(9, 4) + MenuTextElement::red), 0x1020307Fu);
}

// ---- layout options, tabs, typewriter ------------------------------------------------

TEST_F(Accessors, OptionsIndentRoutineAndTabStops) {
    // Each option is cut to its field: 0x1234 to the byte 0x34, 0xABCD0140 to 0x140, and
    // 0xFFFF8000 to 0x8000.
    run(func_80079BA0, {0x1234, 0xABCD0140u, 0xFFFF8000u});
    EXPECT_EQ(read_u8(MenuLayout::flags), 0x34u);
    EXPECT_EQ(read_u16(MenuLayout::align_width), 0x140u);
    EXPECT_EQ(read_u16(MenuLayout::wrap_limit), 0x8000u);
    run(func_80079BBC, {0x800B1234u});
    EXPECT_EQ(read_u32(MenuLayout::indent_callback), 0x800B1234u);
    // The count goes in as 300, which is 0x12C. Only the low byte, 0x2C or 44, is kept, although
    // the field is a halfword.
    run(func_80079C0C, {5, 0x80670300u, 300});
    EXPECT_EQ(read_u32(font_at(5) + MenuFontRecord::tab_stops), 0x80670300u);
    EXPECT_EQ(read_u16(font_at(5) + MenuFontRecord::tab_count), 44u);
    // Taking the stops away clears the count too, unlike the reset of all fonts, which keeps it.
    run(func_80079C34, {5});
    EXPECT_EQ(read_u32(font_at(5) + MenuFontRecord::tab_stops), 0u);
    EXPECT_EQ(read_u16(font_at(5) + MenuFontRecord::tab_count), 0u);
}

TEST_F(Accessors, TheTypewriterStateSwitchesOnceAndIsIdleOnlyWithBothFlagsClear) {
    const std::uint32_t box = 0x80680000u;
    struct Case {
        std::uint8_t scrolling, revealing;
        std::uint32_t idle;
        std::uint8_t scrolling_after, revealing_after;
        std::uint32_t timer_after;
    };
    // A box not yet scrolling gets its flag set and its reveal and timer cleared, so a running
    // reveal is cut short. A box already scrolling keeps everything, even a set revealing flag and
    // the timer's 77, so asking again cannot restart the current line's wait.
    const Case cases[] = {{0, 0, 1, 1, 0, 0}, {0, 1, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 77}, {1, 1, 0, 1, 1, 77}};
    for (const Case& c : cases) {
        write_u8(box + MenuTypewriterBox::scrolling_out, c.scrolling);
        write_u8(box + MenuTypewriterBox::revealing, c.revealing);
        write_u32(box + MenuTypewriterBox::timer, 77);
        // Has to run before the switch below, which sets scrolling_out and would make every box
        // busy.
        EXPECT_EQ(run(func_80079D10, {box}), c.idle) << int(c.scrolling) << int(c.revealing);
        run(func_80079CF0, {box});
        EXPECT_EQ(read_u8(box + MenuTypewriterBox::scrolling_out), c.scrolling_after);
        EXPECT_EQ(read_u8(box + MenuTypewriterBox::revealing), c.revealing_after);
        EXPECT_EQ(read_u32(box + MenuTypewriterBox::timer), c.timer_after);
    }
}

// ---- glyph lookups -------------------------------------------------------------

struct LookupCase {
    const char* name;
    GeneratedFunction* routine;
    std::uint32_t font, code;
    std::uint32_t result;
};
// Lets a failing case print its name in place of the bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class GlyphLookups : public Accessors, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(GlyphLookups, FindTheFirstGlyphOfTheCode) {
    const LookupCase& c = GetParam();
    // Adds noise above the low half of the font and above the low byte of the code. All cases must
    // give the same result as without it.
    EXPECT_EQ(run(c.routine, {c.font | 0x7FFF0000u, c.code | 0x100u}), c.result);
}

// The two handle lookups answer 0xFFFF for a missing glyph, but the advance lookup answers 0,
// which adds nothing to a line. The blended lookup takes the low codes 1 to 6 as pictures, code 4
// being picture 3, even in a font with no glyphs; code 7 is no picture. The solid lookup has no
// such rule and finds code 4 in the font's own table.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphLookups,
    ::testing::Values(LookupCase{"SolidOfCodeFour", func_80079D28, 3, 4, MenuTextTest::handle_s(3, 3)},
                      LookupCase{"BlendedOfCodeFourIsThePicture", func_80079D9C, 3, 4, MenuTextTest::picture_a(3)},
                      LookupCase{"BlendedOfCodeOne", func_80079D9C, 0, 1, MenuTextTest::picture_a(0)},
                      LookupCase{"BlendedOfCodeSix", func_80079D9C, MenuTextTest::empty, 6, MenuTextTest::picture_a(5)},
                      LookupCase{"BlendedOfCodeSeven", func_80079D9C, 0, 7, 0xFFFF},
                      LookupCase{"DuplicatedSolid", func_80079D28, 5, 'A', MenuTextTest::handle_s(5, 0)},
                      LookupCase{"DuplicatedBlended", func_80079D9C, 5, 'A', MenuTextTest::handle_a(5, 0)},
                      LookupCase{"DuplicatedAdvance", func_80079E58, 5, 'A', MenuTextTest::advance(0)},
                      LookupCase{"SolidOfE", func_80079D28, 0, 'E', MenuTextTest::handle_s(0, 6)},
                      LookupCase{"SolidNotRegistered", func_80079D28, MenuTextTest::no_solid, 'F', 0xFFFF},
                      LookupCase{"BlendedOfF", func_80079D9C, MenuTextTest::no_solid, 'F', MenuTextTest::handle_a(2, 7)},
                      LookupCase{"AdvanceOfFixedWidthIsItsByte", func_80079E58, MenuTextTest::fixed, '3', MenuTextTest::advance(3)},
                      LookupCase{"MissingSolid", func_80079D28, 0, 'Z', 0xFFFF},
                      LookupCase{"MissingBlended", func_80079D9C, 0, 'Z', 0xFFFF},
                      LookupCase{"MissingAdvance", func_80079E58, 0, 'Z', 0},
                      LookupCase{"EmptySolid", func_80079D28, MenuTextTest::empty, 'A', 0xFFFF},
                      LookupCase{"EmptyBlended", func_80079D9C, MenuTextTest::empty, 'A', 0xFFFF},
                      LookupCase{"EmptyAdvance", func_80079E58, MenuTextTest::empty, 'A', 0}));

// The first glyph of a code at every place a code table may start within a
// 16-byte block and every size around the blocks' edges, N when none: the
// bytes just before and after the table hold the code asked for and must not
// count. A table may end at RDRAM's last byte or just before it.
TEST_F(Accessors, TheFirstGlyphOfACodeIsFoundWhereverTheTableLiesAndHoweverLong) {
    const std::uint32_t r = font_at(0);
    // The seed is fixed, so every run uses the same tables and a failure can be repeated.
    std::mt19937 gen(164);
    std::uniform_int_distribution<int> few(0, 7);
    for (std::uint32_t n : {1u, 2u, 3u, 4u, 5u, 12u, 15u, 16u, 17u, 26u, 31u, 33u, 48u, 63u, 64u, 65u, 100u, 129u, 255u}) {
        for (std::uint32_t place = 0; place < 36; ++place) {
            // The first twenty places start one byte apart, which covers each position within a
            // 16-byte block. The other sixteen count back from the end of RDRAM: place 20 ends at
            // its last byte, 0x807FFFFF, and place 35 fifteen bytes earlier.
            const std::uint32_t codes = place < 20 ? 0x80670040u + place : 0x80800000u - n - (place - 20);
            // Few distinct codes, so that most appear more than once.
            std::vector<std::uint8_t> table(n);
            for (std::uint8_t& c : table) c = static_cast<std::uint8_t>('a' + few(gen));
            write_u16(r + MenuFontRecord::glyph_count, static_cast<std::uint16_t>(n));
            write_u32(r + MenuFontRecord::codes, codes);
            for (std::uint32_t g = 0; g < n; ++g) write_u8(codes + g, table[g]);
            // The tables hold only 'a' to 'h', so 'i', the last code asked for, is in none of them
            // and must always give n.
            for (std::uint32_t code = 'a'; code <= 'a' + 8; ++code) {
                // The byte right after the table is another, so that a code
                // found past the end would give more than N.
                for (std::uint32_t b = 1; b <= 16; ++b) {
                    write_u8(codes - b, static_cast<std::uint8_t>(code));
                    // Bytes past the end of RDRAM are left out, since a table at the very end has
                    // nothing after it.
                    if (codes + n + b < 0x80800000u) write_u8(codes + n + b, static_cast<std::uint8_t>(code));
                }
                // Must come after the loop. With 'z' at index n and the code from n + 1 on, a
                // search that runs too far gives at least n + 1, while a correct miss gives n.
                if (codes + n < 0x80800000u) write_u8(codes + n, 'z');
                const auto first = std::find(table.begin(), table.end(), code);
                // When the code is absent std::find returns the end of the table, so the
                // difference is n, the same value the routine gives for no glyph.
                ASSERT_EQ(translated::menu_text::glyph_of_code(rdram, "test", mips::addr(r), code), first - table.begin())
                    << "n " << n << " at 0x" << std::hex << codes << " code " << code;
            }
        }
    }
}

TEST_F(Accessors, GlyphHeightAndLineAdvanceAreSignExtended) {
    write_u16(font_at(7) + MenuFontRecord::glyph_height, 0x8001);
    // The line advance is the stored rows plus the spacing, kept to 16 bits: 0x7FFF + 3 is 0x8002,
    // read as -32766. The glyph height beside it has another value, so using the wrong field would
    // show.
    write_u16(font_at(7) + MenuFontRecord::stored_rows, 0x7FFF);
    write_u16(font_at(7) + MenuFontRecord::line_spacing, 3);
    set_args({7});
    call_game(func_80079EC8);
    // Compared as a 64-bit value, so the sign has to fill the whole register and not just its low
    // word.
    EXPECT_EQ(static_cast<std::int64_t>(ctx.r[mips::v0]), -32767);
    // The arguments are not set again; a0 still holds font 7 from the call before.
    call_game(func_80079F64);
    EXPECT_EQ(static_cast<std::int64_t>(ctx.r[mips::v0]), -32766);
    EXPECT_EQ(run(func_80079EC8, {0}), 14u);
    EXPECT_EQ(run(func_80079F64, {0}), 18u);
}

// ---- the line indent -------------------------------------------------------------

struct IndentCase {
    const char* name;
    std::uint32_t flags, routine, y;
    std::int64_t x;
    bool called;
};
void PrintTo(const IndentCase& c, std::ostream* os) { *os << c.name; }

class LineIndent : public Accessors, public ::testing::WithParamInterface<IndentCase> {};

TEST_P(LineIndent, AsksTheRoutineOnlyWithTheFlagAndARoutine) {
    // The flags and the routine's address are set through the game's own setters, so these cases
    // depend on the options test above holding.
    const IndentCase& c = GetParam();
    run(func_80079BA0, {c.flags, 320, 320});
    run(func_80079BBC, {c.routine});
    set_args({c.y});
    call_game(func_80079FBC);
    EXPECT_EQ(static_cast<std::int64_t>(ctx.r[mips::v0]), c.x);
    // The log is checked as well as the result, because an indent of 0 could also come from a
    // routine that was called and answered 0. ASSERT stops the test before the log's first entry
    // is read when there is none.
    ASSERT_EQ(stand_ins.log().size(), c.called ? 1u : 0u);
    if (c.called) { EXPECT_EQ(stand_ins.log()[0].a[0], 0xFFFFFFF6u) << "the y's low 16 bits, sign-extended"; }
}

// The first case passes y as 0x7FFFFFF6, whose low half is -10 although the full word is positive.
// The second sets every flag bit except 0x08, so no other flag may trigger the call. The third has
// the flag but the address 0, which must not be called.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineIndent,
    ::testing::Values(IndentCase{"FlagAndRoutine", MenuLayout::indent, indent_routine, 0x7FFFFFF6u, -10, true},
                      IndentCase{"OtherFlagsOnly", 0xF7, indent_routine, 0xFFF6u, 0, false},
                      IndentCase{"FlagWithoutRoutine", MenuLayout::indent | MenuLayout::centre, 0, 0xFFF6u, 0, false}));

}  // namespace
