// A device that hands every call to a real one; tests derive from it and
// override only the calls they watch or change.
#pragma once

#include "strov/render_interface.h"

namespace strov::test {

// Stands in for a render device by passing each call, with its arguments unchanged, to the device
// behind `real` and handing the result straight back. A derived struct overrides one call and can
// still reach the real device through the base version or through `real`. Objects that come back
// are the real device's own, so work done on them no longer passes through here, and calls the
// real device makes on itself do not reach an override either. The pointer is the only state added
// here; the constructor sets it and each call needs it.
struct ForwardingDevice : RenderDevice {
    // Borrowed: nothing here deletes it, so the real device has to outlive this one. It is
    // dereferenced without a null check.
    RenderDevice *real;

    // In `real(real)` the outer name is the member and the inner one the parameter that hides it.
    explicit ForwardingDevice(RenderDevice *real) : real(real) {}

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) override {
        return real->createDescriptorSet(desc);
    }
    std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                               RenderShaderFormat format) override {
        return real->createShader(data, size, entryPointName, format);
    }
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) override { return real->createSampler(desc); }
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) override {
        return real->createComputePipeline(desc);
    }
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) override {
        return real->createGraphicsPipeline(desc);
    }
    // `previous` goes through as it is, so a wrapper that returns its own pipeline type from an
    // override must unwrap it before this call.
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                             const RenderPipeline *previous) override {
        return real->createRaytracingPipeline(desc, previous);
    }
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override {
        return real->createCommandQueue(type);
    }
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override { return real->createBuffer(desc); }
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override { return real->createTexture(desc); }
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(const RenderAccelerationStructureDesc &desc) override {
        return real->createAccelerationStructure(desc);
    }
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) override { return real->createPool(desc); }
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) override {
        return real->createPipelineLayout(desc);
    }
    std::unique_ptr<RenderCommandFence> createCommandFence() override { return real->createCommandFence(); }
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override { return real->createCommandSemaphore(); }
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) override {
        return real->createFramebuffer(desc);
    }
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override { return real->createQueryPool(queryCount); }
    // `buildInfo` is the caller's object, passed on by reference, so the real device writes its
    // results there directly. An override that wants to change them does so after the base call.
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override {
        real->setBottomLevelASBuildInfo(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace);
    }
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override {
        real->setTopLevelASBuildInfo(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    }
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                   const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets,
                                   uint32_t descriptorSetCount) override {
        real->setShaderBindingTableInfo(tableInfo, groups, pipeline, descriptorSets, descriptorSetCount);
    }
    // The reference comes from the real device and is not a copy. To report other capabilities, an
    // override needs storage of its own that lives as long as the reference is used, such as a
    // member.
    const RenderDeviceCapabilities &getCapabilities() const override { return real->getCapabilities(); }
    const RenderDeviceDescription &getDescription() const override { return real->getDescription(); }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override {
        return real->getSampleCountsSupported(format);
    }
    uint32_t reservedQueryA() const override { return real->reservedQueryA(); }
    uint32_t reservedQueryB() const override { return real->reservedQueryB(); }
};

} // namespace strov::test
