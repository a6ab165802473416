#pragma once
// The mission object handlers' own records: each family's data block, the
// variant tables of the overlay's data and the placement fields it reads.
// address-check: overlay 0
#include <cstdint>

#include "records/level.h"
#include "records/mission_objects.h"

namespace translated::records {

// ---- gun emplacements: kinds 13, 30, 40, 65 and 66 ----

// The task's 256-byte pool block: ObjectBody and ObjectBlockPrefix, then
// these fields.
struct EmplacementBlock {
    static constexpr std::uint32_t turning_part = 0x3C;     // u32 named-part entry, 0 absent
    static constexpr std::uint32_t elevating_part = 0x40;   // u32
    static constexpr std::uint32_t recoiling_part = 0x44;   // u32
    static constexpr std::uint32_t turning_node = 0x48;     // u32 ModelTreeNode of the turning part
    static constexpr std::uint32_t elevating_node = 0x4C;   // u32
    static constexpr std::uint32_t recoiling_node = 0x50;   // u32
    static constexpr std::uint32_t part_count = 3;
    static constexpr std::uint32_t part_entry(std::uint32_t i) { return turning_part + 4 * i; }
    static constexpr std::uint32_t part_node(std::uint32_t i) { return turning_node + 4 * i; }
    static constexpr std::uint32_t radius = 0x54;           // float
    static constexpr std::uint32_t draw_scale = 0x58;       // float
    static constexpr std::uint32_t yaw = 0x5C;              // float
    static constexpr std::uint32_t pitch = 0x60;            // float
    static constexpr std::uint32_t blockers_link = 0x64;    // u16, ObjectListHeads::blockers
    static constexpr std::uint32_t side_link = 0x66;        // u16, side_list_first
    static constexpr std::uint32_t second_link = 0x68;      // u16, side_list_second's lists 6/8, 7/9 after a side change
    static constexpr std::uint32_t third_link = 0x6A;       // u16, side_list_third, 0xFFFF not linked
    static constexpr std::uint32_t out_of_range = 0x6C;     // s32
    static constexpr std::uint32_t variant = 0x70;          // s16, 0..4
    static constexpr std::uint32_t state = 0x72;            // s16, below
    static constexpr std::uint32_t barrel_toggle = 0x74;    // u16
    static constexpr std::uint32_t turn_rate = 0x78;        // float
    static constexpr std::uint32_t recoil_clock = 0x7C;     // float
    static constexpr std::uint32_t recoil_offset = 0x80;    // float
    static constexpr std::uint32_t explosion_timer = 0x84;  // float
    static constexpr std::uint32_t explosions_left = 0x88;  // s32
    static constexpr std::uint32_t turning_sound = 0x8C;    // 64-byte sound emitter record
    static constexpr std::uint32_t turning_voice = 0xD0;    // u16
    static constexpr std::uint32_t turning_plays = 0xD2;    // byte
    static constexpr std::uint32_t size = 256;

    static constexpr std::uint32_t state_new = 0, state_active = 1, state_exploding = 2, state_wreck = 3;
    static constexpr std::uint32_t turning_voice_value = 0x2000;
    static constexpr std::uint32_t variant_count = 5;
};

// The first list pair's creation lists differ from side_list_second's
// after a side change: 6 for side 1 and 8 for the others.
inline constexpr SideLists emplacement_created_second{6, 8};

// The variant table, a column per address of the overlay's data.
struct EmplacementData {
    static constexpr std::uint32_t variant_kinds[5] = {13, 30, 40, 65, 66};
    static constexpr std::uint32_t enabling_byte[5] = {0, 1, 2, 4, 5};  // into MissionScript::enabling_bytes
    static constexpr std::uint32_t intact_model[5] = {0x80097AC0, 0x80097ACC, 0x80097AD8, 0x80097AE4, 0x80097AF0};
    static constexpr std::uint32_t wreck_model[5] = {0x80097AB0, 0x80097AB0, 0x80097A8C, 0x80097A98, 0x80097AA4};
    static constexpr std::uint32_t turning_part_name = 0x80097AFC;
    static constexpr std::uint32_t elevating_part_name = 0x80097B08;
    static constexpr std::uint32_t recoiling_part_name[5] = {0x80097B14, 0x80097B20, 0x80097B20, 0x80097B14, 0x80097B14};
    static constexpr std::uint32_t fire_routine[5] = {0x800B98B8, 0x800B9A38, 0x800B98B8, 0x800BBA70, 0x800B9DC4};
    // The weapon slot's speed and range floats by variant.
    static constexpr std::uint32_t fire_speed[5] = {0x80097A0C, 0x800979F4, 0x80097A0C, 0x800979FC, 0x80097A04};
    static constexpr std::uint32_t fire_range[5] = {0x80097A10, 0x800979F8, 0x80097A10, 0x80097A00, 0x80097A08};

