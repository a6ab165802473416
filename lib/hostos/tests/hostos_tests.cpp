/*
 * Checks the host layer against the operating system itself: real page faults, forked processes,
 * loaded libraries, and the figures of nm and df. Whatever would end or permanently change the
 * test process, such as an exit, a kill or a library that stays loaded, happens in a forked child,
 * which reports through its exit code, its output or a pipe. File tests work in temporary folders
 * and compare permissions and contents afterwards. Small helpers supply the probes: one catches a
 * faulting read, one leaves an orphan process behind, one asks whether a library is loaded.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "aesk_testing/own_process.h"
#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "hostos/clock.h"
#include "hostos/developer_folder.h"
#include "hostos/file.h"
#include "hostos/library.h"
#include "hostos/memory.h"
#include "hostos/piped_program.h"
#include "hostos/process.h"
#include "hostos/thread.h"

namespace {

// One buffer for the whole process, so read_faults may run on just one thread at a time.
sigjmp_buf fault_jump;
// Jumps out, because returning from the handler would run the faulting read again.
void on_fault(int) { siglongjmp(fault_jump, 1); }

// True when reading the byte at p faults.
bool read_faults(volatile const unsigned char* p) {
    // The old actions are kept and put back at the end, so a later crash is handled as it was
    // before the probe.
    struct sigaction action {}, old_segv {}, old_bus {};
    action.sa_handler = on_fault;
    sigaction(SIGSEGV, &action, &old_segv);
    sigaction(SIGBUS, &action, &old_bus);
    bool faulted = false;
    // Gives 0 when set and 1 when on_fault jumps back. The second argument saves the signal mask:
    // without it SIGSEGV would stay blocked after the jump, and the next faulting probe would end
    // the process.
    if (sigsetjmp(fault_jump, 1) == 0) {
        (void)*p;
    } else {
        faulted = true;
    }
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGBUS, &old_bus, nullptr);
    return faulted;
}

TEST(HostMemory, ReservedSpaceFaultsUntilCommitted) {
    // 64 MiB are reserved and just the first MiB is committed, so base + (1 << 20) is the first
    // byte that must still fault.
    const std::size_t size = 64ull << 20;
    auto* base = static_cast<unsigned char*>(hostos::reserve_address_space(size));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(read_faults(base));
    ASSERT_TRUE(hostos::commit_read_write(base, 1 << 20));
    base[0] = 0x5A;
    // The last byte of the committed part, which shows that the commit reaches its end.
    base[(1 << 20) - 1] = 0xA5;
    EXPECT_EQ(base[0], 0x5A);
    EXPECT_FALSE(read_faults(base + 100));
    EXPECT_TRUE(read_faults(base + (1 << 20)));
    // Decommitting must close the pages and drop their contents too: the 0x5A written above reads
    // as 0 once they are committed again.
    ASSERT_TRUE(hostos::decommit(base, 1 << 20));
    EXPECT_TRUE(read_faults(base));
    ASSERT_TRUE(hostos::commit_read_write(base, 1 << 20));
    EXPECT_EQ(base[0], 0) << "a recommitted page starts zeroed";
    EXPECT_TRUE(hostos::release_address_space(base, size));
}

TEST(HostClock, CounterIsMonotonicAndSleepWaits) {
    // At this frequency one tick is a nanosecond, so the 5 ms sleep below has to show as at least
    // 5,000,000 ticks.
    EXPECT_EQ(hostos::perf_frequency(), 1000000000ull);
    std::uint64_t before = hostos::perf_counter();
    hostos::sleep_ms(5);
    std::uint64_t after = hostos::perf_counter();
    EXPECT_GE(after - before, 5000000ull);
}

// A thread that spent a known amount of CPU time is listed by its name with
// at least that much, and no more than the process used in all.
TEST(HostClock, EachThreadsCpuTimeIsListedByItsName) {
    // Holds the burner in its loop until the list has been taken, since a thread that has ended
    // would no longer be in it.
    std::atomic<bool> listed{false};
    // Zero means not measured yet. The burner stores a value of at least 0.05, so the main
    // thread's wait for a nonzero value ends.
    std::atomic<double> spent{0};
    std::thread burner([&] {
        hostos::set_current_thread_name("cpu burner");
        volatile std::uint64_t sink = 0;
        while (hostos::thread_cpu_seconds() < 0.05) sink = sink + 1;
        spent = hostos::thread_cpu_seconds();
        while (!listed) std::this_thread::yield();
    });
    while (spent == 0) std::this_thread::yield();
    const std::vector<hostos::ThreadCpuTime> threads = hostos::process_thread_cpu_seconds();
    // Read after the list: the process total can only have grown meanwhile, so the threads' sum
    // should not exceed it beyond the small margin.
    const double process = hostos::process_cpu_seconds();
    listed = true;
    burner.join();
    const auto found = std::find_if(threads.begin(), threads.end(), [](const auto& t) { return t.name == "cpu burner"; });
    ASSERT_NE(found, threads.end());
    EXPECT_GE(found->seconds, spent.load() - 0.001);
    double sum = 0;
    for (const auto& t : threads) sum += t.seconds;
    EXPECT_LE(sum, process + 0.01);
}

TEST(HostThread, NamesAreCutToTheHostLimit) {
    struct Case { std::string given, kept; };
    // Linux keeps 15 characters and a closing zero. "Game Start Thread" has 17 and loses its last
    // two; the third name has exactly 15 and stays whole.
    const Case cases[] = {
        {"VI Thread", "VI Thread"},
        {"Game Start Thread", "Game Start Thre"},
        {"exactly15chars!", "exactly15chars!"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string seen;
        // Each name is given to a new thread, which leaves the test thread's own name alone.
        std::thread t([&] {
            hostos::set_current_thread_name(c.given);
            seen = hostos::current_thread_name();
        });
        t.join();
        EXPECT_EQ(seen, c.kept) << c.given;
    }
}

TEST(HostProcess, QuickExitFlushesBufferedOutput) {
    const hostos::ChildResult child = hostos::run_in_child([] {
        // With a 4096-byte full buffer the 14 characters stay in memory, so they reach the parent
        // only if quick_exit flushes.
        setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::fputs("still buffered", stdout);
        hostos::quick_exit(7);
    });
    EXPECT_EQ(child.exit_code, 7);
    EXPECT_EQ(child.output, "still buffered");
}

// Writes to buffered stdout, so the text arrives only if the hook runs before the flush.
void print_from_hook() { std::fputs(" and the hook ran", stdout); }

TEST(HostProcess, QuickExitRunsItsHookFirst) {
    const hostos::ChildResult child = hostos::run_in_child([] {
        hostos::set_quick_exit_hook(print_from_hook);
        std::fputs("exiting", stdout);
        hostos::quick_exit(3);
    });
    EXPECT_EQ(child.exit_code, 3);
    EXPECT_EQ(child.output, "exiting and the hook ran");
}

// A process forked the way a library forks (a child that ignores SIGTERM and
// would sleep on), from a child of this test that then ends; its pid.
pid_t orphan_of_a_child(bool guarded) {
    // Made before any fork, so that the grandchild's pid can reach the test even though the child
    // between them has ended.
    int pid_pipe[2];
    EXPECT_EQ(pipe(pid_pipe), 0);
    hostos::run_in_child([&] {
        // Declared outside the if so that it lives until the child's function ends. It has to be
        // there before the fork below.
        std::optional<hostos::ForkedChildrenEndWithThisThread> guard;
        if (guarded) {
            guard.emplace();
        }
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // Lets go of the output streams taken over from the child, so that the sleeper does
            // not hold them open after the child has ended.
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::signal(SIGTERM, SIG_IGN);
            // Longer than the waits in the test that follows, so an early end is not the sleep
            // running out.
            sleep(60);
            // Leaves without running the exit handlers and stdio flushes copied from the child.
            _exit(0);
        }
        (void)!write(pid_pipe[1], &grandchild, sizeof(grandchild));
    });
    // Stays 0 if the read fails, which the callers refuse before they wait for the pid or signal
    // it.
    pid_t grandchild = 0;
    EXPECT_EQ(read(pid_pipe[0], &grandchild, sizeof(grandchild)), static_cast<ssize_t>(sizeof(grandchild)));
    close(pid_pipe[0]);
    close(pid_pipe[1]);
    return grandchild;
}

TEST(HostProcess, ForkedChildrenEndWithTheThreadThatForkedThemOnlyUnderTheGuard) {
    const pid_t guarded = orphan_of_a_child(true);
    ASSERT_GT(guarded, 0);
    EXPECT_TRUE(aesk_testing::wait_until_process_ended(guarded, 10));

    const pid_t unguarded = orphan_of_a_child(false);
    // Also protects the kill below: a pid of 0 would send the signal to the test's whole process
    // group.
    ASSERT_GT(unguarded, 0);
    EXPECT_FALSE(aesk_testing::wait_until_process_ended(unguarded, 1)) << "without the guard the orphan lives on";
    // The orphan ignores SIGTERM and would sleep out its minute, so it is ended with the signal
    // that cannot be ignored.
    kill(unguarded, SIGKILL);
}

// A run_in_child child whose parent is killed while it runs (a benchmark
// stopped with SIGTERM): the child goes too, not left sleeping on.
TEST(HostProcess, AChildEndsWhenItsParentIsKilled) {
    // Three processes take part: the test, a parent that kills itself, and that parent's child.
    // This pipe carries the child's pid from the parent to the test; the inner one carries it from
    // the child to the parent.
    int pid_pipe[2];
    ASSERT_EQ(pipe(pid_pipe), 0);
    hostos::run_in_child([&] {
        int inner[2];
        if (pipe(inner) != 0) _exit(2);
        // run_in_child waits for its child, so it gets a thread of its own while the parent's
        // first thread reads the pid and then ends the process.
        std::thread waiting([&] {
            hostos::run_in_child([&] {
                const pid_t self = getpid();
                (void)!write(inner[1], &self, sizeof(self));
                sleep(60);
            });
        });
        pid_t child = 0;
        // Waiting for the pid makes sure the child is running before its parent dies. Exit codes 2
        // and 3 stand for a failed pipe and a failed read.
        if (read(inner[0], &child, sizeof(child)) != static_cast<ssize_t>(sizeof(child))) _exit(3);
        (void)!write(pid_pipe[1], &child, sizeof(child));
        // Killed in the middle of its wait, as a signal would end it.
        raise(SIGKILL);
    });
    pid_t child = 0;
    ASSERT_EQ(read(pid_pipe[0], &child, sizeof(child)), static_cast<ssize_t>(sizeof(child)));
    close(pid_pipe[0]);
    close(pid_pipe[1]);
    ASSERT_GT(child, 0);
    const bool ended = aesk_testing::wait_until_process_ended(child, 10);
    EXPECT_TRUE(ended) << "the child of a killed parent lives on";
    // On failure the sleeper is removed here, so that it does not outlast the test.
    if (!ended) kill(child, SIGKILL);
}

TEST(HostProcess, StackCaptureSeesTheCallerInsideTheExecutable) {
    std::uintptr_t frames[12];
    // With nothing skipped, the first frame should be the return address in this test's body.
    std::size_t n = hostos::capture_stack(frames, 12, 0);
    ASSERT_GE(n, 2u);
    std::uintptr_t base = hostos::executable_base();
    // Any function of this program would do: its address shows that the reported base is not above
    // the program's code.
    std::uintptr_t self = reinterpret_cast<std::uintptr_t>(&read_faults);
    ASSERT_LE(base, self);
    // The innermost frame returns into this test body, which lies in the executable.
    EXPECT_GE(frames[0], base);
    // An upper bound of 256 MiB above the base, which keeps out addresses in libraries mapped far
    // away.
    EXPECT_LT(frames[0] - base, 0x10000000u);
}

TEST(HostFile, SyncAcceptsFilesAndDirectoriesOfTheRightKindOnly) {
    namespace fs = std::filesystem;
    aesk_testing::TempFolder folder("hostos_sync");
    const fs::path dir = folder.path();
    fs::path file = dir / "data";
    std::ofstream(file) << "x";
    EXPECT_TRUE(hostos::sync_file(file));
    EXPECT_TRUE(hostos::sync_directory(dir));
    EXPECT_FALSE(hostos::sync_file(dir / "missing"));
    EXPECT_FALSE(hostos::sync_directory(file)) << "a plain file is not a directory";
    EXPECT_FALSE(hostos::sync_directory(dir / "missing"));
}

// Two functions of this program, their sizes as binutils' nm reads them from
// the executable's symbol table.
extern "C" [[gnu::noipa]] int hostos_probe_sum(const int* values, int count) {
    int sum = 0;
    // The weight i + 1 makes the order matter: {1, 2, 3} gives 1 + 4 + 9 = 14, the value the code
    // access test expects.
    for (int i = 0; i < count; ++i) sum += values[i] * (i + 1);
    return sum;
}
// An empty body still has a return instruction, so its size is small but not 0. C linkage keeps
// the name as nm prints it, and noipa keeps the compiler from folding the function into its
// callers.
extern "C" [[gnu::noipa]] void hostos_probe_tiny() {}

std::size_t nm_size(const std::string& symbol) {
    // The pid is written out because /proc/self would name the nm process instead of this one.
    const std::string command = "nm -S --defined-only /proc/" + std::to_string(getpid()) + "/exe";
    std::istringstream lines(aesk_testing::shell_output(command));
    std::size_t size = 0;
    for (std::string line; std::getline(lines, line);) {
        unsigned long long value = 0, length = 0;
        char type = 0;
        char name[256] = {};
        // Symbols without a size have just three fields, so they match fewer than 4 and are passed
        // over. A symbol that is not found gives 0, which the caller's check for a size above 0
        // catches.
        if (std::sscanf(line.c_str(), "%llx %llx %c %255s", &value, &length, &type, name) == 4 && symbol == name)
            size = length;
    }
    return size;
}

TEST(HostLibrary, FunctionExtentsAreTheSymbolTablesSizes) {
    for (auto [function, name] : {std::pair{reinterpret_cast<const void*>(&hostos_probe_sum), "hostos_probe_sum"},
                                  std::pair{reinterpret_cast<const void*>(&hostos_probe_tiny), "hostos_probe_tiny"}}) {
        SCOPED_TRACE(name);
        std::size_t size = 0, names = 0;
        ASSERT_TRUE(hostos::function_symbol_extent(function, size, names));
        EXPECT_EQ(size, nm_size(name));
        EXPECT_GT(size, 0u);
        EXPECT_EQ(names, 1u);
    }
    std::size_t size = 0, names = 0;
    // One byte past the start is still inside the function, yet the call must refuse it: it takes
    // a function's first address, unlike the module lookups that accept any address within.
    EXPECT_FALSE(hostos::function_symbol_extent(reinterpret_cast<const char*>(&hostos_probe_sum) + 1, size, names))
        << "no function starts inside another";
}

TEST(HostLibrary, CodeStaysRunnableWhileWritableAndMissingLibrariesSayWhy) {
    // The probe's own page made writable and back: it runs throughout.
    void* code = reinterpret_cast<void*>(&hostos_probe_sum);
    const int values[] = {1, 2, 3};
    // Access changes by whole pages, so more than these 16 bytes is affected. The page must stay
    // executable while writable, because code in use may share it.
    ASSERT_TRUE(hostos::set_code_access(code, 16, hostos::CodeAccess::ReadWriteExecute));
    EXPECT_EQ(hostos_probe_sum(values, 3), 14);
    ASSERT_TRUE(hostos::set_code_access(code, 16, hostos::CodeAccess::ReadExecute));
    EXPECT_EQ(hostos_probe_sum(values, 3), 14);
    std::string error;
    EXPECT_EQ(hostos::open_library("/nonexistent/lib.so", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/lib.so"), std::string::npos) << error;
}

// A system library is named by its file name alone and found where the
// loader looks.
TEST(HostLibrary, SystemLibrariesOpenByFileName) {
    std::string error;
    void* libm = hostos::open_system_library("libm.so.6", error);
    ASSERT_NE(libm, nullptr) << error;
    using Unary = double (*)(double);
    auto* found = reinterpret_cast<Unary>(hostos::library_symbol(libm, "cbrt"));
    ASSERT_NE(found, nullptr);
    // Calling the symbol shows that it is the real function: the cube root of -27 is -3.
    EXPECT_DOUBLE_EQ(found(-27.0), -3.0);
    EXPECT_EQ(hostos::library_symbol(libm, "no_such_function_here"), nullptr);
    hostos::close_library(libm);
    // Emptied so that the text checked below can only come from the failed open.
    error.clear();
    EXPECT_EQ(hostos::open_system_library("libno-such-library.so.9", error), nullptr);
    EXPECT_NE(error.find("libno-such-library.so.9"), std::string::npos) << error;
}

bool resident(const char* file_name) {
    // RTLD_NOLOAD loads nothing and gives a handle only when the library is already there. That
    // handle counts as a use, so it is closed again; otherwise the question itself would keep the
    // library loaded.
    void* library = dlopen(file_name, RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// Two system libraries this program does not link: the one opened plainly
// goes with its last handle, the kept one stays for good: for good in a
// process of its own, so that the test finds it gone when it runs again.
TEST(HostLibrary, AKeptLibraryOutlivesItsLastHandle) {
    aesk_testing::expect_passes_in_child([] {
        const char* const plain = "libzstd.so.1";
        const char* const kept = "libxxhash.so.0";
        // Both must be absent at the start, or finding them loaded later would prove nothing.
        ASSERT_FALSE(resident(plain));
        ASSERT_FALSE(resident(kept));
        std::string error;
        void* handle = hostos::open_system_library(plain, error);
        ASSERT_NE(handle, nullptr) << error;
        EXPECT_TRUE(resident(plain));
        hostos::close_library(handle);
        EXPECT_FALSE(resident(plain)) << "the loader keeps what it may unload: the check below says nothing";

        // Kept before a handle is opened and closed, so the close below gives back the last handle
        // the test holds and the library still has to stay.
        ASSERT_TRUE(hostos::keep_system_library_loaded(kept, error)) << error;
        handle = hostos::open_system_library(kept, error);
        ASSERT_NE(handle, nullptr) << error;
        hostos::close_library(handle);
        EXPECT_TRUE(resident(kept));

        error.clear();
        EXPECT_FALSE(hostos::keep_system_library_loaded("libno-such-library.so.9", error));
        EXPECT_NE(error.find("libno-such-library.so.9"), std::string::npos) << error;
    });
}

// A library found through one of its functions (a Vulkan driver reached
// through the device's entry points) is kept as one kept by name is; an
// address no loaded library holds keeps nothing.
TEST(HostLibrary, ALibraryKeptThroughItsFunctionOutlivesItsLastHandle) {
    aesk_testing::expect_passes_in_child([] {
        const char* const kept = "liblz4.so.1";
        ASSERT_FALSE(resident(kept));
        std::string error;
        void* handle = hostos::open_system_library(kept, error);
        ASSERT_NE(handle, nullptr) << error;
        const void* function = hostos::library_symbol(handle, "LZ4_versionNumber");
        ASSERT_NE(function, nullptr);
        // The function's address stands in for the library's name; the handle is closed only
        // afterwards, since the address is good just while the library is loaded.
        EXPECT_TRUE(hostos::keep_library_of_loaded(function));
        hostos::close_library(handle);
        EXPECT_TRUE(resident(kept));

        // A heap block is a valid address that belongs to no library, so it must be refused just
        // as null is.
        const auto block = std::make_unique<int>(0);
        EXPECT_FALSE(hostos::keep_library_of_loaded(block.get()));
        EXPECT_FALSE(hostos::keep_library_of_loaded(nullptr));
    });
}

TEST(HostFile, PrivateFilesAreOwnerOnlyReplaceOldContentsAndRefuseLinks) {
    namespace fs = std::filesystem;
    aesk_testing::TempFolder folder("hostos_private");
    const fs::path file = folder / "capture.tsv";
    // Longer than the new text, so that a file not emptied first would still show the old tail
    // after "new".
    std::ofstream(file) << "old contents that are longer";
    // Open to everyone beforehand: the call must narrow an existing file to owner read and write,
    // not just set the mode of files it makes.
    fs::permissions(file, fs::perms::all);
    std::FILE* out = hostos::create_private_file(file);
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const fs::path fresh = folder / "fresh.tsv";
    out = hostos::create_private_file(fresh);
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const fs::path target = folder / "target", link = folder / "link.tsv";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, link);
    // Opening through the link would empty the target, so the call must fail and "keep" must still
    // be there.
    EXPECT_EQ(hostos::create_private_file(link), nullptr);
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_EQ(hostos::create_private_file(folder / "missing" / "x.tsv"), nullptr);
}

// Whatever is already at the name, the new file is refused and the thing
// there (or behind it) is left alone.
TEST(HostFile, NewFilesAreMadeOnlyWhereNothingIs) {
    namespace fs = std::filesystem;
    aesk_testing::TempFolder folder("hostos_new_file");
    const fs::path target = folder / "target";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, folder / "link");
    // A link to nothing is the subtle case: an ordinary create would follow it and make "absent",
    // which the check further down rules out.
    fs::create_symlink(folder / "absent", folder / "dangling");
    fs::create_directory(folder / "folder");
    for (const char* name : {"target", "link", "dangling", "folder"}) {
        EXPECT_EQ(hostos::create_new_file(folder / name), nullptr) << name;
    }
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_FALSE(fs::exists(folder / "absent"));
    EXPECT_EQ(hostos::create_new_file(folder / "missing" / "x"), nullptr);

    // The mask is fixed for this one call so that the expected mode does not depend on the user's
    // settings: 0666 less 022 leaves 0644. It is put back at once because it belongs to the whole
    // process.
    const mode_t mask = umask(022);
    std::FILE* out = hostos::create_new_file(folder / "fresh");
    umask(mask);
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    const fs::perms read_all = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    EXPECT_EQ(fs::status(folder / "fresh").permissions() & fs::perms::all, read_all | fs::perms::owner_write);
}

// df is the reference; its figure moves with other writers, so within a
// margin.
TEST(HostFile, FreeSpaceIsWhatDfReports) {
    aesk_testing::TempFolder folder("hostos_free_space");
    std::uint64_t free_bytes = 0;
    ASSERT_TRUE(hostos::free_space(folder.path(), free_bytes));
    // Asks df for plain bytes; tail drops the heading line, and stod skips the blanks before the
    // number.
    const std::string df = aesk_testing::shell_run("df -B1 --output=avail '" + folder.path().string() + "' | tail -n 1").output;
    EXPECT_NEAR(static_cast<double>(free_bytes), std::stod(df), 64.0 * 1024 * 1024);
    EXPECT_FALSE(hostos::free_space(folder / "no such folder", free_bytes));
}

TEST(HostDeveloperFolder, TheFirstAbsoluteChoiceWins) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt dev_dir, state_home, home;
        std::string expected;
    };
    // The developer folder is used as given, while the state folder gets "/aesk" and the home
    // folder "/.local/state/aesk" added. A missing, empty or relative value passes the choice on
    // to the next, and with none left the path is empty.
    const Case cases[] = {
        {"/d", "/s", "/h", "/d"},
        {"", "/s", "/h", "/s/aesk"},
        {"relative", std::nullopt, "/h", "/h/.local/state/aesk"},
        {std::nullopt, "not/absolute", "/h", "/h/.local/state/aesk"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostos::developer_folder_from(c.dev_dir, c.state_home, c.home).string(), c.expected);
    }
}

// The diagnostics threads read the folder until the process is gone, also
// while exit runs static destructors; a handler registered before the first
// call runs after those destructors.
std::string& expected_developer_folder() {
    // Built on the first call, which the test makes before it registers its exit handler. Exit
    // works backwards, so this string still exists when the handler compares against it.
    static std::string expected;
    return expected;
}

TEST(HostDeveloperFolder, StaysWholeWhileTheProcessExits) {
    const hostos::ChildResult child = hostos::run_in_child([] {
        // Longer than a string keeps in place, so a destroyed path would
        // point at freed memory.
        expected_developer_folder() = "/tmp/" + std::string(200, 'd');
        // Set before developer_folder is first called, as the folder is expected to come from this
        // variable.
        setenv("AESK_DEV_DIR", expected_developer_folder().c_str(), 1);
        // Registered before that first call, so it runs after any destructor the call registers.
        // It ends the process with 0 when the path is still whole and with 3 when not.
        std::atexit([] { _exit(hostos::developer_folder().native() == expected_developer_folder() ? 0 : 3); });
        EXPECT_EQ(hostos::developer_folder().native(), expected_developer_folder());
        // The 1 reaches the parent only if the handler did not run.
        std::exit(1);
    });
    EXPECT_EQ(child.exit_code, 0) << child.output;
}

TEST(HostDeveloperFolder, FolderIsPrivateAndLinksAreNeverFollowed) {
    namespace fs = std::filesystem;
    aesk_testing::TempFolder root("hostos_devfolder");
    const fs::path folder = root / "state" / "aesk";
    EXPECT_FALSE(hostos::is_private_folder(folder));
    EXPECT_FALSE(fs::exists(folder)) << "looking makes nothing";
    // The parent folder "state" does not exist either, so the call has to make both levels.
    ASSERT_TRUE(hostos::make_private_folder(folder));
    EXPECT_TRUE(hostos::is_private_folder(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder that is already private is accepted, so callers may repeat the call.
    EXPECT_TRUE(hostos::make_private_folder(folder));

    // A folder others may write to, a link to a folder and a file are refused.
    const fs::path open_folder = root / "open";
    fs::create_directory(open_folder);
    fs::permissions(open_folder, fs::perms::all);
    EXPECT_FALSE(hostos::make_private_folder(open_folder));
    fs::create_directory_symlink(folder, root / "linked");
    EXPECT_FALSE(hostos::make_private_folder(root / "linked"));
    std::ofstream(root / "plain") << "x";
    EXPECT_FALSE(hostos::make_private_folder(root / "plain"));

    // Markers: a real one is taken once; a link is no request and stays, as
    // does the file it points at.
    const fs::path marker = folder / "aesk-ramdump-now";
    ASSERT_TRUE(hostos::put_marker(marker));
    EXPECT_EQ(fs::status(marker).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(hostos::take_marker(marker));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(hostos::take_marker(marker));
    const fs::path target = root / "precious";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, marker);
    EXPECT_FALSE(hostos::take_marker(marker));
    EXPECT_FALSE(hostos::put_marker(marker));
    // Neither call may remove or replace the link, so it must still be a link after both refusals.
    EXPECT_TRUE(fs::is_symlink(marker));
    EXPECT_EQ(hostos::open_file_for_reading(marker), nullptr);
    std::FILE* in = hostos::open_file_for_reading(target);
    ASSERT_NE(in, nullptr);
    char text[8] = {};
    // The file holds four bytes and the buffer eight zeros, so the text stays terminated for the
    // comparison.
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 4u);
    std::fclose(in);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(hostos::open_file_for_reading(folder), nullptr);
}

// The signal mask bit a process's status shows for a broken pipe.
bool ignores_broken_pipes(const std::string& status) {
    const std::size_t at = status.find("SigIgn:");
    if (at == std::string::npos) return false;
    // Signal n is bit n - 1 of the hexadecimal mask: SIGPIPE is 13 on Linux, so a mask of 1000 has
    // its bit set. The 7 skips "SigIgn:", and stoull skips the blank after it.
    return (std::stoull(status.substr(at + 7), nullptr, 16) >> (SIGPIPE - 1) & 1) != 0;
}

// A write to a reader that went away fails in the writer, which goes on; a
// program it starts has the default again.
TEST(BrokenPipes, AWriteToAGoneReaderFailsAndTheProcessGoesOn) {
    aesk_testing::expect_passes_in_child([] {
        hostos::ignore_broken_pipes();
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // With the read end closed the write below has no reader. By default that would raise
        // SIGPIPE and end the process; ignored, it returns -1 with EPIPE.
        close(ends[0]);
        errno = 0;
        EXPECT_EQ(write(ends[1], "x", 1), -1);
        EXPECT_EQ(errno, EPIPE);
        close(ends[1]);

        std::ifstream own("/proc/self/status");
        EXPECT_TRUE(ignores_broken_pipes(std::string(std::istreambuf_iterator<char>(own), {})));
        // An ignored signal stays ignored across exec, so the default must be put back for the
        // started program. The grep shows its own mask, taken over from the shell, and tr turns
        // the line's end into a zero byte before it goes out on descriptor 4.
        const std::unique_ptr<hostos::PipedProgram> program = hostos::PipedProgram::start(
            {"sh", "-c", "grep SigIgn /proc/self/status | tr '\\n' '\\0' >&4"});
        ASSERT_NE(program, nullptr);
        const std::optional<std::string> status = program->receive();
        ASSERT_TRUE(status.has_value());
        // Checked first because ignores_broken_pipes also answers false when the line is missing,
        // which would let the next check pass on an empty reply.
        EXPECT_NE(status->find("SigIgn:"), std::string::npos) << *status;
        EXPECT_FALSE(ignores_broken_pipes(*status)) << *status;
    });
}

}  // namespace
