// The pool of mission object blocks: heap pages of four fixed units, kept
// in two lists (pages with a free unit, full pages), a block a run of
// consecutive units of one page; its creation for a task, with the common
// fields every handler relies on, and its release.
#include <cstdio>

#include "mission_objects/mission_objects.h"

#include "common/routine_support.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/game_tasks.h"
#include "records/mission_objects.h"
#include "tasks/tasks.h"
#include "halden/reported_once.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using P = ObjectBlockPage;
using B = MissionObjectBlock;

namespace {

// No list of pages can be longer than RDRAM holds pages: one that is has
// a loop in it.
constexpr std::uint32_t longest_page_list = (8u << 20) / P::size;

// Every link or page address read from memory passes through here before the fields behind it are
// used. The check covers the whole page, so later reads of any unit or flag in it need no check of
// their own.
gpr page_at(const char* routine, gpr page) {
    return support::checked(routine, page, P::size);
}

// Takes a page out of the list whose head word is at head. With pages A, B, C, removing B links A
// to C both ways; removing A also moves the head to B. The head must be the one of the list the
// page is really in, or the old list would go on pointing at it. The page's own links stay stale,
// so the callers next push it elsewhere or give it up.
void unlink(std::uint8_t* rdram, const char* routine, gpr page, std::uint32_t head) {
    const gpr prev = mips::lw(rdram, page + P::prev_page);
    const gpr next = mips::lw(rdram, page + P::next_page);
    if (prev != 0) mips::sw(rdram, page_at(routine, prev) + P::next_page, next);
    if (next != 0) mips::sw(rdram, page_at(routine, next) + P::prev_page, prev);
    if (mips::lw(rdram, addr(head)) == page) mips::sw(rdram, addr(head), next);
}

// Overwrites both links of the page, so it must already be out of any other list. The old first
// page, if there is one, gets its back link before the head moves.
void push_front(std::uint8_t* rdram, const char* routine, gpr page, std::uint32_t head) {
    const gpr old = mips::lw(rdram, addr(head));
    mips::sw(rdram, page + P::prev_page, 0);
    mips::sw(rdram, page + P::next_page, old);
    if (old != 0) mips::sw(rdram, page_at(routine, old) + P::prev_page, page);
    mips::sw(rdram, addr(head), page);
}

// A new page with every unit free, or 0 when the heap has none.
gpr new_page(std::uint8_t* rdram, RegisterContext* ctx) {
    const gpr page = support::call(rdram, ctx, func_800020C0, {P::size, P::heap_flags});
    if (page == 0) return 0;
    mips::sw(rdram, page + P::prev_page, 0);
    mips::sw(rdram, page + P::next_page, 0);
    // The rule kept from here on: free_units equals the number of unit_free flags that are 1.
    // Allocation and release change both together.
    mips::sb(rdram, page + P::free_units, P::unit_count);
    for (std::uint32_t k = 0; k < P::unit_count; ++k) mips::sb(rdram, page + P::unit_free + k, 1);
    return page;
}

// True when units first to first + n - 1 are all free. The caller keeps first + n within the page;
// the loop has no bound of its own.
bool fits(std::uint8_t* rdram, gpr page, std::uint32_t first, std::uint32_t n) {
    for (std::uint32_t k = first; k < first + n; ++k)
        if (mips::lbu(rdram, page + P::unit_free + k) != 1) return false;
    return true;
}

}  // namespace

