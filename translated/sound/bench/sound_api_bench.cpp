// Costs of the sound API's locked entry points with the audio running: the
// test of the initialised byte, the lock taken and given back on this game
// thread, and the engine call between: an effect start that finds no
// effect, a release of a handle no voice holds, a level A fade of one bus.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

#include "sound/bench/sound_bench_machine.h"
#include "sound/sound_api.h"

using namespace translated::records;

namespace {

void sound_api_locked_entry(benchmark::State& state, GeneratedFunction* entry, std::initializer_list<std::uint32_t> args) {
    sound_bench::SoundMachine s;
    mips::sb(s.m.rdram, mips::addr(AudioDriver::initialised), 1);
    std::uint32_t answers = 0;
    for (auto _ : state) answers += s.call(entry, args);
    benchmark::DoNotOptimize(answers);
    if (mips::load_u32(s.m.rdram, mips::addr(AudioDriver::lock_nesting)) != 0) state.SkipWithError("the lock is still held");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(sound_api_locked_entry, effect_start_without_effect, func_8008DB88, {9, 100, 64});
BENCHMARK_CAPTURE(sound_api_locked_entry, release_of_no_voice, func_8008DC34, {12345});
BENCHMARK_CAPTURE(sound_api_locked_entry, fade_of_one_bus, func_8008D91C, {0x40, 100, 5});

}  // namespace
