// Raster pipelines on the real device (lavapipe) with the validation layer:
// the uber set and the specialised pipelines are created cleanly, and a key
// drawn with the uber pipeline and with its own specialised pipeline gives
// the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <memory>
#include <thread>

#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "strov_validation.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/workload.h"
#include "tarq/shader_library.h"

using namespace strov;
namespace RenderFlags = Tarq::RenderFlags;
using Tarq::ShaderDescription;

namespace {

constexpr uint32_t Size = 32;

class TarqRasterDevice : public test::ValidatedDeviceTest {
protected:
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

    void TearDown() override {
        library.reset();
        list.reset();
        queue.reset();
        fence.reset();
        ValidatedDeviceTest::TearDown();
    }

    void execute(const std::function<void()> &record) {
        list->begin();
        record();
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    template <typename T> std::unique_ptr<RenderBuffer> uploadBuffer(const std::vector<T> &data, uint32_t flags) {
        auto buffer = device->createBuffer(RenderBufferDesc::UploadBuffer(data.size() * sizeof(T), flags));
        std::memcpy(buffer->map(), data.data(), data.size() * sizeof(T));
        buffer->unmap();
        return buffer;
    }

    // The records a draw reads besides its key: one call with its colours,
    // two tiles over a TMEM image with a texel pattern, and the instance's
    // render indices.
    struct Records {
        std::vector<uint32_t> renderIndices = {0, 0, 0, 2, 0};
        std::vector<float> rdpParams = std::vector<float>(sizeof(Tarq::RDPParams) / 4, 0.0f);
        std::vector<uint32_t> rdpTiles = std::vector<uint32_t>(32, 0);
        std::vector<uint32_t> gpuTiles = std::vector<uint32_t>(26, 0);
        std::vector<uint8_t> tmem = std::vector<uint8_t>(4096, 0);

        Records() {
            const float colours[] = {0.9f, 0.3f, 0.2f, 0.7f, 0.5f, 0.25f, 0.1f, 0.6f, 0.2f, 0.4f, 0.8f, 0.5f,
                                     0.3f, 0.6f, 0.9f, 0.6f, 0.1f, 0.2f,  0.3f, 0.4f, 0.1f, 0.2f, 0.5f, 0.6f};
            rdpParams[0] = colours[0], rdpParams[1] = colours[1], rdpParams[2] = colours[2], rdpParams[3] = colours[3];
            rdpParams[4] = 0.375f, rdpParams[5] = 0.0f;  // primitive LOD fraction, minimum level
            for (uint32_t i = 0; i < 16; i++) {
                rdpParams[8 + i] = colours[4 + i];  // environment, fog, blend
            }
            for (uint32_t i = 0; i < 6; i++) {
                rdpParams[20 + i] = colours[i + 18];  // key centre and scale
            }
            for (uint32_t tile = 0; tile < 2; tile++) {
                uint32_t *t = &rdpTiles[tile * 16];
                // RGBA16 8x8 and IA8 8x8, both wrapped with a mask of 8.
                const uint32_t fmt = tile == 0 ? 0 : 3, siz = tile == 0 ? 2 : 1;
                const float one = 1.0f, lr = 7.0f * 4.0f;
                t[0] = fmt, t[1] = siz, t[2] = tile == 0 ? 16 : 8, t[3] = tile == 0 ? 0 : 1024, t[4] = 0;
                t[5] = 8, t[6] = 8;
                std::memcpy(&t[7], &one, 4), std::memcpy(&t[8], &one, 4);
                std::memcpy(&t[11], &lr, 4), std::memcpy(&t[12], &lr, 4);
                t[13] = tile, t[14] = 0;
                uint32_t *g = &gpuTiles[tile * 13];
                std::memcpy(&g[0], &one, 4), std::memcpy(&g[1], &one, 4), std::memcpy(&g[2], &one, 4),
                    std::memcpy(&g[3], &one, 4);
                g[6] = ~0u, g[7] = ~0u, g[8] = 0;
            }
            for (uint32_t i = 0; i < tmem.size(); i++) {
                tmem[i] = uint8_t(i * 37u + (i >> 5) * 11u);
            }
        }
    };

    // Tiles, colours and texture slots as a broken display list leaves them:
    // addresses and strides far past TMEM, huge and negative masks, shifts
    // and bounds that are not finite, formats that do not exist, a texture
    // slot past the page.
    static Records badRecords() {
        Records r;
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        for (uint32_t i = 0; i < 8; i++) {
            std::memcpy(&r.rdpParams[i * 3], &nan, 4);
        }
        std::memcpy(&r.rdpParams[5], &inf, 4);  // minimum level
        const uint32_t words[2][16] = {{7, 3, 0xFFFFFFF0u, 0xFFFFFFF8u, 99, 1u << 30, uint32_t(-5), 0, 0, 0, 0, 0, 0,
                                        0xFFFFFFFFu, 3, 0xFFFFFFFFu},
                                       {2, 1, 0x7FFFFFFFu, 4088, 15, 0, 2048, 0, 0, 0, 0, 0, 0, 1, 2, 9}};
        const float floats[2][6] = {{nan, inf, -inf, 1e30f, nan, -1e30f}, {1e-30f, -inf, 1e9f, -1e9f, inf, nan}};
        for (uint32_t tile = 0; tile < 2; tile++) {
            std::memcpy(&r.rdpTiles[tile * 16], words[tile], sizeof(words[tile]));
            std::memcpy(&r.rdpTiles[tile * 16 + 7], floats[tile], sizeof(floats[tile]));
            uint32_t *g = &r.gpuTiles[tile * 13];
            std::memcpy(&g[2], &nan, 4), std::memcpy(&g[3], &inf, 4);
            g[4] = 0x80000000u, g[5] = 7, g[6] = 0x7FFFFFFFu, g[7] = ~0u;
            g[8] = tile == 0 ? ~0u : 5000;
            std::memcpy(&g[9], &inf, 4), std::memcpy(&g[10], &nan, 4);
            g[12] = tile == 0 ? 0 : 3;  // the second reads the image slot
        }
        return r;
    }

    // Draws two triangles over a cleared target with `pipeline` and returns
    // the target's RGBA bytes.
    std::vector<uint8_t> draw(const RenderPipeline *pipeline, const RenderPipelineLayout *layout, const ShaderDescription &key,
                              const Records &records = Records()) {
        // Two triangles with a colour per vertex, so that smooth and flat
        // shading differ; z inside the clip range; texture coordinates over
        // a few texels.
        const std::vector<float> positions = {-0.9f, -0.9f, 0.2f, 1, 0.9f, -0.9f, 0.4f, 1, -0.9f, 0.9f, 0.6f, 1,
                                              0.9f,  -0.5f, 0.3f, 1, 0.9f, 0.9f,  0.5f, 1, -0.5f, 0.9f, 0.1f, 1};
        const std::vector<float> uvs = {0, 0, 12, 0, 0, 12, 12, 3, 12, 12, 3, 12};
        const std::vector<float> colors = {1, 0.2f, 0.1f, 0.9f, 0.1f, 0.8f, 0.3f, 0.3f, 0.2f, 0.4f, 1, 0.6f,
                                           0.7f, 0.7f, 0.1f, 0.2f, 0.3f, 0.1f, 0.9f, 1.0f, 0.5f, 0.5f, 0.5f, 0.45f};
        auto positionBuffer = uploadBuffer(positions, RenderBufferFlag::VERTEX);
        auto uvBuffer = uploadBuffer(uvs, RenderBufferFlag::VERTEX);
        auto colorBuffer = uploadBuffer(colors, RenderBufferFlag::VERTEX);
        auto params = uploadBuffer(std::vector<ShaderDescription>{key}, RenderBufferFlag::STORAGE);
        auto renderIndices = uploadBuffer(records.renderIndices, RenderBufferFlag::STORAGE);
        auto rdpParams = uploadBuffer(records.rdpParams, RenderBufferFlag::STORAGE);
        auto rdpTiles = uploadBuffer(records.rdpTiles, RenderBufferFlag::STORAGE);
        auto gpuTiles = uploadBuffer(records.gpuTiles, RenderBufferFlag::STORAGE);
        auto frameParams = uploadBuffer(std::vector<uint32_t>{7, 0, 0, 0}, RenderBufferFlag::CONSTANT);
        // The framebuffer's parameters: its size, scale 1, no misalignment,
        // not an RGBA image (so that no pixel is dithered to five bits).
        auto framebufferParams = uploadBuffer(std::vector<float>{float(Size), float(Size), 1, 1, 0, 0},
                                              RenderBufferFlag::CONSTANT);
        auto tmemUpload = uploadBuffer(records.tmem, RenderBufferFlag::NONE);
        // The surface a decal is drawn on: halfway into the depth range.
        auto backgroundUpload = uploadBuffer(std::vector<float>(Size * Size, 0.45f), RenderBufferFlag::NONE);

        Tarq::FramebufferRendererDescriptorCommonSet common(library.get(), device->getCapabilities().raytracing, device.get());
        const RenderBufferStructuredView renderStride = {sizeof(ShaderDescription), 0};
        common.descriptorSet->setBuffer(common.DynamicRenderParams, params.get(), 0, &renderStride);
        common.descriptorSet->setBuffer(common.instanceRenderIndices, renderIndices.get(), 0, &renderStride);
        const RenderBufferStructuredView rdpStride = {uint32_t(sizeof(Tarq::RDPParams)), 0}, rdpTileStride = {64, 0},
                                         gpuTileStride = {52, 0};
        common.descriptorSet->setBuffer(common.instanceRDPParams, rdpParams.get(), 0, &rdpStride);
        common.descriptorSet->setBuffer(common.RDPTiles, rdpTiles.get(), 0, &rdpTileStride);
        common.descriptorSet->setBuffer(common.GPUTiles, gpuTiles.get(), 0, &gpuTileStride);
        common.descriptorSet->setBuffer(common.FrParams, frameParams.get(), 16);

        RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
        tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
        auto tmem = device->createTexture(tmemDesc);
        auto image = device->createTexture(RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::R8G8B8A8_UNORM));
        auto background = device->createTexture(RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::R32_FLOAT));
        Tarq::FramebufferRendererDescriptorTextureSet textures(device.get(), 1), tmems(device.get(), 1);
        // Every slot of the page holds a texture of the kind its set is read
        // as: images in set 1, one-dimensional TMEM bytes in set 2.
        const uint32_t page = device->getCapabilities().descriptorIndexing
                                  ? 1u
                                  : Tarq::FramebufferTexturePageSize;
        for (uint32_t slot = 0; slot < page; slot++) {
            textures.descriptorSet->setTexture(textures.gTextures + slot, image.get(), RenderTextureLayout::SHADER_READ);
            tmems.descriptorSet->setTexture(tmems.gTMEM + slot, tmem.get(), RenderTextureLayout::SHADER_READ);
        }
        Tarq::FramebufferRendererDescriptorFramebufferSet framebufferSet(device.get());
        framebufferSet.descriptorSet->setTexture(framebufferSet.gBackgroundDepth, background.get(),
                                                 RenderTextureLayout::SHADER_READ);
        framebufferSet.descriptorSet->setBuffer(framebufferSet.FbParams, framebufferParams.get(), 24);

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

