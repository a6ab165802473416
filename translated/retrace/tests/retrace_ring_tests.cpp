#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/bind_main_segment.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "sections/groups.h"
#include "heap/heap.h"
#include "retrace/retrace.h"
#include "scheduler/scheduler.h"
#include "common/game_hooks.h"
#include "video/video.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"
#include "veskor/os_task.h"
#include "veskor/queues.h"
#include "veskor/vi.h"

using namespace translated::records;

namespace {

namespace rt = translated::retrace;

// The addresses are 0x10000 apart, less than a 320 by 240 frame at 16 bits takes. That is enough
// here, because the tests compare the addresses and draw nothing.
constexpr std::uint32_t framebuffers[3] = {0x80380000u, 0x80390000u, 0x803A0000u};
constexpr std::uint32_t retrace_message = retrace_gfx_message;
// Where the tests' retrace callbacks are bound.
constexpr std::uint32_t callback_a = 0x80104000u;
constexpr std::uint32_t callback_b = 0x80104010u;

// The bound callbacks are plain functions and cannot capture the fixture, so they reach its trace
// through this pointer. It is valid from SetUp to TearDown.
std::vector<std::string>* active_trace = nullptr;

void callback_a_stand_in(std::uint8_t*, RegisterContext*) { active_trace->push_back("A"); }
void callback_b_stand_in(std::uint8_t*, RegisterContext*) { active_trace->push_back("B"); }

// States are bytes and ages are halfwords, so slot 2 has its state at offset 2 and its age at
// offset 4 of their arrays.
std::uint32_t state_at(std::uint32_t slot) { return FramebufferRing::address + FramebufferRing::states + slot; }
std::uint32_t age_at(std::uint32_t slot) { return FramebufferRing::address + FramebufferRing::ages + 2 * slot; }
std::uint32_t ring_at(std::uint32_t offset) { return FramebufferRing::address + offset; }
std::uint32_t render_at(std::uint32_t offset) { return RenderState::address + offset; }

class RetraceRingTest : public veskor::testing::GameThreadTest {
protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        translated::testing::bind_main_segment();
        active_trace = &trace;
        vantor::bind_function_address(callback_a, callback_a_stand_in);
        vantor::bind_function_address(callback_b, callback_b_stand_in);
        // Three slots and an interval of 1 are the default; tests for a two-slot ring or another
        // interval call init_ring again.
        init_ring(3, 1);
        // The ring lock with its token, and the scheduler's queue.
        write_words(ring_lock_queue, {0, 0, 1, 0, 1, ring_lock_buffer});
        write_u32(ring_lock_buffer, 0);
        // An empty queue with room for eight. No scheduler thread runs here, so a task message
        // stays in it and can be inspected.
        write_words(scheduler_queue, {0, 0, 0, 0, 8, scheduler_buffer});
        // This is -1, which a present stores as a graphics time of 0.
        write_u32(gfx_duration, 0xFFFFFFFFu);
    }

    void TearDown() override {
        active_trace = nullptr;
        // The hook table outlives the fixture, so a hook set by one test would otherwise still act
        // in the next.
        translated::support::game_hooks().retrace_status = translated::support::no_game_hook;
        GameThreadTest::TearDown();
    }

    // The ring as video start-up leaves it.
    void init_ring(std::uint32_t slots, std::uint8_t interval) {
        // All three states are cleared even for a two-slot ring. The third slot then looks free,
        // and only the slot count keeps it out of use. Ages and flip times are not reset here.
        for (std::uint32_t i = 0; i < 3; ++i) {
            write_u32(ring_at(FramebufferRing::framebuffers + 4 * i), i < slots ? framebuffers[i] : 0);
            write_u8(state_at(i), slot_free);
        }
        write_u8(ring_at(FramebufferRing::slot_count), static_cast<std::uint8_t>(slots));
        write_u8(ring_at(FramebufferRing::frame_interval), interval);
        // This is -1, the mark that no frame has replaced another yet.
        write_u32(ring_at(FramebufferRing::flip_ticks), 0xFFFFFFFFu);
    }

