#pragma once
// The main thread's handling of SDL events: quitting, the full-screen keys,
// binding-scan captures, controller hot-plug and dropped files. Everything
// else goes to the UI while no scan runs.
#include <SDL.h>

namespace tollan64 {

// The shape of an SDL event filter; the user pointer is unused. 1 for a quit
// that ends the program: a quit signal, or the window closed before any game
// has started. A close during a game opens the quit prompt instead.
int sdl_event_filter(void* user, SDL_Event* event);

// The UI allows or hides the cursor.
void set_cursor_visible(bool allowed);
void clear_dropped_files();

}  // namespace tollan64
