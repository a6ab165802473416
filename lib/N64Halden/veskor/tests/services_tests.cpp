// The service threads with a recording render context. Messages that service
// threads send are queued for delivery; the test thread, which runs no game
// thread, delivers them itself and reads the queue in RDRAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "hostos/clock.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "halden/games.h"
#include "halden/idle_after_quit.h"
#include "veskor/events.h"
#include "veskor/renderer_context.h"
#include "veskor/thread_shutdown.h"
#include "veskor/vi.h"

namespace veskor::testing {
namespace {

using namespace std::chrono_literals;
using namespace os_mesg_queue;

class ServiceThreads : public GameThreadTest {
protected:
    void SetUp() override {
        GameThreadTest::SetUp();
        RecordedContext::install();
    }

    // Messages now held by a queue, oldest first.

    static bool wait_for_log(std::size_t entries) {
        return aesk_testing::wait_until([entries] { return RecordedContext::snapshot().size() >= entries; });
    }

    std::int32_t plant_task(int index, std::uint32_t type, std::uint32_t data) {
        std::uint32_t address = 0x80400000u + 0x40u * index;
        write_words(address, {type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, data, 0, 0, 0});
        return static_cast<std::int32_t>(address);
    }

    void stop() {
        vantor::request_exit();
        signal_runtime_exit();
        join_service_threads();
    }
};

TEST_F(ServiceThreads, GraphicsTasksReportSpBeforeAndDpAfterTheirDisplayList) {
    std::int32_t queue = make_queue(0, 16);
    bind_event_queue(event_sp, queue, 0x5A);
    bind_event_queue(event_dp, queue, 0xD9);
    bind_event_queue(7, queue, 0x77);  // not an event: ignored
    start_event_threads(rdram, {});
    vantor::begin_game("any");
    dispatch_rsp_task(rdram, plant_task(0, 1, 111));
    dispatch_rsp_task(rdram, plant_task(1, 1, 222));
    ASSERT_TRUE(wait_for_log(3));
    stop();
    auto log = RecordedContext::snapshot();
    EXPECT_EQ(log, (std::vector<std::string>{"game started", "task 111", "task 222", "shutdown", "destroyed"}));
    EXPECT_EQ(held_messages(queue), (std::vector<std::uint32_t>{0x5A, 0xD9, 0x5A, 0xD9}));
}

// A game may hand each DP event from a thread of high priority on to a frame
// waiter of low priority through a one-message queue that it sends to
// without blocking. Two graphics tasks that the Gfx Thread finished before
// the game side ran must still reach that waiter as two messages.
TEST_F(ServiceThreads, TwoDpEventsFinishedTogetherBothReachALowPriorityWaiter) {
    const std::int32_t dp_queue = make_queue(0, 1);
    const std::int32_t done_queue = make_queue(1, 1);
    bind_event_queue(event_dp, dp_queue, 0xD9);
    moodycamel::LightweightSemaphore both_sent;
    const std::int32_t relay = make(1, 0x7A, [this, dp_queue, done_queue] {
        for (;;) {
            take_message(rdram, dp_queue, 0, 1);
            log("relay " + std::to_string(post_message(rdram, done_queue, 0, 0)));
        }
    });
    const std::int32_t frame = make(2, 10, [this, done_queue] {
        for (int seen = 1; seen <= 2; ++seen) {
            take_message(rdram, done_queue, 0, 1);
            log("frame " + std::to_string(seen));
        }
        finish();
    });
    const std::int32_t idle = make(3, 1, [this, relay, frame, &both_sent] {
        launch_thread(rdram, relay);
        launch_thread(rdram, frame);
        // Both DP events wait host-side before the game side delivers any.
        both_sent.wait();
        park_forever(rdram);
    });
    start(idle);
    start_event_threads(rdram, {});
    dispatch_rsp_task(rdram, plant_task(0, 1, 111));
    dispatch_rsp_task(rdram, plant_task(1, 1, 222));
    // Handled after both tasks, so after both DP events were sent.
    request_graphics_config_update();
    const bool both_handled = aesk_testing::wait_until([] {
        const std::vector<std::string> log = RecordedContext::snapshot();
        return std::any_of(log.begin(), log.end(), [](const std::string& line) { return line.rfind("update", 0) == 0; });
    });
    both_sent.signal();
    EXPECT_TRUE(both_handled);
    const bool finished_both = wait_finished(std::chrono::seconds(5));
    stop();
    ASSERT_TRUE(finished_both) << "the second DP event was lost";
    EXPECT_EQ(trace, (std::vector<std::string>{"relay 0", "frame 1", "relay 0", "frame 2"}));
}

TEST_F(ServiceThreads, UnansweredConfigurationUpdateKeepsTheOldOne) {
    RecordedContext::update_answers = {false, false, true, true};
    renderer::GraphicsConfig config;
    config.ds_option = 1;
    apply_graphics_config(config);
    start_event_threads(rdram, {});
    ASSERT_TRUE(wait_for_log(1));
    for (int ds : {2, 3, 4}) {
        config.ds_option = ds;
        apply_graphics_config(config);
        // One change at a time: the thread reads the live copy when it handles the request.
        ASSERT_TRUE(wait_for_log(static_cast<std::size_t>(ds)));
    }
    stop();
    auto log = RecordedContext::snapshot();
    // The first update, queued before the thread started, compares 1 with 1.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
              (std::vector<std::string>{"update 1->1", "update 1->2", "update 1->3", "update 3->4"}));
}

TEST_F(ServiceThreads, ActionsFromSeveralThreadsKeepTheOrderTheyWerePushedIn) {
    // Tasks come from a game thread and configuration changes from another
    // thread; here the two take turns, all before the Gfx Thread takes the
    // first action.
    vantor::begin_game("any");
    std::mutex turn_mutex;
    std::condition_variable turn_changed;
    int turn = 0;
    auto take_turns = [&](int parity, auto push) {
        for (int i = 0; i < 4; ++i) {
            std::unique_lock lock(turn_mutex);
            turn_changed.wait(lock, [&] { return turn % 2 == parity; });
            push(i);
            ++turn;
            turn_changed.notify_all();
        }
    };
    std::int32_t tasks[4];
    for (int i = 0; i < 4; ++i) tasks[i] = plant_task(i, 1, 100 + i);
    std::thread game([&] { take_turns(0, [&](int i) { dispatch_rsp_task(rdram, tasks[i]); }); });
    std::thread settings([&] { take_turns(1, [](int) { request_graphics_config_update(); }); });
    game.join();
    settings.join();
    start_event_threads(rdram, {});
    ASSERT_TRUE(wait_for_log(9));
    stop();
    std::vector<std::string> kinds;
    for (const std::string& line : RecordedContext::snapshot()) kinds.push_back(line.substr(0, line.find(' ', 5)));
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 9),
              (std::vector<std::string>{"game started", "task 100", "update", "task 101", "update", "task 102",
                                        "update", "task 103", "update"}));
}

