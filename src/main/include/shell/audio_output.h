#pragma once
// The game's audio on an SDL audio device in queue mode: 32-bit float stereo
// at the device's rate, scaled by the main volume and resampled from the
// game's rate. The queue is kept short by thinning new output whenever 100 ms
// or more are already waiting. "AESK_AUDIO_DUMP" dumps input and output to
// "aesk-audio-in.raw" and "aesk-audio-out.raw" in the working directory.
#include <SDL.h>

#include <cstdint>

namespace tollan64 {

// Opens the default playback device at `rate`; the program cannot run
// without it, so failure ends the process.
void open_audio_device(unsigned rate);

// One finished game buffer: `count` 16-bit values, two per frame, right
// channel first (emulated memory swaps halfwords within each word).
void queue_audio_samples(const std::int16_t* samples, std::uint64_t count);

// Frames at the game's rate still queued beyond one 60 Hz video frame.
std::uint32_t get_audio_frames_remaining();

// The game's sample rate; 0 is ignored.
void set_audio_frequency(unsigned rate);

// The opened device, 0 before.
SDL_AudioDeviceID audio_device_id();

}  // namespace tollan64
