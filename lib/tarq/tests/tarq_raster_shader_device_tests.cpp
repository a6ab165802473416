// Raster pipelines on the real device (lavapipe) with the validation layer:
// the uber set and the specialised pipelines are created cleanly, and a key
// drawn with the uber pipeline and with its own specialised pipeline gives
// the same pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "strov_validation.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"

using namespace strov;
namespace RenderFlags = Tarq::RenderFlags;
using Tarq::ShaderDescription;

namespace {

// Side in pixels of the square colour and depth targets, the viewport and the scissor. The
// readback buffer follows from it too: 32 * 32 * 4 = 4096 bytes.
constexpr uint32_t Size = 32;

// Holds what both tests share: one queue, one command list and one fence, plus the shader library,
// the specialisation templates and the compiler that pipelines are built from. Buffers and targets
// are made anew inside each draw, so no pixels carry over from one draw to the next.
class TarqRasterDevice : public test::ValidatedDeviceTest {
protected:
    // The base class has to run first, because everything below is made from its device. When it
    // skips or fails, the early return keeps that device from being used. A failed assertion on
    // the templates is fatal, so the test body does not run without them.
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        library = std::make_unique<Tarq::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        ASSERT_TRUE(Tarq::RasterShader::prepareSpecializationTemplates(templates));
    }

    // Also runs after a skipped set-up, where resetting the empty pointers does nothing. What was
    // created from the device is released before the base class tears down.
    void TearDown() override {
        library.reset();
        list.reset();
        queue.reset();
        fence.reset();
        ValidatedDeviceTest::TearDown();
    }

    // Records, submits and blocks until the fence signals. The wait is what lets a caller map the
    // readback buffer straight afterwards, free the resources the commands refer to, and begin
    // this same list again for the next draw.
    void execute(const std::function<void()> &record) {
        list->begin();
        record();
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    // Copies the vector byte for byte, so T must be trivially copyable. The flags say how the
    // buffer will be bound: VERTEX for the attributes, STORAGE for the render parameters.
    template <typename T> std::unique_ptr<RenderBuffer> uploadBuffer(const std::vector<T> &data, uint32_t flags) {
        auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(data.size() * sizeof(T), flags));
        std::memcpy(buffer->map(), data.data(), data.size() * sizeof(T));
        buffer->unmap();
        return buffer;
    }

