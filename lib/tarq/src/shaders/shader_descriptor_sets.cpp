/*
 * Describes the resource bindings of the GPU programs' descriptor sets, and creates the set itself
 * when a device is given. Most constructors pass a fixed list to `describe`, while the common and
 * texture sets call the builder step by step; both ways end in `finish`. The members named after
 * resources receive the range index the builder returns, which need not equal the binding number.
 * With a null device the result is a description alone, which is enough for building a pipeline
 * layout or for counting resources, as `framebufferTexturePagesFit` does.
 */
#include "tarq/shader_descriptor_sets.h"

#include <algorithm>

#include "tarq/shader_library.h"

namespace Tarq {

namespace {

// Gives null both without a library and with a library whose sampler is not made yet, so callers
// can describe a set in either state.
const strov::RenderSampler *nearestClamp(const ShaderLibrary *library) {
    return library != nullptr ? library->nearestSamplers.clampClamp.get() : nullptr;
}

const strov::RenderSampler *linearClamp(const ShaderLibrary *library) {
    return library != nullptr ? library->linearSamplers.clampClamp.get() : nullptr;
}

using T = strov::RenderDescriptorRangeType;

} // namespace

// Closes the description that `begin` opened, so ranges have to be added before this call. `end`
// comes first because the device creates the set from the finished `descriptorSetDesc`. The
// boundless flag concerns the last range added, so an array of open length must be added after all
// other ranges of its set.
void ShaderDescriptorSet::finish(strov::RenderDevice *device, bool lastRangeIsBoundless, uint32_t boundlessRangeSize) {
    end(lastRangeIsBoundless, boundlessRangeSize);
    if (device != nullptr) {
        descriptorSet = device->createDescriptorSet(descriptorSetDesc);
    }
}

// Adds one range of a single descriptor per list entry, in list order, and writes the returned
// index through `resource.index` into the member of the set being constructed. Binding numbers
// come from the list and may start at 0 or 1; they have to agree with the bindings the programs
// declare, as nothing here compares the two.
void ShaderDescriptorSet::describe(std::initializer_list<Resource> resources, strov::RenderDevice *device) {
    begin();
    for (const Resource &resource : resources) {
        // A sampler range always holds its sampler, even a null one: the set
        // may be described before the library has made its samplers.
        *resource.index = resource.type == strov::RenderDescriptorRangeType::SAMPLER
                              ? addImmutableSampler(resource.binding, &resource.sampler)
                              : addRange(resource.type, resource.binding, 1);
    }
    finish(device);
}

RescaleDescriptorSet::RescaleDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    describe(
        {
            {&gInput, T::TEXTURE, 1},
            {&gOutput, T::READ_WRITE_TEXTURE, 2},
            {&gSampler, T::SAMPLER, 3, nearestClamp(library)},
        },
        device);
}

MisalignmentDescriptorSet::MisalignmentDescriptorSet(strov::RenderDevice *device) {
    describe({{&gInput, T::TEXTURE, 1}, {&gOutput, T::READ_WRITE_TEXTURE, 2}}, device);
}

// The sampler sits at binding 0 here, ahead of the textures, unlike in the other listed sets that
// have one. `gUnused` still gets a range, so binding 1 is part of the layout.
RaytracingComposeDescriptorSet::RaytracingComposeDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    describe(
        {
            {&gSampler, T::SAMPLER, 0, linearClamp(library)},
            {&gUnused, T::TEXTURE, 1},
            {&gDiffuse, T::TEXTURE, 2},
            {&gDirectLight, T::TEXTURE, 3},
            {&gIndirectLight, T::TEXTURE, 4},
            {&gReflection, T::TEXTURE, 5},
            {&gRefraction, T::TEXTURE, 6},
            {&gTransparent, T::TEXTURE, 7},
        },
        device);
}

