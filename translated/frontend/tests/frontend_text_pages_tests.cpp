// The text screen's pages: the markup each page is laid out by, the page
// states, and the scroll page's band, columns and headings, over the menu
// text's planted fonts.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "frontend/tests/text_pages_fixture.h"

namespace {

using namespace text_pages_test;
using translated::testing::RecordedCall;
using E = MenuTextElement;

// A recorded call keeps its arguments as words, so a float argument is compared by its bit
// pattern, exactly.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
constexpr std::uint32_t word(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A line as the layout is given it.
struct Line {
    // The scroll page's tests leave this empty and check the texts through the buffers instead.
    std::string text;
    std::uint32_t element;
    // Signed, because columns and headings may stand left of the origin; the recorder holds both
    // as unsigned words.
    std::int32_t x, y;
};

// Turns the calls recorded while a page was laid out back into what the page shows. The tests
// compare these lists with the markup they planted, and the page's result with a mask holding one
// bit for each element used.
class Markup : public TextPages {
protected:
    // The layout routine takes the group, the text, the element and x in its four argument
    // registers and y as the first word on the stack. The order of the list is the order of
    // drawing.
    std::vector<Line> lines() const {
        std::vector<Line> out;
        for (const RecordedCall& c : named("func_80079A70")) {
            EXPECT_EQ(c.a[0], group);
            out.push_back({c.text_a1, c.a[2], static_cast<std::int32_t>(c.a[3]), static_cast<std::int32_t>(c.stack[0])});
        }
        return out;
    }
    // One entry for each scaling call, in order; the size travels as a float's bits in the third
    // argument.
    std::vector<float> sizes() const {
        std::vector<float> out;
        for (const RecordedCall& c : named("func_80077CA4")) out.push_back(std::bit_cast<float>(c.a[2]));
        return out;
    }
    // The layout mode in force at each line drawn.
    std::vector<std::uint32_t> modes_at_lines() const {
        // Walks the whole call list instead of filtering by name, since it is the order between
        // the mode calls and the line calls that counts. A line drawn before a mode was set is
        // reported as 0xFFFFFFFF.
        std::vector<std::uint32_t> out;
        std::uint32_t mode = 0xFFFFFFFF;
        for (const RecordedCall& c : calls) {
            if (c.name == "func_80079BA0") mode = c.a[0];
            if (c.name == "func_80079A70") out.push_back(mode);
        }
        return out;
    }
};

// Needed for EXPECT_EQ on vectors of lines; googletest finds PrintTo by the type's namespace and
// uses it when a comparison fails.
bool operator==(const Line& a, const Line& b) { return a.text == b.text && a.element == b.element && a.x == b.x && a.y == b.y; }
void PrintTo(const Line& l, std::ostream* os) { *os << "\"" << l.text << "\" #" << l.element << " (" << l.x << ", " << l.y << ")"; }

// The y after a line of style s: its element's y (0 for the first) plus
// the line's height at the style's size and the gap.
std::int32_t after(float y, std::uint32_t s) {
    // The sum is made in float and cut towards zero only at the end, so rounding the parts one by
    // one could give a y one unit off.
    return static_cast<std::int32_t>(y + TextPages::line_height * TextPages::style_size(s) + TextPages::line_gap);
}

// The X at offset 0 yields no line, since the first command drops what was gathered before it. The
// page end at offset 6 then takes the x at 8 and the digit at 9, which leaves the read position at
// offset 10.
TEST_F(Markup, TextBeforeTheFirstFlushIsDiscardedAndThePageEndConsumesItsDigits) {
    text("X#s0AB##x1");
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(lines(), (std::vector<Line>{{"AB", 0, 10, 0}}));
    EXPECT_EQ(sizes(), (std::vector<float>{style_size(0)}));
    EXPECT_EQ(read_at(), text_at + 10) << "at the first non-digit, the zero byte";
    EXPECT_EQ(page(), 0u) << "the zero byte: no line";
    EXPECT_EQ(read_at(), text_at) << "reading starts over";
}

// A line is drawn when the next command meets it, not when it begins. AB is therefore still drawn
// at style 1 when #s2 arrives, and CD at style 2 when the page end arrives. The second line's y
// follows from the size of the first.
TEST_F(Markup, AStyleCommandFlushesWithThePreviousStyle) {
    text("#s1AB#s2CD##x");
    EXPECT_EQ(page(), 3u);
    EXPECT_EQ(lines(), (std::vector<Line>{{"AB", 0, 10, 0}, {"CD", 1, 10, after(0.0f, 1)}}));
    EXPECT_EQ(sizes(), (std::vector<float>{style_size(1), style_size(2)}));
    // Checks the size in the element itself as well as in the call's argument.
    EXPECT_EQ(read_float(element_at(group, 1) + E::scale_y), style_size(2));
}

TEST_F(Markup, TheAlignmentCommandsSetTheLayoutModeOfTheLinesAfterThem) {
    text("#s0#cAB#s0#lAB#s0#rAB##x");
    EXPECT_EQ(page(), 7u);
    // In the order of the markup, #c gives mode 2, #l gives 1 and #r gives 16. The scroll page's
    // test below meets the same three values.
    EXPECT_EQ(modes_at_lines(), (std::vector<std::uint32_t>{2, 1, 16}));
    for (const RecordedCall& c : named("func_80079BA0")) {
        EXPECT_EQ(c.a[1], 640u);
        EXPECT_EQ(c.a[2], 0u);
    }
}

// A column block's markup and the x expected for each of its lines, in drawing order. The leading
// line that the test puts before the block has no entry in xs.
struct ColumnCase {
    const char* name;
    const char* text;
    std::vector<std::int32_t> xs;
};
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class Columns : public Markup, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(Columns, EachColumnHasItsXAndEveryColumnStartsAtTheSavedY) {
    const ColumnCase& c = GetParam();
    // The block begins after a first line, so that the saved y is not 0.
    text(std::string("#s0AB#s0") + c.text);
    page();
    const std::vector<Line> l = lines();
    // The extra one is the leading AB. The size is asserted, not merely expected, because the loop
    // below indexes up to it.
    ASSERT_EQ(l.size(), c.xs.size() + 1);
    const std::int32_t saved = after(0.0f, 0);
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
        EXPECT_EQ(l[i + 1].x, c.xs[i]) << i;
        // Each #e goes back to the y at which the block began. For OneColumnIsPlain this means
        // that CD and EF share both x and y, as the second #e1 returns to the same place.
        EXPECT_EQ(l[i + 1].y, saved) << i;
    }
}

// 10 is the x of a plain line, as in the tests above. With three columns the middle one keeps it,
// while the others stand at -20 and 80; with two they stand at -100 and 60. The #s0 between the
// columns flushes the one before it, so each column becomes a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, Columns,
    ::testing::Values(ColumnCase{"TwoColumns", "#g2#e1CD#s0#e2EF##x", {-100, 10 + 50}},
                      ColumnCase{"ThreeColumns", "#g3#e1CD#s0#e2EF#s0#e3DE##x", {10 - 30, 10, 10 + 70}},
                      ColumnCase{"OneColumnIsPlain", "#g1#e1CD#s0#e1EF##x", {10, 10}}),
    [](const ::testing::TestParamInfo<ColumnCase>& i) { return std::string(i.param.name); });

