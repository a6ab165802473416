#pragma once
// The decoder's tables as the game image holds them, with the values of
// RFC 1951, for tests and benchmarks to plant in RDRAM.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

std::vector<GameDatum> inflate_game_tables();

inline void plant_inflate_game_tables(std::uint8_t* rdram) { plant(rdram, inflate_game_tables()); }

}  // namespace translated::testing
