/*
 * Connects the renderer to an SDL window, either one handed in by the host program or one created
 * here. One of the two setup functions has to run first; it stores the window, picks the Host that
 * carries out window operations, starts the event watch and reads the X11 handles. Later calls for
 * placement, refresh rate and full screen go through that Host, so a host program can run them on
 * its own thread. Events arrive on two paths: the watch only raises a repaint flag, while the
 * optional filter lets the listener take events out of the queue. The destructor removes the watch
 * and, where it can, the filter before it destroys a window created here.
 */
#include "tarq/application_window.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <vector>

namespace Tarq {

namespace {

// The window operations carried out with SDL on the calling thread: right
// for a window the renderer made on its own thread, and for hosts that call
// the renderer on the thread that owns their window.
class DirectSdlHost final : public ApplicationWindow::Host {
public:
    // The pointer is borrowed; this class does not destroy the window.
    explicit DirectSdlHost(SDL_Window *window) : window_(window) {}

    std::optional<ApplicationWindow::Placement> getPlacement() override {
        ApplicationWindow::Placement placement;
        SDL_GetWindowPosition(window_, &placement.x, &placement.y);
        SDL_GetWindowSize(window_, &placement.width, &placement.height);
        placement.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        return placement;
    }

    void enterFullScreen() override {
        // The desktop variant covers the screen at the current desktop resolution, so the display
        // mode is not switched.
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
        }
    }

    void leaveFullScreen(const ApplicationWindow::Placement &restore) override {
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            std::fprintf(stderr, "SDL_SetWindowFullscreen failed: %s\n", SDL_GetError());
        }
        // SDL puts the window back where it was but not every window manager
        // (or none) gives back its size or maximised state, so both are set
        // again explicitly.
        if (restore.maximized) {
            SDL_MaximizeWindow(window_);
        } else {
            // Restoring comes first so that the size and position are applied to a normal window
            // and not to a maximised one.
            SDL_RestoreWindow(window_);
            SDL_SetWindowSize(window_, restore.width, restore.height);
            SDL_SetWindowPosition(window_, restore.x, restore.y);
        }
    }

    std::optional<std::int32_t> getDisplayRefreshRate() override {
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0) {
            std::fprintf(stderr, "SDL_GetWindowDisplayIndex failed: %s\n", SDL_GetError());
            return std::nullopt;
        }
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(display, &mode) != 0) {
            std::fprintf(stderr, "SDL_GetCurrentDisplayMode failed: %s\n", SDL_GetError());
            return std::nullopt;
        }
        // SDL reports 0 for an unspecified rate. It is passed on as it is, and
        // refreshRateFromDisplay turns it into a usable value.
        return mode.refresh_rate;
    }

private:
    SDL_Window *window_;
};

