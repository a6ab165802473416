/*
 * Records calls by name, either as a ring of the latest ones or as a count per name.
 * function_trace_mode picks the way: 2 fills the ring without a lock, any other value counts under
 * the mutex. Names are kept as pointers, so they must outlive the trace, and equal texts at
 * different addresses count separately.
 */
#include "port/trace.h"

#include <array>
#include <cstdio>
#include <unordered_map>

#include "hostos/developer_folder.h"
#include "hostos/file.h"

namespace tollan64 {

namespace {

std::array<std::atomic<const char*>, call_ring_size> call_ring{};
// Only its low 16 bits pick the slot, so it wraps onto the ring by itself
// and still tells how many calls there were.
std::atomic<std::uint32_t> ring_index{0};

std::mutex counts_mutex;
std::unordered_map<const char*, std::uint64_t> call_counts;

}  // namespace

void trace_function_call(const char* name) {
    if (function_trace_mode.load(std::memory_order_relaxed) == 2) {
        const std::uint32_t index = ring_index.fetch_add(1, std::memory_order_relaxed);
        call_ring[index & 0xFFFF].store(name, std::memory_order_relaxed);
        return;
    }
    std::lock_guard lock(counts_mutex);
    ++call_counts[name];
}

std::uint32_t call_ring_index() { return ring_index.load(std::memory_order_relaxed); }

std::vector<const char*> trace_ring_snapshot() {
    std::vector<const char*> out;
    out.reserve(call_ring_size);
    const std::uint32_t next = ring_index.load();
    // Starts at the slot to be written next, which holds the oldest call once the ring is full:
    // after 65,540 calls that is slot 4. Before then the unused null slots come first.
    for (std::uint32_t i = 0; i < call_ring_size; ++i) {
        out.push_back(call_ring[(next + i) & 0xFFFF].load(std::memory_order_relaxed));
    }
    return out;
}

// Whoever holds this must not call trace_call_counts, which locks the same mutex.
std::mutex& trace_mutex() { return counts_mutex; }

std::map<const char*, std::uint64_t> trace_call_counts() {
    std::lock_guard lock(counts_mutex);
    return {call_counts.begin(), call_counts.end()};
}

bool write_call_ring(const std::filesystem::path& file) {
    // Stops ring writes before the copy; the mode stays 0 afterwards.
    function_trace_mode.store(0, std::memory_order_relaxed);
    const std::vector<const char*> ring = trace_ring_snapshot();
    std::FILE* out = hostos::create_private_file(file);
    if (out == nullptr) return false;
    for (std::size_t at = 0; at < ring.size();) {
        std::size_t end = at + 1;
        while (end < ring.size() && ring[end] == ring[at]) ++end;
        // Calls A, A, B, A become "A x2", "B x1", "A x1".
        if (ring[at] != nullptr) std::fprintf(out, "%s x%u\n", ring[at], static_cast<unsigned>(end - at));
        at = end;
    }
    return std::fclose(out) == 0;
}

bool write_call_ring() {
    const std::filesystem::path& folder = hostos::developer_folder();
    if (!hostos::make_private_folder(folder)) return false;
    return write_call_ring(folder / "aesk-ring.txt");
}

}  // namespace tollan64
