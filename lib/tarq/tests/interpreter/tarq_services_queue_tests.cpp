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
#include "tarq/matrix.h"
#include "tarq/present_queue.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"

using namespace Tarq;

namespace {

std::atomic<int> interruptChecks = 0;
uint32_t interruptBitsSeenByCheck = 0;
uint32_t *checkedRegister = nullptr;

void countInterruptCheck() {
    interruptBitsSeenByCheck = *checkedRegister;
    interruptChecks++;
}

class TarqServicesQueues : public ::testing::Test {
protected:
    void setUpQueues() {
        workloadQueue.setup({.sharedResources = &shared});
        presentQueue.setup({.workloadQueue = &workloadQueue, .sharedResources = &shared});
        State::Core core;
        core.workloadQueue = &workloadQueue;
        core.presentQueue = &presentQueue;
        core.sharedResources = &shared;
        core.userConfig = &userConfig;
        core.enhancementConfig = &enhancementConfig;
        state.setup(core);
    }

    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x40000);
    uint32_t miIntrReg = 0;
    UserConfiguration userConfig;
    EnhancementConfiguration enhancementConfig;
    SharedQueueResources shared;
    WorkloadQueue workloadQueue;
    PresentQueue presentQueue;
    State state{rdram.data(), uint32_t(rdram.size()), &miIntrReg, countInterruptCheck};
};

} // namespace

TEST_F(TarqServicesQueues, InterruptsSetTheirBitBeforeTheCheckAndKeepTheOthers) {
    struct Case {
        const char *label;
        void (State::*raise)();
        uint32_t before;
        uint32_t after;
    };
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
        const int checksBefore = interruptChecks;
        (state.*entry.raise)();
        EXPECT_EQ(miIntrReg, entry.after);
        EXPECT_EQ(interruptChecks - checksBefore, 1);
        EXPECT_EQ(interruptBitsSeenByCheck, entry.after);
    }
}

TEST_F(TarqServicesQueues, InterruptsWithoutACallbackOnlySetTheBit) {
    State silent(rdram.data(), uint32_t(rdram.size()), &miIntrReg, nullptr);
    silent.spInterrupt();
    silent.dpInterrupt();
    EXPECT_EQ(miIntrReg, 0x21u);
}

TEST_F(TarqServicesQueues, ScreenUpdatesBeforeSetupHandNothingOver) {
    VI vi;
    vi.width = 320;
    state.updateScreen(vi, false);
    EXPECT_EQ(state.lastWorkloadId, 0u);
    EXPECT_EQ(state.lastPresentId, 0u);
    EXPECT_EQ(state.lastVI, vi);
}

TEST_F(TarqServicesQueues, WaitsOnQueuesThatAreNotRunningReturnAtOnce) {
    workloadQueue.waitForWorkloadId(5);
    workloadQueue.waitForIdle();
    presentQueue.waitForPresentId(5);
    presentQueue.waitForIdle();
    EXPECT_EQ(workloadQueue.processedWorkloadId(), 0u);
    EXPECT_EQ(presentQueue.presentedId(), 0u);
}

TEST_F(TarqServicesQueues, EachFullSyncAndScreenUpdateAdvanceTheirIdsAndTheWaitsReachThem) {
    setUpQueues();
    // A 16-bit picture whose active area moves: a new picture each time.
    VI vi;
    vi.status = 0x3002;
    vi.hStart = 0x006C02EC;
    vi.origin = 0x123456;
    for (uint64_t i = 1; i <= 40; i++) {
        vi.vStart = uint32_t(i);
        state.fullSync();
        state.updateScreen(vi, false);
        EXPECT_EQ(state.lastWorkloadId, i);
        EXPECT_EQ(state.lastPresentId, i);
        EXPECT_EQ(state.lastVI, vi);
    }
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    presentQueue.waitForPresentId(state.lastPresentId);
    EXPECT_EQ(workloadQueue.processedWorkloadId(), 40u);
    EXPECT_EQ(presentQueue.presentedId(), 40u);
    workloadQueue.waitForIdle();
    presentQueue.waitForIdle();
    // Without a swap chain nothing reaches a window.
    EXPECT_EQ(presentQueue.swapChainPresentCount(), 0u);
}