    // Writes the state bytes alone. No buffer is swapped and no age changes, so a test that
    // depends on an age must write it too.
    void set_states(std::vector<std::uint8_t> states) {
        for (std::uint32_t i = 0; i < states.size(); ++i) write_u8(state_at(i), states[i]);
    }
    std::vector<std::uint8_t> states() const {
        std::vector<std::uint8_t> out;
        // Reads as many slots as the ring has in use, so a two-slot ring yields two values.
        for (std::uint32_t i = 0; i < read_u8(ring_at(FramebufferRing::slot_count)); ++i) out.push_back(read_u8(state_at(i)));
        return out;
    }

    // Runs body on a game thread of priority 10 and waits for it.
    void run(const std::function<void()>& body) {
        // The body is captured by reference. That holds because run does not return before the
        // thread has finished or the wait has failed.
        start(make(1, 10, [this, &body] {
            body();
            finish();
        }));
        ASSERT_TRUE(wait_finished());
    }

    // From the body: the retrace thread, as video start-up makes it. It runs
    // at once and waits for the first retrace.
    void start_retrace_thread() {
        set_args({retrace_thread, 0, retrace_thread_entry, 0, retrace_thread_stack,
                  rt::retrace_thread_priority});
        call(osCreateThread_vantor);
        set_args({retrace_thread});
        call(osStartThread_vantor);
    }

    // From the body: one retrace. The retrace thread outranks the body, so the
    // whole retrace is done when the send returns.
    void retrace() {
        // Sends message 0 with the blocking flag, to the same queue that the VI event is set to
        // use.
        set_args({retrace_queue, 0, 1});
        call(osSendMesg_vantor);
    }

    // From the body: a thread below the body that sends a retrace whenever
    // nothing else can run, as the VI does while the body waits. It counts
    // the retraces it sent and gives up after a few.
    void start_pacer() {
        std::int32_t pacer = make(2, 5, [this] {
            // The limit of eight ends a test whose wait is never satisfied. The line then added to
            // the trace tells why.
            for (retraces = 0; retraces < 8;) {
                // Counted before the send, because the send can wake the retrace thread and then
                // the body, which compares the count before this loop runs again.
                ++retraces;
                osSendMesg_vantor(rdram, &pacer_ctx());
            }
            log("pacer ran out");
            finish();
        });
        set_args({static_cast<std::uint32_t>(pacer)});
        call(osStartThread_vantor);
    }

    // The pacer's calls need a context of their own.
    RegisterContext& pacer_ctx() {
        // The body is suspended inside a call whose registers are still in use, so the pacer has
        // its own stack pointer and registers. The arguments are set anew for each send, since a
        // call may change them.
        pacer_context.r[mips::sp] = mips::addr(0x80480000u);
        pacer_context.r[mips::a0] = mips::addr(retrace_queue);
        pacer_context.r[mips::a1] = 0;
        pacer_context.r[mips::a2] = 1;
        return pacer_context;
    }

    std::uint32_t call_v0(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        call(fn);
        return v0();
    }

    // Acquire, draw and present one frame.
    std::uint32_t show_frame() {
        // Mode 1 makes the acquire return 0 when no slot is free, so this helper does not block in
        // it.
        std::uint32_t fb = call_v0(func_8001649C, {1});
        call(func_800167B8);
        call(func_80016340);
        return fb;
    }

    // The framebuffer last handed to the VI swap. It changes when a flip is requested, one retrace
    // before the slot counts as on screen.
    std::uint32_t shown() const { return veskor::pending_vi_state().framebuffer; }

    // Set back to 0 when the pacer begins to run, and read by the body to see how many retraces a
    // wait took.
    int retraces = 0;
    RegisterContext pacer_context{};
};

// ---- acquire and the size of a framebuffer --------------------------------------------------

