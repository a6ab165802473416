#include "tarq/texture_cache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include <emmintrin.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "tarq/xxh3_stripes.h"

namespace Tarq {

namespace {

const uint8_t *defaultSecret() {
    static const std::array<uint8_t, Xxh3::SecretSize> secret = Xxh3::defaultSecret();
    return secret.data();
}

const Xxh3::Accumulate accumulate = Xxh3::accumulator();
const Xxh3::AccumulateRows accumulateTwoRows = Xxh3::rowAccumulator<2>();
const Xxh3::AccumulateRows accumulateFourRows = Xxh3::rowAccumulator<4>();

} // namespace

// XXH3-64 of the pieces fed to it, as if they were one input. Pieces are
// read where they lie, stripe by stripe: only what ends a piece short of a
// stripe is copied, so nothing is staged twice.
struct TMEMHashContext {
    const uint8_t *tmem = nullptr;
    const TileDescriptor *tile = nullptr;
    uint32_t wrapSize = 4096;
    uint32_t version = TextureCache::HashVersion;
    bool tlut = false;
    bool marking = false;
    // Entry e is sampled by a hashed texel byte: one byte each, so marking
    // is a plain store per texel byte; folded into a mask at the end.
    uint8_t paletteUsed[256];
    // The same flags as bits (entry e: bit e % 64 of word e / 64), from
    // the vector form; the two sets are joined at the end.
    uint64_t paletteSeen[4];
    const uint8_t *secret = defaultSecret();
    Xxh3::Accumulators acc = Xxh3::initialAccumulators();
    uint64_t total = 0;
    // Stripes folded into the block in progress.
    uint32_t blockStripes = 0;
    // Bytes not folded yet: all of them while the input may still be short
    // (240 bytes or less), then what follows the last stripe folded. The
    // last byte is never folded before the end, which folds it with the
    // last stripe's own secret.
    uint32_t buffered = 0;
    // Filled up to `BufferFill`; a row may end up to a stripe past it.
    static constexpr uint32_t BufferFill = 256;
    alignas(64) uint8_t buffer[BufferFill + 64];
    // The 64 bytes folded last: the start of the last stripe when fewer
    // than 64 are buffered at the end.
    uint8_t folded[64];
};

namespace {

// `count` stripes from `input`, scrambling at the end of every block.
inline void fold(TMEMHashContext &c, const uint8_t *input, uint32_t count) {
    while (count != 0) {
        const uint32_t take = std::min(count, Xxh3::StripesPerBlock - c.blockStripes);
        accumulate(c.acc.data(), input, c.secret + 8 * c.blockStripes, take);
        c.blockStripes += take;
        input += size_t(take) * Xxh3::StripeLength;
        count -= take;
        if (c.blockStripes == Xxh3::StripesPerBlock) {
            Xxh3::scramble(c.acc.data(), c.secret + Xxh3::SecretSize - Xxh3::StripeLength);
            c.blockStripes = 0;
        }
    }
}

// `count` stripes of `rows` rows each (2 or 4), `stride` apart from
// `first`, folded where they lie; the block scrambles as in `fold`.
inline void foldRows(TMEMHashContext &c, const uint8_t *first, uint32_t stride, uint32_t rows, uint32_t count) {
    const Xxh3::AccumulateRows accumulateRows = rows == 2 ? accumulateTwoRows : accumulateFourRows;
    while (count != 0) {
        const uint32_t take = std::min(count, Xxh3::StripesPerBlock - c.blockStripes);
        accumulateRows(c.acc.data(), first, stride, c.secret + 8 * c.blockStripes, take);
        c.blockStripes += take;
        first += size_t(take) * rows * stride;
        count -= take;
        if (c.blockStripes == Xxh3::StripesPerBlock) {
            Xxh3::scramble(c.acc.data(), c.secret + Xxh3::SecretSize - Xxh3::StripeLength);
            c.blockStripes = 0;
        }
    }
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

inline void copyStripe(uint8_t *to, const uint8_t *from) {
    for (uint32_t k = 0; k < Xxh3::StripeLength; k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
    }
}

// More bytes follow, so every whole stripe of the buffer folds; what is
// left (less than a stripe) moves to its front.
inline void flushBuffer(TMEMHashContext &c) {
    const uint32_t stripes = c.buffered / Xxh3::StripeLength;
    if (stripes == 0) {
        return;
    }
    fold(c, c.buffer, stripes);
    copyStripe(c.folded, c.buffer + (stripes - 1) * Xxh3::StripeLength);
    // A whole stripe is moved: the buffer holds it, and the bytes past the
    // fill are never read.
    copyStripe(c.buffer, c.buffer + stripes * Xxh3::StripeLength);
    c.buffered -= stripes * Xxh3::StripeLength;
}

// A piece the buffer cannot take: the buffer folds, then the piece's whole
// stripes but the one holding its last byte fold where they lie.
__attribute__((noinline)) void feedLong(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    flushBuffer(c);
    if (c.buffered + length <= TMEMHashContext::BufferFill) {
        std::memcpy(c.buffer + c.buffered, bytes, length);
        c.buffered += length;
        return;
    }
    if (c.buffered != 0) {
        const uint32_t take = Xxh3::StripeLength - c.buffered;
        copyShort(c.buffer + c.buffered, bytes, take);
        bytes += take, length -= take;
        fold(c, c.buffer, 1);
        copyStripe(c.folded, c.buffer);
        c.buffered = 0;
    }
    const uint32_t stripes = (length - 1) / Xxh3::StripeLength;
    const uint32_t run = stripes * Xxh3::StripeLength;
    if (stripes != 0) {
        fold(c, bytes, stripes);
        copyStripe(c.folded, bytes + run - Xxh3::StripeLength);
    }
    copyShort(c.buffer, bytes + run, length - run);
    c.buffered = length - run;
}

inline __attribute__((always_inline)) void feed(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    c.total += length;
    if (c.buffered + length > TMEMHashContext::BufferFill) {
        feedLong(c, bytes, length);
    } else if (length <= 64) {
        copyShort(c.buffer + c.buffered, bytes, length);
        c.buffered += length;
    } else {
        std::memcpy(c.buffer + c.buffered, bytes, length);
        c.buffered += length;
    }
}

uint64_t digest(TMEMHashContext &c) {
    if (c.total <= Xxh3::MidSizeMax) {
        return XXH3_64bits(c.buffer, size_t(c.total));
    }
    fold(c, c.buffer, (c.buffered - 1) / Xxh3::StripeLength);
    uint8_t stripe[Xxh3::StripeLength];
    const uint8_t *last = c.buffer + c.buffered - Xxh3::StripeLength;
    if (c.buffered < Xxh3::StripeLength) {
        const uint32_t before = Xxh3::StripeLength - c.buffered;
        std::memcpy(stripe, c.folded + c.buffered, before);
        std::memcpy(stripe + before, c.buffer, c.buffered);
        last = stripe;
    }
    return Xxh3::finish(c.acc, last, c.total, c.secret, accumulate);
}

// Flags the entries of 8-bit texel bytes one store each. The stores do not
// depend on each other; the bytes are read a word at a time, which leaves
// the loop bound by the stores alone.
void markEightBitEntries(uint8_t *used, const uint8_t *bytes, uint32_t length) {
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 64; k += 8) {
            used[(word >> k) & 255] = 1;
        }
    }
    for (; i < length; i++) {
        used[bytes[i]] = 1;
    }
}

#if defined(__x86_64__)
// The same for a long run, in 256-bit vectors. A texture's bytes sample the
// same entries over and over: once the first bytes (the lead) are flagged,
// nearly every later vector samples only flagged entries, which a table
// lookup per byte confirms; the rare bytes of entries not flagged yet set
// their bits in `seen` (entry e: bit e % 64 of word e / 64).
constexpr uint32_t Lead = 512;

__attribute__((target("avx2"), always_inline)) inline __m256i unflagged(__m256i texels, __m256i below, __m256i above) {
    const __m256i lowFour = _mm256_set1_epi8(15), lowThree = _mm256_set1_epi8(7);
    const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                           32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // The byte of the flags that holds the entry's own, from the table of
    // entries 0-127 or of 128-255 as the top bit says.
    const __m256i at = _mm256_and_si256(_mm256_srli_epi16(texels, 3), lowFour);
    const __m256i flags = _mm256_blendv_epi8(_mm256_shuffle_epi8(below, at), _mm256_shuffle_epi8(above, at), texels);
    const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(texels, lowThree));
    return _mm256_andnot_si256(flags, bit);
}

