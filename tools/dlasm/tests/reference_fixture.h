// The list and vertices of reference_list.c: the big-endian build's bytes,
// and the assembler's copy of them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "dlasm/dlasm.h"

namespace dlasm_test {

// A file that cannot be opened gives an empty vector instead of an error.
inline std::vector<std::uint8_t> readReference() {
    std::ifstream in(DLASM_REFERENCE_BIN, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFixture(dlasm::Rdram& rdram, std::uint32_t base) {
    dlasm::Assembler dl(rdram, base);
    dl.setColorImage(0, 2, 320, 0x100000)
        .setDepthImage(0x200000)
        .setScissor(0, 0, 0, 1280, 960)
        .setOtherMode(0x300000, 0)
        .setFillColor(0xFFFEFFFE)
        .fillRectangle(0, 0, 1276, 956)
        .fullSync()
        .command(0xB8000000, 0);
    // Read after the eight commands, so the vertices follow the list directly, as they do in
    // struct fixture.
    const std::uint32_t v = dl.address();
    // -0x4111 is the signed form of the flag 0xBEEF; the cast to uint16_t below restores those
    // bits.
    const std::int16_t shorts[2][6] = {{-100, 200, -300, 0, 0x0400, -0x0400}, {0x1234, -2, 7, -0x4111, 1, 2}};
    const std::uint8_t colours[2][4] = {{0x11, 0x22, 0x33, 0x44}, {0xFF, 0x00, 0x80, 0x7F}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        for (std::uint32_t k = 0; k < 6; ++k) {
            // A vertex takes 16 bytes: six halves at offsets 0 to 10, then four colour bytes at 12
            // to 15.
            rdram.half(v + i * 16 + k * 2, static_cast<std::uint16_t>(shorts[i][k]));
        }
        for (std::uint32_t k = 0; k < 4; ++k) {
            rdram.byte(v + i * 16 + 12 + k, colours[i][k]);
        }
    }
}

}  // namespace dlasm_test
