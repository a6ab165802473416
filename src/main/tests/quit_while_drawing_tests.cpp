// A quit while the game's first frame waits for the renderer's uber
// pipelines, which are still compiling: the frame is dropped and the process
// ends within the bound, with its status and its settings written. The whole
// program runs in a child process, which it ends as main does.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "aesk_testing/child_process.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "aesk_testing/tarq/blank_microcode_support.h"
#include "fixture_game.h"
#include "port/task_diagnostics.h"
#include "shell/startup.h"
// Last: Xlib defines names the headers above use.
#include "private_x_server.h"

namespace {

using aesk_testing::TempFolder;

constexpr const char* test_game = "game.quit.test";
constexpr std::uint32_t task_record = 0x80202000u, display_list = 0x80203000u, framebuffer = 0x80380000u;
// As for the other quits: 2 s asked, with room for a loaded two-core machine
// where the threads left compiling share the processors with the quit.
constexpr std::chrono::seconds quit_bound{5};
// Longer than the bound: a quit that waited for the compile ends after it.
constexpr std::chrono::seconds load_limit{20};

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The machine as a loaded one is to the compiler: the whole process on one
// processor, the pipeline threads at the lowest priority and a thread that
// spins at the normal one for `load_limit`. The compile then takes as long
// as the spinning lasts, while the quit still gets its share.
void load_the_compiler() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof(one), &one);
    }
    const sched_param lowest{};
    for (const pid_t pipeline_thread : aesk_testing::threads_named("Tarq Pipeline")) {
        sched_setscheduler(pipeline_thread, SCHED_IDLE, &lowest);
    }
    std::thread([] {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < load_limit) {
        }
    }).detach();
}

// Submits one frame as soon as the pipelines compile, gives the renderer time
// to take it (a frame's count goes up as it begins), then quits as SIGTERM
// does; says what held at the quit.
void game_entry(std::uint8_t* rdram, RegisterContext*) {
    aesk_testing::wait_until([] { return !aesk_testing::threads_named("Tarq Pipeline").empty(); });
    load_the_compiler();
    const std::uint32_t first_task = tollan64::gfx_task_count();
    shell_testing::write_fill_list(rdram, display_list, framebuffer, 0x07C107C1u);
    shell_testing::dispatch_list(rdram, task_record, display_list);
    aesk_testing::wait_until([] { return false; }, std::chrono::milliseconds(300));
    std::printf("compiling at quit: %d\n", aesk_testing::threads_named("Tarq Pipeline").empty() ? 0 : 1);
    // Taken while the pipelines compile: its full sync waits for them.
    std::printf("frame taken at quit: %d\n", tollan64::gfx_task_count() != first_task ? 1 : 0);
    std::printf("quit at: %lld\n", now_ns());
    std::fflush(stdout);
    kill(getpid(), SIGTERM);
    aesk_testing::wait_until([] { return vantor::exit_requested(); });
}

long long value_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

TEST(QuitWhileDrawing, AFrameWaitingForThePipelinesIsDroppedAndTheProcessEndsInTime) {
    AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
    AESK_NEEDS_VULKAN_DEVICE();
    shell_testing::PrivateXServer x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    TempFolder data_home;
    const std::filesystem::path user_folder = shell_testing::use_display_and_data_home(x_server.name(), data_home.path());

    const aesk_testing::ChildResult result = aesk_testing::run_in_child([&] {
        tarq_test::registerBlankMicrocode();
        if (!shell_testing::choose_fixture_game(user_folder, test_game, 0, game_entry)) {
            std::exit(90);
        }
        tollan64::end_program(shell_testing::run_whole_program());
    });
    const long long ended = now_ns();
    const long long quit = value_after(result.output, "quit at: ");
    ASSERT_GT(quit, 0) << result.output;
    EXPECT_EQ(value_after(result.output, "compiling at quit: "), 1) << "the pipelines were made before the quit";
    EXPECT_EQ(value_after(result.output, "frame taken at quit: "), 1) << "the renderer did not take the frame";
    EXPECT_LT(ended - quit, std::chrono::nanoseconds(quit_bound).count()) << (ended - quit) / 1000000 << " ms";
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.signal, 0);
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(user_folder / (std::string(name) + ".bak"))) << name;
    }
}

}  // namespace
