// The RDP model, its command decoding in both numberings, and how its
// rectangles and raw triangles become draw calls, pairs and drawn areas.
#include <cmath>

#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

using RDPState = RDPFixture;

// One list sets the colour, depth and texture image to the same address, so the three setters must
// mask alike. With the flag off, 0xA0400000 keeps its low bits as 0x00400000. With it on, an
// address whose top bit is set loses just that bit and becomes 0x20400000, while 0x7F400000, with
// the top bit clear, drops its whole top byte and becomes 0x00400000.
TEST_F(RDPState, ImageAddressesAreMaskedByTheExtendedAddressingFlag) {
    struct Case {
        std::uint32_t address;
        bool extended;
        std::uint32_t stored;
    };
    for (const Case c : {Case{0xA0400000u, false, 0x00400000u}, Case{0xA0400000u, true, 0x20400000u},
                         Case{0x00400000u, false, 0x00400000u}, Case{0x00400000u, true, 0x00400000u},
                         Case{0x7F400000u, true, 0x00400000u}}) {
        SCOPED_TRACE(c.address);
        state.setExtendedAddressing(c.extended);
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, c.address).setDepthImage(c.address).setTextureImage(0, 2, 32, c.address);
        end(dl);
        walkList();
        EXPECT_EQ(state.rdp->colorImage.address, c.stored);
        EXPECT_EQ(state.rdp->depthImageAddress, c.stored);
        EXPECT_EQ(state.rdp->textureImage.address, c.stored);
    }
}

// The index counts entries, so it starts at 1 and the current entry sits at index - 1.
// updateDrawCall empties the pending mask, which is why it runs before each pop: a mark seen
// afterwards can only come from the pop.
TEST_F(RDPState, StacksStopAtTheirEndsAndPopsRestoreAndMark) {
    RDP &rdp = *state.rdp;
    rdp.setEnvColor(0x10203040u);
    state.updateDrawCall();
    rdp.popEnvColor();
    EXPECT_EQ(state.pendingDrawStatus.mask, 0u) << "a pop at the bottom marks nothing";
    EXPECT_EQ(rdp.envIndex, 1);

    rdp.pushEnvColor();
    rdp.setEnvColor(0xFFFFFFFFu);
    state.updateDrawCall();
    rdp.popEnvColor();
    EXPECT_TRUE(state.pendingDrawStatus.isChanged(DrawAttributeEnvColor));
    // Red is the top byte of 0x10203040, so the pop has brought back the colour set before the
    // push and not the white one above it.
    EXPECT_FLOAT_EQ(rdp.envColorStack[rdp.envIndex - 1].x, float(0x10) / 255.0f);

    // From a depth of 1, fifteen pushes fill the sixteen entries and the last two must leave the
    // index alone. A push that went on would write past the end of the stack.
    for (int i = 0; i < 17; i++) {
        rdp.pushScissor();
        rdp.pushPrimColor();
    }
    EXPECT_EQ(rdp.scissorIndex, 16);
    EXPECT_EQ(rdp.primIndex, 16);
    EXPECT_EQ(rdp.scissor(), FixedRect(0, 0, 8192, 8192)) << "each push copies the entry below";
}

// Scissor edges are in quarter pixels, and an edge is moved by its origin and offset before the
// limits apply. In the offset case the right edge goes 1280 + 100 = 1380 and is then cut to 1000,
// while the top edge of 0 is raised to 8.
TEST_F(RDPState, ScissorsTakeOriginsOffsetsAndLimits) {
    struct Case {
        const char *label;
        ExtendedAlignment alignment;
        FixedRect expected;
    };
    ExtendedAlignment leftAtRight;
    leftAtRight.leftOrigin = 1024;
    ExtendedAlignment limited;
    limited.lrxOffset = 100;
    limited.maxX = 1000;
    limited.minY = 8;
    // With the limits crossed, 0 is below 500 and becomes 500, and 1280 is above 400 and becomes
    // 400. Neither result is passed through the other limit, so the rectangle comes out inverted.
    // A clamp applying both limits in turn would give both edges the same value.
    ExtendedAlignment crossed;
    crossed.minX = 500;
    crossed.maxX = 400;
    const Case cases[] = {
        {"default", {}, {0, 0, 1280, 960}},
        {"left origin at the right edge", leftAtRight, {1280, 0, 1280, 960}},
        {"offset then clamped", limited, {0, 8, 1000, 960}},
        {"maximum tested first when the limits cross", crossed, {500, 500, 400, 400}},
    };
    RDP &rdp = *state.rdp;
    // Origins are fractions of the colour image width in 1/1024 steps, so the image has to be set
    // first: 1024 on a 320-pixel image is 320 pixels, or 1280 quarter pixels.
    rdp.setColorImage(0, 2, 320, 0x100000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ExtendedAlignment a = c.alignment;
        // The crossed vertical limits are added by position in the table. The loop variable must
        // stay a reference for this address comparison to work, and a case inserted earlier would
        // move the limits to a different row.
        if (&c == &cases[3]) {
            a.minY = 500;
            a.maxY = 400;
        }
        rdp.setScissor(0, 0, 0, 1280, 960, a);
        EXPECT_EQ(rdp.scissor(), c.expected);
        EXPECT_EQ(rdp.scissorLeftOrigins[0], a.leftOrigin);
    }
}

