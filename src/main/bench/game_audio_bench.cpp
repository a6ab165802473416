// The game's whole audio path on the shared rig (audio thread, scheduler,
// task runner and microcode, audio interface, SDL's disk driver):
//
// - audio_cpu: with 32 voices sounding (sine effects, a song's note and
//   a speech stream from the cartridge), the CPU time per second of sound
//   the device played in the same run, as a percentage of one core: of the
//   game's audio (`audio_cpu_percent`: the game's audio threads and
//   microcode, the retrace thread's speech service, the audio interface's
//   feed and the device's thread, each thread's own time), and of the whole
//   process but the serving thread (`process_cpu_percent`). The game
//   thread that asks for the sounds waits on its queue between its turns;
//   its time is never the audio's. Each thread's share is printed on
//   standard error.
// - start_to_device: from the sound API's start call to the first sample of
//   the effect in the device's file, in what the device played meanwhile
//   (milliseconds and audio frames, 60 a second), and in wall-clock time to
//   the device's file and to the first buffer with it reaching the shell's
//   output. What it comes to is the ring's lap (N x 192 samples: a frame
//   renders the buffers the audio interface has finished with, which play
//   again one lap later) plus the device's queue (a video frame and three
//   buffers beyond it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/shell/game_audio_rig.h"
#include "hostos/clock.h"
#include "port/audio_tasks.h"

using namespace aesk_testing::game_audio;

namespace {

constexpr std::uint32_t effect_id = 9, note = 71, effects = 31;
constexpr double frame_ms = 1000.0 / 60;

// 12 s of speech frames of random fields (valid parameters), at 8000 Hz.
std::vector<std::uint8_t> long_clip() {
    std::mt19937 random(5);
    constexpr auto widths = speech_test::parameter_widths();
    speech_test::ClipPacker packer;
    std::vector<speech_test::GsmParameters> frames(600);
    for (auto& f : frames)
        for (int i = 0; i < 76; ++i) f[i] = static_cast<gsm_signal>(random() & ((1u << widths[i]) - 1));
    packer.speech_runs(frames);
    return packer.bytes();
}

class AudioPath : public GameAudioRig {
public:
    enum Step { start_one = 1, stop_one, start_all, count_voices, read_cpu };

    explicit AudioPath(std::uint32_t rate) : rate_(rate) {
        // Game threads named as the program names them, so that their CPU
        // time can be told apart.
        veskor::store_thread_callbacks({.name_for_thread = tollan64::get_game_thread_name});
    }
    ~AudioPath() override {
        if (set_up_) TearDown();
    }

    // The rig with the game serving the steps; false when it did not start.
    bool begin() {
        // The test framework's bookkeeping, which the rig's checks report to.
        ::testing::UnitTest::GetInstance();
        SetUp();
        set_up_ = true;
        moodycamel::LightweightSemaphore started;
        start(make(1, 10, [&] {
            start_game_audio({sample_command, play_note(note), wait_for_release, let_go, end_command}, 32, 32, 32);
            plant_effect(effect_id, note, effects);
            start_speech();
            music_test::Sequence song;
            music_test::PatternData notes;
            notes.notes.push_back(music_test::note(0, 67, 100, 0xFFFF));
            notes.notes.push_back(music_test::end_of_stream());
            song.track(0, {music_test::play(0, song.pattern(notes)), music_test::end_at(0xFFFF)});
            plant_song(song);
            started.signal();
            serve(
                [&](int step) {
                    if (step == start_one) {
                        played_at_start_ = played();
                        asked_at_ = std::chrono::steady_clock::now();
                        handle_ = start_effect(effect_id);
                    } else if (step == stop_one) {
                        set_args({handle_});
                        call(func_8008DC34);
                    } else if (step == start_all) {
                        for (std::uint32_t k = 0; k < effects; ++k) start_effect(effect_id);
                        start_song();
                        start_speech_clip(0);
                    } else if (step == count_voices) {
                        using translated::records::AudioDriver;
                        using translated::records::SynthVoice;
                        std::uint32_t n = 0;
                        for (std::uint32_t v = 0; v < read_u16(AudioDriver::voice_count); ++v)
                            n += read_u8(read_u32(AudioDriver::voices) + SynthVoice::size * v + SynthVoice::state) != 0;
                        sounding_ = n;
                    } else if (step == read_cpu) {
                        serving_cpu_ = hostos::thread_cpu_seconds();
                    }
                });
            finish();
        }));
        return started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()) && begin_playing() &&
               play_for(0.3);
    }

    using GameAudioRig::ask;
    using GameAudioRig::device_file;
    using GameAudioRig::device_rate;
    using GameAudioRig::play_for;
    using GameAudioRig::played;
    std::chrono::steady_clock::time_point asked_at_;
    std::uintmax_t played_at_start_ = 0;
    std::uint32_t handle_ = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> sounding_{0};
    std::atomic<double> serving_cpu_{0};

    // The serving thread's CPU seconds so far, as it reads them itself.
    double serving_cpu() { return ask(read_cpu) ? serving_cpu_.load() : 0.0; }

    // The synthesizer voices sounding, as the game thread counts them.
    std::uint32_t voices_sounding() { return ask(count_voices) ? sounding_.load() : 0; }

    void TestBody() override {}

protected:
    std::uint32_t chosen_device_rate() const override { return rate_; }
    void build(romfixture::ImageBuilder& image) override { place_speech(image, {{long_clip()}}); }

private:
    std::uint32_t rate_;
    bool set_up_ = false;
};

