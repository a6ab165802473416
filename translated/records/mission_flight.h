#pragma once
// What the flight of the player's object reads and keeps beside its state
// record: the overlay's constants of the per-frame flight, of the push
// vector and of the contact response, the small globals the flight shares
// with the chatter and the ground effects, and the controller vibration
// patterns of the player.
// address-check: overlay 0
#include <cstdint>

namespace translated::records {

// Globals of the missions overlay, each named once.
struct FlightGlobals {
    static constexpr std::uint32_t voice_pause_timer = 0x800FB2A0;  // float: nothing is spoken while above 0
    static constexpr std::uint32_t last_voice_clip = 0x800FB2A4;    // s32: the clip started last, -1 none
    static constexpr std::uint32_t chatter_mode = 0x800FB2A8;       // byte: 1 the extended chatter; energy regenerates while not 0
    static constexpr std::uint32_t auto_level_flag = 0x800FB2A9;    // byte: the pitch levels itself while set
};

// The player's vibration patterns, 13 RumblePattern records; pattern n is
// the one of vibration level n. Each pattern's two duration lists (room for
// list_room u16 each) are built at set-up from the player's header word and
// count and the pattern's two base durations, growing geometrically by the
// multipliers.
struct VibrationPatternTable {
    static constexpr std::uint32_t address = 0x800FD7C0;
    static constexpr std::uint32_t count = 13;
    static constexpr std::uint32_t at(std::uint32_t n) { return address + 12 * n; }
    static constexpr std::uint32_t list_room = 20;
    static constexpr std::uint32_t on_lists = 0x800FD3A0;   // u16[list_room] per pattern
    static constexpr std::uint32_t off_lists = 0x800FD5B0;  // u16[list_room] per pattern
    static constexpr std::uint32_t on_list(std::uint32_t n) { return on_lists + 2 * list_room * n; }
    static constexpr std::uint32_t off_list(std::uint32_t n) { return off_lists + 2 * list_room * n; }
    // Game data: per player p (u16 at +2p) and per pattern n (u16 at +2n).
    static constexpr std::uint32_t player_lengths = 0x800FB2AC;
    static constexpr std::uint32_t player_points = 0x800FB2C8;
    static constexpr std::uint32_t on_bases = 0x800FB2E4;
    static constexpr std::uint32_t off_bases = 0x800FB300;
    // Floats of the overlay's data.
    static constexpr std::uint32_t unsigned_limit = 0x80096400;  // 2^31: the float-to-unsigned conversion's threshold
    static constexpr std::uint32_t on_multiplier = 0x80096404;
    static constexpr std::uint32_t off_multiplier = 0x80096408;
};

// The voice lines of the hits, each spoken once a mission: fourteen clip ids
// filled at set-up from one of two sets, and a played flag per line.
struct VoiceLineTable {
    static constexpr std::uint32_t address = 0x800FD330;   // s32[count]
    static constexpr std::uint32_t played = 0x800FD370;    // byte[count]
    static constexpr std::uint32_t count = 14;
    static constexpr std::uint32_t at(std::uint32_t k) { return address + 4 * k; }
    // The clip that stands for no line: never spoken.
    static constexpr std::uint32_t silent_clip = 652;
};

// The chatter: the clip tables, six words each, and the overlay's floats
// that decide whether, and what, to say.
struct ChatterConstants {
    static constexpr std::uint32_t clips = 0x800FB270;         // s32[6]: the default table
    static constexpr std::uint32_t second_clips = 0x800FB288;  // s32[6]: of the mission of the other voice set
    static constexpr std::uint32_t clip_count = 6;
    static constexpr std::uint32_t speak_scale = 0x80096420;   // float: x a draw, below speak_limit speaks
    static constexpr std::uint32_t speak_limit = 0x80096424;
    static constexpr std::uint32_t index_divisor = 0x80096428; // float: a draw over it is the table index
    static constexpr std::uint32_t energy_scale = 0x8009642C;
    static constexpr std::uint32_t energy_limit = 0x80096430;
    static constexpr std::uint32_t energy_fraction = 0x80096434;  // float: the energy line only above it
    static constexpr std::uint32_t pair_scale = 0x80096438;
    static constexpr std::uint32_t pair_limit = 0x8009643C;
    static constexpr std::uint32_t first_multiplier = 0x80096440;
    static constexpr std::uint32_t first_offset = 0x80096444;
    static constexpr std::uint32_t second_voices_first_offset = 0x80096448;
    static constexpr std::uint32_t second_multiplier = 0x80096450;
    static constexpr std::uint32_t second_voices_second_offset = 0x80096454;
    static constexpr std::uint32_t second_offset = 0x80096458;
    static constexpr std::uint32_t pause = 0x8009645C;         // float: the voice pause after a line
    static constexpr std::uint32_t energy_clip = 274;
    static constexpr std::uint32_t single_clip = 258;          // the extended choice's single line
    // How many draws the chatter makes for a clip unlike the last before it
    // says nothing this time.
    static constexpr std::uint32_t draw_limit = 64;
};

// The overlay's constants of the flight, read from RDRAM on every call;
// "double" marks the few the flight compares in double precision.
struct FlightConstants {
    static constexpr std::uint32_t protection_armed = 0x800966CC;    // float: the protection timer counts down only below it
    static constexpr std::uint32_t camera_stick_scale = 0x800966D0;  // float: the stick under camera modes 2 and 3
    static constexpr std::uint32_t regeneration_time = 0x800966D4;   // float: the time a full regeneration takes
    static constexpr std::uint32_t upright_reference = 0x800966D8;   // float: vertical length the lateral axis is tested on
    static constexpr std::uint32_t alternate_roll_scale = 0x800966DC;
    static constexpr std::uint32_t bank_vertical = 0x800966E0;       // float: vertical length of the bank measure
    static constexpr std::uint32_t bank_scale = 0x800966E4;          // float: radians to angle units, over the divisor
    static constexpr std::uint32_t bank_divisor = 0x800966E8;
    static constexpr std::uint32_t banked_yaw_scale = 0x800966EC;    // float: the yaw rate at the bank limit
    static constexpr std::uint32_t compensation_scale = 0x800966F0;  // double: of the pitch compensation
    static constexpr std::uint32_t inverted_yaw_scale = 0x800966F8;
    static constexpr std::uint32_t inverted_roll_scale = 0x800966FC;
    static constexpr std::uint32_t elevation_scale = 0x80096700;     // float: radians to angle units
    static constexpr std::uint32_t elevation_quarter = 0x80096704;   // float: a quarter turn
    static constexpr std::uint32_t auto_level_on = 0x80096708;       // double: |elevation| above it starts the levelling
    static constexpr std::uint32_t auto_level_off = 0x80096710;      // double: below it the levelling ends
    static constexpr std::uint32_t level_request_limit = 0x80096718;  // double: no roll levelling at or above it
    static constexpr std::uint32_t yaw_stop_elevation = 0x80096720;   // double: no yaw at or above it
    static constexpr std::uint32_t compensation_fade = 0x80096728;    // double: the compensation fades from it
    static constexpr std::uint32_t compensation_one = 0x80096730;     // double
    // float: vertical length of the later measures, the crash's up; a
    // protection timer exactly at it is lowered by a contact.
    static constexpr std::uint32_t level_vertical = 0x80096738;
    static constexpr std::uint32_t late_bank_scale = 0x8009673C;
    static constexpr std::uint32_t late_bank_divisor = 0x80096740;
    static constexpr std::uint32_t protection_step = 0x80096744;      // float: an armed timer lowered by a contact
    static constexpr std::uint32_t contact_cost = 0x80096748;         // float: energy a contact costs
    static constexpr std::uint32_t ground_contact_roll_off = 0x8009674C;
    static constexpr std::uint32_t glancing_dot = 0x80096750;         // float: a direction kept above it is a glance
    static constexpr std::uint32_t deflected_dot = 0x80096754;
    static constexpr std::uint32_t object_contact_roll_off = 0x80096758;
    static constexpr std::uint32_t crash_roll_off = 0x8009675C;
    static constexpr std::uint32_t crash_ground_roll_off = 0x80096760;
    static constexpr std::uint32_t crash_object_roll_off = 0x80096764;
    static constexpr std::uint32_t upside_down_bank = 0x80096768;     // float: the bank taken from it upside down, lateral axis down
    static constexpr std::uint32_t upside_down_bank_up = 0x8009676C;  // float: the same, lateral axis up
    static constexpr std::uint32_t roll_level_threshold = 0x80096770;  // double
    static constexpr std::uint32_t pitch_level_scale = 0x80096778;
    static constexpr std::uint32_t pitch_level_quarter = 0x8009677C;
    static constexpr std::uint32_t steering_vertical_limit = 0x80096780;  // double: of the alternate scheme's steering
    static constexpr std::uint32_t steering_stick_limit = 0x80096788;     // float
    static constexpr std::uint32_t limit_vertical_exempt = 0x80096790;    // double: no bank limit this close to vertical
    static constexpr std::uint32_t dead_band = 0x80096798;                // double
    static constexpr std::uint32_t wrap_offset = 0x800967A0;             // float: half a turn
    static constexpr std::uint32_t wrap_period = 0x800967A4;             // float: a turn
    static constexpr std::uint32_t pitch_vertical = 0x800967A8;
    static constexpr std::uint32_t pitch_scale = 0x800967AC;
    // The push vector's vibration levels by its length.
    static constexpr std::uint32_t push_light = 0x80096460;  // float: shorter pushes vibrate at level 3
    static constexpr std::uint32_t push_heavy = 0x80096464;  // float: longer ones at level 1, between at level 2
};

// Bits of the option words the flight reads.
inline constexpr std::uint32_t option_linear_stick = 0x40;       // of the player's option word
inline constexpr std::uint32_t option_inverted_pitch = 0x4;
inline constexpr std::uint32_t option_auto_level = 0x1;
inline constexpr std::uint32_t option_roll_level = 0x2;
inline constexpr std::uint32_t option_no_contact_damage = 0x800000;
inline constexpr std::uint32_t progress_no_vibration = 0x60;      // of GameProgress::flags

// The mode of the mission end that stops the flight altogether.
inline constexpr std::uint32_t mission_end_frozen = 7;
// The setting of a mission without energy regeneration.
inline constexpr std::uint32_t setting_without_regeneration = 3;
// The mission whose auto-levelling starts whatever the climb.
inline constexpr std::uint32_t mission_level_always = 10;
// The mission of the other voice set.
inline constexpr std::uint32_t mission_second_voices = 15;

}  // namespace translated::records
