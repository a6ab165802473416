#pragma once
// The window system the program draws on (X11 here): whether one can be
// reached at all, and noticing when the program loses it while it runs, so
// the loss becomes an orderly quit instead of Xlib ending the process.
#include <string>

namespace hostos {

// True when a window system answers: a Wayland session is named, or the X
// server that DISPLAY names accepts a connection. When false, `why` tells
// what is missing ("DISPLAY is not set", ...).
bool find_display(std::string& why);

enum class DisplayLoss {
    none,
    window_destroyed,   // another client destroyed the watched window
    connection_broken,  // the connection to the X server broke (server gone, client killed)
};

// Takes over Xlib's error handling for the process: an error about the
// watched window marks it lost, any other protocol error is reported in one
// line and the program goes on, and a broken connection to `display` (an Xlib
// Display*) marks the display lost and returns to the caller instead of
// ending the process; Xlib then does nothing more on that connection. Call on
// the thread that owns the connection, after the toolkit set up its own
// handlers.
void watch_x11_display(void* display, unsigned long window);

// An X event (an XEvent*) that the program's event loop received from the
// watched connection: the watched window's destruction marks it lost.
void note_x11_event(const void* event);

// The first loss seen since watch_x11_display, readable from any thread.
DisplayLoss display_loss();

// What happened, for a message to the player: "the window was destroyed by
// another program", "the connection to the X server :1 broke".
std::string display_loss_text();

}  // namespace hostos
