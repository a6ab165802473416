// The frame cycle on game threads: the frame reset, the submission with and
// without a framebuffer or anything drawn, the drain, the frame statistics,
// the pre-frame wait and the tick marks.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>

#include "aesk_testing/wait.h"
#include "common/game_hooks.h"
#include "display_list/tests/display_list_support.h"
#include "halden/sections.h"
#include "records/debug_overlay.h"
#include "records/frame_cycle.h"
#include "records/frame_lists.h"
#include "records/framebuffer_ring.h"
#include "records/scheduler_message.h"
#include "retrace/retrace.h"
#include "vantor/os_routines.h"
#include "veskor/queues.h"
#include "veskor/timers.h"

using namespace display_list_test;

namespace {

// Gives the game address of the field, not its value, so each use goes through a read_ or write_
// helper of the field's width. The same holds for ring below.
std::uint32_t rs(std::uint32_t field) { return RenderState::at(field); }
std::uint32_t ring(std::uint32_t field) { return FramebufferRing::at(field); }

// Fixture for the frame functions. Those that can block on a message queue are called from a body
// given to run, on a game thread; the reset tests call theirs straight from the test. Order is
// checked through log, which the tests compare with trace at the end.
class FrameCycleTest : public DisplayListTest {
protected:
    void SetUp() override {
        DisplayListTest::SetUp();
        plant();
    }

    // Again for each case.
    void plant() { plant_frame_cycle(); }

    // Runs body on a game thread of priority 10 and waits for it; once per test.
    void run(const std::function<void()>& body) {
        // Each thread takes the next number from next_thread. Priority 10 leaves room for
        // start_below to put a thread under the body at 5. The body is captured by reference, as
        // run waits here for finish.
        start(make(next_thread++, 10, [this, &body] {
            body();
            finish();
        }));
        // An ASSERT in a helper leaves the helper alone: after a timeout the test goes on with the
        // lines that follow run, so those may report failures too.
        ASSERT_TRUE(wait_finished());
    }

    // From a body: starts a thread below it, which runs once the body waits.
    void start_below(std::function<void()> body) {
        // make gives the thread's handle, which goes to the start routine as its first argument.
        // At priority 5 the new thread gets no turn while the body at 10 can run, so its first log
        // entry shows where the body began to wait.
        set_args({static_cast<std::uint32_t>(make(next_thread++, 5, std::move(body)))});
        call(osStartThread_vantor);
    }

    // Something drawn this frame: the main chain of the parity is not empty.
    void draw_something() {
        // The pointer that comes back in v0 becomes the head of the frame's main chain. Submission
        // takes the frame as empty without it. The list itself begins 8 bytes earlier, which is
        // why the tests use frame_list_first - 8.
        call(func_80008338);
        write_u32(frame_list_first, v0());
    }

    // The states are one byte per framebuffer slot, side by side, so the slot number is the byte
    // offset.
    std::uint32_t state(std::uint32_t slot) const { return read_u8(ring(FramebufferRing::states + slot)); }
    // What a queue holds, read in place (from the game side, where nothing
    // waits to be delivered).
    std::vector<std::uint32_t> in_queue(std::uint32_t queue) const {
        namespace q = veskor::os_mesg_queue;
        // Reads the queue without receiving from it, so the messages stay for later checks. The
        // buffer is a ring: with capacity 8, first 7 and valid 2, the entries read are 7 and then
        // 0. With valid 0 the loop does not run, and a capacity of 0 is not divided by.
        std::vector<std::uint32_t> out;
        const std::uint32_t valid = read_u32(queue + q::valid_offset), first = read_u32(queue + q::first_offset);
        const std::uint32_t capacity = read_u32(queue + q::capacity_offset), buffer = read_u32(queue + q::buffer_offset);
        for (std::uint32_t i = 0; i < valid; ++i) out.push_back(read_u32(buffer + 4 * ((first + i) % capacity)));
        return out;
    }
    // The messages that submission has posted to the scheduler and that still wait there, oldest
    // first. An empty result means that no task was sent.
    std::vector<std::uint32_t> requests() const { return in_queue(scheduler_queue); }

    // Starts at 1 again for each test, as gtest builds a new fixture object every time.
    int next_thread = 1;

