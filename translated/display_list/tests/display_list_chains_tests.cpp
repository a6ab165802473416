// Blocks and chains: the five allocators, the parity slots, the frame
// release, eviction and aging of cached texture-load lists, the deferred
// release of cached mesh chains, and the writer's block switch.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "display_list/display_list_writer.h"
#include "display_list/tests/display_list_support.h"
#include "retrace/retrace.h"

using namespace display_list_test;
namespace dl = translated::display_list;

namespace {

class ChainsTest : public DisplayListTest {};

// ---- allocation -----------------------------------------------------------------

TEST_F(ChainsTest, MainAllocationAppendsAndSetsTheBlockEnd) {
    // Four blocks for three allocations leave exactly one free, so the free-list check below also
    // shows that no call took more than one block.
    thread_pool(4);
    write_u32(dl_write_ptr, 0x12345678u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        call(func_80008338);
        EXPECT_EQ(v0(), block(i) + DisplayListBlock::data);
        EXPECT_EQ(read_u32(dl_block_end), block(i) + DisplayListBlock::end);
    }
    // Main blocks are appended, so the chain reads in the order they were taken and the tail word
    // names the newest. The side chains tested below run the other way.
    EXPECT_EQ(chain_of(read_u32(dl_main_heads)), (std::vector<std::uint32_t>{block(0), block(1), block(2)}));
    EXPECT_EQ(read_u32(dl_main_tails), block(2));
    EXPECT_EQ(read_u32(block(2) + DisplayListBlock::next), 0u);
    EXPECT_EQ(free_list(), std::vector<std::uint32_t>{block(3)});
    EXPECT_EQ(read_u32(dl_write_ptr), 0x12345678u) << "the caller sets the write pointer";
    expect_every_block_accounted();
}

// One side allocator with the first of its chain's two head words. The head for parity p is at
// heads + 4 * p, so parity 1 uses the second word.
struct SideCase {
    const char* name;
    GeneratedFunction* allocator;
    std::uint32_t heads;
};

const SideCase side_cases[] = {
    {"A", func_80008418, dl_side_a_heads},
    {"B", func_800084CC, dl_side_b_heads},
    {"C", func_80008580, dl_side_c_heads},
    {"D", func_80008634, dl_side_d_heads},
};

// The four side allocators share one contract, so every pair of parity and allocator goes through
// the same steps on a freshly threaded pool: two allocations, then a look at the chain that should
// have grown and at everything that should not have.
TEST_F(ChainsTest, SideAllocationsPushOnTheFrontOfTheirChainOnly) {
    for (std::uint32_t parity : {0u, 1u}) {
        for (const SideCase& c : side_cases) {
            SCOPED_TRACE(::testing::Message() << "side chain " << c.name << " parity " << parity);
            thread_pool(3);
            set_parity(parity);
            // Marker values for the main writer's state. A side block can be taken while a main
            // list is half written, so an allocator that moved either word would make the next
            // command land in, or be measured against, the wrong block.
            write_u32(dl_write_ptr, 0x80300010u);
            write_u32(dl_block_end, 0x80300100u);
            call(c.allocator);
            EXPECT_EQ(v0(), block(0) + DisplayListBlock::data);
            call(c.allocator);
            EXPECT_EQ(v0(), block(1) + DisplayListBlock::data);
            EXPECT_EQ(chain_of(read_u32(c.heads + 4 * parity)), (std::vector<std::uint32_t>{block(1), block(0)}))
                << "the first block taken is the last of the chain";
            EXPECT_EQ(read_u32(dl_write_ptr), 0x80300010u);
            EXPECT_EQ(read_u32(dl_block_end), 0x80300100u);
            // Both words of each chain are read, and only the one just used may be nonzero. This
            // catches a push onto another chain as well as one onto the right chain's other
            // parity.
            for (std::uint32_t heads : chain_heads()) {
                for (std::uint32_t p = 0; p < 2; ++p) {
                    if (heads != c.heads || p != parity) { EXPECT_EQ(read_u32(heads + 4 * p), 0u) << hex(heads + 4 * p); }
                }
            }
            expect_every_block_accounted();
        }
    }
}

// A slot word holds the address of a head or tail word, not of a block. The allocators reach their
// chain through it, which is why later tests can point a slot at a mesh or a cache entry and have
// the list built there.
TEST_F(ChainsTest, ParitySlotsNameTheParitysWords) {
    struct Slot {
        std::uint32_t slot;
        std::uint32_t heads;
    };
    const Slot slots[] = {{dl_head_slot, dl_main_heads},     {dl_tail_slot, dl_main_tails},
                          {dl_side_a_slot, dl_side_a_heads}, {dl_side_b_slot, dl_side_b_heads},
                          {dl_side_c_slot, dl_side_c_heads}, {dl_side_d_slot, dl_side_d_heads}};
    for (std::uint32_t parity : {1u, 0u}) {
        set_parity(parity);
        for (const Slot& s : slots) EXPECT_EQ(read_u32(s.slot), s.heads + 4 * parity) << hex(s.slot) << " parity " << parity;
    }
}

// A block has room for 31 commands of 8 bytes before its link slot. Commands 0 to 30 fill block 0,
// and command 31 finds wp at the block end, so the link is stored there and the command opens
// block 1.
TEST_F(ChainsTest, ThirtySecondCommandLinksAndGoesOnInTheNextBlock) {
    thread_pool(3);
    const char* routine = "test";
    mips::gpr wp = mips::addr(0);
    call(func_80008338);
    wp = ctx.r[mips::v0];
    for (std::uint32_t i = 0; i < 40; ++i) wp = dl::write_command(rdram, &ctx, routine, wp, {0xE7000000u, i});
    wp = dl::write_command(rdram, &ctx, routine, wp, cmd::end_list());
    EXPECT_EQ(read_words_at(block(0) + DisplayListBlock::end), cmd::link());
    EXPECT_EQ(read_words_at(block(1) + DisplayListBlock::data), (cmd::Words{0xE7000000u, 31}));
    const std::vector<Command> list = walk_list(block(0));
    ASSERT_EQ(list.size(), 41u);
    for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(list[i].first_two(), (cmd::Words{0xE7000000u, i}));
    // Block 1 holds commands 31 to 39, which are nine, and the end command, so wp stands ten slots
    // past its data start.
    EXPECT_EQ(mips::lo32(wp), block(1) + DisplayListBlock::data + 10 * 8);
    expect_every_block_accounted();
}

TEST_F(ChainsTest, LongCommandNeedsTwoFreeSlots) {
    // At the last command slot a 16-byte command links first; an 8-byte one fits.
    struct Case {
        std::uint32_t commands_before;
        std::uint32_t size;
        bool links;
    };
    // The link slot is slot 31, so its offset is 248. With 30 commands before, wp is at offset
    // 240: 16 bytes test 240 + 8 < 248, which fails, while 8 bytes test 240 < 248 and fit. With 29
    // before, 24 bytes test 232 + 16 < 248 and fail as well.
    const Case cases[] = {{29, 16, false}, {30, 16, true}, {30, 8, false}, {31, 8, true}, {28, 24, false}, {29, 24, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.commands_before << " commands, then " << c.size << " bytes");
        thread_pool(3);
        call(func_80008338);
        mips::gpr wp = ctx.r[mips::v0];
        // put_command makes no room test, so these fill block 0 slot by slot and never link. That
        // is within bounds because no case puts more than 31 commands before the one under test,
        // and 31 leave wp exactly on the link slot.
        for (std::uint32_t i = 0; i < c.commands_before; ++i) wp = dl::put_command(rdram, "test", wp, {0xE7000000u, 0});
        // The first word differs with the size, and walk_list is expected below to return the
        // command with size / 4 words. The array always has six words, of which the shorter cases
        // store only the first four or two.
        const std::uint32_t words[6] = {c.size == 24 ? 0x03800000u : (c.size == 16 ? 0xBE000000u : 0xE7000000u), 1, 2, 3, 4, 5};
        wp = dl::write_long_command(rdram, &ctx, "test", wp, words, c.size / 4);
        // The returned pointer is just past the command, so taking off its size gives its start
        // whether or not a link came first.
        const std::uint32_t landed = mips::lo32(wp) - c.size;
        EXPECT_EQ(landed, c.links ? block(1) + DisplayListBlock::data : block(0) + DisplayListBlock::data + 8 * c.commands_before);
        // In the case of 29 commands and 16 bytes, the long command takes slots 29 and 30, so it
        // is the end command that has to link. The count below stays commands_before + 2 because
        // walk_list follows a link without listing it.
        wp = dl::write_command(rdram, &ctx, "test", wp, cmd::end_list());
        const std::vector<Command> list = walk_list(block(0));
        ASSERT_EQ(list.size(), c.commands_before + 2);
        EXPECT_EQ(list[c.commands_before].address, landed);
        EXPECT_EQ(list[c.commands_before].words.size(), c.size / 4);
    }
}

// ---- the frame release -------------------------------------------------------------

TEST_F(ChainsTest, FrameReleaseReturnsTheFiveChainsInItsOrder) {
    thread_pool(12);
    set_parity(1);
    // Two blocks per chain, taken in the order main, A, B, C, D.
    for (GeneratedFunction* fn : {func_80008338, func_80008338, func_80008418, func_80008418, func_800084CC,
                                  func_800084CC, func_80008580, func_80008580, func_80008634, func_80008634}) {
        call(fn);
    }
    // The chains go back in the order main, A, B, D, C, each put whole in front of the free list
    // without being reversed. Main keeps its order 0, 1 and each side chain its newest-first
    // order, such as 7, 6 for C. Blocks 10 and 11 were never taken and stay at the back.
    call(func_800080D4);
    // Each chain goes to the front: the last returned (C) leads.
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{block(7), block(6), block(9), block(8), block(5), block(4), block(3),
                                                       block(2), block(0), block(1), block(10), block(11)}));
    for (std::uint32_t heads : chain_heads()) EXPECT_EQ(read_u32(heads + 4), 0u) << hex(heads + 4);
    EXPECT_EQ(read_u32(dl_main_tails + 4), block(1)) << "the tail word is left";
    EXPECT_EQ(read_u32(dl_head_slot), dl_main_heads + 4);
    expect_every_block_accounted();
}

