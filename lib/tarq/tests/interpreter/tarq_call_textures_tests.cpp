// The tiles a draw-call group samples and the framebuffer pairs' side of
// the framebuffer bookkeeping: tile records, tile copies, TMEM replay per
// call at full sync, pair closing and the start-of-walk RDRAM check. The
// texture cache is the real one without a device, so its published textures
// show what each tile uploaded; the RDRAM check uploads on the real device
// (lavapipe) with the validation layer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

using namespace Tarq;

namespace tarq_test {
namespace {

// Combine words: shade only, and texel 0 times shade.
constexpr std::uint32_t ShadeW0 = 0xFFFFFF, ShadeW1 = 0xFFFE793C;
constexpr std::uint32_t ModulateW0 = 0x127E24, ModulateW1 = 0xFFFFF9FC;
// A 320 x 240 image of 16-bit pixels takes 0x25800 bytes, so the one at Color ends at 0xA5800,
// below Depth.
constexpr std::uint32_t Color = 0x80000, Depth = 0xC0000, Texture = 0x40000;

// Puts a texture cache and an emulator configuration into the state's core and supplies the list
// fragments the tests share. A test builds a list with frame(), load16() and rect(), walks it, and
// reads the draw calls and their tile records from the workload. Texture contents can be checked
// after resolve() has hashed the tiles; published() then finds the upload by that hash.
class CallTextures : public RDPFixture {
protected:
    // The core keeps pointers to these two members, so a test can change `emulator` between walks
    // and the next walk sees the new value.
    CallTextures() {
        state.core.textureCache = &cache;
        state.core.emulatorConfig = &emulator;
        fillRamp(0x10000);
    }

    // Starts from a 16-bit, 320-pixel-wide target with the scissor in 10.2 units. The default
    // combine reads texel 0, so a rectangle drawn after a plain frame() needs a tile; the
    // shade-only words make one that doesn't.
    static void frame(dlasm::Assembler &dl, std::uint32_t combine0 = ModulateW0, std::uint32_t combine1 = ModulateW1) {
        dl.setColorImage(0, 2, 320, Color).setScissor(0, 0, 0, 320 << 2, 240 << 2);
        dl.setOtherMode(OneCycle, 0).setCombine(combine0, combine1);
    }
    // A 16-bit 16 x 16 texture from `address` into TMEM word `tmem`, drawn
    // by tile 0.
    static void load16(dlasm::Assembler &dl, std::uint32_t address, std::uint32_t tmem) {
        // Tile 7 does the loading. A row of 16 texels at 2 bytes is 32 bytes, which is 4 TMEM
        // words of 8 bytes: the line value here and for tile 0.
        dl.setTextureImage(0, 2, 16, address).setTile(0, 2, 4, tmem, 7u << 24);
        // The lower-right corner is inclusive, so 15 << 2 in 10.2 units means 16 texels.
        dl.loadTile(7, 0, 0, 15 << 2, 15 << 2);
        dl.setTile(0, 2, 4, tmem, 0).setTileSize(0, 0, 0, 15 << 2, 15 << 2);
    }
    // Draws 16 x 16 pixels at row 0, with `x` in whole pixels. Callers step x by 20 so that
    // neighbouring rectangles don't touch.
    static void rect(dlasm::Assembler &dl, std::uint32_t x) {
        dlasm::TexRect r;
        r.ulx = x << 2;
        r.uly = 0;
        r.lrx = (x + 16) << 2;
        r.lry = 16 << 2;
        dl.textureRectangle(r);
    }
    // A call's tiles are consecutive records from tileIndex, and `i` steps through them. The
    // bounds-checked at() throws on a bad index.
    const CallTile &tileOf(const DrawCall &c, std::uint32_t i = 0) {
        return workload().drawData.callTiles.at(c.tileIndex + i);
    }
    // rdpTiles runs parallel to callTiles, so the same index reaches the matching record.
    const RDPTile &rdpTileOf(const DrawCall &c, std::uint32_t i = 0) {
        return workload().drawData.rdpTiles.at(c.tileIndex + i);
    }
    // Does the texture side of a full sync by hand. The draw group is flushed first so that its
    // records are in the workload, and the two counters live outside the loop so that one running
    // position serves all the pairs.
    void resolve() {
        state.flushDrawGroup();
        std::uint32_t loads = 0, tiles = 0;
        for (std::uint32_t p = 0; p < workload().framebufferPairCount; p++) {
            state.resolvePairTextures(workload(), p, loads, tiles);
        }
    }