    // Floats and doubles of the handler.
    static constexpr std::uint32_t recoil_start = 0x800979F0;     // float
    static constexpr std::uint32_t radius_scale = 0x80097B54;     // float
    static constexpr std::uint32_t barrel_yaw = 0x80097B6C;       // float
    static constexpr std::uint32_t spread_centre = 0x80097B70;    // float
    static constexpr std::uint32_t timer_divisor = 0x80097B74;    // float
    static constexpr std::uint32_t timer_base = 0x80097B78;       // double
    static constexpr std::uint32_t smoke_z_divisor = 0x80097B80;  // float
    static constexpr std::uint32_t smoke_scale = 0x80097B84;      // float
    static constexpr std::uint32_t smoke_x_divisor = 0x80097B80;  // float, shared with z
    static constexpr std::uint32_t smoke_y_divisor = 0x80097B88;  // float
    static constexpr std::uint32_t smoke_shape = 0x80097B8C;      // float
    static constexpr std::uint32_t fire_scale = 0x80097B90;       // float
    static constexpr std::uint32_t blast_shape = 0x80097B94;      // float
    static constexpr std::uint32_t debris_centre = 0x80097B98;    // float
    static constexpr std::uint32_t debris_radius = 0x80097B9C;    // float
    // Debris sizes of variant 2 (a multiplies) and of the others.
    static constexpr std::uint32_t big_size_a = 0x80097BD0, big_base_a = 0x80097BD8;
    static constexpr std::uint32_t big_size_b = 0x80097BE0, big_base_b = 0x80097BE8;
    static constexpr std::uint32_t big_size_c = 0x80097BF0, big_base_c = 0x80097BF8;
    static constexpr std::uint32_t size_a = 0x80097BA0, base_a = 0x80097BA8;
    static constexpr std::uint32_t size_b = 0x80097BB0, base_b = 0x80097BB8;
    static constexpr std::uint32_t size_c = 0x80097BC0, base_c = 0x80097BC8;
    static constexpr std::uint32_t recoil_end = 0x80097C00;       // float
    static constexpr std::uint32_t recoil_rate = 0x80097C04;      // float
    static constexpr std::uint32_t recoil_peak = 0x80097C08;      // float
    static constexpr std::uint32_t recoil_out = 0x80097C0C;       // float
    static constexpr std::uint32_t recoil_back = 0x80097C10;      // float
    static constexpr std::uint32_t recoil_travel = 0x80097C14;    // float
    static constexpr std::uint32_t hit_shape = 0x80097C18;        // float
    static constexpr std::uint32_t blast_first = 0x80097C1C;      // float
    static constexpr std::uint32_t blast_second = 0x80097C20;     // float
    static constexpr std::uint32_t no_blast_mission = 17;

    // The aiming step's floats and tables.
    static constexpr std::uint32_t aim_barrel_yaw = 0x80097A6C;
    static constexpr std::uint32_t aim_zero = 0x80097A70;
    static constexpr std::uint32_t aim_degrees = 0x80097A74;
    static constexpr std::uint32_t aim_still = 0x80097A78;
    static constexpr std::uint32_t aim_noisy = 0x80097A7C;
    static constexpr std::uint32_t aim_rate = 0x80097A80;
    static constexpr std::uint32_t aim_full = 0x80097A84;
    static constexpr std::uint32_t aim_sound_shape = 0x80097A88;
    static constexpr std::uint32_t aim_reference = 0x800FC190;  // 3 floats
    static constexpr std::uint32_t shot_direction = 0x800FC19C;  // 3 floats
    static constexpr std::uint32_t aim_height = 0x800FC1A8;     // float per variant
    static constexpr std::uint32_t aim_limits = 0x800FC1BC;     // 2 floats per variant: up, down

    // The fire routines: muzzle part names, then floats.
    static constexpr std::uint32_t muzzle_part = 0x80097A14;     // points 0 and 1: twin guns and launchers
    static constexpr std::uint32_t single_muzzle_part = 0x80097A20;  // point 0: kind 65
    static constexpr std::uint32_t twin_shot = 0x80097A18;
    static constexpr std::uint32_t twin_sound = 0x80097A1C;
    static constexpr std::uint32_t kind66_twin_shot = 0x80097A44;
    static constexpr std::uint32_t kind66_twin_sound = 0x80097A48;
    static constexpr std::uint32_t single_shot = 0x80097C24;
    static constexpr std::uint32_t single_sound = 0x80097C28;
    static constexpr std::uint32_t twin_projectile = 2, missile_projectile = 11, single_projectile = 0;
    static constexpr std::uint32_t guidance_message = 10;
};

// The record a missile's guidance message carries, built in the fire
// routine's frame.
struct EmplacementGuidance {
    static constexpr std::uint32_t zero = 0x00;       // u16 0
    static constexpr std::uint32_t link = 0x02;       // u16 the target's handle
    static constexpr std::uint32_t strength = 0x04;   // float
    static constexpr std::uint32_t unused0 = 0x08;    // word 0
    static constexpr std::uint32_t unused1 = 0x0C;    // word 0
    static constexpr std::uint32_t second = 0x10;     // float
    static constexpr std::uint32_t mode = 0x14;       // byte 2
    static constexpr std::uint32_t mode_value = 2;
    static constexpr std::uint32_t size = 0x18;
};

// One missile family's fields and floats: kind 30's and kind 66's.
struct EmplacementMissiles {
    std::uint32_t ceiling_scale, ceiling;           // float of the data, placement float
    std::uint32_t missiles_left, in_turn, guided, value;  // placement fields (missiles_left, value per setting)
    std::uint32_t strength, second;                 // floats of the data
    std::uint32_t both_first, both_second, turn_first, turn_second;  // speeds
    std::uint32_t sound_shape;
    bool flash, return_last;
};
inline constexpr EmplacementMissiles kind30_missiles{
    0x80097A24, LevelObjectRecord::emplacement_ceiling, LevelObjectRecord::emplacement_missiles_left,
    LevelObjectRecord::emplacement_missiles_in_turn, LevelObjectRecord::emplacement_missiles_guided,
    LevelObjectRecord::emplacement_guidance_value, 0x80097A28, 0x80097A2C, 0x80097A30, 0x80097A34, 0x80097A38, 0x80097A3C,
    0x80097A40, true, true};
inline constexpr EmplacementMissiles kind66_missiles{
    0x80097A4C, LevelObjectRecord::emplacement_kind66_ceiling, LevelObjectRecord::emplacement_kind66_missiles_left,
    LevelObjectRecord::emplacement_kind66_missiles_in_turn, LevelObjectRecord::emplacement_kind66_missiles_guided,
    LevelObjectRecord::emplacement_kind66_guidance_value, 0x80097A50, 0x80097A54, 0x80097A58, 0x80097A5C, 0x80097A60,
    0x80097A64, 0x80097A68, false, false};

}  // namespace translated::records

