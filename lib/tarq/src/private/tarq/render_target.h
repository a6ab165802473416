#pragma once
// GPU images of the RDRAM images the game draws into: one render target per
// framebuffer identity at the output resolution, the framebuffer objects over
// pairs of them, and the pool of scratch textures that RDRAM uploads land in.
//
// None of these objects locks: each manager and pool is used by one thread at
// a time. Every pass records into the worker's command list; the caller
// executes and waits.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "strov/render_interface.h"
#include "tarq/shader_descriptor_sets.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;

// The x and y scale of a frame and two further values carried with them.
struct ResolutionScale {
    float x = 1.0f, y = 1.0f, z = 0.0f, w = 0.0f;
};

// The largest side of a render target or a tile copy.
constexpr uint32_t MaxTargetDimension = 16384;

// A scaled side: rounded half away from zero, anything below 2 taken as 1,
// anything above MaxTargetDimension taken as it.
uint32_t scaledDimension(double value);

// Sizes a target for a width × height image under `scale`: both clamped to
// [1, 16384] (anything below 2 becomes 1), and the horizontal misalignment
// that makes the centring offset of a widened image a multiple of the
// integer vertical scale.
void computeScaledSize(uint32_t width, uint32_t height, const ResolutionScale &scale, uint32_t &outWidth,
                       uint32_t &outHeight, int32_t &outMisalignment);
// `scale` with its x scale changed so that `width` scales to an even width.
ResolutionScale evenWidthScale(uint32_t width, const ResolutionScale &scale);

// The identity of a framebuffer's render target, compared and hashed as its
// 16 bytes.
struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t siz = 0;
    // 1 colour, 2 depth.
    uint32_t usage = 0;

    bool isEmpty() const { return width == 0 || usage == 0; }
    bool operator==(const RenderTargetKey &) const = default;
    uint64_t hash() const;
};

struct RenderTargetKeyHash {
    size_t operator()(const RenderTargetKey &key) const { return size_t(key.hash()); }
};

class RenderTarget {
public:
    static constexpr uint32_t ColorUsage = 1;
    static constexpr uint32_t DepthUsage = 2;

    std::unique_ptr<strov::RenderTexture> texture;
    std::unique_ptr<strov::RenderTexture> resolvedTexture;
    std::unique_ptr<strov::RenderTextureView> textureView;
    std::unique_ptr<strov::RenderTextureView> resolvedTextureView;
    std::unique_ptr<strov::RenderTexture> downsampledTexture;
    uint32_t downsampledMultiplier = 0;
    std::unique_ptr<strov::RenderTexture> dummyTexture;
    std::unique_ptr<strov::RenderFramebuffer> framebuffer;
    std::unique_ptr<strov::RenderFramebuffer> resolvedFramebuffer;
    strov::RenderMultisampling multisampling;
    strov::RenderFormat format = strov::RenderFormat::UNKNOWN;
    std::unique_ptr<TextureCopyDescriptorSet> copySourceSet;
    std::unique_ptr<SingleTextureDescriptorSet> tileCopySourceSet;
    std::unique_ptr<SingleTextureDescriptorSet> resolveSourceSet;
    std::unique_ptr<MisalignmentDescriptorSet> downsampleSet;
    std::unique_ptr<FbWriteInputDescriptorSet> readbackSet;
    uint32_t address = 0;
    uint32_t width = 0, height = 0;
    // Taken from one process-wide counter each time `texture` is made, so
    // that no two textures, of this target or any other, share a value:
    // framebuffer caches compare it to notice a texture they no longer hold.
    uint64_t textureGeneration = 0;
    uint32_t usage = ColorUsage;
    ResolutionScale resolutionScale;
    uint32_t downsampleMultiplier = 1;
    int32_t horizontalMisalignment = 0;
    uint32_t boxFilterMisalignment = 0;
    bool needsResolve = false;
    bool usesHDR = false;

    RenderTarget(uint32_t address, uint32_t usage, const strov::RenderMultisampling &multisampling, bool usesHDR);
    ~RenderTarget();
    RenderTarget(const RenderTarget &) = delete;
    RenderTarget &operator=(const RenderTarget &) = delete;

