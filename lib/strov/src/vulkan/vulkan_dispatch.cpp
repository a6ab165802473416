/*
 * Fills the tables of Vulkan function pointers in three stages: global functions from the loader
 * library, then instance functions, then those of one device. Each stage uses a lookup function
 * that the one before it supplied, so the order cannot change.
 */
#include "vulkan_dispatch.h"

#include <mutex>
#include <string>

#include "hostos/library.h"

namespace strov {

VulkanDispatch vkf;

bool loadVulkanLoader() {
    static std::once_flag once;
    static void *library = nullptr;
    // Runs once per process, even with several threads; a failed first attempt is not repeated,
    // and later calls return the same answer.
    std::call_once(once, [] {
        // The caller reports that there is no Vulkan; the loader's reason is
        // not part of that message.
        std::string error;
        library = hostos::open_system_library("libvulkan.so.1", error);
        if (library == nullptr) {
            return;
        }
        vkf.vkGetInstanceProcAddr =
            reinterpret_cast<PFN_vkGetInstanceProcAddr>(hostos::library_symbol(library, "vkGetInstanceProcAddr"));
        if (vkf.vkGetInstanceProcAddr == nullptr) {
            return;
        }
#define STROV_VK_LOAD_GLOBAL(name) vkf.name = reinterpret_cast<PFN_##name>(vkf.vkGetInstanceProcAddr(VK_NULL_HANDLE, #name));
        STROV_VK_GLOBAL_FUNCTIONS(STROV_VK_LOAD_GLOBAL)
#undef STROV_VK_LOAD_GLOBAL
    });
    return vkf.vkGetInstanceProcAddr != nullptr && vkf.vkCreateInstance != nullptr;
}

void loadVulkanInstanceFunctions(VkInstance instance) {
#define STROV_VK_LOAD(name) vkf.name = reinterpret_cast<PFN_##name>(vkf.vkGetInstanceProcAddr(instance, #name));
    STROV_VK_INSTANCE_FUNCTIONS(STROV_VK_LOAD)
    STROV_VK_DEVICE_FUNCTIONS(STROV_VK_LOAD)
#undef STROV_VK_LOAD
}

void loadVulkanDeviceFunctions(VkDevice device, VulkanDeviceDispatch &table) {
// Needs vkGetDeviceProcAddr, which loadVulkanInstanceFunctions fills in.
#define STROV_VK_LOAD(name) table.name = reinterpret_cast<PFN_##name>(vkf.vkGetDeviceProcAddr(device, #name));
    STROV_VK_DEVICE_FUNCTIONS(STROV_VK_LOAD)
#undef STROV_VK_LOAD
}

} // namespace strov
