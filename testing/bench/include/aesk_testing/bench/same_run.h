// A figure beside its reference, measured in the same run: each benchmark
// iteration times one round of the measured path and one of the reference,
// alternately, so both see the same machine state (frequency, cache, other
// load). The counters give each one's median rate over the rounds and their
// ratio, figure / reference.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace aesk_bench {

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// Seconds that `round` takes.
template <typename Round>
double time_round(Round&& round) {
    auto start = std::chrono::steady_clock::now();
    round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `work` units per round of each (bytes, hand-overs, ...); counters
// `<name>`, `<name>_reference` (units per second) and `ratio`.
template <typename Figure, typename Reference>
void compare_with_reference(benchmark::State& state, const std::string& name, double work, Figure&& figure,
                            Reference&& reference) {
    std::vector<double> figures, references;
    for (auto _ : state) {
        figures.push_back(work / time_round(figure));
        references.push_back(work / time_round(reference));
    }
    double f = median(figures), r = median(references);
    state.counters[name] = f;
    state.counters[name + "_reference"] = r;
    state.counters["ratio"] = r > 0.0 ? f / r : 0.0;
}

}  // namespace aesk_bench
