// The memory a command pool's driver allocates while a list is recorded.
// Without callbacks of our own, a driver like lavapipe mallocs every
// recorded command and frees them one by one when the list is reset; here
// they come from blocks the list keeps, handed out by a bump pointer and
// emptied in one step when the list begins again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vulkan_dispatch.h"

namespace strov {

class VulkanCommandArena {
public:
    // Single requests above this go to the heap; so does everything once the
    // blocks hold this much in total.
    static constexpr size_t largeRequest = 256 * 1024;
    static constexpr size_t capacityCap = 64 * 1024 * 1024;

    VulkanCommandArena();
    VulkanCommandArena(const VulkanCommandArena &) = delete;
    VulkanCommandArena &operator=(const VulkanCommandArena &) = delete;

    // For the pool's create and destroy calls and all its allocations. The
    // pool is used only by the thread recording its one list, so nothing
    // here locks.
    const VkAllocationCallbacks *callbacks() const { return &callbacks_; }

    // Serving from the blocks starts here: what the pool and its buffer
    // allocate at creation lives as long as they do, so it takes the heap.
    void startServing() {
        serving_ = true;
        if (!blocks_.empty()) {
            fillBlock(0);
        }
    }

    // After the list's reset: when the driver has given back everything the
    // blocks hold, they are emptied at once. Returns whether they were; if
    // the driver still holds some of it, the blocks go on from where they are.
    bool rewind();

    // Block allocations the driver has not given back.
    size_t live() const { return live_; }
    // Requests that went to the heap since creation.
    uint64_t heapAllocations() const { return heapAllocations_; }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    // Every allocation is preceded by its size and, for the heap, the block
    // malloc returned: free and realloc need both and the driver gives neither.
    struct Header {
        size_t size;
        void *heapBlock;
    };

    // Where an allocation of `alignment` starts after a header placed at `start`.
    static uintptr_t placeAfterHeader(uintptr_t start, size_t alignment) {
        const size_t a = alignment > alignof(Header) ? alignment : alignof(Header);
        return (start + sizeof(Header) + a - 1) & ~uintptr_t(a - 1);
    }

    // The driver asks for a few small pieces per recorded command, so the
    // common case is a bump inside the current block, kept inline here;
    // everything else (the next block, a new one, the heap) is out of line.
    void *allocate(size_t size, size_t alignment) {
        const uintptr_t place = placeAfterHeader(cursor_, alignment);
        if (place + size <= limit_ && size <= largeRequest) {
            cursor_ = place + size;
            Header *header = reinterpret_cast<Header *>(place) - 1;
            header->size = size;
            header->heapBlock = nullptr;
            live_++;
            return reinterpret_cast<void *>(place);
        }
        return allocateBeyondBlock(size, alignment);
    }
    void release(void *memory) {
        if (memory == nullptr) {
            return;
        }
        Header *header = reinterpret_cast<Header *>(memory) - 1;
        if (header->heapBlock != nullptr) {
            releaseToHeap(header->heapBlock);
        } else {
            live_--;
        }
    }
    void *allocateBeyondBlock(size_t size, size_t alignment);
    void *reallocate(void *original, size_t size, size_t alignment);
    void *fromBlocks(size_t size, size_t alignment);
    void *fromHeap(size_t size, size_t alignment);
    static void releaseToHeap(void *block);
    // Makes block `index` the one being filled, from its start.
    void fillBlock(size_t index);

    static void *VKAPI_CALL onAllocation(void *arena, size_t size, size_t alignment, VkSystemAllocationScope);
    static void *VKAPI_CALL onReallocation(void *arena, void *original, size_t size, size_t alignment,
                                           VkSystemAllocationScope);
    static void VKAPI_CALL onFree(void *arena, void *memory);

    VkAllocationCallbacks callbacks_ = {};
    std::vector<Block> blocks_;
    size_t capacity_ = 0;
    size_t current_ = 0;  // index of the block being filled
    // The free part of that block; both 0 while not serving, so every
    // request takes the slow path to the heap.
    uintptr_t cursor_ = 0;
    uintptr_t limit_ = 0;
    size_t live_ = 0;
    uint64_t heapAllocations_ = 0;
    bool serving_ = false;
};

} // namespace strov
