#pragma once
// craft_effect_set: the entries of 24 bytes at 0x800FEB10 through which the
// missions overlay drives the effects tied to an object's modes (the
// player's craft uses entry 0): the object, its descriptor, two arrays of
// the task handles the entry has started, and its state and modes.
#include <cstdint>

namespace translated::records {

struct CraftEffectSet {
    static constexpr std::uint32_t address = 0x800FEB10;
    static constexpr std::uint32_t size = 24;
    static constexpr std::uint32_t at(std::uint32_t n) { return address + size * n; }
    static constexpr std::uint32_t count = 1;  // the bytes after set 0 are another record's

    static constexpr std::uint32_t object_state = 0x00;    // u32: the object's state block
    static constexpr std::uint32_t descriptor = 0x04;      // u32: its first byte is the count c of each array
    static constexpr std::uint32_t first_handles = 0x08;   // u32: c u16 task handles
    static constexpr std::uint32_t second_handles = 0x0C;  // u32: c u16 task handles
    static constexpr std::uint32_t state = 0x10;           // byte
    static constexpr std::uint32_t requested_mode = 0x12;  // byte
    static constexpr std::uint32_t current_mode = 0x13;    // byte
    static constexpr std::uint32_t parameter = 0x14;       // float

    static constexpr std::uint32_t state_ended = 2;  // every task the entry listed is ended
};

}  // namespace translated::records
