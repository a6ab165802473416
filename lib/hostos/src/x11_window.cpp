#include "hostos/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hostos {

namespace {

Display* connection(void* display) { return static_cast<Display*>(display); }

}  // namespace

void* open_x11_display() { return XOpenDisplay(nullptr); }

void close_x11_display(void* display) {
    if (display != nullptr) {
        XCloseDisplay(connection(display));
    }
}

void sync_x11_display(void* display) { XSync(connection(display), False); }

unsigned long create_x11_window(void* display, std::uint32_t width, std::uint32_t height) {
    Display* x = connection(display);
    XSetWindowAttributes attributes = {};
    attributes.backing_store = Always;
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(x, DefaultRootWindow(x), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackingStore | CWEventMask, &attributes);
    XMapWindow(x, window);
    XEvent event;
    do {
        XWindowEvent(x, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    return window;
}

void resize_x11_window(void* display, unsigned long window, std::uint32_t width, std::uint32_t height) {
    XResizeWindow(connection(display), window, width, height);
    XSync(connection(display), False);
}

void destroy_x11_window(void* display, unsigned long window) {
    XDestroyWindow(connection(display), window);
    XSync(connection(display), False);
}

std::optional<X11WindowArea> x11_window_area(void* display, unsigned long window) {
    Display* x = connection(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0) {
        return std::nullopt;
    }
    int root_x = 0, root_y = 0;
    Window child = 0;
    if (XTranslateCoordinates(x, window, attributes.root, 0, 0, &root_x, &root_y, &child) == False) {
        return std::nullopt;
    }
    return X11WindowArea{root_x, root_y, static_cast<std::uint32_t>(attributes.width),
                         static_cast<std::uint32_t>(attributes.height)};
}

void keep_x11_window_contents(void* display, unsigned long window) {
    XSetWindowAttributes attributes = {};
    attributes.backing_store = Always;
    XChangeWindowAttributes(connection(display), window, CWBackingStore, &attributes);
    XSync(connection(display), False);
}

void paint_x11_window_white(void* display, unsigned long window) {
    Display* x = connection(display);
    XSetWindowBackground(x, window, WhitePixel(x, DefaultScreen(x)));
    XClearWindow(x, window);
    XSync(x, False);
}

void expose_x11_window(void* display, unsigned long window) {
    Display* x = connection(display);
    XClearArea(x, window, 0, 0, 0, 0, True);
    XSync(x, False);
}

std::vector<std::uint32_t> read_x11_window(void* display, unsigned long window, int x, int y, std::uint32_t width,
                                           std::uint32_t height) {
    XSync(connection(display), False);
    XImage* image = XGetImage(connection(display), window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(width) * height);
    for (std::uint32_t row = 0; row < height; row++) {
        for (std::uint32_t column = 0; column < width; column++) {
            pixels.push_back(std::uint32_t(XGetPixel(image, int(column), int(row)) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace hostos
