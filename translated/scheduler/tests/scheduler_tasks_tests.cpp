// The scheduler and the DP thread on real game threads, with the runtime's
// Gfx and SP Task threads behind them: graphics tasks reach a recording
// render context, audio tasks a recording RSP routine. Both can be held
// back, so a test decides when a task's completion comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "scheduler/scheduler.h"
#include "vantor/game_registry.h"
#include "vantor/os_routines.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/events.h"
#include "veskor/queues.h"
#include "veskor/timers.h"

using namespace translated::records;

namespace {

namespace sc = translated::scheduler;
using veskor::testing::RecordedContext;
using namespace std::chrono_literals;

// Holds the Gfx Thread in one screen update, so that a graphics task queued
// behind it neither completes nor reports SP until the gate opens.
moodycamel::LightweightSemaphore screen_gate;
moodycamel::LightweightSemaphore screen_held;
std::atomic<bool> hold_next_screen{false};
// Every audio task waits here before it reports SP.
moodycamel::LightweightSemaphore audio_gate;

struct GatedContext : RecordedContext {
    void update_screen() override {
        if (hold_next_screen.exchange(false)) {
            screen_held.signal();
            screen_gate.wait();
        }
    }
    static void create(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*, veskor::HostWindowRef,
                       std::uint8_t) {
        out = std::make_unique<GatedContext>();
    }
};

bool run_audio(std::uint8_t*, const OSTask* task) {
    RecordedContext::record("audio " + std::to_string(task->data_ptr));
    audio_gate.wait();
    return true;
}

std::vector<std::string> tasks_run() {
    std::vector<std::string> out;
    for (const std::string& line : RecordedContext::snapshot()) {
        if (line.rfind("task ", 0) == 0 || line.rfind("audio ", 0) == 0) out.push_back(line);
    }
    return out;
}

class SchedulerTest : public veskor::testing::GameThreadTest {
protected:
    static constexpr std::uint32_t scheduler_record = scheduler_thread;
    static constexpr std::uint32_t dp_record = dp_thread;
    static constexpr std::uint32_t gfx_a = 0x80400000u;
    static constexpr std::uint32_t gfx_b = 0x80400040u;
    static constexpr std::uint32_t audio_task = 0x80400080u;
    static constexpr std::uint32_t reply = 0x80500100u;

    void SetUp() override {
        GameThreadTest::SetUp();
        // Gates opened at the end of an earlier test stay open no longer.
        while (screen_gate.tryWait() || screen_held.tryWait() || audio_gate.tryWait()) {
        }
        hold_next_screen = false;
        RecordedContext::forget();
        veskor::RendererCallbacks renderer;
        renderer.create_render_context = GatedContext::create;
        veskor::store_renderer_callbacks(renderer);
        veskor::RspRoutines rsp;
        rsp.run_task = run_audio;
        veskor::store_rsp_routines(rsp);
        vantor::bind_function_address(scheduler_thread_entry, sp_scheduler_thread);
        vantor::bind_function_address(dp_thread_entry, thread_80016ad4_pri7a);
        plant_task(gfx_a, 1, 111);
        plant_task(gfx_b, 1, 222);
        plant_task(audio_task, 2, 7);
        seen = make_queue(0, 16);
        veskor::start_event_threads(rdram, {});
    }

    void TearDown() override {
        screen_gate.signal(8);
        audio_gate.signal(8);
        vantor::request_exit();
        veskor::signal_runtime_exit();
        veskor::join_service_threads();
        GameThreadTest::TearDown();
    }

    void plant_task(std::uint32_t at, std::uint32_t type, std::uint32_t data) {
        write_words(at, {type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, data, 0, 0, 0});
    }

    // Runs body on a game thread of priority 10, below the scheduler's, with
    // an idle thread beneath it that delivers the service threads' events
    // whenever the body waits. The scheduler and DP thread are started
    // first, as the video start-up starts them.
    void run(std::function<void()> body) {
        std::int32_t driver = make(1, 10, [this, body] {
            veskor::make_thread(rdram, scheduler_record, 0, scheduler_thread_entry, 0, scheduler_thread_stack, 0x7A);
            veskor::launch_thread(rdram, scheduler_record);
            veskor::make_thread(rdram, dp_record, 0, dp_thread_entry, 0, dp_thread_stack, 0x7A);
            veskor::launch_thread(rdram, dp_record);
            body();
            finish();
        });
        std::int32_t idle = make(2, 1, [this, driver] {
            veskor::launch_thread(rdram, driver);
            veskor::park_forever(rdram);
        });
        start(idle);
        ASSERT_TRUE(wait_finished()) << ::testing::PrintToString(trace) << " "
                                     << ::testing::PrintToString(RecordedContext::snapshot());
    }

