// The 2D microcode families: their command numbering, object texture
// loads, the two background rectangles and the records games hand them.
// Images come from the ramp RDRAM, so the TMEM lines a background's loads
// fill can be checked against the image rows they must hold.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "families/families.h"
#include "aesk_testing/tarq/tarq_rsp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

constexpr std::uint32_t RecordAddress = 0x3000, ImageAddress = 0x40000, ObjectAddress = 0x3800;
constexpr std::uint8_t MarkOpcode = 0x03;
std::vector<std::uint32_t> marks;
void mark(State &, const std::uint8_t *&cursor) { marks.push_back(readWord(cursor, 1)); }

// The fields of a background record; scaleW and scaleH are tmemW and tmemH
// for the copy background.
struct BackgroundRecord {
    std::uint16_t imageX = 0, imageW = 0;
    std::int16_t frameX = 0;
    std::uint16_t frameW = 0, imageY = 0, imageH = 0;
    std::int16_t frameY = 0;
    std::uint16_t frameH = 0;
    std::uint32_t image = ImageAddress;
    std::uint16_t imageLoad = 0;
    std::uint8_t fmt = 0, siz = 2;
    std::uint16_t pal = 0, flip = 0, scaleW = 1024, scaleH = 1024;
    std::int32_t yorig = 0;
};

class S2DEXFamilies : public RSPFixture {
protected:
    S2DEXFamilies() {
        marks.clear();
        fillRamp(ImageAddress);
    }

    void use(void (*setup)(GBI *)) {
        gbi = GBI{};
        gbi.setupRDP(true);
        setup(&gbi);
        gbi.commands[MarkOpcode] = mark;
        interpreter.currentGBI = &gbi;
        rsp.setGBI(gbi);
        second = setup == S2DEX2::setup;
    }
    std::uint8_t op(std::uint8_t first, std::uint8_t other) const { return second ? other : first; }
    void walk(dlasm::Assembler &dl) {
        dl.command(std::uint32_t(op(0xB8, 0xDF)) << 24, 0);
        walkList();
    }
    void writeBackground(const BackgroundRecord &r, std::uint32_t address = RecordAddress) {
        rdram.half(address, r.imageX);
        rdram.half(address + 2, r.imageW);
        rdram.half(address + 4, std::uint16_t(r.frameX));
        rdram.half(address + 6, r.frameW);
        rdram.half(address + 8, r.imageY);
        rdram.half(address + 10, r.imageH);
        rdram.half(address + 12, std::uint16_t(r.frameY));
        rdram.half(address + 14, r.frameH);
        rdram.word(address + 16, r.image);
        rdram.half(address + 20, r.imageLoad);
        rdram.byte(address + 22, r.fmt);
        rdram.byte(address + 23, r.siz);
        rdram.half(address + 24, r.pal);
        rdram.half(address + 26, r.flip);
        rdram.half(address + 28, r.scaleW);
        rdram.half(address + 30, r.scaleH);
        rdram.word(address + 32, std::uint32_t(r.yorig));
    }
    void writeObjectTexture(std::uint32_t address, std::uint32_t type, std::uint32_t image, std::uint16_t tmem,
                            std::uint16_t tsize, std::uint16_t tline, std::uint16_t sid, std::uint32_t flag,
                            std::uint32_t mask) {
        rdram.word(address, type);
        rdram.word(address + 4, image);
        rdram.half(address + 8, tmem);
        rdram.half(address + 10, tsize);
        rdram.half(address + 12, tline);
        rdram.half(address + 14, sid);
        rdram.word(address + 16, flag);
        rdram.word(address + 20, mask);
    }
    // A scaled (or copy) background drawn inside scissor (0, 0)-(320, 240).
    void drawBackground(const BackgroundRecord &r, bool copy, std::uint32_t otherModeH = 0,
                        std::uint32_t renderMode = 0) {
        writeBackground(r);
        dlasm::Assembler dl = list();
        dl.setScissor(0, 0, 0, 320 << 2, 240 << 2);
        dl.setOtherMode(otherModeH, 0);
        dl.command(std::uint32_t(op(0xB1, 0x0B)) << 24, renderMode);
        dl.command(std::uint32_t(copy ? op(0x02, 0x0A) : op(0x01, 0x09)) << 24, RecordAddress);
        walk(dl);
    }
    std::vector<LoadOperation> &loads() { return workload().drawData.loadOperations; }
    // Texture coordinates (10.5) of rectangle `index` at its upper left.
    std::pair<int, int> rectST(std::size_t index) {
        const std::vector<float> &tc = workload().drawData.triTc;
        return {int(tc[12 * index] * 32.0f), int(tc[12 * index + 1] * 32.0f)};
    }