// The counter is the sole resource and sits at binding 0, while `FbChangesCountDescriptorSet` has
// its `gOutputCount` at binding 3. An index taken from one set must not be used with the other.
FbChangesClearDescriptorSet::FbChangesClearDescriptorSet(strov::RenderDevice *device) {
    describe({{&gOutputCount, T::READ_WRITE_STRUCTURED_BUFFER, 0}}, device);
}

FbChangesCountDescriptorSet::FbChangesCountDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&gNewInput, T::FORMATTED_BUFFER, 1},
            {&gCurInput, T::FORMATTED_BUFFER, 2},
            {&gOutputCount, T::READ_WRITE_STRUCTURED_BUFFER, 3},
        },
        device);
}

FbReadChangesDescriptorSet::FbReadChangesDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&gOutputChangeColor, T::READ_WRITE_TEXTURE, 0},
            {&gOutputChangeDepth, T::READ_WRITE_TEXTURE, 1},
            {&gOutputChangeBoolean, T::READ_WRITE_TEXTURE, 2},
        },
        device);
}

FbReinterpretDescriptorSet::FbReinterpretDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&gInputColor, T::TEXTURE, 1},
            {&gInputTLUT, T::TEXTURE, 2},
            {&gOutput, T::READ_WRITE_TEXTURE, 3},
        },
        device);
}

FbWriteDescriptorSet::FbWriteDescriptorSet(strov::RenderDevice *device) {
    describe({{&gOutput, T::READ_WRITE_FORMATTED_BUFFER, 1}}, device);
}

// The input is at binding 0, not at 1 as in `SingleTextureDescriptorSet`, so the two layouts are
// not interchangeable.
FbWriteInputDescriptorSet::FbWriteInputDescriptorSet(strov::RenderDevice *device) {
    describe({{&gInput, T::TEXTURE, 0}}, device);
}

TextureFilterDescriptorSet::TextureFilterDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    describe(
        {
            {&gInput, T::TEXTURE, 1},
            {&gOutput, T::READ_WRITE_TEXTURE, 2},
            {&gSampler, T::SAMPLER, 3, nearestClamp(library)},
        },
        device);
}

// The histogram is read-only here, at binding 1. The clear and luminance sets below describe a
// member of the same name as writable, at bindings 0 and 2, so type and binding both depend on the
// set.
HistogramAverageDescriptorSet::HistogramAverageDescriptorSet(strov::RenderDevice *device) {
    describe({{&LuminanceHistogram, T::BYTE_ADDRESS_BUFFER, 1}, {&LuminanceOutput, T::READ_WRITE_TEXTURE, 2}}, device);
}

HistogramClearDescriptorSet::HistogramClearDescriptorSet(strov::RenderDevice *device) {
    describe({{&LuminanceHistogram, T::READ_WRITE_BYTE_ADDRESS_BUFFER, 0}}, device);
}

HistogramSetDescriptorSet::HistogramSetDescriptorSet(strov::RenderDevice *device) {
    describe({{&LuminanceOutput, T::READ_WRITE_TEXTURE, 1}}, device);
}

LuminanceHistogramDescriptorSet::LuminanceHistogramDescriptorSet(strov::RenderDevice *device) {
    describe({{&HDRTexture, T::TEXTURE, 1}, {&LuminanceHistogram, T::READ_WRITE_BYTE_ADDRESS_BUFFER, 2}}, device);
}

// `screenPos` is writable here, whereas `RSPVertexTestZDescriptorSet` describes its own
// `screenPos` as a read-only structured buffer at binding 1.
RSPModifyDescriptorSet::RSPModifyDescriptorSet(strov::RenderDevice *device) {
    describe({{&srcModifyPos, T::FORMATTED_BUFFER, 1}, {&screenPos, T::READ_WRITE_STRUCTURED_BUFFER, 2}}, device);
}

