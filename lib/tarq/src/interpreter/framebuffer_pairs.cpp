// Closing framebuffer pairs and bringing the framebuffers they drew into
// line, the check of RDRAM for framebuffers the CPU changed, and rendering
// pairs into RDRAM during a full sync.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "tarq/buffer_uploader.h"
#include "tarq/texture_cache.h"

#include "tarq/rdp.h"
#include "tarq/render_worker.h"
#include "tarq/state.h"

namespace Tarq {

// Gives the records, widths and row ranges of the images a pair touches. It returns false for an
// index past the pair count or an empty colour area, and the extent is then just reset. Closing,
// preparing and rendering a pair each call it anew, so they work from the same rule.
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
    // The clamp comes before the conversion: a negative bottom edge would turn into a huge
    // unsigned height.
    const uint32_t colorHeight = uint32_t(std::max(pair.colorArea.bottom(true), 0));
    extent.colorHeight = colorHeight;
    extent.colorWidth = pair.colorWidth;
    // When at most one row is reached, the width stops at the drawn right edge: an image 320 wide
    // drawn up to column 64 in row 0 counts as 64 wide. With more rows the full width counts,
    // since the bytes between rows belong to the range.
    if (colorHeight < 2) {
        extent.colorWidth = std::min<uint32_t>(pair.colorWidth, uint32_t(std::max(pair.colorArea.right(true), 0)));
    }
    extent.color = &framebufferManager.get(pair.colorAddress, pair.colorSize, pair.colorWidth, colorHeight);
    extent.colorTop = std::max(pair.colorArea.top(false), 0);
    extent.colorBottom = std::max(pair.colorArea.bottom(true), 0);
    if (pair.depthRead || pair.depthWrite) {
        // With an empty depth area the depth record is still set below, but depthWidth keeps its
        // initial value. Callers therefore test depthWidth against 0 to learn whether any depth
        // was touched, and the pointer to learn whether depth is bound.
        if (!pair.depthArea.isEmpty()) {
            extent.depthWidth = pair.colorWidth;
            if (pair.depthArea.bottom(true) <= 1) {
                extent.depthWidth =
                    std::min<uint32_t>(extent.depthWidth, uint32_t(std::max(pair.depthArea.right(true), 0)));
            }
            extent.depthTop = std::max(pair.depthArea.top(false), 0);
            extent.depthBottom = std::max(pair.depthArea.bottom(true), 0);
        }
        // The depth image has no width of its own; it takes the colour image's width and height,
        // at size 2 (16 bits).
        extent.depth = &framebufferManager.get(pair.depthAddress, 2, pair.colorWidth, colorHeight);
        extent.depth->usedAsDepth = 1;
    }
    return true;
}

