/*
 * Takes game frames from a ring of workload slots on its own thread and turns them into displayed
 * frames, adding interpolated ones when the game runs slower than the target rate. The producer
 * moves writeCursor on; threadLoop takes the slot at readCursor and passes it to runWorkload,
 * which refreshes the targets, picks a candidate framebuffer, matches against the previous frame,
 * asks FrameSchedule for a plan and processes the planned frames. Progress records shared with the
 * present thread keep a render target from being drawn over while it may still be shown. The
 * condition waits here also test running, so stopping the queue releases them.
 */
#include "tarq/workload_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tarq/frame_matching.h"
#include "tarq/frame_pipeline.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/thread_control.h"
#include "tarq/timer.h"
#include "workload_queue_state.h"

namespace Tarq {

// Targets

WorkloadTargets computeWorkloadTargets(const WorkloadTargetSources &sources, uint32_t viWidth, uint32_t viHeight,
                                       float visibleAspect) {
    using Config = UserConfiguration;
    const Config &config = sources.userConfig;
    const bool removeBlackBorders = sources.enhancementConfig.removeBlackBorders;
    WorkloadTargets targets;

    // A VI of a few lines would scale the frame to the window's height in
    // absurd steps; such pictures are scaled as if 60 lines tall.
    uint32_t scaleHeight = 240;
    // Without a VI height there is nothing to divide by, so a 4:3 picture 240 lines tall is
    // assumed.
    float aspect = 1.3333334f;
    if (viHeight != 0) {
        scaleHeight = viHeight < 61 ? 60 : viHeight;
        aspect = float(viWidth) / float(viHeight);
    }
    targets.sourceAspectRatio = aspect;
    targets.viAspectRatio = aspect;
    // Only the source ratio follows the visible picture; viAspectRatio keeps the full VI shape,
    // borders included. A visibleAspect of zero or less leaves both alike.
    if (visibleAspect > 0.0f && removeBlackBorders) {
        targets.sourceAspectRatio = visibleAspect;
    }

    const bool swapChainSized = sources.swapChainWidth != 0 && sources.swapChainHeight != 0;
    if (sources.letterboxed || (visibleAspect > 1.6f && removeBlackBorders)) {
        // The game already fills a wide picture: widening it again would
        // stretch it.
        targets.targetAspectRatio = targets.sourceAspectRatio;
        targets.extAspectPercentage = 0.0f;
    } else {
        switch (config.aspectRatio) {
        case Config::AspectRatio::Manual:
            targets.targetAspectRatio = float(config.aspectTarget);
            break;
        case Config::AspectRatio::Expand:
            // The wider of picture and window wins, so a window narrower than the picture never
            // squeezes it. Until the swap chain has a size, the picture keeps its own shape.
            targets.targetAspectRatio =
                swapChainSized ? std::max(targets.sourceAspectRatio,
                                          float(sources.swapChainWidth) / float(sources.swapChainHeight))
                               : targets.sourceAspectRatio;
            break;
        case Config::AspectRatio::Original:
        default:
            targets.targetAspectRatio = targets.sourceAspectRatio;
            break;
        }
        switch (config.extAspectRatio) {
        case Config::AspectRatio::Expand:
            targets.extAspectPercentage = 1.0f;
            break;
        case Config::AspectRatio::Manual: {
            targets.extAspectPercentage = 0.0f;
            if (swapChainSized) {
                // The percentage is the share of the added width that may be used. With a 4:3
                // source, a 16:9 target and a wanted 14:9, wanted is 0.222 and room 0.444, giving
                // 0.5. Demanding a positive room also keeps the division away from zero when the
                // target adds no width.
                const float wanted = float(config.extAspectTarget) - targets.sourceAspectRatio;
                const float room = targets.targetAspectRatio - targets.sourceAspectRatio;
                if (wanted > 0.0f && room > 0.0f) {
                    targets.extAspectPercentage = std::min(1.0f, std::max(0.0f, wanted / room));
                }
            }
            break;
        }
        case Config::AspectRatio::Original:
        default:
            targets.extAspectPercentage = 0.0f;
            break;
        }
    }

    float scale = 1.0f;
    switch (config.resolution) {
    case Config::Resolution::Manual:
        scale = float(config.resolutionMultiplier);
        break;
    case Config::Resolution::WindowIntegerScale:
        if (sources.swapChainHeight != 0) {
            // Rounds up, so the picture covers the window's height at least: 1080 lines over 240
            // give (1080 + 239) / 240 = 5, not 4.5. The result is never below 1, even for a window
            // smaller than the picture.
            scale = float(std::max<uint32_t>(1, (sources.swapChainHeight + scaleHeight - 1) / scaleHeight));
        }
        break;
    case Config::Resolution::Original:
    default:
        break;
    }
    targets.aspectScale = targets.targetAspectRatio / targets.sourceAspectRatio;
    // Widening affects x alone. A 4:3 source shown at 16:9 has an aspectScale of 1.333, so a scale
    // of 3 becomes 4 across and 3 down.
    targets.resolutionScale = {targets.aspectScale * scale, scale};
    // The clamp comes before the cast, as a negative setting would otherwise turn into a huge
    // unsigned multiplier.
    targets.downsampleMultiplier = uint32_t(std::max<int32_t>(1, config.downsampleMultiplier));

    switch (config.refreshRate) {
    case Config::RefreshRate::Manual: {
        const uint32_t wanted = uint32_t(std::max<int32_t>(0, config.refreshRateTarget));
        // The display's rate caps the wanted one only when it is known, since 0 stands for
        // unknown. A resulting rate of 0 turns interpolation off in FrameSchedule::plan.
        targets.targetRate =
            sources.displayRefreshRate != 0 ? std::min(wanted, sources.displayRefreshRate) : wanted;
        break;
    }
    case Config::RefreshRate::Display:
        targets.targetRate = sources.displayRefreshRate;
        break;
    case Config::RefreshRate::Original:
    default:
        targets.targetRate = 0;
        break;
    }

    targets.postBlendNoise = sources.emulatorConfig.postBlendNoise ? 1 : 0;
    targets.postBlendNoiseNegative = sources.emulatorConfig.postBlendNoiseNegative ? 1 : 0;
    return targets;
}

// Pairs at least one and a half times as tall as the VI already hold extra detail, so they get
// half the scale. With a viHeight of 240 the limit is 360: a 480 line pair at scale 4 and
// downsampling 2 is drawn at scale 2 and downsampling 1. Scales below 2 are left alone, and no
// halved value falls below 1.
PairScale pairRenderScale(const WorkloadTargets &targets, uint32_t viHeight, uint32_t height) {
    PairScale result{targets.resolutionScale, targets.downsampleMultiplier};
    const uint32_t limit = viHeight != 0 ? viHeight * 3 / 2 : 360;
    if (height >= limit && result.resolutionScale.y >= 2.0f) {
        result.resolutionScale.x = std::max(result.resolutionScale.x / 2.0f, 1.0f);
        result.resolutionScale.y = std::max(result.resolutionScale.y / 2.0f, 1.0f);
        result.downsampleMultiplier = std::max<uint32_t>(result.downsampleMultiplier / 2, 1);
    }
    return result;
}

// Schedule

FrameSchedule::Plan FrameSchedule::plan(uint32_t gameRate, uint32_t targetRate, bool repeat, bool candidateEmpty) {
    const float gameFrame = gameRate != 0 ? 1.0f / float(gameRate) : 0.033333335f;
    if (targetRate == 0) {
        return {1, false, gameFrame};
    }
    // Interpolation needs a known game rate below the target, a new workload and a candidate
    // framebuffer. If one of these is missing, the reset makes the plan a single plain frame and
    // clears the running totals.
    const bool slower = gameRate > 0 && gameRate < targetRate;
    const bool reset = (!repeat && slower) ? candidateEmpty : true;
    if (gameRate != priorGameRate || targetRate != priorTargetRate || reset || !slower) {
        accumulated = 0;
        shown = 0;
        priorGameRate = gameRate;
        priorTargetRate = targetRate;
    }
    if (reset) {
        return {1, false, gameFrame};
    }
    // Both totals count in units of the two rates, which keeps fractions exact across calls. Each
    // workload adds targetRate and each shown frame takes gameRate, the rest carrying over: 24 to
    // 60 gives 60 / 24 = 2 frames with 12 left, then 72 / 24 = 3 with none left.
    accumulated += targetRate;
    uint32_t frames = uint32_t((accumulated - shown) / int64_t(gameRate));
    // A present thread that fell behind is let catch up by leaving out one frame, once. Its
    // gameRate is still added to shown, so the remaining weights start one step later. A plan of
    // one frame is never cut; the flag then waits for a longer one.
    if (frames >= 2 && presentBehind) {
        shown += gameRate;
        frames -= 1;
        presentBehind = false;
    }
    return {frames, true, 1.0f / float(targetRate)};
}

FrameSchedule::Weights FrameSchedule::nextWeights(uint32_t gameRate, uint32_t targetRate) {
    const auto weight = [&] {
        // The weight is the position within the current workload's span. From 20 to 60, the first
        // workload has accumulated 60, so its three frames run from 0 to 1/3, 1/3 to 2/3 and 2/3
        // to 1. Carried time can begin before the span: 24 to 60 gives (48 - 120 + 60) / 60 = -0.2
        // in the second workload, which is clamped to 0.
        const float value = float(shown - accumulated + int64_t(targetRate)) / float(targetRate);
        return std::clamp(value, 0.0f, 1.0f);
    };
    Weights weights;
    weights.previous = weight();
    // Moves the schedule on by one frame, so this must be called once for each processed
    // interpolated frame, in order.
    shown += gameRate;
    weights.current = weight();
    return weights;
}

// A frame is missed when its slot's start has passed, or when the average cost so far would carry
// it past the budget. With a slot of 10000, a budget of 30000 and two frames costing 24000, frame
// 2 at 19000 is still within its slot, but 12000 + 19000 exceeds the budget.
bool frameMissesSchedule(uint32_t index, int64_t elapsed, int64_t slot, int64_t budget, int64_t cost, uint32_t count) {
    if (elapsed > int64_t(index) * slot) {
        return true;
    }
    return count != 0 && cost / int64_t(count) + elapsed > budget;
}

// Queue


WorkloadQueue::WorkloadQueue() : impl(std::make_unique<Impl>()) {
    // runWorkload compares this clock with 1000000 / gameRate, so any replacement must count
    // microseconds too.
    clockMicroseconds = [] {
        return int64_t(Timer::current() / 1000);
    };
}

WorkloadQueue::~WorkloadQueue() { stop(); }

// Wakes the waiters without joining the threads. The empty lock blocks matter: a waiter that has
// tested its condition but does not sleep yet still holds the mutex, so passing through it first
// ensures that the notification is not lost.
void WorkloadQueue::requestStop() {
    {
        std::lock_guard lock(ringMutex);
        running = false;
    }
    ringChanged.notify_all();
    {
        std::lock_guard lock(idleMutex);
    }
    idleChanged.notify_all();
    {
        std::lock_guard lock(idMutex);
    }
    idChanged.notify_all();
    if (core.sharedResources != nullptr) {
        // A frame waiting for the present thread gives up.
        { std::lock_guard lock(core.sharedResources->progressMutex); }
        core.sharedResources->progressChanged.notify_all();
    }
}

void WorkloadQueue::stop() {
    requestStop();
    // The joinable tests allow stop to run before setup, or again from the destructor after an
    // explicit call.
    if (workloadThread.joinable()) {
        workloadThread.join();
    }
    if (idleThread.joinable()) {
        idleThread.join();
    }
}

void WorkloadQueue::setup(const Core &setupCore) {
    core = setupCore;
    setupDevice();
    {
        std::lock_guard lock(ringMutex);
        // Must be set before the threads start, as both loops end as soon as they see running
        // false.
        running = true;
    }
    workloadThread = std::thread([this] { threadLoop(); });
    idleThread = std::thread([this] { idleLoop(); });
}

void WorkloadQueue::advanceToNextWorkload() {
    std::unique_lock lock(ringMutex);
    // One slot stays unused between the producer and releaseCursor. With four slots and
    // writeCursor at 3, next is 0, and the producer blocks while releaseCursor is 0. releaseCursor
    // moves only after a workload is done, so a slot being processed is not handed out again.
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
        // Stepping readCursor back makes it differ from writeCursor, which is what threadLoop
        // waits for. The repeat mark tells it that this slot was already released once.
        readCursor = lastWorkloadIndex();
        workloads[readCursor].repeat = 1;
    }
    ringChanged.notify_all();
}

