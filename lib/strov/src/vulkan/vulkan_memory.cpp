/*
 * Picks a Vulkan memory type for a resource and gives it either a slice of a shared block or a
 * device memory object to itself. The allocator tries a fitting pool first, then scores the memory
 * types, then sends large or dedicated requests to their own memory and the rest to a block list.
 * A list scans its blocks in order and adds one when none has room. The filled VulkanAllocation
 * remembers its list and block, which is how free() finds the way back; a null list marks
 * dedicated memory. Each list has its own lock.
 */
#include "vulkan_memory.h"

#include <algorithm>
#include <bit>

#include "strov/alignment.h"
#include "vulkan_tables.h"

namespace strov {

namespace {

// Upper bound of the block size, 64 MiB; the allocator's constructor may settle on less when a
// heap is small.
constexpr uint64_t MaxBlockSize = 64ull << 20;

} // namespace

// One device memory object shared by many placements. Both range allocators are reset to the full
// size, but the owning list uses just the one that its linear flag selects.
struct VulkanMemoryBlock {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t size = 0;
    uint8_t *mapped = nullptr;
    FreeRangeAllocator ranges;
    LinearRangeAllocator linear;
    // Placements not yet freed; at zero the block becomes a candidate for release in
    // VulkanMemoryBlockList::free.
    uint64_t liveAllocations = 0;
};

VulkanMemoryRequest memoryRequestFor(RenderHeapType heapType, bool committed, bool forTexture) {
    VulkanMemoryRequest request;
    request.dedicated = committed;
    request.optimalImage = forTexture;
    // Textures ignore the heap type. Device-local is a preference and not a requirement, so a
    // texture still finds a type where its memoryTypeBits allow no device-local one.
    if (forTexture) {
        request.preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        return request;
    }
    switch (heapType) {
    case RenderHeapType::DEFAULT:
        request.preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        // Avoiding host-visible memory keeps scarce CPU-mappable device memory for those who need
        // it: a purely device-local type costs 0 here, a device-local and host-visible one 1, a
        // host-visible one outside the device 2.
        request.avoided = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    case RenderHeapType::UPLOAD:
        request.required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        request.preferred = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        break;
    case RenderHeapType::READBACK:
        request.required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        request.preferred = VK_MEMORY_PROPERTY_HOST_CACHED_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        break;
    case RenderHeapType::GPU_UPLOAD:
        request.required = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        break;
    default:
        break;
    }
    return request;
}

int chooseMemoryType(const VkPhysicalDeviceMemoryProperties &properties, uint32_t typeBits, const VulkanMemoryRequest &request) {
    int best = -1;
    // Higher than a sum of two 32-bit popcounts can get, so the first type that passes both
    // filters is taken.
    int bestCost = 1 << 30;
    for (uint32_t i = 0; i < properties.memoryTypeCount; i++) {
        if ((typeBits & (1u << i)) == 0) {
            continue;
        }
        const VkMemoryPropertyFlags flags = properties.memoryTypes[i].propertyFlags;
        if ((flags & request.required) != request.required) {
            continue;
        }
        // One point per preferred flag that is missing and per avoided flag that is present. An
        // UPLOAD request scores 0 on a host-visible coherent type and 1 on a host-visible type
        // without coherence. The strict comparison below leaves ties with the lower index.
        const int cost = std::popcount(uint32_t(request.preferred & ~flags)) + std::popcount(uint32_t(request.avoided & flags));
        if (cost < bestCost) {
            best = int(i);
            bestCost = cost;
        }
    }
    return best;
}

VkResult allocateDeviceMemory(VkDevice device, uint32_t memoryType, uint64_t size, bool deviceAddress, VkDeviceMemory &memory) {
    VkMemoryAllocateInfo info = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = size;
    info.memoryTypeIndex = memoryType;
    // Declared outside the branch because info.pNext may point at it until vkAllocateMemory
    // returns.
    VkMemoryAllocateFlagsInfo flagsInfo = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO};
    if (deviceAddress) {
        flagsInfo.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        info.pNext = &flagsInfo;
    }
    memory = VK_NULL_HANDLE;
    return vkf.vkAllocateMemory(device, &info, nullptr, &memory);
}