    // Draws two triangles over a cleared target with `pipeline` and returns
    // the target's RGBA bytes.
    std::vector<uint8_t> draw(const RenderPipeline *pipeline, const RenderPipelineLayout *layout, const ShaderDescription &key) {
        // Two triangles with a colour per vertex, so that smooth and flat
        // shading differ; z inside the clip range.
        const std::vector<float> positions = {-0.9f, -0.9f, 0.2f, 1, 0.9f, -0.9f, 0.4f, 1, -0.9f, 0.9f, 0.6f, 1,
                                              0.9f,  -0.5f, 0.3f, 1, 0.9f, 0.9f,  0.5f, 1, -0.5f, 0.9f, 0.1f, 1};
        // Two floats for each of the six vertices, against four for positions and colours; the
        // strides given at the draw must agree.
        const std::vector<float> uvs = {0, 0, 1, 0, 0, 1, 1, 0.25f, 1, 1, 0.25f, 1};
        const std::vector<float> colors = {1, 0.2f, 0.1f, 0.9f, 0.1f, 0.8f, 0.3f, 0.3f, 0.2f, 0.4f, 1, 0.6f,
                                           0.7f, 0.7f, 0.1f, 0.2f, 0.3f, 0.1f, 0.9f, 1.0f, 0.5f, 0.5f, 0.5f, 0.45f};
        auto positionBuffer = uploadBuffer(positions, RenderBufferFlag::VERTEX);
        auto uvBuffer = uploadBuffer(uvs, RenderBufferFlag::VERTEX);
        auto colorBuffer = uploadBuffer(colors, RenderBufferFlag::VERTEX);
        // A single element holding the key, which goes with renderIndex 0 in the push constants
        // below.
        auto params = uploadBuffer(std::vector<ShaderDescription>{key}, RenderBufferFlag::STORAGE);

        Tarq::FramebufferRendererDescriptorCommonSet common(library.get(), device->getCapabilities().raytracing, device.get());
        // The stride is one whole ShaderDescription, and the view starts at element 0.
        const RenderBufferStructuredView structured = {sizeof(ShaderDescription), 0};
        common.descriptorSet->setBuffer(common.DynamicRenderParams, params.get(), 0, &structured);

        auto target = device->createTexture(
            RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
        auto depth = device->createTexture(
            RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
        const RenderTexture *attachments[] = {target.get()};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = attachments;
        framebufferDesc.colorAttachmentsCount = 1;
        framebufferDesc.depthAttachment = depth.get();
        auto framebuffer = device->createFramebuffer(framebufferDesc);
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(Size * Size * 4));

        // renderIndex, padding, screenScale, screenOffset, then the rest of the range.
        struct {
            uint32_t renderIndex = 0, padding = 0;
            float screenScale[2] = {1, 1};
            float screenOffset[2] = {0, 0};
            uint32_t unused[2] = {};
        } constants;
        // 4 + 4 + 8 + 8 + 8 = 32 bytes. The push constant call takes only a pointer, so a shorter
        // struct would not be caught there.
        static_assert(sizeof(constants) == 32);

        execute([&] {
            RenderTextureBarrier toDraw[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                             {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
            // Both textures are new and have to be in writable layouts before they are bound and
            // cleared.
            list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 2);
            list->setFramebuffer(framebuffer.get());
            // In 8 bits the colour channels become 64, 128 and 191, the values the pixel test
            // looks for; change them together.
            list->clearColor(0, RenderColor{0.25f, 0.5f, 0.75f, 0.5f});
            // Clears depth alone, to 1.0, which lies behind every vertex z (0.1 to 0.6).
            list->clearDepth(true, false, 1.0f, 0);
            const RenderViewport viewport = {0, 0, float(Size), float(Size), 0, 1};
            const RenderRect scissor = {0, 0, int32_t(Size), int32_t(Size)};
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            list->setPipeline(pipeline);
            list->setGraphicsPipelineLayout(layout);
            list->setGraphicsDescriptorSet(common.descriptorSet.get(), 0);
            list->setGraphicsPushConstants(0, &constants);
            const RenderVertexBufferView views[] = {{positionBuffer.get(), uint32_t(positions.size() * 4)},
                                                    {uvBuffer.get(), uint32_t(uvs.size() * 4)},
                                                    {colorBuffer.get(), uint32_t(colors.size() * 4)}};
            // Strides in bytes: four floats, two floats, four floats. Six vertices at 16 bytes
            // make the 96 bytes of the position view.
            const RenderInputSlot slots[] = {{0, 16}, {1, 8}, {2, 16}};
            list->setVertexBuffers(0, views, 3, slots);
            list->drawInstanced(6, 1, 0, 0);
            // Unbinds the target before the barrier and the copy, which must not happen while it
            // is still being rendered to.
            list->setFramebuffer(nullptr);
            RenderTextureBarrier toRead = {target.get(), RenderTextureLayout::COPY_SOURCE};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
            // The last argument is the row width in texels. At 32 texels, or 128 bytes, rows are
            // packed without gaps, so one memcpy can fill the result.
            list->copyTextureRegion(
                RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R8G8B8A8_UNORM, Size, Size, 1, Size),
                RenderTextureCopyLocation::Subresource(target.get()));
        });
        std::vector<uint8_t> pixels(Size * Size * 4);
        std::memcpy(pixels.data(), readback->map(), pixels.size());
        readback->unmap();
        return pixels;
    }

    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<Tarq::ShaderLibrary> library;
    // Filled in SetUp, then passed along with the compiler to each RasterShader the tests build.
    Tarq::RasterShader::Templates templates;
    Tarq::ShaderCompiler compiler;
};

// omL and omH fields.
constexpr uint32_t DepthCompare = 1u << 4, DepthUpdate = 1u << 5, CoverageWrap = 1u << 8, ForceBlend = 1u << 14;
constexpr uint32_t AlphaDrop = 3u;
// Types 0 to 3 fill bits 20 and 21; cycleType(2) is 0x200000.
constexpr uint32_t cycleType(uint32_t type) { return type << 20; }
// Each selector is two bits wide, with two zero bits below it, so an argument above 3 would spill
// out of its field. For example, firstBlender(1, 3, 2, 0) is 0x40000000 | 0x0C000000 | 0x00800000
// = 0x4C800000.
constexpr uint32_t firstBlender(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return (p << 30) | (a << 26) | (m << 22) | (b << 18);
}

} // namespace

