// The game's audio from its start-up entry point to the sound device, on the
// shared rig (real audio thread, scheduler and DP threads, the runtime's
// task runner, SDL's disk driver). sox and the tests read what the device
// played: the mixer's offsets with no voice sounding, and at each device
// rate a sine effect started and stopped through the sound API and a song
// started, sped up and faded through the music control. Built once per
// device rate (GAME_AUDIO_DEVICE_RATE), so that each program's run stays
// short; the rate of the game's own mixer has the offsets test too.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell/game_audio_rig.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/wait.h"

using namespace translated::records;
using namespace aesk_testing::game_audio;

namespace {

constexpr std::uint32_t game_rate = 32000;
constexpr std::int32_t left_offset = 1000, right_offset = -1000;

#if GAME_AUDIO_DEVICE_RATE == 32000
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
        while (running) call(yield_to_peers_vantor);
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
#endif

// ---- a sound effect heard at the device -------------------------------------

class GameAudioSound : public GameAudioRig, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    std::uint32_t chosen_device_rate() const override { return GetParam(); }
};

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

// A song of a note every beat at 120 bpm, each held for half a beat by an
// instrument that plays the sine until the note's release: started, sped up
// by half through the music control, then faded out to its stop.
TEST_P(GameAudioSound, ASongStartedSpedUpAndFadedIsHeardInTimeAtTheDevice) {
    AESK_NEEDS_PROGRAM("sox", "sox");
    constexpr std::uint32_t beats = 32, speed = 0x180;
    enum Step { start_playing = 1, speed_up, fade_out };
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, wait_for_release, let_go, end_command});
        music_test::Sequence song;
        song.tempo = 120;
        music_test::PatternData notes;
        for (std::uint32_t k = 0; k < beats; ++k) notes.notes.push_back(music_test::note(k == 0 ? 0 : 384, 60, 100, 192));
        notes.notes.push_back(music_test::end_of_stream());
        song.track(0, {music_test::play(0, song.pattern(notes)), music_test::end_at(384 * beats)});
        plant_song(song);
        started.signal();
        serve([&](int step) {
            if (step == start_playing) {
                handle = start_song();
            } else if (step == speed_up) {
                set_args({handle.load(), speed});
                call(func_8007CE60);
            } else if (step == fade_out) {
                set_args({0, 1000, handle.load(), 1});  // to silence in 1 s, then stop
                call(func_8007DF44);
            }
        });
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(ask(start_playing));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the song did not start";
    ASSERT_TRUE(play_for(2.2));
    ASSERT_TRUE(ask(speed_up));
    ASSERT_TRUE(play_for(2.0));
    ASSERT_TRUE(ask(fade_out));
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

