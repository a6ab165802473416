#pragma once
// Frame-time rings for the developer displays.
#include <cstdint>
#include <vector>

namespace Tarq {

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

}  // namespace Tarq
