// The buffer uploader on the real device (lavapipe here) with the validation
// layer: arrays go through the "Tarq Buffer" thread and the owner's recorded
// copies, and are read back from the device buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "strov_validation.h"
#include "tarq/buffer_uploader.h"
#include "tarq/render_worker.h"

using namespace Tarq;

namespace {

// Drives a buffer uploader through its whole cycle on a real device and checks what arrives in
// device memory. An array is submitted with a slot, the uploader's thread copies it, the owner
// waits and then records the three command list steps. The tests copy the device buffer back to
// the CPU and compare words. The wait has to come before the copies are recorded, and arrays and
// slots must outlive it because entries hold raw pointers to both. The fixture owns the slots, so
// one slot can be used across several uploads of a test.
class TarqBufferUploader : public strov::test::ValidatedDeviceTest {
protected:
    void SetUp() override {
        ValidatedDeviceTest::SetUp();
        // The base set-up can leave the device null; worker and uploader then stay null too, and
        // the resets in TearDown do nothing.
        if (device != nullptr) {
            worker = std::make_unique<RenderWorker>(device.get(), "Uploads", strov::RenderCommandListType::DIRECT);
            uploader = std::make_unique<BufferUploader>(device.get());
        }
    }
    void TearDown() override {
        // The uploader goes first because it has worked with this worker and these slots;
        // everything made from the device is gone before the base class tears down.
        uploader.reset();
        worker.reset();
        slots.clear();
        ValidatedDeviceTest::TearDown();
    }

    // The owner's half: the three steps, submitted and waited for.
    void record() {
        RenderWorkerExecution execution(worker.get());
        uploader->commandListBeforeBarriers(worker.get());
        uploader->commandListCopyBuffers(worker.get());
        uploader->commandListAfterBarriers(worker.get());
    }

    void upload(const std::vector<BufferUploadEntry> &entries) {
        // wait() returns once the thread has filled the upload buffers; recording earlier could
        // copy bytes that are not written yet.
        uploader->submit(worker.get(), entries);
        uploader->wait();
        record();
    }

    // The first `count` words of the slot's device buffer.
    std::vector<uint32_t> deviceWords(const BufferSlot &slot, size_t count) {
        const uint64_t size = count * sizeof(uint32_t);
        auto readback = device->createBuffer(strov::RenderBufferDesc::ReadbackBuffer(size));
        {
            // The inner scope ends the execution before the buffer is mapped, so the copy has
            // finished when memcpy reads it.
            RenderWorkerExecution execution(worker.get());
            worker->commandList->copyBufferRegion(readback.get(), slot.deviceBuffer.get(), size);
        }
        std::vector<uint32_t> words(count);
        memcpy(words.data(), readback->map(), size);
        readback->unmap();
        return words;
    }

    // The entry keeps the addresses of the array's storage and of the slot, so neither may move or
    // die before wait() returns.
    static BufferUploadEntry entry(const std::vector<uint32_t> &array, uint64_t begin, BufferSlot &slot) {
        BufferUploadEntry result;
        result.data = array.data();
        // Both ends are element indices, not bytes, and data stays at element 0 whatever begin is.
        result.begin = begin;
        result.end = array.size();
        result.stride = sizeof(uint32_t);
        result.bufferFlags = strov::RenderBufferFlag::STORAGE | strov::RenderBufferFlag::FORMATTED;
        result.viewFormats = {strov::RenderFormat::R32_UINT};
        result.slot = &slot;
        return result;
    }

    // Consecutive values make a shifted, missing or stale word show up in the comparison.
    static std::vector<uint32_t> words(size_t count, uint32_t first) {
        std::vector<uint32_t> result(count);
        std::iota(result.begin(), result.end(), first);
        return result;
    }

    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<BufferUploader> uploader;
    // Held by pointer so that a slot keeps its address when the vector grows; entries and test
    // references rely on that.
    std::vector<std::unique_ptr<BufferSlot>> slots;

    BufferSlot &newSlot() { return *slots.emplace_back(std::make_unique<BufferSlot>()); }
};

}  // namespace

