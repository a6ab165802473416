#pragma once
// The large object of kind 55: its 756-byte data block, the anchor records
// its debris emitters pull on, the data of one tumbling piece, and the
// image's constants of its handler, motion and debris, by address.
#include <cstdint>

#include "records/effect_tasks.h"

namespace translated::records {

struct Kind55Block {
    static constexpr std::uint32_t position = 0x000;  // 3 floats
    static constexpr std::uint32_t forward = 0x00C;   // 3 floats, unit
    static constexpr std::uint32_t up = 0x018;        // 3 floats, unit
    static constexpr std::uint32_t velocity = 0x024;  // 3 floats
    static constexpr std::uint32_t frame_size = 0x030;  // position, axes and velocity
    static constexpr std::uint32_t instance = 0x030;    // u32 model instance
    static constexpr std::uint32_t placement = 0x034;   // u32 LevelObjectRecord
    static constexpr std::uint32_t body = 0x038;        // u32 ObjectBody (428 bytes)
    static constexpr std::uint32_t draw_radius = 0x03C;  // float
    static constexpr std::uint32_t scale = 0x040;        // float, uniform
    static constexpr std::uint32_t vertical_scale = 0x044;  // float, while settled
    static constexpr std::uint32_t vertical_floor = 0x048;  // float: what the settle shrinks it to
    static constexpr std::uint32_t hittable_slot = 0x04C;   // u16 list slot
    static constexpr std::uint32_t side_slot = 0x04E;       // u16 list slot, 0xFFFF after the collapse
    static constexpr std::uint32_t object_slot = 0x050;     // u16 list slot
    static constexpr std::uint32_t target_slot = 0x052;     // u16 list slot or 0xFFFF
    static constexpr std::uint32_t bob_phase = 0x054;       // float
    static constexpr std::uint32_t bob_rate = 0x058;        // float
    static constexpr std::uint32_t tilt_angle = 0x05C;      // float
    static constexpr std::uint32_t tilt_phase = 0x060;      // float
    static constexpr std::uint32_t tilt_rate = 0x064;       // float
    static constexpr std::uint32_t tilt_amplitude = 0x068;  // float
    static constexpr std::uint32_t blend_weight = 0x06C;    // float
    static constexpr std::uint32_t tilt = 0x070;            // quaternion w, x, y, z
    static constexpr std::uint32_t target_tilt = 0x080;     // quaternion w, x, y, z
    static constexpr std::uint32_t tilt_axis = 0x090;       // 3 floats
    static constexpr std::uint32_t section_offsets = 0x0A8;  // 4 x 3 floats
    static constexpr std::uint32_t section_offset(std::uint32_t j) { return section_offsets + 12 * j; }
    static constexpr std::uint32_t first_mask = 0x0D8;      // byte: the mask when the first section fell
    static constexpr std::uint32_t collapse = 0x0D9;        // byte
    static constexpr std::uint32_t suction_cosine = 0x0DC;  // float
    static constexpr std::uint32_t suction_range = 0x0E0;   // float
    static constexpr std::uint32_t suction_strength = 0x0E4;  // float
    static constexpr std::uint32_t hit_points = 0x0E8;      // 4 x s32
    static constexpr std::uint32_t deflect = 0x0F8;         // byte
    static constexpr std::uint32_t destroyed_mask = 0x0F9;  // byte, bit j = section j
    static constexpr std::uint32_t destroyed_count = 0x0FA;  // s16
    static constexpr std::uint32_t markers = 0x0FC;          // 4 x u16
    static constexpr std::uint32_t fallen_markers = 0x104;   // 4 x u16
    static constexpr std::uint32_t covers = 0x10C;           // 4 x u16
    static constexpr std::uint32_t section_tasks = 0x114;    // 4 x u16
    static constexpr std::uint32_t falling_sections = 0x11C;  // 4 x u16
    static constexpr std::uint32_t out_of_view = 0x124;      // s32
    static constexpr std::uint32_t sound_1 = 0x128;          // 0x44-byte sound slot
    static constexpr std::uint32_t sound_2 = 0x16C;          // 0x44-byte sound slot
    static constexpr std::uint32_t sound_1_on = 0x1B0;       // byte
    static constexpr std::uint32_t sound_2_on = 0x1B1;       // byte
    static constexpr std::uint32_t state = 0x1B2;            // s16
    static constexpr std::uint32_t fitting_count = 0x1B4;    // s16
    static constexpr std::uint32_t fittings = 0x1B6;         // 32 x u16
    static constexpr std::uint32_t intake = 0x1F6;           // u16
    static constexpr std::uint32_t saved_frame = 0x1F8;      // 48 bytes: the frame without the bob
    static constexpr std::uint32_t anchors = 0x228;          // 4 Kind55Anchor
    static constexpr std::uint32_t anchor(std::uint32_t i) { return anchors + 36 * i; }
    static constexpr std::uint32_t debris_countdown = 0x2B8;  // float
    static constexpr std::uint32_t glow = 0x2BC;              // 56-byte glow light record, first byte 255 = none
    static constexpr std::uint32_t size = 0x2F4;

