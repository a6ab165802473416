// Steady-state buffers of the audio output allocate nothing: every heap
// allocation of the process (SDL's included) is counted.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "shell/audio_output.h"
#include "ui/settings.h"

namespace {

TEST(AudioOutputAllocations, NoneForResampledBuffersAfterWarmUp) {
    if (!aesk::testing::allocation_calls_counted()) {
        GTEST_SKIP() << "allocations cannot be counted in a sanitizer build";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    tollan64::open_audio_device(48000);
    const SDL_AudioDeviceID device = tollan64::audio_device_id();
    ASSERT_NE(device, 0u);
    // While paused, the device takes nothing from the queue, so only the clears below empty it.
    SDL_PauseAudioDevice(device, 1);
    tollan64::set_main_volume(100);
    tollan64::set_audio_frequency(32000);
    // 1600 values are 800 stereo frames, 25 ms at 32000 Hz; at the device's 48000 Hz they become
    // about 1200, so each buffer goes through the resampler.
    std::vector<std::int16_t> buffer(1600);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::int16_t>(12000.0 * std::sin(static_cast<double>(i) * 0.05));
    }
    // Allocations made while the stream and its buffers grow to their working size fall in these
    // uncounted rounds.
    for (int i = 0; i < 100; ++i) {
        tollan64::queue_audio_samples(buffer.data(), buffer.size());
        SDL_ClearQueuedAudio(device);
    }
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (int i = 0; i < 1000; ++i) {
        tollan64::queue_audio_samples(buffer.data(), buffer.size());
        // Keeps the queue short, as the device's playback would.
        SDL_ClearQueuedAudio(device);
    }
    // The counter covers the whole process, so a single allocation on any thread during the 1000
    // buffers fails the test.
    EXPECT_EQ(aesk::testing::allocation_calls() - before, 0u);
}

}  // namespace