void WorkloadQueue::waitForWorkloadId(uint64_t id) {
    std::unique_lock lock(idMutex);
    // Also returns when the queue stops, so a return alone does not prove that the workload was
    // processed.
    idChanged.wait(lock, [&] { return !running || processed >= id; });
}

void WorkloadQueue::waitForIdle() {
    std::unique_lock lock(ringMutex);
    // Equal cursors are not enough: readCursor moves on before the work begins, and busy covers
    // the time until it ends.
    ringChanged.wait(lock, [&] { return !running || (readCursor == writeCursor && !busy); });
}

void WorkloadQueue::updateMultisampling() {}

uint64_t WorkloadQueue::processedWorkloadId() {
    std::lock_guard lock(idMutex);
    return processed;
}

void WorkloadQueue::idleLoop() {
    Thread::setCurrentThreadName("Tarq Idle");
    while (running) {
        {
            std::unique_lock lock(idleMutex);
            idleChanged.wait(lock, [&] { return idleActive || !running; });
        }
        if (!running) {
            break;
        }
        RenderWorker *worker = core.workerGraphics;
        const ShaderLibrary *shaders = core.shaderLibrary;
        // Workload processing has the list: the GPU is busy anyway.
        if (worker != nullptr && shaders != nullptr && shaders->idle.pipeline != nullptr && workerMutex.try_lock()) {
            // try_lock has already taken the mutex; the guard only adopts it, and gives it back
            // before the pause below.
            std::lock_guard locked(workerMutex, std::adopt_lock);
            strov::RenderCommandList *list = worker->commandList.get();
            list->begin();
            list->setPipeline(shaders->idle.pipeline.get());
            list->setComputePipelineLayout(shaders->idle.pipelineLayout.get());
            list->dispatch(1, 1, 1);
            list->end();
            worker->execute();
            worker->wait();
        }
        // A timed wait instead of a plain sleep lets a stop end the pause at once. The predicate
        // ignores idleActive, which is tested at the top of the loop.
        std::unique_lock lock(idleMutex);
        idleChanged.wait_for(lock, std::chrono::milliseconds(1), [&] { return !running; });
    }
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
        // The producer marks a repeat under the lock, while this slot may
        // still be in use.
        const bool repeat = workloads[index].repeat != 0;
        workloads[index].repeat = 0;
        // Set under the same lock that moved readCursor, so waitForIdle cannot find the ring empty
        // while this slot is still ahead of its work.
        busy = true;
        // The ring is unlocked during the work, so the producer can queue further slots and
        // runWorkload can lock ringMutex itself to look for them.
        lock.unlock();
        runWorkload(index, repeat);
        lock.lock();
        busy = false;
        // A repeated slot was released after its first run. Counting it again would push
        // releaseCursor past slots that are not finished.
        if (!repeat) {
            releaseCursor = (releaseCursor + 1) % SlotCount;
        }
        ringChanged.notify_all();
    }
}

