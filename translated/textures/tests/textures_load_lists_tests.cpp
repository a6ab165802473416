// Cached texture-load lists: made once per record, tile bits and mode state
// and then called; inline bindings outside the main chain and when the pool
// is dry; eviction; the drop of a record's lists.
#include <gtest/gtest.h>

#include <vector>

#include "textures/tests/textures_load_fixture.h"

using namespace textures_load_test;

namespace {

using W = cmd::Words;

// Binds records through func_8001C8C4 and checks when a cached list is built, reused, evicted or
// dropped, by looking at the record's entry chain, the pool's free chain and the commands in the
// main list. A binding either writes one call to a cached block or the whole set-up inline. A
// match depends on the record, the tile bits and the mode byte in memory, so a test that changes
// that byte changes which list is found. Each binding starts at the pointer the last one returned,
// so wp must be carried along.
class LoadLists : public LoadTest {
protected:
    // The base set-up has to run first, since it clears the flags of every record and threads the
    // pool. Record 1 has one level and gives a one-cycle list; record 2 has three levels and a
    // colour key, so its list is two-cycle and turns alpha compare on.
    void SetUp() override {
        LoadTest::SetUp();
        plant_record(1, {.flags = 2, .width = 16, .height = 16, .data = 0x80301000u, .palette = 0});
        plant_record(2, {.flags = 3 | TextureLoadFlags::colour_key, .levels = 3, .width = 16, .height = 16,
                         .data = 0x80302000u});
        wp = open_main();
        first = wp;
    }

    // Puts an end command at wp without moving it, so the next binding simply writes over it and
    // the list can be read between bindings.
    std::vector<Command> main_list() { return written(first, wp); }

    std::uint32_t entry_block(std::uint32_t entry) const { return read_u32(entry + TextureLoadCacheEntry::block); }

