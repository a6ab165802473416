/*
 * Checks the tick arithmetic, the host time base and the Timer Thread that turns timer requests
 * into queue messages. The time base cases compare function results, with clock readings taken on
 * both sides where real time passes. The thread cases share one path: make a queue, start a
 * background receiver that wants a fixed number of messages, launch the Timer Thread, arm timers
 * and wait for the receiver to finish. What arrived stands in trace as text, so a message value
 * tells which arming sent it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "veskor/timer_actions.h"

namespace veskor::testing {
namespace {

struct Conversion {
    std::int64_t nanoseconds;
    std::uint64_t ticks;
};

// The console counts 46 875 ticks per millisecond; partial microseconds are
// dropped before the multiplication.
TEST(TimeBase, TicksFromDurations) {
    // The rows sit on the edges of the rounding: 999 ns holds no whole microsecond and gives 0,
    // while 1000 ns makes 46.875 ticks, cut to 46. The last row passes 2^32, so a result kept in
    // 32 bits would fail it.
    const Conversion table[] = {
        {0, 0},
        {999, 0},
        {1000, 46},
        {1'000'000, 46'875},
        {1'000'000'000, 46'875'000},
        {92'000'000'000, 4'312'500'000},
    };
    for (const Conversion& row : table) {
        EXPECT_EQ(ticks_from_nanoseconds(row.nanoseconds), row.ticks) << row.nanoseconds;
    }
    // The way back drops partial microseconds too: 46 ticks are about 0.98 us and give 0. A round
    // trip can therefore lose time, as 1000 ns becomes 46 ticks and then 0 ns.
    EXPECT_EQ(nanoseconds_from_ticks(46'875), 1'000'000u);
    EXPECT_EQ(nanoseconds_from_ticks(46), 0u);
    EXPECT_EQ(nanoseconds_from_ticks(47), 1000u);
}

TEST(TimeBase, CountRegisterIsTheLowHalfAndWrapsAfterTwoToTheThirtyTwoTicks) {
    // 4 312 500 000 ticks less 2^32 (4 294 967 296) leave 17 532 704.
    EXPECT_EQ(static_cast<std::uint32_t>(ticks_from_nanoseconds(92'000'000'000)), 17'532'704u);
    // The 32-bit count is read first, so the full count is the same or later. The unsigned
    // difference stays right even when the low half wraps between the two reads.
    std::uint32_t low = tick_count32();
    std::uint64_t full = tick_count64();
    EXPECT_LT(static_cast<std::uint32_t>(full) - low, ticks_per_second);
}

// The time base runs on the host's steady clock, in nanoseconds, and the
// tick count follows it: each read lies between the clock readings taken
// around it.
TEST(TimeBase, ElapsedTimeAndTicksFollowTheSteadyClock) {
    using Clock = std::chrono::steady_clock;
    const auto first_before = Clock::now();
    const std::int64_t first = elapsed_since_time_base();
    const auto first_after = Clock::now();
    // At least 5 ms pass between the two pairs of readings, so a time base that stands still fails
    // the lower bound below.
    ASSERT_TRUE(aesk_testing::wait_until([&] { return Clock::now() - first_after >= std::chrono::milliseconds(5); }));
    const auto second_before = Clock::now();
    const std::int64_t second = elapsed_since_time_base();
    const std::uint64_t ticks = tick_count64();
    const std::int64_t third = elapsed_since_time_base();
    const auto second_after = Clock::now();
    // The inner clock readings give the shortest time that can lie between the two values, the
    // outer ones the longest.
    EXPECT_GE(second - first, std::chrono::nanoseconds(second_before - first_after).count());
    EXPECT_LE(second - first, std::chrono::nanoseconds(second_after - first_before).count());
    // The conversion never decreases, so the times read just before and after the tick count
    // enclose it once converted.
    EXPECT_GE(ticks, ticks_from_nanoseconds(second));
    EXPECT_LE(ticks, ticks_from_nanoseconds(third));
}

TEST(TimeBase, SleepToAPastTimeReturnsAtOnce) {
    auto before = std::chrono::steady_clock::now();
    sleep_to(time_base());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

using Timers = GameThreadTest;

// Records lie 0x40 bytes apart: record 1 is at 0x80400040. The sum is made unsigned and cast last,
// because such an address is negative as a signed 32-bit value.
constexpr std::int32_t timer_record(int index) { return static_cast<std::int32_t>(0x80400000u + 0x40u * index); }

// 20 ms make 20 * 46 875 = 937 500 ticks.
std::uint64_t ticks_in(std::chrono::milliseconds duration) {
    return static_cast<std::uint64_t>(duration.count()) * ticks_per_millisecond;
}

TEST_F(Timers, EqualFireTicksFireTheLowerRecordFirst) {
    std::int32_t queue = make_queue(0, 4);
    receive_in_background(queue, 2);
    std::uint64_t fire_tick = tick_count64() + ticks_in(std::chrono::milliseconds(20));
    // Both requests are in place before the Timer Thread starts, and record 1 goes in first, so
    // plain arrival order would give 1, 2 and fail.
    timer_action_queue().enqueue({timer_record(1), TimerActionKind::add, fire_tick, 0, queue, 1});
    timer_action_queue().enqueue({timer_record(0), TimerActionKind::add, fire_tick, 0, queue, 2});
    launch_timer_thread(rdram);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"2", "1"}));
}

TEST_F(Timers, TimerArmedDuringAWaitFiresFirst) {
    std::int32_t queue = make_queue(0, 4);
    receive_in_background(queue, 1);
    launch_timer_thread(rdram);
    auto armed_at = std::chrono::steady_clock::now();
    arm_timer(rdram, timer_record(0), ticks_in(std::chrono::milliseconds(60'000)), 0, queue, 1);
    // The Timer Thread has taken the long timer and waits for it to fire.
    pid_t timer_thread = 0;
    // Without this wait both requests could be taken together, and a new timer cutting a running
    // wait short would go untested.
    ASSERT_TRUE(aesk_testing::wait_until([&] {
        const std::vector<pid_t> named = aesk_testing::threads_named("Timer Thread");
        timer_thread = named.empty() ? 0 : named.front();
        return timer_thread != 0 && aesk_testing::thread_is_waiting(timer_thread);
    }));
    arm_timer(rdram, timer_record(1), ticks_in(std::chrono::milliseconds(20)), 0, queue, 2);
    ASSERT_TRUE(wait_finished());
    EXPECT_LT(std::chrono::steady_clock::now() - armed_at, std::chrono::seconds(10));
    EXPECT_EQ(trace, std::vector<std::string>{"2"});

    // The record holds what it was armed with.
    std::uint32_t record = static_cast<std::uint32_t>(timer_record(1));
    // Zero has the same bytes in any word order, so the 64-bit copy needs no swap.
    std::uint64_t interval;
    std::memcpy(&interval, mips::host_address(rdram, mips::sx32(record + os_timer::interval_offset)), 8);
    EXPECT_EQ(interval, 0u);
    EXPECT_EQ(read_u32(record + os_timer::queue_offset), static_cast<std::uint32_t>(queue));
    EXPECT_EQ(read_u32(record + os_timer::message_offset), 2u);
}

TEST_F(Timers, RearmingAPendingTimerReplacesIt) {
    std::int32_t queue = make_queue(0, 4);
    // The receiver stops after one message: had the 20 ms timer survived, its 1 would arrive first
    // and be the whole trace.
    receive_in_background(queue, 1);
    launch_timer_thread(rdram);
    arm_timer(rdram, timer_record(0), ticks_in(std::chrono::milliseconds(20)), 0, queue, 1);
    arm_timer(rdram, timer_record(0), ticks_in(std::chrono::milliseconds(40)), 0, queue, 2);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, std::vector<std::string>{"2"});
}

TEST_F(Timers, PeriodicTimerFiresAboutEveryMillisecond) {
    constexpr int firings = 20;
    // The queue holds 8 messages but 20 are awaited, so the receiver has to drain it while the
    // timer runs.
    std::int32_t queue = make_queue(0, 8);
    receive_in_background(queue, firings);
    launch_timer_thread(rdram);
    auto armed_at = std::chrono::steady_clock::now();
    arm_timer(rdram, timer_record(0), 0, ticks_per_millisecond, queue, 1);
    ASSERT_TRUE(wait_finished());
    // Twenty firings have nineteen gaps of 1 ms between them, hence the lower bound of 19 ms.
    auto took = std::chrono::steady_clock::now() - armed_at;
    // Each period starts when the previous firing happened, so twenty firings
    // take at least twenty periods; the upper bound only catches a stuck timer.
    EXPECT_GE(took, std::chrono::milliseconds(firings - 1));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(trace.size(), static_cast<std::size_t>(firings));
}

}  // namespace
}  // namespace veskor::testing
