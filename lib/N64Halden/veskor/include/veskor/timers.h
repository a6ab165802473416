#pragma once
// The program-wide time base, the console's count ticks (46.875 MHz) derived
// from it, sleeps, and the Timer Thread that fires armed timers into queues.
#include <chrono>
#include <cstdint>

namespace veskor {

inline constexpr std::uint64_t ticks_per_second = 46875000;
inline constexpr std::uint64_t ticks_per_millisecond = 46875;

// OSTimer field offsets. The two 64-bit fields are one host value each.
namespace os_timer {
inline constexpr std::int32_t interval_offset = 0x08;
inline constexpr std::int32_t fire_tick_offset = 0x10;
inline constexpr std::int32_t queue_offset = 0x18;
inline constexpr std::int32_t message_offset = 0x1C;
}  // namespace os_timer

// Host steady clock (nanoseconds) read once before main runs.
std::uint64_t time_base();
std::int64_t elapsed_since_time_base();

// Ticks in a duration, and the time of a tick after the time base.
std::uint64_t ticks_from_nanoseconds(std::int64_t nanoseconds);
std::uint64_t nanoseconds_from_ticks(std::uint64_t ticks);

std::uint64_t tick_count64();
// The console's count register: wraps after 2^32 ticks (about 91.6 s).
std::uint32_t tick_count32();

void sleep_ms(std::uint32_t ms);
// time: host steady clock in nanoseconds. Sleeps the difference rounded up to
// whole milliseconds when the clock is before it.
void sleep_to(std::uint64_t time);

// Countdown and interval in ticks; interval 0 is one-shot. Always 0. Game threads only.
std::int32_t arm_timer(std::uint8_t* rdram, std::int32_t timer, std::uint64_t countdown, std::uint64_t interval,
                       std::int32_t queue, std::uint32_t message);

// Starts the "Timer Thread".
void launch_timer_thread(std::uint8_t* rdram);

// Ends the Timer Thread and waits for it; no timer fires afterwards. The
// shutdown path calls it before RDRAM is released.
void stop_timer_thread();

}  // namespace veskor
