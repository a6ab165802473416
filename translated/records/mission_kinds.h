#pragma once
// What the routines every kind of player craft shares read and keep: the
// overlay's constants of the common set-up and of the voice guards, the
// per-channel mode words, and the aim target selection's group list and
// constants.
// address-check: overlay 0
#include <cstdint>

#include "records/addresses.h"
#include "records/object_state_record.h"

namespace translated::records {

// The overlay's floats the common routines read on every use.
struct KindCommonConstants {
    static constexpr std::uint32_t respawn_wait = 0x800967D4;        // float: the state timer of a re-set-up
    static constexpr std::uint32_t shot_parameter_option = 0x800967D8;  // float: with option_shot_parameter set
    static constexpr std::uint32_t shot_parameter = 0x800967DC;      // float: without it
    static constexpr std::uint32_t protection_start = 0x800967E0;    // float: with progress_start_protected
    static constexpr std::uint32_t guarded_voice_pause = 0x80096830;  // float: the pause after a guarded clip
    static constexpr std::uint32_t once_voice_pause = 0x80096834;     // float: the pause after a once-a-mission clip
    static constexpr std::uint32_t channel_threshold = 0x800969A8;    // float: a channel of mode 1 above it is busy
};

// Per channel 0..3 (a byte index): a mode word and a value float that other
// routines keep.
struct KindChannels {
    static constexpr std::uint32_t modes = 0x800FD870;   // s32 per channel
    static constexpr std::uint32_t values = 0x800FD880;  // float per channel
    static constexpr std::uint32_t count = 4;
    static constexpr std::uint32_t busy_mode = 1;
};

// The clip the voice routines never speak.
inline constexpr std::uint32_t kind_silent_clip = 0x28C;
// The clip spoken louder outside the mission of the other voice set.
inline constexpr std::uint32_t kind_loud_clip = 0x104;
inline constexpr std::uint32_t kind_voice_level = 0x73;
inline constexpr std::uint32_t kind_loud_voice_level = 0x78;

// Class codes whose set-up clears option_centring; the others set it.
inline constexpr std::uint32_t kind_class_uncentred_a = 3;
inline constexpr std::uint32_t kind_class_uncentred_b = 4;
// The bit of ProgressRecord::unlock_flag_word that picks the shot parameter.
inline constexpr std::uint32_t option_shot_parameter = 0x200;
// The bit of GamePlayState::flags_before_mission that starts an object
// protected.
inline constexpr std::uint32_t progress_start_protected = 0x10000;
// The first set-up's camera choice.
inline constexpr std::uint32_t kind_first_camera_choice = 2;

// The groups whose members a craft's weapon may aim at, u16 group numbers
// ended by 0xFFFF (game data), and the selection's constants.
struct AimTargetGroups {
    static constexpr std::uint32_t address = 0x800FB464;
    static constexpr std::uint32_t end_mark = 0xFFFF;
    static constexpr std::uint32_t near_scale = 0x80096AA8;   // float: x range, the nearest distance (exclusive)
    static constexpr std::uint32_t far_scale = 0x80096AAC;    // float: x range, the farthest distance (exclusive)
    static constexpr std::uint32_t score_base = 0x80096AB0;
    static constexpr std::uint32_t score_weight = 0x80096AB4;
    // A task with this flag is never a target.
    static constexpr std::uint32_t skipped_task_flag = 0x100;
    // The candidate's position block: its velocity.
    static constexpr std::uint32_t block_velocity = 0x24;
    // Side modes: only candidates level or below, level or above.
    static constexpr std::uint32_t side_below = 1;
    static constexpr std::uint32_t side_above = 2;
};

}  // namespace translated::records

namespace translated::records {

// The overlay's floats of the hit damage: the protection timer's armed value
// and its first step, the low-energy thresholds and the voice lines' pauses.
struct HitDamageConstants {
    static constexpr std::uint32_t protection_armed = 0x8009667C;  // float: a timer at exactly this is lowered once
    static constexpr std::uint32_t protection_step = 0x80096680;
    static constexpr std::uint32_t low_energy_share = 0x800966AC;  // float: classes 0 and 8
    static constexpr std::uint32_t low_energy_pause = 0x800966B0;  // address of the first low-energy line's pause
    static constexpr std::uint32_t first_line_pause = 0x800966B4;  // class 1's two lines
    static constexpr std::uint32_t second_line_pause = 0x800966B8;
    static constexpr std::uint32_t class_1_low_energy_share = 0x800966BC;
    static constexpr std::uint32_t class_1_low_energy_pause = 0x800966C0;
    static constexpr std::uint32_t warning_pause = 0x800966C4;     // the second low-energy line's
    static constexpr std::uint32_t class_line_pause = 0x800966C8;  // classes 2 and 5
    // The clip pairs: the first outside the mission of the second voice set,
    // the second in it.
    static constexpr std::uint32_t low_energy_clip = 626, warning_clip = 260;
    static constexpr std::uint32_t class_1_first = 290, class_1_first_second_set = 518;
    static constexpr std::uint32_t class_1_second = 291, class_1_second_second_set = 519;
    static constexpr std::uint32_t class_2_clip = 292, class_2_clip_second_set = 520;
    static constexpr std::uint32_t class_5_clip = 306;
};

// What the hit reaction reads: its sound, the class scales of its effect, the
// effects' sizes, and the strength's divisor and cap.
struct HitReactionConstants {
    static constexpr std::uint32_t sound_roll_off = 0x800967E4;  // float
    static constexpr std::uint32_t scale_light = 0x8009680C;     // classes 0, 2, 8
    static constexpr std::uint32_t scale_heavy = 0x80096810;     // classes 3, 4, 6
    static constexpr std::uint32_t scale_fast = 0x80096814;      // classes 1, 7
    static constexpr std::uint32_t scale_large = 0x80096818;     // class 5
    static constexpr std::uint32_t burst_size = 0x8009681C;      // hit codes 10, 11, 13
    static constexpr std::uint32_t puff_size = 0x80096820;       // hit code 12
    static constexpr std::uint32_t sparks_size = 0x80096824;     // any other code
    static constexpr std::uint32_t strength_divisor = 0x80096828;
    static constexpr std::uint32_t strength_cap = 0x8009682C;
    static constexpr std::uint32_t sound_distance_bits = 0x41C00000;  // 24.0
    static constexpr std::uint32_t sound_clip = 26, sound_volume = 127, sound_pan_range = 90;
    static constexpr std::uint32_t point_back_bits = 0xBDCCCCCD;  // -0.1: a tenth along the hit's direction
    static constexpr std::uint32_t sparks_rise_bits = 0x3CA3D70A;  // 0.02
    static constexpr std::uint32_t puff_code = 12;
    static constexpr std::uint32_t burst_codes[] = {10, 11, 13};
    // The notice to task group 15 of a hit: message 9 with this byte at +0x18.
    static constexpr std::uint32_t notice_group = 15;
    static constexpr std::uint32_t notice_message = 9;
    static constexpr std::uint32_t notice_code_offset = 0x18;
    static constexpr std::uint32_t notice_code = 11;
};

}  // namespace translated::records

