// The typewriter box on the planted fonts with the real layout, draw list,
// heap and texture memory: the box and its cursor block, the reveal step by
// step, the trail's glyphs, offsets and colours against host floats in the
// routine's order, its shrinking, and the scroll-out line by line; then the
// scroll-outs and trails the game would get wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/heap_probe.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/textures.h"
#include "textures/tests/textures_images.h"

using namespace menu_text_test;

namespace {

using B = MenuTypewriterBox;
using E = MenuTextElement;
using C = MenuCursorBlock;
using T = MenuTypewriterData;

// Floats go to the routines as raw words in integer registers and stack slots, so 1.0f is passed
// as 0x3F800000 and no conversion to an integer takes place.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The order of calls in the tests is make, give, then step as often as needed, and release at the
// end. func_80079CF0 turns a box whose text is out over to scrolling out, after which step drives
// that instead of the reveal.
class Typewriters : public MenuTextTest {
protected:
    static constexpr std::uint32_t font = 0, index = 6;
    // Eight string slots of 0x200 bytes fit below cursor_key; a ninth would overwrite the cursor's
    // template.
    static constexpr std::uint32_t strings = 0x806A0000u, cursor_key = 0x806A1000u;
    static constexpr std::uint32_t texture_first = 0x80680000u, texture_bytes = 0x8000u;

    void SetUp() override {
        MenuTextTest::SetUp();
        // Texture memory for the cursor's block.
        write_u32(0x80672000u, 0x80673000u);
        write_u32(0x80672004u, 0x80674000u);
        set_args({320, 240, 8, 6});
        // Four arguments went into registers above; these fourteen follow on the stack. The
        // texture range ends at 0x80688000, short of the next region at 0x80690000.
        const std::uint32_t list[] = {16, 0, 0, 0x80670000u, 0x2000, 0x80672000u, texture_first, texture_bytes,
                                      0x80690000u, 0x1000, 0, 2, 8, 12};
        for (std::uint32_t i = 0; i < 14; ++i) set_stack_arg(i, list[i]);
        call_game(func_80011DB8);
        // The result is a byte, so the upper bits of v0 are masked off. A fatal failure in SetUp
        // keeps the test body from running without texture memory.
        ASSERT_EQ(v0() & 0xFF, 1u);
        translated::testing::plant_cursor_template(rdram, cursor_key);
        // Picture 0 (code 1) sits 5 pixels above the line.
        write_u32(MenuPictures::offsets, 0x0002FFFBu);
        give_draw_list(font);
        keep_heap_use();
    }

    // A text and its terminator must fit in 0x200 bytes or they run into the next slot. The
    // longest one here, 304 characters and a zero, takes 305.
    std::uint32_t string(std::uint32_t n, const std::string& text) {
        write_cstring(strings + 0x200 * n, text);
        return strings + 0x200 * n;
    }
    // The default y, 0xFFF6, is -10 as a signed halfword. Font, rate, element and x go in
    // registers; y, alpha and scale go on the stack.
    std::uint32_t make(std::uint32_t rate = 1, float scale = 2.5f, std::uint32_t x = 40, std::uint32_t y = 0xFFF6,
                       std::uint32_t alpha = 0x90, std::uint32_t at = index) {
        // The bits above each byte or halfword argument are filled with junk, here and in the
        // register arguments below, so a routine that used the whole word would give wrong fields.
        set_stack_arg(0, 0x12340000u | y);
        set_stack_arg(1, 0x100u | alpha);
        set_stack_arg(2, bits(scale));
        return run(func_800789EC, {0x50000u | font, 0x200u | rate, 0x700u | at, 0x77770000u | x});
    }
    void give(std::uint32_t box, std::uint32_t text, std::uint32_t trail) { run(func_80078C4C, {box, text, 0x300u | trail}); }
    // The results the tests expect are 1 for the first glyph, 2 when the last glyph comes out, 3
    // when a scroll-out begins, 4 for a later line, 5 at its end and 0 otherwise.
    std::uint32_t step(std::uint32_t box, float t) { return run(func_80078DE0, {box, bits(t)}); }
    // The cursor goes first because its address is read out of the box, which must still be
    // allocated at that point.
    void release(std::uint32_t box) {
        run(func_8000227C, {read_u32(box + B::cursor)});
        run(func_8000227C, {box});
    }

