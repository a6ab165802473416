// Heap allocations, counted two ways by a program that links
// aesk_testing_allocations:
// - calls of operator new made by the calling thread, so a test can show that
//   a warm path allocates nothing while other threads' allocations do not
//   disturb the count;
// - calls of malloc, calloc, realloc and free in the whole process, so a
//   benchmark counts what drivers and other libraries allocate as well.
#pragma once

#include <cstdint>

namespace aesk::testing {

// Calls of operator new on this thread since it started; a path's count is
// the difference around it.
std::uint64_t allocations_on_this_thread();

// Calls of malloc, calloc, realloc and free in the whole process since the
// program started; a loop's count is the difference around it.
std::uint64_t allocation_calls();

// False where the C library's functions cannot be replaced (sanitizer builds
// own malloc; other C libraries): allocation_calls then stays 0 and says
// nothing.
bool allocation_calls_counted();

}  // namespace aesk::testing