    // The loads and rectangles the walk recorded, in the order they came:
    // each draw call follows the loads made since the one before it.
    std::vector<std::string> recordedSequence() {
        std::vector<std::string> out;
        const std::vector<DrawCall> drawn = calls();
        std::uint32_t next = 0;
        char text[160];
        for (std::size_t i = 0; i < drawn.size(); i++) {
            const DrawCall &call = drawn[i];
            EXPECT_EQ(call.loadIndex, next);
            for (std::uint32_t l = call.loadIndex; l < call.loadIndex + call.loadCount; l++) {
                const LoadOperation &load = loads()[l];
                std::snprintf(text, sizeof(text), "load tmem %u from 0x%X width %u: %u,%u-%u,%u", load.tile.tmem,
                              load.textureImage.address, load.textureImage.width, load.uls, load.ult, load.lrs,
                              load.lrt);
                out.push_back(text);
            }
            next = call.loadIndex + call.loadCount;
            const auto [s, t] = rectST(i);
            std::snprintf(text, sizeof(text), "rect %d,%d-%d,%d st %d,%d", call.rect.ulx, call.rect.uly,
                          call.rect.lrx, call.rect.lry, s, t);
            out.push_back(text);
        }
        EXPECT_EQ(next, loads().size());
        return out;
    }

    GBI gbi;
    bool second = false;
};

TEST_F(S2DEXFamilies, TextureRectangleNeedsItsParameterCommand) {
    for (auto setup : {S2DEX::setup, S2DEX2::setup}) {
        SCOPED_TRACE(setup == S2DEX::setup ? "S2DEX" : "S2DEX2");
        use(setup);
        marks.clear();
        dlasm::Assembler dl = list();
        dl.setScissor(0, 0, 0, 320 << 2, 240 << 2);
        // Not followed by the parameter command: nothing is drawn and the
        // next two commands run as themselves.
        dl.command(0xE4000000 | (40 << 14) | (40 << 2), 0);
        dl.command(MarkOpcode << 24, 1);
        dl.command(MarkOpcode << 24, 2);
        // Followed by it: a rectangle whose two parameter commands are
        // consumed.
        dl.command(0xE4000000 | (40 << 14) | (40 << 2), 0);
        dl.command(std::uint32_t(op(0xB4, 0xE1)) << 24, 0);
        dl.command(std::uint32_t(op(0xB3, 0xF1)) << 24, 0x04000400);
        dl.command(MarkOpcode << 24, 3);
        walk(dl);
        EXPECT_EQ(marks, (std::vector<std::uint32_t>{1, 2, 3}));
        const std::vector<DrawCall> drawn = calls();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect.lrx, 40 << 2);
        workload().reset();
        state.call = {};
    }
}

