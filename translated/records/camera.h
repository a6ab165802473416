#pragma once
// The cameras of a mission: the camera record and its two banks per view,
// the view record that shows the current camera, the drawing context handed
// to the tasks, the players' auxiliary records, the constant sets a camera
// is reset with, the camera globals and the game-image constants the camera
// routines read. The special cameras and the shots use the same records.
#include <cstdint>

#include "records/game_progress.h"
#include "records/math_records.h"

namespace translated::records {

// One camera, 248 bytes.
struct CameraRecord {
    static constexpr std::uint32_t size = 248;

    static constexpr std::uint32_t flags = 0x00;   // u16, bits below
    static constexpr std::uint32_t kind = 0x02;    // u16, kinds below
    static constexpr std::uint32_t mode = 0x04;    // u16, modes below
    static constexpr std::uint32_t slot = 0x08;    // s32: within its bank
    static constexpr std::uint32_t view = 0x0C;    // s32: the view it belongs to
    static constexpr std::uint32_t position = 0x10;  // 3 floats
    static constexpr std::uint32_t angles = 0x1C;    // 3 floats; the third is the roll
    static constexpr std::uint32_t matrix = 0x28;    // 4x3 floats
    static constexpr std::uint32_t translation = matrix + mtx43::translation(0);  // 0x4C
    static constexpr std::uint32_t offset = 0x58;        // v: in the camera's frame (kinds 1, 2), the anchor's (kind 3)
    static constexpr std::uint32_t offset_copy = 0x64;
    static constexpr std::uint32_t anchor = 0x70;        // u32: the anchor matrix, or default_camera_target
    static constexpr std::uint32_t target = 0x74;        // u32: the target matrix, 0, or default_camera_target
    static constexpr std::uint32_t target_offset = 0x78;  // w: in the target matrix's frame
    static constexpr std::uint32_t target_offset_copy = 0x84;
    static constexpr std::uint32_t angle_source = 0x90;   // u32: three angles that replace the camera's (kind 1), or 0
    static constexpr std::uint32_t distance = 0x94;       // float: chase distance (kind 3), orbit radius (mode 4)
    static constexpr std::uint32_t speed = 0x98;          // float: chase speed
    static constexpr std::uint32_t gain = 0x9C;           // float: chase gain
    static constexpr std::uint32_t base_speed = 0xA0;     // float
    static constexpr std::uint32_t chase_step = 0xA4;     // float: the smallest time step seen
    static constexpr std::uint32_t centring_ramp = 0xA8;
    static constexpr std::uint32_t roll_weight = 0xAC;
    static constexpr std::uint32_t motion = 0xB0;
    static constexpr std::uint32_t blocked_time = 0xB4;     // float: of the line of sight
    static constexpr std::uint32_t ground_clearance = 0xB8; // float: least height above the ground
    static constexpr std::uint32_t blend_source = 0xBC;     // u32 camera
    static constexpr std::uint32_t blend_destination = 0xC0;  // u32 camera
    static constexpr std::uint32_t blend_elapsed = 0xC4;
    static constexpr std::uint32_t blend_duration = 0xC8;
    static constexpr std::uint32_t blend_delay = 0xCC;
    static constexpr std::uint32_t yaw = 0xD0;            // yaw offset, or the orbit's yaw
    static constexpr std::uint32_t yaw_limit = 0xD4;
    static constexpr std::uint32_t yaw_rate = 0xD8;       // the orbit's
    static constexpr std::uint32_t distance_rate = 0xDC;  // the orbit's
    static constexpr std::uint32_t pitch = 0xE0;          // pitch offset, or the orbit's pitch
    static constexpr std::uint32_t pitch_limit = 0xE4;
    static constexpr std::uint32_t pitch_maximum = 0xE8;
    static constexpr std::uint32_t switch_time = 0xEC;    // float: the timed switch's time left
    static constexpr std::uint32_t switch_name = 0xF0;    // u32: the name the camera was started with
    static constexpr std::uint32_t watch_list = 0xF4;     // u16: camera_watch_list, no_task for none

