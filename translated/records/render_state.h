#pragma once
// game_render_state: the one record that holds the screen set-up, the clear,
// fog and border settings, the frame bookkeeping and the mode switches of the
// graphics layer. The graphics set-up fills it, the frame code, the retrace
// thread, the scheduler, the heap and the float math read it; the port's
// render context reads it too, so its layout is shared with code outside the
// translated game.
#include <cstdint>

namespace translated::records {

struct RenderState {
    static constexpr std::uint32_t address = 0x8010C430;
    static constexpr std::uint32_t at(std::uint32_t field) { return address + field; }

    static constexpr std::uint32_t width = 0x00;              // u32, set up as s16
    static constexpr std::uint32_t height = 0x04;             // u32, set up as s16
    static constexpr std::uint32_t aspect_scale = 0x08;       // float; the visibility test's horizontal limit
    static constexpr std::uint32_t full_frame_height = 0x0C;  // u32: height and both margins; over width it scales aspect_scale
    static constexpr std::uint32_t bits_per_pixel = 0x10;     // u16; 24 or more is 32-bit colour
    static constexpr std::uint32_t depth_image = 0x14;        // u32, 0 = none
    static constexpr std::uint32_t texture_memory = 0x18;     // u32 first byte
    static constexpr std::uint32_t texture_memory_end = 0x1C;  // u32
    static constexpr std::uint32_t blend_word_a = 0x20;       // u32
    static constexpr std::uint32_t blend_word_b = 0x24;       // u32
    static constexpr std::uint32_t render_mode_variant_copy = 0x28;  // byte
    static constexpr std::uint32_t render_mode_variant = 0x29;       // byte
    // The video options of the start-up, one byte each.
    static constexpr std::uint32_t mode_variant_on = 0x2A;
    static constexpr std::uint32_t interlaced_on = 0x2B;
    static constexpr std::uint32_t single_framebuffer_on = 0x2C;  // the scissor commands carry the interlace field
    static constexpr std::uint32_t second_group_on = 0x2D;
    static constexpr std::uint32_t dither_filter_on = 0x2E;
    static constexpr std::uint32_t divot_on = 0x2F;
    static constexpr std::uint32_t gamma_on = 0x30;
    static constexpr std::uint32_t clear_colour = 0x34;  // r, g, b bytes
    static constexpr std::uint32_t clear_enable = 0x38;  // byte
    static constexpr std::uint32_t depth_clear = 0x39;   // byte
    static constexpr std::uint32_t colour_clear = 0x3A;  // byte
    static constexpr std::uint32_t fog_colour = 0x3B;    // r, g, b bytes
    static constexpr std::uint32_t fog_near = 0x40;      // float
    static constexpr std::uint32_t fog_far = 0x44;       // float
    static constexpr std::uint32_t view_rectangle = 0x48;  // u16 x0, y0, x1, y1: the area inside the borders
    static constexpr std::uint32_t border_colour = 0x50;   // r, g, b bytes
    static constexpr std::uint32_t border_enable = 0x54;   // byte
    static constexpr std::uint32_t border_mode = 0x55;     // byte: 1 = until every framebuffer has them
    static constexpr std::uint32_t borders_drawn = 0x56;   // byte: framebuffers given their borders
    static constexpr std::uint32_t frame_number = 0x58;    // u32, counted by the frame code
    static constexpr std::uint32_t view_stamp = 0x5C;      // u32, never 0
    static constexpr std::uint32_t mesh_mode = 0x60;       // byte
    static constexpr std::uint32_t frame_parity = 0x61;    // byte
    static constexpr std::uint32_t pre_frame = 0x62;       // byte; while set the heap makes no third arena
    static constexpr std::uint32_t dl_pending = 0x63;      // byte, set by the display-list code, cleared on each DP event
    static constexpr std::uint32_t rsp_busy = 0x64;        // byte
    static constexpr std::uint32_t display_done_pending = 0x65;  // byte: post dp_done_queue at the next DP event
    static constexpr std::uint32_t task_submitted = 0x66;        // byte: a graphics task was submitted
    static constexpr std::uint32_t completion_ends = 0x67;       // byte: what the next SP completion ends
    static constexpr std::uint32_t audio_in_flight = 0x68;       // byte
    static constexpr std::uint32_t callbacks = 0x6C;             // 4 x u32 retrace callbacks, 0 = empty
    static constexpr std::uint32_t callback_count = 4;
    static constexpr std::uint32_t texture_slot_count = 0x7C;  // u16
    static constexpr std::uint32_t material_keys = 0x80;       // u32
    static constexpr std::uint32_t material_sweep = 0x84;      // u32
    static constexpr std::uint32_t matrix_areas = 0x88;        // 2 x u32, by frame parity
    static constexpr std::uint32_t submission_waiting = 0x90;      // byte: a graphics task waits for a retrace
    static constexpr std::uint32_t submission_outstanding = 0x91;  // byte: a deferred submission is outstanding
    static constexpr std::uint32_t view_near = 0x94;               // float, of the last 3D view
    static constexpr std::uint32_t timing = 0xB8;                  // 24 bytes, the fields below
    static constexpr std::uint32_t statistics_mark = 0xB8;         // u32 time of the last statistics call, -1 = none
    static constexpr std::uint32_t statistics_calls = 0xBC;        // float
    static constexpr std::uint32_t flip_seconds_sum = 0xC0;        // float
    static constexpr std::uint32_t shown_gfx_seconds_sum = 0xC4;   // float
    static constexpr std::uint32_t previous_retrace = 0xC8;        // s32 of the timing block, -1 = none
    static constexpr std::uint32_t retrace_interval = 0xCC;        // s32 of the timing block
    static constexpr std::uint32_t mesh_render_mode = 0xD0;        // byte
    static constexpr std::uint32_t scissor = 0xD2;                 // u16 x0, y0, x1, y1
    static constexpr std::uint32_t last_frame_ticks = 0xDC;        // u32
    static constexpr std::uint32_t rdp_busy = 0xE8;                // u32
};

// Game-image data of the render state: the set-up's floats and the tables
// of blend words that the mesh render mode takes by index.
struct RenderStateData {
    static constexpr std::uint32_t aspect_scale = 0x800007B0;        // float
    static constexpr std::uint32_t fog_near = 0x800007B4;            // float
    static constexpr std::uint32_t fog_far = 0x800007B8;             // float
    static constexpr std::uint32_t fog_distance_scale = 0x800007BC;  // float: far = near + this / density
    static constexpr std::uint32_t blend_words_a = 0x8002E6F0;       // u32 per index
    static constexpr std::uint32_t blend_words_b = 0x8002E700;       // u32 per index
};

// The render-mode tables of the image: entries of two words whose OR is the
// render mode, one table for each render-mode writer.
struct RenderModeTable {
    static constexpr std::uint32_t first = 0x8002F870;
    static constexpr std::uint32_t second = 0x8002FA70;
    static constexpr std::uint32_t entries = 64;
    static constexpr std::uint32_t entry_size = 8;
};

inline constexpr std::uint32_t clear_rectangle_list = 0x80105EB4;   // u32, 0 = none
inline constexpr std::uint32_t texture_alpha_compare = 0x80105F98;  // byte, set by the textured material set-up

}  // namespace translated::records
