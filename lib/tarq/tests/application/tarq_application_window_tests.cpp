#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>
// After gtest: the X11 headers behind it define macros (None, Bool) that
// gtest's own declarations would trip over.
#include <SDL_syswm.h>

#include <hostos/spawn.h>

#include "aesk_testing/host_guards.h"
#include "aesk_testing/wait.h"
#include "tarq/application_window.h"

namespace {

using Tarq::ApplicationWindow;

// Events pushed by the tests carry their role in the user event's code.
enum EventCode : Sint32 { ConsumedByListener = 1, KeptByAll = 2, DroppedByPrevious = 3 };

// Notes each user event offered to it and consumes one agreed code, so a test can see both what
// arrived and what was held back.
struct RecordingListener final : ApplicationWindow::Listener {
    bool wantsWindowEvents() override { return wantsEvents; }
    bool sdlEventFilter(SDL_Event *event) override {
        // SDL's own events (the window's, say) pass too; only ours count.
        if (event->type != SDL_USEREVENT) {
            // False means not consumed, so the event travels on as if this listener weren't there.
            return false;
        }
        // Recorded before the decision, so consumed events show up in the list as well.
        seen.push_back(event->user.code);
        return event->user.code == ConsumedByListener;
    }

    // Read when the filter is to be installed, so switching it on later takes effect at the next
    // installSdlEventFilter call.
    bool wantsEvents = true;
    std::vector<Sint32> seen;
};

// Stands for a filter someone installed before the window chained its own.
struct PreviousFilter {
    // SDL's convention is the reverse of the listener's: 1 keeps the event and 0 drops it, whereas
    // the listener returns true to take it away.
    static int SDLCALL call(void *userdata, SDL_Event *event) {
        // The pointer given to SDL along with the function. The window has to store and pass on
        // both, or this cast would land on a foreign object.
        auto *self = static_cast<PreviousFilter *>(userdata);
        if (event->type != SDL_USEREVENT) {
            return 1;
        }
        self->seen.push_back(event->user.code);
        return event->user.code == DroppedByPrevious ? 0 : 1;
    }
    std::vector<Sint32> seen;
};

// Records what the window asked its host to do.
struct RecordingHost final : ApplicationWindow::Host {
    // An empty optional stands for a placement that couldn't be read.
    std::optional<ApplicationWindow::Placement> getPlacement() override { return placement; }
    void enterFullScreen() override { calls.push_back("enter"); }
    void leaveFullScreen(const ApplicationWindow::Placement &restore) override {
        calls.push_back("leave");
        restored = restore;
    }
    std::optional<std::int32_t> getDisplayRefreshRate() override { return displayRate; }

    // Position 10, 20, size 300 by 200, not maximised. The numbers all differ, so swapped fields
    // would show in the restored placement.
    std::optional<ApplicationWindow::Placement> placement = ApplicationWindow::Placement{10, 20, 300, 200, false};
    // Zero is a successful reading of an unknown rate; an empty optional is a failed one. The
    // window treats them differently: the first leads to 60, the second leaves the old rate alone.
    std::optional<std::int32_t> displayRate = 0;
    std::vector<std::string> calls;
    ApplicationWindow::Placement restored;
};

// What the X server itself says about a window (xwininfo), not SDL's copy.
struct XGeometry {
    // The value -1 stays when a line is missing from the report, so a failed query can't match an
    // expected size.
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const XGeometry &) const = default;
};

