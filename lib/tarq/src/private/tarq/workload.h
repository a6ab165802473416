#pragma once
// One frame of recorded renderer work, as the display-list side fills it and
// the workload thread reads it: draw data, framebuffer pairs, their
// projections and draw calls, light summaries and RDRAM snapshots.
//
// Every container is reused frame after frame: a reset empties arrays without
// releasing storage, and pairs and projections are re-initialised in place,
// so a frame no larger than earlier ones allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarq/buffer_uploader.h"
#include "tarq/combiner.h"
#include "tarq/fixed_rect.h"
#include "tarq/matrix.h"
#include "tarq/preset_material.h"
#include "tarq/rdp_records.h"

namespace Tarq {

// GPU record layouts shared with the raster and RSP shaders.
struct RDPParams {
    float4 primColor;
    float2 primLOD;
    float2 primDepth;
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float3 keyCenter;
    float3 keyScale;
    // The six convert coefficients as the command gives them: 9-bit values,
    // not sign-extended.
    int32_t convertK[6] = {};
    // The chroma key's widths (4.8 fixed point over 256), per channel.
    float3 keyWidth;
    uint32_t reserved = 0;
};
static_assert(sizeof(RDPParams) == 144);

struct RenderParams {
    uint32_t ccL = 0, ccH = 0, omL = 0, omH = 0, flags = 0;
};
static_assert(sizeof(RenderParams) == 20);

struct RDPTile {
    int32_t fmt = 0, siz = 0, stride = 0, address = 0, palette = 0, masks = 0, maskt = 0;
    float shifts = 0, shiftt = 0, uls = 0, ult = 0, lrs = 0, lrt = 0;
    int32_t cms = 0, cmt = 0;
    uint32_t nativeSampler = 0;
};
static_assert(sizeof(RDPTile) == 64);

struct GPUTile {
    float2 ulScale;
    float2 tcScale;
    uint32_t texelShift[2] = {};
    uint32_t texelMask[2] = {};
    uint32_t textureIndex = 0;
    float3 textureDimensions;
    uint32_t flags = 0;
};
static_assert(sizeof(GPUTile) == 52);

struct RSPViewport {
    float3 scale = {1.0f, 1.0f, 1.0f};
    float3 translate;
};
struct RSPFog {
    float mul = 0, offset = 0;
};
struct RSPLight {
    float3 posDir, col, colc;
    uint32_t kc = 0, kl = 0, kq = 0;
};
static_assert(sizeof(RSPLight) == 48);
struct RSPLookAt {
    float3 x, y;
};

// One tile a draw call samples: the tile descriptor as it was, how many
// texels it can address, the coordinates the call's primitives reach, and
// whether its texture comes from TMEM or from a GPU copy of a framebuffer.
struct CallTile {
    TileDescriptor tile;
    // The texture-cache hash, the tile's replacement hash, or for a tile
    // copy the tile-copy id.
    uint64_t textureHash = 0;
    uint16_t width = 0, height = 0;
    uint16_t lineTexels = 0;
    uint32_t tlut = 0;
    int32_t minS = 0x7FFFFFFF, minT = 0x7FFFFFFF, maxS = INT32_MIN, maxT = INT32_MIN;
    uint8_t fromFramebuffer = 0;
    uint8_t tileCopy = 0;
    uint16_t tileCopyWidth = 0, tileCopyHeight = 0;
    uint8_t reinterpret = 0;
    uint8_t sourceSiz = 0, sourceFmt = 0;
    uint8_t tmemOverflow = 0;
    uint8_t valid = 0;
};

// One RDP load command as it arrived; the bytes are copied into TMEM only
// when the full sync replays the loads.
struct LoadOperation {
    enum Type : uint32_t { Tile = 0, Block = 1, Palette = 2 };

    uint32_t type = 0;
    // The addressed tile after the command wrote its coordinates.
    TileDescriptor tile;
    TextureImage textureImage;
    uint8_t tileIndex = 0;
    // For a block load `lrs` is the last texel and `lrt` the dxt step.
    uint16_t uls = 0, ult = 0, lrs = 0, lrt = 0;
};

// Work the GPU side does on framebuffers before or after a pair draws.
// Fields a type does not use stay zero.
struct FramebufferOperation {
    enum Type : uint32_t { WriteChanges = 1, CreateTileCopy = 2, ReinterpretTile = 3 };

