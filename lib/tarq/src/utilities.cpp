#include "tarq/utilities.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <thread>

#include <hostos/thread.h>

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

ProfilingTimer::ProfilingTimer(std::uint32_t sampleCount) : samples_(sampleCount, 0.0) {}

void ProfilingTimer::reset() { accumulated_ = 0.0; }

void ProfilingTimer::start() { startTime_ = Timer::current(); }

std::int64_t ProfilingTimer::end() {
    const std::int64_t d = Timer::deltaMicroseconds(startTime_, Timer::current());
    accumulated_ += double(d) / 1000.0;
    startTime_ = 0;
    return d;
}

void ProfilingTimer::store(double value) {
    // A timer made without samples has no slot to write.
    if (samples_.empty()) {
        return;
    }
    samples_[index_] = value;
    index_ = (index_ + 1) % std::uint32_t(samples_.size());
}

void ProfilingTimer::log() { store(accumulated_); }

void ProfilingTimer::logValue(double value) { store(value); }

void ProfilingTimer::logAndRestart() {
    if (startTime_ == 0) {
        accumulated_ = 0.0;
        startTime_ = Timer::current();
    }
    const std::uint64_t now = Timer::current();
    store(double(Timer::deltaMicroseconds(startTime_, now)) / 1000.0 + accumulated_);
    accumulated_ = 0.0;
    startTime_ = now;
}

double ProfilingTimer::average() const {
    if (samples_.empty()) {
        return 0.0;
    }
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / double(samples_.size());
}

namespace {

[[noreturn]] void throwInvalidUtf8() {
    throw win32::Utf8ConversionException("Invalid UTF-8 sequence found in input string.",
                                         win32::ErrorNoUnicodeTranslation);
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string formatString(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string result;
    if (length > 0) {
        // One more for the terminator vsnprintf always writes.
        result.resize(size_t(length) + 1);
        vsnprintf(result.data(), result.size(), format, arguments);
        result.resize(size_t(length));
    }
    va_end(arguments);
    return result;
}

std::u16string utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    if (utf8.size() > std::size_t(INT_MAX)) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }
    std::u16string wide;
    wide.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            wide.push_back(char16_t(lead));
            i++;
            continue;
        }
        std::size_t length;
        char32_t code;
        char32_t smallest;
        // C0 and C1 could only start overlong two-byte forms, F5 and above
        // only code points beyond U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            throwInvalidUtf8();
        }
        if (n - i < length) {
            throwInvalidUtf8();
        }
        for (std::size_t k = 1; k < length; k++) {
            const unsigned char byte = static_cast<unsigned char>(utf8[i + k]);
            if (!isContinuation(byte)) {
                throwInvalidUtf8();
            }
            code = (code << 6) | (byte & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            throwInvalidUtf8();
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            wide.push_back(char16_t(0xD800 + (code >> 10)));
            wide.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            wide.push_back(char16_t(code));
        }
        i += length;
    }
    return wide;
}

namespace Thread {

void setCurrentThreadName(std::string_view name) {
    utf8ToWide(name);
    // The host keeps a few bytes only; a cut inside a character would leave
    // an invalid name behind.
    std::size_t cut = std::min(name.size(), hostos::max_thread_name_length);
    while (cut > 0 && cut < name.size() && isContinuation(static_cast<unsigned char>(name[cut]))) {
        cut--;
    }
    hostos::set_current_thread_name(name.substr(0, cut));
}

bool setCurrentThreadPriority(Priority priority) {
    switch (priority) {
    case Priority::Idle:
        return hostos::set_current_thread_idle_class();
    case Priority::Lowest:
        return hostos::set_current_thread_nice(10);
    case Priority::Low:
        return hostos::set_current_thread_nice(5);
    case Priority::High:
        return hostos::set_current_thread_nice(-5);
    case Priority::Highest:
        return hostos::set_current_thread_nice(-10);
    case Priority::Normal:
    default:
        return hostos::set_current_thread_nice(0);
    }
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace Thread

}  // namespace Tarq
