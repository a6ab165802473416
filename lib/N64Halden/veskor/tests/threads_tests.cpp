/*
 * Runs small groups of game threads on the scheduler and checks the order in which their bodies
 * log. For a table entry, setup makes the threads, the test starts one of them, and that one
 * launches, halts or kills the others until a body reports that the scenario is finished. The
 * shared trace is then compared with the expected lines, and some entries also wait for a host
 * thread to leave the registry. The separate tests below cover naming, registry slots, stopping
 * threads that are busy or waiting, and clearing the run queue between games.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "hostos/thread.h"
#include "veskor/callbacks.h"
#include "veskor/thread_shutdown.h"

namespace veskor::testing {
namespace {

using namespace os_thread;

// Polls until the registry slot of a record is cleared, i.e. its host thread
// has passed its last step.
bool wait_slot_cleared(int slot) {
    // The scenario can be finished while an ended thread is still on its way out on the host, so
    // the slot is polled instead of read once.
    return aesk_testing::wait_until(
        [slot] { return thread_registry().slots[static_cast<std::size_t>(slot)].record.load() == nullptr; });
}

struct Scenario {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    // Makes the threads and returns the one that the test starts.
    std::function<std::int32_t(GameThreadTest&)> setup;
    // The whole trace in order. A body that must not run, or a line after a call that must not
    // return, is checked by its absence here.
    std::vector<std::string> expected;
    // Slot whose host thread must have ended afterwards, or -1.
    int reaped_slot = -1;
};

// GoogleTest finds this by argument type when it describes a parameter; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class ThreadScenario : public GameThreadTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ThreadScenario, RunsInTheOrderTheSchedulerGives) {
    std::int32_t first = GetParam().setup(*this);
    start(first);
    // Stops the test on a timeout, because threads that are still running could add to the trace
    // while it is compared.
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, GetParam().expected);
    if (GetParam().reaped_slot >= 0) {
        EXPECT_TRUE(wait_slot_cleared(GetParam().reaped_slot));
    }
}

// A body that logs its name and ends.
std::function<void()> logs(GameThreadTest& t, std::string name) {
    // The name is copied because the body runs after this function has returned. The fixture is
    // held by reference and outlives the scenario's lambdas.
    return [&t, name] {
        t.log(name);
        t.end_or_finish();
    };
}

// A body that reports whether another thread's record was let go, and finishes.
std::function<void()> checks_context_cleared(GameThreadTest& t, std::int32_t thread) {
    return [&t, thread] {
        t.log(context(t.rdram, thread) == nullptr ? "context cleared" : "context kept");
        t.finish();
    };
}

// In these entries make takes a record index, a priority (higher runs first) and a body, and 0 in
// place of a thread means the caller. Registry slots follow the order of the make calls, not the
// record index: the first thread made has slot 0.
const Scenario scenarios[] = {
    {"InsertionOrderAmongEquals",
     [](GameThreadTest& t) {
         std::int32_t a = t.make(2, 5, logs(t, "5a"));
         std::int32_t b = t.make(3, 5, logs(t, "5b"));
         std::int32_t c = t.make(4, 10, logs(t, "10"));
         // Priority 20 keeps the starter running through its three launches, so all of them are
         // queued before any runs. Its halt then hands over to 10, and of the two at 5 the one
         // launched last goes first.
         return t.make(1, 20, [&t, a, b, c] {
             t.log("starter");
             launch_thread(t.rdram, a);
             launch_thread(t.rdram, b);
             launch_thread(t.rdram, c);
             halt_thread(t.rdram, 0);
         });
     },
     {"starter", "10", "5b", "5a"}},
    {"EqualPriorityDoesNotPreempt",
     [](GameThreadTest& t) {
         std::int32_t peer = t.make(2, 10, logs(t, "peer"));
         return t.make(1, 10, [&t, peer] {
             launch_thread(t.rdram, peer);
             t.log("after launch");
             // Even an explicit check does not switch to a peer of equal priority: 10 against 10
             // stays, while 11 against 10 in the next entry switches inside the launch. The peer
             // runs only once this thread halts.
             check_preemption(t.rdram);
             t.log("after check");
             halt_thread(t.rdram, 0);
         });
     },
     {"after launch", "after check", "peer"}},
    {"HigherPriorityPreempts",
     [](GameThreadTest& t) {
         std::int32_t high = t.make(2, 11, logs(t, "high"));
         return t.make(1, 10, [&t, high] {
             launch_thread(t.rdram, high);
             t.log("resumed");
             t.end_or_finish();
         });
     },
     {"high", "resumed"}},
    {"EqualYieldersAlternate",
     [](GameThreadTest& t) {
         auto yielder = [&t](std::string name, std::vector<std::int32_t> to_start) {
             return [&t, name, to_start] {
                 for (std::int32_t thread : to_start) {
                     launch_thread(t.rdram, thread);
                 }
                 for (int i = 0; i < 3; ++i) {
                     t.log(name + std::to_string(i));
                     // The next thread must be taken off the list before the yielder goes back on.
                     // With C and B waiting, A inserted first would land ahead of C and simply run
                     // again.
                     yield_to_peers(t.rdram);
                 }
                 t.end_or_finish();
             };
         };
         std::int32_t b = t.make(2, 5, yielder("B", {}));
         std::int32_t c = t.make(3, 5, yielder("C", {}));
         return t.make(1, 5, yielder("A", {b, c}));
     },
     // C was started last, so it waits ahead of B; each yield puts the
     // yielder back ahead of B, and B runs only when the other two end.
     {"A0", "C0", "A1", "C1", "A2", "C2", "B0", "B1", "B2"}},
    {"SamePriorityChangeSkipsPreemptionCheck",
     [](GameThreadTest& t) {
         std::int32_t high = t.make(2, 10, logs(t, "high"));
         return t.make(1, 5, [&t, high] {
             // Makes the thread ready without a preemption check, so 10 waits behind the running
             // 5. Setting priority 5 again changes nothing and skips the check; dropping to 4
             // makes it, and "high" runs before "lowered" is logged.
             schedule_thread(t.rdram, high);
             change_thread_priority(t.rdram, 0, 5);
             t.log("same priority");
             change_thread_priority(t.rdram, 0, 4);
             t.log("lowered");
             t.end_or_finish();
         });
     },
     {"same priority", "high", "lowered"}},
    {"RaisingAReadyThreadPreempts",
     [](GameThreadTest& t) {
         std::int32_t low = t.make(2, 5, logs(t, "raised"));
         return t.make(1, 10, [&t, low] {
             launch_thread(t.rdram, low);
             t.log("queued");
             // Raising a queued thread from 5 to 20 puts it above the running 10, so it runs to
             // its end inside this call.
             change_thread_priority(t.rdram, low, 20);
             t.log("back");
             t.end_or_finish();
         });
     },
     {"queued", "raised", "back"}},
    {"HaltSelfWaitsUntilStartedAgain",
     [](GameThreadTest& t) {
         std::int32_t self = GameThreadTest::record(1);
         std::int32_t other = t.make(2, 5, [&t, self] {
             // A thread that halts itself keeps the started state but is on no list, so only
             // another launch can bring it back. A waiting thread halted by another, as in the
             // next entry, is marked stopped instead.
             bool started_on_no_list = state(t.rdram, self) == state_started && queue(t.rdram, self) == 0;
             t.log(started_on_no_list ? "halted: started, on no list" : "halted: wrong state");
             // The halted thread has priority 10 against 5 here, so it resumes and ends before
             // this call returns.
             launch_thread(t.rdram, self);
             t.log("other again");
             t.end_or_finish();
         });
         return t.make(1, 10, [&t, other] {
             launch_thread(t.rdram, other);
             halt_thread(t.rdram, 0);
             t.log("restarted");
             t.end_or_finish();
         });
     },
     {"halted: started, on no list", "restarted", "other again"}},
    {"HaltOfAWaitingReceiverTakesItOffTheList",
     [](GameThreadTest& t) {
         std::int32_t queue = t.make_queue(0, 4);
         std::int32_t receiver = t.make(2, 10, [&t, queue] {
             take_message(t.rdram, queue, 0, 1);
             t.log("receiver woke");
         });
         return t.make(1, 5, [&t, queue, receiver] {
             // The receiver outranks its launcher, so it runs at once and blocks on the empty
             // queue before the halt below.
             launch_thread(t.rdram, receiver);
             halt_thread(t.rdram, receiver);
             // The message queue's own address serves as the head of the list of its waiting
             // receivers. The qualified name is needed because the local variable hides the
             // function.
             bool off = thread_list_is_empty(t.rdram, queue) && state(t.rdram, receiver) == state_stopped &&
                        os_thread::queue(t.rdram, receiver) == 0;
             t.log(off ? "halted receiver off the list" : "receiver still listed");
             // With the receiver off the list this must wake nobody; "receiver woke" would
             // otherwise show up in the trace.
             post_message(t.rdram, queue, 1, 0);
             t.log("sent");
             t.finish();
         });
     },
     {"halted receiver off the list", "sent"}},
    {"KillNeverStartedThread",
     [](GameThreadTest& t) {
         std::int32_t never = t.make(2, 5, logs(t, "never started ran"));
         return t.make(1, 10, [&t, never] {
             kill_thread(t.rdram, never);
             // The check is called directly on this thread, as no other one is left to run it.
             checks_context_cleared(t, never)();
         });
     },
     {"context cleared"},
     0},
    {"KillReturnsOnceTheVictimHasUnwound",
     [](GameThreadTest& t) {
         const std::int32_t queue = t.make_queue(0, 1);
         std::int32_t victim = t.make(2, 5, [&t, queue] {
             // Stands for a frame restoring ra from the victim's stack as it
             // unwinds; slow, so a destroyer that does not wait for it goes
             // on first.
             struct SlowFrame {
                 GameThreadTest& t;
                 ~SlowFrame() {
                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                     t.log("victim unwound");
                 }
             } frame{t};
             // The message wakes the killer at priority 10, which preempts the victim inside this
             // call. The victim is therefore killed with its frame still live, and "victim
             // resumed" is never logged.
             post_message(t.rdram, queue, 1, 0);
             t.log("victim resumed");
         });
         return t.make(1, 10, [&t, queue, victim] {
             launch_thread(t.rdram, victim);
             take_message(t.rdram, queue, 0, 1);
             kill_thread(t.rdram, victim);
             t.log("killed");
             t.finish();
         });
     },
     {"victim unwound", "killed"}},
    {"KillSelfUnwindsAndWakesTheHead",
     [](GameThreadTest& t) {
         // The record address is taken before that thread is made, because the checking thread
         // needs it and is made first. That order also gives the thread under test slot 1.
         std::int32_t self = GameThreadTest::record(1);
         std::int32_t next = t.make(2, 5, checks_context_cleared(t, self));
         return t.make(1, 10, [&t, next] {
             launch_thread(t.rdram, next);
             t.log("before");
             // Does not return: the caller unwinds and the next ready thread finds its context
             // already cleared.
             kill_thread(t.rdram, 0);
             t.log("after kill");
         });
     },
     {"before", "context cleared"},
     1},
    {"ReturningFunctionHandsOver",
     [](GameThreadTest& t) {
         std::int32_t self = GameThreadTest::record(1);
         std::int32_t next = t.make(2, 5, checks_context_cleared(t, self));
         return t.make(1, 10, [&t, next] {
             launch_thread(t.rdram, next);
             // Falling off the end of the body has the same effect as killing itself, with the
             // context cleared before the next thread looks.
             t.log("returning");
         });
     },
     {"returning", "context cleared"},
     1},
};

INSTANTIATE_TEST_SUITE_P(Scheduling, ThreadScenario, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

using GameThreads = GameThreadTest;

TEST_F(GameThreads, MadeThreadIsNamedStoppedAndWaits) {
    std::int32_t thread = make(3, 5, [this] {
        log(hostos::current_thread_name());
        finish();
    });
    EXPECT_EQ(state(rdram, thread), state_stopped);
    // For record 3 this comes to 0x805FCFF0.
    EXPECT_EQ(initial_stack(rdram, thread), 0x80600000u - 0x3000u - 16u);
    // Making a thread must not run its body; that waits for the start below.
    EXPECT_TRUE(trace.empty());
    start(thread);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, std::vector<std::string>{"Game Thread 3"});
}

TEST_F(GameThreads, NamingCallbackReplacesTheDefaultName) {
    store_thread_callbacks({[](std::string& out, const OSThread*) { out = "Named by app"; }});
    std::int32_t thread = make(3, 5, [this] {
        log(hostos::current_thread_name());
        finish();
    });
    start(thread);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(trace, std::vector<std::string>{"Named by app"});
}

// Records 0 to 63 fill the registry and record 64 gets no slot, which the lookup reports as -1.
// Record 0 has not ended, so making it again reuses slot 0 and the count stays at 64.
TEST_F(GameThreads, SixtyFifthSlotIsRefusedAndARemadeLiveRecordKeepsItsSlot) {
    for (int i = 0; i < 65; ++i) {
        make(i, 5, [] {});
    }
    make(0, 5, [] {});
    EXPECT_EQ(thread_registry().count.load(), 64u);
    EXPECT_EQ(find_thread_slot(host_record(rdram, record(0))), 0);
    EXPECT_EQ(find_thread_slot(host_record(rdram, record(63))), 63);
    EXPECT_EQ(find_thread_slot(host_record(rdram, record(64))), -1);
}

TEST_F(GameThreads, RecordRemadeAfterItsThreadEndedGetsANewSlot) {
    std::int32_t ended = make(2, 5, [this] { log("ran"); });
    std::int32_t idle = make(1, 1, [this, ended] {
        launch_thread(rdram, ended);
        finish();
    });
    start(idle);
    ASSERT_TRUE(wait_finished());
    // Until the slot is cleared the old record still counts as live, and making it again would
    // find slot 0.
    ASSERT_TRUE(wait_slot_cleared(0));
    make(2, 5, [] {});
    // Slots 0 and 1 went to the first two threads, and the cleared slot 0 is not handed out again.
    // The count is thus of slots given out, not of live threads.
    EXPECT_EQ(find_thread_slot(host_record(rdram, ended)), 2);
    EXPECT_EQ(thread_registry().count.load(), 3u);
}

TEST_F(GameThreads, LastThreadEndingWithNothingReadyIsFatal) {
    // This style runs the child as a fresh process instead of forking one that has threads. The
    // sleep in the statement keeps the child alive until the game thread ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start(make(1, 5, [] {}));
            std::this_thread::sleep_for(std::chrono::seconds(10));
        },
        ::testing::ExitedWithCode(1), "No threads left to run!");
}

// Shutdown must get every game thread out of translated code before RDRAM
// goes: the busy one at its next yield, the waiting ones at once.
TEST_F(GameThreads, StopUnwindsABusyThreadAtItsNextYieldAndWakesTheWaiting) {
    std::int32_t queue = make_queue(0, 1);
    std::int32_t waiting = make(2, 20, [this, queue] { take_message(rdram, queue, 0, 1); });
    make(3, 5, [] {});
    std::int32_t busy = make(1, 10, [this, waiting] {
        launch_thread(rdram, waiting);
        // Signalled from a body that goes on looping, so the thread is still busy when the stop is
        // requested.
        finished.signal();
        for (;;) {
            // No other thread is ready here, so the yield has to notice the stop even when there
            // is nobody to hand over to.
            yield_to_peers(rdram);
        }
    });
    start(busy);
    ASSERT_TRUE(wait_finished());
    EXPECT_TRUE(stop_game_threads(std::chrono::seconds(10)));
    // Slot 2 belongs to the busy thread, the third one made.
    EXPECT_TRUE(wait_slot_cleared(2));
}

// A thread still ready when its game stopped is gone with it: the next game
// in the process, whose records may lie at the same addresses, must not run it.
TEST_F(GameThreads, TheNextGameStartsWithAnEmptyRunQueue) {
    std::int32_t ready = make(2, 5, [] {});
    std::int32_t first = make(1, 10, [this, ready] {
        launch_thread(rdram, ready);
        finish();
    });
    start(first);
    ASSERT_TRUE(wait_finished());
    // Confirms that the thread at 5 is still queued behind the one at 10; otherwise the empty list
    // checked later would prove nothing.
    ASSERT_EQ(thread_list_head(rdram, run_queue), ready);
    ASSERT_TRUE(stop_game_threads(std::chrono::seconds(10)));
    join_thread_reaper();
    ASSERT_TRUE(allow_game_threads_again());
    EXPECT_TRUE(thread_list_is_empty(rdram, run_queue));
    // The reaper was joined above, so it is started again before the fixture takes over.
    start_thread_reaper();
}

TEST(HostThreadPriority, LevelsAboveFourAreRefused) {
    // Checks both sides of the limit: 4 is the highest level accepted, and 5 throws.
    EXPECT_NO_THROW(check_host_thread_priority(4));
    EXPECT_THROW(check_host_thread_priority(5), std::runtime_error);
}

}  // namespace
}  // namespace veskor::testing
