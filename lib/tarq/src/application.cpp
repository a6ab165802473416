#include "tarq/application_impl.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "tarq/file_dialog.h"
#include "tarq/frame_pipeline.h"
#include "tarq/present_queue.h"
#include "tarq/developer_overlay.h"
#include "tarq/interpreter.h"
#include "tarq/left_at_quit.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "tarq/rsp.h"
#include "tarq/shader_library.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/state.h"
#include "tarq/texture_cache.h"

namespace Tarq {

using GraphicsAPI = UserConfiguration::GraphicsAPI;

namespace {

// Empties the slot before the object goes, so nothing that looks at the slot
// while the destructor runs (a joined thread's last steps, a filter) finds a
// half-destroyed object.
template <typename T>
void release(std::unique_ptr<T> &slot) {
    std::unique_ptr<T> object = std::move(slot);
    object.reset();
}

// A present comes back from the driver within a frame or two; one that has
// not by then is stuck, and the quit does not wait for it.
constexpr std::chrono::milliseconds presentPatienceAtQuit{500};

std::uint32_t readRegister(const std::uint32_t *reg, std::uint32_t mask = 0xFFFFFFFFu) {
    return reg != nullptr ? (*reg & mask) : 0;
}

}  // namespace

ApplicationImpl::ApplicationImpl(const Core &core, const ApplicationConfiguration &appConfig)
    : core(core), appConfig(appConfig) {
    threadsAvailable = std::max(1u, std::thread::hardware_concurrency());
    inspectorJustOpened = false;
    if (this->appConfig.detectDataPath) {
        this->appConfig.appDataPath = getDefaultAppDataPath(this->appConfig);
    }
    userPaths.set(this->appConfig.appDataPath);
    if (!userPaths.isEmpty()) {
        createUserFolder(userPaths);
    }
    // Last, so that a user folder that cannot be made leaves nothing
    // initialised behind.
    FileDialog::initialize();
    fileDialogsInitialized = true;
}

ApplicationImpl::~ApplicationImpl() {
    releaseRenderObjects();
    if (presentThreadLeft) {
        keepUntilProcessEnd(appWindow);
    }
    release(appWindow);
    release(interpreter);
}

bool ApplicationImpl::loadConfiguration() {
    return loadUserConfiguration(userConfig, userPaths, appConfig.useConfigurationFile);
}

bool ApplicationImpl::saveConfiguration() {
    return saveUserConfiguration(userConfig, userPaths, appConfig.useConfigurationFile);
}

strov::RenderMultisampling ApplicationImpl::supportedMultisampling(bool usesHDR) {
    const strov::RenderFormat colorFormat = colorBufferFormat(usesHDR);
    if (!multisamplingSupported(userConfig.msaaSampleCount(), device->getSampleCountsSupported(colorFormat),
                                device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT))) {
        userConfig.antialiasing = UserConfiguration::Antialiasing::None;
    }
    return RenderMultisampling(userConfig.msaaSampleCount(), device->getCapabilities().sampleLocations);
}

