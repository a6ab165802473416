// The workload thread without a device: how many displayed frames a slowed
// frame render drops at 20 Hz on 60 Hz, and how much processor time the Gfx
// Thread spends while the ring is full.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "tarq/shared_queue_resources.h"
#include "tarq/timer.h"
#include "tarq/workload_queue.h"

using namespace Tarq;

namespace {

constexpr uint32_t Address = 0x100000;

void fillWorkload(Workload &workload, uint64_t id, uint32_t gameRate) {
    workload.reset();
    workload.workloadId = id;
    workload.gameRate = gameRate;
    workload.viWidth = 320;
    workload.viHeight = 240;
    workload.addFramebufferPair(Address, 0, 2, 320, 0);
    workload.currentFramebufferPair().colorArea = FixedRect(0, 0, 320 * 4, 240 * 4);
}

void spinMicroseconds(int64_t microseconds) {
    const uint64_t end = Timer::current() + uint64_t(microseconds) * 1000;
    while (Timer::current() < end) {
    }
}

double threadCpuMilliseconds(pthread_t thread) {
    clockid_t clock;
    pthread_getcpuclockid(thread, &clock);
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1000000.0;
}

} // namespace

// Each displayed frame takes state.range(0) microseconds; a 20 Hz game frame
// has 50000 for its three frames.
static void BM_FramesDroppedUnderASlowedFrame(benchmark::State &state) {
    const int64_t frameCost = state.range(0);
    SharedQueueResources shared;
    shared.userConfig.refreshRate = UserConfiguration::RefreshRate::Manual;
    shared.userConfig.refreshRateTarget = 60;
    shared.displayRefreshRate = 60;
    shared.framebufferManager.get(Address, 2, 320, 240).displayed = 1;
    std::atomic<uint64_t> rendered = 0;
    WorkloadQueue queue;
    queue.frameObserver = [&](const DisplayedFrame &) {
        spinMicroseconds(frameCost);
        rendered++;
    };
    queue.setup({.sharedResources = &shared});
    uint64_t id = 0;
    for (auto _ : state) {
        fillWorkload(queue.currentWorkload(), ++id, 20);
        queue.advanceToNextWorkload();
        queue.waitForIdle();
    }
    const double planned = double(id) * 3.0;
    state.counters["frames_dropped_per_workload"] = (planned - double(rendered.load())) / double(id);
}
BENCHMARK(BM_FramesDroppedUnderASlowedFrame)->Arg(1000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The producer advances onto a full ring and waits there for 100 ms while
// the workload thread is held; its processor time over that wait.
static void BM_GfxThreadCpuWithAFullRing(benchmark::State &state) {
    SharedQueueResources shared;
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    WorkloadQueue queue;
    queue.frameObserver = [&](const DisplayedFrame &) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    };
    queue.setup({.sharedResources = &shared});
    double cpu = 0.0;
    uint64_t id = 0;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            release = false;
        }
        std::thread producer([&] {
            for (int i = 0; i < 3; i++) {
                fillWorkload(queue.currentWorkload(), ++id, 20);
                queue.advanceToNextWorkload();
            }
        });
        const double before = threadCpuMilliseconds(producer.native_handle());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cpu += threadCpuMilliseconds(producer.native_handle()) - before;
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        producer.join();
        queue.waitForIdle();
    }
    state.counters["producer_cpu_ms_per_100ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_GfxThreadCpuWithAFullRing)->Iterations(10)->Unit(benchmark::kMillisecond);
