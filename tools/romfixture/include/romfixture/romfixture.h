#pragma once
// Builds synthetic cartridge images in big-endian cartridge byte order: the
// header with its magic word and internal name, a filler that differs per
// seed, and whatever records or files a test places at given image offsets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace romfixture {

// First word of an image in cartridge byte order.
inline constexpr std::uint8_t cartridge_magic[4] = {0x80, 0x37, 0x12, 0x40};
// Where the header keeps the internal name, and its field width.
inline constexpr std::size_t internal_name_offset = 0x20;
inline constexpr std::size_t internal_name_width = 20;
// The boot copy reads 1 MiB after the 4 KiB header: the smallest image a game start can use.
inline constexpr std::size_t minimum_bootable_size = 0x101000;

class ImageBuilder {
public:
    // `size` bytes, the header filled in, the rest a filler derived from `seed`.
    ImageBuilder(std::size_t size, const std::string& internal_name, std::uint32_t seed);

    // Copies bytes into the image at `offset`, growing it when needed.
    ImageBuilder& place(std::size_t offset, const std::vector<std::uint8_t>& bytes);
    // A 32-bit big-endian word at `offset`.
    ImageBuilder& place_word(std::size_t offset, std::uint32_t value);

    const std::vector<std::uint8_t>& bytes() const { return image_; }

    // Writes the image to a file; false when it cannot be written completely.
    bool write(const std::string& path) const;

private:
    std::vector<std::uint8_t> image_;
};

}  // namespace romfixture
