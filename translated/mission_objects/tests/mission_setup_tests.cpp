// The mission's set-up and tear-down around the object blocks, the music
// zones' reset message, and the named data-file cache's lookups.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "mission_objects/tests/mission_objects_fixture.h"
#include "records/camera.h"
#include "records/kind55.h"
#include "tasks/tasks.h"

namespace {

using namespace mission_objects_testing;

using SetUpAndTearDown = BlockTest;

// Checks the routines that empty the block pool and free its pages, the message that resets the
// music zones, and the lookup in the cache of named files. The pool tests plant or build the open
// and full page lists, call the routine and compare both heads and the heap's use with what they
// were. The cache tests fill the table directly, so a lookup is answered from planted entries or
// refused because no entry is free.
TEST_F(SetUpAndTearDown, SetUpEmptiesThePoolAndResetsItsNeighbours) {
    // The fixture has already zeroed both heads, so they are spoiled again here; otherwise the
    // zeros checked below would prove nothing.
    write_u32(ObjectBlockPool::open_pages, poison_word);
    write_u32(ObjectBlockPool::full_pages, poison_word);
    write_float(kind71_speech_next, 12.5f);
    write_u8(kind55_registered, 1);
    call_game(ovl0_func_800DDF98);
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
    EXPECT_EQ(read_u32(kind71_speech_next), 0u) << "0.0";
    EXPECT_EQ(stand_ins.trace(0), (std::vector<std::string>{"ovl0_func_800D1598()"}));
    EXPECT_EQ(read_u8(kind55_registered), 0u) << "the large object's registration re-armed";
}

TEST_F(SetUpAndTearDown, TearDownWithEmptyListsFreesNothing) {
    const HeapUse before = heap_use(rdram);
    call_game(ovl0_func_800DDFD4);
    EXPECT_EQ(heap_use(rdram), before);
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
}

TEST_F(SetUpAndTearDown, TearDownFreesEveryPageOfBothLists) {
    const HeapUse before = heap_use(rdram);
    // Each request takes three of a page's four units. The one left cannot hold the next request,
    // so three requests open three pages, while the request for four units fills a page and puts
    // it on the other list.
    for (int i = 0; i < 3; ++i) allocate(B::size * 3);  // three open pages
    allocate(B::size * 4);                               // one full page
    ASSERT_EQ(pages(ObjectBlockPool::open_pages).size(), 3u);
    ASSERT_EQ(pages(ObjectBlockPool::full_pages).size(), 1u);
    call_game(ovl0_func_800DDFD4);
    EXPECT_EQ(heap_use(rdram), before) << "every page back to the heap";
    EXPECT_EQ(open_head(), 0u);
    EXPECT_EQ(full_head(), 0u);
}

TEST_F(SetUpAndTearDown, TheMusicZonesResetReachesEveryTaskOfTheirGroup) {
    const std::uint32_t a = create(5), b = create(4), other = create(3);
    keep_heap_use();
    const std::uint32_t head = call_v0(func_80037558, {0, a});
    ASSERT_NE(head, none);
    ASSERT_NE(call_v0(func_80035A54, {head, record_of(b)}), none);
    // The list now holds a and then b. The third task is left out of it, so a delivery to that one
    // would show the message going too far.
    write_u16(ObjectListHeads::at(ObjectListHeads::music_zones), static_cast<std::uint16_t>(head));
    deliveries.clear();
    call_game(ovl0_func_800DE89C);
    EXPECT_EQ(deliveries, (std::vector<Delivery>{{a, 12, 0}, {b, 12, 0}}));
    call_v0(func_80036498, {head});
    for (std::uint32_t t : {a, b, other}) end(t);
}

// The cache's lookups: a name in the cache answers its entry's data, a
// full cache answers 0 for a name it does not hold and is left as it was.
class Cache : public BlockTest {
protected:
    static constexpr std::uint32_t name_at = scratch_start;
    void SetUp() override {
        BlockTest::SetUp();
        if (HasFatalFailure()) return;
        // Fills all 16 entries, file0 to file15, with distinct data addresses: entry 7 answers
        // 0x80307000.
        for (std::uint32_t i = 0; i < DataFileCache::count; ++i) {
            write_u32(DataFileCache::at(i) + DataFileCache::data, 0x80300000u + 0x1000u * i);
            write_cstring(DataFileCache::at(i) + DataFileCache::name, "file" + std::to_string(i));
        }
    }
    std::uint32_t look_up(const std::string& name) {
        write_cstring(name_at, name);
        set_args({name_at});
        call_game(ovl0_func_800EBA00);
        return v0();
    }
};

TEST_F(Cache, ACachedNameAnswersItsEntryWhereverItLies) {
    for (std::uint32_t i : {0u, 7u, 15u}) EXPECT_EQ(look_up("file" + std::to_string(i)), 0x80300000u + 0x1000u * i);
    EXPECT_EQ(look_up("file7"), 0x80307000u) << "a second request, the same data";
}

TEST_F(Cache, AFullCacheAnswersNothingForANewNameAndChangesNothing) {
    // A copy of the whole table, so that a write to an entry other than the one looked at would
    // show too.
    const std::vector<std::uint8_t> before = read_bytes(DataFileCache::address, DataFileCache::count * DataFileCache::entry_size);
    EXPECT_EQ(look_up("file16"), 0u);
    EXPECT_EQ(read_bytes(DataFileCache::address, DataFileCache::count * DataFileCache::entry_size), before);
}

TEST_F(Cache, NamesAreComparedWhole) {
    // Asks on both sides of the stored name: a shorter one that is its beginning, and a longer one
    // that begins with it. The exact name answers entry 4, 0x80304000.
    write_cstring(DataFileCache::at(4) + DataFileCache::name, "abcd");
    EXPECT_EQ(look_up("abc"), 0u) << "\"abc\" is not \"abcd\"";
    EXPECT_EQ(look_up("abcde"), 0u);
    EXPECT_EQ(look_up("abcd"), 0x80304000u);
}

}  // namespace
