// Drawing with the raster programs on the first Vulkan device: a frame of
// 3,000 triangles at 320x240 drawn with the uber pipeline and with
// the key's specialised pipeline (frames per second, GPU time per frame from
// timestamps), and the size in words of each specialised module against its
// template.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "shader_blobs.h"
#include "strov/render_interface.h"
#include "tarq/raster_shader_cache.h"
#include "tarq/shader_descriptor_sets.h"
#include "tarq/shader_library.h"
#include "tarq/workload.h"

namespace {

using namespace strov;
using Tarq::ShaderDescription;
namespace RenderFlags = Tarq::RenderFlags;

// Used for the colour and depth targets, the viewport, the scissor and the size given to the
// programs in FbParams, which all have to agree.
constexpr uint32_t Width = 320, Height = 240;
// A cell covers 320 / 50 = 6.4 by 240 / 30 = 8 pixels, so the triangles are small and the vertex
// work counts too.
constexpr uint32_t CellsX = 50, CellsY = 30;  // two triangles per cell: 3,000

// The keys measured, as their draws are typical: a fill; shade alone; texel
// 0 times shade with the three-point filter; the same bilinear; two-cycle
// texel 0 and texel 1 blended by the LOD fraction, then times shade, over
// memory; the same through the fog blender (fog colour by shade alpha, then
// over memory).
struct NamedKey {
    const char *name;
    ShaderDescription key;
};

// The position in this table is the "key" argument of both benchmarks, so inserting an entry
// renumbers the results after it. Entries 6 to 9 repeat 2 to 5 with only the fourth word changed:
// comparing key 2 with key 6, say, shows what knowing the tile format brings.
const NamedKey Keys[] = {
    {"fill", {0x00000000u, 0x00000000u, 0x00000000u, 3u << 20, 0}},
    {"shade only", {0x00FFFFFFu, 0xFFFE793Cu, 0x0F0A0000u, 0u << 20, RenderFlags::SmoothShade}},
    {"texel 0 x shade", {0x00127E24u, 0xFFFFF9FCu, 0x00000030u, (0u << 20) | (2u << 12), RenderFlags::SmoothShade}},
    {"texel 0 x shade, bilinear",
     {0x00127E24u, 0xFFFFF9FCu, 0x00000030u, (0u << 20) | (2u << 12),
      RenderFlags::SmoothShade | RenderFlags::BilinearFiltering}},
    {"two-cycle LOD",
     {0x0026FE04u, 0x1FFCF3F8u, 0x00000030u | (1u << 14) | (1u << 22), (1u << 20) | (2u << 12) | (1u << 16),
      RenderFlags::SmoothShade | RenderFlags::TextureLOD}},
    {"two-cycle LOD, fog",
     {0x0026FE04u, 0x1FFCF3F8u, 0xC8104000u | 0x30u, (1u << 20) | (2u << 12) | (1u << 16),
      RenderFlags::SmoothShade | RenderFlags::TextureLOD}},
    // The textured keys again with their tiles' format (RGBA16) in the key,
    // as the display-list side gives it where it knows the tiles.
    {"texel 0 x shade, RGBA16 in the key",
     {0x00127E24u, 0xFFFFF9FCu, 0x00000030u, Tarq::keyOtherModeH((0u << 20) | (2u << 12), 1, 1),
      RenderFlags::SmoothShade}},
    {"texel 0 x shade, bilinear, RGBA16 in the key",
     {0x00127E24u, 0xFFFFF9FCu, 0x00000030u, Tarq::keyOtherModeH((0u << 20) | (2u << 12), 1, 1),
      RenderFlags::SmoothShade | RenderFlags::BilinearFiltering}},
    {"two-cycle LOD, RGBA16 in the key",
     {0x0026FE04u, 0x1FFCF3F8u, 0x00000030u | (1u << 14) | (1u << 22),
      Tarq::keyOtherModeH((1u << 20) | (2u << 12) | (1u << 16), 1, 1), RenderFlags::SmoothShade | RenderFlags::TextureLOD}},
    {"two-cycle LOD, fog, RGBA16 in the key",
     {0x0026FE04u, 0x1FFCF3F8u, 0xC8104000u | 0x30u, Tarq::keyOtherModeH((1u << 20) | (2u << 12) | (1u << 16), 1, 1),
      RenderFlags::SmoothShade | RenderFlags::TextureLOD}},
};
// Derived from the table, now 10, so a new key is measured by both benchmarks without further
// change.
constexpr int64_t KeyCount = int64_t(sizeof(Keys) / sizeof(Keys[0]));

// Holds the device and everything a draw needs, built once by the constructor. Members are
// destroyed in reverse order, so the interface and the device, declared first, outlive all that
// was made from them. Without a device the constructor returns early and the rest stays empty:
// callers must test device before using any method.
struct Frame {
    std::unique_ptr<RenderInterface> renderInterface = createInterface(Api::Vulkan);
    std::unique_ptr<RenderDevice> device = renderInterface ? renderInterface->createDevice("") : nullptr;
    std::unique_ptr<Tarq::ShaderLibrary> library;
    std::unique_ptr<Tarq::RasterShaderUber> uber;
    Tarq::RasterShader::Templates templates;
    Tarq::ShaderCompiler compiler;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderQueryPool> queries;
    // Owner of each buffer that upload makes. Growth of the vector moves the unique_ptrs, not the
    // buffers, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<RenderBuffer>> buffers;
    std::unique_ptr<RenderTexture> target, depth, tmem, image, background;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    std::unique_ptr<Tarq::FramebufferRendererDescriptorCommonSet> common;
    std::unique_ptr<Tarq::FramebufferRendererDescriptorTextureSet> textures, tmems;
    std::unique_ptr<Tarq::FramebufferRendererDescriptorFramebufferSet> framebufferSet;
    // Not owned: points to the buffer in buffers that holds the current key, which setKey
    // overwrites.
    RenderBuffer *params = nullptr;
    RenderVertexBufferView views[3];
    uint32_t vertexCount = 0;

