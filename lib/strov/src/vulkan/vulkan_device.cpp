/*
 * Opens Vulkan for the renderer: it creates the instance, picks a GPU, creates the logical device
 * with the optional features that GPU reports, and hands out the wrapper objects built on it.
 * Constructors return early on failure and leave their handle null; the factory functions test
 * that handle and turn it into a null pointer. The order is fixed: the loader table is filled
 * first, then the instance, its functions, the device and the device's own table. The interface
 * must outlive the devices made from it, since each device keeps a plain pointer back to it.
 */
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "back_ends.h"
#include "hostos/library.h"
#include "vulkan_objects.h"

namespace strov {

namespace {

// Without any one of these names the instance is not created. The strings live as long as the
// process, so the constructor can hand their c_str pointers to Vulkan.
const std::unordered_set<std::string> RequiredInstanceExtensions = {
    VK_KHR_SURFACE_EXTENSION_NAME,
    "VK_KHR_xlib_surface",
};

const std::unordered_set<std::string> OptionalInstanceExtensions = {
    "VK_KHR_xcb_surface",
};

const std::unordered_set<std::string> RequiredDeviceExtensions = {
    VK_KHR_SWAPCHAIN_EXTENSION_NAME,
};

// Each name found on the chosen GPU is enabled at device creation. An absent one only leaves its
// capability off, so code that uses such an extension has to check the matching capability first.
const std::unordered_set<std::string> OptionalDeviceExtensions = {
    VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME,
    VK_EXT_SCALAR_BLOCK_LAYOUT_EXTENSION_NAME,
    VK_EXT_ROBUSTNESS_2_EXTENSION_NAME,
    VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME,
    VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME,
    VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME,
    VK_KHR_RAY_TRACING_PIPELINE_EXTENSION_NAME,
    VK_KHR_PIPELINE_LIBRARY_EXTENSION_NAME,
    VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME,
    VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME,
    VK_EXT_LOAD_STORE_OP_NONE_EXTENSION_NAME,
    VK_KHR_PRESENT_ID_EXTENSION_NAME,
    VK_KHR_PRESENT_WAIT_EXTENSION_NAME,
    VK_GOOGLE_DISPLAY_TIMING_EXTENSION_NAME,
    "VK_KHR_portability_subset",
    // Without it 8-bit index buffers would have no valid index type.
    VK_EXT_INDEX_TYPE_UINT8_EXTENSION_NAME,
};

// Shared by the whole process and read only while a VulkanInterface is being constructed. A null
// callback keeps validation off.
VulkanValidationHook validationHook;

} // namespace

// The cast prints the two's complement form of negative codes: VK_ERROR_INITIALIZATION_FAILED,
// which is -3, appears as 0xFFFFFFFD.
void reportVulkanFailure(const char *call, VkResult result) {
    fprintf(stderr, "%s failed with error code 0x%X.\n", call, uint32_t(result));
}

// Takes effect for interfaces created afterwards; an instance that already exists keeps the
// messenger it was made with.
void setVulkanValidationHook(const VulkanValidationHook &hook) { validationHook = hook; }

namespace {

// An object whose Vulkan handle could not be made is no object: callers get
// null and can say what failed, instead of binding an empty wrapper later.
template <typename T> std::unique_ptr<T> madeOrNull(std::unique_ptr<T> object) {
    // Returning null here destroys the wrapper, so the destructor of a type passed through this
    // helper runs with a null handle and must cope with that.
    if (object->vk == VK_NULL_HANDLE) {
        return nullptr;
    }
    return object;
}

} // namespace

// VulkanInterface

VulkanInterface::VulkanInterface() {
    // Every call below goes through the vkf table, whose pointers are null until the loader has
    // been opened.
    if (!loadVulkanLoader()) {
        reportVulkanFailure("volkInitialize", VK_ERROR_INITIALIZATION_FAILED);
        return;
    }

    appInfo = {VK_STRUCTURE_TYPE_APPLICATION_INFO};
    appInfo.pApplicationName = "strov";
    appInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    appInfo.pEngineName = "strov";
    appInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    // Version 1.2 makes vkGetPhysicalDeviceFeatures2 and vkGetPhysicalDeviceProperties2, used by
    // the device constructor, core functions, so no instance extension has to be enabled for them.
    appInfo.apiVersion = VK_MAKE_VERSION(1, 2, 0);

    // Vulkan lists are read with two calls: the first, with a null array, returns the count, the
    // second fills an array of that size. The same pattern recurs below for layers, GPUs, device
    // extensions and queue families.
    uint32_t extensionCount = 0;
    vkf.vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    vkf.vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, available.data());

