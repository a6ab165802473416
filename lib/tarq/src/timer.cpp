#include "tarq/timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace Tarq {

namespace Timer {

namespace {

// Requested length of one sleep step; the overshoot of each step is learned.
constexpr std::int64_t SleepStepNanoseconds = 100000;
// Sleeps this long or longer were disturbed (preemption, suspend) and would
// spoil the estimate.
constexpr double LearnedSleepLimitSeconds = 0.002;

thread_local SleepStatistics statistics;

void learn(double observed) {
    SleepStatistics &s = statistics;
    s.count += 1;
    const double delta = observed - s.mean;
    s.mean += delta / double(s.count);
    s.m2 += delta * (observed - s.mean);
    s.estimate = s.mean + 2.0 * std::sqrt(s.m2 / double(s.count - 1));
}

}  // namespace

std::uint64_t current() {
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::int64_t deltaMicroseconds(std::uint64_t earlier, std::uint64_t later) {
    return std::int64_t(later - earlier) / 1000;
}

void now(std::uint64_t &out) { out = current(); }

std::int64_t elapsedMicroseconds(std::uint64_t since) { return deltaMicroseconds(since, current()); }

void preciseSleepUntil(std::uint64_t target) {
    std::uint64_t now = current();
    if (target < now) {
        return;
    }
    double seconds = double(target - now) / 1e9;
    std::uint64_t start = now;
    while (seconds > statistics.estimate) {
        sleepFor(SleepStepNanoseconds);
        now = current();
        const double observed = double(now - start) / 1e9;
        start = now;
        seconds -= observed;
        if (observed < LearnedSleepLimitSeconds) {
            learn(observed);
        }
    }
    while (current() < target) {
    }
}

void sleepFor(std::int64_t nanoseconds) {
    const std::uint64_t now = current();
    if (nanoseconds <= 0) {
        return;
    }
    const std::uint64_t wanted = std::uint64_t(nanoseconds);
    const std::uint64_t deadline =
        wanted > std::numeric_limits<std::uint64_t>::max() - now ? std::numeric_limits<std::uint64_t>::max() : now + wanted;
    // The host's sleep has nanosecond requests, so the remaining time is asked
    // for whole; the loop covers early wake-ups.
    for (std::uint64_t t = now; t < deadline; t = current()) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::int64_t(
            std::min<std::uint64_t>(deadline - t, std::uint64_t(std::numeric_limits<std::int64_t>::max())))));
    }
}

SleepStatistics sleepStatistics() { return statistics; }

}  // namespace Timer

}  // namespace Tarq
