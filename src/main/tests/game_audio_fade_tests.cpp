// A song's fade heard at the sound device at each device rate, on the shared
// rig: its level read from what the device played.
#include <gtest/gtest.h>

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

// ---- a song's fade heard at the device ------------------------------------------

class GameAudioFade : public GameAudioAtRate {};

// A song of one note held for eight beats, faded to silence over a second
// through the music control, then stopped. The fade moves the song's bus
// level in a straight line from full to nothing over its time; the voices'
// volumes follow that level, and the synthesizer makes a volume its gain
// through the image's level curve (the planted one: the square of the
// volume, interpolated between its 128 points). So the amplitude in 10 ms
// windows (ten whole periods of the sine) keeps to that curve of the line
// within 1 dB down to -20 dB, where one frame's step of the line is no
// longer small beside it, and the song ends in the device's silence.
TEST_P(GameAudioFade, ASongsFadeFollowsItsLawWithinOneDecibel) {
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

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioFade, device_rates, rate_name);

}  // namespace
