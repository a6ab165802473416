// TMEM loads: recorded during the walk, replayed byte for byte at full sync,
// and tracked against the framebuffers they read.
#include <algorithm>
#include <cstdio>
#include <string>

// The streaming state lives on the stack.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "tarq/rdp.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

bool logging() { return rdpLogEnabled.load(std::memory_order_relaxed); }

// The tile's own format and size decide this, not the image's, so the same RDRAM words can load
// whole through one tile and split through another.
bool isRGBA32(const TileDescriptor &tile) { return tile.fmt == 0 && tile.siz == 3; }

// How a load lays its words into TMEM: whole, or split between the two
// halves (RGBA32: red and green below, blue and alpha above; YUV16: U and V
// below, Y above).
enum class Split { None, Colour32, YUV16 };

// A 32-bit colour tile is tested first, and fmt 1 with siz 2 is the YUV16 case. The copies, the
// wrap masks and the address steps all follow from this one choice.
Split splitOf(const TileDescriptor &tile) {
    if (isRGBA32(tile)) {
        return Split::Colour32;
    }
    return tile.fmt == 1 && tile.siz == 2 ? Split::YUV16 : Split::None;
}

// Saturates instead of truncating: a sum of 0x100000010 becomes 0xFFFFFFFF, whereas a plain cast
// would give 0x10 and match a framebuffer at the bottom of memory.
uint32_t toAddress(uint64_t value) { return uint32_t(std::min<uint64_t>(value, UINT32_MAX)); }

// Where a load's texels lie in RDRAM. Wide arithmetic: the fields are
// game data and the sums must not wrap into another part of RDRAM.
struct LoadGeometry {
    // Bytes from one image row to the next. Shifting by siz and halving covers half-byte texels
    // too: 320 texels give 160 bytes at siz 0, 640 at siz 2 and 1280 at siz 3.
    uint64_t rowBytes = 0;
    // Half-open byte range from the first texel to the end of the last row. It includes the bytes
    // between rows when the image is wider than the tile.
    uint64_t start = 0, end = 0;
    // Words (or palette entries) per row, and rows.
    uint32_t perRow = 0, rows = 0;
    // Span in 64-bit TMEM words, used for the framebuffer bookkeeping and not by the byte copies.
    // For a 32-bit tile it counts the words of one half.
    uint32_t words = 0;
};

// Tile coordinates carry two fraction bits, dropped here. Offsets in RDRAM use the image's texel
// size, while the words per row use the tile's.
LoadGeometry tileGeometry(const TileDescriptor &d, const TextureImage &image) {
    LoadGeometry g;
    const bool rgba32 = isRGBA32(d);
    g.rowBytes = (uint64_t(image.width) << image.siz) >> 1;
    const uint32_t s0 = d.uls >> 2, s1 = d.lrs >> 2, t0 = d.ult >> 2, t1 = d.lrt >> 2;
    g.start = image.address + ((uint64_t(s0) << image.siz) >> 1) + g.rowBytes * t0;
    // An inverted range leaves rows, perRow and words at zero and the address range empty. Callers
    // test rows == 0 before using the rest, which also keeps rows - 1 from wrapping.
    if (s1 < s0 || t1 < t0) {
        g.end = g.start;
        return g;
    }
    // A source word holds 16 >> siz texels. Texels 0 to 31 at siz 2 give (31 >> 2) + 1 = 8 words,
    // or 64 bytes.
    g.perRow = ((s1 - s0) >> (4 - (d.siz & 3))) + 1;
    g.rows = t1 - t0 + 1;
    g.end = g.start + g.rowBytes * (g.rows - 1) + 8 * uint64_t(g.perRow);
    g.words = uint32_t((uint64_t(d.line) * 8 * (g.rows - 1) + uint64_t(g.perRow) * (rgba32 ? 4 : 8)) / 8);
    return g;
}

