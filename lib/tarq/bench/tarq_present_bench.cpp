// Present intervals of a 20 Hz game on a 60 Hz target, on the first Vulkan
// device into an X11 window: each present shows the three frames of one
// interpolated framebuffer, spaced by the precise sleep. The counters are the
// median and 99th percentile of the intervals in milliseconds (goal: 16.7).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/frame_pipeline.h"
#include "tarq/present_queue.h"
#include "tarq/profiling_timer.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "strov_x11_window.h"

namespace {

// Drives a PresentQueue without a game: resources are made by hand, and each iteration marks three
// frames as ready, queues one present and waits for it. The intervals come from the queue's own
// presentTimer, not from the benchmark's clock.
void presentIntervals(benchmark::State &bench) {
    strov::fixtures::X11Window window(320, 240);
    auto renderInterface = strov::createInterface(strov::Api::Vulkan);
    // A missing interface gives a null device, so the one check below covers both failures.
    auto device = renderInterface ? renderInterface->createDevice("") : nullptr;
    if (window.display == nullptr || device == nullptr) {
        bench.SkipWithError("no X server or no Vulkan device");
        return;
    }
    auto worker = std::make_unique<Tarq::RenderWorker>(device.get(), "Present Graphics", strov::RenderCommandListType::DIRECT);
    strov::RenderSwapChainDesc desc;
    desc.window = {window.display, window.window};
    desc.format = strov::RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    auto swapChain = worker->commandQueue->createSwapChain(desc);
    auto library = std::make_unique<Tarq::ShaderLibrary>(false, false);
    library->setupCommonShaders(renderInterface.get(), device.get());
    library->setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling{});

    Tarq::SharedQueueResources shared;
    // 60 / 20 = 3 pictures for each game frame, the same 3 as in the progress record written in
    // the loop.
    shared.targetRate = 60;
    shared.lastGameRate = 20;
    shared.framebufferManager.get(0x100000, 2, 320, 240);
    shared.renderTargetManager.get({0x100000, 320, 2, Tarq::RenderTarget::ColorUsage})->resize(worker.get(), 320, 240);
    shared.candidateAddresses = {0x100000};
    for (int i = 0; i < 2; i++) {
        auto target = std::make_unique<Tarq::RenderTarget>(0x100000, Tarq::RenderTarget::ColorUsage,
                                                           strov::RenderMultisampling(), false);
        target->resize(worker.get(), 320, 240);
        shared.interpolationTargets.push_back(std::move(target));
    }
    Tarq::VI vi;
    vi.status = 0x3002;
    // The origin is 0x280 = 640 bytes past the framebuffer's start at 0x100000: one row of 320
    // pixels of 2 bytes.
    vi.origin = 0x100280;
    vi.width = 320;
    vi.hStart = 0x006C02EC;
    vi.vStart = 0x002501FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;

    auto presentQueue = std::make_unique<Tarq::PresentQueue>();
    presentQueue->setup({.device = device.get(),
                         .swapChain = swapChain.get(),
                         .workerGraphics = worker.get(),
                         .sharedResources = &shared,
                         .shaderLibrary = library.get()});
    uint64_t id = 0;
    for (auto _ : bench) {
        {
            // The record is shared with the queue, hence the lock. It is set back to nothing
            // consumed before each present is handed over.
            std::lock_guard lock(shared.progressMutex);
            shared.progress[shared.activeProgress] = {.consumed = 0, .produced = 3, .total = 3, .finished = true};
        }
        // The present must be filled in before advanceToNextPresent passes it on. Ids start at 1,
        // as id is raised first.
        Tarq::Present &present = presentQueue->currentPresent();
        present.vi = vi;
        present.presentId = ++id;
        presentQueue->advanceToNextPresent();
        presentQueue->waitForPresentId(id);
        // Idle as well as presented, so the next iteration does not reset the progress record
        // under a running present.
        presentQueue->waitForIdle();
    }
    const Tarq::ProfilingTimer &timer = presentQueue->presentTimer;
    // Copies only samples that exist: with an index of 90 and a size of 120, 90 are taken.
    std::vector<double> intervals(timer.data(), timer.data() + std::min(timer.size(), timer.index()));
    // The first sample is the start of timing, not an interval.
    if (!intervals.empty()) {
        intervals.erase(intervals.begin());
    }
    std::sort(intervals.begin(), intervals.end());
    // Checked again because dropping the first sample can leave nothing, and size() - 1 would then
    // wrap around. With 89 intervals the median is element 44 and the 99th percentile element 88,
    // as 89 * 99 / 100 = 88.
    if (!intervals.empty()) {
        bench.counters["p50_ms"] = intervals[intervals.size() / 2];
        bench.counters["p99_ms"] = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
    }
    // The queue holds a pointer to the shared resources, so it is destroyed before the targets in
    // them.
    presentQueue.reset();
    shared.interpolationTargets.clear();
    shared.renderTargetManager.destroyAll();
}

} // namespace

// The count is fixed, so the percentiles rest on the same number of presents in each run: 30, of
// three frames each.
BENCHMARK(presentIntervals)->Iterations(30)->Unit(benchmark::kMillisecond);
