#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "aesk_testing/own_process.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/temp_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/spawn.h"
#include "hostos/thread.h"
#include "shell/exit_error.h"
#include "shell/graphics_host.h"
#include "shell/startup.h"
#include "private_x_server.h"
#include "test_files.h"

namespace {

using namespace tollan64;
using aesk_testing::TempFolder;

constexpr const char* window_title = "Aeskyra - Vantored";

// xwininfo's report of the window with our title that belongs to process
// `pid`, once it is mapped (other tests may have a window of the same title);
// empty when none appears.
std::string find_window(pid_t pid) {
    const std::string title = std::string("\"") + window_title + "\"";
    const std::string pid_line = "_NET_WM_PID(CARDINAL) = " + std::to_string(pid) + "\n";
    std::string report;
    aesk_testing::wait_until([&] {
        SDL_PumpEvents();
        const std::string tree = hostos::run_program({"xwininfo", "-root", "-tree"}).standard_output;
        for (std::size_t at = tree.find(title); at != std::string::npos; at = tree.find(title, at + 1)) {
            const std::size_t line_start = tree.rfind('\n', at) + 1;
            std::string window_id;
            std::istringstream(tree.substr(line_start, at - line_start)) >> window_id;
            if (hostos::run_program({"xprop", "-id", window_id, "_NET_WM_PID"}).standard_output == pid_line) {
                report = hostos::run_program({"xwininfo", "-id", window_id}).standard_output;
                return true;
            }
        }
        return false;
    });
    return report;
}

// The number after `label` in xwininfo's report; -1 when it is not there.
int xwininfo_number(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(report.c_str() + at + label.size());
}

TEST(GraphicsHost, OpensTheWindowOnTheMainThreadAtItsSizeAndTitle) {
    AESK_NEEDS_DISPLAY();
    // The program's window is made once per process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        testing::internal::CaptureStdout();
        EXPECT_EQ(create_gfx(), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "SDL Video Driver: x11\n");

        const veskor::HostWindowRef ref = create_window(nullptr);
        ASSERT_NE(main_window, nullptr);
        EXPECT_EQ(ref.window, main_window);
        EXPECT_EQ(ref.thread_id, hostos::current_thread_id());
        EXPECT_EQ(ref.thread_id, static_cast<std::uint32_t>(getpid())) << "the process's main thread";
        const Uint32 flags = SDL_GetWindowFlags(main_window);
        EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
        EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);

        const std::string info = find_window(getpid());
        EXPECT_NE(info.find("\"Aeskyra - Vantored\""), std::string::npos) << info;
        // 1600 by 960, or on a smaller screen (the suite's is 1280 by 720) the
        // largest of that shape that fits on it, centred; as the X server says.
        const std::string root = hostos::run_program({"xwininfo", "-root"}).standard_output;
        const int screen_width = xwininfo_number(root, "Width:"), screen_height = xwininfo_number(root, "Height:");
        const int width = xwininfo_number(info, "Width:"), height = xwininfo_number(info, "Height:");
        const int x = xwininfo_number(info, "Absolute upper-left X:"), y = xwininfo_number(info, "Absolute upper-left Y:");
        ASSERT_GT(screen_width, 0) << root;
        ASSERT_GT(width, 0) << info;
        if (screen_width >= 1600 && screen_height >= 960) {
            EXPECT_EQ(width, 1600) << info;
            EXPECT_EQ(height, 960) << info;
        } else {
            EXPECT_TRUE(width == screen_width || height == screen_height) << info << root;
            EXPECT_LE(std::abs(width * 960 - height * 1600), 1600) << "the shape is kept: " << info;
        }
        EXPECT_GE(x, 0) << info;
        EXPECT_GE(y, 0) << info;
        EXPECT_LE(x + width, screen_width) << info;
        EXPECT_LE(y + height, screen_height) << info;
        EXPECT_LE(std::abs((screen_width - width) - 2 * x), 1) << "centred: " << info;
        EXPECT_LE(std::abs((screen_height - height) - 2 * y), 1) << "centred: " << info;
    });
}

TEST(GraphicsHost, TheWindowSizeKeepsItsShapeAndFitsTheRoom) {
    const struct {
        WindowSize room;
        WindowSize expected;
    } cases[] = {
        {{1920, 1080}, {1600, 960}}, {{1600, 960}, {1600, 960}}, {{1280, 720}, {1200, 720}},
        {{1280, 1024}, {1280, 768}}, {{1024, 600}, {1000, 600}}, {{800, 1200}, {800, 480}},
        {{1599, 960}, {1599, 959}},  {{0, 0}, {1600, 960}},      {{-5, 700}, {1600, 960}},
    };
    for (const auto& c : cases) {
        const WindowSize got = fit_window_size({1600, 960}, c.room);
        EXPECT_EQ(got.width, c.expected.width) << c.room.width << "x" << c.room.height;
        EXPECT_EQ(got.height, c.expected.height) << c.room.width << "x" << c.room.height;
    }
}