TEST_F(ChainsTest, ReleasingAnEmptyParityChangesOnlyTheSlotWords) {
    thread_pool(4);
    // A tail word with no head beside it: the release has to go by the head alone, so neither this
    // word nor the memory it names may change.
    write_u32(dl_main_tails, 0x80201234u);
    write_u32(dl_head_slot, 0);
    write_u32(dl_side_c_slot, 0);
    // The two slot words are zeroed before this snapshot and again after the call, which hides
    // what the release writes to them. A change to any other byte in the range fails the
    // comparison.
    const std::vector<std::uint8_t> before = read_bytes(0x80000000u, 0x300000);
    call(func_800080D4);
    write_u32(dl_head_slot, 0);
    write_u32(dl_side_c_slot, 0);
    EXPECT_EQ(read_bytes(0x80000000u, 0x300000), before);
}

// ---- eviction ------------------------------------------------------------------------------

struct EvictCase {
    const char* name;
    std::vector<std::vector<std::uint16_t>> ages;  // per list, from its head
    int evicted;                                   // entry number in planting order, -1 none
};

// Entry numbers run on from one list to the next. {{9}, {2, 9}} plants entries 0, 1 and 2 with
// ages 9, 2 and 9, so the tie is between 0 and 2 and goes to 2. Age 0 is no candidate at all, even
// when nothing else is cached.
const EvictCase evict_cases[] = {
    {"the oldest", {{3, 9}, {5}}, 1},
    {"a tie goes to the later list", {{9}, {2, 9}}, 2},
    {"a tie goes to the entry further from the head", {{9, 9}}, 1},
    {"age 0 is never evicted", {{0}, {0, 0}}, -1},
    {"age 0 beside an evictable entry", {{0, 1}}, 1},
    {"no lists", {}, -1},
};

