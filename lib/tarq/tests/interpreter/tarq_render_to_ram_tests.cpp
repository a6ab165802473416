// Rendering to RDRAM at full sync on lavapipe with the validation layer:
// display lists of fill rectangles, walked and fully synced with "Render to
// RAM" on, leave in RDRAM, before the DP interrupt is raised, the picture
// ImageMagick draws from the same rectangles. Also how pairs are batched
// ("Copy with GPU" off), pairs that drew nothing, and odd lists.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/tarq/tarq_device_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

constexpr std::uint32_t Width = 320, Height = 240;
constexpr std::uint32_t ImageA = 0x40000, ImageB = 0xA0000;

struct Rect {
    std::uint32_t x0, y0, x1, y1;  // inclusive, as both draw them
    std::uint8_t r, g, b;
};

// ImageMagick's RGBA8 picture of the rectangles, drawn in order over an
// opaque background; with a region, ImageMagick draws only inside it.
struct Region {
    std::uint32_t x, y, width, height;
};
std::vector<std::uint8_t> magickPicture(const std::vector<Rect> &rects, const char *background = "#000000",
                                        const Region *region = nullptr) {
    std::string command = "convert -size " + std::to_string(Width) + "x" + std::to_string(Height) + " xc:'" +
                          background + "'";
    // Inside a region ImageMagick draws in the region's own coordinates.
    std::int64_t dx = 0, dy = 0;
    if (region != nullptr) {
        command += " -region " + std::to_string(region->width) + "x" + std::to_string(region->height) + "+" +
                   std::to_string(region->x) + "+" + std::to_string(region->y);
        dx = region->x;
        dy = region->y;
    }
    for (const Rect &r : rects) {
        char text[160];
        std::snprintf(text, sizeof(text), " -fill '#%02x%02x%02x' -draw 'rectangle %lld,%lld %lld,%lld'", r.r, r.g,
                      r.b, static_cast<long long>(r.x0 - dx), static_cast<long long>(r.y0 - dy),
                      static_cast<long long>(r.x1 - dx), static_cast<long long>(r.y1 - dy));
        command += text;
    }
    if (region != nullptr) {
        command += " +region";
    }
    command += " -alpha on -depth 8 rgba:-";
    return aesk_testing::checked_shell_bytes(command, std::size_t(Width) * Height * 4);
}

// The fill colour register of a colour in an image of pixel size `siz`.
std::uint32_t fillColor(const Rect &r, std::uint32_t siz) {
    if (siz == 3) {
        return std::uint32_t(r.r) << 24 | std::uint32_t(r.g) << 16 | std::uint32_t(r.b) << 8 | 0xFF;
    }
    const std::uint32_t word = (r.r >> 3) << 11 | (r.g >> 3) << 6 | (r.b >> 3) << 1 | 1;
    return word << 16 | word;
}

// The RDRAM image as the DP interrupt found it.
std::vector<std::uint8_t> atInterrupt;
dlasm::Rdram *interruptRdram = nullptr;
std::uint32_t interruptAddress = 0, interruptLength = 0;
void captureAtInterrupt() {
    atInterrupt = interruptRdram->console_bytes(interruptAddress, interruptLength);
}

class RenderToRAM : public DeviceRDPFixture {
protected:
    void SetUp() override {
        DeviceRDPFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        interruptRdram = &rdram;
        state.checkInterrupts = captureAtInterrupt;
    }

    // A frame of fill rectangles into the colour image at `address`.
    static void fills(dlasm::Assembler &dl, std::uint32_t address, std::uint32_t siz, const std::vector<Rect> &rects) {
        // Dither off: the read-back gives each pixel exactly.
        dl.setColorImage(0, siz, Width, address).setScissor(0, 0, 0, Width << 2, Height << 2);
        dl.setOtherMode(FillMode | (3u << 6), 0);
        for (const Rect &r : rects) {
            dl.setFillColor(fillColor(r, siz)).fillRectangle(r.x0 << 2, r.y0 << 2, r.x1 << 2, r.y1 << 2);
        }
    }

