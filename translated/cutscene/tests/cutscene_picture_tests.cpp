// The cutscenes' pictures made from ImageMagick images in a fixture archive
// through the real texture routine: every tile's texels are ImageMagick's
// crop at its place, a palette of 3- or 4-byte entries is stepped over,
// names carry the serial letter and the tile number, a file shorter than its
// header says is named in one line; the plain plate is one white texture
// repeated over its tiles and black until its alpha rises.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/cutscene_values.h"
#include "cutscene/cutscene.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/cutscene.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using D = PictureDescriptor;
using S = PictureSprite;
using P = CutscenePictureData;

// Raw 8-bit samples of an ImageMagick image.
Bytes magick(const std::string& source, const std::string& kind, unsigned depth) {
    // The samples are read into memory before the folder goes out of scope.
    aesk_testing::TempFolder folder{"cutscene_pictures"};
    const std::string out = (folder / "out.raw").string();
    const std::string line = "convert " + source + " -depth " + std::to_string(depth) + " " + kind + ":" + out;
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_EQ(aesk_testing::shell_run(line).exit_code, 0) << line;
    return picture_test::read_file(out);
}

// ImageMagick's crop of a raw grey image of the given sample depth.
Bytes crop(const Bytes& raw, unsigned depth, std::uint32_t w, std::uint32_t h, std::uint32_t cw, std::uint32_t ch,
           std::uint32_t x, std::uint32_t y) {
    aesk_testing::TempFolder folder{"cutscene_pictures"};
    const std::string in = (folder / "in.raw").string(), out = (folder / "out.raw").string();
    {
        // The inner scope closes the stream, so all bytes are on disk before convert opens the
        // file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    }
    const std::string d = " -depth " + std::to_string(depth) + " gray:";
    // Raw samples have no header, so the size and depth must be given for the input. +repage drops
    // the offset that the crop would otherwise keep. The last tile of the wide picture is cut with
    // -crop 64x32+64+32.
    const std::string line = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + d + in + " -crop " +
                             std::to_string(cw) + "x" + std::to_string(ch) + "+" + std::to_string(x) + "+" +
                             std::to_string(y) + " +repage" + d + out;
    EXPECT_EQ(aesk_testing::shell_run(line).exit_code, 0) << line;
    return picture_test::read_file(out);
}

// Builds a 12-byte big-endian header with the format at 0, the width at 4 and the height at 6,
// followed by the palette and the pixels. The sizes are not compared with the pixel data, which
// lets a test pair a header with too few bytes.
Bytes picture_file(std::uint16_t format, std::uint16_t w, std::uint16_t h, const Bytes& palette, const Bytes& pixels) {
    Bytes file = {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format), 0, 0,
                  static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h >> 8),
                  static_cast<std::uint8_t>(h), 0, 0, 0, 0};
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// 128 x 64 in 16-bit samples: the texels of format 2.
const Bytes& wide() {
    // Made once and kept, so the file in the archive and the expected crops come from the same
    // samples.
    static const Bytes g = magick("-size 128x64 plasma:fractal -seed 7 -colorspace gray", "gray", 16);
    return g;
}
// 64 x 32 in 8-bit and 4-bit samples, for the palette formats.
const Bytes& eight() {
    static const Bytes g = magick("-size 64x32 gradient:white-black -swirl 60", "gray", 8);
    return g;
}
const Bytes& four() {
    // Two samples share a byte here, so 64x32 pixels take 1024 bytes where eight() takes 2048.
    static const Bytes g = magick("-size 64x32 gradient:white-black -swirl 120", "gray", 4);
    return g;
}
// Palette bytes from an ImageMagick colour ramp, `entries` of `width` bytes.
Bytes palette(std::uint32_t entries, std::uint32_t width) {
    const Bytes rgba = magick("-size " + std::to_string(entries) + "x1 gradient:red-blue -alpha on", "rgba", 8);
    Bytes out;
    // ImageMagick gives four bytes per entry, so entry e starts at 4 * e. A width of 3 leaves out
    // the alpha byte; a width above 4 would run into the next entry.
    for (std::uint32_t e = 0; e < entries; ++e)
        for (std::uint32_t b = 0; b < width; ++b) out.push_back(rgba[4 * e + b]);
    return out;
}

