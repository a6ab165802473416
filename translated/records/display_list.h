#pragma once
// Display-list blocks on the free list, and the word streams written into them.
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

struct DisplayListBlock {
    static constexpr std::uint32_t next = 0x00;
    static constexpr std::uint32_t previous = 0x04;
    static constexpr std::uint32_t data = 0x08;
    static constexpr std::uint32_t words = 64;
    static constexpr std::uint32_t size = 264;
};

// A stream of words written into display-list blocks.
struct WordStream {
    std::uint32_t block;      // u32: data address of the current block
    std::uint32_t count;      // byte: words in it
    std::uint32_t allocator;  // routine that links a fresh block into the stream's list
};
inline constexpr WordStream stream_a{0x80107FA8, 0x80107FAC, stream_a_allocator};
inline constexpr WordStream stream_b{0x8010EC88, 0x8010EC8C, stream_b_allocator};

}  // namespace translated::records
