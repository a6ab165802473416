#pragma once
// The console's audio interface: the buffers the game hands over, fed to the
// host output at the pace it plays them, and the "AI Thread" that sends the
// game its AI message.
#include <cstddef>
#include <cstdint>

namespace veskor {

struct PendingAudioBuffer {
    std::uint32_t address;       // emulated address of the samples
    std::uint32_t sample_count;  // 16-bit samples
    std::uint32_t sample_rate;   // Hz
};

inline constexpr std::size_t max_pending_audio_buffers = 8;

void change_audio_rate(std::uint32_t rate);
void default_audio_rate_48k();

// size in bytes. A ninth pending buffer drops the oldest.
void append_audio_buffer(std::uint8_t* rdram, std::uint32_t address, std::uint32_t size);

// Hands the oldest pending buffer to the host; false when none was pending.
bool release_next_audio_buffer();

std::uint32_t last_audio_buffer_frames();
std::uint32_t host_frames_queued();

// One pass of the AI Thread after its 1 ms sleep; now is the steady clock in
// nanoseconds.
void ai_pass(std::uint8_t* rdram, std::uint64_t now);

void start_ai_thread(std::uint8_t* rdram);
void join_ai_thread();

// Once the AI Thread of a game has ended: its pending buffers (which lie in
// that game's RDRAM) are dropped and no rate counts as told to the host, so
// the next game's first rate reaches the host however it compares.
void forget_audio_buffers();

}  // namespace veskor
