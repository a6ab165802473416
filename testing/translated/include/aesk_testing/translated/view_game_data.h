#pragma once
// The game image's constants that a 3D view reads (its own and those of the
// SDK's perspective and matrix routines it calls), plausible values, for
// the tests and benchmarks that draw views to plant in RDRAM.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

// `edge_scale` is the scissor's scale at the screen's last column and row;
// a test may make it differ from the others to see which one applied.
std::vector<GameDatum> view_game_data(float edge_scale = 4.0f);

inline void plant_view_game_data(std::uint8_t* rdram, float edge_scale = 4.0f) {
    plant(rdram, view_game_data(edge_scale));
}

}  // namespace translated::testing