// Written in X's own notation, such as 1280x720+320+180, for readable failure messages.
std::ostream &operator<<(std::ostream &out, const XGeometry &g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

XGeometry xGeometry(unsigned long window) {
    // Asks through a separate program with its own connection to the server, so SDL's cached idea
    // of the window can't leak in.
    const std::string report = hostos::run_program({"xwininfo", "-id", std::to_string(window)}).standard_output;
    XGeometry geometry;
    const auto field = [&](const char *name, int &value) {
        // The search respects upper and lower case and takes the first match. That keeps "Width:"
        // apart from the "Border width:" line of the report, and "Absolute" apart from the
        // relative position.
        const std::size_t at = report.find(name);
        if (at != std::string::npos) {
            // Reading a number skips the spaces after the label, so "Width: 320" gives 320.
            std::istringstream(report.substr(at + std::string(name).size())) >> value;
        }
    };
    field("Absolute upper-left X:", geometry.x);
    field("Absolute upper-left Y:", geometry.y);
    field("Width:", geometry.width);
    field("Height:", geometry.height);
    return geometry;
}

// Pumps SDL until `done` holds; X answers asynchronously.
bool pumpUntil(const std::function<bool()> &done) {
    return aesk_testing::wait_until([&] {
        // Pumped in each round before the check. Without it SDL wouldn't process the server's
        // answers and its flags would never change.
        SDL_PumpEvents();
        return done();
    });
}

class ApplicationWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before SDL_Init, which can't start the video part without a display.
        AESK_NEEDS_DISPLAY();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        // Runs after the test body, when the wrappers, being locals of the test, are already gone.
        // The windows must go before SDL_Quit ends the video part.
        for (SDL_Window *window : hostWindows) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    SDL_Window *makeHostWindow(int x, int y, int width, int height, Uint32 flags = SDL_WINDOW_RESIZABLE) {
        SDL_Window *window = SDL_CreateWindow("host", x, y, width, height, flags);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_NE(window, nullptr) << SDL_GetError();
        hostWindows.push_back(window);
        return window;
    }

    // A user event pushed through SDL, so it passes the installed filter.
    static void push(Sint32 code) {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        event.user.code = code;
        // SDL runs the filter inside this call, on the calling thread, so the listener's record
        // can be checked as soon as it returns.
        SDL_PushEvent(&event);
    }

    // The codes of the user events waiting in SDL's queue, taken out.
    static std::vector<Sint32> queuedUserEvents() {
        SDL_PumpEvents();
        std::vector<Sint32> codes;
        SDL_Event event;
        // The type range covers user events alone, so the window's own events stay in the queue.
        // Taking events out doesn't run the filter again.
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1) {
            codes.push_back(event.user.code);
        }
        return codes;
    }

    std::vector<SDL_Window *> hostWindows;
    // A member of the fixture, so it outlives every window that a test creates as a local.
    RecordingListener listener;
};

TEST_F(ApplicationWindowTest, WrapsTheHostsWindowWithTheNativeHandlesSdlReports) {
    SDL_Window *host = makeHostWindow(40, 30, 200, 150);
    SDL_SysWMinfo info;
    // SDL fills the structure only if the caller has first entered the version it was compiled
    // with; otherwise the query fails.
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(host, &info), SDL_TRUE);
    // The id is looked up after the wrapper is gone, which shows whether the window still exists
    // without touching a pointer that might dangle.
    const Uint32 id = SDL_GetWindowID(host);
    {
        ApplicationWindow window;
        ASSERT_TRUE(window.setupWithHostWindow(host, &listener, 7));
        EXPECT_EQ(window.sdlWindow, host);
        EXPECT_EQ(window.listener, &listener);
        EXPECT_EQ(window.windowHandle.display, static_cast<void *>(info.info.x11.display));
        EXPECT_EQ(window.windowHandle.window, info.info.x11.window);
    }
    // The host's window belongs to the host.
    EXPECT_EQ(SDL_GetWindowFromID(id), host);
}

TEST_F(ApplicationWindowTest, OwnWindowIsResizableWithItsTitleAndCentredClientArea) {
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    // The display's own bounds feed the same function that the fixed numbers further down check,
    // so this test holds at any resolution.
    const ApplicationWindow::Rect expected = ApplicationWindow::ownWindowClientRect(bounds.x, bounds.y, bounds.w, bounds.h);
    // Declared outside the block so that it survives the wrapper.
    Uint32 id = 0;
    {
        ApplicationWindow window;
        ASSERT_TRUE(window.setupWithOwnWindow("Tarq", &listener));
        ASSERT_NE(window.sdlWindow, nullptr);
        id = SDL_GetWindowID(window.sdlWindow);
        EXPECT_STREQ(SDL_GetWindowTitle(window.sdlWindow), "Tarq");
        EXPECT_NE(SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_RESIZABLE, 0u);

        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(window.sdlWindow, &info), SDL_TRUE);
        EXPECT_EQ(window.windowHandle.display, static_cast<void *>(info.info.x11.display));
        EXPECT_EQ(window.windowHandle.window, info.info.x11.window);

        const XGeometry want{expected.left, expected.top, 1280, 720};
        // The window is placed asynchronously, so the position is polled until the server reports
        // it.
        EXPECT_TRUE(pumpUntil([&] { return xGeometry(window.windowHandle.window) == want; }))
            << xGeometry(window.windowHandle.window) << " instead of " << want;
    }
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr) << "an own window goes with its wrapper";
}

