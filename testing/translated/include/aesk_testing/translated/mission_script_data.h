#pragma once
// The missions overlay's data that the translated mission scripts read:
// their floats, waits and thresholds (each value apart from the others so
// that a test can sit between them) and the names of the objects, cameras
// and sequences they hand on.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The thresholds of script 1's per-frame routine, its waits and names.
struct MissionScriptData {
    static constexpr float script_one_float = 0.75f;
    static constexpr float watch_after = 2.0f;      // timer 2
    static constexpr float watch_distance = 100.0f;
    static constexpr float swap_after = 3.0f;       // timer 6
    static constexpr float pause_length = 4.0f;     // timer 7
    static constexpr float line_wait = 0.25f;
    static constexpr float script_seven_float = 1.25f;
    static constexpr float far_distance = 500.0f;   // the named-object primitives' answer for a missing name
    // Script 3: its float, the warnings' pause on timer 7, the stages on
    // timers 1 and 2, and the bytes an announcement clears.
    static constexpr float script_three_float = 0.625f;
    static constexpr float warning_pause = 2.0f;
    static constexpr float first_stage_after = 3.0f;
    static constexpr float second_stage_after = 5.0f;
    static constexpr std::uint8_t cleared[3] = {70, 72, 0};
    // Script 4: its float and the wait of two of its chain's lines.
    static constexpr float script_four_float = 0.375f;
    static constexpr float chain_line_wait = 0.75f;
    // Script 6: the waits of its sequence's and its loss's lines.
    static constexpr float sequence_wait = 0.875f;
    static constexpr float loss_wait = 1.125f;
    // Script 8: the two proximities, the zone's edge and its hold-off; the
    // far answer of a missing object is at the first proximity exactly.
    static constexpr float first_reach = 500.0f;
    static constexpr float second_reach = 50.0f;
    static constexpr float zone_inside = 80.0f;
    static constexpr float zone_hold = 1.5f;
};

std::vector<GameDatum> mission_script_data_values();

}  // namespace translated::testing
