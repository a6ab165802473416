#pragma once
// The fields of the console's OSViMode record that the video start-up fits
// to the picture.
#include <cstdint>

#include "records/addresses.h"

namespace translated::records {

struct ViMode {
    static constexpr std::uint32_t size = 80;
    static constexpr std::uint32_t control = 0x04;
    static constexpr std::uint32_t width = 0x08;
    static constexpr std::uint32_t x_scale = 0x20;
    static constexpr std::uint32_t origin = 0x28;    // first field
    static constexpr std::uint32_t y_scale = 0x2C;   // first field
    static constexpr std::uint32_t v_start = 0x30;   // first field: first line << 16 | end line
    static constexpr std::uint32_t origin2 = 0x3C;   // second field
    static constexpr std::uint32_t y_scale2 = 0x40;  // second field
    static constexpr std::uint32_t v_start2 = 0x44;  // second field
    static constexpr std::uint32_t control_wide_bit = 0x100;
};

// The records of the console's table (vi_mode_table) that the frame services
// pick by television standard.
inline constexpr std::uint32_t vi_mode_standard1 = vi_mode_table + 0 * ViMode::size;
inline constexpr std::uint32_t vi_mode_standard0 = vi_mode_table + 14 * ViMode::size;
inline constexpr std::uint32_t vi_mode_standard2 = vi_mode_table + 28 * ViMode::size;

}  // namespace translated::records