TEST_F(TarqServicesQueues, AWaiterOnAnotherThreadIsWokenByTheWorkload) {
    setUpQueues();
    std::atomic<bool> returned = false;
    std::thread waiter([&] {
        workloadQueue.waitForWorkloadId(3);
        presentQueue.waitForPresentId(3);
        returned = true;
    });
    VI vi;
    vi.status = 0x3002;
    vi.hStart = 0x006C02EC;
    for (uint32_t i = 1; i <= 3; i++) {
        state.fullSync();
        vi.origin = i;
        vi.vStart = i;
        state.updateScreen(vi, false);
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
        std::lock_guard lock(shared.configurationMutex);
        shared.userConfig = edited;
        shared.userConfigChanged = true;
        shared.resetRenderTargets = true;
        shared.userConfigApplied = false;
    }
    {
        std::lock_guard lock(shared.progressMutex);
        shared.progress[0].finished = true;
        shared.progress[1].finished = true;
    }
    // A present between the two workloads: each gets a record of its own.
    state.fullSync();
    VI vi;
    vi.origin = 0x1000;
    state.updateScreen(vi, false);
    // The id is published after the workload's first frame; the handover
    // is taken at the workload's end.
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    workloadQueue.waitForIdle();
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
        EXPECT_TRUE(shared.progress[1].finished);
    }
    state.fullSync();
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    workloadQueue.waitForIdle();
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_EQ(workloadQueue.userConfig, edited);
    }
    std::lock_guard lock(shared.progressMutex);
    EXPECT_EQ(shared.activeProgress, 1u) << "a new present flips the record";
    EXPECT_FALSE(shared.progress[1].finished);
}

// The workload thread is held inside its first workload (on the
// configuration mutex this test holds) with the ring's second slot waiting:
// destroying the queue must wait for that thread to end, and must not work
// through the rest.
TEST_F(TarqServicesQueues, DestroyingRunningQueuesWithWorkQueuedJoinsTheirThreads) {
    auto workloads = std::make_unique<WorkloadQueue>();
    auto presents = std::make_unique<PresentQueue>();
    workloads->setup({.sharedResources = &shared});
    presents->setup({});
    shared.progress[0].finished = true;
    shared.progress[1].finished = true;
    std::unique_lock held(shared.configurationMutex);
    for (uint64_t i = 1; i <= 2; i++) {
        workloads->currentWorkload().workloadId = i;
        workloads->currentWorkload().presentId = i;
        workloads->advanceToNextWorkload();
    }
    // A full present ring waits on nothing but its own thread.
    for (uint64_t i = 1; i < PresentQueue::SlotCount; i++) {
        presents->currentPresent().presentId = i;
        presents->currentPresent().workloadId = i;
        presents->advanceToNextPresent();
    }
    // Named once it runs; then held by the configuration mutex.
    ASSERT_TRUE(aesk_testing::wait_until([] {
        const std::vector<pid_t> named = aesk_testing::threads_named("Tarq Workload");
        return named.size() == 1 && aesk_testing::thread_is_waiting(named[0]);
    }));

    std::atomic<bool> destroyed = false;
    std::atomic<pid_t> destroyer = 0;
    std::thread destroying([&] {
        destroyer = pid_t(hostos::current_thread_id());
        workloads.reset();
        destroyed = true;
    });
    EXPECT_TRUE(aesk_testing::wait_until([&] { return destroyed || (destroyer != 0 && aesk_testing::thread_is_waiting(destroyer)); }));
    EXPECT_FALSE(destroyed) << "the destructor returned while its thread was still inside a workload";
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
    std::unique_ptr<strov::RenderInterface> renderInterface = strov::createInterface(strov::Api::Vulkan);
    ASSERT_NE(renderInterface, nullptr);
    std::unique_ptr<strov::RenderDevice> device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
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
        userConfig.antialiasing = antialiasing;
        state.updateMultisampling();
        // A device that cannot place samples draws single-sampled.
        EXPECT_EQ(state.multisampling.sampleCount, placeable ? samples : 1u);
        EXPECT_EQ(state.multisampling.sampleLocationsEnabled, placeable && samples > 1);
    }
}

