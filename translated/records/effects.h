#pragma once
// The game's effects: attached nodes (small tasks whose frame follows another
// task's object), particle groups and the one particle pool that all groups
// share, with the emitter block a group is made from and the forces that
// push its particles.
#include <cstdint>

#include "records/camera.h"
#include "records/model_mesh.h"

namespace translated::records {

// ---- attached nodes ----

// The node's object: its 128-byte data block.
struct AttachedNode {
    static constexpr std::uint32_t position = 0x00;     // 3 floats
    static constexpr std::uint32_t forward = 0x0C;      // 3 floats
    static constexpr std::uint32_t up = 0x18;           // 3 floats
    static constexpr std::uint32_t carried = 0x24;      // 3 floats copied from the parent's object every step
    static constexpr std::uint32_t relative = 0x30;     // kind 0: 4x3 matrix relative to the parent
    static constexpr std::uint32_t offset = 0x60;       // 3 floats: kind 2 offset, kind 1 multipliers
    static constexpr std::uint32_t parent = 0x6C;       // u16: the parent's own handle
    static constexpr std::uint32_t watch = 0x6E;        // u16: head of the list holding the parent, no_task none
    static constexpr std::uint32_t instance = 0x70;     // u32: kind 1, the parent's model instance
    static constexpr std::uint32_t point_entry = 0x74;  // u16: kind 1, the named point's entry number
    static constexpr std::uint32_t kind = 0x76;         // s16
    static constexpr std::uint32_t flags = 0x78;        // u16
    static constexpr std::uint32_t frame_size = 48;     // what a creator's initial frame supplies
    static constexpr std::uint32_t size = 128;

    static constexpr std::uint32_t kind_relative = 0, kind_named_point = 1, kind_offset = 2;
    static constexpr std::uint32_t flag_multipliers = 0x1;  // kind 1: scale the forward shift by offset
};

// The creators' argument of the create message, in their stack frames.
struct AttachedNodeArgument {
    static constexpr std::uint32_t kind = 0x00;      // u16
    static constexpr std::uint32_t parent = 0x02;    // u16
    static constexpr std::uint32_t frame = 0x04;     // u32: 48 bytes to copy first, or 0
    static constexpr std::uint32_t offset = 0x08;    // u32: three floats (kinds 1 and 2)
    static constexpr std::uint32_t instance = 0x0C;  // u32: kind 1
    static constexpr std::uint32_t entry = 0x10;     // u32: kind 1; its low half is taken
    static constexpr std::uint32_t flags = 0x14;     // u16
    static constexpr std::uint32_t size = 0x18;
};

// The image's data the nodes read.
struct AttachedNodeData {
    static constexpr std::uint32_t handler = 0x800365A0;
    static constexpr std::uint32_t relative_scale = 0x80031500;  // float: scale of the kind-0 matrices
    static constexpr std::uint32_t offset_step = 0x80031504;     // float: first step of func_80036AB4
    static constexpr std::uint32_t relative_step = 0x80031508;   // float: first step of func_80036C50
    static constexpr std::uint32_t point_step = 0x8003150C;      // float: first step of func_80036DE4
    static constexpr std::uint32_t list_head = ObjectListHeads::at(31);  // u16: every node is linked here
    static constexpr std::uint32_t task_flags = 0x1;
};

// ---- particles ----

// What a group is made from; the first 128 bytes of the group's object.
struct ParticleEmitterBlock {
    static constexpr std::uint32_t radius = 0x00;          // float: bounding radius for visibility
    static constexpr std::uint32_t position = 0x04;        // 3 floats
    static constexpr std::uint32_t velocity = 0x10;        // 3 floats: before the random rotation
    static constexpr std::uint32_t speed_spread = 0x1C;    // float
    static constexpr std::uint32_t axis_a = 0x20;          // 3 floats
    static constexpr std::uint32_t axis_b = 0x2C;          // 3 floats
    static constexpr std::uint32_t position_spread = 0x38;  // float
    static constexpr std::uint32_t range_a = 0x3C;         // s16: degrees about axis A
    static constexpr std::uint32_t range_b = 0x3E;         // s16: degrees about axis B
    static constexpr std::uint32_t rate = 0x40;            // float
    static constexpr std::uint32_t rate_extra = 0x44;      // float
    static constexpr std::uint32_t rate_decay = 0x48;      // float
    static constexpr std::uint32_t life = 0x4C;            // float
    static constexpr std::uint32_t life_extra = 0x50;      // float
    static constexpr std::uint32_t drag = 0x54;            // float
    static constexpr std::uint32_t draw_a = 0x58;          // float: the renderer's
    static constexpr std::uint32_t draw_b = 0x5C;          // float: the renderer's
    static constexpr std::uint32_t task_handler = 0x60;    // u32: handler of a particle's own task
    static constexpr std::uint32_t frames = 0x64;          // u32: table of u16 texture indexes
    static constexpr std::uint32_t colours = 0x68;         // u32: table of 4-byte colours
    static constexpr std::uint32_t frame_count = 0x6C;     // byte
    static constexpr std::uint32_t colour_count = 0x6D;    // byte
    static constexpr std::uint32_t frame_rate = 0x6E;      // u16
    static constexpr std::uint32_t size_birth = 0x70;      // u16
    static constexpr std::uint32_t size_death = 0x72;      // u16
    static constexpr std::uint32_t budget = 0x74;          // u16: particles left, 0 = no limit
    static constexpr std::uint32_t mesh_flags = 0x78;      // u32
    static constexpr std::uint32_t flags = 0x7C;           // u16
    static constexpr std::uint32_t size = 0x80;

