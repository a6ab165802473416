/*
 * Carries out a frame's framebuffer operations on the GPU in two passes over the same list: RAM
 * changes written into targets, tiles copied out of targets, and tile copies reinterpreted in
 * another pixel size or format. The first pass, performOperations, settles sizes, grows targets
 * and creates textures, leaving flags in the TileCopy records. The second, recordOperations, reads
 * those flags, gathers draws and dispatches into per-thread lists and then records them in
 * batches. The order matters because the lists hold raw pointers, so textures must be in their
 * final form before they are gathered. The two passes share the manager's tile copies, looked up
 * by id, and an operation whose input is absent is skipped.
 */
#include "tarq/framebuffer_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

// Upper bound for tile offsets and for the size of a reinterpreted tile, taken from the limit that
// applies to targets.
constexpr uint32_t MaxDimension = MaxTargetDimension;
// A direction of more than 512 groups of 8 is worth a line: such a dispatch
// means a tile far larger than any image of the console.
constexpr uint32_t LoggedDispatchExtent = 4103;
// Compared with the size of a tile copy in pixels. Going over it only prints a line; the draw is
// recorded all the same.
constexpr float LoggedTileCopyExtent = 8192.0f;

uint32_t clampedOffset(double value) {
    const double rounded = std::round(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as 0
    // and never reaches the cast to an unsigned integer.
    if (!(rounded > 0.0)) {
        return 0;
    }
    return rounded > double(MaxDimension) ? MaxDimension : uint32_t(rounded);
}

// One set of lists per thread, reused from call to call, so threads that record at the same time
// don't share them. The lists own nothing: they point at textures, sets and targets held
// elsewhere.
RecordedFramebufferOperations &scratch() {
    thread_local RecordedFramebufferOperations lists;
    return lists;
}

// Creates the record when the id is new, which is why the prepare functions use it. The record
// functions use findTileCopy, so an id that was never prepared stays absent.
TileCopy &tileCopyAt(FramebufferManager &manager, uint64_t id) {
    TileCopy &copy = manager.tileCopies[id];
    copy.id = id;
    return copy;
}

TileCopy *findTileCopy(FramebufferManager &manager, uint64_t id) {
    auto it = manager.tileCopies.find(id);
    return it != manager.tileCopies.end() ? &it->second : nullptr;
}

// Releases a texture too small for the copy's size and makes one, rounded up
// to 32 pixels, when there is none.
void ensureTileTexture(RenderWorker *worker, TileCopy &copy, bool usesHDR, bool withFramebuffer) {
    // One side being too small is enough to release the texture. A larger texture is kept when the
    // copy shrinks, so the allocated size can exceed the copy's size, and users must go by width
    // and height.
    if (copy.allocatedWidth < copy.width || copy.allocatedHeight < copy.height) {
        copy.releaseTexture();
    }
    if (copy.texture == nullptr) {
        // The framebuffer refers to the texture it was made with, so it can't outlive a
        // replacement.
        copy.framebuffer.reset();
        // A width of 100 gives (100 + 31) & ~31 = 128, while 128 stays 128. Small changes of size
        // then reuse the same texture.
        copy.allocatedWidth = (copy.width + 31) & ~31u;
        copy.allocatedHeight = (copy.height + 31) & ~31u;
        copy.texture = worker->device->createTexture(strov::RenderTextureDesc::Texture2D(
            copy.allocatedWidth, copy.allocatedHeight, 1, RenderTarget::colorBufferFormat(usesHDR),
            strov::RenderTextureFlag::RENDER_TARGET | strov::RenderTextureFlag::UNORDERED_ACCESS |
                strov::RenderTextureFlag::STORAGE));
        copy.texture->setName("Tile Copy #" + std::to_string(copy.id));
        // Tells the record pass that the content is undefined. The first operation recorded with
        // this copy as its output queues a discard and clears the flag.
        copy.textureCreated = 1;
    }
    // Checked apart from the texture's creation: a texture first made for a reinterpretation has
    // no framebuffer, and gets one here if the same id later serves as a tile copy.
    if (withFramebuffer && copy.framebuffer == nullptr) {
        const strov::RenderTexture *colors[] = {copy.texture.get()};
        strov::RenderFramebufferDesc desc;
        desc.colorAttachments = colors;
        desc.colorAttachmentsCount = 1;
        copy.framebuffer = worker->device->createFramebuffer(desc);
    }
}

// Grows a target of the framebuffer to the frame's size; true when it grew.
bool growTarget(RenderWorker *worker, const Framebuffer &fb, uint32_t usage, const ResolutionScale &scale,
                RenderTargetManager &targetManager, GrownTargets *grownTargets) {
    RenderTarget *target = targetManager.get({fb.address, fb.width, fb.siz, usage});
    uint32_t w = 0, h = 0;
    int32_t misalignment = 0;
    computeScaledSize(fb.width, fb.height, scale, w, h, misalignment);
    if (!target->resize(worker, w, h)) {
        return false;
    }
    // Stored only together with a new size, since recordTileCopy uses it to map image pixels to
    // the target's pixels. Changing it without a resize would make that mapping disagree with the
    // texture.
    target->resolutionScale = scale;
    if (grownTargets != nullptr) {
        grownTargets->insert(target);
    }
    return true;
}

// A target that lost its content on growth gets the image back from the
// frame's snapshot of RDRAM; without one it stays cleared.
void refill(RenderWorker *worker, RenderTarget *target, Framebuffer &fb, uint32_t usage, FramebufferManager &manager,
            const ByteLog *byteLog, uint32_t logId, const ShaderLibrary *shaders, const SnapshotUpload &uploadSnapshot) {
    // The clear comes first so that the target has defined content even when there is no log, no
    // upload function or no entry returned by it.
    if (usage == RenderTarget::DepthUsage) {
        target->clearDepthTarget(worker);
    } else {
        target->clearColorTarget(worker);
    }
    if (byteLog == nullptr || !uploadSnapshot) {
        return;
    }
    if (RenderTargetPoolEntry *entry = uploadSnapshot(worker, fb, *byteLog, logId, usage, manager.pool)) {
        target->copyFromRAM(worker, entry, fb.width, fb.height, 0, shaders);
    }
}

void recordWriteChanges(FramebufferManager &manager, RenderWorker *worker, RenderTargetPool &pool,
                        const FramebufferOperation &op, RenderTargetManager &targetManager, const ShaderLibrary *shaders) {
    Framebuffer *fb = manager.find(op.address);
    // A usage of 0 means that neither a color nor a depth target is recorded as last drawn for
    // this image, so there is nothing to update.
    if (fb == nullptr || fb->lastDrawnUsage == 0) {
        return;
    }
    RenderTargetPoolEntry *entry = pool.find(op.poolEntryId);
    // The usage is part of the key: the changes go to whichever target, color or depth, was drawn
    // last for this address, width and pixel size.
    RenderTarget *target = targetManager.get({fb->address, fb->width, fb->siz, fb->lastDrawnUsage});
    if (!target->isEmpty()) {
        target->copyFromRAM(worker, entry, fb->width, fb->height, 0, shaders);
    }
}

// Brings the color target up to date, then queues a draw that copies the tile from it. The steps
// build on each other: refill after growth, then depth pixels over color, then resolve, so that
// the draw samples the finished image.
void recordTileCopy(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op,
                    const ByteLog *byteLog, RenderTargetManager &targetManager, uint32_t logId, const ShaderLibrary *shaders,
                    const SnapshotUpload &uploadSnapshot, RecordedFramebufferOperations &lists) {
    TileCopy *copy = findTileCopy(manager, op.tileCopyId);
    Framebuffer *fb = manager.find(op.address);
    if (copy == nullptr || copy->skip != 0 || fb == nullptr || copy->texture == nullptr) {
        return;
    }
    RenderTarget *color = targetManager.get({fb->address, fb->width, fb->siz, RenderTarget::ColorUsage});
    if (color->isEmpty()) {
        return;
    }
    // Set by prepareTileCopy when its resize changed the target. The refill has to come before the
    // depth copy below, or it would overwrite what that copy brings in.
    if (copy->colorTargetGrown != 0) {
        refill(worker, color, *fb, RenderTarget::ColorUsage, manager, byteLog, logId, shaders, uploadSnapshot);
    }
    // The image was last drawn as depth, so its newest pixels are in the depth target. They are
    // moved into the color target because tile copies read from color only.
    if (fb->lastDrawnUsage == RenderTarget::DepthUsage) {
        RenderTarget *depth = targetManager.get({fb->address, fb->width, fb->siz, RenderTarget::DepthUsage});
        if (!depth->isEmpty()) {
            if (copy->depthTargetGrown != 0) {
                refill(worker, depth, *fb, RenderTarget::DepthUsage, manager, byteLog, logId, shaders, uploadSnapshot);
            }
            // The modified rectangle is in the image's pixels; the targets
            // hold them at the frame's scale.
            if (!fb->modifiedRect.isEmpty()) {
                const FixedRect scaled = fb->modifiedRect.scaled(color->resolutionScale.x, color->resolutionScale.y);
                const int32_t left = std::clamp(scaled.left(false), 0, int32_t(color->width));
                const int32_t top = std::clamp(scaled.top(false), 0, int32_t(color->height));
                // The lower bound is the already clamped left edge, which is at most the width, so
                // the bounds are in order as std::clamp requires. A rectangle wholly outside
                // collapses to right == left and is skipped by the test below.
                const int32_t right = std::clamp(scaled.right(true), left, int32_t(color->width));
                const int32_t bottom = std::clamp(scaled.bottom(true), top, int32_t(color->height));
                if (right > left && bottom > top) {
                    color->copyFromTarget(worker, depth, uint32_t(left), uint32_t(top), uint32_t(right - left),
                                          uint32_t(bottom - top), shaders);
                }
            }
        }
        fb->discardDrawnUsage();
    }
    color->resolve(worker, shaders);
    // Several tiles can come from one target. Listing it once keeps its resolved texture from
    // appearing twice in the barrier batch.
    if (std::find(lists.sourceTargets.begin(), lists.sourceTargets.end(), color) == lists.sourceTargets.end()) {
        lists.sourceTargets.push_back(color);
    }

    // Only the part of the region inside the target is copied; the tile
    // texture keeps its full size.
    const float scaleX = float(std::max<int64_t>(int64_t(std::min<uint64_t>(color->width, uint64_t(copy->left) + copy->width)) - copy->left, 0));
    const float scaleY = float(std::max<int64_t>(int64_t(std::min<uint64_t>(color->height, uint64_t(copy->top) + copy->height)) - copy->top, 0));
    // Made on first use and kept by the target, so that tiles from the same target share one set.
    // The drawing loop relies on this to avoid binding it again.
    if (color->tileCopySourceSet == nullptr) {
        color->tileCopySourceSet = std::make_unique<SingleTextureDescriptorSet>(worker->device);
        color->tileCopySourceSet->descriptorSet->setTexture(color->tileCopySourceSet->gInput, color->getResolvedTexture(),
                                                            strov::RenderTextureLayout::SHADER_READ,
                                                            color->getResolvedTextureView());
    }
    // Done before the early return below, so that a new texture is discarded even when no pixels
    // are drawn into it.
    if (copy->textureCreated != 0) {
        lists.discards.push_back(copy->texture.get());
        copy->textureCreated = 0;
    }
    if (scaleX < 1.0f || scaleY < 1.0f) {
        // Wholly outside the target: nothing to draw.
        return;
    }
    RecordedFramebufferOperations::TileCopyDraw draw;
    draw.source = color->getResolvedTexture();
    draw.texture = copy->texture.get();
    draw.framebuffer = copy->framebuffer.get();
    draw.set = color->tileCopySourceSet.get();
    // The first pair is the tile's position in the target, the second the size to copy. Both are
    // in target pixels, and recordOperations also takes the viewport from the second pair.
    draw.constants = {{float(copy->left), float(copy->top)}, {scaleX, scaleY}};
    lists.tileCopies.push_back(draw);
}

strov::RenderTexture *dummyTLUT(FramebufferManager &manager, RenderWorker *worker) {
    if (manager.dummyTLUTTexture == nullptr) {
        strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(4, 1, 1, strov::RenderFormat::R8_UINT);
        desc.dimension = strov::RenderTextureDimension::TEXTURE_1D;
        manager.dummyTLUTTexture = worker->device->createTexture(desc);
        manager.dummyTLUTTexture->setName("Framebuffer Dummy TLUT");
        const strov::RenderTextureBarrier toRead = {manager.dummyTLUTTexture.get(), strov::RenderTextureLayout::SHADER_READ};
        worker->commandList->barriers(strov::RenderBarrierStage::COMPUTE, nullptr, 0, &toRead, 1);
    }
    return manager.dummyTLUTTexture.get();
}

// Queues one compute dispatch from a source copy to a destination copy. The source may itself be
// the output of an earlier operation, so only the records are consulted, not the framebuffer.
void recordReinterpret(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op,
                       TextureCache *textureCache, uint64_t textureFrame, bool usesHDR,
                       RecordedFramebufferOperations &lists) {
    TileCopy *source = findTileCopy(manager, op.sourceId);
    if (source == nullptr || source->skip != 0 || source->texture == nullptr) {
        return;
    }
    TileCopy *destination = findTileCopy(manager, op.destinationId);
    if (destination == nullptr || destination->texture == nullptr) {
        return;
    }
    RecordedFramebufferOperations::ReinterpretDispatch dispatch;
    dispatch.source = source->texture.get();
    dispatch.destination = destination->texture.get();
    RecordedFramebufferOperations::FbReinterpretCB &c = dispatch.constants;
    c.resolution[0] = destination->width;
    c.resolution[1] = destination->height;
    c.sampleScale = destination->sampleScale;
    c.srcSiz = op.srcSiz;
    c.srcFmt = op.srcFmt;
    c.dstSiz = op.dstSiz;
    c.dstFmt = op.dstFmt;
    // Shifted by one so that 0 is left to mean no palette: index 0 is passed as 1 and index 1 as
    // 2.
    c.tlutFormat = op.tlutHash != 0 ? uint32_t(op.tlutIndex + 1) : 0;
    c.ditherPattern = destination->ditherPattern;
    // Mixing in the destination id gives different seeds to reinterpretations with different ids
    // under the same counter value. Both parts are cut to 32 bits and the sum may wrap.
    c.ditherRandomSeed = uint32_t(op.destinationId) + uint32_t(manager.operationCounter);
    c.ditherOffset[0] = destination->ditherOffsetX;
    c.ditherOffset[1] = destination->ditherOffsetY;
    c.usesHDR = usesHDR ? 1 : 0;
    if (destination->textureCreated != 0) {
        lists.discards.push_back(destination->texture.get());
        destination->textureCreated = 0;
    }

    // Every reinterpretation of one command list has a set of its own.
    if (manager.reinterpretSetsUsed >= manager.reinterpretSets.size()) {
        auto set = std::make_unique<FbReinterpretDescriptorSet>(worker->device);
        // A palette is bound from the start, so that a set whose palette
        // the cache does not know still has one.
        set->descriptorSet->setTexture(set->gInputTLUT, dummyTLUT(manager, worker), strov::RenderTextureLayout::SHADER_READ);
        manager.reinterpretSets.push_back(std::move(set));
    }
    FbReinterpretDescriptorSet *set = manager.reinterpretSets[manager.reinterpretSetsUsed++].get();
    set->descriptorSet->setTexture(set->gInputColor, source->texture.get(), strov::RenderTextureLayout::SHADER_READ);
    set->descriptorSet->setTexture(set->gOutput, destination->texture.get(), strov::RenderTextureLayout::GENERAL);
    if (op.tlutHash == 0) {
        set->descriptorSet->setTexture(set->gInputTLUT, dummyTLUT(manager, worker), strov::RenderTextureLayout::SHADER_READ);
    } else if (textureCache != nullptr) {
        uint32_t index = 0;
        // The lookup can fail for an unknown hash, and a known texture may lack its raw data. In
        // either case the palette binding of the set is left as it is.
        if (textureCache->useTexture(op.tlutHash, textureFrame, index)) {
            const Texture *palette = textureCache->getTexture(index);
            if (palette != nullptr && palette->tmem != nullptr) {
                set->descriptorSet->setTexture(set->gInputTLUT, palette->tmem.get(), strov::RenderTextureLayout::SHADER_READ);
            }
        }
    }
    dispatch.set = set;
    lists.reinterpretations.push_back(dispatch);
}

} // namespace