// Unlike the tile case, the coordinates are whole texels, so nothing is shifted out. The block is
// one unbroken run: uls 0 and lrs 1023 at siz 2 give 256 words, or 2048 bytes.
LoadGeometry blockGeometry(const TileDescriptor &d, const TextureImage &image) {
    LoadGeometry g;
    g.rowBytes = (uint64_t(image.width) << image.siz) >> 1;
    g.start = image.address + ((uint64_t(d.uls) << image.siz) >> 1) + g.rowBytes * d.ult;
    if (d.lrs < d.uls) {
        g.end = g.start;
        return g;
    }
    g.perRow = ((uint32_t(d.lrs) - d.uls) >> (4 - (d.siz & 3))) + 1;
    g.rows = 1;
    g.end = g.start + 8 * uint64_t(g.perRow);
    g.words = uint32_t(uint64_t(g.perRow) * (isRGBA32(d) ? 4 : 8) / 8);
    return g;
}

// Here perRow counts 16-bit palette entries, not words: entries 0 to 15 arrive as coordinates 0 to
// 60 and give perRow 16.
LoadGeometry paletteGeometry(const TileDescriptor &d, const TextureImage &image) {
    LoadGeometry g;
    g.rowBytes = (uint64_t(image.width) << image.siz) >> 1;
    const uint32_t s0 = d.uls >> 2, s1 = d.lrs >> 2, t0 = d.ult >> 2, t1 = d.lrt >> 2;
    g.start = image.address + ((uint64_t(s0) << image.siz) >> 1) + g.rowBytes * t0;
    if (s1 < s0 || t1 < t0) {
        g.end = g.start;
        return g;
    }
    g.perRow = s1 - s0 + 1;
    g.rows = t1 - t0 + 1;
    g.end = g.start + g.rowBytes * (g.rows - 1) + 8 * uint64_t(g.perRow);
    g.words = uint32_t((uint64_t(d.line) * 32 * (g.rows - 1) + uint64_t(g.perRow) * (isRGBA32(d) ? 1 : 2)) / 8);
    return g;
}

// Console-order bytes of RDRAM; bytes past its end read as zero.
struct Source {
    const uint8_t *rdram;
    uint64_t size;
    // RDRAM is held with the bytes of each 32-bit word reversed, so console byte 0 is at index 3
    // and byte 5 at index 6. The bound is tested on the console address, and the XOR never leaves
    // the aligned word.
    uint8_t operator()(uint64_t address) const { return address < size ? rdram[address ^ 3] : 0; }
};

// The 8 bytes of one source word at TMEM byte `a` with the odd-row XOR `x`:
// a split load puts four of them into each half. YUV16 words hold two
// texel pairs as U, Y, V, Y. Returns the address after the word, not yet
// wrapped.
uint32_t writeWord(std::array<uint8_t, 4096> &tmem, const Source &src, uint64_t word, uint32_t a, uint32_t x,
                   Split split) {
    if (split != Split::None) {
        static constexpr uint8_t colourLow[4] = {0, 1, 4, 5}, colourHigh[4] = {2, 3, 6, 7};
        static constexpr uint8_t chroma[4] = {0, 2, 4, 6}, luma[4] = {1, 3, 5, 7};
        const uint8_t *low = split == Split::YUV16 ? chroma : colourLow;
        const uint8_t *high = split == Split::YUV16 ? luma : colourHigh;
        for (uint32_t k = 0; k < 4; k++) {
            // The XOR with 4 swaps the two 32-bit halves of a TMEM word: with a = 8 and x = 4,
            // bytes 0 to 3 land at 12 to 15. Masking with 0x7FF keeps the write in the lower half,
            // and setting 0x800 puts its partner at the same offset in the upper one.
            tmem[((a + k) ^ x) & 0x7FF] = src(word + low[k]);
            tmem[(((a + k) ^ x) & 0x7FF) | 0x800] = src(word + high[k]);
        }
        // Each half received four bytes, so the address moves by four although eight source bytes
        // were used.
        return a + 4;
    }
    for (uint32_t k = 0; k < 8; k++) {
        tmem[((a + k) ^ x) & 0xFFF] = src(word + k);
    }
    return a + 8;
}

// Where the rows of a tile or palette load begin to count: rows that a
// later row of the same load overwrites after wrapping around TMEM are
// skipped, so a large load copies at most one TMEM's worth of rows.
struct FirstRow {
    uint64_t source = 0;
    uint32_t address = 0;
    uint32_t x = 0;
    uint32_t rows = 0;
};

