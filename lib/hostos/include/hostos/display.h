#pragma once
// The window system the program draws on (X11 here): whether one can be
// reached at all.
#include <string>

namespace hostos {

// True when a window system answers: a Wayland session is named, or the X
// server that DISPLAY names accepts a connection. When false, `why` tells
// what is missing ("DISPLAY is not set", ...).
bool find_display(std::string& why);

}  // namespace hostos
