// The task system's storage: the slot table, the record pool, taking,
// linking and freeing slots, and walking lists.
#include "tasks/tasks.h"

#include "heap/heap.h"
#include "tasks/tasks_internal.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::tasks;
namespace support = translated::support;

namespace translated::tasks {

std::uint32_t Slots::take() {
    const std::uint32_t h = mips::load_u16(rdram_, addr(GameTaskGlobals::free_slot_head));
    if (h == no_task) return no_task;
    const std::uint32_t n = next(h);
    mips::sh(rdram_, addr(GameTaskGlobals::free_slot_head), n);
    // The new head would otherwise still name the taken slot as its predecessor.
    if (n != no_task) set_prev(n, no_task);
    return h;
}

// Joins the neighbours through h's own links, so it must come before free, which overwrites them.
// In 4, 6, 9, unlinking 6 makes 4 and 9 point at each other.
void Slots::unlink(std::uint32_t h) {
    const std::uint32_t n = next(h), p = prev(h);
    if (n != no_task) set_prev(n, p);
    if (p != no_task) set_next(p, n);
}

// The chain is last in, first out, so the handle freed here is the next one given out and may soon
// name another task.
void Slots::free(std::uint32_t h) {
    const std::uint32_t head = mips::load_u16(rdram_, addr(GameTaskGlobals::free_slot_head));
    set_next(h, head);
    if (head != no_task) set_prev(head, h);
    set_prev(h, no_task);
    set_record(h, 0);
    mips::sh(rdram_, addr(GameTaskGlobals::free_slot_head), h);
}

std::uint32_t links_in(std::uint8_t* rdram, const char* routine, gpr r) {
    const std::uint32_t n = link_count_of(rdram, r);
    if (n > GameTaskRecord::max_links) support::stop(routine, "task record has more links than its array holds, at", mips::lo32(r));
    return n;
}

bool append_link(std::uint8_t* rdram, const char* routine, gpr r, std::uint32_t h) {
    const std::uint32_t n = links_in(rdram, routine, r);
    if (n >= GameTaskRecord::max_links) return false;
    mips::sh(rdram, r + GameTaskRecord::links + 2 * n, h);
    mips::sb(rdram, r + GameTaskRecord::link_count, n + 1);
    return true;
}

// The run list's last entry whose task is not busy, or no_task.
std::uint32_t last_idle(const Slots& s) {
    // Goes backward from the run list's tail. Entries stand from high to low priority, so the
    // first idle one found has the lowest priority of the idle tasks. The head carries no record
    // and ends the walk.
    std::uint32_t steps = 0;
    for (std::uint32_t h = s.prev(GameTaskSlotTable::run_tail); h != no_task; h = s.prev(h)) {
        count_step(s.routine(), steps, h);
        const gpr r = s.record(h);
        if (r != 0 && busy_of(s.rdram(), r) == 0) return h;
    }
    return no_task;
}

}  // namespace translated::tasks

namespace {

constexpr std::int32_t small_frame = 0x18;
constexpr std::int32_t ra_slot = 0x14;

gpr allocate(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t size) {
    const gpr block = support::call(rdram, ctx, func_800020C0, {size, 0});
    return support::allocated(routine, block, size) ? block : 0;
}

void release(std::uint8_t* rdram, RegisterContext* ctx, gpr block) {
    support::call(rdram, ctx, func_8000227C, {block});
}

void set_result(RegisterContext* ctx, std::uint32_t v) { ctx->r[mips::v0] = static_cast<gpr>(v); }

// The first slot from h on that carries a record, or no_task.
std::uint32_t first_with_record(const Slots& s, std::uint32_t h) {
    // h itself is tested first, so a start slot that carries a record is its own answer.
    std::uint32_t steps = 0;
    while (h != no_task && s.record(h) == 0) {
        count_step(s.routine(), steps, h);
        h = s.next(h);
    }
    return h;
}

// Points the cursor at m and answers m's task.
std::uint32_t settle_cursor(std::uint8_t* rdram, const Slots& s, gpr cursor, std::uint32_t m) {
    // m must carry a record; both callers take it from first_with_record. The cursor notes m and
    // the two slots behind it, so that func_800362C4 can go on when m has been freed between two
    // calls.
    if (cursor != 0) {
        const std::uint32_t n = s.next(m);
        mips::sh(rdram, cursor + GameTaskCursor::current, m);
        mips::sh(rdram, cursor + GameTaskCursor::next, n);
        // Slots stops on no_task as on any other handle outside the table, so the end of the list
        // is tested before following n.
        mips::sh(rdram, cursor + GameTaskCursor::after, n == no_task ? no_task : s.next(n));
    }
    // Answers the task's own handle, which differs from the list entry m that the cursor keeps.
    return own_of(rdram, s.record(m));
}

}  // namespace

