// Sounds started by id whose macros select a sampled 1 kHz sine and play
// it: the frames' tasks run through the translated microcode and sox
// measures the PCM. Note, bend, vibrato, glide, volume envelope, pan and a
// bus fade each reach the synthesizer as the macro and the controllers ask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "audio_driver/tests/audio_pcm_harness.h"
#include "sound/sound.h"
#include "sound/sound_mix.h"
#include "aesk_testing/translated/sound_fixture.h"
#include "sound/tests/sound_pcm_sine.h"

using namespace translated::records;
using sound_test::Cmd;

namespace {

using sound_test::measure;
using sound_test::Stat;

class SoundMacroPcm : public translated::testing::GameThreadRunner {
protected:
    static constexpr std::uint32_t blocks = 100;  // 0.6 s
    static constexpr std::uint32_t sample_id = 7, sound_id = 40;

    void SetUp() override {
        GameThreadRunner::SetUp();
        sine_ = sound_test::sox_sine(folder_.path());
    }

    struct Play {
        std::vector<Cmd> macro;
        std::uint32_t note = 72;
        std::uint32_t pan = 64;
        // Before the first block, and after it (the macro's first tick).
        std::function<void()> before, after_first;
    };

    // The PCM of one sound played for `blocks` blocks, written to the file
    // `name` in the test's folder; on the test's game thread (run).
    std::filesystem::path play(const Play& p, const char* name) {
        constexpr std::uint32_t sample_data = 0x80610000u, sample_record = 0x80608000u, macro_at = 0x80609000u;
        std::filesystem::path out = folder_.path() / name;
        {
            audio_pcm_test::PcmHarness harness(rdram, &ctx, 4);
            sound_test::plant_sine_sample(
                rdram, [this](GeneratedFunction* fn, std::initializer_list<std::uint32_t> a) { return call_v0(fn, a); }, sine_,
                sample_id, sample_record, sample_data);
            std::vector<Cmd> all = {Cmd(16).h12(sample_id)};
            all.insert(all.end(), p.macro.begin(), p.macro.end());
            all.push_back(Cmd(25).at(2, p.note).h4(60000).at(6, 1));
            for (std::size_t k = 0; k < all.size(); ++k)
                for (std::uint32_t j = 0; j < 8; ++j)
                    write_u8(macro_at + 8 * static_cast<std::uint32_t>(k) + j, all[k].b[j]);
            call_v0(func_8008918C, {sound_id, macro_at});
            call_v0(func_80087654, {0, 0});
            write_u8(AudioDriver::initialised, 1);
            if (p.before) p.before();
            set_stack_arg(0, p.pan), set_stack_arg(1, 0), set_stack_arg(2, 0), set_stack_arg(3, 0),
                set_stack_arg(4, 0xFF), set_stack_arg(5, 1), set_stack_arg(6, 23);
            handle_ = call_v0(func_8008D144, {sound_test::packed(sound_id, 50, 4), sound_id, p.note, 127});
            harness.render(1);
            if (p.after_first) p.after_first();
            harness.render(blocks - 1);
            harness.write(out);
            write_u8(AudioDriver::initialised, 0);
        }
        return out;
    }

