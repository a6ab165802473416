/*
 * Manages a heap inside a block of memory the caller provides, with its bookkeeping in that same
 * memory. Fragments lie end to end, linked in address order, and the free ones are also listed in
 * bins by size, with a mask telling which bins hold something. Allocation takes a fragment from a
 * bin and splits off the rest; freeing joins a fragment with its free neighbours, so two free
 * fragments never lie side by side. The RDRAM functions set up one such heap in emulated memory
 * and offer it to mods as exports. Nothing here locks.
 */
#include "vantor/heap.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "vantor/exports.h"
#include "halden/rdram.h"

namespace vantor {

namespace {

constexpr std::uint32_t bin_count = 32;
// Smallest fragment: 16 bytes of header and 16 of payload, enough to hold the two free-list links.
constexpr std::uint32_t min_fragment = 32;
constexpr std::uint32_t used_header = 16;

// Header field offsets.
constexpr std::uint32_t mask_field = bin_count * 4;
constexpr std::uint32_t capacity_field = 136;
constexpr std::uint32_t allocated_field = 140;
constexpr std::uint32_t peak_field = 144;
constexpr std::uint32_t largest_field = 148;
// A 64-bit count, so it takes two words, 152 to 159.
constexpr std::uint32_t failed_field = 152;

// Fragment field offsets.
constexpr std::uint32_t next_field = 0;
constexpr std::uint32_t prev_field = 4;
constexpr std::uint32_t size_field = 8;
constexpr std::uint32_t used_field = 12;
// The free-list links lie past the 16-byte used header, in the payload, so they mean something
// only while the fragment is free.
constexpr std::uint32_t next_free_field = 16;
constexpr std::uint32_t prev_free_field = 20;

// The heap's words are host words at byte offsets of its base.
class Heap {
public:
    explicit Heap(void* base) : base_(static_cast<std::uint8_t*>(base)) {}

    // memcpy reads the word without breaking the aliasing rules.
    std::uint32_t get(std::uint32_t offset) const {
        std::uint32_t v;
        std::memcpy(&v, base_ + offset, 4);
        return v;
    }
    void set(std::uint32_t offset, std::uint32_t value) { std::memcpy(base_ + offset, &value, 4); }

    std::uint32_t field(std::uint32_t fragment, std::uint32_t which) const { return get(fragment + which); }
    void set_field(std::uint32_t fragment, std::uint32_t which, std::uint32_t value) { set(fragment + which, value); }
    bool used(std::uint32_t fragment) const { return base_[fragment + used_field] == 1; }
    void set_used(std::uint32_t fragment, bool used) { base_[fragment + used_field] = used ? 1 : 0; }

    // Bin k holds sizes from 32 << k up to just below twice that: 32 gives bin 0, 64 and 96 give
    // bin 1, and 128 gives bin 2.
    static std::uint32_t bin_of(std::uint32_t size) {
        return size < min_fragment ? 0 : static_cast<std::uint32_t>(std::bit_width(size / min_fragment) - 1);
    }

    // Puts the fragment at the head of its bin. The size field must be set first, since it picks
    // the bin. Offset 0 is the heap header, never a fragment, so 0 can mean no link.
    void insert(std::uint32_t fragment) {
        std::uint32_t bin = bin_of(field(fragment, size_field));
        std::uint32_t head = get(bin * 4);
        set_field(fragment, next_free_field, head);
        set_field(fragment, prev_free_field, 0);
        if (head != 0) {
            set_field(head, prev_free_field, fragment);
        }
        set(bin * 4, fragment);
        set(mask_field, get(mask_field) | (1u << bin));
    }

    // Must run before the size field changes: the bin is worked out from it, and with a new size
    // the wrong list head and mask bit would be updated.
    void remove(std::uint32_t fragment) {
        std::uint32_t bin = bin_of(field(fragment, size_field));
        std::uint32_t next = field(fragment, next_free_field);
        std::uint32_t prev = field(fragment, prev_free_field);
        if (prev != 0) {
            set_field(prev, next_free_field, next);
        }
        if (next != 0) {
            set_field(next, prev_free_field, prev);
        }
        if (get(bin * 4) == fragment) {
            set(bin * 4, next);
            // The last fragment has left the bin; a mask bit left set would make the allocator
            // take offset 0 as a fragment.
            if (next == 0) {
                set(mask_field, get(mask_field) & ~(1u << bin));
            }
        }
    }

    // Joins `next` (the following fragment of `fragment`, or 0) into the address-order links.
    void link(std::uint32_t fragment, std::uint32_t next) {
        // Leaves the fragment's own prev link alone; the caller sees to that side.
        set_field(fragment, next_field, next);
        if (next != 0) {
            set_field(next, prev_field, fragment);
        }
    }

