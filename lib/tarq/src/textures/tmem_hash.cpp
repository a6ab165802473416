#include "tarq/texture_cache.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace Tarq {

struct TMEMHashContext {
    const uint8_t *tmem = nullptr;
    // Made only for long pieces or when the short ones outgrow the stage;
    // else the stage is hashed in one call, which gives the same value as
    // streaming it without the stream's set-up and per-call costs.
    XXH3_state_t *state = nullptr;
    XXH3_state_t stateStorage;
    const TileDescriptor *tile = nullptr;
    uint32_t wrapSize = 4096;
    uint32_t version = TextureCache::HashVersion;
    bool tlut = false;
    bool marking = false;
    // Entry e is sampled by a hashed texel byte: one byte each, so marking
    // is a plain store per texel byte; folded into a mask at the end.
    uint8_t paletteUsed[256] = {};
    // Short pieces (rows, palette entries, the trailer) are gathered here;
    // a tile of short rows alone is hashed in one call.
    uint32_t staged = 0;
    uint8_t stage[4096];
};

namespace {

void flush(TMEMHashContext &c) {
    if (c.state == nullptr) {
        c.state = &c.stateStorage;
        XXH3_64bits_reset(c.state);
    }
    XXH3_64bits_update(c.state, c.stage, c.staged);
    c.staged = 0;
}

uint64_t digest(TMEMHashContext &c) {
    if (c.state == nullptr) {
        return XXH3_64bits(c.stage, c.staged);
    }
    flush(c);
    return XXH3_64bits_digest(c.state);
}

// Rows are short and many: copying them in 16-byte pieces (over-reading
// none of the source) beats a library call per row.
inline void copyShort(uint8_t *to, const uint8_t *from, uint32_t length) {
    while (length >= 16) {
        std::memcpy(to, from, 16);
        to += 16, from += 16, length -= 16;
    }
    if (length >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    } else {
        for (uint32_t i = 0; i < length; i++) {
            to[i] = from[i];
        }
    }
}

inline __attribute__((always_inline)) void feed(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    if (length <= 256) {
        if (c.staged + length > sizeof(c.stage)) {
            flush(c);
        }
        if (length <= 64) {
            copyShort(c.stage + c.staged, bytes, length);
        } else {
            std::memcpy(c.stage + c.staged, bytes, length);
        }
        c.staged += length;
        return;
    }
    // Long pieces go to the stream as they are: copying them costs about
    // what the stream saves.
    if (c.staged != 0 || c.state == nullptr) {
        flush(c);
    }
    XXH3_64bits_update(c.state, bytes, length);
}

// Flags the palette entries the texel bytes sample. The stores do not
// depend on each other, so unrolled the loop runs at the store rate.
void markPalette(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    uint8_t *used = c.paletteUsed;
    if ((c.tile->siz & 3) == 0) {
#pragma GCC unroll 8
        for (uint32_t i = 0; i < length; i++) {
            used[bytes[i] & 15] = 1;
            used[bytes[i] >> 4] = 1;
        }
    } else {
#pragma GCC unroll 8
        for (uint32_t i = 0; i < length; i++) {
            used[bytes[i]] = 1;
        }
    }
}

void hashBytes(TMEMHashContext &c, uint32_t address, uint32_t length) {
    if (length == 0) {
        return;
    }
    const uint8_t *bytes = c.tmem + address;
    feed(c, bytes, length);
    if (c.marking) {
        markPalette(c, bytes, length);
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
    TMEMHashContext c;
    c.tmem = tmem;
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
        // Short rows of whole words read the same bytes on odd rows too:
        // when all of them fit the stage they are copied straight into it,
        // and only a row that wraps takes the general path (whose pieces,
        // no longer than a row, are staged too).
        const bool wholeWords = (rowBytes & 7) == 0 || version < 4;
        const uint64_t total = uint64_t(passes) * height * rowBytes;
        if (wholeWords && rowBytes % 16 == 0 && rowBytes <= 256 && total + 12 <= sizeof(c.stage)) {
            const uint32_t wrapSize = c.wrapSize;
            for (uint32_t pass = 0; pass < passes; pass++) {
                const uint8_t *half = tmem + pass * 2048;
                uint32_t s = start;
                for (uint32_t r = 0; r < height; r++, s = (s + stride) & mask) {
                    if (s + rowBytes > wrapSize) {
                        hashTMEMRange(c, s, pass * 2048, rowBytes, (r & 1) != 0);
                        continue;
                    }
                    uint8_t *to = c.stage + c.staged;
                    for (uint32_t k = 0; k < rowBytes; k += 16) {
                        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(half + s + k));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k), v);
                    }
                    c.staged += rowBytes;
                }
            }
            // Nothing was flushed: the stage holds exactly the texel bytes.
            if (c.marking) {
                markPalette(c, c.stage, c.staged);
            }
        } else {
            for (uint32_t pass = 0; pass < passes; pass++) {
                for (uint32_t r = 0; r < height; r++) {
                    hashTMEMRange(c, (start + r * stride) & mask, pass * 2048, rowBytes, (r & 1) != 0);
                }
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
    return digest(c);
}

} // namespace Tarq
