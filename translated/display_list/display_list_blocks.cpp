/*
 * Keeps display-list blocks in doubly linked chains and moves them between those chains and the
 * shared free list headed by free_blocks. Releasing splices a whole chain onto the front of that
 * list, and taking unlinks one block from the front, evicting a cached texture-load list when none
 * is left. Record appending sits on top and asks its caller's allocator for a new block whenever
 * the current one is full.
 */
#include "display_list/display_list_blocks.h"

#include "common/routine_support.h"
#include "display_list/display_list.h"

using mips::addr;
using mips::gpr;
using translated::support::checked;
using namespace translated::records;

namespace translated::display_list {

namespace {

// More blocks than RDRAM can hold: a walk this long has gone round a cycle.
constexpr std::uint64_t walk_limit = vantor::rdram_usable_size / DisplayListBlock::size;

}  // namespace

gpr block_next(std::uint8_t* rdram, const char* routine, gpr block) {
    return mips::lw(rdram, checked(routine, block + DisplayListBlock::next, 4));
}

void set_block_next(std::uint8_t* rdram, const char* routine, gpr block, gpr next) {
    mips::sw(rdram, checked(routine, block + DisplayListBlock::next, 4), next);
}

gpr block_previous(std::uint8_t* rdram, const char* routine, gpr block) {
    return mips::lw(rdram, checked(routine, block + DisplayListBlock::previous, 4));
}

void set_block_previous(std::uint8_t* rdram, const char* routine, gpr block, gpr previous) {
    mips::sw(rdram, checked(routine, block + DisplayListBlock::previous, 4), previous);
}

// Follows next links until one is 0, so a single-block chain returns itself. The chain must not be
// 0, since its link is read before any test.
gpr last_block(std::uint8_t* rdram, const char* routine, gpr chain) {
    gpr last = chain;
    std::uint64_t steps = 0;
    for (gpr next = block_next(rdram, routine, last); next != 0; next = block_next(rdram, routine, last)) {
        if (++steps > walk_limit) {
            translated::support::stop(routine, "display-list chain runs in a cycle, from block", mips::lo32(chain));
        }
        last = next;
    }
    return last;
}

// With chain A, B, C and free list F, C's next becomes F, F's previous becomes C, and A becomes
// the head with previous 0. Blocks keep their contents.
void release_chain(std::uint8_t* rdram, const char* routine, gpr chain) {
    if (chain == 0) return;
    const gpr last = last_block(rdram, routine, chain);
    const gpr head = mips::lw(rdram, addr(free_blocks));
    set_block_next(rdram, routine, last, head);
    if (head != 0) set_block_previous(rdram, routine, head, last);
    mips::sw(rdram, addr(free_blocks), chain);
    set_block_previous(rdram, routine, chain, 0);
}

gpr take_block(std::uint8_t* rdram, RegisterContext* ctx, const char* routine) {
    if (mips::lw(rdram, addr(free_blocks)) == 0) {
        // An eviction that yields 0 releases nothing, so the head has to be read again below.
        release_chain(rdram, routine, translated::support::call(rdram, ctx, func_8001C560, {}));
    }
    const gpr block = mips::lw(rdram, addr(free_blocks));
    if (block == 0) {
        translated::support::stop(routine,
                                  "the display-list block pool is exhausted and no cached texture-load list can be "
                                  "evicted; free list at",
                                  free_blocks);
    }
    // The block handed out still has its old next link into the free list; the taker must
    // overwrite it before the chain is walked or released.
    const gpr next = block_next(rdram, routine, block);
    mips::sw(rdram, addr(free_blocks), next);
    if (next != 0) set_block_previous(rdram, routine, next, 0);
    return block;
}

void append_record(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, const RecordBlock& records,
                   GeneratedFunction* allocator, gpr word) {
    // Testing before the write means a full block is replaced only when another word arrives.
    if (mips::lbu(rdram, addr(records.count)) >= DisplayListBlock::words) {
        mips::sw(rdram, addr(records.block), translated::support::call(rdram, ctx, allocator, {}));
        mips::sb(rdram, addr(records.count), 0);
    }
    const gpr count = mips::lbu(rdram, addr(records.count));
    mips::sb(rdram, addr(records.count), count + 1);
    // The allocators return the address just past the links, so word 0 needs no further offset.
    const gpr block = mips::lw(rdram, addr(records.block));
    mips::sw(rdram, checked(routine, block + 4 * count, 4), word);
}

}  // namespace translated::display_list
