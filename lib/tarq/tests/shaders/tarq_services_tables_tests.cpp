// The element sizes of the render formats and the multisampling patterns.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tarq/shader_library.h"
#include "tarq/texture_cache.h"

using namespace Tarq;

namespace {

// Every render format by name, in the enumeration's order from 1.
const char *const FormatNames[] = {
    "R32G32B32A32_TYPELESS", "R32G32B32A32_FLOAT", "R32G32B32A32_UINT", "R32G32B32A32_SINT",
    "R32G32B32_TYPELESS", "R32G32B32_FLOAT", "R32G32B32_UINT", "R32G32B32_SINT",
    "R16G16B16A16_TYPELESS", "R16G16B16A16_FLOAT", "R16G16B16A16_UNORM", "R16G16B16A16_UINT", "R16G16B16A16_SNORM",
    "R16G16B16A16_SINT",
    "R32G32_TYPELESS", "R32G32_FLOAT", "R32G32_UINT", "R32G32_SINT",
    "R8G8B8A8_TYPELESS", "R8G8B8A8_UNORM", "R8G8B8A8_UINT", "R8G8B8A8_SNORM", "R8G8B8A8_SINT", "B8G8R8A8_UNORM",
    "R16G16_TYPELESS", "R16G16_FLOAT", "R16G16_UNORM", "R16G16_UINT", "R16G16_SNORM", "R16G16_SINT",
    "R32_TYPELESS", "D32_FLOAT", "D32_FLOAT_S8_UINT", "R32_FLOAT", "R32_UINT", "R32_SINT",
    "R8G8_TYPELESS", "R8G8_UNORM", "R8G8_UINT", "R8G8_SNORM", "R8G8_SINT",
    "R16_TYPELESS", "R16_FLOAT", "D16_UNORM", "R16_UNORM", "R16_UINT", "R16_SNORM", "R16_SINT",
    "R8_TYPELESS", "R8_UNORM", "R8_UINT", "R8_SNORM", "R8_SINT",
    "BC1_TYPELESS", "BC1_UNORM", "BC1_UNORM_SRGB",
    "BC2_TYPELESS", "BC2_UNORM", "BC2_UNORM_SRGB",
    "BC3_TYPELESS", "BC3_UNORM", "BC3_UNORM_SRGB",
    "BC4_TYPELESS", "BC4_UNORM", "BC4_SNORM",
    "BC5_TYPELESS", "BC5_UNORM", "BC5_SNORM",
    "BC6H_TYPELESS", "BC6H_UF16", "BC6H_SF16",
    "BC7_TYPELESS", "BC7_UNORM", "BC7_UNORM_SRGB",
};
static_assert(std::size(FormatNames) == uint32_t(strov::RenderFormat::BC7_UNORM_SRGB));

// The size a format's name states: the channel widths before the first '_'
// add up to the texel's bits; a block-compressed family has its block size.
// D32_FLOAT_S8_UINT keeps its 40 bits in a 64-bit element.
uint32_t sizeFromName(const std::string &name) {
    if (name.rfind("BC", 0) == 0) {
        const char family = name[2];
        return family == '1' || family == '4' ? 8 : 16;
    }
    if (name == "D32_FLOAT_S8_UINT") {
        return 8;
    }
    uint32_t bits = 0;
    const std::string channels = name.substr(0, name.find('_'));
    for (size_t i = 0; i < channels.size();) {
        if (std::isalpha(static_cast<unsigned char>(channels[i]))) {
            i++;
            continue;
        }
        size_t digits = 0;
        bits += std::stoul(channels.substr(i), &digits);
        i += digits;
    }
    return bits / 8;
}

} // namespace

TEST(TarqServicesFormats, EveryFormatHasTheSizeItsNameStates) {
    for (uint32_t value = 1; value <= std::size(FormatNames); value++) {
        const std::string name = FormatNames[value - 1];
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