    static constexpr std::uint32_t section_count = 4;
    static constexpr std::uint32_t fitting_slots = 32;
    static constexpr std::int32_t state_new = 0, state_hover = 1, state_falling = 2, state_settled = 3, state_burst = 4;
    static constexpr std::uint32_t no_glow = 255;
};

// An anchor record, laid out as a ParticleForce: the emitter keeps its
// address and reads it in place.
struct Kind55Anchor {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t vector = 0x0C;    // 3 floats
    static constexpr std::uint32_t range = 0x18;     // float
    static constexpr std::uint32_t strength = 0x1C;  // float
    static constexpr std::uint32_t kind = 0x20;      // byte
    static constexpr std::uint32_t size = 36;
};

// What the debris emitter's particle callback keeps for each particle.
struct TumblingPiece {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t forward = 0x0C;   // 3 floats
    static constexpr std::uint32_t up = 0x18;        // 3 floats
    static constexpr std::uint32_t instance = 0x30;  // u32
    static constexpr std::uint32_t scale = 0x34;     // float at birth
    static constexpr std::uint32_t scale_rate = 0x38;  // float
    static constexpr std::uint32_t spin_axis = 0x3C;   // 3 floats, unit
    static constexpr std::uint32_t spin_rate = 0x48;   // float
    static constexpr std::uint32_t size = 0x4C;
};

// The particle callback's argument: word +4 of a0 is the piece.
struct TumblingParticle {
    static constexpr std::uint32_t piece = 0x04;  // u32 TumblingPiece
};

// The byte that says the four texture table entries are registered for
// this mission.
inline constexpr std::uint32_t kind55_registered = 0x8012B520;

// The image's names and constants of the kind-55 object.
struct Kind55Data {
    static constexpr std::uint32_t model_name = 0x800346D0;
    static constexpr std::uint32_t texture_name = 0x800346DC;
    static constexpr std::uint32_t intake_part_name = 0x80034518;  // the part the suction pulls to
    static constexpr std::uint32_t upright = 0x800345D0;           // 3 floats: the settle's up direction

    // Creation.
    static constexpr std::uint32_t texture_rate = 0x80034724, model_unit = 0x80034728;
    static constexpr std::uint32_t sound_1_rolloff = 0x8003472C, sound_2_rolloff = 0x80034730;
    static constexpr std::uint32_t bob_centre = 0x8003494C, bob_divisor = 0x80034950;
    static constexpr std::uint32_t tilt_rate_unit = 0x80034954, cone_angle_unit = 0x80034958;
    // Hover.
    static constexpr std::uint32_t bob_wrap_at = 0x8003474C, bob_wrap = 0x80034750;
    static constexpr std::uint32_t bob_angle = 0x80034754, bob_height = 0x80034758;
    static constexpr std::uint32_t burst_radius = 0x8003475C, burst_rolloff = 0x80034760;

