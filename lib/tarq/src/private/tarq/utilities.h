#pragma once
// Small services the renderer's parts share: the monotonic clock and a
// precise sleep for frame pacing, ring buffers of frame times, UTF-8 to
// UTF-16 conversion, printf-style strings, and naming and prioritising the
// calling thread.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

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

// A ring of millisecond samples for the developer displays. Not thread-safe.
class ProfilingTimer {
public:
    explicit ProfilingTimer(std::uint32_t sampleCount);

    void reset();
    void start();
    // Adds the time since start() to the accumulated time and stops; returns
    // that time in microseconds.
    std::int64_t end();
    // Stores the accumulated time in the next slot.
    void log();
    void logValue(double value);
    // Stores the time since the previous call (plus anything accumulated) and
    // starts over; the very first call stores about 0.
    void logAndRestart();

    std::uint32_t index() const { return index_; }
    std::uint32_t size() const { return std::uint32_t(samples_.size()); }
    const double *data() const { return samples_.data(); }
    double average() const;

private:
    void store(double value);

    std::vector<double> samples_;
    std::uint32_t index_ = 0;
    double accumulated_ = 0.0;
    std::uint64_t startTime_ = 0;
};

// printf-style formatting into a string of exactly the formatted length. A
// format the C library rejects gives an empty string.
std::string formatString(const char *format, ...) __attribute__((format(printf, 1, 2)));

namespace win32 {

// The system error code of a UTF-8 sequence that has no UTF-16 form.
inline constexpr std::uint32_t ErrorNoUnicodeTranslation = 1113;

class Utf8ConversionException : public std::exception {
public:
    Utf8ConversionException(std::string message, std::uint32_t errorCode)
        : message_(std::move(message)), errorCode_(errorCode) {}
    ~Utf8ConversionException() override = default;
    const char *what() const noexcept override { return message_.c_str(); }
    std::uint32_t errorCode() const { return errorCode_; }

private:
    std::string message_;
    std::uint32_t errorCode_;
};

}  // namespace win32

// Strict UTF-8 to UTF-16: overlong forms, surrogates, code points above
// U+10FFFF, stray continuation bytes and cut-off sequences throw
// win32::Utf8ConversionException; input above 2147483647 bytes throws
// std::overflow_error.
std::u16string utf8ToWide(std::string_view utf8);

namespace Thread {

enum class Priority : std::uint32_t { Idle = 0, Lowest = 1, Low = 2, Normal = 3, High = 4, Highest = 5 };

// Names the calling thread. Names longer than the host keeps are cut at a
// character boundary; invalid UTF-8 throws as utf8ToWide does.
void setCurrentThreadName(std::string_view name);

// Idle uses the host's idle class, the others a nice value (Lowest 10, Low 5,
// Normal 0, High -5, Highest -10); an unknown index means Normal. False when
// the host refuses, as it does for raising priority without privileges.
bool setCurrentThreadPriority(Priority priority);

void sleepMilliseconds(std::uint32_t milliseconds);

}  // namespace Thread

}  // namespace Tarq
