#include "aesk_testing/translated/heap_probe.h"

#include <gtest/gtest.h>

#include "heap/heap.h"
#include "records/addresses.h"
#include "records/heap_block.h"
#include "halden/translated.h"

namespace translated::testing {

HeapUse heap_use(std::uint8_t* rdram) {
    using records::HeapBlock;
    HeapUse use;
    mips::gpr b = mips::lw(rdram, mips::addr(records::heap_main_head));
    for (int steps = 0;; ++steps) {
        if (!mips::in_rdram(b, HeapBlock::header_size) || steps > 1000000) {
            ADD_FAILURE() << "the heap's main list leaves RDRAM or does not end";
            return use;
        }
        const std::uint32_t flags = mips::load_u16(rdram, b + HeapBlock::flags);
        const std::uint32_t size = mips::load_u32(rdram, b + HeapBlock::size);
        if ((flags & heap::flag_end) != 0) return use;
        if ((flags & heap::flag_used) != 0) {
            ++use.blocks;
            use.bytes += size;
        }
        b = mips::addu(b, HeapBlock::header_size + size);
    }
}

}  // namespace translated::testing