namespace translated::records {

// The kind handlers, one per class of craft the player controls: each one's
// address, its three kind routines, the class its set-up gives, the size of
// its data block, its model's name, its craft effect set's descriptor, its
// ground drawable's two float parameters (image floats) and kind, and the
// order of the five steps of its end (V vibration, G child group and sound,
// D drawable, M model, R craft effects).
struct KindHandlerMember {
    std::uint32_t handler;
    std::uint32_t set_up, update, step;
    std::uint32_t class_code;
    std::uint32_t block_size;
    std::uint32_t model_name;
    std::uint32_t descriptor;
    std::uint32_t drawable_width, drawable_length, drawable_kind;
    // With bit 1 of GameProgress::second_flags (only 0x800AB5C8 has them):
    // other drawable parameters, and the model scaled when drawn.
    std::uint32_t option_width, option_length, option_kind;
    char release[6];
};

inline constexpr std::uint32_t kind_member_count = 8;
inline constexpr KindHandlerMember kind_handler_members[kind_member_count] = {
    {0x800AEBD0, 0x800AE2E0, 0x800AE514, 0x800AE8F4, 7, 0x08, 0x800970B4, 0x800FB630, 0x800970E8, 0x800970E8, 6, 0, 0, 0, "VGDMR"},
    {0x800AFE70, 0x800AF0F0, 0x800AF33C, 0x800AFB48, 8, 0x24, 0x800971C4, 0x800FB69C, 0x80097200, 0x80097204, 8, 0, 0, 0, "GVRDM"},
    {0x800A6AC4, 0x800A5950, 0x800A5C18, 0x800A65E4, 0, 0x28, 0x80096964, 0x800FB3AC, 0x800969A0, 0x800969A0, 2, 0, 0, 0, "VGRDM"},
    {0x800A87F0, 0x800A6F50, 0x800A71DC, 0x800A8020, 2, 0x4C, 0x80096AF8, 0x800FB45C, 0x80096B30, 0x80096B30, 0, 0, 0, 0, "GVDMR"},
    {0x800A9B08, 0x800A8C50, 0x800A8E50, 0x800A947C, 1, 0x18, 0x80096BF0, 0x800FB4CC, 0x80096C28, 0x80096C2C, 3, 0, 0, 0, "VGDMR"},
    {0x800AB5C8, 0x800AA080, 0x800AA2B0, 0x800AAFD0, 3, 0x30, 0x80096D50, 0x800FB55C, 0x80096D90, 0x80096D94, 1, 0x80096D88, 0x80096D8C, 11, "VGDMR"},
    {0x800ACEC8, 0x800ABA80, 0x800ABCB0, 0x800ACCA0, 5, 0xC4, 0x80096EA4, 0x800FB580, 0x80096EE0, 0x80096EE0, 5, 0, 0, 0, "GVDMR"},
    {0x800ADEB0, 0x800AD3D0, 0x800AD60C, 0x800ADB98, 6, 0x18, 0x80096FC0, 0x800FB5AC, 0x80097000, 0x80097000, 7, 0, 0, 0, "GVDMR"},
};

// What the kind handlers share: the messages they serve, the flag that holds
// them, the option bit of the drawable and the draw-time scale, the children
// they make, and the groups they join.
struct KindHandlerConstants {
    static constexpr std::uint32_t held_flag = 0x4;        // of mission_flags: only the end is served
    static constexpr std::uint32_t unscaled_flag = 0x1;    // of mission_flags: 0x800AB5C8 draws unscaled
    static constexpr std::uint32_t option_bit = 0x2;       // of GameProgress::second_flags
    static constexpr std::uint32_t draw_scale = 0x80096D9C;  // float: 0x800AB5C8's uniform scale
    static constexpr std::uint32_t last_message = 12;
    static constexpr std::uint32_t reset_message = 12;
    static constexpr std::uint32_t child_flags = 1, child_priority = 100;
    static constexpr std::uint32_t model_child_handler = 0x8004BA80;  // func_8004BA80: attaches to the task's model
    static constexpr std::uint32_t run_group = 1;
    static constexpr std::uint32_t blocker_group = 14;
    static constexpr std::uint32_t reset_flags = 0x40;
    // 0x800A9B08's secondary weapon channel at its set-up.
    static constexpr std::uint32_t weapon_channel = 1, weapon_first = 1, weapon_second = 0xFF, weapon_third = 0;
    static constexpr std::uint32_t weapon_member = 0x800A9B08;
    static constexpr std::uint32_t scaled_member = 0x800AB5C8;
};

}  // namespace translated::records