[[gnu::noinline]] void func_80035930(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035930");
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    const gpr table = allocate(rdram, ctx, "func_80035930", GameTaskSlotTable::size);
    // Stored even when it is 0, so the global does not keep the address of an earlier table.
    support::store(rdram, GameTaskGlobals::slot_table, mips::lo32(table));
    if (table == 0) return;
    // Chains every slot to both its neighbours, slot 0's back link wrapping to 0xFFFF; the stores
    // after the loop then cut out the run list and close the ends.
    for (std::uint32_t i = 0; i < GameTaskSlotTable::slot_count; ++i) {
        const gpr slot = table + GameTaskSlot::size * i;
        mips::sw(rdram, slot + GameTaskSlot::record, 0);
        mips::sh(rdram, slot + GameTaskSlot::next, i + 1);
        mips::sh(rdram, slot + GameTaskSlot::prev, (i - 1) & 0xFFFF);
    }
    // Slots finds the table through the global word, so it can be built only after that word is
    // stored.
    Slots s(rdram, "func_80035930");
    mips::sh(rdram, addr(GameTaskGlobals::free_slot_head), GameTaskSlotTable::first_free);
    s.set_next(GameTaskSlotTable::run_head, GameTaskSlotTable::run_tail);
    s.set_prev(GameTaskSlotTable::run_head, no_task);
    s.set_next(GameTaskSlotTable::run_tail, no_task);
    // Until a first entry is linked in and sets this link, last_idle starts at no_task and finds
    // nothing.
    s.set_prev(GameTaskSlotTable::run_tail, no_task);
    // Cuts the back link into the run list's two slots, which are not part of the free chain.
    s.set_prev(GameTaskSlotTable::first_free, no_task);
    // The loop left slot_count here, which names no slot.
    s.set_next(GameTaskSlotTable::slot_count - 1, no_task);
}

// Ends no task. func_800371A8 needs the slot table to find and end those that remain, so it has to
// run before this.
[[gnu::noinline]] void func_80036FC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036FC8");
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    release(rdram, ctx, mips::lw(rdram, addr(GameTaskGlobals::slot_table)));
    support::store(rdram, GameTaskGlobals::slot_table, 0);
}

// A pool that cannot be had leaves no record free, so creation makes nothing.
[[gnu::noinline]] void func_80037124(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80037124");
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    const gpr storage = allocate(rdram, ctx, "func_80037124", GameTaskRecord::storage_size);
    // Both blocks are kept or neither: without the stack the storage goes back to the heap.
    const gpr stack = storage == 0 ? 0 : allocate(rdram, ctx, "func_80037124", GameTaskRecord::stack_size);
    if (stack == 0 && storage != 0) release(rdram, ctx, storage);
    const bool made = stack != 0;
    support::store(rdram, GameTaskGlobals::records, made ? mips::lo32(storage) : 0);
    support::store(rdram, GameTaskGlobals::free_records, made ? mips::lo32(stack) : 0);
    if (made) {
        // Creation takes from the top of the stack, so the last record in storage is the first one
        // used.
        for (std::uint32_t i = 0; i < GameTaskRecord::count; ++i) {
            mips::sw(rdram, stack + 4 * i, storage + GameTaskRecord::size * i);
        }
    }
    // The index of the last entry when all records are free, or -1, which creation reads as none
    // free.
    support::store(rdram, GameTaskGlobals::free_record_top, made ? GameTaskRecord::count - 1 : 0xFFFFFFFFu);
    forget_data_pages(rdram);
}