    uint32_t type = 0;
    uint32_t address = 0;
    uint64_t poolEntryId = 0;
    uint64_t tileCopyId = 0;
    FramebufferTile tile = {};
    uint64_t sourceId = 0;
    uint8_t srcSiz = 0, srcFmt = 0;
    uint64_t destinationId = 0;
    uint8_t dstSiz = 0, dstFmt = 0;
    uint8_t scaleS = 0;
    uint64_t samplingAdjust[2] = {};
    uint64_t tlutHash = 0;
    int32_t tlutIndex = 0;
};

// The light record of the light presets.
using ProjectionLight = LightDescription;

struct TransformGroup {
    uint32_t groupId = 0xFFFFFFFFu;
    uint8_t interpolation = 1;
    uint8_t pos = 2, rot = 2, sca = 2, skew = 2, persp = 2, vert = 0, tc = 0, tile = 2, lookAt = 2, order = 1,
            aspect = 0, edit = 0;
};

// The draw state of one draw call. The State records the leading part as
// its current call and copies it whole; the full sync fills the rest.
struct DrawCall {
    uint32_t reserved = 0;
    uint32_t callIndex = 0;
    uint16_t minIndex = 0xFFFF;
    uint16_t maxIndex = 0;
    uint32_t triangleCount = 0;
    FixedRect rect;
    // dsdx, dtdy (s5.10) and the left and right extended origins.
    uint16_t rectOrigins[4] = {0, 0, 0x800, 0x800};
    FixedRect scissor;
    uint16_t scissorLeftOrigin = 0x800;
    uint16_t scissorRightOrigin = 0x800;
    CombineWords combine;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    float4 primColor;
    float2 primLOD;
    float2 primDepth;
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float3 keyCenter;
    float3 keyScale;
    float3 keyWidth;
    int32_t convertK[6] = {};
    uint32_t fillColor = 0;
    uint32_t tileIndex = 0, tileCount = 0;
    uint32_t loadIndex = 0, loadCount = 0;
    uint8_t rectMode = 0, customMicrocodeRects = 0, scissorMode = 0;
    uint8_t textureOn = 0, textureTile = 0, textureLevels = 0, noNearClipping = 0;
    uint32_t geometryMode = 0, objRenderMode = 0, cullBothMask = 0, smoothShadingMask = 0;
    uint8_t vertexTestMode = 0;
    uint32_t vertexTestIndex = 0;
    uint32_t extendedFlags = 0;
    MaterialDescription material;
    uint32_t drawStatus = 0;
    // Filled by the full sync.
    RenderParams shaderKey;
    uint32_t triangleVertexStart = 0;
    uint32_t faceIndicesStart = 0;
    uint32_t highlightColor = 0;
    uint8_t presetApplied = 0;
};

// What a projection's lights add up to, for estimating one light.
class LightList {
public:
    struct Directional {
        float4 direction;
        float4 colorSum;
        float weight = 0;
    };

    std::vector<Directional> directional;
    std::vector<Directional> spare;
    float4 ambientSum;
    uint32_t ambientCount = 0;

    void reset();
    // The console's 16-byte light record at `address` of the RDRAM at
    // `rdram` (colour bytes 0-2, direction bytes 8-10). With
    // `skipPointLights` a light whose byte 3 is set is a point light and not
    // summed.
    void addDirectionalLight(const uint8_t *rdram, uint32_t address, bool skipPointLights);
    void addAmbientLight(const uint8_t *rdram, uint32_t address);
    ProjectionLight estimate(float intensity, float distance) const;
};

struct Projection {
    // Perspective and other RSP geometry, RDP rectangles, RDP triangles.
    enum Type : uint32_t { Perspective = 1, Orthographic = 2, Rectangle = 3, Triangle = 4 };

    uint32_t type = 0;
    uint32_t transformIndex = 0;
    std::vector<DrawCall> drawCalls;
    uint32_t drawCallCount = 0;
    LightList lightList;
    std::vector<ProjectionLight> lights;
    uint32_t lightCount = 0;
    // The game's own light count, kept once preset lights follow it, so a
    // repeated workload that is grouped again does not add them twice.
    static constexpr uint32_t NoPresetLights = 0xFFFFFFFFu;
    uint32_t ownLightCount = NoPresetLights;
    FixedRect scissor;
    uint8_t flag = 0;

