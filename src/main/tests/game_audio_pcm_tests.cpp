// The game's audio from its start-up entry point to the sound device: the
// driver started at 32000 Hz with the engine's own callbacks, its tasks
// handed to the game's scheduler and run by the translated microcode, its
// buffers fed by the audio interface to the shell's output on SDL's disk
// driver. sox reads what the device played: the mixer's offsets with no
// voice sounding, and a sine effect started and stopped through the sound
// API at each device rate.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "aesk_testing/wait.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/tests/audio_synth_data.h"
#include "halden/games.h"
#include "music/music.h"
#include "music/tests/music_sequence_writer.h"
#include "port/audio_tasks.h"
#include "records/music.h"
#include "records/sound.h"
#include "shell/audio_output.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "sound/tests/sound_fixture.h"
#include "ui/settings.h"
#include "vantor/rsp.h"
#include "veskor/audio.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t game_rate = 32000;
constexpr std::int32_t left_offset = 1000, right_offset = -1000;
// The device's float for a game sample of 1.
constexpr double device_unit = 1.0 / 65536.0;

std::atomic<bool> feeding{true};
std::atomic<std::uint64_t> samples_fed{0};

// The shell's output as the runtime calls it, counting what the game fed it
// until the test stops the feed, from the first buffer that carries sound
// on: the ring's buffers start silent.
void push_samples(const std::int16_t* samples, std::size_t count) {
    if (!feeding.load()) return;
    if (samples_fed != 0 || std::any_of(samples, samples + count, [](std::int16_t v) { return v != 0; })) {
        samples_fed += count;
    }
    tollan64::queue_audio_samples(samples, count);
}

struct IdleContextMaker {
    static void create(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*, veskor::HostWindowRef,
                       std::uint8_t) {
        out = std::make_unique<veskor::testing::IdleContext>();
    }
};

class GameAudioPcm : public translated::testing::GameThreadRunner {
protected:
    void SetUp() override {
        GameThreadRunner::SetUp();
        translated::testing::plant_audio_sizing(rdram);
        // The callback table as the boot leaves it: the scheduler's submission
        // and the wait for the audio task, then words that name no routine,
        // which start-up binds to the driver's own bodies.
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(0), 0x80016BA0u);
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(1), 0x80001E68u);
        for (std::uint32_t k = 2; k < AudioCallbackTable::slots; ++k)
            write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(k), 0x8002E5A0u + 4 * k);
        // The microcode's data: the slot stage's two multipliers, 0x7FFF.
        write_u16(AudioDriver::microcode_data + 0x230, 0x7FFF);
        write_u16(AudioDriver::microcode_data + 0x232, 0x7FFF);

        device_rate = chosen_device_rate();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
        // The device plays a 512-frame chunk (10.7 ms) every 16 ms: slower
        // than the clock, so that a busy machine never lets the game fall
        // behind it, and the audio interface, which feeds the device as it
        // drains, paces the game to it.
        setenv("SDL_DISKAUDIODELAY", "16", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        tollan64::set_main_volume(100);
        tollan64::open_audio_device(device_rate);
        ASSERT_NE(tollan64::audio_device_id(), 0u);
        // Held until the game's first buffers wait, so that the device does
        // not run dry while the driver's first frames come.
        SDL_PauseAudioDevice(tollan64::audio_device_id(), 1);

        veskor::store_renderer_callbacks({.create_render_context = IdleContextMaker::create});
        veskor::store_rsp_routines(vantor::rsp_routine_set());
        vantor::store_microcode_lookup({.get_rsp_microcode = tollan64::get_rsp_microcode});
        veskor::store_audio_callbacks({.push_samples = push_samples,
                                       .host_frames_queued = tollan64::get_audio_frames_remaining,
                                       .change_sample_rate = tollan64::set_audio_frequency});
        veskor::mark_game_side_thread();
        veskor::start_event_threads(rdram, {});
        veskor::launch_timer_thread(rdram);
    }

    // Ends the game and its service threads, then closes the device, which
    // writes out the device file: the audio interface's thread asks the
    // device for its queue until it ends, and a device closed under it
    // frees the lock that SDL takes there.
    void close_device() {
        stop_game();
        SDL_CloseAudioDevice(tollan64::audio_device_id());
    }

    void stop_game() {
        running = false;
        vantor::request_exit();
        veskor::signal_runtime_exit();
        veskor::join_service_threads();
    }

    void TearDown() override {
        stop_game();
        GameThreadRunner::TearDown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The rate the device is opened at; a fixture over rates chooses its own.
    virtual std::uint32_t chosen_device_rate() const { return 48000; }

    std::uint32_t device_rate = 0;
    aesk_testing::TempFolder folder{"game-audio"};
    const std::filesystem::path device_file = folder / "device.raw";
    std::atomic<bool> running{true};
};

