/*
 * Exercises the message queues in emulated RDRAM, from host threads and from game threads. The
 * simpler tests call the ring functions directly and read the queue record back. The others build
 * game threads with make, let them log their steps, start one and compare the trace after
 * wait_finished, so the order of the log lines shows which thread ran when. Priorities decide that
 * order: a larger number runs first, so a thread of low priority gives way when it launches or
 * wakes a higher one.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/veskor/game_thread_fixture.h"

namespace veskor::testing {
namespace {

using namespace os_mesg_queue;

using MessageQueues = GameThreadTest;

// Receives store their message at this RDRAM address; passing address 0 in its place throws the
// message away.
constexpr std::uint32_t out_word = 0x80500100u;

std::uint32_t u32(std::int32_t address) { return static_cast<std::uint32_t>(address); }

// The ring against a deque: sends, jams and receives that do not block, from
// a host thread that runs no game thread (nothing waits, so nothing switches).
TEST_F(MessageQueues, RingBehavesLikeADeque) {
    constexpr std::int32_t capacity = 5;
    std::int32_t queue = make_queue(0, capacity);
    std::deque<std::uint32_t> model;
    // The seed is fixed, and mt19937 gives the same sequence everywhere, so a failing step can be
    // repeated.
    std::mt19937 random(1234);
    // Steps start at 1 so that no message is 0, the value that marks out_word as not written.
    for (std::uint32_t step = 1; step <= 2000; ++step) {
        // Three cases of the four add a message, which pushes the ring towards full, where a send
        // must return false and leave the count alone.
        switch (random() % 4) {
            case 0:
            case 1:
                // The last two arguments choose the front of the ring and blocking; the
                // expectation is evaluated before the model changes.
                EXPECT_EQ(queue_send_core(rdram, queue, step, false, false), model.size() < capacity);
                if (model.size() < capacity) {
                    model.push_back(step);
                }
                break;
            case 2:
                EXPECT_EQ(queue_send_core(rdram, queue, step, true, false), model.size() < capacity);
                if (model.size() < capacity) {
                    model.push_front(step);
                }
                break;
            default: {
                bool discard = random() % 2 == 0;
                write_u32(out_word, 0);
                EXPECT_EQ(queue_recv_core(rdram, queue, discard ? 0 : static_cast<std::int32_t>(out_word), false),
                          !model.empty());
                if (!model.empty()) {
                    EXPECT_EQ(read_u32(out_word), discard ? 0u : model.front());
                    model.pop_front();
                }
            }
        }
        ASSERT_EQ(read_u32(u32(queue) + valid_offset), model.size()) << "step " << step;
    }
}

TEST_F(MessageQueues, JamIntoAnEmptyQueueFillsTheLastSlot) {
    std::int32_t queue = make_queue(0, 8);
    ASSERT_TRUE(queue_send_core(rdram, queue, 0xCAFE, true, false));
    // The first index steps back from 0 and wraps: (0 + 8 - 1) % 8 = 7.
    EXPECT_EQ(read_u32(u32(queue) + first_offset), 7u);
    // buffer_offset holds the address of the slots, so the inner read finds the buffer and the
    // outer one slot 7, 28 bytes in.
    EXPECT_EQ(read_u32(read_u32(u32(queue) + buffer_offset) + 7 * 4), 0xCAFEu);
}

TEST_F(MessageQueues, BlockedSenderOfAFullQueueIsWokenByAReceive) {
    std::int32_t queue = make_queue(0, 1);
    ASSERT_TRUE(queue_send_core(rdram, queue, 1, false, false));
    // The receiver's body needs the sender's record before make(1, ...) sets it up below, hence
    // the address is fetched by id.
    std::int32_t sender = record(1);
    std::int32_t receiver = make(2, 5, [this, queue, sender] {
        const ThreadSlot& slot = thread_registry().slots[static_cast<std::size_t>(
            find_thread_slot(os_thread::host_record(rdram, sender)))];
        if (slot.wait_kind.load() == wait_kind_send && slot.wait_queue.load() == queue) {
            log("sender waits to send");
        }
        for (int i = 0; i < 2; ++i) {
            take_message(rdram, queue, static_cast<std::int32_t>(out_word), 1);
            log("got " + std::to_string(read_u32(out_word)));
        }
        finish();
    });
    make(1, 10, [this, queue, receiver] {
        launch_thread(rdram, receiver);
        log("sending");
        post_message(rdram, queue, 2, 1);
        log("sent");
    });
    start(sender);
    ASSERT_TRUE(wait_finished());
    // "sent" precedes "got 1" because the first receive frees the slot and wakes the sender, whose
    // priority 10 beats 5, before the receiver can log.
    EXPECT_EQ(trace, (std::vector<std::string>{"sending", "sender waits to send", "sent", "got 1", "got 2"}));
}

TEST_F(MessageQueues, SendWakesTheHigherPriorityReceiver) {
    std::int32_t queue = make_queue(0, 4);
    auto receiver = [this, queue](std::string name) {
        return [this, queue, name] {
            take_message(rdram, queue, static_cast<std::int32_t>(out_word), 1);
            log(name + " got " + std::to_string(read_u32(out_word)));
            end_or_finish();
        };
    };
    std::int32_t low = make(2, 5, receiver("5"));
    std::int32_t high = make(3, 10, receiver("10"));
    std::int32_t sender = make(1, 1, [this, queue, low, high] {
        // Each launch switches to the receiver at once, as 5 and 10 both beat 1, and control
        // returns here when it blocks on the empty queue.
        launch_thread(rdram, low);
        launch_thread(rdram, high);
        post_message(rdram, queue, 85, 0);
        // Runs after the thread of priority 10 has taken the message and logged it, leaving the
        // other at the head of the list.
        log(thread_list_head(rdram, queue) == low ? "5 still waits" : "wrong receivers");
        finish();
    });
    start(sender);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"10 got 85", "5 still waits"}));
}

TEST_F(MessageQueues, PriorityChangeOfAWaitingReceiverResortsItsListWithoutASwitch) {
    std::int32_t queue = make_queue(0, 4);
    auto receiver = [this, queue](std::string name) {
        return [this, queue, name] {
            take_message(rdram, queue, 0, 1);
            log(name + " woke");
            end_or_finish();
        };
    };
    std::int32_t low = make(2, 5, receiver("first 5"));
    std::int32_t high = make(3, 10, receiver("10"));
    std::int32_t sender = make(1, 1, [this, queue, low, high] {
        launch_thread(rdram, low);
        launch_thread(rdram, high);
        // 5 becomes 20, which moves this thread ahead of 10 in the list; it still has no message,
        // so the sender goes on running.
        change_thread_priority(rdram, low, 20);
        log(thread_list_head(rdram, queue) == low ? "raised receiver leads, no switch" : "list not re-sorted");
        post_message(rdram, queue, 1, 0);
        finish();
    });
    start(sender);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"raised receiver leads, no switch", "first 5 woke"}));
}

TEST_F(MessageQueues, KilledReceiverLeavesTheReceiversList) {
    std::int32_t queue = make_queue(0, 4);
    std::int32_t receiver = make(2, 10, [this, queue] { take_message(rdram, queue, 0, 1); });
    std::int32_t killer = make(1, 5, [this, queue, receiver] {
        launch_thread(rdram, receiver);
        kill_thread(rdram, receiver);
        log(thread_list_is_empty(rdram, queue) ? "receivers empty" : "receiver still listed");
        post_message(rdram, queue, 7, 0);
        // With no receiver left the message stays in the ring, so the count is 1.
        log("valid " + std::to_string(read_u32(u32(queue) + valid_offset)));
        finish();
    });
    start(killer);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"receivers empty", "valid 1"}));
}

TEST_F(MessageQueues, HostMessageToAFullQueueIsDroppedWhereAGameSendFails) {
    std::int32_t queue = make_queue(0, 1);
    ASSERT_TRUE(queue_send_core(rdram, queue, 16, false, false));
    // A host thread gets 0 although the message is lost; the game thread's send below gets -1.
    EXPECT_EQ(post_message(rdram, queue, 17, 0), 0);
    std::int32_t thread = make(1, 5, [this, queue] {
        log(std::to_string(post_message(rdram, queue, 18, 0)));
        take_message(rdram, queue, static_cast<std::int32_t>(out_word), 0);
        log("got " + std::to_string(read_u32(out_word)));
        // Finding the ring empty shows that neither 17 nor 18 was kept for later.
        log(std::to_string(take_message(rdram, queue, 0, 0)));
        finish();
    });
    start(thread);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"-1", "got 16", "-1"}));
}

// A completion that finds its queue full waits host-side, in order, until
// the game has taken a message, where a plain host message is dropped; and
// one that follows another to the same queue waits, besides, until the game
// has gone idle since.
TEST_F(MessageQueues, CompletionToAFullQueueWaitsForRoomAndForTheGameToGoIdle) {
    std::int32_t queue = make_queue(0, 1);
    ASSERT_TRUE(queue_send_core(rdram, queue, 16, false, false));
    EXPECT_EQ(post_message(rdram, queue, 17, 0), 0);
    EXPECT_EQ(post_completion(rdram, queue, 18), 0);
    EXPECT_EQ(post_completion(rdram, queue, 19), 0);
    // Starts true so that the last check fails if the thread does not get as far as setting it.
    bool waiting_at_end = true;
    std::int32_t thread = make(1, 5, [this, queue, &waiting_at_end] {
        const auto take = [&] {
            if (take_message(rdram, queue, static_cast<std::int32_t>(out_word), 0) == 0) {
                log(std::to_string(read_u32(out_word)));
            } else {
                log("empty");
            }
        };
        // The first take returns 16 and makes room for 18; the third finds nothing, since 19 must
        // wait for the game to go idle.
        take();
        take();
        take();
        // The game waits for the hardware: it has gone idle.
        log(await_external_message_timed(rdram, 0) ? "delivered" : "nothing");
        take();
        take();
        waiting_at_end = host_message_waiting(queue);
        finish();
    });
    EXPECT_TRUE(host_message_waiting(queue));
    start(thread);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"16", "18", "empty", "delivered", "19", "empty"}));
    EXPECT_FALSE(waiting_at_end);
}

TEST_F(MessageQueues, YieldDeliversHostMessagesWithoutASwitch) {
    std::int32_t queue = make_queue(0, 4);
    post_message_first(rdram, queue, 3, 0);
    std::int32_t thread = make(1, 5, [this, queue] {
        // The message is still outside the ring here: a host post is handed over on the game side,
        // which yield_to_peers does.
        log("before " + std::to_string(read_u32(u32(queue) + valid_offset)));
        yield_to_peers(rdram);
        log("after " + std::to_string(read_u32(u32(queue) + valid_offset)));
        finish();
    });
    start(thread);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, (std::vector<std::string>{"before 0", "after 1"}));
}

TEST_F(MessageQueues, ParkedThreadDeliversAHostMessageAndSwitchesToTheReceiver) {
    std::int32_t queue = make_queue(0, 4);
    receive_in_background(queue, 1);
    EXPECT_EQ(post_message(rdram, queue, 9, 0), 0);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, std::vector<std::string>{"9"});
}

// The Game Start Thread is on the game side but has no thread record to put
// on a wait list, so its blocking calls fail instead of waiting.
TEST_F(MessageQueues, GameSideHostThreadWithoutARecordDoesNotBlock) {
    std::int32_t queue = make_queue(0, 1);
    std::int32_t results[3] = {};
    std::thread starter([&] {
        mark_game_side_thread();
        // All three calls ask to block. The empty queue gives -1, the first send fits the single
        // slot, and the second finds it full.
        results[0] = take_message(rdram, queue, 0, 1);
        results[1] = post_message(rdram, queue, 4, 1);
        results[2] = post_message(rdram, queue, 5, 1);
    });
    starter.join();
    EXPECT_EQ(results[0], -1);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], -1);
    EXPECT_EQ(read_u32(read_u32(u32(queue) + buffer_offset)), 4u);
}

TEST_F(MessageQueues, SendsToTheWatchedQueuesAreLogged) {
    constexpr auto watched_a = static_cast<std::int32_t>(0x801556D0u);
    constexpr auto watched_b = static_cast<std::int32_t>(0x801463F0u);
    set_logged_queues(u32(watched_a), u32(watched_b));
    // The watched queues have fixed addresses, so this record is written by hand: the fifth word
    // is the capacity 4, the sixth the slot buffer.
    write_words(u32(watched_b), {0, 0, 0, 0, 4, 0x80500200u});
    std::int32_t other = make_queue(0, 4);
    std::int32_t thread = make(7, 5, [this] {
        post_message(rdram, watched_b, 6, 0);
        finish();
    });
    ::testing::internal::CaptureStderr();
    post_message(rdram, watched_a, 5, 0);
    post_message(rdram, other, 5, 0);
    start(thread);
    bool finished_in_time = wait_finished();
    // Capture ends before the assertion so that an early return does not leave standard error
    // redirected.
    std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished_in_time);
    EXPECT_EQ(logged,
              "[aesk] send to 0x801556D0 msg 0x00000005 (external thread -1)\n"
              "[aesk] send to 0x801463F0 msg 0x00000006 (game thread 7)\n");
    // The names stay in force until replaced, and OnlyNamedQueuesAreLogged expects to begin with
    // none.
    set_logged_queues(0, 0);
}

// Nothing is logged until the game side names a queue, not even a send to
// queue 0 (a wake-up only), which an unnamed slot holds; either slot names a
// queue, and naming none again ends the log.
TEST_F(MessageQueues, OnlyNamedQueuesAreLogged) {
    const std::int32_t queue = make_queue(0, 4);
    constexpr std::int32_t wake_only = 0;
    const auto sends_logged = [&] {
        ::testing::internal::CaptureStderr();
        post_message(rdram, queue, 2, 0);
        post_message(rdram, wake_only, 3, 0);
        return ::testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(sends_logged(), "") << "before any queue is named";
    set_logged_queues(0, u32(queue));
    char expected[80];
    // The address depends on make_queue, so the text is built at run time. It has one line, as
    // queue 0 is not logged even with 0 in the first slot.
    std::snprintf(expected, sizeof(expected), "[aesk] send to 0x%08X msg 0x00000002 (external thread -1)\n", u32(queue));
    EXPECT_EQ(sends_logged(), expected) << "named in the second slot";
    set_logged_queues(0, 0);
    EXPECT_EQ(sends_logged(), "") << "after the queues were dropped";
}

}  // namespace
}  // namespace veskor::testing
