// The VI registers as the game writes them: the framebuffer they show, its
// size, the refresh rate of a history of changes and the output rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarq/video_interface.h"

using namespace Tarq;

namespace {

// NTSC 320×240, 16-bit, as the game sets it up.
VI ntsc() {
    // hStart and vStart hold the start in the upper half and the end in the lower: 0x2EC - 0x6C is
    // 640 pixels, 0x1FF - 0x25 is 474 half-lines. At an xScale of 0x200, half of 0x400, the 640
    // pixels show 320 from the framebuffer. The origin lies 0x280 bytes, one row of 320 two-byte
    // pixels, past 0x100000.
    VI vi;
    vi.status = 0x3002;
    vi.origin = 0x100280;
    vi.width = 320;
    vi.hStart = 0x006C02EC;
    vi.vStart = 0x002501FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

} // namespace

TEST(TarqVideoInterface, RegistersGiveTheShownFramebuffer) {
    struct Row {
        const char *name;
        VI vi;
        VISize size;
        uint32_t address;
    };
    // A row of 640 two-byte pixels is 0x500 bytes, yet the expected address is only 0x280 before
    // the origin: the step back counts the 320 pixels shown. The height becomes 474, rounded up to
    // 476.
    VI serrate = ntsc();
    serrate.status |= VI::StatusSerrate;
    serrate.width = 640;
    serrate.origin = 0x100500;
    // The serrate bit alone does not double the height: with a width of 320 the size stays
    // 320x240. The odd field only moves the address back by one more row.
    VI oddField = ntsc();
    oddField.status |= VI::StatusSerrate;
    oddField.current = 1;
    VI evenField = oddField;
    evenField.current = 0;
    VI noLines = ntsc();
    noLines.vStart = 0x01FF01FF;
    VI backwards = ntsc();
    // Start and end are swapped here, so the difference is negative. It has to count as no lines
    // and not wrap round to a huge unsigned height.
    backwards.vStart = 0x01FF0025;
    VI noScale = ntsc();
    noScale.yScale = 0;
    VI noWidth = ntsc();
    noWidth.width = 0;
    VI blank = ntsc();
    // With the pixel size bits at zero a row has no bytes, so nothing is taken off the origin,
    // while the size still follows from the other registers.
    blank.status = 0x3000;
    VI wide32 = ntsc();
    wide32.status = 0x3003;
    wide32.origin = 0x100500;
    VI nearZero = ntsc();
    // 0x100 is less than one row of 0x280 bytes. Subtracting would go below address zero and wrap,
    // so the origin is kept as it is.
    nearZero.origin = 0x100;
    const Row rows[] = {
        {"NTSC 320x240", ntsc(), {320, 240}, 0x100000},
        {"serrate, 640 wide shown at 320", serrate, {320, 476}, 0x100280},
        {"odd field two rows earlier", oddField, {320, 240}, 0x100280 - 2 * 640},
        {"even field one row", evenField, {320, 240}, 0x100000},
        {"no lines", noLines, {0, 0}, 0x100000},
        {"end before start", backwards, {0, 0}, 0x100000},
        {"no vertical scale", noScale, {0, 0}, 0x100000},
        {"no width", noWidth, {0, 0}, 0x100280},
        {"blank keeps the origin", blank, {320, 240}, 0x100280},
        {"32-bit rows are four bytes a pixel", wide32, {320, 240}, 0x100000},
        {"an origin inside the first row", nearZero, {320, 240}, 0x100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.vi.fbSize(), row.size);
        EXPECT_EQ(row.vi.fbAddress(), row.address);
    }
    // 474 half-lines at scale 1 are 237 framebuffer rows, rounded up to 240.
    EXPECT_EQ(ntsc().vSpan() / 2, 237);
    EXPECT_EQ(ntsc().fbSiz(), 2u);
    EXPECT_EQ(wide32.fbSiz(), 3u);
    EXPECT_EQ(blank.fbSiz(), 0u);
    EXPECT_TRUE(ntsc().visible());
    EXPECT_FALSE(blank.visible());
    VI noStart = ntsc();
    // A start of zero in the upper half hides the picture even though the status still names a
    // pixel format.
    noStart.hStart = 0x000002EC;
    EXPECT_FALSE(noStart.visible());
    EXPECT_FLOAT_EQ(ntsc().gamma(), 1.0f);
    VI gamma = ntsc();
    gamma.status |= VI::StatusGamma;
    EXPECT_FLOAT_EQ(gamma.gamma(), 0.45454544f);
    EXPECT_FLOAT_EQ(ntsc().xScaleFactor(), 2.0f);
}

TEST(TarqVideoInterface, OutputIsComparedUnderTheRegisterMasks) {
    VI other = ntsc();
    // Another origin means another framebuffer but the same output. The bits set in hStart and
    // xScale lie outside the fields that are compared, so they must not count either.
    other.origin = 0x200280;
    other.hStart |= 0xFC00FC00;
    other.xScale |= 0xF000F000;
    EXPECT_TRUE(ntsc().hasSameOutput(other));
    EXPECT_TRUE(ntsc().differsFrom(other));
    // The smallest possible change inside a compared field, a single low bit, is enough to make
    // the output differ.
    other.yScale = 0x401;
    EXPECT_FALSE(ntsc().hasSameOutput(other));
    EXPECT_FALSE(ntsc().differsFrom(ntsc()));
}

TEST(TarqVideoInterface, TheHistoryGivesASteadyRateOnly) {
    struct Row {
        uint32_t counts[3];
        uint32_t rate;
    };
    // A steady count divides 60: 60 / 2 is 30 and 60 / 3 is 20. Unequal counts give 0, meaning no
    // steady rate, and so do zero counts, which cannot be divided by.
    const Row rows[] = {{{1, 1, 1}, 60}, {{2, 2, 2}, 30}, {{3, 3, 3}, 20}, {{2, 2, 3}, 0}, {{0, 0, 0}, 0}};
    for (const Row &row : rows) {
        VIHistory history;
        // An older count is pushed out.
        history.pushCount(7);
        for (uint32_t count : row.counts) {
            history.pushCount(count);
        }
        EXPECT_EQ(history.refreshRate(), row.rate) << row.counts[0] << row.counts[1] << row.counts[2];
    }
    VIHistory history;
    VI a = ntsc();
    history.pushVI(a, 320);
    a.origin = 0x200000;
    history.pushVI(a, 640);
    EXPECT_EQ(history.current().vi.origin, 0x200000u);
    EXPECT_EQ(history.current().value, 640u);
}

TEST(TarqVideoInterface, ThePictureFitsTheTarget) {
    VI wide = ntsc();
    wide.hStart = 0x00400340;  // 768 pixels over 474 half-lines: wider than 1.6:1
    VI noLines = ntsc();
    noLines.vStart = 0x01FF01FF;
    struct Row {
        const char *name;
        VI vi;
        float2 scale;
        uint32_t multiplier;
        bool removeBorders;
        uint32_t width, height;
        strov::RenderRect scissor;
    };
    // The picture keeps 4:3 and is centred. At 1920x1080 the height decides: 1080 × 4 / 3 is 1440
    // wide, leaving 240 on each side. At 800x800 the width decides: 600 high, leaving 100 above
    // and below. Without a picture, removing borders falls back to the same plain rectangle.
    const Row rows[] = {
        {"320x240 into 1920x1080", ntsc(), {1, 1}, 1, false, 1920, 1080, {240, 0, 1680, 1080}},
        {"into a tall window", ntsc(), {1, 1}, 1, false, 800, 800, {0, 100, 800, 700}},
        {"scaled and downsampled alike", ntsc(), {3, 3}, 3, false, 1920, 1080, {240, 0, 1680, 1080}},
        // 240 rows × 768 / 474 wide is 4.5 × 388.86 = 1749.9 pixels, cut to
        // 1440 about the centre: the height shrinks by the same 0.8229.
        {"wider than 1.6:1, borders removed", wide, {1, 1}, 1, true, 1920, 1080, {240, 96, 1680, 984}},
        {"wider than 1.6:1, borders kept", wide, {1, 1}, 1, false, 1920, 1080, {240, 0, 1680, 1080}},
        {"no picture, borders removed", noLines, {1, 1}, 1, true, 1920, 1080, {240, 0, 1680, 1080}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        strov::RenderViewport viewport;
        strov::RenderRect scissor;
        VIRenderer::computeRects(row.vi, row.scale, row.multiplier, row.removeBorders, row.width, row.height, viewport,
                                 scissor);
        EXPECT_EQ(scissor.left, row.scissor.left);
        EXPECT_EQ(scissor.top, row.scissor.top);
        EXPECT_EQ(scissor.right, row.scissor.right);
        EXPECT_EQ(scissor.bottom, row.scissor.bottom);
        // The scissor is in whole pixels and the viewport in floats, so their right edges may
        // differ by up to half a pixel from rounding.
        EXPECT_NEAR(viewport.x + viewport.width, float(row.scissor.right), 0.5f);
        EXPECT_EQ(viewport.minDepth, 0.0f);
        EXPECT_EQ(viewport.maxDepth, 1.0f);
    }
}

TEST(TarqVideoInterface, RegistersAGameGotWrongNeverGiveANonFiniteRectangle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One value goes into all four registers at once, so zero scales, empty spans, ends before
    // starts and full fields meet in the same computation. The scales add zero, NaN and a negative
    // factor, the targets an empty one and a very narrow one.
    const uint32_t values[] = {0, 1, 0x3FF, 0xFFF, 0x3FF03FF, 0xFFFFFFFF, 0x01FF0025};
    const float2 scales[] = {{1, 1}, {0, 0}, {nan, 1}, {-2, 4}};
    const uint32_t targets[][2] = {{1920, 1080}, {0, 0}, {1, 4096}};
    for (uint32_t value : values) {
        for (const float2 scale : scales) {
            for (const auto &target : targets) {
                for (bool removeBorders : {false, true}) {
                    VI vi = ntsc();
                    vi.hStart = vi.vStart = vi.xScale = vi.yScale = value;
                    vi.width = value & 0xFFF;
                    strov::RenderViewport viewport;
                    strov::RenderRect scissor;
                    // The multiplier is zero throughout, so a division by it has to be caught for
                    // every combination.
                    VIRenderer::computeRects(vi, scale, 0, removeBorders, target[0], target[1], viewport, scissor);
                    SCOPED_TRACE(testing::Message() << std::hex << value << " " << scale.x << " " << target[0]);
                    for (float f : {viewport.x, viewport.y, viewport.width, viewport.height}) {
                        ASSERT_TRUE(std::isfinite(f));
                    }
                    // For the empty target these bounds leave no room: left and top may not be
                    // negative, right and bottom may not exceed 0.
                    ASSERT_GE(scissor.left, 0);
                    ASSERT_GE(scissor.top, 0);
                    ASSERT_LE(scissor.right, int32_t(target[0]));
                    ASSERT_LE(scissor.bottom, int32_t(target[1]));
                    const VISize size = vi.fbSize();
                    // Even the largest span and scale must give a bounded height, so that a size
                    // taken from bad registers stays limited.
                    ASSERT_LE(size.height, 2048u);
                }
            }
        }
    }
}