// The entries of the texels in `lanes` of the block at `at` join `seen`;
// returns how many lanes.
inline uint32_t flagLanes(uint64_t *seen, const uint8_t *at, uint64_t lanes) {
    const uint32_t count = uint32_t(__builtin_popcountll(lanes));
    for (; lanes != 0; lanes &= lanes - 1) {
        const uint32_t b = at[__builtin_ctzll(lanes)];
        seen[b >> 6] |= uint64_t(1) << (b & 63);
    }
    return count;
}

// Lanes flagged in `missing`; returns how many.
__attribute__((target("avx2"), always_inline)) inline uint32_t flagNew(uint64_t *seen, const uint8_t *bytes, __m256i missing) {
    return flagLanes(seen, bytes, ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(missing, _mm256_setzero_si256()))));
}

// The 256 flags, 16 bytes a half, in both 128-bit lanes of the lookups.
__attribute__((target("avx2"), always_inline)) inline void flagTables(const uint64_t *seen, __m256i &below, __m256i &above) {
    below = _mm256_set_epi64x(int64_t(seen[1]), int64_t(seen[0]), int64_t(seen[1]), int64_t(seen[0]));
    above = _mm256_set_epi64x(int64_t(seen[3]), int64_t(seen[2]), int64_t(seen[3]), int64_t(seen[2]));
}