TEST_F(GameAudioPcm, TheMixersOffsetsReachTheDeviceForAsLongAsTheGameFedIt) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
        veskor::make_thread(rdram, scheduler_thread, 0, scheduler_thread_entry, 0, scheduler_thread_stack, 0x7A);
        veskor::launch_thread(rdram, scheduler_thread);
        veskor::make_thread(rdram, dp_thread, 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
        veskor::launch_thread(rdram, dp_thread);
        set_args({game_rate, 16, 8, 8});
        set_stack_arg(0, 0);  // no delay effect
        set_stack_arg(1, 0);
        call(func_80087100);
        EXPECT_EQ(v0(), 0u);
        // No voice sounds: what the final stage adds to the empty mix is
        // what the device plays. The first task reads them in the second
        // frame at the earliest, after this thread waits again.
        const std::uint32_t mixer = read_u32(AudioDriver::state_block) + AudioSlotArea::mixer_state;
        write_u16(mixer + 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(left_offset) >> 16));
        write_u16(mixer + 8, static_cast<std::uint16_t>(left_offset));
        write_u16(mixer + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(right_offset) >> 16));
        write_u16(mixer + 10, static_cast<std::uint16_t>(right_offset));
        started.signal();
        while (running) call(yield_to_peers_vantor);
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(aesk_testing::wait_until([this] { return tollan64::queued_output_bytes() >= device_rate * 8 / 40; }));
    SDL_PauseAudioDevice(tollan64::audio_device_id(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    feeding = false;
    const double fed_seconds = static_cast<double>(samples_fed.load() / 2) / game_rate;
    // What was queued plays out; the driver then writes silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close_device();

    const tollan64::AudioTaskRunner& runner = tollan64::audio_task_runner();
    EXPECT_GT(runner.audio_task_count.load(), 50u);
    EXPECT_EQ(runner.late_buffer_waits.load(), 0u);
    EXPECT_EQ(runner.late_buffer_timeouts.load(), 0u);

    const std::uint32_t ring_frames = read_u16(AudioDriver::ring_count) * 192u;
    ASSERT_EQ(ring_frames, 16u * 192);
    // The silence before the game's first sound and after its last is the
    // device's own. The mean is taken from 0.25 s on: the driver's first
    // call renders nothing, so the buffers played before it come round
    // silent once more, and the device may run dry while the first frames
    // come.
    const auto stat = [&](int channel, const char* from) {
        return aesk_testing::shell_output("sox -t raw -r " + std::to_string(device_rate) +
                                          " -e floating-point -b 32 -c 2 -L '" + device_file.string() + "' -n remix " +
                                          std::to_string(channel) + " silence 1 1s 0.1% trim " + from +
                                          " reverse silence 1 1s 0.1% reverse stat 2>&1");
    };
    const auto value_of = [](const std::string& text, const char* label) {
        const std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? 0.0 : std::atof(text.c_str() + text.find(':', at) + 1);
    };
    const std::string whole = stat(1, "0");
    EXPECT_NEAR(value_of(whole, "Length (seconds)"), fed_seconds, static_cast<double>(ring_frames) / game_rate) << whole;
    for (const auto& [channel, offset] : {std::pair{1, left_offset}, std::pair{2, right_offset}}) {
        const std::string steady = stat(channel, "0.25");
        EXPECT_NEAR(value_of(steady, "Mean    amplitude") / device_unit, offset, 1.0) << "channel " << channel << "\n"
                                                                                       << steady;
        // Not one sample of the steady part lost its offset.
        const double nearest_zero = value_of(steady, offset > 0 ? "Minimum amplitude" : "Maximum amplitude") / device_unit;
        EXPECT_GT(nearest_zero * offset, 0.0) << "channel " << channel << "\n" << steady;
    }
}

// ---- a sound effect heard at the device -------------------------------------

// A device file's left channel, as floats.
std::vector<float> left_channel(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) out.push_back(frame[0]);
    return out;
}