void State::endFramebufferPair(uint32_t reason) {
    Workload &workload = currentWorkload();
    // With no open pair left this returns at once, so a repeated call changes nothing.
    if (workload.closedPairCount >= workload.framebufferPairCount) {
        return;
    }
    const uint32_t index = workload.currentFramebufferPairIndex();
    FramebufferPair &pair = workload.framebufferPairs[index];
    pair.flushReason = reason;
    // This stands outside the extent test, so a pair that drew nothing still carries the
    // operations queued for it.
    movePendingOperations(pair);
    PairExtent extent;
    if (computePairExtent(index, extent)) {
        Framebuffer &color = *extent.color;
        // The change flags are read into the pair before they are cleared. Cleared first, the
        // reset would be lost; never cleared, the next pair on this image would be reset again.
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
                // The walk runs backwards and ends at the first pair that did more than fill. If
                // pair 3 closes after a drawing pair 0 and fill pairs 1 and 2, it looks at 2 and 1
                // and stops at 0.
                FramebufferPair &earlier = workload.framebufferPairs[i - 1];
                if (!earlier.onlyFillRectangles) {
                    break;
                }
                if (earlier.colorAddress == pair.depthAddress && earlier.colorSize == 2) {
                    earlier.flags |= 1;
                }
            }
        }
        // A reset of either image makes the pair depend on the order of what came before it, and
        // the TMEM usage is reset for it further down.
        if (pair.colorReset || pair.depthReset) {
            pair.earlierPairsFirst = 1;
        }
        // Updates a record for GPU drawing. The byte count covers the record's full height, not
        // just the rows this pair drew: 240 rows of 640 bytes make 153600 bytes, so an image at
        // 0x100000 ends at 0x125800 when its overlaps are marked.
        auto drawn = [&](Framebuffer &fb, uint32_t width, uint8_t fmt, uint64_t time) {
            const uint64_t bytes = uint64_t(fb.imageRowBytes(width)) * fb.height;
            const uint32_t n = uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
            fb.trackedBytes = std::max(fb.trackedBytes, n);
            // The subtraction is done in signed 64 bits and stops at 0, as n may exceed what was
            // counted as changed.
            fb.changedBytes = int32_t(std::max<int64_t>(0, int64_t(fb.changedBytes) - int64_t(n)));
            fb.fmt = fmt;
            fb.modificationTime = time;
            const uint64_t end = std::min<uint64_t>(uint64_t(fb.address) + n, UINT32_MAX);
            framebufferManager.markOverlapping(fb, fb.address, uint32_t(end));
        };
        // Colour and depth share one id, so neither counts as modified later than the other.
        const uint64_t time = framebufferManager.nextOperationId();
        drawn(color, extent.colorWidth, pair.colorFormat, time);
        // Depth that was merely tested is not marked as modified; it takes a depth write and a
        // depth area that is not empty.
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

// Does nothing until a check is pending. The order matters: RDRAM is snapshot under the current
// pair's index, hashed to find the changed records, uploaded from, and last the discarded records
// are destroyed.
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
            // The execution object lives in this inner scope, so it is destroyed before the
            // operations are queued. Without a worker it stays empty and the upload is called with
            // a null worker.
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
        // The list holds raw pointers, so entries are matched by address while the records still
        // exist; after destroyFramebuffers they would dangle. The addresses stay pending until
        // movePendingOperations hands them to a pair.
        return std::find(pendingDiscardAddresses.begin(), pendingDiscardAddresses.end(), fb->address) !=
               pendingDiscardAddresses.end();
    });
    framebufferManager.destroyFramebuffers(pendingDiscardAddresses);
    framebufferCheckPending = 0;
}

// Rendering pairs into RDRAM during a full sync.

bool State::prepareFramebufferPairTargets(uint32_t pairIndex) {
    // Chooses the render targets of one pair and sizes its colour target. The targets list must
    // already have an entry for the pair; otherwise, or when the pair has no extent, this returns
    // false and leaves its entry untouched.
    PairExtent extent;
    Workload &workload = *renderContext.workload;
    if (pairIndex >= renderContext.targets.size() || !computePairExtent(pairIndex, extent)) {
        return false;
    }
    RenderWorker *worker = core.framebufferGraphicsWorker;
    const FramebufferPair &pair = workload.framebufferPairs[pairIndex];
    PairTargets &targets = renderContext.targets[pairIndex];
    extent.color->transfer.compact();
    targets.colorKey = {pair.colorAddress, pair.colorWidth, pair.colorSize, RenderTarget::ColorUsage};
    targets.color = renderTargetManager.get(targets.colorKey);
    // Taking the maximum with the target's present size means a target is never asked to shrink.
    // The depth sizes join in below, so the colour target is large enough for both images.
    uint32_t width = std::max(extent.color->width, targets.color->width);
    uint32_t height = std::max(extent.color->height, targets.color->height);
    if (extent.depth != nullptr) {
        extent.depth->transfer.compact();
        targets.depthKey = {pair.depthAddress, pair.colorWidth, 2, RenderTarget::DepthUsage};
        targets.depth = renderTargetManager.get(targets.depthKey);
        width = std::max({width, extent.depth->width, targets.depth->width});
        height = std::max({height, extent.depth->height, targets.depth->height});
    } else {
        if (dummyTarget == nullptr) {
            dummyTarget = std::make_unique<RenderTarget>(0, RenderTarget::DepthUsage, renderTargetManager.multisampling,
                                                         renderTargetManager.usesHDR);
        }
        targets.depthKey = {0, 0, 0, RenderTarget::DepthUsage};
        targets.depth = dummyTarget.get();
    }
    // A target the device refuses has no texture: the pair is then skipped.
    if (targets.color->resize(worker, std::max(width, 1u), std::max(height, 1u))) {
        renderContext.grownTargets.insert(targets.color);
        // A grown target is a new texture: every row comes back from RDRAM,
        // which holds what the earlier full syncs wrote there.
        extent.color->loadedHeight = 0;
    }
    targets.prepared = true;
    return true;
}