TEST_F(ChainsTest, EvictionTakesTheOldestNonZeroAgeAndTheLaterOfATie) {
    for (const EvictCase& c : evict_cases) {
        SCOPED_TRACE(c.name);
        thread_pool(8);
        write_u32(load_cache_free, 0);
        std::vector<std::vector<Entry>> lists;
        std::uint32_t n = 0;
        for (const auto& ages : c.ages) {
            lists.emplace_back();
            for (std::uint16_t age : ages) lists.back().push_back({age, block(n++)});
        }
        write_u32(free_blocks, 0);
        plant_load_cache(lists);
        // thread_pool left the blocks linked to each other. Cutting the links makes each entry own
        // a chain of one block, so evicting one cannot drag in the blocks of its neighbours.
        for (std::uint32_t i = 0; i < n; ++i) write_u32(block(i) + DisplayListBlock::next, 0);
        call(func_8001C560);
        if (c.evicted < 0) {
            EXPECT_EQ(v0(), 0u);
            EXPECT_EQ(read_u32(load_cache_free), 0u);
            continue;
        }
        const std::uint32_t entry = entry_address(static_cast<std::uint32_t>(c.evicted));
        // The eviction hands back the chain's first block and does not put it on the free list
        // itself, while the emptied entry goes to the front of the free entries.
        EXPECT_EQ(v0(), block(static_cast<std::uint32_t>(c.evicted)));
        EXPECT_EQ(read_u32(load_cache_free), entry);
        EXPECT_EQ(read_u32(entry + TextureLoadCacheEntry::previous), 0u);
        for (std::uint32_t i = 0; i < lists.size(); ++i) {
            for (std::uint32_t e : cache_list(i)) EXPECT_NE(e, entry) << "still on list " << i;
        }
    }
}