// Works out the state the row loop would have reached after the skipped rows: source, TMEM address
// and odd-row XOR all have to move together, or the kept rows would land shifted or with their
// words swapped.
FirstRow firstKeptRow(const LoadGeometry &g, const TileDescriptor &d, uint32_t stride, uint32_t footprint,
                      bool halves) {
    const uint32_t aligned = halves ? 0x7F8 : 0xFF8;
    FirstRow first{g.start, (uint32_t(d.tmem) * 8) & aligned, 0, g.rows};
    // Skipping is valid only when rows don't overlap their neighbours. With a stride below the
    // footprint, parts of early rows may survive, so every row is replayed. The zero test also
    // guards the division below.
    if (stride != 0 && stride >= footprint) {
        // Rounded up to the rows needed to cover TMEM once. A stride of 64 gives (64 + 4095) / 64
        // = 64 rows, so of 100 rows the first 36 are skipped, and the XOR starts at 0 because 36
        // is even.
        const uint32_t visible = (stride + (halves ? 2047 : 4095)) / stride;
        if (visible < first.rows) {
            const uint32_t skipped = first.rows - visible;
            first.source += uint64_t(skipped) * g.rowBytes;
            first.address = uint32_t((uint64_t(d.tmem) * 8 + uint64_t(skipped) * stride) & aligned);
            first.x = (skipped & 1) ? 4 : 0;
            first.rows = visible;
        }
    }
    return first;
}

// A row longer than TMEM wraps onto itself: only its last TMEM's worth of
// words (or palette entries) survives.
constexpr uint32_t RowCapacity = 512;

} // namespace

namespace {

// A tile whose texel size differs from the image's loads reinterpreted
// texels, which is legal but rarely meant.
void warnSizeMismatch(State &state, uint32_t index, const char *load, uint8_t imageSiz, uint8_t tile,
                      uint8_t tileSiz) {
    // Only developer mode pays for the formatting. The load itself goes ahead either way.
    if (tileSiz == imageSiz || !state.developerMode()) {
        return;
    }
    char text[256];
    std::snprintf(text, sizeof(text),
                  "Load Operation #%u: RDP::%s called with texture image siz %u and tile descriptor #%u "
                  "with siz %u. Pixel size mismatch might not work correctly.",
                  index, load, imageSiz, tile, tileSiz);
    state.warnIndexed(index, text);
}

} // namespace

// Records the load and its effect on framebuffer tracking, but copies no bytes; replayLoad does
// that later from the stored descriptor and image. Both are stored by value, so later changes to
// the tile or the image don't reach this load.
void RDP::loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] LoadTile %u (%u,%u)-(%u,%u)\n", tile, uls, ult, lrs, lrt);
    }
    TileDescriptor &d = tiles[tile & 7];
    // The descriptor takes the new coordinates before any rejection, so a load that is dropped
    // below still changes the tile's rectangle.
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
    // Only an inverted S range is dropped here. An inverted T range is still recorded, but its
    // geometry has no rows, so copyTileLoad returns early in both passes.
    if (lrs < uls) {
        return;
    }
    Workload &workload = state->currentWorkload();
    // Taken before the push, so it is the index this load will have in the list.
    const uint32_t index = uint32_t(workload.drawData.loadOperations.size());
    warnSizeMismatch(*state, index, "loadTile", textureImage.siz, tile & 7, d.siz);
    copyTileLoad(d, textureImage, true);
    workload.drawData.loadOperations.push_back({LoadOperation::Tile, d, textureImage, uint8_t(tile & 7), uls, ult,
                                                lrs, lrt});
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

