#pragma once
// The front-end overlay's decoder tables as the game image holds them: the
// standard zig-zag order, the AAN scales and multipliers and the JFIF
// colour coefficients, planted by the tests and the benchmarks.
#include <cmath>
#include <cstdint>

#include "records/picture_decoder.h"

namespace picture_test {

using translated::records::JpegOverlayData;

inline constexpr std::uint8_t zigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The front-end overlay's decoder tables, as the game image holds them.
// Writer: write_bytes, write_float and write_double at emulated addresses.
template <class Writer>
void plant_decoder_tables(Writer& t) {
    t.write_bytes(JpegOverlayData::order, zigzag, 64);
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 8; ++k) t.write_double(JpegOverlayData::scales + 8 * k, k == 0 ? 1.0 : std::cos(k * pi / 16) * std::sqrt(2.0));
    t.write_bytes(JpegOverlayData::identifier, "JFIF", 5);
    for (std::uint32_t base : {JpegOverlayData::column_z5, JpegOverlayData::row_z5}) {
        const bool column = base == JpegOverlayData::column_z5;
        t.write_float(base, 1.847759065f);
        t.write_float(column ? JpegOverlayData::column_z12 : JpegOverlayData::row_z12, 1.082392200f);
        t.write_float(column ? JpegOverlayData::column_root2 : JpegOverlayData::row_root2, 1.414213562f);
        t.write_float(column ? JpegOverlayData::column_z10 : JpegOverlayData::row_z10, -2.613125930f);
    }
    t.write_float(JpegOverlayData::cr_r, 1.402f);
    t.write_float(JpegOverlayData::cb_b, 1.772f);
    t.write_float(JpegOverlayData::cr_g, 0.71414f);
    t.write_float(JpegOverlayData::cb_g, 0.34414f);
    t.write_float(JpegOverlayData::fixed_scale, 65536.0f);
    t.write_float(JpegOverlayData::fixed_round, 0.5f);
}

}  // namespace picture_test
