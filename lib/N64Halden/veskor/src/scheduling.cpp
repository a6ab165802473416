/*
 * Keeps game threads in singly linked lists, sorted by falling priority and chained through the
 * thread records, and decides when the running thread gives way. The run queue and the queues in
 * RDRAM share the same list code and differ only in where the head is held. A switch takes the
 * next thread off the run queue, wakes its host thread and parks the caller, so a caller that is
 * still ready must be queued before it switches.
 */
#include "veskor/scheduling.h"

#include "halden/translated.h"
#include "veskor/queues.h"
#include "veskor/threads.h"

namespace veskor {

using namespace os_thread;

namespace {

// Touched only by the running game thread; hand-overs order the accesses.
std::int32_t run_queue_head = 0;

std::int32_t read_head(std::uint8_t* rdram, std::int32_t list) {
    if (list == run_queue) {
        return run_queue_head;
    }
    return static_cast<std::int32_t>(mips::load_u32(rdram, mips::sx32(static_cast<std::uint32_t>(list))));
}

void write_head(std::uint8_t* rdram, std::int32_t list, std::int32_t thread) {
    if (list == run_queue) {
        run_queue_head = thread;
    } else {
        mips::store_u32(rdram, mips::sx32(static_cast<std::uint32_t>(list)), static_cast<std::uint32_t>(thread));
    }
}

// Points the link before an entry (the head word when prev is 0) at thread.
void relink(std::uint8_t* rdram, std::int32_t list, std::int32_t prev, std::int32_t thread) {
    if (prev == 0) {
        write_head(rdram, list, thread);
    } else {
        set_next(rdram, prev, thread);
    }
}

// Puts the caller back on the run queue, ahead of its equals, and runs thread.
void requeue_current_and_switch(std::uint8_t* rdram, std::int32_t thread) {
    std::int32_t current = current_thread_record();
    // Queued before the switch, since the woken thread may look for its successor at once and must
    // find the caller there.
    thread_list_insert(rdram, run_queue, current);
    set_state(rdram, current, state_started);
    switch_to_thread(rdram, thread);
}

}  // namespace

// Drops only the head; old records keep their links, which an insert overwrites.
void clear_run_queue() { run_queue_head = 0; }

// Stops at the first entry that does not outrank the thread, so a newcomer goes ahead of its
// equals: 8 put into 10, 8, 5 lands right after the 10.
void thread_list_insert(std::uint8_t* rdram, std::int32_t list, std::int32_t thread) {
    std::int32_t rank = priority(rdram, thread);
    std::int32_t prev = 0;
    std::int32_t entry = read_head(rdram, list);
    while (entry != 0 && priority(rdram, entry) > rank) {
        prev = entry;
        entry = next(rdram, entry);
    }
    set_next(rdram, thread, entry);
    relink(rdram, list, prev, thread);
    set_queue(rdram, thread, list);
}

// The list must not be empty, as the head's record is read unchecked; callers test first.
std::int32_t thread_list_pop(std::uint8_t* rdram, std::int32_t list) {
    std::int32_t head = read_head(rdram, list);
    write_head(rdram, list, next(rdram, head));
    set_queue(rdram, head, 0);
    return head;
}

// Leaves the record's queue field as it was, for the caller to clear or for a reinsert to set.
bool thread_list_remove(std::uint8_t* rdram, std::int32_t list, std::int32_t thread) {
    if (list == 0) {
        return false;
    }
    std::int32_t prev = 0;
    for (std::int32_t entry = read_head(rdram, list); entry != 0; entry = next(rdram, entry)) {
        if (entry == thread) {
            relink(rdram, list, prev, next(rdram, entry));
            return true;
        }
        prev = entry;
    }
    return false;
}

bool thread_list_is_empty(std::uint8_t* rdram, std::int32_t list) { return read_head(rdram, list) == 0; }

std::int32_t thread_list_head(std::uint8_t* rdram, std::int32_t list) { return read_head(rdram, list); }

void schedule_thread(std::uint8_t* rdram, std::int32_t thread) {
    thread_list_insert(rdram, run_queue, thread);
    set_state(rdram, thread, state_started);
}

void check_preemption(std::uint8_t* rdram) {
    leave_if_stopping();
    std::int32_t current = current_thread_record();
    // The Game Start Thread sends messages too, but has no record to requeue.
    if (current == 0 || thread_list_is_empty(rdram, run_queue)) {
        return;
    }
    std::int32_t head = thread_list_head(rdram, run_queue);
    // Equals do not preempt: at priority 10 the caller stays for a head of 10 and leaves for one
    // of 11.
    if (priority(rdram, current) >= priority(rdram, head)) {
        return;
    }
    requeue_current_and_switch(rdram, thread_list_pop(rdram, run_queue));
}

void yield_to_peers(std::uint8_t* rdram) {
    deliver_external_messages(rdram);
    std::int32_t current = current_thread_record();
    if (current == 0 || thread_list_is_empty(rdram, run_queue)) {
        return;
    }
    std::int32_t head = thread_list_head(rdram, run_queue);
    if (priority(rdram, head) >= priority(rdram, current)) {
        // The head is popped before the caller is requeued; the other way round, a caller of equal
        // priority would go in front and be popped itself.
        requeue_current_and_switch(rdram, thread_list_pop(rdram, run_queue));
    }
}

void park_forever(std::uint8_t* rdram) {
    for (;;) {
        await_external_message(rdram);
        std::int32_t current = current_thread_record();
        if (current != 0 && !thread_list_is_empty(rdram, run_queue) &&
            priority(rdram, thread_list_head(rdram, run_queue)) > priority(rdram, current)) {
            requeue_current_and_switch(rdram, thread_list_pop(rdram, run_queue));
        }
    }
}

void switch_to_thread(std::uint8_t* rdram, std::int32_t thread) {
    wake_thread(rdram, thread);
    // The semaphore counts signals, so a wake that arrives before this wait is not lost. Throws
    // thread_terminated if the caller was destroyed or the game is stopping.
    block_until_resumed(rdram, current_thread_context());
}

// Does not requeue the caller, which resumes only once something else wakes it.
void switch_to_next_thread(std::uint8_t* rdram) {
    if (thread_list_is_empty(rdram, run_queue)) {
        no_threads_left();
    }
    switch_to_thread(rdram, thread_list_pop(rdram, run_queue));
}

void change_thread_priority(std::uint8_t* rdram, std::int32_t thread, std::int32_t new_priority) {
    std::int32_t current = current_thread_record();
    if (thread == 0) {
        thread = current;
    }
    if (priority(rdram, thread) == new_priority) {
        return;
    }
    set_priority(rdram, thread, new_priority);
    std::int32_t list = queue(rdram, thread);
    // Taken out and reinserted to keep the list sorted: raising the 5 in 10, 8, 5 to 9 gives 10,
    // 9, 8.
    if (thread != current && state(rdram, thread) != state_stopped && list != 0) {
        thread_list_remove(rdram, list, thread);
        thread_list_insert(rdram, list, thread);
    }
    check_preemption(rdram);
}

}  // namespace veskor
