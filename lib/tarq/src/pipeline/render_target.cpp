/*
 * Keeps the colour and depth images that the renderer draws into, converts and copies between
 * them, and prepares them for display. RenderTargetManager finds or creates a target by key, and
 * resize gives it textures; views, framebuffers and descriptor sets are mostly made on first use
 * and dropped with the textures. Drawing sets needsResolve, which resolve and downsample honour
 * before the image is read. RenderFramebufferManager caches framebuffers over pairs of targets and
 * uses texture generations to notice replaced textures, while RenderTargetPool recycles the
 * textures used for uploads from RAM. GPU work goes into the worker's command list, which must be
 * open.
 */
#include "tarq/render_target.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <xxhash.h>

#include "tarq/render_worker.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace {

constexpr uint32_t MaxDimension = MaxTargetDimension;

// Shared by all targets, so no two texture setups get the same number, not even when a new target
// lands at a freed one's address. The first value handed out is 1, which leaves 0 for a missing
// target.
std::atomic<uint64_t> textureGenerations{0};

// Hands out one list for each thread, emptied on every call, to avoid an allocation for each copy.
// The reference is good until the next call on the same thread, so barriers must be recorded
// before another function asks for the list.
std::vector<strov::RenderTextureBarrier> &barrierScratch() {
    thread_local std::vector<strov::RenderTextureBarrier> barriers;
    barriers.clear();
    return barriers;
}

void recordBarriers(strov::RenderCommandList *list, uint32_t stages, const std::vector<strov::RenderTextureBarrier> &barriers) {
    list->barriers(stages, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
}

std::unique_ptr<strov::RenderTextureView> wholeView(strov::RenderTexture *texture, strov::RenderFormat format) {
    strov::RenderTextureViewDesc desc;
    desc.format = format;
    desc.dimension = strov::RenderTextureViewDimension::TEXTURE_2D;
    return texture->createTextureView(desc);
}

// Either attachment may be null: without a colour the description keeps no colour attachments. The
// description points at a local array, which lives until createFramebuffer returns.
std::unique_ptr<strov::RenderFramebuffer> makeFramebufferOver(strov::RenderDevice *device, const strov::RenderTexture *color,
                                                               const strov::RenderTexture *depth, bool depthReadOnly) {
    strov::RenderFramebufferDesc desc;
    const strov::RenderTexture *colors[] = {color};
    if (color != nullptr) {
        desc.colorAttachments = colors;
        desc.colorAttachmentsCount = 1;
    }
    desc.depthAttachment = depth;
    desc.depthAttachmentReadOnly = depthReadOnly;
    return device->createFramebuffer(desc);
}

void setViewportAndScissor(strov::RenderCommandList *list, float x, float y, float width, float height) {
    const strov::RenderViewport viewport = {x, y, width, height, 0.0f, 1.0f};
    // The scissor is rounded outwards so that it does not cut off partly covered edge pixels: x
    // 10.5 with width 20.25 ends at 30.75 and gives a scissor from 10 to 31.
    const strov::RenderRect scissor = {int32_t(std::floor(x)), int32_t(std::floor(y)), int32_t(std::ceil(x + width)),
                                       int32_t(std::ceil(y + height))};
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);
}

// This and the structs below are copied byte for byte into push constants, so order, types and
// sizes have to agree with the shaders that read them.
struct TextureCopyCB {
    float uvScroll[2];
    float uvScale[2];
};

struct RenderTargetCopyCB {
    // A 32-bit integer rather than a bool, so that the field fills a whole shader word.
    uint32_t usesHDR;
};

struct FbChangesDrawCommonCB {
    uint32_t resolution[2];
};

struct BoxFilterCB {
    int32_t resolution[2];
    int32_t resolutionScale[2];
    int32_t misalignment[2];
};

} // namespace

// Sizes

