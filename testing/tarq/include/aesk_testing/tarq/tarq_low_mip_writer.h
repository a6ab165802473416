#pragma once
// Writes low-mip cache files for tests: no tool makes them, so records are
// put together field by field, each level padded to the next multiple of
// 512 from the file's start.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarq_test {

struct LowMipLevel {
    std::vector<uint8_t> data;
    uint32_t rowPitch;
};

struct LowMipWriter {
    std::vector<uint8_t> bytes;

    void u32(uint32_t value) {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    }

    // Returns where each level's data begins.
    std::vector<uint64_t> record(const std::string &path, uint32_t width, uint32_t height, uint32_t dxgiFormat,
                                 const std::vector<LowMipLevel> &levels, uint32_t magic = 0x434D4F4C,
                                 uint32_t version = 3) {
        u32(magic);
        u32(version);
        u32(width);
        u32(height);
        u32(dxgiFormat);
        u32(uint32_t(levels.size()));
        u32(uint32_t(path.size()));
        for (const LowMipLevel &level : levels) {
            u32(uint32_t(level.data.size()));
        }
        for (const LowMipLevel &level : levels) {
            u32(level.rowPitch);
        }
        bytes.insert(bytes.end(), path.begin(), path.end());
        std::vector<uint64_t> offsets;
        for (const LowMipLevel &level : levels) {
            bytes.resize((bytes.size() + 511) / 512 * 512, 0);
            offsets.push_back(bytes.size());
            bytes.insert(bytes.end(), level.data.begin(), level.data.end());
        }
        return offsets;
    }
};

// `rows` rows of `rowBytes` counting bytes (from `seed`) at `rowPitch`: rows
// x pitch bytes, or more when a row is longer than the pitch.
inline LowMipLevel countingLevel(uint32_t rowBytes, uint32_t rows, uint32_t rowPitch, uint8_t seed) {
    const size_t size = std::max(size_t(rows) * rowPitch, size_t(rows - 1) * rowPitch + rowBytes);
    LowMipLevel level{std::vector<uint8_t>(size, 0), rowPitch};
    for (uint32_t y = 0; y < rows; y++) {
        for (uint32_t x = 0; x < rowBytes; x++) {
            level.data[size_t(y) * rowPitch + x] = uint8_t(seed + y * 31 + x);
        }
    }
    return level;
}

} // namespace tarq_test
