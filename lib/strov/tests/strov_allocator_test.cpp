#include <gtest/gtest.h>

#include "free_range_allocator.h"

using strov::FreeRangeAllocator;

TEST(StrovFreeRangeAllocator, BestFitAndReuse) {
    // A heap of 1024: sets of 3 then 3; after the first is freed, 2 takes
    // index 0 and leaves one free slot at 2.
    FreeRangeAllocator heap(1024);
    EXPECT_EQ(heap.allocate(3), 0u);
    EXPECT_EQ(heap.allocate(3), 3u);
    heap.free(0, 3);
    EXPECT_EQ(heap.allocate(2), 0u);
    EXPECT_EQ(heap.freeSize(), 1024u - 5u);
    EXPECT_EQ(heap.allocate(1), 2u); // best fit: the one-slot hole, not the tail
}

TEST(StrovFreeRangeAllocator, FragmentationFailsLargeRequest) {
    FreeRangeAllocator heap(100);
    std::vector<uint64_t> offsets;
    for (int i = 0; i < 10; i++) {
        offsets.push_back(heap.allocate(10));
    }
    for (int i = 0; i < 10; i += 2) {
        heap.free(offsets[i], 10);
    }
    EXPECT_EQ(heap.freeSize(), 50u);
    EXPECT_EQ(heap.largestFreeRange(), 10u);
    EXPECT_EQ(heap.allocate(20), FreeRangeAllocator::InvalidOffset);
    EXPECT_EQ(heap.allocate(60), FreeRangeAllocator::InvalidOffset);
}

TEST(StrovFreeRangeAllocator, FreeBetweenTwoFreeBlocksMerges) {
    FreeRangeAllocator heap(30);
    const uint64_t a = heap.allocate(10), b = heap.allocate(10), c = heap.allocate(10);
    heap.free(a, 10);
    heap.free(c, 10);
    EXPECT_EQ(heap.freeRangeCount(), 2u);
    heap.free(b, 10);
    EXPECT_EQ(heap.freeRangeCount(), 1u);
    EXPECT_EQ(heap.largestFreeRange(), 30u);
    EXPECT_TRUE(heap.empty());
}

TEST(StrovFreeRangeAllocator, AlignmentKeepsPaddingFree) {
    FreeRangeAllocator memory(4096);
    EXPECT_EQ(memory.allocate(100), 0u);
    const uint64_t aligned = memory.allocate(256, 256);
    EXPECT_EQ(aligned, 256u);
    // The padding between 100 and 256 is still free and usable.
    EXPECT_EQ(memory.allocate(156), 100u);
    EXPECT_EQ(memory.freeSize(), 4096u - 512u);
}

TEST(StrovFreeRangeAllocator, EqualSizesTakenInFreeOrder) {
    FreeRangeAllocator heap(50);
    uint64_t blocks[5];
    for (auto &block : blocks) block = heap.allocate(10);
    heap.free(blocks[3], 10);
    heap.free(blocks[1], 10);
    EXPECT_EQ(heap.allocate(10), blocks[3]);
    EXPECT_EQ(heap.allocate(10), blocks[1]);
}
