#include "shell/graphics_host.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

#include "hostos/display.h"
#include "hostos/thread.h"
#include "shell/exit_error.h"
#include "vantor/game_registry.h"

namespace tollan64 {

SDL_Window* main_window = nullptr;

namespace {

constexpr int no_request = -1;
std::atomic<int> fullscreen_request{no_request};

std::atomic<int> window_x{0};
std::atomic<int> window_y{0};
std::atomic<int> window_width{0};
std::atomic<int> window_height{0};
std::atomic<bool> window_fullscreen{false};
std::atomic<int> window_refresh_rate{0};

// Main thread only until the runtime has ended.
bool display_lost = false;

// The window or the connection to the window system is gone: a quit, so the
// runtime ends its threads and the save writer writes what is pending.
// Nothing is asked of SDL's video any more.
void check_display() {
    if (hostos::display_loss() == hostos::DisplayLoss::none) {
        return;
    }
    display_lost = true;
    std::fprintf(stderr, "[aesk] The display is gone: %s. The program quits; saves and settings are written.\n",
                 hostos::display_loss_text().c_str());
    vantor::request_exit();
}

void carry_out_requests() {
    const int fullscreen = fullscreen_request.exchange(no_request);
    if (fullscreen != no_request) {
        SDL_SetWindowFullscreen(main_window, fullscreen != 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

void publish_window_state() {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(main_window, &x, &y);
    SDL_GetWindowSize(main_window, &width, &height);
    window_x.store(x);
    window_y.store(y);
    window_width.store(width);
    window_height.store(height);
    window_fullscreen.store((SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN) != 0);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(main_window);
    window_refresh_rate.store(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

}  // namespace

veskor::GraphicsHostHandle create_gfx() {
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) < 0) {
        exit_error("Failed to initialize SDL2: %s\n", SDL_GetError());
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    return nullptr;
}

veskor::HostWindowRef create_window(veskor::GraphicsHostHandle) {
    main_window = SDL_CreateWindow("Aeskyra - Vantored", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1600, 960,
                                   SDL_WINDOW_RESIZABLE);
    if (main_window == nullptr) {
        exit_error("Failed to create window: %s\n", SDL_GetError());
    }
    // Declares the SDL headers this program was built with, so SDL fills the
    // record in the layout the program expects; the window is still usable
    // through SDL when the system details are not available.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(main_window, &info) != SDL_TRUE) {
        std::fprintf(stderr, "Failed to get window system information: %s\n", SDL_GetError());
    } else if (info.subsystem == SDL_SYSWM_X11) {
        // A window destroyed by another client shows only as an X event, so
        // SDL is asked to pass the window system's events on.
        hostos::watch_x11_display(info.info.x11.display, info.info.x11.window);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return {main_window, hostos::current_thread_id()};
}

void pump_sdl_events(veskor::GraphicsHostHandle) {
    if (display_lost) {
        return;
    }
    if (main_window != nullptr) {
        carry_out_requests();
    }
    pump_sdl_events_impl();
    if (main_window != nullptr) {
        publish_window_state();
    }
    check_display();
}

void note_window_system_event(const SDL_SysWMmsg& message) {
    if (message.subsystem == SDL_SYSWM_X11) {
        hostos::note_x11_event(&message.msg.x11.event);
    }
}

bool display_was_lost() {
    return display_lost;
}

void request_window_fullscreen(bool on) {
    fullscreen_request.store(on ? 1 : 0);
}

WindowState published_window_state() {
    return {window_x.load(),          window_y.load(),         window_width.load(),
            window_height.load(),     window_fullscreen.load(), window_refresh_rate.load()};
}

}  // namespace tollan64
