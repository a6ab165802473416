#pragma once
// What the routines every kind of player craft shares read and keep: the
// overlay's constants of the common set-up and of the voice guards, the
// per-channel mode words, and the aim target selection's group list and
// constants.
// address-check: overlay 0
#include <cstdint>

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
