// The Direct3D 12 device, resources, pools and queues on vkd3d under Wine.
// Data goes through the GPU and back, byte for byte.
#include "strov_d3d12_support.h"

#include <atomic>
#include <thread>

using namespace strov;
using strov::testing::D3D12Test;

namespace {

// The adapter is asked about twice, once through DXGI directly and once through strov, and the two
// answers are compared. A failed ASSERT returns from the test at once, so the adapter is not used
// unless both calls succeeded.
TEST_F(D3D12Test, DescribesTheAdapterAsDXGIDoes) {
    IDXGIFactory4 *factory = nullptr;
    ASSERT_TRUE(SUCCEEDED(CreateDXGIFactory2(0, __uuidof(IDXGIFactory4), reinterpret_cast<void **>(&factory))));
    IDXGIAdapter1 *adapter = nullptr;
    ASSERT_TRUE(SUCCEEDED(factory->EnumAdapters1(0, &adapter)));
    // The description is a plain struct filled by value, so it stays readable after the adapter
    // and the factory are released below.
    DXGI_ADAPTER_DESC1 desc = {};
    adapter->GetDesc1(&desc);
    releaseCom(adapter);
    releaseCom(factory);

    // Adapter 0 is the one compared, so the fixture's device has to be on the first adapter DXGI
    // lists. The same name must also come first in the interface's list of device names.
    const RenderDeviceDescription &d = device->getDescription();
    EXPECT_EQ(d.name, utf16ToUtf8(desc.Description));
    EXPECT_EQ(d.vendorId, desc.VendorId);
    EXPECT_EQ(d.dedicatedVideoMemory, desc.DedicatedVideoMemory);
    EXPECT_EQ(d.type, RenderDeviceType::UNKNOWN);
    EXPECT_EQ(renderInterface->getDeviceNames().front(), d.name);
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::DXIL);

    const RenderDeviceCapabilities &c = device->getCapabilities();
    EXPECT_TRUE(c.geometryShader);
    EXPECT_FALSE(c.raytracing);
    EXPECT_FALSE(c.sampleLocations);
    // The threshold is strict and in bytes: 512 << 20 is 536870912, so an adapter with exactly 512
    // MiB of dedicated memory does not prefer HDR and one with a byte more does.
    EXPECT_EQ(c.preferHDR, d.dedicatedVideoMemory > (512ull << 20));
    EXPECT_GT(d3d12()->timestampFrequency, 1u);

    const RenderSampleCounts counts = device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM);
    // The counts are a bit mask in which the bit's value is the sample count itself: 1 is one
    // sample, 4 is four samples.
    EXPECT_TRUE(counts & 1);
    EXPECT_TRUE(counts & 4);
}

// The debug switches are read once, at the first interface, so the switch is
// set before the fixture makes its own.
class D3D12ValidationAloneTest : public D3D12Test {
protected:
    // The variable is set twice because the process environment and the C runtime's copy of it are
    // separate: SetEnvironmentVariableA does not update what getenv returns. The base SetUp comes
    // last, since a variable set after it would come too late for the interface it makes.
    void SetUp() override {
        SetEnvironmentVariableA("AESK_D3D12_GBV", "1");
        _putenv("AESK_D3D12_GBV=1");
        D3D12Test::SetUp();
    }
};

TEST_F(D3D12ValidationAloneTest, DebugSwitchesChangeNothingWithoutTheDebugLayer) {
    // GPU-based validation alone is ignored: the same lines, the same device.
    ::testing::internal::CaptureStderr();
    // A second interface and device are made beside the fixture's, with stderr captured from
    // before the interface exists, so that lines printed by either creation are seen.
    auto again = createInterface(Api::D3D12);
    ASSERT_NE(again, nullptr);
    auto other = again->createDevice(device->getDescription().name);
    // Taking the captured text also ends the capture, so it has to come after createDevice, whose
    // lines would otherwise be missing from the search below.
    const std::string out = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(other, nullptr);
    // find gives npos when the phrase is absent, which is what is wanted here; on a failure the
    // whole captured text is printed with it.
    EXPECT_EQ(out.find("debug layer"), std::string::npos) << out;
    EXPECT_EQ(out.find("info queue"), std::string::npos) << out;
    EXPECT_EQ(other->getDescription().name, device->getDescription().name);
}

