/*
 * These tests create and end tasks through the fixture and then read records, pages and pool words
 * straight from the game's memory to see where each task's data block came from. A pool page keeps
 * a stack of free block indexes: a create pops one, an end pushes it back, and the pool word names
 * the current page. A page that runs full leaves the list and returns to its front at its first
 * release. Tasks flagged for heap data bypass the pools. The task system must be started before
 * the first create.
 */
#include <gtest/gtest.h>

#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/task_fixture.h"
#include "heap/heap.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using Pools = translated::testing::TaskTest;
using V = std::vector<std::uint32_t>;
using Page = GameTaskDataPage;

// One creation on an empty pool: the flags to create with, the address of the pool word that must
// gain a page, and the block index and block size in bytes expected from it. Either size fills
// 8192 bytes, as 64 blocks of 128 or 32 blocks of 256, so the first index is 63 or 31.
struct FirstBlockCase {
    const char* name;
    std::uint32_t flags;
    std::uint32_t pool;
    std::uint32_t block;
    std::uint32_t size;
};

void PrintTo(const FirstBlockCase& c, std::ostream* os) { *os << c.name; }

class FirstBlocks : public Pools, public ::testing::WithParamInterface<FirstBlockCase> {};

TEST_P(FirstBlocks, AFreshPageHandsOutItsHighestBlockFirst) {
    start_tasks();
    const FirstBlockCase& c = GetParam();
    const std::uint32_t r = record_of(create(3, c.flags));
    const std::uint32_t page = read_u32(c.pool);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(read_u8(r + GameTaskRecord::block_index), c.block);
    EXPECT_EQ(read_u32(r + GameTaskRecord::data), page + Page::blocks + c.block * c.size);
    // The top is compared as a signed byte because -1 stands for a page with no free block. One
    // block taken leaves 62 on a small page and 30 on a large one.
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(page + Page::top)), static_cast<std::int8_t>(c.block - 1));
    EXPECT_EQ(read_u32(page + Page::toward_current), 0u);
    EXPECT_EQ(read_u32(page + Page::away), 0u);
    // Entry k holds k for all 64 entries, even on a page of only 32 large blocks, and taking a
    // block lowers the top without erasing the entry it came from.
    for (std::uint32_t k = 0; k < 64; ++k) EXPECT_EQ(read_u8(page + Page::free_stack + k), k);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstBlocks,
                         ::testing::Values(FirstBlockCase{"small", task_flag_small_data, GameTaskGlobals::small_pool, 63, 128},
                                           FirstBlockCase{"large", 0, GameTaskGlobals::large_pool, 31, 256},
                                           FirstBlockCase{"other_flags_large", 0x32, GameTaskGlobals::large_pool, 31, 256}));

TEST_F(Pools, The33rdLargeBlockOpensASecondPageAndOneReleaseBringsTheFullOneBack) {
    start_tasks();
    V tasks;
    for (int i = 0; i < 32; ++i) tasks.push_back(create(3));
    // The page address is worked back from the first task, which got block 31. The pool word
    // cannot supply it, being 0 once the page is full.
    const std::uint32_t first = read_u32(record_of(tasks[0]) + GameTaskRecord::data) - Page::blocks - 31 * 256;
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), 0u) << "the full page leaves the list";
    EXPECT_EQ(static_cast<std::int8_t>(read_u8(first + Page::top)), -1);
    const std::uint32_t t33 = create(3);
    const std::uint32_t second = read_u32(GameTaskGlobals::large_pool);
    EXPECT_NE(second, first);
    EXPECT_EQ(read_u32(record_of(t33) + GameTaskRecord::data), second + Page::blocks + 31 * 256);
    // Both values are noted while the task still owns its record. Blocks go out from 31 downwards,
    // so tasks[5] holds index 26, and after its end that 26 must be the single entry at the bottom
    // of the free stack.
    const std::uint32_t freed_block = read_u32(record_of(tasks[5]) + GameTaskRecord::data);
    const std::uint32_t freed_index = read_u8(record_of(tasks[5]) + GameTaskRecord::block_index);
    end(tasks[5]);
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), first) << "current again";
    EXPECT_EQ(read_u32(first + Page::away), second);
    EXPECT_EQ(read_u32(second + Page::toward_current), first);
    EXPECT_EQ(read_u8(first + Page::top), 0u);
    EXPECT_EQ(read_u8(first + Page::free_stack), freed_index);
    const std::uint32_t again = create(3);
    EXPECT_EQ(read_u32(record_of(again) + GameTaskRecord::data), freed_block) << "a released block is handed out next";
}

