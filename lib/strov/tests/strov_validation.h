// The Khronos validation layer for device tests: every message is printed and
// every error is kept, so a test can fail on any of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "aesk_testing/host_guards.h"
#include "hostos/library.h"
#include "strov/render_interface.h"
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

// Lavapipe keeps a few allocations for the life of the process, reached from
// its own globals, and the loader unloads the driver when the instance goes.
// At exit the leak checker then finds those blocks unreferenced and reports
// them from "<unknown module>", which no suppression can single out. Kept
// loaded here, the driver stays mapped until the process ends, its globals
// still reach the blocks, and nothing is reported.
inline void keepDriverLoadedForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool kept = [] {
        std::string error;
        return hostos::keep_system_library_loaded("libvulkan_lvp.so", error);
    }();
    (void)kept;
#endif
}

// Call before the Vulkan interface is made.
inline void startValidation() {
    keepDriverLoadedForLeakReports();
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

// A test on the first Vulkan device with the validation layer on: any error
// it reports, up to the interface's end, fails the test.
class ValidatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AESK_NEEDS_VULKAN_DEVICE();
        startValidation();
        renderInterface = createInterface(Api::Vulkan);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        device.reset();
        renderInterface.reset();
        expectNoValidationErrors();
    }

    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
};

} // namespace strov::test
