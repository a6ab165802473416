/*
 * Builds Vulkan descriptor set layouts from range descriptions, then allocates one set per layout
 * from a pool of its own and writes resources into it. Constructing a set builds its layout first,
 * sizes the pool from the layout's lookup table, and allocates last. The setters translate a
 * resource into a Vulkan info struct and pass it to write, which resolves a flat descriptor index
 * into a binding and an element before writeElement issues the update. A boundless last range
 * takes one of two paths throughout: a variable-count binding when the device has descriptor
 * indexing, or a fixed array filled with dummy resources when it doesn't.
 */
#include <algorithm>
#include <unordered_map>

#include "vulkan_objects.h"

namespace strov {

namespace {

// Adding one to the index, rather than subtracting one from the count, avoids wrapping when there
// are no ranges. With three ranges and the flag set, only index 2 qualifies.
bool isBoundless(const RenderDescriptorSetDesc &desc, uint32_t rangeIndex) {
    return desc.lastRangeIsBoundless && rangeIndex + 1 == desc.descriptorRangesCount;
}

} // namespace

// Adds one entry to setBindings per range, in range order, so a range index also indexes
// setBindings and lookup.bindingCounts. The set's constructor and fillFixedArray depend on that
// match.
VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice *device, const RenderDescriptorSetDesc &desc) : device(device) {
    // Per-thread scratch that keeps its capacity between layouts, so it must be cleared on entry
    // to drop the previous layout's entries.
    thread_local std::vector<VkSampler> samplerHandles;
    thread_local std::vector<VkDescriptorBindingFlags> bindingFlags;
    samplerHandles.clear();
    bindingFlags.clear();

    // All sampler handles are gathered before any binding points into the vector, because a later
    // push_back could reallocate it and leave earlier pointers dangling.
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[i];
        if (range.immutableSampler != nullptr) {
            for (uint32_t j = 0; j < range.count; j++) {
                samplerHandles.push_back(static_cast<const VulkanSampler *>(range.immutableSampler[j])->vk);
            }
        }
    }

    vktables::buildDescriptorLookup(desc, lookup);
    const bool indexing = device->capabilities.descriptorIndexing;
    size_t samplerCursor = 0;
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[i];
        VkDescriptorSetLayoutBinding binding = {};
        binding.binding = range.binding;
        binding.descriptorType = vktables::toVk(range.type);
        // Without descriptor indexing a boundless range is a plain fixed
        // array of the size it really gets.
        binding.descriptorCount = (isBoundless(desc, i) && !indexing) ? lookup.bindingCounts[i] : range.count;
        binding.stageFlags = VK_SHADER_STAGE_ALL;
        if (range.immutableSampler != nullptr) {
            // Each range with immutable samplers owns a consecutive slice of the shared vector.
            // Two such ranges of 2 and 3 samplers start at offsets 0 and 2. The scratch is reused
            // by the next layout on this thread, so after construction fillFixedArray only tests
            // this pointer for null.
            binding.pImmutableSamplers = samplerHandles.data() + samplerCursor;
            samplerCursor += range.count;
        }
        setBindings.push_back(binding);
    }

    VkDescriptorSetLayoutCreateInfo info = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(setBindings.size());
    info.pBindings = setBindings.data();
    // Declared outside the branch below because info.pNext may point to it until the create call.
    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO};
    if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0 && indexing) {
        bindingFlags.resize(setBindings.size(), 0);
        // Vulkan allows a variable descriptor count only on the binding with the highest number,
        // so the boundless range must carry that number. Partially bound lets slots stay unwritten
        // as long as shaders don't access them, which is why this path needs no dummy fill.
        bindingFlags.back() = VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT | VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT |
                              VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT;
        flagsInfo.bindingCount = uint32_t(bindingFlags.size());
        flagsInfo.pBindingFlags = bindingFlags.data();
        info.pNext = &flagsInfo;
        // Required once a binding uses update-after-bind. The set's pool is created with the
        // matching flag under the same condition.
        info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
    }
    // The descriptor type belongs to the acceleration-structure extension,
    // which only devices with ray tracing enable.
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        if (desc.descriptorRanges[i].type == RenderDescriptorRangeType::ACCELERATION_STRUCTURE &&
            !device->requireRaytracing("An acceleration-structure descriptor")) {
            // Returns before a layout is created; the set's constructor checks the layout handle
            // and stops there too.
            return;
        }
    }
    const VkResult res = vkf.vkCreateDescriptorSetLayout(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateDescriptorSetLayout", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyDescriptorSetLayout(device->vk, vk, nullptr);
    }
}

