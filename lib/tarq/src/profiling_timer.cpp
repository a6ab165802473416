/*
 * Measures spans in milliseconds and keeps the latest results in a fixed-size ring for averaging.
 * end() adds each span since start() to a running total, which log() stores without clearing, so
 * reset() has to begin a new one. logAndRestart() stores and clears in one step, and treats a zero
 * start time as a timer that is not running.
 */
#include "tarq/profiling_timer.h"

#include <numeric>

#include "tarq/timer.h"

namespace Tarq {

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
    // Slots not yet written still count as 0.0: one 8.0 in a ring of 4 averages 2.0.
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / double(samples_.size());
}

}  // namespace Tarq