    std::uint32_t element(std::uint32_t at = index) const { return element_at(font, at); }
    std::uint32_t count(std::uint32_t e) const { return read_u16(e + E::glyph_count); }
    std::uint32_t visible(std::uint32_t value) const {
        for (const Entry& e : list_entries()) {
            if (e.value == value) return e.visible;
        }
        // No test expects 99, so an element that is missing from the draw list fails a check for
        // hidden as well as one for shown.
        return 99;
    }
    // Positions are pairs of signed halfwords, x then y, four bytes a glyph. Without the cast a
    // picture's -5 would read as 65531.
    std::int32_t glyph_x(std::uint32_t e, std::uint32_t k) const {
        return static_cast<std::int16_t>(read_u16(read_u32(e + E::positions) + 4 * k));
    }
    std::int32_t glyph_y(std::uint32_t e, std::uint32_t k) const {
        return static_cast<std::int16_t>(read_u16(read_u32(e + E::positions) + 4 * k + 2));
    }
    // The result is a copy, so handles taken before a step can still be compared after the element
    // has changed.
    std::vector<std::uint32_t> handles(std::uint32_t e) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t k = 0; k < count(e); ++k) out.push_back(read_u16(read_u32(e + E::handles) + 2 * k));
        return out;
    }
    // The element's last n handles, or its first.
    std::vector<std::uint32_t> last(std::uint32_t e, std::uint32_t n) const {
        // One copy is kept so that both iterators belong to the same vector; two calls of handles
        // would mix two. n must not exceed the element's glyph count, or the range starts before
        // the vector.
        const auto all = handles(e);
        return {all.end() - n, all.end()};
    }
    std::vector<std::uint32_t> first(std::uint32_t e, std::uint32_t n) const {
        const auto all = handles(e);
        return {all.begin(), all.begin() + n};
    }
};

