#pragma once
// Waiting in a test for something other threads or processes bring about.
#include <chrono>
#include <functional>

namespace aesk_testing {

// Far above any real delay, even on a loaded two-core machine under a
// sanitizer: it only keeps a broken build from hanging.
inline constexpr std::chrono::milliseconds default_wait_limit{20000};

// Asks `done` until it holds, a little less often the longer it takes;
// false when it still does not hold after `limit`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = default_wait_limit);

}  // namespace aesk_testing