        // renderIndex, padding, screenScale, screenOffset, then the call and
        // tile records the buffers hold.
        struct {
            uint32_t renderIndex = 0, padding = 0;
            float screenScale[2] = {1, 1};
            float screenOffset[2] = {0, 0};
            uint32_t callRecordCount = 1, tileRecordCount = 2;
        } constants;
        static_assert(sizeof(constants) == 32);

        execute([&] {
            RenderTextureBarrier toCopy[] = {{tmem.get(), RenderTextureLayout::COPY_DEST},
                                             {background.get(), RenderTextureLayout::COPY_DEST}};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
            list->copyTextureRegion(RenderTextureCopyLocation::Subresource(background.get()),
                                    RenderTextureCopyLocation::PlacedFootprint(backgroundUpload.get(), RenderFormat::R32_FLOAT,
                                                                               Size, Size, 1, Size));
            list->copyTextureRegion(RenderTextureCopyLocation::Subresource(tmem.get()),
                                    RenderTextureCopyLocation::PlacedFootprint(tmemUpload.get(), RenderFormat::R8_UINT,
                                                                               uint32_t(records.tmem.size()), 1, 1,
                                                                               uint32_t(records.tmem.size())));
            RenderTextureBarrier toDraw[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                             {depth.get(), RenderTextureLayout::DEPTH_WRITE},
                                             {tmem.get(), RenderTextureLayout::SHADER_READ},
                                             {image.get(), RenderTextureLayout::SHADER_READ},
                                             {background.get(), RenderTextureLayout::SHADER_READ}};
            list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 5);
            list->setFramebuffer(framebuffer.get());
            list->clearColor(0, RenderColor{0.25f, 0.5f, 0.75f, 0.5f});
            list->clearDepth(true, false, 1.0f, 0);
            const RenderViewport viewport = {0, 0, float(Size), float(Size), 0, 1};
            const RenderRect scissor = {0, 0, int32_t(Size), int32_t(Size)};
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            list->setPipeline(pipeline);
            list->setGraphicsPipelineLayout(layout);
            list->setGraphicsDescriptorSet(common.descriptorSet.get(), 0);
            list->setGraphicsDescriptorSet(textures.descriptorSet.get(), 1);
            list->setGraphicsDescriptorSet(tmems.descriptorSet.get(), 2);
            list->setGraphicsDescriptorSet(framebufferSet.descriptorSet.get(), 3);
            list->setGraphicsPushConstants(0, &constants);
            const RenderVertexBufferView views[] = {{positionBuffer.get(), uint32_t(positions.size() * 4)},
                                                    {uvBuffer.get(), uint32_t(uvs.size() * 4)},
                                                    {colorBuffer.get(), uint32_t(colors.size() * 4)}};
            const RenderInputSlot slots[] = {{0, 16}, {1, 8}, {2, 16}};
            list->setVertexBuffers(0, views, 3, slots);
            list->drawInstanced(6, 1, 0, 0);
            list->setFramebuffer(nullptr);
            RenderTextureBarrier toRead = {target.get(), RenderTextureLayout::COPY_SOURCE};
            list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toRead, 1);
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
    Tarq::RasterShader::Templates templates;
    Tarq::ShaderCompiler compiler;
};

// omL and omH fields.
constexpr uint32_t DepthCompare = 1u << 4, DepthUpdate = 1u << 5, CoverageWrap = 1u << 8, ForceBlend = 1u << 14;
constexpr uint32_t AlphaDrop = 3u;
constexpr uint32_t cycleType(uint32_t type) { return type << 20; }
constexpr uint32_t firstBlender(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return (p << 30) | (a << 26) | (m << 22) | (b << 18);
}

// One sample as lavapipe's record is, and four built directly for the
// multisampled slots: one test each.
class TarqRasterDeviceSamples : public TarqRasterDevice, public ::testing::WithParamInterface<uint32_t> {};

// The keys drawn by both pipelines, a few per test so that each test builds
// only its own keys' pipelines.
class TarqRasterDeviceKeys : public TarqRasterDevice, public ::testing::WithParamInterface<uint32_t> {};
constexpr uint32_t KeysPerTest = 2;

} // namespace

