#pragma once
// ModelMesh: one mesh of a model node, with the chains of its kept display
// lists. The fields the display-list code reads so far.
#include <cstdint>

namespace translated::records {

struct ModelMesh {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t flags = 0x0C;  // u32, bits below
    static constexpr std::uint32_t state = 0x2C;  // u32, bits below
    static constexpr std::uint32_t frame_stamp = 0x30;  // u32: the view stamp when last built or refreshed
    // The chains of a cached mesh's kept lists: commands, vertex data and
    // colour data (one chain for each of the two copies), primitive records
    // and position records.
    static constexpr std::uint32_t command_head = 0x3C;
    static constexpr std::uint32_t command_tail = 0x40;
    static constexpr std::uint32_t vertex_chains = 0x44;  // two words: copy 0, copy 1
    static constexpr std::uint32_t colour_chains = 0x4C;  // two words: copy 0, copy 1
    static constexpr std::uint32_t primitive_records = 0x54;
    static constexpr std::uint32_t position_records = 0x58;
    static constexpr std::uint32_t size = 0x5C;

    // Bits of flags.
    static constexpr std::uint32_t keep_lists = 0x08;
    static constexpr std::uint32_t kept_lists = 0x10;
    static constexpr std::uint32_t refresh_colours = 0x20;
    static constexpr std::uint32_t refresh_positions = 0x40;
    // Keeps the render state's mesh mode (+0x60) out of the render mode.
    static constexpr std::uint32_t no_mesh_mode = 0x10000;
    // Two bits of the render-mode index.
    static constexpr std::uint32_t render_mode_a = 0x20000;
    static constexpr std::uint32_t render_mode_b = 0x40000;
    // Bits of state.
    static constexpr std::uint32_t record_mode = 0x40000000;
    static constexpr std::uint32_t second_copy_current = 1u << 31;
};

}  // namespace translated::records