// The reference is to the calling thread's lists. They stay as they are until the next
// recordOperations on that thread, which clears them first.
const RecordedFramebufferOperations &recordedFramebufferOperations() { return scratch(); }

// Works out the tile's place and size in target pixels, makes its texture and grows the targets it
// reads from. No drawing of the tile happens here; the flags left in the copy tell recordTileCopy
// what remains to be done.
void prepareTileCopy(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op,
                     const ResolutionScale &scale, RenderTargetManager &targetManager, GrownTargets *grownTargets) {
    TileCopy &copy = tileCopyAt(manager, op.tileCopyId);
    Framebuffer *fb = manager.find(op.address);
    if (fb == nullptr) {
        // An address without a framebuffer marks the copy, and recordTileCopy then passes over it.
        copy.skip = 1;
        return;
    }
    const FramebufferTile &tile = op.tile;
    copy.address = op.address;
    // An empty or inverted tile gives an extent of 0, not a negative or wrapped difference.
    const double right = tile.right > tile.left ? double(tile.right - tile.left) : 0.0;
    const double bottom = tile.bottom > tile.top ? double(tile.bottom - tile.top) : 0.0;
    copy.width = scaledDimension(right * scale.x);
    copy.height = scaledDimension(bottom * scale.y);
    copy.left = clampedOffset(double(tile.left) * scale.x);
    copy.top = clampedOffset(double(tile.top) * scale.y);
    copy.scaleS = 1;
    copy.samplingAdjust[0] = 0;
    copy.samplingAdjust[1] = 0xFFFFFFFFFFFFFFFFull;
    // The dither pattern is anchored to the tile's position in the target. A reinterpretation of
    // this copy inherits the offsets.
    copy.ditherOffsetX = copy.left;
    copy.ditherOffsetY = copy.top;
    copy.ditherPattern = tile.ditherPattern;
    copy.colorTargetGrown = copy.depthTargetGrown = copy.skip = 0;
    ensureTileTexture(worker, copy, targetManager.usesHDR, true);

    if (growTarget(worker, *fb, RenderTarget::ColorUsage, scale, targetManager, grownTargets)) {
        copy.colorTargetGrown = 1;
    }
    // The depth target is grown only for images that have been used as depth. It takes the same
    // scale as color, so one scaled rectangle fits both in recordTileCopy.
    if (fb->usedAsDepth != 0 && growTarget(worker, *fb, RenderTarget::DepthUsage, scale, targetManager, grownTargets)) {
        copy.depthTargetGrown = 1;
    }
}

