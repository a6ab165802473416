// The message box over the front end's text routines, the font loader and
// the layout themselves over fonts of fixed advance whose glyph files are
// not on the cartridge (no glyph for '\n', '~' and the space), and the real
// speech query, with a clip left
// streaming as the speech player leaves it: set-up by screen shape,
// placement, word wrap, pages of three lines, the timing by clip or hint,
// linking and placing into a screen layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/stand_ins.h"
#include "records/boot_config.h"
#include "records/menu_text.h"
#include "records/speech.h"
#include "text/tests/text_fixture.h"
#include "vantor/os_routines.h"

using namespace text_test;

namespace {

constexpr std::uint32_t glyph_map = FixedFonts::glyph_map;
constexpr std::uint32_t fonts = FixedFonts::fonts;
// A screen layer and a line already linked in it are built by hand at these addresses; only the
// fields a test needs are written.
constexpr std::uint32_t layer = 0x80545000u;
constexpr std::uint32_t other_line = 0x80545100u;
constexpr std::int32_t advance = FixedFonts::advance, element_line_height = FixedFonts::line_height;
constexpr std::uint32_t clip = 7;
// The tests' own values, planted as game data in SetUp, so the expectations and the data cannot
// drift apart. Both are exact in binary.
constexpr float hint_time = 3.0f, tall_scale = 1.0625f;

struct Glyph {
    std::int32_t x, y;
    bool operator==(const Glyph&) const = default;
};
void PrintTo(const Glyph& g, std::ostream* os) { *os << "(" << g.x << ", " << g.y << ")"; }

class MessageBoxTest : public TextTest {
protected:
    // Tests that loop over cases call TearDown and this again between them, so it must be
    // repeatable. It ends at 320 x 224, and a case of another size has to set its screen
    // afterwards.
    void SetUp() override {
        TextTest::SetUp();
        plant_message_box(rdram, tall_scale, hint_time);
        stand_ins_.bind();
        screen(320, 224);
    }

    // The size lives in two places, 16 bits wide in the boot configuration and 32 bits wide in the
    // layer. Both are set together so that the box's layout and its placing into the layer see one
    // screen.
    void screen(std::uint32_t w, std::uint32_t h) {
        write_u16(BootConfig::address + BootConfig::width, static_cast<std::uint16_t>(w));
        write_u16(BootConfig::address + BootConfig::height, static_cast<std::uint16_t>(h));
        write_u32(layer + ScreenLayer::width, w);
        write_u32(layer + ScreenLayer::height, h);
    }

    // The speech player as a clip streaming for `seconds` leaves it, the
    // first quarter played.
    void stream_clip(std::uint32_t id, float seconds) {
        const std::uint32_t s = SpeechStream::at(0);
        // The lock is a queue holding one message: created empty, then given that message, so the
        // speech query can take it at once instead of waiting.
        call_v0(osCreateMesgQueue_vantor, {SpeechPlayer::lock_queue, SpeechPlayer::lock_buffer, 1});
        call_v0(osSendMesg_vantor, {SpeechPlayer::lock_queue, 0, 0});
        write_u8(SpeechPlayer::ready, 1);
        write_u8(s + SpeechStream::slot_state, SpeechStream::slot_playing);
        write_u32(s + SpeechStream::id, id);
        write_u32(s + SpeechStream::sample_rate, 8000);
        // At 8000 samples a second this is a quarter of the clip: 16000 of 64000 samples for 8
        // seconds. The page times expected below come from the full duration, so a share taken of
        // the 6 seconds left would show.
        write_u32(s + SpeechStream::played_samples, static_cast<std::uint32_t>(2000 * seconds));
        write_float(s + SpeechStream::duration, seconds);
    }

