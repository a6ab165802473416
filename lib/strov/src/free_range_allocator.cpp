/*
 * Hands out aligned ranges of an abstract address space and merges them again when freed. Free
 * ranges sit in two maps, by offset for finding neighbours and by size for finding a fit, and each
 * entry points to its partner. Insert and erase change both maps together but leave freeSize_ to
 * their callers.
 */
#include "free_range_allocator.h"

#include <cassert>

#include "strov/alignment.h"

namespace strov {

void FreeRangeAllocator::reset(uint64_t capacity) {
    byOffset_.clear();
    bySize_.clear();
    capacity_ = capacity;
    freeSize_ = capacity;
    if (capacity > 0) {
        insert(0, capacity);
    }
}

void FreeRangeAllocator::insert(uint64_t offset, uint64_t size) {
    auto [it, inserted] = byOffset_.emplace(offset, Range{size, {}});
    assert(inserted);
    (void)inserted;
    // upper_bound keeps equal sizes in the order they became free.
    it->second.bySize = bySize_.insert(bySize_.upper_bound(size), {size, it});
}

void FreeRangeAllocator::erase(OffsetMap::iterator it) {
    // The size entry goes first, because its iterator is stored in the node the next line
    // destroys.
    bySize_.erase(it->second.bySize);
    byOffset_.erase(it);
}

uint64_t FreeRangeAllocator::allocate(uint64_t size, uint64_t alignment) {
    if (size == 0 || size > freeSize_) {
        return InvalidOffset;
    }
    if (alignment == 0) {
        alignment = 1;
    }
    // Tries the smallest sufficient range first; alignment padding can still rule it out.
    for (auto sizeIt = bySize_.lower_bound(size); sizeIt != bySize_.end(); ++sizeIt) {
        const OffsetMap::iterator rangeIt = sizeIt->second;
        const uint64_t rangeOffset = rangeIt->first;
        const uint64_t rangeSize = rangeIt->second.size;
        const uint64_t alignedOffset = alignUp(rangeOffset, alignment);
        const uint64_t padding = alignedOffset - rangeOffset;
        if (padding + size > rangeSize) {
            continue;
        }
        // For size 50 aligned to 64 in a free range of 200 at 100, the result is 128, leaving 28
        // free before it and 122 after.
        erase(rangeIt);
        if (padding > 0) {
            insert(rangeOffset, padding);
        }
        const uint64_t tail = rangeSize - padding - size;
        if (tail > 0) {
            insert(alignedOffset + size, tail);
        }
        freeSize_ -= size;
        return alignedOffset;
    }
    return InvalidOffset;
}

bool FreeRangeAllocator::free(uint64_t offset, uint64_t size) {
    if (size == 0) {
        return true;
    }
    // Subtracting avoids overflow in offset + size.
    if (offset > capacity_ || size > capacity_ - offset) {
        return false;
    }
    uint64_t begin = offset;
    uint64_t end = offset + size;
    auto next = byOffset_.lower_bound(offset);
    // Overlap with a free range, as in a double free, is refused before anything changes.
    if (next != byOffset_.end() && next->first < end) {
        return false;
    }
    if (next != byOffset_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second.size > begin) {
            return false;
        }
    }
    freeSize_ += size;
    if (next != byOffset_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second.size == begin) {
            begin = prev->first;
            erase(prev);
        }
    }
    if (next != byOffset_.end() && next->first == end) {
        end += next->second.size;
        erase(next);
    }
    insert(begin, end - begin);
    return true;
}

} // namespace strov
