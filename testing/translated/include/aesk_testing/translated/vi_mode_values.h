#pragma once
// The console's video modes as the game image holds them: the table of
// OSViMode records and the rows that pick from it.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The console's standard NTSC mode of 320 x 240 pixels, word by word.
inline constexpr std::uint32_t ntsc_mode[20] = {
    0x02000000, 0x0000311E, 0x00000140, 0x03E52239, 0x0000020D, 0x00000C15, 0x0C150C15, 0x006C02EC,
    0x00000200, 0x00000000, 0x00000280, 0x00000400, 0x002501FF, 0x000E0204, 0x00000002, 0x00000280,
    0x00000400, 0x002501FF, 0x000E0204, 0x00000002,
};

// The first `records` records of the table, each the NTSC mode; every row
// picking record 0; the multiplier of every code but PAL's, 1.
std::vector<GameDatum> vi_mode_values(std::uint32_t records);

}  // namespace translated::testing
