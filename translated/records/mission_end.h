#pragma once
// The end of the player's object in a mission: the destruction's, the fatal
// damage's, the fall's and the wreck's constants in the game image and the
// mission words raised when the wreck is done.
// address-check: overlay 0
#include <cstdint>

#include "records/camera.h"
#include "records/mission_core.h"

namespace translated::records {

// Floats of the game image the wreck step reads.
struct WreckConstants {
    static constexpr std::uint32_t timer_rearmed = 0x80096664;  // the wreck timer once the wreck is done
    static constexpr std::uint32_t done_margin = 0x80096668;    // height over the terrain when done
    static constexpr std::uint32_t slide_rest = 0x8009666C;     // a slower slide stops
    static constexpr std::uint32_t slide_margin = 0x80096670;   // height over the terrain while sliding
    static constexpr std::uint32_t roll_rise = 0x80096674;      // the view roll's step up toward 0
    static constexpr std::uint32_t roll_fall = 0x80096678;      // and down toward 0
    static constexpr float slide_damping = 0.75f;
};

// What the mission learns of a finished wreck.
struct MissionEndGlobals {
    static constexpr std::uint32_t mission_requests = CameraGlobals::mission_event_flags;  // u32
    static constexpr std::uint32_t request_wreck_done = 0x2;
    static constexpr std::uint32_t wrecked_channel = MissionFrame::player_index;  // byte: the controller channel of that object
};

// The game image's values the destruction reads: floats unless marked.
struct DestructionConstants {
    static constexpr std::uint32_t flash_colour = 0x80096598;     // 4 bytes: the second flash's colour
    static constexpr std::uint32_t lift_margin = 0x8009659C;      // height over the terrain, first
    static constexpr std::uint32_t wreck_time = 0x800965A0;       // the wreck timer
    static constexpr std::uint32_t near_camera = 0x800965A4;      // a copying camera nearer than this hands over
    static constexpr std::uint32_t second_margin = 0x800965A8;    // height over the terrain, again
    static constexpr std::uint32_t surface_size = 0x800965AC;     // the surface effect's a2 and a3
    static constexpr std::uint32_t surface_second = 0x800965B0;   // its sp+20
    static constexpr std::uint32_t surface_first = 0x800965B4;    // its sp+16
    static constexpr std::uint32_t puff_start = 0x800965B8;       // the puff's initial size, the flashes' end scale
    static constexpr std::uint32_t puff_life = 0x800965BC;        // the puff's life divisor
    static constexpr std::uint32_t flash_start = 0x800965C0;      // the flashes' initial scale
    static constexpr std::uint32_t flash_middle = 0x800965C4;     // their middle scale, the sparks' offset
    static constexpr std::uint32_t first_flash_time = 0x800965C8;
    static constexpr std::uint32_t second_flash_time = 0x800965CC;
    static constexpr std::uint32_t spark_centre = 0x800965D0;     // the sparks' scale: |(r - centre) / divisor + offset|
    static constexpr std::uint32_t spark_divisor = 0x800965D4;
    static constexpr std::uint32_t debris_centre = 0x800965D8;    // subtracted from each debris draw
    static constexpr std::uint32_t rate_divisor = 0x800965DC;
    static constexpr std::uint32_t rate_base = 0x800965E0;        // double
    static constexpr std::uint32_t size_scale = 0x800965E8;
    static constexpr std::uint32_t size_base = 0x800965F0;        // double
    static constexpr std::uint32_t life_divisor = 0x800965F8;
    static constexpr std::uint32_t life_base = 0x80096600;        // double
    static constexpr float surface_ring = 0.2f;                   // the surface effect's a1
    static constexpr float puff_end = 5.625f;
    static constexpr std::uint32_t first_flash_model = 0x8002, second_flash_model = 0x8001;
    static constexpr float debris_speed = 2.0f, debris_least = 3.0f, debris_most = 4.0f;
    static constexpr std::uint32_t debris_tilt = 60;
};

// Floats of the game image the fatal damage reads.
struct FatalConstants {
    static constexpr std::uint32_t climb_scale = 0x80096608;      // the arcsine's factor
    static constexpr std::uint32_t climb_offset = 0x8009660C;     // less the scaled arcsine: the elevation
    static constexpr std::uint32_t steep_climb = 0x80096610;      // a steeper climb ends the object at once
    static constexpr std::uint32_t spin_draw_scale = 0x80096614;  // times the draw's low six bits
    static constexpr std::uint32_t spin_threshold = 0x80096618;   // at or over it: spin_high
    static constexpr std::uint32_t spin_low = 0x8009661C;
    static constexpr std::uint32_t spin_high = 0x80096620;
    static constexpr std::uint32_t fall_time = 0x80096624;
    static constexpr std::uint32_t trail_size = 0x80096628;       // the attached effect's size
    static constexpr float trail_life = 1.0f, trail_rate = 20.0f;
};

// Floats of the game image the fall step reads.
struct FallConstants {
    static constexpr std::uint32_t nose_pull = 0x8009662C;       // per time unit, forward y at or past 0
    static constexpr std::uint32_t nose_pull_up = 0x80096630;    // forward y below 0
    static constexpr std::uint32_t nose_cap = 0x80096634;        // forward y's largest value
    static constexpr std::uint32_t speed_decay = 0x80096638;     // the speed's factor each frame
    static constexpr std::uint32_t contact_volume = 0x8009663C;  // the sound of a plain contact
    static constexpr std::uint32_t coded_volume = 0x80096640;    // of a contact with a code
    static constexpr std::uint32_t contact_level = 0x80096644;   // the up vector's length, levelled
    static constexpr std::uint32_t crash_volume = 0x80096648;    // a crash's, plain
    static constexpr std::uint32_t coded_crash_volume = 0x8009664C;
    static constexpr std::uint32_t crash_level = 0x80096650;
    static constexpr std::uint32_t spin_rise = 0x80096654, spin_most = 0x80096658;  // a positive spin grows
    static constexpr std::uint32_t spin_fall = 0x8009665C, spin_least = 0x80096660;  // a negative one
};

}  // namespace translated::records
