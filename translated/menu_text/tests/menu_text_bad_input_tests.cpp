// Calls as overlays and mods can make them: a font id or element index the
// tables do not hold, a pair or box naming an element the font lacks, or a
// record, string, element, draw list, fader or box outside RDRAM, stops
// with one line naming the routine, never touching host memory. Run under AddressSanitizer and UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <functional>

#include "aesk_testing/translated/stand_ins.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/addresses.h"

using namespace menu_text_test;

namespace {

// The using lines make the fixture's helpers public, because the stop cases are lambdas that reach
// the fixture from outside through a BadCalls reference.
class BadCalls : public MenuTextTest {
public:
    using MenuTextTest::give_draw_list;
    using MenuTextTest::lay_out;
    using MenuTextTest::run;
    using MenuTextTest::set_args;
    using MenuTextTest::set_stack_arg;
    using MenuTextTest::write_u16;
    using MenuTextTest::write_u32;
    using MenuTextTest::write_u8;

    // The two records lie apart from each other and from 0x80670000, where the cases below put
    // their strings and byte records.
    static constexpr std::uint32_t fader_at = 0x80670200u, box_at = 0x80670400u;
    // A fader or a box as an overlay or a mod might hand one over.
    void plant_fader(std::uint32_t font, std::uint32_t element, std::uint32_t newest) {
        // Clearing the record first gives the fields not set below a known value of 0, so that a
        // case stops for the one value it spoils.
        for (std::uint32_t b = 0; b < MenuTextFader::size; b += 4) write_u32(fader_at + b, 0);
        write_u8(fader_at + MenuTextFader::font, static_cast<std::uint8_t>(font));
        write_u8(fader_at + MenuTextFader::element, static_cast<std::uint8_t>(element));
        write_u8(fader_at + MenuTextFader::newest, static_cast<std::uint8_t>(newest));
        // The font record serves only as an address inside RDRAM, so the fader's own string does
        // not stop the call before the value under test.
        write_u32(fader_at + MenuTextFader::string, MenuTextTest::font_at(0));
    }
    void plant_box(std::uint32_t font, std::uint32_t element, std::uint32_t cursor) {
        for (std::uint32_t b = 0; b < MenuTypewriterBox::size; b += 4) write_u32(box_at + b, 0);
        write_u8(box_at + MenuTypewriterBox::font, static_cast<std::uint8_t>(font));
        write_u8(box_at + MenuTypewriterBox::element, static_cast<std::uint8_t>(element));
        // The cursor is passed in because one case needs it to be 0; the others give the address
        // of an element.
        write_u32(box_at + MenuTypewriterBox::cursor, cursor);
        // Revealing is on and one glyph is counted, so that a step has work to do and gets as far
        // as the cursor.
        write_u8(box_at + MenuTypewriterBox::revealing, 1);
        write_u16(box_at + MenuTypewriterBox::glyphs, 1);
    }
};

// Holds a function rather than plain arguments, as many cases must first spoil a record. The
// message is a regular expression that may match a part of the output, so some cases leave out the
// value at the end.
struct StopCase {
    const char* name;
    std::function<void(BadCalls&)> run;
    const char* message;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class MenuTextStops : public BadCalls, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MenuTextStops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    // The block runs in a child process, so neither the exit nor the spoiled memory reaches the
    // other tests. GoogleTest matches the message against stderr only, hence the redirection of
    // stdout before the call. A call that returns, dies by a signal or exits with another code
    // fails the case.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            c.run(*this);
        },
        ::testing::ExitedWithCode(1), c.message);
}

constexpr std::uint32_t outside = 0x00001000u;  // a user-space address: no RDRAM

