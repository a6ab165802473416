#pragma once
// Ground sprites: the 484-byte sprite record (its draw node, element list,
// template copy and footprint grid), the texture table and the per-frame
// occlusion budget, the carrier frame, and the two sprite tasks' blocks and
// creation arguments.
#include <cstdint>

#include "records/camera.h"
#include "records/model_mesh.h"

namespace translated::records {

struct GroundSprite {
    static constexpr std::uint32_t side = 0x00, forward = 0x04;  // floats: offsets from the carrier
    static constexpr std::uint32_t half_width = 0x08, half_length = 0x0C;  // floats
    static constexpr std::uint32_t light_shift = 0x10;   // float
    static constexpr std::uint32_t fade_divisor = 0x14;  // float: the height the fade is measured in
    static constexpr std::uint32_t alpha_scale = 0x18;   // float
    static constexpr std::uint32_t next_test = 0x1C;     // s16: frames until the next occlusion test
    static constexpr std::uint32_t fade = 0x1E;          // s16: 0 hidden, 1..255 in, negative out
    static constexpr std::uint32_t next = 0x20;          // u32: the next sprite's +0x20, or 0
    static constexpr std::uint32_t previous = 0x24;      // u32
    static constexpr std::uint32_t node_address = 0x30;  // u32: the draw node's address
    static constexpr std::uint32_t matrix = 0x3C;        // 4x3 floats
    static constexpr std::uint32_t position = 0x60;      // the matrix's translation
    static constexpr std::uint32_t node = 0x6C;          // ModelMesh
    static constexpr std::uint32_t group = 0xC8;         // PrimitiveGroup: the element list
    static constexpr std::uint32_t elements = 0xD8;      // 4 MeshPrimitives of 40 bytes, the template's copy
    static constexpr std::uint32_t element_size = 40, element_count = 4;
    static constexpr std::uint32_t element_alpha = 0x27;  // byte of each element
    static constexpr std::uint32_t grid = 0x178;          // 9 x 3 floats, relative to the position
    static constexpr std::uint32_t grid_points = 9;
    static constexpr std::uint32_t size = 484;

    static constexpr std::uint32_t node_flags = 0x02960001;
    static constexpr std::uint32_t node_mode_mask = 0xF1FFFFFF, node_mode_tasks = 0x08000000;  // bits 25-27 = 4
    static constexpr std::uint32_t vertex_count = 9;
    // The template's words that take the texture handle in their high half,
    // and the halfwords of the two larger textures' coordinates.
    static constexpr std::uint32_t handle_words[4] = {0xE0, 0x108, 0x130, 0x158};
    static constexpr std::uint32_t large_halves[8] = {0xF4, 0xF8, 0x114, 0x118, 0x144, 0x148, 0x164, 0x168};
    static constexpr std::uint32_t larger_halves[4] = {0x11C, 0x120, 0x16C, 0x170};
    static constexpr std::uint32_t large_size = 0x800, larger_size = 0x1000;
};

// Nine floats: position, forward direction, up direction.
struct CarrierFrame {
    static constexpr std::uint32_t position = 0x00, forward = 0x0C, up = 0x18;
    static constexpr std::uint32_t size = 36;
};

struct GroundSpriteData {
    static constexpr std::uint32_t texture_table = 0x8012B0C8;  // u16 handles, 0xFFFF not loaded
    static constexpr std::uint32_t texture_count = 16;
    static constexpr std::uint32_t no_texture = 0xFFFF;
    static constexpr std::uint32_t large_a = 5, large_b = 12;  // the two larger textures
    static constexpr std::uint32_t also_loaded[4] = {9, 10, 11, 12};
    static constexpr std::uint32_t tests_made = 0x8012B0C0;    // u16: occlusion tests this frame
    static constexpr std::uint32_t tests_frame = 0x8012B0C4;   // u32: the frame they count for
    static constexpr std::uint32_t tests_per_frame = 3;
    static constexpr std::uint32_t template_elements = 0x80093BC0;  // 160 bytes
    static constexpr std::uint32_t file_name = 0x800336E0;
    static constexpr std::uint32_t header_flag = 0x2000;  // set in each chunk's image header
    static constexpr std::uint32_t chunk_header = 4;       // the chunk's size word, then its image header
    // Floats of the image.
    static constexpr std::uint32_t half = 0x800336F8, fade_divisor = 0x800336FC, alpha_scale = 0x80033700,
                                   light_shift = 0x80033704, bound_plain = 0x80033708, height_fade = 0x8003370C,
                                   bound_carried = 0x80033710, footprint_word = 0x80033714;
    static constexpr std::uint32_t fade_step = 32, fade_full = 255;
};

// The two tasks' data block and their creation arguments.
struct GroundSpriteTask {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t sprite = 0x0C;    // u32
    static constexpr std::uint32_t alpha_left = 0x10;  // float (the fading task)
    static constexpr std::uint32_t size = 0x14;
    static constexpr std::uint32_t placed_handler = 0x80060DC8, fading_handler = 0x80060F24;
    static constexpr std::uint32_t placed_list = ObjectListHeads::at(26);
    static constexpr std::uint32_t fading_list = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t task_flags = 1, priority = 10;
    static constexpr std::uint32_t placed_divisor = 0x80033718, fading_one = 0x8003371C,
                                   fading_divisor = 0x80033720, fading_rate = 0x80033724;
};
struct PlacedSpriteArgs {
    static constexpr std::uint32_t carrier = 0x00;  // u32
    static constexpr std::uint32_t half_width = 0x04, half_length = 0x08;  // floats
    static constexpr std::uint32_t kind = 0x0C;     // u16
    static constexpr std::uint32_t size = 16;
};
struct FadingSpriteArgs {
    static constexpr std::uint32_t x = 0x00, z = 0x04, half_width = 0x08, half_length = 0x0C;  // floats
    static constexpr std::uint32_t kind = 0x10;  // u16
    static constexpr std::uint32_t size = 20;
};
// The draw message's argument: the view object and the draw-list head word.
struct GroundSpriteDraw {
    static constexpr std::uint32_t view = 0x00, list = 0x08;
};

}  // namespace translated::records