void WorkloadQueue::publishProcessed(uint64_t id) {
    {
        std::lock_guard lock(idMutex);
        // The maximum keeps the published id from going backwards, which waitForWorkloadId relies
        // on.
        processed = std::max(processed, id);
    }
    idChanged.notify_all();
}

void WorkloadQueue::updateTargets(const Workload &workload) {
    SharedQueueResources &shared = *core.sharedResources;
    Impl &state = *impl;
    std::lock_guard configurationLock(shared.configurationMutex);
    // The flag is cleared while the lock is held, so the local copy carries the change to the
    // reset below.
    const bool swapChainChanged = shared.swapChainChanged;
    shared.swapChainChanged = false;
    if (shared.userConfigChanged) {
        userConfig = shared.userConfig;
        state.sources.userConfig = shared.userConfig;
    }
    state.sources.enhancementConfig = shared.enhancementConfig;
    state.sources.emulatorConfig = shared.emulatorConfig;
    state.sources.swapChainWidth = shared.swapChainWidth;
    state.sources.swapChainHeight = shared.swapChainHeight;
    state.sources.displayRefreshRate = shared.displayRefreshRate;
    state.sources.letterboxed = shared.letterboxed.load();
    state.targets = computeWorkloadTargets(state.sources, workload.viWidth, workload.viHeight,
                                           workload.visibleAspectRatio);
    shared.resolutionScale = state.targets.resolutionScale;
    shared.targetRate = state.targets.targetRate;

    if (shared.resetRenderTargets || swapChainChanged) {
        {
            // The present thread first shows what was made for the old
            // targets.
            std::unique_lock progressLock(shared.progressMutex);
            // configurationMutex stays held during this wait, so the code that advances consumed
            // must not need it.
            shared.progressChanged.wait(progressLock, [&] {
                const InterpolationProgress &record = shared.progress[shared.activeProgress];
                return !running || record.consumed >= record.produced;
            });
        }
        // Taken only after the wait, so the present thread can still lock the render targets while
        // it shows the remaining frames.
        std::lock_guard targetsLock(shared.renderTargetsMutex);
        if (state.framebufferManager != nullptr) {
            state.framebufferManager->destroyAll();
        }
        shared.renderTargetManager.destroyAll();
        shared.framebufferManager.framebuffers.clear();
        shared.resetRenderTargets = false;
        // runWorkload fills this list again to the size its plan needs.
        shared.interpolationTargets.clear();
    }
    if (shared.userConfigChanged) {
        {
            // idleActive is part of the predicate in idleLoop, so it changes under idleMutex;
            // otherwise the wake-up could fall between test and sleep.
            std::lock_guard idleLock(idleMutex);
            idleActive = userConfig.idleWorkActive;
        }
        idleChanged.notify_all();
    }
}

