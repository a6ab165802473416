// The display-list state's interrupts and screen updates, and the ids and
// waits of the workload and present queues they feed, on queues without a
// device (presents then only advance their ids).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/thread.h"
#include "tarq/frame_pipeline.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

// Calls State's interrupts, full syncs and screen updates directly and watches the ids that the
// workload and present queues report back. The fixture's queues stay idle until a test calls
// setUpQueues, so behaviour before setup can be checked too. Queue threads work behind the caller,
// so tests wait for an id before reading progress, and touch the shared configuration and progress
// records under their mutexes. The shutdown test builds queues of its own to destroy them midway,
// and the last test gives State a real device instead of queues.
std::atomic<int> interruptChecks = 0;
uint32_t interruptBitsSeenByCheck = 0;
// Has to point at the register under test before an interrupt is raised, since the callback reads
// through it.
uint32_t *checkedRegister = nullptr;

void countInterruptCheck() {
    // Takes a copy at the moment of the call, which lets a test tell a bit set before the callback
    // from one set after it.
    interruptBitsSeenByCheck = *checkedRegister;
    interruptChecks++;
}

class TarqServicesQueues : public ::testing::Test {
protected:
    // A separate step rather than part of SetUp, because some tests need queues that were never
    // started. No device is passed, and the present queue is given the workload queue it follows.
    void setUpQueues() {
        workloadQueue.setup({.sharedResources = &shared});
        presentQueue.setup({.workloadQueue = &workloadQueue, .sharedResources = &shared});
        State::Core core;
        core.workloadQueue = &workloadQueue;
        core.presentQueue = &presentQueue;
        core.sharedResources = &shared;
        core.userConfig = &userConfig;
        state.setup(core);
    }

    uint8_t rdram[64] = {};
    uint32_t miIntrReg = 0;
    UserConfiguration userConfig;
    // Declared before the queues and the state, so it is destroyed after them and their pointers
    // to it stay valid until their threads are gone.
    SharedQueueResources shared;
    WorkloadQueue workloadQueue;
    PresentQueue presentQueue;
    State state{rdram, sizeof(rdram), &miIntrReg, countInterruptCheck};
};

} // namespace

TEST_F(TarqServicesQueues, InterruptsSetTheirBitBeforeTheCheckAndKeepTheOthers) {
    struct Case {
        const char *label;
        void (State::*raise)();
        uint32_t before;
        uint32_t after;
    };
    // DP sets 0x20 and SP sets 0x01 by or-ing: 0x3E with SP becomes 0x3F, and DP on 0x20 leaves it
    // unchanged but must still call the check once.
    const Case cases[] = {
        {"DP", &State::dpInterrupt, 0, 0x20},
        {"SP", &State::spInterrupt, 0, 0x01},
        {"DP over SP", &State::dpInterrupt, 0x01, 0x21},
        {"SP over other bits", &State::spInterrupt, 0x3E, 0x3F},
        {"DP already set", &State::dpInterrupt, 0x20, 0x20},
    };
    checkedRegister = &miIntrReg;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.label);
        miIntrReg = entry.before;
        // The counter is never reset, so each case compares against its value just before the
        // interrupt.
        const int checksBefore = interruptChecks;
        (state.*entry.raise)();
        EXPECT_EQ(miIntrReg, entry.after);
        EXPECT_EQ(interruptChecks - checksBefore, 1);
        EXPECT_EQ(interruptBitsSeenByCheck, entry.after);
    }
}

TEST_F(TarqServicesQueues, InterruptsWithoutACallbackOnlySetTheBit) {
    State silent(rdram, sizeof(rdram), &miIntrReg, nullptr);
    silent.spInterrupt();
    silent.dpInterrupt();
    EXPECT_EQ(miIntrReg, 0x21u);
}

TEST_F(TarqServicesQueues, ScreenUpdatesBeforeSetupHandNothingOver) {
    VIRegisters vi;
    vi.width = 320;
    // Without queues no id may advance, yet the registers are still remembered as the last screen.
    state.updateScreen(vi, false);
    EXPECT_EQ(state.lastWorkloadId, 0u);
    EXPECT_EQ(state.lastPresentId, 0u);
    EXPECT_EQ(state.lastScreenVI, vi);
}

TEST_F(TarqServicesQueues, WaitsOnQueuesThatAreNotRunningReturnAtOnce) {
    // Nothing with id 5 is ever submitted, so a wait that did not notice the queue is not running
    // would hang the test instead of failing it.
    workloadQueue.waitForWorkloadId(5);
    workloadQueue.waitForIdle();
    presentQueue.waitForPresentId(5);
    presentQueue.waitForIdle();
    EXPECT_EQ(workloadQueue.processedWorkloadId(), 0u);
    EXPECT_EQ(presentQueue.presentedPresentId(), 0u);
}