    // Tilt.
    static constexpr std::uint32_t one_phase_limit = 0x80034534, one_angle = 0x80034538;
    static constexpr std::uint32_t two_phase_limit = 0x80034568, two_phase_wrap = 0x8003456C;
    static constexpr std::uint32_t two_angle = 0x80034570, two_blend_limit = 0x80034574;
    static constexpr std::uint32_t many_phase_limit = 0x80034578, many_angle = 0x8003457C;
    static constexpr std::uint32_t many_blend_limit = 0x80034580;
    // The ground emitters.
    static constexpr std::uint32_t ground_radius = 0x80034584, ground_rise = 0x80034588;
    static constexpr std::uint32_t ground_spread = 0x8003458C, ground_position_spread = 0x80034590;
    static constexpr std::uint32_t ground_rate = 0x80034594, ground_life = 0x80034598, ground_drag = 0x8003459C;
    static constexpr std::uint32_t ground_birth_a = 0x800345A0, ground_birth_b = 0x800345A4;
    static constexpr std::uint32_t ground_birth_bound = 0x800345A8;
    static constexpr std::uint32_t ground_death_a = 0x800345AC, ground_death_b = 0x800345B0;
    static constexpr std::uint32_t ground_death_bound = 0x800345B4;
    static constexpr std::uint32_t ring_b_steps = 0x800345B8, ring_box = 0x800345BC, ring_c_steps = 0x800345C0;
    static constexpr std::uint32_t ground_water_colours = SpriteParticleData::ramp_b;
    static constexpr std::uint32_t ground_land_colours = SpriteParticleData::ramp_a;
    static constexpr std::uint32_t ground_frame_offset = 28;
    // Fall and landing.
    static constexpr std::uint32_t gravity = 0x800345C4, squash = 0x800345C8, landing_rolloff = 0x800345CC;
    static constexpr std::uint32_t landing_sound_1 = 116, landing_sound_2 = 118;
    // Settle.
    static constexpr std::uint32_t upright_cosine = 0x800345DC, axis_minimum = 0x800345E0;
    static constexpr std::uint32_t turn_scale = 0x800345E4, turn_limit = 0x800345E8, squash_rate = 0x800345EC;