void WorkloadQueue::scanCandidates(const Workload &workload) {
    SharedQueueResources &shared = *core.sharedResources;
    Impl &state = *impl;
    state.candidateKey = {};
    state.candidatePair = -1;
    std::lock_guard targetsLock(shared.renderTargetsMutex);
    shared.candidateAddresses.clear();
    shared.seenAddresses.clear();
    // Walks from the last pair to the first, so the latest drawing to an address decides for it.
    // The decrement inside the test also handles a count of zero without wrapping into the loop.
    for (uint32_t k = workload.framebufferPairCount; k-- > 0;) {
        const FramebufferPair &pair = workload.framebufferPairs[k];
        const FixedRect &area = pair.colorArea;
        // Pairs with an empty area are passed over without marking their address, so an earlier
        // pair that did draw there still counts.
        if (area.lrx <= area.ulx || area.lry <= area.uly || shared.seenAddresses.contains(pair.colorAddress)) {
            continue;
        }
        const bool interpolable = pair.hasBlendedRectangles();
        if (interpolable) {
            shared.candidateAddresses.push_back(pair.colorAddress);
        }
        // Marked even when the pair cannot be interpolated, which rules out earlier pairs at the
        // same address.
        shared.seenAddresses.insert(pair.colorAddress);
        // The first match in this backward walk is kept. If none is displayed, the key stays empty
        // and the schedule falls back to one plain frame.
        if (interpolable && state.candidateKey.isEmpty()) {
            const Framebuffer *framebuffer = shared.framebufferManager.find(pair.colorAddress);
            if (framebuffer != nullptr && framebuffer->displayed) {
                state.candidateKey = {pair.colorAddress, pair.colorWidth, pair.colorSize, 1};
                state.candidatePair = int32_t(k);
            }
        }
    }
}