namespace {

// NTSC 320×240, 16-bit, the picture at 0x10000.
VI ntscAt(uint32_t address) {
    VI vi;
    vi.status = 0x3002;
    vi.origin = address + 640;
    vi.width = 320;
    vi.hStart = 0x006C02EC;
    vi.vStart = 0x002501FF;
    vi.xScale = 0x200;
    vi.yScale = 0x400;
    return vi;
}

} // namespace

// One game's VI updates in order, each row after the ones above it.
TEST_F(TarqServicesQueues, AScreenUpdatePresentsOnlyAChangedPicture) {
    setUpQueues();
    VI blank = ntscAt(0x10000);
    blank.hStart = 0;
    VI eightBit = ntscAt(0x10000);
    eightBit.status = 0x3001;
    VI pastTheEnd = ntscAt(0x3FD00);
    // NewBytes: the CPU wrote the last pixel of the image the row shows.
    enum Change { None, DrawIntoImage, NewBytes, PresentEarly };
    struct Row {
        const char *name;
        VI vi;
        Change change;
        bool early;
        bool presents;
        uint32_t viCount;
        int32_t pushedCount;  // the newest count of the VI history, -1: none pushed
        size_t imageBytes;    // of the queued present
    };
    const Row rows[] = {
        {"the first picture", ntscAt(0x10000), None, false, true, 0, 1, 153600},
        {"the same registers", ntscAt(0x10000), None, false, false, 1, -1, 0},
        {"the same registers again", ntscAt(0x10000), None, false, false, 2, -1, 0},
        {"another image with the same bytes", ntscAt(0x10400), None, false, false, 0, 3, 0},
        {"a new origin", ntscAt(0x10800), NewBytes, false, true, 0, 1, 153600},
        {"the CPU draws into the shown image", ntscAt(0x10800), DrawIntoImage, false, true, 0, 1, 153600},
        {"an 8-bit image", eightBit, None, false, true, 0, 1, 0},
        {"the CPU draws into the 8-bit image", eightBit, DrawIntoImage, false, false, 1, -1, 0},
        {"nothing shown", blank, None, false, true, 1, -1, 0},
        {"still nothing shown", blank, None, false, false, 1, -1, 0},
        {"a picture past the end of RDRAM", pastTheEnd, None, false, true, 0, 2, 0x300},
        {"Present Early: the VI update only keeps the history", ntscAt(0x10000), PresentEarly, false, false, 0, 1, 0},
        {"Present Early: the full sync presents", ntscAt(0x10000), PresentEarly, true, true, 0, -1, 153600},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        enhancementConfig.presentationMode = row.change == PresentEarly
                                                 ? EnhancementConfiguration::PresentationMode::PresentEarly
                                                 : EnhancementConfiguration::PresentationMode::SkipBuffering;
        if (row.change == DrawIntoImage) {
            rdram[row.vi.fbAddress() + 1000]++;
        } else if (row.change == NewBytes) {
            rdram[row.vi.fbAddress() + 153599]++;
        }
        const uint64_t presentsBefore = state.lastPresentId;
        const uint32_t countIndexBefore = state.viHistory.countIndex;
        state.updateScreen(row.vi, row.early);
        EXPECT_EQ(state.lastPresentId, presentsBefore + (row.presents ? 1 : 0));
        EXPECT_EQ(state.viCount, row.viCount);
        if (row.pushedCount < 0) {
            EXPECT_EQ(state.viHistory.countIndex, countIndexBefore);
        } else {
            EXPECT_NE(state.viHistory.countIndex, countIndexBefore);
            EXPECT_EQ(state.viHistory.counts[state.viHistory.countIndex], uint32_t(row.pushedCount));
        }
        if (row.presents) {
            const Present &present = presentQueue.presents[presentQueue.lastPresentIndex()];
            EXPECT_EQ(present.presentId, state.lastPresentId);
            EXPECT_EQ(present.vi, row.vi);
            EXPECT_FALSE(present.repeat);
            EXPECT_EQ(present.rdramImage.size(), row.imageBytes);
        }
    }
    presentQueue.waitForPresentId(state.lastPresentId);
}