namespace translated::records {

// ---- kind 14: the wandering pulsing object ----

// Its 284-byte heap block (the task takes none from the pool): ObjectBody
// and ObjectBlockPrefix, then these fields.
struct Kind14Block {
    static constexpr std::uint32_t drawable = 0x3C;       // u32 ground sprite, 0 once released
    static constexpr std::uint32_t scale = 0x40;          // float: the largest placement scale
    static constexpr std::uint32_t radius = 0x44;         // float
    static constexpr std::uint32_t pulse = 0x48;          // float: lifts the model when drawn
    static constexpr std::uint32_t pulse_rate = 0x4C;     // float
    static constexpr std::uint32_t pulse_factor = 0x50;   // float
    static constexpr std::uint32_t wait_timer = 0x54;     // float, state 0
    static constexpr std::uint32_t wait_length = 0x58;    // float, state 0; the tumble time left in state 3
    static constexpr std::uint32_t tumble_time = 0x58;
    static constexpr std::uint32_t home = 0x5C;           // 3 floats
    static constexpr std::uint32_t home_radius = 0x68;    // float
    static constexpr std::uint32_t destination = 0x6C;    // 3 floats
    static constexpr std::uint32_t speed = 0x78;          // float
    static constexpr std::uint32_t tumble_axis = 0x7C;    // 3 floats, unit length
    static constexpr std::uint32_t tumble_rate = 0x88;    // float
    static constexpr std::uint32_t blockers_link = 0x8C;  // u16, ObjectListHeads::blockers
    static constexpr std::uint32_t first_link = 0x8E;     // u16, kind_side_first (0 or 5)
    static constexpr std::uint32_t third_link = 0x90;     // u16, side_list_third, 0xFFFF not linked
    static constexpr std::uint32_t last_link = 0x92;      // u16, kind_side_last (24 or 25)
    static constexpr std::uint32_t out_of_range = 0x94;   // s32
    static constexpr std::uint32_t sound = 0x98;          // 64-byte sound emitter record
    static constexpr std::uint32_t beep_timer = 0xDC;     // float
    static constexpr std::uint32_t sound_plays = 0xE0;    // byte
    static constexpr std::uint32_t variant = 0xE1;        // byte: break-up pieces, below
    static constexpr std::uint32_t state = 0xE2;          // s16, below
    static constexpr std::uint32_t node_tree = 0xE4;      // node-tree root to the end, first byte 255 none
    static constexpr std::uint32_t size = 284;