// Gives each prepared pair's depth target the size of its colour target. It has to run after the
// colour sizes are settled, because a colour target grown later would leave its depth target
// behind.
void State::resizeFramebufferTargets(bool drop) {
    for (uint32_t i = 0; i < renderContext.targets.size(); i++) {
        PairTargets &targets = renderContext.targets[i];
        if (targets.prepared && targets.depth != nullptr && targets.color != nullptr &&
            targets.depth->resize(core.framebufferGraphicsWorker, targets.color->width, targets.color->height)) {
            renderContext.grownTargets.insert(targets.depth);
            // As with colour, a grown depth target is a new texture that
            // takes every row from RDRAM again.
            PairExtent extent;
            // The shared dummy target has no framebuffer record, so for pairs without depth there
            // is nothing to reload.
            if (computePairExtent(i, extent) && extent.depth != nullptr) {
                extent.depth->loadedHeight = 0;
            }
        }
    }
    if (drop && renderFramebufferManager != nullptr) {
        // Framebuffers over a grown target hold its old texture.
        for (RenderTarget *target : renderContext.grownTargets) {
            renderFramebufferManager->destroyAllWithRenderTarget(target);
        }
    }
    // The set is emptied even when drop is false, so a later call with drop set will not see the
    // targets grown before this one.
    renderContext.grownTargets.clear();
}

void State::uploadMissingRows(Framebuffer &framebuffer, RenderTarget &target, uint32_t usage, uint8_t imageFmt,
                              uint32_t pairIndex) {
    RenderWorker *worker = core.framebufferGraphicsWorker;
    if (framebuffer.loadedHeight >= framebuffer.height) {
        return;
    }
    // Rows from loadedHeight down are fetched: with 200 of 240 rows loaded and 640 bytes a row, 40
    // rows are read, starting 128000 bytes into the image.
    const uint32_t rowOffset = framebuffer.loadedHeight;
    const uint32_t rows = framebuffer.height - rowOffset;
    const uint64_t rowBytes = framebuffer.imageRowBytes(framebuffer.width);
    const uint64_t first = uint64_t(framebuffer.address) + rowOffset * rowBytes;
    // The range is cut at the end of RDRAM. An image that starts past it uploads nothing.
    const uint64_t end = std::min<uint64_t>(first + rows * rowBytes, rdramSize);
    if (first < end) {
        // The workload thread draws this pair from the same bytes.
        Workload &workload = *renderContext.workload;
        workload.ramSnapshots.append(pairIndex, uint32_t(first), rdram + first, uint32_t(end - first));
        RenderTargetPoolEntry *entry =
            framebuffer.uploadSnapshot(worker, workload.ramSnapshots, framebufferManager.pool, usage, imageFmt,
                                       pairIndex, rowOffset, rows, core.shaderLibrary);
        if (entry != nullptr) {
            target.copyFromRAM(worker, entry, framebuffer.width, rows, rowOffset, core.shaderLibrary);
        }
    }
    // Set even when nothing could be uploaded, so the same rows are not tried again for each later
    // pair.
    framebuffer.loadedHeight = framebuffer.height;
}

