#pragma once
// The renderer as the game's render context and the shell see it: one object
// made over the console's memories and registers, set up once on the window's
// thread, configured, handed each graphics task and screen update, and ended.
// Everything behind it (interpreter, frame pipeline, shaders, textures,
// inspector) is the renderer's own.
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

#include "tarq/application_configuration.h"
#include "tarq/application_window.h"
#include "tarq/replacement_directory.h"
#include "tarq/user_configuration.h"

namespace Tarq {

// What Application::setup reports; anything but Success means the caller
// destroys the Application.
enum class ApplicationSetupResult : std::uint32_t {
    Success = 0,
    LibraryLoadFailed = 1,
    UnsupportedGraphicsAPI = 2,
    GraphicsAPIFailed = 3,
    NoCompatibleDevice = 4,
    // The program began to quit during set-up, which stopped at its next step.
    StoppedAtQuit = 5,
};

class Application {
public:
    using SetupResult = ApplicationSetupResult;

    // What the render context hands over: the console memories and registers
    // the renderer reads and writes, each 32-bit register behind a pointer.
    struct Core {
        // The host's SDL window; null makes the renderer open its own.
        SDL_Window *windowHandle = nullptr;
        std::uint8_t *romHeader = nullptr;
        std::uint8_t *rdram = nullptr;
        // Bytes committed at rdram: display lists may name any address, and
        // the renderer follows none outside these.
        std::uint32_t rdramSize = std::uint32_t{512} << 20;
        std::uint8_t *dmem = nullptr;
        std::uint8_t *imem = nullptr;
        std::uint32_t *miIntrReg = nullptr;
        std::uint32_t *dpcStartReg = nullptr;
        std::uint32_t *dpcEndReg = nullptr;
        std::uint32_t *dpcCurrentReg = nullptr;
        std::uint32_t *dpcStatusReg = nullptr;
        std::uint32_t *dpcClockReg = nullptr;
        std::uint32_t *dpcBufBusyReg = nullptr;
        std::uint32_t *dpcPipeBusyReg = nullptr;
        std::uint32_t *dpcTmemReg = nullptr;
        std::uint32_t *viStatusReg = nullptr;
        std::uint32_t *viOriginReg = nullptr;
        std::uint32_t *viWidthReg = nullptr;
        std::uint32_t *viIntrReg = nullptr;
        std::uint32_t *viVCurrentReg = nullptr;
        std::uint32_t *viTimingReg = nullptr;
        std::uint32_t *viVSyncReg = nullptr;
        std::uint32_t *viHSyncReg = nullptr;
        std::uint32_t *viLeapReg = nullptr;
        std::uint32_t *viHStartReg = nullptr;
        std::uint32_t *viVStartReg = nullptr;
        std::uint32_t *viVBurstReg = nullptr;
        std::uint32_t *viXScaleReg = nullptr;
        std::uint32_t *viYScaleReg = nullptr;
        // Called after the renderer raised an interrupt bit.
        void (*checkInterrupts)() = nullptr;
        // True once the program quits (from then on). Set-up asks it between
        // its steps and stops; `end` asks it and then waits for no pipeline
        // still inside the driver's compiler (see rendererThreadsLeftAtQuit).
        // Null: never.
        bool (*quitRequested)() = nullptr;
    };

    struct SwapChainSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // What the device can do for antialiasing: whether it places its samples,
    // and the sample counts of the colour and depth targets (the bit of value
    // n set: n samples per pixel).
    struct MultisamplingSupport {
        bool sampleLocations = false;
        std::uint32_t colorSampleCounts = 0;
        std::uint32_t depthSampleCounts = 0;
    };

    virtual ~Application() = default;

    // The configuration records, written by the render context before set-up
    // and on configuration changes; the update calls hand them over.
    virtual UserConfiguration &userConfiguration() = 0;
    virtual EnhancementConfiguration &enhancementConfiguration() = 0;
    // Hands the user configuration to the workload thread; with
    // `resetRenderTargets` it rebuilds its render targets first.
    virtual void updateUserConfig(bool resetRenderTargets) = 0;
    // Rebuilds the shaders and targets for the antialiasing setting, lowered
    // to None when the device cannot do its sample count. Only on devices
    // that place their samples: elsewhere every setting draws single-sampled.
    virtual void updateMultisampling() = 0;
    // Copies the enhancement record into the render threads' shared
    // resources; no flag goes with it.
    virtual void updateEnhancementConfig() = 0;

    // Creates the window, device, workers, swap chain and every renderer
    // object and thread. `threadId` is the id of the thread that owns the
    // host window. Call once; on failure destroy the Application.
    virtual SetupResult setup(std::uint32_t threadId) = 0;
    // The API set-up ended with.
    virtual UserConfiguration::GraphicsAPI chosenAPI() = 0;
    // After a successful set-up only.
    virtual MultisamplingSupport multisamplingSupport() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;

    // The swap chain's size as the render threads last stored it (zero
    // before set-up).
    virtual SwapChainSize swapChainSize() = 0;
    virtual std::uint32_t displayRefreshRate() = 0;
    // Tells the frame pipeline whether the game's view is letterboxed (then
    // it does not widen the picture); returns the previous value.
    virtual bool exchangeLetterbox(bool letterboxed) = 0;

    // The steps of one graphics task, in this order: the RSP's state from
    // the start, the task's microcode, and its display lists from `address`
    // in RDRAM up to their full sync.
    virtual void resetRSP() = 0;
    virtual void loadMicrocode(std::uint32_t textAddress, std::uint32_t dataAddress) = 0;
    virtual void processDisplayLists(std::uint32_t address) = 0;
    // One video-interface update: presents what the VI registers show.
    virtual void updateScreen() = 0;

    // Replaces every texture pack by `packs`, the last one winning where
    // several replace a texture; none clears them.
    virtual void setTexturePacks(const std::vector<ReplacementDirectory> &packs) = 0;

    // The inspector's entry, as the developer hot keys F1 to F4 reach it:
    // 0 to 3.
    virtual void processDebugHotkey(std::uint32_t action) = 0;

    // Stops every renderer thread and releases the GPU objects; the window
    // and the user paths stay until destruction. At quit, pipeline threads
    // still inside the driver's compiler are left running, and they and the
    // device are kept until the process ends.
    virtual void end() = 0;
};

// True once an Application's `end` at quit has left renderer threads inside
// the graphics driver's compiler, with the device they use kept alive. The
// process should then end right after its own orderly shutdown, without
// static destructors (hostos::quick_exit); one that ends through exit()
// waits for those threads at exit instead.
bool rendererThreadsLeftAtQuit();

// The renderer over `core`, its user folder found as `appConfig` says; not
// set up. `windowHost` carries out the window operations for a host window
// on the thread that pumps its events (null: the renderer calls SDL itself).
// A user folder that cannot be made raises std::filesystem::filesystem_error.
std::unique_ptr<Application> createApplication(const Application::Core &core,
                                               const ApplicationConfiguration &appConfig,
                                               ApplicationWindow::Host *windowHost);

}  // namespace Tarq
