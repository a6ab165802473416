// The shader library on the real device (lavapipe) with the validation layer:
// both set-up steps at one sample and with a 4-sample record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/shader_library.h"
#include "vulkan/vulkan_objects.h"

using namespace Tarq;

namespace {

// The fixture adds nothing of its own. It takes renderInterface and device from the base and gives
// these tests their own suite name.
class TarqShaderLibrary : public strov::test::ValidatedDeviceTest {};

// The 25 members that must have a pipeline and a layout after the common step. The pointers lead
// into the library passed in, so it must outlive the list. The order is not the creation order:
// idle stands fifteenth here, while the failure table below counts it as the fourth pipeline.
std::vector<const FixedPipeline *> commonMembers(const ShaderLibrary &l) {
    return {&l.bicubicScaling, &l.boxFilter, &l.raytracingCompose, &l.fbChangesClear, &l.fbReadChanges, &l.fbReadAll,
            &l.fbReinterpret, &l.fbWriteColor, &l.fbWriteDepth, &l.fbWriteDepthMS, &l.textureFilter, &l.histogramAverage,
            &l.histogramClear, &l.histogramSet, &l.idle, &l.luminanceHistogram, &l.rspModify, &l.rspProcess,
            &l.rspSmoothNormal, &l.rspWorld, &l.textureDecode, &l.textureCopy, &l.videoInterfaceLinear,
            &l.videoInterfaceNearest, &l.videoInterfacePixelScaling};
}

// Members the multisampling step must fill at one sample as well. The two MS copies and
// textureCopyResolve are left out because they stay empty until a set-up with more samples, and
// the test checks them by name.
std::vector<const FixedPipeline *> multisampledMembers(const ShaderLibrary &l) {
    return {&l.fbChangesDrawColor, &l.fbChangesDrawDepth, &l.depthToColorCopy, &l.colorToDepthCopy, &l.postProcess,
            &l.raytracingDebug, &l.rspVertexTestZ, &l.rspVertexTestZMS};
}

TEST_F(TarqShaderLibrary, SetsUpAtOneAndFourSamplesWithoutValidationMessages) {
    // Both HDR settings go through the whole sequence with a fresh library, so nothing built for
    // one setting can satisfy the checks of the other.
    for (bool usesHDR : {false, true}) {
        SCOPED_TRACE(usesHDR);
        ShaderLibrary library(usesHDR, false);
        library.setupCommonShaders(renderInterface.get(), device.get());
        for (const FixedPipeline *member : commonMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
            EXPECT_NE(member->pipelineLayout, nullptr);
        }
        // One sampler from each set stands for its group. By the failure table, nearest wrapWrap
        // is the first sampler made and linear borderBorder the twentieth.
        EXPECT_NE(library.linearSamplers.borderBorder, nullptr);
        EXPECT_NE(library.nearestSamplers.wrapWrap, nullptr);

        // A default multisampling record means one sample here.
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        for (const FixedPipeline *member : multisampledMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
        }
        // One sample: the only-multisampled members stay empty.
        EXPECT_EQ(library.depthToColorCopyMS.pipeline, nullptr);
        EXPECT_EQ(library.colorToDepthCopyMS.pipeline, nullptr);
        EXPECT_EQ(library.textureCopyResolve.pipeline, nullptr);

        // The supported counts are a bit mask in which the bit with value 4 stands for four
        // samples. A colour and a depth format must both have it, since the step builds copies
        // between colour and depth.
        const bool fourSamples = (device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM) & 4) != 0 &&
                                 (device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & 4) != 0;
        // Without four-sample support only the rest of this round is left out. The loop still goes
        // on to the other HDR setting.
        if (!fourSamples) {
            continue;
        }
        // Built directly, as lavapipe cannot place samples: count 4, locations off.
        strov::RenderMultisampling four;
        four.sampleCount = 4;
        // The same library is set up again on purpose: the step must be repeatable and must now
        // also fill the three members that were empty at one sample.
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), four);
        EXPECT_NE(library.depthToColorCopyMS.pipeline, nullptr);
        EXPECT_NE(library.colorToDepthCopyMS.pipeline, nullptr);
        EXPECT_NE(library.textureCopyResolve.pipeline, nullptr);

        // Back to one sample: the only-multisampled members keep what they held.
        const strov::RenderPipeline *resolve = library.textureCopyResolve.pipeline.get();
        library.setupMultisamplingShaders(renderInterface.get(), device.get(), strov::RenderMultisampling());
        // Comparing raw addresses shows that the pipeline object itself was kept. A non-null check
        // alone would also pass for a rebuilt one.
        EXPECT_EQ(library.textureCopyResolve.pipeline.get(), resolve);
        for (const FixedPipeline *member : multisampledMembers(library)) {
            EXPECT_NE(member->pipeline, nullptr);
        }
    }
}

// The real device, except that the n-th creation of one kind of object comes
// back null, as a back end reports a failed creation.
enum class Kind { Sampler, Shader, Layout, Pipeline };

