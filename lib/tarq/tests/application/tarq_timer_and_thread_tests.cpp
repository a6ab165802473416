/*
 * Tests thread names and priorities, the precise sleep, the clock helpers and the profiling ring.
 * Cases that change or learn something per thread run on a short-lived thread; names and
 * priorities are then read back from /proc, so the kernel's record is checked and not just the
 * wrapper's return value. Sleeps are mainly checked against lower bounds, because a loaded machine
 * can overrun them.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <hostos/thread.h>

#include "tarq/profiling_timer.h"
#include "tarq/string_conversion.h"
#include "tarq/thread_control.h"
#include "tarq/timer.h"

namespace {

using Tarq::Timer::SleepStatistics;

// Runs `body` on a fresh thread: thread-local statistics, names and
// priorities then start from the host's defaults and do not leak.
template <typename Body>
void onFreshThread(Body body) {
    // Joining before the return lets a body capture the caller's locals by reference, and lets the
    // caller read them afterwards without a lock.
    std::thread(body).join();
}

// Describes the calling thread, so it has to run inside the body under test; the thread's /proc
// entry goes away when it exits.
std::string taskFile(const char *name) {
    std::ifstream stream("/proc/self/task/" + std::to_string(hostos::current_thread_id()) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Fields of /proc/self/task/<id>/stat after the parenthesised name, which
// may itself hold spaces; fields[0] is the state (field 3 of the file).
std::vector<std::string> taskStatFields() {
    const std::string stat = taskFile("stat");
    // Searching from the end copes with a name that itself holds a closing parenthesis: "7 (a) b)
    // S 1" still gives S as the first field.
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// The file's fields count from 1 and the vector starts at field 3, so nice, field 19, is at index
// 16, and the policy, field 41, at index 38.
int taskNice() { return std::stoi(taskStatFields().at(19 - 3)); }
int taskPolicy() { return std::stoi(taskStatFields().at(41 - 3)); }

TEST(ThreadName, LongNamesAreCutAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string kept;
    };
    // Linux keeps 15 bytes of a thread name. The second name is cut to exactly 15; the third keeps
    // only 14, because its next character needs two bytes and half of it would be invalid UTF-8.
    const Case cases[] = {
        {"Tarq Present", "Tarq Present"},
        {"Tarq Stream Worker", "Tarq Stream Wor"},
        // The 15th and 16th bytes are one character.
        {"Tarq \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 Thread", "Tarq \xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string comm;
        onFreshThread([&] {
            Tarq::Thread::setCurrentThreadName(c.name);
            comm = taskFile("comm");
        });
        // The kernel ends the comm file with a newline that is not part of the name.
        EXPECT_EQ(comm, c.kept + "\n");
    }
}

TEST(ThreadName, AnInvalidNameThrowsAndKeepsTheOldName) {
    std::string comm;
    bool threw = false;
    onFreshThread([&] {
        Tarq::Thread::setCurrentThreadName("Tarq Idle");
        // Caught inside the body, because an exception that leaves a std::thread's function ends
        // the whole process; the flag carries the outcome out.
        try {
            Tarq::Thread::setCurrentThreadName("Tarq \xFF");
        } catch (const Tarq::win32::Utf8ConversionException &) {
            threw = true;
        }
        comm = taskFile("comm");
    });
    EXPECT_TRUE(threw);
    EXPECT_EQ(comm, "Tarq Idle\n");
}

TEST(ThreadPriority, LowerPrioritiesAndUnknownIndices) {
    using Tarq::Thread::Priority;
    // The values are absolute: from an already lowered start the host
    // refuses to go back to 0 without privileges.
    if (taskNice() != 0) {
        // A new thread inherits the nice value of the thread that starts it, so this one reading
        // holds for the threads of all cases below.
        GTEST_SKIP() << "the tests run with a nice value of " << taskNice();
    }
    constexpr int SchedIdle = 5;
    constexpr int SchedOther = 0;
    struct Case {
        Priority priority;
        int nice;
        int policy;
    };
    // Idle changes the scheduling policy and leaves nice at 0, while the lowered priorities change
    // nice and keep the policy. The unknown index 9 is expected to act like Normal.
    const Case cases[] = {
        {Priority::Lowest, 10, SchedOther},
        {Priority::Low, 5, SchedOther},
        {Priority::Normal, 0, SchedOther},
        {Priority(9), 0, SchedOther},
        {Priority::Idle, 0, SchedIdle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.priority));
        bool ok = false;
        // Neither start value is one the kernel can report, as nice runs from -20 to 19, so a
        // reading that was not taken cannot pass.
        int nice = -100;
        int policy = -1;
        onFreshThread([&] {
            ok = Tarq::Thread::setCurrentThreadPriority(c.priority);
            nice = taskNice();
            policy = taskPolicy();
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(nice, c.nice);
        EXPECT_EQ(policy, c.policy);
    }
}

// Compares the floating-point fields exactly, since the callers want proof that no sample was
// recorded at all, not that the figures are close.
void expectSameStatistics(const SleepStatistics &a, const SleepStatistics &b) {
    EXPECT_EQ(a.estimate, b.estimate);
    EXPECT_EQ(a.mean, b.mean);
    EXPECT_EQ(a.m2, b.m2);
    EXPECT_EQ(a.count, b.count);
}

TEST(PreciseSleep, APastTargetLeavesTheStatisticsAlone) {
    onFreshThread([] {
        Tarq::Timer::preciseSleepUntil(Tarq::Timer::current() - 1000000);
        Tarq::Timer::preciseSleepUntil(0);
        expectSameStatistics(Tarq::Timer::sleepStatistics(), SleepStatistics());
    });
}

// Waits `nanoseconds` on a fresh thread and returns what that thread learned.
SleepStatistics statisticsAfterWaiting(std::uint64_t nanoseconds) {
    SleepStatistics learned;
    onFreshThread([&] {
        const std::uint64_t target = Tarq::Timer::current() + nanoseconds;
        Tarq::Timer::preciseSleepUntil(target);
        EXPECT_GE(Tarq::Timer::current(), target);
        // Has to be read before the thread ends: the statistics are thread-local, and the calling
        // thread would see its own.
        learned = Tarq::Timer::sleepStatistics();
    });
    return learned;
}

// 50 microseconds is too short to hand to the scheduler, so the wait must end without a recorded
// sleep.
TEST(PreciseSleep, AShortWaitOnlySpins) { expectSameStatistics(statisticsAfterWaiting(50000), SleepStatistics()); }

TEST(PreciseSleep, ALongerWaitSleepsAndLearnsFromTheShortSleeps) {
    // Long enough that a loaded machine, whose sleeps overrun the learned
    // limit now and then, still leaves several short sleeps to learn from.
    const SleepStatistics s = statisticsAfterWaiting(200000000);
    // The sample variance below divides by count - 1, so a single sample has to stop the test
    // here.
    ASSERT_GT(s.count, 1u);
    EXPECT_GT(s.mean, 0.0);
    EXPECT_LT(s.mean, 0.002);
    // The estimate is the mean plus two sample standard deviations, with m2 as the sum of squared
    // deviations: for m2 = 8 and count = 3 it lies 2 * sqrt(8 / 2) = 4 above the mean.
    EXPECT_DOUBLE_EQ(s.estimate, s.mean + 2.0 * std::sqrt(s.m2 / double(s.count - 1)));
}

TEST(Timer, SleepForAndDeltas) {
    const std::uint64_t before = Tarq::Timer::current();
    Tarq::Timer::sleepFor(0);
    // A negative duration has to be taken as no wait; read as unsigned it would block the test
    // practically for ever. The 2 ms bound below rests on the third call.
    Tarq::Timer::sleepFor(-5);
    Tarq::Timer::sleepFor(2000000);
    EXPECT_GE(Tarq::Timer::deltaMicroseconds(before, Tarq::Timer::current()), 2000);

    // Nanoseconds are cut towards zero, not rounded down: 3000 to 500 is -2500 ns and gives -2,
    // where a floor would give -3.
    const struct {
        std::uint64_t earlier, later;
        std::int64_t micro;
    } deltas[] = {{0, 1999, 1}, {5, 5, 0}, {1000, 0, -1}, {3000, 500, -2}, {0, 1000000, 1000}};
    for (const auto &d : deltas) {
        EXPECT_EQ(Tarq::Timer::deltaMicroseconds(d.earlier, d.later), d.micro) << d.earlier << " " << d.later;
    }
}

TEST(Timer, NowAndElapsedReadTheSameClock) {
    const std::uint64_t before = Tarq::Timer::current();
    std::uint64_t stamp = 0;
    Tarq::Timer::now(stamp);
    const std::uint64_t after = Tarq::Timer::current();
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
    Tarq::Timer::sleepFor(2000000);
    EXPECT_GE(Tarq::Timer::elapsedMicroseconds(stamp), 2000);
    // A stamp taken later than now reads as negative time.
    EXPECT_LT(Tarq::Timer::elapsedMicroseconds(Tarq::Timer::current() + 1000000000), -900000);
}

TEST(ProfilingTimer, SamplesWrapAroundTheRing) {
    Tarq::ProfilingTimer timer(120);
    EXPECT_EQ(timer.size(), 120u);
    for (int i = 0; i < 120; i++) {
        EXPECT_EQ(timer.index(), std::uint32_t(i));
        timer.logValue(i);
    }
    EXPECT_EQ(timer.index(), 0u);
    EXPECT_EQ(timer.data()[119], 119.0);
    timer.logValue(120);
    EXPECT_EQ(timer.index(), 1u);
    EXPECT_EQ(timer.data()[0], 120.0);
    // Sample 120 has replaced sample 0, so the ring holds 1 to 120 with a mean of 60.5; with the
    // old 0 still there it would be 59.5.
    EXPECT_DOUBLE_EQ(timer.average(), 121.0 / 2.0);
}

TEST(ProfilingTimer, AccumulatedTimeIsLoggedInMilliseconds) {
    Tarq::ProfilingTimer timer(4);
    timer.start();
    Tarq::Thread::sleepMilliseconds(2);
    const std::int64_t first = timer.end();
    timer.start();
    const std::int64_t second = timer.end();
    EXPECT_GE(first, 2000);
    timer.log();
    // Both intervals end up in one sample, because end() adds to a running sum that log() stores,
    // converted from microseconds to milliseconds.
    EXPECT_DOUBLE_EQ(timer.data()[0], double(first) / 1000.0 + double(second) / 1000.0);
    timer.reset();
    // After a reset the log still takes up a slot, with the value 0.
    timer.log();
    EXPECT_EQ(timer.data()[1], 0.0);
}

TEST(ProfilingTimer, LogAndRestartLogsTheTimeBetweenCalls) {
    Tarq::ProfilingTimer timer(4);
    // Fills slot 0, so the two restarts below land in slots 1 and 2.
    timer.logValue(7);
    timer.start();
    Tarq::Thread::sleepMilliseconds(3);
    timer.end();  // leaves 3 ms or more that the first restart must drop
    timer.logAndRestart();
    EXPECT_EQ(timer.index(), 2u);
    EXPECT_GE(timer.data()[1], 0.0);
    EXPECT_LT(timer.data()[1], 3.0);
    Tarq::Thread::sleepMilliseconds(2);
    timer.logAndRestart();
    EXPECT_GE(timer.data()[2], 2.0);
}

TEST(ProfilingTimer, WithoutSamplesNothingIsStored) {
    // With no slots, neither wrapping the index nor averaging may divide by the size.
    Tarq::ProfilingTimer timer(0);
    timer.logValue(3);
    timer.logAndRestart();
    EXPECT_EQ(timer.index(), 0u);
    EXPECT_EQ(timer.average(), 0.0);
}

}  // namespace
