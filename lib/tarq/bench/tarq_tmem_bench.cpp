// TMEM bookkeeping per frame: recording loads and textured calls during the
// walk, then replaying and hashing them at full sync; the texture-region
// hash against raw XXH3 over the same bytes, apart and in turn within one
// case; heap calls of a warm frame.
#include <benchmark/benchmark.h>

#include <xxhash.h>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/bench/same_run.h"
#include "aesk_testing/tarq/blank_microcode_support.h"
#include "dlasm/dlasm.h"
#include "tarq/interpreter.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

constexpr std::uint32_t ListAddress = 0x1000;
constexpr std::uint32_t TextureBase = 0x200000;

struct Renderer {
    dlasm::Rdram rdram{8 << 20};
    std::uint32_t mi = 0;
    State state{rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr};
    Interpreter interpreter;

    Renderer() {
        interpreter.setup(&state);
        state.rdp->setGBIForRDP();
        // Without a matching database row the walk does nothing and the
        // figures would time an empty loop.
        tarq_test::registerBlankMicrocode();
        interpreter.loadUCodeGBI(0x100, 0x200, true);
        for (std::uint32_t a = TextureBase; a < rdram.size(); a++) {
            rdram.byte(a, std::uint8_t(a * 13));
        }
    }
};

void countAllocations(benchmark::State &bench, std::uint64_t before) {
    if (aesk::testing::allocation_calls_counted()) {
        bench.counters["allocs/iter"] = benchmark::Counter(
            double(aesk::testing::allocation_calls() - before) / double(bench.iterations()));
    }
}

} // namespace

// N textured rectangles, each after a load of its own 32 x 32 16-bit
// texture, and the full sync that replays and hashes them.
static void BM_LoadsAndTexturedCalls(benchmark::State &bench) {
    const std::uint32_t calls = std::uint32_t(bench.range(0));
    Renderer r;
    if (r.interpreter.currentGBI == nullptr) {
        bench.SkipWithError("no microcode matched: the walk would do nothing");
        return;
    }
    dlasm::Assembler dl(r.rdram, ListAddress);
    dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(0, 0);
    dl.setCombine(0x127E24, 0xFFFFF9FC);
    for (std::uint32_t i = 0; i < calls; i++) {
        dl.setTextureImage(0, 2, 32, TextureBase + (i % 1024) * 2048).setTile(0, 2, 8, 0, 7u << 24);
        dl.loadTile(7, 0, 0, 31 << 2, 31 << 2);
        dl.setTile(0, 2, 8, 0, 0).setTileSize(0, 0, 0, 31 << 2, 31 << 2);
        dlasm::TexRect rect;
        rect.ulx = (i % 32) * 32;
        rect.uly = (i / 32 % 24) * 32;
        rect.lrx = rect.ulx + 128;
        rect.lry = rect.uly + 128;
        dl.textureRectangle(rect);
    }
    dl.fullSync().command(0xB8000000u, 0);
    // The second frame is the first to check the framebuffers the first
    // one drew; both warm the records.
    for (int frame = 0; frame < 2; frame++) {
        r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    }
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    }
    countAllocations(bench, before);
    bench.counters["ns/call"] = benchmark::Counter(double(bench.iterations()) * calls,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadsAndTexturedCalls)->Arg(100)->Arg(1000)->Arg(5000);

// A 256 x 256 16-bit region: 128 KiB hashed.
static void BM_HashTextureRegion(benchmark::State &bench) {
    Renderer r;
    r.state.rdp->setTextureImage(0, 2, 256, TextureBase);
    r.state.rdp->setTile(0, 0, 2, 64, 0, 0, 0, 0, 0, 0, 0, 0);
    std::uint64_t hash = 0;
    for (auto _ : bench) {
        r.state.rdp->hashTextureRegion(0, 0, 0, 255 << 2, 255 << 2, 1, 2, 3, 4, hash);
        benchmark::DoNotOptimize(hash);
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * 256 * 512);
}
BENCHMARK(BM_HashTextureRegion);

static void BM_RawXXH3SameBytes(benchmark::State &bench) {
    Renderer r;
    const std::uint8_t *bytes = r.rdram.data() + TextureBase;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(XXH3_64bits(bytes, 256 * 512));
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * 256 * 512);
}
BENCHMARK(BM_RawXXH3SameBytes);

// The region hash and XXH3 of its bytes in turn, rounds of 16 each: `ratio`
// is the region hash's rate over XXH3's from the same run.
static void BM_HashTextureRegionAgainstXXH3(benchmark::State &bench) {
    Renderer r;
    r.state.rdp->setTextureImage(0, 2, 256, TextureBase);
    r.state.rdp->setTile(0, 0, 2, 64, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::uint8_t *bytes = r.rdram.data() + TextureBase;
    constexpr int rounds = 16;
    std::uint64_t hash = 0;
    aesk_bench::compare_with_reference(
        bench, "MB_per_s", rounds * 256.0 * 512.0 / 1e6,
        [&] {
            for (int i = 0; i < rounds; i++) {
                r.state.rdp->hashTextureRegion(0, 0, 0, 255 << 2, 255 << 2, 1, 2, 3, 4, hash);
                benchmark::DoNotOptimize(hash);
            }
        },
        [&] {
            for (int i = 0; i < rounds; i++) {
                benchmark::DoNotOptimize(XXH3_64bits(bytes, 256 * 512));
            }
        });
}
BENCHMARK(BM_HashTextureRegionAgainstXXH3);