TEST_F(S2DEXFamilies, MoveWordLeavesTheFogAndKeepsTheRest) {
    for (auto setup : {S2DEX::setup, S2DEX2::setup}) {
        use(setup);
        rsp.setFog(7, 9);
        dlasm::Assembler dl = list();
        if (!second) {
            dl.command(0xBC000008, 0x01000200);
            dl.command(0xBC000006 | (5 * 4) << 8, 0x20000);
        } else {
            dl.command(0xDB080000, 0x01000200);
            dl.command(0xDB060000 | 5 * 4, 0x20000);
        }
        walk(dl);
        EXPECT_EQ(rsp.fog.mul, 7.0f);
        EXPECT_EQ(rsp.fog.offset, 9.0f);
        EXPECT_EQ(rsp.segments[5], 0x20000u);
        rsp.segments[5] = 0;
    }
}

// An object texture load puts the image rows where the tile it sets up
// says, with the odd-row interleave; a load whose status already matches,
// and the sprite and rectangle forms, load (and draw) nothing more.
TEST_F(S2DEXFamilies, ObjectTextureLoadsAndTheirStatusWords) {
    use(S2DEX::setup);
    // A 16 x 16 16-bit tile load at TMEM word 0x10: line 16 >> 2 = 4 words.
    writeObjectTexture(ObjectAddress, 0x00FF1034, ImageAddress, 0x10, 15, 60, 4, 0x1, 0x1);
    dlasm::Assembler dl = list();
    dl.command(0xC3000017, ObjectAddress);  // with its rectangle
    dl.command(0xC1000017, ObjectAddress);  // already loaded
    walk(dl);
    ASSERT_EQ(loads().size(), 1u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(rsp.objectStatus[1], 0x1u);
    const LoadOperation &load = loads()[0];
    EXPECT_EQ(load.type, LoadOperation::Tile);
    EXPECT_EQ(load.tile.siz, 2);
    EXPECT_EQ(load.tile.line, 4);
    EXPECT_EQ(load.textureImage.width, 16);
    state.rdp->tmemData.fill(0);
    state.rdp->replayLoad(load);
    for (std::uint32_t row = 0; row < 16; row++) {
        for (std::uint32_t k = 0; k < 32; k++) {
            const std::uint32_t at = (0x80 + row * 32 + k) ^ ((row & 1) ? 4 : 0);
            ASSERT_EQ(state.rdp->tmemData[at], std::uint8_t(ImageAddress + row * 32 + k)) << row << " " << k;
        }
    }
    // Another mask bit of the same word loads again; S2DEX2's load clears
    // the status words.
    writeObjectTexture(ObjectAddress, 0x00FF1034, ImageAddress, 0x10, 15, 60, 4, 0x2, 0x2);
    dlasm::Assembler again = list();
    again.command(0xC2000017, ObjectAddress);
    walk(again);
    EXPECT_EQ(loads().size(), 2u);
    EXPECT_EQ(rsp.objectStatus[1], 0x3u);
    use(S2DEX2::setup);
    gbi.onUCodeLoad(state);
    EXPECT_EQ(rsp.objectStatus[1], 0u);
}

TEST_F(S2DEXFamilies, ObjectRenderModeReachesTheDrawCall) {
    use(S2DEX2::setup);
    dlasm::Assembler dl = list();
    dl.setScissor(0, 0, 0, 320 << 2, 240 << 2);
    dl.command(0x0B000000, 0x8);
    dl.fillRectangle(0, 0, 40, 40);
    walk(dl);
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].objRenderMode, 0x8u);
    gbi.onTaskLoad(state);
    EXPECT_EQ(rsp.objRenderMode, 0u);
}

TEST_F(S2DEXFamilies, CopyBackgroundDrawsWholeStripsOnly) {
    use(S2DEX::setup);
    enhancement.framebufferFastPath = false;
    BackgroundRecord r;
    r.imageW = 64 << 2;
    r.imageH = 100 << 2;
    r.frameX = 8 << 2;
    r.frameY = 4 << 2;
    r.frameW = 64 << 2;
    r.frameH = 100 << 2;
    r.scaleH = 32 << 2;  // rows per strip
    drawBackground(r, true, CopyMode);
    const std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 3u);
    for (std::uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(drawn[i].rect.uly, int((4 + 32 * i) << 2));
        EXPECT_EQ(drawn[i].rect.lry, int((4 + 32 * i + 31) << 2) | 3);
        EXPECT_EQ(loads()[i].ult, (32 * i) << 2);
    }
    ASSERT_EQ(workload().callRanges.size(), 1u);
    EXPECT_EQ(workload().callRanges[0].count, 3u);
}

