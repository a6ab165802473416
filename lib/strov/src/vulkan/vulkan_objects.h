// The Vulkan back end's classes. Internal to strov: nothing outside the
// library includes this header (the library's own tests do, to look at the
// Vulkan objects behind the interface).
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "strov/render_interface.h"
#include "vulkan_command_arena.h"
#include "vulkan_dispatch.h"
#include "vulkan_memory.h"
#include "vulkan_tables.h"

namespace strov {

// Declared ahead because the classes below refer to one another by pointer.
struct VulkanDevice;
struct VulkanInterface;
struct VulkanCommandQueue;
struct VulkanPool;

// Prints "<call> failed with error code 0x%X." for a failing result.
void reportVulkanFailure(const char *call, VkResult result);

// Validation for tests: when set before the Vulkan interface is made, the instance
// enables the Khronos validation layer and routes its messages to `callback`.
struct VulkanValidationHook {
    PFN_vkDebugUtilsMessengerCallbackEXT callback = nullptr;
    void *userData = nullptr;
};
void setVulkanValidationHook(const VulkanValidationHook &hook);

// Root of the back end. Devices keep a raw pointer to it and Vulkan requires an instance to
// outlive what was made from it, so it must be destroyed after its devices.
struct VulkanInterface : RenderInterface {
    VkInstance instance = VK_NULL_HANDLE;
    VkApplicationInfo appInfo = {};
    RenderInterfaceCapabilities capabilities;
    std::vector<std::string> deviceNames;
    // Stays null when no messenger was made; otherwise it has to be destroyed before the instance.
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;

    VulkanInterface();
    ~VulkanInterface() override;
    std::unique_ptr<RenderDevice> createDevice(const std::string &preferredDeviceName) override;
    const std::vector<std::string> &getDeviceNames() const override { return deviceNames; }
    const RenderInterfaceCapabilities &getCapabilities() const override { return capabilities; }
};

// One hardware queue, which several VulkanCommandQueue objects may share when the device offers
// fewer queues than the program asks for.
struct VulkanQueue {
    VkQueue vk = VK_NULL_HANDLE;
    // Vulkan leaves synchronising access to a VkQueue to the caller, so submits and presents on
    // the same queue have to hold this lock. It sits behind a pointer because std::mutex cannot be
    // moved while VulkanQueue is an element of a vector.
    std::unique_ptr<std::mutex> mutex;
    // Command queues attached at the moment, not owned; the set changes under the device's
    // queueBindingMutex.
    std::unordered_set<VulkanCommandQueue *> commandQueues;
};

struct VulkanQueueFamily {
    // A VulkanCommandQueue holds a raw pointer to its VulkanQueue, so this vector must not grow or
    // shrink once one is attached.
    std::vector<VulkanQueue> queues;
    VkQueueFlags flags = 0;
};

struct VulkanBuffer;
struct VulkanTexture;
struct VulkanTextureView;
struct VulkanSampler;

// Factory for the objects below. They keep raw pointers to it and need its handle to destroy their
// own, so the device has to be the last to go. Objects are handed out as unique_ptr and belong to
// the caller.
struct VulkanDevice : RenderDevice {
    VkDevice vk = VK_NULL_HANDLE;
    // Entry points of this one device. Command lists keep a pointer to such a table, which is
    // another reason for the device to outlive them.
    VulkanDeviceDispatch vkd;
    VulkanInterface *renderInterface = nullptr;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties physicalDeviceProperties = {};
    // Held by pointer because its constructor needs a finished VkDevice. Buffers and textures give
    // their memory back through it, so it has to outlive them, including the fill-in resources
    // owned by the device itself.
    std::unique_ptr<VulkanMemoryAllocator> allocator;
    std::array<uint32_t, 3> queueFamilyIndices = {0, 0, 0};
    std::vector<VulkanQueueFamily> queueFamilies;
    // Guards the attachment of command queues to hardware queues: command
    // queues are made and destroyed on several threads.
    std::mutex queueBindingMutex;
    RenderDeviceCapabilities capabilities;
    RenderDeviceDescription description;
    // Read only when the device lists both ray-tracing extensions.
    VkPhysicalDeviceRayTracingPipelinePropertiesKHR rtPipelineProperties = {};
    VkPhysicalDeviceSampleLocationsPropertiesEXT sampleLocationProperties = {};
    // Owned by the device itself, so it must be released before the VkDevice and the allocator
    // are.
    std::unique_ptr<RenderBuffer> nullBuffer;
    // Whether attachments may use the "none" load and store operations, which leave contents alone
    // without counting as a write.
    bool loadStoreOpNone = false;
    // Whether a null handle may be written into a descriptor; where it is false, an empty slot
    // needs a real resource.
    bool nullDescriptor = false;
    // When false, 8-bit index buffers cannot be bound as they are, and command lists keep 16-bit
    // copies in widenedIndexBuffers.
    bool indexTypeUint8 = false;
    // Families that resources are shared across (concurrent sharing when
    // more than one).
    std::vector<uint32_t> sharingFamilies;
    // Fill-ins for the slots of fixed descriptor arrays that stand in for
    // boundless ranges on devices without descriptor indexing.
    std::unique_ptr<RenderTexture> dummyTexture;
    std::unique_ptr<RenderSampler> dummySampler;
    std::unique_ptr<RenderBuffer> dummyBuffer;

