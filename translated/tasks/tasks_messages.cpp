// Tasks: creation, the message walk over a list and the (deferred) end.
#include "tasks/tasks.h"

#include <cstdio>
#include <string>

#include "halden/reported_once.h"
#include "tasks/tasks_internal.h"

using mips::addr;
using mips::gpr;
using namespace translated::records;
using namespace translated::tasks;
namespace support = translated::support;

namespace {

constexpr std::int32_t walk_frame = 0x30;
constexpr std::int32_t create_frame = 0x28;
constexpr std::int32_t end_frame = 0x20;
constexpr std::int32_t ra_slot = 0x14;

// Handlers may relink entries after themselves without end, but never
// faster than this in a walk that is not looping.
constexpr std::uint32_t walk_limit = 0x10000;

void set_result(RegisterContext* ctx, std::uint32_t v) { ctx->r[mips::v0] = static_cast<gpr>(v); }

// The index of the last free entry, read as signed: -1 means that no record is free, and count - 1
// that all are.
std::int32_t free_top(std::uint8_t* rdram) {
    return static_cast<std::int32_t>(support::load(rdram, GameTaskGlobals::free_record_top));
}

gpr free_stack_entry(std::uint8_t* rdram, const char* routine, std::int32_t i) {
    const gpr stack = mips::lw(rdram, addr(GameTaskGlobals::free_records));
    return support::checked(routine, stack + 4 * i, 4);
}

// Writes the entry above the top before raising the top: from 4, the record goes to entry 5 and 5
// is stored. The stack has room for each record once, so a top reaching count means that one was
// pushed twice.
void push_record(std::uint8_t* rdram, const char* routine, gpr r) {
    const std::int32_t top = free_top(rdram) + 1;
    if (top >= static_cast<std::int32_t>(GameTaskRecord::count)) {
        support::stop(routine, "free task-record stack overflows with the record", mips::lo32(r));
    }
    mips::sw(rdram, free_stack_entry(rdram, routine, top), r);
    support::store(rdram, GameTaskGlobals::free_record_top, static_cast<std::uint32_t>(top));
}

// The game would go on with stack[-1] or handle 0xFFFF; one line per handler
// says why no task was made.
void report_no_task(std::uint32_t handler) {
    static vantor::ReportedOnce reported;
    if (!reported.first(std::to_string(handler))) return;
    std::printf("[aesk] func_800373BC: no task record or slot is free for the handler at 0x%08X\n", handler);
    std::fflush(stdout);
}

// Frees a half-made task's slots and record, sending it nothing.
void discard(std::uint8_t* rdram, const char* routine, gpr r) {
    Slots s(rdram, routine);
    // The links hold whatever creation had got to: the own slot, and the run-list entry if it was
    // made. Both callers come here without a data block, so none is released.
    for (std::uint32_t i = links_in(rdram, routine, r); i > 0; --i) {
        const std::uint32_t h = link_of(rdram, r, i - 1);
        s.unlink(h);
        s.free(h);
    }
    mips::sb(rdram, r + GameTaskRecord::link_count, 0);
    push_record(rdram, routine, r);
}

// Pops a record, fills it, gives it an own slot, a run-list entry and a data block, and last sends
// the first message. A failure on the way gives back what was taken so far and answers no_task.
void create(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t first_message) {
    support::Frame frame(rdram, ctx, create_frame, ra_slot);
    // Copied out before the calls below, which pass their own arguments in the same registers.
    // Flags keep 16 bits and the priority 8, so a priority of 0x105 counts as 5.
    const gpr handler = ctx->r[mips::a0];
    const gpr argument = ctx->r[mips::a1];
    const std::uint32_t flags = mips::lo32(ctx->r[mips::a2]) & 0xFFFF;
    const std::uint32_t priority = mips::lo32(ctx->r[mips::a3]) & 0xFF;

    if (free_top(rdram) < 0) {
        // The lowest-priority idle task makes room.
        const std::uint32_t h = last_idle(Slots(rdram, routine));
        if (h != no_task) support::call(rdram, ctx, func_80036144, {h});
    }
    // Read again, because ending a task pushes its record and turns -1 into 0. It is still
    // negative when no idle task was found.
    const std::int32_t top = free_top(rdram);
    if (top < 0) {
        report_no_task(mips::lo32(handler));
        return set_result(ctx, no_task);
    }
    const gpr r = support::checked(routine, mips::lw(rdram, free_stack_entry(rdram, routine, top)), GameTaskRecord::size);
    // Taking the last record, at top 0, stores 0xFFFFFFFF, which free_top reads back as -1.
    support::store(rdram, GameTaskGlobals::free_record_top, static_cast<std::uint32_t>(top - 1));

    // A reused record still holds its former task's words. The data word above all must be 0,
    // since the test after func_80035E1C takes 0 to mean that no block was had.
    for (std::uint32_t word : {GameTaskRecord::data, GameTaskRecord::object, GameTaskRecord::instance, GameTaskRecord::spare}) {
        mips::sw(rdram, r + word, 0);
    }
    mips::sw(rdram, r + GameTaskRecord::handler, handler);
    set_flags(rdram, r, flags);
    // The count must be 0 before func_800359C8 appends the own slot as link 0, and the priority
    // must be set before func_80035A54 places the run-list entry by it.
    mips::sb(rdram, r + GameTaskRecord::link_count, 0);
    set_busy(rdram, r, 0);
    mips::sb(rdram, r + GameTaskRecord::priority, priority);

    const std::uint32_t own = mips::lo32(support::call(rdram, ctx, func_800359C8, {r})) & 0xFFFF;
    if (own == no_task) {
        push_record(rdram, routine, r);
        report_no_task(mips::lo32(handler));
        return set_result(ctx, no_task);
    }
    mips::sh(rdram, r + GameTaskRecord::own, own);
    // func_800359C8 enters the slot in the record's links but leaves the slot's record word 0.
    // Without this store the first message would pass over the own slot as empty.
    Slots(rdram, routine).set_record(own, r);
    const std::uint32_t entry = mips::lo32(support::call(rdram, ctx, func_80035A54, {GameTaskSlotTable::run_head, r})) & 0xFFFF;
    if (entry == no_task) {
        discard(rdram, routine, r);
        report_no_task(mips::lo32(handler));
        return set_result(ctx, no_task);
    }
    support::call(rdram, ctx, func_80035E1C, {r});
    // A heap-data task may go on with a data word of 0, as func_80035E1C gives it nothing.
    if ((flags & task_flag_heap_data) == 0 && mips::lw(rdram, r + GameTaskRecord::data) == 0) {
        // The pool's page could not be had (already reported): no task.
        discard(rdram, routine, r);
        return set_result(ctx, no_task);
    }
    // The own slot has no follower yet, so a walk started there reaches this task and not the rest
    // of the run list.
    support::call(rdram, ctx, func_80035CAC, {own, first_message, argument});
    // The own handle is answered even if the handler ended the task during its first message.
    set_result(ctx, own);
}

}  // namespace

