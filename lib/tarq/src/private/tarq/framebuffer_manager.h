#pragma once
// Every RDRAM image the game has drawn into or displayed, as the renderer
// tracks it: where it lies, how much of it was drawn and when, whether the
// CPU wrote over it since (by hashing its bytes), which GPU tile copies were
// taken from it, and which TMEM words were loaded from it.
//
// Tile copies own their GPU textures, made and drawn by the operation lists
// (framebuffer_operations.h). Each image carries the buffers that move its
// bytes between RDRAM and the GPU (framebuffer_transfer.h).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "strov/render_interface.h"
#include "tarq/fixed_rect.h"
#include "tarq/framebuffer_transfer.h"
#include "tarq/rdp_records.h"
#include "tarq/render_target.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/workload.h"

namespace Tarq {

struct RenderWorker;
class ShaderLibrary;

struct Framebuffer {
    uint32_t address = 0;
    uint32_t addressEnd = 0;
    uint8_t siz = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxHeight = 0;
    uint32_t loadedHeight = 0;
    FramebufferTransfer transfer;
    // The image's rows in the console's byte order, as the last upload sent
    // them.
    std::vector<uint8_t> swapBuffer;
    FixedRect modifiedRect;
    uint8_t fmt = 0;
    // 0 not drawn, 1 colour, 2 depth.
    uint32_t lastDrawnUsage = 0;
    uint64_t modificationTime = 0;
    int32_t changedBytes = 0;
    uint32_t trackedBytes = 0;
    uint64_t ramHash = 0;
    uint32_t ditherCounts[4] = {};
    std::unordered_map<uint64_t, uint64_t> tileCopies;
    uint64_t tileCopiesFrameMarker = 0;
    uint64_t tileCopiesModificationTime = 0;
    uint8_t widthChanged = 0, sizChanged = 0, overlapped = 0;
    uint8_t displayed = 0;
    uint8_t usedAsDepth = 0;

    uint32_t imageRowBytes(uint32_t rowWidth) const { return uint32_t((uint64_t(rowWidth) << siz) / 2); }
    bool overlaps(uint32_t first, uint32_t end) const { return first < addressEnd && address < end; }
    void discardDrawnUsage();
    bool drawnUsageDiffers(uint32_t usage) const { return lastDrawnUsage != 0 && lastDrawnUsage != usage; }
    void clearChangeFlags() { widthChanged = sizChanged = overlapped = 0; }
    void addRectCounters(const uint32_t counts[4]);
    // The dither setting most draw calls into the image used (lowest on
    // ties), counting only draws that dither at all; an image drawn only in
    // fill or copy mode, or not drawn, is written back exactly.
    static constexpr uint32_t NoDither = 3;
    uint32_t ditherPattern() const;