[[gnu::noinline]] void func_800371A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800371A8");
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    const auto top = [&] { return static_cast<std::int32_t>(support::load(rdram, GameTaskGlobals::free_record_top)); };
    // The top stands at count - 1 exactly when every record is back on the stack.
    constexpr auto all_free = static_cast<std::int32_t>(GameTaskRecord::count - 1);
    while (top() < all_free) {
        // The game would wait here for ever when no task of the run list
        // can be ended: every one left is busy, or out of the run list.
        if (last_idle(Slots(rdram, "func_800371A8")) == no_task) {
            support::stop("func_800371A8", "task records stay in use, free-record top", static_cast<std::uint32_t>(top()));
        }
        // Ends one task. Its handler may create others while it answers, so the loop reads the top
        // afresh each time.
        func_8003765C(rdram, ctx);
    }
    // Must follow the ending of the tasks: a page whose blocks are all in use is on neither list
    // and would be missed here.
    for (std::uint32_t pool : {GameTaskGlobals::small_pool, GameTaskGlobals::large_pool}) {
        std::uint32_t steps = 0;
        for (gpr page = mips::lw(rdram, addr(pool)); page != 0; page = mips::lw(rdram, addr(pool))) {
            count_step("func_800371A8", steps, mips::lo32(page), 0x10000);
            support::checked("func_800371A8", page, GameTaskDataPage::size);
            // The pool's word moves on to the following page before the release, as a freed page's
            // link can no longer be relied on.
            support::store(rdram, pool, mips::load_u32(rdram, page + GameTaskDataPage::away));
            release(rdram, ctx, page);
        }
    }
    // The stack and the records go last, because each task ended above still used both.
    release(rdram, ctx, mips::lw(rdram, addr(GameTaskGlobals::free_records)));
    release(rdram, ctx, mips::lw(rdram, addr(GameTaskGlobals::records)));
    support::store(rdram, GameTaskGlobals::free_records, 0);
    support::store(rdram, GameTaskGlobals::records, 0);
}

// A record whose links are full gets no slot: one more would overwrite the
// next record's handler word.
[[gnu::noinline]] void func_800359C8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800359C8");
    const char* routine = "func_800359C8";
    Slots s(rdram, routine);
    const gpr r = ctx->r[mips::a0] == 0 ? 0 : support::checked(routine, ctx->r[mips::a0], GameTaskRecord::size);
    // Tested before a slot is taken, so a refusal leaves the free chain as it was.
    if (r != 0 && links_in(rdram, routine, r) >= GameTaskRecord::max_links) return set_result(ctx, no_task);
    const std::uint32_t h = s.take();
    if (h == no_task) return set_result(ctx, no_task);
    // The slot carries no record yet. create sets the word for an own slot, while func_80037558
    // leaves it 0 to make a list head.
    s.set_record(h, 0);
    s.set_next(h, no_task);
    s.set_prev(h, no_task);
    // The result needs no test, since room in the links was checked above.
    if (r != 0) append_link(rdram, routine, r, h);
    set_result(ctx, h);
}

