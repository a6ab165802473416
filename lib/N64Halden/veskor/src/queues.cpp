#include "veskor/queues.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "record_field.h"
#include "halden/translated.h"
#include "veskor/scheduling.h"
#include "veskor/threads.h"

namespace veskor {

using namespace os_mesg_queue;

namespace {

// Queue 0 is never a game queue: a message for it only wakes a waiter.
inline constexpr std::int32_t wake_only_queue = 0;

// Named once at start-up, read by every sender; 0 names none.
std::atomic<std::uint32_t> logged_queues[2] = {0, 0};

bool is_logged(std::int32_t queue) {
    const auto address = static_cast<std::uint32_t>(queue);
    if (address == 0) return false;
    for (const std::atomic<std::uint32_t>& logged : logged_queues) {
        if (logged.load(std::memory_order_relaxed) == address) return true;
    }
    return false;
}

moodycamel::BlockingConcurrentQueue<QueuedMessage>& external_message_queue() {
    static auto* queue = new moodycamel::BlockingConcurrentQueue<QueuedMessage>();
    return *queue;
}

// How many host messages for each queue wait in the host-side queue. Counted
// off as they are taken out, delivered or not, so a message taken by a
// thread that is being stopped does not stay counted.
std::mutex waiting_mutex;
std::unordered_map<std::int32_t, std::uint32_t> waiting_by_queue;

void count_waiting(std::int32_t queue) {
    std::lock_guard lock(waiting_mutex);
    ++waiting_by_queue[queue];
}

void count_taken(const QueuedMessage& queued) {
    std::lock_guard lock(waiting_mutex);
    const auto found = waiting_by_queue.find(queued.queue);
    if (found != waiting_by_queue.end() && --found->second == 0) waiting_by_queue.erase(found);
}

std::int32_t read(std::uint8_t* rdram, std::int32_t queue, std::int32_t offset) {
    return static_cast<std::int32_t>(mips::load_u32(rdram, record_field(queue, offset)));
}

void write(std::uint8_t* rdram, std::int32_t queue, std::int32_t offset, std::int32_t value) {
    mips::store_u32(rdram, record_field(queue, offset), static_cast<std::uint32_t>(value));
}

// Ring index arithmetic is signed 32-bit with wrapping sums.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool is_full(std::uint8_t* rdram, std::int32_t queue) {
    return read(rdram, queue, valid_offset) >= read(rdram, queue, capacity_offset);
}

// Stores into a queue that has room and readies its first receiver.
void store_message(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, bool jam) {
    std::int32_t capacity = read(rdram, queue, capacity_offset);
    std::int32_t first = read(rdram, queue, first_offset);
    std::int32_t valid = read(rdram, queue, valid_offset);
    std::int32_t slot;
    if (jam) {
        first = wrap_add(first, capacity - 1) % capacity;
        write(rdram, queue, first_offset, first);
        slot = first;
    } else {
        slot = wrap_add(first, valid) % capacity;
    }
    std::uint32_t buffer = static_cast<std::uint32_t>(read(rdram, queue, buffer_offset));
    mips::store_u32(rdram, mips::sx32(buffer + 4u * static_cast<std::uint32_t>(slot)), message);
    write(rdram, queue, valid_offset, valid + 1);
    std::int32_t receivers = queue;
    if (!thread_list_is_empty(rdram, receivers)) {
        schedule_thread(rdram, thread_list_pop(rdram, receivers));
    }
}

// Puts the running thread on a wait list of the queue and hands over. A
// game-side host thread that runs no game thread (the Game Start Thread) has
// no record to put on a list; it cannot wait and gets false.
bool wait_on(std::uint8_t* rdram, std::int32_t queue, std::int32_t list, std::int32_t kind) {
    if (current_thread_record() == 0) {
        return false;
    }
    set_current_wait(rdram, queue, kind);
    thread_list_insert(rdram, list, current_thread_record());
    switch_to_next_thread(rdram);
    set_current_wait(rdram, 0, wait_kind_none);
    return true;
}

// Completions that wait for their queue, oldest first, and the queues a
// completion reached since the game last went idle. Only the
// running game thread's host thread delivers, so these take no lock (like
// the queues in RDRAM); a game's end clears them once its threads are gone.
std::deque<QueuedMessage> held_completions;
std::unordered_set<std::int32_t> reached_since_idle;

// Beyond this many held completions the game has stopped taking them; the
// oldest then goes the plain way (dropped when its queue is full), so that
// a game that never takes them cannot grow the host's memory.
constexpr std::size_t held_completion_limit = 256;

bool holds_completion_for(std::int32_t queue) {
    for (const QueuedMessage& held : held_completions) {
        if (held.queue == queue) return true;
    }
    return false;
}

// On a host thread that runs no game thread, nothing of the game is half
// way through its answer to the last completion: only a full queue holds
// one back there.
bool completion_must_wait(std::uint8_t* rdram, std::int32_t queue) {
    return is_full(rdram, queue) || (current_thread_record() != 0 && reached_since_idle.count(queue) != 0);
}

// Stores one message taken out of waiting.
void store_delivered(std::uint8_t* rdram, const QueuedMessage& queued) {
    // A plain host message that does not fit is dropped: host threads never
    // wait.
    if (queued.queue == wake_only_queue || is_full(rdram, queued.queue)) {
        return;
    }
    store_message(rdram, queued.queue, queued.message, queued.jam);
    // Whether its receiver waited or is still busy with the last one, the
    // game answers this completion before it next goes idle.
    if (queued.completion) {
        reached_since_idle.insert(queued.queue);
    }
}

void deliver(std::uint8_t* rdram, const QueuedMessage& queued) {
    // Whatever follows a held completion to its queue keeps its place
    // behind it.
    const bool waits = queued.queue != wake_only_queue &&
                       (holds_completion_for(queued.queue) ||
                        (queued.completion && completion_must_wait(rdram, queued.queue)));
    if (!waits) {
        store_delivered(rdram, queued);
        return;
    }
    count_waiting(queued.queue);
    held_completions.push_back(queued);
    if (held_completions.size() > held_completion_limit) {
        const QueuedMessage oldest = held_completions.front();
        held_completions.pop_front();
        count_taken(oldest);
        store_delivered(rdram, oldest);
    }
}

// Delivers the held completions that may go now, in order, each queue's
// behind its first that still waits; true when one was delivered.
bool release_held_completions(std::uint8_t* rdram) {
    if (held_completions.empty()) return false;
    std::deque<QueuedMessage> still_held;
    std::unordered_set<std::int32_t> blocked;
    bool released = false;
    for (const QueuedMessage& held : held_completions) {
        if (blocked.count(held.queue) != 0 || (held.completion && completion_must_wait(rdram, held.queue))) {
            blocked.insert(held.queue);
            still_held.push_back(held);
            continue;
        }
        count_taken(held);
        store_delivered(rdram, held);
        released = true;
    }
    held_completions.swap(still_held);
    return released;
}

// The game waits for the hardware: whatever the last completions woke has
// run to a wait.
bool game_went_idle(std::uint8_t* rdram) {
    reached_since_idle.clear();
    return release_held_completions(rdram);
}

std::int32_t send(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag, bool jam,
                  bool completion = false) {
    if (!on_game_side_thread()) {
        // Whether it fits is decided at delivery.
        count_waiting(queue);
        external_message_queue().enqueue(QueuedMessage{queue, message, jam, completion});
        return 0;
    }
    deliver_external_messages(rdram);
    bool sent = queue_send_core(rdram, queue, message, jam, flag == 1);
    check_preemption(rdram);
    return sent ? 0 : -1;
}

void log_if_watched(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message) {
    if (!is_logged(queue)) return;
    std::int32_t current = current_thread_record();
    std::fprintf(stderr, "[aesk] send to 0x%08X msg 0x%08X (%s thread %d)\n", static_cast<std::uint32_t>(queue), message,
                 on_game_side_thread() ? "game" : "external", current != 0 ? os_thread::id(rdram, current) : -1);
}

}  // namespace

