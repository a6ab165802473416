#pragma once
// The game image's constants that model, sprite and screen sprite drawing
// read: unit scales, texture coordinates times 32, depth buckets of one unit
// and bins of 512, screen positions in quarter pixels with steps in 1/1024,
// cell sizes times 4, and the unsigned conversions' threshold 2^31. Without
// them every screen sprite (the menus' text among them) is a rectangle of no
// size at the screen's corner. The matrices' ones and the inverse's
// numerator they also read are the engine's constants (engine_values.h).
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

std::vector<GameDatum> model_drawing_values();
std::vector<GameDatum> sprite_drawing_values();

}  // namespace translated::testing