// Bytes flagged one each in `used` join `seen`.
__attribute__((target("avx2"))) void joinFlags(uint64_t *seen, const uint8_t *used) {
    for (uint32_t w = 0; w < 4; w++) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(used + 64 * w));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(used + 64 * w + 32));
        seen[w] |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(low, 7)))) |
                   uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_slli_epi16(high, 7)))) << 32;
    }
}

// The bits of the lanes of `low` in bits 0-7, of `high` in bits 8-15.
__attribute__((target("avx2"), always_inline)) inline uint32_t foldTwo(__m256i low, __m256i high) {
    const __m128i a = _mm_or_si128(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
    const __m128i b = _mm_or_si128(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
    __m128i x = _mm_or_si128(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    x = _mm_or_si128(x, _mm_srli_epi64(x, 32));
    x = _mm_or_si128(x, _mm_srli_epi64(x, 16));
    x = _mm_or_si128(x, _mm_srli_epi64(x, 8));
    return uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi8(x, _mm_cvtsi32_si128(0x0800)))) & 0xFFFF;
}

// The entries of the lead's `Lead` bytes into `seen`, with no store per
// byte: one pass finds which high nibbles occur and keeps each byte's low
// nibble as a bit; then a pass per high nibble that occurs gathers the low
// nibbles seen with it. False, flagging nothing, when so many high nibbles
// occur that stores would be quicker.
__attribute__((target("avx2"))) bool flagLead(uint64_t *seen, const uint8_t *bytes) {
    constexpr uint32_t maxPasses = 12, vectors = Lead / 32;
    const __m256i nibble = _mm256_set1_epi8(15), eight = _mm256_set1_epi8(8);
    const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                           32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // High nibble, and the low nibble's bit among entries 0-7 or 8-15 of its row.
    __m256i high[vectors], lowBits[vectors], highBits[vectors];
    __m256i rowsLow = _mm256_setzero_si256(), rowsHigh = _mm256_setzero_si256();
    for (uint32_t v = 0; v < vectors; v++) {
        const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 32 * v));
        const __m256i lo = _mm256_and_si256(texels, nibble);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(texels, 4), nibble);
        const __m256i bit = _mm256_shuffle_epi8(bitOf, lo);
        const __m256i firstHalf = _mm256_cmpgt_epi8(eight, lo);
        high[v] = hi;
        lowBits[v] = _mm256_and_si256(firstHalf, bit);
        highBits[v] = _mm256_andnot_si256(firstHalf, bit);
        const __m256i rowBit = _mm256_shuffle_epi8(bitOf, hi);
        const __m256i firstRows = _mm256_cmpgt_epi8(eight, hi);
        rowsLow = _mm256_or_si256(rowsLow, _mm256_and_si256(firstRows, rowBit));
        rowsHigh = _mm256_or_si256(rowsHigh, _mm256_andnot_si256(firstRows, rowBit));
    }
    uint32_t rows = foldTwo(rowsLow, rowsHigh);
    if (uint32_t(__builtin_popcount(rows)) > maxPasses) {
        return false;
    }
    for (; rows != 0; rows &= rows - 1) {
        const uint32_t row = uint32_t(__builtin_ctz(rows));
        const __m256i wanted = _mm256_set1_epi8(char(row));
        __m256i seenLow = _mm256_setzero_si256(), seenHigh = _mm256_setzero_si256();
#pragma GCC unroll 16
        for (uint32_t v = 0; v < vectors; v++) {
            const __m256i inRow = _mm256_cmpeq_epi8(high[v], wanted);
            seenLow = _mm256_or_si256(seenLow, _mm256_and_si256(inRow, lowBits[v]));
            seenHigh = _mm256_or_si256(seenHigh, _mm256_and_si256(inRow, highBits[v]));
        }
        const uint64_t flags = foldTwo(seenLow, seenHigh);
        seen[row / 4] |= flags << (16 * (row % 4));
    }
    return true;
}