    // Copies the data into a new mapped buffer, so the vector passed may be a temporary, as in
    // several calls below. The pointer returned belongs to buffers and lives as long as the Frame.
    template <typename T> RenderBuffer *upload(const std::vector<T> &data, uint32_t flags) {
        buffers.push_back(device->createBuffer(RenderBufferDesc::UploadBuffer(data.size() * sizeof(T), flags)));
        std::memcpy(buffers.back()->map(), data.data(), data.size() * sizeof(T));
        buffers.back()->unmap();
        return buffers.back().get();
    }

    Frame() {
        if (!device) {
            return;
        }
        library = std::make_unique<Tarq::ShaderLibrary>(false, false);
        library->setupCommonShaders(renderInterface.get(), device.get());
        uber = std::make_unique<Tarq::RasterShaderUber>(device.get(), RenderShaderFormat::SPIRV, RenderMultisampling(),
                                                        library.get(), 2);
        // Waiting here keeps pipeline creation out of the measured frames and has the pipelines
        // ready before getPipeline is called.
        uber->waitForPipelineCreation();
        Tarq::RasterShader::prepareSpecializationTemplates(templates);
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        // One query for the start and one for the end of a frame, reset and written again by each
        // drawFrame.
        queries = device->createQueryPool(2);

        // A grid of cells over the target, each two triangles with a shade
        // ramp and texture coordinates over a 32x32 tile.
        std::vector<float> positions, uvs, colors;
        for (uint32_t y = 0; y < CellsY; y++) {
            for (uint32_t x = 0; x < CellsX; x++) {
                // Maps the cell to clip space from -1 to 1: cell 0 spans -1 to -0.96, and cell 49
                // ends at 1. The right edge of a cell and the left edge of the next come from the
                // same arithmetic, so they are equal to the bit and leave no gaps.
                const float x0 = -1.0f + 2.0f * x / CellsX, x1 = -1.0f + 2.0f * (x + 1) / CellsX;
                const float y0 = -1.0f + 2.0f * y / CellsY, y1 = -1.0f + 2.0f * (y + 1) / CellsY;
                // Corners 0 to 2 make one triangle and 3 to 5 the other; they share the diagonal
                // from (x1, y0) to (x0, y1).
                const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y1}};
                for (const auto &c : corners) {
                    // With w = 1 there is no perspective, and the depth of 0.5 lies in front of
                    // the 1.0 that drawFrame clears to.
                    positions.insert(positions.end(), {c[0], c[1], 0.5f, 1.0f});
                    // Runs from 0 to 80 across the target, which is 2.5 times the 32 texels of a
                    // tile, so the wrapping is exercised as well.
                    uvs.insert(uvs.end(), {(c[0] + 1) * 40.0f, (c[1] + 1) * 40.0f});
                    // Red and green run from 0.1 to 0.9 over the target, so the shade differs from
                    // pixel to pixel without being clamped.
                    colors.insert(colors.end(), {0.5f + c[0] * 0.4f, 0.5f + c[1] * 0.4f, 0.8f, 1.0f});
                }
            }
        }
        // Four floats a position: 50 * 30 cells of 6 corners give 9,000 vertices.
        vertexCount = uint32_t(positions.size() / 4);
        // The sizes are in bytes, 4 for each float. The index in views is the input slot, so the
        // order must match the slots in drawFrame.
        views[0] = {upload(positions, RenderBufferFlag::VERTEX), uint32_t(positions.size() * 4)};
        views[1] = {upload(uvs, RenderBufferFlag::VERTEX), uint32_t(uvs.size() * 4)};
        views[2] = {upload(colors, RenderBufferFlag::VERTEX), uint32_t(colors.size() * 4)};

