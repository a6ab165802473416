/*
 * Runs jobs whose record, message buffer and stack share one heap block, plus one periodic thread
 * outside that scheme. The routines read their arguments from the a registers; ids become records
 * through find_job, and the records form a singly linked list from job_list_head. A send stamps
 * the message with a serial and the sender's queue, an answer jams it back into that queue, and a
 * waiting sender picks it out by the serial. A job is created first, which leaves its thread
 * stopped, then started; on destruction the thread goes before the block is freed.
 */
#include "system/system_jobs.h"

#include "system/system_calls.h"
#include "common/game_hooks.h"
#include "heap/heap.h"
#include "vantor/os_routines.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::system;
using namespace translated::records;

namespace {

// Slots 0 to 12 are left to callees for the four register arguments, as the O32 convention asks;
// slots 16 to 28 take stack arguments, and func_800075F4 keeps s0 in slot 24.
constexpr std::int32_t frame_size = 40;
// OSMesgQueue: messages waiting.
constexpr std::uint32_t queue_valid_count = 0x08;

// The queue lies inside the record, so this is an address sum and not a pointer load. Capacity is
// the test because func_80007358 sets the queue up only when capacity is not zero.
gpr job_queue(std::uint8_t* rdram, const char* routine, gpr job) {
    // A job made without a queue has none to send to or receive from.
    if (mips::lhu(rdram, job + GameJob::capacity) == 0) stop(routine, "job has no message queue, record", lo32(job));
    return job + GameJob::queue;
}

// With block 0 an empty queue gives a non-zero result at once; with 1 the thread sleeps until a
// message comes. The message itself lands in receive_slot, which the next receive on the same job
// overwrites.
gpr receive(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr job, int block) {
    return call(rdram, ctx, osRecvMesg_vantor, {job_queue(rdram, routine, job), job + GameJob::receive_slot, block});
}

// Steps shared by both send routines; true when the message was queued.
bool send_message(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, std::uint32_t flags) {
    const gpr sender_id = ctx->r[mips::a0];
    const gpr options = ctx->r[mips::a3];
    const gpr message = checked(routine, ctx->r[mips::a2], JobMessage::header_size);
    const gpr destination = find_job(rdram, routine, ctx->r[mips::a1]);
    const gpr sender = find_job(rdram, routine, sender_id);
    // The header is filled before the send because a receiver of higher priority can run as soon
    // as the message is queued. The flags byte is replaced, not merged, so an answered bit from an
    // earlier use of the record is gone.
    mips::sb(rdram, message + JobMessage::flags, flags);
    mips::sw(rdram, message + JobMessage::reply_queue, sender + GameJob::queue);
    const gpr serial = mips::lhu(rdram, addr(job_serial_counter));
    mips::sh(rdram, message + JobMessage::serial, serial);
    // The counter is a halfword: after serial 65535 the next one is 0. A send that fails on a full
    // queue has still used up its serial.
    mips::sh(rdram, addr(job_serial_counter), serial + 1);
    const gpr queue = job_queue(rdram, routine, destination);
    if (call(rdram, ctx, osSendMesg_vantor, {queue, message, 0}) == 0) return true;
    if ((options & send_option_retry) == 0) return false;
    // Retrying with non-blocking sends gives the processor only to threads
    // that outrank the sender, so a consumer of lower or equal priority would
    // never empty the full queue: wait in a blocking send instead, which ends
    // exactly when the retries would have succeeded.
    call(rdram, ctx, osSendMesg_vantor, {queue, message, 1});
    return true;
}

}  // namespace

namespace translated::system {

// Turns the queue round: takes the front message, returns it if the halfword at field equals
// value, and otherwise puts it at the back. Here job is a record address and not an id, and value
// must fit in 16 bits to match.
gpr await_message(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr job, std::uint32_t field,
                  std::uint32_t value) {
    // Counts messages put back since the last yield. With unrelated messages A, B and C queued,
    // the count reaches 3 when C goes back, equals the 3 waiting, and the thread yields with A in
    // front again.
    std::uint32_t put_back = 0;
    for (;;) {
        receive(rdram, ctx, routine, job, 1);
        const gpr got = checked(routine, mips::lw(rdram, job + GameJob::receive_slot), JobMessage::header_size);
        if (static_cast<std::uint32_t>(mips::lhu(rdram, got + field)) == value) return got;
        call(rdram, ctx, osSendMesg_vantor, {job + GameJob::queue, got, 1});
        // Once every queued message has gone round, the receive would never
        // block and an answerer of equal priority would never run: yield then,
        // when the queue is back in its first order.
        if (++put_back >= mips::load_u32(rdram, job + GameJob::queue + queue_valid_count)) {
            put_back = 0;
            yield_to_peers_vantor(rdram, ctx);
        }
    }
}

}  // namespace translated::system

