// The fixed shaders' helpers run on the real device (lavapipe) with the
// validation layer, read back against tables the CPU computes on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "strov/descriptor_builders.h"
#include "strov_validation.h"
#include "tarq/pixel_conversions.h"
#include "vulkan/vulkan_objects.h"

using namespace strov;

namespace {

std::vector<uint32_t> readProbe(const std::string &name) {
    std::ifstream file(std::string(TARQ_TEST_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    if (!file) {
        return {};
    }
    std::vector<uint32_t> words(size_t(file.tellg()) / 4);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

class TarqShaderPrograms : public test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
    }

    void TearDown() override {
        list.reset();
        queue.reset();
        fence.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Runs a probe whose only resource is one read-write structured buffer
    // of uints at set 0, binding 0, and returns that buffer's contents.
    std::vector<uint32_t> runProbe(const std::string &name, uint32_t outputWords, const void *constants,
                                   uint32_t constantBytes, uint32_t groups) {
        const uint64_t bytes = uint64_t(outputWords) * 4;
        auto output = device->createBuffer(
            RenderBufferDesc::DefaultBuffer(bytes, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(bytes));
        DescriptorSetBuilder setBuilder;
        setBuilder.begin();
        const uint32_t outputIndex = setBuilder.addReadWriteStructuredBuffer(0);
        setBuilder.end();
        PipelineLayoutBuilder layoutBuilder;
        layoutBuilder.begin();
        layoutBuilder.addPushConstant(0, 0, constantBytes, RenderShaderStageFlag::COMPUTE);
        layoutBuilder.addDescriptorSet(setBuilder);
        layoutBuilder.end();
        auto layout = device->createPipelineLayout(layoutBuilder.layoutDesc);
        auto set = device->createDescriptorSet(setBuilder.descriptorSetDesc);
        const RenderBufferStructuredView structured = {4, 0};
        set->setBuffer(outputIndex, output.get(), 0, &structured);
        const std::vector<uint32_t> code = readProbe(name);
        EXPECT_FALSE(code.empty()) << name;
        auto shader = device->createShader(code.data(), code.size() * 4, "CSMain", RenderShaderFormat::SPIRV);
        RenderComputePipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.computeShader = shader.get();
        auto pipeline = device->createComputePipeline(desc);
        EXPECT_NE(pipeline, nullptr);

        list->begin();
        list->setPipeline(pipeline.get());
        list->setComputePipelineLayout(layout.get());
        list->setComputeDescriptorSet(set.get(), 0);
        list->setComputePushConstants(0, constants);
        list->dispatch(groups, 1, 1);
        RenderBufferBarrier barrier = {output.get(), RenderBufferAccess::READ};
        list->barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
        list->copyBuffer(readback.get(), output.get());
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());

        std::vector<uint32_t> words(outputWords);
        memcpy(words.data(), readback->map(), bytes);
        readback->unmap();
        return words;
    }

    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
};

float asFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

TEST_F(TarqShaderPrograms, DepthCodecOverEverySixteenBitWord) {
    constexpr uint32_t words = 65536;
    const float encode[2] = {0.0f, 1.0f};
    const std::vector<uint32_t> out = runProbe("depth_codec_probe", words * 2 + 2, encode, sizeof(encode), words / 64);

    EXPECT_EQ(asFloat(out[0x0000]), 0.0f);
    EXPECT_EQ(asFloat(out[0xFFFC]), 1.0f);
    EXPECT_EQ(out[words * 2], 0x0000u) << "encoding 0";
    EXPECT_EQ(out[words * 2 + 1], 0xFFFCu) << "encoding 1";
    int mismatches = 0;
    for (uint32_t w = 0; w < words && mismatches < 10; w++) {
        const float decoded = asFloat(out[w]);
        const float expected = Tarq::depthToFloat(static_cast<uint16_t>(w));
        if (decoded != expected || out[words + w] != (w & 0xFFFCu)) {
            ADD_FAILURE() << std::hex << "word 0x" << w << ": decoded " << decoded << " (CPU " << expected
                          << "), round trip 0x" << out[words + w];
            mismatches++;
        }
    }
}

}  // namespace
