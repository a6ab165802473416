#pragma once
// Draws the framebuffer pairs of a workload into their render targets.
//
// Per frame the renderer snapshots the texture cache's descriptor table,
// records one pass per pair (instances: draws, clears and vertex depth
// tests, each with its pipeline, scissor and screen transform), resolves the
// textures of the calls' tiles, uploads its own per-frame arrays, records the
// buffer copies and vertex passes, and replays each pass on a command list.
//
// Textures: with descriptor indexing the texture set is one growing array
// addressed by the cache's own slots, up to the layout's bound. Without it
// (or past that bound) the set is a fixed page: a pass is split into runs of
// instances whose textures fit one page, each run binds its own page, and the
// tiles of its calls are given their page-local slot, so the raster programs
// index the bound page with the index of the draw's tile either way.
//
// One thread uses an instance at a time.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/draw_data.h"
#include "tarq/render_target.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/vector_types.h"
#include "tarq/workload.h"

namespace Tarq {

class BufferUploader;
class FramebufferManager;
class RasterShaderCache;
class ShaderLibrary;
class TextureCache;
struct RenderWorker;

// GPU records of the raster and vertex-test programs.
struct RenderIndices {
    uint32_t callIndex = 0;
    uint32_t faceIndicesStart = 0;
    uint32_t tileIndex = 0;
    uint32_t tileCount = 0;
    uint32_t highlightColor = 0;
};
static_assert(sizeof(RenderIndices) == 20);

struct FrameParams {
    uint32_t frameCount = 0;
    uint32_t viewUbershaders = 0;
    float ditherNoiseStrength = 1.0f;
};
static_assert(sizeof(FrameParams) == 12);

// `colorSize` is the colour image's pixel size code when the pass draws
// into an RGBA colour image, else 0: the raster programs dither what they
// write into a 16-bit image.
struct FramebufferParams {
    float2 resolution;
    float2 resolutionScale;
    float horizontalMisalignment = 0.0f;
    uint32_t colorSize = 0;
};
static_assert(sizeof(FramebufferParams) == 24);

// The raster programs' push constants. The programs cannot ask a buffer for
// its length: the two counts say how many call records (keys and colours)
// and tile records (both tile arrays) the bound buffers hold, and the
// programs clamp every index of the render-index list to them.
struct RasterParams {
    uint32_t renderIndex = 0;
    uint32_t padding = 0;
    float2 screenScale;
    float2 screenOffset;
    uint32_t callRecordCount = 0;
    uint32_t tileRecordCount = 0;
};
static_assert(sizeof(RasterParams) == 32);

struct RSPVertexTestZCB {
    float2 resolutionScale;
    uint32_t vertexIndex = 0;
    uint32_t srcIndexStart = 0;
    uint32_t dstIndexStart = 0;
    uint32_t indexCount = 0;
};
static_assert(sizeof(RSPVertexTestZCB) == 24);

// One command group of a pass.
struct RenderInstance {
    enum Kind : uint32_t {
        Empty = 0,
        IndexedDraw = 2,   // RSP triangles from an index buffer
        TriangleDraw = 3,  // RDP triangles
        RectangleDraw = 4, // RDP rectangles
        Clear = 5,
        VertexTest = 6,
    };
    // Bits of `flags`.
    static constexpr uint8_t FromTestIndices = 1u << 0;
    static constexpr uint8_t PostBlendNoise = 1u << 1;
    static constexpr uint8_t PostBlendNoiseNegative = 1u << 2;

    uint32_t kind = Empty;
    // Draws.
    RenderParams shaderKey;
    strov::RenderPipeline *pipeline = nullptr;
    // Clears: the rectangle in target pixels and the colour, or the depth.
    strov::RenderRect clearRect;
    float clearColor[4] = {};
    float clearDepth = 0.0f;
    // Vertex tests.
    RSPVertexTestZCB vertexTest;
    float2 screenScale;
    float2 screenOffset;
    // In target pixels.
    strov::RenderRect scissor;
    // First index (kind 2) or first vertex (kinds 3 and 4).
    uint32_t first = 0;
    uint32_t triangleCount = 0;
    uint8_t flags = 0;
};

// The targets one pair draws into: the colour target (none when a depth
// image is drawn as colour), the depth target, and the framebuffers over
// them with the depth attached for writing and for reading only.
struct FramebufferTargets {
    RenderTarget *colorTarget = nullptr;
    RenderTarget *depthTarget = nullptr;
    strov::RenderFramebuffer *framebuffer = nullptr;
    strov::RenderFramebuffer *readOnlyDepthFramebuffer = nullptr;