// Wraps a device it does not own, so the real one must outlive it. Sampler, shader, layout and
// pipeline creations pass through a counter first, and the other calls are forwarded unchanged.
struct FailingDevice : strov::RenderDevice {
    strov::RenderDevice *real;
    Kind failKind;
    int failAt;
    // Creations asked for so far, indexed by the value of Kind. The four slots match the four
    // enumerators, so another Kind needs a longer array.
    int counts[4] = {};
    // Address and size of the code given to each createShader call, in call order. The bytes are
    // not copied, so the address may be compared but should not be read through later.
    std::vector<std::pair<const void *, uint64_t>> shaderData;

    FailingDevice(strov::RenderDevice *real, Kind kind, int at) : real(real), failKind(kind), failAt(at) {}

    // The count goes up before the kind is compared, so each kind keeps its own tally whichever
    // one is set to fail. With Layout and 9, eight layouts are created, the ninth is null and a
    // tenth would succeed again. Counts start at one, so a failAt of -1 matches nothing.
    bool fails(Kind kind) { return ++counts[int(kind)] == failAt && kind == failKind; }

    std::unique_ptr<strov::RenderDescriptorSet> createDescriptorSet(const strov::RenderDescriptorSetDesc &d) override {
        return real->createDescriptorSet(d);
    }
    std::unique_ptr<strov::RenderShader> createShader(const void *data, uint64_t size, const char *entry,
                                                      strov::RenderShaderFormat format) override {
        // Recorded ahead of the failure decision, so a refused shader is listed too.
        shaderData.emplace_back(data, size);
        return fails(Kind::Shader) ? nullptr : real->createShader(data, size, entry, format);
    }
    std::unique_ptr<strov::RenderSampler> createSampler(const strov::RenderSamplerDesc &d) override {
        return fails(Kind::Sampler) ? nullptr : real->createSampler(d);
    }
    std::unique_ptr<strov::RenderPipeline> createComputePipeline(const strov::RenderComputePipelineDesc &d) override {
        // Compute and graphics pipelines share one counter, so a Pipeline position in the failure
        // table counts both sorts in a single sequence.
        return fails(Kind::Pipeline) ? nullptr : real->createComputePipeline(d);
    }
    std::unique_ptr<strov::RenderPipeline> createGraphicsPipeline(const strov::RenderGraphicsPipelineDesc &d) override {
        return fails(Kind::Pipeline) ? nullptr : real->createGraphicsPipeline(d);
    }
    std::unique_ptr<strov::RenderPipelineLayout> createPipelineLayout(const strov::RenderPipelineLayoutDesc &d) override {
        return fails(Kind::Layout) ? nullptr : real->createPipelineLayout(d);
    }
    std::unique_ptr<strov::RenderPipeline> createRaytracingPipeline(const strov::RenderRaytracingPipelineDesc &d,
                                                                    const strov::RenderPipeline *p) override {
        // Ray tracing pipelines are passed on without being counted and do not shift the Pipeline
        // positions.
        return real->createRaytracingPipeline(d, p);
    }
    std::unique_ptr<strov::RenderCommandQueue> createCommandQueue(strov::RenderCommandListType t) override {
        return real->createCommandQueue(t);
    }
    std::unique_ptr<strov::RenderBuffer> createBuffer(const strov::RenderBufferDesc &d) override { return real->createBuffer(d); }
    std::unique_ptr<strov::RenderTexture> createTexture(const strov::RenderTextureDesc &d) override { return real->createTexture(d); }
    std::unique_ptr<strov::RenderAccelerationStructure> createAccelerationStructure(
        const strov::RenderAccelerationStructureDesc &d) override {
        return real->createAccelerationStructure(d);
    }
    std::unique_ptr<strov::RenderPool> createPool(const strov::RenderPoolDesc &d) override { return real->createPool(d); }
    std::unique_ptr<strov::RenderCommandFence> createCommandFence() override { return real->createCommandFence(); }
    std::unique_ptr<strov::RenderCommandSemaphore> createCommandSemaphore() override { return real->createCommandSemaphore(); }
    std::unique_ptr<strov::RenderFramebuffer> createFramebuffer(const strov::RenderFramebufferDesc &d) override {
        return real->createFramebuffer(d);
    }
    std::unique_ptr<strov::RenderQueryPool> createQueryPool(uint32_t n) override { return real->createQueryPool(n); }
    void setBottomLevelASBuildInfo(strov::RenderBottomLevelASBuildInfo &i, const strov::RenderBottomLevelASMesh *m, uint32_t n,
                                   bool b, bool t) override {
        real->setBottomLevelASBuildInfo(i, m, n, b, t);
    }
    void setTopLevelASBuildInfo(strov::RenderTopLevelASBuildInfo &i, const strov::RenderTopLevelASInstance *in, uint32_t n,
                                bool b, bool t) override {
        real->setTopLevelASBuildInfo(i, in, n, b, t);
    }
    void setShaderBindingTableInfo(strov::RenderShaderBindingTableInfo &i, const strov::RenderShaderBindingGroups &g,
                                   const strov::RenderPipeline *p, strov::RenderDescriptorSet **s, uint32_t n) override {
        real->setShaderBindingTableInfo(i, g, p, s, n);
    }
    // Capabilities, description and sample counts come from the real device, so the library sees
    // the same properties as in an ordinary run.
    const strov::RenderDeviceCapabilities &getCapabilities() const override { return real->getCapabilities(); }
    const strov::RenderDeviceDescription &getDescription() const override { return real->getDescription(); }
    strov::RenderSampleCounts getSampleCountsSupported(strov::RenderFormat f) const override {
        return real->getSampleCountsSupported(f);
    }
    uint32_t reservedQueryA() const override { return real->reservedQueryA(); }
    uint32_t reservedQueryB() const override { return real->reservedQueryB(); }
};

