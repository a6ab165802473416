#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "aesk_testing/wait.h"
#include "aesk_testing/veskor/game_thread_fixture.h"
#include "hostos/process.h"
#include "process_probes.h"
#include "port/game_port.h"
#include "shell/services.h"
#include "shell/start_monitor.h"

// The spinning game thread stays inside this one function.
extern "C" [[gnu::noinline]] void monitor_test_spin(std::atomic<bool>* spinning, const std::atomic<bool>* stop) {
    spinning->store(true);
    // The builtin is expanded in place at every optimisation level; the
    // atomic's own load is an out-of-line call in unoptimised builds, and
    // samples would land in it.
    while (!__atomic_load_n(reinterpret_cast<const bool*>(stop), __ATOMIC_RELAXED)) {
    }
}

namespace {

using veskor::testing::GameThreadTest;

// The report's line for the thread record at `address`, without its end.
std::string line_of(const std::string& report, std::int32_t address) {
    char prefix[40];
    std::snprintf(prefix, sizeof(prefix), "[aesk]   thread 0x%08X ", static_cast<std::uint32_t>(address));
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return {};
}

using StartMonitor = GameThreadTest;

// The task counts come from the port layer the shell was given.
class CountingPort final : public tollan64::GamePort {
public:
    CountingPort() : GamePort({}) {}
    tollan64::TaskCounts task_counts() override { return {.gfx = 7, .audio = 3}; }
};

TEST_F(StartMonitor, AThreadBlockedInAReceiveNamesItsQueueAndIsNotSampled) {
    CountingPort port;
    tollan64::ShellServices services = tollan64::default_shell_services();
    services.port = &port;
    tollan64::install_shell_services(services);
    const std::int32_t queue = make_queue(0, 4);
    receive_in_background(queue, 1);
    const std::string report = tollan64::monitor_report();
    EXPECT_EQ(report.rfind("[aesk] monitor: gfx tasks 7, audio tasks 3\n", 0), 0u) << report;
    EXPECT_EQ(line_of(report, record(40)),
              "[aesk]   thread 0x80202800 entry 0x80100000 id 40 pri 10: queued, waiting to receive on 0x80300000")
        << report;
    tollan64::install_shell_services(tollan64::default_shell_services());
}

TEST_F(StartMonitor, ASpinningThreadIsSampledInsideItsFunction) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitiser turns the loop's atomic load into a call into its
    // runtime, a library outside the program, and the loop spends its time
    // there: every sample reads "outside".
    GTEST_SKIP() << "samples land in the thread sanitiser's runtime";
#endif
    const hostos_testing::SymbolRange spin = hostos_testing::nm_symbol_range("monitor_test_spin");
    ASSERT_GT(spin.size, 0u);
    std::atomic<bool> spinning{false};
    std::atomic<bool> stop{false};
    const std::int32_t spinner = make(1, 10, [&] {
        monitor_test_spin(&spinning, &stop);
        finish();
    });
    start(spinner);
    EXPECT_TRUE(aesk_testing::wait_until([&] { return spinning.load(); }));
    const std::string line = line_of(tollan64::monitor_report(), spinner);
    stop = true;
    ASSERT_TRUE(wait_finished());

    const std::regex shape(R"(\[aesk\]   thread 0x80200100 entry 0x80100000 id 1 pri 10: \w+, pc samples:)"
                           R"( exe\+0x([0-9A-F]+) exe\+0x([0-9A-F]+) exe\+0x([0-9A-F]+))");
    std::smatch samples;
    ASSERT_TRUE(std::regex_match(line, samples, shape)) << line;
    for (int i = 1; i <= 3; ++i) {
        const std::uintptr_t offset = std::stoull(samples[i].str(), nullptr, 16);
        EXPECT_GE(offset, spin.start) << line;
        EXPECT_LT(offset, spin.start + spin.size) << line;
    }
}

// A parked thread waits inside the system library, outside the program.
TEST_F(StartMonitor, AThreadWaitingOutsideTheProgramIsSampledAsOutside) {
    const std::int32_t queue = make_queue(0, 4);
    receive_in_background(queue, 1);
    // The thread is marked queued just before its host thread blocks, so a
    // loaded machine can sample it once on the way in; once parked, every
    // sample is outside.
    const std::string parked =
        "[aesk]   thread 0x80202900 entry 0x80100000 id 41 pri 1: queued, pc samples: outside outside outside";
    std::string line;
    aesk_testing::wait_until([&] {
        line = line_of(tollan64::monitor_report(), record(41));
        return line == parked;
    });
    EXPECT_EQ(line, parked);
}