namespace translated::records {

// A handling constant a kind's set-up copies: the object state field
// (ObjectStateRecord) and the image float it takes.
struct KindStateConstant {
    std::uint32_t field, constant;
};

// What the kinds' shared frame steps use: the engine sound's entry of the
// craft effect set and its two requests, and the trigger of a secondary
// channel (the buttons' and the mask's low bytes).
struct KindFrameConstants {
    static constexpr std::uint32_t engine_entry = 0;
    static constexpr std::uint32_t engine_idle = 0, engine_running = 1;
    static constexpr std::uint32_t engine_start_bits = 0x00000000, engine_release_bits = 0x3F000000;  // 0.0, 0.5
    static constexpr std::uint32_t low_byte = 1;  // of a big-endian u16
    static constexpr std::uint32_t active_flag = 0x1;  // of camera_flags: the player has control
    static constexpr std::uint32_t option_energy_bit = 0x40;  // of GameProgress::second_flags: the option energy
};

// The floats a kind's set-up clears (the gun side, a u16, is cleared on its
// own).
inline constexpr std::uint32_t kind_cleared_float_count = 8;
inline constexpr std::uint32_t kind_cleared_floats[kind_cleared_float_count] = {
    ObjectStateRecord::attitude_step, ObjectStateRecord::attitude_step + 4, ObjectStateRecord::attitude_step + 8,
    ObjectStateRecord::cleared_value, ObjectStateRecord::spin_a, ObjectStateRecord::spin_b,
    ObjectStateRecord::refire_timer, ObjectStateRecord::handling_e,
};

// The throttle of the kinds whose limits scale with K: the image floats of
// K's two values, the decelerate step, the floor (times K), the analog gain,
// the cruise threshold (times K its top) and step, the cap (times K), the
// camera's speed scale base + (speed - offset K) / (span K) and distance;
// and whether it makes the engine sound's requests.
struct ScaledThrottle {
    std::uint32_t first_scale, active_scale;
    std::uint32_t decelerate_step, lowest_factor, analog_gain, cruise_factor, cruise_step, highest_factor;
    std::uint32_t camera_offset, camera_span, camera_base, camera_distance;
    bool engine_sound;
    // Whether the cruise's test, like its top, is times K.
    bool scaled_cruise_test = false;
};

// What every such kind's block starts with.
struct ScaledThrottleBlock {
    static constexpr std::uint32_t object_index = 0x0;  // s32
    static constexpr std::uint32_t speed_scale = 0x4;   // float K
};

// The kind of handler 0x800AEBD0 (class 7): its 8-byte block, the constants
// of its set-up, throttle, shots and camera, and its shot's message.
struct Kind7Block {
    static constexpr std::uint32_t object_index = ScaledThrottleBlock::object_index;  // s32
    static constexpr std::uint32_t speed_scale = ScaledThrottleBlock::speed_scale;    // float K
    static constexpr std::uint32_t size = 0x8;
};

struct Kind7Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 7;
    static constexpr std::uint32_t energy = 0x8009701C, energy_option = 0x80097020;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80097024}, {S::target_speed, 0x80097024}, {S::speed_rise, 0x80097028},
        {S::speed_fall, 0x8009702C}, {S::rate_multiplier, 0x80097030}, {S::roll_response, 0x80097034},
        {S::handling_a, 0x80097038}, {S::ceiling, 0x8009703C}, {S::roll_rate, 0x80097040},
        {S::pitch_rate, 0x80097044}, {S::yaw_rate, 0x80097048}, {S::bank_limit, 0x8009704C},
        {S::pitch_limit, 0x80097050}, {S::dead_zone_x, 0x8009702C}, {S::dead_zone_y, 0x8009702C},
        {S::pitch_levelling, 0x80097054}, {S::roll_levelling, 0x80097034}, {S::spin_a_gain, 0x80097058},
        {S::spin_a_decay, 0x8009703C}, {S::handling_c, 0x8009704C}, {S::spin_b_gain, 0x8009703C},
        {S::spin_b_decay, 0x80097060}, {S::handling_d, 0x80097064}, {S::refire_interval, 0x80097068},
        {S::twin_refire_interval, 0x8009706C}, {S::handling_f, 0x80097070},
    };
    static constexpr std::uint32_t first_scale = 0x8009705C, active_scale = 0x80097090;
    static constexpr std::uint32_t decelerate_step = 0x80097078;
    static constexpr std::uint32_t lowest_factor = 0x8009707C;   // times K
    static constexpr std::uint32_t analog_gain = 0x80097080;
    static constexpr std::uint32_t cruise_factor = 0x80097084;   // below it (and times K, the cruise's top)
    static constexpr std::uint32_t cruise_step = 0x80097088;
    static constexpr std::uint32_t highest_factor = 0x8009708C;  // times K
    // The camera's speed scale: base + (speed - offset K) / (span K).
    static constexpr std::uint32_t camera_offset = 0x80097094, camera_span = 0x80097098, camera_base = 0x800970A0;
    static constexpr std::uint32_t camera_distance = 0x8009709C;
    static constexpr ScaledThrottle throttle = {first_scale, active_scale, decelerate_step, lowest_factor, analog_gain,
                                                cruise_factor, cruise_step, highest_factor, camera_offset, camera_span,
                                                camera_base, camera_distance, true};
    static constexpr std::uint32_t part_name = 0x800970A4;  // the two muzzle parts, occurrence = side
    static constexpr std::uint32_t shot_descriptor = 0x800FB638;
    static constexpr std::uint32_t shot_speed = 0x800970A8;
    static constexpr std::uint32_t shot_strength = 0x800970AC;  // the message-10 record's value
    static constexpr std::uint32_t shot_sound_rolloff = 0x800970B0;
    static constexpr std::uint32_t shot_type = 0, shot_light = 1;
    static constexpr std::uint32_t shot_message = 10;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t sound = 48, sound_volume = 100, sound_pan = 50;
    static constexpr std::uint32_t selector_count = 4;
    // The spare shot routine's own speed, strength and sound rolloff.
    static constexpr std::uint32_t spare_shot_speed = 0x800970F0, spare_shot_strength = 0x800970F4, spare_shot_rolloff = 0x800970F8;
};

}  // namespace translated::records

namespace translated::records {

// The kind of handler 0x800A9B08 (class 1): its 24-byte block (the turret's
// target and yaw, its node) and the constants of its set-up.
struct Kind1Block {
    static constexpr std::uint32_t object_index = 0x00;  // s32
    static constexpr std::uint32_t target = 0x04;        // u16, 0xFFFF none
    static constexpr std::uint32_t yaw_goal = 0x08;      // float
    static constexpr std::uint32_t yaw = 0x0C;           // float
    static constexpr std::uint32_t turret_rest = 0x10;   // u32: the turret node's rest record
    static constexpr std::uint32_t turret_node = 0x14;   // u32: ModelNode, 0 when the model lacks it
    static constexpr std::uint32_t size = 0x18;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

struct Kind1Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 1;
    static constexpr std::uint32_t energy = 0x80096B54, energy_option = 0x80096B58;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096B60}, {S::target_speed, 0x80096B60}, {S::speed_rise, 0x80096B5C},
        {S::speed_fall, 0x80096B64}, {S::rate_multiplier, 0x80096B68}, {S::roll_response, 0x80096B6C},
        {S::roll_levelling, 0x80096B6C}, {S::handling_a, 0x80096B70}, {S::ceiling, 0x80096B74},
        {S::spin_a_gain, 0x80096B74}, {S::roll_rate, 0x80096B78}, {S::pitch_rate, 0x80096B7C},
        {S::yaw_rate, 0x80096B80}, {S::bank_limit, 0x80096B80}, {S::pitch_limit, 0x80096B84},
        {S::dead_zone_x, 0x80096B98}, {S::dead_zone_y, 0x80096B9C}, {S::pitch_levelling, 0x80096B88},
        {S::spin_a_decay, 0x80096B8C}, {S::spin_b_gain, 0x80096B8C}, {S::spin_b_decay, 0x80096B8C},
        {S::handling_c, 0x80096B90}, {S::handling_d, 0x80096B90}, {S::refire_interval, 0x80096B94},
        {S::handling_f, 0x80096B94}, {S::twin_refire_interval, 0x80096BA0},
    };
    static constexpr std::uint32_t turret_name = 0x80096B48;
    static constexpr std::uint32_t decelerate_step = 0x80096BA4, lowest_target = 0x80096BA8;
    static constexpr std::uint32_t accelerate_step = 0x80096BAC, highest_target = 0x80096BB0;
    // The per-player camera update's gain and its two distances.
    static constexpr std::uint32_t camera_gain = 0x80096BB4, camera_distance = 0x80096BB8;
    // The cannon: two muzzle parts (occurrence = side), moved by the side's
    // offset in the cockpit view; the shot's speed by fire mode, its sound.
    static constexpr std::uint32_t cannon_name = 0x80096BBC;
    static constexpr std::uint32_t cannon_offsets = 0x800FB4D4, cannon_offset_size = 12;  // 3 floats per side
    static constexpr std::uint32_t shot_descriptor = 0x800FB4A0;
    static constexpr std::uint32_t twin_shot_speed = 0x80096BE0, single_shot_speed = 0x80096BE4;
    static constexpr std::uint32_t spare_shot_speed = 0x80096C34;  // the spare cannon shot's
    static constexpr std::uint32_t shot_type = 0, shot_light = 1;
    static constexpr std::uint32_t twin_mode = 1;
    static constexpr std::uint32_t twin_bit = 0x2;  // of the gun side word: flips with every twin shot
    static constexpr std::uint32_t shot_sound_rolloff = 0x80096BE8;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t sound = 1, sound_volume = 90, sound_pan = 40;
    // Secondary channel 0's launch in the cockpit view holds the view
    // model's drawing back this long; channel 1's launch word.
    static constexpr std::uint32_t cockpit_launch_hold = 0x80096BEC;
    static constexpr std::uint32_t second_channel_word = 1;
    // The turret: its target search, its muzzle, its angles and their rates.
    static constexpr std::uint32_t turret_range_bits = 0x41300000;  // 11.0
    static constexpr std::uint32_t turret_cosine = 0x80096BC8, turret_shot_speed = 0x80096BCC;
    static constexpr std::uint32_t turret_muzzle_name = 0x80096BC0, turret_muzzle_offset = 0x800FB4F8;
    static constexpr std::uint32_t yaw_reference = 0x800FB4EC;  // 3 floats
    static constexpr std::uint32_t angle_scale = 0x80096BD0, pitch_limit = 0x80096BD4;
    static constexpr std::uint32_t yaw_rise = 0x80096BD8, yaw_fall = 0x80096BDC;  // per unit of dt
};