    // Both operands become float before the division. The results are compared with EXPECT_EQ, so
    // a change in the order or width of this arithmetic can break a test by one rounding step.
    static float seconds(std::uint32_t ticks) {
        return static_cast<float>(ticks) / static_cast<float>(ticks_per_second);
    }
};

// ---- the frame reset ---------------------------------------------------------------------

struct BorderCase {
    // The first four numbers are the state before the reset; request and drawn_after are what must
    // stand after it.
    const char* name;
    std::uint8_t enable, mode, drawn;
    std::uint8_t request_before;
    std::uint8_t request, drawn_after;
};

// Mode 1 asks for borders until two framebuffers have had them: drawn 0 becomes 1, 1 becomes 2,
// and at 2 the request is taken back and the count stays. Mode 0 asks in every frame and leaves
// the count alone, hence 9 stays 9. With the enable off, a request already set stays set.
const BorderCase border_cases[] = {
    {"off leaves the request", 0, 1, 0, 1, 1, 0},
    {"until every framebuffer, first", 1, 1, 0, 0, 1, 1},
    {"until every framebuffer, last", 1, 1, 1, 0, 1, 2},
    {"until every framebuffer, done", 1, 1, 2, 1, 0, 2},
    {"every frame", 1, 0, 9, 0, 1, 9},
};

TEST_F(FrameCycleTest, ResetClearsTheFrameAndRequestsBordersByMode) {
    for (const BorderCase& c : border_cases) {
        // The list heads and the matrix area are chosen by parity, so a reset that handles one
        // half of the pair would pass for one parity and fail for the other.
        for (std::uint32_t parity : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", parity " << parity);
            // A new pool of eight blocks for every case. The two calls below take one block each,
            // so finding eight free blocks after the reset shows that both chains were given back.
            thread_pool(8);
            set_parity(parity);
            call(func_80008338);
            call(func_80008418);
            write_u8(rs(RenderState::border_enable), c.enable);
            write_u8(rs(RenderState::border_mode), c.mode);
            write_u8(rs(RenderState::borders_drawn), c.drawn);
            write_u8(FrameCycle::border_request, c.request_before);
            write_u32(dl_placeholder, block(0) + 0x1000u);
            // Every word gets its own nonzero value, so a bin table cleared short of its end shows
            // up with the number of the first word left over.
            for (std::uint32_t w = 0; w < view_capacity * ViewBins::words; ++w) write_u32(ViewBins::table + 4 * w, 0x80400000u + w);
            // Both halves of each word are nonzero, so clearing just 16 bits of a 32-bit count
            // would still fail the check below.
            for (std::uint32_t word : {MeshDeferredList::count, DepthBinNode::count, ObjectListEntries::count,
                                       LayerBinNode::count, view_count, FrameCycle::shared_mesh_count}) {
                write_u32(word, 0x00030003u);
            }
            write_u16(selector_patch_count, 7);
            // Sets the four halfwords to 5, 6, 7 and 8. The reset must replace them with 0, 0, 319
            // and 239, the corners of a 320 by 240 picture with the last pixel included.
            write_words(rs(RenderState::scissor), {0x00050006u, 0x00070008u});
            call(func_800097C4);
            EXPECT_EQ(v0(), 1u);
            EXPECT_EQ(read_u16(rs(RenderState::scissor)), 0u);
            EXPECT_EQ(read_u16(rs(RenderState::scissor) + 2), 0u);
            EXPECT_EQ(read_u16(rs(RenderState::scissor) + 4), 319u);
            EXPECT_EQ(read_u16(rs(RenderState::scissor) + 6), 239u);
            EXPECT_EQ(read_u32(dl_placeholder), 0u);
            EXPECT_EQ(read_u32(dl_main_heads + 4 * parity), 0u);
            EXPECT_EQ(read_u32(dl_side_a_heads + 4 * parity), 0u);
            EXPECT_EQ(free_list().size(), 8u) << "both blocks back on the free list";
            for (std::uint32_t w = 0; w < view_capacity * ViewBins::words; ++w) {
                ASSERT_EQ(read_u32(ViewBins::table + 4 * w), 0u) << "bin word " << w;
            }
            for (std::uint32_t word : {MeshDeferredList::count, DepthBinNode::count, ObjectListEntries::count,
                                       LayerBinNode::count, view_count, FrameCycle::shared_mesh_count}) {
                EXPECT_EQ(read_u32(word), 0u) << hex(word);
            }
            EXPECT_EQ(read_u16(address_patch_count), 0u);
            EXPECT_EQ(read_u16(selector_patch_count), 0u);
            // The matrix pointer goes back to the start of the area of the current parity, so each
            // frame of the pair writes its matrices in its own area.
            EXPECT_EQ(read_u32(matrix_write_ptr), matrix_areas[parity]);
            EXPECT_EQ(read_u8(FrameCycle::border_request), c.request);
            EXPECT_EQ(read_u8(rs(RenderState::borders_drawn)), c.drawn_after);
            expect_every_block_accounted();
        }
    }
}