Application::SetupResult ApplicationImpl::setup(std::uint32_t threadId) {
    // The shader compiler is linked into the program on this host, so there
    // are no compiler libraries to find beside it.

    // A missing or unreadable file is written back with the values held now.
    if (!loadConfiguration()) {
        saveConfiguration();
    }
    // Before the window, whose filters read it from then on.
    filterDeveloperMode.store(userConfig.developerMode);

    interpreter = std::make_unique<Interpreter>();
    state = std::make_unique<State>(core.rdram, core.rdramSize, core.miIntrReg, core.checkInterrupts);
    interpreter->setup(state.get());

    appWindow = std::make_unique<ApplicationWindow>();
    const bool windowReady = core.windowHandle != nullptr
                                 ? appWindow->setupWithHostWindow(core.windowHandle, this, threadId, windowHost)
                                 : appWindow->setupWithOwnWindow("Tarq", this);
    if (!windowReady) {
        // Without a native window there is nothing to make a swap chain on.
        std::fprintf(stderr, "Unable to initialize graphics API.\n");
        return SetupResult::GraphicsAPIFailed;
    }
    appWindow->updateRefreshRate();

    const GraphicsAPI configured = userConfig.graphicsAPI;
    chosenGraphicsAPI = resolveGraphicsAPI(configured);
    if (device == nullptr) {
        const SetupResult result =
            createGraphicsDevice(configured, chosenGraphicsAPI, graphicsAPIFactories, renderInterface, device);
        if (result != SetupResult::Success) {
            return result;
        }
    }

    // From here on each step can take the driver's compiler a while; a quit
    // that came meanwhile ends set-up at the next one.
    if (quitting()) {
        return SetupResult::StoppedAtQuit;
    }

    strov::RenderDeviceDescription description = device->getDescription();
    std::printf("Device Name: %s\n", description.name.c_str());
    std::printf("Device Vendor: 0x%X\n", description.vendorId);
    std::printf("Driver Version: 0x%llx\n", static_cast<unsigned long long>(description.driverVersion));

    const DeviceWorkarounds workarounds = chooseDeviceWorkarounds({
        .chosen = chosenGraphicsAPI,
        .configured = configured,
        .vendorId = description.vendorId,
        .driverVersion = description.driverVersion,
        .deviceName = description.name,
        .hardwareResolve = userConfig.hardwareResolve,
        .internalColorFormat = userConfig.internalColorFormat,
        .preferHDR = device->getCapabilities().preferHDR,
    });
    if (workarounds.fallBackToVulkan) {
        std::printf("Falling back to Vulkan due to device workaround.\n");
        release(device);
        release(renderInterface);
        // Named as Vulkan, so this makes no second fallback.
        chosenGraphicsAPI = GraphicsAPI::Vulkan;
        const SetupResult result =
            createGraphicsDevice(GraphicsAPI::Vulkan, chosenGraphicsAPI, graphicsAPIFactories, renderInterface, device);
        if (result != SetupResult::Success) {
            return result;
        }
        description = device->getDescription();
    }

    const strov::RenderDeviceCapabilities &capabilities = device->getCapabilities();
    const bool usesHDR = chooseUsesHDR(userConfig.internalColorFormat, capabilities.preferHDR);

    if (RenderHookInit *initHook = getInitHook()) {
        initHook(renderInterface.get(), device.get());
        initHookCalled = true;
    }

    for (std::unique_ptr<BufferUploader> &uploader : bufferUploaders) {
        uploader = std::make_unique<BufferUploader>(device.get());
    }

    using strov::RenderCommandListType;
    framebufferGraphicsWorker =
        std::make_unique<RenderWorker>(device.get(), "Framebuffer Graphics", RenderCommandListType::DIRECT);
    textureDirectWorker = std::make_unique<RenderWorker>(device.get(), "Texture Direct", RenderCommandListType::DIRECT);
    textureCopyWorker = std::make_unique<RenderWorker>(device.get(), "Texture Copy", RenderCommandListType::COPY);
    workloadGraphicsWorker =
        std::make_unique<RenderWorker>(device.get(), "Workload Graphics", RenderCommandListType::DIRECT);
    presentGraphicsWorker =
        std::make_unique<RenderWorker>(device.get(), "Present Graphics", RenderCommandListType::DIRECT);

    strov::RenderSwapChainDesc swapChainDesc;
    swapChainDesc.window = appWindow->windowHandle;
    swapChainDesc.format = strov::RenderFormat::B8G8R8A8_UNORM;
    swapChainDesc.textureCount = swapChainTextureCount(userConfig.displayBuffering);
    if (capabilities.presentWait) {
        swapChainDesc.enablePresentWait = true;
        swapChainDesc.maxFrameLatency = chosenGraphicsAPI == GraphicsAPI::Vulkan ? 2 : 1;
    }
    swapChain = presentGraphicsWorker->commandQueue->createSwapChain(swapChainDesc);
    // Sized now, not at the first present: the first tasks already render
    // at the scale the window asks, and the port widens its picture from
    // the first frame on. A window with no size yet is sized by the present
    // thread later, as after any change.
    if (swapChain != nullptr) {
        swapChain->resize();
    }

    const strov::RenderMultisampling multisampling = supportedMultisampling(usesHDR);

    shaderLibrary = std::make_unique<ShaderLibrary>(usesHDR, workarounds.useHardwareResolve);
    shaderLibrary->setupCommonShaders(renderInterface.get(), device.get(), core.quitRequested);
    shaderLibrary->setupMultisamplingShaders(renderInterface.get(), device.get(), multisampling, core.quitRequested);
    if (quitting()) {
        return SetupResult::StoppedAtQuit;
    }

    const RendererThreadCounts counts = rendererThreadCounts(threadsAvailable);
    const strov::RenderShaderFormat shaderFormat = renderInterface->getCapabilities().shaderFormat;
    rasterShaderCache = std::make_unique<RasterShaderCache>(counts.shaderWorkers, counts.uberShaderThreads);
    rasterShaderCache->setup(device.get(), shaderFormat, shaderLibrary.get(), multisampling, core.quitRequested);
    if (quitting()) {
        // The uber set's threads are left to the process's end by the release.
        return SetupResult::StoppedAtQuit;
    }

    textureCache = std::make_unique<TextureCache>(textureDirectWorker.get(), textureCopyWorker.get(),
                                                  counts.textureStreamWorkers, shaderLibrary.get());
    textureCache->setReplacementPoolMaxSize(textureReplacementPoolBudget(description.dedicatedVideoMemory));

    workloadQueue = std::make_unique<WorkloadQueue>();
    presentQueue = std::make_unique<PresentQueue>();
    sharedQueueResources = std::make_unique<SharedQueueResources>();

    SharedQueueResources &shared = *sharedQueueResources;
    {
        std::lock_guard lock(shared.configurationMutex);
        shared.userConfig = userConfig;
        shared.emulatorConfig = emulatorConfig;
        shared.enhancementConfig = enhancementConfig;
        // The first workload applies the configuration (its idle switch
        // included) without rebuilding targets that do not exist yet.
        shared.userConfigChanged = true;
        shared.resetRenderTargets = false;
        shared.userConfigApplied = false;
        const std::uint32_t width = swapChain != nullptr ? swapChain->getWidth() : 0;
        const std::uint32_t height = swapChain != nullptr ? swapChain->getHeight() : 0;
        if (width != shared.swapChainWidth || height != shared.swapChainHeight) {
            shared.swapChainWidth = width;
            shared.swapChainHeight = height;
            shared.swapChainChanged = true;
        }
        shared.displayRefreshRate = swapChainRefreshRate(appWindow->getRefreshRate());
    }
    shared.renderTargetManager.setMultisampling(multisampling);
    shared.renderTargetManager.setUsesHDR(usesHDR);

    workloadQueue->setup({
        .device = device.get(),
        .workerGraphics = workloadGraphicsWorker.get(),
        .bufferUploaders = {bufferUploaders[3].get(), bufferUploaders[4].get(), bufferUploaders[5].get()},
        .presentQueue = presentQueue.get(),
        .sharedResources = sharedQueueResources.get(),
        .rasterShaderCache = rasterShaderCache.get(),
        .textureCache = textureCache.get(),
        .shaderLibrary = shaderLibrary.get(),
        .graphicsAPI = chosenGraphicsAPI,
    });

    presentQueue->setup({
        .window = appWindow.get(),
        .device = device.get(),
        .swapChain = swapChain.get(),
        .workerGraphics = presentGraphicsWorker.get(),
        .workloadQueue = workloadQueue.get(),
        .sharedResources = sharedQueueResources.get(),
        .shaderLibrary = shaderLibrary.get(),
        .graphicsAPI = chosenGraphicsAPI,
    });

    state->setup({
        .application = this,
        .window = appWindow.get(),
        .interpreter = interpreter.get(),
        .device = device.get(),
        .swapChain = swapChain.get(),
        .framebufferGraphicsWorker = framebufferGraphicsWorker.get(),
        .shaderLibrary = shaderLibrary.get(),
        .bufferUploaders = {bufferUploaders[0].get(), bufferUploaders[1].get(), bufferUploaders[2].get()},
        .workloadQueue = workloadQueue.get(),
        .presentQueue = presentQueue.get(),
        .sharedResources = sharedQueueResources.get(),
        .rasterShaderCache = rasterShaderCache.get(),
        .textureCache = textureCache.get(),
        .emulatorConfig = &emulatorConfig,
        .enhancementConfig = &enhancementConfig,
        .userConfig = &userConfig,
        .displayListTimer = &displayListTimer,
        .screenUpdateTimer = &screenUpdateTimer,
        .graphicsAPI = chosenGraphicsAPI,
        .quitRequested = core.quitRequested,
    });

    state->rdp->setGBIForRDP();
    return SetupResult::Success;
}

