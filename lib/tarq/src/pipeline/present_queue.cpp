/*
 * Shows the game's presents on the swap chain from a thread of its own. A producer fills a ring
 * slot and publishes it by moving writeCursor; threadLoop takes it at readCursor, and
 * releaseCursor marks the oldest slot not yet given back. For a present the loop keeps the swap
 * chain sized, waits for the matching workload and lets processPresent choose a source target and
 * draw one or more frames from it. ringMutex guards the cursors, idMutex the last presented id,
 * and processingMutex is held while one present is handled. setup starts the thread; stop or
 * stopWithin ends it.
 */
#include "tarq/present_queue.h"

#include <algorithm>

#include "tarq/application_window.h"
#include "tarq/thread_control.h"
#include "tarq/timer.h"
#include "tarq/workload_queue.h"
#include "tarq/framebuffer_operations.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"

namespace Tarq {

PresentQueue::PresentQueue() = default;

// Ends the thread and wakes everyone blocked on the queue. A second call does no harm: the thread
// is no longer joinable by then, and only the flag and the notifications are repeated.
void PresentQueue::stop() {
    {
        std::lock_guard lock(ringMutex);
        running = false;
    }
    ringChanged.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
    {
        // The empty critical section closes a gap: a waiter in waitForPresentId that has just seen
        // `running` as true is asleep before this lock is granted, so the notification below
        // reaches it.
        std::lock_guard lock(idMutex);
    }
    idChanged.notify_all();
}

// Like stop, but gives up after `patience`. On false the thread has been detached and may still be
// working with this object and the things in `core`, so the caller has to keep all of them alive.
// On true the thread has been joined.
bool PresentQueue::stopWithin(std::chrono::milliseconds patience) {
    std::unique_lock lock(ringMutex);
    running = false;
    ringChanged.notify_all();
    // Waits on threadEnded rather than joining, because a join has no time limit. wait_for gives
    // ringMutex up while it sleeps, which the thread needs in order to leave its loop and set the
    // flag.
    if (thread.joinable() && !ringChanged.wait_for(lock, patience, [this] { return threadEnded; })) {
        lock.unlock();
        thread.detach();
        return false;
    }
    // stop takes ringMutex itself, so it has to be free before the call.
    lock.unlock();
    stop();
    return true;
}

// stop comes first, so that a thread still attached is joined before the objects it draws with are
// torn down. The device and worker in `core` must outlive the queue, since the drain and the
// releases below still need them.
PresentQueue::~PresentQueue() {
    stop();
    // A present's wait on its release semaphore ends at no point the CPU can
    // see; one more submission on the same queue, waited for, comes after
    // it, so the semaphores are free once that is done.
    if (core.workerGraphics != nullptr && !releaseSemaphores.empty()) {
        RenderWorkerExecution drain(core.workerGraphics);
    }
    swapChainFramebuffers.clear();
    releaseSemaphores.clear();
    acquireSemaphore.reset();
    std::lock_guard lock(inspectorMutex);
    inspector.reset();
}

// `core` and `running` are set before the thread starts, because the thread reads them from its
// first line on. Expects no thread to be running: assigning over a joinable std::thread terminates
// the program.
void PresentQueue::setup(const Core &setupCore) {
    core = setupCore;
    running = true;
    thread = std::thread([this] { threadLoop(); });
}

// Publishes the slot at writeCursor and moves on to the next, blocking while that one is still
// held. One slot is kept empty so that equal cursors can mean an empty ring: with 4 slots,
// releaseCursor 0 and writeCursor 3, next is 0 and the producer waits for a release.
void PresentQueue::advanceToNextPresent() {
    std::unique_lock lock(ringMutex);
    const uint32_t next = (writeCursor + 1) % SlotCount;
    // Woken by each release and by the end of the queue.
    ringChanged.wait(lock, [&] { return !running || next != releaseCursor; });
    writeCursor = next;
    if (!running) {
        // Nothing consumes the ring: every slot is free.
        readCursor = next;
        releaseCursor = next;
    }
    lock.unlock();
    ringChanged.notify_all();
}

// Moves readCursor back so that the loop takes the last present again. The loop leaves
// releaseCursor alone only for slots marked `repeat`, so the replayed slot must carry that mark,
// or one present would free two slots.
void PresentQueue::repeatLastPresent() {
    {
        std::lock_guard lock(ringMutex);
        readCursor = lastPresentIndex();
    }
    ringChanged.notify_all();
}

// Waits for the present in progress, if there is one, by passing through the mutex the loop holds
// around it. Presents still queued in the ring are not waited for.
void PresentQueue::waitForIdle() { std::lock_guard lock(processingMutex); }

// Also returns when the queue is stopped, so a return does not prove that the id was presented;
// presentedId tells.
void PresentQueue::waitForPresentId(uint64_t id) {
    std::unique_lock lock(idMutex);
    idChanged.wait(lock, [&] { return lastPresentedId >= id || !running; });
}

uint64_t PresentQueue::presentedId() {
    std::lock_guard lock(idMutex);
    return lastPresentedId;
}

// Called for skipped presents as well as drawn ones. The id is stored under the lock and announced
// after it, so woken waiters do not run straight into a held mutex.
void PresentQueue::publishPresentedId(uint64_t id) {
    {
        std::lock_guard lock(idMutex);
        lastPresentedId = id;
    }
    idChanged.notify_all();
}

// Stores the lower of the window's rate and the swap chain's. A lastSwapRate of 0xFFFFFFFF sets no
// limit: with a window rate of 60 the minimum is 60.
void PresentQueue::updateDisplayRate(uint32_t lastSwapRate) {
    if (core.window == nullptr || core.sharedResources == nullptr) {
        return;
    }
    core.window->updateRefreshRate();
    const uint32_t rate = std::min(swapChainRefreshRate(core.window->getRefreshRate()), lastSwapRate);
    std::lock_guard lock(core.sharedResources->configurationMutex);
    core.sharedResources->displayRefreshRate = rate;
}

void PresentQueue::threadLoop() {
    // Destroyed last, once nothing of the thread's own is left to touch the
    // queue: a stop that gave up on it may be about to leave the queue.
    struct EndMark {
        PresentQueue &queue;
        ~EndMark() {
            // Set and announced under ringMutex, so that stopWithin cannot miss it between testing
            // threadEnded and going to sleep.
            std::lock_guard lock(queue.ringMutex);
            queue.threadEnded = true;
            queue.ringChanged.notify_all();
        }
    } endMark{*this};
    Thread::setCurrentThreadName("Tarq Present");
    strov::RenderSwapChain *swapChain = core.swapChain;
    SharedQueueResources *shared = core.sharedResources;
    // processPresent uses the shared resources and the shader library without checking them, so
    // drawing asks for both. canPresent asks for less: it is enough to keep the swap chain sized
    // and its semaphores made.
    const bool canDraw = swapChain != nullptr && core.device != nullptr && core.workerGraphics != nullptr &&
                         core.shaderLibrary != nullptr && shared != nullptr;
    const bool canPresent = swapChain != nullptr && core.device != nullptr && core.workerGraphics != nullptr;
    if (canPresent) {
        acquireSemaphore = core.device->createCommandSemaphore();
        // One release semaphore for each swap chain texture, indexed by the texture: the CPU
        // cannot see when a present has finished with its semaphore, but a texture that is
        // acquired again has left its earlier present behind. A single acquire semaphore will do,
        // since each submission is waited for.
        while (releaseSemaphores.size() < swapChain->getTextureCount()) {
            releaseSemaphores.push_back(core.device->createCommandSemaphore());
        }
        const strov::RenderDeviceCapabilities &capabilities = core.device->getCapabilities();
        presentWait = capabilities.presentWait;
        displayTiming = capabilities.displayTiming;
    }
    bool swapChainValid = canPresent && !swapChain->needsResize();
    // The largest value stands for an unknown rate, so that taking a minimum with it leaves the
    // window's rate unchanged.
    uint32_t lastSwapRate = 0xFFFFFFFF;

    while (true) {
        uint32_t index = 0;
        bool moreQueued = false;
        {
            std::unique_lock lock(ringMutex);
            ringChanged.wait(lock, [&] { return !running || readCursor != writeCursor; });
            if (!running) {
                break;
            }
            index = readCursor;
            readCursor = (readCursor + 1) % SlotCount;
            // True when another present is waiting behind this one. With readCursor 1 and
            // writeCursor 3, slot 1 is taken, readCursor becomes 2, and 3 != 2 marks slot 1 as
            // overtaken.
            moreQueued = writeCursor != readCursor;
        }
        Present &present = presents[index];
        // Taken after ringMutex has been let go, so producers can go on queueing while a present
        // is drawn. It is held to the end of this pass, slot release included.
        std::unique_lock processing(processingMutex);

        if (canPresent) {
            // An invalid swap chain is retried on each present, so a failed resize, acquire or
            // present recovers here on a later pass.
            if (swapChain->needsResize() || !swapChainValid) {
                // Nothing recorded may still use the old textures.
                { RenderWorkerExecution flush(core.workerGraphics); }
                // Emptying the list is also the signal for processPresent to build framebuffers
                // over the new textures.
                swapChainFramebuffers.clear();
                swapChainValid = swapChain->resize();
                if (swapChainValid && shared != nullptr) {
                    const uint32_t width = swapChain->getWidth();
                    const uint32_t height = swapChain->getHeight();
                    std::lock_guard lock(shared->configurationMutex);
                    // swapChainChanged is raised only when the size differs, so a resize that ends
                    // at the same size does not announce a change.
                    if (width != shared->swapChainWidth || height != shared->swapChainHeight) {
                        shared->swapChainWidth = width;
                        shared->swapChainHeight = height;
                        shared->swapChainChanged = true;
                    }
                }
                // The resized chain may have more textures than before. The list only grows,
                // because a semaphore beyond the new count may still belong to an earlier present.
                while (releaseSemaphores.size() < swapChain->getTextureCount()) {
                    releaseSemaphores.push_back(core.device->createCommandSemaphore());
                }
                updateDisplayRate(lastSwapRate);
            } else if (core.window != nullptr && core.window->detectWindowMoved()) {
                updateDisplayRate(lastSwapRate);
            }
            if (displayTiming && shared != nullptr) {
                uint32_t rate = swapChain->getRefreshRate();
                // A rate of 0 means that the swap chain has none to report; it is mapped to the
                // no-limit value, as 0 would win every minimum.
                if (rate == 0) {
                    rate = 0xFFFFFFFF;
                }
                // The shared rate is rewritten only on a change, which spares the configuration
                // lock on the other presents. Without a window the swap chain's own rate is used
                // for both sides of the minimum.
                if (rate != lastSwapRate) {
                    const uint32_t windowRate =
                        core.window != nullptr ? swapChainRefreshRate(core.window->getRefreshRate()) : rate;
                    std::lock_guard lock(shared->configurationMutex);
                    shared->displayRefreshRate = std::min(windowRate, rate);
                    lastSwapRate = rate;
                }
            }
        }

        // A newer present overtook this one, or there is nowhere to draw:
        // its id and frames still count as shown, so nobody waits for it.
        const bool skip = moreQueued || !canDraw || swapChain->isEmpty();
        // Skipped presents wait too, so their id is not published ahead of this wait.
        if (core.workloadQueue != nullptr) {
            core.workloadQueue->waitForWorkloadId(present.workloadId);
        }
        // The queue may have been stopped during the wait above. Drawing and publishing are then
        // left out, but the write changes and the slot are still given back below.
        if (running) {
            if (!skip) {
                processPresent(present, swapChainValid);
            } else {
                if (shared != nullptr) {
                    {
                        std::lock_guard lock(shared->progressMutex);
                        InterpolationProgress &progress = shared->progress[shared->activeProgress];
                        // Marks all of the interpolated frames as consumed at once, since none of
                        // them will be shown.
                        progress.consumed = progress.total;
                    }
                    shared->progressChanged.notify_all();
                }
                skipCount++;
                if (moreQueued) {
                    overtakenCount++;
                }
                publishPresentedId(present.presentId);
            }
        }

        // A repeated present gave up its slot and its write changes on its first pass. Clearing
        // the list there also keeps a replay from applying the same writes twice.
        if (!present.repeat) {
            if (!present.writeChanges.empty()) {
                std::lock_guard lock(writeChangesMutex);
                writeChangesPool.release(present.writeChanges.front().poolEntryId);
                present.writeChanges.clear();
            }
            {
                std::lock_guard lock(ringMutex);
                releaseCursor = (releaseCursor + 1) % SlotCount;
            }
            ringChanged.notify_all();
        }
    }

    // The acquire semaphore may still hold a signal nobody waits on; take
    // one texture and wait on it so that the semaphore is free to go.
    if (canPresent && swapChainValid && !swapChain->isEmpty()) {
        uint32_t textureIndex = 0;
        if (swapChain->acquireTexture(acquireSemaphore.get(), &textureIndex)) {
            RenderWorker *worker = core.workerGraphics;
            strov::RenderCommandList *list = worker->commandList.get();
            list->begin();
            const strov::RenderTextureBarrier barrier = {swapChain->getTexture(textureIndex),
                                                         strov::RenderTextureLayout::COLOR_WRITE};
            list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
            list->end();
            const strov::RenderCommandList *lists[] = {list};
            strov::RenderCommandSemaphore *waits[] = {acquireSemaphore.get()};
            // No semaphore is signalled, because this texture is not going to be presented. The
            // CPU waits for the fence, after which the acquire semaphore has no wait pending.
            worker->commandQueue->executeCommandLists(lists, 1, waits, 1, nullptr, 0, worker->commandFence.get());
            worker->wait();
        }
    }
}

// Applies the present's memory writes, finds the picture the VI shows, then draws and presents
// `count` frames of it. `swapChainValid` is the loop's own variable: once an acquire or present
// fails, the remaining frames are not shown and the loop resizes on its next pass.
void PresentQueue::processPresent(Present &present, bool &swapChainValid) {
    SharedQueueResources &shared = *core.sharedResources;
    RenderWorker *worker = core.workerGraphics;
    const ShaderLibrary *shaders = core.shaderLibrary;
    strov::RenderSwapChain *swapChain = core.swapChain;

    float2 resolutionScale;
    EnhancementConfiguration::PresentationMode presentationMode;
    bool removeBlackBorders = false;
    uint32_t filtering = 0;
    uint32_t lastGameRate = 0, targetRate = 0;
    {
        // Settings are copied in one go, so that all frames of this present use the same ones and
        // the lock is not held while drawing.
        std::lock_guard lock(shared.configurationMutex);
        resolutionScale = shared.resolutionScale;
        presentationMode = shared.enhancementConfig.presentationMode;
        removeBlackBorders = shared.enhancementConfig.removeBlackBorders;
        filtering = uint32_t(shared.userConfig.filtering);
        lastGameRate = shared.lastGameRate;
        targetRate = shared.targetRate;
    }
    const uint32_t sampleCount = shared.renderTargetManager.multisampling.sampleCount;
    uint32_t activeProgress = 0;
    uint32_t total = 1;
    {
        std::lock_guard lock(shared.progressMutex);
        // The index is kept with the total, so the handshake below stays with this progress record
        // even if activeProgress changes meanwhile.
        activeProgress = shared.activeProgress;
        total = shared.progress[activeProgress].total;
    }
    const ResolutionScale scale = {resolutionScale.x, resolutionScale.y};

    // Copied first: the workload thread takes the targets mutex with the
    // framebuffer storage free.
    std::vector<uint32_t> candidates;
    {
        std::lock_guard lock(shared.renderTargetsMutex);
        candidates = shared.candidateAddresses;
    }

    if (!present.writeChanges.empty()) {
        std::lock_guard lock(writeChangesMutex);
        // The workload thread changes the framebuffer records while it
        // holds the storage; the State never takes it.
        std::lock_guard storage(shared.framebufferStorageMutex);
        // Declared after both locks and therefore destroyed before them: the recorded operations
        // are finished while the pool and the framebuffer records are still held.
        RenderWorkerExecution execution(worker);
        performAndRecordOperations(shared.framebufferManager, worker, writeChangesPool, nullptr, shaders, nullptr,
                                   present.writeChanges, shared.renderTargetManager, scale, 0, 0, nullptr);
    }

    const VI &vi = present.vi;
    const VISize size = vi.fbSize();
    RenderTarget *source = nullptr;
    uint32_t count = 1;
    std::unique_lock<std::mutex> storageLock(shared.framebufferStorageMutex, std::defer_lock);
    if (vi.visible() && size.width != 0 && size.height != 0) {
        const uint32_t address = vi.fbAddress();
        // Kept until the first frame is drawn unless the frames are the
        // interpolated ones, which the progress handshake guards instead.
        storageLock.lock();
        // A null result, whether from presentFromRAM or from an address no framebuffer covers,
        // leads to the upload from RDRAM further down.
        Framebuffer *f = presentFromRAM ? nullptr : shared.framebufferManager.find(address);
        Framebuffer *alt = f;
        // A debug address replaces the framebuffer to show only when one exists there; otherwise
        // the VI's own stays.
        if (f != nullptr && present.debugAddressValid) {
            if (Framebuffer *debug = shared.framebufferManager.find(present.debugAddress)) {
                alt = debug;
            }
        }
        if (f != nullptr) {
            Framebuffer *chosen = nullptr;
            for (uint32_t candidate : candidates) {
                Framebuffer *g = shared.framebufferManager.find(candidate);
                if (g == nullptr) {
                    continue;
                }
                // The loop does not stop at the first match, because `displayed` has to be cleared
                // on every candidate found. If several match, the first in candidate order is
                // shown.
                g->displayed = 0;
                bool picked = g == alt;
                // Without buffering the game's own swap, the newest picture
                // of any framebuffer the VI showed lately is shown at once.
                if (presentationMode == EnhancementConfiguration::PresentationMode::SkipBuffering &&
                    !present.debugAddressValid) {
                    for (const VIHistory::Entry &entry : viHistory.entries) {
                        if (g->address == entry.vi.fbAddress() && g->width == entry.value &&
                            g->siz == entry.vi.fbSiz() && entry.vi.hasSameOutput(vi)) {
                            picked = true;
                        }
                    }
                }
                if (picked && chosen == nullptr) {
                    chosen = g;
                }
            }
            Framebuffer *shown = chosen != nullptr ? chosen : alt;
            if (chosen != nullptr) {
                chosen->displayed = 1;
            }
            // A chosen candidate was marked as displayed just above, so it gets all of its frames:
            // a total of 3 gives 3 passes through the draw loop. A total of 0 is raised to 1, so
            // that the picture itself is still drawn.
            const bool interpolated = shown->displayed != 0;
            count = interpolated ? std::max<uint32_t>(total, 1) : 1;
            RenderTarget *target = shared.renderTargetManager.get(
                {shown->address, shown->width, shown->siz, RenderTarget::ColorUsage}, true);
            if (!target->isEmpty()) {
                source = target;
                // The newest pixels are in the depth target, so the modified part is converted
                // into the colour target, the one that gets shown.
                if (shown->lastDrawnUsage == RenderTarget::DepthUsage) {
                    RenderTarget *depth = shared.renderTargetManager.get(
                        {shown->address, shown->width, shown->siz, RenderTarget::DepthUsage}, true);
                    // The modified rectangle is in the image's pixels; the
                    // targets hold them at the frame's scale.
                    if (!depth->isEmpty() && !shown->modifiedRect.isEmpty()) {
                        const FixedRect scaled =
                            shown->modifiedRect.scaled(target->resolutionScale.x, target->resolutionScale.y);
                        // Each far edge is clamped no lower than its near edge, so the unsigned
                        // width and height cannot wrap. In a target 640 wide, edges of -5 and 700
                        // become 0 and 640; a rectangle wholly outside ends up empty and is not
                        // copied.
                        const int32_t left = std::clamp(scaled.left(false), 0, int32_t(target->width));
                        const int32_t top = std::clamp(scaled.top(false), 0, int32_t(target->height));
                        const int32_t right = std::clamp(scaled.right(true), left, int32_t(target->width));
                        const int32_t bottom = std::clamp(scaled.bottom(true), top, int32_t(target->height));
                        if (right > left && bottom > top) {
                            RenderWorkerExecution execution(worker);
                            target->copyFromTarget(worker, depth, uint32_t(left), uint32_t(top), uint32_t(right - left),
                                                   uint32_t(bottom - top), shaders);
                        }
                    }
                }
            }
            // Repeats add nothing to the history. The width goes in with the VI because the
            // SkipBuffering search compares it with a framebuffer's width.
            if (!present.repeat && vi.differsFrom(viHistory.current().vi)) {
                viHistory.pushVI(vi, f->width);
            }
            if (interpolated) {
                // The draw loop waits for the workload thread to produce frames, and that thread
                // needs the storage to do so; holding on to the lock could block both.
                storageLock.unlock();
            }
        } else {
            // A picture no framebuffer describes: the CPU drew it, or the
            // debug key asks for RDRAM itself.
            ramFramebuffer.address = address;
            ramFramebuffer.width = size.width;
            ramFramebuffer.height = size.height;
            ramFramebuffer.siz = uint8_t(vi.fbSiz());
            RenderTarget *target =
                shared.renderTargetManager.get({address, size.width, ramFramebuffer.siz, RenderTarget::ColorUsage}, true);
            target->resize(worker, size.width, size.height);
            // copyFromRAM places the image by this scale. A scale left from earlier use would
            // stretch or shift a picture that is meant to be drawn pixel for pixel.
            target->resolutionScale = {1.0f, 1.0f};
            target->horizontalMisalignment = 0;
            target->downsampleMultiplier = 1;
            ramFramebuffer.transfer.compact();
            {
                RenderWorkerExecution execution(worker);
                target->clearColorTarget(worker);
                RenderTargetPoolEntry *entry = ramFramebuffer.uploadToPooledTexture(
                    worker, ramPool, RenderTarget::ColorUsage, 0, present.rdramImage.data(),
                    uint32_t(present.rdramImage.size()), address, size.height, shaders);
                target->copyFromRAM(worker, entry, size.width, size.height, 0, shaders);
            }
            // Comes after the execution's scope has closed, when the commands that read the
            // uploaded entry are done.
            ramPool.releaseAll();
            source = target->isEmpty() ? nullptr : target;
            if (!present.repeat && vi.differsFrom(viHistory.current().vi)) {
                viHistory.pushVI(vi, size.width);
            }
            count = 1;
        }
    }

    if (swapChainFramebuffers.empty() && swapChainValid) {
        for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
            const strov::RenderTexture *colors[] = {swapChain->getTexture(i)};
            strov::RenderFramebufferDesc desc;
            desc.colorAttachments = colors;
            desc.colorAttachmentsCount = 1;
            swapChainFramebuffers.push_back(core.device->createFramebuffer(desc));
        }
    }