TEST_F(ChainsTest, AnEmptyFreeListTakesTheEvictedChain) {
    thread_pool(6);
    // Blocks 0-2 are a cached list of age 4, 3-5 one of age 0; none is free.
    write_u32(block(2) + DisplayListBlock::next, 0);
    write_u32(block(3) + DisplayListBlock::previous, 0);
    write_u32(free_blocks, 0);
    // Entry 0 has the only nonzero age, so the allocator must evict it. Its three blocks become
    // the new free list: block 0 is handed out, and 1 and 2 remain. The chain of age 0 stays
    // cached.
    plant_load_cache({{{4, block(0)}, {0, block(3)}}});
    call(func_80008338);
    EXPECT_EQ(v0(), block(0) + DisplayListBlock::data);
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{block(1), block(2)}));
    expect_every_block_accounted();
}

// The pool exhausted with nothing evictable: the allocators used to take the
// free head 0 as a block and write through emulated address 0.
TEST_F(ChainsTest, ExhaustedPoolStopsNamingThePool) {
    const std::pair<GeneratedFunction*, const char*> allocators[] = {{func_80008338, "func_80008338"},
                                                                     {func_80008418, "func_80008418"},
                                                                     {func_800084CC, "func_800084CC"},
                                                                     {func_80008580, "func_80008580"},
                                                                     {func_80008634, "func_80008634"}};
    // Each allocator runs in a child process, since the failure ends the process. The one cached
    // list has age 0 and so cannot be evicted, and the message has to begin with the name of the
    // allocator that was called.
    for (const auto& [fn, name] : allocators) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                thread_pool(1);
                plant_load_cache({{{0, block(0)}}});
                write_u32(free_blocks, 0);
                call(fn);
            },
            ::testing::ExitedWithCode(1),
            std::string(name) +
                ": the display-list block pool is exhausted and no cached texture-load list can be evicted; free list "
                "at 0x80107FA0\n$");
    }
}

