// The workload records and the ring of slots that carries them to the
// workload thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "aesk_testing/allocation_count.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/thread.h"
#include "dlasm/dlasm.h"
#include "tarq/frame_pipeline.h"
#include "tarq/matrix.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/workload.h"

using namespace Tarq;

namespace {

// Makes a call of two triangles in which only the two mode words vary, so a difference between two
// calls in a test comes from those words. The scissor is fixed because the first test compares the
// projection's scissor with it.
DrawCall rectangleCall(uint32_t otherModeH, uint32_t otherModeL) {
    DrawCall call;
    call.otherModeH = otherModeH;
    call.otherModeL = otherModeL;
    call.triangleCount = 2;
    call.scissor = FixedRect(0, 0, 1280, 960);
    return call;
}

TEST(TarqWorkload, PairsAreReusedWhileEmptyAndCountedOtherwise) {
    Workload workload;
    EXPECT_EQ(workload.framebufferPairCount, 0u);
    // The array already has one element while the count is zero. The count says how many pairs are
    // in use, and the array size only says how many exist.
    EXPECT_EQ(workload.framebufferPairs.size(), 1u);
    EXPECT_EQ(workload.currentFramebufferPairIndex(), 0u);
    EXPECT_FALSE(workload.framebufferPairs[0].lastProjectionMatches(0, Projection::Rectangle));

    EXPECT_TRUE(workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
    EXPECT_EQ(workload.framebufferPairCount, 1u);
    // The pair opened just above has no draw calls yet, so this call overwrites it in place and
    // returns false. The address and width read back below are those of the second call.
    EXPECT_FALSE(workload.addFramebufferPair(0x180000, 0, 2, 640, 0x200000));
    EXPECT_EQ(workload.framebufferPairCount, 1u);
    EXPECT_EQ(workload.currentFramebufferPair().colorAddress, 0x180000u);
    EXPECT_EQ(workload.currentFramebufferPair().colorWidth, 640u);

    FramebufferPair &pair = workload.currentFramebufferPair();
    EXPECT_EQ(pair.addProjection(0, Projection::Rectangle), 0u);
    EXPECT_TRUE(pair.lastProjectionMatches(0, Projection::Rectangle));
    // The type has to match as well as the transform index, or triangles would join a rectangle
    // projection.
    EXPECT_FALSE(pair.lastProjectionMatches(0, Projection::Triangle));
    // Depth compare and update, Bayer dither, fill cycle.
    pair.addDrawCall(rectangleCall(0x300040, 0x30));
    // The low word 0x30 has bits 4 and 5 set, the depth compare and the depth update, so one call
    // marks the pair as both reading and writing depth.
    EXPECT_EQ(pair.depthRead, 1);
    EXPECT_EQ(pair.depthWrite, 1);
    EXPECT_EQ(pair.onlyFillRectangles, 1);
    // Fill mode never dithers: its draw says nothing of the image's dither.
    EXPECT_EQ(pair.ditherCounts[0] + pair.ditherCounts[1] + pair.ditherCounts[2] + pair.ditherCounts[3], 0u);
    EXPECT_EQ(pair.projections[0].scissor, FixedRect(0, 0, 1280, 960));
    pair.addDrawCall(rectangleCall(0x000000, 0));
    // One call outside the fill cycle is enough to clear this for the whole pair; the fill
    // rectangle recorded before it doesn't keep it set.
    EXPECT_EQ(pair.onlyFillRectangles, 0);
    // The raster program dithers a one-cycle draw into the 16-bit image when
    // the device does not blend it with memory: it asks the write-back for
    // no dither of its own.
    EXPECT_EQ(pair.ditherCounts[0], 0u) << "a one-cycle draw with the magic square, not blended";
    EXPECT_EQ(pair.ditherCounts[3], 1u) << "a one-cycle draw with the magic square, not blended";
    // Blended with memory (P is the memory colour), it is dithered at
    // write-back and counts its setting.
    pair.addDrawCall(rectangleCall(0x000000, 1u << 30));
    EXPECT_EQ(pair.ditherCounts[0], 1u) << "a one-cycle draw with the magic square, blended";
    // The high word 0x2000C0 holds cycle type 2 in bits 20-21 and dither setting 3 in bits 6-7.
    // Had the copy draw been counted by its setting, ditherCounts[3] would go from 1 to 2.
    pair.addDrawCall(rectangleCall(0x2000C0, 0));
    EXPECT_EQ(pair.ditherCounts[3], 1u) << "copy mode never dithers either";

    // The current pair now holds draw calls, so it can't be overwritten and a second one is
    // opened, even though the address is the one used at the start.
    EXPECT_TRUE(workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
    EXPECT_EQ(workload.framebufferPairCount, 2u);
    EXPECT_EQ(workload.currentFramebufferPairIndex(), 1u);

    workload.begin(7);
    EXPECT_EQ(workload.displayListCounter, 7u);
    EXPECT_EQ(workload.framebufferPairCount, 0u);
    // This takes slot 0 again, which held four draw calls before begin. The two counts checked
    // next must be zero, or draws of the old frame would show up in the new one.
    EXPECT_TRUE(workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
    EXPECT_EQ(workload.currentFramebufferPair().drawCallCount, 0u);
    EXPECT_EQ(workload.currentFramebufferPair().projectionCount, 0u);
    EXPECT_FALSE(workload.addFramebufferPair(0x100000, 0, 2, 320, 0x200000));
}

TEST(TarqWorkload, ResetKeepsOneIdentityEntryPerTransformArray) {
    Workload workload;
    // The fields set here and below are moved off their reset values first, so that the checks
    // after reset can't pass merely because nothing had changed.
    workload.drawData.worldTransforms.push_back({});
    workload.drawData.srcPos.assign(30, 1.0f);
    workload.drawDataCounts[3] = {4, 5};
    workload.ditherNoiseStrength = 0.25f;
    workload.reset();
    for (const auto *array : {&workload.drawData.viewTransforms, &workload.drawData.projTransforms,
                              &workload.drawData.viewProjTransforms, &workload.drawData.worldTransforms}) {
        // An assertion that stops the test, because element 0 is read on the next line.
        ASSERT_EQ(array->size(), 1u);
        EXPECT_TRUE(matrixIsIdentity((*array)[0]));
    }
    EXPECT_TRUE(workload.drawData.srcPos.empty());
    EXPECT_EQ(workload.drawDataCounts[3].current, 0u);
    EXPECT_EQ(workload.ditherNoiseStrength, 1.0f);
    ASSERT_EQ(workload.drawData.viewportClipRatios.size(), 1u);
    EXPECT_EQ(workload.drawData.viewportClipRatios[0][2], -1);
    ASSERT_EQ(workload.drawData.transformGroups.size(), 1u);
    EXPECT_EQ(workload.drawData.transformGroups[0].groupId, 0xFFFFFFFFu);
    EXPECT_EQ(workload.drawData.transformGroups[0].order, 1);
}

// A pair is ruled out only when it holds exactly one call, that call is a rectangle, and its
// blender is in effect for the cycle type. Each row that expects true breaks one of these
// conditions.
TEST(TarqWorkload, OnlyALoneBlendedRectangleIsNoInterpolationCandidate) {
    // Blender: constant alpha, blend colour, memory alpha in the first cycle
    // (0x0C84xxxx) or the second (0x0321xxxx); force blend is bit 14.
    struct Case {
        const char *name;
        uint32_t type, otherModeH, otherModeL;
        int calls;
        // The value hasBlendedRectangles must return: false for the lone blended rectangle, true
        // for the other rows.
        bool expected;
    };
    // Without force blend the last cycle doesn't blend, but the first of two still does. So
    // 0x0C840000 gives true in one-cycle mode and false in two-cycle mode, while 0x03210000, which
    // blends in the second cycle, gives true.
    const Case cases[] = {
        {"one-cycle blended rectangle", Projection::Rectangle, 0x000000, 0x0C844000, 1, false},
        {"without force blend one cycle blends nothing", Projection::Rectangle, 0x000000, 0x0C840000, 1, true},
        {"fill cycle", Projection::Rectangle, 0x300000, 0x0C844000, 1, true},
        {"two-cycle, second cycle", Projection::Rectangle, 0x100000, 0x03214000, 1, false},
        {"two-cycle without force blend, second cycle", Projection::Rectangle, 0x100000, 0x03210000, 1, true},
        {"two-cycle without force blend, first cycle", Projection::Rectangle, 0x100000, 0x0C840000, 1, false},
        {"triangles", Projection::Triangle, 0x000000, 0x0C844000, 1, true},
        {"two calls", Projection::Rectangle, 0x000000, 0x0C844000, 2, true},
    };
    for (const Case &c : cases) {
        // A new workload for each row keeps the number of calls in the pair equal to c.calls.
        Workload workload;
        workload.addFramebufferPair(0x100000, 0, 2, 320, 0);
        FramebufferPair &pair = workload.currentFramebufferPair();
        pair.addProjection(0, c.type);
        for (int i = 0; i < c.calls; ++i) {
            pair.addDrawCall(rectangleCall(c.otherModeH, c.otherModeL));
        }
        EXPECT_EQ(pair.hasBlendedRectangles(), c.expected) << c.name;
    }
}

TEST(TarqWorkload, LightSummaryMergesDirectionsAndEstimatesOneLight) {
    LightList empty;
    const ProjectionLight fallback = empty.estimate(1.0f, 100.0f);
    EXPECT_FLOAT_EQ(fallback.direction.x, 0.5f);
    EXPECT_FLOAT_EQ(fallback.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(fallback.direction.z, 0.0f);
    EXPECT_FLOAT_EQ(fallback.diffuseColor.x, 0.8f);
    EXPECT_FLOAT_EQ(fallback.diffuseColor.y, 0.7f);
    EXPECT_FLOAT_EQ(fallback.diffuseColor.z, 0.6f);
    // The position is the direction brought to unit length, times the distance given. The
    // direction (0.5, 1, 0) has length sqrt(1.25), so y is 100 / 1.118, about 89.4. The direction
    // itself is returned unscaled.
    EXPECT_FLOAT_EQ(fallback.position.y, 100.0f / std::sqrt(1.25f));

    // Light records in RDRAM: colour bytes 0-2, point flag byte 3,
    // direction bytes 8-10.
    dlasm::Rdram rdram(0x100);
    // Writes one light record. Signed direction bytes are stored as their two's complement, so
    // -127 becomes 0x81. The last byte written is at offset 10, so records 0x10 apart don't
    // overlap.
    auto light = [&](uint32_t address, uint8_t r, uint8_t g, uint8_t b, uint8_t point, int8_t x, int8_t y, int8_t z) {
        rdram.byte(address, r);
        rdram.byte(address + 1, g);
        rdram.byte(address + 2, b);
        rdram.byte(address + 3, point);
        rdram.byte(address + 8, static_cast<uint8_t>(x));
        rdram.byte(address + 9, static_cast<uint8_t>(y));
        rdram.byte(address + 10, static_cast<uint8_t>(z));
    };
    light(0x00, 255, 0, 0, 0, 0, 127, 0);
    light(0x10, 0, 255, 0, 0, 0, 127, 0);    // same direction: merged
    light(0x20, 51, 51, 51, 0, 127, 0, 0);   // weaker
    light(0x30, 255, 255, 255, 1, -127, 0, 0);  // a point light, skipped
    light(0x40, 10, 20, 30, 0, 0, 0, 0);     // ambient
    LightList list;
    // The point light at 0x30 goes through the same call as the others, so the list itself has to
    // reject it by its flag byte.
    for (uint32_t a : {0x00u, 0x10u, 0x20u, 0x30u}) {
        list.addDirectionalLight(rdram.data(), a, true);
    }
    list.addAmbientLight(rdram.data(), 0x40);
    // Four records leave two entries: the first two share a direction and become one, the third
    // has its own, and the point light adds none.
    ASSERT_EQ(list.directional.size(), 2u);
    EXPECT_FLOAT_EQ(list.directional[0].weight, 2.0f);
    EXPECT_FLOAT_EQ(list.ambientSum.z, 30 / 255.0f);
    EXPECT_EQ(list.ambientCount, 1u);
    const ProjectionLight estimated = list.estimate(1.5f, 25000.0f);
    EXPECT_FLOAT_EQ(estimated.direction.y, 1.0f);
    // The merged entry holds red plus green, (1, 1, 0), with weight 2. Divided by 2 and multiplied
    // by the 1.5 passed in, red and green are each 0.75. The weaker grey light takes no part, and
    // the specular colour is half the diffuse.
    EXPECT_FLOAT_EQ(estimated.diffuseColor.x, 0.75f);
    EXPECT_FLOAT_EQ(estimated.diffuseColor.y, 0.75f);
    EXPECT_FLOAT_EQ(estimated.specularColor.x, 0.375f);
    EXPECT_FLOAT_EQ(estimated.position.y, 25000.0f);
    EXPECT_FLOAT_EQ(estimated.pointRadius, 250.0f);
}

TEST(TarqWorkload, ByteLogFindsTheNewestSnapshotAtOrBeforeAnOperation) {
    ByteLog log;
    const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[2] = {9, 10};
    ASSERT_TRUE(log.append(1, 0x100000, a, 4));
    ASSERT_TRUE(log.append(3, 0x100000, b, 4));
    // Operation 2 is logged after operation 3, but at another address. The log takes entries out
    // of operation order across addresses.
    ASSERT_TRUE(log.append(2, 0x200000, c, 2));
    struct Case {
        uint32_t operation, address;
        bool found;
        uint8_t first;
    };
    // At 0x100000 there are snapshots for operations 1 and 3. A query for 2 gets the one of 1, a
    // query for 9 the one of 3, and a query for 0 gets nothing because no snapshot is that old.
    for (const Case &q : {Case{0, 0x100000, false, 0}, Case{1, 0x100000, true, 1}, Case{2, 0x100000, true, 1},
                          Case{9, 0x100000, true, 5}, Case{1, 0x200000, false, 0}, Case{2, 0x200000, true, 9}}) {
        const auto entry = log.find(q.operation, q.address);
        ASSERT_EQ(entry.has_value(), q.found) << q.operation << " " << q.address;
        if (entry) {
            EXPECT_EQ(log.data(*entry)[0], q.first);
        }
    }
    log.reset();
    EXPECT_EQ(log.used, 0u);
    EXPECT_FALSE(log.find(9, 0x100000).has_value());
    // Reset forgets the entries but keeps the storage, at least the 4 + 4 + 2 bytes logged, so the
    // next use needn't allocate it again.
    EXPECT_GE(log.bytes.size(), 10u);
}

TEST(TarqWorkload, ByteLogGrowsInSixtyFourBitsAndStopsAtItsLimit) {
    ByteLog log;
    log.limit = 100;
    // Only 128 bytes exist, while the last append below names almost 4 GiB. The log must refuse on
    // the length alone, before it reads the source.
    static const uint8_t data[128] = {1, 2, 3};
    ASSERT_TRUE(log.append(1, 0x100, data, 60));
    // Growth makes room for half as much again: 60 + 30 = 90. The next 30 bytes then fit exactly
    // and the size stays.
    EXPECT_EQ(log.bytes.size(), 90u);
    ASSERT_TRUE(log.append(2, 0x100, data, 30));
    EXPECT_EQ(log.bytes.size(), 90u);
    // Growth by half again stops at the limit.
    ASSERT_TRUE(log.append(3, 0x100, data, 10));
    EXPECT_EQ(log.bytes.size(), 100u);
    EXPECT_FALSE(log.append(4, 0x100, data, 1));
    // In 32 bits 100 + 0xFFFFFFF0 wraps to 84 and would pass for room.
    EXPECT_FALSE(log.append(5, 0x100, data, 0xFFFFFFF0u));
    EXPECT_EQ(log.used, 100u);
    EXPECT_EQ(log.entries.size(), 3u);
    // The third entry starts after 60 + 30 bytes. It is still the newest for this address, since
    // the two refused appends left no entry behind.
    EXPECT_EQ(log.find(9, 0x100)->offset, 90u);
    // Unlike reset, init gives up the bytes as well.
    log.init();
    EXPECT_TRUE(log.bytes.empty());
}

TEST(TarqWorkload, PerVertexIndicesStopAtTheEndOfTheirSixteenBits) {
    Workload workload;
    auto &fogs = workload.drawData.fogs;
    fogs.resize(0xFFFF);
    // With 0xFFFF entries the next index is 0xFFFF, the last that sixteen bits can hold. One entry
    // more and there is no index to give; a wrapped 0 would silently point at the first entry.
    ASSERT_EQ(workload.nextIndex(IndexedArray::Fog), std::optional<uint16_t>(0xFFFF));
    fogs.push_back({});
    EXPECT_EQ(workload.nextIndex(IndexedArray::Fog), std::nullopt);
    EXPECT_EQ(workload.nextIndex(IndexedArray::Fog), std::nullopt);
    ASSERT_EQ(workload.warnings.size(), 1u) << "one warning per kind and workload";
    EXPECT_EQ(workload.warnings[0].kind, Workload::IndexSpaceWarning);
    // Other kinds go on; the next workload starts afresh.
    EXPECT_EQ(workload.nextIndex(IndexedArray::World), std::optional<uint16_t>(1));
    workload.reset();
    EXPECT_EQ(workload.nextIndex(IndexedArray::Fog), std::optional<uint16_t>(0));
    EXPECT_TRUE(workload.warnings.empty());
}

// Records a frame that touches the nested arrays: each pair gets 5 projections of 20 calls. As no
// pair stays empty, each pass of the loop opens a new one instead of overwriting the last.
void recordFrame(Workload &workload, uint32_t pairs) {
    workload.begin(1);
    for (uint32_t p = 0; p < pairs; ++p) {
        workload.addFramebufferPair(0x100000 + p * 0x40000, 0, 2, 320, 0x200000);
        // Fetched again for each pair, since adding a pair may grow the array and move its
        // elements.
        FramebufferPair &pair = workload.currentFramebufferPair();
        pair.endOperations.push_back({1, p, pair.colorAddress});
        for (uint32_t j = 0; j < 5; ++j) {
            pair.addProjection(j, Projection::Rectangle);
            for (uint32_t k = 0; k < 20; ++k) {
                pair.addDrawCall(rectangleCall(0x300000, 0));
            }
            pair.projections[j].addLight({});
        }
    }
    // Static, so that whatever the call range keeps of this array stays valid after the function
    // returns.
    static const uint8_t bytes[256] = {};
    workload.ramSnapshots.append(1, 0x100000, bytes, sizeof(bytes));
    workload.callRanges.push_back({0, 0, 0, 1, bytes});
}

TEST(TarqWorkload, ARepeatedFrameAllocatesNothing) {
    Workload workload;
    recordFrame(workload, 6);
    recordFrame(workload, 6);
    // The two frames before this bring the arrays to their full size; only what follows is
    // measured.
    const uint64_t before = aesk::testing::allocations_on_this_thread();
    recordFrame(workload, 6);
    // A smaller frame in between must not release storage, or the six-pair frame after it would
    // have to allocate again.
    recordFrame(workload, 3);
    recordFrame(workload, 6);
    EXPECT_EQ(aesk::testing::allocations_on_this_thread() - before, 0u);
    EXPECT_EQ(workload.framebufferPairCount, 6u);
    // The last projection of the last pair holds the 20 calls of one frame, not a sum over the
    // repeated ones.
    EXPECT_EQ(workload.framebufferPairs[5].projections[4].drawCallCount, 20u);
}

// The ring: the producer fills the write slot and advances; the slot the
// workload thread finished last is never written.
TEST(TarqWorkloadRing, TheProducerWaitsForTheSlotKeptForMatching) {
    // Declared before the queue, so it is destroyed after it and outlives the workload thread's
    // use of it.
    SharedQueueResources shared;
    WorkloadQueue queue;
    // Held on the configuration mutex inside its first workload.
    std::unique_lock held(shared.configurationMutex);
    queue.setup({.sharedResources = &shared});
    // Nothing has been advanced yet: the write slot is 0 and the last one is the slot before it in
    // a ring of four.
    EXPECT_EQ(queue.lastWorkloadIndex(), 3u);
    for (uint64_t id = 1; id <= 2; ++id) {
        queue.currentWorkload().workloadId = id;
        queue.advanceToNextWorkload();
    }
    EXPECT_EQ(queue.lastWorkloadIndex(), 1u);
    EXPECT_EQ(&queue.currentWorkload(), &queue.workloads[2]);
    std::atomic<bool> advanced = false;
    std::atomic<pid_t> producerId = 0;
    std::thread producer([&] {
        producerId = pid_t(hostos::current_thread_id());
        queue.currentWorkload().workloadId = 3;
        // Slots 0 and 1 are waiting, 2 is being handed over, and the next write slot would be 3,
        // the one kept as finished last. It comes free only when the first workload is done and
        // slot 0 takes over that role.
        queue.advanceToNextWorkload();
        advanced = true;
    });
    // Waits for either outcome, the advance returning or the thread blocking, instead of sleeping
    // for a guessed time. The checks up to the join don't stop the test, because destroying a
    // thread that is still joinable ends the process.
    EXPECT_TRUE(aesk_testing::wait_until(
        [&] { return advanced || (producerId != 0 && aesk_testing::thread_is_waiting(producerId)); }));
    EXPECT_FALSE(advanced) << "the third advance must wait for the first release";
    // Must come before the join: the producer waits for the workload thread, which waits for this
    // mutex.
    held.unlock();
    producer.join();
    EXPECT_TRUE(advanced);
    EXPECT_EQ(&queue.currentWorkload(), &queue.workloads[3]);
    queue.waitForWorkloadId(3);
    EXPECT_EQ(queue.processedWorkloadId(), 3u);
    queue.waitForIdle();

    // A repeat takes the last slot again; the processed id stays.
    queue.repeatLastWorkload();
    queue.waitForIdle();
    EXPECT_EQ(queue.processedWorkloadId(), 3u);
    queue.currentWorkload().workloadId = 4;
    queue.advanceToNextWorkload();
    queue.waitForWorkloadId(4);
    EXPECT_EQ(queue.processedWorkloadId(), 4u);
}

TEST(TarqWorkloadRing, AQueueThatIsNotRunningFreesItsSlotsAtOnce) {
    WorkloadQueue queue;
    // Nine advances go round the four slots twice and one further; at i = 5 the last index is 0
    // again. Without setup there is no thread to release slots, so an advance that waited would
    // hang here.
    for (uint32_t i = 1; i <= 9; ++i) {
        queue.advanceToNextWorkload();
        EXPECT_EQ(queue.lastWorkloadIndex(), (i - 1) % 4);
    }
    // No workload was given the id 100, so on a queue that isn't running both waits have to return
    // at once.
    queue.waitForWorkloadId(100);
    queue.waitForIdle();
}

}  // namespace
