#pragma once
// What the audio output uses of the game port layer.
#include <atomic>
#include <cstdint>

namespace tollan64 {

// Waits briefly for the audio task that produces this buffer, when it was
// queued recently and not produced since.
void wait_for_audio_buffer(const void* samples);

// Buffers that were late, and waits that timed out; the audio statistics read
// and reset them by exchange.
extern std::atomic<std::uint32_t> audio_buffer_late_waits;
extern std::atomic<std::uint32_t> audio_buffer_wait_timeouts;

}  // namespace tollan64