TEST_F(FrameCycleTest, ResetAgesTheCachedTextureLoadLists) {
    thread_pool(4);
    // Covers both sides of the age limit. Age 0 becomes 1, and 1799 becomes 1800 and stays for one
    // more reset. The entry that comes in at 1800 is dropped, so the limit is tested before the
    // age is raised.
    plant_load_cache({{{0, 0}, {1799, 0}, {1800, block(3)}}});
    // The entry of age 1800 gives its block back; the chain had taken it.
    write_u32(free_blocks, block(0));
    // Ends the free chain after block 2, so block 3 belongs to the cache entry alone. Otherwise it
    // would be on the free list twice once the entry gives it back.
    write_u32(block(2) + DisplayListBlock::next, 0);
    call(func_800097C4);
    const std::vector<std::uint32_t> left = cache_list(0);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(read_u16(left[0] + TextureLoadCacheEntry::age), 1u);
    EXPECT_EQ(read_u16(left[1] + TextureLoadCacheEntry::age), 1800u);
    // A returned block goes to the head of the free list, so it is the next one handed out.
    EXPECT_EQ(free_list().front(), block(3));
}

// ---- the submission --------------------------------------------------------------------

struct EmptyCase {
    const char* name;
    // display_owed goes into display_done_pending and task_owed into task_submitted: what the
    // frame before left to be waited for.
    std::uint8_t display_owed, task_owed;
};

TEST_F(FrameCycleTest, AFrameWithNothingDrawnSendsNoTaskYetCountsTheFrame) {
    run([&] {
    // All cases share one body because run is used once per test; plant puts the state back before
    // each.
    for (const EmptyCase& c : {EmptyCase{"nothing owed", 0, 0}, EmptyCase{"display owed", 1, 0},
                               EmptyCase{"task owed", 0, 1}, EmptyCase{"both owed", 1, 1}}) {
        SCOPED_TRACE(c.name);
        plant();
        write_u32(rs(RenderState::frame_number), 41);
        write_u8(rs(RenderState::display_done_pending), c.display_owed);
        write_u8(rs(RenderState::task_submitted), c.task_owed);
        // The completion is put in the queue beforehand, since no other thread is there to send it
        // while the body waits.
        if (c.task_owed) owed(gfx_done_queue, gfx_done_buffer);
        call(func_8000A3A8);
        EXPECT_EQ(v0(), 1u);
        EXPECT_TRUE(requests().empty());
        EXPECT_EQ(read_u8(rs(RenderState::display_done_pending)), 0u);
        EXPECT_EQ(read_u8(rs(RenderState::task_submitted)), 0u);
        // The parity flips and the frame number moves from 41 to 42 although no task went out, so
        // the next frame still builds in the other half of the double buffers.
        EXPECT_EQ(read_u8(rs(RenderState::frame_parity)), 1u);
        EXPECT_EQ(read_u32(rs(RenderState::frame_number)), 42u);
        EXPECT_TRUE(in_queue(gfx_done_queue).empty()) << "the completion was taken";
        // With nothing to draw, no framebuffer is taken, and slot 0 stays free for the next frame.
        EXPECT_EQ(state(0), slot_free);
    }
    });
}

// field_bits are the two bits that submission must put into the patched command for this retrace
// status.
struct FieldCase {
    std::uint8_t retrace_status;
    std::uint32_t field_bits;
};