void RDP::loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt) {
    if (logging()) {
        std::fprintf(stderr, "[rdp] LoadBlock %u uls %u ult %u lrs %u dxt %u\n", tile, uls, ult, lrs, dxt);
    }
    TileDescriptor &d = tiles[tile & 7];
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    // A block has no lower T coordinate, so this field carries dxt instead, and copyBlockLoad
    // reads it back from there.
    d.lrt = dxt;
    // Blocks ending at texel 2048 or later are dropped whole, not clamped. copyBlockLoad repeats
    // the test for itself.
    if (lrs < uls || lrs >= 2048) {
        return;
    }
    Workload &workload = state->currentWorkload();
    const uint32_t index = uint32_t(workload.drawData.loadOperations.size());
    warnSizeMismatch(*state, index, "loadBlock", textureImage.siz, tile & 7, d.siz);
    copyBlockLoad(d, textureImage, true);
    workload.drawData.loadOperations.push_back({LoadOperation::Block, d, textureImage, uint8_t(tile & 7), uls, ult,
                                                lrs, dxt});
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

// Has no early return, so even an inverted range is added to the list; copyTLUTLoad then does
// nothing for it.
void RDP::loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor &d = tiles[tile & 7];
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
    Workload &workload = state->currentWorkload();
    const uint32_t index = uint32_t(workload.drawData.loadOperations.size());
    if (state->developerMode()) {
        char text[256];
        if (textureImage.siz != 2) {
            std::snprintf(text, sizeof(text),
                          "Load Operation #%u: RDP::loadTLUT called with incorrect texture image siz %u. Loading "
                          "TLUTs that don't use 16-bit formats might not work correctly.",
                          index, textureImage.siz);
            state->warnIndexed(index, text);
        }
        if (d.siz != 0) {
            std::snprintf(text, sizeof(text),
                          "Load Operation #%u: RDP::loadTLUT called with incorrect tile descriptor #%u with siz %u. "
                          "Loading TLUTs that don't use 4-bit formats as their tile size might not work correctly.",
                          index, tile & 7, d.siz);
            state->warnIndexed(index, text);
        }
    }
    copyTLUTLoad(d, textureImage, true);
    workload.drawData.loadOperations.push_back({LoadOperation::Palette, d, textureImage, uint8_t(tile & 7), uls, ult,
                                                lrs, lrt});
    state->updateDrawStatusAttribute(DrawAttributeTexture);
}

void RDP::replayLoad(const LoadOperation &load) {
    // Remembers the latest load by its starting TMEM word, so a later load at the same word
    // replaces this entry. The mask keeps the index within 512 words.
    loadsByTMEMWord[load.tile.tmem & 0x1FF] = load;
    switch (load.type) {
    case LoadOperation::Tile:
        copyTileLoad(load.tile, load.textureImage, false);
        break;
    case LoadOperation::Block:
        copyBlockLoad(load.tile, load.textureImage, false);
        break;
    case LoadOperation::Palette:
        copyTLUTLoad(load.tile, load.textureImage, false);
        break;
    default:
        break;
    }
}

// Runs twice per load with the same geometry: with bookkeeping on while recording, to update
// framebuffer tracking, and with it off during replay, to write the bytes. One call never does
// both.
void RDP::copyTileLoad(const TileDescriptor &d, const TextureImage &image, bool bookkeeping) {
    const LoadGeometry g = tileGeometry(d, image);
    const bool rgba32 = isRGBA32(d);
    if (bookkeeping) {
        if (g.rows == 0) {
            return;
        }
        // A 32-bit load fills both halves at the same offsets, so its word range wraps at 256
        // words instead of 512.
        const uint32_t mask = rgba32 ? 255 : 511;
        checkLoadAgainstFramebuffer(toAddress(g.start), toAddress(g.end));
        // The discard must come before the new record, since run afterwards it would cover the
        // very range just recorded.
        state->framebufferManager.discardTMEMRange(d.tmem, g.words, mask);
        recordFramebufferLoad(d.tmem, g.words, mask, toAddress(g.start), toAddress(g.end),
                              uint32_t(d.line) << (4 + (rgba32 ? 1 : 0) - (d.siz & 3)), g.rows, rgba32, true);
        return;
    }
    if (g.rows == 0) {
        return;
    }
    // The copy into TMEM: split loads wrap inside each half.
    const Split split = splitOf(d);
    const bool halves = split != Split::None;
    const Source src{state->rdram, state->rdramSize};
    const uint32_t aligned = halves ? 0x7F8 : 0xFF8;
    const uint32_t wrap = halves ? 0x7FF : 0xFFF;
    const uint32_t stride = uint32_t(d.line) * 8;
    FirstRow row = firstKeptRow(g, d, stride, g.perRow * (halves ? 4u : 8u), halves);
    // With 600 words in a row the copy starts at word 88. The TMEM address below skips the same 88
    // words, so the last 512 land where a full copy would leave them.
    const uint32_t first = g.perRow > RowCapacity ? g.perRow - RowCapacity : 0;
    for (uint32_t r = 0; r < row.rows; r++) {
        uint32_t a = uint32_t((row.address + uint64_t(first) * (halves ? 4 : 8)) & wrap);
        for (uint32_t j = first; j < g.perRow; j++) {
            a = writeWord(tmemData, src, row.source + 8 * uint64_t(j), a, row.x, split) & wrap;
        }
        row.source += g.rowBytes;
        row.address = (row.address + stride) & aligned;
        // Odd rows are stored with their 32-bit halves swapped, so the XOR flips after each row,
        // starting from the value firstKeptRow chose.
        row.x ^= 4;
    }
}