// Bindings run without a gap in three groups: formatted inputs at 1 to 12, structured inputs at 13
// to 18 and writable outputs at 19 to 21. A resource inserted in the middle shifts the numbers
// after it, and the program's declarations have to follow.
RSPProcessDescriptorSet::RSPProcessDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&srcPos, T::FORMATTED_BUFFER, 1},
            {&srcVel, T::FORMATTED_BUFFER, 2},
            {&srcTc, T::FORMATTED_BUFFER, 3},
            {&srcTcVel, T::FORMATTED_BUFFER, 4},
            {&srcCol, T::FORMATTED_BUFFER, 5},
            {&srcNorm, T::FORMATTED_BUFFER, 6},
            {&srcViewProjIndices, T::FORMATTED_BUFFER, 7},
            {&srcWorldIndices, T::FORMATTED_BUFFER, 8},
            {&srcFogIndices, T::FORMATTED_BUFFER, 9},
            {&srcLightIndices, T::FORMATTED_BUFFER, 10},
            {&srcLightCounts, T::FORMATTED_BUFFER, 11},
            {&srcLookAtIndices, T::FORMATTED_BUFFER, 12},
            {&rspViewportVector, T::STRUCTURED_BUFFER, 13},
            {&rspFogVector, T::STRUCTURED_BUFFER, 14},
            {&rspLightVector, T::STRUCTURED_BUFFER, 15},
            {&rspLookAtVector, T::STRUCTURED_BUFFER, 16},
            {&viewProjTransforms, T::STRUCTURED_BUFFER, 17},
            {&worldTransforms, T::STRUCTURED_BUFFER, 18},
            {&dstPos, T::READ_WRITE_STRUCTURED_BUFFER, 19},
            {&dstTc, T::READ_WRITE_STRUCTURED_BUFFER, 20},
            {&dstCol, T::READ_WRITE_STRUCTURED_BUFFER, 21},
        },
        device);
}

RSPSmoothNormalDescriptorSet::RSPSmoothNormalDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&srcWorldPos, T::STRUCTURED_BUFFER, 1},
            {&srcCol, T::STRUCTURED_BUFFER, 2},
            {&srcFaceIndices, T::STRUCTURED_BUFFER, 3},
            {&dstWorldNorm, T::READ_WRITE_STRUCTURED_BUFFER, 4},
        },
        device);
}

// Grouped like the set above: formatted inputs at 1 to 4, matrices as structured buffers at 5 to
// 7, writable outputs at 8 to 10.
RSPWorldDescriptorSet::RSPWorldDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&srcPos, T::FORMATTED_BUFFER, 1},
            {&srcVel, T::FORMATTED_BUFFER, 2},
            {&srcNorm, T::FORMATTED_BUFFER, 3},
            {&srcIndices, T::FORMATTED_BUFFER, 4},
            {&worldMats, T::STRUCTURED_BUFFER, 5},
            {&invTWorldMats, T::STRUCTURED_BUFFER, 6},
            {&prevWorldMats, T::STRUCTURED_BUFFER, 7},
            {&dstPos, T::READ_WRITE_STRUCTURED_BUFFER, 8},
            {&dstNorm, T::READ_WRITE_STRUCTURED_BUFFER, 9},
            {&dstVel, T::READ_WRITE_STRUCTURED_BUFFER, 10},
        },
        device);
}

SingleTextureDescriptorSet::SingleTextureDescriptorSet(strov::RenderDevice *device) {
    describe({{&gInput, T::TEXTURE, 1}}, device);
}

// Takes the sampler straight from the caller instead of from a library, so the caller chooses
// filter and address modes. The sampler is part of the set's description, so a different one needs
// another set.
VideoInterfaceDescriptorSet::VideoInterfaceDescriptorSet(const strov::RenderSampler *sampler, strov::RenderDevice *device) {
    describe({{&gInput, T::TEXTURE, 1}, {&gSampler, T::SAMPLER, 2, sampler}}, device);
}

TextureCacheDescriptorSet::TextureCacheDescriptorSet(strov::RenderDevice *device) {
    describe({{&TMEM, T::TEXTURE, 1}, {&RGBA32, T::READ_WRITE_TEXTURE, 2}}, device);
}

