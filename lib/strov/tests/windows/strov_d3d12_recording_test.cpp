// What the Direct3D 12 command list records, read back from a recording
// stand-in of the API's list: barriers and their states, cached pipeline
// state, sample positions, markers and warnings.
#include "strov_d3d12_recording_list.h"
#include "strov_d3d12_support.h"

#include "d3d12/d3d12_raytracing_layout.h"

#include <cstring>
#include <functional>

using namespace strov;
using strov::testing::D3D12Test;
using strov::testing::RecordingCommandList;

namespace {

using Calls = std::vector<std::string>;

// Each test hands a recorder a RecordingCommandList in place of a real list. What the recorder
// does ends up as strings in fake.calls, so a test compares order and arguments together.
// Resources still come from the real device, because the recorder reads their tracked state and
// their description.
class D3D12RecordingTest : public D3D12Test {
protected:
    // The sample count goes into the description after Texture2D has built it; the default of 1
    // leaves the texture single-sampled.
    std::unique_ptr<RenderTexture> texture(uint32_t width, uint32_t height, RenderFormat format, uint32_t flags, uint32_t samples = 1) {
        RenderTextureDesc desc = RenderTextureDesc::Texture2D(width, height, 1, format, flags);
        desc.multisampling.sampleCount = samples;
        return device->createTexture(desc);
    }
};

// The state after each arrow depends on both layout and stages. SHADER_READ for graphics and
// compute gives 0xC0, which is the pixel bit 0x80 plus the non-pixel bit 0x40. Graphics alone
// gives 0x80, and GENERAL gives the unordered-access state 0x8.
TEST_F(D3D12RecordingTest, TextureBarriersTransitionThenOrderUnorderedAccess) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    auto sampled = texture(8, 8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE);
    auto pixelOnly = texture(8, 8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE);
    auto unordered = texture(8, 8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::UNORDERED_ACCESS);
    recorder.begin();
    RenderTextureBarrier b = {sampled.get(), RenderTextureLayout::SHADER_READ};
    recorder.barriers(RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE, nullptr, 0, &b, 1);
    b = {pixelOnly.get(), RenderTextureLayout::SHADER_READ};
    recorder.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &b, 1);
    b = {unordered.get(), RenderTextureLayout::GENERAL};
    recorder.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &b, 1);
    // The texture is already in 0x8, so no transition is due, but two passes that may both write
    // it still need ordering. That is why the repeat has to yield a uav barrier instead of
    // nothing.
    recorder.barriers(RenderBarrierStage::COMPUTE, nullptr, 0, &b, 1);
    b = {sampled.get(), RenderTextureLayout::SHADER_READ};
    // Same layout and stages as the first barrier, so before and after are both 0xC0. Five barrier
    // calls therefore leave four records.
    recorder.barriers(RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE, nullptr, 0, &b, 1);
    EXPECT_EQ(fake.calls, (Calls{"ResourceBarrier 0x0->0xC0", "ResourceBarrier 0x0->0x80", "ResourceBarrier 0x0->0x8",
                                 "ResourceBarrier uav"}))
        << "a barrier to the state a plain texture is in records nothing";
    // One transition covers the whole texture. The tracked state is a single value per texture, so
    // moving just one subresource would make that value wrong for the others.
    EXPECT_EQ(fake.barriers[0].Transition.Subresource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES);
    EXPECT_EQ(fake.barriers[0].Transition.pResource, static_cast<D3D12Texture *>(sampled.get())->resource);
    EXPECT_EQ(static_cast<D3D12Texture *>(unordered.get())->layout, RenderTextureLayout::GENERAL);
}