    // Ends the list with a full sync, walks it and compares the image at
    // ImageA, as the DP interrupt found it, with `expected`.
    void expectAtInterrupt(dlasm::Assembler &dl, const std::vector<std::uint8_t> &expected, std::uint32_t pixelBytes) {
        dl.fullSync();
        end(dl);
        interruptAddress = ImageA;
        interruptLength = std::uint32_t(expected.size());
        atInterrupt.clear();
        walkList();
        ASSERT_EQ(atInterrupt.size(), expected.size()) << "no DP interrupt";
        std::uint32_t differing = 0, first = 0;
        for (std::uint32_t i = 0; i < expected.size(); i++) {
            if (atInterrupt[i] != expected[i] && differing++ == 0) {
                first = i;
            }
        }
        EXPECT_EQ(differing, 0u) << "first at byte " << first << " (pixel " << first / pixelBytes % Width << ", "
                                 << first / pixelBytes / Width << ")";
    }
};

TEST_F(RenderToRAM, FillRectanglesLeaveImageMagicksPictureInRDRAMBeforeTheInterrupt) {
    const std::vector<Rect> rects = {
        {0, 0, Width - 1, Height - 1, 0x10, 0x20, 0x30},
        {1, 1, 150, 90, 0xFF, 0x80, 0x00},
        {40, 60, 300, 200, 0x20, 0xC0, 0xA0},
        {0, 3, 2, 4, 0xF0, 0xF0, 0xF0},
        {250, 5, 319, 239, 0x30, 0x70, 0xFF},
    };
    const std::vector<std::uint8_t> picture = magickPicture(rects);
    ASSERT_EQ(picture.size(), std::size_t(Width) * Height * 4);
    for (const std::uint32_t siz : {2u, 3u}) {
        SCOPED_TRACE(siz == 2 ? "16 bits" : "32 bits");
        const std::vector<std::uint8_t> expected = pack(picture, siz == 2 ? Packing::RGBA5551 : Packing::RGBA8);
        // Something else in RDRAM first, so nothing passes by chance.
        for (std::uint32_t i = 0; i < expected.size(); i += 4) {
            rdram.word(ImageA + i, 0xA5A5A5A5u ^ i);
        }
        dlasm::Assembler dl = list();
        fills(dl, ImageA, siz, rects);
        expectAtInterrupt(dl, expected, siz == 2 ? 2 : 4);
        // Fills need no raster program: the pass is clears only.
        for (const RenderInstance &instance : state.framebufferRenderer->instances()) {
            EXPECT_EQ(instance.kind, std::uint32_t(RenderInstance::Clear));
        }
    }
}

// Fill rectangles over a background, each crossing one edge of a smaller
// scissor, one covering it and one wholly outside it: RDRAM holds the
// background with only the parts inside the scissor filled, as ImageMagick
// draws the rectangles limited to the scissor's region. A scissor edge in
// quarter pixels keeps the pixels whose left or top edge lies at or past an
// upper-left edge and before a lower-right one.
TEST_F(RenderToRAM, FillRectanglesAreClippedToTheScissor) {
    const Rect background = {0, 0, Width - 1, Height - 1, 0x18, 0x30, 0x48};
    const std::vector<Rect> rects = {
        {20, 70, 90, 100, 0xF8, 0x00, 0x00},     // across the left edge
        {250, 110, 300, 130, 0x00, 0xF8, 0x00},  // across the right edge
        {120, 10, 160, 60, 0x00, 0x00, 0xF8},    // across the top edge
        {150, 170, 200, 230, 0xF8, 0xF8, 0x00},  // across the bottom edge
        {60, 150, 100, 220, 0xF8, 0x00, 0xF8},   // across the lower-left corner
        {0, 0, 10, 10, 0x00, 0xF8, 0xF8},        // wholly outside
        {310, 200, 319, 239, 0xF8, 0x80, 0x40},  // wholly outside
    };
    struct Case {
        const char *label;
        std::uint32_t ulx, uly, lrx, lry;  // 10.2
    };
    const Case cases[] = {
        {"whole pixels", 64 << 2, 48 << 2, 256 << 2, 192 << 2},
        {"quarter pixels", (64 << 2) + 1, (48 << 2) + 3, (256 << 2) + 2, (192 << 2) + 1},
        {"one pixel", 260 << 2, 115 << 2, 261 << 2, 116 << 2},
    };
    auto pixelEdge = [](std::uint32_t quarters) { return (quarters + 3) / 4; };
    for (const Case &c : cases) {
        const std::uint32_t x0 = pixelEdge(c.ulx), y0 = pixelEdge(c.uly);
        const Region region = {x0, y0, pixelEdge(c.lrx) - x0, pixelEdge(c.lry) - y0};
        const std::vector<std::uint8_t> picture = magickPicture(rects, "#183048", &region);
        ASSERT_EQ(picture.size(), std::size_t(Width) * Height * 4);
        for (const std::uint32_t siz : {2u, 3u}) {
            SCOPED_TRACE(std::string(c.label) + (siz == 2 ? ", 16 bits" : ", 32 bits"));
            const std::vector<std::uint8_t> expected = pack(picture, siz == 2 ? Packing::RGBA5551 : Packing::RGBA8);
            for (std::uint32_t i = 0; i < expected.size(); i += 4) {
                rdram.word(ImageA + i, 0xA5A5A5A5u ^ i);
            }
            dlasm::Assembler dl = list();
            fills(dl, ImageA, siz, {background});
            dl.setScissor(0, c.ulx, c.uly, c.lrx, c.lry);
            for (const Rect &r : rects) {
                dl.setFillColor(fillColor(r, siz)).fillRectangle(r.x0 << 2, r.y0 << 2, r.x1 << 2, r.y1 << 2);
            }
            expectAtInterrupt(dl, expected, siz == 2 ? 2 : 4);
        }
    }
}

