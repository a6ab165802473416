// A plain X11 window to present into, for the swap-chain tests and the
// present benchmark. Include after the strov headers: Xlib's macros (None,
// Bool, Status) would otherwise reach them.
#pragma once

#include <cstdint>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "aesk_testing/wait.h"

namespace strov::fixtures {

struct X11Window {
    Display *display = nullptr;
    Window window = 0;

    // Opens the display of DISPLAY and maps a window of the given size;
    // `display` stays null when there is no X server.
    X11Window(uint32_t width, uint32_t height) {
        // An X server started without -noreset resets when its last client
        // leaves and refuses connections meanwhile: a program starting just
        // as another one ends tries again.
        aesk_testing::wait_until([this] { return (display = XOpenDisplay(nullptr)) != nullptr; },
                                 std::chrono::seconds(2));
        if (display == nullptr) {
            return;
        }
        // Backing store keeps the window's own contents readable even while
        // windows of programs running beside this one cover it.
        XSetWindowAttributes attributes = {};
        attributes.backing_store = Always;
        attributes.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackingStore | CWEventMask, &attributes);
        XMapWindow(display, window);
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
    }

    ~X11Window() {
        if (display != nullptr) {
            destroyWindow();
            XCloseDisplay(display);
        }
    }

    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    void resize(uint32_t width, uint32_t height) {
        XResizeWindow(display, window, width, height);
        XSync(display, False);
    }

    void destroyWindow() {
        if (window != 0) {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
        }
    }

    // The window's pixel as 0xRRGGBB; `ok` false when it cannot be read.
    unsigned long pixel(int x, int y, bool &ok) {
        XSync(display, False);
        XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        ok = image != nullptr;
        if (!ok) {
            return 0;
        }
        const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
};

} // namespace strov::fixtures
