#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <thread>

#include <gtest/gtest.h>

#include "hostos/thread.h"

namespace {

struct Scheduling {
    int policy = -1;
    int nice = 0;
};

Scheduling currentScheduling() {
    Scheduling s;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &s.policy, &param);
    s.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(hostos::current_thread_id()));
    return s;
}

// Runs `body` on a thread of its own so the test's main thread keeps its
// scheduling, then returns what the main thread has afterwards.
template <typename Body>
Scheduling onOwnThread(Body body) {
    std::thread(body).join();
    return currentScheduling();
}

TEST(HostThreadScheduling, NiceValueAppliesToTheCallingThreadOnly) {
    const Scheduling before = currentScheduling();
    Scheduling inside;
    bool ok = false;
    const Scheduling after = onOwnThread([&] {
        ok = hostos::set_current_thread_nice(before.nice + 5);
        inside = currentScheduling();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(inside.policy, SCHED_OTHER);
    EXPECT_EQ(inside.nice, before.nice + 5);
    EXPECT_EQ(after.nice, before.nice);
}

TEST(HostThreadScheduling, IdleClassAndBackToOrdinaryScheduling) {
    Scheduling idle;
    Scheduling back;
    bool toIdle = false;
    bool toOrdinary = false;
    const Scheduling after = onOwnThread([&] {
        toIdle = hostos::set_current_thread_idle_class();
        idle = currentScheduling();
        toOrdinary = hostos::set_current_thread_nice(19);
        back = currentScheduling();
    });
    EXPECT_TRUE(toIdle);
    EXPECT_EQ(idle.policy, SCHED_IDLE);
    // Leaving the idle class may be refused without privileges; when it is
    // allowed, the thread must really be back in ordinary scheduling.
    if (toOrdinary) {
        EXPECT_EQ(back.policy, SCHED_OTHER);
        EXPECT_EQ(back.nice, 19);
    } else {
        EXPECT_EQ(back.policy, SCHED_IDLE);
    }
    EXPECT_EQ(after.policy, SCHED_OTHER);
}

}  // namespace
