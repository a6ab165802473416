#pragma once
// The renderer's model of the console's geometry processor at the level of
// its commands: segments, matrix stacks, viewports, lights, look-at, fog,
// geometry and other modes, texture state and the 256 vertex slots. Vertices
// are not lit or clipped here: each one is appended to the workload with
// indices to the state records it needs, and only its clip and screen
// positions are computed, which culling, drawn areas and depth branches use.
//
// Every stack is a fixed array with a 1-based count: entry [count] (index
// count - 1 here) is current; a push at the capacity and a pop at 1 do
// nothing.
#include <array>
#include <bitset>
#include <cstdint>

#include "tarq/vector_types.h"
#include "tarq/workload.h"

namespace Tarq {

class State;
struct GBI;

// Keys of GBI::constants: the values of these names in the microcode's own
// numbering.
enum GBIConstant : uint32_t {
    G_MTX_MODELVIEW = 0,
    G_MTX_PROJECTION = 1,
    G_MTX_MUL = 2,
    G_MTX_LOAD = 3,
    G_MTX_NOPUSH = 4,
    G_MTX_PUSH = 5,
    G_TEXTURE_ENABLE = 6,
    G_SHADING_SMOOTH = 7,
    G_CULL_FRONT = 8,
    G_CULL_BACK = 9,
    G_CULL_BOTH = 10,
};

class RSP {
public:
    static constexpr int32_t StackSize = 16;
    static constexpr int32_t ModelViewStackSize = 32;
    static constexpr int32_t GroupStackSize = 256;
    static constexpr uint32_t VertexSlots = 256;
    static constexpr uint32_t LightSlots = 8;
    // The ambient light follows the directional ones in the eight slots.
    static constexpr uint32_t MaxDirectionalLights = LightSlots - 1;

    // Geometry-mode bits the vertex path reads; the same in every family.
    static constexpr uint32_t GeometryFog = 0x10000;
    static constexpr uint32_t GeometryLighting = 0x20000;
    static constexpr uint32_t GeometryTextureGen = 0x40000;
    static constexpr uint32_t GeometryTextureGenLinear = 0x80000;
    static constexpr uint32_t GeometryPositionalLighting = 0x400000;

    struct ProjectionEntry {
        float4x4 viewPart, projectionPart, projection, projectionInverse;
        uint32_t segmentedAddress = 0, physicalAddress = 0;
    };

    struct OtherMode {
        uint32_t l = 0, h = 0;
    };

    struct GroupStack {
        std::array<TransformGroup, GroupStackSize> groups;
        int32_t count = 1;
        uint8_t changed = 0;
        uint32_t recordedIndex = 0;

        TransformGroup &current() { return groups[count - 1]; }
    };

    struct VertexOverride {
        uint32_t arrayAddress = 0, baseAddress = 0;
        uint8_t enabled = 0;
    };

    // One raw vertex as RDRAM holds it: four host-order words.
    struct RawVertex {
        uint32_t words[4] = {};
    };

