#pragma once
// The menu fonts as the game data holds them: each font's description in
// its record, reached through the element table, with its codes, advances
// and the base name of its glyph files, and the glyph files' layout.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_values.h"
#include "records/menu_text.h"

namespace translated::testing {

// A font's description as the game data holds it.
struct FixtureFont {
    std::string base;
    std::vector<std::uint8_t> codes, advances;
    std::uint32_t width = 12, stored_rows = 14, height = 12, files = 1;
    bool fixed = false, has_a = true, has_s = true;
};

// The codes of every font (glyph 3 repeats glyph 0's) and their advances.
inline const std::vector<std::uint8_t> font_codes = {'A', 'B', 'C', 'A', 2};
inline const std::vector<std::uint8_t> font_advances = {5, 9, 12, 7, 4};

// Each glyph's rows of 4-bit texels, a distinct byte for every glyph, row
// and column.
inline std::uint8_t texel_byte(std::uint32_t g, std::uint32_t level, std::uint32_t i) {
    return static_cast<std::uint8_t>(0x11 * (g + 1) + 7 * i + 0x40 * level);
}

// The level-p glyph file of a font: the 12-byte header (format bytes
// 0x21, 0x22, 0x23), then the glyphs of ((W >> p) + 1) / 2 x rows / 2^p bytes.
inline std::vector<std::uint8_t> glyph_file(const FixtureFont& f, std::uint32_t level, std::uint32_t glyphs) {
    std::vector<std::uint8_t> file(records::MenuTextLoading::file_header, 0);
    file[8] = 0x21, file[9] = 0x22, file[10] = 0x23;
    const std::uint32_t length = (((f.width >> level) + 1) >> 1) * f.stored_rows / (1u << level);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        for (std::uint32_t i = 0; i < length; ++i) file.push_back(texel_byte(g, level, i));
    }
    return file;
}

// Menu picture j: (4 + 2j) x (3 + j) 16-bit texels; with a short fifth,
// picture 5's header claims more rows than the file holds.
inline std::vector<std::uint8_t> menu_picture_file(std::uint32_t j, bool short_fifth) {
    const std::uint32_t w = 4 + 2 * j, h = 3 + j;
    std::vector<std::uint8_t> file(records::MenuTextLoading::file_header, 0);
    file[4] = 0, file[5] = static_cast<std::uint8_t>(w), file[6] = 0, file[7] = static_cast<std::uint8_t>(h);
    file[8] = static_cast<std::uint8_t>(0x30 + j), file[9] = 0x31, file[10] = 0x32;
    for (std::uint32_t i = 0; i < w * h * 2; ++i) file.push_back(static_cast<std::uint8_t>(j * 40 + i));
    if (j == 5 && short_fifth) file[7] = static_cast<std::uint8_t>(h + 1);
    return file;
}

// Font `id`'s table word, its whole record at `record` (the description,
// the run-time part zero) and the description's data from `data` on: the
// codes, then the advances and the base name, each at least 16 bytes on.
std::vector<GameDatum> menu_font_values(std::uint32_t id, const FixtureFont& font, std::uint32_t record,
                                        std::uint32_t data);

// The game data the menu text's loaders read besides the fonts: the texture
// descriptor and header templates (zero, the header's name the key buffer),
// the glyph and picture file names' formats, the first scale, and the
// picture names' table with its names ("x0" to "x5") from `names_at` on, 8
// bytes apart.
std::vector<GameDatum> font_loading_values(std::uint32_t names_at);

}  // namespace translated::testing