    // Starts as a copy of the required set and loses each name the loader reports, so whatever
    // remains after the loop is exactly what is absent.
    std::unordered_set<std::string> missing = RequiredInstanceExtensions;
    std::vector<const char *> enabled;
    for (const std::string &name : RequiredInstanceExtensions) {
        enabled.push_back(name.c_str());
    }
    bool debugUtils = false;
    for (const VkExtensionProperties &extension : available) {
        missing.erase(extension.extensionName);
        auto optional = OptionalInstanceExtensions.find(extension.extensionName);
        if (optional != OptionalInstanceExtensions.end()) {
            // Pushes the pointer from the static set, which outlasts the local array of reported
            // extensions.
            enabled.push_back(optional->c_str());
        }
        // Only noted here. The extension is enabled further down, and only if validation is really
        // going to run.
        debugUtils |= strcmp(extension.extensionName, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) == 0;
    }
    if (!missing.empty()) {
        for (const std::string &name : missing) {
            fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
        }
        fprintf(stderr, "Unable to create instance. Required extensions are missing.\n");
        return;
    }

    bool validationLayerPresent = false;
    // The layer list is queried only when a hook is set, so a normal start skips this work.
    if (validationHook.callback != nullptr) {
        uint32_t layerCount = 0;
        vkf.vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layers(layerCount);
        vkf.vkEnumerateInstanceLayerProperties(&layerCount, layers.data());
        for (const VkLayerProperties &layer : layers) {
            validationLayerPresent |= strcmp(layer.layerName, "VK_LAYER_KHRONOS_validation") == 0;
        }
    }
    // All three conditions must hold. If the layer or the debug extension is absent, the instance
    // is still created, just without validation messages.
    const bool validation = validationHook.callback != nullptr && debugUtils && validationLayerPresent;
    const char *validationLayer = "VK_LAYER_KHRONOS_validation";
    // Declared outside the validation branch because it is used twice: chained into the instance
    // creation and again for the lasting messenger, so it must stay alive for both calls.
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo = {VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = validationHook.callback;
    messengerInfo.pUserData = validationHook.userData;
    if (validation) {
        enabled.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }

    VkInstanceCreateInfo createInfo = {VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    createInfo.pApplicationInfo = &appInfo;
    createInfo.enabledExtensionCount = uint32_t(enabled.size());
    createInfo.ppEnabledExtensionNames = enabled.data();
    if (validation) {
        // A messenger needs an existing instance, so on its own it would miss messages from
        // vkCreateInstance and vkDestroyInstance. Chaining the same description here covers those
        // two calls.
        createInfo.pNext = &messengerInfo;
        createInfo.enabledLayerCount = 1;
        createInfo.ppEnabledLayerNames = &validationLayer;
    }
    const VkResult res = vkf.vkCreateInstance(&createInfo, nullptr, &instance);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateInstance", res);
        // The null handle is what createVulkanInterface tests and what keeps the destructor from
        // destroying an instance that was never made.
        instance = VK_NULL_HANDLE;
        return;
    }

    // Must follow vkCreateInstance, because these entry points are looked up with the instance
    // handle. The messenger and GPU calls below already depend on them.
    loadVulkanInstanceFunctions(instance);
    capabilities.shaderFormat = RenderShaderFormat::SPIRV;
    if (validation) {
        vkf.vkCreateDebugUtilsMessengerEXT(instance, &messengerInfo, nullptr, &debugMessenger);
    }

    uint32_t deviceCount = 0;
    vkf.vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
    std::vector<VkPhysicalDevice> physicalDevices(deviceCount);
    vkf.vkEnumeratePhysicalDevices(instance, &deviceCount, physicalDevices.data());
    for (VkPhysicalDevice physicalDevice : physicalDevices) {
        VkPhysicalDeviceProperties properties;
        vkf.vkGetPhysicalDeviceProperties(physicalDevice, &properties);
        // Accepts the type values from 0 (other) to 4 (CPU) and leaves out the name of a GPU that
        // reports anything higher. This list only offers names; the device constructor makes its
        // own choice from a fresh enumeration.
        if (uint32_t(properties.deviceType) <= VK_PHYSICAL_DEVICE_TYPE_CPU) {
            deviceNames.emplace_back(properties.deviceName);
        }
    }
}

VulkanInterface::~VulkanInterface() {
    // The messenger is a child of the instance and has to go before it.
    if (debugMessenger != VK_NULL_HANDLE) {
        vkf.vkDestroyDebugUtilsMessengerEXT(instance, debugMessenger, nullptr);
    }
    // After a failed start the handle is null and vkDestroyInstance may never have been loaded, so
    // this check also avoids a call through a null pointer.
    if (instance != VK_NULL_HANDLE) {
        vkf.vkDestroyInstance(instance, nullptr);
    }
}

// The constructor cannot return an error, so a null device handle is the sign that one of its
// steps gave up. The reason has been printed by then. The name is a preference that is passed on
// to the GPU choice.
std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string &preferredDeviceName) {
    auto device = std::make_unique<VulkanDevice>(this, preferredDeviceName);
    if (device->vk == VK_NULL_HANDLE) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderInterface> createVulkanInterface() {
    auto renderInterface = std::make_unique<VulkanInterface>();
    if (renderInterface->instance == VK_NULL_HANDLE) {
        return nullptr;
    }
    return renderInterface;
}

// VulkanDevice

VulkanDevice::VulkanDevice(VulkanInterface *renderInterface, const std::string &preferredDeviceName)
    : renderInterface(renderInterface) {
    uint32_t deviceCount = 0;
    vkf.vkEnumeratePhysicalDevices(renderInterface->instance, &deviceCount, nullptr);
    if (deviceCount == 0) {
        fprintf(stderr, "Unable to find devices that support Vulkan.\n");
        return;
    }
    std::vector<VkPhysicalDevice> physicalDevices(deviceCount);
    vkf.vkEnumeratePhysicalDevices(renderInterface->instance, &deviceCount, physicalDevices.data());

    // Filled in the same order as physicalDevices, so the index that chooseGpu returns can be used
    // for both lists. A negative index means that no candidate was accepted.
    std::vector<vktables::GpuCandidate> candidates;
    for (VkPhysicalDevice candidate : physicalDevices) {
        VkPhysicalDeviceProperties properties;
        vkf.vkGetPhysicalDeviceProperties(candidate, &properties);
        candidates.push_back({properties.deviceName, properties.deviceType});
    }
    const int chosen = vktables::chooseGpu(candidates, preferredDeviceName);
    if (chosen < 0) {
        fprintf(stderr, "Unable to find a device with the required features.\n");
        return;
    }
    physicalDevice = physicalDevices[chosen];
    vkf.vkGetPhysicalDeviceProperties(physicalDevice, &physicalDeviceProperties);
    description.name = physicalDeviceProperties.deviceName;
    const uint32_t deviceType = uint32_t(physicalDeviceProperties.deviceType);
    // Only the values 1 to 4 are cast straight across, which relies on RenderDeviceType using the
    // same numbers as Vulkan for them. Type 0 and anything above 4 become UNKNOWN.
    description.type = (deviceType >= 1 && deviceType <= 4) ? RenderDeviceType(deviceType) : RenderDeviceType::UNKNOWN;
    description.driverVersion = physicalDeviceProperties.driverVersion;
    description.vendorId = physicalDeviceProperties.vendorID;

    uint32_t extensionCount = 0;
    vkf.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    vkf.vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, available.data());
    // Same scheme as for the instance: names are struck off as they are found. Optional names are
    // collected apart, in a set that both decides the feature queries and supplies the extension
    // list.
    std::unordered_set<std::string> missing = RequiredDeviceExtensions;
    std::unordered_set<std::string> supported;
    for (const VkExtensionProperties &extension : available) {
        missing.erase(extension.extensionName);
        if (OptionalDeviceExtensions.count(extension.extensionName)) {
            supported.insert(extension.extensionName);
        }
    }
    if (!missing.empty()) {
        for (const std::string &name : missing) {
            fprintf(stderr, "Missing required extension: %s.\n", name.c_str());
        }
        fprintf(stderr, "Unable to create device. Required extensions are missing.\n");
        return;
    }
    // Answers for optional extensions only. A required name such as the swapchain extension is
    // never put into the supported set and would give false.
    auto has = [&](const char *name) { return supported.count(name) != 0; };

    // Feature query: one chain of every structure whose extensions exist.
    void *queryChain = nullptr;
    // Puts the structure at the head of a linked list, so the last one added comes first. With
    // indexing and then scalar chained, the query walks scalar, then indexing, then null.
    auto chain = [&queryChain](auto &structure) {
        structure.pNext = queryChain;
        queryChain = &structure;
    };
    // These structures are linked by address into both the query and the creation chain, so they
    // must stay in scope until vkCreateDevice has returned.
    VkPhysicalDeviceDescriptorIndexingFeatures indexingFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES};
    VkPhysicalDeviceScalarBlockLayoutFeatures scalarBlockFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SCALAR_BLOCK_LAYOUT_FEATURES};
    VkPhysicalDevicePresentIdFeaturesKHR presentIdFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR};
    VkPhysicalDevicePresentWaitFeaturesKHR presentWaitFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR};
    VkPhysicalDeviceRobustness2FeaturesEXT robustnessFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
    VkPhysicalDeviceBufferDeviceAddressFeatures addressFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES};
    VkPhysicalDevicePortabilitySubsetFeaturesKHR portabilityFeatures = {};
    portabilityFeatures.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PORTABILITY_SUBSET_FEATURES_KHR;
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rtPipelineFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR};
    VkPhysicalDeviceAccelerationStructureFeaturesKHR accelerationFeatures = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR};
    VkPhysicalDeviceIndexTypeUint8FeaturesEXT uint8Features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_INDEX_TYPE_UINT8_FEATURES_EXT};

    const bool hasIndexing = has(VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME);
    const bool hasScalar = has(VK_EXT_SCALAR_BLOCK_LAYOUT_EXTENSION_NAME);
    // The two extensions are used as a pair, since waiting for a present needs the id that the
    // other one attaches to it. With only one of them, neither structure is queried.
    const bool hasPresentWait = has(VK_KHR_PRESENT_ID_EXTENSION_NAME) && has(VK_KHR_PRESENT_WAIT_EXTENSION_NAME);
    const bool hasRobustness = has(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
    const bool hasAddress = has(VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME);
    const bool hasPortability = has("VK_KHR_portability_subset");
    // Both extensions are needed here too: pipelines trace against acceleration structures, so
    // either alone is treated as no ray tracing.
    const bool hasRaytracing = has(VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME) && has(VK_KHR_RAY_TRACING_PIPELINE_EXTENSION_NAME);
    const bool hasUint8 = has(VK_EXT_INDEX_TYPE_UINT8_EXTENSION_NAME);
    if (hasIndexing) chain(indexingFeatures);
    if (hasScalar) chain(scalarBlockFeatures);
    if (hasPresentWait) {
        chain(presentIdFeatures);
        chain(presentWaitFeatures);
    }
    if (hasRobustness) chain(robustnessFeatures);
    if (hasAddress) chain(addressFeatures);
    if (hasPortability) chain(portabilityFeatures);
    if (hasRaytracing) {
        chain(rtPipelineFeatures);
        chain(accelerationFeatures);
    }
    if (hasUint8) chain(uint8Features);
    VkPhysicalDeviceFeatures2 features = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    features.pNext = queryChain;
    // Fills the core features and every chained structure in one call. Before this point the
    // feature fields are all zero.
    vkf.vkGetPhysicalDeviceFeatures2(physicalDevice, &features);

    // Pass on the structures whose deciding features are set, as filled.
    void *createChain = nullptr;
    // Relinks the same structures into a second list, overwriting the pNext values of the query
    // chain. That is why it may run only after the query; the filled feature fields are left as
    // they are.
    auto pass = [&createChain](auto &structure) {
        structure.pNext = createChain;
        createChain = &structure;
    };
    // An extension being present does not mean its features are. All three bits must be set: with
    // two of them set and runtimeDescriptorArray clear, the result is false, the structure is not
    // passed on, and the dummy descriptors are created at the end.
    const bool descriptorIndexing = hasIndexing && indexingFeatures.descriptorBindingPartiallyBound &&
                                    indexingFeatures.descriptorBindingVariableDescriptorCount &&
                                    indexingFeatures.runtimeDescriptorArray;
    const bool scalarBlock = hasScalar && scalarBlockFeatures.scalarBlockLayout;
    const bool presentWait = hasPresentWait && presentIdFeatures.presentId && presentWaitFeatures.presentWait;
    const bool robustNull = hasRobustness && robustnessFeatures.nullDescriptor;
    const bool bufferAddress = hasAddress && addressFeatures.bufferDeviceAddress;
    const bool raytracing = hasRaytracing && rtPipelineFeatures.rayTracingPipeline && accelerationFeatures.accelerationStructure;
    indexTypeUint8 = hasUint8 && uint8Features.indexTypeUint8;
    if (descriptorIndexing) pass(indexingFeatures);
    if (scalarBlock) pass(scalarBlockFeatures);
    if (presentWait) {
        pass(presentIdFeatures);
        pass(presentWaitFeatures);
    }
    if (robustNull) pass(robustnessFeatures);
    if (bufferAddress) pass(addressFeatures);
    // No single feature decides here. When the extension exists, the structure goes on as filled,
    // which enables whatever part of the subset the GPU reports.
    if (hasPortability) pass(portabilityFeatures);
    if (raytracing) {
        pass(rtPipelineFeatures);
        pass(accelerationFeatures);
    }
    if (indexTypeUint8) pass(uint8Features);

    // Limits are read apart from features. The result is kept in a member whose pNext stays null,
    // and only the local structure points to it.
    if (hasRaytracing) {
        rtPipelineProperties = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR};
        VkPhysicalDeviceProperties2 properties2 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        properties2.pNext = &rtPipelineProperties;
        vkf.vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    }
    if (has(VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME)) {
        sampleLocationProperties = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT};
        VkPhysicalDeviceProperties2 properties2 = {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        properties2.pNext = &sampleLocationProperties;
        vkf.vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    }

    uint32_t familyCount = 0;
    vkf.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> familyProperties(familyCount);
    vkf.vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, familyProperties.data());
    queueFamilyIndices = vktables::chooseQueueFamilies(familyProperties);
    // Sized for all families, not just the chosen ones, so it can be indexed directly by family
    // number. Families that were not chosen get no queues.
    queueFamilies.resize(familyCount);

    // One entry for each queue that a family can be asked for. It has to be as long as the cap of
    // 4 below, because Vulkan reads queueCount floats from it.
    static const float priorities[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    // Vulkan wants each family at most once in the creation list, while several roles may share
    // one. The set removes repeats: indices 0, 0 and 2 give two entries, for families 0 and 2.
    std::set<uint32_t> chosenFamilies(queueFamilyIndices.begin(), queueFamilyIndices.end());
    for (uint32_t family : chosenFamilies) {
        VkDeviceQueueCreateInfo queueInfo = {VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueFamilyIndex = family;
        // A family with 16 queues gives 4, one with a single queue gives 1. The queues vector is
        // resized to the same number, which later bounds the vkGetDeviceQueue loop.
        queueInfo.queueCount = std::min(familyProperties[family].queueCount, 4u);
        queueInfo.pQueuePriorities = priorities;
        queueInfos.push_back(queueInfo);
        queueFamilies[family].queues.resize(queueInfo.queueCount);
        queueFamilies[family].flags = familyProperties[family].queueFlags;
        sharingFamilies.push_back(family);
    }

    std::vector<const char *> enabledExtensions;
    for (const std::string &name : RequiredDeviceExtensions) enabledExtensions.push_back(name.c_str());
    // The pointers refer to strings inside the local set, which must not change until
    // vkCreateDevice has returned.
    for (const std::string &name : supported) enabledExtensions.push_back(name.c_str());

    VkDeviceCreateInfo createInfo = {VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    createInfo.pNext = createChain;
    createInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();
    createInfo.enabledExtensionCount = uint32_t(enabledExtensions.size());
    createInfo.ppEnabledExtensionNames = enabledExtensions.data();
    // Enables every core feature the GPU reported. Passing it this way is allowed because the
    // creation chain holds no VkPhysicalDeviceFeatures2; Vulkan forbids using both at once.
    createInfo.pEnabledFeatures = &features.features;
    VkDevice device = VK_NULL_HANDLE;
    const VkResult res = vkf.vkCreateDevice(physicalDevice, &createInfo, nullptr, &device);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateDevice", res);
        return;
    }
    // The member is set only after success, so each earlier return leaves it null for createDevice
    // and the destructor to see.
    vk = device;
    loadVulkanDeviceFunctions(vk, vkd);
    // The driver stays loaded until the process ends. Mesa's drivers keep
    // process-wide tables (the CPU topology) that only their own globals
    // reach and that they never free; the loader unloads the driver with
    // the last instance, which would lose those tables on every new
    // instance and, at exit, leave the leak checker blocks it can neither
    // trace nor name a library for. A device function leads to the driver
    // itself when no layer stands in front of it.
    hostos::keep_library_of_loaded(reinterpret_cast<const void *>(vkd.vkQueueSubmit));

    for (uint32_t family : chosenFamilies) {
        for (uint32_t i = 0; i < queueFamilies[family].queues.size(); i++) {
            vkf.vkGetDeviceQueue(vk, family, i, &queueFamilies[family].queues[i].vk);
        }
    }

    // Must exist before the buffers and textures at the end of this constructor are made, and it
    // needs the real device handle. The last argument tells it whether buffer addresses are in
    // use.
    allocator = std::make_unique<VulkanMemoryAllocator>(physicalDevice, vk, physicalDeviceProperties.limits, bufferAddress);
    const VkPhysicalDeviceMemoryProperties &memoryProperties = allocator->memoryProperties();
    for (uint32_t i = 0; i < memoryProperties.memoryHeapCount; i++) {
        if (memoryProperties.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            // Keeps the largest device-local heap, not the sum: heaps of 8 GiB and 256 MiB give 8
            // GiB. With no such heap the value stays as it was.
            description.dedicatedVideoMemory = std::max<uint64_t>(description.dedicatedVideoMemory, memoryProperties.memoryHeaps[i].size);
        }
    }

    capabilities.geometryShader = features.features.geometryShader;
    capabilities.raytracing = raytracing;
    capabilities.raytracingStateUpdate = false;
    // The properties were queried only if the extension exists, so the extension is tested first.
    // A GPU that has the extension but lists no sample counts is reported as unable.
    capabilities.sampleLocations = has(VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME) && sampleLocationProperties.sampleLocationSampleCounts != 0;
    capabilities.resolveTextureRegion = true;
    capabilities.descriptorIndexing = descriptorIndexing;
    capabilities.scalarBlockLayout = scalarBlock;
    capabilities.bufferDeviceAddress = bufferAddress;
    capabilities.samplerMirrorClampToEdge = has(VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME);
    capabilities.presentWait = presentWait;
    capabilities.displayTiming = has(VK_GOOGLE_DISPLAY_TIMING_EXTENSION_NAME);
    // The limit is 512 MiB and is exclusive: a largest heap of exactly that size gives false.
    capabilities.preferHDR = description.dedicatedVideoMemory > 536870912ull;
    const VkPhysicalDeviceLimits &limits = physicalDeviceProperties.limits;
    capabilities.maxPerStageSampledImages = limits.maxPerStageDescriptorSampledImages;
    capabilities.maxPerStageResources = limits.maxPerStageResources;
    capabilities.maxPerStageStorageImages = limits.maxPerStageDescriptorStorageImages;
    capabilities.maxPerStageStorageBuffers = limits.maxPerStageDescriptorStorageBuffers;
    capabilities.maxPerStageSamplers = limits.maxPerStageDescriptorSamplers;
    capabilities.maxPerStageUniformBuffers = limits.maxPerStageDescriptorUniformBuffers;
    capabilities.maxTextureDimension2D = limits.maxImageDimension2D;

    loadStoreOpNone = has(VK_EXT_LOAD_STORE_OP_NONE_EXTENSION_NAME);
    nullDescriptor = robustNull;
    // Without the null descriptor feature, Vulkan does not accept a null handle as a vertex
    // buffer, so a small real buffer is kept for that case.
    if (!nullDescriptor) {
        nullBuffer = createBuffer(RenderBufferDesc::DefaultBuffer(16, RenderBufferFlag::VERTEX));
    }
    // Has to come last, since it creates resources, records a command list and submits it, which
    // needs the queues, the device table and the allocator from above.
    if (!capabilities.descriptorIndexing) {
        createDummyResources();
    }
}

VulkanDevice::~VulkanDevice() {
    // Members would otherwise be destroyed after this body, when the device is already gone. So
    // the resources are released first, then the allocator that serves them, and the device last.
    // After a failed constructor these pointers are empty and the resets do nothing.
    dummyTexture.reset();
    dummySampler.reset();
    dummyBuffer.reset();
    nullBuffer.reset();
    allocator.reset();
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyDevice(vk, nullptr);
    }
}

