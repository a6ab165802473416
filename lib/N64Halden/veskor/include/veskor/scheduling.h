#pragma once
// Which game thread runs: priority-ordered thread lists and the points at
// which the running thread gives up the processor. There is no time slicing.
//
// A list is named by a 32-bit id: -1 is the global run queue (its head word is
// host memory), any other non-zero value L is the list whose head word is the
// RDRAM word at L, and 0 names no list.
#include <cstdint>

namespace veskor {

// Inserts after every thread of strictly higher priority, so among equal
// priorities the most recently inserted comes first. Sets thread.queue = list.
void thread_list_insert(std::uint8_t* rdram, std::int32_t list, std::int32_t thread);

// Unlinks the head (its queue word becomes 0). The list must not be empty.
std::int32_t thread_list_pop(std::uint8_t* rdram, std::int32_t list);

// True when found and unlinked; the queue word is left alone. False for list 0.
bool thread_list_remove(std::uint8_t* rdram, std::int32_t list, std::int32_t thread);

bool thread_list_is_empty(std::uint8_t* rdram, std::int32_t list);

// Empties the run queue without touching any record: for the next game,
// once every thread of the last has ended (its records may be gone).
void clear_run_queue();
std::int32_t thread_list_head(std::uint8_t* rdram, std::int32_t list);

// The calls below run on the running game thread's host thread.

void schedule_thread(std::uint8_t* rdram, std::int32_t thread);

// Switches to the run-queue head when it outranks the caller strictly.
void check_preemption(std::uint8_t* rdram);

// Delivers host messages, then passes the processor to a ready thread of
// equal or higher priority.
void yield_to_peers(std::uint8_t* rdram);

// Delivers host messages forever, switching to every ready thread that
// outranks the caller.
[[noreturn]] void park_forever(std::uint8_t* rdram);

void switch_to_thread(std::uint8_t* rdram, std::int32_t thread);
void switch_to_next_thread(std::uint8_t* rdram);

// thread 0 means the caller.
void change_thread_priority(std::uint8_t* rdram, std::int32_t thread, std::int32_t priority);

}  // namespace veskor
