// Cost of one game audio buffer through the audio output, and whether the
// steady state allocates. Every heap allocation of the process (SDL's
// included) goes through the counting malloc below.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "shell/audio_output.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {
std::atomic<std::uint64_t> allocations{0};
}

extern "C" void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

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
    const std::uint64_t before = allocations.load();
    std::uint64_t buffers = 0;
    for (auto _ : state) {
        tollan64::queue_audio_samples(buffer.data(), buffer.size());
        // Keeps the queue short, as the device's playback would.
        SDL_ClearQueuedAudio(device);
        ++buffers;
    }
    state.counters["allocations_after_warmup"] = static_cast<double>(allocations.load() - before);
    state.counters["allocations_per_buffer"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(buffers == 0 ? 1 : buffers);
}

}  // namespace

BENCHMARK(queue_audio_samples)->Arg(48000)->Arg(32000)->ArgName("game_rate");