    void set_up_box() {
        start();
        call_v0(func_8004D230, {});
    }
    // Read anew at each use, since the box is a heap block whose address exists only after the
    // set-up.
    std::uint32_t box() const { return read_u32(message_box); }
    // Goes from the box's element number to that element's font record, and from there to the
    // record's first text element. The set-up must have run, for it chooses the number and loads
    // the font.
    std::uint32_t line() const {
        return read_u32(read_u32(MenuElementTable::at(read_u16(message_box_element))) + MenuFontRecord::elements);
    }
    // The time step travels in f12, the first float argument register, which the integer arguments
    // of call_v0 do not reach.
    void update(float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        call(func_8004D544);
    }
    // A position is two signed 16-bit values, four bytes a glyph. The caller gives the count,
    // which is not checked against the string.
    std::vector<Glyph> laid_out(std::uint32_t count) const {
        std::vector<Glyph> out;
        const std::uint32_t p = read_u32(line() + MenuTextElement::positions);
        for (std::uint32_t g = 0; g < count; ++g) {
            out.push_back({static_cast<std::int16_t>(read_u16(p + 4 * g)), static_cast<std::int16_t>(read_u16(p + 4 * g + 2))});
        }
        return out;
    }
    std::uint32_t id() const { return read_u16(box() + MessageBox::string_id); }
    // Which glyph of the laid-out string the element's handles begin at.
    std::uint32_t first_glyph() const {
        // Handles are two bytes each, so half the distance between the element's pointer and the
        // start of the font's array is a glyph number: 24 bytes on is glyph 12.
        const std::uint32_t r = read_u32(MenuElementTable::at(read_u16(message_box_element)));
        return (read_u32(line() + MenuTextElement::handles) - read_u32(r + MenuFontRecord::handles)) / 2;
    }
    std::uint32_t byte(std::uint32_t field) const { return read_u8(box() + field); }
    std::int32_t s16(std::uint32_t field) const { return static_cast<std::int16_t>(read_u16(box() + field)); }
    float time(std::uint32_t field) const { return read_float(box() + field); }

