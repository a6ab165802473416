// Costs of positional sound: one frame's update of 100 emitters in ten
// groups heard by two listeners, with the group sorting and the starts the
// limit allows; one evaluation of the 3D model with one and two listeners.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/audio_game_data.h"
#include "audio_driver/audio_driver.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "records/sound.h"
#include "sound/sound.h"
#include "sound/bench/sound_bench_machine.h"
#include "sound/sound_positional.h"

using namespace translated::records;

namespace {

// The regions lie at least 0x10000 apart; 100 emitters of 0x50 bytes take 8000, so they fit. The
// vectors area is scratch, rewritten before each call that takes vectors.
constexpr std::uint32_t listeners = 0x80470000u, emitters = 0x80490000u, vectors = 0x80480000u;
constexpr std::uint32_t bank = 0x80500000u, effect = 9, sound = 90;

// The sound machine with the audio running, an effect whose voices last,
// and the listeners.
struct PositionalMachine : sound_bench::SoundMachine {
    // The base constructor has already emptied the registries, so the sound and effect registered
    // here survive. Planting them before that reset would lose them.
    explicit PositionalMachine(std::uint32_t listener_count) {
        translated::testing::plant_positional_sound_data(m.rdram);
        mips::sb(m.rdram, mips::addr(AudioDriver::initialised), 1);
        // A sound whose voice waits as long as nothing ticks it, as effect 9.
        m.word(bank, 0x00000007u), m.word(bank + 4, 0xFFFF0000u), m.word(bank + 8, 0), m.word(bank + 12, 0);
        call(func_8008918C, {sound, bank});
        // The entry sits 0x100 past the sound's 16 bytes of commands, so the two don't overlap.
        const std::uint32_t e = bank + 0x100;
        mips::sh(m.rdram, mips::addr(e + EffectEntry::effect_id), effect);
        mips::sh(m.rdram, mips::addr(e + EffectEntry::sound_id), sound);
        mips::sb(m.rdram, mips::addr(e + EffectEntry::instance_limit), 32);
        mips::sb(m.rdram, mips::addr(e + EffectEntry::priority), 50);
        mips::sb(m.rdram, mips::addr(e + EffectEntry::note), 60);
        call(func_80089594, {1, e, 1});
        for (std::uint32_t k = 0; k < listener_count; ++k) {
            // The listeners differ in place and direction: the first vector is (0, 0, 0) or (2, 0,
            // 0), the third (0, 0, 1) or (1, 0, 0).
            vec(vectors, {2.0f * k, 0, 0}), vec(vectors + 16, {0, 0, 1}), vec(vectors + 32, {k ? 1.0f : 0, 0, k ? 0 : 1.0f});
            vec(vectors + 48, {0, 1, 0});
            stack({vectors + 48, bits(10), bits(5), bits(340), 1, 127});
            call(func_80086074, {listeners + 0x100 * k, vectors, vectors + 16, vectors + 32});
        }
    }
    void vec(std::uint32_t at, std::initializer_list<float> v) {
        for (const float f : v) mips::store_u32(m.rdram, mips::addr(at), bits(f)), at += 4;
    }
    // Arguments after the fourth start at sp+16, above the space kept for a0 to a3. Call this
    // before call(), which fills registers alone.
    void stack(std::initializer_list<std::uint32_t> words) {
        std::uint32_t k = 0;
        for (const std::uint32_t w : words) mips::sw(m.rdram, m.ctx.r[mips::sp] + 16 + 4 * k++, w);
    }
    // Floats travel as raw bit patterns: bits(10) converts 10 to 10.0f and yields 0x41200000,
    // where a plain integer 10 would read as a tiny denormal.
    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

void positional_frame_100_emitters(benchmark::State& state) {
    PositionalMachine p(2);
    for (std::uint32_t k = 0; k < 100; ++k) {
        p.vec(vectors, {static_cast<float>(k % 7) - 3, 0.5f, static_cast<float>(k % 13) - 6});
        p.vec(vectors + 16, {static_cast<float>(k % 5) - 2, 0, 1});
        // k % 10 deals the emitters evenly, ten to a group. Emitter 20, for example, joins group 0
        // at position (3, 0.5, 1).
        p.stack({p.bits(0.5f), SoundEmitter::flag_positional | SoundEmitter::flag_retry | SoundEmitter::flag_doppler,
                 effect, k % 10, 127, 20});
        p.call(func_800866C0, {emitters + 0x50 * k, vectors, vectors + 16, p.bits(30)});
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The emitters move a little each frame, so the order in the groups changes.
        const std::uint32_t k = frame++ % 100;
        const std::uint32_t e = emitters + 0x50 * k;
        // One emitter moves per frame, its z staying within -8 to 8. Since 100 is not a multiple
        // of 17, its next turn brings a new value: emitter 0 gets -7, then 8 a hundred frames
        // later.
        mips::store_u32(p.m.rdram, mips::addr(e + SoundEmitter::position + 8), PositionalMachine::bits(static_cast<float>(frame % 17) - 8));
        p.call(func_80085D48, {});
    }
    // An item is a whole frame, not an emitter.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(positional_frame_100_emitters)->Unit(benchmark::kMicrosecond);

void positional_model(benchmark::State& state) {
    PositionalMachine p(static_cast<std::uint32_t>(state.range(0)));
    const std::uint32_t e = emitters;
    p.vec(e + SoundEmitter::position, {1, 2, 3});
    p.vec(e + SoundEmitter::velocity, {-4, 0, 1});
    // Writes four consecutive floats from max_distance on, so it depends on the order of the
    // fields that follow.
    p.vec(e + SoundEmitter::max_distance, {30, 1, 0.2f, 0.5f});
    mips::store_u32(p.m.rdram, mips::addr(e + SoundEmitter::flags), SoundEmitter::flag_doppler);
    constexpr std::uint32_t out = vectors + 0x100;
    // The model has five outputs; the last two pointers go on the stack, written once and reused
    // by each evaluation.
    p.stack({out + 12, out + 16});
    for (auto _ : state) {
        p.call(func_80085270, {e, out, out + 4, out + 8});
        benchmark::DoNotOptimize(p.m.rdram);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(positional_model)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

}  // namespace
