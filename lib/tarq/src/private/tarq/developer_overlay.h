#pragma once
// The developer inspector: an overlay drawn over the presented frame that
// takes the window's input while it is open. This is its least form: it
// draws nothing and consumes no input, so the application can create and
// destroy it from the hot key and route input to it.
#include <filesystem>

#include "strov/render_interface.h"
#include "tarq/user_configuration.h"

struct SDL_Window;
union SDL_Event;

namespace Tarq {

class Inspector {
public:
    strov::RenderDevice *device = nullptr;
    strov::RenderSwapChain *swapChain = nullptr;
    UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
    SDL_Window *sdlWindow = nullptr;
    // Where the overlay keeps its window layout.
    std::filesystem::path iniPath;

    // `sdlWindow` may be null when the window is not an SDL one.
    Inspector(strov::RenderDevice *device, strov::RenderSwapChain *swapChain, UserConfiguration::GraphicsAPI graphicsAPI,
              SDL_Window *sdlWindow);
    ~Inspector();
    Inspector(const Inspector &) = delete;
    Inspector &operator=(const Inspector &) = delete;

    void setIniPath(const std::filesystem::path &path);
    // True when the overlay consumed the event.
    bool handleSdlEvent(const SDL_Event *event);
};

} // namespace Tarq