// The first `Lead` bytes are flagged already, in `seen` or in `used`.
__attribute__((target("avx2"))) void markEightBitEntriesAVX2(uint64_t *seen, uint8_t *used, const uint8_t *bytes,
                                                             uint32_t length) {
    joinFlags(seen, used);
    __m256i below, above;
    flagTables(seen, below, above);
    // Bytes of new entries cost a bit each; past this many the stores are
    // quicker for what is left.
    uint32_t budget = 48;
    uint32_t i = Lead;
    for (; i + 64 <= length; i += 64) {
        const __m256i first = unflagged(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + i)), below, above);
        const __m256i second =
            unflagged(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + i + 32)), below, above);
        const __m256i either = _mm256_or_si256(first, second);
        if (__builtin_expect(!_mm256_testz_si256(either, either), 0)) {
            const uint32_t flagged = flagNew(seen, bytes + i, first) + flagNew(seen, bytes + i + 32, second);
            if (flagged >= budget) {
                markEightBitEntries(used, bytes + i + 64, length - i - 64);
                return;
            }
            budget -= flagged;
            flagTables(seen, below, above);
        }
    }
    // What is left, as the vectors that end the run: bytes checked twice
    // flag nothing twice.
    for (uint32_t tail = length - i; tail != 0;) {
        const uint32_t k = tail > 32 ? length - tail + 32 : length;
        const __m256i missing = unflagged(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + k - 32)), below, above);
        if (!_mm256_testz_si256(missing, missing)) {
            flagNew(seen, bytes + k - 32, missing);
            flagTables(seen, below, above);
        }
        tail = length - k;
    }
}

