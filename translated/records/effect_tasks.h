#pragma once
// The small effect tasks' records: the sprite particle pool block (a
// MeshSprite the sprite drawer reads, then the particle's own state), the
// spawn requests of its three handlers, the frame tables and colour ramps
// the set-up fills, and the basis record of an object's frame.
#include <cstdint>

#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/model_mesh.h"
#include "records/shots.h"
#include "records/terrain.h"

namespace translated::records {

// The task's 128-byte pool block. Its first MeshSprite::size bytes are the
// sprite on the frame's chain.
struct SpriteParticle {
    static constexpr std::uint32_t previous = 0x04;  // u32: previous sprite of the chain, 0 for none
    static constexpr std::uint32_t position = 0x30;  // 3 floats, world
    static constexpr std::uint32_t age = 0x3C;       // float: position in the frame table
    static constexpr std::uint32_t time = 0x40;      // float: time alive
    static constexpr std::uint32_t alpha = 0x44;     // float
    static constexpr std::uint32_t current_size = 0x48;  // float (puffs)
    static constexpr std::uint32_t growth = 0x4C;        // float (puffs)
    static constexpr std::uint32_t mode = 0x50;          // byte (puffs): 1 the coloured, growing kind
    static constexpr std::uint32_t word_1c = 0x1C;       // cleared by the fading kind
    static constexpr std::uint32_t size = 128;

    static constexpr std::uint32_t flash_flags = MeshSprite::depth_sorted;
    static constexpr std::uint32_t tinted_flags = MeshSprite::depth_sorted | MeshSprite::own_colour;
    static constexpr std::uint32_t random_mode_bits = 0x1C00;  // bits 10-12 of a random number

    // The particle task list: the particles and plain objects.
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t task_flags = task_flag_small_data;
    static constexpr std::uint32_t priority = 10;
};

// Spawn requests, on the spawner's stack: word +0x00 the position's address.
struct FlashRequest {
    static constexpr std::uint32_t position = 0x00;
    static constexpr std::uint32_t scale = 0x08;       // float
    static constexpr std::uint32_t scale_copy = 0x0C;  // float, the same
};
struct PuffRequest {
    static constexpr std::uint32_t position = 0x00;
    static constexpr std::uint32_t colour = 0x04;         // u32: R, G, B, A bytes, 0 for white
    static constexpr std::uint32_t size_scale = 0x08;     // float
    static constexpr std::uint32_t growth_target = 0x0C;  // float
    static constexpr std::uint32_t mode = 0x10;           // byte
};
struct FadeRequest {
    static constexpr std::uint32_t position = 0x00;
    static constexpr std::uint32_t scale = 0x04;   // float
    static constexpr std::uint32_t colour = 0x08;  // u32: R, G, B, A bytes
};

// The handlers, the tables they draw from and the constants of the image.
struct SpriteParticleData {
    static constexpr std::uint32_t flash_handler = hit_spark_handler;
    static constexpr std::uint32_t puff_handler = 0x800581F0;
    static constexpr std::uint32_t fade_handler = 0x80058688;

    // u16 picture references.
    static constexpr std::uint32_t flash_frames = 0x8012A440;           // 20
    static constexpr std::uint32_t flash_frames_expanded = 0x8012A468;  // 20
    static constexpr std::uint32_t flash_frame_count = 20;
    static constexpr std::uint32_t puff_frames = 0x8012A4D0;          // 6
    static constexpr std::uint32_t puff_frames_coloured = 0x8012A4E0;  // 8
    static constexpr std::uint32_t puff_frame_count = 6, coloured_frame_count = 8;
    static constexpr std::uint32_t fade_frame = 0x8012A4DC;  // 1
    // 16 entries of R, G, B, A each.
    static constexpr std::uint32_t ramp_a = 0x8012A4F0;
    static constexpr std::uint32_t ramp_b = 0x8012A490;
    static constexpr std::uint32_t ramp_entries = 16;

    // Floats of the image (a double at puff_size_base).
    static constexpr std::uint32_t flash_size_scale = 0x80032470, flash_size_divisor = 0x80032474,
                                   flash_size_base = 0x80032478, flash_rate = 0x8003247C,
                                   flash_blend = 0x80032480, flash_coordinates = 0x80032484;
    static constexpr std::uint32_t puff_alpha = 0x80032488, puff_spread_centre = 0x8003248C,
                                   puff_spread = 0x80032490, puff_size_base = 0x80032498,
                                   puff_growth = 0x800324A0, puff_rate = 0x800324A4, puff_delay = 0x800324A8,
                                   puff_fade = 0x800324AC, coloured_rate = 0x800324B4,
                                   coloured_alpha = 0x800324B8, coloured_end = 0x800324BC,
                                   puff_coordinates = 0x800324C4;
    static constexpr std::uint32_t fade_alpha_bound = 0x800324C8, fade_size_scale = 0x800324CC,
                                   fade_size_divisor = 0x800324D0, fade_size_base = 0x800324D4,
                                   fade_rate = 0x800324D8, fade_shrink = 0x800324DC,
                                   fade_coordinates = 0x800324E4;
    // What the plain puff's spawner scales its one size by.
    static constexpr std::uint32_t plain_size_scale = 0x80032574, plain_growth_scale = 0x80032578;

    // The picture sets' two names each, and the colour file's name.
    static constexpr std::uint32_t flash_set_a = 0x800324E8, flash_set_b = 0x800324F4;
    static constexpr std::uint32_t flash_expanded_a = 0x80032500, flash_expanded_b = 0x80032510;
    static constexpr std::uint32_t puff_set_a = 0x8003251C, puff_set_b = 0x80032528;
    static constexpr std::uint32_t coloured_set_a = 0x80032534, coloured_set_b = 0x80032540;
    static constexpr std::uint32_t fade_set_a = 0x8003254C, fade_set_b = 0x80032558;
    static constexpr std::uint32_t colour_file_name = 0x80032564;
    static constexpr std::uint32_t colour_file_second = 0x80;  // ramp B's colours in the file
    static constexpr std::uint32_t small_flash_frames = 3;  // the picture set's mode without mission feature 5
    static constexpr std::uint32_t flash_feature = 5;

    // The mission's two effect blocks, freed at its clean-up, and the single
    // picture of the unused loader.
    // The words the shots' scene set-up keeps them in.
    static constexpr std::uint32_t effect_block_a = ShotGlobals::power_table;
    static constexpr std::uint32_t effect_block_b = ShotGlobals::light_colour_table;
    static constexpr std::uint32_t picture_name = ShotResourceData::sprite_name;
    static constexpr std::uint32_t picture = ShotGlobals::sprite_texture;
};

// ---- emitter recipes ----

// The ready-made emitters' constants and tables, and the three shared
// forces they hang on their emitters (ParticleForce records, 48 bytes
// apart).
struct EmitterRecipeData {
    static constexpr std::uint32_t force_1 = 0x8012B460, force_2 = 0x8012B490, force_3 = 0x8012B4C0;
    static constexpr std::uint32_t force_stride = 48;
    // The sprite flash's table, which two recipes and the debris emitter draw from.
    static constexpr std::uint32_t flash_frames = SpriteParticleData::flash_frames;
    static constexpr std::uint32_t mesh_word = 0x09000000;  // ParticleEmitterBlock::mesh_flags
    static constexpr std::uint32_t no_handle = 0xFFFF;