    VulkanDevice(VulkanInterface *renderInterface, const std::string &preferredDeviceName);
    ~VulkanDevice() override;

    void createDummyResources();
    // False, with a line naming `operation`, on a device without ray tracing:
    // its entry points are missing there.
    bool requireRaytracing(const char *operation) const;

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) override;
    std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) override;
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                             const RenderPipeline *previousPipeline) override;
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override;
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(const RenderAccelerationStructureDesc &desc) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    // Fills `buildInfo` on the CPU and records nothing; VulkanCommandList::buildBottomLevelAS
    // takes the result afterwards. The top-level pair works the same way.
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
    // Needs a finished ray-tracing pipeline, because a binding table is built from the
    // shader-group handles of that pipeline.
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                   const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets,
                                   uint32_t descriptorSetCount) override;
    const RenderDeviceCapabilities &getCapabilities() const override { return capabilities; }
    const RenderDeviceDescription &getDescription() const override { return description; }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;
    uint32_t reservedQueryA() const override { return 0; }
    uint32_t reservedQueryB() const override { return 0; }
};

// A VkBuffer together with the memory bound to it. The allocation remembers the block list it came
// from, so a pool has to outlive the buffers placed in it.
struct VulkanBuffer : RenderBuffer {
    VkBuffer vk = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;
    VulkanPool *pool = nullptr;
    VulkanAllocation allocation;
    RenderBufferDesc desc;
    // Kept on the buffer and not on a command list, so lists that use the same buffer see the same
    // value.
    uint32_t barrierStages = 0;

    VulkanBuffer(VulkanDevice *device, VulkanPool *pool, const RenderBufferDesc &desc);
    ~VulkanBuffer() override;
    // Host-visible memory stays mapped from its allocation on, and a second vkMapMemory on it
    // would be invalid; the pointer to use is allocation.mapped. Memory that is not coherent still
    // needs an invalidate before the CPU reads and a flush after it writes, which is what the two
    // ranges are for.
    void *map(uint32_t subresource, const RenderRange *readRange) override;
    void unmap(uint32_t subresource, const RenderRange *writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    void setName(const std::string &) override {}
    // A buffer can have an address only if its memory was allocated with the device-address flag,
    // which the allocator applies to all its memory or to none.
    uint64_t getDeviceAddress() const override;
};

// Typed view of a buffer for texel access. It refers to the buffer without owning it, so the
// buffer must stay alive while the view is in use.
struct VulkanBufferFormattedView : RenderBufferFormattedView {
    VkBufferView vk = VK_NULL_HANDLE;
    VulkanBuffer *buffer = nullptr;

