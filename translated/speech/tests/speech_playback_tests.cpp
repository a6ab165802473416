// Speech played as the game plays it: the player's service runs on the
// game's retrace thread through its callback slot, one pass a retrace at 60
// a second, while the audio driver renders through the translated microcode
// and the streamed voice reports what it consumed of the PCM ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/stand_ins.h"
#include "audio_driver/tests/audio_pcm_harness.h"
#include "common/game_hooks.h"
#include "common/routine_support.h"
#include "halden/sections.h"
#include "records/addresses.h"
#include "retrace/retrace.h"
#include "sound/tests/sound_pcm_sine.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "vantor/os_routines.h"
#include "veskor/threads.h"

namespace {

using namespace speech_test;
namespace records = translated::records;

const char* const line = "Speak, friend, and enter.";

// The function-local static is built on first use and kept, so the tests share one encoding of the
// line.
const std::vector<gsm_frame>& spoken() {
    static const std::vector<gsm_frame> frames = spoken_frames(line);
    return frames;
}
const std::vector<gsm_frame>& tone() {
    static const std::vector<gsm_frame> frames = tone_frames(440, 2);
    return frames;
}
// The runs split the clip at a third with 16 silent frames between. The last run takes n - n / 3
// rather than a fixed share, so no frame is lost to rounding: 100 frames give 33 and 67.
std::vector<Run> spoken_runs() {
    const std::size_t n = spoken().size();
    return {{0, n / 3}, {0, 0, 16}, {n / 3, n - n / 3}};
}

// What the voice consumed of the ring, in the order it played it.
Samples heard;

// The consumer is handed two pieces, address and count in a0 and a1, then in a2 and a3, so a block
// that wraps round the ring arrives in playing order. A count of 0 adds nothing.
void listening_consumer(std::uint8_t* rdram, RegisterContext* ctx) {
    for (const int piece : {0, 2}) {
        const std::uint32_t at = mips::lo32(ctx->r[mips::a0 + piece]);
        const std::uint32_t count = mips::lo32(ctx->r[mips::a1 + piece]);
        for (std::uint32_t s = 0; s < count; ++s)
            heard.push_back(static_cast<std::int16_t>(mips::load_u16(rdram, mips::addr(at + 2 * s))));
    }
    // The copy is taken first, while the argument registers still hold their values; the player's
    // own consumer then does its accounting as usual.
    func_8008FD4C(rdram, ctx);
}

// A retrace: the VI's message that wakes the retrace thread for one pass.
void retrace(std::uint8_t* rdram, RegisterContext* ctx) {
    translated::support::call(rdram, ctx, osSendMesg_vantor, {mips::addr(records::retrace_queue), 0, 0});
}

// Put in the poll hook while a call waits on the stream. The message goes out before the yield, so
// the retrace thread has a pass to run when it gets the processor.
void retrace_and_yield(std::uint8_t* rdram, RegisterContext* ctx) {
    retrace(rdram, ctx);
    translated::support::yield_in_poll(rdram, ctx);
}

class Playback : public SpeechPlayerTest {
protected:
    // The tests start these by position: 0 is the spoken clip, 1 the tone.
    std::vector<Clip> clips() override {
        return {{packed_clip(exploded(spoken()), spoken_runs())}, {packed_clip(exploded(tone()), {{0, tone().size()}})}};
    }

    void SetUp() override {
        SpeechPlayerTest::SetUp();
        // The list is file-wide and outlives a test, so samples of an earlier one would otherwise
        // stand at its front.
        heard.clear();
        translated::testing::bind_in_place_of_landed(SpeechPlayer::consumption, listening_consumer,
                                                     "playback hears each sample block the consumer is handed");
    }
    // The binding and the poll hook outlive the fixture, so both go back here, which also covers a
    // test that left early on a failed assertion.
    void TearDown() override {
        vantor::bind_function_address(SpeechPlayer::consumption, func_8008FD4C);
        translated::support::game_hooks().poll_pass = translated::support::yield_in_poll;
        SpeechPlayerTest::TearDown();
    }

    // On the test thread: the retrace thread started above it, waiting for
    // its first retrace.
    void start_retrace_thread() {
        // A queue of one message serves as a lock: receiving takes it and sending gives it back.
        // It is filled once here because an empty queue would mean the lock is already held.
        call_v0(osCreateMesgQueue_vantor, {records::ring_lock_queue, records::ring_lock_buffer, 1});
        call_v0(osSendMesg_vantor, {records::ring_lock_queue, 0, 0});
        // The thread gets registers and a stack pointer of its own; sharing ctx would let its
        // passes overwrite the test thread's registers in the middle of a call.
        const std::int32_t graphics = make(2, translated::retrace::retrace_thread_priority, [this] {
            RegisterContext own{};
            own.r[mips::sp] = mips::addr(0x807A0000u);
            thread_80014260_pri75(rdram, &own);
        });
        veskor::launch_thread(rdram, graphics);
    }

    // Retraces at 60 a second against the driver's 32 kHz output, until the
    // stream is free again; after each, `each` runs.
    template <typename Each>
    int play_out(audio_pcm_test::PcmHarness& harness, Each each, int limit = 900) {
        // The output is interleaved stereo, so half the value count is the position in sample
        // frames. What was rendered before the call is left out of the pacing.
        const std::size_t start = harness.pcm().size() / 2;
        // The target is worked out from the total n and not added up per pass, so the fraction of
        // 32000 / 60 never accumulates: 533, 1066, then 1600 frames after three retraces.
        for (int n = 1; n <= limit; ++n) {
            retrace(rdram, &ctx);
            while (harness.pcm().size() / 2 - start < static_cast<std::size_t>(n) * 32000 / 60) harness.render(1);
            // Runs before the check for a free slot, so the callback also sees the pass that ends
            // the stream.
            each();
            if (slot_is_free()) return n;
        }
        // The limit ran out, which at the default 900 is 15 seconds of retraces. Callers assert a
        // result above 0, so a stream that never ends fails there instead of hanging.
        return -1;
    }
    bool slot_is_free() const { return byte(SpeechStream::slot_state) == SpeechStream::slot_free; }

