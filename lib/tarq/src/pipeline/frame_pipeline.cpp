#include "tarq/frame_pipeline.h"

#include <algorithm>

#include "../parked_thread.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"

namespace Tarq {

// WorkloadQueue

WorkloadQueue::WorkloadQueue() = default;

WorkloadQueue::~WorkloadQueue() {
    {
        std::lock_guard lock(ringMutex);
        running = false;
    }
    ringChanged.notify_all();
    if (workloadThread.joinable()) {
        workloadThread.join();
    }
    idleThread.reset();
}

void WorkloadQueue::setup(const Core &setupCore) {
    core = setupCore;
    {
        std::lock_guard lock(ringMutex);
        running = true;
    }
    workloadThread = std::thread([this] { threadLoop(); });
    idleThread = std::make_unique<ParkedThread>("Tarq Idle");
}

void WorkloadQueue::advanceToNextWorkload() {
    std::unique_lock lock(ringMutex);
    const uint32_t next = (writeCursor + 1) % SlotCount;
    // Woken by each release, and by the end of the queue.
    ringChanged.wait(lock, [&] { return !running || releaseCursor != next; });
    writeCursor = next;
    if (!running) {
        // Nothing consumes the ring: every slot but the new one is free.
        readCursor = next;
        releaseCursor = (next + SlotCount - 1) % SlotCount;
    }
    lock.unlock();
    ringChanged.notify_all();
}

void WorkloadQueue::repeatLastWorkload() {
    {
        std::lock_guard lock(ringMutex);
        readCursor = lastWorkloadIndex();
        workloads[readCursor].repeat = 1;
    }
    ringChanged.notify_all();
}

void WorkloadQueue::waitForWorkloadId(uint64_t id) {
    std::unique_lock lock(ringMutex);
    ringChanged.wait(lock, [&] { return !running || processed >= id; });
}

void WorkloadQueue::waitForIdle() {
    std::unique_lock lock(ringMutex);
    ringChanged.wait(lock, [&] { return !running || (readCursor == writeCursor && !busy); });
}

// Nothing is kept per multisampling pattern yet.
void WorkloadQueue::updateMultisampling() {}

uint64_t WorkloadQueue::processedWorkloadId() {
    std::lock_guard lock(ringMutex);
    return processed;
}

void WorkloadQueue::threadLoop() {
    Thread::setCurrentThreadName("Tarq Workload");
    std::unique_lock lock(ringMutex);
    while (true) {
        ringChanged.wait(lock, [&] { return !running || readCursor != writeCursor; });
        if (!running) {
            return;
        }
        const uint32_t index = readCursor;
        readCursor = (index + 1) % SlotCount;
        Workload &workload = workloads[index];
        // The producer marks a repeat under the lock, while this slot may
        // still be in use.
        const bool repeat = workload.repeat != 0;
        workload.repeat = 0;
        busy = true;
        lock.unlock();
        processWorkload(workload);
        lock.lock();
        busy = false;
        processed = std::max(processed, workload.workloadId);
        if (!repeat) {
            releaseCursor = (releaseCursor + 1) % SlotCount;
        }
        ringChanged.notify_all();
    }
}

void WorkloadQueue::processWorkload(const Workload &workload) {
    SharedQueueResources *shared = core.sharedResources;
    if (shared == nullptr) {
        return;
    }
    std::lock_guard configurationLock(shared->configurationMutex);
    const bool configurationChanged = shared->userConfigChanged;
    if (configurationChanged) {
        userConfig = shared->userConfig;
    }
    shared->swapChainChanged = false;
    {
        // A new present gets the other record; the present thread may still
        // read the old one. One frame is planned and done at once.
        std::lock_guard progressLock(shared->progressMutex);
        if (workload.presentId != lastPresentId) {
            shared->activeProgress ^= 1;
            lastPresentId = workload.presentId;
        }
        shared->progress[shared->activeProgress] = {.consumed = 0, .produced = 1, .total = 1, .finished = false};
        if (shared->resetRenderTargets) {
            std::lock_guard targetsLock(shared->renderTargetsMutex);
            shared->renderTargetManager.destroyAll();
            shared->resetRenderTargets = false;
        }
    }
    shared->progressChanged.notify_all();
    if (configurationChanged) {
        shared->userConfigChanged = false;
        shared->userConfigApplied = true;
    }
}

} // namespace Tarq