        // One call, two RGBA16 32x32 tiles wrapped with masks, its colours.
        std::vector<float> rdpParams(sizeof(Tarq::RDPParams) / 4, 0.5f);
        // Two records each: 16 words or 64 bytes for an RDP tile and 13 words or 52 bytes for a
        // GPU tile, the strides given to the descriptor set below.
        std::vector<uint32_t> rdpTiles(32, 0), gpuTiles(26, 0);
        for (uint32_t tile = 0; tile < 2; tile++) {
            uint32_t *t = &rdpTiles[tile * 16];
            const float one = 1.0f, lr = 31.0f * 4.0f;
            // A tile of 32 x 32 texels of 2 bytes fills 2,048 bytes, so tile 1 starts at 2048 and
            // the two together fill the 4,096 bytes of TMEM exactly.
            t[0] = 0, t[1] = 2, t[2] = 64, t[3] = tile * 2048, t[5] = 32, t[6] = 32;
            // The records are arrays of integer words, so floats are copied in by their bits; a
            // plain assignment would store the integer 1.
            std::memcpy(&t[7], &one, 4), std::memcpy(&t[8], &one, 4);
            // The last texel, 31, in quarter texels: 31 * 4 = 124, again stored as a float's bits.
            std::memcpy(&t[11], &lr, 4), std::memcpy(&t[12], &lr, 4);
            uint32_t *g = &gpuTiles[tile * 13];
            std::memcpy(&g[2], &one, 4), std::memcpy(&g[3], &one, 4);
            g[6] = ~0u, g[7] = ~0u;
        }
        std::vector<uint8_t> tmemBytes(4096);
        // A fixed pattern cut to a byte, so each run samples the same texels. Byte 64, for
        // example, is 64 * 29 + 1 = 1857, which leaves 65.
        for (uint32_t i = 0; i < tmemBytes.size(); i++) {
            tmemBytes[i] = uint8_t(i * 29u + (i >> 6));
        }
        // Sized for a single key. The first entry is only a start value, as textured_frame calls
        // setKey before it draws.
        params = upload(std::vector<ShaderDescription>{Keys[0].key}, RenderBufferFlag::STORAGE);
        common = std::make_unique<Tarq::FramebufferRendererDescriptorCommonSet>(
            library.get(), device->getCapabilities().raytracing, device.get());
        // Each stride must equal the size of the record the programs read, or every record after
        // the first is read from the wrong place. The 20 bytes are five words, the size of a key
        // and of the index record below.
        const RenderBufferStructuredView stride20 = {20, 0}, strideRDP = {uint32_t(sizeof(Tarq::RDPParams)), 0},
                                         stride64 = {64, 0}, stride52 = {52, 0};
        common->descriptorSet->setBuffer(common->DynamicRenderParams, params, 0, &stride20);
        common->descriptorSet->setBuffer(common->instanceRenderIndices,
                                         upload(std::vector<uint32_t>{0, 0, 0, 2, 0}, RenderBufferFlag::STORAGE), 0,
                                         &stride20);
        common->descriptorSet->setBuffer(common->instanceRDPParams, upload(rdpParams, RenderBufferFlag::STORAGE), 0,
                                         &strideRDP);
        common->descriptorSet->setBuffer(common->RDPTiles, upload(rdpTiles, RenderBufferFlag::STORAGE), 0, &stride64);
        common->descriptorSet->setBuffer(common->GPUTiles, upload(gpuTiles, RenderBufferFlag::STORAGE), 0, &stride52);
        // The 16 is the size in bytes of the four words uploaded.
        common->descriptorSet->setBuffer(common->FrParams,
                                         upload(std::vector<uint32_t>{1, 0, 0, 0}, RenderBufferFlag::CONSTANT), 16);
        // The source of the copy recorded further down. It stays in buffers, so it still exists
        // when the copy runs.
        RenderBuffer *tmemUpload = upload(tmemBytes, RenderBufferFlag::NONE);