    // The unused parameter makes a caller build the harness first. Each test sets the initialised
    // flag back to 0 while its harness still exists.
    void start_audio(audio_pcm_test::PcmHarness&) {
        start_player();
        write_u8(records::AudioDriver::initialised, 1);
        start_retrace_thread();
    }
};

TEST_F(Playback, TheRingHoldsLibgsmsSamplesAsTheVoiceConsumesThem) {
    const Samples expected = expected_pcm(reference_samples(spoken()), spoken_runs());
    int services = 0;
    std::vector<float> seconds;
    float duration = 0;
    run([&] {
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 4);
        start_audio(harness);
        // A failed ASSERT here leaves only the lambda. The services count then stays 0, and the
        // check after the run stops the test.
        ASSERT_EQ(load_file_directory(), 1u);
        const std::uint32_t id = start_clip(0);
        services = play_out(harness, [&] {
            // The answer comes back in the float register f0, so it is read straight after the
            // call. It is kept only while the slot is playing.
            call_v0(func_8008F878, {id, 0x80540000u});
            if (byte(SpeechStream::slot_state) == SpeechStream::slot_playing) seconds.push_back(mips::fpr_s(&ctx, 0));
            duration = read_float(stream + SpeechStream::duration);
        });
        write_u8(records::AudioDriver::initialised, 0);
    });
    ASSERT_GT(services, 0);
    ASSERT_GE(heard.size(), expected.size());
    // The voice also plays what follows the clip, so only the first expected.size() samples are
    // compared; the rest must be zeros.
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    const Samples after(heard.begin() + static_cast<std::ptrdiff_t>(expected.size()), heard.end());
    EXPECT_EQ(after, Samples(after.size(), 0));
    // Progress rises to the clip's duration.
    ASSERT_FALSE(seconds.empty());
    EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
    EXPECT_GE(seconds.back(), duration);
    EXPECT_GT(duration, 0.0f);
}

TEST_F(Playback, AToneClipAt8kHzSoundsAt440HzFromThe32kHzOutput) {
    aesk_testing::TempFolder folder("speech_playback");
    const std::filesystem::path raw = folder.path() / "tone.raw";
    std::size_t voice_start = 0;
    run([&] {
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 4);
        start_audio(harness);
        ASSERT_EQ(load_rdram_directory(), 1u);
        start_clip(1);
        ASSERT_GT(play_out(harness,
                           [&] {
                               // Notes the output position on the first pass that finds the slot
                               // playing. Zero doubles as not seen yet, which is why the test
                               // later requires a position above 0.
                               if (voice_start == 0 && byte(SpeechStream::slot_state) == SpeechStream::slot_playing)
                                   voice_start = harness.pcm().size() / 2;
                           }),
                  0);
        harness.write(raw);
        write_u8(records::AudioDriver::initialised, 0);
    });
    ASSERT_GT(voice_start, 0u);
    // A second of the tone, from 0.2 s after the voice started.
    const sound_test::Stat stat = sound_test::measure(raw, 1, voice_start + 6400, 32000);
    // The tolerance is one percent. A wrong resampling ratio would move the pitch far beyond it,
    // as doubling the speed would give 880 Hz. The level check below rules out a match on near
    // silence.
    EXPECT_NEAR(stat.frequency, 440, 4.4);
    EXPECT_GT(stat.rms, 0.01);
}

TEST_F(Playback, DestroyWaitsForTheRetraceThreadToFreeTheStream) {
    // The first two and the state start at values the checks reject, so a run that breaks off
    // before the reads cannot pass.
    std::uint32_t ready = 1, block = 1, slots = 0, state = 9;
    run([&] {
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 4);
        start_audio(harness);
        load_rdram_directory();
        start_clip(0);
        // No audio is rendered here, since the retraces alone carry the clip through loading and
        // priming to the playing state.
        for (int n = 0; n < 30; ++n) retrace(rdram, &ctx);
        EXPECT_EQ(byte(SpeechStream::slot_state), SpeechStream::slot_playing);
        // The wait's passes are where the VI would wake the retrace thread.
        translated::support::game_hooks().poll_pass = retrace_and_yield;
        // The call polls until the slot is free, and only retrace passes move the slot on. With
        // the plain yield hook no message would reach the retrace thread during the wait.
        call_v0(func_8008FC94, {});
        state = byte(SpeechStream::slot_state);
        ready = read_u8(SpeechPlayer::ready), block = read_u32(SpeechPlayer::pcm_block);
        // Counts the callback slots that still hold the service. One left behind would run on a
        // destroyed player at the next retrace.
        for (std::uint32_t k = 0; k < 4; ++k)
            slots += read_u32(records::RenderState::at(records::RenderState::callbacks) + 4 * k) == SpeechPlayer::service;
        write_u8(records::AudioDriver::initialised, 0);
    });
    EXPECT_EQ(state, SpeechStream::slot_free);
    EXPECT_EQ(ready, 0u);
    EXPECT_EQ(block, 0u);
    EXPECT_EQ(slots, 0u);
}

}  // namespace
