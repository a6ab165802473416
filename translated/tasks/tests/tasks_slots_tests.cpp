/*
 * The tests here pin down the table of slots that links tasks into lists, and the records those
 * slots lead to. A handle is a slot number; a record lists its own handle first, its run-list
 * entry second and its entries in further lists after that. Linking takes a slot from the free
 * chain and places it by priority, and removal puts it back and closes the gap in the record.
 * Slots 0 and 1 bound the run list and carry no record. The lookups, cursor walks and the teardown
 * all rest on these links, so most checks compare whole chains.
 */
#include <gtest/gtest.h>

#include <vector>

#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/task_fixture.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using Slots = translated::testing::TaskTest;
using V = std::vector<std::uint32_t>;

TEST_F(Slots, InitMakesTheFreeChainTwoToTheLastAndAnEmptyRunList) {
    start_tasks();
    EXPECT_EQ(free_head(), 2u);
    const V free_chain = chain(free_head());
    // The table has 2048 slots, and two of them bound the run list, which leaves 2046.
    ASSERT_EQ(free_chain.size(), 2046u);
    EXPECT_EQ(free_chain.front(), 2u);
    EXPECT_EQ(free_chain.back(), 2047u);
    EXPECT_EQ(prev_of(2), none);
    EXPECT_EQ(chain(0), (V{0, 1}));
    EXPECT_EQ(prev_of(1), none) << "until the first entry goes in front of it";
    EXPECT_EQ(prev_of(0), none);
    EXPECT_EQ(free_record_top(), 191);
    const std::uint32_t storage = read_u32(GameTaskGlobals::records);
    const std::uint32_t stack = read_u32(GameTaskGlobals::free_records);
    EXPECT_EQ(read_u32(stack), storage);
    // There are 192 records of 60 bytes, and the stack of free ones starts in storage order: entry
    // 191 points 11460 bytes into the storage.
    EXPECT_EQ(read_u32(stack + 4 * 191), storage + 60 * 191);
    EXPECT_EQ(read_u32(GameTaskGlobals::small_pool), 0u);
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), 0u);
}

// Priorities to create with and the run-list order they must give. With 5, 3, 4, 0, 4 the order is
// 0, 4, 2, 1, 3: the 5, then the later 4 ahead of the earlier one, then the 3 and the 0.
struct PriorityCase {
    const char* name;
    std::vector<std::uint32_t> priorities;  // created in this order
    std::vector<std::size_t> order;         // indexes into the created tasks, run-list order
};

void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }

class RunListOrder : public Slots, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(RunListOrder, HigherPrioritiesComeFirstAndTheLastLinkedLeadsItsEquals) {
    start_tasks();
    const PriorityCase& c = GetParam();
    V tasks;
    for (std::uint32_t p : c.priorities) tasks.push_back(create(p));
    // The expected list opens and closes with none because tasks_along also reports slots 0 and 1,
    // which have no task.
    V expected{none};
    for (std::size_t i : c.order) expected.push_back(tasks[i]);
    expected.push_back(none);
    EXPECT_EQ(tasks_along(0), expected);
    const V run = chain(0);
    EXPECT_EQ(run.front(), 0u);
    EXPECT_EQ(run.back(), 1u);
}

// The unsigned_bytes case puts 0xFF before 0x80 before 0x7F; compared as signed bytes, 0x7F would
// come first.
INSTANTIATE_TEST_SUITE_P(Cases, RunListOrder,
                         ::testing::Values(PriorityCase{"five_three_four_zero", {5, 3, 4, 0}, {0, 2, 1, 3}},
                                           PriorityCase{"second_four_before_first", {5, 3, 4, 0, 4}, {0, 4, 2, 1, 3}},
                                           PriorityCase{"all_equal_newest_first", {7, 7, 7}, {2, 1, 0}},
                                           PriorityCase{"unsigned_bytes", {0x80, 0x7F, 0xFF}, {2, 0, 1}}));

TEST_F(Slots, SlotsWithoutRecordArePassedOverWhenLinking) {
    start_tasks();
    const std::uint32_t a = create(3);
    const std::uint32_t ra = record_of(a);
    // A slot taken for record 0 serves as the head of a separate list, and an entry linked with
    // record 0 then stands in it without a task.
    const std::uint32_t head = call_v0(func_800359C8, {0});
    const std::uint32_t bare = call_v0(func_80035A54, {head, 0});
    const std::uint32_t low = create(1);
    const std::uint32_t e1 = call_v0(func_80035A54, {head, record_of(low)});
    const std::uint32_t e2 = call_v0(func_80035A54, {head, ra});
    // The bare entry (priority 0 of no record) goes right after the head;
    // later ones pass over it without moving the insertion point.
    EXPECT_EQ(chain(head), (V{head, e2, e1, bare}));
    // The record gains its new entry behind its own handle and its run-list entry. Other tests
    // count on this order when they pick links by index.
    const V links = links_of(ra);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], a);
    EXPECT_EQ(links[2], e2);
}