// The bytes travel from an upload buffer to a buffer in GPU memory to a readback buffer, since the
// CPU cannot map the middle one. Both copies are in one submission, so the barrier between them is
// what makes the second copy see the first one's result.
TEST_F(D3D12Test, OneMebibyteBufferRoundTrip) {
    constexpr uint64_t size = 1 << 20;
    std::vector<uint8_t> pattern(size);
    uint32_t x = 0x12345678u;
    for (uint8_t &b : pattern) {
        // A linear congruential generator modulo 2^32, which unsigned overflow gives for free. The
        // top byte is taken because the low bits have short cycles: the lowest byte would repeat
        // every 256 steps, and data shifted by 256 bytes would still compare equal. The first byte
        // comes out as 117.
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    auto upload = uploadBuffer(pattern.data(), size);
    auto gpu = device->createBuffer(RenderBufferDesc::DefaultBuffer(size, RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS));
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
    // Direct3D 12 requires a resource in a readback heap to stay in the copy-destination state,
    // which is why no barrier names this buffer below.
    EXPECT_EQ(static_cast<D3D12Buffer *>(readback.get())->resourceState, uint32_t(D3D12_RESOURCE_STATE_COPY_DEST));
    // submit returns after the GPU is done, as the fence test below also relies on, so the
    // readback buffer can be compared right after it.
    submit([&](RenderCommandList &l) {
        RenderBufferBarrier toDest = {gpu.get(), RenderBufferAccess::WRITE};
        l.barriers(RenderBarrierStage::COPY, &toDest, 1, nullptr, 0);
        l.copyBufferRegion(gpu.get(), upload.get(), size);
        // The same buffer changes from copy destination to copy source here. Without this the
        // second copy could read the buffer before the first has finished writing it.
        RenderBufferBarrier toSource = {gpu.get(), RenderBufferAccess::READ};
        l.barriers(RenderBarrierStage::COPY, &toSource, 1, nullptr, 0);
        l.copyBuffer(readback.get(), gpu.get());
    });
    EXPECT_EQ(readBuffer(*readback, size), pattern);
}

// Each case sends an image through a texture and back with the same buffer layout on both sides.
// The second and both BC1 cases have rows shorter than the pitch, so a copy that ignored the pitch
// would shift every row after the first.
TEST_F(D3D12Test, TexturesRoundTripThroughPlacedFootprints) {
    struct Case {
        RenderFormat format;
        uint32_t width, height;
        // Texels (or 4x4 blocks) per row of the buffer; its pitch must be a
        // multiple of 256 bytes.
        uint32_t rowWidth;
        uint32_t rows;
        // Bytes of real image data at the start of a row; the rest up to the pitch is padding. For
        // 48 RGBA8 texels that is 192 of 256 bytes, and for 64 BC1 texels it is 16 blocks of 8
        // bytes, 128 of 256.
        uint32_t rowBytes;
    };
    const Case cases[] = {
        {RenderFormat::R8G8B8A8_UNORM, 64, 16, 64, 16, 256},
        {RenderFormat::R8G8B8A8_UNORM, 48, 5, 64, 5, 192},
        {RenderFormat::BC1_UNORM, 64, 64, 128, 16, 128},
        {RenderFormat::BC1_UNORM, 32, 8, 128, 2, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        // A block format counts blocks of four texels, rounded up: for BC1 (128 + 3) / 4 is 32
        // blocks of 8 bytes, and for RGBA8 64 texels of 4 bytes. Both give a pitch of 256.
        const uint32_t pitch = (isBlockCompressed(c.format) ? (c.rowWidth + 3) / 4 : c.rowWidth) * formatElementSize(c.format);
        const uint64_t size = uint64_t(pitch) * c.rows;
        std::vector<uint8_t> data(size, 0);
        for (uint32_t r = 0; r < c.rows; r++) {
            // Steps of 7 modulo 256 do not repeat within 256 bytes, so no two bytes of a row are
            // equal, and neighbouring rows differ by 31. Row 0 starts 1, 8, 15 and row 1 starts at
            // 32; a swapped row or a shifted column therefore shows.
            for (uint32_t i = 0; i < c.rowBytes; i++) data[size_t(r) * pitch + i] = uint8_t(r * 31 + i * 7 + 1);
        }
        auto upload = uploadBuffer(data.data(), size);
        auto texture = device->createTexture(RenderTextureDesc::Texture2D(c.width, c.height, 1, c.format));
        auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
        submit([&](RenderCommandList &l) {
            RenderTextureBarrier toDest = {texture.get(), RenderTextureLayout::COPY_DEST};
            l.barriers(RenderBarrierStage::COPY, nullptr, 0, &toDest, 1);
            // The destination comes first and the source second, so the two locations change
            // places for the copy back below.
            l.copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                                RenderTextureCopyLocation::PlacedFootprint(upload.get(), c.format, c.width, c.height, 1, c.rowWidth));
            RenderTextureBarrier toSource = {texture.get(), RenderTextureLayout::COPY_SOURCE};
            l.barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
            l.copyTextureRegion(RenderTextureCopyLocation::PlacedFootprint(readback.get(), c.format, c.width, c.height, 1, c.rowWidth),
                                RenderTextureCopyLocation::Subresource(texture.get()));
        });
        // The layout is tracked on the texture object and keeps the one the last barrier asked
        // for, even after the submission has finished.
        EXPECT_EQ(static_cast<D3D12Texture *>(texture.get())->layout, RenderTextureLayout::COPY_SOURCE);
        const std::vector<uint8_t> back = readBuffer(*readback, size);
        for (uint32_t r = 0; r < c.rows; r++) {
            // The padding behind a row belongs to no texel, so a copy need not carry it over and
            // it is left out of the comparison.
            EXPECT_EQ(memcmp(back.data() + size_t(r) * pitch, data.data() + size_t(r) * pitch, c.rowBytes), 0) << "row " << r;
        }
    }
}

// The 4 MiB copy gives the GPU some work between the two timestamps. The buffers' contents do not
// matter and are left unset.
TEST_F(D3D12Test, TimestampsComeInOrder) {
    auto queries = device->createQueryPool(2);
    ASSERT_EQ(queries->getCount(), 2u);
    auto a = device->createBuffer(RenderBufferDesc::DefaultBuffer(4 << 20));
    auto b = device->createBuffer(RenderBufferDesc::DefaultBuffer(4 << 20));
    submit([&](RenderCommandList &l) {
        l.resetQueryPool(queries.get(), 0, 2);
        l.writeTimestamp(queries.get(), 0);
        l.copyBuffer(b.get(), a.get());
        l.writeTimestamp(queries.get(), 1);
    });
    // The results have to be fetched after the submission has finished and before the pointer is
    // read.
    queries->queryResults();
    const uint64_t *ns = queries->getResults();
    EXPECT_GT(ns[0], 0u);
    // Equal values are allowed, because the counter may not tick between two close timestamps.
    EXPECT_GE(ns[1], ns[0]);
}

// The linear algorithm hands out places one behind the other. With a single block allowed all
// buffers share it, which makes their offsets comparable.
TEST_F(D3D12Test, LinearPoolPlacesInOrderAndReusesOnlyTheNewestPlace) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.maxBlockCount = 1;
    poolDesc.useLinearAlgorithm = true;
    poolDesc.allowOnlyBuffers = true;
    auto pool = device->createPool(poolDesc);
    auto place = [&] { return pool->createBuffer(RenderBufferDesc::UploadBuffer(64 << 10)); };
    auto offsetOf = [](const std::unique_ptr<RenderBuffer> &buffer) {
        // EXPECT is needed here instead of ASSERT, because ASSERT returns without a value and does
        // not compile in a lambda that returns one.
        EXPECT_NE(static_cast<D3D12Buffer *>(buffer.get())->resource, nullptr);
        return static_cast<D3D12Buffer *>(buffer.get())->allocation.offset;
    };
    auto a = place(), b = place(), c = place();
    EXPECT_LT(offsetOf(a), offsetOf(b));
    EXPECT_LT(offsetOf(b), offsetOf(c));
    const uint64_t middle = offsetOf(b);
    // This leaves a hole between a and c. If the places began at 0 and lay back to back, a, b and
    // c would be at 0, 65536 and 131072, the hole at 65536, and d would go to 196608.
    b.reset();
    auto d = place();
    EXPECT_GT(offsetOf(d), offsetOf(c)) << "a place freed in the middle waits for its neighbours";
    const uint64_t newest = offsetOf(d);
    // d is the last place handed out, so freeing it moves the end of the used range back and e
    // gets the very same offset, not b's hole.
    d.reset();
    auto e = place();
    EXPECT_EQ(offsetOf(e), newest) << "the newest place is given back at once";
    EXPECT_NE(offsetOf(e), middle);
    // The placed buffers are real memory: what is written into one reads back.
    const uint32_t word = 0xC0FFEE11u;
    memcpy(e->map(0, nullptr), &word, 4);
    e->unmap(0, nullptr);
    uint32_t back = 0;
    // The word is read through a second mapping after the first was given back, so it has to have
    // reached the memory itself.
    memcpy(&back, e->map(0, nullptr), 4);
    e->unmap(0, nullptr);
    EXPECT_EQ(back, word);
}