    static constexpr std::uint32_t flag_draw = 0x1;
    static constexpr std::uint32_t flag_follow_axes = 0x2;
    static constexpr std::uint32_t flag_random_bits = 0x8;
    static constexpr std::uint32_t flag_frames_once = 0x10;
    static constexpr std::uint32_t flag_frame_rate = 0x20;
    static constexpr std::uint32_t flag_task = 0x40;
    static constexpr std::uint32_t flag_task_heap = 0x80;
};

// One particle of the pool.
struct ParticleRecord {
    static constexpr std::uint32_t previous = 0x00;      // u16 pool index
    static constexpr std::uint32_t next = 0x02;          // u16 pool index
    static constexpr std::uint32_t position = 0x04;      // 3 floats, relative to the group
    static constexpr std::uint32_t velocity = 0x10;      // 3 floats
    static constexpr std::uint32_t life = 0x1C;          // float
    static constexpr std::uint32_t flags = 0x20;         // u16: the emitter's
    static constexpr std::uint32_t frame_end = 0x24;     // u16; a task particle's task handle
    static constexpr std::uint32_t frame = 0x26;         // u16 8.8; a task particle's watch list
    static constexpr std::uint32_t frame_rate = 0x28;    // u16; a task particle's life (float word)
    static constexpr std::uint32_t colour_end = 0x2A;    // u16
    static constexpr std::uint32_t colour = 0x2C;        // u16 8.8
    static constexpr std::uint32_t colour_rate = 0x2E;   // u16
    static constexpr std::uint32_t size_rate = 0x30;     // s16
    static constexpr std::uint32_t draw_next = 0x34;     // u32: next particle's draw_next
    static constexpr std::uint32_t draw_previous = 0x38;  // u32
    static constexpr std::uint32_t fixed = 0x3C;         // 3 x s16
    static constexpr std::uint32_t draw_flags = 0x44;    // u16
    static constexpr std::uint32_t texture = 0x46;       // u16
    static constexpr std::uint32_t size_now = 0x54;      // float
    static constexpr std::uint32_t size_copy = 0x58;     // float
    static constexpr std::uint32_t rgba = 0x60;          // 4 bytes
    static constexpr std::uint32_t frame_table = 0x64;   // u32
    static constexpr std::uint32_t colour_table = 0x68;  // u32
    static constexpr std::uint32_t size = 108;

    static constexpr std::uint32_t draw_flag = 0x100;
    static constexpr std::uint32_t draw_colours = 0x200;
    static constexpr std::uint32_t draw_random = 0x1C00;
};

// A force on the particles of the groups that list it.
struct ParticleForce {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t vector = 0x0C;    // 3 floats
    static constexpr std::uint32_t range = 0x18;     // float, against the squared distance
    static constexpr std::uint32_t strength = 0x1C;  // float
    static constexpr std::uint32_t kind = 0x20;      // byte: 0 uniform, else point
    static constexpr std::uint32_t size = 33;
};

// The argument a particle's own task is sent.
struct ParticleTaskArgument {
    static constexpr std::uint32_t group = 0x0;     // u32
    static constexpr std::uint32_t particle = 0x4;  // u32
    static constexpr std::uint32_t step = 0x8;      // float
    static constexpr std::uint32_t draw = 0xC;      // u32: the view_draw_context
    static constexpr std::uint32_t size = 0x10;
};

// A group's object: the emitter block, then the group's running state.
struct ParticleGroup {
    static constexpr std::uint32_t part = 0x80;          // ModelNode: queued on the view's draw list
    static constexpr std::uint32_t mesh = 0xCC;          // ModelMesh: the part's one entry
    static constexpr std::uint32_t queued = mesh + ModelMesh::geometry;  // u32: head of the queued particles
    static constexpr std::uint32_t accumulator = 0x128;  // float: emission
    static constexpr std::uint32_t elapsed = 0x12C;      // float: time stepped since the last draw
    static constexpr std::uint32_t particles = 0x130;    // u16: head of the particle list
    static constexpr std::uint32_t forces = 0x134;       // 2 x u32, ended by a 0 word
    static constexpr std::uint32_t forces_end = 0x13C;   // u32: the end word when both are used
    static constexpr std::uint32_t follow = 0x140;       // u16: watch list of the followed task
    static constexpr std::uint32_t follow_offset = 0x144;  // 3 floats
    static constexpr std::uint32_t velocity = 0x150;     // 3 floats: added to every new particle
    static constexpr std::uint32_t velocity_scale = 0x15C;  // float
    static constexpr std::uint32_t finished = 0x160;     // byte
    static constexpr std::uint32_t size = 0x164;

