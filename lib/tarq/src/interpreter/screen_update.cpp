// The screen update: at each VI update, whether the picture on screen must
// change, and the present that shows it.
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "tarq/application_window.h"
#include "tarq/framebuffer_operations.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "tarq/state.h"

namespace Tarq {

bool State::showsTheShownPicture(const VI &vi, bool fromRAM, uint64_t imageHash) const {
    // The debugger and the RDRAM switch pick another source than the VI's.
    // What the UI draws over the picture asks for its own repaints.
    if (!shownValid || debugPairIndex >= 0 || core.presentQueue->presentFromRAM) {
        return false;
    }
    // Nothing of the registers reaches a blank picture (the VI before any
    // game set a mode).
    if (!vi.visible()) {
        return !shownVI.visible();
    }
    // Only RDRAM's bytes are known here; a framebuffer's target may differ
    // from them.
    if (!fromRAM || !shownFromRAM || imageHash != shownImageHash) {
        return false;
    }
    // The same geometry; the image may lie elsewhere (the two images a VI
    // alternates between before a game draws hold the same bytes).
    VI moved = vi;
    moved.origin = shownVI.origin;
    return moved == shownVI;
}

void State::updateScreen(const VI &vi, bool early) {
    WorkloadQueue *workloadQueue = core.workloadQueue;
    PresentQueue *presentQueue = core.presentQueue;
    const bool queues = workloadQueue != nullptr && presentQueue != nullptr;

    if (queues && debuggerPaused && !early) {
        if (developerMode()) {
            inspect();
        }
        // Both render threads finish everything queued before the last
        // workload and present are shown again.
        workloadQueue->waitForWorkloadId(lastWorkloadId);
        presentQueue->waitForPresentId(lastPresentId);
        workloadQueue->waitForIdle();
        presentQueue->waitForIdle();
        Workload &workload = workloadQueue->workloads[workloadQueue->lastWorkloadIndex()];
        Present &present = presentQueue->presents[presentQueue->lastPresentIndex()];
        workload.workloadId = ++lastWorkloadId;
        workload.presentId = lastPresentId;
        copyDebuggerRecord(workload);
        workload.repeat = 1;
        present.presentId = ++lastPresentId;
        present.workloadId = lastWorkloadId;
        present.repeat = true;
        present.debugAddress = debugAddress;
        present.debugAddressValid = debugPairIndex >= 0;
        workloadQueue->repeatLastWorkload();
        presentQueue->repeatLastPresent();
        // The inspector may have let the game go on meanwhile.
        if (debuggerPaused) {
            return;
        }
    }

    Present *present = nullptr;
    if (queues) {
        present = &presentQueue->currentPresent();
        present->writeChanges.clear();
        present->rdramImage.clear();
    }
    const bool presentEarlyMode =
        queues && !presentQueue->presentFromRAM && core.enhancementConfig != nullptr &&
        core.enhancementConfig->presentationMode == EnhancementConfiguration::PresentationMode::PresentEarly;

    const uint32_t address = vi.fbAddress();
    const VISize size = vi.fbSize();
    const uint32_t siz = vi.fbSiz();
    const bool visible = vi.visible();

    bool changed = false;
    if (!early) {
        changed = vi.differsFrom(lastVI);
        lastVI = vi;
        if (visible && changed) {
            viChangedTimer.logAndRestart();
            viHistory.pushVI(vi, size.width);
            viHistory.pushCount(viCount + 1);
            viCount = 0;
        } else if (visible) {
            viCount++;
        }
        if (presentEarlyMode || !queues) {
            return;
        }
    }
    if (!queues) {
        return;
    }
    // The window lost its contents or changed its size, or what the UI draws
    // over the picture changed: the picture is shown again though nothing in
    // it changed. Both requests are taken, so neither is left for later.
    const bool windowRepaint = core.window != nullptr && core.window->takeRepaintRequest();
    const bool repaint = Tarq::takeRepaintRequest() || windowRepaint;

    bool uploaded = false;
    bool imageChanged = false;
    const bool drawn = visible && drawnSincePresent.contains(address);
    bool fromRAM = false;
    uint64_t imageHash = 0;
    if (visible) {
        Framebuffer *fb = framebufferManager.find(address);
        fromRAM = fb == nullptr;
        if (fb != nullptr && fb->width == size.width && fb->siz == siz) {
            const uint32_t tracked = std::min(fb->trackedBytes, fb->address < rdramSize ? rdramSize - fb->address : 0);
            const uint64_t hash = XXH3_64bits(rdram + (tracked != 0 ? fb->address : 0), tracked);
            if (hash != fb->ramHash && core.framebufferGraphicsWorker != nullptr) {
                // The CPU wrote over the shown image since the renderer last
                // knew it: its changes go to the GPU before the picture.
                RenderWorker *worker = core.framebufferGraphicsWorker;
                {
                    RenderWorkerExecution execution(worker);
                    std::lock_guard lock(presentQueue->writeChangesMutex);
                    const std::vector<Framebuffer *> changedFramebuffers = {fb};
                    std::vector<uint32_t> discarded;
                    framebufferManager.uploadRAM(worker, changedFramebuffers, presentQueue->writeChangesPool, rdram,
                                                 rdramSize, false, present->writeChanges, discarded,
                                                 core.shaderLibrary);
                    performAndRecordOperations(framebufferManager, worker, presentQueue->writeChangesPool, nullptr,
                                               core.shaderLibrary, core.textureCache, present->writeChanges,
                                               renderTargetManager, ResolutionScale{}, 0, lastWorkloadId, nullptr);
                }
                if (!present->writeChanges.empty() &&
                    present->writeChanges.front().type == FramebufferOperation::WriteChanges) {
                    fb->ramHash = hash;
                    uploaded = true;
                } else {
                    present->writeChanges.clear();
                }
            }
        }
        if (siz < 2) {
            fromRAM = false;
            if (!changed && !uploaded && !drawn && !early && !repaint) {
                return;
            }
        } else {
            // The registers allow about 2048 rows: only what RDRAM holds is
            // copied.
            const uint64_t wanted = (uint64_t(size.width) * size.height) << (siz - 1);
            const uint64_t available = address < rdramSize ? rdramSize - address : 0;
            const size_t length = size_t(std::min(wanted, available));
            present->rdramImage.resize(length);
            if (length != 0) {
                std::memcpy(present->rdramImage.data(), rdram + address, length);
            }
            imageHash = XXH3_64bits(present->rdramImage.data(), length);
            imageChanged = imageHash != lastImageHash;
            lastImageHash = imageHash;
            if (!changed && !uploaded && !drawn && !early && !imageChanged && !repaint) {
                return;
            }
            if (!uploaded && !drawn && !early && !repaint && showsTheShownPicture(vi, fromRAM, imageHash)) {
                return;
            }
        }
    } else if (!early && !repaint && (!changed || showsTheShownPicture(vi, false, 0))) {
        return;
    }

    shownValid = true;
    shownVI = vi;
    shownFromRAM = fromRAM;
    shownImageHash = imageHash;
    present->vi = vi;
    present->presentId = ++lastPresentId;
    present->workloadId = lastWorkloadId;
    present->repeat = false;
    present->debugAddress = debugAddress;
    present->debugAddressValid = debugPairIndex >= 0;
    presentQueue->advanceToNextPresent();
    drawnSincePresent.clear();

    // A picture drawn without a VI change is a new frame for the game's
    // rate all the same.
    if ((imageChanged || drawn) && !changed && !uploaded && !early) {
        viHistory.pushCount(viCount);
        viCount = 0;
    }
}

} // namespace Tarq