// Tracked state lives in the resource and not in the recorder, which is how two recorders on
// different queues agree. The copy recorder has to run first here: the direct recorder takes its
// before states from what the copy recorder left behind.
TEST_F(D3D12RecordingTest, CopyQueueStoresStatesWhereTheDirectQueueStarts) {
    RecordingCommandList copyFake(D3D12_COMMAND_LIST_TYPE_COPY);
    D3D12CommandList copyRecorder(d3d12(), RenderCommandListType::COPY, &copyFake);
    RecordingCommandList directFake;
    D3D12CommandList directRecorder(d3d12(), RenderCommandListType::DIRECT, &directFake);
    auto tex = texture(8, 8, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::NONE);
    auto buffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(256, RenderBufferFlag::VERTEX));

    copyRecorder.begin();
    RenderTextureBarrier t = {tex.get(), RenderTextureLayout::COPY_DEST};
    RenderBufferBarrier b = {buffer.get(), RenderBufferAccess::WRITE};
    copyRecorder.barriers(RenderBarrierStage::COPY, &b, 1, &t, 1);
    // On the copy list the barrier is bookkeeping alone: no command is recorded, yet state and
    // layout of the texture move to COPY_DEST as if a transition had happened.
    EXPECT_TRUE(copyFake.calls.empty());
    EXPECT_EQ(static_cast<D3D12Texture *>(tex.get())->resourceState, uint32_t(D3D12_RESOURCE_STATE_COPY_DEST));
    EXPECT_EQ(static_cast<D3D12Texture *>(tex.get())->layout, RenderTextureLayout::COPY_DEST);

    directRecorder.begin();
    t = {tex.get(), RenderTextureLayout::SHADER_READ};
    b = {buffer.get(), RenderBufferAccess::READ};
    // Both before states are 0x400, COPY_DEST, as stored by the copy recorder. The vertex buffer
    // goes to 0x1, the vertex and constant buffer state, and the texture to 0x80 for pixel shader
    // reads.
    directRecorder.barriers(RenderBarrierStage::GRAPHICS, &b, 1, &t, 1);
    // Buffers first, textures after, in one call.
    EXPECT_EQ(directFake.calls, (Calls{"ResourceBarrier 0x400->0x1 0x400->0x80"}));
}

// Buffers have no layout, so the target state is worked out from stages, access and the flags the
// buffer was created with. The steps run in order on two buffers, and each starts from the state
// the previous step left in that buffer.
TEST_F(D3D12RecordingTest, BufferBarriersFollowStagesAndAccess) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    auto plain = device->createBuffer(RenderBufferDesc::DefaultBuffer(256));
    auto unordered = device->createBuffer(RenderBufferDesc::DefaultBuffer(256, RenderBufferFlag::UNORDERED_ACCESS));
    recorder.begin();
    // One barrier call: the buffer, the stages passed to barriers() and the access put into the
    // barrier.
    struct Step {
        RenderBuffer *buffer;
        uint32_t stages, access;
    };
    // For the plain buffer, a copy write gives 0x400, and read with write falls back to the common
    // state 0x0, since one state cannot be copy source and destination at once. The third step
    // repeats the second and records nothing. For the unordered buffer, the write gives 0x8, the
    // next step stays in 0x8 and becomes a uav barrier, and the read for both stages gives 0xC0.
    // Six steps, five records.
    const Step steps[] = {
        {plain.get(), RenderBarrierStage::COPY, RenderBufferAccess::WRITE},
        {plain.get(), RenderBarrierStage::COPY, RenderBufferAccess::READ | RenderBufferAccess::WRITE},
        {plain.get(), RenderBarrierStage::COPY, RenderBufferAccess::READ | RenderBufferAccess::WRITE},
        {unordered.get(), RenderBarrierStage::COMPUTE, RenderBufferAccess::WRITE},
        {unordered.get(), RenderBarrierStage::COMPUTE, RenderBufferAccess::READ | RenderBufferAccess::WRITE},
        {unordered.get(), RenderBarrierStage::GRAPHICS_AND_COMPUTE, RenderBufferAccess::READ},
    };
    // One barriers() call per step keeps each result in a string of its own; barriers passed
    // together would be joined into one, as the copy queue test shows.
    for (const Step &step : steps) {
        RenderBufferBarrier b = {step.buffer, step.access};
        recorder.barriers(step.stages, &b, 1, nullptr, 0);
    }
    EXPECT_EQ(fake.calls, (Calls{"ResourceBarrier 0x0->0x400", "ResourceBarrier 0x400->0x0", "ResourceBarrier 0x0->0x8",
                                 "ResourceBarrier uav", "ResourceBarrier 0x8->0xC0"}));
}

