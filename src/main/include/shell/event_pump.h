#pragma once
// The main thread's handling of SDL events: quitting, the full-screen keys,
// binding-scan captures, controller hot-plug and dropped files. Everything
// else goes to the UI while no scan runs.
#include <SDL.h>

namespace tollan64 {

// The shape of an SDL event filter; the user pointer is unused. 1 only for a
// quit before any game has started.
int sdl_event_filter(void* user, SDL_Event* event);

// The UI allows or hides the cursor.
void set_cursor_visible(bool allowed);
void clear_dropped_files();

}  // namespace tollan64
