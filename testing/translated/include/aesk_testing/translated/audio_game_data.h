#pragma once
// The audio driver's surroundings as tests that start it plant them: its
// sizing constants as the game image holds them, and quiet stand-ins of the
// engine's callbacks, for tests whose routines start or stop the driver on
// their way.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_data.h"

namespace translated::testing {

// Records of 192 samples, 60 frames a second, 1.5 (2.5 with the large
// ring) frames of records; header nodes for a block's source over 192
// samples at most four (six) blocks ahead; 240 ticks a second, rounded;
// the five block-cache modes.
std::vector<GameDatum> audio_sizing_data();
void plant_audio_sizing(std::uint8_t* rdram);

// What positional sound reads of the image: the unit of the gain curve
// (1.0), a look-ahead of 0.5 s, front values of +1 and -1 beyond the front
// and back distances, controller scales of 127 for the volume and 64 about
// 1 for pan and depth, 8192 for the pitch pair, the conversions' bound 2^31,
// volume margins 0.05 and 0.25, fade steps of 0.25 up to 1, volume byte
// divisors of 127, and the inverse's numerator 1.0.
std::vector<GameDatum> positional_sound_data();
void plant_positional_sound_data(std::uint8_t* rdram);

// The sizing constants, a callback table whose slots do nothing but hand
// out blocks from a bump allocator at `arena` (slot 6) and map addresses
// unchanged (slot 5).
void bind_quiet_audio_engine(std::uint8_t* rdram, std::uint32_t arena);

}  // namespace translated::testing
