// Allocations through operator new made by the calling thread. A test that
// links aesk_testing_allocations replaces the global operator new with a
// counting forwarder to malloc, so it can show that a warm path allocates
// nothing; other threads' allocations do not disturb the count.
#pragma once

#include <cstdint>

namespace aesk::testing {

// Calls of operator new on this thread since it started; a path's count is
// the difference around it.
std::uint64_t allocations_on_this_thread();

}  // namespace aesk::testing
