#pragma once
// The game's audio on an SDL audio device in queue mode: 32-bit float stereo
// at the device's rate, scaled by the main volume and resampled from the
// game's rate. The queue is kept short by thinning new output whenever 100 ms
// or more are already waiting. "AESK_AUDIO_DUMP" dumps input and output to
// "aesk-audio-in.raw" and "aesk-audio-out.raw" in the working directory.
#include <SDL.h>

#include <cstdint>
#include <string>

namespace tollan64 {

// Opens the default playback device at `rate` with the configured driver.
// When no device opens, one line says so and why, and the output is taken
// silently at `rate` by the host clock, as if played, so the game's pacing
// is unchanged.
void open_audio_device(unsigned rate);

// Closes the device and ends its thread; what comes after is taken silently
// until a device is opened again, which is then a first opening. The end of
// a run closes it, so no thread of the run's sound plays on into whatever
// the process does next (a test that forks, say, whose child would inherit
// SDL's device without the thread that holds its lock).
void close_audio_device();

// The SDL audio driver the configuration asks for; "" leaves the choice to
// SDL (SDL_AUDIODRIVER from the environment, else its first driver that
// starts). A different name, once the device was first opened, opens it
// anew with that driver, which also brings sound back after a failure.
void set_audio_driver(const std::string& name);
std::string audio_driver();

// Bytes still waiting to be played, on the device or in the silent output.
std::uint32_t queued_output_bytes();

// The clock in nanoseconds that paces the silent output; null restores the
// host's monotonic clock. Tests pass their own.
void set_silent_output_clock(std::uint64_t (*now_ns)());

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
