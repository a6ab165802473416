// The uber set and its parallel pipeline creation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "shader_blobs.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "tarq/thread_control.h"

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

std::unique_ptr<strov::RenderPipelineLayout> createLayout(strov::RenderDevice *device,
                                                          const ShaderLibrary *shaderLibrary) {
    const strov::RenderDeviceCapabilities &capabilities = device->getCapabilities();
    const FramebufferRendererDescriptorCommonSet common(shaderLibrary, capabilities.raytracing, nullptr);
    // A page at least, also where the back end sizes a boundless range by
    // its count: the programs' arrays are that long.
    const FramebufferRendererDescriptorTextureSet textures(capabilities, nullptr, FramebufferTexturePageSize);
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
    return device->createPipelineLayout(builder.layoutDesc);
}

// Slot `index` of the set: every key's blending with memory is left to the
// program's blend alpha, so only depth and coverage differ between slots.
RasterPipelineDesc slotDesc(uint32_t index, strov::RenderDevice *device, const strov::RenderPipelineLayout *layout,
                            const strov::RenderShader *vertexShader, const strov::RenderShader *pixelShader,
                            bool highPrecision, const strov::RenderMultisampling &multisampling) {
    RasterPipelineDesc desc;
    desc.device = device;
    desc.pipelineLayout = layout;
    desc.vertexShader = vertexShader;
    desc.pixelShader = pixelShader;
    desc.depthTest = (index & 1) != 0;
    desc.depthWrite = (index & 2) != 0;
    desc.coverageAdd = (index & 4) != 0;
    desc.blendWithMemory = true;
    desc.cullFront = false;
    desc.noDepthClip = true;
    desc.highPrecision = highPrecision;
    desc.multisampling = multisampling;
    return desc;
}

const ShaderBlobs::Blob *const PostBlendBlobs[3] = {&ShaderBlobs::postBlendNoiseAddPS, &ShaderBlobs::postBlendNoiseSubPS,
                                                    &ShaderBlobs::postBlendNoiseNegativePS};

// The post-blend pipelines add to or subtract from the stored colour and
// leave its alpha: 0 add, 1 subtract, 2 negative (subtract).
std::unique_ptr<strov::RenderPipeline> createPostBlend(uint32_t kind, strov::RenderDevice *device,
                                                       const strov::RenderPipelineLayout *layout,
                                                       const strov::RenderShader *vertexShader,
                                                       const strov::RenderShader *pixelShader, bool highPrecision,
                                                       const strov::RenderMultisampling &multisampling) {
    RasterPipelineDesc raster;
    raster.pipelineLayout = layout;
    raster.vertexShader = vertexShader;
    raster.pixelShader = pixelShader;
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
    blend.blendOp = kind == 0 ? strov::RenderBlendOperation::ADD : strov::RenderBlendOperation::REV_SUBTRACT;
    blend.srcBlendAlpha = strov::RenderBlend::ZERO;
    blend.dstBlendAlpha = strov::RenderBlend::ONE;
    blend.blendOpAlpha = strov::RenderBlendOperation::ADD;
    return device->createGraphicsPipeline(desc);
}

} // namespace

RasterShaderUber::RasterShaderUber(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                                   const strov::RenderMultisampling &multisampling, const ShaderLibrary *shaderLibrary,
                                   uint32_t threadCount, bool (*stopped)())
    : multisampling(multisampling) {
    const bool multisampled = multisampling.sampleCount >= 2;
    vertexShader = createProgram(device, shaderFormat, ShaderBlobs::rasterUberVS, "VSMain");
    pixelShader = createProgram(device, shaderFormat, multisampled ? ShaderBlobs::rasterUberMSPS : ShaderBlobs::rasterUberPS,
                                "PSMain");

    pipelineLayout = createLayout(device, shaderLibrary);
    const bool highPrecision = shaderLibrary != nullptr && shaderLibrary->usesHDR;
    const uint32_t lists = std::min(std::max(threadCount, 1u), PipelineCount);
    creationLists.resize(lists);
    for (uint32_t i = 0; i < PipelineCount; i++) {
        creationLists[i % lists].push_back(slotDesc(i, device, pipelineLayout.get(), vertexShader.get(),
                                                    pixelShader.get(), highPrecision, multisampling));
    }
    for (uint32_t k = 0; k < lists; k++) {
        creationThreads.emplace_back([this, k] { createList(k); });
    }
    // The post-blend pipelines, while the creation threads run.
    std::unique_ptr<strov::RenderPipeline> *postBlendPipelines[3] = {
        &postBlendNoiseAddPipeline, &postBlendNoiseSubPipeline, &postBlendNoiseNegativePipeline};
    for (uint32_t i = 0; i < 3; i++) {
        if (stopped != nullptr && stopped()) {
            break;
        }
        postBlendShaders[i] = createProgram(device, shaderFormat, *PostBlendBlobs[i], "PSMain");
        *postBlendPipelines[i] = createPostBlend(i, device, pipelineLayout.get(), vertexShader.get(),
                                                 postBlendShaders[i].get(), highPrecision, multisampling);
    }
}