// The kind of handler 0x800AB5C8 (class 3), the craft with the boost, the
// heat meter and the spinning twin barrels: its 48-byte block and the
// constants of its set-up.
struct Kind3Block {
    static constexpr std::uint32_t object_index = 0x00;  // s32
    static constexpr std::uint32_t flap_rest = 0x04;     // 2 u32: the flap nodes' rest records
    static constexpr std::uint32_t flap_node = 0x0C;     // 2 u32: ModelNode, 0 when the model lacks it
    static constexpr std::uint32_t spin = 0x14;          // float: the twin barrels' angle
    static constexpr std::uint32_t heat = 0x18;          // float
    static constexpr std::uint32_t overheated = 0x1C;    // byte
    static constexpr std::uint32_t fire_blocked = 0x1D;  // byte: until the fire button is let go
    static constexpr std::uint32_t shot_counter = 0x1E;  // byte: the twin shots, wrapping at 256
    static constexpr std::uint32_t target = 0x20;        // u16, 0xFFFF none
    static constexpr std::uint32_t aim = 0x24;           // 3 floats: the locked target's aim point
    static constexpr std::uint32_t size = 0x30;
    static constexpr std::uint32_t flap_count = 2;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

struct Kind3Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 3;
    static constexpr std::uint32_t energy = 0x80096C64, energy_option = 0x80096C68;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096C70}, {S::target_speed, 0x80096C70}, {S::speed_rise, 0x80096C6C},
        {S::speed_fall, 0x80096C74}, {S::rate_multiplier, 0x80096C78}, {S::roll_response, 0x80096C7C},
        {S::handling_a, 0x80096C80}, {S::ceiling, 0x80096C84}, {S::spin_a_gain, 0x80096C84},
        {S::roll_rate, 0x80096C88}, {S::pitch_rate, 0x80096C8C}, {S::yaw_rate, 0x80096C90},
        {S::handling_d, 0x80096C90}, {S::bank_limit, 0x80096C94}, {S::pitch_limit, 0x80096C98},
        {S::dead_zone_x, 0x80096CA0}, {S::dead_zone_y, 0x80096CA0}, {S::pitch_levelling, 0x80096CA8},
        {S::roll_levelling, 0x80096CAC}, {S::spin_a_decay, 0x80096C9C}, {S::spin_b_gain, 0x80096C9C},
        {S::handling_c, 0x80096CB0}, {S::spin_b_decay, 0x80096CB4}, {S::refire_interval, 0x80096CA4},
        {S::handling_f, 0x80096CA4}, {S::twin_refire_interval, 0x80096CB8},
    };
    static constexpr std::uint32_t flap_names[Kind3Block::flap_count] = {0x80096C4C, 0x80096C58};
    // The throttle: the brake's step and the yaw rate multiplier with it,
    // without it and during a boost; the floor, the accelerate step, the
    // cruise (below its top, by its step), the cap.
    static constexpr std::uint32_t decelerate_step = 0x80096CC0;
    static constexpr std::uint32_t braking_yaw = 0x80096CC4, plain_yaw = 0x80096CC8, boost_yaw = 0x80096CCC;
    static constexpr std::uint32_t lowest_target = 0x80096CD0, accelerate_step = 0x80096CD4;
    static constexpr std::uint32_t cruise_top = 0x80096CD8, cruise_step = 0x80096CDC, highest_target = 0x80096CE0;
    // The boost: the target speed while the timer is above boost_speed
    // (the same float), the limit after it, the timer's start; its two
    // sounds at a point ahead of the craft.
    static constexpr std::uint32_t boost_speed = 0x80096CE4, boost_limit = 0x80096CE8, boost_time = 0x80096CEC;
    static constexpr std::uint32_t boost_sound_ahead = 0x80096CF0, boost_sound_distance = 0x80096CF4;
    static constexpr std::uint32_t boost_sound = 36, boost_sound_volume = 120, boost_sound_count = 2;
    static constexpr std::uint32_t boost_clip[2] = {527, 299}, boost_held_clip[2] = {532, 304};
    static constexpr std::uint32_t boost_voice_flags = 9, boost_vibration = 8;
    static constexpr std::uint32_t boost_request_mode = 2;
    static constexpr std::uint32_t boost_request_bits = 0x412CCCCC;  // 10.799999: one unit in the last place below 10.8
    // The per-player camera update's distances (0.375) and gain.
    static constexpr std::uint32_t camera_distance_bits = 0x3EC00000, camera_gain = 0x80096CF8;
    // The flaps turn about x by these times the stick's x.
    static constexpr std::uint32_t flap_factors[Kind3Block::flap_count] = {0x80096CFC, 0x80096D00};
    // The shot: the barrels' muzzle part (occurrence = barrel), moved by
    // the barrel's offset in the cockpit view; in twin mode the muzzle
    // swings about its forward by the spin angle, this far out along up.
    static constexpr std::uint32_t muzzle_name = 0x80096D04;
    static constexpr std::uint32_t cockpit_offsets = 0x800FB564, cockpit_offset_size = 12;  // 3 floats per barrel
    static constexpr std::uint32_t spin_radius = 0x80096D08;
    // The aim assist: the share of the angle, and the factor outside the
    // cockpit view and in it by fire mode (twin, single).
    static constexpr std::uint32_t assist_share = 0x80096D0C, assist_outside = 0x80096D10;
    static constexpr std::uint32_t assist_cockpit_twin = 0x80096D14, assist_cockpit_single = 0x80096D18;
    static constexpr std::uint32_t shot_descriptor = 0x800FB510, shot_speed = 0x80096D1C;
    static constexpr std::uint32_t shot_type = 0;
    static constexpr std::uint32_t twin_mode = 1;
    // The heat: twin fire heats by dt times overheat_heat and overheats
    // past that same value; fire is allowed again below the mode's
    // threshold, and cools by the mode's rate while held overheated, or
    // by release_cooling once the button is let go.
    static constexpr std::uint32_t twin_threshold = 0x80096D20, single_threshold = 0x80096D38;
    static constexpr std::uint32_t overheat_heat = 0x80096D2C;
    static constexpr std::uint32_t twin_cooling = 0x80096D34, single_cooling = 0x80096D40, release_cooling = 0x80096D44;
    // The barrels' spin per unit of dt and the angle it wraps at.
    static constexpr std::uint32_t spin_rate = 0x80096D24, spin_wrap = 0x80096D28;
    static constexpr std::uint32_t tracer_every = 6;  // twin shots: one tracer per this many
    static constexpr std::uint32_t twin_sound_rolloff = 0x80096D30, single_sound_rolloff = 0x80096D3C;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t sound = 1, sound_volume = 90, sound_pan = 40;
    // The voice clips (the first of each pair in the mission of the second
    // voice set) and their routines' second arguments.
    static constexpr std::uint32_t overheat_clips[2][2] = {{530, 302}, {531, 303}};
    static constexpr std::uint32_t blocked_clip[2] = {529, 301}, twin_mode_clip[2] = {528, 300};
    static constexpr std::uint32_t fire_voice_flags = 1, mode_voice_flags = 9;
    // The target lock of every frame.
    static constexpr std::uint32_t aim_range_bits = 0x41200000;  // 10.0
    static constexpr std::uint32_t aim_cosine = 0x80096D48, aim_shot_speed = 0x80096D4C;
};

