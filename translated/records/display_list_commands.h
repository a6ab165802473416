#pragma once
// The command words of the game's graphics microcode, one encoder each, so
// that every writer and every test builds a command the same way. A command
// is two words, word 0 first; the longer ones (16, 24, 32 or 40 bytes) are
// named by their opcode.
#include <cstdint>

namespace translated::records::commands {

struct Words {
    std::uint32_t w0;
    std::uint32_t w1;
    friend constexpr bool operator==(const Words&, const Words&) = default;
};

// ---- list structure ---------------------------------------------------------

inline constexpr std::uint32_t op_call = 0x06;
inline constexpr std::uint32_t op_jump = 0x07;
inline constexpr std::uint32_t op_link = 0xB5;
inline constexpr std::uint32_t op_end = 0xB8;

// A list is named by the address 8 bytes before its first command.
constexpr std::uint32_t list_reference(std::uint32_t first_command) { return first_command - 8; }

// The list goes on at +0x08 of the next block; only ever at block + 0x100.
constexpr Words link() { return {0xB5000000, 0}; }
constexpr Words end_list() { return {0xB8000000, 0}; }
constexpr Words call_list(std::uint32_t reference) { return {0x06000000, reference}; }
constexpr Words jump_list(std::uint32_t reference) { return {0x07000000, reference}; }

constexpr std::uint32_t opcode(std::uint32_t w0) { return w0 >> 24; }

// Bytes of the command that word 0 begins.
constexpr std::uint32_t command_size(std::uint32_t w0) {
    switch (opcode(w0)) {
        case 0x03: return 24;
        case 0x05: return 40;
        case 0xB4:
        case 0xBF: return (w0 & 2) != 0 ? 32 : 16;
        case 0xBD: return 24;
        case 0xBE: return 16;
        case 0xE4: return 16;
        default: return 8;
    }
}


// Commands of 16 to 40 bytes, all their words.
struct Long3 {
    std::uint32_t words[6];
};
struct Long2 {
    std::uint32_t words[4];
};

// ---- matrices, vertices, colours ---------------------------------------------------

constexpr Words modelview_matrix(std::uint32_t matrix) { return {0x01020040, matrix}; }
constexpr Words projection_matrix(std::uint32_t matrix) { return {0x01030040, matrix}; }

// The byte length of a load rounded up to 16, minus 1, as the load's low bits carry it.
constexpr std::uint32_t load_length_field(std::uint32_t bytes) { return ((bytes + 15) & ~15u) - 1; }

// m colours of 4 bytes become colour slots 0..m-1 (m at most 64).
constexpr Words colour_load(std::uint32_t m, std::uint32_t data) {
    return {0x02000000 | (load_length_field(4 * m) & 0xFFFF), data};
}

// n vertices of 8 bytes become vertex slots 0..n-1 (n at most 32).
constexpr Words vertex_load(std::uint32_t n, std::uint32_t data) {
    return {0x04000000 | (((n << 10) | load_length_field(8 * n)) & 0xFFFF), data};
}

// Scales and translations in quarter pixels, as s16.
constexpr Long3 viewport(std::uint32_t x_scale, std::uint32_t y_scale, std::uint32_t x_translation,
                         std::uint32_t y_translation) {
    return {{0x03800000, 0, (x_scale & 0xFFFF) << 16 | (y_scale & 0xFFFF), 511u << 16,
             (x_translation & 0xFFFF) << 16 | (y_translation & 0xFFFF), 511u << 16}};
}

// (w - 1) / 128 and (h - 1) / 128 as 16.16 values: the integer halves twice,
// then the fraction halves twice.
constexpr Long3 texture_size(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = width - 1, h = height - 1;
    const std::uint32_t integers = ((w >> 7) & 0xFFFF) << 16 | ((h >> 7) & 0xFFFF);
    const std::uint32_t fractions = (w & 0x7F) << 25 | (h & 0x7F) << 9;
    return {{0x03820000, 0, integers, integers, fractions, fractions}};
}

// Word 0 of a terrain patch command (40 bytes), from the patch's bytes +0x10,
// +0x15, +0x21 and its u16 +0x2E; the compact form of one cell has no +0x10
// or +0x15 fields.
constexpr std::uint32_t terrain_patch_word0(std::uint32_t byte_10, std::uint32_t byte_15, std::uint32_t byte_21,
                                            std::uint32_t half_2e) {
    return 0x05000000 | (byte_21 & 0xFF) << 16 | (byte_15 & 0xF) << 12 | (half_2e & 1) << 8 | (byte_10 & 0xFF);
}
constexpr std::uint32_t compact_terrain_word0(std::uint32_t byte_21, std::uint32_t half_2e) {
    return 0x05000200 | (byte_21 & 0xFF) << 16 | (half_2e & 1) << 8;
}
inline constexpr std::uint32_t terrain_patch_words = 10;

// ---- primitives -----------------------------------------------------------------------

// The microcode names a vertex slot by slot x 5.
constexpr std::uint32_t slot_byte(std::uint32_t slot) { return (5 * slot) & 0xFF; }

// Word 2 of a triangle or quad: four byte offsets into the colour set, the
// fourth in the top byte.
constexpr std::uint32_t colour_offsets(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                       std::uint32_t fourth) {
    return (fourth & 0xFF) << 24 | (first & 0xFF) << 16 | (second & 0xFF) << 8 | (third & 0xFF);
}

// 16 bytes, or 32 with four (s, t) words after them when textured; word 3
// is left as the writer finds it, and the encoder gives it as 0.
constexpr Long2 triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t colours, bool textured) {
    return {{0xBF000000u | (textured ? 2u : 0u), slot_byte(a) << 24 | slot_byte(a) << 16 | slot_byte(b) << 8 | slot_byte(c),
             colours, 0}};
}
constexpr Long2 quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t colours,
                     bool textured) {
    return {{0xB4000004u | (textured ? 2u : 0u), slot_byte(d) << 24 | slot_byte(a) << 16 | slot_byte(b) << 8 | slot_byte(c),
             colours, 0}};
}