// One row gives both the file put in the archive and the texels expected from it, so the two
// cannot drift apart.
struct PaletteCase {
    const char* name;
    std::uint16_t format;
    std::uint32_t entries, entry_bytes;
    const Bytes* pixels;
    unsigned depth;
};
// In these formats 0x8000 goes with 4-byte entries, and the low bit chooses between 16 entries
// with 4-bit pixels and 256 with 8-bit pixels. The pixel pointers refer to function-local statics,
// which are built on first call and so are ready whenever this table is initialised.
const PaletteCase palette_cases[] = {
    {"i4wide.bin", 0x8000, 16, 4, &four(), 4}, {"i4.bin", 0x0000, 16, 3, &four(), 4},
    {"i8wide.bin", 0x8001, 256, 4, &eight(), 8}, {"i8.bin", 0x0001, 256, 3, &eight(), 8},
};

// Adds the cutscene pictures to the opening fixture's archive and loads them by name through the
// real routine.
class CutscenePictures : public pictures_test::OpeningTest {
protected:
    static constexpr float scale = translated::testing::cutscene_picture_scale;
    // The two names are 0x100 bytes apart, so a picture name with its closing zero must fit in 256
    // bytes or it would run into the plain plate's name.
    static constexpr std::uint32_t picture_name = 0x80572000u, plain_name = 0x80572100u;
    static constexpr std::uint32_t short_rows = 40;  // of 64: the file ends in row 24

    const std::string folder = translated::testing::cutscene_picture_folder;
    // Files are stored under the folder, while load() passes the bare name: the routine under test
    // has to add the folder itself.
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = {{folder + "wide.bin", picture_file(2, 128, 64, {}, wide())}};
        for (const PaletteCase& c : palette_cases)
            files.push_back({folder + c.name, picture_file(c.format, 64, 32, palette(c.entries, c.entry_bytes), *c.pixels)});
        // The header still says 128x64, but 40 rows of 256 bytes are cut off: 12 + 16384 - 10240
        // leaves 6156 bytes.
        Bytes cut = picture_file(2, 128, 64, {}, wide());
        cut.resize(cut.size() - short_rows * 128 * 2);
        files.push_back({folder + "short.bin", cut});
        return files;
    }
    void SetUp() override {
        OpeningTest::SetUp();
        translated::testing::plant(rdram, translated::testing::cutscene_picture_values(plain_name));
    }
    // Returns the descriptor's address. The name buffer is rewritten by each call, and the tests
    // here leave flag at 0.
    std::uint32_t load(const std::string& name, std::uint32_t tw, std::uint32_t th, std::uint32_t flag = 0) {
        write_cstring(picture_name, name);
        return call_v0(ovl2_func_8009EF54, {picture_name, tw, th, flag});
    }
};

