// Rendering one displayed frame of a workload on "Tarq Workload": the
// per-frame buffer processors, each pair's colour and depth targets brought
// in line with RDRAM and with earlier draws of the same memory, the pairs'
// passes, all recorded on one command list of the worker between two
// timestamps and complete on the GPU when the frame returns, so the present
// thread may sample the targets afterwards.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/texture_cache.h"
#include "workload_queue_state.h"

namespace Tarq {

namespace {

// What a pair's targets are prepared from, shared by every pair of a frame.
struct FrameContext {
    RenderWorker *worker = nullptr;
    const ShaderLibrary *shaders = nullptr;
    SharedQueueResources *shared = nullptr;
    const WorkloadTargets *targets = nullptr;
    // Set anew for each workload, while the other fields hold for the whole frame.
    uint32_t viHeight = 0;
    RenderTarget *interpolationTarget = nullptr;
    uint32_t targetNumber = 0;
};

// Sizes and keys of pair `pair`'s targets; false, touching nothing, when the
// pair drew nowhere.
bool prepareTargets(const FrameContext &frame, const FramebufferPair &pair, PreparedPair &out) {
    // Cleared first, so a pair that is skipped keeps prepared false, which the later loops test.
    out = {};
    if (pair.colorArea.isEmpty()) {
        return false;
    }
    FramebufferManager &framebuffers = frame.shared->framebufferManager;
    RenderTargetManager &targetManager = frame.shared->renderTargetManager;
    const uint32_t width = pair.colorWidth;
    // Rows count from the top of the image, not from the top of the drawn area: a draw over rows
    // 40 to 100 needs 100 rows.
    const uint32_t height = uint32_t(std::max(pair.colorArea.bottom(true), 0));
    const PairScale pairScale = pairRenderScale(*frame.targets, frame.viHeight, height);
    out.width = width;
    out.height = height;
    out.downsample = pairScale.downsampleMultiplier;

    // With bit 0 set, the pair's colour image is used as a depth buffer: it is looked up with size
    // 2 at the colour address, and the pair then has no colour target.
    const bool depthIsColor = (pair.flags & 1) != 0;
    Framebuffer *depth = nullptr;
    Framebuffer *color = nullptr;
    if (pair.depthRead || pair.depthWrite || depthIsColor) {
        depth = &framebuffers.get(depthIsColor ? pair.colorAddress : pair.depthAddress, 2, width, height);
        depth->usedAsDepth = 1;
    }
    if (!depthIsColor) {
        color = &framebuffers.get(pair.colorAddress, pair.colorSize, width, height);
    }

    ResolutionScale scale = {pairScale.resolutionScale.x, pairScale.resolutionScale.y};
    scale = evenWidthScale(width, scale);
    // The final size follows from the adjusted scale, so evenWidthScale must run first; the same
    // scale is stored in the targets below.
    computeScaledSize(width, height, scale, out.targetWidth, out.targetHeight, out.misalignment);
    out.scale = scale;

    if (color != nullptr) {
        out.hasColor = true;
        out.colorAddress = color->address;
        out.colorKey = {color->address, color->width, color->siz, RenderTarget::ColorUsage};
        out.colorTarget = targetManager.get(out.colorKey);
        out.cacheKey.color = out.colorKey;
        if (out.colorTarget == frame.interpolationTarget && frame.interpolationTarget != nullptr) {
            // Each interpolation target keeps its own framebuffer object, so
            // alternating frames do not rebuild one over and over.
            out.cacheKey.color.usage |= frame.targetNumber << 8;
        }
    }
    if (depth != nullptr) {
        out.hasDepth = true;
        out.depthAddress = depth->address;
        out.depthKey = {depth->address, depth->width, depth->siz, RenderTarget::DepthUsage};
        out.depthTarget = targetManager.get(out.depthKey);
        out.depthTarget->resolutionScale = scale;
        out.cacheKey.depth = out.depthKey;
        // Taking the larger of both sizes lets targets grow but not shrink, and gives colour and
        // depth the same size. A small pair that follows a large one on the same memory keeps the
        // large target.
        out.targetWidth = std::max(out.targetWidth, out.depthTarget->width);
        out.targetHeight = std::max(out.targetHeight, out.depthTarget->height);
    } else {
        // Pairs without depth share this key for the dummy depth target that processWorkload puts
        // in.
        out.cacheKey.depth = {0, 0, 0, RenderTarget::DepthUsage};
    }
    if (out.colorTarget != nullptr) {
        out.targetWidth = std::max(out.targetWidth, out.colorTarget->width);
        out.targetHeight = std::max(out.targetHeight, out.colorTarget->height);
    }

    // One of the two is set: the colour image is left out only when it serves as depth, and that
    // creates the depth entry.
    RenderTarget *shown = out.colorTarget != nullptr ? out.colorTarget : out.depthTarget;
    shown->resolutionScale = scale;
    shown->downsampleMultiplier = out.downsample;
    shown->horizontalMisalignment = out.misalignment;
    // The rest of one scaled row after the misalignment: a vertical scale of 4 with a misalignment
    // of 1 leaves 3. Without misalignment it is 0.
    shown->boxFilterMisalignment =
        out.misalignment != 0 ? uint32_t(std::max<long>(0, std::lround(scale.y) - out.misalignment)) : 0;
    out.prepared = true;
    return true;
}

} // namespace

void WorkloadQueue::setupDevice() {
    Impl &state = *impl;
    strov::RenderDevice *device = core.device;
    // Without a device, worker or shader library nothing is made; processWorkload asks canRender
    // before it uses any of this.
    if (device == nullptr || core.workerGraphics == nullptr || core.shaderLibrary == nullptr) {
        return;
    }
    state.drawBufferViews = std::make_unique<DrawBufferViews>(device);
    state.worldPass = std::make_unique<RSPWorldPass>(device);
    state.renderer = std::make_unique<FramebufferRenderer>(device, core.shaderLibrary);
    state.framebufferManager = std::make_unique<RenderFramebufferManager>(device);
    // Two queries, one for the start and one for the end of the command list.
    state.queryPool = device->createQueryPool(2);
    // Each processor gets the uploader at its own position in this list. It keeps a plain pointer
    // while the queue state owns the uploader, so the uploaders have to outlive the processors'
    // use.
    BufferProcessor *processors[] = {&state.processors.projection, &state.processors.transform,
                                     &state.processors.tile, &state.processors.lookAt};
    for (size_t i = 0; i < state.processorUploaders.size(); i++) {
        state.processorUploaders[i] = std::make_unique<BufferUploader>(device);
        processors[i]->setup(state.processorUploaders[i].get());
    }
}

void WorkloadQueue::processWorkload(const DisplayedFrame &displayed, FrameMatching &current, FrameMatching &previous,
                                    const FrameMatching::Result &matching) {
    Impl &state = *impl;
    if (!state.canRender() || core.sharedResources == nullptr) {
        return;
    }
    SharedQueueResources &shared = *core.sharedResources;
    RenderWorker *worker = core.workerGraphics;
    const ShaderLibrary *shaders = core.shaderLibrary;
    TextureCache *textureCache = core.textureCache;
    FramebufferRenderer &renderer = *state.renderer;
    const WorkloadTargets &targets = state.targets;

    // Held until the function returns, so other users of the shared framebuffers and targets wait
    // for the whole frame, GPU work included.
    std::lock_guard storage(shared.framebufferStorageMutex);
    FramebufferManager &framebuffers = shared.framebufferManager;
    RenderTargetManager &targetManager = shared.renderTargetManager;
    const uint32_t samples = targetManager.multisampling.sampleCount;
    state.timers[0].start();

    ProcessorContext processorContext;
    processorContext.worker = worker;
    processorContext.slots = workloads;
    processorContext.current = &current;
    processorContext.previous = &previous;
    processorContext.curFrameWeight = displayed.curFrameWeight;
    processorContext.prevFrameWeight = displayed.prevFrameWeight;
    processorContext.aspectScale = targets.aspectScale;
    // A source of 4:3 shown at 16:9 gives 0.75; an unknown display ratio leaves the picture
    // uncorrected.
    processorContext.aspectCorrection =
        targets.viAspectRatio > 0.0f ? targets.sourceAspectRatio / targets.viAspectRatio : 1.0f;
    // Collects the uploaders this step started. Each workload below waits for them before its
    // buffers are used.
    std::vector<BufferUploader *> processorsRan;
    state.processors.processFrame(processorContext, matching, &processorsRan);

    framebuffers.resetTracking();
    // With multisampling the interpolation target cannot stand in for the candidate, so that case
    // is served by a copy while recording. The override must be in place before prepareTargets
    // looks targets up.
    const bool overridden = displayed.interpolationTarget != nullptr && samples < 2 && !state.candidateKey.isEmpty();
    if (overridden) {
        // The candidate framebuffer draws straight into the frame's own
        // target.
        targetManager.setOverride(state.candidateKey, displayed.interpolationTarget);
    }
    const bool matched = current.matched != 0;

    FrameContext frame;
    frame.worker = worker;
    frame.shaders = shaders;
    frame.shared = &shared;
    frame.targets = &targets;
    frame.interpolationTarget = displayed.interpolationTarget;
    frame.targetNumber = displayed.targetNumber;

    // One displayed frame can span several workloads. Each is prepared, recorded, submitted and
    // waited for before the next begins, because they share the worker's command list and the
    // scratch lists below.
    for (const uint32_t slot : current.workloads) {
        if (slot >= workloads.size()) {
            continue;
        }
        Workload &workload = workloads[slot];
        frame.viHeight = workload.viHeight;
        // Every displayed frame processes all vertices again, at its own
        // weights.
        workload.resetProcessedVertices();
        state.drawBufferViews->update({&workload, displayed.prevFrameWeight, displayed.curFrameWeight});
        // The world pass takes part only when the frame has a match; otherwise uploadBuffers is
        // given null in its place.
        if (matched) {
            workload.resetWorldVertices();
            state.worldPass->update({&workload, displayed.curFrameWeight, displayed.prevFrameWeight});
        }
        state.resized.clear();
        state.partners.clear();
        state.waitList.clear();

        // The vector can hold more pairs than are live, since old ones stay for reuse.
        const uint32_t pairs = std::min<uint32_t>(workload.framebufferPairCount, workload.framebufferPairs.size());
        state.prepared.assign(pairs, {});
        // This loop settles sizes before any drawing is recorded. Pairs share targets, so a later
        // pair may grow one that an earlier pair uses, and a resize after recording would replace
        // a texture the list already names.
        for (uint32_t k = 0; k < pairs; k++) {
            const FramebufferPair &pair = workload.framebufferPairs[k];
            PreparedPair &prepared = state.prepared[k];
            if (prepareTargets(frame, pair, prepared)) {
                Framebuffer *color = prepared.hasColor ? framebuffers.find(prepared.colorAddress) : nullptr;
                Framebuffer *depth = prepared.hasDepth ? framebuffers.find(prepared.depthAddress) : nullptr;
                if (color != nullptr) {
                    color->transfer.compact();
                }
                if (depth != nullptr) {
                    depth->transfer.compact();
                }
                if (prepared.colorTarget != nullptr &&
                    prepared.colorTarget->resize(worker, prepared.targetWidth, prepared.targetHeight)) {
                    state.resized.insert(prepared.colorTarget);
                    if (color != nullptr) {
                        // A resized target has lost its pixels. With no rows counted as loaded,
                        // prepareContent clears it and fetches them again.
                        color->loadedHeight = 0;
                    }
                }
                if (depth == nullptr) {
                    // A pair without depth still gets a depth target, and one dummy serves all of
                    // them. Its first creation is not listed as resized, since no framebuffer
                    // object can hold it yet.
                    if (state.dummyDepth == nullptr) {
                        state.dummyDepth = std::make_unique<RenderTarget>(0, RenderTarget::DepthUsage,
                                                                          targetManager.multisampling,
                                                                          targetManager.usesHDR);
                        state.dummyDepth->setupDepth(worker, prepared.targetWidth, prepared.targetHeight);
                    } else if (state.dummyDepth->resize(worker, prepared.targetWidth, prepared.targetHeight)) {
                        state.resized.insert(state.dummyDepth.get());
                    }
                    prepared.depthTarget = state.dummyDepth.get();
                } else if (prepared.depthTarget->resize(worker, prepared.targetWidth, prepared.targetHeight)) {
                    state.resized.insert(prepared.depthTarget);
                    depth->loadedHeight = 0;
                }
                if (prepared.colorTarget != nullptr) {
                    state.partners.emplace_back(prepared.colorTarget, prepared.depthTarget);
                }
            }
            // A pair that drew nothing still has operations to carry out, and these then use the
            // frame's general scale.
            const ResolutionScale scale =
                prepared.prepared ? prepared.scale : ResolutionScale{targets.resolutionScale.x, targets.resolutionScale.y};
            performOperations(framebuffers, worker, pair.startOperations, scale, targetManager, &state.resized);
            performOperations(framebuffers, worker, pair.endOperations, scale, targetManager, &state.resized);
        }
        // Sizes are matched once more after all pairs are known. If pair 0 uses depth Z at 240
        // rows and pair 1 grows Z to 480, the colour target of pair 0 has to follow.
        for (const auto &[color, depth] : state.partners) {
            if (color->resize(worker, depth->width, depth->height)) {
                state.resized.insert(color);
            }
        }
        for (RenderTarget *target : state.resized) {
            // Framebuffer objects over a grown target hold its old texture.
            state.framebufferManager->destroyAllWithRenderTarget(target);
        }

        if (textureCache != nullptr) {
            // The cache's slots must not be reused while this frame's
            // descriptors name them.
            textureCache->incrementLock();
            textureCache->waitForGPUUploads();
            renderer.updateTextureCache(textureCache);
        }
        for (uint32_t k = 0; k < pairs; k++) {
            // The recording loop looks framebuffers up again by address and tests for null, so it
            // holds no pointer to one destroyed here.
            framebuffers.destroyFramebuffers(workload.framebufferPairs[k].discardAddresses);
        }

        // Held from recording until the GPU has finished, because the command list belongs to the
        // worker and others may use it.
        std::unique_lock workerLock(workerMutex);
        strov::RenderCommandList *list = worker->commandList.get();
        list->begin();
        if (state.queryPool != nullptr) {
            list->resetQueryPool(state.queryPool.get(), 0, 2);
            list->writeTimestamp(state.queryPool.get(), 0);
        }
        // The previous submission has been waited for, so the upload targets it borrowed can be
        // handed out again.
        state.pool.releaseAll();
        framebuffers.resetOperationCount();
        renderer.resetFramebuffers(worker, ubershadersVisible != 0, workload.ditherNoiseStrength,
                                   targetManager.multisampling);

        for (uint32_t k = 0; k < pairs; k++) {
            PreparedPair &prepared = state.prepared[k];
            if (!prepared.prepared) {
                continue;
            }
            RenderFramebufferEntry *entry = nullptr;
            // A missing colour target is fine for a pair that draws into depth, but one that
            // exists without a texture is not.
            const bool colorMade = prepared.colorTarget == nullptr || !prepared.colorTarget->isEmpty();
            if (colorMade && !prepared.depthTarget->isEmpty()) {
                entry = state.framebufferManager->get(prepared.cacheKey, prepared.colorTarget, prepared.depthTarget);
            }
            if (entry == nullptr || entry->framebuffer == nullptr) {
                std::fprintf(stderr,
                             "Framebuffer pair %u (colour image 0x%08X) is not rendered: its targets could not be "
                             "made.\n",
                             k, workload.framebufferPairs[k].colorAddress);
                // The failed pair drops out of the recording loop, while its start and end
                // operations and the other pairs go on.
                prepared.prepared = false;
                continue;
            }
            PairRenderRequest request;
            request.worker = worker;
            request.targets = FramebufferTargets::of(*entry);
            request.workload = &workload;
            request.pairIndex = k;
            request.nativeWidth = prepared.width;
            uint32_t scaledWidth = 0, scaledHeight = 0;
            int32_t misalignment = 0;
            // Worked out again from the pair's own size, because targetWidth and targetHeight may
            // have grown to those of a larger shared target.
            computeScaledSize(prepared.width, prepared.height, prepared.scale, scaledWidth, scaledHeight, misalignment);
            request.scaledWidth = scaledWidth;
            request.scaledHeight = scaledHeight;
            request.shaderCache = core.rasterShaderCache;
            request.resolutionScale = {prepared.scale.x, prepared.scale.y};
            request.sourceAspectRatio = targets.sourceAspectRatio;
            request.viAspectRatio = targets.viAspectRatio;
            request.targetAspectRatio = targets.targetAspectRatio;
            request.extAspectPercentage = targets.extAspectPercentage;
            request.misalignment = float(prepared.misalignment);
            request.ubershadersOnly = ubershadersOnly != 0;
            request.postBlendNoise = targets.postBlendNoise;
            request.postBlendNoiseNegative = targets.postBlendNoiseNegative;
            // Read before the request is handed over. Skipped pairs take no pass, so with pair 1
            // skipped, pair 2 can have pass 1; the loop below must use this number and not k.
            prepared.pass = renderer.passCount();
            renderer.renderFramebufferPair(request);
        }

        DrawData &data = workload.drawData;
        if (!data.callTiles.empty()) {
            // One GPU tile per call tile, sized before its address is passed on. The array must
            // not move or change until the uploader has been waited for.
            data.gpuTiles.resize(data.callTiles.size());
            renderer.updateCallTextures(data.callTiles.data(), uint32_t(data.callTiles.size()), data.gpuTiles.data(),
                                        framebuffers, textureCache, workload.workloadId);
            if (BufferUploader *tiles = core.bufferUploaders[1]; tiles != nullptr) {
                tiles->submit(worker, {{data.gpuTiles.data(), 0, data.gpuTiles.size(), sizeof(GPUTile),
                                        strov::RenderBufferFlag::STORAGE, {},
                                        &workload.drawBuffers[DrawBufferSlot::GpuTiles]}});
                state.waitList.push_back(tiles);
            }
        }
        if (matching.velocitiesUploaded && core.bufferUploaders[0] != nullptr) {
            state.waitList.push_back(core.bufferUploaders[0]);
        }
        state.waitList.insert(state.waitList.end(), processorsRan.begin(), processorsRan.end());

        renderer.submitInstances(worker, workload.drawBuffers, workload.outputBuffers);
        // Uploads run in the background, so each uploader started for this workload has to finish
        // before uploadBuffers records work that relies on its data.
        for (BufferUploader *uploader : state.waitList) {
            uploader->wait();
        }
        renderer.waitForUploaders();
        renderer.uploadBuffers(worker, state.waitList, state.drawBufferViews.get(),
                               matched ? state.worldPass.get() : nullptr, workload);

        // Given to recordOperations so that an operation can fill a whole framebuffer from the
        // log, starting at row 0. Depth is read as format 5, colour in the framebuffer's own
        // format.
        const SnapshotUpload refill = [](RenderWorker *w, Framebuffer &fb, const ByteLog &log, uint32_t logId,
                                         uint32_t usage, RenderTargetPool &pool) {
            return fb.uploadSnapshot(w, log, pool, usage, usage == RenderTarget::DepthUsage ? 5 : fb.fmt, logId, 0,
                                     fb.height, nullptr);
        };
        // Brings a target to what its image holds before the pair draws: a
        // reset clears it; an image last drawn under the other usage is
        // converted from that target; rows the target does not have yet come
        // from the workload's RDRAM snapshot. True when an upload gave rows.
        auto prepareContent = [&](Framebuffer &fb, RenderTarget &target, uint32_t usage, bool reset, uint8_t fmt,
                                  uint32_t k) {
            auto clear = [&] {
                if (usage == RenderTarget::DepthUsage) {
                    target.clearDepthTarget(worker);
                } else {
                    target.clearColorTarget(worker);
                }
                // Counting no rows as loaded sends the code on to the snapshot below, so logged
                // rows are still put over the cleared target.
                fb.loadedHeight = 0;
            };
            bool copied = false;
            if (reset) {
                // Forgetting the last usage keeps stale pixels of the other target from being
                // converted later.
                fb.discardDrawnUsage();
                clear();
            } else if (fb.drawnUsageDiffers(usage)) {
                const uint32_t otherUsage =
                    usage == RenderTarget::DepthUsage ? RenderTarget::ColorUsage : RenderTarget::DepthUsage;
                RenderTarget *other = targetManager.get({fb.address, fb.width, fb.siz, otherUsage});
                // If the other target has no texture there is nothing to convert, and the content
                // comes from a clear and the snapshot instead.
                if (!other->isEmpty()) {
                    // The modified rectangle is in the image's pixels.
                    const FixedRect scaled = fb.modifiedRect.scaled(target.resolutionScale.x, target.resolutionScale.y);
                    const uint32_t maxWidth = std::min(target.width, other->width);
                    const uint32_t maxHeight = std::min(target.height, other->height);
                    const int32_t left = std::clamp(scaled.left(false), 0, int32_t(maxWidth));
                    const int32_t top = std::clamp(scaled.top(false), 0, int32_t(maxHeight));
                    // left serves as the lower bound, so the rectangle cannot turn inside out, and
                    // std::clamp gets the ordered bounds it requires because left is already at
                    // most maxWidth.
                    const int32_t right = std::clamp(scaled.right(true), left, int32_t(maxWidth));
                    const int32_t bottom = std::clamp(scaled.bottom(true), top, int32_t(maxHeight));
                    if (right > left && bottom > top) {
                        target.copyFromTarget(worker, other, uint32_t(left), uint32_t(top), uint32_t(right - left),
                                              uint32_t(bottom - top), shaders);
                    }
                    fb.discardDrawnUsage();
                    // Set even when the clamped rectangle was empty, so the clear below is skipped
                    // in that case too.
                    copied = true;
                }
            }
            if (!reset && !copied && fb.loadedHeight == 0) {
                // A new or grown target holds nothing defined yet.
                clear();
            }
            bool uploaded = false;
            // Only missing rows are fetched: with 200 of 240 rows loaded, rows 200 to 239 are
            // uploaded and the drawn ones above stay untouched.
            if (fb.loadedHeight < fb.height) {
                const uint32_t first = fb.loadedHeight;
                const uint32_t rows = fb.height - first;
                RenderTargetPoolEntry *upload =
                    fb.uploadSnapshot(worker, workload.ramSnapshots, state.pool, usage, fmt, k, first, rows, shaders);
                if (upload != nullptr) {
                    target.copyFromRAM(worker, upload, fb.width, rows, first, shaders);
                    uploaded = true;
                }
            }
            // Set whether or not the snapshot had rows, so the next pair on this image does not
            // ask for the same ones again.
            fb.loadedHeight = fb.height;
            return uploaded;
        };

        // Records the pairs in their drawing order: start operations, content of the targets, then
        // end operations. A later pair may read what an earlier one left, so the order must not
        // change.
        for (uint32_t k = 0; k < pairs; k++) {
            FramebufferPair &pair = workload.framebufferPairs[k];
            recordOperations(framebuffers, worker, state.pool, &workload.ramSnapshots, shaders, textureCache,
                             pair.startOperations, targetManager, k, workload.workloadId, refill);
            PreparedPair &prepared = state.prepared[k];
            if (prepared.prepared) {
                Framebuffer *color = prepared.hasColor ? framebuffers.find(prepared.colorAddress) : nullptr;
                Framebuffer *depth = prepared.hasDepth ? framebuffers.find(prepared.depthAddress) : nullptr;
                if (color != nullptr && prepared.colorTarget != nullptr) {
                    prepareContent(*color, *prepared.colorTarget, RenderTarget::ColorUsage, pair.colorReset != 0,
                                   pair.colorFormat, k);
                }
                bool depthUploaded = false;
                // Read before prepareContent, which forgets the drawn usage once it has converted
                // or reset the image.
                const bool depthWasColor = depth != nullptr && depth->lastDrawnUsage == RenderTarget::ColorUsage;
                if (depth != nullptr) {
                    // Without a colour framebuffer the depth target stands for the pair's colour
                    // image, so the colour reset flag decides.
                    const bool reset = color != nullptr ? pair.depthReset != 0 : pair.colorReset != 0;
                    depthUploaded = prepareContent(*depth, *prepared.depthTarget, RenderTarget::DepthUsage, reset, 5, k);
                }
                renderer.targetBarriers(list, prepared.pass);

                strov::RenderTextureBarrier sampled[2];
                uint32_t sampledCount = 0;
                if (prepared.colorTarget != nullptr && prepared.colorTarget->texture != nullptr) {
                    sampled[sampledCount++] = {prepared.colorTarget->texture.get(),
                                               strov::RenderTextureLayout::SHADER_READ};
                }
                // No null test on the target itself: a prepared pair has either its own depth
                // target or the dummy.
                if (prepared.depthTarget->texture != nullptr) {
                    sampled[sampledCount++] = {prepared.depthTarget->texture.get(),
                                               strov::RenderTextureLayout::SHADER_READ};
                }
                if (sampledCount != 0) {
                    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, sampled, sampledCount);
                }

                if (int32_t(k) == state.candidatePair && samples >= 2 && displayed.interpolationTarget != nullptr &&
                    prepared.colorTarget != nullptr) {
                    // The resolved copy is the displayed interpolated frame.
                    RenderTarget &copy = *displayed.interpolationTarget;
                    // The copy takes on the size, scale and misalignment of its source along with
                    // the pixels, so whoever shows it can treat it like the original.
                    copy.resize(worker, prepared.colorTarget->width, prepared.colorTarget->height);
                    copy.resolutionScale = prepared.colorTarget->resolutionScale;
                    copy.downsampleMultiplier = prepared.colorTarget->downsampleMultiplier;
                    copy.horizontalMisalignment = prepared.colorTarget->horizontalMisalignment;
                    copy.boxFilterMisalignment = prepared.colorTarget->boxFilterMisalignment;
                    copy.blitFromTarget(worker, prepared.colorTarget, shaders);
                }

                // Draw tracking, in the image's own pixels as the present
                // thread reads it.
                const uint64_t id = framebuffers.nextOperationId();
                auto trackDepth = [&](const FixedRect &area) {
                    // An area without pixels leaves the usage and time of the depth image as they
                    // were.
                    if (area.isEmpty()) {
                        return;
                    }
                    depth->modifiedRect.merge(area);
                    depth->lastDrawnUsage = RenderTarget::DepthUsage;
                    depth->fmt = 5;
                    depth->modificationTime = id;
                };
                if (color != nullptr) {
                    color->modifiedRect.merge(pair.colorArea);
                    color->lastDrawnUsage = RenderTarget::ColorUsage;
                    color->fmt = pair.colorFormat;
                    color->modificationTime = id;
                    // Depth counts as modified when it was uploaded, last held colour or was
                    // written. A pair that merely tests against it leaves its record alone.
                    if (depth != nullptr && (depthUploaded || depthWasColor || pair.depthWrite)) {
                        trackDepth(pair.depthArea);
                    }
                } else if (depth != nullptr) {
                    // Here the depth target is the pair's colour image, so the colour area says
                    // what was drawn.
                    trackDepth(pair.colorArea);
                }
            }
            recordOperations(framebuffers, worker, state.pool, &workload.ramSnapshots, shaders, textureCache,
                             pair.endOperations, targetManager, k, workload.workloadId, refill);
        }

        if (state.queryPool != nullptr) {
            list->writeTimestamp(state.queryPool.get(), 1);
        }
        list->end();
        // uploadBuffers came after the first wait and may have started more uploads, so they are
        // waited for before the GPU runs the list.
        renderer.waitForUploaders();
        worker->execute();
        // Blocks until the GPU is done. Only then may the pool, the texture cache slots and the
        // command list be used again for the next workload.
        worker->wait();
        workerLock.unlock();

        if (state.queryPool != nullptr) {
            state.queryPool->queryResults();
            const uint64_t *stamps = state.queryPool->getResults();
            // An end stamp below the start is dropped, because the unsigned difference would wrap
            // to a huge time. Nanoseconds become milliseconds: 4500000 is logged as 4.5.
            if (stamps != nullptr && stamps[1] >= stamps[0]) {
                state.timers[1].logValue(double(stamps[1] - stamps[0]) / 1000000.0);
            }
        }
        if (textureCache != nullptr) {
            textureCache->decrementLock();
        }
    }

    if (overridden) {
        // Done while the storage lock is still held, so no other thread finds the interpolation
        // target under the candidate's key.
        targetManager.removeOverride(state.candidateKey);
    }
    renderer.advanceFrame();
    // This timer spans all workloads of the frame, including the waits for uploads and the GPU;
    // the other one logs GPU time per workload.
    state.timers[0].end();
    state.timers[0].log();
    state.timers[0].reset();
}

} // namespace Tarq
