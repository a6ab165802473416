#pragma once
// The records of lit objects: models coloured by up to four moving light
// slots whose colours are written straight into the model's command data,
// the colour templates the slots are filled from, and the game-image
// constants of the colouring.
#include <cstdint>

#include "records/model_mesh.h"

namespace translated::records {

// One moving light of a lit model; off while mode is 0.
struct VertexLightSlot {
    static constexpr std::uint32_t base = 0x00;       // 4 bytes R, G, B, A, added where the slot reaches
    static constexpr std::uint32_t weights = 0x04;    // 4 floats R, G, B, A, times the intensity
    static constexpr std::uint32_t weight_a = 0x10;   // the A weight, rewritten by every advance
    static constexpr std::uint32_t threshold = 0x14;  // float
    static constexpr std::uint32_t direction = 0x18;  // 3 x s16
    static constexpr std::uint32_t mode = 0x20;       // u16, bits below
    static constexpr std::uint32_t spin = 0x24;       // 3 floats: about X, Y and Z per time unit
    static constexpr std::uint32_t phase = 0x30;      // float
    static constexpr std::uint32_t phase_rate = 0x34;  // float
    static constexpr std::uint32_t pulse = 0x38;       // float amplitude of the A weight
    static constexpr std::uint32_t size = 60;

    // Bits of mode.
    static constexpr std::uint32_t active = 0x1;
    static constexpr std::uint32_t radial = 0x2;       // by the horizontal direction from the axis
    static constexpr std::uint32_t height_band = 0x4;  // by the height's distance from direction y
};

// The light state a lit object's block embeds.
struct VertexLightState {
    // The address lists: for each vertex the addresses of its colour words,
    // each list ended by a zero word; 0 when they could not be built.
    static constexpr std::uint32_t lists = 0x00;
    static constexpr std::uint32_t mesh = 0x04;  // the ModelMesh whose commands are coloured
    static constexpr std::uint32_t slots = 0x08;
    static constexpr std::uint32_t slot_count = 4;
    static constexpr std::uint32_t size = slots + VertexLightSlot::size * slot_count;
    static constexpr std::uint32_t slot(std::uint32_t i) { return slots + VertexLightSlot::size * i; }

    // The mesh flags set once the lists are built: its lists kept, the
    // render state's mesh mode kept out and blend index 4 on both sides.
    static constexpr std::uint32_t prepared_blend = 4;
    static constexpr std::uint32_t prepared_mesh_flags =
        ModelMesh::keep_lists | ModelMesh::no_mesh_mode | prepared_blend << ModelMesh::blend_a_shift |
        prepared_blend << ModelMesh::blend_b_shift;
    static_assert(prepared_mesh_flags == 0x09010008);
    // The flags colouring sets and clears: the colours refreshed whole.
    static constexpr std::uint32_t coloured_set = ModelMesh::refresh_colours;
    static constexpr std::uint32_t coloured_clear = ModelMesh::refresh_marked_a | ModelMesh::refresh_marked_b;
    // A command carries vertex colours when both bits of its flags are set.
    static constexpr std::uint32_t coloured_command = MeshPrimitive::quad | MeshPrimitive::vertex_colours;
    static constexpr std::uint32_t command_vertices = 4;
};

// An 8-byte colour template: start colour R, G, B at 0..2, end colour at
// 4..6.
struct LightTemplate {
    static constexpr std::uint32_t start = 0;
    static constexpr std::uint32_t end = 4;
    static constexpr std::uint32_t size = 8;
    // The word that holds the loaded template file's address, and its name.
    static constexpr std::uint32_t table = 0x8012B510;
    static constexpr std::uint32_t file_name = 0x8003442C;
};

// Game-image constants of the colouring (floats).
struct VertexLightData {
    static constexpr std::uint32_t unit = 0x80034300;   // scale of the radial and height-band intensities
    static constexpr std::uint32_t max = 0x80034304;    // upper clamp of a channel
    static constexpr std::uint32_t span = 0x80034308;   // intensity span above the threshold
    static constexpr std::uint32_t end = 0x8003430C;    // phase at which a slot goes off
    static constexpr std::uint32_t norm = 0x80034310;   // reciprocal of the length kept after spinning
    static constexpr std::uint32_t pulse = 0x80034314;  // phase-to-angle scale of the pulse
};

}  // namespace translated::records