    static constexpr std::uint32_t force_slots = 2;
    static constexpr std::uint32_t particle_mesh = 0x40000000;  // mesh flag: drawn as particles
};

// The pool, the effect tables and the image's data of particles and groups.
struct ParticleGlobals {
    static constexpr std::uint32_t pool = 0x801217A0;       // u32: 128 ParticleRecords
    static constexpr std::uint32_t free_head = 0x801217A4;  // u16
    static constexpr std::uint32_t shared_force = 0x801217B0;  // ParticleForce
    static constexpr std::uint32_t effect_colour_table = 0x801217D4;     // u32: the colour table file
    static constexpr std::uint32_t effect_texture_indexes = 0x801217D8;  // u32: the bank's u16 indexes
    static constexpr std::uint32_t count = 128;
    static constexpr std::uint32_t pool_size = count * ParticleRecord::size;  // 0x3600
    static constexpr std::uint32_t none = 0xFFFF;
    static constexpr std::uint32_t group_list_head = ObjectListHeads::at(ObjectListHeads::particles);  // u16: every group is linked here
    static constexpr std::uint32_t handler = 0x800377BC;
    static constexpr std::uint32_t group_task_flags = 0x4, group_priority = 15;
    static constexpr std::uint32_t particle_task_flags = 0x1, particle_task_heap_flags = 0x2, particle_priority = 15;
    static constexpr std::uint32_t fewest_free_records = 4;  // a task particle needs the top above this
    static constexpr std::uint32_t end_step_bits = 0x461C4000;  // 10000.0f: expires every particle
    static constexpr std::uint32_t preset_target = 0x80128A42;  // u16: the preset group's follow target
    // The colour table file: 128 colours, then 128 entries whose first byte
    // is the last byte of the colour of the same number.
    static constexpr std::uint32_t colour_file_alphas = 0x200;
};

// Floats of the game image, by address.
struct ParticleData {
    static constexpr std::uint32_t bank_name = 0x80031510;    // the effect texture bank's name
    static constexpr std::uint32_t colour_name = 0x8003151C;  // the colour table file's name
    static constexpr std::uint32_t rate_divisor = 0x80031528;
    static constexpr std::uint32_t follow_scale = 0x8003152C;
    static constexpr std::uint32_t shift_scale = 0x80031530;
    static constexpr std::uint32_t emission_step = 0x80031534;
    static constexpr std::uint32_t spawn_t_base = 0x80031538;
    static constexpr std::uint32_t accumulator_keep = 0x8003153C;
    static constexpr std::uint32_t spread_divisor = 0x80031544;
    static constexpr std::uint32_t speed_half = 0x80031548;
    static constexpr std::uint32_t speed_divisor = 0x8003154C;
    static constexpr std::uint32_t speed_base = 0x80031550;
    static constexpr std::uint32_t life_divisor = 0x80031554;
    static constexpr std::uint32_t frame_rate_threshold = 0x80031558;
    static constexpr std::uint32_t frame_rate_subtrahend = 0x8003155C;
    static constexpr std::uint32_t colour_rate_threshold = 0x80031560;
    static constexpr std::uint32_t size_scale = 0x80031564;
    static constexpr std::uint32_t force_one = 0x80031568;
    static constexpr std::uint32_t fixed_scale_a = 0x8003156C;
    static constexpr std::uint32_t fixed_scale_b = 0x80031570;
    static constexpr std::uint32_t frame_threshold = 0x80031574;
    static constexpr std::uint32_t frame_subtrahend = 0x80031578;
    static constexpr std::uint32_t colour_threshold = 0x8003157C;
    static constexpr std::uint32_t colour_subtrahend = 0x80031580;
    static constexpr std::uint32_t size_rate_scale = 0x80031584;
    static constexpr std::uint32_t size_floor = 0x80031588;
    static constexpr std::uint32_t preset_rate = 0x8003158C;
    static constexpr std::uint32_t preset_life = 0x80031590;
    static constexpr std::uint32_t preset_draw_a = 0x80031594;  // also the preset force's strength
    static constexpr std::uint32_t preset_draw_b = 0x80031598;
    static constexpr std::uint32_t preset_radius = 0x8003159C;
    static constexpr std::uint32_t preset_rise = 0x800315A0;
    static constexpr std::uint32_t preset_force_x = 0x800315A4;
    static constexpr std::uint32_t preset_force_z = 0x800315A8;
    static constexpr std::uint32_t preset_force_range = 0x800315AC;
    static constexpr std::uint32_t default_axis = 0x800315B0;
    static constexpr std::uint32_t default_rate = 0x800315B4;
    static constexpr std::uint32_t default_life = 0x800315B8;
    static constexpr std::uint32_t default_draw_a = 0x800315BC;
    static constexpr std::uint32_t default_draw_b = 0x800315C0;
    static constexpr std::uint32_t default_radius = 0x800315C4;
};

}  // namespace translated::records