TEST_F(RetraceRingTest, TwoSlotRingNeverUsesTheThirdSlot) {
    init_ring(2, 1);
    run([&] {
        write_u32(render_at(RenderState::frame_number), 41);
        // A nonzero head is planted first, so that the 0 read after the acquire shows that the
        // acquire cleared it.
        write_u32(heap_third_head, 0x80400000u);
        EXPECT_EQ(call_v0(func_8001649C, {1}), framebuffers[0]);
        EXPECT_EQ(read_u32(heap_third_head), 0u) << "the heap's framebuffer arena is given up";
        write_u32(render_at(RenderState::frame_number), 42);
        EXPECT_EQ(call_v0(func_8001649C, {0x101}), framebuffers[1]) << "only the low byte is the mode";
        // Both slots in use are taken. The third has a free state byte but lies beyond the slot
        // count, so the answer is 0.
        EXPECT_EQ(call_v0(func_8001649C, {1}), 0u);
        EXPECT_EQ(read_u8(state_at(2)), slot_free);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_acquired, slot_acquired}));
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::frame_numbers)), 41u);
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::frame_numbers + 4)), 42u);

        // Drawn marks only the first acquired slot.
        call(func_800167B8);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_drawn, slot_acquired}));
    });
}

struct SizeCase {
    std::uint32_t width, height;
    std::uint16_t bits;
    std::uint32_t bytes;
};

// 320 by 240 is 76800 pixels: doubled below 24 bits, times four from 24 on. The 23 and 24 rows fix
// the boundary; 640 by 480 at four bytes gives 1228800.
const SizeCase size_cases[] = {
    {320, 240, 16, 153600},
    {320, 240, 23, 153600},
    {320, 240, 24, 307200},
    {640, 480, 32, 1228800},
    {320, 240, 0xFFF0, 153600},  // a negative count of bits is below 24
};

TEST_F(RetraceRingTest, FramebufferSizeFollowsTheBitsPerPixel) {
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " bits " << c.bits);
        write_u32(render_at(RenderState::width), c.width);
        write_u32(render_at(RenderState::height), c.height);
        write_u16(render_at(RenderState::bits_per_pixel), c.bits);
        // Called straight from the test, without a game thread, since the routine only computes
        // and does not wait.
        call(func_80016BD8);
        EXPECT_EQ(v0(), c.bytes);
    }
}

// ---- flips ------------------------------------------------------------------------------------

TEST_F(RetraceRingTest, FirstPresentFlipsAtOnceAndStatisticsWaitForTwoFlips) {
    const std::uint32_t out = 0x80500100u;
    auto statistics = [&] {
        // The filler shows that all three words are written, also when the result is zeros.
        write_words(out, {0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu});
        set_args({out, out + 4, out + 8});
        call(func_800168DC);
        return std::vector<std::uint32_t>{read_u32(out), read_u32(out + 4), read_u32(out + 8)};
    };
    run([&] {
        start_retrace_thread();
        EXPECT_EQ(show_frame(), framebuffers[0]);
        // With nothing requested and nothing on screen, the present asks for the swap itself and
        // does not leave it to the retrace thread.
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_flip_requested, 0, 0}));
        EXPECT_EQ(shown(), framebuffers[0]);
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::gfx_times)), 0u) << "no graphics time yet";

        retrace();
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_on_screen, 0, 0}));
        EXPECT_EQ(read_u8(ring_at(FramebufferRing::since_flip)), 0u);
        // The first frame replaced none, so there is no time between flips yet and the statistics
        // read as zeros.
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::flip_ticks)), 0xFFFFFFFFu);
        EXPECT_EQ(statistics(), (std::vector<std::uint32_t>{0, 0, 0}));
        // Kept now, because the second flip overwrites flip_time and the check below needs both
        // times.
        const std::uint32_t first_flip = read_u32(ring_at(FramebufferRing::flip_time));

        // Both values must be in place before show_frame: the acquire copies the frame number and
        // the present copies the graphics time.
        write_u32(render_at(RenderState::frame_number), 77);
        write_u32(gfx_duration, 1234);
        EXPECT_EQ(show_frame(), framebuffers[1]);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_on_screen, slot_flip_requested, 0}));
        retrace();
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{0, slot_on_screen, 0}));
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::flip_ticks)),
                  read_u32(ring_at(FramebufferRing::flip_time)) - first_flip);
        std::vector<std::uint32_t> stats = statistics();
        EXPECT_EQ(stats[0], 77u);
        EXPECT_EQ(stats[1], read_u32(ring_at(FramebufferRing::flip_ticks)));
        EXPECT_EQ(stats[2], 1234u);
    });
}