    State *state = nullptr;
    std::array<float4x4, ModelViewStackSize> modelViewStack;
    std::array<uint32_t, ModelViewStackSize> modelViewSegmentedAddresses = {};
    std::array<uint32_t, ModelViewStackSize> modelViewPhysicalAddresses = {};
    int32_t modelViewCount = 1;
    std::array<ProjectionEntry, StackSize> projections;
    int32_t projectionCount = 1;
    uint16_t viewProjIndex = 0, worldIndex = 0, fogIndex = 0, lightIndex = 0, lookAtCode = 0;
    uint8_t lightRecordCount = 0;
    uint8_t projectionChanged = 0, projectionInverseValid = 0, viewportChanged = 0;
    float4x4 combinedMatrix;
    uint8_t modelViewChanged = 0;
    uint8_t combinedForced = 0;
    int32_t projectionIndex = -1;
    std::array<RSPViewport, StackSize> viewports;
    int32_t viewportCount = 1;
    std::array<int16_t, 4> clipRatios = {1, 1, -1, -1};
    std::array<RawVertex, VertexSlots> vertices = {};
    std::array<uint32_t, VertexSlots> vertexIndices = {};
    std::bitset<VertexSlots> usedVertices;
    // Slots loaded into the current workload; the others hold indices of a
    // workload already handed over.
    std::bitset<VertexSlots> validVertices;
    std::array<std::array<uint8_t, 16>, LightSlots> lights = {};
    uint32_t numLights = 0;
    uint32_t fogRecord = 0, lightRecordStart = 0, lightRecordTotal = 0, lookAtRecord = 0;
    uint32_t colorTableAddress = 0;
    uint8_t fogChanged = 1, lightsChanged = 0, lookAtChanged = 1;
    float3 lookAtX, lookAtY;
    std::array<OtherMode, StackSize> otherModes = {};
    int32_t otherModeCount = 1;
    std::array<uint32_t, StackSize> geometryModes = {};
    int32_t geometryModeCount = 1;
    uint8_t textureTile = 0, textureLevels = 0, textureOn = 0;
    uint16_t textureScaleS = 0, textureScaleT = 0;
    uint32_t objRenderMode = 0;
    // The 2D microcodes' object state: the last object texture record as
    // RDRAM held it (host-order words), and the load status words its sid
    // selects. Kept across tasks; only S2DEX2's load clears them.
    std::array<uint8_t, 256> objectRecord = {};
    std::array<uint32_t, 4> objectStatus = {};
    RSPFog fog;
    uint8_t noNearClipping = 0;
    uint32_t cullBothMask = 0, cullFrontMask = 0, projectionMask = 0, loadMask = 0, pushMask = 0,
             smoothShadingMask = 0;
    std::array<uint32_t, 16> segments = {};
    uint16_t viewportOriginMode = 0x800;
    int16_t viewportOffsetX = 0, viewportOffsetY = 0;
    std::array<uint16_t, StackSize> viewportOrigins = {};
    uint8_t vertexTestMode = 0;
    uint32_t vertexTestIndex = 0;
    GroupStack worldGroups, projectionGroups;
    float4x4 extMatrix1, extMatrix2, extProduct;
    float4x4 extProduct3x4;  // rows 0-2 of extProduct; row 3 unused
    float4x4 extMatrix1Inverse, extMatrix2Inverse, extProductInverse;
    std::array<VertexOverride, 2> vertexOverrides = {};
    uint8_t forceBranch = 0;

    explicit RSP(State *state);

    void reset();
    void resetExtended();
    void setGBI(const GBI &gbi);
    void setNoNearClipping(bool enabled);

    // Addresses.
    uint32_t fromSegmented(uint32_t address) const;
    // Without the final mask: the S2DEX background commands keep any
    // alignment.
    uint32_t fromSegmentedUnmasked(uint32_t address) const;
    void setSegment(uint32_t index, uint32_t base);

    // Matrices.
    void matrix(uint32_t address, uint8_t parameters);
    void matrixFloat(uint32_t address, uint8_t parameters);
    void updateMatrix(const float4x4 &m, uint32_t address, uint8_t parameters);
    void popMatrix(uint32_t count);
    void pushMatrices();
    void popMatrices();
    void forceMatrix(uint32_t address);
    void setMatrixWord(uint16_t offset, uint32_t value);
    void setModelViewChanged(bool changed) { modelViewChanged = changed ? 1 : 0; }
    void updateCombinedMatrix();
    void setExtMatrix1(uint32_t address);
    void setExtMatrix2(uint32_t address);

    // Viewports and clipping.
    void loadViewport(uint32_t address);
    void setViewport(uint32_t address, uint16_t originMode, int16_t offsetX, int16_t offsetY);
    void pushViewport();
    void popViewport();
    void setViewportOrigin(uint16_t originMode, int16_t offsetX, int16_t offsetY);
    void setClipRatio(uint32_t index, int16_t value);
    void setClipRatios(int16_t value);

