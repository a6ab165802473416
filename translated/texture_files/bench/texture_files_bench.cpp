// The per-frame steps of the texture animations and the palette cycles in
// the frames where nothing changes (the goal: at most 20 µs each): 16
// running animations of 64 x 64 frames whose phase stays within its frame,
// and 8 palette cycles whose accumulators stay below a whole step.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "records/texture_files.h"
#include "texture_files/texture_files.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t table = 0x80410000u;
constexpr std::uint32_t stores = 0x80420000u;
constexpr std::uint32_t frame_bytes = 64 * 64 * 2;

struct AnimationMachine : aesk_testing::RdramMachine {
    AnimationMachine() {
        mips::store_u64(rdram, mips::addr(TextureAnimationData::unsigned_correction), std::bit_cast<std::uint64_t>(4294967296.0));
        for (std::uint32_t a : {TextureAnimationData::phase_threshold, TextureAnimationData::palette_step_threshold}) {
            word(a, std::bit_cast<std::uint32_t>(2147483648.0f));
        }
        word(texture_animation_count, 16);
        word(texture_animations, table);
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::uint32_t e = table + TextureAnimation::size * i;
            word(e + TextureAnimation::frames, stores);
            mips::sh(rdram, mips::addr(e + TextureAnimation::frame_count), 4);
            mips::sh(rdram, mips::addr(e + TextureAnimation::flags), TextureAnimation::allocated | TextureAnimation::running);
            word(e + TextureAnimation::phase, 0x80 + i);  // mid-frame, a different phase each
            word(e + TextureAnimation::rate, 0);
        }
        word(stores + 0x0C, frame_bytes);
        for (std::uint32_t i = 0; i < palette_cycle_slot_count; ++i) {
            const std::uint32_t s = PaletteCycleSlot::at(i);
            mips::sh(rdram, mips::addr(s + PaletteCycleSlot::flags), 1);
            mips::sh(rdram, mips::addr(s + PaletteCycleSlot::rate), 0);
            mips::sh(rdram, mips::addr(s + PaletteCycleSlot::accumulator), 0x40);
        }
    }
    void step(GeneratedFunction* fn, float dt) {
        mips::set_fpr_s(&ctx, 12, dt);
        fn(rdram, &ctx);
    }
};

void BM_AnimationsWithoutAFrameChange(benchmark::State& state) {
    AnimationMachine m;
    for (auto _ : state) m.step(func_8004BE50, 1.0f / 60.0f);
}
BENCHMARK(BM_AnimationsWithoutAFrameChange)->Unit(benchmark::kMicrosecond);

void BM_PaletteCyclesWithoutAStep(benchmark::State& state) {
    AnimationMachine m;
    for (auto _ : state) m.step(func_8004C5C8, 1.0f / 60.0f);
}
BENCHMARK(BM_PaletteCyclesWithoutAStep)->Unit(benchmark::kMicrosecond);

}  // namespace
