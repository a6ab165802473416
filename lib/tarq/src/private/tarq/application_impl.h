#pragma once
// The renderer's root object behind the Application interface: it owns every
// renderer object, creates them in one call (setup) and takes the render
// context's calls. The renderer's own tests reach its parts through it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL.h>

#include "strov/render_interface.h"
#include "tarq/application.h"
#include "tarq/application_choices.h"
#include "tarq/application_window.h"
#include "tarq/profiling_timer.h"
#include "tarq/user_configuration.h"

namespace Tarq {

class Interpreter;
class State;
class BufferUploader;
class RasterShaderCache;
class TextureCache;
class ShaderLibrary;
class WorkloadQueue;
class PresentQueue;
class Inspector;
struct SharedQueueResources;
struct RenderWorker;

// Also the listener of its window, taking the developer hot keys F1 to F4.
struct ApplicationImpl final : Application, ApplicationWindow::Listener {
    Core core;
    UserConfiguration userConfig;
    EmulatorConfiguration emulatorConfig;
    EnhancementConfiguration enhancementConfig;
    ApplicationConfiguration appConfig;
    UserConfiguration::GraphicsAPI chosenGraphicsAPI = UserConfiguration::GraphicsAPI::Automatic;
    // Set when F1 opens the inspector; its game editor clears it.
    bool inspectorJustOpened = false;
    UserPaths userPaths;
    std::unique_ptr<Interpreter> interpreter;
    std::unique_ptr<State> state;
    std::unique_ptr<ApplicationWindow> appWindow;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<strov::RenderSwapChain> swapChain;
    std::unique_ptr<RenderWorker> framebufferGraphicsWorker;
    std::array<std::unique_ptr<BufferUploader>, 6> bufferUploaders;
    std::unique_ptr<RenderWorker> textureDirectWorker;
    std::unique_ptr<RenderWorker> textureCopyWorker;
    std::unique_ptr<RenderWorker> workloadGraphicsWorker;
    std::unique_ptr<RenderWorker> presentGraphicsWorker;
    std::unique_ptr<RasterShaderCache> rasterShaderCache;
    std::unique_ptr<TextureCache> textureCache;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<SharedQueueResources> sharedQueueResources;
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::uint32_t threadsAvailable = 1;
    ProfilingTimer displayListTimer{120};
    ProfilingTimer screenUpdateTimer{120};

    // How the graphics interfaces are made; the host's own by default.
    GraphicsAPIFactories graphicsAPIFactories;
    // Carries out the window operations for a host window on the thread that
    // pumps its events; null calls SDL directly. Set before setup.
    ApplicationWindow::Host *windowHost = nullptr;

    // Copies the core and the configuration and prepares the user folder;
    // touches no GPU. A user folder that cannot be made raises
    // std::filesystem::filesystem_error.
    ApplicationImpl(const Core &core, const ApplicationConfiguration &appConfig);
    // Releases whatever setup made and end has not: the threads are joined
    // before anything they use goes, and the device before its interface.
    ~ApplicationImpl() override;
    ApplicationImpl(const ApplicationImpl &) = delete;
    ApplicationImpl &operator=(const ApplicationImpl &) = delete;

    // The Application interface; see there.
    UserConfiguration &userConfiguration() override { return userConfig; }
    EnhancementConfiguration &enhancementConfiguration() override { return enhancementConfig; }
    void updateUserConfig(bool resetRenderTargets) override;
    void updateMultisampling() override;
    void updateEnhancementConfig() override;
    SetupResult setup(std::uint32_t threadId) override;
    UserConfiguration::GraphicsAPI chosenAPI() override { return chosenGraphicsAPI; }
    MultisamplingSupport multisamplingSupport() override;
    void setFullScreen(bool fullScreen) override;
    SwapChainSize swapChainSize() override;
    std::uint32_t displayRefreshRate() override;
    bool exchangeLetterbox(bool letterboxed) override;
    void resetRSP() override;
    void loadMicrocode(std::uint32_t textAddress, std::uint32_t dataAddress) override;
    // The render context's graphics task: display lists in core.rdram.
    void processDisplayLists(std::uint32_t address) override;
    void updateScreen() override;
    void setTexturePacks(const std::vector<ReplacementDirectory> &packs) override;
    // 0 to 3 for F1 to F4.
    void processDebugHotkey(std::uint32_t action) override;
    // The window, the interpreter and the user paths stay until destruction.
    void end() override;

    bool loadConfiguration();
    bool saveConfiguration();

    // One graphics task: display lists (HLE) or raw RDP commands from
    // `startAddress` up to `endAddress` (0 = not known).
    void processDisplayLists(std::uint8_t *rdram, std::uint32_t startAddress, std::uint32_t endAddress, bool hle);

    bool wantsWindowEvents() override;
    bool sdlEventFilter(SDL_Event *event) override;

private:
    // The multisampling record for the antialiasing setting, which is first
    // lowered to None when the colour or depth target cannot take its count.
    strov::RenderMultisampling supportedMultisampling(bool usesHDR);
    // The filters' part: true when an open inspector took the input.
    bool inspectorConsumes(const std::function<bool(Inspector &)> &handle);
    // processDebugHotkey with listenerMutex held.
    void debugHotkey(std::uint32_t action);
    // end's releases, each done once; the destructor repeats them for
    // whatever is left.
    void releaseRenderObjects();
    // core.quitRequested's answer (false without one).
    bool quitting() const;

    // The deinit hook is owed only once the init hook ran; the dialogs are
    // finished once, by end or else by the destructor.
    bool initHookCalled = false;
    bool fileDialogsInitialized = false;
    // The present thread was left inside the driver at quit: every render
    // object, the window with them, stays until the process ends.
    bool presentThreadLeft = false;

    // userConfig.developerMode as the window's filters see it: they run on
    // the thread that pumps the window's events while the render context
    // writes userConfig on its own. Taken at setup and updateUserConfig.
    std::atomic<bool> filterDeveloperMode = false;

    // Guards the slots the window's filters reach from the event thread
    // (state, presentQueue, textureCache) against end emptying them.
    std::mutex listenerMutex;
    // Held by the Gfx Thread while it walks display lists or updates the
    // screen, so the State is not released under it.
    std::mutex walkMutex;
};

}  // namespace Tarq