void RDP::copyBlockLoad(const TileDescriptor &d, const TextureImage &image, bool bookkeeping) {
    if (d.lrs < d.uls || d.lrs >= 2048) {
        return;
    }
    const LoadGeometry g = blockGeometry(d, image);
    const bool rgba32 = isRGBA32(d);
    if (bookkeeping) {
        const uint32_t mask = rgba32 ? 255 : 511;
        checkLoadAgainstFramebuffer(toAddress(g.start), toAddress(g.end));
        state->framebufferManager.discardTMEMRange(d.tmem, g.words, mask);
        // Zero width and height with tryTileCopy off: a block has no rectangle to find in the
        // framebuffer, so just the plain TMEM record is made.
        recordFramebufferLoad(d.tmem, g.words, mask, toAddress(g.start), toAddress(g.end), 0, 0, rgba32, false);
        return;
    }
    const Split split = splitOf(d);
    const bool halves = split != Split::None;
    const Source src{state->rdram, state->rdramSize};
    const uint32_t wrap = halves ? 0x7FF : 0xFFF;
    const uint32_t stride = uint32_t(d.line) * 8;
    const uint32_t dxt = d.lrt;
    uint32_t a = (uint32_t(d.tmem) * 8) & (halves ? 0x7F8 : 0xFF8);
    uint32_t x = 0;
    uint32_t accumulator = 0;
    for (uint32_t j = 0; j < g.perRow; j++) {
        a = writeWord(tmemData, src, g.start + 8 * uint64_t(j), a, x, split);
        // Row changes come from this counter, where 2048 stands for one row. With dxt 256, the
        // eighth word brings it to 2048, which flips the swap and adds the stride. With dxt 0 no
        // row ever ends.
        accumulator += dxt;
        // A loop, since a dxt above 2048 can cross several rows in one word: 4096 flips the swap
        // twice, which cancels out, and adds the stride twice.
        while (accumulator >= 2048) {
            accumulator -= 2048;
            x ^= 4;
            a += stride;
        }
        a &= wrap;
    }
}

void RDP::copyTLUTLoad(const TileDescriptor &d, const TextureImage &image, bool bookkeeping) {
    const LoadGeometry g = paletteGeometry(d, image);
    const bool rgba32 = isRGBA32(d);
    if (bookkeeping) {
        if (g.rows == 0) {
            return;
        }
        const uint32_t mask = rgba32 ? 255 : 511;
        const uint32_t start = toAddress(g.start), end = toAddress(g.end);
        checkLoadAgainstFramebuffer(start, end);
        FramebufferManager &manager = state->framebufferManager;
        manager.discardTMEMRange(d.tmem, g.words, mask);
        Framebuffer *fb = manager.findMostRecentContaining(start, end);
        if (fb != nullptr && state->copyWithGPU()) {
            const uint64_t imageEnd = fb->address + uint64_t(fb->imageRowBytes(fb->width)) * fb->height;
            // Half-open ranges overlap when each starts before the other ends, so a load that only
            // touches the image's last byte boundary doesn't count.
            const bool overlap = start < imageEnd && fb->address < end;
            manager.recordTMEMLoad(fb->address, d.tmem, std::min<uint32_t>(g.words, 512), mask, rgba32, overlap,
                                   nullptr);
        }
        return;
    }
    if (g.rows == 0) {
        return;
    }
    const Source src{state->rdram, state->rdramSize};
    const uint32_t aligned = rgba32 ? 0x7F8 : 0xFF8;
    const uint32_t stride = uint32_t(d.line) * 32;
    FirstRow row = firstKeptRow(g, d, stride, g.perRow * (rgba32 ? 4u : 8u), rgba32);
    const uint32_t first = g.perRow > RowCapacity ? g.perRow - RowCapacity : 0;
    for (uint32_t r = 0; r < row.rows; r++) {
        uint32_t a = uint32_t((row.address + uint64_t(first) * (rgba32 ? 4 : 8)) & (rgba32 ? 0x7FF : 0xFFF));
        for (uint32_t j = first; j < g.perRow; j++) {
            // Entries are two bytes apart in RDRAM, but each fills eight bytes of TMEM: sixteen
            // entries read 32 bytes and write 128.
            const uint8_t p = src(row.source + 2 * uint64_t(j)), q = src(row.source + 2 * uint64_t(j) + 1);
            if (rgba32) {
                for (uint32_t k = 0; k < 4; k++) {
                    const uint32_t at = ((a + k) ^ row.x) & 0x7FF;
                    // Two copies of the entry go to each half, four in all, so the address
                    // advances by four.
                    tmemData[at] = tmemData[at | 0x800] = (k & 1) ? q : p;
                }
                a = (a + 4) & 0x7FF;
            } else {
                for (uint32_t k = 0; k < 4; k++) {
                    // Four copies side by side, high byte first. Every 16-bit lane of the TMEM
                    // word then holds the same entry.
                    tmemData[((a + 2 * k) ^ row.x) & 0xFFF] = p;
                    tmemData[((a + 2 * k + 1) ^ row.x) & 0xFFF] = q;
                }
                a = (a + 8) & 0xFFF;
            }
        }
        row.source += g.rowBytes;
        row.address = (row.address + stride) & aligned;
        row.x ^= 4;
    }
}

