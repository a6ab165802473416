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