TEST(ApplicationWindowPlacement, OwnClientAreaIsCentredWithHalvesTruncatedTowardZero) {
    struct Case {
        std::int32_t x, y, width, height;
        std::int32_t left, top;
    };
    // The offset is (display size - 1280 or 720) / 2 plus the display's origin. A width of 1281
    // gives 1 / 2 = 0 and a height of 723 gives 3 / 2 = 1. A height of 717 gives -3 / 2 = -1,
    // where rounding down would give -2. For the display starting at 1920, the left edge is 1920 +
    // 1280 / 2 = 2560.
    const Case cases[] = {
        {0, 0, 1920, 1080, 320, 180},
        {0, 0, 1280, 720, 0, 0},
        {0, 0, 1281, 723, 0, 1},
        // Smaller than the window: the negative half rounds toward zero.
        {0, 0, 1279, 717, 0, -1},
        {0, 0, 1024, 600, -128, -60},
        {1920, 0, 2560, 1440, 1920 + 640, 360},
    };
    for (const Case &c : cases) {
        const ApplicationWindow::Rect rect = ApplicationWindow::ownWindowClientRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(rect.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(rect.top, c.top) << c.width << "x" << c.height;
        // The size stays fixed even when the display is smaller; the window then hangs over the
        // edges by equal parts.
        EXPECT_EQ(rect.right - rect.left, 1280);
        EXPECT_EQ(rect.bottom - rect.top, 720);
    }
}

TEST(ApplicationWindowRefreshRate, DisplayRatesBecomeWholePacingRates) {
    struct Case {
        std::int32_t display;
        bool interlaced;
        std::uint32_t rate;
    };
    // Rates one short of a usual one, 59, 119 and 239, go up by one, since displays report 59.94
    // Hz and the like cut to whole numbers. 75 and 144 stay as they are. An interlaced 30 counts
    // fields and becomes 60. Zero or a negative rate means unknown and gives 60, interlaced or
    // not.
    const Case cases[] = {
        {59, false, 60}, {144, false, 144}, {119, false, 120}, {239, false, 240}, {75, false, 75},
        {30, true, 60},  {0, false, 60},    {-1, false, 60},   {0, true, 60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ApplicationWindow::refreshRateFromDisplay(c.display, c.interlaced), c.rate)
            << c.display << (c.interlaced ? " interlaced" : "");
    }
}

TEST(ApplicationWindowRefreshRate, AFailedMeasurementKeepsTheOldRate) {
    RecordingListener listener;
    RecordingHost host;
    ApplicationWindow window;
    // No window is needed, because the rate comes from the given host. This lets the test run
    // without a display.
    window.setupWithHostWindow(nullptr, &listener, 0, &host);
    // Zero marks a rate that was never measured; setup alone doesn't measure.
    EXPECT_EQ(window.getRefreshRate(), 0u);
    host.displayRate = std::nullopt;
    window.updateRefreshRate();
    // A failure before the first success has no older rate to keep, so the zero stays.
    EXPECT_EQ(window.getRefreshRate(), 0u);
    host.displayRate = 144;
    window.updateRefreshRate();
    // Now a good rate exists, and one failed reading must not throw it away.
    host.displayRate = std::nullopt;
    window.updateRefreshRate();
    EXPECT_EQ(window.getRefreshRate(), 144u);
}

TEST_F(ApplicationWindowTest, RealDisplayNeverGivesARateOfZero) {
    ApplicationWindow window;
    ASSERT_TRUE(window.setupWithHostWindow(makeHostWindow(0, 0, 64, 64), &listener, 0));
    window.updateRefreshRate();
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window.sdlWindow), &mode), 0);
    // At least and not equal: a reported 59 becomes 60, and a reported 0 becomes 60 as well.
    EXPECT_GE(window.getRefreshRate(), std::uint32_t(mode.refresh_rate));
    EXPECT_GT(window.getRefreshRate(), 0u) << "the display reports " << mode.refresh_rate << " Hz";
}