TEST_F(Typewriters, ABoxAndItsSolidCursorAreMadeHiddenAtPriorityTen) {
    const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
    const std::uint32_t box = make(3, 2.5f, 40, 0xFFF6, 0x90);
    const translated::testing::HeapUse after = translated::testing::heap_use(rdram);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(after.blocks, before.blocks + 2) << "the box and the cursor; the texels went back";
    EXPECT_EQ(read_u8(box + B::font), font);
    EXPECT_EQ(read_u8(box + B::element), index);
    EXPECT_EQ(read_u16(box + B::x), 40u);
    EXPECT_EQ(read_u16(box + B::y), 0xFFF6u);
    EXPECT_EQ(read_u8(box + B::rate), 3u);
    EXPECT_EQ(read_u8(box + B::trail_alpha), 0x90u);
    EXPECT_EQ(read_float(box + B::trail_scale), 2.5f);
    EXPECT_EQ(read_u32(box + B::draw_list), list_at);
    for (std::uint32_t f : {B::timer, B::shrink_timer}) EXPECT_EQ(read_u32(box + f), 0u);
    for (std::uint32_t f : {B::scrolling_out, B::reported, B::revealing, B::trail_length}) EXPECT_EQ(read_u8(box + f), 0u);
    // The trail.
    EXPECT_EQ(read_u32(box + B::trail + E::flags), 0x12u);
    // The trail counts one glyph before any text is given; it stays out of sight because its entry
    // in the draw list is hidden.
    EXPECT_EQ(count(box + B::trail), 1u);
    EXPECT_EQ(read_u16(box + B::trail + E::created), 1u);
    EXPECT_EQ(read_float(box + B::trail + E::scale_x), Typewriter::initial_scale);
    EXPECT_EQ(read_float(box + B::trail + E::scale_y), Typewriter::initial_scale);
    // The cursor block.
    const std::uint32_t cursor = read_u32(box + B::cursor);
    EXPECT_EQ(count(cursor), 1u);
    EXPECT_EQ(read_u16(cursor + E::created), 1u);
    // The handle lies inside the cursor's own block, which is why a single allocation is enough
    // for it. A copied block would still point at the old one's handle.
    EXPECT_EQ(read_u32(cursor + E::handles), cursor + C::handle);
    EXPECT_EQ(read_u32(cursor + E::positions), 0u);
    EXPECT_EQ(read_u32(cursor + E::flags), C::flags);
    EXPECT_EQ(read_float(cursor + E::x), 0.0f);
    EXPECT_EQ(read_float(cursor + E::scale_x), Typewriter::cursor_scale);
    EXPECT_EQ(read_float(cursor + E::scale_y), Typewriter::cursor_scale);
    // Red, green, blue and alpha are four neighbouring bytes, read here as one big-endian word.
    EXPECT_EQ(read_u32(cursor + E::red), 0xFFFFFF00u) << "white, alpha 0";
    // The whole list is compared, so order counts and an extra entry fails. The text element is
    // not in it: making a box enters only the cursor and the trail.
    EXPECT_EQ(list_entries(), (std::vector<Entry>{{cursor, B::priority, 0}, {box + B::trail, B::priority, 0}}));
    // The initial string in the text element.
    EXPECT_EQ(count(element()), 2u);
    EXPECT_EQ(handles(element()), (std::vector<std::uint32_t>{handle_s(font, 0), handle_s(font, 1)}));
    // The origin packs x in the high half and y in the low half: 0x0028 is 40 and 0xFFF6 is -10.
    EXPECT_EQ(read_u32(font_at(font) + MenuFontRecord::origins + 4 * index), 0x0028FFF6u);
    // The cursor's texture: the glyph cell, every texel 0xFF.
    const std::uint32_t h = read_u16(cursor + C::handle);
    // This must hold before the lookups below, which use the handle to find a slot, the slot's
    // record number to find an image record, and that record to find the texels.
    ASSERT_NE(h, MenuFontRecord::no_handle);
    const std::uint32_t slot = read_u32(texture_slots) + TextureSlot::size * h;
    const std::uint32_t rec = read_u32(texture_image_records) + TextureImageRecord::size * read_u16(slot + TextureSlot::record);
    EXPECT_EQ(read_u16(rec + TextureImageRecord::width), cell_width);
    EXPECT_EQ(read_u16(rec + TextureImageRecord::height), 14u);
    const std::uint32_t data = read_u32(rec + TextureImageRecord::data_address);
    // Rows are padded to a multiple of 8 bytes at one byte a texel, so a width of 13 would take
    // 16.
    const std::uint32_t row_bytes = (cell_width + 7) & ~7u;
    const auto memory = read_bytes(data, row_bytes * 14);
    std::uint32_t not_solid = 0;
    for (const auto& row : textures_test::level_rows(memory, data, {data, row_bytes, 14, TexelFormat::row_exchange})) {
        // Only the cell's own width is checked, not the padding after it. Counting the misses
        // gives one failure with a total instead of one for each texel.
        for (std::uint32_t i = 0; i < cell_width; ++i) not_solid += row[i] != C::texel;
    }
    EXPECT_EQ(not_solid, 0u);
    release(box);
}

