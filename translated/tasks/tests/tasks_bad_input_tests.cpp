// Calls no caller of the game makes: each stops with one message naming the
// routine, or does nothing, never a host fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "aesk_testing/translated/task_fixture.h"
#include "tasks/tasks.h"

using namespace translated::records;

namespace {

using BadInput = translated::testing::TaskTest;

// One way to damage a running task system and the stop it must cause. `plant` does the damage,
// `args` go into the argument registers, `routine` is called, and `message` is searched for in
// what the child process wrote to stderr.
struct StopCase {
    const char* name;
    // May be null: the cases whose arguments alone are enough to cause the stop plant nothing.
    std::function<void(BadInput&)> plant;  // after the task system started
    GeneratedFunction* routine;
    // Copied into a0 upward with nothing put on the stack, so a case has room for four values, a0
    // to a3.
    std::vector<std::uint32_t> args;
    const char* message;  // the line, as a pattern
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// StopCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Publishes the fixture's helpers so that the plant lambdas, which are not members, can call them.
// The lambdas take a BadInput because StopCase must be complete before this class can use it as
// its parameter. Their downcast to Stops holds because the test below passes its own `*this`.
class Stops : public BadInput, public ::testing::WithParamInterface<StopCase> {
public:
    using BadInput::create;
    using BadInput::links_of;
    using BadInput::record_of;
    using BadInput::slot;
    using BadInput::write_u16;
    using BadInput::write_u32;
    using BadInput::write_u8;
};

// The block runs in a child process, so the damage and the exit never reach the parent.
// EXPECT_EXIT matches stderr alone, which is why stdout is redirected first. The plant has to
// follow start_tasks, since it edits tables that exist only by then, and the arguments are written
// after set_args so that they are the values the routine sees.
TEST_P(Stops, WithOneLineNamingTheRoutine) {
    const StopCase& c = GetParam();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            start_tasks();
            if (c.plant) c.plant(*this);
            set_args({});
            for (std::size_t i = 0; i < c.args.size(); ++i) ctx.r[mips::a0 + static_cast<int>(i)] = mips::sx32(c.args[i]);
            call(c.routine);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// With one task the run list is head 0, the task's entry, then slot 1. Pointing the entry's next
// at 0 gives 0, entry, 0, entry and so on, so a walk can no longer reach slot 1.
const auto loop_run_list = [](BadInput& t) {
    auto& s = static_cast<Stops&>(t);
    const std::uint32_t a = s.create(3);
    const std::uint32_t entry = s.links_of(s.record_of(a))[1];
    s.write_u16(s.slot(entry) + GameTaskSlot::next, 0);  // the entry leads back to the head
};

// Handles count by their low 16 bits: 0x15000 is reported as 0x00005000. 0xFFFE lies just below
// the "no task" value 0xFFFF and must stop, not be ignored. Where a pattern names another routine
// than the one called, the check that fires sits in a routine reached from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(
        StopCase{"send_to_handle_2048", nullptr, func_80035CAC, {2048, 3, 0}, "^\\[aesk\\] func_80035CAC: no task slot has the handle 0x00000800\n$"},
        StopCase{"end_of_handle_fffe", nullptr, func_80036144, {0xFFFE}, "^\\[aesk\\] func_80036144: no task slot has the handle 0x0000FFFE\n$"},
        StopCase{"record_word_of_5000", nullptr, func_8003750C, {0x15000}, "^\\[aesk\\] func_8003750C: no task slot has the handle 0x00005000\n$"},
        StopCase{"link_into_9999", nullptr, func_80035A54, {0x9999, 0}, "^\\[aesk\\] func_80035A54: no task slot has the handle 0x00009999\n$"},
        StopCase{"cursor_start_at_2048", nullptr, func_80036FF8, {2048, 0}, "func_80036FF8: no task slot has the handle"},
        StopCase{"release_from_3000", nullptr, func_80036498, {3000}, "func_80036498: no task slot has the handle"},
        StopCase{"a_slot_whose_next_leaves_the_table",
                 [](BadInput& t) {
                     // The argument, handle 0, is good; the bad handle is met one step into the
                     // walk, so the message must show 0x1234 and not 0.
                     auto& s = static_cast<Stops&>(t);
                     s.write_u16(s.slot(0) + GameTaskSlot::next, 0x1234);
                 },
                 func_80035CAC, {0, 3, 0}, "func_80035CAC: no task slot has the handle 0x00001234\n$"},
        StopCase{"a_record_outside_rdram",
                 [](BadInput& t) {
                     // Handle 5 itself lies inside the table, so the lookup succeeds and the stop
                     // comes from the record address stored there.
                     auto& s = static_cast<Stops&>(t);
                     s.write_u32(s.slot(5) + GameTaskSlot::record, 0x12345678u);
                 },
                 func_80036144, {5}, "^\\[aesk\\] func_80036144: record outside RDRAM at 0x12345678\n$"},
        StopCase{"a_slot_table_outside_rdram",
                 [](BadInput& t) { static_cast<Stops&>(t).write_u32(GameTaskGlobals::slot_table, 0x00001000u); },
                 func_80035CAC, {0, 3, 0}, "func_80035CAC: record outside RDRAM at 0x00001000\n$"},
        StopCase{"a_record_with_twenty_links",
                 [](BadInput& t) {
                     auto& s = static_cast<Stops&>(t);
                     s.write_u8(s.record_of(s.create(3)) + GameTaskRecord::link_count, 20);
                 },
                 func_800371A8, {}, "func_80036144: task record has more links than its array holds"},
        StopCase{"a_looping_run_list_walk", loop_run_list, func_80035CAC, {0, 3, 0}, "func_80035CAC: task list loops at slot"},
        StopCase{"a_looping_run_list_link", loop_run_list, func_80035A54, {0, 0}, "func_80035A54: task list loops at slot"},
        StopCase{"a_head_that_leads_to_itself",
                 [](BadInput& t) {
                     // The run list is still empty here, so the head alone forms the loop and the
                     // cursor start has to notice it without meeting a task.
                     auto& s = static_cast<Stops&>(t);
                     s.write_u16(s.slot(0) + GameTaskSlot::next, 0);
                 },
                 func_80036FF8, {0, 0}, "func_80036FF8: task list loops at slot"},
        StopCase{"a_data_page_outside_rdram",
                 [](BadInput& t) { static_cast<Stops&>(t).write_u32(GameTaskGlobals::large_pool, 0x7FFFFFF0u); },
                 func_800373BC, {BadInput::handler_vram, 0, 0, 3}, "func_80035E1C: record outside RDRAM at 0x7FFFFFF0\n$"},
        StopCase{"a_teardown_with_every_task_busy",
                 [](BadInput& t) {
                     // Nothing will ever lower this busy count, so the teardown cannot get the
                     // record back. Of 192 records the free stack's top starts at 191; one create
                     // leaves 190, the 0xBE in the message.
                     auto& s = static_cast<Stops&>(t);
                     s.write_u8(s.record_of(s.create(3)) + GameTaskRecord::busy, 1);
                 },
                 func_800371A8, {}, "^\\[aesk\\] func_800371A8: task records stay in use, free-record top 0x000000BE\n$"}));

// A handler address with nothing behind it is the lookup's own stop.
TEST_F(BadInput, AHandlerWithNoFunctionIsTheLookupsFatalMiss) {
    // Creating a task sends it a message at once, so the handler is looked up inside this call and
    // no separate send is needed.
    EXPECT_EXIT(
        {
            start_tasks();
            call_v0(func_800373BC, {0x80123400u, 0, 0, 3});
        },
        ::testing::ExitedWithCode(1), "Failed to find function at 0x80123400");
}

// Handles of 0xFFFF (whatever their high bits) do nothing anywhere.
TEST_F(BadInput, NoTaskIsHarmlessEverywhere) {
    start_tasks();
    // A live task gives the routines something they could wrongly change, and its valid record is
    // passed beside the bad handles below, so the handle alone accounts for nothing happening.
    const std::uint32_t a = create(3);
    const auto slots = read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size);
    const auto storage = read_bytes(read_u32(GameTaskGlobals::records), GameTaskRecord::storage_size);
    deliveries.clear();
    // The three values differ only above bit 15; their low halves are all 0xFFFF.
    for (std::uint32_t h : {0xFFFFu, 0xFFFFFFFFu, 0x1234FFFFu}) {
        EXPECT_EQ(call_v0(func_80035CAC, {h, 3, 0}), 1u);
        call_v0(func_80036144, {h});
        call_v0(func_800390BC, {h});
        call_v0(func_80035BA0, {h, record_of(a)});
        call_v0(func_80036498, {h});
        EXPECT_EQ(call_v0(func_80035A54, {h, record_of(a)}), 0xFFFFu);
        EXPECT_EQ(call_v0(func_80037558, {0, h}), 0xFFFFu);
        EXPECT_EQ(call_v0(func_8003750C, {h}), 0u);
        EXPECT_EQ(call_v0(func_8003752C, {h}), 0u);
        EXPECT_EQ(call_v0(func_800375E8, {h}), 0xFFFFu);
        EXPECT_EQ(call_v0(func_80036FF8, {h, 0x80600000u}), 0xFFFFu);
    }
    // The cursor's first halfword, its current entry, is 0xFFFF while the second holds a real
    // handle. The step must still answer 0xFFFF.
    write_words(0x80600000u, {0xFFFF0000u | a, 0xFFFF0000u});
    EXPECT_EQ(call_v0(func_800362C4, {0x80600000u}), 0xFFFFu);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(read_bytes(read_u32(GameTaskGlobals::slot_table), GameTaskSlotTable::size), slots);
    EXPECT_EQ(read_bytes(read_u32(GameTaskGlobals::records), GameTaskRecord::storage_size), storage);
}

}  // namespace