    // A thread above the scheduler that takes each message of queue as it
    // is posted, notes it in the trace and tells the driver.
    void watch(int index, std::uint32_t queue, const char* name) {
        std::string line = name;
        std::int32_t watcher = make(index, 0x7B, [this, queue, line] {
            for (;;) {
                veskor::take_message(rdram, static_cast<std::int32_t>(queue), 0, 1);
                log(line);
                veskor::post_message(rdram, seen, 0, 0);
            }
        });
        veskor::launch_thread(rdram, watcher);
    }
    void watch_done_queues() {
        watch(3, gfx_done_queue, "gfx done");
        watch(4, audio_done_queue, "audio done");
    }

    // Waits on the driver until the watchers have seen count messages.
    void await_seen(int count) {
        for (int i = 0; i < count; ++i) veskor::take_message(rdram, seen, 0, 1);
    }

    void send_gfx(std::uint32_t message, std::uint32_t task) {
        write_u8(message + SchedulerMessage::kind, SchedulerMessage::kind_gfx);
        write_u32(message + SchedulerMessage::task, task);
        veskor::post_message(rdram, static_cast<std::int32_t>(scheduler_queue), message, 0);
    }
    void send_audio(std::uint32_t task) {
        set_args({task});
        call(func_80016BA0);
    }
    // Keeps graphics tasks from completing until screen_gate opens. The
    // Gfx Thread's queue keeps no order between producers, so the hold must
    // have begun before a task is dispatched.
    void hold_gfx() {
        hold_next_screen = true;
        veskor::push_gfx_action(veskor::ScreenUpdateAction{});
        ASSERT_TRUE(screen_held.wait(std::chrono::microseconds(10s).count()));
    }

    std::size_t held(std::uint32_t queue) {
        return read_u32(queue + veskor::os_mesg_queue::valid_offset);
    }
    static bool wait_for_tasks(std::size_t count) {
        return aesk_testing::wait_until([count] { return tasks_run().size() >= count; });
    }

    std::int32_t seen = 0;
};

TEST_F(SchedulerTest, StartUpCreatesItsQueuesAndClearsItsState) {
    write_u32(gfx_waiting, 0x1234);
    write_u32(audio_waiting, 0x1234);
    write_u8(gfx_done_owed, 1);
    write_u8(RenderState::at(RenderState::audio_in_flight), 1);
    run([&] {
        EXPECT_EQ(read_u32(scheduler_queue + veskor::os_mesg_queue::capacity_offset), sc::scheduler_capacity);
        EXPECT_EQ(read_u32(scheduler_queue + veskor::os_mesg_queue::buffer_offset), scheduler_buffer);
        EXPECT_EQ(read_u32(gfx_done_queue + veskor::os_mesg_queue::buffer_offset), gfx_done_buffer);
        EXPECT_EQ(read_u32(audio_done_queue + veskor::os_mesg_queue::buffer_offset), audio_done_buffer);
        EXPECT_EQ(read_u32(dp_queue + veskor::os_mesg_queue::buffer_offset), dp_buffer);
        EXPECT_EQ(read_u32(dp_done_queue + veskor::os_mesg_queue::capacity_offset), 1u);
        EXPECT_EQ(read_u8(sp_done_message), SchedulerMessage::kind_sp_done);
        EXPECT_EQ(read_u32(gfx_waiting), 0u);
        EXPECT_EQ(read_u32(audio_waiting), 0u);
        EXPECT_EQ(read_u8(gfx_done_owed), 0u);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::audio_in_flight)), 0u);
        EXPECT_EQ(read_u32(gfx_duration), 0xFFFFFFFFu);
    });
}

TEST_F(SchedulerTest, TwoGraphicsTasksDuringAudioOnlyTheSecondRuns) {
    run([&] {
        watch_done_queues();
        send_audio(audio_task);
        send_gfx(frame_gfx_message, gfx_a);
        send_gfx(retrace_gfx_message, gfx_b);
        EXPECT_EQ(read_u32(gfx_waiting), gfx_b);
        audio_gate.signal();
        await_seen(2);
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"audio done", "gfx done"}));
    ASSERT_TRUE(wait_for_tasks(2));
    EXPECT_EQ(tasks_run(), (std::vector<std::string>{"audio 7", "task 222"}));
    EXPECT_EQ(read_u32(gfx_running), gfx_b);
    EXPECT_EQ(read_u32(gfx_waiting), 0u);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::rsp_busy)), 0u);
}

