// PNG replacement images through stb_image, four 8-bit channels. Nothing
// here needs a device, so the fuzz target runs it alone.
#include <climits>
#include <cstring>

#include "stb_image.h"
#include "tarq/replacement_image.h"

namespace Tarq {

void DecodedImage::Free::operator()(uint8_t *pixels) const { stbi_image_free(pixels); }

bool isPNGFile(const uint8_t *bytes, uint64_t byteCount) {
    static const uint8_t signature[4] = {0x89, 0x50, 0x4E, 0x47};
    return byteCount >= 4 && std::memcmp(bytes, signature, 4) == 0;
}

bool readPNGSize(const uint8_t *bytes, uint64_t byteCount, uint32_t &width, uint32_t &height) {
    // stb_image counts bytes in an int.
    if (!isPNGFile(bytes, byteCount) || byteCount > uint64_t(INT_MAX)) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(bytes, int(byteCount), &w, &h, &channels) == 0) {
        return false;
    }
    if (w <= 0 || h <= 0 || uint32_t(w) > ReplacementImageMaxSide || uint32_t(h) > ReplacementImageMaxSide) {
        return false;
    }
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

namespace {

// Every chunk up to IEND lies wholly inside the file. stb_image grows its
// buffer for the image data by each chunk's declared length before it reads
// the chunk, so one header claiming two gigabytes would make it ask for them.
bool chunksFitTheFile(const uint8_t *bytes, uint64_t byteCount) {
    uint64_t at = 8;
    while (at + 12 <= byteCount) {
        const uint64_t length = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                                uint64_t(bytes[at + 2]) << 8 | uint64_t(bytes[at + 3]);
        if (length > byteCount - at - 12) {
            return false;
        }
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += 12 + length;
    }
    return false;
}

} // namespace

bool decodePNGImage(const uint8_t *bytes, uint64_t byteCount, DecodedImage &image) {
    uint32_t width = 0, height = 0;
    if (!readPNGSize(bytes, byteCount, width, height) || !chunksFitTheFile(bytes, byteCount)) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    uint8_t *pixels = stbi_load_from_memory(bytes, int(byteCount), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    image.pixels.reset(pixels);
    // The decoder reads the same header the size came from.
    if (uint32_t(w) != width || uint32_t(h) != height) {
        image.pixels.reset();
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

uint64_t alignedRGBA8Pitch(uint32_t width) { return (uint64_t(width) * 4 + 255) & ~uint64_t(255); }

void copyRGBA8Rows(const uint8_t *pixels, uint32_t width, uint32_t height, uint64_t sourcePitch, uint8_t *destination) {
    const uint64_t pitch = alignedRGBA8Pitch(width);
    if (sourcePitch == pitch) {
        std::memcpy(destination, pixels, pitch * height);
        return;
    }
    for (uint32_t row = 0; row < height; ++row) {
        std::memcpy(destination + row * pitch, pixels + row * sourcePitch, size_t(width) * 4);
    }
}

} // namespace Tarq
