// The texture cache: hashTMEM per tile against raw XXH3 over the same bytes
// (and its allocations), the latency from queueing uploads to their
// visibility on the first Vulkan device, lookups while the thread publishes,
// and the display-list side's cost of a frame of 500 tiles, 5 of them new.
#include <benchmark/benchmark.h>

#include <xxhash.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/bench/same_run.h"
#include "dlasm/dlasm.h"
#include "strov/render_interface.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

std::array<uint8_t, 4096> randomTmem() {
    std::array<uint8_t, 4096> tmem;
    std::mt19937 random(1);
    for (uint8_t &b : tmem) {
        b = uint8_t(random());
    }
    // Texels of the 8-bit case use entries 0 to 99 only: a partial palette.
    for (uint32_t i = 0; i < 2048; i++) {
        tmem[i] = uint8_t(tmem[i] % 100);
    }
    return tmem;
}

struct HashCase {
    TileDescriptor tile;
    uint16_t width, height;
    uint32_t tlut;
    uint64_t bytes;  // texel and palette bytes hashed
};

HashCase hashCase(int which) {
    HashCase c{};
    switch (which) {
    case 0:  // RGBA16 32 x 32, rows without gaps
        c.tile.fmt = 0, c.tile.siz = 2, c.tile.line = 8;
        c.width = 32, c.height = 32, c.bytes = 2048;
        break;
    case 1:  // CI8 64 x 32 with a TLUT, 100 of 256 entries used
        c.tile.fmt = 2, c.tile.siz = 1, c.tile.line = 8;
        c.width = 64, c.height = 32, c.tlut = 0x8000, c.bytes = 2048 + 100 * 8;
        break;
    default:  // RGBA32 16 x 16 with a stride gap of 16 bytes a row
        c.tile.fmt = 0, c.tile.siz = 3, c.tile.line = 6;
        c.width = 16, c.height = 16, c.bytes = 2 * 16 * 32;
        break;
    }
    return c;
}

void hash_tmem(benchmark::State &state) {
    const auto tmem = randomTmem();
    const HashCase c = hashCase(int(state.range(0)));
    const uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextureCache::hashTMEM(tmem.data(), c.tile, c.width, c.height, c.tlut, 5));
    }
    if (aesk::testing::allocation_calls_counted()) {
        state.counters["allocs/iter"] = double(aesk::testing::allocation_calls() - before) / double(state.iterations());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes));
}
BENCHMARK(hash_tmem)->Arg(0)->Arg(1)->Arg(2);

// The same number of bytes in one call: the ceiling hash_tmem is held to.
void raw_xxh3_same_bytes(benchmark::State &state) {
    const auto tmem = randomTmem();
    const HashCase c = hashCase(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits(tmem.data(), c.bytes + 12));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes));
}
BENCHMARK(raw_xxh3_same_bytes)->Arg(0)->Arg(1)->Arg(2);

// Both in turn, batch after batch in one run, so the ratio does not depend
// on what else the machine did between two cases: `ratio` is the hash's
// rate over XXH3's (1 = as fast).
void hash_tmem_against_xxh3(benchmark::State &state) {
    const auto tmem = randomTmem();
    const HashCase c = hashCase(int(state.range(0)));
    constexpr int batch = 64;
    aesk_bench::compare_with_reference(
        state, "hashes_per_s", batch,
        [&] {
            for (int i = 0; i < batch; i++) {
                benchmark::DoNotOptimize(TextureCache::hashTMEM(tmem.data(), c.tile, c.width, c.height, c.tlut, 5));
            }
        },
        [&] {
            for (int i = 0; i < batch; i++) {
                benchmark::DoNotOptimize(XXH3_64bits(tmem.data(), c.bytes + 12));
            }
        });
}
BENCHMARK(hash_tmem_against_xxh3)->Arg(0)->Arg(1)->Arg(2);

struct Device {
    std::unique_ptr<strov::RenderInterface> renderInterface = strov::createInterface(strov::Api::Vulkan);
    std::unique_ptr<strov::RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderWorker> direct, copy;

