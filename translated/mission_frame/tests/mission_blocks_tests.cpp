// The mission's data-file table is emptied at set-up without freeing (the
// blocks of an earlier run are gone with its heap) and its blocks returned
// at tear-down, both with the animation slots cleared; the effect set's end
// ends every task it lists, once, and an index past its one set stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/mission_bench.h"
#include "heap/heap.h"
#include "mission_frame/mission_frame.h"
#include "records/animation.h"
#include "records/craft_effect_set.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"

namespace {

using namespace translated::records;
using translated::testing::heap_use;
using translated::testing::HeapUse;
using translated::testing::MissionTest;

// Fixture for the data-file table tests: it dirties the animation slots before a call and reads
// them back after it, so a slot that was free all along cannot pass for one that was cleared.
class Blocks : public MissionTest {
protected:
    // Slot handles count from 1, so the loop runs to count inclusive. Filling whole slots with
    // 0x5A also makes each in_use byte nonzero.
    void fill_slots() {
        for (std::uint32_t h = 1; h <= AnimSlot::count; ++h) {
            for (std::uint32_t b = 0; b < AnimSlot::size; ++b) write_u8(AnimSlot::at(h) + b, 0x5A);
        }
    }
    bool slots_free() const {
        for (std::uint32_t h = 1; h <= AnimSlot::count; ++h) {
            if (read_u8(AnimSlot::at(h) + AnimSlot::in_use) != 0) return false;
        }
        return true;
    }
};

TEST_F(Blocks, TheSetUpEmptiesTheTableWithoutFreeing) {
    const HeapUse before = heap_use(rdram);
    fill_slots();
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
        // These values were not obtained from the heap. They are nonzero, so clearing them shows,
        // and the heap use compared at the end must not change.
        write_u32(DataFileCache::at(i) + DataFileCache::data, 0x80123450u + i);
        write_u8(DataFileCache::at(i) + DataFileCache::name, 'a');
    }
    call_game(ovl0_func_800EBAEC);
    EXPECT_EQ(v0(), 1u);
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
        EXPECT_EQ(read_u32(DataFileCache::at(i) + DataFileCache::data), 0u) << i;
        EXPECT_EQ(read_u8(DataFileCache::at(i) + DataFileCache::name), 'a') << "the name is left";
    }
    EXPECT_TRUE(slots_free());
    EXPECT_EQ(heap_use(rdram), before);
}

TEST_F(Blocks, TheTearDownReturnsEveryBlock) {
    const HeapUse before = heap_use(rdram);
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
        std::uint32_t block = 0;
        // Entries 1, 4, 7 and so on keep a zero pointer, so the tear-down meets empty entries
        // between filled ones. Sizes differ by entry: 64 bytes for entry 0, 96 for entry 2.
        if (i % 3 != 1) {
            block = call_v0(func_800020C0, {64 + 16 * i, 0});
            ASSERT_NE(block, 0u);
        }
        write_u32(DataFileCache::at(i) + DataFileCache::data, block);
    }
    // Without this check the equality after the tear-down could hold simply because nothing had
    // been allocated.
    ASSERT_NE(heap_use(rdram), before);
    fill_slots();
    call_game(ovl0_func_800EBB2C);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(heap_use(rdram), before);
    for (std::uint32_t i = 0; i < DataFileCache::count; ++i) EXPECT_EQ(read_u32(DataFileCache::at(i) + DataFileCache::data), 0u);
    EXPECT_TRUE(slots_free());
    call_game(ovl0_func_800EBB2C);
    EXPECT_EQ(heap_use(rdram), before) << "a second tear-down frees nothing";
}

class EffectSetEnd : public MissionTest {
protected:
    // The two handle lists lie 0x20 bytes apart, room for 16 halfword handles each; the tests
    // write four at most.
    static constexpr std::uint32_t descriptor = 0x80600000u, first = 0x80600010u, second = 0x80600030u;
    void SetUp() override {
        MissionTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // tested for here before records are written.
        if (HasFatalFailure()) return;
        const std::uint32_t set = CraftEffectSet::at(0);
        write_u32(set + CraftEffectSet::descriptor, descriptor);
        write_u32(set + CraftEffectSet::first_handles, first);
        write_u32(set + CraftEffectSet::second_handles, second);
        write_u8(set + CraftEffectSet::state, 1);
    }
};

TEST_F(EffectSetEnd, EveryListedTaskEndsOnceAndItsHandleIsCleared) {
    std::vector<std::uint32_t> tasks;
    for (int i = 0; i < 4; ++i) tasks.push_back(create(10));
    keep_heap_use();  // the task system keeps the page its records came from
    write_u8(descriptor, 3);
    // 0xFFFF marks an entry with no task. The lists complement each other: indices 0 and 2 are
    // filled in the first, index 1 in the second.
    const std::uint16_t first_handles[] = {static_cast<std::uint16_t>(tasks[0]), 0xFFFF, static_cast<std::uint16_t>(tasks[1])};
    const std::uint16_t second_handles[] = {0xFFFF, static_cast<std::uint16_t>(tasks[2]), 0xFFFF};
    for (int i = 0; i < 3; ++i) {
        write_u16(first + 2 * i, first_handles[i]);
        write_u16(second + 2 * i, second_handles[i]);
    }
    write_u16(first + 6, static_cast<std::uint16_t>(tasks[3]));  // past the count: left alone
    deliveries.clear();
    // 0x300 & 0xFF is 0, the one valid set; taken whole, the argument would be index 768.
    set_args({0x300});  // the index is its low byte
    call_game(ovl0_func_800F2154);
    std::vector<std::uint32_t> ended;
    for (const Delivery& d : deliveries) {
        if (d.message == task_msg_end) ended.push_back(d.task);
    }
    // The order matters: the first list is walked to its end before the second. Going index by
    // index through both would give tasks 0, 2, 1.
    EXPECT_EQ(ended, (std::vector<std::uint32_t>{tasks[0], tasks[1], tasks[2]}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_u16(first + 2 * i), 0xFFFF) << i;
        EXPECT_EQ(read_u16(second + 2 * i), 0xFFFF) << i;
    }
    EXPECT_EQ(read_u16(first + 6), tasks[3]);
    EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), 0);
    // The call left this task running, so the test ends it itself.
    end(tasks[3]);
}

TEST_F(EffectSetEnd, AnEmptySetOnlyClearsItsState) {
    write_u8(descriptor, 0);
    deliveries.clear();
    set_args({0});
    call_game(ovl0_func_800F2154);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(read_u8(CraftEffectSet::at(0) + CraftEffectSet::state), 0);
}

TEST_F(EffectSetEnd, AnIndexPastTheOneSetStops) {
    set_args({1});
    // The threadsafe style starts the test again in a new process, so the lines above run there
    // too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test matches its pattern against stderr only, hence the redirection of stdout
    // before the call.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(ovl0_func_800F2154);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F2154: an effect set index past its table: 0x00000001");
}

TEST_F(EffectSetEnd, HandlesOutsideRdramStop) {
    // A count of one makes the call reach for a handle in the list.
    write_u8(descriptor, 1);
    // 0x80800000 is the first address past 8 MB of RDRAM starting at 0x80000000.
    write_u32(CraftEffectSet::at(0) + CraftEffectSet::first_handles, 0x80800000u);
    set_args({0});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            call_game(ovl0_func_800F2154);
        },
        ::testing::ExitedWithCode(1), "ovl0_func_800F2154: record outside RDRAM at 0x80800000");
}

}  // namespace
