// The crash report and the write guard, each in a forked child: their
// handlers stay installed for the life of a process.
#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/memory.h"
#include "hostos/thread.h"
#include "port/crash_handler.h"
#include "port/diagnostics_threads.h"
#include "port/port_state.h"
#include "port/write_guard.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "halden/translated.h"

// A translated function as the translation writes one: it stores a1 at the
// address in a0.
[[gnu::noinline]] void func_80123450(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("func_80123450");
    mips::sw(rdram, ctx->r[mips::a0], ctx->r[mips::a1]);
}

namespace crash_probe {

[[gnu::noinline]] void poke(volatile std::uint8_t* where, bool write) {
    if (write) {
        *where = 1;
    } else {
        static_cast<void>(*where);
    }
}

int descend(int depth, volatile std::uint8_t* where);
// Through a pointer the compiler cannot see through: one frame per level.
int (*volatile next_level)(int, volatile std::uint8_t*) = descend;

[[gnu::noinline]] int descend(int depth, volatile std::uint8_t* where) {
    if (depth == 0) {
        poke(where, true);
        return 0;
    }
    return next_level(depth - 1, where) + 1;
}

}  // namespace crash_probe

namespace guard_probe {

[[gnu::noinline]] void store_word_a(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sw(rdram, mips::addr(address), value);
}

[[gnu::noinline]] void store_word_b(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sw(rdram, mips::addr(address), value);
}

[[gnu::noinline]] void store_byte(std::uint8_t* rdram, std::uint32_t address, std::uint32_t value) {
    mips::sb(rdram, mips::addr(address), value);
}

int descend(int depth, std::uint8_t* rdram, std::uint32_t address);
int (*volatile next_level)(int, std::uint8_t*, std::uint32_t) = descend;

[[gnu::noinline]] int descend(int depth, std::uint8_t* rdram, std::uint32_t address) {
    if (depth == 0) {
        store_word_a(rdram, address, 0x1234);
        return 0;
    }
    return next_level(depth - 1, rdram, address) + 1;
}

}  // namespace guard_probe

namespace {

using aesk_testing::run_in_child;

std::uint8_t* no_access_page() {
    void* p = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<std::uint8_t*>(p);
}

// Under AddressSanitizer or ThreadSanitizer the checker's own report
// follows ours and ends the process with an exit code; otherwise the fault's
// signal does.
bool ended_by_the_fault(const aesk_testing::ChildResult& result) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return result.signal == SIGSEGV || result.exit_code > 0;
#else
    return result.signal == SIGSEGV;
#endif
}

int count_lines(const std::string& text, const std::string& start) {
    int count = 0;
    std::size_t at = 0;
    while ((at = text.find("\n" + start, at)) != std::string::npos) {
        ++count;
        ++at;
    }
    return count + (text.rfind(start, 0) == 0 ? 1 : 0);
}

