// The tasks' data blocks: two pools of 128- and 256-byte blocks on heap
// pages, kept so that pages with few free blocks drift to the current end.
#include "tasks/tasks.h"

#include "heap/heap.h"
#include "tasks/tasks_internal.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::tasks;
namespace support = translated::support;

namespace translated::tasks {

// Just zeroes the list heads and releases no page; func_800371A8 gives the listed pages back to
// the heap itself.
void forget_data_pages(std::uint8_t* rdram) {
    support::store(rdram, GameTaskGlobals::small_pool, 0);
    support::store(rdram, GameTaskGlobals::large_pool, 0);
}

}  // namespace translated::tasks

namespace {

using Page = GameTaskDataPage;

// word is the address of the global that holds the pool's current page, a block is 1 << shift
// bytes, and blocks is the number of them on a page.
struct Pool {
    std::uint32_t word;
    std::uint32_t shift;
    std::uint32_t blocks;
};

Pool pool_of(std::uint32_t flags) {
    // Either way a page holds 8192 bytes of blocks, 64 of 128 or 32 of 256, so both pools share
    // one page layout.
    if ((flags & task_flag_small_data) != 0) return {GameTaskGlobals::small_pool, Page::small_shift, 64};
    return {GameTaskGlobals::large_pool, Page::large_shift, 32};
}

// One pool's pages as a doubly linked list that starts at the current page, with 0 at both ends.
// Each page keeps a stack of the numbers of its free blocks; a page with none free is on no list
// until a block comes back.
class Pages {
public:
    Pages(std::uint8_t* rdram, const char* routine, const Pool& pool) : rdram_(rdram), routine_(routine), pool_(pool) {}

    gpr page(gpr p) const { return p == 0 ? 0 : support::checked(routine_, p, Page::size); }
    gpr current() const { return page(mips::lw(rdram_, addr(pool_.word))); }
    void set_current(gpr p) { mips::sw(rdram_, addr(pool_.word), p); }
    gpr toward(gpr p) const { return page(mips::lw(rdram_, p + Page::toward_current)); }
    gpr away(gpr p) const { return page(mips::lw(rdram_, p + Page::away)); }
    void set_toward(gpr p, gpr q) { mips::sw(rdram_, p + Page::toward_current, q); }
    void set_away(gpr p, gpr q) { mips::sw(rdram_, p + Page::away, q); }
    // Loaded as a signed byte, so the 0xFF of an empty stack reads as -1.
    std::int32_t top(gpr p) const { return static_cast<std::int32_t>(mips::lb(rdram_, p + Page::top)); }
    void set_top(gpr p, std::int32_t t) { mips::sb(rdram_, p + Page::top, t); }

    // Checks both the stack position and the block number found there, so a damaged page stops
    // here before a block address beyond it is formed.
    std::uint32_t entry(gpr p, std::int32_t k) const {
        if (k < 0 || k >= static_cast<std::int32_t>(pool_.blocks)) {
            support::stop(routine_, "data page's free stack is out of step at page", mips::lo32(p));
        }
        const auto i = static_cast<std::uint32_t>(mips::lbu(rdram_, p + Page::free_stack + k));
        if (i >= pool_.blocks) support::stop(routine_, "data page's free stack names no block, at page", mips::lo32(p));
        return i;
    }
    void set_entry(gpr p, std::int32_t k, std::uint32_t i) { mips::sb(rdram_, p + Page::free_stack + k, i); }

    // a, right before b toward the current end, changes places with b.
    void swap(gpr a, gpr b) {
        // The outer neighbours are read before any link changes. Counted from the current end, x,
        // a, b, y becomes x, b, a, y; without an x, b becomes the current page.
        const gpr before = toward(a), after = away(b);
        set_toward(b, before);
        set_away(b, a);
        set_toward(a, b);
        set_away(a, after);
        if (before != 0) {
            set_away(before, b);
        } else {
            set_current(b);
        }
        if (after != 0) set_toward(after, a);
    }

private:
    std::uint8_t* rdram_;
    const char* routine_;
    Pool pool_;
};

}  // namespace