// Keeps a list in falling priority behind its start slot. The new entry goes after the last one of
// higher priority, so with 9, 5, 5, 2 a new 5 lands between 9 and the first 5: among equals the
// newest comes first.
[[gnu::noinline]] void func_80035A54(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035A54");
    const char* routine = "func_80035A54";
    Slots s(rdram, routine);
    const std::uint32_t list = handle_arg(ctx, mips::a0);
    const gpr r = ctx->r[mips::a1] == 0 ? 0 : support::checked(routine, ctx->r[mips::a1], GameTaskRecord::size);
    if (list == no_task) return set_result(ctx, no_task);
    // Stops on a bad list handle before a slot is taken.
    s.valid(list);
    if (r != 0 && links_in(rdram, routine, r) >= GameTaskRecord::max_links) return set_result(ctx, no_task);
    // An entry without a record is placed as priority 0, behind every entry that has a higher one.
    const std::uint32_t p = r == 0 ? 0 : priority_of(rdram, r);
    const std::uint32_t h = s.take();
    if (h == no_task) return set_result(ctx, no_task);
    // The slot to link behind. It starts as the given slot, so the new entry comes after that one
    // even if its priority is lower.
    std::uint32_t q = list;
    std::uint32_t steps = 0;
    for (std::uint32_t cur = list; cur != no_task; cur = s.next(cur)) {
        count_step(routine, steps, cur);
        const gpr other = s.record(cur);
        // q does not move to a slot without a record, so new entries stay in front of the run
        // list's tail.
        if (other == 0) continue;
        if (p < priority_of(rdram, other)) {
            q = cur;
        } else {
            break;
        }
    }
    const std::uint32_t after = s.next(q);
    s.set_next(h, after);
    if (after != no_task) s.set_prev(after, h);
    s.set_prev(h, q);
    s.set_next(q, h);
    s.set_record(h, r);
    // Makes the entry part of the task, so that ending the task frees this slot too.
    if (r != 0) append_link(rdram, routine, r, h);
    set_result(ctx, h);
}

[[gnu::noinline]] void func_80035BA0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035BA0");
    const char* routine = "func_80035BA0";
    Slots s(rdram, routine);
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    if (h == no_task) return;
    s.valid(h);
    const gpr r = support::checked(routine, ctx->r[mips::a1], GameTaskRecord::size);
    const std::uint32_t n = links_in(rdram, routine, r);
    // Searches from the last link down. i ends one past the match, or at 0 when h is not among the
    // record's links, and then nothing is freed.
    std::uint32_t i = n;
    while (i > 0 && link_of(rdram, r, i - 1) != h) --i;
    if (i == 0) return;
    // Closes the gap in order: dropping 8 from 3, 8, 12 gives i = 2 and n = 3, and the 12 moves
    // from index 2 to index 1.
    for (std::uint32_t k = i; k < n; ++k) {
        mips::sh(rdram, r + GameTaskRecord::links + 2 * (k - 1), link_of(rdram, r, k));
    }
    mips::sb(rdram, r + GameTaskRecord::link_count, n - 1);
    s.unlink(h);
    s.free(h);
}

[[gnu::noinline]] void func_80036498(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036498");
    const char* routine = "func_80036498";
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    std::uint32_t steps = 0;
    for (std::uint32_t cur = handle_arg(ctx, mips::a0); cur != no_task;) {
        count_step(routine, steps, cur);
        Slots s(rdram, routine);
        // Read before the slot is freed, since free turns this link into one of the free chain.
        const std::uint32_t nx = s.next(cur);
        const gpr r = s.record(cur);
        if (r != 0) {
            // Goes through the record so that its links lose the handle as well. The task loses
            // this entry but is not ended.
            support::call(rdram, ctx, func_80035BA0, {cur, r});
        } else {
            s.unlink(cur);
            s.free(cur);
        }
        cur = nx;
    }
}

[[gnu::noinline]] void func_80037558(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80037558");
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    Slots s(rdram, "func_80037558");
    const std::uint32_t task = handle_arg(ctx, mips::a1);
    // no_task is caught here because Slots would stop on it.
    const gpr r = task == no_task ? 0 : s.record(task);
    if (r == 0) return set_result(ctx, no_task);
    // Called without a record, so the head is in no task's links. It stays in place when the tasks
    // on the list end, which keeps it usable as the list's handle.
    const std::uint32_t head = mips::lo32(support::call(rdram, ctx, func_800359C8, {0})) & 0xFFFF;
    if (head == no_task) return set_result(ctx, no_task);
    support::call(rdram, ctx, func_80035A54, {head, r});
    set_result(ctx, head);
}

