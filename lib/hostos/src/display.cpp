#include "hostos/display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace hostos {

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

}  // namespace hostos
