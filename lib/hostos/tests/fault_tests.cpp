// Fault handlers run in forked children: they stay installed for the life of
// a process and a wrong one ends it.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "aesk_testing/child_process.h"
#include "hostos/faults.h"
#include "hostos/memory.h"
#include "hostos/modules.h"

namespace fault_probe {

// The handlers receive just a Fault, so the page they must open reaches them through this global.
// Each child sets it before it installs a handler or touches the page.
std::uint8_t* page = nullptr;

// Gives one page on which an access is sure to fault. With read_only true a read still succeeds
// and a write faults; with false the page is decommitted, so both fault.
std::uint8_t* make_page(bool read_only) {
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* bytes = static_cast<std::uint8_t*>(p);
    read_only ? hostos::protect_read_only(bytes, 4096) : hostos::decommit(bytes, 4096);
    return bytes;
}

// Kept out of line so that the faulting store has a frame and a name of its own, which the back
// trace test looks for. The volatile pointer keeps the store from being dropped.
[[gnu::noinline]] void write_at(volatile std::uint8_t* where) {
    *where = 7;
}

// The caller throws the value away; volatile makes the load happen all the same.
[[gnu::noinline]] int read_at(volatile std::uint8_t* where) {
    return *where;
}

int descend(int depth, volatile std::uint8_t* where);
// Called through a pointer the compiler cannot see through, so the recursion
// keeps one frame per level.
int (*volatile next_level)(int, volatile std::uint8_t*) = descend;

// Goes down depth levels and faults at the bottom. Adding 1 after the call leaves work to do on
// return, so the call is no tail call and every level keeps its frame.
[[gnu::noinline]] int descend(int depth, volatile std::uint8_t* where) {
    if (depth == 0) {
        write_at(where);
        return 0;
    }
    return next_level(depth - 1, where) + 1;
}

}  // namespace fault_probe

namespace {

using hostos::Fault;
using hostos::FaultAction;

// What the handlers leave for the test body. Each child is forked with these untouched, so counts
// begin at 0 in each run, and the child has to print them because the parent's copies don't
// change.
Fault seen;
std::atomic<int> faults{0};
std::atomic<int> steps{0};
std::uintptr_t step_address = 0;

// Commits the page before asking to resume: the faulting instruction runs again, and on a page
// still closed it would fault without end. Faults of another kind are passed on, so seen holds
// access faults alone.
FaultAction open_page(Fault& fault) {
    if (fault.kind != Fault::Kind::access) {
        return FaultAction::continue_search;
    }
    seen = fault;
    ++faults;
    hostos::commit_read_write(fault_probe::page, 4096);
    return FaultAction::continue_execution;
}

TEST(FaultHandlerTest, ReportsTheAccessKindAndAddressThenResumes) {
    struct Case {
        bool write;
        bool read_only_page;
    };
    // A read of a read-only page is left out because it does not fault.
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        auto result = aesk_testing::run_in_child([c] {
            fault_probe::page = fault_probe::make_page(c.read_only_page);
            hostos::add_fault_handler(open_page, true);
            // An offset inside the page, so that a handler given just the page's start would print
            // at=0.
            volatile std::uint8_t* target = fault_probe::page + 0x123;
            c.write ? fault_probe::write_at(target) : static_cast<void>(fault_probe::read_at(target));
            std::printf("faults=%d write=%d at=%d kind=%d\n", faults.load(), seen.write ? 1 : 0,
                        seen.data_address == reinterpret_cast<std::uintptr_t>(target) ? 1 : 0,
                        static_cast<int>(seen.kind));
        });
        EXPECT_EQ(result.exit_code, 0) << result.output;
        // open_page stores a fault only when its kind is access, so kind=0 is the number of
        // Fault::Kind::access.
        EXPECT_EQ(result.output, "faults=1 write=" + std::to_string(c.write ? 1 : 0) + " at=1 kind=0\n")
            << "write " << c.write << " read-only " << c.read_only_page;
    }
}

// A plain signal handler, as another library might have installed. It repairs the page, so
// returning from it reruns the write with success. The lengths passed here and in decline leave
// out the string's closing zero.
void earlier_handler(int, siginfo_t*, void*) {
    const char line[] = "earlier handler\n";
    hostos::write_stderr(line, sizeof(line) - 1);
    hostos::commit_read_write(fault_probe::page, 4096);
}

FaultAction decline(Fault&) {
    const char line[] = "declined\n";
    hostos::write_stderr(line, sizeof(line) - 1);
    return FaultAction::continue_search;
}