TEST_F(Typewriters, FiveGlyphsAtRateOneComeOutOneAStep) {
    const std::uint32_t box = make(1);
    // The test enters the text element in the draw list itself; otherwise visible(element()) would
    // find no entry and give 99.
    enter(element(), 4);
    give(box, string(0, "ABCDE"), 0);
    EXPECT_EQ(visible(element()), 0u) << "a new text starts hidden";
    EXPECT_EQ(read_u8(box + B::revealing), 1u);
    EXPECT_EQ(read_u16(box + B::glyphs), 5u);
    const std::uint32_t cursor = read_u32(box + B::cursor);
    // With rate 1 and steps of 1.0 the timer equals the number of glyphs out. The first glyph
    // gives 1, the fifth gives 2, and the two steps after the end give 0.
    const std::vector<std::uint32_t> want = {1, 0, 0, 0, 2, 0, 0};
    for (std::uint32_t n = 0; n < want.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(step(box, 1.0f), want[n]);
        const std::uint32_t shown = n < 5 ? n + 1 : 5;
        EXPECT_EQ(count(element()), shown);
        EXPECT_EQ(visible(element()), 1u);
        if (n < 5) {
            EXPECT_EQ(read_u16(box + B::revealed), shown);
            // The cursor sits on the newest glyph: the box's x of 40 plus that glyph's own x
            // within the text.
            EXPECT_EQ(read_float(cursor + E::x), 40.0f + static_cast<float>(glyph_x(element(), shown - 1)));
            EXPECT_EQ(read_float(cursor + E::y), -10.0f);
            EXPECT_EQ(read_u8(cursor + E::alpha), 128u);
            EXPECT_EQ(visible(cursor), n < 4 ? 1u : 0u) << "hidden once the text is out";
        }
    }
    EXPECT_EQ(read_u8(box + B::revealing), 0u);
    release(box);
}

// Rate times timer is 0.25 and then 0.75, which both truncate to 0, yet one glyph shows from the
// first step on. Only at 0.25 + 0.5 + 1.25 = 2.0 does the second one come out.
TEST_F(Typewriters, TheFirstStepShowsOneGlyphEvenBelowOne) {
    const std::uint32_t box = make(1);
    give(box, string(0, "ABCDE"), 0);
    EXPECT_EQ(step(box, 0.25f), 1u);
    EXPECT_EQ(count(element()), 1u);
    EXPECT_EQ(step(box, 0.5f), 0u);
    EXPECT_EQ(count(element()), 1u);
    EXPECT_EQ(step(box, 1.25f), 0u);
    EXPECT_EQ(count(element()), 2u) << "rate x 2.0";
    release(box);
}

TEST_F(Typewriters, ATrailOfThreeShowsTheNewestThenLosesOneAPeriod) {
    const std::uint32_t box = make(1);
    give(box, string(0, "ABCDE"), 3);
    const std::uint32_t trail = box + B::trail;
    std::vector<std::uint32_t> lengths, results;
    for (int n = 0; n < 5; ++n) {
        results.push_back(step(box, 1.0f));
        lengths.push_back(count(trail));
        // The trail repeats the newest glyphs of the shown text: after the fourth step the text is
        // ABCD and the trail BCD.
        EXPECT_EQ(handles(trail), last(element(), count(trail))) << n;
        EXPECT_EQ(visible(trail), 1u);
    }
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{1, 2, 3, 3, 3}));
    // The 2 comes with the fifth glyph, while the trail still holds three and the box still counts
    // as revealing.
    EXPECT_EQ(results, (std::vector<std::uint32_t>{1, 0, 0, 0, 2}));
    // Steps shorter than the period: one glyph every third step.
    std::vector<std::uint32_t> shrinking;
    // The limit of 9 ends the loop even if revealing never clears; seven steps are expected.
    for (int n = 0; n < 9 && read_u8(box + B::revealing) != 0; ++n) {
        EXPECT_EQ(step(box, 0.1f), 0u);
        shrinking.push_back(count(trail));
    }
    // Glyphs go on short steps 1, 4 and 7. Two steps of 0.1 after a loss do not reach the period,
    // the third does.
    EXPECT_EQ(shrinking, (std::vector<std::uint32_t>{2, 2, 2, 1, 1, 1, 0}));
    EXPECT_EQ(visible(trail), 0u);
    EXPECT_EQ(read_u8(box + B::revealing), 0u) << "the reveal is over once the trail has gone";
    EXPECT_EQ(read_u8(box + B::trail_length), 0u);
    EXPECT_EQ(count(element()), 5u) << "the text stays";
    EXPECT_EQ(step(box, 1.0f), 0u);
    release(box);
}

