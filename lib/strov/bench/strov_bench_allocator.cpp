// The range allocator and the device allocator built on it: allocation and
// free latency, and fragmentation after a churn shaped like a texture cache
// (many small and some large textures, freed in an order unrelated to their
// allocation).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "free_range_allocator.h"
#include "strov_bench_support.h"

using strov::FreeRangeAllocator;

namespace {

uint64_t textureLikeSize(std::mt19937 &rng) {
    // Mostly 4 KiB to 256 KiB, sometimes up to 4 MiB; 256-byte alignment.
    const uint32_t roll = rng() % 100;
    const uint64_t bytes = roll < 90 ? (4096u << (rng() % 7)) : (1u << 20) << (rng() % 3);
    return bytes + (rng() % 16) * 256;
}

} // namespace

static void AllocateFree(benchmark::State &state) {
    FreeRangeAllocator allocator(256ull << 20);
    std::mt19937 rng(1);
    std::vector<std::pair<uint64_t, uint64_t>> live;
    for (int i = 0; i < 512; i++) {
        const uint64_t size = textureLikeSize(rng);
        live.push_back({allocator.allocate(size, 256), size});
    }
    size_t victim = 0;
    for (auto _ : state) {
        victim = (victim * 1103515245u + 12345u) % live.size();
        // A slot whose allocation failed holds nothing to give back.
        if (live[victim].first != FreeRangeAllocator::InvalidOffset) {
            allocator.free(live[victim].first, live[victim].second);
        }
        const uint64_t size = textureLikeSize(rng);
        live[victim] = {allocator.allocate(size, 256), size};
        benchmark::DoNotOptimize(live[victim].first);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(AllocateFree);

static void TextureCacheChurn(benchmark::State &state) {
    double fragmentation = 0;
    double ranges = 0;
    for (auto _ : state) {
        FreeRangeAllocator allocator(256ull << 20);
        std::mt19937 rng(7);
        std::vector<std::pair<uint64_t, uint64_t>> live;
        for (int step = 0; step < 20000; step++) {
            if (live.size() < 400 || rng() % 2 == 0) {
                const uint64_t size = textureLikeSize(rng);
                const uint64_t offset = allocator.allocate(size, 256);
                if (offset != FreeRangeAllocator::InvalidOffset) {
                    live.push_back({offset, size});
                }
            } else {
                const size_t index = rng() % live.size();
                allocator.free(live[index].first, live[index].second);
                live[index] = live.back();
                live.pop_back();
            }
        }
        // 0 when all free space is one range; near 1 when it is dust.
        fragmentation = 1.0 - double(allocator.largestFreeRange()) / double(allocator.freeSize());
        ranges = double(allocator.freeRangeCount());
    }
    state.counters["fragmentation"] = fragmentation;
    state.counters["free_ranges"] = ranges;
}
BENCHMARK(TextureCacheChurn)->Unit(benchmark::kMillisecond);

// The device allocator itself (memory placement, no Vulkan buffer objects):
// latency of one allocation and free with texture-like sizes, and what the
// churn leaves of its blocks.

static void DeviceAllocatorChurn(benchmark::State &state) {
    static strov::bench::BenchDevice setup;
    if (!setup.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    strov::VulkanMemoryAllocator &allocator = *static_cast<strov::VulkanDevice *>(setup.device.get())->allocator;
    const strov::VulkanMemoryRequest request = strov::memoryRequestFor(strov::RenderHeapType::DEFAULT, false, true);
    std::mt19937 rng(3);
    std::vector<strov::VulkanAllocation> live(256);
    auto allocateOne = [&](strov::VulkanAllocation &allocation) {
        VkMemoryRequirements requirements = {textureLikeSize(rng), 256, ~0u};
        allocator.allocate(requirements, request, nullptr, allocation);
    };
    for (auto &allocation : live) {
        allocateOne(allocation);
    }
    size_t victim = 0;
    for (auto _ : state) {
        victim = (victim * 1103515245u + 12345u) % live.size();
        allocator.free(live[victim]);
        allocateOne(live[victim]);
    }
    const strov::VulkanMemoryStats stats = allocator.stats();
    const uint64_t freeBytes = stats.blockBytes - stats.usedBytes;
    state.counters["blocks"] = double(stats.blockCount);
    state.counters["dedicated"] = double(stats.dedicatedCount);
    state.counters["fragmentation"] = freeBytes ? 1.0 - double(stats.largestFreeRange) / double(freeBytes) : 0.0;
    state.SetItemsProcessed(state.iterations() * 2);
    for (auto &allocation : live) {
        allocator.free(allocation);
    }
}
BENCHMARK(DeviceAllocatorChurn);