// The warning depends on the product of the three group counts and does not hold the dispatch
// back.
TEST_F(D3D12RecordingTest, DispatchesAboveAMillionGroupsWarnAndStillRun) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::COMPUTE, &fake);
    recorder.begin();
    ::testing::internal::CaptureStderr();
    // Exactly 1,000,000 groups, the largest count that stays quiet. The next dispatch has
    // 1,001,000 and warns.
    recorder.dispatch(1000, 1000, 1);
    const std::string quiet = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    recorder.dispatch(1001, 1000, 1);
    // The product is 281,462,092,005,375, which needs 64 bits. Cut to 32 bits it would be 196,607,
    // below the limit, and the warning would be lost.
    recorder.dispatch(65535, 65535, 65535);
    const std::string loud = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(loud, "(AESK) huge dispatch 1001 x 1000 x 1\n(AESK) huge dispatch 65535 x 65535 x 65535\n");
    EXPECT_EQ(fake.calls, (Calls{"Dispatch 1000 1000 1", "Dispatch 1001 1000 1", "Dispatch 65535 65535 65535"}));
}

// A marker is recorded just before each draw or clear it describes, and it names the size of the
// bound framebuffer. Clear rectangles are compared with that size, but a bad one leads to a
// warning and not to a dropped command.
TEST_F(D3D12RecordingTest, ClearsAndDrawsLeaveMarkersAndWarnAboutRectsOutside) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    auto target = texture(320, 240, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    const RenderTexture *colors[] = {target.get()};
    RenderFramebufferDesc fbDesc;
    fbDesc.colorAttachments = colors;
    fbDesc.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(fbDesc);
    recorder.begin();
    // No framebuffer is bound yet in this recording, so the marker has to report 0x0 instead of
    // reading a size through a null framebuffer.
    recorder.drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(fake.calls.back(), "DrawInstanced 3 1 0 0");
    // The draw is the last entry, so its marker is the one before it.
    EXPECT_EQ(fake.calls[fake.calls.size() - 2], "SetMarker draw 3 verts x 1 fb 0x0");
    recorder.setFramebuffer(framebuffer.get());
    recorder.drawInstanced(3, 1, 0, 0);
    EXPECT_EQ(fake.lastMarker, L"draw 3 verts x 1 fb 320x240");
    // The size is in bytes and includes the terminating zero of a string with two-byte characters.
    // The text here has 27 characters, which makes (27 + 1) * 2 = 56.
    EXPECT_EQ(fake.lastMarkerSize, (fake.lastMarker.size() + 1) * 2);
    recorder.drawIndexedInstanced(6, 2, 0, 0, 0);
    EXPECT_EQ(fake.lastMarker, L"drawIndexed 6 idx x 2 fb 320x240");

    // Drops the draws and the framebuffer binding, so that the comparison below holds the clears
    // alone.
    fake.calls.clear();
    // Right and bottom are exclusive: 320 by 240 fits the target exactly, while 321 is one pixel
    // too far. The third rectangle starts left of the target at -1, and its bottom, 4, also lies
    // above its top, 5.
    const RenderRect rects[] = {{0, 0, 321, 240}, {0, 0, 320, 240}, {-1, 5, 3, 4}};
    ::testing::internal::CaptureStderr();
    // Both rectangles go in, one bad and one good. One warning comes out, and the clear still
    // carries two rectangles.
    recorder.clearColor(0, {1, 0, 0, 1}, rects, 2);
    recorder.clearColor(0, {1, 0, 0, 1}, rects + 1, 1);
    recorder.clearColor(0, {1, 0, 0, 1}, rects + 2, 1);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "(AESK) bad clear rect (0,0)-(321,240) on fb 320x240\n(AESK) bad clear rect (-1,5)-(3,4) on fb 320x240\n");
    EXPECT_EQ(fake.calls, (Calls{"SetMarker clearColor att 0 rects 2 fb 320x240", "ClearRenderTargetView rects 2",
                                 "SetMarker clearColor att 0 rects 1 fb 320x240", "ClearRenderTargetView rects 1",
                                 "SetMarker clearColor att 0 rects 1 fb 320x240", "ClearRenderTargetView rects 1"}));
}