[[gnu::noinline]] void func_800373BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800373BC");
    create(rdram, ctx, "func_800373BC", task_msg_create);
}

[[gnu::noinline]] void func_8003726C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8003726C");
    create(rdram, ctx, "func_8003726C", task_msg_spawn);
}

// Calls the handler of each entry from the start slot on, until the list ends, a handler answers 0
// or the place in the list is lost. The busy count is raised around each entry, so an end asked
// for meanwhile is put off until the count is back at 0.
[[gnu::noinline]] void func_80035CAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80035CAC");
    const char* routine = "func_80035CAC";
    support::Frame frame(rdram, ctx, walk_frame, ra_slot);
    const std::uint32_t start = handle_arg(ctx, mips::a0);
    const std::uint32_t message = mips::lo32(ctx->r[mips::a1]) & 0xFFFF;
    const gpr argument = ctx->r[mips::a2];
    std::uint32_t steps = 0;
    for (std::uint32_t cur = start; cur != no_task;) {
        count_step(routine, steps, cur, walk_limit);
        // Slots reads the table's address when it is built, so a new one is made here instead of
        // keeping one across handler calls.
        const gpr r = Slots(rdram, routine).record(cur);
        // Slots without a record, such as a list's head, are stepped over.
        if (r == 0) {
            cur = Slots(rdram, routine).next(cur);
            continue;
        }
        // A count and not a flag: a handler that sends its own task a message takes it from 1 to 2
        // and back, and the inner walk must not end the task.
        set_busy(rdram, r, (busy_of(rdram, r) + 1) & 0xFF);
        std::uint32_t nx;
        // A task marked to end gets no further messages, but the walk still goes on behind it.
        if ((flags_of(rdram, r) & task_flag_kill_pending) != 0) {
            nx = Slots(rdram, routine).next(cur);
        } else {
            // Both neighbours are noted before the call, to tell afterwards whether cur kept its
            // place.
            const std::uint32_t next_before = Slots(rdram, routine).next(cur);
            const std::uint32_t prev_before = Slots(rdram, routine).prev(cur);
            const gpr result = support::call_address(rdram, ctx, mips::load_u32(rdram, r + GameTaskRecord::handler),
                                                     {r, message, argument});
            // The handler may have done anything to the table, even freed it.
            Slots s(rdram, routine);
            if (result == 0) {
                nx = no_task;
            } else if (s.prev(cur) == prev_before) {
                // cur still has its old predecessor, so its follower is read anew and an entry the
                // handler linked in behind it is visited too.
                nx = s.next(cur);
            } else if (next_before != no_task && s.prev(next_before) == prev_before) {
                // cur has left the list: if 7 went from 5, 7, 9, the back link of 9 now names 5,
                // and the walk goes on at 9.
                nx = next_before;
            } else {
                // Neither neighbour confirms the place. A freed slot's links lead into the free
                // chain, so the walk stops here.
                nx = no_task;
            }
        }
        const std::uint32_t busy = (busy_of(rdram, r) - 1) & 0xFF;
        set_busy(rdram, r, busy);
        // Carries out an end that func_80036144 could only mark while the task was busy. nx is
        // already chosen, because ending the task frees cur's slot and changes its links.
        if (busy == 0 && (flags_of(rdram, r) & task_flag_kill_pending) != 0) {
            // The entry may have been freed meanwhile; the own handle still
            // names the task then.
            const std::uint32_t h = Slots(rdram, routine).record(cur) == r ? cur : own_of(rdram, r);
            support::call(rdram, ctx, func_80036144, {h});
        }
        cur = nx;
    }
    // The answer is 1 even when a handler's 0 cut the walk short.
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80036144(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80036144");
    const char* routine = "func_80036144";
    support::Frame frame(rdram, ctx, end_frame, ra_slot);
    const std::uint32_t h = handle_arg(ctx, mips::a0);
    if (h == no_task) return;
    const gpr r = Slots(rdram, routine).record(h);
    // A freed slot has a record word of 0, so ending a task again through an old handle does
    // nothing until that slot is reused.
    if (r == 0) return;
    if (busy_of(rdram, r) != 0) {
        set_flags(rdram, r, flags_of(rdram, r) | task_flag_kill_pending);
        return;
    }
    // Cleared before the end message, so func_8003752C already answers 0 while the handler runs.
    mips::sw(rdram, r + GameTaskRecord::object, 0);
    // Held at 1 during the end message: a nested request to end the task just sets the pending
    // flag, and a nested walk goes to 2 and back to 1, so neither ends it a second time.
    set_busy(rdram, r, 1);
    const std::uint32_t handler = mips::load_u32(rdram, r + GameTaskRecord::handler);
    // Called directly, as the walk would withhold the message from a task that is marked to end.
    if (handler != 0) support::call_address(rdram, ctx, handler, {r, task_msg_end, 0});
    set_busy(rdram, r, 0);
    // After the handler, which may still use its data block while it answers the end message.
    support::call(rdram, ctx, func_80035FE0, {r});
    Slots s(rdram, routine);
    // Frees the own slot along with the task's entries in other lists. The record is pushed last,
    // once no slot in its links names it.
    for (std::uint32_t i = links_in(rdram, routine, r); i > 0; --i) {
        const std::uint32_t l = link_of(rdram, r, i - 1);
        s.unlink(l);
        s.free(l);
    }
    push_record(rdram, routine, r);
}

[[gnu::noinline]] void func_800390BC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800390BC");
    support::Frame frame(rdram, ctx, 0x18, ra_slot);
    support::call(rdram, ctx, func_80036144, {mips::lo32(ctx->r[mips::a0]) & 0xFFFF});
}