// GCC 12's 512-bit intrinsics fill the lanes they leave undefined from an
// uninitialised variable and warn of it wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The same with 512-bit vectors where the processor has them: a texel takes
// a 16-bit lane, so its low nibble's bit is one variable shift (no halves of
// eight entries) and a row's pass keeps the bits its compare selects.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline uint32_t foldLanes(__m512i lanes) {
    const uint32_t folded = uint32_t(_mm512_reduce_or_epi32(lanes));
    return (folded | folded >> 16) & 0xFFFF;
}

__attribute__((target("avx512f,avx512bw"))) bool flagLeadWide(uint64_t *seen, const uint8_t *bytes) {
    constexpr uint32_t maxPasses = 12, vectors = Lead / 32;
    const __m512i nibble = _mm512_set1_epi16(15), one = _mm512_set1_epi16(1);
    __m512i high[vectors], bits[vectors];
    __m512i rowsPresent = _mm512_setzero_si512();
    for (uint32_t v = 0; v < vectors; v++) {
        const __m512i texels =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 32 * v)));
        high[v] = _mm512_srli_epi16(texels, 4);
        bits[v] = _mm512_sllv_epi16(one, _mm512_and_si512(texels, nibble));
        rowsPresent = _mm512_or_si512(rowsPresent, _mm512_sllv_epi16(one, high[v]));
    }
    uint32_t rows = foldLanes(rowsPresent);
    if (uint32_t(__builtin_popcount(rows)) > maxPasses) {
        return false;
    }
    for (; rows != 0; rows &= rows - 1) {
        const uint32_t row = uint32_t(__builtin_ctz(rows));
        const __m512i wanted = _mm512_set1_epi16(short(row));
        // Two chains of ORs, so the passes do not wait on one another's.
        __m512i even = _mm512_setzero_si512(), odd = _mm512_setzero_si512();
#pragma GCC unroll 16
        for (uint32_t v = 0; v < vectors; v += 2) {
            even = _mm512_or_si512(even, _mm512_maskz_mov_epi16(_mm512_cmpeq_epi16_mask(high[v], wanted), bits[v]));
            odd = _mm512_or_si512(odd, _mm512_maskz_mov_epi16(_mm512_cmpeq_epi16_mask(high[v + 1], wanted), bits[v + 1]));
        }
        seen[row / 4] |= uint64_t(foldLanes(_mm512_or_si512(even, odd))) << (16 * (row % 4));
    }
    return true;
}

// The lookups of markEightBitEntriesAVX2 in 512-bit vectors: the 256 flags
// fit one table of 32 bytes that a byte permute reads by entry / 8, so a
// block of 64 texels is checked in a handful of operations.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i flagTable(const uint64_t *seen) {
    return _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(seen)));
}

// Lanes of the texels in `block` whose entries are not flagged in `flags`.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline uint64_t unflaggedLanes(__m512i block, __m512i flags) {
    const __m512i bitOf = _mm512_set1_epi64(int64_t(0x8040201008040201ull));
    const __m512i held = _mm512_permutexvar_epi8(_mm512_and_si512(_mm512_srli_epi16(block, 3), _mm512_set1_epi8(31)), flags);
    return uint64_t(_mm512_testn_epi8_mask(held, _mm512_permutexvar_epi8(block, bitOf)));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void markEightBitEntriesWide(uint64_t *seen, uint8_t *used,
                                                                                  const uint8_t *bytes,
                                                                                  uint32_t length) {
    joinFlags(seen, used);
    __m512i flags = flagTable(seen);
    uint32_t budget = 48;
    uint32_t i = Lead;
    for (; i + 64 <= length; i += 64) {
        const uint64_t lanes = unflaggedLanes(_mm512_loadu_si512(bytes + i), flags);
        if (__builtin_expect(lanes != 0, 0)) {
            const uint32_t flagged = flagLanes(seen, bytes + i, lanes);
            if (flagged >= budget) {
                markEightBitEntries(used, bytes + i + 64, length - i - 64);
                return;
            }
            budget -= flagged;
            flags = flagTable(seen);
        }
    }
    // What is left, as the 64 bytes that end the run: bytes checked twice
    // flag nothing twice.
    if (i < length) {
        flagLanes(seen, bytes + length - 64, unflaggedLanes(_mm512_loadu_si512(bytes + length - 64), flags));
    }
}
#pragma GCC diagnostic pop