TEST_F(S2DEXFamilies, FlippedScaledBackgroundIsAnchoredRight) {
    use(S2DEX::setup);
    enhancement.framebufferFastPath = false;
    BackgroundRecord r;
    r.imageW = 64 << 2;
    r.imageH = 32 << 2;
    r.frameX = 10 << 2;
    r.frameW = 100 << 2;  // wider than the 64 pixels the image covers
    r.frameH = 32 << 2;
    std::vector<int> lefts, rights;
    for (std::uint16_t flip : {0, 1}) {
        r.flip = flip;
        drawBackground(r, false);
        const std::vector<DrawCall> drawn = calls();
        ASSERT_FALSE(drawn.empty());
        lefts.push_back(drawn[0].rect.ulx);
        rights.push_back(drawn[0].rect.lrx);
        workload().reset();
        state.call = {};
    }
    const int uncovered = (100 << 2) - (((64 << 2) - 1) & ~3);
    EXPECT_EQ(lefts[1] - lefts[0], uncovered);
    EXPECT_EQ(rights[1] - rights[0], uncovered);
}

// One scaled background, 8-bit colour-indexed with bilinear filtering: its
// last strip runs past the image's last row, whose span also crosses the
// right edge, so that strip loads in pieces.
BackgroundRecord straddlingBackground() {
    BackgroundRecord r;
    r.fmt = 2;
    r.siz = 1;
    r.imageW = 128 << 2;
    r.imageH = 40 << 2;
    r.imageX = 40 << 5;
    r.imageY = 10 << 5;
    r.frameW = 96 << 2;
    r.frameH = 36 << 2;
    return r;
}

constexpr std::uint32_t Bilerp = 0x2000, RenderModeBilerp = 0x8;

TEST_F(S2DEXFamilies, ScaledBackgroundLoadAndRectangleSequence) {
    use(S2DEX::setup);
    enhancement.framebufferFastPath = false;
    drawBackground(straddlingBackground(), false, Bilerp, RenderModeBilerp);
    // Lines of 14 TMEM words, 17 image lines per strip plus the bilinear
    // line; the image's rows are 128 bytes, the x offset is 40 bytes.
    const std::vector<std::string> expected = {
        "load tmem 0 from 0x40528 width 64: 0,0-208,31",
        "rect 0,0-384,28 st 0,0",
        "load tmem 0 from 0x408A8 width 64: 0,0-208,71",
        "rect 0,28-384,96 st 0,0",
        // 6 rows left before the bottom, the last of them crossing: the 8
        // lines after them from the top at line 6, the crossing row's two
        // parts from one line earlier (line 4, even), then the 5 rows.
        "load tmem 84 from 0x40028 width 64: 0,0-208,31",
        "load tmem 67 from 0x3FF80 width 64: 0,0-32,7",
        "load tmem 56 from 0x41328 width 64: 0,0-160,7",
        "load tmem 0 from 0x41128 width 64: 0,0-208,19",
        "rect 0,96-384,144 st 0,0",
    };
    EXPECT_EQ(recordedSequence(), expected);
    ASSERT_EQ(workload().callRanges.size(), 1u);
    EXPECT_EQ(workload().callRanges[0].count, 3u);
}

