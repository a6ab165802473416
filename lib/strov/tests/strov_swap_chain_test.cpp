// Swap chains on the real device (lavapipe) in a real X11 window (Xvfb under
// test.sh), with the validation layer on. What reaches the window is read
// back from the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "strov_validation.h"
#include "vulkan/vulkan_objects.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace strov;

namespace {

constexpr uint32_t WindowWidth = 160;
constexpr uint32_t WindowHeight = 120;

} // namespace

class StrovSwapChain : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X server; test.sh starts Xvfb";
        }
        // An X server started without -noreset resets when its last client
        // leaves and refuses connections meanwhile: a test starting just as
        // another one ends tries again.
        for (int attempt = 0; attempt < 100 && display == nullptr; attempt++) {
            display = XOpenDisplay(nullptr);
            if (display == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_NE(display, nullptr) << "no X server at " << std::getenv("DISPLAY");
        // Backing store keeps the window's own contents readable even while
        // windows of tests running beside this one cover it.
        XSetWindowAttributes attributes = {};
        attributes.backing_store = Always;
        attributes.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, WindowWidth, WindowHeight, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWBackingStore | CWEventMask, &attributes);
        XMapWindow(display, window);
        waitForEvent(MapNotify);

        test::startValidation();
        renderInterface = CreateVulkanInterface();
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        list = queue->createCommandList();
        fence = device->createCommandFence();
        acquired = device->createCommandSemaphore();
    }

    void TearDown() override {
        waitIdle();
        rendered.clear();
        acquired.reset();
        swapChain.reset();
        list.reset();
        fence.reset();
        queue.reset();
        device.reset();
        renderInterface.reset();
        if (display != nullptr) {
            if (window != 0) {
                XDestroyWindow(display, window);
            }
            XCloseDisplay(display);
            test::expectNoValidationErrors();
        }
    }

    // Presents signal nothing the CPU could wait on: the semaphores they
    // wait for may go only once the device is idle.
    void waitIdle() {
        if (device != nullptr) {
            vkf.vkDeviceWaitIdle(static_cast<VulkanDevice *>(device.get())->vk);
        }
    }

    void waitForEvent(int type) {
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != type);
    }

    void resizeWindow(uint32_t width, uint32_t height) {
        XResizeWindow(display, window, width, height);
        XSync(display, False);
    }

    void createSwapChain(uint32_t textureCount) {
        RenderSwapChainDesc desc;
        desc.window = {display, window};
        desc.format = RenderFormat::B8G8R8A8_UNORM;
        desc.textureCount = textureCount;
        swapChain = queue->createSwapChain(desc);
        ASSERT_NE(swapChain, nullptr);
    }

    VulkanSwapChain *vulkanSwapChain() { return static_cast<VulkanSwapChain *>(swapChain.get()); }

    VkSurfaceCapabilitiesKHR surfaceCapabilities() {
        VkSurfaceCapabilitiesKHR capabilities = {};
        vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(static_cast<VulkanDevice *>(device.get())->physicalDevice,
                                                      vulkanSwapChain()->surface, &capabilities);
        return capabilities;
    }

    // Resizes and makes one render semaphore per texture, as the renderer's
    // present thread does.
    bool resize() {
        waitIdle();
        rendered.clear();
        if (!swapChain->resize()) {
            return false;
        }
        for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
            rendered.push_back(device->createCommandSemaphore());
        }
        return true;
    }

    // One frame: acquire, clear the texture to `color`, present.
    void presentClear(RenderColor color) {
        uint32_t index = 0;
        ASSERT_TRUE(swapChain->acquireTexture(acquired.get(), &index));
        ASSERT_LT(index, swapChain->getTextureCount());
        RenderTexture *texture = swapChain->getTexture(index);
        ASSERT_NE(texture, nullptr);
        const RenderTexture *colors[] = {texture};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = colors;
        framebufferDesc.colorAttachmentsCount = 1;
        auto framebuffer = device->createFramebuffer(framebufferDesc);
        EXPECT_EQ(framebuffer->getWidth(), swapChain->getWidth());
        EXPECT_EQ(framebuffer->getHeight(), swapChain->getHeight());

        list->begin();
        const RenderTextureBarrier toColor = {texture, RenderTextureLayout::COLOR_WRITE};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, color);
        const RenderTextureBarrier toPresent = {texture, RenderTextureLayout::PRESENT};
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        RenderCommandSemaphore *waits[] = {acquired.get()};
        RenderCommandSemaphore *signals[] = {rendered[index].get()};
        queue->executeCommandLists(lists, 1, waits, 1, signals, 1, fence.get());
        queue->waitForCommandFence(fence.get());
        EXPECT_TRUE(swapChain->present(index, signals, 1));
    }

    // The window's pixel as 0xRRGGBB.
    unsigned long windowPixel(int x, int y) {
        XSync(display, False);
        XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return 0;
        }
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display *display = nullptr;
    Window window = 0;
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    std::unique_ptr<RenderCommandSemaphore> acquired;
    std::vector<std::unique_ptr<RenderCommandSemaphore>> rendered;
    std::unique_ptr<RenderSwapChain> swapChain;
};

