/*
 * Drives the heap routines as game code would, with arguments in registers and results in v0, and
 * then judges them by the block headers left in RDRAM. A fixture builds a small heap with init,
 * takes and frees blocks through alloc and release, and reads the list back with its own walk, so
 * the checks do not lean on the heap's own list walking. The list heads, the boot configuration
 * and the one-token lock all live in RDRAM, so init has to run before a test allocates. Later
 * tests alter headers directly, or compare runs on fresh threads, to check the searches that
 * remember earlier walks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "heap/tests/heap_test_support.h"
#include "heap/heap.h"
#include "records/framebuffer_ring.h"
#include "records/render_state.h"
#include "retrace/retrace.h"
#include "halden/sections.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

using namespace translated::heap;

// The default heap spans 0x10000 bytes, and one header at each end leaves a first free body of
// 0xFFE0.
constexpr std::uint32_t arena_start = 0x80200000u;
constexpr std::uint32_t arena_end = 0x80210000u;
constexpr std::uint32_t boot_config = BootConfig::address;
// The range array lies below every arena used here, so writing block headers cannot overwrite
// ranges still to be read.
constexpr std::uint32_t ranges_at = 0x80180000u;

// A copy of one header as read at that moment. It does not follow later changes, so tests read the
// block again after each call.
struct Block {
    std::uint32_t header;
    std::uint16_t flags;
    std::uint16_t tag;
    std::uint32_t size;
};

// Lies above both the main heap and the second arena at 0x80300000, so the three lists never
// overlap.
constexpr std::uint32_t framebuffer = 0x80380000u;
constexpr std::uint32_t framebuffer_size = 0x2000u;

// Holds the helpers shared by the tests. Heap routines speak of body addresses while block() and
// walk() take header addresses, which are 16 lower, hence the many "- 16" terms below.
class GameHeapTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        // The helpers read the lock's token count from RDRAM right after each call, so this
        // thread's sends must have landed there by then.
        heap_test::use_game_side_queues();
        // The routines that read boot flags go through this pointer and end the process if it
        // leads outside RDRAM.
        write_u32(boot_config_pointer, boot_config);
    }

    // Ranges are a flat list of start and size words, two per range, so six words give a count of
    // 3. Calling it again in one test writes a fresh first header and end marker and clears the
    // second and third heads.
    void init(std::uint32_t start = arena_start, std::uint32_t end = arena_end,
              std::initializer_list<std::uint32_t> ranges = {}) {
        write_words(ranges_at, ranges);
        set_args({static_cast<std::uint32_t>(ranges.size() / 2), ranges_at, start, end});
        call(func_80002550);
    }

    // Returns the body address, or 0 when nothing fits. The token check runs in both cases, so a
    // failed search that kept the lock would show up here.
    std::uint32_t alloc(std::uint32_t size, std::uint32_t option = 0) {
        set_args({size, option});
        call(func_800020C0);
        EXPECT_EQ(lock_tokens(), 1u) << "the lock is given back";
        return v0();
    }

    // The token must also be back when the address matches no block, since the routine takes the
    // lock before it searches.
    void release(std::uint32_t body) {
        set_args({body});
        call(func_8000227C);
        EXPECT_EQ(lock_tokens(), 1u) << "the lock is given back";
    }

    // One message in the queue means the lock is free; zero means it is held.
    std::uint32_t lock_tokens() const { return read_u32(heap_lock_queue + heap_test::queue_valid); }

    Block block(std::uint32_t header) const {
        return {header, read_u16(header + HeapBlock::flags), read_u16(header + HeapBlock::tag),
                read_u32(header + HeapBlock::size)};
    }

    // The list from its head to the end marker (included).
    std::vector<Block> walk(std::uint32_t head) const {
        std::vector<Block> blocks;
        // The next header lies 16 bytes of header plus the body size further on, so a body of 0
        // still moves the walk up by 16.
        for (std::uint32_t b = head;; b += 16 + read_u32(b + HeapBlock::size)) {
            blocks.push_back(block(b));
            if (blocks.back().flags & flag_end) return blocks;
            // Stops a looping list from hanging the test. ADD_FAILURE is used because the ASSERT
            // macros cannot return from a function that yields a value.
            if (blocks.size() > 100000) {
                ADD_FAILURE() << "no end marker";
                return blocks;
            }
        }
    }

    // The list reaches its end marker at end - 16 and its blocks tile [start, end).
    void expect_tiles(std::uint32_t start, std::uint32_t end) const {
        // Each block begins where the one before ends, so landing exactly on the marker at end -
        // 16 shows there is no gap or overlap. A failed ASSERT leaves only this helper, not the
        // calling test.
        auto blocks = walk(start);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.back().header, end - 16);
        EXPECT_EQ(blocks.back().size, 0u);
    }

    // The frame code's own routines answer: the ring's first free slot holds
    // the framebuffer, and a 64 x 32 screen at 32 bits is its size.
    void use_frame_codes_framebuffer() {
        vantor::bind_function_address(free_framebuffer_routine, func_80016C20);
        vantor::bind_function_address(framebuffer_size_routine, func_80016BD8);
        write_u8(FramebufferRing::at(FramebufferRing::slot_count), 3);
        write_u32(FramebufferRing::at(FramebufferRing::framebuffers), framebuffer);
        // With every slot free, the search settles on the first one, which is the only slot given
        // an address here.
        for (std::uint32_t slot = 0; slot < FramebufferRing::slots; ++slot) {
            write_u8(FramebufferRing::at(FramebufferRing::states) + slot, slot_free);
        }
        write_u32(RenderState::address + RenderState::width, 64);
        write_u32(RenderState::address + RenderState::height, 32);
        write_u16(RenderState::address + RenderState::bits_per_pixel, 32);
        static_assert(64 * 32 * 4 == framebuffer_size);
    }
};

TEST_F(GameHeapTest, InitialisationMakesOneFreeBlockAndTheEndMarker) {
    init();
    auto blocks = walk(arena_start);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].flags, flag_free);
    // The 32 bytes are the free block's own header and the end marker's.
    EXPECT_EQ(blocks[0].size, arena_end - arena_start - 32);
    EXPECT_EQ(blocks[1].header, arena_end - 16);
    EXPECT_EQ(blocks[1].flags, flag_end);
    EXPECT_EQ(read_u32(heap_main_head), arena_start);
    EXPECT_EQ(read_u32(heap_start_word), arena_start);
    EXPECT_EQ(read_u32(heap_end_word), arena_end);
    EXPECT_EQ(read_u32(heap_second_head), 0u);
    EXPECT_EQ(read_u32(heap_third_head), 0u);
    EXPECT_EQ(lock_tokens(), 1u);
    EXPECT_EQ(read_u32(heap_lock_queue + heap_test::queue_buffer), heap_lock_buffer);
}

TEST_F(GameHeapTest, RequestsRoundUpAndSplitOnlyWithRoomForAHeaderAndSixteen) {
    // A heap whose only free block has a 48-byte body.
    struct Case {
        std::uint32_t request;
        std::uint32_t body;       // 0: nothing fits
        std::uint32_t rest_size;  // 0: not split
    };
    // Request 1 rounds to 16 and leaves 32 bytes, just enough to split into a header and a 16-byte
    // body. Request 17 rounds to 32 and leaves only 16, so the block is handed out whole at 48.
    // Request 49 rounds to 64 and does not fit.
    const Case cases[] = {{1, 16, 16}, {16, 16, 16}, {17, 48, 0}, {32, 48, 0}, {33, 48, 0}, {48, 48, 0}, {49, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        init(arena_start, arena_start + 16 + 48 + 16);
        std::uint32_t body = alloc(c.request, 0x1200);
        if (c.body == 0) {
            EXPECT_EQ(body, 0u);
            EXPECT_EQ(block(arena_start).flags, flag_free);
            continue;
        }
        ASSERT_EQ(body, arena_start + 16);
        Block b = block(arena_start);
        EXPECT_EQ(b.flags, flag_used);
        EXPECT_EQ(b.tag, 0x1200);
        EXPECT_EQ(b.size, c.body);
        auto blocks = walk(arena_start);
        if (c.rest_size != 0) {
            ASSERT_EQ(blocks.size(), 3u);
            EXPECT_EQ(blocks[1].flags, flag_free);
            EXPECT_EQ(blocks[1].size, c.rest_size);
        } else {
            EXPECT_EQ(blocks.size(), 2u);
        }
    }
}

TEST_F(GameHeapTest, SizeZeroReturnsZeroWithoutTakingTheLock) {
    init();
    write_u32(heap_lock_queue + heap_test::queue_valid, 0);  // as if another thread held it
    // Calls the routine directly because alloc() expects one token afterwards, while this test
    // needs to find the count still at 0.
    set_args({0, 0});
    call(func_800020C0);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(lock_tokens(), 0u) << "no token given back, so none was taken";
}

TEST_F(GameHeapTest, FreeBetweenTwoFreeNeighboursLeavesOneBlock) {
    init();
    // d stays in use, which keeps c from merging with the free tail and fixes where the merged
    // block must end.
    std::uint32_t a = alloc(32), b = alloc(64), c = alloc(48), d = alloc(16);
    release(a);
    release(c);
    // Freeing b first absorbs c, giving 64 + 16 + 48 = 128, and then a absorbs that, giving 32 +
    // 16 + 128 = 176. The two swallowed headers are the extra 32 in the expected size.
    release(b);
    Block merged = block(a - 16);
    EXPECT_EQ(merged.flags, flag_free);
    EXPECT_EQ(merged.size, 32u + 64 + 48 + 32);
    EXPECT_EQ(merged.header + 16 + merged.size, d - 16) << "the merged block ends at d";
    expect_tiles(arena_start, arena_end);
}

TEST_F(GameHeapTest, FreeingAnUnknownAddressOrTwiceChangesNothing) {
    init();
    std::uint32_t a = alloc(32);
    // A used block after a keeps the first free from merging with the tail.
    alloc(32);
    release(a);
    auto before = read_bytes(arena_start, 0x100);
    // The second free finds the header but not the used flag. The next two addresses match no
    // header, so the walk runs to the end marker and writes nothing.
    release(a);
    release(a + 8);
    release(arena_end + 0x100);
    EXPECT_EQ(read_bytes(arena_start, 0x100), before);
}

TEST_F(GameHeapTest, LastFitTakesTheHighestFittingBlockUnlessKeptOnReset) {
    init(arena_start, arena_start + 0x400);
    std::uint32_t hole1 = alloc(64), keep1 = alloc(16), hole2 = alloc(64), keep2 = alloc(16);
    // Takes the tail exactly, 768 bytes, so that the two 64-byte holes are the only places left
    // that can fit a request.
    std::uint32_t rest = alloc(0x400 - 32 - 4 * 16 - 64 - 16 - 64 - 16);  // the tail
    ASSERT_NE(rest, 0u);
    (void)keep1;
    (void)keep2;
    release(hole1);
    release(hole2);
    EXPECT_EQ(alloc(48, option_last_fit), hole2);
    // The keep bit cancels last fit, so the search stops at the first hole. All low 16 bits of the
    // option word still go into the tag.
    EXPECT_EQ(alloc(48, option_last_fit | option_keep_on_reset), hole1);
    EXPECT_EQ(block(hole1 - 16).tag, option_last_fit | option_keep_on_reset);
}

TEST_F(GameHeapTest, SecondArenaIsSearchedAfterTheMainListOrFirstOnRequest) {
    init(arena_start, arena_start + 0x100);
    EXPECT_EQ(alloc(16, option_second_first), arena_start + 16) << "no second arena: the main list";
    constexpr std::uint32_t second = 0x80300000u;
    set_args({second, 0x200});
    call(func_80002AC8);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(heap_second_head), second);
    expect_tiles(second, second + 0x200);
    EXPECT_EQ(alloc(16, option_second_first), second + 16);
    std::uint32_t from_main = alloc(16);
    EXPECT_LT(from_main, arena_start + 0x100);
    // The main list has 160 free bytes left after two 16-byte blocks, so 256 must come from the
    // second arena, behind its block at second + 16.
    EXPECT_EQ(alloc(0x100), second + 48) << "a request the main list cannot hold";
    release(second + 16);
    EXPECT_EQ(block(second).flags, flag_free);

    // A size of 0 only clears the head word; the headers in the old arena stay as they were but
    // are no longer searched.
    set_args({second, 0});
    call(func_80002AC8);
    EXPECT_EQ(read_u32(heap_second_head), 0u);
}

TEST_F(GameHeapTest, ReservedRangesBecomeFixedBlocksThatFreeDoesNotRelease) {
    // Sizes 0x40 and 0x28 (rounded to 0x30), and a range just past the second.
    init(arena_start, arena_end, {arena_start + 0x1010, 0x40, arena_start + 0x2010, 0x28, arena_start + 0x2060, 0x50});
    Block first = block(arena_start + 0x1000);
    // The fixed header sits 16 bytes below the range's start, so the range itself is exactly the
    // block's body.
    EXPECT_EQ(first.flags, flag_used | flag_fixed);
    EXPECT_EQ(first.size, 0x40u);
    EXPECT_EQ(block(arena_start).size, 0x1000u - 16) << "the free block before keeps its part";
    EXPECT_EQ(block(arena_start + 0x1050).flags, flag_free);
    EXPECT_EQ(block(arena_start + 0x2000).size, 0x30u);
    EXPECT_EQ(block(arena_start + 0x2040).size, 0u) << "a free block of zero body between the second and third";
    expect_tiles(arena_start, arena_end);

    // The block is found and is marked used, but the fixed flag makes the free leave it alone.
    release(arena_start + 0x1010);
    EXPECT_EQ(block(arena_start + 0x1000).flags, flag_used | flag_fixed);
}

TEST_F(GameHeapTest, SlackOfAtMost32BytesIsAbsorbedByTheFixedBlock) {
    // The size 0x88 rounds up to 0x90. The 16 bytes left over are within the 32-byte limit, so no
    // free block is cut from them.
    init(arena_start, arena_start + 0x100, {arena_start + 0x50, 0x88});
    // The fixed block at 0x40 runs to the end marker at 0xF0: 0xA0 of body for a 0x90 range.
    EXPECT_EQ(block(arena_start + 0x40).size, 0xA0u);
    expect_tiles(arena_start, arena_start + 0x100);
}

TEST_F(GameHeapTest, ResetFreesAllButKeptBlocksAndMovesTheEnd) {
    init(arena_start, arena_end, {arena_start + 0x1010, 0x40});
    std::uint32_t a = alloc(32);
    std::uint32_t kept = alloc(32, option_keep_on_reset);
    std::uint32_t b = alloc(32);
    ASSERT_LT(b, arena_start + 0x1000);
    constexpr std::uint32_t new_end = arena_end + 0x1000;
    // With a count of 0 no range is reserved again, so the old fixed block is released for good
    // instead of being set up anew.
    write_words(ranges_at, {});
    set_args({0, ranges_at, arena_start, new_end});
    call(func_80002708);
    EXPECT_EQ(lock_tokens(), 1u);
    EXPECT_EQ(read_u32(heap_end_word), new_end);
    auto blocks = walk(arena_start);
    // Block a cannot merge because the kept block follows it. Freeing b joins the free space after
    // it, and freeing the fixed block joins both sides, which leaves free, kept, free and the end
    // marker.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].header, a - 16);
    EXPECT_EQ(blocks[0].flags, flag_free);
    EXPECT_EQ(blocks[1].header, kept - 16);
    EXPECT_EQ(blocks[1].flags, flag_used);
    EXPECT_EQ(blocks[2].flags, flag_free) << "b, the fixed block and the tail are one";
    EXPECT_EQ(blocks[3].header, new_end - 16);
}

TEST_F(GameHeapTest, ThirdArenaIsRefusedByTheBootFlag) {
    init();
    write_u32(boot_config + BootConfig::flags, BootConfig::flag_single_framebuffer);
    // The main list has ample room, but a request for the third arena searches no other list, so a
    // missing arena means 0.
    EXPECT_EQ(alloc(16, option_third_arena), 0u);
    EXPECT_EQ(read_u32(heap_third_head), 0u);
}

TEST_F(GameHeapTest, ThirdArenaIsAFramebufferMadeOnDemand) {
    use_frame_codes_framebuffer();
    init();
    write_u32(boot_config + BootConfig::flags, BootConfig::flag_no_depth_buffer);
    std::uint32_t body = alloc(64, option_third_arena);
    EXPECT_EQ(body, framebuffer + 16);
    EXPECT_EQ(read_u32(heap_third_head), framebuffer);
    expect_tiles(framebuffer, framebuffer + framebuffer_size);
    EXPECT_EQ(lock_tokens(), 1u);
    release(body);
    EXPECT_EQ(block(framebuffer).flags, flag_free);
    // The arena is built only while its head is 0, so it must be forgotten before the changed
    // flags can take effect.
    call(func_80002D40);
    EXPECT_EQ(read_u32(heap_third_head), 0u);

    // Without the whole-framebuffer flag the memory above it, up to the plan's
    // heap end, joins the arena as a reserved range.
    write_u32(boot_config + BootConfig::flags, 0);
    // Puts the plan's end 0x1000 bytes above the framebuffer, which makes the reserved range
    // 0x1000 long. A plan end level with the framebuffer's end would give an empty range and a
    // plain arena.
    write_u32(MemoryPlanTable::depth_buffer, framebuffer + framebuffer_size + 0x1000);
    alloc(64, option_third_arena);
    Block fixed = block(framebuffer + framebuffer_size - 16);
    EXPECT_EQ(fixed.flags, flag_used | flag_fixed);
    // The arena ends one framebuffer size past the plan's end: 0x2000 + 0x1000 + 0x2000 = 0x5000
    // bytes.
    expect_tiles(framebuffer, framebuffer + 2 * framebuffer_size + 0x1000);
}

// The test programs' heap probe counts what every list serves, so that a
// routine whose blocks come from the second or the third arena is seen to
// give them back too.
TEST_F(GameHeapTest, TheHeapProbeCountsTheBlocksOfEveryList) {
    use_frame_codes_framebuffer();
    init(arena_start, arena_start + 0x100);
    write_u32(boot_config + BootConfig::flags, BootConfig::flag_no_depth_buffer);
    constexpr std::uint32_t second = 0x80300000u;
    set_args({second, 0x200});
    call(func_80002AC8);
    using translated::testing::HeapUse;
    EXPECT_EQ(translated::testing::heap_use(rdram), (HeapUse{0, 0}));
    const std::uint32_t from_second = alloc(16, option_second_first);
    ASSERT_GE(from_second, second);
    EXPECT_EQ(translated::testing::heap_use(rdram), (HeapUse{1, 16}));
    const std::uint32_t from_third = alloc(32, option_third_arena);
    ASSERT_EQ(from_third, framebuffer + 16);
    EXPECT_EQ(translated::testing::heap_use(rdram), (HeapUse{2, 48}));
    const std::uint32_t from_main = alloc(48);
    ASSERT_LT(from_main, arena_start + 0x100);
    // The total counts bodies and not headers: 16 + 32 + 48 = 96. Requests that are multiples of
    // 16 and leave enough to split get bodies of exactly the size asked.
    EXPECT_EQ(translated::testing::heap_use(rdram), (HeapUse{3, 96}));
    for (std::uint32_t body : {from_second, from_third, from_main}) release(body);
    EXPECT_EQ(translated::testing::heap_use(rdram), (HeapUse{0, 0}));
}

TEST_F(GameHeapTest, LargestFreeBlockAndMemorySize) {
    call(func_80002A48);
    EXPECT_EQ(v0(), 0u) << "no heap yet";
    init(arena_start, arena_start + 0x400);
    std::uint32_t a = alloc(0x100);
    alloc(0x10);
    release(a);
    call(func_80002A48);
    // The tail of 688 bytes beats the freed hole of 256, so the expected value is the whole heap
    // less its headers and both earlier bodies.
    EXPECT_EQ(v0(), 0x400u - 32 - 0x100 - 16 - 0x10 - 16);
    set_args({0x80300000u, 0x1000});
    call(func_80002AC8);
    call(func_80002A48);
    EXPECT_EQ(v0(), 0x1000u - 32);

    write_u32(memory_size_word, 0x800000);
    call(func_80002B44);
    EXPECT_EQ(v0(), 0x800000u);
    // The flag wins over the memory size word, which still holds 0x800000 at this point.
    write_u32(boot_config + BootConfig::flags, BootConfig::flag_4mib);
    call(func_80002B44);
    EXPECT_EQ(v0(), 0x400000u);
}

TEST_F(GameHeapTest, ABrokenListStopsWithTheRoutineAndTheBlock) {
    init(arena_start, arena_start + 0x100);
    // A used block whose next header would be itself again.
    write_u16(arena_start + HeapBlock::flags, flag_used);
    // Adding the 16-byte header to this size wraps to 0 in 32 bits, so the next block would be
    // this one. The walk refuses any step that does not move up.
    write_u32(arena_start + HeapBlock::size, 0xFFFFFFF0u);
    // The routine prints its message to stdout, while a death test matches stderr, hence the
    // redirection. The statement runs in a child process, so the exit does not end the test run.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            alloc(16);
        },
        ::testing::ExitedWithCode(1), "func_800020C0: game heap block at 0x80200000");
}

// The searches remember the blocks they walked. A list changed since by
// anything but the heap's own routines is still searched as RDRAM holds it.
TEST_F(GameHeapTest, ASearchSeesTheListAsRdramHoldsItWhoeverChangedIt) {
    struct Case {
        const char* change;
        std::uint32_t block;   // of the 40 taken: written free or grown
        bool grown;            // over its neighbour, whose header is marked free
        bool taken;            // that block is then taken, else the block after the last
    };
    // In the second case block 5 grows to 144 bytes and covers block 6. The walk must then go from
    // 5 straight to 7, and block 6's free header, though still in RDRAM, must not be offered.
    const Case cases[] = {
        {"a used block marked free", 10, false, true},
        {"a used block grown over its neighbour's free header", 5, true, false},
    };
    for (const Case& c : cases) {
        init();
        std::vector<std::uint32_t> bodies;
        // Every allocation walks past all the blocks taken before it, which fills this thread's
        // memory of the list before the test alters it.
        for (int i = 0; i < 40; ++i) bodies.push_back(alloc(64));
        const std::uint32_t last = alloc(64);
        ASSERT_NE(last, 0u);
        const std::uint32_t header = bodies[c.block] - 16;
        if (c.grown) {
            write_u16(bodies[c.block + 1] - 16 + HeapBlock::flags, flag_free);
            write_u32(header + HeapBlock::size, 64 + 16 + 64);
        } else {
            write_u16(header + HeapBlock::flags, flag_free);
        }
        // Blocks of 64 lie 80 bytes apart, so last + 80 is the body cut from the tail.
        EXPECT_EQ(alloc(64), c.taken ? bodies[c.block] : last + 64 + 16) << c.change;
    }
}

TEST_F(GameHeapTest, AListBrokenAfterItsSearchesStillStopsWithTheBlock) {
    init();
    std::vector<std::uint32_t> bodies;
    for (int i = 0; i < 40; ++i) bodies.push_back(alloc(64));
    ASSERT_NE(alloc(64), 0u);
    // Block 20's next header lies above the RDRAM window.
    const std::uint32_t header = bodies[20] - 16;
    // This step does move up, from 0x80200640 to 0xA0200650, so it is the RDRAM bounds check that
    // must stop it.
    write_u32(header + HeapBlock::size, 0x20000000u);
    char expected[80];
    std::snprintf(expected, sizeof expected, "func_800020C0: game heap block at 0x%08X lies outside RDRAM",
                  header + 16 + 0x20000000u);
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            alloc(16);
        },
        ::testing::ExitedWithCode(1), expected);
}

// Each host thread remembers its own walks: a routine run on a new thread
// walks every list from nothing, as a walk that reads every header does.
TEST_F(GameHeapTest, RememberedSearchesAgreeWithSearchesFromNothingOnAFragmentedHeap) {
    struct Step {
        bool take;
        std::uint32_t size, option;
        std::size_t which;  // of the live blocks, for a free
    };
    // The steps are drawn once, from a fixed seed, so both runs replay the same sequence.
    std::mt19937 rng(23);
    std::vector<Step> steps;
    std::size_t live = 0;
    for (int i = 0; i < 300; ++i) {
        const bool take = live == 0 || rng() % 3 != 0;
        // The index is drawn only when blocks are live, since a remainder by 0 is undefined. Steps
        // that take a block ignore it.
        steps.push_back({take, 1 + static_cast<std::uint32_t>(rng() % 500), rng() % 4 == 0 ? option_last_fit : 0u,
                         live == 0 ? 0 : rng() % live});
        live += take ? 1 : -1;
    }
    // The argument decides which thread each heap call runs on; everything else is the same in
    // both runs.
    auto run = [&](const std::function<void(std::function<void()>)>& on) {
        // A split leaves the old bytes in the new header's tag: both runs start from the same.
        for (std::uint32_t a = arena_start; a < arena_end; a += 4) write_u32(a, 0);
        init(arena_start, arena_end, {arena_start + 0x4010, 0x100});
        std::vector<std::uint32_t> bodies;
        std::vector<std::vector<std::uint32_t>> seen;
        for (const Step& s : steps) {
            std::uint32_t got = 0;
            if (s.take) {
                on([&] { got = alloc(s.size, s.option); });
                // A failed allocation is stored too, as 0, so that positions agree with the live
                // count used to draw the steps. Freeing 0 later does nothing.
                bodies.push_back(got);
            } else {
                const std::uint32_t body = bodies[s.which];
                on([&] { release(body); });
                bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(s.which));
            }
            // The record of a step is the result, four words for each block in the list, and the
            // largest free size, so any difference in the list shows at the step where it arose.
            std::vector<std::uint32_t> words{got};
            for (const Block& b : walk(arena_start)) words.insert(words.end(), {b.header, b.flags, b.tag, b.size});
            on([&] { call(func_80002A48); });
            words.push_back(v0());
            seen.push_back(words);
        }
        return seen;
    };
    const auto remembered = run([](const std::function<void()>& f) { f(); });
    const auto from_nothing = run([](const std::function<void()>& f) {
        // The remembered blocks are thread-local, so a new thread for each call starts with none.
        // The game-side mark must be set again on each, as it applies to the calling thread.
        std::thread fresh([&] {
            heap_test::use_game_side_queues();
            f();
        });
        fresh.join();
    });
    ASSERT_EQ(remembered.size(), from_nothing.size());
    for (std::size_t i = 0; i < remembered.size(); ++i) ASSERT_EQ(remembered[i], from_nothing[i]) << "step " << i;
}

TEST_F(GameHeapTest, RandomAllocationAndFreeKeepTheListWhole) {
    init(arena_start, arena_end, {arena_start + 0x4010, 0x100});
    std::mt19937 rng(7);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> live;  // body, size asked
    for (int round = 0; round < 600; ++round) {
        bool do_alloc = live.empty() || rng() % 3 != 0;
        if (do_alloc) {
            std::uint32_t size = 1 + rng() % 700;
            std::uint32_t option = (rng() % 4 == 0) ? option_last_fit : 0;
            std::uint32_t body = alloc(size, option);
            // Only blocks that were really handed out are tracked, as a full heap returns 0.
            if (body != 0) live.push_back({body, size});
        } else {
            std::size_t i = rng() % live.size();
            release(live[i].first);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        auto blocks = walk(arena_start);
        ASSERT_EQ(blocks.back().header, arena_end - 16) << "round " << round;
        for (std::size_t j = 0; j + 1 < blocks.size(); ++j) {
            bool free_pair = (blocks[j].flags == flag_free) && (blocks[j + 1].flags == flag_free);
            // A free merges with a free block on either side, so two plain free blocks in a row
            // after it would mean a missed merge.
            if (!do_alloc) {
                ASSERT_FALSE(free_pair) << "adjacent free blocks after a free, round " << round;
            }
        }
        for (auto [body, size] : live) {
            Block b = block(body - 16);
            ASSERT_EQ(b.flags, flag_used);
            // A body may exceed the request through rounding and through a remainder under 32
            // bytes that was not split off: a request of 17 can hold a body of 48.
            ASSERT_GE(b.size, size);
        }
    }
}

}  // namespace