TEST_F(RDPState, OtherModeAndCombineMarkOnlyChanges) {
    RDP &rdp = *state.rdp;
    // Clears the marks left by set-up, so that the combine bit tested next can only come from the
    // setCombine call.
    state.updateDrawCall();
    rdp.setCombine(0xFC121824u, 0xFF33FFFFu);
    EXPECT_TRUE(state.pendingDrawStatus.isChanged(DrawAttributeCombine));
    state.updateDrawCall();
    rdp.setCombine(0xFC121824u, 0xFF33FFFFu);
    rdp.setOtherMode(0x300000, 0x10);
    state.updateDrawCall();
    rdp.setOtherMode(0x300000, 0x10);
    EXPECT_EQ(state.pendingDrawStatus.mask, 0u);
    // The two level-of-detail values have different scales: the first is out of 256, so 128 gives
    // 0.5, and the second is out of 32, so 31 gives 0.96875.
    rdp.setPrimColor(128, 31, 0);
    EXPECT_FLOAT_EQ(rdp.primLODStack[0].x, 0.5f);
    EXPECT_FLOAT_EQ(rdp.primLODStack[0].y, 0.96875f);
}

using RDPDecoding = RDPFixture;

// A raw command carries 0x3F where the display list has 0xFF; the low six bits agree and the
// remaining fields are the same. In 0x10013F the size is bits 19-20, giving 2, and the width is
// stored less one, so 0x13F = 319 reads as 320.
TEST_F(RDPDecoding, ColourImageReadsTheSameInBothNumberings) {
    for (const bool rawForm : {false, true}) {
        SCOPED_TRACE(rawForm ? "raw" : "display list");
        // Wiped for both forms, since otherwise the second pass could succeed on values left by
        // the first.
        state.rdp->colorImage = {};
        if (rawForm) {
            raw().command(0x3F10013Fu, 0x00100000u);
            // The end address is exclusive: eight bytes are the two words of one command.
            walkRaw(RawAddress, RawAddress + 8);
        } else {
            dlasm::Assembler dl = list();
            dl.command(0xFF10013Fu, 0x00100000u);
            end(dl);
            walkList();
        }
        const ColorImage &image = state.rdp->colorImage;
        EXPECT_EQ(image.fmt, 0);
        EXPECT_EQ(image.siz, 2);
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.address, 0x100000u);
    }
}

