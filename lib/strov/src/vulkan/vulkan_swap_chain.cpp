#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vulkan_objects.h"

// Of Xlib, vulkan_xlib.h names only three types: the display and window
// handles, which the window description carries opaquely, and a visual id.
// They are declared as Xlib declares them, so strov includes no window-system
// header and calls none of it.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long VisualID;
#include <vulkan/vulkan_xlib.h>

namespace strov {

namespace vktables {

uint32_t swapChainImageCount(uint32_t requested, uint32_t minImageCount, uint32_t maxImageCount) {
    const uint32_t count = std::max(requested, minImageCount);
    return maxImageCount == 0 ? count : std::min(count, std::max(minImageCount, maxImageCount));
}

VkExtent2D surfaceClientExtent(const VkSurfaceCapabilitiesKHR &capabilities) {
    if (capabilities.currentExtent.width == 0xFFFFFFFFu || capabilities.currentExtent.height == 0xFFFFFFFFu) {
        return {0, 0};
    }
    return capabilities.currentExtent;
}

VkExtent2D clampSwapChainExtent(VkExtent2D client, const VkSurfaceCapabilitiesKHR &capabilities) {
    auto clamp = [](uint32_t value, uint32_t lowest, uint32_t highest) {
        return value > highest ? highest : std::max(value, lowest);
    };
    return {clamp(client.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
            clamp(client.height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

VkPresentModeKHR requiredPresentMode(bool vsyncEnabled, bool immediateSupported) {
    return vsyncEnabled || !immediateSupported ? VK_PRESENT_MODE_FIFO_KHR : VK_PRESENT_MODE_IMMEDIATE_KHR;
}

uint64_t presentWaitId(uint64_t presentCount, uint32_t maxFrameLatency) {
    // A latency of 0 would name a present that has not been made yet.
    if (maxFrameLatency == 0 || presentCount < maxFrameLatency) {
        return 0;
    }
    return presentCount - (maxFrameLatency - 1);
}

uint32_t refreshRateFromCycle(uint64_t refreshDurationNanoseconds) {
    if (refreshDurationNanoseconds == 0) {
        return 0;
    }
    return uint32_t(std::lround(1000000000.0 / double(refreshDurationNanoseconds)));
}

} // namespace vktables

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDesc &desc) {
    return std::make_unique<VulkanSwapChain>(this, desc);
}

// Creation picks the surface, its format and its modes; the VkSwapchainKHR
// itself is made by the first resize, once the window has a size.
VulkanSwapChain::VulkanSwapChain(VulkanCommandQueue *commandQueue, const RenderSwapChainDesc &desc)
    : desc(desc), commandQueue(commandQueue) {
    const VkInstance instance = device()->renderInterface->instance;
    const VkPhysicalDevice physicalDevice = device()->physicalDevice;
    auto createXlibSurface =
        reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkf.vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    VkXlibSurfaceCreateInfoKHR surfaceInfo = {VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
    surfaceInfo.dpy = static_cast<Display *>(desc.window.display);
    surfaceInfo.window = Window(desc.window.window);
    VkResult res = createXlibSurface != nullptr ? createXlibSurface(instance, &surfaceInfo, nullptr, &surface)
                                                : VK_ERROR_EXTENSION_NOT_PRESENT;
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateXlibSurfaceKHR", res);
        surface = VK_NULL_HANDLE;
        return;
    }

    VkBool32 presentSupported = VK_FALSE;
    res = vkf.vkGetPhysicalDeviceSurfaceSupportKHR(physicalDevice, commandQueue->familyIndex, surface, &presentSupported);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkGetPhysicalDeviceSurfaceSupportKHR", res);
        return;
    }
    if (!presentSupported) {
        fprintf(stderr, "Command queue does not support present.\n");
        return;
    }

    VkSurfaceCapabilitiesKHR capabilities = {};
    vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities);
    if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) {
        pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    } else if (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) {
        pickedAlphaFlag = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    } else {
        fprintf(stderr, "No known supported alpha compositing mode\n");
        return;
    }
    this->desc.textureCount = vktables::swapChainImageCount(desc.textureCount, capabilities.minImageCount, capabilities.maxImageCount);
    // Colour attachment use is guaranteed; sampling and copies into the
    // images only where the surface allows them.
    imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                 (capabilities.supportedUsageFlags & (VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT));

