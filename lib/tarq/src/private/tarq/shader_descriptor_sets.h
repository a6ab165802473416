#pragma once
// The descriptor-set layouts of the fixed shaders and of the raster programs.
// Each class describes one set; given a device it also creates a set of that
// layout. Its members hold the descriptor index of each resource (counted in
// descriptors, in the order added), named as in the shaders, so that callers
// write resources by name and never count bindings themselves.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "strov/descriptor_builders.h"
#include "strov/render_interface.h"

namespace Tarq {

class ShaderLibrary;

struct ShaderDescriptorSet : strov::DescriptorSetBuilder {
    std::unique_ptr<strov::RenderDescriptorSet> descriptorSet;

    ShaderDescriptorSet() = default;
    // Sets are owned and deleted through this base.
    virtual ~ShaderDescriptorSet() = default;
    ShaderDescriptorSet(const ShaderDescriptorSet &) = delete;
    ShaderDescriptorSet &operator=(const ShaderDescriptorSet &) = delete;

protected:
    // Ends the description and, with a device, creates the set.
    void finish(strov::RenderDevice *device, bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0);

    // One resource of a set of single ranges: the member that receives its
    // descriptor index, its range type and binding, and for a sampler range
    // the immutable sampler it holds.
    struct Resource {
        uint32_t *index;
        strov::RenderDescriptorRangeType type;
        uint32_t binding;
        const strov::RenderSampler *sampler = nullptr;
    };
    // Describes the whole set, the resources in their order, and finishes it.
    void describe(std::initializer_list<Resource> resources, strov::RenderDevice *device);
};

// Sets of the shader library's common pipelines.

struct RescaleDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput, gOutput, gSampler;
    RescaleDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device);
};

struct MisalignmentDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput, gOutput;
    explicit MisalignmentDescriptorSet(strov::RenderDevice *device);
};

struct RaytracingComposeDescriptorSet : ShaderDescriptorSet {
    uint32_t gSampler, gUnused, gDiffuse, gDirectLight, gIndirectLight, gReflection, gRefraction, gTransparent;
    RaytracingComposeDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device);
};

struct FbChangesClearDescriptorSet : ShaderDescriptorSet {
    uint32_t gOutputCount;
    explicit FbChangesClearDescriptorSet(strov::RenderDevice *device);
};

struct FbChangesCountDescriptorSet : ShaderDescriptorSet {
    uint32_t gNewInput, gCurInput, gOutputCount;
    explicit FbChangesCountDescriptorSet(strov::RenderDevice *device);
};

struct FbReadChangesDescriptorSet : ShaderDescriptorSet {
    uint32_t gOutputChangeColor, gOutputChangeDepth, gOutputChangeBoolean;
    explicit FbReadChangesDescriptorSet(strov::RenderDevice *device);
};

struct FbReinterpretDescriptorSet : ShaderDescriptorSet {
    uint32_t gInputColor, gInputTLUT, gOutput;
    explicit FbReinterpretDescriptorSet(strov::RenderDevice *device);
};

struct FbWriteDescriptorSet : ShaderDescriptorSet {
    uint32_t gOutput;
    explicit FbWriteDescriptorSet(strov::RenderDevice *device);
};

struct FbWriteInputDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput;
    explicit FbWriteInputDescriptorSet(strov::RenderDevice *device);
};

struct TextureFilterDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput, gOutput, gSampler;
    TextureFilterDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device);
};

struct HistogramAverageDescriptorSet : ShaderDescriptorSet {
    uint32_t LuminanceHistogram, LuminanceOutput;
    explicit HistogramAverageDescriptorSet(strov::RenderDevice *device);
};

struct HistogramClearDescriptorSet : ShaderDescriptorSet {
    uint32_t LuminanceHistogram;
    explicit HistogramClearDescriptorSet(strov::RenderDevice *device);
};

struct HistogramSetDescriptorSet : ShaderDescriptorSet {
    uint32_t LuminanceOutput;
    explicit HistogramSetDescriptorSet(strov::RenderDevice *device);
};

struct LuminanceHistogramDescriptorSet : ShaderDescriptorSet {
    uint32_t HDRTexture, LuminanceHistogram;
    explicit LuminanceHistogramDescriptorSet(strov::RenderDevice *device);
};

struct RSPModifyDescriptorSet : ShaderDescriptorSet {
    uint32_t srcModifyPos, screenPos;
    explicit RSPModifyDescriptorSet(strov::RenderDevice *device);
};

struct RSPProcessDescriptorSet : ShaderDescriptorSet {
    uint32_t srcPos, srcVel, srcTc, srcTcVel, srcCol, srcNorm, srcViewProjIndices, srcWorldIndices, srcFogIndices,
        srcLightIndices, srcLightCounts, srcLookAtIndices;
    uint32_t rspViewportVector, rspFogVector, rspLightVector, rspLookAtVector, viewProjTransforms, worldTransforms;
    uint32_t dstPos, dstTc, dstCol;
    explicit RSPProcessDescriptorSet(strov::RenderDevice *device);
};

struct RSPSmoothNormalDescriptorSet : ShaderDescriptorSet {
    uint32_t srcWorldPos, srcCol, srcFaceIndices, dstWorldNorm;
    explicit RSPSmoothNormalDescriptorSet(strov::RenderDevice *device);
};

