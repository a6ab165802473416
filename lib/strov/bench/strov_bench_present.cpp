// Present-to-present intervals into an X11 window (Xvfb here), with vsync
// (FIFO) and without (IMMEDIATE where the surface has it): median, 99th
// percentile and their spread, in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "aesk_testing/host_probes.h"
#include "strov_bench_support.h"
#include "strov_present_frames.h"
#include "strov_x11_window.h"

using namespace strov;

static void PresentInterval(benchmark::State &state) {
    // The argument is named vsync_off, so 0 runs with vsync and 1 without.
    const bool vsync = state.range(0) == 0;
    if (!aesk_testing::display_missing().empty()) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    // Declared before the device, queue and swap chain, so it is destroyed after them and the
    // window outlives what presents into it.
    fixtures::X11Window x11(640, 360);
    bench::BenchDevice setup;
    if (x11.display == nullptr || !setup.device) {
        state.SkipWithError("no X server or no Vulkan device");
        return;
    }
    auto queue = setup.device->createCommandQueue(RenderCommandListType::DIRECT);
    RenderSwapChainDesc desc;
    desc.window = {x11.display, x11.window};
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    auto swapChain = queue->createSwapChain(desc);
    swapChain->setVsyncEnabled(vsync);
    auto waitIdle = [&] { vkf.vkDeviceWaitIdle(static_cast<VulkanDevice *>(setup.device.get())->vk); };
    {
        // The inner block ends the life of the frames while the swap chain, queue and device still
        // exist.
        fixtures::PresentFrames frames(setup.device.get(), queue.get());
        if (!frames.resize(swapChain.get(), waitIdle)) {
            state.SkipWithError("the swap chain could not be made");
            return;
        }
        std::vector<double> intervals;
        intervals.reserve(4096);
        auto last = std::chrono::steady_clock::now();
        uint32_t frame = 0;
        for (auto _ : state) {
            // Shade alternates between 0 and 1, so red and blue swap places and successive frames
            // differ.
            const float shade = float(frame++ % 2);
            if (!frames.clearAndPresent(swapChain.get(), {shade, 0.5f, 1.0f - shade, 1.0f})) {
                state.SkipWithError("a frame failed");
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            intervals.push_back(std::chrono::duration<double, std::micro>(now - last).count());
            last = now;
        }
        // Also reached when a frame failed and broke the loop: the device must be idle before the
        // frames are destroyed at the end of the block.
        waitIdle();
        if (intervals.size() > 1) {
            // The first interval includes the set-up before the loop.
            intervals.erase(intervals.begin());
            std::sort(intervals.begin(), intervals.end());
            const double p50 = intervals[intervals.size() / 2];
            // With 200 intervals left, the median is element 100 and the 99th percentile element
            // 200 * 99 / 100 = 198 of the sorted list. The size check above leaves at least one
            // element after the erase.
            const double p99 = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
            state.counters["p50_us"] = p50;
            state.counters["p99_us"] = p99;
            state.counters["jitter_us"] = p99 - p50;
        }
        // The label comes from what the swap chain reports, not from what was asked, since a
        // surface may lack IMMEDIATE.
        state.SetLabel(swapChain->isVsyncEnabled() ? "FIFO" : "IMMEDIATE");
    }
}
BENCHMARK(PresentInterval)->Arg(0)->Arg(1)->ArgNames({"vsync_off"})->Unit(benchmark::kMicrosecond);
