#pragma once
// Host thread identity.
#include <cstdint>
#include <string>
#include <string_view>

namespace hostos {

// Longest thread name the host keeps, in bytes, without the terminator.
inline constexpr std::size_t max_thread_name_length = 15;

// Names the calling thread; longer names are cut to max_thread_name_length bytes.
void set_current_thread_name(std::string_view name);

// The calling thread's name as the host keeps it.
std::string current_thread_name();

// A number that identifies the calling thread among the process's threads.
std::uint32_t current_thread_id();

// Moves the calling thread into the host's idle scheduling class: it runs
// only when no ordinary thread wants the processor. False when refused.
bool set_current_thread_idle_class();

// Ordinary scheduling for the calling thread with the given nice value (-20
// runs first, 19 last). Lowering the value below the current one usually
// needs privileges, and so may leaving the idle class; false when refused.
bool set_current_thread_nice(int nice);

}  // namespace hostos
