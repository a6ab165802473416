#pragma once
// The frame cycle's game-image figures: the OS counter's rate, a 60 Hz
// frame, the period's divisor, the scales of a held frame and the unsigned
// conversions' corrections.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

inline constexpr std::uint32_t ticks_per_second = 46875000u;
inline constexpr float frame_period = 1.0f / 60.0f;
inline constexpr float period_divisor = 2.0f;
inline constexpr float held_single = 0.5f, held_frames = 1.5f;

std::vector<GameDatum> frame_cycle_values();

}  // namespace translated::testing
