/*
 * Records traced calls by name pointer, in a ring when the switch is 2 and otherwise in a map of
 * counts under a mutex. The ring takes no lock: threads claim slots from one atomic counter, where
 * the snapshot also starts reading.
 */
#include "port/trace.h"

#include <array>
#include <mutex>

#include "vantor/translated.h"

namespace tollan64 {

std::atomic<std::uint32_t>& trace_switch = vantor::function_trace_switch;

namespace {

constexpr std::size_t ring_size = 65536;

std::array<std::atomic<const char*>, ring_size> ring{};
// 16 bits wide so the index wraps onto the ring by itself.
std::atomic<std::uint16_t> ring_counter{0};

std::mutex counts_mutex;
std::map<const char*, std::uint64_t> counts;

}  // namespace

void trace_function_call(const char* name) {
    if (trace_switch.load(std::memory_order_relaxed) == 2) {
        std::uint16_t index = ring_counter.fetch_add(1, std::memory_order_relaxed);
        ring[index].store(name, std::memory_order_relaxed);
        return;
    }
    std::lock_guard lock(counts_mutex);
    ++counts[name];
}

std::vector<const char*> trace_ring_snapshot() {
    std::vector<const char*> out;
    out.reserve(ring_size);
    // The slot to be written next holds the oldest entry of a full ring: from 10, the copy runs to
    // 65,535, then 0 to 9. Slots not yet written come out as null.
    std::uint16_t next = ring_counter.load();
    for (std::size_t i = 0; i < ring_size; ++i) {
        out.push_back(ring[static_cast<std::uint16_t>(next + i)].load());
    }
    return out;
}

std::map<const char*, std::uint64_t> trace_call_counts() {
    std::lock_guard lock(counts_mutex);
    return counts;
}

}  // namespace tollan64