// Two ways of getting memory are told apart by allocation.owner: a resource placed in a shared
// block names the block list it came from, while one with memory of its own has a null owner.
TEST_F(D3D12Test, PoolsAndCommittedResourcesPlaceMemory) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.maxBlockCount = 1;
    poolDesc.allowOnlyBuffers = true;
    auto pool = device->createPool(poolDesc);
    auto *d3dPool = static_cast<D3D12Pool *>(pool.get());
    const uint8_t bytes[4] = {1, 2, 3, 4};
    auto first = pool->createBuffer(RenderBufferDesc::UploadBuffer(4));
    auto second = pool->createBuffer(RenderBufferDesc::UploadBuffer(4));
    auto *d1 = static_cast<D3D12Buffer *>(first.get());
    auto *d2 = static_cast<D3D12Buffer *>(second.get());
    ASSERT_NE(d1->resource, nullptr);
    ASSERT_NE(d2->resource, nullptr);
    // The pool keeps its blocks by resource category, and both buffers have to come from the list
    // for buffers. Two small buffers fit in one block, so the count stays 1 and just their offsets
    // differ.
    EXPECT_EQ(d1->allocation.owner, d3dPool->blocksFor(D3D12ResourceCategory::BUFFER));
    EXPECT_EQ(d2->allocation.owner, d1->allocation.owner);
    EXPECT_NE(d1->allocation.offset, d2->allocation.offset);
    EXPECT_EQ(d1->allocation.owner->blockCount(), 1u);
    memcpy(first->map(0, nullptr), bytes, 4);
    first->unmap(0, nullptr);

    RenderBufferDesc committedDesc = RenderBufferDesc::DefaultBuffer(1024);
    // The flag has to be set before createBuffer, which decides there whether the buffer goes into
    // a block.
    committedDesc.committed = true;
    auto committed = device->createBuffer(committedDesc);
    EXPECT_NE(static_cast<D3D12Buffer *>(committed.get())->resource, nullptr);
    EXPECT_EQ(static_cast<D3D12Buffer *>(committed.get())->allocation.owner, nullptr);

    auto constant = device->createBuffer(RenderBufferDesc::UploadBuffer(1, RenderBufferFlag::CONSTANT));
    // Constant buffer views are sized in steps of 256 bytes, so one byte becomes a resource 256
    // wide. The description still holds the 1 that was asked for, and code that needs the real
    // size must ask the resource.
    EXPECT_EQ(static_cast<D3D12Buffer *>(constant.get())->resource->GetDesc().Width, 256u);
    EXPECT_EQ(static_cast<D3D12Buffer *>(constant.get())->desc.size, 1u);

    // Textures: placed for one sample, memory of their own for four.
    auto placed = device->createTexture(RenderTextureDesc::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM));
    EXPECT_NE(static_cast<D3D12Texture *>(placed.get())->allocation.owner, nullptr);
    RenderTextureDesc msDesc = RenderTextureDesc::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    msDesc.multisampling.sampleCount = 4;
    auto multisampled = device->createTexture(msDesc);
    EXPECT_NE(static_cast<D3D12Texture *>(multisampled.get())->resource, nullptr);
    EXPECT_EQ(static_cast<D3D12Texture *>(multisampled.get())->allocation.owner, nullptr);
}