TEST_F(TarqServicesQueues, EachFullSyncAndScreenUpdateAdvanceTheirIdsAndTheWaitsReachThem) {
    setUpQueues();
    VIRegisters vi;
    vi.origin = 0x123456;
    for (uint64_t i = 1; i <= 40; i++) {
        // Changes the registers in each round, so lastScreenVI can only match if it was replaced
        // by this very update.
        vi.vStart = uint32_t(i);
        state.fullSync();
        state.updateScreen(vi, false);
        EXPECT_EQ(state.lastWorkloadId, i);
        EXPECT_EQ(state.lastPresentId, i);
        EXPECT_EQ(state.lastScreenVI, vi);
    }
    // The ids in State advance as work is handed over, the processed ids only once the threads get
    // to it, so the waits have to come before the comparisons.
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    presentQueue.waitForPresentId(state.lastPresentId);
    EXPECT_EQ(workloadQueue.processedWorkloadId(), 40u);
    EXPECT_EQ(presentQueue.presentedPresentId(), 40u);
    workloadQueue.waitForIdle();
    presentQueue.waitForIdle();
    // Without a swap chain nothing reaches a window.
    EXPECT_EQ(presentQueue.swapChainPresentCount(), 0u);
}

TEST_F(TarqServicesQueues, AScreenUpdateAsksForThePictureOfTheLastWorkloadAndMakesNone) {
    setUpQueues();
    state.fullSync();
    state.updateScreen({}, false);
    // A second update without a full sync in between takes present id 2 while the workload id
    // stays at 1.
    state.updateScreen({}, false);
    EXPECT_EQ(state.lastWorkloadId, 1u);
    EXPECT_EQ(state.lastPresentId, 2u);
    presentQueue.waitForPresentId(2);
    workloadQueue.waitForIdle();
    EXPECT_EQ(workloadQueue.processedWorkloadId(), 1u);
    EXPECT_EQ(presentQueue.presentedPresentId(), 2u);
}

TEST_F(TarqServicesQueues, AWaiterOnAnotherThreadIsWokenByTheWorkload) {
    setUpQueues();
    std::atomic<bool> returned = false;
    // The waiter may ask for id 3 before any work has been submitted, so it has to sleep through
    // ids 1 and 2 and still be woken. A lost wake-up would show as a join that never returns.
    std::thread waiter([&] {
        workloadQueue.waitForWorkloadId(3);
        presentQueue.waitForPresentId(3);
        returned = true;
    });
    for (int i = 0; i < 3; i++) {
        state.fullSync();
        state.updateScreen({}, false);
    }
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST_F(TarqServicesQueues, TheWorkloadThreadTakesANewUserConfigurationOnce) {
    setUpQueues();
    UserConfiguration edited;
    edited.developerMode = true;
    edited.antialiasing = UserConfiguration::Antialiasing::MSAA4X;
    {
        // The new configuration and its flags change together under the mutex the workload thread
        // takes. userConfigApplied starts false, so finding it true later shows that the thread
        // did the work.
        std::lock_guard lock(shared.configurationMutex);
        shared.userConfig = edited;
        shared.userConfigChanged = true;
        shared.resetRenderTargets = true;
        shared.userConfigApplied = false;
    }
    {
        // Both records are marked finished, so the one that turns unfinished is the one a workload
        // has taken.
        std::lock_guard lock(shared.progressMutex);
        shared.progress[0].finished = true;
        shared.progress[1].finished = true;
    }
    // A present between the two workloads: each gets a record of its own.
    state.fullSync();
    state.updateScreen({}, false);
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_FALSE(shared.userConfigChanged);
        EXPECT_FALSE(shared.resetRenderTargets);
        EXPECT_TRUE(shared.userConfigApplied);
        // A later edit that is not handed over must not be taken.
        shared.userConfig.developerMode = false;
    }
    {
        std::lock_guard lock(shared.progressMutex);
        // Workload 1 (present 0) kept the first record.
        EXPECT_EQ(shared.activeProgress, 0u);
        EXPECT_FALSE(shared.progress[0].finished);
        // One frame, not interpolated: the present thread takes it from the
        // framebuffer's own target, not through the record.
        EXPECT_EQ(shared.progress[0].total, 1u);
        EXPECT_EQ(shared.progress[0].produced, 0u);
        // Still finished, so the first workload left the other record alone.
        EXPECT_TRUE(shared.progress[1].finished);
    }
    state.fullSync();
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    {
        std::lock_guard lock(shared.configurationMutex);
        // The queue's copy still has developerMode on although the shared one was switched off
        // above: with userConfigChanged false, the second workload must not copy it again.
        EXPECT_EQ(workloadQueue.userConfig, edited);
    }
    std::lock_guard lock(shared.progressMutex);
    // The second workload follows present 1 while the first belonged to present 0, and that
    // difference moves it to the other record.
    EXPECT_EQ(shared.activeProgress, 1u) << "a new present flips the record";
    EXPECT_FALSE(shared.progress[1].finished);
}

