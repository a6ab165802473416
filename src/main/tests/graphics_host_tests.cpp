#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <ostream>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/own_process.h"
#include "aesk_testing/private_desktop.h"
#include "aesk_testing/program_folder.h"
#include "aesk_testing/threads.h"
#include "aesk_testing/wait.h"
#include "hostos/spawn.h"
#include "hostos/thread.h"
#include "shell/exit_error.h"
#include "shell/graphics_host.h"
#include "test_files.h"
#include "window_report.h"

namespace {

using namespace tollan64;
using shell_testing::find_window;
using shell_testing::window_title;
using shell_testing::xwininfo_number;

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

}  // namespace