// Installs a task runner that records each task's data pointer; the record
// starts empty.
const std::vector<std::uint32_t>& record_tasks_run() {
    static std::vector<std::uint32_t> ran;
    ran.clear();
    RspRoutines routines;
    routines.run_task = [](std::uint8_t*, const OSTask* task) {
        ran.push_back(task->data_ptr);
        return true;
    };
    store_rsp_routines(routines);
    return ran;
}

TEST_F(ServiceThreads, OtherTasksRunOnTheSpTaskThreadAndReportSp) {
    const std::vector<std::uint32_t>& ran = record_tasks_run();
    std::int32_t queue = make_queue(0, 8);
    bind_event_queue(event_sp, queue, 0x51);
    start_event_threads(rdram, {});
    dispatch_rsp_task(rdram, plant_task(0, 2, 7));
    EXPECT_TRUE(aesk_testing::wait_until([&] { return !held_messages(queue).empty(); }));
    stop();
    EXPECT_EQ(ran, (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(held_messages(queue), (std::vector<std::uint32_t>{0x51}));
}

// A task submitted once the threads were told to end is left in their queue;
// the next start's SP Task Thread never runs it (its record may be gone).
TEST_F(ServiceThreads, ATaskLeftWhenTheThreadsEndedIsNotRunByTheNextStart) {
    const std::vector<std::uint32_t>& ran = record_tasks_run();
    std::int32_t queue = make_queue(0, 8);
    bind_event_queue(event_sp, queue, 0x51);
    start_event_threads(rdram, {});
    stop();
    dispatch_rsp_task(rdram, plant_task(0, 2, 7));
    vantor::return_to_idle_after_quit();
    start_event_threads(rdram, {});
    dispatch_rsp_task(rdram, plant_task(1, 2, 8));
    EXPECT_TRUE(aesk_testing::wait_until([&] { return !held_messages(queue).empty(); }));
    stop();
    EXPECT_EQ(ran, (std::vector<std::uint32_t>{8}));
}

// A render context that keeps the origin of every screen it is shown, and
// marks each configuration change it is asked about.
struct ScreenOrigins : IdleContext {
    static inline std::mutex mutex;
    static constexpr std::uint32_t config_change = 0xFFFFFFFFu;
    static inline std::vector<std::uint32_t> seen;  // origins, and config_change for each change
    void update_screen() override {
        std::lock_guard lock(mutex);
        seen.push_back(current_vi_registers()->origin);
    }
    bool update_config(const renderer::GraphicsConfig&, const renderer::GraphicsConfig&) override {
        std::lock_guard lock(mutex);
        seen.push_back(config_change);
        return true;
    }
    static std::vector<std::uint32_t> snapshot() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// The VI ticks once more after the Gfx Thread has stopped: the screen update
// it queues shows the ended game's picture. A game that ends forgets it, so
// the next game's first screen is its own.
TEST_F(ServiceThreads, AScreenUpdateLeftByAnEndedGameIsNotShownByTheNext) {
    {
        std::lock_guard lock(ScreenOrigins::mutex);
        ScreenOrigins::seen.clear();
    }
    RendererCallbacks callbacks;
    callbacks.create_render_context = [](std::unique_ptr<renderer::RendererContext>& out, std::uint8_t*,
                                         HostWindowRef, std::uint8_t) { out = std::make_unique<ScreenOrigins>(); };
    store_renderer_callbacks(callbacks);
    ViRegisters ended_game{};
    ended_game.origin = 0x6B5500;
    push_gfx_action(ScreenUpdateAction{ended_game});
    ASSERT_TRUE(allow_game_threads_again()) << "the end of that game";

    start_event_threads(rdram, {});
    // The queue keeps its order: once the change is seen, anything queued
    // before it has been shown.
    request_graphics_config_update();
    ASSERT_TRUE(aesk_testing::wait_until([] {
        const std::vector<std::uint32_t> seen = ScreenOrigins::snapshot();
        return std::find(seen.begin(), seen.end(), ScreenOrigins::config_change) != seen.end();
    }));
    stop();
    const std::vector<std::uint32_t> seen = ScreenOrigins::snapshot();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0x6B5500u), 0) << "the ended game's screen was shown";
}

TEST_F(ServiceThreads, RejectedTaskIsFatal) {
    RspRoutines routines;
    routines.run_task = [](std::uint8_t*, const OSTask*) { return false; };
    store_rsp_routines(routines);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_event_threads(rdram, {});
            dispatch_rsp_task(rdram, plant_task(0, 2, 7));
            std::this_thread::sleep_for(10s);
        },
        ::testing::ExitedWithCode(1),
        "Failed to execute task type: 2\nExiting with exit status '1'\\. Function task_thread_func, at file "
        "lib\\\\N64Halden\\\\veskor\\\\src\\\\events:319\n");
}