// Word 0 of a sprite element drawn at one vertex (24 bytes).
constexpr std::uint32_t sprite_word0(std::uint32_t slot, std::uint32_t mode) {
    return 0xBD000000 + (((5 * slot) << 8) & 0xFFFF) + (mode & 7);
}

// ---- modes ------------------------------------------------------------------------------------

constexpr Words clear_geometry_mode(std::uint32_t bits) { return {0xB6000000, bits}; }
constexpr Words set_geometry_mode(std::uint32_t bits) { return {0xB7000000, bits}; }

// A render-mode value merged under the mask of the bits it keeps (16 bytes).
inline constexpr std::uint32_t render_mode_keep_mask = 0xFFF7CF0F;
constexpr Long2 merge_render_mode(std::uint32_t value) { return {{0xBE000000, value, render_mode_keep_mask, 0}}; }

constexpr Words texture_off() { return {0xBB000000, 0}; }
constexpr Words texture_on(std::uint32_t levels) { return {0xBB000001 | ((levels - 1) & 7) << 11, 0}; }

constexpr Words perspective_normalisation(std::uint32_t value) { return {0xBC00000E, value}; }
constexpr Words fog_multiplier(std::uint32_t value) { return {0xBC000008, value}; }
constexpr Words fog_offset(std::uint32_t value) { return {0xBC00000A, value}; }

// Bits [shift, shift + length) of the other mode's low (0xB9) or high
// (0xBA) word take word 1's bits.
constexpr Words set_other_mode_low(std::uint32_t shift, std::uint32_t length, std::uint32_t bits) {
    return {0xB9000000 | (shift & 0xFF) << 8 | (length & 0xFF), bits};
}
constexpr Words set_other_mode_high(std::uint32_t shift, std::uint32_t length, std::uint32_t bits) {
    return {0xBA000000 | (shift & 0xFF) << 8 | (length & 0xFF), bits};
}

// The other-mode fields the game writes.
constexpr Words render_mode(std::uint32_t value) { return set_other_mode_low(3, 29, value); }
constexpr Words alpha_compare(std::uint32_t value) { return set_other_mode_low(0, 2, value); }
constexpr Words depth_source(std::uint32_t value) { return set_other_mode_low(2, 1, value); }
constexpr Words cycle_type(std::uint32_t value) { return set_other_mode_high(20, 2, value); }
constexpr Words texture_filter(std::uint32_t value) { return set_other_mode_high(12, 2, value); }
constexpr Words texture_perspective(std::uint32_t value) { return set_other_mode_high(19, 1, value); }
constexpr Words texture_palette_mode(std::uint32_t value) { return set_other_mode_high(14, 2, value); }
constexpr Words texture_level_of_detail(std::uint32_t value) { return set_other_mode_high(16, 1, value); }
inline constexpr std::uint32_t fill_render_mode = 0x0F0A4000;
inline constexpr std::uint32_t one_cycle = 0;
inline constexpr std::uint32_t two_cycles = 0x00100000;
inline constexpr std::uint32_t copy_cycle = 0x00200000;
inline constexpr std::uint32_t fill_cycle = 0x00300000;

// ---- the rasteriser ----------------------------------------------------------------------------

// Coordinates in quarter pixels (10.2, 12 bits each).
constexpr std::uint32_t screen_pair(std::uint32_t x, std::uint32_t y) { return (x & 0xFFF) << 12 | (y & 0xFFF); }

