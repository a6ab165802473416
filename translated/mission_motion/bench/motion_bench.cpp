// The motion's per-frame cost where it is smallest: the dispatcher of an
// object that does not move by itself (ns per call), and the speed query and
// the flag update the handlers call every frame.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/translated/code_binder.h"
#include "aesk_testing/translated/task_machine.h"
#include "mission_motion/mission_motion.h"
#include "records/addresses.h"
#include "records/mission_motion.h"
#include "records/mission_objects.h"

using namespace translated::records;
using B = MissionObjectBlock;

namespace {

struct Overlay {
    translated::testing::CodeBinder binder{{}};
    Overlay() {
        binder.install();
        binder.bind_overlay(missions_overlay);
    }
};

struct Machine : Overlay, translated::testing::TaskMachine {
    static constexpr std::uint32_t block = 0x80600000u;
    explicit Machine(std::uint32_t mode) {
        for (std::uint32_t at = 0; at < B::size; at += 4) word(block + at, 0);
        mips::sb(rdram, mips::addr(block + B::motion_mode), mode);
        word(block + B::motion_block + PathMotion::speed, std::bit_cast<std::uint32_t>(12.0f));
    }
};

void BM_DispatcherOfAnObjectAtRest(benchmark::State& state) {
    Machine m(MotionMode::none);
    const std::uint32_t step = std::bit_cast<std::uint32_t>(1.0f / 60);
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB59C, {Machine::block, step}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatcherOfAnObjectAtRest);

void BM_SpeedOfAPathFollower(benchmark::State& state) {
    Machine m(MotionMode::path);
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB774, {Machine::block}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeedOfAPathFollower);

void BM_FlagUpdate(benchmark::State& state) {
    Machine m(MotionMode::path);
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl0_func_800EB67C, {Machine::block, 0x04, 0x10}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlagUpdate);

}  // namespace