// Fill mode writes the fill colour's bits as they are, whatever the dither
// setting: a 16-bit image filled to known words, a depth image's clear
// among them, comes back from the GPU with exactly those words. Each word's
// 5-bit channels widen to bytes with low bits set, so any dither added on
// the way back would carry into them.
TEST_F(RenderToRAM, FilledImagesAreWrittenBackUnditheredWhateverTheDitherSetting) {
    struct Case {
        const char *label;
        std::uint16_t whole, inner;
    };
    const Case cases[] = {
        {"a depth clear", 0xFFFC, 0xFFFC},
        {"mid-grey with a brighter square", 0x8421, 0xA529},
        {"low and middle greys", 0x7BDF, 0x39CF},
    };
    constexpr std::uint32_t X0 = 40, Y0 = 30, X1 = 200, Y1 = 150;  // the inner fill, inclusive
    for (const Case &c : cases) {
        for (const std::uint32_t dither : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.label) + ", RGB dither " + std::to_string(dither));
            for (std::uint32_t i = 0; i < Width * Height * 2; i += 4) {
                rdram.word(ImageA + i, 0x5A5A5A5Au ^ i);
            }
            dlasm::Assembler dl = list();
            dl.setColorImage(0, 2, Width, ImageA).setScissor(0, 0, 0, Width << 2, Height << 2);
            dl.setOtherMode(FillMode | dither << 6, 0);
            dl.setFillColor(std::uint32_t(c.whole) << 16 | c.whole);
            dl.fillRectangle(0, 0, (Width - 1) << 2, (Height - 1) << 2);
            dl.setFillColor(std::uint32_t(c.inner) << 16 | c.inner);
            dl.fillRectangle(X0 << 2, Y0 << 2, X1 << 2, Y1 << 2);
            dl.fullSync();
            end(dl);
            walkList();
            std::uint32_t differing = 0;
            std::string first;
            for (std::uint32_t y = 0; y < Height; y++) {
                for (std::uint32_t x = 0; x < Width; x++) {
                    const bool inner = x >= X0 && x <= X1 && y >= Y0 && y <= Y1;
                    const std::uint16_t expected = inner ? c.inner : c.whole;
                    const std::uint16_t got = rdram.half(ImageA + 2 * (y * Width + x));
                    if (got != expected && differing++ == 0) {
                        char text[96];
                        std::snprintf(text, sizeof(text), "pixel (%u, %u): 0x%04X, filled with 0x%04X", x, y, got,
                                      expected);
                        first = text;
                    }
                }
            }
            EXPECT_EQ(differing, 0u) << first;
        }
    }
}