    // What a tile uploaded, once the cache thread has published it.
    const Tarq::Texture *published(std::uint64_t hash) {
        cache.waitForGPUUploads();
        std::uint32_t index = 0;
        // The result is null when the cache has no texture for the hash, so the tests assert on it
        // before reading the TMEM bytes.
        return cache.useTexture(hash, 0, index) ? cache.getTexture(index) : nullptr;
    }

    TextureCache cache{nullptr, nullptr, 0, nullptr};
    EmulatorConfiguration emulator;
};

TEST_F(CallTextures, TileCountFollowsTheCombinerAndLevels) {
    auto dl = list();
    frame(dl, ShadeW0, ShadeW1);
    load16(dl, Texture, 0);
    rect(dl, 0);
    dl.setCombine(ModulateW0, ModulateW1);
    rect(dl, 20);
    // Texture LOD with three levels from tile 6: tiles 6, 7 and 0.
    dl.setTile(0, 2, 4, 100, 6u << 24).setTile(0, 2, 4, 200, 7u << 24);
    end(dl);
    walkList();
    auto buffer = raw();
    // Bit 16 turns on texture LOD. The combine words from the list stay in force for this raw
    // triangle, which therefore still reads texel 0.
    buffer.setOtherMode(OneCycle | (1u << 16), 0);
    // Y values are 10.2 fixed point and X values 16.16: yl = 16 * 4 is row 16, and xl = 16 << 16
    // is column 16.
    dlasm::RawTriangle t;
    t.yh = 0;
    t.ym = 8 * 4;
    t.yl = 16 * 4;
    t.xh = t.xm = 0;
    t.xl = 16 << 16;
    t.tile = 6;
    // `level` is the highest mip level, so 2 means levels 0 to 2. Tile numbers wrap at 8: 6, 7,
    // then (6 + 2) & 7 = 0.
    t.level = 2;
    buffer.words(t.encode());
    walkRaw(RawAddress, buffer.address());
    const std::vector<DrawCall> c = calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].tileCount, 0u) << "no texel read";
    EXPECT_EQ(c[1].tileCount, 1u);
    ASSERT_EQ(c[2].tileCount, 3u);
    EXPECT_EQ(tileOf(c[2], 0).tile.tmem, 100u);
    EXPECT_EQ(tileOf(c[2], 1).tile.tmem, 200u);
    // Tile 0 still has the TMEM address 0 that load16() gave it, which sets it apart from the
    // tiles at 100 and 200.
    EXPECT_EQ(tileOf(c[2], 2).tile.tmem, 0u);
}