TEST_F(SchedulerTest, AudioDuringGraphicsRunsNextAndPostsGraphicsDoneFirst) {
    run([&] {
        watch_done_queues();
        hold_gfx();
        send_gfx(frame_gfx_message, gfx_a);
        send_audio(audio_task);
        EXPECT_EQ(read_u32(audio_waiting), audio_task);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::audio_in_flight)), 1u);
        // The graphics task's completion starts the audio task and posts nothing.
        watch(5, dp_done_queue, "dp done");
        write_u8(RenderState::at(RenderState::display_done_pending), 1);
        screen_gate.signal();
        await_seen(1);
        EXPECT_EQ(trace, (std::vector<std::string>{"dp done"}));
        EXPECT_EQ(read_u32(audio_waiting), 0u);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::completion_ends)), sc::ends_queued);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::rsp_busy)), 1u);
        // A graphics task that comes meanwhile waits for the audio task.
        send_gfx(retrace_gfx_message, gfx_b);
        EXPECT_EQ(read_u32(gfx_waiting), gfx_b);
        audio_gate.signal();
        await_seen(4);
    });
    // At the audio completion the first graphics task's done comes before
    // the audio's; then the waiting one runs, and its SP and DP events race.
    ASSERT_EQ(trace.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 3),
              (std::vector<std::string>{"dp done", "gfx done", "audio done"}));
    std::vector<std::string> last(trace.begin() + 3, trace.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<std::string>{"dp done", "gfx done"}));
    ASSERT_TRUE(wait_for_tasks(3));
    std::vector<std::string> ran = tasks_run();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"audio 7", "task 111", "task 222"}));
}

TEST_F(SchedulerTest, AudioOnAnIdleRspPostsOnlyAudioDoneAndItsDuration) {
    std::uint32_t before = 0, after = 0;
    run([&] {
        watch_done_queues();
        before = veskor::tick_count32();
        send_audio(audio_task);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::completion_ends)), sc::ends_idle_audio);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::rsp_busy)), 1u);
        audio_gate.signal();
        await_seen(1);
        after = veskor::tick_count32();
        // A message that was not the last would show in the trace.
        veskor::yield_to_peers(rdram);
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"audio done"}));
    // Start and end read from the OS clock while the task ran.
    const std::uint32_t started = read_u32(audio_start_time);
    EXPECT_LE(started - before, after - before);
    EXPECT_LE(started + read_u32(audio_duration) - before, after - before);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::completion_ends)), sc::ends_queued);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::audio_in_flight)), 0u);
    EXPECT_EQ(read_u8(RenderState::at(RenderState::rsp_busy)), 0u);
    EXPECT_EQ(tasks_run(), (std::vector<std::string>{"audio 7"}));
}

TEST_F(SchedulerTest, SecondAudioWhileOneIsInFlightIsDropped) {
    run([&] {
        watch_done_queues();
        send_audio(audio_task);
        plant_task(audio_task + 0x40, 2, 8);
        send_audio(audio_task + 0x40);
        EXPECT_EQ(read_u32(audio_waiting), 0u);
        audio_gate.signal();
        await_seen(1);
        veskor::yield_to_peers(rdram);
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"audio done"}));
    EXPECT_EQ(tasks_run(), (std::vector<std::string>{"audio 7"}));
}

TEST_F(SchedulerTest, CompletionWithNothingRunningOnlyClearsBusy) {
    run([&] {
        write_u8(RenderState::at(RenderState::rsp_busy), 1);
        write_u8(RenderState::at(RenderState::dl_pending), 1);
        write_u32(audio_start_time, 0x11111111u);
        write_u32(audio_duration, 0x22222222u);
        const auto state = read_bytes(gfx_start_time, 0x18);
        const auto render = read_bytes(RenderState::address, 0x70);
        veskor::post_message(rdram, static_cast<std::int32_t>(scheduler_queue), sp_done_message, 0);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::rsp_busy)), 0u);
        EXPECT_EQ(read_bytes(gfx_start_time, 0x18), state);
        auto expected_render = render;
        expected_render[RenderState::at(RenderState::rsp_busy) - RenderState::address] = 0;
        EXPECT_EQ(read_bytes(RenderState::address, 0x70), expected_render);
        EXPECT_EQ(held(gfx_done_queue), 0u);
        EXPECT_EQ(held(audio_done_queue), 0u);
        EXPECT_EQ(read_u32(audio_start_time), 0x11111111u) << "no clock read";
        EXPECT_EQ(read_u32(audio_duration), 0x22222222u);
    });
    EXPECT_TRUE(tasks_run().empty());
}

