#include "veskor/events.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "veskor/audio.h"
#include "veskor/errors.h"
#include "veskor/queues.h"
#include "veskor/threads.h"
#include "veskor/timers.h"
#include "halden/fatal.h"
#include "halden/games.h"
#include "halden/translated.h"
#include "service_pace.h"

namespace veskor {

namespace {

struct EventBinding {
    std::int32_t queue = 0;
    std::uint32_t message = 0;
};

std::mutex events_lock;
EventBinding sp_binding, si_binding, ai_binding, dp_binding;

EventBinding* binding_for(std::uint32_t event) {
    switch (event) {
        case event_sp: return &sp_binding;
        case event_si: return &si_binding;
        case event_ai: return &ai_binding;
        case event_dp: return &dp_binding;
        default: return nullptr;
    }
}

// Graphics tasks come from game threads, screen updates from the VI Thread
// and configuration changes from the main thread; the Gfx Thread must see
// them in the one order they were pushed, which a queue that orders only per
// producer does not give.
class GfxActionQueue {
public:
    void enqueue(GfxAction action) {
        {
            std::lock_guard lock(mutex_);
            actions_.push_back(std::move(action));
        }
        ready_.notify_one();
    }

    bool wait_dequeue_timed(GfxAction& out, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, timeout, [this] { return !actions_.empty(); })) return false;
        out = std::move(actions_.front());
        actions_.pop_front();
        return true;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        actions_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<GfxAction> actions_;
};

GfxActionQueue gfx_action_queue;
moodycamel::BlockingConcurrentQueue<const OSTask*> sp_task_queue;

std::mutex live_config_mutex;
renderer::GraphicsConfig live_config;

std::atomic<std::int32_t> setup_result{0};
std::atomic<std::int32_t> chosen_api{0};
std::atomic<std::int32_t> display_refresh_rate{0};

moodycamel::LightweightSemaphore runtime_exit_semaphore;

std::thread gfx_thread;
std::thread sp_task_thread;
std::uint8_t* service_rdram = nullptr;

const char* const drivers_suffix = "\nPlease make sure your GPU drivers and your OS are up to date.";

std::string startup_error_text(std::int32_t result, std::int32_t api) {
    std::string name = api_display_name(api);
    switch (result) {
        case 1: return "Failed to load dynamic libraries. Make sure the DLLs are next to the vantor executable.";
        case 2: return name + " is not supported on this platform. Please select a different graphics API.";
        case 3: return "Unable to initialize " + name + "." + drivers_suffix;
        case 4: return std::string("Unable to find compatible graphics device.") + drivers_suffix;
        default: return {};
    }
}

void show_startup_error(const std::string& text) {
    show_error_message(("An error has been encountered on startup: " + text).c_str());
}

void gfx_thread_body(std::uint8_t* rdram, moodycamel::LightweightSemaphore* ready, HostWindowRef window) {
    name_host_thread("Gfx Thread");
    check_host_thread_priority(1);
    renderer::GraphicsConfig current = read_graphics_config();
    std::unique_ptr<renderer::RendererContext> context;
    create_render_context(context, rdram, window, current.developer_mode ? 1 : 0);
    chosen_api.store(context->chosen_api());
    if (!context->valid()) {
        setup_result.store(context->setup_result());
        ready->signal();
        context.reset();
        return;
    }
    if (events_callbacks().after_renderer_ready != nullptr) {
        events_callbacks().after_renderer_ready();
    }
    call_rsp_init();
    ready->signal();

    bool game_started_sent = false;
    while (!vantor::exit_requested()) {
        GfxAction action;
        if (!gfx_action_queue.wait_dequeue_timed(action, idle_service_period(std::chrono::milliseconds(1)))) {
            continue;
        }
        if (std::holds_alternative<UpdateConfigAction>(action)) {
            renderer::GraphicsConfig next = read_graphics_config();
            if (context->update_config(current, next)) {
                current = next;
            }
        } else if (auto* screen = std::get_if<ScreenUpdateAction>(&action)) {
            *current_vi_registers() = screen->registers;
            context->update_screen();
            display_refresh_rate.store(context->display_refresh_rate());
        } else if (auto* task = std::get_if<SpTaskAction>(&action)) {
            if (vantor::game_has_started() && !game_started_sent) {
                context->on_game_started();
                game_started_sent = true;
            }
            // The game learns of SP completion before its display list is
            // processed, and of DP completion after.
            send_event(rdram, event_sp);
            context->send_dl(&task->task);
            send_event(rdram, event_dp);
        }
    }
    runtime_exit_semaphore.wait();
    context->shutdown();
    context.reset();
}

void task_thread_func(std::uint8_t* rdram, moodycamel::LightweightSemaphore* ready) {
    name_host_thread("SP Task Thread");
    check_host_thread_priority(1);
    ready->signal();
    for (;;) {
        const OSTask* task = nullptr;
        sp_task_queue.wait_dequeue(task);
        if (task == nullptr) {
            return;
        }
        if (!call_rsp_run_task(rdram, task)) {
            std::fprintf(stderr, "Failed to execute task type: %u\n", task->type);
            error_exit("lib\\N64Halden\\veskor\\src\\events", 319, "task_thread_func", 1);
        }
        send_event(rdram, event_sp);
    }
}

}  // namespace