void ApplicationImpl::processDisplayLists(std::uint8_t *rdram, std::uint32_t startAddress, std::uint32_t endAddress,
                                      bool hle) {
    std::lock_guard walking(walkMutex);
    if (state == nullptr || interpreter == nullptr) {
        return;
    }
    if (state->debuggerPaused) {
        state->dpInterrupt();
    } else if (hle) {
        displayListTimer.logAndRestart();
        interpreter->processDisplayLists(startAddress, rdram + startAddress);
    } else {
        interpreter->processRDPLists(startAddress, rdram + startAddress,
                                     endAddress != 0 ? rdram + endAddress : nullptr);
    }
    if (hle) {
        state->spInterrupt();
    }

    // The editor's change is saved only once the workload thread has taken
    // it, so the file never holds a configuration the renderer did not use.
    if (state->configurationChanged && sharedQueueResources != nullptr) {
        bool applied = false;
        {
            std::lock_guard lock(sharedQueueResources->configurationMutex);
            applied = sharedQueueResources->userConfigApplied;
        }
        if (applied) {
            saveConfiguration();
            state->configurationChanged = false;
        }
    }
}

void ApplicationImpl::updateScreen() {
    std::lock_guard walking(walkMutex);
    if (state == nullptr || appWindow == nullptr) {
        return;
    }
    appWindow->installSdlEventFilter();
    screenUpdateTimer.logAndRestart();

    VI vi;
    vi.status = readRegister(core.viStatusReg);
    vi.origin = readRegister(core.viOriginReg, 0xFFFFFF);
    vi.width = readRegister(core.viWidthReg, 0xFFF);
    vi.intr = readRegister(core.viIntrReg, 0x3FF);
    vi.current = readRegister(core.viVCurrentReg, 0x3FF);
    vi.burst = readRegister(core.viTimingReg);
    vi.vSync = readRegister(core.viVSyncReg, 0x3FF);
    vi.hSync = readRegister(core.viHSyncReg);
    vi.leap = readRegister(core.viLeapReg);
    vi.hStart = readRegister(core.viHStartReg);
    vi.vStart = readRegister(core.viVStartReg);
    vi.vBurst = readRegister(core.viVBurstReg);
    vi.xScale = readRegister(core.viXScaleReg);
    vi.yScale = readRegister(core.viYScaleReg);
    state->updateScreen(vi, false);
}