// With "Present Early" the VI updates only keep the history; the full sync
// presents the VI state that shows the last picture its workload drew.
TEST_F(TarqServicesQueues, PresentEarlyPresentsFromTheFullSyncOnly) {
    setUpQueues();
    struct Drawn {
        uint32_t address;
        uint16_t width = 320;
        uint8_t size = 2;
        // One rectangle laid over the image with the blend colour by memory
        // alpha: no new picture.
        bool overlayOnly = false;
    };
    using Mode = EnhancementConfiguration::PresentationMode;
    struct Row {
        const char *name;
        Mode mode;
        bool fromRAM;
        std::vector<Drawn> pairs;
        uint32_t presented;  // the shown image's address, 0: no present
    };
    const uint32_t a = 0x10000, b = 0x1A000;
    const Row rows[] = {
        {"the image the newest VI state shows", Mode::PresentEarly, false, {{b}}, b},
        {"the image an older VI state shows", Mode::PresentEarly, false, {{a}}, a},
        {"the last pair drawn decides", Mode::PresentEarly, false, {{b}, {a}}, a},
        {"an image no VI state shows", Mode::PresentEarly, false, {{0x30000}}, 0},
        {"a width no VI state shows", Mode::PresentEarly, false, {{b, 640}}, 0},
        {"a pixel size no VI state shows", Mode::PresentEarly, false, {{b, 320, 3}}, 0},
        {"an overlay hides what was drawn before into its image", Mode::PresentEarly, false,
         {{b}, {b, 320, 2, true}}, 0},
        {"past an overlay, the image drawn before it", Mode::PresentEarly, false, {{a}, {b}, {b, 320, 2, true}}, a},
        {"nothing drawn", Mode::PresentEarly, false, {}, 0},
        {"presenting from RDRAM", Mode::PresentEarly, true, {{b}}, 0},
        {"Skip Buffering", Mode::SkipBuffering, false, {{b}}, 0},
    };
    // The game shows a, then b: two VI changes that present nothing.
    enhancementConfig.presentationMode = Mode::PresentEarly;
    for (const uint32_t address : {a, b}) {
        state.updateScreen(ntscAt(address), false);
    }
    EXPECT_EQ(state.lastPresentId, 0u);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        enhancementConfig.presentationMode = row.mode;
        presentQueue.presentFromRAM = row.fromRAM;
        Workload &w = state.currentWorkload();
        for (const Drawn &drawn : row.pairs) {
            w.addFramebufferPair(drawn.address, 0, drawn.size, drawn.width, 0);
            FramebufferPair &pair = w.currentFramebufferPair();
            pair.addProjection(0, Projection::Rectangle);
            DrawCall call;
            call.triangleCount = 2;
            call.otherModeL = drawn.overlayOnly ? (1u << 14 | 0x0C840000u) : 0;
            call.callIndex = w.drawCallCount++;
            pair.addDrawCall(call);
        }
        const uint64_t presentsBefore = state.lastPresentId;
        state.fullSync();
        ASSERT_EQ(state.lastPresentId, presentsBefore + (row.presented != 0 ? 1 : 0));
        if (row.presented != 0) {
            const Present &present = presentQueue.presents[presentQueue.lastPresentIndex()];
            EXPECT_EQ(present.vi, ntscAt(row.presented));
            EXPECT_EQ(present.workloadId, state.lastWorkloadId) << "shown once the workload it follows is drawn";
            EXPECT_EQ(present.rdramImage.size(), 153600u);
        }
        presentQueue.presentFromRAM = false;
    }
    workloadQueue.waitForWorkloadId(state.lastWorkloadId);
    presentQueue.waitForPresentId(state.lastPresentId);
}

