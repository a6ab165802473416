// The error display before and beside the menus: SDL's message box on a
// desktop, held until dismissed, and its line on standard output; headless
// only the line, so nothing waits for a click.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/child_process.h"
#include "aesk_testing/host_guards.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/wait.h"
#include "error_box.h"

namespace {

// Headless, nobody could close a box: the error is only printed, and the
// call returns at once, also with an X server there to show one on.
TEST(ErrorBox, WithoutADesktopDriverTheErrorIsOnlyPrinted) {
    struct Case {
        const char* driver;
        bool initialise_video;
    };
    for (Case c : {Case{"dummy", false}, Case{"dummy", true}, Case{"offscreen", false}}) {
        const auto result = aesk_testing::run_in_child([c] {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
            if (c.initialise_video && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                std::printf("no video: %s\n", SDL_GetError());
            }
            vantorui::show_error_box("Error opening stored ROM! Please restart this program.");
            std::fputs("returned\n", stderr);
        });
        EXPECT_EQ(result.exit_code, 0) << c.driver;
        EXPECT_EQ(result.output, "[ERROR] Error opening stored ROM! Please restart this program.\nreturned\n")
            << c.driver << " initialised " << c.initialise_video;
    }
}

// What a program of the X tools prints, "" when it fails. The programs are
// run by a reader that stops when they end: the box's child, forked while a
// program runs, holds the output pipe open.
std::string x_tool(const std::vector<std::string>& argv) {
    return aesk_testing::program_output(argv).value_or("");
}

// The identity of the first top-level window called `title`, or "".
std::string window_titled(const std::string& title) {
    const std::string tree = x_tool({"xwininfo", "-root", "-tree"});
    std::smatch found;
    if (std::regex_search(tree, found, std::regex("(0x[0-9a-f]+) \"" + title + "\""))) {
        return found[1].str();
    }
    return "";
}

// The box is a real window: the caller waits while it is shown, and a key
// closes it. It goes up as on a player's desktop, where a window manager
// frames it and hands it the focus: on a desktop of the test's own, as the
// suite's shared server has no window manager.
TEST(ErrorBox, OnADesktopTheErrorBoxHoldsTheCallerUntilItIsClosed) {
    AESK_NEEDS_PROGRAM("xwininfo", "x11-utils");
    AESK_NEEDS_PROGRAM("xdotool", "xdotool");
    AESK_ON_PRIVATE_DESKTOP();
    // Each step gets far more than it takes, and all of them together less
    // than the run's limit, so that a failed step is reported before the
    // run is killed.
    static constexpr std::chrono::seconds step_limit{8};
    std::string box;
    bool shown = false;
    std::thread closer([&box, &shown] {
        aesk_testing::wait_until([&box] { return !(box = window_titled("Aeskyra - Vantored")).empty(); },
                                 step_limit);
        if (box.empty()) return;
        shown = aesk_testing::wait_until(
            [&box] { return x_tool({"xwininfo", "-id", box}).find("Map State: IsViewable") != std::string::npos; },
            step_limit);
        if (!shown) {
            // The caller stays held by the box: the run is killed at its
            // limit, and this is what it reports.
            ADD_FAILURE() << "the box was never mapped: " << x_tool({"xwininfo", "-id", box})
                          << x_tool({"xprop", "-id", box});
            return;
        }
        // The key goes to the focused window, and the window manager may move
        // the focus as it takes the new window on: the key is given again
        // until the box has gone.
        EXPECT_TRUE(aesk_testing::wait_until([&box] {
            x_tool({"xdotool", "windowfocus", box, "key", "Return"});
            return window_titled("Aeskyra - Vantored").empty();
        }, step_limit)) << "the box stayed open: " << x_tool({"xwininfo", "-id", box}) << x_tool({"xprop", "-id", box});
    });
    const auto result = aesk_testing::run_in_child([] {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        vantorui::show_error_box("The save folder is missing.");
    });
    closer.join();
    EXPECT_FALSE(box.empty()) << "no box was shown";
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "[ERROR] The save folder is missing.\n");
    EXPECT_EQ(window_titled("Aeskyra - Vantored"), "") << "the box is gone";
}

}  // namespace