int count_matches(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(CrashReportTest, FirstViolationNamesTheAccessTheThreadAndTheFunction) {
    for (bool write : {true, false}) {
        const auto result = run_in_child([write] {
            std::uint8_t* page = no_access_page();
            tollan64::install_crash_handler();
            std::printf("thread %u page %lX\n", hostos::current_thread_id(), reinterpret_cast<unsigned long>(page + 8));
            std::fflush(stdout);
            crash_probe::poke(page + 8, write);
        });
        // The report does not keep the crash alive.
        EXPECT_TRUE(ended_by_the_fault(result)) << result.output;
        std::smatch ids;
        ASSERT_TRUE(std::regex_search(result.output, ids, std::regex("^thread (\\d+) page ([0-9A-F]+)\n")))
            << result.output;
        const std::string expected = "[crash] access violation (" + std::string(write ? "write" : "read") + " 0x" +
                                     ids[2].str() + ") on thread " + ids[1].str() + "\n";
        EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
        EXPECT_TRUE(std::regex_search(result.output,
                                      std::regex("\n\\[crash\\]   at port_crash_tests\\+0x[0-9A-F]+ "
                                                 "\\(crash_probe::poke\\+0x[0-9A-F]+\\)\n\\[crash\\]   by ")))
            << result.output;
        EXPECT_EQ(result.output.find("emulated address"), std::string::npos) << result.output;
    }
}

sigjmp_buf recover_point;

void recover(int, siginfo_t*, void*) {
    siglongjmp(recover_point, 1);
}

TEST(CrashReportTest, OnlyTheFirstViolationIsReported) {
    const auto result = run_in_child([] {
        struct sigaction action {};
        action.sa_sigaction = recover;
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &action, nullptr);
        std::uint8_t* page = no_access_page();
        for (int i = 0; i < 2; ++i) {
            // After a fault the chain steps aside for the handler before it;
            // installing again puts it back in front.
            tollan64::install_crash_handler();
            if (sigsetjmp(recover_point, 1) == 0) {
                crash_probe::poke(page, i == 0);
            }
            std::printf("recovered %d\n", i);
            std::fflush(stdout);
        }
    });
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(count_lines(result.output, "[crash] access violation"), 1) << result.output;
    EXPECT_NE(result.output.find("[crash] access violation (write"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("recovered 1\n"), std::string::npos) << result.output;
}

TEST(CrashReportTest, ALongCallChainEndsAfterThirtyOneCallers) {
    const auto result = run_in_child([] {
        std::uint8_t* page = no_access_page();
        tollan64::install_crash_handler();
        crash_probe::descend(40, page);
    });
    EXPECT_TRUE(ended_by_the_fault(result));
    EXPECT_EQ(count_lines(result.output, "[crash]   at "), 1) << result.output;
    EXPECT_EQ(count_lines(result.output, "[crash]   by "), 31) << result.output;
    EXPECT_EQ(count_lines(result.output, "[crash]   by port_crash_tests+0x"), 31) << result.output;
}

class TranslatedCrashTest : public vantor::testing::RdramTest {};

TEST_F(TranslatedCrashTest, AStoreByTranslatedCodeNamesTheFunctionAndTheEmulatedAddress) {
    struct Case {
        std::uint32_t address;
        const char* note;
    };
    for (Case c : {Case{0xA0000010, ", outside the game's memory"}, Case{0x80001000, ""}}) {
        const auto result = run_in_child([&] {
            // A page of usable RDRAM that a bad host write made inaccessible.
            hostos::decommit(rdram + 0x1000, 4096);
            tollan64::install_crash_handler();
            ctx.r[mips::a0] = mips::addr(c.address);
            ctx.r[mips::a1] = 5;
            call(func_80123450);
        });
        EXPECT_TRUE(ended_by_the_fault(result));
        char expected[96];
        std::snprintf(expected, sizeof(expected), "[crash]   emulated address 0x%08X%s\n[crash]   at ", c.address,
                      c.note);
        EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
        EXPECT_TRUE(std::regex_search(result.output, std::regex("\\[crash\\]   at port_crash_tests\\+0x[0-9A-F]+ "
                                                                "\\(func_80123450\\+0x[0-9A-F]+\\)\n")))
            << result.output;
    }
}

// The counts per writing function, from the report.
std::map<std::string, unsigned> writer_counts(const std::string& report) {
    std::map<std::string, unsigned> counts;
    std::regex writer("\\[guard\\] write x(\\d+) from:\n\\[crash\\]   writer \\S+ \\(([^+]+)\\+");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), writer); it != std::sregex_iterator(); ++it) {
        counts[(*it)[2].str()] += static_cast<unsigned>(std::stoul((*it)[1].str()));
    }
    return counts;
}

class WriteGuardTest : public vantor::testing::RdramTest {};
class DumpTest : public vantor::testing::RdramTest {};

constexpr std::uint32_t watched = 0x80200010;

TEST_F(WriteGuardTest, CountsWritesToTheWordPerInstructionAndLetsTheRestThrough) {
    const auto result = run_in_child([&] {
        tollan64::install_crash_handler();
        if (!tollan64::arm_write_guard(rdram, watched + 2)) {
            std::puts("not armed");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            guard_probe::store_word_a(rdram, watched, 0x100 + i);
        }
        guard_probe::store_word_b(rdram, watched, 0x200);
        guard_probe::store_word_b(rdram, watched, 0x201);
        // The byte after the word: not counted, yet the guard must be back on
        // for the write after it.
        guard_probe::store_byte(rdram, watched + 4, 0x77);
        guard_probe::store_word_a(rdram, watched, 0x300);
        // Elsewhere on the page, outside the guard's interest.
        guard_probe::store_word_b(rdram, watched + 0x800, 0x400);
        tollan64::disarm_write_guard();
        guard_probe::store_word_b(rdram, watched, 0x500);
        std::fflush(stdout);
        tollan64::report_write_guard();
        std::printf("values %X %X %X\n", read_u32(watched), read_u8(watched + 4), read_u32(watched + 0x800));
    });
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("[guard] armed on 0x80200012\n"), std::string::npos) << result.output;
    const std::map<std::string, unsigned> expected{{"guard_probe::store_word_a", 4}, {"guard_probe::store_word_b", 2}};
    EXPECT_EQ(writer_counts(result.output), expected) << result.output;
    EXPECT_NE(result.output.find("[guard] done\n"), std::string::npos);
    // Every write landed, guarded or not.
    EXPECT_NE(result.output.find("values 500 77 400\n"), std::string::npos) << result.output;
}