    static FramebufferTargets of(const RenderFramebufferEntry &entry) {
        return {entry.colorTarget, entry.depthTarget, entry.framebuffer.get(), entry.readOnlyDepthFramebuffer.get()};
    }
};

// What one pair is drawn with.
struct PairRenderRequest {
    RenderWorker *worker = nullptr;
    FramebufferTargets targets;
    const Workload *workload = nullptr;
    uint32_t pairIndex = 0;
    // The colour image's width in console pixels.
    uint32_t nativeWidth = 0;
    uint32_t scaledWidth = 0, scaledHeight = 0;
    RasterShaderCache *shaderCache = nullptr;
    // x includes the widening.
    float2 resolutionScale = {1.0f, 1.0f};
    float sourceAspectRatio = 4.0f / 3.0f;
    float viAspectRatio = 4.0f / 3.0f;
    float targetAspectRatio = 4.0f / 3.0f;
    // How far extended origins pull an edge from the centre, 0 to 1.
    float extAspectPercentage = 1.0f;
    float misalignment = 0.0f;
    bool ubershadersOnly = false;
    uint8_t postBlendNoise = 0;
    uint8_t postBlendNoiseNegative = 0;
    // The most instances this pair may add; all ones is no limit.
    uint32_t instanceBudget = 0xFFFFFFFFu;
};

// One pair's pass, kept across frames and reused in order.
struct FramebufferPass {
    std::unique_ptr<strov::RenderBuffer> paramsBuffer;
    // A: the pair's depth image (read while the depth is detached); B: the
    // depth dummy.
    std::unique_ptr<FramebufferRendererDescriptorFramebufferSet> framebufferSetA;
    std::unique_ptr<FramebufferRendererDescriptorFramebufferSet> framebufferSetB;
    std::vector<strov::RenderTexture *> sampledTextures;
    FramebufferTargets targets;
    std::vector<std::vector<uint32_t>> indexLists;
    uint32_t indexListCount = 0;
    std::vector<uint32_t> replayOrder;
    strov::RenderViewport viewport;
    // Device coordinates per native pixel: triangles arrive in pixels.
    float2 pixelScale = {0.0f, 0.0f};
};

class FramebufferRenderer {
public:
    // The cache's descriptor table as last copied.
    struct TextureTable {
        std::vector<uint32_t> versions;
        std::vector<strov::RenderTexture *> textures;
        // The slot's TMEM bytes as a one-dimensional image, or null.
        std::vector<strov::RenderTexture *> tmems;
        std::vector<strov::RenderTexture *> alternatives;
        std::vector<uint32_t> freeSlots;
        uint32_t version = 0;
        // 1: slots with an alternative texture show it.
        uint32_t viewMode = 0;
        uint32_t textureCount = 0;
    };

    struct TileCopyBinding {
        strov::RenderTexture *texture = nullptr;
        uint32_t slot = 0;
        strov::RenderTextureView *view = nullptr;
    };

    // What one run of a pass binds as sets 1 and 2.
    struct TextureRun {
        uint32_t firstInstance = 0;
        uint32_t page = 0;
    };

    // Descriptor writes into the texture sets since construction, for the
    // benchmark and the tests.
    uint64_t textureDescriptorWrites = 0;

    FramebufferRenderer(strov::RenderDevice *device, const ShaderLibrary *shaderLibrary);
    ~FramebufferRenderer();
    FramebufferRenderer(const FramebufferRenderer &) = delete;
    FramebufferRenderer &operator=(const FramebufferRenderer &) = delete;

