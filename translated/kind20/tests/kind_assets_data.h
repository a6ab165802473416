#pragma once
// The names and formats of the game image the level's preloading chooses
// among, planted: every name a text of its own ("n" and its address's low
// digits), the three prefixes distinct folders and the prefixed format
// joining them; or a planting that sends every load to one path, for
// worlds that watch the level's loading and not its assets.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "halden/translated.h"
#include "records/kind_assets.h"

namespace kind_assets_test {

using namespace translated::records;

// Every name address of the kinds' table, the direct ones among them.
inline const std::vector<std::uint32_t>& asset_names() {
    using A = KindAssets;
    static const std::vector<std::uint32_t> all = {
        A::kind12, A::kind13_flagged, A::kind13, A::kind14, A::kind15_expanded, A::kind15, A::kind18, A::kind19,
        A::kind20, A::kind30_flagged, A::kind30, A::kind31_flagged, A::kind31, A::kind36, A::kind37, A::kind40_level4,
        A::kind40_level17, A::kind40, A::kind41_expanded, A::kind41, A::kind42, A::kind43, A::kind44, A::kind45,
        A::kind46, A::kind47, A::kind50_lit, A::kind50, A::kind51, A::kind52, A::kind54, A::kind55_direct, A::kind55,
        A::kind59, A::kind60, A::kind61, A::kind62, A::kind64, A::kind65, A::kind66, A::kind67, A::kind68_flagged,
        A::kind68, A::kind71_expanded, A::kind71, A::kind72, A::kind74, A::kind76, A::kind77, A::kind80, A::extra};
    return all;
}

inline std::string name_text(std::uint32_t address) {
    char b[16];
    std::snprintf(b, sizeof b, "n%03X", address & 0xFFF);
    return b;
}

inline void write_text(std::uint8_t* rdram, std::uint32_t address, const std::string& text) {
    for (std::size_t i = 0; i <= text.size(); ++i) {
        mips::sb(rdram, mips::addr(address + static_cast<std::uint32_t>(i)), i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

inline constexpr const char* prefix_texts[3] = {"ships/", "boats/", "craft/"};
inline constexpr const char* prefixed_format_text = "%s%s";

// The names, prefixes and format as the game image holds them.
inline void plant_asset_names(std::uint8_t* rdram) {
    write_text(rdram, KindAssets::prefix_a, prefix_texts[0]);
    write_text(rdram, KindAssets::prefix_b, prefix_texts[1]);
    write_text(rdram, KindAssets::prefix_c, prefix_texts[2]);
    write_text(rdram, KindAssets::prefixed_format, prefixed_format_text);
    for (std::uint32_t a : asset_names()) write_text(rdram, a, name_text(a));
}

// Every load of the preloading asks for the one file `path`.
inline void plant_empty_asset_loads(std::uint8_t* rdram, const std::string& path) {
    write_text(rdram, KindAssets::prefixed_format, path);
    write_text(rdram, KindAssets::kind39_format, path);
    for (std::uint32_t a : asset_names()) write_text(rdram, a, path);
}

}  // namespace kind_assets_test
