// The Khronos validation layer for device tests: every message is printed and
// every error is kept, so a test can fail on any of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "vulkan/vulkan_objects.h"

namespace strov::test {

inline std::mutex validationMutex;
inline std::vector<std::string> validationErrors;

inline VKAPI_ATTR VkBool32 VKAPI_CALL onValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                          VkDebugUtilsMessageTypeFlagsEXT,
                                                          const VkDebugUtilsMessengerCallbackDataEXT *data, void *) {
    fprintf(stderr, "[validation] %s\n", data->pMessage);
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        std::lock_guard lock(validationMutex);
        validationErrors.emplace_back(data->pMessage);
    }
    return VK_FALSE;
}

// Call before CreateVulkanInterface.
inline void startValidation() {
    {
        std::lock_guard lock(validationMutex);
        validationErrors.clear();
    }
    setVulkanValidationHook({onValidationMessage, nullptr});
}

// Call after the interface is gone, so its last messages count too.
inline void expectNoValidationErrors() {
    std::lock_guard lock(validationMutex);
    EXPECT_TRUE(validationErrors.empty()) << validationErrors.size() << " validation errors, first: " << validationErrors.front();
}

} // namespace strov::test