// Topology and stencil reference are list state in Direct3D 12 and not part of the pipeline
// object, so the recorder sets them itself and remembers what it last set. Two draws with one
// pipeline must set each of them once per recording.
TEST_F(D3D12RecordingTest, PipelineStateIsAppliedOnlyWhenItChanges) {
    RenderPipelineLayoutDesc layoutDesc;
    auto layout = device->createPipelineLayout(layoutDesc);
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    // A value other than zero, which is the reference a list starts with, so that the recorder has
    // something to set.
    desc.stencilReference = 7;
    // No shaders: the state object is not made, but the list's cached
    // state is what is checked here.
    auto strip = device->createGraphicsPipeline(desc);
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_FAN;
    auto fan = device->createGraphicsPipeline(desc);
    // A fan has no counterpart here and maps to 0, the undefined topology. The strip maps to 5, as
    // the expected calls below show.
    EXPECT_EQ(static_cast<D3D12GraphicsPipeline *>(fan.get())->topology, 0u);

    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    // The same recorder is used twice because a list that is reset loses its topology and stencil
    // reference. begin() must forget the remembered values too; if they outlived it, the second
    // recording would lack its first two calls.
    for (int recording = 0; recording < 2; recording++) {
        fake.calls.clear();
        recorder.begin();
        recorder.setPipeline(strip.get());
        recorder.drawInstanced(4, 1, 0, 0);
        recorder.drawInstanced(4, 1, 0, 0);
        recorder.end();
        const Calls expected = {"IASetPrimitiveTopology 5", "OMSetStencilRef 7", "SetMarker draw 4 verts x 1 fb 0x0", "DrawInstanced 4 1 0 0",
                                "SetMarker draw 4 verts x 1 fb 0x0", "DrawInstanced 4 1 0 0"};
        EXPECT_EQ(fake.calls, expected) << "recording " << recording;
    }
}

// Sample positions are list state as well. They follow the depth attachment, are set once for any
// number of draws on it, and are put back to the standard pattern at the end.
TEST_F(D3D12RecordingTest, DepthSamplePositionsAreAppliedOncePerTarget) {
    RenderTextureDesc depthDesc = RenderTextureDesc::Texture2D(64, 64, 1, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    depthDesc.multisampling.sampleCount = 4;
    depthDesc.multisampling.sampleLocationsEnabled = true;
    // Gives (-2, 2), (-1, 1), (0, 0) and (1, -1). Direct3D 12 counts positions in sixteenths of a
    // pixel from its centre, in the range -8 to 7.
    for (int i = 0; i < 4; i++) depthDesc.multisampling.sampleLocations[i] = {int8_t(i - 2), int8_t(2 - i)};
    auto depth = device->createTexture(depthDesc);
    RenderFramebufferDesc fbDesc;
    // With depth as the sole attachment, OMSetRenderTargets reports 0 colour targets, and the
    // 64x64 in the markers has to come from the depth texture.
    fbDesc.depthAttachment = depth.get();
    auto framebuffer = device->createFramebuffer(fbDesc);

    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    recorder.begin();
    recorder.setFramebuffer(framebuffer.get());
    recorder.drawInstanced(3, 1, 0, 0);
    recorder.drawInstanced(3, 1, 0, 0);
    recorder.end();
    // "4 1" is four samples for one pixel. "0 0" is the call that restores the standard positions,
    // and it comes from end(), after the last draw.
    EXPECT_EQ(fake.calls, (Calls{"OMSetRenderTargets 0", "SetSamplePositions 4 1", "SetMarker draw 3 verts x 1 fb 64x64",
                                 "DrawInstanced 3 1 0 0", "SetMarker draw 3 verts x 1 fb 64x64", "DrawInstanced 3 1 0 0",
                                 "SetSamplePositions 0 0"}))
        << "positions never outlive a recording";
}

// MIN, MAX and AVERAGE become the Direct3D 12 modes 1, 2 and 3.
TEST_F(D3D12RecordingTest, ResolveModesAboveTheLastAverage) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake);
    auto source = texture(16, 16, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET, 4);
    auto destination = texture(16, 16, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    recorder.begin();
    // The last entry has no name in the enumeration. A value of that kind is recorded as 3, an
    // average, and is not passed on as 7, which would be no valid mode for the API.
    const RenderResolveMode modes[] = {RenderResolveMode::MIN, RenderResolveMode::MAX, RenderResolveMode::AVERAGE, RenderResolveMode(7)};
    for (RenderResolveMode mode : modes) recorder.resolveTextureRegion(destination.get(), 0, 0, source.get(), nullptr, mode);
    EXPECT_EQ(fake.calls, (Calls{"ResolveSubresourceRegion mode 1", "ResolveSubresourceRegion mode 2", "ResolveSubresourceRegion mode 3",
                                 "ResolveSubresourceRegion mode 3"}));
}


