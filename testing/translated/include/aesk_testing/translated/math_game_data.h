#pragma once
// The game image's constants of the SDK's sine and cosine, plausible values
// for tests and benchmarks to plant: Taylor coefficients P1 to P4, 1/pi, pi
// split into a float-sized high part and the rest, the roundings of the
// reduction, and the result of a NaN.
#include <bit>
#include <cmath>
#include <cstdint>

#include "records/math_constants.h"
#include "halden/translated.h"

namespace translated::testing {

inline void plant_trig_game_data(std::uint8_t* rdram) {
    using namespace translated::records;
    const auto twice = [rdram](std::uint32_t a, double v) { mips::store_u64(rdram, mips::addr(a), std::bit_cast<std::uint64_t>(v)); };
    const double pi_hi = static_cast<double>(static_cast<float>(M_PI));
    // After each table's unread first entry.
    for (std::uint32_t table : {cosine_constants.p1 - 8, sine_constants.p1 - 8}) {
        const double entries[] = {1.0, -1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880, 1.0 / M_PI, pi_hi, M_PI - pi_hi};
        for (int i = 0; i < 8; ++i) twice(table + 8 * i, entries[i]);
    }
    for (std::uint32_t a : {cosine_constants.round_add, cosine_phase, sine_constants.round_add, sine_constants.round_sub}) twice(a, 0.5);
    mips::store_u32(rdram, mips::addr(quiet_nan_result), 0x7FBFFFFFu);
}

}  // namespace translated::testing