    // Bits of flags.
    static constexpr std::uint32_t flag_in_use = 0x1;
    static constexpr std::uint32_t flag_no_roll = 0x2;
    static constexpr std::uint32_t flag_anchor_side = 0x8;
    static constexpr std::uint32_t flag_special = 0x10;
    static constexpr std::uint32_t flag_timed_switch = 0x20;  // also: no near-volume check
    static constexpr std::uint32_t flag_line_of_sight = 0x40;
    static constexpr std::uint32_t flag_may_go_free = 0x80;
    static constexpr std::uint32_t flag_first_angle_only = 0x200;
    static constexpr std::uint32_t flag_left_first_person = 0x400;

    // Kinds.
    static constexpr std::uint32_t kind_free = 0;
    static constexpr std::uint32_t kind_attached = 1;
    static constexpr std::uint32_t kind_offset = 2;
    static constexpr std::uint32_t kind_chase = 3;
    static constexpr std::uint32_t kind_blend = 4;

    // Modes.
    static constexpr std::uint32_t mode_snap = 0;  // also the player-driven free camera's
    static constexpr std::uint32_t mode_turn_toward = 1;
    static constexpr std::uint32_t mode_copy = 2;  // with angle_source set: the watched matrix itself
    static constexpr std::uint32_t mode_cockpit = 3;
    static constexpr std::uint32_t mode_orbit = 4;
};

// Six cameras per view; slot 5 is the first-person camera, slot 2 the one a
// reset starts the view with.
struct PresetCameraBank {
    static constexpr std::uint32_t address = 0x80128E38;
    static constexpr std::uint32_t count = 6;
    static constexpr std::uint32_t view_stride = count * CameraRecord::size;  // 1488
    static constexpr std::uint32_t reset_slot = 2;
    static constexpr std::uint32_t first_person_slot = 5;
    static constexpr std::uint32_t at(std::uint32_t view, std::uint32_t slot) {
        return address + view_stride * view + CameraRecord::size * slot;
    }
};

// Four cameras per view: the blend, orbit and spectator, scripted and
// target-tracking cameras.
struct SpecialCameraBank {
    static constexpr std::uint32_t address = 0x80129500;
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t view_stride = count * CameraRecord::size;  // 992
    static constexpr std::uint32_t blend_slot = 0;
    static constexpr std::uint32_t orbit_slot = 1;
    static constexpr std::uint32_t scripted_slot = 2;
    static constexpr std::uint32_t tracking_slot = 3;
    static constexpr std::uint32_t at(std::uint32_t view, std::uint32_t slot) {
        return address + view_stride * view + CameraRecord::size * slot;
    }
};

// One view, 324 bytes. The 3D view record (view_record) lies at +0x08.
struct CameraViewRecord {
    static constexpr std::uint32_t address = 0x801298E8;
    static constexpr std::uint32_t size = 324;
    static constexpr std::uint32_t at(std::uint32_t view) { return address + size * view; }