    translated::testing::StandIns stand_ins_;
};

struct Shape {
    std::uint32_t w, h;
    bool hires;
    std::uint32_t element;
    float scale;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.w << "x" << s.h << (s.hires ? " hires" : ""); }

class SetUps : public MessageBoxTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(SetUps, ChoosesTheElementByTheScreensShapeAndOpensTheStreamedFile) {
    const Shape s = GetParam();
    screen(s.w, s.h);
    std::string first;
    run([&] {
        // Written ahead of the set-up, because the element is chosen there.
        write_u32(GameProgress::address + GameProgress::flags, s.hires ? progress_hires : 0);
        set_up_box();
        // Asking for a string right after the set-up shows that the set-up itself left the file
        // open.
        call_v0(func_8004D178, {1});
        first = stream_buffer();
    });
    ASSERT_NE(box(), 0u);
    EXPECT_EQ(read_u16(message_box_element), s.element);
    EXPECT_EQ(id(), MessageBox::none);
    EXPECT_EQ(byte(MessageBox::line_height), static_cast<std::uint32_t>(element_line_height));
    EXPECT_EQ(read_u32(line() + MenuTextElement::flags) & message_line_flag, message_line_flag);
    EXPECT_EQ(read_bytes(line() + MenuTextElement::red, 3), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_FLOAT_EQ(read_float(line() + MenuTextElement::scale_y), s.scale);
    EXPECT_EQ(first, plain("box.str", 0, 1));
    // Placed at (0, 0).
    EXPECT_EQ(s16(MessageBox::x), static_cast<std::int32_t>(s.w * 24 / 320));
    EXPECT_EQ(s16(MessageBox::y), 0);
    // The right edge stays at 296 of 320 and the left one at 24: 640 pixels give 592 - 48 = 544.
    EXPECT_EQ(s16(MessageBox::width), static_cast<std::int32_t>(s.w * 296 / 320 - s.w * 24 / 320));
    // The font loaded with one element of 300 glyphs and no draw list.
    const std::uint32_t r = read_u32(MenuElementTable::at(s.element));
    EXPECT_EQ(read_u16(r + MenuFontRecord::element_count), 1u);
    EXPECT_EQ(read_u16(r + MenuFontRecord::capacity), 300u);
    EXPECT_EQ(read_u32(r + MenuFontRecord::draw_list), 0u);
}

// Height over width decides first: 224 / 320 = 0.7 is under the 0.75 limit and takes element 10,
// with or without the hires flag. From there up the flag chooses between 4 and 11. The larger
// scale belongs to 320 x 340 alone; the square screen is tall too but keeps 1.
INSTANTIATE_TEST_SUITE_P(Shapes, SetUps,
                         ::testing::Values(Shape{320, 224, false, 10, 1.0f}, Shape{640, 448, true, 10, 1.0f},
                                           Shape{320, 340, false, 4, tall_scale}, Shape{320, 340, true, 11, tall_scale},
                                           Shape{320, 320, false, 4, 1.0f}));

TEST_F(MessageBoxTest, PlacementScalesFromThe320By224LayoutTruncatingTowardZero) {
    struct Case {
        std::uint32_t w, h;
        std::int32_t x, y, box_x, box_y, width;
    };
    // The left edge is (24 + x) scaled by the width, and the box runs from there to the scaled
    // 296. For x 40 on 640 pixels that is 64 x 2 = 128 and 592 - 128 = 464; y 200 becomes 200 x
    // 448 / 224 = 400.
    const Case cases[] = {
        {320, 224, 40, 200, 64, 200, 232},
        {640, 448, 40, 200, 128, 400, 464},
        {400, 300, 1, 7, 31, 9, 339},      // 31.25 and 9.375
        {400, 300, -25, -7, -1, -9, 371},  // -1.25 and -9.375: toward zero
    };
    for (const Case& c : cases) {
        screen(c.w, c.h);
        std::vector<std::int32_t> got;
        run([&] {
            set_up_box();
            call_v0(func_8004DA40, {static_cast<std::uint32_t>(c.x), static_cast<std::uint32_t>(c.y)});
            got = {s16(MessageBox::x), s16(MessageBox::y), s16(MessageBox::width)};
        });
        EXPECT_EQ(got, (std::vector<std::int32_t>{c.box_x, c.box_y, c.width})) << c.w << "x" << c.h << " at " << c.x << ", " << c.y;
        // Each case gets fresh memory and a fresh heap. The set-up after the last one leaves the
        // fixture ready for the TearDown the framework still runs.
        TearDown();
        SetUp();
    }
}

TEST_F(MessageBoxTest, WordsPastTheWidthMoveFromTheLastSpace) {
    std::vector<Glyph> wrapped, long_word;
    std::vector<std::uint32_t> counts;
    std::vector<float> placed;
    run([&] {
        set_up_box();
        stream_clip(clip, 8.0f);
        call_v0(func_8004DA40, {200, 0});  // width 72: glyphs from x 0 to 72 fit
        call_v0(func_8004DB74, {2, clip});
        // Showing a string only records it; the first update lays it out, and a step of zero
        // leaves the page's time whole.
        update(0.0f);
        wrapped = laid_out(14);
        counts = {byte(MessageBox::line_count), read_u16(box() + MessageBox::glyph_count)};
        placed = {read_float(line() + MenuTextElement::x), read_float(line() + MenuTextElement::y)};
        // The second string goes into the same box, so its line count must start anew and not add
        // to the three before it.
        call_v0(func_8004DB74, {1, clip});
        update(0.0f);
        long_word = laid_out(16);
        counts.push_back(byte(MessageBox::line_count));
    });
    // "AA BB CC DD EE FF GG": the spaces place no glyph; "DD" would end
    // past 72 and opens line 2, "GG" line 3.
    const std::vector<Glyph> expected = {{0, 0},   {8, 0},   {24, 0},  {32, 0},  {48, 0}, {56, 0}, {0, 12},
                                         {8, 12},  {24, 12}, {32, 12}, {48, 12}, {56, 12}, {0, 24}, {8, 24}};
    EXPECT_EQ(wrapped, expected);
    EXPECT_EQ(counts[0], 3u);
    EXPECT_EQ(counts[1], 14u);
    EXPECT_EQ(placed, (std::vector<float>{-100.0f, 10.0f})) << "laid out at -100 x 320 / 320, y 10";
    // "AAAA BBBBBBBBBBBB": the line after the space has none of its own, so
    // each glyph past the width moves the text from that space on again.
    for (std::uint32_t g = 0; g < 4; ++g) EXPECT_EQ(long_word[g], (Glyph{static_cast<std::int32_t>(8 * g), 0}));
    EXPECT_EQ(long_word[4], (Glyph{0, 36}));
    EXPECT_EQ(long_word[10], (Glyph{48, 36}));
    EXPECT_EQ(long_word[15], (Glyph{88, 36}));
    EXPECT_EQ(counts[2], 4u);
}

TEST_F(MessageBoxTest, PagesHoldThreeLinesEachTimedByItsShareOfTheClip) {
    // What the box and its text element hold after one update, copied at once because the next
    // update overwrites them.
    struct Page {
        std::uint32_t shown, count, timing;
        std::int32_t offset;
        float time;
        std::uint32_t first_glyph;
    };
    std::vector<Page> pages;
    std::uint32_t after = 0;
    run([&] {
        set_up_box();
        stream_clip(clip, 8.0f);
        call_v0(func_8004DA40, {232, 0});  // width 40: "AA BB CC DD EE FF GG" takes four lines
        call_v0(func_8004DB74, {2, clip});
        const auto page = [&] {
            pages.push_back({read_u16(box() + MessageBox::glyphs_shown), read_u16(line() + MenuTextElement::glyph_count),
                             byte(MessageBox::timing), s16(MessageBox::page_offset), time(MessageBox::page_time),
                             first_glyph()});
        };
        update(0.0f);
        page();
        // Three of four lines get 8 x 3 / 4 = 6 seconds. This step leaves 0.5, the next uses it up
        // and turns the page, and the last line has 8 / 4 = 2 seconds, after which the box closes.
        // These times are exact in binary, so the page turns on the step meant for it.
        update(5.5f);
        page();
        update(0.5f);
        page();
        update(2.0f);
        after = id();
    });
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(byte(MessageBox::line_count), 4u);
    EXPECT_EQ(pages[0].shown, 12u) << "the glyph that would open a fourth line opens the next page";
    EXPECT_EQ(pages[0].count, 12u);
    EXPECT_EQ(pages[0].timing, 2u);
    // The offset is one line height plus the y of the page's last line, negated. Positions are not
    // counted anew for a page, so y is 24 on the first and 36 on the second.
    EXPECT_EQ(pages[0].offset, -(element_line_height + 24));
    EXPECT_FLOAT_EQ(pages[0].time, 6.0f);
    EXPECT_EQ(pages[0].first_glyph, 0u);
    EXPECT_FLOAT_EQ(pages[1].time, 0.5f);
    EXPECT_EQ(pages[2].shown, 14u);
    // The element's count covers this page alone, 14 - 12 = 2, while the shown count runs on
    // through the string.
    EXPECT_EQ(pages[2].count, 2u);
    EXPECT_EQ(pages[2].timing, 2u) << "no text remains after the last page";
    EXPECT_EQ(pages[2].offset, -(element_line_height + 36));
    EXPECT_FLOAT_EQ(pages[2].time, 2.0f);
    EXPECT_EQ(pages[2].first_glyph, 12u) << "the page starts at the first glyph of its line, the first G";
    EXPECT_EQ(after, MessageBox::none);
}

TEST_F(MessageBoxTest, AStringWhoseClipNeverPlaysIsNeverShown) {
    std::vector<std::uint32_t> seen;
    run([&] {
        set_up_box();
        stream_clip(clip, 8.0f);
        // Cleared so that a box linked by mistake would show as a nonzero head.
        write_u32(layer + ScreenLayer::head, 0);
        // The player streams clip 7, and the string waits for clip 8.
        call_v0(func_8004DB74, {2, clip + 1});
        for (int i = 0; i < 5; ++i) update(1.0f);
        call_v0(func_8004D3C8, {layer});
        seen = {id(), byte(MessageBox::laid_out), byte(MessageBox::timing), read_u32(layer + ScreenLayer::head)};
    });
    // The string is kept and laid out, but its timing has not begun, so five seconds of updates
    // neither show nor expire it.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 1, 0, 0}));
}

TEST_F(MessageBoxTest, AStringWithNoGlyphClosesTheBox) {
    std::uint32_t after = 0;
    run([&] {
        set_up_box();
        // No clip is streamed here: the box must empty at layout, without waiting for one.
        call_v0(func_8004DB74, {3, clip});
        update(0.0f);
        after = id();
    });
    EXPECT_EQ(after, MessageBox::none);
}

TEST_F(MessageBoxTest, HintsReplaceTheStringAndArePlacedAgainstTheRightEdge) {
    struct Case {
        std::uint8_t paused_byte;
        std::uint32_t flags, hint, glyphs;
    };
    // The byte alone and the flag alone each choose their own hint; the third case sets both, and
    // the byte wins.
    for (const Case c : {Case{1, 0, 0x222, 6}, Case{0, progress_stoppable, 0x223, 4}, Case{1, progress_stoppable, 0x222, 6}}) {
        SCOPED_TRACE("hint " + std::to_string(c.hint));
        std::vector<std::uint32_t> seen;
        float x = 0, y = 0, total = 0;
        run([&] {
            set_up_box();
            // A string is already waiting for its clip, so the hint has to take over both its id
            // and its clip.
            call_v0(func_8004DB74, {2, clip});
            write_u8(MessageBoxData::hint_byte, c.paused_byte);
            write_u32(GameProgress::address + GameProgress::flags, c.flags);
            update(0.0f);
            total = time(MessageBox::total_time);
            write_u32(layer + ScreenLayer::head, 0);
            call_v0(func_8004D3C8, {layer});
            x = read_float(line() + MenuTextElement::x);
            y = read_float(line() + MenuTextElement::y);
            seen = {id(), read_u32(box() + MessageBox::clip), read_u16(line() + MenuTextElement::glyph_count)};
        });
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{c.hint, MessageBox::no_clip, c.glyphs}));
        EXPECT_FLOAT_EQ(total, hint_time);
        // Half the layer less the last glyph's x and five glyph advances.
        EXPECT_FLOAT_EQ(x, static_cast<float>(160 - advance * static_cast<std::int32_t>(c.glyphs - 1) - 5 * advance));
        // The box's y of 0, less one line height, plus half the layer's 224 rows: 100. For x, six
        // glyphs give 160 - 40 - 40 = 80 and four give 96.
        EXPECT_FLOAT_EQ(y, static_cast<float>(0 - element_line_height + 112));
        TearDown();
        SetUp();
    }
}