    uint32_t formatCount = 0;
    vkf.vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    vkf.vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, formats.data());
    const VkFormat wanted = vktables::toVk(desc.format);
    auto format = std::find_if(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR &f) { return f.format == wanted; });
    if (format == formats.end()) {
        fprintf(stderr, "No compatible surface formats were found.\n");
        return;
    }
    pickedSurfaceFormat = *format;

    uint32_t modeCount = 0;
    vkf.vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &modeCount, nullptr);
    std::vector<VkPresentModeKHR> modes(modeCount);
    vkf.vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &modeCount, modes.data());
    immediateSupported = std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) != modes.end();
    mailboxSupported = std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end();

    setVsyncEnabled(true);
}

VulkanSwapChain::~VulkanSwapChain() {
    destroySwapchain();
    if (surface != VK_NULL_HANDLE) {
        vkf.vkDestroySurfaceKHR(device()->renderInterface->instance, surface, nullptr);
    }
}

VulkanDevice *VulkanSwapChain::device() const { return commandQueue->device; }

void VulkanSwapChain::destroySwapchain() {
    // The wrappers own only their image views; the images belong to the
    // swap chain.
    textures.clear();
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroySwapchainKHR(device()->vk, vk, nullptr);
        vk = VK_NULL_HANDLE;
    }
}

VkExtent2D VulkanSwapChain::clientExtent() const {
    VkSurfaceCapabilitiesKHR capabilities = {};
    const VkResult res = vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device()->physicalDevice, surface, &capabilities);
    if (res != VK_SUCCESS) {
        return {0, 0};
    }
    return vktables::surfaceClientExtent(capabilities);
}

bool VulkanSwapChain::resize() {
    // Creation stopped before a surface and a format were chosen: there is
    // nothing a swap chain could be made of.
    if (surface == VK_NULL_HANDLE || pickedSurfaceFormat.format == VK_FORMAT_UNDEFINED) {
        return false;
    }
    VkSurfaceCapabilitiesKHR capabilities = {};
    VkResult res = vkf.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device()->physicalDevice, surface, &capabilities);
    if (res != VK_SUCCESS) {
        // A surface that cannot be asked (its window is gone) has no size:
        // the swap chain counts as empty until it has one again.
        reportVulkanFailure("vkGetPhysicalDeviceSurfaceCapabilitiesKHR", res);
        width = 0;
        height = 0;
        return false;
    }
    const VkExtent2D client = vktables::surfaceClientExtent(capabilities);
    width = client.width;
    height = client.height;
    if (width == 0 || height == 0) {
        return false;
    }
    const VkExtent2D extent = vktables::clampSwapChainExtent(client, capabilities);
    width = extent.width;
    height = extent.height;

    createInfo = {VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    createInfo.surface = surface;
    createInfo.minImageCount = desc.textureCount;
    createInfo.imageFormat = pickedSurfaceFormat.format;
    createInfo.imageColorSpace = pickedSurfaceFormat.colorSpace;
    createInfo.imageExtent = extent;
    createInfo.imageArrayLayers = 1;
    createInfo.imageUsage = imageUsage;
    createInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    createInfo.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    createInfo.compositeAlpha = pickedAlphaFlag;
    createInfo.presentMode = requiredPresentMode;
    createInfo.clipped = VK_TRUE;
    createInfo.oldSwapchain = vk;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    res = vkf.vkCreateSwapchainKHR(device()->vk, &createInfo, nullptr, &created);
    if (res != VK_SUCCESS) {
        // The old swap chain and its views stay as they were.
        reportVulkanFailure("vkCreateSwapchainKHR", res);
        return false;
    }
    currentPresentMode = requiredPresentMode;
    // Only now that the new swap chain exists do the old images and their
    // views go.
    destroySwapchain();
    vk = created;

    uint32_t imageCount = 0;
    vkf.vkGetSwapchainImagesKHR(device()->vk, vk, &imageCount, nullptr);
    if (imageCount < desc.textureCount) {
        destroySwapchain();
        fprintf(stderr, "Image count differs from the texture count.\n");
        return false;
    }
    desc.textureCount = imageCount;
    std::vector<VkImage> images(imageCount);
    res = vkf.vkGetSwapchainImagesKHR(device()->vk, vk, &imageCount, images.data());
    if (res != VK_SUCCESS) {
        destroySwapchain();
        reportVulkanFailure("vkGetSwapchainImagesKHR", res);
        return false;
    }

    textures.resize(imageCount);
    for (uint32_t i = 0; i < imageCount; i++) {
        auto texture = std::make_unique<VulkanTexture>();
        texture->device = device();
        texture->vk = images[i];
        texture->imageFormat = pickedSurfaceFormat.format;
        texture->desc = RenderTextureDesc::Texture2D(width, height, 1, desc.format, RenderTextureFlag::RENDER_TARGET);
        texture->imageSubresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        texture->textureLayout = RenderTextureLayout::UNKNOWN;
        texture->ownership = false;
        // The acquire semaphore is waited on at colour output, so the first
        // layout change must wait for that stage too, not run at the top of
        // the pipe before the image is free.
        texture->barrierStages = RenderBarrierStage::GRAPHICS;
        texture->createImageView(pickedSurfaceFormat.format);
        textures[i] = std::move(texture);
    }
    return true;
}

