/*
 * Runs translated routines directly on emulated RDRAM: a test plants records and tables, loads the
 * argument registers, calls a routine, then checks v0 and the memory it left. The block-taking,
 * word-stream and vertex-reservation routines share one resource, the free list of display-list
 * blocks. Its head is a single word, `free_blocks`, so a test links blocks with `chain` and then
 * writes the head itself. Tests that must prove nothing happened check that this head, the counts
 * or the side-chain heads have not moved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display_list/display_list.h"
#include "retrace/retrace.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

using namespace translated::records;

namespace {

namespace rt = translated::retrace;

// gtest builds a new fixture object for each test, but calls within one test share memory and
// registers, so a later call sees what earlier ones left behind.
class RetraceSlotsTest : public vantor::testing::RdramTest {
protected:
    // The base set-up has to come first, since the routine called below already works on the
    // fixture's memory and registers.
    void SetUp() override {
        RdramTest::SetUp();
        // The side-chain allocators push on the current parity's chains.
        call(func_80008020);
    }

    // Returns the slots in table order with 0 for an empty one, so a comparison checks positions
    // as well as contents.
    std::vector<std::uint32_t> slots() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < RenderState::callback_count; ++i) out.push_back(read_u32(RenderState::at(RenderState::callbacks) + 4 * i));
        return out;
    }

    std::uint32_t call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }

    // Blocks at the given addresses, chained in that order.
    void chain(const std::vector<std::uint32_t>& blocks) {
        // The two ends get 0 as their outer link. For {A, B, C}, B receives next = C and previous
        // = A, while A's previous and C's next are 0. Only links are written: neither the data
        // words nor any list head change.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            write_u32(blocks[i] + DisplayListBlock::next, i + 1 < blocks.size() ? blocks[i + 1] : 0);
            write_u32(blocks[i] + DisplayListBlock::previous, i > 0 ? blocks[i - 1] : 0);
        }
    }

    // One cached texture-load list of age 3 whose chain starts at 0x80202000.
    static constexpr std::uint32_t heads = 0x80203000u, entry = 0x80203100u;
    // With an image count of 1, `heads` is a table of one word, and that word leads to `entry`.
    // The blocks at 0x80202000 are not linked here, so a test that expects the eviction must chain
    // them itself.
    void plant_evictable_list() {
        write_u16(texture_image_count, 1);
        write_u32(load_cache_heads, heads);
        write_u32(heads, entry);
        write_u16(entry + TextureLoadCacheEntry::age, 3);
        write_u32(entry + TextureLoadCacheEntry::block, 0x80202000u);
    }

    // The free list from its head, checking each back link on the way.
    std::vector<std::uint32_t> free_list() const {
        std::vector<std::uint32_t> out;
        std::uint32_t previous = 0;
        // The limit of 16 ends the walk if a broken link closes the list into a ring, so the test
        // fails on the comparison instead of hanging.
        for (std::uint32_t block = read_u32(free_blocks); block != 0 && out.size() < 16;
             block = read_u32(block + DisplayListBlock::next)) {
            // The head must have 0 as its back link, which is why `previous` starts at 0.
            EXPECT_EQ(read_u32(block + DisplayListBlock::previous), previous) << std::hex << block;
            out.push_back(block);
            previous = block;
        }
        return out;
    }
};

// ---- callback slots -------------------------------------------------------------

TEST_F(RetraceSlotsTest, FifthRoutineIsRefusedAndTheFourStay) {
    const std::vector<std::uint32_t> routines = {controller_tick_routine, 0x80001000u, controller_tick_routine, 0x80002000u};
    for (std::uint32_t r : routines) EXPECT_EQ(call_v0(func_80012AAC, {r}), 1u);
    EXPECT_EQ(slots(), routines) << "the same routine twice takes two slots";
    // With no slot empty the answer is 0 rather than 1, and no earlier routine is pushed out.
    EXPECT_EQ(call_v0(func_80012AAC, {0x80005000u}), 0u);
    EXPECT_EQ(slots(), routines);
}

TEST_F(RetraceSlotsTest, RemoveClearsTheFirstMatchAndRegisterRefillsTheGap) {
    for (std::uint32_t r : {0x80001000u, 0x80002000u, 0x80001000u}) call_v0(func_80012AAC, {r});
    // The slots hold {0x80001000, 0x80002000, 0x80001000, 0} here. Removal answers with the
    // routine's own address, empties slot 0 only and moves nothing down, so the second
    // registration in slot 2 survives.
    EXPECT_EQ(call_v0(func_80012AE4, {0x80001000u}), 0x80001000u);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{0, 0x80002000u, 0x80001000u, 0}));
    EXPECT_EQ(call_v0(func_80012AE4, {0x80007000u}), 0u) << "in no slot";
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{0, 0x80002000u, 0x80001000u, 0}));
    // Both slot 0 and slot 3 are empty; the new routine must land in the lower one.
    EXPECT_EQ(call_v0(func_80012AAC, {0x80003000u}), 1u);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{0x80003000u, 0x80002000u, 0x80001000u, 0}));
    call(func_80012B18);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>(4, 0)));
}

// ---- time between retraces ----------------------------------------------------------

struct IntervalCase {
    std::uint32_t previous;
    std::uint32_t now;
    std::uint32_t interval;
};

// In the first case plain subtraction would give 1234 - 0xFFFFFFFF = 1235 in 32 bits, so the
// expected 0 shows that this previous value is handled apart. The last case shows that a previous
// time of 0 is an ordinary time.
const IntervalCase interval_cases[] = {
    {0xFFFFFFFFu, 1234, 0},           // no previous retrace yet
    {1000, 1750, 750},
    {0xFFFFFF00u, 0x00000100u, 0x200},  // across the 32-bit wrap
    {0, 0, 0},
};

TEST_F(RetraceSlotsTest, IntervalIsTheDifferenceToThePreviousRetrace) {
    for (const IntervalCase& c : interval_cases) {
        SCOPED_TRACE(::testing::Message() << "previous " << c.previous << " now " << c.now);
        // A junk value is planted so that the cases expecting 0 pass only if the routine really
        // stores it.
        write_u32(RenderState::at(RenderState::retrace_interval), 0xDEADBEEFu);
        write_u32(RenderState::at(RenderState::previous_retrace), c.previous);
        write_u32(retrace_time, c.now);
        call(func_80012D80);
        EXPECT_EQ(read_u32(RenderState::at(RenderState::retrace_interval)), c.interval);
        // The current time is remembered in every case, including the one without a previous
        // retrace; the next interval depends on it.
        EXPECT_EQ(read_u32(RenderState::at(RenderState::previous_retrace)), c.now);
    }
}

// ---- command patching -----------------------------------------------------------------

TEST_F(RetraceSlotsTest, PatchingWritesTheAddressAndTheSelectorBits) {
    const std::uint32_t commands = 0x80200000u;
    // Two address commands; three selector commands, one beyond the count.
    write_u16(address_patch_count, 2);
    // The table entries are addresses of two-word commands, and the patch goes into the second
    // word, at +4. The third entry is a valid address too, so reading past the count of 2 would
    // show up as a changed command, not as a stop.
    write_words(address_patch_table, {commands, commands + 0x10, commands + 0x20});
    write_u16(selector_patch_count, 2);
    write_words(selector_patch_table, {commands + 0x30, commands + 0x40, commands + 0x50});
    for (std::uint32_t i = 0; i < 6; ++i) write_words(commands + 0x10 * i, {0xFD100000u, 0xFFFFFFFFu});
    // This word starts with its top byte clear while the other selector word starts with all bits
    // set. Together they show which bits are set, which are cleared and which are kept.
    write_u32(commands + 0x44, 0x00ABCDEFu);

    struct Case {
        std::uint32_t selector_flag;
        std::uint32_t first;
        std::uint32_t second;
    };
    // Only the low byte of the flag counts.
    for (const Case& c : {Case{1, 0xFEFFFFFFu, 0x02ABCDEFu}, Case{0x100, 0xFFFFFFFFu, 0x03ABCDEFu}}) {
        SCOPED_TRACE(::testing::Message() << "flag " << c.selector_flag);
        set_args({0x80380000u, c.selector_flag});
        call(func_80012CE0);
        EXPECT_EQ(read_u32(commands + 0x04), 0x80380000u);
        EXPECT_EQ(read_u32(commands + 0x14), 0x80380000u);
        EXPECT_EQ(read_u32(commands + 0x24), 0xFFFFFFFFu) << "beyond the count";
        EXPECT_EQ(read_u32(commands + 0x34), c.first);
        EXPECT_EQ(read_u32(commands + 0x44), c.second);
        EXPECT_EQ(read_u32(commands + 0x54), 0xFFFFFFFFu) << "beyond the count";
        EXPECT_EQ(read_u32(commands + 0x30), 0xFD100000u) << "first words untouched";
    }
}

TEST_F(RetraceSlotsTest, PatchingWithBothCountsZeroWritesNothing) {
    // Table entries that point at nothing usable: with count 0 none is read.
    write_words(address_patch_table, {0x00000010u});
    write_words(selector_patch_table, {0x00000010u});
    // The counts are not written in this test, which relies on them starting at 0. Comparing the
    // whole range catches a write to a place no single check would name.
    std::vector<std::uint8_t> before = read_bytes(0x80000000u, 0x120000);
    set_args({0x80380000u, 1});
    call(func_80012CE0);
    EXPECT_EQ(read_bytes(0x80000000u, 0x120000), before);
}

TEST_F(RetraceSlotsTest, PatchAddressOutsideRdramStopsWithAMessage) {
    write_u16(address_patch_count, 1);
    write_words(address_patch_table, {0x00000010u});
    // The routine ends the process, so gtest runs the block in a child. The message pattern is
    // matched against stderr only, hence the redirection of stdout. The reported address is the
    // second word of the command: 0x10 + 4 = 0x14.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            set_args({0x80380000u, 0});
            call(func_80012CE0);
        },
        ::testing::ExitedWithCode(1), "func_80012CE0: record outside RDRAM at 0x00000014");
}

// ---- the free list ----------------------------------------------------------------------

TEST_F(RetraceSlotsTest, ChainGoesInFrontOfTheFreeListAndIsCounted) {
    call(func_80012B88);
    EXPECT_EQ(v0(), 0u);
    chain({0x80200000u, 0x80200200u});
    write_u32(free_blocks, 0x80200000u);
    chain({0x80201000u, 0x80201400u, 0x80201800u});
    // The new head's back link must be reset to 0 by the routine; `free_list` would report this
    // value otherwise.
    write_u32(0x80201000u + DisplayListBlock::previous, 0x80209999u);  // a stale back link
    set_args({0x80201000u});
    call(func_80012B40);
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{0x80201000u, 0x80201400u, 0x80201800u, 0x80200000u,
                                                       0x80200200u}));
    call(func_80012B88);
    // The answer is in bytes: each block is 264 bytes, 8 of links and 256 of data, so five blocks
    // give 1320.
    EXPECT_EQ(v0(), 5u * 264u);

    set_args({0});
    call(func_80012B40);
    EXPECT_EQ(free_list().size(), 5u) << "no chain, no change";
}

TEST_F(RetraceSlotsTest, TakingABlockUnlinksTheHead) {
    // A cached list that could be evicted, and must not be while blocks are free.
    plant_evictable_list();
    chain({0x80200000u, 0x80200200u});
    write_u32(free_blocks, 0x80200000u);
    // The second block becomes the head and its back link must turn to 0, which the walk in
    // `free_list` checks.
    call(func_80012BAC);
    EXPECT_EQ(v0(), 0x80200000u);
    EXPECT_EQ(free_list(), std::vector<std::uint32_t>{0x80200200u});
    call(func_80012BAC);
    EXPECT_EQ(v0(), 0x80200200u);
    EXPECT_EQ(read_u32(free_blocks), 0u);
    EXPECT_EQ(read_u32(heads), entry) << "nothing recycled while blocks were free";
    EXPECT_EQ(read_u32(load_cache_free), 0u);
}

TEST_F(RetraceSlotsTest, EmptyFreeListRecyclesFirst) {
    // One cached texture-load list, old enough to be evicted, holding the chain.
    plant_evictable_list();
    chain({0x80202000u, 0x80202200u, 0x80202400u});
    const std::uint64_t sp = static_cast<std::uint64_t>(ctx.r[mips::sp]);
    // The free list is empty, so the planted list's three blocks are released to it first; the
    // first of them is then handed out and two remain.
    call(func_80012BAC);
    EXPECT_EQ(v0(), 0x80202000u);
    EXPECT_EQ(read_u32(load_cache_free), entry) << "the evicted list's entry is free";
    EXPECT_EQ(read_u32(heads), 0u);
    EXPECT_EQ(free_list(), (std::vector<std::uint32_t>{0x80202200u, 0x80202400u}));
    // The path through the recycling makes nested calls, so the stack pointer is compared to show
    // that every frame was given back.
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);

    // Nothing to recycle either: no block, and the list stays empty.
    write_u32(free_blocks, 0);
    // The only cached list went in the first call, so clearing the head leaves no source of
    // blocks. Callers have to expect 0 from this routine.
    call(func_80012BAC);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(read_u32(free_blocks), 0u);
}

// ---- word streams --------------------------------------------------------------------------

TEST_F(RetraceSlotsTest, StreamAppendsNeedBitThirty) {
    const std::uint32_t data = 0x80210008u;
    write_u32(primitive_records.block, data);
    write_u32(position_records.block, data + 0x200);
    // 0xBFFFFFFF has every bit set except bit 30, so no other flag bit can let an append through.
    for (std::uint32_t flags : {0u, 0xBFFFFFFFu}) {
        for (GeneratedFunction* fn : {func_80012DC0, func_80012EBC}) call_v0(fn, {flags, 0x1234});
        for (GeneratedFunction* fn : {func_80012E44, func_80012F40}) call_v0(fn, {flags});
        call_v0(func_80012C3C, {0x123456, flags, 7});
    }
    EXPECT_EQ(read_u8(primitive_records.count), 0u);
    EXPECT_EQ(read_u8(position_records.count), 0u);
    EXPECT_EQ(read_u32(dl_side_c_heads), 0u) << "no block taken";
    EXPECT_EQ(read_u32(dl_side_d_heads), 0u);
}

TEST_F(RetraceSlotsTest, StreamAWordsGoToConsecutivePlaces) {
    const std::uint32_t data = 0x80210008u;
    write_u32(primitive_records.block, data);
    // The count is the index of the next free word: with 3 words present, the first append goes to
    // byte 3 * 4 = 12 and four appends end at 7.
    write_u8(primitive_records.count, 3);
    write_u32(data + 16, 0xFFFFFFFFu);
    const std::uint64_t sp = static_cast<std::uint64_t>(ctx.r[mips::sp]);
    call_v0(func_80012DC0, {0x40000000u, 0xAAAA0001u});
    // Bit 31 is set along with bit 30 here and must make no difference. The two calls after this
    // one take no word argument and append 0.
    call_v0(func_80012EBC, {0xC0000000u, 0xAAAA0002u});
    call_v0(func_80012E44, {0x40000000u});
    call_v0(func_80012F40, {0x40000000u});
    EXPECT_EQ(read_u8(primitive_records.count), 7u);
    EXPECT_EQ(read_u32(data + 12), 0xAAAA0001u);
    EXPECT_EQ(read_u32(data + 16), 0xAAAA0002u);
    EXPECT_EQ(read_u32(data + 20), 0u);
    EXPECT_EQ(read_u32(data + 24), 0u);
    EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
    EXPECT_EQ(read_u32(dl_side_c_heads), 0u) << "no block taken";
    EXPECT_EQ(read_u32(dl_side_d_heads), 0u);
}

TEST_F(RetraceSlotsTest, FullStreamTakesANewBlockBeforeWriting) {
    const std::uint32_t old_data = 0x80210008u;
    const std::uint32_t new_block = 0x80220000u;
    const std::uint32_t new_data = new_block + DisplayListBlock::data;
    write_u32(primitive_records.block, old_data);
    write_u8(primitive_records.count, 63);
    chain({new_block});
    write_u32(free_blocks, new_block);
    // Word 63 lies at byte 252 and fills the block. The routine checks for a full block before it
    // writes, not after, so the replacement is taken only by the next append.
    call_v0(func_80012DC0, {0x40000000u, 0x11111111u});
    EXPECT_EQ(read_u32(old_data + 252), 0x11111111u) << "the 64th word";
    EXPECT_EQ(read_u8(primitive_records.count), 64u);
    EXPECT_EQ(read_u32(free_blocks), new_block) << "no block taken yet";
    call_v0(func_80012DC0, {0x40000000u, 0x22222222u});
    EXPECT_EQ(read_u32(free_blocks), 0u);
    EXPECT_EQ(read_u32(dl_side_c_heads), new_block) << "the block went to side chain C";
    EXPECT_EQ(read_u32(primitive_records.block), new_data);
    EXPECT_EQ(read_u32(new_data), 0x22222222u);
    EXPECT_EQ(read_u8(primitive_records.count), 1u);
    EXPECT_EQ(read_u32(old_data + 256), 0u) << "nothing past the old block";
}

TEST_F(RetraceSlotsTest, StreamBCarriesTheTagInTheTopByte) {
    const std::uint32_t new_block = 0x80230000u;
    const std::uint32_t new_data = new_block + DisplayListBlock::data;
    write_u32(position_records.block, 0x80210008u);
    write_u8(position_records.count, 64);
    // A second free block is supplied so that taking one block too many would be visible in the
    // list head.
    chain({new_block, 0x80230200u});
    write_u32(free_blocks, new_block);
    // The count of 64 forces a new block. The address keeps its low 24 bits, 0x123456, and its own
    // top byte 0xFF is replaced by the tag's low byte 0xAB.
    call_v0(func_80012C3C, {0xFF123456u, 0x40000000u, 0x1AB});
    call_v0(func_80012C3C, {0x00000001u, 0x40000000u, 0x02});
    EXPECT_EQ(read_u32(free_blocks), 0x80230200u) << "one block taken";
    EXPECT_EQ(read_u32(dl_side_d_heads), new_block) << "the block went to side chain D";
    EXPECT_EQ(read_u32(new_data), 0xAB123456u) << "tag above 8 bits shifts out";
    EXPECT_EQ(read_u32(new_data + 4), 0x02000001u);
    EXPECT_EQ(read_u8(position_records.count), 2u);
    EXPECT_EQ(read_u8(primitive_records.count), 0u);
}

// ---- vertex reservation -----------------------------------------------------------------------

struct ReserveCase {
    std::uint32_t count_before;
    std::uint32_t added;
    bool flushes;
    // Each byte is a slot number times 4. Bytes 1 to 3 hold the first three reserved slots and
    // byte 0 the fourth; with fewer than four, byte 0 repeats the first slot, and with one, all
    // four are equal.
    std::vector<std::uint8_t> index;  // bytes 0..3 of the index record
    std::uint32_t slot;               // where the result word points, in slots from the base
    std::uint32_t count_after;
};

// A batch holds 64 slots. 61 + 3 = 64 still fits, 62 + 3 = 65 does not. In the last case 10 +
// 0x103 = 0x10D, whose low byte is 13, so no flush happens.
const ReserveCase reserve_cases[] = {
    {5, 1, false, {20, 20, 20, 20}, 5, 6},
    {5, 3, false, {20, 20, 24, 28}, 5, 8},
    {5, 4, false, {32, 20, 24, 28}, 5, 9},
    {61, 3, false, {244, 244, 248, 252}, 61, 64},  // exactly full
    {62, 3, true, {0, 0, 4, 8}, 0, 3},             // one over: flushed first
    {10, 0x103, false, {40, 40, 44, 48}, 10, 13},  // the count byte wraps with a2, n is its low byte
};

TEST_F(RetraceSlotsTest, ColourReservationFillsTheIndexRecord) {
    const std::uint32_t base = 0x80240000u, record = 0x80250000u, result = 0x80250010u, list = 0x80300040u;
    const std::uint32_t pending = 0x80300008u, spare = 0x80260000u, positions = 0x80270008u;
    for (const ReserveCase& c : reserve_cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count_before << " added " << c.added);
        // An open colour batch whose load waits in the list's block, and one
        // free block for the next batch.
        write_u32(BatchState::colour_data, base);
        // All of this is planted again for each case, because a flush consumes the spare block,
        // fills the pending load and moves the batch to new data.
        write_u32(BatchState::pending_colour_load, pending);
        write_words(pending, {0, 0});
        write_u32(dl_block_end, 0x80300100u);
        chain({spare});
        write_u32(free_blocks, spare);
        write_u32(dl_side_b_heads, 0);
        write_u32(position_records.block, positions);
        write_u8(position_records.count, 0);
        write_u8(BatchState::colour_count, static_cast<std::uint8_t>(c.count_before));
        set_args({list, record, c.added, result, 0x40000005u});
        const std::uint64_t sp = static_cast<std::uint64_t>(ctx.r[mips::sp]);
        call(func_80012FB8);
        // After a flush the slots come from the spare block, not from the old batch, and numbering
        // restarts at 0.
        const std::uint32_t data = c.flushes ? spare + DisplayListBlock::data : base;
        EXPECT_EQ(read_bytes(record, 4), c.index);
        EXPECT_EQ(read_u32(result), data + 4 * c.slot);
        EXPECT_EQ(read_u8(BatchState::colour_count), c.count_after);
        EXPECT_EQ(static_cast<std::uint64_t>(ctx.r[mips::sp]), sp);
        if (c.flushes) {
            // The close wrote the full batch's load and opened the next at the list.
            EXPECT_EQ(v0(), list + 8);
            EXPECT_EQ(read_u32(pending), 0x020000FFu);
            EXPECT_EQ(read_u32(pending + 4), base);
            EXPECT_EQ(read_u32(BatchState::pending_colour_load), list);
            EXPECT_EQ(read_u32(dl_side_b_heads), spare);
            // Bit 30 of the flags lets the close append to the position stream: 0x80300040 keeps
            // 0x300040 and gets tag 1, giving 0x01300040.
            EXPECT_EQ(read_u32(positions), (list & 0xFFFFFFu) | 0x01000000u) << "flags carry the record mode";
        } else {
            EXPECT_EQ(v0(), list);
            EXPECT_EQ(read_u32(pending), 0u) << "no close";
            EXPECT_EQ(read_u32(free_blocks), spare);
        }
    }
}

}  // namespace