    // The viewer's axis is the column of matrix elements 2, 5 and 8.
    static constexpr std::uint32_t viewer_axis_x = 0x30, viewer_axis_y = 0x3C, viewer_axis_z = 0x48;

    // The view cone's emitter.
    static constexpr std::uint32_t cone_cosine = 0x80033DF8, cone_near = 0x80033DFC, cone_count = 0x80033E00,
                                   cone_distance = 0x80033E04, cone_one = 0x80033E08, cone_first = 0x80033E0C,
                                   cone_rate = 0x80033E10, cone_radius = 0x80033E14, cone_birth_a = 0x80033E18,
                                   cone_birth_b = 0x80033E1C, cone_birth_c = 0x80033E20, cone_death_a = 0x80033E24,
                                   cone_birth_bound = 0x80033E28, cone_death_b = 0x80033E2C, cone_death_c = 0x80033E30,
                                   cone_death_bound = 0x80033E34;
    static constexpr std::uint32_t cone_frames = 30, cone_colours = 256;
    // The distance-scaled emitter.
    static constexpr std::uint32_t near_distance = 0x80033D80, near_life = 0x80033D84, near_drag = 0x80033D88,
                                   near_first = 0x80033D8C, near_radius = 0x80033D90, near_axis = 0x80033D94,
                                   near_rate = 0x80033D98, near_death_a = 0x80033D9C, near_birth_a = 0x80033DA0,
                                   near_birth_b = 0x80033DA4, near_birth_bound = 0x80033DA8,
                                   near_death_b = 0x80033DAC, near_death_c = 0x80033DB0,
                                   near_death_bound = 0x80033DB4;
    static constexpr std::uint32_t near_frames = 28, near_colours = 128, near_colours_mission = 64, near_mission = 4;
    // The following emitter.
    static constexpr std::uint32_t trail_first = 0x80033D48, trail_b = 0x80033D4C, trail_axis = 0x80033D50,
                                   trail_radius_a = 0x80033D54, trail_drag = 0x80033D58, trail_death_a = 0x80033D5C,
                                   trail_radius_b = 0x80033D60, trail_birth_bound = 0x80033D64,
                                   trail_rate = 0x80033D68, trail_birth_a = 0x80033D6C, trail_death_b = 0x80033D70,
                                   trail_death_c = 0x80033D74, trail_death_bound = 0x80033D78,
                                   trail_budget_bound = 0x80033D7C;
    static constexpr std::uint32_t trail_frames = 24;
    // The flash-table emitter that must follow a task.
    static constexpr std::uint32_t burst_b = 0x80033DB8, burst_death_a = 0x80033DBC, burst_default_c = 0x80033DC0,
                                   burst_first = 0x80033DC4, burst_velocity = 0x80033DC8, burst_axis = 0x80033DCC,
                                   burst_radius_a = 0x80033DD0, burst_radius_b = 0x80033DD4,
                                   burst_drag = 0x80033DD8, burst_rate = 0x80033DDC, burst_birth_a = 0x80033DE0,
                                   burst_birth_bound = 0x80033DE4, burst_death_b = 0x80033DE8,
                                   burst_death_c = 0x80033DEC, burst_death_bound = 0x80033DF0,
                                   burst_budget_bound = 0x80033DF4;
    static constexpr std::uint32_t burst_frame_rate = 5120;

