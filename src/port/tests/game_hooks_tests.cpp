// The hooks of translated code over real RDRAM and register contexts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/own_process.h"
#include "port/game_hooks.h"
#include "port/overlay_hook.h"
#include "port/port_state.h"
#include "port/trace.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "records/frontend.h"
#include "records/hook_frames.h"
#include "records/render_state.h"
#include "common/game_hooks.h"

namespace {

using vantor::testing::RdramTest;

// widen_ratio belongs to the whole process, so it goes back to 1 before the base fixture is torn
// down. A test that leaves it at 2.0 would otherwise scale the values of the test that runs after
// it.
class GameHooks : public RdramTest {
protected:
    void TearDown() override {
        tollan64::widen_ratio = 1.0f;
        RdramTest::TearDown();
    }
    // Reads the register back as a single, the counterpart of mips::set_fpr_s in the tests.
    float f(int n) { return mips::fpr_s(&ctx, n); }
};

TEST_F(GameHooks, WideningActsOnlyAboveRatioOne) {
    struct Case {
        float ratio;
        int narrow_register;
        float f2, f6, range;  // expected after all four hooks
    };
    const float f2 = 3.0f, f6 = 7.0f, range = 100.0f;
    // The expected values below repeat the hooks' own float operations in the same order, because
    // EXPECT_EQ compares floats exactly: f2 / r * r need not round back to 3.
    const float r = 1.3333334f;
    // Ratios of 1 and below must leave all three values as they were. Above 1 the narrow hook
    // divides and the other two multiply: with r and register 6, f6 goes from 7 to about 5.25, f2
    // from 3 to about 4 and the range from 100 to about 133.3.
    const Case cases[] = {
        {1.0f, 6, f2, f6, range},
        {0.5f, 2, f2, f6, range},
        // narrow_by_widen_ratio divides f6 for 6 and f2 for anything else.
        {r, 6, f2 * r, f6 / r, range * r},
        {r, 2, f2 / r * r, f6, range * r},
        {r, 4, f2 / r * r, f6, range * r},
    };
    for (const Case& c : cases) {
        tollan64::widen_ratio = c.ratio;
        // The hooks edit registers and memory in place, so each case loads its inputs afresh.
        // Without that the second widening case would start from values already scaled by the
        // first.
        ctx.r[mips::sp] = mips::addr(0x80300000);
        // The range hook finds its float at sp + 0x40.
        write_float(0x80300040, range);
        mips::set_fpr_s(&ctx, 2, f2);
        mips::set_fpr_s(&ctx, 6, f6);
        tollan64::narrow_by_widen_ratio(rdram, &ctx, c.narrow_register);
        // This multiplies f2, whichever register was narrowed before. With register 2 the same
        // float is therefore divided first and multiplied after, which is why those rows expect f2
        // / r * r.
        tollan64::widen_cull_limit(rdram, &ctx);
        tollan64::widen_terrain_range(rdram, &ctx);
        EXPECT_EQ(f(2), c.f2) << c.ratio << " " << c.narrow_register;
        EXPECT_EQ(f(6), c.f6) << c.ratio << " " << c.narrow_register;
        EXPECT_EQ(read_float(0x80300040), c.range) << c.ratio;
    }
    // A stack pointer outside RDRAM leaves the range hook with nothing to do.
    tollan64::widen_ratio = 2.0f;
    // 0x7FFFFFF0 is 16 bytes below the start of the segment that RDRAM is mapped in. Nothing is
    // compared afterwards: the check is that the call comes back without a fault.
    ctx.r[mips::sp] = mips::addr(0x7FFFFFF0);
    tollan64::widen_terrain_range(rdram, &ctx);
}

TEST_F(GameHooks, ForcedValuesAndTheirBounds) {
    ctx.r[mips::v0] = 0x1234;
    tollan64::clear_v0_hook(rdram, &ctx);
    EXPECT_EQ(ctx.r[mips::v0], 0);
    // Five words for a hook that clears four: the fifth has to survive, which pins the length of
    // the write to 16 bytes. The bytes are read in the game's big-endian order, so the 5 appears
    // in the last of the 20.
    write_words(0x80200000, {1, 2, 3, 4, 5});
    ctx.r[mips::a0] = mips::addr(0x80200000);
    tollan64::clear_four_words_hook(rdram, &ctx);
    EXPECT_EQ(read_bytes(0x80200000, 20), std::vector<std::uint8_t>(
                                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    // Null, an address just below RDRAM, one whose 16 bytes start inside the 8 MB and end 8 bytes
    // past them, and one where adding 16 wraps a 32-bit address to 0. The third shows that the end
    // of the write must be checked and not just its start.
    for (std::uint32_t bad : {0x00000000u, 0x7FFFFFFCu, 0x80800000u - 8, 0xFFFFFFF0u}) {
        ctx.r[mips::a0] = mips::addr(bad);
        tollan64::clear_four_words_hook(rdram, &ctx);
    }
}

// Through the table that translated code calls, once the port has filled it.
TEST_F(GameHooks, InstallingHandsTranslatedCodeThePortsHooks) {
    // A copy and not a reference: installing overwrites the one table of the process, and the copy
    // is what puts the earlier entries back at the end. It must be taken before the install.
    const translated::support::GameHooks game_alone = translated::support::game_hooks();
    tollan64::install_game_hooks();
    const translated::support::GameHooks& hooks = translated::support::game_hooks();
    tollan64::widen_ratio = 2.0f;
    mips::set_fpr_s(&ctx, 2, 3.0f);
    hooks.cull_limit(rdram, &ctx);
    EXPECT_EQ(f(2), 6.0f) << "the cull limit widens";
    EXPECT_EQ(hooks.terrain_range, &tollan64::widen_terrain_range);
    ctx.r[mips::sp] = mips::addr(0x80300000);
    write_float(0x80300040, 100.0f);
    // The neighbouring float at sp + 0x44 is there to catch a hook that scales more than the one
    // at sp + 0x40.
    write_float(0x80300044, 7.0f);
    hooks.terrain_range(rdram, &ctx);
    EXPECT_EQ(read_float(0x80300040), 200.0f) << "the terrain's far corner widens across";
    EXPECT_EQ(read_float(0x80300044), 7.0f) << "and only across";
    // The box test's two places narrow what they are given.
    mips::set_fpr_s(&ctx, 2, 3.0f);
    // f2 and f6 hold different values and each hook is followed by a look at both. Swapped table
    // entries would show at once: the first call may only halve 5 to 2.5, the second only 3 to
    // 1.5.
    mips::set_fpr_s(&ctx, 6, 5.0f);
    hooks.box_projected_x(rdram, &ctx);
    EXPECT_EQ(f(6), 2.5f) << "the box test's projected x narrows";
    EXPECT_EQ(f(2), 3.0f);
    hooks.box_view_x(rdram, &ctx);
    EXPECT_EQ(f(2), 1.5f) << "the box test's view x narrows";
    EXPECT_EQ(f(6), 2.5f);
    ctx.r[mips::v0] = 0x1234;
    hooks.retrace_status(rdram, &ctx);
    EXPECT_EQ(ctx.r[mips::v0], 0) << "the retrace status is forced";
    // Cleared first, so that finding rdram there afterwards can only come from the poll. The
    // captured standard error is dropped, because what the poll may print does not matter here.
    tollan64::diagnostics_rdram_base = nullptr;
    testing::internal::CaptureStderr();
    hooks.job_poll(rdram, &ctx);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tollan64::diagnostics_rdram_base.load(), rdram) << "the job poll publishes the RDRAM base";
    // These three are compared by address and not run; the port's functions have names to compare
    // with. The two entries after them are only required to differ from what the table held before
    // the install, so this test needs a table without the port's hooks at its start. That is why
    // every test here that installs them also restores the table.
    EXPECT_EQ(hooks.overlay_load, &tollan64::register_overlay_hook);
    EXPECT_EQ(hooks.dma_enqueue, &tollan64::log_dma_enqueue);
    EXPECT_EQ(hooks.rdp_sample, &tollan64::clear_four_words_hook);
    EXPECT_NE(hooks.poll_pass, game_alone.poll_pass) << "the frame submission's poll passes through the port's busy wait";
    EXPECT_NE(hooks.picture_reply_sent, game_alone.picture_reply_sent) << "the picture job waits for its reply to be taken";
    hooks.picture_reply_sent(rdram, &ctx);  // no jobs: back at once
    // Later tests in the same process would otherwise run with the port's hooks in place, and
    // their own saved copy would hold them too.
    translated::support::game_hooks() = game_alone;
}

// The profile slots' hook, right after their poll: every arrival gets a
// line with the three slots as they are, the absence of one at most every
// 500 ms.
TEST_F(GameHooks, TheFrontEndSlotsLineShowsTheReplyAndTheThreeSlots) {
    using translated::records::FrontendSlot;
    const translated::support::GameHooks game_alone = translated::support::game_hooks();
    tollan64::install_game_hooks();
    const translated::support::GameHooks& hooks = translated::support::game_hooks();
    EXPECT_EQ(hooks.frontend_slots, &tollan64::log_frontend_slots);
    // Each slot gets its own state and time, so a slot printed in the wrong place changes the
    // line. The times come out with two decimals, 1.5 as 1.50.
    const std::uint32_t states[] = {0, 3, 4}, ids[] = {9, 0, 2};
    const float times[] = {0.0f, 1.5f, 0.25f};
    for (std::uint32_t i = 0; i < FrontendSlot::count; ++i) {
        write_u8(FrontendSlot::at(i) + FrontendSlot::state, states[i]);
        write_u8(FrontendSlot::at(i) + FrontendSlot::id, ids[i]);
        write_float(FrontendSlot::at(i) + FrontendSlot::time, times[i]);
    }
    ctx.r[mips::sp] = mips::addr(0x80300000);
    // The message id is read from the poll's stack frame, so sp has to point at the frame before
    // the hook runs.
    write_u8(0x80300000 + translated::records::FrontendPollFrame::message, 9);
    // A nonzero v0 means that the poll received a message. Two calls in a row must give two equal
    // lines, since arrivals are not held to the 500 ms.
    ctx.r[mips::v0] = 1;
    testing::internal::CaptureStderr();
    hooks.frontend_slots(rdram, &ctx);
    hooks.frontend_slots(rdram, &ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[aesk] fe slots: msg yes id 9 | 0: state 0 id 9 t 0.00 | 1: state 3 id 0 t 1.50 | 2: state 4 id 2 t 0.25\n"
              "[aesk] fe slots: msg yes id 9 | 0: state 0 id 9 t 0.00 | 1: state 3 id 0 t 1.50 | 2: state 4 id 2 t 0.25\n");
    // Zero in v0 is the poll without a message. The first such call may print or stay silent,
    // depending on when this process last printed an absence, so its text is only checked if there
    // is some. The second call must be silent either way.
    ctx.r[mips::v0] = 0;
    testing::internal::CaptureStderr();
    hooks.frontend_slots(rdram, &ctx);
    const std::string first = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    hooks.frontend_slots(rdram, &ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a second absence within 500 ms";
    // rfind with position 0 can match only at the start of the string, so this asks for a prefix.
    // No id follows "msg no".
    if (!first.empty()) { EXPECT_EQ(first.rfind("[aesk] fe slots: msg no | 0: state 0", 0), 0u) << first; }
    translated::support::game_hooks() = game_alone;
}

// The switch is read once per process: a process of its own, where the
// terrain pass's table entry is the port's yet widens nothing.
TEST_F(GameHooks, TheTerrainWideningSwitchKeepsTheTerrainsReach) {
    AESK_ALONE_WITH("AESK_NO_TERRAIN_WIDEN", "1");
    const translated::support::GameHooks game_alone = translated::support::game_hooks();
    tollan64::install_game_hooks();
    // One ratio for both hooks: the cull limit must still go from 3 to 7.2 while the terrain range
    // stays at 100. A switch that turned off all widening would fail at the first of the two.
    tollan64::widen_ratio = 2.4f;
    mips::set_fpr_s(&ctx, 2, 3.0f);
    translated::support::game_hooks().cull_limit(rdram, &ctx);
    EXPECT_EQ(f(2), 3.0f * 2.4f) << "the cull limit has its own switch";
    ctx.r[mips::sp] = mips::addr(0x80300000);
    write_float(0x80300040, 100.0f);
    translated::support::game_hooks().terrain_range(rdram, &ctx);
    EXPECT_EQ(read_float(0x80300040), 100.0f);
    translated::support::game_hooks() = game_alone;
}

// A job list with one job (id 0x77) whose queue holds `messages` from slot
// `first` of a ring of `capacity`; the hook waits for `target`.
class StackMessageWait : public GameHooks {
protected:
    // The queue is part of the job record, at 0x802501D0, while its ring of message slots lies
    // apart and is reached through a pointer.
    static constexpr std::uint32_t job = 0x80250000, queue = job + 0x1D0, ring = 0x80260000;
    // target is the address frame + 0x10, and SetUp stores that same value in the word there. The
    // message looked for is thus a pointer into the caller's stack.
    static constexpr std::uint32_t frame = 0x80310000, caller = 0x80320000, target = 0x80310010;

    void SetUp() override {
        GameHooks::SetUp();
        // The word at 0x801044C0 is the head of the job list. A node has its id at +0 and the next
        // node at +0x18, with 0 as the end: 0x80240000 (id 0x11) leads to job (id 0x77), and the
        // list stops there.
        write_u32(0x801044C0, 0x80240000);
        write_u32(0x80240000, 0x11);  // another job first
        write_u32(0x80240018, job);
        write_u32(job, 0x77);
        write_u32(job + 0x18, 0);
        ctx.r[mips::sp] = mips::addr(frame);
        ctx.r[mips::s3] = mips::addr(caller);
        // The id of the receiving job comes from the record s3 points to, at +0x58. Cases that
        // need a failed lookup change only this word.
        write_u32(caller + 0x58, 0x77);
        write_u32(frame + 0x10, target);
    }

    // Fills the queue's fields: count at +0x08, oldest slot at +0x0C, capacity at +0x10 and the
    // slot array at +0x14. The capacity must be above zero, as it is the divisor for the slot
    // index. The count is independent of how many messages are given, so a case can make the two
    // disagree.
    void set_queue(std::int32_t valid, std::uint32_t first, std::int32_t capacity, std::uint32_t array,
                   const std::vector<std::uint32_t>& messages) {
        write_u32(queue + 0x08, static_cast<std::uint32_t>(valid));
        write_u32(queue + 0x0C, first);
        write_u32(queue + 0x10, static_cast<std::uint32_t>(capacity));
        write_u32(queue + 0x14, array);
        for (std::size_t k = 0; k < messages.size(); ++k) {
            // With first 3 and capacity 4, three messages land in slots 3, 0 and 1.
            write_u32(array + 4 * static_cast<std::uint32_t>((first + k) % static_cast<std::uint32_t>(capacity)),
                      messages[k]);
        }
    }

    // Runs the hook; each pass moves the clock 1 ms and, once `take_after`
    // passes ran, the receiver takes the oldest message. Returns the passes.
    int run(int take_after) {
        // Nanoseconds, and not starting at 0, so a wait that compared the clock with two seconds
        // instead of with its own start would end at once.
        std::int64_t now = 7'000'000'000;
        int passes = 0;
        // The wait gets its clock and its pass as functions, so no real time goes by. Both capture
        // by reference: the pass is what moves the clock that the wait reads, and without that
        // step a message never taken would hang the test.
        tollan64::StackMessageWait wait{
            [&] { return now; },
            [&](std::uint8_t* base) {
                EXPECT_EQ(base, rdram);
                // The RDRAM base must already be published when the first pass runs.
                EXPECT_EQ(tollan64::diagnostics_rdram_base.load(), rdram);
                ++passes;
                now += 1'000'000;
                // A take_after of 1 takes one message in each pass. From count 3 and first 3 the
                // passes leave counts 2, 1 and 0, so a target in third place is gone after the
                // third.
                if (passes >= take_after) {
                    const std::uint32_t valid = read_u32(queue + 0x08), capacity = read_u32(queue + 0x10);
                    write_u32(queue + 0x08, valid - 1);
                    write_u32(queue + 0x0C, (read_u32(queue + 0x0C) + 1) % capacity);
                }
            }};
        tollan64::wait_stack_message_taken(rdram, &ctx, wait);
        return passes;
    }
};

TEST_F(StackMessageWait, WaitsUntilTakenOrTwoSecondsAndNeverLeavesRdram) {
    struct Case {
        const char* what;
        std::function<void()> set_up;
        int take_after;
        int passes;
    };
    // Apart from "behind others" and "never taken", every case expects 0 passes: the hook must
    // find out that there is nothing to wait for before it runs a single one. "Never taken" runs 2
    // s / 1 ms = 2000 passes, long before its take_after could be reached.
    const Case cases[] = {
        {"empty queue", [this] { set_queue(0, 0, 4, ring, {}); }, 1, 0},
        {"not queued", [this] { set_queue(2, 0, 4, ring, {1, 2}); }, 1, 0},
        // Third in the queue, wrapping the ring's end: taken after 3 passes.
        {"behind others", [this] { set_queue(3, 3, 4, ring, {1, 2, target}); }, 1, 3},
        {"never taken", [this] { set_queue(1, 0, 4, ring, {target}); }, 1'000'000, 2000},
        {"no job list",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             write_u32(0x801044C0, 0);
         },
         1, 0},
        {"no such job",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             // The target is still queued in job 0x77, so only the failed lookup of 0x99 can
             // explain 0 passes.
             write_u32(caller + 0x58, 0x99);
         },
         1, 0},
        {"job list in a loop",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             write_u32(caller + 0x58, 0x99);
             // The second node now points back to the first and the id matches neither, so the
             // walk meets no 0 and no match. It has to end by a bound of its own.
             write_u32(job + 0x18, 0x80240000);
         },
         1, 0},
        {"job outside RDRAM",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             // The first node's link now leads past the 8 MB, so neither the job's id nor its
             // queue may be read.
             write_u32(0x80240018, 0x80FFFFF0);
         },
         1, 0},
        {"messages outside RDRAM",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             write_u32(queue + 0x14, 0x90000000);
         },
         1, 0},
        {"ring too large for RDRAM",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             // Slot 0 still holds the target, so only the size can stop the hook. This many slots
             // of four bytes do not fit a 32-bit byte count, so a product cut to 32 bits would not
             // show the real size.
             write_u32(queue + 0x10, 0x7FFFFFFF);
         },
         1, 0},
        // Only the ring's own slots are looked at, however large the count.
        {"count above capacity",
         [this] {
             set_queue(1, 0, 2, ring, {1});
             write_u32(queue + 0x08, 0x7FFFFFFF);
             // ring + 8 is slot 2, the first one past a ring of two. A search that ran as far as
             // the count would find the target there and start to wait.
             write_u32(ring + 8, target);
         },
         1, 0},
        {"stack outside RDRAM",
         [this] {
             set_queue(1, 0, 4, ring, {target});
             ctx.r[mips::sp] = mips::addr(0x10);
         },
         1, 0},
    };
    for (const Case& c : cases) {
        // The cases overwrite list links, queue fields and sp, so each starts from a new setup.
        // TearDown comes first because the test framework has already run SetUp once, and it runs
        // the last TearDown itself, which keeps the two paired.
        TearDown();
        SetUp();
        c.set_up();
        EXPECT_EQ(run(c.take_after), c.passes) << c.what;
    }
}

