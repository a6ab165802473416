#pragma once
// The audio driver's sizing constants as the game image holds them, for the
// tests that start the driver: records of 192 samples, 60 frames a second,
// 1.5 (2.5 with the large ring) frames of records; header nodes for a
// block's source over 192 samples at most four (six) blocks ahead; 240
// ticks a second, rounded; the five block-cache modes.
#include <cstdint>

namespace translated::testing {

void plant_audio_sizing(std::uint8_t* rdram);

}  // namespace translated::testing