// ---- aging ----------------------------------------------------------------------------------

TEST_F(ChainsTest, AgingReleasesAtEighteenHundred) {
    struct Case {
        std::uint16_t age;
        bool released;
        std::uint16_t after;
    };
    // The age is compared before it is raised: 1799 becomes 1800 and stays, and 1800 is released
    // on the next pass. An entry starting at 0 thus lives through 1800 passes and goes on the
    // 1801st. 0xFFFF is released rather than wrapping round to 0. The last field is checked only
    // for kept entries.
    const Case cases[] = {{0, false, 1}, {1, false, 2}, {1799, false, 1800}, {1800, true, 0}, {0xFFFF, true, 0}};
    thread_pool(std::size(cases));
    write_u32(free_blocks, 0);
    std::vector<Entry> list;
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        // Each block becomes a chain of its own, so the free list at the end shows exactly which
        // entries gave theirs back.
        write_u32(block(i) + DisplayListBlock::next, 0);
        write_u32(block(i) + DisplayListBlock::previous, 0);
        list.push_back({cases[i].age, block(i)});
    }
    plant_load_cache({list, {}});
    call(func_8001D964);
    std::vector<std::uint32_t> kept, freed;
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const std::uint32_t e = entry_address(i);
        if (cases[i].released) {
            freed.push_back(e);
        } else {
            kept.push_back(e);
            EXPECT_EQ(read_u16(e + TextureLoadCacheEntry::age), cases[i].after) << "age " << cases[i].age;
        }
    }
    EXPECT_EQ(cache_list(0), kept);
    // Released entries go on the front of the free entries, the later first.
    EXPECT_EQ(entries_from(read_u32(load_cache_free)), (std::vector<std::uint32_t>{freed[1], freed[0]}));
    // The free list was empty, so it holds only the chains of entries 3 and 4. Entry 4 is met
    // later, so its block leads.
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{block(4), block(3)}));
    expect_every_block_accounted();
}

TEST_F(ChainsTest, NewEntryComesOffTheFreeEntriesOntoItsList) {
    plant_load_cache({{}, {{7, 0}}});
    const std::uint32_t old_head = cache_list(1)[0];
    // Only entry 0 is in use here, so entries 5 and 6 can be linked by hand into a free list of
    // two, a before b. The third request below then finds it empty and returns 0, which callers
    // have to test for.
    const std::uint32_t a = entry_address(5), b = entry_address(6);
    write_words(a, {b, 0});
    write_words(b, {0, a});
    write_u32(load_cache_free, a);
    // Only the low 16 bits count: 0x10001 selects list 1, where the new entry goes in front of the
    // old head.
    set_args({0x10001});  // the index is a halfword
    call(func_8001DB30);
    EXPECT_EQ(v0(), a);
    EXPECT_EQ(cache_list(1), (std::vector<std::uint32_t>{a, old_head}));
    EXPECT_EQ(entries_from(read_u32(load_cache_free)), std::vector<std::uint32_t>{b});
    set_args({0});
    call(func_8001DB30);
    EXPECT_EQ(v0(), b);
    EXPECT_EQ(cache_list(0), std::vector<std::uint32_t>{b});
    set_args({0});
    call(func_8001DB30);
    EXPECT_EQ(v0(), 0u) << "no free entry";
}

// ---- deferred release ------------------------------------------------------------------------

constexpr std::uint32_t mesh_address = 0x80190000u;

