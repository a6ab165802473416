// The element sizes of the render formats and the multisampling patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/strov/format_names.h"
#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

// The size a format's name states: the channel widths add up to the texel's
// bits; a block-compressed family has its block size.
// D32_FLOAT_S8_UINT keeps its 40 bits in a 64-bit element.
uint32_t sizeFromName(const std::string &name) {
    if (aesk_testing::isBlockFormatName(name)) {
        const char family = name[2];
        return family == '1' || family == '4' ? 8 : 16;
    }
    if (name == "D32_FLOAT_S8_UINT") {
        return 8;
    }
    uint32_t bits = 0;
    for (const aesk_testing::FormatChannel &channel : aesk_testing::formatChannels(name)) {
        bits += channel.bits;
    }
    return bits / 8;
}

} // namespace

TEST(TarqServicesFormats, EveryFormatHasTheSizeItsNameStates) {
    for (uint32_t value = 1; value <= std::size(aesk_testing::FormatNames); value++) {
        const std::string name = aesk_testing::FormatNames[value - 1];
        EXPECT_EQ(strovFormatBytesPerPixel(strov::RenderFormat(value)), sizeFromName(name)) << name;
    }
}

TEST(TarqServicesFormats, ValuesOutsideTheListCountOneByte) {
    for (uint32_t value : {0u, 75u, 76u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(strovFormatBytesPerPixel(strov::RenderFormat(value)), 1u) << value;
    }
}

TEST(TarqServicesMultisampling, PlacedPatternsOnlyWhereTheDeviceCanPlaceSamples) {
    struct Case {
        uint32_t count;
        bool locations;
        uint32_t sampleCount;
        // In eighths of a pixel from its top-left corner.
        std::vector<std::pair<int, int>> eighths;
    };
    const Case cases[] = {
        {8, false, 1, {}},
        {4, false, 1, {}},
        {1, true, 1, {}},
        {2, true, 2, {{2, 2}, {6, 6}}},
        {4, true, 4, {{3, 1}, {7, 3}, {1, 5}, {5, 7}}},
        {8, true, 8, {{4, 2}, {3, 5}, {6, 4}, {2, 1}, {1, 6}, {0, 3}, {5, 7}, {7, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.locations ? " samples, placeable" : " samples, fixed"));
        const RenderMultisampling pattern(c.count, c.locations);
        EXPECT_EQ(pattern.sampleCount, c.sampleCount);
        EXPECT_EQ(pattern.sampleLocationsEnabled, !c.eighths.empty());
        std::set<std::pair<int, int>> distinct;
        for (uint32_t i = 0; i < 16; i++) {
            // strov's record: sixteenths from the pixel centre.
            const auto [x, y] = i < c.eighths.size() ? std::pair{c.eighths[i].first * 2 - 8, c.eighths[i].second * 2 - 8}
                                                     : std::pair{0, 0};
            EXPECT_EQ(pattern.sampleLocations[i].x, x) << i;
            EXPECT_EQ(pattern.sampleLocations[i].y, y) << i;
            if (i < c.eighths.size()) {
                distinct.insert({x, y});
            }
        }
        EXPECT_EQ(distinct.size(), c.eighths.size());
    }
    // The four-sample pattern as strov holds it.
    const RenderMultisampling four(4, true);
    const std::pair<int, int> strovFour[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(four.sampleLocations[i].x, strovFour[i].first) << i;
        EXPECT_EQ(four.sampleLocations[i].y, strovFour[i].second) << i;
    }
}

TEST(TarqServicesMultisampling, OtherCountsFallBackToOneSample) {
    for (uint32_t count : {0u, 3u, 6u, 16u, 32u}) {
        const RenderMultisampling pattern(count, true);
        EXPECT_EQ(pattern.sampleCount, 1u) << count;
        EXPECT_FALSE(pattern.sampleLocationsEnabled) << count;
    }
}
