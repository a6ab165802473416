#include <gtest/gtest.h>

#include "free_range_allocator.h"
#include "linear_range_allocator.h"
#include "strov/alignment.h"

#include <map>
#include <vector>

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

// A failed allocation's InvalidOffset given back, a double free or a range
// past the span must leave the free space as it was: taken, it would put two
// free ranges over the same units and later hand them out twice.
TEST(StrovFreeRangeAllocator, RangesThatAreNotHeldAreRefused) {
    struct Case {
        const char *what;
        uint64_t offset, size;
    };
    // Held: [0, 40) and [60, 100) of 100; free: [40, 60).
    const Case cases[] = {
        {"a failed allocation's offset", FreeRangeAllocator::InvalidOffset, 4096},
        {"an end that wraps around", FreeRangeAllocator::InvalidOffset - 5, 10},
        {"past the span", 90, 20},
        {"starting at the end", 100, 1},
        {"the free range again", 40, 20},
        {"inside the free range", 45, 5},
        {"over the free range's start", 30, 20},
        {"over the free range's end", 50, 20},
        {"around the free range", 30, 40},
    };
    for (const Case &c : cases) {
        FreeRangeAllocator heap(100);
        ASSERT_EQ(heap.allocate(40), 0u);
        ASSERT_EQ(heap.allocate(20), 40u);
        ASSERT_EQ(heap.allocate(40), 60u);
        ASSERT_TRUE(heap.free(40, 20));
        EXPECT_FALSE(heap.free(c.offset, c.size)) << c.what;
        EXPECT_EQ(heap.freeSize(), 20u) << c.what;
        EXPECT_EQ(heap.freeRangeCount(), 1u) << c.what;
        EXPECT_EQ(heap.largestFreeRange(), 20u) << c.what;
        // Every unit is handed out once: the held ones come back whole.
        EXPECT_EQ(heap.allocate(21), FreeRangeAllocator::InvalidOffset) << c.what;
        EXPECT_TRUE(heap.free(0, 40)) << c.what;
        EXPECT_TRUE(heap.free(60, 40)) << c.what;
        EXPECT_TRUE(heap.empty()) << c.what;
        EXPECT_EQ(heap.freeRangeCount(), 1u) << c.what;
    }
}

// The churn of the allocator benchmark (texture-like sizes in 256 MiB, a
// random slot freed and refilled) runs its allocator full after about 1.4
// million steps; a slot whose allocation failed was then freed with
// InvalidOffset, which crashed later runs.
TEST(StrovFreeRangeAllocator, ChurnPastAFailedAllocationKeepsTheBooks) {
    FreeRangeAllocator heap(1u << 20);
    uint64_t state = 1;
    auto draw = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    std::vector<std::pair<uint64_t, uint64_t>> live(64);
    uint64_t failures = 0;
    uint64_t held = 0;
    for (auto &slot : live) {
        slot = {FreeRangeAllocator::InvalidOffset, 0};
    }
    for (int step = 0; step < 20000; step++) {
        auto &slot = live[draw() % live.size()];
        const bool wasHeld = slot.first != FreeRangeAllocator::InvalidOffset;
        // Freeing a failed slot as the benchmark did must be refused.
        EXPECT_EQ(heap.free(slot.first, slot.second), wasHeld || slot.second == 0);
        if (wasHeld) held -= slot.second;
        const uint64_t size = 256 + (draw() % 64) * 1024;
        slot = {heap.allocate(size, 256), size};
        if (slot.first == FreeRangeAllocator::InvalidOffset) {
            failures++;
        } else {
            held += size;
        }
        ASSERT_EQ(heap.freeSize(), heap.capacity() - held) << "step " << step;
    }
    EXPECT_GT(failures, 0u); // the case the benchmark met
    for (auto &slot : live) {
        if (slot.first != FreeRangeAllocator::InvalidOffset) heap.free(slot.first, slot.second);
    }
    EXPECT_TRUE(heap.empty());
    EXPECT_EQ(heap.freeRangeCount(), 1u);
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
