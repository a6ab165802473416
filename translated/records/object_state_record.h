#pragma once
// ObjectStateRecord: the 672-byte state record of a mission object, one per
// index from 0x80128988; record i is the player of view i. The fields the
// cameras and the player accessors read; the mission code fills in the rest.
#include <cstdint>

namespace translated::records {

struct ObjectStateRecord {
    static constexpr std::uint32_t address = 0x80128988;
    static constexpr std::uint32_t size = 672;
    static constexpr std::uint32_t at(std::uint32_t index) { return address + size * index; }

    static constexpr std::uint32_t active = 0x000;        // byte
    static constexpr std::uint32_t own_task = 0x002;      // u16: the handle of the object's own task
    static constexpr std::uint32_t start_block = 0x004;   // handed to the start-position routine
    static constexpr std::uint32_t position = 0x008;      // 3 floats
    static constexpr std::uint32_t mission_handles = 0x038;  // u16 entries the mission code fills, 0xFFFF = empty
    static constexpr std::uint32_t camera_set = 0x0B8;    // u16: the player's camera set (3 and 4 are special)
    static constexpr std::uint32_t camera_flags = 0x184;  // u16, bits below
    static constexpr std::uint32_t camera_choice = 0x1CC; // s32: the preset slot to return to
    static constexpr std::uint32_t matrix = 0x254;        // 4x3 floats
    static constexpr std::uint32_t translation = 0x278;   // the matrix's translation row: the object's position
    static constexpr std::uint32_t angles = 0x284;        // 3 floats
    static constexpr std::uint32_t mode = 0x294;          // s32: the player's mode number
    static constexpr std::uint32_t set_up_words = 0x298;  // two u32, cleared at mission set-up
    // The table holds the player's record alone: the cameras' globals follow it.
    static constexpr std::uint32_t count = 1;

    // Bits of camera_flags.
    static constexpr std::uint32_t camera_buttons_allowed = 0x1;
    static constexpr std::uint32_t camera_buttons_held_off = 0x2;
};

}  // namespace translated::records
