// A block's creation and release with 100 blocks live (goal: below 1 us
// each), an object's removal from the mission, and a hit of the named
// data-file cache (ns each).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/task_machine.h"
#include "mission_objects/bench/overlay_machine.h"
#include "mission_objects/mission_objects.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/mission_objects.h"

using namespace translated::records;

namespace {

// Times three operations, each on a fresh Machine: block creation with release, object removal and
// a file cache hit. Overlay is the first base, so its code table is in place before TaskMachine is
// built. The constructor then empties both page lists of the pool, makes the one task that owns
// the blocks and points the group's two counters at adjacent words.
struct Machine : mission_objects_bench::Overlay, translated::testing::TaskMachine {
    static constexpr std::uint32_t slots = 0x80600000u, group = 0x80601000u, counters = 0x80601100u;
    static constexpr std::uint32_t spawn = 0x80602000u;
    std::uint32_t owner = 0;
    Machine() {
        word(ObjectBlockPool::open_pages, 0);
        word(ObjectBlockPool::full_pages, 0);
        owner = call(func_800373BC, {handler_vram, 0, 0, 5});
        word(group + ObjectGroupRecord::live_counter, counters);
        word(group + ObjectGroupRecord::kill_counter, counters + 4);
    }
    std::uint32_t record() { return call(func_8003750C, {owner}); }
    void make(std::uint32_t slot, std::uint32_t payload) {
        call(ovl0_func_800DE048, {slot, payload, record(), 0}, {group});
    }
};

void BM_BlockCreationAndReleaseWith100Live(benchmark::State& state) {
    Machine m;
    const std::uint32_t task = m.record();
    // The live blocks cycle through payloads of 0, 100 and 200 bytes and belong to no group; their
    // slot words lie 4 bytes apart.
    for (std::uint32_t i = 0; i < 100; ++i) m.call(ovl0_func_800DE048, {Machine::slots + 4 * i, (i % 3) * 100, task, 0}, {0});
    const std::uint32_t slot = Machine::slots + 4 * 100;
    for (auto _ : state) {
        // The release undoes the creation within the same iteration, so one item is the pair and
        // each round starts with the same 100 live blocks.
        m.call(ovl0_func_800DE048, {slot, 64, task, 0}, {Machine::group});
        m.call(ovl0_func_800DE144, {slot});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockCreationAndReleaseWith100Live);

void BM_RemovalOfAGroupMember(benchmark::State& state) {
    Machine m;
    m.make(Machine::slots, 0);
    const std::uint32_t block = m.word(Machine::slots);
    m.word(Machine::spawn + LevelObjectRecord::spawn_hp_max, LevelObjectRecord::named_word_value);
    for (auto _ : state) {
        // One block, made before the timing starts, serves every iteration; the arguments ask for
        // a destroyed object, no kept position and no score words.
        m.call(ovl0_func_800E3968, {block, 1, Machine::spawn, 0}, {0});
        benchmark::DoNotOptimize(m.word(Machine::counters));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemovalOfAGroupMember);

void BM_CacheHitOnTheLastEntry(benchmark::State& state) {
    Machine m;
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
        // A data word other than 0 marks the entry as taken; the lookup passes over entries
        // holding 0 without comparing names.
        m.word(DataFileCache::at(i) + DataFileCache::data, 0x80300000u + 0x100u * i);
        const std::string name = "objs/file" + std::to_string(i) + ".dat";
        for (std::uint32_t k = 0; k <= name.size(); ++k)
            mips::sb(m.rdram, mips::addr(DataFileCache::at(i) + DataFileCache::name + k), k < name.size() ? name[k] : 0);
    }
    const std::string wanted = "objs/file15.dat";
    for (std::uint32_t k = 0; k <= wanted.size(); ++k)
        mips::sb(m.rdram, mips::addr(Machine::spawn + k), k < wanted.size() ? wanted[k] : 0);
    // The names agree for at least nine characters, so earlier entries are near misses; the match
    // returns 0x80300F00 before any storing or loading.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EBA00, {Machine::spawn}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHitOnTheLastEntry);

}  // namespace