// SDL discards every queued event when its filter changes; the events the
// main thread has not read yet (a key press, the quit request) are taken out
// first and put back after, in their order.
void setEventFilterKeepingEvents(SDL_EventFilter filter, void *userdata) {
    std::vector<SDL_Event> pending;
    SDL_Event batch[64];
    // The queue is emptied in batches of up to 64. The loop ends at 0, when nothing is left, and
    // also at the negative count SDL returns on an error.
    for (int count; (count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;) {
        pending.insert(pending.end(), batch, batch + count);
    }
    SDL_SetEventFilter(filter, userdata);
    if (!pending.empty()) {
        // Adding through SDL_PeepEvents bypasses the event filter, so events that passed the old
        // filter are not judged again by the new one.
        SDL_PeepEvents(pending.data(), int(pending.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

}  // namespace

std::unique_ptr<ApplicationWindow::Host> ApplicationWindow::makeDirectHost(SDL_Window *window) {
    return std::make_unique<DirectSdlHost>(window);
}

ApplicationWindow::ApplicationWindow() = default;

ApplicationWindow::~ApplicationWindow() {
    if (sdlEventWatchAdded) {
        // Waits for a call that is running.
        SDL_DelEventWatch(&sdlEventWatchCallback, this);
    }
    if (sdlEventFilterInstalled) {
        // SDL keeps calling whatever filter is installed, so ours must not
        // outlive this object. Swapping the filter waits for a running call.
        SDL_EventFilter current = nullptr;
        void *currentUserdata = nullptr;
        // The userdata is compared too, because another ApplicationWindow installs the same
        // callback function with a different object.
        if (SDL_GetEventFilter(&current, &currentUserdata) == SDL_TRUE && current == &sdlEventFilterCallback &&
            currentUserdata == this) {
            setEventFilterKeepingEvents(previousEventFilter, previousEventFilterUserdata);
        } else {
            // Someone chained a filter in front of ours; taking ours out from
            // under it is impossible, so at least say so.
            std::fprintf(stderr, "The window's event filter is no longer SDL's first filter and stays installed.\n");
        }
    }
    // A window passed to setupWithHostWindow still belongs to the host and is left open.
    if (ownWindow_ && sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
    }
}

// A second call does nothing, so the watch is added once and one removal in the destructor is
// enough.
void ApplicationWindow::watchWindowEvents() {
    if (sdlEventWatchAdded || sdlWindow == nullptr) {
        return;
    }
    // The ID is stored before the watch is added, because the callback compares against it and may
    // run on another thread straight away.
    sdlWindowId = SDL_GetWindowID(sdlWindow);
    SDL_AddEventWatch(&sdlEventWatchCallback, this);
    sdlEventWatchAdded = true;
}

// SDL runs a watch on the thread that adds the event, which need not be the renderer's. The work
// is therefore kept to an ID comparison and a flag. SDL ignores the return value of a watch, so
// returning 0 does not drop the event.
int SDLCALL ApplicationWindow::sdlEventWatchCallback(void *userdata, SDL_Event *event) {
    auto *window = static_cast<ApplicationWindow *>(userdata);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != window->sdlWindowId.load()) {
        return 0;
    }
    switch (event->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        window->repaintRequested = true;
        break;
    default:
        break;
    }
    return 0;
}

bool ApplicationWindow::readNativeHandles() {
    SDL_SysWMinfo info;
    // SDL needs the caller's version in the structure to know its layout; without it the query
    // fails.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE) {
        std::fprintf(stderr, "SDL_GetWindowWMInfo failed: %s\n", SDL_GetError());
        return false;
    }
    // The handles stored below exist only under X11, so a window from another system, such as
    // Wayland, makes the setup fail.
    if (info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "The window is not an X11 window (SDL window system %d).\n", int(info.subsystem));
        return false;
    }
    windowHandle.display = info.info.x11.display;
    windowHandle.window = info.info.x11.window;
    return true;
}

bool ApplicationWindow::setupWithHostWindow(SDL_Window *window, Listener *listener, std::uint32_t, Host *host) {
    this->listener = listener;
    sdlWindow = window;
    if (host != nullptr) {
        // A host that is passed in stays the caller's property and must outlive the calls made
        // through it. The direct host made otherwise is owned by directHost_, with host_ pointing
        // at it.
        host_ = host;
    } else {
        directHost_ = std::make_unique<DirectSdlHost>(window);
        host_ = directHost_.get();
    }
    if (window == nullptr) {
        return false;
    }
    watchWindowEvents();
    // If this fails, the window and the watch remain set; the destructor takes the watch away
    // again.
    return readNativeHandles();
}

bool ApplicationWindow::setupWithOwnWindow(const char *title, Listener *listener) {
    this->listener = listener;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect bounds{};
    // The display bounds can be read only once SDL's video part is running. Otherwise SDL's own
    // centring constants stay in use.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayBounds(0, &bounds) == 0) {
        const Rect client = ownWindowClientRect(bounds.x, bounds.y, bounds.w, bounds.h);
        x = client.left;
        y = client.top;
    }
    sdlWindow = SDL_CreateWindow(title, x, y, OwnWindowWidth, OwnWindowHeight, SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return false;
    }
    // Set only after the window exists, since it makes the destructor destroy that window.
    ownWindow_ = true;
    directHost_ = std::make_unique<DirectSdlHost>(sdlWindow);
    host_ = directHost_.get();
    watchWindowEvents();
    return readNativeHandles();
}

void ApplicationWindow::updateRefreshRate() {
    if (host_ == nullptr) {
        return;
    }
    // When the host cannot tell the rate, the previous value is kept.
    if (const std::optional<std::int32_t> rate = host_->getDisplayRefreshRate()) {
        refreshRate = refreshRateFromDisplay(*rate, false);
    }
}

std::uint32_t ApplicationWindow::getRefreshRate() const {
    return refreshRate;
}