TEST_F(TarqServicesQueues, WhilePausedEachScreenUpdateRepeatsTheLastWorkloadAndPresent) {
    setUpQueues();
    state.fullSync();
    state.updateScreen(ntscAt(0x10000), false);
    state.debuggerPaused = true;
    state.debugPairIndex = 2;
    state.debugAddress = 0x20000;
    float4x4 camera = matrixIdentity;
    camera.m[12] = 5.0f;
    for (uint64_t i = 1; i <= 2; i++) {
        // The debugger moves the picture and the camera while paused.
        state.debugDisplayWeight = 0.25f * float(i);
        state.freeCameraEnabled = true;
        state.freeCameraGroup = uint32_t(i);
        state.freeCameraView = camera;
        state.updateScreen(ntscAt(0x10000), false);
        // The render threads never write these; the repeat flag they clear.
        const Workload &repeated = workloadQueue.workloads[workloadQueue.lastWorkloadIndex()];
        EXPECT_EQ(repeated.pausedDisplayWeight, 0.25f * float(i));
        EXPECT_TRUE(repeated.freeCameraEnabled);
        EXPECT_EQ(repeated.freeCameraGroup, uint32_t(i));
        EXPECT_EQ(repeated.freeCameraView.m[12], 5.0f);
        EXPECT_EQ(state.lastWorkloadId, 1 + i);
        EXPECT_EQ(state.lastPresentId, 1 + i);
        const Present &present = presentQueue.presents[presentQueue.lastPresentIndex()];
        EXPECT_TRUE(present.repeat);
        EXPECT_EQ(present.presentId, state.lastPresentId);
        EXPECT_EQ(present.workloadId, state.lastWorkloadId);
        EXPECT_TRUE(present.debugAddressValid);
        EXPECT_EQ(present.debugAddress, 0x20000u);
        EXPECT_EQ(workloadQueue.workloads[workloadQueue.lastWorkloadIndex()].workloadId, state.lastWorkloadId);
        // The render threads take the repeats again.
        workloadQueue.waitForWorkloadId(state.lastWorkloadId);
        presentQueue.waitForPresentId(state.lastPresentId);
    }
    // A paused game keeps no VI history.
    EXPECT_EQ(state.viCount, 0u);
    state.debuggerPaused = false;
    state.updateScreen(ntscAt(0x10000), false);
    EXPECT_EQ(state.lastPresentId, 3u) << "the picture did not change";
    EXPECT_EQ(state.viCount, 1u);
}

// The consumer is held in its first present, waiting for a workload nobody
// has queued yet: three slots go in, the fourth waits asleep for a release.
TEST_F(TarqServicesQueues, ThePresentRingTakesThreeAndThenWaitsForARelease) {
    workloadQueue.setup({.sharedResources = &shared});
    presentQueue.setup({.workloadQueue = &workloadQueue, .sharedResources = &shared});
    for (uint64_t i = 1; i < PresentQueue::SlotCount; i++) {
        presentQueue.currentPresent().presentId = i;
        presentQueue.currentPresent().workloadId = 1;
        presentQueue.advanceToNextPresent();
    }
    std::atomic<pid_t> producer = 0;
    std::atomic<bool> advanced = false;
    std::thread fourth([&] {
        producer = pid_t(hostos::current_thread_id());
        presentQueue.currentPresent().presentId = 4;
        presentQueue.currentPresent().workloadId = 1;
        presentQueue.advanceToNextPresent();
        advanced = true;
    });
    ASSERT_TRUE(aesk_testing::wait_until([&] { return producer != 0; }));
    EXPECT_TRUE(aesk_testing::wait_until_waiting(producer)) << "a full ring must be waited on, not polled";
    EXPECT_FALSE(advanced);
    workloadQueue.currentWorkload().workloadId = 1;
    workloadQueue.advanceToNextWorkload();
    fourth.join();
    EXPECT_TRUE(advanced);
    presentQueue.waitForPresentId(4);
    EXPECT_EQ(presentQueue.presentedId(), 4u);
}