void set_logged_queues(std::uint32_t first, std::uint32_t second) {
    logged_queues[0].store(first, std::memory_order_relaxed);
    logged_queues[1].store(second, std::memory_order_relaxed);
}

std::int32_t post_message(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag) {
    log_if_watched(rdram, queue, message);
    return send(rdram, queue, message, flag, false);
}

std::int32_t post_completion(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message) {
    log_if_watched(rdram, queue, message);
    return send(rdram, queue, message, 0, false, true);
}

std::int32_t post_message_first(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag) {
    return send(rdram, queue, message, flag, true);
}

std::int32_t take_message(std::uint8_t* rdram, std::int32_t queue, std::int32_t out, std::int32_t flag) {
    deliver_external_messages(rdram);
    bool received = queue_recv_core(rdram, queue, out, flag == 1);
    check_preemption(rdram);
    return received ? 0 : -1;
}

bool queue_send_core(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, bool jam, bool block) {
    while (is_full(rdram, queue)) {
        if (!block || !wait_on(rdram, queue, wrap_add(queue, 4), wait_kind_send)) {
            return false;
        }
    }
    store_message(rdram, queue, message, jam);
    return true;
}

bool queue_recv_core(std::uint8_t* rdram, std::int32_t queue, std::int32_t out, bool block) {
    while (read(rdram, queue, valid_offset) == 0) {
        if (!block || !wait_on(rdram, queue, queue, wait_kind_receive)) {
            return false;
        }
    }
    std::int32_t first = read(rdram, queue, first_offset);
    if (out != 0) {
        std::uint32_t buffer = static_cast<std::uint32_t>(read(rdram, queue, buffer_offset));
        std::uint32_t message = mips::load_u32(rdram, mips::sx32(buffer + 4u * static_cast<std::uint32_t>(first)));
        mips::store_u32(rdram, mips::sx32(static_cast<std::uint32_t>(out)), message);
    }
    write(rdram, queue, first_offset, wrap_add(first, 1) % read(rdram, queue, capacity_offset));
    write(rdram, queue, valid_offset, read(rdram, queue, valid_offset) - 1);
    std::int32_t senders = wrap_add(queue, 4);
    if (!thread_list_is_empty(rdram, senders)) {
        schedule_thread(rdram, thread_list_pop(rdram, senders));
    }
    return true;
}