    VulkanBufferFormattedView(VulkanBuffer *buffer, RenderFormat format);
    ~VulkanBufferFormattedView() override;
};

// An image with its default view. It either has memory of its own, bound through `allocation`, or
// wraps an image that belongs to someone else, as the textures of a swap chain do.
struct VulkanTexture : RenderTexture {
    VkImage vk = VK_NULL_HANDLE;
    VkImageView imageView = VK_NULL_HANDLE;
    VkFormat imageFormat = VK_FORMAT_UNDEFINED;
    VkImageSubresourceRange imageSubresourceRange = {};
    VulkanDevice *device = nullptr;
    VulkanPool *pool = nullptr;
    VulkanAllocation allocation;
    // One layout for the whole texture, with no separate state per mip level or array layer. A
    // transition has to name the layout the image is really in, so this value must follow the
    // recorded barriers.
    RenderTextureLayout textureLayout = RenderTextureLayout::UNKNOWN;
    // False from the start, so a default-constructed texture does not claim its image. Swap chain
    // images are destroyed along with their swap chain and must not be destroyed one by one.
    bool ownership = false;
    RenderTextureDesc desc;
    uint32_t barrierStages = 0;

    VulkanTexture() = default;
    VulkanTexture(VulkanDevice *device, VulkanPool *pool, const RenderTextureDesc &desc);
    ~VulkanTexture() override;
    // Vulkan accepts a view format different from the image's own only when the image was created
    // with the mutable-format flag.
    void createImageView(VkFormat format);
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc &desc) override;
    void setName(const std::string &) override {}
    VkImageAspectFlags aspectFlags() const;
};

// A view of part of a texture or in another format. The texture is not owned and must outlive the
// view.
struct VulkanTextureView : RenderTextureView {
    VkImageView vk = VK_NULL_HANDLE;
    VulkanTexture *texture = nullptr;
    RenderTextureViewDesc desc;

    // `aspect` 0 gives the texture's own aspect (depth or colour).
    VulkanTextureView(VulkanTexture *texture, const RenderTextureViewDesc &desc, VkImageAspectFlags aspect = 0);
    ~VulkanTextureView() override;
};

// Buffers and textures that share a private list of blocks. No destructor is declared: destroying
// `blocks` frees the memory, so resources made from the pool must be destroyed before it.
struct VulkanPool : RenderPool {
    std::unique_ptr<VulkanMemoryBlockList> blocks;
    VulkanDevice *device = nullptr;

    VulkanPool(VulkanDevice *device, const RenderPoolDesc &desc);
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override;
};

// There is no allocation here because an acceleration structure lives inside a buffer in Vulkan;
// that buffer belongs to the caller and must outlive this object.
struct VulkanAccelerationStructure : RenderAccelerationStructure {
    VkAccelerationStructureKHR vk = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;

    VulkanAccelerationStructure(VulkanDevice *device, const RenderAccelerationStructureDesc &desc);
    ~VulkanAccelerationStructure() override;
};

struct VulkanSampler : RenderSampler {
    VkSampler vk = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;

    VulkanSampler(VulkanDevice *device, const RenderSamplerDesc &desc);
    ~VulkanSampler() override;
};

// Queries on the GPU plus their last copy on the CPU. The order is resetQueryPool, writeTimestamp,
// submit and wait, then queryResults; until then getResults shows the previous contents.
struct VulkanQueryPool : RenderQueryPool {
    VulkanDevice *device = nullptr;
    // One entry per query, and the one record of the pool's size: getCount() is its length.
    std::vector<uint64_t> results;
    VkQueryPool vk = VK_NULL_HANDLE;

    VulkanQueryPool(VulkanDevice *device, uint32_t queryCount);
    ~VulkanQueryPool() override;
    void queryResults() override;
    const uint64_t *getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }
};

// Built separately by each descriptor set and each pipeline layout. Vulkan accepts a set only if
// its layout is defined identically to the one in the pipeline layout, so both sides must start
// from equal descriptions.
struct VulkanDescriptorSetLayout {
    VkDescriptorSetLayout vk = VK_NULL_HANDLE;
    std::vector<VkDescriptorSetLayoutBinding> setBindings;
    vktables::DescriptorLookup lookup;
    VulkanDevice *device = nullptr;

    VulkanDescriptorSetLayout(VulkanDevice *device, const RenderDescriptorSetDesc &desc);
    ~VulkanDescriptorSetLayout();
};

