/*
 * Builds a text report on the game's threads and prints it again and again from a thread of its
 * own. The report walks the thread registry; a waiting thread's line ends with its queue, while
 * one that isn't waiting gets instruction pointer samples from its host thread. Slots are read
 * through separate atomic loads with no lock, so one line can mix values from slightly different
 * moments.
 */
#include "shell/start_monitor.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "hostos/process.h"
#include "hostos/thread_sample.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "veskor/threads.h"

namespace tollan64 {

namespace {

// The sleeps alone cost 3 x 7 = 21 ms for each sampled thread, so ten of them hold up a report by
// at least 210 ms.
constexpr int samples_per_thread = 3;
constexpr auto sample_spacing = std::chrono::milliseconds(7);
constexpr auto sample_timeout = std::chrono::milliseconds(100);
// Instruction pointers this far past the image base count as the program's own.
constexpr std::uintptr_t image_span = 0x10000000;

const char* state_name(std::uint16_t state) {
    static const char* const names[] = {"stopped", "queued", "running", "blocked"};
    // The state is the table index: 1 gives "queued", and 4 or more gives "?" instead of reading
    // past the end.
    return state < std::size(names) ? names[state] : "?";
}

const char* wait_suffix(std::int32_t kind) {
    if (kind == veskor::wait_kind_none) {
        return "";
    }
    return kind == veskor::wait_kind_receive ? ", waiting to receive on " : ", waiting to send to ";
}

void append(std::string& out, const char* format, auto... values) {
    char text[160];
    const int length = std::snprintf(text, sizeof(text), format, values...);
    // snprintf returns the untruncated length, so a 200-character result is cut to the 159 that
    // fit; an error appends nothing.
    out.append(text, static_cast<std::size_t>(length > 0 ? std::min<int>(length, sizeof(text) - 1) : 0));
}

// Samples are taken while the slot still belongs to the same host thread;
// one whose thread ended meanwhile is left out.
void append_pc_samples(std::string& line, const veskor::ThreadSlot& slot, const OSThread* record,
                       veskor::UltraThreadContext* context) {
    const std::uintptr_t base = hostos::executable_base();
    line += ", pc samples:";
    for (int i = 0; i < samples_per_thread; ++i) {
        if (slot.record.load() == record && slot.owner.load() == context) {
            if (auto ip = hostos::sample_instruction_pointer(veskor::host_thread_handle(context), sample_timeout)) {
                // The lower bound is tested first because the unsigned subtraction would wrap for
                // a pointer below the base. With base 0x400000, 0x401234 prints as exe+0x1234.
                if (*ip >= base && *ip - base < image_span) {
                    append(line, " exe+0x%llX", static_cast<unsigned long long>(*ip - base));
                } else {
                    line += " outside";
                }
            }
        }
        std::this_thread::sleep_for(sample_spacing);
    }
}

}  // namespace

std::string monitor_report() {
    std::string report;
    const TaskCounts tasks = shell_port().task_counts();
    append(report, "[aesk] monitor: gfx tasks %u, audio tasks %u\n", tasks.gfx, tasks.audio);
    veskor::ThreadRegistry& registry = veskor::thread_registry();
    const std::uint32_t count = std::min<std::uint32_t>(registry.count.load(), veskor::thread_registry_size);
    for (std::uint32_t i = 0; i < count; ++i) {
        const veskor::ThreadSlot& slot = registry.slots[i];
        const OSThread* record = slot.record.load();
        if (record == nullptr) {
            continue;
        }
        // Loaded once, so the suffix and the choice between queue address and samples below agree
        // even if the thread starts or stops waiting meanwhile.
        const std::int32_t kind = slot.wait_kind.load();
        const std::int32_t queue = slot.wait_queue.load();
        std::string line;
        append(line, "[aesk]   thread 0x%08X entry 0x%08X id %d pri %d: %s%s",
               static_cast<std::uint32_t>(slot.address.load()), slot.entry.load(),
               veskor::os_thread::id(record), veskor::os_thread::priority(record),
               state_name(veskor::os_thread::state(record)), wait_suffix(kind));
        if (kind != veskor::wait_kind_none) {
            append(line, "0x%08X", static_cast<std::uint32_t>(queue));
        } else if (veskor::UltraThreadContext* context = slot.owner.load();
                   context != nullptr && veskor::host_thread_handle(context) != 0) {
            append_pc_samples(line, slot, record, context);
        }
        report += line;
        report += '\n';
    }
    return report;
}

// Never returns, and takes the id by value so that a detached thread owns its copy. Sampling time
// adds to the 3 s between reports.
void start_monitor_thread_body(std::string game_id) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::puts("[aesk] --start: starting the stored ROM");
    vantor::begin_game(game_id);
    shell_ui().hide_all_contexts();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // Every sample is taken before anything is written, so no sampled
        // thread is ever waited for while this one holds the output.
        const std::string report = monitor_report();
        std::fputs(report.c_str(), stdout);
    }
}

}  // namespace tollan64
