/*
 * Chooses custom sample positions for 2, 4 or 8 samples; without device support, or for other
 * counts, the members keep their defaults.
 */
#include "tarq/multisampling_pattern.h"

#include <cstddef>
#include <span>

namespace Tarq {

namespace {

struct Eighths {
    uint8_t x, y;
};

constexpr Eighths Positions2[] = {{2, 2}, {6, 6}};
constexpr Eighths Positions4[] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
constexpr Eighths Positions8[] = {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}};

} // namespace

RenderMultisampling::RenderMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    if (!sampleLocationsSupported) {
        return;
    }
    std::span<const Eighths> positions;
    switch (sampleCount) {
    case 2: positions = Positions2; break;
    case 4: positions = Positions4; break;
    case 8: positions = Positions8; break;
    default: return; // one sample: nothing to place
    }
    this->sampleCount = sampleCount;
    for (size_t i = 0; i < positions.size(); i++) {
        // Eighths from the pixel's corner become sixteenths from its centre: 2 gives 2 * 2 - 8 =
        // -4, and the extremes 0 and 7 give -8 and 6.
        sampleLocations[i].x = int8_t(2 * positions[i].x - 8);
        sampleLocations[i].y = int8_t(2 * positions[i].y - 8);
    }
    sampleLocationsEnabled = true;
}

} // namespace Tarq