    static constexpr std::uint32_t state_waiting = 0, state_travelling = 1, state_tumbling = 2, state_timed_tumble = 3,
                                   state_break_up = 4, state_burst = 5, state_count = 6;
    static constexpr std::uint32_t pieces_none = 0, pieces_wide = 1, pieces_narrow = 2;
    static constexpr std::uint32_t no_node_tree = 255;
};

// The lists a kind-14 or route object joins at creation, as ObjectListHeads
// entries (side 1, other sides); the side change's are side_list_first and
// side_list_second.
inline constexpr SideLists kind_side_first{5, 0};
inline constexpr SideLists kind_side_last{25, 24};
inline constexpr std::uint32_t proximity_list = 1;  // its first member is the proximity beep's reference

// The placement fields kind 14 reads beyond the common ones.
struct Kind14Placement {
    static constexpr std::uint32_t home_name = 0x8C;    // s32 offset from the placement of the home's name
    static constexpr std::uint32_t side = 0x90;         // u32
    static constexpr std::uint32_t third_list = 0x94;   // u32: not 0, also in list 12 or 13
    static constexpr std::uint32_t acquisition = 0x98;  // word: target acquisition's mode
    static constexpr std::uint32_t fallback = 0x9C;     // word: and its fallback mode
    static constexpr std::uint32_t targeting = 0xA0;    // 4 per-setting floats from +4 x setting
    static constexpr std::uint32_t weapon_burst = 0xB0, weapon_pause = 0xB4, weapon_count = 0xB8, weapon_jitter = 0xBC;
    static constexpr std::uint32_t weapon_spread = 0xC0;  // per setting
    static constexpr std::uint32_t launch_value = 0xC4;   // float
    static constexpr std::uint32_t size = 0xD0;
    static constexpr char no_home = '-';
};

// A named entry's fields a kind-14 home reads.
struct HomeEntry {
    static constexpr std::uint32_t position = 0x10;  // 3 floats
    static constexpr std::uint32_t radius = 0x1C;    // float
    static constexpr std::uint32_t size = 0x20;
};

// The overlay's data of kind 14: floats unless said.
struct Kind14Data {
    static constexpr std::uint32_t model_name = 0x80097CC0;
    static constexpr std::uint32_t detail_table = 0x800FC1F0;  // level-of-detail distances
    static constexpr std::uint32_t message_table = 0x80097CD0, message_jump = 0x800BC534;
    static constexpr std::uint32_t state_table = 0x80097D00;
    static constexpr std::uint32_t start_velocity = 0x80097CE8, start_pulse = 0x80097CEC, lone_home_radius = 0x80097CF0;
    static constexpr std::uint32_t drawable_half = 0x80097CF4, drawable_fade = 0x80097CF8;
    static constexpr std::uint32_t loop_shape = 0x80097CFC;
    static constexpr std::uint32_t beep_interval = 0x80097D18, beep_distance = 0x80097D1C, beep_shape = 0x80097D20;
    // The break-up, the burst and the end sounds.
    static constexpr std::uint32_t break_radius = 0x80097D24, break_life = 0x80097D28, burst_ground = 0x80097D2C,
                                   break_smoke = 0x80097D30, break_shape = 0x80097D34;
    static constexpr std::uint32_t burst_centre = 0x80097D38, burst_radius = 0x80097D3C;
    static constexpr std::uint32_t burst_a = 0x80097D40, burst_base_a = 0x80097D48;  // float divisor, double base
    static constexpr std::uint32_t burst_b = 0x80097D50, burst_base_b = 0x80097D58;
    static constexpr std::uint32_t burst_c = 0x80097D60, burst_base_c = 0x80097D68;
    static constexpr std::uint32_t burst_ring = 0x80097D70, burst_spread = 0x80097D74, burst_shape = 0x80097D78;
    // The draw's lift: (pulse - base) x scale; the model's growth.
    static constexpr std::uint32_t lift_base = 0x80097D7C, lift_scale = 0x80097D80, draw_growth = 0x80097D84;
    // Rammed (message 6).
    static constexpr std::uint32_t ram_speed = 0x80097D88, ram_axis_centre = 0x80097D8C, ram_axis_scale = 0x80097D90,
                                   ram_rate_centre = 0x80097D94, ram_rate_divisor = 0x80097D98, ram_shape = 0x80097D9C;
    // Hit (message 5).
    static constexpr std::uint32_t hit_shape = 0x80097DA0, push_speed = 0x80097DA4, hit_axis_centre = 0x80097DA8,
                                   hit_axis_scale = 0x80097DAC, hit_rate_centre = 0x80097DB0, hit_rate_divisor = 0x80097DB4;
    static constexpr std::uint32_t flash_scale = 0x80097DB8, flash_end = 0x80097DBC, flash_time = 0x80097DC0;
    static constexpr std::uint32_t slow_factor = 0x80097DC4, timed_tumble = 0x80097DC8, wide_shape = 0x80097DCC,
                                   narrow_shape = 0x80097DD0, fire_first = 0x80097DD4, fire_second = 0x80097DD8,
                                   trail_shape = 0x80097DDC, trail_second = 0x80097DE0, trail_third = 0x80097DE4,
                                   fall_shape = 0x80097DE8;
    // The motion steps.
    static constexpr std::uint32_t spread_centre = 0x80097C5C;  // the destination offset's draw
    static constexpr std::uint32_t speed_centre = 0x80097C60, speed_scale = 0x80097C64, speed_base = 0x80097C68;  // double base
    static constexpr std::uint32_t arrival = 0x80097C70, turn_scale = 0x80097C74, turn_limit = 0x80097C78,
                                   turn_limit_negative = 0x80097C7C, least_turn = 0x80097C80;  // double
    static constexpr std::uint32_t wait_centre = 0x80097C88, wait_scale = 0x80097C8C, wait_base = 0x80097C90;  // double
    static constexpr std::uint32_t pulse_top = 0x80097C98, pulse_damping = 0x80097C9C, pulse_least_factor = 0x80097CA0,
                                   pulse_end = 0x80097CA4, pulse_decay = 0x80097CA8, pulse_floor = 0x80097CAC,
                                   pulse_start_factor = 0x80097CB0;
    static constexpr std::uint32_t tumble_scale = 0x80097CB4, timed_gravity = 0x80097CB8, gravity = 0x80097CBC;
    // The set-up callback and the fire callback.
    static constexpr std::uint32_t setup_wait_centre = 0x80097C30, setup_wait_scale = 0x80097C34,
                                   setup_wait_base = 0x80097C38;  // double
    static constexpr std::uint32_t fire_speed = 0x80097C40, fire_range = 0x80097C44;
    static constexpr std::uint32_t shot_reference = 0x80097C48;  // 3 floats
    static constexpr std::uint32_t shot_speed = 0x80097C54, shot_shape = 0x80097C58;
    static constexpr std::uint32_t projectile = 3;
    static constexpr std::uint32_t setup_callback = 0x800BBB50, fire_callback = 0x800BBC8C;
    // Its hits on what it strikes while tumbling, and when rammed.
    static constexpr std::uint32_t sweep_damage = 10, ram_damage = 50;
};

// ---- route objects: kinds 36, 44, 72 and 77 ----

// route_object_block: the task's 256-byte pool block, ObjectBody and
// ObjectBlockPrefix, then these fields.
struct RouteObjectBlock {
    static constexpr std::uint32_t first_part = 0x3C;       // u32 ModelNode of the part, 0 none
    static constexpr std::uint32_t second_part = 0x40;      // u32
    static constexpr std::uint32_t first_rest = 0x44;       // u32 ModelTreeNode of the part's rest pose
    static constexpr std::uint32_t second_rest = 0x48;      // u32
    static constexpr std::uint32_t radius = 0x4C;           // float
    static constexpr std::uint32_t draw_scale = 0x50;       // float
    static constexpr std::uint32_t blockers_link = 0x54;    // u16, ObjectListHeads::blockers
    static constexpr std::uint32_t side_link = 0x56;        // u16, kind_side_last; side_list_first after a side change
    static constexpr std::uint32_t second_link = 0x58;      // u16, kind_side_first; side_list_second after a side change
    static constexpr std::uint32_t third_link = 0x5A;       // u16, side_list_third, 0xFFFF not linked
    static constexpr std::uint32_t muzzle_toggle = 0x5C;    // u16, 0 or 1
    static constexpr std::uint32_t state = 0x5E;            // s16, below
    static constexpr std::uint32_t part_angle = 0x60;       // float: +angle on the first part, -angle on the second
    static constexpr std::uint32_t part_phase = 0x64;       // float
    static constexpr std::uint32_t part_rate = 0x68;        // float per unit of dt, 0 at rest
    static constexpr std::uint32_t out_of_range = 0x6C;     // s32
    static constexpr std::uint32_t tumble_axis = 0x70;      // 3 floats, unit length
    static constexpr std::uint32_t tumble_rate = 0x7C;      // float, per update
    static constexpr std::uint32_t sound = 0x80;            // 64-byte sound emitter record
    static constexpr std::uint32_t sound_plays = 0xC4;      // byte
    static constexpr std::uint32_t variant = 0xC5;          // byte, 0..3
    static constexpr std::uint32_t node_tree = 0xC8;        // to the end, first byte 255 none
    static constexpr std::uint32_t size = 256;