void ApplicationImpl::updateMultisampling() {
    if (state == nullptr || workloadQueue == nullptr || presentQueue == nullptr || rasterShaderCache == nullptr ||
        shaderLibrary == nullptr || sharedQueueResources == nullptr) {
        return;
    }
    // A device that cannot place its samples draws single-sampled whatever
    // was chosen (see RenderMultisampling), so there is nothing to rebuild.
    if (!device->getCapabilities().sampleLocations) {
        return;
    }
    workloadQueue->waitForWorkloadId(state->lastWorkloadId);
    presentQueue->waitForPresentId(state->lastPresentId);
    workloadQueue->waitForIdle();
    presentQueue->waitForIdle();

    rasterShaderCache->waitForAll();
    rasterShaderCache->destroyAll();

    // A count the device cannot do falls back to None as at set-up.
    const strov::RenderMultisampling multisampling = supportedMultisampling(shaderLibrary->usesHDR);
    shaderLibrary->setupMultisamplingShaders(renderInterface.get(), device.get(), multisampling);
    rasterShaderCache->setup(device.get(), renderInterface->getCapabilities().shaderFormat, shaderLibrary.get(),
                             multisampling);

    // Both queues are idle and no display list arrives meanwhile (this is
    // the thread that submits them), so the shared records are ours here.
    {
        // Neither thread may wait on a present queued before the change.
        std::lock_guard lock(sharedQueueResources->progressMutex);
        for (InterpolationProgress &record : sharedQueueResources->progress) {
            record.finished = true;
        }
    }
    sharedQueueResources->progressChanged.notify_all();
    sharedQueueResources->renderTargetManager.destroyAll();
    sharedQueueResources->renderTargetManager.setMultisampling(multisampling);

    workloadQueue->updateMultisampling();
    state->updateMultisampling();
    // A quit meanwhile drops the frames that would draw with them.
    rasterShaderCache->getUberShaders()->waitForPipelineCreation(core.quitRequested);
}