bool VulkanSwapChain::needsResize() const {
    if (vk == VK_NULL_HANDLE) {
        return true;
    }
    const VkExtent2D client = clientExtent();
    if (client.width != width || client.height != height) {
        return true;
    }
    return requiredPresentMode != currentPresentMode;
}

void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
    requiredPresentMode = vktables::requiredPresentMode(vsyncEnabled, immediateSupported);
}

bool VulkanSwapChain::isVsyncEnabled() const {
    return currentPresentMode == VK_PRESENT_MODE_FIFO_KHR || currentPresentMode == VK_PRESENT_MODE_MAILBOX_KHR;
}

bool VulkanSwapChain::isEmpty() const { return vk == VK_NULL_HANDLE || width == 0 || height == 0; }

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) {
    if (vk == VK_NULL_HANDLE) {
        return false;
    }
    const VkSemaphore semaphore = static_cast<VulkanCommandSemaphore *>(signalSemaphore)->vk;
    const VkResult res = vkf.vkAcquireNextImageKHR(device()->vk, vk, UINT64_MAX, semaphore, VK_NULL_HANDLE, textureIndex);
    return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

bool VulkanSwapChain::present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) {
    if (vk == VK_NULL_HANDLE) {
        return false;
    }
    thread_local std::vector<VkSemaphore> semaphores;
    semaphores.clear();
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        semaphores.push_back(static_cast<VulkanCommandSemaphore *>(waitSemaphores[i])->vk);
    }
    VkPresentInfoKHR info = {VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = uint32_t(semaphores.size());
    info.pWaitSemaphores = semaphores.empty() ? nullptr : semaphores.data();
    info.swapchainCount = 1;
    info.pSwapchains = &vk;
    info.pImageIndices = &textureIndex;
    // A present id on a device without the feature is invalid: the request
    // for present wait counts only where the device can honour it.
    VkPresentIdKHR presentId = {VK_STRUCTURE_TYPE_PRESENT_ID_KHR};
    if (desc.enablePresentWait && device()->capabilities.presentWait) {
        presentCount++;
        presentId.swapchainCount = 1;
        presentId.pPresentIds = &presentCount;
        info.pNext = &presentId;
    }
    VkResult res;
    {
        std::lock_guard lock(*commandQueue->queue->mutex);
        res = vkf.vkQueuePresentKHR(commandQueue->queue->vk, &info);
    }
    return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

void VulkanSwapChain::wait() {
    if (vk == VK_NULL_HANDLE || !desc.enablePresentWait || !device()->capabilities.presentWait) {
        return;
    }
    const uint64_t id = vktables::presentWaitId(presentCount, desc.maxFrameLatency);
    if (id != 0) {
        // A bounded wait: a display that stops reporting must not stall
        // the present thread.
        vkf.vkWaitForPresentKHR(device()->vk, vk, id, 100000000);
    }
}

uint32_t VulkanSwapChain::getRefreshRate() const {
    if (vk == VK_NULL_HANDLE || !device()->capabilities.displayTiming) {
        return 0;
    }
    VkRefreshCycleDurationGOOGLE duration = {};
    const VkResult res = vkf.vkGetRefreshCycleDurationGOOGLE(device()->vk, vk, &duration);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkGetRefreshCycleDurationGOOGLE", res);
        return 0;
    }
    return vktables::refreshRateFromCycle(duration.refreshDuration);
}

} // namespace strov
