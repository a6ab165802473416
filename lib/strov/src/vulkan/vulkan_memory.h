// GPU memory for buffers and textures: per memory type a list of blocks from
// which resources are placed with the best-fit range allocator (or the
// linear one for pools that ask for it), and memory of their own for large or
// committed resources. Host-visible memory is mapped once, persistently;
// non-coherent ranges are flushed and invalidated explicitly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "../free_range_allocator.h"
#include "../linear_range_allocator.h"
#include "strov/render_interface.h"
#include "vulkan_dispatch.h"

namespace strov {

struct VulkanMemoryBlock;
class VulkanMemoryBlockList;

struct VulkanAllocation {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t memoryType = 0;
    void *mapped = nullptr; // points at `offset` inside the memory
    bool coherent = true;
    VulkanMemoryBlock *block = nullptr; // null for a dedicated allocation
    VulkanMemoryBlockList *list = nullptr;
};

// What a resource asks of its memory.
struct VulkanMemoryRequest {
    VkMemoryPropertyFlags required = 0;
    VkMemoryPropertyFlags preferred = 0;
    VkMemoryPropertyFlags avoided = 0;
    bool dedicated = false;
    // Buffers and linear images vs optimally tiled images: kept apart so
    // bufferImageGranularity never matters between neighbours.
    bool optimalImage = false;
};

// Preferences by heap type; `forTexture` gives device-local preference.
VulkanMemoryRequest memoryRequestFor(RenderHeapType heapType, bool committed, bool forTexture);

// Memory type index with every required flag and the fewest misses of the
// preferences, or -1.
int chooseMemoryType(const VkPhysicalDeviceMemoryProperties &properties, uint32_t typeBits, const VulkanMemoryRequest &request);

// vkAllocateMemory of one memory type, with the device-address flag when asked.
VkResult allocateDeviceMemory(VkDevice device, uint32_t memoryType, uint64_t size, bool deviceAddress, VkDeviceMemory &memory);

struct VulkanMemoryStats {
    uint64_t blockCount = 0;
    uint64_t blockBytes = 0;
    uint64_t usedBytes = 0;
    uint64_t dedicatedCount = 0;
    uint64_t largestFreeRange = 0;
};

// Blocks of one memory type and one resource kind (or of one pool).
class VulkanMemoryBlockList {
public:
    VulkanMemoryBlockList(VkDevice device, uint32_t memoryType, bool hostVisible, bool coherent, bool deviceAddress,
                          uint64_t blockSize, uint64_t granularity, bool linear, uint32_t minBlockCount, uint32_t maxBlockCount);
    ~VulkanMemoryBlockList();

    VkResult allocate(uint64_t size, uint64_t alignment, VulkanAllocation &allocation);
    void free(const VulkanAllocation &allocation);
    void addStats(VulkanMemoryStats &stats);
    uint32_t memoryType() const { return memoryType_; }

private:
    VkResult createBlock(uint64_t size, VulkanMemoryBlock *&block);

    std::mutex mutex_;
    VkDevice device_;
    uint32_t memoryType_;
    bool hostVisible_;
    bool coherent_;
    bool deviceAddress_;
    uint64_t blockSize_;
    uint64_t granularity_;
    bool linear_;
    uint32_t minBlockCount_;
    uint32_t maxBlockCount_;
    std::vector<std::unique_ptr<VulkanMemoryBlock>> blocks_;
};

class VulkanMemoryAllocator {
public:
    // With `deviceAddress`, all memory can back buffers with GPU addresses.
    VulkanMemoryAllocator(VkPhysicalDevice physicalDevice, VkDevice device, const VkPhysicalDeviceLimits &limits, bool deviceAddress);
    ~VulkanMemoryAllocator();

    // `pool` may be null; a pool whose memory type the resource cannot use
    // falls back to the shared blocks.
    VkResult allocate(const VkMemoryRequirements &requirements, const VulkanMemoryRequest &request,
                      VulkanMemoryBlockList *pool, VulkanAllocation &allocation);
    void free(VulkanAllocation &allocation);

    // Make CPU writes visible to the GPU / GPU writes visible to the CPU for
    // [offset, offset + size) of the allocation (no-ops on coherent memory).
    void flush(const VulkanAllocation &allocation, uint64_t offset, uint64_t size);
    void invalidate(const VulkanAllocation &allocation, uint64_t offset, uint64_t size);

    std::unique_ptr<VulkanMemoryBlockList> createPool(uint32_t memoryType, bool linear, uint32_t minBlockCount,
                                                      uint32_t maxBlockCount);

    const VkPhysicalDeviceMemoryProperties &memoryProperties() const { return memoryProperties_; }
    uint64_t blockSize() const { return blockSize_; }
    VulkanMemoryStats stats();

private:
    VkResult allocateDedicated(uint32_t memoryType, uint64_t size, VulkanAllocation &allocation);
    VkMappedMemoryRange mappedRange(const VulkanAllocation &allocation, uint64_t offset, uint64_t size) const;

    VkDevice device_;
    bool deviceAddress_;
    VkPhysicalDeviceMemoryProperties memoryProperties_ = {};
    uint64_t granularity_;
    uint64_t nonCoherentAtomSize_;
    uint64_t blockSize_;
    // Index: memoryType * 2 + optimalImage.
    std::vector<std::unique_ptr<VulkanMemoryBlockList>> lists_;
    std::mutex dedicatedMutex_;
    uint64_t dedicatedCount_ = 0;
};

} // namespace strov