// A song of one note held for eight beats, faded to silence over a second
// through the music control, then stopped. The fade moves the song's bus
// level in a straight line from full to nothing over its time; the voices'
// volumes follow that level, and the synthesizer makes a volume its gain
// through the image's level curve (the planted one: the square of the
// volume, interpolated between its 128 points). So the amplitude in 10 ms
// windows (ten whole periods of the sine) keeps to that curve of the line
// within 1 dB down to -20 dB, where one frame's step of the line is no
// longer small beside it, and the song ends in the device's silence.
TEST_P(GameAudioSound, ASongsFadeFollowsItsLawWithinOneDecibel) {
    constexpr double fade_seconds = 1.0;
    enum Step { start_playing = 1, fade_out };
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, wait_for_release, let_go, end_command});
        music_test::Sequence song;
        song.tempo = 120;
        music_test::PatternData notes;
        notes.notes.push_back(music_test::note(0, 60, 100, 384 * 8));
        notes.notes.push_back(music_test::end_of_stream());
        song.track(0, {music_test::play(0, song.pattern(notes)), music_test::end_at(384 * 8)});
        plant_song(song);
        started.signal();
        serve([&](int step) {
            if (step == start_playing) {
                handle = start_song();
            } else if (step == fade_out) {
                set_args({0, static_cast<std::uint32_t>(fade_seconds * 1000), handle.load(), 1});
                call(func_8007DF44);
            }
        });
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(ask(start_playing));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the song did not start";
    ASSERT_TRUE(play_for(1.0));
    const std::uintmax_t asked_at = played();
    ASSERT_TRUE(ask(fade_out));
    ASSERT_TRUE(play_for(fade_seconds + 0.6));
    close_device();

    const std::vector<float> left = left_channel(device_file);
    const std::size_t window = device_rate / 100;
    std::vector<double> rms(left.size() / window);
    for (std::size_t w = 0; w < rms.size(); ++w) {
        double sum = 0;
        for (std::size_t k = w * window; k < (w + 1) * window; ++k) sum += static_cast<double>(left[k]) * left[k];
        rms[w] = std::sqrt(sum / static_cast<double>(window));
    }
    const auto onset = std::find_if(rms.begin(), rms.end(), [](double v) { return v > floor_level; });
    ASSERT_NE(onset, rms.end()) << "nothing was heard";
    const std::size_t first = static_cast<std::size_t>(onset - rms.begin()) + 20, asked = asked_at / window;
    ASSERT_LT(first + 10, asked) << "too little was heard before the fade";
    // The song's level before the fade, from its windows' median.
    std::vector<double> before(rms.begin() + static_cast<std::ptrdiff_t>(first), rms.begin() + static_cast<std::ptrdiff_t>(asked));
    std::nth_element(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(before.size() / 2), before.end());
    const double full = before[before.size() / 2];
    ASSERT_GT(full, 0.01);
    // The fade starts when its call reaches the voices, after the device had
    // played to the call by what the game had queued ahead of it: its start
    // is the best fit, searched over the 0.3 s after the call.
    const double fade_samples = fade_seconds * device_rate;
    const auto curve = [](double level) {
        const double at = std::clamp(level, 0.0, 1.0) * 127;
        const auto i = static_cast<std::uint32_t>(at);
        const double t = at - i;
        return (1 - t) * audio_synth_test::level_point(i) + t * audio_synth_test::level_point(i + 1);
    };
    const auto gain_at = [&](double sample, double start) { return curve(1.0 - (sample - start) / fade_samples); };
    const auto error_db = [&](std::size_t w, double start) {
        return 20 * std::log10(std::max(rms[w], 1e-9) / (full * gain_at((w + 0.5) * window, start)));
    };
    const auto fitted = [&](double start) {
        std::vector<std::size_t> out;
        for (std::size_t w = 0; w < rms.size(); ++w) {
            const double centre = (w + 0.5) * window;
            if (centre >= start - 0.1 * device_rate && gain_at(centre, start) >= 0.1) out.push_back(w);
        }
        return out;
    };
    double start = 0, best = INFINITY;
    for (double candidate = static_cast<double>(asked_at); candidate < asked_at + 0.3 * device_rate; candidate += device_rate / 1000.0) {
        double cost = 0;
        for (const std::size_t w : fitted(candidate)) cost += std::pow(error_db(w, candidate), 2);
        if (cost < best) best = cost, start = candidate;
    }
    double worst = 0;
    std::size_t worst_window = 0;
    for (const std::size_t w : fitted(start)) {
        if (std::abs(error_db(w, start)) > std::abs(worst)) worst = error_db(w, start), worst_window = w;
    }
    EXPECT_LE(std::abs(worst), 1.0) << "at " << (worst_window * window - start) / device_rate << " s into the fade, "
                                    << rms[worst_window] / full << " of the level before it where the law gives "
                                    << gain_at((worst_window + 0.5) * window, start);
    // Once the fade is over the song is stopped: the device's silence.
    const std::size_t over = static_cast<std::size_t>(start + fade_samples) / window + 3;
    ASSERT_LT(over + 10, rms.size()) << "too little was played after the fade";
    EXPECT_LT(*std::max_element(rms.begin() + static_cast<std::ptrdiff_t>(over), rms.end()), floor_level);
}

