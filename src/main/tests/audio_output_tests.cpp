#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "shell/audio_output.h"
#include "shell/config_files.h"
#include "test_files.h"
#include "ui/settings.h"

namespace {

using namespace tollan64;
using shell_testing::read_file;
using aesk_testing::TempFolder;

constexpr std::uint32_t frame_bytes = 8;

// Each test runs in a child of its own: the driver is chosen before SDL's
// audio starts, the audio dump switch is read once per process and the
// device is opened once; the device is paused so the queue holds still while
// a test measures it.
void open_paused(const char* driver, unsigned rate = 48000) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    open_audio_device(rate);
    ASSERT_NE(audio_device_id(), 0u);
    SDL_PauseAudioDevice(audio_device_id(), 1);
}

std::uint32_t queued() {
    return SDL_GetQueuedAudioSize(audio_device_id());
}

void queue_silence_ms(unsigned ms) {
    std::vector<float> silence(48 * ms * 2, 0.0f);
    ASSERT_EQ(SDL_QueueAudio(audio_device_id(), silence.data(), static_cast<Uint32>(silence.size() * sizeof(float))), 0);
}

TEST(AudioOutput, BuffersAtEqualRatesQueueEveryFrameOnceInOrder) {
    aesk_testing::expect_passes_in_child([&] {
        TempFolder cwd;
        std::filesystem::current_path(cwd.path());
        setenv("AESK_AUDIO_DUMP", "1", 1);
        open_paused("dummy");
        set_main_volume(100);

        std::vector<std::int16_t> first(1600), second(1600);
        for (std::size_t i = 0; i < first.size(); ++i) {
            first[i] = static_cast<std::int16_t>(i * 20 - 16000);
            second[i] = static_cast<std::int16_t>(-static_cast<int>(i));
        }
        queue_audio_samples(first.data(), first.size());
        EXPECT_EQ(queued(), 6400u);
        queue_audio_samples(second.data(), second.size());
        EXPECT_EQ(queued(), 12800u);
        std::int16_t none = 0;
        queue_audio_samples(&none, 0);
        EXPECT_EQ(queued(), 12800u) << "an empty buffer queues nothing";

        // The output dump holds what was queued: the input frames in order, left
        // first (the odd index), scaled by 2^-16, and the next buffer straight
        // after the last frame of the one before.
        const std::string out = read_file(cwd / "aesk-audio-out.raw");
        ASSERT_EQ(out.size(), 3 * 4 + 6400u + 6400u);
        std::uint32_t length = 0;
        std::memcpy(&length, out.data(), 4);
        EXPECT_EQ(length, 6400u);
        std::vector<float> frames(1600);
        std::memcpy(frames.data(), out.data() + 4, 6400);
        for (std::size_t f = 0; f < 800; ++f) {
            ASSERT_EQ(frames[2 * f], first[2 * f + 1] / 65536.0f) << f;
            ASSERT_EQ(frames[2 * f + 1], first[2 * f] / 65536.0f) << f;
        }
        std::memcpy(frames.data(), out.data() + 4 + 6400 + 4, 8);
        EXPECT_EQ(frames[0], second[1] / 65536.0f) << "the next buffer follows at once";
        EXPECT_EQ(frames[1], second[0] / 65536.0f);
        EXPECT_EQ(read_file(cwd / "aesk-audio-in.raw").size(), (8 + 2 * 1600) * 2 + 8u);
    });
}

TEST(AudioOutput, LongQueueThinsTheOutputAndStatisticsReportIt) {
    aesk_testing::expect_passes_in_child([&] {
        open_paused("dummy");
        std::vector<std::int16_t> buffer(1600, 1000);
        buffer[6] = -32768;  // an even index: it counts for the sign changes too
        testing::internal::CaptureStdout();
        queue_audio_samples(buffer.data(), buffer.size());  // empty queue: an underrun
        // The report period began inside that call, on the steady clock.
        const auto period_began_by = std::chrono::steady_clock::now();
        queue_silence_ms(150);
        const std::uint32_t before = queued();
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(queued() - before, 3200u) << "every second frame while 100 to 199 ms wait";
        queue_silence_ms(100);
        const std::uint32_t before_quarter = queued();
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(queued() - before_quarter, 1600u) << "every fourth frame from 200 ms on";
        // The statistics are printed by the first buffer after a whole second.
        aesk_testing::wait_until(
            [&] { return std::chrono::steady_clock::now() - period_began_by > std::chrono::seconds(1); });
        std::int16_t none = 0;
        queue_audio_samples(&none, 0);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("[aesk] audio: 4 buffers, 4800 samples, rate 48000 Hz, peak 32768, rms "), std::string::npos)
            << printed;
        EXPECT_NE(printed.find(", clipped 0.06%, sign changes/s 6, underruns 1, skips 2, late buffer waits 0 "
                               "(timeouts 0)\n"),
                  std::string::npos)
            << printed;
    });
}