    static constexpr std::uint32_t active = 0x00;          // byte
    static constexpr std::uint32_t current_camera = 0x04;  // u32 CameraRecord
    static constexpr std::uint32_t scene = 0x08;           // the 3D view record
    static constexpr std::uint32_t draw_layer = 0x08;      // u32: view_draw_layer of the 3D set-up
    static constexpr std::uint32_t cleared_word = 0x0C;    // u32, cleared at mission start
    static constexpr std::uint32_t pass_words = 0x10;      // two u32, saved and zeroed around the passes
    static constexpr std::uint32_t width = 0x18;           // s32
    static constexpr std::uint32_t height = 0x1C;          // s32
    static constexpr std::uint32_t half_width = 0x20;      // s32, width / 2 toward zero
    static constexpr std::uint32_t half_height = 0x24;     // s32, height >> 1 unsigned
    static constexpr std::uint32_t parameters = 0x28;      // 3 floats
    static constexpr std::uint32_t field_of_view = 0x28;
    static constexpr std::uint32_t near_distance = 0x2C;
    static constexpr std::uint32_t far_distance = 0x30;
    static constexpr std::uint32_t view_matrix = 0x34;     // 4x3 floats: the current camera's inverse
    static constexpr std::uint32_t more_layers = 0x64;     // four u32 view_draw_layer words
    static constexpr std::uint32_t more_layer_count = 4;
    static constexpr std::uint32_t render_record = 0x74;   // first word non-zero when present
    // The address of list_room, set each frame: the frame's lists start empty.
    static constexpr std::uint32_t list_cursor = 0x78;
    static constexpr std::uint32_t list_room = 0x7C;
    // A ModelNode the frame puts first in the scene's root list, and the
    // ModelMesh it holds (the view's projection block).
    static constexpr std::uint32_t frame_node = 0x9C;
    static constexpr std::uint32_t frame_mesh = 0xE8;
};
static_assert(CameraViewRecord::scene + view_record::matrix == CameraViewRecord::view_matrix);
static_assert(CameraViewRecord::scene + view_record::field_of_view == CameraViewRecord::field_of_view);
static_assert(CameraViewRecord::scene + view_record::aspect_numerator == CameraViewRecord::width);

// The argument of the draw message: what a task draws into for one view.
struct ViewDrawContext {
    static constexpr std::uint32_t view = 0x00;           // u32: the view's 3D record (CameraViewRecord + scene)
    static constexpr std::uint32_t sky_list = 0x04;       // u32: address of the sky's draw-list head word
    static constexpr std::uint32_t terrain_list = 0x08;   // u32: address of the terrain's draw-list head word
    static constexpr std::uint32_t view_model_list = 0x0C;  // u32: address of the view model pass's draw-list head word
    static constexpr std::uint32_t word_10 = 0x10;
    static constexpr std::uint32_t rect_list = 0x14;      // u32: the view's view_rect_list
    static constexpr std::uint32_t frame = 0x18;          // the view camera's orientation_frame, 36 bytes
    static constexpr std::uint32_t point_sprites = 0x48;  // u32: the point-sprite record
    static constexpr std::uint32_t size = 0x4C;
};

// Two per player, 88 bytes each.
struct PlayerAuxRecord {
    static constexpr std::uint32_t address = 0x801288D8;
    static constexpr std::uint32_t size = 88;
    static constexpr std::uint32_t per_player = 2;
    static constexpr std::uint32_t at(std::uint32_t player, std::uint32_t j) {
        return address + per_player * size * player + size * j;
    }
    static constexpr std::uint32_t word_a = 0x00;
    static constexpr std::uint32_t word_b = 0x04;
    static constexpr std::uint32_t flag = 0x08;   // byte
    static constexpr std::uint32_t words = 0x0C;  // six u32
    static constexpr std::uint32_t word_count = 6;
    static constexpr std::uint32_t float_a = 0x24;
    static constexpr std::uint32_t float_b = 0x28;
    static constexpr std::uint32_t float_c = 0x2C;
    static constexpr std::uint32_t word_c = 0x30;
    static constexpr std::uint32_t float_d = 0x34;
};

// Eight floats of the game image a camera reset stores, one set per kind of
// camera, each at its address and in this order.
struct CameraConstantSet {
    static constexpr std::uint32_t count = 8;
    static constexpr std::uint32_t fields[count] = {
        CameraRecord::blend_duration, CameraRecord::yaw_limit,   CameraRecord::pitch_limit, CameraRecord::pitch_maximum,
        CameraRecord::chase_step,     CameraRecord::roll_weight, CameraRecord::motion,      CameraRecord::ground_clearance,
    };
    static constexpr std::uint32_t preset = 0x80031B1C;
    static constexpr std::uint32_t special = 0x80031B3C;
    static constexpr std::uint32_t orbit = 0x80031B70;
    static constexpr std::uint32_t spectator = 0x80031BB8;
    static constexpr std::uint32_t tracking = 0x80031C84;
    static constexpr std::uint32_t scripted = 0x80031CEC;
    // The float of a set that goes to one field.
    static constexpr std::uint32_t value(std::uint32_t set, std::uint32_t field) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (fields[i] == field) return set + 4 * i;
        }
        return set;
    }
};
static_assert(CameraConstantSet::value(CameraConstantSet::orbit, CameraRecord::roll_weight) == 0x80031B84);
static_assert(CameraConstantSet::value(CameraConstantSet::tracking, CameraRecord::ground_clearance) == 0x80031CA0);

