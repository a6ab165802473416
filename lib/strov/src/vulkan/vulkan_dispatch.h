// The process-wide table of Vulkan entry points. Nothing links against the
// loader: it is opened at run time and every entry point comes through
// vkGetInstanceProcAddr, so device calls through this table go through the
// loader's dispatch; each device also keeps its own table (below).
#pragma once

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
// The portability-subset structures live among the provisional extensions.
#define VK_ENABLE_BETA_EXTENSIONS
#include <vulkan/vulkan.h>

#define STROV_VK_GLOBAL_FUNCTIONS(X) \
    X(vkCreateInstance)              \
    X(vkEnumerateInstanceExtensionProperties) \
    X(vkEnumerateInstanceLayerProperties) \
    X(vkEnumerateInstanceVersion)

#define STROV_VK_INSTANCE_FUNCTIONS(X)               \
    X(vkDestroyInstance)                             \
    X(vkEnumeratePhysicalDevices)                    \
    X(vkGetPhysicalDeviceProperties)                 \
    X(vkGetPhysicalDeviceProperties2)                \
    X(vkGetPhysicalDeviceFeatures2)                  \
    X(vkGetPhysicalDeviceQueueFamilyProperties)      \
    X(vkGetPhysicalDeviceMemoryProperties)           \
    X(vkEnumerateDeviceExtensionProperties)          \
    X(vkCreateDevice)                                \
    X(vkGetDeviceProcAddr)                           \
    X(vkCreateDebugUtilsMessengerEXT)                \
    X(vkDestroyDebugUtilsMessengerEXT)               \
    X(vkDestroySurfaceKHR)                           \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)          \
    X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR)     \
    X(vkGetPhysicalDeviceSurfaceFormatsKHR)          \
    X(vkGetPhysicalDeviceSurfacePresentModesKHR)

