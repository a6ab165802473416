// Picture descriptors: the empty one and its letter, one like a model with
// its grid and pixel format, the solid picture over the real texture
// routine, the accessors, and what a refused allocation leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "heap/heap.h"
#include "pictures/tests/pictures_fixture.h"

namespace {

using namespace translated::records;
using pictures_test::PicturesTest;
using D = PictureDescriptor;
using S = PictureSprite;

using Descriptors = PicturesTest;

// Letters run through a one-byte counter. It starts at 254, so the first descriptor gets 254, the
// second gets 255, and the increment after that leaves 0.
TEST_F(Descriptors, AnEmptyDescriptorTakesTheNextLetterAndTheCounterWraps) {
    write_u8(PictureGlobals::letter_counter, 254);
    // Two of these words have a bit set above the low half on purpose. 0x10005 must be stored as
    // format 5 and 0x10010 as tile height 16, so the routine has to cut both to 16 bits before
    // storing them.
    const std::uint32_t d = call_v0(ovl1_func_800A5428, {0x10005, 32, 0x10010, 0x6});
    ASSERT_NE(d, 0u);
    EXPECT_EQ(read_u16(d + D::tile_width), 32u);
    EXPECT_EQ(read_u16(d + D::tile_height), 16u) << "the tile height is a u16";
    EXPECT_EQ(read_u32(d + D::flags), 0x6u);
    EXPECT_EQ(read_u8(d + D::letter), 254u);
    EXPECT_EQ(read_u16(format_of(d) + PictureFormatRecord::format), 5u);
    EXPECT_EQ(read_u16(format_of(d) + PictureFormatRecord::width), 0u) << "sized at the first opening";
    EXPECT_EQ(read_u32(d + D::tile_count), 0u);
    // A sprite address of 0 marks a descriptor whose grid does not exist yet. Check it before
    // following the sprite, since sprite_ids reads through it.
    EXPECT_EQ(sprite_of(d), 0u);
    const std::uint32_t e = call_v0(ovl1_func_800A5428, {2, 16, 16, 0});
    EXPECT_EQ(read_u8(e + D::letter), 255u);
    EXPECT_EQ(letter_counter(), 0u) << "a plain byte";
}

// One picture size with the grid it must give. Rounding up sizes the arrays and rounding down sets
// what is drawn. For 100 x 40 with 32 x 16 tiles, 100 / 32 gives 4 up and 3 down, and 40 / 16
// gives 3 up and 2 down, so 12 tiles are built and 6 drawn.
struct LikeCase {
    std::uint16_t format;
    // Pixel size in 4-bit units, so 4 means 16 bits a pixel and 1 means half a byte. The rows with
    // formats 1 and 7 expect 0, and they still get a grid, because the grid depends on the sizes
    // and not on the pixel size.
    std::uint16_t nibbles;
    std::uint16_t width, height, tile_width, tile_height;
    std::uint32_t across_ceil, down_ceil;  // tiles built
    std::uint16_t across, down;            // tiles drawn
};

TEST_F(Descriptors, ALikeDescriptorTakesTheModelsTilesFormatAndLetter) {
    const std::vector<LikeCase> cases = {
        {2, 4, 64, 32, 32, 16, 2, 2, 2, 2}, {3, 8, 64, 32, 32, 16, 2, 2, 2, 2},
        {4, 1, 100, 40, 32, 16, 4, 3, 3, 2}, {5, 2, 31, 17, 32, 16, 1, 2, 0, 1},
        {7, 0, 32, 16, 32, 16, 1, 1, 1, 1},  // not a tile format: no pixel size
        {1, 0, 16, 16, 8, 8, 2, 2, 2, 2},
    };
    for (const LikeCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", " + std::to_string(c.width) + " x " + std::to_string(c.height));
        // The counter is set again for each case, so the model takes letter 9 and leaves 10. A
        // like descriptor that took a letter of its own would move it to 11.
        write_u8(PictureGlobals::letter_counter, 9);
        const std::uint32_t model = call_v0(ovl1_func_800A5428, {c.format, c.tile_width, c.tile_height, 0});
        // The first four arguments go in registers and the last two on the stack. 0x100F0 has a
        // bit above the low half, so the reference height must come back as 0xF0, which is 240.
        const std::uint32_t d = call_v0(ovl1_func_800A3BC8, {model, c.width, c.height, 0x4}, {320, 0x100F0});
        ASSERT_NE(d, 0u);
        EXPECT_EQ(letter_counter(), 10u) << "the like descriptor takes no letter";
        EXPECT_EQ(read_u8(d + D::letter), 9u) << "it shares the model's, so its textures share names";
        EXPECT_EQ(read_u16(format_of(d) + PictureFormatRecord::format), c.format);
        EXPECT_EQ(read_u16(format_of(d) + PictureFormatRecord::width), c.width);
        EXPECT_EQ(read_u16(format_of(d) + PictureFormatRecord::height), c.height);
        EXPECT_EQ(read_u16(d + D::tile_width), c.tile_width);
        EXPECT_EQ(read_u16(d + D::tile_height), c.tile_height);
        EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), c.nibbles);
        EXPECT_EQ(read_u32(d + D::flags), 0x4u);
        EXPECT_EQ(read_u16(d + D::reference_width), 320u);
        EXPECT_EQ(read_u16(d + D::reference_height), 0xF0u) << "the sixth argument is a u16";
        // The tile count is the rounded-up product, so it can exceed tiles_across times
        // tiles_down. For 31 x 17 it is 1 x 2 = 2, while the sprite draws 0 x 1, which is nothing.
        EXPECT_EQ(read_u32(d + D::tile_count), c.across_ceil * c.down_ceil);
        const std::uint32_t s = sprite_of(d);
        ASSERT_NE(s, 0u);
        EXPECT_EQ(read_u16(s + S::tiles_across), c.across);
        EXPECT_EQ(read_u16(s + S::tiles_down), c.down);
        EXPECT_NE(read_u32(s + S::texture_ids), 0u);
        // The descriptor and the sprite each need their own id array: the solid picture stores
        // different contents in the two, and the copy routine has to write both.
        EXPECT_NE(read_u32(d + D::texture_ids), read_u32(s + S::texture_ids)) << "two arrays";
        EXPECT_EQ(read_float(s + S::x_scale), like_scale);
        EXPECT_EQ(read_float(s + S::y_scale), like_scale);
        // One 32-bit read starting at red covers four neighbouring bytes, so this checks each of
        // them for 0xFF at once.
        EXPECT_EQ(read_u32(s + S::red), 0xFFFFFFFFu) << "opaque white";
        EXPECT_EQ(read_u32(s + S::draw_flags), 0u);
        EXPECT_EQ(read_float(s + S::x), 0.0f);
    }
}