TEST_P(TarqRasterDeviceSamples, UberSetAndEveryTemplateSlotCreateCleanly) {
    {
        const uint32_t samples = GetParam();
        RenderMultisampling multisampling;
        multisampling.sampleCount = samples;
        Tarq::RasterShaderUber uber(device.get(), RenderShaderFormat::SPIRV, multisampling, library.get(), 3);
        ASSERT_TRUE(uber.waitForPipelineCreation());
        EXPECT_NE(uber.postBlendNoiseAddPipeline, nullptr);
        EXPECT_NE(uber.postBlendNoiseSubPipeline, nullptr);
        EXPECT_NE(uber.postBlendNoiseNegativePipeline, nullptr);
        const ShaderDescription keys[] = {
            {1, 2, DepthCompare | DepthUpdate | firstBlender(1, 0, 0, 0), cycleType(0), RenderFlags::SmoothShade},
            {3, 4, CoverageWrap | ForceBlend, cycleType(1), RenderFlags::CullFront | RenderFlags::NoDepthClip},
            {5, 6, DepthCompare, cycleType(2), RenderFlags::SmoothShade | RenderFlags::HighPrecision},
        };
        for (const ShaderDescription &key : keys) {
            Tarq::RasterShader shader(device.get(), key, uber.pipelineLayout.get(), RenderShaderFormat::SPIRV, multisampling,
                                      compiler, templates);
            EXPECT_NE(shader.pipeline, nullptr);
        }
    }
}