    Device() {
        if (device) {
            library = std::make_unique<ShaderLibrary>(false, false);
            library->setupCommonShaders(renderInterface.get(), device.get());
            direct = std::make_unique<RenderWorker>(device.get(), "Texture Direct", strov::RenderCommandListType::DIRECT);
            copy = std::make_unique<RenderWorker>(device.get(), "Texture Copy", strov::RenderCommandListType::COPY);
        }
    }
};

// Queue `range(0)` decoded 32 x 32 uploads at once, then wait until the
// last is visible to lookups.
void upload_latency(benchmark::State &state) {
    static Device device;
    if (!device.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    TextureCache cache(device.direct.get(), device.copy.get(), 0, device.library.get());
    const auto tmem = randomTmem();
    const HashCase c = hashCase(0);
    const uint32_t count = uint32_t(state.range(0));
    uint64_t hash = 1;
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; i++) {
            cache.queueGPUUploadTMEM(hash++, 0, tmem.data(), 4096, c.width, c.height, 0, c.tile, true);
        }
        uint32_t index = 0;
        while (!cache.useTexture(hash - 1, 0, index)) {
            std::this_thread::yield();
        }
        state.PauseTiming();
        std::vector<uint64_t> evicted;
        cache.evict(1000, evicted);
        cache.incrementLock();
        cache.decrementLock();
        state.ResumeTiming();
    }
    state.counters["uploads/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(upload_latency)->Arg(1)->Arg(64)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

// Lookups of 5,000 cached textures while another thread keeps queueing
// uploads that the cache thread publishes.
void lookups_while_publishing(benchmark::State &state) {
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    TileDescriptor tile;
    for (uint64_t h = 1; h <= 5000; h++) {
        cache.queueGPUUploadTMEM(h, 0, nullptr, 0, 8, 8, 0, tile, false);
    }
    cache.waitForGPUUploads();
    std::atomic<bool> stop = false;
    std::thread producer([&] {
        uint64_t h = 100000;
        while (!stop) {
            cache.queueGPUUploadTMEM(h++, 0, nullptr, 0, 8, 8, 0, tile, false);
            std::this_thread::yield();
        }
    });
    uint64_t h = 0;
    TextureUse use;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.useTexture(1 + (h++ * 7919) % 5000, 1, use));
    }
    stop = true;
    producer.join();
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(lookups_while_publishing);

// The upload tracker over a frame: 500 RGBA16 32 x 32 tiles, 5 of which
// sample new bytes, each hashed, the new ones queued, then eviction.
void frame_of_500_tiles(benchmark::State &state) {
    dlasm::Rdram rdram{1 << 20};
    uint32_t mi = 0;
    State s{rdram.data(), uint32_t(rdram.size()), &mi, nullptr};
    TextureCache cache(nullptr, nullptr, 0, nullptr);
    s.core.textureCache = &cache;
    auto &tmem = s.rdp->tmemData;
    std::mt19937 random(2);
    for (uint8_t &b : tmem) {
        b = uint8_t(random());
    }
    TileDescriptor tiles[500];
    for (uint32_t i = 0; i < 500; i++) {
        tiles[i].siz = 2;
        tiles[i].line = 8;
        // Each tile's texels start at a word of its own.
        tiles[i].tmem = uint16_t(i % 256);
        tiles[i].palette = uint8_t(i / 256);
    }
    uint64_t frame = 1;
    std::vector<uint64_t> evicted;
    for (auto _ : state) {
        // Five tiles' bytes change: five new hashes a frame.
        for (uint32_t k = 0; k < 5; k++) {
            tmem[(frame * 5 + k) % 4096] ^= uint8_t(frame);
        }
        for (const TileDescriptor &t : tiles) {
            benchmark::DoNotOptimize(s.textureDumper.hashAndUploadTile(s, t, &cache, frame, 32, 32, 0));
        }
        if (cache.evict(frame, evicted)) {
            s.textureDumper.forgetHashes(evicted);
        }
        frame++;
    }
    state.counters["ns/frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(frame_of_500_tiles);

} // namespace