struct IntervalCase {
    std::uint8_t interval;
    int retraces_before_flip;  // after the first frame came on screen
};

// Intervals 0 and 1 both let the next frame flip at once. From there each step adds one retrace: 2
// waits for one, 3 for two.
const IntervalCase interval_cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};

TEST_F(RetraceRingTest, FrameIntervalKeepsAFrameOnScreen) {
    run([&] {
        start_retrace_thread();
        for (const IntervalCase& c : interval_cases) {
            SCOPED_TRACE(::testing::Message() << "interval " << int{c.interval});
            init_ring(3, c.interval);
            show_frame();
            retrace();
            // A failed assertion leaves the body, not the test function; run still calls finish,
            // so the thread ends normally.
            ASSERT_EQ(states(), (std::vector<std::uint8_t>{slot_on_screen, 0, 0}));
            const std::uint32_t second = show_frame();
            int waited = 0;
            // The bound of five turns a flip that is not requested into a failed count instead of
            // an endless loop.
            while (read_u8(state_at(1)) != slot_flip_requested && waited < 5) {
                EXPECT_EQ(read_u8(state_at(1)), slot_presented);
                EXPECT_EQ(shown(), framebuffers[0]);
                retrace();
                ++waited;
            }
            EXPECT_EQ(waited, c.retraces_before_flip);
            EXPECT_EQ(shown(), second);
            // A requested flip does not free the old slot. Until the next retrace its picture may
            // still be on display.
            EXPECT_EQ(read_u8(state_at(0)), slot_on_screen) << "until the flip takes effect";
            retrace();
            EXPECT_EQ(states(), (std::vector<std::uint8_t>{0, slot_on_screen, 0}));
            retrace();  // nothing left to flip
            EXPECT_EQ(states(), (std::vector<std::uint8_t>{0, slot_on_screen, 0}));
        }
    });
}

struct OrderCase {
    std::uint16_t age1, age2;
    std::uint32_t chosen;
};

// Each age goes up by one before the comparison: 5 and 7 become 6 and 8, so slot 2 wins. Equal
// ages go to slot 1. 0xFFFF wraps to 0 and loses to 4.
const OrderCase order_cases[] = {{5, 7, 2}, {7, 5, 1}, {4, 4, 1}, {0xFFFF, 3, 2}};

TEST_F(RetraceRingTest, FrameThatWaitedLongestGoesFirst) {
    run([&] {
        start_retrace_thread();
        for (const OrderCase& c : order_cases) {
            SCOPED_TRACE(::testing::Message() << "ages " << c.age1 << " " << c.age2);
            // With slot 0 on screen and an interval of 1, one retrace is enough for the choice to
            // be made.
            set_states({slot_on_screen, slot_presented, slot_presented});
            write_u16(age_at(1), c.age1);
            write_u16(age_at(2), c.age2);
            retrace();
            // The two candidates are slots 1 and 2, so 3 minus the one gives the other.
            const std::uint32_t other = 3 - c.chosen;
            EXPECT_EQ(read_u8(state_at(c.chosen)), slot_flip_requested);
            EXPECT_EQ(read_u8(state_at(other)), slot_presented);
            EXPECT_EQ(shown(), framebuffers[c.chosen]);
            EXPECT_EQ(read_u16(age_at(1)), static_cast<std::uint16_t>(c.age1 + 1));
            EXPECT_EQ(read_u16(age_at(2)), static_cast<std::uint16_t>(c.age2 + 1));
        }
    });
}