// The switch is read once and the count kept for the process's life: a
// process of its own.
TEST_F(GameHooks, TerrainLogStopsAt3000ObjectsButKeepsGuarding) {
    AESK_ALONE_WITH("AESK_TERRAIN_LOG", "1");
    tollan64::function_trace_mode = 0;
    const std::uint32_t object = 0x80280000, other = 0x80290000;
    // The flags word at +0x0C decides about the guard: this object must become the guarded one,
    // while the other, with flags 1, must not.
    write_u32(object + 0x0C, 0x80040000);
    write_u32(object + 0x20, 0x802A0000);
    write_u32(object + 0x2C, 0xABCD);
    write_u32(0x802A0000, 0x802A0100);  // three patches
    write_u32(0x802A0100, 0x802A0200);
    write_u32(0x802A0200, 0);
    write_u32(other + 0x0C, 0x1);
    write_u32(other + 0x20, other + 0x40);
    // The count of patches follows these links until it meets 0. Here it never does, and the
    // printed line shows the walk stopping at 2000.
    write_u32(other + 0x40, other + 0x40);  // a patch linked to itself
    write_u32(translated::records::RenderState::at(translated::records::RenderState::view_stamp), 321);
    testing::internal::CaptureStdout();
    // Uses up the 3000 lines exactly: one for the first object and 2999 for the other. The guard
    // checked afterwards therefore also shows that those 2999 calls did not move it.
    for (int i = 0; i < 3000; ++i) {
        ctx.r[mips::a2] = mips::addr(i == 0 ? object : other);
        tollan64::log_terrain_object(rdram, &ctx);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    // Takes the first line with its newline. With no newline at all, npos + 1 is 0 and the
    // comparison fails on an empty string.
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1),
              "[terrain] obj 0x80280000 flags 0x80040000 0x2C 0x0000ABCD patches 3 first 0x802A0000 frame 321\n");
    EXPECT_NE(printed.find("flags 0x00000001 0x2C 0x00000000 patches 2000 first 0x80290040"), std::string::npos);
    EXPECT_EQ(tollan64::terrain_guard_object.load(), object);
    // Cleared so that the calls below must set it again without printing.
    tollan64::terrain_guard_object = 0;

    // The 3001st is not printed, yet its flags still move the guard.
    testing::internal::CaptureStdout();
    ctx.r[mips::a2] = mips::addr(other);
    tollan64::log_terrain_object(rdram, &ctx);
    ctx.r[mips::a2] = mips::addr(object);
    tollan64::log_terrain_object(rdram, &ctx);
    // An object past the 8 MB comes last: it must neither fault nor disturb the guard the call
    // before it set.
    ctx.r[mips::a2] = mips::addr(0x80FFFFF0);
    tollan64::log_terrain_object(rdram, &ctx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tollan64::terrain_guard_object.load(), object);
}

