// Doppler by ear: an emitter of a sampled 1 kHz sine moves towards or away
// from the listener at a tenth of the speed of sound; the frames' own
// emitter update sets the pitch pair, the voice's modulation slot applies
// it, the translated microcode renders it, and sox measures the pitch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aesk_testing/temp_folder.h"
#include "aesk_testing/translated/audio_game_data.h"
#include "aesk_testing/translated/game_thread_runner.h"
#include "audio_driver/tests/audio_pcm_harness.h"
#include "halden/sections.h"
#include "sound/sound.h"
#include "sound/sound_positional.h"
#include "sound/tests/sound_pcm_sine.h"
#include "sound/tests/sound_positional_fixture.h"

using namespace translated::records;
using sound_test::Cmd;

namespace {

class DopplerPcm : public translated::testing::GameThreadRunner {
protected:
    static constexpr std::uint32_t sample_id = 7, sound_id = 40, effect_id = 12;
    static constexpr std::uint32_t listener = 0x80470000u, emitter = 0x80470200u, vectors = 0x80471000u;

    void SetUp() override {
        GameThreadRunner::SetUp();
        sine_ = sound_test::sox_sine(folder_.path());
    }

    void vec(std::uint32_t at, float x, float y, float z) {
        write_float(at, x), write_float(at + 4, y), write_float(at + 8, z);
    }

    // 100 blocks of an emitter 40 ahead of the listener (beyond where the
    // look-ahead would carry it past) moving along z at
    // `speed` (negative: towards it).
    std::filesystem::path play(float speed, const char* name) {
        constexpr std::uint32_t sample_data = 0x80610000u, sample_record = 0x80608000u, macro_at = 0x80609000u,
                                table = 0x80609800u;
        std::filesystem::path out = folder_.path() / name;
        audio_pcm_test::PcmHarness harness(rdram, &ctx, 4);
        translated::testing::plant_positional_sound_data(rdram);
        // The sine as sample 7; the macro selects it and holds note 60.
        sound_test::plant_sine_sample(
            rdram, [this](GeneratedFunction* fn, std::initializer_list<std::uint32_t> a) { return call_v0(fn, a); }, sine_,
            sample_id, sample_record, sample_data);
        const Cmd commands[] = {Cmd(16).h12(sample_id), Cmd(25).at(2, 60).h4(60000).at(6, 1)};
        for (std::uint32_t k = 0; k < 2; ++k)
            for (std::uint32_t j = 0; j < 8; ++j) write_u8(macro_at + 8 * k + j, commands[k].b[j]);
        call_v0(func_8008918C, {sound_id, macro_at});
        write_u16(table + EffectEntry::effect_id, effect_id);
        write_u16(table + EffectEntry::sound_id, sound_id);
        write_u8(table + EffectEntry::instance_limit, 4);
        write_u8(table + EffectEntry::priority, 50);
        write_u8(table + EffectEntry::volume, 127);
        write_u8(table + EffectEntry::pan, 64);
        write_u8(table + EffectEntry::note, 60);
        call_v0(func_80089594, {1, table, 1});
        write_u8(AudioDriver::initialised, 1);
        write_u32(PositionalSound::emitters, 0);
        write_u32(PositionalSound::listeners, 0);
        // The listener at the origin facing +z, speed of sound 340.
        vec(vectors, 0, 0, 0), vec(vectors + 16, 0, 0, 0), vec(vectors + 32, 0, 0, 1), vec(vectors + 48, 0, 1, 0);
        set_stack_arg(0, vectors + 48), set_stack_arg(1, bits(10)), set_stack_arg(2, bits(5)),
            set_stack_arg(3, bits(340)), set_stack_arg(4, 0), set_stack_arg(5, 127);
        EXPECT_EQ(call_v0(func_80086074, {listener, vectors, vectors + 16, vectors + 32}), 1u);
        // The emitter asks for doppler itself.
        vec(vectors + 64, 0, 0, 40), vec(vectors + 80, 0, 0, speed);
        set_stack_arg(0, bits(0)), set_stack_arg(1, SoundEmitter::flag_positional | SoundEmitter::flag_doppler),
            set_stack_arg(2, effect_id), set_stack_arg(3, 127), set_stack_arg(4, 127);
        call_v0(func_800864BC, {emitter, vectors + 64, vectors + 80, bits(100)});
        harness.render(100);
        harness.write(out);
        started_ = mips::load_u32(rdram, mips::addr(emitter + SoundEmitter::handle)) != 0xFFFFFFFFu;
        write_u8(AudioDriver::initialised, 0);
        return out;
    }
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

    bool started_ = false;
    std::vector<std::int16_t> sine_;
    aesk_testing::TempFolder folder_{"sound_doppler_pcm"};
};

TEST_F(DopplerPcm, ApproachRaisesAndRecedingLowersThePitch) {
    struct Case {
        const char* what;
        float speed;
        double hz;
    };
    const Case cases[] = {
        {"at rest", 0, 1000},
        {"approaching at a tenth of the speed of sound", -34, 1000 / 0.9},
        {"receding at a tenth of the speed of sound", 34, 1000 / 1.1},
    };
    run([&] {
        for (const Case& c : cases) {
            const double hz = sound_test::measure(play(c.speed, "doppler.raw"), 1, 10 * 192).frequency;
            EXPECT_TRUE(started_) << c.what;
            EXPECT_NEAR(hz, c.hz, c.hz * 0.01) << c.what;
        }
    });
}

}  // namespace