// Takes a run of units for a block of a0 bytes and returns its address in v0, or 0 when a page was
// needed and the heap gave none. The first open page with a long enough run wins, and the lowest
// run in it. The block's memory is not cleared.
void ovl0_func_800DDBD0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DDBD0");
    static constexpr const char* routine = "ovl0_func_800DDBD0";
    const std::uint32_t size = lo32(ctx->r[mips::a0]);
    // A block never spans two pages. Past four units the search would take
    // unit 0 of a new page for a block that runs past its end, clear bytes
    // beyond the unit flags and wrap the free count: no caller asks for one.
    if (size == 0 || size > P::unit_count * P::unit_size)
        support::stop(routine, "a block of more than a page's four units, or none, asked for: size", size);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const std::uint32_t open = ObjectBlockPool::open_pages;
    // With no open page, one is made first, so the search below has at least one page to walk and
    // last cannot stay 0.
    if (mips::lw(rdram, addr(open)) == 0) {
        const gpr page = new_page(rdram, ctx);
        if (page == 0) {
            ctx->r[mips::v0] = 0;
            return;
        }
        mips::sw(rdram, addr(open), page);
    }
    // Rounds up to whole units: 1 byte takes one unit, unit_size bytes still one, and unit_size +
    // 1 takes two.
    const std::uint32_t n = (size + (P::unit_size - 1)) / P::unit_size;

    gpr page = 0, last = 0;
    std::uint32_t first = 0;
    std::uint32_t walked = 0;
    for (gpr p = mips::lw(rdram, addr(open)); p != 0 && page == 0; p = mips::lw(rdram, p + P::next_page)) {
        if (++walked > longest_page_list) support::stop(routine, "a loop in the open page list, met at", lo32(p));
        page_at(routine, p);
        // Remembered even for pages that do not fit: if the walk finds nothing, this is the end of
        // the list, where the new page is attached.
        last = p;
        // A cheap test first. Enough free units is still not enough: flags 1, 0, 1, 0 give a count
        // of two but no run of two, so the flags are searched as well.
        if (mips::lbu(rdram, p + P::free_units) < n) continue;
        for (std::uint32_t i = 0; i + n <= P::unit_count; ++i) {
            if (fits(rdram, p, i, n)) {
                page = p;
                first = i;
                break;
            }
        }
    }
    if (page == 0) {
        page = new_page(rdram, ctx);
        if (page == 0) {
            ctx->r[mips::v0] = 0;
            return;
        }
        // The new page joins at the tail, which needs no change to the head. Its next link is
        // already 0 from new_page.
        mips::sw(rdram, page + P::prev_page, last);
        mips::sw(rdram, last + P::next_page, page);
        first = 0;
    }

    for (std::uint32_t k = first; k < first + n; ++k) mips::sb(rdram, page + P::unit_free + k, 0);
    // Cannot wrap: the page either passed the count test above or is new with all units free, and
    // n is at most four.
    const std::uint32_t left = mips::lbu(rdram, page + P::free_units) - n;
    mips::sb(rdram, page + P::free_units, left);
    // A page without a free unit moves to the full list, so allocation walks only pages that have
    // something left. It must be unlinked before the push, which overwrites the links that unlink
    // reads.
    if (left == 0) {
        unlink(rdram, routine, page, open);
        push_front(rdram, routine, page, ObjectBlockPool::full_pages);
    }
    const gpr block = page + P::unit(first);
    // The block itself carries what its release needs: its page, unit count and first unit. Its
    // user must leave these three fields alone.
    mips::sw(rdram, block + B::pool_page, page);
    mips::sb(rdram, block + B::pool_units, n);
    mips::sb(rdram, block + B::pool_first_unit, first);
    ctx->r[mips::v0] = block;
}

// Gives back the block in a0, finding its page and units from the fields stored in the block at
// allocation.
void ovl0_func_800DDE48(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DDE48");
    static constexpr const char* routine = "ovl0_func_800DDE48";
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::pool_first_unit + 1);
    const gpr page = page_at(routine, mips::lw(rdram, block + B::pool_page));
    const std::uint32_t n = mips::lbu(rdram, block + B::pool_units);
    const std::uint32_t first = mips::lbu(rdram, block + B::pool_first_unit);
    const std::uint32_t free = mips::lbu(rdram, page + P::free_units);
    // Checked before anything is changed. A block of two units on a page that already counts three
    // free would make five, so its fields cannot be right.
    if (n == 0 || first + n > P::unit_count || free + n > P::unit_count)
        support::stop(routine, "a block whose pool fields name no units of its page, at", lo32(block));
    // The last block of the page is going, so the whole page is given up. A free count of 0 means
    // this block held all four units and the page is in the full list; otherwise it is in the open
    // one. The flags are not updated, since no list leads to the page any more.
    if (free + n == P::unit_count) {
        unlink(rdram, routine, page, free == 0 ? ObjectBlockPool::full_pages : ObjectBlockPool::open_pages);
        support::call(rdram, ctx, func_8000227C, {page});
        return;
    }
    for (std::uint32_t k = first; k < first + n; ++k) mips::sb(rdram, page + P::unit_free + k, 1);
    mips::sb(rdram, page + P::free_units, free + n);
    // The page was full until now, so it changes lists. At the front of the open list it is the
    // first one the next allocation tries.
    if (free == 0) {
        unlink(rdram, routine, page, ObjectBlockPool::full_pages);
        push_front(rdram, routine, page, ObjectBlockPool::open_pages);
    }
}

