// strov: command lists: barriers, draws, dispatches, copies and ray
// dispatches recorded for a queue, and the fences and semaphores that
// order their execution.
#pragma once

#include <cstdint>

#include "strov/render_descriptors.h"
#include "strov/render_formats.h"
#include "strov/render_pipelines.h"
#include "strov/render_raytracing.h"
#include "strov/render_resources.h"

namespace strov {

// Defines the plain structs that describe barriers, views, regions and copy endpoints, and the
// abstract command list whose calls take them. A RenderCommandQueue creates the lists and later
// receives them in executeCommandLists, together with the semaphores to wait on and to signal and
// an optional fence. Resource pointers in the structs are raw and own nothing. The fence and the
// semaphore expose only a destructor, so callers hold them and pass them back to the queue.
enum class RenderCommandListType : uint32_t { UNKNOWN = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };

namespace RenderBarrierStage {
// Bits to be combined with |. The enum is unscoped, so the result converts to the uint32_t that
// barriers takes without a cast. GRAPHICS_AND_COMPUTE is 0x1 | 0x2 and ALL adds COPY, 0x4; a new
// stage bit has to be added to ALL as well.
enum : uint32_t { NONE = 0x0, GRAPHICS = 0x1, COMPUTE = 0x2, COPY = 0x4, GRAPHICS_AND_COMPUTE = 0x3, ALL = 0x7 };
}

namespace RenderBufferAccess {
// Reading and writing together has no name of its own and is written READ | WRITE, which is 0x3.
enum : uint32_t { NONE = 0x0, READ = 0x1, WRITE = 0x2 };
}

// Carries one set of access bits and no field for the access that came before.
struct RenderBufferBarrier {
    RenderBuffer *buffer = nullptr;
    uint32_t accessBits = RenderBufferAccess::NONE;
};

// As with buffers, there is a single layout here and no field for the previous one.
struct RenderTextureBarrier {
    RenderTexture *texture = nullptr;
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
};

// Position and size, in contrast to RenderRect, which holds edges. The default depth range is the
// full 0 to 1, but width and height start at zero and have to be set.
struct RenderViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

// Edges rather than an origin and a size, so moving a rect means changing both left and right, or
// both top and bottom.
struct RenderRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct RenderBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t front = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t back = 0;
};

// The default is opaque black, because alpha alone starts at 1.
struct RenderColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct RenderIndexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
};

// Holds no stride; that comes from the RenderInputSlot array given to setVertexBuffers beside the
// views.
struct RenderVertexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
};

enum class RenderTextureCopyType : uint32_t { UNKNOWN = 0, SUBRESOURCE = 1, PLACED_FOOTPRINT = 2 };

// One end of a copyTextureRegion: either a subresource of a texture or a region of a buffer laid
// out as texels. The two factories below set the resource pointer, the type and the matching union
// member together, and leave the other resource pointer null.
struct RenderTextureCopyLocation {
    const RenderTexture *texture = nullptr;
    const RenderBuffer *buffer = nullptr;
    RenderTextureCopyType type = RenderTextureCopyType::UNKNOWN;
    // Both members share storage, so type must be checked before either is read. placedFootprint
    // is the one with an initializer, hence a default-made location starts with a zeroed footprint
    // even though its type is UNKNOWN.
    union {
        struct {
            uint32_t index;
            uint32_t arrayIndex;
        } subresource;
        struct {
            RenderFormat format;
            uint32_t width;
            uint32_t height;
            uint32_t depth;
            uint32_t rowWidth;
            uint64_t offset;
        } placedFootprint = {};
    };

    static RenderTextureCopyLocation Subresource(const RenderTexture *texture, uint32_t index = 0, uint32_t arrayIndex = 0) {
        RenderTextureCopyLocation loc;
        loc.texture = texture;
        loc.type = RenderTextureCopyType::SUBRESOURCE;
        // Assigning here makes subresource the active member in place of the zeroed footprint.
        loc.subresource.index = index;
        loc.subresource.arrayIndex = arrayIndex;
        return loc;
    }

