/*
 * Developer diagnostics that run on their own threads beside the game. glue_static_init installs
 * the crash handler and starts five detached threads; four return at once unless the environment
 * asks for them, and the trace writer loops, looking for a marker file. They reach game memory
 * through diagnostics_rdram_base, which the game's hooks publish. The guard and the two dump
 * threads give up if it is still null after their delay, while the ring thread keeps polling.
 */
#include "port/diagnostics_threads.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "hostos/clock.h"
#include "hostos/developer_folder.h"
#include "hostos/environment.h"
#include "hostos/file.h"
#include "hostos/thread.h"
#include "port/crash_handler.h"
#include "port/port_state.h"
#include "port/trace.h"
#include "port/write_guard.h"
#include "records/addresses.h"
#include "records/framebuffer_ring.h"
#include "halden/console_rdram.h"
#include "halden/translated.h"

namespace tollan64 {

namespace {

using translated::records::GameFramebuffers;

// Goes with the 50 ms sleep in fbdump_thread; 15 seconds make 300 files.
constexpr int framebuffer_dumps_per_second = 20;

// Leading digits count; what is not a number reads as 0.
long env_number(hostos::VariableName name, long fallback) {
    // The fallback stands in only for an unset variable: 12x reads as 12, and abc as 0.
    const auto value = hostos::environment_value(name);
    return value ? std::strtol(value->c_str(), nullptr, 10) : fallback;
}

void sleep_seconds(long seconds) {
    if (seconds > 0) {
        hostos::sleep_ms(static_cast<std::uint32_t>(seconds) * 1000u);
    }
}

// Without AESK_WATCH_WORD the ring ends when the watched picture shows up at
// the game's watched word.
using translated::records::watched_picture;
using translated::records::watched_word;

bool holds_watch_pattern(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (mips::load_u32(rdram, mips::addr(watched_word + 4 * i)) != watched_picture[i]) {
            return false;
        }
    }
    return true;
}

bool write_all(std::FILE* file, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

}  // namespace

void guard_thread() {
    const auto value = hostos::environment_value("AESK_GUARD_ADDR");
    if (!value) {
        return;
    }
    std::uint32_t address = static_cast<std::uint32_t>(std::strtoul(value->c_str(), nullptr, 16));
    sleep_seconds(env_number("AESK_GUARD_DELAY", 85));
    // Read after the delay, so that it is the far terrain object seen last by then.
    // log_terrain_object stores it only with AESK_TERRAIN_LOG on.
    if (*value == "terrain") {
        address = terrain_guard_object.load() + 32;
    }
    std::uint8_t* rdram = diagnostics_rdram_base.load();
    if (rdram == nullptr) {
        std::fputs("[guard] no rdram\n", stderr);
        return;
    }
    if (!arm_write_guard(rdram, address)) {
        std::fprintf(stderr, "[guard] 0x%08X is outside the game's memory\n", address);
        return;
    }
    sleep_seconds(env_number("AESK_GUARD_SECONDS", 10));
    // Disarmed before the report, so no further writes are counted while it prints.
    disarm_write_guard();
    report_write_guard();
}

void fbdump_thread() {
    const auto delay = hostos::environment_value("AESK_FBDUMP_DELAY");
    if (!delay) {
        return;
    }
    sleep_seconds(std::strtol(delay->c_str(), nullptr, 10));
    const long count = env_number("AESK_FBDUMP_SECONDS", 15) * framebuffer_dumps_per_second;
    std::uint8_t* rdram = diagnostics_rdram_base.load();
    if (rdram == nullptr) {
        return;
    }
    const std::filesystem::path folder = hostos::developer_folder() / "aesk-fbdump";
    if (!hostos::make_private_folder(folder)) {
        return;
    }
    for (long i = 0; i < count; ++i) {
        char name[24];
        // Fits: i is never negative and a long has at most 19 digits, which with .raw and the
        // terminator makes 24.
        std::snprintf(name, sizeof(name), "%04ld.raw", i);
        // One file holds the framebuffers back to back, in the order of the address list. A file
        // that cannot be created is passed over and the next one tried.
        if (std::FILE* file = hostos::create_private_file(folder / name)) {
            for (std::uint32_t address : GameFramebuffers::addresses) {
                write_all(file, mips::host_address(rdram, mips::addr(address)), GameFramebuffers::bytes);
            }
            std::fclose(file);
        }
        hostos::sleep_ms(50);
    }
    std::fputs("[fbdump] done\n", stderr);
}

void ramdump_thread() {
    const auto delay = hostos::environment_value("AESK_RAMDUMP_DELAY");
    if (!delay) {
        return;
    }
    // Fractions count here: 0.5 waits 500 ms. Anything under 1 ms skips the sleep.
    const double milliseconds = std::strtod(delay->c_str(), nullptr) * 1000.0;
    if (milliseconds >= 1.0) {
        hostos::sleep_ms(static_cast<std::uint32_t>(milliseconds));
    }
    std::uint8_t* rdram = diagnostics_rdram_base.load();
    if (rdram == nullptr) {
        return;
    }
    const std::filesystem::path& folder = hostos::developer_folder();
    if (!hostos::make_private_folder(folder)) {
        return;
    }
    if (std::FILE* file = hostos::create_private_file(folder / "aesk-ram.bin")) {
        write_all(file, rdram, vantor::console_rdram_size);
        std::fclose(file);
        std::fputs("[aesk] RAM dumped (timed)\n", stderr);
    }
}

void trace_ring_thread() {
    if (!hostos::env_switch("AESK_TRACE_RING")) {
        return;
    }
    function_trace_mode.store(2);
    const auto watch = hostos::environment_value("AESK_WATCH_WORD");
    const std::uint32_t address =
        watch ? static_cast<std::uint32_t>(std::strtoul(watch->c_str(), nullptr, 16)) : watched_word;
    for (;;) {
        // With a look every 200 ms, the ring also holds the calls made between the write and the
        // look that finds it.
        hostos::sleep_ms(200);
        std::uint8_t* rdram = diagnostics_rdram_base.load();
        // 16 bytes, because holds_watch_pattern reads four words; a single watched word is held to
        // the same range.
        if (rdram == nullptr || !mips::in_rdram(mips::addr(address), 16)) {
            continue;
        }
        // A word named by the environment ends the wait as soon as it is not zero, even if it was
        // so at the first look.
        if (watch) {
            const std::uint32_t word = mips::load_u32(rdram, mips::addr(address));
            if (word != 0) {
                std::fprintf(stderr, "[aesk] watched word 0x%08X = 0x%08X\n", address, word);
                break;
            }
        } else if (holds_watch_pattern(rdram)) {
            break;
        }
    }
    write_call_ring();
    std::fprintf(stderr, "[aesk] write watch hit at 0x%08X, call ring written\n", address);
}

void trace_writer_thread() {
    const std::filesystem::path& folder = hostos::developer_folder();
    std::uint64_t next = hostos::perf_counter();
    const std::uint64_t interval = hostos::perf_frequency() / 4;
    for (;;) {
        // Deadlines advance by a fixed quarter second whatever the loop body takes. After a trace
        // of 2 s about eight are already past, and those rounds run without sleeping until next
        // catches up.
        next += interval;
        const std::uint64_t now = hostos::perf_counter();
        if (next > now) {
            hostos::sleep_ns((next - now) * 1'000'000'000ull / hostos::perf_frequency());
        }
        if (folder.empty() || !hostos::take_marker(folder / "aesk-trace-now")) {
            continue;
        }
        // Counting from a copy taken now is the same as counting from zero.
        const std::map<const char*, std::uint64_t> before = trace_call_counts();
        function_trace_mode.store(1);
        hostos::sleep_ms(2000);
        function_trace_mode.store(0);
        std::vector<std::pair<const char*, std::uint64_t>> counts;
        for (const auto& [name, count] : trace_call_counts()) {
            // A function counted 500 times before and 740 after is listed with 240; one without an
            // earlier entry starts from 0. Counts are per name pointer, so equal texts at
            // different addresses get separate lines.
            const auto earlier = before.find(name);
            const std::uint64_t since = count - (earlier != before.end() ? earlier->second : 0);
            if (since != 0) {
                counts.emplace_back(name, since);
            }
        }
        std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        if (std::FILE* file = hostos::create_private_file(folder / "aesk-trace.txt")) {
            for (const auto& [name, count] : counts) {
                std::fprintf(file, "%10llu %s\n", static_cast<unsigned long long>(count), name);
            }
            std::fclose(file);
        }
        std::fprintf(stderr, "[aesk] trace written: %zu functions\n", counts.size());
    }
}

void glue_static_init() {
    // First, so that faults in the threads started below are reported too.
    install_crash_handler();
    struct Job {
        const char* name;
        void (*body)();
    };
    // The lambda copies its job, since the list is gone while the detached threads still run.
    for (Job job : {Job{"aesk guard", guard_thread}, Job{"aesk fbdump", fbdump_thread},
                    Job{"aesk ramdump", ramdump_thread}, Job{"aesk ring", trace_ring_thread},
                    Job{"aesk trace", trace_writer_thread}}) {
        // A thread that cannot start throws out of the initialiser, which ends the program.
        std::thread([job] {
            hostos::set_current_thread_name(job.name);
            job.body();
        }).detach();
    }
}

}  // namespace tollan64