void RasterShaderUber::createList(uint32_t listIndex) {
    // Named, so that the set's creation shows among the process's threads.
    Thread::setCurrentThreadName("Tarq Pipeline");
    if (listIndex != 0) {
        // Attempted, not made: a pipeline 0 the device refused must not hold
        // the others back for ever.
        std::unique_lock lock(mutex);
        firstAttempted.wait(lock, [this] { return pipeline0Attempted || creationStopped.load(); });
    }
    for (const RasterPipelineDesc &desc : creationLists[listIndex]) {
        if (creationStopped.load()) {
            break;
        }
        const uint32_t index = pipelineIndex(desc);
        if (index == 0) {
            // Made outside the lock: a stop or a wait that looks at the quit
            // must not block for as long as the driver compiles.
            std::unique_ptr<strov::RenderPipeline> made = tryCreate(desc, 0);
            {
                std::lock_guard lock(mutex);
                pipelines[0] = std::move(made);
                pipeline0Attempted = true;
            }
            firstAttempted.notify_all();
        } else {
            pipelines[index] = tryCreate(desc, index);
        }
    }
    // Signalled under the lock: a waiter for threads let go may end the set
    // as soon as it sees the count, and this thread touches nothing after.
    std::lock_guard lock(mutex);
    finishedLists++;
    listFinished.notify_all();
}

void RasterShaderUber::stopCreation() {
    {
        // Under the lock, so a thread about to wait for pipeline 0 sees it.
        std::lock_guard lock(mutex);
        creationStopped.store(true);
    }
    firstAttempted.notify_all();
}

bool RasterShaderUber::creationRunning() {
    std::lock_guard lock(mutex);
    return !pipelinesJoined && finishedLists < creationThreads.size();
}

void RasterShaderUber::leaveCreationThreads() {
    std::lock_guard lock(mutex);
    if (pipelinesJoined || joining) {
        return;
    }
    for (std::thread &thread : creationThreads) {
        thread.detach();
    }
    threadsLeft = true;
}

bool RasterShaderUber::waitForPipelineCreation() {
    if (!pipelinesJoined) {
        bool join;
        {
            std::lock_guard lock(mutex);
            join = !threadsLeft;
            joining = true;
        }
        if (join) {
            for (std::thread &thread : creationThreads) {
                thread.join();
            }
        } else {
            // A thread let go counts its list as finished last of all; past
            // that it only signals.
            std::unique_lock lock(mutex);
            listFinished.wait(lock, [this] { return finishedLists >= creationThreads.size(); });
        }
        creationThreads.clear();
        creationLists.clear();
        vertexShader.reset();
        pixelShader.reset();
        // Under the lock: `creationRunning` may ask from another thread.
        std::lock_guard lock(mutex);
        pipelinesJoined = true;
    }
    return std::all_of(std::begin(pipelines), std::end(pipelines), [](const auto &p) { return p != nullptr; });
}

bool RasterShaderUber::waitForPipelineCreation(bool (*stopped)()) {
    if (stopped != nullptr) {
        // A thread inside the driver's compiler cannot be interrupted, and
        // its pipeline may take many seconds: the wait looks at the quit
        // between its short sleeps instead of joining.
        std::unique_lock lock(mutex);
        while (!pipelinesJoined && finishedLists < creationThreads.size()) {
            lock.unlock();
            if (stopped()) {
                stopCreation();
                return false;
            }
            lock.lock();
            listFinished.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    return waitForPipelineCreation();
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

RasterUberSlots::RasterUberSlots(strov::RenderDevice *device, strov::RenderShaderFormat shaderFormat,
                                 const strov::RenderMultisampling &multisampling, const ShaderLibrary *shaderLibrary)
    : multisampling(multisampling), device(device), shaderFormat(shaderFormat),
      highPrecision(shaderLibrary != nullptr && shaderLibrary->usesHDR) {
    vertexShader = createProgram(device, shaderFormat, ShaderBlobs::rasterUberVS, "VSMain");
    pixelShader = createProgram(device, shaderFormat,
                                multisampling.sampleCount >= 2 ? ShaderBlobs::rasterUberMSPS : ShaderBlobs::rasterUberPS,
                                "PSMain");
    pipelineLayout = createLayout(device, shaderLibrary);
}

RasterUberSlots::~RasterUberSlots() {
    for (auto &pipeline : postBlendPipelines) {
        pipeline.reset();
    }
    for (auto &pipeline : pipelines) {
        pipeline.reset();
    }
}

strov::RenderPipeline *RasterUberSlots::getPipeline(bool depthTest, bool depthWrite, bool coverageAdd) {
    const uint32_t index = uint32_t(depthTest) + 2 * uint32_t(depthWrite) + 4 * uint32_t(coverageAdd);
    if (pipelines[index] == nullptr) {
        pipelines[index] = tryCreate(slotDesc(index, device, pipelineLayout.get(), vertexShader.get(),
                                              pixelShader.get(), highPrecision, multisampling),
                                     index);
    }
    return pipelines[index].get();
}

strov::RenderPipeline *RasterUberSlots::getPostBlendPipeline(uint32_t kind) {
    kind = std::min(kind, 2u);
    if (postBlendPipelines[kind] == nullptr) {
        postBlendShaders[kind] = createProgram(device, shaderFormat, *PostBlendBlobs[kind], "PSMain");
        postBlendPipelines[kind] = createPostBlend(kind, device, pipelineLayout.get(), vertexShader.get(),
                                                   postBlendShaders[kind].get(), highPrecision, multisampling);
    }
    return postBlendPipelines[kind].get();
}

} // namespace Tarq
