#include "vulkan_dispatch.h"

#include <dlfcn.h>

#include <mutex>

namespace strov {

VulkanDispatch vkf;

bool loadVulkanLoader() {
    static std::once_flag once;
    static void *library = nullptr;
    std::call_once(once, [] {
        library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return;
        }
        vkf.vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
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
#define STROV_VK_LOAD(name) table.name = reinterpret_cast<PFN_##name>(vkf.vkGetDeviceProcAddr(device, #name));
    STROV_VK_DEVICE_FUNCTIONS(STROV_VK_LOAD)
#undef STROV_VK_LOAD
}

} // namespace strov