// Without the feature each ray tracing entry point must print one message and return without
// changing its output or the list. The test covers the device, a descriptor set and the command
// list.
TEST_F(D3D12RecordingTest, RayTracingWithoutTheDeviceFeatureMakesAndRecordsNothing) {
    ASSERT_FALSE(device->getCapabilities().raytracing) << "this runtime was expected to have no ray tracing";
    EXPECT_EQ(d3d12()->d3d5, nullptr);
    EXPECT_EQ(d3d12()->raytracingGlobalLayout, nullptr);
    RecordingCommandList fake;
    // The fake stands in both as the ordinary list and as the one that takes ray tracing commands,
    // so a call that slipped through on either would show up in fake.calls.
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake, &fake);
    auto buffer = device->createBuffer(RenderBufferDesc::DefaultBuffer(4096));
    RenderAccelerationStructureDesc structureDesc;
    structureDesc.type = RenderAccelerationStructureType::TOP_LEVEL;
    structureDesc.buffer = {buffer.get(), 256};
    structureDesc.size = 1024;
    // Built directly, since the device returns null for it here. The calls below then get a real
    // object, and what stops them is the check for the feature, not a null argument.
    const D3D12AccelerationStructure structure(d3d12(), structureDesc);
    const RenderDescriptorRange range = {RenderDescriptorRangeType::ACCELERATION_STRUCTURE, 1, 0, nullptr};
    RenderDescriptorSetDesc setDesc;
    setDesc.descriptorRanges = &range;
    setDesc.descriptorRangesCount = 1;
    auto set = device->createDescriptorSet(setDesc);
    RenderBottomLevelASBuildInfo bottom;
    // An arbitrary mark. If it is still 7 at the end, the device left the build information alone.
    bottom.scratchSize = 7;
    RenderTopLevelASBuildInfo top;
    top.scratchSize = 7;
    RenderShaderBindingTableInfo table;
    RenderShaderBindingGroups groups;

    // Pairs the words that open the message with the call that has to print it.
    struct Case {
        const char *operation;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"An acceleration structure", [&] { EXPECT_EQ(device->createAccelerationStructure(structureDesc), nullptr); }},
        {"A ray-tracing pipeline", [&] { EXPECT_EQ(device->createRaytracingPipeline(RenderRaytracingPipelineDesc(), nullptr), nullptr); }},
        {"Bottom-level build information", [&] { device->setBottomLevelASBuildInfo(bottom, nullptr, 0, true, true); }},
        {"Top-level build information", [&] { device->setTopLevelASBuildInfo(top, nullptr, 0, true, true); }},
        {"A shader binding table", [&] { device->setShaderBindingTableInfo(table, groups, nullptr, nullptr, 0); }},
        {"An acceleration-structure descriptor", [&] { set->setAccelerationStructure(0, &structure); }},
        {"traceRays", [&] { recorder.traceRays(8, 8, 1, {buffer.get(), 0}, RenderShaderBindingGroupsInfo()); }},
        {"buildBottomLevelAS", [&] { recorder.buildBottomLevelAS(&structure, {buffer.get(), 0}, bottom); }},
        {"buildTopLevelAS", [&] { recorder.buildTopLevelAS(&structure, {buffer.get(), 0}, {buffer.get(), 0}, top); }},
    };
    recorder.begin();
    // Standard error is captured anew for each case, so a second message or one from the wrong
    // call fails at the case that caused it.
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        c.call();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string(c.operation) + " needs a device with ray tracing, which " + device->getDescription().name + " does not offer.\n");
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(bottom.scratchSize, 7u);
    EXPECT_EQ(top.scratchSize, 7u);
    EXPECT_TRUE(table.tableBufferData.empty());
}

