// A game running in the whole program keeps the program's memory flat: the
// real start-up on a private X server, and a fixture game that, like a game's
// screen loop, submits a graphics task each frame (a fill of one of two
// framebuffers) and swaps the VI between the two.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/own_process.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/tarq/blank_microcode_support.h"
#include "fixture_game.h"
#include "halden/games.h"
#include "halden/translated.h"
#include "port/task_diagnostics.h"
#include "veskor/events.h"
#include "veskor/vi.h"
// Last: Xlib defines names the headers above use.
#include "private_x_server.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>

// The checker's own count of live heap bytes (its interface header ships
// with clang's runtime, not with GCC's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#if defined(__SANITIZE_ADDRESS__)
// The address checker keeps freed blocks out of use for a while, to catch
// late uses, and bounds that store by the bytes asked for, not by the memory
// each block takes. The software device's rasteriser asks for and frees
// hundreds of page-aligned 192-byte blocks each frame: under the default
// bound (256 MiB asked for) the store would reach over a million of them,
// several GiB of a machine other tests share. 16 MiB holds the last few
// seconds' frees, which is still the window a late use is caught in.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

using namespace tollan64;
using aesk_testing::TempFolder;

constexpr const char* test_game = "game.memory.test";
constexpr std::uint32_t task_record = 0x80202000u;
constexpr std::uint32_t display_lists[2] = {0x80203000u, 0x80203100u};
constexpr std::uint32_t framebuffers[2] = {0x80380000u, 0x803D0000u};
constexpr auto warm_up = std::chrono::seconds(5);
constexpr auto measured = std::chrono::seconds(15);

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// What the process holds for itself. Under the address or thread checker its
// resident memory is mostly the checker's (shadow memory, the store of freed
// blocks, per-thread caches, released to the system when the checker
// chooses) and swings by a hundred MiB either way in a steady run; there the
// heap's live bytes are read instead, every block the program and its
// libraries hold.
long program_memory_kib() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return resident_kib();
#endif
}

long warm_kib = 0, later_kib = 0;
std::uint32_t frames = 0;

// The screen loop: one task per frame, waiting until the renderer took the
// last one, and the VI shown the framebuffer just filled; memory is read
// after the warm-up and at the end.
void game_entry(std::uint8_t* rdram, RegisterContext*) {
    const auto start = std::chrono::steady_clock::now();
    bool warmed = false;
    std::chrono::steady_clock::time_point warm_start;
    const std::uint32_t first_task = gfx_task_count();
    while (!vantor::exit_requested()) {
        const auto now = std::chrono::steady_clock::now();
        // Warm once the uber pipelines, the last of start-up, are made: their
        // threads have gone.
        if (!warmed && now - start >= warm_up && aesk_testing::threads_named("Tarq Pipeline").empty()) {
            warm_kib = program_memory_kib();
            warm_start = now;
            warmed = true;
        }
        if (warmed && now - warm_start >= measured) {
            break;
        }
        const std::uint32_t slot = frames % 2;
        shell_testing::write_fill_list(rdram, display_lists[slot], framebuffers[slot],
                                       slot != 0 ? 0xF801F801u : 0x07C107C1u);
        shell_testing::dispatch_list(rdram, task_record, display_lists[slot]);
        frames++;
        aesk_testing::wait_until([&] { return gfx_task_count() - first_task >= frames || vantor::exit_requested(); });
        veskor::set_vi_framebuffer(framebuffers[slot]);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    later_kib = program_memory_kib();
    vantor::request_exit();
}

TEST(GameMemory, ARunningGameKeepsTheProgramsMemoryFlatOnceWarm) {
    AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
    AESK_NEEDS_VULKAN_DEVICE();
    // The program runs once per process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        shell_testing::PrivateXServer x_server;
        ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
        TempFolder data_home;
        const std::filesystem::path user_folder = shell_testing::use_display_and_data_home(x_server.name(), data_home.path());
        tarq_test::registerBlankMicrocode();

        ASSERT_TRUE(shell_testing::choose_fixture_game(user_folder, test_game, 0, game_entry));
        const int status = shell_testing::run_whole_program();
        EXPECT_EQ(status, 0);
        // Far fewer than the 60 a second a game would show: the machine may be
        // loaded, but the loop must have run.
        EXPECT_GT(frames, 100u);
        EXPECT_GT(warm_kib, 0);
        EXPECT_LE(later_kib - warm_kib, 10 * 1024) << "from " << warm_kib << " KiB to " << later_kib << " KiB over "
                                                    << frames << " frames";
    });
}

}  // namespace
