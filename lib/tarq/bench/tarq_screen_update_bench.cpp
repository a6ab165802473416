// The screen update of a CPU-drawn picture (no framebuffer record): each VI
// update hashes and copies the shown image and queues its present, at
// 320 × 240 × 16 bits and 640 × 480 × 32 bits. The present queue runs
// without a device, so its thread only publishes ids.
#include <benchmark/benchmark.h>

#include <vector>

#include "tarq/frame_pipeline.h"
#include "tarq/present_queue.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"

namespace {

void screenUpdate(benchmark::State &bench) {
    const uint32_t width = uint32_t(bench.range(0));
    const uint32_t pixelType = uint32_t(bench.range(1));
    std::vector<uint8_t> rdram(0x400000);
    uint32_t miIntrReg = 0;
    Tarq::SharedQueueResources shared;
    Tarq::WorkloadQueue workloadQueue;
    Tarq::PresentQueue presentQueue;
    workloadQueue.setup({.sharedResources = &shared});
    presentQueue.setup({.sharedResources = &shared});
    Tarq::State state(rdram.data(), uint32_t(rdram.size()), &miIntrReg, nullptr);
    Tarq::State::Core core;
    core.workloadQueue = &workloadQueue;
    core.presentQueue = &presentQueue;
    core.sharedResources = &shared;
    state.setup(core);

    Tarq::VI vi;
    vi.status = 0x3000 | pixelType;
    vi.width = width;
    vi.origin = 0x100000 + (width << (pixelType - 1));
    vi.hStart = 0x006C02EC;
    // 474 half-lines: 240 rows; 476 at half scale: 480.
    vi.vStart = width == 320 ? 0x002501FF : 0x002301FF;
    vi.xScale = width == 320 ? 0x200 : 0x400;
    vi.yScale = width == 320 ? 0x400 : 0x800;
    uint32_t frame = 0;
    for (auto _ : bench) {
        // The CPU changed one pixel: a new picture every update.
        rdram[0x100000 + (frame++ % 1024) * 4]++;
        state.updateScreen(vi, false);
    }
    presentQueue.waitForPresentId(state.lastPresentId);
    bench.counters["presents"] = double(state.lastPresentId);
}

} // namespace

BENCHMARK(screenUpdate)->Args({320, 2})->Args({640, 3})->Unit(benchmark::kMicrosecond);