TEST_F(TarqServicesQueues, ThePresentRingKeepsEveryIdWithTheProducerFasterOrSlower) {
    presentQueue.setup({.sharedResources = &shared});
    constexpr uint64_t Count = 300;
    uint64_t id = 0;
    for (bool slower : {true, false}) {
        SCOPED_TRACE(slower ? "slower producer" : "faster producer");
        const uint64_t overtakenBefore = presentQueue.overtakenPresentCount();
        for (uint64_t i = 0; i < Count; i++) {
            Present &present = presentQueue.currentPresent();
            present.presentId = ++id;
            // Written here and read by the consumer: a slot handed out twice
            // is a data race the sanitizer build reports.
            present.rdramImage.assign(64, uint8_t(id));
            presentQueue.advanceToNextPresent();
            if (slower) {
                presentQueue.waitForPresentId(id);
                EXPECT_EQ(presentQueue.presentedId(), id);
            }
        }
        presentQueue.waitForPresentId(id);
        EXPECT_EQ(presentQueue.presentedId(), id);
        if (slower) {
            EXPECT_EQ(presentQueue.overtakenPresentCount(), overtakenBefore);
        }
    }
}

// The producer waits on a full ring while the consumer is held inside a
// present: destroying the queue wakes the producer at once, and the
// destructor returns once the consumer is out.
TEST_F(TarqServicesQueues, AQueueWithAFullRingShutsDownPromptly) {
    workloadQueue.setup({.sharedResources = &shared});
    auto presents = std::make_unique<PresentQueue>();
    presents->setup({.workloadQueue = &workloadQueue, .sharedResources = &shared});
    for (uint64_t i = 1; i < PresentQueue::SlotCount; i++) {
        presents->currentPresent().presentId = i;
        presents->currentPresent().workloadId = 1;
        presents->advanceToNextPresent();
        if (i == 1) {
            // The ring is full before the consumer has taken anything, so
            // first see it asleep on the workload of its first present:
            // with a present queued, that is its only wait.
            std::vector<pid_t> consumer;
            ASSERT_TRUE(aesk_testing::wait_until([&] {
                consumer = aesk_testing::threads_named("Tarq Present");
                return consumer.size() == 1;
            }));
            ASSERT_TRUE(aesk_testing::wait_until_waiting(consumer[0]));
        }
    }
    // The producer holds the queue itself, not the owner being reset.
    PresentQueue *queue = presents.get();
    std::atomic<pid_t> producer = 0;
    std::atomic<bool> advanced = false;
    std::thread fourth([&] {
        producer = pid_t(hostos::current_thread_id());
        queue->advanceToNextPresent();
        advanced = true;
    });
    ASSERT_TRUE(aesk_testing::wait_until([&] { return producer != 0; }));
    ASSERT_TRUE(aesk_testing::wait_until_waiting(producer));
    std::atomic<bool> destroyed = false;
    std::thread destroying([&] {
        presents.reset();
        destroyed = true;
    });
    EXPECT_TRUE(aesk_testing::wait_until([&] { return advanced.load(); })) << "the producer was not woken";
    fourth.join();
    EXPECT_FALSE(destroyed) << "the consumer is still inside its present";
    workloadQueue.currentWorkload().workloadId = 1;
    workloadQueue.advanceToNextWorkload();
    destroying.join();
    EXPECT_TRUE(destroyed);
}