VulkanMemoryBlockList::VulkanMemoryBlockList(VkDevice device, uint32_t memoryType, bool hostVisible, bool coherent,
                                             bool deviceAddress, uint64_t blockSize, uint64_t granularity, bool linear, uint32_t minBlockCount,
                                             uint32_t maxBlockCount)
    : device_(device), memoryType_(memoryType), hostVisible_(hostVisible), coherent_(coherent), deviceAddress_(deviceAddress),
      blockSize_(blockSize),
      granularity_(granularity), linear_(linear), minBlockCount_(minBlockCount), maxBlockCount_(maxBlockCount) {
    // A failed block ends the loop without an error, so the list may start with fewer blocks than
    // asked; allocate() adds blocks later on demand. No lock is needed while the object is under
    // construction.
    for (uint32_t i = 0; i < minBlockCount; i++) {
        VulkanMemoryBlock *block = nullptr;
        if (createBlock(blockSize_, block) != VK_SUCCESS) {
            break;
        }
    }
}

// Releases the blocks whatever still lives in them, so resources placed here must be gone first.
// Freeing mapped memory also unmaps it.
VulkanMemoryBlockList::~VulkanMemoryBlockList() {
    for (auto &block : blocks_) {
        if (block->memory != VK_NULL_HANDLE) {
            vkf.vkFreeMemory(device_, block->memory, nullptr);
        }
    }
}

// Takes no lock itself: allocate() calls it with mutex_ held, and locking again would deadlock. A
// block joins blocks_ only after allocation and mapping have both succeeded.
VkResult VulkanMemoryBlockList::createBlock(uint64_t size, VulkanMemoryBlock *&block) {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkResult res = allocateDeviceMemory(device_, memoryType_, size, deviceAddress_, memory);
    if (res != VK_SUCCESS) {
        return res;
    }
    void *mapped = nullptr;
    if (hostVisible_) {
        // Vulkan allows one mapping of a memory object at a time, so the whole block is mapped
        // once and its placements share this pointer.
        res = vkf.vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
        if (res != VK_SUCCESS) {
            vkf.vkFreeMemory(device_, memory, nullptr);
            return res;
        }
    }
    auto owned = std::make_unique<VulkanMemoryBlock>();
    owned->memory = memory;
    owned->size = size;
    owned->mapped = static_cast<uint8_t *>(mapped);
    owned->ranges.reset(size);
    owned->linear.reset(size);
    block = owned.get();
    blocks_.push_back(std::move(owned));
    return VK_SUCCESS;
}

VkResult VulkanMemoryBlockList::allocate(uint64_t size, uint64_t alignment, VulkanAllocation &allocation) {
    // Pools mix buffers and images in one block: keep every placement on its
    // own granularity page so linear and optimal resources never alias one.
    alignment = std::max<uint64_t>({alignment, granularity_, 1});
    // With a granularity of 1024, a request of 1500 bytes aligned to 256 becomes 2048 bytes
    // aligned to 1024. The shared lists pass a granularity of 1, which leaves the size as it is.
    size = alignUp(size, granularity_);
    std::lock_guard lock(mutex_);
    // Tries one block and writes the allocation only on success, so a failed request leaves the
    // caller's struct untouched.
    auto place = [&](VulkanMemoryBlock &block) -> bool {
        uint64_t offset = FreeRangeAllocator::InvalidOffset;
        if (linear_) {
            offset = block.linear.allocate(size, alignment);
            // Maps the linear allocator's own failure value to the one tested below for both
            // kinds.
            if (offset == LinearRangeAllocator::InvalidOffset) offset = FreeRangeAllocator::InvalidOffset;
        } else {
            offset = block.ranges.allocate(size, alignment);
        }
        if (offset == FreeRangeAllocator::InvalidOffset) {
            return false;
        }
        block.liveAllocations++;
        allocation.memory = block.memory;
        allocation.offset = offset;
        // The rounded size is stored, not the requested one, because free() has to hand back
        // exactly the range that was taken.
        allocation.size = size;
        allocation.memoryType = memoryType_;
        allocation.mapped = block.mapped != nullptr ? block.mapped + offset : nullptr;
        allocation.coherent = coherent_;
        allocation.block = &block;
        allocation.list = this;
        return true;
    };
    for (auto &block : blocks_) {
        if (place(*block)) {
            return VK_SUCCESS;
        }
    }
    // A maximum of 0 means no limit on the number of blocks.
    if (maxBlockCount_ != 0 && blocks_.size() >= maxBlockCount_) {
        return VK_ERROR_OUT_OF_DEVICE_MEMORY;
    }
    VulkanMemoryBlock *block = nullptr;
    // A request larger than blockSize_ gets a block of its own size; this matters for pools, which
    // receive requests without the size check of the shared lists.
    const VkResult res = createBlock(std::max(blockSize_, alignUp(size, alignment)), block);
    if (res != VK_SUCCESS) {
        return res;
    }
    return place(*block) ? VK_SUCCESS : VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

void VulkanMemoryBlockList::free(const VulkanAllocation &allocation) {
    std::lock_guard lock(mutex_);
    VulkanMemoryBlock &block = *allocation.block;
    if (linear_) {
        block.linear.free(allocation.offset, allocation.size);
    } else {
        block.ranges.free(allocation.offset, allocation.size);
    }
    // The block counts itself among the empty ones below, so a count under 2 means that it is the
    // only empty block and stays. If another block was already empty, this one is released.
    if (--block.liveAllocations != 0) {
        return;
    }
    // Keep one empty block (and the pool's minimum) for the next request;
    // return the rest of the memory to the device.
    if (blocks_.size() <= minBlockCount_) {
        return;
    }
    size_t emptyBlocks = 0;
    for (const auto &other : blocks_) {
        emptyBlocks += other->liveAllocations == 0 ? 1 : 0;
    }
    if (emptyBlocks < 2) {
        return;
    }
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (it->get() == &block) {
            // The memory goes back before erase() destroys the struct that holds its handle. After
            // the erase both `block` and `it` dangle, hence the immediate return.
            vkf.vkFreeMemory(device_, block.memory, nullptr);
            blocks_.erase(it);
            return;
        }
    }
}

