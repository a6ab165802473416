/*
 * Checks who receives a message, in which order, and what happens when handlers create, end or
 * unlink tasks while a walk is under way. Calls to the handler are collected in `deliveries`, and
 * `on_message`, where a test sets it, decides the answer, with 0 cutting the walk short. Handle 0
 * addresses the whole run list, ordered from high to low priority with the newest first among
 * equals, while a task's own handle addresses that task alone. Creating a task delivers a message
 * as well, so tests clear `deliveries` after their setup and before the send they examine.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "aesk_testing/translated/task_fixture.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using Messages = translated::testing::TaskTest;
using V = std::vector<std::uint32_t>;
using D = Messages::Delivery;

constexpr std::uint32_t step = task_msg_step;

// Who got the message, in order.
V receivers(const std::vector<D>& ds, std::uint32_t message) {
    // Filtering by message leaves out the create and end calls that handlers cause in the middle
    // of a walk.
    V out;
    for (const D& d : ds) {
        if (d.message == message) out.push_back(d.task);
    }
    return out;
}

TEST_F(Messages, CreateLinksTheTaskAndSendsItsArgument) {
    start_tasks();
    const std::uint32_t a = create(9, 0x0130, 0x12345678u);
    const std::uint32_t r = record_of(a);
    EXPECT_EQ(deliveries, (std::vector<D>{{a, task_msg_create, 0x12345678u}}));
    EXPECT_EQ(read_u32(r + GameTaskRecord::handler), handler_vram);
    EXPECT_EQ(read_u16(r + GameTaskRecord::flags), 0x0130u);
    EXPECT_EQ(read_u8(r + GameTaskRecord::priority), 9u);
    EXPECT_EQ(own_of(r), a);
    const V links = links_of(r);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], a);
    EXPECT_EQ(next_of(a), none);
    EXPECT_EQ(prev_of(a), none);
    // Slots 0 and 1 are the fixed ends of the run list. The task's entry between them is a
    // different slot from its own handle, so a new task uses two slots.
    EXPECT_EQ(chain(0), (V{0, links[1], 1}));
    // There are 192 records and the top is an index, 191 when all are free, so one create leaves
    // 190.
    EXPECT_EQ(free_record_top(), 190);
    EXPECT_EQ(r, read_u32(GameTaskGlobals::records) + 60 * 191) << "the top of the free stack";
    // This creator differs in the message it sends first: task_msg_spawn, carrying its second
    // argument.
    const std::uint32_t b = call_v0(func_8003726C, {handler_vram, 7, 0, 0});
    EXPECT_EQ(deliveries.back(), (D{b, task_msg_spawn, 7}));
}

TEST_F(Messages, ASendToTheOwnHandleCallsThatTaskOnceWhateverListsItIsIn) {
    start_tasks();
    const std::uint32_t a = create(3), b = create(3);
    // Each call makes a new list holding `a`, so the task now has four links: its own slot, the
    // run-list entry and two more.
    call_v0(func_80037558, {0, a});
    call_v0(func_80037558, {0, a});
    deliveries.clear();
    send(a, step, 0x80600000u);
    EXPECT_EQ(deliveries, (std::vector<D>{{a, step, 0x80600000u}}));
    deliveries.clear();
    send(0, step);
    // Both have priority 3, so the later `b` comes first. The extra lists do not earn `a` a second
    // call.
    EXPECT_EQ(receivers(deliveries, step), (V{b, a}));
}

TEST_F(Messages, ASendToNoneCallsNothingAndAnswersOne) {
    start_tasks();
    create(3);
    deliveries.clear();
    EXPECT_EQ(call_v0(func_80035CAC, {0xFFFF, step, 0}), 1u);
    EXPECT_EQ(call_v0(func_80035CAC, {0x3FFFF, step, 0}), 1u) << "the low 16 bits";
    EXPECT_TRUE(deliveries.empty());
    // A walk that no handler cuts short answers 1 as well, so the answer does not tell whether
    // anybody was called.
    EXPECT_EQ(call_v0(func_80035CAC, {0, step, 0}), 1u);
}

TEST_F(Messages, AZeroResultStopsTheWalkAfterThatTask) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(4);
    create(3);
    // Only `b` answers 0. It has had its call by then, so the walk ends with a, b and never gets
    // to the task of priority 3.
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) { return m == step && own_of(r) == b ? 0u : 1u; };
    deliveries.clear();
    send(0, step);
    EXPECT_EQ(receivers(deliveries, step), (V{a, b}));
}

TEST_F(Messages, ASelfEndIsDeferredUntilTheCallReturnsAndTheWalkGoesOn) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(4), c = create(3);
    std::uint32_t busy_inside = 0;
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) {
        if (m == step && own_of(r) == b) {
            // The task is inside its own call, so this end may only mark it. Freeing the record
            // here would pull it away from the code still using it.
            end(b);
            busy_inside = busy_of(r);
            EXPECT_NE(flags_of(r) & task_flag_kill_pending, 0u);
            EXPECT_NE(record_of(b), 0u) << "still there while its call runs";
        }
        return 1u;
    };
    deliveries.clear();
    send(0, step);
    EXPECT_EQ(busy_inside, 1u);
    // The end message follows directly on the return of b's call, before the walk moves on to `c`.
    EXPECT_EQ(deliveries, (std::vector<D>{{a, step, 0}, {b, step, 0}, {b, task_msg_end, 0}, {c, step, 0}}));
    EXPECT_EQ(tasks_along(0), (V{none, a, c, none}));
    EXPECT_EQ(record_of(b), 0u);
}

TEST_F(Messages, ATaskLinkedRightAfterTheCurrentOneIsVisitedInTheSameWalk) {
    start_tasks();
    const std::uint32_t a = create(5), c = create(1);
    std::uint32_t made = none;
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) {
        // Priority 3 puts the new entry between 5 and 1, directly behind the one being called. It
        // is visited only if the walk looks up the follower after the handler returns.
        if (m == step && own_of(r) == a && made == none) made = create(3);
        return 1u;
    };
    deliveries.clear();
    send(0, step);
    EXPECT_EQ(receivers(deliveries, step), (V{a, made, c}));
}

TEST_F(Messages, EndingTheFollowerSkipsIt) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(4), c = create(3);
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) {
        // `b` is not inside a call, so it ends at once and its slots are freed while the walk
        // still stands on `a`. A follower noted before the call would now be a freed slot.
        if (m == step && own_of(r) == a) end(b);
        return 1u;
    };
    deliveries.clear();
    send(0, step);
    EXPECT_EQ(deliveries, (std::vector<D>{{a, step, 0}, {b, task_msg_end, 0}, {c, step, 0}}));
}

TEST_F(Messages, ATaskThatRemovesItsOwnEntryLetsTheWalkGoOnToItsOldFollower) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(4), c = create(3);
    on_message = [&](std::uint32_t r, std::uint32_t m, std::uint32_t) {
        // links[1] is the run-list entry the walk is standing on. Once removed it is no longer
        // part of the list, yet `c` must still be reached.
        if (m == step && own_of(r) == b) call_v0(func_80035BA0, {links_of(r)[1], r});
        return 1u;
    };
    deliveries.clear();
    send(0, step);
    EXPECT_EQ(receivers(deliveries, step), (V{a, b, c}));
}

TEST_F(Messages, NestedSendsRaiseTheBusyCountAndAnEndWaitsForTheOutermostCall) {
    start_tasks();
    const std::uint32_t a = create(5);
    const std::uint32_t r = record_of(a);
    std::vector<std::uint32_t> busy;
    on_message = [&](std::uint32_t rec, std::uint32_t m, std::uint32_t arg) {
        busy.push_back(busy_of(rec));
        if (m == step && arg < 2) {
            send(a, step, arg + 1);
            // Reached in the second call, after the third has returned, with busy at 2. The end
            // stays pending through both remaining returns and is carried out when the count would
            // fall to 0.
            if (arg == 1) end(a);
        }
        return 1u;
    };
    deliveries.clear();
    send(a, step, 0);
    EXPECT_EQ(busy, (V{1, 2, 3, 1})) << "three nested calls, then the end message with busy held at 1";
    EXPECT_EQ(deliveries.back(), (D{a, task_msg_end, 0}));
    EXPECT_EQ(record_of(a), 0u);
    EXPECT_EQ(free_record_top(), 191);
    (void)r;
}

TEST_F(Messages, AKillPendingTaskIsNotCalledByWalksThatReachIt) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(4);
    on_message = [&](std::uint32_t rec, std::uint32_t m, std::uint32_t) {
        if (m == step && own_of(rec) == a) {
            end(a);
            // The walk meets `a` first, since it has the higher priority. Being passed over must
            // not count as an answer of 0, or `b` would get nothing.
            send(0, 77);
        }
        return 1u;
    };
    deliveries.clear();
    send(a, step);
    EXPECT_EQ(receivers(deliveries, 77), (V{b})) << "a, kill pending, is passed over";
    EXPECT_EQ(deliveries.back(), (D{a, task_msg_end, 0}));
}

TEST_F(Messages, ASelfEndWithinTheEndMessageOnlySetsKillPending) {
    start_tasks();
    const std::uint32_t a = create(5);
    int ends = 0;
    on_message = [&](std::uint32_t rec, std::uint32_t m, std::uint32_t) {
        if (m == task_msg_end) {
            ++ends;
            EXPECT_EQ(read_u32(rec + GameTaskRecord::object), 0u);
            // The end message is already being delivered, so a second full end would send it again
            // and free the record twice. `ends` staying at 1 shows that it does not.
            end(a);
            EXPECT_NE(flags_of(rec) & task_flag_kill_pending, 0u);
        }
        return 1u;
    };
    // A nonzero value is planted so that the zero read in the handler proves the field is cleared
    // before the end message goes out.
    write_u32(record_of(a) + GameTaskRecord::object, 0x80111110u);
    end(a);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(free_record_top(), 191);
    EXPECT_EQ(record_of(a), 0u);
}

TEST_F(Messages, EndingATaskInSeveralListsFreesAllItsSlots) {
    start_tasks();
    const std::uint32_t a = create(5);
    const std::uint32_t l1 = call_v0(func_80037558, {0, a});
    const std::uint32_t l2 = call_v0(func_80037558, {0, a});
    const std::size_t free_before = chain(free_head()).size();
    end(a);
    // The four slots are the task's own, its run-list entry and one entry in each of the two
    // lists. The heads l1 and l2 are not freed; they remain as empty lists.
    EXPECT_EQ(chain(free_head()).size(), free_before + 4);
    EXPECT_EQ(chain(l1), (V{l1}));
    EXPECT_EQ(chain(l2), (V{l2}));
    EXPECT_EQ(chain(0), (V{0, 1}));
}

TEST_F(Messages, AStaleHandleReachesNothingAfterItsTaskEnded) {
    start_tasks();
    const std::uint32_t a = create(5);
    end(a);
    const std::uint32_t b = create(5);
    // A freed slot is handed out again first, so an old handle can come to name a new task. That
    // is why the checks below use `c`, whose slot nobody has taken since.
    ASSERT_EQ(b, a) << "the slot comes back first";
    const std::uint32_t c = create(5);
    end(c);
    deliveries.clear();
    send(c, step);
    end(c);
    call_v0(func_800390BC, {0xABCD0000u | c});
    EXPECT_TRUE(deliveries.empty());
    EXPECT_NE(record_of(b), 0u);
}

TEST_F(Messages, The193rdCreateEndsTheLastIdleTaskOfTheRunListAndReusesItsRecord) {
    start_tasks();
    V tasks;
    // Priorities run from 100 to 149 and repeat, and 192 creates use up every record.
    for (std::uint32_t i = 0; i < 192; ++i) tasks.push_back(create(100 + (i % 50)));
    ASSERT_EQ(free_record_top(), -1);
    // Lowest priority 100: created at i = 0, 50, 100, 150; the last linked
    // comes first among equals, so the one made first is the run list's last.
    const std::uint32_t last = tasks[0];
    const std::uint32_t reused = record_of(last);
    write_u8(record_of(tasks[0]) + GameTaskRecord::busy, 0);
    deliveries.clear();
    const std::uint32_t n = create(200);
    // The end message has to come before the new task's create message, because the record must be
    // free before it can be given out again.
    EXPECT_EQ(deliveries.front(), (D{last, task_msg_end, 0}));
    EXPECT_EQ(record_of(n), reused);
    EXPECT_EQ(free_record_top(), -1);
}

TEST_F(Messages, ABusyLastTaskIsPassedOverWhenARecordIsReclaimed) {
    start_tasks();
    V tasks;
    // The first two have priority 1 and the rest 9, so the run list closes with tasks[1],
    // tasks[0]. With tasks[0] busy, the search from the end settles on tasks[1].
    for (std::uint32_t i = 0; i < 192; ++i) tasks.push_back(create(i < 2 ? 1 : 9));
    write_u8(record_of(tasks[0]) + GameTaskRecord::busy, 1);
    deliveries.clear();
    create(50);
    EXPECT_EQ(deliveries.front(), (D{tasks[1], task_msg_end, 0}));
    EXPECT_NE(record_of(tasks[0]), 0u);
}

TEST_F(Messages, WithEveryTaskBusyCreateMakesNothingAndSaysWhy) {
    start_tasks();
    for (std::uint32_t i = 0; i < 192; ++i) write_u8(record_of(create(3)) + GameTaskRecord::busy, 1);
    const auto slots = read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size);
    deliveries.clear();
    testing::internal::CaptureStdout();
    // No function is behind this handler address. The call returns normally because creation gives
    // up before it sends anything.
    EXPECT_EQ(call_v0(func_800373BC, {0x80444440u, 0, 0, 3}), none);
    EXPECT_EQ(call_v0(func_800373BC, {0x80444440u, 0, 0, 3}), none);
    const std::string out = testing::internal::GetCapturedStdout();
    // Two failed creates, but one line: the repeat for the same handler is not reported again.
    EXPECT_EQ(out, "[aesk] func_800373BC: no task record or slot is free for the handler at 0x80444440\n");
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(free_record_top(), -1);
    EXPECT_EQ(read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size), slots);
}

TEST_F(Messages, WithoutFreeSlotsCreateGivesItsRecordBackAndMakesNothing) {
    start_tasks();
    std::size_t spare = chain(free_head()).size();
    while (spare > 1) {
        // Each call takes one slot off the free list, until a single one is left.
        call_v0(func_800359C8, {0});
        --spare;
    }
    const std::int32_t top = free_record_top();
    testing::internal::CaptureStdout();
    // The own slot is taken first and the run-list entry then fails, so both the slot and the
    // record must be handed back. Otherwise each failed create would lose one of each.
    EXPECT_EQ(create(3), none) << "one slot: the own slot, but no run-list entry";
    EXPECT_EQ(free_record_top(), top);
    EXPECT_EQ(chain(free_head()).size(), 1u) << "the own slot went back";
    call_v0(func_800359C8, {0});
    EXPECT_EQ(create(3), none) << "no slot at all";
    EXPECT_EQ(free_record_top(), top);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[aesk] func_800373BC: "), std::string::npos);
    EXPECT_TRUE(deliveries.empty());
}

}  // namespace
