#pragma once
// Byte copies between host buffers and RDRAM for the runtime's device
// emulation (cartridge, save memory). RDRAM holds big-endian memory as host
// words, so emulated byte a lives at host offset a XOR 3.
#include <cstdint>

#include "vantor/translated.h"

namespace vantor::detail {

// Physical offset of an emulated KSEG0 address; the whole request must fit
// the usable window, else false.
inline bool rdram_offset(std::uint32_t address, std::uint64_t size, std::uint64_t& offset) {
    offset = static_cast<std::uint32_t>(address - 0x80000000u);
    return mips::in_rdram(mips::addr(address), size);
}

inline void copy_into_rdram(std::uint8_t* rdram, std::uint64_t offset, const std::uint8_t* source,
                            std::uint64_t size) {
    for (std::uint64_t k = 0; k < size; ++k) {
        rdram[(offset + k) ^ 3] = source[k];
    }
}

inline void zero_rdram(std::uint8_t* rdram, std::uint64_t offset, std::uint64_t size) {
    for (std::uint64_t k = 0; k < size; ++k) {
        rdram[(offset + k) ^ 3] = 0;
    }
}

inline void copy_from_rdram(const std::uint8_t* rdram, std::uint64_t offset, std::uint8_t* target,
                            std::uint64_t size) {
    for (std::uint64_t k = 0; k < size; ++k) {
        target[k] = rdram[(offset + k) ^ 3];
    }
}

}  // namespace vantor::detail