// A set with a pool and a layout of its own. Destroying the pool also frees the set, so no
// separate free is needed. Descriptors do not keep resources alive: what is written here must
// exist for as long as the GPU may use the set.
struct VulkanDescriptorSet : RenderDescriptorSet {
    VkDescriptorSet vk = VK_NULL_HANDLE;
    std::unique_ptr<VulkanDescriptorSetLayout> setLayout;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;

    VulkanDescriptorSet(VulkanDevice *device, const RenderDescriptorSetDesc &desc);
    ~VulkanDescriptorSet() override;
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                   const RenderBufferStructuredView *bufferStructuredView,
                   const RenderBufferFormattedView *bufferFormattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                    const RenderTextureView *textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) override;
    void setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) override;

private:
    // Without descriptor indexing, the slots of an array that a shader uses must hold valid
    // descriptors even if they are not read. This fills them with the device's dummy resources.
    void fillFixedArray(uint32_t bindingIndex);
    // Takes the interface's flat descriptor index, whereas writeElement takes a Vulkan binding and
    // an array element. The descriptor type decides which of the info pointers counts. `next`
    // extends the Vulkan write structure, which acceleration structures need because they have no
    // info pointer of their own.
    void write(uint32_t descriptorIndex, const VkDescriptorBufferInfo *bufferInfo, const VkDescriptorImageInfo *imageInfo,
               const VkBufferView *texelBufferView, const void *next = nullptr);
    void writeElement(uint32_t binding, uint32_t element, const VkDescriptorBufferInfo *bufferInfo,
                      const VkDescriptorImageInfo *imageInfo, const VkBufferView *texelBufferView, const void *next = nullptr);
};

struct VulkanShader : RenderShader {
    VkShaderModule vk = VK_NULL_HANDLE;
    // Stored as a string so that the name is still there when a pipeline is created, after the
    // caller's pointer may have gone.
    std::string entryPointName;
    VulkanDevice *device = nullptr;
    RenderShaderFormat format = RenderShaderFormat::UNKNOWN;

    VulkanShader(VulkanDevice *device, const void *data, uint64_t size, const char *entryPointName, RenderShaderFormat format);
    ~VulkanShader() override;
};

struct VulkanPipelineLayout : RenderPipelineLayout {
    VkPipelineLayout vk = VK_NULL_HANDLE;
    // The rangeIndex of the push-constant setters selects an entry here; the entry supplies the
    // stages that vkCmdPushConstants must be given.
    std::vector<VkPushConstantRange> pushConstantRanges;
    std::vector<std::unique_ptr<VulkanDescriptorSetLayout>> descriptorSetLayouts;
    VulkanDevice *device = nullptr;

    VulkanPipelineLayout(VulkanDevice *device, const RenderPipelineLayoutDesc &desc);
    ~VulkanPipelineLayout() override;
};

// Common base without a handle, since each subclass has its own. `type` tells code that holds a
// plain pipeline pointer, such as VulkanCommandList::setPipeline, which subclass and bind point it
// has.
struct VulkanPipeline : RenderPipeline {
    enum class Type : uint32_t { Unknown = 0, Compute = 1, Graphics = 2, Raytracing = 3 };

    VulkanDevice *device = nullptr;
    Type type = Type::Unknown;

    VulkanPipeline(VulkanDevice *device, Type type) : device(device), type(type) {}
    void setName(const std::string &) const override {}
    // Compute and graphics pipelines have no named programs and answer 0 for any name; the
    // ray-tracing pipeline overrides this.
    RenderPipelineProgram getProgram(const std::string &) const override { return {0}; }
};

struct VulkanComputePipeline : VulkanPipeline {
    VkPipeline vk = VK_NULL_HANDLE;

    VulkanComputePipeline(VulkanDevice *device, const RenderComputePipelineDesc &desc);
    ~VulkanComputePipeline() override;
};

// A graphics pipeline is created against a render pass but may be used with any compatible one.
// Formats and sample counts have to match, while load and store operations and layouts may differ,
// so the framebuffer can bring its own render pass.
struct VulkanGraphicsPipeline : VulkanPipeline {
    VkPipeline vk = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;

