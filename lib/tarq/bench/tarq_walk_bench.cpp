// The display-list side per frame: command dispatch, raw triangles with a
// state change every N of them, and the heap calls of a warm frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/tarq/blank_microcode_support.h"
#include "dlasm/dlasm.h"
#include "tarq/interpreter.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

constexpr std::uint32_t ListAddress = 0x1000;
constexpr std::uint32_t RawAddress = 0x40000;

struct Renderer {
    dlasm::Rdram rdram{4 << 20};
    std::uint32_t mi = 0;
    State state{rdram.data(), std::uint32_t(rdram.size()), &mi, nullptr};
    Interpreter interpreter;

    Renderer() {
        interpreter.setup(&state);
        state.rdp->setGBIForRDP();
        tarq_test::registerBlankMicrocode();
        interpreter.loadUCodeGBI(0x100, 0x200, true);
    }
};

// Without a matching database row every walk does nothing, and the figures
// would time an empty loop.
bool walks(benchmark::State &bench, const Renderer &r) {
    if (r.interpreter.currentGBI == nullptr) {
        bench.SkipWithError("no microcode matched: the walk would do nothing");
        return false;
    }
    return true;
}

// Heap calls per iteration, measured over the timed loop after one frame
// warmed the records.
void countAllocations(benchmark::State &bench, std::uint64_t before) {
    if (aesk::testing::allocation_calls_counted()) {
        bench.counters["allocs/iter"] = benchmark::Counter(
            double(aesk::testing::allocation_calls() - before) / double(bench.iterations()));
    }
}

} // namespace

// Setter commands only: the cost of reading, dispatching and marking.
static void BM_DisplayListSetters(benchmark::State &bench) {
    Renderer r;
    if (!walks(bench, r)) {
        return;
    }
    constexpr std::uint32_t commands = 4096;
    dlasm::Assembler dl(r.rdram, ListAddress);
    for (std::uint32_t i = 0; i < commands; i++) {
        dl.setEnvColor(i);
    }
    dl.command(0xB8000000u, 0);
    r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    }
    countAllocations(bench, before);
    bench.counters["ns/command"] = benchmark::Counter(double(bench.iterations()) * (commands + 1),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplayListSetters);

// Raw shaded, textured triangles with a primitive colour change every N,
// and the full sync that ends the frame.
static void BM_RawTriangles(benchmark::State &bench) {
    const std::uint32_t every = std::uint32_t(bench.range(0));
    constexpr std::uint32_t triangles = 2048;
    Renderer r;
    if (!walks(bench, r)) {
        return;
    }
    r.state.rdp->setScissor(0, 0, 0, 1280, 960, {});
    dlasm::RawTriangle t;
    t.shade = t.texture = true;
    t.yh = 16;
    t.ym = 48;
    t.yl = 80;
    t.xh = t.xm = 10 << 16;
    t.xl = 30 << 16;
    t.stw[2] = 1 << 16;
    const std::vector<std::uint32_t> words = t.encode();
    dlasm::Assembler raw(r.rdram, RawAddress, dlasm::Assembler::Form::Raw);
    raw.setColorImage(0, 2, 320, 0x100000);
    for (std::uint32_t i = 0; i < triangles; i++) {
        if (i % every == 0) {
            raw.setPrimColor(0, 0, i);
        }
        raw.words(words);
    }
    raw.fullSync();
    const std::uint32_t end = raw.address();
    r.interpreter.processRDPLists(RawAddress, r.rdram.at(RawAddress), r.rdram.at(end));
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        r.interpreter.processRDPLists(RawAddress, r.rdram.at(RawAddress), r.rdram.at(end));
    }
    countAllocations(bench, before);
    bench.counters["ns/triangle"] = benchmark::Counter(double(bench.iterations()) * triangles,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawTriangles)->Arg(1)->Arg(8)->Arg(64)->Arg(2048);

// Fill and texture rectangles, each a draw call of its own.
static void BM_Rectangles(benchmark::State &bench) {
    constexpr std::uint32_t rectangles = 1024;
    Renderer r;
    if (!walks(bench, r)) {
        return;
    }
    dlasm::Assembler dl(r.rdram, ListAddress);
    dl.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 0, 1280, 960).setOtherMode(0, 0);
    for (std::uint32_t i = 0; i < rectangles; i++) {
        dlasm::TexRect rect;
        rect.ulx = (i % 64) * 16;
        rect.uly = (i / 64) * 16;
        rect.lrx = rect.ulx + 32;
        rect.lry = rect.uly + 32;
        dl.textureRectangle(rect);
    }
    dl.fullSync().command(0xB8000000u, 0);
    r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    const std::uint64_t before = aesk::testing::allocation_calls();
    for (auto _ : bench) {
        r.interpreter.processDisplayLists(ListAddress, r.rdram.at(ListAddress));
    }
    countAllocations(bench, before);
    bench.counters["ns/rectangle"] = benchmark::Counter(double(bench.iterations()) * rectangles,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rectangles);