        RenderTextureDesc tmemDesc = RenderTextureDesc::Texture2D(4096, 1, 1, RenderFormat::R8_UINT);
        // The descriptor is made as a 2D one and then turned into a 1D texture of 4,096 texels,
        // one for each byte of TMEM.
        tmemDesc.dimension = RenderTextureDimension::TEXTURE_1D;
        tmem = device->createTexture(tmemDesc);
        // Only tmem is given data. This image and the background depth are merely created and
        // moved to a readable layout, to fill the bindings of the descriptor sets.
        image = device->createTexture(RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::R8G8B8A8_UNORM));
        background = device->createTexture(RenderTextureDesc::Texture2D(Width, Height, 1, RenderFormat::R32_FLOAT));
        const uint32_t page = Tarq::FramebufferTexturePageSize;
        textures = std::make_unique<Tarq::FramebufferRendererDescriptorTextureSet>(device.get(), page);
        tmems = std::make_unique<Tarq::FramebufferRendererDescriptorTextureSet>(device.get(), page);
        // Every slot of a page holds an image of its set's type.
        for (uint32_t slot = 0; slot < page; slot++) {
            textures->descriptorSet->setTexture(textures->gTextures + slot, image.get(), RenderTextureLayout::SHADER_READ);
            tmems->descriptorSet->setTexture(tmems->gTMEM + slot, tmem.get(), RenderTextureLayout::SHADER_READ);
        }
        framebufferSet = std::make_unique<Tarq::FramebufferRendererDescriptorFramebufferSet>(device.get());
        framebufferSet->descriptorSet->setTexture(framebufferSet->gBackgroundDepth, background.get(),
                                                  RenderTextureLayout::SHADER_READ);
        // A 16-bit RGBA colour image at scale 1, as most frames draw into:
        // the programs dither what they store.
        const float colorSize16 = [] {
            // The constant block is uploaded as floats, but this word carries the bits of the
            // integer 2. Writing 2.0f would store 0x40000000 instead.
            const uint32_t size = 2;
            float f;
            std::memcpy(&f, &size, 4);
            return f;
        }();
        // Six values of 4 bytes make the 24. Their order is the layout of the block, so a value
        // can't be moved or left out.
        framebufferSet->descriptorSet->setBuffer(
            framebufferSet->FbParams,
            upload(std::vector<float>{float(Width), float(Height), 1, 1, 0, colorSize16}, RenderBufferFlag::CONSTANT), 24);

        target = device->createTexture(RenderTextureDesc::Texture2D(Width, Height, 1, RenderFormat::R8G8B8A8_UNORM,
                                                                    RenderTextureFlag::RENDER_TARGET));
        depth = device->createTexture(
            RenderTextureDesc::Texture2D(Width, Height, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
        const RenderTexture *attachments[] = {target.get()};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = attachments;
        framebufferDesc.colorAttachmentsCount = 1;
        framebufferDesc.depthAttachment = depth.get();
        framebuffer = device->createFramebuffer(framebufferDesc);

        // A one-time list that fills TMEM and puts each texture in the layout it keeps. drawFrame
        // records no barriers, so it relies on the colour and depth targets being left in their
        // write layouts here.
        list->begin();
        RenderTextureBarrier toCopy = {tmem.get(), RenderTextureLayout::COPY_DEST};
        list->barriers(RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
        // Reads the upload buffer as a single row of 4,096 texels of one byte, which is the whole
        // of tmemBytes.
        list->copyTextureRegion(RenderTextureCopyLocation::Subresource(tmem.get()),
                                RenderTextureCopyLocation::PlacedFootprint(tmemUpload, RenderFormat::R8_UINT, 4096, 1, 1, 4096));
        RenderTextureBarrier toDraw[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                         {depth.get(), RenderTextureLayout::DEPTH_WRITE},
                                         {tmem.get(), RenderTextureLayout::SHADER_READ},
                                         {image.get(), RenderTextureLayout::SHADER_READ},
                                         {background.get(), RenderTextureLayout::SHADER_READ}};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 5);
        list->end();
        // Waits for the copy, after which drawFrame may record into the same list again.
        submit();
    }

    // Returns only when the device has finished the list. The single list, fence, query pool and
    // key buffer depend on this: none of them may be reused while a frame is still running.
    void submit() {
        const RenderCommandList *lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        queue->waitForCommandFence(fence.get());
    }

    // Overwrites the buffer that DynamicRenderParams is already bound to, so the descriptor set
    // needs no update. Call it between frames, never while one is being drawn.
    void setKey(const ShaderDescription &key) {
        std::memcpy(params->map(), &key, sizeof(key));
        params->unmap();
    }

    // Records and runs one frame; returns its GPU time in nanoseconds.
    uint64_t drawFrame(const RenderPipeline *pipeline) {
        // Passed as raw bytes, so the order and sizes have to match the push constants of the
        // pipeline layout; the padding word puts screenScale at byte 8. The counts at the end are
        // the one call and two tiles set up in the constructor.
        struct {
            uint32_t renderIndex = 0, padding = 0;
            float screenScale[2] = {1, 1};
            float screenOffset[2] = {0, 0};
            uint32_t callRecordCount = 1, tileRecordCount = 2;
        } constants;
        list->begin();
        // Queries must be reset before they are written again, so the reset is part of every
        // frame's list.
        list->resetQueryPool(queries.get(), 0, 2);
        // Taken before the clears, so the GPU time covers them as well as the draw.
        list->writeTimestamp(queries.get(), 0);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, RenderColor{0, 0, 0, 1});
        list->clearDepth(true, false, 1.0f, 0);
        const RenderViewport viewport = {0, 0, float(Width), float(Height), 0, 1};
        const RenderRect scissor = {0, 0, int32_t(Width), int32_t(Height)};
        list->setViewports(&viewport, 1);
        list->setScissors(&scissor, 1);
        list->setPipeline(pipeline);
        // Serves both kinds of pipeline, because textured_frame builds the specialised one with
        // this same layout. That is why the four descriptor sets need no change between them.
        list->setGraphicsPipelineLayout(uber->pipelineLayout.get());
        list->setGraphicsDescriptorSet(common->descriptorSet.get(), 0);
        list->setGraphicsDescriptorSet(textures->descriptorSet.get(), 1);
        list->setGraphicsDescriptorSet(tmems->descriptorSet.get(), 2);
        list->setGraphicsDescriptorSet(framebufferSet->descriptorSet.get(), 3);
        list->setGraphicsPushConstants(0, &constants);
        // Slot and stride in bytes: four floats of position, two of texture coordinates and four
        // of colour.
        const RenderInputSlot slots[] = {{0, 16}, {1, 8}, {2, 16}};
        list->setVertexBuffers(0, views, 3, slots);
        list->drawInstanced(vertexCount, 1, 0, 0);
        // Ends the drawing into the framebuffer before the second timestamp is written.
        list->setFramebuffer(nullptr);
        list->writeTimestamp(queries.get(), 1);
        list->end();
        submit();
        // submit has waited on the fence, so both timestamps are written by the time they are
        // fetched.
        queries->queryResults();
        const uint64_t *results = queries->getResults();
        return results[1] - results[0];
    }
};

