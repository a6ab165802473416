// A level load's share of spawning: 200 placed records made into tasks
// through the kind table (goal: under 1 ms for all of them), and the spawn
// condition the object-grid walker asks of each record (goal: under 1 us).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/task_machine.h"
#include "level_objects/level_objects.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using translated::testing::TaskMachine;
// The 200 records lie 0x100 bytes apart, so the area runs from 0x80600000 up to 0x8060C800; a
// stride shorter than the record would let neighbours overwrite each other.
constexpr std::uint32_t records_area = 0x80600000u;
constexpr std::uint32_t record_stride = 0x100;
constexpr std::uint32_t record_count = 200;

// Every kind's handler answers at once.
void bind_trivial_handlers() {
    // Kinds up to 90 take in each entry of kind_spawn and its plain default. Kinds that share a
    // handler simply bind the same address again.
    for (std::uint32_t k = 0; k <= 90; ++k) {
        vantor::bind_function_address(translated::level_objects::kind_spawn(k).handler, TaskMachine::trivial_handler);
    }
}

std::vector<std::uint32_t> place_records(TaskMachine& m) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < record_count; ++i) {
        const std::uint32_t R = records_area + record_stride * i;
        for (std::uint32_t o = 0; o < record_stride; o += 4) m.word(R + o, 0);
        // Kinds run from 12 to 82 and start over: record 70 is of kind 82, record 71 of kind 12.
        // This is the range in which func_8005A248 may look at conditions.
        mips::sh(m.rdram, mips::addr(R + LevelRecord::kind), 12 + i % 71);
        mips::sh(m.rdram, mips::addr(R + LevelRecord::task), no_task);
        mips::sw(m.rdram, mips::addr(R + LevelObjectRecord::byte_condition), 1 + i % 128);
        // Variable numbers start at 1. The factor 7 pairs the byte variables with other word
        // variables: record 1 asks byte 2 and word 8.
        mips::sw(m.rdram, mips::addr(R + LevelObjectRecord::word_condition), 1 + (i * 7) % 128);
        mips::sw(m.rdram, mips::addr(R + LevelObjectRecord::threshold), i);
        out.push_back(R);
    }
    return out;
}

void BM_SpawnTwoHundredRecords(benchmark::State& state) {
    TaskMachine m;
    bind_trivial_handlers();
    const std::vector<std::uint32_t> records = place_records(m);
    std::vector<std::uint32_t> made;
    made.reserve(record_count);
    for (auto _ : state) {
        made.clear();
        for (std::uint32_t R : records) made.push_back(m.call(func_80059DD4, {R}));
        // Clearing up is not timed. The handles made are given back and the records' task fields,
        // which the spawner filled, return to no_task, so each round starts from the same records.
        state.PauseTiming();
        for (std::uint32_t h : made) {
            if (h != no_task) m.call(func_80036144, {h});
        }
        for (std::uint32_t R : records) mips::sh(m.rdram, mips::addr(R + LevelRecord::task), no_task);
        state.ResumeTiming();
    }
    // An inverted rate is time per iteration, and one iteration spawns all 200 records.
    state.counters["per_200_records"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpawnTwoHundredRecords);

void BM_SpawnCondition(benchmark::State& state) {
    TaskMachine m;
    const std::vector<std::uint32_t> records = place_records(m);
    for (std::uint32_t i = 1; i <= MissionVariables::count; ++i) {
        // Odd byte variables hold 1 and even ones 0, while word variable i holds i, so the records
        // do not all meet the same values.
        mips::sb(m.rdram, mips::addr(MissionVariables::byte_at(i)), i & 1);
        mips::sw(m.rdram, mips::addr(MissionVariables::word_at(i)), i);
    }
    std::int64_t asked = 0;
    for (auto _ : state) {
        for (std::uint32_t R : records) benchmark::DoNotOptimize(m.call(func_8005A248, {R}));
        asked += record_count;
    }
    // Counts single questions: 10 iterations make 2000, and the inverted rate is the time of one.
    state.counters["per_condition"] = benchmark::Counter(static_cast<double>(asked),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpawnCondition);

}  // namespace

BENCHMARK_MAIN();