    std::uint32_t wp = 0;
    std::uint32_t first = 0;
};

TEST_F(LoadLists, TheSameBindingTwiceBuildsOneListAndCallsItTwice) {
    wp = bind(wp, 2, 1);
    const std::uint32_t mode_after = read_u8(texture_mode_byte);
    // Spoils the state that the first binding left. A call writes no state commands of its own, so
    // the second binding has to restore both bytes from the entry, and set the age of 9 back to 0.
    write_u8(texture_mode_byte, 0x55);
    write_u8(texture_alpha_compare, 0);
    const std::vector<std::uint32_t> entries = cache_list(2);
    ASSERT_EQ(entries.size(), 1u);
    write_u16(entries[0] + TextureLoadCacheEntry::age, 9);
    wp = bind(wp, 2, 1);
    EXPECT_EQ(cache_list(2), entries) << "no second list";
    const std::uint32_t block = entry_block(entries[0]);
    EXPECT_EQ(first_words(main_list()), (std::vector<W>{cmd::call_list(block), cmd::call_list(block)}));
    EXPECT_EQ(read_u16(entries[0] + TextureLoadCacheEntry::age), 0u);
    EXPECT_EQ(read_u8(texture_mode_byte), mode_after) << "the mode byte as the list leaves it";
    EXPECT_EQ(read_u8(texture_alpha_compare), 1u);
    EXPECT_EQ(read_u32(entries[0] + TextureLoadCacheEntry::tile), 1u);
    EXPECT_EQ(read_u16(entries[0] + TextureLoadCacheEntry::record), 2u);

    // The cached list holds what an inline set-up writes.
    write_u8(texture_mode_byte, 0);
    // The mode byte goes back to 0 first, so that this set-up starts as the cached one did and
    // builds the same mode value.
    const SetUpResult inline_set_up = texture_set_up(2, 1);
    std::vector<Command> cached = walk_list(block);
    ASSERT_FALSE(cached.empty());
    // Drops the end command that closes the cached block, which the inline commands lack.
    cached.pop_back();
    EXPECT_EQ(first_words(cached), first_words(inline_set_up.commands));
    EXPECT_EQ(read_u8(entries[0] + TextureLoadCacheEntry::mode_made), inline_set_up.mode_out);
    expect_every_block_accounted();
}

// Tile values 0, 4 and 8 yield two entries, because 8 is reduced to 0 and finds the first list
// again. The calls therefore run first, second, first.
TEST_F(LoadLists, OtherTileBitsMakeASecondEntryOfTheSameRecord) {
    wp = bind(wp, 1, 0);
    wp = bind(wp, 1, 4);
    wp = bind(wp, 1, 8);  // bit 3 is not a tile bit
    const std::vector<std::uint32_t> entries = cache_list(1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(read_u32(entries[0] + TextureLoadCacheEntry::tile), 4u) << "the newer list at the head";
    EXPECT_EQ(read_u32(entries[1] + TextureLoadCacheEntry::tile), 0u);
    EXPECT_EQ(first_words(main_list()),
              (std::vector<W>{cmd::call_list(entry_block(entries[1])), cmd::call_list(entry_block(entries[0])),
                              cmd::call_list(entry_block(entries[1]))}));
}

TEST_F(LoadLists, AHeldModeByteFindsOnlyATwoCycleList) {
    wp = bind(wp, 1, 0);  // a one-cycle list
    write_u8(texture_mode_byte, 0x81);
    wp = bind(wp, 1, 0);
    ASSERT_EQ(cache_list(1).size(), 2u) << "the one-cycle list does not match a held byte";
    EXPECT_EQ(read_u8(texture_mode_byte), 0x81u) << "the held byte stays";
    const std::uint32_t held = cache_list(1)[0];
    // Record 1 gets a one-cycle byte from the planted table, so the entry is altered by hand to
    // look two-cycle. The third binding then finds it, and the chain stays at two entries.
    write_u8(held + TextureLoadCacheEntry::mode_after, 0x82);
    wp = bind(wp, 1, 0);
    EXPECT_EQ(cache_list(1).size(), 2u);
    EXPECT_EQ(main_list().back().first_two(), cmd::call_list(entry_block(held)));
}

TEST_F(LoadLists, ADryPoolWithNothingToEvictWritesInline) {
    wp = bind(wp, 1, 0);
    // Empties the free chain while record 1's list still has the age of 0 its binding left, which
    // keeps it from being evicted.
    write_u32(load_cache_free, 0);
    const std::uint32_t from = wp;
    wp = bind(wp, 2, 0);
    EXPECT_TRUE(cache_list(2).empty());
    write_u8(texture_mode_byte, 0);
    const std::vector<Command> inline_commands = written(from, wp);
    EXPECT_EQ(first_words(inline_commands), first_words(texture_set_up(2, 0).commands));

    // A list of non-zero age is evicted for the new one.
    write_u16(cache_list(1)[0] + TextureLoadCacheEntry::age, 3);
    wp = bind(wp, 2, 0);
    EXPECT_TRUE(cache_list(1).empty());
    EXPECT_EQ(cache_list(2).size(), 1u);
}

TEST_F(LoadLists, WhileAnotherChainIsWrittenNoListIsMadeOrSearched) {
    wp = bind(wp, 1, 0);
    // Points the head and tail slots at words of the test's own, with an empty head, so the block
    // opened next belongs to a chain other than the main one.
    const std::uint32_t side_head = 0x80196000u, side_tail = 0x80196004u;
    write_u32(side_head, 0);
    write_u32(dl_head_slot, side_head);
    write_u32(dl_tail_slot, side_tail);
    call(func_80008338);
    const std::uint32_t side = v0();
    set_args({side, 1, 0});
    call(func_8001C8C4);
    EXPECT_EQ(cache_list(1).size(), 1u);
    const std::vector<Command> side_commands = written(side, v0());
    // Record 1 already has a list for these tile bits, so a search would have produced a single
    // call; a sync in front and more than ten commands show the full set-up.
    EXPECT_EQ(side_commands.front().first_two(), cmd::load_sync()) << "the palette block, inline";
    EXPECT_GT(side_commands.size(), 10u);
}

TEST_F(LoadLists, DroppingARecordReturnsEveryBlockOfItsLists) {
    for (std::uint32_t tile = 0; tile < 3; ++tile) wp = bind(wp, 2, tile);
    wp = bind(wp, 1, 0);
    ASSERT_EQ(cache_list(2).size(), 3u);
    const std::size_t free_before = free_list().size();
    set_args({2});
    call(func_8001D82C);
    EXPECT_EQ(v0(), 1u);
    EXPECT_TRUE(cache_list(2).empty());
    EXPECT_EQ(cache_list(1).size(), 1u);
    EXPECT_GT(free_list().size(), free_before);
    // Four entries were in use and three came back: 512 - 1 = 511.
    EXPECT_EQ(entries_from(read_u32(load_cache_free)).size(), 511u);
    expect_every_block_accounted();
}

TEST_F(LoadLists, RethreadingForgetsEveryListAndFreesThePool) {
    wp = bind(wp, 1, 0);
    wp = bind(wp, 2, 0);
    call(func_8001C4CC);
    EXPECT_TRUE(cache_list(1).empty());
    EXPECT_TRUE(cache_list(2).empty());
    const std::vector<std::uint32_t> pool = entries_from(read_u32(load_cache_free));
    ASSERT_EQ(pool.size(), 512u);
    // The order counts as well as the number: the free chain runs upward through the pool from its
    // first entry.
    for (std::uint32_t i = 0; i < 512; ++i) EXPECT_EQ(pool[i], pool_area + TextureLoadCacheEntry::size * i);
}

TEST_F(LoadLists, ABadRecordBindsUntexturedAndCachesNothing) {
    for (std::uint32_t index : {0u, record_count, 0xFFFFu}) {
        // Marks where this round starts, so that each check sees only the one command its own
        // binding wrote.
        const std::uint32_t from = wp;
        wp = bind(wp, index, 0);
        EXPECT_EQ(first_words(written(from, wp)), std::vector<W>{cmd::texture_off()}) << index;
    }
    EXPECT_EQ(entries_from(read_u32(load_cache_free)).size(), 512u);
}

}  // namespace
