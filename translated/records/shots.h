#pragma once
// Shots, projectiles and the spawner by type code: the creation argument
// every such object gets, the projectile's data block and its point
// sprites, the change and query messages, the shot resources loaded per
// scene, and the game-image constants these routines read.
#include <cstdint>

namespace translated::records {

// Built on the spawner's stack and handed to the new task's create message.
struct SpawnArgs {
    static constexpr std::uint32_t scale = 0x00;      // 3 floats
    static constexpr std::uint32_t frame = 0x0C;      // u32: the firing frame (orientation frame, then a velocity)
    static constexpr std::uint32_t speed = 0x10;      // float
    static constexpr std::uint32_t type_code = 0x14;  // u32
    static constexpr std::uint32_t type_byte = 0x17;  // byte: the type code's low byte
    static constexpr std::uint32_t owner = 0x18;      // u16: the firing task
    static constexpr std::uint32_t light = 0x1A;      // u16: nonzero carries a light
    static constexpr std::uint32_t power = 0x1C;      // u16
    static constexpr std::uint32_t size = 30;
};

// The firing frame: an orientation frame followed by the velocity.
struct FiringFrame {
    static constexpr std::uint32_t position = 0x00;  // 3 floats
    static constexpr std::uint32_t forward = 0x0C;
    static constexpr std::uint32_t up = 0x18;
    static constexpr std::uint32_t velocity = 0x24;  // 3 floats
    static constexpr std::uint32_t size = 48;
};

// One sprite of the point-sprite draw list.
struct PointSpriteNode {
    static constexpr std::uint32_t next = 0x00;      // u32
    static constexpr std::uint32_t previous = 0x04;  // u32
    static constexpr std::uint32_t x = 0x08;         // s16, fixed point from the camera
    static constexpr std::uint32_t y = 0x0A;
    static constexpr std::uint32_t z = 0x0C;
    static constexpr std::uint32_t flags = 0x10;     // u16
    static constexpr std::uint32_t texture = 0x12;   // u16
    static constexpr std::uint32_t width = 0x20;     // float
    static constexpr std::uint32_t height = 0x24;    // float
    static constexpr std::uint32_t word_28 = 0x28;   // u16
    static constexpr std::uint32_t word_2a = 0x2A;   // u16
    static constexpr std::uint32_t colour = 0x2C;    // 4 bytes: red, green, blue, alpha
    static constexpr std::uint32_t alpha = 0x2F;
    static constexpr std::uint32_t size = 48;
    static constexpr std::uint32_t sprite_flags = 0x300;
};

// The record the draw context's point-sprite word addresses.
struct PointSpriteList {
    static constexpr std::uint32_t head = 0x20;  // u32: first node, 0 = none
};

// The projectile's data block.
struct ProjectileData {
    static constexpr std::uint32_t nodes = 0x00;  // 3 PointSpriteNode: head, trail 1, trail 2
    static constexpr std::uint32_t position = 0x90;  // 3 floats
    static constexpr std::uint32_t trail1 = 0x9C;
    static constexpr std::uint32_t trail2 = 0xA8;
    static constexpr std::uint32_t velocity = 0xB4;  // per unit of time step
    static constexpr std::uint32_t size_value = 0xC0;  // float
    static constexpr std::uint32_t size_copy1 = 0xC4;
    static constexpr std::uint32_t size_copy2 = 0xC8;
    static constexpr std::uint32_t age = 0xCC;           // float, stays 0
    static constexpr std::uint32_t blast_radius = 0xD0;  // float: 0 or less, no blast
    static constexpr std::uint32_t owner = 0xD4;         // u16
    static constexpr std::uint32_t power = 0xD6;         // u16
    static constexpr std::uint32_t type_code = 0xD8;     // byte, 8 or 9
    static constexpr std::uint32_t has_hit = 0xD9;       // byte
    static constexpr std::uint32_t size = 0xDC;
    static constexpr std::uint32_t node(std::uint32_t i) { return nodes + PointSpriteNode::size * i; }
    static constexpr std::uint32_t handler = 0x80055338;
    static constexpr std::uint32_t query_answer = 0x1005;
};

// The handlers of the spawned objects.
inline constexpr std::uint32_t shot_handler = 0x800540D4;

// The shot's data block: a 288-byte heap block for the homing kinds 1, 4
// and 5, else the task system's 256-byte pool block.
struct ShotData {
    static constexpr std::uint32_t instance = 0x000;  // the one-part model instance, made in place
    static constexpr std::uint32_t root_matrix = 0x028;
    static constexpr std::uint32_t frame = 0x0B4;     // orientation frame
    static constexpr std::uint32_t position = 0x0B4;
    static constexpr std::uint32_t forward = 0x0C0;
    static constexpr std::uint32_t up = 0x0CC;
    static constexpr std::uint32_t velocity = 0x0D8;  // per unit of the time step
    static constexpr std::uint32_t scale = 0x0E4;     // 3 floats, z the length
    static constexpr std::uint32_t age = 0x0F0;
    static constexpr std::uint32_t lifetime = 0x0F4;
    static constexpr std::uint32_t owner = 0x0F8;       // u16
    static constexpr std::uint32_t light = 0x0FA;       // u16, no_task for none
    static constexpr std::uint32_t power = 0x0FC;       // u16
    static constexpr std::uint32_t kind_bits = 0x0FE;   // byte: kind, bits below
    static constexpr std::uint32_t sound_slot = 0x0FF;  // byte, no_slot for none
    static constexpr std::uint32_t lock_forward = 0x100;  // 3 floats
    static constexpr std::uint32_t homing_speed = 0x10C;
    static constexpr std::uint32_t cone_cosine = 0x110;
    static constexpr std::uint32_t turn_rate = 0x114;
    static constexpr std::uint32_t target_list = 0x118;   // u16 head, no_task for none
    static constexpr std::uint32_t target_entry = 0x11A;  // u16
    static constexpr std::uint32_t homing = 0x11C;        // byte
    static constexpr std::uint32_t homing_size = 288;
    static constexpr std::uint32_t pool_size = 256;
    static constexpr std::uint32_t kind_mask = 0x1F;
    static constexpr std::uint32_t explode_bit = 0x40;    // explode when the lifetime ends
    static constexpr std::uint32_t no_ground_bit = 0x80;  // no ground test
    static constexpr std::uint32_t no_slot = 0xFF;
    // The test phase in the task record's flags.
    static constexpr std::uint32_t phase_mask = 0x600;
    static constexpr std::uint32_t phase_shift = 9;
    static constexpr bool homing_kind(std::uint32_t k) { return k == 1 || k == 4 || k == 5; }
};

// The game image's data the shots read: constants (floats) and tables.
struct ShotConstants {
    static constexpr std::uint32_t smallest_axis = 0x80032108;
    static constexpr std::uint32_t turn_multiplier = 0x8003210C;
    static constexpr std::uint32_t angle_multiplier = 0x80032110;
    static constexpr std::uint32_t launch_divisor = 0x80032144;
    static constexpr std::uint32_t other_lifetime = 0x80032148;
    static constexpr std::uint32_t player_lifetime = 0x8003214C;
    static constexpr std::uint32_t light_facing = 0x80032168;
    static constexpr std::uint32_t light_radius = 0x8003216C;
    static constexpr std::uint32_t light_speed = 0x80032170;
    static constexpr std::uint32_t shrink_step = 0x80032174;
    // Per phase five floats 20 bytes apart: S segment scale, A owner age,
    // B farthest, N near, F far.
    static constexpr std::uint32_t phase_block(std::uint32_t phase) { return 0x80032178 + 0x14 * phase; }
    static constexpr std::uint32_t segment_scale = 0x00, owner_age = 0x04, farthest = 0x08, near_hit = 0x0C, far_test = 0x10;
    static constexpr std::uint32_t impact_roll_off = 0x800321B4;
    static constexpr std::uint32_t blast_roll_off = 0x800321B8;
    static constexpr std::uint32_t flight_light_radius = 0x800321BC;
    static constexpr std::uint32_t sound_keep_range = 0x800321C0;  // squared distances
    static constexpr std::uint32_t sound_take_range = 0x800321C4;
    static constexpr std::uint32_t sound_roll_off = 0x800321C8;
    static constexpr std::uint32_t power_limit = 0x800321CC;
    static constexpr std::uint32_t power_threshold = 0x800321D0;
    static constexpr std::uint32_t cone_multiplier = 0x800321D4;
    static constexpr std::uint32_t flash_drop = 0x80032320;
    static constexpr std::uint32_t flash_radius = 0x80032324;
    static constexpr std::uint32_t flash_speed = 0x80032328;
    static constexpr std::uint32_t spark_value = 0x80032570;
    static constexpr std::uint32_t light_colour_index_table = 0x80092DC0;  // byte per kind
    static constexpr std::uint32_t kind_model_names = 0x80092DD0;          // 15 u32 names
    static constexpr std::uint32_t other_lod_table = 0x80092E0C;
    static constexpr std::uint32_t player_lod_table = 0x80092E14;
    static constexpr std::uint32_t light_facing_vector = 0x80092E1C;  // 3 floats
    static constexpr std::uint32_t owner_query_answer = 13;
    static constexpr std::uint32_t flash_first_index = 176;
    static constexpr std::uint32_t kind12 = 12;
    static constexpr std::uint32_t kind12_answer = 0x1001, other_answer = 0x1000;
};

// The argument of the kind messages 10 (a change) and 11 (a query).
struct ShotChange {
    static constexpr std::uint32_t change = 0x00;  // s16: 0 lock on, 1 power, 2 lifetime, 6 blast radius
    static constexpr std::uint32_t target = 0x02;  // u16: the lock-on target
    static constexpr std::uint32_t turn_rate = 0x0C;  // float
    static constexpr std::uint32_t cone = 0x10;       // float
    static constexpr std::uint32_t value = 0x18;      // float
    static constexpr std::uint32_t flag = 0x1C;       // byte
    static constexpr std::uint32_t lock_on = 0, power = 1, lifetime = 2, blast_radius = 6;
};
struct ShotQuery {
    static constexpr std::uint32_t asker = 0x00;   // u16, no_task
    static constexpr std::uint32_t answer = 0x02;  // u16, left no_task when nobody answers
    static constexpr std::uint32_t value = 0x04;   // s32 an answering object's counter
    static constexpr std::uint32_t size = 0x08;
};
inline constexpr std::uint32_t task_msg_change = 10;
inline constexpr std::uint32_t task_msg_query = 11;

// The resources of the scene's shots and the globals of the spawner.
struct ShotGlobals {
    static constexpr std::uint32_t kind_models = 0x8012A1B0;  // 15 u32: model record per kind, 0 = none
    static constexpr std::uint32_t kind_model_count = 15;
    static constexpr std::uint32_t power_table = 0x8012A1EC;  // u32: rows of four u16
    static constexpr std::uint32_t sound_slots = 0x8012A1F0;  // 4 SoundEmitter
    static constexpr std::uint32_t sound_slot_count = 4;
    static constexpr std::uint32_t sound_free_count = 0x8012A300;  // byte
    static constexpr std::uint32_t sound_free_stack = 0x8012A304;  // 4 bytes
    static constexpr std::uint32_t sprite_texture = 0x8012A308;    // u16
    static constexpr std::uint32_t check_rotor = 0x8012A30A;       // byte: 0, 1, 2
    static constexpr std::uint32_t spare_float = 0x8012A30C;       // float
    static constexpr std::uint32_t light_colour_table = 0x8012A310;  // u32: 1024 bytes
    static constexpr std::uint32_t light_colour_table_size = 1024;
    static constexpr std::uint32_t power_row_size = 8;
    static constexpr std::uint32_t power_columns = 4;
    static constexpr std::uint32_t kind_mask = 31;
};

// The names and values the scene set-up of the shots reads in the image.
struct ShotResourceData {
    static constexpr std::uint32_t sprite_name = 0x800322D8;        // the sprite's texture file
    static constexpr std::uint32_t asset_name = 0x800322EC;         // the shot asset
    static constexpr std::uint32_t colour_table_name = 0x800322F4;  // the lights' colour table file
    static constexpr std::uint32_t power_table_name = 0x80032300;   // the power table file
    static constexpr std::uint32_t spare_float = 0x8003230C;
    static constexpr std::uint32_t drawn_mesh_flag = 0x10000;       // set on each kind model's first mesh
};

// The spawner's constants of the game image (floats).
struct SpawnerData {
    static constexpr std::uint32_t projectile_scale = 0x8003227C;
    static constexpr std::uint32_t code6_scale = 0x80032280;
    static constexpr std::uint32_t code10_scale = 0x80032284;
    static constexpr std::uint32_t code14_scale = 0x80032288;
    static constexpr std::uint32_t code13_scale = 0x8003228C;
    static constexpr std::uint32_t shot_scale = 0x80032290;
    static constexpr std::uint32_t shot_default_scale = 0x80032294;
    static constexpr std::uint32_t power_threshold = 0x80032298;
    static constexpr std::uint32_t overlay_argument = 250;
};

// The projectile's constants of the game image (floats).
struct ProjectileConstants {
    static constexpr std::uint32_t launch_divisor = 0x8003220C;
    static constexpr std::uint32_t trail1_size = 0x80032210;
    static constexpr std::uint32_t trail2_size = 0x80032214;
    static constexpr std::uint32_t blast_radius = 0x80032218;
    static constexpr std::uint32_t sound_value_8 = 0x8003221C;
    static constexpr std::uint32_t sound_value_9 = 0x80032220;
    static constexpr std::uint32_t trail_weight = 0x80032224;
    static constexpr std::uint32_t gravity = 0x80032228;
    static constexpr std::uint32_t owner_age = 0x8003222C;
    static constexpr std::uint32_t farthest_hit = 0x80032230;
    static constexpr std::uint32_t ground_effect_a = 0x80032234;
    static constexpr std::uint32_t ground_effect_b = 0x80032238;
    static constexpr std::uint32_t sprite_scale = 0x8003223C;
    static constexpr std::uint32_t power_limit = 0x80032240;
    static constexpr std::uint32_t power_threshold = 0x80032244;
    static constexpr std::uint32_t blast_threshold = 0x800321D8;
    static constexpr std::uint32_t sound_8 = 0x20, sound_9 = 0x6D;
    static constexpr std::uint32_t blast_kind = 9;
};

// The data block of the homing shots of codes 10, 11, 13 and 14: the task
// system's 256-byte pool block, the first 0xC4 bytes used.
struct ProjectileBlock {
    static constexpr std::uint32_t model = 0x00;     // u32: the model instance
    static constexpr std::uint32_t position = 0x04;  // 3 floats; the task's object pointer
    static constexpr std::uint32_t heading = 0x10;   // 3 floats, unit
    static constexpr std::uint32_t up = 0x1C;        // 3 floats
    static constexpr std::uint32_t velocity = 0x28;  // 3 floats
    static constexpr std::uint32_t scale = 0x34;     // 3 floats
    static constexpr std::uint32_t time = 0x40;      // float: since creation
    static constexpr std::uint32_t shooter = 0x44;   // u16
    static constexpr std::uint32_t ground_mark = 0x46;  // u16: companion light task, no_task for none
    static constexpr std::uint32_t strength = 0x48;  // u16: reported with the hit
    static constexpr std::uint32_t type_code = 0x4A;  // u16: 10, 11, 13 or 14
    static constexpr std::uint32_t target_list = 0x4C;  // u16 head, no_task for none
    static constexpr std::uint32_t target_slot = 0x4E;  // u16: the target's entry in that list
    static constexpr std::uint32_t homing = 0x50;       // byte
    static constexpr std::uint32_t target_set = 0x51;   // byte
    static constexpr std::uint32_t falling = 0x52;      // byte
    static constexpr std::uint32_t terrain_follow = 0x53;  // byte
    static constexpr std::uint32_t fall_time = 0x54;    // float
    static constexpr std::uint32_t speed = 0x58;        // float
    static constexpr std::uint32_t drift = 0x5C;        // float: vertical drift speed
    static constexpr std::uint32_t reaim_timer = 0x60;  // float
    static constexpr std::uint32_t reaim_reload = 0x64;  // float
    static constexpr std::uint32_t turn_rate = 0x68;    // float
    static constexpr std::uint32_t max_speed = 0x6C;    // float
    static constexpr std::uint32_t homing_delay = 0x70;  // float
    static constexpr std::uint32_t warning_timer = 0x74;  // float
    static constexpr std::uint32_t trail = 0x78;        // u16: the attached trail effect
    static constexpr std::uint32_t warns = 0x7A;        // byte: the target is the player
    static constexpr std::uint32_t own_sound_on = 0x7B;  // byte
    static constexpr std::uint32_t own_sound = 0x7C;    // SoundEmitter
    static constexpr std::uint32_t voice = 0xC0;        // byte: shared voice, no_voice for none
    static constexpr std::uint32_t splits = 0xC1;       // byte
    static constexpr std::uint32_t commanded = 0xC2;    // byte: sub-code 5 seen
    static constexpr std::uint32_t split_targets = 0xC3;  // byte: gather targets when splitting
    static constexpr std::uint32_t size = 0xC4;
    static constexpr std::uint32_t no_voice = 255;
};

// The argument of message 10 to a homing shot.
struct ProjectileCommand {
    static constexpr std::uint32_t sub_code = 0x00;  // u16: 0 target, 1 strength, 3 speed and strength, 4 delay, 5 flag
    static constexpr std::uint32_t target = 0x02;    // u16
    static constexpr std::uint32_t reaim_reload = 0x04;  // float
    static constexpr std::uint32_t fall_time = 0x08;     // float, 0 the default
    static constexpr std::uint32_t max_speed = 0x0C;     // float, used when positive
    static constexpr std::uint32_t turn_rate = 0x10;     // float, used when not negative
    static constexpr std::uint32_t terrain_follow = 0x14;  // byte
    static constexpr std::uint32_t value = 0x18;         // float
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t set_target = 0, strength = 1, speed_and_strength = 3, delay = 4, split_child = 5;
};

// The loop-sound voices the homing shots share, and the sweep's scratch.
struct ProjectileGlobals {
    static constexpr std::uint32_t voices = 0x8012A320;  // 4 SoundEmitter
    static constexpr std::uint32_t voice_count = 4;
    static constexpr std::uint32_t free_voice_count = 0x8012A430;  // byte
    static constexpr std::uint32_t free_voice_stack = 0x8012A434;  // 4 bytes
    static constexpr std::uint32_t sweep_ray = 0x8012A170;         // 3 floats
    static constexpr std::uint32_t sweep_hit = 0x8012A180;         // CollisionHit
};

// The homing shots' constants of the game image (floats).
struct ProjectileBlockConstants {
    static constexpr std::uint32_t mark_drop = 0x80032314;
    static constexpr std::uint32_t mark_radius = 0x80032318;
    static constexpr std::uint32_t mark_speed = 0x8003231C;
    static constexpr std::uint32_t scratch_ray_length = 0x8003232C;
    // The homing turn, its warning sounds and the terrain following.
    static constexpr std::uint32_t warning_distance = 0x80032330;
    static constexpr std::uint32_t warning_divisor = 0x80032334;
    static constexpr std::uint32_t warning_roll_off = 0x80032338;
    static constexpr std::uint32_t loop_roll_off = 0x8003233C;
    static constexpr std::uint32_t follow_stop_distance = 0x80032340;
    static constexpr std::uint32_t smallest_turn_axis = 0x80032344;
    static constexpr std::uint32_t turn_limit = 0x80032348;
    static constexpr std::uint32_t turn_angle_multiplier = 0x8003234C;
    // Per axis three floats (A, B, C), 12 bytes apart from x.
    static constexpr std::uint32_t look_ahead(std::uint32_t axis, std::uint32_t which) { return 0x80032350 + 12 * axis + 4 * which; }
    static constexpr std::uint32_t ground_clearance = 0x80032374;
    static constexpr std::uint32_t pitch_rate_add = 0x80032378;
    static constexpr std::uint32_t pitch_multiplier = 0x8003237C;
    static constexpr std::uint32_t pitch_axis_y = 0x80032380;
    static constexpr std::uint32_t smallest_pitch_axis = 0x80032384;
    static constexpr std::uint32_t pitch_min = 0x80032388;
    static constexpr std::uint32_t pitch_max = 0x8003238C;
    static constexpr std::uint32_t drift_step = 0x80032390;
    // The falling bend.
    static constexpr std::uint32_t fall_direction = 0x80032394;  // 3 floats
    static constexpr std::uint32_t fall_angle_multiplier = 0x800323A0;
    static constexpr std::uint32_t fall_smallest_angle = 0x800323A8;  // double
    static constexpr std::uint32_t fall_smallest_axis = 0x800323B0;
    static constexpr std::uint32_t fall_angle_min = 0x800323B4;
    static constexpr std::uint32_t fall_angle_max = 0x800323B8;
    static constexpr std::uint32_t fall_drift_step = 0x800323BC;
    // The split into seven.
    static constexpr std::uint32_t search_words = 0x800323C0;  // 3 words of the target search
    static constexpr std::uint32_t split_fall_time = 0x800323CC;
    static constexpr std::uint32_t split_max_speed = 0x800323D0;
    static constexpr std::uint32_t split_turn_rate = 0x800323D4;
    static constexpr std::uint32_t split_angle_step = 0x800323D8;
    static constexpr std::uint32_t split_power_multiplier = 0x800323DC;
    static constexpr std::uint32_t split_scale_vector = 0x80092E34;  // 3 floats
    // The handler's.
    static constexpr std::uint32_t launch_divisor = 0x8003240C;
    static constexpr std::uint32_t homing_delay = 0x80032410;  // also the fall time of type 14
    static constexpr std::uint32_t fall_time = 0x80032414;
    static constexpr std::uint32_t cutscene_fall_time = 0x80032418;
    static constexpr std::uint32_t start_rate = 0x8003241C;  // turn rate and maximum speed
    static constexpr std::uint32_t companion_radius = 0x80032420;
    static constexpr std::uint32_t companion_speed = 0x80032424;
    static constexpr std::uint32_t trail_offset_z = 0x80032428;
    static constexpr std::uint32_t shooter_immune_time = 0x8003242C;
    static constexpr std::uint32_t explosion_roll_off = 0x80032430;
    static constexpr std::uint32_t flight_light_radius = 0x80032434;
    static constexpr std::uint32_t voice_release_range = 0x80032438;  // squared distances
    static constexpr std::uint32_t voice_take_range = 0x8003243C;
    static constexpr std::uint32_t voice_roll_off = 0x80032440;
    static constexpr std::uint32_t default_fall_time = 0x80032460;
    static constexpr std::uint32_t strength_limit = 0x80032464;
    static constexpr std::uint32_t strength_bound = 0x80032468;  // 2^31 of the unsigned conversion
    static constexpr std::uint32_t detonate_roll_off = 0x8003246C;
    static constexpr std::uint32_t lod_table = 0x80092E30;
    static constexpr std::uint32_t mark_flags = 0x300;
    static constexpr std::uint32_t mark_priority = 15;
};

}  // namespace translated::records