TEST_F(CutscenePictures, EveryTileIsImageMagicksCropAtItsPlace) {
    run_with_files([&] {
        set_up_textures();
        // Starting at 3 makes the letter predictable: the picture takes 3, which appears as D in
        // its texture names, and the counter moves on to 4.
        write_u8(P::serial_counter, 3);
        const std::uint32_t front_end_letter = read_u8(PictureGlobals::letter_counter);
        const std::uint32_t d = load("wide.bin", 64, 32);
        ASSERT_NE(d, 0u);
        EXPECT_EQ(read_u8(P::serial_counter), 4u);
        EXPECT_EQ(read_u8(PictureGlobals::letter_counter), front_end_letter) << "the front end's counter is its own";
        EXPECT_EQ(read_u8(d + D::letter), 3u);
        EXPECT_EQ(read_u16(d + D::tile_width), 64u);
        EXPECT_EQ(read_u16(d + D::tile_height), 32u);
        EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), 4u);
        EXPECT_EQ(read_u32(d + D::format), 0u) << "the file is given back";
        ASSERT_EQ(read_u32(d + D::tile_count), 4u);
        const std::uint32_t s = read_u32(d + D::sprite);
        EXPECT_EQ(read_u16(s + S::tiles_across), 2u);
        EXPECT_EQ(read_u16(s + S::tiles_down), 2u);
        EXPECT_EQ(read_float(s + S::x_scale), scale);
        EXPECT_EQ(read_float(s + S::y_scale), scale);
        // A 32-bit read at red covers the three bytes after it as well, so all four must be 0xFF.
        EXPECT_EQ(read_u32(s + S::red), 0xFFFFFFFFu);
        EXPECT_EQ(call_v0(ovl2_func_800A0644, {d}), s);
        EXPECT_EQ(sprite_ids(d), descriptor_ids(d));
        for (std::uint32_t t = 0; t < 4; ++t) {
            SCOPED_TRACE("tile " + std::to_string(t));
            const std::uint16_t h = descriptor_ids(d)[t];
            ASSERT_NE(h, TextureSlot::none);
            // Tiles run along a row first: tile 1 is cut at (64, 0), tile 2 at (0, 32) and tile 3
            // at (64, 32).
            EXPECT_EQ(texels(h), texture_of(crop(wide(), 16, 128, 64, 64, 32, (t % 2) * 64, (t / 2) * 32), 64, 32, 2));
            EXPECT_EQ(texture_name(h), std::string(1, translated::testing::cutscene_tile_names[1][0]) + 'D' + std::to_string(t));
        }
    });
}

TEST_F(CutscenePictures, TexelsStartAfterAPaletteOfThreeOrFourByteEntries) {
    run_with_files([&] {
        set_up_textures();
        for (const PaletteCase& c : palette_cases) {
            SCOPED_TRACE(c.name);
            const std::uint32_t d = load(c.name, 32, 16);
            ASSERT_NE(d, 0u);
            // Four-bit pixels give 1 nibble and eight-bit pixels give 2.
            EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), c.depth / 4);
            ASSERT_EQ(read_u32(d + D::tile_count), 4u);
            for (std::uint32_t t = 0; t < 4; ++t) {
                SCOPED_TRACE("tile " + std::to_string(t));
                const Bytes expected = crop(*c.pixels, c.depth, 64, 32, 32, 16, (t % 2) * 32, (t / 2) * 16);
                // A wrong entry size would shift every texel: 16 entries take 48 bytes at 3 each
                // but 64 at 4 each, and 256 entries take 768 or 1024.
                EXPECT_EQ(texels(descriptor_ids(d)[t]),
                          texture_of(expected, 32, 16, c.format, {}, palette(c.entries, c.entry_bytes)));
            }
        }
    });
}

TEST_F(CutscenePictures, AFileShorterThanItsHeaderIsNamedAndReadAsZero) {
    run_with_files([&] {
        set_up_textures();
        // Only the load is captured, so the message must be its whole output. The capture ends
        // before the first assertion, so a failing one cannot leave stdout redirected.
        testing::internal::CaptureStdout();
        const std::uint32_t d = load("short.bin", 64, 32);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(d, 0u);
        EXPECT_EQ(out, "[aesk] ovl2_func_8009EF54: picture file \"cpic/short.bin\" holds 6156 bytes where its 128x64 "
                       "pixels need 16396; the rest is drawn as 0\n");
        ASSERT_EQ(read_u32(d + D::tile_count), 4u);
        // The file holds the first 24 rows; a tile's row is 64 texels of 2 bytes, 128 bytes in
        // all.
        const std::uint32_t kept = 64 - short_rows, row = 64 * 2;
        for (std::uint32_t t = 0; t < 4; ++t) {
            SCOPED_TRACE("tile " + std::to_string(t));
            Bytes expected = crop(wide(), 16, 128, 64, 64, 32, (t % 2) * 64, (t / 2) * 32);
            // Tiles 0 and 1 lose their rows 24 to 31. Tiles 2 and 3 start at picture row 32, past
            // the end of the file, so they are zero throughout.
            for (std::uint32_t y = 0; y < 32; ++y)
                if ((t / 2) * 32 + y >= kept) std::fill(expected.begin() + y * row, expected.begin() + (y + 1) * row, 0);
            EXPECT_EQ(texels(descriptor_ids(d)[t]), texture_of(expected, 64, 32, 2)) << "whole rows kept, the rest 0";
        }
    });
}

