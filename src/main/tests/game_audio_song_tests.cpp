// A song heard at the sound device at each device rate, on the shared rig:
// started, sped up and faded through the music control, its notes' onsets
// read from what the device played.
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

// ---- a song heard at the device -----------------------------------------------

class GameAudioSong : public GameAudioAtRate {};

// A song of a note every beat at 120 bpm, each held for half a beat by an
// instrument that plays the sine until the note's release: started, sped up
// by half through the music control, then faded out to its stop.
TEST_P(GameAudioSong, ASongStartedSpedUpAndFadedIsHeardInTimeAtTheDevice) {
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

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSong, device_rates, rate_name);
}  // namespace
