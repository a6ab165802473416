#pragma once
// Pictures drawn by ImageMagick as the tests' source texels and expected
// pixels (raw dumps of seeded plasma, so a failure repeats), and the reader
// that takes a level back out of texture memory: rows a pitch apart, the
// halves of each unit of an odd row exchanged back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"

namespace textures_test {

// A raw dump of a seeded plasma picture. raw is ImageMagick's raw format
// ("gray", "rgb", "rgba"); rgba pictures take their alpha from a vertical
// gradient, so every alpha from opaque to clear occurs. Rows of a 4-bit
// dump are padded to whole bytes.
inline std::vector<std::uint8_t> plasma(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                                        const std::string& raw, int depth = 8) {
    if (width == 0 || height == 0) return {};
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string command = "convert -size " + size + " -seed " + std::to_string(seed) + " plasma: ";
    if (raw == "rgba") command += "\\( -size " + size + " gradient: \\) -alpha off -compose CopyOpacity -composite ";
    command += "-depth " + std::to_string(depth) + " " + raw + ":-";
    const std::uint32_t channels = raw == "rgba" ? 4 : raw == "rgb" ? 3 : 1;
    const std::size_t row = (static_cast<std::size_t>(width) * channels * depth + 7) / 8;
    return aesk_testing::checked_shell_bytes(command, row * height);
}

// Where a level lies in texture memory and how its rows are laid out.
struct LevelPlace {
    std::uint32_t address;
    std::uint32_t row_bytes;
    std::uint32_t height;
    std::uint32_t exchange;  // 4, or 8 for 32-bit texels
};

// The rows of a level as the writer formed them, before the exchange.
inline std::vector<std::vector<std::uint8_t>> level_rows(const std::vector<std::uint8_t>& bytes, std::uint32_t base,
                                                         const LevelPlace& place) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint32_t r = 0; r < place.height; ++r) {
        std::vector<std::uint8_t> row(place.row_bytes);
        const std::uint32_t start = place.address - base + r * place.row_bytes;
        for (std::uint32_t i = 0; i < place.row_bytes; ++i) {
            row[i] = bytes.at(start + (i ^ ((r & 1) != 0 ? place.exchange : 0)));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace textures_test
