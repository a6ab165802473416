/*
 * Serves the Vulkan driver's host allocations from blocks that are filled front to back. A request
 * that doesn't fit the current block goes on to the next block, a new one or the heap, and a
 * header in front of each allocation tells release which of these it came from. Giving block
 * memory back only lowers the live count; the space itself returns when rewind finds that count at
 * zero.
 */
#include "vulkan_command_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace strov {

namespace {

constexpr size_t firstBlockSize = 64 * 1024;
constexpr size_t largestBlockSize = 4 * 1024 * 1024;

} // namespace

VulkanCommandArena::VulkanCommandArena() {
    callbacks_.pUserData = this;
    callbacks_.pfnAllocation = onAllocation;
    callbacks_.pfnReallocation = onReallocation;
    callbacks_.pfnFree = onFree;
}

bool VulkanCommandArena::rewind() {
    if (live_ != 0) {
        return false;
    }
    // Only the fill position moves back; the blocks stay allocated for the next recording. Heap
    // allocations aren't in live_, so they don't hold up a rewind.
    if (!blocks_.empty() && serving_) {
        fillBlock(0);
    }
    return true;
}

void VulkanCommandArena::fillBlock(size_t index) {
    current_ = index;
    cursor_ = reinterpret_cast<uintptr_t>(blocks_[index].bytes.get());
    limit_ = cursor_ + blocks_[index].size;
}

void *VulkanCommandArena::allocateBeyondBlock(size_t size, size_t alignment) {
    if (serving_ && size <= largeRequest) {
        if (void *memory = fromBlocks(size, alignment)) {
            return memory;
        }
    }
    return fromHeap(size, alignment);
}

// The current block has no room: the next one that has, else a new one.
void *VulkanCommandArena::fromBlocks(size_t size, size_t alignment) {
    // Moving on gives up the rest of the block until the next rewind.
    while (current_ + 1 < blocks_.size()) {
        fillBlock(current_ + 1);
        if (placeAfterHeader(cursor_, alignment) + size <= limit_) {
            return allocate(size, alignment);
        }
    }
    // The blocks double up to a limit, so a long list settles on a few.
    const size_t last = blocks_.empty() ? 0 : blocks_.back().size;
    // A last size of 0 clamps up to 64 KiB, then come 128 KiB, 256 KiB and so on up to 4 MiB. The
    // second operand covers a request larger than that, such as 200 KiB as the very first one, so
    // the allocate call below finds room in the new block.
    const size_t blockSize = std::max(std::clamp(last * 2, firstBlockSize, largestBlockSize),
                                      size + alignment + sizeof(Header));
    if (capacity_ + blockSize > capacityCap) {
        return nullptr;
    }
    blocks_.push_back({std::make_unique_for_overwrite<uint8_t[]>(blockSize), blockSize});
    capacity_ += blockSize;
    fillBlock(blocks_.size() - 1);
    return allocate(size, alignment);
}

void *VulkanCommandArena::fromHeap(size_t size, size_t alignment) {
    // Room for the header plus the worst padding that placeAfterHeader can add.
    const size_t a = std::max<size_t>(alignment, alignof(Header));
    void *block = std::malloc(size + a + sizeof(Header));
    if (block == nullptr) {
        return nullptr;
    }
    heapAllocations_++;
    const uintptr_t place = placeAfterHeader(reinterpret_cast<uintptr_t>(block), alignment);
    Header *header = reinterpret_cast<Header *>(place) - 1;
    header->size = size;
    header->heapBlock = block;
    return reinterpret_cast<void *>(place);
}

void *VulkanCommandArena::reallocate(void *original, size_t size, size_t alignment) {
    if (original == nullptr) {
        return allocate(size, alignment);
    }
    if (size == 0) {
        release(original);
        return nullptr;
    }
    // The new memory is taken before the old is released: when it fails, the original must stay
    // valid, as Vulkan demands of a reallocation callback.
    void *moved = allocate(size, alignment);
    if (moved != nullptr) {
        memcpy(moved, original, std::min(size, (reinterpret_cast<Header *>(original) - 1)->size));
        release(original);
    }
    return moved;
}

void VulkanCommandArena::releaseToHeap(void *block) { std::free(block); }

void *VKAPI_CALL VulkanCommandArena::onAllocation(void *arena, size_t size, size_t alignment, VkSystemAllocationScope) {
    return static_cast<VulkanCommandArena *>(arena)->allocate(size, alignment);
}

void *VKAPI_CALL VulkanCommandArena::onReallocation(void *arena, void *original, size_t size, size_t alignment,
                                                     VkSystemAllocationScope) {
    return static_cast<VulkanCommandArena *>(arena)->reallocate(original, size, alignment);
}

void VKAPI_CALL VulkanCommandArena::onFree(void *arena, void *memory) {
    static_cast<VulkanCommandArena *>(arena)->release(memory);
}

} // namespace strov