// Each step depends on the one before, and a failure returns early without throwing. A set whose
// vk is null stays usable as an object, since write drops updates to it.
VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice *device, const RenderDescriptorSetDesc &desc) : device(device) {
    thread_local std::unordered_map<VkDescriptorType, uint32_t> typeCounts;
    thread_local std::vector<VkDescriptorPoolSize> poolSizes;
    typeCounts.clear();
    poolSizes.clear();

    setLayout = std::make_unique<VulkanDescriptorSetLayout>(device, desc);
    if (setLayout->vk == VK_NULL_HANDLE) {
        return;
    }
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        // Ranges that map to the same Vulkan type share one pool entry: two sampled-image ranges
        // with counts 4 and 8 give a single entry of 12.
        typeCounts[vktables::toVk(desc.descriptorRanges[i].type)] += setLayout->lookup.bindingCounts[i];
    }
    for (const auto &[type, count] : typeCounts) {
        // Vulkan requires each pool size to have a count above zero.
        if (count > 0) {
            poolSizes.push_back({type, count});
        }
    }
    const bool indexing = device->capabilities.descriptorIndexing;
    const bool boundless = desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0;

    VkDescriptorPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // The pool serves this set alone, so its sizes need to cover just one allocation.
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = uint32_t(poolSizes.size());
    poolInfo.pPoolSizes = poolSizes.data();
    if (boundless && indexing) {
        poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT;
    }
    VkResult res = vkf.vkCreateDescriptorPool(device->vk, &poolInfo, nullptr, &descriptorPool);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateDescriptorPool", res);
        // Keeps the destructor from destroying a pool that was never created.
        descriptorPool = VK_NULL_HANDLE;
        return;
    }

    VkDescriptorSetAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocateInfo.descriptorPool = descriptorPool;
    allocateInfo.descriptorSetCount = 1;
    allocateInfo.pSetLayouts = &setLayout->vk;
    VkDescriptorSetVariableDescriptorCountAllocateInfo variableInfo = {
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO};
    // At least one descriptor is requested even when the boundless size is 0; a size of 500 stays
    // 500. It is a named local because variableInfo keeps its address until the allocation.
    const uint32_t variableCount = std::max(1u, desc.boundlessRangeSize);
    if (boundless && indexing) {
        variableInfo.descriptorSetCount = 1;
        variableInfo.pDescriptorCounts = &variableCount;
        allocateInfo.pNext = &variableInfo;
    }
    res = vkf.vkAllocateDescriptorSets(device->vk, &allocateInfo, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkAllocateDescriptorSets", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    // Without partially bound descriptors, every slot a shader may statically use needs a valid
    // descriptor. This must follow the allocation, since the writes target vk.
    if (boundless && !indexing) {
        fillFixedArray(desc.descriptorRangesCount - 1);
    }
}

VulkanDescriptorSet::~VulkanDescriptorSet() {
    if (descriptorPool != VK_NULL_HANDLE) {
        // Destroying the pool also frees the set allocated from it, so vk needs no release of its
        // own.
        vkf.vkDestroyDescriptorPool(device->vk, descriptorPool, nullptr);
    }
}