// Adds to the totals already in `stats`, so one struct can be passed through several lists;
// largestFreeRange is a maximum over blocks and not a sum.
void VulkanMemoryBlockList::addStats(VulkanMemoryStats &stats) {
    std::lock_guard lock(mutex_);
    for (auto &block : blocks_) {
        stats.blockCount++;
        stats.blockBytes += block->size;
        const uint64_t freeBytes = linear_ ? block->size - block->linear.heldSize() : block->ranges.freeSize();
        const uint64_t largest = linear_ ? block->linear.largestFreeRange() : block->ranges.largestFreeRange();
        stats.usedBytes += block->size - freeBytes;
        stats.largestFreeRange = std::max(stats.largestFreeRange, largest);
    }
}

VulkanMemoryAllocator::VulkanMemoryAllocator(VkPhysicalDevice physicalDevice, VkDevice device, const VkPhysicalDeviceLimits &limits,
                                             bool deviceAddress)
    : device_(device), deviceAddress_(deviceAddress), granularity_(std::max<uint64_t>(1, limits.bufferImageGranularity)),
      nonCoherentAtomSize_(std::max<uint64_t>(1, limits.nonCoherentAtomSize)) {
    vkf.vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties_);
    uint64_t smallestHeap = ~0ull;
    for (uint32_t i = 0; i < memoryProperties_.memoryHeapCount; i++) {
        smallestHeap = std::min<uint64_t>(smallestHeap, memoryProperties_.memoryHeaps[i].size);
    }
    // An eighth of the smallest heap, kept between 1 MiB and 64 MiB: a 256 MiB heap gives 32 MiB
    // blocks, a 4 MiB heap gives 1 MiB, and 8 GiB is capped at 64 MiB.
    blockSize_ = std::min(MaxBlockSize, std::max<uint64_t>(smallestHeap / 8, 1ull << 20));
    lists_.resize(size_t(memoryProperties_.memoryTypeCount) * 2);
    for (uint32_t type = 0; type < memoryProperties_.memoryTypeCount; type++) {
        const VkMemoryPropertyFlags flags = memoryProperties_.memoryTypes[type].propertyFlags;
        const bool hostVisible = flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        const bool coherent = flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        for (int kind = 0; kind < 2; kind++) {
            // Inside one kind there is no linear/optimal neighbourhood, so
            // only the resources' own alignment applies.
            lists_[type * 2 + kind] =
                std::make_unique<VulkanMemoryBlockList>(device, type, hostVisible, coherent, deviceAddress, blockSize_, 1, false, 0, 0);
        }
    }
}

// Destroying lists_ frees the shared blocks. Dedicated memory is merely counted, so its holders
// must pass it to free() beforehand.
VulkanMemoryAllocator::~VulkanMemoryAllocator() = default;