TEST_F(FrameCycleTest, SubmissionPatchesTheFrameAndPostsTheTaskWithoutBlocking) {
    run([&] {
    for (const FieldCase& c : {FieldCase{0, 0x02000000u}, FieldCase{1, 0x03000000u}}) {
        SCOPED_TRACE(::testing::Message() << "retrace status " << int(c.retrace_status));
        plant();
        draw_something();
        const std::uint32_t first = read_u32(frame_list_first);
        constexpr std::uint32_t commands = 0x80510000u;
        // Three commands of two words, at offsets 0, 8 and 0x10. The outer two are listed for the
        // framebuffer address and the middle one for the field bits. Each patch goes into the
        // second word of its command, hence the checks at +4, +0x14 and +0x0C.
        write_words(commands, {0xFF10013Fu, 0, 0xED000000u, 0x0FF0FFFFu, 0xFF10013Fu, 0});
        write_u16(address_patch_count, 2);
        write_words(address_patch_table, {commands, commands + 0x10});
        write_u16(selector_patch_count, 1);
        write_words(selector_patch_table, {commands + 0x08});
        write_u8(retrace_status, c.retrace_status);
        write_u8(rs(RenderState::display_done_pending), 1);
        // The last frame's display message is already there, so the wait for it ends at once. If
        // the submission left it in the queue, a later frame would take it for its own.
        owed(dp_done_queue, dp_done_buffer);
        // A value that the game would not leave here by chance, so the zeros expected below must
        // have been written by the submission.
        for (std::uint32_t figure : {rs(RenderState::rdp_busy), FrameCycle::rdp_pipe_figure, FrameCycle::rdp_memory_figure}) {
            write_u32(figure, 0xDEADBEEFu);
        }
        // The interval is the difference of the two times: 5000 - 3000 gives the 2000 checked
        // below, and 5000 then becomes the previous retrace for the next frame.
        write_u32(retrace_time, 5000);
        write_u32(rs(RenderState::previous_retrace), 3000);
        // The clock is read on both sides of the call so that the frame mark, whose exact value
        // can't be known, can be checked to lie between the two.
        const std::uint32_t before = veskor::tick_count32();
        call(func_8000A3A8);
        const std::uint32_t after = veskor::tick_count32();
        EXPECT_EQ(requests(), std::vector<std::uint32_t>{frame_gfx_message});
        EXPECT_EQ(read_u8(frame_gfx_message + SchedulerMessage::kind), SchedulerMessage::kind_gfx);
        EXPECT_EQ(read_u32(frame_gfx_message + SchedulerMessage::task), gfx_task);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::ucode_boot), boot_microcode);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::ucode_boot_size), 208u);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::ucode), 0x80080000u);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::ucode_data), 0x80088000u);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::data_ptr), first - 8);
        EXPECT_EQ(read_u32(gfx_task + TaskRecord::data_size), 0u);
        EXPECT_EQ(read_u32(commands + 4), framebuffers[0]);
        EXPECT_EQ(read_u32(commands + 0x14), framebuffers[0]);
        // Both field bits are cleared before the new ones go in. 0x0FF0FFFF becomes 0x0CF0FFFF,
        // and then 0x0EF0FFFF for status 0 or 0x0FF0FFFF for status 1.
        EXPECT_EQ(read_u32(commands + 0x0C), 0x0CF0FFFFu | c.field_bits);
        EXPECT_EQ(read_u8(rs(RenderState::task_submitted)), 1u);
        // Set again, now on behalf of this frame: the old message was taken from the queue, and
        // the task just posted owes a new one.
        EXPECT_EQ(read_u8(rs(RenderState::display_done_pending)), 1u);
        EXPECT_TRUE(in_queue(dp_done_queue).empty()) << "the last frame's display was awaited";
        for (std::uint32_t figure : {rs(RenderState::rdp_busy), FrameCycle::rdp_pipe_figure, FrameCycle::rdp_memory_figure}) {
            EXPECT_EQ(read_u32(figure), 0u) << hex(figure);
        }
        EXPECT_EQ(read_u32(rs(RenderState::retrace_interval)), 2000u);
        EXPECT_EQ(read_u32(rs(RenderState::previous_retrace)), 5000u);
        EXPECT_EQ(state(0), slot_acquired);
        EXPECT_EQ(read_u8(rs(RenderState::frame_parity)), 1u);
        // Compares distances from before, not the times themselves, so the check also holds when
        // the 32-bit counter wraps. With before 0xFFFFFFF0, mark 0x10 and after 0x20, it compares
        // 0x20 with 0x30.
        EXPECT_LE(read_u32(frame_mark) - before, after - before);
    }
    });
}

