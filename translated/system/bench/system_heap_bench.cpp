// Game heap throughput: allocations of random sizes and frees in random
// order through the heap's own routines, each under the heap lock, with up
// to 256 blocks alive at a time in the test heap of 960 KiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "system/bench/system_bench_session.h"
#include "heap/heap.h"

namespace {

constexpr std::size_t live_limit = 256;
constexpr std::size_t operations = 4096;  // per iteration, to outweigh the hand-over

system_bench::GameSession& session() {
    return system_bench::GameSession::get([](romfixture::ImageBuilder&) {}, [](system_bench::GameSession&) {});
}

// max_size: the largest request; option: the allocation's option word.
void churn(benchmark::State& state, std::uint32_t max_size, std::uint32_t option) {
    system_bench::GameSession& s = session();
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> size(1, max_size);
    std::vector<std::uint32_t> live;
    live.reserve(live_limit);
    std::int64_t failed = 0;
    for (auto _ : state) {
        s.on_game_thread([&] {
            for (std::size_t i = 0; i < operations; ++i) {
                if (live.size() == live_limit || (!live.empty() && (random() & 1) != 0)) {
                    const std::size_t k = random() % live.size();
                    s.call_v0(func_8000227C, {live[k]});
                    live[k] = live.back();
                    live.pop_back();
                } else {
                    const std::uint32_t block = s.call_v0(func_800020C0, {size(random), option});
                    if (block != 0) live.push_back(block); else ++failed;
                }
            }
        });
    }
    s.on_game_thread([&] {
        for (std::uint32_t block : live) s.call_v0(func_8000227C, {block});
    });
    if (failed != 0) state.SkipWithError("the heap ran out");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(operations));
}

void BM_HeapSmallFirstFit(benchmark::State& state) { churn(state, 256, 0); }
void BM_HeapLargeFirstFit(benchmark::State& state) { churn(state, 3000, 0); }
void BM_HeapLargeLastFit(benchmark::State& state) { churn(state, 3000, 0x8); }

// The work runs on a game thread, so the benchmark's own CPU time says nothing.
BENCHMARK(BM_HeapSmallFirstFit)->UseRealTime();
BENCHMARK(BM_HeapLargeFirstFit)->UseRealTime();
BENCHMARK(BM_HeapLargeLastFit)->UseRealTime();

}  // namespace
