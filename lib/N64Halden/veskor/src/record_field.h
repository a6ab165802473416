#pragma once
// Fields of game records in RDRAM: by emulated address, as the memory
// accessors take it, or through the record's host address.
#include <atomic>
#include <cstdint>

#include "halden/translated.h"

namespace veskor {

inline mips::gpr record_field(std::int32_t record, std::int32_t offset) {
    return mips::sx32(static_cast<std::uint32_t>(record) + static_cast<std::uint32_t>(offset));
}

// RDRAM holds 32-bit words in host byte order, so a word is read in place and
// a halfword at offset o lies at o XOR 2.
//
// A thread record's id, priority and state are read by the start monitor's
// host thread while game threads write them, with no hand-over between the
// two to order the accesses: both sides reach those fields through atomic
// accesses in place (relaxed: the monitor wants each value whole, not an
// order among them). Game code keeps reading them as plain words.
inline void store_shared_record_word(std::uint8_t* rdram, std::int32_t record, std::int32_t offset, std::uint32_t value) {
    auto* field = reinterpret_cast<std::uint32_t*>(mips::host_address(rdram, record_field(record, offset)));
    std::atomic_ref<std::uint32_t>(*field).store(value, std::memory_order_relaxed);
}

inline void store_shared_record_half(std::uint8_t* rdram, std::int32_t record, std::int32_t offset, std::uint16_t value) {
    auto* field = reinterpret_cast<std::uint16_t*>(mips::host_address(rdram, record_field(record, offset) ^ 2));
    std::atomic_ref<std::uint16_t>(*field).store(value, std::memory_order_relaxed);
}

inline std::int32_t shared_record_word(const void* record, std::int32_t offset) {
    auto* field = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(record) + offset);
    return static_cast<std::int32_t>(std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(field)).load(std::memory_order_relaxed));
}

inline std::uint16_t shared_record_half(const void* record, std::int32_t offset) {
    auto* field = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(record) + (offset ^ 2));
    return std::atomic_ref<std::uint16_t>(*const_cast<std::uint16_t*>(field)).load(std::memory_order_relaxed);
}

}  // namespace veskor
