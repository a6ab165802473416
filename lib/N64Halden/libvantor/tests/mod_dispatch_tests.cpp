// run_hook and vantor_trigger_event over the global tables, with native
// callbacks standing in for mod functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aesk_testing/allocation_count.h"
#include "vantor/mod_events.h"
#include "vantor/mod_hooks.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

// These vectors are globals because hook callbacks are plain functions with nowhere else to leave
// results. SetUp empties them so that no test sees another's values.
std::vector<std::int64_t> seen_a0;
std::vector<std::int64_t> seen_top_a0;

// Records first and overwrites afterwards, so a change that leaked into the next callback or back
// to the caller would show up as 0x5555.
void record_and_clobber(std::uint8_t*, RegisterContext* ctx) {
    seen_a0.push_back(ctx->r[4]);
    seen_top_a0.push_back(vantor::current_hook_context().r[4]);
    ctx->r[4] = 0x5555;
    ctx->r[2] = 0x6666;
}

// Reaches a hooked place of its own with other registers, then looks at what
// the top of the stack says about its own hook again.
void nest(std::uint8_t* rdram, RegisterContext* ctx) {
    // Works on a copy so that the outer callback's own registers stay as they were. The 99 tells
    // the inner hook apart from the outer one.
    RegisterContext inner = *ctx;
    inner.r[4] = 99;
    vantor::run_hook(rdram, &inner, 1);
    // Read after the inner run_hook has returned, so it gives the outer value only if the inner
    // context was popped.
    seen_top_a0.push_back(vantor::current_hook_context().r[4]);
}

void count_call(std::uint8_t*, RegisterContext* ctx) { ctx->r[3] += 1; }

// Reaches a hooked place whose slot has no callbacks (slot 1) with other
// registers, then looks at its own hook's context again.
void reach_empty_slot(std::uint8_t* rdram, RegisterContext* ctx) {
    RegisterContext inner = *ctx;
    inner.r[4] = 99;
    const RegisterContext before = inner;
    vantor::run_hook(rdram, &inner, 1);
    // Compares the whole struct, not just a0. A 99 in seen_a0 means nothing changed, and -1 means
    // something did.
    seen_a0.push_back(std::memcmp(&before, &inner, sizeof inner) == 0 ? inner.r[4] : -1);
    seen_top_a0.push_back(vantor::current_hook_context().r[4]);
}

class DispatchTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        seen_a0.clear();
        seen_top_a0.clear();
    }
    void TearDown() override {
        // The hook and event tables are global, so slots left behind would still be there for the
        // next test.
        vantor::reset_hooks();
        vantor::reset_events();
        RdramTest::TearDown();
    }
};

TEST_F(DispatchTest, EveryCallbackStartsFromTheRegistersTheHookWasReachedWith) {
    vantor::add_hook_slots(2);
    vantor::add_hook(0, 0, record_and_clobber);
    vantor::add_hook(0, 1, record_and_clobber);
    ctx.r[4] = 42;
    ctx.r[2] = 7;
    const RegisterContext before = ctx;
    vantor::run_hook(rdram, &ctx, 0);
    // If the second callback inherited the first one's registers, this would read {42, 0x5555}.
    EXPECT_EQ(seen_a0, (std::vector<std::int64_t>{42, 42}));
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
    // A slot without callbacks, and no hook running: the zero context.
    vantor::run_hook(rdram, &ctx, 1);
    EXPECT_EQ(vantor::current_hook_context().r[4], 0);

    seen_a0.clear();
    vantor::add_event_slots(1);
    vantor::add_event_callback(0, 0, record_and_clobber);
    // The same callback for the same mod is added twice on purpose: duplicates are kept and both
    // run.
    vantor::add_event_callback(0, 0, record_and_clobber);
    vantor::vantor_trigger_event(rdram, &ctx, 0);
    EXPECT_EQ(seen_a0, (std::vector<std::int64_t>{42, 42}));
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}

TEST_F(DispatchTest, ANestedHookSeesItsOwnContextAndTheOuterOneGetsItsBack) {
    vantor::add_hook_slots(2);
    vantor::add_hook(0, 0, nest);
    vantor::add_hook(1, 0, record_and_clobber);
    ctx.r[4] = 5;
    vantor::run_hook(rdram, &ctx, 0);
    EXPECT_EQ(seen_a0, (std::vector<std::int64_t>{99}));
    // The inner callback pushes 99 first, then nest pushes 5 once it is back in the outer hook.
    EXPECT_EQ(seen_top_a0, (std::vector<std::int64_t>{99, 5}));
}