TEST_F(WriteGuardTest, KeepsTheFirstEightDistinctCallStacks) {
    const auto result = run_in_child([&] {
        tollan64::install_crash_handler();
        tollan64::arm_write_guard(rdram, watched);
        // One call site, so equal depths are equal stacks: depth 0 twice
        // counts twice but is kept once; depths 0 to 8 are nine stacks.
        for (int depth : {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}) {
            guard_probe::descend(depth, rdram, watched);
        }
        tollan64::disarm_write_guard();
        tollan64::report_write_guard();
    });
    EXPECT_EQ(result.exit_code, 0) << result.output;
    const std::map<std::string, unsigned> expected{{"guard_probe::store_word_a", 10}};
    EXPECT_EQ(writer_counts(result.output), expected) << result.output;
    // Each kept stack starts with the writing instruction, then its callers:
    // the kept depths 0 to 7 have 1 to 8 levels of descend; depth 8 is not kept.
    EXPECT_EQ(count_lines(result.output, "[guard] write stack "), 8) << result.output;
    // (store_word_a: the first frame of each kept stack and the writer line)
    EXPECT_EQ(count_matches(result.output, "(guard_probe::store_word_a+0x"), 8 + 1) << result.output;
    EXPECT_EQ(count_matches(result.output, "(guard_probe::descend+0x"), 36)
        << result.output;
}

TEST_F(DumpTest, FramebufferDumpsTwentyFilesASecond) {
    aesk_testing::TempFolder folder("fbdump");
    for (std::uint32_t i = 0; i < 358400 / 4; ++i) {
        write_u32(0x80651000 + 4 * i, i * 2654435761u);
        write_u32(0x806A8800 + 4 * i, ~i);
    }
    const auto result = run_in_child([&] {
        setenv("AESK_FBDUMP_DELAY", "0", 1);
        setenv("AESK_FBDUMP_SECONDS", "2", 1);
        setenv("AESK_DEV_DIR", folder.path().c_str(), 1);
        tollan64::diagnostics_rdram_base.store(rdram);
        tollan64::fbdump_thread();
    });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "[fbdump] done\n");
    const std::filesystem::path dumps = folder / "aesk-fbdump";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dumps)) {
        names.push_back(entry.path().filename().string());
        EXPECT_EQ(entry.file_size(), 716800u) << names.back();
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "0000.raw");
    EXPECT_EQ(names.back(), "0039.raw");
    std::ifstream file(dumps / "0017.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 716800u);
    // Host byte order, the two framebuffers one after the other.
    EXPECT_EQ(std::memcmp(bytes.data(), rdram + 0x651000, 358400), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 358400, rdram + 0x6A8800, 358400), 0);
}

// What the program gets before main: the crash handler first, then the five
// threads, each doing its one job from the environment and ending, but the
// trace writer, which keeps looking for its marker.
TEST_F(DumpTest, TheGlueInstallsTheCrashHandlerAndStartsTheFiveThreads) {
    aesk_testing::TempFolder folder("glue");
    write_u32(0x80000010, 0xC0FFEE);
    const auto result = run_in_child([&] {
        for (auto [name, value] : {std::pair{"AESK_DEV_DIR", folder.path().c_str()}, {"AESK_RAMDUMP_DELAY", "0"},
                                   {"AESK_FBDUMP_DELAY", "0"}, {"AESK_FBDUMP_SECONDS", "0"},
                                   {"AESK_GUARD_ADDR", "80200010"}, {"AESK_GUARD_DELAY", "0"},
                                   {"AESK_GUARD_SECONDS", "0"}}) {
            setenv(name, value, 1);
        }
        tollan64::diagnostics_rdram_base.store(rdram);
        // This thread and whatever threads a sanitizer's runtime keeps.
        const std::size_t before = aesk_testing::process_threads().size();
        tollan64::glue_static_init();
        // A thread names itself once it runs, so an absent name can still
        // be a job that has not begun: the four one-shot jobs are done when
        // the trace writer is the one thread left beside those.
        const bool settled = aesk_testing::wait_until([before] {
            const std::vector<aesk_testing::ProcessThread> threads = aesk_testing::process_threads();
            return threads.size() == before + 1 && aesk_testing::threads_named("aesk trace").size() == 1;
        });
        std::printf("settled %d\n", settled ? 1 : 0);
        std::fflush(stdout);
        crash_probe::poke(no_access_page(), true);
    });
    EXPECT_TRUE(ended_by_the_fault(result)) << result.output;
    for (const char* line : {"settled 1\n", "[guard] armed on 0x80200010\n", "[guard] done\n", "[fbdump] done\n",
                             "[aesk] RAM dumped (timed)\n", "[crash] access violation (write 0x"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << " in:\n" << result.output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder / "aesk-fbdump"));
    std::ifstream dump(folder / "aesk-ram.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 8u << 20);
    EXPECT_EQ(std::memcmp(bytes.data(), rdram, bytes.size()), 0);
}

}  // namespace
