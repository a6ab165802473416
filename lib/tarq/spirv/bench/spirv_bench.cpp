// Specialising the pixel template as the raster shader workers do: time per
// call over random keys, heap calls after the first call, and how much of
// the module is left; parsing each template.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/program_folder.h"
#include "tarq/spirv_template.h"

namespace {

using Tarq::SpirvSpecializer;

// Reads a whole fixture as 32-bit words. Opening at the end makes tellg give the byte size, so
// 4096 bytes become 1024 words and up to three trailing bytes are dropped. A file that does not
// open gives an empty vector, which both benchmarks test for before parsing.
std::vector<uint32_t> templateWords(const char *name) {
    std::ifstream file(std::string(SPIRV_TEMPLATE_FIXTURE_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    std::vector<uint32_t> words(file ? size_t(file.tellg()) / 4 : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// 100 keys of five words, the same every run.
std::vector<std::vector<SpirvSpecializer::SpecConstant>> randomKeys() {
    // The standard fixes this engine's output for a given seed, so runs on different hosts
    // specialise with the same values.
    std::mt19937 random(100);
    std::vector<std::vector<SpirvSpecializer::SpecConstant>> keys(100);
    for (auto &key : keys) {
        for (uint32_t id = 0; id < 5; ++id) {
            // Ids run from 0 to 4; the count of 5 passed to specialize must match the entries
            // pushed here.
            key.push_back({id, {uint32_t(random())}});
        }
    }
    return keys;
}

void specialize_pixel_template(benchmark::State &state) {
    const std::vector<uint32_t> words = templateWords("constant_expressions");
    SpirvSpecializer specializer;
    // parse takes a size in bytes, hence the factor of 4.
    if (words.empty() || !specializer.parse(words.data(), words.size() * 4)) {
        state.SkipWithError("the pixel template is missing or does not parse");
        return;
    }
    const auto keys = randomKeys();
    std::vector<uint32_t> out;
    // The first call sizes the output and the worklists.
    specializer.specialize(keys[0].data(), 5, out, true);
    // Read after the keys are built and the first call is done, so neither counts.
    const std::uint64_t before = aesk::testing::allocation_calls();
    uint64_t calls = 0, wordsOut = 0;
    for (auto _ : state) {
        // Keys are taken in turn and wrap: call 99 uses key 99, call 100 key 0 again.
        const auto &key = keys[calls % keys.size()];
        benchmark::DoNotOptimize(specializer.specialize(key.data(), 5, out, true));
        wordsOut += out.size();
        ++calls;
    }
    const std::uint64_t heapCalls = aesk::testing::allocation_calls() - before;
    // Calls per second, inverted to seconds per call: 2000 calls in 0.01 s give 0.000005, which
    // the console prints with a micro suffix.
    state.counters["us_per_call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    // A total over the timed loop, not a figure per call.
    state.counters["heap_calls_after_first"] = double(heapCalls);
    state.counters["words_in"] = double(words.size());
    state.counters["words_out_mean"] = calls == 0 ? 0.0 : double(wordsOut) / double(calls);
    if (!aesk::testing::allocation_calls_counted()) {
        state.SetLabel("heap calls not counted in this build");
    }
}

void parse_template(benchmark::State &state, const char *name) {
    const std::vector<uint32_t> words = templateWords(name);
    if (words.empty()) {
        state.SkipWithError("the template is missing");
        return;
    }
    for (auto _ : state) {
        // Built anew in each iteration, so no storage carries over and its construction and
        // destruction are timed too.
        SpirvSpecializer specializer;
        benchmark::DoNotOptimize(specializer.parse(words.data(), words.size() * 4));
    }
    state.counters["words"] = double(words.size());
}

} // namespace

BENCHMARK(specialize_pixel_template)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parse_template, pixel, "constant_expressions")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse_template, vertex, "cover")->Unit(benchmark::kMillisecond);