TEST(GraphicsHost, OtherThreadsAskAndTheMainThreadsPumpActs) {
    AESK_NEEDS_DISPLAY();
    // The program's window is made once per process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        create_gfx();
        create_window(nullptr);
        pump_sdl_events(nullptr);
        WindowState state = published_window_state();
        int width = 0, height = 0;
        SDL_GetWindowSize(main_window, &width, &height);
        EXPECT_EQ(state.width, width);
        EXPECT_EQ(state.height, height);
        EXPECT_FALSE(state.fullscreen);

        std::thread renderer([] { request_window_fullscreen(true); });
        renderer.join();
        EXPECT_EQ(SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN, 0u) << "nothing happens off the main thread";
        pump_sdl_events(nullptr);
        EXPECT_TRUE(published_window_state().fullscreen);

        std::thread([] { request_window_fullscreen(false); }).join();
        pump_sdl_events(nullptr);
        EXPECT_FALSE(published_window_state().fullscreen);
    });
}

}  // namespace

namespace Tarq {

// Found by argument lookup, also from inside std::optional's comparisons.
bool operator==(const ApplicationWindow::Placement& a, const ApplicationWindow::Placement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.maximized == b.maximized;
}

std::ostream& operator<<(std::ostream& out, const ApplicationWindow::Placement& p) {
    return out << p.x << "," << p.y << " " << p.width << "x" << p.height << (p.maximized ? " maximised" : "");
}

}  // namespace Tarq