TEST_F(CallTextures, AddressableTexelsOverflowAndNativeSamplers) {
    struct Case {
        const char *name;
        std::uint32_t fmt, siz, line, tmem, word1;  // word1: cmt, maskt, shiftt, cms, masks, shifts
        std::uint32_t lrs, lrt;                      // 10.2
        std::uint16_t width, height;
        std::uint8_t overflow;
        std::uint32_t nativeSampler;
    };
    // A mask of 5 repeats after 2^5 = 32 texels. In the two mode fields 2 is clamp and 1 is
    // mirror.
    const std::uint32_t clampS = 2u << 8, mask5S = 5u << 4, clampT = 2u << 18, mask5T = 5u << 14;
    // Unmasked or clamped sizes come from the tile extent: 63 << 2 gives 64 texels. A wrapping
    // mask gives 32 even with an extent of 100. Overflow compares line x rows with the room: 16
    // words x 64 rows = 1024 passes the 512 words of TMEM. RGBA32 has 256 words in each half,
    // which 8 x 32 fills exactly and 8 x 33 = 264 passes.
    const Case cases[] = {
        {"clamped mask 5, extent 32", 0, 2, 8, 0, clampS | mask5S | clampT | mask5T, 31 << 2, 31 << 2, 32, 32, 0, 9},
        {"clamped mask 5, extent 31", 0, 2, 8, 0, clampS | mask5S | clampT | mask5T, 30 << 2, 31 << 2, 31, 32, 0, 0},
        {"wrapping mask 5 in S, mirror in T", 0, 2, 8, 0, mask5S | (1u << 18) | mask5T, 99 << 2, 99 << 2, 32, 32, 0,
         1 + 0 + 1},
        {"no mask: the clamp extent", 0, 2, 8, 0, 0, 31 << 2, 63 << 2, 32, 64, 0, 9},
        {"16-bit 64 x 64 passes TMEM", 0, 2, 16, 0, 0, 63 << 2, 63 << 2, 64, 64, 1, 9},
        {"RGBA32 32 x 32 fills its half", 0, 3, 8, 0, 0, 31 << 2, 31 << 2, 32, 32, 0, 9},
        {"RGBA32 32 x 33 passes its half", 0, 3, 8, 0, 0, 31 << 2, 32 << 2, 32, 33, 1, 9},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto dl = list();
        frame(dl);
        dl.setTile(k.fmt, k.siz, k.line, k.tmem, k.word1).setTileSize(0, 0, 0, k.lrs, k.lrt);
        rect(dl, 0);
        end(dl);
        walkList();
        // The workload isn't reset between cases, so the newest call is the one this case drew.
        const DrawCall call = calls().back();
        ASSERT_EQ(call.tileCount, 1u);
        const CallTile &tile = tileOf(call);
        EXPECT_EQ(tile.width, k.width);
        EXPECT_EQ(tile.height, k.height);
        EXPECT_EQ(tile.tmemOverflow, k.overflow);
        // A clamp extent of 32 agrees with the mask's period and gives a native sampler; an extent
        // of 31 cuts that period short and gives 0.
        EXPECT_EQ(rdpTileOf(call).nativeSampler, k.nativeSampler);
        EXPECT_EQ(tile.valid, 1);
    }
}

// TMEM words [begin, begin + count) and 256 words up hold an RGBA32 8 x 8
// region of a drawn framebuffer, as a tile copy with id 9.
void recordCopy(FramebufferManager &m, std::uint32_t begin, std::uint32_t count) {
    m.recordTMEMLoad(Color, begin, count, 255, true, true, nullptr);
    // The loop rewrites all the loads the manager holds, not just the new ones, so the caller
    // empties the list first.
    for (TMEMLoad &load : m.tmemLoads) {
        load.tile.address = Color;
        load.tile.siz = 3;
        load.tile.right = 8;
        load.tile.bottom = 8;
        load.tile.lineWidth = 8;
        load.tileCopyId = 9;
    }
}

TEST_F(CallTextures, RGBA32TilesAreLookedUpInTheirHalfAndCopiesNeedCopyWithGPU) {
    for (bool copyWithGPU : {true, false}) {
        SCOPED_TRACE(copyWithGPU);
        emulator.copyWithGPU = copyWithGPU;
        state.framebufferManager.tmemLoads.clear();
        // Tile word 300 is 256 + 44, so within its half it starts at word 44, where this load
        // begins. The tile's 8 rows of 2 words are the 16 words recorded.
        recordCopy(state.framebufferManager, 44, 16);
        auto dl = list();
        frame(dl);
        // RGBA32 8 x 8 with 2 words per row at TMEM word 300.
        dl.setTile(0, 3, 2, 300, 0).setTileSize(0, 0, 0, 7 << 2, 7 << 2);
        rect(dl, 0);
        end(dl);
        walkList();
        const CallTile &tile = tileOf(calls().back());
        EXPECT_TRUE(tile.fromFramebuffer);
        EXPECT_EQ(tile.tileCopy, copyWithGPU ? 1 : 0);
        EXPECT_EQ(tile.textureHash, copyWithGPU ? 9u : 0u);
        if (copyWithGPU) {
            EXPECT_EQ(tile.tileCopyWidth, 8);
            EXPECT_EQ(rdpTileOf(calls().back()).nativeSampler, 0u);
        } else {
            // Without a GPU copy the texels have to come from RDRAM, so the pair depends on the
            // earlier pairs' results being written there first.
            EXPECT_TRUE(pair().earlierPairsFirst) << "the pair must see the earlier pairs in RDRAM";
        }
    }
}

