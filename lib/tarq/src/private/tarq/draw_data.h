#pragma once
// A workload's draw data on the GPU: the counted arrays go to their
// drawBuffers slots incrementally (only the elements appended since the last
// commit cross), and three compute passes turn RSP vertices into
// screen-ready ones: RSPProcess (transforms, lights, fog, texture
// coordinates, interpolated by the frame weights), RSPModify (the vertex
// edits) and RSPWorld (world-space positions, normals and velocities).
#include <cstdint>

#include "strov/render_interface.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/workload.h"

namespace Tarq {

class BufferUploader;
class ShaderLibrary;
struct RenderWorker;

// Indices into Workload::drawDataCounts.
enum class CountedArray : uint32_t {
    SrcPos, SrcVel, SrcTc, SrcTcVel, SrcCol, SrcViewProjIndices, SrcWorldIndices, SrcFogIndices, SrcLightIndices,
    SrcLightCounts, SrcLookAtIndices, SrcFaceIndices, SrcModifyPos, RdpParams, CallPresetRecords, RenderParams,
    ViewProjTransforms, WorldTransforms, RdpTiles, GpuTiles, CallTiles, Viewports, Fogs, Lights, LookAts,
    LoadOperations, TriPos, TriTc, TriCol, Count
};
static_assert(size_t(CountedArray::Count) == Workload::CountedArrays);

// Workload::drawBuffers slots. Slots 18 and 23 to 26 are filled by the
// renderer's call textures and the per-frame buffer processors.
namespace DrawBufferSlot {
enum : uint32_t {
    SrcPos = 0, SrcVel = 1, SrcTc = 2, SrcTcVel = 3, SrcCol = 4, SrcViewProjIndices = 5, SrcWorldIndices = 6,
    SrcFogIndices = 7, SrcLightIndices = 8, SrcLightCounts = 9, SrcLookAtIndices = 10, SrcFaceIndices = 11,
    SrcModifyPos = 12, RdpParams = 13, RenderParams = 16, RdpTiles = 17, GpuTiles = 18, Viewports = 19, Fogs = 20,
    Lights = 21, LookAts = 22, WorldMats = 23, ViewProjTransforms = 24, PrevWorldMats = 25, InvTWorldMats = 26,
    TriPos = 27, TriTc = 28, TriCol = 29,
};
}

// Workload::outputBuffers, with the bytes each holds per entry.
namespace OutputBufferIndex {
enum : uint32_t { DstPos = 0, DstTc = 1, DstCol = 2, WorldPos = 3, WorldNorm = 4, WorldVel = 5, TestZIndices = 6 };
}
inline constexpr uint64_t OutputEntryBytes[Workload::OutputBufferCount] = {16, 8, 16, 16, 16, 16, 4};

namespace DrawDataUpload {

// The current count of every counted array is its length now.
void computeCounts(Workload &workload);
// Submits the 23 uploaded arrays from their committed to their current
// count on `uploader`; the arrays stay unchanged until it has been waited
// for.
void updateBuffers(Workload &workload, strov::RenderDevice *device, RenderWorker *worker, BufferUploader &uploader);
// Grows the output buffers the vertex count (and the vertex depth test's
// face count) no longer fits; a new buffer starts unfilled.
void updateOutputBuffers(Workload &workload, strov::RenderDevice *device);
// What was current is now held by the GPU.
void commitCounts(Workload &workload);

}  // namespace DrawDataUpload

// The weights a vertex pass interpolates with: 0 is the previous game
// frame, 1 the current one.
struct VertexPassContext {
    Workload *workload = nullptr;
    float firstWeight = 0.0f;
    float secondWeight = 1.0f;
};

// The RSPProcess and RSPModify passes over the vertices not processed yet.
class DrawBufferViews {
public:
    struct ProcessConstants {
        uint32_t vertexStart = 0;
        uint32_t vertexCount = 0;
        float prevFrameWeight = 0.0f;
        float curFrameWeight = 1.0f;
    };
    struct ModifyConstants {
        uint32_t modifyCount = 0;
    };

    ProcessConstants processConstants;
    ModifyConstants modifyConstants;
    RSPProcessDescriptorSet processSet;
    RSPModifyDescriptorSet modifySet;

    explicit DrawBufferViews(strov::RenderDevice *device);

    // Takes the vertices behind the filled mark of the screen position
    // output, advances the three screen-space marks past them and binds the
    // workload's buffers.
    void update(const VertexPassContext &context);
    // 64 vertices (or modifications) per thread group; nothing for a pass
    // with nothing to do.
    void record(strov::RenderCommandList *list, const ShaderLibrary &library, Workload &workload);
};

// The world-space pass, when the configuration enables it.
class RSPWorldPass {
public:
    struct Constants {
        uint32_t vertexStart = 0;
        uint32_t vertexCount = 0;
        float prevFrameWeight = 0.0f;
        float curFrameWeight = 1.0f;
    };

    Constants constants;
    RSPWorldDescriptorSet set;

    explicit RSPWorldPass(strov::RenderDevice *device);

    // The caller passes the weights in the opposite order from
    // DrawBufferViews::update, so both passes see the same pair.
    void update(const VertexPassContext &context);
    void record(strov::RenderCommandList *list, const ShaderLibrary &library, Workload &workload);
};

}  // namespace Tarq