TEST_F(Slots, RemovingAHandleTheRecordDoesNotListChangesNothing) {
    start_tasks();
    const std::uint32_t a = create(2), b = create(2);
    const std::uint32_t head = call_v0(func_80037558, {0, a});
    // The whole slot table and the whole record are copied, so that a stray write to any slot or
    // field shows up, not just a changed chain.
    const auto before = read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size);
    const auto record_before = read_bytes(record_of(a), GameTaskRecord::size);
    const std::uint32_t entry_of_b = links_of(record_of(b))[1];
    // Three handles that a does not list: the run-list entry of another task, a list head without
    // a record, and the value for no slot.
    call_v0(func_80035BA0, {entry_of_b, record_of(a)});
    call_v0(func_80035BA0, {head, record_of(a)});
    call_v0(func_80035BA0, {0xFFFF, record_of(a)});
    EXPECT_EQ(read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size), before);
    EXPECT_EQ(read_bytes(record_of(a), GameTaskRecord::size), record_before);
}

TEST_F(Slots, RemovingALinkShiftsTheLaterOnesAndFreesTheSlotWithoutItsRecord) {
    start_tasks();
    const std::uint32_t a = create(2);
    const std::uint32_t r = record_of(a);
    const std::uint32_t l1 = call_v0(func_80037558, {0, a});
    const std::uint32_t l2 = call_v0(func_80037558, {0, a});
    const V links = links_of(r);
    ASSERT_EQ(links.size(), 4u);
    // The links are the own handle, the run-list entry and one entry for each of the two new
    // lists, so index 2 is the entry in l1. After its removal the entry of l2 moves from index 3
    // to 2.
    const std::uint32_t entry1 = links[2];
    call_v0(func_80035BA0, {entry1, r});
    EXPECT_EQ(links_of(r), (V{links[0], links[1], links[3]}));
    EXPECT_EQ(chain(l1), (V{l1}));
    EXPECT_EQ(chain(l2), (V{l2, links[3]}));
    // A freed slot goes to the front of the free chain and is therefore the next to be handed out.
    EXPECT_EQ(free_head(), entry1);
    EXPECT_EQ(record_of(entry1), 0u) << "a stale handle reaches no record";
    EXPECT_EQ(prev_of(entry1), none);
}

TEST_F(Slots, ASeventeenthLinkIsRefusedByBothTakeOperations) {
    start_tasks();
    const std::uint32_t a = create(2);
    const std::uint32_t r = record_of(a);
    // A new task starts with two links, so 14 more reach the limit of 16. They all go into the run
    // list, since a task may be linked into the same list repeatedly.
    for (int i = 0; i < 14; ++i) ASSERT_NE(call_v0(func_80035A54, {0, r}), none);
    ASSERT_EQ(links_of(r).size(), 16u);
    const std::uint32_t head = free_head();
    // The bytes right behind the record are kept for comparison, since a seventeenth link stored
    // without a check could spill over into them.
    const auto neighbour = read_bytes(r + GameTaskRecord::size, GameTaskRecord::size);
    EXPECT_EQ(call_v0(func_80035A54, {0, r}), none);
    EXPECT_EQ(call_v0(func_800359C8, {r}), none);
    EXPECT_EQ(free_head(), head) << "no slot taken";
    EXPECT_EQ(read_bytes(r + GameTaskRecord::size, GameTaskRecord::size), neighbour) << "the next record is untouched";
}

TEST_F(Slots, ReleasingAListFreesEverySlotFromTheHandleToItsEnd) {
    start_tasks();
    const std::uint32_t a = create(2), b = create(3);
    const std::uint32_t head = call_v0(func_80037558, {0, a});
    call_v0(func_80035A54, {head, record_of(b)});
    const std::uint32_t free_before = static_cast<std::uint32_t>(chain(free_head()).size());
    call_v0(func_80036498, {head});
    // Three slots come back: the head and the entries of a and b. Each record then keeps just its
    // own handle and its run-list entry.
    EXPECT_EQ(chain(free_head()).size(), free_before + 3);
    EXPECT_EQ(links_of(record_of(a)).size(), 2u);
    EXPECT_EQ(links_of(record_of(b)).size(), 2u);
    EXPECT_EQ(tasks_along(0), (V{none, b, a, none})) << "the tasks live on";
}