// 16 bytes: s, t in s10.5 and the steps in 5.10.
constexpr Long2 texture_rectangle(std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry,
                                  std::uint32_t tile, std::uint32_t s, std::uint32_t t, std::uint32_t dsdx,
                                  std::uint32_t dtdy) {
    return {{0xE4000000 | screen_pair(lrx, lry), (tile & 7) << 24 | screen_pair(ulx, uly),
             (s & 0xFFFF) << 16 | (t & 0xFFFF), (dsdx & 0xFFFF) << 16 | (dtdy & 0xFFFF)}};
}
constexpr Words load_sync() { return {0xE6000000, 0}; }
constexpr Words pipe_sync() { return {0xE7000000, 0}; }
constexpr Words tile_sync() { return {0xE8000000, 0}; }
constexpr Words full_sync() { return {0xE9000000, 0}; }
// The interlace field (bits 24-25 of word 1) is set at submission.
constexpr Words scissor(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    return {0xED000000 | screen_pair(x0, y0), screen_pair(x1, y1)};
}
constexpr Words primitive_depth(std::uint32_t depth) { return {0xEE000000, (depth & 0xFFFF) << 16}; }
// 16 or 256 colours through tile 7.
constexpr Words load_palette(std::uint32_t colours) { return {0xF0000000, 0x07000000 | ((colours - 1) & 0x3FF) << 14}; }
constexpr Words tile_size(std::uint32_t tile, std::uint32_t s, std::uint32_t t) {
    return {0xF2000000, (tile & 7) << 24 | screen_pair(s, t)};
}
// n load units through tile 7, at most 2048.
constexpr Words load_block(std::uint32_t n) {
    return {0xF3000000, 0x07000000 | ((n - 1) < 2047 ? n - 1 : 2047) << 12};
}
constexpr Words set_tile(std::uint32_t format, std::uint32_t size, std::uint32_t line, std::uint32_t position,
                         std::uint32_t tile_word) {
    return {0xF5000000 | (format & 7) << 21 | (size & 3) << 19 | (line & 0x1FF) << 9 | (position & 0x1FF), tile_word};
}
constexpr Words fill_rectangle(std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry) {
    return {0xF6000000 | screen_pair(lrx, lry), screen_pair(ulx, uly)};
}
constexpr Words fill_colour(std::uint32_t colour) { return {0xF7000000, colour}; }
// A fill colour from 8-bit r, g, b: two 5551 pixels with alpha for 16-bit
// images, one RGBA word for 32-bit ones.
constexpr std::uint32_t fill_colour_word(std::uint32_t r, std::uint32_t g, std::uint32_t b, bool thirty_two_bit) {
    if (thirty_two_bit) return (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | 0xFF;
    const std::uint32_t c = (r << 8 & 0xF800) | (g << 3 & 0x7C0) | (b >> 2 & 0x3E);
    return c << 16 | c | 0x10001;
}
// A fill rectangle in whole pixels.
constexpr Words fill_pixels(std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry) {
    return {0xF6000000 | (lrx << 14 & 0xFFC000) | (lry << 2 & 0xFFC), (ulx << 14 & 0xFFC000) | (uly << 2 & 0xFFC)};
}
// The depth a clear fills the depth image with.
inline constexpr std::uint32_t depth_clear_fill = 0xFFFCFFFC;
constexpr Words fog_colour(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return {0xF8000000, (r & 0xFF) << 24 | (g & 0xFF) << 16 | (b & 0xFF) << 8 | 0xFF};
}
constexpr Words blend_colour(std::uint32_t colour) { return {0xF9000000, colour}; }
constexpr Words primitive_colour(std::uint32_t colour) { return {0xFA008000, colour}; }
// Colour and alpha from the shade in both cycles; or cycle 1's colour from
// the shade and its alpha from the primitive colour.
inline constexpr std::uint32_t shade_combine = 0xFFFE793C;
inline constexpr std::uint32_t shade_primitive_alpha_combine = 0xFFFE7638;
constexpr Words combine(std::uint32_t mode) { return {0xFCFFFFFF, mode}; }
constexpr Words texture_image(std::uint32_t format, std::uint32_t size, std::uint32_t address) {
    return {0xFD000000 | (format & 7) << 21 | (size & 3) << 19, address};
}
// The game names the depth image with bit 31 cleared.
constexpr Words depth_image(std::uint32_t address) { return {0xFE000000, address & 0x7FFFFFFF}; }
// The same with the operand as the caller formed it.
constexpr Words depth_image_operand(std::uint32_t operand) { return {0xFE000000, operand}; }
constexpr Words colour_image(std::uint32_t width, bool thirty_two_bit, std::uint32_t address) {
    return {0xFF100000 | (thirty_two_bit ? 0x80000u : 0u) | ((width - 1) & 0xFFF), address};
}

}  // namespace translated::records::commands
