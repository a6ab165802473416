#include <gtest/gtest.h>

#include "free_range_allocator.h"
#include "linear_range_allocator.h"
#include "strov/alignment.h"

#include <map>

using strov::FreeRangeAllocator;

// Against the smallest multiple found by stepping: the mask taken for powers
// of two and the division taken for block sides must agree with it.
TEST(StrovAlignment, AlignUpIsTheNextMultiple) {
    for (uint64_t alignment : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 12u, 256u, 512u}) {
        for (uint64_t value : {0u, 1u, 2u, 3u, 5u, 255u, 256u, 257u, 511u, 1000u}) {
            uint64_t expected = value;
            if (alignment > 1) {
                expected = 0;
                while (expected < value) expected += alignment;
            }
            EXPECT_EQ(strov::alignUp(value, alignment), expected) << value << " to " << alignment;
        }
    }
}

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

TEST(StrovLinearRangeAllocator, PlacesInOrderAndGivesBackOnlyAtTheEnds) {
    using strov::LinearRangeAllocator;
    constexpr uint64_t none = LinearRangeAllocator::InvalidOffset;
    struct Step {
        char name;
        bool free;
        uint64_t size, alignment, offset; // for a free, `offset` is unused
    };
    const Step steps[] = {
        {'a', false, 30, 1, 0},   {'b', false, 30, 1, 30}, {'c', false, 30, 1, 60},
        {'x', false, 20, 1, none}, // 90 + 20 runs past the end; the start is held by a
        {'b', true, 30, 0, 0},     // in the middle: kept until its neighbours go
        {'x', false, 20, 1, none}, {'a', true, 30, 0, 0}, // a and the freed b go: the ring starts at c
        {'d', false, 20, 1, 0},    // wraps to the start, in front of c
        {'e', false, 33, 8, 24},   // aligned after d, ends at 57 < 60
        {'x', false, 4, 1, none},  // 57 + 4 would run into c
        {'e', true, 33, 0, 0},     // the newest: given back at once, as a stack
        {'f', false, 40, 1, 20},   {'c', true, 30, 0, 0}, // the oldest goes: the ring ends at 60 no more
        {'g', false, 40, 1, 60},   {'d', true, 20, 0, 0}, {'f', true, 40, 0, 0},
        {'g', true, 40, 0, 0},     // empty: the next range starts at 0 again
        {'h', false, 100, 1, 0},   {'x', false, 1, 1, none},
    };
    LinearRangeAllocator ranges(100);
    std::map<char, uint64_t> offsets;
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << index++ << " " << step.name);
        if (step.free) {
            ranges.free(offsets.at(step.name), step.size);
            continue;
        }
        const uint64_t offset = ranges.allocate(step.size, step.alignment);
        EXPECT_EQ(offset, step.offset);
        if (offset != none) offsets[step.name] = offset;
    }
    EXPECT_EQ(ranges.heldSize(), 100u);
    ranges.free(offsets.at('h'), 100);
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(ranges.largestFreeRange(), 100u);
}
