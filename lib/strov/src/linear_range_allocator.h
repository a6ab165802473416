// Linear placement of ranges inside a fixed span [0, capacity), for memory
// pools that ask for it: each range goes right after the last one placed,
// or, once the end is reached, at the start again in front of the oldest
// live range (a ring). A freed range is given back only when it is the
// oldest or the newest live one, together with the freed ranges next to it;
// one freed in the middle waits until its neighbours go. So a pool used as a
// stack or as a ring reuses its memory at once, without any search.
#pragma once

#include <cstdint>
#include <deque>

namespace strov {

class LinearRangeAllocator {
public:
    static constexpr uint64_t InvalidOffset = ~uint64_t(0);

    explicit LinearRangeAllocator(uint64_t capacity = 0) { reset(capacity); }

    void reset(uint64_t capacity);

    // The offset of `size` units aligned to `alignment` (a power of two),
    // or InvalidOffset when there is no room at the end or before the oldest
    // live range.
    uint64_t allocate(uint64_t size, uint64_t alignment = 1);
    // Ends a range that allocate returned; unknown ranges are ignored.
    void free(uint64_t offset, uint64_t size);

    uint64_t capacity() const { return capacity_; }
    // Units held by ranges not yet given back (freed ones in the middle count).
    uint64_t heldSize() const;
    // The largest range a request could get now.
    uint64_t largestFreeRange() const;
    bool empty() const { return ranges_.empty(); }

private:
    struct Range {
        uint64_t offset;
        uint64_t size;
        bool freed;
    };
    // Placed after the newest range: oldest first. When the newest lies
    // before the oldest the ring has wrapped.
    bool wrapped() const { return !ranges_.empty() && ranges_.back().offset < ranges_.front().offset; }
    uint64_t newestEnd() const { return ranges_.empty() ? 0 : ranges_.back().offset + ranges_.back().size; }

    std::deque<Range> ranges_;
    uint64_t capacity_ = 0;
};

} // namespace strov
