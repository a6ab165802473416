#pragma once
// The game image's constants of the SDK's sine and cosine, plausible values
// for tests and benchmarks to plant: Taylor coefficients P1 to P4, 1/pi, pi
// split into a float-sized high part and the rest, the roundings of the
// reduction, and the result of a NaN.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

std::vector<GameDatum> trig_game_data();

inline void plant_trig_game_data(std::uint8_t* rdram) { plant(rdram, trig_game_data()); }

// The arcsine's bounds, reflection and a fitted odd polynomial: within 5e-6
// of the arcsine over [-1, 1].
std::vector<GameDatum> asin_game_data();

}  // namespace translated::testing
