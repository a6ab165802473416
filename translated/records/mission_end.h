#pragma once
// The end of the player's object in a mission: the wreck's constants in the
// game image and the mission words it raises when the wreck is done.
#include <cstdint>

#include "records/camera.h"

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
    static constexpr std::uint32_t wrecked_channel = 0x800FE608;  // byte: the controller channel of that object
};

}  // namespace translated::records