TEST_F(RenderToRAM, PairsAreBatchedByCopyWithGPUAndEmptyPairsAreNotRendered) {
    const std::vector<Rect> a = {{0, 0, Width - 1, Height - 1, 0xF8, 0x00, 0x00}};
    const std::vector<Rect> b = {{8, 8, 99, 49, 0x00, 0xF8, 0x00}};
    struct Case {
        bool copyWithGPU;
        // Passes of the last batch: all pairs together, or the last alone.
        std::uint32_t lastBatchPasses;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.copyWithGPU ? "copy with GPU" : "no copy with GPU");
        emulator.copyWithGPU = c.copyWithGPU;
        for (std::uint32_t i = 0; i < Width * Height * 2; i += 4) {
            rdram.word(ImageA + i, 0x01010101u);
            rdram.word(ImageB + i, 0x02020202u);
        }
        const std::uint32_t emptyImage = 0xF0000;
        rdram.word(emptyImage, 0x12345678u);
        dlasm::Assembler dl = list();
        fills(dl, ImageA, 2, a);
        // A pair whose one rectangle lies outside its scissor draws nothing.
        dl.setColorImage(0, 2, Width, emptyImage).setScissor(0, 0, 0, 0, 0).fillRectangle(0, 0, 40, 40);
        fills(dl, ImageB, 2, b);
        dl.fullSync();
        end(dl);
        interruptAddress = ImageB;
        interruptLength = Width * Height * 2;
        // The first frame makes the framebuffers; a new one is drawn after
        // the earlier pairs whatever the setting.
        walkList();
        for (std::uint32_t i = 0; i < Width * Height * 2; i += 4) {
            rdram.word(ImageB + i, 0x02020202u);
        }
        atInterrupt.clear();
        const std::uint32_t readbacksBefore = state.readbackCounter;
        walkList();
        ASSERT_FALSE(atInterrupt.empty());
        const Workload &w = queue.workloads[queue.lastWorkloadIndex()];
        ASSERT_EQ(w.framebufferPairCount, 3u);
        ASSERT_TRUE(w.framebufferPairs[1].colorArea.isEmpty());
        EXPECT_EQ(state.framebufferRenderer->passCount(), c.lastBatchPasses);
        EXPECT_EQ(state.readbackCounter - readbacksBefore, 2u) << "one read-back per pair that drew";
        EXPECT_EQ(rdram.word(emptyImage), 0x12345678u);
        // Both drawn pairs reached RDRAM.
        const std::uint16_t red = 0xF801, green = 0x07C1;
        EXPECT_EQ(rdram.half(ImageA + 2 * (100 * Width + 200)), red);
        EXPECT_EQ(atInterrupt[2 * (20 * Width + 20)], green >> 8);
        EXPECT_EQ(atInterrupt[2 * (20 * Width + 20) + 1], green & 0xFF);
        EXPECT_EQ(atInterrupt[2 * (60 * Width + 20)], 0x02) << "outside the rectangle RDRAM stays";
    }
}

TEST_F(RenderToRAM, AMultisamplingChangeRemakesTheTargetsAndTheFrameStillDraws) {
    const std::vector<Rect> rects = {{0, 0, Width - 1, Height - 1, 0x00, 0x00, 0xF8}};
    for (const auto antialiasing : {UserConfiguration::Antialiasing::None, UserConfiguration::Antialiasing::MSAA4X}) {
        userConfig.antialiasing = antialiasing;
        state.updateMultisampling();
        // As the application does after a change of antialiasing.
        shaders->setupMultisamplingShaders(renderInterface.get(), device.get(), state.multisampling);
        EXPECT_TRUE(state.renderTargetManager.targets.empty());
        EXPECT_EQ(state.dummyTarget, nullptr);
        EXPECT_EQ(state.renderTargetManager.multisampling.sampleCount, state.multisampling.sampleCount);
        rdram.word(ImageA + 4 * Width, 0);
        dlasm::Assembler dl = list();
        fills(dl, ImageA, 2, rects);
        dl.fullSync();
        end(dl);
        walkList();
        // A pair without a depth image draws over the dummy depth target.
        ASSERT_NE(state.dummyTarget, nullptr);
        EXPECT_EQ(state.dummyTarget->multisampling.sampleCount, state.multisampling.sampleCount);
        EXPECT_EQ(rdram.half(ImageA + 4 * Width), 0x003F);
    }
}

