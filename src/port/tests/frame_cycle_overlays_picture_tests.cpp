// The game's debug overlays end to end: after the graphics set-up's common
// body, its cached-list pool and the font load from the fixture cartridge's
// archive, a frame
// with the time bars on (two measured spans) and the text "AESKYRA 123"
// queued twice goes through the landed scheduler, the Gfx Thread and the real
// renderer (lavapipe, validation layer, Render to RAM). The 16-bit colour
// image holds, word for word, ImageMagick's drawing of the same bands, bars
// and glyph cells cropped from the font's sheet. The second frame binds the
// font from the list the first one cached and draws the same.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_overlays.h"
#include "records/texture_load_cache.h"
#include "strov_validation.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"

namespace {

using namespace frame_cycle_overlays;

class FrameCycleOverlays : public testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        ASSERT_TRUE(prepare_font(folder_.path()));
        ASSERT_EQ(session_.open("overlays picture test", 640, 480, folder_.path()), "");
        rdram_ = session_.rdram;
        strov::test::startValidation();
        validating_ = true;
        before_frames = set_up_graphics;
        session_.start(16);
    }

    void TearDown() override {
        session_.close();
        if (validating_) strov::test::expectNoValidationErrors();
    }

    // ImageMagick's picture: the red clear, the two bars over their bands
    // (rows from the scissor's last row, 239), then each glyph cell cropped
    // from the sheet with its black transparent, at the text's places.
    static Bytes magick_picture() {
        std::string command = "convert -size 320x240 xc:'#FF0000'";
        const auto rectangle = [&](const char* colour, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                   std::uint32_t y1) {
            command += std::string(" -fill '") + colour + "' -draw 'rectangle " + std::to_string(x0) + "," +
                       std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1) + "'";
        };
        const char* bar_colours[2] = {"#FFFFFF", "#FF00FF"};
        const std::uint32_t bar_rows[2] = {239 - 46, 239 - 38};
        for (int b = 0; b < 2; ++b) {
            rectangle("#424242", 0, bar_rows[b], 160, bar_rows[b] + 3);
            rectangle("#212121", 161, bar_rows[b], 319, bar_rows[b] + 3);
            rectangle(bar_colours[b], 0, bar_rows[b], bar_widths[b], bar_rows[b] + 3);
        }
        command += text_composites({text_rows[0], text_rows[1]});
        command += " -alpha off -depth 8 rgb:-";
        return aesk_testing::checked_shell_bytes(command, std::size_t(width) * height * 3);
    }

    // Pixels whose RDRAM word is not the 16-bit word of ImageMagick's pixel.
    std::size_t differing_words(std::uint32_t image, const Bytes& expected) const {
        std::size_t n = 0;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            const std::uint8_t* p = &expected[3 * i];
            const std::uint16_t want = static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | 1);
            const std::uint16_t got = static_cast<std::uint16_t>(mips::lhu(rdram_, addr(image + 2 * i)));
            if (got != want && n++ < 5) {
                const tarq_test::Pixel g = tarq_test::colorOfWord(got), w = tarq_test::colorOfWord(want);
                ADD_FAILURE() << "pixel (" << i % width << ", " << i / width << "): " << int(g[0]) << " " << int(g[1])
                              << " " << int(g[2]) << " " << int(g[3]) << ", ImageMagick's " << int(w[0]) << " "
                              << int(w[1]) << " " << int(w[2]) << " " << int(w[3]);
            }
        }
        return n;
    }

    // The font record's cached lists: their first blocks.
    std::vector<std::uint32_t> font_lists() const {
        const std::uint32_t slot = static_cast<std::uint32_t>(mips::lhu(rdram_, addr(DebugOverlay::font_slot)));
        const std::uint32_t record = static_cast<std::uint32_t>(mips::lhu(
            rdram_, addr(mips::load_u32(rdram_, addr(texture_slots)) + TextureSlot::size * slot + TextureSlot::record)));
        std::vector<std::uint32_t> out;
        std::uint32_t e = mips::load_u32(rdram_, addr(mips::load_u32(rdram_, addr(load_cache_heads)) + 4 * record));
        for (; e != 0 && out.size() < 16; e = mips::load_u32(rdram_, addr(e + TextureLoadCacheEntry::next))) {
            out.push_back(mips::load_u32(rdram_, addr(e + TextureLoadCacheEntry::block)));
        }
        return out;
    }

    aesk_testing::TempFolder folder_{"port_frame_cycle_overlays"};
    CycleSession session_;
    std::uint8_t* rdram_ = nullptr;
    bool validating_ = false;
};

TEST_F(FrameCycleOverlays, BarsAndTextReachTheFramebufferAndTheSecondFrameCallsTheCachedFont) {
    const Bytes expected = magick_picture();
    std::vector<std::uint32_t> lists[2];
    testing::internal::CaptureStderr();
    [&] {
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            queue_overlays(rdram_);
            ASSERT_TRUE(one_frame()) << "the frame's task never ended";
            ASSERT_EQ(mips::lbu(rdram_, addr(DebugOverlay::font_loaded)), 1u) << "the font load found its file";
            EXPECT_EQ(mips::lhu(rdram_, addr(DebugOverlay::count)), 0u) << "the queue emptied";
            EXPECT_EQ(mips::lhu(rdram_, addr(rs(RenderState::scissor) + 6)), 239u) << "the bars' rows assumed";
            const std::uint32_t drawn = drawn_framebuffer(rdram_);
            EXPECT_EQ(differing_words(drawn, expected), 0u) << "pixels unlike ImageMagick's picture";
            lists[frame] = font_lists();
        }
    }();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderer_complaint(said), "") << said;
    ASSERT_EQ(lists[0].size(), 1u) << "the first frame caches the font's loads";
    EXPECT_EQ(lists[1], lists[0]) << "the second frame binds the same list";
}

}  // namespace
