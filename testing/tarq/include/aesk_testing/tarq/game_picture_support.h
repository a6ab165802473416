// A frame in the game's own microcode (family 12) as the tests and the
// benchmarks draw it: a synthetic microcode with its database row, and one
// display-list block that fills four quadrants of a 320x240 16-bit colour
// image in fill mode and full-syncs. Also the NTSC VI registers that show it,
// and writers of the microcode's block-linked lists and 16.16 matrices.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "dlasm/dlasm.h"
#include "aesk_testing/tarq/microcode_rows.h"

namespace game_picture {

constexpr std::uint32_t TextAddress = 0x1000, DataAddress = 0x1800, ListAddress = 0x2000;
constexpr std::uint32_t Width = 320, Height = 240;

// The quadrants' 16-bit colours (left to right, top to bottom) and how the
// window shows them.
struct Quadrant {
    std::uint16_t pixel;
    const char *color;
};
constexpr Quadrant Quadrants[4] = {
    {0xF801, "#FF0000"}, {0x07C1, "#00FF00"}, {0x003F, "#0000FF"}, {0xFFFF, "#FFFFFF"}};

// The microcode's segments: text words from a fixed sequence, two tag words
// of data.
inline std::uint32_t textWord(std::uint32_t offset) { return 0x2545F491u * (offset + 7); }
constexpr std::uint32_t Tag0 = 0x41455348, Tag1 = 0x50494354;

inline void writeWord(std::uint8_t *rdram, std::uint32_t address, std::uint32_t value) {
    std::memcpy(rdram + address, &value, 4);
}

// A database row for the synthetic microcode, as the game's own.
inline void registerMicrocode() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    dlasm::Rdram image(0x200);
    for (std::uint32_t a = 0; a < 0x100; a += 4) {
        image.word(a, textWord(a));
    }
    image.word(0x100, Tag0);
    image.word(0x104, Tag1);
    tarq_test::addMicrocode(
        {"Game microcode (picture)", 12, 0x100, XXH3_64bits(image.at(0), 0x100), 8, XXH3_64bits(image.at(0x100), 8)});
}

// The microcode's segments into RDRAM (host-order words).
inline void writeMicrocode(std::uint8_t *rdram) {
    for (std::uint32_t a = 0; a < 0x100; a += 4) {
        writeWord(rdram, TextAddress + a, textWord(a));
    }
    writeWord(rdram, DataAddress, Tag0);
    writeWord(rdram, DataAddress + 4, Tag1);
}

// The list at ListAddress: the four quadrants into `image`, then what
// `more` adds over them, then the full sync, as one block of the game's
// display-list chain (its link word, then the commands).
inline void writeQuadrantList(std::uint8_t *rdram, std::uint32_t image,
                              const std::function<void(dlasm::Assembler &)> &more = {}) {
    constexpr std::uint32_t FillMode = 0x300000, End = 0xB8000000;
    dlasm::Rdram scratch(0x200);
    dlasm::Assembler dl(scratch, 8);
    dl.setColorImage(0, 2, Width, image).setScissor(0, 0, 0, Width << 2, Height << 2);
    dl.setOtherMode(FillMode | (3u << 6), 0);
    const std::uint32_t halfX = Width / 2, halfY = Height / 2;
    for (std::uint32_t q = 0; q < 4; q++) {
        const std::uint32_t x = (q & 1) * halfX, y = (q >> 1) * halfY;
        const std::uint32_t pixel = Quadrants[q].pixel;
        dl.setFillColor(pixel << 16 | pixel).fillRectangle(x << 2, y << 2, (x + halfX - 1) << 2, (y + halfY - 1) << 2);
    }
    if (more) {
        more(dl);
    }
    dl.fullSync().command(End, 0);
    std::memcpy(rdram + ListAddress, scratch.data(), scratch.size());
}

// NTSC 320x240, 16-bit, gamma off, the picture at `image`, in the order of
// the Application's VI register pointers (status, origin, width, intr,
// current, timing, vsync, hsync, leap, hstart, vstart, vburst, xscale,
// yscale).
inline void writeVIRegisters(std::uint32_t *registers, std::uint32_t image) {
    registers[0] = 0x3002;
    registers[1] = image + 2 * Width;
    registers[2] = Width;
    registers[9] = 0x006C02EC;
    registers[10] = 0x002501FF;
    registers[12] = 0x200;
    registers[13] = 0x400;
}

// Writes commands into the microcode's 264-byte blocks (a link word, then 32
// command slots), linking a full block to the next and ending a block early
// with its next-block command when a longer command does not fit.
struct BlockWriter {
    static constexpr std::uint32_t BlockSize = 264, Slots = 32, NextBlock = 0xB5000000;
    dlasm::Rdram &rdram;
    std::uint32_t block, used = 0, commands = 0;

    BlockWriter(dlasm::Rdram &r, std::uint32_t first) : rdram(r), block(first) { rdram.word(block, block + BlockSize); }
    void add(const std::vector<std::uint32_t> &words) {
        const std::uint32_t slots = std::uint32_t(words.size()) / 2;
        if (used + slots > Slots) {
            rdram.word(block + 8 + 8 * used, NextBlock);
            rdram.word(block + 12 + 8 * used, 0);
            open();
        }
        for (std::size_t i = 0; i < words.size(); i++) {
            rdram.word(block + 8 + 8 * used + 4 * std::uint32_t(i), words[i]);
        }
        used += slots;
        commands++;
        if (used == Slots) {
            open();
        }
    }
    void open() {
        block += BlockSize;
        rdram.word(block, block + BlockSize);
        used = 0;
    }
};

// A 16.16 matrix, row by row, in the console's split layout: the integer
// halves, then the fractions.
inline void writeFixed(dlasm::Rdram &rdram, std::uint32_t address, const std::int32_t (&m)[16]) {
    for (int e = 0; e < 16; e++) {
        rdram.half(address + 2 * e, std::uint16_t(std::uint32_t(m[e]) >> 16));
        rdram.half(address + 32 + 2 * e, std::uint16_t(m[e]));
    }
}

} // namespace game_picture
