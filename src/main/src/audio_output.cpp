#include "shell/audio_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostos/clock.h"
#include "hostos/environment.h"
#include "hostos/sound.h"
#include "shell/services.h"
#include "ui/settings.h"

namespace tollan64 {

namespace {

constexpr int channels = 2;
constexpr std::uint32_t bytes_per_frame = channels * sizeof(float);
constexpr std::uint64_t print_interval_ns = 999'999'999;

struct AudioStats {
    std::uint32_t buffers = 0;
    std::uint64_t samples = 0;
    std::int32_t peak = 0;
    double sum_of_squares = 0.0;
    std::uint64_t clipped = 0;
    std::uint64_t sign_changes = 0;
    std::int32_t previous_sample = 0;
    std::uint32_t underruns = 0;
    std::uint32_t skips = 0;
    std::int64_t last_print_ns = 0;
};

std::atomic<SDL_AudioDeviceID> audio_device{0};
// The game thread may change the game's rate while the AI thread converts,
// and the configuration may change the driver meanwhile: the rates are
// atomic, and the stream and the output are rebuilt and used under one
// mutex.
std::atomic<std::uint32_t> output_sample_rate{48000};
std::atomic<std::uint32_t> game_sample_rate{48000};

std::mutex converter_mutex;
// The resampler keeps its filter state from buffer to buffer, so buffers
// join without seams and every input frame goes out once. SDL_ConvertAudio
// would allocate on every call; the stream allocates only while its buffers
// grow.
SDL_AudioStream* audio_stream = nullptr;
std::vector<float> scaled_input;  // only grows
std::vector<float> stream_output;  // only grows
AudioStats stats;
bool first_buffer = true;
std::FILE* dump_in = nullptr;
std::FILE* dump_out = nullptr;

// The driver the configuration asks for ("" leaves the choice to SDL) and
// the one SDL's audio was last started with by this file (none when it was
// started outside or not at all).
std::string configured_driver;
bool opened_once = false;
bool started_here = false;
std::string started_for;
bool sound_libraries_quiet = false;

// Without a device the output still goes somewhere: it is taken at the
// device's rate as a device would play it, so the queue that paces the
// game's audio thread drains as before and the game's timing stays the same.
std::uint64_t (*silent_clock)() = hostos::perf_counter;
struct SilentOutput {
    std::uint64_t start_ns = 0;  // when the frames now waiting began to play
    std::uint64_t frames = 0;    // frames queued since then
};
SilentOutput silent;

// Caller holds converter_mutex.
std::uint64_t silent_frames_waiting(std::uint64_t now) {
    const auto elapsed = static_cast<unsigned __int128>(now > silent.start_ns ? now - silent.start_ns : 0);
    const auto played = static_cast<std::uint64_t>(elapsed * output_sample_rate.load() / 1'000'000'000u);
    return played >= silent.frames ? 0 : silent.frames - played;
}

// Bytes still waiting to be played. Caller holds converter_mutex.
std::uint64_t queued_bytes() {
    const SDL_AudioDeviceID device = audio_device.load();
    if (device != 0) {
        return SDL_GetQueuedAudioSize(device);
    }
    return silent_frames_waiting(silent_clock()) * bytes_per_frame;
}

// Caller holds converter_mutex.
void queue_output(const float* region, std::uint32_t length) {
    const SDL_AudioDeviceID device = audio_device.load();
    if (device != 0) {
        SDL_QueueAudio(device, region, length);  // the result is ignored
        return;
    }
    const std::uint64_t now = silent_clock();
    if (silent_frames_waiting(now) == 0) {
        silent = {now, 0};  // an empty queue starts playing what comes next at once
    }
    silent.frames += length / bytes_per_frame;
}

// SDL 2 reads and extends its list of hints without a lock. A device's
// thread reads it as it starts (its scheduling hints), and the video set-up
// after the first open adds to it: the open returns once that thread has
// taken a first buffer, which orders its reads before whatever follows
// through the device's own lock. A device that takes nothing within the
// bound is left to start in its own time.
void wait_until_device_runs(SDL_AudioDeviceID device) {
    const std::vector<float> silence(std::size_t{256} * channels, 0.0f);
    if (SDL_QueueAudio(device, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float))) != 0) {
        return;
    }
    constexpr int bound_ms = 500;
    for (int waited_ms = 0; waited_ms < bound_ms && SDL_GetQueuedAudioSize(device) != 0; ++waited_ms) {
        SDL_Delay(1);
    }
}

// Starts SDL's audio with the configured driver when it runs another one (or
// none), then opens the default playback device. False with SDL's reason
// when either fails. Caller holds converter_mutex.
bool open_output(unsigned rate, std::string& why) {
    if (const SDL_AudioDeviceID device = audio_device.exchange(0)) {
        SDL_CloseAudioDevice(device);
    }
    silent = {};
    const bool running = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    const char* current = running ? SDL_GetCurrentAudioDriver() : nullptr;
    const bool driver_fits = started_here ? started_for == configured_driver
                                          : configured_driver.empty() ||
                                                (current != nullptr && configured_driver == current);
    if (!running || !driver_fits) {
        while (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (!sound_libraries_quiet) {
            hostos::quiet_sound_library_messages();
            sound_libraries_quiet = true;
        }
        // Without a configured driver SDL_AUDIODRIVER from the environment
        // applies, else SDL's first driver that starts.
        if (configured_driver.empty()) {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        } else {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, configured_driver.c_str(), SDL_HINT_OVERRIDE);
        }
        started_here = true;
        started_for = configured_driver;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            why = SDL_GetError();
            return false;
        }
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32LSB;
    want.channels = channels;
    want.samples = 256;
    want.callback = nullptr;  // queue mode
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        why = SDL_GetError();
        return false;
    }
    audio_device.store(device);
    SDL_PauseAudioDevice(device, 0);
    wait_until_device_runs(device);
    return true;
}

