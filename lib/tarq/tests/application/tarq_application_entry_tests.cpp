// The Application's entry points once set up: graphics tasks and their
// interrupts, the configuration hand-over and its saving after an edit, and
// the developer hot keys through the window's SDL event filter.
#include "aesk_testing/tarq/tarq_application_fixture.h"

#include <cstring>

namespace tarq_test {
namespace {

using Application = Tarq::ApplicationImpl;

struct TaskCase {
    const char *name;
    bool paused;
    bool hle;
    std::uint32_t end;
    std::uint32_t interrupts;
    // Walks the State counted, and whether the colour image command ran.
    std::uint64_t walks;
    bool walked;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TaskCase &c, std::ostream *os) { *os << c.name; }

class ApplicationTaskTest : public ApplicationTest, public testing::WithParamInterface<TaskCase> {};

TEST_P(ApplicationTaskTest, ATaskIsRoutedByKindAndRaisesItsInterrupts) {
    const TaskCase &c = GetParam();
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    // A colour image command in the task's numbering, then the end of the
    // list (a raw buffer walks on over zeros, which are no-ops).
    const std::uint32_t words[] = {c.hle ? 0xFF10013Fu : 0x3F10013Fu, 0x00100000u, 0xB8000000u, 0};
    std::memcpy(rdram.data() + 0x2000, words, sizeof(words));
    tarq_test::registerBlankMicrocode();
    app->interpreter->loadUCodeGBI(0x1000, 0x1800, true);
    app->state->debuggerPaused = c.paused;
    const int checksBefore = interruptChecks;
    app->processDisplayLists(rdram.data(), 0x2000, c.end, c.hle);

    EXPECT_EQ(miIntrReg, c.interrupts);
    // One check per raised bit.
    EXPECT_EQ(interruptChecks - checksBefore, __builtin_popcount(c.interrupts));
    EXPECT_EQ(app->state->displayListCounter, c.walks);
    if (c.walks != 0) {
        EXPECT_EQ(app->state->displayListAddress, 0x2000u);
    }
    EXPECT_EQ(app->state->rdp->colorImage.width, c.walked ? 320u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplicationTaskTest,
    testing::Values(TaskCase{"DisplayLists", false, true, 0, 0x01, 1, true},
                    TaskCase{"RawRDPWithEnd", false, false, 0x2400, 0, 1, true},
                    TaskCase{"RawRDPWithoutEnd", false, false, 0, 0, 1, false},
                    TaskCase{"PausedDisplayLists", true, true, 0, 0x21, 0, false},
                    TaskCase{"PausedRawRDP", true, false, 0x2400, 0x20, 0, false}),
    [](const testing::TestParamInfo<TaskCase> &info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, ScreenUpdatesReadTheVideoRegistersAsTheHardwareDoes) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    // The same registers every frame: only the first is a new picture.
    advanceCurrentLine = false;
    // Bits above each register's width set, so a missing mask shows.
    viRegs = {0xF0003216, 0xFF123456, 0xFFFFF140, 0xFFFFFE02, 0xFFFFFFFF, 0x03E52239, 0xFFFFFE0D,
              0xF0000C15, 0x0C150C15, 0x006C02EC, 0x002501FF, 0x000E0204, 0xF0000200, 0xF0000400};
    for (int i = 0; i < 3; i++) {
        frame();
    }
    const Tarq::VI expected = {0xF0003216, 0x123456,   0x140,      0x202,      0x3FF,
                                        0x03E52239, 0x20D,      0xF0000C15, 0x0C150C15, 0x006C02EC,
                                        0x002501FF, 0x000E0204, 0xF0000200, 0xF0000400};
    EXPECT_EQ(app->state->lastVI, expected);
    EXPECT_EQ(app->state->lastWorkloadId, 3u);
    EXPECT_EQ(app->state->lastPresentId, 1u);
    EXPECT_EQ(app->state->viCount, 2u);
    EXPECT_EQ(app->workloadQueue->processedWorkloadId(), 3u);
    EXPECT_EQ(app->presentQueue->presentedId(), 1u);
    // Each update logs one screen-update time.
    EXPECT_EQ(app->screenUpdateTimer.index(), 3u);
    EXPECT_EQ(app->displayListTimer.index(), 3u);
}

TEST_F(ApplicationTest, ConfigurationUpdatesReachTheRenderThreadsUnderTheirFlags) {
    ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    frame();
    // The workload thread takes the configuration at the end of a workload,
    // after the frame the present thread may show already.
    app->workloadQueue->waitForIdle();
    Tarq::SharedQueueResources &shared = *app->sharedQueueResources;
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_TRUE(shared.userConfigApplied);
        EXPECT_FALSE(shared.userConfigChanged);
    }
    app->userConfig.downsampleMultiplier = 4;
    app->updateUserConfig(true);
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_EQ(shared.userConfig.downsampleMultiplier, 4);
        EXPECT_TRUE(shared.userConfigChanged);
        EXPECT_TRUE(shared.resetRenderTargets);
        EXPECT_FALSE(shared.userConfigApplied);
    }
    frame();
    app->workloadQueue->waitForIdle();
    EXPECT_EQ(app->workloadQueue->userConfig.downsampleMultiplier, 4);
    {
        std::lock_guard lock(shared.configurationMutex);
        EXPECT_FALSE(shared.userConfigChanged);
        EXPECT_FALSE(shared.resetRenderTargets);
        EXPECT_TRUE(shared.userConfigApplied);
    }

