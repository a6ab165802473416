#include "hostos/display.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace hostos {

namespace {

std::atomic<Display*> watched_display{nullptr};
std::atomic<unsigned long> watched_window{0};
std::atomic<DisplayLoss> loss{DisplayLoss::none};

std::mutex name_mutex;
std::string display_name;  // of the watched connection, for the loss text

void mark_lost(DisplayLoss what) {
    DisplayLoss expected = DisplayLoss::none;
    loss.compare_exchange_strong(expected, what);
}

// Xlib's default handler ends the process on any protocol error. Requests
// about a window that another client destroyed fail this way, and that is a
// lost window, not a reason to abort with threads running.
int on_x_error(Display* display, XErrorEvent* error) {
    if (error->resourceid != 0 && error->resourceid == watched_window.load()) {
        mark_lost(DisplayLoss::window_destroyed);
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    std::fprintf(stderr, "[aesk] X error ignored: %s (request %u.%u, resource 0x%lx)\n", text, error->request_code,
                 error->minor_code, error->resourceid);
    return 0;
}

// The IO error handler runs first, then the display's exit handler. Only the
// watched connection's loss is reported by the program itself; other
// connections keep Xlib's message and its exit.
int on_x_io_error(Display* display) {
    if (display != watched_display.load()) {
        std::fprintf(stderr, "X connection to %s broken\n", DisplayString(display));
    }
    return 0;
}

// Returning from the exit handler leaves the connection marked broken: Xlib
// answers every later call on it without talking to the server, so the
// program's quit path can run and join its threads.
void on_x_io_exit(Display*, void*) {
    mark_lost(DisplayLoss::connection_broken);
}

}  // namespace

bool find_display(std::string& why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0') {
        return true;
    }
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        why = "DISPLAY is not set and no Wayland session is named (WAYLAND_DISPLAY)";
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        why = std::string("no X server answers at DISPLAY=") + name;
        return false;
    }
    XCloseDisplay(display);
    return true;
}

void watch_x11_display(void* display, unsigned long window) {
    auto* connection = static_cast<Display*>(display);
    {
        std::lock_guard lock(name_mutex);
        display_name = DisplayString(connection);
    }
    watched_window.store(window);
    watched_display.store(connection);
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    XSetIOErrorExitHandler(connection, on_x_io_exit, nullptr);
}

void note_x11_event(const void* event) {
    const auto* x_event = static_cast<const XEvent*>(event);
    if (x_event->type == DestroyNotify && x_event->xdestroywindow.window == watched_window.load()) {
        mark_lost(DisplayLoss::window_destroyed);
    }
}

DisplayLoss display_loss() {
    return loss.load();
}

std::string display_loss_text() {
    switch (loss.load()) {
        case DisplayLoss::window_destroyed:
            return "the window was destroyed by another program";
        case DisplayLoss::connection_broken: {
            std::lock_guard lock(name_mutex);
            return "the connection to the X server " + display_name + " broke";
        }
        case DisplayLoss::none:
            break;
    }
    return "the display is still there";
}

}  // namespace hostos