TEST(FaultHandlerTest, DeclinedFaultGoesToTheHandlerThatWasThereBefore) {
    auto result = aesk_testing::run_in_child([] {
        fault_probe::page = fault_probe::make_page(false);
        struct sigaction action {};
        action.sa_sigaction = earlier_handler;
        action.sa_flags = SA_SIGINFO;
        // Installed before add_fault_handler, which makes it the handler a declined fault has to
        // reach.
        sigaction(SIGSEGV, &action, nullptr);
        hostos::add_fault_handler(decline, true);
        fault_probe::write_at(fault_probe::page);
        struct sigaction now {};
        // With no new action given, sigaction just reports the current one. After the declined
        // fault that is earlier_handler itself again, not the library's handler.
        sigaction(SIGSEGV, nullptr, &now);
        std::printf("restored=%d\n", now.sa_sigaction == earlier_handler ? 1 : 0);
    });
    EXPECT_EQ(result.exit_code, 0);
    // The order of the lines is the order of the calls: the library's handler is asked first, then
    // the earlier one, and the write has finished before the child prints.
    EXPECT_EQ(result.output, "declined\nearlier handler\nrestored=1\n");

    // With the default before it, a declined fault ends the process as it would have.
    result = aesk_testing::run_in_child([] {
        // Nothing opens the page this time, so the child cannot get past the write and prints no
        // line of its own.
        fault_probe::page = fault_probe::make_page(false);
        hostos::add_fault_handler(decline, true);
        fault_probe::write_at(fault_probe::page);
    });
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's handler was there before: it reports and exits.
    EXPECT_TRUE(result.signal == SIGSEGV || result.exit_code > 0);
    // A search backwards from position 0 can match just at the start, so this asks whether the
    // output begins with the line; the sanitizer's report may follow.
    EXPECT_EQ(result.output.rfind("declined\n", 0), 0u);
#else
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_EQ(result.output, "declined\n");
#endif
}

// Works in two stops for each write. The access fault opens the page and asks for a single step;
// the write then runs, and the step stop closes the page again. Any kind other than single_step is
// taken as the access fault.
FaultAction step_over(Fault& fault) {
    if (fault.kind == Fault::Kind::single_step) {
        ++steps;
        step_address = fault.instruction_address;
        // Turned off at the first stop, so that the code after the write runs on without stopping
        // again.
        hostos::set_single_step(fault, false);
        // Protected again: the next write faults again.
        hostos::protect_read_only(fault_probe::page, 4096);
        return FaultAction::continue_execution;
    }
    seen = fault;
    ++faults;
    hostos::commit_read_write(fault_probe::page, 4096);
    hostos::set_single_step(fault, true);
    return FaultAction::continue_execution;
}

TEST(FaultHandlerTest, SingleStepStopsAfterTheFaultingInstructionOnce) {
    auto result = aesk_testing::run_in_child([] {
        fault_probe::page = fault_probe::make_page(true);
        hostos::add_fault_handler(step_over, false);
        fault_probe::write_at(fault_probe::page);
        // Read between the two writes: a total of 2 at the end could also come from one write that
        // stepped twice.
        const int after_first = steps.load();
        const std::uintptr_t fault_ip = seen.instruction_address;
        fault_probe::write_at(fault_probe::page + 1);
        // moved=1 needs the step to stop one to fifteen bytes past the faulting instruction.
        // Reading page[1] here does not fault, since the page was left read-only rather than
        // decommitted.
        std::printf("faults=%d steps=%d first=%d moved=%d value=%d\n", faults.load(), steps.load(), after_first,
                    step_address > fault_ip && step_address - fault_ip <= 15 ? 1 : 0, fault_probe::page[1]);
    });
    EXPECT_EQ(result.exit_code, 0);
    // Each write faulted (the page was protected again after the step) and stored its byte.
    EXPECT_EQ(result.output, "faults=2 steps=2 first=1 moved=1 value=7\n");
}

// Filled inside the handler and read by the test body after the write has resumed. The 64 places
// leave room for the frames above the 21 of descend.
std::uintptr_t frames[64];
std::size_t frame_count = 0;
char leaf_name[128];
std::uintptr_t leaf_offset = 0;

// Walks the stack and names the faulting function while still in the handler, then opens the page
// so the write can finish. A failed lookup leaves an empty leaf name, which shows up in the
// printed line.
FaultAction trace(Fault& fault) {
    frame_count = hostos::fault_back_trace(fault, frames, 64);
    if (!hostos::find_function_name(fault.instruction_address, leaf_name, sizeof(leaf_name), leaf_offset)) {
        leaf_name[0] = '\0';
    }
    hostos::commit_read_write(fault_probe::page, 4096);
    return FaultAction::continue_execution;
}