TEST_F(MessageBoxTest, ShownStringsAreLinkedAtTheLayersHeadAndPlacedAtTheBox) {
    // The layer's origin is its middle, so half its width comes off x and half its height is added
    // to y. On 320 x 340 the box's y is 200 x 340 / 224 = 303 after truncation, and one more line
    // height of 12 comes off at the end.
    struct Case {
        std::uint32_t w, h;
        float x, y;
    };
    // The box at (40, 200) of the 320 x 224 layout; one line, offset -12.
    for (const Case c : {Case{320, 224, 64 - 160, 200 - 12 + 112}, Case{640, 448, 128 - 320, 400 - 12 + 224},
                         Case{320, 340, 64 - 160, 303 - 12 + 170 - 12}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        screen(c.w, c.h);
        std::vector<std::uint32_t> links;
        float x = 0, y = 0;
        run([&] {
            set_up_box();
            stream_clip(clip, 2.0f);
            call_v0(func_8004DA40, {40, 200});
            // A line is already in the list, so linking at the head must also mend that line's
            // back link, which starts out as 0.
            write_u32(layer + ScreenLayer::head, other_line);
            write_u32(other_line + MenuTextElement::previous, 0);
            call_v0(func_8004DB74, {1, clip});
            update(0.0f);
            call_v0(func_8004D3C8, {layer});
            links = {read_u32(layer + ScreenLayer::head), read_u32(line() + MenuTextElement::next), read_u32(line() + MenuTextElement::previous),
                     read_u32(other_line + MenuTextElement::previous)};
            x = read_float(line() + MenuTextElement::x);
            y = read_float(line() + MenuTextElement::y);
        });
        EXPECT_EQ(links, (std::vector<std::uint32_t>{line(), other_line, 0, line()}));
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        TearDown();
        SetUp();
    }
}

TEST_F(MessageBoxTest, ALineHeightOfZeroCountsAsOneLine) {
    float page = 0;
    std::uint32_t count = 0;
    run([&] {
        // The set-up measures the line height from this sample, so it has to be replaced before.
        // With no line feed the second glyph stays on the first line and the height comes out as
        // 0.
        translated::testing::plant_name(rdram, MessageBoxData::sample_string, "AB");
        set_up_box();
        stream_clip(clip, 8.0f);
        call_v0(func_8004DB74, {1, clip});
        update(0.0f);
        count = byte(MessageBox::line_count);
        page = time(MessageBox::page_time);
    });
    EXPECT_EQ(byte(MessageBox::line_height), 0u);
    EXPECT_EQ(count, 1u);
    // One line of one takes the whole clip, so the page keeps all 8 seconds.
    EXPECT_FLOAT_EQ(page, 8.0f);
}

// The release gives back the box and the blocks its set-up's font load
// took (the map, the two handle arrays, the element and the two glyph
// areas), which the loader leaves to its caller: a mission after a mission
// would otherwise lose them. The neighbouring font is left as it is.
TEST_F(MessageBoxTest, ReleaseGivesTheBoxAndItsFontsBlocksBack) {
    translated::testing::HeapUse before, loaded, after;
    std::vector<std::uint32_t> words;
    // Element 10 is the one the set-up takes at 320 x 224.
    const std::uint32_t font = fonts + MenuFontRecord::size * 10;
    run([&] {
        start();
        // Measured after the start, so that the blocks the start takes are not counted as the
        // box's.
        before = translated::testing::heap_use(rdram);
        call_v0(func_8004D230, {});
        call_v0(func_8004D0D4, {});
        loaded = translated::testing::heap_use(rdram);
        call_v0(func_8004DB40, {});
        after = translated::testing::heap_use(rdram);
        for (std::uint32_t field : {MenuFontRecord::char_map, MenuFontRecord::handles_a, MenuFontRecord::handles_s,
                                    MenuFontRecord::elements, MenuFontRecord::positions, MenuFontRecord::handles})
            words.push_back(read_u32(font + field));
    });
    // The bytes compared next are the box, a map of 256, two arrays of 256 two-byte handles, one
    // text element, and 300 positions of four bytes beside 300 handles of two.
    EXPECT_EQ(loaded.blocks, before.blocks + 7) << "the box and the font's six blocks";
    // Bodies in whole 16-byte units: the 600 bytes of handles take 608.
    EXPECT_EQ(loaded.bytes - before.bytes, MessageBox::size + 256 + 2 * 2 * 256 + MenuTextElement::size + 300 * 4 + 608);
    EXPECT_EQ(after, before);
    EXPECT_EQ(words, std::vector<std::uint32_t>(6, 0u)) << "no word names a block given back";
    // Font 9 still names the planted map, which shows that the release clears only the font its
    // own set-up loaded.
    EXPECT_EQ(read_u32(fonts + MenuFontRecord::size * 9 + MenuFontRecord::char_map), glyph_map);
}

}  // namespace

