/*
 * Turns embedded shader blobs into the renderer's fixed compute and graphics pipelines, storing
 * each layout and pipeline pair in a FixedPipeline. The constructor creates nothing; one set-up
 * step makes the samplers and the pipelines that take no sample count, the other takes the
 * multisampling settings. Both work through a Builder, which creates layout, program and pipeline
 * in that order and throws when the device returns null. A stop callback is polled before each
 * pipeline: while it returns true, pipelines are skipped without an error, so a normal return does
 * not prove that every member was built. Destruction releases everything in reverse.
 */
#include "tarq/shader_library.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "shader_blobs.h"
#include "tarq/shader_descriptor_sets.h"

namespace Tarq {

namespace {

using strov::RenderFormat;
using strov::RenderShaderFormat;

// Turns a null result from the device into an exception that names the part and the member, such
// as "The shader library could not create the pipeline of idle". The returned pointer is borrowed;
// ownership stays with the unique_ptr passed in.
template <typename T> T *checked(const std::unique_ptr<T> &object, const char *member, const char *what) {
    if (object == nullptr) {
        throw std::runtime_error(std::string("The shader library could not create the ") + what + " of " + member);
    }
    return object.get();
}

// The VI pass maps the picture straight onto the screen: a plain bilinear
// lookup, black beyond the picture. An anisotropic lookup would spread over
// its footprint and mix rows and columns even at 1:1, where a picture must
// pass unchanged.
std::unique_ptr<strov::RenderSampler> createVideoInterfaceSampler(strov::RenderDevice *device) {
    strov::RenderSamplerDesc desc = SamplerLibrary::baseDesc(strov::RenderFilter::LINEAR, false);
    desc.addressU = strov::RenderTextureAddressMode::BORDER;
    desc.addressV = strov::RenderTextureAddressMode::BORDER;
    // Replaces whatever bias the shared base description carries, so that the lookup is not
    // shifted towards another mip level.
    desc.mipLODBias = 0.0f;
    std::unique_ptr<strov::RenderSampler> sampler = device->createSampler(desc);
    checked(sampler, "videoInterfaceLinear", "sampler");
    return sampler;
}

// A set built for one call only: it lives until the call's statement ends.
const ShaderDescriptorSet *lasting(const ShaderDescriptorSet &set) { return &set; }

// Creates the programs of one set-up step from the embedded blobs.
class Builder {
public:
    // The device pointer is borrowed and must outlive the builder. The shader format is read once
    // here and used for every program; a null stopped callback means that set-up runs to its end.
    Builder(strov::RenderInterface *renderInterface, strov::RenderDevice *device, bool (*stopped)())
        : device(device), format(renderInterface->getCapabilities().shaderFormat), stopped(stopped) {}

    // Creates one program from a blob and hands ownership to the caller, who must keep it until
    // the pipeline using it has been created. The entry name has to match the one compiled into
    // the blob.
    std::unique_ptr<strov::RenderShader> shader(const ShaderBlobs::Blob &blob, const char *entry, const char *member) {
        // Only SPIR-V is built here; another format gets no data.
        const bool spirv = format == RenderShaderFormat::SPIRV;
        auto result = device->createShader(spirv ? blob.data : nullptr, spirv ? blob.size : 0, entry, format);
        checked(result, member, "program");
        return result;
    }

    // Creates the pipeline layout and stores it in the target. Sets are added in the order of the
    // list, so the order at the call must agree with the set numbers the shader declares. The push
    // constant range starts at offset 0 and is visible to the given stage alone.
    void layout(FixedPipeline &target, const char *member, uint32_t pushSize, uint32_t stage,
                std::initializer_list<const ShaderDescriptorSet *> sets) {
        strov::PipelineLayoutBuilder builder;
        builder.begin(false, false);
        // Programs without push constants pass 0 and get no range at all, as an empty range is not
        // valid in Vulkan.
        if (pushSize > 0) {
            builder.addPushConstant(0, 0, pushSize, stage);
        }
        for (const ShaderDescriptorSet *set : sets) {
            builder.addDescriptorSet(*set);
        }
        builder.end();
        target.pipelineLayout = device->createPipelineLayout(builder.layoutDesc);
        checked(target.pipelineLayout, member, "layout");
    }