// Writes a dummy resource to every element of a fixed-array binding, so slots the caller never
// sets still hold something valid to bind.
void VulkanDescriptorSet::fillFixedArray(uint32_t bindingIndex) {
    const VkDescriptorSetLayoutBinding &binding = setLayout->setBindings[bindingIndex];
    // Immutable samplers already come from the layout, so there is nothing to fill.
    if (binding.pImmutableSamplers != nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    VkDescriptorBufferInfo bufferInfo = {};
    const VkDescriptorImageInfo *image = nullptr;
    const VkDescriptorBufferInfo *buffer = nullptr;
    switch (binding.descriptorType) {
    case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        imageInfo.imageView = static_cast<VulkanTexture *>(device->dummyTexture.get())->imageView;
        imageInfo.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        image = &imageInfo;
        break;
    case VK_DESCRIPTOR_TYPE_SAMPLER:
        imageInfo.sampler = static_cast<VulkanSampler *>(device->dummySampler.get())->vk;
        image = &imageInfo;
        break;
    case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
    case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
        bufferInfo.buffer = static_cast<VulkanBuffer *>(device->dummyBuffer.get())->vk;
        bufferInfo.range = VK_WHOLE_SIZE;
        buffer = &bufferInfo;
        break;
    default:
        // Texel buffers and storage images have no neutral stand-in; their
        // callers must write every slot.
        return;
    }
    // Calls writeElement directly because binding and element are already known and need no
    // flat-index lookup.
    for (uint32_t element = 0; element < binding.descriptorCount; element++) {
        writeElement(bindingIndex, element, buffer, image, nullptr);
    }
}

void VulkanDescriptorSet::writeElement(uint32_t bindingIndex, uint32_t element, const VkDescriptorBufferInfo *bufferInfo,
                                       const VkDescriptorImageInfo *imageInfo, const VkBufferView *texelBufferView,
                                       const void *next) {
    // bindingIndex is a position in setBindings, not the Vulkan binding number, which may differ
    // and is read from the entry.
    const VkDescriptorSetLayoutBinding &binding = setLayout->setBindings[bindingIndex];
    VkWriteDescriptorSet write = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.pNext = next;
    write.dstSet = vk;
    write.dstBinding = binding.binding;
    write.dstArrayElement = element;
    write.descriptorCount = 1;
    // The type stored in the layout decides which of the info pointers Vulkan reads; the others
    // are ignored. That lets setBuffer pass a buffer info and a texel view together.
    write.descriptorType = binding.descriptorType;
    write.pBufferInfo = bufferInfo;
    write.pImageInfo = imageInfo;
    write.pTexelBufferView = texelBufferView;
    vkf.vkUpdateDescriptorSets(device->vk, 1, &write, 0, nullptr);
}

void VulkanDescriptorSet::write(uint32_t descriptorIndex, const VkDescriptorBufferInfo *bufferInfo,
                                const VkDescriptorImageInfo *imageInfo, const VkBufferView *texelBufferView, const void *next) {
    uint32_t bindingIndex = 0;
    uint32_t element = 0;
    // Indices past the ranges (or past a boundless range's real size) have
    // no descriptor to write: they are dropped.
    if (vk == VK_NULL_HANDLE || !vktables::locateDescriptor(setLayout->lookup, descriptorIndex, bindingIndex, element)) {
        return;
    }
    writeElement(bindingIndex, element, bufferInfo, imageInfo, texelBufferView, next);
}

void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                                    const RenderBufferStructuredView *bufferStructuredView,
                                    const RenderBufferFormattedView *bufferFormattedView) {
    if (buffer == nullptr) {
        return;
    }
    const auto *vulkanBuffer = static_cast<const VulkanBuffer *>(buffer);
    VkDescriptorBufferInfo bufferInfo = {};
    bufferInfo.buffer = vulkanBuffer->vk;
    if (bufferStructuredView != nullptr && bufferFormattedView == nullptr) {
        // The stride is widened first so the product is computed in 64 bits. A stride of 16 with
        // first element 10 gives offset 160. With a formatted view the offset stays 0, as a texel
        // buffer view carries its own.
        bufferInfo.offset = uint64_t(bufferStructuredView->structureByteStride) * bufferStructuredView->firstElement;
    }
    bufferInfo.range = bufferSize > 0 ? bufferSize : vulkanBuffer->desc.size;
    const VkBufferView *texelView = nullptr;
    if (bufferFormattedView != nullptr) {
        texelView = &static_cast<const VulkanBufferFormattedView *>(bufferFormattedView)->vk;
    }
    write(descriptorIndex, &bufferInfo, nullptr, texelView);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                                     const RenderTextureView *textureView) {
    if (texture == nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    // An explicit view takes precedence; otherwise the texture's own view is used.
    imageInfo.imageView = textureView != nullptr ? static_cast<const VulkanTextureView *>(textureView)->vk
                                                 : static_cast<const VulkanTexture *>(texture)->imageView;
    // Must match the layout the image is actually in when shaders read it, as the descriptor
    // performs no transition.
    imageInfo.imageLayout = vktables::toVk(textureLayout);
    write(descriptorIndex, nullptr, &imageInfo, nullptr);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) {
    if (sampler == nullptr) {
        return;
    }
    VkDescriptorImageInfo imageInfo = {};
    imageInfo.sampler = static_cast<const VulkanSampler *>(sampler)->vk;
    write(descriptorIndex, nullptr, &imageInfo, nullptr);
}

void VulkanDescriptorSet::setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) {
    const auto *structure = static_cast<const VulkanAccelerationStructure *>(accelerationStructure);
    // The cast keeps a null pointer null, so testing after it is enough.
    if (structure == nullptr || structure->vk == VK_NULL_HANDLE) {
        return;
    }
    // Acceleration structures have no info pointer in the write struct; the handle travels in this
    // extension struct through pNext. A local is enough because the update consumes it before
    // returning.
    VkWriteDescriptorSetAccelerationStructureKHR structureWrite = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR};
    structureWrite.accelerationStructureCount = 1;
    structureWrite.pAccelerationStructures = &structure->vk;
    write(descriptorIndex, nullptr, nullptr, nullptr, &structureWrite);
}

} // namespace strov
