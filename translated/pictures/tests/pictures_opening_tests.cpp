// Opening pictures and building their tiles on game threads: every texture
// equals the decoder's own tile of the same file, the grid of a first
// opening and a second one that reloads in place, the half-size mask, and
// pictures that cannot be opened or named.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/jpeg_reference.h"
#include "pictures/tests/pictures_opening_fixture.h"

namespace {

using namespace translated::records;
using picture_test::Bytes;
using picture_test::cjpeg;
using picture_test::pattern;
using D = PictureDescriptor;
using S = PictureSprite;
using R = PictureBuildRecord;

const std::vector<system_test::FixtureFile>& opening_files() {
    static const std::vector<system_test::FixtureFile> files = {
        {"pics/grid.jpg", cjpeg(pattern(64, 48, 3, 5), "-sample 2x2 -quality 90")},
        {"pics/odd.jpg", cjpeg(pattern(70, 40, 3, 7), "-sample 2x2 -quality 90")},
        {"pics/masked.jpg", cjpeg(pattern(64, 32, 3, 9), "-sample 2x2 -quality 90")},
        {"pics/masked.jpg.mask", cjpeg(pattern(32, 16, 1, 3), "-grayscale -quality 95")},
        {"pics/bare.jpg", cjpeg(pattern(32, 32, 3, 4), "-sample 2x2 -quality 90")},
    };
    return files;
}

class Opening : public pictures_test::OpeningTest {
protected:
    std::vector<system_test::FixtureFile> pictures() override { return opening_files(); }

    std::uint32_t sync_build(const std::string& name, std::uint32_t format, std::uint32_t tw, std::uint32_t th,
                             std::uint32_t flags = 0) {
        write_cstring(name_at + 0x80, name);
        return call_with_stack(ovl1_func_800A4C2C, {name_at + 0x80, format, tw, th}, {flags, job_});
    }
};

struct GridCase {
    const char* file;
    std::uint32_t tw, th;
    std::uint32_t count;            // tiles built
    std::uint16_t across, down;     // tiles the sprite draws
    std::uint16_t width, height;
};

TEST_F(Opening, EveryTileIsTheDecodersOwnTileMadeATexture) {
    const std::vector<GridCase> cases = {
        {"grid.jpg", 32, 16, 6, 2, 3, 64, 48},
        {"odd.jpg", 32, 16, 9, 2, 2, 70, 40},  // ceil() built, floor() drawn
    };
    run_with_files([&] {
        set_up_textures();
        write_u8(PictureGlobals::letter_counter, 2);
        for (const GridCase& c : cases) {
            SCOPED_TRACE(c.file);
            const std::uint32_t letter = read_u8(PictureGlobals::letter_counter);
            const std::uint32_t d = sync_build(c.file, JpegDecoderParams::format_rgb16, c.tw, c.th);
            ASSERT_NE(d, 0u);
            const std::uint32_t t = read_u32(d + D::format);
            EXPECT_EQ(read_u16(t + PictureFormatRecord::width), c.width);
            EXPECT_EQ(read_u16(t + PictureFormatRecord::height), c.height);
            EXPECT_EQ(read_u16(d + D::nibbles_per_pixel), 4u);
            ASSERT_EQ(read_u32(d + D::tile_count), c.count);
            const std::uint32_t s = read_u32(d + D::sprite);
            EXPECT_EQ(read_u16(s + S::tiles_across), c.across);
            EXPECT_EQ(read_u16(s + S::tiles_down), c.down);
            EXPECT_EQ(read_float(s + S::x_scale), built_scale);
            EXPECT_EQ(read_u32(s + S::red), 0xFFFFFFFFu);
            EXPECT_EQ(sprite_ids(d), descriptor_ids(d));
            picture_test::Params p;
            p.tile_width = static_cast<std::uint16_t>(c.tw);
            p.tile_height = static_cast<std::uint16_t>(c.th);
            p.format = JpegDecoderParams::format_rgb16;
            const std::vector<Bytes> tiles = decoder_tiles(std::string("pics/") + c.file, p, c.count);
            const std::vector<std::uint16_t> handles = descriptor_ids(d);
            for (std::uint32_t i = 0; i < c.count; ++i) {
                SCOPED_TRACE("tile " + std::to_string(i));
                ASSERT_NE(handles[i], TextureSlot::none);
                EXPECT_EQ(texels(handles[i]), texture_of(tiles[i], c.tw, c.th, 2));
                const std::string name = std::string("t") + static_cast<char>('A' + letter) + std::to_string(i);
                EXPECT_EQ(texture_name(handles[i]), name);
            }
        }
    });
}

TEST_F(Opening, ASecondOpeningKeepsTheGridAndReloadsItsTexturesInPlace) {
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, 0});
        write_cstring(name_at + 0x80, "grid.jpg");
        call_v0(ovl1_func_800A4DA0, {d, name_at + 0x80, job_});
        const std::vector<std::uint16_t> first = descriptor_ids(d);
        const std::uint32_t arrays = read_u32(d + D::texture_ids), sprite = read_u32(d + D::sprite);
        const auto before = heap();
        // The same descriptor opened on another picture: the tiles it has are reloaded.
        write_cstring(name_at + 0x80, "odd.jpg");
        call_v0(ovl1_func_800A4DA0, {d, name_at + 0x80, job_});
        EXPECT_EQ(descriptor_ids(d), first);
        EXPECT_EQ(read_u32(d + D::texture_ids), arrays);
        EXPECT_EQ(read_u32(d + D::sprite), sprite);
        EXPECT_EQ(read_u16(read_u32(d + D::format) + PictureFormatRecord::width), 64u) << "the first size stays";
        EXPECT_EQ(heap(), before) << "nothing new kept";
        picture_test::Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb16;
        const std::vector<Bytes> tiles = decoder_tiles("pics/odd.jpg", p, 6);
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(texels(first[i]), texture_of(tiles[i], 32, 16, 2)) << i;
    });
}