TEST(FaultHandlerTest, BackTraceFromTheFaultWalksEveryFrame) {
    auto result = aesk_testing::run_in_child([] {
        // Done before the fault, so that the lookup inside the handler finds the modules already
        // recorded.
        hostos::record_modules();
        fault_probe::page = fault_probe::make_page(false);
        hostos::add_fault_handler(trace, true);
        fault_probe::descend(20, fault_probe::page);
        int descend_frames = 0;
        char name[128];
        std::uintptr_t offset = 0;
        for (std::size_t i = 0; i < frame_count; ++i) {
            // The comparison is with the whole name, so it also requires names to come without
            // their parameter list.
            if (hostos::find_function_name(frames[i], name, sizeof(name), offset) &&
                std::strcmp(name, "fault_probe::descend") == 0) {
                ++descend_frames;
            }
        }
        std::printf("leaf=%s descend=%d\n", leaf_name, descend_frames);
    });
    EXPECT_EQ(result.exit_code, 0);
    // write_at's caller is descend(0), then 20 more levels.
    EXPECT_EQ(result.output, "leaf=fault_probe::write_at descend=21\n");
}

// What the loader itself says, outside a signal handler, is the reference.
TEST(ModuleTableTest, NamesModulesAndFunctionsAsTheLoaderDoes) {
    hostos::record_modules();
    // The typed pointer gives the function an address that can be cast to a plain pointer for the
    // table.
    void (*terminate)() = std::terminate;
    struct Case {
        const char* what;
        const void* address;
    };
    const Case cases[] = {
        {"libc write", reinterpret_cast<const void*>(&write)},
        {"libc qsort", reinterpret_cast<const void*>(&qsort)},
        {"libstdc++ terminate", reinterpret_cast<const void*>(terminate)},
    };
    for (const Case& c : cases) {
        Dl_info info{};
        ASSERT_NE(dladdr(c.address, &info), 0) << c.what;
        ASSERT_NE(info.dli_sname, nullptr) << c.what;
        // One byte past the start, as a return address or a fault would be: the lookups must
        // accept an address in the middle of a function and give its distance from the start.
        const auto inside = reinterpret_cast<std::uintptr_t>(c.address) + 1;
        hostos::CodeLocation location;
        ASSERT_TRUE(hostos::find_module(inside, location)) << c.what;
        std::string file = info.dli_fname;
        // The table keeps the file name without its folders: "/lib/libc.so.6" is expected as
        // "libc.so.6". A name without a slash is kept whole, since npos + 1 is 0.
        EXPECT_EQ(location.module, file.substr(file.rfind('/') + 1)) << c.what;
        EXPECT_EQ(location.module_offset, inside - reinterpret_cast<std::uintptr_t>(info.dli_fbase)) << c.what;

        int status = 0;
        // A C name such as qsort is not a mangled one, so status is nonzero and the name is used
        // as it stands. The result is allocated with malloc, hence the free, which accepts null.
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        std::string expected = status == 0 ? demangled : info.dli_sname;
        std::free(demangled);
        // Cuts the parameter list, so "std::terminate()" becomes "std::terminate".
        expected = expected.substr(0, expected.find('('));
        char name[128];
        std::uintptr_t offset = 0;
        ASSERT_TRUE(hostos::find_function_name(inside, name, sizeof(name), offset)) << c.what;
        // Aliases share an address; the loader and the table may pick different ones.
        Dl_info by_name{};
        void* named = dlsym(RTLD_DEFAULT, name);
        EXPECT_TRUE(expected == name || (named != nullptr && dladdr(named, &by_name) != 0 &&
                                         by_name.dli_saddr == info.dli_saddr))
            << c.what << ": " << name << " vs " << expected;
        EXPECT_EQ(offset, inside - reinterpret_cast<std::uintptr_t>(info.dli_saddr)) << c.what;
    }
    char name[8];
    std::uintptr_t offset = 0;
    hostos::CodeLocation location;
    // A stack address lies in no module, so both lookups must say no instead of giving the nearest
    // one.
    int on_stack = 0;
    EXPECT_FALSE(hostos::find_module(reinterpret_cast<std::uintptr_t>(&on_stack), location));
    EXPECT_FALSE(hostos::find_function_name(reinterpret_cast<std::uintptr_t>(&on_stack), name, sizeof(name), offset));
}

}  // namespace
