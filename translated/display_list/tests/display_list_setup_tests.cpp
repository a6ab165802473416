// The common body of the graphics set-up: the display-list pool, the flags,
// the task's output buffer, the bookkeeping after it, a set-up without
// texture slots, and the small queries of texture memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display_list/display_list.h"
#include "records/display_list.h"
#include "records/frame_cycle.h"
#include "records/graphics_setup.h"
#include "display_list/tests/display_list_setup_support.h"
#include "textures/tests/textures_fixture.h"
#include "vantor/os_routines.h"

using namespace textures_test;

namespace {

// Runs func_80011DB8 on a small fixed configuration and checks what it leaves in RDRAM. The tests
// vary the pool size, the flags or the slot count through set_up, whose result is the routine's
// v0, and then read the free chain, render state, task record and texture tables. Several plant a
// marker beforehand to show what the set-up did or did not write. The later tests use a finished
// set-up as the starting point for the size queries, the tear-down and the texture-load pool.
class CommonSetUp : public display_list_test::CommonSetUpOn<TexturesTest> {
protected:
    std::vector<std::uint32_t> free_chain() const {
        std::vector<std::uint32_t> out;
        // A block's first word links to the next one; the limit of 100 ends the walk if the chain
        // loops.
        for (std::uint32_t b = read_u32(free_blocks); b != 0 && out.size() < 100; b = read_u32(b)) out.push_back(b);
        return out;
    }
};

TEST_F(CommonSetUp, ThePoolGivesWholeBlocksInAddressOrder) {
    for (std::uint32_t extra : {0u, 263u}) {
        SCOPED_TRACE(extra);
        // The marker sits just past the fifth block. With 263 extra bytes it lies inside the pool
        // as given, but one byte short of a sixth 264-byte block, so it must survive.
        write_u32(pool + 5 * 264, 0xDEADBEEF);
        ASSERT_EQ(set_up(5 * 264 + extra), 1u);
        const std::vector<std::uint32_t> chain = free_chain();
        ASSERT_EQ(chain.size(), 5u);
        for (std::uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(chain[i], pool + 264 * i);
            EXPECT_EQ(read_u32(chain[i] + 4), i == 0 ? 0 : pool + 264 * (i - 1));
        }
        EXPECT_EQ(read_u32(pool + 5 * 264), 0xDEADBEEFu) << "the remainder is left alone";
    }
}

TEST_F(CommonSetUp, FlagsTurnTheDepthImageAndTheCopyTablesOff) {
    ASSERT_EQ(set_up(2640, GraphicsSetupFlags::no_depth_image | GraphicsSetupFlags::no_slot_names |
                               GraphicsSetupFlags::no_descriptor_copies),
              1u);
    EXPECT_EQ(read_u32(RenderState::at(RenderState::depth_image)), 0u);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::depth_clear)), 0u);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::colour_clear)), 1u);
    EXPECT_EQ(read_u32(slot_names), 0u);
    EXPECT_EQ(read_u32(slot_descriptor_copies), 0u);
    // A second set-up without flags runs over the first one's results, so the depth image and slot
    // names must be set again, not left at 0.
    ASSERT_EQ(set_up(2640), 1u);
    EXPECT_EQ(read_u32(RenderState::at(RenderState::depth_image)), 0x80660000u);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::depth_clear)), 1u);
    EXPECT_NE(read_u32(slot_names), 0u);
}

TEST_F(CommonSetUp, TheTaskBufferEndAndTheCountersAfterASetUp) {
    // The counters start at values other than those expected afterwards, so a set-up that left
    // them alone would fail.
    write_u32(RenderState::at(RenderState::frame_number), 77);
    write_u32(RenderState::at(RenderState::view_stamp), 9);
    write_u16(BatchState::vertex_load_counter, 5);
    ASSERT_EQ(set_up(2640), 1u);
    EXPECT_EQ(read_u32(gfx_task + TaskRecord::output_buffer), 0x80670000u);
    EXPECT_EQ(read_u32(gfx_task + TaskRecord::output_buffer_end), 0x80670000u + 0x1000 - 16);
    EXPECT_EQ(read_u32(RenderState::at(RenderState::frame_number)), 0u);
    EXPECT_EQ(read_u32(RenderState::at(RenderState::view_stamp)), 1u);
    EXPECT_EQ(read_u16(BatchState::vertex_load_counter), 1u);
    // The expected 254 equals the height of 240 plus the 8 and 6 that set_up passes after it.
    EXPECT_EQ(read_u32(RenderState::at(RenderState::full_frame_height)), 254u);
    EXPECT_EQ(read_u32(RenderState::at(RenderState::texture_memory_end)), texture_first + 0x8000);
    EXPECT_EQ(read_u16(texture_image_count), 12u);
    EXPECT_EQ(read_u16(read_u32(texture_slots) + TextureSlot::flags), TextureSlot::named) << "slot 0";
    set_args({});
    call(func_8001D7E0);
    EXPECT_EQ(v0(), 0x8000u) << "all of texture memory free";
}

TEST_F(CommonSetUp, NoTextureSlotsAnswers0AndSetsUpNothingAfterSlotZero) {
    // The marker stands in for a free list: if it is still there, the answer 0 came before the
    // pool was threaded.
    write_u32(free_blocks, 0x12345678);
    EXPECT_EQ(set_up(2640, 0, 0), 0u);
    EXPECT_EQ(read_u32(free_blocks), 0x12345678u) << "the pool untouched";
}