// Both loads write TMEM word 0, so by the end of the walk the first texture is overwritten. The
// call's load range lets resolve() replay TMEM step by step, and the first tile is hashed with the
// bytes it was drawn with.
TEST_F(CallTextures, LoadRangesAndReplayPerCall) {
    auto dl = list();
    frame(dl);
    load16(dl, Texture, 0);
    rect(dl, 0);
    // An environment colour isn't texture state, so the next call has an empty load range and
    // points at the same tile records.
    dl.setEnvColor(0x11223344);
    rect(dl, 20);
    load16(dl, Texture + 0x1010, 0);
    rect(dl, 40);
    end(dl);
    walkList();
    const std::vector<DrawCall> c = calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].loadIndex, 0u);
    EXPECT_EQ(c[0].loadCount, 1u);
    EXPECT_EQ(c[1].loadIndex, 0u) << "no texture change: no loads of its own";
    EXPECT_EQ(c[1].loadCount, 0u);
    EXPECT_EQ(c[1].tileIndex, c[0].tileIndex) << "the group's tile records are shared";
    EXPECT_EQ(c[2].loadIndex, 1u);
    EXPECT_EQ(c[2].loadCount, 1u);

    resolve();
    // Each tile was hashed and uploaded with TMEM as its own load left it.
    const CallTile &first = tileOf(c[0]), &second = tileOf(c[2]);
    const Tarq::Texture *a = published(first.textureHash), *b = published(second.textureHash);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    {
        // The cache's own thread also works on this map, so its size is read under the lock, which
        // the inner scope releases again.
        std::lock_guard lock(cache.textureMapMutex);
        EXPECT_EQ(cache.textureMap.size(), 2u) << "one upload per distinct tile";
    }
    // The RDRAM ramp holds the low byte of each address: 0x40000 gives 0x00 and 0x41010 gives
    // 0x10, so the two uploads can't be confused.
    EXPECT_EQ(a->bytesTMEM[0], std::uint8_t(Texture & 0xFF));
    EXPECT_EQ(b->bytesTMEM[0], std::uint8_t((Texture + 0x1010) & 0xFF));
    EXPECT_EQ(a->bytesTMEM[3], 3);
    // The upload keeps its TMEM bytes, so hashing them again with the tile's own parameters has to
    // give the key it was published under.
    EXPECT_EQ(first.textureHash, TextureCache::hashTMEM(a->bytesTMEM.data(), first.tile, first.width, first.height,
                                                        first.tlut, TextureCache::HashVersion));
    EXPECT_TRUE(a->decodeTMEM);
    // After the replay, word 0 belongs to the later of the two loads.
    EXPECT_EQ(state.rdp->loadsByTMEMWord[0].textureImage.address, Texture + 0x1010);
}

