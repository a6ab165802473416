#pragma once
// Carries out a list of framebuffer operations on the GPU in two steps that
// the caller runs in this order for each framebuffer pair or present:
// `performOperations` sizes the tile-copy textures and the render targets
// they read before anything is drawn, `recordOperations` records the work.
// Changes are drawn and copy sources prepared in list order, then every tile
// copy is drawn, then every reinterpretation dispatched, each batch between
// one barrier batch before and one after.
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "tarq/framebuffer_manager.h"
#include "tarq/render_target.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;
class TextureCache;

// Brings rows [0, `height`) of an image from a snapshot in the ByteLog into
// a pool entry (the RDRAM transfers provide it); null when the log does not
// hold the image. Without one, a target that lost its content stays cleared.
using SnapshotUpload = std::function<RenderTargetPoolEntry *(RenderWorker *worker, Framebuffer &framebuffer,
                                                             const ByteLog &byteLog, uint32_t logId, uint32_t usage,
                                                             RenderTargetPool &pool)>;

// What one recordOperations call collected on this thread, kept until the
// next call on the same thread.
struct RecordedFramebufferOperations {
    struct TextureCopyCB {
        float uvScroll[2];
        float uvScale[2];
    };
    struct TileCopyDraw {
        strov::RenderTexture *source = nullptr;
        strov::RenderTexture *texture = nullptr;
        strov::RenderFramebuffer *framebuffer = nullptr;
        SingleTextureDescriptorSet *set = nullptr;
        TextureCopyCB constants = {};
    };
    struct FbReinterpretCB {
        uint32_t resolution[2];
        float sampleScale;
        uint32_t srcSiz, srcFmt, dstSiz, dstFmt;
        uint32_t tlutFormat;
        uint32_t ditherPattern;
        uint32_t ditherRandomSeed;
        uint32_t ditherOffset[2];
        uint32_t usesHDR;
    };
    struct ReinterpretDispatch {
        strov::RenderTexture *source = nullptr;
        strov::RenderTexture *destination = nullptr;
        FbReinterpretCB constants = {};
        FbReinterpretDescriptorSet *set = nullptr;
    };

    std::vector<TileCopyDraw> tileCopies;
    std::vector<ReinterpretDispatch> reinterpretations;
    std::vector<RenderTarget *> sourceTargets;
    std::vector<strov::RenderTexture *> discards;
};

using GrownTargets = std::unordered_set<RenderTarget *>;

// `grownTargets` receives the render targets that grew (their cached
// framebuffers are stale); null only for lists without tile copies.
void performOperations(FramebufferManager &manager, RenderWorker *worker, const std::vector<FramebufferOperation> &operations,
                       const ResolutionScale &resolutionScale, RenderTargetManager &targetManager,
                       GrownTargets *grownTargets);
// `pool` is the pool the list's uploads were made in; `byteLog` (may be
// null) holds the snapshots under `logId` that refill grown targets.
void recordOperations(FramebufferManager &manager, RenderWorker *worker, RenderTargetPool &pool, const ByteLog *byteLog,
                      const ShaderLibrary *shaders, TextureCache *textureCache,
                      const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                      uint32_t logId, uint64_t textureFrame, const SnapshotUpload &uploadSnapshot = {});
void performAndRecordOperations(FramebufferManager &manager, RenderWorker *worker, RenderTargetPool &pool,
                                const ByteLog *byteLog, const ShaderLibrary *shaders, TextureCache *textureCache,
                                const std::vector<FramebufferOperation> &operations, RenderTargetManager &targetManager,
                                const ResolutionScale &resolutionScale, uint32_t logId, uint64_t textureFrame,
                                GrownTargets *grownTargets, const SnapshotUpload &uploadSnapshot = {});

// The per-type steps.
void prepareTileCopy(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op,
                     const ResolutionScale &scale, RenderTargetManager &targetManager, GrownTargets *grownTargets);
void prepareReinterpret(FramebufferManager &manager, RenderWorker *worker, const FramebufferOperation &op, bool usesHDR);

// This thread's records of its last recordOperations.
const RecordedFramebufferOperations &recordedFramebufferOperations();

} // namespace Tarq