// Task lists of the mission's objects by group; shots, projectiles and the
// cameras test the solid objects of one of them.
struct ObjectListHeads {
    static constexpr std::uint32_t address = 0x8012A130;  // u16 handles
    static constexpr std::uint32_t count = 32;
    static constexpr std::uint32_t at(std::uint32_t i) { return address + 2 * i; }
    static constexpr std::uint32_t other_shots = 3;  // shots of the kinds outside 1-6
    static constexpr std::uint32_t shots = 4;        // shots of kinds 1-6, and projectiles
    static constexpr std::uint32_t particles = 10;   // particles and plain objects
    static constexpr std::uint32_t blockers = 14;
    static constexpr std::uint32_t looping_sounds = 28;  // objects' looping sounds
    static constexpr std::uint32_t music_zones = 30;
};

// The globals of the camera cluster.
struct CameraGlobals {
    static constexpr std::uint32_t view_count = 0x80128E30;            // s32: 1 for one full-screen view
    static constexpr std::uint32_t primary_view_pointer = 0x80129464;  // u32: view record 0
    static constexpr std::uint32_t shared_camera_matrix = 0x80128650;  // 4x3 floats: the tracking camera's anchor
    static constexpr std::uint32_t camera_position_copies = 0x8012A6B0;  // 3 floats: view 0's current camera
    static constexpr std::uint32_t camera_position_copies_second = 0x8012A6F8;
    // The listener's velocity and its two axes, between the two copies.
    static constexpr std::uint32_t listener_velocity = 0x8012A6C0;     // 3 floats
    static constexpr std::uint32_t listener_first_axis = 0x8012A6D0;   // 3 floats: the matrix's third column
    static constexpr std::uint32_t listener_second_axis = 0x8012A6E0;  // 3 floats: its second, negated
    static constexpr std::uint32_t camera_set_table = 0x80092C68;      // u32[]: camera set descriptions
    static constexpr std::uint32_t camera_tracking_flag = 0x80092C8C;  // byte
    static constexpr std::uint32_t fallback_camera_name = 0x80092C90;  // u32
    static constexpr std::uint32_t camera_target_handle = 0x80092C94;  // u16, no_task for none
    static constexpr std::uint32_t scripted_camera_name = 0x80092CE0;  // u32
    static constexpr std::uint32_t default_camera_target = 0x80092CE4;  // its address stands for no anchor or target
    static constexpr std::uint32_t camera_hold_flag = 0x801288C4;      // byte: holds every camera still
    static constexpr std::uint32_t free_camera_flag = 0x80129408;      // byte: only blend cameras are placed
    static constexpr std::uint32_t mission_end_code = 0x800FE610;      // u32
    static constexpr std::uint32_t option_words = ProgressRecord::address + ProgressRecord::unlock_flag_word;
    static constexpr std::uint32_t game_mission_number = mission_number;
    static constexpr std::uint32_t player_buttons_table = controller_state_block;  // PadCopy entries, 6 bytes each
    static constexpr std::uint32_t camera_button_bindings = 0x800FDA08;  // 36 bytes per player, u16 masks
    static constexpr std::uint32_t camera_stick_values = 0x800FD9C8;     // 8 bytes per player: stick x, y floats
    static constexpr std::uint32_t camera_blocker_list = ObjectListHeads::at(ObjectListHeads::blockers);  // u16
    static constexpr std::uint32_t terrain_query = 0x80128C28;         // handed to every terrain query

