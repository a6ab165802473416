#pragma once
// What the player's object reads to stay inside the mission's area and to
// meet the ground: the overlay's constants of the play-area limit, of the
// ground effects and the looping ground sound, of the vertical limits and of
// the terrain following, and the two terrain-following weights that every
// object shares.
// address-check: overlay 0
#include <cstdint>

namespace translated::records {

// The overlay's constants of the play-area limit, read on every call.
struct PlayAreaConstants {
    static constexpr std::uint32_t bank_vertical = 0x8009640C;   // float: vertical length of the bank measure
    static constexpr std::uint32_t angle_scale = 0x80096410;     // float: radians to the game's angle unit
    static constexpr std::uint32_t heading_limit = 0x80096414;   // float: a heading this close to the centre's cosine is kept
    static constexpr std::uint32_t bank_limit = 0x80096418;      // float: no turn back this steeply banked
    static constexpr std::uint32_t turn_offset = 0x8009641C;     // float: the turn back's angle less the heading's arcsine
};

// The overlay's constants of the ground effects, the vertical limits and
// the terrain following, read on every use.
struct GroundConstants {
    // The looping ground sound's roll-off, over the flagged and the plain map.
    static constexpr std::uint32_t sound_roll_off = 0x80096468;
    static constexpr std::uint32_t sound_roll_off_flagged = 0x8009646C;
    // The clearance below which an object raises ground effects, and the
    // effects' two parameters, by class code (see the class table in code).
    static constexpr std::uint32_t effect_first = 0x80096470;
    static constexpr std::uint32_t effect_second = 0x80096474;
    static constexpr std::uint32_t clearance = 0x80096478;
    static constexpr std::uint32_t effect_first_2 = 0x800964A4;
    static constexpr std::uint32_t clearance_3 = 0x800964A8;
    static constexpr std::uint32_t clearance_4_near = 0x800964AC;  // class 4's first burst
    static constexpr std::uint32_t effect_first_4 = 0x800964B0;
    static constexpr std::uint32_t effect_second_4 = 0x800964B4;
    static constexpr std::uint32_t burst_4_turn = 0x800964B8;      // class 4's first burst: the spawner's sp+16
    static constexpr std::uint32_t burst_4_size = 0x800964BC;      // and its sp+20
    static constexpr std::uint32_t clearance_4 = 0x800964C0;
    static constexpr std::uint32_t clearance_5 = 0x800964C4;
    static constexpr std::uint32_t effect_first_5 = 0x800964C8;
    static constexpr std::uint32_t effect_second_5 = 0x800964CC;
    static constexpr std::uint32_t effect_first_6 = 0x800964D0;
    static constexpr std::uint32_t effect_second_6 = 0x800964D4;
    static constexpr std::uint32_t effect_first_7 = 0x800964D8;
    static constexpr std::uint32_t clearance_7 = 0x800964DC;
    static constexpr std::uint32_t effect_second_7 = 0x800964E0;
    static constexpr std::uint32_t effect_8 = 0x800964E4;          // both parameters of class 8
    static constexpr std::uint32_t burst_turn = 0x800964E8;        // the spawner's sp+16, sp+20, sp+24
    static constexpr std::uint32_t burst_size = 0x800964EC;
    static constexpr std::uint32_t burst_rate = 0x800964F0;
    // The vertical limits.
    static constexpr std::uint32_t far_probe = 0x800964F4;         // float: the far probe's distance over the near one's
    static constexpr std::uint32_t margin = 0x800964F8;            // float: the band inside each limit
    static constexpr std::uint32_t upper_full = 0x800964FC;        // float: the damping at the upper band's edge
    static constexpr std::uint32_t upper_turn = 0x80096500;        // float: of the turn toward level
    static constexpr std::uint32_t upper_pull = 0x80096504;        // float: of the pull back below the top
    // The terrain following, class codes 4 and 3: the height over the
    // terrain ahead where it starts and where it holds fully.
    static constexpr std::uint32_t follow_start_4 = 0x80096508;
    static constexpr std::uint32_t follow_full_4 = 0x8009650C;
    static constexpr std::uint32_t follow_start_3 = 0x80096510;
    static constexpr std::uint32_t follow_full_3 = 0x80096514;
    static constexpr std::uint32_t follow_weight_full = 0x80096518;
    static constexpr std::uint32_t normal_rate = 0x8009651C;       // float: how fast the kept normals follow the probes
    static constexpr std::uint32_t heading_scale = 0x80096520;     // float: the yaw to radians
    static constexpr std::uint32_t slope_scale = 0x80096524;       // float: radians to the game's angle unit
    static constexpr std::uint32_t near_share = 0x80096528;
    static constexpr std::uint32_t far_share = 0x8009652C;
    static constexpr std::uint32_t pitch_stick_limit = 0x80096530; // float: a stick y below it stops the pitch blend
    static constexpr std::uint32_t pitch_weight_rise = 0x80096534;
    static constexpr std::uint32_t pitch_weight_fall = 0x80096538;
    static constexpr std::uint32_t pitch_one = 0x8009653C;
    static constexpr std::uint32_t roll_stick_limit = 0x80096540;  // double: a stick x beyond it stops the roll blend
    static constexpr std::uint32_t roll_one = 0x80096548;
    static constexpr std::uint32_t follow_push = 0x8009654C;       // float: the weight that pushes the object up
    static constexpr std::uint32_t lower_full = 0x80096550;        // float: the damping at the lower band's edge
    static constexpr std::uint32_t lower_turn = 0x80096554;
    static constexpr std::uint32_t lower_turn_inside = 0x80096558; // float: of the mission whose band lies above the bottom
    static constexpr std::uint32_t lower_pull = 0x8009655C;        // float: of the pull back, and of the terrain push
};

// The terrain following's weights, shared by every object that follows.
struct TerrainFollowGlobals {
    static constexpr std::uint32_t pitch_weight = 0x800FD85C;  // float
    static constexpr std::uint32_t roll_weight = 0x800FD860;   // float
};

// The looping ground sound's launch.
inline constexpr std::uint32_t ground_sound = 125;
inline constexpr std::uint32_t ground_sound_flagged = 126;
// The mission whose lower band lies above the bottom limit.
inline constexpr std::uint32_t mission_lower_band_inside = 10;

}  // namespace translated::records
