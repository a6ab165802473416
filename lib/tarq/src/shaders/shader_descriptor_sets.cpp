#include "tarq/shader_descriptor_sets.h"

#include <algorithm>

#include "tarq/shader_library.h"

namespace Tarq {

namespace {

const strov::RenderSampler *nearestClamp(const ShaderLibrary *library) {
    return library != nullptr ? library->nearestSamplers.clampClamp.get() : nullptr;
}

const strov::RenderSampler *linearClamp(const ShaderLibrary *library) {
    return library != nullptr ? library->linearSamplers.clampClamp.get() : nullptr;
}

} // namespace

void ShaderDescriptorSet::finish(strov::RenderDevice *device, bool lastRangeIsBoundless, uint32_t boundlessRangeSize) {
    end(lastRangeIsBoundless, boundlessRangeSize);
    if (device != nullptr) {
        descriptorSet = device->createDescriptorSet(descriptorSetDesc);
    }
}

RescaleDescriptorSet::RescaleDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    const strov::RenderSampler *sampler = nearestClamp(library);
    gSampler = addImmutableSampler(3, &sampler);
    finish(device);
}

MisalignmentDescriptorSet::MisalignmentDescriptorSet(strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    finish(device);
}

RaytracingComposeDescriptorSet::RaytracingComposeDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    begin();
    const strov::RenderSampler *sampler = linearClamp(library);
    gSampler = addImmutableSampler(0, &sampler);
    gUnused = addTexture(1);
    gDiffuse = addTexture(2);
    gDirectLight = addTexture(3);
    gIndirectLight = addTexture(4);
    gReflection = addTexture(5);
    gRefraction = addTexture(6);
    gTransparent = addTexture(7);
    finish(device);
}

FbChangesClearDescriptorSet::FbChangesClearDescriptorSet(strov::RenderDevice *device) {
    begin();
    gOutputCount = addReadWriteStructuredBuffer(0);
    finish(device);
}

FbChangesCountDescriptorSet::FbChangesCountDescriptorSet(strov::RenderDevice *device) {
    begin();
    gNewInput = addFormattedBuffer(1);
    gCurInput = addFormattedBuffer(2);
    gOutputCount = addReadWriteStructuredBuffer(3);
    finish(device);
}

FbReadChangesDescriptorSet::FbReadChangesDescriptorSet(strov::RenderDevice *device) {
    begin();
    gOutputChangeColor = addReadWriteTexture(0);
    gOutputChangeDepth = addReadWriteTexture(1);
    gOutputChangeBoolean = addReadWriteTexture(2);
    finish(device);
}

FbReinterpretDescriptorSet::FbReinterpretDescriptorSet(strov::RenderDevice *device) {
    begin();
    gInputColor = addTexture(1);
    gInputTLUT = addTexture(2);
    gOutput = addReadWriteTexture(3);
    finish(device);
}

FbWriteDescriptorSet::FbWriteDescriptorSet(strov::RenderDevice *device) {
    begin();
    gOutput = addReadWriteFormattedBuffer(1);
    finish(device);
}

FbWriteInputDescriptorSet::FbWriteInputDescriptorSet(strov::RenderDevice *device) {
    begin();
    gInput = addTexture(0);
    finish(device);
}

TextureFilterDescriptorSet::TextureFilterDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    gOutput = addReadWriteTexture(2);
    const strov::RenderSampler *sampler = nearestClamp(library);
    gSampler = addImmutableSampler(3, &sampler);
    finish(device);
}

HistogramAverageDescriptorSet::HistogramAverageDescriptorSet(strov::RenderDevice *device) {
    begin();
    LuminanceHistogram = addByteAddressBuffer(1);
    LuminanceOutput = addReadWriteTexture(2);
    finish(device);
}

HistogramClearDescriptorSet::HistogramClearDescriptorSet(strov::RenderDevice *device) {
    begin();
    LuminanceHistogram = addReadWriteByteAddressBuffer(0);
    finish(device);
}

