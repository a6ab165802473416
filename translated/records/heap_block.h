#pragma once
// The game heap's records: the header at the start of every block, and the
// reserved ranges the heap keeps out of its lists.
#include <cstdint>

namespace translated::records {

// Header at the start of every block; the body follows it.
struct HeapBlock {
    static constexpr std::uint32_t flags = 0x0;  // u16
    static constexpr std::uint32_t tag = 0x2;    // u16: low half of the allocation's option word
    static constexpr std::uint32_t size = 0x4;   // u32: body size
    static constexpr std::uint32_t header_size = 16;
};

// Reserved range {start, size}, 8 bytes.
struct ReservedRange {
    static constexpr std::uint32_t start = 0x0;
    static constexpr std::uint32_t size = 0x4;
    static constexpr std::uint32_t record_size = 8;
};

}  // namespace translated::records