// Drops the list without freeing the blocks on it, so it must run before jobs are created.
// job_id_counter is not reset, and ids carry on from their last value.
[[gnu::noinline]] void func_80007330(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007330");
    mips::sw(rdram, addr(job_list_head), 0);
    mips::sh(rdram, addr(job_serial_counter), 0);
    ctx->r[mips::v0] = 1;
}

// The block holds the record, then 4 bytes per queue entry, then the stack, which grows down from
// the block's end towards the queue buffer.
[[gnu::noinline]] void func_80007358(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007358");
    Frame frame(ctx, frame_size);
    const std::uint32_t capacity = lo32(ctx->r[mips::a0]) & 0xFFFF;
    const std::uint32_t stack = lo32(ctx->r[mips::a1]);
    const std::uint32_t priority = lo32(ctx->r[mips::a2]) & 0xFF;
    const gpr entry = ctx->r[mips::a3];
    // The stack size is rounded down here but up for the bottom: 1001 counts as 1000 here and 1008
    // there. GameJob::slack must cover that 8, the 8 taken off the top and up to 7 lost to
    // alignment, 23 bytes at worst.
    const std::uint32_t size = (stack & ~7u) + GameJob::slack + 4 * capacity + GameJob::record_size;
    const gpr job = call(rdram, ctx, func_800020C0, {size, job_block_options});
    if (job == 0) stop("func_80007358", "the game heap has no block for a job of bytes", size);
    // For a job at 0x80100000 with size 0x1004, the end 0x80101004 aligns to 0x80101000 and top is
    // 0x80100FF8; a stack of 1024 bytes then has its bottom at 0x80100BF8.
    const std::uint32_t top = ((lo32(job) + size) & ~7u) - 8;
    const std::uint32_t rounded = (stack + 7) & ~7u;
    const std::uint32_t bottom = top - rounded;
    mips::sb(rdram, job + GameJob::state, job_state_created);
    mips::sw(rdram, job + GameJob::stack_top, mips::sx32(top));
    mips::sw(rdram, job + GameJob::stack_size, rounded);
    mips::sw(rdram, job + GameJob::stack_bottom, mips::sx32(bottom));
    mips::sw(rdram, job + GameJob::buffer, job + GameJob::record_size);
    mips::sw(rdram, job + GameJob::next, 0);
    mips::sw(rdram, job + GameJob::entry, entry);
    mips::sh(rdram, job + GameJob::capacity, capacity);
    mips::sb(rdram, job + GameJob::priority, priority);
    const gpr id = mips::lw(rdram, addr(job_id_counter));
    mips::sw(rdram, job + GameJob::id, id);
    mips::sw(rdram, addr(job_id_counter), id + 1);
    // The two guard words fill the lowest 8 bytes of the stack, where a stack that grows too deep
    // arrives before it reaches the queue buffer.
    mips::sw(rdram, addr(bottom), mips::sx32(stack_guard));
    mips::sw(rdram, addr(bottom + 4), mips::sx32(stack_guard));
    if (capacity != 0) {
        call(rdram, ctx, osCreateMesgQueue_vantor, {job + GameJob::queue, job + GameJob::record_size, capacity});
    }
    // The stack pointer and the priority are the fifth and sixth arguments of osCreateThread, so
    // they go on the stack. The record is the fourth, which the new thread receives as its own
    // argument.
    mips::sw(rdram, frame.slot(16), mips::sx32(top));
    mips::sw(rdram, frame.slot(20), priority);
    call(rdram, ctx, osCreateThread_vantor, {job + GameJob::thread, id, entry, job});
    gpr head = mips::lw(rdram, addr(job_list_head));
    if (head == 0) {
        mips::sw(rdram, addr(job_list_head), job);
    } else {
        // New jobs go to the tail, so the list keeps creation order. The walk ends at the record
        // whose next is 0, which is why next was cleared above.
        gpr last = head;
        for (gpr n = mips::lw(rdram, last + GameJob::next); n != 0; n = mips::lw(rdram, last + GameJob::next)) {
            last = checked("func_80007358", n, GameJob::record_size);
        }
        mips::sw(rdram, last + GameJob::next, job);
    }
    ctx->r[mips::v0] = id;
}

