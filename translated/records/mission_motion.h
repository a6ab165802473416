#pragma once
// The motion of a mission object: the per-mode views of the block's
// motion_block, the option bits and mode numbers, the reports the motion
// sends its object's task, and the level data a path follower flies.
// address-check: overlay 0
#include <cstdint>

#include "records/level.h"

namespace translated::records {

// The task messages the motion sends: its reports (a MotionReport) and, from
// the sweep test, a touch (the address of the sender's u16 handle).
inline constexpr std::uint32_t task_msg_motion_report = 9;
inline constexpr std::uint32_t task_msg_touched = 6;
// The kind of the hits the motion sends: the sweep's and a kick's landing.
inline constexpr std::uint32_t motion_hit_kind = 7;

// The values of MissionObjectBlock::motion_mode.
struct MotionMode {
    static constexpr std::uint32_t none = 0;
    static constexpr std::uint32_t path = 1;
    static constexpr std::uint32_t wander_centre = 2;
    static constexpr std::uint32_t wander_box = 3;
    static constexpr std::uint32_t pursuit = 4;
};

// The bits of MissionObjectBlock::object_flags.
struct ObjectFlags {
    static constexpr std::uint32_t report_speed = 0x01;       // a running ramp reports every frame
    static constexpr std::uint32_t report_hold = 0x02;        // a finished hold is cleared and reported
    static constexpr std::uint32_t ground_height = 0x04;      // y from the ground height
    static constexpr std::uint32_t tilt = 0x08;               // tilt towards the reference vector
    static constexpr std::uint32_t ground_align = 0x10;       // axes aligned with the ground
    static constexpr std::uint32_t ignore_speed_events = 0x20;
    static constexpr std::uint32_t no_terrain_probes = 0x40;  // pursuit flight's probe fan
    static constexpr std::uint32_t no_object_probes = 0x80;
};

// Mode 1's view of motion_block (offsets from its beginning).
struct PathMotion {
    static constexpr std::uint32_t point_count = 0x00;
    static constexpr std::uint32_t points = 0x04;
    static constexpr std::uint32_t points_end = 0x08;
    static constexpr std::uint32_t pitch = 0x0C;
    static constexpr std::uint32_t heading = 0x10;
    static constexpr std::uint32_t bank = 0x14;
    static constexpr std::uint32_t ground_normal = 0x18;  // 3 floats
    static constexpr std::uint32_t path = 0x24;           // u32 PathRecord
    static constexpr std::uint32_t next_path = 0x28;      // u32 PathRecord, 0 none
    static constexpr std::uint32_t param_rate = 0x2C;
    static constexpr std::uint32_t param = 0x30;
    static constexpr std::uint32_t lap_count = 0x34;      // s32
    static constexpr std::uint32_t ground_clearance = 0x38;
    static constexpr std::uint32_t event_index = 0x3C;    // s32
    static constexpr std::uint32_t next_event_param = 0x40;
    static constexpr std::uint32_t bank_gain = 0x44;
    static constexpr std::uint32_t speed = 0x48;
    static constexpr std::uint32_t speed_from = 0x4C;
    static constexpr std::uint32_t speed_to = 0x50;
    static constexpr std::uint32_t speed_delta = 0x54;
    static constexpr std::uint32_t speed_blend = 0x58;
    static constexpr std::uint32_t speed_blend_rate = 0x5C;
    static constexpr std::uint32_t sway_amplitude_base = 0x60;
    static constexpr std::uint32_t sway_amplitude_override = 0x64;
    static constexpr std::uint32_t sway_amplitude = 0x68;
    static constexpr std::uint32_t sway_amplitude_rate = 0x6C;
    static constexpr std::uint32_t sway_amplitude_time = 0x70;
    static constexpr std::uint32_t sway_swing_step = 0x74;
    static constexpr std::uint32_t sway_direction_step = 0x78;
    static constexpr std::uint32_t sway_fade_scale = 0x7C;
    static constexpr std::uint32_t sway_swing = 0x80;
    static constexpr std::uint32_t sway_swing_target = 0x84;
    static constexpr std::uint32_t sway_swing_timer = 0x88;
    static constexpr std::uint32_t sway_swing_phase = 0x8C;
    static constexpr std::uint32_t sway_swing_delta = 0x90;
    static constexpr std::uint32_t sway_swing_origin = 0x94;
    static constexpr std::uint32_t sway_direction = 0x98;
    static constexpr std::uint32_t sway_direction_target = 0x9C;
    static constexpr std::uint32_t sway_direction_timer = 0xA0;
    static constexpr std::uint32_t sway_direction_phase = 0xA4;
    static constexpr std::uint32_t sway_direction_delta = 0xA8;
    static constexpr std::uint32_t sway_direction_origin = 0xAC;
    static constexpr std::uint32_t sway_last_motion = 0xB0;  // 3 floats
    static constexpr std::uint32_t sway_turn = 0xBC;         // quaternion w, x, y, z
    static constexpr std::uint32_t sway_max_turn = 0xCC;
    static constexpr std::uint32_t curve_position = 0xD0;    // 3 floats
    static constexpr std::uint32_t radial_offset = 0xDC;
    static constexpr std::uint32_t radial_angle = 0xE0;
    static constexpr std::uint32_t kick_angle = 0xE4;
    static constexpr std::uint32_t kick_strength = 0xE8;     // 0 no kick running
    static constexpr std::uint32_t kick_time = 0xEC;
    static constexpr std::uint32_t kick_rate = 0xF0;
    static constexpr std::uint32_t loop_rate = 0xF4;
    static constexpr std::uint32_t loop_angle = 0xF8;
    static constexpr std::uint32_t hold_byte_var = 0xFC;     // u8, 0 no wait
    static constexpr std::uint32_t hold_byte_value = 0xFD;   // u8
    static constexpr std::uint32_t hold_word_var = 0xFE;     // u8, 0 no wait
    static constexpr std::uint32_t hold_word_value = 0x100;  // s32
    static constexpr std::uint32_t hold_time = 0x104;
};

// Modes 2 and 3 share one view of motion_block.
struct WanderMotion {
    static constexpr std::uint32_t desired_direction = 0x00;  // 3 floats
    static constexpr std::uint32_t return_turn_rate = 0x0C;
    static constexpr std::uint32_t wander_turn_rate = 0x10;
    static constexpr std::uint32_t wander_speed = 0x14;
    static constexpr std::uint32_t turn_timer = 0x18;
    static constexpr std::uint32_t turn_angle_base = 0x1C;
    static constexpr std::uint32_t turn_angle_spread = 0x20;
    static constexpr std::uint32_t turn_interval_base = 0x24;
    static constexpr std::uint32_t turn_interval_spread = 0x28;
    static constexpr std::uint32_t random_turn_rate = 0x2C;
    static constexpr std::uint32_t wander_area = 0x30;  // u32 area record
    static constexpr std::uint32_t turning = 0x34;      // u8
    static constexpr std::uint32_t turn_done = 0x35;    // u8
};
using BoxMotion = WanderMotion;

// A wander area of the level (mode 2), read-only: a centre and a radius.
struct WanderArea {
    static constexpr std::uint32_t centre = 0x10;  // 3 floats
    static constexpr std::uint32_t radius = 0x1C;
    static constexpr std::uint32_t size = 0x20;
};

// A wander box of the level (mode 3), read-only: the least corner and the
// box's size along x, y and z (only x and z bound the object).
struct WanderBox {
    static constexpr std::uint32_t corner = 0x10;  // 3 floats
    static constexpr std::uint32_t extent = 0x28;  // 3 floats, the box's size
    static constexpr std::uint32_t size = 0x34;
};

// The overlay's constants of one wander mode (floats). The immediate 180.0
// is the angle of the first return turn in both.
struct WanderData {
    std::uint32_t draw_centre;         // the centre value of the random turns' draws
    std::uint32_t rate_scale;          // a turn's rate to its most per frame step
    std::uint32_t turn_angle_scale;    // the arccosine to the turn's units
    std::uint32_t done_threshold;      // a turn this small is complete
    std::uint32_t outward_angle_scale; // the arccosine of the outward test
    std::uint32_t second_turn_limit;   // the largest outward angle of a second return turn
    std::uint32_t second_turn_from;    // the angle that turn is taken from
};
inline constexpr float wander_return_angle = 180.0f;
// The bits of a random draw a wander turn takes.
inline constexpr std::uint32_t wander_draw_mask = 0x7F;

// Mode 2's own: the divisor of an object on the centre and the margin
// beyond the radius that ends a running turn.
struct WanderCentreData {
    static constexpr std::uint32_t centre_divisor = 0x80099EDC;
    static constexpr std::uint32_t margin = 0x80099EEC;
    static constexpr WanderData turns{0x80099EF0, 0x80099EF4, 0x80099EF8, 0x80099EFC,
                                      0x80099EE0, 0x80099EE4, 0x80099EE8};
};

// Mode 3's own: where in the box its centre lies, the margins beyond the
// walls that begin a new return turn, and the wall normals (x, 0, z) by the
// side code of the look-ahead point (bit 0 x below the box, 1 x above, 2 z
// below, 3 z above; the x bits exclude each other, and so do the z bits).
struct WanderBoxData {
    static constexpr std::uint32_t centre_fraction = 0x80099F00;
    static constexpr std::uint32_t lower_margin = 0x80099F64;
    static constexpr std::uint32_t upper_margin = 0x80099F68;
    static constexpr WanderData turns{0x80099F6C, 0x80099F70, 0x80099F74, 0x80099F78,
                                      0x80099F58, 0x80099F5C, 0x80099F60};
    static constexpr std::uint32_t x_below = 1, x_above = 2, z_below = 4, z_above = 8;
    struct WallNormal {
        std::uint32_t code, x, z;  // float addresses, 0 for a component of 0
    };
    static constexpr WallNormal wall_normals[] = {
        {x_below, 0x80099F30, 0},
        {x_above, 0x80099F34, 0},
        {z_below, 0, 0x80099F44},
        {x_below | z_below, 0x80099F38, 0x80099F38},
        {x_above | z_below, 0x80099F3C, 0x80099F40},
        {z_above, 0, 0x80099F48},
        {x_below | z_above, 0x80099F4C, 0x80099F50},
        {x_above | z_above, 0x80099F54, 0x80099F54},
    };
};

// Mode 4's view: free flight toward a target inside an area, steering
// around what the probe fan finds ahead.
struct PursuitMotion {
    static constexpr std::uint32_t target_point = 0x00;  // 3 floats
    static constexpr std::uint32_t aim_point = 0x0C;     // 3 floats
    static constexpr std::uint32_t cruise_speed = 0x18;
    static constexpr std::uint32_t turn_rate = 0x1C;
    static constexpr std::uint32_t flight_speed = 0x20;
    static constexpr std::uint32_t turn_rate_now = 0x24;
    static constexpr std::uint32_t target_distance = 0x28;
    static constexpr std::uint32_t avoid_speed = 0x2C;  // 0 none
    static constexpr std::uint32_t chase_speed = 0x30;  // 0 none
    static constexpr std::uint32_t reaction_time = 0x34;
    static constexpr std::uint32_t rear_turn_scale = 0x38;
    static constexpr std::uint32_t speed_goal = 0x3C;
    static constexpr std::uint32_t speed_change_left = 0x40;
    static constexpr std::uint32_t speed_change_rate = 0x44;
    static constexpr std::uint32_t probe_parameters = 0x48;  // a ProbeParameters
    static constexpr std::uint32_t probe_yaw_step = 0x48;
    static constexpr std::uint32_t probe_pitch_step = 0x4C;
    static constexpr std::uint32_t probe_length = 0x50;
    static constexpr std::uint32_t probe_clearance = 0x54;
    static constexpr std::uint32_t probe_grid = 0x58;  // ProbeGrid::cells bytes
    static constexpr std::uint32_t manoeuvre_point = 0x70;  // 3 floats
    static constexpr std::uint32_t manoeuvre_time = 0x7C;
    static constexpr std::uint32_t manoeuvre_pitch = 0x80;
    static constexpr std::uint32_t manoeuvre_yaw = 0x84;
    static constexpr std::uint32_t manoeuvre_clearance = 0x88;
    static constexpr std::uint32_t manoeuvre_timer = 0x8C;
    static constexpr std::uint32_t manoeuvre_frames = 0x90;   // u16
    static constexpr std::uint32_t other_code_frames = 0x92;  // u16
    static constexpr std::uint32_t manoeuvre_code = 0x94;     // u8
    static constexpr std::uint32_t last_code = 0x95;          // u8
    static constexpr std::uint32_t manoeuvring = 0x96;        // u8
    static constexpr std::uint32_t home_point = 0x98;         // 3 floats
    // Nine words the entry sets and the mode never reads: all 0 but the
    // two that hold one.
    static constexpr std::uint32_t entry_words = 0xA4;
    static constexpr std::uint32_t entry_word_count = 9;
    static constexpr std::uint32_t entry_one_first = 0xAC, entry_one_second = 0xB4;
    static constexpr std::uint32_t area_origin = 0xC8;   // 3 floats: box corner or sphere centre
    static constexpr std::uint32_t return_point = 0xD4;  // 3 floats
    static constexpr std::uint32_t area_size = 0xE0;     // 3 floats: box extent, or the radius first
    static constexpr std::uint32_t area_kind = 0xEC;     // s16, PursuitArea's codes
    static constexpr std::uint32_t ahead_handle = 0xF0;  // u16, 0xFFFF none
    static constexpr std::uint32_t returning = 0xF2;     // s16
    static constexpr std::uint32_t wobble_time = 0xF4;
    static constexpr std::uint32_t last_aim_distance = 0xF8;
    static constexpr std::uint32_t manoeuvre_hold = 0xFC;
    static constexpr std::uint32_t chase_cooldown = 0x100;
};

// A pursuit area of the level, found by name: a box or a sphere by the
// kind byte, any other kind none.
struct PursuitArea {
    static constexpr std::uint32_t kind = 0x02;    // u8
    static constexpr std::uint32_t origin = 0x10;  // 3 floats: the box's least corner, the sphere's centre
    static constexpr std::uint32_t radius = 0x1C;
    static constexpr std::uint32_t extent = 0x28;  // 3 floats, the box's size
    static constexpr std::uint32_t size = 0x34;
    static constexpr std::uint32_t box_kind = 6, sphere_kind = 7;
    // PursuitMotion::area_kind.
    static constexpr std::uint32_t none = 0, box = 1, sphere = 2;
};

// The overlay's constants of the pursuit entry (floats).
struct PursuitEntryData {
    static constexpr std::uint32_t return_fraction = 0x80099F7C;  // of the box size
    static constexpr std::uint32_t sphere_drop = 0x80099F80;      // of the radius
    static constexpr std::uint32_t least_turn_rate = 0x80099F84;  // also the fifth argument's divisor
    static constexpr std::uint32_t one = 0x80099F88;
    static constexpr std::uint32_t most_turn_rate = 0x80099F8C;
    static constexpr std::uint32_t least_reaction = 0x80099F90;
    static constexpr std::uint32_t first_distance = 0x80099F94;
    static constexpr std::uint32_t yaw_step = 0x80099F98;
    static constexpr std::uint32_t pitch_step = 0x80099F9C;
    static constexpr std::uint32_t length_per_reaction = 0x80099FA0;
    static constexpr std::uint32_t least_length = 0x80099FA4;
    static constexpr std::uint32_t short_clearance = 0x80099FA8;
};

// The probe part of PursuitMotion as the estimators receive it.
struct ProbeParameters {
    static constexpr std::uint32_t yaw_step = PursuitMotion::probe_yaw_step - PursuitMotion::probe_parameters;
    static constexpr std::uint32_t pitch_step = PursuitMotion::probe_pitch_step - PursuitMotion::probe_parameters;
    static constexpr std::uint32_t length = PursuitMotion::probe_length - PursuitMotion::probe_parameters;
    static constexpr std::uint32_t clearance = PursuitMotion::probe_clearance - PursuitMotion::probe_parameters;
    static constexpr std::uint32_t grid = PursuitMotion::probe_grid - PursuitMotion::probe_parameters;
};

// The probe grid: 7 columns (3 straight ahead, lower numbers to the left)
// by 3 rows (0 upper, 1 level, 2 lower), each cell the free distance in its
// direction as a fraction of the probe length on 0..255; 0xFF found nothing.
struct ProbeGrid {
    static constexpr std::uint32_t columns = 7, rows = 3, cells = 21;
    static constexpr std::uint32_t ahead_column = 3, upper_row = 0, level_row = 1, lower_row = 2;
    static constexpr std::uint32_t centre = 10;  // ahead, level
    static constexpr std::uint32_t clear = 0xFF;
    static constexpr std::uint32_t cell(std::uint32_t column, std::uint32_t row) { return 3 * column + row; }
};

// The overlay's constants of the two grid estimators (floats): the byte
// scale K (over the probe length), the arcsine divisor and the vertical
// spread's base; then the literal pool of the cell writes, which holds, in
// the order of the writes, the 2^31 of each cell's unsigned conversion and,
// where a cell may be an average of two, the average's weight and its own
// 2^31. The weights are named below.
struct ProbeEstimateData {
    struct Routine {
        std::uint32_t byte_scale, angle_divisor, vertical_base, literals;
    };
    static constexpr Routine level{0x80099FAC, 0x80099FB0, 0x80099FB4, 0x80099FB8};
    static constexpr Routine lower{0x8009A058, 0x8009A05C, 0x8009A060, 0x8009A064};
    // The level probes' weights: probe 0's averages into cells 7 and 13,
    // probe 1's into 7, 6 and 8, probe 2's into 13, 12 and 14.
    static constexpr std::uint32_t level_ahead_left = 0x80099FC4, level_ahead_right = 0x80099FD0;
    static constexpr std::uint32_t level_left_inner = 0x80099FF4, level_left_upper = 0x8009A004,
                                   level_left_lower = 0x8009A010;
    static constexpr std::uint32_t level_right_inner = 0x8009A02C, level_right_upper = 0x8009A03C,
                                   level_right_lower = 0x8009A048;
    // The lower probes' weights: probe 1's averages into cells 7 and 8,
    // probe 2's into 13 and 14.
    static constexpr std::uint32_t lower_left_upper = 0x8009A084, lower_left_level = 0x8009A08C;
    static constexpr std::uint32_t lower_right_upper = 0x8009A0A8, lower_right_level = 0x8009A0B0;
    // The words of each routine's pool, its three probes' in turn.
    static constexpr std::uint32_t level_pool_words[3] = {12, 14, 14};
    static constexpr std::uint32_t lower_pool_words[3] = {5, 9, 9};
};

// The overlay's constants of a pursuit flight frame (floats).
struct PursuitFlightData {
    static constexpr std::uint32_t look_ahead = 0x8009A12C;        // F per unit of reaction time
    static constexpr std::uint32_t begin_divisor = 0x8009A130;     // the centre cell to a clearance, at a beginning
    static constexpr std::uint32_t avoid_divisor = 0x8009A134;     // of the speed while too close
    static constexpr std::uint32_t first_timer = 0x8009A138;
    static constexpr std::uint32_t running_divisor = 0x8009A13C;   // the centre cell to a clearance, while running
    static constexpr std::uint32_t renew_timer = 0x8009A140;
    static constexpr std::uint32_t stuck_turn_rate = 0x8009A144;   // when the way got no freer
    static constexpr std::uint32_t near_way = 0x8009A148;          // a way ahead nearer renews the manoeuvre
    static constexpr std::uint32_t ground_margin = 0x8009A14C;     // also the area margins' scale and floor
    static constexpr std::uint32_t pull_up_depth = 0x8009A150;
    static constexpr std::uint32_t pull_up_turn_rate = 0x8009A154;
    static constexpr std::uint32_t sphere_inset = 0x8009A158;
    static constexpr std::uint32_t box_inset = 0x8009A15C;
    static constexpr std::uint32_t ahead_turn_scale = 0x8009A160;
    static constexpr std::uint32_t reach_margin = 0x8009A164;
    static constexpr std::uint32_t far_reach = 0x8009A168;
    static constexpr std::uint32_t far_speed_margin = 0x8009A16C;
    static constexpr std::uint32_t far_chase_distance = 0x8009A170;
    static constexpr std::uint32_t close_reach_base = 0x8009A174;
    static constexpr std::uint32_t close_reach = 0x8009A178;
    static constexpr std::uint32_t chase_decay = 0x8009A17C;
    static constexpr std::uint32_t cooldown_base = 0x8009A180;
    static constexpr std::uint32_t close_speed_margin = 0x8009A184;
    static constexpr std::uint32_t close_chase_distance = 0x8009A188;
    static constexpr std::uint32_t chase_boost = 0x8009A18C;
    static constexpr std::uint32_t idle_turn_scale = 0x8009A190;
    static constexpr std::uint32_t idle_distance = 0x8009A194;
    static constexpr std::uint32_t least_goal = 0x8009A198;
    static constexpr std::uint32_t least_cruise = 0x8009A19C;
    static constexpr std::uint32_t slow_down_scale = 0x8009A1A0;
    static constexpr std::uint32_t change_time_scale = 0x8009A1A4;
    static constexpr std::uint32_t turn_angle_scale = 0x8009A1A8;  // the arccosine to the turn's units
    static constexpr std::uint32_t wobble_after = 0x8009A1AC;
    static constexpr std::uint32_t wobble_centre = 0x8009A1B0;
    static constexpr std::uint32_t level_up = 0x8009A1B4;          // the y of the levelling's up
    static constexpr std::uint32_t level_least = 0x8009A1B8;
    static constexpr std::uint32_t level_scale = 0x8009A1BC;
    static constexpr std::uint32_t hit_base = 0x8009A1C0;
    static constexpr std::uint32_t hit_scale = 0x8009A1C4;         // its 2^31 right after it
    // The bits of a draw the wobble takes; the direction codes' count.
    static constexpr std::uint32_t wobble_mask = 0x7F;
    static constexpr std::uint32_t renew_frames = 20;
    // The close pursuit's camera: a slot below this and flag_special clear.
    static constexpr std::uint32_t close_slot_limit = 4;
};
// A crash's report kind.
inline constexpr std::uint32_t motion_report_crash = 6;

// The groups of objects the probes' ray cast tests, in the overlay's data:
// pairs {ObjectListHeads index, test kind}, ended by an index byte of 0xFF.
// Kind 0 tests the object's collision parts, any other its bounding sphere.
struct ProbeGroupList {
    static constexpr std::uint32_t address = 0x800FCF30;
    static constexpr std::uint32_t group = 0x0, test = 0x1;  // u8
    static constexpr std::uint32_t entry_size = 2;
    static constexpr std::uint32_t end = 0xFF;
    static constexpr std::uint32_t parts_test = 0;
    // The table's room: a list that fills it without its end is bad data.
    static constexpr std::uint32_t most_entries = 32;
};

// The ray cast's choice of tests and the bits of its hit flags.
struct RayCast {
    static constexpr std::uint32_t terrain = 0x1, objects = 0x2;
    // A terrain hit is never reported nearer than this float.
    static constexpr std::uint32_t least_terrain_distance = 0x80099C70;
};

// The overlay's constants of the probe fan (floats): per probe the float C
// whose ratio to the probe length scales its distance to a cell value, with
// the 2^31 of that value's unsigned conversion right after it, and for a
// turned probe the multiple of the yaw step it turns by.
struct ProbeFanData {
    struct Probe {
        std::uint32_t yaw_multiple;  // 0 for a probe that does not turn about up
        std::uint32_t cell_scale;    // C; C + 4 holds its 2^31
        std::uint32_t cell;
    };
    // The level terrain probes: ahead, left, right.
    static constexpr Probe terrain[3] = {{0, 0x8009A0C0, 10}, {0x8009A0C8, 0x8009A0CC, 4}, {0x8009A0D4, 0x8009A0D8, 16}};
    // The lower terrain probes share one scale.
    static constexpr std::uint32_t lower_cells[3] = {11, 5, 17};
    static constexpr std::uint32_t lower_cell_scale = 0x8009A0E0;
    // The object probes: ahead, up, down, then ahead left and right.
    static constexpr Probe objects[5] = {{0, 0x8009A0E8, 10}, {0, 0x8009A0F0, 9}, {0, 0x8009A0F8, 11},
                                         {0x8009A100, 0x8009A104, 7}, {0x8009A10C, 0x8009A110, 13}};
};

// The overlay's constants of the avoidance direction chooser (floats): the
// free distance's divisors of the centre cell and of the others, the best
// distance a choice starts from when a free cell exists in the upper or
// level row and when none does, and the yaw step's divisor.
struct AvoidanceData {
    static constexpr std::uint32_t centre_divisor = 0x8009A118;
    static constexpr std::uint32_t cell_divisor = 0x8009A11C;
    static constexpr std::uint32_t free_start = 0x8009A120;
    static constexpr std::uint32_t blocked_start = 0x8009A124;
    static constexpr std::uint32_t yaw_divisor = 0x8009A128;
    // The direction codes: 8 nothing blocks the way, else by the signs of
    // the chosen pitch and yaw.
    static constexpr std::uint32_t clear_way = 8;
};

// A node of a path: a level path record whose second list is its events,
// with its exits and the variables its end changes.
struct PathRecord : LevelPathRecord {
    static constexpr std::uint32_t start = 0x00;          // 3 words, the curve position at entry
    static constexpr std::uint32_t curve_offset = position;  // 3 floats added to every curve point
    static constexpr std::uint32_t length = 0x24;         // float
    static constexpr std::uint32_t event_count = second_count;
    static constexpr std::uint32_t events = second;       // u32, PathEventEntry
    static constexpr std::uint32_t end_word_var = 0x40;
    static constexpr std::uint32_t end_word_amount = 0x44;
    static constexpr std::uint32_t end_byte_var = 0x48;
    static constexpr std::uint32_t end_byte_value = 0x4C;
    static constexpr std::uint32_t node_variant = 0x50;
    static constexpr std::uint32_t exits = 0x54;          // 8 PathExit
    static constexpr std::uint32_t exit_count = 8;
    static constexpr std::uint32_t local_events_base = 0xD4;
    static constexpr std::uint32_t local_events_offset = 0xD8;  // from local_events_base
    static constexpr std::uint32_t exit(std::uint32_t i) { return exits + 16 * i; }
};

// An entry of a node's event list.
struct PathEventEntry {
    static constexpr std::uint32_t position = 0x00;      // float, in param units
    static constexpr std::uint32_t local_event = 0x06;   // u16
    static constexpr std::uint32_t size = 8;
};

struct PathExit {
    // The kinds: repeat the node; repeat while the laps allow; a byte
    // variable's value; a word variable's threshold; a random name; the
    // first name; the end of the path; the first name after a wait.
    static constexpr std::uint32_t repeat = 0, repeat_laps = 1, byte_test = 2, word_test = 3, random_name = 4,
                                   first_name = 5, path_end = 6, wait_then_name = 7;
    static constexpr std::uint32_t kind = 0x00;
    static constexpr std::uint32_t first = 0x04;   // float
    static constexpr std::uint32_t second = 0x08;  // float
    static constexpr std::uint32_t names = 0x0C;   // offset of a NameList from the node
    static constexpr std::uint32_t size = 16;
};

// The common head of a path event.
struct PathEvent {
    static constexpr std::uint32_t type = 0x00;            // u16
    static constexpr std::uint32_t byte_condition = 0x28;  // script byte variable that must be nonzero
    static constexpr std::uint32_t word_condition = 0x2C;  // script word variable that must reach the threshold
    static constexpr std::uint32_t word_threshold = 0x30;
    static constexpr std::uint32_t add_word_var = 0x34;
    static constexpr std::uint32_t add_word_amount = 0x38;
    static constexpr std::uint32_t set_byte_var = 0x3C;
    static constexpr std::uint32_t set_byte_value = 0x40;
    static constexpr std::uint32_t arguments = 0x44;       // six words
    static constexpr std::uint32_t argument(std::uint32_t i) { return arguments + 4 * i; }
    static constexpr std::uint32_t argument_count = 6;
    static constexpr std::uint32_t report_words = 26, speed_ramp = 27, sway_amplitude = 28, scoring = 29,
                                   new_target = 32, speed_report = 34, pitch_manoeuvre = 35, text_report = 78;
};

// The report of a speed event (MotionReport kind 1) beside its speed.
struct SpeedEventReport {
    static constexpr std::uint32_t word_value = 0x04;  // s32
    static constexpr std::uint32_t word_var = 0x08;    // u8
    static constexpr std::uint32_t byte_var = 0x09;    // u8
    static constexpr std::uint32_t byte_value = 0x0A;  // u8
};

// The report of a new target (MotionReport kind 4).
struct TargetEventReport {
    static constexpr std::uint32_t word = 0x00;
    static constexpr std::uint32_t launch_value = 0x04;  // float
};

// The overlay's constants of the exits and events (floats).
struct PathEventData {
    static constexpr std::uint32_t exit_bank_step = 0x80099CDC;
    static constexpr std::uint32_t ramp_least_speed = 0x80099E3C;
    static constexpr std::uint32_t ramp_phase = 0x80099E40;
    static constexpr std::uint32_t sway_scale = 0x80099E44;
    static constexpr std::uint32_t sway_relative_scale = 0x80099E48;
    static constexpr std::uint32_t loop_from_zero_rate = 0x80099E4C;
    static constexpr std::uint32_t loop_back_rate = 0x80099E50;
    static constexpr std::uint32_t loop_back_angle = 0x80099E54;
    // A node_variant of this value makes an exit of kind 7 add the bank step.
    static constexpr std::uint32_t banked_variant = 1;
    // A target name that begins with this names no target.
    static constexpr char no_target_name = '-';
};

// The argument block of task message 9 the motion sends its object's task.
struct MotionReport {
    static constexpr std::uint32_t words = 0x00;  // six words
    static constexpr std::uint32_t speed = 0x00;  // float, kinds 1 and 2
    static constexpr std::uint32_t kind = 0x18;   // u8
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t event_words = 0;
    static constexpr std::uint32_t event_speed = 1;
    static constexpr std::uint32_t ramp_speed = 2;
    static constexpr std::uint32_t hold_over = 3;
    static constexpr std::uint32_t new_target = 4;
    static constexpr std::uint32_t text = 7;
    // A script's path event (command 5: two floats at +4 and +0xC, 0 at +8,
    // a byte at +0x10) and side change (command 8: the mode word at +0).
    static constexpr std::uint32_t script_event = 5;
    static constexpr std::uint32_t side_change = 8;
    static constexpr std::uint32_t event_first = 0x04, event_zero = 0x08, event_second = 0x0C, event_byte = 0x10;
    static constexpr std::uint32_t side_mode = 0x00;
    // Kind 7's block lies in the overlay's data.
    static constexpr std::uint32_t text_block = 0x800FE070;
};

// The overlay's constants of the frame step of path following (floats).
struct PathFollowData {
    static constexpr std::uint32_t ramp_end = 0x80099E64;
    static constexpr std::uint32_t ramp_phase_scale = 0x80099E68;
    static constexpr std::uint32_t ramp_sine_scale = 0x80099E6C;
    static constexpr std::uint32_t node_end = 0x80099E70;
    static constexpr std::uint32_t first_event_none = 0x80099E74;
    static constexpr std::uint32_t curve_second = 0x80099E78;  // the curve routine's second stack word
    static constexpr std::uint32_t tilt_scale = 0x80099E7C;
    static constexpr std::uint32_t event_after_last = 0x80099E80;
    static constexpr std::uint32_t radial_scale = 0x80099E84;
    static constexpr std::uint32_t kick_end = 0x80099E88;
    static constexpr std::uint32_t kick_angle_scale = 0x80099E8C;
    static constexpr std::uint32_t kick_half = 0x80099E90;
    static constexpr std::uint32_t loop_limit = 0x80099E94;
    static constexpr std::uint32_t loop_cos_scale = 0x80099E98, loop_acos_scale = 0x80099E9C;
    static constexpr std::uint32_t variant_loop_cos_scale = 0x80099EA0, variant_loop_acos_scale = 0x80099EA4;
    static constexpr std::uint32_t loop_scale = 0x80099EA8;
    static constexpr std::uint32_t clearance_scale = 0x80099EAC;
    static constexpr std::uint32_t aligned_clearance_scale = 0x80099EB0;
    static constexpr std::uint32_t tilt_reference = 0x80099E58;  // 3 floats
    // The ground alignment's five constants: the normal's angle scale, its
    // limit and step, the axes' angle scale and limit; with the height, and
    // without it.
    struct Alignment {
        std::uint32_t normal_angle_scale, normal_limit, normal_step, axes_angle_scale, axes_limit;
    };
    static constexpr Alignment with_height{0x80099EB4, 0x80099EB8, 0x80099EBC, 0x80099EC0, 0x80099EC4};
    static constexpr Alignment alone{0x80099EC8, 0x80099ECC, 0x80099ED0, 0x80099ED4, 0x80099ED8};
    // The model flags a node change clears on the object's instance.
    static constexpr std::uint32_t instance_flags_cleared = 0x0380;
};

// The overlay's constants of the random sway (floats, but for the double
// swing_step_base).
struct SwayData {
    static constexpr std::uint32_t amplitude_rate = 0x80099CE0;  // without an amplitude time
    static constexpr std::uint32_t amplitude_near_rising = 0x80099CE4;
    static constexpr std::uint32_t amplitude_near_falling = 0x80099CE8;
    static constexpr std::uint32_t swing_interval = 0x80099CEC;
    static constexpr std::uint32_t swing_draw_centre = 0x80099CF0;
    static constexpr std::uint32_t swing_draw_scale = 0x80099CF4;
    static constexpr std::uint32_t swing_step_base = 0x80099CF8;  // double
    static constexpr std::uint32_t swing_top = 0x80099D00;
    static constexpr std::uint32_t swing_phase_step = 0x80099D04;
    static constexpr std::uint32_t swing_phase_end = 0x80099D08;
    static constexpr std::uint32_t swing_phase_scale = 0x80099D0C;
    static constexpr std::uint32_t swing_blend = 0x80099D10;
    static constexpr std::uint32_t direction_interval = 0x80099D14;
    static constexpr std::uint32_t direction_step_base = 0x80099D18;
    static constexpr std::uint32_t direction_up_centre = 0x80099D1C;
    static constexpr std::uint32_t direction_up_scale = 0x80099D20;
    static constexpr std::uint32_t direction_down_centre = 0x80099D24;
    static constexpr std::uint32_t direction_down_scale = 0x80099D28;
    static constexpr std::uint32_t direction_speed_scale = 0x80099D2C;
    static constexpr std::uint32_t direction_turn = 0x80099D30;
    static constexpr std::uint32_t direction_half_turn = 0x80099D34;
    static constexpr std::uint32_t direction_near = 0x80099D38;
    static constexpr std::uint32_t direction_phase_end = 0x80099D3C;
    static constexpr std::uint32_t direction_phase_scale = 0x80099D40;
    static constexpr std::uint32_t direction_blend = 0x80099D44;
    static constexpr std::uint32_t direction_wrap = 0x80099D48;
    static constexpr std::uint32_t swing_angle_scale = 0x80099D4C;
    static constexpr std::uint32_t offset_scale = 0x80099D50;
    static constexpr std::uint32_t fade_limit = 0x80099D54;
    static constexpr std::uint32_t fade_angle_scale = 0x80099D58;
    static constexpr std::uint32_t speed_scale = 0x80099D5C;
    static constexpr std::uint32_t least_motion = 0x80099D60;
    static constexpr std::uint32_t turn_angle_scale = 0x80099D64;
    static constexpr std::uint32_t draw_mask = 0x7F;
};

// The overlay's constants the motion's set-up and setters read (floats).
struct MotionSetupData {
    static constexpr std::uint32_t ground_normal_y = 0x8009A1CC;
    static constexpr std::uint32_t first_event_none = 0x8009A1D0;
    static constexpr std::uint32_t sway_amplitude_time = 0x8009A1D4;
    static constexpr std::uint32_t sway_swing_step = 0x8009A1D8;
    static constexpr std::uint32_t sway_direction_step = 0x8009A1DC;
    static constexpr std::uint32_t sway_swing = 0x8009A1E0;
    static constexpr std::uint32_t sway_max_turn = 0x8009A1E4;
    static constexpr std::uint32_t short_ground_normal_y = 0x8009A1E8;
    static constexpr std::uint32_t short_first_event_none = 0x8009A1EC;
    static constexpr std::uint32_t sway_amplitude_scale = 0x8009A1F0;
    static constexpr std::uint32_t loop_angle = 0x8009A1F4;
    static constexpr std::uint32_t speed_blend_phase = 0x8009A1F8;
    static constexpr std::uint32_t kick_angle_scale = 0x8009A1FC;
    static constexpr std::uint32_t kick_bank_scale = 0x8009A200;
    static constexpr std::uint32_t kick_rate = 0x8009A204;
    // The sweep test's group, an ObjectListHeads entry (0x8012A14C).
    static constexpr std::uint32_t sweep_group = 14;
};

}  // namespace translated::records