    std::uint32_t handle_ = 0;
    std::vector<std::int16_t> sine_;
    aesk_testing::TempFolder folder_{"sound_macro_pcm"};
};

TEST_F(SoundMacroPcm, NoteAndBendSetThePitch) {
    run([&] {
        const Stat plain = measure(play({}, "note.raw"), 1, 3 * 192);
        EXPECT_NEAR(plain.frequency, 2000, 20);
        // Two source samples an output sample are the most the synthesizer
        // reads: a bend above note 72 of this sample would stop there, so the
        // bend plays on note 60.
        Play bent;
        bent.note = 60;
        bent.before = [&] { call_v0(func_80087360, {0x80, 0, 0, 0x3FFF}); };
        const Stat up = measure(play(bent, "bend.raw"), 1, 3 * 192);
        EXPECT_NEAR(up.frequency, 1000 * std::exp2(0x1FFF0 / 65536.0 / 12), 11.22);
    });
}

TEST_F(SoundMacroPcm, AVibratoKeepsTheMeanPitch) {
    run([&] {
        Play p;
        p.note = 60;
        p.macro = {Cmd(28).at(1, 50).h4(400).at(6, 1)};  // ±50 cents, a period of 400 ms
        const std::filesystem::path raw = play(p, "vibrato.raw");
        // Three blocks in to one period later.
        EXPECT_NEAR(measure(raw, 1, 3 * 192, 12800).frequency, 1000, 10);
        // Windows of 24 ms near the peaks are off the mean by more than a
        // quarter tone's half.
        double high = 0, low = 2000;
        for (std::uint32_t w = 3; w + 4 < 70; w += 2) {
            const double f = measure(raw, 1, w * 192, 4 * 192).frequency;
            high = std::max(high, f), low = std::min(low, f);
        }
        EXPECT_GT(high, 1000 * std::exp2(12.5 / 1200.0));
        EXPECT_LT(low, 1000 * std::exp2(-12.5 / 1200.0));
        // sox gives the frequency in whole hertz: the bounds allow its
        // rounding.
        EXPECT_LT(high, 1000 * std::exp2(60 / 1200.0) + 1);
        EXPECT_GT(low, 1000 * std::exp2(-60 / 1200.0) - 1);
    });
}

TEST_F(SoundMacroPcm, AGlideReachesItsNote) {
    run([&] {
        Play p;
        p.note = 72;
        p.before = [&] { write_u8(ChannelControllers::last_key, 60); };
        p.macro = {Cmd(7).h4(30), Cmd(27).at(2, 1).h4(500).at(6, 1)};
        // Glide mode 1 starts the glide from the channel's last key.
        p.after_first = [&] {
            const std::uint32_t slot = call_v0(func_8008AA04, {handle_}) & 0xFF;
            write_u8(SoundVoiceRecord::at(slot) + SoundVoiceRecord::glide_mode, 1);
        };
        const std::filesystem::path raw = play(p, "glide.raw");
        // Note 72 until the glide starts at 30 ms from note 60; half way, note
        // 66; the last window at 72.
        EXPECT_NEAR(measure(raw, 1, 0, 4 * 192).frequency, 2000, 40);
        EXPECT_LT(measure(raw, 1, 7 * 192, 5 * 192).frequency, 1200);
        EXPECT_NEAR(measure(raw, 1, 45 * 192, 4 * 192).frequency, 1414, 80);
        EXPECT_NEAR(measure(raw, 1, 90 * 192).frequency, 2000, 20);
    });
}

TEST_F(SoundMacroPcm, AVolumeEnvelopeToHalfHalvesTheLevel) {
    run([&] {
        const std::filesystem::path full = play({}, "full.raw");
        std::uint32_t full_volume = 0, half_volume = 0;
        {
            const std::uint32_t slot = 0;
            full_volume = read_u16(SoundVoiceRecord::at(slot) + SoundVoiceRecord::last_volume);
        }
        Play p;
        p.macro = {Cmd(15).at(2, 64).h4(20).at(6, 1)};
        const std::filesystem::path half = play(p, "half.raw");
        half_volume = read_u16(SoundVoiceRecord::at(0) + SoundVoiceRecord::last_volume);
        EXPECT_NEAR(half_volume, full_volume / 2.0, full_volume * 0.01);
        // The synthesizer's level law is the fixture's curve, (x / 127)^2.
        const double law = std::pow(static_cast<double>(half_volume) / full_volume, 2);
        const double ratio = measure(half, 1, 10 * 192).rms / measure(full, 1, 10 * 192).rms;
        EXPECT_NEAR(ratio, law, law * 0.03);
    });
}

TEST_F(SoundMacroPcm, APanAtEitherEndSilencesTheOtherChannel) {
    run([&] {
        // Left: the pan controller at 0. Right: the start pan 128, the full
        // pan that the controllers leave as it is.
        for (const bool left_end : {true, false}) {
            Play p;
            if (left_end)
                p.before = [&] { write_u8(ChannelControllers::sets_base + 10, 0); };
            else
                p.pan = 128;
            const std::filesystem::path raw = play(p, left_end ? "left.raw" : "right.raw");
            const Stat left = measure(raw, 1, 3 * 192), right = measure(raw, 2, 3 * 192);
            EXPECT_GT((left_end ? left : right).rms, 0.1) << left_end;
            EXPECT_EQ((left_end ? right : left).maximum, 0.0) << left_end;
        }
    });
}

TEST_F(SoundMacroPcm, ABusFadeToZeroEndsInSilence) {
    run([&] {
        Play p;
        // The voice's bus fades from full to 0 over 200 ms, from the start on.
        p.before = [&] {
            const std::uint32_t bus = MixBusRecord::at(23);
            write_u32(bus + MixBusRecord::level_a_target, 0);
            write_u32(bus + MixBusRecord::level_a_remaining, 200 * 256);
            write_u32(bus + MixBusRecord::level_a_rate, static_cast<std::uint32_t>(-(127 << 16) / 200));
        };
        const std::filesystem::path raw = play(p, "fade.raw");
        EXPECT_GT(measure(raw, 1, 3 * 192, 10 * 192).rms, 0.1);
        // 200 ms is 34 blocks of 6 ms; the tick that ends it and the ramp of
        // the block after it, and then nothing.
        EXPECT_EQ(measure(raw, 1, 36 * 192).maximum, 0.0);
        EXPECT_EQ(read_u32(MixBusRecord::at(23) + MixBusRecord::level_a), 0u);
    });
}

}  // namespace