[[gnu::noinline]] void func_800074CC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800074CC");
    Frame frame(ctx, frame_size);
    const gpr job = find_job(rdram, "func_800074CC", ctx->r[mips::a0]);
    // The state is written before the start because a job of higher priority runs at once, before
    // osStartThread returns here.
    mips::sb(rdram, job + GameJob::state, job_state_started);
    call(rdram, ctx, osStartThread_vantor, {job + GameJob::thread});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80007578(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007578");
    Frame frame(ctx, frame_size);
    const gpr job = find_job(rdram, "func_80007578", ctx->r[mips::a0]);
    if (receive(rdram, ctx, "func_80007578", job, 0) != 0) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // The test has to take the message out to see it; jamming returns it to the front, so the next
    // receive gets the same one and the order holds.
    call(rdram, ctx, osJamMesg_vantor, {job + GameJob::queue, mips::lw(rdram, job + GameJob::receive_slot), 0});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800075F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800075F4");
    Frame frame(ctx, frame_size);
    // s0 carries the record to the hook, so it is saved for the caller.
    mips::sw(rdram, frame.slot(24), ctx->r[mips::s0]);
    const gpr job = find_job(rdram, "func_800075F4", ctx->r[mips::a0]);
    ctx->r[mips::s0] = job;
    ctx->r[mips::a0] = job_queue(rdram, "func_800075F4", job);
    // The hook is called with the queue in a0 and the record in s0, before the receive, so it runs
    // even when the queue is empty, and a message it queued would be received below.
    translated::support::game_hooks().job_poll(rdram, ctx);
    if (receive(rdram, ctx, "func_800075F4", job, 0) != 0) {
        ctx->r[mips::v0] = 0;
    } else {
        ctx->r[mips::v0] = mips::lw(rdram, job + GameJob::receive_slot);
    }
    // Both outcomes must pass here; an early return would hand the caller a changed s0.
    ctx->r[mips::s0] = mips::lw(rdram, frame.slot(24));
}

[[gnu::noinline]] void func_80007654(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007654");
    Frame frame(ctx, frame_size);
    const gpr job = find_job(rdram, "func_80007654", ctx->r[mips::a0]);
    receive(rdram, ctx, "func_80007654", job, 1);
    ctx->r[mips::v0] = mips::lw(rdram, job + GameJob::receive_slot);
}

[[gnu::noinline]] void func_800076A8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800076A8");
    Frame frame(ctx, frame_size);
    ctx->r[mips::v0] = send_message(rdram, ctx, "func_800076A8", 0) ? 1 : 0;
}

[[gnu::noinline]] void func_8000776C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000776C");
    Frame frame(ctx, frame_size);
    const gpr message = checked("func_8000776C", ctx->r[mips::a0], JobMessage::header_size);
    // The bit is merged in, so message_flag_waits survives, and it is set before the jam because
    // the waiting sender may run at once.
    mips::sb(rdram, message + JobMessage::flags,
             mips::lbu(rdram, message + JobMessage::flags) | message_flag_answered);
    const gpr queue = checked("func_8000776C", mips::lw(rdram, message + JobMessage::reply_queue), 24);
    // At the front of the queue the answer comes ahead of ordinary messages, so await_message
    // finds it without turning them round.
    call(rdram, ctx, osJamMesg_vantor, {queue, message, 1});
    ctx->r[mips::v0] = 1;
}

