#pragma once
// What the game heap's main list holds in use, so that a test can check a
// routine gives back all it took.
#include <cstdint>
#include <vector>

namespace translated::testing {

struct HeapUse {
    std::uint32_t blocks = 0;
    std::uint32_t bytes = 0;  // bodies of the blocks in use
    bool operator==(const HeapUse&) const = default;
};

// Walks the main list from its head word to its end marker; a list that
// leaves RDRAM or does not end fails the test and answers what was seen.
HeapUse heap_use(std::uint8_t* rdram);

}  // namespace translated::testing