// The kind of handler 0x800ACEC8 (class 5), the craft with paired shots and
// two turrets, one below (ventral, turret 0) and one above (dorsal, 1),
// each a yaw node and a pitch node.
struct Kind5Block {
    static constexpr std::uint32_t object_index = ScaledThrottleBlock::object_index;  // s32
    static constexpr std::uint32_t speed_scale = ScaledThrottleBlock::speed_scale;    // float K
    // The four turret nodes in the order ventral yaw, ventral pitch, dorsal
    // yaw, dorsal pitch: their rest records and nodes (0 when the model
    // lacks one).
    static constexpr std::uint32_t rest = 0x08;     // 4 u32 ModelTreeNode
    static constexpr std::uint32_t node = 0x18;     // 4 u32 ModelNode
    static constexpr std::uint32_t target = 0x28;   // 2 u16, 0xFFFF none
    static constexpr std::uint32_t ancestors = 0x2C;  // 2 4x3 matrices: the product of each yaw node's parents
    static constexpr std::uint32_t pivot = 0x8C;    // 2 x 3 floats: each yaw node's pivot
    static constexpr std::uint32_t yaw_goal = 0xA4;    // 2 floats
    static constexpr std::uint32_t yaw = 0xAC;         // 2 floats
    static constexpr std::uint32_t pitch_goal = 0xB4;  // 2 floats
    static constexpr std::uint32_t pitch = 0xBC;       // 2 floats
    static constexpr std::uint32_t size = 0xC4;
    static constexpr std::uint32_t node_count = 4, turret_count = 2;
    static constexpr std::uint32_t matrix_size = 48, pivot_size = 12;
    static constexpr std::uint32_t no_target = 0xFFFF;
    // Turret t's yaw node is node 2t, its pitch node 2t + 1.
    static constexpr std::uint32_t yaw_node(std::uint32_t t) { return 2 * t; }
};

struct Kind5Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 5;
    static constexpr std::uint32_t energy = 0x80096DA0, energy_option = 0x80096DA4;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096DA8}, {S::target_speed, 0x80096DA8}, {S::speed_rise, 0x80096DAC},
        {S::speed_fall, 0x80096DB0}, {S::rate_multiplier, 0x80096DB4}, {S::roll_response, 0x80096DB8},
        {S::roll_levelling, 0x80096DB8}, {S::handling_a, 0x80096DBC}, {S::ceiling, 0x80096DC0},
        {S::spin_a_decay, 0x80096DC0}, {S::spin_b_gain, 0x80096DC0}, {S::roll_rate, 0x80096DC4},
        {S::pitch_rate, 0x80096DC8}, {S::yaw_rate, 0x80096DCC}, {S::handling_d, 0x80096DCC},
        {S::bank_limit, 0x80096DD0}, {S::handling_c, 0x80096DD0}, {S::pitch_limit, 0x80096DD4},
        {S::dead_zone_x, 0x80096DDC}, {S::dead_zone_y, 0x80096DDC}, {S::refire_interval, 0x80096DDC},
        {S::handling_f, 0x80096DDC}, {S::pitch_levelling, 0x80096DD8}, {S::spin_a_gain, 0x80096DE4},
        {S::spin_b_decay, 0x80096DE8}, {S::twin_refire_interval, 0x80096DEC},
    };
    // The throttle, its cruise test scaled by K as its top is.
    static constexpr ScaledThrottle throttle = {0x80096DE0, 0x80096E0C, 0x80096DF4, 0x80096DF8, 0x80096DFC,
                                                0x80096E00, 0x80096E04, 0x80096E08, 0x80096E10, 0x80096E14,
                                                0x80096E1C, 0x80096E18, true, true};
    // The turret nodes' names, in the block's order.
    static constexpr std::uint32_t node_names[Kind5Block::node_count] = {0x80096E30, 0x80096E3C, 0x80096E48, 0x80096E54};
    // The paired shot: the two sides' muzzle part names (a table of two
    // pointers), each side's occurrences 0 and 1 fired together.
    static constexpr std::uint32_t side_names = 0x800FB588, side_count = 2;
    static constexpr std::uint32_t shot_descriptor = 0x800FB590, shot_speed = 0x80096E28;
    static constexpr std::uint32_t shot_type = 0, shot_light = 1;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t sound_rolloff = 0x80096E2C;
    static constexpr std::uint32_t sound = 46, sound_volume = 110, sound_pan = 60;
    static constexpr std::uint32_t shot_clip[2] = {652, 307};  // the first in the mission of the second voice set
    static constexpr std::uint32_t shot_voice_flags = 9;
    static constexpr std::uint32_t weapon_modes = 4;
    // The turrets' target search (side mode t + 1) and aim.
    static constexpr std::uint32_t turret_range_bits = 0x41900000;  // 18.0
    static constexpr std::uint32_t turret_cosine = 0x80096E68, turret_shot_speed = 0x80096E6C;
    static constexpr std::uint32_t yaw_scale = 0x80096E70, pitch_scale = 0x80096E74;
    // The angles wrap at this; the yaw and the pitch each snap to the goal
    // within a double threshold, else step toward it, the way a
    // comparison pair chooses.
    static constexpr std::uint32_t wrap = 0x80096E60, rising_rate = 0x80096E64;
    static constexpr std::uint32_t yaw_snap = 0x80096E78, yaw_rise_within = 0x80096E80, yaw_fall_beyond = 0x80096E84;
    static constexpr std::uint32_t yaw_other_rate = 0x80096E88;
    static constexpr std::uint32_t pitch_snap = 0x80096E90, pitch_rise_within = 0x80096E98, pitch_fall_beyond = 0x80096E9C;
    static constexpr std::uint32_t pitch_other_rate = 0x80096EA0;
};

}  // namespace translated::records

