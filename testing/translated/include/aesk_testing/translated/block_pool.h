#pragma once
// The display-list pool as the graphics set-up leaves it, for the tests and
// benchmarks that plant one in RDRAM: n blocks from `first` linked in
// address order, all on the free list, every chain of both parities
// forgotten and the chain slots at the current parity.
#include <cstdint>

#include "display_list/display_list.h"
#include "records/addresses.h"
#include "records/display_list.h"
#include "halden/translated.h"

namespace translated::testing {

inline void thread_block_pool(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t first, std::uint32_t n) {
    using namespace records;
    const auto word = [rdram](std::uint32_t a, std::uint32_t v) { mips::store_u32(rdram, mips::addr(a), v); };
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t b = first + DisplayListBlock::size * i;
        word(b + DisplayListBlock::next, i + 1 < n ? b + DisplayListBlock::size : 0);
        word(b + DisplayListBlock::previous, i > 0 ? b - DisplayListBlock::size : 0);
    }
    word(free_blocks, n > 0 ? first : 0);
    for (std::uint32_t heads : {dl_main_heads, dl_side_a_heads, dl_side_b_heads, dl_side_c_heads, dl_side_d_heads}) {
        word(heads, 0);
        word(heads + 4, 0);
    }
    func_80008020(rdram, ctx);
}

// The blocks on the pool's free list, walked from its head; a list longer
// than `most` (a loop, or a list that leaves the pool) answers most + 1.
inline std::uint32_t free_block_count(std::uint8_t* rdram, std::uint32_t most) {
    std::uint32_t n = 0;
    for (std::uint32_t b = mips::load_u32(rdram, mips::addr(records::free_blocks)); b != 0 && n <= most; ++n) {
        if (!mips::in_rdram(mips::addr(b), records::DisplayListBlock::size)) return most + 1;
        b = mips::load_u32(rdram, mips::addr(b + records::DisplayListBlock::next));
    }
    return n;
}

}  // namespace translated::testing