TEST_F(FrameCycleTest, NoFreeFramebufferHoldsTheFrameUntilTheManagerReleasesIt) {
    draw_something();
    // One slot is on screen and the other waits to be shown, so submission finds none free.
    write_u8(ring(FramebufferRing::states), slot_on_screen);
    write_u8(ring(FramebufferRing::states + 1), slot_presented);
    for (std::uint32_t figure : {rs(RenderState::rdp_busy), FrameCycle::rdp_pipe_figure, FrameCycle::rdp_memory_figure}) {
        write_u32(figure, 0xDEADBEEFu);
    }
    run([&] {
        start_below([this] {
            log("released");
            // The flag must be cleared before the message is sent: the send wakes the body, which
            // has the higher priority and looks at the flag at once. The log entry comes first for
            // the same reason.
            write_u8(rs(RenderState::submission_waiting), 0);
            set_args({retrace_notify_queue, 0, 1});
            call(osSendMesg_vantor);
            end_or_finish();
        });
        // Returns without waiting even though no framebuffer is free. It just notes that the frame
        // is held, and "submitted" therefore comes before "released" in the trace.
        call(func_8000A3A8);
        log("submitted");
        EXPECT_TRUE(requests().empty()) << "no task without a framebuffer";
        EXPECT_EQ(read_u8(rs(RenderState::submission_waiting)), 1u);
        EXPECT_EQ(read_u8(rs(RenderState::submission_outstanding)), 1u);
        for (std::uint32_t figure : {rs(RenderState::rdp_busy), FrameCycle::rdp_pipe_figure, FrameCycle::rdp_memory_figure}) {
            EXPECT_EQ(read_u32(figure), 0u) << hex(figure);
        }
        // This is where the held frame is waited for. The body blocks on the retrace message,
        // which lets the thread below it run and release the frame.
        call(func_8001277C);
        log("pre-frame done");
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"submitted", "released", "pre-frame done"}));
    EXPECT_EQ(read_u8(rs(RenderState::submission_outstanding)), 0u);
    EXPECT_EQ(read_u8(rs(RenderState::pre_frame)), 1u);
}

// index is the ring position before the call, next the one after it, and cleared the slot whose
// counter must be zero.
struct SlotRingCase {
    std::uint8_t index, next;
    std::uint32_t cleared;
};