const bool wideMarking = Xxh3::wideVectorsAvailable();
const bool widestAvailable = wideMarking && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
std::atomic<bool> widestMarking{widestAvailable};
#endif

// Flags the palette entries the texel bytes sample.
void markPalette(TMEMHashContext &c, const uint8_t *bytes, uint32_t length) {
    uint8_t *used = c.paletteUsed;
    if ((c.tile->siz & 3) == 0) {
        uint32_t i = 0;
        for (; i + 8 <= length; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
#pragma GCC unroll 8
            for (uint32_t k = 0; k < 64; k += 8) {
                used[(word >> k) & 15] = 1;
                used[(word >> (k + 4)) & 15] = 1;
            }
        }
        for (; i < length; i++) {
            used[bytes[i] & 15] = 1;
            used[bytes[i] >> 4] = 1;
        }
        return;
    }
    markEightBitEntries(used, bytes, length);
}

void hashBytes(TMEMHashContext &c, uint32_t address, uint32_t length) {
    if (length == 0) {
        return;
    }
    const uint8_t *bytes = c.tmem + address;
#if defined(__x86_64__)
    // Long runs of 8-bit texels (rows take the stores in markPalette).
    if (c.marking && wideMarking && (c.tile->siz & 3) != 0 && length > Lead) {
        // Stores the lead falls back to drain while the bytes are hashed,
        // before the lookups read them back.
        const bool widest = widestMarking.load(std::memory_order_relaxed);
        if (!(widest ? flagLeadWide(c.paletteSeen, bytes) : flagLead(c.paletteSeen, bytes))) {
            markEightBitEntries(c.paletteUsed, bytes, Lead);
        }
        feed(c, bytes, length);
        if (widest) {
            markEightBitEntriesWide(c.paletteSeen, c.paletteUsed, bytes, length);
        } else {
            markEightBitEntriesAVX2(c.paletteSeen, c.paletteUsed, bytes, length);
        }
        return;
    }
#endif
    feed(c, bytes, length);
    if (c.marking) {
        markPalette(c, bytes, length);
    }
}

// The bytes of the used palette entries from `start` on, `count` of them
// (16 or 256), in order: each run of consecutive used entries is one piece,
// which feeds the stream like its entries one by one.
void hashUsedPalette(TMEMHashContext &c, uint32_t start, uint32_t count) {
    for (uint32_t w = 0; w < (count + 63) / 64; w++) {
        // Each word whole in a register: ORed piece by piece into memory,
        // every piece waited on the store before it.
        uint64_t m = count == 256 ? c.paletteSeen[w] : 0;
        for (uint32_t k = 0; k < 4 && 64 * w + 16 * k < count; k++) {
            const __m128i flags = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c.paletteUsed + 64 * w + 16 * k));
            m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_slli_epi16(flags, 7)))) << (16 * k);
        }
        while (m != 0) {
            const uint32_t first = uint32_t(__builtin_ctzll(m));
            const uint64_t rest = ~(m >> first);
            const uint32_t run = rest == 0 ? 64 - first : uint32_t(__builtin_ctzll(rest));
            feed(c, c.tmem + start + (w * 64 + first) * 8, run * 8);
            m = first + run >= 64 ? 0 : m & (~0ull << (first + run));
        }
    }
}

