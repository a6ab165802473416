#include "aesk_testing/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::uint64_t thread_allocations = 0;
}  // namespace

void *operator new(std::size_t size) {
    ++thread_allocations;
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace aesk::testing {

std::uint64_t allocations_on_this_thread() { return thread_allocations; }

}  // namespace aesk::testing
