/*
 * Runs game timers on one host thread and converts between nanoseconds and console ticks.
 * arm_timer writes the timer record in RDRAM and enqueues an action; the timer thread applies
 * actions to its own ArmedSet, waits until the earliest deadline or the next action, and posts the
 * timer's message when it is due. The set is local to that thread and other threads reach it
 * through the action queue, so it needs no lock. Deadlines count ticks since program_time_base.
 */
#include "veskor/timers.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <cstring>
#include <set>
#include <thread>
#include <unordered_map>

#include "hostos/clock.h"
#include "record_field.h"
#include "halden/translated.h"
#include "veskor/queues.h"
#include "veskor/threads.h"
#include "veskor/timer_actions.h"

namespace veskor {

namespace {

// Read during static initialisation, before main and before any thread.
const std::uint64_t program_time_base = hostos::perf_counter();

void write_host_u64(std::uint8_t* rdram, std::int32_t timer, std::int32_t offset, std::uint64_t value) {
    std::memcpy(mips::host_address(rdram, record_field(timer, offset)), &value, sizeof(value));
}

// The armed set keeps everything it orders by in its own entries: the game
// may re-arm or reuse a record while its timer is pending, and a key read
// from RDRAM could change under the set.
struct ArmedTimer {
    std::uint64_t fire_tick;
    std::int32_t timer;
    std::uint64_t interval;
    std::int32_t queue;
    std::uint32_t message;

    // Ties on fire_tick fall back to the record address. With two timers both due at tick 100,
    // comparing ticks alone would make them equal and std::set would refuse the second.
    bool operator<(const ArmedTimer& other) const {
        if (fire_tick != other.fire_tick) {
            return fire_tick < other.fire_tick;
        }
        return timer < other.timer;
    }
};

// Both containers change together: by_record_ holds an iterator to the entry in ordered_, which
// std::set keeps valid while other entries come and go.
class ArmedSet {
public:
    bool empty() const { return ordered_.empty(); }

    // A record has one pending timer: arming it again replaces the old one.
    void insert(const ArmedTimer& armed) {
        remove(armed.timer);
        by_record_[armed.timer] = ordered_.insert(armed).first;
    }

    void remove(std::int32_t timer) {
        auto found = by_record_.find(timer);
        if (found != by_record_.end()) {
            ordered_.erase(found->second);
            by_record_.erase(found);
        }
    }