    static constexpr std::uint32_t mission_event_flags = 0x800FE5D0;  // u32, bits below
    static constexpr std::uint32_t event_scripted_camera = 0x40;  // start the camera named by scripted_camera_name
    static constexpr std::uint32_t event_scripted_ended = 0x80;   // a scripted camera has ended
    // The script's and the demo's requests to end the mission (the main
    // routine acts on them), and the end code under which no pad is read.
    static constexpr std::uint32_t event_end_request = 0x01;  // a demo ended
    static constexpr std::uint32_t event_end_first = 0x04;
    static constexpr std::uint32_t event_end_second = 0x08;
    static constexpr std::uint32_t mission_end_no_input = 7;
    static constexpr std::uint32_t first_person_chosen = 0x100;   // of mission_flags: the buttons chose the first-person camera

    static constexpr std::uint32_t binding_size = 36;
    static constexpr std::uint32_t first_locked_mask = 0x00;  // u16 masks of a binding entry; this one and fire_mode_mask join the combined mask
    static constexpr std::uint32_t cycle_mask = 0x02;
    static constexpr std::uint32_t fire_mode_mask = 0x1E;
    static constexpr std::uint32_t decelerate_mask = 0x12;
    static constexpr std::uint32_t accelerate_mask = 0x18;
    static constexpr std::uint32_t fire_mask = 0x1A;
    static constexpr std::uint32_t channel_zero_mask = 0x1C;  // its low byte triggers secondary channel 0
    static constexpr std::uint32_t channel_one_mask = 0x22;   // its low byte triggers secondary channel 1
    static constexpr std::uint32_t first_person_mask = 0x04;
    static constexpr std::uint32_t preset0_mask = 0x08;
    static constexpr std::uint32_t preset3_mask = 0x0A;
    static constexpr std::uint32_t preset2_mask = 0x0C;
    static constexpr std::uint32_t look_around_mask = 0x06;
    static constexpr std::uint32_t alternate_mask = 0x20;   // also the centring hold
    static constexpr std::uint32_t distance_mask_a = 0x14;
    static constexpr std::uint32_t distance_mask_b = 0x16;
    static constexpr std::uint32_t free_camera_bytes = 0x801294F5;  // two bytes: either lets the free camera take over
    static constexpr std::uint32_t stick_size = 8;
    static constexpr std::uint32_t mission_end_over = 5;  // only the current camera still moves
    static constexpr std::uint32_t mission_without_checks = 10;
};

// Per player, a word per button bit: how long the button has been held.
struct ButtonHoldCounters {
    static constexpr std::uint32_t address = 0x800FDA98;
    static constexpr std::uint32_t player_stride = 64;
    static constexpr std::uint32_t at(std::uint32_t player, std::uint32_t bit) { return address + player_stride * player + 4 * bit; }
};

// The six preset cameras of a view as the game's data describes them, one
// 60-byte entry per slot; positions, angles and offsets are scaled at load.
struct CameraSetDescription {
    static constexpr std::uint32_t entry_size = 60;
    static constexpr std::uint32_t entry_count = PresetCameraBank::count;
    static constexpr std::uint32_t size = entry_size * entry_count;
    static constexpr std::uint32_t mode = 0x00;        // u16
    static constexpr std::uint32_t kind = 0x02;        // u16
    static constexpr std::uint32_t flags = 0x04;       // u16
    static constexpr std::uint32_t base_speed = 0x08;  // float
    static constexpr std::uint32_t position = 0x0C;    // 3 floats
    static constexpr std::uint32_t angles = 0x18;      // 3 floats
    static constexpr std::uint32_t offset = 0x24;      // 3 floats
    static constexpr std::uint32_t target_offset = 0x30;  // 3 floats
    static constexpr std::uint32_t table_entries = 9;  // camera sets in camera_set_table
};

