#pragma once
// The renderer's root object and the decisions its set-up takes: which
// graphics API and device to use, which device workarounds apply, and how
// many worker threads and how much texture memory the renderer gets.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include <SDL.h>

#include "strov/render_interface.h"
#include "tarq/application_window.h"
#include "tarq/user_configuration.h"
#include "tarq/utilities.h"

namespace Tarq {

// What Application::setup reports; anything but Success means the caller
// destroys the Application.
enum class ApplicationSetupResult : std::uint32_t {
    Success = 0,
    LibraryLoadFailed = 1,
    UnsupportedGraphicsAPI = 2,
    GraphicsAPIFailed = 3,
    NoCompatibleDevice = 4,
};

// How an interface for each API is made; tests put failing ones in.
struct GraphicsAPIFactories {
    std::function<std::unique_ptr<strov::RenderInterface>()> d3d12 = [] {
        return strov::createInterface(strov::Api::D3D12);
    };
    std::function<std::unique_ptr<strov::RenderInterface>()> vulkan = [] {
        return strov::createInterface(strov::Api::Vulkan);
    };
};

// Creates the interface and a device for `chosen` (already resolved from
// `configured`). Only an Automatic configuration falls back, once, to the
// other API, printing one line on stderr and switching `chosen`. Metal or an
// unknown value gives UnsupportedGraphicsAPI; no interface GraphicsAPIFailed;
// an interface without a device NoCompatibleDevice (the interface is kept).
// Each failure prints its message on stderr.
ApplicationSetupResult createGraphicsDevice(UserConfiguration::GraphicsAPI configured,
                                            UserConfiguration::GraphicsAPI &chosen,
                                            const GraphicsAPIFactories &factories,
                                            std::unique_ptr<strov::RenderInterface> &renderInterface,
                                            std::unique_ptr<strov::RenderDevice> &device);

// A driver version whose four 16-bit parts, high to low, read a.b.c.d.
constexpr std::uint64_t driverVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return (std::uint64_t(a) << 48) | (std::uint64_t(b) << 32) | (std::uint64_t(c) << 16) | std::uint64_t(d);
}

struct DeviceWorkaroundInput {
    UserConfiguration::GraphicsAPI chosen = UserConfiguration::GraphicsAPI::Vulkan;
    UserConfiguration::GraphicsAPI configured = UserConfiguration::GraphicsAPI::Automatic;
    std::uint32_t vendorId = 0;
    std::uint64_t driverVersion = 0;
    std::string_view deviceName;
    UserConfiguration::HardwareResolve hardwareResolve = UserConfiguration::HardwareResolve::Automatic;
    UserConfiguration::InternalColorFormat internalColorFormat = UserConfiguration::InternalColorFormat::Automatic;
    bool preferHDR = false;
};

struct DeviceWorkarounds {
    bool fallBackToVulkan = false;
    bool useHardwareResolve = true;
};

// The known driver problems of Direct3D 12 devices, by vendor and driver
// version; on any other API only the hardwareResolve setting decides.
DeviceWorkarounds chooseDeviceWorkarounds(const DeviceWorkaroundInput &input);

// Worker threads sized from the host's hardware threads.
struct RendererThreadCounts {
    std::uint32_t shaderWorkers = 1;
    std::uint32_t uberShaderThreads = 1;
    std::uint32_t textureStreamWorkers = 1;

    bool operator==(const RendererThreadCounts &) const = default;
};

RendererThreadCounts rendererThreadCounts(std::uint32_t threadsAvailable);

// Two thirds of the video memory, at least 512 MiB.
std::uint64_t textureReplacementPoolBudget(std::uint64_t videoMemory);

// 3 swap-chain textures for a displayBuffering of 1, else 2.
std::uint32_t swapChainTextureCount(std::int32_t displayBuffering);

bool chooseUsesHDR(UserConfiguration::InternalColorFormat format, bool preferHDR);

// True when `sampleCount` (a single bit) is among the counts both the colour
// target and the depth target support.
bool multisamplingSupported(std::uint32_t sampleCount, strov::RenderSampleCounts colorCounts,
                            strov::RenderSampleCounts depthCounts);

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

// The renderer's root: owns every renderer object, creates them in one call
// (setup), and is what the game's render context drives. It is also the
// listener of its window, taking the developer hot keys F1 to F4.
struct Application : ApplicationWindow::Listener {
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
    };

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
    Application(const Core &core, const ApplicationConfiguration &appConfig);
    // Releases whatever setup made and end has not: the threads are joined
    // before anything they use goes, and the device before its interface.
    ~Application() override;
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Creates the window, device, workers, swap chain and every renderer
    // object and thread. `threadId` is the id of the thread that owns the
    // host window. Call once; on failure destroy the Application.
    SetupResult setup(std::uint32_t threadId);

    bool loadConfiguration();
    bool saveConfiguration();

    // One graphics task: display lists (HLE) or raw RDP commands from
    // `startAddress` up to `endAddress` (0 = not known).
    void processDisplayLists(std::uint8_t *rdram, std::uint32_t startAddress, std::uint32_t endAddress, bool hle);
    // One video-interface update.
    void updateScreen();
    // Rebuilds the shaders and targets for the antialiasing setting, lowered
    // to None when the device cannot do its sample count. Only on devices
    // that place their samples: elsewhere every setting draws single-sampled.
    void updateMultisampling();
    // Hands userConfig to the workload thread; with `resetRenderTargets` it
    // rebuilds its render targets first.
    void updateUserConfig(bool resetRenderTargets);
    // Copies the record into the render threads' shared resources; no flag
    // goes with it.
    void updateEnhancementConfig();
    void setFullScreen(bool fullScreen);
    // Stops every renderer thread and releases the GPU objects; the window,
    // the interpreter and the user paths stay until destruction.
    void end();

    bool usesWindowMessageFilter() override;
    // The window-message route of hosts that have one (key-down of VK_F1 to
    // VK_F4); on this host events come through sdlEventFilter only.
    bool windowMessageFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool sdlEventFilter(SDL_Event *event) override;
    // 0 to 3 for F1 to F4.
    void processDebugHotkey(std::uint32_t action);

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

    // The deinit hook is owed only once the init hook ran; the dialogs are
    // finished once, by end or else by the destructor.
    bool initHookCalled = false;
    bool fileDialogsInitialized = false;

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
