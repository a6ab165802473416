// The game's frame cycle end to end: the translated frame code on a game
// thread draws one cleared and bordered 3D view, submits it, the landed
// scheduler hands the task to the Gfx Thread, the render context walks it on
// the real renderer (lavapipe, validation layer, Render to RAM), and the
// framebuffer the submission patched in holds, byte for byte, ImageMagick's
// drawing of the same bands; the depth image holds the clear's depth. The
// next frame draws into the other framebuffer with the parity flipped.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "frame_cycle_fixture.h"
#include "strov_validation.h"
#include "aesk_testing/tarq/tarq_rgba5551_reference.h"

namespace {

using namespace frame_cycle_fixture;

struct Band {
    std::uint32_t x0, y0, x1, y1;  // inclusive
};

class FrameCyclePicture : public testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        AESK_NEEDS_PROGRAM("convert", "imagemagick");
        ASSERT_EQ(session_.open("frame cycle picture test", 640, 480, folder_.path()), "");
        rdram_ = session_.rdram;
        strov::test::startValidation();
        validating_ = true;
        session_.start(GetParam());
    }

    void TearDown() override {
        session_.close();
        if (validating_) strov::test::expectNoValidationErrors();
    }

    // ImageMagick's picture: the clear's red with the border's blue bands
    // over it, each with its lower-right edge, clipped to the screen.
    static std::vector<std::uint8_t> magick_picture() {
        const Band bands[] = {{0, 0, 319, 12}, {0, 228, 319, 239}, {0, 12, 16, 228}, {304, 12, 319, 228}};
        std::string command = "convert -size 320x240 xc:'#FF0000' -fill '#0000FF'";
        for (const Band& b : bands) {
            command += " -draw 'rectangle " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " " +
                       std::to_string(b.x1) + "," + std::to_string(b.y1) + "'";
        }
        command += " -alpha on -depth 8 rgba:-";
        return aesk_testing::checked_shell_bytes(command, std::size_t(width) * height * 4);
    }

    // The colour image at `image` as RGBA bytes.
    std::vector<std::uint8_t> colour_image(std::uint32_t image) const {
        std::vector<std::uint8_t> out;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            tarq_test::Pixel p{};
            if (GetParam() >= 24) {
                const std::uint32_t w = mips::load_u32(rdram_, addr(image + 4 * i));
                p = {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
            } else {
                p = tarq_test::colorOfWord(static_cast<std::uint16_t>(mips::lhu(rdram_, addr(image + 2 * i))));
            }
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    }

    std::uint32_t depth_words_not(std::uint16_t value) const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < width * height; ++i) n += mips::lhu(rdram_, addr(depth_buffer + 2 * i)) != value;
        return n;
    }

    aesk_testing::TempFolder folder_{"port_frame_cycle"};
    CycleSession session_;
    std::uint8_t* rdram_ = nullptr;
    bool validating_ = false;
};

TEST_P(FrameCyclePicture, TheFramesBordersAndClearReachTheFramebufferTheSubmissionNamed) {
    const std::vector<std::uint8_t> expected = magick_picture();
    std::uint32_t drawn[2] = {};
    // The renderer's reader says on standard error when a list it walks is
    // cut short or its microcode is unknown; these lists must give it nothing
    // to say.
    testing::internal::CaptureStderr();
    [&] {
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const std::uint32_t parity = mips::lbu(rdram_, addr(rs(RenderState::frame_parity)));
            ASSERT_TRUE(one_frame()) << "the frame's task never ended";
            EXPECT_EQ(mips::lbu(rdram_, addr(rs(RenderState::frame_parity))), parity ^ 1);
            drawn[frame] = drawn_framebuffer(rdram_);
            EXPECT_EQ(drawn[frame], framebuffers[frame]);
            const std::vector<std::uint8_t> got = colour_image(drawn[frame]);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < got.size(); i += 4) differing += std::memcmp(&got[i], &expected[i], 4) != 0;
            EXPECT_EQ(differing, 0u) << "pixels unlike ImageMagick's picture";
            EXPECT_EQ(depth_words_not(0xFFFC), 0u) << "depth words other than the clear's";
        }
    }();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderer_complaint(said), "") << said;
}

INSTANTIATE_TEST_SUITE_P(ColourDepth, FrameCyclePicture, testing::Values(16u, 32u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return std::to_string(info.param) + "Bit";
                         });

}  // namespace