// One line either way when the outcome is news: a failure always is (each
// attempt follows a start or a change of driver), a success only after the
// program ran without sound. Caller holds converter_mutex.
void open_and_report(unsigned rate) {
    const bool was_silent = opened_once && audio_device.load() == 0;
    opened_once = true;
    std::string why;
    if (!open_output(rate, why)) {
        std::fprintf(stderr, "[aesk] No sound: the audio device could not be opened (%s); the game goes on without sound.\n",
                     why.c_str());
    } else if (was_silent) {
        std::fprintf(stderr, "[aesk] Sound: the audio device is open (driver %s).\n", SDL_GetCurrentAudioDriver());
    }
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Caller holds converter_mutex.
void rebuild_converter() {
    const int game_rate = static_cast<int>(game_sample_rate.load());
    const int output_rate = static_cast<int>(output_sample_rate.load());
    if (audio_stream != nullptr) {
        SDL_FreeAudioStream(audio_stream);
    }
    audio_stream = SDL_NewAudioStream(AUDIO_F32LSB, channels, game_rate, AUDIO_F32LSB, channels, output_rate);
    if (audio_stream == nullptr) {
        std::printf("Error creating SDL audio converter: %s\n", SDL_GetError());
        throw std::runtime_error("Error creating SDL audio converter");
    }
}

// Caller holds converter_mutex.
void update_stats(const std::int16_t* samples, std::uint64_t count) {
    if (first_buffer) {
        stats.last_print_ns = now_ns();
    }
    if (queued_bytes() == 0) {
        ++stats.underruns;
    }
    ++stats.buffers;
    stats.samples += count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::int32_t m = samples[i];
        const std::int32_t magnitude = std::abs(m);
        stats.peak = std::max(stats.peak, magnitude);
        if (magnitude >= 32000) {
            ++stats.clipped;
        }
        stats.sum_of_squares += static_cast<double>(m) * static_cast<double>(m);
        if (i % 2 == 0) {
            if ((m < 0) != (stats.previous_sample < 0)) {
                ++stats.sign_changes;
            }
            stats.previous_sample = m;
        }
    }
    const std::int64_t now = now_ns();
    if (now - stats.last_print_ns <= static_cast<std::int64_t>(print_interval_ns)) {
        return;
    }
    const double rms = stats.samples == 0 ? 0.0 : std::sqrt(stats.sum_of_squares / static_cast<double>(stats.samples));
    const double clipped_percent =
        stats.samples == 0 ? 0.0 : static_cast<double>(stats.clipped) * 100.0 / static_cast<double>(stats.samples);
    const AudioBufferWaits waits = shell_port().take_audio_buffer_waits();
    std::printf(
        "[aesk] audio: %u buffers, %zu samples, rate %u Hz, peak %d, rms %.0f, clipped %.2f%%, sign changes/s %zu, "
        "underruns %u, skips %u, late buffer waits %u (timeouts %u)\n",
        stats.buffers, static_cast<std::size_t>(stats.samples), game_sample_rate.load(), stats.peak, rms,
        clipped_percent, static_cast<std::size_t>(stats.sign_changes), stats.underruns, stats.skips,
        waits.late_buffer_waits, waits.late_buffer_timeouts);
    const std::int32_t previous = stats.previous_sample;
    stats = AudioStats{};
    stats.previous_sample = previous;
    stats.last_print_ns = now;
}

// Keeps every 2^w-th frame of the region while w whole steps of 100 ms are
// already queued, so latency stays bounded without ever clearing the queue.
// Returns the region's new length in bytes. Caller holds converter_mutex.
std::uint32_t thin_output(float* region, std::uint32_t length) {
    const std::uint64_t queued = queued_bytes();
    // The queue holds frames at the device's rate, so its duration is measured
    // at that rate; at the game's rate a 32000 Hz game would thin from 67 ms.
    const std::uint64_t w = ((queued / bytes_per_frame) * 1'000'000 / output_sample_rate.load()) / 100'000;
    if (w == 0) {
        return length;
    }
    ++stats.skips;
    if (w >= 32) {
        return 0;
    }
    length >>= w;
    length -= length % bytes_per_frame;  // whole frames only
    const std::uint32_t frames = length / bytes_per_frame;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::size_t from = static_cast<std::size_t>(i) << w;
        region[2 * i] = region[2 * from];
        region[2 * i + 1] = region[2 * from + 1];
    }
    return length;
}