std::mutex& events_mutex() {
    return events_lock;
}

void start_game_side(std::uint8_t* rdram, HostWindowRef window) {
    mark_game_side_thread();
    start_event_threads(rdram, window);
    launch_timer_thread(rdram);
    default_audio_rate_48k();
    start_thread_reaper();
}

void start_event_threads(std::uint8_t* rdram, HostWindowRef window) {
    service_rdram = rdram;
    moodycamel::LightweightSemaphore gfx_ready, sp_ready;
    // A task a game submitted after the last SP Task Thread was told to end
    // names a record of that game's memory, which may be gone: it is never
    // run.
    const OSTask* left_over = nullptr;
    while (sp_task_queue.try_dequeue(left_over)) {
    }
    gfx_thread = std::thread(gfx_thread_body, rdram, &gfx_ready, window);
    sp_task_thread = std::thread(task_thread_func, rdram, &sp_ready);
    gfx_ready.wait();
    sp_ready.wait();
    std::int32_t result = setup_result.load();
    if (result == 0) {
        start_vi_thread(rdram);
        start_ai_thread(rdram);
        return;
    }
    if (result == renderer::setup_stopped_at_quit) {
        // The quit goes on; with no renderer there is no screen to update.
        return;
    }
    // The Gfx Thread ends once its set-up failed; joined here, the process
    // does not end with a finished thread nobody joined.
    gfx_thread.join();
    std::string text = startup_error_text(result, chosen_api.load());
    if (!text.empty()) {
        show_startup_error(text);
    }
    std::fputs("Failed to initialize the renderer\n", stderr);
    // The player has been told what went wrong; a source position would tell
    // them nothing more.
    vantor::fatal_end(1);
}

void join_service_threads() {
    if (gfx_thread.joinable()) gfx_thread.join();
    join_vi_thread();
    join_ai_thread();
    if (sp_task_thread.joinable()) {
        sp_task_queue.enqueue(nullptr);
        sp_task_thread.join();
    }
}

void dispatch_rsp_task(std::uint8_t* rdram, std::int32_t task) {
    auto* record = reinterpret_cast<const OSTask*>(mips::host_address(rdram, task));
    if (record->type == 1) {
        gfx_action_queue.enqueue(SpTaskAction{*record});
    } else {
        sp_task_queue.enqueue(record);
    }
}

void bind_event_queue(std::uint32_t event, std::int32_t queue, std::uint32_t message) {
    std::lock_guard lock(events_lock);
    if (EventBinding* b = binding_for(event)) {
        *b = {queue, message};
    }
}

void forget_game_events() {
    {
        std::lock_guard lock(events_lock);
        sp_binding = si_binding = ai_binding = dp_binding = EventBinding{};
    }
    gfx_action_queue.clear();
    const OSTask* task = nullptr;
    while (sp_task_queue.try_dequeue(task)) {
    }
    while (runtime_exit_semaphore.tryWait()) {
    }
}

bool send_event(std::uint8_t* rdram, std::uint32_t event) {
    std::lock_guard lock(events_lock);
    EventBinding* b = binding_for(event);
    if (b == nullptr || b->queue == 0) {
        return false;
    }
    if (event == event_dp) {
        // A game may hand each DP event on to its frame code through a
        // one-message queue that it sends to without blocking, counting on
        // the RDP to take longer than the frame code takes to answer: a
        // second DP event before that answer would be lost, and the frame
        // that waits for it would wait for ever.
        post_completion(rdram, b->queue, b->message);
    } else {
        post_message(rdram, b->queue, b->message, 0);
    }
    return true;
}

bool event_message_waiting(std::uint32_t event) {
    std::lock_guard lock(events_lock);
    const EventBinding* b = binding_for(event);
    return b != nullptr && b->queue != 0 && host_message_waiting(b->queue);
}

void post_si_event(std::uint8_t* rdram) {
    // Bindings change only on game threads, one of which runs at a time, and
    // the send may switch threads: no lock here.
    if (si_binding.queue != 0) {
        post_message(rdram, si_binding.queue, si_binding.message, 0);
    }
}

renderer::GraphicsConfig read_graphics_config() {
    std::lock_guard lock(live_config_mutex);
    return live_config;
}

void apply_graphics_config(const renderer::GraphicsConfig& config) {
    std::lock_guard lock(live_config_mutex);
    live_config = config;
    request_graphics_config_update();
}

void request_graphics_config_update() {
    gfx_action_queue.enqueue(UpdateConfigAction{});
}

std::int32_t get_display_refresh_rate() {
    return display_refresh_rate.load();
}

void push_gfx_action(GfxAction action) {
    gfx_action_queue.enqueue(std::move(action));
}

void signal_runtime_exit() {
    runtime_exit_semaphore.signal();
}

}  // namespace veskor
