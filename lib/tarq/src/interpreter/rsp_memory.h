#pragma once
// Reads of the console's big-endian memory as RDRAM keeps it (host-order
// 32-bit words), for the RSP's records; every read stays inside the
// committed RDRAM.
#include <cstdint>

#include "tarq/state.h"
#include "tarq/vector_types.h"

namespace Tarq {

class RDRAMReader {
public:
    explicit RDRAMReader(const State &state) : state_(state) {}

    uint32_t u32(uint32_t address) const { return readWord(state_.fromRDRAM(address & ~3u, 4), 0); }
    uint16_t u16(uint32_t address) const {
        const uint32_t word = u32(address);
        return uint16_t((address & 2) ? word : word >> 16);
    }
    int16_t s16(uint32_t address) const { return int16_t(u16(address)); }
    uint8_t u8(uint32_t address) const { return uint8_t(u32(address) >> (24 - 8 * (address & 3))); }
    float f32(uint32_t address) const {
        const uint32_t word = u32(address);
        float value;
        __builtin_memcpy(&value, &word, 4);
        return value;
    }

private:
    const State &state_;
};

// The inverse of `m`, or the identity for a matrix that has none.
float4x4 matrixInverseOrIdentity(const float4x4 &m);

} // namespace Tarq