struct Heard {
    std::chrono::steady_clock::time_point when;
    std::uintmax_t frame = 0;  // the device's frame it played at
};

// Watches the device's file from `from` (in frames) for a sample above
// -60 dBFS: when it was first seen, and where.
Heard first_sound_after(const AudioPath& path, std::uintmax_t from) {
    std::ifstream in(path.device_file, std::ios::binary);
    std::uintmax_t at = from;
    for (;;) {
        const std::uintmax_t end = path.played();
        if (end > at) {
            std::vector<float> frames(2 * (end - at));
            in.clear();
            in.seekg(static_cast<std::streamoff>(8 * at));
            in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(4 * frames.size()));
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t k = 0; k < frames.size(); ++k)
                if (std::abs(frames[k]) > floor_level) return {now, at + k / 2};
            at = end;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void start_to_device(benchmark::State& state) {
    AudioPath path(static_cast<std::uint32_t>(state.range(0)));
    if (!path.begin()) {
        state.SkipWithError("the game's audio did not start");
        return;
    }
    double device_ms = 0, output_ms = 0, played_ms = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        const std::uintmax_t from = path.played();
        watch_sound = true;
        if (!path.ask(AudioPath::start_one) || path.handle_ == 0xFFFFFFFFu) {
            state.SkipWithError("the effect did not start");
            return;
        }
        const Heard seen = first_sound_after(path, from);
        device_ms += std::chrono::duration<double, std::milli>(seen.when - path.asked_at_).count();
        played_ms += 1000.0 * static_cast<double>(seen.frame - path.played_at_start_) / path.device_rate;
        output_ms += std::chrono::duration<double, std::milli>(sound_pushed_at.load() - path.asked_at_).count();
        ++rounds;
        path.ask(AudioPath::stop_one);
        path.play_for(0.3);
    }
    // The device plays slower than the clock (see the rig), so the time in
    // what it played between the call and the sound is the figure a device
    // playing in real time gives; the wall-clock figures are beside it.
    state.counters["played_ms"] = played_ms / static_cast<double>(rounds);
    state.counters["played_frames"] = played_ms / static_cast<double>(rounds) / frame_ms;
    state.counters["wall_to_device_ms"] = device_ms / static_cast<double>(rounds);
    state.counters["wall_to_output_ms"] = output_ms / static_cast<double>(rounds);
}
BENCHMARK(start_to_device)->Arg(48000)->Arg(32000)->ArgName("rate")->Iterations(5)->Unit(benchmark::kMillisecond);

// CPU seconds by thread name (threads of one name summed).
std::map<std::string, double> cpu_by_thread() {
    std::map<std::string, double> out;
    for (const hostos::ThreadCpuTime& t : hostos::process_thread_cpu_seconds()) out[t.name] += t.seconds;
    return out;
}

// The game's threads are named "[Game] <id> pri <priority>", cut to the
// host's 15 characters; the serving thread is game thread 1, at priority 10.
bool is_serving_thread(const std::string& name) { return name == "[Game] 1 pri 10"; }
// What the game's audio costs: its game threads (audio thread, frame
// thread, scheduler, DP and retrace threads), the task runner's thread that
// runs the microcode, the audio interface's thread and SDL's device thread.
// Not counted: the serving thread, this thread's polling of the device file,
// the runtime's video, graphics and timer threads.
bool is_audio_thread(const std::string& name) {
    return (name.rfind("[Game] ", 0) == 0 && !is_serving_thread(name)) || name == "SP Task Thread" ||
           name == "AI Thread" || name.rfind("SDLAudio", 0) == 0;
}

void audio_cpu(benchmark::State& state) {
    AudioPath path(static_cast<std::uint32_t>(state.range(0)));
    if (!path.begin() || !path.ask(AudioPath::start_all) || !path.play_for(0.3)) {
        state.SkipWithError("the game's audio did not start");
        return;
    }
    double cpu = 0, sound = 0;
    std::map<std::string, double> by_thread;
    for (auto _ : state) {
        const double serving_before = path.serving_cpu();
        const std::uintmax_t from = path.played();
        const double before = hostos::process_cpu_seconds();
        const std::map<std::string, double> threads_before = cpu_by_thread();
        path.play_for(1.0);
        const std::map<std::string, double> threads_after = cpu_by_thread();
        const double after = hostos::process_cpu_seconds();
        sound += static_cast<double>(path.played() - from) / path.device_rate;
        cpu += after - before - (path.serving_cpu() - serving_before);
        for (const auto& [name, seconds] : threads_after) {
            const auto was = threads_before.find(name);
            by_thread[name] += seconds - (was == threads_before.end() ? 0.0 : was->second);
        }
    }
    double audio = 0;
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [name, seconds] : by_thread) {
        if (is_audio_thread(name)) audio += seconds;
        ranked.emplace_back(seconds, name);
    }
    std::sort(ranked.rbegin(), ranked.rend());
    for (const auto& [seconds, name] : ranked) {
        if (100 * seconds / sound < 0.05) break;
        std::fprintf(stderr, "[bench] %u Hz: %-15s %6.2f %% of a core%s\n", path.device_rate, name.c_str(),
                     100 * seconds / sound, is_audio_thread(name) ? " (audio)" : "");
    }
    state.counters["process_cpu_percent"] = 100 * cpu / sound;
    state.counters["audio_cpu_percent"] = 100 * audio / sound;
    state.counters["voices_sounding"] = path.voices_sounding();
}
BENCHMARK(audio_cpu)->Arg(48000)->Arg(32000)->ArgName("rate")->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
