#include "veskor/threads.h"
#include "veskor/thread_shutdown.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "hostos/thread.h"
#include "halden/context.h"
#include "halden/games.h"
#include "record_field.h"
#include "halden/translated.h"
#include "veskor/callbacks.h"
#include "veskor/audio.h"
#include "veskor/errors.h"
#include "veskor/events.h"
#include "veskor/input.h"
#include "veskor/queues.h"
#include "veskor/scheduling.h"
#include "service_pace.h"

namespace veskor {

// A game thread parks at once when it hands the processor over. Game
// threads run one at a time, so the partner a spinning thread waits for is
// the very thread it has just woken: on one core the spin only delays it,
// and measured on two cores and unpinned, spins of 100 to 10000 turns
// lost to parking at once as well (the threads bench compares the hand-over
// with a bare semaphore ping-pong in the same run).
inline constexpr int run_semaphore_spins = 0;

struct UltraThreadContext {
    std::thread host;
    moodycamel::LightweightSemaphore run{0, run_semaphore_spins};
    moodycamel::LightweightSemaphore ready{0, run_semaphore_spins};
    // Set by the destroyer before it wakes the thread, so the woken thread
    // learns its fate without reading RDRAM while another game thread runs.
    std::atomic<bool> destroyed{false};
    // Signalled once the thread's frames have unwound, however it came to
    // end, for a destroyer waiting to go on.
    moodycamel::LightweightSemaphore unwound{0, run_semaphore_spins};
    // The host thread's name, for a report of threads that would not stop;
    // under the live list's mutex.
    std::string name;
};

namespace {

thread_local std::int32_t current_thread = 0;
thread_local UltraThreadContext* current_context = nullptr;
thread_local bool game_side = false;

// Host-side objects that threads may still use while the process ends are
// never destroyed.
moodycamel::BlockingConcurrentQueue<UltraThreadContext*>& finished_thread_queue() {
    static auto* queue = new moodycamel::BlockingConcurrentQueue<UltraThreadContext*>();
    return *queue;
}

std::thread* reaper_thread = nullptr;
std::atomic<bool> reaper_stop{false};

// Every game host thread that has not yet ended, so the shutdown path can
// reach threads whose records it must not read.
struct LiveThreads {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<UltraThreadContext*> contexts;
};

LiveThreads& live_threads() {
    static auto* live = new LiveThreads();
    return *live;
}

std::atomic<bool> stopping{false};

// Wakers between reading a thread's context out of its record and the end
// of their signal. The reaper, once the thread has ended and so its record
// no longer names the context, waits for a moment with none in flight
// before it frees the context: a late wake of a thread that was already
// woken and has ended then either finished before the free or finds the
// record cleared. A counter rather than a lock: a waker never waits, nor is
// its signal held up by another's.
std::atomic<std::uint32_t> wakes_in_flight{0};

void game_thread_body(std::uint8_t* rdram, std::int32_t thread, std::uint32_t entry, std::uint32_t arg,
                      UltraThreadContext* context) {
    current_thread = thread;
    current_context = context;
    game_side = true;
    const std::string name = make_game_thread_name(os_thread::host_record(rdram, thread));
    name_host_thread(name);
    {
        std::lock_guard lock(live_threads().mutex);
        context->name = name;
    }
    context->ready.signal();

    bool resumed = false;
    try {
        block_until_resumed(rdram, context);
        resumed = true;
        if (os_thread::context(rdram, thread) == context) {
            vantor::call_thread_entry(rdram, entry, os_thread::initial_stack(rdram, thread), arg);
        }
    } catch (const thread_terminated&) {
    }
    context->unwound.signal();

    // Only a thread that is still the running one may touch RDRAM here: one
    // destroyed by another thread, or stopped at shutdown, hands over nothing.
    if (resumed && !context->destroyed.load() && !stopping.load() &&
        os_thread::context(rdram, thread) == context) {
        os_thread::set_context(rdram, thread, nullptr);
        if (thread_list_is_empty(rdram, os_thread::run_queue)) {
            no_threads_left();
        }
        wake_thread(rdram, thread_list_pop(rdram, os_thread::run_queue));
    }

    for (ThreadSlot& slot : thread_registry().slots) {
        UltraThreadContext* expected = context;
        if (slot.owner.load() == context && slot.owner.compare_exchange_strong(expected, nullptr)) {
            slot.record.exchange(nullptr);
        }
    }
    // The reaper joins before it frees, so the context outlives this thread's
    // last steps. Queued before the thread leaves the live list, so whoever
    // waits for the live list to empty finds every ended thread to join.
    finished_thread_queue().enqueue(context);
    LiveThreads& live = live_threads();
    std::lock_guard lock(live.mutex);
    std::erase(live.contexts, context);
    live.ended.notify_all();
}

void reap(UltraThreadContext* context) {
    if (context->host.joinable()) {
        context->host.join();
    }
    // Orders the record's clearing, seen through the join, before the count
    // is read; a waker's count comes before its read of the record.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (wakes_in_flight.load(std::memory_order_seq_cst) != 0) {
        std::this_thread::yield();
    }
    delete context;
}

void finished_thread_reaper() {
    while (!reaper_stop.load() && !vantor::exit_requested()) {
        UltraThreadContext* context = nullptr;
        if (finished_thread_queue().wait_dequeue_timed(context, idle_service_period(std::chrono::milliseconds(10)))) {
            reap(context);
        }
    }
}

}  // namespace

