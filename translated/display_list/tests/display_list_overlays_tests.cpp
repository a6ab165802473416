// The debug overlays: the time bars against two video frames, the queued
// debug text in the font's glyph cells, and the switch of the bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/debug_overlay.h"
#include "textures/tests/textures_load_fixture.h"

using namespace textures_load_test;

namespace {

using W = cmd::Words;

// Plants a font and an empty text queue, then runs each overlay on an open main list. The overlay
// functions take the write pointer and return the advanced one in v0; the commands between the two
// are what the tests compare.
class Overlays : public LoadTest {
protected:
    static constexpr std::uint32_t glyph_string = 0x80197000u;
    static constexpr std::uint32_t slot_table = 0x80198000u;
    static constexpr std::uint32_t font_record_index = 5;
    static constexpr std::uint32_t font_slot_index = 3;
    // A character's place in this string is its glyph number: '0' is 0, 'A' is 10, 'Z' is 35 and
    // '?' is 37. Changing the order changes the numbers that the tests expect.
    static inline const std::string glyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!?.:-";

    void SetUp() override {
        LoadTest::SetUp();
        // The divisor is 64 bits wide, with the high word first.
        write_u32(elapsed_divisor, 0);
        write_u32(elapsed_divisor + 4, 46875000u);  // the console's counter rate
        write_u8(DebugOverlay::bars_on, 1);
        write_cstring(glyph_string, glyphs);
        write_u32(DebugOverlay::character_string, glyph_string);
        // 168 by 14 pixels make 21 columns and 2 rows of 8 by 7 cells, room for the 41 glyphs. The
        // font is found in two steps: font_slot names slot 3, and that slot names record 5.
        plant_record(font_record_index, {.flags = 5 | 0x4000, .width = 168, .height = 14, .data = 0x80310000u});
        write_u16(texture_slot_count, 8);
        write_u32(texture_slots, slot_table);
        write_u16(slot_table + TextureSlot::size * font_slot_index + TextureSlot::flags, TextureSlot::loaded);
        write_u16(slot_table + TextureSlot::size * font_slot_index + TextureSlot::record, font_record_index);
        write_u16(DebugOverlay::font_slot, font_slot_index);
        write_u16(DebugOverlay::count, 0);
    }

    std::vector<Command> bar(std::uint32_t ticks, std::uint32_t y, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        const std::uint32_t wp = open_main();
        // The first four arguments go in registers; green and blue are the fifth and sixth and go
        // on the stack.
        set_args({wp, ticks, y, r});
        set_stack_arg(0, g);
        set_stack_arg(1, b);
        call(func_8001DF30);
        return written(wp, v0());
    }

    void queue(std::int16_t x, std::int16_t y, const std::string& text) {
        // Starts from the present count, so a second call adds its text after the first. Each
        // character moves x on by 8, one cell, whether the font has it or not.
        std::int32_t count = static_cast<std::int16_t>(read_u16(DebugOverlay::count));
        for (char c : text) {
            const std::uint32_t rec = DebugOverlay::queue + DebugTextRecord::size * static_cast<std::uint32_t>(count++);
            write_u16(rec + DebugTextRecord::x, static_cast<std::uint16_t>(x));
            write_u16(rec + DebugTextRecord::y, static_cast<std::uint16_t>(y));
            write_u8(rec + DebugTextRecord::character, static_cast<std::uint8_t>(c));
            x = static_cast<std::int16_t>(x + 8);
        }
        write_u16(DebugOverlay::count, static_cast<std::uint16_t>(count));
    }

    std::vector<Command> text() {
        const std::uint32_t wp = open_main();
        set_args({wp});
        call(func_8001E380);
        return written(wp, v0());
    }