TEST_F(RetraceRingTest, PresentWaitsBehindARequestedFlip) {
    run([&] {
        // No retrace thread is started, so the changes seen here come from the present routine
        // alone.
        set_states({slot_flip_requested, slot_drawn, 0});
        // A leftover age, to show that presenting starts the count again from 0.
        write_u16(age_at(1), 9);
        write_u32(gfx_duration, 500);
        call(func_80016340);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_flip_requested, slot_presented, 0}));
        EXPECT_EQ(read_u16(age_at(1)), 0u);
        EXPECT_EQ(read_u32(ring_at(FramebufferRing::gfx_times + 4)), 500u);
        // The states were written by hand and slot 1 was only queued, so no buffer has been handed
        // to the VI.
        EXPECT_EQ(shown(), 0u) << "no swap";
        // Nothing drawn: nothing changes, and the lock is free again either way.
        call(func_80016340);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_flip_requested, slot_presented, 0}));
        // One message in the queue means that both calls put the token back; an empty queue would
        // block the next taker.
        EXPECT_EQ(held_messages(static_cast<std::int32_t>(ring_lock_queue)), std::vector<std::uint32_t>{0});
    });
}

// ---- the retrace itself -----------------------------------------------------------------------

TEST_F(RetraceRingTest, ResetPendingSkipsRetraces) {
    run([&] {
        start_retrace_thread();
        call_v0(func_80012AAC, {callback_a});
        // No frame is in the ring, so no flip sets this back to 0. It stays at 3 while retraces
        // are dropped and reads 4 after the first one handled.
        write_u8(ring_at(FramebufferRing::since_flip), 3);
        // A request for the video code's option step, which applies and clears it.
        write_u32(vi_option_set, translated::video::option_gamma);
        // The thread tests this byte after it has received a message, so both retraces below are
        // taken off the queue and ignored.
        write_u8(reset_pending, 1);
        retrace();
        retrace();
        EXPECT_TRUE(trace.empty()) << "no callback";
        EXPECT_EQ(read_u32(vi_option_set), translated::video::option_gamma) << "no option step";
        EXPECT_EQ(read_u8(ring_at(FramebufferRing::since_flip)), 3u);
        EXPECT_EQ(read_u32(retrace_time), 0u);
        write_u8(reset_pending, 0);
        retrace();
        EXPECT_EQ(trace, (std::vector<std::string>{"A"}));
        EXPECT_EQ(read_u32(vi_option_set), 0u);
        EXPECT_EQ(read_u8(ring_at(FramebufferRing::since_flip)), 4u);
        EXPECT_NE(read_u32(retrace_time), 0u);
    });
}

TEST_F(RetraceRingTest, CallbacksRunInSlotOrderThroughTheLookup) {
    run([&] {
        // The port's status hook forces the byte to 0.
        translated::support::game_hooks().retrace_status = [](std::uint8_t*, RegisterContext* c) { c->r[mips::v0] = 0; };
        start_retrace_thread();
        // A value other than 0, so that the 0 read later must have come from the hook.
        write_u8(retrace_status, 0x55);
        // callback_b is registered twice and takes slots 0 and 2, so it runs twice per retrace.
        for (std::uint32_t routine : {callback_b, callback_a, callback_b}) call_v0(func_80012AAC, {routine});
        write_u32(callbacks_start, 0);
        retrace();
        EXPECT_EQ(trace, (std::vector<std::string>{"B", "A", "B"}));
        EXPECT_NE(read_u32(callbacks_start), 0u);
        EXPECT_EQ(read_u8(retrace_status), 0u) << "the status hook clears it";
        EXPECT_EQ(call_v0(func_800168CC, {}), 1u);
        EXPECT_EQ(held_messages(static_cast<std::int32_t>(ring_lock_queue)), std::vector<std::uint32_t>{0})
            << "the ring lock is given back";
        // Empties slot 1 between the two others. They keep their places and the gap is passed
        // over.
        call_v0(func_80012AE4, {callback_a});
        trace.clear();
        retrace();
        EXPECT_EQ(trace, (std::vector<std::string>{"B", "B"}));
    });
}

// ---- waiting for retraces ----------------------------------------------------------------------

TEST_F(RetraceRingTest, WaitForARetraceTakesOne) {
    run([&] {
        start_retrace_thread();
        start_pacer();
        // The body blocks here, which lets the pacer run. The second wait must take a retrace of
        // its own: a leftover wake-up message would end it with the count still at 1.
        call(func_80016770);
        EXPECT_EQ(retraces, 1);
        EXPECT_EQ(read_u8(retrace_waiter_flag), 0u);
        call(func_80016770);
        EXPECT_EQ(retraces, 2);
    });
}

