// The framebuffer records and their bookkeeping: sizes, pixel rectangles of
// RDRAM ranges, tile-copy ids, TMEM-load records and RDRAM hashes (checked
// against xxhsum over the same bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "tarq/framebuffer_manager.h"
#include "aesk_testing/tarq/tarq_hash_reference.h"

namespace {

using Tarq::Framebuffer;
using Tarq::FramebufferManager;
using Tarq::FramebufferTile;

// A smaller height at the same width and pixel size leaves the record's 240 rows alone. Changing
// the width from 320 to 256 starts it over with the new height of 100.
TEST(FramebufferManager, GetKeepsTheLargestHeightUntilTheSizeChanges) {
    FramebufferManager m;
    // The reference is read after further get calls for the same address, so those must update
    // this record in place.
    Framebuffer &fb = m.get(0x100000, 2, 320, 240);
    // It is set by hand so that the later reset to 0 can be seen.
    fb.loadedHeight = 240;
    m.get(0x100000, 2, 320, 100);
    EXPECT_EQ(fb.height, 240u);
    EXPECT_FALSE(fb.widthChanged);
    m.get(0x100000, 2, 256, 100);
    EXPECT_TRUE(fb.widthChanged);
    EXPECT_EQ(fb.height, 100u);
    EXPECT_EQ(fb.maxHeight, 100u);
    EXPECT_EQ(fb.loadedHeight, 0u);
    // The end follows the new size: 256 pixels of 2 bytes make rows of 512 bytes, 100 of them.
    EXPECT_EQ(fb.addressEnd, 0x100000u + 512 * 100);
}

TEST(FramebufferManager, RowBytesFollowThePixelSize) {
    Framebuffer fb;
    // The pixel sizes 0 to 3 take half a byte, 1, 2 and 4 bytes, so 320 pixels need 160 bytes at
    // the smallest.
    const std::uint32_t expected[4] = {160, 320, 640, 1280};
    for (std::uint8_t siz = 0; siz < 4; siz++) {
        fb.siz = siz;
        EXPECT_EQ(fb.imageRowBytes(320), expected[siz]) << int(siz);
    }
}

// The range runs from first up to but not including end, and an override of 0 means none. The
// rectangle fields default to 0 because rows with ok false never compare them.
struct RectCase {
    const char *name;
    std::uint8_t siz;
    std::uint32_t width, height;
    std::uint32_t first, end, widthOverride, heightOverride;
    bool ok;
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0, lineWidth = 0;
};

TEST(FramebufferManager, RectanglesOfAddressRanges) {
    constexpr std::uint32_t A = 0x100000;
    // Row 10 plus 64 bytes, which is pixel 32 at 2 bytes a pixel.
    const std::uint32_t mid = A + 640 * 10 + 64;
    // The first range covers only 32 pixels, yet without an override the rectangle runs to the
    // row's end: 320 - 32 = 288. The range starting two rows early loses those rows and keeps one.
    // In the 4-bit row a line is 32 bytes, so offset 72 is row 2, byte 8, pixel 16.
    const RectCase cases[] = {
        {"mid-row to the row's end", 2, 320, 240, mid, mid + 64, 0, 0, true, 32, 10, 320, 11, 288},
        {"with a width override", 2, 320, 240, mid, mid + 64, 32, 0, true, 32, 10, 64, 11, 32},
        {"several rows from mid-row", 2, 320, 240, mid, mid + 640 * 3, 0, 0, false},
        {"whole rows", 2, 320, 240, A + 640 * 4, A + 640 * 8, 0, 0, true, 0, 4, 320, 8, 320},
        {"before the image, advanced by rows", 2, 320, 240, A - 640 * 2, A + 640, 0, 0, true, 0, 0, 320, 1, 320},
        {"past the drawn rows", 2, 320, 240, A + 640 * 240, A + 640 * 241, 0, 0, false},
        {"not on a pixel", 2, 320, 240, A + 641, A + 700, 0, 0, false},
        {"4-bit, two pixels a byte", 0, 64, 16, A + 32 * 2 + 8, A + 32 * 2 + 16, 8, 1, true, 16, 2, 24, 3, 8},
        {"clamped to the height", 2, 320, 4, A, A + 640 * 10, 0, 0, true, 0, 0, 320, 4, 320},
        // Rows of a 1-pixel 4-bit image hold no whole byte.
        {"1-pixel 4-bit image", 0, 1, 8, A, A + 8, 0, 0, false},
        {"1-pixel 4-bit image with overrides", 0, 1, 8, A, A + 8, 1, 1, false},
    };
    {
        // A record whose end still covers bytes while its rows hold none
        // (set by a user other than get) must not be stepped through.
        FramebufferManager m;
        Framebuffer fb;
        fb.address = A;
        fb.siz = 0;
        fb.width = 1;
        fb.height = 8;
        fb.addressEnd = A + 64;
        FramebufferTile tile;
        // One 4-bit pixel rounds down to 0 bytes a row, so advancing by rows from A - 16 would
        // never reach the image. The second call starts inside it and shows that overrides do not
        // make it valid either.
        EXPECT_FALSE(m.rectFromAddressRange(fb, A - 16, A + 8, 0, 0, tile));
        EXPECT_FALSE(m.rectFromAddressRange(fb, A, A + 8, 1, 1, tile));
    }
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        FramebufferManager m;
        Framebuffer &fb = m.get(A, c.siz, c.width, c.height);
        FramebufferTile tile;
        ASSERT_EQ(m.rectFromAddressRange(fb, c.first, c.end, c.widthOverride, c.heightOverride, tile), c.ok);
        if (c.ok) {
            EXPECT_EQ(tile.left, c.left);
            EXPECT_EQ(tile.top, c.top);
            EXPECT_EQ(tile.right, c.right);
            EXPECT_EQ(tile.bottom, c.bottom);
            EXPECT_EQ(tile.lineWidth, c.lineWidth);
            // The tile carries the image's base address, not the start of the range; left and top
            // hold the offset.
            EXPECT_EQ(tile.address, A);
        }
    }
}