class GameAudioSound : public GameAudioPcm, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    static constexpr std::uint32_t sample_id = 7, sound_id = 40;
    static constexpr std::uint32_t sample_data = 0x80600000u, sample_record = 0x80620000u, macro_at = 0x80621000u,
                                   table_at = 0x80622000u;

    std::uint32_t chosen_device_rate() const override { return GetParam(); }

    void SetUp() override {
        GameAudioPcm::SetUp();
        const std::filesystem::path file = folder / "sine.raw";
        aesk_testing::checked_shell_output("sox -n -r 32000 -b 16 -e signed -c 1 -t raw '" + file.string() +
                                           "' synth 1 sine 1000");
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(sine.data()), 2 * sine.size());
        ASSERT_TRUE(in);
    }

    // On the game thread: the game's threads and its audio started at the
    // device's rate, then, under the audio lock as a bank's load makes it,
    // the sine as sample 7 (rooted at note 60 at 32000 Hz, looped whole),
    // sound 40 with the given macro, and every bus and volume category at
    // full level.
    void start_game_audio(std::initializer_list<std::array<std::uint8_t, 8>> macro) {
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
        veskor::make_thread(rdram, scheduler_thread, 0, scheduler_thread_entry, 0, scheduler_thread_stack, 0x7A);
        veskor::launch_thread(rdram, scheduler_thread);
        veskor::make_thread(rdram, dp_thread, 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
        veskor::launch_thread(rdram, dp_thread);
        // The image's synthesizer constants and curves, and the voice
        // layer's sine and semitone tables.
        audio_synth_test::plant(rdram);
        sound_test::plant_sound_tables(rdram);
        set_args({device_rate, 16, 8, 8});
        set_stack_arg(0, 0);
        set_stack_arg(1, 0);
        call(func_80087100);
        EXPECT_EQ(v0(), 0u);
        call(func_80081380);
        for (std::uint32_t k = 0; k < sine.size(); ++k) write_u16(sample_data + 2 * k, static_cast<std::uint16_t>(sine[k]));
        write_u32(sample_record + 0, (60u << 24) | 32000);
        write_u32(sample_record + 4, static_cast<std::uint32_t>(sine.size()));
        write_u32(sample_record + 8, 0);
        write_u32(sample_record + 12, static_cast<std::uint32_t>(sine.size()));
        set_args({sample_id, sample_record, sample_data});
        call(func_80088EB0);
        std::uint32_t at = macro_at;
        for (const auto& command : macro)
            for (const std::uint8_t byte : command) write_u8(at++, byte);
        set_args({sound_id, macro_at});
        call(func_8008918C);
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
        for (std::uint32_t c = 0; c < 64; ++c) write_u8(SoundVoices::category_volumes + c, 0x7F);
        call(func_800813C8);
    }

    // The device is slower than the clock and paces the game: times are
    // taken in what it has played.
    std::uintmax_t played() const {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(device_file, error);
        return error ? std::uintmax_t{0} : bytes / 8;
    }
    bool play_for(double seconds) const {
        const std::uintmax_t until = played() + static_cast<std::uintmax_t>(seconds * device_rate);
        return aesk_testing::wait_until([&] { return played() >= until; }, std::chrono::seconds(20));
    }

    std::vector<std::int16_t> sine = std::vector<std::int16_t>(32000);
};

// The macro's commands, by byte.
using Command = std::array<std::uint8_t, 8>;
constexpr Command sample_command{0, 0, 7, 16, 0, 0, 0, 0};
// A wait that only the sound's release ends; the synthesizer voice let go;
// the end.
constexpr Command wait_for_release{0, 0, 1, 7, SoundMacros::wait_forever >> 8, SoundMacros::wait_forever & 0xFF, 0, 0};
constexpr Command let_go{0, 0, 0, 17, 0, 0, 0, 0};
constexpr Command end_command{0, 0, 0, 0, 0, 0, 0, 0};

