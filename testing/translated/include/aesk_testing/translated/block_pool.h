#pragma once
// The display-list block pool as the graphics set-up threads it: n blocks
// from `first`, linked in address order, all on the free list, every chain
// of both frame parities empty and the chain slots at the current parity.
#include <cstdint>

#include "display_list/display_list.h"
#include "records/display_list.h"
#include "halden/translated.h"

namespace translated::testing {

inline void thread_block_pool(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first, std::uint32_t n) {
    using namespace translated::records;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t b = first + DisplayListBlock::size * i;
        mips::store_u32(rdram, mips::addr(b + DisplayListBlock::next), i + 1 < n ? b + DisplayListBlock::size : 0);
        mips::store_u32(rdram, mips::addr(b + DisplayListBlock::previous), i > 0 ? b - DisplayListBlock::size : 0);
    }
    mips::store_u32(rdram, mips::addr(free_blocks), n > 0 ? first : 0);
    for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_c_heads, dl_side_d_heads}) {
        mips::store_u32(rdram, mips::addr(heads), 0);
        mips::store_u32(rdram, mips::addr(heads + 4), 0);
    }
    func_80008020(rdram, ctx);
}

}  // namespace translated::testing