uint32_t scaledDimension(double value) {
    const double rounded = std::round(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends at 1
    // along with zero and negative values.
    if (!(rounded >= 2.0)) {
        return 1;
    }
    return rounded > double(MaxTargetDimension) ? MaxTargetDimension : uint32_t(rounded);
}

// Gives the texture size and how far a centred image is off the pixel grid. `half` is half the
// width gained or lost against a uniform scale of scale.y, and the misalignment is what must be
// added to it to reach a multiple of the rounded scale.y. Width 320 at scale 4 by 3: 1280 against
// 960, half is 160, the grid is 3, 160 % 3 is 1, so the misalignment is 2, and 162 divides by 3.
void computeScaledSize(uint32_t width, uint32_t height, const ResolutionScale &scale, uint32_t &outWidth,
                       uint32_t &outHeight, int32_t &outMisalignment) {
    outWidth = scaledDimension(double(width) * scale.x);
    outHeight = scaledDimension(double(height) * scale.y);
    const uint32_t base = scaledDimension(double(width) * scale.y);
    const uint32_t half = (outWidth > base ? outWidth - base : base - outWidth) / 2;
    const double g = std::round(double(scale.y));
    // At least 1, because it is used as a divisor below.
    const uint32_t grid = g >= 2.0 ? uint32_t(std::min(g, double(MaxDimension))) : 1;
    // The outer remainder turns a full grid step into 0 when `half` is already aligned.
    outMisalignment = int32_t((grid - half % grid) % grid);
}

// Adjusts only the horizontal scale, so that the scaled width is an even number of pixels: a width
// of 321 at scale 1 becomes 322, a scale of about 1.003. A width of zero returns the scale
// unchanged, as there is nothing to divide by.
ResolutionScale evenWidthScale(uint32_t width, const ResolutionScale &scale) {
    ResolutionScale even = scale;
    if (width == 0) {
        return even;
    }
    const uint32_t b = scaledDimension(double(width) * scale.x);
    even.x = float(double(b + (b & 1)) / double(width));
    return even;
}

// Keys

uint64_t RenderTargetKey::hash() const {
    // The raw bytes are hashed, so padding or a new field would enter the hash unnoticed; the
    // assertion makes a change of layout fail to compile.
    static_assert(sizeof(RenderTargetKey) == 16);
    return XXH3_64bits(this, sizeof(*this));
}

size_t RenderFramebufferKeyHash::operator()(const RenderFramebufferKey &key) const {
    static_assert(sizeof(RenderFramebufferKey) == 32);
    return size_t(XXH3_64bits(&key, sizeof(key)));
}

// RenderTarget

RenderTarget::RenderTarget(uint32_t address, uint32_t usage, const strov::RenderMultisampling &multisampling, bool usesHDR)
    : multisampling(multisampling), address(address), usage(usage), usesHDR(usesHDR) {}

RenderTarget::~RenderTarget() { releaseTextures(); }

strov::RenderFormat RenderTarget::colorBufferFormat(bool hdr) { return Tarq::colorBufferFormat(hdr); }

// Also used before a resize, so commands that still refer to these objects must have finished on
// the GPU.
void RenderTarget::releaseTextures() {
    // Sets and framebuffers refer to the textures and views: they go first.
    copySourceSet.reset();
    tileCopySourceSet.reset();
    resolveSourceSet.reset();
    downsampleSet.reset();
    readbackSet.reset();
    framebuffer.reset();
    resolvedFramebuffer.reset();
    textureView.reset();
    resolvedTextureView.reset();
    texture.reset();
    resolvedTexture.reset();
    downsampledTexture.reset();
    dummyTexture.reset();
}

// Targets only grow, each side on its own: 640x480 asked for 320x600 becomes 640x600. True means
// that the textures were replaced, so their content is gone and framebuffers made over them
// elsewhere are out of date.
bool RenderTarget::resize(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    if (width >= newWidth && height >= newHeight) {
        return false;
    }
    const uint32_t w = std::max(newWidth, width);
    const uint32_t h = std::max(newHeight, height);
    if (usage == DepthUsage) {
        setupDepth(worker, w, h);
    } else {
        setupColor(worker, w, h);
    }
    return true;
}

void RenderTarget::setupDepth(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    // Zero matches no multiplier, since downsample uses at least 1, so the next downsample builds
    // its texture anew.
    downsampledMultiplier = 0;
    format = depthBufferFormat();
    strov::RenderClearValue clear;
    clear.format = format;
    // The same depth that clearDepthTarget clears to; a clear is cheapest when it uses the value
    // the texture was created with.
    clear.depth = 1.0f;
    clear.stencil = 0;
    strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(width, height, 1, format, strov::RenderTextureFlag::DEPTH_TARGET);
    desc.multisampling = multisampling;
    desc.optimizedClearValue = &clear;
    desc.committed = true;
    texture = worker->device->createTexture(desc);
    textureView = wholeView(texture.get(), format);
    texture->setName("Render Target Depth #" + std::to_string(address));
    // Tells RenderFramebufferManager that framebuffers over the previous texture can no longer be
    // used.
    textureGeneration = ++textureGenerations;
}

void RenderTarget::setupColor(RenderWorker *worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    downsampledMultiplier = 0;
    format = colorBufferFormat(usesHDR);
    strov::RenderClearValue clear;
    clear.format = format;
    strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(width, height, 1, format, strov::RenderTextureFlag::RENDER_TARGET);
    desc.multisampling = multisampling;
    desc.optimizedClearValue = &clear;
    desc.committed = true;
    texture = worker->device->createTexture(desc);
    textureView = wholeView(texture.get(), format);
    texture->setName("Render Target Color #" + std::to_string(address));
    // Shaders that read a plain texture cannot sample the multisampled one, so a single-sample
    // twin of the same size and format receives the averaged image. Without multisampling there is
    // no twin, and the main texture takes its place.
    if (isMultisampled()) {
        strov::RenderTextureDesc resolvedDesc = desc;
        resolvedDesc.multisampling = strov::RenderMultisampling();
        resolvedTexture = worker->device->createTexture(resolvedDesc);
        resolvedTextureView = wholeView(resolvedTexture.get(), format);
        resolvedTexture->setName("Render Target Color Resolved #" + std::to_string(address));
    }
    textureGeneration = ++textureGenerations;
}

// Makes the colour attachment that goes with a depth target in its framebuffer. Size and sample
// count follow the depth texture, because attachments of one framebuffer have to agree on their
// samples.
void RenderTarget::setupDummy(RenderWorker *worker) {
    if (dummyTexture != nullptr) {
        return;
    }
    strov::RenderTextureDesc desc =
        strov::RenderTextureDesc::Texture2D(width, height, 1, colorBufferFormat(usesHDR), strov::RenderTextureFlag::RENDER_TARGET);
    desc.multisampling = multisampling;
    dummyTexture = worker->device->createTexture(desc);
    dummyTexture->setName("Render Target Dummy");
}

// Built on first use and kept until releaseTextures. The texture must exist by then; the callers
// in this class test for it first.
void RenderTarget::makeFramebuffer(RenderWorker *worker) {
    if (framebuffer != nullptr) {
        return;
    }
    if (usage == DepthUsage) {
        setupDummy(worker);
        framebuffer = makeFramebufferOver(worker->device, dummyTexture.get(), texture.get(), false);
    } else {
        framebuffer = makeFramebufferOver(worker->device, texture.get(), nullptr, false);
    }
}

// Fills `set` on first use with a view of this target's own texture, not the resolved one. It
// stays valid as long as the texture does, since releaseTextures drops both together.
SingleTextureDescriptorSet *RenderTarget::sourceSet(RenderWorker *worker, std::unique_ptr<SingleTextureDescriptorSet> &set) {
    if (set == nullptr) {
        set = std::make_unique<SingleTextureDescriptorSet>(worker->device);
        set->descriptorSet->setTexture(set->gInput, texture.get(), strov::RenderTextureLayout::SHADER_READ, textureView.get());
    }
    return set.get();
}

// Converts a rectangle between colour and depth by drawing it, in whichever direction the two
// usages call for. The rectangle is in target pixels and is the same on both sides, as no offset
// is passed to the shader.
void RenderTarget::copyFromTarget(RenderWorker *worker, RenderTarget *source, uint32_t x, uint32_t y, uint32_t w,
                                  uint32_t h, const ShaderLibrary *shaders) {
    if (texture == nullptr || source == nullptr || source->texture == nullptr) {
        return;
    }
    strov::RenderCommandList *list = worker->commandList.get();
    auto &barriers = barrierScratch();
    const FixedPipeline *program = nullptr;
    const bool multisampledSource = source->isMultisampled();
    if (usage != DepthUsage && source->usage == DepthUsage) {
        program = multisampledSource ? &shaders->depthToColorCopyMS : &shaders->depthToColorCopy;
        makeFramebuffer(worker);
        barriers.push_back({texture.get(), strov::RenderTextureLayout::COLOR_WRITE});
    } else if (usage == DepthUsage && source->usage != DepthUsage) {
        setupDummy(worker);
        program = multisampledSource ? &shaders->colorToDepthCopyMS : &shaders->colorToDepthCopy;
        makeFramebuffer(worker);
        barriers.push_back({texture.get(), strov::RenderTextureLayout::DEPTH_WRITE});
        // The dummy is bound as the colour attachment of this framebuffer, so it needs the
        // matching layout although its content is not used.
        barriers.push_back({dummyTexture.get(), strov::RenderTextureLayout::COLOR_WRITE});
    } else {
        // Only the two conversions have a pass.
        return;
    }
    // The set belongs to the source, whose texture it reads, so repeated copies from one source
    // share it and it disappears when that source is resized.
    if (source->copySourceSet == nullptr) {
        source->copySourceSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        source->copySourceSet->descriptorSet->setTexture(source->copySourceSet->gInput, source->texture.get(),
                                                         strov::RenderTextureLayout::SHADER_READ, source->textureView.get());
    }
    barriers.push_back({source->texture.get(), strov::RenderTextureLayout::SHADER_READ});
    recordBarriers(list, strov::RenderBarrierStage::GRAPHICS, barriers);
    list->setFramebuffer(framebuffer.get());
    setViewportAndScissor(list, float(x), float(y), float(w), float(h));
    list->setPipeline(program->pipeline.get());
    list->setGraphicsPipelineLayout(program->pipelineLayout.get());
    list->setGraphicsDescriptorSet(source->copySourceSet->descriptorSet.get(), 0);
    const RenderTargetCopyCB constants = {usesHDR ? 1u : 0u};
    list->setGraphicsPushConstants(0, &constants);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    // Three vertices without a vertex buffer: the vertex shader makes one triangle by itself, and
    // the viewport and scissor confine it to the rectangle.
    list->drawInstanced(3, 1, 0, 0);
    needsResolve = true;
}

// Copies the overlapping top left part of the source, averaging its samples where it has several.
// With hardware support for resolving a region this is one command; otherwise the image is drawn.
void RenderTarget::blitFromTarget(RenderWorker *worker, RenderTarget *source, const ShaderLibrary *shaders) {
    if (texture == nullptr || source == nullptr || source->texture == nullptr) {
        return;
    }
    strov::RenderCommandList *list = worker->commandList.get();
    const uint32_t w = std::min(width, source->width);
    const uint32_t h = std::min(height, source->height);
    auto &barriers = barrierScratch();
    if (shaders->usesHardwareResolve && worker->device->getCapabilities().resolveTextureRegion) {
        barriers.push_back({source->texture.get(), strov::RenderTextureLayout::RESOLVE_SOURCE});
        barriers.push_back({texture.get(), strov::RenderTextureLayout::RESOLVE_DEST});
        recordBarriers(list, strov::RenderBarrierStage::COPY, barriers);
        const strov::RenderRect rect = {0, 0, int32_t(w), int32_t(h)};
        list->resolveTextureRegion(texture.get(), 0, 0, source->texture.get(), &rect);
    } else {
        barriers.push_back({source->texture.get(), strov::RenderTextureLayout::SHADER_READ});
        // Has to name the texture drawTexture will pick, which prefers the resolved one.
        barriers.push_back({resolvedTexture != nullptr ? resolvedTexture.get() : texture.get(),
                            strov::RenderTextureLayout::COLOR_WRITE});
        recordBarriers(list, strov::RenderBarrierStage::GRAPHICS, barriers);
        SingleTextureDescriptorSet *set = source->sourceSet(worker, source->resolveSourceSet);
        drawTexture(worker, set, source->isMultisampled(), 0, 0, w, h, shaders);
    }
    // The pixels now follow the source's scale and alignment, so these values have to travel with
    // them for later copies and downsampling to place the picture correctly.
    resolutionScale = source->resolutionScale;
    downsampleMultiplier = source->downsampleMultiplier;
    horizontalMisalignment = source->horizontalMisalignment;
    boxFilterMisalignment = source->boxFilterMisalignment;
}

// Draws a source into the resolved texture, or into the main one when there is no resolved
// texture. It records no barriers, so the caller must already have put both textures into the
// right layouts.
void RenderTarget::drawTexture(RenderWorker *worker, SingleTextureDescriptorSet *set, bool multisampledSource, uint32_t x,
                               uint32_t y, uint32_t w, uint32_t h, const ShaderLibrary *shaders) {
    strov::RenderCommandList *list = worker->commandList.get();
    if (resolvedTexture != nullptr) {
        if (resolvedFramebuffer == nullptr) {
            resolvedFramebuffer = makeFramebufferOver(worker->device, resolvedTexture.get(), nullptr, false);
        }
        list->setFramebuffer(resolvedFramebuffer.get());
    } else {
        makeFramebuffer(worker);
        list->setFramebuffer(framebuffer.get());
    }
    // The plain copy cannot read a multisampled texture; the resolving copy
    // averages its samples.
    const FixedPipeline &program = multisampledSource ? shaders->textureCopyResolve : shaders->textureCopy;
    setViewportAndScissor(list, float(x), float(y), float(w), float(h));
    list->setPipeline(program.pipeline.get());
    list->setGraphicsPipelineLayout(program.pipelineLayout.get());
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->setGraphicsDescriptorSet(set->descriptorSet.get(), 0);
    const TextureCopyCB constants = {{float(x), float(y)}, {float(w), float(h)}};
    list->setGraphicsPushConstants(0, &constants);
    list->drawInstanced(3, 1, 0, 0);
}

// Draws pixels uploaded from RAM into the target at its current scale. w, h and rowOffset are in
// unscaled image pixels, so resolutionScale has to be right before the call.
void RenderTarget::copyFromRAM(RenderWorker *worker, RenderTargetPoolEntry *entry, uint32_t w, uint32_t h,
                               uint32_t rowOffset, const ShaderLibrary *shaders) {
    if (texture == nullptr || entry == nullptr || entry->drawSet == nullptr) {
        return;
    }
    strov::RenderCommandList *list = worker->commandList.get();
    auto &barriers = barrierScratch();
    const FixedPipeline *program;
    if (usage == DepthUsage) {
        setupDummy(worker);
        program = &shaders->fbChangesDrawDepth;
        makeFramebuffer(worker);
        barriers.push_back({texture.get(), strov::RenderTextureLayout::DEPTH_WRITE});
        barriers.push_back({dummyTexture.get(), strov::RenderTextureLayout::COLOR_WRITE});
    } else {
        program = &shaders->fbChangesDrawColor;
        makeFramebuffer(worker);
        barriers.push_back({texture.get(), strov::RenderTextureLayout::COLOR_WRITE});
    }
    if (entry->texture != nullptr) {
        barriers.push_back({entry->texture.get(), strov::RenderTextureLayout::SHADER_READ});
    }
    // The change mask is bound next to the image in the same set, so it needs a readable layout as
    // well.
    if (entry->changeMask != nullptr) {
        barriers.push_back({entry->changeMask.get(), strov::RenderTextureLayout::SHADER_READ});
    }
    recordBarriers(list, strov::RenderBarrierStage::GRAPHICS, barriers);

    // A non-uniform scale keeps the image's aspect, centred in the longer
    // direction.
    const float sx = resolutionScale.x, sy = resolutionScale.y;
    float x, y, rw, rh;
    // At scale 4 by 3, an image of 320x240 is drawn 960x720 with x at 160, in the middle of a
    // target 1280 wide. At 2 by 3 it is drawn 640x480 and moved down by 120. Equal scales take the
    // second branch with no shift.
    if (sx > sy) {
        x = float(w) * (sx - sy) / 2.0f;
        y = float(rowOffset) * sy;
        rw = float(w) * sy;
        rh = float(h) * sy;
    } else {
        x = 0.0f;
        y = float(rowOffset) * sy + float(h) * (sy - sx) / 2.0f;
        rw = float(w) * sx;
        rh = float(h) * sx;
    }
    list->setFramebuffer(framebuffer.get());
    setViewportAndScissor(list, x, y, rw, rh);
    list->setPipeline(program->pipeline.get());
    list->setGraphicsPipelineLayout(program->pipelineLayout.get());
    // The unscaled size is passed on, while the viewport alone carries the scale.
    const FbChangesDrawCommonCB constants = {{w, h}};
    list->setGraphicsPushConstants(0, &constants);
    list->setGraphicsDescriptorSet(entry->drawSet->descriptorSet.get(), 0);
    list->setVertexBuffers(0, nullptr, 0, nullptr);
    list->drawInstanced(3, 1, 0, 0);
    needsResolve = true;
}

void RenderTarget::clearColorTarget(RenderWorker *worker) {
    if (texture == nullptr) {
        return;
    }
    makeFramebuffer(worker);
    strov::RenderCommandList *list = worker->commandList.get();
    const strov::RenderTextureBarrier barrier = {texture.get(), strov::RenderTextureLayout::COLOR_WRITE};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list->setFramebuffer(framebuffer.get());
    // Opaque black, over the whole texture and not just the part in use.
    list->clearColor(0, {0.0f, 0.0f, 0.0f, 1.0f});
    needsResolve = true;
}

void RenderTarget::clearDepthTarget(RenderWorker *worker) {
    if (texture == nullptr) {
        return;
    }
    setupDummy(worker);
    makeFramebuffer(worker);
    strov::RenderCommandList *list = worker->commandList.get();
    const strov::RenderTextureBarrier barriers[] = {{texture.get(), strov::RenderTextureLayout::DEPTH_WRITE},
                                                     {dummyTexture.get(), strov::RenderTextureLayout::COLOR_WRITE}};
    list->barriers(strov::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
    list->setFramebuffer(framebuffer.get());
    list->clearDepth(true, false, 1.0f, 0);
    // Has no effect on a depth target as such: only setupColor makes a resolved texture, and
    // resolve returns early without one.
    needsResolve = true;
}

// Brings the single-sample copy up to date. Does nothing when the target has no such copy or was
// not drawn to since the last call, so callers may use it freely before each read.
void RenderTarget::resolve(RenderWorker *worker, const ShaderLibrary *shaders) {
    if (!needsResolve || resolvedTexture == nullptr) {
        return;
    }
    strov::RenderCommandList *list = worker->commandList.get();
    auto &barriers = barrierScratch();
    if (shaders->usesHardwareResolve) {
        barriers.push_back({texture.get(), strov::RenderTextureLayout::RESOLVE_SOURCE});
        barriers.push_back({resolvedTexture.get(), strov::RenderTextureLayout::RESOLVE_DEST});
        recordBarriers(list, strov::RenderBarrierStage::COPY, barriers);
        list->resolveTexture(resolvedTexture.get(), texture.get());
    } else {
        barriers.push_back({texture.get(), strov::RenderTextureLayout::SHADER_READ});
        barriers.push_back({resolvedTexture.get(), strov::RenderTextureLayout::COLOR_WRITE});
        recordBarriers(list, strov::RenderBarrierStage::GRAPHICS, barriers);
        // The barriers have to be recorded first, because drawTexture expects both textures in
        // their final layouts.
        drawTexture(worker, sourceSet(worker, resolveSourceSet), true, 0, 0, width, height, shaders);
    }
    needsResolve = false;
}

// Shrinks the image by a whole factor with a compute box filter. Output texture and descriptor set
// are kept between calls and rebuilt when the multiplier changes; a change of size drops them
// through releaseTextures.
void RenderTarget::downsample(RenderWorker *worker, const ShaderLibrary *shaders) {
    if (texture == nullptr) {
        return;
    }
    resolve(worker, shaders);
    const uint32_t m = std::max(downsampleMultiplier, 1u);
    if (downsampledMultiplier != m) {
        // The set refers to the texture, so it is let go first.
        downsampleSet.reset();
        downsampledTexture.reset();
        downsampledMultiplier = 0;
    }
    // Rounds down, but not to zero: a width of 1285 with a multiplier of 2 gives 642, and a target
    // narrower than the multiplier gives 1.
    const uint32_t outWidth = width < m ? 1 : width / m;
    const uint32_t outHeight = height < m ? 1 : height / m;
    if (downsampledTexture == nullptr) {
        strov::RenderTextureDesc desc = strov::RenderTextureDesc::Texture2D(
            outWidth, outHeight, 1, colorBufferFormat(usesHDR), strov::RenderTextureFlag::STORAGE | strov::RenderTextureFlag::UNORDERED_ACCESS);
        downsampledTexture = worker->device->createTexture(desc);
        downsampledTexture->setName("Render Target Downsampled");
        downsampledMultiplier = m;
    }
    if (downsampleSet == nullptr) {
        downsampleSet = std::make_unique<MisalignmentDescriptorSet>(worker->device);
        downsampleSet->descriptorSet->setTexture(downsampleSet->gInput, getResolvedTexture(),
                                                 strov::RenderTextureLayout::SHADER_READ, getResolvedTextureView());
        downsampleSet->descriptorSet->setTexture(downsampleSet->gOutput, downsampledTexture.get(),
                                                 strov::RenderTextureLayout::GENERAL);
    }
    strov::RenderCommandList *list = worker->commandList.get();
    const strov::RenderTextureBarrier barriers[] = {{getResolvedTexture(), strov::RenderTextureLayout::SHADER_READ},
                                                     {downsampledTexture.get(), strov::RenderTextureLayout::GENERAL}};
    list->barriers(strov::RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
    list->setPipeline(shaders->boxFilter.pipeline.get());
    list->setComputePipelineLayout(shaders->boxFilter.pipelineLayout.get());
    const BoxFilterCB constants = {{int32_t(width), int32_t(height)}, {int32_t(m), int32_t(m)}, {int32_t(boxFilterMisalignment), 0}};
    list->setComputePushConstants(0, &constants);
    list->setComputeDescriptorSet(downsampleSet->descriptorSet.get(), 0);
    // One group for each block of 8 by 8 output pixels, rounded up so that the edges are covered:
    // 642 pixels take 81 groups, which reach to 648.
    list->dispatch((outWidth + 7) >> 3, (outHeight + 7) >> 3, 1);
}

// The texture to sample for a single-sample image. For a multisampled target its content is
// current only after resolve.
strov::RenderTexture *RenderTarget::getResolvedTexture() const {
    return resolvedTexture != nullptr ? resolvedTexture.get() : texture.get();
}

strov::RenderTextureView *RenderTarget::getResolvedTextureView() const {
    return resolvedTexture != nullptr ? resolvedTextureView.get() : textureView.get();
}

// RenderTargetManager

RenderTarget *RenderTargetManager::get(const RenderTargetKey &key, bool skipOverrides) {
    if (!skipOverrides) {
        auto found = overrides.find(key);
        if (found != overrides.end()) {
            return found->second;
        }
    }
    std::unique_ptr<RenderTarget> &slot = targets[key];
    if (slot == nullptr) {
        slot = std::make_unique<RenderTarget>(key.address, key.usage, multisampling, usesHDR);
    }
    return slot.get();
}

// The override is a plain pointer and is not owned: the target must live until removeOverride or a
// replacement.
void RenderTargetManager::setOverride(const RenderTargetKey &key, RenderTarget *target) { overrides[key] = target; }

void RenderTargetManager::removeOverride(const RenderTargetKey &key) { overrides.erase(key); }

// Overrides stay registered, so one that points at a target owned here has to be removed before it
// is looked up again.
void RenderTargetManager::destroyAll() { targets.clear(); }

// RenderFramebufferManager

RenderFramebufferEntry *RenderFramebufferManager::get(const RenderFramebufferKey &key, RenderTarget *colorTarget,
                                                      RenderTarget *depthTarget) {
    RenderFramebufferEntry &entry = entries[key];
    const uint64_t colorGeneration = colorTarget != nullptr ? colorTarget->textureGeneration : 0;
    const uint64_t depthGeneration = depthTarget != nullptr ? depthTarget->textureGeneration : 0;
    const bool current = entry.framebuffer != nullptr && entry.colorTarget == colorTarget && entry.depthTarget == depthTarget &&
                         entry.colorGeneration == colorGeneration && entry.depthGeneration == depthGeneration;
    if (current) {
        return &entry;
    }
    // Made over other targets, or over textures a target has since
    // replaced: the old framebuffer would reach freed images.
    entry.readOnlyDepthFramebuffer.reset();
    entry.framebuffer.reset();
    entry.key = key;
    entry.colorTarget = colorTarget;
    entry.depthTarget = depthTarget;
    entry.colorGeneration = colorGeneration;
    entry.depthGeneration = depthGeneration;
    const strov::RenderTexture *color = colorTarget != nullptr ? colorTarget->texture.get() : nullptr;
    const strov::RenderTexture *depth = depthTarget != nullptr ? depthTarget->texture.get() : nullptr;
    entry.framebuffer = makeFramebufferOver(device, color, depth, false);
    // The second variant allows depth to be attached while it is only read. It exists only when
    // there is a depth texture, so users must expect null.
    if (depth != nullptr) {
        entry.readOnlyDepthFramebuffer = makeFramebufferOver(device, color, depth, true);
    }
    return &entry;
}

// Compares addresses without reading the target. Call it when a target goes away, so that no entry
// keeps a pointer to it.
void RenderFramebufferManager::destroyAllWithRenderTarget(const RenderTarget *target) {
    std::erase_if(entries, [&](const auto &item) {
        return item.second.colorTarget == target || item.second.depthTarget == target;
    });
}

// RenderTargetPool

uint64_t RenderTargetPoolEntry::byteSize() const {
    const uint64_t texelBytes = depth != 0 ? 4 : (usesHDR ? 8 : 4);
    // The change mask adds one byte per pixel.
    return uint64_t(width) * height * (texelBytes + 1);
}

// Hands out an idle entry of the right kind and size, or makes a new one. The entry stays reserved
// until release or releaseAll.
RenderTargetPoolEntry *RenderTargetPool::acquire(RenderWorker *worker, bool depth, uint32_t width, uint32_t height,
                                                 bool usesHDR) {
    // Sizes are rounded up to multiples of 32 so that similar requests can share entries: 240
    // becomes 256, and 0 becomes 32.
    const uint32_t w = (std::min(std::max(width, 1u), MaxDimension) + 31) & ~31u;
    const uint32_t h = (std::min(std::max(height, 1u), MaxDimension) + 31) & ~31u;
    const uint32_t depthFlag = depth ? 1 : 0;
    for (auto &[id, entry] : entries) {
        if (!entry.inUse && entry.depth == depthFlag && entry.width == w && entry.height == h &&
            (depth || entry.usesHDR == usesHDR)) {
            entry.inUse = true;
            entry.lastUsedFrame = frame;
            return &entry;
        }
    }

    RenderTargetPoolEntry candidate;
    candidate.depth = depthFlag;
    candidate.width = w;
    candidate.height = h;
    candidate.usesHDR = usesHDR;
    // Makes room before allocating, so that the idle entries and the new one together aim to stay
    // within MaxIdleBytes. An entry larger than the limit asks for 0 instead of wrapping the
    // subtraction.
    evictIdle(MaxIdleBytes > candidate.byteSize() ? MaxIdleBytes - candidate.byteSize() : 0);

    // Ids are counted upwards and not reused, so an id kept after its entry was evicted finds
    // nothing instead of someone else's entry.
    const uint64_t id = nextId++;
    RenderTargetPoolEntry &entry = entries[id];
    entry = std::move(candidate);
    entry.id = id;
    entry.inUse = true;
    entry.lastUsedFrame = frame;
    const uint32_t flags = strov::RenderTextureFlag::STORAGE | strov::RenderTextureFlag::UNORDERED_ACCESS;
    strov::RenderDevice *device = worker->device;
    entry.texture = device->createTexture(strov::RenderTextureDesc::Texture2D(
        w, h, 1, depth ? strov::RenderFormat::R32_FLOAT : RenderTarget::colorBufferFormat(usesHDR), flags));
    entry.changeMask = device->createTexture(strov::RenderTextureDesc::Texture2D(w, h, 1, strov::RenderFormat::R8_UINT, flags));
    entry.drawSet = std::make_unique<FbChangesDrawDescriptorSet>(device);
    // The same texture fills both the colour and the depth input, so one set serves both pipelines
    // of copyFromRAM.
    entry.drawSet->descriptorSet->setTexture(entry.drawSet->gColor, entry.texture.get(), strov::RenderTextureLayout::SHADER_READ);
    entry.drawSet->descriptorSet->setTexture(entry.drawSet->gDepth, entry.texture.get(), strov::RenderTextureLayout::SHADER_READ);
    entry.drawSet->descriptorSet->setTexture(entry.drawSet->gBoolean, entry.changeMask.get(), strov::RenderTextureLayout::SHADER_READ);
    entry.writeSet = std::make_unique<FbReadChangesDescriptorSet>(device);
    // The writing shader declares a colour and a depth output, and both have to be bound. A single
    // pixel stands in for the one this entry does not use.
    entry.unusedOutput = device->createTexture(strov::RenderTextureDesc::Texture2D(
        1, 1, 1, depth ? RenderTarget::colorBufferFormat(usesHDR) : strov::RenderFormat::R32_FLOAT, flags));
    strov::RenderTexture *color = depth ? entry.unusedOutput.get() : entry.texture.get();
    strov::RenderTexture *depthOutput = depth ? entry.texture.get() : entry.unusedOutput.get();
    entry.writeSet->descriptorSet->setTexture(entry.writeSet->gOutputChangeColor, color, strov::RenderTextureLayout::GENERAL);
    entry.writeSet->descriptorSet->setTexture(entry.writeSet->gOutputChangeDepth, depthOutput, strov::RenderTextureLayout::GENERAL);
    entry.writeSet->descriptorSet->setTexture(entry.writeSet->gOutputChangeBoolean, entry.changeMask.get(),
                                              strov::RenderTextureLayout::GENERAL);
    return &entry;
}

RenderTargetPoolEntry *RenderTargetPool::find(uint64_t id) {
    auto it = entries.find(id);
    return it != entries.end() ? &it->second : nullptr;
}

// An unknown id is ignored. An entry used in the current frame becomes available to acquire again,
// but evictIdle does not free it yet.
void RenderTargetPool::release(uint64_t id) {
    if (RenderTargetPoolEntry *entry = find(id)) {
        entry->inUse = false;
        evictIdle(MaxIdleBytes);
    }
}

// Starts a new frame with all entries idle. The GPU must be done with them, because moving `frame`
// on lifts the protection that evictIdle gives to entries just used.
void RenderTargetPool::releaseAll() {
    frame++;
    for (auto &[id, entry] : entries) {
        entry.inUse = false;
    }
    // Removes entries by age, whatever the total size; the call below then applies the size limit
    // to those that remain.
    std::erase_if(entries, [&](const auto &item) { return frame - item.second.lastUsedFrame > EvictionFrames; });
    evictIdle(MaxIdleBytes);
}

uint64_t RenderTargetPool::idleBytes() const {
    uint64_t bytes = 0;
    for (const auto &[id, entry] : entries) {
        if (!entry.inUse) {
            bytes += entry.byteSize();
        }
    }
    return bytes;
}

// Frees the idle entries used longest ago until the idle ones hold at most
// `keepBytes`. Entries used in this frame stay, released or not: commands
// recorded for them may not have run yet.
void RenderTargetPool::evictIdle(uint64_t keepBytes) {
    uint64_t bytes = idleBytes();
    while (bytes > keepBytes) {
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const RenderTargetPoolEntry &entry = it->second;
            if (!entry.inUse && entry.lastUsedFrame != frame &&
                (oldest == entries.end() || entry.lastUsedFrame < oldest->second.lastUsedFrame)) {
                oldest = it;
            }
        }
        // What is left was used in this frame, so the limit may be exceeded until a later call.
        if (oldest == entries.end()) {
            return;
        }
        // Subtracted while the entry still exists, which saves summing up all entries again on
        // each round.
        bytes -= oldest->second.byteSize();
        entries.erase(oldest);
    }
}

} // namespace Tarq
