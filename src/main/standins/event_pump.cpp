// The input layer's event pump handles every SDL event; until it exists this
// one only keeps the window responsive and turns a close into the runtime's
// exit request. Weak, so the input layer's own definition takes over.
#include <SDL.h>

#include "shell/graphics_host.h"
#include "vantor/game_registry.h"

namespace tollan64 {

[[gnu::weak]] void pump_sdl_events_impl() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            vantor::request_exit();
        }
    }
}

}  // namespace tollan64
