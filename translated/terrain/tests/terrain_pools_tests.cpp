// The level's terrain pools and texture streaming, on real game threads:
// the tile pool's lists, block ids and block areas; the texture slots with
// their placeholders registered in texture memory; and the streaming job
// answering requests posted as the tile cache posts them, reading pictures
// of a terrain texture file through the file system from a fixture
// cartridge, until its release leaves no thread, file or block behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "common/game_hooks.h"
#include "display_list/display_list.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/file_system.h"
#include "records/game_job.h"
#include "records/game_progress.h"
#include "records/terrain.h"
#include "records/textures.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "system/system_files.h"
#include "system/system_jobs.h"
#include "terrain/terrain.h"
#include "terrain/tests/terrain_streaming_fixture.h"
#include "textures/textures.h"
#include "vantor/os_routines.h"

namespace {

using namespace translated::records;
using namespace terrain_streaming_test;

// The tile pool and the slot table both keep their least-recently-used list between records 3 and
// 4, so one walk serves both, given the record size and the offsets of the two links.
class TerrainPools : public terrain_streaming_test::StreamingTest {
protected:
    // The list from head 3 to head 4, through next, and back through previous.
    std::vector<std::uint32_t> lru(std::uint32_t table, std::uint32_t size, std::uint32_t next_at, std::uint32_t previous_at,
                                   std::uint32_t limit) const {
        std::vector<std::uint32_t> out{3};
        // Starts at the record after head 3 and follows next. The limit ends a ring of links,
        // which would otherwise never reach head 4.
        for (std::uint32_t i = read_u16(table + size * 3 + next_at); out.size() <= limit; i = read_u16(table + size * i + next_at)) {
            // Each record must point back at the one just visited, so a list that is right
            // forwards but wrong backwards fails here.
            EXPECT_EQ(read_u16(table + size * i + previous_at), out.back()) << "record " << i;
            out.push_back(i);
            // 0xFFFF is the mark for no record. It is stored before stopping, so a list cut short
            // shows up in the comparison.
            if (i == 4 || i == 0xFFFF) break;
        }
        return out;
    }
};

// Six is the smallest pool accepted: records 0 to 4 are list heads, which leaves record 5 as the
// only tile.
TEST_F(TerrainPools, SixRecordsLeaveOneMemberBetweenTheHeads) {
    std::uint32_t pool = 0;
    // The routines run on a game thread inside run(); what they leave is copied out and checked
    // after it.
    run([&] {
        call_v0(func_8003F220, {6});
        pool = read_u32(TerrainTilePool::pool);
    });
    ASSERT_NE(pool, 0u);
    EXPECT_EQ(lru(pool, TerrainTileRecord::size, TerrainTileRecord::next, TerrainTileRecord::previous, 6),
              (std::vector<std::uint32_t>{3, 5, 4}));
    for (std::uint32_t h = 0; h < 3; ++h) {
        EXPECT_EQ(read_u16(pool + TerrainTileRecord::size * h + TerrainTileRecord::next), 0xFFFFu) << "age list " << h;
    }
    // Two block ids a record, so 12 for six records.
    EXPECT_EQ(read_u16(TerrainTilePool::free_count), 12u);
    // One lit entry for every five records, rounded down: 6 / 5 is 1.
    EXPECT_EQ(read_u32(TerrainTilePool::lit_capacity), 1u);
}

TEST_F(TerrainPools, ThreeHundredRecordsAreSetUpWithTheirStackAndAreas) {
    constexpr std::uint32_t n = 300;
    std::uint32_t pool = 0;
    Bytes records, stack;
    std::vector<std::uint32_t> words;
    translated::testing::HeapUse before, made, after, again;
    run([&] {
        before = translated::testing::heap_use(rdram);
        call_v0(func_8003F220, {n});
        made = translated::testing::heap_use(rdram);
        pool = read_u32(TerrainTilePool::pool);
        // Records, stack and words are copied here because the release below gives their blocks
        // back to the heap.
        records = read_bytes(pool, n * TerrainTileRecord::size);
        stack = read_bytes(read_u32(TerrainTilePool::free_stack), 4 * n);
        // In order: the ids in total, the ids free, whether the normal pool exists, the lit
        // capacity, and the distance between the two lit colour buffers.
        words = {read_u32(TerrainTilePool::block_id_total), read_u16(TerrainTilePool::free_count),
                 read_u32(TerrainTilePool::normal_pool) != 0, read_u32(TerrainTilePool::lit_capacity),
                 read_u32(TerrainTilePool::lit_colours_second) - read_u32(TerrainTilePool::lit_colours)};
        call_v0(func_8004092C, {});
        after = translated::testing::heap_use(rdram);
        // A second release frees nothing twice.
        call_v0(func_8004092C, {});
        again = translated::testing::heap_use(rdram);
    });
    ASSERT_NE(pool, 0u);
    // Read after both releases: they give back the memory but leave the count as it was.
    EXPECT_EQ(read_u32(TerrainTilePool::count), n);
    // The four blocks are the records, the stack of free ids, the normal pool and the lit colours;
    // both colour buffers share the last one.
    EXPECT_EQ(made.blocks, before.blocks + 4);
    // For 300 records the parts are 55200, 36012, 1200 and 12000 bytes, 104412 together. It is a
    // lower bound because the heap may use more than was asked for.
    EXPECT_GE(made.bytes - before.bytes, n * 184 + (2 * n * 60 + 12) + 2 * 2 * n + (n / 5) * 200);
    // The records as they were before the release.
    write_bytes(pool, records);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The copy went back to the pool's own address, which matters because colour_words holds
        // an absolute address inside its record.
        const std::uint32_t r = pool + TerrainTileRecord::size * i;
        SCOPED_TRACE("record " + std::to_string(i));
        ASSERT_EQ(read_u16(r + TerrainTileRecord::own_index), i);
        const std::uint32_t family = 0xFFFFu;
        EXPECT_EQ(read_u16(r + TerrainTileRecord::family_previous), family);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::family_next), family);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::parent), family);
        // The heads carry an index and empty family links like the others, but the values below
        // are checked for tiles only.
        if (i < 5) continue;
        // Record 5 follows head 3 and record 299 comes before head 4; between them the list runs
        // in index order.
        EXPECT_EQ(read_u16(r + TerrainTileRecord::previous), i == 5 ? 3u : i - 1);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::next), i == n - 1 ? 4u : i + 1);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::link_node), 0xFFFFu);
        EXPECT_EQ(read_u32(r + TerrainTileRecord::colour_words), r + TerrainTileRecord::colours);
        EXPECT_EQ(read_u8(r + TerrainTileRecord::draw_byte), 0u);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::handle_extra), 0u);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::pool_value_a), 5u);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::pool_value_b), 128u);
        // The fourth byte of each colour word starts at 0xFF.
        for (std::uint32_t k = 0; k < 25; ++k) EXPECT_EQ(read_u8(r + TerrainTileRecord::colours + 4 * k + 3), 0xFFu) << "word " << k;
        for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(read_u16(r + TerrainTileRecord::block_ids + 2 * k), 0u) << "block " << k;
    }
    EXPECT_EQ(read_u16(pool + 3 * TerrainTileRecord::size + TerrainTileRecord::next), 5u);
    EXPECT_EQ(read_u16(pool + 3 * TerrainTileRecord::size + TerrainTileRecord::previous), 0xFFFFu);
    EXPECT_EQ(read_u16(pool + 4 * TerrainTileRecord::size + TerrainTileRecord::previous), n - 1);
    EXPECT_EQ(read_u16(pool + 4 * TerrainTileRecord::size + TerrainTileRecord::next), 0xFFFFu);
    // Entries are two bytes, high byte first. They step by 5 from 1, so entry 0 is 1 and entry 599
    // is 2996; none is 0, the value a new record's block_ids hold.
    for (std::uint32_t j = 0; j < 2 * n; ++j) ASSERT_EQ(stack[2 * j] << 8 | stack[2 * j + 1], 1 + 5 * j) << "entry " << j;

    // For n = 300: 600 ids, all of them free, a normal pool, 60 lit entries, and 60 x 100 bytes
    // from one colour buffer to the next.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{2 * n, 2 * n, 1, 60, 60 * 100}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(again, before);
}