// The monitor reads the records while the game threads hand the processor to
// each other and write their states: each field comes out whole (and a
// thread sanitizer sees the two sides ordered).
TEST_F(StartMonitor, ThreadsHandingOverWhileTheMonitorReportsAreReportedWhole) {
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    auto hand_over = [&] {
        while (!stop.load()) {
            veskor::yield_to_peers(rdram);
            turns.fetch_add(1);
        }
        finish();
    };
    const std::int32_t second = make(2, 10, hand_over);
    const std::int32_t first = make(1, 10, [&] {
        veskor::launch_thread(rdram, second);
        hand_over();
    });
    start(first);
    ASSERT_TRUE(aesk_testing::wait_until([&] { return turns.load() > 100; }));
    const std::regex whole(R"(\[aesk\]   thread 0x8020(01|02)00 entry 0x80100000 id (1|2) pri 10: queued(, pc samples:.*)?)");
    for (int report = 0; report < 5; ++report) {
        const std::string text = tollan64::monitor_report();
        for (const std::int32_t thread : {first, second}) {
            const std::string line = line_of(text, thread);
            EXPECT_TRUE(std::regex_match(line, whole)) << line;
        }
    }
    stop.store(true);
    ASSERT_TRUE(wait_finished());
}

// Planted slots: the state names, the wait suffixes, and slots whose thread
// is gone.
TEST(StartMonitorSlots, StateNamesWaitSuffixesAndRemovedSlots) {
    struct Row {
        std::uint16_t state;
        std::int32_t wait_kind;
        std::string expected;  // empty: no line
        bool removed = false;
    };
    const std::vector<Row> rows = {
        {0, 1, "stopped, waiting to receive on 0x80400010"},
        {1, 2, "queued, waiting to send to 0x80400010"},
        {2, 5, "running, waiting to send to 0x80400010"},
        {3, 0, "blocked"},
        {4, 0, "?"},
        {3, 1, "", true},
    };
    veskor::ThreadRegistry& registry = veskor::thread_registry();
    // The registry is the process's own: the planted slots point at this
    // test's records, which later tests' monitor reports must not read.
    struct SavedSlot {
        OSThread* record;
        std::int32_t address;
        std::uint32_t entry;
        std::int32_t wait_queue;
        std::int32_t wait_kind;
        veskor::UltraThreadContext* owner;
    };
    struct RestoreRegistry {
        veskor::ThreadRegistry& registry;
        std::size_t used;
        std::uint32_t count = registry.count.load();
        std::vector<SavedSlot> saved;
        RestoreRegistry(veskor::ThreadRegistry& r, std::size_t n) : registry(r), used(n) {
            for (std::size_t i = 0; i < used; ++i) {
                const veskor::ThreadSlot& slot = registry.slots[i];
                saved.push_back({slot.record.load(), slot.address.load(), slot.entry.load(), slot.wait_queue.load(),
                                 slot.wait_kind.load(), slot.owner.load()});
            }
        }
        ~RestoreRegistry() {
            for (std::size_t i = 0; i < used; ++i) {
                veskor::ThreadSlot& slot = registry.slots[i];
                slot.record = saved[i].record;
                slot.address = saved[i].address;
                slot.entry = saved[i].entry;
                slot.wait_queue = saved[i].wait_queue;
                slot.wait_kind = saved[i].wait_kind;
                slot.owner = saved[i].owner;
            }
            registry.count = count;
        }
    };
    const RestoreRegistry restore(registry, rows.size());
    std::vector<std::array<std::uint8_t, 0x40>> records(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::uint8_t* record = records[i].data();
        records[i].fill(0);
        const std::int32_t id = static_cast<std::int32_t>(i) + 1, priority = 20;
        std::memcpy(record + veskor::os_thread::id_offset, &id, 4);
        std::memcpy(record + veskor::os_thread::priority_offset, &priority, 4);
        std::memcpy(record + (veskor::os_thread::state_offset ^ 2), &rows[i].state, 2);
        veskor::ThreadSlot& slot = registry.slots[i];
        slot.record = rows[i].removed ? nullptr : reinterpret_cast<OSThread*>(record);
        slot.address = static_cast<std::int32_t>(0x80400100u + 0x40u * i);
        slot.entry = 0x80001000u;
        slot.wait_kind = rows[i].wait_kind;
        slot.wait_queue = static_cast<std::int32_t>(0x80400010u);
    }
    registry.count = static_cast<std::uint32_t>(rows.size());

    const std::string report = tollan64::monitor_report();
    std::string expected = "[aesk] monitor: gfx tasks 0, audio tasks 0\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].removed) {
            char head[80];
            std::snprintf(head, sizeof(head), "[aesk]   thread 0x%08X entry 0x80001000 id %zu pri 20: ",
                          0x80400100u + 0x40u * static_cast<unsigned>(i), i + 1);
            expected += head + rows[i].expected + "\n";
        }
    }
    EXPECT_EQ(report, expected);
}

}  // namespace