class DeferredTest : public DisplayListTest {
protected:
    // The mesh fields in the order of a release record's words: field i is copied to the word at 4
    // * i. The order in which the words are later released is a different one.
    static constexpr std::uint32_t chain_fields[DeferredRelease::words] = {
        ModelMesh::command_head,     ModelMesh::vertex_chains,     ModelMesh::vertex_chains + 4,
        ModelMesh::colour_chains,    ModelMesh::colour_chains + 4, ModelMesh::primitive_records,
        ModelMesh::position_records};

    // A cached mesh whose seven chains are one block each, blocks first to
    // first + 6 (none with first ~0).
    void plant_mesh(std::uint32_t mesh, std::uint32_t first, std::uint32_t flags) {
        write_u32(mesh + ModelMesh::flags, flags);
        for (std::uint32_t i = 0; i < DeferredRelease::words; ++i) {
            const std::uint32_t b = first == ~0u ? 0 : block(first + i);
            // Both link words are cleared so that each field owns exactly one block, whatever
            // thread_pool had linked before.
            if (b != 0) write_words(b, {0, 0});
            write_u32(mesh + chain_fields[i], b);
        }
    }
};

TEST_F(DeferredTest, QueueingCopiesTheSevenChainsAndClearsTheMeshFlags) {
    thread_pool(7);
    write_u32(free_blocks, 0);
    plant_mesh(mesh_address, 0, 0xFFFFFFFFu);
    set_args({mesh_address});
    call(func_80012854);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u16(DeferredRelease::count), 1u);
    for (std::uint32_t i = 0; i < DeferredRelease::words; ++i) EXPECT_EQ(read_u32(DeferredRelease::at(0) + 4 * i), block(i));
    // With every flag set beforehand, the result shows that bits 0x08 and 0x10 are cleared and the
    // other thirty stay.
    EXPECT_EQ(read_u32(mesh_address + ModelMesh::flags), 0xFFFFFFE7u);
    expect_every_block_accounted();

    // This mesh has keep_lists but not kept_lists, and no chains. It must be turned down without
    // using up a record.
    plant_mesh(mesh_address + ModelMesh::size, ~0u, ModelMesh::keep_lists);
    set_args({mesh_address + ModelMesh::size});
    call(func_80012854);
    EXPECT_EQ(v0(), 0u) << "no kept lists";
    EXPECT_EQ(read_u16(DeferredRelease::count), 1u);
}

// The queue has 64 records. When it is full the call returns 0 and leaves the flags and chains as
// they were, so the mesh still owns its blocks. Clearing the flags here would lose track of them.
TEST_F(DeferredTest, SixtyFifthReleaseIsRefusedAndKeepsTheMeshChains) {
    thread_pool(0);
    write_u16(DeferredRelease::count, 64);
    const std::uint32_t flags = ModelMesh::kept_lists | ModelMesh::keep_lists;
    write_u32(mesh_address + ModelMesh::flags, flags);
    write_u32(mesh_address + ModelMesh::command_head, 0x80201000u);
    set_args({mesh_address});
    call(func_80012854);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_u16(DeferredRelease::count), 64u);
    EXPECT_EQ(read_u32(mesh_address + ModelMesh::flags), flags);
    EXPECT_EQ(read_u32(mesh_address + ModelMesh::command_head), 0x80201000u);
}

