// The demo program started as a player starts it ("--start"), on the demo
// cartridge the build writes, on a desktop of its own with SDL's disk audio
// driver, observed from outside the process: its log lines, the start
// monitor's view of the game's threads, a screenshot, its exit. The
// screenshot, the log and the sound file stay in the test's output folder,
// so that a run can be looked at afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "aesk_testing/child_process.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/wait.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Where the runtime looks for the player's image of the one registered game.
constexpr const char* stored_image = "AeskyraVantored/aesk.n64.us.1.1.z64";

struct DemoProcess {
    fs::path folder;
    pid_t pid = -1;

    std::string log() const {
        return shell_testing::read_file(folder / "stdout.txt") + shell_testing::read_file(folder / "stderr.txt");
    }
    bool logged(const std::string& line) const { return log().find(line) != std::string::npos; }

    // The whole screen of the desktop, kept under `name`.
    bool screenshot(const std::string& name) const {
        return aesk_testing::program_output({"import", "-window", "root", (folder / name).string()},
                                            std::chrono::seconds(20))
            .has_value();
    }

    // SIGTERM, as a desktop's log-out sends it; the exit status, or -1 when
    // the program did not end within `limit` (it is then killed).
    int stop(std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        kill(pid, SIGTERM);
        int status = 0;
        const bool ended = aesk_testing::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Starts the demo program on a fresh user folder holding the demo cartridge
// as the stored image; its output and sound go to `folder`, emptied first.
DemoProcess start_demo(const fs::path& folder) {
    DemoProcess run{folder};
    fs::remove_all(folder);
    fs::create_directories(folder / "data" / "AeskyraVantored");
    fs::copy_file(AESK_DEMO_IMAGE, folder / "data" / stored_image);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder / "sound.raw").c_str(), 1);
    run.pid = aesk_testing::spawn_program(AESK_DEMO_PROGRAM, {"--start"}, folder / "stdout.txt", folder / "stderr.txt");
    return run;
}

// The boot: the runtime starts the stored image, the game thread runs the
// translated entry, whose threads the start monitor sees at their entries
// (the idle thread, the main thread that has handed over to the game job,
// the reset watcher and the game job), the game's main loop loads the front
// end's overlay, and the boot's frames reach the RSP as graphics tasks.
TEST(DemoRun, TheStartedProgramBootsTheTranslatedGameToItsFrontEnd) {
    AESK_ON_PRIVATE_DESKTOP();
    DemoProcess run = start_demo(AESK_DEMO_OUTPUT);
    ASSERT_GT(run.pid, 0);
    const auto seen = [&](const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(25)) {
        return aesk_testing::wait_until([&] { return run.logged(line); }, limit);
    };
    EXPECT_TRUE(seen("[aesk] --start: starting the stored ROM")) << run.log();
    EXPECT_TRUE(seen("[aesk] overlay 1 registered")) << "the front end's overlay was never loaded\n" << run.log();
    // The monitor reports every 3 s; the game job has started by the time
    // the front end's overlay is in.
    for (const char* thread : {"entry 0x80001F1C", "entry 0x80001844 id 0 pri 9: stopped", "entry 0x80001D90",
                               "entry 0x80001450 id 2"}) {
        EXPECT_TRUE(seen(thread, std::chrono::seconds(10))) << thread << "\n" << run.log();
    }
    EXPECT_TRUE(aesk_testing::wait_until([&] {
        const std::string log = run.log();
        const std::size_t at = log.rfind("[aesk] monitor: gfx tasks ");
        return at != std::string::npos && log.compare(at, 28, "[aesk] monitor: gfx tasks 0,") != 0;
    })) << "no graphics task reached the RSP\n" << run.log();
    EXPECT_TRUE(run.screenshot("boot.png"));
    EXPECT_FALSE(run.logged("Failed to find function")) << run.log();
    EXPECT_EQ(run.stop(), 0) << run.log();
}

}  // namespace
