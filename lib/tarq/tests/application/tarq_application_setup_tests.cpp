// Construction, set-up and shutdown of the renderer's Application on the
// real device and window: the objects and threads in their order, what the
// render threads are handed, the multisampling fallback, failures, and the
// releases of end and destruction.
#include <optional>
#include <string>

#include "hostos/environment.h"
#include "aesk_testing/tarq/tarq_application_fixture.h"
#include "aesk_testing/tarq/tarq_application_deviceless.h"

namespace tarq_test {
namespace {

using Application = Tarq::ApplicationImpl;
using GraphicsAPI = Tarq::UserConfiguration::GraphicsAPI;
using Antialiasing = Tarq::UserConfiguration::Antialiasing;

// The user folder and the derived paths exist once the constructor returns, while the device stays
// null until setup.
TEST_F(ApplicationTest, ConstructionPreparesTheUserFolderAndTouchesNoDevice) {
    // Two levels that nothing in this test creates, so the constructor has to make the missing
    // parents as well as the last folder.
    const std::filesystem::path nested = userFolder / "a" / "b";
    Tarq::ApplicationConfiguration config = appConfig();
    config.appDataPath = nested;
    Application application(core(), config);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(application.userPaths.imguiPath, nested / "tarq-imgui.ini");
    // This and the next check compare addresses, not contents: the application must work on the
    // fixture's own memory and registers, so a copy would fail even with equal bytes.
    EXPECT_EQ(application.core.rdram, rdram.data());
    EXPECT_EQ(application.core.viYScaleReg, &viRegs[13]);
    // At least one even where the system can't tell its processor count, because setup derives the
    // sizes of its thread pools from this number.
    EXPECT_GE(application.threadsAvailable, 1u);
    EXPECT_FALSE(application.inspectorJustOpened);
    EXPECT_EQ(application.device, nullptr);
    EXPECT_EQ(application.displayListTimer.size(), 120u);
    EXPECT_EQ(application.screenUpdateTimer.size(), 120u);
}

TEST_F(ApplicationTest, AUserFolderThatCannotBeMadeEndsConstruction) {
    std::filesystem::create_directories(userFolder);
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the constructor meets it.
    std::ofstream(userFolder / "plain-file") << "not a folder";
    Tarq::ApplicationConfiguration config = appConfig();
    // The path leads through a regular file, which no call can turn into a folder. This fails for
    // any user, unlike a test built on folder permissions.
    config.appDataPath = userFolder / "plain-file" / "tarq";
    // The exception leaves the constructor itself, so no Application exists afterwards and its
    // destructor doesn't run.
    EXPECT_THROW(Application(core(), config), std::filesystem::filesystem_error);
}

TEST_F(ApplicationTest, DetectedDataPathIsTheApplicationDataFolderWithTheAppId) {
    const std::filesystem::path dataHome = userFolder / "data-home";
    // Kept as an optional so that a variable that was not set can be told from one set to an empty
    // string.
    const std::optional<std::string> previous = hostos::environment_value("XDG_DATA_HOME");
    // The variable has to be set before construction, since the constructor is what resolves the
    // data path.
    hostos::set_environment("XDG_DATA_HOME", dataHome.string());
    Tarq::ApplicationConfiguration config = appConfig();
    config.detectDataPath = true;
    config.appId = "tarq";
    Application application(core(), config);
    // Put back before the checks, so a failing expectation can't leave the changed variable to
    // later tests in the same process.
    hostos::set_environment("XDG_DATA_HOME", previous);
    // The detected path is written into the application's own configuration: the data home with
    // the app id appended, here data-home/tarq. The local config isn't looked at.
    EXPECT_EQ(application.appConfig.appDataPath, dataHome / "tarq");
    EXPECT_TRUE(std::filesystem::is_directory(dataHome / "tarq"));
}

TEST_F(ApplicationTest, SetupMakesTheObjectsAndThreadsInOrder) {
    // Capturing has to begin before setup, because the device lines are printed while setup runs.
    testing::internal::CaptureStdout();
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    const std::string out = testing::internal::GetCapturedStdout();
    const strov::RenderDeviceDescription &description = app->device->getDescription();
    // The longest text is 17 characters of prefix, 8 hex digits, a line break and the terminating
    // zero, 27 in all, so 64 bytes are enough. The digits are upper case and unpadded, as in the
    // printed line.
    char vendor[64];
    std::snprintf(vendor, sizeof(vendor), "Device Vendor: 0x%X\n", description.vendorId);
    EXPECT_NE(out.find("Device Name: " + description.name + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(vendor), std::string::npos) << out;
    // For the driver version just the start of the line is checked, not its digits.
    EXPECT_NE(out.find("Driver Version: 0x"), std::string::npos) << out;
    // The API that setup settled on, kept apart from the requested one in userConfig. The two can
    // differ, as the device workaround test below shows.
    EXPECT_EQ(app->chosenGraphicsAPI, GraphicsAPI::Vulkan);

    // The pool sizes depend on the machine, so they come from the same function and the same
    // thread count that the application has. Fixed numbers would hold on one kind of machine only.
    const Tarq::RendererThreadCounts counts = Tarq::rendererThreadCounts(app->threadsAvailable);
    // The list is compared whole, so order and number both count. With 2 shader workers and 1
    // stream worker, for example, it holds 6 + 2 + 1 + 1 + 5 + 3 + 1 = 19 names. The first six are
    // the application's own uploaders, three for the state and three for the workload queue.
    std::vector<std::string> expected(6, "Tarq Buffer");
    expected.insert(expected.end(), counts.shaderWorkers, "Tarq Shader");
    expected.push_back("Tarq Texture");
    expected.insert(expected.end(), counts.textureStreamWorkers, "Tarq Stream");
    // The uploaders of the workload queue's framebuffer renderer and of its
    // four buffer processors, made before its threads.
    expected.insert(expected.end(), 5, "Tarq Buffer");
    expected.insert(expected.end(), {"Tarq Workload", "Tarq Idle", "Tarq Present"});
    // The uploader of the State's framebuffer renderer, made last.
    expected.push_back("Tarq Buffer");
    // Each thread names itself once it runs.
    EXPECT_TRUE(wait_until([&] { return tarqThreads() == expected; })) << testing::PrintToString(tarqThreads());
    // The expected names hold no entry for the pipeline threads, so their number is checked on the
    // cache itself.
    EXPECT_EQ(app->rasterShaderCache->pipelineThreadCount(), counts.uberShaderThreads);

    // The UI's init hook ran on the finished device, before any thread.
    EXPECT_EQ(hookLog.initCalls, 1);
    // The hook must receive the very objects the application owns, hence the comparison by
    // address.
    EXPECT_EQ(hookLog.initInterface, app->renderInterface.get());
    EXPECT_EQ(hookLog.initDevice, app->device.get());

    // The workers by name and queue type.
    const std::pair<Tarq::RenderWorker *, const char *> workers[] = {
        {app->framebufferGraphicsWorker.get(), "Framebuffer Graphics"},
        {app->textureDirectWorker.get(), "Texture Direct"},
        {app->textureCopyWorker.get(), "Texture Copy"},
        {app->workloadGraphicsWorker.get(), "Workload Graphics"},
        {app->presentGraphicsWorker.get(), "Present Graphics"},
    };
    for (const auto &[worker, name] : workers) {
        // Has to be an ASSERT: the next two lines dereference the worker, and a null one would
        // crash the test instead of failing it by name.
        ASSERT_NE(worker, nullptr) << name;
        EXPECT_EQ(worker->name, name);
        EXPECT_EQ(worker->device, app->device.get());
    }

    // Who is handed what: uploaders 3 to 5 to the workload queue, 0 to 2 to
    // the state.
    const Tarq::WorkloadQueue::Core &workload = app->workloadQueue->core;
    EXPECT_EQ(workload.device, app->device.get());
    EXPECT_EQ(workload.workerGraphics, app->workloadGraphicsWorker.get());
    // Slot i of the queue holds application uploader i + 3, so slots 0 and 2 are the two ends of
    // its range.
    EXPECT_EQ(workload.bufferUploaders[0], app->bufferUploaders[3].get());
    EXPECT_EQ(workload.bufferUploaders[2], app->bufferUploaders[5].get());
    // The two queues point at each other, here and in present.workloadQueue below. At least one of
    // them can therefore get its pointer only after the other has been created.
    EXPECT_EQ(workload.presentQueue, app->presentQueue.get());
    EXPECT_EQ(workload.sharedResources, app->sharedQueueResources.get());
    EXPECT_EQ(workload.rasterShaderCache, app->rasterShaderCache.get());
    EXPECT_EQ(workload.textureCache, app->textureCache.get());
    EXPECT_EQ(workload.shaderLibrary, app->shaderLibrary.get());
    const Tarq::PresentQueue::Core &present = app->presentQueue->core;
    EXPECT_EQ(present.window, app->appWindow.get());
    EXPECT_EQ(present.swapChain, app->swapChain.get());
    EXPECT_EQ(present.workerGraphics, app->presentGraphicsWorker.get());
    EXPECT_EQ(present.workloadQueue, app->workloadQueue.get());
    const Tarq::State::Core &state = app->state->core;
    // The state points back at the application that owns it, so it must not outlive it.
    EXPECT_EQ(state.application, app.get());
    EXPECT_EQ(state.interpreter, app->interpreter.get());
    EXPECT_EQ(state.framebufferGraphicsWorker, app->framebufferGraphicsWorker.get());
    EXPECT_EQ(state.bufferUploaders[0], app->bufferUploaders[0].get());
    EXPECT_EQ(state.bufferUploaders[2], app->bufferUploaders[2].get());
    // A pointer to the application's live configuration, unlike the render threads, which work on
    // copies. A change to app->userConfig is visible to the state at once.
    EXPECT_EQ(state.userConfig, &app->userConfig);
    EXPECT_EQ(state.displayListTimer, &app->displayListTimer);
    EXPECT_EQ(state.graphicsAPI, GraphicsAPI::Vulkan);
    // Interpreter and state also refer to each other, this being the direction back from the
    // interpreter.
    EXPECT_EQ(app->interpreter->state, app->state.get());
    // The state's RDP must use the GBI held by this interpreter's manager, so the pointer stays
    // valid as long as the interpreter lives.
    EXPECT_EQ(app->state->rdp->rdpGBI, app->interpreter->gbiManager.getGBIForRDP());
    EXPECT_EQ(app->textureCache->directWorker, app->textureDirectWorker.get());
    EXPECT_EQ(app->textureCache->copyWorker, app->textureCopyWorker.get());
    // Each variable starts at a value other than the expected one where that is known, so used and
    // cached prove that the call writes them.
    std::uint64_t used = 1, cached = 1, limit = 0;
    app->textureCache->getReplacementStatistics(used, cached, limit);
    // The pool limit follows from the video memory the device reports. The expectation uses the
    // same function, so it holds on any device.
    EXPECT_EQ(limit, Tarq::textureReplacementPoolBudget(description.dedicatedVideoMemory));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(cached, 0u);
}

TEST_F(ApplicationTest, TheRenderThreadsGetCopiesOfTheConfiguration) {
    // The callback changes the application between construction and setup, the one moment at which
    // setup can still pick the values up.
    ASSERT_EQ(setUpApplication([](Application &a) {
                  // One value in each of the three configurations, so a setup that hands over just
                  // one or two of them is noticed.
                  a.userConfig.resolutionMultiplier = 3.0;
                  a.emulatorConfig.renderToRAM = false;
                  a.enhancementConfig.forceBranch = true;
              }),
              Application::SetupResult::Success);
    Tarq::SharedQueueResources &shared = *app->sharedQueueResources;
    // The workload thread is already running and shares these fields, so they are read under their
    // mutex, held here until the test ends.
    std::lock_guard lock(shared.configurationMutex);
    EXPECT_EQ(shared.userConfig, app->userConfig);
    // Two default configurations would also compare equal, so the changed value is checked on its
    // own.
    EXPECT_EQ(shared.userConfig.resolutionMultiplier, 3.0);
    EXPECT_FALSE(shared.emulatorConfig.renderToRAM);
    EXPECT_TRUE(shared.enhancementConfig.forceBranch);
    // Handed over for the workload thread to take at its first workload.
    EXPECT_TRUE(shared.userConfigChanged);
    // The pair of flags tells the stages apart: changed means values are waiting, applied means
    // the workload thread has taken them. No frame was sent, so the second is still false.
    EXPECT_FALSE(shared.userConfigApplied);
    // Nothing to rebuild yet: the first workload only applies the values.
    EXPECT_FALSE(shared.resetRenderTargets);
    EXPECT_EQ(shared.displayRefreshRate, app->appWindow->getRefreshRate());
    // Zero is what a window reports before its rate was measured, so this shows that setup
    // measured it before handing it over.
    EXPECT_NE(shared.displayRefreshRate, 0u);
    // Both sides must agree, as the flag decides the colour format: render targets in one format
    // wouldn't fit pipelines built for the other.
    EXPECT_EQ(shared.renderTargetManager.usesHDR, app->shaderLibrary->usesHDR);
}

// One antialiasing setting and the sample count it stands for.
struct MultisamplingCase {
    const char *name;
    Antialiasing requested;
    // The setting left after setup on lavapipe. It is compared there only; on other devices the
    // expectation is worked out from the device's own answers.
    Antialiasing kept;
    std::uint32_t sampleCount;
};

// Test names and failure messages show the case by its name.
void PrintTo(const MultisamplingCase &c, std::ostream *os) { *os << c.name; }

class ApplicationMultisamplingTest : public ApplicationTest, public testing::WithParamInterface<MultisamplingCase> {};

// Against what the device itself reports, not a list of what lavapipe can do.
std::uint32_t expectedCount(strov::RenderDevice &device, bool usesHDR, std::uint32_t wanted) {
    const strov::RenderFormat color = usesHDR ? strov::RenderFormat::R16G16B16A16_UNORM : strov::RenderFormat::R8G8B8A8_UNORM;
    // A set of sample counts is a bit mask in which each bit's value is the count itself. Counts 1
    // and 4 give 5, so 5 & 4 is 4 and supported, while 5 & 8 is 0. Colour and depth are drawn
    // together, so both formats must have the bit.
    const bool supported = (device.getSampleCountsSupported(color) &
                            device.getSampleCountsSupported(strov::RenderFormat::D32_FLOAT) & wanted) != 0;
    // An unsupported count drops straight to 1 and not to the next lower one: 8 on a device with 1
    // and 4 gives 1, not 4.
    return supported ? wanted : 1;
}

TEST_P(ApplicationMultisamplingTest, AnUnsupportedSampleCountFallsBackToNoneAtSetup) {
    const MultisamplingCase &c = GetParam();
    ASSERT_EQ(setUpApplication([&](Application &a) { a.userConfig.antialiasing = c.requested; }),
              Application::SetupResult::Success);
    // Two numbers are kept apart from here on: count decides what becomes of the setting, drawn
    // decides what is built. With MSAA4X on a device that supports 4 but has no sample locations,
    // count is 4 and the setting stays, yet drawn is 1 and no resolve pipeline exists.
    const std::uint32_t count = expectedCount(*app->device, app->shaderLibrary->usesHDR, c.sampleCount);
    // Without sample locations the setting is kept but drawn single-sampled.
    const std::uint32_t drawn = app->device->getCapabilities().sampleLocations ? count : 1;
    // The only-multisampled pipelines exist exactly when the count is above 1.
    EXPECT_EQ(app->shaderLibrary->textureCopyResolve.pipeline != nullptr, drawn > 1);
    // The render targets and the shaders must carry the same count, because a pipeline can only
    // draw into targets with its own sample count.
    EXPECT_EQ(app->sharedQueueResources->renderTargetManager.multisampling.sampleCount, drawn);
    EXPECT_EQ(app->rasterShaderCache->getUberShaders()->multisampling.sampleCount, drawn);
    // For None the wanted count is 1, which expectedCount always returns, so the setting stays
    // None on every device.
    EXPECT_EQ(app->userConfig.antialiasing, count == c.sampleCount ? c.requested : Antialiasing::None);
    // On lavapipe, whose counts are 1 and 4.
    if (app->device->getDescription().name.find("llvmpipe") != std::string::npos) {
        // The device name of lavapipe contains llvmpipe, the name of the software rasteriser it is
        // built on, which is why the condition looks for that.
        EXPECT_EQ(app->userConfig.antialiasing, c.kept);
    }
    std::lock_guard lock(app->sharedQueueResources->configurationMutex);
    // The render threads must see the setting after the fallback. A copy taken before it would
    // still ask for the unsupported count.
    EXPECT_EQ(app->sharedQueueResources->userConfig.antialiasing, app->userConfig.antialiasing);
}

// The last argument builds the test names from the case names, so these must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Counts, ApplicationMultisamplingTest,
                         testing::Values(MultisamplingCase{"None", Antialiasing::None, Antialiasing::None, 1},
                                         MultisamplingCase{"MSAA4X", Antialiasing::MSAA4X, Antialiasing::MSAA4X, 4},
                                         MultisamplingCase{"MSAA8X", Antialiasing::MSAA8X, Antialiasing::None, 8}),
                         [](const testing::TestParamInfo<MultisamplingCase> &info) { return std::string(info.param.name); });

// One running application goes through several counts in turn, where the test above sets up a new
// one for each.
TEST_F(ApplicationTest, UpdateMultisamplingRebuildsOnlyWhereTheDeviceCanPlaceSamples) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    // A first frame makes the render threads work with the old count, so the changes below meet
    // objects already in use.
    frame();
    const bool locations = app->device->getCapabilities().sampleLocations;
    struct Step {
        Antialiasing requested;
        std::uint32_t wanted;
    };
    // The order takes the count up to 4, then to one that may be unsupported, then back to 1. On a
    // device with counts 1 and 4 and with sample locations the results are 4, 1 and 1.
    for (const Step step : {Step{Antialiasing::MSAA4X, 4}, Step{Antialiasing::MSAA8X, 8}, Step{Antialiasing::None, 1}}) {
        SCOPED_TRACE(step.wanted);
        // Remembered because without sample locations the same object must still be there
        // afterwards, not merely an equal one.
        const Tarq::RasterShaderUber *uberBefore = app->rasterShaderCache->getUberShaders();
        app->userConfig.antialiasing = step.requested;
        // Reads the setting just written to userConfig; assigning the field alone rebuilds
        // nothing.
        app->updateMultisampling();
        if (!locations) {
            // Nothing is rebuilt: every setting draws single-sampled here.
            EXPECT_EQ(app->rasterShaderCache->getUberShaders(), uberBefore);
            EXPECT_EQ(app->rasterShaderCache->getUberShaders()->multisampling.sampleCount, 1u);
            EXPECT_EQ(app->sharedQueueResources->renderTargetManager.multisampling.sampleCount, 1u);
            EXPECT_EQ(app->state->multisampling.sampleCount, 1u);
            // Drawing must still work after a change that rebuilt nothing. The continue then skips
            // the checks meant for rebuilt objects.
            frame();
            continue;
        }
        const std::uint32_t count = expectedCount(*app->device, app->shaderLibrary->usesHDR, step.wanted);
        // A count of 1 keeps the only-multisampled pipelines of the last count.
        if (count > 1) {
            EXPECT_NE(app->shaderLibrary->textureCopyResolve.pipeline, nullptr);
        }
        // Shader cache, render target manager and state each hold a copy of the multisampling
        // values. If one of the three were left behind, pipelines and targets would no longer
        // match.
        EXPECT_EQ(app->rasterShaderCache->getUberShaders()->multisampling.sampleCount, count);
        EXPECT_EQ(app->sharedQueueResources->renderTargetManager.multisampling.sampleCount, count);
        EXPECT_EQ(app->state->multisampling.sampleCount, count);
        // Custom sample positions have a meaning only with more than one sample, so they must be
        // off again at a count of 1.
        EXPECT_EQ(app->rasterShaderCache->getUberShaders()->multisampling.sampleLocationsEnabled, count > 1);
        if (count != step.wanted) {
            EXPECT_EQ(app->userConfig.antialiasing, Antialiasing::None);
        }
        // Neither thread may wait on a present queued before the change.
        {
            // The lock lives in its own block, so it is released before frame() below. Held any
            // longer, it could block the render threads that the frame depends on.
            std::lock_guard lock(app->sharedQueueResources->progressMutex);
            EXPECT_TRUE(app->sharedQueueResources->progress[0].finished);
            EXPECT_TRUE(app->sharedQueueResources->progress[1].finished);
        }
        // Draws with the new pipelines and targets, so a mismatch between them shows in the step
        // that caused it.
        frame();
    }
}

TEST_F(ApplicationTest, OwnWindowWhenTheHostGivesNone) {
    // The helper can't be used here: the window handle belongs to the core, which is passed to the
    // constructor, so it has to be cleared before the application exists.
    app = std::make_unique<Application>(
        [&] {
            Application::Core c = core();
            c.windowHandle = nullptr;
            return c;
        }(),
        appConfig());
    ASSERT_EQ(app->setup(0), Application::SetupResult::Success);
    // Stops the test before the title is read through a null window.
    ASSERT_NE(app->appWindow->sdlWindow, nullptr);
    EXPECT_NE(app->appWindow->sdlWindow, window);
    EXPECT_STREQ(SDL_GetWindowTitle(app->appWindow->sdlWindow), "Tarq");
    SDL_Window *own = app->appWindow->sdlWindow;
    app->end();
    app.reset();
    SDL_DestroyWindow(own);
}

TEST_F(ApplicationTest, AMissingConfigurationFileIsWrittenAtSetup) {
    // The argument switches the configuration file on; the default leaves it off, which the next
    // test relies on.
    app = std::make_unique<Application>(core(), appConfig(true));
    // Set before setup, so the file must hold the application's current values. The number is
    // found again below after reading the file back.
    app->userConfig.refreshRateTarget = 75;
    const std::filesystem::path file = app->userPaths.userConfigPath;
    // Without this a file left from an earlier run would pass for one written by setup.
    ASSERT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(app->setup(0), Application::SetupResult::Success);
    ASSERT_TRUE(std::filesystem::exists(file));
    Tarq::UserConfiguration read;
    std::ifstream stream(file);
    // The file is read with the program's own reader instead of being compared as text, so its
    // layout may change as long as the values survive.
    ASSERT_TRUE(Tarq::readUserConfiguration(read, stream));
    EXPECT_EQ(read.refreshRateTarget, 75);
}

TEST_F(ApplicationTest, TheConfigurationFileStaysUntouchedWhenSwitchedOff) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    EXPECT_FALSE(std::filesystem::exists(app->userPaths.userConfigPath));
    // With the file switched off, saving and loading both report false, so a caller can tell that
    // nothing was written or read.
    EXPECT_FALSE(app->saveConfiguration());
    EXPECT_FALSE(app->loadConfiguration());
}