// Derives the destination's size from the source's and makes its texture. The source must have
// been prepared earlier in the list or in a previous call, because its size and texture are read
// here.
void prepareReinterpret(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op, bool usesHDR) {
    TileCopy &source = tileCopyAt(manager, op.sourceId);
    if (source.texture == nullptr) {
        source.skip = 1;
        return;
    }
    uint32_t w = source.width;
    const uint32_t h = source.height;
    float sampleScale = 1.0f;
    const uint32_t d = op.srcSiz, e = op.dstSiz;
    // Each step of siz doubles the bits of a pixel, so the same row of memory holds half as many
    // pixels. A source 64 wide going from siz 1 to 2 becomes 32 wide with sampleScale 2; from 2 to
    // 1 it becomes 128 wide with 0.5. The height does not change.
    if (d < e) {
        w >>= (e - d);
        sampleScale = float(1u << (e - d));
    } else if (d > e) {
        w <<= (d - e);
        sampleScale = 1.0f / float(1u << (d - e));
    }
    // Taken before the destination is touched: both may be one record.
    const uint32_t ditherOffsetX = source.ditherOffsetX, ditherOffsetY = source.ditherOffsetY;
    const uint32_t ditherPattern = source.ditherPattern;
    source.skip = 0;
    TileCopy &destination = tileCopyAt(manager, op.destinationId);
    destination.scaleS = op.scaleS;
    destination.samplingAdjust[0] = op.samplingAdjust[0];
    destination.samplingAdjust[1] = op.samplingAdjust[1];
    // The shift can reduce a narrow source to 0, as 1 >> 1 does, and a texture needs at least one
    // pixel. The upper bound limits widening in the other direction.
    destination.width = std::clamp(w, 1u, MaxDimension);
    destination.height = std::clamp(h, 1u, MaxDimension);
    destination.sampleScale = sampleScale;
    destination.ditherOffsetX = ditherOffsetX;
    destination.ditherOffsetY = ditherOffsetY;
    destination.ditherPattern = ditherPattern;
    // Written by a compute pass: no framebuffer.
    ensureTileTexture(worker, destination, usesHDR, false);
}