TEST_F(Markup, APauseMovesDownByItsDigitOfLineHeights) {
    text("#s0AB#s0#p3CD##x");
    page();
    const std::vector<Line> l = lines();
    ASSERT_EQ(l.size(), 2u);
    // The digit 3 enters as a factor: the pause adds 3 x pause_scale x line_height to the y that
    // CD would have had anyway.
    EXPECT_EQ(l[1].y, static_cast<std::int32_t>(line_height * style_size(0) + line_gap + pause_scale * 3.0f * line_height));
}

// The page's span runs from its top to the bottom of its last line, and each element is raised by
// the centring share of that span. With a share of 0.5 that is half the height of the two lines
// and the gap between them.
TEST_F(Markup, ThePageIsMovedUpByItsShareOfItsSpan) {
    write_float(D::centring_share, 0.5f);
    text("#s0AB#s0CD##x");
    page();
    // top 0, bottom the second line's y plus its height.
    const float second = line_height + line_gap;
    // The size factor is left out of these sums, which takes style 0's size to be 1.
    const float shift = (second + line_height) * 0.5f;
    EXPECT_EQ(element_y(0), 0.0f - shift);
    EXPECT_EQ(element_y(1), second - shift);
    // A top limit above the lines moves the top up.
    write_float(D::centring_top, -5.0f);
    // The first page left the read position past its own end. It is set back so that the second
    // call lays out the same two lines. With the top at -5 the span is 5 longer, so the lines go
    // up by 2.5 more than before.
    write_u32(record + R::read, text_at);
    page();
    EXPECT_EQ(element_y(0), 0.0f - (second + line_height + 5.0f) * 0.5f);
}