    // Lights, look-at, fog.
    void setLight(uint32_t index, uint32_t address);
    void setLightColor(uint32_t index, uint32_t color);
    void setLightCount(uint32_t count);
    void setLookAt(uint32_t which, uint32_t address);
    void setLookAtVectors(const float3 &x, const float3 &y);
    void setFog(int16_t multiplier, int16_t offset);

    // Modes and texture.
    uint32_t geometryMode() const { return geometryModes[geometryModeCount - 1]; }
    const OtherMode &otherMode() const { return otherModes[otherModeCount - 1]; }
    void setGeometryMode(uint32_t bits);
    void clearGeometryMode(uint32_t bits);
    void modifyGeometryMode(uint32_t andMask, uint32_t orBits);
    void pushGeometryMode();
    void popGeometryMode();
    void setOtherMode(uint32_t h, uint32_t l);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void pushOtherMode();
    void popOtherMode();
    void setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT);
    void setObjRenderMode(uint32_t mode);
    void setPerspNorm(uint32_t) {}
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);

    // Transform groups and the extended switches.
    void setTransformGroup(uint32_t id, bool push, uint32_t which, const uint8_t flags[13], bool edit);
    void popTransformGroups(uint32_t count, uint32_t which);
    void setForceBranch(bool enabled) { forceBranch = enabled ? 1 : 0; }
    void setVertexOverride(uint32_t entry, bool enabled, uint32_t arrayAddress, uint32_t baseAddress);
    void setColorTable(uint32_t address) { colorTableAddress = address; }

    // Vertices (the standard 16-byte, the colour-indexed 12-byte, the
    // 24-byte form with a previous position, and records built in host
    // memory).
    void setVertex(uint32_t address, uint32_t count, uint32_t first);
    void setVertexColorIndexed(uint32_t address, uint32_t count, uint32_t first);
    void setVertexWithVelocity(uint32_t address, uint32_t count, uint32_t first);
    void setVertexHost(uint32_t physicalAddress, const void *records, uint32_t count, uint32_t first);
    void addProjection(uint32_t type);
    // The slots point into a workload that was handed over; they must be
    // loaded again before a triangle or an edit can use them.
    void invalidateVertices();

    // Triangles and vertex edits.
    void drawIndexedTri(uint32_t a, uint32_t b, uint32_t c) { drawIndexedTriCore(a, b, c, false); }
    void drawIndexedTriCore(uint32_t a, uint32_t b, uint32_t c, bool raw);
    void testVertex(uint32_t slot);
    void testVertexEnd();
    void modifyVertex(uint16_t slot, uint16_t where, uint32_t value);
    void setVertexColorTexcoord(uint16_t slot, uint32_t color, float s, float t);
    void nudgeVertexX(uint16_t slot, float dx);
    // The workload index of the slot's vertex, copied first when a triangle
    // already used it; UINT32_MAX for a slot out of range or not loaded.
    uint32_t detachVertex(uint16_t slot);
    void branchZ(uint32_t address, uint16_t slot, uint32_t depth, const uint8_t *&cursor);
    void branchW(uint32_t address, uint16_t slot, uint32_t depth, const uint8_t *&cursor);

private:
    ProjectionEntry &currentProjection() { return projections[projectionCount - 1]; }
    float4x4 &currentModelView() { return modelViewStack[modelViewCount - 1]; }
    RSPViewport &currentViewport() { return viewports[viewportCount - 1]; }
    uint32_t &currentGeometryMode() { return geometryModes[geometryModeCount - 1]; }
    OtherMode &currentOtherMode() { return otherModes[otherModeCount - 1]; }
    float4x4 readFloatMatrix(uint32_t physical) const;
    void loadExtMatrix(uint32_t address, float4x4 &matrix, float4x4 &inverse);
    void processVertices(uint32_t address, uint32_t start, uint32_t end, uint32_t stride, bool zeroVelocities);
    void branchTo(uint32_t address, const uint8_t *&cursor);
    bool vertexUsable(uint32_t slot) const { return slot < VertexSlots && validVertices[slot]; }
};

} // namespace Tarq