struct WaitCase {
    const char* name;
    GeneratedFunction* routine;
    // Tells the two routines apart: one reports a free framebuffer and leaves it free, the other
    // claims it.
    std::uint8_t state_after;  // of the slot that came free
};
// Lets GoogleTest print the case by name instead of as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase wait_cases[] = {
    {"FirstFreeFramebuffer", func_80016C20, slot_free},
    {"AcquireThatWaits", func_8001649C, slot_acquired},
};

class FramebufferWaitTest : public RetraceRingTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(FramebufferWaitTest, LastsUntilAFlipFreesASlot) {
    const WaitCase& c = GetParam();
    init_ring(2, 1);
    run([&] {
        // Both slots of the two-slot ring are busy, so either routine has to wait.
        set_states({slot_on_screen, slot_presented});
        start_retrace_thread();
        start_pacer();
        // The presented frame is flipped at the first retrace and takes
        // effect at the second, which frees the slot shown before.
        EXPECT_EQ(call_v0(c.routine, {0}), framebuffers[0]);
        EXPECT_EQ(retraces, 2);
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{c.state_after, slot_on_screen}));
    });
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Routines, FramebufferWaitTest, ::testing::ValuesIn(wait_cases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// ---- the deferred submission ---------------------------------------------------------------------

TEST_F(RetraceRingTest, DeferredSubmissionIsRetriedUntilAFramebufferIsFree) {
    const std::uint32_t command = 0x80200000u;
    init_ring(2, 1);
    // One entry in each table: the first command takes the framebuffer address, the second, 8
    // bytes on, takes the selector bits.
    write_u16(address_patch_count, 1);
    write_u32(address_patch_table, command);
    write_u16(selector_patch_count, 1);
    write_u32(selector_patch_table, command + 8);
    write_words(command, {0xFF000000u, 0, 0xFD000000u, 0x03001234u});
    write_u32(gfx_ucode_text, 0x80081000u);
    write_u32(gfx_ucode_data, 0x80082000u);
    write_u32(frame_list_first, 0x80201008u);
    // The task's first word is planted to show that the submission fills in other fields and
    // leaves this one alone.
    write_u32(gfx_task, 1);
    // With -1 as the previous retrace, the first interval comes out as 0 instead of a difference
    // from a time that was not taken.
    write_u32(RenderState::at(RenderState::previous_retrace), 0xFFFFFFFFu);
    run([&] {
        set_states({slot_on_screen, slot_presented});
        start_retrace_thread();
        start_pacer();
        call(func_80016820);
        EXPECT_EQ(retraces, 0) << "nothing outstanding: no wait";

        // A callback that shows at every retrace whether the task still waits.
        call(func_80016808);
        vantor::bind_function_address(callback_a, [](std::uint8_t* rdram, RegisterContext*) {
            active_trace->push_back("waiting " +
                                    std::to_string(mips::lbu(rdram, mips::addr(render_at(RenderState::submission_waiting)))));
        });
        call_v0(func_80012AAC, {callback_a});
        call(func_80016820);
        // The first retrace flips the presented frame, but both slots stay busy and the submission
        // fails. The second frees slot 0, which the submission takes at once.
        EXPECT_EQ(retraces, 2);
        // Callbacks run after the submission step of the same retrace, so the second one already
        // sees the byte cleared.
        EXPECT_EQ(trace, (std::vector<std::string>{"waiting 1", "waiting 0"}));
        EXPECT_EQ(read_u8(render_at(RenderState::submission_waiting)), 0u);
        EXPECT_EQ(read_u8(render_at(RenderState::submission_outstanding)), 0u);

        // The frame is drawn into the slot the submission took.
        EXPECT_EQ(states(), (std::vector<std::uint8_t>{slot_acquired, slot_on_screen}));
        EXPECT_EQ(read_u32(command + 4), framebuffers[0]);
        // Status 0 is passed on as 1, which picks the set selector; the low bits 0x1234 are kept.
        EXPECT_EQ(read_u32(command + 12), 0x02001234u) << "status byte 0 selects 2";
        EXPECT_EQ(read_u32(RenderState::at(RenderState::previous_retrace)), read_u32(retrace_time));
        EXPECT_EQ(read_u32(RenderState::at(RenderState::retrace_interval)), 0u) << "the first one after start-up";

        EXPECT_EQ(read_u8(retrace_message), 1u);
        EXPECT_EQ(read_u32(retrace_message + 4), gfx_task);
        // The queue holds exactly one message, so the failed try at the first retrace sent
        // nothing.
        EXPECT_EQ(held_messages(static_cast<std::int32_t>(scheduler_queue)), std::vector<std::uint32_t>{retrace_message});
        EXPECT_EQ(read_u8(render_at(RenderState::task_submitted)), 1u);
        EXPECT_EQ(read_u8(render_at(RenderState::display_done_pending)), 1u);
    });
    // The offsets come from the OSTask structure, which checks the field offsets used by the
    // submission against a second definition.
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, type)), 1u) << "the image's type is kept";
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, ucode_boot)), boot_microcode);
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, ucode_boot_size)), 0xD0u);
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, ucode)), 0x80081000u);
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, ucode_data)), 0x80082000u);
    // One 8-byte command before frame_list_first, which was set to 0x80201008.
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, data_ptr)), 0x80201000u);
    EXPECT_EQ(read_u32(gfx_task + offsetof(OSTask, data_size)), 0u);
}