// Two frames over one colour and one depth image, the second taller: both
// targets grow at its full sync into new textures, so the depth target must
// take every row from RDRAM again, not only those below the old height. The
// second rectangle is nearer than all that RDRAM's depth image holds and
// must cover every row; what it compares against is then read back.
TEST_F(RenderToRAM, ADepthTargetThatGrowsTakesAllItsRowsFromRDRAM) {
    constexpr std::uint32_t FirstRows = 100;
    constexpr std::uint32_t DepthCompareAndUpdate = 0x30, PrimitiveDepth = 0x04;
    enableTexturedDraws();
    // Far everywhere, as a game clears its depth image.
    for (std::uint32_t i = 0; i < Width * Height; i++) {
        rdram.half(ImageB + 2 * i, 0xFFFC);
    }
    auto frame = [&](std::uint32_t rows, std::uint16_t z, std::uint32_t rgba) {
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, Width, ImageA).setDepthImage(ImageB).setScissor(0, 0, 0, Width << 2, rows << 2);
        dl.setOtherMode(OneCycle | (3u << 6), DepthCompareAndUpdate | PrimitiveDepth);
        // Colour and alpha from the primitive colour.
        dl.setCombine(0xFFFFFF, 0xFFFDF6FB).setPrimColor(0, 0, rgba).setPrimDepth(z, 0);
        dl.fillRectangle(0, 0, Width << 2, rows << 2);
        dl.fullSync();
        end(dl);
        walkList();
    };
    frame(FirstRows, 0x4000, 0xF80000FF);
    const std::uint16_t firstDepth = rdram.half(ImageB);
    EXPECT_NE(firstDepth, 0xFFFC) << "the first frame wrote no depth";
    EXPECT_EQ(rdram.half(ImageB + 2 * Width * FirstRows), 0xFFFC);
    frame(Height, 0x2000, 0x00F800FF);
    const std::uint16_t secondDepth = rdram.half(ImageB + 2 * Width * (Height - 1));
    EXPECT_NE(secondDepth, 0xFFFC) << "the second frame wrote no depth";
    EXPECT_NE(secondDepth, firstDepth);
    std::uint32_t colourWrong = 0, depthWrong = 0, firstColourRow = Height, firstDepthRow = Height;
    for (std::uint32_t y = 0; y < Height; y++) {
        for (std::uint32_t x = 0; x < Width; x++) {
            const std::uint32_t at = 2 * (y * Width + x);
            if (rdram.half(ImageA + at) != 0x07C1 && colourWrong++ == 0) {
                firstColourRow = y;
            }
            if (rdram.half(ImageB + at) != secondDepth && depthWrong++ == 0) {
                firstDepthRow = y;
            }
        }
    }
    EXPECT_EQ(colourWrong, 0u) << "pixels the second rectangle did not cover, first in row " << firstColourRow;
    EXPECT_EQ(depthWrong, 0u) << "depth values not the second rectangle's, first in row " << firstDepthRow;
}