    VulkanGraphicsPipeline(VulkanDevice *device, const RenderGraphicsPipelineDesc &desc);
    ~VulkanGraphicsPipeline() override;
    static VkRenderPass createRenderPass(VulkanDevice *device, const VkFormat *colorFormats, uint32_t colorFormatCount,
                                         VkFormat depthFormat, VkSampleCountFlagBits sampleCount);
};

struct VulkanRaytracingPipeline : VulkanPipeline {
    VkPipeline vk = VK_NULL_HANDLE;
    // Program name to shader-group index.
    std::unordered_map<std::string, RenderPipelineProgram> programs;
    // Groups whose handles a binding table may take; 0 until the pipeline is made.
    uint32_t groupCount = 0;

    VulkanRaytracingPipeline(VulkanDevice *device, const RenderRaytracingPipelineDesc &desc);
    ~VulkanRaytracingPipeline() override;
    RenderPipelineProgram getProgram(const std::string &name) const override;
};

// The render pass of a set of attachments that load and store everything
// and stay in their attachment layouts, so it can be opened and closed any
// number of times without changing contents.
VkRenderPass createAttachmentRenderPass(VulkanDevice *device, const VkFormat *colorFormats, uint32_t colorFormatCount,
                                        VkFormat depthFormat, VkSampleCountFlagBits sampleCount, bool depthReadOnly);

// Signalled by executeCommandLists and awaited by waitForCommandFence. Vulkan needs a fence to be
// unsignalled when it is submitted again, so a reset has to come between two uses.
struct VulkanCommandFence : RenderCommandFence {
    VkFence vk = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;

    explicit VulkanCommandFence(VulkanDevice *device);
    ~VulkanCommandFence() override;
};

// Orders work on the GPU without involving the CPU. In a frame, acquireTexture signals one,
// executeCommandLists waits on it and signals another, and present waits on that.
struct VulkanCommandSemaphore : RenderCommandSemaphore {
    VkSemaphore vk = VK_NULL_HANDLE;
    VulkanDevice *device = nullptr;

    explicit VulkanCommandSemaphore(VulkanDevice *device);
    ~VulkanCommandSemaphore() override;
};

// The interface's view of a hardware queue. Several can point at the same VulkanQueue, so their
// submits take turns on its mutex; construction and destruction change the set of attached queues
// and are guarded by the device instead.
struct VulkanCommandQueue : RenderCommandQueue {
    VulkanQueue *queue = nullptr;
    VulkanDevice *device = nullptr;
    uint32_t familyIndex = 0;
    uint32_t queueIndex = 0;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;

    VulkanCommandQueue(VulkanDevice *device, RenderCommandListType type);
    ~VulkanCommandQueue() override;
    std::unique_ptr<RenderCommandList> createCommandList() override;
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc &desc) override;
    void executeCommandLists(const RenderCommandList *const *commandLists, uint32_t commandListCount,
                             RenderCommandSemaphore *const *waitSemaphores, uint32_t waitSemaphoreCount,
                             RenderCommandSemaphore *const *signalSemaphores, uint32_t signalSemaphoreCount,
                             RenderCommandFence *signalFence) override;
    void waitForCommandFence(RenderCommandFence *fence) override;
};

// Attachments with the render pass that opens them. The textures are referenced and not owned, so
// they must outlive the framebuffer, and it has to be rebuilt when one of them is replaced, as
// happens when a swap chain is resized.
struct VulkanFramebuffer : RenderFramebuffer {
    VulkanDevice *device = nullptr;
    VkFramebuffer vk = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::vector<const VulkanTexture *> colorAttachments;
    const VulkanTexture *depthAttachment = nullptr;
    // The depth view made for this framebuffer, owned here; the VkFramebuffer refers to it and has
    // to be destroyed first.
    std::unique_ptr<VulkanTextureView> depthView;
    // A read-only depth attachment stays in a read-only layout during the pass, so shaders may
    // sample it at the same time. Depth writes are not possible then.
    bool depthAttachmentReadOnly = false;
    uint32_t width = 0;
    uint32_t height = 0;