void ApplicationImpl::updateUserConfig(bool resetRenderTargets) {
    if (sharedQueueResources == nullptr) {
        return;
    }
    filterDeveloperMode.store(userConfig.developerMode);
    std::lock_guard lock(sharedQueueResources->configurationMutex);
    sharedQueueResources->userConfig = userConfig;
    sharedQueueResources->userConfigChanged = true;
    sharedQueueResources->resetRenderTargets = resetRenderTargets;
    sharedQueueResources->userConfigApplied = false;
}

void ApplicationImpl::updateEnhancementConfig() {
    if (sharedQueueResources == nullptr) {
        return;
    }
    std::lock_guard lock(sharedQueueResources->configurationMutex);
    sharedQueueResources->enhancementConfig = enhancementConfig;
}

void ApplicationImpl::setFullScreen(bool fullScreen) {
    if (appWindow != nullptr) {
        appWindow->setFullScreen(fullScreen);
    }
}

Application::MultisamplingSupport ApplicationImpl::multisamplingSupport() {
    return {.sampleLocations = device->getCapabilities().sampleLocations,
            .colorSampleCounts = device->getSampleCountsSupported(strov::RenderFormat::R8G8B8A8_UNORM),
            .depthSampleCounts = device->getSampleCountsSupported(strov::RenderFormat::D32_FLOAT)};
}

Application::SwapChainSize ApplicationImpl::swapChainSize() {
    if (sharedQueueResources == nullptr) {
        return {};
    }
    std::lock_guard lock(sharedQueueResources->configurationMutex);
    return {.width = sharedQueueResources->swapChainWidth, .height = sharedQueueResources->swapChainHeight};
}

std::uint32_t ApplicationImpl::displayRefreshRate() {
    if (sharedQueueResources == nullptr) {
        return 0;
    }
    std::lock_guard lock(sharedQueueResources->configurationMutex);
    return sharedQueueResources->displayRefreshRate;
}

bool ApplicationImpl::exchangeLetterbox(bool letterboxed) {
    return sharedQueueResources != nullptr && sharedQueueResources->letterboxed.exchange(letterboxed);
}

void ApplicationImpl::resetRSP() {
    if (state != nullptr && state->rsp != nullptr) {
        state->rsp->reset();
    }
}

void ApplicationImpl::loadMicrocode(std::uint32_t textAddress, std::uint32_t dataAddress) {
    if (interpreter != nullptr) {
        interpreter->loadUCodeGBI(textAddress, dataAddress, true);
    }
}

void ApplicationImpl::processDisplayLists(std::uint32_t address) { processDisplayLists(core.rdram, address, 0, true); }

void ApplicationImpl::setTexturePacks(const std::vector<ReplacementDirectory> &packs) {
    if (textureCache == nullptr) {
        return;
    }
    if (packs.empty()) {
        textureCache->clearReplacementDirectories();
    } else {
        textureCache->loadReplacementDirectories(packs);
    }
}

