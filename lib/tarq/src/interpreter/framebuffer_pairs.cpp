// Closing framebuffer pairs and bringing the framebuffers they drew into
// line, and the check of RDRAM for framebuffers the CPU changed.
#include <algorithm>
#include <optional>

#include "tarq/rdp.h"
#include "tarq/render_worker.h"
#include "tarq/state.h"

namespace Tarq {

bool State::computePairExtent(uint32_t pairIndex, PairExtent &extent) {
    extent = {};
    Workload &workload = currentWorkload();
    if (pairIndex >= workload.framebufferPairCount) {
        return false;
    }
    FramebufferPair &pair = workload.framebufferPairs[pairIndex];
    if (pair.colorArea.isEmpty()) {
        return false;
    }
    const uint32_t colorHeight = uint32_t(std::max(pair.colorArea.bottom(true), 0));
    extent.colorHeight = colorHeight;
    extent.colorWidth = pair.colorWidth;
    if (colorHeight < 2) {
        extent.colorWidth = std::min<uint32_t>(pair.colorWidth, uint32_t(std::max(pair.colorArea.right(true), 0)));
    }
    extent.color = &framebufferManager.get(pair.colorAddress, pair.colorSize, pair.colorWidth, colorHeight);
    extent.colorTop = std::max(pair.colorArea.top(false), 0);
    extent.colorBottom = std::max(pair.colorArea.bottom(true), 0);
    if (pair.depthRead || pair.depthWrite) {
        if (!pair.depthArea.isEmpty()) {
            extent.depthWidth = pair.colorWidth;
            if (pair.depthArea.bottom(true) <= 1) {
                extent.depthWidth =
                    std::min<uint32_t>(extent.depthWidth, uint32_t(std::max(pair.depthArea.right(true), 0)));
            }
            extent.depthTop = std::max(pair.depthArea.top(false), 0);
            extent.depthBottom = std::max(pair.depthArea.bottom(true), 0);
        }
        extent.depth = &framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, colorHeight);
        extent.depth->usedAsDepth = 1;
    }
    return true;
}

void State::endFramebufferPair(uint32_t reason) {
    Workload &workload = currentWorkload();
    if (workload.closedPairCount >= workload.framebufferPairCount) {
        return;
    }
    const uint32_t index = workload.currentFramebufferPairIndex();
    FramebufferPair &pair = workload.framebufferPairs[index];
    pair.flushReason = reason;
    pair.startOperations.insert(pair.startOperations.end(), pendingFramebufferOperations.begin(),
                                pendingFramebufferOperations.end());
    pair.discardAddresses.insert(pair.discardAddresses.end(), pendingDiscardAddresses.begin(),
                                 pendingDiscardAddresses.end());
    pendingFramebufferOperations.clear();
    pendingDiscardAddresses.clear();
    PairExtent extent;
    if (computePairExtent(index, extent)) {
        Framebuffer &color = *extent.color;
        pair.colorReset = (color.widthChanged || color.sizChanged || color.overlapped) ? 1 : 0;
        color.clearChangeFlags();
        color.addRectCounters(pair.ditherCounts);
        if (extent.depth != nullptr) {
            Framebuffer &depth = *extent.depth;
            pair.depthReset = (depth.widthChanged || depth.sizChanged || depth.overlapped) ? 1 : 0;
            depth.clearChangeFlags();
            // Earlier pairs that only filled the image this pair uses as
            // depth were clearing it.
            for (uint32_t i = index; i > 0; i--) {
                FramebufferPair &earlier = workload.framebufferPairs[i - 1];
                if (!earlier.onlyFillRectangles) {
                    break;
                }
                if (earlier.colorAddress == pair.depthAddress && earlier.colorSize == 2) {
                    earlier.flags |= 1;
                }
            }
        }
        if (pair.colorReset || pair.depthReset) {
            pair.earlierPairsFirst = 1;
        }
        auto drawn = [&](Framebuffer &fb, uint32_t width, uint8_t fmt, uint64_t time) {
            const uint64_t bytes = uint64_t(fb.imageRowBytes(width)) * fb.height;
            const uint32_t n = uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
            fb.trackedBytes = std::max(fb.trackedBytes, n);
            fb.changedBytes = int32_t(std::max<int64_t>(0, int64_t(fb.changedBytes) - int64_t(n)));
            fb.fmt = fmt;
            fb.modificationTime = time;
            const uint64_t end = std::min<uint64_t>(uint64_t(fb.address) + n, UINT32_MAX);
            framebufferManager.markOverlapping(fb, fb.address, uint32_t(end));
        };
        const uint64_t time = framebufferManager.nextOperationId();
        drawn(color, extent.colorWidth, pair.colorFormat, time);
        if (extent.depth != nullptr && pair.depthWrite && extent.depthWidth != 0) {
            drawn(*extent.depth, extent.depthWidth, 5, time);
        }
        if (pair.earlierPairsFirst) {
            framebufferManager.resetTMEMUsage();
        }
    }
    pair.displayListAddress = displayListAddress;
    pair.displayListCounter = displayListCounter;
    rdp->colorImageChanged = true;
    rdp->depthImageChanged = true;
    workload.closedPairCount++;
}

void State::checkFramebufferRAM() {
    if (!framebufferCheckPending) {
        return;
    }
    Workload &workload = currentWorkload();
    framebufferManager.snapshotRAM(workload.ramSnapshots, rdram, rdramSize, workload.currentFramebufferPairIndex());
    framebufferManager.hashRAM(rdram, rdramSize, changedFramebuffers, true);
    if (!changedFramebuffers.empty()) {
        RenderWorker *worker = core.framebufferGraphicsWorker;
        {
            std::optional<RenderWorkerExecution> execution;
            if (worker != nullptr) {
                execution.emplace(worker);
            }
            framebufferManager.uploadRAM(worker, changedFramebuffers, framebufferManager.pool, rdram, rdramSize,
                                         true, uploadOperations, pendingDiscardAddresses, core.shaderLibrary);
        }
        // Tile copies may already be pending for the open pair.
        pendingFramebufferOperations.insert(pendingFramebufferOperations.end(), uploadOperations.begin(),
                                            uploadOperations.end());
    }
    // The records about to go must not stay listed.
    std::erase_if(changedFramebuffers, [&](const Framebuffer *fb) {
        return std::find(pendingDiscardAddresses.begin(), pendingDiscardAddresses.end(), fb->address) !=
               pendingDiscardAddresses.end();
    });
    framebufferManager.destroyFramebuffers(pendingDiscardAddresses);
    framebufferCheckPending = 0;
}

} // namespace Tarq
