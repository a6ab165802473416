// Cost of one game audio buffer through the audio output, and whether the
// steady state allocates. Every heap call of the process (SDL's included)
// is counted.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "shell/audio_output.h"

namespace {

void open_once() {
    static bool opened = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        tollan64::open_audio_device(48000);
        SDL_PauseAudioDevice(tollan64::audio_device_id(), 1);
        return true;
    }();
    (void)opened;
}

void queue_audio_samples(benchmark::State& state) {
    open_once();
    tollan64::set_audio_frequency(static_cast<unsigned>(state.range(0)));
    std::vector<std::int16_t> buffer(1600);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::int16_t>(12000.0 * std::sin(static_cast<double>(i) * 0.05));
    }
    const SDL_AudioDeviceID device = tollan64::audio_device_id();
    // Warm-up: the conversion buffer and SDL's queue packets reach their size.
    for (int i = 0; i < 100; ++i) {
        tollan64::queue_audio_samples(buffer.data(), buffer.size());
        SDL_ClearQueuedAudio(device);
    }
    const std::uint64_t before = aesk::testing::allocation_calls();
    std::uint64_t buffers = 0;
    for (auto _ : state) {
        tollan64::queue_audio_samples(buffer.data(), buffer.size());
        // Keeps the queue short, as the device's playback would.
        SDL_ClearQueuedAudio(device);
        ++buffers;
    }
    const std::uint64_t calls = aesk::testing::allocation_calls() - before;
    state.counters["heap_calls_after_warmup"] = static_cast<double>(calls);
    state.counters["heap_calls_per_buffer"] = static_cast<double>(calls) / static_cast<double>(buffers == 0 ? 1 : buffers);
    if (!aesk::testing::allocation_calls_counted()) {
        state.SetLabel("heap calls not counted in this build");
    }
}

}  // namespace

BENCHMARK(queue_audio_samples)->Arg(48000)->Arg(32000)->ArgName("game_rate");
