#pragma once
// The engine's constants the front end's frames, drawing and easing read, as
// the game image holds them: the frame step's limits, the matrices' ones,
// rotations taking degrees and an ease in and out over [0, 1].
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The frame step: rounded to a quarter of the display period, between one
// and four periods of 120 Hz.
inline constexpr float step_fraction = 0.25f, step_lower = 1.0f / 120.0f, step_upper = 4.0f / 120.0f;
std::vector<GameDatum> frame_step_values();

// The random multiplier's divisor: twelve random bits as a fraction.
inline constexpr float random_scale_divisor = 4096.0f;
std::vector<GameDatum> engine_constant_values();

// The front end's fade over the screen: half the screen's scales, offset and
// depth, a quarter of the way each 1/120 s, opaque at its full level.
std::vector<GameDatum> fade_values();

}  // namespace translated::testing