void ApplicationImpl::end() { releaseRenderObjects(); }

bool ApplicationImpl::quitting() const { return core.quitRequested != nullptr && core.quitRequested(); }

void ApplicationImpl::releaseRenderObjects() {
    // At quit nothing will use a pipeline still being compiled: its threads
    // stop starting new ones at once, and those inside the driver's compiler
    // are not waited for (below).
    const bool compilerBusyAtQuit = quitting() && rasterShaderCache != nullptr && rasterShaderCache->stopAtQuit();
    // The threads go first, before anything they use: the state hands work
    // to both queues, and the queues' threads read the workers, caches and
    // shared resources released below. Each queue's thread may wait on the
    // other queue, and the Gfx Thread may wait on a full workload ring.
    std::unique_ptr<WorkloadQueue> endedWorkloadQueue;
    std::unique_ptr<PresentQueue> endedPresentQueue;
    std::unique_ptr<State> endedState;
    if (workloadQueue != nullptr) {
        workloadQueue->requestStop();
    }
    {
        // A display list or screen update under way ends first: it uses the
        // State and hands work to both queues.
        std::lock_guard walking(walkMutex);
        std::lock_guard lock(listenerMutex);
        endedWorkloadQueue = std::move(workloadQueue);
        endedPresentQueue = std::move(presentQueue);
        endedState = std::move(state);
    }
    // The present thread still runs here, so the workload thread's wait for
    // a present ends; the present thread's waits on the stopped workload
    // queue return at once, and that queue outlives them.
    if (endedWorkloadQueue != nullptr) {
        endedWorkloadQueue->stop();
    }
    // Both threads are stopped before the State and the queues go.
    if (endedPresentQueue != nullptr) {
        if (quitting()) {
            presentThreadLeft = !endedPresentQueue->stopWithin(presentPatienceAtQuit);
        } else {
            endedPresentQueue->stop();
        }
    }
    if (presentThreadLeft) {
        // Whatever the present thread may still reach stays; the quit goes on
        // without it and the process ends with it still inside the driver.
        keepUntilProcessEnd(endedState);
        keepUntilProcessEnd(endedPresentQueue);
        keepUntilProcessEnd(endedWorkloadQueue);
        for (std::unique_ptr<BufferUploader> &uploader : bufferUploaders) {
            keepUntilProcessEnd(uploader);
        }
        keepUntilProcessEnd(sharedQueueResources);
        keepUntilProcessEnd(rasterShaderCache);
        {
            std::lock_guard lock(listenerMutex);
            keepUntilProcessEnd(textureCache);
        }
        for (std::unique_ptr<RenderWorker> *worker : {&framebufferGraphicsWorker, &textureDirectWorker,
                                                       &textureCopyWorker, &workloadGraphicsWorker,
                                                       &presentGraphicsWorker}) {
            keepUntilProcessEnd(*worker);
        }
        keepUntilProcessEnd(swapChain);
        keepUntilProcessEnd(shaderLibrary);
        keepUntilProcessEnd(device);
        keepUntilProcessEnd(renderInterface);
        noteThreadNeverJoined();
        return;
    }
    endedState.reset();
    endedPresentQueue.reset();
    endedWorkloadQueue.reset();

    if (initHookCalled) {
        initHookCalled = false;
        if (RenderHookDeinit *deinitHook = getDeinitHook()) {
            deinitHook();
        }
    }
    for (std::unique_ptr<BufferUploader> &uploader : bufferUploaders) {
        release(uploader);
    }
    release(sharedQueueResources);
    if (compilerBusyAtQuit) {
        // The cache, its threads' state and the device they compile on stay
        // until the process ends; a process that ends through exit() joins
        // the threads first.
        RasterShaderCache *cache = rasterShaderCache.get();
        keepUntilProcessEnd(std::shared_ptr<RasterShaderCache>(std::move(rasterShaderCache)),
                            [cache] { cache->joinThreads(); });
    } else {
        release(rasterShaderCache);
    }
    std::unique_ptr<TextureCache> endedTextureCache;
    {
        std::lock_guard lock(listenerMutex);
        endedTextureCache = std::move(textureCache);
    }
    endedTextureCache.reset();
    release(framebufferGraphicsWorker);
    release(textureDirectWorker);
    release(textureCopyWorker);
    release(swapChain);
    release(workloadGraphicsWorker);
    release(presentGraphicsWorker);
    release(shaderLibrary);
    if (compilerBusyAtQuit) {
        keepUntilProcessEnd(std::shared_ptr<strov::RenderDevice>(std::move(device)));
        keepUntilProcessEnd(std::shared_ptr<strov::RenderInterface>(std::move(renderInterface)));
    }
    release(device);
    release(renderInterface);
    if (fileDialogsInitialized) {
        fileDialogsInitialized = false;
        FileDialog::finish();
    }
}