TEST_F(StrovSwapChain, NothingToPresentBeforeTheFirstResize) {
    createSwapChain(2);
    EXPECT_EQ(vulkanSwapChain()->vk, VK_NULL_HANDLE);
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getTexture(0), nullptr);
    uint32_t index = 0;
    EXPECT_FALSE(swapChain->acquireTexture(acquired.get(), &index));
    EXPECT_EQ(swapChain->getWindow().window, window);
    EXPECT_EQ(swapChain->getWindow().display, display);
}

TEST_F(StrovSwapChain, PresentedColourReachesTheWindow) {
    createSwapChain(2);
    ASSERT_TRUE(resize());
    const VkSurfaceCapabilitiesKHR capabilities = surfaceCapabilities();
    EXPECT_GE(swapChain->getTextureCount(), std::max(2u, capabilities.minImageCount));
    EXPECT_EQ(swapChain->getWidth(), WindowWidth);
    EXPECT_EQ(swapChain->getHeight(), WindowHeight);
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(vulkanSwapChain()->pickedSurfaceFormat.format, VK_FORMAT_B8G8R8A8_UNORM);
    for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
        const auto *texture = static_cast<const VulkanTexture *>(swapChain->getTexture(i));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->desc.width, WindowWidth);
        EXPECT_EQ(texture->desc.height, WindowHeight);
        EXPECT_NE(texture->imageView, VK_NULL_HANDLE);
        EXPECT_FALSE(texture->ownership);
    }

    const RenderColor colors[] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.2f, 0.6f, 0.8f, 1.0f}};
    for (const RenderColor &color : colors) {
        presentClear(color);
    }
    // The last frame's colour, at both corners.
    EXPECT_EQ(windowPixel(0, 0), 0x3399CCu);
    EXPECT_EQ(windowPixel(WindowWidth - 1, WindowHeight - 1), 0x3399CCu);
}

TEST_F(StrovSwapChain, ANewWindowSizeRebuildsTheTextures) {
    createSwapChain(3);
    ASSERT_TRUE(resize());
    presentClear({0.0f, 0.0f, 1.0f, 1.0f});
    const VkSwapchainKHR first = vulkanSwapChain()->vk;

    resizeWindow(200, 90);
    EXPECT_TRUE(swapChain->needsResize());
    ASSERT_TRUE(resize());
    EXPECT_NE(vulkanSwapChain()->vk, first);
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWidth(), 200u);
    EXPECT_EQ(swapChain->getHeight(), 90u);
    for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
        const auto *texture = static_cast<const VulkanTexture *>(swapChain->getTexture(i));
        EXPECT_EQ(texture->desc.width, 200u);
        EXPECT_EQ(texture->desc.height, 90u);
        EXPECT_EQ(texture->textureLayout, RenderTextureLayout::UNKNOWN);
    }
    presentClear({1.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(windowPixel(199, 89), 0xFFFF00u);
}

TEST_F(StrovSwapChain, VsyncOffTakesEffectAtTheNextResize) {
    createSwapChain(2);
    ASSERT_TRUE(resize());
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    const bool immediate = vulkanSwapChain()->immediateSupported;

    swapChain->setVsyncEnabled(false);
    // Without IMMEDIATE the swap chain keeps FIFO and nothing needs doing.
    EXPECT_EQ(swapChain->needsResize(), immediate);
    ASSERT_TRUE(resize());
    EXPECT_EQ(swapChain->isVsyncEnabled(), !immediate);
    EXPECT_EQ(vulkanSwapChain()->createInfo.presentMode, immediate ? VK_PRESENT_MODE_IMMEDIATE_KHR : VK_PRESENT_MODE_FIFO_KHR);
    presentClear({0.0f, 0.0f, 0.0f, 1.0f});

    swapChain->setVsyncEnabled(true);
    EXPECT_EQ(swapChain->needsResize(), immediate);
    ASSERT_TRUE(resize());
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    presentClear({0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(StrovSwapChain, AWindowWithoutSizeLeavesItEmpty) {
    createSwapChain(2);
    ASSERT_TRUE(resize());
    // The surface can no longer tell a size once its window is gone.
    XDestroyWindow(display, window);
    XSync(display, False);
    window = 0;
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getWidth(), 0u);
    EXPECT_EQ(swapChain->getHeight(), 0u);
    // The zero size is stored: no resize is asked for until it changes.
    EXPECT_FALSE(swapChain->needsResize());
}