// Five records would be heads and nothing else, so the routine stops the program before it builds
// a list without a member.
TEST_F(TerrainPools, FewerThanSixRecordsStopWithAClearMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] { call_v0(func_8003F220, {5}); });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_8003F220: a terrain tile pool of fewer than 6 records: 0x00000005");
}

TEST_F(TerrainPools, APoolTheHeapCannotHoldIsReportedAndNothingIsMade) {
    translated::testing::HeapUse before, after;
    // Starts at 1, so the zero expected below has to come from the reads inside run().
    std::uint32_t words = 1;
    ::testing::internal::CaptureStdout();
    run([&] {
        before = translated::testing::heap_use(rdram);
        // 60000 records of 184 bytes are 11040000 bytes, more than the whole 8 MB of RDRAM, so the
        // request fails however empty the heap is.
        call_v0(func_8003F220, {60000});
        // The OR is zero only if each pointer and the free count are zero, so a pool made in part
        // would show.
        words = read_u32(TerrainTilePool::pool) | read_u32(TerrainTilePool::free_stack) | read_u32(TerrainTilePool::normal_pool) |
                read_u32(TerrainTilePool::lit_colours) | read_u16(TerrainTilePool::free_count);
        // The release has to cope with a pool that was never made, and must leave the heap's
        // figures alone.
        call_v0(func_8004092C, {});
        after = translated::testing::heap_use(rdram);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(words, 0u);
    EXPECT_EQ(after, before);
    EXPECT_NE(out.find("[aesk] func_8003F220: the game heap has no block of 11040000 bytes\n"), std::string::npos) << out;
}

TEST_F(TerrainPools, SlotsTakeTheFreeTextureMemoryAndHoldTheirPlaceholders) {
    std::uint32_t free_memory = 0, reserve = 0, m = 0;
    std::vector<std::uint32_t> list;
    std::vector<std::uint32_t> palettes, requests;
    Bytes table;
    run([&] {
        start_world();
        // Measured before the slots are made, since registering their placeholders uses up this
        // memory.
        free_memory = call_v0(func_8001D7E0, {});
        reserve = reserve_for(8);
        // Marks all 32 requests as taken, so that finding them free afterwards shows the set-up
        // cleared them.
        for (std::uint32_t r = 0; r < 32; ++r) write_u8(TerrainStreaming::busy + r, 1);
        call_v0(func_8003F4D4, {reserve});
        m = read_u32(TerrainStreaming::slot_count);
        for (std::uint32_t r = 0; r < 32; ++r) {
            // Busy goes in the high byte and the number in the low one: a free request 7 reads
            // 0x0007, a busy one 0x0107.
            requests.push_back(read_u8(TerrainStreaming::busy + r) << 8 |
                               read_u8(TerrainStreaming::request(r) + TerrainTextureRequest::number));
        }
        // Asked while the textures are still registered; the palette ids are compared with the
        // slots' own after the release.
        for (std::uint32_t k = 5; k < m; ++k) palettes.push_back(call_v0(func_8001D794, {read_u16(slot(k) + TerrainTextureSlot::texture)}));
        // The lists are linked afresh however the cache left them.
        for (std::uint32_t k = 0; k < m; ++k) write_u32(slot(k), 0x12345678u);
        call_v0(func_8003F804, {});
        list = lru(read_u32(TerrainStreaming::slots), TerrainTextureSlot::size, TerrainTextureSlot::next,
                   TerrainTextureSlot::previous, 20);
        table = read_bytes(read_u32(TerrainStreaming::slots), m * TerrainTextureSlot::size);
        call_v0(func_80040980, {});
    });
    // The table as it was before the release, where the test can read it.
    write_bytes(scratch, table);
    // Hides the fixture's slot(): from here on, slot addresses lead into the copy and not into the
    // released table.
    const auto slot = [](std::uint32_t k) { return TerrainStreaming::slot(scratch, k); };
    // Each request free and numbered.
    std::vector<std::uint32_t> numbered(32);
    for (std::uint32_t r = 0; r < 32; ++r) numbered[r] = r;
    EXPECT_EQ(requests, numbered);
    // The division drops the part of a slot that does not fit. The quotient here is 9, and 9 + 4
    // gives 13: five heads and eight usable slots.
    EXPECT_EQ(m, (free_memory - reserve) / 2112 + 4);
    EXPECT_EQ(m, 13u);
    std::vector<std::uint32_t> expected{3};
    for (std::uint32_t k = 5; k < m; ++k) expected.push_back(k);
    expected.push_back(4);
    EXPECT_EQ(list, expected);
    std::vector<std::uint32_t> seen;
    for (std::uint32_t k = 5; k < m; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const std::uint32_t s = slot(k);
        const std::uint32_t texture = read_u16(s + TerrainTextureSlot::texture);
        // Checked before the texture number is used as an index into the tables below.
        ASSERT_LT(texture, textures);
        EXPECT_EQ(read_cstring(big_names + 16 * texture), "tt" + std::to_string(k));
        EXPECT_EQ(read_u16(s + TerrainTextureSlot::palette), palettes[k - 5]);
        EXPECT_NE(palettes[k - 5], 0xFFFFu);
        EXPECT_EQ(read_u16(s + TerrainTextureSlot::owner), 0xFFFFu);
        // Its descriptor's parameters the game image's, its image a 64 x 64
        // picture of the file's size.
        EXPECT_EQ(read_float(big_copies + 16 * texture + 0), 2.0f);
        EXPECT_EQ(read_float(big_copies + 16 * texture + 4), 0.5f);
        // Takes two steps: the texture's entry in the slot table gives a record number, and that
        // number finds the image record.
        const std::uint32_t record =
            read_u32(texture_image_records) + TextureImageRecord::size * read_u16(big_slot_table + 4 * texture + TextureSlot::record);
        EXPECT_EQ(read_u16(record + TextureImageRecord::width), 64u);
        EXPECT_EQ(read_u16(record + TextureImageRecord::height), 64u);
        EXPECT_EQ(read_u16(record + TextureImageRecord::byte_size), TerrainStreaming::picture_size);
        EXPECT_EQ(read_u16(record + TextureImageRecord::palette_id), palettes[k - 5]);
        seen.push_back(texture);
    }
    // Sorted first because unique only drops equal neighbours; without the sort, two slots sharing
    // a texture could go unnoticed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "one texture a slot";
    // Heads 0 to 2 belong to lists that start out empty, so they have no link either way.
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read_u16(slot(k) + TerrainTextureSlot::next), 0xFFFFu);
        EXPECT_EQ(read_u16(slot(k) + TerrainTextureSlot::previous), 0xFFFFu);
    }
}