// The second #s0 flushes AB, and the zero byte that follows ends the page in place of a page end.
// The second call must then give the same mask and the same single line.
TEST_F(Markup, TheTextsZeroByteSendsReadingBackSoThePageRepeats) {
    text("#s0AB#s0");
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(read_at(), text_at);
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(lines(), (std::vector<Line>{{"AB", 0, 10, 0}}));
}

// An unknown letter is swallowed together with its # and does not flush, so A and B join into one
// line. #q does not break the line or the page either; it only raises the flag.
TEST_F(Markup, OtherLettersAreIgnoredAndTheLastPageCommandSetsItsFlag) {
    text("#s0A#zB#q##x");
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(lines(), (std::vector<Line>{{"AB", 0, 10, 0}}));
    EXPECT_EQ(read_u8(record + R::last_page), 1u);
}

// ---- mended: a zero byte ends reading wherever it stands -----------------------------

struct ZeroCase {
    // The text is planted with further bytes behind its zero byte. These would complete the broken
    // command, so a reader that stepped over the zero would go on into them and draw.
    const char* name;
    const char* text;
    const char* after;  // what lies past the zero byte
};
void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class ZeroInACommand : public Markup, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroInACommand, EndsThePageAndReadingStartsOver) {
    const ZeroCase& c = GetParam();
    text(c.text, c.after);
    EXPECT_EQ(page(), 0u) << "the line before the zero is not flushed";
    EXPECT_TRUE(lines().empty()) << "nothing past the zero is read";
    EXPECT_EQ(read_at(), text_at);
}

// Each case puts the zero where a command still expects a byte: its letter, the byte after a page
// end, a style digit or a column digit. In AsTheDigit, for example, a reader that took the zero
// for the digit would carry on into CD and draw it.
INSTANTIATE_TEST_SUITE_P(Cases, ZeroInACommand,
                         ::testing::Values(ZeroCase{"AsTheCommandLetter", "#s0AB#", "s0CD##x"},
                                           ZeroCase{"AfterThePageEnd", "#s0AB##", "x##x"},
                                           ZeroCase{"AsTheDigit", "#s0AB#s", "0CD##x"},
                                           ZeroCase{"AsTheColumnDigit", "#s0AB#e", "1##x"}),
                         [](const ::testing::TestParamInfo<ZeroCase>& i) { return std::string(i.param.name); });

TEST_F(Markup, LinesPastTheSixteenthAreNotDrawnAndTheMaskCoversSixteen) {
    std::string t = "#s0";
    // The opening command and 21 repeats make 21 lines that each get flushed, five more than there
    // are elements.
    for (int i = 0; i < 21; ++i) t += "A#s0";
    text(t + "##x");
    EXPECT_EQ(page(), 0xFFFFu);
    const std::vector<Line> l = lines();
    ASSERT_EQ(l.size(), 16u);
    // The lines kept are the first sixteen, so the last one drawn sits on element 15 and the
    // sixteen mask bits are all set.
    EXPECT_EQ(l.back().element, 15u);
}

