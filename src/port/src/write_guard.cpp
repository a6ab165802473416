/*
 * Finds out which code writes to one word of RDRAM. Arming makes the page around the word
 * read-only, so a write there faults into guard_exception_handler, which records writes to the
 * word, opens the page for one instruction and closes it again on the single step that follows.
 * Instructions and call stacks collect in fixed tables that report_write_guard prints. Disarming
 * reopens the page but leaves the tables as they are.
 */
#include "port/write_guard.h"

#include <array>
#include <atomic>

#include "hostos/faults.h"
#include "hostos/memory.h"
#include "hostos/signal_text.h"
#include "port/crash_handler.h"
#include "halden/translated.h"

namespace tollan64 {

namespace {

constexpr std::uintptr_t page_bytes = 4096;
constexpr std::size_t max_writers = 64;
constexpr std::size_t max_stacks = 8;
constexpr std::size_t max_stack_frames = 31;

// One writing instruction and how often it hit the word.
struct Writer {
    std::uintptr_t instruction = 0;
    std::uint32_t count = 0;
};

struct WriteStack {
    std::uint32_t hash = 0;
    std::size_t size = 0;
    // The writing instruction, then its callers.
    std::uintptr_t addresses[max_stack_frames + 1] = {};
};

std::atomic<std::uintptr_t> watched_word{0};
std::atomic<std::uintptr_t> guarded_page{0};
std::atomic<bool> armed{false};
// Per thread, because the single step arrives on the thread that made the access; another thread's
// step must not be taken for it.
thread_local bool rearm_pending = false;

// A spin lock rather than a mutex: it is taken inside the fault handler.
std::atomic_flag guard_lock = ATOMIC_FLAG_INIT;
// Fixed arrays, so that recording inside the fault handler needs no allocation.
std::array<Writer, max_writers> writers;
std::size_t writer_count = 0;
std::array<WriteStack, max_stacks> stacks;
std::size_t stack_count = 0;

// Not recursive: code that holds it must not write to the watched word, or the fault handler would
// spin on the lock for ever.
class GuardLock {
public:
    GuardLock() {
        while (guard_lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~GuardLock() { guard_lock.clear(std::memory_order_release); }
};

// Mixes in the eight bytes of each address, lowest first, so the order of the frames matters too.
std::uint32_t hash_frames(const std::uintptr_t* frames, std::size_t count) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ static_cast<std::uint8_t>(frames[i] >> (8 * byte))) * 16777619u;
        }
    }
    return hash;
}

void record_write(const hostos::Fault& fault) {
    std::uintptr_t frames[max_stack_frames];
    const std::size_t frame_count = hostos::fault_back_trace(fault, frames, max_stack_frames);
    const std::uint32_t hash = hash_frames(frames, frame_count);
    // Taken only after the back trace and the hash are done, which keeps the time other threads
    // spin short.
    GuardLock lock;
    Writer* writer = nullptr;
    for (std::size_t i = 0; i < writer_count && writer == nullptr; ++i) {
        writer = writers[i].instruction == fault.instruction_address ? &writers[i] : nullptr;
    }
    // Once the table is full a new instruction is dropped, while those already listed go on being
    // counted.
    if (writer == nullptr && writer_count < max_writers) {
        writer = &writers[writer_count++];
        writer->instruction = fault.instruction_address;
    }
    if (writer != nullptr) {
        ++writer->count;
    }
    if (stack_count >= max_stacks) {
        return;
    }
    // Stacks are told apart by hash alone, and each is stored once, so the table holds different
    // paths and not repeats.
    for (std::size_t i = 0; i < stack_count; ++i) {
        if (stacks[i].hash == hash) {
            return;
        }
    }
    WriteStack& stack = stacks[stack_count++];
    stack.hash = hash;
    stack.addresses[0] = fault.instruction_address;
    for (std::size_t i = 0; i < frame_count; ++i) {
        stack.addresses[i + 1] = frames[i];
    }
    stack.size = frame_count + 1;
}

hostos::FaultAction guard_exception_handler(hostos::Fault& fault) {
    if (fault.kind == hostos::Fault::Kind::single_step) {
        // A step this guard did not ask for is left to other handlers.
        if (!rearm_pending) {
            return hostos::FaultAction::continue_search;
        }
        rearm_pending = false;
        hostos::set_single_step(fault, false);
        // If the guard was disarmed during the step, the page must stay writable.
        if (armed.load()) {
            hostos::protect_read_only(reinterpret_cast<void*>(guarded_page.load()), page_bytes);
        }
        return hostos::FaultAction::continue_execution;
    }
    if (!write_guard_owns(fault.data_address)) {
        return hostos::FaultAction::continue_search;
    }
    const std::uintptr_t word = watched_word.load();
    // The whole page faults but just these four bytes count: for a word ending in 0x234, an access
    // at 0x237 is recorded and one at 0x238 is only let through.
    if (fault.write && fault.data_address >= word && fault.data_address < word + 4) {
        record_write(fault);
    }
    // Let this one access through: one instruction with the page writable,
    // then the single step puts the protection back.
    rearm_pending = true;
    hostos::commit_read_write(reinterpret_cast<void*>(guarded_page.load()), page_bytes);
    hostos::set_single_step(fault, true);
    return hostos::FaultAction::continue_execution;
}

}  // namespace

bool write_guard_owns(std::uintptr_t address) {
    return armed.load() && (address & ~(page_bytes - 1)) == guarded_page.load();
}

bool arm_write_guard(std::uint8_t* rdram, std::uint32_t address) {
    if (rdram == nullptr || armed.load() || !mips::in_rdram(mips::addr(address), 4)) {
        return false;
    }
    // Rounded down to a whole word, so 0x80201236 watches 0x80201234.
    const auto word = reinterpret_cast<std::uintptr_t>(mips::host_address(rdram, mips::addr(address & ~3u)));
    watched_word.store(word);
    guarded_page.store(word & ~(page_bytes - 1));
    // The order matters: the handler must be in place, and armed set so that it accepts the fault,
    // before the page is protected. Otherwise an early write would find nobody to handle it.
    hostos::add_fault_handler(guard_exception_handler, false);
    armed.store(true);
    hostos::protect_read_only(reinterpret_cast<void*>(guarded_page.load()), page_bytes);
    hostos::SignalText().text("[guard] armed on 0x").hex(address, 8).text("\n").flush();
    return true;
}

void disarm_write_guard() {
    // The exchange lets just one of several callers reopen the page, and a call while not armed
    // does nothing.
    if (armed.exchange(false)) {
        hostos::commit_read_write(reinterpret_cast<void*>(guarded_page.load()), page_bytes);
    }
}

void report_write_guard() {
    GuardLock lock;
    for (std::size_t i = 0; i < writer_count; ++i) {
        hostos::SignalText().text("[guard] write x").dec(writers[i].count).text(" from:\n").flush();
        print_crash_frame("writer", writers[i].instruction);
    }
    for (std::size_t i = 0; i < stack_count; ++i) {
        hostos::SignalText().text("[guard] write stack ").hex(stacks[i].hash, 8).text(":\n").flush();
        for (std::size_t f = 0; f < stacks[i].size; ++f) {
            print_crash_frame("frame", stacks[i].addresses[f]);
        }
    }
    hostos::SignalText().text("[guard] done\n").flush();
}

}  // namespace tollan64
