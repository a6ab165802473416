#pragma once
// The audio driver's surroundings as tests that start it plant them: its
// sizing constants as the game image holds them, and quiet stand-ins of the
// engine's callbacks and of the engine's layers after the driver, for tests
// whose routines start or stop the driver on their way.
#include <cstdint>

namespace translated::testing {

// Records of 192 samples, 60 frames a second, 1.5 (2.5 with the large
// ring) frames of records; header nodes for a block's source over 192
// samples at most four (six) blocks ahead; 240 ticks a second, rounded;
// the five block-cache modes.
void plant_audio_sizing(std::uint8_t* rdram);

// The engine's layers after the driver, each bound as a routine that does
// nothing: no music, no sounds, no streams.
void bind_quiet_audio_layers();

// The sizing constants, a callback table whose slots do nothing but hand
// out blocks from a bump allocator at `arena` (slot 6) and map addresses
// unchanged (slot 5), and the quiet layers.
void bind_quiet_audio_engine(std::uint8_t* rdram, std::uint32_t arena);

}  // namespace translated::testing
