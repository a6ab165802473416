#pragma once
// The task data of the player's top handler, as the player's frame step
// reads it, and the overlay's constants of that step: the throttle and
// brake timers and targets, the four moving parts, the idle target, the
// target's bounds and the camera's speed scale.
// address-check: overlay 0
#include <cstdint>

#include "records/camera.h"

namespace translated::records {

// player_task_data: the 288-byte block of the player's top handler, found
// by the rest of the overlay through player_task_data_pointer.
struct PlayerTaskData {
    static constexpr std::uint32_t object_index = 0x00;   // s32 k
    static constexpr std::uint32_t throttle_timer = 0x04;  // float: grows with dt while the throttle is held
    static constexpr std::uint32_t brake_timer = 0x08;     // float: likewise for the brake
    // The four moving parts (ModelNode, matrix at +0x1C) and the rest
    // records (ModelTreeNode) they are posed from.
    static constexpr std::uint32_t parts = 0x0C;
    static constexpr std::uint32_t nodes = 0x1C;
    static constexpr std::uint32_t part_count = 4;
    static constexpr std::uint32_t part(std::uint32_t i) { return parts + 4 * i; }
    static constexpr std::uint32_t node(std::uint32_t i) { return nodes + 4 * i; }
    static constexpr std::uint32_t attached = 0x2C;  // byte: 0 free
    static constexpr std::uint32_t engaged = 0x2D;   // byte: passes are counted; also the second constant set
    static constexpr std::uint32_t variant = engaged;  // as the frame step reads it
    static constexpr std::uint32_t pass_line_played = 0x2E;  // byte: the voice line of the second pass
    static constexpr std::uint32_t attaches_left = 0x2F;     // byte: unlimited_attaches or a count
    // The target's four points, filled by the target search.
    static constexpr std::uint32_t target_points = 0x30;
    static constexpr std::uint32_t target_point_size = 48;
    static constexpr std::uint32_t target_point_count = 4;
    static constexpr std::uint32_t target_point(std::uint32_t k) { return target_points + target_point_size * k; }
    static constexpr std::uint32_t target_task = 0xF0;     // u16: no_task none
    static constexpr std::uint32_t search_word = 0xF4;     // the target search's second output
    static constexpr std::uint32_t goal_timer = 0xF8;      // float: time after the third pass
    static constexpr std::uint32_t attach_position = 0xFC;  // 3 floats: the object's position on attaching
    static constexpr std::uint32_t pass_direction = 0x108;  // byte: PassState's
    static constexpr std::uint32_t pass_point = 0x109;      // byte: the current point 0..3
    static constexpr std::uint32_t pass_count = 0x10A;      // byte
    static constexpr std::uint32_t lock_on_task = 0x10C;    // u16: no_task none
    static constexpr std::uint32_t lock_on_position = 0x110;  // 3 floats
    static constexpr std::uint32_t button_latch = 0x11C;    // byte: 1 while the attach button is held
    static constexpr std::uint32_t size = 0x120;
    static constexpr std::uint32_t unlimited_attaches = 0xFF;
    static constexpr std::uint32_t no_task = 0xFFFF;
};

// The word of overlay 0's zero area that holds the player's task data.
inline constexpr std::uint32_t player_task_data_pointer = 0x800FD2C0;

// The pass state: the direction the passes are counted in, fixed by the
// first step from point to point, and the current point.
struct PassState {
    static constexpr std::uint32_t direction = 0;  // byte
    static constexpr std::uint32_t point = 1;      // byte
    static constexpr std::uint32_t unset = 0, increasing = 1, decreasing = 2;
};

// The notice the player sends its target (message 9), and that the handler
// itself acts on at the goal.
struct PlayerNotice {
    static constexpr std::uint32_t sender = 0x00;    // u16
    static constexpr std::uint32_t chain_id = 0x04;  // u32
    static constexpr std::uint32_t sub_code = 0x18;  // byte
    static constexpr std::uint32_t size = 0x1C;
    static constexpr std::uint32_t message = 9;
    static constexpr std::uint32_t attached = 12, detached = 13, goal = 14;
};

// The player's set-up: the four part names, the tuning words of its state
// (where a pair is given the first is the engaged one's), the option word
// whose bit chooses the second energy.
struct PlayerSetUpConstants {
    static constexpr std::uint32_t part_names[4] = {0x800961B0, 0x800961BC, 0x800961C8, 0x800961D4};
    static constexpr std::uint32_t energy = 0x800961E0, energy_option = 0x800961E4;
    static constexpr std::uint32_t speed_engaged = 0x800961E8, speed = 0x800961EC;
    static constexpr std::uint32_t target_speed_engaged = 0x800961F0, target_speed = 0x800961F4;
    static constexpr std::uint32_t speed_rise_engaged = 0x800961F8, speed_rise = 0x800961FC;
    static constexpr std::uint32_t speed_fall_engaged = 0x80096200, speed_fall = 0x80096204;
    // The words every life takes alike; one constant may feed several.
    static constexpr std::uint32_t rate_multiplier = 0x80096208, roll_response = 0x8009620C, handling_a = 0x80096210;
    static constexpr std::uint32_t ceiling_and_spins = 0x80096214;  // the ceiling, spin a's decay, spin b's gain
    static constexpr std::uint32_t handling_b = 0x80096218;
    static constexpr std::uint32_t turn_rates = 0x8009621C;      // the roll and pitch rates
    static constexpr std::uint32_t yaw_and_limits = 0x80096220;  // the yaw rate, the bank and pitch limits
    static constexpr std::uint32_t pitch_levelling = 0x80096224, roll_levelling = 0x80096228, spin_a_gain = 0x8009622C;
    static constexpr std::uint32_t handling_c = 0x80096230, spin_b_decay = 0x80096234, handling_d = 0x80096238;
    static constexpr std::uint32_t dead_zone_x = 0x8009623C, dead_zone_y = 0x80096240;
    static constexpr std::uint32_t reload = 0x80096244;  // the weapon's reload time
    static constexpr std::uint32_t option_word = 0x80121728;  // u32
    static constexpr std::uint32_t option_energy_bit = 0x40;
    static constexpr std::uint32_t class_code = 4, set_up_four = 4;
    static constexpr std::uint32_t respawn_timer = 0x800963A4;  // float: message 12's, before the set-up
    // Message 1's: the model's name, the ground drawable's size and kind,
    // the craft effects' descriptor.
    static constexpr std::uint32_t model_name = 0x80096364;
    static constexpr std::uint32_t drawable_size = 0x800963A0;  // float, both sides
    static constexpr std::uint32_t drawable_kind = 4;
    static constexpr std::uint32_t effects_descriptor = 0x800FB23C;
    static constexpr std::uint32_t first_flags = 1, unplaced_flags = 0, respawn_flags = 0x40;
};

// The frame update's data: the searches, the attachment's limits and
// sound, the goal, the lock-on, the two guns and the pass count.
struct PlayerUpdateConstants {
    static constexpr std::uint32_t gun_point_name = 0x80096308;
    static constexpr std::uint32_t aim_scales[2][2] = {{0x8009630C, 0x80096310}, {0x80096318, 0x8009631C}};
    static constexpr std::uint32_t shot_parameter_cockpit = 0x80096314, shot_parameter = 0x80096320;
    static constexpr std::uint32_t gun_mix = 0x80096324;       // the shot sound's weight of the two guns
    static constexpr std::uint32_t shot_sound_value = 0x80096328;
    static constexpr std::uint32_t attachment_point_name = 0x8009632C;
    static constexpr std::uint32_t idle_search = 0x80096334, attach_search = 0x80096338;
    static constexpr std::uint32_t attach_height_limit = 0x80096340;  // double
    static constexpr std::uint32_t attach_sound_value = 0x80096348;
    static constexpr std::uint32_t drift_limit = 0x80096350;  // double: the height drift while engaged
    static constexpr std::uint32_t goal_time = 0x80096358;
    static constexpr std::uint32_t lock_on_first = 0x8009635C, lock_on_second = 0x80096360;
    static constexpr std::uint32_t point_search_start = 0x800963FC;  // the nearest point's starting distance
    static constexpr std::uint32_t shot_kind = 0x800FB230;           // the shots' kind record
    static constexpr std::uint32_t cockpit_gun_offsets[2] = {0x800FB244, 0x800FB250};  // 3 floats each
    static constexpr std::uint32_t pass_distance_bits = 0x404CCCCD;  // 3.2
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0, both sounds
    static constexpr std::uint32_t lock_on_range_bits = 0x41200000;   // 10.0
    // The sounds' effect ids and volume bytes.
    static constexpr std::uint32_t attach_sound = 105, attach_loud = 120, attach_quiet = 60;
    static constexpr std::uint32_t shot_sound = 1, shot_loud = 90, shot_quiet = 40;
    static constexpr std::uint32_t button_sound = 0x66, button_pan = 0x5A, button_volume = 0xFF;
    // The voice clips, the second of each pair in mission 15.
    static constexpr std::uint32_t second_clip_mission = 15, voice_flags = 9;
    static constexpr std::uint32_t target_found_clip = 0x125, target_found_clip_15 = 0x209;
    static constexpr std::uint32_t second_pass_clip = 0x12A, second_pass_clip_15 = 0x20E;
    static constexpr std::uint32_t goal_clip = 0x128, goal_clip_15 = 0x20C;
    static constexpr std::uint32_t attach_vibration = 9, release_vibration = 10;
    static constexpr std::uint32_t passes_to_time = 3, pass_of_voice_line = 2;
};

// One pedal's floats, the throttle's and the brake's sets laid out alike.
struct PedalConstants {
    std::uint32_t high_variant, high, base_variant, low_variant;
    std::uint32_t base;  // base and low of the first set
    std::uint32_t divisor, cap;
    std::uint32_t yaw_rate;  // the throttle's while upright, the brake's while not
    static constexpr PedalConstants at(std::uint32_t first) {
        return {first, first + 4, first + 8, first + 0xC, first + 0x10, first + 0x14, first + 0x18, first + 0x1C};
    }
};

// Floats of the game image the frame step reads. Where a pair is given
// the first is the variant's (PlayerTaskData::variant not 0). A pedal's
// target is (high - low) / divisor + base; its timer stops at the cap.
struct PlayerStepConstants {
    static constexpr std::uint32_t upright_reference = 0x80096248;  // vertical length the lateral axis is tested on
    static constexpr std::uint32_t yaw_rate = 0x8009624C;           // the yaw rate multiplier of a frame
    // The throttle and the brake.
    using Pedal = PedalConstants;
    static constexpr Pedal throttle = PedalConstants::at(0x80096250), brake = PedalConstants::at(0x80096270);
    static constexpr std::uint32_t both_target_variant = 0x80096290, both_target = 0x80096294;
    // The parts' angles: P0 and P1 from the timers, P2 and P3 from the stick.
    static constexpr std::uint32_t throttle_part_scale = 0x80096298, brake_part_scale = 0x8009629C;
    static constexpr std::uint32_t left_stick_scale = 0x800962A0, left_base = 0x800962A4, left_scale = 0x800962A8;
    static constexpr std::uint32_t right_stick_scale = 0x800962AC, right_base = 0x800962B0, right_scale = 0x800962B4;
    // Without throttle, brake or the third action, slow enough: the idle target.
    static constexpr std::uint32_t idle_below = 0x800962C0, idle_below_variant = 0x800962C4;
    static constexpr std::uint32_t idle_target_variant = 0x800962C8, idle_target = 0x800962CC;
    // The target's bounds and what replaces a target outside them.
    static constexpr std::uint32_t target_low = 0x800962D0, target_low_variant = 0x800962D4;
    static constexpr std::uint32_t target_low_set_variant = 0x800962D8, target_low_set = 0x800962DC;
    static constexpr std::uint32_t target_high = 0x800962E0, target_high_variant = 0x800962E4;
    static constexpr std::uint32_t target_high_set_variant = 0x800962E8, target_high_set = 0x800962EC;
    // The camera update's speed scale.
    static constexpr std::uint32_t camera_scale = 0x80096300, camera_scale_variant = 0x80096304;
    // Immediates of the code.
    static constexpr std::uint32_t camera_distance_bits = 0x3D400000;  // 0.046875, twice
    // Action masks of the player's binding entry: the camera's look-around
    // and distance masks are the same buttons.
    static constexpr std::uint32_t hold_sides_action = CameraGlobals::look_around_mask;
    static constexpr std::uint32_t throttle_action = CameraGlobals::distance_mask_a;
    static constexpr std::uint32_t brake_action = CameraGlobals::distance_mask_b;
    static constexpr std::uint32_t third_action = 0x18;
};

}  // namespace translated::records