    // Grows the texture to hold width × height; never shrinks. True when it
    // grew (the content is then lost).
    bool resize(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupColor(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupDepth(RenderWorker *worker, uint32_t width, uint32_t height);
    void setupDummy(RenderWorker *worker);
    // Converts a depth source into this colour target or a colour source
    // into this depth target over the rectangle.
    void copyFromTarget(RenderWorker *worker, RenderTarget *source, uint32_t x, uint32_t y, uint32_t width,
                        uint32_t height, const ShaderLibrary *shaders);
    // Copies a colour target of the same kind into this one.
    void blitFromTarget(RenderWorker *worker, RenderTarget *source, const ShaderLibrary *shaders);
    // Draws the pixels an RDRAM upload marked as changed.
    void copyFromRAM(RenderWorker *worker, struct RenderTargetPoolEntry *entry, uint32_t width, uint32_t height,
                     uint32_t rowOffset, const ShaderLibrary *shaders);
    // Draws the texture of `set` (multisampled when `multisampledSource`)
    // into the resolved texture when there is one, else into `texture`.
    void drawTexture(RenderWorker *worker, SingleTextureDescriptorSet *set, bool multisampledSource, uint32_t x,
                     uint32_t y, uint32_t width, uint32_t height, const ShaderLibrary *shaders);
    void clearColorTarget(RenderWorker *worker);
    void clearDepthTarget(RenderWorker *worker);
    void resolve(RenderWorker *worker, const ShaderLibrary *shaders);
    void downsample(RenderWorker *worker, const ShaderLibrary *shaders);
    void markNeedsResolve() { needsResolve = true; }
    strov::RenderTexture *getResolvedTexture() const;
    strov::RenderTextureView *getResolvedTextureView() const;
    bool isEmpty() const { return texture == nullptr; }
    bool isMultisampled() const { return multisampling.sampleCount >= 2; }
    void releaseTextures();

    static strov::RenderFormat colorBufferFormat(bool usesHDR);
    static strov::RenderFormat depthBufferFormat() { return strov::RenderFormat::D32_FLOAT; }

private:
    void makeFramebuffer(RenderWorker *worker);
    SingleTextureDescriptorSet *sourceSet(RenderWorker *worker, std::unique_ptr<SingleTextureDescriptorSet> &set);
};

// Maps framebuffer identities to their targets. A key's target may be
// redirected for a while to one the manager does not own.
class RenderTargetManager {
public:
    std::unordered_map<RenderTargetKey, std::unique_ptr<RenderTarget>, RenderTargetKeyHash> targets;
    std::unordered_map<RenderTargetKey, RenderTarget *, RenderTargetKeyHash> overrides;
    strov::RenderMultisampling multisampling;
    bool usesHDR = false;

    // Never null; a new target has no texture until it is resized.
    RenderTarget *get(const RenderTargetKey &key, bool skipOverrides = false);
    void setOverride(const RenderTargetKey &key, RenderTarget *target);
    void removeOverride(const RenderTargetKey &key);
    void destroyAll();
    void setMultisampling(const strov::RenderMultisampling &record) { multisampling = record; }
    void setUsesHDR(bool flag) { usesHDR = flag; }
};

struct RenderFramebufferKey {
    RenderTargetKey color;
    RenderTargetKey depth;

    bool operator==(const RenderFramebufferKey &) const = default;
};

struct RenderFramebufferKeyHash {
    size_t operator()(const RenderFramebufferKey &key) const;
};

struct RenderFramebufferEntry {
    RenderFramebufferKey key;
    RenderTarget *colorTarget = nullptr;
    RenderTarget *depthTarget = nullptr;
    std::unique_ptr<strov::RenderFramebuffer> framebuffer;
    std::unique_ptr<strov::RenderFramebuffer> readOnlyDepthFramebuffer;
    uint64_t colorGeneration = 0, depthGeneration = 0;
};

// The framebuffer objects over pairs of targets, cached by the pair's keys.
class RenderFramebufferManager {
public:
    strov::RenderDevice *device = nullptr;
    std::unordered_map<RenderFramebufferKey, RenderFramebufferEntry, RenderFramebufferKeyHash> entries;

    explicit RenderFramebufferManager(strov::RenderDevice *device) : device(device) {}

    // The entry for the pair, rebuilt when it was made over other targets or
    // over textures they have since replaced.
    RenderFramebufferEntry *get(const RenderFramebufferKey &key, RenderTarget *colorTarget, RenderTarget *depthTarget);
    void destroyAll() { entries.clear(); }
    void destroyAllWithRenderTarget(const RenderTarget *target);
};

struct RenderTargetPoolEntry {
    uint64_t id = 0;
    uint32_t depth = 0;
    uint32_t width = 0, height = 0;
    std::unique_ptr<strov::RenderTexture> texture;
    std::unique_ptr<strov::RenderTexture> changeMask;
    // 1 x 1, of the other kind's format: the upload program writes its
    // colour and depth outputs by their formats' component counts, so the
    // output it does not use cannot be `texture` itself.
    std::unique_ptr<strov::RenderTexture> unusedOutput;
    std::unique_ptr<FbChangesDrawDescriptorSet> drawSet;
    std::unique_ptr<FbReadChangesDescriptorSet> writeSet;
    bool inUse = false;
    bool usesHDR = false;
    // The pool's frame when it was last acquired.
    uint64_t lastUsedFrame = 0;

    uint64_t byteSize() const;
};

// Scratch textures that receive RDRAM uploads, reused by kind and size
// rounded up to 32. An entry that no frame used for `EvictionFrames` frames
// is freed, and idle entries never hold more than `MaxIdleBytes`: a game that
// uploads many different sizes would otherwise keep GPU memory for all of
// them.
class RenderTargetPool {
public:
    static constexpr uint64_t EvictionFrames = 60;
    static constexpr uint64_t MaxIdleBytes = 64ull << 20;

    uint64_t nextId = 1;
    std::map<uint64_t, RenderTargetPoolEntry> entries;
    // Counts `releaseAll` calls, which callers make once per frame.
    uint64_t frame = 0;

    RenderTargetPoolEntry *acquire(RenderWorker *worker, bool depth, uint32_t width, uint32_t height, bool usesHDR);
    RenderTargetPoolEntry *find(uint64_t id);
    void release(uint64_t id);
    void releaseAll();
    // Bytes of GPU memory held by entries not in use.
    uint64_t idleBytes() const;

private:
    void evictIdle(uint64_t keepBytes);
};

} // namespace Tarq