struct StartupCase {
    std::int32_t result, api;
    const char* expected;
};
void PrintTo(const StartupCase& c, std::ostream* os) { *os << "result " << c.result << " api " << c.api; }

class RendererStartFailure : public ServiceThreads, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(RendererStartFailure, ShowsWhyAndEnds) {
    RecordedContext::is_valid = false;
    RecordedContext::result = GetParam().result;
    RecordedContext::api = GetParam().api;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_event_threads(rdram, {}), ::testing::ExitedWithCode(1), GetParam().expected);
}

// A renderer that stopped setting itself up because the program quits is no
// failure: nothing is shown, and start-up returns for the quit to go on.
TEST_F(ServiceThreads, ASetUpStoppedAtQuitIsNoFailure) {
    RecordedContext::is_valid = false;
    RecordedContext::result = renderer::setup_stopped_at_quit;
    RecordedContext::api = 2;
    ::testing::internal::CaptureStderr();
    start_event_threads(rdram, {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    stop();
}

INSTANTIATE_TEST_SUITE_P(
    Results, RendererStartFailure,
    ::testing::Values(
        StartupCase{3, 2,
                    "^An error has been encountered on startup: Unable to initialize Vulkan\\.\nPlease make sure your "
                    "GPU drivers and your OS are up to date\\.\nFailed to initialize the renderer\n$"},
        StartupCase{2, 1,
                    "^An error has been encountered on startup: D3D12 is not supported on this platform\\. Please "
                    "select a different graphics API\\.\nFailed to initialize the renderer\n$"},
        StartupCase{1, 0, "^An error has been encountered on startup: Failed to load dynamic libraries\\."},
        StartupCase{4, 2, "^An error has been encountered on startup: Unable to find compatible graphics device\\."},
        StartupCase{7, 2, "^Failed to initialize the renderer\n$"}));

}  // namespace
}  // namespace veskor::testing

