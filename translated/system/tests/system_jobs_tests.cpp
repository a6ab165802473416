/*
 * Exercises job creation and destruction, message passing between jobs, priority changes and the
 * periodic thread. A job is one heap block that holds its record, message buffer and stack, and
 * the jobs form a list from job_list_head. Tests create jobs in the run body, send messages from a
 * fixed area and then read the records and queues back. Jobs that have to execute are started with
 * func_800074CC; the others only lend their queues. A running job's routine uses the register
 * context it is given, through job_call, and not the fixture's.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/system_test_support.h"
#include "heap/heap.h"
#include "common/game_hooks.h"
#include "system/system_jobs.h"

using namespace translated::records;

namespace {

using namespace translated::system;
using system_test::SystemTest;

constexpr std::uint32_t message_area = 0x80510000u;

// Messages are spaced 0x40 bytes apart, so message 2 lies at 0x80510080 and writing one does not
// touch the next.
std::uint32_t message_at(int i) { return message_area + 0x40u * static_cast<std::uint32_t>(i); }

// Calls fn on a job's own thread and register context.
std::uint32_t job_call(std::uint8_t* rdram, RegisterContext* ctx, GeneratedFunction* fn,
                       std::initializer_list<std::uint32_t> args) {
    // Arguments fill consecutive registers from a0, which suits up to four of them. They are
    // sign-extended because that is how a 64-bit MIPS register holds a 32-bit value.
    int reg = mips::a0;
    for (std::uint32_t a : args) ctx->r[reg++] = mips::sx32(a);
    fn(rdram, ctx);
    return static_cast<std::uint32_t>(ctx->r[mips::v0]);
}

using JobsTest = SystemTest;

TEST_F(JobsTest, CreationLaysTheRecordOutInItsBlockAndAppendsAtTheTail) {
    struct Shape {
        std::uint32_t capacity, stack, priority;
    };
    // The odd shapes test truncation and rounding: capacity 0x10004 keeps its low 16 bits and
    // becomes 4, priority 0x114 keeps its low byte and becomes 0x14, and stack size 0x201 is not a
    // multiple of 8.
    const std::vector<Shape> shapes = {{8, 0x1000, 32}, {0, 0x201, 120}, {0x10004, 512, 0x114}};
    std::vector<std::uint32_t> ids;
    run([&] {
        write_u32(job_id_counter, 7);
        for (const Shape& s : shapes) ids.push_back(create_job(s.capacity, s.stack, s.priority, 0x80100F00u));
    });
    ASSERT_EQ(ids, (std::vector<std::uint32_t>{7, 8, 9}));
    EXPECT_EQ(read_u32(job_id_counter), 10u);
    // Jobs are appended at the tail, so walking from the head meets them in creation order and
    // index i matches shapes[i].
    std::uint32_t job = read_u32(job_list_head);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(job, 0u);
        const std::uint32_t capacity = shapes[i].capacity & 0xFFFF;
        // The block is sized with the stack rounded down: for 0x201 that is 512 + 32 + 0 + 496 =
        // 1040. The extra 32 bytes absorb the later rounding up to 520 and the 8 bytes left free
        // above the top.
        const std::uint32_t size = (shapes[i].stack & ~7u) + 32 + 4 * capacity + 496;
        EXPECT_EQ(read_u32(job + GameJob::id), ids[i]);
        // The heap's block header sits 16 bytes before the address that the job uses.
        EXPECT_GE(read_u32(job - 16 + HeapBlock::size), size);
        EXPECT_EQ(read_u16(job - 16 + HeapBlock::tag), 0x81u);
        EXPECT_EQ(read_u8(job + GameJob::priority), shapes[i].priority & 0xFF);
        EXPECT_EQ(read_u8(job + GameJob::state), job_state_created);
        EXPECT_EQ(read_u16(job + GameJob::capacity), capacity);
        const std::uint32_t top = ((job + size) & ~7u) - 8;
        const std::uint32_t rounded = (shapes[i].stack + 7) & ~7u;
        EXPECT_EQ(read_u32(job + GameJob::stack_top), top);
        EXPECT_EQ(read_u32(job + GameJob::stack_size), rounded);
        EXPECT_EQ(read_u32(job + GameJob::stack_bottom), top - rounded);
        // Two guard words fill the lowest stack addresses, the first that a stack growing down
        // would overwrite on its way out.
        EXPECT_EQ(read_u32(top - rounded), stack_guard);
        EXPECT_EQ(read_u32(top - rounded + 4), stack_guard);
        EXPECT_GE(top - rounded, job + 496 + 4 * capacity) << "the stack stays clear of the message buffer";
        EXPECT_EQ(read_u32(job + GameJob::buffer), job + 496);
        EXPECT_EQ(read_u32(job + GameJob::entry), 0x80100F00u);
        // Offsets 0x10 and 0x14 of a message queue are its capacity and buffer pointer; they are
        // compared only for jobs that have a buffer.
        if (capacity != 0) {
            EXPECT_EQ(read_u32(job + GameJob::queue + 0x10), capacity);
            EXPECT_EQ(read_u32(job + GameJob::queue + 0x14), job + 496);
        }
        const auto thread = static_cast<std::int32_t>(job + GameJob::thread);
        EXPECT_EQ(veskor::os_thread::id(rdram, thread), static_cast<std::int32_t>(ids[i]));
        EXPECT_EQ(veskor::os_thread::priority(rdram, thread), static_cast<std::int32_t>(shapes[i].priority & 0xFF));
        job = read_u32(job + GameJob::next);
    }
    EXPECT_EQ(job, 0u);
}

// The job to destroy and the ids that should remain, in list order. The cases cover the head, the
// middle and the tail, since each is unlinked differently.
struct DestroyCase {
    std::uint32_t destroyed;
    std::vector<std::uint32_t> left;
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << "job " << c.destroyed; }

class Destroy : public SystemTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(Destroy, LinksAroundTheJobAndFreesItsBlock) {
    std::uint32_t record = 0;
    run([&] {
        // Restarting the counter at 0 gives the jobs the ids 0, 1 and 2 that the cases refer to.
        write_u32(job_id_counter, 0);
        for (int i = 0; i < 3; ++i) create_job(4, 512, 20, 0x80100F00u);
        // The address is looked up while the job still exists; afterwards it serves to inspect the
        // state and the free flag of the released block.
        record = job_record(GetParam().destroyed);
        EXPECT_EQ(call_v0(func_800077EC, {GetParam().destroyed}), 1u);
    });
    std::vector<std::uint32_t> left;
    for (std::uint32_t job = read_u32(job_list_head); job != 0; job = read_u32(job + GameJob::next)) {
        left.push_back(read_u32(job));
    }
    EXPECT_EQ(left, GetParam().left);
    EXPECT_EQ(read_u8(record + GameJob::state), job_state_destroyed);
    EXPECT_NE(read_u16(record - 16) & translated::heap::flag_free, 0u);
}

INSTANTIATE_TEST_SUITE_P(HeadMiddleLast, Destroy,
                         ::testing::Values(DestroyCase{0, {1, 2}}, DestroyCase{1, {0, 2}}, DestroyCase{2, {0, 1}}));

TEST_F(JobsTest, PlainSendStampsTheMessageAndTheSerialWraps) {
    std::uint32_t a = 0, b = 0;
    std::vector<std::uint32_t> results;
    run([&] {
        a = job_record(create_job(4, 512, 20, 0x80100F00u));
        b = job_record(create_job(2, 512, 20, 0x80100F00u));
        // Starting at 0xFFFF lets the first message carry the last 16-bit serial and the second
        // carry 0.
        write_u16(job_serial_counter, 0xFFFF);
        for (int i = 0; i < 3; ++i) {
            // Flags are preset to 0xFF so that the zero found later can only come from the send.
            write_u8(message_at(i) + JobMessage::flags, 0xFF);
            results.push_back(call_v0(func_800076A8, {read_u32(a), read_u32(b), message_at(i), 0}));
        }
    });
    EXPECT_EQ(results, (std::vector<std::uint32_t>{1, 1, 0})) << "the third finds the queue full";
    EXPECT_EQ(read_u16(message_at(0) + JobMessage::serial), 0xFFFFu);
    EXPECT_EQ(read_u16(message_at(1) + JobMessage::serial), 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read_u8(message_at(i) + JobMessage::flags), 0u);
        // The sender's queue is recorded in the message, which is how an answer finds its way back
        // to job a.
        EXPECT_EQ(read_u32(message_at(i) + JobMessage::reply_queue), a + GameJob::queue);
    }
    EXPECT_EQ(queued(b + GameJob::queue), (std::vector<std::uint32_t>{message_at(0), message_at(1)}));
}

// A full queue whose consumer has a lower priority than the sender: a send
// asked to retry must let the consumer run rather than spin.
TEST_F(JobsTest, RetriedSendToAFullQueueLetsALowerPriorityConsumerRun) {
    run([&] {
        const std::uint32_t consumer = entry([this](RegisterContext* ctx) {
            // A job's routine receives in a0 a pointer to a word with its own id, which it needs
            // to receive from its queue.
            const std::uint32_t id = read_u32(static_cast<std::uint32_t>(ctx->r[mips::a0]));
            for (;;) job_call(rdram, ctx, func_80007654, {id});
        });
        const std::uint32_t a = create_job(4, 512, 10, 0x80100F00u);
        // Capacity 1 and priority 5, below the sender's 10: the first send fills the queue, and
        // the consumer can empty it only while the sender is not running.
        const std::uint32_t b = create_job(1, 1024, 5, consumer);
        call_v0(func_800074CC, {b});
        EXPECT_EQ(call_v0(func_800076A8, {a, b, message_at(0), 0}), 1u);
        EXPECT_EQ(call_v0(func_800076A8, {a, b, message_at(1), send_option_retry}), 1u);
        // Only the second message is left. The consumer took the first while the send was waiting
        // and has not run since, because the test thread outranks it.
        EXPECT_EQ(queued(job_record(b) + GameJob::queue), (std::vector<std::uint32_t>{message_at(1)}))
            << "the consumer took the first message";
    });
}

// The answering job outranks the waiting thread, or shares its priority.
class SendAndWait : public SystemTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SendAndWait, ReturnsWithUnrelatedMessagesStillQueuedInOrder) {
    std::uint32_t s = 0, sent = 0, result = 0;
    run([&] {
        const std::uint32_t answerer = entry([this](RegisterContext* ctx) {
            const std::uint32_t id = read_u32(static_cast<std::uint32_t>(ctx->r[mips::a0]));
            for (;;) {
                const std::uint32_t m = job_call(rdram, ctx, func_80007654, {id});
                // The result must be stored before the answer is sent, because the waiting thread
                // may run as soon as the answer is queued.
                write_u32(m + JobMessage::result, 0x1234);
                job_call(rdram, ctx, func_8000776C, {m});
            }
        });
        const std::uint32_t sid = create_job(8, 512, 10, 0x80100F00u);
        const std::uint32_t rid = create_job(4, 1024, GetParam(), answerer);
        s = job_record(sid);
        call_v0(func_800074CC, {rid});
        // Unrelated messages carry serials of their own.
        for (int i = 1; i <= 2; ++i) {
            // These messages reach the same queue as the answer and arrive first. Serials 0x7001
            // and 0x7002 keep them apart from the request, so the wait has to pass over them and
            // leave them in order.
            write_u16(message_at(i) + JobMessage::serial, static_cast<std::uint16_t>(0x7000 + i));
            call_v0(func_800077A0, {sid, message_at(i)});
        }
        sent = call_v0(func_80007878, {sid, rid, message_at(0), 0});
        result = call_v0(func_80007A9C, {message_at(0)});
    });
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(result, 0x1234u);
    EXPECT_EQ(read_u8(message_at(0) + JobMessage::flags), message_flag_waits | message_flag_answered);
    EXPECT_EQ(queued(s + GameJob::queue), (std::vector<std::uint32_t>{message_at(1), message_at(2)}));
}

// At 20 the answerer can reply before the sender gets to its wait; at 10 it shares the priority
// and gets its turn when the sender gives way.
INSTANTIATE_TEST_SUITE_P(AnswererPriority, SendAndWait, ::testing::Values(20u, 10u));

TEST_F(JobsTest, PeekLeavesTheQueueAndPollTakesWithoutBlocking) {
    std::uint32_t job = 0;
    std::vector<std::uint32_t> answers;
    std::vector<std::uint32_t> after_peek;
    run([&] {
        const std::uint32_t id = create_job(4, 512, 20, 0x80100F00u);
        job = job_record(id);
        ctx.r[mips::s0] = 0x5A5A;
        answers.push_back(call_v0(func_800075F4, {id}));
        answers.push_back(call_v0(func_80007578, {id}));
        call_v0(func_800077A0, {id, message_at(1)});
        call_v0(func_800077A0, {id, message_at(2)});
        answers.push_back(call_v0(func_80007578, {id}));
        after_peek = queued(job + GameJob::queue);
        answers.push_back(call_v0(func_800075F4, {id}));
        EXPECT_EQ(ctx.r[mips::s0], 0x5A5A) << "s0 is the caller's";
    });
    // In order: a poll and a peek on the empty queue give 0, a peek with messages waiting gives 1
    // and not the message, and a poll returns the oldest one.
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{0, 0, 1, message_at(1)}));
    EXPECT_EQ(after_peek, (std::vector<std::uint32_t>{message_at(1), message_at(2)}));
    EXPECT_EQ(read_u32(job + GameJob::receive_slot), message_at(1));
    EXPECT_EQ(queued(job + GameJob::queue), (std::vector<std::uint32_t>{message_at(2)}));
}

// What a port's poll hook was handed: a0 and s0 at each call.
std::vector<std::pair<std::uint32_t, std::uint32_t>> polls_seen;

TEST_F(JobsTest, APollHandsTheHookTheJobsQueueAndRecord) {
    polls_seen.clear();
    translated::support::game_hooks().job_poll = [](std::uint8_t*, RegisterContext* c) {
        polls_seen.emplace_back(mips::lo32(c->r[mips::a0]), mips::lo32(c->r[mips::s0]));
    };
    std::uint32_t job = 0;
    run([&] {
        const std::uint32_t id = create_job(4, 512, 20, 0x80100F00u);
        job = job_record(id);
        call_v0(func_800077A0, {id, message_at(1)});
        EXPECT_EQ(call_v0(func_800075F4, {id}), message_at(1));
    });
    // The hook table is shared by the whole program, so the empty hook is put back; otherwise
    // polls in later tests would still be recorded.
    translated::support::game_hooks().job_poll = translated::support::no_game_hook;
    EXPECT_EQ(polls_seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{job + GameJob::queue, job}}));
}

TEST_F(JobsTest, PriorityChangeTakesTheLowByte) {
    std::uint32_t job = 0;
    run([&] {
        const std::uint32_t id = create_job(4, 512, 20, 0x80100F00u);
        job = job_record(id);
        // Only the low byte of 0x155 counts, so both the record and the thread must show 0x55.
        EXPECT_EQ(call_v0(func_8000798C, {id, 0x155}), 1u);
    });
    EXPECT_EQ(read_u8(job + GameJob::priority), 0x55u);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(job + GameJob::thread)), 0x55);
}

TEST_F(JobsTest, PeriodicThreadCallsTheRoutineAtTheInterval) {
    const std::int32_t done = make_queue(2, 4);
    // A thread of low priority that just parks, so something is left to run while the test thread
    // and the periodic thread both wait.
    const std::int32_t idle = make(2, 1, [this] { veskor::park_forever(rdram); });
    veskor::launch_timer_thread(rdram);
    run([&] {
        veskor::launch_thread(rdram, idle);
        const std::uint32_t routine = entry([this, done](RegisterContext*) {
            // Posts without blocking, so the routine is not held up if ticks arrive faster than
            // the test takes them from the four-entry queue.
            veskor::post_message(rdram, done, 1, 0);
        });
        set_args({routine, 2});
        call(func_80007AB0);
        // Two messages are awaited because a single one would also fit a routine that runs once
        // instead of repeating.
        for (int i = 0; i < 2; ++i) veskor::take_message(rdram, done, 0, 1);
    });
    EXPECT_EQ(read_u32(periodic_routine), system_test::entry_base);
    // The interval is passed in milliseconds and stored in counter ticks, so 2 becomes twice
    // count_ticks_per_ms.
    EXPECT_EQ(read_u32(periodic_interval), 2 * count_ticks_per_ms);
    const std::uint32_t block = read_u32(periodic_stack_block);
    EXPECT_GE(read_u32(block - 16 + HeapBlock::size), periodic_stack_block_size);
    EXPECT_EQ(veskor::os_thread::priority(rdram, static_cast<std::int32_t>(periodic_thread)), 20);
}

}  // namespace
