#pragma once
// Scenarios on real game threads. Each test thread runs one C++ body through
// the translated calling form; since only one game thread runs at a time,
// what the bodies append to the trace comes out in a fixed order.
#include <concurrentqueue/blockingconcurrentqueue.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

namespace veskor::testing {

class GameThreadTest : public vantor::testing::RdramTest {
public:
    // Scenario tables drive the fixture from outside.
    using RdramTest::rdram;
    using RdramTest::read_u32;

    // Where thread records and queues are planted.
    static constexpr std::int32_t record(int index) { return static_cast<std::int32_t>(0x80200000u + 0x100u * index); }
    static constexpr std::int32_t queue_at(int index) {
        return static_cast<std::int32_t>(0x80300000u + 0x100u * index);
    }

    void SetUp() override;
    void TearDown() override;

    // Makes a thread whose function runs body; the thread's id is its index.
    std::int32_t make(int index, std::int32_t priority, std::function<void()> body);

    // Starts a thread from this (non-game) host thread, as the Game Start
    // Thread starts the game's first thread.
    void start(std::int32_t thread) { launch_thread(rdram, thread); }

    // An OSMesgQueue with its ring right behind it.
    std::int32_t make_queue(int index, std::int32_t capacity);

    // Delivers waiting host messages (from a thread that runs no game
    // thread), then lists what the queue holds, oldest first.
    std::vector<std::uint32_t> held_messages(std::int32_t queue);

    // Waits until a game thread called finish(); false after the time limit,
    // once every game thread has stopped.
    bool wait_finished(std::chrono::seconds limit = std::chrono::seconds(10));

    // For game threads: signals the test and keeps delivering host messages.
    [[noreturn]] void finish();

    // For game threads: ends the thread's function, or finishes the scenario
    // when no thread is left to hand over to.
    void end_or_finish();

    // Starts an idle thread (priority 1) and a receiver (priority 10) that
    // takes count messages from queue into the trace, then finishes. Returns
    // once the receiver waits and the idle thread parks.
    void receive_in_background(std::int32_t queue, int count);

    // For a scenario whose threads never finish (they halt or park): starts
    // it at `first` behind a look-out of the highest priority, and returns
    // once `seen` held. The look-out asks `seen` on the game side, so between
    // two steps of the game threads, whenever a host message wakes it; the
    // test thread keeps sending those until it answers. Afterwards the game
    // side stays parked in the look-out, so the test may read game memory
    // and the trace. False after the time limit.
    bool start_and_watch(std::int32_t first, std::function<bool()> seen);

    void log(std::string line) { trace.push_back(std::move(line)); }

    std::vector<std::string> trace;
    moodycamel::LightweightSemaphore finished;

private:
    std::vector<std::function<void()>> bodies_;
    moodycamel::LightweightSemaphore seen_;
};

}  // namespace veskor::testing
