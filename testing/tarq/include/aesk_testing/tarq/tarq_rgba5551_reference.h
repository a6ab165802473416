#pragma once
// The colour a 16-bit RGBA5551 word stands for, widened to 8 bits a channel
// as the RDP widens it (the five bits, then their top three again), kept
// apart from the renderer's own conversions for the tests that read colour
// images back.
#include <array>
#include <cstdint>

namespace tarq_test {

using Pixel = std::array<std::uint8_t, 4>;

inline std::uint8_t expand5(std::uint32_t c) { return std::uint8_t((c << 3) | (c >> 2)); }

inline Pixel colorOfWord(std::uint16_t v) {
    return {expand5((v >> 11) & 31), expand5((v >> 6) & 31), expand5((v >> 1) & 31),
            std::uint8_t((v & 1) ? 255 : 0)};
}

} // namespace tarq_test