TEST_F(RDPDecoding, FieldsOfTheSetterCommands) {
    dlasm::Assembler dl = list();
    // The second word, 0x07080200, names tile 7 in bits 24-26, has bit 19 set for cmt = 2 and bit
    // 9 set for cms = 2. The other fields are zero, which the sum of masks and shifts checks in
    // one go.
    dl.setTile(0, 2, 4, 0, 0x07080200u)
        .setTileSize(3, 4, 8, 124, 252)
        .setPrimDepth(0xFFFF, 0xFFFF)
        .rdp(dlasm::SetConvert, (0x1FFu << 13) | (0x0AAu << 4) | 0xF, (0x1Fu << 27) | (0x155u << 18) | 0x101u)
        .rdp(dlasm::SetKeyGB, (0xABCu << 12) | 0x123u, 0xFF80FF00u)
        .rdp(dlasm::SetKeyR, 0, 0xF456FF33u);
    end(dl);
    walkList();
    const RDP &rdp = *state.rdp;
    const TileDescriptor &tile = rdp.tiles[7];
    EXPECT_EQ(tile.siz, 2);
    EXPECT_EQ(tile.line, 4);
    EXPECT_EQ(tile.cms, 2);
    EXPECT_EQ(tile.cmt, 2);
    EXPECT_EQ(tile.palette, 0);
    EXPECT_EQ(tile.masks + tile.maskt + tile.shifts + tile.shiftt, 0);
    EXPECT_EQ(rdp.tiles[3].lrs, 124);
    EXPECT_EQ(rdp.tiles[3].lrt, 252);
    EXPECT_FLOAT_EQ(rdp.primDepthStack[0].x, 1.0f) << "the top bit of z is not part of it";
    EXPECT_FLOAT_EQ(rdp.primDepthStack[0].y, 1.0f);
    // The six values are nine bits wide and the third one straddles the two words: its upper four
    // bits are the low 0xF of the first word and its lower five the top 0x1F of the second,
    // together 0x1FF. The fifth is left at zero between 0x155 and 0x101, so a wrong shift there
    // would show.
    const std::array<std::uint32_t, 6> k = {0x1FF, 0x0AA, 0x1FF, 0x155, 0, 0x101};
    EXPECT_EQ(rdp.convertK, k);
    // Centres and scales are bytes over 255. Red takes 0xFF and 0x33, so its scale is 51 / 255 =
    // 0.2; green and blue share the word 0xFF80FF00 as centre, scale, centre, scale.
    EXPECT_FLOAT_EQ(rdp.keyCenter.x, 1.0f);
    EXPECT_FLOAT_EQ(rdp.keyScale.x, 0.2f);
    EXPECT_FLOAT_EQ(rdp.keyCenter.y, 1.0f);
    EXPECT_FLOAT_EQ(rdp.keyScale.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(rdp.keyCenter.z, 1.0f);
    EXPECT_FLOAT_EQ(rdp.keyScale.z, 0.0f);
    // Widths are twelve bits of 4.8 fixed point: red from the key-R word's
    // bits 16-27 (the top four are not part of it), green and blue from the
    // key-GB command's first word.
    EXPECT_FLOAT_EQ(rdp.keyWidth.x, 0x456 / 256.0f);
    EXPECT_FLOAT_EQ(rdp.keyWidth.y, 0xABC / 256.0f);
    EXPECT_FLOAT_EQ(rdp.keyWidth.z, 0x123 / 256.0f);
}

TEST_F(RDPDecoding, ATextureRectangleTakesItsTwoParameterCommandsAndTheWalkGoesOn) {
    dlasm::Assembler dl = list();
    dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(OneCycle, 0);
    dlasm::TexRect rect;
    rect.ulx = 40;
    rect.uly = 40;
    rect.lrx = 80;
    rect.lry = 80;
    // The fill colour is set straight after the rectangle so that it only arrives if the walk
    // resumes at the right command, past the two that carry the rectangle's parameters.
    dl.textureRectangle(rect).setFillColor(0x12345678u);
    end(dl);
    walkList();
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].triangleCount, 2u);
    EXPECT_EQ(drawn[0].rect, FixedRect(40, 40, 80, 80));
    EXPECT_EQ(state.rdp->fillColor(), 0x12345678u);
    // A rectangle is stored as two separate triangles, six vertices of four floats, with no
    // sharing of corners.
    EXPECT_EQ(workload().drawData.triPos.size(), 6u * 4u);
}

TEST_F(RDPDecoding, SyncsChangeNothingAndFullSyncHandsTheWorkloadOverWithDP) {
    dlasm::Assembler dl = list();
    dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(FillMode, 0);
    // The rectangle comes before the syncs because drawing uses up the marks left by the setters.
    // A mask of zero afterwards then shows that none of the three syncs marked anything.
    dl.fillRectangle(0, 0, 1276, 956).pipeSync().rdp(dlasm::TileSync, 0, 0).rdp(dlasm::LoadSync, 0, 0);
    end(dl);
    walkList();
    // Read now and compared later, because the full sync below works on the same state.
    const std::uint32_t status = state.pendingDrawStatus.mask;
    EXPECT_EQ(miIntrReg, 0u);
    // The full sync goes in a second list, placed where the first one stopped, so that the
    // interrupt register can be seen at zero before it and at DP after it.
    list(dl.address()).fullSync().command(0xB8000000u, 0);
    walkList(dl.address());
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(miIntrReg, State::MI_INTR_DP);
    // After the hand-over, lastWorkloadIndex names the finished slot, while workload() already
    // returns the next one.
    const Workload &done = queue.workloads[state.lastWorkloadIndex];
    EXPECT_EQ(done.workloadId, 1u);
    ASSERT_EQ(done.framebufferPairCount, 1u);
    // Reason 5 is what a pair gets when a full sync closes it. Later tests see 1 for a texture
    // load from drawn rows and 3 for a changed colour image.
    EXPECT_EQ(done.framebufferPairs[0].flushReason, 5u);
    EXPECT_EQ(done.framebufferPairs[0].drawCallCount, 1u);
    EXPECT_EQ(workload().framebufferPairCount, 0u) << "the next slot starts empty";
}

using RDPRectangles = RDPFixture;