TEST_F(DeferredTest, ReleaseGoesThroughEachRecordInItsChainOrder) {
    thread_pool(14);
    write_u32(free_blocks, 0);
    plant_mesh(mesh_address, 0, ModelMesh::kept_lists);
    plant_mesh(mesh_address + ModelMesh::size, 7, ModelMesh::kept_lists);
    // colour_chains is field 3, so for the second mesh, whose blocks start at 7, this drops block
    // 10. That block is planted below as the only free one, so all 14 stay accounted for and it
    // ends up last.
    write_u32(mesh_address + ModelMesh::size + ModelMesh::colour_chains, 0);  // an empty chain is skipped
    write_u32(block(10), 0);
    for (std::uint32_t m : {mesh_address, mesh_address + ModelMesh::size}) {
        set_args({m});
        call(func_80012854);
        ASSERT_EQ(v0(), 1u);
    }
    write_u32(block(10) + DisplayListBlock::previous, 0);
    write_u32(free_blocks, block(10));  // the block left out of the second record
    // For the first mesh the words are released as 0, 1, 3, 2, 4, 6, 5, so its blocks read 5, 6,
    // 4, 2, 3, 1, 0 from the front. The second mesh follows in the same order without block 10 and
    // therefore stands ahead of the first.
    call(func_800086E8);
    // Record words in release order +0x00, +0x04, +0x0C, +0x08, +0x10, +0x18,
    // +0x14, each to the front: the last released leads.
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{block(12), block(13), block(11), block(9), block(8), block(7),
                                                       block(5), block(6), block(4), block(2), block(3), block(1),
                                                       block(0), block(10)}));
    EXPECT_EQ(read_u16(DeferredRelease::count), 0u);
    EXPECT_EQ(read_u32(DeferredRelease::at(1)), block(7)) << "the record words stay";
}

// ---- bad input --------------------------------------------------------------------------------

TEST_F(ChainsTest, BadAddressesStopWithAMessage) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        {"mesh outside RDRAM",
         [this] {
             set_args({0x00001000u});
             call(func_80012854);
         },
         "func_80012854: record outside RDRAM at 0x00001000"},
        {"head slot outside RDRAM",
         [this] {
             thread_pool(2);
             // The allocator reads its slot word and then follows it to a head word, so a bad
             // address in the slot has to be caught before anything is read or written through it.
             write_u32(dl_head_slot, 0x7FFFFFF0u);
             call(func_80008338);
         },
         "func_80008338: record outside RDRAM at 0x7FFFFFF0"},
        {"a released chain in a cycle",
         [this] {
             thread_pool(3);
             // The pool was threaded 0, 1, 2. Pointing block 2 back at block 0 leaves the chain
             // without an end, so a plain walk to the zero link would never finish.
             write_u32(block(2) + DisplayListBlock::next, block(0));
             write_u32(dl_main_heads, block(0));
             write_u32(free_blocks, 0);
             call(func_800080D4);
         },
         "func_800080D4: display-list chain runs in a cycle, from block 0x803CC000"},
        {"a cached list in a cycle",
         [this] {
             plant_load_cache({{{1, 0}, {2, 0}}});
             write_u32(entry_address(1) + TextureLoadCacheEntry::next, entry_address(0));
             call(func_8001C560);
         },
         "func_8001C560: cached texture-load list runs in a cycle, list 0x00000000"},
    };
    // Each case runs in a child process because the failure ends it, and what a closure writes to
    // emulated memory stays in that child. The $ in the pattern requires the message to be the
    // last thing printed.
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                vantor::testing::send_stdout_to_stderr();
                c.run();
            },
            ::testing::ExitedWithCode(1), std::string(c.message) + "\n$")
            << c.name;
    }
}

// ---- every block accounted for ------------------------------------------------------------------

