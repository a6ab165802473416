#pragma once
// Naming, prioritising and pausing the calling thread.
#include <cstdint>
#include <string_view>

namespace Tarq {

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
