// Linking cost of generated code (finish plus patching a mod with 10,000 call
// sites) and the cost of one call through a patched import and through a bound
// thunk, beside a plain call of the same host function.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "N64Vantor/live_generator.h"

namespace {

using namespace N64Vantor;

constexpr std::size_t kFunctions = 100;
constexpr std::size_t kCallsPerFunction = 100;

[[gnu::noinline]] void noop(std::uint8_t*, RegisterContext* ctx) { benchmark::DoNotOptimize(ctx); }
[[gnu::noinline]] void noop_bound(std::uint8_t*, RegisterContext* ctx, std::uint64_t value) {
    benchmark::DoNotOptimize(ctx);
    benchmark::DoNotOptimize(value);
}

void BM_FinishAndPatch10000Sites(benchmark::State& state) {
    Context mod;
    std::uint64_t sites = 0;
    for (auto _ : state) {
        state.PauseTiming();  // emission is the translator's cost, not linking's
        LiveGenerator g(kFunctions, LiveGeneratorInputs{});
        for (std::size_t f = 0; f < kFunctions; ++f) {
            g.function_start("f", f);
            for (std::size_t c = 0; c < kCallsPerFunction; ++c) {
                g.call_reference_symbol(mod, SectionImport, (f * kCallsPerFunction + c) % 250, 0);
            }
            g.function_return(mod, f);
            g.function_end();
        }
        state.ResumeTiming();
        LiveGeneratorOutput out = g.finish();
        for (std::size_t i = 0; i < 250; ++i) {
            out.populate_import_symbol_jumps(i, &noop);
        }
        sites = out.import_patch_sites.size();
    }
    // Each site is one 8-byte write of its target.
    state.counters["sites"] = static_cast<double>(sites);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sites));
}
BENCHMARK(BM_FinishAndPatch10000Sites)->Unit(benchmark::kMillisecond);

// One generated function making kCallsPerFunction calls through import 0.
LiveGeneratorOutput caller_of_import() {
    Context mod;
    LiveGenerator g(1, LiveGeneratorInputs{});
    g.function_start("caller", 0);
    for (std::size_t c = 0; c < kCallsPerFunction; ++c) {
        g.call_reference_symbol(mod, SectionImport, 0, 0);
    }
    g.function_return(mod, 0);
    g.function_end();
    return g.finish();
}

void run_calls(benchmark::State& state, GeneratedFunction* target) {
    LiveGeneratorOutput out = caller_of_import();
    out.populate_import_symbol_jumps(0, target);
    std::uint8_t rdram[16] = {};
    RegisterContext ctx{};
    for (auto _ : state) {
        out.entry_points[0](rdram, &ctx);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCallsPerFunction));
}

void BM_CallThroughPatchedImport(benchmark::State& state) { run_calls(state, &noop); }
BENCHMARK(BM_CallThroughPatchedImport);

void BM_CallThroughBoundThunk(benchmark::State& state) {
    BoundThunk thunk = make_bound_thunk(&noop_bound, 7);
    run_calls(state, thunk.entry);
    free_bound_thunk(thunk);
}
BENCHMARK(BM_CallThroughBoundThunk);

void BM_PlainCall(benchmark::State& state) {
    GeneratedFunction* volatile target = &noop;
    std::uint8_t rdram[16] = {};
    RegisterContext ctx{};
    for (auto _ : state) {
        for (std::size_t c = 0; c < kCallsPerFunction; ++c) {
            target(rdram, &ctx);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCallsPerFunction));
}
BENCHMARK(BM_PlainCall);

}  // namespace
