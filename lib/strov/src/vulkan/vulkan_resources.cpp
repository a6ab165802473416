#include "vulkan_objects.h"

namespace strov {

namespace {

// Resources are used on the queue family of every queue type: when those
// families differ, sharing is concurrent so no ownership transfer is needed.
template <typename CreateInfo>
void setSharing(const VulkanDevice *device, CreateInfo &info) {
    if (device->sharingFamilies.size() > 1) {
        info.sharingMode = VK_SHARING_MODE_CONCURRENT;
        info.queueFamilyIndexCount = uint32_t(device->sharingFamilies.size());
        info.pQueueFamilyIndices = device->sharingFamilies.data();
    } else {
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    }
}

uint64_t rangeSize(const RenderRange *range, uint64_t wholeSize, uint64_t &offset) {
    if (range == nullptr) {
        offset = 0;
        return wholeSize;
    }
    offset = range->begin;
    return range->end > range->begin ? range->end - range->begin : 0;
}

} // namespace

// VulkanBuffer

VulkanBuffer::VulkanBuffer(VulkanDevice *device, VulkanPool *pool, const RenderBufferDesc &desc)
    : device(device), pool(pool), desc(desc) {
    VkBufferCreateInfo info = {VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = desc.size;
    info.usage = vktables::bufferUsage(desc.flags, device->capabilities.bufferDeviceAddress);
    switch (desc.heapType) {
    case RenderHeapType::DEFAULT:
    case RenderHeapType::GPU_UPLOAD: info.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT; break;
    case RenderHeapType::UPLOAD: info.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT; break;
    case RenderHeapType::READBACK: info.usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT; break;
    default: break;
    }
    setSharing(device, info);
    VkResult res = vkf.vkCreateBuffer(device->vk, &info, nullptr, &vk);
    if (res == VK_SUCCESS) {
        VkMemoryRequirements requirements;
        vkf.vkGetBufferMemoryRequirements(device->vk, vk, &requirements);
        const VulkanMemoryRequest request = memoryRequestFor(desc.heapType, desc.committed, false);
        res = device->allocator->allocate(requirements, request, pool != nullptr ? pool->blocks.get() : nullptr, allocation);
        if (res == VK_SUCCESS) {
            res = vkf.vkBindBufferMemory(device->vk, vk, allocation.memory, allocation.offset);
        }
    }
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vmaCreateBuffer", res);
        if (vk != VK_NULL_HANDLE) {
            vkf.vkDestroyBuffer(device->vk, vk, nullptr);
            vk = VK_NULL_HANDLE;
        }
        device->allocator->free(allocation);
    }
}

VulkanBuffer::~VulkanBuffer() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyBuffer(device->vk, vk, nullptr);
    }
    device->allocator->free(allocation);
}

void *VulkanBuffer::map(uint32_t, const RenderRange *readRange) {
    if (allocation.mapped == nullptr) {
        reportVulkanFailure("vmaMapMemory", VK_ERROR_MEMORY_MAP_FAILED);
        return nullptr;
    }
    uint64_t offset = 0;
    const uint64_t size = rangeSize(readRange, desc.size, offset);
    device->allocator->invalidate(allocation, offset, size);
    return allocation.mapped;
}

void VulkanBuffer::unmap(uint32_t, const RenderRange *writtenRange) {
    if (allocation.mapped == nullptr) {
        return;
    }
    uint64_t offset = 0;
    const uint64_t size = rangeSize(writtenRange, desc.size, offset);
    device->allocator->flush(allocation, offset, size);
}

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<VulkanBufferFormattedView>(this, format);
}

uint64_t VulkanBuffer::getDeviceAddress() const {
    VkBufferDeviceAddressInfo info = {VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO};
    info.buffer = vk;
    return vkf.vkGetBufferDeviceAddress(device->vk, &info);
}

VulkanBufferFormattedView::VulkanBufferFormattedView(VulkanBuffer *buffer, RenderFormat format) : buffer(buffer) {
    VkBufferViewCreateInfo info = {VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO};
    info.buffer = buffer->vk;
    info.format = vktables::toVk(format);
    info.offset = 0;
    info.range = buffer->desc.size;
    const VkResult res = vkf.vkCreateBufferView(buffer->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateBufferView", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyBufferView(buffer->device->vk, vk, nullptr);
    }
}

// VulkanTexture

