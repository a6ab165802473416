#pragma once
// The game's audio from its start-up entry point to the sound device: the
// driver started with the engine's own callbacks, its tasks handed to the
// game's scheduler and run by the translated microcode through the
// runtime's task runner, its buffers fed by the audio interface to the
// shell's output on SDL's disk driver, which writes what the device played
// to a file. The game runs on a fixture cartridge, so that what it streams
// (speech) comes from a file of the image. One copy of the set-up for the
// tests and the benchmarks of the whole path: the threads, the device, and
// the banks, songs and macros they sound.
#include <gtest/gtest.h>

#include <SDL.h>
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "aesk_testing/translated/system_cart_support.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "aesk_testing/wait.h"
#include "audio_driver/audio_driver.h"
#include "halden/games.h"
#include "music/music.h"
#include "port/audio_tasks.h"
#include "records/audio.h"
#include "records/music.h"
#include "records/sound.h"
#include "records/speech.h"
#include "retrace/retrace.h"
#include "shell/audio_output.h"
#include "sound/sound.h"
#include "sound/sound_api.h"
#include "speech/speech.h"
#include "ui/settings.h"
#include "vantor/rsp.h"
#include "veskor/audio.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

namespace aesk_testing::game_audio {

// The device's float for a game sample of 1.
inline constexpr double device_unit = 1.0 / 65536.0;
// Below this a device sample is silence (-60 dBFS).
inline constexpr float floor_level = 0.001f;

// What the game fed the shell's output: counted until a run stops the feed,
// from the first buffer that carries sound on (the ring's buffers start
// silent).
inline std::atomic<bool> feeding{true};
inline std::atomic<std::uint64_t> samples_fed{0};
// Set, the time the next buffer that carries sound reaches the output is
// taken, and it is cleared.
inline std::atomic<bool> watch_sound{false};
inline std::atomic<std::chrono::steady_clock::time_point> sound_pushed_at{};

// The shell's output as the runtime calls it.
inline void push_samples(const std::int16_t* samples, std::size_t count) {
    if (!feeding.load()) return;
    const bool sound = std::any_of(samples, samples + count, [](std::int16_t v) { return v != 0; });
    if (samples_fed != 0 || sound) samples_fed += count;
    if (sound && watch_sound.exchange(false)) sound_pushed_at = std::chrono::steady_clock::now();
    tollan64::queue_audio_samples(samples, count);
}

struct IdleContextMaker {
    static void create(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*, veskor::HostWindowRef,
                       std::uint8_t) {
        out = std::make_unique<veskor::testing::IdleContext>();
    }
};

// A device file's left channel, as floats.
inline std::vector<float> left_channel(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) out.push_back(frame[0]);
    return out;
}

