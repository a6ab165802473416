#include "tarq/multisampling_pattern.h"

#include <algorithm>
#include <span>

namespace Tarq {

namespace {

using Location = strov::RenderMultisampling::Location;

// The standard sample positions of 2, 4 and 8 samples, in 1/16 pixel from
// the pixel centre: the ones devices use when none are programmed, so a
// pattern built here agrees with what the same count gives elsewhere.
constexpr Location Positions2[] = {{4, 4}, {-4, -4}};
constexpr Location Positions4[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr Location Positions8[] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

} // namespace

strov::RenderMultisampling generateMultisamplingPattern(uint32_t sampleCount, bool sampleLocationsSupported) {
    strov::RenderMultisampling multisampling;
    std::span<const Location> positions;
    switch (sampleCount) {
    case 2: positions = Positions2; break;
    case 4: positions = Positions4; break;
    case 8: positions = Positions8; break;
    default: return multisampling;
    }
    multisampling.sampleCount = sampleCount;
    if (sampleLocationsSupported) {
        std::copy(positions.begin(), positions.end(), multisampling.sampleLocations);
        multisampling.sampleLocationsEnabled = true;
    }
    return multisampling;
}

} // namespace Tarq
