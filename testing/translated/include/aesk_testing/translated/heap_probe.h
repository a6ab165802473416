#pragma once
// What the game heap holds in use over its three lists (the main list, the
// second arena and the spare framebuffer's), so that a test can check a
// routine gives back all it took, whichever list served it.
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace translated::testing {

struct HeapUse {
    std::uint32_t blocks = 0;
    std::uint32_t bytes = 0;  // bodies of the blocks in use
    bool operator==(const HeapUse&) const = default;
};
void PrintTo(const HeapUse& use, std::ostream* os);

// One block in use: where its body lies and how long it is.
struct HeapBlockInUse {
    std::uint32_t body = 0;
    std::uint32_t size = 0;
    bool operator==(const HeapBlockInUse&) const = default;
};

// The heap's free total (the bodies of its free blocks) and the number of
// its blocks in use, over the same three lists: what a long run must find
// again after each round of the same work.
struct HeapTotals {
    std::uint32_t free_bytes = 0;
    std::uint32_t blocks_in_use = 0;
    bool operator==(const HeapTotals&) const = default;
};
void PrintTo(const HeapTotals& totals, std::ostream* os);

// Walks the main list, then the second and the third when their head words
// name one, each from its head to its end marker; a list that leaves RDRAM
// or does not end fails the test and answers what was seen.
HeapUse heap_use(std::uint8_t* rdram);
// The blocks in use themselves, in the same walk's order, so that a test can
// name which routine's block each one is.
std::vector<HeapBlockInUse> heap_blocks_in_use(std::uint8_t* rdram);
HeapTotals heap_totals(std::uint8_t* rdram);

}  // namespace translated::testing