HistogramSetDescriptorSet::HistogramSetDescriptorSet(strov::RenderDevice *device) {
    begin();
    LuminanceOutput = addReadWriteTexture(1);
    finish(device);
}

LuminanceHistogramDescriptorSet::LuminanceHistogramDescriptorSet(strov::RenderDevice *device) {
    begin();
    HDRTexture = addTexture(1);
    LuminanceHistogram = addReadWriteByteAddressBuffer(2);
    finish(device);
}

RSPModifyDescriptorSet::RSPModifyDescriptorSet(strov::RenderDevice *device) {
    begin();
    srcModifyPos = addFormattedBuffer(1);
    screenPos = addReadWriteStructuredBuffer(2);
    finish(device);
}

RSPProcessDescriptorSet::RSPProcessDescriptorSet(strov::RenderDevice *device) {
    begin();
    srcPos = addFormattedBuffer(1);
    srcVel = addFormattedBuffer(2);
    srcTc = addFormattedBuffer(3);
    srcTcVel = addFormattedBuffer(4);
    srcCol = addFormattedBuffer(5);
    srcNorm = addFormattedBuffer(6);
    srcViewProjIndices = addFormattedBuffer(7);
    srcWorldIndices = addFormattedBuffer(8);
    srcFogIndices = addFormattedBuffer(9);
    srcLightIndices = addFormattedBuffer(10);
    srcLightCounts = addFormattedBuffer(11);
    srcLookAtIndices = addFormattedBuffer(12);
    rspViewportVector = addStructuredBuffer(13);
    rspFogVector = addStructuredBuffer(14);
    rspLightVector = addStructuredBuffer(15);
    rspLookAtVector = addStructuredBuffer(16);
    viewProjTransforms = addStructuredBuffer(17);
    worldTransforms = addStructuredBuffer(18);
    dstPos = addReadWriteStructuredBuffer(19);
    dstTc = addReadWriteStructuredBuffer(20);
    dstCol = addReadWriteStructuredBuffer(21);
    finish(device);
}

RSPSmoothNormalDescriptorSet::RSPSmoothNormalDescriptorSet(strov::RenderDevice *device) {
    begin();
    srcWorldPos = addStructuredBuffer(1);
    srcCol = addStructuredBuffer(2);
    srcFaceIndices = addStructuredBuffer(3);
    dstWorldNorm = addReadWriteStructuredBuffer(4);
    finish(device);
}

RSPWorldDescriptorSet::RSPWorldDescriptorSet(strov::RenderDevice *device) {
    begin();
    srcPos = addFormattedBuffer(1);
    srcVel = addFormattedBuffer(2);
    srcNorm = addFormattedBuffer(3);
    srcIndices = addFormattedBuffer(4);
    worldMats = addStructuredBuffer(5);
    invTWorldMats = addStructuredBuffer(6);
    prevWorldMats = addStructuredBuffer(7);
    dstPos = addReadWriteStructuredBuffer(8);
    dstNorm = addReadWriteStructuredBuffer(9);
    dstVel = addReadWriteStructuredBuffer(10);
    finish(device);
}

SingleTextureDescriptorSet::SingleTextureDescriptorSet(strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    finish(device);
}

VideoInterfaceDescriptorSet::VideoInterfaceDescriptorSet(const strov::RenderSampler *sampler, strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    gSampler = addImmutableSampler(2, &sampler);
    finish(device);
}

TextureCacheDescriptorSet::TextureCacheDescriptorSet(strov::RenderDevice *device) {
    begin();
    TMEM = addTexture(1);
    RGBA32 = addReadWriteTexture(2);
    finish(device);
}

FbChangesDrawDescriptorSet::FbChangesDrawDescriptorSet(strov::RenderDevice *device) {
    begin();
    gColor = addTexture(1);
    gDepth = addTexture(2);
    gBoolean = addTexture(3);
    finish(device);
}

