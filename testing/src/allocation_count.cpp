#include "aesk_testing/allocation_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define AESK_COUNT_C_ALLOCATIONS 1
#else
#define AESK_COUNT_C_ALLOCATIONS 0
#endif

namespace {
thread_local std::uint64_t thread_allocations = 0;
std::atomic<std::uint64_t> process_calls{0};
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
// The library's temporary buffers come from the no-throw form and go back
// through the plain delete above: both forms must take from the same heap,
// or a sanitizer's own operator new hands free() a block it did not make.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    ++thread_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace aesk::testing {

std::uint64_t allocations_on_this_thread() { return thread_allocations; }

std::uint64_t allocation_calls() { return process_calls.load(std::memory_order_relaxed); }

bool allocation_calls_counted() { return AESK_COUNT_C_ALLOCATIONS != 0; }

}  // namespace aesk::testing

#if AESK_COUNT_C_ALLOCATIONS
// The program's own definitions come before the C library's in symbol
// lookup, so every shared library's calls land here too.
extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *block, std::size_t size) noexcept;
void __libc_free(void *block) noexcept;

void *malloc(std::size_t size) noexcept {
    process_calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) noexcept {
    process_calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void *realloc(void *block, std::size_t size) noexcept {
    process_calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

void free(void *block) noexcept {
    if (block != nullptr) {
        process_calls.fetch_add(1, std::memory_order_relaxed);
    }
    __libc_free(block);
}
}
#endif
