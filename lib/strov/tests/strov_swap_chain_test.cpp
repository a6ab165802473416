// Swap chains on the real device (lavapipe) in a real X11 window (Xvfb under
// test.sh), with the validation layer on. What reaches the window is read
// back from the X server.
#include <gtest/gtest.h>

#include "aesk_testing/host_guards.h"
#include "hostos/environment.h"
#include "strov_present_frames.h"
#include "strov_validation.h"
#include "vulkan/vulkan_objects.h"
#include "strov_x11_window.h"

using namespace strov;

namespace {

// Drives a swap chain through its life on a live window: created without images, given them by the
// first resize, presented to, rebuilt after a change of size or vsync, and emptied once the window
// is gone. The fixture opens the window and builds interface, device, queue and frame helper in
// SetUp, but leaves the swap chain to the test, which calls createSwapChain and then resize before
// it presents. Colours go out through presentClear and are read back with windowPixel.
constexpr uint32_t WindowWidth = 160;
constexpr uint32_t WindowHeight = 120;

} // namespace

class StrovSwapChain : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_DISPLAY();
        AESK_NEEDS_VULKAN_DEVICE();
        x11 = std::make_unique<fixtures::X11Window>(WindowWidth, WindowHeight);
        ASSERT_NE(x11->display, nullptr) << "no X server at " << hostos::environment_value("DISPLAY").value_or("");
        display = x11->display;
        window = x11->window;

        test::startValidation();
        renderInterface = createInterface(Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        frames = std::make_unique<fixtures::PresentFrames>(device.get(), queue.get());
    }

    void TearDown() override {
        // gtest runs TearDown even when SetUp stopped early. Without a window none of the later
        // objects were created, so there is nothing to release.
        if (x11 == nullptr || x11->display == nullptr) {
            return;
        }
        // The GPU has to finish before anything it may still use is destroyed. The resets then go
        // from the dependents to what they were made from, with the window last because the
        // surface was created on it.
        waitIdle();
        frames.reset();
        swapChain.reset();
        queue.reset();
        device.reset();
        renderInterface.reset();
        x11.reset();
        // Comes after the last release, so that errors raised while destroying objects count too.
        test::expectNoValidationErrors();
    }

    void waitIdle() {
        // The device is still null when SetUp failed after opening the window, and TearDown calls
        // this in that case as well.
        if (device != nullptr) {
            vkf.vkDeviceWaitIdle(static_cast<VulkanDevice *>(device.get())->vk);
        }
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

    // Needs createSwapChain first, since the surface belongs to the swap chain.
    VkSurfaceCapabilitiesKHR surfaceCapabilities() {
        VkSurfaceCapabilitiesKHR capabilities = {};
        vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(static_cast<VulkanDevice *>(device.get())->physicalDevice,
                                                      vulkanSwapChain()->surface, &capabilities);
        return capabilities;
    }

    bool resize() {
        // The frame helper gets waitIdle as a callback because images of the old swap chain may
        // still be in use by the GPU when they are replaced.
        return frames->resize(swapChain.get(), [this] { waitIdle(); });
    }

    void presentClear(RenderColor color) {
        ASSERT_TRUE(frames->clearAndPresent(swapChain.get(), color));
        // A framebuffer left over from before a resize would still have the old size and fail
        // here.
        EXPECT_EQ(frames->framebuffer->getWidth(), swapChain->getWidth());
        EXPECT_EQ(frames->framebuffer->getHeight(), swapChain->getHeight());
    }

    unsigned long windowPixel(int x, int y) {
        bool ok = false;
        const unsigned long pixel = x11->pixel(x, y, ok);
        EXPECT_TRUE(ok) << "XGetImage failed";
        return pixel;
    }

    // Owners are declared before what is built on them, so implicit destruction, which runs from
    // the last member up, also drops the swap chain before queue, device and window.
    std::unique_ptr<fixtures::X11Window> x11;
    void *display = nullptr;
    unsigned long window = 0;
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<fixtures::PresentFrames> frames;
    std::unique_ptr<RenderSwapChain> swapChain;
};

TEST_F(StrovSwapChain, NothingToPresentBeforeTheFirstResize) {
    createSwapChain(2);
    EXPECT_EQ(vulkanSwapChain()->vk, VK_NULL_HANDLE);
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getTexture(0), nullptr);
    uint32_t index = 0;
    EXPECT_FALSE(swapChain->acquireTexture(frames->acquired.get(), &index));
    EXPECT_EQ(swapChain->getWindow().window, window);
    EXPECT_EQ(swapChain->getWindow().display, display);
}

TEST_F(StrovSwapChain, PresentedColourReachesTheWindow) {
    createSwapChain(2);
    ASSERT_TRUE(resize());
    const VkSurfaceCapabilitiesKHR capabilities = surfaceCapabilities();
    // The driver's minimum may lie above the two requested, and Vulkan may create more images than
    // asked for, hence no exact count.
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
        // Vulkan destroys presentable images together with their swap chain, so the texture must
        // not own the image, although it has a view of it.
        EXPECT_FALSE(texture->ownership);
    }

    // The last colour has three different components that are whole bytes: 0.2, 0.6 and 0.8 times
    // 255 are 51, 153 and 204, or 0x33, 0x99 and 0xCC. Swapped channels would show, and rounding
    // plays no part.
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

    x11->resize(200, 90);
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
        // New images have undefined contents, so a layout carried over from the old textures would
        // be wrong.
        EXPECT_EQ(texture->textureLayout, RenderTextureLayout::UNKNOWN);
    }
    presentClear({1.0f, 1.0f, 0.0f, 1.0f});
    // The last pixel of the 200 by 90 window lies to the right of the old 160 pixel width, so the
    // new size must have reached the server.
    EXPECT_EQ(windowPixel(199, 89), 0xFFFF00u);
}

TEST_F(StrovSwapChain, VsyncOffTakesEffectAtTheNextResize) {
    createSwapChain(2);
    ASSERT_TRUE(resize());
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    // Support differs between devices, so the expectations below follow this flag instead of
    // assuming a mode.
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
    x11->destroyWindow();
    EXPECT_TRUE(swapChain->needsResize());
    // Returns false because no images can be made for a zero size, yet still replaces the stored
    // 160 by 120.
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getWidth(), 0u);
    EXPECT_EQ(swapChain->getHeight(), 0u);
    // The zero size is stored: no resize is asked for until it changes.
    EXPECT_FALSE(swapChain->needsResize());
}