TEST_F(CallTextures, ALoadOfADrawnFramebufferBecomesOneTileCopyPerRectangle) {
    auto dl = list();
    frame(dl);
    // Fill rectangles include their lower-right pixel, so this covers 320 x 64 pixels, enough to
    // contain the region loaded below.
    dl.setOtherMode(FillMode, 0).fillRectangle(0, 0, 319 << 2, 63 << 2);
    // A new colour image closes the pair and the manager learns the first.
    dl.setColorImage(0, 2, 320, Color + 0x60000).fillRectangle(0, 0, 16, 16);
    dl.setOtherMode(OneCycle, 0);
    for (std::uint32_t i = 0; i < 2; i++) {
        // Rows 8-15 of the first image, 32 pixels from x 32, twice.
        dl.setTextureImage(0, 2, 320, Color).setTile(0, 2, 8, 0, 7u << 24);
        // 32 pixels of 2 bytes make 64 bytes a row, the 8 words given as the line.
        dl.loadTile(7, 32 << 2, 8 << 2, 63 << 2, 15 << 2);
        dl.setTile(0, 2, 8, 0, 0).setTileSize(0, 32 << 2, 8 << 2, 63 << 2, 15 << 2);
        rect(dl, 100 + 20 * i);
    }
    end(dl);
    walkList();
    state.endFramebufferPair(5);
    std::vector<FramebufferOperation> copies;
    // An operation belongs to the pair that must run it before drawing, so all the pairs are
    // searched, not just the last.
    for (std::uint32_t p = 0; p < workload().framebufferPairCount; p++) {
        for (const FramebufferOperation &op : workload().framebufferPairs[p].startOperations) {
            if (op.type == FramebufferOperation::CreateTileCopy) {
                copies.push_back(op);
            }
        }
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].address, Color);
    // The copy's right and bottom are exclusive: the load's last column 63 and last row 15 become
    // 64 and 16.
    EXPECT_EQ(copies[0].tile.left, 32u);
    EXPECT_EQ(copies[0].tile.top, 8u);
    EXPECT_EQ(copies[0].tile.right, 64u);
    EXPECT_EQ(copies[0].tile.bottom, 16u);
    const std::vector<DrawCall> c = calls();
    // The fills come first in the call list, so the two textured rectangles are its last two
    // entries.
    const CallTile &a = workload().drawData.callTiles[c[c.size() - 2].tileIndex];
    const CallTile &b = workload().drawData.callTiles[c.back().tileIndex];
    EXPECT_EQ(a.tileCopy, 1);
    EXPECT_EQ(a.textureHash, copies[0].tileCopyId);
    EXPECT_EQ(b.textureHash, copies[0].tileCopyId) << "the second load reuses the id";
}

TEST_F(CallTextures, ReinterpretationsAreRequestedOncePerIdenticalRequest) {
    // A 16-bit framebuffer region of 32 x 8 pixels in TMEM words [0, 64),
    // sampled as an 8-bit palette texture of 64 texels per row.
    FramebufferManager &m = state.framebufferManager;
    // 32 x 8 pixels of 2 bytes are 512 bytes, or 64 words. The mask 511 spans the whole of TMEM,
    // unlike the 255 of an RGBA32 half.
    m.recordTMEMLoad(Color, 0, 64, 511, false, true, nullptr);
    TMEMLoad &load = m.tmemLoads[0];
    load.tile.address = Color;
    load.tile.siz = 2;
    load.tile.right = 32;
    load.tile.bottom = 8;
    load.tile.lineWidth = 32;
    load.tileCopyId = 4;
    struct Case {
        std::uint32_t uls;  // texels
        std::uint64_t adjust0;
        std::uint8_t scaleS;
    };
    // Steps of two texels: the first texel's phase, and no S scaling while
    // the first texel lies within one source pixel.
    const Case cases[] = {{0, 0, 0}, {3, 1, 1}, {0, 0, 0}};
    auto dl = list();
    frame(dl);
    // Palette lookup is switched on with RGBA16 entries, which brings a palette hash into the
    // request.
    dl.setOtherMode(OneCycle | (2u << 14), 0);
    for (const Case &c : cases) {
        // 64 texels of one byte fill the same 8 words a row as 32 pixels of two bytes, so each
        // source pixel supplies two texels.
        dl.setTile(2, 1, 8, 0, 0).setTileSize(0, c.uls << 2, 0, (c.uls + 63) << 2, 7 << 2);
        dlasm::TexRect r;
        r.lrx = 32 << 2;
        r.lry = 8 << 2;
        // 0x400 is one texel per pixel, so 0x800 steps two: 32 screen pixels cross the 64 texels.
        r.dsdx = 0x800;
        dl.textureRectangle(r);
    }
    end(dl);
    walkList();
    const std::vector<DrawCall> c = calls();
    ASSERT_EQ(c.size(), 3u);
    resolve();
    std::vector<FramebufferOperation> ops;
    for (const FramebufferOperation &op : pair().startOperations) {
        if (op.type == FramebufferOperation::ReinterpretTile) {
            ops.push_back(op);
        }
    }
    ASSERT_EQ(ops.size(), 2u) << "the third request equals the first";
    for (std::size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].sourceId, 4u);
        EXPECT_EQ(ops[i].srcSiz, 2);
        EXPECT_EQ(ops[i].dstSiz, 1);
        EXPECT_EQ(ops[i].dstFmt, 2);
        // The first two cases differ, so their operations stand in case order and `i` serves both
        // arrays.
        EXPECT_EQ(ops[i].scaleS, cases[i].scaleS);
        EXPECT_EQ(ops[i].samplingAdjust[0], cases[i].adjust0);
        // The mask clears the lowest bit, which rounds a texel position down to a step of two. The
        // phase is what is left over: 3 & 1 = 1 for the second case.
        EXPECT_EQ(ops[i].samplingAdjust[1], 0xFFFFFFFFFFFFFFFEull);
        EXPECT_NE(ops[i].tlutHash, 0u);
        EXPECT_EQ(ops[i].tlutIndex, 2);
        EXPECT_EQ(tileOf(c[i]).textureHash, ops[i].destinationId);
        // The converted texture gets an id of its own, so the tile copy with id 4 stays available
        // as the source.
        EXPECT_NE(ops[i].destinationId, 4u);
    }
    EXPECT_EQ(tileOf(c[2]).textureHash, ops[0].destinationId);
}

