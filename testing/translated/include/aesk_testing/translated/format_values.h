#pragma once
// The game-image data that the formatted output reads: flag and qualifier
// lists, padding texts, digit tables, powers of ten, the nan/inf texts and
// the float constants.
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

std::vector<GameDatum> format_values();

}  // namespace translated::testing