TextureCopyDescriptorSet::TextureCopyDescriptorSet(strov::RenderDevice *device) {
    begin();
    gInput = addTexture(1);
    finish(device);
}

PostProcessDescriptorSet::PostProcessDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    begin();
    RtParams = addConstantBuffer(0);
    gInput = addTexture(1);
    gFlow = addTexture(2);
    gLumaAvg = addTexture(3);
    const strov::RenderSampler *sampler = linearClamp(library);
    gSampler = addImmutableSampler(4, &sampler);
    finish(device);
}

RSPVertexTestZDescriptorSet::RSPVertexTestZDescriptorSet(strov::RenderDevice *device) {
    begin();
    screenPos = addStructuredBuffer(1);
    srcFaceIndices = addStructuredBuffer(2);
    dstFaceIndices = addReadWriteStructuredBuffer(3);
    finish(device);
}

FramebufferRendererDescriptorCommonSet::FramebufferRendererDescriptorCommonSet(const ShaderLibrary *library, bool raytracing,
                                                                               strov::RenderDevice *device) {
    begin();
    FrParams = addConstantBuffer(1);
    instanceRDPParams = addStructuredBuffer(2);
    RDPTiles = addStructuredBuffer(3);
    GPUTiles = addStructuredBuffer(4);
    instanceRenderIndices = addStructuredBuffer(5);
    DynamicRenderParams = addStructuredBuffer(6);

    // Bindings 7 to 24: the nine wrap, mirror and clamp pairs of the linear
    // library, then those of the nearest one.
    uint32_t *const samplerMembers[2][9] = {
        {&gLinearWrapWrapSampler, &gLinearWrapMirrorSampler, &gLinearWrapClampSampler, &gLinearMirrorWrapSampler,
         &gLinearMirrorMirrorSampler, &gLinearMirrorClampSampler, &gLinearClampWrapSampler, &gLinearClampMirrorSampler,
         &gLinearClampClampSampler},
        {&gNearestWrapWrapSampler, &gNearestWrapMirrorSampler, &gNearestWrapClampSampler, &gNearestMirrorWrapSampler,
         &gNearestMirrorMirrorSampler, &gNearestMirrorClampSampler, &gNearestClampWrapSampler, &gNearestClampMirrorSampler,
         &gNearestClampClampSampler},
    };
    uint32_t binding = 7;
    for (uint32_t l = 0; l < 2; l++) {
        const SamplerLibrary *samplers = nullptr;
        if (library != nullptr) {
            samplers = l == 0 ? &library->linearSamplers : &library->nearestSamplers;
        }
        const strov::RenderSampler *pointers[9] = {};
        if (samplers != nullptr) {
            const std::unique_ptr<strov::RenderSampler> *members[9] = {
                &samplers->wrapWrap,  &samplers->wrapMirror,  &samplers->wrapClamp,
                &samplers->mirrorWrap, &samplers->mirrorMirror, &samplers->mirrorClamp,
                &samplers->clampWrap, &samplers->clampMirror, &samplers->clampClamp};
            for (uint32_t i = 0; i < 9; i++) {
                pointers[i] = members[i]->get();
            }
        }
        for (uint32_t i = 0; i < 9; i++) {
            *samplerMembers[l][i] = addImmutableSampler(binding++, &pointers[i]);
        }
    }

    RtParams = addConstantBuffer(25);
    if (raytracing) {
        gRaytracingScene = addAccelerationStructure(26);
    }
    for (uint32_t i = 0; i < 9; i++) {
        gByteAddressBuffers[i] = addByteAddressBuffer(27 + i);
    }
    for (uint32_t i = 0; i < 5; i++) {
        gStructuredBuffers[i] = addStructuredBuffer(36 + i);
    }
    for (uint32_t i = 0; i < 4; i++) {
        gReadWriteFormattedBuffers[i] = addReadWriteFormattedBuffer(41 + i);
    }
    gReadWriteTexture45 = addReadWriteTexture(45);
    gShadingPosition = addReadWriteTexture(46);
    gShadingNormal = addReadWriteTexture(47);
    gShadingSpecular = addReadWriteTexture(48);
    gDiffuse = addReadWriteTexture(49);
    gInstanceId = addReadWriteTexture(50);
    gDirectLightAccum = addReadWriteTexture(51);
    gIndirectLightAccum = addReadWriteTexture(52);
    gReflection = addReadWriteTexture(53);
    gRefraction = addReadWriteTexture(54);
    gTransparent = addReadWriteTexture(55);
    gFlow = addReadWriteTexture(56);
    gReactiveMask = addReadWriteTexture(57);
    gLockMask = addReadWriteTexture(58);
    gReadWriteTexture59 = addReadWriteTexture(59);
    gDepth = addReadWriteTexture(60);
    for (uint32_t i = 0; i < 4; i++) {
        gReadWriteTextures61[i] = addReadWriteTexture(61 + i);
    }
    gFilteredDirectLight = addReadWriteTexture(65);
    gFilteredIndirectLight = addReadWriteTexture(66);
    gTexture67 = addTexture(67);
    finish(device);
}