    // In the order of a frame.
    void updateTextureCache(TextureCache *textureCache);
    void resetFramebuffers(RenderWorker *worker, bool viewUbershaders, float ditherNoiseStrength,
                           const strov::RenderMultisampling &multisampling);
    void renderFramebufferPair(const PairRenderRequest &request);
    // Fills the `GPUTile` of every valid call tile; the caller then uploads
    // them into the workload's GPU-tile buffer.
    void updateCallTextures(const CallTile *callTiles, uint32_t count, GPUTile *gpuTiles,
                            const FramebufferManager &framebufferManager, TextureCache *textureCache, uint64_t frame);
    void submitInstances(RenderWorker *worker, const std::array<BufferSlot, Workload::DrawBufferCount> &drawBuffers,
                         const std::array<Workload::OutputBuffer, Workload::OutputBufferCount> &outputBuffers);
    // `waitList`: further uploaders whose copies go on this list; the vertex
    // passes are recorded when given.
    void uploadBuffers(RenderWorker *worker, const std::vector<BufferUploader *> &waitList,
                       DrawBufferViews *drawBufferViews, RSPWorldPass *worldPass, Workload &workload);
    // Replays one pass; once per pass, in pass order.
    void targetBarriers(strov::RenderCommandList *list, uint32_t passIndex);
    void recordInstances(strov::RenderCommandList *list, FramebufferPass &pass, const std::vector<uint32_t> &indices,
                         bool &depthDetached);
    void waitForUploaders();
    void advanceFrame();
    // The dummies are made again by the next resetFramebuffers.
    void resetMultisampling();

    // A rectangle of the console's screen (10.2) in target pixels: empty
    // input gives (0, 0, 0, 0).
    static strov::RenderRect adjustScissor(const FixedRect &rect, float2 resolutionScale, uint32_t nativeWidth,
                                           float ratio, float extAspectPercentage, int32_t offset,
                                           uint16_t leftOrigin, uint16_t rightOrigin);

    // Read access for the callers and the tests.
    uint32_t passCount() const { return passCount_; }
    FramebufferPass &pass(uint32_t index) { return *passes[index]; }
    const std::vector<RenderInstance> &instances() const { return instances_; }
    const std::vector<RenderIndices> &renderIndices() const { return renderIndices_; }
    const FrameParams &frameParams() const { return frameParams_; }
    TextureTable &textureTable() { return textureTable_; }
    const std::vector<TileCopyBinding> &tileCopyBindings() const { return tileCopyBindings_; }
    // Slots one page of the texture set holds: the layout's bound with
    // descriptor indexing, else the fixed page of the device.
    uint32_t texturePageSize() const { return pageSize; }
    // Whether this frame binds pages rather than the cache's own slots.
    bool pagedTextures() const { return paged; }
    // Per page of this frame, the texture set bound for it.
    FramebufferRendererDescriptorTextureSet *pageSet(uint32_t page) const;
    // Per page of this frame, the global slot each page slot stands for
    // (NoSlot: the dummy texture).
    const std::vector<uint32_t> &pageSlots(uint32_t page) const { return pages[page].slots; }
    uint32_t pageCount() const { return pageCount_; }
    strov::RenderTexture *colorDummy() const { return colorDummy_.get(); }
    strov::RenderTexture *depthDummy() const { return depthDummy_.get(); }
    strov::RenderTexture *textureDummy() const { return textureDummy_.get(); }
    strov::RenderTexture *tmemDummy() const { return tmemDummy_.get(); }
    FramebufferRendererDescriptorTextureSet *pageTmemSet(uint32_t page) const;

    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;

private:
    struct Page {
        // Global slot per page slot.
        std::vector<uint32_t> slots;
        std::unique_ptr<FramebufferRendererDescriptorTextureSet> set;
        // Set 2 of the page: the same slots' TMEM images.
        std::unique_ptr<FramebufferRendererDescriptorTextureSet> tmemSet;
        // What each slot of `set` and `tmemSet` holds now: textures and
        // version word.
        std::vector<const strov::RenderTexture *> boundTextures;
        std::vector<const strov::RenderTexture *> boundTmems;
        std::vector<uint32_t> boundVersions;
    };

    strov::RenderTexture *slotTexture(uint32_t slot) const;
    // What set 1 shows at a slot (never its TMEM bytes) and what set 2 does.
    strov::RenderTexture *slotImage(uint32_t slot) const;
    strov::RenderTexture *slotTmem(uint32_t slot) const;
    uint32_t slotVersion(uint32_t slot) const;
    // Gives every draw its page and the tiles it samples their slot in it;
    // in the cache's own slots, lists the tile copies each pass samples.
    void assignPages(GPUTile *gpuTiles, uint32_t count);
    void bindDirectTextures();
    void bindPages();
    void setTextureSets(strov::RenderCommandList *list, uint32_t page);
    void detachDepth(strov::RenderCommandList *list, FramebufferPass &pass, bool &depthDetached);
    void attachDepth(strov::RenderCommandList *list, FramebufferPass &pass, bool &depthDetached);
    void setGraphicsState(strov::RenderCommandList *list, FramebufferPass &pass, bool depthDetached, uint32_t page);