bool ApplicationImpl::wantsWindowEvents() { return filterDeveloperMode.load(); }

bool ApplicationImpl::inspectorConsumes(const std::function<bool(Inspector &)> &handle) {
    // While a dialog of the developer tools is open, its input is not the
    // overlay's.
    if (!filterDeveloperMode.load() || presentQueue == nullptr || state == nullptr || FileDialog::isOpen.load()) {
        return false;
    }
    std::lock_guard lock(presentQueue->inspectorMutex);
    return presentQueue->inspector != nullptr && handle(*presentQueue->inspector);
}

bool ApplicationImpl::sdlEventFilter(SDL_Event *event) {
    std::lock_guard lock(listenerMutex);
    if (inspectorConsumes([&](Inspector &inspector) { return inspector.handleSdlEvent(event); })) {
        return true;
    }
    if (event->type == SDL_KEYDOWN && event->key.keysym.scancode >= SDL_SCANCODE_F1 &&
        event->key.keysym.scancode <= SDL_SCANCODE_F4) {
        debugHotkey(std::uint32_t(event->key.keysym.scancode - SDL_SCANCODE_F1));
        return true;
    }
    return false;
}

void ApplicationImpl::processDebugHotkey(std::uint32_t action) {
    std::lock_guard lock(listenerMutex);
    debugHotkey(action);
}

void ApplicationImpl::debugHotkey(std::uint32_t action) {
    switch (action) {
    case 0: {
        if (!filterDeveloperMode.load()) {
            std::printf("Inspector is not available: developer mode is not enabled in the configuration.\n");
            return;
        }
        if (presentQueue == nullptr) {
            return;
        }
        std::lock_guard lock(presentQueue->inspectorMutex);
        if (presentQueue->inspector != nullptr) {
            presentQueue->inspector.reset();
        } else {
            presentQueue->inspector = std::make_unique<Inspector>(device.get(), swapChain.get(), chosenGraphicsAPI,
                                                                  appWindow != nullptr ? appWindow->sdlWindow : nullptr);
            if (!userPaths.isEmpty()) {
                presentQueue->inspector->setIniPath(userPaths.imguiPath);
            }
            inspectorJustOpened = true;
        }
        return;
    }
    case 2:
        if (presentQueue != nullptr) {
            // The present thread reads the switch on every present.
            bool old = presentQueue->presentFromRAM.load();
            while (!presentQueue->presentFromRAM.compare_exchange_weak(old, !old)) {
            }
        }
        return;
    case 3:
        if (textureCache != nullptr) {
            // Shows the game's own textures in place of the packs' and back.
            std::atomic<bool> &enabled = textureCache->textureMap.replacementsEnabled;
            bool old = enabled.load();
            while (!enabled.compare_exchange_weak(old, !old)) {
            }
        }
        return;
    default:
        // F2 has no action of its own; the key is still taken.
        return;
    }
}

std::unique_ptr<Application> createApplication(const Application::Core &core, const ApplicationConfiguration &appConfig,
                                               ApplicationWindow::Host *windowHost) {
    auto application = std::make_unique<ApplicationImpl>(core, appConfig);
    application->windowHost = windowHost;
    return application;
}

}  // namespace Tarq