TEST_F(SchedulerTest, UnknownKindsAreIgnored) {
    run([&] {
        constexpr std::uint32_t message = 0x80500200u;
        write_u8(message, 3);
        write_u32(message + 4, gfx_a);
        const auto render = read_bytes(RenderState::address, 0x70);
        veskor::post_message(rdram, static_cast<std::int32_t>(scheduler_queue), message, 0);
        EXPECT_EQ(read_bytes(RenderState::address, 0x70), render);
        EXPECT_EQ(read_u32(gfx_waiting), 0u);
    });
    EXPECT_TRUE(tasks_run().empty());
}

struct DpCase {
    const char* name;
    std::uint8_t wanted;
    std::size_t posted;
};
void PrintTo(const DpCase& c, std::ostream* os) { *os << c.name; }

class SchedulerDpEvent : public SchedulerTest, public ::testing::WithParamInterface<DpCase> {};

TEST_P(SchedulerDpEvent, StoresBothDurationsAndPostsOnlyWhenWanted) {
    constexpr std::uint32_t start = 0x40000000u, mark = 0x50000000u;
    std::uint32_t before = 0, after = 0;
    run([&] {
        write_u8(RenderState::at(RenderState::display_done_pending), GetParam().wanted);
        write_u8(RenderState::at(RenderState::dl_pending), 1);
        write_u32(gfx_start_time, start);
        write_u32(frame_mark, mark);
        before = veskor::tick_count32();
        // The DP thread is above the driver: it handles the event before
        // the send returns.
        veskor::post_message(rdram, static_cast<std::int32_t>(dp_queue), 0, 0);
        after = veskor::tick_count32();
        EXPECT_EQ(held(dp_done_queue), GetParam().posted);
    });
    EXPECT_EQ(read_u8(RenderState::at(RenderState::dl_pending)), 0u);
    const std::uint32_t at = read_u32(gfx_duration) + start;
    EXPECT_LE(at - before, after - before) << "duration measured from the start word to the event";
    EXPECT_LE(read_u32(dp_since_frame_mark) + mark - before, after - before) << "ticks since the frame mark";
}

INSTANTIATE_TEST_SUITE_P(Wanted, SchedulerDpEvent,
                         ::testing::Values(DpCase{"clear", 0, 0}, DpCase{"set", 1, 1}),
                         [](const ::testing::TestParamInfo<DpCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, GraphicsDurationStaysUnknownUntilTheFirstDpEvent) {
    std::uint32_t before = 0, after = 0;
    run([&] {
        watch(5, dp_done_queue, "dp done");
        write_u8(RenderState::at(RenderState::display_done_pending), 1);
        hold_gfx();
        before = veskor::tick_count32();
        send_gfx(frame_gfx_message, gfx_a);
        EXPECT_EQ(read_u32(gfx_running), gfx_a);
        EXPECT_EQ(read_u32(gfx_duration), 0xFFFFFFFFu) << "started, no DP event yet";
        const std::uint32_t started = read_u32(gfx_start_time);
        EXPECT_LE(started - before, veskor::tick_count32() - before);
        screen_gate.signal();
        await_seen(1);
        after = veskor::tick_count32();
        const std::uint32_t at = read_u32(gfx_duration) + started;
        EXPECT_NE(read_u32(gfx_duration), 0xFFFFFFFFu);
        EXPECT_LE(at - started, after - started);
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"dp done"}));
}

TEST_F(SchedulerTest, FullAudioDoneQueueDoesNotStallTheScheduler) {
    run([&] {
        watch(3, gfx_done_queue, "gfx done");
        // Nobody has taken the last audio-done message.
        veskor::post_message(rdram, static_cast<std::int32_t>(audio_done_queue), 0x77, 0);
        send_audio(audio_task);
        audio_gate.signal();
        // The next graphics task is handled at once or after the audio
        // completion; either way only a scheduler still running posts its done.
        send_gfx(frame_gfx_message, gfx_a);
        await_seen(1);
        EXPECT_EQ(held(audio_done_queue), 1u);
        EXPECT_EQ(read_u32(read_u32(audio_done_queue + veskor::os_mesg_queue::buffer_offset)), 0x77u);
        EXPECT_EQ(read_u8(RenderState::at(RenderState::audio_in_flight)), 0u);
    });
    EXPECT_EQ(trace, (std::vector<std::string>{"gfx done"}));
}

TEST_F(SchedulerTest, MicrocodeChoiceFillsBothWords) {
    set_args({0x80123450u, 0x80123460u});
    call(set_gfx_ucode);
    EXPECT_EQ(read_u32(gfx_ucode_text), 0x80123450u);
    EXPECT_EQ(read_u32(gfx_ucode_data), 0x80123460u);
}

}  // namespace
