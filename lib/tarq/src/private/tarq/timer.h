#pragma once
// The renderer's clock and sleeps for frame pacing: nanoseconds of the
// monotonic steady clock, and a precise sleep that learns, per thread, how
// far a short sleep overshoots.
#include <cstdint>

namespace Tarq {

namespace Timer {

// Nanoseconds of the monotonic steady clock.
std::uint64_t current();

// (later - earlier) / 1000, truncated; negative when `later` is earlier.
std::int64_t deltaMicroseconds(std::uint64_t earlier, std::uint64_t later);

// Stores current() into `out`, for timing a stretch of work.
void now(std::uint64_t &out);

// Microseconds from `since` (a value of current()) to now.
std::int64_t elapsedMicroseconds(std::uint64_t since);

// Sleeps in short steps while the remaining time exceeds the calling thread's
// learned sleep overshoot, then spins until `target` (nanoseconds of
// current()). A target in the past returns at once.
void preciseSleepUntil(std::uint64_t target);

// Sleeps at least `nanoseconds`; a non-positive value returns at once.
void sleepFor(std::int64_t nanoseconds);

// What preciseSleepUntil has learned on the calling thread about how long a
// short sleep really takes (seconds; running mean and squared deviations of
// the sleeps under 2 ms).
struct SleepStatistics {
    double estimate = 0.0001;
    double mean = 0.0001;
    double m2 = 0.0;
    std::uint64_t count = 1;
};
SleepStatistics sleepStatistics();

}  // namespace Timer

}  // namespace Tarq
