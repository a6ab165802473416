#pragma once
// The renderer's output window: wraps the SDL window the host made, or makes
// one of its own; routes the window's events to a listener (developer mode
// only); switches between windowed and borderless full screen; and tells the
// refresh rate of the display the window is on.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "strov/render_interface.h"

namespace Tarq {

class ApplicationWindow {
public:
    struct Listener {
        // Whether the window should route its events to the listener at all.
        virtual bool wantsWindowEvents() = 0;
        // True when the listener consumed the event.
        virtual bool sdlEventFilter(SDL_Event *event) = 0;
        virtual ~Listener() = default;
    };

    // Where the window was and how it looked, in screen coordinates.
    struct Placement {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool maximized = false;
    };

    // The window operations the renderer asks for. SDL's video calls belong
    // to the thread that owns the window, and the renderer calls these from
    // its own threads, so a host that pumps the window's events on another
    // thread carries them out there. Without a host of its own the window
    // calls SDL directly on the calling thread.
    struct Host {
        virtual ~Host() = default;
        // The window's current position, size and maximised state; nullopt
        // when it cannot be read.
        virtual std::optional<Placement> getPlacement() = 0;
        // Desktop (borderless) full screen on the window's display.
        virtual void enterFullScreen() = 0;
        // Back to windowed: maximised when `restore.maximized`, else at the
        // position and size of `restore`.
        virtual void leaveFullScreen(const Placement &restore) = 0;
        // The refresh rate in Hz of the window's display as the system
        // reports it (0 when it does not know); nullopt when it could not be
        // asked, after printing why.
        virtual std::optional<std::int32_t> getDisplayRefreshRate() = 0;
    };

    // A host that calls SDL on the calling thread: for a window the renderer
    // made itself, and for the window's owner carrying out a host's requests
    // on its own thread.
    static std::unique_ptr<Host> makeDirectHost(SDL_Window *window);

    struct Rect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;
    };

    // The size of the client area of an own window.
    static constexpr std::int32_t OwnWindowWidth = 1280;
    static constexpr std::int32_t OwnWindowHeight = 720;

    ApplicationWindow();
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;
    // Puts back the SDL event filter that was there before this window's.
    // An own window is destroyed; a host's window is left to the host.
    ~ApplicationWindow();

    // Wraps the host's SDL window (the window of the host's window
    // reference). `threadId` is the id of the thread that owns it; `host`
    // carries out the window operations on that thread (null: SDL is called
    // directly). False when SDL cannot tell the window's native handles.
    bool setupWithHostWindow(SDL_Window *window, Listener *listener, std::uint32_t threadId, Host *host = nullptr);

    // Makes a resizable SDL window with `title` whose 1280 x 720 client area
    // is centred on the primary display. False, after printing why, when the
    // window cannot be made; the renderer cannot run without one.
    bool setupWithOwnWindow(const char *title, Listener *listener);

    // Measures the refresh rate of the window's display into refreshRate;
    // keeps the old rate when it cannot be measured.
    void updateRefreshRate();
    std::uint32_t getRefreshRate() const;

    // True when the window's top-left corner differs from the one seen by
    // the previous call (always on the first call).
    bool detectWindowMoved();

    // Enters or leaves borderless full screen; leaving restores the position,
    // size and maximised state the window had. The current value does nothing.
    void setFullScreen(bool on);

    // Chains this window's event filter in front of SDL's current one when
    // the listener asks for events; acts once.
    void installSdlEventFilter();

    static int SDLCALL sdlEventFilterCallback(void *userdata, SDL_Event *event);

    // Whether the window's contents may have been lost or no longer fit it
    // (it was shown, exposed, resized or restored) since the last call, or
    // this is the first call: the screen update then presents even a
    // picture that did not change. Any thread.
    bool takeRepaintRequest() { return repaintRequested.exchange(false); }

    // Sees the window's events as SDL queues them, on whichever thread
    // pumps, whether or not a listener wants them.
    static int SDLCALL sdlEventWatchCallback(void *userdata, SDL_Event *event);

    // The rate stored for a display that reports `displayRate` Hz: doubled
    // for an interlaced mode, 59/119/239-style rates rounded up to the next
    // ten, and 60 when the display does not know its rate (0 or less).
    static std::uint32_t refreshRateFromDisplay(std::int32_t displayRate, bool interlaced);

    // The client area of an own window on a display of the given bounds:
    // centred, halves truncated toward zero.
    static Rect ownWindowClientRect(std::int32_t displayX, std::int32_t displayY, std::int32_t displayWidth,
                                    std::int32_t displayHeight);

    // The X11 display and window the swap chain draws into.
    strov::RenderWindow windowHandle;
    Listener *listener = nullptr;
    std::uint32_t refreshRate = 0;
    bool fullScreen = false;
    bool lastMaximized = false;
    std::int32_t lastPositionX = 2147483647;
    std::int32_t lastPositionY = 2147483647;
    SDL_Window *sdlWindow = nullptr;
    SDL_EventFilter previousEventFilter = nullptr;
    void *previousEventFilterUserdata = nullptr;
    bool sdlEventFilterInstalled = false;
    Rect lastWindowRect;

private:
    bool readNativeHandles();
    void watchWindowEvents();

    std::atomic<bool> repaintRequested = true;
    std::atomic<std::uint32_t> sdlWindowId = 0;
    bool sdlEventWatchAdded = false;

    Host *host_ = nullptr;
    bool ownWindow_ = false;
    // Calls SDL directly when the owner gave no host.
    std::unique_ptr<Host> directHost_;
};

// The rate the render threads pace against: a monitor whose rate is not
// known (0) counts as 60 Hz.
std::uint32_t swapChainRefreshRate(std::uint32_t windowRefreshRate);

}  // namespace Tarq
