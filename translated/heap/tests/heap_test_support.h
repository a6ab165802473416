#pragma once
// The game heap's lock runs on the runtime's console-OS message routines. A
// test's thread is marked game-side so that their sends reach RDRAM at once;
// with no game thread running, a receive that would block returns at once.
#include "veskor/threads.h"

namespace heap_test {

// OSMesgQueue fields the tests look at.
inline constexpr std::uint32_t queue_valid = 0x08;
inline constexpr std::uint32_t queue_buffer = 0x14;

inline void use_game_side_queues() { veskor::mark_game_side_thread(); }

// The name tests used while the message routines were stand-ins.
inline void bind_lock_stand_ins() { use_game_side_queues(); }

}  // namespace heap_test
