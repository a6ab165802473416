#pragma once
// The state of one conversion of the formatted output, in _Printf's frame.
#include <cstdint>

namespace translated::records {

struct FormatField {
    static constexpr std::uint32_t value = 0x00;  // 64-bit integer or double, high word first
    static constexpr std::uint32_t text = 0x08;   // address of the main text
    static constexpr std::uint32_t prefix_length = 0x0C;
    static constexpr std::uint32_t prefix_zeros = 0x10;
    static constexpr std::uint32_t text_length = 0x14;
    static constexpr std::uint32_t text_zeros = 0x18;
    static constexpr std::uint32_t tail_length = 0x1C;
    static constexpr std::uint32_t tail_zeros = 0x20;
    static constexpr std::uint32_t precision = 0x24;  // -1 when none is given
    static constexpr std::uint32_t width = 0x28;
    static constexpr std::uint32_t count = 0x2C;  // characters produced so far
    static constexpr std::uint32_t flags = 0x30;
    static constexpr std::uint32_t qualifier = 0x34;  // byte: 0, 'h', 'l' or 'L' (for ll)
};

}  // namespace translated::records
