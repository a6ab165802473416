/*
 * Runs the cartridge transfer routines over the fixture's cartridge image: a transfer polled chunk
 * by chunk, whole copies, a wait while the slots are all taken, and the service that works through
 * queued batches. The transfer tests set up the slots first and do their work inside run, then
 * compare the landed bytes with the image and read the counters from emulated memory. The ring
 * test instead writes the two ring indices itself and looks only at whether a batch is booked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_cart_support.h"
#include "translated/system_dma.h"
#include "translated/system_jobs.h"

namespace {

using namespace translated::system;
using system_test::CartTest;

constexpr std::uint32_t landing = 0x80520000u;

using DmaSlotsTest = CartTest;

struct ChunkCase {
    std::uint32_t count;
    int chunks;
};

class DmaChunks : public CartTest, public ::testing::WithParamInterface<ChunkCase> {};

// Each poll books one completed chunk; the copy is complete on the last.
TEST_P(DmaChunks, ATransferMovesInChunksOfTheLimit) {
    const ChunkCase c = GetParam();
    int polls = 0;
    std::uint32_t slot = 0;
    run([&] {
        set_up_slots();
        slot = call_v0(fs_dma_start_guess, {0x1235, landing, c.count});
        while (call_v0(func_80003F54, {slot}) == 0) ++polls;
        // The loop counts the polls that returned 0; the one that ended it finished the transfer
        // and is added here, so 0x8001 bytes give 2 + 1.
        ++polls;
    });
    EXPECT_EQ(polls, c.chunks);
    EXPECT_EQ(read_bytes(landing, c.count), image_bytes(0x1235, c.count));
    // The slot's counters stay readable after the slot itself is back among the free ones.
    EXPECT_EQ(read_u32(DmaSlots::done + 4 * slot), c.count);
    EXPECT_EQ(read_u32(DmaSlots::left + 4 * slot), 0u);
    EXPECT_EQ(read_u32(DmaSlots::free_count), dma_slot_count);
    EXPECT_EQ(read_u8(DmaSlots::chunk_in_flight), 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, DmaChunks,
                         ::testing::Values(ChunkCase{0, 1}, ChunkCase{1, 1}, ChunkCase{0x4000, 1},
                                           ChunkCase{0x4001, 2}, ChunkCase{0x8001, 3}));

TEST_F(DmaSlotsTest, WholeCopiesTakeTheSlotsInTurn) {
    std::vector<std::uint32_t> slots;
    run([&] {
        set_up_slots();
        call_v0(dma_rom_to_ram_guess, {0x20000, landing, 0x9003});
        // The turn moves on although the first copy has finished: slot 0 is not taken again at
        // once.
        slots.push_back(read_u32(DmaSlots::next_slot));
        call_v0(dma_rom_to_ram_guess, {0x30001, landing + 0x10000, 5});
        slots.push_back(read_u32(DmaSlots::next_slot));
    });
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(read_bytes(landing, 0x9003), image_bytes(0x20000, 0x9003));
    EXPECT_EQ(read_bytes(landing + 0x10000, 5), image_bytes(0x30001, 5));
}

// Eight transfers outstanding: a ninth waits for one of them to finish and
// takes that slot instead of overwriting one in flight.
TEST_F(DmaSlotsTest, ANinthTransferWaitsForAFreeSlot) {
    // No slot has the number 99, so a result that was never set cannot pass.
    std::uint32_t ninth = 99;
    run([&] {
        set_up_slots();
        for (std::uint32_t i = 0; i < dma_slot_count; ++i) {
            EXPECT_EQ(call_v0(fs_dma_start_guess, {0x40000 + 0x100 * i, landing + 0x100 * i, 0x100}), i);
        }
        // Nothing sends to this queue, so the thread parks on it after logging and does not return
        // from its body.
        const std::int32_t never = make_queue(3, 1);
        const std::int32_t waiter = make(3, 10, [this, never] {
            // The wait gets registers and a stack of its own, apart from those the test's other
            // calls use.
            RegisterContext own{};
            own.r[mips::sp] = mips::addr(0x807F0000u);
            own.r[mips::a0] = 5;
            fs_dma_wait_guess(rdram, &own);
            log("slot 5 done");
            veskor::take_message(rdram, never, 0, 1);
        });
        veskor::launch_thread(rdram, waiter);
        ninth = call_v0(fs_dma_start_guess, {0x50000, landing + 0x1000, 0x80});
    });
    EXPECT_EQ(trace, std::vector<std::string>{"slot 5 done"});
    EXPECT_EQ(ninth, 5u);
    EXPECT_EQ(read_bytes(landing + 0x500, 0x100), image_bytes(0x40500, 0x100));
    EXPECT_EQ(read_u32(DmaSlots::cartridge + 4 * 5), 0x50000u);
}

TEST_F(DmaSlotsTest, TheServiceCopiesABatchAndNotifies) {
    const std::int32_t notify = make_queue(2, 2);
    std::uint32_t queued = 0;
    run([&] {
        set_up_slots();
        call_v0(func_80005F80, {});
        constexpr std::uint32_t batch = 0x80530000u;
        // Three words a copy: count, cartridge offset, destination.
        write_words(batch, {0x777, 0x60003, landing, 0x10, 0x61000, landing + 0x1000});
        queued = call_v0(func_80005DCC, {batch, 2, static_cast<std::uint32_t>(notify)});
        veskor::take_message(rdram, notify, 0, 1);
    });
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(read_bytes(landing, 0x777), image_bytes(0x60003, 0x777));
    EXPECT_EQ(read_bytes(landing + 0x1000, 0x10), image_bytes(0x61000, 0x10));
    // Two copies and the notification take three entries, and equal indices mean an empty ring.
    EXPECT_EQ(read_u32(DmaService::read_index), 3u);
    EXPECT_EQ(read_u32(DmaService::write_index), 3u);
    EXPECT_EQ(read_u32(DmaService::busy), 0u);
}

struct RingCase {
    std::uint32_t read, write, count;
    bool accepted;
};

class DmaRing : public CartTest, public ::testing::WithParamInterface<RingCase> {};

// The ring keeps room for the batch and its notification and never fills.
TEST_P(DmaRing, ABatchIsQueuedOnlyWhenItFits) {
    const RingCase c = GetParam();
    std::uint32_t result = 0;
    run([&] {
        write_u32(DmaService::read_index, c.read);
        write_u32(DmaService::write_index, c.write);
        write_u8(DmaSlots::chunk_in_flight, 1);  // no wake-up: the service does not exist here
        result = call_v0(func_80005DCC, {0x80530000u, c.count, 0x80540000u});
    });
    EXPECT_EQ(result, c.accepted ? 1u : 0u);
    EXPECT_EQ(read_u32(DmaService::write_index), c.accepted ? (c.write + c.count + 1) % 256 : c.write);
}

// With read 200 and write 10 there are 200 - 10 - 1 = 189 entries to use: 188 copies and their
// notification fit, 189 do not. Equal indices leave 255. The last count would wrap to 0 when the
// notification is added, so it has to be refused by its own size.
INSTANTIATE_TEST_SUITE_P(Fill, DmaRing,
                         ::testing::Values(RingCase{200, 10, 70, true}, RingCase{200, 10, 188, true},
                                           RingCase{200, 10, 189, false}, RingCase{0, 0, 254, true},
                                           RingCase{0, 0, 255, false}, RingCase{5, 5, 0xFFFFFFFFu, false}));

}  // namespace