TEST_F(ChainsTest, EveryBlockStaysInOnePlaceOverRandomRounds) {
    // Runs the allocators, releases, cache and mesh queue in random order and checks after each
    // round that no block is lost or in two places at once.
    constexpr std::uint32_t blocks = 400;
    thread_pool(blocks);
    // Free entries for cached lists of four texture records.
    const std::uint32_t lists = 4;
    plant_load_cache(std::vector<std::vector<Entry>>(lists));
    for (std::uint32_t i = 0; i < 32; ++i) {
        const std::uint32_t e = entry_address(i);
        write_u32(e + TextureLoadCacheEntry::next, i + 1 < 32 ? entry_address(i + 1) : 0);
        write_u32(e + TextureLoadCacheEntry::previous, i > 0 ? entry_address(i - 1) : 0);
    }
    write_u32(load_cache_free, entry_address(0));
    // The fixed seed gives the same sequence of rounds on each run, so the round number in a
    // failure message is enough to find it again.
    std::mt19937 random(61);
    std::uint32_t meshes = 0;
    std::vector<std::uint32_t> kept;  // chains of meshes not yet queued
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        switch (random() % 8) {
            case 0:
            case 1: {
                // A frame: some commands in the main chain, scratch in the side chains.
                for (std::uint32_t n = random() % 4; n > 0; --n) call(func_80008338);
                GeneratedFunction* sides[] = {func_80008418, func_800084CC, func_80008580, func_80008634};
                for (std::uint32_t n = random() % 4; n > 0; --n) call(sides[random() % 4]);
                break;
            }
            case 2: {
                // The frame reset: release the parity, age the cache, flip.
                call(func_800080D4);
                call(func_8001D964);
                // The flip comes last because func_800080D4 returns the chains of the parity in
                // force. Flipping first would aim it at the other set of heads.
                set_parity(read_u8(RenderState::at(RenderState::frame_parity)) ^ 1);
                break;
            }
            case 3: {
                // A cached texture-load list built on its own chain.
                set_args({static_cast<std::uint32_t>(random() % lists)});
                call(func_8001DB30);
                const std::uint32_t entry = v0();
                // All 32 entries may be in use, and then no list is built this round.
                if (entry == 0) break;
                // Age 0 keeps the entry from being evicted while its own chain is being built,
                // since an allocation below may find the free list empty. The block word is zeroed
                // so that the chain starts empty.
                write_u16(entry + TextureLoadCacheEntry::age, 0);
                write_u32(entry + TextureLoadCacheEntry::block, 0);
                const std::uint32_t saved_head = read_u32(dl_head_slot), saved_tail = read_u32(dl_tail_slot);
                write_u32(dl_head_slot, entry + TextureLoadCacheEntry::block);
                // A cache entry has a head word for its chain but the allocator also stores a
                // tail, so the tail goes to a scratch word outside the entry. Both slots are put
                // back afterwards, or later main blocks would join this cached list.
                write_u32(dl_tail_slot, 0x80170000u);
                for (std::uint32_t n = 1 + random() % 2; n > 0; --n) call(func_80008338);
                write_u32(dl_head_slot, saved_head);
                write_u32(dl_tail_slot, saved_tail);
                break;
            }
            case 4: {
                // A mesh keeps a list of its own, later queued for release.
                const std::uint32_t mesh = mesh_address + ModelMesh::size * meshes++;
                for (std::uint32_t i = 0; i < ModelMesh::size; i += 4) write_u32(mesh + i, 0);
                write_u32(mesh + ModelMesh::flags, ModelMesh::kept_lists);
                const std::uint32_t saved_head = read_u32(dl_head_slot), saved_tail = read_u32(dl_tail_slot);
                write_u32(dl_head_slot, mesh + ModelMesh::command_head);
                write_u32(dl_tail_slot, mesh + ModelMesh::command_tail);
                call(func_80008338);
                write_u32(dl_head_slot, saved_head);
                write_u32(dl_tail_slot, saved_tail);
                set_args({mesh});
                call(func_80012854);
                // A refused mesh still owns its block, which is then in neither the queue nor the
                // free list. Its chain is remembered here and passed to the check, which would
                // otherwise count the block as lost.
                if (v0() == 0) kept.push_back(read_u32(mesh + ModelMesh::command_head));
                break;
            }
            case 5:
                call(func_800086E8);
                break;
            default:
                // Time passes for the cache.
                call(func_8001D964);
                break;
        }
        expect_every_block_accounted(kept);
        // Stops at the first bad round, since the same damage would fail the check in every round
        // after it.
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