[[gnu::noinline]] void func_8003750C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003750C");
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    // no_task gets a plain 0; any other handle outside the table stops the routine.
    ctx->r[mips::v0] = h == no_task ? 0 : Slots(rdram, "func_8003750C").record(h);
}

[[gnu::noinline]] void func_8003752C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003752C");
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    const gpr r = h == no_task ? 0 : Slots(rdram, "func_8003752C").record(h);
    ctx->r[mips::v0] = r == 0 ? 0 : mips::lw(rdram, r + GameTaskRecord::object);
}

// A following slot without record answers no_task rather than reading
// through a record address of 0.
[[gnu::noinline]] void func_800375E8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800375E8");
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    if (h == no_task) return set_result(ctx, no_task);
    Slots s(rdram, "func_800375E8");
    const std::uint32_t n = s.next(h);
    const gpr r = n == no_task ? 0 : s.record(n);
    // The own handle, not n: n names just the task's entry in this one list.
    set_result(ctx, r == 0 ? no_task : own_of(rdram, r));
}

[[gnu::noinline]] void func_80036FF8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036FF8");
    const char* routine = "func_80036FF8";
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    if (h == no_task) return set_result(ctx, no_task);
    Slots s(rdram, routine);
    const gpr cursor = ctx->r[mips::a1] == 0 ? 0 : support::checked(routine, ctx->r[mips::a1], GameTaskCursor::size);
    // h may be a list's head, which is passed over to reach the first task.
    const std::uint32_t n = first_with_record(s, h);
    // Leaves the cursor unwritten when no task is found.
    if (n == no_task) return set_result(ctx, no_task);
    set_result(ctx, settle_cursor(rdram, s, cursor, n));
}

// Goes on from the slots the cursor noted earlier instead of trusting the current entry, which may
// have been freed since, and moves the cursor when it finds a task.
[[gnu::noinline]] void func_800362C4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800362C4");
    const char* routine = "func_800362C4";
    Slots s(rdram, routine);
    const gpr cursor = support::checked(routine, ctx->r[mips::a0], GameTaskCursor::size);
    const std::uint32_t c = mips::load_u16(rdram, cursor + GameTaskCursor::current);
    const std::uint32_t n = mips::load_u16(rdram, cursor + GameTaskCursor::next);
    const std::uint32_t nn = mips::load_u16(rdram, cursor + GameTaskCursor::after);
    // The noted next slot is what counts, so an entry added behind the last one since then is not
    // looked for.
    if (c == no_task || n == no_task) return set_result(ctx, no_task);
    // An entry linked in right behind the current one also leads here. It is passed over, and the
    // cursor goes on at n.
    if (s.next(c) != n) {
        // The current entry went: its follower must still be in place.
        if (s.next(n) != nn) return set_result(ctx, no_task);
        // Freeing n rewrites its next link, and unlinking it rewrites the back link of nn, so a
        // mismatch in either ends the iteration.
        if (nn != no_task && s.prev(nn) != n) return set_result(ctx, no_task);
    }
    const std::uint32_t m = first_with_record(s, n);
    if (m == no_task) return set_result(ctx, no_task);
    set_result(ctx, settle_cursor(rdram, s, cursor, m));
}

[[gnu::noinline]] void func_8003765C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003765C");
    const char* routine = "func_8003765C";
    support::Frame frame(rdram, ctx, small_frame, ra_slot);
    // Busy tasks are left out because func_80036144 would merely mark them, which gives no record
    // back. With no idle task nothing happens, and the caller is not told.
    const std::uint32_t h = last_idle(Slots(rdram, routine));
    if (h != no_task) support::call(rdram, ctx, func_80036144, {h});
}