// Rows of whole 16-byte pieces that fit the buffer. Where a stripe starts
// at a row and is two or four whole rows (rows of 32 or 16 bytes), those
// rows fold where they lie; other rows are copied into the buffer with its
// fill kept in a register. A row that wraps takes the general path.
template <bool Marking>
void hashRows(TMEMHashContext &c, const uint8_t *half, uint32_t offset, uint32_t s, uint32_t stride,
              uint32_t rowBytes, uint32_t height) {
    const uint32_t mask = c.wrapSize - 1, last = c.wrapSize - rowBytes;
    uint8_t *const buffer = c.buffer;
    uint32_t buffered = c.buffered, copied = 0;
    // Folding is only right once the input is known to be long: short
    // inputs are hashed whole from the buffer at the end.
    const uint32_t rowsPerStripe = Xxh3::StripeLength / rowBytes;
    const bool inPlace = (rowBytes == 16 || rowBytes == 32) && uint64_t(rowBytes) * height > Xxh3::MidSizeMax;
    // The last stripe folded in place, not yet kept in `c.folded`.
    const uint8_t *pendingFolded = nullptr;
    auto keepFolded = [&] {
        if (pendingFolded != nullptr) {
            // In 16-byte moves: a copy call of a length known only now
            // costs more than the stripe's whole fold.
            const uint32_t rowShift = rowBytes == 16 ? 4 : 5;
            for (uint32_t k = 0; k < Xxh3::StripeLength; k += 16) {
                const uint8_t *from = pendingFolded + size_t(k >> rowShift) * stride + (k & (rowBytes - 1));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(c.folded + k), _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
            }
            pendingFolded = nullptr;
        }
    };
    for (uint32_t r = 0; r < height;) {
        const uint8_t *row = half + s;
        if (inPlace && buffered == 0 && s <= last) {
            // Rows from here on up to the wrap, in whole stripes.
            // Most tiles do not wrap at all: no division for them.
            const uint32_t left = height - r;
            const uint32_t before =
                uint64_t(s) + uint64_t(left - 1) * stride <= last ? left : std::min((last - s) / stride + 1, left);
            const uint32_t stripes = before / rowsPerStripe;
            if (stripes != 0) {
                const uint32_t rows = stripes * rowsPerStripe;
                foldRows(c, row, stride, rowsPerStripe, stripes);
                if constexpr (Marking) {
                    for (uint32_t k = 0; k < rows; k++) {
                        markPalette(c, row + size_t(k) * stride, rowBytes);
                    }
                }
                pendingFolded = row + size_t(rows - rowsPerStripe) * stride;
                copied += rows;
                r += rows;
                s = (s + rows * stride) & mask;
                continue;
            }
        }
        if (s > last) {
            keepFolded();
            c.buffered = buffered;
            TextureCache::hashTMEMRange(c, s, offset, rowBytes, (r & 1) != 0);
            buffered = c.buffered;
            r++, s = (s + stride) & mask;
            continue;
        }
        if (buffered + rowBytes > TMEMHashContext::BufferFill) {
            keepFolded();
            c.buffered = buffered;
            flushBuffer(c);
            buffered = c.buffered;
        }
        // Less than a stripe and a row of at most the fill: inside the buffer.
        uint8_t *to = buffer + buffered;
        for (uint32_t k = 0; k < rowBytes; k += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + k)));
            // Kept a loop of moves: a library call per short row costs more.
            __asm__ volatile("");
        }
        buffered += rowBytes;
        copied++;
        if constexpr (Marking) {
            markPalette(c, row, rowBytes);
        }
        r++, s = (s + stride) & mask;
    }
    keepFolded();
    c.buffered = buffered;
    c.total += uint64_t(copied) * rowBytes;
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

uint32_t TextureCache::limitMarkingVectors(uint32_t bits) {
#if defined(__x86_64__)
    widestMarking.store(bits >= 512 && widestAvailable, std::memory_order_relaxed);
    return widestMarking.load(std::memory_order_relaxed) ? 512 : 256;
#else
    (void)bits;
    return 256;
#endif
}

