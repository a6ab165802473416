// Macros are bank data and mods call every routine: a macro that runs out
// of memory stops its voice with a message, and random macros over all 32
// voices run clean: five banks of 20,000 ticks each, 100,000 in all, each
// within a test's time under the sanitizer builds too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/translated/audio_synth_data.h"
#include "sound/sound_handles.h"
#include "sound/sound_macros.h"
#include "sound/sound_mix.h"
#include "aesk_testing/translated/sound_fixture.h"

using namespace sound_test;

namespace {

class SoundMacroBadInput : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        audio_synth_test::plant(rdram);
        plant_tables();
    }
};

TEST_F(SoundMacroBadInput, AMacroThatRunsOutOfMemoryStopsItsVoice) {
    std::uint32_t i = 0;
    std::string said;
    run([&] {
        reset_voices();
        // The macro's one command is RDRAM's last 8 bytes; the next would
        // lie past them.
        const std::uint32_t last = 0x80000000u + static_cast<std::uint32_t>(vantor::rdram_usable_size) - 8;
        for (std::uint32_t j = 0; j < 8; ++j) write_u8(last + j, add_one().b[j]);
        v0_of(func_8008918C, {130, last});
        i = start_voice(130, 60) & 0xFF;
        testing::internal::CaptureStdout();
        v0_of(func_8008BCEC, {voice(i)});
        said = testing::internal::GetCapturedStdout();
    });
    EXPECT_EQ(local(i, 0), 1);
    EXPECT_EQ(voice_u32(i, SoundVoiceRecord::voice_id), 0xFFFFFFFFu);
    EXPECT_EQ(voice_u32(i, SoundVoiceRecord::macro), 0u);
    EXPECT_NE(said.find("runs out of memory at 0xA0000000"), std::string::npos) << said;
}

class RandomMacros : public SoundMacroBadInput, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RandomMacros, OverAllVoicesRunClean) {
    constexpr std::uint32_t ticks = 20000;
    std::uint64_t ticks_run = 0, starts = 0, busy = 0;
    run([&] {
        std::mt19937 engine(GetParam());
        const auto rng = [&engine] { return static_cast<std::uint32_t>(engine()); };
        reset_voices(32);
        write_u32(AudioDriver::samples_per_tick, 192);
        write_u32(AudioDriver::random_state, 99);
        // Tempos as the music players would have set them.
        for (std::uint32_t p = 0; p < 8; ++p) write_u32(SoundVoices::tempo(p), 0x1000 + 0x100 * p);
        for (std::uint32_t b = 0; b < MixBusRecord::count; ++b) write_u32(MixBusRecord::at(b) + MixBusRecord::level_a, 127u << 16);
        // Samples, curves and envelopes to find, some of them.
        for (std::uint32_t s = 0; s < 4; ++s) sample(s + 1, {(60u << 24) | 22050, 1000u * (s + 1), 0, 500}, 0x80600000u);
        for (std::uint32_t c = 1; c <= 4; ++c) {
            const std::uint32_t at = curve(c);
            for (std::uint32_t k = 0; k < 16; ++k) write_u8(at + k, static_cast<std::uint8_t>(rng()));
        }
        // 16 macros of 24 commands: meaningful opcodes most of the time,
        // ids and entries that mostly name these macros, random operands.
        constexpr std::uint32_t first_id = 200, macros = 16, length = 24;
        const std::uint32_t ops[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27,
                                     28, 29, 30, 31, 40, 41, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 64, 65, 66, 67, 68, 69, 70,
                                     71, 72, 80, 96, 97, 98, 99, 100, 101, 112, 113};
        for (std::uint32_t m = 0; m < macros; ++m) {
            const std::uint32_t at = take(8 * length);
            for (std::uint32_t k = 0; k < length; ++k) {
                std::uint8_t b[8];
                for (auto& x : b) x = static_cast<std::uint8_t>(rng());
                const std::uint32_t pick = rng() % 100;
                b[3] = static_cast<std::uint8_t>(pick < 90 ? ops[rng() % std::size(ops)] : rng());
                // Ends are rare; waits short and common enough to let time pass.
                if (b[3] == 0 && rng() % 4 != 0) b[3] = 4;
                if (b[3] == 4 || b[3] == 7) b[4] = 0, b[5] = static_cast<std::uint8_t>(rng() % 40);
                if (rng() % 4 != 0) {
                    const std::uint32_t id = first_id + rng() % (macros + 1);  // one past: unregistered
                    b[0] = static_cast<std::uint8_t>(id >> 8), b[1] = static_cast<std::uint8_t>(id);
                    b[6] = 0, b[7] = static_cast<std::uint8_t>(rng() % (length + 4));
                }
                for (std::uint32_t j = 0; j < 8; ++j) write_u8(at + 8 * k + j, b[j]);
            }
            v0_of(func_8008918C, {first_id + m, at});
        }
        std::vector<std::uint32_t> handles;
        for (std::uint32_t t = 0; t < ticks; ++t) {
            if (rng() % 4 == 0) {
                const std::uint32_t id = first_id + rng() % macros;
                const std::uint32_t note = rng() % 256, channel = rng() % 20, player = rng() % 3 == 0 ? 0xFF : rng() % 9;
                const std::uint32_t h = v0_of(func_8008D144, {packed(id, rng() % 256, 1 + rng() % 8), id, note, rng() % 128},
                                              {rng() % 256, channel, player, rng() % 30, rng() % 3 == 0 ? 0xFF : rng() % 70, 1,
                                               rng() % 40});
                ++starts;
                if (h != 0xFFFFFFFFu) handles.push_back(h);
            }
            if (!handles.empty() && rng() % 8 == 0) {
                const std::uint32_t h = handles[rng() % handles.size()];
                GeneratedFunction* const ops_on_handle[] = {func_80083E50, func_80084194, func_80083694, func_800832AC,
                                                            func_80083384, func_8008345C, func_80083578};
                v0_of(ops_on_handle[rng() % std::size(ops_on_handle)], {h, rng() % 0x4000});
            }
            if (rng() % 64 == 0) write_u8(SoundVoices::mono, static_cast<std::uint8_t>(rng() % 2));
            for (std::uint32_t k = 0; k < 32; ++k) sounding(k, rng() % 3 != 0);
            v0_of(func_80084078, {});
            ++ticks_run;
            for (std::uint32_t k = 0; k < 32; ++k) busy += voice_u32(k, SoundVoiceRecord::macro) != 0;
            if (handles.size() > 64) handles.erase(handles.begin(), handles.begin() + 32);
        }
        // The registries and lists still hold: every voice id names its slot.
        for (std::uint32_t k = 0; k < 32; ++k) {
            const std::uint32_t id = voice_u32(k, SoundVoiceRecord::voice_id);
            EXPECT_TRUE(id == 0xFFFFFFFFu || (id & 0xFF) == k) << k;
        }
    });
    EXPECT_EQ(ticks_run, ticks);
    EXPECT_GT(starts, ticks / 5);
    // Voices ran their macros on most ticks.
    EXPECT_GT(busy, 10u * ticks) << busy;
}
INSTANTIATE_TEST_SUITE_P(Banks, RandomMacros, ::testing::Values(20261217u, 1u, 2u, 3u, 4u));

}  // namespace