    // What a hit leaves: the shift back along the motion and the flash's size.
    static constexpr std::uint32_t hit_shift = 0x80033FB8, hit_flash = 0x80033FDC;
};

// ---- effect spawners ----

// What the spawners hand their handlers with the create message, in their
// own frames: the handler copies what it needs then.
struct ModelEffectArgs {
    static constexpr std::uint32_t basis = 0x00;    // u32: an EffectBasisRecord
    static constexpr std::uint32_t colour = 0x04;   // u32: R, G, B, A bytes, 0 opaque white
    static constexpr std::uint32_t model = 0x08;    // u32: low byte the model table's index, 0x8000 the second curve
    static constexpr std::uint32_t initial_scale = 0x0C, end_scale = 0x10, duration = 0x14;  // floats
    static constexpr std::uint32_t size = 24;
};
struct DebrisArgs {
    static constexpr std::uint32_t position = 0x00;  // u32: 3 floats
    static constexpr std::uint32_t velocity = 0x04;  // u32: 3 floats
    static constexpr std::uint32_t life = 0x08;      // float: its emitter's particle life, negative the plain form
    static constexpr std::uint32_t rate = 0x0C;      // float: its emitter's rate
    static constexpr std::uint32_t piece_size = 0x10;  // float
    static constexpr std::uint32_t size = 20;
};
struct AttachedEffectArgs {
    static constexpr std::uint32_t target = 0x00;  // u16: the task it is attached to
    static constexpr std::uint32_t count = 0x02;   // u16: at least 1
    static constexpr std::uint32_t part = 0x04;    // byte: the part within its group
    static constexpr std::uint32_t group = 0x08;   // u32: the model's part group, -1 the object itself
    static constexpr std::uint32_t width = 0x0C;   // float
    static constexpr std::uint32_t word_a = 0x10, word_b = 0x14;  // u32
    static constexpr std::uint32_t byte_a = 0x18, byte_b = 0x19;
    static constexpr std::uint32_t size = 26;
};

struct EffectSpawnerData {
    static constexpr std::uint32_t debris_handler = 0x80064180;
    static constexpr std::uint32_t model_effect_handler = 0x80064770;
    static constexpr std::uint32_t ribbon_handler = 0x80064B88;
    static constexpr std::uint32_t model_table = 0x80093C90;
    static constexpr std::uint32_t trail_count = 0x8012B434;  // u32: live ribbon trails
    static constexpr std::uint32_t most_trails = 10;
    static constexpr std::uint32_t priority = 15, effect_flags = 1, attached_flags = 4;
    static constexpr std::uint32_t largest_block = 15000;  // unsigned against the largest free heap block
    static constexpr std::int32_t pool_bytes = 20000;       // signed against the free display-list bytes
    static constexpr std::uint32_t refused = 1, no_handle = 0xFFFF;
    static constexpr std::uint32_t fade_message = 12;
    // The basis each model-effect spawner builds: K1 the default direction's
    // y, K2 the forward offset and scale.
    static constexpr std::uint32_t flash_k1 = 0x80033C78, flash_k2 = 0x80033C7C, flash_initial = 0x80033C80;
    static constexpr std::uint32_t grow_k1 = 0x80033C84, grow_k2 = 0x80033C88;
    static constexpr std::uint32_t model_k1 = 0x80033C8C, model_k2 = 0x80033C90;
    // The debris emitter.
    static constexpr std::uint32_t birth_a = 0x80033920, birth_b = 0x80033924, birth_bound = 0x80033928,
                                   death_divisor = 0x8003392C, death_b = 0x80033930, death_bound = 0x80033934,
                                   draw_a = 0x80033938, drag = 0x8003393C;
    static constexpr std::uint32_t colours_offset = 64, frame_count = 11, colour_count = 16, frame_rate = 0x1E00;
    static constexpr std::uint32_t plain_frame_count = 20;
    static constexpr std::uint32_t flags_set = 0x18, plain_flags_mask = 0xFFEF;
};

// ---- a scene's effect set-up ----

// The render node every ribbon trail copies: a ModelNode, its one
// ModelMesh, one PrimitiveGroup and seven quads of a strip, one after
// another (548 bytes).
struct RibbonNodeTemplate {
    static constexpr std::uint32_t address = 0x8012B210;
    static constexpr std::uint32_t node = 0x000;
    static constexpr std::uint32_t mesh = node + ModelNode::size;          // 0x04C
    static constexpr std::uint32_t group = mesh + ModelMesh::size;         // 0x0A8
    static constexpr std::uint32_t primitive = group + PrimitiveGroup::size;  // 0x0B8
    // 0x0BC: segment k at + 52k, each quad from its layout word on.
    static constexpr std::uint32_t segments = primitive + MeshPrimitive::layout;
    static constexpr std::uint32_t segment_stride = 52, segment_count = 7;
    static constexpr std::uint32_t size = 548;
    static constexpr std::uint32_t mesh_flags = 0x00100000;
    static constexpr std::uint32_t primitive_flags = 158;
    // A segment: its layout word, the texture in the high half of the next,
    // eight u16 texture coordinates from +0x10, four corner colours from +0x20.
    static constexpr std::uint32_t segment_layout = 0x0D0C9005;
    static constexpr std::uint32_t segment_texture = 0x04, segment_coordinates = 0x10, segment_colours = 0x20;
    static constexpr std::uint32_t texture_entry = 0x22;  // u16 of the effect texture table
};

struct EffectSceneData {
    static constexpr std::uint32_t asset_name = 0x80033C64;
    static constexpr std::uint32_t feature_patches = 0x80093E1C;  // {name address, bits} pairs, a 0 name ends them
    static constexpr std::uint32_t description = 0x10, features = 0x18;  // model data -> description -> feature word
    // The glow lights' cached-position slots.
    static constexpr std::uint32_t free_slots = 0x8012B438;  // byte
    static constexpr std::uint32_t slot_stack = 0x8012B43C;  // u32: one byte a slot
    static constexpr std::uint32_t slot_records = 0x8012B440;  // u32: 48 bytes a slot
    static constexpr std::uint32_t slot_size = 48;
    static constexpr std::uint32_t expanded_slots = 255, mission_slots = 170;
    // The effect resources.
    static constexpr std::uint32_t clock_mark_ground = 0x8012B450, clock_mark_b = 0x8012B454,
                                   clock_mark_pair = 0x8012B458;
    static constexpr std::uint32_t effect_switch_byte = 0x8012B4E4;
    static constexpr std::uint32_t force_y_1 = 0x80033CE8, force_y_2 = 0x80033CEC, force_y_3 = 0x80033CF0;
    static constexpr std::uint32_t resource_asset = 0x80033CA0, ring_model = 0x80033CB4;
    static constexpr std::uint32_t ring_texture = 0x80033CC0, ring_texture_size = 13;
    static constexpr std::uint32_t ring_frames = 0x80033CD0;
    static constexpr std::uint32_t ring_parameter = 0x80033CF4;
    static constexpr std::uint32_t ring_rate_bits = 0x41400000;  // 12.0f
};

// An object's frame as the effect routines take it: position, forward and
// up axes, and a scale triple.
struct EffectBasisRecord {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t forward = 0x0C;   // 3 floats
    static constexpr std::uint32_t up = 0x18;        // 3 floats
    static constexpr std::uint32_t scale = 0x24;     // 3 floats
    static constexpr std::uint32_t size = 48;
};

// The random multiplier's divisor of twelve random bits.
struct RandomScaleData {
    static constexpr std::uint32_t divisor = 0x80033C74;  // float
};

// The viewer the aim points look from, and the image's words they read.
struct AimPointData {
    static constexpr std::uint32_t current_viewer = 0x801298EC;  // u32: the viewer's record
    static constexpr std::uint32_t viewer_matrix = 0x28;         // its float_matrix_4x3
    static constexpr std::uint32_t viewer_position = 0x4C;       // the matrix's translation
    static constexpr std::uint32_t centre_fraction = 0x80033ECC;
    // The face offsets and random spans of the face point.
    static constexpr std::uint32_t face_a = 0x80033F84, spread_a = 0x80033F88, front_a = 0x80033F8C;
    static constexpr std::uint32_t face_b = 0x80033F90, spread_b = 0x80033F94, top_b = 0x80033F98;
    static constexpr std::uint32_t span_b = 0x80033F9C, spread_b2 = 0x80033FA0;
    static constexpr std::uint32_t side_right = 0x80033FA4, side_left = 0x80033FA8;
    static constexpr std::uint32_t span_c = 0x80033FAC, spread_c = 0x80033FB0;
    static constexpr std::uint32_t top_fraction = 0x80033FB4;
    // The view directions' reference vector, smallest length and angle scale.
    static constexpr std::uint32_t reference = 0x80033F18;  // 3 floats
    static constexpr std::uint32_t smallest_length = 0x80033F24;
    static constexpr std::uint32_t angle_scale = 0x80033F28;
};

// ---- rings and thrown sprites ----

// The ring's create argument, on its creator's stack.
struct RingEffectArgs {
    static constexpr std::uint32_t scale = 0x00;     // u32: 3 floats
    static constexpr std::uint32_t position = 0x04;  // u32: 3 floats (modes 1-3)
    static constexpr std::uint32_t colour = 0x08;    // u32: R, G, B, A bytes, any alignment (mode 3)
    static constexpr std::uint32_t widening = 0x0C;  // float
    static constexpr std::uint32_t age_rate = 0x10;  // float
    static constexpr std::uint32_t amplitude = 0x18;  // float (modes 2, 3)
    static constexpr std::uint32_t follow = 0x1C;    // u16: the task to follow (mode 0), 0xFFFF none
    static constexpr std::uint32_t mode = 0x1F;      // byte: low byte of the u16 at +0x1E
    static constexpr std::uint32_t mode_word = 0x1E;  // u16: its low byte the mode
    static constexpr std::uint32_t size = 0x20;
};

// The ring task's pool block: an EffectBasisRecord without its scale, then
// the ring's own state. The four phase words serve the arc of modes 2 and 3
// and the wobble of mode 0.
struct RingEffectBlock {
    static constexpr std::uint32_t position = 0x00, forward = 0x0C, up = 0x18;  // 3 floats each
    static constexpr std::uint32_t followed_extra = 0x24;  // 3 floats
    static constexpr std::uint32_t instance = 0x30;        // u32
    static constexpr std::uint32_t scale = 0x34;           // 3 floats: across, up, along
    static constexpr std::uint32_t colour = 0x40;          // R, G, B, A
    static constexpr std::uint32_t radius = 0x44;          // float
    static constexpr std::uint32_t age = 0x48;             // float
    static constexpr std::uint32_t amplitude = 0x4C;       // float; mode 0 the second wobble phase
    static constexpr std::uint32_t phase = 0x50;           // float; mode 0 the first wobble phase
    static constexpr std::uint32_t phase_left = 0x54;      // float; mode 0 the base height scale
    static constexpr std::uint32_t flash_base = 0x58;      // float; mode 0 the visibility
    static constexpr std::uint32_t widening = 0x5C, age_rate = 0x60;  // floats
    static constexpr std::uint32_t followed = 0x64;        // u16
    static constexpr std::uint32_t follow_list = 0x66;     // u16: the list holding the followed task, 0xFFFF none
    static constexpr std::uint32_t mode = 0x68;            // byte
    static constexpr std::uint32_t flag = 0x69;            // byte: flash made (mode 2), over a flagged tile (mode 0)
    static constexpr std::uint32_t followed_copy = 48;     // bytes copied from the followed task's object
    static constexpr std::uint32_t size = 0x6A;
};

struct RingEffectData {
    static constexpr std::uint32_t handler = 0x800679C4;
    static constexpr std::uint32_t model_name = EffectSceneData::ring_model;
    static constexpr std::uint32_t mesh_bits = 0x09010000;
    static constexpr std::uint32_t largest_block = 20000;  // unsigned against the largest free heap block
    static constexpr std::int32_t pool_bytes = 30000;       // signed against the free display-list bytes
    static constexpr std::uint32_t model_radius = 0x44;    // float of the model data
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    // The flash's depth below the ground, as the impacts take it.
    static constexpr std::uint32_t flash_depth = SurfaceGlobals::world_half_band;
    // Floats of the image.
    static constexpr std::uint32_t wobble_centre = 0x80033CF8, wobble_scale = 0x80033CFC,
                                   visibility_start = 0x80033D00, basis_one = 0x80033D04, arc_end = 0x80033D08,
                                   follow_one = 0x80033D0C, wobble_wrap = 0x80033D10, wobble_rate = 0x80033D14,
                                   wobble_angle = 0x80033D18, wobble_half = 0x80033D1C, least_height = 0x80033D20,
                                   life = 0x80033D24, alpha_full = 0x80033D28, alpha_bound = 0x80033D2C,
                                   least_arc = 0x80033D30, flash_age = 0x80033D34, flash_drop = 0x80033D38,
                                   flash_scale = 0x80033D3C, flash_time = 0x80033D40, flash_time_scale = 0x80033D44;
    static constexpr float flash_initial = 0.01f;
};

// The thrown sprite's create argument.
struct ThrownSpriteArgs {
    static constexpr std::uint32_t position = 0x00;  // u32: 3 floats
    static constexpr std::uint32_t colour_1 = 0x04;  // u32: R, G, B, A bytes, any alignment
    static constexpr std::uint32_t colour_2 = 0x08;  // u32: the same
    static constexpr std::uint32_t size_ = 0x0C;     // float
    static constexpr std::uint32_t unused = 0x10;    // u16, 0xFFFF
    static constexpr std::uint32_t size = 0x14;
};

// The thrown sprite's pool block: its frame, velocity, then the sprite-chain
// node (a MeshSprite at +0x30) and the colour it leaves on the ground.
struct ThrownSpriteBlock {
    static constexpr std::uint32_t position = 0x00, forward = 0x0C, up = 0x18, velocity = 0x24;  // 3 floats each
    static constexpr std::uint32_t node = 0x30;      // MeshSprite
    static constexpr std::uint32_t colour_2 = 0x60;  // R, G, B, A
    static constexpr std::uint32_t word_64 = 0x64;   // float, 0
    static constexpr std::uint32_t picture = 0x68;   // float: the picture counter
    static constexpr std::uint32_t size = 0x6C;
    static constexpr std::uint32_t sprite_flags = MeshSprite::own_colour | MeshSprite::rotate;  // 0x0201
};

struct ThrownSpriteData {
    static constexpr std::uint32_t handler = 0x80068C3C;
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t tilt = 50;
    static constexpr float speed_low = 0.8f, speed_high = 3.5f;
    static constexpr std::uint32_t ring_flags = 1, ring_priority = 15, ring_mode = 3;
    static constexpr std::uint32_t pictures = 0x0C;  // u16s from the effect texture indexes' +0x0C
    // Floats of the image.
    static constexpr std::uint32_t reference = 0x80033E38;  // 3 floats
    static constexpr std::uint32_t up_base = 0x80033E44, gravity = 0x80033E48, angle_scale = 0x80033E4C,
                                   angle_front = 0x80033E50, angle_back = 0x80033E54, picture_rate = 0x80033E58,
                                   last_picture = 0x80033E5C, ring_drop = 0x80033E60, ring_side = 0x80033E64,
                                   ring_age_rate = 0x80033E68, ring_widening = 0x80033E6C,
                                   ring_amplitude = 0x80033E70, coordinates = 0x80033E74;
};

// ---- ribbon trails ----

// A trail's 736-byte heap block: its state, its own copy of the render-node
// template (a RibbonNodeTemplate) and a ring of eight entries, each the two
// edge points of the band as s16 coordinates relative to the local origin.
struct RibbonState {
    static constexpr std::uint32_t list = 0x000;     // u16: a list holding the target, 0xFFFF none
    static constexpr std::uint32_t target = 0x002;   // u16
    static constexpr std::uint32_t count = 0x004;    // u16: entries committed
    static constexpr std::uint32_t limit = 0x006;    // u16: segments drawn at most, less one
    static constexpr std::uint32_t pending = 0x008;  // byte: an update to move by
    static constexpr std::uint32_t gone = 0x009;     // byte: not 0, the target counts as gone
    static constexpr std::uint32_t fade = 0x00A;     // byte: 0, or the fade speed
    static constexpr std::uint32_t part = 0x00B;     // byte
    static constexpr std::uint32_t group = 0x00C;    // u32: the model's part group, -1 the object itself
    static constexpr std::uint32_t half_width = 0x010;  // float
    static constexpr std::uint32_t time = 0x014;        // float: since the last commit
    static constexpr std::uint32_t rate = 0x018;        // float
    static constexpr std::uint32_t origin = 0x01C;      // 3 floats, world
    static constexpr std::uint32_t offset = 0x028;      // 3 floats in the object's frame
    static constexpr std::uint32_t colour = 0x034;      // R, G, B, A
    static constexpr std::uint32_t colour_table = 0x038;  // u32: 4 bytes a segment's end, 0 none
    static constexpr std::uint32_t node = 0x03C;          // the template's copy
    static constexpr std::uint32_t mesh = node + RibbonNodeTemplate::mesh;
    static constexpr std::uint32_t group_record = node + RibbonNodeTemplate::group;
    static constexpr std::uint32_t primitive = node + RibbonNodeTemplate::primitive;
    static constexpr std::uint32_t segments = node + RibbonNodeTemplate::segments;  // 0x0F8
    static constexpr std::uint32_t ring = 0x260;  // 8 entries of 16 bytes
    static constexpr std::uint32_t entry_size = 16, entries = 8;
    static constexpr std::uint32_t left = 0x0, right = 0x8;  // 3 s16 each
    static constexpr std::uint32_t size = 736;
    static constexpr std::uint32_t corner(std::uint32_t k, std::uint32_t c) {
        return segments + RibbonNodeTemplate::segment_stride * k + RibbonNodeTemplate::segment_colours + 4 * c;
    }
};

struct RibbonTrailData {
    static constexpr std::uint32_t task_flags = 4;  // the heap block goes with the task
    static constexpr std::uint32_t start_limit = 6;
    static constexpr std::uint32_t fade_speed = 128;
    static constexpr std::uint32_t default_colour = 0xFFFFFF80u;
    static constexpr std::uint32_t hidden_flag = 0x100;
    static constexpr std::uint32_t view_mode = 0x04;  // u16 of the viewer's record
    static constexpr std::uint32_t hidden_view = 3;
    static constexpr std::uint32_t viewer_position = 0x4C;
    // Floats of the image.
    static constexpr std::uint32_t rate_numerator = 0x80033A10, two31 = 0x80033A14, rebase_distance = 0x80033A18,
                                   rebase_scale = 0x80033A1C, first_scale = 0x80033A20, interval = 0x80033A24,
                                   commit_scale = 0x80033A28, interval_kept = 0x80033A2C, head_scale = 0x80033A30,
                                   sphere_a = 0x80033A34, sphere_b = 0x80033A38;
};

// ---- glow lights ----

// A glow node in an object's block: empty, one light, or a parent of up to
// twelve lights in a heap array. A light's bytes from +0x08 are the
// MeshSprite that goes on the frame's sprite chain.
struct GlowNode {
    static constexpr std::uint32_t type = 0x00;   // byte: bits 0-4 the light type, bit 6 the second range
    static constexpr std::uint32_t state = 0x01;  // byte: blink state 0..3
    static constexpr std::uint32_t phase = 0x02;  // s16: 0..256
    static constexpr std::uint32_t group = 0x04;  // byte: the model's part group
    static constexpr std::uint32_t child_count = 0x04;  // byte, of a parent
    static constexpr std::uint32_t part = 0x05;   // byte
    static constexpr std::uint32_t slot = 0x06;   // byte: cached-position slot, 0 none
    static constexpr std::uint32_t sprite = 0x08;
    static constexpr std::uint32_t children = 0x08;  // u32, of a parent
    static constexpr std::uint32_t position = sprite + MeshSprite::vertex;  // 3 s16
    static constexpr std::uint32_t depth = sprite + MeshSprite::angle;      // float
    static constexpr std::uint32_t colour = sprite + MeshSprite::colour;    // R, G, B, A
    static constexpr std::uint32_t size = sprite + MeshSprite::size;        // 56
    static constexpr std::uint32_t empty = 255, parent = 0x80, second_range = 0x40, type_mask = 31;
    static constexpr std::uint32_t most_children = 12;
    static constexpr std::uint32_t children_size = most_children * size;  // 672
    static constexpr std::uint32_t sprite_flags = 0x0301;
    static constexpr std::uint32_t texture_entry = 0x24;  // u16 of the effect texture table
};

struct GlowLightData {
    // Per-type tables of 19 entries each.
    static constexpr std::uint32_t blink_rates = 0x80093CA0;  // four u16 a type
    static constexpr std::uint32_t colours = 0x80093D38;      // RGBA a type
    static constexpr std::uint32_t sizes = 0x80093D84;        // float a type
    static constexpr std::uint32_t pulls = 0x80093DD0;        // float a type
    // The part-group names.
    static constexpr std::uint32_t name_a = 0x80033A4C, name_b = 0x80033A54, name_c = 0x80033A5C;
    static constexpr std::uint32_t display_mode = 0x80121720;  // u32: bit 0 high resolution
    // Floats of the image.
    static constexpr std::uint32_t initial_depth = 0x80033A3C, small_size = 0x80033A40, small_normal = 0x80033A44,
                                   small_high = 0x80033A48, range_second = 0x80033A64, range_first = 0x80033A68,
                                   ceiling = 0x80033A6C, fade_out = 0x80033A70, fade_in = 0x80033A74,
                                   two31 = 0x80033A78, depth_scale = 0x80033A7C, position_scale = 0x80033A80;
    static constexpr std::uint32_t feature_mask = 0xFFFFF, phase_mask = 0x7FF;
    static constexpr std::int32_t phase_end = 257, full_phase = 256;
    static constexpr std::uint32_t unlinked_below = 4;
    // The draw context's viewing axis.
    static constexpr std::uint32_t context_axis = ViewDrawContext::frame + 0x0C;  // the frame's forward axis
};


// ---- impacts and debris ----

// The game clock's marks the impact and pair spawners keep: the last ground
// sprite of an impact, the next random impact, the next mirrored pair.
struct EffectClockMarks {
    static constexpr std::uint32_t ground_sprite = EffectSceneData::clock_mark_ground;  // float
    static constexpr std::uint32_t random_impact = EffectSceneData::clock_mark_b;       // float
    static constexpr std::uint32_t mirrored_pair = EffectSceneData::clock_mark_pair;    // float
};

// The impact and explosion routines' words of the image.
struct ImpactData {
    static constexpr std::uint32_t mission_with_sprays = 13;
    // Colours, four bytes each, read byte by byte.
    static constexpr std::uint32_t spray_colour_1 = 0x80033E78, spray_colour_2 = 0x80033E7C;
    static constexpr std::uint32_t explosion_colour = 0x80033F2C;
    // The depth below the ground of a flagged tile's ring and emitter.
    static constexpr std::uint32_t flagged_depth = SurfaceGlobals::world_half_band;
    // The spray.
    static constexpr std::uint32_t spray_distance = 0x80033E80, spray_count = 0x80033E84,
                                   spray_size_centre = 0x80033E88, spray_size_divisor = 0x80033E8C,
                                   spray_least_size = 0x80033E90, spray_model_initial = 0x80033E94,
                                   spray_model_end = 0x80033E98, spray_model_middle = 0x80033E9C,
                                   spray_model_duration = 0x80033EA0;
    static constexpr std::uint32_t spray_most = 7, spray_model = 0x8002;
    // The ground hit.
    static constexpr std::uint32_t hit_sprite_scale = 0x80033EA4, ground_sprite_interval = 0x80033EA8,
                                   ground_sprite_half = 0x80033EAC, debris_up = 0x80033EB0,
                                   burst_c = 0x80033EB4, spray_height = 0x80033EB8, ring_scale_side = 0x80033EBC,
                                   ring_scale_up = 0x80033EC0, ring_age_rate = 0x80033EC4,
                                   ring_widening = 0x80033EC8;
    static constexpr std::uint32_t ground_sprite_kind = 12;
    static constexpr std::uint32_t ring_flags = 1, ring_priority = 15, ring_mode = 1;
    static constexpr std::uint32_t sprite_flags = 1, sprite_priority = 10;
    // The explosion.
    static constexpr std::uint32_t explosion_a_initial = 0x80033F30, explosion_a_end = 0x80033F34,
                                   explosion_a_duration = 0x80033F38, explosion_b_initial = 0x80033F3C,
                                   explosion_b_end = 0x80033F40, explosion_b_middle = 0x80033F44,
                                   mark_depth = 0x80033F48, mark_radius = 0x80033F4C, mark_speed = 0x80033F50;
    static constexpr std::uint32_t explosion_model_a = 3, explosion_model_b = 1;
    // The ground mark: the light task, animated once through the mission's
    // colour table.
    static constexpr std::uint32_t mark_colours = SpriteParticleData::effect_block_b;  // u32
    static constexpr std::uint32_t mark_flags = LightParameters::animated | LightParameters::one_shot;  // 768
    static constexpr std::uint32_t mark_first = 48, mark_end = 64;
    static constexpr std::uint32_t mark_task_flags = 2, mark_priority = 15;
};

// A debris piece's 128-byte pool block: the first 36 bytes an
// EffectBasisRecord without its scale.
struct DebrisState {
    static constexpr std::uint32_t position = 0x00, forward = 0x0C, up = 0x18;  // 3 floats each
    static constexpr std::uint32_t velocity = 0x24;      // 3 floats
    static constexpr std::uint32_t instance = 0x30;      // u32: 0 for a piece without model
    static constexpr std::uint32_t tumble_axis = 0x34;   // 3 floats, unit, horizontal
    static constexpr std::uint32_t tumble_rate = 0x40;   // float, angle units per time unit
    static constexpr std::uint32_t since_bounce = 0x44;  // float
    static constexpr std::uint32_t restitution = 0x48;   // float
    static constexpr std::uint32_t gravity = 0x4C;       // float, added to velocity y per time unit
    static constexpr std::uint32_t drag = 0x50;          // float, share lost per time unit
    static constexpr std::uint32_t lifetime = 0x54;      // float; negative counts bounces instead
    static constexpr std::uint32_t scale = 0x58;         // float
    static constexpr std::uint32_t emitter = 0x5C;       // u16
    static constexpr std::uint32_t size = 128;
};

struct DebrisData {
    static constexpr std::uint32_t handler = EffectSpawnerData::debris_handler;
    static constexpr std::uint32_t model_name = 0x80033940;
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t vertical_forward = 0x80033948, vertical_tumble = 0x8003394C,
                                   tumble_per_speed = 0x80033950, axis_one = 0x80033954, gravity = 0x80033958,
                                   restitution = 0x8003395C, lifetime = 0x80033960, scale_per_size = 0x80033964,
                                   plain_drag = 0x80033968, short_hop_time = 0x8003396C,
                                   short_hop_speed = 0x80033970, rest_speed = 0x80033974,
                                   bounce_lifetime = 0x80033978;
    static constexpr std::uint32_t no_tile_owner = 0xFFFF;
};

// ---- random impacts around the view ----

struct RandomImpactData {
    static constexpr std::uint32_t mission = ImpactData::mission_with_sprays;
    static constexpr std::uint32_t colour_1 = 0x80033FE0, colour_2 = 0x80033FE4;
    // The most candidates the list holds and the largest index it keeps (a
    // byte each, in a list of 104 bytes below the saved registers).
    static constexpr std::uint32_t most_candidates = 104, largest_index = 255;
    static constexpr std::uint32_t sprite_most = 7, sprite_many = 12;
    static constexpr std::uint32_t range = 0x80033FE8, size_scale = 0x80033FEC, distance_cap = 0x80033FF0,
                                   distance_divisor = 0x80033FF4, count_scale = 0x80033FF8,
                                   spread_centre = 0x80033FFC, spread_divisor = 0x80034000,
                                   size_divisor = 0x80034004, least_size = 0x80034008, model_initial = 0x8003400C,
                                   model_end = 0x80034010, model_duration = 0x80034014, drop = 0x80034018,
                                   draw_centre = 0x8003401C, piece_size_spread = 0x80034020,
                                   piece_size_base = 0x80034024, piece_life_divisor = 0x80034028,
                                   piece_life_base = 0x8003402C, due_centre = 0x80034030,
                                   due_scale = 0x80034034, due_divisor = 0x80034038;
    static constexpr std::uint32_t due_base = 0x80034040;  // double
    static constexpr std::uint32_t model = 0x8002;
    static constexpr std::uint32_t sound = 124, sound_loud = 90, sound_quiet = 20;
    static constexpr float sound_distance = 18.0f;
};

// ---- the mirrored pair ----

// The pair's create argument, on its spawner's stack.
struct PairSpawnRecord {
    static constexpr std::uint32_t frame = 0x00;     // u32: the source's 48-byte frame (position, forward, up, velocity)
    static constexpr std::uint32_t offset = 0x04;    // u32: the emitter's offset record, 0 none
    static constexpr std::uint32_t colour = 0x08;    // u32: 3 bytes red, green, blue
    static constexpr std::uint32_t resource = 0x0C;  // u32: the emitter's colours, 0 the default
    static constexpr std::uint32_t spacing = 0x10;   // float: half the distance between the pieces
    static constexpr std::uint32_t size_base = 0x14;     // float
    static constexpr std::uint32_t turn_up = 0x18;       // float
    static constexpr std::uint32_t turn_forward = 0x1C;  // float
    static constexpr std::uint32_t rate = 0x20;          // float: progress rate
    static constexpr std::uint32_t emitter_size = 0x24;  // float
    static constexpr std::uint32_t emitter_parameter = 0x28;  // float
    static constexpr std::uint32_t follow = 0x2C;        // u16
    static constexpr std::uint32_t size = 0x30;
};

// The pair task's 256-byte pool block.
struct MirroredPairBlock {
    static constexpr std::uint32_t piece_1 = 0x00;  // 12 floats: position, forward, up, velocity
    static constexpr std::uint32_t piece_2 = 0x30;
    static constexpr std::uint32_t frame_size = 0x30;
    static constexpr std::uint32_t position = 0x00, forward = 0x0C, up = 0x18;  // within a piece
    static constexpr std::uint32_t source_forward = 0x60, source_up = 0x6C;    // 3 floats each
    static constexpr std::uint32_t instance_1 = 0x78, instance_2 = 0x7C;      // u32
    static constexpr std::uint32_t scale = 0x80;     // 3 floats
    static constexpr std::uint32_t growth = 0x8C;    // 3 floats per unit of progress
    static constexpr std::uint32_t colour = 0x98;    // R, G, B, A
    static constexpr std::uint32_t radius = 0x9C;    // float: the model's draw radius
    static constexpr std::uint32_t rate = 0xA0;      // float
    static constexpr std::uint32_t progress = 0xA4;  // float
    static constexpr std::uint32_t size = 0xA8;
};

struct MirroredPairData {
    static constexpr std::uint32_t handler = 0x8006B714;
    static constexpr std::uint32_t model_name = 0x8003407C;
    static constexpr std::uint32_t mesh_bits = 0x09010000;
    static constexpr std::uint32_t model_radius = 0x44;  // float of the model data
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t task_flags = 2, priority = 15;
    static constexpr float side_turn = 5.0f;
    // The emitter beside the source.
    static constexpr std::uint32_t emitter_radius = 0x80034048, emitter_axis = 0x8003404C,
                                   emitter_drag = 0x80034050, emitter_spread = 0x80034054,
                                   emitter_rate = 0x80034058, emitter_life = 0x8003405C,
                                   death_factor = 0x80034060, birth_b = 0x80034064, birth_a = 0x80034068,
                                   birth_bound = 0x8003406C, death_b = 0x80034070, death_a = 0x80034074,
                                   death_bound = 0x80034078;
    static constexpr std::uint32_t frames_offset = 28, colours_offset = 128, colours_mission_offset = 64,
                                   colours_mission = 4;
    static constexpr std::uint32_t emitter_ranges = 30, emitter_budget = 5, emitter_flags = 3;
    static constexpr std::uint32_t emitter_frame_count = 1, emitter_colour_count = 16;
    static constexpr std::uint32_t mesh_word = EmitterRecipeData::mesh_word;
    static constexpr std::uint32_t force = EmitterRecipeData::force_1;
    // The handler.
    static constexpr std::uint32_t emitter_centre = 0x80034084, growth_base = 0x80034088,
                                   growth_up = 0x8003408C, progress_end = 0x80034090, alpha_full = 0x80034094,
                                   alpha_bound = 0x80034098, rise = 0x8003409C;
    // The spawners.
    static constexpr std::uint32_t sprite_colour_1 = 0x800340A0, sprite_colour_2 = RandomImpactData::colour_2;
    static constexpr std::uint32_t flagged_colour = 0x80093F70;
    static constexpr std::uint32_t interval = 0x800340A4, spacing_scale = 0x800340A8,
                                   parameter = 0x800340AC, rate_numerator = 0x800340B0,
                                   sprite_distance = 0x800340B4, sprite_size_scale = 0x800340B8,
                                   sprite_count = 0x800340BC, sprite_centre = 0x800340C0,
                                   sprite_divisor = 0x800340C4, sprite_least = 0x800340C8;
    static constexpr std::uint32_t plain_spacing_scale = 0x80034100, plain_parameter = 0x80034104,
                                   plain_rate_numerator = 0x80034108;
    static constexpr std::uint32_t sprite_most = 7;
};

// ---- model effects, sparks, puffs and the small spawners ----

// A model effect's 128-byte pool block: the model, a copy of its basis, its
// tint and the growth, fade and spin of its one life.
struct ModelEffectState {
    static constexpr std::uint32_t instance = 0x00;  // u32
    static constexpr std::uint32_t basis = 0x04;     // an EffectBasisRecord's copy
    static constexpr std::uint32_t colour = 0x34;    // R, G, B, A
    static constexpr std::uint32_t model = 0x38;     // u32: ModelEffectArgs::model
    static constexpr std::uint32_t initial = 0x3C;   // float: initial scale
    static constexpr std::uint32_t growth = 0x40;    // float: end scale less the initial
    static constexpr std::uint32_t remaining = 0x44;  // float: falls to 0 over the duration
    static constexpr std::uint32_t rate = 0x48;       // float: remaining lost per time unit
    static constexpr std::uint32_t spin_rate = 0x4C;  // float
    static constexpr std::uint32_t spin = 0x50;       // float: angle about the model's own y
    static constexpr std::uint32_t size = 0x54;
};

struct ModelEffectData {
    static constexpr std::uint32_t handler = EffectSpawnerData::model_effect_handler;
    static constexpr std::uint32_t model_table = EffectSpawnerData::model_table;  // u32 name addresses, by type
    static constexpr std::uint32_t type_mask = 0xFF, second_curve = 0x8000;
    static constexpr std::uint32_t flash_type = 2, puff_type = 3;
    static constexpr std::uint32_t flash_frames = SpriteParticleData::flash_frames;
    static constexpr std::uint32_t puff_frames = SpriteParticleData::puff_frames;
    static constexpr std::uint32_t mesh_keep = 0xF03FFFFFu, mesh_bits = 0x09000000;  // the instance's word +0x64
    static constexpr std::uint32_t mesh_word = 0x64;
    static constexpr std::uint32_t part_data = 88;  // the instance's part data, for the texture frame
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    // Floats of the image.
    static constexpr std::uint32_t life = 0x800339A0, spin_rate = 0x800339A4, alpha_scale = 0x800339A8,
                                   two31 = 0x800339AC, flash_start = 0x800339B0, flash_rate = 0x800339B4,
                                   puff_start = 0x800339B8, puff_rate = 0x800339BC, curve_start = 0x800339C0,
                                   curve_scale = 0x800339C4, curve_angle = 0x800339C8, knee = 0x800339CC,
                                   rise_start = 0x800339D0, rise_angle = 0x800339D4, fall_start = 0x800339D8,
                                   fall_angle = 0x800339DC;
};

// The spark's create argument, on its spawner's stack.
struct TargetSparkArgs {
    static constexpr std::uint32_t point_scale = 0x00;  // float: for the point on the target's face
    static constexpr std::uint32_t base_size = 0x04;    // float
    static constexpr std::uint32_t target = 0x08;       // u16
    static constexpr std::uint32_t size = 0x0C;
};

// The spark's 272-byte heap block: its position, a draw node with its own
// matrix, the node's one mesh and that mesh's one sprite, then the spark's
// cycle.
struct TargetSparkBlock {
    static constexpr std::uint32_t position = 0x00;  // 3 floats, world
    static constexpr std::uint32_t counter = 0x0C;   // float: the picture counter
    static constexpr std::uint32_t node = 0x10;      // ModelNode
    static constexpr std::uint32_t matrix = node + ModelNode::matrix;  // 0x2C
    static constexpr std::uint32_t mesh = node + ModelNode::size;      // 0x5C, ModelMesh
    static constexpr std::uint32_t sprite = mesh + ModelMesh::size;    // 0xB8, MeshSprite
    static constexpr std::uint32_t mesh_word = 0x74;  // u32: a mesh word no drawer reads, cleared
    static constexpr std::uint32_t timer = 0xE8;        // float
    static constexpr std::uint32_t alpha = 0xEC;        // float, before its conversion
    static constexpr std::uint32_t base_size = 0xF0;    // float
    static constexpr std::uint32_t growth = 0xF4;       // float
    static constexpr std::uint32_t growth_rate = 0xF8;  // float
    static constexpr std::uint32_t point_scale = 0xFC;  // float
    static constexpr std::uint32_t point = 0x100;       // 3 floats in the target's frame
    static constexpr std::uint32_t target = 0x10C;      // u16
    static constexpr std::uint32_t target_list = 0x10E;  // u16: the list holding the target, 0xFFFF none
    static constexpr std::uint32_t size = 272;
};

struct TargetSparkData {
    static constexpr std::uint32_t handler = 0x80069844;
    static constexpr std::uint32_t task_flags = 4, priority = 10;
    static constexpr std::uint32_t pictures = SpriteParticleData::puff_frames_coloured;  // 8 u16
    static constexpr std::uint32_t picture_count = 8;
    static constexpr std::uint32_t mesh_flags = 0x49000000;
    static constexpr std::uint32_t sprite_flags = 768;
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    // Words of the image; first_base and cycle_base are doubles.
    static constexpr std::uint32_t first_alpha = 0x80033ED0, size_centre = 0x80033ED4, size_scale = 0x80033ED8,
                                   first_base = 0x80033EE0, first_drawn = 0x80033EE8, start = 0x80033EEC,
                                   timer_divisor = 0x80033EF0, first_counter = 0x80033EF4, alpha = 0x80033EF8,
                                   counter_rate = 0x80033EFC, cycle = 0x80033F00, two31 = 0x80033F04,
                                   cycle_centre = 0x80033F08, cycle_scale = 0x80033F0C, cycle_base = 0x80033F10;
};

// The puff's create argument, on its spawner's stack.
struct PuffSpriteArgs {
    static constexpr std::uint32_t position = 0x00;  // u32: 3 floats
    static constexpr std::uint32_t initial_size = 0x04, end_size = 0x08, age_rate = 0x0C;  // floats
    static constexpr std::uint32_t growth = 0x10, width_growth = 0x14, height_growth = 0x18;  // floats
    static constexpr std::uint32_t drift = 0x1C;       // float: toward the viewer, 0 or less none
    static constexpr std::uint32_t fade_onset = 0x20;  // float: 0 the default
    static constexpr std::uint32_t handle = 0x24;      // u16
    static constexpr std::uint32_t size = 0x28;
};

// The puff's pool block: a MeshSprite on the frame's sprite chain, then its
// own state.
struct PuffSpriteBlock {
    static constexpr std::uint32_t position = 0x30;  // 3 floats
    static constexpr std::uint32_t initial_size = 0x3C, age_rate = 0x40;  // floats
    static constexpr std::uint32_t growth = 0x44, width_growth = 0x48, height_growth = 0x4C;  // floats
    static constexpr std::uint32_t drift = 0x50, span = 0x54;  // floats
    static constexpr std::uint32_t width = 0x58, height = 0x5C;  // floats, computed
    static constexpr std::uint32_t age = 0x60, fade_onset = 0x64;  // floats
    static constexpr std::uint32_t size = 0x68;
};

struct PuffSpriteData {
    static constexpr std::uint32_t handler = 0x8006A238;
    static constexpr std::uint32_t task_flags = 1, priority = 100;
    static constexpr std::uint32_t sprite_flags = MeshSprite::depth_sorted | MeshSprite::rotate;  // 0x0301
    static constexpr std::uint32_t texture_entry = 0x20;  // u16 of the effect texture indexes
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t drawn = 0x80033F54, computed = 0x80033F58, default_onset = 0x80033F5C,
                                   end = 0x80033F60, angle_a = 0x80033F64, angle_b = 0x80033F68,
                                   width_scale = 0x80033F6C, height_scale = 0x80033F70, least = 0x80033F74,
                                   alpha_scale = 0x80033F78, two31 = 0x80033F7C, coordinates = 0x80033F80;
};

// The small spawners' words of the image.
struct SmallSpawnerData {
    static constexpr std::uint32_t spark_point_scale = 0x800340CC;
    static constexpr std::uint32_t puff_one = 0x800340D0, puff_growth = 0x800340D4, puff_drift = 0x800340D8,
                                   puff_onset = 0x800340DC, puff_numerator = 0x800340E0;
    static constexpr std::uint32_t ring_numerator = 0x800340E4, emitter_size = 0x800340E8,
                                   emitter_parameter = 0x800340EC, model_initial = 0x800340F0,
                                   model_end = 0x800340F4, model_drop = 0x800340F8, model_duration = 0x800340FC;
    static constexpr std::uint32_t ring_flags = 1, ring_priority = 15, ring_mode = 2;
    static constexpr std::uint32_t follow_none = 0xFFFF;
};


// ---- detached model parts ----

// What an owner hands the falling piece it cuts out of its model.
struct DetachedPartArgs {
    static constexpr std::uint32_t owner = 0x00;         // u16 task handle
    static constexpr std::uint32_t part_name = 0x04;     // u32: the part's name in the owner's model
    static constexpr std::uint32_t velocity = 0x08;      // 3 floats
    static constexpr std::uint32_t acceleration = 0x14;  // float, vertical
    static constexpr std::uint32_t timer = 0x18;         // float
    static constexpr std::uint32_t bounce_ratio = 0x1C;  // float
    static constexpr std::uint32_t pivot = 0x20;         // 3 floats
    static constexpr std::uint32_t spin_speed = 0x2C;    // float
    static constexpr std::uint32_t size = 0x30;
    // A caller's short name of the part just behind (char[4]); the piece
    // does not read it.
    static constexpr std::uint32_t short_name = 0x30;
};

// The falling piece's data block. position, forward and up form the pose
// the task publishes; the piece's world point is pivot + position.
struct DetachedPartBlock {
    static constexpr std::uint32_t owner_list = 0x00;    // u16: head of a private list holding the owner
    static constexpr std::uint32_t node = 0x04;          // u32 ModelNode
    static constexpr std::uint32_t position = 0x08, forward = 0x14, up = 0x20;  // 3 floats each
    static constexpr std::uint32_t pose = position;
    static constexpr std::uint32_t velocity = 0x2C;      // 3 floats
    static constexpr std::uint32_t acceleration = 0x38;  // float
    static constexpr std::uint32_t bounce_ratio = 0x3C;  // float
    static constexpr std::uint32_t timer = 0x40;         // float; negative counts bounces
    static constexpr std::uint32_t rest_matrix = 0x44;   // 4x3 floats
    static constexpr std::uint32_t pivot = 0x74;         // 3 floats
    static constexpr std::uint32_t spin_axis = 0x80;     // 3 floats, unit
    static constexpr std::uint32_t spin_speed = 0x8C;    // float
    static constexpr std::uint32_t since_bounce = 0x90;  // float
    static constexpr std::uint32_t size = 0x94;
};

// The impact report a piece sends its owner; an owner that keeps the piece
// lying overwrites the handle with 0xFFFF.
struct DetachedPartReport {
    static constexpr std::uint32_t handle = 0x00;  // u16
    static constexpr std::uint32_t point = 0x04;   // 3 floats
    static constexpr std::uint32_t size = 0x10;
    static constexpr std::uint32_t accepted = 0xFFFF;
};

struct DetachedPartData {
    static constexpr std::uint32_t handler = 0x8006DDD0;
    static constexpr std::uint32_t task_flags = 2;
    static constexpr std::uint32_t msg_place = 14;   // 0 or the address of a word holding a view
    static constexpr std::uint32_t msg_report = 15;  // a DetachedPartReport
    static constexpr std::uint32_t list_head = ObjectListHeads::at(ObjectListHeads::particles);
    static constexpr std::uint32_t one = 0x800342A0, young = 0x800342A4, slow2 = 0x800342A8, rest = 0x800342AC,
                                   bounce_step = 0x800342B0, axis = 0x800342B4;
    static constexpr float draw_radius = 5.0f;
};

}  // namespace translated::records
