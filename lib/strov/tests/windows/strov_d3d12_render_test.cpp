// Drawing on Direct3D 12 under Wine: descriptor sets, root signatures and
// pipelines, checked by the pixels the GPU writes.
#include "strov_d3d12_support.h"

#include <array>

using namespace strov;
using strov::testing::D3D12Test;

namespace {

// Passes positions through with w = 1, so the vertex data is already in normalized device
// coordinates: x and y from -1 to 1 with y up, and z straight into the depth buffer.
const char *VertexSource = R"(
struct VIn { float3 p : POSITION; float2 uv : TEXCOORD0; };
struct VOut { float4 p : SV_Position; float2 uv : TEXCOORD0; };
VOut VSMain(VIn i) { VOut o; o.p = float4(i.p, 1.0); o.uv = i.uv; return o; }
)";

// The colour comes from the constants at b0 alone. uv is declared so that the input matches what
// the vertex shader puts out.
const char *SolidSource = R"(
cbuffer Tint : register(b0) { float4 tint; };
float4 PSMain(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return tint; }
)";

// 20 bytes: the position at offset 0 and uv at offset 12. The input elements in pipeline() repeat
// these offsets by hand and must change together with this type.
struct Vertex {
    float x, y, z, u, v;
};

// Lower-left half of the target (screen y > x) at depth 0.5, then the
// upper-left half (x + y < 64) at depth 0.7.
const Vertex Triangles[6] = {
    {-1, -1, 0.5f, 0.25f, 0.25f}, {-1, 1, 0.5f, 0.25f, 0.25f}, {1, -1, 0.5f, 0.25f, 0.25f},
    {-1, 1, 0.7f, 0.75f, 0.75f},  {1, 1, 0.7f, 0.75f, 0.75f},  {-1, -1, 0.7f, 0.75f, 0.75f},
};

using Pixel = std::array<uint8_t, 4>;

// Holds what the drawing tests share: one vertex buffer, one vertex shader, and helpers that build
// a pipeline, bind the geometry and read the target back as bytes.
class D3D12RenderTest : public D3D12Test {
protected:
    static constexpr uint32_t Size = 64;
    // 64 pixels of 4 bytes make 256, exactly the row alignment Direct3D 12 requires for copies
    // between textures and buffers. Rows therefore lie back to back; with a width that is not a
    // multiple of 64 they would need padding, and at() would read the wrong bytes.
    static constexpr uint32_t Pitch = Size * 4;

    void SetUp() override {
        D3D12Test::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so the failure has to be
        // tested here before the device is used.
        if (HasFatalFailure()) return;
        // Both triangles share this buffer. Tests pick one by start vertex, 0 or 3.
        vertices = uploadBuffer(Triangles, sizeof(Triangles));
        vertexShader = compile(VertexSource, "VSMain", "vs_5_0");
        ASSERT_NE(vertexShader, nullptr);
    }

