// The window's close and the quit signals while a game runs, with the
// program's own menus: a close asks the player first (the settings menu's
// quit prompt) and the game goes on; SIGINT or SIGTERM ends the program
// within the bound and asks nothing, also while that prompt is open. The
// whole program runs in a child process, which it ends as main does.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "aesk_testing/child_process.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/wait.h"
#include "fixture_game.h"
#include "shell/startup.h"
#include "ui/program_menus.h"
#include "ui/prompt.h"
#include "vantor/game_registry.h"
// Last: Xlib defines names the headers above use.
#include "private_x_server.h"

namespace {

using aesk_testing::TempFolder;

constexpr const char* test_game = "game.close.test";
constexpr const char* window_title = "Aeskyra - Vantored";
// As for the other quits: 2 s asked, with room for a loaded two-core machine.
constexpr std::chrono::seconds quit_bound{5};
// How long the game goes on with the prompt open before the check that it
// still runs: many pumps of the main thread.
constexpr std::chrono::milliseconds unanswered_for{500};

enum class Cause { CloseThenTerminate, Terminate, Interrupt };

// Set in the child before the program starts; the game's thread reads them.
Cause cause = Cause::Terminate;
const shell_testing::PrivateXServer* x_server = nullptr;

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void send_quit_signal(int number) {
    std::printf("quit at: %lld\n", now_ns());
    std::fflush(stdout);
    kill(getpid(), number);
}

// Waits for the UI the renderer sets up beside the game, then does what the
// case asks; says what held on the way.
void game_entry(std::uint8_t*, RegisterContext*) {
    const bool ui_up = aesk_testing::wait_until([] {
        return !vantorui::prompt_parts().context.is_none() &&
               !vantorui::program_menus().config_menu_context_id().is_none();
    });
    std::printf("ui up: %d\n", ui_up ? 1 : 0);
    if (cause == Cause::CloseThenTerminate) {
        std::printf("windows asked: %d\n", x_server->ask_windows_titled_to_close(window_title));
        std::printf("prompt shown: %d\n", aesk_testing::wait_until(vantorui::is_prompt_open) ? 1 : 0);
        std::this_thread::sleep_for(unanswered_for);
        std::printf("quit before the answer: %d\n", vantor::exit_requested() ? 1 : 0);
        // Read before the signal: once the quit is under way the program's
        // own tear-down may close the prompt, so a read after it races that.
        std::printf("prompt open at the signal: %d\n", vantorui::is_prompt_open() ? 1 : 0);
        send_quit_signal(SIGTERM);
    } else {
        send_quit_signal(cause == Cause::Interrupt ? SIGINT : SIGTERM);
    }
    const bool quitting = aesk_testing::wait_until([] { return vantor::exit_requested(); });
    if (cause != Cause::CloseThenTerminate) {
        // A signal asks nothing.
        std::printf("prompt open at quit: %d\n", vantorui::is_prompt_open() ? 1 : 0);
    }
    std::fflush(stdout);
    if (!quitting) {
        // A failure, not a hang: nothing else would end the program.
        std::_Exit(91);
    }
}

long long value_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

struct CloseCase {
    const char* name;
    Cause cause;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class QuitInAGame : public testing::TestWithParam<CloseCase> {};

TEST_P(QuitInAGame, ACloseAsksAndASignalEndsTheProgramInTime) {
    AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
    AESK_NEEDS_VULKAN_DEVICE();
    const CloseCase& c = GetParam();
    shell_testing::PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    TempFolder data_home;
    const std::filesystem::path user_folder = shell_testing::use_display_and_data_home(server.name(), data_home.path());

    const aesk_testing::ChildResult result = aesk_testing::run_in_child([&] {
        cause = c.cause;
        x_server = &server;
        // As a user's terminal has them: a test started in the background
        // inherits SIGINT ignored, and SDL then leaves it so.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        if (!shell_testing::choose_fixture_game(user_folder, test_game, 0, game_entry)) {
            std::exit(90);
        }
        tollan64::end_program(shell_testing::run_whole_program());
    });
    const long long ended = now_ns();
    const std::string& out = result.output;
    ASSERT_EQ(value_after(out, "ui up: "), 1) << "the menus and the prompt were never made\n" << out;
    const bool closed = c.cause == Cause::CloseThenTerminate;
    if (closed) {
        EXPECT_EQ(value_after(out, "windows asked: "), 1) << out;
        EXPECT_EQ(value_after(out, "prompt shown: "), 1) << "the close asked nothing\n" << out;
        EXPECT_EQ(value_after(out, "quit before the answer: "), 0) << "the close quit at once\n" << out;
        EXPECT_EQ(value_after(out, "prompt open at the signal: "), 1) << out;
    } else {
        EXPECT_EQ(value_after(out, "prompt open at quit: "), 0) << out;
    }
    const long long quit = value_after(out, "quit at: ");
    ASSERT_GT(quit, 0) << out;
    EXPECT_LT(ended - quit, std::chrono::nanoseconds(quit_bound).count()) << (ended - quit) / 1000000 << " ms";
    EXPECT_EQ(result.exit_code, 0) << (result.exit_code == 91 ? "the signal did not quit\n" : "") << out;
    EXPECT_EQ(result.signal, 0);
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(user_folder / (std::string(name) + ".bak"))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, QuitInAGame,
                         testing::Values(CloseCase{"WindowClosedThenTerminated", Cause::CloseThenTerminate},
                                         CloseCase{"Terminated", Cause::Terminate},
                                         CloseCase{"Interrupted", Cause::Interrupt}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