// What the scripted camera reads of a level's named entry.
struct CameraEntry {
    static constexpr std::uint32_t kind = 0x00;         // u16
    static constexpr std::uint32_t task = 0x06;         // u16: the task of the entry's object, no_task for none
    static constexpr std::uint32_t position = 0x10;     // 3 floats
    static constexpr std::uint32_t angles = 0x1C;       // about X, Y and Z
    static constexpr std::uint32_t duration = 0x60;     // float: how long the scripted camera lasts
    static constexpr std::uint32_t target_name = 0x64;  // u32: offset from the entry to its target's name, "-" none
    static constexpr std::uint32_t follow_name = 0x68;  // u32: offset from the entry to the follow-up's name, "" or "-" none
    static constexpr std::uint32_t size = 0x6C;
    // Kinds of a follow-up entry acted on.
    static constexpr std::uint32_t kind_start = 1;       // the player back to the start position
    static constexpr std::uint32_t kind_point = 2;       // the player's position from the entry
    static constexpr std::uint32_t kind_camera = 0x26;   // another scripted camera
};

// What the special cameras read of the objects they are handed: the
// starting object of the orbit and spectator cameras, and the object of a
// tracked or targeted task.
struct CameraObject {
    static constexpr std::uint32_t matrix = 0x28;         // 4x3 floats: a task's object
    static constexpr std::uint32_t view = 0xB8;           // s32: the starting object's player (view) number
    static constexpr std::uint32_t side_distance = 0xE8;  // float: the starting object's
    static constexpr std::uint32_t size = 0xEC;
};

// Buttons of the console's button word that the free camera reads.
inline constexpr std::uint32_t button_z = 0x2000;
inline constexpr std::uint32_t button_c_left = 0x0002;

// The three floats of a look toward a point: the smallest distance, the
// length the direction is scaled to, the angle scale.
struct LookConstants {
    static constexpr std::uint32_t smallest = 0, length = 4, scale = 8;
};

// Per camera set, the cockpit look-around's yaw limit, pitch limit and pitch
// maximum; the sets are those of the camera set table, nine.
struct LookAroundLimitTable {
    static constexpr std::uint32_t address = 0x800FBD34;
    static constexpr std::uint32_t entry = 12;
    static constexpr std::uint32_t count = 9;
    static constexpr std::uint32_t yaw_limit = 0, pitch_limit = 4, pitch_maximum = 8;
};