// A quit lets the set's creation threads go while they compile, so none is
// left unjoined when the process ends: a later wait for the set (the one at
// the process's exit) waits for them to end instead of joining, and the set
// can still be ended after it.
TEST_F(TarqRasterDevice, CreationThreadsLetGoAtQuitAreWaitedForNotJoined) {
    auto uber = std::make_unique<Tarq::RasterShaderUber>(device.get(), RenderShaderFormat::SPIRV, RenderMultisampling(),
                                                         library.get(), 3);
    uber->stopCreation();
    uber->leaveCreationThreads();
    // Joining a thread let go would end the process.
    std::thread exitWait([&] { uber->waitForPipelineCreation(); });
    exitWait.join();
    EXPECT_TRUE(aesk_testing::wait_until([] { return aesk_testing::threads_named("Tarq Pipeline").empty(); }));
    // Once waited for, letting go again does nothing.
    uber->leaveCreationThreads();
    uber.reset();
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, TarqRasterDeviceSamples, ::testing::Values(1u, 4u));

namespace {

// The uber pipelines never cull, so the keys here draw no front face away.
const ShaderDescription DrawnKeys[] = {
    {0x00000012u, 0x00000300u, 0, cycleType(0), RenderFlags::SmoothShade},
    {0x01000040u, 0x00008800u, ForceBlend | firstBlender(1, 0, 0, 0), cycleType(0) | 0xC0u, 0},
    {0x02000080u, 0x80000000u, ForceBlend | firstBlender(1, 3, 2, 0), cycleType(0), RenderFlags::SmoothShade},
    {0x030000FFu, 0x0000FF04u, ForceBlend | firstBlender(0, 0, 1, 1) | AlphaDrop, cycleType(1) | 0x80u, 0},
    {0x00000033u, 0x00001100u, DepthCompare | DepthUpdate | CoverageWrap, cycleType(0) | 0x40u,
     RenderFlags::SmoothShade | RenderFlags::RectProjection | 0x05000000u},
    {0x01000077u, 0x00002200u, DepthUpdate | AlphaDrop | firstBlender(1, 1, 1, 1), cycleType(2) | 0xFFu,
     RenderFlags::NoDepthClip},
    {0x02000011u, 0x7FFFFFFFu, DepthCompare | (3u << 10) | 0x00030000u, cycleType(3) | 0x80000000u, 0x07000000u},
    // Texel 0 times shade: three-point, bilinear through an IA16
    // palette, against the alpha threshold, and as a decal.
    {0x00127E24u, 0xFFFFF9FCu, 0, cycleType(0) | (2u << 12), RenderFlags::SmoothShade},
    {0x00127E24u, 0xFFFFF9FCu, 0, cycleType(0) | (2u << 12) | 0xC000u,
     RenderFlags::SmoothShade | RenderFlags::BilinearFiltering},
    {0x00127E24u, 0xFFFFF9FCu, 1, cycleType(0), 0},
    {0x00127E24u, 0xFFFFF9FCu, DepthCompare | (3u << 10), cycleType(0), RenderFlags::SmoothShade},
    // Two cycles: the two tiles mixed by the LOD fraction through an
    // RGBA16 palette, then times shade, over memory.
    {0x0026FE04u, 0x1FFCF3F8u, ForceBlend | firstBlender(0, 0, 1, 0), cycleType(1) | (2u << 12) | (1u << 16) | 0x8000u,
     RenderFlags::SmoothShade},
    // Every selector at its highest value, so every input without a
    // source reads zero.
    {0x00FFFFFFu, 0xFFFFFFFFu, ForceBlend | firstBlender(3, 1, 2, 2), cycleType(1) | (3u << 12), 0},
};
constexpr uint32_t DrawnKeyCount = uint32_t(std::size(DrawnKeys));

} // namespace

