#pragma once
// The marker chain the player's object lays behind its attachment point
// while it is attached to a target: the heap block of 60 markers, each a
// thin rod drawn as its own model instance, and the chain's header with its
// state, ring indexes, end point and id; the overlay's constants of laying,
// pulling, dropping and drawing the markers.
// address-check: overlay 0
#include <cstdint>

#include "records/assets.h"

namespace translated::records {

// One marker, 248 bytes of the block.
struct ChainMarker {
    static constexpr std::uint32_t position = 0x00;    // 3 floats
    static constexpr std::uint32_t fall_speed = 0x0C;  // float: vertical, while the chain drops
    // The segment transform: three rotation rows of three floats, then the
    // translation; its third column is the segment's direction times its
    // length.
    static constexpr std::uint32_t segment = 0x10;
    static constexpr std::uint32_t segment_translation = 0x34;
    static constexpr std::uint32_t instance = 0x40;  // the marker's one-part model instance, built in place
    static constexpr std::uint32_t draw_matrix = instance + ModelInstance::matrix;  // 0x68: the drawn rod
    static constexpr std::uint32_t active = 0xF4;   // byte 1
    static constexpr std::uint32_t landed = 0xF5;   // byte 1
    static constexpr std::uint32_t size = 248;
    // Element (r, c) of the segment's rotation part.
    static constexpr std::uint32_t segment_at(std::uint32_t r, std::uint32_t c) { return segment + 12 * r + 4 * c; }
};
static_assert(ChainMarker::instance + ModelInstance::one_part_size <= ChainMarker::active);

// The chain's globals: the block's address word and the header.
struct MarkerChain {
    static constexpr std::uint32_t block_word = 0x800FD2D0;  // u32: the marker block, a heap block
    static constexpr std::uint32_t marker_count = 60;
    static constexpr std::uint32_t block_size = ChainMarker::size * marker_count;  // 14880
    static constexpr std::uint32_t header = 0x800FD2D8;
    static constexpr std::uint32_t state = 0x00;        // byte, states below
    static constexpr std::uint32_t newest = 0x01;       // byte: the newest marker's index
    static constexpr std::uint32_t count = 0x02;        // byte: markers in use
    static constexpr std::uint32_t begun_flag = 0x03;   // byte: cleared at a chain's begin and by states 1 and 2
    static constexpr std::uint32_t start_frame = 0x04;  // the attachment point's part_frame at the begin, position first
    static constexpr std::uint32_t start_frame_size = 48;
    static constexpr std::uint32_t end_point = 0x40;       // 3 floats
    static constexpr std::uint32_t end_fall_speed = 0x4C;  // float
    static constexpr std::uint32_t chain_id = 0x50;        // s32: one more at each begin
    static constexpr std::uint32_t header_size = 0x54;
    static constexpr std::uint32_t at(std::uint32_t field) { return header + field; }

    static constexpr std::uint32_t idle = 0, begun = 1, laying = 2, goal = 3, dropping = 4;

    static constexpr std::uint32_t up_vector = 0x800FB260;  // 3 floats: the segment frames' up
    static constexpr std::uint32_t target_point_size = 48;  // a target's four points, position first
    static constexpr std::uint32_t target_points = 4;
};

// The chain's data in the game image.
struct MarkerChainConstants {
    static constexpr std::uint32_t asset_name = 0x800963B0;  // the marker asset
    static constexpr std::uint32_t model_name = 0x800963C8;  // its model
    // Floats.
    static constexpr std::uint32_t lay_length = 0x800963D0;       // the newest segment's length that lays a marker
    static constexpr std::uint32_t pull_speed = 0x800963D4;       // per unit of time, toward the target's points
    static constexpr std::uint32_t pull_search = 0x800963D8;      // the pull looks for points nearer than this
    static constexpr std::uint32_t pull_floor = 0x800963DC;       // a marker this near its point stays
    static constexpr std::uint32_t marker_gravity = 0x800963E0;   // the markers' fall acceleration
    static constexpr std::uint32_t end_gravity = 0x800963E4;      // the end point's
    static constexpr std::uint32_t thickness_min = 0x800963E8;
    static constexpr std::uint32_t thickness_max = 0x800963EC;
    static constexpr std::uint32_t test_fraction = 0x800963F0;     // of the segment, where the draw's test sphere lies
    static constexpr std::uint32_t distance_offset = 0x800963F4;  // thickness = scale x (distance - offset)
    static constexpr std::uint32_t distance_scale = 0x800963F8;
    // Immediates of the code.
    static constexpr float cross_section = 0.00065f;  // float bits 0x3A2A64C3
    static constexpr float test_radius = 0.33f;       // float bits 0x3EA8F5C3
    static constexpr float drawn_length = 1.0f;
    // The first instance's mesh flag bits set at the build unless the
    // display runs at high resolution (bit 0 of GlowLightData::display_mode).
    static constexpr std::uint32_t display_high_resolution = 0x1;
    static constexpr std::uint32_t low_resolution_mesh_bits = 0x30000000;
};

}  // namespace translated::records
