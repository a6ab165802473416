// The whole program, started as its user starts it: its first start, its
// arguments, each way a quit begins while it starts, its idle memory and a
// failed start of the stored game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/spawn.h"
#include "shell/exit_error.h"
#include "shell/graphics_host.h"
#include "shell/startup.h"
#include "private_x_server.h"
#include "test_files.h"
#include "window_report.h"

namespace {

using namespace tollan64;
using aesk_testing::TempFolder;
using shell_testing::find_window;
using shell_testing::window_title;
using shell_testing::xwininfo_number;

// Starts the program with standard error going to a file, waits for its
// window, then asks it to quit as closing the window does (SDL turns SIGTERM
// into a quit event). Returns the window's report; `status` the exit status.
// Without "--start": that one begins the stored game two seconds in, and a
// loaded machine can take longer than that to show the window, so the failed
// start's line would race the checks of standard error.
std::string run_until_window(const std::string& program, const std::filesystem::path& error_file, int& status) {
    const pid_t pid = aesk_testing::spawn_program(program, {"--show-console"}, {}, error_file);
    if (pid < 0) {
        status = -1;
        return {};
    }
    const std::string info = find_window(pid);
    kill(pid, SIGTERM);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return info;
}

// The whole program: a fresh user data folder gets its four files, the window
// opens, and the program ends normally when asked to quit.
// The program's own size, or that shape fitted to a smaller screen.
void expect_program_window_size(const std::string& info) {
    const std::string root = hostos::run_program({"xwininfo", "-root"}).standard_output;
    const WindowSize fitted =
        fit_window_size({default_window_width, default_window_height},
                        {xwininfo_number(root, "Width:"), xwininfo_number(root, "Height:")});
    EXPECT_EQ(xwininfo_number(info, "Width:"), fitted.width) << info;
    EXPECT_EQ(xwininfo_number(info, "Height:"), fitted.height) << info;
}

TEST(Program, FreshStartWritesTheConfigurationOpensTheWindowAndQuits) {
    AESK_NEEDS_DISPLAY();
    TempFolder data_home;
    setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int status = -1;
    const std::string info = run_until_window(AESK_PROGRAM, data_home / "stderr.txt", status);
    expect_program_window_size(info);
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(data_home / "AeskyraVantored" / name)) << name;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shell_testing::read_file(data_home / "stderr.txt"), "") << "the shipped mappings load";
}

