// Decoding rate (no allocation per word) and the start-up cost of a mod of
// about 100,000 instructions: parsing its symbol file and analysing it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "N64Vantor/analysis.h"
#include "N64Vantor/decoder.h"
#include "N64Vantor/mod_symbols.h"
#include "aesk_testing/allocation_count.h"

namespace {

constexpr std::uint32_t kFunctions = 1000;
constexpr std::uint32_t kWordsPerFunction = 100;

std::vector<std::uint32_t> random_words(std::size_t n) {
    std::mt19937 rng(4300);
    std::vector<std::uint32_t> words(n);
    for (auto& w : words) w = rng();
    return words;
}

void BM_DecodeWords(benchmark::State& state) {
    const std::vector<std::uint32_t> words = random_words(1 << 16);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = aesk::testing::allocation_calls();
        unsigned sum = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            N64Vantor::Instruction instruction(words[i], 0x81000000 + 4 * std::uint32_t(i));
            sum += static_cast<unsigned>(instruction.id()) + instruction.is_branch();
        }
        benchmark::DoNotOptimize(sum);
        allocations += aesk::testing::allocation_calls() - before;
    }
    state.SetItemsProcessed(state.iterations() * words.size());
    state.counters["allocations_per_word"] =
        double(allocations) / double(state.iterations() * words.size());
}
BENCHMARK(BM_DecodeWords);

struct GeneratedMod {
    std::vector<std::uint8_t> symbols;
    std::vector<std::uint8_t> binary;
};

GeneratedMod generate_mod() {
    GeneratedMod mod;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) mod.symbols.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (char c : std::string("N64VSYMS")) mod.symbols.push_back(static_cast<std::uint8_t>(c));
    u32(1);
    u32(1);
    for (int i = 0; i < 9; ++i) u32(0);
    const std::uint32_t size = kFunctions * kWordsPerFunction * 4;
    for (std::uint32_t v : {0u, 0u, 0x81000000u, size, 0u, kFunctions, 0u}) u32(v);
    for (std::uint32_t f = 0; f < kFunctions; ++f) {
        u32(f * kWordsPerFunction * 4);
        u32(kWordsPerFunction * 4);
    }
    for (std::uint32_t w : random_words(size / 4)) {
        // Random stack accesses would mostly be refused and end the analysis early.
        const std::uint32_t op = w >> 26;
        if ((op == 0x23 || op == 0x2B) && ((w >> 21) & 31) == 29) w = 0;
        for (int b = 0; b < 4; ++b) mod.binary.push_back(static_cast<std::uint8_t>(w >> (24 - 8 * b)));
    }
    return mod;
}

void BM_ParseAndAnalyseMod(benchmark::State& state) {
    const GeneratedMod mod = generate_mod();
    const std::unordered_map<std::uint32_t, std::uint16_t> no_sections;
    std::vector<N64Vantor::Instruction> code;
    std::vector<N64Vantor::JumpTable> tables;
    for (auto _ : state) {
        N64Vantor::Context context;
        if (N64Vantor::parse_mod_symbols(mod.symbols, mod.binary, no_sections, context) !=
            N64Vantor::ModSymbolsError::Good)
            state.SkipWithError("generated mod rejected");
        context.rom = mod.binary;
        for (const N64Vantor::Function& function : context.functions) {
            code.clear();
            std::uint32_t vram = function.vram;
            for (std::uint32_t word : function.words) {
                code.emplace_back(__builtin_bswap32(word), vram);
                vram += 4;
            }
            tables.clear();
            benchmark::DoNotOptimize(N64Vantor::analyze_function(context, function, code, tables));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFunctions * kWordsPerFunction);
}
BENCHMARK(BM_ParseAndAnalyseMod)->Unit(benchmark::kMillisecond);

}  // namespace