// Lists a game or a mod may send: every one is rendered or skipped without
// a host fault or a validation message, and the DP interrupt is raised.
TEST_F(RenderToRAM, OddListsStillRaiseTheInterrupt) {
    struct Case {
        const char *label;
        std::uint32_t fmt, siz, width, address;
        std::uint32_t ulx, uly, lrx, lry;
        bool depth;
    };
    const std::uint32_t end = std::uint32_t(rdram.size());
    const Case cases[] = {
        {"an image ending past RDRAM", 0, 2, 320, end - 640, 0, 0, 319 << 2, 239 << 2, false},
        {"a 4-bit colour image", 0, 0, 320, ImageA, 0, 0, 100 << 2, 10 << 2, false},
        {"an 8-bit colour image", 2, 1, 320, ImageA, 0, 0, 100 << 2, 10 << 2, false},
        {"a one-pixel-wide image", 0, 2, 1, ImageA, 0, 0, 0, 100 << 2, false},
        {"a 4095-pixel-wide image", 0, 2, 4095, ImageA, 0, 0, 4000 << 2, 2 << 2, false},
        {"rectangles past the scissor", 0, 2, 320, ImageA, 0, 0, 0xFFF, 0xFFF, false},
        {"depth over the colour image", 0, 2, 320, ImageA, 0, 0, 319 << 2, 239 << 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dlasm::Assembler dl = list();
        dl.setColorImage(c.fmt, c.siz, c.width, c.address).setScissor(0, 0, 0, 0xFFF, 0xFFF);
        if (c.depth) {
            dl.setDepthImage(c.address);
            dl.setOtherMode(OneCycle, 0x30).setCombine(0xFFFFFF, 0xFFFE793C).setPrimColor(0, 0, 0x808080FF);
            dl.fillRectangle(c.ulx, c.uly, c.lrx, c.lry);
        }
        dl.setOtherMode(FillMode, 0).setFillColor(0x12345678u).fillRectangle(c.ulx, c.uly, c.lrx, c.lry);
        dl.fullSync();
        ::tarq_test::RDPFixture::end(dl);
        miIntrReg = 0;
        interruptAddress = 0;
        interruptLength = 4;
        walkList();
        EXPECT_EQ(miIntrReg & State::MI_INTR_DP, State::MI_INTR_DP);
    }
}

// Whatever state a game's or a mod's list or raw RDP buffer leaves (pairs,
// calls, shader keys, tiles, fill colours, origins, triangles with extreme
// edges and values), rendering it into RDRAM reads nothing past the
// workload's arrays or RDRAM, draws without a validation message and only
// inside the scissor, and the DP interrupt is raised. Developer mode is on,
// so the warnings are made too. Meant to be run under AddressSanitizer as
// well.
TEST_F(RenderToRAM, AnyStateAListLeavesRendersWithoutAFault) {
    const std::uint32_t end = std::uint32_t(rdram.size());
    constexpr std::uint32_t Extended = 0x64;
    auto image = [](dlasm::Assembler &dl, std::uint32_t siz) {
        dl.setColorImage(0, siz, Width, ImageA).setScissor(0, 0, 0, Width << 2, Height << 2);
    };
    auto cover = [](dlasm::Assembler &dl, std::uint16_t s, std::uint16_t t, std::uint16_t dsdx, std::uint16_t dtdy) {
        dl.textureRectangle({0, 0, 0, (Width - 1) << 2, (Height - 1) << 2, s, t, dsdx, dtdy});
    };
    // Tile word 1 fields: cmt, maskt, shiftt, cms, masks, shifts.
    auto tileModes = [](std::uint32_t cm, std::uint32_t mask, std::uint32_t shift) {
        return cm << 18 | mask << 14 | shift << 10 | cm << 8 | mask << 4 | shift;
    };
    // Raw RDP triangles in one-cycle mode, shaded, from `edges`, each
    // followed by an ordinary one so the buffer always draws.
    auto triangles = [&](dlasm::Assembler &dl, std::uint32_t modeH, std::vector<dlasm::RawTriangle> edges,
                         bool setImages = true) {
        if (setImages) {
            image(dl, 2);
            dl.setDepthImage(ImageB);
        }
        dl.setOtherMode(OneCycle | modeH, 0x30).setCombine(0xFFFFFF, 0xFFFE793Cu);
        dlasm::RawTriangle ordinary;
        ordinary.yh = 4 * 4;
        ordinary.ym = 12 * 4;
        ordinary.yl = 20 * 4;
        ordinary.xh = ordinary.xm = 10 << 16;
        ordinary.xl = 30 << 16;
        ordinary.shade = true;
        ordinary.rgba[0] = ordinary.rgba[3] = 255 << 16;
        for (const dlasm::RawTriangle &t : edges) {
            dl.words(t.encode()).words(ordinary.encode());
        }
    };
    auto edges = [](std::int16_t yh, std::int16_t ym, std::int16_t yl, std::int32_t xh, std::int32_t xm,
                    std::int32_t xl, std::int32_t slope, bool leftMajor) {
        dlasm::RawTriangle t;
        t.leftMajor = leftMajor;
        t.yh = yh;
        t.ym = ym;
        t.yl = yl;
        t.xh = xh;
        t.xm = xm;
        t.xl = xl;
        t.dxhdy = slope;
        t.dxmdy = slope;
        t.dxldy = -slope;
        return t;
    };
    constexpr std::int32_t Most = INT32_MAX, Least = INT32_MIN;
    constexpr std::int16_t Top = INT16_MIN, Bottom = INT16_MAX;
    struct Case {
        const char *label;
        std::function<void(dlasm::Assembler &)> write;
        bool raw = false;
    };
    const Case cases[] = {
        // First, so that the first time round no image was ever set.
        {"raw triangles before any colour image is set",
         [&](dlasm::Assembler &dl) {
             triangles(dl, 0, {edges(16, 48, 80, 10 << 16, 10 << 16, 30 << 16, 0, false)}, false);
         },
         true},
        {"raw triangles with the largest and least edge coefficients",
         [&](dlasm::Assembler &dl) {
             triangles(dl, 0, {edges(16, 48, 80, Least, Most, Most, Most, false),
                               edges(16, 48, 80, Most, Least, Least, Least, true),
                               edges(16, 48, 80, 10 << 16, 10 << 16, 30 << 16, Most, false)});
         },
         true},
        {"raw triangles reaching the least and largest y",
         [&](dlasm::Assembler &dl) {
             triangles(dl, 0, {edges(Top, 0, Bottom, 10 << 16, 10 << 16, 300 << 16, 1 << 16, false),
                               edges(Top, Top, Top, 0, 0, 100 << 16, 0, false),
                               edges(Bottom, Bottom, Bottom, 0, 0, 100 << 16, 0, true),
                               edges(-400, -200, -4, 0, 0, 100 << 16, 0, false)});
         },
         true},
        {"raw triangles with inverted slopes and y in reverse order",
         [&](dlasm::Assembler &dl) {
             triangles(dl, 0, {edges(80, 48, 16, 10 << 16, 10 << 16, 30 << 16, 2 << 16, false),
                               edges(16, 48, 80, 30 << 16, 30 << 16, 10 << 16, -(4 << 16), false),
                               edges(16, 48, 80, 10 << 16, 10 << 16, 30 << 16, 4 << 16, true)});
         },
         true},
        {"zero-height raw triangles",
         [&](dlasm::Assembler &dl) {
             triangles(dl, 0, {edges(40, 40, 40, 10 << 16, 10 << 16, 30 << 16, 0, false),
                               edges(40, 40, 40, 10 << 16, 10 << 16, 30 << 16, Most, true),
                               edges(41, 41, 42, 10 << 16, 10 << 16, 10 << 16, 0, false)});
         },
         true},
        {"raw triangles with the largest shade, texture and depth values, in perspective",
         [&](dlasm::Assembler &dl) {
             std::vector<dlasm::RawTriangle> extreme;
             for (const std::int32_t value : {Most, Least, 1, -1}) {
                 dlasm::RawTriangle t = edges(16, 48, 80, 10 << 16, 10 << 16, 30 << 16, 0, false);
                 t.shade = t.texture = t.depth = true;
                 for (int i = 0; i < 4; i++) {
                     t.rgba[i] = t.drgbaDx[i] = t.drgbaDe[i] = value;
                 }
                 for (int i = 0; i < 3; i++) {
                     t.stw[i] = t.dstwDx[i] = t.dstwDe[i] = value;
                 }
                 t.z = t.dzDx = t.dzDe = value;
                 extreme.push_back(t);
             }
             triangles(dl, Perspective, extreme);
         },
         true},
        {"tiles with the largest line, masks, shifts and reversed clamp coordinates",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.setOtherMode(OneCycle, 0).setCombine(0x00121824u, 0xFF33FFFFu);
             dl.setTextureImage(0, 2, Width, ImageB).setTile(0, 2, 511, 0x1FF, 7u << 24);
             dl.loadTile(7, 0, 0, 0xFFF, 0xFFF);
             dl.setTile(0, 2, 511, 0x1FF, tileModes(2, 15, 15)).setTileSize(0, 0xFFF, 0xFFF, 0, 0);
             cover(dl, 0xFFFF, 0x8000, 0x7FFF, 0x8000);
             dl.setTile(0, 2, 8, 0, tileModes(1, 15, 11)).setTileSize(0, 0, 0, 0xFFF, 0xFFF);
             cover(dl, 0, 0, 0xFC00, 0x400);
         }},
        {"a block load past the end of RDRAM",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.setOtherMode(OneCycle, 0).setCombine(0x00121824u, 0xFF33FFFFu);
             dl.setTextureImage(0, 2, Width, end - 8).setTile(0, 2, 0, 0, 7u << 24);
             dl.loadBlock(7, 0, 0, 2047, 0x800);
             dl.setTile(0, 2, 8, 0, 0).setTileSize(0, 0, 0, 31 << 2, 31 << 2);
             cover(dl, 0, 0, 0x400, 0x400);
         }},
        {"a palette read past the end of RDRAM",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.setOtherMode(OneCycle | 0x8000u, 0).setCombine(0x00121824u, 0xFF33FFFFu);
             dl.setTextureImage(0, 2, 1, end - 4).setTile(0, 0, 0, 256, 7u << 24);
             dl.loadTlut(7, 0, 0, 255 << 2, 0);
             dl.setTextureImage(2, 0, Width, ImageB).setTile(2, 0, 8, 0, 15u << 20);
             dl.loadTile(0, 0, 0, 63 << 2, 63 << 2);
             cover(dl, 0, 0, 0x400, 0x400);
         }},
        {"every combiner and blender bit in two-cycle mode",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.setOtherMode(TwoCycle | 0x000FFFFFu, 0xFFFFFFFFu).setCombine(0xFFFFFF, 0xFFFFFFFFu);
             dl.setDepthImage(ImageB).fillRectangle(0, 0, 0xFFF, 0xFFF);
             cover(dl, 0x7FFF, 0x7FFF, 0x8000, 0x8000);
         }},
        {"copy mode into a 32-bit image",
         [&](dlasm::Assembler &dl) {
             image(dl, 3);
             dl.setOtherMode(CopyMode, 0).setTextureImage(0, 3, Width, ImageB);
             dl.setTile(0, 3, 80, 0, 7u << 24).loadTile(7, 0, 0, 319 << 2, 5 << 2);
             dl.setTile(0, 3, 80, 0, 0).setTileSize(0, 0, 0, 319 << 2, 5 << 2);
             cover(dl, 0, 0, 0x1000, 0x400);
         }},
        {"fill colours with every bit, at both pixel sizes",
         [&](dlasm::Assembler &dl) {
             image(dl, 3);
             dl.setOtherMode(FillMode, 0).setFillColor(0xFFFFFFFFu).fillRectangle(0, 0, 319 << 2, 239 << 2);
             image(dl, 2);
             dl.setFillColor(0x00010001u).fillRectangle(4, 4, 100 << 2, 100 << 2);
             dl.setColorImage(0, 2, Width, ImageB).setFillColor(0xFFFE0000u).fillRectangle(0, 0, 0xFFF, 0xFFF);
         }},
        {"extended origins at and past their ends",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.command(0x0054516Bu, 1u << 28 | Extended);
             dl.words({Extended << 24 | 5, 0xFFFu << 2 | 0x7FFu << 14, 0, (Width << 2) << 16 | (Height << 2)});
             dl.setOtherMode(FillMode, 0).setFillColor(0x07C107C1u);
             for (const std::uint32_t origins : {0x000FFFu, 0x7FF800u, 0xFFF801u, 0x801000u}) {
                 dl.words({Extended << 24 | 3, origins, 0, (319u << 2) << 16 | (239u << 2)});
             }
             dl.command(0x0054516Bu, 2u << 28);
         }},
        {"forty pairs over two images, each the other's depth",
         [&](dlasm::Assembler &dl) {
             for (std::uint32_t i = 0; i < 40; i++) {
                 const bool even = i % 2 == 0;
                 dl.setColorImage(0, 2, Width, even ? ImageA : ImageB).setDepthImage(even ? ImageB : ImageA);
                 dl.setScissor(0, 0, 0, Width << 2, Height << 2);
                 dl.setOtherMode(OneCycle, 0x30).setCombine(0xFFFFFF, 0xFFFE793Cu).setPrimColor(0, 0, 0x808080FFu);
                 dl.fillRectangle(i << 2, i << 2, (i + 50) << 2, (i + 20) << 2);
             }
         }},
        {"a depth image past the end of RDRAM",
         [&](dlasm::Assembler &dl) {
             image(dl, 2);
             dl.setDepthImage(end - 64);
             dl.setOtherMode(OneCycle, 0x30).setCombine(0xFFFFFF, 0xFFFE793Cu).setPrimColor(0, 0, 0x808080FFu);
             dl.fillRectangle(0, 0, 319 << 2, 239 << 2);
         }},
    };
    userConfig.developerMode = true;
    for (const bool copyWithGPU : {true, false}) {
        emulator.copyWithGPU = copyWithGPU;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (copyWithGPU ? "" : ", without copies on the GPU"));
            dlasm::Assembler dl = c.raw ? raw() : list();
            c.write(dl);
            dl.fullSync();
            miIntrReg = 0;
            interruptAddress = 0;
            interruptLength = 4;
            if (c.raw) {
                walkRaw(RawAddress, dl.address());
            } else {
                ::tarq_test::RDPFixture::end(dl);
                walkList();
            }
            EXPECT_EQ(miIntrReg & State::MI_INTR_DP, State::MI_INTR_DP);
            const Workload &w = queue.workloads[queue.lastWorkloadIndex()];
            EXPECT_NE(w.framebufferPairCount, 0u);
            EXPECT_NE(w.drawCallCount, 0u) << "the list drew nothing";
            // Whatever the triangles' values, what they draw stays inside the scissor.
            for (std::uint32_t p = 0; p < w.framebufferPairCount; p++) {
                const FramebufferPair &pair = w.framebufferPairs[p];
                EXPECT_TRUE(pair.colorArea.isNull() || pair.fbScissor.contains(pair.colorArea)) << "pair " << p;
            }
        }
    }
}

}  // namespace
}  // namespace tarq_test
