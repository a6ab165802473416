// Graphics pipeline creation on 1 to 8 threads at once: the uber-shader set
// is built this way.
#include <benchmark/benchmark.h>

#include <thread>

#include "strov_bench_support.h"

using namespace strov;

static void CreatePipelines(benchmark::State &state) {
    // Being static, the device is built once and serves all eight thread counts, outside the timed
    // loop; the workers can also use it without capturing it.
    static bench::BenchDevice setup;
    if (!setup.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const int threadCount = int(state.range(0));
    static constexpr RenderBlend blends[8] = {RenderBlend::ONE, RenderBlend::SRC_ALPHA, RenderBlend::INV_SRC_ALPHA, RenderBlend::DEST_ALPHA,
                                       RenderBlend::SRC_COLOR, RenderBlend::DEST_COLOR, RenderBlend::INV_DEST_COLOR, RenderBlend::ZERO};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; t++) {
            threads.emplace_back([t] {
                // Up to eight threads each get a blend of their own, so no two ask for the same
                // pipeline within an iteration.
                auto pipeline = setup.solidPipeline(blends[t % 8]);
                benchmark::DoNotOptimize(pipeline.get());
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * threadCount);
}
// Wall time is what counts: the calling thread mostly waits in join, so its own CPU time would
// miss the work.
BENCHMARK(CreatePipelines)->DenseRange(1, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