TEST_F(FrameCycleTest, EachSubmissionClearsOneVertexSlotCounterInTurn) {
    run([&] {
    // Index 31 wraps to 0. Index 200 is out of range and is taken as 0, not reduced modulo 32,
    // which would have cleared slot 8; so slot 0 is cleared and the index goes on to 1.
    for (const SlotRingCase& c : {SlotRingCase{0, 1, 0}, SlotRingCase{5, 6, 5}, SlotRingCase{31, 0, 31},
                                  SlotRingCase{200, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "index " << int(c.index));
        plant();
        for (std::uint32_t slot = 0; slot < 32; ++slot) write_u16(VertexSlotMap::entry(slot) + VertexSlotMap::entry_counter, 0x1234);
        write_u16(VertexSlotMap::slot_of_vertex, 0x5656);
        write_u8(FrameCycle::slot_ring_index, c.index);
        // Nothing is drawn in these cases, so the counter is cleared in an empty frame as well.
        call(func_8000A3A8);
        EXPECT_EQ(read_u8(FrameCycle::slot_ring_index), c.next);
        for (std::uint32_t slot = 0; slot < 32; ++slot) {
            EXPECT_EQ(read_u16(VertexSlotMap::entry(slot) + VertexSlotMap::entry_counter), slot == c.cleared ? 0u : 0x1234u)
                << "slot " << slot;
        }
        EXPECT_EQ(read_u16(VertexSlotMap::slot_of_vertex), 0x5656u) << "nothing outside the ring";
    }
    });
}

// Raised on a game thread and read by the test's own thread, hence atomic.
std::atomic<int> poll_passes{0};

// Counts the pass and then yields just as the normal hook does, so the counting does not change
// how the poll behaves.
void counted_poll_pass(std::uint8_t* rdram, RegisterContext* ctx) {
    ++poll_passes;
    translated::support::yield_in_poll(rdram, ctx);
}

TEST_F(FrameCycleTest, ThePollForPendingWorkLetsTheThreadThatEndsItRun) {
    const std::int32_t wake = make_queue(3, 1);
    poll_passes = 0;
    translated::support::game_hooks().poll_pass = counted_poll_pass;
    // While this flag is set, the submission stays in its poll; the watcher clears it.
    write_u8(reset_pending, 1);
    start(make(1, 10, [this, wake] {
        // The watcher outranks the frame thread and waits for a message from
        // outside the game threads, as the pre-reset watcher does.
        set_args({static_cast<std::uint32_t>(make(2, 20, [this, wake] {
            set_args({static_cast<std::uint32_t>(wake), 0, 1});
            call(osRecvMesg_vantor);
            write_u8(reset_pending, 0);
            log("pending work done");
            end_or_finish();
        }))});
        // At priority 20 the watcher runs at once, finds its queue empty and blocks. The frame
        // thread then goes on into the submission and polls.
        call(osStartThread_vantor);
        call(func_8000A3A8);
        log("submitted");
        finish();
    }));
    // The message is held back until the poll has made a pass. Sent earlier, it could clear the
    // flag before the submission looks at it, and the test would show nothing about the poll.
    const bool polled = aesk_testing::wait_until([] { return poll_passes.load() > 0; });
    veskor::post_message(rdram, wake, 0, 0);
    const bool done = wait_finished();
    // The hook outlives this test, so it is put back before the first ASSERT, which would leave
    // the function on failure. The two results are kept in variables for that reason.
    translated::support::game_hooks().poll_pass = translated::support::yield_in_poll;
    ASSERT_TRUE(polled) << "the poll never passed through its hook";
    ASSERT_TRUE(done) << "the poll never let the watcher run";
    EXPECT_EQ(trace, (std::vector<std::string>{"pending work done", "submitted"}));
}

// ---- the drain ---------------------------------------------------------------------------

TEST_F(FrameCycleTest, DrainReturnsOnlyWhenNoFramebufferAwaitsTheDisplay) {
    // Both states still wait for the display, so the drain has to outlast two retraces.
    write_u8(ring(FramebufferRing::states), slot_presented);
    write_u8(ring(FramebufferRing::states + 1), slot_flip_requested);
    write_u8(rs(RenderState::task_submitted), 1);
    write_u8(rs(RenderState::display_done_pending), 1);
    write_u8(rs(RenderState::pre_frame), 1);
    // Both completions are queued in advance, so the retrace messages are all that the drain still
    // has to wait for.
    owed(gfx_done_queue, gfx_done_buffer);
    owed(dp_done_queue, dp_done_buffer);
    run([&] {
        // Below the body: each retrace it sends shows one more framebuffer.
        start_below([this] {
            for (std::uint32_t slot = 0; slot < 2; ++slot) {
                // The state changes before the message goes out, as the send wakes the drain at
                // once. After the first message slot 1 is still waiting, so the drain must go back
                // to sleep; the second "retrace" ahead of "drained" shows that it does.
                write_u8(ring(FramebufferRing::states + slot), slot_on_screen);
                log("retrace");
                set_args({retrace_notify_queue, 0, 1});
                call(osSendMesg_vantor);
            }
            end_or_finish();
        });
        call(func_8000A2A4);
        log("drained");
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"retrace", "retrace", "drained"}));
    EXPECT_EQ(read_u8(rs(RenderState::task_submitted)), 0u);
    EXPECT_EQ(read_u8(rs(RenderState::display_done_pending)), 0u);
    EXPECT_EQ(read_u8(rs(RenderState::pre_frame)), 0u);
}

// ---- the frame statistics --------------------------------------------------------------------