namespace os_thread {

std::int32_t next(std::uint8_t* rdram, std::int32_t thread) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, record_field(thread, next_offset)));
}
void set_next(std::uint8_t* rdram, std::int32_t thread, std::int32_t value) {
    mips::store_u32(rdram, record_field(thread, next_offset), static_cast<std::uint32_t>(value));
}
std::int32_t priority(std::uint8_t* rdram, std::int32_t thread) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, record_field(thread, priority_offset)));
}
void set_priority(std::uint8_t* rdram, std::int32_t thread, std::int32_t value) {
    store_shared_record_word(rdram, thread, priority_offset, static_cast<std::uint32_t>(value));
}
std::int32_t queue(std::uint8_t* rdram, std::int32_t thread) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, record_field(thread, queue_offset)));
}
void set_queue(std::uint8_t* rdram, std::int32_t thread, std::int32_t value) {
    mips::store_u32(rdram, record_field(thread, queue_offset), static_cast<std::uint32_t>(value));
}
std::uint16_t state(std::uint8_t* rdram, std::int32_t thread) {
    return mips::load_u16(rdram, record_field(thread, state_offset));
}
void set_state(std::uint8_t* rdram, std::int32_t thread, std::uint16_t value) {
    store_shared_record_half(rdram, thread, state_offset, value);
}
std::int32_t id(std::uint8_t* rdram, std::int32_t thread) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, record_field(thread, id_offset)));
}
UltraThreadContext* context(std::uint8_t* rdram, std::int32_t thread) {
    UltraThreadContext* value;
    std::memcpy(&value, mips::host_address(rdram, record_field(thread, context_offset)), sizeof(value));
    return value;
}
void set_context(std::uint8_t* rdram, std::int32_t thread, UltraThreadContext* value) {
    std::memcpy(mips::host_address(rdram, record_field(thread, context_offset)), &value, sizeof(value));
}
std::uint32_t initial_stack(std::uint8_t* rdram, std::int32_t thread) {
    return mips::load_u32(rdram, record_field(thread, initial_stack_offset));
}
OSThread* host_record(std::uint8_t* rdram, std::int32_t thread) {
    return reinterpret_cast<OSThread*>(mips::host_address(rdram, record_field(thread, 0)));
}

std::int32_t priority(const OSThread* record) {
    return shared_record_word(record, priority_offset);
}
std::uint16_t state(const OSThread* record) {
    return shared_record_half(record, state_offset);
}
std::int32_t id(const OSThread* record) {
    return shared_record_word(record, id_offset);
}

}  // namespace os_thread

ThreadRegistry& thread_registry() {
    static auto* registry = new ThreadRegistry();
    return *registry;
}