// The message word is neither checked nor stamped, so it need not point to a JobMessage. To be
// answered through func_8000776C it must already hold a reply queue.
[[gnu::noinline]] void func_800077A0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800077A0");
    Frame frame(ctx, frame_size);
    const gpr message = ctx->r[mips::a1];
    const gpr job = find_job(rdram, "func_800077A0", ctx->r[mips::a0]);
    call(rdram, ctx, osSendMesg_vantor, {job_queue(rdram, "func_800077A0", job), message, 1});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800077EC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800077EC");
    Frame frame(ctx, frame_size);
    const gpr job = find_job(rdram, "func_800077EC", ctx->r[mips::a0]);
    mips::sb(rdram, job + GameJob::state, job_state_destroyed);
    // The thread's control block and stack lie inside the job's block, so the thread must be gone
    // before the block is freed at the end.
    call(rdram, ctx, osDestroyThread_vantor, {job + GameJob::thread});
    const gpr next = mips::lw(rdram, job + GameJob::next);
    const gpr head = mips::lw(rdram, addr(job_list_head));
    // The head has no predecessor to patch, so its removal moves job_list_head itself; otherwise
    // the walk stops at the record whose next is this job.
    if (head == job) {
        mips::sw(rdram, addr(job_list_head), next);
    } else {
        gpr prev = head;
        while (mips::lw(rdram, prev + GameJob::next) != job) {
            prev = checked("func_800077EC", mips::lw(rdram, prev + GameJob::next), GameJob::record_size);
        }
        mips::sw(rdram, prev + GameJob::next, next);
    }
    call(rdram, ctx, func_8000227C, {job});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80007878(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007878");
    Frame frame(ctx, frame_size);
    // The argument registers do not survive calls in the MIPS convention, so the message and the
    // sender's id are kept for the wait after the send.
    const gpr message = ctx->r[mips::a2];
    const gpr sender_id = ctx->r[mips::a0];
    if (!send_message(rdram, ctx, "func_80007878", message_flag_waits)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    const gpr sender = find_job(rdram, "func_80007878", sender_id);
    // Waits on the sender's own queue for the serial that send_message just wrote. Other messages
    // arriving meanwhile go back into the queue for later receives.
    await_message(rdram, ctx, "func_80007878", sender, JobMessage::serial,
                  static_cast<std::uint32_t>(mips::lhu(rdram, message + JobMessage::serial)));
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_8000798C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_8000798C");
    Frame frame(ctx, frame_size);
    const gpr priority = ctx->r[mips::a1] & 0xFF;
    const gpr job = find_job(rdram, "func_8000798C", ctx->r[mips::a0]);
    // The record is updated before the OS call, since a changed priority can pass the processor to
    // another thread at once.
    mips::sb(rdram, job + GameJob::priority, priority);
    call(rdram, ctx, osSetThreadPri_vantor, {job + GameJob::thread, priority});
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_800079DC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_800079DC");
    yield_to_peers_vantor(rdram, ctx);
    ctx->r[mips::v0] = 1;
}

[[gnu::noinline]] void func_80007A9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007A9C");
    const gpr message = checked("func_80007A9C", ctx->r[mips::a0], JobMessage::header_size);
    ctx->r[mips::v0] = mips::lw(rdram, message + JobMessage::result);
}

[[gnu::noinline]] void func_80007AB0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007AB0");
    Frame frame(ctx, frame_size);
    const gpr routine = ctx->r[mips::a0];
    // An interval of 16 ms gives 750000 ticks. The product is kept to 32 bits, so 91625 ms is the
    // longest interval that does not wrap.
    const std::uint32_t interval = lo32(ctx->r[mips::a1]) * count_ticks_per_ms;
    call(rdram, ctx, osCreateMesgQueue_vantor, {addr(periodic_queue), addr(periodic_queue_buffer), 2});
    const gpr block = call(rdram, ctx, func_800020C0, {periodic_stack_block_size, periodic_block_options});
    mips::sw(rdram, addr(periodic_stack_block), block);
    // The stack grows down from here, so the thread has the first 1024 bytes of the block for it.
    mips::sw(rdram, frame.slot(16), mips::addu(block, periodic_stack_used));
    mips::sw(rdram, frame.slot(20), periodic_priority);
    call(rdram, ctx, osCreateThread_vantor, {addr(periodic_thread), 0, addr(periodic_thread_entry), 0});
    // The thread may run before periodic_routine is stored: its body first blocks on the empty
    // queue, which the timer fills only after it is set below.
    call(rdram, ctx, osStartThread_vantor, {addr(periodic_thread)});
    mips::sw(rdram, addr(periodic_routine), routine);
    mips::sw(rdram, addr(periodic_interval), mips::sx32(interval));
    // The interval is a 64-bit argument, high word in slot 16 and low word in slot 20. The
    // countdown passed in a2 and a3 is zero, so the first expiry also comes after one full
    // interval.
    mips::sw(rdram, frame.slot(16), 0);
    mips::sw(rdram, frame.slot(20), mips::sx32(interval));
    mips::sw(rdram, frame.slot(24), addr(periodic_queue));
    mips::sw(rdram, frame.slot(28), 0);
    call(rdram, ctx, osSetTimer_vantor, {addr(periodic_timer), 0, 0, 0});
}

[[gnu::noinline]] void func_80007BAC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80007BAC");
    Frame frame(ctx, frame_size);
    for (;;) {
        // The null destination discards the message; only its arrival matters. The queue holds
        // two, so further ticks are dropped while the routine overruns.
        call(rdram, ctx, osRecvMesg_vantor, {addr(periodic_queue), 0, 1});
        yield_to_peers_vantor(rdram, ctx);
        // The address is loaded anew each round, so a routine stored later takes over at the next
        // tick.
        mips::call_by_address(rdram, ctx, mips::lw(rdram, addr(periodic_routine)));
    }
}
