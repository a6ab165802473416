// A plain X11 window to present into, for the swap-chain tests and the
// present benchmarks, made through the host layer.
#pragma once

#include <cstdint>
#include <vector>

#include "aesk_testing/wait.h"
#include "hostos/x11_window.h"

namespace strov::fixtures {

struct X11Window {
    void *display = nullptr;
    unsigned long window = 0;

    // Opens the display of DISPLAY and maps a window of the given size whose
    // contents the server keeps; `display` stays null when there is no X
    // server.
    X11Window(uint32_t width, uint32_t height) {
        // An X server started without -noreset resets when its last client
        // leaves and refuses connections meanwhile: a program starting just
        // as another one ends tries again.
        aesk_testing::wait_until([this] { return (display = hostos::open_x11_display()) != nullptr; },
                                 std::chrono::seconds(2));
        if (display == nullptr) {
            return;
        }
        window = hostos::create_x11_window(display, width, height);
    }

    ~X11Window() {
        if (display != nullptr) {
            destroyWindow();
            hostos::close_x11_display(display);
        }
    }

    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    void resize(uint32_t width, uint32_t height) { hostos::resize_x11_window(display, window, width, height); }

    void destroyWindow() {
        if (window != 0) {
            hostos::destroy_x11_window(display, window);
            window = 0;
        }
    }

    // The window's pixel as 0xRRGGBB; `ok` false when it cannot be read.
    unsigned long pixel(int x, int y, bool &ok) {
        const std::vector<uint32_t> pixels = hostos::read_x11_window(display, window, x, y, 1, 1);
        ok = !pixels.empty();
        return ok ? pixels[0] : 0;
    }
};

} // namespace strov::fixtures