void make_thread(std::uint8_t* rdram, std::int32_t thread, std::int32_t id, std::uint32_t entry, std::uint32_t arg,
                 std::uint32_t sp, std::int32_t priority) {
    using namespace os_thread;
    OSThread* record = host_record(rdram, thread);
    auto* context = new UltraThreadContext();

    ThreadRegistry& registry = thread_registry();
    int slot = find_thread_slot(record);
    if (slot < 0) {
        std::uint32_t count = registry.count.load();
        if (count < thread_registry_size) {
            ThreadSlot& fresh = registry.slots[count];
            fresh.record.exchange(record);
            fresh.address.exchange(thread);
            fresh.entry.exchange(entry);
            registry.count.exchange(count + 1);
            slot = static_cast<int>(count);
        }
    }
    if (slot >= 0) {
        registry.slots[static_cast<std::size_t>(slot)].owner.exchange(context);
    }

    set_next(rdram, thread, 0);
    set_queue(rdram, thread, 0);
    set_priority(rdram, thread, priority);
    store_shared_record_word(rdram, thread, id_offset, static_cast<std::uint32_t>(id));
    set_state(rdram, thread, state_stopped);
    mips::store_u32(rdram, record_field(thread, initial_stack_offset), sp - 16);
    set_context(rdram, thread, context);

    LiveThreads& live = live_threads();
    {
        std::lock_guard lock(live.mutex);
        live.contexts.push_back(context);
    }
    try {
        context->host = std::thread(game_thread_body, rdram, thread, entry, arg, context);
    } catch (const std::system_error&) {
        {
            std::lock_guard lock(live.mutex);
            std::erase(live.contexts, context);
        }
        set_context(rdram, thread, nullptr);
        if (slot >= 0) {
            registry.slots[static_cast<std::size_t>(slot)].owner.exchange(nullptr);
        }
        delete context;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "game thread creation failed");
    }
    context->ready.wait();
}

void launch_thread(std::uint8_t* rdram, std::int32_t thread) {
    if (current_thread != 0) {
        schedule_thread(rdram, thread);
        check_preemption(rdram);
        return;
    }
    // The first game thread is started from the Game Start Thread, which runs
    // none: it runs at once, without passing through the run queue.
    os_thread::set_state(rdram, thread, os_thread::state_started);
    wake_thread(rdram, thread);
}

void halt_thread(std::uint8_t* rdram, std::int32_t thread) {
    using namespace os_thread;
    if (thread == 0 || thread == current_thread) {
        switch_to_next_thread(rdram);
        return;
    }
    if (state(rdram, thread) != state_stopped && queue(rdram, thread) != 0) {
        thread_list_remove(rdram, queue(rdram, thread), thread);
    }
    set_queue(rdram, thread, 0);
    set_state(rdram, thread, state_stopped);
}

void kill_thread(std::uint8_t* rdram, std::int32_t thread) {
    using namespace os_thread;
    if (thread == 0) {
        thread = current_thread;
    }
    if (thread == 0) {
        return;
    }
    if (thread == current_thread) {
        throw thread_terminated();
    }
    if (state(rdram, thread) != state_stopped) {
        thread_list_remove(rdram, queue(rdram, thread), thread);
    }
    // Counted as a waker from the read of the context to the end of the
    // wait below, so the reaper frees the context only after both.
    wakes_in_flight.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (UltraThreadContext* context = os_thread::context(rdram, thread)) {
        set_context(rdram, thread, nullptr);
        context->destroyed.store(true);
        context->run.signal();
        // The victim's frames unwind on its own host thread and read its
        // stack in RDRAM as they go (each restores ra from its slot). The
        // game may hand that stack to a thread it makes next, as the job
        // list does, so the destroyer goes on only once they are done: on
        // the console a destroyed thread never touches its stack again. A
        // game thread destroys only parked threads, which wake at once; a
        // host thread outside the game may destroy the running one, which
        // unwinds only at its next wait, so that destroyer does not wait.
        if (current_thread != 0) {
            context->unwound.wait();
        }
    }
    wakes_in_flight.fetch_sub(1, std::memory_order_release);
}