// Takes a block with room for a1 bytes of payload for the task record in a2, and stores its
// address at a0. The setup routine in a3 and the group on the stack may both be 0. Returns 1, or 0
// with neither the slot nor the owner touched.
void ovl0_func_800DE048(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DE048");
    static constexpr const char* routine = "ovl0_func_800DE048";
    const gpr slot = support::checked(routine, ctx->r[mips::a0], 4);
    const std::uint32_t payload = lo32(ctx->r[mips::a1]);
    const gpr owner = support::checked(routine, ctx->r[mips::a2], GameTaskRecord::size);
    const std::uint32_t init = lo32(ctx->r[mips::a3]);
    // The fifth argument lies in the caller's stack area, so it is read before this routine opens
    // its own frame.
    const gpr group = support::stack_arg(rdram, ctx, 0);
    if (group != 0) support::checked(routine, group, ObjectGroupRecord::size);
    // Tested before the header size is added: a payload of 0xFFFFFFFF would wrap to a size just
    // below the header and be granted.
    if (payload > B::largest_payload)
        support::stop(routine, "a payload larger than a pool page holds: size", payload);
    support::Frame frame(rdram, ctx, 0x28, 0x24);

    const gpr block = support::call(rdram, ctx, ovl0_func_800DDBD0, {addr(payload + B::size)});
    if (block == 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    mips::sw(rdram, slot, block);
    // The pool hands out memory with its old contents, so each common field that needs a starting
    // value gets it here. A field not written below, and the payload, hold whatever was there
    // before.
    mips::sb(rdram, block + B::remove_request, 0);
    mips::sb(rdram, block + B::counted_destroyed, 0);
    mips::sb(rdram, block + B::score_on_remove, 0);
    mips::sh(rdram, block + B::side, B::side_at_creation);
    mips::sh(rdram, block + B::own_handle, mips::lhu(rdram, owner + GameTaskRecord::own));
    // With a group, its two counter words are copied into the block. Without one they are left
    // unwritten, and hp_is_local stays 0.
    if (group != 0) {
        mips::sb(rdram, block + B::hp_is_local, 1);
        mips::sw(rdram, block + B::group_live_counter, mips::lw(rdram, group + ObjectGroupRecord::live_counter));
        mips::sw(rdram, block + B::group_kill_counter, mips::lw(rdram, group + ObjectGroupRecord::kill_counter));
    } else {
        mips::sb(rdram, block + B::hp_is_local, 0);
    }
    mips::sb(rdram, block + B::motion_mode, 0);
    mips::sh(rdram, block + B::object_flags, 0);
    const gpr link = block + B::target_link;
    mips::sb(rdram, link + TargetLink::linked, 0);
    mips::sb(rdram, link + TargetLink::targeting_on, 0);
    mips::sw(rdram, link + TargetLink::target_name, 0);
    mips::sb(rdram, link + TargetLink::target_mode, TargetLink::no_mode);
    mips::sb(rdram, link + TargetLink::fallback_mode, TargetLink::no_mode);
    // The chooser's own list, a child of the owner; none free leaves it none.
    mips::sh(rdram, link + TargetLink::target_list, support::call(rdram, ctx, func_800359C8, {owner}));
    mips::sw(rdram, block + B::weapon(0) + WeaponRecord::fire_handler, 0);
    mips::sw(rdram, block + B::weapon(1) + WeaponRecord::fire_handler, 0);
    mips::sw(rdram, owner + GameTaskRecord::mission_block, block);
    mips::sw(rdram, block + B::extension, block + B::payload);
    // Runs last, when the slot, the owner's mission_block and the common fields are in place, so
    // it can use or override them. Its result is ignored.
    if (init != 0) support::call_address(rdram, ctx, init, {owner, block + B::payload, group});
    ctx->r[mips::v0] = 1;
}

// Releases the block whose address is stored at a0. ovl0_func_800E4510 gets it first, while its
// contents are still valid. The slot keeps the old address; end_object clears its own after the
// call.
void ovl0_func_800DE144(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DE144");
    static constexpr const char* routine = "ovl0_func_800DE144";
    const gpr slot = support::checked(routine, ctx->r[mips::a0], 4);
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    const gpr block = support::checked(routine, mips::lw(rdram, slot), B::size);
    support::call(rdram, ctx, ovl0_func_800E4510, {block});
    support::call(rdram, ctx, ovl0_func_800DDE48, {block});
    ctx->r[mips::v0] = 1;
}

// Ends the owning task once remove_request is set, through the handle copied from the owner at
// creation. The block is not released here.
void ovl0_func_800DE180(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl0_func_800DE180");
    static constexpr const char* routine = "ovl0_func_800DE180";
    const gpr block = support::checked(routine, ctx->r[mips::a0], B::size);
    if (mips::lbu(rdram, block + B::remove_request) == 0) return;
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, block + B::own_handle)});
}

namespace translated::mission_objects {

// Creates the block for a handler. When the pool refuses, the owner's task is ended here and false
// returned, so the caller must not go on with its creation.
bool create_handler_block(std::uint8_t* rdram, RegisterContext* ctx, const char* handler, gpr slot, gpr payload_size,
                          gpr owner, gpr init, gpr group) {
    support::Frame frame(rdram, ctx, 0x20, 0x1C);
    if (support::call(rdram, ctx, ovl0_func_800DE048, {slot, payload_size, owner, init}, {group}) != 0) return true;
    static vantor::ReportedOnce reported;
    if (reported.first(handler)) {
        std::printf("[aesk] %s: object block pool exhausted\n", handler);
        std::fflush(stdout);
    }
    support::call(rdram, ctx, func_80036144, {mips::lhu(rdram, owner + GameTaskRecord::own)});
    return false;
}

}  // namespace translated::mission_objects
