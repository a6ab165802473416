/*
 * Checks the translated memory and string routines against the host's library or against a plain
 * byte loop. Most tests plant a pattern in a region of emulated memory, build the expected bytes
 * on the host, call the routine and compare the whole region, so a write outside the target shows
 * up as well. Copies are held to two different rules: bcopy handles overlap like memmove, while
 * memcpy_vantor and func_80013944 copy upwards byte by byte and repeat what they have just
 * written. Arguments go through set_args, and results come back in v0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/sdk_routines.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

class SdkMemoryTest : public vantor::testing::RdramTest {
protected:
    static constexpr std::uint32_t region = 0x80300000u;
    static constexpr std::size_t region_size = 160;

    std::vector<std::uint8_t> plant_pattern() {
        std::vector<std::uint8_t> bytes(region_size);
        // 13 is odd, so the 160 bytes are all different and a byte copied from the wrong place
        // cannot pass unnoticed.
        for (std::size_t i = 0; i < region_size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
        write_bytes(region, bytes);
        return bytes;
    }

    std::vector<std::uint8_t> region_bytes() const { return read_bytes(region, region_size); }

    // a0 destination, a1 source, a2 count: the result of a forward copy one
    // byte at a time, overlap included.
    template <typename Move>
    void expect_forward_byte_copy(GeneratedFunction* fn, const Move& m) {
        SCOPED_TRACE(::testing::Message() << "dst+" << m.dst << " src+" << m.src << " n=" << m.count);
        std::vector<std::uint8_t> expected = plant_pattern();
        // Source and destination are the same buffer on purpose. With dst 1 and src 0, the byte at
        // 0 spreads over the whole run.
        for (std::uint32_t i = 0; i < m.count; ++i) expected[m.dst + i] = expected[m.src + i];
        set_args({region + m.dst, region + m.src, m.count});
        call(fn);
        EXPECT_EQ(region_bytes(), expected);
    }

    // Runs a routine taking two strings and returns its v0.
    std::int32_t on_strings(GeneratedFunction* fn, const std::string& a, const std::string& b,
                            std::uint32_t n = 0) {
        // The strings stand 64 bytes apart, so the first may hold at most 63 characters. Routines
        // that take only two strings are given n as well, as 0.
        write_cstring(region, a);
        write_cstring(region + 64, b);
        set_args({region, region + 64, n});
        call(fn);
        return static_cast<std::int32_t>(v0());
    }
};

struct Move {
    std::uint32_t dst;
    std::uint32_t src;
    std::uint32_t count;
};

// Offsets into the region; the larger offset plus the count must not pass 160. The list has empty
// and single-byte copies, a copy onto itself, counts of 15 and 16 around the block size, and
// overlaps both ways.
const Move moves[] = {
    {40, 0, 0},   {40, 40, 20}, {40, 0, 1},   {40, 0, 15},  {40, 0, 16},  {41, 1, 70},  {42, 1, 70},
    {43, 3, 33},  {4, 0, 100},  {0, 4, 100},  {1, 0, 100},  {0, 1, 100},  {7, 3, 64},   {3, 7, 64},
    {50, 10, 99}, {10, 50, 99}, {80, 0, 80},  {0, 80, 80},
};

TEST_F(SdkMemoryTest, BcopyEqualsMemmove) {
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << "dst+" << m.dst << " src+" << m.src << " n=" << m.count);
        std::vector<std::uint8_t> expected = plant_pattern();
        std::memmove(expected.data() + m.dst, expected.data() + m.src, m.count);
        // bcopy takes the source first and the destination second, the reverse of memcpy, yet both
        // return the destination.
        set_args({region + m.src, region + m.dst, m.count});
        call(bcopy_vantor);
        EXPECT_EQ(v0(), region + m.dst);
        EXPECT_EQ(region_bytes(), expected);
    }
}

TEST_F(SdkMemoryTest, MemcpyCopiesAscendingBytesAndRepeatsOnOverlap) {
    for (const Move& m : moves) {
        expect_forward_byte_copy(memcpy_vantor, m);
        EXPECT_EQ(v0(), region + m.dst);
    }
}

// The main segment's block copy moves 16 bytes at a time where it can, yet
// equals a forward byte copy everywhere, overlap included.
TEST_F(SdkMemoryTest, BlockCopyEqualsAForwardByteCopy) {
    for (const Move& m : moves) expect_forward_byte_copy(func_80013944, m);
    // These add exact 16-byte blocks and overlaps at multiples of 16. With dst 16 and src 0, every
    // block reads the one just written, so the first 16 bytes repeat up to offset 155.
    for (const Move& m : {Move{128, 0, 16}, Move{129, 0, 16}, Move{136, 8, 16}, Move{133, 6, 27},
                          Move{16, 0, 140}, Move{32, 0, 100}, Move{0, 32, 100}}) {
        expect_forward_byte_copy(func_80013944, m);
    }
}

// The copies move whole words as blocks where source and destination share
// their offset within a word. Every length up to 67 at every pair of offsets
// within a word, the destination apart from, below, on and above the source,
// must leave exactly the bytes of the byte-by-byte rules: memcpy's ascending
// loop (repeating on overlap from above) and bcopy's memmove.
TEST_F(SdkMemoryTest, CopiesAtEveryAlignmentAndOverlapEqualTheByteRules) {
    // The base leaves room on both sides: the lowest destination is 80 - 72 = 8, and the farthest
    // byte ends at 80 + 72 + 3 + 67 = 222, below 256.
    constexpr std::uint32_t span = 256, base = 80;
    std::vector<std::uint8_t> pattern(span);
    for (std::uint32_t i = 0; i < span; ++i) pattern[i] = static_cast<std::uint8_t>(i * 29 + 7);
    // A shift of 72 either way keeps the ranges at least 69 bytes apart, more than the longest
    // copy of 67, so only the smaller shifts overlap.
    for (int shift : {-72, -8, -4, 0, 4, 8, 72}) {
        for (std::uint32_t s = 0; s < 4; ++s) {
            for (std::uint32_t t = 0; t < 4; ++t) {
                for (std::uint32_t n = 0; n <= 67; ++n) {
                    // A negative shift wraps as an unsigned number and the sum wraps back: 80 plus
                    // the converted -72 is 8.
                    const std::uint32_t src = base + s, dst = base + static_cast<std::uint32_t>(shift) + t;
                    std::vector<std::uint8_t> forward = pattern;
                    for (std::uint32_t k = 0; k < n; ++k) forward[dst + k] = forward[src + k];
                    write_bytes(region, pattern);
                    set_args({region + dst, region + src, n});
                    call(memcpy_vantor);
                    ASSERT_EQ(read_bytes(region, span), forward) << "memcpy dst+" << dst << " src+" << src << " n=" << n;

                    std::vector<std::uint8_t> moved = pattern;
                    std::memmove(moved.data() + dst, moved.data() + src, n);
                    // The pattern is planted again because memcpy has just changed the region.
                    write_bytes(region, pattern);
                    set_args({region + src, region + dst, n});
                    call(bcopy_vantor);
                    ASSERT_EQ(read_bytes(region, span), moved) << "bcopy dst+" << dst << " src+" << src << " n=" << n;
                    ASSERT_EQ(v0(), region + dst);
                }
            }
        }
    }
}

// Long runs: many blocks, overlap by a word, by a few words, by more than
// the run, and by an odd distance; ends at the same and at different offsets
// within a word, either way round.
TEST_F(SdkMemoryTest, LongCopiesEqualTheByteRules) {
    // Room for the farthest move below, 0x20002 + 0x10001 bytes.
    constexpr std::uint32_t span = 0x30010;
    std::vector<std::uint8_t> pattern(span);
    // The byte comes from bits 13 to 20 of the product, so the sequence repeats only after 2^21
    // steps, far beyond the span. The short test's pattern repeats every 256 bytes and would hide
    // a block displaced by that much.
    for (std::uint32_t i = 0; i < span; ++i) pattern[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const Move long_moves[] = {{0x10001, 0x1, 0x12345}, {0x1, 0x10001, 0x12345}, {0x8, 0x4, 0x20003},
                               {0x4, 0x8, 0x20003},      {0x6, 0x1, 0x10000},    {0x20002, 0x2, 0x10001},
                               {0x13, 0x3, 0x1FFF1},     {0x1, 0x4, 0x20003},    {0x3, 0x10001, 0x12345},
                               {0x10002, 0x3, 0x10001},  {0x5, 0x2, 0x2FFF0}};
    for (const Move& m : long_moves) {
        SCOPED_TRACE(::testing::Message() << "dst+" << m.dst << " src+" << m.src << " n=" << m.count);
        // The host loops below index the vector unchecked, so a move that does not fit must stop
        // the test before them.
        ASSERT_LE(std::max(m.dst, m.src) + m.count, span);
        std::vector<std::uint8_t> forward = pattern;
        for (std::uint32_t k = 0; k < m.count; ++k) forward[m.dst + k] = forward[m.src + k];
        write_bytes(region, pattern);
        set_args({region + m.dst, region + m.src, m.count});
        call(memcpy_vantor);
        EXPECT_EQ(read_bytes(region, span), forward);

        std::vector<std::uint8_t> moved = pattern;
        std::memmove(moved.data() + m.dst, moved.data() + m.src, m.count);
        write_bytes(region, pattern);
        set_args({region + m.src, region + m.dst, m.count});
        call(bcopy_vantor);
        EXPECT_EQ(read_bytes(region, span), moved);
    }
}

TEST_F(SdkMemoryTest, OverlapOneByteUpDiffersBetweenTheTwoCopies) {
    write_bytes(region, {'a', 'b', 'c', 'd', 0});
    set_args({region + 1, region, 4});
    call(memcpy_vantor);
    // Each step reads the a stored by the step before. The fourth store replaces the terminator at
    // offset 4, so the text ends at the zero in offset 5.
    EXPECT_EQ(read_cstring(region), "aaaaa");
    write_bytes(region, {'a', 'b', 'c', 'd', 0});
    set_args({region, region + 1, 4});
    call(bcopy_vantor);
    EXPECT_EQ(read_cstring(region), "aabcd");
}

// Both counts are negative when read as signed numbers, so no byte is copied, but the destination
// is still returned.
TEST_F(SdkMemoryTest, MemcpyCountOfTwoToThe31OrMoreCopiesNothing) {
    for (std::uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> before = plant_pattern();
        set_args({region + 80, region, count});
        call(memcpy_vantor);
        EXPECT_EQ(v0(), region + 80);
        EXPECT_EQ(region_bytes(), before);
    }
}

TEST_F(SdkMemoryTest, StrlenAndStrchrMatchTheHostLibrary) {
    const std::string text = "files/level_03.bin";
    write_cstring(region + 3, text);
    set_args({region + 3});
    call(strlen_vantor);
    EXPECT_EQ(v0(), text.size());
    // The search uses the low byte: 0x12F finds the slash and 0x16C the first l. The value 0 finds
    // the terminator, 18 characters in, and 0x7A occurs nowhere, which gives 0.
    for (std::uint32_t c : {0x66u, 0x6Cu, 0x5Fu, 0x6Eu, 0x7Au, 0u, 0x12Fu, 0x16Cu}) {
        SCOPED_TRACE(c);
        const char* host = std::strchr(text.c_str(), static_cast<char>(c & 0xFF));
        set_args({region + 3, c});
        call(func_8002BCC4);
        EXPECT_EQ(v0(), host ? region + 3 + static_cast<std::uint32_t>(host - text.c_str()) : 0u);
    }
}

TEST_F(SdkMemoryTest, BcmpTellsOnlyEqualOrNot) {
    struct Case {
        std::uint32_t a_offset, b_offset, count;
    };
    // The two offsets of a case differ within a word in some cases and agree in others, and the
    // records do not overlap.
    const Case cases[] = {{1, 66, 32}, {2, 65, 32}, {0, 64, 32}, {3, 64, 20}, {1, 65, 7}, {0, 67, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a_offset << " " << c.b_offset << " " << c.count);
        std::vector<std::uint8_t> record(c.count);
        for (std::uint32_t i = 0; i < c.count; ++i) record[i] = static_cast<std::uint8_t>(0xA0 + i);
        write_bytes(region + c.a_offset, record);
        write_bytes(region + c.b_offset, record);
        set_args({region + c.a_offset, region + c.b_offset, c.count});
        call(bcmp_vantor);
        EXPECT_EQ(v0(), 0u);
        // The first, middle and last byte are changed one at a time. The record holds values from
        // 0xA0 up, so 0x01 is always a difference. These calls set no arguments and rely on a0 to
        // a2 still holding those of the first call.
        for (std::uint32_t changed : {0u, c.count / 2, c.count - 1}) {
            write_u8(region + c.b_offset + changed, 0x01);
            call(bcmp_vantor);
            EXPECT_EQ(v0(), 1u) << "changed byte " << changed;
            write_u8(region + c.b_offset + changed, record[changed]);
        }
    }
    // The last case left 0xA0 and 0xA1 at the start of the region, so comparing even one byte
    // would give 1. A count of 0, or one negative as a signed number, compares nothing.
    for (std::uint32_t count : {0u, 0xFFFFFFF0u}) {
        set_args({region, region + 1, count});
        call(bcmp_vantor);
        EXPECT_EQ(v0(), 0u);
    }
}

TEST_F(SdkMemoryTest, BzeroClearsExactlyItsBytes) {
    struct Case {
        std::uint32_t offset, count;
    };
    for (const Case& c : {Case{3, 13}, Case{0, 11}, Case{1, 12}, Case{2, 77}, Case{4, 0}, Case{5, 0x80000001u}}) {
        SCOPED_TRACE(::testing::Message() << c.offset << " " << c.count);
        std::vector<std::uint8_t> expected = plant_pattern();
        // A count of 0x80000001 is negative as a signed number and clears nothing; the check also
        // keeps the host's memset from running with it.
        if (static_cast<std::int32_t>(c.count) > 0) std::memset(expected.data() + c.offset, 0, c.count);
        // bzero leaves v0 alone, so the planted value must come back.
        ctx.r[mips::v0] = 0x55;
        set_args({region + c.offset, c.count});
        call(bzero_vantor);
        EXPECT_EQ(region_bytes(), expected);
        EXPECT_EQ(v0(), 0x55u);
    }
}

TEST_F(SdkMemoryTest, StringCopiesMatchTheHostLibrary) {
    // For "abc", a count of 2 or 3 leaves the copy without a terminator, 4 just includes it and 8
    // fills the rest with zeros. 0x80000000 is negative as a signed number and copies nothing.
    for (std::uint32_t n : {0u, 2u, 3u, 4u, 8u, 0x80000000u}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> expected = plant_pattern();
        write_cstring(region + 100, "abc");
        std::memcpy(expected.data() + 100, "abc", 4);
        if (static_cast<std::int32_t>(n) > 0) std::strncpy(reinterpret_cast<char*>(expected.data()) + 10, "abc", n);
        set_args({region + 10, region + 100, n});
        call(func_80007D50);
        EXPECT_EQ(v0(), region + 10);
        EXPECT_EQ(region_bytes(), expected);
    }
    write_cstring(region, "save");
    write_cstring(region + 32, "_slot1");
    set_args({region, region + 32});
    // Appends the second string to the first and returns the first; func_80007D2C below copies the
    // whole string, terminator included.
    call(func_80007D8C);
    EXPECT_EQ(read_cstring(region), "save_slot1");
    EXPECT_EQ(v0(), region);
    set_args({region + 80, region});
    call(func_80007D2C);
    EXPECT_EQ(read_cstring(region + 80), "save_slot1");
    EXPECT_EQ(v0(), region + 80);
}

// The host's comparisons promise only a sign, while the translated ones return exactly -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST_F(SdkMemoryTest, ComparisonsMatchTheHostLibrary) {
    // 0xF0 against 0x10 shows that bytes compare as unsigned. "Zeta" and "alpha" change order with
    // folding: Z is below a, but z is above it.
    const char* pairs[][2] = {{"abc", "abd"}, {"abd", "abc"}, {"", ""},      {"ab", "abc"},  {"abc", "ab"},
                              {"ABC", "abc"}, {"x\xF0", "x\x10"}, {"Zeta", "alpha"}, {"abcx", "abcy"}};
    for (auto& p : pairs) {
        SCOPED_TRACE(::testing::Message() << p[0] << " / " << p[1]);
        EXPECT_EQ(on_strings(func_80007E08, p[0], p[1]), sign(std::strcmp(p[0], p[1])));
        EXPECT_EQ(on_strings(func_80007C30, p[0], p[1]), sign(strcasecmp(p[0], p[1])));
        for (std::uint32_t n : {1u, 2u, 3u, 4u, 10u}) {
            EXPECT_EQ(on_strings(func_80007EB8, p[0], p[1], n), sign(std::strncmp(p[0], p[1], n))) << n;
            EXPECT_EQ(on_strings(func_80007F28, p[0], p[1], n), sign(strncasecmp(p[0], p[1], n))) << n;
        }
        EXPECT_EQ(on_strings(func_80007EB8, p[0], p[1], 0), 0);
        // As a signed number this count is -1, and like 0 it compares nothing.
        EXPECT_EQ(on_strings(func_80007EB8, p[0], p[1], 0xFFFFFFFFu), 0);
    }
    // The folded bounded compare looks at the first pair whatever the count.
    EXPECT_EQ(on_strings(func_80007F28, "b", "a", 0), 1);
    // Folding decides the sign here: a is below b, while the unfolded B (0x42) is below a (0x61).
    EXPECT_EQ(on_strings(func_80007F28, "a", "B", 0xFFFFFFFFu), -1);
}

TEST_F(SdkMemoryTest, LowerCaseAndFill) {
    // The edges of A to Z and their neighbours 0x40 and 0x5B. The routine works on the low byte,
    // so 0x141 gives 0x61, and 0xC1 is not treated as a letter.
    for (std::uint32_t c : {0x41u, 0x5Au, 0x61u, 0x40u, 0x5Bu, 0x141u, 0xC1u}) {
        set_args({c});
        call(func_80007FD0);
        std::uint32_t low = c & 0xFF;
        EXPECT_EQ(v0(), (low >= 'A' && low <= 'Z') ? low + 32 : low) << c;
    }
    std::vector<std::uint8_t> expected = plant_pattern();
    std::memset(expected.data() + 5, 0x7E, 50);
    // The fill value is cut to its low byte, 0x7E. The result is the address after the last byte
    // filled, 5 + 50 = 55 into the region, and with a count of 0 v0 is not set at all.
    set_args({region + 5, 0x37E, 50});
    call(memset_guess);
    EXPECT_EQ(region_bytes(), expected);
    EXPECT_EQ(v0(), region + 55);
    ctx.r[mips::v0] = 9;
    set_args({region, 0, 0});
    call(memset_guess);
    EXPECT_EQ(region_bytes(), expected);
    EXPECT_EQ(v0(), 9u);
}

TEST_F(SdkMemoryTest, FloatTruncationGoesToV0AndF4) {
    struct Case {
        float in;
        std::uint32_t out;
    };
    // Conversion cuts towards zero: -2.75 gives -2, which is 0xFFFFFFFE, and -0.5 gives 0. 3e9 is
    // above the largest signed word, 2147483647, and gives 0x80000000, as NaN does.
    for (const Case& c : {Case{-2.75f, 0xFFFFFFFEu}, Case{2.75f, 2u}, Case{3e9f, 0x80000000u},
                          Case{-0.5f, 0u}, Case{NAN, 0x80000000u}}) {
        mips::set_fpr_s(&ctx, 12, c.in);
        call(func_80007C20);
        EXPECT_EQ(v0(), c.out) << c.in;
        // The whole register is compared here, so the word must also be sign-extended; the line
        // above sees only its 32 bits.
        EXPECT_EQ(ctx.r[mips::v0], mips::sx32(c.out));
        EXPECT_EQ(mips::fpr_w(&ctx, 4), c.out);
    }
}

}  // namespace