// The real interface with another shader format reported.
struct FormatInterface : strov::RenderInterface {
    strov::RenderInterface *real;
    // Starts at its defaults and is not copied from the real interface, so a test must set the
    // fields it depends on.
    strov::RenderInterfaceCapabilities capabilities;
    explicit FormatInterface(strov::RenderInterface *real) : real(real) {}
    std::unique_ptr<strov::RenderDevice> createDevice(const std::string &name) override { return real->createDevice(name); }
    const std::vector<std::string> &getDeviceNames() const override { return real->getDeviceNames(); }
    const strov::RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

// One planned failure: the at-th creation of this kind, counted from one within the step under
// test, must produce an error whose text contains named.
struct FailureRow {
    Kind kind;
    int at;
    bool multisampling;  // the failure falls in the second step
    const char *named;
};

TEST_F(TarqShaderLibrary, AFailedCreationEndsSetUpNamingTheMember) {
    // Counted in creation order: samplers nearest then linear, layouts and
    // pipelines as the members are built, programs with the vertex program first.
    const FailureRow rows[] = {
        {Kind::Sampler, 1, false, "wrapWrap"},
        {Kind::Sampler, 20, false, "borderBorder"},
        {Kind::Shader, 1, false, "full-screen vertex program"},
        {Kind::Shader, 2, false, "bicubicScaling"},
        {Kind::Layout, 1, false, "bicubicScaling"},
        {Kind::Layout, 9, false, "fbWriteColor"},
        {Kind::Pipeline, 4, false, "idle"},
        {Kind::Pipeline, 22, false, "textureDecode"},
        {Kind::Pipeline, 25, false, "videoInterfacePixelScaling"},
        {Kind::Pipeline, 1, true, "fbChangesDrawColor"},
        {Kind::Layout, 6, true, "raytracingDebug"},
    };
    for (const FailureRow &row : rows) {
        SCOPED_TRACE(row.named);
        // A new wrapper for each row starts its counters at zero, and a new library holds nothing
        // from the row before.
        FailingDevice failing(device.get(), row.kind, row.at);
        ShaderLibrary library(false, false);
        if (row.multisampling) {
            // The first step runs on the real device, so the wrapper counts only second-step
            // creations. That is why pipeline 1 in a multisampling row is fbChangesDrawColor and
            // not the first common pipeline.
            library.setupCommonShaders(renderInterface.get(), device.get());
        }
        // Stays empty when nothing is thrown. The search for the member's name then finds nothing,
        // so a set-up that ignores the null object fails the row as well.
        std::string message;
        try {
            if (row.multisampling) {
                library.setupMultisamplingShaders(renderInterface.get(), &failing, strov::RenderMultisampling());
            } else {
                library.setupCommonShaders(renderInterface.get(), &failing);
            }
        } catch (const std::runtime_error &error) {
            message = error.what();
        }
        EXPECT_NE(message.find(row.named), std::string::npos) << "message: " << message;
    }
}

TEST_F(TarqShaderLibrary, AnotherShaderFormatGetsEmptyPrograms) {
    FormatInterface dxil(renderInterface.get());
    // The interface claims DXIL while the device behind it is still Vulkan. This makes the library
    // choose programs for a format that the test can tell apart from SPIR-V.
    dxil.capabilities.shaderFormat = strov::RenderShaderFormat::DXIL;
    // Used here for its record of shader data. The position -1 matches no count, so a null shader
    // in this test comes from the real device and not from the wrapper.
    FailingDevice recording(device.get(), Kind::Shader, -1);
    ShaderLibrary library(false, false);
    std::string message;
    try {
        library.setupCommonShaders(&dxil, &recording);
    } catch (const std::runtime_error &error) {
        message = error.what();
    }
    // The Vulkan back end makes nothing of an empty program, so set-up stops
    // at the first one with its name.
    ASSERT_EQ(recording.shaderData.size(), 1u);
    // An empty program is a null address with size zero. Both are checked, since a null address
    // with a size, or an address with size zero, would be something else.
    EXPECT_EQ(recording.shaderData[0].first, nullptr);
    EXPECT_EQ(recording.shaderData[0].second, 0u);
    EXPECT_NE(message.find("full-screen vertex program"), std::string::npos) << message;
    // Set-up ended at the vertex program, before the first member was built.
    EXPECT_EQ(library.bicubicScaling.pipeline, nullptr);
}

} // namespace