// Fixed descriptor arrays must hold valid descriptors in every slot before a
// shader may read them: a 1x1 texture (moved to SHADER_READ once, here), a
// sampler and a small buffer fill the slots nobody wrote.
void VulkanDevice::createDummyResources() {
    dummyTexture = createTexture(RenderTextureDesc::Texture2D(1, 1, 1, RenderFormat::R8G8B8A8_UNORM));
    dummySampler = createSampler(RenderSamplerDesc());
    dummyBuffer = createBuffer(RenderBufferDesc::DefaultBuffer(256, RenderBufferFlag::CONSTANT | RenderBufferFlag::STORAGE));
    auto queue = createCommandQueue(RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    auto fence = createCommandFence();
    list->begin();
    // A new image starts in an undefined layout, in which a shader may not read it. The barrier
    // moves it once, so later users need no transition of their own.
    const RenderTextureBarrier barrier = {dummyTexture.get(), RenderTextureLayout::SHADER_READ};
    list->barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &barrier, 1);
    list->end();
    const RenderCommandList *lists[] = {list.get()};
    queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
    // The queue, list and fence are locals that are destroyed on return, so the GPU must have
    // finished with them first.
    queue->waitForCommandFence(fence.get());
}

// The answer depends only on whether the format is a depth format; it is a limit of the whole GPU,
// not of that one format. The result is a bit mask in which each bit's value is a sample count: 5
// means 1 and 4 samples.
RenderSampleCounts VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
    if (vktables::isDepthFormat(format)) {
        return physicalDeviceProperties.limits.framebufferDepthSampleCounts;
    }
    return physicalDeviceProperties.limits.framebufferColorSampleCounts;
}