#define STROV_VK_DEVICE_FUNCTIONS(X)        \
    X(vkDestroyDevice)                      \
    X(vkGetDeviceQueue)                     \
    X(vkDeviceWaitIdle)                     \
    X(vkAllocateMemory)                     \
    X(vkFreeMemory)                         \
    X(vkMapMemory)                          \
    X(vkUnmapMemory)                        \
    X(vkFlushMappedMemoryRanges)            \
    X(vkInvalidateMappedMemoryRanges)       \
    X(vkCreateBuffer)                       \
    X(vkDestroyBuffer)                      \
    X(vkGetBufferMemoryRequirements)        \
    X(vkBindBufferMemory)                   \
    X(vkGetBufferDeviceAddress)             \
    X(vkCreateBufferView)                   \
    X(vkDestroyBufferView)                  \
    X(vkCreateImage)                        \
    X(vkDestroyImage)                       \
    X(vkGetImageMemoryRequirements)         \
    X(vkBindImageMemory)                    \
    X(vkCreateImageView)                    \
    X(vkDestroyImageView)                   \
    X(vkCreateSampler)                      \
    X(vkDestroySampler)                     \
    X(vkCreateQueryPool)                    \
    X(vkDestroyQueryPool)                   \
    X(vkGetQueryPoolResults)                \
    X(vkCreateDescriptorSetLayout)          \
    X(vkDestroyDescriptorSetLayout)         \
    X(vkCreateDescriptorPool)               \
    X(vkDestroyDescriptorPool)              \
    X(vkAllocateDescriptorSets)             \
    X(vkUpdateDescriptorSets)               \
    X(vkCreateShaderModule)                 \
    X(vkDestroyShaderModule)                \
    X(vkCreatePipelineLayout)               \
    X(vkDestroyPipelineLayout)              \
    X(vkCreateComputePipelines)             \
    X(vkCreateGraphicsPipelines)            \
    X(vkDestroyPipeline)                    \
    X(vkCreateRenderPass)                   \
    X(vkDestroyRenderPass)                  \
    X(vkCreateFramebuffer)                  \
    X(vkDestroyFramebuffer)                 \
    X(vkCreateFence)                        \
    X(vkDestroyFence)                       \
    X(vkWaitForFences)                      \
    X(vkResetFences)                        \
    X(vkCreateSemaphore)                    \
    X(vkDestroySemaphore)                   \
    X(vkQueueSubmit)                        \
    X(vkCreateCommandPool)                  \
    X(vkDestroyCommandPool)                 \
    X(vkAllocateCommandBuffers)             \
    X(vkFreeCommandBuffers)                 \
    X(vkResetCommandBuffer)                 \
    X(vkBeginCommandBuffer)                 \
    X(vkEndCommandBuffer)                   \
    X(vkCmdBeginRenderPass)                 \
    X(vkCmdEndRenderPass)                   \
    X(vkCmdPipelineBarrier)                 \
    X(vkCmdDraw)                            \
    X(vkCmdDrawIndexed)                     \
    X(vkCmdDispatch)                        \
    X(vkCmdBindPipeline)                    \
    X(vkCmdPushConstants)                   \
    X(vkCmdBindDescriptorSets)              \
    X(vkCmdBindIndexBuffer)                 \
    X(vkCmdBindVertexBuffers)               \
    X(vkCmdSetViewport)                     \
    X(vkCmdSetScissor)                      \
    X(vkCmdSetDepthBias)                    \
    X(vkCmdClearAttachments)                \
    X(vkCmdCopyBuffer)                      \
    X(vkCmdCopyBufferToImage)               \
    X(vkCmdCopyImage)                       \
    X(vkCmdCopyImageToBuffer)               \
    X(vkCmdResolveImage)                    \
    X(vkCmdResetQueryPool)                  \
    X(vkCmdWriteTimestamp)                  \
    X(vkCreateSwapchainKHR)                 \
    X(vkDestroySwapchainKHR)                \
    X(vkGetSwapchainImagesKHR)              \
    X(vkAcquireNextImageKHR)                \
    X(vkQueuePresentKHR)                    \
    X(vkWaitForPresentKHR)                  \
    X(vkGetRefreshCycleDurationGOOGLE)      \
    X(vkCreateAccelerationStructureKHR)     \
    X(vkDestroyAccelerationStructureKHR)    \
    X(vkGetAccelerationStructureBuildSizesKHR) \
    X(vkCmdBuildAccelerationStructuresKHR)  \
    X(vkCreateRayTracingPipelinesKHR)       \
    X(vkGetRayTracingShaderGroupHandlesKHR) \
    X(vkCmdTraceRaysKHR)

namespace strov {

struct VulkanDispatch {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
#define STROV_VK_DECLARE(name) PFN_##name name = nullptr;
    STROV_VK_GLOBAL_FUNCTIONS(STROV_VK_DECLARE)
    STROV_VK_INSTANCE_FUNCTIONS(STROV_VK_DECLARE)
    STROV_VK_DEVICE_FUNCTIONS(STROV_VK_DECLARE)
#undef STROV_VK_DECLARE
};

// The one table of the process.
extern VulkanDispatch vkf;

// A device's own entry points, straight from its driver (and the layers
// enabled on it) through vkGetDeviceProcAddr: the hot paths, command
// recording above all, call these and skip the loader's trampoline. An
// entry the device does not offer stays null.
struct VulkanDeviceDispatch {
#define STROV_VK_DECLARE(name) PFN_##name name = nullptr;
    STROV_VK_DEVICE_FUNCTIONS(STROV_VK_DECLARE)
#undef STROV_VK_DECLARE
};

// Opens the loader library (once) and fills the global entry points.
// Returns false when the library or vkGetInstanceProcAddr is missing.
bool loadVulkanLoader();

// Fills the instance- and device-level entry points from `instance`.
void loadVulkanInstanceFunctions(VkInstance instance);

// Fills `table` with `device`'s own entry points.
void loadVulkanDeviceFunctions(VkDevice device, VulkanDeviceDispatch &table);

} // namespace strov