void performOperations(FramebufferManager &manager, RenderWorker *worker, const std::vector<FramebufferOperation> &operations,
                       const ResolutionScale &resolutionScale, RenderTargetManager &targetManager,
                       GrownTargets *grownTargets) {
    for (const FramebufferOperation &op : operations) {
        switch (op.type) {
        case FramebufferOperation::ReinterpretTile:
            prepareReinterpret(manager, worker, op, targetManager.usesHDR);
            break;
        case FramebufferOperation::CreateTileCopy:
            prepareTileCopy(manager, worker, op, resolutionScale, targetManager, grownTargets);
            break;
        // WriteChanges needs no preparation: it uses a target as it is, and its work is done in
        // recordOperations.
        default:
            break;
        }
    }
}

// Runs in two stages. The first walks the operations in order, updating targets and filling the
// lists. The second records the lists: discards, then tile copies, then reinterpretations. All
// tile copies are therefore finished before a reinterpretation reads them, and textures change
// layout in batches instead of one by one.
void recordOperations(FramebufferManager &manager, RenderWorker *worker, RenderTargetPool &pool, const ByteLog *byteLog,
                      const ShaderLibrary *shaders, TextureCache *textureCache,
                      const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                      uint32_t logId, uint64_t textureFrame, const SnapshotUpload &uploadSnapshot) {
    RecordedFramebufferOperations &lists = scratch();
    lists.tileCopies.clear();
    lists.reinterpretations.clear();
    lists.sourceTargets.clear();
    lists.discards.clear();

    for (const FramebufferOperation &op : operations) {
        switch (op.type) {
        case FramebufferOperation::WriteChanges:
            recordWriteChanges(manager, worker, pool, op, targetManager, shaders);
            break;
        case FramebufferOperation::CreateTileCopy:
            recordTileCopy(manager, worker, op, byteLog, targetManager, logId, shaders, uploadSnapshot, lists);
            break;
        case FramebufferOperation::ReinterpretTile:
            recordReinterpret(manager, worker, op, textureCache, textureFrame, targetManager.usesHDR, lists);
            break;
        default:
            break;
        }
    }

    strov::RenderCommandList *list = worker->commandList.get();
    // Kept per thread to reuse its storage, and cleared before each batch.
    thread_local std::vector<strov::RenderTextureBarrier> barriers;
    // New textures hold nothing worth keeping: discarded, not cleared.
    if (!lists.discards.empty()) {
        barriers.clear();
        for (strov::RenderTexture *texture : lists.discards) {
            // A discard expects the texture in a writable layout, so this transition comes first.
            // It also covers textures meant for compute, which move on to GENERAL later.
            barriers.push_back({texture, strov::RenderTextureLayout::COLOR_WRITE});
        }
        list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
        for (strov::RenderTexture *texture : lists.discards) {
            list->discardTexture(texture);
        }
    }

    if (!lists.tileCopies.empty()) {
        barriers.clear();
        for (const auto &draw : lists.tileCopies) {
            barriers.push_back({draw.texture, strov::RenderTextureLayout::COLOR_WRITE});
        }
        for (RenderTarget *target : lists.sourceTargets) {
            barriers.push_back({target->getResolvedTexture(), strov::RenderTextureLayout::SHADER_READ});
        }
        list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
        list->setPipeline(shaders->textureCopy.pipeline.get());
        list->setGraphicsPipelineLayout(shaders->textureCopy.pipelineLayout.get());
        // No vertex buffer is bound: the draw below asks for three vertices, and the vertex shader
        // has to place them from their index.
        list->setVertexBuffers(0, nullptr, 0, nullptr);
        const SingleTextureDescriptorSet *bound = nullptr;
        for (const auto &draw : lists.tileCopies) {
            const float w = draw.constants.uvScale[0], h = draw.constants.uvScale[1];
            list->setFramebuffer(draw.framebuffer);
            // The tile goes to the top left corner of its texture, whatever its position in the
            // target. Viewport and scissor keep the draw to the part inside the target, since the
            // texture may be larger.
            const strov::RenderViewport viewport = {0.0f, 0.0f, w, h, 0.0f, 1.0f};
            const strov::RenderRect scissor = {0, 0, int32_t(std::round(w)), int32_t(std::round(h))};
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            // Consecutive draws from one target carry the same set, so it is bound once for such a
            // run.
            if (draw.set != bound) {
                list->setGraphicsDescriptorSet(draw.set->descriptorSet.get(), 0);
                bound = draw.set;
            }
            if (w > LoggedTileCopyExtent || h > LoggedTileCopyExtent) {
                fprintf(stderr, "(AESK) fb tile copy uvScale %.1f x %.1f\n", w, h);
            }
            list->setGraphicsPushConstants(0, &draw.constants);
            list->drawInstanced(3, 1, 0, 0);
        }
        barriers.clear();
        for (const auto &draw : lists.tileCopies) {
            barriers.push_back({draw.texture, strov::RenderTextureLayout::SHADER_READ});
        }
        // Compute is included because the reinterpretations below may read these textures.
        list->barriers(strov::RenderBarrierStage::GRAPHICS | strov::RenderBarrierStage::COMPUTE, nullptr, 0,
                       barriers.data(), uint32_t(barriers.size()));
    }

    if (!lists.reinterpretations.empty()) {
        barriers.clear();
        const auto isDestination = [&](const strov::RenderTexture *texture) {
            return std::any_of(lists.reinterpretations.begin(), lists.reinterpretations.end(),
                               [&](const auto &d) { return d.destination == texture; });
        };
        for (const auto &dispatch : lists.reinterpretations) {
            barriers.push_back({dispatch.destination, strov::RenderTextureLayout::GENERAL});
            // In a chain, one dispatch's source is another's destination. Such a texture is listed
            // only as a destination, because a batch must not ask for two layouts of the same
            // texture.
            if (!isDestination(dispatch.source)) {
                barriers.push_back({dispatch.source, strov::RenderTextureLayout::SHADER_READ});
            }
        }
        list->barriers(strov::RenderBarrierStage::COMPUTE, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
        list->setPipeline(shaders->fbReinterpret.pipeline.get());
        list->setComputePipelineLayout(shaders->fbReinterpret.pipelineLayout.get());
        for (const auto &dispatch : lists.reinterpretations) {
            list->setComputeDescriptorSet(dispatch.set->descriptorSet.get(), 0);
            list->setComputePushConstants(0, &dispatch.constants);
            const uint32_t w = dispatch.constants.resolution[0], h = dispatch.constants.resolution[1];
            // Since 7 is added before comparing, 4096 passes silently with 512 groups, while 4097
            // gives 4104 and is logged with 513.
            if (w + 7 > LoggedDispatchExtent || h + 7 > LoggedDispatchExtent) {
                fprintf(stderr, "(AESK) fb reinterpret dispatch %u x %u (resolution %u x %u)\n", (w + 7) >> 3,
                        (h + 7) >> 3, w, h);
            }
            // Rounds up to whole groups of 8 by 8: a width of 65 gives 72 >> 3 = 9 groups, enough
            // for the last column. The exact size goes along in the constants.
            list->dispatch((w + 7) >> 3, (h + 7) >> 3, 1);
        }
        barriers.clear();
        for (const auto &dispatch : lists.reinterpretations) {
            barriers.push_back({dispatch.destination, strov::RenderTextureLayout::SHADER_READ});
        }
        list->barriers(strov::RenderBarrierStage::GRAPHICS | strov::RenderBarrierStage::COMPUTE, nullptr, 0,
                       barriers.data(), uint32_t(barriers.size()));
    }
}

// Entry point that keeps the two passes in order. Both get the same operations and targets,
// because the second acts on the sizes, textures and flags set by the first.
void performAndRecordOperations(FramebufferManager &manager, RenderWorker *worker, RenderTargetPool &pool,
                                const ByteLog *byteLog, const ShaderLibrary *shaders, TextureCache *textureCache,
                                const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                                const ResolutionScale &resolutionScale, uint32_t logId, uint64_t textureFrame,
                                GrownTargets *grownTargets, const SnapshotUpload &uploadSnapshot) {
    manager.resetOperationCount();
    performOperations(manager, worker, operations, resolutionScale, targetManager, grownTargets);
    recordOperations(manager, worker, pool, byteLog, shaders, textureCache, operations, targetManager, logId,
                     textureFrame, uploadSnapshot);
}

} // namespace Tarq
