#include "tarq/texture_cache.h"

#include <algorithm>
#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Tarq {

struct TMEMHashContext {
    const uint8_t *tmem = nullptr;
    XXH3_state_t *state = nullptr;
    const TileDescriptor *tile = nullptr;
    uint32_t wrapSize = 4096;
    uint32_t version = TextureCache::HashVersion;
    bool tlut = false;
    bool marking = false;
    // Entry e is sampled by a hashed texel byte: one byte each, so marking
    // is a plain store per texel byte; folded into a mask at the end.
    uint8_t paletteUsed[256] = {};
    // Small pieces (rows, palette entries) are gathered here and streamed
    // in large ones: the per-call cost of the stream dominates short rows.
    uint32_t staged = 0;
    uint8_t stage[2048];
};

namespace {

void flush(TMEMHashContext &c) {
    if (c.staged != 0) {
        XXH3_64bits_update(c.state, c.stage, c.staged);
        c.staged = 0;
    }
}

void feed(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    if (length >= sizeof(c.stage)) {
        flush(c);
        XXH3_64bits_update(c.state, bytes, length);
        return;
    }
    if (c.staged + length > sizeof(c.stage)) {
        flush(c);
    }
    std::memcpy(c.stage + c.staged, bytes, length);
    c.staged += length;
}

void hashBytes(TMEMHashContext &c, uint32_t address, uint32_t length) {
    if (length == 0) {
        return;
    }
    const uint8_t *bytes = c.tmem + address;
    feed(c, bytes, length);
    if (c.marking) {
        if ((c.tile->siz & 3) == 0) {
            for (uint32_t i = 0; i < length; i++) {
                c.paletteUsed[bytes[i] & 15] = 1;
                c.paletteUsed[bytes[i] >> 4] = 1;
            }
        } else {
            for (uint32_t i = 0; i < length; i++) {
                c.paletteUsed[bytes[i]] = 1;
            }
        }
    }
}

// The bytes of the `count` palette entries from `start` whose use flags
// start at `used`: one piece when all are used, else each used entry in
// order; both feed the same stream.
void hashPaletteGroup(TMEMHashContext &c, uint32_t start, const uint8_t *used, uint32_t count) {
    uint32_t all = 1;
    for (uint32_t e = 0; e < count; e++) {
        all &= used[e];
    }
    if (all != 0) {
        feed(c, c.tmem + start, count * 8);
        return;
    }
    for (uint32_t e = 0; e < count; e++) {
        if (used[e] != 0) {
            feed(c, c.tmem + start + e * 8, 8);
        }
    }
}

} // namespace

void TextureCache::hashTMEMRange(TMEMHashContext &c, uint32_t start, uint32_t offset, uint32_t length, bool oddRow) {
    // Every address is offset | start with start inside the wrap size and
    // offset 0 or 2048 (then the wrap size is 2048): nothing leaves TMEM.
    uint32_t s = start & (c.wrapSize - 1);
    uint32_t n = length;
    if (uint64_t(s) + n > c.wrapSize) {
        const uint32_t first = c.wrapSize - s;
        hashBytes(c, offset | s, first);
        // The rest restarts at the bottom and stops short of where the
        // range began, so no byte is hashed twice.
        n = std::min(n - first, s);
        s = 0;
    }
    if (oddRow && c.version >= 4) {
        // Odd rows keep the two halves of every 8-byte word swapped: the
        // partial last word is read from where its bytes really are. Rows
        // start on whole words, so s' + 8 stays inside the wrap size.
        const uint32_t whole = n & ~7u;
        hashBytes(c, offset | s, whole);
        const uint32_t last = s + whole, k = n & 7;
        if (k > 4) {
            hashBytes(c, offset | last, k - 4);
            hashBytes(c, offset | (last + 4), 4);
        } else if (k > 0) {
            hashBytes(c, offset | (last + 4), k);
        }
        return;
    }
    hashBytes(c, offset | s, n);
}

uint64_t TextureCache::hashTMEM(const uint8_t *tmem, const TileDescriptor &tile, uint16_t width, uint16_t height,
                                uint32_t tlut, uint32_t version) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    TMEMHashContext c;
    c.tmem = tmem;
    c.state = &state;
    c.tile = &tile;
    c.version = version;
    c.tlut = tlut != 0;
    c.marking = c.tlut && version >= 5;
    const uint32_t siz = tile.siz & 3;
    const bool rgba32 = tile.fmt == 0 && siz == 3;
    const bool half = rgba32 || (c.tlut && version >= 3);
    c.wrapSize = half ? 2048 : 4096;
    const uint32_t mask = c.wrapSize - 1;
    const uint32_t shift = rgba32 ? 2 : siz;
    const uint32_t rowBytes = std::max<uint32_t>((uint32_t(width) << shift) / 2, 1);
    const uint32_t stride = uint32_t(tile.line) * 8;
    const uint32_t start = (uint32_t(tile.tmem) * 8) & mask;
    const uint32_t passes = rgba32 ? 2 : 1;
    if (version >= 2 && stride > rowBytes) {
        for (uint32_t pass = 0; pass < passes; pass++) {
            for (uint32_t r = 0; r < height; r++) {
                hashTMEMRange(c, (start + r * stride) & mask, pass * 2048, rowBytes, (r & 1) != 0);
            }
        }
    } else {
        // Unsigned 32-bit like the rows' own arithmetic: height 0 leaves
        // rowBytes - stride, and the wrap bounds whatever it comes to.
        const uint32_t length = stride * uint32_t(height - 1) + rowBytes;
        for (uint32_t pass = 0; pass < passes; pass++) {
            hashTMEMRange(c, start, pass * 2048, length, false);
        }
    }
    if (c.tlut) {
        const uint32_t paletteStart = siz == 0 ? 2048 + uint32_t(tile.palette & 15) * 128 : 2048;
        if (version < 5) {
            feed(c, tmem + paletteStart, siz == 0 ? 128 : 2048);
        } else if (siz == 0) {
            hashPaletteGroup(c, paletteStart, c.paletteUsed, 16);
        } else {
            for (uint32_t g = 0; g < 4; g++) {
                hashPaletteGroup(c, paletteStart + g * 512, c.paletteUsed + g * 64, 64);
            }
        }
    }
    uint8_t trailer[12];
    const uint16_t line = tile.line;
    __builtin_memcpy(trailer, &width, 2);
    __builtin_memcpy(trailer + 2, &height, 2);
    __builtin_memcpy(trailer + 4, &tlut, 4);
    __builtin_memcpy(trailer + 8, &line, 2);
    trailer[10] = tile.siz;
    trailer[11] = tile.fmt;
    feed(c, trailer, sizeof(trailer));
    flush(c);
    return XXH3_64bits_digest(&state);
}

} // namespace Tarq