void RDP::recordFramebufferLoad(uint32_t tmemStart, uint32_t wordCount, uint32_t mask, uint32_t sourceStart,
                                uint32_t sourceEnd, uint32_t rowWidth, uint32_t rowCount, bool rgba32,
                                bool tryTileCopy) {
    FramebufferManager &manager = state->framebufferManager;
    Framebuffer *fb = manager.findMostRecentContaining(sourceStart, sourceEnd);
    // Without a framebuffer behind the source, or without GPU copies, nothing is recorded and the
    // load relies on the RDRAM bytes alone.
    if (fb == nullptr || !state->copyWithGPU()) {
        return;
    }
    FramebufferTile rect;
    const bool found =
        tryTileCopy && manager.rectFromAddressRange(*fb, sourceStart, sourceEnd, rowWidth, rowCount, rect);
    const uint64_t imageEnd = fb->address + uint64_t(fb->imageRowBytes(fb->width)) * fb->height;
    const bool overlap = sourceStart < imageEnd && fb->address < sourceEnd;
    const uint32_t count = std::min<uint32_t>(wordCount, 512);
    if (!found) {
        manager.recordTMEMLoad(fb->address, tmemStart, count, mask, rgba32, overlap, nullptr);
        return;
    }
    // The indices of the records made here come back in newTMEMLoadRecords, so the loop at the end
    // can attach the tile copy to exactly these.
    manager.recordTMEMLoad(fb->address, tmemStart, count, mask, rgba32, overlap, &newTMEMLoadRecords);
    // Cached copies hold only for the frame and framebuffer contents they were made from. If
    // either has moved on, the cache is emptied and stamped again before the lookup, so a stale id
    // can't be reused.
    if (fb->tileCopiesFrameMarker != manager.currentFrameMarker() ||
        fb->tileCopiesModificationTime != fb->modificationTime) {
        fb->tileCopies.clear();
        fb->tileCopiesFrameMarker = manager.currentFrameMarker();
        fb->tileCopiesModificationTime = fb->modificationTime;
    }
    const uint64_t key = rect.hash();
    uint64_t id;
    auto known = fb->tileCopies.find(key);
    if (known != fb->tileCopies.end()) {
        id = known->second;
    } else {
        id = manager.findTileCopyId(rect.right - rect.left, rect.bottom - rect.top);
        if (id == 0) {
            // Every tile copy is taken in this frame: the load stays plain
            // RDRAM data.
            return;
        }
        FramebufferOperation operation;
        FramebufferManager::makeTileCopyOperation(operation, id, rect);
        // Queued only when the rectangle is new to the cache. A second load of the same rectangle
        // in the same state takes the stored id and adds no operation.
        state->pendingFramebufferOperations.push_back(operation);
        fb->tileCopies[key] = id;
    }
    for (uint32_t index : newTMEMLoadRecords) {
        manager.tmemLoads[index].tile = rect;
        manager.tmemLoads[index].tileCopyId = id;
    }
}