VulkanTexture::VulkanTexture(VulkanDevice *device, VulkanPool *pool, const RenderTextureDesc &desc)
    : device(device), pool(pool), ownership(true), desc(desc) {
    VkImageCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D: info.imageType = VK_IMAGE_TYPE_1D; break;
    case RenderTextureDimension::TEXTURE_2D: info.imageType = VK_IMAGE_TYPE_2D; break;
    case RenderTextureDimension::TEXTURE_3D: info.imageType = VK_IMAGE_TYPE_3D; break;
    default: info.imageType = VK_IMAGE_TYPE_MAX_ENUM; break;
    }
    info.format = vktables::toVk(desc.format);
    info.extent = {desc.width, desc.height, desc.depth};
    info.mipLevels = desc.mipLevels;
    info.arrayLayers = desc.arraySize;
    info.samples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
    info.tiling = desc.textureArrangement == RenderTextureArrangement::ROW_MAJOR ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
    info.usage = vktables::imageUsage(desc.flags);
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (desc.flags & RenderTextureFlag::CUBE) info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    if ((desc.flags & RenderTextureFlag::DEPTH_TARGET) && desc.multisampling.sampleLocationsEnabled) {
        info.flags |= VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT;
    }
    setSharing(device, info);
    imageFormat = info.format;
    VkResult res = vkf.vkCreateImage(device->vk, &info, nullptr, &vk);
    if (res == VK_SUCCESS) {
        VkMemoryRequirements requirements;
        vkf.vkGetImageMemoryRequirements(device->vk, vk, &requirements);
        VulkanMemoryRequest request = memoryRequestFor(RenderHeapType::DEFAULT, desc.committed, true);
        request.optimalImage = info.tiling == VK_IMAGE_TILING_OPTIMAL;
        res = device->allocator->allocate(requirements, request, pool != nullptr ? pool->blocks.get() : nullptr, allocation);
        if (res == VK_SUCCESS) {
            res = vkf.vkBindImageMemory(device->vk, vk, allocation.memory, allocation.offset);
        }
    }
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vmaCreateImage", res);
        if (vk != VK_NULL_HANDLE) {
            vkf.vkDestroyImage(device->vk, vk, nullptr);
            vk = VK_NULL_HANDLE;
        }
        device->allocator->free(allocation);
        return;
    }
    imageSubresourceRange = {aspectFlags(), 0, desc.mipLevels, 0, desc.arraySize};
    createImageView(imageFormat);
}

VulkanTexture::~VulkanTexture() {
    if (imageView != VK_NULL_HANDLE) {
        vkf.vkDestroyImageView(device->vk, imageView, nullptr);
    }
    if (ownership && vk != VK_NULL_HANDLE) {
        vkf.vkDestroyImage(device->vk, vk, nullptr);
    }
    if (ownership) {
        device->allocator->free(allocation);
    }
}

VkImageAspectFlags VulkanTexture::aspectFlags() const {
    return (desc.flags & RenderTextureFlag::DEPTH_TARGET) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

void VulkanTexture::createImageView(VkFormat format) {
    VkImageViewCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = vk;
    info.format = format;
    info.subresourceRange = imageSubresourceRange;
    switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D: info.viewType = desc.arraySize > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D; break;
    case RenderTextureDimension::TEXTURE_2D: info.viewType = desc.arraySize > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D; break;
    case RenderTextureDimension::TEXTURE_3D: info.viewType = VK_IMAGE_VIEW_TYPE_3D; break;
    default: info.viewType = VK_IMAGE_VIEW_TYPE_MAX_ENUM; break;
    }
    const VkResult res = vkf.vkCreateImageView(device->vk, &info, nullptr, &imageView);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateImageView", res);
        imageView = VK_NULL_HANDLE;
    }
}

std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDesc &viewDesc) {
    return std::make_unique<VulkanTextureView>(this, viewDesc);
}