// Effect 9 plays sound 40, whose macro selects the sine and sounds note 71
// (1888 Hz) until the sound's release, which lets its synthesizer voice
// go; started by the sound API on the game thread while the audio thread,
// the scheduler and the DP thread run and the device plays, then stopped
// through its handle.
TEST_P(GameAudioSound, ASineEffectStartedAndStoppedByTheSoundApiIsHeardAtTheDevice) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    constexpr std::uint32_t effect_id = 9, note = 71;
    const double note_frequency = 1000.0 * std::exp2(11.0 / 12);
    double sine_rms = 0;
    for (const std::int16_t v : sine) sine_rms += static_cast<double>(v) * v;
    sine_rms = std::sqrt(sine_rms / sine.size());

    enum Step { idle, start_sound, stop_sound };
    std::atomic<int> step{idle};
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    std::atomic<std::int32_t> left_gain{0};
    moodycamel::LightweightSemaphore started, acted;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, Command{0, 0, note, 25, 0, 0, 1, 0}, wait_for_release, let_go, end_command});
        call(func_80081380);
        write_u16(table_at + EffectEntry::effect_id, effect_id);
        write_u16(table_at + EffectEntry::sound_id, sound_id);
        write_u8(table_at + EffectEntry::instance_limit, 4);
        write_u8(table_at + EffectEntry::priority, 50);
        write_u8(table_at + EffectEntry::volume, 127);
        write_u8(table_at + EffectEntry::pan, 64);
        write_u8(table_at + EffectEntry::note, note);
        write_u8(table_at + EffectEntry::start_argument, 22);
        set_args({1, table_at, 1});
        call(func_80089594);
        call(func_800813C8);
        started.signal();
        int done = idle;
        while (running) {
            const int now = step.load();
            if (now != done) {
                if (now == start_sound) {
                    set_args({effect_id, 0xFF, 0xFF});
                    call(func_8008DB88);
                    handle = static_cast<std::uint32_t>(v0());
                } else if (now == stop_sound) {
                    // The voice's left gain, as its entries give it to the
                    // microcode, before it is let go.
                    for (std::uint32_t v = 0; v < read_u16(AudioDriver::voice_count); ++v) {
                        const std::uint32_t voice = read_u32(AudioDriver::voices) + SynthVoice::size * v;
                        if (read_u8(voice + SynthVoice::state) == 0) continue;
                        left_gain = static_cast<std::int16_t>(read_u16(voice + SynthVoice::target_gains));
                        break;
                    }
                    set_args({handle.load()});
                    call(func_8008DC34);
                    EXPECT_EQ(v0(), 0u) << "the stop found no voice";
                }
                done = now;
                acted.signal();
            }
            call(yield_to_peers_vantor);
        }
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(aesk_testing::wait_until([&] { return tollan64::queued_output_bytes() >= device_rate * 8 / 40; }));
    SDL_PauseAudioDevice(tollan64::audio_device_id(), 0);
    ASSERT_TRUE(play_for(0.3));
    step = start_sound;
    ASSERT_TRUE(acted.wait(std::chrono::microseconds(std::chrono::seconds(5)).count()));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the effect did not start";
    const std::uintmax_t started_at = played();
    ASSERT_TRUE(play_for(1.0));
    step = stop_sound;
    ASSERT_TRUE(acted.wait(std::chrono::microseconds(std::chrono::seconds(5)).count()));
    const double sounding = static_cast<double>(played() - started_at) / device_rate;
    ASSERT_TRUE(play_for(1.0));
    close_device();

    const std::vector<float> left = left_channel(device_file);
    // The sounding run: from the first sample above -60 dBFS to the last.
    constexpr float floor_level = 0.001f;  // -60 dBFS
    const auto first = std::find_if(left.begin(), left.end(), [](float v) { return std::abs(v) > floor_level; });
    ASSERT_NE(first, left.end()) << "nothing was heard";
    const auto last = std::find_if(left.rbegin(), left.rend(), [](float v) { return std::abs(v) > floor_level; }).base();
    const std::size_t begin = static_cast<std::size_t>(first - left.begin()), end = static_cast<std::size_t>(last - left.begin());
    const double heard = static_cast<double>(end - begin) / device_rate;
    // From its start to its stop, as long as the device played meanwhile:
    // the calls fall anywhere in a device chunk, and the release adds its
    // tail.
    EXPECT_NEAR(heard, sounding, 0.1);
    // After the stop and the release, the device's silence to the end.
    ASSERT_GT(left.size() - end, device_rate / 4u) << "too little was played after the stop";
    // The steady middle: pitch by zero crossings and by sox, and level.
    const std::size_t from = begin + device_rate / 5, count = device_rate / 2;
    std::size_t crossings = 0;
    for (std::size_t k = from + 1; k < from + count; ++k) crossings += (left[k - 1] < 0) != (left[k] < 0);
    const double by_crossings = crossings / 2.0 / (static_cast<double>(count) / device_rate);
    EXPECT_NEAR(by_crossings, note_frequency, note_frequency * 0.005);
    const std::string sox_in = "sox -t raw -r " + std::to_string(device_rate) + " -e floating-point -b 32 -c 2 -L '" +
                               device_file.string() + "' -n remix 1 trim " + std::to_string(from) + "s " +
                               std::to_string(count) + "s stat";
    // The spectrum's strongest line.
    double peak = 0, peak_magnitude = -1;
    {
        std::istringstream lines(aesk_testing::checked_shell_output(sox_in + " -freq 2>&1"));
        std::string line;
        while (std::getline(lines, line)) {
            double f = 0, m = 0;
            char rest = 0;
            if (std::sscanf(line.c_str(), "%lf %lf %c", &f, &m, &rest) == 2 && m > peak_magnitude) peak = f, peak_magnitude = m;
        }
    }
    EXPECT_NEAR(peak, note_frequency, note_frequency * 0.005) << "sox's spectrum";
    const std::string stat = aesk_testing::checked_shell_output(sox_in + " 2>&1");
    const auto value_of = [&](const char* label) {
        const std::size_t at = stat.find(label);
        EXPECT_NE(at, std::string::npos) << stat;
        return at == std::string::npos ? 0.0 : std::atof(stat.c_str() + stat.find(':', at) + 1);
    };
    // The gain law: the sine's RMS times the voice's left gain, in the
    // device's unit.
    const double expected_rms = sine_rms * left_gain.load() / 32768.0 * device_unit;
    ASSERT_GT(expected_rms, 0.0);
    EXPECT_NEAR(20 * std::log10(value_of("RMS     amplitude") / expected_rms), 0.0, 0.5) << stat;
}