// Font ids run from 0 to 11 and element indexes from 0 to 19, so 12 and 20 are the first values to
// stop. RDRAM ends before 0x80800000; several cases place data just below that, so that it starts
// inside and runs out. The routine named is the one that finds the fault, which may be one called
// by the routine under test.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuTextStops,
    ::testing::Values(
        StopCase{"AlphaFontTwelve", [](BadCalls& t) { t.run(func_800779E4, {12, 0, 255}); },
                 "func_800779E4: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"AlphaElementTwenty", [](BadCalls& t) { t.run(func_800779E4, {0, 20, 255}); },
                 "func_800779E4: element index beyond the 20 slots: 0x00000014"},
        StopCase{"AlphaElementOutside",
                 [](BadCalls& t) {
                     t.lay_out(0, 3, {0}, false);
                     // The elements are word pointers, so offset 12 is slot 3's. It is spoiled
                     // only after lay_out has put the element in use.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::elements + 12, outside);
                     t.run(func_800779E4, {0, 3, 255});
                 },
                 "func_800779E4: record outside RDRAM at 0x00001000"},
        StopCase{"AlphaGlyphsOutside",
                 [](BadCalls& t) {
                     t.lay_out(0, 3, {0, 1}, false);
                     // Two handles take four bytes, but only two are left before the end. The
                     // message gives the start of the handles, 0x807FFFFE, and not the halfword
                     // that falls outside.
                     t.write_u32(MenuTextTest::element_at(0, 3) + MenuTextElement::handles, 0x807FFFFEu);
                     t.run(func_800779E4, {0, 3, 255});
                 },
                 "func_800779E4: record outside RDRAM at 0x807FFFFE"},
        StopCase{"AlphaOnAnUnloadedFont",
                 [](BadCalls& t) {
                     t.lay_out(0, 3, {0, 1}, false);
                     t.run(func_80079960, {0});
                     // An element not in use is left alone, so the bit of slot 3 is set again
                     // after the unload. Without it the call would return instead of stopping at
                     // address 0.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::in_use, 1u << 3);
                     t.run(func_800779E4, {0, 3, 255});
                 },
                 "func_800779E4: record outside RDRAM at 0x00000000"},
        StopCase{"AlphaDrawListOutside",
                 [](BadCalls& t) {
                     t.lay_out(0, 3, {0}, false);
                     // The alpha routine hands the list on to func_800590CC, which is why that one
                     // is named in the message.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::draw_list, outside);
                     t.run(func_800779E4, {0, 3, 255});
                 },
                 "func_800590CC: record outside RDRAM at 0x00001000"},
        StopCase{"LayoutFontTwelve", [](BadCalls& t) { t.run(func_80077E78, {12, MenuTextTest::element_at(0, 0), 0, 0}); },
                 "func_80077E78: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"LayoutElementOutside", [](BadCalls& t) { t.run(func_80077E78, {0, outside, 0, 0}); },
                 "func_80077E78: record outside RDRAM at 0x00001000"},
        StopCase{"LayoutStringOutside",
                 [](BadCalls& t) {
                     // Handles and positions get room inside RDRAM first, so that only the string
                     // can stop the layout.
                     t.write_u32(MenuTextTest::element_at(0, 0) + MenuTextElement::handles, MenuTextTest::areas_at + 0x800);
                     t.write_u32(MenuTextTest::element_at(0, 0) + MenuTextElement::positions, MenuTextTest::areas_at);
                     // The letter sits in the last byte of RDRAM with no terminator after it, so
                     // reading the next character, at 0x80800000, stops the call.
                     t.write_u8(0x807FFFFFu, 'A');
                     t.run(func_80077E78, {0, MenuTextTest::element_at(0, 0), 0, 0x807FFFFFu});
                 },
                 "func_80077E78: record outside RDRAM at 0x80800000"},
        StopCase{"LayoutGlyphsOutside",
                 [](BadCalls& t) {
                     t.write_u32(0x80670000u, 0x41410000u);  // "AA"
                     // The layout stores handle by handle: the first "A" still fits at 0x807FFFFE
                     // and the second would go to 0x80800000. The message therefore names the
                     // second place, unlike the alpha routine's.
                     t.write_u32(MenuTextTest::element_at(0, 0) + MenuTextElement::handles, 0x807FFFFEu);
                     t.write_u32(MenuTextTest::element_at(0, 0) + MenuTextElement::positions, MenuTextTest::areas_at);
                     t.run(func_80077E78, {0, MenuTextTest::element_at(0, 0), 0, 0x80670000u});
                 },
                 "func_80077E78: record outside RDRAM at 0x80800000"},
        StopCase{"LayoutTabsOutside",
                 [](BadCalls& t) {
                     t.write_u32(0x80670000u, 0x09410000u);  // tab, "A"
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::tab_stops, outside);
                     // With a count of 2 the font has tab stops to look up, so the tab at the
                     // start of the string leads to the spoiled pointer.
                     t.write_u16(MenuTextTest::font_at(0) + MenuFontRecord::tab_count, 2);
                     t.run(func_80077E78, {0, MenuTextTest::element_at(0, 0), 0, 0x80670000u});
                 },
                 "func_80077E78: record outside RDRAM at 0x00001000"},
        StopCase{"LayoutMapOutside",
                 [](BadCalls& t) {
                     // From here only 128 bytes are left before the end of RDRAM, too few for the
                     // map, and the message names the map's start.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::char_map, 0x807FFF80u);
                     t.run(func_80077E78, {0, MenuTextTest::element_at(0, 0), 0, 0x80670000u});
                 },
                 "func_80077E78: record outside RDRAM at 0x807FFF80"},
        StopCase{"ScaleFontTwelve", [](BadCalls& t) { t.run(func_80077CA4, {0x1000C, 0, 0}); },
                 "func_80077CA4: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"ScaleElementTwenty", [](BadCalls& t) { t.run(func_80077CA4, {0, 20, 0}); },
                 "func_80077CA4: element index beyond the 20 slots: 0x00000014"},
        StopCase{"ScaleMissingElement",
                 [](BadCalls& t) {
                     // Offset 4 is slot 1's pointer. A null pointer gets no message of its own: it
                     // is reported as a record outside RDRAM at address 0.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::elements + 4, 0);
                     t.run(func_80077CA4, {0, 1, 0});
                 },
                 "func_80077CA4: record outside RDRAM at 0x00000000"},
        StopCase{"ScalePositionsOutside",
                 [](BadCalls& t) {
                     // The element needs glyphs for its positions to matter, so two are laid out
                     // before the pointer is spoiled.
                     t.lay_out(0, 1, {0, 1}, true);
                     t.write_u32(MenuTextTest::element_at(0, 1) + MenuTextElement::positions, outside);
                     t.run(func_80077CA4, {0, 1, 0});
                 },
                 "func_80077CA4: record outside RDRAM at 0x00001000"},
        StopCase{"AdvanceFontId", [](BadCalls& t) { t.run(func_800797DC, {0xFFFF, 1}); },
                 "func_800797DC: font id beyond the 12 fonts: 0x0000FFFF"},
        StopCase{"RecordOutside",
                 [](BadCalls& t) {
                     // The table holds one record pointer per font id. Font 6's record now starts
                     // 128 bytes before the end of RDRAM and does not fit.
                     t.write_u32(MenuElementTable::at(6), 0x807FFF80u);
                     t.run(func_80079EC8, {6});
                 },
                 "func_80079EC8: record outside RDRAM at 0x807FFF80"},
        StopCase{"ResetOverAMissingRecord",
                 [](BadCalls& t) {
                     // The reset takes no font id and goes over the fonts itself. Only the last
                     // one, 11, is missing, so the walk has to get that far to stop.
                     t.write_u32(MenuElementTable::at(11), 0);
                     t.run(func_800798CC, {});
                 },
                 "func_800798CC: record outside RDRAM at 0x00000000"},
        StopCase{"UnloadFontId", [](BadCalls& t) { t.run(func_80079960, {12}); }, "func_80079960: font id beyond the 12 fonts"},
        StopCase{"MapFontId", [](BadCalls& t) { t.run(func_8007998C, {0x10C}); }, "func_8007998C: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"ElementIndex", [](BadCalls& t) { t.run(func_800799B0, {0, 0x10014}); },
                 "func_800799B0: element index beyond the 20 slots: 0x00000014"},
        StopCase{"DrawListCount",
                 [](BadCalls& t) {
                     t.give_draw_list(0);
                     // This index limit is broken by the record and not by an argument: 21
                     // elements are one more than the slots. The draw list is valid, so the count
                     // is what stops the call.
                     t.write_u16(MenuTextTest::font_at(0) + MenuFontRecord::element_count, 21);
                     t.run(func_800799E0, {0, 1});
                 },
                 "func_800799E0: element count beyond the 20 slots: 0x00000015"},
        StopCase{"DrawListOutside",
                 [](BadCalls& t) {
                     // The element count stays as planted here, so the call gets past that check
                     // and stops in func_80058CC0, which receives the list.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::draw_list, outside);
                     t.run(func_800799E0, {0, 1});
                 },
                 "func_80058CC0: record outside RDRAM at 0x00001000"},
        StopCase{"LayOutStringOutside",
                 [](BadCalls& t) {
                     // The first four arguments go in registers and the fifth on the stack, so it
                     // has to be set before the run.
                     t.set_stack_arg(0, 0);
                     t.run(func_80079A70, {0, outside, 0, 0});
                 },
                 "func_80079A70: record outside RDRAM at 0x00001000"},
        StopCase{"LayOutElementTwenty",
                 [](BadCalls& t) {
                     t.set_stack_arg(0, 0);
                     // The font record stands in for a readable string, so the call stops at the
                     // index 20 and not at the text.
                     t.run(func_80079A70, {0, MenuTextTest::font_at(0), 20, 0});
                 },
                 "func_80079A70: element index beyond the 20 slots: 0x00000014"},
        StopCase{"LayOutMissingElement",
                 [](BadCalls& t) {
                     // Index 0 is in range, but its slot holds no element; the range check alone
                     // would let this through.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::elements, 0);
                     t.set_stack_arg(0, 0);
                     t.run(func_80079A70, {0, MenuTextTest::font_at(0), 0, 0});
                 },
                 "func_80079A70: record outside RDRAM at 0x00000000"},
        StopCase{"ColourOutside", [](BadCalls& t) { t.run(func_80079BC8, {0, 0, outside}); },
                 "func_80079BC8: record outside RDRAM at 0x00001000"},
        StopCase{"ColourElementTwenty", [](BadCalls& t) { t.run(func_80079BC8, {0, 20, MenuTextTest::font_at(0)}); },
                 "func_80079BC8: element index beyond the 20 slots"},
        StopCase{"TabsFontId", [](BadCalls& t) { t.run(func_80079C0C, {13, 0, 0}); }, "func_80079C0C: font id beyond the 12 fonts"},
        StopCase{"NoTabsFontId", [](BadCalls& t) { t.run(func_80079C34, {13}); }, "func_80079C34: font id beyond the 12 fonts"},
        StopCase{"FlagByteOutside", [](BadCalls& t) { t.run(func_80079C58, {0x807FFFFFu}); },
                 "func_80079C58: record outside RDRAM at 0x80800000"},
        StopCase{"ByteRecordOutside", [](BadCalls& t) { t.run(func_80079C64, {outside}); },
                 "func_80079C64: record outside RDRAM at 0x00001000"},
        StopCase{"ByteRecordSumBeyondTheSlots",
                 [](BadCalls& t) {
                     // The element index is a sum of two bytes of the record, 10 + 10 = 20. Either
                     // byte alone would be a valid index.
                     t.write_u8(0x80670000u, 10);
                     t.write_u8(0x80670008u, 1);
                     t.write_u8(0x80670009u, 10);
                     t.run(func_80079C64, {0x80670000u});
                 },
                 "func_80079C64: element index beyond the 20 slots: 0x00000014"},
        StopCase{"ByteRecordDifferenceWraps",
                 [](BadCalls& t) {
                     // The index comes out as -1 and is cut to 16 bits, giving 0xFFFF. Taken as
                     // unsigned, it fails the same upper limit as an index that is too large.
                     t.write_u8(0x80670000u, 2);
                     t.write_u8(0x80670008u, 1);
                     t.write_u8(0x80670009u, 0);
                     t.run(func_80079C9C, {0x80670000u});
                 },
                 "func_80079C9C: element index beyond the 20 slots: 0x0000FFFF"},
        StopCase{"ByteRecordFont",
                 [](BadCalls& t) {
                     // The byte at offset 8 is the font id, which is checked like one passed as an
                     // argument.
                     t.write_u8(0x80670008u, 12);
                     t.run(func_80079C9C, {0x80670000u});
                 },
                 "func_80079C9C: font id beyond the 12 fonts"},
        StopCase{"BoxOutside", [](BadCalls& t) { t.run(func_80079CF0, {0x807FFD00u}); },
                 "func_80079CF0: record outside RDRAM at 0x807FFD00"},
        StopCase{"IdleBoxOutside", [](BadCalls& t) { t.run(func_80079D10, {outside}); },
                 "func_80079D10: record outside RDRAM at 0x00001000"},
        StopCase{"CodesOutside",
                 [](BadCalls& t) {
                     // Four bytes are left before the end of RDRAM, too few for the font's codes,
                     // although the table's start is inside.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::codes, 0x807FFFFCu);
                     t.run(func_80079D28, {0, 'A'});
                 },
                 "func_80079D28: record outside RDRAM at 0x807FFFFC"},
        StopCase{"BlendedOfAnUnloadedFont",
                 [](BadCalls& t) {
                     // Unloading is itself a valid call. The lookup after it stops at address 0
                     // and does not return a missing handle, as it would for a loaded font that
                     // lacks the code.
                     t.run(func_80079960, {3});
                     t.run(func_80079D9C, {3, 'B'});
                 },
                 "func_80079D9C: record outside RDRAM at 0x00000000"},
        StopCase{"AdvancesOutside",
                 [](BadCalls& t) {
                     // The letter's code is found first, through tables left as planted, and only
                     // the advances lie outside.
                     t.write_u32(MenuTextTest::font_at(0) + MenuFontRecord::advances, outside);
                     t.run(func_80079E58, {0, 'A'});
                 },
                 "func_80079E58: record outside RDRAM at 0x00001000"},
        StopCase{"LineAdvanceFontId", [](BadCalls& t) { t.run(func_80079F64, {0x8000}); },
                 "func_80079F64: font id beyond the 12 fonts: 0x00008000"},
        // The cross-fading pairs.
        StopCase{"PairPastTheElementCount",
                 [](BadCalls& t) {
                     // A pair takes the given element and the next one, here 4 and 5. With a count
                     // of 5 the last element is 4, so the second of the pair is named, although 5
                     // is well below the 20 slots.
                     t.write_u16(MenuTextTest::font_at(0) + MenuFontRecord::element_count, 5);
                     t.run(func_80078334, {0, MenuTextTest::font_at(0), 1, 4});
                 },
                 "func_80078334: element index past the font's elements: 0x00000005"},
        StopCase{"PairStringOutside", [](BadCalls& t) { t.run(func_80078334, {0, outside, 1, 4}); },
                 "func_80078334: record outside RDRAM at 0x00001000"},
        StopCase{"FaderOutside", [](BadCalls& t) { t.run(func_80078874, {0x807FFFF0u, 0, 0}); },
                 "func_80078874: record outside RDRAM at 0x807FFFF0"},
        StopCase{"FaderPairPastTheSlots",
                 [](BadCalls& t) {
                     // Element 19 is the last slot, so its partner would be 20, or 0x14 in the
                     // message. The step passed is 1.0 as float bits.
                     t.plant_fader(0, 19, 0);
                     t.run(func_80078874, {BadCalls::fader_at, 0x3F800000u, 0});
                 },
                 "func_80078874: element index past the font's elements: 0x00000014"},
        StopCase{"FaderFont",
                 [](BadCalls& t) {
                     // The fader carries its font id as a byte, so a record from outside can hold
                     // any value up to 255; it is checked on use.
                     t.plant_fader(12, 0, 0);
                     t.run(func_800785C4, {BadCalls::fader_at, MenuTextTest::font_at(0)});
                 },
                 "func_800785C4: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"FaderNewestNeitherElement",
                 [](BadCalls& t) {
                     // The newest element is an offset within the pair, so only 0 and 1 are valid;
                     // 2 would point past elements 2 and 3 to element 4.
                     t.plant_fader(0, 2, 2);
                     t.run(func_800785C4, {BadCalls::fader_at, MenuTextTest::font_at(0)});
                 },
                 "func_800785C4: fader's newest element is neither 0 nor 1: 0x00000002"},
        StopCase{"FaderNewStringOutside",
                 [](BadCalls& t) {
                     // The string already in the fader is readable. Only the new one, passed as an
                     // argument, lies outside, so this case stops on the argument.
                     t.plant_fader(0, 2, 0);
                     t.run(func_800785C4, {BadCalls::fader_at, outside});
                 },
                 "func_800785C4: record outside RDRAM at 0x00001000"},
        // The typewriter box.
        StopCase{"BoxElementPastTheCount", [](BadCalls& t) { t.run(func_800789EC, {0, 1, 20, 0}); },
                 "func_800789EC: element index past the font's elements: 0x00000014"},
        StopCase{"BoxFont", [](BadCalls& t) { t.run(func_800789EC, {12, 1, 0, 0}); },
                 "func_800789EC: font id beyond the 12 fonts: 0x0000000C"},
        StopCase{"StepBoxOutside", [](BadCalls& t) { t.run(func_80078DE0, {0x807FFD00u, 0}); },
                 "func_80078DE0: record outside RDRAM at 0x807FFD00"},
        StopCase{"BoxTextOutside",
                 [](BadCalls& t) {
                     // The box itself is complete and its cursor readable, which leaves the new
                     // text as the only address outside.
                     t.plant_box(0, 3, MenuTextTest::element_at(0, 0));
                     t.run(func_80078C4C, {BadCalls::box_at, outside, 2});
                 },
                 "func_80078C4C: record outside RDRAM at 0x00001000"},
        StopCase{"BoxElementByte",
                 [](BadCalls& t) {
                     // A box has one element and not a pair, so the message gives the byte itself:
                     // 25 is 0x19.
                     t.plant_box(0, 25, MenuTextTest::element_at(0, 0));
                     t.run(func_80078DE0, {BadCalls::box_at, 0x3F800000u});
                 },
                 "func_80078DE0: element index past the font's elements: 0x00000019"},
        StopCase{"BoxWithoutCursor",
                 [](BadCalls& t) {
                     // Font and element are valid and the box is revealing with one glyph, so the
                     // step goes on to use the cursor and stops at address 0.
                     t.plant_box(0, 3, 0);
                     t.run(func_80078DE0, {BadCalls::box_at, 0x3F800000u});
                 },
                 "func_80078DE0: record outside RDRAM at 0x00000000"}),
    [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// What stays harmless: the lookups of codes a font lacks, an empty font, a
// picture code through the solid lookup, an element not in use.
TEST_F(BadCalls, OddButValidCallsReturnTheirMissingValues) {
    // A missing handle comes back as 0xFFFF, a missing advance as 0. A caller can tell the first
    // from a handle, but not the second from a glyph that has no width.
    EXPECT_EQ(run(func_80079D28, {MenuTextTest::empty, 4}), 0xFFFFu);
    EXPECT_EQ(run(func_80079E58, {MenuTextTest::empty, 0}), 0u);
    // In a font with unregistered glyphs, 0xFFFF would match the first of them and return its
    // advance. The empty font has no glyph to match, so the result is 0.
    EXPECT_EQ(run(func_800797DC, {MenuTextTest::empty, 0xFFFF}), 0u);
    // Slot 19 is the last valid index, so the call passes the range check and then finds the
    // element not in use. The 10 is not stored and alpha stays 255.
    run(func_800779E4, {0, 19, 10});
    EXPECT_EQ(read_u8(MenuTextTest::element_at(0, 19) + MenuTextElement::alpha), 255u) << "not in use: untouched";
}

}  // namespace