// The device here has no ray tracing; the list half is recorded into the
// fake as a device with it would have it.
class RaytracingRecordingTest : public D3D12RecordingTest {
protected:
    void SetUp() override {
        D3D12RecordingTest::SetUp();
        // Raises the capability flag and nothing else; the runtime underneath still has no ray
        // tracing. Tests on this fixture can record into the fake but cannot have the device run a
        // build.
        d3d12()->capabilities.raytracing = true;
    }
    void TearDown() override { d3d12()->capabilities.raytracing = false; }
};

// Follows buffer references with offsets into the GPU addresses that the recorded commands hold.
// Nothing is executed, so the buffers are never filled; their addresses are all that counts.
TEST_F(RaytracingRecordingTest, BuildsAndDispatchReachTheFourthListAtBufferAddresses) {
    RecordingCommandList fake;
    D3D12CommandList recorder(d3d12(), RenderCommandListType::DIRECT, &fake, &fake);
    // Structure buffers start in a state only a runtime with ray tracing
    // knows; plain buffers give the addresses all the same.
    auto structures = device->createBuffer(RenderBufferDesc::DefaultBuffer(1 << 16, RenderBufferFlag::UNORDERED_ACCESS));
    auto scratch = device->createBuffer(RenderBufferDesc::DefaultBuffer(1 << 16, RenderBufferFlag::UNORDERED_ACCESS));
    auto records = device->createBuffer(RenderBufferDesc::UploadBuffer(1 << 12));
    auto vertices = device->createBuffer(RenderBufferDesc::DefaultBuffer(1 << 12, RenderBufferFlag::VERTEX));
    // With an address of 0 the sums checked below would shrink to bare offsets and prove little.
    for (const auto *b : {structures.get(), scratch.get(), records.get(), vertices.get()}) ASSERT_NE(b->getDeviceAddress(), 0u);
    RenderAccelerationStructureDesc structureDesc;
    structureDesc.type = RenderAccelerationStructureType::BOTTOM_LEVEL;
    // The bottom structure takes bytes 512 to 4608 and the top one starts at 8192, so they share a
    // buffer without overlap. Both offsets are multiples of 256, the alignment Direct3D 12 demands
    // of acceleration structures.
    structureDesc.buffer = {structures.get(), 512};
    structureDesc.size = 4096;
    const D3D12AccelerationStructure bottomStructure(d3d12(), structureDesc);
    structureDesc.type = RenderAccelerationStructureType::TOP_LEVEL;
    structureDesc.buffer = {structures.get(), 8192};
    const D3D12AccelerationStructure topStructure(d3d12(), structureDesc);

    RenderBottomLevelASMesh meshes[2];
    // Two identical meshes without indices: 9 vertices of 12 bytes each, that is three triangles.
    // Having two makes the stride between geometry records matter in the check further down.
    for (auto &mesh : meshes) {
        mesh.vertexBuffer = {vertices.get(), 0};
        mesh.vertexFormat = RenderFormat::R32G32B32_FLOAT;
        mesh.vertexCount = 9;
        mesh.vertexStride = 12;
    }
    RenderBottomLevelASBuildInfo bottom;
    // The records are filled by the layout helpers directly, without going through the device. The
    // last two flags differ between the two calls, which leads to the build flags 8 and 4 below.
    d3d12rt::fillBottomLevelRecords(bottom, meshes, 2, true, false, toDXGIFormat);
    RenderTopLevelASInstance instance;
    instance.bottomLevelAS = {structures.get(), 512};
    RenderTopLevelASBuildInfo top;
    d3d12rt::fillTopLevelRecords(top, &instance, 1, false, true);

    recorder.begin();
    recorder.buildBottomLevelAS(&bottomStructure, {scratch.get(), 256}, bottom);
    recorder.buildTopLevelAS(&topStructure, {scratch.get(), 0}, {records.get(), 1024}, top);
    RenderShaderBindingGroupsInfo groups;
    // The first number is an offset from the table address given to traceRays, which is 2048 into
    // the records buffer. Ray generation thus starts at 2048 and miss at 2112. The hit group is
    // left at its defaults.
    groups.rayGen = {0, 64, 64, 0};
    groups.miss = {64, 64, 64, 0};
    recorder.traceRays(320, 240, 1, {records.get(), 2048}, groups);
    // Build information for one more mesh than it holds records of is refused.
    bottom.meshCount = 3;
    ::testing::internal::CaptureStderr();
    // meshCount now says 3 while buildData holds records for 2. Recording the build would let the
    // API read past the end of that data, so the call is refused and the list below still has two
    // builds.
    recorder.buildBottomLevelAS(&bottomStructure, {scratch.get(), 256}, bottom);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "buildBottomLevelAS was given build information the device did not fill.\n");

    // Type 1 is a bottom-level and type 0 a top-level structure. "descs" counts two meshes and
    // then one instance.
    EXPECT_EQ(fake.calls, (Calls{"BuildRaytracingAccelerationStructure type 1 descs 2 post 0",
                                 "BuildRaytracingAccelerationStructure type 0 descs 1 post 0", "DispatchRays 320 240 1"}));
    ASSERT_EQ(fake.builds.size(), 2u);
    const auto &b = fake.builds[0];
    EXPECT_EQ(b.DestAccelerationStructureData, structures->getDeviceAddress() + 512);
    EXPECT_EQ(b.ScratchAccelerationStructureData, scratch->getDeviceAddress() + 256);
    // A source address of 0 marks a full build and not an update of an existing structure.
    EXPECT_EQ(b.SourceAccelerationStructureData, 0u);
    EXPECT_EQ(b.Inputs.Flags, 8u) << "prefer fast build";
    EXPECT_EQ(b.Inputs.DescsLayout, d3d12api::ELEMENTS_LAYOUT_ARRAY);
    // Geometry records are read from CPU memory, and the recorded pointer leads straight into
    // buildData. The vector must therefore not be refilled or resized before these checks.
    EXPECT_EQ(b.Inputs.pGeometryDescs, bottom.buildData.data());
    uint64_t vertexAddress = 0;
    // Skips one whole record and then 40 bytes to the start address of the vertex buffer: 8 for
    // type and flags, 8 for the transform, 16 for formats and counts, 8 for the index buffer.
    // memcpy avoids an unaligned read from the byte vector.
    memcpy(&vertexAddress, bottom.buildData.data() + d3d12rt::GeometryDescSize + 40, 8);
    EXPECT_EQ(vertexAddress, vertices->getDeviceAddress()) << "the second geometry record names the vertex buffer";
    const auto &t = fake.builds[1];
    EXPECT_EQ(t.DestAccelerationStructureData, structures->getDeviceAddress() + 8192);
    // Unlike geometry records, instance records are named by GPU address, so the buffer and offset
    // passed to buildTopLevelAS appear here.
    EXPECT_EQ(t.Inputs.InstanceDescs, records->getDeviceAddress() + 1024);
    EXPECT_EQ(t.Inputs.Flags, 4u) << "prefer fast trace";
    ASSERT_EQ(fake.dispatches.size(), 1u);
    EXPECT_EQ(fake.dispatches[0].RayGenerationShaderRecord.StartAddress, records->getDeviceAddress() + 2048);
    EXPECT_EQ(fake.dispatches[0].MissShaderTable.StartAddress, records->getDeviceAddress() + 2048 + 64);
    // An unused table must stay at address 0. Adding its offset to the base regardless would give
    // 2048 and point at the ray generation record.
    EXPECT_EQ(fake.dispatches[0].HitGroupTable.StartAddress, 0u);
}

} // namespace