// One way for setup to fail, with its result and the message expected on standard error.
struct FailureCase {
    const char *name;
    GraphicsAPI configured;
    // True leaves the real Vulkan factory in place. False swaps in an interface that offers no
    // device, so the failure comes after the interface was made.
    bool vulkanInterface;
    Application::SetupResult result;
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class ApplicationFailureTest : public ApplicationTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ApplicationFailureTest, FailedSetupReportsAndTheDestructorReleasesWhatWasMade) {
    const FailureCase &c = GetParam();
    testing::internal::CaptureStderr();
    const Application::SetupResult result = setUpApplication([&](Application &a) {
        a.userConfig.graphicsAPI = c.configured;
        if (!c.vulkanInterface) {
            // The factory is replaced before setup calls it, which makes the failure independent
            // of the hardware the test runs on.
            a.graphicsAPIFactories.vulkan = [] { return std::make_unique<DevicelessInterface>(); };
        }
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    // A search and not a comparison, since other lines may stand on standard error too.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(hookLog.initCalls, 0);
    // These failures must be found before the first thread starts, so there is nothing to join on
    // the way out.
    EXPECT_TRUE(tarqThreads().empty());
    // Destroys a half-built application: the destructor has to cope with the members that setup
    // never filled.
    app.reset();
    // No init, so no deinit either.
    EXPECT_EQ(hookLog.deinitCalls, 0);
}

// A Vulkan chosen by name and lacking a device gives NoCompatibleDevice. Automatic tries Vulkan
// and goes on to D3D12, which isn't available here either, so the same missing device ends as
// GraphicsAPIFailed. Metal is turned down as unsupported. The D3D12 expectations hold only on a
// platform without it.
INSTANTIATE_TEST_SUITE_P(
    Results, ApplicationFailureTest,
    testing::Values(FailureCase{"Metal", GraphicsAPI::Metal, true, Application::SetupResult::UnsupportedGraphicsAPI,
                                "Metal is not supported on this platform. Please select a different Graphics API.\n"},
                    FailureCase{"D3D12", GraphicsAPI::D3D12, true, Application::SetupResult::GraphicsAPIFailed,
                                "Unable to initialize graphics API.\n"},
                    FailureCase{"VulkanWithoutDevice", GraphicsAPI::Vulkan, false,
                                Application::SetupResult::NoCompatibleDevice,
                                "Unable to find compatible graphics device.\n"},
                    FailureCase{"AutomaticWithoutVulkanDevice", GraphicsAPI::Automatic, false,
                                Application::SetupResult::GraphicsAPIFailed,
                                "Unable to initialize a Vulkan device. Falling back to D3D12.\n"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The host's real Vulkan device introducing itself as another vendor's
// Direct3D 12 device, so the workaround table meets a device it knows.
struct DisguisedDevice : strov::RenderDevice {
    // Owned here, and released by hand in the destructor to fix the moment at which it goes.
    std::unique_ptr<strov::RenderDevice> real;
    strov::RenderDeviceDescription description;
    // The test's log, shared with the interface and not owned. The destructor writes to it without
    // a check, so it must be set before the device can be destroyed.
    std::vector<std::string> *releases = nullptr;

    // The real device goes first and the entry is written after, so "device" in the log means that
    // the real one is gone too.
    ~DisguisedDevice() override {
        real.reset();
        releases->push_back("device");
    }
    // From here on the calls go straight to the real device, with getDescription as the exception.
    // The objects made belong to the real device and know nothing of this wrapper, so they can be
    // passed back into it without unwrapping.
    std::unique_ptr<strov::RenderDescriptorSet> createDescriptorSet(const strov::RenderDescriptorSetDesc &desc) override {
        return real->createDescriptorSet(desc);
    }
    std::unique_ptr<strov::RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                                      strov::RenderShaderFormat format) override {
        return real->createShader(data, size, entryPointName, format);
    }
    std::unique_ptr<strov::RenderSampler> createSampler(const strov::RenderSamplerDesc &desc) override {
        return real->createSampler(desc);
    }
    std::unique_ptr<strov::RenderPipeline> createComputePipeline(const strov::RenderComputePipelineDesc &desc) override {
        return real->createComputePipeline(desc);
    }
    std::unique_ptr<strov::RenderPipeline> createGraphicsPipeline(const strov::RenderGraphicsPipelineDesc &desc) override {
        return real->createGraphicsPipeline(desc);
    }
    std::unique_ptr<strov::RenderPipeline> createRaytracingPipeline(const strov::RenderRaytracingPipelineDesc &desc,
                                                                    const strov::RenderPipeline *previous) override {
        // The previous pipeline came from the same real device, so it can be handed on as it is.
        return real->createRaytracingPipeline(desc, previous);
    }
    std::unique_ptr<strov::RenderCommandQueue> createCommandQueue(strov::RenderCommandListType type) override {
        return real->createCommandQueue(type);
    }
    std::unique_ptr<strov::RenderBuffer> createBuffer(const strov::RenderBufferDesc &desc) override {
        return real->createBuffer(desc);
    }
    std::unique_ptr<strov::RenderTexture> createTexture(const strov::RenderTextureDesc &desc) override {
        return real->createTexture(desc);
    }
    std::unique_ptr<strov::RenderAccelerationStructure> createAccelerationStructure(
        const strov::RenderAccelerationStructureDesc &desc) override {
        return real->createAccelerationStructure(desc);
    }
    std::unique_ptr<strov::RenderPool> createPool(const strov::RenderPoolDesc &desc) override {
        return real->createPool(desc);
    }
    std::unique_ptr<strov::RenderPipelineLayout> createPipelineLayout(const strov::RenderPipelineLayoutDesc &desc) override {
        return real->createPipelineLayout(desc);
    }
    std::unique_ptr<strov::RenderCommandFence> createCommandFence() override { return real->createCommandFence(); }
    std::unique_ptr<strov::RenderCommandSemaphore> createCommandSemaphore() override {
        return real->createCommandSemaphore();
    }
    std::unique_ptr<strov::RenderFramebuffer> createFramebuffer(const strov::RenderFramebufferDesc &desc) override {
        return real->createFramebuffer(desc);
    }
    std::unique_ptr<strov::RenderQueryPool> createQueryPool(uint32_t queryCount) override {
        return real->createQueryPool(queryCount);
    }
    void setBottomLevelASBuildInfo(strov::RenderBottomLevelASBuildInfo &buildInfo, const strov::RenderBottomLevelASMesh *meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override {
        real->setBottomLevelASBuildInfo(buildInfo, meshes, meshCount, preferFastBuild, preferFastTrace);
    }
    void setTopLevelASBuildInfo(strov::RenderTopLevelASBuildInfo &buildInfo, const strov::RenderTopLevelASInstance *instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override {
        real->setTopLevelASBuildInfo(buildInfo, instances, instanceCount, preferFastBuild, preferFastTrace);
    }
    void setShaderBindingTableInfo(strov::RenderShaderBindingTableInfo &tableInfo, const strov::RenderShaderBindingGroups &groups,
                                   const strov::RenderPipeline *pipeline, strov::RenderDescriptorSet **descriptorSets,
                                   uint32_t descriptorSetCount) override {
        real->setShaderBindingTableInfo(tableInfo, groups, pipeline, descriptorSets, descriptorSetCount);
    }
    // The real capabilities, so the application builds only what the device beneath can do,
    // whatever name it goes by.
    const strov::RenderDeviceCapabilities &getCapabilities() const override { return real->getCapabilities(); }
    // The one answer that differs. Vendor, driver version and name come from here, and they are
    // what the workaround is chosen by.
    const strov::RenderDeviceDescription &getDescription() const override { return description; }
    strov::RenderSampleCounts getSampleCountsSupported(strov::RenderFormat format) const override {
        return real->getSampleCountsSupported(format);
    }
    uint32_t reservedQueryA() const override { return real->reservedQueryA(); }
    uint32_t reservedQueryB() const override { return real->reservedQueryB(); }
};

struct DisguisedInterface : strov::RenderInterface {
    std::unique_ptr<strov::RenderInterface> real = strov::createInterface(strov::Api::Vulkan);
    strov::RenderDeviceDescription description;
    std::vector<std::string> *releases = nullptr;

    // Same order as in the device: the real interface is released, then the entry is written.
    ~DisguisedInterface() override {
        real.reset();
        releases->push_back("interface");
    }
    std::unique_ptr<strov::RenderDevice> createDevice(const std::string &name) override {
        auto device = std::make_unique<DisguisedDevice>();
        device->real = real->createDevice(name);
        // The whole description is replaced first and the memory size put back after it. In the
        // other order this copy would overwrite the real size with the one from the test.
        device->description = description;
        // The real size is kept because setup derives the texture pool limit from it.
        device->description.dedicatedVideoMemory = device->real->getDescription().dedicatedVideoMemory;
        device->releases = releases;
        return device;
    }
    const std::vector<std::string> &getDeviceNames() const override { return real->getDeviceNames(); }
    const strov::RenderInterfaceCapabilities &getCapabilities() const override { return real->getCapabilities(); }
};

// A device as it introduces itself, the resolve setting, and what setup should make of the two.
struct DeviceWorkaroundCase {
    const char *name;
    std::uint32_t vendorId;
    // Packed from four parts by Tarq::driverVersion, so versions can be compared as plain numbers.
    std::uint64_t driverVersion;
    Tarq::UserConfiguration::HardwareResolve hardwareResolve;
    bool fallsBack;
    bool hardwareResolveUsed;
};

void PrintTo(const DeviceWorkaroundCase &c, std::ostream *os) { *os << c.name; }

class ApplicationDeviceWorkaroundTest : public ApplicationTest, public testing::WithParamInterface<DeviceWorkaroundCase> {
protected:
    // Outlives the Application, whose objects write into it as they go.
    std::vector<std::string> releases;
};

TEST_P(ApplicationDeviceWorkaroundTest, ANamedD3D12DeviceWithAKnownProblemIsReplacedByVulkan) {
    const DeviceWorkaroundCase &c = GetParam();
    // Counts calls of the application's Vulkan factory only. The disguised interface creates its
    // real one directly and so doesn't add to it.
    int vulkanInterfaces = 0;
    testing::internal::CaptureStdout();
    const Application::SetupResult result = setUpApplication([&](Application &a) {
        // D3D12 is asked for by name, so a change to Vulkan can come only from the workaround and
        // not from the search order of Automatic.
        a.userConfig.graphicsAPI = GraphicsAPI::D3D12;
        a.userConfig.hardwareResolve = c.hardwareResolve;
        a.graphicsAPIFactories.d3d12 = [&] {
            // A Vulkan interface in the D3D12 slot lets this path run on a platform that has no
            // Direct3D.
            auto disguised = std::make_unique<DisguisedInterface>();
            disguised->description.name = "Disguised GPU";
            disguised->description.vendorId = c.vendorId;
            disguised->description.driverVersion = c.driverVersion;
            disguised->releases = &releases;
            return disguised;
        };
        a.graphicsAPIFactories.vulkan = [&] {
            vulkanInterfaces++;
            return strov::createInterface(strov::Api::Vulkan);
        };
    });
    const std::string out = testing::internal::GetCapturedStdout();
    // Checked after the captured output was fetched, so a failure here can't leave the capture
    // switched on for later tests.
    ASSERT_EQ(result, Application::SetupResult::Success);
    // Printed in every case: the first device is always created and described before it is judged.
    EXPECT_NE(out.find("Device Name: Disguised GPU\n"), std::string::npos) << out;
    const bool fellBack = out.find("Falling back to Vulkan due to device workaround.\n") != std::string::npos;
    EXPECT_EQ(fellBack, c.fallsBack) << out;
    EXPECT_EQ(app->chosenGraphicsAPI, c.fallsBack ? GraphicsAPI::Vulkan : GraphicsAPI::D3D12);
    EXPECT_EQ(vulkanInterfaces, c.fallsBack ? 1 : 0);
    if (c.fallsBack) {
        // The disguised device went before its interface, and the new
        // device is read again.
        EXPECT_EQ(releases, (std::vector<std::string>{"device", "interface"}));
        EXPECT_NE(app->device->getDescription().name, "Disguised GPU");
        // The hook must have been given the replacement. The disguised device is already destroyed
        // at this point.
        EXPECT_EQ(hookLog.initDevice, app->device.get());
    } else {
        // Without a fallback the disguised device is still the one in use, so nothing may have
        // been released yet.
        EXPECT_TRUE(releases.empty());
    }
    EXPECT_EQ(app->shaderLibrary->usesHardwareResolve, c.hardwareResolveUsed);
    frame();
    // For a device that was kept, the two log entries are written during this call, device before
    // interface.
    app.reset();
    if (!c.fallsBack) {
        EXPECT_EQ(releases, (std::vector<std::string>{"device", "interface"}));
    }
}

// PCI vendor ids, matched against vendorId in the device description.
constexpr std::uint32_t Intel = 0x8086;
constexpr std::uint32_t NVIDIA = 0x10DE;
using HardwareResolve = Tarq::UserConfiguration::HardwareResolve;

// The cases sit in pairs on both sides of a limit, one build apart. For the first vendor 2115
// falls back and 2116 stays. For the second both stay on D3D12, but 6589 still resolves in
// hardware and 6590 no longer does. An off-by-one comparison fails one case of its pair.
INSTANTIATE_TEST_SUITE_P(
    Devices, ApplicationDeviceWorkaroundTest,
    testing::Values(
        DeviceWorkaroundCase{"IntelOldDriver", Intel, Tarq::driverVersion(31, 0, 101, 2115), HardwareResolve::Automatic,
                             true, true},
        DeviceWorkaroundCase{"IntelCurrentDriver", Intel, Tarq::driverVersion(31, 0, 101, 2116),
                             HardwareResolve::Automatic, false, true},
        DeviceWorkaroundCase{"NvidiaResolvesInHardwareBeforeTheFix", NVIDIA, Tarq::driverVersion(32, 0, 15, 6589),
                             HardwareResolve::Automatic, false, true},
        DeviceWorkaroundCase{"NvidiaResolvesInShadersAfterTheFix", NVIDIA, Tarq::driverVersion(32, 0, 15, 6590),
                             HardwareResolve::Automatic, false, false}),
    [](const testing::TestParamInfo<DeviceWorkaroundCase> &info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, EndJoinsTheThreadsBeforeTheStateAndReleasesEverythingOnce) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    // Gives the threads and the UI something to do, so end() stops a renderer that has really run.
    frame();
    app->end();
    EXPECT_EQ(hookLog.deinitCalls, 1);
    // Recorded by the hook itself at the moment it ran: the UI may be torn down only once no queue
    // can draw it any more.
    EXPECT_TRUE(hookLog.queuesGoneAtDeinit);
    // Polled and not read once, as the system's list of threads may trail their end by a moment.
    EXPECT_TRUE(wait_until([] { return tarqThreads().empty(); })) << testing::PrintToString(tarqThreads());
    EXPECT_EQ(app->state, nullptr);
    EXPECT_EQ(app->device, nullptr);
    EXPECT_EQ(app->swapChain, nullptr);
    EXPECT_EQ(app->renderInterface, nullptr);
    EXPECT_EQ(app->sharedQueueResources, nullptr);
    for (const auto &uploader : app->bufferUploaders) {
        EXPECT_EQ(uploader, nullptr);
    }
    // What stays until destruction.
    EXPECT_NE(app->interpreter, nullptr);
    EXPECT_NE(app->appWindow, nullptr);
    EXPECT_FALSE(app->userPaths.isEmpty());

    // The entry points after end find nothing to drive.
    app->processDisplayLists(rdram.data(), 0x100, 0, true);
    app->updateScreen();
    app->updateUserConfig(true);
    app->updateEnhancementConfig();
    app->updateMultisampling();
    // A second end() must do nothing. The count below would rise to 2 if the hook ran again.
    app->end();
    EXPECT_EQ(hookLog.deinitCalls, 1);
    // The destructor does the same releases when end() was not called, so it has to notice that
    // they are done.
    app.reset();
    EXPECT_EQ(hookLog.deinitCalls, 1);
}

TEST_F(ApplicationTest, DestructionWithoutEndStillStopsTheThreadsFirst) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    frame();
    // No end() before it: the destructor must join the threads itself, because they use objects
    // that it is about to release.
    app.reset();
    EXPECT_EQ(hookLog.deinitCalls, 1);
    EXPECT_TRUE(wait_until([] { return tarqThreads().empty(); })) << testing::PrintToString(tarqThreads());
}

}  // namespace
}  // namespace tarq_test