TEST_F(Markup, ALineIsCutAtTheLineBuffersLength) {
    text("#s0" + std::string(300, 'A') + "##x");
    // The line's length as the layout is handed it.
    std::size_t length = 0;
    translated::testing::CallRecorder recorder(rdram, ctx);
    // The length is taken on entry to the layout routine, while the argument register still points
    // at the line it was handed.
    recorder.entered = [&](std::string_view name) {
        if (name == "func_80079A70") length = read_cstring(static_cast<std::uint32_t>(ctx.r[mips::a1])).size();
    };
    recorder.trace(true);
    // A cut line still counts as one line, so the mask stays 1.
    EXPECT_EQ(run(ovl1_func_800B88CC, {record}), 1u);
    recorder.trace(false);
    // One byte of the buffer is kept for the closing zero.
    EXPECT_EQ(length, D::line_capacity - 1);
}

// ---- the page states ------------------------------------------------------------

TEST_F(TextPages, APageFadesInHidesTheElementsItDoesNotUseAndFadesOut) {
    text("#s0AB#s0CD##x#s0EF##x");
    // The second value is a brightness that multiplies the page's own level. A level of 0.5 at a
    // brightness of 0.5 makes 63.75, which is stored as 63.
    step(0.25f, 0.5f);
    EXPECT_EQ(read_u32(record + R::mask), 3u);
    EXPECT_EQ(read_u8(record + R::state), R::fading_in) << "the fade-in ran in the same frame";
    EXPECT_EQ(read_float(record + R::level), 0.25f * fade_in_rate);
    // The page uses elements 0 and 1 only. The others must be hidden, or lines left from an
    // earlier page would stay on the screen.
    for (std::uint32_t i = 2; i < 16; ++i) EXPECT_FALSE(shown(i)) << i;
    EXPECT_EQ(element_alpha(0), 63u) << "0.5 x 0.5 x 255";
    EXPECT_EQ(element_alpha(1), 63u);
    EXPECT_TRUE(shown(0));
    // The level goes 0.5, then 1.0, then beyond it. The state changes only when the top is passed,
    // and the level is then set back to the top exactly, which takes a third step here.
    step(0.25f);
    EXPECT_EQ(read_u8(record + R::state), R::fading_in) << "at the top, not above it";
    step(0.25f);
    EXPECT_EQ(read_u8(record + R::state), R::holding);
    EXPECT_EQ(read_float(record + R::level), level_top);
    EXPECT_EQ(read_float(record + R::hold), hold_time);
    EXPECT_EQ(element_alpha(1), 255u);
    // Six steps of 0.5 bring the hold timer from 3 to 0, and the state still stays. The seventh
    // takes it below 0 and starts the fade-out.
    for (int k = 0; k < 6; ++k) step(0.5f);
    EXPECT_EQ(read_u8(record + R::state), R::holding) << "the timer at 0 is not below it";
    step(0.5f);
    EXPECT_EQ(read_u8(record + R::state), R::fading_out);
    step(0.125f);
    EXPECT_EQ(read_float(record + R::level), level_top - 0.125f * fade_out_rate);
    // This step would take the level below 0. It is stopped at 0, and the state returns to
    // reading, so that the next frame can lay out EF.
    step(0.25f);
    EXPECT_EQ(read_u8(record + R::state), R::reading);
    EXPECT_EQ(read_float(record + R::level), 0.0f);
    step(0.25f);
    EXPECT_EQ(read_u32(record + R::mask), 1u) << "the next page";
}