TEST_P(TarqRasterDeviceKeys, UberAndSpecialisedPipelinesDrawTheSamePixels) {
    RenderMultisampling multisampling;
    Tarq::RasterUberSlots uber(device.get(), RenderShaderFormat::SPIRV, multisampling, library.get());
    const uint32_t first = GetParam() * KeysPerTest;
    for (uint32_t k = first; k < std::min(first + KeysPerTest, DrawnKeyCount); k++) {
        const ShaderDescription &key = DrawnKeys[k];
        SCOPED_TRACE(Tarq::RasterShader::generateRenderParamsText(key));
        Tarq::RasterShader shader(device.get(), key, uber.pipelineLayout.get(), RenderShaderFormat::SPIRV, multisampling,
                                  compiler, templates);
        ASSERT_NE(shader.pipeline, nullptr);
        const Tarq::RasterPipelineDesc state =
            Tarq::rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, key, multisampling);
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(bad ? "broken records" : "records");
            const Records records = bad ? badRecords() : Records();
            const std::vector<uint8_t> fromUber = draw(uber.getPipeline(state.depthTest, state.depthWrite, state.coverageAdd),
                                                       uber.pipelineLayout.get(), key, records);
            const std::vector<uint8_t> fromSpecialised = draw(shader.pipeline.get(), uber.pipelineLayout.get(), key, records);
            if (!bad) {
                // Something was drawn over the clear colour.
                uint32_t drawn = 0;
                for (size_t i = 0; i < fromUber.size(); i += 4) {
                    drawn += fromUber[i] != 64 || fromUber[i + 1] != 128 || fromUber[i + 2] != 191;
                }
                EXPECT_GT(drawn, Size * Size / 4);
            }
            uint32_t differing = 0;
            for (size_t i = 0; i < fromUber.size(); i++) {
                differing += fromUber[i] != fromSpecialised[i];
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, TarqRasterDeviceKeys,
                         ::testing::Range(0u, (DrawnKeyCount + KeysPerTest - 1) / KeysPerTest));
