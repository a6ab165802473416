#include "aesk_bench/allocation_count.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<std::uint64_t> calls{0};
}

namespace aesk_bench {

std::uint64_t allocation_calls() {
    return calls.load(std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool allocation_calls_counted() {
    return false;
}
#else
bool allocation_calls_counted() {
    return true;
}
#endif

}  // namespace aesk_bench

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The program's own definitions come before the C library's in symbol
// lookup, so every shared library's calls land here too.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;

void* malloc(std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

void free(void* block) noexcept {
    if (block != nullptr) {
        calls.fetch_add(1, std::memory_order_relaxed);
    }
    __libc_free(block);
}
}
#endif