FbChangesDrawDescriptorSet::FbChangesDrawDescriptorSet(strov::RenderDevice *device) {
    describe({{&gColor, T::TEXTURE, 1}, {&gDepth, T::TEXTURE, 2}, {&gBoolean, T::TEXTURE, 3}}, device);
}

TextureCopyDescriptorSet::TextureCopyDescriptorSet(strov::RenderDevice *device) {
    describe({{&gInput, T::TEXTURE, 1}}, device);
}

// Samples with the linear library's clamped sampler, where the rescale and texture filter sets
// take the nearest one.
PostProcessDescriptorSet::PostProcessDescriptorSet(const ShaderLibrary *library, strov::RenderDevice *device) {
    describe(
        {
            {&RtParams, T::CONSTANT_BUFFER, 0},
            {&gInput, T::TEXTURE, 1},
            {&gFlow, T::TEXTURE, 2},
            {&gLumaAvg, T::TEXTURE, 3},
            {&gSampler, T::SAMPLER, 4, linearClamp(library)},
        },
        device);
}

RSPVertexTestZDescriptorSet::RSPVertexTestZDescriptorSet(strov::RenderDevice *device) {
    describe(
        {
            {&screenPos, T::STRUCTURED_BUFFER, 1},
            {&srcFaceIndices, T::STRUCTURED_BUFFER, 2},
            {&dstFaceIndices, T::READ_WRITE_STRUCTURED_BUFFER, 3},
        },
        device);
}

