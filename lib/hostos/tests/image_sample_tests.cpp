#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/image_lock.h"
#include "hostos/process.h"
#include "hostos/thread.h"
#include "hostos/thread_sample.h"
#include "process_probes.h"

// A loop that lives in one function only, so every sample of the spinning
// thread must fall inside this function's range.
extern "C" [[gnu::noinline]] void hostos_test_spin(std::atomic<bool>* started, const std::atomic<bool>* stop) {
    started->store(true);
    // The builtin is expanded in place at every optimisation level; the
    // atomic's own load is an out-of-line call in unoptimised builds, and
    // samples would land in it.
    while (!__atomic_load_n(reinterpret_cast<const bool*>(stop), __ATOMIC_RELAXED)) {
    }
}

namespace {

// The file path of the mapping that holds `address`, from /proc/self/maps.
std::string mapping_of(std::uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        fields >> std::hex >> start >> dash >> end;
        if (address >= start && address < end) {
            const std::size_t slash = line.find('/');
            return slash == std::string::npos ? std::string() : line.substr(slash);
        }
    }
    return {};
}

TEST(HostImageLock, TheWholeExecutableIsMappedAndLockedUntilUnlocked) {
    const long before = hostos_testing::locked_memory_kb();
    hostos::ExecutableLock lock;
    ASSERT_TRUE(hostos::lock_executable_image(lock));
    EXPECT_EQ(lock.size, std::filesystem::file_size(std::filesystem::read_symlink("/proc/self/exe")));
    ASSERT_NE(lock.view, nullptr);
    EXPECT_EQ(std::memcmp(lock.view, "\x7f" "ELF", 4), 0);
    const long page_kb = 4;
    if (hostos_testing::mlock_takes_effect) {
        EXPECT_GE(hostos_testing::locked_memory_kb() - before, static_cast<long>(lock.size / 1024) - page_kb);
    }

    hostos::unlock_executable_image(lock);
    EXPECT_EQ(hostos_testing::locked_memory_kb(), before);
    EXPECT_EQ(lock.view, nullptr);
    hostos::unlock_executable_image(lock);  // a cleared lock is left alone
    EXPECT_EQ(hostos_testing::locked_memory_kb(), before);
}

TEST(HostThreadSample, ASpinningThreadIsSampledInsideItsFunction) {
    const hostos_testing::SymbolRange spin = hostos_testing::nm_symbol_range("hostos_test_spin");
    ASSERT_GT(spin.size, 0u);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::thread spinner(hostos_test_spin, &started, &stop);
    ASSERT_TRUE(aesk_testing::wait_until([&] { return started.load(); }));
    const std::uintptr_t base = hostos::executable_base();
    for (int i = 0; i < 3; ++i) {
        const auto ip = hostos::sample_instruction_pointer(spinner.native_handle(), std::chrono::seconds(5));
        ASSERT_TRUE(ip.has_value());
#if defined(__SANITIZE_THREAD__)
        // Under the thread sanitiser the loop's atomic load is a call into its
        // runtime, where the loop spends most of its time; a sample that lands
        // there is inside the spinning thread all the same.
        if (mapping_of(*ip).find("libtsan") != std::string::npos) {
            continue;
        }
#endif
        EXPECT_GE(*ip - base, spin.start);
        EXPECT_LT(*ip - base, spin.start + spin.size);
    }
    stop = true;
    spinner.join();
}

TEST(HostThreadSample, AWaitingThreadAnswersFromTheSystemLibrary) {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<pid_t> waiter_id{0};
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        waiter_id = static_cast<pid_t>(hostos::current_thread_id());
        wake.wait(lock, [&] { return done; });
    });
    ASSERT_TRUE(aesk_testing::wait_until([&] { return waiter_id.load() != 0; }));
    // Asleep in the kernel, that is inside the wait's system call.
    ASSERT_TRUE(aesk_testing::wait_until_waiting(waiter_id));
    const auto ip = hostos::sample_instruction_pointer(waiter.native_handle(), std::chrono::seconds(5));
    ASSERT_TRUE(ip.has_value());
    EXPECT_NE(mapping_of(*ip).find("libc"), std::string::npos) << mapping_of(*ip);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_one();
    waiter.join();  // the signal did not break the wait
}

TEST(HostThreadSample, TheCallingThreadIsNeverSampled) {
    EXPECT_FALSE(hostos::sample_instruction_pointer(pthread_self(), std::chrono::milliseconds(100)).has_value());
}

}  // namespace
