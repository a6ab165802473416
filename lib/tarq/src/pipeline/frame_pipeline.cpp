#include "tarq/frame_pipeline.h"

#include <algorithm>

#include "../parked_thread.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"

namespace Tarq {

// BufferUploader

BufferUploader::BufferUploader(strov::RenderDevice *device)
    : device(device), thread(std::make_unique<ParkedThread>("Tarq Buffer")) {}

BufferUploader::~BufferUploader() = default;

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
    if (shared->newUserConfig) {
        userConfig = shared->userConfig;
        shared->newUserConfig = false;
        shared->userConfigApplied = true;
    }
    shared->frames[workload.workloadId % shared->frames.size()].multisamplingChanged = false;
}

// PresentQueue

PresentQueue::PresentQueue() = default;

PresentQueue::~PresentQueue() {
    presents.stop();
    // A present's wait on its render semaphore ends at no point the CPU can
    // see; one more submission on the same queue, waited for, comes after
    // it, so the semaphores are free once that is done.
    if (core.workerGraphics != nullptr && !renderSemaphores.empty()) {
        RenderWorkerExecution drain(core.workerGraphics);
    }
    framebuffers.clear();
    renderSemaphores.clear();
    acquireSemaphore.reset();
    std::lock_guard lock(inspectorMutex);
    inspector.reset();
}

void PresentQueue::setup(const Core &setupCore) {
    core = setupCore;
    if (core.swapChain != nullptr && core.device != nullptr) {
        acquireSemaphore = core.device->createCommandSemaphore();
    }
    presents.start("Tarq Present", EntryQueue<Present>::Order::NewestOnly, [this](const Present &) {
        if (core.swapChain != nullptr && core.workerGraphics != nullptr && prepareSwapChain() && presentFrame()) {
            presentCount++;
        }
    });
}

void PresentQueue::submit(const Present &present) { presents.submit(present); }

void PresentQueue::waitForPresentId(uint64_t id) { presents.waitForId(id); }

void PresentQueue::waitForIdle() { presents.waitForIdle(); }

uint64_t PresentQueue::presentedPresentId() { return presents.lastDoneId(); }

uint64_t PresentQueue::swapChainPresentCount() { return presentCount; }

bool PresentQueue::prepareSwapChain() {
    strov::RenderSwapChain *swapChain = core.swapChain;
    if (swapChainReady && !swapChain->needsResize()) {
        return !swapChain->isEmpty();
    }
    // Every frame waits for its submission, so the old textures are free;
    // their framebuffers go before the textures do.
    framebuffers.clear();
    swapChainReady = swapChain->resize();
    if (!swapChainReady) {
        return false;
    }
    framebuffers.resize(swapChain->getTextureCount());
    // A present may still wait on a render semaphore, and nothing on the
    // CPU can wait for that: they are only added, never replaced.
    while (renderSemaphores.size() < swapChain->getTextureCount()) {
        renderSemaphores.push_back(core.device->createCommandSemaphore());
    }
    return !swapChain->isEmpty();
}

bool PresentQueue::presentFrame() {
    strov::RenderSwapChain *swapChain = core.swapChain;
    uint32_t index = 0;
    if (!swapChain->acquireTexture(acquireSemaphore.get(), &index) || index >= framebuffers.size()) {
        // Asked again before the next frame.
        swapChainReady = false;
        return false;
    }
    strov::RenderTexture *texture = swapChain->getTexture(index);
    if (framebuffers[index] == nullptr) {
        const strov::RenderTexture *colors[] = {texture};
        strov::RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffers[index] = core.device->createFramebuffer(framebufferDesc);
    }
    strov::RenderFramebuffer *framebuffer = framebuffers[index].get();

    // Read on every present; with no framebuffers of its own yet the
    // renderer shows the same clear either way.
    (void)showRDRAMImage.load();

    RenderWorker *worker = core.workerGraphics;
    strov::RenderCommandList *list = worker->commandList.get();
    list->begin();
    const strov::RenderTextureBarrier toColor = {texture, strov::RenderTextureLayout::COLOR_WRITE};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
    list->setFramebuffer(framebuffer);
    list->clearColor(0, ClearColor);
    if (RenderHookDraw *drawHook = getDrawHook()) {
        drawHook(list, framebuffer);
    }
    const strov::RenderTextureBarrier toPresent = {texture, strov::RenderTextureLayout::PRESENT};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
    list->end();

    const strov::RenderCommandList *lists[] = {list};
    strov::RenderCommandSemaphore *waits[] = {acquireSemaphore.get()};
    strov::RenderCommandSemaphore *signals[] = {renderSemaphores[index].get()};
    worker->commandQueue->executeCommandLists(lists, 1, waits, 1, signals, 1, worker->commandFence.get());
    worker->wait();
    const bool presented = swapChain->present(index, signals, 1);
    if (!presented) {
        swapChainReady = false;
    }
    swapChain->wait();
    return presented;
}

} // namespace Tarq