void block_until_resumed(std::uint8_t* rdram, UltraThreadContext* context) {
    context->run.wait();
    if (context->destroyed.load() || stopping.load()) {
        throw thread_terminated();
    }
    if (os_thread::context(rdram, current_thread) != context) {
        throw thread_terminated();
    }
}

void wake_thread(std::uint8_t* rdram, std::int32_t thread) {
    wakes_in_flight.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (UltraThreadContext* context = os_thread::context(rdram, thread)) {
        context->run.signal();
    }
    wakes_in_flight.fetch_sub(1, std::memory_order_release);
}

std::int32_t current_thread_record() { return current_thread; }
std::thread::native_handle_type host_thread_handle(UltraThreadContext* context) {
    return context->host.native_handle();
}

UltraThreadContext* current_thread_context() { return current_context; }

void mark_game_side_thread() { game_side = true; }
bool on_game_side_thread() { return game_side; }

int find_thread_slot(const OSThread* record) {
    ThreadRegistry& registry = thread_registry();
    std::uint32_t count = registry.count.load();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (registry.slots[i].record.load() == record) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void set_current_wait(std::uint8_t* rdram, std::int32_t queue, std::int32_t kind) {
    int slot = find_thread_slot(os_thread::host_record(rdram, current_thread));
    if (slot < 0) {
        return;
    }
    ThreadSlot& entry = thread_registry().slots[static_cast<std::size_t>(slot)];
    entry.wait_queue.exchange(queue);
    entry.wait_kind.exchange(kind);
}

std::string make_game_thread_name(const OSThread* record) {
    if (auto* name_for_thread = thread_callbacks().name_for_thread) {
        std::string name;
        name_for_thread(name, record);
        return name;
    }
    return "Game Thread " + std::to_string(os_thread::id(record));
}

void name_host_thread(std::string_view name) {
    hostos::set_current_thread_name(name);
}

void start_thread_reaper() {
    if (reaper_thread == nullptr) {
        reaper_stop.store(false);
        reaper_thread = new std::thread(finished_thread_reaper);
    }
}

void join_thread_reaper() {
    if (reaper_thread == nullptr) {
        return;
    }
    reaper_stop.store(true);
    reaper_thread->join();
    delete reaper_thread;
    reaper_thread = nullptr;
    // Whatever ended before the reaper left is freed here; those host threads
    // are past their last step, so joining them cannot hang.
    UltraThreadContext* context = nullptr;
    while (finished_thread_queue().try_dequeue(context)) {
        reap(context);
    }
}

void check_host_thread_priority(std::uint32_t level) {
    if (level > 4) {
        throw std::runtime_error("Invalid thread priority!");
    }
}

void no_threads_left() {
    std::fputs("No threads left to run!\n", stderr);
    error_exit(__FILE__, __LINE__, __func__, 1);
}

bool stop_game_threads(std::chrono::milliseconds timeout) {
    stopping.store(true);
    LiveThreads& live = live_threads();
    std::unique_lock lock(live.mutex);
    for (UltraThreadContext* context : live.contexts) {
        context->run.signal();
    }
    wake_external_message_waiter();
    return live.ended.wait_for(lock, timeout, [&] { return live.contexts.empty(); });
}

bool game_threads_stopping() { return stopping.load(); }

std::vector<std::string> live_game_thread_names() {
    LiveThreads& live = live_threads();
    std::lock_guard lock(live.mutex);
    std::vector<std::string> names;
    for (UltraThreadContext* context : live.contexts) {
        names.push_back(context->name);
    }
    return names;
}

bool allow_game_threads_again() {
    LiveThreads& live = live_threads();
    std::lock_guard lock(live.mutex);
    if (!live.contexts.empty()) {
        return false;
    }
    // Threads that were ready when the last game stopped are gone; a record
    // of the next game at the same address must not be taken for one.
    clear_run_queue();
    discard_external_messages();
    forget_game_events();
    reset_input_ports();
    forget_audio_buffers();
    stopping.store(false);
    return true;
}

void leave_if_stopping() {
    if (game_side && stopping.load()) {
        throw thread_terminated();
    }
}

}  // namespace veskor