    // Differs between tests in layout, pixel shader, sample count and depth alone. The sample
    // count and formats given here have to match those of the framebuffer drawn to.
    std::unique_ptr<RenderPipeline> pipeline(const RenderPipelineLayout *layout, const RenderShader *pixelShader, uint32_t samples,
                                             bool depth) {
        // Static, as the description keeps pointers to the elements and the slot and does not hold
        // them itself.
        static const RenderInputElement elements[] = {
            {"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0},
            {"TEXCOORD", 0, 1, RenderFormat::R32G32_FLOAT, 0, 12},
        };
        static const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
        RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = layout;
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader;
        desc.multisampling.sampleCount = samples;
        desc.depthEnabled = depth;
        desc.depthWriteEnabled = depth;
        // The smaller depth wins, and an equal one is rejected. The triangle at 0.5 therefore
        // keeps its pixels when the one at 0.7 is drawn after it.
        desc.depthFunction = RenderComparisonFunction::LESS;
        desc.depthTargetFormat = depth ? RenderFormat::D32_FLOAT : RenderFormat::UNKNOWN;
        desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        desc.renderTargetCount = 1;
        desc.inputSlots = &slot;
        desc.inputSlotsCount = 1;
        desc.inputElements = elements;
        desc.inputElementsCount = 2;
        auto result = device->createGraphicsPipeline(desc);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pipeline.
        EXPECT_NE(static_cast<D3D12Pipeline *>(result.get())->state, nullptr);
        return result;
    }

    // Binds vertices, viewport and scissor, all of which are list state and have to be set again
    // in each recording. Direct3D 12 clips to the scissor at all times, so without one nothing
    // would be drawn.
    void bindVertices(RenderCommandList &l) {
        const RenderVertexBufferView view = {vertices.get(), uint32_t(sizeof(Triangles))};
        // The stride is given here as well as in the pipeline, because Direct3D 12 takes it from
        // the vertex buffer view.
        const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
        l.setVertexBuffers(0, &view, 1, &slot);
        const RenderViewport viewport = {0, 0, float(Size), float(Size), 0, 1};
        l.setViewports(&viewport, 1);
        const RenderRect scissor = {0, 0, int32_t(Size), int32_t(Size)};
        l.setScissors(&scissor, 1);
    }

    // Copies a single-sample colour target to the CPU.
    std::vector<uint8_t> readTarget(RenderTexture *target) {
        // 256 bytes times 64 rows, 16,384 in all.
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(uint64_t(Pitch) * Size));
        submit([&](RenderCommandList &l) {
            // The target arrives in whatever state the drawing left it, and a copy may read it
            // only as COPY_SOURCE. The before state is not named here, since the texture tracks
            // it.
            RenderTextureBarrier toSource = {target, RenderTextureLayout::COPY_SOURCE};
            l.barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
            l.copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), RenderFormat::R8G8B8A8_UNORM, Size, Size, 1, Size),
                                RenderTextureCopyLocation::Subresource(target));
        });
        return readBuffer(*readback, uint64_t(Pitch) * Size);
    }

    // Row 0 is the top of the image. Pixel (40, 60) starts at byte 60 * 256 + 40 * 4 = 15,520.
    // Nothing checks the range: x and y must be below 64.
    static Pixel at(const std::vector<uint8_t> &image, uint32_t x, uint32_t y) {
        const uint8_t *p = image.data() + y * Pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Kept for the whole test, because recorded commands refer to the buffer until the GPU has
    // finished with them.
    std::unique_ptr<RenderBuffer> vertices;
    std::unique_ptr<RenderShader> vertexShader;
};