    void init(uint32_t transformIndex, uint32_t type);
    void addDrawCall(const DrawCall &call);
    void addLight(const ProjectionLight &light);
    bool usesTransform() const { return type == Perspective || type == Orthographic; }
};

struct FramebufferPair {
    uint32_t colorAddress = 0;
    uint8_t colorFormat = 0;
    uint8_t colorSize = 0;
    uint16_t colorWidth = 0;
    uint8_t colorReset = 0;
    uint32_t depthAddress = 0;
    uint8_t depthReset = 0;
    // Bit 0: the colour image is a later pair's depth image.
    uint8_t flags = 0;
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    std::vector<Projection> projections;
    uint32_t projectionCount = 0;
    uint32_t reserved = 0;
    uint32_t drawCallCount = 0;
    uint8_t depthRead = 0, depthWrite = 0, earlierPairsFirst = 0, onlyFillRectangles = 1;
    std::vector<uint32_t> discardAddresses;
    std::vector<FramebufferOperation> startOperations;
    std::vector<FramebufferOperation> endOperations;
    uint32_t ditherCounts[4] = {};
    FixedRect fbScissor, colorArea, depthArea;
    uint32_t flushReason = 0;

    void init();
    bool isEmpty() const { return drawCallCount == 0 && startOperations.empty() && endOperations.empty(); }
    uint32_t addProjection(uint32_t transformIndex, uint32_t type);
    bool lastProjectionMatches(uint32_t transformIndex, uint32_t type) const;
    // Appends to the last projection, which must exist.
    void addDrawCall(const DrawCall &call);
    // False only for a pair whose single draw call is a rectangle blended
    // with the blend colour over memory: such a pair is no interpolation
    // candidate.
    bool hasBlendedRectangles() const;
};

// RDRAM bytes kept under framebuffer-operation ids.
class ByteLog {
public:
    struct Entry {
        uint32_t operation = 0, address = 0, offset = 0, length = 0;
    };

    // The log refuses to grow past `limit` bytes; an append that would is
    // dropped.
    static constexpr uint64_t DefaultLimit = uint64_t{1} << 30;

    uint64_t limit = DefaultLimit;
    uint32_t used = 0;
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;

    void init();
    void reset();
    // False when the log would pass its limit; nothing is then recorded.
    bool append(uint32_t operation, uint32_t address, const void *data, uint32_t length);
    // The newest snapshot of `address` taken at or before `operation`.
    std::optional<Entry> find(uint32_t operation, uint32_t address) const;
    const uint8_t *data(const Entry &entry) const { return bytes.data() + entry.offset; }
};

// Per-vertex records point into the per-transform arrays with u16 indices.
enum class IndexedArray : uint32_t { ViewProj, World, Fog, Light, LookAt, Count };

struct DrawData {
    std::vector<float> srcPos, srcVel, srcTc, srcTcVel;
    std::vector<uint8_t> srcCol;
    std::vector<uint16_t> srcViewProjIndices, srcWorldIndices, srcFogIndices, srcLightIndices;
    std::vector<uint8_t> srcLightCounts;
    std::vector<uint16_t> srcLookAtIndices;
    std::vector<uint32_t> srcFaceIndices, srcModifyPos;
    std::vector<float4> posTransformed, posScreen;
    std::vector<RDPParams> rdpParams;
    std::vector<MaterialDescription> callPresetRecords;
    std::vector<RenderParams> renderParams;
    std::vector<float4x4> viewTransforms, projTransforms, viewProjTransforms;
    std::vector<float4x4> interpViewTransforms, interpProjTransforms, interpViewProjTransforms;
    std::vector<float4x4> prevViewTransforms, prevProjTransforms, prevViewProjTransforms;
    std::vector<float4x4> worldTransforms, prevWorldMats, invTWorldMats, worldMats;
    std::vector<RDPTile> rdpTiles, interpRdpTiles;
    std::vector<GPUTile> gpuTiles;
    std::vector<CallTile> callTiles;
    std::vector<RSPViewport> viewports;
    std::vector<std::array<int16_t, 4>> viewportClipRatios;
    std::vector<uint16_t> viewportOrigins;
    std::vector<RSPFog> fogs;
    std::vector<RSPLight> lights;
    std::vector<RSPLookAt> lookAts, interpLookAts;
    std::vector<LoadOperation> loadOperations;
    std::vector<float> triPos, triTc, triCol;
    std::vector<TransformGroup> transformGroups;
    std::vector<uint32_t> transformGroupIndices, viewProjGroupIndices;
    std::vector<uint32_t> worldTransformSegmentedAddresses, worldTransformPhysicalAddresses,
        worldTransformVertexStarts;

