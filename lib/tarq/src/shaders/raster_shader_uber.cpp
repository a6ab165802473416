// The uber set and its parallel pipeline creation.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "shader_blobs.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

namespace Tarq {

namespace {

constexpr uint32_t PushConstantSize = 32;

std::unique_ptr<strov::RenderShader> createProgram(strov::RenderDevice *device, strov::RenderShaderFormat format,
                                                   const ShaderBlobs::Blob &blob, const char *entry) {
    // Only SPIR-V programs are embedded; another format gets no data.
    const bool spirv = format == strov::RenderShaderFormat::SPIRV;
    return device->createShader(spirv ? blob.data : nullptr, spirv ? blob.size : 0, entry, format);
}

uint32_t pipelineIndex(const RasterPipelineDesc &desc) {
    return uint32_t(desc.depthTest) + 2 * uint32_t(desc.depthWrite) + 4 * uint32_t(desc.coverageAdd);
}

// A pipeline the device refuses, or whose creation throws, stays empty and is
// reported; the set goes on with the others.
std::unique_ptr<strov::RenderPipeline> tryCreate(const RasterPipelineDesc &desc, uint32_t index) {
    std::unique_ptr<strov::RenderPipeline> pipeline;
    try {
        pipeline = createRasterPipeline(desc);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "The uber raster pipeline %u could not be created: %s\n", index, e.what());
        return nullptr;
    } catch (...) {
        std::fprintf(stderr, "The uber raster pipeline %u could not be created.\n", index);
        return nullptr;
    }
    if (pipeline == nullptr) {
        std::fprintf(stderr, "The uber raster pipeline %u could not be created.\n", index);
    }
    return pipeline;
}

} // namespace