    // A fragment offset that the address-order links confirm as a live block.
    bool is_live_block(std::uint32_t fragment) const {
        std::uint32_t end = heap_header_size + get(capacity_field);
        // Range and alignment come before the used flag, so that the header read stays inside the
        // heap.
        if (fragment < heap_header_size || fragment % 16 != 0 || fragment > end - min_fragment || !used(fragment)) {
            return false;
        }
        std::uint32_t size = field(fragment, size_field);
        // Blocks handed out are powers of two, so any other size shows that this is no block
        // header.
        if (size < min_fragment || !std::has_single_bit(size) || size > end - fragment) {
            return false;
        }
        std::uint32_t prev = field(fragment, prev_field);
        std::uint32_t next = field(fragment, next_field);
        // Only the first fragment has no predecessor. Otherwise prev must lie in the heap and
        // before this one, which is tested before its link is read.
        bool prev_ok = prev == 0 ? fragment == heap_header_size
                                 : prev >= heap_header_size && prev < fragment && field(prev, next_field) == fragment;
        // Only the last fragment has no successor, and it must end exactly where the heap does.
        bool next_ok = next == 0 ? fragment + size == end
                                 : next == fragment + size && next < end && field(next, prev_field) == fragment;
        return prev_ok && next_ok;
    }