void deliver_external_messages(std::uint8_t* rdram) {
    leave_if_stopping();
    // A queue that drained takes its held completions before anything newer.
    release_held_completions(rdram);
    QueuedMessage queued;
    while (external_message_queue().try_dequeue(queued)) {
        count_taken(queued);
        deliver(rdram, queued);
    }
}

void await_external_message(std::uint8_t* rdram) {
    if (game_went_idle(rdram)) {
        leave_if_stopping();
        return;
    }
    QueuedMessage queued;
    external_message_queue().wait_dequeue(queued);
    count_taken(queued);
    leave_if_stopping();
    deliver(rdram, queued);
}

bool await_external_message_timed(std::uint8_t* rdram, std::uint32_t ms) {
    if (game_went_idle(rdram)) {
        leave_if_stopping();
        return true;
    }
    QueuedMessage queued;
    bool arrived = external_message_queue().wait_dequeue_timed(queued, std::chrono::milliseconds(ms));
    if (!arrived) {
        leave_if_stopping();
        return false;
    }
    count_taken(queued);
    leave_if_stopping();
    deliver(rdram, queued);
    return true;
}

void discard_external_messages() {
    QueuedMessage queued;
    while (external_message_queue().try_dequeue(queued)) {
        count_taken(queued);
    }
    for (const QueuedMessage& held : held_completions) {
        count_taken(held);
    }
    held_completions.clear();
    reached_since_idle.clear();
}

bool host_message_waiting(std::int32_t queue) {
    std::lock_guard lock(waiting_mutex);
    return waiting_by_queue.count(queue) != 0;
}

void wake_external_message_waiter() {
    external_message_queue().enqueue(QueuedMessage{wake_only_queue, 0, false});
}

}  // namespace veskor