TEST(AudioOutput, FramesRemainingCountBeyondOneVideoFrame) {
    aesk_testing::expect_passes_in_child([&] {
        open_paused("dummy");
        queue_silence_ms(16);  // 768 frames: less than one 60 Hz frame
        EXPECT_EQ(get_audio_frames_remaining(), 0u);
        SDL_ClearQueuedAudio(audio_device_id());
        queue_silence_ms(100);  // 4800 frames
        EXPECT_EQ(get_audio_frames_remaining(), 4000u);
        set_audio_frequency(0);
        EXPECT_EQ(get_audio_frames_remaining(), 4000u) << "a zero rate is ignored";
        std::vector<std::int16_t> buffer(1600, 0);
        SDL_ClearQueuedAudio(audio_device_id());
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(queued(), 6400u);
    });
}

TEST(AudioOutput, VolumeScalesFromTheNextBuffer) {
    aesk_testing::expect_passes_in_child([&] {
        TempFolder cwd;
        std::filesystem::current_path(cwd.path());
        setenv("AESK_AUDIO_DUMP", "1", 1);
        open_paused("dummy");
        std::vector<std::int16_t> buffer(16, 32767);
        set_main_volume(100);
        queue_audio_samples(buffer.data(), buffer.size());
        set_main_volume(50);
        queue_audio_samples(buffer.data(), buffer.size());
        const std::string out = read_file(cwd / "aesk-audio-out.raw");
        // Second record: every frame of the second buffer is halved.
        std::vector<float> second(16);
        std::memcpy(second.data(), out.data() + 4 + 64 + 4, 64);
        for (const float value : second) EXPECT_EQ(value, 32767 / 65536.0f * 0.5f);
    });
}

// The disk driver writes what the device plays; sox measures it. 100 ms of a
// 1 kHz tone at 32000 Hz must come out as about 100 ms of a 1 kHz tone.
TEST(AudioOutput, ResamplesTheGamesRateToTheDevicesRate) {
    aesk_testing::expect_passes_in_child([&] {
        TempFolder folder;
        const std::filesystem::path dump = folder / "device.raw";
        setenv("SDL_DISKAUDIOFILE", dump.c_str(), 1);
        open_paused("disk");
        set_main_volume(100);
        set_audio_frequency(32000);
        std::vector<std::int16_t> buffer(1600);
        std::size_t frame = 0;
        for (int b = 0; b < 4; ++b) {
            for (std::size_t i = 0; i < buffer.size(); i += 2, ++frame) {
                const auto v = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2 * M_PI * 1000.0 * frame / 32000.0)));
                buffer[i] = v;
                buffer[i + 1] = v;
            }
            queue_audio_samples(buffer.data(), buffer.size());
        }
        // The resampler holds back the last few milliseconds until more input
        // comes; a silent buffer after the tone brings them out.
        std::fill(buffer.begin(), buffer.end(), 0);
        queue_audio_samples(buffer.data(), buffer.size());
        // The driver writes every byte it takes from the queue, and silence
        // after: once the file is as long as the queue was, all of it is there.
        const std::uintmax_t queued_bytes = queued();
        SDL_PauseAudioDevice(audio_device_id(), 0);
        EXPECT_TRUE(aesk_testing::wait_until([&] {
            std::error_code ignored;
            const std::uintmax_t size = std::filesystem::file_size(dump, ignored);
            return !ignored && size >= queued_bytes;
        }));
        SDL_CloseAudioDevice(audio_device_id());

        const std::string stat =
            hostos::run_program({"sh", "-c",
                                 "sox -t raw -r 48000 -e floating-point -b 32 -c 2 -L \"$0\" -n "
                                 "silence 1 1s 0.1% reverse silence 1 1s 0.1% reverse remix 1 stat 2>&1",
                                 dump.string()})
                .standard_output;
        auto value_of = [&](const char* label) {
            std::size_t at = stat.find(label);
            EXPECT_NE(at, std::string::npos) << stat;
            return at == std::string::npos ? 0.0 : std::atof(stat.c_str() + stat.find(':', at) + 1);
        };
        EXPECT_NEAR(value_of("Length (seconds)"), 0.0999, 0.003) << stat;
        EXPECT_NEAR(value_of("Rough   frequency"), 1000.0, 40.0) << stat;
    });
}