using DescriptorsDeath = PicturesTest;

// The model is built outside the exit check, which shows that a tile width of 0 is accepted and
// stored there. The stop comes later, when the like constructor has to work out a grid from that
// width.
TEST_F(DescriptorsDeath, AZeroTileWidthStopsAtTheRoutinesBreak) {
    const std::uint32_t model = call_v0(ovl1_func_800A5428, {2, 0, 16, 0});
    // EXPECT_EXIT runs the block in a child process and matches the pattern against its stderr.
    // Stdout is therefore redirected first, or a message printed there would not be matched.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_v0(ovl1_func_800A3BC8, {model, 64, 32, 0}, {0, 0});
        },
        ::testing::ExitedWithCode(1), "Encountered break at original vram 0x800A3BC8");
}

// Solid pictures use fixed 64 x 16 tiles and round down in both directions, unlike the like
// descriptor's arrays. 100 x 40 gives 1 across and 2 down, so count is 2, and 320 x 240 gives 5 x
// 15 = 75.
struct SolidCase {
    std::int16_t width, height;
    std::uint32_t count;
    std::uint16_t across, down;
};

TEST_F(Descriptors, ASolidPictureDrawsOneWhiteTextureOnEveryTile) {
    const std::vector<SolidCase> cases = {
        {64, 16, 1, 1, 1}, {128, 16, 2, 2, 1}, {100, 40, 2, 1, 2},  // partial tiles dropped
        {320, 240, 75, 5, 15},
        {32, 8, 0, 0, 0},  // below one tile: no tiles, and entry 0 still has room
    };
    std::uint32_t letter = 3;
    write_u8(PictureGlobals::letter_counter, static_cast<std::uint8_t>(letter));
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto before = heap();
        // The signed sizes pass through uint16_t because a braced list of uint32_t does not accept
        // a signed variable without a cast.
        const std::uint32_t d = call_v0(ovl1_func_800A4424, {static_cast<std::uint16_t>(c.width), static_cast<std::uint16_t>(c.height)});
        ASSERT_NE(d, 0u);
        // Five blocks are taken and four stay. The fifth holds the texels of one tile while the
        // texture is made: 64 x 16 pixels at 4 bits are 512 bytes.
        EXPECT_EQ(heap().blocks, before.blocks + 4) << "descriptor, sprite and two arrays: the tile buffer went back";
        EXPECT_EQ(read_u32(d + D::tile_count), c.count);
        EXPECT_EQ(read_u16(d + D::tile_width), 64u);
        EXPECT_EQ(read_u16(d + D::tile_height), 16u);
        EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), 1u);
        EXPECT_EQ(read_u8(d + D::letter), letter);
        EXPECT_EQ(letter_counter(), letter + 1);
        EXPECT_EQ(read_u32(d + D::format), 0u) << "a solid picture has no format record";
        const std::uint32_t s = sprite_of(d);
        EXPECT_EQ(read_u16(s + S::tiles_across), c.across);
        EXPECT_EQ(read_u16(s + S::tiles_down), c.down);
        EXPECT_EQ(read_float(s + S::x_scale), solid_scale);
        EXPECT_EQ(read_float(s + S::y_scale), solid_scale);
        EXPECT_EQ(read_u32(s + S::red), 0u) << "colour bytes stay 0";

        // Entry 0 is read even when the tile count is 0. The texture is still created in the 32 x
        // 8 case, and its handle needs a place to be kept.
        const std::uint16_t h = read_u16(read_u32(d + D::texture_ids));
        ASSERT_NE(h, TextureSlot::none);
        EXPECT_EQ(read_u16(read_u32(s + S::texture_ids)), h);
        // For 128 x 16 the sprite's array is {h, h} and the descriptor's is {h, 0xFFFF}. The
        // sprite repeats the handle so that every tile draws it, while the descriptor lists it
        // once as the owner.
        std::vector<std::uint16_t> sprite_expected(c.count, h), own_expected(c.count, 0xFFFF);
        // With a count of 0 the vector is empty, so writing element 0 would be out of bounds.
        if (c.count > 0) own_expected[0] = h;
        EXPECT_EQ(sprite_ids(d), sprite_expected);
        EXPECT_EQ(descriptor_ids(d), own_expected) << "only entry 0 owns the texture";

        const std::uint32_t r = record(record_of(h));
        EXPECT_EQ(read_u16(r + TextureImageRecord::width), 64u);
        EXPECT_EQ(read_u16(r + TextureImageRecord::height), 16u);
        EXPECT_EQ(texels_of(record_of(h)), std::vector<std::uint8_t>(size_of(record_of(h)), 0xFF)) << "all white";
        // The planted template name is "t?tile" and its second character is replaced by 'A' plus
        // the letter. Letter 3 gives "tDtile", and the next case gives "tEtile".
        const std::string expected_name{'t', static_cast<char>('A' + letter), 't', 'i', 'l', 'e'};
        EXPECT_EQ(record_name(h), expected_name);
        // The counter is not reset between cases, so the expected letter has to move on with it.
        ++letter;
    }
}