// Without the mapping file beside it the program says so once and runs.
TEST(Program, MissingControllerMappingsAreOneLineOnly) {
    AESK_NEEDS_DISPLAY();
    TempFolder folder;
    // Not the folder itself: its user data folder would be the program's copy.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path program = folder / "AeskyraVantored";
    std::filesystem::copy_file(AESK_PROGRAM, program);
    // The UI's assets stay: only the mappings are missing.
    std::filesystem::copy(std::filesystem::path(AESK_PROGRAM).parent_path() / "assets", folder / "assets",
                          std::filesystem::copy_options::recursive);
    int status = -1;
    const std::string info = run_until_window(program.string(), folder / "stderr.txt", status);
    expect_program_window_size(info);
    EXPECT_EQ(status, 0);
    const std::string errors = shell_testing::read_file(folder / "stderr.txt");
    EXPECT_EQ(errors.rfind("Failed to load controller mappings: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

int wait_for_status(pid_t pid) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The shell's view of the arguments, from the program itself: nothing else
// runs, so no display is needed.
TEST(Program, ArgumentsItDoesNotTakeEndWithStatusTwoAndHelpWithZero) {
    TempFolder folder;
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    const pid_t bad =
        aesk_testing::spawn_program(AESK_PROGRAM, {"--start", "game.z64"}, folder / "out.txt", folder / "err.txt");
    ASSERT_GT(bad, 0);
    EXPECT_EQ(wait_for_status(bad), 2);
    EXPECT_EQ(shell_testing::read_file(folder / "err.txt"),
              "AeskyraVantored: unknown argument \"game.z64\"; the arguments are --start and --show-console (see "
              "--help)\n");
    EXPECT_EQ(shell_testing::read_file(folder / "out.txt"), "");

    const pid_t help =
        aesk_testing::spawn_program(AESK_PROGRAM, {"--help"}, folder / "out.txt", folder / "err.txt");
    ASSERT_GT(help, 0);
    EXPECT_EQ(wait_for_status(help), 0);
    EXPECT_EQ(shell_testing::read_file(folder / "out.txt").rfind("Usage: AeskyraVantored [--start] [--show-console]\n", 0),
              0u);
    EXPECT_EQ(shell_testing::read_file(folder / "err.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "nothing was set up";
}

// A test that points the programs it starts at a server and a data folder of
// its own puts the suite's back when it ends: the tests after it in the same
// process start theirs on the suite's server.
class KeptVariables {
public:
    KeptVariables() {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            values_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~KeptVariables() {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (values_[i]) {
                setenv(names[i], values_[i]->c_str(), 1);
            } else {
                unsetenv(names[i]);
            }
        }
    }
    KeptVariables(const KeptVariables&) = delete;
    KeptVariables& operator=(const KeptVariables&) = delete;

private:
    static constexpr const char* names[] = {"DISPLAY", "XDG_DATA_HOME"};
    std::vector<std::optional<std::string>> values_;
};

// The requirement is 2 s. A quit that waited for the compiler took from a few
// seconds up to minutes; this leaves room for a loaded two-core machine,
// where the threads left compiling share the processors with the quit.
constexpr std::chrono::seconds quit_bound{5};

struct QuitCase {
    const char* name;
    // While set-up is still under way or once the uber pipelines are
    // compiling.
    bool while_pipelines_compile;
    void (*cause)(pid_t, shell_testing::PrivateXServer&);
    int status;
    const char* line;  // on standard error, or null
};

void PrintTo(const QuitCase& c, std::ostream* out) {
    *out << c.name;
}

class QuitWhileStarting : public testing::TestWithParam<QuitCase> {};

// Each way a quit begins, while the renderer still sets itself up or
// compiles its pipelines: the process ends within the bound with its status,
// and writes the settings again (the second write leaves the first as the
// backup). Each run has an X server of its own, which one case takes away.
TEST_P(QuitWhileStarting, EndsWithinTheBoundWithItsStatusAndTheSettingsWritten) {
    AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
    AESK_NEEDS_VULKAN_DEVICE();
    const QuitCase& c = GetParam();
    const KeptVariables kept;
    shell_testing::PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    TempFolder folder;
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {}, folder / "out.txt", folder / "err.txt");
    ASSERT_GT(pid, 0);
    // The renderer names its device once it has one, and compiles its fixed
    // programs next.
    const bool ready = aesk_testing::wait_until([&] {
        return c.while_pipelines_compile
                   ? aesk_testing::thread_count_named(pid, "Tarq Pipeline") > 0
                   : shell_testing::read_file(folder / "out.txt").find("Device Name: ") != std::string::npos;
    });
    if (!ready) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << (c.while_pipelines_compile ? "no pipeline compiled" : "no device") << "\n"
               << "on " << server.name() << "\n"
               << shell_testing::read_file(folder / "out.txt") << shell_testing::read_file(folder / "err.txt");
    }

    const auto caused = std::chrono::steady_clock::now();
    c.cause(pid, server);
    int wait_status = 0;
    const bool ended = aesk_testing::wait_until([&] { return waitpid(pid, &wait_status, WNOHANG) == pid; });
    const auto took = std::chrono::steady_clock::now() - caused;
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &wait_status, 0);
    }
    ASSERT_TRUE(ended) << "the program did not quit";
    EXPECT_LT(took, quit_bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    const std::string errors = shell_testing::read_file(folder / "err.txt");
    // What the program said is the one record of why it ended otherwise (a
    // sanitizer's report among it): the folder goes with the test.
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == c.status) << wait_status << "\n" << errors;
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / "AeskyraVantored" / (std::string(name) + ".bak"))) << name;
    }
    if (c.line != nullptr) {
        EXPECT_NE(errors.find(c.line), std::string::npos) << errors;
    }
}