    static constexpr std::uint32_t state_idle = 0, state_on_route = 1, state_falling = 2, state_crash = 3,
                                   state_broken = 4;
    static constexpr std::uint32_t variant_count = 4, variant_without_parts = 3, variant_two_slots = 2;
};

// The placement fields of the route objects beyond the common ones.
struct RouteObjectPlacement {
    static constexpr std::uint32_t range_end = 0x88;       // s32: not 0, ended after 20 updates out of range
    static constexpr std::uint32_t route_name = 0x8C;      // s32 offset from the placement of the route's name
    static constexpr std::uint32_t route_speed = 0x90;     // word
    static constexpr std::uint32_t route_first = 0x94;     // float
    static constexpr std::uint32_t route_second = 0x98;    // float
    static constexpr std::uint32_t route_mode = 0x9C;      // word
    static constexpr std::uint32_t pursuit_flag_40 = 0xA0;  // s32: a '+' route's record flag 0x40
    static constexpr std::uint32_t pursuit_flag_80 = 0xA4;  // s32: and 0x80
    static constexpr std::uint32_t pursuit_second = 0xA8;  // word: the pursuit's stack word
    static constexpr std::uint32_t pursuit_first = 0xAC;   // word: and its a3
    static constexpr std::uint32_t parts_open = 0xB0;      // s32
    static constexpr std::uint32_t pitch_reset = 0xB4;     // s32: a named route's pitch manoeuvre reset
    static constexpr std::uint32_t route_flags = 0xB8;     // s32: not 0 flags 10, else 2
    static constexpr std::uint32_t side = 0xBC;            // s32
    static constexpr std::uint32_t third_list = 0xC0;      // s32
    static constexpr std::uint32_t acquisition = 0xC4;     // word
    static constexpr std::uint32_t fallback = 0xC8;        // word, variant 2
    static constexpr std::uint32_t targeting = 0xC8;       // variants 0 and 1: 2 per-setting floats; variant 2 from +0xCC
    static constexpr std::uint32_t weapons = 0xD0;         // variants 0 and 1: burst, pause, count, jitter; variant 2 from +0xD4
    static constexpr std::uint32_t homing = 0xE0;          // per setting: the fire callbacks' homing word, variant 2 +0x100
    static constexpr std::uint32_t second_homing = 0x100;
    static constexpr std::uint32_t second_weapon = 0xF0;   // burst, pause, count, jitter of slot 1
    static constexpr std::uint32_t second_angle = 0xE8;    // per setting: slot 1's aim half-angle
    static constexpr std::uint32_t second_range = 0xEC;    // per setting: and range
    static constexpr std::uint32_t size = 0x110;
    static constexpr char no_route = '-', pursuit_route = '+';
};

// The overlay's data of the route objects.
struct RouteObjectData {
    static constexpr std::uint32_t variant_kinds[4] = {36, 44, 72, 77};
    static constexpr std::uint32_t model_name[4] = {0x800985DC, 0x800985E8, 0x800985F4, 0x80098600};
    static constexpr std::uint32_t first_part_name = 0x80098608, second_part_name = 0x80098614;
    static constexpr std::uint32_t unplaced_route = 0x800985D8;  // a request whose entry gives no position
    static constexpr std::uint32_t detail_table = 0x800FC464;
    static constexpr std::uint32_t message_table = 0x80098620, message_jump = 0x800C528C;
    static constexpr std::uint32_t start_velocity = 0x80098644, draw_scale = 0x80098648, route_blend = 0x8009864C;
    static constexpr std::uint32_t open_angle = 0x80098650, open_phase = 0x80098654;
    static constexpr std::uint32_t loop_shape = 0x80098658, big_loop_shape = 0x8009865C;
    // The part animation's constants: P, C, M, A, C2, B2, M2, A2 of states 0 and 1.
    static constexpr std::uint32_t idle_parts = 0x80098674, route_parts = 0x80098694;
    static constexpr std::uint32_t gravity = 0x800986B4;
    // The crash.
    static constexpr std::uint32_t crash_centre = 0x800986B8, crash_radius = 0x800986BC;
    static constexpr std::uint32_t crash_a = 0x800986C0, crash_a2 = 0x800986C4, crash_base_a = 0x800986C8;
    static constexpr std::uint32_t crash_b = 0x800986D0, crash_base_b = 0x800986D8;
    static constexpr std::uint32_t crash_c = 0x800986E0, crash_base_c = 0x800986E8;
    static constexpr std::uint32_t crash_fire_c = 0x800986F0, crash_fire_d = 0x800986F4, crash_ground = 0x800986F8,
                                   crash_blast = 0x800986FC, crash_blast_end = 0x80098700, crash_blast_start = 0x80098704,
                                   crash_blast_time = 0x80098708, crash_smoke = 0x8009870C, crash_shape = 0x80098710;
    static constexpr std::uint32_t push_length = 0x80098714, hit_effect = 0x80098718, hit_shape = 0x8009871C,
                                   big_hit_shape = 0x80098720;
    static constexpr std::uint32_t opening_rate = 0x8009874C, closing_rate = 0x80098750, part_sound_shape = 0x80098754;
    // The init callback's fire slot floats: variant 0, 1, then variant 2's two slots.
    static constexpr std::uint32_t slot_speed[4] = {0x80098500, 0x80098508, 0x80098510, 0x80098518};
    static constexpr std::uint32_t slot_range[4] = {0x80098504, 0x8009850C, 0x80098514, 0x8009851C};
    static constexpr std::uint32_t setup_callback = 0x800C4610;
    static constexpr std::uint32_t fire_first = 0x800C4850, fire_paired = 0x800C49EC, fire_second = 0x800C4BB0;
    // The destruction step.
    static constexpr std::uint32_t break_smoke = 0x80098560, break_blast = 0x80098564, break_blast_end = 0x80098568,
                                   break_blast_start = 0x8009856C, break_blast_time = 0x80098570;
    static constexpr std::uint32_t spark_centre = 0x80098574, spark_radius = 0x80098578;
    static constexpr std::uint32_t spark_a = 0x8009857C, spark_a2 = 0x80098580, spark_base_a = 0x80098588;
    static constexpr std::uint32_t spark_b = 0x80098590, spark_base_b = 0x80098598;
    static constexpr std::uint32_t spark_c = 0x800985A0, spark_base_c = 0x800985A8;
    static constexpr std::uint32_t axis_centre = 0x800985C0, axis_scale = 0x800985C4, rate_centre = 0x800985C8,
                                   rate_scale = 0x800985CC, rate_base = 0x800985D0;  // double
    static constexpr std::uint32_t fall_cause = 12, sweep_damage = 100;
};

// One fire callback's values: its muzzles, the parts' opening it needs and
// its shot.
struct RouteObjectFire {
    std::uint32_t threshold, first_muzzle, second_muzzle, projectile_record, speed, sound_shape;
};
inline constexpr RouteObjectFire route_fire_first{0x80098528, 0x80098520, 0x80098524, 0x800FC440, 0x8009852C, 0x80098530};
inline constexpr RouteObjectFire route_fire_paired{0x8009853C, 0x80098534, 0x80098538, 0x800FC44C, 0x80098540, 0x80098544};
inline constexpr RouteObjectFire route_fire_second{0x80098550, 0x80098548, 0x80098548, 0x800FC458, 0x80098554, 0x8009855C};
inline constexpr std::uint32_t route_fire_second_strength = 0x80098558;

// The guidance record slot 1's missile is sent (message 10).
struct RouteGuidance {
    static constexpr std::uint32_t zero = 0x00;    // u16 0
    static constexpr std::uint32_t target = 0x02;  // u16 the target's handle
    static constexpr std::uint32_t offset = 0x04;  // 3 floats 0
    static constexpr std::uint32_t strength = 0x10;  // float
    static constexpr std::uint32_t mode = 0x14;    // byte 1
    static constexpr std::uint32_t size = 0x18;
};

// The path event a route object's motion sends it (message 9): six
// words, then the command byte.
struct RouteEvent {
    static constexpr std::uint32_t word0 = 0x00, word1 = 0x04, word2 = 0x08;
    static constexpr std::uint32_t byte8 = 0x08, byte9 = 0x09, byte10 = 0x0A;
    static constexpr std::uint32_t command = 0x18;  // u8
    static constexpr std::uint32_t parts = 0, speed = 1, hit_self = 6, pursuit = 7, side_change = 8;
};

// ---- kind 42: the fixed turret that turns or tracks ----

// The task's 256-byte pool block: ObjectBody and ObjectBlockPrefix, then
// these fields.
struct FixedTurretBlock {
    static constexpr std::uint32_t part_a = 0x3C;           // u32 named-part entry: turns about the vertical
    static constexpr std::uint32_t part_b = 0x40;           // u32: tilts
    static constexpr std::uint32_t node_a = 0x44;           // u32 ModelTreeNode of part A
    static constexpr std::uint32_t node_b = 0x48;           // u32
    static constexpr std::uint32_t radius = 0x4C;           // float: scale x the model's radius scale
    static constexpr std::uint32_t scale = 0x50;            // float
    static constexpr std::uint32_t heading = 0x54;          // float, part A
    static constexpr std::uint32_t tilt = 0x58;             // float, part B
    static constexpr std::uint32_t pivot_height = 0x5C;     // float
    static constexpr std::uint32_t turn_rate = 0x60;        // float
    static constexpr std::uint32_t blockers_link = 0x64;    // u16, ObjectListHeads::blockers
    static constexpr std::uint32_t side_link = 0x66;        // u16, fixed_turret_side_lists
    static constexpr std::uint32_t second_link = 0x68;      // u16, side_list_second
    static constexpr std::uint32_t third_link = 0x6A;       // u16, side_list_third; 0xFFFF not linked
    static constexpr std::uint32_t turning_sound = 0x6C;    // 64-byte sound emitter record
    static constexpr std::uint32_t turning_plays = 0xB0;    // byte
    static constexpr std::uint32_t state = 0xB1;            // byte, below
    static constexpr std::uint32_t out_of_range = 0xB2;     // u16: its low byte is counted
    static constexpr std::uint32_t lights = 0xB4;           // GlowNode; type byte 255 = none
    static constexpr std::uint32_t size = 256;