TEST_F(TarqBufferUploader, SlotsAreMadeHalfAgainLargerInWholeBlocksAndReceiveTheArray) {
    struct Case {
        uint64_t bytes;
        uint64_t capacity;
    };
    // 100 -> 150, raised to 256; 172 -> 258 -> 512; 1000 -> 1500 -> 1536.
    const Case cases[] = {{100, 256}, {172, 512}, {1000, 1536}, {4, 256}, {1024, 1536}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // The byte count in the upper half gives each case values of its own, so another case's
        // data cannot pass for this one's.
        const std::vector<uint32_t> array = words(c.bytes / 4, uint32_t(c.bytes) << 16);
        BufferSlot &slot = newSlot();
        upload({entry(array, 0, slot)});
        EXPECT_EQ(slot.capacity, c.capacity);
        ASSERT_NE(slot.uploadBuffer, nullptr);
        ASSERT_NE(slot.deviceBuffer, nullptr);
        // One view for the one format that entry() asks for.
        EXPECT_EQ(slot.views.size(), 1u);
        EXPECT_EQ(deviceWords(slot, array.size()), array);
    }
}

TEST_F(TarqBufferUploader, AnEmptyRangeSendsNothingButStillGetsASlot) {
    BufferSlot &fresh = newSlot();
    const std::vector<uint32_t> none;
    upload({entry(none, 0, fresh)});
    EXPECT_NE(fresh.deviceBuffer, nullptr);
    EXPECT_EQ(fresh.capacity, 256u);

    BufferSlot &filled = newSlot();
    const std::vector<uint32_t> first = words(16, 100);
    upload({entry(first, 0, filled)});
    // Begin at the end: the other contents must not reach the device.
    const std::vector<uint32_t> other = words(16, 900);
    // begin equals end at 16, and the 64 bytes fit the slot, so nothing is sent and the slot is
    // not remade.
    upload({entry(other, 16, filled)});
    EXPECT_EQ(deviceWords(filled, 16), first);
}

TEST_F(TarqBufferUploader, AGrowingArraySendsOnlyItsNewElementsUntilItOutgrowsItsSlot) {
    BufferSlot &slot = newSlot();
    std::vector<uint32_t> array = words(10, 0);
    upload({entry(array, 0, slot)});
    ASSERT_EQ(slot.capacity, 256u);

    // Elements before `begin` changed on the CPU: only [10, 20) may cross.
    for (uint32_t &value : array) {
        value += 5000;
    }
    const std::vector<uint32_t> appended = words(10, 10);
    array.insert(array.end(), appended.begin(), appended.end());
    upload({entry(array, 10, slot)});
    // Words 0 to 9 keep the values of the first upload, without the 5000 added since; words 10 to
    // 19 are the appended ones.
    std::vector<uint32_t> expected = words(20, 0);
    EXPECT_EQ(deviceWords(slot, 20), expected);
    const strov::RenderBuffer *firstBuffer = slot.deviceBuffer.get();

    // 100 words no longer fit 256 bytes: new buffers, sent from element 0.
    array = words(100, 7000);
    // begin is 20, yet a remade slot holds none of the earlier words, so the range is widened to
    // the whole array. 400 bytes -> 600 -> 768.
    upload({entry(array, 20, slot)});
    EXPECT_EQ(slot.capacity, BufferUploader::capacityFor(400));
    EXPECT_NE(slot.deviceBuffer.get(), firstBuffer);
    EXPECT_EQ(deviceWords(slot, 100), array);
}

TEST_F(TarqBufferUploader, ALargeSlotIsReportedOncePerRemaking) {
    // 64 MiB of data gets a 96 MiB slot.
    const std::vector<uint32_t> array(size_t(16) << 20, 0);
    BufferSlot &slot = newSlot();
    testing::internal::CaptureStderr();
    upload({entry(array, 0, slot)});
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(slot.capacity, uint64_t(96) << 20);
    // The line gives the slot's capacity, 67108864 * 1.5 = 100663296, not the size of the data.
    EXPECT_EQ(report, "(AESK) large buffer: 100663296 bytes (index range 0-16777216, stride 4)\n");

    // The same array again fits: no new slot, no line.
    testing::internal::CaptureStderr();
    upload({entry(array, 0, slot)});
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "");
}