void interrupt(pid_t pid, shell_testing::PrivateXServer&) { kill(pid, SIGINT); }
void terminate(pid_t pid, shell_testing::PrivateXServer&) { kill(pid, SIGTERM); }
void destroy_window(pid_t, shell_testing::PrivateXServer& server) {
    EXPECT_EQ(server.windows_titled(window_title, true), 1);
}
void close_window(pid_t, shell_testing::PrivateXServer& server) {
    EXPECT_EQ(server.ask_windows_titled_to_close(window_title), 1);
}
void end_server(pid_t, shell_testing::PrivateXServer& server) { server.stop(); }

INSTANTIATE_TEST_SUITE_P(
    Causes, QuitWhileStarting,
    testing::Values(
        QuitCase{"InterruptDuringSetUp", false, interrupt, 0, nullptr},
        QuitCase{"TerminateDuringSetUp", false, terminate, 0, nullptr},
        QuitCase{"Interrupt", true, interrupt, 0, nullptr},
        QuitCase{"Terminate", true, terminate, 0, nullptr},
        // No game yet, so nothing to ask about.
        QuitCase{"WindowClosed", true, close_window, 0, nullptr},
        QuitCase{"WindowDestroyed", true, destroy_window, exit_status_display_lost,
                 "[aesk] The display is gone: the window was destroyed by another program."},
        QuitCase{"ServerGone", true, end_server, exit_status_display_lost,
                 "[aesk] The display is gone: the connection to the X server"}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// A quit at any moment of the UI's set-up, which runs on the render thread
// from the moment the device is named: the menus are still being built while
// the pump sees the quit and tells the mod menu that the game state changed.
// One quit rarely lands in the narrow moments; many runs at spread delays
// after the device's name do.
TEST(Program, QuitAtAnyMomentOfTheUiSetUpEndsWithItsStatusAndTheSettingsWritten) {
    AESK_NEEDS_PROGRAM("Xvfb", "xvfb");
    AESK_NEEDS_VULKAN_DEVICE();
    const KeptVariables kept;
    shell_testing::PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int run = 0;
    for (const int delay_ms : {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 5, 5, 8, 8, 12, 12, 20, 20, 35, 50}) {
        const int signal_number = run++ % 2 == 0 ? SIGTERM : SIGINT;
        TempFolder folder;
        setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
        const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {}, folder / "out.txt", folder / "err.txt");
        ASSERT_GT(pid, 0);
        const bool named = aesk_testing::wait_until([&] {
            return shell_testing::read_file(folder / "out.txt").find("Device Name: ") != std::string::npos;
        });
        if (!named) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "no device\n" << shell_testing::read_file(folder / "out.txt")
                   << shell_testing::read_file(folder / "err.txt");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        kill(pid, signal_number);
        int wait_status = 0;
        const bool ended = aesk_testing::wait_until([&] { return waitpid(pid, &wait_status, WNOHANG) == pid; });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
        }
        const std::string out = shell_testing::read_file(folder / "out.txt");
        const std::string errors = shell_testing::read_file(folder / "err.txt");
        SCOPED_TRACE(std::string(signal_number == SIGTERM ? "SIGTERM " : "SIGINT ") + std::to_string(delay_ms) +
                     " ms after the device's name\n" + out + errors);
        ASSERT_TRUE(ended) << "the program did not quit";
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
        EXPECT_EQ(out.find("[ERROR]"), std::string::npos);
        for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
            EXPECT_TRUE(std::filesystem::exists(folder / "AeskyraVantored" / (std::string(name) + ".bak"))) << name;
        }
        if (testing::Test::HasFailure()) return;
    }
}