using FramebufferPairs = CallTextures;

TEST_F(FramebufferPairs, FillOnlyPairsClearingALaterDepthImageAreFlagged) {
    auto dl = list();
    dl.setScissor(0, 0, 0, 320 << 2, 240 << 2).setOtherMode(FillMode, 0);
    // The later depth image is filled here as an ordinary colour target, the usual way to clear
    // depth.
    dl.setColorImage(0, 2, 320, Depth).fillRectangle(0, 0, 319 << 2, 239 << 2);
    dl.setColorImage(0, 2, 320, Color).setDepthImage(Depth).fillRectangle(0, 0, 319 << 2, 239 << 2);
    // 0x30 sets depth compare and depth update. This draw is what makes the second pair use Depth,
    // and so makes the first pair's fill a depth clear.
    dl.setOtherMode(OneCycle, 0x30).setCombine(ShadeW0, ShadeW1).fillRectangle(0, 0, 40, 40);
    end(dl);
    walkList();
    state.flushDrawGroup();
    state.endFramebufferPair(5);
    const Workload &w = workload();
    ASSERT_EQ(w.framebufferPairCount, 2u);
    EXPECT_EQ(w.framebufferPairs[0].flags & 1, 1) << "filled the later depth image";
    EXPECT_EQ(w.framebufferPairs[1].flags & 1, 0);
    EXPECT_EQ(w.framebufferPairs[1].flushReason, 5u);
    const Framebuffer *depth = state.framebufferManager.find(Depth);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->usedAsDepth);
    EXPECT_EQ(depth->fmt, 5);

    // Closing again changes nothing.
    const std::uint32_t closed = w.closedPairCount;
    const std::uint64_t time = state.framebufferManager.operationCounter;
    // No pair is open now, so reason 3 must not replace 5. `w` is a reference and shows the live
    // counts, while `closed` and `time` are copies from before the call.
    state.endFramebufferPair(3);
    EXPECT_EQ(w.closedPairCount, closed);
    EXPECT_EQ(w.framebufferPairs[1].flushReason, 5u);
    EXPECT_EQ(state.framebufferManager.operationCounter, time);
}

TEST_F(FramebufferPairs, ClosedPairsTrackTheBytesTheyDrew) {
    auto dl = list();
    frame(dl);
    dl.setOtherMode(FillMode, 0).fillRectangle(0, 0, 319 << 2, 9 << 2);
    end(dl);
    walkList();
    state.endFramebufferPair(5);
    const Framebuffer *fb = state.framebufferManager.find(Color);
    ASSERT_NE(fb, nullptr);
    // Rows 0 to 9 inclusive are 10 rows, and the tracked size follows them, not the 240-row
    // scissor: 320 x 2 = 640 bytes a row, 6400 in all.
    EXPECT_EQ(fb->height, 10u);
    EXPECT_EQ(fb->trackedBytes, 640u * 10);
    EXPECT_NE(fb->modificationTime, 0u);
}