    // Builds layout, program and pipeline for one compute member. The program is a local that is
    // released on return, since the finished pipeline no longer needs it.
    void compute(FixedPipeline &target, const char *member, const ShaderBlobs::Blob &blob, uint32_t pushSize,
                 std::initializer_list<const ShaderDescriptorSet *> sets) {
        // Asked before anything is created, so a stop leaves both parts of the member untouched
        // instead of a layout without a pipeline. A pipeline already being compiled is not
        // interrupted.
        if (stopping()) {
            return;
        }
        layout(target, member, pushSize, strov::RenderShaderStageFlag::COMPUTE, sets);
        const auto program = shader(blob, "CSMain", member);
        strov::RenderComputePipelineDesc desc;
        desc.pipelineLayout = target.pipelineLayout.get();
        desc.computeShader = program.get();
        target.pipeline = device->createComputePipeline(desc);
        checked(target.pipeline, member, "pipeline");
    }

    // The state in which the graphics pipelines differ; the rest is fixed in graphics(). The
    // multisampling pointer is borrowed for the call, and null keeps the description's default.
    struct Graphics {
        bool alphaBlend = false;
        bool depth = false;
        RenderFormat target = RenderFormat::UNKNOWN;
        const strov::RenderMultisampling *multisampling = nullptr;
    };

    // Graphics counterpart of compute(). The vertex program is borrowed because one full-screen
    // program serves all graphics pipelines of a step, while the pixel program is created here.
    // Push constants reach the pixel stage only, so the vertex program can't read them.
    void graphics(FixedPipeline &target, const char *member, const strov::RenderShader *vertex, const ShaderBlobs::Blob &blob,
                  uint32_t pushSize, std::initializer_list<const ShaderDescriptorSet *> sets, const Graphics &state) {
        if (stopping()) {
            return;
        }
        layout(target, member, pushSize, strov::RenderShaderStageFlag::PIXEL, sets);
        const auto pixel = shader(blob, "PSMain", member);
        strov::RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = target.pipelineLayout.get();
        desc.vertexShader = vertex;
        desc.pixelShader = pixel.get();
        // Pipelines without depth keep NEVER; the depth branch below replaces it with ALWAYS.
        desc.depthFunction = strov::RenderComparisonFunction::NEVER;
        desc.depthClipEnabled = false;
        desc.primitiveTopology = strov::RenderPrimitiveTopology::TRIANGLE_LIST;
        desc.cullMode = strov::RenderCullMode::NONE;
        desc.renderTargetCount = 1;
        desc.renderTargetFormat[0] = state.target;
        strov::RenderBlendDesc &blend = desc.renderTargetBlend[0];
        blend = strov::RenderBlendDesc();
        // Colour is mixed by source alpha, while alpha itself accumulates as coverage. A source
        // alpha of 0.25 over a target alpha of 0.5 gives 0.25 * source + 0.75 * target for colour
        // and 0.25 + 0.75 * 0.5 = 0.625 for alpha.
        if (state.alphaBlend) {
            blend.blendEnabled = true;
            blend.srcBlend = strov::RenderBlend::SRC_ALPHA;
            blend.dstBlend = strov::RenderBlend::INV_SRC_ALPHA;
            blend.srcBlendAlpha = strov::RenderBlend::ONE;
            blend.dstBlendAlpha = strov::RenderBlend::INV_SRC_ALPHA;
        }
        if (state.depth) {
            // Depth writes take place only while the depth test is enabled, so the test is on but
            // passes everything: each pixel drawn replaces the stored depth, whatever was there.
            desc.depthEnabled = true;
            desc.depthWriteEnabled = true;
            desc.depthFunction = strov::RenderComparisonFunction::ALWAYS;
            desc.depthTargetFormat = RenderFormat::D32_FLOAT;
        }
        if (state.multisampling != nullptr) {
            desc.multisampling = *state.multisampling;
        }
        target.pipeline = device->createGraphicsPipeline(desc);
        checked(target.pipeline, member, "pipeline");
    }

    // Each pipeline can keep a software device's compiler busy for a while.
    bool stopping() const { return stopped != nullptr && stopped(); }