namespace veskor::testing {
namespace {

// Before any game is chosen the VI shows the built-in mode, alternating
// between two framebuffers. Plain RDRAM here: the game-thread fixture chooses
// a game.
// When each tick came, on the clock of the time base.
constexpr int ticks_watched = 60;
std::array<std::uint64_t, ticks_watched> tick_times{};
std::atomic<int> vi_ticks{0};

// Each test starts with the VI at power-on and ends with the quit it asked
// for over, as the runtime leaves them for the next game.
class ViBeforeAGame : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        reset_vi_state();
        tick_times = {};
        vi_ticks.store(0);
    }
    void TearDown() override {
        store_events_callbacks({});
        reset_vi_state();
        vantor::return_to_idle_after_quit();
        RdramTest::TearDown();
    }
};

// Ticks are due at whole 60ths of a second after the time base (less than
// a microsecond early, as the VI thread rounds them). Against the measured
// tick times: ticks never come faster than the due times pass, and they
// come just after them; a host too busy to wake the thread in time may make
// it skip a due time, but a quarter of them would be a thread running slow.
TEST_F(ViBeforeAGame, ThreadTicksAtSixtyHertz) {
    EventsCallbacks events;
    events.after_vi_tick = [] {
        const int tick = vi_ticks.load();
        if (tick < ticks_watched) {
            tick_times[static_cast<std::size_t>(tick)] = hostos::perf_counter() - time_base();
        }
        vi_ticks.store(tick + 1);
    };
    store_events_callbacks(events);
    start_vi_thread(rdram);
    const bool watched = aesk_testing::wait_until([] { return vi_ticks.load() >= ticks_watched; });
    vantor::request_exit();
    join_vi_thread();
    ASSERT_TRUE(watched);

    // The due time a tick at `at` (ns after the time base) follows, and how
    // long after it the tick came.
    auto due = [](std::uint64_t at) { return (at + 1000) * 60 / 1'000'000'000; };
    auto late = [](std::uint64_t at) { return (at + 1000) * 60 % 1'000'000'000 / 60; };
    std::vector<std::uint64_t> lateness;
    for (std::uint64_t at : tick_times) {
        lateness.push_back(late(at));
    }
    const std::uint64_t due_times = due(tick_times.back()) - due(tick_times.front());
    EXPECT_LE(static_cast<std::uint64_t>(ticks_watched - 1), due_times + 2) << "faster than 60 Hz";
    EXPECT_GE(static_cast<std::uint64_t>(ticks_watched - 1), due_times * 3 / 4) << due_times << " due times passed";
    std::sort(lateness.begin(), lateness.end());
    // Sleeps end on whole milliseconds, so an idle host wakes the thread up
    // to a millisecond late; most ticks must be that close to their time.
    EXPECT_LT(lateness[lateness.size() / 2], 4'000'000u) << "ticks are not aligned to the due times";
}

TEST_F(ViBeforeAGame, BuiltInModeShowsTwoFramebuffers) {
    vi_tick(rdram);
    EXPECT_EQ(computed_vi_registers().width, 0x140u);
    EXPECT_EQ(computed_vi_registers().origin, 0x00700000u + 0x280u);
    EXPECT_EQ(computed_vi_registers().status, 0u) << "the built-in mode brings no control word";
    vi_tick(rdram);
    EXPECT_EQ(computed_vi_registers().origin, 0x00725800u + 0x280u);
}

// The next run of the VI starts again on the first built-in framebuffer,
// whichever the last one showed.
TEST_F(ViBeforeAGame, AResetStartsOnTheFirstBuiltInFramebuffer) {
    vi_tick(rdram);
    reset_vi_state();
    vi_tick(rdram);
    EXPECT_EQ(computed_vi_registers().origin, 0x00700000u + 0x280u);
}

}  // namespace
}  // namespace veskor::testing
