#pragma once
// Records of the console SDK routines the game carries: cartridge-interface
// handles, PIF command blocks and the division results.
#include <cstdint>

namespace translated::records {

// A cartridge-interface handle.
struct PiHandle {
    static constexpr std::uint32_t latency = 5;
    static constexpr std::uint32_t page_size = 6;
    static constexpr std::uint32_t release = 7;
    static constexpr std::uint32_t pulse_width = 8;
    static constexpr std::uint32_t domain = 9;
    static constexpr std::uint32_t base = 0x0C;  // u32 base address
};

// A PIF command block: 60 command bytes, then the status word.
struct PifBlock {
    static constexpr std::uint32_t status = 0x3C;
    static constexpr std::uint32_t command_bytes = 60;
};

// Filled by ldiv_vantor.
struct DivResult {
    static constexpr std::uint32_t quotient = 0x0;
    static constexpr std::uint32_t remainder = 0x4;
    static constexpr std::uint32_t frame_size = 8;
};

// Filled by lldiv_vantor; both values high word first.
struct LongDivResult {
    static constexpr std::uint32_t quotient = 0x0;
    static constexpr std::uint32_t remainder = 0x8;
    static constexpr std::uint32_t frame_size = 56;
    static constexpr std::uint32_t frame_record = 16;  // where the record is assembled
    static constexpr std::uint32_t frame_saves = 32;   // s0..s4, then ra
};

// Controller-pack record words.
inline constexpr std::uint32_t pack_first_usable_page = 0x60;  // u32 of the pack record

}  // namespace translated::records
