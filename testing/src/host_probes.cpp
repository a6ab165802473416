#include "aesk_testing/host_probes.h"

#define VK_NO_PROTOTYPES
#include <sys/stat.h>
#include <unistd.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <optional>

#include "hostos/environment.h"
#include "hostos/library.h"

namespace aesk_testing {

std::string display_missing() {
    const std::optional<std::string> variable = hostos::environment_value("DISPLAY");
    if (!variable || variable->empty()) {
        return "DISPLAY is not set";
    }
    const char* display = variable->c_str();
    // A local display ":N" (or ":N.S") is the server's socket N; other forms
    // name a server elsewhere, which only a connection could check.
    if (display[0] != ':') {
        return {};
    }
    const std::string number(display + 1, std::strcspn(display + 1, "."));
    const std::string socket = "/tmp/.X11-unix/X" + number;
    struct stat info;
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        return std::string("no X server at DISPLAY=") + display + " (" + socket + " is missing)";
    }
    return {};
}

namespace {

std::string probe_vulkan_device() {
    // Never closed, and its instance never destroyed: unloading the driver
    // in the middle of a test would take its own allocations with it, out of
    // the leak checker's sight.
    std::string error;
    void* loader = hostos::open_system_library("libvulkan.so.1", error);
    if (loader == nullptr) {
        return "libvulkan.so.1 does not load";
    }
    auto get_instance_proc =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(hostos::library_symbol(loader, "vkGetInstanceProcAddr"));
    if (get_instance_proc == nullptr) {
        return "libvulkan.so.1 has no vkGetInstanceProcAddr";
    }
    auto create_instance = reinterpret_cast<PFN_vkCreateInstance>(get_instance_proc(nullptr, "vkCreateInstance"));
    VkApplicationInfo application = {};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    static VkInstance instance = VK_NULL_HANDLE;
    if (create_instance == nullptr || create_instance(&info, nullptr, &instance) != VK_SUCCESS) {
        return "no Vulkan instance could be made";
    }
    auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
        get_instance_proc(instance, "vkEnumeratePhysicalDevices"));
    std::uint32_t count = 0;
    if (enumerate == nullptr || enumerate(instance, &count, nullptr) != VK_SUCCESS || count == 0) {
        return "the Vulkan loader finds no device";
    }
    return {};
}

}  // namespace

std::string vulkan_device_missing() {
    static const std::string why = probe_vulkan_device();
    return why;
}

std::string program_missing(const std::string& program) {
    const std::string dirs = hostos::environment_value("PATH").value_or("");
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return {};
        }
        start = end + 1;
    }
    return program + " is not on PATH";
}

bool switch_on(hostos::VariableName name) {
    const std::optional<std::string> value = hostos::environment_value(name);
    return value && !value->empty() && *value != "0";
}

}  // namespace aesk_testing