    static constexpr std::uint32_t state_active = 1, state_destroyed = 2;
    static constexpr std::uint8_t no_lights = 255;
};

// The side lists of the block's side_link: side 1, side 0, and any other.
struct FixedTurretSideLists {
    static constexpr std::uint32_t side1 = 19, side0 = 20, other = 21;
};

// The placement fields kind 42 reads beyond the common ones; none is per
// setting.
struct FixedTurretPlacement {
    static constexpr std::uint32_t side = 0x8C;               // s32
    static constexpr std::uint32_t third_list = 0x90;         // s32: not 0, also in list 12 or 13
    static constexpr std::uint32_t turn_rate = 0x94;          // float
    static constexpr std::uint32_t continuous = 0x98;         // s32: not 0, turns for ever instead of targeting
    static constexpr std::uint32_t acquisition = 0x9C;        // target selection's first parameter
    static constexpr std::uint32_t targeting_first = 0xA0;    // word
    static constexpr std::uint32_t targeting_second = 0xA4;   // word
    static constexpr std::uint32_t size = 0xA8;
};

// The overlay's data of kind 42.
struct FixedTurretData {
    static constexpr std::uint32_t model_name = 0x80098F18;
    static constexpr std::uint32_t part_a_name = 0x80098F20;
    static constexpr std::uint32_t part_b_name = 0x80098F2C;
    // MissionScript::enabling_bytes + 3: turning and targeting run only while it is 1.
    static constexpr std::uint32_t enabling_byte = 3;
    static constexpr std::uint32_t heading_offset = 0x80098F54;   // float, added to the placement's Y angle
    static constexpr std::uint32_t scale_numerator = 0x80098F58;  // float
    static constexpr std::uint32_t pivot_divisor = 0x80098F5C;    // float
    static constexpr std::uint32_t pivot_scale = 0x80098F60;      // float
    static constexpr std::uint32_t spin_rate = 0x80098F64;        // float: the continuous turn
    static constexpr std::uint32_t spin_period = 0x80098F68;      // float: its remainder's modulus
    // The destruction.
    static constexpr std::uint32_t smoke_divisor = 0x80098F6C;    // float k: smoke radius x k, debris radius / k, fling
    static constexpr std::uint32_t effect_scale = 0x80098F70;     // float
    static constexpr std::uint32_t fire_first = 0x80098F74, fire_second = 0x80098F78, fire_shape = 0x80098F7C,
                                   fire_last = 0x80098F80;       // floats
    static constexpr std::uint32_t blast_size = 0x80098F84, blast_shape = 0x80098F88;  // floats
    static constexpr std::uint32_t debris_centre = 0x80098F8C;    // float
    static constexpr std::uint32_t size_a = 0x80098F90, base_a = 0x80098F98;  // float divisor, double base
    static constexpr std::uint32_t size_b = 0x80098FA0, base_b = 0x80098FA8;
    static constexpr std::uint32_t size_c = 0x80098FB0, base_c = 0x80098FB8;
    static constexpr std::uint32_t scorch_scale = 0x80098FC0;     // float
    static constexpr std::uint32_t blast_sound_shape = 0x80098FC4;  // float
    static constexpr std::uint32_t hit_sound_shape = 0x80098FC8;    // float
    static constexpr std::uint32_t debris_least = 7, debris_spread = 3;
    // The aiming step.
    static constexpr std::uint32_t aim_degrees = 0x80098EF0;      // float: the error's arccos scale
    static constexpr std::uint32_t aim_still = 0x80098EF4;        // float
    static constexpr std::uint32_t aim_noisy = 0x80098EF8;        // float
    static constexpr std::uint32_t aim_sound_shape = 0x80098EFC;  // float
    static constexpr std::uint32_t aim_rate = 0x80098F00;         // float
    static constexpr std::uint32_t aim_angles = 0x80098F04;       // float: heading and tilt arccos scale
    static constexpr std::uint32_t tilt_limits = 0x80098F08;      // 2 floats: highest, then lowest
    static constexpr std::uint32_t idle_rate = 0x80098F10;        // float: the turn without a target
    static constexpr std::uint32_t idle_period = 0x80098F14;      // float: its remainder's modulus
    static constexpr std::uint32_t rest_direction = 0x800FC540;   // 3 floats
    static constexpr std::uint32_t turning_sound_id = 74;
};

// ---- kind 31: the walker with its turret, footsteps and recoiling barrel ----

// The task's 256-byte pool block: ObjectBody and ObjectBlockPrefix, then
// these fields.
struct WalkerBlock {
    static constexpr std::uint32_t turret_part = 0x3C;      // u32 named-part entry
    static constexpr std::uint32_t barrel_part = 0x40;      // u32
    static constexpr std::uint32_t turret_node = 0x44;      // u32 ModelTreeNode
    static constexpr std::uint32_t barrel_node = 0x48;      // u32
    static constexpr std::uint32_t drawable = 0x4C;         // u32 ground drawable, 0 released
    static constexpr std::uint32_t radius = 0x50;           // float
    static constexpr std::uint32_t scale = 0x54;            // float
    static constexpr std::uint32_t yaw = 0x58;              // float, turret
    static constexpr std::uint32_t pitch = 0x5C;            // float
    static constexpr std::uint32_t turn_rate = 0x60;        // float
    static constexpr std::uint32_t recoil_timer = 0x64;     // float
    static constexpr std::uint32_t recoil_offset = 0x68;    // float
    static constexpr std::uint32_t muzzle_height = 0x6C;    // float
    static constexpr std::uint32_t blockers_link = 0x70;    // u16, list 14
    static constexpr std::uint32_t side_link = 0x72;        // u16, side_list_first
    static constexpr std::uint32_t second_link = 0x76;      // u16, side_list_second
    static constexpr std::uint32_t third_link = 0x78;       // u16, side_list_third; 0xFFFF not linked
    static constexpr std::uint32_t attached_task = 0x7A;    // u16, 0xFFFF none
    static constexpr std::uint32_t setup_mark = 0x7C;       // byte, cleared by the set-up callback
    static constexpr std::uint32_t mode = 0x7E;             // s16: animation mode 0, 1 or 2
    static constexpr std::uint32_t animation = 0x80;        // 3 u32, by mode; the first not 0 marks a live player
    static constexpr std::uint32_t animation_of(std::uint32_t m) { return animation + 4 * m; }
    static constexpr std::uint32_t player = 0x8C;           // u32 animation slot
    static constexpr std::uint32_t element = 0x90;          // u32 the slot's animation 0
    static constexpr std::uint32_t phase = 0x94;            // float
    static constexpr std::uint32_t rate = 0x98;             // float
    static constexpr std::uint32_t base = 0x9C;             // float
    static constexpr std::uint32_t event_value = 0xA0;      // float, for the path event
    static constexpr std::uint32_t event_word = 0xA4;       // word
    static constexpr std::uint32_t event_bytes = 0xA8;      // 3 bytes
    static constexpr std::uint32_t request = 0xAB;          // byte: 1 mode 2, 2 mode 1, 3 mode 0, 0 none
    static constexpr std::uint32_t step_clock = 0xAC;       // float
    static constexpr std::uint32_t next_step = 0xB0;        // float
    static constexpr std::uint32_t motor_sound = 0xB4;      // 64-byte sound emitter record
    static constexpr std::uint32_t motor_plays = 0xF8;      // byte
    static constexpr std::uint32_t out_of_range = 0xF9;     // byte
    static constexpr std::uint32_t status = 0xFA;           // byte, below
    static constexpr std::uint32_t step_index = 0xFB;       // byte
    static constexpr std::uint32_t size = 256;