RasterShaderUber::RasterShaderUber(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                                   const strov::RenderMultisampling &multisampling, const ShaderLibrary *shaderLibrary,
                                   uint32_t threadCount)
    : multisampling(multisampling) {
    const bool multisampled = multisampling.sampleCount >= 2;
    vertexShader = createProgram(device, shaderFormat, ShaderBlobs::rasterUberVS, "VSMain");
    pixelShader = createProgram(device, shaderFormat, multisampled ? ShaderBlobs::rasterUberMSPS : ShaderBlobs::rasterUberPS,
                                "PSMain");

    {
        const strov::RenderDeviceCapabilities &capabilities = device->getCapabilities();
        const FramebufferRendererDescriptorCommonSet common(shaderLibrary, capabilities.raytracing, nullptr);
        const FramebufferRendererDescriptorTextureSet textures(capabilities, nullptr, 0);
        const FramebufferRendererDescriptorFramebufferSet framebuffer(nullptr);
        strov::PipelineLayoutBuilder builder;
        builder.begin(false, true);
        builder.addPushConstant(0, 0, PushConstantSize,
                                strov::RenderShaderStageFlag::VERTEX | strov::RenderShaderStageFlag::PIXEL);
        for (const ShaderDescriptorSet *set : {static_cast<const ShaderDescriptorSet *>(&common),
                                               static_cast<const ShaderDescriptorSet *>(&textures),
                                               static_cast<const ShaderDescriptorSet *>(&textures),
                                               static_cast<const ShaderDescriptorSet *>(&framebuffer)}) {
            builder.addDescriptorSet(*set);
        }
        builder.end();
        pipelineLayout = device->createPipelineLayout(builder.layoutDesc);
    }

    const bool highPrecision = shaderLibrary != nullptr && shaderLibrary->usesHDR;
    const uint32_t lists = std::min(std::max(threadCount, 1u), PipelineCount);
    creationLists.resize(lists);
    for (uint32_t i = 0; i < PipelineCount; i++) {
        RasterPipelineDesc desc;
        desc.device = device;
        desc.pipelineLayout = pipelineLayout.get();
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.depthTest = (i & 1) != 0;
        desc.depthWrite = (i & 2) != 0;
        desc.coverageAdd = (i & 4) != 0;
        desc.blendWithMemory = true;
        desc.cullFront = false;
        desc.noDepthClip = true;
        desc.highPrecision = highPrecision;
        desc.multisampling = multisampling;
        creationLists[i % lists].push_back(desc);
    }
    for (uint32_t k = 0; k < lists; k++) {
        creationThreads.emplace_back([this, k] { createList(k); });
    }

    // The post-blend pipelines add to or subtract from the stored colour and
    // leave its alpha, while the creation threads run.
    const ShaderBlobs::Blob *postBlendBlobs[3] = {&ShaderBlobs::postBlendNoiseAddPS, &ShaderBlobs::postBlendNoiseSubPS,
                                                  &ShaderBlobs::postBlendNoiseNegativePS};
    std::unique_ptr<strov::RenderPipeline> *postBlendPipelines[3] = {
        &postBlendNoiseAddPipeline, &postBlendNoiseSubPipeline, &postBlendNoiseNegativePipeline};
    for (uint32_t i = 0; i < 3; i++) {
        postBlendShaders[i] = createProgram(device, shaderFormat, *postBlendBlobs[i], "PSMain");
        RasterPipelineDesc raster;
        raster.pipelineLayout = pipelineLayout.get();
        raster.vertexShader = vertexShader.get();
        raster.pixelShader = postBlendShaders[i].get();
        raster.noDepthClip = true;
        raster.highPrecision = highPrecision;
        raster.multisampling = multisampling;
        strov::RenderGraphicsPipelineDesc desc = graphicsPipelineDescFor(raster);
        desc.depthEnabled = false;
        desc.depthWriteEnabled = false;
        desc.depthFunction = strov::RenderComparisonFunction::NEVER;
        strov::RenderBlendDesc &blend = desc.renderTargetBlend[0];
        blend.blendEnabled = true;
        blend.srcBlend = strov::RenderBlend::ONE;
        blend.dstBlend = strov::RenderBlend::ONE;
        blend.blendOp = i == 0 ? strov::RenderBlendOperation::ADD : strov::RenderBlendOperation::REV_SUBTRACT;
        blend.srcBlendAlpha = strov::RenderBlend::ZERO;
        blend.dstBlendAlpha = strov::RenderBlend::ONE;
        blend.blendOpAlpha = strov::RenderBlendOperation::ADD;
        *postBlendPipelines[i] = device->createGraphicsPipeline(desc);
    }
}

void RasterShaderUber::createList(uint32_t listIndex) {
    if (listIndex != 0) {
        // Attempted, not made: a pipeline 0 the device refused must not hold
        // the others back for ever.
        std::unique_lock lock(mutex);
        firstAttempted.wait(lock, [this] { return pipeline0Attempted; });
    }
    for (const RasterPipelineDesc &desc : creationLists[listIndex]) {
        const uint32_t index = pipelineIndex(desc);
        if (index == 0) {
            {
                std::lock_guard lock(mutex);
                pipelines[0] = tryCreate(desc, 0);
                pipeline0Attempted = true;
            }
            firstAttempted.notify_all();
        } else {
            pipelines[index] = tryCreate(desc, index);
        }
    }
}

bool RasterShaderUber::waitForPipelineCreation() {
    if (!pipelinesJoined) {
        for (std::thread &thread : creationThreads) {
            thread.join();
        }
        creationThreads.clear();
        creationLists.clear();
        vertexShader.reset();
        pixelShader.reset();
        pipelinesJoined = true;
    }
    return std::all_of(std::begin(pipelines), std::end(pipelines), [](const auto &p) { return p != nullptr; });
}

RasterShaderUber::~RasterShaderUber() {
    waitForPipelineCreation();
    for (auto &shader : postBlendShaders) {
        shader.reset();
    }
    pipelineLayout.reset();
    postBlendNoiseNegativePipeline.reset();
    postBlendNoiseSubPipeline.reset();
    postBlendNoiseAddPipeline.reset();
    for (uint32_t i = PipelineCount; i-- > 0;) {
        pipelines[i].reset();
    }
}

} // namespace Tarq