TEST_F(ApplicationWindowTest, DetectsMovesFromTheFirstCallOn) {
    ApplicationWindow window;
    SDL_Window *host = makeHostWindow(0, 0, 64, 64);
    ASSERT_TRUE(window.setupWithHostWindow(host, &listener, 0));
    // Waits for the server to place the window, or its late arrival would count as a move in the
    // second call below.
    ASSERT_TRUE(pumpUntil([&] { return xGeometry(window.windowHandle.window).x == 0; }));
    EXPECT_TRUE(window.detectWindowMoved()) << "the first call reports a move even at (0, 0)";
    // Each call stores the position it saw, so a second one at the same place has nothing to
    // report.
    EXPECT_FALSE(window.detectWindowMoved());
    SDL_SetWindowPosition(host, 33, 44);
    ASSERT_TRUE(pumpUntil([&] { return xGeometry(window.windowHandle.window).x == 33; }));
    EXPECT_TRUE(window.detectWindowMoved());
    // The stored position must be the new one, as the next call compares against it.
    EXPECT_EQ(window.lastPositionX, 33);
    EXPECT_EQ(window.lastPositionY, 44);
    EXPECT_FALSE(window.detectWindowMoved());
}

TEST_F(ApplicationWindowTest, ListenerFiltersOnlyWhenItAsksForEvents) {
    SDL_Window *host = makeHostWindow(0, 0, 64, 64);
    listener.wantsEvents = false;
    ApplicationWindow window;
    ASSERT_TRUE(window.setupWithHostWindow(host, &listener, 0));
    window.installSdlEventFilter();
    EXPECT_FALSE(window.sdlEventFilterInstalled);
    // SDL_FALSE means that no filter is set at all, so the window hasn't installed even an idle
    // one.
    EXPECT_EQ(SDL_GetEventFilter(nullptr, nullptr), SDL_FALSE);
    // The listener would consume this code if asked. That it reaches the queue shows that it
    // wasn't.
    push(ConsumedByListener);
    EXPECT_TRUE(listener.seen.empty());
    // This also empties the queue, which the last check of the test needs in order to start from
    // nothing.
    EXPECT_EQ(queuedUserEvents(), std::vector<Sint32>{ConsumedByListener});

    // Developer mode switched on later: the next screen update installs it.
    listener.wantsEvents = true;
    window.installSdlEventFilter();
    EXPECT_TRUE(window.sdlEventFilterInstalled);
    push(ConsumedByListener);
    EXPECT_EQ(listener.seen, std::vector<Sint32>{ConsumedByListener});
    EXPECT_TRUE(queuedUserEvents().empty());
}

TEST_F(ApplicationWindowTest, NoFilterWithoutAWindow) {
    ApplicationWindow window;
    // Set by hand instead of through setup, so the listener does want events and the missing
    // window is the only reason not to install.
    window.listener = &listener;
    window.installSdlEventFilter();
    EXPECT_FALSE(window.sdlEventFilterInstalled);
    EXPECT_EQ(SDL_GetEventFilter(nullptr, nullptr), SDL_FALSE);
}

TEST_F(ApplicationWindowTest, EventsPassTheListenerThenThePreviousFilter) {
    PreviousFilter previous;
    SDL_SetEventFilter(&PreviousFilter::call, &previous);
    ApplicationWindow window;
    ASSERT_TRUE(window.setupWithHostWindow(makeHostWindow(0, 0, 64, 64), &listener, 0));
    window.installSdlEventFilter();
    // A second install must not chain the window in front of itself.
    window.installSdlEventFilter();
    // The second install must leave these two as they were. Had it stored the window's own filter
    // as the previous one, each event would call that filter without end.
    EXPECT_EQ(window.previousEventFilter, &PreviousFilter::call);
    EXPECT_EQ(window.previousEventFilterUserdata, &previous);

    // The first code stops at the listener. DroppedByPrevious passes the listener and ends at the
    // previous filter. KeptByAll passes both and is sent twice, so two of the four events reach
    // the queue.
    for (Sint32 code : {ConsumedByListener, KeptByAll, DroppedByPrevious, KeptByAll}) {
        push(code);
    }
    EXPECT_EQ(listener.seen, (std::vector<Sint32>{ConsumedByListener, KeptByAll, DroppedByPrevious, KeptByAll}));
    EXPECT_EQ(previous.seen, (std::vector<Sint32>{KeptByAll, DroppedByPrevious, KeptByAll}))
        << "an event the listener consumed never reaches the previous filter";
    EXPECT_EQ(queuedUserEvents(), (std::vector<Sint32>{KeptByAll, KeptByAll}));
}

