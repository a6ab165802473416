#pragma once
// Reading the fields of the image files packs hold (DDS headers, low-mip
// cache records): 32-bit little-endian words at any byte offset, which is
// the host's own order, so the bytes are copied as they are.
#include <cstdint>
#include <cstring>

namespace Tarq {

// The word at `bytes + offset`; the caller has checked that 4 bytes are there.
inline uint32_t readU32(const uint8_t *bytes, uint64_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

} // namespace Tarq
