#pragma once
// The game's texts: the string file with one block per language, the
// globals of the one string file in use (resident or streamed), and the
// message box that shows streamed strings page by page with the text line
// of a front-end text element.
#include <cstdint>

#include "records/game_progress.h"
#include "records/menu_text.h"

namespace translated::records {

// The first 28 bytes of a string file.
struct StringFileHeader {
    static constexpr std::uint32_t language_count = 0x00;  // u16
    static constexpr std::uint32_t string_count = 0x02;    // u16 n
    static constexpr std::uint32_t block_offsets = 0x04;   // u32[6]: language L's block from word L to word L + 1
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t most_languages = 5;
    static constexpr std::uint32_t block_offset(std::uint32_t language) { return block_offsets + 4 * language; }
};

// A language block: n u16 string offsets from the block's first byte, then
// the strings, NUL-terminated, every byte after the offsets scrambled.
struct StringBlock {
    static constexpr std::uint32_t offsets = 0x00;
    static constexpr std::uint32_t offset(std::uint32_t i) { return 2 * i; }
};

// The string file in use.
inline constexpr std::uint32_t string_file_header = 0x80129A30;  // StringFileHeader
inline constexpr std::uint32_t string_count = 0x80129A4C;        // u16 n
inline constexpr std::uint32_t string_block_offset = 0x80129A50;  // u32: the language block's file offset (streamed)
inline constexpr std::uint32_t string_stream_buffer = 0x80129A60;
inline constexpr std::uint32_t string_stream_buffer_size = 384;
inline constexpr std::uint32_t string_block = 0x80092D70;         // u32: the resident block, 0 = none
inline constexpr std::uint32_t string_file_handle = 0x80092D74;   // u32: the streamed file's handle, -1 = none
inline constexpr std::uint32_t string_offset_table = 0x80092D78;  // u32: the streamed offsets, 0 = none
inline constexpr std::uint32_t no_string_file = 0xFFFFFFFFu;

// The message box; 32 bytes from the game heap.
struct MessageBox {
    static constexpr std::uint32_t string_id = 0x00;    // u16, none = empty
    static constexpr std::uint32_t laid_out = 0x02;     // byte 1 once laid out
    static constexpr std::uint32_t timing = 0x03;       // byte: 0 untimed; 1, plus 1 per page after which text remains
    static constexpr std::uint32_t line_count = 0x04;   // byte
    static constexpr std::uint32_t line_height = 0x05;  // byte
    static constexpr std::uint32_t clip = 0x08;         // u32 speech clip, -1 = none
    static constexpr std::uint32_t page_offset = 0x0C;  // s16 vertical offset of the page
    static constexpr std::uint32_t glyphs_shown = 0x0E;  // u16
    static constexpr std::uint32_t glyph_count = 0x10;  // u16
    static constexpr std::uint32_t x = 0x12;            // s16
    static constexpr std::uint32_t y = 0x14;            // s16
    static constexpr std::uint32_t width = 0x16;        // s16, the wrap limit
    static constexpr std::uint32_t page_time = 0x18;    // float, left on the page
    static constexpr std::uint32_t total_time = 0x1C;   // float, of the whole string
    static constexpr std::uint32_t size = 0x20;
    static constexpr std::uint32_t none = 0xFFFF;
    static constexpr std::uint32_t no_clip = 0xFFFFFFFFu;
    static constexpr std::uint32_t most_lines = 3;       // a page's lines
    // The two hint strings, timed by a fixed time and placed at the right edge.
    static constexpr std::uint32_t hint_paused = 0x222;  // while MessageBoxData::hint_byte is set
    static constexpr std::uint32_t hint_stoppable = 0x223;
    static constexpr bool is_hint(std::uint32_t id) { return (id & 0xFFFE) == hint_paused; }
};
inline constexpr std::uint32_t message_box = 0x80129BE0;          // u32 address of the MessageBox
inline constexpr std::uint32_t message_box_element = 0x80129BE4;  // u16 element index

// The bit the message box sets in its element's flags (the element is a
// MenuTextElement, records/menu_text.h).
inline constexpr std::uint32_t message_line_flag = 0x20;
struct GlyphPosition {
    static constexpr std::uint32_t x = 0x0;  // s16, from the text's origin
    static constexpr std::uint32_t y = 0x2;  // s16
    static constexpr std::uint32_t size = 4;
    static constexpr std::uint32_t glyph_size = 2;  // of the glyph array
};
// A glyph map entry of a character without a glyph.
inline constexpr std::uint32_t no_glyph = 0xFF;

// The screen layer a message box's line is linked into; origin at its centre.
struct ScreenLayer {
    static constexpr std::uint32_t head = 0x08;    // u32 first line of its draw list
    static constexpr std::uint32_t width = 0x10;   // s32
    static constexpr std::uint32_t height = 0x14;  // s32
};

// Game-image data of the message box.
struct MessageBoxData {
    static constexpr std::uint32_t colour = 0x80031EC0;        // red, green, blue, a byte not used
    static constexpr std::uint32_t sample_string = 0x80031EC4;  // laid out at set-up
    static constexpr std::uint32_t string_file = 0x80031EC8;   // name of the streamed string file
    static constexpr std::uint32_t shape_threshold = 0x80031ED4;  // float: height / width from which the tall elements serve
    static constexpr std::uint32_t tall_screen_scale = 0x80031ED8;  // float for the 320 x 340 screen
    static constexpr std::uint32_t hint_time = 0x80031EDC;     // float: display time of a hint
    // Byte: hints wait while input is off.
    static constexpr std::uint32_t hint_byte = ProgressRecord::address + ProgressRecord::input_off;
    // The elements the box uses by screen shape.
    static constexpr std::uint32_t element_wide = 10;
    static constexpr std::uint32_t element_tall = 4;
    static constexpr std::uint32_t element_tall_hires = 11;
    static constexpr std::uint32_t tall_width = 320;
    static constexpr std::uint32_t tall_height = 340;
};

}  // namespace translated::records
