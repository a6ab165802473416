// A device and the solid-colour pipeline pieces for the benchmarks.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "aesk_testing/program_folder.h"
#include "strov/descriptor_builders.h"
#include "strov_solid_pipeline.h"
#include "vulkan/vulkan_objects.h"

namespace strov::bench {

// Opening at the end makes tellg give the file size. Bytes past the last whole word are dropped:
// 1027 bytes give 256 words. A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint32_t> readSpirv(const std::string &name) {
    std::ifstream file(std::string(STROV_SHADER_DIR) + "/" + name + ".spv", std::ios::binary | std::ios::ate);
    std::vector<uint32_t> words(file ? size_t(file.tellg()) / 4 : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 4));
    return words;
}

// Member order matters: the device is made from the interface above it, and destruction runs in
// reverse, so shaders and layout go before the device and the device before the interface. Without
// a device the shaders and layout stay null, so callers check device first.
struct BenchDevice {
    std::unique_ptr<RenderInterface> renderInterface = createInterface(Api::Vulkan);
    std::unique_ptr<RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<RenderShader> vs, ps;
    std::unique_ptr<RenderPipelineLayout> layout;
    // The stride of 8 bytes is one R32G32_FLOAT position, the only element.
    RenderInputSlot inputSlot = {0, 8, RenderInputSlotClassification::PER_VERTEX_DATA};
    RenderInputElement inputElement = {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0};

    BenchDevice() {
        if (!device) {
            return;
        }
        const std::vector<uint32_t> vsCode = readSpirv("solid_VSMain"), psCode = readSpirv("solid_PSMain");
        vs = device->createShader(vsCode.data(), vsCode.size() * 4, "VSMain", RenderShaderFormat::SPIRV);
        ps = device->createShader(psCode.data(), psCode.size() * 4, "PSMain", RenderShaderFormat::SPIRV);
        PipelineLayoutBuilder builder;
        builder.begin();
        builder.addPushConstant(0, 0, 16, RenderShaderStageFlag::PIXEL);
        builder.end();
        layout = device->createPipelineLayout(builder.layoutDesc);
    }

    std::unique_ptr<RenderPipeline> solidPipeline(RenderBlend srcBlend = RenderBlend::ONE) {
        RenderGraphicsPipelineDesc desc = fixtures::solidPipelineDesc(layout.get(), vs.get(), ps.get(), &inputSlot, &inputElement,
                                                                     RenderFormat::R8G8B8A8_UNORM);
        // ONE stands for an opaque pipeline with blending off; any other factor, ZERO included,
        // turns blending on. Needs a device, as nothing here checks for one.
        desc.renderTargetBlend[0].blendEnabled = srcBlend != RenderBlend::ONE;
        desc.renderTargetBlend[0].srcBlend = srcBlend;
        return device->createGraphicsPipeline(desc);
    }
};

} // namespace strov::bench
