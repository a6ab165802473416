#include "hostos/clock.h"

#include <cerrno>
#include <ctime>

namespace hostos {

std::uint64_t perf_counter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t perf_frequency() {
    return 1000000000ull;
}

void sleep_ns(std::uint64_t nanoseconds) {
    timespec ts{static_cast<time_t>(nanoseconds / 1000000000ull), static_cast<long>(nanoseconds % 1000000000ull)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void sleep_ms(std::uint32_t milliseconds) {
    sleep_ns(static_cast<std::uint64_t>(milliseconds) * 1000000ull);
}

namespace {

double cpu_seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

double process_cpu_seconds() {
    return cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double thread_cpu_seconds() {
    return cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
}

void raise_timer_resolution() {}

}  // namespace hostos
