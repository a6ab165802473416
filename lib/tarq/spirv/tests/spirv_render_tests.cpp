// The strongest check of the specialiser: on the real device (lavapipe),
// with the validation layer on, a triangle drawn with a specialised module
// must give the very pixels that the driver's own specialisation of the
// template gives for the same values. So must glslang's module before the
// template pass, and spirv-opt's freezing and dead-branch removal.
#include "aesk_testing/program_folder.h"
#include "tarq/spirv_template.h"

#include "spirv_module_view.h"

#include "aesk_testing/host_guards.h"
#include "strov/descriptor_builders.h"
#include "strov_validation.h"
#include "vulkan/vulkan_objects.h"

#include <array>
#include <random>

using namespace strov;
using Tarq::SpirvSpecializer;
using namespace spirv_test;

namespace {

using Key = std::array<uint32_t, 5>;

// Renders each key of a table five times into a small colour target and compares the bytes read
// back. The reference picture comes from the template, with the key passed through the pipeline;
// the others come from both outputs of specialize, glslang's module and spirv-opt's. The fixture
// makes the device, command list, target and readback buffer once per test. Each render builds its
// own pipeline and waits for the fence before reading, which leaves the shared objects free for
// the next.
constexpr uint32_t targetSize = 16;

std::string templatePath(const std::string &name) { return std::string(SPIRV_TEMPLATE_FIXTURE_DIR) + "/" + name; }

// Keys that take each side of the template's branches and each case of its
// switch, the extremes, and a few random ones.
std::vector<Key> keyTable() {
    // Element i of a key is the value for constant id i. In the last element, 8 sets bit 3 alone
    // and 0xFFFFFFF7 sets all bits but that one.
    std::vector<Key> keys = {
        {0, 0, 0, 0, 0},
        {~0u, ~0u, ~0u, ~0u, ~0u},
        {0x00, 0, 0x11, 0x22, 8},
        {0x10, 0x80000001, 0, 0, 0},
        {0x20, 0x80000000, 0x12, 0x34, 8},
        {0x30, 0xFFFFFFFF, 0xAB, 0xCD, 0xFFFFFFF7},
    };
    // The seed is fixed and the C++ standard defines the generator's sequence, so these four keys
    // are the same in each run and a failure can be repeated.
    std::mt19937 random(27);
    for (int i = 0; i < 4; ++i) {
        keys.push_back({uint32_t(random()), uint32_t(random()), uint32_t(random()), uint32_t(random()), uint32_t(random())});
    }
    return keys;
}

// Turns a key into the list specialize takes: constant id i with the single word key[i].
std::vector<SpirvSpecializer::SpecConstant> constantsOf(const Key &key) {
    std::vector<SpirvSpecializer::SpecConstant> constants;
    for (uint32_t id = 0; id < 5; ++id) {
        constants.push_back({id, {key[id]}});
    }
    return constants;
}

// spirv-opt's own specialisation of the template, as a second reference.
std::vector<uint32_t> spirvOptReference(const Key &key) {
    aesk_testing::TempFolder folder("spirv-opt");
    const std::string output = (folder / "reference.spv").string();
    std::string values;
    for (uint32_t id = 0; id < 5; ++id) {
        // Builds id:value pairs in decimal with spaces between: the key starting 0x10, 0x80000001
        // gives 0:16 1:2147483649 and so on. The quotes in the command keep them one argument.
        values += (id ? " " : "") + std::to_string(id) + ":" + std::to_string(key[id]);
    }
    // The passes run in the order given. The values must be set before freezing turns them into
    // plain constants, and frozen before branches on them can be found dead.
    const CommandResult result = runCommand("spirv-opt --set-spec-const-default-value \"" + values +
                                            "\" --freeze-spec-const --eliminate-dead-branches "
                                            "--eliminate-dead-code-aggressive " +
                                            templatePath("constant_expressions.spv") + " -o " + output);
    EXPECT_EQ(result.status, 0) << result.output;
    return readWords(output);
}

class SpirvRender : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_VULKAN_DEVICE();
        test::startValidation();
        renderInterface = createInterface(Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        PipelineLayoutBuilder builder;
        // Nothing is added between begin and end, so the pipeline layout is empty.
        builder.begin();
        builder.end();
        layout = device->createPipelineLayout(builder.layoutDesc);
        const std::vector<uint32_t> vertexWords = readWords(templatePath("cover.spv"));
        vertexShader = device->createShader(vertexWords.data(), vertexWords.size() * 4, "VSMain", RenderShaderFormat::SPIRV);
        target = device->createTexture(RenderTextureDesc::Texture2D(targetSize, targetSize, 1, RenderFormat::R8G8B8A8_UNORM,
                                                                    RenderTextureFlag::RENDER_TARGET));
        const RenderTexture *colors[] = {target.get()};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffer = device->createFramebuffer(framebufferDesc);
        // Four bytes for each pixel: 16 * 16 * 4 = 1024.
        readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(targetSize * targetSize * 4));
    }

    // Releases by hand what the members would otherwise release only after the final check, so
    // that errors reported during destruction count too. The framebuffer goes before its target,
    // the list before its queue, and the device after all it created. Resetting an empty pointer
    // does nothing, so this also works when SetUp stopped early.
    void TearDown() override {
        readback.reset();
        framebuffer.reset();
        target.reset();
        vertexShader.reset();
        layout.reset();
        list.reset();
        queue.reset();
        fence.reset();
        device.reset();
        renderInterface.reset();
        test::expectNoValidationErrors();
    }

    // Draws with `pixelWords` as the pixel shader, given `key` through the
    // pipeline's specialisation constants when asked, and reads the target.
    std::vector<uint8_t> render(const std::vector<uint32_t> &pixelWords, const Key *key) {
        auto pixelShader = device->createShader(pixelWords.data(), pixelWords.size() * 4, "PSMain", RenderShaderFormat::SPIRV);
        // Declared outside the condition because desc holds a pointer to it until the pipeline is
        // created. With a null key desc names no constants, and the module is drawn with the
        // values it carries.
        RenderSpecConstant constants[5];
        RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.renderTargetCount = 1;
        desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        if (key != nullptr) {
            for (uint32_t id = 0; id < 5; ++id) {
                constants[id] = {id, (*key)[id]};
            }
            desc.specConstants = constants;
            desc.specConstantsCount = 5;
        }
        auto pipeline = device->createGraphicsPipeline(desc);
        // Looks at the Vulkan handle inside the wrapper, which shows whether the driver built the
        // pipeline.
        EXPECT_NE(static_cast<VulkanGraphicsPipeline *>(pipeline.get())->vk, VK_NULL_HANDLE);

        list->begin();
        // An earlier call leaves the target in COPY_SOURCE, so each call moves it to COLOR_WRITE
        // before drawing and back again before the copy.
        RenderTextureBarrier barrier = {target.get(), RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(framebuffer.get());
        const RenderViewport viewport = {0, 0, float(targetSize), float(targetSize), 0, 1};
        const RenderRect scissor = {0, 0, int32_t(targetSize), int32_t(targetSize)};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
        // Clearing keeps a previous picture from showing through: pixels the triangle missed would
        // have this colour.
        list->clearColor(0, {0.1f, 0.2f, 0.3f, 0.4f});
        list->setPipeline(pipeline.get());
        list->setGraphicsPipelineLayout(layout.get());
        // No vertex buffer is bound; the vertex shader has to make its three positions without
        // one.
        list->drawInstanced(3, 1, 0, 0);
        barrier.layout = RenderTextureLayout::COPY_SOURCE;
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        // The row width equals the target's width, so rows follow each other without padding, 64
        // bytes each, and the pictures can be compared as whole byte vectors.
        list->copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R8G8B8A8_UNORM,
                                                                           targetSize, targetSize, 1, targetSize),
                                RenderTextureCopyLocation::Subresource(target.get()));
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // The copy must be finished before the buffer is mapped, and the GPU done with the
        // pipeline and pixel shader before they are destroyed on return.
        queue->waitForCommandFence(fence.get());
        const uint64_t size = targetSize * targetSize * 4;
        const RenderRange range = {0, size};
        std::vector<uint8_t> pixels(size);
        memcpy(pixels.data(), readback->map(0, &range), size);
        readback->unmap(0, &range);
        return pixels;
    }

    // Members are destroyed in reverse order, so with the interface and device declared first, the
    // objects made from them go before them.
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderPipelineLayout> layout;
    std::unique_ptr<RenderShader> vertexShader;
    std::unique_ptr<RenderTexture> target;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    std::unique_ptr<RenderBuffer> readback;
};

