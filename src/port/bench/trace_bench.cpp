// The cost the call trace adds to every translated function, per call, in
// each mode: 0 (off, the goal is under 1 ns), 1 (counting) and 2 (the ring),
// beside a call of a function without the prologue.
#include <benchmark/benchmark.h>

#include "port/runtime_hooks.h"
#include "port/trace.h"
#include "halden/translated.h"

namespace {

// A translated function's entry as the prologue starts it.
[[gnu::noinline]] void traced_function(benchmark::State&) { mips::prologue("func_800075F4"); }

// The same call with no prologue, the reference in the same run: what mode 0
// adds is the difference.
[[gnu::noinline]] void untraced_function(benchmark::State& state) { benchmark::DoNotOptimize(&state); }

void BM_TracedCall(benchmark::State& state) {
    tollan64::install_runtime_hooks();
    tollan64::function_trace_mode = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        traced_function(state);
        benchmark::ClobberMemory();
    }
    tollan64::function_trace_mode = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TracedCall)->Arg(0)->Arg(1)->Arg(2);

void BM_UntracedCall(benchmark::State& state) {
    for (auto _ : state) {
        untraced_function(state);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UntracedCall);

}  // namespace