    VulkanFramebuffer(VulkanDevice *device, const RenderFramebufferDesc &desc);
    ~VulkanFramebuffer() override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
};

// Presents images to a window. Each frame goes from acquireTexture through rendering to present,
// with needsResize and resize in between when the window or the present mode has changed. The
// images belong to the VkSwapchainKHR, so pointers from getTexture and framebuffers built on them
// do not survive its replacement.
struct VulkanSwapChain : RenderSwapChain {
    RenderSwapChainDesc desc;
    VkSwapchainKHR vk = VK_NULL_HANDLE;
    VulkanCommandQueue *commandQueue = nullptr;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    VkSwapchainCreateInfoKHR createInfo = {};
    VkSurfaceFormatKHR pickedSurfaceFormat = {VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    // Mode of the live swap chain, next to the mode wanted now. Core Vulkan fixes the mode at
    // creation, so a change of vsync takes effect once the swap chain is made anew. Both begin as
    // FIFO, which Vulkan guarantees for presentable surfaces.
    VkPresentModeKHR currentPresentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkPresentModeKHR requiredPresentMode = VK_PRESENT_MODE_FIFO_KHR;
    VkCompositeAlphaFlagBitsKHR pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    VkImageUsageFlags imageUsage = 0;
    std::vector<std::unique_ptr<VulkanTexture>> textures;
    uint64_t presentCount = 0;
    // Immediate and mailbox modes are optional in Vulkan, so turning vsync off has to depend on
    // these two flags.
    bool immediateSupported = false;
    bool mailboxSupported = false;

    VulkanSwapChain(VulkanCommandQueue *commandQueue, const RenderSwapChainDesc &desc);
    ~VulkanSwapChain() override;
    bool present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) override;
    void wait() override;
    bool resize() override;
    bool needsResize() const override;
    void setVsyncEnabled(bool vsyncEnabled) override;
    bool isVsyncEnabled() const override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    // Null past the textures of the live swap chain (none before the first
    // successful resize).
    RenderTexture *getTexture(uint32_t textureIndex) override {
        // With three textures, index 2 gives the last and index 3 gives null.
        return textureIndex < textures.size() ? textures[textureIndex].get() : nullptr;
    }
    // Comes from the description and not from `textures`, so it can be above zero while getTexture
    // still returns null.
    uint32_t getTextureCount() const override { return desc.textureCount; }
    bool acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) override;
    RenderWindow getWindow() const override { return desc.window; }
    // Vulkan cannot create a swap chain of zero width or height, the state of a minimised window
    // on some platforms, so callers should test this before they render.
    bool isEmpty() const override;
    uint32_t getRefreshRate() const override;

private:
    // No device pointer is stored in this class; the device is reached through the command queue.
    VulkanDevice *device() const;
    // The window's size from the surface; 0 x 0 when it cannot be read.
    VkExtent2D clientExtent() const;
    // Concerns the swap chain alone. The surface has to stay until after this, and a resize can
    // then use it again.
    void destroySwapchain();
};

// Records one command buffer and tracks the state that Vulkan calls need but the interface leaves
// implicit: the target framebuffer, the open render pass and a pipeline layout per bind point. The
// pointers it tracks are not owned, so those objects must stay alive while recording goes on.
struct VulkanCommandList : RenderCommandList {
    VkCommandBuffer vk = VK_NULL_HANDLE;
    // Each list has its own pool. Vulkan does not allow two threads to use one pool at once, so
    // separate pools let lists be recorded in parallel. The pool's driver allocations live in
    // `arena`, which must therefore outlive the pool.
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VulkanCommandQueue *commandQueue = nullptr;
    // The device's own entry points.
    const VulkanDeviceDispatch *vkd = nullptr;
    // What the pool's driver allocates; emptied at each begin().
    std::unique_ptr<VulkanCommandArena> arena;
    // begin() calls that found the arena handed back whole and emptied it.
    uint64_t arenaRewinds = 0;
    // Where draws should go. It can be set while no pass is open; activeRenderPass is non-null
    // only between opening and closing one.
    const VulkanFramebuffer *targetFramebuffer = nullptr;
    // Push constants and descriptor sets are recorded against a pipeline layout, so the layout of
    // a bind point has to be set before either of them.
    const VulkanPipelineLayout *activeComputePipelineLayout = nullptr;
    const VulkanPipelineLayout *activeGraphicsPipelineLayout = nullptr;
    const VulkanPipelineLayout *activeRaytracingPipelineLayout = nullptr;
    VkRenderPass activeRenderPass = VK_NULL_HANDLE;
    // Stages a barrier on this list's queue may name.
    VkPipelineStageFlags supportedStages = 0;
    // Render pass instances begun since the last begin().
    uint32_t renderPassesBegun = 0;
    // 16-bit copies of 8-bit index buffers on devices without 8-bit indices;
    // kept until the list is begun again.
    std::vector<std::unique_ptr<RenderBuffer>> widenedIndexBuffers;