// Brings a target to what its framebuffer holds before a pair draws over it:
// cleared when the image was reset, converted from the other usage's target
// when it was last drawn as that, and completed from RDRAM below the rows
// the GPU already has. True when rows came from RDRAM.
bool State::prepareTargetContent(Framebuffer &framebuffer, RenderTarget &target, uint32_t usage, bool reset,
                                 uint8_t imageFmt, uint32_t pairIndex) {
    RenderWorker *worker = core.framebufferGraphicsWorker;
    auto clear = [&] {
        if (usage == RenderTarget::DepthUsage) {
            target.clearDepthTarget(worker);
        } else {
            target.clearColorTarget(worker);
        }
        // Zeroing the count makes uploadMissingRows bring back all rows, as the clear wiped them.
        framebuffer.loadedHeight = 0;
    };
    bool copied = false;
    if (reset) {
        framebuffer.discardDrawnUsage();
        clear();
    } else if (framebuffer.drawnUsageDiffers(usage)) {
        const uint32_t otherUsage = usage == RenderTarget::DepthUsage ? RenderTarget::ColorUsage : RenderTarget::DepthUsage;
        RenderTarget *other = renderTargetManager.get({framebuffer.address, framebuffer.width, framebuffer.siz, otherUsage});
        if (!other->isEmpty()) {
            // The two targets may differ in size, so just the part they have in common is copied.
            target.copyFromTarget(worker, other, 0, 0, std::min(target.width, other->width),
                                  std::min(target.height, other->height), core.shaderLibrary);
            framebuffer.discardDrawnUsage();
            // Keeps the clear below from wiping the converted image when no rows had been loaded
            // yet. If the other target is empty this stays false and the normal path applies.
            copied = true;
        }
    }
    if (!copied && framebuffer.loadedHeight == 0) {
        clear();
    }
    // Must be taken before the upload, which sets loadedHeight to the full height.
    const bool missing = framebuffer.loadedHeight < framebuffer.height;
    uploadMissingRows(framebuffer, target, usage, imageFmt, pairIndex);
    return missing;
}