struct TrailCase {
    const char* name;
    std::string text;
    float scale;
    std::uint32_t rgb[3];
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const TrailCase& c, std::ostream* os) { *os << c.name; }

class TrailLooks : public Typewriters, public ::testing::WithParamInterface<TrailCase> {};

// A colour byte times its multiplier as the host does it, 255 above the limit.
std::uint32_t tinted(std::uint32_t value, const float (&m)[2]) {
    // m holds the multiplier and then the limit. The comparison is strict, so a product equal to
    // the limit is still truncated to a byte, and only a larger one becomes 255.
    const float p = static_cast<float>(value) * m[0];
    return p > m[1] ? 255 : static_cast<std::uint32_t>(p) & 0xFF;
}

TEST_P(TrailLooks, OffsetsAndColoursAreTheHostsFloatsInTheRoutinesOrder) {
    const TrailCase& c = GetParam();
    // Rate 10 and the step of 0.45 below give 4.5, so four glyphs come out. The trail of 6 is
    // longer than that and shows all four.
    const std::uint32_t box = make(10, c.scale);
    give(box, string(0, c.text), 6);
    const std::uint32_t e = element();
    // The colours are written after the text is given and before the step, because the step
    // derives the trail's and the cursor's colours from the element's.
    for (std::uint32_t i = 0; i < 3; ++i) write_u8(e + E::red + i, static_cast<std::uint8_t>(c.rgb[i]));
    step(box, 0.45f);
    const std::uint32_t trail = box + B::trail, cursor = read_u32(box + B::cursor);
    const std::uint32_t k = count(trail);
    ASSERT_EQ(k, std::min<std::uint32_t>(4, count(e)));
    const float s = c.scale;
    // The order of operations matches the routine's, since regrouping could round differently and
    // move a truncated offset by one.
    const float dx = static_cast<float>(cell_width) * (s - Typewriter::trail_shift) / (s + s);
    const float dy = 14.0f * (s - Typewriter::trail_shift) / (s + s);
    EXPECT_EQ(read_u32(trail + E::positions), box + B::trail_offsets);
    for (std::uint32_t j = 0; j < k; ++j) {
        SCOPED_TRACE(j);
        // Trail glyph j is element glyph count - k + j, so the last trail glyph pairs with the
        // newest one shown.
        const std::uint32_t g = count(e) - k + j;
        // The float is truncated toward zero to 32 bits first and then cut to a halfword; rounding
        // would differ for values such as 3.7, which must give 3.
        const auto want_x = static_cast<std::int16_t>(static_cast<std::int32_t>((static_cast<float>(glyph_x(e, g)) - dx) / s + Typewriter::trail_offset));
        const auto want_y = static_cast<std::int16_t>(static_cast<std::int32_t>((static_cast<float>(glyph_y(e, g)) - dy) / s + Typewriter::trail_offset));
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(box + B::trail_offsets + 4 * j)), want_x);
        EXPECT_EQ(static_cast<std::int16_t>(read_u16(box + B::trail_offsets + 4 * j + 2)), want_y);
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_u8(trail + E::red + i), tinted(c.rgb[i], Typewriter::trail_colour[i]));
        EXPECT_EQ(read_u8(cursor + E::red + i), tinted(c.rgb[i], Typewriter::cursor_colour[i]));
    }
    EXPECT_EQ(read_u8(trail + E::alpha), 0x90u);
    EXPECT_EQ(read_float(trail + E::scale_x), s);
    EXPECT_EQ(read_float(trail + E::scale_y), s);
    // Positions are compared as raw words, so the floats must agree bit for bit.
    EXPECT_EQ(read_u32(trail + E::x), read_u32(e + E::x));
    EXPECT_EQ(read_u32(trail + E::y), read_u32(e + E::y));
    release(box);
}

