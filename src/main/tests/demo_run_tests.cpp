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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The share of the pixels below a picture's top tenth that are not black
// (the game's clear colour) by ImageMagick's count, or -1 when it cannot be
// read. Rectangles of no size, placed at the screen's corner, light its top
// rows at most.
double lit_share(const fs::path& picture) {
    const std::optional<std::string> out = aesk_testing::program_output(
        {"convert", picture.string(), "-gravity", "South", "-crop", "100%x90%+0+0", "+repage", "-colorspace", "Gray",
         "-threshold", "2%", "-format", "%[fx:mean]", "info:"},
        std::chrono::seconds(20));
    return out && !out->empty() ? std::strtod(out->c_str(), nullptr) : -1.0;
}

// The last line of a log in which a game routine names why it stops
// ("[aesk] func_...: ..." or an overlay's "[aesk] ovl1_func_...: ..."), or the
// runtime names a routine it cannot find; "" when there is none.
std::string last_stop_line(const std::string& log) {
    std::string last;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("[aesk] func_", 0) == 0 || line.rfind("[aesk] ovl", 0) == 0 ||
            line.find("Failed to find function at 0x") != std::string::npos) {
            last = line;
        }
        start = end + 1;
    }
    return last;
}

// The graphics task counts of the start monitor's reports in a log, oldest
// first.
std::vector<unsigned> monitored_gfx_tasks(const std::string& log) {
    static const std::string mark = "[aesk] monitor: gfx tasks ";
    std::vector<unsigned> counts;
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + mark.size())) {
        counts.push_back(static_cast<unsigned>(std::strtoul(log.c_str() + at + mark.size(), nullptr, 10)));
    }
    return counts;
}

// The boot: the runtime starts the stored image, the game thread runs the
// translated entry, boot and game job, the game's main loop loads the front
// end's overlay, the front end's boot notice runs its course and the main
// loop loads the cutscene overlay for the title, whose set-up opens the
// game's data archive, reads its string file, loads the title's level
// and sky and makes the opening's pictures.
// How far the run gets
// depends on what the demo cartridge holds: where the run meets
// data or a routine that is not there yet, the program ends with a
// routine's own "[aesk] " line naming what is missing; it never ends by a
// signal. A program still running must still be drawing (the start
// monitor's graphics task count grows from one report to the next, 3 s
// apart): one that stopped drawing hangs. It is then asked to quit and ends
// normally.
TEST(DemoRun, TheStartedProgramBootsTheTranslatedGameToItsFrontEnd) {
    AESK_ON_PRIVATE_DESKTOP();
    DemoProcess run = start_demo(AESK_DEMO_OUTPUT);
    ASSERT_GT(run.pid, 0);
    const auto seen = [&](const std::string& line) {
        return aesk_testing::wait_until([&] { return run.logged(line); }, std::chrono::seconds(25));
    };
    EXPECT_TRUE(seen("[aesk] --start: starting the stored ROM")) << run.log();
    EXPECT_TRUE(seen("[aesk] overlay 1 registered")) << "the front end's overlay was never loaded\n" << run.log();

    // The desktop as the front end's start leaves it.
    EXPECT_TRUE(run.screenshot("front_end.png"));
    // The boot notice drawn in the program's window: its lines of text and
    // its model light some of the window, which the clear leaves black.
    // Its pictures are taken until one shows it or the notice has ended.
    // The desktop is the run's own: the one window of the title is its.
    std::string window;
    aesk_testing::wait_until(
        [&] {
            window = aesk_testing::program_output({"xwininfo", "-name", "Aeskyra - Vantored"}, std::chrono::seconds(5))
                         .value_or("");
            return window.find("Window id: ") != std::string::npos;
        },
        std::chrono::seconds(10));
    const std::size_t id_at = window.find("Window id: ");
    ASSERT_NE(id_at, std::string::npos) << "no window of the program\n" << run.log();
    const std::string window_id = window.substr(id_at + 11, window.find(' ', id_at + 11) - id_at - 11);
    double lit = -1.0;
    aesk_testing::wait_until(
        [&] {
            const fs::path picture = run.folder / "notice.png";
            if (aesk_testing::program_output({"import", "-window", window_id, picture.string()},
                                             std::chrono::seconds(20))) {
                lit = std::max(lit, lit_share(picture));
            }
            return lit > 0.001 || run.logged("[aesk] overlay 2 registered");
        },
        std::chrono::seconds(25));
    EXPECT_GT(lit, 0.001) << "the notice's window stayed black (lit share " << lit << ")\n" << run.log();
    // The front end's boot notice ran its course and the main loop went on
    // to the title's cutscene.
    EXPECT_TRUE(seen("[aesk] overlay 2 registered")) << "the front end never ended\n" << run.log();
    int status = 0;
    const bool ended = aesk_testing::wait_until([&] { return waitpid(run.pid, &status, WNOHANG) == run.pid; },
                                                std::chrono::seconds(8));
    // The front end read its archive's string file, and the title's
    // cutscene its own and its font's glyphs, and loaded the level it shows:
    // its terrain map, its level file and its sky's dome, and made the
    // opening's three pictures from their files (the speech stream the
    // set-up opens next is not on the cartridge yet).
    EXPECT_FALSE(run.logged("no string file \"fe/text.str\"")) << run.log();
    EXPECT_FALSE(run.logged("no string file \"m.str\"")) << run.log();
    EXPECT_FALSE(run.logged("font 11: no glyph textures")) << run.log();
    EXPECT_FALSE(run.logged("func_8003B144: no file")) << "the title's terrain map was not found\n" << run.log();
    EXPECT_FALSE(run.logged("func_8003DB14: level file")) << "the title's level file was not read\n" << run.log();
    EXPECT_FALSE(run.logged("func_800523B4: no dome model")) << "the title's sky has no dome\n" << run.log();
    EXPECT_FALSE(run.logged("ovl2_func_8009EF54: picture file")) << "an opening picture was not read\n" << run.log();
    for (const char* routine : {"0x8009EF54", "0x800A0644"}) {
        EXPECT_FALSE(run.logged(std::string("Failed to find function at ") + routine)) << run.log();
    }
    if (!ended) {
        std::vector<unsigned> counts;
        aesk_testing::wait_until(
            [&] {
                counts = monitored_gfx_tasks(shell_testing::read_file(run.folder / "stdout.txt"));
                return counts.size() >= 2;
            },
            std::chrono::seconds(10));
        EXPECT_GE(counts.size(), 2u) << "no two monitor reports\n" << run.log();
        if (counts.size() >= 2) {
            EXPECT_GT(counts.back(), counts[counts.size() - 2])
                << "the game stopped drawing at " << counts.back() << " graphics tasks\n" << run.log();
        }
        EXPECT_EQ(run.stop(), 0) << run.log();
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << run.log();
    EXPECT_EQ(WEXITSTATUS(status), 1) << run.log();
    const std::string stop = last_stop_line(shell_testing::read_file(run.folder / "stdout.txt")) +
                             last_stop_line(shell_testing::read_file(run.folder / "stderr.txt"));
    EXPECT_NE(stop, "") << "the program ended without naming the routine it stopped in\n" << run.log();
    RecordProperty("stop", stop);
}

}  // namespace