// A sine effect sounds while the test's game thread takes 50 ms over one of
// its turns, during which no other game thread runs, the audio thread
// included. What the game had queued ahead (the audio interface's buffers
// and the device's queue, about 100 ms) covers the stall: the device plays
// on without a break, and with any silence taken out every sample heard
// lies on one sine, so no buffer was played twice, in part or out of its
// turn, and none was lost when the game came back.
TEST_P(GameAudioSound, AFiftyMillisecondStallIsCoveredAndTheSineGoesOnInTime) {
    constexpr std::uint32_t effect_id = 9, note = 71;
    enum Step { start_sound = 1, stall };
    std::atomic<std::uint32_t> handle{0xFFFFFFFFu};
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, play_note(note), wait_for_release, let_go, end_command});
        plant_effect(effect_id, note);
        started.signal();
        serve([&](int step) {
            if (step == start_sound) handle = start_effect(effect_id);
            if (step == stall) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(ask(start_sound));
    ASSERT_NE(handle.load(), 0xFFFFFFFFu) << "the effect did not start";
    ASSERT_TRUE(play_for(0.5));
    ASSERT_TRUE(ask(stall));
    ASSERT_TRUE(play_for(0.5));
    close_device();

    const std::vector<float> left = left_channel(device_file);
    const auto loud = [](float v) { return std::abs(v) > floor_level; };
    const auto first = std::find_if(left.begin(), left.end(), loud);
    ASSERT_NE(first, left.end()) << "nothing was heard";
    const auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
    // What was heard with the silent runs (three samples or more at -60 dBFS
    // or below: the sine is never that small for so long) taken out.
    std::vector<double> heard;
    std::vector<std::size_t> gaps;
    for (auto at = first; at != last;) {
        const auto quiet_end = std::find_if(at, last, loud);
        if (quiet_end - at >= 3) {
            gaps.push_back(static_cast<std::size_t>(quiet_end - at));
        } else {
            for (auto k = at; k != quiet_end; ++k) heard.push_back(*k);
        }
        const auto loud_end = std::find_if_not(quiet_end, last, loud);
        for (auto k = quiet_end; k != loud_end; ++k) heard.push_back(*k);
        at = loud_end;
    }
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " silences, the first " << (gaps.empty() ? 0 : gaps[0]) << " samples";
    // One sine: each sample from the two before it, y[n] = c y[n-1] - y[n-2]
    // with c = 2 cos w fitted to the whole, leaves only the resampler's and
    // the mixer's rounding (under 3 % of the amplitude); a sample repeated,
    // lost or torn leaves a step of the order of the amplitude.
    ASSERT_GT(heard.size(), device_rate / 2u);
    double num = 0, den = 0, energy = 0;
    for (std::size_t n = 2; n < heard.size(); ++n) {
        num += (heard[n] + heard[n - 2]) * heard[n - 1];
        den += heard[n - 1] * heard[n - 1];
    }
    for (const double v : heard) energy += v * v;
    const double c = num / den, amplitude = std::sqrt(2 * energy / static_cast<double>(heard.size()));
    double worst = 0;
    std::size_t worst_at = 0;
    for (std::size_t n = 2; n < heard.size(); ++n) {
        const double residual = std::abs(heard[n] - c * heard[n - 1] + heard[n - 2]);
        if (residual > worst) worst = residual, worst_at = n;
    }
    EXPECT_LT(worst, 0.1 * amplitude) << "a break of " << worst / amplitude << " of the amplitude at sample " << worst_at
                                      << " of what was heard";
}

// ---- a speech clip heard at the device ----------------------------------------

// A line spoken by espeak-ng, GSM-coded by sox and packed in the game's clip
// format, with a run of silent frames in its middle, as clip 0 of the
// cartridge's speech set.
class GameAudioSpeech : public GameAudioSound {
protected:
    static const std::vector<gsm_frame>& spoken() {
        static const std::vector<gsm_frame> frames = speech_test::spoken_frames("Speak, friend, and enter.");
        return frames;
    }
    static std::vector<speech_test::Run> runs() {
        const std::size_t n = spoken().size();
        return {{0, n / 2}, {0, 0, 8}, {n / 2, n - n / 2}};
    }
    void build(romfixture::ImageBuilder& image) override {
        place_speech(image, {{speech_test::packed_clip(speech_test::exploded(spoken()), runs())}});
    }
};

// The four-tap (Catmull-Rom) interpolation of a clip's samples at source
// position x, between samples floor(x) and floor(x) + 1: the resampler's law
// in exact arithmetic. The resampler's taps read forward from a voice's
// position, so a voice at position x sounds the clip at x + 1.
double interpolated(const speech_test::Samples& clip, double x) {
    const auto at = [&](std::ptrdiff_t k) {
        return k < 0 || k >= static_cast<std::ptrdiff_t>(clip.size()) ? 0.0 : static_cast<double>(clip[static_cast<std::size_t>(k)]);
    };
    const auto whole = static_cast<std::ptrdiff_t>(std::floor(x));
    const double t = x - static_cast<double>(whole), t2 = t * t, t3 = t2 * t;
    return 0.5 * ((-t3 + 2 * t2 - t) * at(whole - 1) + (3 * t3 - 5 * t2 + 2) * at(whole) +
                  (-3 * t3 + 4 * t2 + t) * at(whole + 1) + (t3 - t2) * at(whole + 2));
}

// The clip started through the speech player on the game thread, streamed
// from its file by the player's service on the retrace thread into the PCM
// ring, which the stream's voice plays through the driver. What the device
// played is libgsm's decode of the clip, silent frames as zeros, resampled
// from 8000 Hz at the voice's pitch and scaled by its gain, within the
// rounding of the resampler's Q15 taps and of the mixer (2 in the game's
// 16-bit unit): sample for sample over the whole clip, across every wrap of
// the ring. At 32 kHz a block's samples end exactly on the ring's end at
// every third wrap, where the window's extra samples must come from the
// ring's start.
TEST_P(GameAudioSpeech, ASpeechClipFromTheCartridgeIsLibgsmsDecodeResampledAtTheDevice) {
    AESK_NEEDS_PROGRAM("espeak-ng", "espeak-ng");
    using translated::records::SpeechStream;
    using translated::records::SynthVoice;
    const speech_test::Samples clip = speech_test::expected_pcm(speech_test::reference_samples(spoken()), runs());
    enum Step { start_clip = 1, look };
    std::atomic<std::uint32_t> id{0xFFFFFFFFu}, pitch{0}, ring{0};
    std::atomic<std::int32_t> gain{0};
    moodycamel::LightweightSemaphore started;
    start(make(1, 10, [&] {
        start_game_audio({sample_command, wait_for_release, let_go, end_command});
        start_speech();
        started.signal();
        serve([&](int step) {
            if (step == start_clip) id = start_speech_clip(0);
            if (step == look) {
                const std::uint32_t voice = sounding_voice();
                if (voice == 0) return;
                pitch = read_u16(voice + SynthVoice::pitch);
                gain = static_cast<std::int16_t>(read_u16(voice + SynthVoice::target_gains));
                ring = read_u32(SpeechStream::base + SpeechStream::pcm_ring_samples);
            }
        });
        finish();
    }));
    ASSERT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
    ASSERT_TRUE(begin_playing());
    ASSERT_TRUE(play_for(0.3));
    ASSERT_TRUE(ask(start_clip));
    ASSERT_NE(id.load(), 0xFFFFFFFFu) << "the clip did not start";
    ASSERT_TRUE(play_for(0.4));
    ASSERT_TRUE(ask(look));
    ASSERT_NE(pitch.load(), 0u) << "no voice sounded";
    const double clip_seconds = static_cast<double>(clip.size()) / 8000;
    ASSERT_TRUE(play_for(clip_seconds + 0.2));
    close_device();

    // The voice's step through the clip, and its scale in device units.
    const double step = pitch.load() / 4096.0, scale = gain.load() / 32768.0 * device_unit;
    EXPECT_NEAR(step, 8000.0 / device_rate, 1.0 / 4096) << "the voice's pitch";
    ASSERT_GT(ring.load(), 0u);
    ASSERT_GT(clip.size(), 2 * ring.load()) << "the clip does not wrap the ring twice";
    const std::vector<float> left = left_channel(device_file);
    const auto first = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, left.end()) << "nothing was heard";
    // Where the voice's first sample fell: the device's sound starts with it
    // (its gain ramps up over the first frame), within a frame either side.
    const std::size_t frame = device_rate / 60, onset = static_cast<std::size_t>(first - left.begin());
    const auto count = static_cast<std::size_t>((static_cast<double>(clip.size()) - 3) / step);
    ASSERT_GT(left.size(), onset + frame + count) << "the device did not play the whole clip";
    const auto error_at = [&](std::size_t start, std::size_t n) {
        return std::abs(left[start + n] / device_unit - interpolated(clip, n * step + 1) * scale / device_unit);
    };
    std::size_t start = 0;
    double best = INFINITY;
    for (std::size_t candidate = onset > 2 * frame ? onset - 2 * frame : 0; candidate <= onset + frame; ++candidate) {
        double worst = 0;
        for (std::size_t n = frame; n < frame + 2000 && worst < best; ++n) worst = std::max(worst, error_at(candidate, n));
        if (worst < best) best = worst, start = candidate;
    }
    // After the voice's first frame (its gain's ramp) to the clip's end.
    double worst = 0;
    std::size_t worst_n = 0;
    for (std::size_t n = frame; n < count; ++n) {
        if (error_at(start, n) > worst) worst = error_at(start, n), worst_n = n;
    }
    EXPECT_LE(worst, 2.0) << "off by " << worst << " at output sample " << worst_n << ", clip sample "
                          << worst_n * step << " (ring position " << std::fmod(worst_n * step, ring.load()) << " of "
                          << ring.load() << ")";
}

std::string rate_name(const ::testing::TestParamInfo<std::uint32_t>& info) { return std::to_string(info.param) + "Hz"; }
INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSound, ::testing::Values(std::uint32_t{GAME_AUDIO_DEVICE_RATE}),
                         rate_name);
INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSpeech, ::testing::Values(std::uint32_t{GAME_AUDIO_DEVICE_RATE}),
                         rate_name);

}  // namespace
