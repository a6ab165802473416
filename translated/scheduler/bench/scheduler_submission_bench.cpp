// How much CPU one frame's graphics submission costs on its way through the
// scheduler thread and the Gfx Thread: from a stub frame routine's send of
// its scheduler message to the render context's send_dl. The process's CPU
// time over that span is reported as the iteration time (all threads count,
// since the work hops between them); the wall time is a counter beside it.
// The service threads start once per process: every run of the case is a
// child process of its own.
#include <benchmark/benchmark.h>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>

#include "aesk_testing/bench/in_child.h"
#include "aesk_testing/veskor/service_fakes.h"
#include "scheduler/scheduler.h"
#include "vantor/game_registry.h"
#include "vantor/os_routines.h"
#include "halden/rdram.h"
#include "halden/sections.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/events.h"
#include "veskor/os_task.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"
#include "veskor/timers.h"

using namespace translated::records;

namespace {

using mips::addr;
namespace sc = translated::scheduler;

constexpr std::uint32_t frame_entry = 0x80100000u;
constexpr std::uint32_t idle_entry = 0x80100010u;
constexpr std::uint32_t frame_record = 0x80200000u;
constexpr std::uint32_t idle_record = 0x80200200u;
constexpr std::uint32_t scheduler_record = scheduler_thread;

std::int64_t cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}
std::int64_t wall_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

moodycamel::LightweightSemaphore go;
moodycamel::LightweightSemaphore drawn;
std::atomic<bool> running{true};
std::atomic<std::int64_t> sent_cpu{0}, sent_wall{0}, drawn_cpu{0}, drawn_wall{0};

struct TimingContext : veskor::testing::IdleContext {
    void send_dl(const OSTask*) override {
        drawn_cpu = cpu_now();
        drawn_wall = wall_now();
        drawn.signal();
    }

    static void create(std::unique_ptr<veskor::renderer::RendererContext>& out, std::uint8_t*, veskor::HostWindowRef,
                       std::uint8_t) {
        out = std::make_unique<TimingContext>();
    }
};

// The frame code's part: one message to the scheduler per frame, then the
// wait for the frame's graphics-done.
void frame_stub(std::uint8_t* rdram, RegisterContext* ctx) {
    veskor::launch_thread(rdram, static_cast<std::int32_t>(scheduler_record));
    for (;;) {
        go.wait();
        if (!running) veskor::park_forever(rdram);
        sent_wall = wall_now();
        sent_cpu = cpu_now();
        mips::sb(rdram, addr(frame_gfx_message + SchedulerMessage::kind), SchedulerMessage::kind_gfx);
        mips::sw(rdram, addr(frame_gfx_message + SchedulerMessage::task), addr(gfx_task));
        ctx->r[mips::a0] = addr(scheduler_queue);
        ctx->r[mips::a1] = addr(frame_gfx_message);
        ctx->r[mips::a2] = 0;
        osSendMesg_vantor(rdram, ctx);
        ctx->r[mips::a0] = addr(gfx_done_queue);
        ctx->r[mips::a1] = 0;
        ctx->r[mips::a2] = 1;
        osRecvMesg_vantor(rdram, ctx);
    }
}

// Lets the service threads' events in while the frame waits.
void idle_stub(std::uint8_t* rdram, RegisterContext*) {
    veskor::launch_thread(rdram, static_cast<std::int32_t>(frame_record));
    veskor::park_forever(rdram);
}

void graphics_submission(aesk_bench::ChildCase& state) {
    std::uint8_t* rdram = vantor::reserve_rdram();
    vantor::GameRegistration game;
    game.game_id = "aesk.bench";
    vantor::add_game_entry(game);
    vantor::begin_game(game.game_id);
    vantor::bind_function_address(frame_entry, frame_stub);
    vantor::bind_function_address(idle_entry, idle_stub);
    vantor::bind_function_address(scheduler_thread_entry, sp_scheduler_thread);
    veskor::RendererCallbacks renderer;
    renderer.create_render_context = TimingContext::create;
    veskor::store_renderer_callbacks(renderer);
    veskor::start_thread_reaper();
    veskor::start_event_threads(rdram, {});

    // A graphics task of the shape the frame code fills.
    mips::sw(rdram, addr(gfx_task), 1);
    veskor::make_thread(rdram, static_cast<std::int32_t>(scheduler_record), 0, scheduler_thread_entry, 0, scheduler_thread_stack, 0x7A);
    veskor::make_thread(rdram, static_cast<std::int32_t>(frame_record), 1, frame_entry, 0, 0x80600000u, 10);
    veskor::make_thread(rdram, static_cast<std::int32_t>(idle_record), 2, idle_entry, 0, 0x805F0000u, 1);
    veskor::launch_thread(rdram, static_cast<std::int32_t>(idle_record));

    double cpu_total = 0, wall_total = 0;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        go.signal();
        drawn.wait();
        cpu_total += static_cast<double>(drawn_cpu - sent_cpu) * 1e-9;
        wall_total += static_cast<double>(drawn_wall - sent_wall) * 1e-9;
    }
    state.record(cpu_total);
    state.counters["wall_us"] = wall_total * 1e6 / static_cast<double>(state.iterations());

    running = false;
    go.signal();
    vantor::request_exit();
    veskor::signal_runtime_exit();
    veskor::join_service_threads();
    veskor::stop_timer_thread();
    veskor::stop_game_threads(std::chrono::seconds(10));
    veskor::join_thread_reaper();
    vantor::release_rdram(rdram);
}
void BM_GraphicsSubmission(benchmark::State& state) { aesk_bench::run_case_in_child(state, graphics_submission); }
BENCHMARK(BM_GraphicsSubmission)->UseManualTime()->Iterations(2000);

}  // namespace
