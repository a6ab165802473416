// The texture-load commands of one image record: palettes, per-level loads
// and tiles, the second image, the mode value and the game's tables, alpha
// compare and the texture's extent.
#include <gtest/gtest.h>

#include <vector>

#include "textures/tests/textures_load_fixture.h"

using namespace textures_load_test;

namespace {

using W = cmd::Words;

// Plants image records, runs func_8001C104 on a fresh main block through texture_set_up(), and
// compares the commands read back with words worked out by hand. For a usable record the order is
// the palette load, the levels, a second image if the flags ask for one, the four commands of
// tail(), and one last command with the extent. Several tests pick commands by position, so a
// command added early in the set-up shifts what they look at. The mode byte in memory is an input
// as well as a result: its bit 0x80 holds the mode, and the fixture clears it before each test.
class LoadCommands : public LoadTest {};

// What follows the levels of a one-level texture with mode value `mode`.
std::vector<W> tail(std::uint32_t mode, std::uint32_t levels, bool compare) {
    // The last command carries the level count less one from bit 11 up: three levels give 2 << 11,
    // so the word is 0xBB001001. The mode command depends on the planted table, where entry i
    // carries i, so a wrong table index shows as a wrong word.
    return {{0xBA001001, levels > 1 ? 0x10000u : 0u}, {0xB9000002, compare ? 1u : 0u}, mode_command(mode),
            {0xBB000001 | ((levels - 1) & 7) << 11, 0}};
}

// Appends the parts in the order given, so an expected list can be written as palette, levels and
// tail.
std::vector<W> joined(std::vector<std::vector<W>> parts) {
    std::vector<W> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The numbers follow from 32 x 32 texels of one byte. That is 1024 bytes or 512 16-bit units, so
// the load ends at 511 (0x1FF), and a row is 4 words of 8 bytes. The masks are 5 because 32 is 2
// to the 5th, and the tile ends at 31 * 4 = 124. Palette 2 lies 2 * 0x200 past the first, and its
// 256 colours end at index 255 (255 << 14 = 0x3FC000).
TEST_F(LoadCommands, A256ColourTextureWithWrapLoadsPaletteLevelAndTile) {
    plant_record(3, {.flags = 2 | TextureLoadFlags::wrap_s | TextureLoadFlags::wrap_t, .width = 32, .height = 32,
                     .data = 0x80301000u, .palette = 2});
    const SetUpResult r = texture_set_up(3, 0);
    const std::uint32_t colours = palette_colours + 0x400;
    const std::vector<W> expected = joined({
        {{0xE6000000, 0}, {0xFD100000, colours}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xF0000000, 0x073FC000},
         {0xBA000E02, 0x8000}},
        {{0xE6000000, 0}, {0xF5500000, 0x07080200}, {0xFD500000, 0x80301000u}, {0xF3000000, 0x071FF000},
         {0xF5480000 | 4 << 9, 5 << 14 | 5 << 4}, {0xF2000000, 124 << 12 | 124}},
        tail(0, 1, false),
    });
    ASSERT_EQ(r.commands.size(), expected.size() + 1);
    EXPECT_EQ(first_words(r.commands), joined({expected, {{0x03820000, 0}}}));
    // first_words() keeps two words of a command, so the extent, which sits in the last two of
    // six, needs this check of its own. Both hold 32 - 1 = 31 at bits 25 and 9.
    EXPECT_EQ(r.commands.back().words, (std::vector<std::uint32_t>{0x03820000, 0, 0, 0, 31u << 25 | 31u << 9, 31u << 25 | 31u << 9}));
    EXPECT_EQ(r.mode_out, 1u);
    EXPECT_EQ(read_u8(texture_mode_byte), 1u);
    EXPECT_EQ(read_u8(texture_alpha_compare), 0u);
}

// Palette word 0x1F0 is 0x100 + 15 * 16, which is why the drawing tile names palette 15 (15 <<
// 20). The load covers the padded pitch: 16 bytes by 8 rows is 64 units, ending at 63. The tile
// size keeps the real width, 19 * 4 = 76. Unlike the 8-bit case, the image command comes before
// the load tile and a 0xE7 sync follows the load.
TEST_F(LoadCommands, A16ColourTextureTakesThePaletteAtWord0x1F0AndItsOwnWidth) {
    // Width 20 is a pitch of 32 4-bit texels: two words a row.
    plant_record(1, {.flags = 1, .width = 20, .height = 8, .data = 0x80302000u, .palette = 0});
    const SetUpResult r = texture_set_up(1, 0);
    const std::vector<W> expected = joined({
        {{0xE6000000, 0}, {0xFD100000, palette_colours}, {0xE8000000, 0}, {0xF50001F0, 0x07000000},
         {0xF0000000, 0x0703C000}, {0xE7000000, 0}, {0xBA000E02, 0x8000}},
        {{0xE6000000, 0}, {0xFD500000, 0x80302000u}, {0xF5500000, 0x07080200}, {0xF3000000, 0x07000000 | 63 << 12},
         {0xE7000000, 0}, {0xF5400000 | 2 << 9, 15 << 20}, {0xF2000000, 76 << 12 | 28}},
        tail(0, 1, false),
        {{0x03820000, 0}},
    });
    EXPECT_EQ(first_words(r.commands), expected);
}

// 64 x 64 texels of 16 bits are 4096 units, twice what the load command is given here, so its end
// is held at 2047 (0x7FF). The drawing tile is not cut: its row is still 128 bytes, or 16 words.
TEST_F(LoadCommands, ALoadOfMoreThan2048UnitsIsWrittenWith2047) {
    plant_record(0, {.flags = 3, .width = 64, .height = 64});
    const std::vector<W> w = first_words(texture_set_up(0, 0).commands);
    ASSERT_GT(w.size(), 3u);
    EXPECT_EQ(w[3], (W{0xF3000000, 0x077FF000}));
    EXPECT_EQ(w[4], (W{0xF5100000 | 16 << 9, 0}));
    EXPECT_EQ(w[6], (W{0xBA000E02, 0})) << "no palette: the LUT off after the levels";
}

// Levels are packed one after another both in the source and in texture memory. Level 0 takes 16 *
// 16 * 2 = 512 bytes, so level 1 starts 0x200 further on and at word 64; level 1 takes 128 bytes,
// so level 2 starts at word 64 + 16 = 80.
TEST_F(LoadCommands, ThreeLevelsUseTilesZeroToTwoWithTheirShifts) {
    plant_record(0, {.flags = 3 | TextureLoadFlags::wrap_s, .levels = 3, .width = 16, .height = 16, .data = 0x80303000u});
    const SetUpResult r = texture_set_up(0, 0);
    std::vector<W> levels;
    const std::uint32_t tmem[] = {0, 64, 80};
    const std::uint32_t data[] = {0x80303000u, 0x80303200u, 0x80303280u};
    for (std::uint32_t t = 0; t < 3; ++t) {
        const std::uint32_t size = 16 >> t;
        const std::uint32_t pitch = size < 4 ? 4 : size;
        // Each level halves the size, so the S mask goes 4, 3, 2. The T mask starts at 0 and is
        // cut to four bits, giving 0, 15, 14.
        const std::uint32_t masks = (4 - t) & 15;
        // T does not wrap: its mask of 0 counts down all the same.
        const std::uint32_t maskt = (0 - t) & 15;
        levels.push_back({0xE6000000, 0});
        levels.push_back({0xF5100000 | tmem[t], 0x07080200});
        levels.push_back({0xFD100000, data[t]});
        levels.push_back({0xF3000000, 0x07000000 | (pitch * size - 1) << 12});
        levels.push_back({0xF5100000 | pitch / 4 << 9 | tmem[t], t << 24 | maskt << 14 | t << 10 | masks << 4 | t});
        levels.push_back({0xF2000000, t << 24 | ((pitch - 1) << 2) << 12 | (size - 1) << 2});
    }
    // Mode value 4 picks a two-cycle byte, which holds the mode: entry 0x84.
    EXPECT_EQ(first_words(r.commands), joined({levels, {{0xBA000E02, 0}}, tail(0x84, 3, false), {{0x03820000, 0}}}));
    EXPECT_EQ(r.mode_out, 2u);
    EXPECT_EQ(read_u8(texture_mode_byte), 2u);
}

// The second image starts right after the 1024 bytes of the first, at word 1024 / 8 = 128. Shift 1
// halves 32 to 16 texels; at 4 bits a row is one word, and 16 rows make 64 units, ending at 63.
// The same shift goes into both axes of tile 1.
TEST_F(LoadCommands, ASecondImageFollowsOnTileOneWithoutPalette) {
    plant_record(0, {.flags = 2 | TextureLoadFlags::second_intensity_4, .shift = 1, .width = 32, .height = 32,
                     .data = 0x80304000u, .palette = 1});
    const SetUpResult r = texture_set_up(0, 0);
    const std::vector<W> w = first_words(r.commands);
    // Palette 6, main level 6, then the second image in the 4-bit order.
    ASSERT_GE(w.size(), 19u);
    const std::vector<W> second(w.begin() + 12, w.begin() + 19);
    EXPECT_EQ(second, (std::vector<W>{{0xE6000000, 0},
                                      {0xFD900000, 0x80304000u + 1024},
                                      {0xF5900000 | 128, 0x07080200},
                                      {0xF3000000, 0x07000000 | 63 << 12},
                                      {0xE7000000, 0},
                                      {0xF5800000 | 1 << 9 | 128, 1 << 24 | 1 << 10 | 1},
                                      {0xF2000000, 1 << 24 | (15 << 2) << 12 | 15 << 2}}));
    // Mode value 0x12 with the second image forces two cycles: entry 0x92.
    EXPECT_EQ(std::vector<W>(w.begin() + 19, w.end() - 1), tail(0x92, 1, false));
    // The planted byte is 1 for values without the levels bit, so the 2 here comes from the second
    // image and not from the table.
    EXPECT_EQ(read_u8(texture_mode_byte), 2u);
    EXPECT_EQ(r.mode_out, 2u);
}

// With bit 0x80 set beforehand, the set-up leaves the byte in memory alone but still hands back
// the byte it looked up, so the two results differ: 0x82 and 1.
TEST_F(LoadCommands, AHeldModeByteStaysAndTheHeldEntryIsCopied) {
    plant_record(0, {.flags = 3 | TextureLoadFlags::colour_key, .width = 8, .height = 8});
    write_u8(texture_mode_byte, 0x82);
    const SetUpResult r = texture_set_up(0, 0);
    const std::vector<W> w = first_words(r.commands);
    // Mode: alpha compare 0x40, held 0x80; the mode byte of value 0x40.
    EXPECT_EQ(std::vector<W>(w.end() - 5, w.end() - 1), tail(0xC0, 1, true));
    EXPECT_EQ(read_u8(texture_mode_byte), 0x82u);
    EXPECT_EQ(r.mode_out, 1u);
    EXPECT_EQ(read_u8(texture_alpha_compare), 1u);
}

// The bits add up independently. In the last case word 7 gives 0x01 + 0x08 + 0x100 and the
// plain-intensity flag adds 0x02, which makes 0x10B.
TEST_F(LoadCommands, TheModeWordAndTheFlagsBuildTheModeValue) {
    struct Case {
        std::uint16_t flags;
        std::uint32_t mode_word;
        std::uint32_t mode;
    };
    const Case cases[] = {
        {3, 1, 0x01},
        {3, 2, 0x08},
        {3, 4, 0x100},
        {3 | TextureLoadFlags::alpha, 0, 0x02},
        {3 | TextureLoadFlags::plain_intensity, 7, 0x10B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The round before left its own mode byte here; clearing it gives every case the same
        // start.
        write_u8(texture_mode_byte, 0);
        plant_record(0, {.flags = c.flags, .width = 8, .height = 8});
        const std::vector<W> w = first_words(texture_set_up(0, c.mode_word).commands);
        // The mode command is third from the end, ahead of the texture command and the extent.
        EXPECT_EQ(w[w.size() - 3], mode_command(c.mode));
    }
}

TEST_F(LoadCommands, IntensityFormatsLoadPlainOrWithAlpha) {
    struct Case {
        std::uint16_t flags;
        W image;
        W render;
    };
    const Case cases[] = {
        {5, {0xFD900000, 0x80300000u}, {0xF5800000 | 2 << 9, 0}},
        {5 | TextureLoadFlags::alpha, {0xFD700000, 0x80300000u}, {0xF5680000 | 4 << 9, 0}},
        {5 | TextureLoadFlags::alpha | TextureLoadFlags::plain_intensity, {0xFD900000, 0x80300000u},
         {0xF5800000 | 2 << 9, 0}},
        {6, {0xFD900000, 0x80300000u}, {0xF5880000 | 4 << 9, 0}},
        {6 | TextureLoadFlags::colour_key, {0xFD700000, 0x80300000u}, {0xF5700000 | 8 << 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        plant_record(0, {.flags = c.flags, .width = 32, .height = 4});
        const std::vector<W> w = first_words(texture_set_up(0, 0).commands);
        // Bits 19 and 20 of the tile word give the texel size, and zero there means 4 bits. The
        // image word alone cannot tell, as formats 5 and 6 can both load through 0xFD900000.
        const bool four_bit = c.image.w0 == 0xFD900000 && (c.render.w0 & 0x180000) == 0;
        const W load_tile{c.image.w0 - 0xFD000000 + 0xF5000000, 0x07080200};
        // A 4-bit level writes its image command first and a sync after the load, so its drawing
        // tile is at 5 instead of 4.
        EXPECT_EQ(w[1], four_bit ? c.image : load_tile);
        EXPECT_EQ(w[four_bit ? 5 : 4], c.render);
    }
}

TEST_F(LoadCommands, AMissingOrFreeRecordDrawsUntextured) {
    plant_record(2, {.flags = 3});
    // Index 0 is inside the table but has flags 0, which marks it free; the other two lie past the
    // 16 records. The 0xEE planted before the call must survive.
    for (std::uint32_t index : {0u, record_count, 0xFFFFu}) {
        SCOPED_TRACE(index);
        const SetUpResult r = texture_set_up(index, 0);
        EXPECT_EQ(first_words(r.commands), std::vector<W>{cmd::texture_off()});
        EXPECT_EQ(r.mode_out, 0xEEu) << "no mode byte handed back";
    }
}

}  // namespace