struct RSPWorldDescriptorSet : ShaderDescriptorSet {
    uint32_t srcPos, srcVel, srcNorm, srcIndices, worldMats, invTWorldMats, prevWorldMats, dstPos, dstNorm, dstVel;
    explicit RSPWorldDescriptorSet(strov::RenderDevice *device);
};

struct SingleTextureDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput;
    explicit SingleTextureDescriptorSet(strov::RenderDevice *device);
};

struct VideoInterfaceDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput, gSampler;
    VideoInterfaceDescriptorSet(const strov::RenderSampler *sampler, strov::RenderDevice *device);
};

struct TextureCacheDescriptorSet : ShaderDescriptorSet {
    uint32_t TMEM, RGBA32;
    explicit TextureCacheDescriptorSet(strov::RenderDevice *device);
};

// Sets of the multisampling pipelines.

struct FbChangesDrawDescriptorSet : ShaderDescriptorSet {
    uint32_t gColor, gDepth, gBoolean;
    explicit FbChangesDrawDescriptorSet(strov::RenderDevice *device);
};

struct TextureCopyDescriptorSet : ShaderDescriptorSet {
    uint32_t gInput;
    explicit TextureCopyDescriptorSet(strov::RenderDevice *device);
};

struct PostProcessDescriptorSet : ShaderDescriptorSet {
    uint32_t RtParams, gInput, gFlow, gLumaAvg, gSampler;
    PostProcessDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device);
};

struct RSPVertexTestZDescriptorSet : ShaderDescriptorSet {
    uint32_t screenPos, srcFaceIndices, dstFaceIndices;
    explicit RSPVertexTestZDescriptorSet(strov::RenderDevice *device);
};

// Sets of the raster programs, also those of the ray-tracing buffer view and
// set 1 of the vertex depth test.

// Set 0. The acceleration structure at binding 26 exists only with
// `raytracing`; without it `gRaytracingScene` stays 0 and every later index
// is one lower.
struct FramebufferRendererDescriptorCommonSet : ShaderDescriptorSet {
    uint32_t FrParams;
    uint32_t instanceRDPParams, RDPTiles, GPUTiles, instanceRenderIndices, DynamicRenderParams;
    uint32_t gLinearWrapWrapSampler, gLinearWrapMirrorSampler, gLinearWrapClampSampler, gLinearMirrorWrapSampler,
        gLinearMirrorMirrorSampler, gLinearMirrorClampSampler, gLinearClampWrapSampler, gLinearClampMirrorSampler,
        gLinearClampClampSampler;
    uint32_t gNearestWrapWrapSampler, gNearestWrapMirrorSampler, gNearestWrapClampSampler, gNearestMirrorWrapSampler,
        gNearestMirrorMirrorSampler, gNearestMirrorClampSampler, gNearestClampWrapSampler, gNearestClampMirrorSampler,
        gNearestClampClampSampler;
    uint32_t RtParams;
    uint32_t gRaytracingScene = 0;
    uint32_t gByteAddressBuffers[9];
    uint32_t gStructuredBuffers[5];
    uint32_t gReadWriteFormattedBuffers[4];
    uint32_t gReadWriteTexture45;
    uint32_t gShadingPosition, gShadingNormal, gShadingSpecular, gDiffuse, gInstanceId, gDirectLightAccum,
        gIndirectLightAccum, gReflection, gRefraction, gTransparent, gFlow, gReactiveMask, gLockMask;
    uint32_t gReadWriteTexture59;
    uint32_t gDepth;
    uint32_t gReadWriteTextures61[4];
    uint32_t gFilteredDirectLight, gFilteredIndirectLight;
    uint32_t gTexture67;

    // `library` may be null when only the descriptor counts matter.
    FramebufferRendererDescriptorCommonSet(const ShaderLibrary *library, bool raytracing, strov::RenderDevice *device);
};

// Sets 1 and 2: the texture cache's textures and the TMEM images. With
// descriptor indexing it is a boundless array of up to 8192 textures of which
// `textureCount` are allocated; without it, a fixed page of
// `FramebufferTexturePageSize` textures.
struct FramebufferRendererDescriptorTextureSet : ShaderDescriptorSet {
    static constexpr uint32_t MaxTextures = 8192;

    uint32_t textureCount;
    uint32_t gTextures, gTMEM;

    // Decides by the device's capabilities; a null device describes the
    // boundless form.
    FramebufferRendererDescriptorTextureSet(strov::RenderDevice *device, uint32_t textureCount);
    FramebufferRendererDescriptorTextureSet(const strov::RenderDeviceCapabilities &capabilities,
                                            strov::RenderDevice *device, uint32_t textureCount);
};

// Set 3 of the raster programs.
struct FramebufferRendererDescriptorFramebufferSet : ShaderDescriptorSet {
    uint32_t FbParams, gTexture1, gBackgroundDepth;
    explicit FramebufferRendererDescriptorFramebufferSet(strov::RenderDevice *device);
};

// How many textures each of the two texture sets holds per page: the length
// of the raster programs' texture arrays, given by the build to both.
constexpr uint32_t FramebufferTexturePageSize = TARQ_TEXTURE_PAGE_SLOTS;
static_assert(FramebufferTexturePageSize >= 1 && FramebufferTexturePageSize <= 8192);

// Whether a device's per-stage limits hold two pages beside what the raster
// layout's sets 0 and 3 and its colour target use; the raster programs cannot
// run on a device that does not.
bool framebufferTexturePagesFit(const strov::RenderDeviceCapabilities &capabilities);

} // namespace Tarq
