// The game's audio from its start-up entry point to the sound device, on the
// shared rig (real audio thread, scheduler and DP threads, the runtime's
// task runner, SDL's disk driver). sox and the tests read what the device
// played: the mixer's offsets with no voice sounding, and at each device
// rate a sine effect started and stopped through the sound API.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell/game_audio_rig.h"
#include "aesk_testing/shell_output.h"

using namespace translated::records;
using namespace aesk_testing::game_audio;

namespace {

constexpr std::uint32_t game_rate = 32000;
constexpr std::int32_t left_offset = 1000, right_offset = -1000;

using GameAudioPcm = GameAudioRig;

TEST_F(GameAudioPcm, TheMixersOffsetsReachTheDeviceForAsLongAsTheGameFedIt) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_threads();
        EXPECT_EQ(start_driver(game_rate), 0u);
        // No voice sounds: what the final stage adds to the empty mix is
        // what the device plays. The first task reads them in the second
        // frame at the earliest, after this thread waits again.
        const std::uint32_t mixer = read_u32(AudioDriver::state_block) + AudioSlotArea::mixer_state;
        write_u16(mixer + 0, static_cast<std::uint16_t>(static_cast<std::uint32_t>(left_offset) >> 16));
        write_u16(mixer + 8, static_cast<std::uint16_t>(left_offset));
        write_u16(mixer + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(right_offset) >> 16));
        write_u16(mixer + 10, static_cast<std::uint16_t>(right_offset));
        started.signal();
        serve([](int) {});
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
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

class GameAudioSound : public GameAudioAtRate {};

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

    enum Step { start_sound = 1, stop_sound };
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    std::atomic<std::int32_t> left_gain{0};
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, play_note(note), wait_for_release, let_go, end_command});
        plant_effect(effect_id, note);
        started.signal();
        serve([&](int step) {
            if (step == start_sound) {
                handle = start_effect(effect_id);
            } else if (step == stop_sound) {
                // The voice's left gain, as its entries give it to the
                // microcode, before it is let go.
                left_gain = sounding_voice_left_gain();
                set_args({handle.load()});
                call(func_8008DC34);
                EXPECT_EQ(v0(), 0u) << "the stop found no voice";
            }
        });
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(ask(start_sound));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the effect did not start";
    const std::uintmax_t started_at = played();
    ASSERT_TRUE(play_for(1.0));
    ASSERT_TRUE(ask(stop_sound));
    const double sounding = static_cast<double>(played() - started_at) / device_rate;
    ASSERT_TRUE(play_for(1.0));
    close_device();

    const std::vector<float> left = left_channel(device_file);
    // The sounding run: from the first sample above -60 dBFS to the last.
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

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSound, device_rates, rate_name);
}  // namespace
