// The texture group's hot paths: the texel writer over 256 x 256 images of
// the formats the game loads most (format 0 on its aligned fast path and
// through the byte loop, 16- and 32-bit colour, keyed intensity), and the
// longest compactions: the lowest of 300 images released, and a palette
// with 200 below it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/textures.h"
#include "textures/textures.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;

namespace {

constexpr std::uint32_t memory_first = 0x80200000u;
constexpr std::uint32_t memory_end = 0x80300000u;
constexpr std::uint32_t source = 0x80500000u;
constexpr std::uint32_t level_array = 0x804F0000u;
constexpr std::uint32_t key = 0x804F0100u;
constexpr std::uint32_t names = 0x804E0000u;
constexpr std::uint32_t colours = 0x804D0000u;

struct TextureMachine : aesk_testing::RdramMachine {
    TextureMachine() {
        veskor::mark_game_side_thread();
        call(func_80002550, {0, 0, 0x80400000u, 0x80480000u});
        word(RenderState::at(RenderState::texture_memory), memory_first);
        word(RenderState::at(RenderState::texture_memory_end), memory_end);
        for (std::uint32_t i = 0; i < 0x40000; i += 4) word(source + i, i * 2654435761u);
        word(level_array, source);
        word(key, 0x80402000u);
    }
    // Texture memory's arrays with every cached texture-load list empty.
    void set_up(std::uint32_t records, std::uint32_t palettes) {
        call(func_80018A80, {records, palettes});
        word(load_cache_pool, 0x804C0000u);
        call(func_8001C4CC, {});
    }
    // A format-1 image of 16 x 4 texels under a name of its own: 64 bytes.
    std::uint32_t load_small(std::uint32_t n) {
        const std::uint32_t name = names + 16 * (n % 4096);
        const std::string text = "t" + std::to_string(n);
        for (std::uint32_t i = 0; i < 16; ++i) mips::sb(rdram, mips::addr(name + i), i < text.size() ? text[i] : 0);
        return call(func_8001A19C, {level_array, 0xFFFF, 16, 4}, {1, 1, 0, 0xFFFF, key, name});
    }
};

// Arguments: source flags, destination misalignment.
void BM_TexelWriter256(benchmark::State& state) {
    TextureMachine m;
    const std::uint32_t flags = static_cast<std::uint32_t>(state.range(0));
    const std::uint32_t destination = memory_first + static_cast<std::uint32_t>(state.range(1));
    std::uint32_t written = 0;
    for (auto _ : state) {
        written = m.call(func_8001933C, {destination, flags, 256, 256}, {1, level_array, key}) - destination;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * written);
}
BENCHMARK(BM_TexelWriter256)
    ->ArgNames({"flags", "misalign"})
    ->Args({0, 0})            // format 0, aligned: the fast path
    ->Args({0, 4})            // format 0 through the byte loop
    ->Args({2, 0})            // 16-bit colour
    ->Args({3, 0})            // 32-bit colour from RGB
    ->Args({5 | 0x4000, 0})   // keyed 8-bit intensity
    ->Unit(benchmark::kMicrosecond);

// 300 images of 64 bytes; each run releases the lowest, so 299 move down.
void BM_ReleaseLowestOf300(benchmark::State& state) {
    TextureMachine m;
    m.set_up(300, 16);
    std::uint32_t n = 0;
    for (; n < 300; ++n) m.load_small(n);
    const auto lowest = [&] {
        std::uint32_t best = 0, best_address = 0xFFFFFFFFu;
        const std::uint32_t records = m.word(texture_image_records);
        for (std::uint32_t i = 0; i < 300; ++i) {
            const std::uint32_t at = m.word(records + TextureImageRecord::size * i + TextureImageRecord::data_address);
            if (at < best_address) best = i, best_address = at;
        }
        return best;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint32_t index = lowest();
        state.ResumeTiming();
        m.call(func_80018FDC, {index});
        state.PauseTiming();
        m.load_small(n++);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReleaseLowestOf300)->Unit(benchmark::kMicrosecond);

// 201 palettes of 16 colours; each run releases the highest, so the 200
// below it move up and their slots are corrected.
void BM_ReleasePaletteBelow200(benchmark::State& state) {
    TextureMachine m;
    m.set_up(8, 201);
    for (std::uint32_t i = 0; i < 201; ++i) m.call(func_8001D2F4, {colours, 16, 0, 0});
    const auto highest = [&] {
        std::uint32_t best = 0, best_address = 0;
        const std::uint32_t slots = m.word(palette_slots);
        for (std::uint32_t i = 0; i < 201; ++i) {
            const std::uint32_t at = m.word(slots + 4 * i);
            if (at > best_address) best = i, best_address = at;
        }
        return best;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint32_t id = highest();
        state.ResumeTiming();
        m.call(func_80018EF8, {id, 1});
        state.PauseTiming();
        m.call(func_8001D2F4, {colours, 16, 0, 0});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReleasePaletteBelow200)->Unit(benchmark::kMicrosecond);

}  // namespace

