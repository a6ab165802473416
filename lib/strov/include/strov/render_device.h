// strov: the device, its queues and its capabilities, and the interface
// of a back end that makes devices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "strov/render_command_list.h"
#include "strov/render_descriptors.h"
#include "strov/render_formats.h"
#include "strov/render_pipelines.h"
#include "strov/render_raytracing.h"
#include "strov/render_resources.h"
#include "strov/render_swap_chain.h"

namespace strov {

enum class RenderDeviceType : uint32_t { UNKNOWN = 0, INTEGRATED = 1, DISCRETE = 2, VIRTUAL = 3, CPU = 4 };

struct RenderInterfaceCapabilities {
    RenderShaderFormat shaderFormat = RenderShaderFormat::UNKNOWN;
};

struct RenderDeviceDescription {
    std::string name = "Unknown";
    RenderDeviceType type = RenderDeviceType::UNKNOWN;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
    uint64_t dedicatedVideoMemory = 0;
};

struct RenderDeviceCapabilities {
    bool geometryShader = false;
    bool raytracing = false;
    bool raytracingStateUpdate = false;
    bool sampleLocations = false;
    bool resolveTextureRegion = false;
    bool descriptorIndexing = false;
    bool scalarBlockLayout = false;
    bool bufferDeviceAddress = false;
    bool samplerMirrorClampToEdge = false;
    bool presentWait = false;
    bool displayTiming = false;
    bool preferHDR = false;
    // Per-stage descriptor limits: what one pipeline stage may see across all
    // its sets. Layouts that cannot be boundless size their fixed arrays by them.
    uint32_t maxPerStageSampledImages = 0;
    uint32_t maxPerStageResources = 0;
    uint32_t maxPerStageStorageImages = 0;
    uint32_t maxPerStageStorageBuffers = 0;
    uint32_t maxPerStageSamplers = 0;
    uint32_t maxPerStageUniformBuffers = 0;
    // The largest width or height of a 2D texture.
    uint32_t maxTextureDimension2D = 0;
};

struct RenderCommandQueue {
    virtual ~RenderCommandQueue() = default;
    virtual std::unique_ptr<RenderCommandList> createCommandList() = 0;
    virtual std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc &desc) = 0;
    virtual void executeCommandLists(const RenderCommandList *const *commandLists, uint32_t commandListCount,
                                     RenderCommandSemaphore *const *waitSemaphores = nullptr, uint32_t waitSemaphoreCount = 0,
                                     RenderCommandSemaphore *const *signalSemaphores = nullptr,
                                     uint32_t signalSemaphoreCount = 0, RenderCommandFence *signalFence = nullptr) = 0;
    virtual void waitForCommandFence(RenderCommandFence *fence) = 0;
};

struct RenderDevice {
    virtual ~RenderDevice() = default;
    virtual std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) = 0;
    virtual std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                                       RenderShaderFormat format) = 0;
    virtual std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                     const RenderPipeline *previousPipeline) = 0;
    virtual std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) = 0;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) = 0;
    virtual std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(const RenderAccelerationStructureDesc &desc) = 0;
    virtual std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) = 0;
    virtual std::unique_ptr<RenderCommandFence> createCommandFence() = 0;
    virtual std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() = 0;
    virtual std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) = 0;
    virtual void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                           uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) = 0;
    virtual void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                        uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) = 0;
    virtual void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                           const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets,
                                           uint32_t descriptorSetCount) = 0;
    virtual const RenderDeviceCapabilities &getCapabilities() const = 0;
    virtual const RenderDeviceDescription &getDescription() const = 0;
    virtual RenderSampleCounts getSampleCountsSupported(RenderFormat format) const = 0;
    virtual uint32_t reservedQueryA() const = 0;
    virtual uint32_t reservedQueryB() const = 0;
};

struct RenderInterface {
    virtual ~RenderInterface() = default;
    virtual std::unique_ptr<RenderDevice> createDevice(const std::string &preferredDeviceName) = 0;
    virtual const std::vector<std::string> &getDeviceNames() const = 0;
    virtual const RenderInterfaceCapabilities &getCapabilities() const = 0;
};

// The graphics APIs strov has a back end for. A build contains some of them:
// Vulkan on Linux, Direct3D 12 on Windows.
enum class Api : uint32_t { Vulkan = 0, D3D12 = 1 };

// The back ends this build contains.
std::span<const Api> availableInterfaces();

// An interface of `api`'s back end. Null when this build does not contain it
// (see availableInterfaces) or when the back end cannot start: the Vulkan
// loader is missing or makes no instance, no DXGI factory can be made.
std::unique_ptr<RenderInterface> createInterface(Api api);

} // namespace strov