VulkanTextureView::VulkanTextureView(VulkanTexture *texture, const RenderTextureViewDesc &desc, VkImageAspectFlags aspect)
    : texture(texture), desc(desc) {
    // A slice past the texture's end would underflow the counts: clamp it.
    const vktables::ViewRange mips = vktables::clampViewRange(texture->desc.mipLevels, desc.mipSlice, desc.mipLevels);
    const vktables::ViewRange layers = vktables::clampViewRange(texture->desc.arraySize, desc.arrayIndex, desc.arraySize);
    VkImageViewCreateInfo info = {VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = texture->vk;
    info.format = vktables::toVk(desc.format);
    info.components = {vktables::toVk(desc.componentMapping.r), vktables::toVk(desc.componentMapping.g),
                       vktables::toVk(desc.componentMapping.b), vktables::toVk(desc.componentMapping.a)};
    info.subresourceRange = {aspect != 0 ? aspect : texture->aspectFlags(), mips.first, mips.count, layers.first, layers.count};
    switch (desc.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D: info.viewType = layers.count > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D; break;
    case RenderTextureViewDimension::TEXTURE_2D: info.viewType = layers.count > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D; break;
    case RenderTextureViewDimension::TEXTURE_3D: info.viewType = VK_IMAGE_VIEW_TYPE_3D; break;
    case RenderTextureViewDimension::TEXTURE_CUBE: info.viewType = layers.count > 6 ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE; break;
    default: info.viewType = VK_IMAGE_VIEW_TYPE_MAX_ENUM; break;
    }
    const VkResult res = vkf.vkCreateImageView(texture->device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateImageView", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanTextureView::~VulkanTextureView() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyImageView(texture->device->vk, vk, nullptr);
    }
}

// VulkanPool

VulkanPool::VulkanPool(VulkanDevice *device, const RenderPoolDesc &desc) : device(device) {
    VulkanMemoryRequest request = memoryRequestFor(desc.heapType, false, false);
    if (desc.heapType == RenderHeapType::DEFAULT) {
        request.avoided = 0;
    }
    const int memoryType = chooseMemoryType(device->allocator->memoryProperties(), ~0u, request);
    if (memoryType < 0) {
        reportVulkanFailure("vmaFindMemoryTypeIndex", VK_ERROR_FEATURE_NOT_PRESENT);
        return;
    }
    blocks = device->allocator->createPool(uint32_t(memoryType), desc.useLinearAlgorithm, desc.minBlockCount, desc.maxBlockCount);
}

std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDesc &desc) {
    return std::make_unique<VulkanBuffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> VulkanPool::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<VulkanTexture>(device, this, desc);
}

// VulkanSampler

VulkanSampler::VulkanSampler(VulkanDevice *device, const RenderSamplerDesc &desc) : device(device) {
    VkSamplerCreateInfo info = {VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = vktables::toVk(desc.magFilter);
    info.minFilter = vktables::toVk(desc.minFilter);
    info.mipmapMode = vktables::toVk(desc.mipmapMode);
    info.addressModeU = vktables::toVk(desc.addressU);
    info.addressModeV = vktables::toVk(desc.addressV);
    info.addressModeW = vktables::toVk(desc.addressW);
    info.mipLodBias = desc.mipLODBias;
    info.anisotropyEnable = desc.anisotropyEnabled;
    info.maxAnisotropy = float(desc.maxAnisotropy);
    info.compareEnable = desc.comparisonEnabled;
    info.compareOp = vktables::toVk(desc.comparisonFunc);
    info.minLod = desc.minLOD;
    info.maxLod = desc.maxLOD;
    info.borderColor = vktables::toVk(desc.borderColor);
    info.unnormalizedCoordinates = VK_FALSE;
    const VkResult res = vkf.vkCreateSampler(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateSampler", res);
        vk = VK_NULL_HANDLE;
    }
}

VulkanSampler::~VulkanSampler() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroySampler(device->vk, vk, nullptr);
    }
}

// VulkanQueryPool

VulkanQueryPool::VulkanQueryPool(VulkanDevice *device, uint32_t queryCount) : device(device) {
    VkQueryPoolCreateInfo info = {VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = queryCount;
    const VkResult res = vkf.vkCreateQueryPool(device->vk, &info, nullptr, &vk);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkCreateQueryPool", res);
        vk = VK_NULL_HANDLE;
        return;
    }
    results.resize(queryCount, 0);
}

VulkanQueryPool::~VulkanQueryPool() {
    if (vk != VK_NULL_HANDLE) {
        vkf.vkDestroyQueryPool(device->vk, vk, nullptr);
    }
}

void VulkanQueryPool::queryResults() {
    if (results.empty()) {
        return;
    }
    const VkResult res = vkf.vkGetQueryPoolResults(device->vk, vk, 0, uint32_t(results.size()), results.size() * sizeof(uint64_t),
                                                  results.data(), sizeof(uint64_t), VK_QUERY_RESULT_64_BIT);
    if (res != VK_SUCCESS) {
        reportVulkanFailure("vkGetQueryPoolResults", res);
        return;
    }
    const uint64_t factor = vktables::timestampPeriodFactor(device->physicalDeviceProperties.limits.timestampPeriod);
    for (uint64_t &value : results) {
        value = vktables::ticksToNanoseconds(value, factor);
    }
}

} // namespace strov