// Covers bindings 1 to 67. The raytracing flag changes the layout, so a set and the pipeline
// layout it is bound with must be described with the same flag. The members are filled even with a
// null device, since the indices come from the description and not from the created set.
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
    // Runs on across both libraries: the linear samplers take 7 to 15 and the nearest ones 16 to
    // 24. For example, `gNearestWrapWrapSampler` has l = 1 and i = 0 and gets 7 + 9 = 16.
    uint32_t binding = 7;
    for (uint32_t l = 0; l < 2; l++) {
        const SamplerLibrary *samplers = nullptr;
        if (library != nullptr) {
            samplers = l == 0 ? &library->linearSamplers : &library->nearestSamplers;
        }
        // Starts as nulls, so without a library the eighteen sampler ranges are still described
        // and the bindings after them stay the same.
        const strov::RenderSampler *pointers[9] = {};
        if (samplers != nullptr) {
            // The order must match `samplerMembers` entry for entry. A swapped pair would still
            // compile, but the programs would then sample with the wrong address modes.
            // `borderBorder` has no place in this set.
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
    // Without raytracing, binding 26 stays a gap and `gRaytracingScene` is not assigned here. The
    // later bindings are written as fixed numbers, so they do not move.
    if (raytracing) {
        gRaytracingScene = addAccelerationStructure(26);
    }
    // Takes bindings 27 to 35. This loop and the next two meet without overlap, at 36 and 41, so a
    // larger count in one would run into the bindings of the next.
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
    // Takes bindings 61 to 64, just below the filtered light textures at 65 and 66.
    for (uint32_t i = 0; i < 4; i++) {
        gReadWriteTextures61[i] = addReadWriteTexture(61 + i);
    }
    gFilteredDirectLight = addReadWriteTexture(65);
    gFilteredIndirectLight = addReadWriteTexture(66);
    // The one sampled texture of this set; it adds one to the sampled image count in
    // `framebufferTexturePagesFit`.
    gTexture67 = addTexture(67);
    finish(device);
}

FramebufferRendererDescriptorTextureSet::FramebufferRendererDescriptorTextureSet(strov::RenderDevice *device,
                                                                                 uint32_t textureCount)
    : FramebufferRendererDescriptorTextureSet(
          device != nullptr ? device->getCapabilities() : [] {
              // Without a device there are no capabilities to ask, so descriptor indexing is
              // assumed and the description takes the boundless path. A caller that needs the
              // layout of a particular device without creating a set uses the other constructor
              // and passes the capabilities, as `createLayout` does.
              strov::RenderDeviceCapabilities boundless;
              boundless.descriptorIndexing = true;
              return boundless;
          }(),
          device, textureCount) {}

// Describes a single texture array at binding 0, sized by whether the device supports descriptor
// indexing. The `textureCount` member keeps the caller's number in both cases, even where the
// array is a fixed page of another length.
FramebufferRendererDescriptorTextureSet::FramebufferRendererDescriptorTextureSet(
    const strov::RenderDeviceCapabilities &capabilities, strov::RenderDevice *device, uint32_t textureCount)
    : textureCount(textureCount) {
    begin();
    if (capabilities.descriptorIndexing) {
        // `MaxTextures` is the declared upper bound of the range, while `textureCount` is the size
        // handed to `finish` for the set itself.
        gTextures = addTexture(0, MaxTextures);
        // Both names share one range, so a descriptor written through either index lands in the
        // same array.
        gTMEM = gTextures;
        finish(device, true, textureCount);
    } else {
        // A fixed page: the back end fills the slots nobody writes, so the
        // whole array is always valid to read.
        const uint32_t page = FramebufferTexturePageSize;
        // Declared length and set size are both one page here, and the requested `textureCount`
        // has no effect on them.
        gTextures = addTexture(0, page);
        gTMEM = gTextures;
        finish(device, true, page);
    }
}

FramebufferRendererDescriptorFramebufferSet::FramebufferRendererDescriptorFramebufferSet(strov::RenderDevice *device) {
    describe({{&FbParams, T::CONSTANT_BUFFER, 0}, {&gTexture1, T::TEXTURE, 1}, {&gBackgroundDepth, T::TEXTURE, 2}}, device);
}

// Tells whether one shader stage can hold two full texture pages besides the other resources of
// the renderer's layout. It describes the common and framebuffer sets with a null device, so no
// descriptor set is created, and adds up their ranges. The factor of two stands for the texture
// set, which `createLayout` adds twice.
bool framebufferTexturePagesFit(const strov::RenderDeviceCapabilities &capabilities) {
    const FramebufferRendererDescriptorCommonSet common(nullptr, capabilities.raytracing, nullptr);
    const FramebufferRendererDescriptorFramebufferSet framebuffer(nullptr);
    // The raster pixel program's colour target counts as one resource.
    uint64_t sampledImages = 2 * uint64_t(FramebufferTexturePageSize);
    // The page size is widened before it is doubled, so the product is computed in 64 bits.
    uint64_t resources = 1 + 2 * uint64_t(FramebufferTexturePageSize);
    for (const ShaderDescriptorSet *set : {static_cast<const ShaderDescriptorSet *>(&common),
                                           static_cast<const ShaderDescriptorSet *>(&framebuffer)}) {
        for (const strov::RenderDescriptorRange &range : set->descriptorRanges) {
            // Samplers count towards neither total. This leaves out the eighteen ranges at
            // bindings 7 to 24 of the common set.
            if (range.type == strov::RenderDescriptorRangeType::SAMPLER) {
                continue;
            }
            // Sampled textures count towards both limits; buffers, writable textures and the
            // raytracing scene count towards the resources alone.
            if (range.type == strov::RenderDescriptorRangeType::TEXTURE) {
                sampledImages += range.count;
            }
            resources += range.count;
        }
    }
    // With one descriptor per range and no raytracing, the common set adds 48 resources and the
    // framebuffer set 3, so the totals are two pages plus 3 sampled images and two pages plus 52
    // resources. Raytracing adds one more resource. Reaching a limit exactly still fits.
    return sampledImages <= capabilities.maxPerStageSampledImages && resources <= capabilities.maxPerStageResources;
}

} // namespace Tarq