TEST_F(FrameCycleTest, TheFirstStatisticsCallReportsNoTimeAndTheNextTheTimeBetween) {
    constexpr std::uint32_t record = 0x80510000u;
    // Filled with 0xAB so that the zeros expected after the first call are known to be written,
    // not left over.
    write_bytes(record, std::vector<std::uint8_t>(FrameStatistics::size, 0xAB));
    write_u32(rs(RenderState::frame_number), 7);
    write_u32(ring(FramebufferRing::flip_ticks), 781250);
    // The top bit is set on purpose: read as a signed number, this time would come out negative.
    write_u32(ring(FramebufferRing::shown_gfx_time), 0x80000000u);
    write_u32(ring(FramebufferRing::shown_frame), 5);
    write_u32(rs(RenderState::retrace_interval), 1562500);
    run([&] {
        set_args({record});
        call(func_80009F70);
        // With no earlier mark to measure from, the first call reports frame 0 and a step of zero,
        // although the frame number is already 7. The second call gives 7 and 6.
        EXPECT_EQ(read_u32(record + FrameStatistics::frame), 0u);
        EXPECT_EQ(read_u32(record + FrameStatistics::previous_frame), 0u);
        EXPECT_EQ(read_float(record + FrameStatistics::time_step), 0.0f);
        // Read between the two calls, because the second call replaces it; the time step must be
        // exactly the distance between the two marks.
        const std::uint32_t first_mark = read_u32(rs(RenderState::statistics_mark));
        // A second, different flip time lets the mean be told apart from the latest value: 781250
        // and 1562500 ticks average to 1171875.
        write_u32(ring(FramebufferRing::flip_ticks), 1562500);
        set_args({record});
        call(func_80009F70);
        const std::uint32_t second_mark = read_u32(rs(RenderState::statistics_mark));
        EXPECT_EQ(read_u32(record + FrameStatistics::frame), 7u);
        EXPECT_EQ(read_u32(record + FrameStatistics::previous_frame), 6u);
        EXPECT_EQ(read_float(record + FrameStatistics::time_step), seconds(second_mark - first_mark));
    });
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(read_u32(record + FrameStatistics::shown_frame), 5u);
    EXPECT_EQ(read_float(record + FrameStatistics::flip_seconds), seconds(1562500));
    EXPECT_EQ(read_float(record + FrameStatistics::shown_gfx_seconds), seconds(0x80000000u)) << "unsigned ticks";
    EXPECT_EQ(read_float(rs(RenderState::statistics_calls)), 2.0f);
    EXPECT_EQ(read_float(record + FrameStatistics::mean_flip_seconds), (seconds(781250) + seconds(1562500)) / 2.0f);
    EXPECT_EQ(read_float(record + FrameStatistics::mean_shown_gfx_seconds), (seconds(0x80000000u) * 2.0f) / 2.0f);
    EXPECT_EQ(read_float(record + FrameStatistics::frame_period), frame_period / period_divisor);
    EXPECT_EQ(read_float(record + FrameStatistics::submission_seconds), seconds(1562500));
    // The lock is a queue that holds one message while it is free. A count of 0 here would make
    // the next taker wait.
    EXPECT_EQ(read_u32(ring_lock_queue + veskor::os_mesg_queue::valid_offset), 1u) << "the lock is given back";
}

// waiting and outstanding are the flags of a held frame. last_swap goes into previous_retrace,
// where 0xFFFFFFFF stands for no swap yet. interval less since_flip is the number of retraces
// still to go.
struct HeldCase {
    const char* name;
    std::uint8_t waiting, outstanding;
    std::uint32_t last_swap;
    std::uint8_t interval, since_flip;
    float expected;
};

TEST_F(FrameCycleTest, WhileTheFrameIsHeldTheSubmissionTimeIsEstimatedFromTheSwaps) {
    constexpr std::uint32_t swap = 9000000, interval = 781250;
    const float waited = seconds(swap - 8000000);
    // A frame that is not held reports the measured interval. A held one reports the time since
    // the last swap, here 9000000 - 8000000 ticks, plus an estimate of the rest. Interval 4 with 1
    // shown leaves 3 retraces and takes the multiplied form; 2 less 1, and 0 less 4, which is
    // negative, both take the single form. The factors stand in the order that the exact float
    // comparison needs.
    const HeldCase cases[] = {
        {"not held", 1, 0, 8000000, 3, 0, seconds(interval)},
        {"held, no swap yet", 1, 1, 0xFFFFFFFFu, 3, 0, 0.0f},
        {"held, one retrace to go", 1, 1, 8000000, 2, 1, waited + frame_period * held_single},
        {"held, fewer shown than none", 1, 1, 8000000, 0, 4, waited + frame_period * held_single},
        {"held, three retraces to go", 1, 1, 8000000, 4, 1, waited + frame_period * held_frames * 3.0f},
    };
    run([&] {
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        plant();
        constexpr std::uint32_t record = 0x80510000u;
        write_u8(rs(RenderState::submission_waiting), c.waiting);
        write_u8(rs(RenderState::submission_outstanding), c.outstanding);
        write_u32(rs(RenderState::previous_retrace), c.last_swap);
        write_u32(rs(RenderState::retrace_interval), interval);
        write_u32(retrace_time, swap);
        write_u8(ring(FramebufferRing::frame_interval), c.interval);
        write_u8(ring(FramebufferRing::since_flip), c.since_flip);
        set_args({record});
        call(func_80009F70);
        EXPECT_EQ(read_float(record + FrameStatistics::submission_seconds), c.expected);
    }
    });
}

// ---- many frames --------------------------------------------------------------------------

