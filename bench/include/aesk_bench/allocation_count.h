// Heap allocations of a measured loop. A program that links this library
// replaces malloc, calloc, realloc and free with counting forwarders to the
// C library's own, so allocations inside drivers and other libraries count
// as well as those through operator new.
#pragma once

#include <cstdint>

namespace aesk_bench {

// Calls of malloc, calloc, realloc and free in the whole process since the
// program started; a loop's count is the difference around it.
std::uint64_t allocation_calls();

// False where the replacement cannot be made (sanitizer builds own malloc):
// the count then stays 0 and says nothing.
bool allocation_calls_counted();

}  // namespace aesk_bench