TEST_F(TarqBufferUploader, WaitingWithNothingPendingReturns) {
    // No job has been submitted yet, so a wait that counted on one finishing would hang here.
    uploader->wait();
    const std::vector<uint32_t> array = words(4, 1);
    BufferSlot &slot = newSlot();
    upload({entry(array, 0, slot)});
    uploader->wait();
    uploader->wait();
    EXPECT_EQ(deviceWords(slot, 4), array);
}

TEST_F(TarqBufferUploader, TwoSubmitsWithoutAWaitDeliverBothArrays) {
    // Many rounds, so a second submit often lands before the thread took
    // the first job.
    for (uint32_t round = 0; round < 50; round++) {
        SCOPED_TRACE(round);
        BufferSlot &first = newSlot();
        BufferSlot &second = newSlot();
        const std::vector<uint32_t> a = words(64, round << 20);
        // Bit 19 separates b from a, and the round sits above it, so no word is shared between
        // arrays or rounds.
        const std::vector<uint32_t> b = words(32, (round << 20) | 0x80000);
        uploader->submit(worker.get(), {entry(a, 0, first)});
        uploader->submit(worker.get(), {entry(b, 0, second)});
        // One wait and one record must cover both jobs; a and b have to live until then.
        uploader->wait();
        record();
        ASSERT_EQ(deviceWords(first, a.size()), a);
        ASSERT_EQ(deviceWords(second, b.size()), b);
    }
}

TEST_F(TarqBufferUploader, ASecondSubmitThatRemakesASlotSendsTheWholeArrayOnce) {
    BufferSlot &slot = newSlot();
    const std::vector<uint32_t> small = words(8, 10);
    std::vector<uint32_t> large = words(200, 500);
    uploader->submit(worker.get(), {entry(small, 0, slot)});
    // Begin 8 treats the first 8 words as already sent, but 800 bytes outgrow the 256 byte slot.
    // The new buffer must therefore get 500 to 507 in front, not the 10 to 17 of the first job.
    uploader->submit(worker.get(), {entry(large, 8, slot)});
    uploader->wait();
    record();
    EXPECT_EQ(deviceWords(slot, large.size()), large);
}

// The owner records other work while the thread copies, frame after frame,
// as workload processing does; run under ThreadSanitizer too.
TEST_F(TarqBufferUploader, TheOwnerRecordsWhileTheThreadCopies) {
    BufferSlot &slot = newSlot();
    BufferSlot &side = newSlot();
    std::vector<uint32_t> array;
    std::vector<uint32_t> sideArray = words(64, 0);
    auto scratch = device->createBuffer(strov::RenderBufferDesc::DefaultBuffer(256));
    uint64_t committed = 0;
    for (uint32_t frame = 0; frame < 40; frame++) {
        const std::vector<uint32_t> appended = words(37, frame * 1000);
        // Appending may move the array's storage, which is allowed only because the previous
        // frame's wait() has returned.
        array.insert(array.end(), appended.begin(), appended.end());
        sideArray[frame] = frame;
        uploader->submit(worker.get(), {entry(array, committed, slot), entry(sideArray, 0, side)});
        {
            RenderWorkerExecution execution(worker.get());
            // Other work of the frame, recorded before the wait.
            worker->commandList->copyBufferRegion(scratch.get(), side.deviceBuffer.get(), 256);
            uploader->wait();
            uploader->commandListBeforeBarriers(worker.get());
            uploader->commandListCopyBuffers(worker.get());
            uploader->commandListAfterBarriers(worker.get());
        }
        // The next frame sends only its 37 new words, unless the slot is outgrown: 148 bytes get
        // 256, and the 296 of the second frame already need a new one.
        committed = array.size();
    }
    EXPECT_EQ(deviceWords(slot, array.size()), array);
    EXPECT_EQ(deviceWords(side, sideArray.size()), sideArray);
}
