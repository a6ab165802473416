#pragma once
// What game threads tell the Timer Thread. An action carries the values the
// timer was armed with, so the Timer Thread never reads a record in RDRAM
// that the game may be rewriting.
#include <concurrentqueue/blockingconcurrentqueue.h>

#include <cstdint>

namespace veskor {

enum class TimerActionKind : std::uint32_t {
    add = 0,     // AddTimerAction
    remove = 1,  // RemoveTimerAction
    stop = 2,    // ends the Timer Thread (shutdown)
};

struct TimerAction {
    std::int32_t timer = 0;  // emulated address of the OSTimer record
    TimerActionKind kind = TimerActionKind::add;
    std::uint64_t fire_tick = 0;
    std::uint64_t interval = 0;
    std::int32_t queue = 0;
    std::uint32_t message = 0;
};

moodycamel::BlockingConcurrentQueue<TimerAction>& timer_action_queue();

}  // namespace veskor