// Parses the template once and specialises it twice for each key, so a call that disturbed the
// parsed state would show up in the pictures of later keys.
TEST_F(SpirvRender, SpecialisedModulesDrawWhatTheDriversSpecialisationDraws) {
    const std::vector<uint32_t> glslangWords = readWords(templatePath("constant_expressions.spv.glslang.spv"));
    const std::vector<uint32_t> templateWords = readWords(templatePath("constant_expressions.spv"));
    SpirvSpecializer t;
    ASSERT_TRUE(t.parse(templateWords.data(), templateWords.size() * 4));

    std::set<std::vector<uint8_t>> distinct;
    for (const Key &key : keyTable()) {
        // Adds the key, in hexadecimal, to the message of any failure in this round.
        SCOPED_TRACE(::testing::Message() << std::hex << key[0] << " " << key[1] << " " << key[2] << " " << key[3]
                                          << " " << key[4]);
        const std::vector<SpirvSpecializer::SpecConstant> constants = constantsOf(key);
        std::vector<uint32_t> optimized, patched;
        // The last argument chooses between optimising the module and only putting the values in;
        // both must draw the same picture.
        ASSERT_TRUE(t.specialize(constants.data(), 5, optimized, true));
        ASSERT_TRUE(t.specialize(constants.data(), 5, patched, false));
        EXPECT_EQ(validate(optimized, "vulkan1.0"), "");
        EXPECT_LT(optimized.size(), templateWords.size());

        const std::vector<uint8_t> expected = render(templateWords, &key);
        EXPECT_EQ(render(optimized, nullptr), expected) << "specialised and optimised";
        EXPECT_EQ(render(patched, nullptr), expected) << "specialised only";
        EXPECT_EQ(render(glslangWords, &key), expected) << "glslang's module before the template pass";
        EXPECT_EQ(render(spirvOptReference(key), nullptr), expected) << "spirv-opt's specialisation";
        // Holds whole pictures, so keys that draw the same one count once.
        distinct.insert(expected);
    }
    // The keys reach different code: the pictures differ.
    EXPECT_GE(distinct.size(), 6u);
}

} // namespace
