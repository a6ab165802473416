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
    void startServing() { serving_ = true; }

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

    void *allocate(size_t size, size_t alignment);
    void *reallocate(void *original, size_t size, size_t alignment);
    void release(void *memory);
    void *fromBlocks(size_t size, size_t alignment);
    void *fromHeap(size_t size, size_t alignment);

    static void *VKAPI_CALL onAllocation(void *arena, size_t size, size_t alignment, VkSystemAllocationScope);
    static void *VKAPI_CALL onReallocation(void *arena, void *original, size_t size, size_t alignment,
                                           VkSystemAllocationScope);
    static void VKAPI_CALL onFree(void *arena, void *memory);

    VkAllocationCallbacks callbacks_ = {};
    std::vector<Block> blocks_;
    size_t capacity_ = 0;
    size_t current_ = 0;  // index of the block being filled
    size_t used_ = 0;     // bytes used in it
    size_t live_ = 0;
    uint64_t heapAllocations_ = 0;
    bool serving_ = false;
};

} // namespace strov
