// Cost of one function lookup over a table the size of the game's (2295
// functions in four sections), the path of every call through a register.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "halden/sections.h"

namespace {

// Fills the function pointer of each record. The benchmark fetches it but does not call it.
void stand_in(std::uint8_t*, RegisterContext*) {}

struct GameSizedTable {
    std::vector<vantor::SectionFunctionRecord> lists[4];
    vantor::CodeSectionRecord records[4];
    std::vector<std::uint32_t> addresses;

    GameSizedTable() {
        const std::uint32_t roms[4] = {0x1000, 0x96CE0, 0xFDEC0, 0x126660};
        const std::uint32_t vrams[4] = {0x80000400, 0x800960E0, 0x800960E0, 0x800960E0};
        const std::uint32_t sizes[4] = {0x95CE0, 0x671E0, 0x287A0, 0xB840};
        const std::size_t counts[4] = {1261, 767, 209, 58};
        for (int s = 0; s < 4; ++s) {
            // Rounded down to whole instructions: 0x95CE0 / 1261 is 486, which becomes 484.
            std::uint32_t step = sizes[s] / static_cast<std::uint32_t>(counts[s]) & ~3u;
            for (std::size_t i = 0; i < counts[s]; ++i) {
                lists[s].push_back({stand_in, static_cast<std::uint32_t>(i) * step, step});
            }
            // The records point into the lists, so the lists must be full by now and outlive the
            // lookups.
            records[s] = {roms[s], vrams[s], sizes[s], lists[s].data(), lists[s].size(), nullptr, 0,
                          static_cast<std::size_t>(s)};
        }
        vantor::set_code_sections({records, 4, 4}, {nullptr, 0});
        vantor::reset_section_tables();
        // The range ends at ROM 0x101000. It holds sections 0 and 1 whole, so only their addresses
        // are looked up.
        vantor::load_sections(0x1000, 0x80000400, 0x100000);
        for (int s = 0; s < 2; ++s) {
            for (const auto& f : lists[s]) addresses.push_back(vrams[s] + f.offset);
        }
        // The fixed seed gives the same order for each run with the same library.
        std::shuffle(addresses.begin(), addresses.end(), std::mt19937(1));
    }
};

void BM_GetFunction(benchmark::State& state) {
    // Static, so the table is built once and outside the timed loop.
    static GameSizedTable table;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantor::get_function(table.addresses[i]));
        if (++i == table.addresses.size()) i = 0;
    }
}
BENCHMARK(BM_GetFunction);

}  // namespace