    std::uint8_t* base_;
};

void report_invalid_free() {
    std::fprintf(stderr, "Ignoring a free of something that is no live heap block\n");
}

std::uint8_t* rdram_heap_base = nullptr;
std::uint8_t* rdram_heap_rdram = nullptr;

}  // namespace

void* heap_init_core(void* base, std::uint32_t size) {
    if (base == nullptr || reinterpret_cast<std::uintptr_t>(base) % 16 != 0 || size < heap_min_size) {
        return nullptr;
    }
    Heap heap(base);
    std::memset(base, 0, heap_header_size);
    // Rounded down to a multiple of 32. As blocks are powers of two from 32 up, each split then
    // leaves either nothing or at least a whole minimum fragment.
    std::uint32_t capacity = std::min(size - heap_header_size, heap_max_capacity) & ~(min_fragment - 1);
    heap.set(capacity_field, capacity);
    std::uint32_t first = heap_header_size;
    heap.set_field(first, next_field, 0);
    heap.set_field(first, prev_field, 0);
    heap.set_field(first, size_field, capacity);
    heap.set_used(first, false);
    heap.insert(first);
    return base;
}

void* heap_alloc_core(void* base, std::uint32_t amount) {
    Heap heap(base);
    std::uint32_t capacity = heap.get(capacity_field);
    std::uint32_t block = 0;
    if (amount != 0 && amount <= capacity - used_header) {
        // A request of 100 needs 116 with its header and gets 128. The sum is made in 64 bits so
        // that it cannot wrap.
        std::uint32_t size = static_cast<std::uint32_t>(std::bit_ceil(std::uint64_t{amount} + used_header));
        std::uint32_t wanted = Heap::bin_of(size);
        // Clears the bins below the wanted one. For 128 that is bins 0 and 1; whatever sits in bin
        // 2 or above is at least 128 bytes, so the head of the lowest such bin fits without a
        // search.
        std::uint32_t candidates = heap.get(mask_field) & ~((1u << wanted) - 1u);
        if (candidates != 0) {
            std::uint32_t fragment = heap.get(static_cast<std::uint32_t>(std::countr_zero(candidates)) * 4);
            heap.remove(fragment);
            std::uint32_t leftover = heap.field(fragment, size_field) - size;
            heap.set_field(fragment, size_field, size);
            // Taking 128 from a free fragment of 4096 leaves 3968, which becomes a fragment of its
            // own at fragment + 128.
            if (leftover >= min_fragment) {
                std::uint32_t rest = fragment + size;
                heap.set_field(rest, size_field, leftover);
                heap.set_used(rest, false);
                // The rest takes over the old successor first, because the next call overwrites
                // the link it is read from.
                heap.link(rest, heap.field(fragment, next_field));
                heap.link(fragment, rest);
                heap.insert(rest);
            }
            std::uint32_t allocated = heap.get(allocated_field) + size;
            heap.set(allocated_field, allocated);
            heap.set(peak_field, std::max(heap.get(peak_field), allocated));
            heap.set_used(fragment, true);
            block = fragment + used_header;
        }
    }
    // Records the amount asked for, without header or rounding, and also when the request failed.
    heap.set(largest_field, std::max(heap.get(largest_field), amount));
    // A request for 0 bytes returns null but does not count as a failure.
    if (amount > 0 && block == 0) {
        std::uint64_t failed;
        std::memcpy(&failed, heap.base_ + failed_field, 8);
        failed += 1;
        std::memcpy(heap.base_ + failed_field, &failed, 8);
    }
    return block == 0 ? nullptr : heap.base_ + block;
}

void heap_free_core(void* base, void* block) {
    if (block == nullptr) {
        return;
    }
    Heap heap(base);
    auto address = reinterpret_cast<std::uintptr_t>(block);
    auto start = reinterpret_cast<std::uintptr_t>(heap.base_);
    // The first test keeps the subtraction from wrapping, and the second keeps the offset small
    // enough for the cast to 32 bits. Only then may the header be looked at.
    if (address < start + heap_header_size + used_header ||
        address - start - used_header >= std::uintptr_t{heap_header_size} + heap.get(capacity_field) ||
        !heap.is_live_block(static_cast<std::uint32_t>(address - start - used_header))) {
        report_invalid_free();
        return;
    }
    std::uint32_t fragment = static_cast<std::uint32_t>(address - start - used_header);
    std::uint32_t size = heap.field(fragment, size_field);
    // With the flag cleared, a second free of the block is refused until that place is handed out
    // again.
    heap.set_used(fragment, false);
    heap.set(allocated_field, heap.get(allocated_field) - size);

    std::uint32_t prev = heap.field(fragment, prev_field);
    std::uint32_t next = heap.field(fragment, next_field);
    bool join_prev = prev != 0 && !heap.used(prev);
    bool join_next = next != 0 && !heap.used(next);
    if (join_prev && join_next) {
        // Both neighbours leave their bins while their sizes are still the old ones.
        heap.remove(prev);
        heap.remove(next);
        heap.set_field(prev, size_field, heap.field(prev, size_field) + size + heap.field(next, size_field));
        // Zeroes the size of a header that is now inside a larger fragment, so that it no longer
        // passes for a block.
        heap.set_field(fragment, size_field, 0);
        std::uint32_t after = heap.field(next, next_field);
        heap.set_field(next, size_field, 0);
        heap.link(prev, after);
        heap.insert(prev);
    } else if (join_prev) {
        heap.remove(prev);
        heap.set_field(prev, size_field, heap.field(prev, size_field) + size);
        heap.set_field(fragment, size_field, 0);
        heap.link(prev, next);
        heap.insert(prev);
    } else if (join_next) {
        heap.remove(next);
        heap.set_field(fragment, size_field, size + heap.field(next, size_field));
        heap.set_field(next, size_field, 0);
        heap.link(fragment, heap.field(next, next_field));
        heap.insert(fragment);
    } else {
        heap.insert(fragment);
    }
}

void setup_rdram_heap(std::uint8_t* rdram, std::uint32_t start) {
    // Rounds up to 16, as heap_init_core demands, and turns the address into an RDRAM offset:
    // 0x80400001 becomes 0x400010.
    std::uint32_t offset = ((start + 15u) & ~15u) - 0x80000000u;
    // Mod data that fills the window leaves no heap, never one past its end.
    std::uint32_t size = offset < rdram_usable_size ? static_cast<std::uint32_t>(rdram_usable_size) - offset : 0;
    std::printf("Initializing vantor heap at offset 0x%08X with size 0x%08X\n", offset, size);
    rdram_heap_rdram = rdram;
    // Null when the space is too small; heap_alloc then returns null and heap_free does nothing.
    rdram_heap_base = static_cast<std::uint8_t*>(heap_init_core(rdram + offset, size));
}

void* heap_alloc(std::uint8_t* rdram, std::uint32_t amount) {
    if (rdram_heap_base == nullptr || rdram != rdram_heap_rdram) {
        return nullptr;
    }
    return heap_alloc_core(rdram_heap_base, amount);
}

void heap_free(std::uint8_t* rdram, void* block) {
    if (rdram_heap_base == nullptr || rdram != rdram_heap_rdram) {
        return;
    }
    heap_free_core(rdram_heap_base, block);
}

void vantor_alloc(std::uint8_t* rdram, RegisterContext* ctx) {
    auto* block = static_cast<std::uint8_t*>(heap_alloc(rdram, static_cast<std::uint32_t>(ctx->r[4])));
    std::uint32_t address = block == nullptr ? 0 : 0x80000000u + static_cast<std::uint32_t>(block - rdram);
    // The signed cast sign-extends the address, the way the N64's 64-bit registers hold 32-bit
    // values. A failed allocation gives the game 0.
    ctx->r[2] = static_cast<std::int32_t>(address);
}

void vantor_free(std::uint8_t* rdram, RegisterContext* ctx) {
    std::uint32_t address = static_cast<std::uint32_t>(ctx->r[4]);
    if (address == 0) {
        return;
    }
    // An address below 0x80000000 wraps to an offset above 0x80000000.
    std::uint32_t offset = address - 0x80000000u;
    if (offset >= rdram_usable_size) {
        report_invalid_free();
        return;
    }
    heap_free(rdram, rdram + offset);
}

void add_heap_exports() {
    add_runtime_export("vantor_alloc", vantor_alloc);
    add_runtime_export("vantor_free", vantor_free);
}

}  // namespace vantor
