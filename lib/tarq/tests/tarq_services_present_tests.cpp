// The present thread on the real device (lavapipe) into a real X11 window
// (Xvfb), with the validation layer on: what it presents is read back from
// the X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "aesk_testing/host_guards.h"
#include "strov_validation.h"
#include "tarq/frame_pipeline.h"
#include "tarq/shared_queue_resources.h"
#include "tarq/render_hooks.h"
#include "tarq/render_worker.h"
#include "strov_x11_window.h"

using namespace Tarq;

namespace {

// Submits presents one at a time to a PresentQueue that owns neither the window, the device nor
// the swap chain it is given, then compares window pixels and present counts. Without a draw hook
// a frame comes out black; with clearToHookColor installed it comes out red, and the hook notes
// its calls and the framebuffer size in globals. The hook runs while the present thread handles a
// frame, so tests read those globals only after present() has waited for its id. SetUp builds from
// window to queue and TearDown releases in the opposite order.
constexpr uint32_t WindowWidth = 96;
constexpr uint32_t WindowHeight = 64;
// Full red, which windowPixel reports as 0xFF0000 and which cannot be mistaken for the black clear
// or the white window background.
constexpr strov::RenderColor HookColor = {1.0f, 0.0f, 0.0f, 1.0f};

// What the draw hook was last given.
uint32_t hookCalls = 0;
uint32_t hookFramebufferWidth = 0;
uint32_t hookFramebufferHeight = 0;

void clearToHookColor(strov::RenderCommandList *commandList, strov::RenderFramebuffer *framebuffer) {
    hookCalls++;
    hookFramebufferWidth = framebuffer->getWidth();
    hookFramebufferHeight = framebuffer->getHeight();
    // The present thread has the framebuffer bound already.
    commandList->clearColor(0, HookColor);
}

} // namespace

class TarqServicesPresent : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        // Hooks are global and outlast a fixture, so each test starts without any.
        setRenderHooks(nullptr, nullptr, nullptr);
        hookCalls = 0;
        x11 = std::make_unique<strov::fixtures::X11Window>(WindowWidth, WindowHeight);
        ASSERT_NE(x11->display, nullptr) << "no X server at " << std::getenv("DISPLAY");
        // White before the first present, so that the black clear shows.
        XSetWindowBackground(x11->display, x11->window, WhitePixel(x11->display, DefaultScreen(x11->display)));
        // A new background does not repaint what is already on screen; clearing the window does.
        // The sync then waits until the X server has handled both requests.
        XClearWindow(x11->display, x11->window);
        XSync(x11->display, False);

        // Begins before the interface and device exist, so their creation is covered as well.
        strov::test::startValidation();
        renderInterface = strov::CreateVulkanInterface();
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        worker = std::make_unique<RenderWorker>(device.get(), "Present Graphics", strov::RenderCommandListType::DIRECT);
        strov::RenderSwapChainDesc desc;
        desc.window = {x11->display, x11->window};
        desc.format = strov::RenderFormat::B8G8R8A8_UNORM;
        // With two textures, three presents have to use one of them again.
        desc.textureCount = 2;
        swapChain = worker->commandQueue->createSwapChain(desc);
        ASSERT_NE(swapChain, nullptr);
        presentQueue = std::make_unique<PresentQueue>();
        PresentQueue::Core core;
        // The core carries plain pointers. The fixture keeps ownership and must keep all of these
        // alive until the present queue is gone.
        core.device = device.get();
        core.swapChain = swapChain.get();
        core.workerGraphics = worker.get();
        core.sharedResources = &shared;
        core.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        presentQueue->setup(core);
    }

    void TearDown() override {
        setRenderHooks(nullptr, nullptr, nullptr);
        // Without a window or display, SetUp stopped before creating anything on the device, so
        // there is nothing to release or validate.
        if (x11 == nullptr || x11->display == nullptr) {
            return;
        }
        // The queue goes first because it points at everything below. The swap chain goes before
        // the worker whose command queue made it, and the window last because the swap chain
        // presents into it.
        presentQueue.reset();
        swapChain.reset();
        worker.reset();
        device.reset();
        renderInterface.reset();
        x11.reset();
        // Asked after everything is destroyed, so that errors reported during destruction count
        // too.
        strov::test::expectNoValidationErrors();
    }

    // Ids count up from 1, and each present is waited for before the next is submitted, so the
    // presented id must equal nextId exactly and never run ahead.
    void present() {
        nextId++;
        presentQueue->submit({nextId, nextId, {}});
        presentQueue->waitForPresentId(nextId);
        EXPECT_EQ(presentQueue->presentedPresentId(), nextId);
    }

    unsigned long windowPixel(int x, int y) {
        bool ok = false;
        const unsigned long pixel = x11->pixel(x, y, ok);
        EXPECT_TRUE(ok) << "XGetImage failed";
        return pixel;
    }

    std::unique_ptr<strov::fixtures::X11Window> x11;
    std::unique_ptr<strov::RenderInterface> renderInterface;
    std::unique_ptr<strov::RenderDevice> device;
    std::unique_ptr<RenderWorker> worker;
    std::unique_ptr<strov::RenderSwapChain> swapChain;
    SharedQueueResources shared;
    std::unique_ptr<PresentQueue> presentQueue;
    uint64_t nextId = 0;
};

