#pragma once
// Call tracing of translated functions. Off (0) at start; mode 2 keeps the
// most recent 65536 calls in a ring without a lock, any other non-zero mode
// counts calls per function under the trace mutex.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "halden/translated.h"

namespace tollan64 {

// The mode that the prologue of every translated function tests: 0 off, 1
// count calls per function, 2 record calls in the ring.
using vantor::function_trace_mode;

inline constexpr std::size_t call_ring_size = 65536;

// Called by the prologue of every translated function while tracing is on,
// once install_runtime_hooks has run. `name` is the function's own static
// name text; counts are kept per text address.
void trace_function_call(const char* name);

// Calls recorded in the ring so far; the next one lands in slot
// (index & 0xFFFF).
std::uint32_t call_ring_index();

// The ring's entries, oldest first; null entries were never written.
std::vector<const char*> trace_ring_snapshot();

// Guards the call counts; the trace writer thread takes it too.
std::mutex& trace_mutex();

// Calls counted per name pointer.
std::map<const char*, std::uint64_t> trace_call_counts();

// Ends ring mode and writes the ring, oldest first, one line "<name> x<run>"
// per run of equal calls, to `file` (a private file, never through a link).
// False when the file cannot be written.
bool write_call_ring(const std::filesystem::path& file);
// The same to "aesk-ring.txt" in the developer folder.
bool write_call_ring();

}  // namespace tollan64
