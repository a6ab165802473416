#pragma once
// The end of the player's object in a mission: the fall's and the wreck's
// constants in the game image and the mission words raised when the wreck
// is done.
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
