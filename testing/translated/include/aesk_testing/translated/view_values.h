#pragma once
// The game image's constants that a 3D view reads (its own and those of the
// SDK's perspective and matrix routines it calls): its scissor in quarter
// pixels, the fog's figures, the identity's ones and the perspective's
// constants. Without them a view's scissor is empty and nothing it draws
// reaches the screen.
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// `edge_scale` is the scissor's scale at the screen's last column and row;
// a test may make it differ from the others to see which one applied.
std::vector<GameDatum> view_game_data(float edge_scale = 4.0f);

}  // namespace translated::testing