TEST_F(DispatchTest, AnEmptySlotLeavesTheRegistersAndTheRunningHooksContext) {
    vantor::add_hook_slots(2);
    vantor::add_hook(0, 0, reach_empty_slot);
    ctx.r[4] = 5;
    vantor::run_hook(rdram, &ctx, 0);
    EXPECT_EQ(seen_a0, (std::vector<std::int64_t>{99}));
    EXPECT_EQ(seen_top_a0, (std::vector<std::int64_t>{5}));
    EXPECT_EQ(vantor::current_hook_context().r[4], 0);
}

TEST_F(DispatchTest, AnIndexPastTheTablesEndsTheProgram) {
    vantor::add_hook_slots(3);
    vantor::add_event_slots(2);
    // The death test runs its statement in a child process and matches only stderr, hence the
    // redirect. With 3 slots the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            vantor::run_hook(rdram, &ctx, 3);
        },
        ::testing::ExitedWithCode(1),
        "Hook slot 3 triggered, but only 3 hook slots have been registered!\n"
        "Encountered an error with loaded mods: hook slot out of bounds");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            vantor::vantor_trigger_event(rdram, &ctx, 2);
        },
        ::testing::ExitedWithCode(1),
        "Event 2 triggered, but only 2 events have been registered!\n"
        "Encountered an error with loaded mods: event index out of bounds");
}

TEST_F(DispatchTest, ASlotsFlagSaysWhetherItsRunnerHasWorkAndStaysWhereItIs) {
    EXPECT_EQ(vantor::hook_slot_flag(0), nullptr) << "no slot yet";
    vantor::add_hook_slots(2);
    // Both pointers are read again after the table grows and after it is reset, so the flags'
    // storage has to outlive the slots.
    const std::uint8_t* first = vantor::hook_slot_flag(0);
    const std::uint8_t* second = vantor::hook_slot_flag(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(vantor::hook_slot_flag(2), nullptr);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 0);

    vantor::add_hook(1, 0, count_call);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);

    // Growing the table keeps the flags where generated code reads them.
    vantor::add_hook_slots(5000);
    EXPECT_EQ(vantor::hook_slot_flag(0), first);
    EXPECT_EQ(vantor::hook_slot_flag(1), second);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);
    EXPECT_EQ(*vantor::hook_slot_flag(4999), 0);

    // A stale slot must still reach run_hook, which reports it.
    vantor::reset_hooks();
    EXPECT_EQ(vantor::hook_slot_flag(0), nullptr);
    // Slot 0 had no callback and its flag was 0, yet the reset sets it to 1 as well.
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 1);
    vantor::add_hook_slots(1);
    EXPECT_EQ(vantor::hook_slot_flag(0), first);
    // Registering one slot again clears only that slot's flag. Slot 1 is still missing, so its
    // flag stays 1.
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);
}

TEST_F(DispatchTest, AWarmHookOrEventAllocatesNothing) {
    vantor::add_hook_slots(3);
    vantor::add_hook(1, 0, count_call);
    // Slots 0, 1 and 2 now have zero, one and three callbacks, which covers the empty, single and
    // repeated cases.
    for (int i = 0; i < 3; ++i) vantor::add_hook(2, 0, count_call);
    vantor::add_event_slots(1);
    vantor::add_event_callback(0, 0, count_call);
    // One pass over the hooks before counting, so that storage set up on first use is not counted.
    // The event gets no such pass, so its first trigger counts too.
    for (std::uint64_t slot : {0, 1, 2}) vantor::run_hook(rdram, &ctx, slot);
    const std::uint64_t before = aesk::testing::allocations_on_this_thread();
    for (int i = 0; i < 1000; ++i) {
        for (std::uint64_t slot : {0, 1, 2}) vantor::run_hook(rdram, &ctx, slot);
        vantor::vantor_trigger_event(rdram, &ctx, 0);
    }
    EXPECT_EQ(aesk::testing::allocations_on_this_thread() - before, 0u);
    // If changes leaked, r3 would gain 4 in the first pass and 5 in each of the 1000 rounds,
    // ending at 5004.
    EXPECT_EQ(ctx.r[3], 0) << "callbacks' register changes are dropped";
}

}  // namespace
