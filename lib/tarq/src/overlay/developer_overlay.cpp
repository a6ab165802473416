#include "tarq/developer_overlay.h"

namespace Tarq {

Inspector::Inspector(strov::RenderDevice *device, strov::RenderSwapChain *swapChain,
                     UserConfiguration::GraphicsAPI graphicsAPI, SDL_Window *sdlWindow)
    : device(device), swapChain(swapChain), graphicsAPI(graphicsAPI), sdlWindow(sdlWindow) {}

Inspector::~Inspector() = default;

void Inspector::setIniPath(const std::filesystem::path &path) { iniPath = path; }

// With no overlay drawn there is nothing the input could be meant for, so it
// all goes on to the game.
bool Inspector::handleSdlEvent(const SDL_Event *) { return false; }

} // namespace Tarq