    app->enhancementConfig.presentationMode = Tarq::EnhancementConfiguration::PresentationMode::PresentEarly;
    app->updateEnhancementConfig();
    std::lock_guard lock(shared.configurationMutex);
    EXPECT_EQ(shared.enhancementConfig, app->enhancementConfig);
    // No flag goes with the change.
    EXPECT_FALSE(shared.userConfigChanged);
}

TEST_F(ApplicationTest, AnEditorChangeIsSavedOnceTheWorkloadThreadHasTakenIt) {
    app = std::make_unique<Application>(core(), appConfig(true));
    ASSERT_EQ(app->setup(0), Application::SetupResult::Success);
    const std::filesystem::path file = app->userPaths.userConfigPath;
    frame();

    // The editor changes the configuration and hands it over.
    app->userConfig.refreshRateTarget = 144;
    app->updateUserConfig(false);
    app->state->configurationChanged = true;
    std::filesystem::remove(file);

    // No workload has taken it yet: nothing is written.
    app->processDisplayLists(rdram.data(), 0x100, 0, true);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(app->state->configurationChanged);

    frame();
    app->processDisplayLists(rdram.data(), 0x100, 0, true);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(app->state->configurationChanged);
    Tarq::UserConfiguration read;
    {
        std::ifstream stream(file);
        ASSERT_TRUE(Tarq::readUserConfiguration(read, stream));
    }
    EXPECT_EQ(read.refreshRateTarget, 144);

    // Saved once only.
    std::filesystem::remove(file);
    app->processDisplayLists(rdram.data(), 0x100, 0, true);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A key press pushed through SDL, so it passes the window's event filter.
// True when the event was left in SDL's queue (not consumed).
bool pressKey(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
    SDL_Event queued;
    bool left = false;
    while (SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) == 1) {
        left = left || queued.key.keysym.scancode == scancode;
    }
    return left;
}

class ApplicationHotkeyTest : public ApplicationTest {
protected:
    void setUpWithDeveloperMode(bool developerMode) {
        pumpEvents();
        ASSERT_EQ(setUpApplication([&](Application &a) { a.userConfig.developerMode = developerMode; }),
                  Application::SetupResult::Success);
        // The first screen update chains the filter in.
        frame();
    }
};

TEST_F(ApplicationHotkeyTest, F1TwiceOpensAndClosesTheInspector) {
    setUpWithDeveloperMode(true);
    EXPECT_FALSE(pressKey(SDL_SCANCODE_F1));
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        ASSERT_NE(app->presentQueue->inspector, nullptr);
        const Tarq::Inspector &inspector = *app->presentQueue->inspector;
        EXPECT_EQ(inspector.device, app->device.get());
        EXPECT_EQ(inspector.swapChain, app->swapChain.get());
        EXPECT_EQ(inspector.sdlWindow, window);
        EXPECT_EQ(inspector.iniPath, userFolder / "tarq-imgui.ini");
    }
    EXPECT_TRUE(app->inspectorJustOpened);
    frame();
    EXPECT_FALSE(pressKey(SDL_SCANCODE_F1));
    std::lock_guard lock(app->presentQueue->inspectorMutex);
    EXPECT_EQ(app->presentQueue->inspector, nullptr);
}