TEST_F(Slots, ANewListNeedsATaskWithARecord) {
    start_tasks();
    const std::uint32_t a = create(2);
    const std::uint32_t head = free_head();
    EXPECT_EQ(call_v0(func_80037558, {0, 0xFFFF}), none);
    EXPECT_EQ(call_v0(func_80037558, {0, 0}), none) << "slot 0 carries no record";
    EXPECT_EQ(call_v0(func_80037558, {0, 0x7FFFFu}), none) << "the low 16 bits: 0xFFFF";
    // A refusal must not use up a slot, so the free chain still begins with the same one.
    EXPECT_EQ(free_head(), head);
    // Only the low half of the task argument counts, and a first argument of 0x1234 gives the same
    // list as 0 does.
    const std::uint32_t list = call_v0(func_80037558, {0x1234, a | 0xABCD0000u});
    EXPECT_EQ(tasks_along(list), (V{none, a}));
}

// One lookup call, with its handle and its expected answer given as indexes into the two arrays
// built in the test, because the real handles exist only once the tasks have been created.
struct LookupCase {
    const char* name;
    GeneratedFunction* routine;
    std::uint32_t handle_choice;  // 0 the task's own, 1 its run-list entry, 2 none, 3 the run head, 4 the tail
    std::uint32_t expected_choice;  // 0 record, 1 object, 2 zero, 3 the next task's own, 4 none
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class Lookups : public Slots, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookups, AnswerFromTheSlotAndItsRecord) {
    start_tasks();
    // With priorities 1 and 2 the run list reads a, then b, although b was created first. The
    // entry following a is thus b's, and the answer is b's own handle, not its entry. A task's own
    // handle is not in the run list, so nothing follows it.
    const std::uint32_t b = create(1), a = create(2);
    write_u32(record_of(a) + GameTaskRecord::object, 0x80123450u);
    const LookupCase& c = GetParam();
    const std::uint32_t handles[] = {a, links_of(record_of(a))[1], none, 0, 1};
    const std::uint32_t expected[] = {record_of(a), 0x80123450u, 0, b, none};
    EXPECT_EQ(call_v0(c.routine, {handles[c.handle_choice]}), expected[c.expected_choice]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lookups,
    ::testing::Values(LookupCase{"record_of_own", func_8003750C, 0, 0}, LookupCase{"record_of_entry", func_8003750C, 1, 0},
                      LookupCase{"record_of_none", func_8003750C, 2, 2}, LookupCase{"record_of_head", func_8003750C, 3, 2},
                      LookupCase{"object_of_own", func_8003752C, 0, 1}, LookupCase{"object_of_none", func_8003752C, 2, 2},
                      LookupCase{"object_of_head", func_8003752C, 3, 2}, LookupCase{"following_entry", func_800375E8, 1, 3},
                      LookupCase{"following_none", func_800375E8, 2, 4}, LookupCase{"following_the_tail", func_800375E8, 4, 4},
                      LookupCase{"following_own", func_800375E8, 0, 4}));

TEST_F(Slots, TheFollowingEntryOfASlotWithoutRecordIsNone) {
    start_tasks();
    const std::uint32_t a = create(2);
    EXPECT_EQ(call_v0(func_800375E8, {links_of(record_of(a))[1]}), none) << "slot 1 follows, without record";
}

// The cursor's three handles and what comes of a removal between steps.
struct CursorCase {
    const char* name;
    std::vector<std::size_t> removed_before_next;  // of the five entries, by position
    std::vector<std::size_t> visited_after;        // positions the cursor gives after the first
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

// Each case starts a cursor on a list of five, removes entries and then steps to the end. The
// cursor holds the current entry and the two after it as halfwords. Losing the current entry
// alone, or the one after next alone, leaves the walk going, while losing the current one together
// with either of the others ends it at once.
class CursorWalk : public Slots, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorWalk, SurvivesTheRemovalOfItsCurrentEntry) {
    start_tasks();
    const CursorCase& c = GetParam();
    V tasks;
    // Falling priorities make creation order and list order the same, so one index serves tasks,
    // entries and expected positions alike.
    for (std::uint32_t p = 5; p > 0; --p) tasks.push_back(create(p));
    const std::uint32_t head = call_v0(func_80037558, {0, tasks[0]});
    // The first entry was made along with the list, and no call returned its handle, so it is read
    // from the task's third link.
    V entries{links_of(record_of(tasks[0]))[2]};
    for (std::size_t i = 1; i < tasks.size(); ++i) entries.push_back(call_v0(func_80035A54, {head, record_of(tasks[i])}));
    constexpr std::uint32_t cursor = 0x80600000u;
    ASSERT_EQ(call_v0(func_80036FF8, {head, cursor}), tasks[0]);
    EXPECT_EQ(read_u16(cursor), entries[0]);
    EXPECT_EQ(read_u16(cursor + 2), entries[1]);
    EXPECT_EQ(read_u16(cursor + 4), entries[2]);
    for (std::size_t i : c.removed_before_next) call_v0(func_80035BA0, {entries[i], record_of(tasks[i])});
    V seen;
    for (std::uint32_t t = call_v0(func_800362C4, {cursor}); t != none; t = call_v0(func_800362C4, {cursor})) {
        seen.push_back(t);
        // A walk caught in a loop of slots would never return none, so it is cut off after eleven
        // tasks and then fails the comparison.
        if (seen.size() > 10) break;
    }
    V expected;
    for (std::size_t i : c.visited_after) expected.push_back(tasks[i]);
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorWalk,
                         ::testing::Values(CursorCase{"nothing_removed", {}, {1, 2, 3, 4}},
                                           CursorCase{"current_removed", {0}, {1, 2, 3, 4}},
                                           CursorCase{"current_then_next_removed", {0, 1}, {}},
                                           CursorCase{"next_then_current_removed", {1, 0}, {}},
                                           CursorCase{"the_one_after_next_removed", {2}, {1, 3, 4}},
                                           CursorCase{"current_and_the_one_after_next", {0, 2}, {}}));

TEST_F(Slots, CursorStartWithoutACursorAnswersTheFirstTask) {
    start_tasks();
    const std::uint32_t a = create(4);
    EXPECT_EQ(call_v0(func_80036FF8, {0, 0}), a) << "from the run head, past slots without record";
    EXPECT_EQ(call_v0(func_80036FF8, {1, 0}), none) << "from the tail: nothing";
    EXPECT_EQ(call_v0(func_80036FF8, {none, 0}), none);
}

TEST_F(Slots, EndingTheLastIdleTaskPassesOverBusyOnes) {
    start_tasks();
    const std::uint32_t a = create(5), b = create(3), c = create(1);
    // The task with the lowest priority is last in the run list. Marking it busy makes the routine
    // take the next one up, b.
    write_u8(record_of(c) + GameTaskRecord::busy, 1);
    call(func_8003765C);
    EXPECT_EQ(tasks_along(0), (V{none, a, c, none}));
    EXPECT_EQ(record_of(b), 0u);
}

TEST_F(Slots, TeardownEndsEveryTaskAndGivesTheHeapBackToItsBaseline) {
    start_heap();
    const auto baseline = translated::testing::heap_use(rdram);
    call(func_80035930);
    call(func_80037124);
    // The load spreads over priorities 0 to 6 and both pools: 34 small tasks fit one page, and 66
    // large ones need three, so the teardown meets full and part-filled pages.
    for (std::uint32_t i = 0; i < 100; ++i) create(i % 7, (i % 3 == 0) ? task_flag_small_data : 0);
    call(func_800371A8);
    EXPECT_EQ(free_record_top(), 191);
    EXPECT_EQ(read_u32(GameTaskGlobals::records), 0u);
    EXPECT_EQ(read_u32(GameTaskGlobals::free_records), 0u);
    EXPECT_EQ(read_u32(GameTaskGlobals::small_pool), 0u);
    EXPECT_EQ(read_u32(GameTaskGlobals::large_pool), 0u);
    V ends;
    // Each task has to receive its end message even though the teardown, and not a single end
    // call, removes it.
    for (const auto& d : deliveries) if (d.message == task_msg_end) ends.push_back(d.task);
    EXPECT_EQ(ends.size(), 100u);
    // The slot table is released by this second call, which comes after the one that ends the
    // tasks, and only then can the heap match its baseline.
    call(func_80036FC8);
    EXPECT_EQ(read_u32(GameTaskGlobals::slot_table), 0u);
    EXPECT_EQ(translated::testing::heap_use(rdram), baseline);
}

}  // namespace
