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
#include <mutex>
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

// The device takes a period at a time from its queue and plays it, then
// waits two periods' time; a period taken from a queue holding less plays
// the device's own silence after what there was. A machine too busy to run
// the game's audio in time lets the queue run dry, and what follows is heard
// that much later, or a note is broken in two. Each buffer on its way to the
// device is watched: when the queue was empty of whole periods before it,
// or the buffer took long enough going in for the device to take every
// whole period there was and one more, the device may have played dry since
// the buffer before. Those stretches, in frames of the device file, are
// where beats cannot be timed. The file grows by whole blocks of its stream
// after each period is taken: it lags what was taken by up to four periods.
class GameAudioSong : public GameAudioAtRate {
protected:
    static constexpr std::uintmax_t period_frames = 256, file_lag_frames = 4 * period_frames;

    void SetUp() override {
        {
            std::lock_guard lock(untimed_mutex_);
            untimed_.clear();
            written_at_last_buffer_ = 0;
            watched_ = this;
        }
        GameAudioAtRate::SetUp();
    }
    SamplesSink samples_sink() const override { return watched_push_samples; }

    void TearDown() override {
        GameAudioAtRate::TearDown();
        std::lock_guard lock(untimed_mutex_);
        watched_ = nullptr;
    }

    // Whether beats between these two frames of the device file cannot be
    // timed.
    static bool untimed_between(std::uintmax_t from, std::uintmax_t to) {
        std::lock_guard lock(untimed_mutex_);
        return std::any_of(untimed_.begin(), untimed_.end(),
                           [&](const Stretch& stretch) { return stretch.from < to && stretch.to > from; });
    }
    static std::size_t untimed_stretches() {
        std::lock_guard lock(untimed_mutex_);
        return untimed_.size();
    }

private:
    struct Stretch {
        std::uintmax_t from, to;
    };

    static void watched_push_samples(const std::int16_t* samples, std::size_t count) {
        const SDL_AudioDeviceID device = tollan64::audio_device_id();
        const auto started = std::chrono::steady_clock::now();
        const std::uintmax_t waiting = device != 0 ? SDL_GetQueuedAudioSize(device) / 8 : 0;
        push_samples(samples, count);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::lock_guard lock(untimed_mutex_);
        if (watched_ == nullptr) return;
        const std::uintmax_t written = watched_->played();
        // At least the device's wait between two periods: the rig rounds two
        // periods' time to whole milliseconds.
        const std::chrono::duration<double> take_spacing =
            std::chrono::duration<double>(2.0 * period_frames / watched_->device_rate) - std::chrono::microseconds(500);
        if (took >= static_cast<double>(waiting / period_frames) * take_spacing) {
            untimed_.push_back({written_at_last_buffer_, written + file_lag_frames});
        }
        // With 100 ms waiting the shell thins what comes, by design, and what
        // follows is heard that much sooner.
        if (waiting >= watched_->device_rate / 10) {
            untimed_.push_back({written, written + waiting + count + file_lag_frames});
        }
        written_at_last_buffer_ = written;
    }

    static inline std::mutex untimed_mutex_;
    static inline std::vector<Stretch> untimed_;
    static inline std::uintmax_t written_at_last_buffer_ = 0;
    static inline GameAudioSong* watched_ = nullptr;
};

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
    // with the one beat that the change fell in between. An interval in
    // which the device may have played dry is left out: its silence breaks
    // a note in two or holds the next one back. Every other one is on the
    // beat.
    const double frame = 1.0 / 60, slow = 0.5, fast = slow * 0x100 / speed;
    std::size_t at_slow = 0, changing = 0, at_fast = 0, left_out = 0;
    for (std::size_t k = 1; k < heard.size(); ++k) {
        const double interval = static_cast<double>(heard[k] - heard[k - 1]) / device_rate;
        SCOPED_TRACE("beat " + std::to_string(k) + ", " + std::to_string(interval) + " s after the one before");
        if (untimed_between(heard[k - 1], heard[k])) {
            ++left_out;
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
    SCOPED_TRACE(std::to_string(left_out) + " intervals left out where the device may have played dry (" +
                 std::to_string(untimed_stretches()) + " stretches)");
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
