#include "shell/graphics_host.h"

#include <SDL_syswm.h>

#include <cstdio>

#include "hostos/thread.h"
#include "shell/exit_error.h"

namespace tollan64 {

SDL_Window* main_window = nullptr;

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
    }
    return {main_window, hostos::current_thread_id()};
}

void pump_sdl_events(veskor::GraphicsHostHandle) {
    pump_sdl_events_impl();
}

}  // namespace tollan64