// Compares with the position seen by the last successful call and stores the new one, so a move is
// reported once. A change of size alone does not count.
bool ApplicationWindow::detectWindowMoved() {
    if (host_ == nullptr) {
        return false;
    }
    const std::optional<Placement> placement = host_->getPlacement();
    if (!placement || (placement->x == lastPositionX && placement->y == lastPositionY)) {
        return false;
    }
    lastPositionX = placement->x;
    lastPositionY = placement->y;
    return true;
}

void ApplicationWindow::setFullScreen(bool on) {
    // Entering twice must do nothing: a second pass would overwrite the saved window rectangle
    // with the full-screen one.
    if (on == fullScreen || host_ == nullptr) {
        return;
    }
    if (on) {
        // The placement is read before the switch, because afterwards it would describe the
        // full-screen window. Without one there is nothing to return to, so the window stays as it
        // is.
        const std::optional<Placement> placement = host_->getPlacement();
        if (!placement) {
            return;
        }
        lastMaximized = placement->maximized;
        lastWindowRect = {placement->x, placement->y, placement->x + placement->width,
                          placement->y + placement->height};
        host_->enterFullScreen();
    } else {
        // The saved rectangle holds edges, so the size is worked out again: left 100 and right
        // 1380 give a width of 1280.
        host_->leaveFullScreen({lastWindowRect.left, lastWindowRect.top, lastWindowRect.right - lastWindowRect.left,
                                lastWindowRect.bottom - lastWindowRect.top, lastMaximized});
    }
    fullScreen = on;
}

void ApplicationWindow::installSdlEventFilter() {
    if (listener == nullptr || !listener->wantsWindowEvents() || sdlEventFilterInstalled ||
        sdlWindow == nullptr) {
        return;
    }
    // SDL returns false when no filter is set. The fields are then null, which lets the callback
    // accept events itself and the destructor restore the state without a filter.
    if (SDL_GetEventFilter(&previousEventFilter, &previousEventFilterUserdata) != SDL_TRUE) {
        previousEventFilter = nullptr;
        previousEventFilterUserdata = nullptr;
    }
    // The previous filter is saved before this line because the callback reads those fields and
    // may run as soon as it is installed.
    setEventFilterKeepingEvents(&sdlEventFilterCallback, this);
    sdlEventFilterInstalled = true;
}

// The listener is asked first, and if it takes the event, 0 keeps it out of the queue. Otherwise
// the earlier filter decides, so installing this one does not disable it; with no earlier filter,
// 1 lets the event through.
int SDLCALL ApplicationWindow::sdlEventFilterCallback(void *userdata, SDL_Event *event) {
    auto *window = static_cast<ApplicationWindow *>(userdata);
    if (window->listener->sdlEventFilter(event)) {
        return 0;
    }
    if (window->previousEventFilter != nullptr) {
        return window->previousEventFilter(window->previousEventFilterUserdata, event);
    }
    return 1;
}

std::uint32_t ApplicationWindow::refreshRateFromDisplay(std::int32_t displayRate, bool interlaced) {
    // A display that does not know its rate (a virtual one, say) would give
    // the presenter a rate of 0; pace it as the common case instead.
    if (displayRate <= 0) {
        return 60;
    }
    std::uint32_t rate = std::uint32_t(displayRate) * (interlaced ? 2u : 1u);
    // Displays running at fractional rates such as 59.94 Hz are often reported rounded down, so 59
    // becomes 60 and 119 becomes 120, while 144 is unchanged.
    if (rate % 10 == 9) {
        rate += 1;
    }
    return rate;
}

ApplicationWindow::Rect ApplicationWindow::ownWindowClientRect(std::int32_t displayX, std::int32_t displayY,
                                                               std::int32_t displayWidth,
                                                               std::int32_t displayHeight) {
    // The display's origin is added because window positions are in desktop coordinates. On a
    // display narrower than the window the left edge falls outside the display.
    const std::int32_t left = displayX + (displayWidth - OwnWindowWidth) / 2;
    const std::int32_t top = displayY + (displayHeight - OwnWindowHeight) / 2;
    return {left, top, left + OwnWindowWidth, top + OwnWindowHeight};
}

std::uint32_t swapChainRefreshRate(std::uint32_t windowRefreshRate) {
    return windowRefreshRate == 0 ? 60 : windowRefreshRate;
}

}  // namespace Tarq