// The caller owns the pool and must keep it alive as long as its allocations, which point back to
// it. Unlike the shared lists it gets the real granularity, since buffers and images can be
// neighbours in it.
std::unique_ptr<VulkanMemoryBlockList> VulkanMemoryAllocator::createPool(uint32_t memoryType, bool linear,
                                                                         uint32_t minBlockCount, uint32_t maxBlockCount) {
    const VkMemoryPropertyFlags flags = memoryProperties_.memoryTypes[memoryType].propertyFlags;
    return std::make_unique<VulkanMemoryBlockList>(device_, memoryType, (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0,
                                                   (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0, deviceAddress_, blockSize_,
                                                   granularity_, linear, minBlockCount, maxBlockCount);
}

VkResult VulkanMemoryAllocator::allocateDedicated(uint32_t memoryType, uint64_t size, VulkanAllocation &allocation) {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkResult res = allocateDeviceMemory(device_, memoryType, size, deviceAddress_, memory);
    if (res != VK_SUCCESS) {
        return res;
    }
    const VkMemoryPropertyFlags flags = memoryProperties_.memoryTypes[memoryType].propertyFlags;
    void *mapped = nullptr;
    if (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) {
        res = vkf.vkMapMemory(device_, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
        if (res != VK_SUCCESS) {
            vkf.vkFreeMemory(device_, memory, nullptr);
            return res;
        }
    }
    // Clearing the struct leaves list and block null, which later routes free() and mappedRange()
    // to the dedicated case.
    allocation = {};
    allocation.memory = memory;
    allocation.size = size;
    allocation.memoryType = memoryType;
    allocation.mapped = mapped;
    allocation.coherent = (flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    std::lock_guard lock(dedicatedMutex_);
    dedicatedCount_++;
    return VK_SUCCESS;
}

VkResult VulkanMemoryAllocator::allocate(const VkMemoryRequirements &requirements, const VulkanMemoryRequest &request,
                                         VulkanMemoryBlockList *pool, VulkanAllocation &allocation) {
    // A matching pool takes precedence over the dedicated flag and the size limit, and its failure
    // is returned as it is, without trying the shared blocks.
    if (pool != nullptr && (requirements.memoryTypeBits & (1u << pool->memoryType())) != 0) {
        return pool->allocate(requirements.size, requirements.alignment, allocation);
    }
    const int memoryType = chooseMemoryType(memoryProperties_, requirements.memoryTypeBits, request);
    if (memoryType < 0) {
        return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    // With 64 MiB blocks, 32 MiB still goes into a block and one byte more gets its own memory.
    if (request.dedicated || requirements.size > blockSize_ / 2) {
        return allocateDedicated(uint32_t(memoryType), requirements.size, allocation);
    }
    return lists_[size_t(memoryType) * 2 + (request.optimalImage ? 1 : 0)]->allocate(requirements.size, requirements.alignment,
                                                                                     allocation);
}

void VulkanMemoryAllocator::free(VulkanAllocation &allocation) {
    if (allocation.memory == VK_NULL_HANDLE) {
        return;
    }
    if (allocation.list != nullptr) {
        allocation.list->free(allocation);
    } else {
        vkf.vkFreeMemory(device_, allocation.memory, nullptr);
        std::lock_guard lock(dedicatedMutex_);
        dedicatedCount_--;
    }
    // Resetting the handle turns a second free() of the same struct into a no-op.
    allocation = {};
}

// Vulkan wants non-coherent ranges aligned to the atom size, or ending at the end of the memory
// object. The limit is therefore the whole block for a placement and the allocation's size for
// dedicated memory, and the offset counts from the start of the memory object.
VkMappedMemoryRange VulkanMemoryAllocator::mappedRange(const VulkanAllocation &allocation, uint64_t offset, uint64_t size) const {
    const uint64_t memorySize = allocation.block != nullptr ? allocation.block->size : allocation.size;
    const vktables::MappedRange range =
        vktables::nonCoherentRange(allocation.offset + offset, size, nonCoherentAtomSize_, memorySize);
    VkMappedMemoryRange memoryRange = {VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
    memoryRange.memory = allocation.memory;
    memoryRange.offset = range.offset;
    memoryRange.size = range.size;
    return memoryRange;
}

// Call after the CPU writes and before submitting the work that reads them.
void VulkanMemoryAllocator::flush(const VulkanAllocation &allocation, uint64_t offset, uint64_t size) {
    if (allocation.coherent || allocation.mapped == nullptr || size == 0) {
        return;
    }
    const VkMappedMemoryRange range = mappedRange(allocation, offset, size);
    vkf.vkFlushMappedMemoryRanges(device_, 1, &range);
}

// Call once the GPU work has finished and before the CPU reads, or stale cached data may be seen.
void VulkanMemoryAllocator::invalidate(const VulkanAllocation &allocation, uint64_t offset, uint64_t size) {
    if (allocation.coherent || allocation.mapped == nullptr || size == 0) {
        return;
    }
    const VkMappedMemoryRange range = mappedRange(allocation, offset, size);
    vkf.vkInvalidateMappedMemoryRanges(device_, 1, &range);
}

// Covers the shared lists and dedicated memory. Blocks of pools are absent, because their lists
// belong to whoever called createPool.
VulkanMemoryStats VulkanMemoryAllocator::stats() {
    VulkanMemoryStats stats;
    for (auto &list : lists_) {
        list->addStats(stats);
    }
    std::lock_guard lock(dedicatedMutex_);
    stats.dedicatedCount = dedicatedCount_;
    return stats;
}

} // namespace strov
