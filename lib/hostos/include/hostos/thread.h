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

}  // namespace hostos
