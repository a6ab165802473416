// Frame pacing: how far past a 60 Hz frame deadline the precise sleep
// returns, and how much processor time a frame's wait costs.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "tarq/timer.h"


// Waits for 120 frame deadlines one after another, records how late each wait returned, and
// reports the median and 99th percentile. Processor time is taken over the whole loop and divided
// by the number of waits.
static void BM_PreciseSleepUntilFrame(benchmark::State &state) {
    constexpr std::uint64_t FrameNanoseconds = 16666667;
    std::vector<double> overshootMicroseconds;
    const std::clock_t cpuStart = std::clock();
    std::uint64_t target = Tarq::Timer::current() + FrameNanoseconds;
    for (auto _ : state) {
        Tarq::Timer::preciseSleepUntil(target);
        const std::uint64_t now = Tarq::Timer::current();
        overshootMicroseconds.push_back(double(now - target) / 1000.0);
        // The next deadline counts from the actual return, so one late wake-up does not shorten
        // the following wait.
        target = now + FrameNanoseconds;
    }
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::sort(overshootMicroseconds.begin(), overshootMicroseconds.end());
    const auto quantile = [&](double q) {
        // The rank is rounded down: with 120 sorted samples, 0.50 picks index 59 and 0.99 index
        // 117.
        return overshootMicroseconds[std::size_t(q * double(overshootMicroseconds.size() - 1))];
    };
    state.counters["overshoot_p50_us"] = quantile(0.50);
    state.counters["overshoot_p99_us"] = quantile(0.99);
    state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / double(overshootMicroseconds.size());
}
BENCHMARK(BM_PreciseSleepUntilFrame)->Iterations(120)->UseRealTime();