// Whatever pieces a strip is loaded in, replaying its loads leaves TMEM
// line i holding image row (first row + i) from the background's x offset
// on, every line with the interleave of its parity. The image is read as
// one stream: a line runs on into the next row, and the last row into the
// image's first byte.
TEST_F(S2DEXFamilies, ScaledBackgroundStripsHoldTheirImageRows) {
    struct Case {
        const char *name;
        BackgroundRecord record;
        bool crossing;
        std::uint32_t bilerp;
    };
    std::vector<Case> cases;
    cases.push_back({"8-bit crossing, even rows left", straddlingBackground(), true, 1});
    BackgroundRecord odd = straddlingBackground();
    odd.imageH = 41 << 2;
    cases.push_back({"8-bit crossing, odd rows left", odd, true, 1});
    BackgroundRecord halved;
    halved.imageW = 64 << 2;
    halved.imageH = 40 << 2;
    halved.imageY = 8 << 5;
    halved.frameW = 40 << 2;
    halved.frameH = 19 << 2;
    halved.scaleH = 2048;
    cases.push_back({"16-bit two lines per row", halved, false, 0});
    BackgroundRecord narrow = straddlingBackground();
    narrow.imageX = 0;
    narrow.frameW = 40 << 2;
    narrow.imageY = 3 << 5;
    cases.push_back({"8-bit not crossing", narrow, false, 1});
    // One workload for all cases: load indices count from its start.
    std::size_t callsBefore = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(S2DEX::setup);
        enhancement.framebufferFastPath = false;
        const BackgroundRecord &r = c.record;
        drawBackground(r, false, c.bilerp ? Bilerp : 0, RenderModeBilerp);
        const std::vector<DrawCall> drawn = calls();
        ASSERT_GT(drawn.size(), callsBefore);
        const std::uint32_t bytesPerTexel = r.siz == 1 ? 1 : 2;
        const std::uint32_t lineBytes = (r.imageW >> 2) * bytesPerTexel, rows = r.imageH >> 2;
        const std::uint32_t offset = (r.imageX >> 5) * bytesPerTexel;
        const std::uint32_t tileLineBytes = 8 * state.rdp->tiles[0].line;
        EXPECT_EQ(offset + (r.frameW >> 2) * bytesPerTexel >= lineBytes, c.crossing);
        std::uint32_t drawnRows = 0;
        for (std::size_t i = callsBefore; i < drawn.size(); i++) {
            const DrawCall &call = drawn[i];
            ASSERT_EQ(rectST(i).second, 0);
            state.rdp->tmemData.fill(0);
            for (std::uint32_t l = call.loadIndex; l < call.loadIndex + call.loadCount; l++) {
                state.rdp->replayLoad(loads()[l]);
            }
            const std::uint32_t stripRows = std::uint32_t(call.rect.lry - call.rect.uly) >> 2;
            const std::uint32_t firstRow = (r.imageY >> 5) + drawnRows * r.scaleH / 1024;
            const std::uint32_t lines = stripRows * r.scaleH / 1024 + c.bilerp;
            for (std::uint32_t line = 0; line < lines; line++) {
                const std::uint32_t row = (firstRow + line) % rows;
                for (std::uint32_t k = 0; k < tileLineBytes; k++) {
                    if (!c.crossing && row == rows - 1 && offset + k >= lineBytes) {
                        break;
                    }
                    const std::uint32_t source = ImageAddress + (row * lineBytes + offset + k) % (rows * lineBytes);
                    const std::uint32_t at = (line * tileLineBytes + k) ^ ((line & 1) ? 4 : 0);
                    ASSERT_EQ(state.rdp->tmemData[at], std::uint8_t(source))
                        << "strip " << i - callsBefore << " line " << line << " byte " << k;
                }
            }
            drawnRows += stripRows;
        }
        EXPECT_EQ(drawnRows, r.frameH >> 2);
        callsBefore = drawn.size();
    }
}