// The stream carries its resampler's state from buffer to buffer: a 32 kHz
// sine given in 1600-value buffers comes out as one SDL_ConvertAudio of the
// whole signal would make it, once aligned for the stream's delay.
TEST(AudioOutput, ResamplingBufferByBufferMatchesOneConversionOfTheWhole) {
    aesk_testing::expect_passes_in_child([&] {
        TempFolder cwd;
        std::filesystem::current_path(cwd.path());
        setenv("AESK_AUDIO_DUMP", "1", 1);
        open_paused("dummy");
        set_main_volume(100);
        set_audio_frequency(32000);
        constexpr int buffers = 24;
        std::vector<std::int16_t> signal(1600 * buffers);
        for (std::size_t f = 0; f < signal.size() / 2; ++f) {
            signal[2 * f] = static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2 * M_PI * 440.0 * f / 32000.0)));
            signal[2 * f + 1] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 1250.0 * f / 32000.0)));
        }
        for (int b = 0; b < buffers; ++b) {
            queue_audio_samples(signal.data() + 1600 * b, 1600);
            SDL_ClearQueuedAudio(audio_device_id());  // no thinning
        }
        const std::string dump = read_file(cwd / "aesk-audio-out.raw");
        std::vector<float> streamed;
        for (std::size_t at = 0; at + 4 <= dump.size();) {
            std::uint32_t length = 0;
            std::memcpy(&length, dump.data() + at, 4);
            const std::size_t old = streamed.size();
            streamed.resize(old + length / 4);
            std::memcpy(streamed.data() + old, dump.data() + at + 4, length);
            at += 4 + length;
        }

        std::vector<float> whole(signal.size());
        for (std::size_t j = 0; j < signal.size(); j += 2) {
            whole[j] = signal[j + 1] / 65536.0f;
            whole[j + 1] = signal[j] / 65536.0f;
        }
        SDL_AudioCVT cvt;
        ASSERT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_F32LSB, 2, 32000, AUDIO_F32LSB, 2, 48000), 0);
        std::vector<float> converted(whole.size() * static_cast<std::size_t>(cvt.len_mult));
        std::copy(whole.begin(), whole.end(), converted.begin());
        cvt.buf = reinterpret_cast<Uint8*>(converted.data());
        cvt.len = static_cast<int>(whole.size() * sizeof(float));
        ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
        converted.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));

        // Every input frame went out once: 1.5 output frames each, less the
        // lead-in the stream still holds.
        const std::size_t streamed_frames = streamed.size() / 2, whole_frames = converted.size() / 2;
        ASSERT_GT(streamed_frames, whole_frames - 1000);
        ASSERT_LE(streamed_frames, whole_frames);
        // The alignment with the least error, then every frame within the
        // tolerance, away from the two ends where the conversions differ in
        // what they assume lies beyond the signal.
        std::size_t best_shift = 0;
        double best_error = 1e9;
        for (std::size_t shift = 0; shift < 1000; ++shift) {
            double error = 0;
            for (std::size_t f = 2000; f < 2200; ++f) error += std::abs(streamed[2 * f] - converted[2 * (f + shift)]);
            if (error < best_error) {
                best_error = error;
                best_shift = shift;
            }
        }
        constexpr float tolerance = 1e-4f;  // of full scale (0.5)
        float worst = 0;
        for (std::size_t f = 1000; f + best_shift + 1000 < whole_frames && f < streamed_frames; ++f) {
            worst = std::max(worst, std::abs(streamed[2 * f] - converted[2 * (f + best_shift)]));
            worst = std::max(worst, std::abs(streamed[2 * f + 1] - converted[2 * (f + best_shift) + 1]));
        }
        EXPECT_LE(worst, tolerance) << "aligned by " << best_shift << " frames";
    });
}

}  // namespace

