/*
 * Keeps the live ranges of a fixed span in a deque, oldest first, and derives every answer from
 * its two ends. Allocating looks only behind the newest range or, before a wrap, at the span's
 * start. Freeing marks the range and then trims freed entries off both ends, so the front and back
 * entries are always live.
 */
#include "linear_range_allocator.h"

#include <algorithm>

#include "strov/alignment.h"

namespace strov {

void LinearRangeAllocator::reset(uint64_t capacity) {
    ranges_.clear();
    capacity_ = capacity;
}

uint64_t LinearRangeAllocator::allocate(uint64_t size, uint64_t alignment) {
    if (size == 0 || size > capacity_) return InvalidOffset;
    if (alignment == 0) alignment = 1;
    uint64_t offset = InvalidOffset;
    if (ranges_.empty()) {
        offset = 0;
    } else {
        const uint64_t after = alignUp(newestEnd(), alignment);
        // Before wrapping the room ends at the span's end, after it at the oldest range.
        const uint64_t limit = wrapped() ? ranges_.front().offset : capacity_;
        // The room is compared by subtraction, so a huge size can't overflow; after <= limit has
        // to be tested first, or limit - after would wrap. With capacity 100, the oldest range at
        // 30 and the newest ending at 90, a request for 20 finds only 10 units here and goes to
        // offset 0.
        if (after <= limit && size <= limit - after) {
            offset = after;
        } else if (!wrapped() && size <= ranges_.front().offset) {
            offset = 0;
        }
    }
    if (offset != InvalidOffset) ranges_.push_back({offset, size, false});
    return offset;
}

void LinearRangeAllocator::free(uint64_t offset, uint64_t size) {
    if (ranges_.empty()) return;
    // The live ranges are two runs sorted by offset: from the oldest to the
    // span's end, then (wrapped) from the start to the newest.
    const uint64_t oldest = ranges_.front().offset;
    const auto wrapPoint = std::partition_point(ranges_.begin(), ranges_.end(), [&](const Range &r) { return r.offset >= oldest; });
    const auto first = offset >= oldest ? ranges_.begin() : wrapPoint;
    const auto last = offset >= oldest ? wrapPoint : ranges_.end();
    const auto found = std::lower_bound(first, last, offset, [](const Range &r, uint64_t o) { return r.offset < o; });
    // The size must match as well as the offset.
    if (found == last || found->offset != offset || found->size != size || found->freed) return;
    found->freed = true;
    while (!ranges_.empty() && ranges_.front().freed) ranges_.pop_front();
    while (!ranges_.empty() && ranges_.back().freed) ranges_.pop_back();
}

uint64_t LinearRangeAllocator::heldSize() const {
    if (ranges_.empty()) return 0;
    const uint64_t end = newestEnd();
    const uint64_t begin = ranges_.front().offset;
    return wrapped() ? (capacity_ - begin) + end : end - begin;
}

uint64_t LinearRangeAllocator::largestFreeRange() const {
    if (ranges_.empty()) return capacity_;
    if (wrapped()) return ranges_.front().offset - newestEnd();
    return std::max(capacity_ - newestEnd(), ranges_.front().offset);
}

} // namespace strov