std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDesc &desc) {
    return madeOrNull(std::make_unique<VulkanDescriptorSet>(this, desc));
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void *data, uint64_t size, const char *entryPointName,
                                                         RenderShaderFormat format) {
    return madeOrNull(std::make_unique<VulkanShader>(this, data, size, entryPointName, format));
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDesc &desc) {
    return madeOrNull(std::make_unique<VulkanSampler>(this, desc));
}

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc &desc) {
    return madeOrNull(std::make_unique<VulkanComputePipeline>(this, desc));
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) {
    return madeOrNull(std::make_unique<VulkanGraphicsPipeline>(this, desc));
}

// The second parameter is ignored and each pipeline is built in full from its description, in line
// with raytracingStateUpdate being reported as false.
std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                       const RenderPipeline *) {
    if (!requireRaytracing("A ray-tracing pipeline")) {
        return nullptr;
    }
    return madeOrNull(std::make_unique<VulkanRaytracingPipeline>(this, desc));
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(const RenderAccelerationStructureDesc &desc) {
    // Checked before the wrapper is built, because the ray tracing entry points may be null on a
    // device without the extensions.
    if (!requireRaytracing("An acceleration structure")) {
        return nullptr;
    }
    return madeOrNull(std::make_unique<VulkanAccelerationStructure>(this, desc));
}

std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<VulkanCommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDesc &desc) {
    return std::make_unique<VulkanBuffer>(this, nullptr, desc);
}

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<VulkanTexture>(this, nullptr, desc);
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDesc &desc) {
    return std::make_unique<VulkanPool>(this, desc);
}

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDesc &desc) {
    return madeOrNull(std::make_unique<VulkanPipelineLayout>(this, desc));
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() { return std::make_unique<VulkanCommandFence>(this); }

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
    return std::make_unique<VulkanCommandSemaphore>(this);
}

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc &desc) {
    return std::make_unique<VulkanFramebuffer>(this, desc);
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
    return std::make_unique<VulkanQueryPool>(this, queryCount);
}

} // namespace strov
