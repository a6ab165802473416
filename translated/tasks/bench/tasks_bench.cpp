// The task system's hot paths: the per-frame message passes over a mission's
// lists, and data-block allocation and release.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "aesk_testing/translated/task_machine.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using translated::testing::TaskMachine;
constexpr std::uint32_t handler_vram = TaskMachine::handler_vram;
constexpr std::uint32_t time_step = 0x80600000u;

// 192 live tasks in 32 lists of six, a step pass and a draw pass over every
// list per frame, as a mission's frame loop sends them; the time is a
// frame's (goal: 30 us), the counter a delivered message's.
void BM_FrameOfMessagePasses(benchmark::State& state) {
    TaskMachine m;
    std::vector<std::uint32_t> heads;
    for (int list = 0; list < 32; ++list) {
        const std::uint32_t first = m.call(func_800373BC, {handler_vram, 0, 0, static_cast<std::uint32_t>(list % 8)});
        const std::uint32_t head = m.call(func_80037558, {0, first});
        for (int i = 1; i < 6; ++i) {
            const std::uint32_t t = m.call(func_800373BC, {handler_vram, 0, static_cast<std::uint32_t>(i & 1), static_cast<std::uint32_t>(i)});
            m.call(func_80035A54, {head, m.call(func_8003750C, {t})});
        }
        heads.push_back(head);
    }
    for (auto _ : state) {
        for (std::uint32_t head : heads) m.call(func_80035CAC, {head, task_msg_step, time_step});
        for (std::uint32_t head : heads) m.call(func_80035CAC, {head, task_msg_draw, time_step});
    }
    state.counters["ns_per_message"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * 192,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfMessagePasses);

// Random allocation and release of 128- and 256-byte blocks over records
// that are not tasks, so only the pools' work is timed.
void BM_DataBlockAllocateAndRelease(benchmark::State& state) {
    TaskMachine m;
    const std::uint32_t storage = m.word(GameTaskGlobals::records);
    std::vector<std::uint32_t> records, held;
    for (std::uint32_t i = 0; i < GameTaskRecord::count; ++i) {
        const std::uint32_t r = storage + GameTaskRecord::size * i;
        mips::sh(m.rdram, mips::addr(r + GameTaskRecord::flags), i & 1);
        records.push_back(r);
    }
    std::mt19937 rng(81);
    std::vector<bool> holds(records.size(), false);
    std::int64_t operations = 0;
    for (auto _ : state) {
        const std::uint32_t i = rng() % records.size();
        if (holds[i]) {
            m.call(func_80035FE0, {records[i]});
            // The release clears the pool bit; the record keeps its pool.
            mips::sh(m.rdram, mips::addr(records[i] + GameTaskRecord::flags), i & 1);
        } else {
            m.call(func_80035E1C, {records[i]});
        }
        holds[i] = !holds[i];
        ++operations;
    }
    state.counters["operations_per_s"] = benchmark::Counter(static_cast<double>(operations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DataBlockAllocateAndRelease);

}  // namespace

BENCHMARK_MAIN();
