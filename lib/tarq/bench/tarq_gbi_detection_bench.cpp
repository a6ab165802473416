// Microcode detection from cold: one scan of a text and a data segment of
// the largest row sizes, against one XXH3 of the same bytes each. The scan
// takes one digest per distinct row size, so it runs over the built-in rows
// alone (argument 0) and over tables as full as the database's (argument 1:
// 95 text rows, 106 data rows of spread sizes); argument 2 is the full
// tables matched only by their shortest rows, so every row's prefix is
// hashed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <xxhash.h>

#include "aesk_testing/bench/same_run.h"
#include "tarq/gbi.h"
#include "tarq/gbi_database.h"

using namespace Tarq;

namespace {

constexpr std::uint32_t TextSize = 6352, DataSize = 4032;
constexpr std::uint32_t Text = 0x10000, Data = 0x20000;

struct Segments {
    std::vector<std::uint8_t> rdram = std::vector<std::uint8_t>(1 << 20);
    GBIManager manager;
    std::vector<GBISegment> savedText = GBIDatabase::textSegments(), savedData = GBIDatabase::dataSegments();

    explicit Segments(bool full, bool match = true) {
        std::uint32_t x = 12345;
        for (std::uint8_t &b : rdram) {
            x = x * 1664525u + 1013904223u;
            b = std::uint8_t(x >> 24);
        }
        static const GBIDescriptor bench{"bench", 6, 0, 0};
        // Rows of other microcodes spread over the database's size ranges,
        // then the matching rows at the largest sizes.
        const std::size_t textRows = GBIDatabase::textSegments().size();
        const std::size_t dataRows = GBIDatabase::dataSegments().size();
        for (std::size_t i = textRows; full && i < 94; i++) {
            GBIDatabase::addTextSegment({std::uint32_t(3744 + (i * 37) % (TextSize - 3744)), i, {}});
        }
        for (std::size_t i = dataRows; full && i < 105; i++) {
            GBIDatabase::addDataSegment({std::uint32_t(912 + (i * 53) % (DataSize - 912)), i, {}});
        }
        const std::uint64_t miss = match ? 0 : 1;
        if (!match) {
            GBIDatabase::addTextSegment({3744, XXH3_64bits(rdram.data() + Text, 3744), {&bench}});
            GBIDatabase::addDataSegment({912, XXH3_64bits(rdram.data() + Data, 912), {&bench}});
        }
        GBIDatabase::addTextSegment({TextSize, XXH3_64bits(rdram.data() + Text, TextSize) ^ miss, {&bench}});
        GBIDatabase::addDataSegment({DataSize, XXH3_64bits(rdram.data() + Data, DataSize) ^ miss, {&bench}});
    }
    ~Segments() {
        GBIDatabase::replaceTextSegments(savedText);
        GBIDatabase::replaceDataSegments(savedData);
    }
};

} // namespace

static void BM_DetectionScan(benchmark::State &bench) {
    Segments s(bench.range(0) != 0, bench.range(0) != 2);
    // A scan that matched nothing stops at no row and would time less work.
    if (s.manager.findGBI(s.rdram.data(), std::uint32_t(s.rdram.size()), Text, Data) == nullptr) {
        bench.SkipWithError("the bench rows did not match");
        return;
    }
    for (auto _ : bench) {
        GBI *gbi = s.manager.findGBI(s.rdram.data(), std::uint32_t(s.rdram.size()), Text, Data);
        benchmark::DoNotOptimize(gbi);
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * (TextSize + DataSize));
}
BENCHMARK(BM_DetectionScan)->Arg(0)->Arg(1)->Arg(2);

static void BM_OneShotHashes(benchmark::State &bench) {
    Segments s(false);
    for (auto _ : bench) {
        std::uint64_t h = XXH3_64bits(s.rdram.data() + Text, TextSize);
        h ^= XXH3_64bits(s.rdram.data() + Data, DataSize);
        benchmark::DoNotOptimize(h);
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * (TextSize + DataSize));
}
BENCHMARK(BM_OneShotHashes);

// The scan and the one-shot hashes of the same bytes in turn, rounds of 20
// each: `ratio` is the scan's rate over the hashes' from the same run.
static void BM_DetectionScanAgainstOneShotHashes(benchmark::State &bench) {
    Segments s(bench.range(0) != 0, bench.range(0) != 2);
    if (s.manager.findGBI(s.rdram.data(), std::uint32_t(s.rdram.size()), Text, Data) == nullptr) {
        bench.SkipWithError("the bench rows did not match");
        return;
    }
    constexpr int rounds = 20;
    aesk_bench::compare_with_reference(
        bench, "MB_per_s", rounds * double(TextSize + DataSize) / 1e6,
        [&] {
            for (int i = 0; i < rounds; i++) {
                benchmark::DoNotOptimize(s.manager.findGBI(s.rdram.data(), std::uint32_t(s.rdram.size()), Text, Data));
            }
        },
        [&] {
            for (int i = 0; i < rounds; i++) {
                std::uint64_t h = XXH3_64bits(s.rdram.data() + Text, TextSize);
                h ^= XXH3_64bits(s.rdram.data() + Data, DataSize);
                benchmark::DoNotOptimize(h);
            }
        });
}
BENCHMARK(BM_DetectionScanAgainstOneShotHashes)->Arg(0)->Arg(1)->Arg(2);
