// The asset group's costs: a model file of 96 models relocated, walked and
// registered in place (the file already in its block: no file reads), and a
// model instance made by name and released again, for a one-part model and
// a chain of twelve parts (goal for one part: at most 1 us a pair).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "aesk_testing/bench/rdram_machine.h"
#include "assets/assets.h"
#include "assets/assets_support.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/assets.h"
#include "records/math_constants.h"
#include "veskor/threads.h"
#include "halden/sections.h"

using namespace translated::records;
using mips::addr;

namespace {

constexpr std::uint32_t index_array = 0x80540000u;
constexpr std::uint32_t names = 0x80541000u;

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(AESK_ASSET_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Machine : aesk_testing::RdramMachine {
    std::vector<std::uint8_t> file = fixture("many.mdf");
    std::uint32_t block = 0;
    std::vector<std::uint32_t> saved;

    Machine() {
        veskor::mark_game_side_thread();
        call(func_80002550, {0, 0, 0x80400000u, 0x80480000u});
        word(identity43_one, std::bit_cast<std::uint32_t>(1.0f));
        word(apply_quaternion_constants.numerator, std::bit_cast<std::uint32_t>(2.0f));
        word(apply_quaternion_constants.diagonal_one, std::bit_cast<std::uint32_t>(1.0f));
        for (std::uint32_t i = 0; i < 3; ++i) mips::sh(rdram, addr(index_array + 2 * i), i);
        call(func_8004DBE0, {});
        block = call(func_800020C0, {static_cast<std::uint32_t>(file.size()), 16});
        save_registry();
    }
    // The registry's and pool's tables, kept as the set-up left them.
    void save_registry() {
        saved.clear();
        for (std::uint32_t a = ModelRegistry::entries; a < InstancePool::used_count + 4; a += 4) saved.push_back(word(a));
    }
    void restore_registry() {
        std::uint32_t k = 0;
        for (std::uint32_t a = ModelRegistry::entries; a < InstancePool::used_count + 4; a += 4) word(a, saved[k++]);
    }
    // The file's bytes in its block as the file system leaves them.
    void place_file() {
        for (std::size_t i = 0; i < file.size(); ++i) mips::sb(rdram, addr(block + static_cast<std::uint32_t>(i)), file[i]);
    }
    void load() {
        translated::assets::LoadScope scope("many");
        scope.set_blocks({addr(block), static_cast<std::uint32_t>(file.size())}, {addr(block), static_cast<std::uint32_t>(file.size())});
        scope.set_texture_count(3);
        translated::assets::load_model_records(rdram, &ctx, "func_8004DCEC", addr(block), static_cast<std::uint32_t>(file.size()),
                                               addr(block), addr(index_array), 0, 0, 0);
    }
    std::uint32_t name(const char* text) {
        for (std::size_t i = 0; i <= std::strlen(text); ++i) mips::sb(rdram, addr(names + static_cast<std::uint32_t>(i)), static_cast<std::uint8_t>(text[i]));
        return names;
    }
};

void BM_RelocateAndRegister96Models(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        state.PauseTiming();
        m.restore_registry();
        m.place_file();
        state.ResumeTiming();
        m.load();
    }
    state.SetLabel("us per file of 96 models");
}
BENCHMARK(BM_RelocateAndRegister96Models)->Unit(benchmark::kMicrosecond);

void BM_InstancePair(benchmark::State& state, const char* model) {
    Machine m;
    m.place_file();
    m.load();
    const std::uint32_t name = m.name(model);
    for (auto _ : state) {
        const std::uint32_t instance = m.call(func_8004E714, {name});
        m.call(func_8004F000, {instance});
    }
    state.SetLabel("ns per creation and release");
}
BENCHMARK_CAPTURE(BM_InstancePair, one_part, "m07")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_InstancePair, twelve_parts, "twelve")->Unit(benchmark::kNanosecond);

}  // namespace