TEST_F(ApplicationHotkeyTest, F1WithoutDeveloperModeOnlyPrintsWhy) {
    setUpWithDeveloperMode(false);
    testing::internal::CaptureStdout();
    app->processDebugHotkey(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Inspector is not available: developer mode is not enabled in the configuration.\n");
    EXPECT_EQ(app->presentQueue->inspector, nullptr);
    EXPECT_FALSE(app->inspectorJustOpened);
    // Without developer mode the window routes nothing to the Application.
    EXPECT_TRUE(pressKey(SDL_SCANCODE_F3));
    EXPECT_EQ(app->presentQueue->presentFromRAM.load(), false);
}

TEST_F(ApplicationHotkeyTest, TheFiltersTakeDeveloperModeWhenTheConfigurationIsHandedOver) {
    setUpWithDeveloperMode(false);
    // The render context writes its own record on its thread; the window's
    // filters, on the event thread, go by what was handed over.
    app->userConfig.developerMode = true;
    frame();
    EXPECT_TRUE(pressKey(SDL_SCANCODE_F3));
    EXPECT_FALSE(app->wantsWindowEvents());
    app->updateUserConfig(false);
    EXPECT_TRUE(app->wantsWindowEvents());
    // The next screen update chains the filter in.
    frame();
    EXPECT_FALSE(pressKey(SDL_SCANCODE_F3));
    EXPECT_TRUE(app->presentQueue->presentFromRAM.load());
}

TEST_F(ApplicationHotkeyTest, F3AndF4ToggleTheirDebugSwitchesAndF2IsOnlyTaken) {
    setUpWithDeveloperMode(true);
    struct Press {
        SDL_Scancode key;
        bool presentFromRAM;
        bool replacementsEnabled;
    };
    const Press presses[] = {
        {SDL_SCANCODE_F3, true, true}, {SDL_SCANCODE_F4, true, false}, {SDL_SCANCODE_F2, true, false},
        {SDL_SCANCODE_F3, false, false}, {SDL_SCANCODE_F4, false, true},
    };
    for (const Press &press : presses) {
        SCOPED_TRACE(SDL_GetScancodeName(press.key));
        EXPECT_FALSE(pressKey(press.key));
        EXPECT_EQ(app->presentQueue->presentFromRAM.load(), press.presentFromRAM);
        EXPECT_EQ(app->textureCache->textureMap.replacementsEnabled.load(), press.replacementsEnabled);
    }
    // Other keys pass on to the game.
    EXPECT_TRUE(pressKey(SDL_SCANCODE_F5));
    EXPECT_TRUE(pressKey(SDL_SCANCODE_A));
}

TEST_F(ApplicationHotkeyTest, HotKeysAfterEndDoNothing) {
    setUpWithDeveloperMode(true);
    app->end();
    // The filter is still chained in until the window goes.
    for (SDL_Scancode key : {SDL_SCANCODE_F1, SDL_SCANCODE_F3, SDL_SCANCODE_F4}) {
        EXPECT_FALSE(pressKey(key)) << SDL_GetScancodeName(key);
    }
    for (std::uint32_t action = 0; action < 4; action++) {
        app->processDebugHotkey(action);
    }
    EXPECT_FALSE(app->inspectorJustOpened);
    app.reset();
    // With the Application gone its filter is out of SDL's way again.
    EXPECT_TRUE(pressKey(SDL_SCANCODE_F3));
}

TEST_F(ApplicationHotkeyTest, EndClosesAnOpenInspector) {
    setUpWithDeveloperMode(true);
    app->processDebugHotkey(0);
    ASSERT_NE(app->presentQueue->inspector, nullptr);
    app->end();
    EXPECT_EQ(app->presentQueue, nullptr);
}

}  // namespace
}  // namespace tarq_test