// ---- on the console OS's own VI retraces ----------------------------------------------------

// The host drives the VI as its thread would, one tick at a time, while the
// frame code shows two frames and waits for each to come on screen: the
// retraces reach the retrace thread through the VI event, and the last frame
// presented is what the VI shows.
TEST_F(RetraceRingTest, FramesReachTheViOnItsOwnRetraces) {
    constexpr std::uint32_t mode = 0x80510000u;  // an all-zero VI mode record
    auto wait_until_on_screen = [&](std::uint32_t slot) {
        // Each pass waits for one retrace. The bound ends the loop if the slot does not come on
        // screen, and the check after it reports that.
        for (int i = 0; i < 100 && read_u8(state_at(slot)) != slot_on_screen; ++i) call(func_80016770);
        EXPECT_EQ(read_u8(state_at(slot)), slot_on_screen) << "slot " << slot;
    };
    // Started directly and not through run, because the host has to keep ticking the VI while the
    // body is still at work.
    start(make(1, 10, [&] {
        start_retrace_thread();
        // The lowest thread parks and so takes in the VI's messages while
        // every other thread waits.
        set_args({static_cast<std::uint32_t>(make(3, 1, [this] { veskor::park_forever(rdram); }))});
        call(osStartThread_vantor);
        set_args({mode});
        call(osViSetMode_vantor);
        EXPECT_EQ(show_frame(), framebuffers[0]);
        wait_until_on_screen(0);
        EXPECT_EQ(show_frame(), framebuffers[1]);
        wait_until_on_screen(1);
        // Slot 0 is free again because the second frame took its place on screen.
        EXPECT_EQ(read_u8(state_at(0)), slot_free);
        finish();
    }));
    bool done = false;
    // Ticks and short waits take turns: each tick can wake the threads, and the wait lets them
    // work before the next. The tick limit ends a run that makes no progress.
    for (int tick = 0; tick < 5000 && !done; ++tick) {
        veskor::vi_tick(rdram);
        done = finished.wait(1000);
    }
    ASSERT_TRUE(done);
    // A retrace message can be on its way before the swap it completes was
    // asked for, so the tick after the last one is the first that surely
    // shows the frame.
    veskor::vi_tick(rdram);
    // The VI register holds a physical address, so the mask drops the segment bits: 0x80390000
    // becomes 0x00390000.
    EXPECT_EQ(veskor::computed_vi_registers().origin, framebuffers[1] & 0x1FFFFFFFu);
}

}  // namespace