// The resident memory of a process, in KiB (0 when it is gone).
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// With no game running, the frame loop must not grow the program: once
// start-up has ended, 15 s add at most 10 MB. Start-up ends with the uber
// pipelines, whose threads are seen come and go; on a loaded machine that
// takes anything from one second to many.
TEST(Program, IdleWithoutAGameKeepsItsMemoryFlat) {
    AESK_NEEDS_DISPLAY();
    TempFolder folder;
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const pid_t pid = aesk_testing::spawn_program(AESK_PROGRAM, {}, folder / "out.txt", folder / "err.txt");
    ASSERT_GT(pid, 0);
    const auto creating = [pid] { return aesk_testing::thread_count_named(pid, "Tarq Pipeline"); };
    EXPECT_TRUE(aesk_testing::wait_until([&] { return creating() > 0; })) << "the pipelines' creation";
    EXPECT_TRUE(aesk_testing::wait_until([&] { return creating() == 0; })) << "the pipelines' creation ending";
    const long warm = resident_kib(pid);
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const long later = resident_kib(pid);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_status(pid), 0);
    EXPECT_GT(warm, 0);
    EXPECT_LE(later - warm, 10 * 1024) << "from " << warm << " KiB to " << later << " KiB";
}

// "--start" without a usable stored image: the failed start is reported once
// and the program stays up, back at the launcher's idle state, until asked to
// quit, even with the error's box still open. A file the user put at the
// stored image's place is moved aside only with a line that names it, and
// kept by a build that knows no image.
TEST(Program, StartWithoutAUsableStoredImageSaysSoOnceAndStaysUp) {
    AESK_NEEDS_DISPLAY();
    TempFolder folder;
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path stored = folder / "AeskyraVantored" / "aesk.n64.us.1.1.z64";
    std::filesystem::create_directories(stored.parent_path());
    shell_testing::write_file(stored, "not a game image");

    const pid_t pid =
        aesk_testing::spawn_program(AESK_PROGRAM, {"--start"}, folder / "out.txt", folder / "err.txt");
    ASSERT_GT(pid, 0);
    const std::string start_error = "Error opening stored ROM! ";
    const bool reported = aesk_testing::wait_until(
        [&] { return shell_testing::read_file(folder / "err.txt").find(start_error) != std::string::npos; });
    EXPECT_TRUE(reported);
    EXPECT_NE(find_window(pid), "") << "still up after the failed start";
    // The box's own process (SDL forks one for it) goes with the program.
    std::vector<pid_t> children;
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        children = aesk_testing::child_processes(pid);
        return !children.empty();
    })) << "the box's process";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_status(pid), 0);
    for (const pid_t child : children) {
        EXPECT_TRUE(aesk_testing::wait_until_process_ended(child, 10)) << "child " << child << " outlived the program";
        kill(child, SIGKILL);
    }

    const std::string output = shell_testing::read_file(folder / "out.txt");
    const std::string errors = shell_testing::read_file(folder / "err.txt");
    // The runtime's line, and the error display's after its box.
    EXPECT_EQ(count_of(errors, "Error opening stored ROM!"), 1u) << output << errors;
    EXPECT_EQ(count_of(output, "[ERROR] Error opening stored ROM! "), 1u) << output;
    EXPECT_EQ(count_of(output, "[aesk] --start: starting the stored ROM\n"), 1u) << output;
    const std::string removal = "Moved the stored ROM " + stored.string() + " aside to " + stored.string() +
                                ".does-not-match-";
    if (count_of(output, "[aesk] This build accepts no game image") == 1) {
        EXPECT_TRUE(std::filesystem::exists(stored)) << "a build that knows no image moves none";
        EXPECT_EQ(count_of(errors, removal), 0u) << errors;
        EXPECT_EQ(count_of(output, "[ERROR] Error opening stored ROM! This build accepts no game image: it was built "
                                   "without AESK_IMAGE_HASH"),
                  1u)
            << output;
    } else {
        EXPECT_EQ(count_of(output, "[ERROR] Error opening stored ROM! The game image at " + stored.string() +
                                       " was refused: it is not a game image"),
                  1u)
            << output;
        EXPECT_FALSE(std::filesystem::exists(stored));
        EXPECT_EQ(count_of(errors, removal), 1u) << errors;
        EXPECT_EQ(count_of(errors, ": it is not a game image"), 1u) << errors;
    }
}

}  // namespace