TEST_F(TextPages, ALastPageIsHeldAndReportsTheEndOfTheText) {
    text("#s0AB#q##x#s0CD##x");
    // The first step reaches the top without passing it, the second passes it and starts the hold,
    // and the third takes 0.5 off the timer. The five steps after that bring it to 0, and one more
    // takes it below.
    for (int k = 0; k < 3; ++k) step(0.5f);
    EXPECT_EQ(read_u8(record + R::state), R::holding);
    for (int k = 0; k < 5; ++k) step(0.5f);
    EXPECT_EQ(read_u8(TextScreen::text_done), 0u) << "the timer at 0 is not below it";
    step(0.5f);
    EXPECT_EQ(read_u8(TextScreen::text_done), 1u);
    const std::uint32_t at = read_at();
    // A last page has no fade-out: after the end is reported, the read position must not move, no
    // line is laid out again and the CD behind the page end stays unread.
    for (int k = 0; k < 20; ++k) step(0.5f);
    EXPECT_EQ(read_u8(record + R::state), R::holding) << "the page stays";
    EXPECT_EQ(read_at(), at);
    EXPECT_TRUE(named("func_80079A70").empty());
    EXPECT_EQ(element_alpha(0), 255u);
}

// A mask of 0 sends the state back to reading in the same frame, although the level has already
// risen by that frame's step. Without this an empty page would be held for its full time.
TEST_F(TextPages, APageWithoutLinesStillFadesInAndTheNextFrameReadsOn) {
    text("##x#s0AB##x");
    step(0.25f);
    EXPECT_EQ(read_u32(record + R::mask), 0u);
    EXPECT_EQ(read_u8(record + R::state), R::reading);
    EXPECT_EQ(read_float(record + R::level), 0.25f * fade_in_rate);
    EXPECT_TRUE(named("func_80079A70").empty());
    step(0.25f);
    EXPECT_EQ(read_u32(record + R::mask), 1u);
    EXPECT_EQ(read_u8(record + R::state), R::fading_in);
}

// ---- the scroll page -------------------------------------------------------------

class Scroll : public TextPages {
protected:
    void SetUp() override {
        TextPages::SetUp();
        // The distance between two rows of the scroll page, taken from the planted font; only the
        // low halfword of the result counts. The tests below set the band's edge and the expected
        // y values in multiples of it.
        advance = static_cast<float>(run(func_80079F64, {group}) & 0xFFFF);
        ASSERT_GT(advance, 2.0f);
    }
    // The page's first frame: the interpreter meets '#m1' and the buffers come.
    void enter(const std::string& t) {
        // This frame only switches to the scroll mode; the rows are first collected by the step
        // after it. A failed ASSERT here leaves just this helper, and the calling test goes on.
        text(t);
        step(0.5f);
        ASSERT_EQ(read_u8(record + R::state), R::scrolling);
        ASSERT_EQ(read_u8(record + R::mode), R::scroll_mode);
        ASSERT_EQ(read_at(), text_at + 3) << "just past '#m1'";
    }
    // Leaves the text out, since the columns' and headings' texts are read from the page's buffers
    // by buffer_text.
    std::vector<Line> lines() const {
        std::vector<Line> out;
        for (const RecordedCall& c : named("func_80079A70"))
            out.push_back({"", c.a[2], static_cast<std::int32_t>(c.a[3]), static_cast<std::int32_t>(c.stack[0])});
        return out;
    }
    float advance = 0.0f;
};