TEST_F(TarqServicesPresent, APresentShowsTheClearedTexture) {
    // Establishes that the window is white, so the black pixels below can only come from the
    // present.
    ASSERT_EQ(windowPixel(0, 0), 0xFFFFFFu);
    present();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 1u);
    EXPECT_EQ(windowPixel(0, 0), 0x000000u);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), 0x000000u);
    // Every texture of the chain is cleared the same way.
    present();
    present();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 3u);
    EXPECT_EQ(windowPixel(WindowWidth / 2, WindowHeight / 2), 0x000000u);
}

TEST_F(TarqServicesPresent, TheDrawHookDrawsIntoTheFrameBeforeItIsPresented) {
    present();
    EXPECT_EQ(hookCalls, 0u);
    setRenderHooks(nullptr, clearToHookColor, nullptr);
    present();
    EXPECT_EQ(hookCalls, 1u);
    EXPECT_EQ(hookFramebufferWidth, WindowWidth);
    EXPECT_EQ(hookFramebufferHeight, WindowHeight);
    EXPECT_EQ(windowPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), 0xFF0000u);
    // With the hook removed the call count stays at 1 and the red is gone, so the frame is cleared
    // anew and nothing of the previous one shows through.
    setRenderHooks(nullptr, nullptr, nullptr);
    present();
    EXPECT_EQ(hookCalls, 1u);
    EXPECT_EQ(windowPixel(0, 0), 0x000000u);
}

TEST_F(TarqServicesPresent, ANewWindowSizeIsPresentedAtThatSize) {
    present();
    setRenderHooks(nullptr, clearToHookColor, nullptr);
    // The window grows from 96 x 64 to 136 x 84. The pixel read below, (135, 83), is the last of
    // the new area and lies outside the old one.
    x11->resize(WindowWidth + 40, WindowHeight + 20);
    present();
    EXPECT_EQ(hookFramebufferWidth, WindowWidth + 40);
    EXPECT_EQ(hookFramebufferHeight, WindowHeight + 20);
    EXPECT_EQ(windowPixel(WindowWidth + 39, WindowHeight + 19), 0xFF0000u);
    // One present before the resize and one after it: the very first present at the new size must
    // reach the window, with none lost or repeated.
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 2u);
}

TEST_F(TarqServicesPresent, PresentsIntoAVanishedWindowStillAdvanceTheId) {
    present();
    // The swap chain still exists when its window goes. The present() calls that follow check that
    // the ids keep advancing, while the swap chain count stays at the single earlier present.
    x11->destroyWindow();
    present();
    present();
    EXPECT_EQ(presentQueue->swapChainPresentCount(), 1u);
}
