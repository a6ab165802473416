// The element sizes of the render formats and the multisampling patterns.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <utility>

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
// Ties the length of the list to the last enumeration value, here 74, so a format added before it
// without a name stops the build. Only the count is checked; the order must be kept by hand
// because value n is looked up at index n - 1.
static_assert(std::size(FormatNames) == uint32_t(strov::RenderFormat::BC7_UNORM_SRGB));

// The size a format's name states: the channel widths before the first '_'
// add up to the texel's bits; a block-compressed family has its block size.
// D32_FLOAT_S8_UINT keeps its 40 bits in a 64-bit element.
uint32_t sizeFromName(const std::string &name) {
    if (name.rfind("BC", 0) == 0) {
        // The character after BC is the family digit, so BC6H counts as '6'. Families 1 and 4 take
        // 8 bytes a block, the others 16.
        const char family = name[2];
        return family == '1' || family == '4' ? 8 : 16;
    }
    // Must come before the summing below, which looks only at the part before the first '_' and
    // would give this format 32 bits, or 4 bytes.
    if (name == "D32_FLOAT_S8_UINT") {
        return 8;
    }
    uint32_t bits = 0;
    const std::string channels = name.substr(0, name.find('_'));
    for (size_t i = 0; i < channels.size();) {
        // The cast keeps the argument in the range std::isalpha accepts, which excludes negative
        // char values.
        if (std::isalpha(static_cast<unsigned char>(channels[i]))) {
            i++;
            continue;
        }
        size_t digits = 0;
        // std::stoul stops at the next letter and reports how many digits it used. In R16G16 it
        // reads 16, i moves on by 2 to the G, and the second 16 brings the sum to 32 bits, so 4
        // bytes.
        bits += std::stoul(channels.substr(i), &digits);
        i += digits;
    }
    return bits / 8;
}

} // namespace

TEST(TarqServicesFormats, EveryFormatHasTheSizeItsNameStates) {
    // Starts at 1 because 0 is not in the list; it is covered by the test for outside values.
    for (uint32_t value = 1; value <= std::size(FormatNames); value++) {
        const std::string name = FormatNames[value - 1];
        EXPECT_EQ(strovFormatBytesPerPixel(strov::RenderFormat(value)), sizeFromName(name)) << name;
    }
}

TEST(TarqServicesFormats, ValuesOutsideTheListCountOneByte) {
    // 0 and 75 lie directly beside the valid range of 1 to 74, and the others lie further out up
    // to the largest 32-bit value.
    for (uint32_t value : {0u, 75u, 76u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(strovFormatBytesPerPixel(strov::RenderFormat(value)), 1u) << value;
    }
}

namespace {

// The standard sample positions as graphics APIs publish them: fractions of
// the pixel from its top-left corner.
const std::vector<std::pair<double, double>> StandardPositions[] = {
    {{0.5, 0.5}},
    {{0.75, 0.75}, {0.25, 0.25}},
    {{0.375, 0.125}, {0.875, 0.375}, {0.125, 0.625}, {0.625, 0.875}},
    {{0.5625, 0.3125}, {0.4375, 0.6875}, {0.8125, 0.5625}, {0.3125, 0.1875}, {0.1875, 0.8125}, {0.0625, 0.4375},
     {0.6875, 0.9375}, {0.9375, 0.0625}},
};

} // namespace

TEST(TarqServicesMultisampling, SupportedCountsCarryTheStandardPositionsWhenTheDeviceCanPlaceThem) {
    for (uint32_t index = 0; index < 4; index++) {
        // Indexes 0 to 3 give counts of 1, 2, 4 and 8, and the same index selects the matching row
        // of StandardPositions.
        const uint32_t count = 1u << index;
        for (bool supported : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (supported ? " samples, placeable" : " samples, fixed"));
            const strov::RenderMultisampling pattern = generateMultisamplingPattern(count, supported);
            EXPECT_EQ(pattern.sampleCount, count);
            // A single sample stays at the centre even when the device could place it, so both
            // conditions are needed.
            const bool placed = supported && count > 1;
            EXPECT_EQ(pattern.sampleLocationsEnabled, placed);
            std::set<std::pair<int, int>> distinct;
            // Goes through all 16 slots, not just the used ones: those past the count must be
            // zero, and so must every slot when nothing is placed.
            for (uint32_t i = 0; i < 16; i++) {
                const strov::RenderMultisampling::Location location = pattern.sampleLocations[i];
                if (!placed || i >= count) {
                    EXPECT_EQ(location.x, 0) << i;
                    EXPECT_EQ(location.y, 0) << i;
                    continue;
                }
                // Offsets from the centre in sixteenths, -8 to 7.
                const auto [x, y] = StandardPositions[index][i];
                // The positions are whole sixteenths, so rounding loses nothing: 0.5625 * 16 - 8
                // is 1, 0.3125 gives -3, and the outermost values 0.0625 and 0.9375 give -7 and 7.
                EXPECT_EQ(location.x, std::lround(x * 16.0) - 8) << i;
                EXPECT_EQ(location.y, std::lround(y * 16.0) - 8) << i;
                distinct.insert({location.x, location.y});
            }
            if (placed) {
                // A set drops duplicates, so a smaller size means that two samples share a
                // position.
                EXPECT_EQ(distinct.size(), count);
            }
        }
    }
}

TEST(TarqServicesMultisampling, OtherCountsFallBackToOneSample) {
    // Placement is reported as supported here, so the fallback comes from the count alone. 16 and
    // 32 are powers of two but above the largest pattern of 8, and 0 must still give one sample.
    for (uint32_t count : {0u, 3u, 6u, 16u, 32u}) {
        const strov::RenderMultisampling pattern = generateMultisamplingPattern(count, true);
        EXPECT_EQ(pattern.sampleCount, 1u) << count;
        EXPECT_FALSE(pattern.sampleLocationsEnabled) << count;
    }
}