// The rows stand at whole multiples of the advance: AB at 1, the heading EF at 2, BA at 3 and AA
// at 4. With the band's bottom at 3.5 the first three are taken and AA is not.
TEST_F(Scroll, OnlyTheRowsInTheBandAreCollectedInTheirColumnsAndHeadings) {
    write_float(D::band_bottom, 3.5f * advance);
    enter("#m1\nAB\tCD\n#EF\nBA\tDC\nAA\n~#s0AB##x");
    EXPECT_NE(read_u32(record + R::buffer(0)), 0u);
    EXPECT_EQ(read_float(record + R::scroll), 0.0f);
    EXPECT_EQ(read_float(record + R::speed), scroll_speed);
    step(0.5f);
    // A heading row puts an empty row into both columns, so that the columns stay in step with
    // each other and the heading has its place beside the gap: EF is drawn at twice the advance,
    // against the second, empty row.
    EXPECT_EQ(buffer_text(0), "AB\n\nBA\n");
    EXPECT_EQ(buffer_text(1), "CD\n\nDC\n");
    EXPECT_EQ(buffer_text(2), "EF");
    const std::int32_t top = static_cast<std::int32_t>(advance);
    EXPECT_EQ(lines(), (std::vector<Line>{{"", 0, -7, top}, {"", 1, 7, top}, {"", 2, -320, 2 * top}}));
    std::vector<std::uint32_t> modes;
    for (const RecordedCall& c : named("func_80079BA0")) modes.push_back(c.a[0]);
    // By the alignment test these are the modes of #r, #l and #c: the left column, the right
    // column and the heading in turn.
    EXPECT_EQ(modes, (std::vector<std::uint32_t>{16, 1, 2}));
    const std::vector<RecordedCall> scaled = named("func_80077CA4");
    // Only the heading goes through the scaling routine. The columns' scale is therefore checked
    // in their elements.
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].a[1], 2u);
    EXPECT_EQ(scaled[0].a[2], bits(0.6f));
    EXPECT_EQ(read_float(element_at(group, 0) + E::scale_x), column_scale);
    EXPECT_EQ(read_float(element_at(group, 1) + E::scale_y), column_scale);
    EXPECT_EQ(read_u32(record + R::mask), 7u);
    // The scroll is moved on after the rows have been placed, as the y values above are still
    // those of a scroll of 0.
    EXPECT_EQ(read_float(record + R::scroll), scroll_speed * 0.5f * scroll_rate);
    EXPECT_EQ(read_float(record + R::level), 0.5f / scroll_fade_period);
    EXPECT_EQ(element_alpha(2), 25u) << "0.1 x 255";
    EXPECT_EQ(read_at(), text_at + 3) << "not advanced before '~'";

    // Scrolled past the first row: it is read again, and skipped.
    write_float(record + R::scroll, advance + 1.0f);
    step(0.5f);
    // With the scroll at one advance and 1, AB stands at -1 and drops out. EF, BA and AA stand at
    // 1, 2 and 3 advances less 1, and so AA has now come inside 3.5. The buffers are built afresh
    // in each frame, not added to.
    EXPECT_EQ(buffer_text(0), "\nBA\nAA\n");
    EXPECT_EQ(buffer_text(1), "\nDC\n\n");
    EXPECT_EQ(read_at(), text_at + 3);

    // A row above the band past the skip limit ends the scan.
    write_float(D::skip_limit, -5.0f);
    // The step before has moved the scroll on, so it is set again to put AB back at -1.
    write_float(record + R::scroll, advance + 1.0f);
    step(0.5f);
    // AB is the first row scanned, so ending there leaves nothing collected. The two column
    // elements are laid out all the same, with empty texts, while the heading's bit is gone from
    // the mask.
    EXPECT_EQ(buffer_text(0), "");
    EXPECT_EQ(read_u32(record + R::mask), 3u) << "the two columns";
    // Restores a wide limit; otherwise the next step's scan would again end at the first row.
    write_float(D::skip_limit, 1000.0f);

    // The band reaches '~': the page ends and reading goes on past it.
    write_float(D::band_bottom, 1000.0f);
    step(0.5f);
    EXPECT_EQ(read_u8(record + R::state), R::reading);
    EXPECT_EQ(read_u8(record + R::mode), 0u);
    EXPECT_EQ(read_float(record + R::level), 0.0f);
    EXPECT_EQ(read_cstring(read_at()), "#s0AB##x");
    // What follows the ~ is ordinary markup again, read by the interpreter in the frame after the
    // scroll page ends.
    step(0.5f);
    EXPECT_EQ(read_u32(record + R::mask), 1u);
}

