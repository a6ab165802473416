// Fuzz target: a PNG's size is read and, when it passes, the image is
// decoded to RGBA8. A decoded image is never larger than the size check
// allows, and all of its texels can be read.
#include <cstdint>

#include "tarq/replacement_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t width = 0, height = 0;
    const bool sized = Tarq::readPNGSize(data, size, width, height);
    Tarq::DecodedImage image;
    if (!Tarq::decodePNGImage(data, size, image)) {
        return 0;
    }
    if (!sized || image.width != width || image.height != height || width > Tarq::ReplacementImageMaxSide ||
        height > Tarq::ReplacementImageMaxSide || image.pixels == nullptr) {
        __builtin_trap();
    }
    // Every texel is there to be read.
    const uint8_t* pixels = image.pixels.get();
    unsigned sum = 0;
    for (uint64_t i = 0; i < uint64_t(width) * height * 4; i += 61) {
        sum += pixels[i];
    }
    sum += pixels[uint64_t(width) * height * 4 - 1];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
