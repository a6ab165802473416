/*
 * Makes the pieces of a debug font: the strings it is looked up by, as address and value data, and
 * the bytes of a font file with its header, palette and sheet. Both functions return their result
 * and write no emulated memory themselves.
 */
#include "aesk_testing/translated/debug_font.h"

#include "records/debug_overlay.h"
#include "records/textures.h"

namespace translated::testing {

std::vector<GameDatum> debug_font_values(const char* member) {
    using records::FontNames;
    std::vector<GameDatum> data;
    add_text(data, FontNames::file, debug_font_archive, "the archive of the debug font");
    add_text(data, FontNames::member, member, "its file");
    add_text(data, FontNames::texture, "font", "the texture's name");
    add_text(data, FontNames::descriptor_name, "debug font", "the descriptor's name");
    return data;
}

std::vector<std::uint8_t> debug_font_file(const std::vector<std::uint8_t>& sheet, std::uint32_t width,
                                          std::uint32_t height) {
    using records::FontFile;
    // The header starts zeroed, so a field not set below reads as 0.
    std::vector<std::uint8_t> file(FontFile::header_size, 0);
    file[FontFile::source_flags] = records::TexelFormat::intensity_4;
    // The sizes are 16-bit, high byte first: a width of 320 is 0x140 and gives 0x01, 0x40.
    file[FontFile::width] = static_cast<std::uint8_t>(width >> 8);
    file[FontFile::width + 1] = static_cast<std::uint8_t>(width);
    file[FontFile::height] = static_cast<std::uint8_t>(height >> 8);
    file[FontFile::height + 1] = static_cast<std::uint8_t>(height);
    // Sixteen greys of three equal bytes: i / 3 is the entry, and 17 times it runs from 0 to 255
    // at entry 15.
    for (std::uint32_t i = 0; i < 16 * 3; ++i) file[FontFile::palette + i] = static_cast<std::uint8_t>(17 * (i / 3));
    file.insert(file.end(), sheet.begin(), sheet.end());
    return file;
}

}  // namespace translated::testing