    strov::RenderDevice *device;
    RenderShaderFormat format;
    bool (*stopped)();
};

} // namespace

// The one place that chooses the colour buffer format. The pipelines drawing into colour buffers
// take it from here, because a pipeline's target format must match the attachment it is used with.
RenderFormat colorBufferFormat(bool usesHDR) {
    return usesHDR ? RenderFormat::R16G16B16A16_UNORM : RenderFormat::R8G8B8A8_UNORM;
}

// Records the flags alone. The pipelines stay empty until the set-up functions run, and usesHDR
// must be known by then because it decides their target formats.
ShaderLibrary::ShaderLibrary(bool usesHDR, bool usesHardwareResolve)
    : usesHDR(usesHDR), usesHardwareResolve(usesHardwareResolve) {}

// Releases in a fixed order: pipelines and layouts first, samplers last, since the layouts were
// built from sets that refer to the samplers. The device must still exist at this point.
ShaderLibrary::~ShaderLibrary() {
    // A new FixedPipeline member belongs in this list too; otherwise it would be destroyed after
    // the samplers, outside this order.
    FixedPipeline *members[] = {
        &bicubicScaling, &boxFilter, &raytracingCompose, &raytracingDebug, &fbChangesClear, &fbChangesDrawColor,
        &fbChangesDrawDepth, &fbReadChanges, &fbReadAll, &fbReinterpret, &fbWriteColor, &fbWriteDepth, &fbWriteDepthMS,
        &textureFilter, &histogramAverage, &histogramClear, &histogramSet, &idle, &luminanceHistogram, &postProcess,
        &rspModify, &rspProcess, &rspSmoothNormal, &rspVertexTestZ, &rspVertexTestZMS, &rspWorld, &colorToDepthCopy,
        &depthToColorCopy, &colorToDepthCopyMS, &depthToColorCopyMS, &textureDecode, &textureCopy, &textureCopyResolve,
        &videoInterfaceLinear, &videoInterfaceNearest, &videoInterfacePixelScaling};
    // Counts down without the unsigned index wrapping: with three entries it visits 2, 1, 0 and
    // stops. Members that were skipped or stopped hold null, for which reset does nothing.
    for (size_t i = std::size(members); i-- > 0;) {
        members[i]->pipeline.reset();
        members[i]->pipelineLayout.reset();
    }
    nearestSamplers = SamplerLibrary();
    linearSamplers = SamplerLibrary();
    videoInterfaceSampler.reset();
}

// Creates the vertex program and the samplers first, then the pipelines. The vertex program and
// samplers are made even if a stop is already requested, as the callback is asked only per
// pipeline.
void ShaderLibrary::setupCommonShaders(strov::RenderInterface *renderInterface, strov::RenderDevice *device,
                                       bool (*stopped)()) {
    namespace B = ShaderBlobs;
    Builder build(renderInterface, device, stopped);
    const auto vertex = build.shader(B::fullscreenVS, "VSMain", "the full-screen vertex program");
    // The samplers must exist before the pipelines below: several descriptor sets receive this
    // library or a sampler pointer when they are constructed, and would otherwise be given null
    // samplers.
    nearestSamplers = SamplerLibrary(device, strov::RenderFilter::NEAREST, false);
    linearSamplers = SamplerLibrary(device, strov::RenderFilter::LINEAR, true);
    videoInterfaceSampler = createVideoInterfaceSampler(device);

    using G = Builder::Graphics;
    const G opaqueColor{false, false, colorBufferFormat(usesHDR), nullptr};
    // The three video interface pipelines draw in this format whether or not HDR is used, unlike
    // those that draw into colour buffers.
    const G swapChain{false, false, RenderFormat::B8G8R8A8_UNORM, nullptr};

    // The numbers in these calls are push constant sizes in bytes and must agree with the block
    // the shader declares. The descriptor sets serve only to describe the layout and are gone once
    // the call returns.
    build.compute(bicubicScaling, "bicubicScaling", B::bicubicScalingCS, 16, {lasting(RescaleDescriptorSet(this, nullptr))});
    build.compute(boxFilter, "boxFilter", B::boxFilterCS, 24, {lasting(MisalignmentDescriptorSet(nullptr))});
    build.graphics(raytracingCompose, "raytracingCompose", vertex.get(), B::raytracingComposePS, 0,
                   {lasting(RaytracingComposeDescriptorSet(this, nullptr))}, G{true, false, RenderFormat::R32G32B32A32_FLOAT, nullptr});
    build.compute(idle, "idle", B::idleCS, 0, {});
    build.compute(fbChangesClear, "fbChangesClear", B::fbChangesClearCS, 0, {lasting(FbChangesClearDescriptorSet(nullptr))});
    {
        // Named objects instead of lasting(), because two pipelines share them. Both programs
        // therefore get the same set order and push constant size.
        const FbChangesCountDescriptorSet count(nullptr);
        const FbReadChangesDescriptorSet changes(nullptr);
        build.compute(fbReadChanges, "fbReadChanges", B::fbReadChangesCS, 36, {&count, &changes});
        build.compute(fbReadAll, "fbReadAll", B::fbReadAllCS, 36, {&count, &changes});
    }
    build.compute(fbReinterpret, "fbReinterpret", B::fbReinterpretCS, 52, {lasting(FbReinterpretDescriptorSet(nullptr))});
    {
        // The output set comes first and the input set second for all three write programs, so
        // they have equal layouts.
        const FbWriteDescriptorSet output(nullptr);
        const FbWriteInputDescriptorSet input(nullptr);
        build.compute(fbWriteColor, "fbWriteColor", B::fbWriteColorCS, 36, {&output, &input});
        build.compute(fbWriteDepth, "fbWriteDepth", B::fbWriteDepthCS, 36, {&output, &input});
        build.compute(fbWriteDepthMS, "fbWriteDepthMS", B::fbWriteDepthMSCS, 36, {&output, &input});
    }
    build.compute(textureFilter, "textureFilter", B::textureFilterCS, 16, {lasting(TextureFilterDescriptorSet(this, nullptr))});
    build.compute(histogramAverage, "histogramAverage", B::histogramAverageCS, 20, {lasting(HistogramAverageDescriptorSet(nullptr))});
    build.compute(histogramClear, "histogramClear", B::histogramClearCS, 0, {lasting(HistogramClearDescriptorSet(nullptr))});
    build.compute(histogramSet, "histogramSet", B::histogramSetCS, 4, {lasting(HistogramSetDescriptorSet(nullptr))});
    build.compute(luminanceHistogram, "luminanceHistogram", B::luminanceHistogramCS, 16,
                  {lasting(LuminanceHistogramDescriptorSet(nullptr))});
    build.compute(rspModify, "rspModify", B::rspModifyCS, 4, {lasting(RSPModifyDescriptorSet(nullptr))});
    build.compute(rspProcess, "rspProcess", B::rspProcessCS, 16, {lasting(RSPProcessDescriptorSet(nullptr))});
    build.compute(rspSmoothNormal, "rspSmoothNormal", B::rspSmoothNormalCS, 8, {lasting(RSPSmoothNormalDescriptorSet(nullptr))});
    build.compute(rspWorld, "rspWorld", B::rspWorldCS, 16, {lasting(RSPWorldDescriptorSet(nullptr))});
    build.graphics(textureCopy, "textureCopy", vertex.get(), B::textureCopyPS, 16, {lasting(SingleTextureDescriptorSet(nullptr))},
                   opaqueColor);
    build.compute(textureDecode, "textureDecode", B::textureDecodeCS, 32, {lasting(TextureCacheDescriptorSet(nullptr))});
    // Runs the same pixel program as videoInterfaceLinear; the sampler placed in the descriptor
    // set is what makes the difference.
    build.graphics(videoInterfaceNearest, "videoInterfaceNearest", vertex.get(), B::videoInterfacePS, 20,
                   {lasting(VideoInterfaceDescriptorSet(nearestSamplers.borderBorder.get(), nullptr))}, swapChain);
    {
        const VideoInterfaceDescriptorSet linear(videoInterfaceSampler.get(), nullptr);
        build.graphics(videoInterfaceLinear, "videoInterfaceLinear", vertex.get(), B::videoInterfacePS, 20, {&linear},
                       swapChain);
        build.graphics(videoInterfacePixelScaling, "videoInterfacePixelScaling", vertex.get(),
                       B::videoInterfacePixelScalingPS, 20, {&linear}, swapChain);
    }
}

// Builds the pipelines that depend on the multisampling settings, together with some single-sample
// companions. The settings are referenced during the call and not kept afterwards.
void ShaderLibrary::setupMultisamplingShaders(strov::RenderInterface *renderInterface, strov::RenderDevice *device,
                                              const strov::RenderMultisampling &multisampling, bool (*stopped)()) {
    namespace B = ShaderBlobs;
    Builder build(renderInterface, device, stopped);
    const auto vertex = build.shader(B::fullscreenVS, "VSMain", "the full-screen vertex program");

    const ShaderBlobs::Blob *depthToColorMS = nullptr;
    const ShaderBlobs::Blob *colorToDepthMS = nullptr;
    const ShaderBlobs::Blob *resolveMS = nullptr;
    // These three programs exist in one variant per sample count. With any other count, such as 1,
    // the pointers stay null and the members depthToColorCopyMS, colorToDepthCopyMS and
    // textureCopyResolve are not built, so users must expect them to be empty.
    switch (multisampling.sampleCount) {
    case 2: depthToColorMS = &B::depthToColorMS2PS; colorToDepthMS = &B::colorToDepthMS2PS; resolveMS = &B::textureCopyResolveMS2PS; break;
    case 4: depthToColorMS = &B::depthToColorMS4PS; colorToDepthMS = &B::colorToDepthMS4PS; resolveMS = &B::textureCopyResolveMS4PS; break;
    case 8: depthToColorMS = &B::depthToColorMS8PS; colorToDepthMS = &B::colorToDepthMS8PS; resolveMS = &B::textureCopyResolveMS8PS; break;
    default: break;
    }

    using G = Builder::Graphics;
    const RenderFormat color = colorBufferFormat(usesHDR);
    const G opaque{false, false, color, nullptr};
    // The states ending in MS are for multisampled targets and carry the caller's sample settings;
    // opaque and depthSingle leave them out and suit single-sample targets.
    const G opaqueMS{false, false, color, &multisampling};
    const G depthMS{false, true, color, &multisampling};
    const G depthSingle{false, true, color, nullptr};
    const G alphaMS{true, false, color, &multisampling};

    {
        const FbChangesDrawDescriptorSet set(nullptr);
        build.graphics(fbChangesDrawColor, "fbChangesDrawColor", vertex.get(), B::fbChangesDrawColorPS, 8, {&set}, opaqueMS);
        build.graphics(fbChangesDrawDepth, "fbChangesDrawDepth", vertex.get(), B::fbChangesDrawDepthPS, 8, {&set}, depthMS);
    }
    {
        const TextureCopyDescriptorSet set(nullptr);
        build.graphics(depthToColorCopy, "depthToColorCopy", vertex.get(), B::depthToColorPS, 4, {&set}, opaque);
        // The blob is dereferenced in the call, so an unsupported sample count has to be skipped
        // here. The single-sample copy above is built regardless.
        if (depthToColorMS != nullptr) {
            build.graphics(depthToColorCopyMS, "depthToColorCopyMS", vertex.get(), *depthToColorMS, 4, {&set}, opaqueMS);
        }
        build.graphics(colorToDepthCopy, "colorToDepthCopy", vertex.get(), B::colorToDepthPS, 4, {&set}, depthSingle);
        if (colorToDepthMS != nullptr) {
            build.graphics(colorToDepthCopyMS, "colorToDepthCopyMS", vertex.get(), *colorToDepthMS, 4, {&set}, depthMS);
        }
    }
    build.graphics(postProcess, "postProcess", vertex.get(), B::postProcessPS, 0, {lasting(PostProcessDescriptorSet(this, nullptr))},
                   alphaMS);
    {
        const strov::RenderDeviceCapabilities &capabilities = device->getCapabilities();
        // The device's raytracing capability shapes this set, so the layout can differ between
        // devices.
        const FramebufferRendererDescriptorCommonSet common(this, capabilities.raytracing, nullptr);
        const FramebufferRendererDescriptorTextureSet textures(capabilities, nullptr, 0);
        const FramebufferRendererDescriptorFramebufferSet framebuffer(nullptr);
        // The texture set is listed twice on purpose of position: it fills the second and third
        // places, which puts the framebuffer set fourth. Dropping one would shift the framebuffer
        // set.
        build.graphics(raytracingDebug, "raytracingDebug", vertex.get(), B::raytracingDebugPS, 0,
                       {&common, &textures, &textures, &framebuffer}, alphaMS);
        const RSPVertexTestZDescriptorSet test(nullptr);
        build.compute(rspVertexTestZ, "rspVertexTestZ", B::rspVertexTestZCS, 24, {&test, &framebuffer});
        build.compute(rspVertexTestZMS, "rspVertexTestZMS", B::rspVertexTestZMSCS, 24, {&test, &framebuffer});
    }
    // Uses the state without multisampling because the result of a resolve goes to a single-sample
    // target. Set type and push constant size equal those of textureCopy.
    if (resolveMS != nullptr) {
        build.graphics(textureCopyResolve, "textureCopyResolve", vertex.get(), *resolveMS, 16,
                       {lasting(SingleTextureDescriptorSet(nullptr))}, opaque);
    }
}

} // namespace Tarq
