/*
 * Checks the assembler and the test memory against reference bytes and hand-worked words. The
 * first test loads the reference through Rdram::load and compares it with what writeFixture
 * stores, the second encodes one rectangle in both forms, and the third checks triangle lengths
 * and opcodes.
 */
#include "dlasm/dlasm.h"

#include <gtest/gtest.h>

#include <vector>

#include "reference_fixture.h"

namespace {

using dlasm_test::readReference;
using dlasm_test::writeFixture;

TEST(DisplayListAssembler, MatchesTheBigEndianBuildOfTheSameList) {
    const std::vector<std::uint8_t> reference = readReference();
    // Eight 8-byte commands and two 16-byte records make 96 bytes; the records start at offset 64,
    // which v below relies on.
    ASSERT_EQ(reference.size(), 8u * 8u + 2u * 16u);

    constexpr std::uint32_t base = 0x1000;
    dlasm::Rdram loaded(0x2000);
    loaded.load(base, reference.data(), reference.size());
    dlasm::Rdram written(0x2000);
    writeFixture(written, base);

    for (std::uint32_t a = 0; a < reference.size(); a += 4) {
        EXPECT_EQ(written.word(base + a), loaded.word(base + a)) << "at offset " << a;
    }
    // The opcode is bits 24-31 of word 0: the host byte at cursor + 3.
    EXPECT_EQ(loaded.data()[base + 3], 0xFF);
    // Opcode 0x3F with 0xC0 set is 0xFF; size 2 and width 320 - 1 = 0x13F fill the rest.
    EXPECT_EQ(loaded.word(base), 0xFF10013Fu);
    // Half-words and bytes sit at address XOR 2 and XOR 3 of the host words.
    const std::uint32_t v = base + 64;
    EXPECT_EQ(static_cast<std::int16_t>(loaded.half(v)), -100);
    // Reads host memory directly, bypassing the accessors: (v + 2) ^ 2 is v, where a little-endian
    // host keeps the word's low half.
    EXPECT_EQ(static_cast<std::int16_t>(*reinterpret_cast<const std::uint16_t*>(loaded.data() + ((v + 2) ^ 2))), 200);
    EXPECT_EQ(loaded.data()[(v + 12) ^ 3], 0x11);
    EXPECT_EQ(loaded.data()[(v + 15) ^ 3], 0x44);
    EXPECT_EQ(loaded.console_bytes(base, reference.size()), reference);
}

TEST(DisplayListAssembler, RawFormKeepsSixBitOpcodesAndSixteenByteTextureRectangles) {
    dlasm::Rdram rdram(0x100);
    dlasm::Assembler raw(rdram, 0x10, dlasm::Assembler::Form::Raw);
    raw.setColorImage(0, 2, 320, 0x100000);
    dlasm::TexRect rect;
    rect.tile = 3;
    rect.lrx = 40;
    rect.lry = 44;
    rect.s = 0x20;
    rect.t = 0x40;
    rect.dsdx = 0x1000;
    rect.dtdy = 0x400;
    raw.textureRectangle(rect);
    EXPECT_EQ(raw.address(), 0x10u + 8 + 16);
    EXPECT_EQ(rdram.word(0x10), 0x3F10013Fu);
    // The lower right corner comes first: 40 is 0x028 and 44 is 0x02C, below raw opcode 0x24.
    EXPECT_EQ(rdram.word(0x18), 0x2402802Cu);
    EXPECT_EQ(rdram.word(0x1C), 0x03000000u);
    EXPECT_EQ(rdram.word(0x20), 0x00200040u);
    EXPECT_EQ(rdram.word(0x24), 0x10000400u);

    dlasm::Assembler dl(rdram, 0x80);
    dl.textureRectangle(rect);
    EXPECT_EQ(dl.address(), 0x80u + 24);
    EXPECT_EQ(rdram.word(0x80) >> 24, 0xE4u);
    // The second command starts at 0x88 and the third at 0x90, so their word 1 lies at 0x8C and
    // 0x94.
    EXPECT_EQ(rdram.word(0x8C), 0x00200040u);
    EXPECT_EQ(rdram.word(0x94), 0x10000400u);
}

TEST(DisplayListAssembler, RawTriangleLengthFollowsItsBlocks) {
    // 4 units of edges, 8 of shade, 8 of texture, 2 of depth.
    struct Case {
        bool shade, texture, depth;
        std::uint8_t opcode;
        std::size_t units;
    };
    // A unit is 8 bytes, or two words: shade and texture give 4 + 8 + 8 = 20 units and opcode 0x08
    // | 4 | 2 = 0x0E.
    for (const Case c : {Case{false, false, false, 0x08, 4}, Case{true, true, false, 0x0E, 20},
                         Case{true, true, true, 0x0F, 22}, Case{false, false, true, 0x09, 6}}) {
        dlasm::RawTriangle t;
        t.shade = c.shade;
        t.texture = c.texture;
        t.depth = c.depth;
        // A negative y shows that its sign bits stay out of the upper half of word 0.
        t.yl = -4;
        const std::vector<std::uint32_t> words = t.encode();
        EXPECT_EQ(words.size(), c.units * 2);
        EXPECT_EQ(words[0] >> 24, c.opcode);
        EXPECT_EQ(words[0] & 0xFFFF, 0xFFFCu);
    }
}

}  // namespace