// Built at the first call and then shared by all runs of textured_frame, so its setup is paid once
// and outside the timed loops. The runs share its list and key buffer, so they can't run in
// parallel threads.
Frame &sharedFrame() {
    static Frame frame;
    return frame;
}

// Arguments: key index, then 0 for the uber pipeline or 1 for the key's
// specialised pipeline.
void textured_frame(benchmark::State &state) {
    Frame &f = sharedFrame();
    if (!f.device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const ShaderDescription &key = Keys[state.range(0)].key;
    state.SetLabel(Keys[state.range(0)].name);
    f.setKey(key);
    const RenderMultisampling multisampling;
    // Declared outside the branch because it owns the specialised pipeline: pipeline is a bare
    // pointer that has to stay valid until the last frame.
    std::unique_ptr<Tarq::RasterShader> shader;
    const RenderPipeline *pipeline;
    if (state.range(1) == 0) {
        // Only three settings of the description are used, to choose among the uber pipelines. The
        // rest of the key reaches the programs through the buffer that setKey wrote.
        const Tarq::RasterPipelineDesc desc = Tarq::rasterPipelineDescFor(nullptr, nullptr, nullptr, nullptr, key, multisampling);
        pipeline = f.uber->getPipeline(desc.depthTest, desc.depthWrite, desc.coverageAdd);
    } else {
        // Specialising and creating the pipeline happen before the loop, so their cost is not in
        // the frame rate.
        shader = std::make_unique<Tarq::RasterShader>(f.device.get(), key, f.uber->pipelineLayout.get(),
                                                      RenderShaderFormat::SPIRV, multisampling, f.compiler, f.templates);
        pipeline = shader->pipeline.get();
    }
    // The software device compiles a pipeline's programs at its first
    // draw; that frame is not one of the measured ones.
    f.drawFrame(pipeline);
    uint64_t gpuTime = 0;
    for (auto _ : state) {
        gpuTime += f.drawFrame(pipeline);
    }
    // Wall-clock rate, which also includes recording the list, submitting it and waiting for the
    // fence; gpu_ms leaves these out.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Nanoseconds summed over the frames, turned into milliseconds for one: 250,000,000 ns over
    // 100 frames gives 2.5.
    state.counters["gpu_ms"] = double(gpuTime) / 1e6 / double(state.iterations());
}
// Each key runs with both pipelines, 10 * 2 = 20 runs. The range ends at KeyCount - 1, which keeps
// the index into Keys valid.
BENCHMARK(textured_frame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, KeyCount - 1, 1), {0, 1}})
    ->ArgNames({"key", "specialised"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Words of the specialised vertex and pixel modules of each key against
// their templates' words; the time is that of specialising both.
void specialised_module_words(benchmark::State &state) {
    // Has its own templates rather than those of sharedFrame, so this benchmark runs without a
    // Vulkan device.
    Tarq::RasterShader::Templates templates;
    if (!Tarq::RasterShader::prepareSpecializationTemplates(templates)) {
        state.SkipWithError("templates did not parse");
        return;
    }
    const ShaderDescription &key = Keys[state.range(0)].key;
    state.SetLabel(Keys[state.range(0)].name);
    Tarq::SpirvSpecializer::SpecConstant constants[5];
    // The place in this array is the specialisation constant's id, 0 for omL up to 4 for flags. It
    // is not the order of the initialisers in Keys, where the omH word comes fourth.
    const uint32_t values[5] = {key.omL, key.omH, key.ccL, key.ccH, key.flags};
    for (uint32_t i = 0; i < 5; i++) {
        constants[i].specId = i;
        constants[i].values = {values[i]};
    }
    // The flags decide which vertex and which pixel template belong to the key; the slots are
    // indices into templates.
    const Tarq::RasterShader::TemplateSlots slots = Tarq::RasterShader::templateSlots(key.flags, 1);
    // Declared outside the loop so that the sizes of the last result can be reported after it.
    std::vector<uint32_t> vertexWords, pixelWords;
    for (auto _ : state) {
        templates[slots.vertex].specialize(constants, 5, vertexWords, true);
        templates[slots.pixel].specialize(constants, 5, pixelWords, true);
    }
    // Has to pick the same variant as templateSlots, or the word counts would be set against the
    // wrong template. Of the present keys only the fill lacks SmoothShade and takes the flat pair.
    const Tarq::ShaderBlobs::Blob *vertexTemplate = (key.flags & RenderFlags::SmoothShade) != 0
                                                  ? &Tarq::ShaderBlobs::rasterTemplateVS
                                                  : &Tarq::ShaderBlobs::rasterTemplateFlatVS;
    const Tarq::ShaderBlobs::Blob *pixelTemplate = (key.flags & RenderFlags::SmoothShade) != 0
                                                 ? &Tarq::ShaderBlobs::rasterTemplatePS
                                                 : &Tarq::ShaderBlobs::rasterTemplateFlatPS;
    state.counters["vs_words"] = double(vertexWords.size());
    // Blob sizes are in bytes and a SPIR-V word has 4 of them, while the vectors already count
    // words.
    state.counters["vs_template_words"] = double(vertexTemplate->size / 4);
    state.counters["ps_words"] = double(pixelWords.size());
    state.counters["ps_template_words"] = double(pixelTemplate->size / 4);
    // The same number for every key, given as a yardstick beside ps_words.
    state.counters["uber_ps_words"] = double(Tarq::ShaderBlobs::rasterUberPS.size / 4);
}
BENCHMARK(specialised_module_words)->DenseRange(0, KeyCount - 1)->ArgName("key")->Unit(benchmark::kMicrosecond);

} // namespace
