#pragma once
// Fields of game records in RDRAM: by emulated address, as the memory
// accessors take it, or through the record's host address.
#include <cstdint>
#include <cstring>

#include "halden/translated.h"

namespace veskor {

inline mips::gpr record_field(std::int32_t record, std::int32_t offset) {
    return mips::sx32(static_cast<std::uint32_t>(record) + static_cast<std::uint32_t>(offset));
}

// RDRAM holds 32-bit words in host byte order, so a word is read in place and
// a halfword at offset o lies at o XOR 2.
inline std::int32_t host_record_word(const void* record, std::int32_t offset) {
    std::int32_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof(value));
    return value;
}

inline std::uint16_t host_record_half(const void* record, std::int32_t offset) {
    std::uint16_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + (offset ^ 2), sizeof(value));
    return value;
}

}  // namespace veskor
