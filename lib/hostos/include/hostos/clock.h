#pragma once
// The host's monotonic performance counter, sleeping, and the CPU time
// spent by the process and by the calling thread.
#include <cstdint>
#include <string>
#include <vector>

namespace hostos {

// Monotonic counter in ticks of perf_frequency() per second.
std::uint64_t perf_counter();

// Ticks of perf_counter() per second (1 000 000 000 here).
std::uint64_t perf_frequency();

void sleep_ms(std::uint32_t milliseconds);
void sleep_ns(std::uint64_t nanoseconds);

// CPU seconds used so far by the whole process, and by the calling thread.
double process_cpu_seconds();
double thread_cpu_seconds();

// The CPU seconds each live thread of the process has used so far, with its
// name: what a measurement of one part of the process adds up.
struct ThreadCpuTime {
    std::string name;
    double seconds = 0;
};
std::vector<ThreadCpuTime> process_thread_cpu_seconds();

// Asks for 1 ms timer resolution; the host's sleeps are already that fine.
void raise_timer_resolution();

}  // namespace hostos
