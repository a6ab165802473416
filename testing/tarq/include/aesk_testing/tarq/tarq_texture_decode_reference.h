#pragma once
// What the TMEM decoder must write for each texel: a table of the texel
// formats read from TMEM as the console lays it out, kept apart from the
// decoder's own code. The fixed-shader tests and the texture cache's upload
// tests both check the device against it.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tarq/pixel_conversions.h"

namespace tarq_test {

// One byte of a tile in TMEM as the console lays it out: rows start `stride`
// bytes apart from `address`, and odd rows hold their 32-bit words swapped in
// pairs, so byte k of an odd row sits at k ^ 4. Addresses wrap within the
// bank the format reads from.
uint8_t tileByte(const std::vector<uint8_t> &tmem, uint32_t address, uint32_t stride, uint32_t y, uint32_t byteInRow,
                 uint32_t bankSize, uint32_t bank) {
    const uint32_t inRow = (y & 1) != 0 ? (byteInRow ^ 4u) : byteInRow;
    return tmem[bank + (address + y * stride + inRow) % bankSize];
}

struct DecodeRow {
    const char *name;
    uint32_t fmt, siz, width, height, address, stride;
    uint32_t tlut = 0, palette = 0;
    uint32_t imageWidth = 0, imageHeight = 0;  // 0: the image is `width` × `height`
};

std::array<uint8_t, 4> bytesOf(const Tarq::float4 &c) {
    return {uint8_t(std::lround(c.x * 255.0f)), uint8_t(std::lround(c.y * 255.0f)), uint8_t(std::lround(c.z * 255.0f)),
            uint8_t(std::lround(c.w * 255.0f))};
}

// The texel (x, y) as four bytes, from the table of layouts the decoder must
// follow.
std::array<uint8_t, 4> expectedTexel(const std::vector<uint8_t> &tmem, const DecodeRow &row, uint32_t x, uint32_t y) {
    const bool rgba32 = row.fmt == 0 && row.siz == 3;
    const bool paletted = row.tlut != 0;
    // RGBA32 and palette textures keep their texels in the low 2 KB.
    const uint32_t bankSize = (rgba32 || paletted) ? 2048 : 4096;
    const uint32_t first = rgba32 ? x * 2 : (x << row.siz) / 2;
    const auto at = [&](uint32_t k, uint32_t bank = 0) {
        return tileByte(tmem, row.address, row.stride, y, first + k, bankSize, bank);
    };
    const uint8_t b0 = at(0);
    const uint8_t n = (x % 2 == 0) ? (b0 >> 4) : (b0 & 15);
    const auto grey = [](uint32_t v) { return std::array<uint8_t, 4>{uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)}; };
    const std::array<uint8_t, 4> none = {0, 0, 0, 255};
    if (paletted) {
        // Entries are 16-bit, big-endian, 8 bytes apart from byte 2048; a
        // 4-bit texture picks one of sixteen palettes of sixteen entries.
        const uint32_t entryIndex = row.siz == 0 ? row.palette * 16 + n : b0;
        const uint32_t e = 2048 + entryIndex * 8;
        const uint16_t entry = uint16_t((tmem[e % 4096] << 8) | tmem[(e + 1) % 4096]);
        if (row.tlut == 0x8000) {
            return bytesOf(Tarq::rgba5551ToFloat4(entry));
        }
        if (row.tlut == 0xC000) {
            const uint8_t i = uint8_t(entry >> 8), a = uint8_t(entry & 255);
            return {i, i, i, a};
        }
        return none;
    }
    const uint8_t b1 = at(1);
    switch (row.siz * 16 + row.fmt) {
    case 0x30: return {b0, b1, at(0, 2048), at(1, 2048)};
    case 0x32:
    case 0x33:
    case 0x34: return (x % 2 == 1) ? std::array<uint8_t, 4>{b0, b1, b0, b1} : std::array<uint8_t, 4>{at(2), at(3), at(2), at(3)};
    case 0x20: return bytesOf(Tarq::rgba5551ToFloat4(uint16_t((b0 << 8) | b1)));
    case 0x23: return {b0, b0, b0, b1};
    case 0x22:
    case 0x24: return {b0, b1, b0, b1};
    case 0x13: {
        const uint8_t i = uint8_t((b0 >> 4) * 17), a = uint8_t((b0 & 15) * 17);
        return {i, i, i, a};
    }
    case 0x10:
    case 0x12:
    case 0x14: return grey(b0);
    case 0x03: {
        // Three bits of intensity spread over eight, one bit of alpha.
        const uint32_t i3 = n >> 1;
        const uint8_t i = uint8_t((i3 << 5) | (i3 << 2) | (i3 >> 1));
        return {i, i, i, uint8_t((n & 1) ? 255 : 0)};
    }
    case 0x02: return grey(((row.palette << 4) | n) & 255);
    case 0x00:
    case 0x04: return grey(n * 17);
    default: return none;
    }
}

}  // namespace tarq_test
