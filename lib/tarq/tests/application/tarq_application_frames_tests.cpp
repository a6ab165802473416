// Frames the Application presents into the host's SDL window, read back from
// the X server: after a resize, while the window is hidden, with vsync
// switched, and across borderless full screen.
#include "aesk_testing/tarq/tarq_application_fixture.h"

namespace tarq_test {
namespace {

using Application = Tarq::ApplicationImpl;

class ApplicationFramesTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(setUpApplication(), Application::SetupResult::Success);
    }

    // Frames until one has reached the swap chain, bounded.
    void presentFrames(int count = 2) {
        const std::uint64_t before = app->presentQueue->swapChainPresentCount();
        for (int i = 0; i < count; i++) {
            frame();
        }
        EXPECT_GT(app->presentQueue->swapChainPresentCount(), before);
    }
};

TEST_F(ApplicationFramesTest, PresentedFramesReachTheWindow) {
    // White until the renderer draws.
    EXPECT_EQ(windowPixel(0, 0), 0xFFFFFFu);
    presentFrames();
    EXPECT_GT(hookLog.drawCalls.load(), 0);
    EXPECT_EQ(windowPixel(0, 0), HookPixel);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), HookPixel);
    EXPECT_EQ(app->swapChain->getWidth(), std::uint32_t(WindowWidth));
    EXPECT_EQ(app->swapChain->getHeight(), std::uint32_t(WindowHeight));
}

TEST_F(ApplicationFramesTest, ANewWindowSizeIsPresentedAtThatSize) {
    presentFrames();
    SDL_SetWindowSize(window, 160, 120);
    pumpEvents();
    x11::sync(xDisplay);
    ASSERT_TRUE(wait_until([&] {
        frame();
        return app->swapChain->getWidth() == 160 && app->swapChain->getHeight() == 120;
    })) << app->swapChain->getWidth() << "x" << app->swapChain->getHeight();
    presentFrames();
    EXPECT_EQ(windowPixel(159, 119), HookPixel);

    // Smaller again, down to a single pixel.
    SDL_SetWindowSize(window, 1, 1);
    pumpEvents();
    ASSERT_TRUE(wait_until([&] {
        frame();
        return app->swapChain->getWidth() == 1 && app->swapChain->getHeight() == 1;
    }));
    presentFrames();
    EXPECT_EQ(windowPixel(0, 0), HookPixel);
}

TEST_F(ApplicationFramesTest, AHiddenWindowKeepsTheFramesGoingAndShowsThemAgainAfterwards) {
    presentFrames();
    // How a minimised window looks to the X server: unmapped.
    SDL_HideWindow(window);
    pumpEvents();
    for (int i = 0; i < 3; i++) {
        frame();
    }
    EXPECT_EQ(app->presentQueue->presentedId(), app->state->lastPresentId);
    // The driver may put the last of those into the window after its present
    // returned; what comes after the window is shown is drawn apart.
    hookLog.laterColour = true;
    SDL_ShowWindow(window);
    pumpEvents();
    x11::prepareWindow(xDisplay, xWindow);
    ASSERT_TRUE(wait_until([&] {
        frame();
        return windowPixel(0, 0) == LaterHookPixel;
    })) << std::hex << windowPixel(0, 0);
}

TEST_F(ApplicationFramesTest, VsyncSwitchesAtTheNextFrame) {
    presentFrames();
    EXPECT_TRUE(app->swapChain->isVsyncEnabled());
    for (const bool vsync : {false, true}) {
        SCOPED_TRACE(vsync);
        app->presentQueue->waitForIdle();
        app->swapChain->setVsyncEnabled(vsync);
        presentFrames();
        // Without an immediate mode the swap chain stays on vsync.
        if (!vsync && !app->swapChain->isVsyncEnabled()) {
            EXPECT_FALSE(app->swapChain->needsResize());
        }
        if (vsync) {
            EXPECT_TRUE(app->swapChain->isVsyncEnabled());
        }
        EXPECT_EQ(windowPixel(0, 0), HookPixel);
    }
}

TEST_F(ApplicationFramesTest, BorderlessFullScreenInAndOutThroughTheWindow) {
    SDL_SetWindowPosition(window, 30, 20);
    pumpEvents();
    presentFrames();
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);

    app->setFullScreen(true);
    EXPECT_TRUE(app->appWindow->fullScreen);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    presentFrames();

    app->setFullScreen(false);
    EXPECT_FALSE(app->appWindow->fullScreen);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    pumpEvents();
    int afterX = 0, afterY = 0;
    SDL_GetWindowPosition(window, &afterX, &afterY);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(afterX, x);
    EXPECT_EQ(afterY, y);
    EXPECT_EQ(width, WindowWidth);
    EXPECT_EQ(height, WindowHeight);
    ASSERT_TRUE(wait_until([&] {
        frame();
        return app->swapChain->getWidth() == std::uint32_t(WindowWidth);
    }));
    EXPECT_EQ(windowPixel(0, 0), HookPixel);
}

}  // namespace
}  // namespace tarq_test