// Caller holds converter_mutex.
void dump_buffers(const std::int16_t* samples, std::uint64_t count, const float* region, std::uint32_t length) {
    if (dump_in != nullptr) {
        const std::uint32_t header[2] = {game_sample_rate.load(), static_cast<std::uint32_t>(count)};
        std::fwrite(header, sizeof(header), 1, dump_in);
        std::fwrite(samples, sizeof(std::int16_t), count, dump_in);
        std::fflush(dump_in);  // the process ends without closing the files
    }
    if (dump_out != nullptr) {
        std::fwrite(&length, sizeof(length), 1, dump_out);
        std::fwrite(region, 1, length, dump_out);
        std::fflush(dump_out);
    }
}

}  // namespace

void open_audio_device(unsigned rate) {
    std::lock_guard lock(converter_mutex);
    output_sample_rate.store(rate);
    open_and_report(rate);
    rebuild_converter();
}

void close_audio_device() {
    std::lock_guard lock(converter_mutex);
    if (const SDL_AudioDeviceID device = audio_device.exchange(0)) {
        SDL_CloseAudioDevice(device);
    }
    silent = {};
    opened_once = false;
}

void set_audio_driver(const std::string& name) {
    std::lock_guard lock(converter_mutex);
    if (name == configured_driver) {
        return;
    }
    configured_driver = name;
    if (opened_once) {
        open_and_report(output_sample_rate.load());
    }
}

std::string audio_driver() {
    std::lock_guard lock(converter_mutex);
    return configured_driver;
}

std::uint32_t queued_output_bytes() {
    std::lock_guard lock(converter_mutex);
    return static_cast<std::uint32_t>(queued_bytes());
}

void set_silent_output_clock(std::uint64_t (*now_ns)()) {
    std::lock_guard lock(converter_mutex);
    silent_clock = now_ns != nullptr ? now_ns : hostos::perf_counter;
}

void set_audio_frequency(unsigned rate) {
    if (rate == 0) {
        return;  // a zero rate would divide by zero everywhere below
    }
    std::lock_guard lock(converter_mutex);
    game_sample_rate.store(rate);
    rebuild_converter();
}

std::uint32_t get_audio_frames_remaining() {
    std::unique_lock lock(converter_mutex);
    const std::uint64_t queued = queued_bytes();
    lock.unlock();
    const std::uint64_t game_rate = game_sample_rate.load();
    const std::uint64_t t = queued * game_rate * 2 / output_sample_rate.load();
    const std::uint64_t h = t >> 1;
    const float video_frame_bytes = static_cast<float>(game_rate / 60) * 8.0f;
    if (static_cast<float>(h) > video_frame_bytes) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<float>(h) - video_frame_bytes) >> 3);
    }
    return 0;
}

void queue_audio_samples(const std::int16_t* samples, std::uint64_t count) {
    shell_port().wait_for_audio_buffer(samples);
    std::lock_guard lock(converter_mutex);
    update_stats(samples, count);

    if (scaled_input.size() < count) {
        scaled_input.resize(count);
    }
    float* data = scaled_input.data();
    const float scale = static_cast<float>(get_main_volume()) / 100.0f;
    constexpr float to_float = 1.0f / 65536.0f;  // full scale becomes +-0.5
    for (std::uint64_t j = 0; j + 1 < count; j += 2) {
        data[j] = samples[j + 1] * to_float * scale;
        data[j + 1] = samples[j] * to_float * scale;
    }
    const int input_bytes = static_cast<int>((count & ~std::uint64_t{1}) * sizeof(float));
    if (input_bytes > 0 && SDL_AudioStreamPut(audio_stream, data, input_bytes) < 0) {
        std::printf("Error using SDL audio converter: %s\n", SDL_GetError());
        throw std::runtime_error("Error using SDL audio converter");
    }
    const int available = SDL_AudioStreamAvailable(audio_stream);
    const std::size_t available_floats = static_cast<std::size_t>(available) / sizeof(float);
    if (stream_output.size() < available_floats) {
        stream_output.resize(available_floats);
    }
    float* region = stream_output.data();
    const int got = available > 0 ? SDL_AudioStreamGet(audio_stream, region, available) : 0;
    if (got < 0) {
        std::printf("Error using SDL audio converter: %s\n", SDL_GetError());
        throw std::runtime_error("Error using SDL audio converter");
    }
    std::uint32_t length = static_cast<std::uint32_t>(got) - static_cast<std::uint32_t>(got) % bytes_per_frame;
    length = thin_output(region, length);
    queue_output(region, length);

    if (first_buffer) {
        first_buffer = false;
        if (hostos::env_switch("AESK_AUDIO_DUMP")) {
            dump_in = std::fopen("aesk-audio-in.raw", "wb");
            dump_out = std::fopen("aesk-audio-out.raw", "wb");
        }
    }
    dump_buffers(samples, count, region, length);
}

SDL_AudioDeviceID audio_device_id() {
    return audio_device.load();
}

}  // namespace tollan64