    // Needs a non-empty set. The entry is copied out because remove() destroys the original.
    ArmedTimer take_first() {
        ArmedTimer first = *ordered_.begin();
        remove(first.timer);
        return first;
    }

private:
    std::set<ArmedTimer> ordered_;
    std::unordered_map<std::int32_t, std::set<ArmedTimer>::iterator> by_record_;
};

std::thread* timer_thread = nullptr;
std::uint8_t* timer_rdram = nullptr;

// False when the thread is to end.
bool apply(ArmedSet& armed, const TimerAction& action) {
    switch (action.kind) {
        case TimerActionKind::add:
            armed.insert({action.fire_tick, action.timer, action.interval, action.queue, action.message});
            return true;
        case TimerActionKind::remove:
            armed.remove(action.timer);
            return true;
        case TimerActionKind::stop:
            return false;
    }
    return true;
}

void fire(ArmedSet& armed, ArmedTimer timer) {
    post_message(timer_rdram, timer.queue, timer.message, 0);
    if (timer.interval != 0) {
        // Counted from the firing, so lateness accumulates as on the console.
        timer.fire_tick = tick_count64() + timer.interval;
        armed.insert(timer);
    }
}

void timer_thread_body() {
    name_host_thread("Timer Thread");
    check_host_thread_priority(3);
    auto& actions = timer_action_queue();
    ArmedSet armed;
    TimerAction action;
    for (;;) {
        // Waiting actions are applied before a timer is picked, so a removal already queued can
        // stop a timer that is due.
        while (actions.try_dequeue(action)) {
            if (!apply(armed, action)) {
                return;
            }
        }
        while (armed.empty()) {
            actions.wait_dequeue(action);
            if (!apply(armed, action)) {
                return;
            }
        }
        ArmedTimer first = armed.take_first();
        // Signed arithmetic lets an overdue timer come out negative, which fires at once, as does
        // anything under one microsecond: 1500 ns waits 1 us, 999 ns gives 0.
        std::int64_t remaining =
            static_cast<std::int64_t>(nanoseconds_from_ticks(first.fire_tick)) - elapsed_since_time_base();
        std::int64_t remaining_us = remaining / 1000;
        if (remaining_us >= 1 && actions.wait_dequeue_timed(action, remaining_us)) {
            // The timer goes back before the action is applied, so that an action for the same
            // record can replace or remove it.
            armed.insert(first);
            if (!apply(armed, action)) {
                return;
            }
            continue;
        }
        fire(armed, first);
    }
}

}  // namespace

moodycamel::BlockingConcurrentQueue<TimerAction>& timer_action_queue() {
    // Allocated on the first call and never deleted, so it stays usable during static destruction.
    static auto* queue = new moodycamel::BlockingConcurrentQueue<TimerAction>();
    return *queue;
}

std::uint64_t time_base() { return program_time_base; }

std::int64_t elapsed_since_time_base() {
    return static_cast<std::int64_t>(hostos::perf_counter() - program_time_base);
}

std::uint64_t ticks_from_nanoseconds(std::int64_t nanoseconds) {
    // Whole microseconds are scaled, rounding down: 2,500,999 ns becomes 2500 us, or 2.5 times
    // ticks_per_millisecond.
    return static_cast<std::uint64_t>((nanoseconds / 1000) * static_cast<std::int64_t>(ticks_per_millisecond)) /
           1000;
}

std::uint64_t nanoseconds_from_ticks(std::uint64_t ticks) {
    return ((ticks * 1000) / ticks_per_millisecond) * 1000;
}

std::uint64_t tick_count64() { return ticks_from_nanoseconds(elapsed_since_time_base()); }

std::uint32_t tick_count32() { return static_cast<std::uint32_t>(tick_count64()); }

void sleep_ms(std::uint32_t ms) { hostos::sleep_ms(ms); }

void sleep_to(std::uint64_t time) {
    std::uint64_t now = hostos::perf_counter();
    if (now < time) {
        // Rounds up to whole milliseconds so that the sleep asked for is not short: 1 ns gives 1
        // ms, 1,000,001 ns gives 2 ms.
        std::uint64_t ms = (time - now + 999999) / 1000000;
        hostos::sleep_ms(static_cast<std::uint32_t>(ms));
    }
}

std::int32_t arm_timer(std::uint8_t* rdram, std::int32_t timer, std::uint64_t countdown, std::uint64_t interval,
                       std::int32_t queue, std::uint32_t message) {
    // A zero countdown makes the first firing wait one interval: at tick 1000 with interval 500 it
    // is due at 1500.
    std::uint64_t fire_tick = (countdown != 0 ? countdown : interval) + tick_count64();
    write_host_u64(rdram, timer, os_timer::fire_tick_offset, fire_tick);
    write_host_u64(rdram, timer, os_timer::interval_offset, interval);
    mips::store_u32(rdram, record_field(timer, os_timer::queue_offset), static_cast<std::uint32_t>(queue));
    mips::store_u32(rdram, record_field(timer, os_timer::message_offset), message);
    timer_action_queue().enqueue(TimerAction{timer, TimerActionKind::add, fire_tick, interval, queue, message});
    return 0;
}

void launch_timer_thread(std::uint8_t* rdram) {
    if (timer_thread == nullptr) {
        // Set before the thread exists, because fire() reads it there without a lock.
        timer_rdram = rdram;
        timer_thread = new std::thread(timer_thread_body);
    }
}

void stop_timer_thread() {
    if (timer_thread == nullptr) {
        return;
    }
    // The thread leaves its loop on this action, dropping timers still armed; clearing the pointer
    // after the join allows a later launch.
    timer_action_queue().enqueue(TimerAction{0, TimerActionKind::stop, 0, 0, 0, 0});
    timer_thread->join();
    delete timer_thread;
    timer_thread = nullptr;
}

}  // namespace veskor