// A newline moves to the next line without adding a glyph. The literal with \x01 is split because
// C and D are hex digits and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailLooks,
    ::testing::Values(TrailCase{"AtLimitsAndBelow", "ABCDEF", 2.5f, {200, 100, 50}},
                      TrailCase{"AboveEveryLimit", "ABCDEF", 2.5f, {255, 255, 255}},
                      TrailCase{"SmallScaleTwoLines", "AB\nCDE", 0.75f, {199, 127, 201}},
                      TrailCase{"APictureAboveTheLine", "AB\x01" "CD", 3.0f, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<TrailCase>& i) { return std::string(i.param.name); });

TEST_F(Typewriters, ANewTextWhileScrollingOutIsIgnored) {
    const std::uint32_t box = make(1);
    give(box, string(0, "ABC"), 2);
    step(box, 5.0f);
    run(func_80079CF0, {box});
    // The box is copied after the scroll-out has been started, so a single byte changed by the
    // give below shows up. The second text and its trail of 9 both differ from the first.
    const auto before = read_bytes(box, B::size);
    const auto element_before = handles(element());
    give(box, string(1, "DD"), 9);
    EXPECT_EQ(read_bytes(box, B::size), before);
    EXPECT_EQ(handles(element()), element_before);
    release(box);
}

struct ScrollCase {
    const char* name;
    std::string text;
    float t;
    std::vector<std::uint32_t> results;  // every step's, to the end
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollOut : public Typewriters, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollOut, GoesLineByLineAndEndsWithEverythingHidden) {
    const ScrollCase& c = GetParam();
    // Rate 100 brings out each of these short texts in one step of 1.0; the loop below then goes
    // on until the trail of 2 has shrunk away.
    const std::uint32_t box = make(100);
    enter(element(), 4);
    give(box, string(0, c.text), 2);
    while (read_u8(box + B::revealing) != 0) step(box, 1.0f);
    run(func_80079CF0, {box});
    std::vector<std::uint32_t> results;
    // The cap of 20 steps keeps a scroll-out that never ends from hanging the test; its list would
    // then differ from the expected one.
    for (int n = 0; n < 20 && read_u8(box + B::scrolling_out) != 0; ++n) results.push_back(step(box, c.t));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(read_u8(box + B::scrolling_out), 0u);
    EXPECT_EQ(run(func_80079D10, {box}), 1u) << "idle";
    EXPECT_EQ(visible(element()), 0u);
    EXPECT_EQ(visible(box + B::trail), 0u);
    EXPECT_EQ(visible(read_u32(box + B::cursor)), 0u);
    release(box);
}