    strov::RenderDevice *device = nullptr;
    const ShaderLibrary *shaderLibrary = nullptr;
    std::vector<RenderInstance> instances_;
    std::vector<RenderIndices> renderIndices_;
    // Per instance: the page it binds (paged frames only).
    std::vector<uint32_t> instancePages;
    FrameParams frameParams_;
    TextureTable textureTable_;
    std::vector<TileCopyBinding> tileCopyBindings_;
    std::vector<strov::RenderTextureBarrier> tileCopyBarriers;
    // The stream layout and the views recorded by the last pair.
    strov::RenderInputSlot inputSlots[3];
    strov::RenderVertexBufferView rspViews[3];
    strov::RenderVertexBufferView rdpViews[3];
    strov::RenderIndexBufferView faceIndexView;
    strov::RenderIndexBufferView testIndexView;
    const strov::RenderBuffer *testIndexBuffer = nullptr;
    std::unique_ptr<BufferUploader> uploader;
    BufferSlot renderIndicesSlot;
    BufferSlot frameParamsSlot;
    const strov::RenderPipelineLayout *rasterLayout = nullptr;
    strov::RenderPipeline *postBlendA = nullptr;
    strov::RenderPipeline *postBlendB = nullptr;
    strov::RenderPipeline *postBlendC = nullptr;
    std::unique_ptr<FramebufferRendererDescriptorCommonSet> commonSet;
    std::unique_ptr<FramebufferRendererDescriptorTextureSet> textureSet;
    std::unique_ptr<FramebufferRendererDescriptorTextureSet> tmemSet;
    std::unique_ptr<RSPVertexTestZDescriptorSet> vertexTestSet;
    std::vector<uint32_t> boundVersions;
    // Per table slot: a tile copy made this frame.
    std::vector<uint8_t> tileCopySlots;
    // Per call tile: the table slot it was given this frame, or NoSlot.
    std::vector<uint32_t> tileSlotsOfFrame;
    // What a buffer descriptor holds: buffers only grow, and a grown one has
    // a larger capacity, so the pair tells a stale descriptor.
    struct BufferBinding {
        const strov::RenderBuffer *buffer = nullptr;
        uint64_t capacity = 0;
    };
    BufferBinding commonBindings[6];
    // What the bound record buffers hold, pushed with every draw.
    uint32_t callRecordCount = 0, tileRecordCount = 0;
    BufferBinding testBindings[3];
    uint32_t boundTableVersion = 0xFFFFFFFFu;
    uint32_t boundViewMode = 0xFFFFFFFFu;
    // Paged binding.
    bool descriptorIndexing = false;
    uint32_t pageSize = 1;
    bool paged = false;
    bool pagesAssigned = false;
    std::vector<Page> pages;
    std::unordered_map<uint32_t, uint32_t> pageOfSlot;
    uint32_t pageCount_ = 0;
    // Dummies.
    std::unique_ptr<strov::RenderTexture> colorDummy_;
    std::unique_ptr<strov::RenderTextureView> colorDummyView;
    std::unique_ptr<strov::RenderTexture> depthDummy_;
    std::unique_ptr<strov::RenderTextureView> depthDummyView;
    std::unique_ptr<strov::RenderTexture> textureDummy_;
    // What a TMEM slot without an image holds: the programs read set 2 as
    // one-dimensional images.
    std::unique_ptr<strov::RenderTexture> tmemDummy_;
    // What a record buffer the frame has not made yet is bound to.
    std::unique_ptr<strov::RenderBuffer> bufferDummy_;
    bool tmemDummyBarrier = false;
    bool colorDummyBarrier = false, depthDummyBarrier = false, textureDummyBarrier = false;
    strov::RenderMultisampling dummyMultisampling;
    std::vector<std::unique_ptr<FramebufferPass>> passes;
    uint32_t passCount_ = 0;
    std::vector<BufferUploader *> waitList;
    // The next free entry of the vertex depth test's filtered indices.
    uint32_t testIndexCursor = 0;
    // Recording state of the pass being replayed.
    uint32_t lastDrawKind = 0;
    uint8_t lastDrawFlags = 0;
    strov::RenderRect lastScissor;
    bool scissorSet = false;
    const strov::RenderPipeline *lastPipeline = nullptr;
    uint32_t boundPage = NoSlot;
};

} // namespace Tarq