TEST_F(CommonSetUp, APoolWithoutAWholeBlockStops) {
    // 263 (0x107) is one byte less than a block. The routine ends the process, so it runs in a
    // child, and its output goes to stderr because that is the stream EXPECT_EXIT matches.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_up(263);
        },
        ::testing::ExitedWithCode(1), "func_80011DB8: the display-list pool holds no whole block, bytes 0x00000107");
}

// A heap without room for one of the tables makes the set-up answer 0 with
// one line naming the routine and the size; nothing after that table is set
// up (the pool stays unthreaded). The line is said once per routine and
// process, so each case runs in a child whose status says whether the answer
// and the pool were right.
TEST_F(CommonSetUp, AHeapWithoutRoomForATableAnswers0AndSaysSo) {
    struct Case {
        std::uint32_t heap_bytes;
        std::uint32_t flags;
        const char* message;
    };
    constexpr std::uint32_t no_copies = GraphicsSetupFlags::no_slot_names | GraphicsSetupFlags::no_descriptor_copies;
    // A 16-byte heap fails at the 32-byte request; 128 bytes get past that one and fail at the
    // next size listed. Turning the copy tables off moves the failure to a 72-byte request. The
    // patterns are anchored at both ends, so a second line of output would fail too.
    const Case cases[] = {
        {0x10, 0, "^\\[aesk\\] func_80011DB8: the game heap has no block of 32 bytes\n$"},
        {0x80, 0, "^\\[aesk\\] func_80011DB8: the game heap has no block of 128 bytes\n$"},
        {0x60, no_copies, "^\\[aesk\\] func_80011DB8: the game heap has no block of 72 bytes\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heap_bytes);
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                set_args({0, 0, heap_first, heap_first + c.heap_bytes});
                call(func_80002550);
                write_u32(free_blocks, 0x12345678);
                const bool answered_0 = set_up(2640, c.flags) == 0;
                std::exit(answered_0 && read_u32(free_blocks) == 0x12345678u ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
}

TEST_F(CommonSetUp, TheSizeQueriesAnswerARecordsWidthAndHeightAndZeroPastTheCount) {
    ASSERT_EQ(set_up(2640), 1u);
    const std::uint32_t wide = load_plain("wide", 5, 1);
    ASSERT_EQ(wide, 0u);
    // A second record of its own size, so that the answers name the index.
    Header h;
    h.levels = {place(64)};
    h.name = "narrow";
    h.width = 4;
    h.height = 9;
    h.flags = TexelFormat::rgba_16;
    ASSERT_EQ(load(h), 1u);
    struct Case {
        std::uint32_t index, width, height;
    };
    // The count is 12, so index 12 is the first past the end. The index is cut to 16 bits: 0x10000
    // becomes 0 and answers the first record's 16 by 5.
    const Case cases[] = {{0, 16, 5}, {1, 4, 9}, {12, 0, 0}, {0xFFFF, 0, 0}, {0x10000, 16, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        set_args({c.index});
        call(func_8001DB88);
        EXPECT_EQ(v0(), c.width);
        set_args({c.index});
        call(func_8001DBB0);
        EXPECT_EQ(v0(), c.height);
    }
}

TEST_F(CommonSetUp, TheTearDownGivesBackEveryTableAfterARetrace) {
    struct Case {
        const char* name;
        std::uint32_t flags;
    };
    const Case cases[] = {{"with the slot copies", 0},
                          {"without them", GraphicsSetupFlags::no_slot_names | GraphicsSetupFlags::no_descriptor_copies}};
    // The tear-down waits for one retrace: one event a case is queued.
    set_args({retrace_notify_queue, 0x80182000u, 4});
    call(osCreateMesgQueue_vantor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the tear-down, which would otherwise wait for a retrace that nothing here
        // sends.
        set_args({retrace_notify_queue, 7, 0});
        call(osSendMesg_vantor);
        const translated::testing::HeapUse before = translated::testing::heap_use(rdram);
        ASSERT_EQ(set_up(2640, c.flags), 1u);
        // Shows that the set-up really took heap blocks; without this, the equality after the
        // tear-down could hold with nothing to give back.
        EXPECT_GT(translated::testing::heap_use(rdram).blocks, before.blocks + 4);
        call(func_800126F8);
        EXPECT_EQ(v0(), 1u);
        EXPECT_EQ(translated::testing::heap_use(rdram), before) << "every table of the set-up given back";
        EXPECT_EQ(read_u32(retrace_notify_queue + 0x08), 0u) << "the retrace waited for";
    }
}

TEST_F(CommonSetUp, TheListPoolComesFromTheHeapOrThereIsNone) {
    ASSERT_EQ(set_up(2640), 1u);
    const auto free_entries = [&] {
        std::uint32_t n = 0;
        for (std::uint32_t e = read_u32(load_cache_free); e != 0 && n < 1000; e = read_u32(e)) ++n;
        return n;
    };
    call(func_8001D924);
    EXPECT_EQ(v0(), 1u);
    EXPECT_NE(read_u32(load_cache_pool), 0u);
    EXPECT_EQ(free_entries(), 512u);
    // With the heap spent the pool cannot be had: no entries, no fault.
    for (;;) {
        // Requests of 1024 bytes repeat until one fails. The pool's 512 entries, each with at
        // least two link words, need 4096 bytes or more, so they cannot fit in what remains.
        set_args({1024, 0});
        call(func_800020C0);
        if (v0() == 0) break;
    }
    call(func_8001D924);
    EXPECT_EQ(v0(), 0u);
    // The first call left both words non-zero, so zeros here mean that they were cleared and no
    // stale pool stays reachable.
    EXPECT_EQ(read_u32(load_cache_pool), 0u);
    EXPECT_EQ(read_u32(load_cache_free), 0u);
}

}  // namespace