uint64_t TextureCache::hashTMEM(const uint8_t *tmem, const TileDescriptor &tile, uint16_t width, uint16_t height,
                                uint32_t tlut, uint32_t version) {
    TMEMHashContext c;
    c.tmem = tmem;
    c.tile = &tile;
    c.version = version;
    c.tlut = tlut != 0;
    c.marking = c.tlut && version >= 5;
    if (c.marking) {
        // In 16-byte stores: the string store a memset becomes here costs
        // more to start than the stores themselves.
        for (uint32_t k = 0; k < sizeof(c.paletteUsed); k += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(c.paletteUsed + k), _mm_setzero_si128());
            __asm__ volatile("");
        }
        std::memset(c.paletteSeen, 0, sizeof(c.paletteSeen));
    }
    const uint32_t siz = tile.siz & 3;
    const bool rgba32 = tile.fmt == 0 && siz == 3;
    // YUV16 texels lie in both halves (chroma below, luma above), a byte in
    // each: hashed like RGBA32, or textures that differ only in luma would
    // share a hash.
    const bool yuv = tile.fmt == 1 && siz == 2 && !c.tlut && version >= 5;
    const bool half = rgba32 || yuv || (c.tlut && version >= 3);
    c.wrapSize = half ? 2048 : 4096;
    const uint32_t mask = c.wrapSize - 1;
    const uint32_t shift = rgba32 ? 2 : (yuv ? 1 : siz);
    const uint32_t rowBytes = std::max<uint32_t>((uint32_t(width) << shift) / 2, 1);
    const uint32_t stride = uint32_t(tile.line) * 8;
    const uint32_t start = (uint32_t(tile.tmem) * 8) & mask;
    const uint32_t passes = (rgba32 || yuv) ? 2 : 1;
    if (version >= 2 && stride > rowBytes) {
        // Rows of whole words read the same bytes on odd rows too.
        const bool wholeWords = (rowBytes & 7) == 0 || version < 4;
        const uint32_t wrapSize = c.wrapSize;
        for (uint32_t pass = 0; pass < passes; pass++) {
            const uint8_t *half = tmem + pass * 2048;
            if (wholeWords && rowBytes % 16 == 0 && rowBytes <= TMEMHashContext::BufferFill) {
                if (c.marking) {
                    hashRows<true>(c, half, pass * 2048, start, stride, rowBytes, height);
                } else {
                    hashRows<false>(c, half, pass * 2048, start, stride, rowBytes, height);
                }
                continue;
            }
            uint32_t s = start;
            for (uint32_t r = 0; r < height; r++, s = (s + stride) & mask) {
                if (wholeWords && s + rowBytes <= wrapSize) {
                    hashBytes(c, pass * 2048 + s, rowBytes);
                } else {
                    hashTMEMRange(c, s, pass * 2048, rowBytes, (r & 1) != 0);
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
        } else {
            hashUsedPalette(c, paletteStart, siz == 0 ? 16 : 256);
        }
    }
    // Width, height, tlut, line, siz and fmt, little-endian. Put together in
    // registers: written field by field, the trailer's read back as one
    // word waits for the stores to drain.
    uint8_t trailer[12];
    const uint64_t front = uint64_t(width) | uint64_t(height) << 16 | uint64_t(tlut) << 32;
    const uint32_t back = uint32_t(uint16_t(tile.line)) | uint32_t(uint8_t(tile.siz)) << 16 | uint32_t(uint8_t(tile.fmt)) << 24;
    static_assert(std::endian::native == std::endian::little);
    if (c.buffered + sizeof(trailer) <= TMEMHashContext::BufferFill) {
        // Straight into the buffer: copied from a stack copy, the copy's
        // overlapping word reads would wait on these very stores.
        std::memcpy(c.buffer + c.buffered, &front, 8);
        std::memcpy(c.buffer + c.buffered + 8, &back, 4);
        c.buffered += sizeof(trailer);
        c.total += sizeof(trailer);
    } else {
        std::memcpy(trailer, &front, 8);
        std::memcpy(trailer + 8, &back, 4);
        c.total += sizeof(trailer);
        feedLong(c, trailer, sizeof(trailer));
    }
    return digest(c);
}

} // namespace Tarq