// Asks whether the current texture image, read through this tile, would map to a framebuffer
// rectangle. It creates no TMEM record and no tile copy.
bool RDP::textureImageInFramebuffer(uint8_t tile, int32_t uls, int32_t ult, int32_t lrs, int32_t lrt) {
    if (lrs < uls || lrt < ult || uls < 0 || ult < 0 || !state->copyWithGPU()) {
        return false;
    }
    // A copy, so the query leaves the live tile's coordinates alone.
    TileDescriptor d = tiles[tile & 7];
    // Clamped because a bare cast to 16 bits would wrap: 65540 would become 4 and describe a
    // different, smaller region. Negative values were refused above.
    d.uls = uint16_t(std::min(uls, 0xFFFF));
    d.ult = uint16_t(std::min(ult, 0xFFFF));
    d.lrs = uint16_t(std::min(lrs, 0xFFFF));
    d.lrt = uint16_t(std::min(lrt, 0xFFFF));
    const LoadGeometry g = tileGeometry(d, textureImage);
    if (g.rows == 0) {
        return false;
    }
    const uint32_t start = toAddress(g.start), end = toAddress(g.end);
    checkLoadAgainstFramebuffer(start, end);
    Framebuffer *fb = state->framebufferManager.findMostRecentContaining(start, end);
    if (fb == nullptr) {
        return false;
    }
    FramebufferTile rect;
    const bool rgba32 = isRGBA32(d);
    return state->framebufferManager.rectFromAddressRange(
        *fb, start, end, uint32_t(d.line) << (4 + (rgba32 ? 1 : 0) - (d.siz & 3)), g.rows, rect);
}

// Hashes the texels in RDRAM plus the four extra values, and returns whether the texture cache has
// a replacement for the result. The early returns leave hash untouched; past them it is written
// even when the answer is false.
bool RDP::hashTextureRegion(uint8_t tile, int32_t uls, int32_t ult, int32_t lrs, int32_t lrt, uint8_t a, uint8_t b,
                            uint16_t c, uint16_t d, uint64_t &hash) {
    if ((lrs & 0xFFFF) < (uls & 0xFFFF)) {
        return false;
    }
    const uint32_t s0 = (uint32_t(uls) >> 2) & 0x3FFF, s1 = (uint32_t(lrs) >> 2) & 0x3FFF;
    const uint32_t t0 = (uint32_t(ult) >> 2) & 0x3FFF, t1 = (uint32_t(lrt) >> 2) & 0x3FFF;
    // An inverted T range has no rows; its length would wrap and the hash
    // would read far past RDRAM.
    if (t1 < t0 || s1 < s0) {
        return false;
    }
    const TextureImage &image = textureImage;
    const uint32_t t = tiles[tile & 7].siz & 3;
    const uint64_t rowBytes = (uint64_t(image.width) << image.siz) >> 1;
    const uint64_t start = image.address + ((uint64_t(s0) << image.siz) >> 1) + rowBytes * t0;
    // One run from the first texel to the last word of the last row, including any gap between
    // rows. For 32 by 32 texels at siz 2 in an image 32 wide: 7 * 8 + 64 * 31 + 8 = 2048 bytes.
    uint64_t length = (uint64_t((s1 - s0) >> (4 - t)) * 8) + rowBytes * (t1 - t0) + 8;
    const uint64_t size = state->rdramSize;
    // Cut at the end of RDRAM. A region starting beyond it has length 0, so the hash then covers
    // the trailer alone.
    length = start >= size ? 0 : std::min(length, size - start);
    XXH3_state_t stream;
    XXH3_64bits_reset(&stream);
    XXH3_64bits_update(&stream, length != 0 ? state->rdram + start : state->rdram, size_t(length));
    // The 16-bit values are split low byte first by hand, so the hash doesn't depend on the host's
    // byte order.
    const uint8_t trailer[6] = {a, b, uint8_t(c), uint8_t(c >> 8), uint8_t(d), uint8_t(d >> 8)};
    XXH3_64bits_update(&stream, trailer, sizeof(trailer));
    hash = XXH3_64bits_digest(&stream);
    return state->core.textureCache != nullptr && state->core.textureCache->hasReplacement(hash);
}

} // namespace Tarq