namespace translated::records {

// The kind of handler 0x800ADEB0 (class 6): its 24-byte block (K, the held
// target and its aim point), the constants of its set-up, throttle, three
// fire modes over four guns and its shots' turn toward the target.
struct Kind6Block {
    static constexpr std::uint32_t object_index = ScaledThrottleBlock::object_index;  // s32
    static constexpr std::uint32_t speed_scale = ScaledThrottleBlock::speed_scale;    // float K
    static constexpr std::uint32_t target = 0x08;     // u16, 0xFFFF none
    static constexpr std::uint32_t aim_point = 0x0C;  // 3 floats
    static constexpr std::uint32_t size = 0x18;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

struct Kind6Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 6;
    static constexpr std::uint32_t energy = 0x80096F10, energy_option = 0x80096F14;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096F18}, {S::target_speed, 0x80096F18}, {S::speed_rise, 0x80096F1C},
        {S::speed_fall, 0x80096F20}, {S::rate_multiplier, 0x80096F24}, {S::roll_response, 0x80096F28},
        {S::handling_a, 0x80096F2C}, {S::ceiling, 0x80096F30}, {S::roll_rate, 0x80096F34},
        {S::pitch_rate, 0x80096F38}, {S::yaw_rate, 0x80096F3C}, {S::bank_limit, 0x80096F40},
        {S::pitch_limit, 0x80096F44}, {S::dead_zone_x, 0x80096F4C}, {S::dead_zone_y, 0x80096F4C},
        {S::pitch_levelling, 0x80096F48}, {S::roll_levelling, 0x80096F28}, {S::spin_a_gain, 0x80096F54},
        {S::spin_a_decay, 0x80096F30}, {S::handling_c, 0x80096F40}, {S::spin_b_gain, 0x80096F30},
        {S::spin_b_decay, 0x80096F58}, {S::handling_d, 0x80096F3C}, {S::refire_interval, 0x80096F5C},
        {S::twin_refire_interval, 0x80096F60}, {S::handling_f, 0x80096F64},
    };
    static constexpr ScaledThrottle throttle = {0x80096F50, 0x80096F84, 0x80096F6C, 0x80096F70, 0x80096F74, 0x80096F78,
                                                0x80096F7C, 0x80096F80, 0x80096F88, 0x80096F88, 0x80096F90, 0x80096F8C,
                                                false};
    // Fire modes: one gun in turn, pairs 0-1 and 2-3, all four.
    static constexpr std::uint32_t mode_pairs = 1, mode_all = 2, mode_count = 3;
    static constexpr std::uint32_t gun_count = 4;
    static constexpr std::uint32_t all_guns_interval_scale = 0x80096FB0;  // double: mode 2's interval factor
    // The target selection: its range and the image floats of its cosine
    // and shot speed.
    static constexpr std::uint32_t aim_range_bits = 0x41000000;  // 8.0
    static constexpr std::uint32_t aim_cosine = 0x80096FB8, aim_shot_speed = 0x80096FBC;
    // The muzzle parts (guns 0-1 and 2-3, occurrence by bit 0 of the gun)
    // and, in the cockpit camera, each gun's offset and the turn's factors.
    static constexpr std::uint32_t low_guns_name = 0x80096F98, high_guns_name = 0x80096F94;
    static constexpr std::uint32_t cockpit_offsets = 0x800FB5B4;  // 3 floats per gun
    static constexpr std::uint32_t turn_share = 0x80096F9C, turn_gain = 0x80096FA0;
    static constexpr std::uint32_t shot_descriptor = 0x800FB5A0;
    static constexpr std::uint32_t shot_type = 2, shot_light = 1;
    static constexpr std::uint32_t shot_speed = 0x80096FA4, shot_sound_rolloff = 0x80096FA8;
    static constexpr std::uint32_t sound_distance_bits = 0x41700000;  // 15.0
    static constexpr std::uint32_t sound = 10, sound_volume = 110, sound_pan = 60;
};

}  // namespace translated::records

namespace translated::records {

// The kind of handler 0x800A87F0 (class 2): its 0x4C-byte block (four
// control surfaces and two gun nodes with their rest records, the held
// target, the guns' elevation and its goal, the side guns' angles and the
// next secondary launch's side), and the constants of its set-up, digital
// throttle, surfaces, shots and aim.
struct Kind2Block {
    static constexpr std::uint32_t object_index = 0x00;  // s32
    static constexpr std::uint32_t surface_1_rest = 0x04, surface_3_rest = 0x08;
    static constexpr std::uint32_t surface_1_node = 0x0C, surface_3_node = 0x10;
    static constexpr std::uint32_t surface_2_rest = 0x14, surface_4_rest = 0x18;
    static constexpr std::uint32_t surface_2_node = 0x1C, surface_4_node = 0x20;
    static constexpr std::uint32_t gun_1_rest = 0x24, gun_2_rest = 0x28;
    static constexpr std::uint32_t gun_1_node = 0x2C, gun_2_node = 0x30;
    static constexpr std::uint32_t target = 0x34;          // u16, 0xFFFF none
    static constexpr std::uint32_t elevation = 0x38;       // float, degrees
    static constexpr std::uint32_t elevation_goal = 0x3C;  // float
    static constexpr std::uint32_t even_side_angle = 0x40, odd_side_angle = 0x44;  // float
    static constexpr std::uint32_t launch_side = 0x48;     // byte
    static constexpr std::uint32_t size = 0x4C;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

// A moving node of the class-2 model: its part name, its node and rest
// words in the block, and for a control surface the two factors of its
// angle (outer × (inner × stick x)).
struct Kind2Node {
    std::uint32_t name, node, rest;
    std::uint32_t outer, inner;
};

struct Kind2Constants {
    using S = ObjectStateRecord;
    using B = Kind2Block;
    static constexpr std::uint32_t class_code = 2;
    static constexpr std::uint32_t energy = 0x80096A08, energy_option = 0x80096A0C;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096A14}, {S::target_speed, 0x80096A14}, {S::speed_rise, 0x80096A10},
        {S::speed_fall, 0x80096A18}, {S::rate_multiplier, 0x80096A1C}, {S::roll_response, 0x80096A20},
        {S::handling_a, 0x80096A24}, {S::ceiling, 0x80096A28}, {S::roll_rate, 0x80096A2C},
        {S::pitch_rate, 0x80096A30}, {S::yaw_rate, 0x80096A34}, {S::bank_limit, 0x80096A38},
        {S::pitch_limit, 0x80096A3C}, {S::dead_zone_x, 0x80096A48}, {S::dead_zone_y, 0x80096A48},
        {S::pitch_levelling, 0x80096A40}, {S::roll_levelling, 0x80096A44}, {S::spin_a_gain, 0x80096A4C},
        {S::spin_a_decay, 0x80096A28}, {S::handling_c, 0x80096A54}, {S::spin_b_gain, 0x80096A28},
        {S::spin_b_decay, 0x80096A58}, {S::handling_d, 0x80096A5C}, {S::refire_interval, 0x80096A48},
        {S::twin_refire_interval, 0x80096A50}, {S::handling_f, 0x80096A48},
    };
    // The six nodes in the set-up's order of lookup; the surfaces in the
    // update's order of posing.
    static constexpr Kind2Node surfaces[] = {
        {0x800969C8, B::surface_1_node, B::surface_1_rest, 0x80096A8C, 0x80096A88},
        {0x800969E0, B::surface_2_node, B::surface_2_rest, 0x80096A94, 0x80096A90},
        {0x800969D4, B::surface_3_node, B::surface_3_rest, 0x80096A9C, 0x80096A98},
        {0x800969E8, B::surface_4_node, B::surface_4_rest, 0x80096AA4, 0x80096AA0},
    };
    static constexpr Kind2Node nodes[] = {
        surfaces[0], surfaces[2], surfaces[1], surfaces[3],
        {0x800969F0, B::gun_1_node, B::gun_1_rest, 0, 0},
        {0x800969FC, B::gun_2_node, B::gun_2_rest, 0, 0},
    };
    // The throttle: fixed steps, the brake's floor, the cruise's top, the cap.
    static constexpr std::uint32_t brake_step = 0x80096A60, lowest_target = 0x80096A64;
    static constexpr std::uint32_t throttle_step = 0x80096A68;
    static constexpr std::uint32_t cruise_top = 0x80096A6C, cruise_step = 0x80096A70;
    static constexpr std::uint32_t highest_target = 0x80096A74;
    // The camera's speed scale: base + (speed - offset) / span.
    static constexpr std::uint32_t camera_distance = 0x80096A78, camera_offset = 0x80096A7C, camera_base = 0x80096A80,
                                   camera_span = 0x80096A84;
    // Shots: the muzzle parts (even side, odd side), the cockpit camera's
    // muzzle offsets and the side guns' deflection.
    static constexpr std::uint32_t even_muzzle_name = 0x80096ABC, odd_muzzle_name = 0x80096AB8;
    static constexpr std::uint32_t cockpit_offsets = 0x800FB470;  // 3 floats per side
    static constexpr std::uint32_t gun_forward_shift = 0x800FB478;  // float: the side-0 offset's third
    static constexpr std::uint32_t odd_deflection_limit = 0x80096AC0;   // side 1 deflects in (0, it)
    static constexpr std::uint32_t even_deflection_limit = 0x80096AC4;  // side 0 deflects in (it, 0)
    static constexpr std::uint32_t deflection_gain = 0x80096AC8;
    static constexpr std::uint32_t shot_descriptor = 0x800FB3F0;
    static constexpr std::uint32_t shot_type = 0, shot_light = 1;
    static constexpr std::uint32_t shot_speed = 0x80096ACC;
    static constexpr std::uint32_t twin_sound_distance = 0x80096AD0, twin_sound_rolloff = 0x80096AD4;
    static constexpr std::uint32_t single_sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t single_sound_rolloff = 0x80096AD8;
    static constexpr std::uint32_t sound = 1, sound_volume = 90, sound_pan = 40;
    static constexpr std::uint32_t twin_mode = 1;
    // The aim: range 10.0, side mode 0; the gun angles' offsets, reference
    // vectors and scale; the elevation's rates.
    static constexpr std::uint32_t aim_range_bits = 0x41200000;
    static constexpr std::uint32_t aim_cosine = 0x80096ADC, aim_shot_speed = 0x80096AE0, aim_side_mode = 0;
    static constexpr std::uint32_t even_gun_offset = 0x80096AE4, odd_gun_offset = 0x80096AEC;
    static constexpr std::uint32_t angle_scale = 0x80096AE8;
    static constexpr std::uint32_t side_reference = 0x800FB494, elevation_reference = 0x800FB488;  // 3 floats each
    static constexpr std::uint32_t elevation_rise = 0x80096AF0, elevation_fall = 0x80096AF4;
};

}  // namespace translated::records

