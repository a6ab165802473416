#pragma once
// The debug overlays: the time bars' switch, the debug text queue and its
// font, and the font file's header.
#include <cstdint>

namespace translated::records {

struct DebugOverlay {
    static constexpr std::uint32_t bars_on = 0x8002FC70;       // byte
    static constexpr std::uint32_t font_loaded = 0x8011AB20;   // byte
    static constexpr std::uint32_t font_slot = 0x8011AB22;     // u16 texture slot
    static constexpr std::uint32_t queue = 0x8011AB28;         // DebugTextRecord[capacity]
    static constexpr std::uint32_t capacity = 2048;
    static constexpr std::uint32_t count = 0x8011DB28;         // s16
    static constexpr std::uint32_t text_x = 0x8011DB2A;        // u16
    static constexpr std::uint32_t text_y = 0x8011DB2C;        // u16
    static constexpr std::uint32_t home_x = 40;
    static constexpr std::uint32_t home_y = 16;
    static constexpr std::uint32_t character_string = 0x8002FC80;  // u32 game data: address of the glyph order
    // The full bar stands for 33.33 ms, two video frames at 60 Hz.
    static constexpr std::uint32_t bar_pixels = 320;
    static constexpr std::uint64_t bar_ns_scale = 32;
    static constexpr std::uint64_t bar_ns_divisor = 3333333;
    // Glyph cells of the font texture.
    static constexpr std::uint32_t glyph_width = 8;
    static constexpr std::uint32_t glyph_height = 7;
    static constexpr std::uint32_t glyphs_per_row = 21;
};

struct DebugTextRecord {
    static constexpr std::uint32_t x = 0x00;  // s16
    static constexpr std::uint32_t y = 0x02;  // s16
    static constexpr std::uint32_t character = 0x04;  // byte
    static constexpr std::uint32_t size = 6;
};

// The font file: a small texture header followed by its palette and texels.
struct FontFile {
    static constexpr std::uint32_t source_flags = 0x00;  // byte
    static constexpr std::uint32_t width = 0x04;         // u16
    static constexpr std::uint32_t height = 0x06;        // u16
    static constexpr std::uint32_t palette = 0x0C;       // colours, 3 bytes each
    static constexpr std::uint32_t texels = 0x3C;
    static constexpr std::uint32_t header_size = 0x3C;
    static constexpr std::uint32_t colour_key_flag = 0x4000;
};

// Game-image names of the font.
struct FontNames {
    static constexpr std::uint32_t file = 0x80000A0C;
    static constexpr std::uint32_t member = 0x80000A18;
    static constexpr std::uint32_t texture = 0x80000A24;
    static constexpr std::uint32_t descriptor_name = 0x80000A30;  // three words
};

}  // namespace translated::records