TEST_F(TarqRasterDevice, UberSetAndEveryTemplateSlotCreateCleanly) {
    // One sample as lavapipe's record is, and four built directly for the
    // multisampled slots.
    for (uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(samples);
        RenderMultisampling multisampling;
        multisampling.sampleCount = samples;
        Tarq::RasterShaderUber uber(device.get(), RenderShaderFormat::SPIRV, multisampling, library.get(), 3);
        // The pipelines are read only after this wait, since their creation may still be running
        // when the constructor returns.
        ASSERT_TRUE(uber.waitForPipelineCreation());
        EXPECT_NE(uber.postBlendNoiseAddPipeline, nullptr);
        EXPECT_NE(uber.postBlendNoiseSubPipeline, nullptr);
        EXPECT_NE(uber.postBlendNoiseNegativePipeline, nullptr);
        // These keys are only compiled, not drawn, so one of them can ask for front-face culling.
        const ShaderDescription keys[] = {
            {1, 2, DepthCompare | DepthUpdate | firstBlender(1, 0, 0, 0), cycleType(0), RenderFlags::SmoothShade},
            {3, 4, CoverageWrap | ForceBlend, cycleType(1), RenderFlags::CullFront | RenderFlags::NoDepthClip},
            {5, 6, DepthCompare, cycleType(2), RenderFlags::SmoothShade | RenderFlags::HighPrecision},
        };
        for (const ShaderDescription &key : keys) {
            // Built against the uber set's pipeline layout, so the uber set must outlive the
            // shader.
            Tarq::RasterShader shader(device.get(), key, uber.pipelineLayout.get(), RenderShaderFormat::SPIRV, multisampling,
                                      compiler, templates);
            EXPECT_NE(shader.pipeline, nullptr);
        }
    }
}

TEST_F(TarqRasterDevice, UberAndSpecialisedPipelinesDrawTheSamePixels) {
    // Left at its defaults, as the targets in draw() ask for no sample count either.
    RenderMultisampling multisampling;
    Tarq::RasterShaderUber uber(device.get(), RenderShaderFormat::SPIRV, multisampling, library.get(), 2);
    ASSERT_TRUE(uber.waitForPipelineCreation());
    // The uber pipelines never cull, so the keys here draw no front face away.
    const ShaderDescription keys[] = {
        {0x00000012u, 0x00000300u, 0, cycleType(0), RenderFlags::SmoothShade},
        {0x01000040u, 0x00008800u, firstBlender(1, 0, 0, 0), cycleType(0) | 0xC0u, 0},
        {0x02000080u, 0x80000000u, ForceBlend | firstBlender(1, 3, 2, 0), cycleType(0), RenderFlags::SmoothShade},
        {0x030000FFu, 0x0000FF00u, ForceBlend | firstBlender(0, 0, 1, 1) | AlphaDrop, cycleType(1) | 0x80u, 0},
        {0x00000033u, 0x00001100u, DepthCompare | DepthUpdate | CoverageWrap, cycleType(0) | 0x40u,
         RenderFlags::SmoothShade | RenderFlags::RectProjection | 0x05000000u},
        {0x01000077u, 0x00002200u, DepthUpdate | AlphaDrop | firstBlender(1, 1, 1, 1), cycleType(2) | 0xFFu,
         RenderFlags::NoDepthClip},
        {0x02000011u, 0x7FFFFFFFu, DepthCompare | (3u << 10) | 0x00030000u, cycleType(3) | 0x80000000u, 0x07000000u},
    };
    for (const ShaderDescription &key : keys) {
        // Names the key in any failure message from this pass.
        SCOPED_TRACE(Tarq::RasterShader::generateRenderParamsText(key));
        Tarq::RasterShader shader(device.get(), key, uber.pipelineLayout.get(), RenderShaderFormat::SPIRV, multisampling,
                                  compiler, templates);
        // Fatal, because draw() would otherwise bind a null pipeline.
        ASSERT_NE(shader.pipeline, nullptr);
        // Used only for its three flags, which choose among the uber pipelines, so the object
        // pointers can be null. The key itself reaches the draw through the parameter buffer.
        const Tarq::RasterPipelineDesc state =
            Tarq::rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, key, multisampling);
        const std::vector<uint8_t> fromUber =
            draw(uber.getPipeline(state.depthTest, state.depthWrite, state.coverageAdd), uber.pipelineLayout.get(), key);
        // Same layout, key and vertices as the draw before; only the pipeline differs.
        const std::vector<uint8_t> fromSpecialised = draw(shader.pipeline.get(), uber.pipelineLayout.get(), key);
        // Something was drawn over the clear colour.
        uint32_t drawn = 0;
        // Counts a pixel once if red, green or blue differs from the clear colour. Alpha is
        // ignored, and a drawn pixel that lands exactly on the clear colour is not counted.
        for (size_t i = 0; i < fromUber.size(); i += 4) {
            drawn += fromUber[i] != 64 || fromUber[i + 1] != 128 || fromUber[i + 2] != 191;
        }
        // The threshold is 256 of 1024 pixels. By their positions the two triangles do not overlap
        // and span about 65% of the target, roughly 666 pixels.
        EXPECT_GT(drawn, Size * Size / 4);
        // Counts bytes, not pixels, with alpha included and no tolerance: a single channel off by
        // one fails the key.
        uint32_t differing = 0;
        for (size_t i = 0; i < fromUber.size(); i++) {
            differing += fromUber[i] != fromSpecialised[i];
        }
        EXPECT_EQ(differing, 0u);
    }
}