TEST_F(Opening, BothMaskBitsOpenAnEightBitMaskOfHalfTiles) {
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 32, 16, D::flag_masks});
        const auto made = heap();
        write_cstring(name_at + 0x80, "masked.jpg");
        call_v0(ovl1_func_800A3760, {d, record_at, name_at + 0x80, job_});
        ASSERT_NE(read_u32(record_at + R::state), 0u);
        const std::uint32_t mask = read_u32(record_at + R::mask_state);
        ASSERT_NE(mask, 0u);
        EXPECT_EQ(read_u16(record_at + R::texture_flags), 2u | R::mask_4_flag | R::mask_8_flag);
        EXPECT_EQ(read_u8(record_at + R::mask_present), 1u);
        EXPECT_EQ(read_u32(mask + JpegDecoderParams::format), JpegDecoderParams::format_grey8);
        EXPECT_EQ(read_u16(mask + JpegDecoderParams::tile_width), 16u);
        EXPECT_EQ(read_u16(mask + JpegDecoderParams::tile_height), 8u);
        EXPECT_EQ(read_cstring(PictureGlobals::mask_name), "pics/masked.jpg.mask");
        call_v0(ovl1_func_800A4E44, {d, record_at, 100});
        EXPECT_EQ(read_u32(record_at + R::next_tile), 4u) << "no more tiles than the picture has";
        call_v0(ovl1_func_800A4F8C, {d, record_at});
        EXPECT_EQ(heap().blocks, made.blocks + 3) << "only the grid stays: two id arrays and the sprite";
        picture_test::Params p;
        p.tile_width = 32;
        p.tile_height = 16;
        p.format = JpegDecoderParams::format_rgb16;
        const std::vector<Bytes> tiles = decoder_tiles("pics/masked.jpg", p, 4);
        p.tile_width = 16;
        p.tile_height = 8;
        p.format = JpegDecoderParams::format_grey8;
        const std::vector<Bytes> masks = decoder_tiles("pics/masked.jpg.mask", p, 4);
        const std::vector<std::uint16_t> handles = descriptor_ids(d);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(texels(handles[i]), texture_of(tiles[i], 32, 16, 2 | R::mask_4_flag | R::mask_8_flag, masks[i])) << i;
        }
    });
}

