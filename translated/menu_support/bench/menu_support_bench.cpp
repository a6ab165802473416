// Cost of a frame's draw chain over a list of 64 sprite objects (two trips
// through the heap lock; goal under 20 us), and of halving a 256 x 256
// texture twice, as an asset load with both options does (goal under 2 ms).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "heap/heap.h"
#include "menu_support/menu_support.h"
#include "records/menu_support.h"
#include "records/model_mesh.h"
#include "records/textures.h"
#include "veskor/threads.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t sprites = 0x80300000, texture = 0x80310000;

struct Machine : aesk_testing::RdramMachine {
    Machine() {
        veskor::mark_game_side_thread();
        call(func_80002550, {0, 0, 0x80400000u, 0x80700000u});
        word(TextureHalvingData::next_offset, std::bit_cast<std::uint32_t>(1.0f));
        word(TextureHalvingData::edge_offset, std::bit_cast<std::uint32_t>(2.0f));
    }
};

// 64 sprite objects at mixed priorities, three in four switched on.
void BM_DrawChainOf64(benchmark::State& state) {
    Machine m;
    const std::uint32_t list = m.call(func_80058FEC, {64});
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::uint32_t s = sprites + SpriteObject::size * i;
        mips::sh(m.rdram, mips::addr(s + SpriteObject::columns), 2);
        mips::sh(m.rdram, mips::addr(s + SpriteObject::rows), 2);
        mips::sb(m.rdram, mips::addr(s + SpriteObject::colour + 3), 0xFF);
        m.call(func_80058CC0, {list, s, (i * 37) % 16});
        m.call(func_800590CC, {list, s, i % 4 != 0 ? 1u : 0u});
    }
    for (auto _ : state) benchmark::DoNotOptimize(m.call(func_80058EA8, {list}));
}
BENCHMARK(BM_DrawChainOf64)->Unit(benchmark::kMicrosecond);

void BM_HalveTwice256(benchmark::State& state) {
    Machine m;
    constexpr std::uint32_t bytes = 256 * 256 * 3;
    const std::uint32_t pixels = m.call(func_800020C0, {bytes, 0});
    for (std::uint32_t i = 0; i < bytes; ++i) mips::sb(m.rdram, mips::addr(pixels + i), (i * 7) & 0xFF);
    for (auto _ : state) {
        m.word(texture + TextureSourceHeader::level_data, pixels);
        mips::sh(m.rdram, mips::addr(texture + TextureSourceHeader::width), 256);
        mips::sh(m.rdram, mips::addr(texture + TextureSourceHeader::height), 256);
        mips::sh(m.rdram, mips::addr(texture + TextureSourceHeader::flags), 3);
        m.call(func_8006EDB0, {texture});
        benchmark::DoNotOptimize(m.call(func_8006EDB0, {texture}));
    }
}
BENCHMARK(BM_HalveTwice256)->Unit(benchmark::kMicrosecond);

}  // namespace
