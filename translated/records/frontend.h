#pragma once
// The front end's records that the port's diagnostics read.
#include <cstdint>

namespace translated::records {

// The front end's three menu slots, an array in its overlay's data.
struct FrontendSlot {
    static constexpr std::uint32_t first = 0x800C0988;
    static constexpr std::uint32_t count = 3;
    static constexpr std::uint32_t size = 72;
    static constexpr std::uint32_t time = 0x00;   // float
    static constexpr std::uint32_t id = 0x08;     // byte
    static constexpr std::uint32_t state = 0x29;  // byte
    static constexpr std::uint32_t at(std::uint32_t slot) { return first + size * slot; }
};

}  // namespace translated::records