namespace {

TEST_F(MessageBoxTest, ShowSetsTheStringUnlaidAndUntimedAndHideEmptiesTheBox) {
    std::vector<std::uint32_t> shown, hidden;
    std::string read;
    run([&] {
        set_up_box();
        stream_clip(clip, 2.0f);
        call_v0(func_8004DB74, {1, clip});
        // The first string is laid out and timed before the second replaces it, so the zeros read
        // below are resets and not starting values.
        update(0.0f);
        call_v0(func_8004DB74, {0x10002, clip + 1});  // the id's low 16 bits
        shown = {id(), byte(MessageBox::laid_out), byte(MessageBox::timing), read_u32(box() + MessageBox::clip)};
        // Read before an update runs: showing a string already brings its text into the stream
        // buffer.
        read = stream_buffer();
        call_v0(func_8004DBC4, {});
        write_u32(layer + ScreenLayer::head, 0);
        call_v0(func_8004D3C8, {layer});
        // An update on the emptied box must leave it empty, and the placing before it must have
        // linked nothing.
        update(1.0f);
        hidden = {id(), read_u32(layer + ScreenLayer::head)};
    });
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{2, 0, 0, clip + 1}));
    EXPECT_EQ(read, plain("box.str", 0, 2));
    EXPECT_EQ(hidden, (std::vector<std::uint32_t>{MessageBox::none, 0}));
}

}  // namespace