// Elements 0 and 1 belong to the columns, which leaves fourteen for headings. Sixteen heading rows
// are planted inside the band, so two have nowhere to go.
TEST_F(Scroll, FourteenVisibleHeadingsUseElementsTwoToFifteenAndTheRestAreDropped) {
    write_float(D::band_bottom, 16.5f * advance);
    std::string t = "#m1\n";
    for (int i = 0; i < 16; ++i) t += "#EF\n";
    // The blank row after the headings stands at 17 advances, past the band's bottom at 16.5, so
    // the scan stops before the ~ and the page stays.
    enter(t + "\n~");
    step(0.5f);
    const std::vector<Line> l = lines();
    ASSERT_EQ(l.size(), 16u);
    for (std::uint32_t m = 2; m < 16; ++m) {
        EXPECT_EQ(l[m].element, m);
        // Heading m - 2 stands on row m - 1: element 2 at one advance, element 15 at fourteen.
        EXPECT_EQ(l[m].y, static_cast<std::int32_t>(advance * static_cast<float>(m - 1)));
    }
    EXPECT_EQ(read_u32(record + R::mask), 0xFFFFu);
    EXPECT_EQ(read_float(record + R::scroll), scroll_speed * 0.5f * scroll_rate) << "nothing written past the buffers";
    EXPECT_EQ(read_float(record + R::speed), scroll_speed);
    EXPECT_EQ(read_u8(record + R::last_page), 0u);
    run(ovl1_func_800BC1FC, {record});
}

TEST_F(Scroll, ColumnAndHeadingTextsAreCutAtTheirBuffersEnds) {
    write_float(D::band_bottom, 2.5f * advance);
    // Rows 1 and 2 fall inside a band of 2.5 advances. The 5000 letters overrun the first column's
    // buffer, yet the scan has to go on to the tab and give the second column its ten.
    enter("#m1\n" + std::string(5000, 'B') + "\t" + std::string(10, 'C') + "\n#" + std::string(200, 'D') + "\n\n~");
    step(0.5f);
    // The last byte of each buffer is kept for the closing zero.
    EXPECT_EQ(buffer_text(0).size(), R::column_size - 1);
    EXPECT_EQ(buffer_text(1), std::string(10, 'C') + "\n\n") << "the heading row ends a row too";
    EXPECT_EQ(buffer_text(2).size(), R::heading_size - 1);
    run(ovl1_func_800BC1FC, {record});
}

}  // namespace

// ---- texts as a mod might give them ------------------------------------------------

namespace {

TEST_F(TextPages, AScreenWithoutTextStopsNamingTheRecordsMaker) {
    write_u32(D::text, 0);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run(ovl1_func_800BC084, {});
        },
        ::testing::ExitedWithCode(1), "ovl1_func_800BC084: no text to show: the start word is 0 at 0x800BDC50");
}

// The point here is not what is drawn but where reading stands: after each page it must lie
// between the text's first byte and its zero byte, both included.
TEST_F(TextPages, TextsOfStrayCommandsAndEndsRunCleanPageAfterPage) {
    // The literal with \xFF is split in two because a hex escape takes as many hex digits as
    // follow it, and A and B are such digits.
    const char* texts[] = {"#", "##", "###", "#s", "#sZ##", "#s9AB#s9##x", "#g9#e9AB#s0##x", "#p9#p9#s0A##",
                           "#m0#m2#s0AB##x", "~\t\n#s0~\t##x", "#e3#s0AB#s0#e0CD", "#s\xFF" "AB##x", "#q#q#q"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        text(t);
        // Several pages in a row carry reading past the end of these short texts and back to the
        // start, so a position left wrong by one page is used by the next.
        for (int k = 0; k < 6; ++k) page();
        const std::uint32_t at = read_at();
        EXPECT_GE(at, text_at);
        EXPECT_LE(at, text_at + std::string(t).size());
    }
}

}  // namespace
