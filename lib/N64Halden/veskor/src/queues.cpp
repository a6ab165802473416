#include "veskor/queues.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <atomic>
#include <cstdio>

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

void deliver(std::uint8_t* rdram, const QueuedMessage& queued) {
    // A host message that does not fit is dropped: host threads never wait.
    if (queued.queue != wake_only_queue && !is_full(rdram, queued.queue)) {
        store_message(rdram, queued.queue, queued.message, queued.jam);
    }
}

std::int32_t send(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag, bool jam) {
    if (!on_game_side_thread()) {
        // Whether it fits is decided at delivery.
        external_message_queue().enqueue(QueuedMessage{queue, message, jam});
        return 0;
    }
    deliver_external_messages(rdram);
    bool sent = queue_send_core(rdram, queue, message, jam, flag == 1);
    check_preemption(rdram);
    return sent ? 0 : -1;
}

}  // namespace

void set_logged_queues(std::uint32_t first, std::uint32_t second) {
    logged_queues[0].store(first, std::memory_order_relaxed);
    logged_queues[1].store(second, std::memory_order_relaxed);
}

std::int32_t post_message(std::uint8_t* rdram, std::int32_t queue, std::uint32_t message, std::int32_t flag) {
    if (is_logged(queue)) {
        std::int32_t current = current_thread_record();
        std::fprintf(stderr, "[aesk] send to 0x%08X msg 0x%08X (%s thread %d)\n", static_cast<std::uint32_t>(queue),
                     message, on_game_side_thread() ? "game" : "external",
                     current != 0 ? os_thread::id(rdram, current) : -1);
    }
    return send(rdram, queue, message, flag, false);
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
    QueuedMessage queued;
    while (external_message_queue().try_dequeue(queued)) {
        deliver(rdram, queued);
    }
}

void await_external_message(std::uint8_t* rdram) {
    QueuedMessage queued;
    external_message_queue().wait_dequeue(queued);
    leave_if_stopping();
    deliver(rdram, queued);
}

bool await_external_message_timed(std::uint8_t* rdram, std::uint32_t ms) {
    QueuedMessage queued;
    bool arrived = external_message_queue().wait_dequeue_timed(queued, std::chrono::milliseconds(ms));
    leave_if_stopping();
    if (arrived) {
        deliver(rdram, queued);
    }
    return arrived;
}

void drop_external_messages() {
    QueuedMessage queued;
    while (external_message_queue().try_dequeue(queued)) {
    }
}

void wake_external_message_waiter() {
    external_message_queue().enqueue(QueuedMessage{wake_only_queue, 0, false});
}

}  // namespace veskor
