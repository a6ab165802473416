#pragma once
// The speech decoder's state record (GSM 06.10 full rate).
#include <cstdint>

namespace translated::records {

struct GsmDecoderState {
    static constexpr std::uint32_t residual = 0x000;      // 160 × i16, 120-159 the newest sub-block
    static constexpr std::uint32_t lattice = 0x140;       // 8 × i32, short-term filter state v[0..7]
    static constexpr std::uint32_t deemphasis = 0x164;    // i16 msr
    static constexpr std::uint32_t last_lag = 0x166;      // i16 nrp
    static constexpr std::uint32_t lar_sets = 0x168;      // 2 × 8 × i16, LARpp[0] and LARpp[1]
    static constexpr std::uint32_t lar_set_size = 16;
    static constexpr std::uint32_t current_set = 0x188;   // i16 j
    static constexpr std::uint32_t size = 0x18C;
};

}  // namespace translated::records