// The count takes in partly covered tiles, while across and down hold whole ones. With 64x16
// tiles, 100x40 needs 2 x 3 = 6 tiles but has 1 across and 2 down. A negative side gives 0 along
// its axis and a count of 0.
struct PlainCase {
    std::int16_t width, height;
    std::uint32_t count, across, down;
};

TEST_F(CutscenePictures, ThePlainPictureRepeatsOneWhiteTexture) {
    const PlainCase cases[] = {{64, 16, 1, 1, 1}, {128, 48, 6, 2, 3}, {100, 40, 6, 1, 2}, {-64, 16, 0, 0, 1}, {64, -32, 0, 1, 0}};
    run_with_files([&] {
        set_up_textures();
        write_u8(P::serial_counter, 1);
        std::uint32_t serial = 1;
        for (const PlainCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            // Taken anew for each case, because the plates made by earlier cases are not given
            // back.
            const auto before = heap();
            // The cast extends the sign, so a width of -64 is passed as 0xFFFFFFC0.
            const std::uint32_t d = call_v0(ovl2_func_8009F4F8, {static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(c.height)});
            ASSERT_NE(d, 0u);
            EXPECT_EQ(heap().blocks, before.blocks + 4) << "descriptor, sprite, two arrays: the texel buffer went back";
            EXPECT_EQ(read_u8(d + D::letter), serial);
            // Moves the expected serial on as well, so from here to the end of the case the
            // plate's own letter is serial - 1.
            EXPECT_EQ(read_u8(P::serial_counter), ++serial);
            EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), 4u);
            ASSERT_EQ(read_u32(d + D::tile_count), c.count);
            const std::uint32_t s = read_u32(d + D::sprite);
            EXPECT_EQ(read_u16(s + S::tiles_across), c.across);
            EXPECT_EQ(read_u16(s + S::tiles_down), c.down);
            EXPECT_EQ(read_float(s + S::x_scale), scale);
            EXPECT_EQ(read_u32(s + S::red), 0u) << "black until its alpha rises";
            // Read even when the count is 0: the white texture is expected in the first slot for
            // the negative sizes too.
            const std::uint16_t first = read_u16(read_u32(s + S::texture_ids));
            ASSERT_NE(first, TextureSlot::none);
            EXPECT_EQ(read_u16(read_u32(d + D::texture_ids)), first);
            EXPECT_EQ(texels(first), Bytes(64 * 16 * 2, 0xFF));
            // The first plate has serial 1 and so the letter B; serial is already 2 here, hence
            // the - 1.
            EXPECT_EQ(texture_name(first), std::string(1, translated::testing::cutscene_plate_names[1][0]) + static_cast<char>('A' + serial - 1) + "late");
            // Starts at 1 because slot 0 was checked above, and does nothing for counts of 0 and
            // 1. The sprite repeats the texture in each further slot, while the descriptor names
            // it only in its first.
            for (std::uint32_t t = 1; t < c.count; ++t) {
                EXPECT_EQ(sprite_ids(d)[t], first) << t;
                EXPECT_EQ(descriptor_ids(d)[t], D::no_texture) << t;
            }
        }
    });
}

}  // namespace
