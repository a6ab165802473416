// A game thread that stalls the others while a sine effect sounds, heard at
// the sound device at each device rate, on the shared rig: what the queued
// audio covers, and what comes after a stall it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "aesk_testing/shell/game_audio_rig.h"

using namespace translated::records;
using namespace aesk_testing::game_audio;

namespace {

// ---- a stall of the game heard at the device ----------------------------------

// What the device played around a stall of the test's game thread over one
// of its turns, during which no other game thread runs, the audio thread
// included: a sine effect sounds throughout. With the silent runs taken out
// (three samples or more at -60 dBFS or below: the sine is never that small
// for so long) every sample heard should lie on one sine: then no buffer
// was played twice, in part or out of its turn, and none was lost when the
// game came back.
struct StallHeard {
    std::vector<std::size_t> gaps;    // the silent runs' lengths, in samples
    std::vector<std::size_t> gap_at;  // where they start, in the device's samples
    double worst = 0;                 // the largest step off the sine, of the amplitude
    std::size_t worst_at = 0;         // where, in the device's samples
};

class GameAudioStall : public GameAudioAtRate {
protected:
    StallHeard heard_around_stall(std::chrono::milliseconds stall_for) {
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
                if (step == stall) std::this_thread::sleep_for(stall_for);
            });
            finish();
        }));
        StallHeard out;
        EXPECT_TRUE(started.wait(std::chrono::microseconds(std::chrono::seconds(10)).count()));
        EXPECT_TRUE(begin_playing());
        EXPECT_TRUE(play_for(0.3));
        EXPECT_TRUE(ask(start_sound));
        EXPECT_NE(handle.load(), 0xFFFFFFFFu) << "the effect did not start";
        EXPECT_TRUE(play_for(0.5));
        EXPECT_TRUE(ask(stall));
        // Long enough for the ring to come round to every buffer the frame
        // rendered after the stall several times over.
        EXPECT_TRUE(play_for(0.8));
        close_device();

        const std::vector<float> left = left_channel(device_file);
        const auto loud = [](float v) { return std::abs(v) > floor_level; };
        const auto first = std::find_if(left.begin(), left.end(), loud);
        EXPECT_NE(first, left.end()) << "nothing was heard";
        if (first == left.end()) return out;
        const auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
        std::vector<double> heard;
        std::vector<std::size_t> device_at;  // each heard sample's place in the device's
        const auto keep = [&](std::vector<float>::const_iterator from, std::vector<float>::const_iterator to) {
            for (auto k = from; k != to; ++k) {
                heard.push_back(*k);
                device_at.push_back(static_cast<std::size_t>(k - left.begin()));
            }
        };
        for (auto at = first; at != last;) {
            const auto quiet_end = std::find_if(at, last, loud);
            if (quiet_end - at >= 3) {
                out.gaps.push_back(static_cast<std::size_t>(quiet_end - at));
                out.gap_at.push_back(static_cast<std::size_t>(at - left.begin()));
            } else {
                keep(at, quiet_end);
            }
            const auto loud_end = std::find_if_not(quiet_end, last, loud);
            keep(quiet_end, loud_end);
            at = loud_end;
        }
        // One sine: each sample from the two before it, y[n] = c y[n-1] -
        // y[n-2] with c = 2 cos w fitted to the whole, leaves only the
        // resampler's and the mixer's rounding (under 3 % of the amplitude);
        // a sample repeated, lost or torn leaves a step of the order of the
        // amplitude.
        EXPECT_GT(heard.size(), device_rate / 2u);
        if (heard.size() < 3) return out;
        double num = 0, den = 0, energy = 0;
        for (std::size_t n = 2; n < heard.size(); ++n) {
            num += (heard[n] + heard[n - 2]) * heard[n - 1];
            den += heard[n - 1] * heard[n - 1];
        }
        for (const double v : heard) energy += v * v;
        const double c = num / den, amplitude = std::sqrt(2 * energy / static_cast<double>(heard.size()));
        for (std::size_t n = 2; n < heard.size(); ++n) {
            const double residual = std::abs(heard[n] - c * heard[n - 1] + heard[n - 2]) / amplitude;
            if (residual > out.worst) out.worst = residual, out.worst_at = device_at[n];
        }
        return out;
    }
};

// What the game had queued ahead (the audio interface's buffers and the
// device's queue) covers a stall of 50 ms: the device plays on without a
// break.
TEST_P(GameAudioStall, AFiftyMillisecondStallIsCoveredAndTheSineGoesOnInTime) {
    const StallHeard heard = heard_around_stall(std::chrono::milliseconds(50));
    EXPECT_TRUE(heard.gaps.empty()) << heard.gaps.size() << " silences, the first "
                                    << (heard.gaps.empty() ? 0 : heard.gaps[0]) << " samples";
    EXPECT_LT(heard.worst, 0.1) << "a break of " << heard.worst << " of the amplitude at sample " << heard.worst_at
                                << " of the device's";
}

// A stall of 250 ms outlasts what was queued: the device plays its silence
// for no longer than the stall (in more than one run when it takes its
// first chunk after the stall before the second buffer came), and then the
// sound goes on where it left off. While the game does not run, the audio
// interface's messages to it must not pile up: it answers each with its
// next buffer, and with buffers queued beyond the ones it owes it renders
// one still waiting to be played, which the device then plays a lap early.
TEST_P(GameAudioStall, AStallLongerThanTheQueueGivesTheDevicesSilenceAndTheSineGoesOnUnbroken) {
    constexpr auto stall = std::chrono::milliseconds(250);
    const StallHeard heard = heard_around_stall(stall);
    ASSERT_FALSE(heard.gaps.empty()) << "the stall was covered";
    const std::size_t silent_span = heard.gap_at.back() + heard.gaps.back() - heard.gap_at.front();
    EXPECT_LE(silent_span, device_rate * stall.count() / 1000)
        << "silences: " << ::testing::PrintToString(heard.gaps) << " at " << ::testing::PrintToString(heard.gap_at);
    EXPECT_LT(heard.worst, 0.1) << "a break of " << heard.worst << " of the amplitude at sample " << heard.worst_at
                                << " of the device's, the silence at " << ::testing::PrintToString(heard.gap_at) << " for "
                                << ::testing::PrintToString(heard.gaps);
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioStall, device_rates, rate_name);
}  // namespace