// A hundred frames of a screen loop, as the retrace thread and the scheduler
// answer them: each frame's list walks clean, takes the framebuffer the last
// one did not, and after them every block of the pool is in one place.
TEST_F(FrameCycleTest, AHundredFramesAccountForEveryBlockAndAlternateTheirFramebuffers) {
    // No overlays: the time bars off and no text queued.
    write_u8(DebugOverlay::bars_on, 0);
    write_u16(DebugOverlay::count, 0);
    plant_view_data();
    constexpr std::uint32_t view = 0x80520000u;
    write_bytes(view, std::vector<std::uint8_t>(0x5C, 0));
    write_words(view + 0x10, {320, 240, 160, 120});
    write_float(view + 0x20, 45.0f);
    write_float(view + 0x24, 10.0f);
    write_float(view + 0x28, 5000.0f);
    write_words(frame_setup_list + 8, {0xE7000000u, 0, 0xB8000000u, 0});
    write_u32(rs(RenderState::depth_image), 0x803DA800u);
    write_words(rs(RenderState::clear_colour), {0xFF000000u, 0x01010100u});  // clear on, both images
    write_words(rs(RenderState::view_rectangle), {0x0010000Cu, 0x013000E4u});
    write_words(rs(RenderState::border_colour), {0x0000FF00u, 0x01000000u});  // borders on, every frame
    std::vector<std::uint32_t> drawn_into;
    run([&] {
        for (int frame = 0; frame < 100; ++frame) {
            // One turn of the screen loop: wait for the frame before, reset, build the view and
            // finish the list. The list is walked before the submission, and the parity is read
            // before it too, as the submission flips it.
            call(func_8001277C);
            call(func_800097C4);
            set_args({view});
            call(func_80011394);
            call(func_80009E3C);
            walk_list(read_u32(frame_list_first) - 8);
            // The last task is done and its frame shown; the other
            // framebuffer is free.
            if (frame > 0) {
                // The first frame has no frame before it, so no completions are supplied. From the
                // second on, each submission finds both already queued and does not block.
                owed(gfx_done_queue, gfx_done_buffer);
                owed(dp_done_queue, dp_done_buffer);
                // The framebuffer last drawn into goes on screen and the other becomes free, so
                // the submission has one slot to choose from and must take that one.
                const std::uint32_t shown = drawn_into.back() == framebuffers[0] ? 0 : 1;
                write_u8(ring(FramebufferRing::states + shown), slot_on_screen);
                write_u8(ring(FramebufferRing::states + (1 - shown)), slot_free);
            }
            // Drops the request of the last frame, which no scheduler receives here. Left alone,
            // the requests would pile up until the queue was full.
            write_u32(scheduler_queue + veskor::os_mesg_queue::valid_offset, 0);
            const std::uint32_t parity = read_u8(rs(RenderState::frame_parity));
            call(func_8000A3A8);
            EXPECT_EQ(read_u8(rs(RenderState::frame_parity)), parity ^ 1);
            // Follows the first address patch to its command and reads the second word, where the
            // submission has just put the framebuffer's address.
            drawn_into.push_back(read_u32(read_u32(address_patch_table) + 4));
            // Ends the loop at the first bad frame, so one fault is not reported up to a hundred
            // times. The size check after run then fails as well.
            if (HasFailure()) break;
        }
    });
    ASSERT_EQ(drawn_into.size(), 100u);
    for (std::size_t i = 1; i < drawn_into.size(); ++i) ASSERT_NE(drawn_into[i], drawn_into[i - 1]) << "frame " << i;
    EXPECT_EQ(read_u32(rs(RenderState::frame_number)), 100u);
    expect_every_block_accounted();
}

// ---- the tick marks -----------------------------------------------------------------------

TEST_F(FrameCycleTest, TheTickMarksReadTheOsClock) {
    run([&] {
        // The four clock readings come in a fixed order: before, mark, now, after. The time since
        // the mark is taken after now, so it is at least now - mark and at most after - mark. All
        // are unsigned differences, which stay right when the counter wraps.
        const std::uint32_t before = veskor::tick_count32();
        call(func_8001E2FC);
        call(func_8001E320);
        const std::uint32_t now = v0();
        call(func_8001E340);
        const std::uint32_t since = v0();
        const std::uint32_t after = veskor::tick_count32();
        const std::uint32_t mark = read_u32(frame_mark);
        EXPECT_LE(mark - before, after - before);
        EXPECT_LE(now - mark, after - mark);
        EXPECT_LE(since, after - mark);
        EXPECT_GE(since, now - mark);
    });
}

}  // namespace