TEST_F(FramebufferPairs, CPUChangesAreFoundOnceAfterARenderToRAMFullSync) {
    AESK_NEEDS_VULKAN_DEVICE();
    strov::test::startValidation();
    auto renderInterface = strov::createInterface(strov::Api::Vulkan);
    ASSERT_NE(renderInterface, nullptr);
    auto device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    {
        // The library and worker hold device objects, so they live in this inner scope and are
        // destroyed before the device is.
        ShaderLibrary library(false, false);
        library.setupCommonShaders(renderInterface.get(), device.get());
        RenderWorker worker(device.get(), "Framebuffer Graphics", strov::RenderCommandListType::DIRECT);
        state.core.framebufferGraphicsWorker = &worker;
        state.core.shaderLibrary = &library;

        // Frame 1 draws 10 rows of the colour image.
        auto dl = list();
        frame(dl);
        dl.setOtherMode(FillMode, 0).fillRectangle(0, 0, 319 << 2, 9 << 2);
        // The full sync arms the RDRAM check for the next walk; the list at 0x2000 has none, which
        // the last step relies on.
        dl.fullSync();
        end(dl);
        walkList();
        Framebuffer *fb = state.framebufferManager.find(Color);
        ASSERT_NE(fb, nullptr);
        // The render-to-RAM read-back leaves the GPU's bytes of the image in
        // its transfer; an upload of the same rows stands in for it here.
        {
            RenderWorkerExecution execution(&worker);
            RenderTargetPoolEntry *entry = state.framebufferManager.pool.acquire(&worker, false, 320, 10, false);
            EXPECT_EQ(fb->uploadChanges(&worker, entry, rdram.data(), std::uint32_t(rdram.size()), 10, 0, &library),
                      3200u);
        }
        // Clears the count from the upload above, so the 4 expected later can come only from the
        // next walk.
        fb->changedBytes = 0;
        // The CPU writes into the image: the first walk after the full sync
        // finds it, uploads it against those bytes (two pixels changed) and
        // its operation goes before the next pair draws.
        rdram.word(Color + 64, 0xDEADBEEF);
        auto next = list(0x2000);
        frame(next);
        next.setOtherMode(FillMode, 0).fillRectangle(0, 0, 40, 40);
        end(next);
        walkList(0x2000);
        EXPECT_EQ(fb->changedBytes, 4);
        const std::uint64_t checkedHash = fb->ramHash;
        // The hash covers the 10 drawn rows alone, and already includes the CPU's write.
        EXPECT_EQ(checkedHash, hashBytes(rdram.data() + Color, 640 * 10));
        // The drawn rows as the walk found them, for the GPU side.
        const auto snapshot = workload().ramSnapshots.find(0, Color);
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->length, 640u * 10);
        EXPECT_EQ(workload().ramSnapshots.data(*snapshot)[64], rdram.data()[Color + 64]);
        state.flushDrawGroup();
        state.endFramebufferPair(5);
        const FramebufferPair &p = workload().framebufferPairs[0];
        ASSERT_EQ(p.startOperations.size(), 1u);
        EXPECT_EQ(p.startOperations[0].type, FramebufferOperation::WriteChanges);
        EXPECT_EQ(p.startOperations[0].address, Color);
        EXPECT_NE(state.framebufferManager.pool.find(p.startOperations[0].poolEntryId), nullptr);
        // Later walks before the next full sync check nothing, changed or not.
        rdram.word(Color + 128, 0x12345678);
        walkList(0x2000);
        EXPECT_EQ(fb->ramHash, checkedHash);

        // The GPU objects go before the device.
        state.core.framebufferGraphicsWorker = nullptr;
        state.core.shaderLibrary = nullptr;
        state.framebufferManager.framebuffers.clear();
        state.framebufferManager.pool.entries.clear();
    }
    device.reset();
    renderInterface.reset();
    // Checked last, so errors raised while the device is torn down count too.
    strov::test::expectNoValidationErrors();
}

}  // namespace
}  // namespace tarq_test
