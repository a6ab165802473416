// Tiled picture files written from ImageMagick raw images (palettes beside
// them): every texture the real texture routine makes equals the crop
// ImageMagick cuts at its place, made a texture the same way; partial tiles
// pad with 0, and a file that is not there gives no tiles and one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "pictures/tests/pictures_opening_fixture.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using D = PictureDescriptor;
using S = PictureSprite;

// An ImageMagick image as raw 8-bit samples ("gray" or "rgb").
Bytes magick(const std::string& source, const std::string& kind) {
    aesk_testing::TempFolder folder{"pictures"};
    const std::string out = (folder / "out.raw").string();
    // The "gray:" or "rgb:" prefix makes ImageMagick write bare samples with no header, so the
    // result holds one or three bytes per pixel, row by row.
    const std::string line = "convert " + source + " -depth 8 " + kind + ":" + out;
    EXPECT_EQ(aesk_testing::shell_run(line).exit_code, 0) << line;
    return picture_test::read_file(out);
}

// ImageMagick's crop of a raw grey image, padded with black to the full tile.
Bytes crop(const Bytes& raw, std::uint32_t w, std::uint32_t h, std::uint32_t cw, std::uint32_t ch, std::uint32_t x,
           std::uint32_t y) {
    aesk_testing::TempFolder folder{"pictures"};
    const std::string in = (folder / "in.raw").string(), out = (folder / "out.raw").string();
    {
        // The inner block closes the stream before the shell command runs; otherwise convert could
        // read a file whose last bytes are still buffered.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    }
    const std::string size = std::to_string(cw) + "x" + std::to_string(ch);
    // Raw grey input carries no header, so its size and depth must stand before the file name. The
    // +repage drops the crop's offset, so -extent counts from the tile's own corner and pads on
    // the right and below: a 32x16 crop of the 70x40 image at 64,32 finds 6x8 real pixels and
    // fills the rest.
    const std::string line = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 gray:" + in +
                             " -crop " + size + "+" + std::to_string(x) + "+" + std::to_string(y) +
                             " +repage -background black -extent " + size + " -depth 8 gray:" + out;
    EXPECT_EQ(aesk_testing::shell_run(line).exit_code, 0) << line;
    return picture_test::read_file(out);
}

// Builds a 12-byte header with the high byte first, then the palette, then the pixels. A width of
// 70 is stored as 00 46. An empty palette adds nothing, so the pixels then start at byte 12.
// Nothing checks that the pixel count matches w times h.
Bytes tiled_file(std::uint16_t format, std::uint16_t w, std::uint16_t h, const Bytes& palette, const Bytes& pixels) {
    Bytes file = {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format), 0, 0,
                  static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h >> 8),
                  static_cast<std::uint8_t>(h), 0, 0, 0, 0};
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// The image is made once, on first use, and kept until the program ends. The planted file and the
// expected crops therefore use the same bytes, and the pointers in FileCase stay valid.
const Bytes& grey() {
    static const Bytes g = magick("-size 64x32 gradient:white-black -swirl 90", "gray");
    return g;
}
const Bytes& odd() {
    static const Bytes g = magick("-size 70x40 plasma:fractal -seed 4 -colorspace gray", "gray");
    return g;
}
// 256 colours of 3 bytes, from an ImageMagick colour ramp.
const Bytes& ramp() {
    static const Bytes r = magick("-size 256x1 gradient:red-blue", "rgb");
    return r;
}

class TiledFile : public pictures_test::OpeningTest {
protected:
    static constexpr float tiled_scale = 0.5f;
    std::vector<system_test::FixtureFile> pictures() override {
        // The first two files share their pixel bytes; in the second the same bytes act as indexes
        // into the ramp.
        return {{"pics/grey.bin", tiled_file(5, 64, 32, {}, grey())},
                {"pics/indexed.bin", tiled_file(1, 64, 32, ramp(), grey())},
                {"pics/odd.bin", tiled_file(4, 70, 40, {}, odd())}};
    }
    void SetUp() override {
        OpeningTest::SetUp();
        // The qualified name is the address in game memory, the plain one is this class's 0.5.
        // Planting comes after the base set-up, which a derived SetUp has to call itself.
        translated::testing::plant(rdram, {translated::testing::float_datum(PictureImageData::tiled_scale, tiled_scale,
                                                                            "a scale no other field holds")});
    }
    // Returns the descriptor's address from v0. The name is given without its folder: the routine
    // looks for "gone.bin" as "pics/gone.bin".
    std::uint32_t load(const std::string& name, std::uint32_t tw, std::uint32_t th, std::uint32_t flag = 0) {
        write_cstring(name_at + 0x80, name);
        return call_v0(ovl1_func_800A3E80, {name_at + 0x80, tw, th, flag});
    }
};