FramebufferRendererDescriptorTextureSet::FramebufferRendererDescriptorTextureSet(strov::RenderDevice *device,
                                                                                 uint32_t textureCount)
    : FramebufferRendererDescriptorTextureSet(
          device != nullptr ? device->getCapabilities() : [] {
              strov::RenderDeviceCapabilities boundless;
              boundless.descriptorIndexing = true;
              return boundless;
          }(),
          device, textureCount) {}

FramebufferRendererDescriptorTextureSet::FramebufferRendererDescriptorTextureSet(
    const strov::RenderDeviceCapabilities &capabilities, strov::RenderDevice *device, uint32_t textureCount)
    : textureCount(textureCount) {
    begin();
    if (capabilities.descriptorIndexing) {
        gTextures = addTexture(0, MaxTextures);
        gTMEM = gTextures;
        finish(device, true, textureCount);
    } else {
        // A fixed page: the back end fills the slots nobody writes, so the
        // whole array is always valid to read.
        const uint32_t page = FramebufferTexturePageSize;
        gTextures = addTexture(0, page);
        gTMEM = gTextures;
        finish(device, true, page);
    }
}

FramebufferRendererDescriptorFramebufferSet::FramebufferRendererDescriptorFramebufferSet(strov::RenderDevice *device) {
    begin();
    FbParams = addConstantBuffer(0);
    gTexture1 = addTexture(1);
    gBackgroundDepth = addTexture(2);
    finish(device);
}

bool framebufferTexturePagesFit(const strov::RenderDeviceCapabilities &capabilities) {
    const FramebufferRendererDescriptorCommonSet common(nullptr, capabilities.raytracing, nullptr);
    const FramebufferRendererDescriptorFramebufferSet framebuffer(nullptr);
    // The raster pixel program's colour target counts as one resource.
    uint64_t sampledImages = 2 * uint64_t(FramebufferTexturePageSize);
    uint64_t resources = 1 + 2 * uint64_t(FramebufferTexturePageSize);
    for (const ShaderDescriptorSet *set : {static_cast<const ShaderDescriptorSet *>(&common),
                                           static_cast<const ShaderDescriptorSet *>(&framebuffer)}) {
        for (const strov::RenderDescriptorRange &range : set->descriptorRanges) {
            if (range.type == strov::RenderDescriptorRangeType::SAMPLER) {
                continue;
            }
            if (range.type == strov::RenderDescriptorRangeType::TEXTURE) {
                sampledImages += range.count;
            }
            resources += range.count;
        }
    }
    return sampledImages <= capabilities.maxPerStageSampledImages && resources <= capabilities.maxPerStageResources;
}

} // namespace Tarq
