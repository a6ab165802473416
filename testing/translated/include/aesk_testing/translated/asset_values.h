#pragma once
// The game data the asset loader reads: the texture and model files' name
// formats and its colour, matrix and descriptor constants.
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

std::vector<GameDatum> asset_values();

}  // namespace translated::testing