// vkd3d 1.2 under Wine 8 binds no descriptor table ("Invalid heap for base
// descriptor" for any shader-visible heap), so textures and samplers cannot
// be read by a shader here; the triangles take their colour from root
// constants.
TEST_F(D3D12RenderTest, TrianglesWithRootConstantsAndDepth) {
    // 16 bytes hold the one float4 in register b0, visible to the pixel shader alone.
    const RenderPushConstantRange tintRange = {0, 0, 0, 16, RenderShaderStageFlag::PIXEL};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &tintRange;
    layoutDesc.pushConstantRangesCount = 1;
    // Without this flag on the root signature, Direct3D 12 refuses a pipeline that has input
    // elements.
    layoutDesc.allowInputLayout = true;
    auto layout = device->createPipelineLayout(layoutDesc);
    ASSERT_NE(static_cast<D3D12PipelineLayout *>(layout.get())->rootSignature, nullptr);
    auto pixelShader = compile(SolidSource, "PSMain", "ps_5_0");
    ASSERT_NE(pixelShader, nullptr);
    auto pso = pipeline(layout.get(), pixelShader.get(), 1, true);

    auto target = device->createTexture(RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto depth = device->createTexture(RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET));
    const RenderTexture *colors[] = {target.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    fbDesc.depthAttachment = depth.get();
    auto framebuffer = device->createFramebuffer(fbDesc);
    EXPECT_EQ(framebuffer->getWidth(), Size);
    EXPECT_EQ(framebuffer->getHeight(), Size);

    submit([&](RenderCommandList &l) {
        // Both attachments must be in their writable states before they are bound and cleared.
        const RenderTextureBarrier toDraw[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                               {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
        l.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toDraw, 2);
        l.setFramebuffer(framebuffer.get());
        // In 8 bits this is 51, 102, 153, 255, the colour expected where neither triangle reaches.
        l.clearColor(0, {0.2f, 0.4f, 0.6f, 1.0f});
        // 1.0 is the far end of the range, so the first triangle passes LESS at each pixel it
        // covers.
        l.clearDepth(true, false, 1.0f, 0);
        // The layout comes before the constants, because setting a different root signature
        // discards the root arguments set so far.
        l.setGraphicsPipelineLayout(layout.get());
        l.setPipeline(pso.get());
        bindVertices(l);
        const float orange[4] = {1, 0.4f, 0, 1};
        l.setGraphicsPushConstants(0, orange);
        l.drawInstanced(3, 1, 0, 0);
        const float violet[4] = {0.2f, 0, 1, 1};
        // New constants between two draws of one recording. The first draw must keep the orange it
        // was recorded with.
        l.setGraphicsPushConstants(0, violet);
        // Starts at vertex 3, the second triangle. It lies behind the first at 0.7, so it shows
        // only where the first did not draw.
        l.drawInstanced(3, 1, 3, 0);
    });
    const std::vector<uint8_t> image = readTarget(target.get());
    // Here y > x and x + y = 36 < 64, so both triangles cover the pixel. The second fails the
    // depth test, 0.7 against 0.5, and orange stays; its green is 0.4 * 255 = 102.
    EXPECT_EQ(at(image, 4, 32), (Pixel{255, 102, 0, 255})) << "both drawn: the nearer first stays";
    EXPECT_EQ(at(image, 40, 60), (Pixel{255, 102, 0, 255})) << "first only";
    // y < x leaves out the first triangle, and x + y = 36 lets the second in.
    EXPECT_EQ(at(image, 32, 4), (Pixel{51, 0, 255, 255})) << "second only, coloured by its constants";
    // y < x and x + y = 100, so the pixel lies outside both.
    EXPECT_EQ(at(image, 60, 40), (Pixel{51, 102, 153, 255})) << "clear colour";
}

// Draws one white triangle over black with four samples per pixel, resolves it into a
// single-sample texture and reads that back, since a multisampled texture cannot be copied to a
// buffer.
TEST_F(D3D12RenderTest, FourSampleResolveAveragesTheEdge) {
    const RenderPushConstantRange tintRange = {0, 0, 0, 16, RenderShaderStageFlag::PIXEL};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &tintRange;
    layoutDesc.pushConstantRangesCount = 1;
    layoutDesc.allowInputLayout = true;
    auto layout = device->createPipelineLayout(layoutDesc);
    auto pixelShader = compile(SolidSource, "PSMain", "ps_5_0");
    ASSERT_NE(pixelShader, nullptr);
    // Four samples, as in the target below, and no depth, as the framebuffer has no depth
    // attachment.
    auto pso = pipeline(layout.get(), pixelShader.get(), 4, false);

    RenderTextureDesc msDesc = RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    msDesc.multisampling.sampleCount = 4;
    auto multisampled = device->createTexture(msDesc);
    auto resolved = device->createTexture(RenderTextureDesc::Texture2D(Size, Size, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    const RenderTexture *colors[] = {multisampled.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(fbDesc);

    submit([&](RenderCommandList &l) {
        RenderTextureBarrier toDraw = {multisampled.get(), RenderTextureLayout::COLOR_WRITE};
        l.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toDraw, 1);
        l.setFramebuffer(framebuffer.get());
        l.clearColor(0, {0, 0, 0, 1});
        l.setGraphicsPipelineLayout(layout.get());
        l.setPipeline(pso.get());
        bindVertices(l);
        const float white[4] = {1, 1, 1, 1};
        l.setGraphicsPushConstants(0, white);
        l.drawInstanced(3, 1, 0, 0);
        // The resolve needs source and destination each in a state of its own, and the source has
        // just been a render target.
        const RenderTextureBarrier toResolve[] = {{multisampled.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                                  {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
        l.barriers(RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
        l.resolveTexture(resolved.get(), multisampled.get());
    });
    const std::vector<uint8_t> image = readTarget(resolved.get());
    EXPECT_EQ(at(image, 40, 60), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(image, 60, 40), (Pixel{0, 0, 0, 255}));
    // On the diagonal two of the four standard sample positions are covered.
    for (uint32_t i = 2; i < Size - 2; i += 7) {
        // Two white and two black samples average to 255 * 2 / 4 = 127.5, which may round either
        // way, hence the range 127 to 128. The loop looks at nine pixels, from (2, 2) to (58, 58),
        // and leaves out the corners.
        const Pixel edge = at(image, i, i);
        EXPECT_GE(edge[0], 127) << i;
        EXPECT_LE(edge[0], 128) << i;
        EXPECT_EQ(edge[3], 255) << i;
    }
}

// Descriptor indices run through the ranges of a set without a gap, but views and samplers live in
// separate heaps. The set has to turn an index into an offset within the right heap and give back
// what it took.
TEST_F(D3D12Test, DescriptorSetsPlaceTheirRangesInTheHeaps) {
    D3D12DescriptorHeapAllocator &views = *d3d12()->viewHeapAllocator;
    const uint32_t freeViews = views.freeCount();
    RenderDescriptorSetDesc empty;
    auto none = device->createDescriptorSet(empty);
    EXPECT_EQ(views.freeCount(), freeViews) << "a set with no ranges takes no heap space";
    none->setTexture(0, nullptr, RenderTextureLayout::SHADER_READ);

    // The 8192 of the last range is a declared count that boundlessRangeSize replaces. The set
    // takes 3 + 10,000 views, not 3 + 8192.
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 3, 0},
                                            {RenderDescriptorRangeType::SAMPLER, 2, 0},
                                            {RenderDescriptorRangeType::TEXTURE, 8192, 0}};
    RenderDescriptorSetDesc boundless;
    boundless.descriptorRanges = ranges;
    boundless.descriptorRangesCount = 3;
    boundless.lastRangeIsBoundless = true;
    boundless.boundlessRangeSize = 10000;
    auto set = device->createDescriptorSet(boundless);
    auto *d3dSet = static_cast<D3D12DescriptorSet *>(set.get());
    EXPECT_EQ(d3dSet->viewCount, 3u + 10000u);
    EXPECT_EQ(d3dSet->samplerCount, 2u);
    EXPECT_EQ(views.freeCount(), freeViews - 10003u);
    // Entries 0-2 constant buffers, 3-4 samplers, 5 the boundless range at view offset 3.
    EXPECT_EQ(d3dSet->heapOffset(1), 1u);
    // Entry 4 is the second sampler. Its offset counts within the sampler heap, where the three
    // constant buffers take no room.
    EXPECT_EQ(d3dSet->heapOffset(4), 1u);
    EXPECT_EQ(d3dSet->heapOffset(5), 3u);
    // 9000 - 5 + 3 = 8998: the place within the boundless range, plus the three views in front of
    // it.
    EXPECT_EQ(d3dSet->heapOffset(9000), 9000u - 5u + 3u);

    ::testing::internal::CaptureStderr();
    auto texture = device->createTexture(RenderTextureDesc::Texture2D(4, 4, 1, RenderFormat::R8G8B8A8_UNORM));
    // Beyond the declared 8192 but inside the 10,000 slots in use, so it must be written without a
    // message.
    set->setTexture(9000, texture.get(), RenderTextureLayout::SHADER_READ);
    // Entry 10,005 maps to 10,005 - 5 + 3 = 10,003, the first offset past the last slot, 10,002.
    set->setTexture(5 + 10000, texture.get(), RenderTextureLayout::SHADER_READ);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "(AESK) descriptor 10005 is outside the set's 10003 heap slots\n");
    set.reset();
    EXPECT_EQ(views.freeCount(), freeViews);
}

// One set fills the sampler heap. A second set still comes back as an object but owns no slots, so
// it must neither write nor free any.
TEST_F(D3D12Test, ASetThatMissedTheFullSamplerHeapRefusesWrites) {
    RenderSamplerDesc samplerDesc;
    auto sampler = device->createSampler(samplerDesc);
    const RenderDescriptorRange all = {RenderDescriptorRangeType::SAMPLER, 1024, 0};
    RenderDescriptorSetDesc fullDesc;
    fullDesc.descriptorRanges = &all;
    fullDesc.descriptorRangesCount = 1;
    auto full = device->createDescriptorSet(fullDesc);
    EXPECT_EQ(static_cast<D3D12DescriptorSet *>(full.get())->samplerFirstIndex, 0u);
    EXPECT_EQ(d3d12()->samplerHeapAllocator->freeCount(), 0u);

    const RenderDescriptorRange one = {RenderDescriptorRangeType::SAMPLER, 1, 0};
    RenderDescriptorSetDesc missDesc;
    missDesc.descriptorRanges = &one;
    missDesc.descriptorRangesCount = 1;
    ::testing::internal::CaptureStderr();
    auto missed = device->createDescriptorSet(missDesc);
    // The sampler count of 0 is what stops this write. Without that check the slot would be worked
    // out from an index that was never allocated.
    missed->setSampler(0, sampler.get());
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Allocator was unable to find free space for the set.(AESK) descriptor 0 is outside the set's 0 heap slots\n");
    EXPECT_EQ(static_cast<D3D12DescriptorSet *>(missed.get())->samplerCount, 0u);
    // Freeing a range that was not allocated could mark slots of the full set as free.
    missed.reset();
    EXPECT_EQ(d3d12()->samplerHeapAllocator->freeCount(), 0u) << "the set that missed frees nothing";
    // The last slot of the heap is still open to the set that owns it.
    full->setSampler(1023, sampler.get());
}

// A framebuffer takes one slot for each colour attachment. If the heap runs out, it keeps the
// handles it got instead of failing as a whole.
TEST_F(D3D12Test, AFullRenderTargetHeapGivesFewerHandles) {
    D3D12DescriptorHeapAllocator &targets = *d3d12()->colorTargetHeapAllocator;
    // Leaves exactly one slot free. The slots are taken as one block, so the free space has to be
    // contiguous at this point.
    const uint32_t taken = targets.allocate(targets.freeCount() - 1);
    ASSERT_NE(taken, D3D12DescriptorHeapAllocator::InvalidIndex);
    auto a = device->createTexture(RenderTextureDesc::Texture2D(16, 8, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    auto b = device->createTexture(RenderTextureDesc::Texture2D(16, 8, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    const RenderTexture *colors[] = {a.get(), b.get()};
    RenderFramebufferDesc desc;
    desc.colorAttachments = colors;
    desc.colorAttachmentsCount = 2;
    ::testing::internal::CaptureStderr();
    auto framebuffer = device->createFramebuffer(desc);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Allocator was unable to find free space for the set.");
    auto *fb = static_cast<D3D12Framebuffer *>(framebuffer.get());
    EXPECT_EQ(fb->colorHandles.size(), 1u);
    // The size comes from the attachments and does not suffer from the handle that could not be
    // made.
    EXPECT_EQ(fb->getWidth(), 16u);
    EXPECT_EQ(fb->getHeight(), 8u);
    framebuffer.reset();
    // The framebuffer gives back its one handle and nothing for the attachment that got none.
    EXPECT_EQ(targets.freeCount(), 1u);
    // The count must equal the one allocated above, so it has to follow if the size of this heap
    // changes.
    targets.free(taken, 16383);
}

// Root parameters are numbered in a fixed order: push ranges, then for each set a view table and a
// sampler table where needed, then root descriptors. Binding code depends on these indices.
TEST_F(D3D12Test, PipelineLayoutsPutPushRangesFirstThenTablesPerSet) {
    RenderSamplerDesc samplerDesc;
    auto sampler = device->createSampler(samplerDesc);
    // Samplers fixed in the layout become static samplers of the root signature, so their range
    // takes no table.
    const RenderSampler *immutable[] = {sampler.get()};
    const RenderDescriptorRange set0[] = {{RenderDescriptorRangeType::TEXTURE, 2, 0}, {RenderDescriptorRangeType::SAMPLER, 1, 0}};
    const RenderDescriptorRange set1[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 1},
                                          {RenderDescriptorRangeType::SAMPLER, 1, 3, immutable}};
    const RenderDescriptorRange set2[] = {{RenderDescriptorRangeType::SAMPLER, 4, 0}};
    // The fourth set stays empty, to show that it takes no parameter and does not shift those
    // after it.
    RenderDescriptorSetDesc sets[4];
    sets[0].descriptorRanges = set0;
    sets[0].descriptorRangesCount = 2;
    sets[1].descriptorRanges = set1;
    sets[1].descriptorRangesCount = 2;
    sets[2].descriptorRanges = set2;
    sets[2].descriptorRangesCount = 1;
    // Root constants are counted in 32-bit values, so the 6 bytes of the first range need two of
    // them.
    const RenderPushConstantRange push[] = {{0, 0, 0, 6, RenderShaderStageFlag::PIXEL}, {1, 0, 0, 16, RenderShaderStageFlag::VERTEX}};
    const RenderRootDescriptorDesc roots[] = {{2, 0, RenderRootDescriptorType::CONSTANT_BUFFER}, {0, 5, RenderRootDescriptorType::SHADER_RESOURCE}};
    RenderPipelineLayoutDesc desc;
    desc.pushConstantRanges = push;
    desc.pushConstantRangesCount = 2;
    desc.descriptorSetDescs = sets;
    desc.descriptorSetDescsCount = 4;
    desc.rootDescriptorDescs = roots;
    desc.rootDescriptorDescsCount = 2;
    auto layout = device->createPipelineLayout(desc);
    auto *l = static_cast<D3D12PipelineLayout *>(layout.get());
    ASSERT_NE(l->rootSignature, nullptr);
    // Push ranges take 0 and 1. Set 0 has tables 2 and 3, set 1 a view table at 4, set 2 a sampler
    // table at 5, and set 3 nothing. A table a set does not have is given the index of the next
    // parameter, as with 5 for the views of set 2, so an index alone does not tell that a table
    // exists.
    EXPECT_EQ(l->setViewTableIndices, (std::vector<uint32_t>{2, 4, 5, 6}));
    EXPECT_EQ(l->setSamplerTableIndices, (std::vector<uint32_t>{3, 5, 5, 6}));
    ASSERT_EQ(l->rootDescriptorIndices.size(), 2u);
    EXPECT_EQ(l->rootDescriptorIndices[0].first, 6u);
    EXPECT_EQ(l->rootDescriptorIndices[1].first, 7u);
    // 2 push ranges, 4 tables and 2 root descriptors.
    EXPECT_EQ(l->rootCount, 8u);

    // A layout without parameters still needs a root signature object, as a pipeline and a list
    // have to be given one.
    RenderPipelineLayoutDesc emptyDesc;
    emptyDesc.isLocal = false;
    auto emptyLayout = device->createPipelineLayout(emptyDesc);
    EXPECT_NE(static_cast<D3D12PipelineLayout *>(emptyLayout.get())->rootSignature, nullptr);
}

} // namespace