TEST_F(ApplicationWindowTest, DestroyedWindowPutsThePreviousFilterBack) {
    for (bool withPrevious : {true, false}) {
        SCOPED_TRACE(withPrevious ? "with a previous filter" : "without one");
        PreviousFilter previous;
        SDL_SetEventFilter(withPrevious ? &PreviousFilter::call : nullptr, withPrevious ? &previous : nullptr);
        // A new listener for each round, so its list starts empty and the check after the window's
        // end isn't disturbed.
        RecordingListener windowListener;
        auto window = std::make_unique<ApplicationWindow>();
        ASSERT_TRUE(window->setupWithHostWindow(makeHostWindow(0, 0, 64, 64), &windowListener, 0));
        window->installSdlEventFilter();
        ASSERT_TRUE(window->sdlEventFilterInstalled);
        // The destructor is what has to restore the filter, together with its userdata.
        window.reset();

        SDL_EventFilter filter = nullptr;
        void *userdata = nullptr;
        if (withPrevious) {
            ASSERT_EQ(SDL_GetEventFilter(&filter, &userdata), SDL_TRUE);
            EXPECT_EQ(filter, &PreviousFilter::call);
            EXPECT_EQ(userdata, &previous);
        } else {
            EXPECT_EQ(SDL_GetEventFilter(&filter, &userdata), SDL_FALSE);
        }
        // An event after the window is gone reaches nothing of it (under
        // AddressSanitizer a call into the freed window would stop here).
        push(ConsumedByListener);
        EXPECT_TRUE(windowListener.seen.empty());
        // With a previous filter the event goes directly to it, even though the listener would
        // have consumed this code.
        EXPECT_EQ(previous.seen, withPrevious ? std::vector<Sint32>{ConsumedByListener} : std::vector<Sint32>{});
        EXPECT_EQ(queuedUserEvents(), std::vector<Sint32>{ConsumedByListener});
        // The previous filter is a local of this round, so SDL must let go of it before it is
        // destroyed.
        SDL_SetEventFilter(nullptr, nullptr);
    }
}

// SDL_SetEventFilter discards the events waiting in the queue. The window therefore has to carry
// them over, both when it installs its filter and when it takes it away.
TEST_F(ApplicationWindowTest, EventsWaitingInTheQueueSurviveTheFilterComingAndGoing) {
    auto window = std::make_unique<ApplicationWindow>();
    ASSERT_TRUE(window->setupWithHostWindow(makeHostWindow(0, 0, 64, 64), &listener, 0));
    // Clears user events left from the start, so the final list holds only those pushed below.
    queuedUserEvents();
    push(KeptByAll);
    // No previous filter is set in this test, so this code is merely a second value that makes a
    // change of order visible.
    push(DroppedByPrevious);
    window->installSdlEventFilter();
    ASSERT_TRUE(window->sdlEventFilterInstalled);
    push(KeptByAll);
    window.reset();
    // The events queued before the filter came were not filtered again.
    EXPECT_EQ(listener.seen, std::vector<Sint32>{KeptByAll});
    // The order is part of the check: events carried over must stay ahead of the one pushed later.
    EXPECT_EQ(queuedUserEvents(), (std::vector<Sint32>{KeptByAll, DroppedByPrevious, KeptByAll}));
}