// Game-image constants the camera routines read (floats unless marked).
struct CameraData {
    // Obstruction.
    static constexpr std::uint32_t corner_scale = 0x800319D0;   // double D1
    static constexpr std::uint32_t corner_height = 0x800319D8;  // double D2
    static constexpr std::uint32_t angle_base = 0x800319E0;     // A0
    static constexpr std::uint32_t angle_scale_a = 0x800319E4;  // A1
    static constexpr std::uint32_t angle_scale_b = 0x800319E8;  // A2
    static constexpr std::uint32_t angle_divisor = 0x800319EC;  // A3
    static constexpr std::uint32_t corner_depth = 0x800319F0;   // Z
    // Orbit.
    static constexpr std::uint32_t orbit_smallest_radius = 0x800319F4;
    static constexpr std::uint32_t orbit_wrap_offset = 0x800319F8;
    static constexpr std::uint32_t orbit_wrap_period = 0x800319FC;
    // Chase and blend.
    static constexpr std::uint32_t chase_smallest = 0x80031A14;      // distance and step
    static constexpr std::uint32_t chase_largest_error = 0x80031A18;
    static constexpr std::uint32_t blend_limit = 0x80031A20;         // double
    static constexpr std::uint32_t blend_cap = 0x80031A28;
    // Tail.
    static constexpr std::uint32_t leash_radius = 0x80031A2C;
    static constexpr std::uint32_t snap_distance = 0x80031A30;
    // Line of sight.
    static constexpr std::uint32_t terrain_blocked_limit = 0x80031A34;
    static constexpr std::uint32_t object_blocked_limit = 0x80031A38;
    // The player-driven free camera.
    static constexpr std::uint32_t free_look_dead_zone = 0x80031A40;  // double
    static constexpr std::uint32_t free_look_yaw_rate = 0x80031A48;
    static constexpr std::uint32_t free_look_pitch_rate = 0x80031A4C;
    static constexpr std::uint32_t free_roll_dead_zone = 0x80031A50;  // double
    static constexpr std::uint32_t free_roll_rate = 0x80031A58;
    static constexpr std::uint32_t free_move_dead_zone = 0x80031A60;  // double
    static constexpr std::uint32_t free_move_scale = 0x80031A68;      // double
    static constexpr std::uint32_t free_move_yaw_rate = 0x80031A70;
    static constexpr std::uint32_t free_fast_multiplier = 0x80031A74;
    static constexpr std::uint32_t free_slow_divisor = 0x80031A78;
    // Switching.
    static constexpr std::uint32_t preset_switch_step = 0x80031AC4;
    static constexpr std::uint32_t special_switch_step = 0x80031AC8;
    // Views.
    static constexpr std::uint32_t view_parameters = 0x80031B00;  // 3 floats
    // Blends the buttons and the return from the first-person camera start.
    static constexpr std::uint32_t cycle_blend_mission20 = 0x80031B0C;
    static constexpr std::uint32_t cycle_blend = 0x80031B10;
    static constexpr std::uint32_t preset3_blend = 0x80031B14;
    static constexpr std::uint32_t preset2_blend = 0x80031B18;
    static constexpr std::uint32_t first_person_return_blend = 0x80031B5C;  // both duration and delay
    // Camera sets.
    static constexpr std::uint32_t cockpit_pitch_maximum = 0x80031B60;
    static constexpr std::uint32_t roll_weight_set4 = 0x80031B64;
    static constexpr std::uint32_t roll_weight_set3 = 0x80031B68;
    static constexpr std::uint32_t roll_weight_other = 0x80031B6C;
    // The orbit camera (its constant set first).
    static constexpr std::uint32_t orbit_clearance = 0x80031B90;
    static constexpr std::uint32_t orbit_draw_offset = 0x80031B94;
    static constexpr std::uint32_t orbit_radius_divisor = 0x80031B98;
    static constexpr std::uint32_t orbit_radius_base = 0x80031BA0;   // double
    static constexpr std::uint32_t orbit_radius_scale = 0x80031BA8;  // double
    static constexpr std::uint32_t orbit_yaw_divisor = 0x80031BB0;
    static constexpr std::uint32_t orbit_pitch_divisor = 0x80031BB4;
    // The spectator camera: the fixed point, two orbits, the chase.
    static constexpr std::uint32_t spectator_clearance = 0x80031BD8;
    static constexpr std::uint32_t fixed_draw_offset = 0x80031BDC;
    static constexpr std::uint32_t fixed_angle_divisor = 0x80031BE0;
    static constexpr std::uint32_t fixed_distance_scale = 0x80031BE4;
    static constexpr std::uint32_t fixed_distance_base = 0x80031BE8;  // double
    static constexpr std::uint32_t wide_draw_offset = 0x80031BF0;
    static constexpr std::uint32_t wide_radius_divisor = 0x80031BF4;
    static constexpr std::uint32_t wide_radius_base = 0x80031BF8;   // double
    static constexpr std::uint32_t wide_radius_scale = 0x80031C00;  // double
    static constexpr std::uint32_t wide_radius_rate = 0x80031C08;
    static constexpr std::uint32_t wide_yaw_divisor = 0x80031C0C;
    static constexpr std::uint32_t wide_rate_scale = 0x80031C10;
    static constexpr std::uint32_t wide_rate_threshold = 0x80031C18;  // double
    static constexpr std::uint32_t wide_pitch = 0x80031C20;
    static constexpr std::uint32_t near_speed = 0x80031C24;
    static constexpr std::uint32_t near_draw_offset = 0x80031C28;
    static constexpr std::uint32_t near_radius_divisor = 0x80031C2C;
    static constexpr std::uint32_t near_radius_base = 0x80031C30;   // double
    static constexpr std::uint32_t near_radius_scale = 0x80031C38;  // double
    static constexpr std::uint32_t near_yaw_divisor = 0x80031C40;
    static constexpr std::uint32_t near_turn_scale = 0x80031C44;
    static constexpr std::uint32_t near_turn_threshold = 0x80031C48;  // double
    static constexpr std::uint32_t near_pitch_divisor = 0x80031C50;
    static constexpr std::uint32_t chase_speed = 0x80031C54;
    static constexpr std::uint32_t chase_distance = 0x80031C58;
    static constexpr std::uint32_t chase_draw_offset = 0x80031C5C;
    static constexpr std::uint32_t chase_side_scale = 0x80031C60;
    static constexpr std::uint32_t chase_side_divisor = 0x80031C64;
    static constexpr std::uint32_t chase_roll_weight = 0x80031C68;
    static constexpr std::uint32_t chase_height = 0x80031C6C;
    static constexpr std::uint32_t chase_depth = 0x80031C70;
    static constexpr std::uint32_t spectator_end_clearance = 0x80031C74;
    // The target-tracking camera.
    static constexpr std::uint32_t anchor_point = 0x80031C78;  // y and z of the point above the player
    static constexpr std::uint32_t anchor_drop = 0x80031C80;
    static constexpr std::uint32_t tracking_target_height = 0x80031CA4;
    static constexpr std::uint32_t tracking_distance = 0x80031CA8;
    static constexpr std::uint32_t tracking_speed = 0x80031CAC;
    static constexpr std::uint32_t tracking_blend = 0x80031CB0;
    // The look-at camera near the tracked object.
    static constexpr std::uint32_t look_at_time = 0x80031CB4;
    static constexpr std::uint32_t look_at_draw_offset = 0x80031CB8;
    static constexpr std::uint32_t look_at_draw_scale = 0x80031CBC;
    static constexpr std::uint32_t look_at_threshold = 0x80031CC0;  // double
    static constexpr std::uint32_t look_at_high_side = 0x80031CC8;  // x of the high place, second draw low, then high
    static constexpr std::uint32_t look_at_high = 0x80031CD0;       // y, z of the high place
    static constexpr std::uint32_t look_at_low_side = 0x80031CD8;   // x of the low place, second draw low, then high
    static constexpr std::uint32_t look_at_low_depth = 0x80031CE0;
    static constexpr std::uint32_t look_at_low_target = 0x80031CE4;  // y, z of the target offset
    static constexpr std::uint32_t aux_default = 0x80031D18;
    // Aim.
    static constexpr std::uint32_t aim_blend_limit = 0x80031A80;  // double
    static constexpr std::uint32_t aim_blend_cap = 0x80031A88;
    static constexpr std::uint32_t switch_period = 0x80031A8C;
    static constexpr std::uint32_t arcsine_scale = 0x80031A90;
    static constexpr std::uint32_t right_angle = 0x80031A94;
    static constexpr std::uint32_t smallest_turn = 0x80031A98;  // double
    static constexpr std::uint32_t smallest_roll = 0x80031AA0;  // double
    static constexpr std::uint32_t point_look = 0x80031AA8;     // LookConstants: kinds 2 and 3
    static constexpr std::uint32_t blend_end = 0x80031AB4;
    static constexpr std::uint32_t matrix_look = 0x80031AB8;    // LookConstants: kind 1 and blends
    // Look-around.
    static constexpr std::uint32_t default_limits = 0x80031ACC;  // yaw limit, pitch limit, pitch maximum
    static constexpr std::uint32_t yaw_rate = 0x80031AD8;
    static constexpr std::uint32_t pitch_rate = 0x80031ADC;
    static constexpr std::uint32_t return_rates = 0x80031AE0;  // yaw from above, from below, pitch from above, from below
    static constexpr std::uint32_t forced_pitch = 0x80031AF0;
    // Chase tuning.
    static constexpr std::uint32_t mode2_distance_divisor = 0x80031AF4;
    static constexpr std::uint32_t ramp_cap = 0x80031AF8;
    static constexpr std::uint32_t set8_distance_scale = 0x80031AFC;
    // Angles of a direction between two matrices, then between two points:
    // threshold, numerator, multiplier.
    static constexpr std::uint32_t matrix_direction = 0x80031D0C;
    static constexpr std::uint32_t point_direction = 0x80031D1C;
    static constexpr std::uint32_t viewport_table = 0x80091FB0;   // per view: width, height, half width, half height
    static constexpr std::uint32_t viewport_entry = 16;
};

}  // namespace translated::records