    // Uploads `rows` rows of the image from `rdram` (`rdramSize` committed
    // bytes; rows past them are cut) into `target`, comparing against the
    // last bytes the GPU knew; returns the pixels that changed.
    uint32_t uploadChanges(RenderWorker *worker, const FramebufferUploadTarget &target, const uint8_t *rdram,
                           uint32_t rdramSize, uint32_t rows, uint8_t imageFmt, const ShaderLibrary *shaders);
    // The same into a pool entry's textures (null: skipped with one line).
    uint32_t uploadChanges(RenderWorker *worker, RenderTargetPoolEntry *poolEntry, const uint8_t *rdram,
                           uint32_t rdramSize, uint32_t rows, uint8_t imageFmt, const ShaderLibrary *shaders);
    // Uploads `rows` rows of this image's RDRAM bytes `bytes` (`byteCount`
    // of them, as RDRAM holds them from `bytesAddress` on) into an entry of
    // `pool` without comparing, every pixel counting as changed; null when
    // nothing was uploaded. `usage` 2 uploads depth.
    RenderTargetPoolEntry *uploadToPooledTexture(RenderWorker *worker, RenderTargetPool &pool, uint32_t usage,
                                                 uint8_t imageFmt, const uint8_t *bytes, uint32_t byteCount,
                                                 uint32_t bytesAddress, uint32_t rows, const ShaderLibrary *shaders);
    // Uploads the image's rows from `rowOffset` on as the byte log holds them
    // for `logId`; null when it holds none there.
    RenderTargetPoolEntry *uploadSnapshot(RenderWorker *worker, const ByteLog &log, RenderTargetPool &pool,
                                          uint32_t usage, uint8_t imageFmt, uint32_t logId, uint32_t rowOffset,
                                          uint32_t rows, const ShaderLibrary *shaders);
    // A read-back of the target's resolved picture (null: skipped with one
    // line).
    void readbackTarget(RenderWorker *worker, RenderTarget *target, uint32_t rowWidth, uint32_t rowBegin,
                        uint32_t rowEnd, uint8_t imageFmt, uint32_t ditherRandomSeed, const ShaderLibrary *shaders);
    // Records a read-back of rows [rowBegin, rowEnd) of `source` in this
    // image's pixel format with its most used dither pattern.
    void readbackImage(RenderWorker *worker, const FramebufferReadbackSource &source, uint32_t rowWidth,
                       uint32_t rowBegin, uint32_t rowEnd, uint8_t imageFmt, uint32_t ditherRandomSeed,
                       const ShaderLibrary *shaders);
    // After the worker finished: writes the next recorded read-back into
    // RDRAM in its byte order; nothing lands outside the committed bytes.
    void writeReadbackToRAM(uint8_t *rdram, uint32_t rdramSize, uint32_t rowWidth, uint32_t rowBegin,
                            uint32_t rowEnd);
};

struct TileCopy {
    uint64_t id = 0;
    // Render target and compute-writable, in the colour targets' format.
    std::unique_ptr<strov::RenderTexture> texture;
    // The texture's size, the requested size rounded up to 32; 0 until the
    // GPU side made the texture.
    uint32_t allocatedWidth = 0, allocatedHeight = 0;
    uint32_t address = 0;
    uint32_t left = 0, top = 0, width = 0, height = 0;
    uint64_t lastUsedFrame = 0;
    uint8_t scaleS = 1, scaleT = 1;
    uint64_t samplingAdjust[2] = {0, 0xFFFFFFFFFFFFFFFFull};
    uint32_t ditherOffsetX = 0, ditherOffsetY = 0;
    uint32_t ditherPattern = 0;
    float sampleScale = 1.0f;
    // Per operation list: the targets the copy reads grew (their content is
    // lost), the texture is new (undefined until written), nothing to do.
    uint8_t colorTargetGrown = 0, depthTargetGrown = 0, textureCreated = 0, skip = 0;
    std::unique_ptr<strov::RenderFramebuffer> framebuffer;

    // The framebuffer goes before the texture it is made over.
    void releaseTexture() {
        framebuffer.reset();
        texture.reset();
    }
};

struct TMEMLoad {
    uint32_t begin = 0, end = 0;
    FramebufferTile tile;
    uint64_t tileCopyId = 0;
    uint8_t used = 0;
};

class FramebufferManager {
public:
    // Tile-copy ids not handed out for this many frames are evicted, and the
    // table never holds more than `MaxTileCopies`: games that copy many
    // differently sized regions would otherwise hold GPU memory without
    // bound.
    static constexpr uint64_t TileCopyEvictionFrames = 60;
    static constexpr size_t MaxTileCopies = 256;

    struct TileCopyResult {
        uint64_t tileCopyId = 0;
        uint32_t width = 0, height = 0, lineWidth = 0;
        uint8_t siz = 0, fmt = 0;
        uint8_t reinterpret = 0;
        bool fromFramebuffer = false;
    };

    std::unordered_map<uint32_t, Framebuffer> framebuffers;
    std::unordered_map<uint64_t, TileCopy> tileCopies;
    std::unordered_map<uint64_t, uint64_t> reinterpretCache;
    std::vector<TMEMLoad> tmemLoads;
    // Bound as the palette of reinterpretations without one, which read none.
    std::unique_ptr<strov::RenderTexture> dummyTLUTTexture;
    // One set per reinterpretation recorded into the current command list.
    std::vector<std::unique_ptr<FbReinterpretDescriptorSet>> reinterpretSets;
    uint32_t reinterpretSetsUsed = 0;
    RenderTargetPool pool;
    uint64_t frameMarker = 0;
    uint64_t operationCounter = 0;