    static RenderTextureCopyLocation PlacedFootprint(const RenderBuffer *buffer, RenderFormat format, uint32_t width,
                                                     uint32_t height, uint32_t depth, uint32_t rowWidth,
                                                     uint64_t offset = 0) {
        RenderTextureCopyLocation loc;
        loc.buffer = buffer;
        loc.type = RenderTextureCopyType::PLACED_FOOTPRINT;
        // Filled by position, so this list has to follow the field order of placedFootprint; most
        // of the fields are plain integers and a mix-up could compile.
        loc.placedFootprint = {format, width, height, depth, rowWidth, offset};
        return loc;
    }
};

// Has no UNKNOWN entry, unlike most enums here: a zeroed value means MIN, while
// resolveTextureRegion defaults to AVERAGE.
enum class RenderResolveMode : uint32_t { MIN = 0, MAX = 1, AVERAGE = 2 };

struct RenderCommandFence {
    virtual ~RenderCommandFence() = default;
};

struct RenderCommandSemaphore {
    virtual ~RenderCommandSemaphore() = default;
};

struct RenderFramebuffer;

// Layouts, push constants and descriptor sets are bound through three parallel groups of calls,
// for compute, graphics and ray tracing, while setPipeline is shared by all kinds of pipeline.
struct RenderCommandList {
    virtual ~RenderCommandList() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
    // One stage mask, made of RenderBarrierStage bits, covers all the buffer and texture barriers
    // of the call. Barriers that need different stages take separate calls.
    virtual void barriers(uint32_t stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                          const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) = 0;
    virtual void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) = 0;
    virtual void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                           const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) = 0;
    virtual void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                               uint32_t startInstanceLocation) = 0;
    virtual void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                      int32_t baseVertexLocation, uint32_t startInstanceLocation) = 0;
    virtual void setPipeline(const RenderPipeline *pipeline) = 0;
    virtual void setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    virtual void setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    virtual void setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) = 0;
    virtual void setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    virtual void setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setIndexBuffer(const RenderIndexBufferView *view) = 0;
    // views and inputSlots are separate arrays: the first gives the memory, the second the stride
    // and the per-vertex or per-instance stepping.
    virtual void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                  const RenderInputSlot *inputSlots) = 0;
    virtual void setViewports(const RenderViewport *viewports, uint32_t count) = 0;
    virtual void setScissors(const RenderRect *scissorRects, uint32_t count) = 0;
    virtual void setFramebuffer(const RenderFramebuffer *framebuffer) = 0;
    virtual void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) = 0;
    virtual void clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects = nullptr,
                            uint32_t clearRectsCount = 0) = 0;
    // Depth and stencil have separate flags, so one can be cleared while the other is kept.
    virtual void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                            const RenderRect *clearRects = nullptr, uint32_t clearRectsCount = 0) = 0;
    virtual void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) = 0;
    // The destination comes first. An upload passes a PlacedFootprint of the buffer as srcLocation
    // and a Subresource of the texture as dstLocation; a readback swaps the two.
    virtual void copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                                   uint32_t dstX = 0, uint32_t dstY = 0, uint32_t dstZ = 0,
                                   const RenderBox *srcBox = nullptr) = 0;
    // Takes no offset or size, unlike copyBufferRegion; copyTexture likewise takes no region.
    virtual void copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) = 0;
    virtual void copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) = 0;
    virtual void resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) = 0;
    // Devices report this separately, in RenderDeviceCapabilities::resolveTextureRegion, so
    // callers should check that flag first. Unlike resolveTexture it can take a source rect and a
    // mode.
    virtual void resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                      const RenderTexture *srcTexture, const RenderRect *srcRect = nullptr,
                                      RenderResolveMode resolveMode = RenderResolveMode::AVERAGE) = 0;
    // buildInfo is filled beforehand by RenderDevice::setBottomLevelASBuildInfo, and the caller
    // supplies the scratch memory.
    virtual void buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                    RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) = 0;
    // Follows the same pattern with setTopLevelASBuildInfo, plus a buffer that holds the
    // instances.
    virtual void buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                                 RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) = 0;
    virtual void discardTexture(const RenderTexture *texture) = 0;
    // Vulkan wants a query reset before a timestamp is written to it again, so record this ahead
    // of writeTimestamp when a pool is reused.
    virtual void resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) = 0;
    virtual void writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) = 0;
};

} // namespace strov