namespace translated::records {

// The kind of handler 0x800AFE70 (class 8): its 0x24-byte block (the next
// secondary launch's side, the held target and its aim point, two stick
// nodes with their rest records), and the constants of its set-up, analogue
// throttle, nodes, shots and aim.
struct Kind8Block {
    static constexpr std::uint32_t object_index = 0x00;  // s32
    static constexpr std::uint32_t launch_side = 0x04;   // byte
    static constexpr std::uint32_t target = 0x06;        // u16, 0xFFFF none
    static constexpr std::uint32_t aim_point = 0x08;     // 3 floats
    static constexpr std::uint32_t node_1_rest = 0x14, node_2_rest = 0x18;
    static constexpr std::uint32_t node_1 = 0x1C, node_2 = 0x20;
    static constexpr std::uint32_t size = 0x24;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

// A stick node of the class-8 model: its part name, its node and rest words
// in the block, and the factor of stick x that gives its turn about x.
struct Kind8Node {
    std::uint32_t name, node, rest, factor;
};

struct Kind8Constants {
    using S = ObjectStateRecord;
    using B = Kind8Block;
    static constexpr std::uint32_t class_code = 8;
    static constexpr std::uint32_t energy = 0x80097124, energy_option = 0x80097128;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80097130}, {S::target_speed, 0x80097130}, {S::roll_response, 0x80097130},
        {S::dead_zone_x, 0x80097134}, {S::dead_zone_y, 0x80097134}, {S::speed_rise, 0x80097134},
        {S::speed_fall, 0x80097134}, {S::rate_multiplier, 0x8009712C}, {S::handling_a, 0x80097138},
        {S::ceiling, 0x8009713C}, {S::spin_a_decay, 0x8009713C}, {S::spin_b_gain, 0x8009713C},
        {S::roll_rate, 0x80097140}, {S::pitch_rate, 0x80097144}, {S::yaw_rate, 0x80097148},
        {S::handling_d, 0x80097148}, {S::bank_limit, 0x8009714C}, {S::handling_c, 0x8009714C},
        {S::pitch_limit, 0x80097150}, {S::pitch_levelling, 0x80097154}, {S::roll_levelling, 0x80097158},
        {S::spin_a_gain, 0x8009715C}, {S::spin_b_decay, 0x80097160}, {S::refire_interval, 0x80097164},
        {S::handling_f, 0x80097164}, {S::twin_refire_interval, 0x80097168},
    };
    static constexpr Kind8Node nodes[] = {
        {0x8009710C, B::node_1, B::node_1_rest, 0x80097198},
        {0x80097118, B::node_2, B::node_2_rest, 0x8009719C},
    };
    // The throttle: the brake's step and floor, the bank limit of every
    // controlled frame, the analogue gain (also the cruise's step), the
    // cruise's top and the cap.
    static constexpr std::uint32_t brake_step = 0x80097170, lowest_target = 0x80097174;
    static constexpr std::uint32_t controlled_bank_limit = 0x80097178;
    static constexpr std::uint32_t throttle_gain = 0x8009717C, cruise_top = 0x80097180, highest_target = 0x80097184;
    // The camera's speed scale: (speed - offset) / span + base.
    static constexpr std::uint32_t camera_distance = 0x80097188, camera_offset = 0x8009718C, camera_base = 0x80097190,
                                   camera_span = 0x80097194;
    // Shots: the muzzle part (occurrence by side), the cockpit camera's
    // muzzle offsets, the aim assist's angle scale and its factors in and
    // out of the cockpit.
    static constexpr std::uint32_t muzzle_name = 0x800971A0;
    static constexpr std::uint32_t cockpit_offsets = 0x800FB6A4;  // 3 floats per side
    static constexpr std::uint32_t assist_scale = 0x800971A4, assist_cockpit = 0x800971A8, assist_outside = 0x800971AC;
    static constexpr std::uint32_t shot_descriptor = 0x800FB650;
    static constexpr std::uint32_t shot_type = 2, shot_light = 1;
    static constexpr std::uint32_t shot_speed = 0x800971B0;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t twin_sound_rolloff = 0x800971B4, single_sound_rolloff = 0x800971B8;
    static constexpr std::uint32_t sound = 112, sound_volume = 90, sound_pan = 40;
    static constexpr std::uint32_t twin_mode = 1;
    // The target search: range 8.0, its least cosine and shot speed.
    static constexpr std::uint32_t aim_range_bits = 0x41000000;
    static constexpr std::uint32_t aim_cosine = 0x800971BC, aim_shot_speed = 0x800971C0;
};

}  // namespace translated::records