// Pops a block number off the current page's free stack, fetching a new page from the heap when
// the pool lists none, and stores the block's address in the record.
[[gnu::noinline]] void func_80035E1C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035E1C");
    const char* routine = "func_80035E1C";
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr r = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t flags = flags_of(rdram, r);
    if ((flags & task_flag_heap_data) != 0) return;
    const Pool pool = pool_of(flags);
    Pages pages(rdram, routine, pool);
    gpr p = pages.current();
    if (p == 0) {
        p = support::call(rdram, ctx, func_800020C0, {Page::size, 0});
        // The data word stays as it was; create has zeroed it and takes the 0 as the failure.
        if (!support::allocated(routine, p, Page::size)) return;
        p = pages.page(p);
        pages.set_toward(p, 0);
        pages.set_away(p, 0);
        // Entry k names block k, so a new page gives out its blocks from the highest number down,
        // 63 first for small blocks and 31 first for large ones.
        for (std::uint32_t k = 0; k < Page::stack_entries; ++k) pages.set_entry(p, static_cast<std::int32_t>(k), k);
        pages.set_top(p, static_cast<std::int32_t>(pool.blocks) - 1);
        pages.set_current(p);
    }
    const std::int32_t t = pages.top(p);
    const std::uint32_t i = pages.entry(p, t);
    pages.set_top(p, t - 1);
    // The block number is kept so that the release can get back from the block to its page. Block
    // 5 of a small page lies 5 << 7 = 640 bytes into the block area.
    mips::sb(rdram, r + GameTaskRecord::block_index, i);
    mips::sw(rdram, r + GameTaskRecord::data, p + Page::blocks + (static_cast<gpr>(i) << pool.shift));
    // The last free block is gone, so the page leaves the list and the next allocation does not
    // meet an empty stack.
    if (t - 1 == -1) {
        const gpr before = pages.toward(p), after = pages.away(p);
        if (before != 0) {
            pages.set_away(before, after);
        } else {
            pages.set_current(after);
        }
        if (after != 0) pages.set_toward(after, before);
        // Both links at 0 are part of how func_80035FE0 knows that the page is off the list.
        pages.set_toward(p, 0);
        pages.set_away(p, 0);
        return;
    }
    const gpr before = pages.toward(p);
    if (before != 0 && pages.top(p) < pages.top(before)) pages.swap(before, p);
}

// A record that holds no block (its creation failed) releases nothing.
[[gnu::noinline]] void func_80035FE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035FE0");
    const char* routine = "func_80035FE0";
    support::Frame frame(rdram, ctx, 0x18, 0x14);
    const gpr r = support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    const std::uint32_t flags = flags_of(rdram, r);
    const gpr block = mips::lw(rdram, r + GameTaskRecord::data);
    if ((flags & task_flag_heap_data) != 0) {
        if (block != 0) support::call(rdram, ctx, func_8000227C, {block});
        return;
    }
    if (block != 0) {
        const Pool pool = pool_of(flags);
        Pages pages(rdram, routine, pool);
        const auto i = static_cast<std::uint32_t>(mips::lbu(rdram, r + GameTaskRecord::block_index));
        // Reverses the sum made at allocation: the block's address less its offset is the start of
        // the page.
        const gpr p = pages.page(mips::subu(block, Page::blocks + (static_cast<gpr>(i) << pool.shift)));
        const std::int32_t t = pages.top(p) + 1;
        // A page cannot have more free blocks than it has blocks, so a top this high means that a
        // block came back twice.
        if (t >= static_cast<std::int32_t>(pool.blocks) || i >= pool.blocks) {
            support::stop(routine, "task data block is not out of its page, block", mips::lo32(block));
        }
        pages.set_entry(p, t, i);
        pages.set_top(p, t);
        const gpr after = pages.away(p);
        // With more free blocks than the page behind it, this page moves one place away from the
        // current end, so fuller pages are used first.
        if (after != 0 && t > pages.top(after)) {
            pages.swap(p, after);
        } else if (after == 0 && pages.toward(p) == 0 && t == 0) {
            // The page was off the list: one standing alone on the list had a free block already,
            // so t would be at least 1. It becomes the current page with its single free block.
            const gpr old = pages.current();
            pages.set_away(p, old);
            if (old != 0) pages.set_toward(old, p);
            pages.set_current(p);
        }
    }
    // With the data word at 0, a second release finds no block to return.
    mips::sw(rdram, r + GameTaskRecord::data, 0);
    // Done last, as the flags chose the pool above.
    set_flags(rdram, r, flags & task_flags_kept_on_release);
}
