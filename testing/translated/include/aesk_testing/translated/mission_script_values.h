#pragma once
// The missions overlay's routine table as the game image holds it for the
// mission scripts that are translated: each script's set-up, resume, end
// and frame routines, in its mission's row.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

struct MissionRoutines {
    std::uint32_t set_up, resume, end, frame;
};

struct MissionScriptRow {
    std::uint32_t mission;
    MissionRoutines routines;
};
inline constexpr MissionScriptRow landed_mission_scripts[] = {
    {1, {0x800F2C50, 0x800F3514, 0x800F351C, 0x800F2D5C}}, {2, {0x800F3560, 0x800F37A4, 0x800F37AC, 0x800F3808}},
    {3, {0x800F3890, 0x800F4624, 0x800F462C, 0x800F3AB4}}, {4, {0x800F4660, 0x800F50E8, 0x800F50F0, 0x800F48C8}},
    {5, {0x800F5140, 0x800F587C, 0x800F5884, 0x800F52E0}}, {6, {0x800F58D0, 0x800F5CD0, 0x800F5CD8, 0x800F5D1C}},
    {7, {0x800F5F8C, 0x800F602C, 0x800F6034, 0x800F5DD0}}, {8, {0x800F697C, 0x800F6A54, 0x800F6A8C, 0x800F6690}},
};

// Mission `mission`'s routines; zeros for a mission whose script is not
// translated.
constexpr MissionRoutines mission_script_routines(std::uint32_t mission) {
    for (const MissionScriptRow& row : landed_mission_scripts)
        if (row.mission == mission) return row.routines;
    return {0, 0, 0, 0};
}

std::vector<GameDatum> mission_routine_values();

}  // namespace translated::testing
