// Best-fit allocator of ranges inside a fixed span [0, capacity): GPU memory
// blocks place resources with it, descriptor heaps place descriptor runs.
// Free ranges are kept twice, by offset (to merge neighbours on free) and by
// size (to find the best fit in O(log n)); touching free ranges are always
// merged, so the free list never holds two adjacent ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace strov {

class FreeRangeAllocator {
public:
    static constexpr uint64_t InvalidOffset = ~uint64_t(0);

    explicit FreeRangeAllocator(uint64_t capacity = 0) { reset(capacity); }

    void reset(uint64_t capacity);

    // Returns the offset of `size` free units aligned to `alignment` (a power
    // of two), or InvalidOffset. Among blocks of equal size the one that
    // became free first is taken.
    uint64_t allocate(uint64_t size, uint64_t alignment = 1);
    // Gives a range back. A range that reaches past the span or overlaps
    // free space (a failed allocation's InvalidOffset, a double free) is
    // refused and changes nothing: taking it would put two free ranges over
    // the same units and hand them out twice.
    bool free(uint64_t offset, uint64_t size);

    uint64_t capacity() const { return capacity_; }
    uint64_t freeSize() const { return freeSize_; }
    uint64_t largestFreeRange() const { return bySize_.empty() ? 0 : bySize_.rbegin()->first; }
    size_t freeRangeCount() const { return byOffset_.size(); }
    bool empty() const { return freeSize_ == capacity_; }

private:
    struct Range;
    using OffsetMap = std::map<uint64_t, Range>;
    using SizeMap = std::multimap<uint64_t, OffsetMap::iterator>;
    struct Range {
        uint64_t size = 0;
        SizeMap::iterator bySize;
    };

    void insert(uint64_t offset, uint64_t size);
    void erase(OffsetMap::iterator it);

    OffsetMap byOffset_;
    SizeMap bySize_;
    uint64_t capacity_ = 0;
    uint64_t freeSize_ = 0;
};

} // namespace strov
