#pragma once
// A named service thread that has no work yet: it waits until it is stopped.
// The renderer's later parts give these threads their work; until then the
// thread still exists under its name and priority, and its owner still stops
// and joins it.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "tarq/utilities.h"

namespace Tarq {

class ParkedThread {
public:
    explicit ParkedThread(std::string name, std::optional<Thread::Priority> priority = std::nullopt)
        : thread([this, name = std::move(name), priority](std::stop_token stop) {
              Thread::setCurrentThreadName(name);
              if (priority) {
                  Thread::setCurrentThreadPriority(*priority);
              }
              std::unique_lock lock(mutex);
              wake.wait(lock, stop, [] { return false; });
          }) {}

    // Requests the stop and joins.
    ~ParkedThread() = default;
    ParkedThread(const ParkedThread &) = delete;
    ParkedThread &operator=(const ParkedThread &) = delete;

private:
    // Declared before the thread, so they outlive it.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::jthread thread;
};

} // namespace Tarq