namespace {

std::atomic<std::uint64_t> fake_now_ns{5'000'000'000};
std::uint64_t fake_clock() {
    return fake_now_ns.load();
}

// A machine without sound: one line with SDL's reason, then the output is
// taken at the device's rate by the host clock, as a device would play it, so
// the queue that paces the game drains as before. The configuration naming a
// driver that starts brings the device back.
TEST(AudioOutput, WithoutADeviceTheOutputDrainsAtTheDeviceRateUntilADriverOpens) {
    aesk_testing::expect_passes_in_child([&] {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        set_silent_output_clock(fake_clock);
        testing::internal::CaptureStderr();
        open_audio_device(48000);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[aesk] No sound: the audio device could not be opened (Audio target 'no-such-driver' not "
                  "available); the game goes on without sound.\n");
        EXPECT_EQ(audio_device_id(), 0u);

        std::vector<std::int16_t> buffer(1600, 1000);  // 800 frames
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(queued_output_bytes(), 6400u);
        struct Step {
            std::uint64_t advance_us;
            std::uint32_t waiting_bytes;
        };
        for (const Step step : {Step{5'000, (800 - 240) * frame_bytes}, Step{10'000, (800 - 720) * frame_bytes},
                                Step{1'999, 0}, Step{100'000, 0}}) {
            fake_now_ns += step.advance_us * 1000;
            EXPECT_EQ(queued_output_bytes(), step.waiting_bytes) << step.advance_us;
        }
        // Played out long ago: the next buffer starts at once, not in the past.
        for (int i = 0; i < 6; ++i) {
            queue_audio_samples(buffer.data(), buffer.size());
        }
        EXPECT_EQ(queued_output_bytes(), 4800 * frame_bytes);
        EXPECT_EQ(get_audio_frames_remaining(), 4000u) << "the runtime sees the queue a device would have";
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(queued_output_bytes(), 5200 * frame_bytes) << "100 ms waiting thin the output as on a device";

        TempFolder folder;
        shell_testing::write_file(folder / "sound.json", R"({"main_volume": 100, "audio_driver": "dummy"})");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load_sound_config(folder / "sound.json"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[aesk] Sound: the audio device is open (driver dummy).\n");
        ASSERT_NE(audio_device_id(), 0u);
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        SDL_PauseAudioDevice(audio_device_id(), 1);
        queue_audio_samples(buffer.data(), buffer.size());
        EXPECT_EQ(SDL_GetQueuedAudioSize(audio_device_id()), 6400u);

        // The same name again changes nothing; the file keeps the choice.
        load_sound_config(folder / "sound.json");
        EXPECT_EQ(SDL_GetQueuedAudioSize(audio_device_id()), 6400u);
        ASSERT_TRUE(save_sound_config(folder / "saved.json"));
        EXPECT_NE(read_file(folder / "saved.json").find("\"audio_driver\": \"dummy\""), std::string::npos)
            << read_file(folder / "saved.json");
        set_silent_output_clock(nullptr);
    });
}

// A game thread changes the rate while the AI thread converts: every buffer
// still queues whole frames of a length one of the two rates gives.
TEST(AudioOutput, RateChangesWhileConvertingStayConsistent) {
    aesk_testing::expect_passes_in_child([&] {
        open_paused("dummy");
        std::atomic<bool> done{false};
        std::thread game([&] {
            for (int i = 0; !done.load(); ++i) {
                set_audio_frequency(i % 2 == 0 ? 32000 : 48000);
            }
        });
        std::vector<std::int16_t> buffer(1600, 100);
        for (int i = 0; i < 200; ++i) {
            SDL_ClearQueuedAudio(audio_device_id());
            queue_audio_samples(buffer.data(), buffer.size());
            const std::uint32_t bytes = queued();
            EXPECT_EQ(bytes % frame_bytes, 0u);
            // A stream built for a new rate holds back its filter's lead-in
            // (at 32000 Hz 768 of the first 1200 frames) from its first buffer.
            EXPECT_GE(bytes, 400u * frame_bytes);
            EXPECT_LE(bytes, 9600u);
        }
        done.store(true);
        game.join();
    });
}

}  // namespace