    // Debris.
    static constexpr std::uint32_t piece_model_name = 0x800345F0, piece_axis = 0x800345F8;
    static constexpr std::uint32_t piece_scale_a = 0x800345FC, piece_scale_b = 0x80034600;
    static constexpr std::uint32_t spin_centre = 0x80034604, spin_unit = 0x80034608;
    static constexpr std::uint32_t spin_rate_centre = 0x8003460C, spin_rate_divisor = 0x80034610;
    static constexpr std::uint32_t debris_step = 0x80034614, debris_period = 0x80034618;
    static constexpr std::uint32_t debris_reach = 0x8003461C;
    static constexpr std::uint32_t anchor_range_a = 0x80034620, anchor_shared = 0x80034624;
    static constexpr std::uint32_t anchor_ahead = 0x80034628, anchor_strength_b = 0x8003462C;
    static constexpr std::uint32_t anchor_range_c = 0x80034630, anchor_strength_c = 0x80034634;
    static constexpr std::uint32_t anchor_strength_d = 0x80034638;
    static constexpr std::uint32_t size_centre = 0x8003463C, size_divisor = 0x80034640;
    static constexpr std::uint32_t size_base = 0x80034648, size_scale = 0x80034650;  // doubles
    static constexpr std::uint32_t first_radius = 0x80034658, first_rise = 0x8003465C;
    static constexpr std::uint32_t first_spread = 0x80034660, first_position_spread = 0x80034664;
    static constexpr std::uint32_t first_rate = 0x80034668, first_life = 0x8003466C, first_drag = 0x80034670;
    static constexpr std::uint32_t first_birth_bound = 0x80034674, death_scale = 0x80034678;  // double
    static constexpr std::uint32_t first_birth = 0x80034680, first_death = 0x80034684;
    static constexpr std::uint32_t first_death_bound = 0x80034688, first_budget_bound = 0x8003468C;
    static constexpr std::uint32_t second_death_a = 0x80034690, second_radius = 0x80034694;
    static constexpr std::uint32_t second_spread = 0x8003469C, second_position_spread = 0x800346A0;
    static constexpr std::uint32_t second_rate = 0x800346A4, second_size_centre = 0x800346A8;
    static constexpr std::uint32_t second_size_unit = 0x800346AC, second_size_base = 0x800346B0;  // double
    static constexpr std::uint32_t second_size_scale = 0x800346B8, second_birth = 0x800346BC;
    static constexpr std::uint32_t second_birth_bound = 0x800346C0, second_death_b = 0x800346C4;
    static constexpr std::uint32_t second_death_bound = 0x800346C8, second_budget_bound = 0x800346CC;
    static constexpr std::uint32_t vent_digits = 7;
    static constexpr std::uint32_t first_flags = 65, second_flags = 1;
};

// The argument of a fitting task's creation.
struct FittingArgs {
    static constexpr std::uint32_t entry = 0x00;   // u32 named entry of the fitting's type
    static constexpr std::uint32_t frame = 0x04;   // 48 bytes: position, forward, up, three words unwritten
    static constexpr std::uint32_t scale = 0x34;   // float, the object's
    static constexpr std::uint32_t owner = 0x38;   // u16
    static constexpr std::uint32_t type = 0x3A;    // u16, 0..4
    static constexpr std::uint32_t size = 0x3C;
};

// A fitting task's data block, the task system's 256-byte block.
struct FittingBlock {
    static constexpr std::uint32_t position = 0x00;   // 3 floats
    static constexpr std::uint32_t forward = 0x0C;    // 3 floats
    static constexpr std::uint32_t up = 0x18;         // 3 floats
    static constexpr std::uint32_t velocity = 0x24;   // 3 floats, the host's
    static constexpr std::uint32_t frame_size = 0x30;  // position, axes and velocity
    static constexpr std::uint32_t instance = 0x30;   // u32 model instance with the muzzles
    static constexpr std::uint32_t entry = 0x34;      // u32 named entry (LevelObjectRecord fitting_*)
    static constexpr std::uint32_t body = 0x38;       // u32 MissionObjectBlock
    static constexpr std::uint32_t nodes = 0x3C;      // 3 u32: base, arm and barrel parts
    static constexpr std::uint32_t node_trees = 0x48;  // 3 u32: their ModelTreeNodes
    static constexpr std::uint32_t local = 0x54;      // 4x3 matrix in the host's frame
    static constexpr std::uint32_t scale = 0x84;      // float
    static constexpr std::uint32_t draw_radius = 0x88;  // float
    static constexpr std::uint32_t yaw = 0x8C;        // float
    static constexpr std::uint32_t pitch = 0x90;      // float
    static constexpr std::uint32_t turn_rate = 0x94;  // float
    static constexpr std::uint32_t pop = 0x98;        // float
    static constexpr std::uint32_t recoil = 0x9C;     // float
    static constexpr std::uint32_t shots_left = 0xA0;  // s32, type 4
    static constexpr std::uint32_t type = 0xA4;       // s16
    static constexpr std::uint32_t host = 0xA6;       // u16
    static constexpr std::uint32_t hittable_slot = 0xA8;  // u16 list slot
    static constexpr std::uint32_t object_slot = 0xAA;    // u16 list slot
    static constexpr std::uint32_t state = 0xAC;      // s16, 0 active, 1 destroyed
    static constexpr std::uint32_t muzzle = 0xAE;     // u16, type 4
    static constexpr std::uint32_t next_blast = 0xB0;   // float: time to the next explosion
    static constexpr std::uint32_t blasts_left = 0xB4;  // s16
    static constexpr std::uint32_t size = 0xB6;
    static constexpr std::uint32_t node(std::uint32_t i) { return nodes + 4 * i; }
    static constexpr std::uint32_t node_tree(std::uint32_t i) { return node_trees + 4 * i; }
    static constexpr std::uint32_t base = 0, arm = 1, barrel = 2;
    static constexpr std::int32_t active = 0, destroyed = 1;
    static constexpr std::uint32_t blasts = 3;
};

// The fitting types' rows in the game image.
struct FittingTypeTable {
    static constexpr std::uint32_t address = 0x80093F9C;
    static constexpr std::uint32_t reference = 0x80093F90;  // 3 floats just before: the barrel's rest direction
    static constexpr std::uint32_t row_size = 60;
    static constexpr std::uint32_t node_names = 0x00;  // 3 u32: base, arm and barrel part names
    static constexpr std::uint32_t aim_offset = 0x0C;  // 3 floats, times the scale
    static constexpr std::uint32_t shot = 0x18;        // the projectile's description
    static constexpr std::uint32_t speed = 0x24;       // word: the shots' speed, also the lead's
    static constexpr std::uint32_t yaw_limits = 0x28;    // 2 floats: lower, upper
    static constexpr std::uint32_t pitch_limits = 0x30;  // 2 floats: lower, upper
    static constexpr std::uint32_t recoil_length = 0x38;  // float
    static constexpr std::uint32_t row(std::uint32_t type) { return address + row_size * type; }
};

// What a fitting tells its host when it is destroyed (message 9), and what
// the host tells its children the same way.
struct Kind55Notice {
    static constexpr std::uint32_t sender = 0x00;  // u16
    static constexpr std::uint32_t code = 0x02;    // u16
    // A script's notice (kind 1): the path's hold and the variables it waits on.
    static constexpr std::uint32_t hold_time = 0x00;      // u32
    static constexpr std::uint32_t word_value = 0x04;     // u32
    static constexpr std::uint32_t word_variable = 0x08;  // byte
    static constexpr std::uint32_t byte_variable = 0x09;  // byte
    static constexpr std::uint32_t byte_value = 0x0A;     // byte
    static constexpr std::uint32_t kind = 0x18;    // byte
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t message = 9;
    static constexpr std::uint32_t fitting_destroyed = 15, marker_fade = 16;
    // Kind 15's codes: which child the sender was.
    static constexpr std::uint32_t from_fitting = 0, from_intake = 1, from_marker = 2;
};

// The fitting handler's constants in the game image.
struct FittingData {
    static constexpr std::uint32_t unit = 0x80034824;      // the model's size unit, and the host frame's scale
    static constexpr std::uint32_t one = 0x80034828;       // the riding matrix's scale and the pop's end
    static constexpr std::uint32_t pop_active = 0x8003482C;     // 4 floats: rate, knee, rise, fall
    static constexpr std::uint32_t pop_destroyed = 0x8003483C;  // the same, destroyed
    static constexpr std::uint32_t debris_scale = 0x8003484C;   // float x draw radius
    static constexpr std::uint32_t last_blast_rolloff = 0x80034850;
    static constexpr std::uint32_t blast_interval = 0x80034854;  // float x (0, 1 or 2)
    static constexpr std::uint32_t blast_rolloff = 0x80034858;
    static constexpr std::uint32_t spark_spread = 0x8003485C, spark_centre = 0x80034860;
    static constexpr std::uint32_t hit_rolloff = 0x80034864;
    static constexpr std::uint32_t angle_scale = 0x800344E4;    // radians to the game's angles
    static constexpr std::uint32_t aim_threshold = 0x800344E8;  // angles at or below it: no turn
};

// The fitting weapons' names and constants in the game image.
struct FittingWeaponData {
    static constexpr std::uint32_t turn_scale = 0x8003447C, pop = 0x80034480;
    static constexpr std::uint32_t cap_bd = 0x80034484, cap_ac = 0x80034488;
    static constexpr std::uint32_t rate = 0x800344A4, rate_type_4 = 0x800344A8;
    static constexpr std::uint32_t muzzle_a = 0x800344AC, muzzle_b = 0x800344C0, muzzle_c = 0x800344D0;
    static constexpr std::uint32_t length_type_0 = 0x800344B0, sound_type_0 = 0x800344B4;
    static constexpr std::uint32_t length_type_2 = 0x800344B8, sound_type_2 = 0x800344BC;
    static constexpr std::uint32_t sound_type_3 = 0x800344C8, sound_type_1 = 0x800344CC;
    static constexpr std::uint32_t height_scale = 0x800344D4, speed_scale = 0x800344D8;
    static constexpr std::uint32_t target_float = 0x800344DC, sound_type_4 = 0x800344E0;
    static constexpr std::uint32_t burst_delay_type_1 = 0x3D088889;  // 1/30, as float bits
    static constexpr std::uint32_t burst_delay_type_3 = 0x3D888889;  // 1/15
    static constexpr std::uint32_t shot_kind = 2, shot_kind_type_4 = 11;
    static constexpr std::uint32_t target_message = 10;
};

// What a type-4 fitting tells its projectile about the target (message 10).
struct FittingTargetNote {
    static constexpr std::uint32_t kind = 0x00;    // u16: 0, then 4
    static constexpr std::uint32_t target = 0x02;  // u16 handle
    static constexpr std::uint32_t speed = 0x04;   // float
    static constexpr std::uint32_t zero_a = 0x08, zero_b = 0x0C;  // floats
    static constexpr std::uint32_t value = 0x10;   // float
    static constexpr std::uint32_t flag = 0x14;    // byte
    static constexpr std::uint32_t second = 0x18;  // float
    static constexpr std::uint32_t size = 28;
};

// The argument of the intake task's creation.
struct IntakeArgs {
    static constexpr std::uint32_t frame = 0x00;     // 48 bytes
    static constexpr std::uint32_t scale = 0x30;     // float
    static constexpr std::uint32_t settings = 0x34;  // 16 bytes from the placement
    static constexpr std::uint32_t owner = 0x44;     // u16
    static constexpr std::uint32_t size = 0x46;
};

// The argument of a section marker task's creation.
struct SectionMarkerArgs {
    static constexpr std::uint32_t frame = 0x00;     // 48 bytes, up axis negated
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t forward = 0x0C;   // 3 floats
    static constexpr std::uint32_t up = 0x18;        // 3 floats
    static constexpr std::uint32_t sizes = 0x30;     // 3 floats
    static constexpr std::uint32_t owner = 0x3C;     // u16, 0xFFFF in a cutscene
    static constexpr std::uint32_t section = 0x3E;   // u16, 0..3
    static constexpr std::uint32_t model = 0x40;     // u32 instance, in a cutscene only
    static constexpr std::uint32_t size = 0x44;
    static constexpr std::uint32_t frame_size = 48;
};

// The children's names, formats and constants in the game image.
struct Kind55ChildData {
    static constexpr std::uint32_t intake_part_name = 0x800344EC;
    static constexpr std::uint32_t fitting_step = 0x800344F4;   // float: the first update's time step
    static constexpr std::uint32_t cover_name_format = 0x800344F8;
    static constexpr std::uint32_t section_step = 0x80034500;   // float
    static constexpr std::uint32_t marker_size = 0x80034504;    // float x object scale
    static constexpr std::uint32_t cutscene_marker_size = 0x80034508;
    static constexpr std::uint32_t cover_scale = 0x8003450C;
    static constexpr std::uint32_t marker_drop = 0x80034510;    // float x marker size
    static constexpr std::uint32_t cover_rise = 0x80034514;     // float x cover size
    static constexpr std::uint32_t fitting_model_names = 0x800347D8;  // 5 names of 4 bytes, by type
    static constexpr std::uint32_t fitting_handler = 0x80074C34;
    static constexpr std::uint32_t cover_handler = 0x8007076C;
    static constexpr std::uint32_t intake_handler = 0x80075ED0;
    static constexpr std::uint32_t marker_handler = 0x80076648;
    // The object's own handler is KindHandlers::large (level_objects.h): a
    // child whose host record runs another has outlived it.
    static constexpr std::uint32_t fitting_types = 5;
    static constexpr std::uint32_t cutscene_priority = 86;
    static constexpr std::uint32_t cover_name_capacity = 16;
};

// The report of a falling section that met the ground (message 15).
struct FallingSectionReport {
    static constexpr std::uint32_t piece = 0x00;   // u16 the falling piece's task
    static constexpr std::uint32_t impact = 0x04;  // 3 floats
    static constexpr std::uint32_t size = 0x10;
    static constexpr std::uint32_t message = 15;
};

// The object's hits, notices and landings: constants in the game image.
struct Kind55DamageData {
    static constexpr std::uint32_t hit_rolloff = 0x80034764;
    static constexpr std::uint32_t deflect_reach = 0x80034768;   // along the shot's line, and the flash's size
    static constexpr std::uint32_t deflect_rolloff = 0x8003476C;
    static constexpr std::uint32_t piece_timer = 0x80034770, piece_rise = 0x80034774;
    static constexpr std::uint32_t piece_gravity = 0x80034778, piece_spin = 0x8003477C;
    static constexpr std::uint32_t effect_start = 0x80034780, effect_middle = 0x80034784;
    static constexpr std::uint32_t size_centre = 0x80034788, burst_radius = 0x8003478C;
    static constexpr std::uint32_t landing_rolloff = 0x80034790;
    static constexpr std::uint32_t flash_end = 0x80034794, flash_duration = 0x80034798;
    static constexpr std::uint32_t glow_end = 0x8003479C, glow_middle = 0x800347A0;
    static constexpr std::uint32_t burst_spread = 0x800347A4;
    static constexpr std::uint32_t rate_divisor = 0x800347A8, rate_base = 0x800347B0;  // double
    static constexpr std::uint32_t size_divisor = 0x800347B8, size_base = 0x800347C0;  // double
    static constexpr std::uint32_t life_divisor = 0x800347C8, life_base = 0x800347D0;  // double
    static constexpr std::uint32_t glow_colour = 0x800346E4;  // 4 bytes
    static constexpr std::uint32_t landing_pieces = 40;
    static constexpr std::uint32_t script_notice = 1;  // a notice's kind from the mission's script
};

// The intake's task block (from the task pool, 256 bytes).
struct IntakeBlock {
    static constexpr std::uint32_t position = 0x00;     // 3 floats
    static constexpr std::uint32_t forward = 0x0C;      // 3 floats
    static constexpr std::uint32_t up = 0x18;           // 3 floats
    static constexpr std::uint32_t velocity = 0x24;     // 3 floats, the host's
    static constexpr std::uint32_t frame_size = 0x30;
    static constexpr std::uint32_t instance = 0x30;     // u32 model instance
    static constexpr std::uint32_t body = 0x34;         // u32 mission object block
    static constexpr std::uint32_t draw_radius = 0x38;  // float
    static constexpr std::uint32_t scale = 0x3C;        // float
    static constexpr std::uint32_t local = 0x40;        // 4 x 3 matrix in the host's frame
    static constexpr std::uint32_t host = 0x70;         // u16
    static constexpr std::uint32_t hittable_slot = 0x78;  // u16 list slot
    static constexpr std::uint32_t object_slot = 0x7A;    // u16 list slot
    static constexpr std::uint32_t state = 0x7C;          // s16
    static constexpr std::uint32_t sound = 0x80;          // 0x44-byte sound slot
    static constexpr std::uint32_t sound_on = 0xC4;       // byte
    static constexpr std::uint32_t size = 0xC8;
    static constexpr std::uint32_t intact = 0, destroyed = 1;
};

// The intake handler's model name and constants in the game image.
struct IntakeData {
    static constexpr std::uint32_t model_name = 0x80034868;
    static constexpr std::uint32_t unit = 0x8003488C;            // the size unit and the host frame's scale
    static constexpr std::uint32_t sound_rolloff = 0x80034890;
    static constexpr std::uint32_t burst_spread = 0x80034894;    // the pieces' speed divisor and scale bound
    static constexpr std::uint32_t size_centre = 0x80034898;     // seven random bits centred
    static constexpr std::uint32_t rate_divisor = 0x8003489C, rate_base = 0x800348A0;  // double
    static constexpr std::uint32_t size_factor = 0x800348A8, size_base = 0x800348B0;   // double
    static constexpr std::uint32_t life_divisor = 0x800348B8, life_base = 0x800348C0;  // double
    static constexpr std::uint32_t flash_start = 0x800348C8, flash_end = 0x800348CC;
    static constexpr std::uint32_t effect_middle = 0x800348D0;   // and the first effect's duration
    static constexpr std::uint32_t ring_start = 0x800348D4, ring_end = 0x800348D8, ring_duration = 0x800348DC;
    static constexpr std::uint32_t blast_scale = 0x800348E0, burst_rolloff = 0x800348E4;
    static constexpr std::uint32_t hit_rolloff = 0x800348E8;
    static constexpr std::uint32_t fewest_pieces = 7, piece_spread = 3;
    static constexpr std::uint32_t damage_request = 7;  // the hit type of a damage request
};

// A section marker's block (160 bytes from the game heap).
struct SectionMarkerBlock {
    static constexpr std::uint32_t position = 0x00;      // 3 floats
    static constexpr std::uint32_t forward = 0x0C;       // 3 floats
    static constexpr std::uint32_t up = 0x18;            // 3 floats, pointing down
    static constexpr std::uint32_t velocity = 0x24;      // 3 floats
    static constexpr std::uint32_t frame_size = 0x30;
    static constexpr std::uint32_t instance = 0x30;      // u32 model instance
    static constexpr std::uint32_t base_size = 0x34;     // float
    static constexpr std::uint32_t scales = 0x38;        // 3 floats; the vertical one, +0x3C, every update
    static constexpr std::uint32_t vertical = 0x3C;      // float
    static constexpr std::uint32_t draw_radius = 0x44;   // float
    static constexpr std::uint32_t spin = 0x48;          // float
    static constexpr std::uint32_t host = 0x4C;          // u16, 0xFFFF in a cutscene
    static constexpr std::uint32_t hittable_slot = 0x4E;  // u16 list slot
    static constexpr std::uint32_t object_slot = 0x50;    // u16 list slot
    static constexpr std::uint32_t section = 0x52;        // u16, 0..3
    static constexpr std::uint32_t sound = 0x54;          // 0x44-byte sound slot
    static constexpr std::uint32_t sound_on = 0x98;       // byte
    static constexpr std::uint32_t fading = 0x99;         // byte
    static constexpr std::uint32_t companion = 0x9A;      // u16 ring task
    static constexpr std::uint32_t model = 0x9C;          // u32 the cutscene's model
    static constexpr std::uint32_t size = 0xA0;
};

// The marker handler's model name and constants in the game image.
struct SectionMarkerData {
    static constexpr std::uint32_t model_name = 0x800348EC;
    static constexpr std::uint32_t radius_factor = 0x8003491C;
    static constexpr std::uint32_t sound_rolloff = 0x80034920;  // also the ring's height factor
    static constexpr std::uint32_t ring_width = 0x80034924;
    static constexpr std::uint32_t spin_step = 0x80034928, spin_wrap = 0x8003492C;
    static constexpr std::uint32_t base_offset = 0x80034930;
    static constexpr std::uint32_t sway_rate = 0x80034934, sway_amplitude = 0x80034938, sway_base = 0x8003493C;
    static constexpr std::uint32_t vertical_floor = 0x80034940, fade_rate = 0x80034944;
    static constexpr std::uint32_t hit_rolloff = 0x80034948;
    static constexpr std::uint32_t flags = 0x100;  // set in its task record's flags
    static constexpr std::uint32_t messages = 9;   // the dispatch table's entries
};

}  // namespace translated::records
