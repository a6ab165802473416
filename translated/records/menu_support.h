#pragma once
// Records of the front end's small services: the priority-sorted element
// lists, the held and pressed button words with their stick thresholds, and
// the constants of the 24-bit texture halving.
#include <cstdint>

namespace translated::records {

// sorted_element_list: an 8-byte header on the game heap and its array of
// 8-byte entries, kept in ascending priority (the newest first among equals).
struct SortedElementList {
    static constexpr std::uint32_t entries = 0x00;   // u32 address of the entry array
    static constexpr std::uint32_t count = 0x04;     // u16 entries in use
    static constexpr std::uint32_t capacity = 0x06;  // u16 entries the array holds
    static constexpr std::uint32_t size = 8;
    // Positions are bytes in the game's code: no list holds more than this.
    static constexpr std::uint32_t most_entries = 255;
};

struct SortedElementEntry {
    static constexpr std::uint32_t value = 0x00;     // u32: an element's address, or any word
    static constexpr std::uint32_t priority = 0x04;  // byte
    static constexpr std::uint32_t on = 0x05;        // byte: 0 off, else on
    static constexpr std::uint32_t size = 8;
};

// The draw chain's working array: room for this many element addresses.
inline constexpr std::uint32_t element_chain_bytes = 1024;

// The button words of the four controllers, one u32 each.
struct PadButtonWords {
    static constexpr std::uint32_t held = 0x8012B4F0;     // the input word of the last poll
    static constexpr std::uint32_t pressed = 0x8012B500;  // newly down, less what users consumed
    static constexpr std::uint32_t size = 4;
    // Bits of an input word above the buttons: the stick past a threshold.
    static constexpr std::uint32_t buttons = 0xFFFF;
    static constexpr std::uint32_t stick_down = 1u << 20;
    static constexpr std::uint32_t stick_up = 1u << 21;
    static constexpr std::uint32_t stick_right = 1u << 22;
    static constexpr std::uint32_t stick_left = 1u << 23;
};

// Game-image constants of the button words: float thresholds and the
// stick scales as doubles.
struct PadStickData {
    static constexpr std::uint32_t left = 0x800342D0;
    static constexpr std::uint32_t right = 0x800342D4;
    static constexpr std::uint32_t down = 0x800342D8;
    static constexpr std::uint32_t up = 0x800342DC;
    static constexpr std::uint32_t scale_x = 0x800342E0;
    static constexpr std::uint32_t scale_y = 0x800342E8;
};

// Game-image constants of the texture halving (floats): the second sample's
// offset and the middle rows' last sample's distance from the right edge.
struct TextureHalvingData {
    static constexpr std::uint32_t next_offset = 0x800342F0;
    static constexpr std::uint32_t edge_offset = 0x800342F4;
    // The one layout it halves: 3 bytes a pixel, rows top first.
    static constexpr std::uint32_t format_mask = 0xF;
    static constexpr std::uint32_t format_rgb24 = 3;
    static constexpr std::uint32_t keep_size = 0x8000;  // a flags bit that forbids halving
    static constexpr std::uint32_t pixel_bytes = 3;
};

}  // namespace translated::records