TEST_F(Pools, AReleaseMovesAPageWithMoreFreeBlocksOnePlaceAway) {
    start_tasks();
    V tasks;
    for (int i = 0; i < 64; ++i) tasks.push_back(create(3));  // two full pages
    // Finds a task's page from its data address and block index: with index 30, the page lies
    // Page::blocks + 7680 bytes below the data. The factor 256 makes this valid for large blocks
    // only.
    const auto page_of = [&](std::uint32_t t) {
        const std::uint32_t r = record_of(t);
        return read_u32(r + GameTaskRecord::data) - Page::blocks - read_u8(r + GameTaskRecord::block_index) * 256;
    };
    // The first 32 creations filled p1 and the next 32 filled p2, so tasks 0 and 40 lie on
    // different pages, and both pages start outside the list.
    const std::uint32_t p1 = page_of(tasks[0]), p2 = page_of(tasks[40]);
    end(tasks[1]);   // p1 back as current: top 0
    end(tasks[40]);  // p2 back in front of p1: top 0
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), p2);
    end(tasks[41]);  // p2 top 1 > p1 top 0: p2 moves away
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), p1);
    EXPECT_EQ(read_u32(p1 + Page::away), p2);
    EXPECT_EQ(read_u32(p2 + Page::toward_current), p1);
    EXPECT_EQ(read_u32(p1 + Page::toward_current), 0u);
    EXPECT_EQ(read_u32(p2 + Page::away), 0u);
    // An allocation from p1 leaves it with fewer free blocks than p2: no swap.
    create(3);
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), p2) << "p1 is now full and out of the list";
    EXPECT_EQ(read_u32(p2 + Page::toward_current), 0u);
}

TEST_F(Pools, HeapDataTasksTakeNoBlockAndTheirBlockIsFreedAtTheEnd) {
    start_tasks();
    const auto baseline = translated::testing::heap_use(rdram);
    std::uint32_t own = none;
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) {
        // The block is taken while the create message is handled, so create itself returns with
        // the data word already set.
        if (m == task_msg_create) write_u32(r + GameTaskRecord::data, call_v0(func_800020C0, {0x300, 0}));
        return 1u;
    };
    own = create(3, task_flag_heap_data | 0x3);
    const std::uint32_t r = record_of(own);
    // The low flag bits 0x3 were passed as well, yet neither pool gains a page: the heap-data flag
    // takes precedence over them.
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), 0u);
    EXPECT_EQ(read_u32(GameTaskGlobals::small_pool), 0u);
    EXPECT_NE(read_u32(r + GameTaskRecord::data), 0u);
    EXPECT_EQ(translated::testing::heap_use(rdram).blocks, baseline.blocks + 1);
    end(own);
    EXPECT_EQ(translated::testing::heap_use(rdram), baseline);
    EXPECT_NE(read_u32(r + GameTaskRecord::data), 0u) << "the word and the flags stay";
    EXPECT_EQ(read_u16(r + GameTaskRecord::flags) & 0x7, 0x7u);
    // Without a handler nobody fills the data word, which gives the second case, a heap-data task
    // that ends with the word still 0.
    on_message = nullptr;
    const std::uint32_t bare = create(3, task_flag_heap_data);
    EXPECT_EQ(read_u32(record_of(bare) + GameTaskRecord::data), 0u);
    end(bare);
    EXPECT_EQ(translated::testing::heap_use(rdram), baseline) << "nothing is freed for a word of 0";
}

TEST_F(Pools, ReleaseClearsTheBlockAndTheTwoLowFlagBits) {
    start_tasks();
    const std::uint32_t a = create(3, 0xF3);
    const std::uint32_t r = record_of(a);
    // The release routine is called on the record directly instead of through an end, so the
    // record stays with its task and its fields show this one step alone: 0xF3 becomes 0xF0.
    call_v0(func_80035FE0, {r});
    EXPECT_EQ(read_u32(r + GameTaskRecord::data), 0u);
    EXPECT_EQ(read_u16(r + GameTaskRecord::flags), 0xF0u);
}

TEST_F(Pools, AnEmptyPageStaysUntilTheTeardown) {
    start_heap();
    // The baseline is taken between starting the heap and the two task initialisers, so that it
    // excludes their own allocations and the last comparison can demand an exact match.
    const auto baseline = translated::testing::heap_use(rdram);
    call(func_80035930);
    call(func_80037124);
    const std::uint32_t a = create(3, task_flag_small_data);
    const std::uint32_t page = read_u32(GameTaskGlobals::small_pool);
    const auto with_page = translated::testing::heap_use(rdram);
    end(a);
    EXPECT_EQ(read_u32(GameTaskGlobals::small_pool), page);
    EXPECT_EQ(translated::testing::heap_use(rdram), with_page);
    call(func_800371A8);
    call(func_80036FC8);
    EXPECT_EQ(translated::testing::heap_use(rdram), baseline);
}

TEST_F(Pools, APageTheHeapCannotServeMakesNoTaskAndSaysSoOnce) {
    // Large requests drain the heap quickly, then 16-byte ones use up the remnants until even
    // those are refused. The tables made at the start are already in place, so only a new page can
    // fail.
    start_tasks();
    // Take everything the heap has left.
    while (call_v0(func_800020C0, {0x1000, 0}) != 0) {
    }
    while (call_v0(func_800020C0, {0x10, 0}) != 0) {
    }
    const std::int32_t top = free_record_top();
    const std::size_t free_slots = chain(free_head()).size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(create(3), none);
    EXPECT_EQ(create(3), none);
    // The whole captured text is compared, so a second line from the second create would fail the
    // test. Of the 8268 bytes, 8192 are the blocks themselves.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[aesk] func_80035E1C: the game heap has no block of 8268 bytes\n");
    // A failed create has to return the record and the slots it had taken, or repeated failures
    // would use them up.
    EXPECT_EQ(free_record_top(), top);
    EXPECT_EQ(chain(free_head()).size(), free_slots);
    EXPECT_TRUE(deliveries.empty()) << "a task without its block never hears of itself";
    EXPECT_NE(create(3, task_flag_heap_data), none) << "a task that needs no block is still made";
}

}  // namespace
