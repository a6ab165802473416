// The TMEM hash against a one-shot oracle: the bytes a tile samples are
// listed address by address from the layout rules (row by row, the wrap of
// the texel half, the swapped words of odd rows, the palette entries the
// texels use, the shape trailer), concatenated, and hashed in one call with
// XXH3_64bits and by xxhsum -H3 over a file. The streaming hash must equal
// both.
#include <gtest/gtest.h>

#include <xxhash.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "tarq/texture_cache.h"
#include "tarq/xxh3_stripes.h"
#include "aesk_testing/tarq/tarq_tile_fixture.h"
#include "aesk_testing/tarq/tarq_hash_reference.h"

using Tarq::TextureCache;
using Tarq::TileDescriptor;
using tarq_test::tileOf;

namespace {

using Tmem = std::array<std::uint8_t, 4096>;

struct Sampled {
    std::vector<std::uint8_t> bytes;
    // Each texel byte's TMEM address once per range: a byte read twice
    // within one range means the wrap ran over its own start.
    bool repeated = false;
};

// The bytes hashed for a tile, written from the rules without the
// implementation's helpers: every byte's address is worked out on its own.
Sampled oracle(const Tmem &tmem, const TileDescriptor &tile, std::uint32_t width, std::uint32_t height,
               std::uint32_t tlut, std::uint32_t version) {
    Sampled out;
    const bool rgba32 = tile.fmt == 0 && tile.siz == 3;
    const bool palette = tlut != 0;
    // From version 5 a YUV16 tile is read in both halves, a byte a texel in
    // each, as RGBA32 is read two bytes a texel in each.
    const bool yuv = tile.fmt == 1 && tile.siz == 2 && !palette && version >= 5;
    const std::uint32_t wrap = (rgba32 || yuv || (palette && version >= 3)) ? 2048 : 4096;
    const std::uint32_t shift = rgba32 ? 2 : (yuv ? 1 : tile.siz);
    std::uint32_t rowBytes = (width << shift) / 2;
    if (rowBytes == 0) {
        rowBytes = 1;
    }
    const std::uint32_t stride = tile.line * 8u;
    const std::uint32_t start = (tile.tmem * 8u) % wrap;
    std::array<bool, 256> used = {};
    auto take = [&](std::uint32_t address) {
        const std::uint8_t b = tmem[address];
        out.bytes.push_back(b);
        if (palette && version >= 5) {
            if (tile.siz == 0) {
                used[b & 15] = used[b >> 4] = true;
            } else {
                used[b] = true;
            }
        }
    };
    auto range = [&](std::uint64_t s, std::uint32_t half, std::uint64_t n, bool odd) {
        std::set<std::uint32_t> seen;
        auto at = [&](std::uint64_t a) {
            const std::uint32_t address = half + std::uint32_t(a);
            out.repeated |= !seen.insert(address).second;
            take(address);
        };
        if (s + n > wrap) {
            for (std::uint64_t a = s; a < wrap; a++) {
                at(a);
            }
            n -= wrap - s;
            if (n > s) {
                n = s;
            }
            s = 0;
        }
        const std::uint64_t whole = n - n % 8;
        for (std::uint64_t i = 0; i < n; i++) {
            if (odd && version >= 4 && i >= whole) {
                // The tail of an odd row: its first four bytes sit in the
                // second half of the swapped word, the rest in the first.
                const std::uint64_t j = i - whole, k = n % 8;
                const std::uint64_t inWord = k > 4 ? (j < k - 4 ? j : 4 + (j - (k - 4))) : 4 + j;
                at(s + whole + inWord);
            } else {
                at(s + i);
            }
        }
    };
    const std::uint32_t halves = (rgba32 || yuv) ? 2 : 1;
    if (version >= 2 && stride > rowBytes) {
        for (std::uint32_t h = 0; h < halves; h++) {
            for (std::uint32_t r = 0; r < height; r++) {
                range((start + std::uint64_t(r) * stride) % wrap, h * 2048, rowBytes, r % 2 == 1);
            }
        }
    } else {
        const std::uint32_t length = std::uint32_t(stride * (height - 1u) + rowBytes);
        for (std::uint32_t h = 0; h < halves; h++) {
            range(start, h * 2048, length, false);
        }
    }
    if (palette) {
        const std::uint32_t base = tile.siz == 0 ? 2048 + tile.palette * 128u : 2048;
        const std::uint32_t entries = tile.siz == 0 ? 16 : 256;
        for (std::uint32_t e = 0; e < entries; e++) {
            if (version < 5 || used[e]) {
                for (std::uint32_t b = 0; b < 8; b++) {
                    out.bytes.push_back(tmem[base + e * 8 + b]);
                }
            }
        }
    }
    const std::uint32_t fields[][2] = {{width, 2}, {height, 2}, {tlut, 4}, {tile.line, 2}, {tile.siz, 1}, {tile.fmt, 1}};
    for (const auto &f : fields) {
        for (std::uint32_t b = 0; b < f[1]; b++) {
            out.bytes.push_back(std::uint8_t(f[0] >> (8 * b)));
        }
    }
    return out;
}

Tmem randomTmem(std::uint32_t seed) {
    Tmem t;
    std::mt19937 random(seed);
    for (std::uint8_t &b : t) {
        b = std::uint8_t(random());
    }
    return t;
}

struct Case {
    const char *name;
    TileDescriptor tile;
    std::uint16_t width, height;
    std::uint32_t tlut, version;
    // Texel bytes from TMEM word `tile.tmem` on are `value & keep`: limits
    // which palette entries the texels use.
    std::uint8_t keep = 0xFF;
};

TEST(TmemHash, EqualsTheOneShotHashOfTheSampledBytes) {
    AESK_NEEDS_PROGRAM("xxhsum", "xxhash");
    aesk_testing::TempFolder folder("tmem-hash");
    const Case cases[] = {
        {"RGBA16 rows without gaps", tileOf(0, 2, 8, 0), 32, 32, 0, 5},
        {"a range near the top wraps to 0", tileOf(0, 2, 16, 500), 64, 2, 0, 5},
        {"a long range stops before its own start", tileOf(0, 2, 16, 8), 16, 40, 0, 1},
        {"gapped rows, version 1 in one piece", tileOf(0, 2, 4, 3), 10, 9, 0, 1},
        {"gapped rows, version 2 row by row", tileOf(0, 2, 4, 3), 10, 9, 0, 2},
        {"odd rows with a 5-byte tail, version 3", tileOf(4, 1, 2, 0), 13, 6, 0, 3},
        {"odd rows with a 5-byte tail, version 4", tileOf(4, 1, 2, 0), 13, 6, 0, 4},
        {"odd rows with a 3-byte tail, version 5", tileOf(4, 0, 1, 7), 6, 5, 0, 5},
        {"RGBA32 low halves then high halves", tileOf(0, 3, 4, 0), 8, 4, 0, 5},
        {"RGBA32 near the top of its half", tileOf(0, 3, 4, 250), 8, 6, 0, 5},
        {"RGBA32 without gaps", tileOf(0, 3, 2, 12), 8, 5, 0, 5},
        {"YUV16 chroma halves then luma halves", tileOf(1, 2, 4, 0), 32, 6, 0, 5},
        {"YUV16 gapped rows near the top of its half", tileOf(1, 2, 3, 250), 16, 7, 0, 5},
        {"YUV16 in version 4 read as any 16-bit tile", tileOf(1, 2, 4, 0), 32, 6, 0, 4},
        {"CI4 using all 16 entries", tileOf(2, 0, 1, 0, 3), 16, 16, 0x8000, 5},
        {"CI4 using few entries", tileOf(2, 0, 1, 0, 15), 16, 16, 0x8000, 5, 0x35},
        {"CI8 whole palette in version 5", tileOf(2, 1, 8, 0), 64, 32, 0xC000, 5},
        {"CI8 partial palette in version 5", tileOf(2, 1, 8, 0), 64, 32, 0x8000, 5, 0x7B},
        {"CI8 version 4 hashes the whole block", tileOf(2, 1, 8, 0), 64, 32, 0x8000, 4, 0x7B},
        {"CI8 across 2048, version 1", tileOf(2, 1, 4, 250), 32, 8, 0x8000, 1},
        {"CI8 across 2048, version 2", tileOf(2, 1, 4, 250), 32, 8, 0x8000, 2},
        {"CI8 across 2048, version 3", tileOf(2, 1, 4, 250), 32, 8, 0x8000, 3},
        {"CI8 across 2048, version 4", tileOf(2, 1, 4, 250), 32, 8, 0x8000, 4},
        {"CI8 across 2048, version 5", tileOf(2, 1, 4, 250), 32, 8, 0x8000, 5},
        {"CI8 gapped rows, partial palette", tileOf(2, 1, 6, 0), 32, 20, 0x8000, 5, 0x3C},
        {"CI8 gapped rows wrapping at 2048", tileOf(2, 1, 6, 250), 32, 8, 0x8000, 5, 0x5A},
        {"CI8 long gapped rows wrapping at 2048", tileOf(2, 1, 72, 200), 512, 3, 0x8000, 5, 0x66},
        {"CI4 gapped rows, partial palette", tileOf(2, 0, 3, 0, 6), 32, 9, 0x8000, 5, 0x93},
        {"tlut 0 hashes no palette", tileOf(2, 1, 4, 0), 32, 8, 0, 5},
        {"height 0", tileOf(0, 2, 8, 0), 32, 0, 0, 5},
        {"height 0 in one piece", tileOf(0, 2, 0, 0), 32, 0, 0, 5},
        {"width 0 reads one byte a row", tileOf(0, 2, 1, 0), 0, 3, 0, 5},
        {"rows far apart wrap their addresses", tileOf(0, 2, 300, 511), 8, 20, 0, 5},
        {"4-bit rows of 65535 texels", tileOf(4, 0, 0, 0), 65535, 65535, 0, 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Tmem tmem = randomTmem(17);
        if (k.keep != 0xFF) {
            for (std::uint32_t a = k.tile.tmem * 8u; a < 2048; a++) {
                tmem[a] &= k.keep;
            }
        }
        if (std::string(k.name) == "CI4 using all 16 entries") {
            for (std::uint32_t i = 0; i < 8; i++) {
                tmem[i] = std::uint8_t(i * 0x22 + 0x01);
            }
        }
        const Sampled expected = oracle(tmem, k.tile, k.width, k.height, k.tlut, k.version);
        EXPECT_FALSE(expected.repeated);
        const std::uint64_t hash = TextureCache::hashTMEM(tmem.data(), k.tile, k.width, k.height, k.tlut, k.version);
        EXPECT_EQ(hash, XXH3_64bits(expected.bytes.data(), expected.bytes.size()));
        EXPECT_EQ(hash, tarq_test::xxhsum(expected.bytes.data(), expected.bytes.size(), folder));
    }
}

// Every combination of a grid of shapes, the same oracle: widths around the
// word and stage sizes, rows with and without gaps, odd row counts, starts
// that wrap, paletted and not, full and partial palettes, all versions.
TEST(TmemHash, EqualsTheOneShotHashOverASweepOfShapes) {
    Tmem tmem = randomTmem(23);
    const std::uint8_t keeps[] = {0xFF, 0x6B};
    std::uint32_t compared = 0, mismatches = 0;
    for (const std::uint8_t keep : keeps) {
        Tmem masked = tmem;
        for (std::uint32_t a = 0; a < 2048; a++) {
            masked[a] &= keep;
        }
        for (const std::uint8_t fmt : {0, 2}) {
            for (const std::uint8_t siz : {0, 1, 2, 3}) {
                for (const std::uint16_t width : {1, 3, 8, 13, 16, 33, 64, 100}) {
                    for (const std::uint16_t height : {1, 2, 7, 17}) {
                        for (const std::uint16_t extra : {0, 3}) {
                            for (const std::uint16_t tmemWord : {0, 250, 500}) {
                                for (const std::uint32_t tlut : {0u, 0x8000u}) {
                                    const std::uint32_t shift = (fmt == 0 && siz == 3) ? 2 : siz;
                                    const std::uint32_t rowWords = (((std::uint32_t(width) << shift) / 2) + 7) / 8;
                                    const TileDescriptor tile =
                                        tileOf(fmt, siz, std::uint16_t(rowWords + extra), tmemWord, 5);
                                    for (std::uint32_t version = 1; version <= 5; version++) {
                                        const Sampled expected = oracle(masked, tile, width, height, tlut, version);
                                        const std::uint64_t hash =
                                            TextureCache::hashTMEM(masked.data(), tile, width, height, tlut, version);
                                        compared++;
                                        if (hash != XXH3_64bits(expected.bytes.data(), expected.bytes.size())) {
                                            mismatches++;
                                            ADD_FAILURE() << "fmt " << int(fmt) << " siz " << int(siz) << " width "
                                                          << width << " height " << height << " line "
                                                          << tile.line << " tmem " << tmemWord << " tlut " << tlut
                                                          << " version " << version << " keep " << int(keep);
                                        }
                                        if (mismatches > 10) {
                                            return;
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 30000u);
}

TEST(TmemHash, VersionsDifferOnlyWhereTheirRulesDo) {
    const Tmem tmem = randomTmem(5);
    auto hash = [&](const TileDescriptor &t, std::uint16_t w, std::uint16_t h, std::uint32_t tlut, std::uint32_t v) {
        return TextureCache::hashTMEM(tmem.data(), t, w, h, tlut, v);
    };
    // An odd row of whole words reads the same bytes in versions 3 and 4.
    EXPECT_EQ(hash(tileOf(0, 2, 2, 0), 4, 7, 0, 3), hash(tileOf(0, 2, 2, 0), 4, 7, 0, 4));
    EXPECT_NE(hash(tileOf(0, 2, 2, 0), 6, 7, 0, 3), hash(tileOf(0, 2, 2, 0), 6, 7, 0, 4));
    // Gapped rows: version 1 reads the gaps too.
    EXPECT_NE(hash(tileOf(0, 2, 2, 0), 4, 7, 0, 1), hash(tileOf(0, 2, 2, 0), 4, 7, 0, 2));
    // A CI4 texture using all 16 entries hashes the same in versions 4 and 5.
    Tmem full = tmem;
    for (std::uint32_t i = 0; i < 8; i++) {
        full[i] = std::uint8_t(0x10 * (2 * i) + 2 * i + 1);
    }
    const TileDescriptor ci4 = tileOf(2, 0, 1, 0, 6);
    EXPECT_EQ(TextureCache::hashTMEM(full.data(), ci4, 16, 1, 0x8000, 4),
              TextureCache::hashTMEM(full.data(), ci4, 16, 1, 0x8000, 5));
}

// Two YUV16 textures with the same chroma and different luma hash apart.
TEST(TmemHash, YUVTexturesThatDifferOnlyInLumaHashApart) {
    Tmem tmem = randomTmem(29);
    const TileDescriptor tile = tileOf(1, 2, 4, 0);
    const std::uint64_t before = TextureCache::hashTMEM(tmem.data(), tile, 32, 8, 0, TextureCache::HashVersion);
    tmem[2048 + 3 * 32 + 5] ^= 0x40;
    EXPECT_NE(TextureCache::hashTMEM(tmem.data(), tile, 32, 8, 0, TextureCache::HashVersion), before);
}

TEST(TmemHash, EveryTrailerFieldCountsAndThePaletteOnlyForFourBitTLUTs) {
    const Tmem tmem = randomTmem(9);
    const TileDescriptor base = tileOf(2, 1, 4, 0);
    const std::uint64_t reference = TextureCache::hashTMEM(tmem.data(), base, 16, 8, 0x8000, 5);
    struct Change {
        const char *name;
        TileDescriptor tile;
        std::uint16_t width, height;
        std::uint32_t tlut;
    };
    TileDescriptor fmt = base, line = base;
    fmt.fmt = 4;
    line.line = 5;
    // Same bytes read, shape different: widths 16 and 32 at 8 and 4 bits
    // both read 16 bytes a row.
    TileDescriptor siz4 = base;
    siz4.siz = 0;
    const Change changes[] = {
        {"width", base, 15, 8, 0x8000},   {"height", base, 16, 7, 0x8000}, {"tlut", base, 16, 8, 0xC000},
        {"line", line, 16, 8, 0x8000},    {"fmt", fmt, 16, 8, 0x8000},     {"siz", siz4, 32, 8, 0x8000},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(TextureCache::hashTMEM(tmem.data(), c.tile, c.width, c.height, c.tlut, 5), reference);
    }
    TileDescriptor otherPalette = base;
    otherPalette.palette = 9;
    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), otherPalette, 16, 8, 0x8000, 5), reference) << "8-bit: one palette";
    TileDescriptor ci4 = tileOf(2, 0, 4, 0, 0), ci4Other = tileOf(2, 0, 4, 0, 9);
    EXPECT_NE(TextureCache::hashTMEM(tmem.data(), ci4, 32, 8, 0x8000, 5),
              TextureCache::hashTMEM(tmem.data(), ci4Other, 32, 8, 0x8000, 5));
    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), ci4, 32, 8, 0, 5),
              TextureCache::hashTMEM(tmem.data(), ci4Other, 32, 8, 0, 5))
        << "without a TLUT the palette field reads nothing";
}

// Tiles as a display list may describe them. The TMEM copy is a heap block
// of exactly 4096 bytes, so the sanitizer builds see any read past it.
TEST(TmemHash, EveryTileShapeStaysInsideTMEM) {
    const Tmem source = randomTmem(3);
    const std::vector<std::uint8_t> tmem(source.begin(), source.end());
    struct Shape {
        std::uint16_t width, height, line, tmem;
        std::uint8_t palette;
    };
    const Shape shapes[] = {
        {65535, 300, 0xFFFF, 0xFFFF, 0xFF}, {65535, 2, 0, 511, 15}, {1, 1, 0, 511, 0},
        {0, 3, 1, 255, 16},                 {3, 65535, 0, 0, 3},    {8, 0, 0xFFFF, 300, 9},
    };
    std::set<std::uint64_t> hashes;
    for (const Shape &shape : shapes) {
        for (std::uint8_t siz : {0, 1, 2, 3, 7}) {
            for (std::uint8_t fmt : {0, 2, 7}) {
                for (std::uint32_t tlut : {0u, 0x8000u, 0xFFFFFFFFu}) {
                    for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
                        const TileDescriptor tile = tileOf(fmt, siz, shape.line, shape.tmem, shape.palette);
                        hashes.insert(
                            TextureCache::hashTMEM(tmem.data(), tile, shape.width, shape.height, tlut, version));
                    }
                }
            }
        }
    }
    EXPECT_GT(hashes.size(), 100u);
}

// Palette entries that only the first, the middle or the last bytes of a
// long run of 8-bit texels sample (runs that end short of a whole vector or
// of two), with a few or with most of the 256 entries in use elsewhere, or
// with a few in the first bytes and any after them: a lone entry below 128
// or above, or two lone entries, one in each half of the entries, close
// together.
// In each width of vectors the processor offers for marking them.
class MarkingWidths : public testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        if (TextureCache::limitMarkingVectors(GetParam()) != GetParam()) {
            TextureCache::limitMarkingVectors(512);
            GTEST_SKIP() << "no " << GetParam() << "-bit vectors here";
        }
    }
    void TearDown() override { TextureCache::limitMarkingVectors(512); }
};

TEST_P(MarkingWidths, EveryEntryALongRunSamplesCountsWhereverItLies) {
    enum class Use { Few, Most, FewThenAny };
    const TileDescriptor tile = tileOf(2, 1, 1, 0);
    const std::uint32_t width = 8;
    for (const std::uint32_t height : {4u, 7u, 65u, 256u}) {
        const std::uint32_t run = width * height;
        for (const Use use : {Use::Few, Use::Most, Use::FewThenAny}) {
            for (const std::uint32_t where : {0u, run / 2, run - 3}) {
                for (const std::uint8_t lone : {0x07, 0x7F, 0x80, 0xF7}) {
                    SCOPED_TRACE("entries in use " + std::to_string(int(use)) + ", lone entry " + std::to_string(lone) +
                                 " at " + std::to_string(where) + " of " + std::to_string(run));
                    Tmem tmem = randomTmem(31);
                    for (std::uint32_t a = 0; a < run; a++) {
                        const bool few = use == Use::Few || (use == Use::FewThenAny && a < run / 4);
                        if (few) {
                            tmem[a] = std::uint8_t(0x10 + (tmem[a] & 0x13));
                        } else if (use == Use::Most) {
                            tmem[a] = std::uint8_t(0x08 + tmem[a] % 0xE8);
                        }
                    }
                    tmem[where] = lone;
                    if (lone == 0x07) {
                        tmem[where + 2] = 0xF8;
                    }
                    const Sampled expected = oracle(tmem, tile, width, height, 0x8000, 5);
                    EXPECT_EQ(TextureCache::hashTMEM(tmem.data(), tile, width, height, 0x8000, 5),
                              XXH3_64bits(expected.bytes.data(), expected.bytes.size()));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TmemHash, MarkingWidths, testing::Values(256u, 512u),
                         [](const testing::TestParamInfo<std::uint32_t> &info) {
                             return "Vectors" + std::to_string(info.param);
                         });

// Rows folded where they lie, in both vector widths, against the same rows
// gathered first and folded as one input by the plain stripe fold.
template <std::uint32_t Rows>
void expectRowStripesFoldLikeGatheredRows() {
    namespace X = Tarq::Xxh3;
    const Tmem tmem = randomTmem(29);
    constexpr std::uint32_t rowBytes = X::StripeLength / Rows, stride = rowBytes + 24, count = 20;
    std::vector<std::uint8_t> gathered;
    for (std::uint32_t r = 0; r < Rows * count; r++) {
        gathered.insert(gathered.end(), tmem.begin() + r * stride, tmem.begin() + r * stride + rowBytes);
    }
    const auto secret = X::defaultSecret();
    X::Accumulators expected = X::initialAccumulators();
    X::accumulator(false)(expected.data(), gathered.data(), secret.data(), 16);
    X::accumulator(false)(expected.data(), gathered.data() + 16 * X::StripeLength, secret.data(), count - 16);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide vectors" : "128-bit vectors");
        X::Accumulators acc = X::initialAccumulators();
        X::rowAccumulator<Rows>(wide)(acc.data(), tmem.data(), stride, secret.data(), 16);
        X::rowAccumulator<Rows>(wide)(acc.data(), tmem.data() + 16 * Rows * stride, stride, secret.data(), count - 16);
        EXPECT_EQ(acc, expected);
    }
}

TEST(TmemHash, RowStripesFoldLikeTheirRowsGathered) {
    expectRowStripesFoldLikeGatheredRows<2>();
    expectRowStripesFoldLikeGatheredRows<4>();
}

} // namespace
