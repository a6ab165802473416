/*
 * Tests an allocator that keeps its bookkeeping inside the memory it manages, first in a 1 MiB
 * host buffer and then in RDRAM through the exported calls. HeapView reads that bookkeeping raw: a
 * 160-byte header, then fragments chained in address order, with the free ones also linked into
 * lists by size. Links are byte offsets from the heap's base, and 0 ends a list because the header
 * lies there. Each fragment begins with 16 bytes of its own data, so a block starts 16 bytes
 * behind its fragment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "vantor/exports.h"
#include "vantor/heap.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace {

// Reads the heap's bookkeeping by its documented layout, independently of
// the allocator's own code.
struct HeapView {
    // The view copies nothing, so one kept across allocations and frees shows the current state
    // each time.
    const std::uint8_t* base;

    std::uint32_t word(std::uint32_t offset) const {
        std::uint32_t v;
        std::memcpy(&v, base + offset, 4);
        return v;
    }
    // The 32 list heads take bytes 0 to 127, directly before the mask at 128.
    std::uint32_t bin(int b) const { return word(4 * b); }
    std::uint32_t mask() const { return word(128); }
    std::uint32_t capacity() const { return word(136); }
    std::uint32_t allocated() const { return word(140); }
    std::uint32_t peak() const { return word(144); }
    std::uint32_t largest() const { return word(148); }
    // This counter is 64 bits wide and fills bytes 152 to 159, the end of the header.
    std::uint64_t failed() const {
        std::uint64_t v;
        std::memcpy(&v, base + 152, 8);
        return v;
    }
    std::uint32_t next(std::uint32_t f) const { return word(f); }
    std::uint32_t prev(std::uint32_t f) const { return word(f + 4); }
    std::uint32_t size(std::uint32_t f) const { return word(f + 8); }
    bool used(std::uint32_t f) const { return base[f + 12] == 1; }
    // The two free-list links lie at +16 and +20, where a used fragment holds its caller's data.
    // They mean something only while the fragment is free.
    std::uint32_t next_free(std::uint32_t f) const { return word(f + 16); }
    std::uint32_t prev_free(std::uint32_t f) const { return word(f + 20); }

    struct Fragment {
        std::uint32_t offset, size;
        bool used;
    };
    std::vector<Fragment> fragments() const {
        std::vector<Fragment> all;
        // The first fragment is always at 160. A damaged chain that loops would keep this walk
        // from ending.
        for (std::uint32_t f = 160; f != 0; f = next(f)) {
            all.push_back({f, size(f), used(f)});
        }
        return all;
    }
};

constexpr std::uint32_t arena_size = 1u << 20;

class HostHeap : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap needs a base aligned to 16. Memory from the aligned operator new has to go back
        // through the matching aligned delete, hence the custom deleter.
        memory.reset(new (std::align_val_t{16}) std::uint8_t[arena_size]);
        base = memory.get();
        ASSERT_EQ(vantor::heap_init_core(base, arena_size), base);
    }

    std::uint32_t offset_of(void* block) const { return static_cast<std::uint32_t>(static_cast<std::uint8_t*>(block) - base); }
    HeapView view() const { return HeapView{base}; }

    struct AlignedDelete {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{16}); }
    };
    std::unique_ptr<std::uint8_t[], AlignedDelete> memory;
    std::uint8_t* base = nullptr;
};

TEST_F(HostHeap, InitialisationRejectsUnusableMemory) {
    EXPECT_EQ(vantor::heap_init_core(nullptr, arena_size), nullptr);
    EXPECT_EQ(vantor::heap_init_core(base + 8, 4096), nullptr) << "misaligned";
    // The smallest heap is the 160-byte header plus one 32-byte fragment, 192 bytes in all.
    EXPECT_EQ(vantor::heap_init_core(base, 191), nullptr);
    EXPECT_EQ(vantor::heap_init_core(base, 192), base);
    EXPECT_EQ(view().capacity(), 32u);
    EXPECT_EQ(vantor::heap_init_core(base, 1000), base);
    EXPECT_EQ(view().capacity(), 832u) << "840 rounded down to 32";
}

TEST_F(HostHeap, FragmentSizesArePowersOfTwoHoldingTheHeader) {
    struct Case {
        std::uint32_t amount, fragment;
    };
    // The fragment is the amount plus 16, rounded up to a power of two and at least 32. So 48 + 16
    // fits 64 exactly, while 1009 + 16 = 1025 needs 2048.
    const Case cases[] = {{1, 32}, {16, 32}, {17, 64}, {48, 64}, {49, 128}, {1000, 1024}, {1009, 2048}};
    for (const Case& c : cases) {
        // Initialising again drops all earlier blocks, so each case gets the first block, at 160 +
        // 16 = 176.
        ASSERT_EQ(vantor::heap_init_core(base, arena_size), base);
        void* block = vantor::heap_alloc_core(base, c.amount);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(offset_of(block), 176u);
        EXPECT_EQ(view().size(160), c.fragment) << c.amount;
        EXPECT_EQ(view().allocated(), c.fragment);
        EXPECT_EQ(view().fragments()[1].offset, 160 + c.fragment) << "the rest stays free behind it";
    }
}

TEST_F(HostHeap, ZeroAndOversizedRequests) {
    std::uint32_t capacity = view().capacity();
    EXPECT_EQ(vantor::heap_alloc_core(base, 0), nullptr);
    EXPECT_EQ(view().failed(), 0u) << "asking for nothing is no failure";
    // With its 16-byte header this request is one byte larger than the capacity.
    EXPECT_EQ(vantor::heap_alloc_core(base, capacity - 15), nullptr);
    EXPECT_EQ(view().failed(), 1u);
    // The largest amount asked for is recorded even when the request fails.
    EXPECT_EQ(view().largest(), capacity - 15);
    // Whole-capacity fragments exist only when the capacity is a power of two.
    EXPECT_NE(vantor::heap_alloc_core(base, capacity / 2 - 16), nullptr);
    // The capacity is 1048416, so each request needs 524208 bytes and is rounded up to 524288.
    // After the first, 524128 bytes remain, too few for a second.
    EXPECT_EQ(vantor::heap_alloc_core(base, capacity / 2 - 16), nullptr) << "the rest is smaller than the fragment";
    EXPECT_EQ(view().failed(), 2u);
}

TEST_F(HostHeap, AdjacentFreesMergeInEitherOrder) {
    for (bool first_then_second : {true, false}) {
        ASSERT_EQ(vantor::heap_init_core(base, arena_size), base);
        // Each request of 20 needs 36 bytes and gets a 64-byte fragment, at 160, 224 and 288. The
        // third stays in use so that the first two cannot merge with the free rest.
        void* a = vantor::heap_alloc_core(base, 20);
        void* b = vantor::heap_alloc_core(base, 20);
        void* keep = vantor::heap_alloc_core(base, 20);
        vantor::heap_free_core(base, first_then_second ? a : b);
        vantor::heap_free_core(base, first_then_second ? b : a);
        auto fragments = view().fragments();
        ASSERT_EQ(fragments.size(), 3u);
        EXPECT_EQ(fragments[0].offset, 160u);
        EXPECT_EQ(fragments[0].size, 128u);
        EXPECT_FALSE(fragments[0].used);
        EXPECT_EQ(fragments[1].offset, offset_of(keep) - 16);
        // This free has free neighbours on both sides and must merge with both. The peak stays at
        // 3 * 64 = 192.
        vantor::heap_free_core(base, keep);
        fragments = view().fragments();
        ASSERT_EQ(fragments.size(), 1u) << "all free again: the single initial fragment";
        EXPECT_EQ(fragments[0].size, view().capacity());
        EXPECT_EQ(view().allocated(), 0u);
        EXPECT_EQ(view().peak(), 192u);
    }
}

TEST_F(HostHeap, InvalidFreesAreIgnored) {
    void* a = vantor::heap_alloc_core(base, 40);
    void* b = vantor::heap_alloc_core(base, 40);
    // The first 4096 bytes hold the header, both fragments and the start of the free rest, so any
    // change an ignored free made to them would show.
    std::vector<std::uint8_t> before(base, base + 4096);
    std::uint8_t outside[32];
    void* invalid[] = {
        static_cast<std::uint8_t*>(a) + 8,   // misaligned
        static_cast<std::uint8_t*>(a) + 16,  // inside a block
        base + 176 + 64 * 3,                 // inside the free rest
        base,                                // the header
        base + arena_size + 64,              // past the heap
        outside,
    };
    for (void* p : invalid) {
        vantor::heap_free_core(base, p);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(base, base + 4096), before);
    vantor::heap_free_core(base, a);
    std::vector<std::uint8_t> after_one(base, base + 4096);
    // The fragment already merged or linked as free must not be linked a second time, which would
    // corrupt its list.
    vantor::heap_free_core(base, a);
    EXPECT_EQ(std::vector<std::uint8_t>(base, base + 4096), after_one) << "a double free changes nothing";
    vantor::heap_free_core(base, b);
    EXPECT_EQ(view().fragments().size(), 1u);
}

// Random allocations and frees against a shadow list of live blocks; after
// every step the heap's own bookkeeping must describe exactly those blocks.
TEST_F(HostHeap, RandomUseKeepsEveryInvariant) {
    // The constant seed repeats the same sequence on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint8_t>> live;  // block offset -> amount, fill
    std::uniform_int_distribution<int> op(0, 99);
    std::uniform_int_distribution<std::uint32_t> small(0, 300), large(0, 40000);
    for (int step = 0; step < 4000; ++step) {
        // Slightly more allocations than frees let the heap fill up. When nothing is live there is
        // nothing to free, so the step always allocates.
        if (live.empty() || op(random) < 55) {
            std::uint32_t amount = op(random) < 90 ? small(random) : large(random);
            void* block = vantor::heap_alloc_core(base, amount);
            if (amount == 0) {
                ASSERT_EQ(block, nullptr);
                continue;
            }
            if (block == nullptr) {
                continue;  // full
            }
            std::uint8_t fill = static_cast<std::uint8_t>(step);
            // The whole requested amount is written, so a fragment that is too small would have
            // its neighbour's header overwritten and the walk below would notice.
            std::memset(block, fill, amount);
            // The insertion fails if the same offset is handed out while it is still live.
            ASSERT_TRUE(live.emplace(offset_of(block), std::make_pair(amount, fill)).second);
        } else {
            auto it = live.begin();
            std::advance(it, std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random));
            vantor::heap_free_core(base, base + it->first);
            live.erase(it);
        }

        HeapView h = view();
        std::uint32_t expected_end = 160;
        std::uint32_t used_sum = 0, previous = 0;
        bool previous_free = false;
        std::map<std::uint32_t, std::uint32_t> free_fragments;  // offset -> size
        std::size_t used_count = 0;
        for (auto f : h.fragments()) {
            ASSERT_EQ(f.offset, expected_end) << "fragments tile the heap without gaps or overlaps";
            ASSERT_EQ(h.prev(f.offset), previous);
            ASSERT_GE(f.size, 32u);
            if (f.used) {
                // Only used fragments are powers of two. A free one is whatever remains after
                // splits and merges, so it is merely a multiple of 32.
                ASSERT_TRUE((f.size & (f.size - 1)) == 0);
                auto it = live.find(f.offset + 16);
                ASSERT_NE(it, live.end()) << "a used fragment nobody owns";
                ASSERT_GE(f.size, it->second.first + 16);
                std::vector<std::uint8_t> expected(it->second.first, it->second.second);
                ASSERT_EQ(std::memcmp(base + it->first, expected.data(), expected.size()), 0) << "a block was overwritten";
                used_sum += f.size;
                ++used_count;
            } else {
                ASSERT_FALSE(previous_free) << "two adjacent free fragments";
                ASSERT_EQ(f.size % 32, 0u);
                free_fragments[f.offset] = f.size;
            }
            previous_free = !f.used;
            previous = f.offset;
            expected_end = f.offset + f.size;
        }
        ASSERT_EQ(expected_end, 160 + h.capacity());
        ASSERT_EQ(used_count, live.size());
        ASSERT_EQ(h.allocated(), used_sum);
        // Every free fragment sits in the bin of its size, each bin list is consistent.
        std::size_t binned = 0;
        for (int b = 0; b < 32; ++b) {
            // A mask bit must be set exactly when its list has an entry; a stale bit would lead a
            // search to an empty list.
            ASSERT_EQ((h.mask() >> b) & 1u, h.bin(b) != 0 ? 1u : 0u);
            std::uint32_t back = 0;
            for (std::uint32_t f = h.bin(b); f != 0; f = h.next_free(f)) {
                ASSERT_EQ(h.prev_free(f), back);
                ASSERT_TRUE(free_fragments.count(f));
                // Bin b holds sizes from 32 << b up to just below twice that: a free fragment of
                // 96 bytes belongs in bin 1, for 64 to 127. The upper limit is computed in 64 bits
                // because from b = 26 it no longer fits in 32.
                ASSERT_GE(free_fragments[f], 32u << b);
                ASSERT_TRUE(b == 31 || free_fragments[f] < (32ull << (b + 1)));
                back = f;
                ++binned;
            }
        }
        // Each binned fragment was found among the free ones above, so equal counts mean that none
        // was left out of the lists.
        ASSERT_EQ(binned, free_fragments.size());
    }
}

class RdramHeap : public vantor::testing::RdramTest {};

TEST_F(RdramHeap, HeapWithoutModsStartsAt16MiB) {
    ::testing::internal::CaptureStdout();
    vantor::setup_rdram_heap(rdram, 0x81000000u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Initializing vantor heap at offset 0x01000000 with size 0x1F000000\n");
    set_args({1});
    call(vantor::vantor_alloc);
    // 0xB0 is 176, the offset of the first block. The register holds the 32-bit address
    // sign-extended, so the comparison is with a negative number.
    EXPECT_EQ(ctx.r[2], static_cast<std::int32_t>(0x810000B0u)) << "sign-extended";
    HeapView h{rdram + 0x01000000};
    EXPECT_EQ(h.size(160), 32u);
    EXPECT_EQ(h.capacity(), (0x1F000000u - 160) & ~31u);

    set_args({0});
    call(vantor::vantor_free);
    EXPECT_EQ(h.allocated(), 32u) << "a0 = 0 frees nothing";
    set_args({0x810000B0u});
    call(vantor::vantor_free);
    EXPECT_EQ(h.allocated(), 0u);
    set_args({0x12345670u});
    call(vantor::vantor_free);  // outside RDRAM: ignored
    set_args({0x80000000u + 0x20000000u - 16});
    call(vantor::vantor_free);  // past the heap: ignored
    EXPECT_EQ(h.fragments().size(), 1u);
}

TEST_F(RdramHeap, StartBehindModDataIsRoundedUp) {
    ::testing::internal::CaptureStdout();
    // The start is rounded up to a multiple of 16, from 0x123 to 0x130, and the size shrinks with
    // it: 0x20000000 - 0x01000130 = 0x1EFFFED0.
    vantor::setup_rdram_heap(rdram, 0x81000123u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Initializing vantor heap at offset 0x01000130 with size 0x1EFFFED0\n");
    void* block = vantor::heap_alloc(rdram, 8);
    EXPECT_EQ(static_cast<std::uint8_t*>(block) - rdram, 0x01000130 + 176);
}

TEST_F(RdramHeap, ModDataFillingTheWindowLeavesNoHeap) {
    // The first start leaves 16 bytes, fewer than the 192 a heap needs. The second lies beyond the
    // window, where an unsigned subtraction would wrap to a huge size.
    for (std::uint32_t start : {0x9FFFFFF0u, 0xA0000010u}) {
        ::testing::internal::CaptureStdout();
        vantor::setup_rdram_heap(rdram, start);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(vantor::heap_alloc(rdram, 1), nullptr) << std::hex << start;
    }
}

TEST(HeapExports, RegisteredByName) {
    vantor::add_heap_exports();
    EXPECT_EQ(vantor::find_runtime_export("vantor_alloc"), &vantor::vantor_alloc);
    EXPECT_EQ(vantor::find_runtime_export("vantor_free"), &vantor::vantor_free);
}

}  // namespace
