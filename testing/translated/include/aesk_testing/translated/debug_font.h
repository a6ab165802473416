#pragma once
// The debug font as the game image holds it: the names its load looks up
// (archive, member, texture and descriptor) and the font file's layout, a
// small header with 16 colours before the glyph sheet's texels.
#include <cstdint>
#include <vector>

#include "aesk_testing/translated/game_values.h"

namespace translated::testing {

// The archive table has room for two archives, the boot's and the front
// end's: the font lies in the boot's.
inline constexpr const char* debug_font_archive = "main";
inline constexpr const char* debug_font_member = "font.bin";

// The names, with `member` as the file in the archive.
std::vector<GameDatum> debug_font_values(const char* member = debug_font_member);

// The font file of a sheet of 4-bit intensities, two a byte, `width` by
// `height` texels: grey levels 0, 17, .. 255 as its colours.
std::vector<std::uint8_t> debug_font_file(const std::vector<std::uint8_t>& sheet, std::uint32_t width,
                                          std::uint32_t height);

}  // namespace translated::testing