// The first sample of each sounding run of a device file's channel, a run
// ending after `gap` samples at -60 dBFS or below.
inline std::vector<std::size_t> onsets(const std::vector<float>& channel, std::size_t gap) {
    std::vector<std::size_t> out;
    std::size_t quiet = gap;
    for (std::size_t k = 0; k < channel.size(); ++k) {
        if (std::abs(channel[k]) > floor_level) {
            if (quiet >= gap) out.push_back(k);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

// A sound macro's commands, by byte.
using Command = std::array<std::uint8_t, 8>;
// Selects sample 7.
inline constexpr Command sample_command{0, 0, 7, 16, 0, 0, 0, 0};
// Sounds `note`.
constexpr Command play_note(std::uint8_t note) { return {0, 0, note, 25, 0, 0, 1, 0}; }
// A wait that only the sound's release ends.
inline constexpr Command wait_for_release{0, 0, 1, 7, translated::records::SoundMacros::wait_forever >> 8,
                                          translated::records::SoundMacros::wait_forever & 0xFF, 0, 0};
// The synthesizer voice let go.
inline constexpr Command let_go{0, 0, 0, 17, 0, 0, 0, 0};
inline constexpr Command end_command{0, 0, 0, 0, 0, 0, 0, 0};

class GameAudioRig : public system_test::CartTest {
protected:
    // The sine as sample 7, rooted at note 60 at 32000 Hz; the sound that
    // plays it; where the bank's pieces, the effect and instrument tables
    // and a song lie.
    static constexpr std::uint32_t sample_id = 7, sound_id = 40;
    static constexpr std::uint32_t sample_data = 0x80600000u, sample_record = 0x80620000u, macro_at = 0x80621000u,
                                   effect_table_at = 0x80622000u, instrument_table_at = 0x80623000u,
                                   song_at = 0x80630000u;
    // The retrace thread's stack, clear of the bank.
    static constexpr std::uint32_t retrace_stack_top = 0x807A0000u;
    // The queue the serving thread waits on for the test's actions, above
    // that stack: eight slots, more than the test ever has in flight.
    static constexpr std::uint32_t serve_queue = 0x807A0100u, serve_queue_buffer = 0x807A0120u,
                                   serve_message_at = 0x807A0140u;
    static constexpr std::uint32_t serve_queue_slots = 8;
    // The idle thread: clear of the serving (1) and retrace (2) threads,
    // below every thread of the game.
    static constexpr int idle_thread_index = 3;
    static constexpr std::int32_t idle_thread_priority = 1;

    void SetUp() override {
        CartTest::SetUp();
        feeding = true;
        samples_fed = 0;
        watch_sound = false;
        translated::testing::plant_audio_sizing(rdram);
        // The callback table as the boot leaves it: the scheduler's submission
        // and the wait for the audio task, then words that name no routine,
        // which start-up binds to the driver's own bodies.
        using translated::records::AudioCallbackTable;
        using translated::records::AudioDriver;
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(0), 0x80016BA0u);
        write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(1), 0x80001E68u);
        for (std::uint32_t k = 2; k < AudioCallbackTable::slots; ++k)
            write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(k), 0x8002E5A0u + 4 * k);
        // The microcode's data: the slot stage's two multipliers, 0x7FFF.
        write_u16(AudioDriver::microcode_data + 0x230, 0x7FFF);
        write_u16(AudioDriver::microcode_data + 0x232, 0x7FFF);

        const std::filesystem::path file = folder / "sine.raw";
        aesk_testing::checked_shell_output("sox -n -r 32000 -b 16 -e signed -c 1 -t raw '" + file.string() +
                                           "' synth 1 sine 1000");
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(sine.data()), 2 * static_cast<std::streamsize>(sine.size()));
        ASSERT_TRUE(in);

        device_rate = chosen_device_rate();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
        // The device plays a period of 256 frames (the size the shell asks
        // for) every two periods' time, at half the clock's pace at every
        // rate: slower than the clock, so that a busy machine never lets the
        // game fall behind it, and the audio interface, which feeds the
        // device as it drains, paces the game to it.
        setenv("SDL_DISKAUDIODELAY", std::to_string((2 * 256 * 1000 + device_rate / 2) / device_rate).c_str(), 1);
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
        veskor::store_audio_callbacks({.push_samples = samples_sink(),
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
        // A serving thread waiting for an action wakes and sees the end.
        if (serving_.load()) veskor::post_message(rdram, static_cast<std::int32_t>(serve_queue), 0, 0);
        vantor::request_exit();
        veskor::signal_runtime_exit();
        veskor::join_service_threads();
    }

    void TearDown() override {
        stop_game();
        CartTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The rate the device is opened at; a fixture over rates chooses its own.
    virtual std::uint32_t chosen_device_rate() const { return 48000; }
    // Where the audio interface hands the game's samples. A fixture that
    // watches them chooses its own here: the callbacks are set before the
    // service threads start, which read them without a lock.
    using SamplesSink = void (*)(const std::int16_t* samples, std::size_t count);
    virtual SamplesSink samples_sink() const { return push_samples; }

    // ---- on the game thread -------------------------------------------------

    // The game's heap and job list, then its scheduler and DP threads, and
    // below every other an idle thread, as the console's boot leaves one:
    // the runtime, like the console, needs a thread ready to run whenever
    // the others wait, and the serving thread waits too when a sound call
    // finds the audio lock held by a thread that waits for its task.
    void start_game_threads() {
        // Made before the test's thread can ask anything: what it posts
        // before the queue exists would be lost.
        make_serve_queue();
        const std::int32_t idle = make(idle_thread_index, idle_thread_priority, [this] { veskor::park_forever(rdram); });
        veskor::launch_thread(rdram, idle);
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
        call(func_80007330);
        veskor::make_thread(rdram, translated::records::scheduler_thread, 0, translated::records::scheduler_thread_entry,
                            0, translated::records::scheduler_thread_stack, 0x7A);
        veskor::launch_thread(rdram, translated::records::scheduler_thread);
        veskor::make_thread(rdram, translated::records::dp_thread, 0, translated::records::dp_thread_entry, 0,
                            translated::records::dp_thread_stack, 0x7A);
        veskor::launch_thread(rdram, translated::records::dp_thread);
    }

    // The driver started at `rate` for `voices` voices with no delay effect;
    // its answer.
    std::uint32_t start_driver(std::uint32_t rate, std::uint32_t voices = 16, std::uint32_t music_voices = 8,
                               std::uint32_t effect_voices = 8) {
        set_args({rate, voices, music_voices, effect_voices});
        set_stack_arg(0, 0);
        set_stack_arg(1, 0);
        call(func_80087100);
        return static_cast<std::uint32_t>(v0());
    }

    // The game's threads and its audio started at the device's rate with the
    // image's synthesizer constants and curves and the voice layer's sine
    // and semitone tables, then, under the audio lock as a bank's load
    // makes it, the sine as sample 7 (looped whole), sound 40 with the given
    // macro, and every bus and volume category at full level.
    void start_game_audio(std::initializer_list<Command> macro, std::uint32_t voices = 16,
                          std::uint32_t music_voices = 8, std::uint32_t effect_voices = 8) {
        start_game_threads();
        audio_synth_test::plant(rdram);
        sound_test::plant_sound_tables(rdram);
        EXPECT_EQ(start_driver(device_rate, voices, music_voices, effect_voices), 0u);
        using translated::records::MixBusRecord;
        using translated::records::SoundVoices;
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

    // Effect `effect_id` as sound 40 at `note`, full volume, centre pan, up
    // to `limit` at once: the effect table registered under the audio lock.
    void plant_effect(std::uint32_t effect_id, std::uint8_t note, std::uint8_t limit = 4) {
        using translated::records::EffectEntry;
        constexpr std::uint32_t table_at = effect_table_at;
        call(func_80081380);
        write_u16(table_at + EffectEntry::effect_id, effect_id);
        write_u16(table_at + EffectEntry::sound_id, sound_id);
        write_u8(table_at + EffectEntry::instance_limit, limit);
        write_u8(table_at + EffectEntry::priority, 50);
        write_u8(table_at + EffectEntry::volume, 127);
        write_u8(table_at + EffectEntry::pan, 64);
        write_u8(table_at + EffectEntry::note, note);
        write_u8(table_at + EffectEntry::start_argument, 22);
        set_args({1, table_at, 1});
        call(func_80089594);
        call(func_800813C8);
    }

    // The sound API's start of an effect at its own volume and pan: the
    // handle, 0xFFFFFFFF when none started.
    std::uint32_t start_effect(std::uint32_t effect_id) {
        set_args({effect_id, 0xFF, 0xFF});
        call(func_8008DB88);
        return static_cast<std::uint32_t>(v0());
    }

    // A song at song_at with program 0 of channel 0 as sound 40 (the table
    // of one instrument), planted under the audio lock.
    void plant_song(const music_test::Sequence& song) {
        using translated::records::InstrumentEntry;
        constexpr std::uint32_t table_at = instrument_table_at;
        const std::vector<std::uint8_t> bytes = song.bytes();
        call(func_80081380);
        for (std::size_t k = 0; k < bytes.size(); ++k) write_u8(song_at + static_cast<std::uint32_t>(k), bytes[k]);
        write_u16(table_at + InstrumentEntry::sound_id, sound_id);
        write_u8(table_at + InstrumentEntry::priority, 50);
        write_u8(table_at + InstrumentEntry::instance_limit, 8);
        write_u8(table_at + InstrumentEntry::channel, 0);
        write_u8(table_at + InstrumentEntry::program, 0);
        write_u8(table_at + InstrumentEntry::size + InstrumentEntry::program, InstrumentEntry::end);
        call(func_800813C8);
    }

    // The planted song started as a bank's song start makes it, under the
    // audio lock: its handle, 0xFFFFFFFF when it did not start.
    std::uint32_t start_song() {
        using translated::records::InstrumentEntry;
        call(func_80081380);
        set_args({instrument_table_at, instrument_table_at + InstrumentEntry::size, 0, song_at});
        set_stack_arg(0, 0);
        call(func_8007B670);
        const auto handle = static_cast<std::uint32_t>(v0());
        call(func_800813C8);
        return handle;
    }

    // The first sounding synthesizer voice's record, 0 when none sounds.
    std::uint32_t sounding_voice() {
        using translated::records::AudioDriver;
        using translated::records::SynthVoice;
        for (std::uint32_t v = 0; v < read_u16(AudioDriver::voice_count); ++v) {
            const std::uint32_t voice = read_u32(AudioDriver::voices) + SynthVoice::size * v;
            if (read_u8(voice + SynthVoice::state) != 0) return voice;
        }
        return 0;
    }
    // Its left gain, as its entries give it to the microcode; 0 when none
    // sounds.
    std::int32_t sounding_voice_left_gain() {
        const std::uint32_t voice = sounding_voice();
        return voice == 0 ? 0 : static_cast<std::int16_t>(read_u16(voice + translated::records::SynthVoice::target_gains));
    }

    void make_serve_queue() {
        if (serving_.load()) return;
        call_v0(osCreateMesgQueue_vantor, {serve_queue, serve_queue_buffer, serve_queue_slots});
        serving_ = true;
    }

    // Until the run ends: each action the test's thread asks for, done in
    // turn by `act`. Between them the thread waits on its queue, so the
    // game's other threads run and no core spins for it.
    void serve(const std::function<void(int)>& act) {
        make_serve_queue();
        std::uint32_t done = 0;
        while (running) {
            call_v0(osRecvMesg_vantor, {serve_queue, serve_message_at, 1});
            while (running && asked_.load() != done) {
                act(action_.load());
                ++done;
                acted_.signal();
            }
        }
    }

    // After the game's audio: the cartridge's reads and its file system, the
    // speech player with the directory of the set in "speech/lines.bin"
    // (see place_speech) read through them, and the game's retrace thread,
    // woken by the console's retraces, which services the player once a
    // pass through its callback slot.
    void start_speech() {
        speech_test::plant_speech_game_data(rdram);
        set_up_slots();
        EXPECT_EQ(start_file_system(), 1u);
        const std::uint32_t requester = create_job(8, 512, 10, 0x80100F00u);
        write_cstring(speech_test::path_text, "speech");
        call_v0(func_80004F24, {speech_test::path_text});
        write_cstring(speech_test::path_text, "lines.bin");
        set_args({requester, 0, 0xFFFFFFFFu, speech_test::path_text});
        set_stack_arg(0, 0);
        call(func_800051DC);
        const auto file = static_cast<std::uint32_t>(v0());
        call_v0(func_8008FB70, {});
        EXPECT_EQ(call_v0(func_8008FA08, {file, requester}), 1u) << "the speech directory did not load";
        call_v0(osCreateMesgQueue_vantor, {translated::records::ring_lock_queue, translated::records::ring_lock_buffer, 1});
        call_v0(osSendMesg_vantor, {translated::records::ring_lock_queue, 0, 0});
        const std::int32_t graphics = make(2, translated::retrace::retrace_thread_priority, [this] {
            RegisterContext own{};
            own.r[mips::sp] = mips::addr(retrace_stack_top);
            thread_80014260_pri75(rdram, &own);
        });
        veskor::launch_thread(rdram, graphics);
    }

    // A clip of the set started at its directory's rate, priority 50,
    // volume 100, centre pan, no effect or send: the stream's id, -1 when
    // none started.
    std::uint32_t start_speech_clip(std::uint32_t clip) {
        set_args({clip, 0, 50, 100});
        set_stack_arg(0, 64);
        set_stack_arg(1, 0);
        set_stack_arg(2, 0);
        call(func_8008F018);
        return static_cast<std::uint32_t>(v0());
    }

    // ---- on the test's thread -----------------------------------------------

    // A speech set of these clips as the file "lines.bin" of the image's
    // archive "speech", for build().
    static void place_speech(romfixture::ImageBuilder& image, const std::vector<speech_test::Clip>& clips) {
        system_test::ArchiveWriter(image).write({{"speech", {{"lines.bin", speech_test::clip_set(clips)}}}});
    }

    // Asks the game thread's `serve` for an action; false when it was not
    // done within 5 s.
    bool ask(int action) {
        action_ = action;
        ++asked_;
        veskor::post_message(rdram, static_cast<std::int32_t>(serve_queue), 0, 0);
        return acted_.wait(std::chrono::microseconds(std::chrono::seconds(5)).count());
    }

    // Lets the device play once the game's first buffers wait for it.
    bool begin_playing() {
        if (!aesk_testing::wait_until([this] { return tollan64::queued_output_bytes() >= device_rate * 8 / 40; }))
            return false;
        SDL_PauseAudioDevice(tollan64::audio_device_id(), 0);
        return true;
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

    std::uint32_t device_rate = 0;
    std::atomic<int> action_{0};
    std::atomic<std::uint32_t> asked_{0};
    std::atomic<bool> serving_{false};
    moodycamel::LightweightSemaphore acted_;
    aesk_testing::TempFolder folder{"game-audio"};
    const std::filesystem::path device_file = folder / "device.raw";
    std::atomic<bool> running{true};
    // One second of the sine at 32000 Hz, as sox makes it.
    std::vector<std::int16_t> sine = std::vector<std::int16_t>(32000);
};

// The rig at each device rate the port supports: instantiated over
// `device_rates`, its tests named by `rate_name`.
class GameAudioAtRate : public GameAudioRig, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    std::uint32_t chosen_device_rate() const override { return GetParam(); }
};
inline const auto device_rates = ::testing::Values(32000u, 44100u, 48000u);
inline std::string rate_name(const ::testing::TestParamInfo<std::uint32_t>& info) {
    return std::to_string(info.param) + "Hz";
}

}  // namespace aesk_testing::game_audio
