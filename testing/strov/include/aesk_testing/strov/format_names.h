#pragma once
// Every render format by name, in the enumeration's order from 1, and what a
// name states: its channels, their bits and their numeric format, as
// "D32_FLOAT_S8_UINT" states D 32 FLOAT and S 8 UINT. Tests check the
// format tables against what the names say rather than against a copy of
// the tables.
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "strov/render_interface.h"

namespace aesk_testing {

inline const char *const FormatNames[] = {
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

inline bool isBlockFormatName(const std::string &name) { return name.rfind("BC", 0) == 0; }

struct FormatChannel {
    std::string name;
    uint32_t bits;
    std::string numeric;  // "UNORM", "FLOAT", "TYPELESS", ...
};

// The channels of a format that is not block-compressed, in their order.
inline std::vector<FormatChannel> formatChannels(const std::string &name) {
    std::vector<FormatChannel> channels;
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t groupEnd = name.find('_', at);
        const std::string group = name.substr(at, groupEnd - at);
        // The numeric format runs up to the next channel group, if any.
        std::size_t numericEnd = name.find('_', groupEnd + 1);
        while (numericEnd != std::string::npos && !std::isdigit(static_cast<unsigned char>(name[numericEnd + 2]))) {
            numericEnd = name.find('_', numericEnd + 1);
        }
        const std::string numeric = name.substr(groupEnd + 1, numericEnd - groupEnd - 1);
        for (std::size_t i = 0; i < group.size();) {
            std::size_t digits = i + 1;
            while (digits < group.size() && std::isdigit(static_cast<unsigned char>(group[digits]))) digits++;
            channels.push_back({group.substr(i, 1), uint32_t(std::stoul(group.substr(i + 1, digits - i - 1))), numeric});
            i = digits;
        }
        at = numericEnd == std::string::npos ? name.size() : numericEnd + 1;
    }
    return channels;
}

}  // namespace aesk_testing