// The workload thread is held inside its first workload (on the
// configuration mutex this test holds) with the ring's second slot waiting:
// destroying the queue must wait for that thread to end, and must not work
// through the rest.
TEST_F(TarqServicesQueues, DestroyingRunningQueuesWithWorkQueuedJoinsTheirThreads) {
    // Held by pointers so that the test can destroy each queue at a chosen moment.
    auto workloads = std::make_unique<WorkloadQueue>();
    auto presents = std::make_unique<PresentQueue>();
    workloads->setup({.sharedResources = &shared});
    presents->setup({});
    shared.progress[0].finished = true;
    shared.progress[1].finished = true;
    // Locked before any work is handed over, otherwise the first workload could run through before
    // the test holds it. A unique_lock is used because it must be released by hand further down.
    std::unique_lock held(shared.configurationMutex);
    // The current slot is filled first and then passed on by advancing. The two present ids
    // differ, so each workload would take a record of its own.
    for (uint64_t i = 1; i <= 2; i++) {
        workloads->currentWorkload().workloadId = i;
        workloads->currentWorkload().presentId = i;
        workloads->advanceToNextWorkload();
    }
    for (uint64_t i = 1; i <= 100; i++) {
        presents->submit({i, i, {}});
    }
    // Named once it runs; then held by the configuration mutex.
    ASSERT_TRUE(aesk_testing::wait_until([] {
        const std::vector<pid_t> named = aesk_testing::threads_named("Tarq Workload");
        // The name shows that the thread has started and the waiting state that it is blocked;
        // both are needed before the destruction begins.
        return named.size() == 1 && aesk_testing::thread_is_waiting(named[0]);
    }));

    std::atomic<bool> destroyed = false;
    std::atomic<pid_t> destroyer = 0;
    std::thread destroying([&] {
        // Stored before the reset, so the test can watch this thread block inside the destructor.
        // Zero means that it has not started yet.
        destroyer = pid_t(hostos::current_thread_id());
        workloads.reset();
        destroyed = true;
    });
    // Ends on either outcome, an early return or a blocked destructor, and the next check tells
    // which one it was.
    EXPECT_TRUE(aesk_testing::wait_until([&] { return destroyed || (destroyer != 0 && aesk_testing::thread_is_waiting(destroyer)); }));
    EXPECT_FALSE(destroyed) << "the destructor returned while its thread was still inside a workload";
    // Lets the held workload finish, which allows its thread to end and the destructor to return.
    // Joining before this would deadlock.
    held.unlock();
    destroying.join();
    EXPECT_TRUE(destroyed);
    // Each new present takes the other record: workload 1 took the second.
    EXPECT_FALSE(shared.progress[1].finished) << "the held workload finished";
    EXPECT_TRUE(shared.progress[0].finished) << "workload 2 was dropped, not run";
    presents.reset();
    // A joined thread leaves the kernel's list a moment after it ended.
    for (const char *name : {"Tarq Workload", "Tarq Idle", "Tarq Present"}) {
        EXPECT_TRUE(aesk_testing::wait_until([&] { return aesk_testing::threads_named(name).empty(); })) << name;
    }
}

TEST(TarqServicesState, MultisamplingFollowsTheAntialiasingSettingAndTheDevice) {
    AESK_NEEDS_VULKAN_DEVICE();
    std::unique_ptr<strov::RenderInterface> renderInterface = strov::CreateVulkanInterface();
    ASSERT_NE(renderInterface, nullptr);
    std::unique_ptr<strov::RenderDevice> device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    // The expected values depend on this capability, so the test holds on devices with and without
    // it.
    const bool placeable = device->getCapabilities().sampleLocations;

    uint8_t rdram[16] = {};
    uint32_t miIntrReg = 0;
    UserConfiguration userConfig;
    State state(rdram, sizeof(rdram), &miIntrReg, nullptr);
    State::Core core;
    core.device = device.get();
    core.userConfig = &userConfig;
    state.setup(core);
    const std::pair<UserConfiguration::Antialiasing, uint32_t> cases[] = {
        {UserConfiguration::Antialiasing::MSAA4X, 4},
        {UserConfiguration::Antialiasing::None, 1},
        {UserConfiguration::Antialiasing::MSAA8X, 8},
        {UserConfiguration::Antialiasing::MSAA2X, 2},
    };
    for (const auto &[antialiasing, samples] : cases) {
        // The state was given a pointer to this configuration, so the edit is visible to it, but
        // the pattern follows only when updateMultisampling is called.
        userConfig.antialiasing = antialiasing;
        state.updateMultisampling();
        // A device that cannot place samples draws single-sampled.
        EXPECT_EQ(state.multisampling.sampleCount, placeable ? samples : 1u);
        // One sample needs no placing, so the None case expects this to be off even on a device
        // that could place samples.
        EXPECT_EQ(state.multisampling.sampleLocationsEnabled, placeable && samples > 1);
    }
}