// Corners are in quarter pixels as the command carries them, and dsdx has ten fraction bits, so
// 1024 is one texel per pixel. storedDsdx is compared with slot 0 of the call's rectOrigins.
struct RectCase {
    const char *label;
    std::uint32_t cycle;
    bool texture;
    std::uint32_t ulx, uly, lrx, lry;
    std::uint16_t dsdx;
    bool flip;
    FixedRect rect;
    std::uint16_t storedDsdx;
};

TEST_F(RDPRectangles, CornersAndStepsFollowTheCycleType) {
    // Without the snap to the scissor, which has its own test.
    enhancement.fixRectLRWithScissor = false;
    // Fill and copy mode work on whole pixels and include the last one: the upper left loses its
    // two fraction bits (6 becomes 4) and the lower right has them set (40 becomes 43, 1276
    // becomes 1279). One cycle keeps both corners as given. Copy mode also divides the step by
    // four, so 4096 is stored as 1024.
    const RectCase cases[] = {
        {"fill mode includes the lower-right pixel", FillMode, false, 0, 0, 1276, 956, 0, false, {0, 0, 1279, 959}, 0},
        {"one cycle keeps it exclusive", OneCycle, false, 0, 0, 1276, 956, 0, false, {0, 0, 1276, 956}, 0},
        {"one cycle far from the scissor", OneCycle, false, 0, 0, 1000, 900, 0, false, {0, 0, 1000, 900}, 0},
        {"copy mode steps one texel per pixel", CopyMode, true, 0, 0, 40, 40, 4096, false, {0, 0, 43, 43}, 1024},
        {"fill mode rounds the upper-left down", FillMode, false, 6, 6, 40, 40, 0, false, {4, 4, 43, 43}, 0},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.label);
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(c.cycle, 0);
        if (c.texture) {
            dlasm::TexRect rect;
            rect.ulx = c.ulx;
            rect.uly = c.uly;
            rect.lrx = c.lrx;
            rect.lry = c.lry;
            rect.dsdx = c.dsdx;
            rect.flip = c.flip;
            dl.textureRectangle(rect);
        } else {
            dl.fillRectangle(c.ulx, c.uly, c.lrx, c.lry);
        }
        // Ends the workload within the list, so every case is read from a finished workload whose
        // first pair holds that case's rectangle alone.
        dl.fullSync();
        end(dl);
        walkList();
        const Workload &done = queue.workloads[state.lastWorkloadIndex];
        const FramebufferPair &fp = done.framebufferPairs[0];
        ASSERT_EQ(fp.projectionCount, 1u);
        EXPECT_EQ(fp.projections[0].type, Projection::Rectangle);
        const DrawCall &call = fp.projections[0].drawCalls[0];
        EXPECT_EQ(call.rect, c.rect);
        EXPECT_EQ(call.rectOrigins[0], c.storedDsdx);
        EXPECT_EQ(fp.colorArea, c.rect.intersection(FixedRect(0, 0, 1280, 960)));
    }
}

TEST_F(RDPRectangles, FillModeRectangleCoversTheWholeImage) {
    dlasm::Assembler dl = list();
    dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(FillMode, 0);
    dl.fillRectangle(0, 0, 1276, 956);
    end(dl);
    walkList();
    // The stored right edge is 1279 quarter pixels, or 319.75 pixels. The flag asks for rounding
    // up, which gives 320, while false rounds down for the left and top.
    const FixedRect &area = pair().colorArea;
    EXPECT_EQ(area.left(false), 0);
    EXPECT_EQ(area.top(false), 0);
    EXPECT_EQ(area.right(true), 320);
    EXPECT_EQ(area.bottom(true), 240);
}

// The right edge moves to the scissor's 1280 from either side when it is near: 1277 and 1283 are 3
// away and snap, 1275 is 5 away and stays. The bottom edge of 400 is far from 960, so it plays no
// part.
TEST_F(RDPRectangles, LowerRightSnapsToTheScissorOnlyWhenClose) {
    struct Case {
        std::uint32_t lrx;
        bool option;
        std::int32_t expected;
    };
    for (const Case c : {Case{1277, true, 1280}, Case{1275, true, 1275}, Case{1283, true, 1280},
                         Case{1277, false, 1277}}) {
        SCOPED_TRACE(c.lrx);
        enhancement.fixRectLRWithScissor = c.option;
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(OneCycle, 0);
        dl.fillRectangle(0, 0, c.lrx, 400);
        end(dl);
        walkList();
        // The workload is not ended between cases, so calls pile up and the last one belongs to
        // this case.
        EXPECT_EQ(calls().back().rect.lrx, c.expected);
    }
}

