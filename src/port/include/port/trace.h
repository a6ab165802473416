#pragma once
// Call tracing of translated functions. Off (0) at start; mode 2 keeps the
// most recent 65536 calls in a ring, any other non-zero mode counts calls per
// function.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace tollan64 {

// The runtime's switch, which the prologue of every translated function tests.
extern std::atomic<std::uint32_t>& trace_switch;

// Called by the prologue of every translated function while tracing is on,
// once install_runtime_hooks has run. name is the function's own static name
// text.
void trace_function_call(const char* name);

// The ring's entries, oldest first; null entries were never written.
std::vector<const char*> trace_ring_snapshot();

// Calls counted per name pointer.
std::map<const char*, std::uint64_t> trace_call_counts();

}  // namespace tollan64
