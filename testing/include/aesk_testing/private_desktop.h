#pragma once
// A desktop of one test: its own X server (Xvfb, on a display number the
// server picks) with a small window manager on it. Some window-system
// behaviour (maximising, a dialog that waits until it is mapped) only exists
// with a window manager, while the rest of the suite shares test.sh's bare
// server, where no window manager may run.
//
// A test that needs one begins with AESK_ON_PRIVATE_DESKTOP(): the test
// starts the desktop, runs itself again alone in a fresh copy of the test
// program whose DISPLAY is that desktop, and passes when that run passes.
// The fresh process matters: SDL keeps the display it first connected to for
// the life of a process, and earlier tests of the same program may have
// connected to test.sh's. A run that does not end within its limit is killed
// with everything it started, and the test fails, naming what was on screen.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/own_process.h"

namespace aesk_testing {

// The window manager the desktop runs, and its Debian package.
inline constexpr const char* desktop_window_manager = "openbox";
inline constexpr const char* desktop_window_manager_package = "openbox";

class PrivateDesktop {
public:
    // Starts the server and the window manager and waits, at most `limit`,
    // until the window manager has announced itself on the server
    // (_NET_SUPPORTING_WM_CHECK on the root window and on its own check
    // window).
    explicit PrivateDesktop(std::chrono::milliseconds limit = std::chrono::seconds(15));
    // Ends the window manager, then the server (each asked, then killed when
    // it does not end in a few seconds).
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // ":N" once the desktop is up, else "".
    const std::string& display() const { return display_; }
    // Why the desktop is not up ("" when it is), with the programs' logs.
    const std::string& problem() const { return problem_; }

    // The tree of windows on the desktop (xwininfo -root -tree), for reports.
    std::string window_tree() const;

private:
    struct Files;
    std::unique_ptr<Files> files_;
    pid_t server_ = -1;
    pid_t window_manager_ = -1;
    std::string display_;
    std::string problem_;
};

// Runs a short program (looked up on PATH), with `changes` ("NAME=value") in
// its environment, and returns what it wrote to its standard output and
// error; nothing when it cannot start, fails, or does not end within
// `limit`. It stops reading once the program has ended: a child this test
// forked meanwhile (run_in_child, which does not exec) inherits the pipe's
// end and would otherwise hold the reader forever.
std::optional<std::string> program_output(const std::vector<std::string>& argv,
                                          std::chrono::milliseconds limit = std::chrono::seconds(10),
                                          const std::vector<std::string>& changes = {});

// Whether this process is the run on a private desktop.
bool on_private_desktop();

using DesktopRun = AloneRun;

// Starts a desktop and runs the test `full_name` ("Suite.Name") of this
// program alone on it, killed after `limit`: room for a whole program's
// start and a few xdotool steps on a loaded two-core machine, still within
// the time one test may take.
DesktopRun run_test_on_private_desktop(const std::string& full_name,
                                       std::chrono::milliseconds limit = std::chrono::seconds(50));

}  // namespace aesk_testing

// Use at the start of a test body: outside the private run it runs the test
// there and returns with its outcome; inside, the body goes on against the
// private desktop (DISPLAY).
#define AESK_ON_PRIVATE_DESKTOP()                                                                         \
    do {                                                                                                  \
        if (!::aesk_testing::on_private_desktop()) {                                                      \
            AESK_NEEDS_PROGRAM("Xvfb", "xvfb");                                                           \
            AESK_NEEDS_PROGRAM("xprop", "x11-utils");                                                     \
            AESK_NEEDS_PROGRAM("xdotool", "xdotool");                                                     \
            AESK_HOST_GUARD_(::aesk_testing::program_missing(::aesk_testing::desktop_window_manager),     \
                             "AESK_REQUIRE_TOOLS", "a window manager (package openbox)");                 \
            const ::testing::TestInfo* aesk_test_ = ::testing::UnitTest::GetInstance()->current_test_info(); \
            const ::aesk_testing::DesktopRun aesk_run_ = ::aesk_testing::run_test_on_private_desktop(     \
                std::string(aesk_test_->test_suite_name()) + "." + aesk_test_->name());                   \
            if (aesk_run_.skipped) {                                                                      \
                GTEST_SKIP() << aesk_run_.report;                                                         \
            }                                                                                             \
            EXPECT_TRUE(aesk_run_.passed) << aesk_run_.report;                                            \
            return;                                                                                       \
        }                                                                                                 \
    } while (false)