TEST(FramebufferManager, TileCopyIdsAreReusedOnlyInLaterFramesAtTheAllocatedSize) {
    FramebufferManager m;
    EXPECT_EQ(m.findTileCopyId(40, 10), 1u);
    EXPECT_EQ(m.findTileCopyId(64, 32), 2u);
    // The GPU side made id 1's texture at the rounded size.
    m.tileCopies[1].allocatedWidth = 64;
    m.tileCopies[1].allocatedHeight = 32;
    // Id 1 would now fit, but it was already handed out in this frame, so a third id is made.
    EXPECT_EQ(m.findTileCopyId(64, 32), 3u);
    m.resetOperations();
    // After the reset id 1 is free again, and it is chosen by its allocated 64 by 32, not by the
    // 40 by 10 first asked for.
    EXPECT_EQ(m.findTileCopyId(64, 32), 1u);
    EXPECT_EQ(m.tileCopies[1].width, 64u);
}

TEST(FramebufferManager, TileCopiesAreEvictedAndBounded) {
    FramebufferManager m;
    m.findTileCopyId(8, 8);
    // After exactly this many frames the 8 by 8 copy is still kept, so two entries remain. One
    // more reset takes it past the limit and the next request drops it.
    for (std::uint64_t f = 0; f < FramebufferManager::TileCopyEvictionFrames; f++) {
        m.resetOperations();
    }
    m.findTileCopyId(16, 16);
    EXPECT_EQ(m.tileCopies.size(), 2u);
    m.resetOperations();
    m.findTileCopyId(24, 24);
    EXPECT_EQ(m.tileCopies.size(), 2u) << "an id unused for long is evicted";
    for (const auto &[id, copy] : m.tileCopies) {
        EXPECT_NE(copy.width, 8u);
    }
    // Distinct sizes, one frame each, never grow the table past its bound.
    for (std::uint32_t i = 0; i < 3 * FramebufferManager::MaxTileCopies; i++) {
        m.resetOperations();
        // A request must succeed even when the table is full, because the entries of earlier
        // frames can give way.
        EXPECT_NE(m.findTileCopyId(i + 1, 7), 0u);
        ASSERT_LE(m.tileCopies.size(), FramebufferManager::MaxTileCopies);
    }
    // Within one frame every id is handed out once; a full table says none.
    for (std::size_t i = 0; i < FramebufferManager::MaxTileCopies; i++) {
        m.findTileCopyId(9999, 1);
    }
    EXPECT_EQ(m.findTileCopyId(9999, 1), 0u);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(const FramebufferManager &m) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const Tarq::TMEMLoad &load : m.tmemLoads) {
        out.emplace_back(load.begin, load.end);
    }
    // Splitting and trimming may change the order of the records, so they are sorted before they
    // are compared.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FramebufferManager, DiscardingTMEMTrimsSplitsAndWraps) {
    using R = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        const char *name;
        R before;
        std::uint32_t address, count, mask;
        R after;
    };
    // In the first row 500 + 20 passes 512, so the discard covers 500 to 512 and 0 to 8. In the
    // last row 300 & 255 is 44, so {40, 50} is cut at 44 while {300, 310} is left whole.
    const Case cases[] = {
        {"wrapping range", {{0, 16}, {490, 512}}, 500, 20, 511, {{8, 16}, {490, 500}}},
        {"inside a record", {{10, 50}}, 20, 10, 511, {{10, 20}, {30, 50}}},
        {"tail and head", {{0, 20}, {30, 60}}, 10, 30, 511, {{0, 10}, {40, 60}}},
        {"whole record", {{100, 120}}, 100, 20, 511, {}},
        {"a 256-word mask folds the address", {{300, 310}, {40, 50}}, 300, 10, 255, {{40, 44}, {300, 310}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FramebufferManager m;
        for (const auto &[b, e] : c.before) {
            m.recordTMEMLoad(0x100000, b, e - b, 511, false, true, nullptr);
            // A 1 by 1 tile is enough to be valid, so a record that loses its tile can be told
            // from one that keeps it.
            m.tmemLoads.back().tile.right = m.tmemLoads.back().tile.bottom = 1;
        }
        m.discardTMEMRange(c.address, c.count, c.mask);
        EXPECT_EQ(ranges(m), c.after);
        for (const Tarq::TMEMLoad &load : m.tmemLoads) {
            const bool untouched = std::find(c.before.begin(), c.before.end(),
                                             std::make_pair(load.begin, load.end)) != c.before.end();
            // A record that was trimmed or split no longer matches its tile and must drop it. One
            // with its original range keeps it.
            EXPECT_EQ(load.tile.isValid(), untouched) << load.begin;
        }
    }
}

TEST(FramebufferManager, RGBA32TileCopyNeedsBothHalves) {
    FramebufferTile tile;
    tile.address = 0x100000;
    tile.siz = 3;
    tile.right = 32;
    tile.bottom = 16;
    tile.lineWidth = 32;
    for (bool bothHalves : {false, true}) {
        FramebufferManager m;
        m.recordTMEMLoad(0x100000, 0, 64, 255, bothHalves, true, nullptr);
        // The loop gives the tile and id to however many records the load made, so the two runs
        // differ only in the halves that were loaded.
        for (Tarq::TMEMLoad &load : m.tmemLoads) {
            load.tile = tile;
            load.tileCopyId = 5;
        }
        const auto found = m.findTMEMTileCopy(0, 64, 32, 3, 0, false, 0);
        // The source is reported as a framebuffer even when half is absent; id 0 and width 0 then
        // say that no copy can be used.
        EXPECT_TRUE(found.fromFramebuffer);
        EXPECT_EQ(found.tileCopyId, bothHalves ? 5u : 0u);
        EXPECT_EQ(found.width, bothHalves ? 32u : 0u);
    }
}

TEST(FramebufferManager, TileCopiesOfAnotherPixelSizeAreReinterpreted) {
    // A 16-bit framebuffer region read as an 8-bit texture of twice the
    // line: the same bytes, twice as many texels.
    FramebufferManager m;
    m.recordTMEMLoad(0x100000, 0, 64, 511, false, true, nullptr);
    FramebufferTile &tile = m.tmemLoads[0].tile;
    tile.siz = 2;
    tile.right = 32;
    tile.bottom = 8;
    tile.lineWidth = 32;
    m.tmemLoads[0].tileCopyId = 3;
    // 32 texels of 16 bits and 64 texels of 8 bits both make lines of 64 bytes, so the copy fits
    // with its width doubled. The later request for 48 texels makes 48 bytes and is refused.
    auto found = m.findTMEMTileCopy(0, 64, 64, 1, 2, false, 0);
    EXPECT_EQ(found.tileCopyId, 3u);
    EXPECT_EQ(found.width, 64u);
    EXPECT_TRUE(found.reinterpret);
    found = m.findTMEMTileCopy(0, 64, 48, 1, 2, false, 0);
    EXPECT_EQ(found.tileCopyId, 0u) << "lines that do not describe the same bytes";
    found = m.findTMEMTileCopy(0, 64, 32, 2, 5, false, 0);
    EXPECT_EQ(found.tileCopyId, 3u);
    EXPECT_FALSE(found.reinterpret) << "RGBA and depth are the same 16-bit bytes";
}

using tarq_test::xxhsum;

TEST(FramebufferManager, HashesAreXXH3OfTheTrackedBytesAndTheTile) {
    AESK_NEEDS_PROGRAM("xxhsum", "xxhash");
    aesk_testing::TempFolder folder("fb-hash");
    std::vector<std::uint8_t> rdram(0x4000);
    for (std::size_t i = 0; i < rdram.size(); i++) {
        rdram[i] = std::uint8_t(i * 7 + 3);
    }
    FramebufferManager m;
    Framebuffer &fb = m.get(0x1000, 2, 32, 16);
    fb.trackedBytes = 0;
    Framebuffer &cut = m.get(0x3F00, 2, 64, 16);
    // 0x3F00 + 2048 runs past the 0x4000 bytes of memory, leaving only 0x100 to hash.
    cut.trackedBytes = 2048;
    std::vector<Framebuffer *> changed;
    // A never-hashed record is listed even with no tracked bytes: the hash
    // of nothing is not 0.
    m.hashRAM(rdram.data(), std::uint32_t(rdram.size()), changed, true);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(fb.ramHash, xxhsum(nullptr, 0, folder));
    // Bytes past the end of RDRAM are not read.
    EXPECT_EQ(cut.ramHash, xxhsum(rdram.data() + 0x3F00, 0x100, folder));
    // The bytes are the same as before, so nothing is listed, and the two entries of the first
    // call must be cleared from the list.
    m.hashRAM(rdram.data(), std::uint32_t(rdram.size()), changed, true);
    EXPECT_TRUE(changed.empty());
    fb.trackedBytes = 1024;
    fb.maxHeight = 16;
    // This takes the hash of the newly tracked 1024 bytes as the new baseline, so that the next
    // comparison reacts only to the byte flipped below.
    m.updateRAMHashes(rdram.data(), std::uint32_t(rdram.size()));
    EXPECT_EQ(fb.ramHash, xxhsum(rdram.data() + 0x1000, 1024, folder));
    // The offset lies within 0x1000 to 0x1400 and outside the other record's range, so just one
    // record may be listed.
    rdram[0x1010] ^= 1;
    m.hashRAM(rdram.data(), std::uint32_t(rdram.size()), changed, false);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &fb);

    FramebufferTile tile;
    tile.address = 0x100000;
    tile.siz = 2;
    tile.right = 64;
    tile.bottom = 32;
    tile.lineWidth = 64;
    tile.ditherPattern = 3;
    // The hash covers the raw bytes of the whole struct, so any padding counts and a change of its
    // layout changes the hash.
    EXPECT_EQ(tile.hash(), xxhsum(reinterpret_cast<const std::uint8_t *>(&tile), sizeof(tile), folder));
}

}  // namespace
