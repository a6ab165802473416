#pragma once
// The records of lit objects: models coloured by up to four moving light
// slots whose colours are written straight into the model's command data,
// the colour templates the slots are filled from, and the game-image
// constants of the colouring.
#include <cstdint>

#include "records/camera.h"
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

// The data block of a lit object (kind 50) and of a section cover, 384
// bytes from the heap.
struct LitObjectBlock {
    static constexpr std::uint32_t instance = 0x000;   // u32 model instance
    static constexpr std::uint32_t placement = 0x004;  // u32 placement record (kind 50)
    static constexpr std::uint32_t pose = 0x008;       // position, forward, up, velocity: 12 floats
    static constexpr std::uint32_t position = 0x008;
    static constexpr std::uint32_t forward = 0x014;
    static constexpr std::uint32_t up = 0x020;
    static constexpr std::uint32_t velocity = 0x02C;
    static constexpr std::uint32_t pose_size = 48;
    static constexpr std::uint32_t lights = 0x038;  // VertexLightState
    static constexpr std::uint32_t timer = 0x130;   // float
    static constexpr std::uint32_t radius = 0x138;  // float draw radius
    static constexpr std::uint32_t scale = 0x13C;   // float; a cover's three scales
    static constexpr std::uint32_t relative_pose = 0x148;  // a cover's 4x3 matrix to its owner
    static constexpr std::uint32_t owner = 0x178;          // u16, a cover's owner task
    static constexpr std::uint32_t out_of_range = 0x17A;   // u16 consecutive updates out of range
    static constexpr std::uint32_t state = 0x17C;          // byte, below
    static constexpr std::uint32_t size = 384;

    static constexpr std::uint32_t idle = 0, triggered = 1, rising = 2, fading = 3;
    // Out of range this many updates in a row, the object ends.
    static constexpr std::uint32_t range_patience = 21;
    // The direction y of the slot the trigger starts.
    static constexpr std::int32_t trigger_direction_y = -256;
};

// The fields of a kind-50 placement record beyond those every kind has.
struct LitPlacement {
    static constexpr std::uint32_t size = 0x28;          // float
    static constexpr std::uint32_t range_test = 0x6C;    // u32, 0 = never ends for range
    static constexpr std::uint32_t word_variable = 0x74;  // u32 index, 0 = none
    static constexpr std::uint32_t word_threshold = 0x78;  // s32
    static constexpr std::uint32_t byte_variable = 0x7C;   // u32 index, 0 = none
    static constexpr std::uint32_t byte_value = 0x80;      // u32
};

// How a slot start fills a free slot: the float words of the game image it
// takes, per path.
struct SlotStartData {
    std::uint32_t direction_scale;  // K_dir
    std::uint32_t a_weight;
    std::uint32_t threshold;        // float word
    std::uint32_t phase;            // float word, 0 = phase 0
    std::uint32_t phase_rate;       // float word, 0 = rate 0
    std::uint32_t pulse;
};

// Game-image constants of the kind-50 object.
struct LitObjectData {
    static constexpr std::uint32_t jump_table = 0x80034320;  // 5 entries, messages 1..5
    static constexpr std::uint32_t model_name = 0x80034318;
    static constexpr std::uint32_t axis = 0x80034334;        // K_axis
    static constexpr std::uint32_t scale_unit = 0x8003433C;  // over the model's size
    static constexpr std::uint32_t spin_z = 0x8003434C;      // the creation slot's spin about Z
    static constexpr SlotStartData creation{0x80034338, 0x80034348, 0x80034344, 0x80034340, 0, 0x80034350};
    static constexpr SlotStartData sweep{0x80034354, 0x80034360, 0x80034358, 0, 0x80034364, 0x8003435C};
    static constexpr SlotStartData trigger{0x80034384, 0x80034388, 0x80034398, 0x80034390, 0, 0x80034388};
    static constexpr SlotStartData hit{0x800343C8, 0x800343D0, 0x80093F80, 0, 0x800343D8, 0x800343CC};
    static constexpr std::uint32_t hit_direction_scale = 0x800343D4;  // K_n
    static constexpr std::uint32_t min_spin = 0x80034368;       // double
    static constexpr std::uint32_t spin_up = 0x80034370;        // added to a slow positive spin
    static constexpr std::uint32_t spin_down = 0x80034374;      // added to a slow negative spin
    static constexpr std::uint32_t sweep_divisor = 0x80034378;  // of the random byte
    static constexpr std::uint32_t sweep_pause = 0x8003437C;    // the least time to the next sweep
    static constexpr std::uint32_t trigger_rate = 0x80034380;
    static constexpr std::uint32_t rise_time = 0x8003438C;
    static constexpr std::uint32_t rise = 0x8003439C;
    static constexpr std::uint32_t fade_at = 0x800343A0;
    static constexpr std::uint32_t fade_rate = 0x800343A4;
    static constexpr std::uint32_t sound_rolloff = 0x800343C4;
    static constexpr std::uint32_t puff_colour = 0x80093F84;        // hit types 0, 1, 3, 5, 6
    static constexpr std::uint32_t puff_colour_strong = 0x80093F88;  // hit types 2 and 4
    // The lists the object joins.
    static constexpr std::uint32_t first_list = ObjectListHeads::at(6);
    static constexpr std::uint32_t hittable_list = ObjectListHeads::at(ObjectListHeads::blockers);

    static constexpr std::uint32_t creation_template = 3, trigger_template = 3;
    static constexpr std::uint32_t hit_template = 6, strong_hit_template = 7;
    static constexpr std::uint32_t sweep_templates = 3;
    static constexpr std::uint32_t shot_only_hit = 7;  // a hit type that only ends the shot
    static constexpr std::uint32_t sound_number = 11;
    static constexpr std::uint32_t sound_loud = 127, sound_quiet = 80;
    static constexpr float puff_size = 0.2f, puff_growth = 1.4f, sound_distance = 16.0f;
};

// What a section cover's creator passes: its pose, the scale multipliers,
// the owner task and the model's name.
struct SectionCoverArgs {
    static constexpr std::uint32_t pose = 0x00;    // as LitObjectBlock::pose, 48 bytes
    static constexpr std::uint32_t scales = 0x30;  // 3 floats
    static constexpr std::uint32_t owner = 0x3C;   // u16
    static constexpr std::uint32_t model_name = 0x40;  // u32 address
    static constexpr std::uint32_t size = 0x44;
};

// Game-image constants of the section cover.
struct SectionCoverData {
    static constexpr std::uint32_t jump_table = 0x800343E0;  // 5 entries, messages 1..5
    static constexpr std::uint32_t one = 0x800343F4;         // K_one
    static constexpr std::uint32_t sound_rolloff = 0x80034414;
    static constexpr SlotStartData hit{0x80034418, 0x80034420, LitObjectData::hit.threshold, 0, 0x80034428, 0x8003441C};
    static constexpr std::uint32_t hit_direction_scale = 0x80034424;
};

}  // namespace translated::records