namespace {

using namespace tollan64;

// The renderer's window requests come from its own threads; the main thread
// only pumps. Full screen and back puts the window where it was.
TEST(GraphicsHost, TheRenderersHostIsServedByThePumpAndFullScreenComesBackToThePlacement) {
    AESK_NEEDS_DISPLAY();
    // The program's window is made once per process: a child of its own.
    aesk_testing::expect_passes_in_child([&] {
        create_gfx();
        create_window(nullptr);
        const Tarq::ApplicationWindow::Placement placed{120, 90, 900, 500, false};
        SDL_SetWindowSize(main_window, placed.width, placed.height);
        SDL_SetWindowPosition(main_window, placed.x, placed.y);
        Tarq::ApplicationWindow::Host& host = main_window_host();
        ASSERT_TRUE(aesk_testing::wait_until([&] {
            pump_sdl_events(nullptr);
            return host.getPlacement() == placed;
        }));

        struct Case {
            const char* how;
            void (*enter)(Tarq::ApplicationWindow::Host&);
            void (*leave)(Tarq::ApplicationWindow::Host&, const Tarq::ApplicationWindow::Placement&);
        };
        const Case cases[] = {
            {"the renderer's host", [](auto& h) { h.enterFullScreen(); }, [](auto& h, const auto& p) { h.leaveFullScreen(p); }},
            {"the menu's request", [](auto&) { request_window_fullscreen(true); },
             [](auto&, const auto&) { request_window_fullscreen(false); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.how);
            std::atomic<bool> done{false};
            std::optional<Tarq::ApplicationWindow::Placement> before, during, after;
            std::optional<std::int32_t> rate;
            std::thread renderer([&] {
                before = host.getPlacement();
                rate = host.getDisplayRefreshRate();
                c.enter(host);
                aesk_testing::wait_until([&] { return (during = host.getPlacement()) && during->width != placed.width; });
                c.leave(host, *before);
                aesk_testing::wait_until([&] { return (after = host.getPlacement()) == before; });
                done.store(true);
            });
            while (!done.load()) {
                pump_sdl_events(nullptr);
            }
            renderer.join();
            ASSERT_TRUE(before && during && after);
            EXPECT_EQ(*before, placed);
            SDL_Rect screen{};
            ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
            EXPECT_EQ(during->width, screen.w) << "full screen covers the display";
            EXPECT_EQ(during->height, screen.h);
            EXPECT_EQ(*after, placed);
            EXPECT_TRUE(rate.has_value());
            EXPECT_FALSE(published_window_state().fullscreen);
        }
    });
}

// Whether the window's _NET_WM_STATE, as the manager last wrote it, has `state`.
bool window_state_has(Display* display, Window window, Atom state) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        found = std::find(states, states + count, state) != states + count;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// Returns once the window manager has handled every request the program
// made of it so far, and the program has read the answers. A manager answers
// one request in several steps (leaving full screen it shows the window
// maximised, then restored at its old place, then maximised again), so a
// placement seen once may not be the last. The manager takes requests in
// order: asked after the program's requests, on a connection of the test's
// own, to keep the window off pagers and then not (a state nobody here
// looks at), it answers only once it has answered those.
bool window_manager_caught_up() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(main_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* program = info.info.x11.display;
    const Window window = info.info.x11.window;
    Display* own = XOpenDisplay(nullptr);
    if (own == nullptr) {
        return false;
    }
    const Atom marker = XInternAtom(own, "_NET_WM_STATE_SKIP_PAGER", False);
    // The program's requests reach the server before the test's.
    XSync(program, False);
    bool answered = true;
    for (const long action : {1L, 0L}) {  // add, remove
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(own, "_NET_WM_STATE", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = action;
        message.xclient.data.l[1] = static_cast<long>(marker);
        XSendEvent(own, DefaultRootWindow(own), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(own);
        answered = answered && aesk_testing::wait_until(
                                   [&] { return window_state_has(own, window, marker) == (action == 1); },
                                   std::chrono::seconds(4));
    }
    XCloseDisplay(own);
    // The answers to the program's requests came before: all are in its queue.
    XSync(program, False);
    pump_sdl_events(nullptr);
    return answered;
}

// Under a window manager the window has a frame, and maximising is a request
// the manager answers (_NET_WM_STATE) on its own time. Full screen and back
// gives the window back as it was, maximised or at its place, whichever way
// full screen was asked for.
TEST(GraphicsHost, UnderAWindowManagerFullScreenAndBackRestoresThePlacementMaximisedOrNot) {
    AESK_ON_PRIVATE_DESKTOP();
    // A manager answers in milliseconds; a shorter wait than the usual one
    // leaves room for a report before the whole run's limit.
    constexpr std::chrono::seconds answer_limit{4};
    create_gfx();
    create_window(nullptr);
    Tarq::ApplicationWindow::Host& host = main_window_host();
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // The manager frames the window once it is mapped; a place asked for
    // before SDL has heard of the frame (_NET_FRAME_EXTENTS) is off by the
    // frame's size.
    int top = 0, left = 0, bottom = 0, right = 0;
    ASSERT_TRUE(aesk_testing::wait_until([&] {
        pump_sdl_events(nullptr);
        return SDL_GetWindowBordersSize(main_window, &top, &left, &bottom, &right) == 0 && top > 0;
    }, answer_limit)) << "no frame: " << SDL_GetError();

    struct Arrangement {
        const char* what;
        bool maximise;
    };
    struct Route {
        const char* how;
        void (*enter)(Tarq::ApplicationWindow::Host&);
        void (*leave)(Tarq::ApplicationWindow::Host&, const Tarq::ApplicationWindow::Placement&);
    };
    const Route routes[] = {
        {"the renderer's host", [](auto& h) { h.enterFullScreen(); }, [](auto& h, const auto& p) { h.leaveFullScreen(p); }},
        {"the menu's request", [](auto&) { request_window_fullscreen(true); },
         [](auto&, const auto&) { request_window_fullscreen(false); }},
    };
    const Tarq::ApplicationWindow::Placement placed{120, 90, 900, 500, false};
    for (const Arrangement arrangement : {Arrangement{"placed", false}, Arrangement{"maximised", true}}) {
        SCOPED_TRACE(arrangement.what);
        if (arrangement.maximise) {
            SDL_MaximizeWindow(main_window);
        } else {
            SDL_RestoreWindow(main_window);
            SDL_SetWindowSize(main_window, placed.width, placed.height);
            SDL_SetWindowPosition(main_window, placed.x, placed.y);
        }
        std::optional<Tarq::ApplicationWindow::Placement> arranged;
        ASSERT_TRUE(aesk_testing::wait_until([&] {
            pump_sdl_events(nullptr);
            arranged = host.getPlacement();
            // SDL marks the window maximised when it asks; the manager's
            // answer, the usable area below the title bar, comes as a new
            // size and then a new position.
            return arranged && (arrangement.maximise ? arranged->maximized && arranged->x == usable.x &&
                                                           arranged->width == usable.w && arranged->y > usable.y &&
                                                           arranged->y + arranged->height == usable.y + usable.h
                                                     : *arranged == placed);
        }, answer_limit)) << (arranged ? *arranged : Tarq::ApplicationWindow::Placement{});
        ASSERT_TRUE(window_manager_caught_up()) << "the window manager did not answer";
        ASSERT_EQ(host.getPlacement(), arranged) << "the arrangement held";

        for (const Route& route : routes) {
            SCOPED_TRACE(route.how);
            std::atomic<bool> done{false};
            std::optional<Tarq::ApplicationWindow::Placement> before, during, after;
            std::thread renderer([&] {
                before = host.getPlacement();
                route.enter(host);
                aesk_testing::wait_until([&] {
                    return (during = host.getPlacement()) && during->x == screen.x && during->y == screen.y &&
                           during->width == screen.w && during->height == screen.h;
                }, answer_limit);
                route.leave(host, *before);
                aesk_testing::wait_until([&] { return (after = host.getPlacement()) == before; }, answer_limit);
                done.store(true);
            });
            while (!done.load()) {
                pump_sdl_events(nullptr);
            }
            renderer.join();
            ASSERT_TRUE(window_manager_caught_up()) << "the window manager did not answer";
            after = host.getPlacement();
            ASSERT_TRUE(before && during && after);
            EXPECT_EQ(*before, *arranged);
            EXPECT_EQ(during->x, screen.x) << "full screen covers the display: " << *during;
            EXPECT_EQ(during->y, screen.y) << *during;
            EXPECT_EQ(during->width, screen.w) << *during;
            EXPECT_EQ(during->height, screen.h) << *during;
            EXPECT_EQ(*after, *arranged);
            EXPECT_FALSE(published_window_state().fullscreen);
        }
    }
}

// On a desktop with a window manager the frame, title bar included, lies on
// the screen: nothing of the window is out of reach.
TEST(GraphicsHost, UnderAWindowManagerTheFramedWindowFitsOnTheScreen) {
    AESK_ON_PRIVATE_DESKTOP();
    create_gfx();
    create_window(nullptr);
    for (int i = 0; i < 20; ++i) {
        pump_sdl_events(nullptr);
    }
    ASSERT_TRUE(window_manager_caught_up());
    const std::string root = hostos::run_program({"xwininfo", "-root"}).standard_output;
    const int screen_width = xwininfo_number(root, "Width:"), screen_height = xwininfo_number(root, "Height:");
    std::string window;
    ASSERT_TRUE(aesk_testing::wait_until([&] {
        pump_sdl_events(nullptr);
        const std::string found = hostos::run_program({"xdotool", "search", "--name", window_title}).standard_output;
        window = found.substr(0, found.find('\n'));
        return !window.empty();
    }));
    // The window's own area, as the server has it, and the manager's frame
    // around it, as the manager announced it to SDL.
    const std::string framed = hostos::run_program({"xwininfo", "-id", window}).standard_output;
    const int x = xwininfo_number(framed, "Absolute upper-left X:"), y = xwininfo_number(framed, "Absolute upper-left Y:");
    const int width = xwininfo_number(framed, "Width:"), height = xwininfo_number(framed, "Height:");
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(main_window, &top, &left, &bottom, &right);
    EXPECT_GT(top, 0) << "no frame";
    EXPECT_GE(x - left, 0) << framed;
    EXPECT_GE(y - top, 0) << framed;
    EXPECT_LE(x + width + right, screen_width) << framed;
    EXPECT_LE(y + height + bottom, screen_height) << framed;
}

TEST(GraphicsHost, ShippedControllerMappingsAreValid) {
    // SDL counts only the mappings it did not have: a child that has loaded none.
    aesk_testing::expect_passes_in_child([&] {
        const int lines = 2;
        EXPECT_EQ(SDL_GameControllerAddMappingsFromFile(AESK_CONTROLLER_DB.c_str()), lines) << SDL_GetError();
    });
}

TEST(GraphicsHost, FatalExitNamesItselfAndEndsWithStatusOne) {
    EXPECT_EXIT(exit_error("Failed to create window: %s\n", "no display"), testing::ExitedWithCode(1),
                "Failed to create window: no display\nExiting with exit status '1'\\. Function exit_error, at file "
                "src/main/src/exit_error\\.cpp:[0-9]+\n");
}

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
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == c.status) << wait_status;
    for (const char* name : {"general.json", "graphics.json", "controls.json", "sound.json"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / "AeskyraVantored" / (std::string(name) + ".bak"))) << name;
    }
    const std::string errors = shell_testing::read_file(folder / "err.txt");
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
