#pragma once
// The graphics host: SDL video and game controllers, the one application
// window, and the main thread's event pump. All of it runs on the main
// thread, which owns the window and its event queue.
#include <SDL.h>

#include "tarq/application_window.h"
#include "veskor/callbacks.h"

namespace tollan64 {

// The application window, null until create_window has run; written once
// before any reader exists.
extern SDL_Window* main_window;

// The SDL hints the program runs with, set the first time only. SDL keeps
// its hints in a list its own threads (the audio device's) read without a
// lock, so they are set before any such thread starts and never again.
void set_sdl_hints();

// Starts SDL's video and game-controller subsystems (setting the hints if
// nothing did yet); failure is fatal. Returns no graphics data (null).
veskor::GraphicsHostHandle create_gfx();

struct WindowSize {
    int width = 0;
    int height = 0;
};

inline constexpr int default_window_width = 1600;
inline constexpr int default_window_height = 960;

// `wanted`, or the largest size of its aspect (rounded down) that fits in
// `room` when it does not; `wanted` itself when either is empty.
WindowSize fit_window_size(WindowSize wanted, WindowSize room);

// Opens the window "Aeskyra - Vantored", resizable, 1600 by 960 or, on a
// display whose usable area (less the window manager's frame) is smaller,
// the largest size of that aspect that fits, centred in that area; failure
// is fatal. The reference carries the SDL window and the id of the calling
// (main) thread.
veskor::HostWindowRef create_window(veskor::GraphicsHostHandle handle);

// One turn of the event pump: once the window exists and while no game
// runs, waits a short while for an event when none is pending (an event, or
// another thread's request, ends the wait at once); carries out the window
// requests of other threads, runs the input layer's pump, then publishes the
// window's state.
// When the window or the display connection was lost, says so in one line
// and asks the runtime to quit; later turns do nothing.
void pump_sdl_events(veskor::GraphicsHostHandle handle);

// A window-system event that SDL passed on (SDL_SYSWMEVENT; SDL.h declares
// the record, SDL_syswm.h defines it).
void note_window_system_event(const SDL_SysWMmsg& message);

// The event that another thread's request pushes to end the pump's wait;
// the input layer drops it.
bool is_pump_wake_up(const SDL_Event& event);

// True once the pump found the display lost; read after the runtime ended.
bool display_was_lost();

// SDL's video calls are not thread-safe on X11, so other threads (the
// renderer's) never touch the window: they ask, and the main thread's next
// pump does it. Going to full screen remembers where the window was and how
// (maximised or not); coming back restores it.
void request_window_fullscreen(bool on);

// The window operations the renderer asks for, from its own threads, through
// the same requests: each is carried out by the main thread's next pump (on
// the main thread itself at once), and a caller that wants an answer waits
// for that pump. Once the pumps have ended (a quit, a lost display) the
// requests answer nothing (nullopt) instead of waiting.
Tarq::ApplicationWindow::Host& main_window_host();

// The window as the main thread last saw it, readable from any thread.
struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    int refresh_rate = 0;  // Hz of the window's display, 0 when unknown
};
WindowState published_window_state();

// The event pump of the input layer.
void pump_sdl_events_impl();

}  // namespace tollan64