TEST_F(RDPRectangles, TextureCoordinatesOfPlainFlippedAndHalfPixelRectangles) {
    struct Case {
        const char *label;
        bool flip;
        std::uint32_t uly;
        // s, t of the upper-right and lower-left vertices.
        float ur[2], ll[2];
    };
    // 10 x 20 pixels from s = t = 1.0 texel, dsdx 2.0, dtdy 0.5.
    const Case cases[] = {
        {"plain", false, 0, {21.0f, 1.0f}, {1.0f, 11.0f}},
        {"flipped", true, 0, {1.0f, 6.0f}, {41.0f, 1.0f}},
        {"half-pixel top", false, 2, {21.0f, 1.0f + 16 / 32.0f}, {1.0f, 11.0f + 16 / 32.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Starts an empty workload, since the checks index the coordinates from zero and expect
        // just six vertices of two floats.
        state.fullSync();
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(OneCycle, 0);
        dlasm::TexRect rect;
        rect.ulx = 0;
        rect.uly = c.uly;
        rect.lrx = 40;
        rect.lry = c.uly + 80;
        // Coordinates have five fraction bits, so 32 is 1.0 texel; the steps have ten, so 0x800 is
        // 2.0 and 0x200 is 0.5.
        rect.s = 32;
        rect.t = 32;
        rect.dsdx = 0x800;
        rect.dtdy = 0x200;
        rect.flip = c.flip;
        dl.textureRectangle(rect);
        end(dl);
        walkList();
        const std::vector<float> &tc = workload().drawData.triTc;
        ASSERT_EQ(tc.size(), 12u);
        EXPECT_FLOAT_EQ(tc[0], 1.0f);
        EXPECT_FLOAT_EQ(tc[2], c.ur[0]);
        EXPECT_FLOAT_EQ(tc[3], c.ur[1]);
        EXPECT_FLOAT_EQ(tc[4], c.ll[0]);
        EXPECT_FLOAT_EQ(tc[5], c.ll[1]);
        EXPECT_FLOAT_EQ(tc[8], tc[2]) << "vertex 4 repeats the upper-right";
        EXPECT_FLOAT_EQ(tc[11], tc[5]) << "vertex 5 repeats the lower-left";
    }
}

TEST_F(RDPRectangles, OriginsMoveEdgesByTheColourImageWidth) {
    ExtendedAlignment a;
    a.leftOrigin = 1024;
    a.rightOrigin = 1024;
    RDP &rdp = *state.rdp;
    rdp.setColorImage(0, 2, 320, 0x100000);
    rdp.setOtherMode(OneCycle, 0);
    // Both edges are measured from the right side of the image, 320 pixels or 1280 units: -400
    // becomes 880 and -40 becomes 1240. The call keeps the origin along with the moved rectangle.
    rdp.fillRect(-400, 0, -40, 400, a);
    EXPECT_EQ(calls().back().rect, FixedRect(880, 0, 1240, 400));
    EXPECT_EQ(calls().back().rectOrigins[2], 1024);
}

TEST_F(RDPRectangles, InvertedAndEmptyRectanglesDrawNothing) {
    RDP &rdp = *state.rdp;
    rdp.setColorImage(0, 2, 320, 0x100000);
    // One cycle leaves the lower-right corner as given, so the second rectangle below really has
    // zero width.
    rdp.setOtherMode(OneCycle, 0);
    rdp.fillRect(40, 40, 20, 80, rdp.rectAlignment);
    rdp.fillRect(40, 40, 40, 80, rdp.rectAlignment);
    rdp.drawTexRect(40, 40, 20, 80, 0, 0, 0, 0x400, 0x400, false);
    EXPECT_TRUE(calls().empty());
    // Vertices have to be withheld together with the call; left behind, they would have no call to
    // belong to.
    EXPECT_TRUE(workload().drawData.triPos.empty());
}

// The load covers three rows from the texture address, so 12 * 640 touches rows 12 to 14 of the
// image being drawn, and the pair must close before those rows are read. Rows 0 to 2 and 30 to 32
// were not drawn and leave the pair open, with reason 0.
TEST_F(RDPRectangles, ALoadOfTheRowsJustDrawnEndsThePair) {
    struct Case {
        const char *label;
        std::uint32_t textureAddress;
        std::uint32_t pairs;
        std::uint32_t reason;
    };
    // 320 x 16-bit rows of 640 bytes; rows 10 to 19 are drawn.
    const Case cases[] = {
        {"inside the drawn rows", 0x100000 + 12 * 640, 2, 1},
        {"above the drawn rows", 0x100000, 1, 0},
        {"below the drawn rows", 0x100000 + 30 * 640, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        state.fullSync();
        dlasm::Assembler dl = list();
        dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(OneCycle, 0);
        dl.fillRectangle(0, 40, 1280, 80).setTextureImage(0, 2, 320, c.textureAddress).loadTile(0, 0, 0, 60, 8);
        // A further rectangle after the load shows where drawing continues: in a second pair on
        // the same images if the first was ended, otherwise in the first.
        dl.fillRectangle(0, 200, 40, 240);
        end(dl);
        walkList();
        const Workload &w = workload();
        ASSERT_EQ(w.framebufferPairCount, c.pairs);
        EXPECT_EQ(w.framebufferPairs[0].flushReason, c.reason);
        EXPECT_EQ(w.framebufferPairs[c.pairs - 1].colorAddress, 0x100000u) << "the same images again";
    }
}

// The repeated image leaves the first two rectangles in one pair. The address stays the same for
// the third, so the new width alone ends that pair, with reason 3.
TEST_F(RDPRectangles, SettingTheSameColourImageKeepsThePairAndAWidthChangeOpensOne) {
    dlasm::Assembler dl = list();
    dl.setColorImage(0, 2, 320, 0x100000).setOtherMode(OneCycle, 0).fillRectangle(0, 0, 40, 40);
    dl.setColorImage(0, 2, 320, 0x100000).fillRectangle(0, 0, 40, 40);
    dl.setColorImage(0, 2, 640, 0x100000).fillRectangle(0, 0, 40, 40);
    end(dl);
    walkList();
    ASSERT_EQ(workload().framebufferPairCount, 2u);
    EXPECT_EQ(workload().framebufferPairs[0].flushReason, 3u);
    EXPECT_EQ(workload().framebufferPairs[1].colorWidth, 640);
}

using RDPTriangles = RDPFixture;

// A triangle from (10, 4) down the major edge to (10, 20), with its third
// corner at (30, 12).
dlasm::RawTriangle rightTriangle() {
    // Lines are in quarter steps and x positions in 16.16. The major edge and the upper minor edge
    // both start at x = 10. No slope is set, so the third corner gets its x from xl, the start of
    // the lower minor edge at line ym.
    dlasm::RawTriangle t;
    t.yh = 4 * 4;
    t.ym = 12 * 4;
    t.yl = 20 * 4;
    t.xh = 10 << 16;
    t.xm = 10 << 16;
    t.xl = 30 << 16;
    return t;
}

TEST_F(RDPTriangles, VerticesFromEdgesShadeTextureAndDepth) {
    struct Case {
        const char *label;
        bool shade, texture, depth, perspective;
        // W at A and its growth per line along the major edge.
        std::int32_t w, wPerLine;
        float expectedW, expectedWAtB;
    };
    // With perspective the vertex W is 65536000 divided by the integer part of the command's W:
    // 16384 gives 4000 and 8192 gives 8000. At B, 16 lines down, it is 16384 + 16 * 1024 = 32768,
    // giving 2000. That value in 16.16 no longer fits a signed 32-bit integer, so the sum needs a
    // wider type.
    const Case cases[] = {
        {"edges only", false, false, false, false, 0, 0, 1.0f, 1.0f},
        {"shade and texture", true, true, false, false, 0, 0, 1.0f, 1.0f},
        {"perspective", false, true, false, true, 16384 << 16, 1024 << 16, 4000.0f, 2000.0f},
        {"everything", true, true, true, true, 8192 << 16, 0, 8000.0f, 8000.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        state.fullSync();
        state.rdp->setOtherMode(c.perspective ? Perspective : 0, 0);
        dlasm::RawTriangle t = rightTriangle();
        t.shade = c.shade;
        t.texture = c.texture;
        t.depth = c.depth;
        t.rgba[0] = 255 << 16;
        t.drgbaDe[1] = 8 << 16;
        t.stw[0] = 64 << 16;
        t.stw[2] = c.w;
        t.dstwDe[2] = c.wPerLine;
        // Depth is a fraction of 2^31, so 0x40000000 becomes 0.5.
        t.z = 0x40000000;
        raw().words(t.encode());
        // The command's length depends on which of shade, texture and depth are present, so the
        // end is worked out from the encoded words.
        walkRaw(RawAddress, RawAddress + std::uint32_t(t.encode().size() * 4));
        const DrawData &data = workload().drawData;
        ASSERT_EQ(data.triPos.size(), 12u);
        // A (10, 4), B (10, 20), C (30, 12).
        EXPECT_FLOAT_EQ(data.triPos[0], 10.0f);
        EXPECT_FLOAT_EQ(data.triPos[1], 4.0f);
        EXPECT_FLOAT_EQ(data.triPos[5], 20.0f);
        EXPECT_FLOAT_EQ(data.triPos[8], 30.0f);
        EXPECT_FLOAT_EQ(data.triPos[9], 12.0f);
        EXPECT_FLOAT_EQ(data.triPos[2], c.depth ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(data.triPos[3], c.expectedW);
        EXPECT_FLOAT_EQ(data.triPos[7], c.expectedWAtB);
        EXPECT_FLOAT_EQ(data.triCol[0], c.shade ? 1.0f : 0.0f);
        // Green grows by 8 per line along the edge: B is 16 lines down.
        EXPECT_FLOAT_EQ(data.triCol[4 + 1], c.shade ? 128.0f / 255.0f : 0.0f);
        // Without perspective the integer part 64 is divided by 16, giving 4.0. With it, s is
        // divided by W and scaled by 1024: 64 / 16384 * 1024 = 4.0 in the third case and 64 / 8192
        // * 1024 = 8.0 in the last.
        const float s = !c.texture ? 0.0f : c.perspective ? 64.0f / (float(c.w) / 65536.0f) * 1024.0f : 4.0f;
        EXPECT_FLOAT_EQ(data.triTc[0], s);
        EXPECT_EQ(calls().back().triangleCount, 1u);
    }
}

TEST_F(RDPTriangles, TwoTrianglesWithoutASetterAreOneCallInATriangleProjection) {
    state.rdp->setScissor(0, 0, 0, 1280, 960, {});
    dlasm::Assembler r = raw();
    const std::vector<std::uint32_t> words = rightTriangle().encode();
    r.words(words).words(words);
    walkRaw(RawAddress, r.address());
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].triangleCount, 2u);
    EXPECT_EQ(drawn[0].drawStatus, State::InitialDrawStatus) << "the first group takes every attribute";
    EXPECT_EQ(drawn[0].scissor, FixedRect(0, 0, 1280, 960));
    EXPECT_EQ(pair().projections[0].type, Projection::Triangle);
    // The area is the triangle's bounding box in quarter pixels: x from 10 to 30 and y from 4 to
    // 20, times four.
    EXPECT_EQ(pair().colorArea, FixedRect(40, 16, 120, 80));
}

// The scissor ends at 20 quarter pixels and the triangle starts at x = 40, so they never meet. Its
// three vertices are stored all the same, and the pair's scissor still takes in the current one;
// only the drawn area stays null.
TEST_F(RDPTriangles, ATriangleOutsideTheScissorAddsVerticesButNoArea) {
    state.rdp->setScissor(0, 0, 0, 20, 20, {});
    const std::vector<std::uint32_t> words = rightTriangle().encode();
    raw().words(words);
    walkRaw(RawAddress, RawAddress + std::uint32_t(words.size() * 4));
    EXPECT_EQ(workload().drawData.triPos.size(), 12u);
    EXPECT_TRUE(pair().colorArea.isNull());
    EXPECT_EQ(pair().fbScissor, FixedRect(0, 0, 20, 20));
}

// Perspective divides by W, so a W of zero gives no finite vertex. The triangle has to be rejected
// before it reaches the vertex data, the call or the area, and with developer mode on it leaves
// one warning.
TEST_F(RDPTriangles, ANonFiniteTriangleIsDroppedAndGrowsNoArea) {
    userConfig.developerMode = true;
    state.rdp->setScissor(0, 0, 0, 1280, 960, {});
    state.rdp->setOtherMode(Perspective, 0);
    dlasm::RawTriangle t = rightTriangle();
    t.texture = true;
    t.stw[2] = 0;  // W = 0
    const std::vector<std::uint32_t> words = t.encode();
    raw().words(words);
    walkRaw(RawAddress, RawAddress + std::uint32_t(words.size() * 4));
    EXPECT_TRUE(workload().drawData.triPos.empty());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(workload().warnings.size(), 1u);
}

using DrawState = RDPFixture;

TEST_F(DrawState, WhichSettersOpenANewCall) {
    struct Case {
        const char *label;
        void (*set)(RDP &);
        bool opens;
    };
    // Setters differ in how they mark. The combine and other-mode setters compare first, so equal
    // values keep the call open, while setEnvColor marks even when the colour is unchanged.
    const Case cases[] = {
        {"nothing", [](RDP &) {}, false},
        {"the same environment colour", [](RDP &r) { r.setEnvColor(0); }, true},
        {"the same combine words", [](RDP &r) { r.setCombine(0xFC000000u, 0); }, false},
        {"the same other modes", [](RDP &r) { r.setOtherMode(OneCycle, 0); }, false},
        {"another fill colour", [](RDP &r) { r.setFillColor(1); }, true},
    };
    const std::vector<std::uint32_t> words = rightTriangle().encode();
    // Written once and walked twice per case; the setter under test runs between the two walks, so
    // whether the second triangle joins the first call depends on that setter alone.
    raw().words(words);
    const std::uint32_t end = RawAddress + std::uint32_t(words.size() * 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        state.fullSync();
        RDP &rdp = *state.rdp;
        rdp.setColorImage(0, 2, 320, 0x100000);
        rdp.setCombine(0xFC000000u, 0);
        rdp.setOtherMode(OneCycle, 0);
        walkRaw(RawAddress, end);
        c.set(rdp);
        walkRaw(RawAddress, end);
        const std::vector<DrawCall> drawn = calls();
        ASSERT_EQ(drawn.size(), c.opens ? 2u : 1u);
        EXPECT_EQ(drawn.back().triangleCount, c.opens ? 1u : 2u);
    }
}

// Unlike triangles, two rectangles are not merged even with no setter between them, since a call
// holds a single rect.
TEST_F(DrawState, EveryRectangleIsACallOfItsOwn) {
    RDP &rdp = *state.rdp;
    rdp.fillRect(0, 0, 40, 40, rdp.rectAlignment);
    rdp.fillRect(40, 0, 80, 40, rdp.rectAlignment);
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].rect, FixedRect(0, 0, 40, 40));
    EXPECT_EQ(drawn[1].rect, FixedRect(40, 0, 80, 40));
    EXPECT_EQ(drawn[1].callIndex, 1u);
}

TEST_F(DrawState, EmptyFlushesAndEmptyCallRangesAppendNothing) {
    state.flushDrawGroup();
    EXPECT_EQ(workload().drawCallCount, 0u);
    // A range that closes with no call inside is dropped, so the list stays empty here and the
    // range opened below is the first entry.
    int key = 0;
    state.beginCallRange(&key);
    state.endCallRange();
    EXPECT_TRUE(workload().callRanges.empty());

    RDP &rdp = *state.rdp;
    state.beginCallRange(&key);
    rdp.fillRect(0, 0, 40, 40, rdp.rectAlignment);
    // The colour change splits the drawing into separate calls but does not break the range, which
    // counts both from call index 0.
    rdp.setEnvColor(1);
    rdp.fillRect(0, 0, 40, 40, rdp.rectAlignment);
    state.endCallRange();
    ASSERT_EQ(workload().callRanges.size(), 1u);
    EXPECT_EQ(workload().callRanges[0].count, 2u);
    EXPECT_EQ(workload().callRanges[0].callIndex, 0u);
}

TEST_F(DrawState, SampleCountsSelectTheirIndexAndOthersKeepIt) {
    struct Case {
        std::uint32_t samples, index;
    };
    // The order matters because the index carries over between cases: 3 is not a supported count
    // and keeps the 3 chosen by 8, and 16 keeps the 1 chosen by 2. The accepted counts map to
    // their power of two.
    for (const Case c : {Case{8, 3}, Case{3, 3}, Case{1, 0}, Case{4, 2}, Case{2, 1}, Case{16, 1}}) {
        state.applySampleCount(c.samples);
        EXPECT_EQ(state.sampleCountIndex, c.index) << c.samples;
    }
}

TEST_F(DrawState, AnActiveVertexTestCountsThreeIndicesPerTriangle) {
    state.vertexTestActive = 1;
    state.rdp->setScissor(0, 0, 0, 1280, 960, {});
    const std::vector<std::uint32_t> words = rightTriangle().encode();
    dlasm::Assembler r = raw();
    for (int i = 0; i < 5; i++) {
        r.words(words);
    }
    walkRaw(RawAddress, r.address());
    // The five triangles have no setter between them and form one open group, which is closed here
    // before the count of 5 * 3 = 15 is read.
    state.flushDrawGroup();
    EXPECT_EQ(workload().testZIndexCount, 15u);
}

TEST_F(DrawState, ExtendedValuesStartAsGivenAndFullSyncResetsThem) {
    EXPECT_EQ(state.texCoordWrap.x, 8092.0f);
    EXPECT_EQ(state.extendedRefreshRate, 0xFFFF);
    EXPECT_EQ(state.renderToRAMOverride, 0xFF);
    EXPECT_EQ(state.ditherNoiseStrength, 1.0f);
    state.setTexCoordWrap(64.0f, 32.0f);
    state.setDitherNoiseStrength(0.25f);
    state.rdp->setRectMode(2);
    // The full sync copies the extended values into the finished workload first and resets the
    // state afterwards. In the other order the workload would carry the defaults instead of 64 and
    // 0.25.
    state.fullSync();
    const Workload &done = queue.workloads[state.lastWorkloadIndex];
    EXPECT_EQ(done.texCoordWrap.x, 64.0f);
    EXPECT_EQ(done.ditherNoiseStrength, 0.25f);
    EXPECT_EQ(state.texCoordWrap.y, 8092.0f);
    EXPECT_EQ(state.ditherNoiseStrength, 1.0f);
    EXPECT_EQ(state.rdp->rectMode, 0);
}

}  // namespace
}  // namespace tarq_test