TEST_F(Opening, AMissingPictureLeavesNoTilesAndOneLine) {
    run_with_files([&] {
        set_up_textures();
        testing::internal::CaptureStdout();
        const std::uint32_t d = sync_build("nothere.jpg", 2, 32, 16);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(d, 0u);
        EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        EXPECT_EQ(out, "[aesk] ovl1_func_800A3760: picture \"nothere.jpg\" not opened (status 1)\n");
        const std::uint32_t s = read_u32(d + D::sprite);
        ASSERT_NE(s, 0u) << "an empty grid a screen can still draw";
        EXPECT_EQ(read_u16(s + S::tiles_across), 0u);
        EXPECT_EQ(read_u16(read_u32(d + D::format) + PictureFormatRecord::width), 0u) << "a later opening is a first one";
    });
}

TEST_F(Opening, AMissingMaskAloneDropsTheMask) {
    run_with_files([&] {
        set_up_textures();
        const std::uint32_t d = call_v0(ovl1_func_800A5428, {2, 16, 16, D::flag_mask_4});
        write_cstring(name_at + 0x80, "bare.jpg");
        testing::internal::CaptureStdout();
        call_v0(ovl1_func_800A3760, {d, record_at, name_at + 0x80, job_});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "[aesk] ovl1_func_800A3760: picture \"pics/bare.jpg.mask\" has no mask (status 1)\n");
        EXPECT_EQ(read_u32(record_at + R::mask_state), 0u);
        EXPECT_EQ(read_u16(record_at + R::texture_flags), 2u) << "no mask flags";
        EXPECT_EQ(read_u8(record_at + R::mask_present), 0u);
        call_v0(ovl1_func_800A4E44, {d, record_at, 4});
        call_v0(ovl1_func_800A4F8C, {d, record_at});
        for (std::uint16_t h : descriptor_ids(d)) EXPECT_NE(h, TextureSlot::none);
    });
}

TEST_F(Opening, ANameTooLongForItsBufferIsRefusedLikeAMissingFile) {
    run_with_files([&] {
        set_up_textures();
        const std::string name(43, 'n');  // "pics/" and 43 characters leave no room for the terminator
        testing::internal::CaptureStdout();
        const std::uint32_t d = sync_build(name, 2, 32, 16);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(d, 0u);
        EXPECT_EQ(read_u32(d + D::tile_count), 0u);
        EXPECT_EQ(out, "[aesk] ovl1_func_800A3760: picture \"" + name + "\" has a name too long for its buffer (status 1)\n");
        // The longest that fits opens (and is missing).
        testing::internal::CaptureStdout();
        sync_build(std::string(42, 'n'), 2, 32, 16);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not opened (status 1)"), std::string::npos);
    });
}

}  // namespace

namespace {

using OpeningDeath = Opening;

// A tile size of 0 reaches the grid's division: the game's break, named by
// the routine that divides.
TEST_F(OpeningDeath, AZeroTileHeightStopsAtTheOpenersBreak) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run_with_files([&] {
                set_up_textures();
                sync_build("grid.jpg", 2, 32, 0);
            });
        },
        ::testing::ExitedWithCode(1), "Encountered break at original vram 0x800A3760");
}

}  // namespace

namespace {

TEST_F(Opening, TheMaskNameFitsItsBufferOrIsRefused) {
    run_with_files([&] {
        for (std::uint32_t i = 0; i < PictureImageData::file_name_room; ++i) write_u8(PictureGlobals::mask_name + i, 0xEE);
        const std::string fits(58, 'm');  // and ".mask" and the terminator: 64 bytes
        write_cstring(name_at + 0x80, fits);
        EXPECT_EQ(call_v0(ovl1_func_800A5548, {name_at + 0x80}), PictureGlobals::mask_name);
        EXPECT_EQ(read_cstring(PictureGlobals::mask_name), fits + ".mask");
        write_u8(PictureGlobals::mask_name, 0xEE);
        write_cstring(name_at + 0x80, fits + "m");
        EXPECT_EQ(call_v0(ovl1_func_800A5548, {name_at + 0x80}), 0u);
        EXPECT_EQ(read_u8(PictureGlobals::mask_name), 0xEEu) << "untouched";
    });
}

}  // namespace
