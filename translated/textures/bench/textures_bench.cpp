// The texture group's hot paths: the texel writer over 256 x 256 images of
// the formats the game loads most (format 0 on its aligned fast path and
// through the byte loop, 16- and 32-bit colour, keyed intensity), the
// longest compactions: the lowest of 300 images released, and a palette
// with 200 below it; and the bindings through the cached texture-load lists
// over 300 images: a frame of 5000, a hit, a miss and a miss that must evict.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/bench/rdram_machine.h"
#include "aesk_testing/translated/block_pool.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/display_list.h"
#include "records/texture_load_cache.h"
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

// ---- bindings through the cached lists ------------------------------------

constexpr std::uint32_t block_pool = 0x80580000u;  // 4096 blocks of 264 bytes
constexpr std::uint32_t block_count = 4096;
constexpr std::uint32_t bound_images = 300;

// 300 images of 16 x 4 texels, the load-list pool of 512 entries, and a
// display-list pool whose main chain is open as a frame's is.
struct BindMachine : TextureMachine {
    BindMachine() {
        set_up(bound_images, 16);
        for (std::uint32_t n = 0; n < bound_images; ++n) load_small(n);
        translated::testing::thread_block_pool(rdram, &ctx, block_pool, block_count);
        open_frame();
    }
    void open_frame() { wp = call(func_80008338, {}); }
    // The frame's end as the frame reset does it: the main chain given back
    // and every cached list one frame older.
    void close_frame() {
        func_800080D4(rdram, &ctx);
        func_8001D964(rdram, &ctx);
        open_frame();
    }
    void bind(std::uint32_t index, std::uint32_t mode) { wp = call(func_8001C8C4, {wp, index, mode}); }
    // Whether record index has a list for the tile bits of mode (what the
    // binding will find, without binding).
    bool cached(std::uint32_t index, std::uint32_t mode) const {
        for (std::uint32_t e = word(word(load_cache_heads) + 4 * index); e != 0; e = word(e + TextureLoadCacheEntry::next)) {
            if (word(e + TextureLoadCacheEntry::tile) == (mode & 7)) return true;
        }
        return false;
    }
    std::uint32_t wp = 0;
};

// A frame's pick: most bindings go to a few images (the squared uniform
// favours low indices), with one of two tile modes.
struct Picks {
    std::uint32_t state = 12345;
    std::pair<std::uint32_t, std::uint32_t> next() {
        state = state * 1664525u + 1013904223u;
        const double u = (state >> 8) / double(1u << 24);
        return {static_cast<std::uint32_t>(u * u * bound_images), (state >> 4) & 1};
    }
};

// One frame of 5000 bindings over 300 images; the hit rate is counted on
// frames apart from the timed ones.
void BM_FrameOf5000Binds(benchmark::State& state) {
    BindMachine m;
    Picks picks;
    std::uint64_t hits = 0, counted = 0;
    for (int frame = 0; frame < 20; ++frame) {
        for (int i = 0; i < 5000; ++i) {
            const auto [index, mode] = picks.next();
            if (frame >= 10) {
                hits += m.cached(index, mode) ? 1 : 0;
                ++counted;
            }
            m.bind(index, mode);
        }
        m.close_frame();
    }
    for (auto _ : state) {
        for (int i = 0; i < 5000; ++i) {
            const auto [index, mode] = picks.next();
            m.bind(index, mode);
        }
        state.PauseTiming();
        m.close_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(counted);
}
BENCHMARK(BM_FrameOf5000Binds)->Unit(benchmark::kMicrosecond);

// The same image and tile mode bound again: one call command.
void BM_BindHit(benchmark::State& state) {
    BindMachine m;
    m.bind(7, 0);
    std::uint32_t n = 0;
    for (auto _ : state) {
        m.bind(7, 0);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            m.close_frame();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BindHit);

// Each of the 300 images bound once with no list yet: a list made for each,
// entries and blocks free.
void BM_BindMiss(benchmark::State& state) {
    BindMachine m;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < bound_images; ++i) m.bind(i, 0);
        state.PauseTiming();
        for (std::uint32_t i = 0; i < bound_images; ++i) m.call(func_8001D82C, {i});
        m.close_frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * bound_images);
}
BENCHMARK(BM_BindMiss)->Unit(benchmark::kMicrosecond);

// With all 512 entries in use by older frames, a binding without a list
// evicts the oldest (a search of every image's list) before it makes its own.
void BM_BindEvictingWithThePoolFull(benchmark::State& state) {
    BindMachine m;
    std::uint32_t pair = 0;
    const auto fill = [&] {
        for (std::uint32_t i = 0; i < 512; ++i, ++pair) m.bind(pair % bound_images, (pair / bound_images) % 8);
        m.close_frame();
    };
    fill();
    std::uint64_t evicting = 0, bound = 0;
    for (auto _ : state) {
        const std::uint32_t index = pair % bound_images, mode = (pair / bound_images) % 8;
        ++pair;
        state.PauseTiming();
        evicting += !m.cached(index, mode) && m.word(load_cache_free) == 0;
        ++bound;
        state.ResumeTiming();
        m.bind(index, mode);
        if (bound % 256 == 0) {
            state.PauseTiming();
            m.close_frame();
            state.ResumeTiming();
        }
    }
    state.counters["evicting_share"] = bound == 0 ? 0.0 : static_cast<double>(evicting) / static_cast<double>(bound);
}
BENCHMARK(BM_BindEvictingWithThePoolFull)->Unit(benchmark::kMicrosecond);

}  // namespace