    // Without multisampling, frame 0 is the source itself and frame k reads interpolation target k
    // - 1; with it, frame k reads target k. Three frames are thus source, 0, 1 in the first case
    // and 0, 1, 2 in the second.
    const int32_t offset = sampleCount < 2 ? -1 : 0;
    for (uint32_t k = 0; k < count; k++) {
        RenderTarget *frameSource = source;
        bool consume = false;
        uint32_t newConsumed = 0;
        // These frames need no handshake. A lone frame reports the whole total as consumed; the
        // first of several reports nothing, because it uses no interpolation target.
        if (count < 2 || (sampleCount < 2 && k == 0)) {
            if (count == 1) {
                consume = true;
                newConsumed = total;
            }
        } else {
            std::unique_lock lock(shared.progressMutex);
            InterpolationProgress &progress = shared.progress[activeProgress];
            // Frame 0 with an offset of -1 took the branch above, so the sum is not negative here.
            const uint32_t idx = uint32_t(int32_t(k) + offset);
            shared.progressChanged.wait(
                lock, [&] { return progress.produced > idx || (progress.produced == idx && progress.finished); });
            // Since idx is at most k, the new count is at most k too: this pass draws nothing,
            // reports everything as consumed and ends the loop. Multisampled, with k at 2 and two
            // frames produced, count becomes 2 and the test k < count fails.
            if (progress.produced == idx) {
                // The workload thread stopped early: what it made is all.
                count = std::min(k + 1, idx);
                consume = true;
                newConsumed = progress.total;
                frameSource = k < count && idx < shared.interpolationTargets.size()
                                  ? shared.interpolationTargets[idx].get()
                                  : nullptr;
            } else {
                consume = true;
                // Only worked out here; it is stored after the frame has been drawn, so the
                // workload thread does not reuse the target while the GPU reads it.
                newConsumed = progress.consumed + 1;
                frameSource = idx < shared.interpolationTargets.size() ? shared.interpolationTargets[idx].get() : nullptr;
            }
        }

        bool acquired = false;
        uint32_t textureIndex = 0;
        if (k < count && swapChainValid) {
            swapChainValid = swapChain->acquireTexture(acquireSemaphore.get(), &textureIndex);
            acquired = swapChainValid && textureIndex < swapChainFramebuffers.size();
            if (acquired) {
                strov::RenderCommandList *list = worker->commandList.get();
                strov::RenderTexture *swapTexture = swapChain->getTexture(textureIndex);
                list->begin();
                const strov::RenderTextureBarrier toColor = {swapTexture, strov::RenderTextureLayout::COLOR_WRITE};
                list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
                VIRenderParams params;
                params.device = core.device;
                params.commandList = list;
                params.swapChain = swapChain;
                params.shaderLibrary = shaders;
                params.outputMode = 1;
                strov::RenderTexture *texture = nullptr;
                if (frameSource != nullptr && !frameSource->isEmpty()) {
                    params.resolutionScale = {frameSource->resolutionScale.x, frameSource->resolutionScale.y};
                    params.outputMode = filtering;
                    params.vi = vi;
                    params.removeBlackBorders = removeBlackBorders ? 1 : 0;
                    if (frameSource->downsampleMultiplier < 2) {
                        // Resolving and downsampling record into the same list and may bind
                        // framebuffers and pipelines of their own, so the swap chain's framebuffer
                        // is bound after them.
                        frameSource->resolve(worker, shaders);
                        texture = frameSource->getResolvedTexture();
                        params.textureWidth = frameSource->width;
                        params.textureHeight = frameSource->height;
                        params.downsampleMultiplier = 1;
                    } else {
                        frameSource->downsample(worker, shaders);
                        texture = frameSource->downsampledTexture.get();
                        params.downsampleMultiplier = frameSource->downsampleMultiplier;
                        // Matches the size RenderTarget::downsample gives its output: 1280 with a
                        // multiplier of 2 is 640.
                        params.textureWidth = frameSource->width / frameSource->downsampleMultiplier;
                        params.textureHeight = frameSource->height / frameSource->downsampleMultiplier;
                    }
                }
                if (texture != nullptr) {
                    const strov::RenderTextureBarrier toRead = {texture, strov::RenderTextureLayout::SHADER_READ};
                    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
                }
                strov::RenderFramebuffer *framebuffer = swapChainFramebuffers[textureIndex].get();
                list->setFramebuffer(framebuffer);
                // The clear happens with or without a source, so a present that has no picture
                // shows a plain background instead of the texture's old content.
                list->clearColor(0, ClearColor);
                if (texture != nullptr) {
                    params.texture = texture;
                    viRenderer.render(params);
                }
                // Runs after the picture and before the change to the present layout, so whatever
                // the hook draws lands on top.
                if (RenderHookDraw *drawHook = getDrawHook()) {
                    drawHook(list, framebuffer);
                }
                {
                    // The inspector has nothing of its own to draw yet; its
                    // lock still orders it against the window thread.
                    std::lock_guard inspectorLock(inspectorMutex);
                    const strov::RenderTextureBarrier toPresent = {swapTexture, strov::RenderTextureLayout::PRESENT};
                    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
                    list->end();
                    const strov::RenderCommandList *lists[] = {list};
                    strov::RenderCommandSemaphore *waits[] = {acquireSemaphore.get()};
                    strov::RenderCommandSemaphore *signals[] = {releaseSemaphores[textureIndex].get()};
                    worker->commandQueue->executeCommandLists(lists, 1, waits, 1, signals, 1,
                                                              worker->commandFence.get());
                    // Waiting for the GPU on each frame lets the next one reuse the command list
                    // and the acquire semaphore, and allows the source to change once the storage
                    // lock is released.
                    worker->wait();
                }
            }
        }

        if (storageLock.owns_lock()) {
            storageLock.unlock();
        }
        if (consume) {
            {
                std::lock_guard lock(shared.progressMutex);
                shared.progress[activeProgress].consumed = newConsumed;
            }
            shared.progressChanged.notify_all();
        }
        // Published after the first frame's drawing step even when nothing was acquired, so a
        // failing swap chain does not hold up those waiting for the id.
        if (k == 0) {
            publishPresentedId(present.presentId);
        }

        if (acquired && swapChainValid) {
            // Frames of a game slower than the target are spaced to the
            // target; otherwise the swap chain alone paces.
            if (lastPresentTime != 0 && targetRate != 0 && targetRate > lastGameRate) {
                Timer::preciseSleepUntil(lastPresentTime + 1000000000ull / targetRate);
            }
            if (presentWait) {
                swapChain->wait();
            }
            // Stamped after the sleep and the wait but before the present call, so the time spent
            // in that call counts towards the next interval.
            lastPresentTime = Timer::current();
            strov::RenderCommandSemaphore *signals[] = {releaseSemaphores[textureIndex].get()};
            swapChainValid = swapChain->present(textureIndex, signals, 1);
            if (swapChainValid) {
                presentCount++;
            }
            presentTimer.logAndRestart();
        }
    }
}

} // namespace Tarq