    explicit VulkanCommandList(VulkanCommandQueue *queue);
    ~VulkanCommandList() override;
    // Clears what the previous recording left, including the arena and the widened index buffers.
    // The GPU must have finished with the earlier submission, since those buffers may still be
    // read by it.
    void begin() override;
    // An open render pass has to be closed first, as Vulkan does not let a command buffer end
    // inside one.
    void end() override;
    // Naming a stage that the queue family lacks is invalid, for example a fragment-shader stage
    // on a transfer-only queue, so stages have to be limited to supportedStages.
    void barriers(uint32_t stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                  const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) override;
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override;
    void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                   const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) override;
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                       uint32_t startInstanceLocation) override;
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
    void setPipeline(const RenderPipeline *pipeline) override;
    void setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    void setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    void setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    void setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    void setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    void setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    // Records nothing; shaders have to get their buffers some other way, such as through
    // descriptor sets.
    void setGraphicsRootDescriptor(RenderBufferReference, uint32_t) override {}
    void setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;
    void setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;
    void setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;
    // If the device lacks 8-bit indices, such a buffer is replaced by a 16-bit copy of twice the
    // size: 300 indices grow from 300 to 600 bytes.
    void setIndexBuffer(const RenderIndexBufferView *view) override;
    void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                          const RenderInputSlot *inputSlots) override;
    void setViewports(const RenderViewport *viewports, uint32_t count) override;
    void setScissors(const RenderRect *scissorRects, uint32_t count) override;
    void setFramebuffer(const RenderFramebuffer *framebuffer) override;
    void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;
    void clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,
                    uint32_t clearRectsCount) override;
    void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                    const RenderRect *clearRects, uint32_t clearRectsCount) override;
    void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) override;
    void copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) override;
    void copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) override;
    void copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;
    void resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;
    void resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY, const RenderTexture *srcTexture,
                              const RenderRect *srcRect, RenderResolveMode resolveMode) override;
    void buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                            const RenderBottomLevelASBuildInfo &buildInfo) override;
    void buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                         RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) override;
    // A hint with no effect in this back end; the contents stay as they are.
    void discardTexture(const RenderTexture *) override {}
    // Vulkan requires a query to be reset before it is written again, and the reset must be
    // recorded outside a render pass.
    void resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
    void writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) override;

private:
    // Draws and attachment clears must be recorded inside a render pass, while copies, dispatches
    // and acceleration structure builds must be outside. This opens the target framebuffer's pass
    // if needed, and endActiveRenderPass closes it; reopening costs no contents because the
    // attachments are loaded and stored.
    void checkActiveRenderPass();
    void endActiveRenderPass();
    // Shared by the compute, graphics and ray-tracing setters, which differ in the layout they
    // pass and in the stages that belong to their bind point.
    void pushConstants(const VulkanPipelineLayout *layout, VkShaderStageFlags bindPointStages, uint32_t rangeIndex,
                       const void *data, uint32_t offset, uint32_t size);
    void bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout *layout,
                           RenderDescriptorSet *descriptorSet, uint32_t setIndex);
    // Common path of clearColor and clearDepth. Clearing through attachments works inside the open
    // render pass and can be confined to rectangles.
    void clearAttachment(const VkClearAttachment &attachment, const RenderRect *clearRects, uint32_t clearRectsCount);
};

} // namespace strov