// With no slot to give, the constructor does not fail. It still returns a descriptor, and the
// value for no texture is stored in both of the two entries that 128 / 64 gives.
TEST_F(Descriptors, AFullTextureTableStoresNoTextureAsTheHandle) {
    set_up_slots(0);
    const std::uint32_t d = call_v0(ovl1_func_800A4424, {128, 16});
    ASSERT_NE(d, 0u);
    EXPECT_EQ(sprite_ids(d), (std::vector<std::uint16_t>{0xFFFF, 0xFFFF}));
    EXPECT_EQ(descriptor_ids(d), (std::vector<std::uint16_t>{0xFFFF, 0xFFFF}));
}

// The byte is lowered first and then returned sign-extended. Counter 0 becomes 255 and returns -1,
// while 129 becomes 128 and returns -128, seen as 0xFFFFFF80.
TEST_F(Descriptors, GivingALetterBackWrapsTheByteAndReturnsItSigned) {
    for (const auto& [counter, result, left] :
         std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint8_t>>{{0, 0xFFFFFFFFu, 255}, {5, 4, 4}, {129, 0xFFFFFF80u, 128}}) {
        write_u8(PictureGlobals::letter_counter, counter);
        // The counter is widened to int for the message, because a uint8_t would be printed as a
        // character.
        EXPECT_EQ(call_v0(ovl1_func_800A4DF0, {}), result) << int{counter};
        EXPECT_EQ(letter_counter(), left);
    }
}

TEST_F(Descriptors, PlacingTakesTheLowHalvesSignedAndTheSpriteIsTheDescriptorsOwn) {
    const std::uint32_t d = call_v0(ovl1_func_800A4424, {64, 16});
    // Both coordinates are cut to 16 bits and read as signed: 0xFFFD becomes -3 and 0x10007
    // becomes 7.
    call_v0(ovl1_func_800A4E04, {d, 0xFFFD, 0x10007});
    EXPECT_EQ(read_float(sprite_of(d) + S::x), -3.0f);
    EXPECT_EQ(read_float(sprite_of(d) + S::y), 7.0f);
    EXPECT_EQ(call_v0(ovl1_func_800A4E38, {d}), sprite_of(d));
}