    static constexpr std::uint32_t status_created = 0, status_active = 1, status_wreck = 2, status_removed = 3;
    static constexpr std::uint32_t mode_count = 3;
};

// The placement fields kind 31 reads beyond the common ones (per-setting
// words at the offset + 4 x mission_setting_index).
struct WalkerPlacement {
    static constexpr std::uint32_t range_end = 0x88;          // s32: not 0, ends after 21 updates out of range
    static constexpr std::uint32_t path_name = 0x8C;          // s32 offset from the placement; '-' first: none
    static constexpr std::uint32_t path_speed = 0x90;         // s32 or float, and the path set-up's words
    static constexpr std::uint32_t path_second = 0x94, path_third = 0x98, path_fourth = 0x9C;
    static constexpr std::uint32_t side = 0xA0;               // s32
    static constexpr std::uint32_t third_list = 0xA4;         // s32: not 0, also in list 12 or 13
    static constexpr std::uint32_t removed = 0xA8;            // s32: not 0, removed rather than left a wreck
    static constexpr std::uint32_t acquisition = 0xAC, acquisition_second = 0xB0;  // target acquisition's
    static constexpr std::uint32_t targeting_first = 0xB4;    // per setting
    static constexpr std::uint32_t targeting_second = 0xB8;   // per setting
    static constexpr std::uint32_t turn_rate = 0xBC;          // float, per setting
    static constexpr std::uint32_t targeting_third = 0xC0;    // per setting
    static constexpr std::uint32_t targeting_fourth = 0xC4;   // per setting
    static constexpr std::uint32_t weapon_burst = 0xC8, weapon_pause = 0xCC, weapon_count = 0xD0;  // words
    static constexpr std::uint32_t weapon_jitter = 0xD4;      // float
    static constexpr std::uint32_t aim_correction = 0xD8;     // float, per setting; 0 none
    static constexpr std::uint32_t size = 0xE8;
};

// The overlay's data of kind 31 that its steps read.
struct WalkerData {
    // The footsteps by animation mode: step times (floats, one past the
    // last step's) and step kinds (bytes, 0 or not), and how many steps.
    static constexpr std::uint32_t step_times[3] = {0x800FC294, 0x800FC2AC, 0x800FC2B8};
    static constexpr std::uint32_t step_kinds[3] = {0x800FC2A8, 0x800FC2B4, 0x800FC2C8};
    static constexpr std::uint32_t step_count[3] = {4, 1, 3};
    static constexpr std::uint32_t step_reset = 0x80098110;     // float: the clock past it starts over
    static constexpr std::uint32_t step_shape = 0x80098114;     // float, kind 0
    static constexpr std::uint32_t heavy_step_shape = 0x80098118;  // float, other kinds
    static constexpr std::uint32_t step_sound = 4, heavy_step_sound = 5;
    // The animation change by request 1, 2 and 3 (modes 2, 1 and 0): each
    // mode's two floats, A of the rate and B of the base; the rate's
    // numerator.
    static constexpr std::uint32_t request_mode[4] = {0, 2, 1, 0};
    static constexpr std::uint32_t mode_rate[3] = {0x800981F8, 0x800981F0, 0x800981E8};
    static constexpr std::uint32_t mode_base[3] = {0x800981FC, 0x800981F4, 0x800981EC};
    static constexpr std::uint32_t change_rate = 0x80098200;
    static constexpr float step_reset_increment = 10.0f;  // the footsteps' reset call
    // The turret control: toward the target, then back to rest.
    static constexpr std::uint32_t aim_degrees = 0x8009812C, aim_still = 0x80098130, aim_noisy = 0x80098134,
                                   aim_sound_shape = 0x80098138, aim_rate = 0x8009813C, aim_angles = 0x80098140;
    static constexpr std::uint32_t yaw_limits = 0x80098144;    // 2 floats: highest, then lowest
    static constexpr std::uint32_t pitch_limits = 0x8009814C;  // 2 floats: highest, then lowest
    static constexpr std::uint32_t rest_degrees = 0x80098154, rest_still = 0x80098158, rest_noisy = 0x8009815C,
                                   rest_sound_shape = 0x80098160, rest_rate = 0x80098164, rest_angles = 0x80098168;
    static constexpr std::uint32_t motor_sound_id = 72, motor_near = 110, motor_far = 40;
    // The destruction.
    static constexpr std::uint32_t wreck_model = 0x80098170;    // name
    static constexpr std::uint32_t smoke_scale = 0x8009817C, blast_sound_shape = 0x80098180;  // floats
    static constexpr std::uint32_t fire_size = 0x80098184, fire_first = 0x80098188, fire_shape = 0x8009818C,
                                   fire_first_last = 0x80098190, fire_second = 0x80098194,
                                   fire_second_last = 0x80098198;  // floats
    static constexpr std::uint32_t blast_size = 0x8009819C, blast_last = 0x800981A0, blast_shape = 0x800981A4;
    static constexpr std::uint32_t debris_centre = 0x800981A8, debris_radius = 0x800981AC;  // floats
    static constexpr std::uint32_t size_a = 0x800981B0, base_a = 0x800981B8;  // float divisor, double
    static constexpr std::uint32_t size_b = 0x800981C0, base_b = 0x800981C8;  // float multiplier, double
    static constexpr std::uint32_t size_c = 0x800981D0, base_c = 0x800981D8;  // float divisor, double
    static constexpr std::uint32_t scorch_width = 0x800981E0, scorch_length = 0x800981E4;  // floats
    static constexpr std::uint32_t no_fire_missions[4] = {3, 6, 9, 13};  // without expanded_memory_flag
    static constexpr std::uint32_t debris_least = 5, debris_spread = 3;
    // The set-up and the fire callback.
    static constexpr std::uint32_t recoil_start = 0x800984E4;   // float
    static constexpr std::uint32_t fire_speed = 0x800984E8, fire_range = 0x800984EC;  // floats
    static constexpr std::uint32_t fire_routine = 0x800C09EC;  // slot 0's, not written yet
    // Rest directions: the instance's by variant_flag, and the turret's.
    static constexpr std::uint32_t instance_rest_variant = 0x800FC270, instance_rest = 0x800FC278;
    static constexpr std::uint32_t turret_rest = 0x800FC27C;    // 3 floats
    static constexpr std::uint32_t destruction_record = 0x8009816C;  // 4 bytes copied as the effect's record
};

}  // namespace translated::records