    // Empties every array and puts back the identity entries at index 0.
    void reset();
};

// RDRAM address -> record index pairs of one workload. Recorded for every
// transform and looked up only by the rare transform-group edits, so a flat
// list that keeps its storage from frame to frame beats a hash table that
// allocates a node per entry.
class AddressMultimap {
public:
    void emplace(uint32_t address, uint32_t index) { entries.push_back({address, index}); }
    void clear() { entries.clear(); }
    size_t size() const { return entries.size(); }
    // Calls `visit` with the index of every entry of `address`, in the order
    // they were recorded.
    template <typename Visit> void forEach(uint32_t address, Visit &&visit) const {
        for (const auto &entry : entries) {
            if (entry.first == address) {
                visit(entry.second);
            }
        }
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};

struct Workload {
    // Elements of a counted array the frame pipeline has uploaded and holds.
    struct Count {
        uint64_t committed = 0;
        uint64_t current = 0;
    };
    static constexpr size_t CountedArrays = 29;

    struct Warning {
        uint32_t kind = 0;
        std::string text;
        uint32_t indices[3] = {};
    };
    // Kind of the warning a full per-vertex index space leaves.
    static constexpr uint32_t IndexSpaceWarning = 3;

    struct CallRange {
        uint32_t pairIndex = 0, projectionIndex = 0, callIndex = 0, count = 0;
        const void *key = nullptr;
    };

    // A buffer the vertex passes write, grown as the vertex count needs.
    struct OutputBuffer {
        std::unique_ptr<strov::RenderBuffer> buffer;
        uint64_t capacity = 0;
        // Bytes already written for this frame; later passes start behind.
        uint64_t filled = 0;
    };
    static constexpr size_t DrawBufferCount = 30;
    static constexpr size_t OutputBufferCount = 7;

    uint64_t displayListCounter = 0;
    DrawData drawData;
    std::array<Count, CountedArrays> drawDataCounts = {};
    // The GPU copies of the draw data; they keep their buffers across
    // workloads and only grow.
    std::array<BufferSlot, DrawBufferCount> drawBuffers;
    std::array<OutputBuffer, OutputBufferCount> outputBuffers;
    // The interpolated tiles and look-ats of the displayed frame; they do
    // not replace the recorded ones, which draw data keeps uploading.
    std::array<BufferSlot, 2> interpolatedBuffers;
    std::vector<FramebufferPair> framebufferPairs;
    std::vector<Warning> warnings;
    std::vector<CallRange> callRanges;
    std::vector<ProjectionLight> presetRecords;
    uint32_t framebufferPairCount = 0;
    uint32_t closedPairCount = 0;
    uint32_t drawCallCount = 0;
    ByteLog ramSnapshots;
    uint32_t gameRate = 0;
    uint32_t viWidth = 0, viHeight = 0;
    float visibleAspectRatio = 0.0f;
    float pausedDisplayWeight = 0.0f;
    float2 texCoordWrap = {8092.0f, 8092.0f};
    bool freeCameraEnabled = false;
    uint32_t freeCameraGroup = 0;
    float4x4 freeCameraView = matrixIdentity;
    float4x4 freeCameraProjection = matrixIdentity;
    AddressMultimap transformAddresses;
    AddressMultimap secondaryMap;
    uint64_t workloadId = 0;
    uint64_t presentId = 0;
    uint8_t repeat = 0;
    uint32_t testZIndexCount = 0;
    float ditherNoiseStrength = 1.0f;
    // Set once a per-vertex index space ran out in this workload.
    std::array<bool, static_cast<size_t>(IndexedArray::Count)> indexSpaceFull = {};

    Workload();

    void begin(uint64_t displayListCounter);
    void reset();
    // The next vertex pass starts again at vertex 0: screen-space outputs,
    // or the world-space ones.
    void resetProcessedVertices();
    void resetWorldVertices();
    // Reuses the last pair when it is still empty (false), else opens a new
    // one (true); either way the pair takes the five values.
    bool addFramebufferPair(uint32_t colorAddress, uint8_t colorFormat, uint8_t colorSize, uint16_t colorWidth,
                            uint32_t depthAddress);
    uint32_t currentFramebufferPairIndex() const { return framebufferPairCount == 0 ? 0 : framebufferPairCount - 1; }
    FramebufferPair &currentFramebufferPair() { return framebufferPairs[currentFramebufferPairIndex()]; }
    // The u16 index the next entry of `array` gets, or nothing once 65536
    // entries exist: the first refusal leaves one warning and every later
    // record of that kind is dropped for the rest of the workload.
    std::optional<uint16_t> nextIndex(IndexedArray array);
};

}  // namespace Tarq