TEST_F(ApplicationWindowTest, FullScreenRoundTripRestoresPositionAndSize) {
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    SDL_Window *host = makeHostWindow(100, 50, 320, 200);
    ApplicationWindow window;
    ASSERT_TRUE(window.setupWithHostWindow(host, &listener, 0));
    const XGeometry windowed{100, 50, 320, 200};
    // Going full screen stores the current placement as the one to return to, so the window must
    // first have reached it.
    ASSERT_TRUE(pumpUntil([&] { return xGeometry(window.windowHandle.window) == windowed; }));

    window.setFullScreen(true);
    // Asking again must not take the full-screen rectangle as the one to go
    // back to.
    window.setFullScreen(true);
    // This flag is made of more than one bit and contains the plain full-screen one. A test for
    // non-zero would accept ordinary full screen too, so the masked value is compared whole.
    EXPECT_EQ(SDL_GetWindowFlags(host) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    // Without a window manager (as under Xvfb) the X server keeps the window
    // where it was; SDL's view is the full display.
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(host, &x, &y);
    SDL_GetWindowSize(host, &width, &height);
    EXPECT_EQ((XGeometry{x, y, width, height}), (XGeometry{bounds.x, bounds.y, bounds.w, bounds.h}));

    window.setFullScreen(false);
    EXPECT_EQ(SDL_GetWindowFlags(host) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // The server's answer is polled, while SDL's own view is read directly further down. Both must
    // return to 100, 50 and 320 by 200.
    EXPECT_TRUE(pumpUntil([&] { return xGeometry(window.windowHandle.window) == windowed; }))
        << xGeometry(window.windowHandle.window);
    SDL_GetWindowPosition(host, &x, &y);
    SDL_GetWindowSize(host, &width, &height);
    EXPECT_EQ((XGeometry{x, y, width, height}), windowed) << "SDL's view of the window";
    EXPECT_EQ(SDL_GetWindowFlags(host) & SDL_WINDOW_MAXIMIZED, 0u);
}

TEST_F(ApplicationWindowTest, FullScreenRoundTripFromAMaximisedWindowReturnsItMaximised) {
    SDL_Window *host = makeHostWindow(100, 50, 320, 200);
    SDL_MaximizeWindow(host);
    ApplicationWindow window;
    ASSERT_TRUE(window.setupWithHostWindow(host, &listener, 0));
    // Maximising is asynchronous as well. Going full screen too early would store the window as
    // not maximised.
    ASSERT_TRUE(pumpUntil([&] { return (SDL_GetWindowFlags(host) & SDL_WINDOW_MAXIMIZED) != 0; }));
    window.setFullScreen(true);
    // Remembered apart from position and size, because the way back needs to maximise the window
    // again.
    EXPECT_TRUE(window.lastMaximized);
    window.setFullScreen(false);
    EXPECT_TRUE(pumpUntil([&] {
        const Uint32 flags = SDL_GetWindowFlags(host);
        // Both flags are taken from one reading, so the window must be maximised and out of full
        // screen at the same moment.
        return (flags & SDL_WINDOW_MAXIMIZED) != 0 && (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    })) << std::hex << SDL_GetWindowFlags(host);
}

TEST(ApplicationWindowFullScreen, TheCurrentValueAsksTheHostForNothing) {
    RecordingListener listener;
    RecordingHost host;
    ApplicationWindow window;
    window.setupWithHostWindow(nullptr, &listener, 0, &host);
    // A new window counts as not full screen, so this is already the current value.
    window.setFullScreen(false);
    EXPECT_TRUE(host.calls.empty());
    window.setFullScreen(true);
    // From here the host reports the full-screen rectangle. If the repeated request below read it,
    // leaving would restore 1920 by 1080 instead of 300 by 200.
    host.placement = ApplicationWindow::Placement{0, 0, 1920, 1080, false};
    window.setFullScreen(true);
    window.setFullScreen(false);
    window.setFullScreen(false);
    // Five requests, but only two changes of the value, so the host is called twice.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(host.restored.x, 10);
    EXPECT_EQ(host.restored.y, 20);
    EXPECT_EQ(host.restored.width, 300);
    EXPECT_EQ(host.restored.height, 200);
    EXPECT_FALSE(host.restored.maximized);
    EXPECT_FALSE(window.fullScreen);
}

TEST(ApplicationWindowFullScreen, AnUnreadablePlacementLeavesTheWindowAsItIs) {
    RecordingListener listener;
    RecordingHost host;
    host.placement = std::nullopt;
    ApplicationWindow window;
    window.setupWithHostWindow(nullptr, &listener, 0, &host);
    // Without a placement there would be nothing to go back to, so the request is dropped before
    // the host is asked to enter.
    window.setFullScreen(true);
    EXPECT_TRUE(host.calls.empty());
    // The flag must stay false too. Otherwise a later request to leave would restore a placement
    // that was never read.
    EXPECT_FALSE(window.fullScreen);
}

}  // namespace