// A view that does not say how many mips or layers it wants gets all that remain from its start: 5
// mips from mip 2 on leave 3, and the 12 layers make two cubes of six faces.
TEST_F(D3D12Test, TextureViewsClampTheirRanges) {
    RenderTextureDesc desc = RenderTextureDesc::Texture2D(32, 32, 5, RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    desc.arraySize = 12;
    auto texture = device->createTexture(desc);
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::D32_FLOAT;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_CUBE;
    viewDesc.mipSlice = 2;
    auto view = texture->createTextureView(viewDesc);
    auto *d3dView = static_cast<D3D12TextureView *>(view.get());
    EXPECT_EQ(d3dView->mipLevels, 3u);
    EXPECT_EQ(d3dView->mipSlice, 2u);
    EXPECT_EQ(d3dView->arraySize, 12u);
    // A depth format cannot be used for reading in a shader, so a view of D32_FLOAT is made with
    // the colour format of the same bits.
    EXPECT_EQ(d3dView->format, uint32_t(DXGI_FORMAT_R32_FLOAT));
}

// fenceValue is the number the next submission will signal and goes up by one with each use.
// Reusing one fence must never repeat a number, or a later wait would be satisfied by an earlier
// signal.
TEST_F(D3D12Test, FenceCyclesSignalOneTwoThree) {
    auto *d3dFence = static_cast<D3D12CommandFence *>(fence.get());
    auto a = device->createBuffer(RenderBufferDesc::DefaultBuffer(1 << 16));
    auto b = device->createBuffer(RenderBufferDesc::DefaultBuffer(1 << 16));
    for (uint64_t cycle = 1; cycle <= 3; cycle++) {
        EXPECT_EQ(d3dFence->fenceValue, cycle);
        submit([&](RenderCommandList &l) { l.copyBuffer(b.get(), a.get()); });
        // Checked straight after submit, with no wait in between, so submit itself must have
        // waited for the fence.
        EXPECT_EQ(d3dFence->d3d->GetCompletedValue(), cycle);
    }
}

TEST_F(D3D12Test, EmptySubmissionsAndUnsignalledSemaphoresPass) {
    auto *d3dFence = static_cast<D3D12CommandFence *>(fence.get());
    // With no command lists there is still a signal for the fence; without it the wait on the next
    // line would never return.
    queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(d3dFence->d3d->GetCompletedValue(), 1u);

    auto never = device->createCommandSemaphore();
    RenderCommandSemaphore *waits[] = {never.get()};
    // A wait for a value nobody signals would block a Direct3D 12 queue for good. A semaphore that
    // has not been signalled yet is therefore passed over, and the fence reaches 2.
    queue->executeCommandLists(nullptr, 0, waits, 1, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(d3dFence->d3d->GetCompletedValue(), 2u);

    // A signal then a wait across two queues orders them on the GPU: the
    // direct queue reads what the copy queue wrote.
    constexpr uint64_t size = 1 << 16;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 13 + 5);
    auto upload = uploadBuffer(bytes.data(), size);
    auto middle = device->createBuffer(RenderBufferDesc::DefaultBuffer(size));
    auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
    auto semaphore = device->createCommandSemaphore();
    auto copyQueue = device->createCommandQueue(RenderCommandListType::COPY);
    auto copyList = copyQueue->createCommandList();
    copyList->begin();
    copyList->copyBuffer(middle.get(), upload.get());
    copyList->end();
    list->begin();
    list->copyBuffer(readback.get(), middle.get());
    list->end();
    RenderCommandSemaphore *chain[] = {semaphore.get()};
    const RenderCommandList *copyLists[] = {copyList.get()};
    const RenderCommandList *directLists[] = {list.get()};
    // The signalling submission has to come first. As shown above, a wait on a semaphore without a
    // signal lets the work through, so in the other order the direct queue could read the middle
    // buffer before it is written.
    copyQueue->executeCommandLists(copyLists, 1, nullptr, 0, chain, 1, nullptr);
    queue->executeCommandLists(directLists, 1, chain, 1, nullptr, 0, fence.get());
    // Waiting for the direct queue alone is enough: its work starts after the copy queue's signal,
    // so once the fence is reached both queues are done with the buffers.
    queue->waitForCommandFence(fence.get());
    EXPECT_EQ(static_cast<D3D12CommandSemaphore *>(semaphore.get())->semaphoreValue, 2u);
    EXPECT_EQ(readBuffer(*readback, size), bytes);

    // 9 is outside the known list types. The call still returns an object, so the caller has to
    // look at its d3d pointer to learn that no queue was made.
    auto none = device->createCommandQueue(RenderCommandListType(9));
    EXPECT_EQ(static_cast<D3D12CommandQueue *>(none.get())->d3d, nullptr);
}

// The device is what the threads share; the queue, list, fence and buffers are each thread's own.
// Resources are created and freed from five threads at once, and four direct queues and one copy
// queue submit at the same time.
TEST_F(D3D12Test, FiveThreadsSubmitAtOnce) {
    constexpr int threadCount = 5;
    constexpr int cycles = 20;
    constexpr uint64_t size = 4096;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        // t is captured by value because the loop changes it while the thread may still be
        // starting. The rest is captured by reference and stays alive because the threads are
        // joined below.
        threads.emplace_back([&, t] {
            auto ownQueue = device->createCommandQueue(t == 4 ? RenderCommandListType::COPY : RenderCommandListType::DIRECT);
            auto ownList = ownQueue->createCommandList();
            auto ownFence = device->createCommandFence();
            auto readback = device->createBuffer(RenderBufferDesc::ReadbackBuffer(size));
            for (int c = 0; c < cycles; c++) {
                // Each thread and cycle has its own byte: thread 0 uses 0 to 19, thread 1 uses 40
                // to 59, and so on up to 179. Data from another thread or from the cycle before
                // cannot pass as the right one.
                std::vector<uint8_t> bytes(size, uint8_t(t * 40 + c));
                // A new upload buffer is made in each cycle and freed at its end, which is after
                // the fence wait, so the GPU no longer reads it by then.
                auto upload = device->createBuffer(RenderBufferDesc::UploadBuffer(size));
                memcpy(upload->map(0, nullptr), bytes.data(), size);
                upload->unmap(0, nullptr);
                ownList->begin();
                ownList->copyBuffer(readback.get(), upload.get());
                ownList->end();
                const RenderCommandList *lists[] = {ownList.get()};
                ownQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, ownFence.get());
                ownQueue->waitForCommandFence(ownFence.get());
                const uint8_t *back = static_cast<const uint8_t *>(readback->map(0, nullptr));
                if (memcmp(back, bytes.data(), size) != 0) mismatches++;
                readback->unmap(0, nullptr);
            }
        });
    }
    // Joining comes before the count is read, so no thread can still add to it; a std::thread
    // destroyed without a join would also end the program.
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
