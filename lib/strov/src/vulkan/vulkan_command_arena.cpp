#include "vulkan_command_arena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace strov {

namespace {

// Every allocation is preceded by its size and, for the heap, the block
// malloc returned: free and realloc need both and the driver gives neither.
struct Header {
    size_t size;
    void *heapBlock;
};
static_assert(sizeof(Header) == 16);

constexpr size_t firstBlockSize = 64 * 1024;
constexpr size_t largestBlockSize = 4 * 1024 * 1024;

Header *headerOf(void *memory) { return static_cast<Header *>(memory) - 1; }

// Where an allocation of `alignment` starts after a header placed at `start`.
uintptr_t placeAfterHeader(uintptr_t start, size_t alignment) {
    const size_t a = std::max<size_t>(alignment, alignof(Header));
    return (start + sizeof(Header) + a - 1) & ~uintptr_t(a - 1);
}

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
    current_ = 0;
    used_ = 0;
    return true;
}

void *VulkanCommandArena::allocate(size_t size, size_t alignment) {
    if (serving_ && size <= largeRequest) {
        if (void *memory = fromBlocks(size, alignment)) {
            return memory;
        }
    }
    return fromHeap(size, alignment);
}

void *VulkanCommandArena::fromBlocks(size_t size, size_t alignment) {
    while (true) {
        if (current_ < blocks_.size()) {
            Block &block = blocks_[current_];
            const uintptr_t base = reinterpret_cast<uintptr_t>(block.bytes.get());
            const uintptr_t place = placeAfterHeader(base + used_, alignment);
            if (place + size <= base + block.size) {
                used_ = place + size - base;
                Header *header = reinterpret_cast<Header *>(place) - 1;
                header->size = size;
                header->heapBlock = nullptr;
                live_++;
                return reinterpret_cast<void *>(place);
            }
            if (current_ + 1 < blocks_.size()) {
                current_++;
                used_ = 0;
                continue;
            }
        }
        // The blocks double up to a limit, so a long list settles on a few.
        const size_t last = blocks_.empty() ? 0 : blocks_.back().size;
        const size_t blockSize = std::max(std::clamp(last * 2, firstBlockSize, largestBlockSize),
                                          size + alignment + sizeof(Header));
        if (capacity_ + blockSize > capacityCap) {
            return nullptr;
        }
        blocks_.push_back({std::make_unique<uint8_t[]>(blockSize), blockSize});
        capacity_ += blockSize;
        current_ = blocks_.size() - 1;
        used_ = 0;
    }
}

void *VulkanCommandArena::fromHeap(size_t size, size_t alignment) {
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
    void *moved = allocate(size, alignment);
    if (moved != nullptr) {
        memcpy(moved, original, std::min(size, headerOf(original)->size));
        release(original);
    }
    return moved;
}

void VulkanCommandArena::release(void *memory) {
    if (memory == nullptr) {
        return;
    }
    Header *header = headerOf(memory);
    if (header->heapBlock != nullptr) {
        std::free(header->heapBlock);
    } else {
        live_--;
    }
}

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