void WorkloadQueue::runWorkload(uint32_t index, bool repeat) {
    Workload &workload = workloads[index];
    if (core.presentQueue != nullptr) {
        // Not before the present queued ahead of it was shown.
        core.presentQueue->waitForPresentId(workload.presentId);
    }
    if (!running) {
        return;
    }
    SharedQueueResources *sharedResources = core.sharedResources;
    if (sharedResources == nullptr) {
        // Published although nothing is drawn, or waitForWorkloadId would block until the queue
        // stops.
        publishProcessed(workload.workloadId);
        return;
    }
    SharedQueueResources &shared = *sharedResources;
    Impl &state = *impl;
    const int64_t begin = clockMicroseconds();
    state.timers[3].start();
    updateTargets(workload);
    const WorkloadTargets &targets = state.targets;

    // A repeat keeps the matching it was grouped into.
    const FrameMatching &kept = state.matchings[state.currentMatching];
    // The two matchings swap roles for a new workload, making the last one the previous. A repeat
    // of the slot already held by the current matching must not swap, or the frame would be
    // compared with itself.
    if (!(repeat && (kept.workloads.empty() || kept.workloads.front() == index))) {
        state.previousMatching = state.currentMatching;
        state.currentMatching = 1 - state.currentMatching;
    }
    FrameMatching &current = state.matchings[state.currentMatching];
    FrameMatching &previous = state.matchings[state.previousMatching];
    current.groupProjections(workloads, &index, 1);

    scanCandidates(workload);

    const uint32_t gameRate = workload.gameRate;
    const uint32_t targetRate = targets.targetRate;
    FrameMatching::Result matching;
    if (targetRate != 0) {
        state.timers[2].reset();
        state.timers[2].start();
        matching = current.matchGroups(core.workerGraphics, workloads, previous,
                                       state.canRender() ? core.bufferUploaders[0] : nullptr);
        state.timers[2].end();
        state.timers[2].log();
    }
    // Needs the candidate from scanCandidates, and goes through the schedule for repeats too, so
    // that they clear its totals.
    const FrameSchedule::Plan plan = state.schedule.plan(gameRate, targetRate, repeat, state.candidateKey.isEmpty());
    {
        std::lock_guard targetsLock(shared.renderTargetsMutex);
        shared.lastGameRate = gameRate;
    }

    // Progress records: a new present takes the other record, as the
    // present thread may still show the frames of the old one.
    const bool newPresent = workload.presentId != lastPresentId;
    uint32_t oldRecord = shared.activeProgress;
    {
        std::unique_lock progressLock(shared.progressMutex);
        if (!newPresent) {
            if (plan.interpolating) {
                // The same present reuses its record, which is overwritten below. Once the present
                // thread has begun consuming it, the produced frames must all be taken before the
                // counts return to zero.
                shared.progressChanged.wait(progressLock, [&] {
                    const InterpolationProgress &record = shared.progress[shared.activeProgress];
                    return !running || record.consumed == 0 || record.consumed >= record.produced;
                });
            }
        } else {
            oldRecord = shared.activeProgress;
            // Flips between records 0 and 1; oldRecord still points to the one whose targets may
            // be on screen.
            shared.activeProgress ^= 1;
            lastPresentId = workload.presentId;
        }
        shared.progress[shared.activeProgress] = {.consumed = 0, .produced = 0, .total = plan.frames, .finished = false};
    }
    shared.progressChanged.notify_all();

    const uint32_t samples = shared.renderTargetManager.multisampling.sampleCount;
    const bool multisampled = samples >= 2;
    {
        // Without multisampling the first frame needs no interpolation target, so three planned
        // frames take two entries; with it an interpolated plan takes all three. The list only
        // grows here, and later workloads reuse its entries.
        const uint32_t needed = (!plan.interpolating || !multisampled) ? plan.frames - 1 : plan.frames;
        std::lock_guard targetsLock(shared.renderTargetsMutex);
        strov::RenderMultisampling single;
        single.sampleCount = 1;
        while (shared.interpolationTargets.size() < needed) {
            shared.interpolationTargets.push_back(std::make_unique<RenderTarget>(
                state.candidateKey.address, 1, single, shared.renderTargetManager.usesHDR));
        }
    }

    const int64_t frameTime = gameRate != 0 ? 1000000 / int64_t(gameRate) : 0;
    const int64_t t0 = clockMicroseconds() - begin;
    // The time spent on preparation comes off the frame. At 20 frames per second and 5000
    // microseconds of setup, 45000 remain, or 15000 for each of three frames. If setup used up
    // more than the whole frame, the budget is negative and all frames after the first are
    // dropped.
    const int64_t budget = frameTime - t0;
    const int64_t slotTime = budget / int64_t(plan.frames);
    int64_t cost = 0;
    uint32_t count = 0;
    uint32_t targetIndex = 0;
    bool dropped = false;
    bool stop = false;
    for (uint32_t i = 0; i < plan.frames && !stop; i++) {
        // The first frame is never dropped, so the workload shows something however late it is. An
        // unknown game rate gives no deadline and turns the test off.
        if (frameTime != 0 && i > 0) {
            const int64_t elapsed = clockMicroseconds() - begin - t0;
            if (frameMissesSchedule(i, elapsed, slotTime, budget, cost, count)) {
                // nextWeights is not called for a dropped frame, so the schedule has to be told
                // about it separately.
                state.schedule.skip(gameRate, 1);
                dropped = true;
                continue;
            }
        }
        DisplayedFrame frame;
        frame.slot = index;
        frame.index = i;
        frame.frameDuration = plan.frameDuration;
        frame.interpolating = plan.interpolating;
        frame.matched = targetRate != 0;
        if (plan.interpolating) {
            const FrameSchedule::Weights weights = state.schedule.nextWeights(gameRate, targetRate);
            frame.curFrameWeight = weights.current;
            frame.prevFrameWeight = weights.previous;
            if (multisampled || i > 0) {
                // Counts only frames that get a target, so dropped ones leave no gaps. This keeps
                // entry in step with produced in the progress record, and targetNumber is one
                // higher, starting from 1.
                const uint32_t entry = targetIndex++;
                {
                    std::lock_guard targetsLock(shared.renderTargetsMutex);
                    frame.interpolationTarget = shared.interpolationTargets[entry].get();
                }
                frame.targetNumber = targetIndex;
                if (newPresent) {
                    // The old present may still show this entry.
                    std::unique_lock progressLock(shared.progressMutex);
                    const InterpolationProgress &old = shared.progress[oldRecord];
                    // The entry is still in use if the old present produced it and has not
                    // consumed past it: with produced 3 and consumed 1, entry 0 is free while 1
                    // and 2 are not. Having to wait shows that presenting lags, so presentBehind
                    // shortens a later plan.
                    if (entry < old.produced && old.consumed <= entry) {
                        state.schedule.presentBehind = true;
                        shared.progressChanged.wait(progressLock, [&] {
                            return !running || old.consumed > entry || old.consumed >= old.total;
                        });
                    }
                }
            }
        } else if (repeat) {
            // Repeats are never interpolated by the schedule; a paused picture takes its fixed
            // blend from the workload, such as 0.25 current and 0.75 previous.
            frame.curFrameWeight = workload.pausedDisplayWeight;
            frame.prevFrameWeight = 1.0f - workload.pausedDisplayWeight;
        }
        // The waits above also end when the queue stops, so running is tested again before
        // drawing.
        if (!running) {
            return;
        }

        const int64_t frameBegin = clockMicroseconds();
        processWorkload(frame, current, previous, matching);
        cost += clockMicroseconds() - frameBegin;
        count++;
        // Waiters are released after the first frame and do not wait for the interpolated ones
        // that follow.
        if (i == 0) {
            publishProcessed(workload.workloadId);
        }
        if (frameObserver) {
            frameObserver(frame);
        }
        if (plan.interpolating && (multisampled || i > 0)) {
            bool newerWaiting = false;
            {
                std::lock_guard ringLock(ringMutex);
                newerWaiting = readCursor != writeCursor;
            }
            // A newer workload takes precedence over the rest of this one. After the last planned
            // frame there is nothing to cut short, so stop stays false.
            stop = i + 1 < plan.frames && newerWaiting;
            {
                std::lock_guard progressLock(shared.progressMutex);
                InterpolationProgress &record = shared.progress[shared.activeProgress];
                record.finished = stop;
                // Raised only after processWorkload returns, together with finished, so the
                // present thread sees both change at once.
                record.produced += 1;
            }
            if (stop) {
                // Accounts for the frames given up: stopping after index 1 of 5 skips 5 - 1 - 1 =
                // 3.
                state.schedule.skip(gameRate, plan.frames - i - 1);
            }
            shared.progressChanged.notify_all();
        }
    }
    if (count == 0) {
        publishProcessed(workload.workloadId);
    }
    // Dropped frames leave produced short of total, so finished tells the present thread that no
    // more will come. A stopped loop has already set it.
    if (dropped && !stop) {
        {
            std::lock_guard progressLock(shared.progressMutex);
            shared.progress[shared.activeProgress].finished = true;
        }
        shared.progressChanged.notify_all();
    }

    {
        std::lock_guard configurationLock(shared.configurationMutex);
        if (shared.userConfigChanged) {
            shared.userConfigChanged = false;
            shared.userConfigApplied = true;
        }
    }
    state.timers[3].end();
    state.timers[3].log();
    state.timers[3].reset();
}


} // namespace Tarq