TEST(DebugRequests, WarpWordsAndOutOfTableRequests) {
    // The process's table: only its built-in first area, whatever an earlier run added.
    tollan64::debug_warp_table().resize(1);
    // 17 is 0x11, of which only the low four bits are kept: 1, shifted up by four, gives 0x10.
    tollan64::post_debug_warp_request(0, 0, 17);
    EXPECT_EQ(tollan64::debug_warp_word(), 0x10);
    tollan64::debug_warp_table().push_back({"Harbour", {{0x2A, "Docks", {"North", "South"}}}});
    // The scene's 0x2A goes into the high byte and 3 into bits 4 to 7. The 3 is not held to the
    // two names listed for the scene.
    tollan64::post_debug_warp_request(1, 0, 3);
    EXPECT_EQ(tollan64::debug_warp_word(), 0x2A30);
    // Past the table: nothing changes.
    for (auto [area, scene] : {std::pair{2u, 0u}, std::pair{1u, 1u}, std::pair{0xFFFFFFFFu, 0u}}) {
        // The pairs are an area one past the two in the table, a scene one past the only one in
        // area 1, and the largest area number, which would wrap to 0 if one were added to it. The
        // word of the last valid request must stay.
        tollan64::post_debug_warp_request(area, scene, 1);
        EXPECT_EQ(tollan64::debug_warp_word(), 0x2A30);
    }
    // One byte for each number, the first one highest: 3, 14 and 59 are 0x03, 0x0E and 0x3B.
    tollan64::post_debug_time_request(3, 14, 59);
    EXPECT_EQ(tollan64::debug_time_word(), 0x030E3Bu);
}

}  // namespace
