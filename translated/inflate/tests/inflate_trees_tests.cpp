/*
 * Runs the translated Huffman table builder on code lengths written into emulated memory, then
 * reads the finished tables back by walking them. The fixture's build stores the lengths and the
 * requested width, passes the arguments and returns the status; decode and release_root then rely
 * on the root address and width that the call left in memory, so build has to come first. The
 * ledger inherited from the base fixture shows which blocks were requested, are still held or were
 * given back, which lets the tests check table layout and release order as well as decoding.
 */
#include <gtest/gtest.h>

#include "inflate/tests/inflate_fixture.h"

namespace {

using namespace inflate_test;

constexpr std::uint32_t lengths_at = 0x80300000u;
constexpr std::uint32_t root_word = 0x80301000u;
constexpr std::uint32_t width_word = 0x80301004u;

class HuffmanTableTest : public InflateMemoryTest {
protected:
    std::int32_t build(const std::vector<std::uint32_t>& lengths, std::uint32_t simple, std::uint32_t width) {
        for (std::size_t i = 0; i < lengths.size(); ++i) write_u32(lengths_at + 4 * static_cast<std::uint32_t>(i), lengths[i]);
        // The width word goes both ways: it holds the requested root width before the call and the
        // width actually used afterwards, which decode reads as the index size of the root.
        write_u32(width_word, width);
        set_stack_arg(0, length_extra);
        set_stack_arg(1, root_word);
        set_stack_arg(2, width_word);
        set_stack_arg(3, stream);
        set_args({lengths_at, static_cast<std::uint32_t>(lengths.size()), simple, length_bases});
        call(func_800232B0);
        return static_cast<std::int32_t>(v0());
    }

    void release_root() {
        set_args({read_u32(root_word), stream});
        call(func_80023C38);
    }