// The table holds the five heads whatever the reserve: one of m = 4 slots
// would have no tail head for the least-recently-used list.
TEST_F(TerrainPools, AReserveAboveTheFreeMemoryLeavesOnlyTheHeads) {
    std::uint32_t m = 0, registered = 0;
    std::vector<std::uint32_t> list;
    translated::testing::HeapUse before, after;
    run([&] {
        start_world();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t free_memory = call_v0(func_8001D7E0, {});
        // With the reserve 5000 above the free memory the difference is below zero; it must
        // neither wrap to a huge count nor drop one of the five heads.
        call_v0(func_8003F4D4, {free_memory + 5000});
        m = read_u32(TerrainStreaming::slot_count);
        list = lru(read_u32(TerrainStreaming::slots), TerrainTextureSlot::size, TerrainTextureSlot::next,
                   TerrainTextureSlot::previous, 8);
        // Counts the textures with a non-zero table entry. With no usable slot there is no
        // placeholder to register, so it stays at 0.
        for (std::uint32_t i = 0; i < textures; ++i) registered += read_u32(big_slot_table + 4 * i) != 0;
        call_v0(func_80040980, {});
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(m, 5u);
    EXPECT_EQ(list, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(registered, 0u);
    EXPECT_EQ(after, before);
}

TEST_F(TerrainPools, TheJobFillsEachSlotWithItsPictureInTheOrderPosted) {
    const Bytes file = picture_file();
    const std::uint32_t count = pictures()["count"];
    ASSERT_EQ(count, 8u);
    std::vector<std::uint32_t> order;
    std::vector<Bytes> texels, palettes;
    Bytes first;
    std::vector<std::uint32_t> ready;
    std::uint32_t job = 0, handles_open = 0, handles_after = 0, slot_count = 0;
    // Starts as true, so the check at the end passes only if job_exists was really asked.
    bool job_after = true;
    translated::testing::HeapUse before, after;
    run([&] {
        start_world();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t handles_before = open_handles();
        // Makes room for one slot per request: 32 usable ones after the five heads, 37 in all.
        call_v0(func_8003F4D4, {reserve_for(32)});
        slot_count = read_u32(TerrainStreaming::slot_count);
        job = read_u32(TerrainStreaming::job);
        handles_open = open_handles() - handles_before;
        // One at a time, picture 0 first, then a burst of all 32 requests.
        post(0, 5, 0);
        order = wait_answered(1);
        // Copied at once, because the burst below posts to slot 5 again.
        first = read_bytes(texels_of(5), TerrainStreaming::picture_size);
        // 5 and 8 share no factor, so the pictures run 0, 5, 2, 7, 4, 1, 6, 3 and then repeat.
        // Neighbouring requests want different pictures, so a mix-up would show.
        for (std::uint32_t r = 0; r < 32; ++r) post(r, 5 + r, (r * 5) % count);
        // Replaces the order from the single request; what is compared below is the burst's.
        order = wait_answered(32);
        for (std::uint32_t r = 0; r < 32; ++r) {
            texels.push_back(read_bytes(texels_of(5 + r), TerrainStreaming::picture_size));
            palettes.push_back(read_bytes(palette_of(5 + r), TerrainStreaming::palette_bytes));
            ready.push_back(read_u8(slot(5 + r) + TerrainTextureSlot::ready));
        }
        call_v0(func_80040980, {});
        job_after = job_exists(job);
        // Counted against the handles open before the set-up, so that files opened by the rest of
        // the world do not matter.
        handles_after = open_handles() - handles_before;
        after = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(slot_count, 37u);
    EXPECT_EQ(handles_open, 1u);
    // Picture 0 is the file's first 2080 bytes.
    EXPECT_EQ(first, bytes_of(file, 0, 2080));
    std::vector<std::uint32_t> posted(32);
    for (std::uint32_t r = 0; r < 32; ++r) posted[r] = r;
    EXPECT_EQ(order, posted);
    for (std::uint32_t r = 0; r < texels.size(); ++r) {
        SCOPED_TRACE("request " + std::to_string(r));
        const std::uint32_t start = pictures()["pictures"][(r * 5) % count];
        EXPECT_EQ(texels[r], bytes_of(file, start, 2080));
        // The 32 palette bytes are the last of the picture's 2080, right after 2048 bytes of
        // texels, and are also found in a place of their own.
        EXPECT_EQ(palettes[r], bytes_of(file, start + 2048, 32));
        EXPECT_EQ(ready[r], 1u);
    }
    EXPECT_FALSE(job_after);
    EXPECT_EQ(handles_after, 0u);
    EXPECT_EQ(after, before);
}

TEST_F(TerrainPools, APicturePastTheFileWritesOnlyTheSlotsBuffers) {
    Bytes memory_before, memory_after;
    std::uint32_t texels = 0, palette = 0, ready = 0;
    run([&] {
        start_world();
        call_v0(func_8003F4D4, {reserve_for(2)});
        texels = texels_of(5);
        palette = palette_of(5);
        // Taken after the set-up, so the placeholders are part of the picture and only the request
        // can cause a difference.
        memory_before = read_bytes(memory_first, memory_end - memory_first);
        // The fixture's file has eight pictures, so number 1000 lies far behind its end.
        post(0, 5, 1000);
        wait_answered(1);
        memory_after = read_bytes(memory_first, memory_end - memory_first);
        ready = read_u8(slot(5) + TerrainTextureSlot::ready);
        call_v0(func_80040980, {});
    });
    ASSERT_NE(texels, 0u);
    for (std::uint32_t i = 0; i < memory_before.size(); ++i) {
        const std::uint32_t at = memory_first + i;
        // The request may touch 2080 bytes of texels and 32 of palette. Their contents are left
        // open; every other byte of texture memory must stay the same.
        const bool in_buffers = (at >= texels && at < texels + 2080) || (at >= palette && at < palette + 32);
        if (!in_buffers) {
            ASSERT_EQ(memory_after[i], memory_before[i]) << "texture memory at " << std::hex << at;
        }
    }
    // The slot is marked ready even so, and the wait above ends.
    EXPECT_EQ(ready, 1u);
}

TEST_F(TerrainPools, WithoutTheFileTheSlotsKeepTheirPlaceholders) {
    // Planted before the set-up runs, since that is when the file is looked up by this name.
    translated::testing::plant_name(rdram, TerrainData::streamed_file_name, "lv/none.tt");
    Bytes placeholder, streamed;
    // Starts at 9, so the zero expected below has to be measured.
    std::uint32_t handles = 9, handle = 0;
    translated::testing::HeapUse before, after;
    ::testing::internal::CaptureStdout();
    run([&] {
        start_world();
        before = translated::testing::heap_use(rdram);
        const std::uint32_t handles_before = open_handles();
        call_v0(func_8003F4D4, {reserve_for(2)});
        handle = read_u32(TerrainStreaming::file_handle);
        placeholder = read_bytes(texels_of(5), TerrainStreaming::picture_size);
        post(0, 5, 3);
        // The job answers although it has no file to read, so whoever waits for the request is not
        // left hanging.
        wait_answered(1);
        streamed = read_bytes(texels_of(5), TerrainStreaming::picture_size);
        call_v0(func_80040980, {});
        handles = open_handles() - handles_before;
        after = translated::testing::heap_use(rdram);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(handle, TerrainStreaming::no_handle);
    // Nothing was read, so the slot still shows the placeholder copied before the request.
    EXPECT_EQ(streamed, placeholder);
    EXPECT_EQ(handles, 0u);
    EXPECT_EQ(after, before);
    EXPECT_NE(out.find("[aesk] func_8003F4D4: no file \"lv/none.tt\"\n"), std::string::npos) << out;
}

struct BadSlot {
    const char* name;
    std::int32_t offset;  // from the slot table
    // A regular expression for the death test, hence the escaped brackets; it stops at 0x because
    // the address depends on where the table was put.
    const char* message;
};
// Lets GoogleTest print the case's name; without it a failure would show the struct's raw bytes.
void PrintTo(const BadSlot& c, std::ostream* os) { *os << c.name; }

class TerrainPoolsBadRequest : public TerrainPools, public ::testing::WithParamInterface<BadSlot> {};

TEST_P(TerrainPoolsBadRequest, StopsTheJobNamingTheSlot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_world();
                call_v0(func_8003F4D4, {reserve_for(2)});
                const std::uint32_t R = TerrainStreaming::request(0);
                // The request is filled in by hand, because post() is given a slot number and
                // these cases need addresses that match no slot.
                write_u8(TerrainStreaming::busy, 1);
                // The offset is signed but the sum is unsigned: -12 wraps modulo 2^32 and lands 12
                // bytes before the table.
                write_u32(R + TerrainTextureRequest::slot, read_u32(TerrainStreaming::slots) + GetParam().offset);
                write_u32(R + TerrainTextureRequest::picture, 0);
                call_v0(func_800076A8, {read_u32(main_job_id), read_u32(TerrainStreaming::job), R, 0});
                // The job runs on a thread of its own, so the test waits here while it takes the
                // message and stops the program.
                wait_answered(1);
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// A message that names no record in RDRAM, sent past the job routines.
TEST_F(TerrainPools, ARequestOutsideRdramStopsTheJobNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start_world();
                call_v0(func_8003F4D4, {reserve_for(2)});
                // The message goes straight into the queue inside the job's record.
                const std::uint32_t queue = job_record(read_u32(TerrainStreaming::job)) + GameJob::queue;
                // 0x7FFFFFF0 lies 16 bytes below 0x80000000, where RDRAM's addresses begin. The
                // job must reject it before reading any field of the request.
                call_v0(osSendMesg_vantor, {queue, 0x7FFFFFF0u, 1});
                wait_answered(1);
            });
        },
        ::testing::ExitedWithCode(1), "\\[aesk\\] func_800409CC: a terrain texture request outside RDRAM at 0x7FFFFFF0");
}

INSTANTIATE_TEST_SUITE_P(
    Slots, TerrainPoolsBadRequest,
    ::testing::Values(
        BadSlot{"past_the_table", 7 * 12, "\\[aesk\\] func_800409CC: a terrain texture request naming no slot of the table, at 0x"},
        BadSlot{"between_slots", 5 * 12 + 4, "\\[aesk\\] func_800409CC: a terrain texture request naming no slot of the table, at 0x"},
        BadSlot{"before_the_table", -12, "\\[aesk\\] func_800409CC: a terrain texture request naming no slot of the table, at 0x"}));

}  // namespace