    Framebuffer &get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer *find(uint32_t address);
    Framebuffer *findMostRecentContaining(uint32_t first, uint32_t end);
    void markOverlapping(const Framebuffer &framebuffer, uint32_t first, uint32_t end);
    void destroyFramebuffers(const std::vector<uint32_t> &addresses);
    // The pixel rectangle of an RDRAM byte range inside `fb`; false for
    // ranges that are not whole rows of it (and for images whose rows have
    // no whole byte).
    bool rectFromAddressRange(const Framebuffer &fb, uint32_t first, uint32_t end, uint32_t widthOverride,
                              uint32_t heightOverride, FramebufferTile &tile) const;
    void resetTracking();
    // `rdram` holds `rdramSize` bytes; ranges past it are cut.
    void snapshotRAM(ByteLog &log, const uint8_t *rdram, uint32_t rdramSize, uint32_t operation) const;
    void hashRAM(const uint8_t *rdram, uint32_t rdramSize, std::vector<Framebuffer *> &changed, bool update);
    void updateRAMHashes(const uint8_t *rdram, uint32_t rdramSize);
    // Uploads the listed framebuffers, whose RDRAM changed, into entries of
    // `pool` on `worker` (whose list the caller executes and waits for).
    // `operations` is emptied and receives one WriteChanges per image to
    // draw the changes into its target; an image whose changes since the GPU
    // last drew it reach a quarter of its tracked bytes is dropped from
    // tracking instead when `discardAllowed`, its address appended to
    // `discardAddresses`. Without a worker nothing is uploaded (one line).
    void uploadRAM(RenderWorker *worker, const std::vector<Framebuffer *> &changed, RenderTargetPool &targetPool,
                   const uint8_t *rdram, uint32_t rdramSize, bool discardAllowed,
                   std::vector<FramebufferOperation> &operations, std::vector<uint32_t> &discardAddresses,
                   const ShaderLibrary *shaders);

    uint64_t nextOperationId() { return ++operationCounter; }
    uint64_t currentFrameMarker() const { return frameMarker; }
    static void makeTileCopyOperation(FramebufferOperation &out, uint64_t tileCopyId, const FramebufferTile &tile);
    static void makeReinterpretOperation(FramebufferOperation &out, uint64_t sourceId, uint8_t srcSiz,
                                         uint8_t srcFmt, uint64_t destinationId, uint8_t dstSiz, uint8_t dstFmt,
                                         uint8_t scaleS, uint64_t adjust0, uint64_t adjust1, uint64_t tlutHash,
                                         int32_t tlutIndex);
    // 0 when the table is full of ids handed out in this frame.
    uint64_t findTileCopyId(uint32_t width, uint32_t height);
    void resetOperations();
    // Once per command list, before its first operation list.
    void resetOperationCount() { reinterpretSetsUsed = 0; }
    void destroyTileCopies() { tileCopies.clear(); }

    // `out` (may be null) receives the indices in `tmemLoads` of the new
    // records.
    void recordTMEMLoad(uint32_t address, uint32_t tmemAddress, uint32_t wordCount, uint32_t mask, bool alsoHighHalf,
                        bool used, std::vector<uint32_t> *out);
    void discardTMEMRange(uint32_t tmemAddress, uint32_t wordCount, uint32_t mask);
    void resetTMEMUsage();
    TileCopyResult findTMEMTileCopy(uint32_t a, uint32_t b, uint32_t lineWidth, uint8_t siz, uint8_t fmt,
                                    bool checkPalette, uint32_t paletteIndex) const;

private:
    void evictTileCopies();
};

uint64_t hashBytes(const void *data, size_t length);

} // namespace Tarq
