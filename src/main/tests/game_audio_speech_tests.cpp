// A speech clip streamed from the cartridge, heard at the sound device at
// each device rate, on the shared rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/shell/game_audio_rig.h"

using namespace translated::records;
using namespace aesk_testing::game_audio;

namespace {

// ---- a speech clip heard at the device ----------------------------------------

// A line spoken by espeak-ng, GSM-coded by sox and packed in the game's clip
// format, with a run of silent frames in its middle, as clip 0 of the
// cartridge's speech set.
class GameAudioSpeech : public GameAudioAtRate {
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

INSTANTIATE_TEST_SUITE_P(DeviceRates, GameAudioSpeech, device_rates, rate_name);
}  // namespace
