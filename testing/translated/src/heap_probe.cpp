#include "aesk_testing/translated/heap_probe.h"

#include <gtest/gtest.h>

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/heap_block.h"
#include "halden/translated.h"

namespace translated::testing {

namespace {

// Adds the blocks in use of the list from b; false when it leaves RDRAM or
// does not end.
bool add_list(std::uint8_t* rdram, mips::gpr b, std::vector<HeapBlockInUse>& use) {
    using records::HeapBlock;
    for (int steps = 0; steps <= 1000000; ++steps) {
        if (!mips::in_rdram(b, HeapBlock::header_size)) return false;
        const std::uint32_t flags = mips::load_u16(rdram, b + HeapBlock::flags);
        const std::uint32_t size = mips::load_u32(rdram, b + HeapBlock::size);
        if ((flags & heap::flag_end) != 0) return true;
        if ((flags & heap::flag_used) != 0) use.push_back({mips::lo32(mips::addu(b, HeapBlock::header_size)), size});
        b = mips::addu(b, HeapBlock::header_size + size);
    }
    return false;
}

}  // namespace

std::vector<HeapBlockInUse> heap_blocks_in_use(std::uint8_t* rdram) {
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
        if (!add_list(rdram, head, use)) {
            ADD_FAILURE() << "the heap's " << list.name << " leaves RDRAM or does not end";
            return use;
        }
    }
    return use;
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
