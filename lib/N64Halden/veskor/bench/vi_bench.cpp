// VI pacing: the spread of tick-to-tick intervals of the VI Thread and the
// processor time it takes per second of running.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hostos/clock.h"
#include "halden/games.h"
#include "halden/rdram.h"
#include "veskor/callbacks.h"
#include "veskor/vi.h"

namespace {

// Runs the VI Thread for three seconds, records a timestamp at each tick, and reports the sorted
// gaps and the processor time as counters. The timestamps sit at namespace scope because
// after_vi_tick is a plain function pointer, so its lambda can capture nothing.
std::vector<std::uint64_t> tick_times;

void BM_ViPacing(benchmark::State& state) {
    std::uint8_t* rdram = vantor::reserve_rdram();
    tick_times.reserve(1000);
    veskor::EventsCallbacks events;
    events.after_vi_tick = [] { tick_times.push_back(hostos::perf_counter()); };
    veskor::store_events_callbacks(events);
    rusage before{}, after{};
    for (auto _ : state) {
        // RUSAGE_SELF covers every thread of the process, not the VI Thread alone.
        getrusage(RUSAGE_SELF, &before);
        veskor::start_vi_thread(rdram);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        vantor::request_exit();
        veskor::join_vi_thread();
        getrusage(RUSAGE_SELF, &after);
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < tick_times.size(); ++i) {
        intervals.push_back(static_cast<double>(tick_times[i] - tick_times[i - 1]) / 1e6);
    }
    std::sort(intervals.begin(), intervals.end());
    // Truncates to a lower rank without interpolating: with 180 intervals, 0.99 * 179 = 177.21
    // picks index 177. Fewer than two ticks give no interval, hence 0.
    auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[static_cast<std::size_t>(q * (intervals.size() - 1))]; };
    auto cpu_us = [](const rusage& r) { return r.ru_utime.tv_sec * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_sec * 1e6 + r.ru_stime.tv_usec; };
    state.counters["interval_p50_ms"] = at(0.5);
    state.counters["interval_p99_ms"] = at(0.99);
    state.counters["ticks"] = static_cast<double>(tick_times.size());
    // The 3.0 must match the sleep above: 150000 us used gives 50 ms per second.
    state.counters["cpu_ms_per_s"] = (cpu_us(after) - cpu_us(before)) / 1000.0 / 3.0;
    vantor::release_rdram(rdram);
}
// One iteration only: a second would append to the same tick_times and count the pause between
// runs as an interval.
BENCHMARK(BM_ViPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