namespace translated::records {

// The kind of handler 0x800A6AC4 (class 0): its 0x28-byte block (the
// configuration's transition time and state, two swinging nodes, the speed
// scale, configuration 1's fire latch, the next secondary launch's side,
// the held target and its aim point), and the constants of its set-up,
// throttle, configurations, four muzzles and aim. The step publishes the
// configuration and its time in KindChannels' words of the player.
struct Kind0Block {
    static constexpr std::uint32_t object_index = 0x00;     // s32
    static constexpr std::uint32_t transition = 0x04;       // float: 0 in configuration 0, the top at the end of the rise
    static constexpr std::uint32_t configuration = 0x08;    // s32: 0 or 1
    static constexpr std::uint32_t node_1 = 0x0C, node_2 = 0x10;
    static constexpr std::uint32_t speed_scale = 0x14;      // float q
    static constexpr std::uint32_t fire_latch = 0x18;       // byte: configuration 1's one clip per press
    static constexpr std::uint32_t launch_side = 0x19;      // byte
    static constexpr std::uint32_t target = 0x1A;           // u16, 0xFFFF none
    static constexpr std::uint32_t aim_point = 0x1C;        // 3 floats
    static constexpr std::uint32_t size = 0x28;
    static constexpr std::uint32_t no_target = 0xFFFF;
};

// A sound the configuration change asks for: through the music API in the
// cockpit camera, else positional at the craft.
struct Kind0ChangeSound {
    std::uint32_t cockpit, outside;
};

struct Kind0Constants {
    using S = ObjectStateRecord;
    static constexpr std::uint32_t class_code = 0;
    static constexpr std::uint32_t energy = 0x80096888, energy_option = 0x8009688C;
    static constexpr KindStateConstant handling[] = {
        {S::speed, 0x80096894}, {S::target_speed, 0x80096894}, {S::speed_rise, 0x80096898},
        {S::speed_fall, 0x80096898}, {S::rate_multiplier, 0x80096890}, {S::roll_response, 0x8009689C},
        {S::handling_a, 0x800968A0}, {S::ceiling, 0x800968A4}, {S::spin_a_decay, 0x800968A4},
        {S::spin_b_gain, 0x800968A4}, {S::roll_rate, 0x800968A8}, {S::pitch_rate, 0x800968A8},
        {S::yaw_rate, 0x800968AC}, {S::handling_d, 0x800968AC}, {S::bank_limit, 0x800968B0},
        {S::handling_c, 0x800968B0}, {S::pitch_limit, 0x800968B4}, {S::pitch_levelling, 0x800968B8},
        {S::roll_levelling, 0x800968BC}, {S::spin_a_gain, 0x800968C0}, {S::spin_b_decay, 0x800968C4},
        {S::dead_zone_x, 0x800968C8}, {S::dead_zone_y, 0x800968C8}, {S::refire_interval, 0x800968C8},
        {S::handling_f, 0x800968C8}, {S::twin_refire_interval, 0x800968CC},
    };
    // The nodes: their part names, the rest angles about z (the first's
    // -10.0, the second's an image float) and the swing's gain.
    static constexpr std::uint32_t node_1_name = 0x80096870, node_2_name = 0x8009687C;
    static constexpr std::uint32_t node_1_rest_bits = 0xC1200000;  // -10.0
    static constexpr std::uint32_t node_2_rest = 0x800968A4;
    static constexpr std::uint32_t swing_gain = 0x8009691C;
    // The speed scale q: its first value, then gain x the transition + base.
    static constexpr std::uint32_t first_scale = 0x800968D0, scale_gain = 0x80096914, scale_base = 0x80096918;
    // The throttle: the brake's step, the bank limit of every controlled
    // frame, the floor (x q), the analogue gain, the engine sound's
    // configuration threshold, the cruise's threshold (x q its top) and step,
    // the target of a transition (x q) and the cap (x q).
    static constexpr std::uint32_t brake_step = 0x800968D8, controlled_bank_limit = 0x800968E0;
    static constexpr std::uint32_t lowest_factor = 0x800968E4, analog_gain = 0x800968E8, engine_threshold = 0x800968EC;
    static constexpr std::uint32_t cruise_top = 0x800968F0, cruise_step = 0x800968F4;
    static constexpr std::uint32_t transition_target = 0x800968F8, highest_factor = 0x800968FC;
    // The configurations: the rise's top, configuration 1's settled time
    // and the rate multipliers on reaching each.
    static constexpr std::uint32_t rise_top = 0x80096904, settled_one = 0x8009690C;
    static constexpr std::uint32_t rate_one = 0x80096908, rate_zero = 0x80096910;
    static constexpr std::uint32_t change_mask = 0x22;  // the binding's configuration-change action
    static constexpr Kind0ChangeSound rise_sound = {76, 31}, fall_sound = {54, 30};
    static constexpr std::uint32_t change_music_volume = 120, change_music_pan = 64;
    static constexpr std::uint32_t change_sound_volume = 90;
    static constexpr std::uint32_t rise_effect_sound = 36, rise_effect_volume = 122, rise_effect_rolloff = 0x80096900;
    static constexpr std::uint32_t rise_vibration_level = 8;
    static constexpr std::uint32_t rise_request_mode = 2, rise_request_bits = 0x3FC00000;  // 1.5
    static constexpr std::uint32_t camera_distance = 0x80096920;
    // Fire: modes single (one muzzle in turn), pairs, all four; in
    // configuration 1 a voice clip above the threshold instead.
    static constexpr std::uint32_t mode_pairs = 1, mode_all = 2, mode_count = 3, muzzle_count = 4;
    static constexpr std::uint32_t all_muzzles_interval_scale = 0x80096940;  // double
    static constexpr std::uint32_t single_rolloff = 0x8009694C, pairs_rolloff = 0x8009693C, all_rolloff = 0x80096948;
    static constexpr std::uint32_t single_sound = 1, pairs_sound = 2, all_sound = 3, sound_volume = 90, sound_pan = 40;
    static constexpr std::uint32_t sound_distance_bits = 0x41A00000;  // 20.0
    static constexpr std::uint32_t voice_threshold = 0x80096950;
    static constexpr std::uint32_t voice_clip = 308, voice_clip_second_set = 652, voice_flags = 9;
    // The target search: its range in and out of the cockpit camera, its
    // least cosine and shot speed.
    static constexpr std::uint32_t aim_range = 0x80096954, aim_range_cockpit = 0x80096958;
    static constexpr std::uint32_t aim_cosine = 0x8009695C, aim_shot_speed = 0x80096960;
    // Shots: the muzzle parts (0-1 and 2-3, occurrence by bit 0), the
    // cockpit camera's offsets, the aim assist's scale and factors.
    static constexpr std::uint32_t low_muzzles_name = 0x80096928, high_muzzles_name = 0x80096924;
    static constexpr std::uint32_t cockpit_offsets = 0x800FB3B4;  // 3 floats per muzzle
    static constexpr std::uint32_t assist_scale = 0x8009692C, assist_cockpit = 0x80096930, assist_outside = 0x80096934;
    static constexpr std::uint32_t shot_descriptor = 0x800FB320;
    static constexpr std::uint32_t shot_type = 0, shot_light = 1;
    static constexpr std::uint32_t shot_speed = 0x80096938;
};

}  // namespace translated::records