TEST_F(Descriptors, CopiedHandlesShowTheSourcesTilesFromTheFirstOne) {
    const std::uint32_t model = call_v0(ovl1_func_800A5428, {2, 16, 16, 0});
    const std::uint32_t source = call_v0(ovl1_func_800A3BC8, {model, 96, 16, 0}, {0, 0});
    const std::uint32_t destination = call_v0(ovl1_func_800A3BC8, {model, 32, 16, 0}, {0, 0});
    // Each source tile gets a different number, 40 to 45, so a copied entry tells which tile it
    // came from.
    for (std::uint32_t i = 0; i < 6; ++i) write_u16(read_u32(source + D::texture_ids) + 2 * i, static_cast<std::uint16_t>(40 + i));
    // The start index is a u16 too, so 0x10003 means tile 3. The destination has 32 / 16 = 2 tiles
    // and takes entries 3 and 4, which hold 43 and 44.
    call_v0(ovl1_func_800A54E0, {destination, source, 0x10003});
    EXPECT_EQ(descriptor_ids(destination), (std::vector<std::uint16_t>{43, 44}));
    EXPECT_EQ(sprite_ids(destination), (std::vector<std::uint16_t>{43, 44}));
    // Past the source's last tile nothing is copied.
    write_u16(read_u32(destination + D::texture_ids) + 2, 7);
    // Starting at 5 leaves one source tile, 45, for two destination entries. The 7 written just
    // before shows that the second entry is left as it was and not cleared.
    call_v0(ovl1_func_800A54E0, {destination, source, 5});
    EXPECT_EQ(descriptor_ids(destination), (std::vector<std::uint16_t>{45, 7}));
}

// Each constructor with the heap able to serve only its first n blocks
// (holes of their sizes left in a full heap): v0 0 and the heap as before.
TEST_F(Descriptors, ARefusedBlockGivesEveryEarlierOneBack) {
    // The model is made while the heap still has room. Its blocks are then part of every later
    // heap count and do not disturb the comparison.
    const std::uint32_t model = call_v0(ovl1_func_800A5428, {2, 16, 16, 0});
    struct Maker {
        const char* name;
        std::function<std::uint32_t()> make;
        std::vector<std::uint32_t> sizes;  // its blocks in the order it takes them
    };
    // The sizes must match what each constructor requests, in order, because holes are cut from
    // them. 64 x 64 in 16 x 16 tiles is 16 tiles, so each id array is 32 bytes; 128 x 16 solid has
    // 2 tiles, so 4 bytes.
    const std::vector<Maker> makers = {
        {"empty", [&] { return call_v0(ovl1_func_800A5428, {2, 16, 16, 0}); }, {D::size, PictureFormatRecord::size}},
        {"like", [&] { return call_v0(ovl1_func_800A3BC8, {model, 64, 64, 0}, {0, 0}); },
         {D::size, PictureFormatRecord::size, 32, S::size, 32}},
        {"solid", [&] { return call_v0(ovl1_func_800A4424, {128, 16}); }, {D::size, 4, S::size, 4, 512}},
    };
    for (const Maker& m : makers) {
        // served stops one short of the full list, so each round refuses exactly one further
        // request, starting with the very first block.
        for (std::size_t served = 0; served < m.sizes.size(); ++served) {
            SCOPED_TRACE(std::string(m.name) + ", " + std::to_string(served) + " blocks served");
            std::vector<std::uint32_t> holes, fillers;
            // The future holes are allocated before the filler so that they keep their places
            // while the rest of the heap is used up.
            for (std::size_t i = 0; i < served; ++i) holes.push_back(call_v0(func_800020C0, {m.sizes[i], 0}));
            // Each size is requested until it is refused, from large to small, so the leftovers of
            // one size are taken by the next.
            for (std::uint32_t size : {0x10000u, 0x1000u, 0x100u, 0x10u, 0x4u}) {
                for (std::uint32_t b; (b = call_v0(func_800020C0, {size, 0})) != 0;) fillers.push_back(b);
            }
            for (std::uint32_t h : holes) call_v0(func_8000227C, {h});
            // The count is taken once the holes are open. Equality afterwards means that every
            // block the constructor got has been returned.
            const auto before = heap();
            testing::internal::CaptureStdout();
            EXPECT_EQ(m.make(), 0u);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(heap(), before);
            // The holes are already free at this point, so returning the fillers restores the heap
            // for the next round.
            for (std::uint32_t b : fillers) call_v0(func_8000227C, {b});
        }
    }
}

}  // namespace
