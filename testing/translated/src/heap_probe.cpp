/*
 * Reads the heap's block lists straight out of RDRAM and reports the blocks in use and the free
 * bytes. One walk over three list heads serves the public functions: heap_blocks_in_use keeps its
 * blocks, heap_totals counts them beside the free bytes, and heap_use sums their sizes. Nothing is
 * kept between calls, so a result holds for the moment of the call.
 */
#include "aesk_testing/translated/heap_probe.h"

#include <gtest/gtest.h>

#include <ostream>

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/heap_block.h"
#include "halden/translated.h"

namespace translated::testing {

namespace {

// Adds the blocks in use of the list from b, and the bodies of its free
// blocks to `free`; false when it leaves RDRAM or does not end.
bool add_list(std::uint8_t* rdram, mips::gpr b, std::vector<HeapBlockInUse>& use, std::uint32_t& free) {
    using records::HeapBlock;
    // The bound ends a walk whose sizes lead back to an earlier block; such a list never reaches
    // an end flag.
    for (int steps = 0; steps <= 1000000; ++steps) {
        if (!mips::in_rdram(b, HeapBlock::header_size)) return false;
        const std::uint32_t flags = mips::load_u16(rdram, b + HeapBlock::flags);
        const std::uint32_t size = mips::load_u32(rdram, b + HeapBlock::size);
        // Tested before the other flags, so the end block's size is never counted.
        if ((flags & heap::flag_end) != 0) return true;
        if ((flags & heap::flag_used) != 0) use.push_back({mips::lo32(mips::addu(b, HeapBlock::header_size)), size});
        if ((flags & heap::flag_free) != 0) free += size;
        // Blocks lie back to back and size leaves out the header: size 0x40 puts the next header
        // at b + header_size + 0x40.
        b = mips::addu(b, HeapBlock::header_size + size);
    }
    return false;
}

// Walks the three lists; free gets the free total.
std::vector<HeapBlockInUse> walk(std::uint8_t* rdram, std::uint32_t& free) {
    struct List {
        std::uint32_t head_word;
        const char* name;
    };
    const List lists[] = {{records::heap_main_head, "main list"},
                          {records::heap_second_head, "second arena"},
                          {records::heap_third_head, "third arena"}};
    std::vector<HeapBlockInUse> use;
    for (const List& list : lists) {
        const mips::gpr head = mips::lw(rdram, mips::addr(list.head_word));
        // Only the main list is always there.
        if (head == 0 && list.head_word != records::heap_main_head) continue;
        if (!add_list(rdram, head, use, free)) {
            // A non-fatal failure: the caller still gets the blocks found so far, and later lists
            // are not walked.
            ADD_FAILURE() << "the heap's " << list.name << " leaves RDRAM or does not end";
            return use;
        }
    }
    return use;
}

}  // namespace

std::vector<HeapBlockInUse> heap_blocks_in_use(std::uint8_t* rdram) {
    std::uint32_t free = 0;
    return walk(rdram, free);
}

HeapTotals heap_totals(std::uint8_t* rdram) {
    HeapTotals totals;
    // walk adds to free_bytes rather than setting it.
    totals.blocks_in_use = static_cast<std::uint32_t>(walk(rdram, totals.free_bytes).size());
    return totals;
}

void PrintTo(const HeapUse& use, std::ostream* os) { *os << use.blocks << " blocks in use, " << use.bytes << " bytes"; }

void PrintTo(const HeapTotals& totals, std::ostream* os) {
    *os << totals.free_bytes << " bytes free, " << totals.blocks_in_use << " blocks in use";
}

HeapUse heap_use(std::uint8_t* rdram) {
    HeapUse use;
    for (const HeapBlockInUse& b : heap_blocks_in_use(rdram)) {
        ++use.blocks;
        use.bytes += b.size;
    }
    return use;
}

}  // namespace translated::testing