    // The texture rectangle of glyph position p at (x, y).
    static std::vector<std::uint32_t> glyph(std::uint32_t p, std::uint32_t x, std::uint32_t y) {
        // Screen positions are in quarter pixels and texture positions in 1/32 texels. Glyph 35 is
        // in column 14 of row 1, so it starts at 32 * 8 * 14 = 3584 and 32 * 7 = 224. The far
        // corner is included, hence + 7 and + 6 for an 8 by 7 cell. The horizontal step is 4
        // because copy mode moves four pixels at a time.
        const cmd::Long2 r = cmd::texture_rectangle(4 * x, 4 * y, 4 * (x + 7), 4 * (y + 6), 0, 32 * 8 * (p % 21),
                                                    32 * 7 * (p / 21), 4 << 10, 1 << 10);
        return {r.words[0], r.words[1], r.words[2], r.words[3]};
    }

    std::vector<W> eight_set_up(const std::vector<Command>& c) {
        std::vector<W> out;
        // Stops early on a short list, so the comparison fails instead of reading past the end.
        for (std::size_t i = 0; i < 8 && i < c.size(); ++i) out.push_back(c[i].first_two());
        return out;
    }
};

// Right edge of the bar: ticks at 46.875 MHz.
TEST_F(Overlays, TheBarMeasuresTwoVideoFramesIn320Pixels) {
    struct Case {
        std::uint32_t ticks;
        std::uint32_t right;
    };
    // 1562500 ticks fill the 320 pixels, about 4883 ticks each. 46875 ticks come to 9.6 and are
    // cut to 9, 1562484 stays just below the edge at 319, and anything longer is held at 320.
    const Case cases[] = {{0, 0}, {46875, 9}, {781250, 160}, {1562484, 319}, {1562500, 320}, {0xFFFFFFFFu, 320}};
    for (const Case& c : cases) {
        const std::vector<Command> b = bar(c.ticks, 100, 0, 0, 0);
        ASSERT_EQ(b.size(), 11u);
        EXPECT_EQ(b[10].first_two(), cmd::fill_pixels(0, 100, c.right, 103)) << c.ticks;
    }
}

TEST_F(Overlays, ABarFillsTwoBandsThenItsColour) {
    const std::vector<Command> b = bar(0, 40, 0x12, 0x9C, 0xFF);
    // Each colour keeps its top five bits: 0x12 gives 0x1000, 0x9C gives 0x4C0 and 0xFF gives
    // 0x3E, together 0x14FE. The fill word holds two such pixels, each with its lowest bit set, so
    // it is 0x14FF14FF.
    const std::uint32_t c = 0x1000 | ((0x9C << 3) & 0x7C0) | 0x3E;
    EXPECT_EQ(first_words(b), (std::vector<W>{cmd::pipe_sync(), cmd::render_mode(cmd::fill_render_mode),
                                             cmd::cycle_type(cmd::fill_cycle), cmd::fill_colour(0x42114211),
                                             cmd::fill_pixels(0, 40, 160, 43), cmd::pipe_sync(),
                                             cmd::fill_colour(0x21092109), cmd::fill_pixels(161, 40, 320, 43),
                                             cmd::pipe_sync(), cmd::fill_colour(c << 16 | c | 0x10001),
                                             cmd::fill_pixels(0, 40, 0, 43)}));
}

TEST_F(Overlays, BarsOffWriteNothing) {
    set_args({0});
    call(func_8001E368);
    EXPECT_EQ(read_u8(DebugOverlay::bars_on), 0u);
    const std::uint32_t wp = open_main();
    set_args({wp, 5000, 10, 255});
    call(func_8001DF30);
    // An unchanged pointer means that not one command was written.
    EXPECT_EQ(v0(), wp);
}

TEST_F(Overlays, TextBindsTheFontAndDrawsEachGlyphCell) {
    queue(40, 16, "A9z");
    queue(-3, 200, "?");
    const std::vector<Command> c = text();
    ASSERT_EQ(c.size(), 12u);
    // The load list's address is read from the cache after the text was drawn, as binding the font
    // is what makes the entry.
    std::vector<W> expected{cmd::pipe_sync(), cmd::call_list(read_u32(cache_list(font_record_index)[0] + TextureLoadCacheEntry::block)),
                            cmd::render_mode(0), cmd::cycle_type(cmd::copy_cycle), cmd::texture_filter(0),
                            cmd::texture_perspective(0), cmd::alpha_compare(1), cmd::blend_colour(0)};
    EXPECT_EQ(eight_set_up(c), expected);
    EXPECT_EQ(read_u32(cache_list(font_record_index)[0] + TextureLoadCacheEntry::tile), 2u);
    EXPECT_EQ(c[8].words, glyph(10, 40, 16));
    EXPECT_EQ(c[9].words, glyph(9, 48, 16));
    EXPECT_EQ(c[10].words, glyph(35, 56, 16)) << "lower case takes the upper-case glyph";
    // The left edge of -3 wraps within its 12-bit field: -12 quarter pixels become 0xFF4, so the
    // word is 0xFF4320 with y at 200 * 4 = 0x320.
    EXPECT_EQ(c[11].words[1], static_cast<std::uint32_t>((-3 << 14) & 0xFFC000) | 200 << 2) << "x as the game forms it";
    EXPECT_EQ(c[11].words[2], glyph(37, 0, 0)[2]);
    EXPECT_EQ(read_u16(DebugOverlay::count), 0u);
    EXPECT_EQ(read_u16(DebugOverlay::text_x), 40u);
    EXPECT_EQ(read_u16(DebugOverlay::text_y), 16u);
}

TEST_F(Overlays, MissingCharactersAreSkippedAndAnEmptyTextStillSetsUp) {
    queue(40, 16, "#B");
    std::vector<Command> c = text();
    ASSERT_EQ(c.size(), 9u);
    // '#' is not in the font and draws nothing, but B was queued at 48 and stays there.
    EXPECT_EQ(c[8].words, glyph(11, 48, 16)) << "B keeps its own place";
    queue(40, 16, "~~~");
    c = text();
    EXPECT_EQ(c.size(), 8u);
    EXPECT_EQ(read_u16(DebugOverlay::count), 0u);
}

TEST_F(Overlays, NoQueuedTextWritesNothingButTheHomePosition) {
    // Values other than 40 and 16, so the check below shows that the home position is written even
    // when no text is queued.
    write_u16(DebugOverlay::text_x, 7);
    write_u16(DebugOverlay::text_y, 9);
    const std::uint32_t wp = open_main();
    set_args({wp});
    call(func_8001E380);
    EXPECT_EQ(v0(), wp);
    EXPECT_EQ(read_u16(DebugOverlay::text_x), 40u);
    EXPECT_EQ(read_u16(DebugOverlay::text_y), 16u);
}

// The count comes from game code and mods: the queue holds 2048 records.
TEST_F(Overlays, ACountBeyondTheQueueDrawsItsRecordsANegativeOneNone) {
    // Fills every record with a glyph that the font has, so the number of rectangles equals the
    // number of records read.
    for (std::uint32_t i = 0; i < DebugOverlay::capacity; ++i) {
        const std::uint32_t rec = DebugOverlay::queue + DebugTextRecord::size * i;
        write_u16(rec + DebugTextRecord::x, 0);
        write_u16(rec + DebugTextRecord::y, 0);
        write_u8(rec + DebugTextRecord::character, '1');
    }
    // 2048 rectangles need a long chain of blocks, so the pool is made larger for this test.
    thread_pool(400);
    struct Case {
        std::int16_t count;
        std::size_t glyphs;
    };
    // 0x7FFF is cut to the 2048 records that exist, which gives 2056 commands with the set-up. A
    // count of -5 draws no glyph yet still writes the eight set-up commands, unlike a count of 0,
    // which writes nothing.
    for (const Case& k : {Case{0x7FFF, DebugOverlay::capacity}, Case{-5, 0}}) {
        write_u16(DebugOverlay::count, static_cast<std::uint16_t>(k.count));
        const std::vector<Command> c = text();
        EXPECT_EQ(c.size(), 8 + k.glyphs) << k.count;
        EXPECT_EQ(read_u16(DebugOverlay::count), 0u);
    }
}

}  // namespace