struct FileCase {
    const char* name;
    std::uint16_t format;
    std::uint32_t width, height, tw, th;
    // Whole tiles only, so these can be smaller than the grid of textures: 70x40 in 32x16 tiles
    // draws 2 by 2 but makes 3 by 3.
    std::uint16_t across, down;  // drawn
    const Bytes* pixels;
    const Bytes* palette;
};

TEST_F(TiledFile, EveryTextureIsImageMagicksCropAtItsPlace) {
    const std::vector<FileCase> cases = {
        {"grey.bin", 5, 64, 32, 32, 16, 2, 2, &grey(), nullptr},
        {"indexed.bin", 1, 64, 32, 16, 16, 4, 2, &grey(), &ramp()},
        {"odd.bin", 4, 70, 40, 32, 16, 2, 2, &odd(), nullptr},  // 8-bit as code 4 is, partial tiles padded
    };
    run_with_files([&] {
        set_up_textures();
        for (const FileCase& c : cases) {
            SCOPED_TRACE(c.name);
            const auto before = heap();
            // Read before the load, because the load moves the counter on and the texture names
            // use the old value.
            const std::uint32_t letter = read_u8(PictureGlobals::letter_counter);
            const std::uint32_t d = load(c.name, c.tw, c.th);
            ASSERT_NE(d, 0u);
            EXPECT_EQ(heap().blocks, before.blocks + 4) << "descriptor, sprite, two arrays: file and tile buffer went back";
            EXPECT_EQ(read_u32(d + D::format), 0u);
            EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), 2u);
            // Rounds up so that partial tiles count: (70 + 31) / 32 = 3 and (40 + 15) / 16 = 3,
            // nine textures in all.
            const std::uint32_t across = (c.width + c.tw - 1) / c.tw, down = (c.height + c.th - 1) / c.th;
            // Must stop here on a mismatch, since the loop below indexes the id list up to this
            // count.
            ASSERT_EQ(read_u32(d + D::tile_count), across * down);
            const std::uint32_t s = read_u32(d + D::sprite);
            EXPECT_EQ(read_u16(s + S::tiles_across), c.across);
            EXPECT_EQ(read_u16(s + S::tiles_down), c.down);
            EXPECT_EQ(read_float(s + S::x_scale), tiled_scale);
            EXPECT_EQ(read_u32(s + S::red), 0xFFFFFFFFu);
            EXPECT_EQ(sprite_ids(d), descriptor_ids(d));
            for (std::uint32_t t = 0; t < across * down; ++t) {
                SCOPED_TRACE("tile " + std::to_string(t));
                const std::uint16_t h = descriptor_ids(d)[t];
                ASSERT_NE(h, TextureSlot::none);
                const std::uint32_t r = image_record(h);
                EXPECT_EQ(read_u16(r + TextureImageRecord::width), c.tw);
                EXPECT_EQ(read_u16(r + TextureImageRecord::height), c.th);
                // Tiles run row by row. In the 3 by 3 grid, tile 5 has column 2 and row 1, so its
                // crop starts at 64,16.
                const Bytes expected = crop(*c.pixels, c.width, c.height, c.tw, c.th, (t % across) * c.tw, (t / across) * c.th);
                EXPECT_EQ(texels(h), texture_of(expected, static_cast<std::uint16_t>(c.tw), static_cast<std::uint16_t>(c.th),
                                                c.format, {}, c.palette ? *c.palette : Bytes{}));
                // With the counter at 0, tile 3 is named "tA3".
                EXPECT_EQ(texture_name(h), std::string("t") + static_cast<char>('A' + letter) + std::to_string(t));
            }
        }
    });
}

TEST_F(TiledFile, AFileThatIsNotThereGivesNoTilesAndOneLine) {
    run_with_files([&] {
        set_up_textures();
        write_u8(PictureGlobals::letter_counter, 4);
        // The capture encloses just the load, and the whole text is compared below, so a second
        // printed line would fail the test.
        testing::internal::CaptureStdout();
        const std::uint32_t d = load("gone.bin", 32, 16);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(d, 0u);
        EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        EXPECT_EQ(out, "[aesk] ovl1_func_800A3E80: picture file \"pics/gone.bin\" not read\n");
        EXPECT_EQ(read_u8(PictureGlobals::letter_counter), 5u) << "the letter is taken, as a screen gives it back";
        EXPECT_NE(read_u32(d + D::sprite), 0u);
    });
}

}  // namespace
