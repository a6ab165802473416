// The framebuffer renderer: per-frame lists, call textures, descriptor
// binding, uploads and the replay of each pass.
#include "tarq/framebuffer_renderer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "tarq/buffer_uploader.h"
#include "tarq/framebuffer_manager.h"
#include "tarq/render_worker.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

namespace Tarq {

namespace {

// The version word of page slots whose content is rewritten every frame
// (tile copies) and of slots holding the dummy texture.
constexpr uint32_t TileCopyVersion = 0;
constexpr uint32_t DummyVersion = 0xFFFFFFFFu;

// The caller owns the returned view, and it must be released before the texture it was made from,
// as resetMultisampling does. A null texture gives a null view, so a failed creation passes
// through without a separate check.
std::unique_ptr<strov::RenderTextureView> viewOf(strov::RenderTexture *texture, strov::RenderFormat format) {
    if (texture == nullptr) {
        return nullptr;
    }
    strov::RenderTextureViewDesc desc;
    desc.format = format;
    desc.dimension = strov::RenderTextureViewDimension::TEXTURE_2D;
    return texture->createTextureView(desc);
}

// The sample locations are compared byte for byte even when both sides have them disabled. Two
// settings that differ just in unused locations therefore count as different, which costs a
// rebuild of the dummies in resetFramebuffers and nothing more.
bool sameMultisampling(const strov::RenderMultisampling &a, const strov::RenderMultisampling &b) {
    return a.sampleCount == b.sampleCount && a.sampleLocationsEnabled == b.sampleLocationsEnabled &&
           std::memcmp(a.sampleLocations, b.sampleLocations, sizeof(a.sampleLocations)) == 0;
}

// Clears, vertex tests and empty instances are not draws: they sample no call textures, so
// assignPages gives them no page and recordInstances ignores them when it looks for the first page
// to bind.
bool isDraw(uint32_t kind) {
    return kind == RenderInstance::IndexedDraw || kind == RenderInstance::TriangleDraw ||
           kind == RenderInstance::RectangleDraw;
}

// Right and bottom are exclusive, so a rectangle from 10 to 10 is empty, and so is an inverted one
// from 12 to 10. Clamping a scissor that lies outside the target can produce either, which is why
// callers test after clamping.
bool emptyRect(const strov::RenderRect &r) { return r.left >= r.right || r.top >= r.bottom; }

void textureBarrier(strov::RenderCommandList *list, strov::RenderTexture *texture, strov::RenderTextureLayout layout) {
    if (texture == nullptr) {
        return;
    }
    const strov::RenderTextureBarrier barrier = {texture, layout};
    list->barriers(strov::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &barrier, 1);
}

} // namespace

// With a null device the constructor stops after the frame parameters and the uploader. The common
// set, the dummies and the page size are then not set up here, which is why later methods check
// the device or the objects themselves before they bind anything.
FramebufferRenderer::FramebufferRenderer(strov::RenderDevice *device, const ShaderLibrary *shaderLibrary)
    : device(device), shaderLibrary(shaderLibrary) {
    frameParams_.ditherNoiseStrength = 1.0f;
    uploader = std::make_unique<BufferUploader>(device);
    if (device == nullptr) {
        return;
    }
    const strov::RenderDeviceCapabilities &capabilities = device->getCapabilities();
    descriptorIndexing = capabilities.descriptorIndexing;
    // The raster programs read their textures from arrays of one page, also
    // where the device could bind the whole table.
    pageSize = FramebufferTexturePageSize;
    commonSet = std::make_unique<FramebufferRendererDescriptorCommonSet>(shaderLibrary, capabilities.raytracing, device);
    textureDummy_ = device->createTexture(
        strov::RenderTextureDesc::Texture2D(1, 1, 1, strov::RenderFormat::R8G8B8A8_UNORM));
    if (textureDummy_ != nullptr) {
        textureDummy_->setName("Framebuffer Renderer Texture Dummy");
    }
    // The TMEM dummy is a one-dimensional R8_UINT texture while the other dummy is two-dimensional
    // RGBA. The image set and the TMEM set are read as different types, so one dummy cannot fill
    // gaps in both.
    strov::RenderTextureDesc tmemDesc = strov::RenderTextureDesc::Texture2D(1, 1, 1, strov::RenderFormat::R8_UINT);
    tmemDesc.dimension = strov::RenderTextureDimension::TEXTURE_1D;
    tmemDummy_ = device->createTexture(tmemDesc);
    if (tmemDummy_ != nullptr) {
        tmemDummy_->setName("Framebuffer Renderer TMEM Dummy");
    }
    // Large enough for one record of every kind the common set holds.
    bufferDummy_ = device->createBuffer(strov::RenderBufferDesc::DefaultBuffer(
        256, strov::RenderBufferFlag::STORAGE | strov::RenderBufferFlag::CONSTANT));
}

FramebufferRenderer::~FramebufferRenderer() {
    // The uploader's thread may still copy into the slots below.
    if (uploader != nullptr) {
        uploader->wait();
    }
    uploader.reset();
}

// Takes a snapshot of the cache's slots so that the rest of the frame can work without the cache's
// lock. The table holds plain pointers that do not keep the textures alive. Call it before
// updateCallTextures, which adds the frame's tile copies to this snapshot.
void FramebufferRenderer::updateTextureCache(TextureCache *textureCache) {
    TextureTable &table = textureTable_;
    {
        // The lock covers the whole copy, so slots, versions, free list and global version all
        // describe the same moment. Reading them under separate locks could pair a new texture
        // with an old version, and the binding code would then skip a needed descriptor write.
        std::lock_guard lock(textureCache->textureMapMutex);
        const TextureMap &map = textureCache->textureMap;
        const uint32_t count = map.size();
        table.versions.assign(map.versions.begin(), map.versions.begin() + count);
        table.textures.resize(count);
        table.tmems.resize(count);
        table.alternatives.resize(count);
        for (uint32_t i = 0; i < count; i++) {
            const Texture *texture = map.textures[i].get();
            strov::RenderTexture *own = nullptr;
            if (texture != nullptr) {
                // A texture without a decoded image is represented by its TMEM texture, so the
                // slot counts as filled either way. slotImage later recognises this case by
                // comparing the two pointers.
                own = texture->texture != nullptr ? texture->texture.get() : texture->tmem.get();
            }
            table.textures[i] = own;
            table.tmems[i] = texture != nullptr ? texture->tmem.get() : nullptr;
            const Texture *replacement = map.replacements[i];
            table.alternatives[i] = replacement != nullptr ? replacement->texture.get() : nullptr;
        }
        // This is a copy: tile copies take slots from it in updateCallTextures without changing
        // the cache's own free list. The same holds for textureCount, which may grow past the size
        // of the cache's map during the frame.
        table.freeSlots = map.freeIndices;
        table.version = map.globalVersion;
        table.viewMode = map.replacementsEnabled.load(std::memory_order_relaxed) ? 1 : 0;
        table.textureCount = count;
    }
    // Drops the previous frame's tile copies. Their slots were borrowed for one frame, and a mark
    // left behind would make slotTmem and slotVersion treat a cache texture as a copy.
    tileCopySlots.assign(table.textureCount, 0);
    tileCopyBindings_.clear();
    tileCopyBarriers.clear();
}

// Starts a frame: the instance lists are emptied and the pass count goes back to zero, while the
// pass objects themselves are left in place. The dummy targets survive from frame to frame and are
// rebuilt when the multisampling changes or when they do not exist yet.
void FramebufferRenderer::resetFramebuffers(RenderWorker *worker, bool viewUbershaders, float ditherNoiseStrength,
                                            const strov::RenderMultisampling &multisampling) {
    instances_.clear();
    renderIndices_.clear();
    instancePages.clear();
    frameParams_.viewUbershaders = viewUbershaders ? 1 : 0;
    frameParams_.ditherNoiseStrength = ditherNoiseStrength;
    passCount_ = 0;
    testIndexCursor = 0;
    pagesAssigned = false;
    pageCount_ = 0;
    // The worker's device takes precedence over the renderer's own. With neither, the lists are
    // still reset but no dummy target is created.
    strov::RenderDevice *target = worker != nullptr ? worker->device : device;
    if (target == nullptr) {
        return;
    }
    // Dummies of another sample count would not match the pipelines.
    if ((colorDummy_ != nullptr || depthDummy_ != nullptr) && !sameMultisampling(dummyMultisampling, multisampling)) {
        resetMultisampling();
    }
    dummyMultisampling = multisampling;
    const bool usesHDR = shaderLibrary != nullptr && shaderLibrary->usesHDR;
    if (colorDummy_ == nullptr) {
        strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(
            4, 4, 1, RenderTarget::colorBufferFormat(usesHDR), strov::RenderTextureFlag::RENDER_TARGET);
        desc.multisampling = multisampling;
        colorDummy_ = target->createTexture(desc);
        if (colorDummy_ != nullptr) {
            colorDummy_->setName("Framebuffer Renderer Color Dummy");
            colorDummyView = viewOf(colorDummy_.get(), desc.format);
        }
        // A new texture has not been moved to a readable layout yet. Clearing the flag makes the
        // next uploadBuffers record that transition once.
        colorDummyBarrier = false;
    }
    if (depthDummy_ == nullptr) {
        strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(
            4, 4, 1, strov::RenderFormat::D32_FLOAT, strov::RenderTextureFlag::DEPTH_TARGET);
        desc.multisampling = multisampling;
        depthDummy_ = target->createTexture(desc);
        if (depthDummy_ != nullptr) {
            depthDummy_->setName("Framebuffer Renderer Depth Dummy");
            depthDummyView = viewOf(depthDummy_.get(), desc.format);
        }
        depthDummyBarrier = false;
    }
}

// Views go before the textures they refer to. The next resetFramebuffers finds the null pointers
// and creates the dummies again with the multisampling it is given.
void FramebufferRenderer::resetMultisampling() {
    colorDummyView.reset();
    colorDummy_.reset();
    depthDummyView.reset();
    depthDummy_.reset();
    colorDummyBarrier = false;
    depthDummyBarrier = false;
}

// Resolves each valid call tile to a slot of the texture table and fills in its GPU tile. Tile
// copies borrow a slot for the frame, and other tiles ask the texture cache by hash. A tile that
// cannot be resolved keeps its GPU tile as it was and stays at NoSlot, so it takes no room in a
// page.
void FramebufferRenderer::updateCallTextures(const CallTile *callTiles, uint32_t count, GPUTile *gpuTiles,
                                             const FramebufferManager &framebufferManager, TextureCache *textureCache,
                                             uint64_t frame) {
    TextureTable &table = textureTable_;
    tileSlotsOfFrame.assign(count, NoSlot);
    for (uint32_t i = 0; i < count; i++) {
        const CallTile &callTile = callTiles[i];
        if (callTile.valid != 1) {
            continue;
        }
        GPUTile &gpuTile = gpuTiles[i];
        if (callTile.tileCopy == 1) {
            const auto found = framebufferManager.tileCopies.find(callTile.textureHash);
            if (found == framebufferManager.tileCopies.end() || found->second.texture == nullptr) {
                continue;
            }
            const TileCopy &copy = found->second;
            // The scale is the ratio of the copy's real size to the size the call expects. A copy
            // 640 wide for a call tile 320 wide gives 2.0, so coordinates written for 320 texels
            // span the whole copy. A width or height of zero falls back to 1.0 instead of dividing
            // by it.
            const float2 tcScale = {
                callTile.tileCopyWidth != 0 ? float(copy.width) / float(callTile.tileCopyWidth) : 1.0f,
                callTile.tileCopyHeight != 0 ? float(copy.height) / float(callTile.tileCopyHeight) : 1.0f};
            gpuTile.tcScale = tcScale;
            // The copy decides per axis whether this second scale follows the ratio. With scaleS
            // set and scaleT zero, a ratio of 2.0 on both axes gives {2.0, 1.0}, while tcScale
            // stays {2.0, 2.0}.
            gpuTile.ulScale = {copy.scaleS != 0 ? tcScale.x : 1.0f, copy.scaleT != 0 ? tcScale.y : 1.0f};
            static_assert(sizeof(gpuTile.texelShift) == sizeof(copy.samplingAdjust[0]));
            // The two halves of samplingAdjust are moved as raw bytes, first into the shift and
            // then into the mask, without numeric conversion. The assertion above stops the build
            // if the shift and one half ever differ in size.
            std::memcpy(gpuTile.texelShift, &copy.samplingAdjust[0], sizeof(gpuTile.texelShift));
            std::memcpy(gpuTile.texelMask, &copy.samplingAdjust[1], sizeof(gpuTile.texelMask));
            uint32_t slot;
            // A free slot of the cache is preferred, because extending the table can push
            // textureCount over the page size and switch the frame to paging. Without a free slot
            // the copy goes at the end: with 10 textures it gets slot 10 and the count becomes 11.
            if (!table.freeSlots.empty()) {
                slot = table.freeSlots.back();
                table.freeSlots.pop_back();
            } else {
                slot = table.textureCount++;
            }
            // A slot taken from the end lies outside the arrays, so they grow to reach it. The
            // TMEM and tile copy arrays have checks of their own below, because each is grown by
            // its own size and not by that of textures.
            if (slot >= table.textures.size()) {
                table.textures.resize(size_t(slot) + 1, nullptr);
                table.alternatives.resize(size_t(slot) + 1, nullptr);
                table.versions.resize(size_t(slot) + 1, 0);
            }
            if (slot >= table.tmems.size()) {
                table.tmems.resize(size_t(slot) + 1, nullptr);
            }
            if (slot >= tileCopySlots.size()) {
                tileCopySlots.resize(size_t(slot) + 1, 0);
            }
            // The TMEM and replacement entries are cleared along with setting the image. A reused
            // slot could otherwise still carry a replacement, and slotTexture would return that
            // instead of the copy when replacements are on.
            table.textures[slot] = copy.texture.get();
            table.tmems[slot] = nullptr;
            table.alternatives[slot] = nullptr;
            tileCopySlots[slot] = 1;
            tileCopyBindings_.push_back({copy.texture.get(), slot, nullptr});
            // The transition is only queued here, since no command list is at hand. uploadBuffers
            // records the queue after the buffer copies.
            tileCopyBarriers.push_back({copy.texture.get(), strov::RenderTextureLayout::SHADER_READ});
            gpuTile.textureIndex = slot;
            gpuTile.textureDimensions = {float(copy.allocatedWidth), float(copy.allocatedHeight), 1.0f};
            // The low five flag bits are replaced and the higher ones kept. The new value is 7
            // with the bits of reinterpret flipped in it: 0 gives 7 and 1 gives 6. The branch for
            // cache textures clears six bits, because it also writes bit 5.
            gpuTile.flags = (gpuTile.flags & ~0x1Fu) | (7u ^ uint32_t(callTile.reinterpret));
            tileSlotsOfFrame[i] = slot;
        } else {
            TextureUse use;
            if (textureCache == nullptr || !textureCache->useTexture(callTile.textureHash, frame, use)) {
                continue;
            }
            gpuTile.ulScale = use.scale;
            gpuTile.tcScale = use.scale;
            gpuTile.texelShift[0] = gpuTile.texelShift[1] = 0;
            gpuTile.texelMask[0] = gpuTile.texelMask[1] = 0xFFFFFFFFu;
            gpuTile.textureIndex = use.index;
            gpuTile.textureDimensions = use.size;
            const uint32_t a = use.hasReplacement ? 1 : 0;
            const uint32_t b = use.hasMipmaps ? 1 : 0;
            const uint32_t c = use.halfShift ? 1 : 0;
            // The overflow flag is suppressed when a replacement is in use, whatever the call tile
            // reports.
            const uint32_t overflow = a != 0 ? 0 : (callTile.tmemOverflow != 0 ? 1 : 0);
            // Bit 1 marks a replacement, bit 3 the overflow, bit 4 mipmaps and bit 5 the half
            // shift, while bits 0 and 2 end up clear. A replacement with mipmaps and no half shift
            // gives 2 + 16 = 18. This layout has to agree with the programs that read the GPU
            // tiles.
            gpuTile.flags = (gpuTile.flags & ~0x3Fu) | (a << 1) | (overflow << 3) | (b << 4) | (c << 5);
            tileSlotsOfFrame[i] = use.index;
        }
    }
    // Pages come last because they depend on the final textureCount, tile copies included, and
    // because they rewrite the texture indices stored above.
    assignPages(gpuTiles, count);
}

// A replacement wins when the view mode is 1 and the slot has one; otherwise the slot's own entry
// is returned. That entry can be a TMEM texture, so code that needs a two-dimensional image must
// go through slotImage.
strov::RenderTexture *FramebufferRenderer::slotTexture(uint32_t slot) const {
    const TextureTable &table = textureTable_;
    if (slot >= table.textures.size()) {
        return nullptr;
    }
    if (table.viewMode == 1 && slot < table.alternatives.size() && table.alternatives[slot] != nullptr) {
        return table.alternatives[slot];
    }
    return table.textures[slot];
}

// Returns null where the table fell back to the TMEM texture, so that a one-dimensional texture is
// not bound in the image set. The caller puts the dummy there instead.
strov::RenderTexture *FramebufferRenderer::slotImage(uint32_t slot) const {
    strov::RenderTexture *texture = slotTexture(slot);
    if (texture != nullptr && texture == slotTmem(slot)) {
        return nullptr;
    }
    return texture;
}

strov::RenderTexture *FramebufferRenderer::slotTmem(uint32_t slot) const {
    if (slot < tileCopySlots.size() && tileCopySlots[slot] != 0) {
        return nullptr;
    }
    return slot < textureTable_.tmems.size() ? textureTable_.tmems[slot] : nullptr;
}

// Tile copies report the version that bindPages takes as a request to rewrite the descriptor. A
// slot without a recorded version reports 0 as well, and is therefore rewritten too.
uint32_t FramebufferRenderer::slotVersion(uint32_t slot) const {
    if (slot < tileCopySlots.size() && tileCopySlots[slot] != 0) {
        return TileCopyVersion;
    }
    return slot < textureTable_.versions.size() ? textureTable_.versions[slot] : 0;
}

// Packs the textures of the frame's draws into pages of pageSize slots, walking passes and
// instances in replay order. A page stays open until a draw's new textures no longer fit, so
// neighbouring draws share one and few set changes are needed during replay. It also collects the
// tile copies each pass samples, for targetBarriers.
void FramebufferRenderer::assignPages(GPUTile *gpuTiles, uint32_t count) {
    // Paging is used when the device lacks descriptor indexing or when the table outgrows one
    // page. Otherwise the indices stay table slots and one large set serves the frame.
    paged = device != nullptr && (!descriptorIndexing || textureTable_.textureCount > pageSize);
    instancePages.assign(instances_.size(), 0);
    pageCount_ = 0;
    pageOfSlot.clear();
    // Page objects are reused across frames because they own descriptor sets and remember what is
    // bound in them. Opening one therefore clears its slot list and leaves the rest. pageOfSlot
    // describes the open page alone, so it is emptied as well.
    auto openPage = [&] {
        if (pages.size() <= pageCount_) {
            pages.emplace_back();
        }
        pages[pageCount_].slots.clear();
        pageOfSlot.clear();
        pageCount_++;
    };
    // The first page is opened before any draw is seen, so that pages[pageCount_ - 1] below is
    // valid from the start.
    if (paged) {
        openPage();
    }
    std::vector<uint32_t> fresh;
    for (uint32_t p = 0; p < passCount_; p++) {
        FramebufferPass &pass = *passes[p];
        pass.sampledTextures.clear();
        for (uint32_t order : pass.replayOrder) {
            for (uint32_t index : pass.indexLists[order]) {
                // Draws that record nothing take no room in a page.
                const RenderInstance &instance = instances_[index];
                if (!isDraw(instance.kind) || index >= renderIndices_.size() || instance.triangleCount == 0 ||
                    instance.pipeline == nullptr || emptyRect(instance.scissor)) {
                    continue;
                }
                const RenderIndices &indices = renderIndices_[index];
                // The sum is made in 64 bits so that a large tileIndex plus tileCount cannot wrap,
                // and it is cut to the tiles that exist. With a count of 0, as in the call from
                // submitInstances, the tile loops do not run and the null gpuTiles pointer is not
                // touched.
                const uint64_t end = std::min<uint64_t>(uint64_t(indices.tileIndex) + indices.tileCount, count);
                // The distinct slots this draw samples that its run's page
                // does not hold yet.
                fresh.clear();
                for (uint64_t t = indices.tileIndex; t < end; t++) {
                    const uint32_t slot = t < tileSlotsOfFrame.size() ? tileSlotsOfFrame[t] : NoSlot;
                    if (slot == NoSlot) {
                        continue;
                    }
                    if (slot < tileCopySlots.size() && tileCopySlots[slot] != 0) {
                        strov::RenderTexture *copy = textureTable_.textures[slot];
                        if (std::find(pass.sampledTextures.begin(), pass.sampledTextures.end(), copy) ==
                            pass.sampledTextures.end()) {
                            pass.sampledTextures.push_back(copy);
                        }
                    }
                    if (paged && pageOfSlot.find(slot) == pageOfSlot.end() &&
                        std::find(fresh.begin(), fresh.end(), slot) == fresh.end()) {
                        fresh.push_back(slot);
                    }
                }
                if (!paged) {
                    continue;
                }
                // With a page size of 4, a page holding 3 slots and a draw with 2 new ones makes
                // 5, so a new page is opened. The check for an empty page keeps a draw that is too
                // large by itself from leaving an unused page behind.
                if (!pages[pageCount_ - 1].slots.empty() &&
                    pages[pageCount_ - 1].slots.size() + fresh.size() > pageSize) {
                    openPage();
                    // The list is built again because it left out slots the previous page already
                    // held. The new page holds none of them, so the draw needs its full set here.
                    fresh.clear();
                    for (uint64_t t = indices.tileIndex; t < end; t++) {
                        const uint32_t slot = tileSlotsOfFrame[t];
                        if (slot != NoSlot && std::find(fresh.begin(), fresh.end(), slot) == fresh.end()) {
                            fresh.push_back(slot);
                        }
                    }
                }
                Page &page = pages[pageCount_ - 1];
                for (uint32_t slot : fresh) {
                    // A single draw sampling more textures than a page holds
                    // gets the dummy for the rest.
                    if (page.slots.size() < pageSize) {
                        // The position in the page, not the table slot, is what the programs index
                        // with while paging. If slot 57 is the third texture put in a page, tiles
                        // using it get textureIndex 2.
                        pageOfSlot[slot] = uint32_t(page.slots.size());
                        page.slots.push_back(slot);
                    }
                }
                for (uint64_t t = indices.tileIndex; t < end; t++) {
                    const uint32_t slot = tileSlotsOfFrame[t];
                    if (slot == NoSlot) {
                        continue;
                    }
                    const auto local = pageOfSlot.find(slot);
                    gpuTiles[t].textureIndex = local != pageOfSlot.end() ? local->second : pageSize - 1;
                }
                instancePages[index] = pageCount_ - 1;
            }
        }
    }
    // Tells submitInstances that the pages belong to this frame. resetFramebuffers clears the flag
    // again.
    pagesAssigned = true;
}

FramebufferRendererDescriptorTextureSet *FramebufferRenderer::pageSet(uint32_t page) const {
    return page < pages.size() ? pages[page].set.get() : nullptr;
}

FramebufferRendererDescriptorTextureSet *FramebufferRenderer::pageTmemSet(uint32_t page) const {
    return page < pages.size() ? pages[page].tmemSet.get() : nullptr;
}

// Hands the frame's render indices and parameters to the uploader, then brings the descriptor sets
// up to date. It runs after the instances and call textures are complete, because it binds the
// pages they led to. Buffer bindings are cached by pointer and capacity, so an unchanged buffer
// costs no descriptor write.
void FramebufferRenderer::submitInstances(RenderWorker *worker,
                                          const std::array<BufferSlot, Workload::DrawBufferCount> &drawBuffers,
                                          const std::array<Workload::OutputBuffer, Workload::OutputBufferCount> &outputBuffers) {
    std::vector<BufferUploadEntry> entries(2);
    entries[0].data = renderIndices_.empty() ? nullptr : renderIndices_.data();
    entries[0].end = renderIndices_.size();
    entries[0].stride = sizeof(RenderIndices);
    entries[0].bufferFlags = strov::RenderBufferFlag::STORAGE;
    entries[0].slot = &renderIndicesSlot;
    entries[1].data = &frameParams_;
    entries[1].end = 1;
    entries[1].stride = sizeof(FrameParams);
    entries[1].bufferFlags = strov::RenderBufferFlag::CONSTANT;
    entries[1].slot = &frameParamsSlot;
    // The bindings below read deviceBuffer and capacity from the same slots, so the submission
    // comes before them.
    uploader->submit(worker, entries);

    // A frame that skipped updateCallTextures still needs instancePages sized to its instances
    // and, when paging, one page to bind. With no tile slots the pages hold nothing but dummies.
    if (!pagesAssigned) {
        tileSlotsOfFrame.clear();
        assignPages(nullptr, 0);
    }

    if (commonSet != nullptr) {
        strov::RenderDescriptorSet *set = commonSet->descriptorSet.get();
        // Records each bound buffer holds, by binding.
        uint64_t records[6] = {};
        auto bind = [&](size_t cache, uint32_t index, const strov::RenderBuffer *buffer, uint64_t capacity,
                        uint32_t stride, uint64_t size) {
            // A record array the frame has none of still needs a buffer
            // behind its binding: the programs declare them all.
            if (buffer == nullptr || capacity == 0) {
                buffer = bufferDummy_.get();
                // This is the size bufferDummy_ is created with in the constructor. The two must
                // change together, since the record counts below are derived from it.
                capacity = 256;
                if (buffer == nullptr) {
                    return;
                }
            }
            // The count is stored before the early return, so it is right for this frame even when
            // the binding has not changed. A capacity of 1040 bytes with a stride of 52 gives 20
            // records. The constant buffer has stride 0 and is given no count.
            records[cache] = stride != 0 ? capacity / stride : 0;
            if (commonBindings[cache].buffer == buffer && commonBindings[cache].capacity == capacity) {
                return;
            }
            commonBindings[cache] = {buffer, capacity};
            // A stride of zero selects a plain constant buffer binding of the given size. Other
            // strides bind a structured view that starts at the first record.
            if (stride == 0) {
                set->setBuffer(index, buffer, size);
            } else {
                const strov::RenderBufferStructuredView view = {stride, 0};
                set->setBuffer(index, buffer, 0, &view);
            }
        };
        bind(0, commonSet->FrParams, frameParamsSlot.deviceBuffer.get(), frameParamsSlot.capacity, 0,
             sizeof(FrameParams));
        bind(1, commonSet->instanceRenderIndices, renderIndicesSlot.deviceBuffer.get(), renderIndicesSlot.capacity,
             sizeof(RenderIndices), 0);
        const BufferSlot &rdpParams = drawBuffers[DrawBufferSlot::RdpParams];
        bind(2, commonSet->instanceRDPParams, rdpParams.deviceBuffer.get(), rdpParams.capacity, sizeof(RDPParams), 0);
        const BufferSlot &rdpTiles = drawBuffers[DrawBufferSlot::RdpTiles];
        // The strides written as plain numbers here and below are record sizes in bytes. They must
        // match the records the programs declare, because both the view and the record count are
        // computed from them.
        bind(3, commonSet->RDPTiles, rdpTiles.deviceBuffer.get(), rdpTiles.capacity, 64, 0);
        const BufferSlot &gpuTiles = drawBuffers[DrawBufferSlot::GpuTiles];
        bind(4, commonSet->GPUTiles, gpuTiles.deviceBuffer.get(), gpuTiles.capacity, 52, 0);
        const BufferSlot &renderParams = drawBuffers[DrawBufferSlot::RenderParams];
        bind(5, commonSet->DynamicRenderParams, renderParams.deviceBuffer.get(), renderParams.capacity, 20, 0);
        // Two arrays that are read side by side are valid up to the shorter one: 100 and 80
        // records give 80. The result is also limited to 32 bits, since the draws pass it on as a
        // push constant. If no buffer could be bound, the count is 0.
        const auto fewest = [](uint64_t a, uint64_t b) { return uint32_t(std::min<uint64_t>({a, b, UINT32_MAX})); };
        callRecordCount = fewest(records[2], records[5]);
        tileRecordCount = fewest(records[3], records[4]);
    }

    if (device != nullptr) {
        if (paged) {
            bindPages();
        } else {
            bindDirectTextures();
        }
    }

    const bool anyTest = std::any_of(instances_.begin(), instances_.end(),
                                     [](const RenderInstance &i) { return i.kind == RenderInstance::VertexTest; });
    // The set is created by the first frame that contains a vertex test. Once it exists it is
    // refreshed in later frames too, so its cached bindings follow buffers that get replaced.
    if (device != nullptr && (anyTest || vertexTestSet != nullptr)) {
        if (vertexTestSet == nullptr) {
            vertexTestSet = std::make_unique<RSPVertexTestZDescriptorSet>(device);
        }
        strov::RenderDescriptorSet *set = vertexTestSet->descriptorSet.get();
        auto bind = [&](size_t cache, uint32_t index, const strov::RenderBuffer *buffer, uint64_t capacity,
                        uint32_t stride) {
            if (buffer == nullptr || capacity == 0) {
                return;
            }
            if (testBindings[cache].buffer == buffer && testBindings[cache].capacity == capacity) {
                return;
            }
            testBindings[cache] = {buffer, capacity};
            const strov::RenderBufferStructuredView view = {stride, 0};
            set->setBuffer(index, buffer, capacity, &view);
        };
        const Workload::OutputBuffer &positions = outputBuffers[OutputBufferIndex::DstPos];
        bind(0, vertexTestSet->screenPos, positions.buffer.get(), positions.capacity, 16);
        const BufferSlot &faces = drawBuffers[DrawBufferSlot::SrcFaceIndices];
        bind(1, vertexTestSet->srcFaceIndices, faces.deviceBuffer.get(), faces.capacity, 4);
        const Workload::OutputBuffer &filtered = outputBuffers[OutputBufferIndex::TestZIndices];
        bind(2, vertexTestSet->dstFaceIndices, filtered.buffer.get(), filtered.capacity, 4);
    }
}

// Binds the whole table in one pair of sets, used when the frame is not paged. Cache slots are
// rewritten when their version moved on, and tile copies are rewritten each time because their
// slots are borrowed anew per frame.
void FramebufferRenderer::bindDirectTextures() {
    const TextureTable &table = textureTable_;
    // One spare slot, but never past the layout's bound: a frame with more
    // slots than that binds pages instead.
    const uint32_t bound = FramebufferRendererDescriptorTextureSet::MaxTextures;
    const uint32_t needed = std::min(table.textureCount + 1, bound);
    // Growing by half spares a new pair of sets for each texture added. With 100 textures the
    // first term is (300 + 3) / 2 = 151, which beats the 101 needed; the page size may raise that
    // and the layout's bound caps it.
    if (textureSet == nullptr || textureSet->textureCount < needed) {
        // Half as much again, and never less than the programs' arrays reach.
        const uint32_t slots =
            std::min(std::max({(table.textureCount * 3 + 3) / 2, needed, pageSize}), bound);
        textureSet = std::make_unique<FramebufferRendererDescriptorTextureSet>(device, slots);
        tmemSet = std::make_unique<FramebufferRendererDescriptorTextureSet>(device, slots);
        // New sets hold no descriptors, so what was written to the old ones no longer counts.
        // Clearing the versions and setting a table version that should not match makes the loop
        // below visit the slots again.
        boundVersions.clear();
        boundTableVersion = 0xFFFFFFFFu;
    } else if (boundViewMode != table.viewMode) {
        // Switching replacements on or off changes which texture a slot resolves to without
        // changing the slot's version. The version check alone would miss that, so the recorded
        // versions are dropped.
        boundVersions.clear();
        boundTableVersion = 0xFFFFFFFFu;
    }
    boundViewMode = table.viewMode;
    boundVersions.resize(table.textureCount, 0);
    strov::RenderDescriptorSet *set = textureSet->descriptorSet.get();
    strov::RenderDescriptorSet *tmems = tmemSet->descriptorSet.get();
    // An unchanged table version means no cache slot moved since the last binding, and the walk
    // over the table is skipped altogether.
    if (boundTableVersion != table.version) {
        const uint32_t count = std::min<uint32_t>(table.textureCount, uint32_t(table.versions.size()));
        for (uint32_t slot = 0; slot < count; slot++) {
            if (tileCopySlots.size() > slot && tileCopySlots[slot] != 0) {
                continue;
            }
            strov::RenderTexture *texture = slotTexture(slot);
            if (texture == nullptr || boundVersions[slot] == table.versions[slot]) {
                continue;
            }
            strov::RenderTexture *image = slotImage(slot);
            strov::RenderTexture *tmem = slotTmem(slot);
            // Both sets are written at the same index, with a dummy on the side the slot has no
            // texture for. An image that has its TMEM too fills both.
            set->setTexture(textureSet->gTextures + slot, image != nullptr ? image : textureDummy_.get(),
                            strov::RenderTextureLayout::SHADER_READ);
            tmems->setTexture(tmemSet->gTMEM + slot, tmem != nullptr ? tmem : tmemDummy_.get(),
                              strov::RenderTextureLayout::SHADER_READ);
            textureDescriptorWrites++;
            boundVersions[slot] = table.versions[slot];
        }
        boundTableVersion = table.version;
    }
    for (const TileCopyBinding &binding : tileCopyBindings_) {
        set->setTexture(textureSet->gTextures + binding.slot, binding.texture, strov::RenderTextureLayout::SHADER_READ,
                        binding.view);
        tmems->setTexture(tmemSet->gTMEM + binding.slot, tmemDummy_.get(), strov::RenderTextureLayout::SHADER_READ);
        textureDescriptorWrites++;
        // The cache's own texture goes back into the slot on a later frame.
        if (binding.slot < boundVersions.size()) {
            boundVersions[binding.slot] = 0;
        }
    }
}

// Brings the descriptor sets of the frame's pages up to date. The sets are created on first use
// and kept, and a record per position of what was last written lets an unchanged one be skipped.
// Positions past the page's own slots are filled with dummies.
void FramebufferRenderer::bindPages() {
    for (uint32_t k = 0; k < pageCount_; k++) {
        Page &page = pages[k];
        if (page.set == nullptr) {
            page.set = std::make_unique<FramebufferRendererDescriptorTextureSet>(device, pageSize);
            page.tmemSet = std::make_unique<FramebufferRendererDescriptorTextureSet>(device, pageSize);
            page.boundTextures.assign(pageSize, nullptr);
            page.boundTmems.assign(pageSize, nullptr);
            // The null pointers recorded above differ from a real image, dummies included, so the
            // first pass over a new page writes its positions.
            page.boundVersions.assign(pageSize, DummyVersion);
        }
        strov::RenderDescriptorSet *set = page.set->descriptorSet.get();
        strov::RenderDescriptorSet *tmems = page.tmemSet->descriptorSet.get();
        // Every slot holds an image of the type its set is read as: the
        // run's own, or a dummy.
        for (uint32_t j = 0; j < pageSize; j++) {
            strov::RenderTexture *texture = nullptr;
            strov::RenderTexture *tmem = nullptr;
            uint32_t version = DummyVersion;
            if (j < page.slots.size()) {
                texture = slotImage(page.slots[j]);
                tmem = slotTmem(page.slots[j]);
                version = slotVersion(page.slots[j]);
            }
            // A slot that resolves to nothing is treated like an unused position. Without this its
            // own version would be compared, and a changing version would cause writes of the same
            // two dummies.
            if (texture == nullptr && tmem == nullptr) {
                version = DummyVersion;
            }
            if (texture == nullptr) {
                texture = textureDummy_.get();
            }
            if (tmem == nullptr) {
                tmem = tmemDummy_.get();
            }
            // Version 0 bypasses the comparison, so a tile copy is written even when the pointer
            // is the same as last time.
            const bool everyFrame = version == TileCopyVersion;
            if (!everyFrame && page.boundTextures[j] == texture && page.boundTmems[j] == tmem &&
                page.boundVersions[j] == version) {
                continue;
            }
            set->setTexture(page.set->gTextures + j, texture, strov::RenderTextureLayout::SHADER_READ);
            tmems->setTexture(page.tmemSet->gTMEM + j, tmem, strov::RenderTextureLayout::SHADER_READ);
            textureDescriptorWrites++;
            page.boundTextures[j] = texture;
            page.boundTmems[j] = tmem;
            page.boundVersions[j] = version;
        }
    }
}

// Records the work that must precede the passes in the command list: first transitions of the
// dummies, then the buffer uploads, the compute work on the uploaded buffers and the transitions
// of the tile copies. The order of these steps is part of the contract, since each one relies on
// barriers recorded earlier.
void FramebufferRenderer::uploadBuffers(RenderWorker *worker, const std::vector<BufferUploader *> &waitList,
                                        DrawBufferViews *drawBufferViews, RSPWorldPass *worldPass, Workload &workload) {
    strov::RenderCommandList *list = worker->commandList.get();
    std::vector<strov::RenderTextureBarrier> first;
    // Each dummy is moved to its readable layout once after creation and then stays there. The
    // flags are set while recording, so this list has to be executed for them to be true.
    if (colorDummy_ != nullptr && !colorDummyBarrier) {
        first.push_back({colorDummy_.get(), strov::RenderTextureLayout::SHADER_READ});
        colorDummyBarrier = true;
    }
    if (depthDummy_ != nullptr && !depthDummyBarrier) {
        first.push_back({depthDummy_.get(), strov::RenderTextureLayout::DEPTH_READ});
        depthDummyBarrier = true;
    }
    if (textureDummy_ != nullptr && !textureDummyBarrier) {
        first.push_back({textureDummy_.get(), strov::RenderTextureLayout::SHADER_READ});
        textureDummyBarrier = true;
    }
    if (tmemDummy_ != nullptr && !tmemDummyBarrier) {
        first.push_back({tmemDummy_.get(), strov::RenderTextureLayout::SHADER_READ});
        tmemDummyBarrier = true;
    }
    if (!first.empty()) {
        list->barriers(strov::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, first.data(), uint32_t(first.size()));
    }
    // Each upload stage runs over the uploaders before the next stage begins. That keeps the
    // barriers ahead of the copies grouped together instead of alternating with them.
    for (BufferUploader *other : waitList) {
        other->commandListBeforeBarriers(worker);
    }
    uploader->commandListBeforeBarriers(worker);
    for (BufferUploader *other : waitList) {
        other->commandListCopyBuffers(worker);
    }
    uploader->commandListCopyBuffers(worker);
    // The other uploaders finish their barriers before the two compute recordings below, which
    // work on the frame's workload. This renderer's own uploader follows after them.
    for (BufferUploader *other : waitList) {
        other->commandListAfterBarriers(worker);
    }
    if (drawBufferViews != nullptr && shaderLibrary != nullptr) {
        drawBufferViews->record(list, *shaderLibrary, workload);
    }
    if (worldPass != nullptr && shaderLibrary != nullptr) {
        worldPass->record(list, *shaderLibrary, workload);
    }
    uploader->commandListAfterBarriers(worker);
    // Keeps the uploaders for waitForUploaders. The pointers are borrowed, so the uploaders must
    // outlive that call.
    this->waitList = waitList;
    if (!tileCopyBarriers.empty()) {
        list->barriers(strov::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, tileCopyBarriers.data(),
                       uint32_t(tileCopyBarriers.size()));
    }
}

// Blocks until this renderer's uploader and those given to the last uploadBuffers are done. Before
// the first uploadBuffers the list is empty and just the own uploader is waited for.
void FramebufferRenderer::waitForUploaders() {
    uploader->wait();
    for (BufferUploader *other : waitList) {
        other->wait();
    }
}

// The new count reaches the device with the next submitInstances, which uploads frameParams_.
void FramebufferRenderer::advanceFrame() { frameParams_.frameCount++; }

// Binds the image set at index 1 and the TMEM set at index 2. Without paging there is one pair of
// sets and the page number is merely remembered. If no set exists, the bindings stay as they are.
void FramebufferRenderer::setTextureSets(strov::RenderCommandList *list, uint32_t page) {
    strov::RenderDescriptorSet *set = nullptr;
    strov::RenderDescriptorSet *tmems = nullptr;
    if (paged) {
        if (page < pageCount_ && pages[page].set != nullptr) {
            set = pages[page].set->descriptorSet.get();
            tmems = pages[page].tmemSet->descriptorSet.get();
        }
    } else if (textureSet != nullptr) {
        set = textureSet->descriptorSet.get();
        tmems = tmemSet->descriptorSet.get();
    }
    if (set != nullptr) {
        list->setGraphicsDescriptorSet(set, 1);
        list->setGraphicsDescriptorSet(tmems, 2);
    }
    boundPage = page;
}

// Binds everything a raster draw shares with its neighbours: layout, the sets 0 to 3 and the
// viewport. It runs at the start of an instance list and again after a vertex test, whose dispatch
// switches to a compute layout and pipeline.
void FramebufferRenderer::setGraphicsState(strov::RenderCommandList *list, FramebufferPass &pass, bool depthDetached,
                                           uint32_t page) {
    list->setGraphicsPipelineLayout(rasterLayout);
    if (commonSet != nullptr) {
        list->setGraphicsDescriptorSet(commonSet->descriptorSet.get(), 0);
    }
    setTextureSets(list, page);
    // Set A goes with the read-only depth framebuffer and set B with the normal one. The choice
    // must match the framebuffer currently set, which is why the flag is passed in.
    FramebufferRendererDescriptorFramebufferSet *framebufferSet =
        depthDetached ? pass.framebufferSetA.get() : pass.framebufferSetB.get();
    if (framebufferSet != nullptr) {
        list->setGraphicsDescriptorSet(framebufferSet->descriptorSet.get(), 3);
    }
    list->setViewports(&pass.viewport, 1);
}

// Moves depth from being written to being read, so that programs can sample it while the pass goes
// on. It needs a depth target and a read-only framebuffer; lacking either, it does nothing and the
// flag stays false. A caller that depends on reading depth must check the flag afterwards.
void FramebufferRenderer::detachDepth(strov::RenderCommandList *list, FramebufferPass &pass, bool &depthDetached) {
    if (depthDetached || pass.targets.depthTarget == nullptr || pass.targets.readOnlyDepthFramebuffer == nullptr) {
        return;
    }
    textureBarrier(list, pass.targets.depthTarget->texture.get(), strov::RenderTextureLayout::DEPTH_READ);
    list->setFramebuffer(pass.targets.readOnlyDepthFramebuffer);
    if (pass.targets.colorTarget != nullptr && pass.framebufferSetA != nullptr && rasterLayout != nullptr) {
        list->setGraphicsDescriptorSet(pass.framebufferSetA->descriptorSet.get(), 3);
    }
    depthDetached = true;
}

// Undoes detachDepth: depth becomes writable again, and the normal framebuffer and set B come
// back. It returns at once when depth is already attached, so callers need not check first.
void FramebufferRenderer::attachDepth(strov::RenderCommandList *list, FramebufferPass &pass, bool &depthDetached) {
    if (!depthDetached) {
        return;
    }
    if (pass.targets.depthTarget != nullptr) {
        textureBarrier(list, pass.targets.depthTarget->texture.get(), strov::RenderTextureLayout::DEPTH_WRITE);
    }
    list->setFramebuffer(pass.targets.framebuffer);
    if (pass.targets.colorTarget != nullptr && pass.framebufferSetB != nullptr && rasterLayout != nullptr) {
        list->setGraphicsDescriptorSet(pass.framebufferSetB->descriptorSet.get(), 3);
    }
    depthDetached = false;
}

// Records the complete pass and not just its barriers: the transitions, the framebuffer and then
// the instance lists in replay order. A pass without a framebuffer, or an index past the frame's
// passes, records nothing.
void FramebufferRenderer::targetBarriers(strov::RenderCommandList *list, uint32_t passIndex) {
    if (passIndex >= passCount_) {
        return;
    }
    FramebufferPass &pass = *passes[passIndex];
    if (pass.targets.framebuffer == nullptr) {
        return;
    }
    std::vector<strov::RenderTextureBarrier> barriers;
    // These are the tile copies assignPages found in this pass's draws. An earlier pass may have
    // left one in another layout, so they are made readable again here.
    for (strov::RenderTexture *texture : pass.sampledTextures) {
        barriers.push_back({texture, strov::RenderTextureLayout::SHADER_READ});
    }
    if (pass.targets.colorTarget != nullptr && pass.targets.colorTarget->texture != nullptr) {
        barriers.push_back({pass.targets.colorTarget->texture.get(), strov::RenderTextureLayout::COLOR_WRITE});
    }
    if (pass.targets.depthTarget != nullptr && pass.targets.depthTarget->texture != nullptr) {
        barriers.push_back({pass.targets.depthTarget->texture.get(), strov::RenderTextureLayout::DEPTH_WRITE});
    }
    if (!barriers.empty()) {
        list->barriers(strov::RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, barriers.data(),
                       uint32_t(barriers.size()));
    }
    list->setFramebuffer(pass.targets.framebuffer);
    bool depthDetached = false;
    for (uint32_t order : pass.replayOrder) {
        // A list may end with depth detached, for example after a decal. The next list starts from
        // the attached state, which is also the framebuffer it was planned for.
        if (depthDetached) {
            attachDepth(list, pass, depthDetached);
        }
        recordInstances(list, pass, pass.indexLists[order], depthDetached);
    }
}

// Replays one list of instances and skips state that is already set. Draws need a colour target
// and the raster layout, while clears and vertex tests also work in a depth-only pass.
// depthDetached is shared with the caller, so a change made here carries over to the next list.
void FramebufferRenderer::recordInstances(strov::RenderCommandList *list, FramebufferPass &pass,
                                          const std::vector<uint32_t> &indices, bool &depthDetached) {
    const bool hasColor = pass.targets.colorTarget != nullptr;
    const bool raster = hasColor && rasterLayout != nullptr;
    // Binding the first draw's page together with the other state saves a second set change when
    // that draw comes up. A list without draws uses page 0.
    uint32_t firstPage = 0;
    for (uint32_t index : indices) {
        if (isDraw(instances_[index].kind) && index < instancePages.size()) {
            firstPage = instancePages[index];
            break;
        }
    }
    if (raster) {
        setGraphicsState(list, pass, depthDetached, firstPage);
    }
    // Nothing is assumed about state left by an earlier list. Empty is not a draw kind, so the
    // first draw binds its vertex buffers, and the cleared scissor and pipeline are set again too.
    lastDrawKind = RenderInstance::Empty;
    lastDrawFlags = 0;
    scissorSet = false;
    lastPipeline = nullptr;
    const uint32_t targetWidth = pass.targets.framebuffer != nullptr ? pass.targets.framebuffer->getWidth() : 0;
    const uint32_t targetHeight = pass.targets.framebuffer != nullptr ? pass.targets.framebuffer->getHeight() : 0;

    for (uint32_t index : indices) {
        const RenderInstance &instance = instances_[index];
        switch (instance.kind) {
        case RenderInstance::IndexedDraw:
        case RenderInstance::TriangleDraw:
        case RenderInstance::RectangleDraw: {
            // Draws need the raster state a depth-only pass does not bind.
            // The scissor stays inside the target, where the device wants it.
            strov::RenderRect s = instance.scissor;
            // On a target 640 wide, a scissor from -8 to 700 becomes 0 to 640. One that lies
            // outside, from 700 to 720, becomes 700 to 640, which emptyRect reports as empty, so
            // the draw is skipped.
            s.left = std::max(s.left, 0);
            s.top = std::max(s.top, 0);
            s.right = std::min(s.right, int32_t(targetWidth));
            s.bottom = std::min(s.bottom, int32_t(targetHeight));
            if (!raster || instance.pipeline == nullptr || instance.triangleCount == 0 || emptyRect(s)) {
                break;
            }
            const bool indexed = instance.kind == RenderInstance::IndexedDraw;
            const bool fromTest = (instance.flags & RenderInstance::FromTestIndices) != 0;
            const strov::RenderVertexBufferView *views = indexed ? rspViews : rdpViews;
            if (views[0].buffer.ref == nullptr || views[1].buffer.ref == nullptr || views[2].buffer.ref == nullptr) {
                break;
            }
            const strov::RenderIndexBufferView &indexView = fromTest ? testIndexView : faceIndexView;
            if (indexed && indexView.buffer.ref == nullptr) {
                break;
            }
            // Whatever the display list claims, a draw reads only what its
            // buffers hold.
            const uint64_t last = uint64_t(instance.first) + uint64_t(instance.triangleCount) * 3;
            // With first 300 and 100 triangles, last is 300 + 300 = 600. An indexed draw then
            // needs 600 * 4 = 2400 bytes of indices; the others need 600 strides in each of the
            // three vertex streams. The products are made in 64 bits so that large counts cannot
            // wrap and pass the test.
            if (indexed ? last * 4 > indexView.size
                        : (last * inputSlots[0].stride > views[0].size || last * inputSlots[1].stride > views[1].size ||
                           last * inputSlots[2].stride > views[2].size)) {
                break;
            }
            // Draws were packed into pages in this same order, so the page seldom changes from one
            // draw to the next and the sets are switched only when it does.
            if (paged && index < instancePages.size() && instancePages[index] != boundPage) {
                setTextureSets(list, instancePages[index]);
            }
            // Indexed draws use other vertex views than triangles and rectangles, and their index
            // buffer depends on whether the indices come from a vertex test. Either change calls
            // for new bindings. For draws without indices the flag has no effect and is not
            // compared.
            if (instance.kind != lastDrawKind ||
                (indexed && (instance.flags & RenderInstance::FromTestIndices) != lastDrawFlags)) {
                list->setVertexBuffers(0, views, 3, inputSlots);
                if (indexed) {
                    list->setIndexBuffer(&indexView);
                }
                lastDrawKind = instance.kind;
                lastDrawFlags = instance.flags & RenderInstance::FromTestIndices;
            }
            const uint32_t omL = instance.shaderKey.omL;
            // Both bits 10 and 11 must be set: 0xC00 gives 3 and detaches depth, while 0x400 gives
            // 1 and does not. Otherwise bit 5, as in 0x20, attaches it. A draw with neither leaves
            // depth as the previous draw had it, which avoids needless framebuffer changes.
            if (((omL >> 10) & 3u) == 3u) {
                // A decal reads the depth it is drawn over.
                detachDepth(list, pass, depthDetached);
            } else if ((omL & (1u << 5)) != 0) {
                attachDepth(list, pass, depthDetached);
            }
            // The clamped rectangle is compared, so two scissors that differ just outside the
            // target count as the same.
            if (!scissorSet || s.left != lastScissor.left || s.top != lastScissor.top || s.right != lastScissor.right ||
                s.bottom != lastScissor.bottom) {
                list->setScissors(&s, 1);
                lastScissor = s;
                scissorSet = true;
            }
            if (instance.pipeline != lastPipeline) {
                list->setPipeline(instance.pipeline);
                lastPipeline = instance.pipeline;
            }
            RasterParams params;
            params.renderIndex = index;
            params.screenScale = instance.screenScale;
            params.screenOffset = instance.screenOffset;
            if (instance.kind != RenderInstance::RectangleDraw) {
                // The instance's scale and offset apply in device
                // coordinates (y up); triangles are taken there from pixels
                // first.
                const float2 scale = instance.screenScale, offset = instance.screenOffset;
                // A pixel p maps to p * pixelScale.x - 1 across and 1 - p * pixelScale.y down, and
                // the instance's scale and offset are folded into that. With a pixelScale.x of
                // 0.00625, scale 1 and offset 0, the values are 0.00625 and -1: pixel 0 lands at
                // -1, 160 at 0 and 320 at 1. The negative sign flips y.
                params.screenScale = {scale.x * pass.pixelScale.x, -scale.y * pass.pixelScale.y};
                params.screenOffset = {offset.x - scale.x, offset.y + scale.y};
            }
            params.callRecordCount = callRecordCount;
            params.tileRecordCount = tileRecordCount;
            list->setGraphicsPushConstants(0, &params, 0, sizeof(params));
            auto draw = [&] {
                if (indexed) {
                    list->drawIndexedInstanced(instance.triangleCount * 3, 1, instance.first, 0, 0);
                } else {
                    list->drawInstanced(instance.triangleCount * 3, 1, instance.first, 0);
                }
            };
            draw();
            // Noise is added by drawing the same geometry again with other pipelines over the
            // first result. The push constants and buffers are still in place, so the pipeline is
            // the only change. The negative variant takes one extra draw, the other takes two, in
            // this order.
            if ((instance.flags & RenderInstance::PostBlendNoise) != 0) {
                auto again = [&](strov::RenderPipeline *pipeline) {
                    if (pipeline != nullptr) {
                        list->setPipeline(pipeline);
                        draw();
                    }
                };
                if ((instance.flags & RenderInstance::PostBlendNoiseNegative) != 0) {
                    again(postBlendC);
                } else {
                    again(postBlendA);
                    again(postBlendB);
                }
                // The extra draws replaced the pipeline, so the next draw has to set its own even
                // if it equals this instance's.
                lastPipeline = nullptr;
            }
            break;
        }
        case RenderInstance::Clear: {
            strov::RenderRect rect = instance.clearRect;
            // This is decided before clamping: only a rectangle that matches the target exactly
            // clears without a rectangle. A larger one is clamped and passed along, which covers
            // the same area.
            const bool whole = rect.left == 0 && rect.top == 0 && rect.right == int32_t(targetWidth) &&
                               rect.bottom == int32_t(targetHeight);
            rect.left = std::max(rect.left, 0);
            rect.top = std::max(rect.top, 0);
            rect.right = std::min(rect.right, int32_t(targetWidth));
            rect.bottom = std::min(rect.bottom, int32_t(targetHeight));
            if (!whole && emptyRect(rect)) {
                break;
            }
            // A pass with a colour target clears colour, and depth is cleared in passes that have
            // no colour target.
            if (hasColor) {
                const strov::RenderColor color = {instance.clearColor[0], instance.clearColor[1], instance.clearColor[2],
                                                  instance.clearColor[3]};
                list->clearColor(0, color, whole ? nullptr : &rect, whole ? 0 : 1);
            } else {
                // A read-only depth attachment cannot be cleared.
                attachDepth(list, pass, depthDetached);
                list->clearDepth(true, false, instance.clearDepth, 0, whole ? nullptr : &rect, whole ? 0 : 1);
            }
            break;
        }
        case RenderInstance::VertexTest: {
            RenderTarget *depth = pass.targets.depthTarget;
            strov::RenderBuffer *filtered = const_cast<strov::RenderBuffer *>(testIndexBuffer);
            if (shaderLibrary == nullptr || vertexTestSet == nullptr || depth == nullptr || filtered == nullptr ||
                pass.framebufferSetA == nullptr) {
                break;
            }
            detachDepth(list, pass, depthDetached);
            // Without a read-only framebuffer depth could not be made readable, and the test
            // program would have no depth to sample. The test is then left out.
            if (!depthDetached) {
                break;
            }
            // The sample count comes from the colour target when there is one and from depth
            // otherwise. A count of 0 or 1 selects the single-sample program, 2 or more the
            // multisample one.
            const RenderTarget *sampled = pass.targets.colorTarget != nullptr ? pass.targets.colorTarget : depth;
            // The single-sample program below two samples per pixel.
            const FixedPipeline &test = sampled->multisampling.sampleCount < 2 ? shaderLibrary->rspVertexTestZ
                                                                                : shaderLibrary->rspVertexTestZMS;
            // The program writes the filtered indices that later draws marked FromTestIndices
            // fetch. The buffer must be writable before the dispatch and readable by the graphics
            // stages after it; without the second barrier those draws could read indices that are
            // not finished.
            const strov::RenderBufferBarrier toWrite = {filtered, strov::RenderBufferAccess::WRITE};
            list->barriers(strov::RenderBarrierStage::COMPUTE, &toWrite, 1, nullptr, 0);
            list->setPipeline(test.pipeline.get());
            list->setComputePipelineLayout(test.pipelineLayout.get());
            list->setComputePushConstants(0, &instance.vertexTest, 0, sizeof(instance.vertexTest));
            list->setComputeDescriptorSet(vertexTestSet->descriptorSet.get(), 0);
            list->setComputeDescriptorSet(pass.framebufferSetA->descriptorSet.get(), 1);
            list->dispatch(1, 1, 1);
            const strov::RenderBufferBarrier toRead = {filtered, strov::RenderBufferAccess::READ};
            list->barriers(strov::RenderBarrierStage::GRAPHICS, &toRead, 1, nullptr, 0);
            if (raster) {
                // Brings back the raster layout, the sets and the viewport, with the page that was
                // bound before the test. Depth is still detached here, so the set for reading it
                // is chosen.
                setGraphicsState(list, pass, depthDetached, boundPage == NoSlot ? 0 : boundPage);
            }
            // The scissor and pipeline are forgotten so that the next draw sets them again. The
            // record of the vertex and index buffers is kept, as the test binds none of them.
            scissorSet = false;
            lastPipeline = nullptr;
            break;
        }
        default:
            break;
        }
    }
    // Targets are marked without checking whether an instance actually recorded something, so a
    // list whose draws were all skipped marks them as well.
    if (pass.targets.colorTarget != nullptr) {
        pass.targets.colorTarget->markNeedsResolve();
    }
    if (pass.targets.depthTarget != nullptr) {
        pass.targets.depthTarget->markNeedsResolve();
    }
}

} // namespace Tarq