    // The entry the next bits select, following links, as the decoder does.
    std::pair<std::uint32_t, std::uint32_t> decode(std::uint32_t bits_lsb_first) {
        std::uint32_t table = read_u32(root_word);
        std::uint32_t width = read_u32(width_word);
        for (;;) {
            // An entry takes 8 bytes: the operation at 0, the bits it consumes at 1 and the value
            // or link at 4. With width 2 and bits 0b0111 the index is 3, so the entry lies at
            // table + 24.
            std::uint32_t e = table + 8 * (bits_lsb_first & ((1u << width) - 1));
            std::uint32_t op = read_u8(e), used = read_u8(e + 1);
            bits_lsb_first >>= used;
            // A nonzero operation without the no-link flag is itself the index width of the next
            // table. Zero marks a plain symbol and ends the walk.
            if (op != 0 && (op & op_no_link) == 0) {
                table = read_u32(e + 4);
                width = op;
                continue;
            }
            return {op, read_u32(e + 4)};
        }
    }
};

TEST_F(HuffmanTableTest, WidthIsBoundByTheLongestCode) {
    // 128 codes of 7 bits fill the code space exactly, so the requested 9 bits shrink to 7.
    EXPECT_EQ(build(std::vector<std::uint32_t>(128, 7), 257, 9), ok);
    EXPECT_EQ(read_u32(width_word), 7u);
    // Symbol 5 has the canonical code 0000101, sent most significant bit first.
    EXPECT_EQ(decode(0b1010000), (std::pair<std::uint32_t, std::uint32_t>{0, 5}));
    release_root();
    EXPECT_EQ(ledger.live.size(), 0u);
}

TEST_F(HuffmanTableTest, OverSubscribedAndIncompleteCodes) {
    // Three one-bit codes need 3/2 of the code space. Three two-bit codes use 3/4 of it and leave
    // the pattern 11 without a symbol.
    EXPECT_EQ(build({1, 1, 1}, 257, 7), data_error);
    EXPECT_TRUE(ledger.asked.empty()) << "refused before any table";
    EXPECT_EQ(build({2, 2, 2}, 257, 7), incomplete_code);
    EXPECT_EQ(decode(0b11).first, op_invalid) << "the unused pattern";
    release_root();
    EXPECT_EQ(build({1}, 257, 7), ok) << "one code of one bit may be incomplete";

    // The code-length routine turns an incomplete code into bad data and keeps nothing.
    ledger = {};
    std::vector<std::uint32_t> lengths(19, 0);
    // Two codes of 2 bits cover half the code space, so this set is incomplete.
    lengths[0] = 2;
    lengths[1] = 2;
    for (std::uint32_t i = 0; i < 19; ++i) write_u32(lengths_at + 4 * i, lengths[i]);
    write_u32(width_word, 7);
    set_args({lengths_at, width_word, root_word, stream});
    call(func_80023870);
    EXPECT_EQ(static_cast<std::int32_t>(v0()), data_error);
    EXPECT_TRUE(ledger.live.empty());
    write_u32(lengths_at, 1);
    write_u32(lengths_at + 4, 0);
    set_args({lengths_at, width_word, root_word, stream});
    call(func_80023870);
    EXPECT_EQ(v0(), 0u) << "a single code of one bit";
}

TEST_F(HuffmanTableTest, LongCodesGoToLinkedSubTablesReleasedRootLast) {
    // Lengths 1, 2, 3, 4, 5, 5 with a root of 2 bits: a sub-table under 11
    // and one under 11 11.
    EXPECT_EQ(build({1, 2, 3, 4, 5, 5}, 257, 2), ok);
    EXPECT_EQ(ledger.asked.size(), 3u);
    // Canonical codes: 0, 10, 110, 1110, 11110, 11111 (most significant bit first).
    const std::uint32_t codes_lsb_first[6] = {0b0, 0b01, 0b011, 0b0111, 0b01111, 0b11111};
    for (std::uint32_t sym = 0; sym < 6; ++sym) {
        SCOPED_TRACE(sym);
        EXPECT_EQ(decode(codes_lsb_first[sym]), (std::pair<std::uint32_t, std::uint32_t>{0, sym}));
    }
    // The root address points 8 bytes past the start of its block, while the ledger records block
    // starts. It is read before the release so that the two can be compared.
    const std::uint32_t root_block = read_u32(root_word) - 8;
    release_root();
    EXPECT_TRUE(ledger.live.empty());
    ASSERT_EQ(ledger.released.size(), 3u);
    EXPECT_EQ(ledger.released.back(), root_block) << "the root goes last";
}

TEST_F(HuffmanTableTest, FifteenBitCodesUnderASixBitRootTakeThreeLevels) {
    // Symbol i has length i + 1 (the last two 15): codes 0, 10, 110, ... 1^15.
    std::vector<std::uint32_t> lengths;
    // Lengths 1 to 15 plus a second 15 sum to exactly one full code space, and the longest codes
    // are read as 6 + 6 + 3 bits.
    for (std::uint32_t i = 0; i < 15; ++i) lengths.push_back(i + 1);
    lengths.push_back(15);
    ASSERT_EQ(build(lengths, 257, 6), ok);
    EXPECT_EQ(ledger.asked.size(), 3u) << "the root, one table under 1^6 and one under 1^12";
    for (std::uint32_t sym = 0; sym < 16; ++sym) {
        SCOPED_TRACE(sym);
        const std::uint32_t ones = sym < 15 ? sym : 15;
        const std::uint32_t code = (1u << ones) - 1;  // first bits first: ones, then the 0
        EXPECT_EQ(decode(code), (std::pair<std::uint32_t, std::uint32_t>{0, sym < 15 ? sym : 15}));
    }
    release_root();
    EXPECT_TRUE(ledger.live.empty());
}

TEST_F(HuffmanTableTest, LengthAndDistanceEntriesCarryBasesAndExtraBits) {
    // Symbols 257.. with 2 bits each: length codes 257-260.
    std::vector<std::uint32_t> lengths(261, 0);
    // Four two-bit codes make a complete set. Symbol 257 is the first that is not simple, so it
    // takes the first base, 3, and symbol 260 takes 6.
    for (std::uint32_t i = 257; i < 261; ++i) lengths[i] = 2;
    ASSERT_EQ(build(lengths, 257, 9), ok);
    EXPECT_EQ(decode(0b00), (std::pair<std::uint32_t, std::uint32_t>{op_base + op_no_link, 3}));
    EXPECT_EQ(decode(0b11), (std::pair<std::uint32_t, std::uint32_t>{op_base + op_no_link, 6}));
    release_root();
}

}  // namespace