// Renders the pairs from the start cursor up to end and returns once their results are in RDRAM.
// Targets are settled first, then the renderer gets its requests, the uploads are prepared, the
// command list is recorded and executed, and the readbacks are copied out. Successive calls within
// a sync continue where the last one stopped.
void State::renderFramebufferPairs(uint32_t end) {
    Workload &workload = *renderContext.workload;
    RenderWorker *worker = core.framebufferGraphicsWorker;
    FramebufferRenderer &renderer = *framebufferRenderer;
    DrawData &data = workload.drawData;
    const uint32_t start = renderContext.startCursor;
    end = std::min(end, workload.framebufferPairCount);
    const uint64_t textureFrame = lastWorkloadId + 1;
    for (uint32_t i = start; i < end; i++) {
        const FramebufferPair &pair = workload.framebufferPairs[i];
        // The operations of all pairs run before any framebuffer is made, since they can grow
        // targets. The resize that follows matches the depth targets and drops framebuffers built
        // over old textures.
        performOperations(framebufferManager, worker, pair.startOperations, {}, renderTargetManager,
                          &renderContext.grownTargets);
        performOperations(framebufferManager, worker, pair.endOperations, {}, renderTargetManager,
                          &renderContext.grownTargets);
    }
    resizeFramebufferTargets(true);

    for (uint32_t i = start; i < end; i++) {
        PairTargets &targets = renderContext.targets[i];
        targets.entry = nullptr;
        if (!targets.prepared) {
            continue;
        }
        RenderFramebufferEntry *entry = nullptr;
        if (!targets.color->isEmpty() && !targets.depth->isEmpty()) {
            entry = renderFramebufferManager->get({targets.colorKey, targets.depthKey}, targets.color, targets.depth);
        }
        if (entry == nullptr || entry->framebuffer == nullptr) {
            std::fprintf(stderr, "Framebuffer pair %u (colour image 0x%08X) is not rendered: its targets could not be made.\n",
                         i, workload.framebufferPairs[i].colorAddress);
            // Clearing the flag makes the recording and write-back loops below pass over this
            // pair, while the others still render.
            targets.prepared = false;
            continue;
        }
        targets.entry = entry;
        PairExtent extent;
        // The result needs no test: a pair is prepared just when this call succeeded for it
        // before.
        computePairExtent(i, extent);
        PairRenderRequest request;
        request.worker = worker;
        request.targets = FramebufferTargets::of(*entry);
        request.workload = &workload;
        request.pairIndex = i;
        request.nativeWidth = workload.framebufferPairs[i].colorWidth;
        request.scaledWidth = request.nativeWidth;
        request.scaledHeight = extent.colorHeight;
        request.shaderCache = core.rasterShaderCache;
        if (core.emulatorConfig != nullptr) {
            request.postBlendNoise = core.emulatorConfig->postBlendNoise ? 1 : 0;
            request.postBlendNoiseNegative = core.emulatorConfig->postBlendNoiseNegative ? 1 : 0;
        }
        // The pass number is read before the request is handed over, and is used again when the
        // pair's target barriers are recorded.
        targets.pass = renderer.passCount();
        renderer.renderFramebufferPair(request);
    }

    if (core.textureCache != nullptr) {
        core.textureCache->waitForGPUUploads();
        renderer.updateTextureCache(core.textureCache);
    }
    renderContext.uploaders.clear();
    if (!data.callTiles.empty()) {
        // One GPU tile is produced per call tile, at the same index, so the two arrays must have
        // the same length before the renderer fills them.
        data.gpuTiles.resize(data.callTiles.size());
        renderer.updateCallTextures(data.callTiles.data(), uint32_t(data.callTiles.size()), data.gpuTiles.data(),
                                    framebufferManager, core.textureCache, textureFrame);
        if (BufferUploader *tiles = core.bufferUploaders[2]; tiles != nullptr) {
            tiles->submit(worker, {{data.gpuTiles.data(), 0, data.gpuTiles.size(), sizeof(GPUTile),
                                    strov::RenderBufferFlag::STORAGE, {}, &workload.drawBuffers[DrawBufferSlot::GpuTiles]}});
            renderContext.uploaders.push_back(tiles);
        }
    }
    DrawBufferViews *views = nullptr;
    if (!renderContext.drawDataRecorded) {
        // The draw data's copies and vertex passes go on the first list.
        renderContext.uploaders.push_back(core.bufferUploaders[0]);
        renderContext.uploaders.push_back(core.bufferUploaders[1]);
        views = drawBufferViews.get();
        // The flag limits the shared draw data to the first call of a render context. Later calls
        // leave out these two uploaders and pass null views.
        renderContext.drawDataRecorded = true;
    }
    renderer.submitInstances(worker, workload.drawBuffers, workload.outputBuffers);
    // The upload jobs are waited for before uploadBuffers uses their results in the command list.
    for (BufferUploader *uploader : renderContext.uploaders) {
        uploader->wait();
    }
    renderer.waitForUploaders();
    renderer.uploadBuffers(worker, renderContext.uploaders, views, nullptr, workload);

    strov::RenderCommandList *list = worker->commandList.get();
    // Given to recordOperations to reload a framebuffer from the logged snapshot of a pair: all
    // rows from 0, with format 5 for depth and the record's own format for colour.
    const SnapshotUpload refill = [](RenderWorker *w, Framebuffer &fb, const ByteLog &log, uint32_t logId,
                                     uint32_t usage, RenderTargetPool &pool) {
        return fb.uploadSnapshot(w, log, pool, usage, usage == RenderTarget::DepthUsage ? 5 : fb.fmt, logId, 0,
                                 fb.height, nullptr);
    };
    for (uint32_t i = start; i < end; i++) {
        FramebufferPair &pair = workload.framebufferPairs[i];
        recordOperations(framebufferManager, worker, framebufferManager.pool, &workload.ramSnapshots,
                         core.shaderLibrary, core.textureCache, pair.startOperations, renderTargetManager, i,
                         textureFrame, refill);
        PairTargets &targets = renderContext.targets[i];
        PairExtent extent;
        if (targets.prepared && computePairExtent(i, extent)) {
            Framebuffer &color = *extent.color;
            prepareTargetContent(color, *targets.color, RenderTarget::ColorUsage, pair.colorReset != 0,
                                 pair.colorFormat, i);
            bool depthRowsLoaded = false;
            // Read before prepareTargetContent, which may convert the image and discard its drawn
            // usage. The value 1 stands for colour and 2 for depth, as set below.
            const bool depthWasColor = extent.depth != nullptr && extent.depth->lastDrawnUsage == 1;
            if (extent.depth != nullptr) {
                depthRowsLoaded = prepareTargetContent(*extent.depth, *targets.depth, RenderTarget::DepthUsage,
                                                       pair.depthReset != 0, 5, i);
            }
            renderer.targetBarriers(list, targets.pass);
            framebufferManager.nextOperationId();
            color.modifiedRect.merge(pair.colorArea);
            color.lastDrawnUsage = 1;
            const bool depthDrawn = extent.depth != nullptr && extent.depthWidth != 0;
            // Depth that was only tested still becomes depth content if its rows were just loaded
            // or it was converted from colour, because the depth target now holds the current
            // image.
            if (depthDrawn && (depthRowsLoaded || depthWasColor || pair.depthWrite)) {
                extent.depth->modifiedRect.merge(pair.depthArea);
                extent.depth->lastDrawnUsage = 2;
            }
            // The bottom row is limited to the record's height. The write-back loop after the wait
            // uses the same width and rows, so the two must be changed together.
            color.readbackTarget(worker, targets.color, extent.colorWidth, uint32_t(extent.colorTop),
                                 std::min<uint32_t>(uint32_t(extent.colorBottom), color.height), pair.colorFormat,
                                 readbackCounter++, core.shaderLibrary);
            if (depthDrawn) {
                extent.depth->readbackTarget(worker, targets.depth, extent.depthWidth, uint32_t(extent.depthTop),
                                             std::min<uint32_t>(uint32_t(extent.depthBottom), extent.depth->height), 5,
                                             readbackCounter++, core.shaderLibrary);
            }
        }
        recordOperations(framebufferManager, worker, framebufferManager.pool, &workload.ramSnapshots,
                         core.shaderLibrary, core.textureCache, pair.endOperations, renderTargetManager, i,
                         textureFrame, refill);
    }
    list->end();
    renderer.waitForUploaders();
    worker->execute();
    // The readbacks hold their data once the GPU has finished, so the copies to RDRAM below cannot
    // start earlier.
    worker->wait();

    // Written in pair order, so where two pairs cover the same bytes the later pair's result
    // remains.
    for (uint32_t i = start; i < end; i++) {
        PairExtent extent;
        if (!renderContext.targets[i].prepared || !computePairExtent(i, extent)) {
            continue;
        }
        Framebuffer &color = *extent.color;
        color.writeReadbackToRAM(rdram, rdramSize, extent.colorWidth, uint32_t(extent.colorTop),
                                 std::min<uint32_t>(uint32_t(extent.colorBottom), color.height));
        // The same condition as depthDrawn above, so depth is written back just for pairs that
        // recorded a depth readback.
        if (extent.depth != nullptr && extent.depthWidth != 0) {
            extent.depth->writeReadbackToRAM(rdram, rdramSize, extent.depthWidth, uint32_t(extent.depthTop),
                                             std::min<uint32_t>(uint32_t(extent.depthBottom), extent.depth->height));
        }
    }
    renderContext.startCursor = end;
}

// Appends to the pair's own lists, keeping the order of queuing, and empties the pending ones so
// that no operation or discard is given to a second pair.
void State::movePendingOperations(FramebufferPair &pair) {
    pair.startOperations.insert(pair.startOperations.end(), pendingFramebufferOperations.begin(),
                                pendingFramebufferOperations.end());
    pair.discardAddresses.insert(pair.discardAddresses.end(), pendingDiscardAddresses.begin(),
                                 pendingDiscardAddresses.end());
    pendingFramebufferOperations.clear();
    pendingDiscardAddresses.clear();
}

} // namespace Tarq