// The first sample of each sounding run of a device file's channel, a run
// ending after `gap` samples at -60 dBFS or below.
std::vector<std::size_t> onsets(const std::vector<float>& channel, std::size_t gap) {
    std::vector<std::size_t> out;
    std::size_t quiet = gap;
    for (std::size_t k = 0; k < channel.size(); ++k) {
        if (std::abs(channel[k]) > 0.001f) {
            if (quiet >= gap) out.push_back(k);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

// A song of a note every beat at 120 bpm, each held for half a beat by an
// instrument that plays the sine until the note's release: started, sped up
// by half through the music control, then faded out to its stop.
TEST_P(GameAudioSound, ASongStartedSpedUpAndFadedIsHeardInTimeAtTheDevice) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    constexpr std::uint32_t header = 0x80630000u, beats = 32, speed = 0x180;
    enum Step { idle, start_song, speed_up, fade_out };
    std::atomic<int> step{idle};
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    moodycamel::LightweightSemaphore started, acted;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, wait_for_release, let_go, end_command});
        music_test::Sequence song;
        song.tempo = 120;
        music_test::PatternData notes;
        for (std::uint32_t k = 0; k < beats; ++k) notes.notes.push_back(music_test::note(k == 0 ? 0 : 384, 60, 100, 192));
        notes.notes.push_back(music_test::end_of_stream());
        song.track(0, {music_test::play(0, song.pattern(notes)), music_test::end_at(384 * beats)});
        const std::vector<std::uint8_t> bytes = song.bytes();
        call(func_80081380);
        for (std::size_t k = 0; k < bytes.size(); ++k) write_u8(header + static_cast<std::uint32_t>(k), bytes[k]);
        write_u16(table_at + InstrumentEntry::sound_id, sound_id);
        write_u8(table_at + InstrumentEntry::priority, 50);
        write_u8(table_at + InstrumentEntry::instance_limit, 8);
        write_u8(table_at + InstrumentEntry::channel, 0);
        write_u8(table_at + InstrumentEntry::program, 0);
        write_u8(table_at + InstrumentEntry::size + InstrumentEntry::program, InstrumentEntry::end);
        call(func_800813C8);
        started.signal();
        int done = idle;
        while (running) {
            const int now = step.load();
            if (now != done) {
                if (now == start_song) {
                    // As a bank's song start makes it: under the audio lock.
                    call(func_80081380);
                    set_args({table_at, table_at + InstrumentEntry::size, 0, header});
                    set_stack_arg(0, 0);
                    call(func_8007B670);
                    handle = static_cast<std::uint32_t>(v0());
                    call(func_800813C8);
                } else if (now == speed_up) {
                    set_args({handle.load(), speed});
                    call(func_8007CE60);
                } else if (now == fade_out) {
                    set_args({0, 1000, handle.load(), 1});  // to silence in 1 s, then stop
                    call(func_8007DF44);
                }
                done = now;
                acted.signal();
            }
            call(yield_to_peers_vantor);
        }
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(aesk_testing::wait_until([this] { return tollan64::queued_output_bytes() >= device_rate * 8 / 40; }));
    SDL_PauseAudioDevice(tollan64::audio_device_id(), 0);
    const auto act = [&](Step s) {
        step = s;
        return acted.wait(std::chrono::microseconds(std::chrono::seconds(5)).count());
    };
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(act(start_song));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the song did not start";
    ASSERT_TRUE(play_for(2.2));
    ASSERT_TRUE(act(speed_up));
    ASSERT_TRUE(play_for(2.0));
    ASSERT_TRUE(act(fade_out));
    ASSERT_TRUE(play_for(1.8));
    close_device();

    const std::vector<float> left = left_channel(device_file);
    const std::vector<std::size_t> heard = onsets(left, device_rate / 50);
    ASSERT_GE(heard.size(), 10u);
    // Each beat's onset within one audio frame (a sixtieth of a second) of
    // the beat's time: half a second apart at first, a third once sped up,
    // with the one beat that the change fell in between. A machine too busy
    // to keep the device fed breaks a note in two with the device's
    // silence, and what follows comes that much later: the two intervals
    // around such a break are left out, once at most.
    const double frame = 1.0 / 60, slow = 0.5, fast = slow * 0x100 / speed;
    std::size_t at_slow = 0, changing = 0, at_fast = 0, breaks = 0;
    for (std::size_t k = 1; k < heard.size(); ++k) {
        const double interval = static_cast<double>(heard[k] - heard[k - 1]) / device_rate;
        SCOPED_TRACE("beat " + std::to_string(k) + ", " + std::to_string(interval) + " s after the one before");
        if (interval < fast - frame) {
            ++breaks;
            ++k;
            continue;
        }
        if (std::abs(interval - slow) <= frame) {
            EXPECT_EQ(changing + at_fast, 0u) << "slow again after the change";
            ++at_slow;
        } else if (std::abs(interval - fast) <= frame) {
            ++at_fast;
        } else {
            EXPECT_TRUE(interval > fast && interval < slow && at_fast == 0 && changing == 0) << "off the beat";
            ++changing;
        }
    }
    EXPECT_LE(breaks, 1u) << "the device's sound was broken more than once";
    EXPECT_GE(at_slow, 3u);
    EXPECT_GE(at_fast, 3u);
    // The fade: the notes' levels fall, and the song ends in the device's
    // silence.
    std::vector<double> peaks;
    for (std::size_t k = 0; k < heard.size(); ++k) {
        float peak = 0;
        for (std::size_t j = heard[k]; j < std::min(left.size(), heard[k] + device_rate / 10); ++j) peak = std::max(peak, std::abs(left[j]));
        peaks.push_back(peak);
    }
    EXPECT_LT(peaks.back(), peaks.front() * 0.9) << "the last note was not faded";
    const std::size_t last = heard.back();
    EXPECT_LT(last + device_rate / 2, left.size()) << "the song did not end in the fade";
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSound, ::testing::Values(32000u, 44100u, 48000u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) { return std::to_string(info.param) + "Hz"; });

}  // namespace
