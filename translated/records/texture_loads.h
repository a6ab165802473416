#pragma once
// The texture-load commands: the record flag bits that shape them, the
// load variants by record format code (as data: one row each), the game's
// tables that pick the texture mode and its command, and the state bytes
// a texture set-up leaves for the next.
#include <cstdint>

#include "records/render_state.h"

namespace translated::records {

// Bits of TextureImageRecord::flags that the load commands read.
struct TextureLoadFlags {
    static constexpr std::uint32_t mirror_t = 0x0040;  // only with wrap_t
    static constexpr std::uint32_t mirror_s = 0x0080;  // only with wrap_s
    static constexpr std::uint32_t wrap_t = 0x0100;
    static constexpr std::uint32_t wrap_s = 0x0200;
    static constexpr std::uint32_t second_intensity_8 = 0x0400;
    static constexpr std::uint32_t second_intensity_4 = 0x0800;
    static constexpr std::uint32_t second_image = 0x1C00;
    static constexpr std::uint32_t plain_intensity = 0x2000;
    static constexpr std::uint32_t colour_key = 0x4000;  // also turns alpha compare on
    static constexpr std::uint32_t alpha = 0x8000;
    static constexpr std::uint32_t intensity_alpha = colour_key | alpha;
};

// How one image of a format code goes into TMEM. Texels of 4 and 8 bits
// load as 16-bit units.
struct LoadVariant {
    std::uint32_t texture_image;  // word 0 of the texture image
    std::uint32_t load_tile;      // word 0 of tile 7, | TMEM position
    std::uint32_t render_tile;    // word 0 of the render tile, | line << 9 | TMEM position
    std::uint32_t texel_bits;     // 4, 8, 16 or 32: the load count, line and advance
    std::uint32_t palette_field;  // 15 for 16-colour indices
    bool image_first;             // the 4-bit order: texture image, then load tile, and a pipe sync after the load
    bool level_width;             // the tile size takes the level's own width, not its pitch

    // LoadBlock count, line (64-bit words a row), the pitch unit, and the
    // advance of texel address (bytes) and TMEM position (words) per level.
    constexpr std::uint32_t load_count(std::uint32_t pitch, std::uint32_t rows) const {
        return texel_bits == 4 ? pitch * rows / 4 : texel_bits == 8 ? pitch * rows / 2 : pitch * rows;
    }
    constexpr std::uint32_t line(std::uint32_t pitch) const {
        return texel_bits == 4 ? pitch / 16 : texel_bits == 8 ? pitch / 8 : pitch / 4;
    }
    constexpr std::uint32_t unit() const { return texel_bits == 4 ? 16 : texel_bits == 8 ? 8 : 4; }
    constexpr std::uint32_t texel_advance(std::uint32_t pitch, std::uint32_t rows) const {
        return texel_bits == 4 ? pitch * rows / 2 : pitch * rows * (texel_bits / 8);
    }
    constexpr std::uint32_t tmem_advance(std::uint32_t pitch, std::uint32_t rows) const {
        return texel_bits == 4 ? pitch * rows / 16 : texel_bits == 8 ? pitch * rows / 8 : pitch * rows / 4;
    }
};

struct LoadVariants {
    static constexpr LoadVariant index_4{0xFD500000, 0xF5500000, 0xF5400000, 4, 15, true, true};       // code 1
    static constexpr LoadVariant index_8{0xFD500000, 0xF5500000, 0xF5480000, 8, 0, false, false};      // code 2
    static constexpr LoadVariant rgba_16{0xFD100000, 0xF5100000, 0xF5100000, 16, 0, false, false};     // code 3
    static constexpr LoadVariant rgba_32{0xFD180000, 0xF5180000, 0xF5180000, 32, 0, false, false};     // code 4
    static constexpr LoadVariant intensity_4{0xFD900000, 0xF5900000, 0xF5800000, 4, 0, true, false};   // code 5
    static constexpr LoadVariant intensity_alpha_4{0xFD700000, 0xF5700000, 0xF5680000, 8, 0, false, false};
    static constexpr LoadVariant intensity_8{0xFD900000, 0xF5900000, 0xF5880000, 8, 0, false, false};  // code 6
    static constexpr LoadVariant intensity_alpha_8{0xFD700000, 0xF5700000, 0xF5700000, 16, 0, false, false};
    // The record format codes with a palette.
    static constexpr std::uint32_t index_4_code = 1;
    static constexpr std::uint32_t index_8_code = 2;
    static constexpr std::uint32_t last_code = 6;
    static constexpr std::uint32_t intensity_4_code = 5;
    static constexpr std::uint32_t intensity_8_code = 6;
    // The load tile's word 1: tile 7, clamped in S and T.
    static constexpr std::uint32_t load_tile_word = 0x07080200;
    static constexpr std::uint32_t max_load_count = 0x7FF;  // LoadBlock's field, units less one
    // The 16-colour palette sits at TMEM word 0x1F0, the 256-colour one at 0x100.
    static constexpr std::uint32_t small_palette_tmem = 0x1F0;
    static constexpr std::uint32_t large_palette_tmem = 0x100;
};

// Game-image tables of the texture set-up.
struct TextureModeTables {
    static constexpr std::uint32_t commands = 0x8002E7F0;  // 512 ready commands of 8 bytes, by the 9-bit mode value
    static constexpr std::uint32_t command_count = 512;
    static constexpr std::uint32_t mode_bytes = 0x8002F7F0;  // 128 texture mode bytes, by the mode value's low 7 bits
    static constexpr std::uint32_t mode_byte_count = 128;
};

// Bits of the mode value that picks the table entries.
struct TextureModeValue {
    static constexpr std::uint32_t levels = 0x04;
    static constexpr std::uint32_t tile_bit_0 = 0x01;  // mode word bit 0
    static constexpr std::uint32_t plain_or_alpha = 0x02;
    static constexpr std::uint32_t second_image = 0x12;
    static constexpr std::uint32_t tile_bit_1 = 0x08;   // mode word bit 1
    static constexpr std::uint32_t tile_bit_2 = 0x100;  // mode word bit 2
    static constexpr std::uint32_t alpha_compare = 0x40;
    static constexpr std::uint32_t held = 0x80;  // the texture mode byte was held or is two-cycle
    static constexpr std::uint32_t tile_bits = 7;  // of the mode word
};

// The texture mode byte that the set-up and the render-mode code of model
// drawing share: low 7 bits 2 = two-cycle rendering; bit 7 set = held, the
// texture set-up leaves it alone.
inline constexpr std::uint32_t texture_mode_byte = RenderState::at(RenderState::mesh_render_mode);
inline constexpr std::uint32_t texture_mode_held = 0x80;
inline constexpr std::uint32_t texture_mode_two_cycle = 2;

}  // namespace translated::records