// Three lines take six steps at 0.3, two of them with nothing to report, but three steps at 1.0.
// An empty text ends with 5 and never gives 3. In the last case the picture at -5 comes first, and
// the scroll-out ends after two steps although the text has three lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollOut,
    ::testing::Values(ScrollCase{"ThreeLinesInShortSteps", "AB\nCD\nEF", 0.3f, {3, 4, 0, 4, 0, 5}},
                      ScrollCase{"ThreeLinesInLongSteps", "AB\nCD\nEF", 1.0f, {3, 4, 5}},
                      ScrollCase{"OneLine", "ABC", 0.3f, {3, 5}},
                      ScrollCase{"NoGlyphsEndsAtOnce", "", 0.3f, {5}},
                      ScrollCase{"AFirstGlyphAboveTheLineEnds", "\x01" "AB\nCD\nEF", 0.3f, {3, 5}}),
    [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

TEST_F(Typewriters, EachLineGoneShowsTheNextLineInTheTrail) {
    const std::uint32_t box = make(100);
    give(box, string(0, "AB\nCDE\nF"), 2);
    while (read_u8(box + B::revealing) != 0) step(box, 1.0f);
    // The handles are A B C D E F. Once the first line has gone the element holds C to F and the
    // trail C to E, three glyphs although a trail of 2 was given.
    const auto all = handles(element());
    run(func_80079CF0, {box});
    EXPECT_EQ(step(box, 1.0f), B::scroll_begun);
    EXPECT_EQ(handles(element()), std::vector<std::uint32_t>(all.begin() + 2, all.end()));
    const std::uint32_t trail = box + B::trail;
    EXPECT_EQ(handles(trail), std::vector<std::uint32_t>(all.begin() + 2, all.begin() + 5)) << "the new first line";
    EXPECT_EQ(read_u8(read_u32(box + B::cursor) + E::alpha), 0u);
    release(box);
}

TEST_F(Typewriters, ATrailKeepsAtMostTheOffsetsItHasRoomFor) {
    // A first line of 300 glyphs after one line of one glyph.
    const std::uint32_t r = font_at(font);
    // The text has 302 glyphs, one, then 300, then one, so the capacity is raised to 320 before it
    // is laid out.
    write_u16(r + MenuFontRecord::capacity, 320);
    const std::uint32_t box = make(255, 2.5f, 40, 0xFFF6, 0x90, 0);
    give(box, string(0, "B\n" + std::string(300, 'A') + "\nC"), 0);
    step(box, 5.0f);
    ASSERT_EQ(count(element(0)), 302u);
    run(func_80079CF0, {box});
    // This copy starts at the cursor pointer, so offsets written past the trail's room into the
    // fields behind would change it. It is taken after the scroll-out starts, so that flag is
    // already set in it.
    const auto before = read_bytes(box + B::cursor, B::size - B::cursor);
    EXPECT_EQ(step(box, 1.0f), B::scroll_begun);
    const std::uint32_t trail = box + B::trail;
    EXPECT_EQ(count(trail), B::trail_room);
    const std::uint32_t j = B::trail_room - 1;
    const float dx = static_cast<float>(cell_width) * (2.5f - Typewriter::trail_shift) / 5.0f;
    // The line of one glyph has left the element, so element glyph j is also glyph j of the long
    // line. The divisor 5.0 above is the scale added to itself.
    EXPECT_EQ(static_cast<std::int16_t>(read_u16(box + B::trail_offsets + 4 * j)),
              static_cast<std::int16_t>((static_cast<float>(glyph_x(element(0), j)) - dx) / 2.5f + Typewriter::trail_offset));
    const auto tail = read_bytes(box + B::cursor, B::size - B::cursor);
    const auto expected = before;
    EXPECT_EQ(tail, expected) << "the cursor, the draw list and the flags stay";
    EXPECT_EQ(read_u32(box + B::timer), 0u);
    release(box);
}

// The offsets are divided by the scale, which is 0 here. Two glyphs of text still come out at 2.0,
// but the trail stays empty and hidden and its first offset pair stays 0.
TEST_F(Typewriters, AtScaleZeroTheTrailShowsNoGlyphs) {
    const std::uint32_t box = make(1, 0.0f);
    give(box, string(0, "ABCD"), 3);
    step(box, 2.0f);
    EXPECT_EQ(count(element()), 2u);
    EXPECT_EQ(count(box + B::trail), 0u);
    EXPECT_EQ(visible(box + B::trail), 0u);
    EXPECT_EQ(read_u16(box + B::trail_offsets), 0u);
    EXPECT_EQ(read_u16(box + B::trail_offsets + 2), 0u);
    release(box);
}

}  // namespace
