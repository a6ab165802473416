/*
 * Reads the host's monotonic and processor-time clocks, sleeps for given durations, and lists
 * processor time per thread from /proc/self/task. Clock readings and sleeps are carried in integer
 * nanoseconds, while processor times come out as seconds in a double. Nothing here keeps state
 * between calls.
 */
#include "hostos/clock.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hostos {

// Setting the wall clock does not make this jump, so the difference of two readings, divided by
// perf_frequency(), is elapsed seconds.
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
    // An interrupted nanosleep stores the time still left in ts, so the retry sleeps only the
    // rest; another error ends the loop.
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

std::vector<ThreadCpuTime> process_thread_cpu_seconds() {
    std::vector<ThreadCpuTime> out;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ThreadCpuTime thread;
        std::ifstream comm(task.path() / "comm");
        if (!std::getline(comm, thread.name)) continue;  // it ended meanwhile
        // The scheduler's own count, in nanoseconds; the tick counts of
        // "stat" are a hundredth of a second coarse.
        std::ifstream schedstat(task.path() / "schedstat");
        std::uint64_t on_cpu_ns = 0;
        if (schedstat >> on_cpu_ns) {
            thread.seconds = static_cast<double>(on_cpu_ns) * 1e-9;
        } else {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // Fields 14 and 15 (user and system ticks) follow the name,
            // which ends at the last ')'.
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            std::string field;
            std::uint64_t user = 0, system = 0;
            // The cut text starts at field 3, so eleven reads (k = 3 to 13) leave the user ticks
            // next. At 100 ticks per second, 250 user and 50 system ticks give 3.0 seconds.
            for (int k = 3; k < 14 && fields >> field; ++k) {
            }
            if (!(fields >> user >> system)) continue;
            thread.seconds = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        out.push_back(std::move(thread));
    }
    return out;
}

void raise_timer_resolution() {}

}  // namespace hostos