// A background whose image is a framebuffer the GPU drew is drawn from it
// as one rectangle; without the fast path it is loaded in strips.
TEST_F(S2DEXFamilies, BackgroundsOfDrawnFramebuffersTakeTheFastPath) {
    constexpr std::uint32_t Drawn = 0x80000;
    for (bool fastPath : {true, false}) {
        SCOPED_TRACE(fastPath);
        use(S2DEX2::setup);
        enhancement.framebufferFastPath = fastPath;
        BackgroundRecord r;
        r.image = Drawn;
        r.imageW = 320 << 2;
        r.imageH = 64 << 2;
        r.frameW = 320 << 2;
        r.frameH = 64 << 2;
        r.scaleH = 16 << 2;
        writeBackground(r);
        dlasm::Assembler dl = list();
        dl.setScissor(0, 0, 0, 320 << 2, 240 << 2);
        dl.setColorImage(0, 2, 320, Drawn).setOtherMode(FillMode, 0).fillRectangle(0, 0, 319 << 2, 63 << 2);
        dl.setColorImage(0, 2, 320, Drawn + 0x40000).setOtherMode(CopyMode, 0);
        dl.command(0x0A000000, RecordAddress);
        walk(dl);
        std::size_t textured = 0;
        for (const DrawCall &call : calls()) {
            textured += call.textureOn;
        }
        EXPECT_EQ(textured, fastPath ? 1u : 4u);
        ASSERT_EQ(workload().callRanges.size(), 1u);
        EXPECT_EQ(workload().callRanges[0].count, fastPath ? 1u : 4u);
        workload().reset();
        state.call = {};
    }
}

// Records that used to divide by zero, loop for ever or index past the
// status table: nothing is drawn or loaded.
TEST_F(S2DEXFamilies, FaultyRecordsDrawNothing) {
    struct Case {
        const char *name;
        bool copy;
        BackgroundRecord record;
    };
    BackgroundRecord base;
    base.imageW = 64 << 2;
    base.imageH = 32 << 2;
    base.frameW = 64 << 2;
    base.frameH = 32 << 2;
    std::vector<Case> cases;
    auto add = [&](const char *name, bool copy, auto edit) {
        BackgroundRecord r = base;
        edit(r);
        cases.push_back({name, copy, r});
    };
    add("copy strip height 0", true, [](BackgroundRecord &r) { r.scaleH = 0; });
    add("copy CI strip height 1 halves to 0", true, [](BackgroundRecord &r) {
        r.fmt = 2;
        r.scaleH = 1;
    });
    add("copy image width 0", true, [](BackgroundRecord &r) { r.imageW = 0; });
    add("scaled image width 0", false, [](BackgroundRecord &r) {
        r.imageW = 0;
        r.imageX = 100;
    });
    add("scaled image height 0", false, [](BackgroundRecord &r) {
        r.imageH = 0;
        r.imageY = 100;
    });
    // Lines of 2049 TMEM words: no line fits a strip.
    add("scaled lines per strip 0", false, [](BackgroundRecord &r) {
        r.imageW = 0xFFFF;
        r.frameW = 0xFFFF;
        r.fmt = 2;
        r.siz = 1;
        r.scaleW = 0x400;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(S2DEX::setup);
        drawBackground(c.record, c.copy, c.copy ? CopyMode : OneCycle, 0x8);
        EXPECT_TRUE(calls().empty());
        EXPECT_TRUE(loads().empty());
        workload().reset();
        state.call = {};
    }
    // Status index 16 and above names no status word.
    use(S2DEX::setup);
    writeObjectTexture(ObjectAddress, 0x00FF1034, ImageAddress, 0, 15, 60, 0xFFFF, 0x1, 0x1);
    dlasm::Assembler dl = list();
    dl.command(0xC1000017, ObjectAddress);
    walk(dl);
    EXPECT_TRUE(loads().empty());
    EXPECT_EQ(rsp.objectStatus, (std::array<std::uint32_t, 4>{}));
}

}  // namespace
}  // namespace tarq_test
