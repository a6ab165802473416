#include "romfixture/romfixture.h"

#include <algorithm>
#include <fstream>

namespace romfixture {

ImageBuilder::ImageBuilder(std::size_t size, const std::string& internal_name, std::uint32_t seed) : image_(size) {
    // A small linear congruential filler: every seed gives another image.
    std::uint32_t x = seed * 2654435761u + 1u;
    for (std::uint8_t& b : image_) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    place(0, std::vector<std::uint8_t>(std::begin(cartridge_magic), std::end(cartridge_magic)));
    std::vector<std::uint8_t> name(internal_name_width, ' ');
    std::copy_n(internal_name.begin(), std::min(internal_name.size(), internal_name_width), name.begin());
    place(internal_name_offset, name);
}

ImageBuilder& ImageBuilder::place(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    if (offset + bytes.size() > image_.size()) {
        image_.resize(offset + bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
}

ImageBuilder& ImageBuilder::place_word(std::size_t offset, std::uint32_t value) {
    return place(offset, {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

bool ImageBuilder::write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace romfixture
