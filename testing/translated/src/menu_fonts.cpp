/*
 * Describes menu fonts and the constants for loading their glyph and picture files as lists of
 * memory values. menu_font_values lays out one font: its record at one address, and its codes,
 * advances and base name one after another from data. Later entries overwrite earlier zeros, so a
 * list has to be written in its own order.
 */
#include "aesk_testing/translated/menu_fonts.h"

#include <algorithm>
#include <string>

#include "records/textures.h"

namespace translated::testing {

std::vector<GameDatum> menu_font_values(std::uint32_t id, const FixtureFont& f, std::uint32_t record,
                                        std::uint32_t data) {
    using records::MenuFontRecord;
    using R = MenuFontRecord;
    // Rounds up to a multiple of 16 and gives at least 16, so even an empty array has an address
    // of its own: 0 gives 16, 16 gives 16 and 17 gives 32.
    const auto room = [](std::size_t n) { return std::max<std::uint32_t>(0x10, (static_cast<std::uint32_t>(n) + 15) & ~15u); };
    // With 20 codes and 20 advances, the advances start at data + 0x20 and the base name at data +
    // 0x40.
    const std::uint32_t codes = data, advances = codes + room(f.codes.size()), base = advances + room(f.advances.size());
    std::vector<GameDatum> d;
    d.push_back({records::MenuElementTable::at(id), record, 4, "the element table's word of the font"});
    // Clears the record first, so that fields not set below read as zero. This must stay ahead of
    // the field entries, or it would wipe them.
    for (std::uint32_t b = 0; b < R::size; b += 4) d.push_back({record + b, 0, 4, "the record before its description"});
    // The count comes from codes alone, so advances needs an entry for each code.
    d.push_back({record + R::glyph_count, f.codes.size(), 2, "the font's glyphs"});
    d.push_back({record + R::cell_width, f.width, 2, "the glyph cell's width"});
    d.push_back({record + R::stored_rows, f.stored_rows, 2, "the rows stored per glyph"});
    d.push_back({record + R::glyph_height, f.height, 2, "the glyph's height"});
    d.push_back({record + R::codes, codes, 4, "the codes"});
    for (std::size_t i = 0; i < f.codes.size(); ++i) d.push_back({codes + static_cast<std::uint32_t>(i), f.codes[i], 1, "a code"});
    d.push_back({record + R::advances, advances, 4, "the advances"});
    for (std::size_t i = 0; i < f.advances.size(); ++i)
        d.push_back({advances + static_cast<std::uint32_t>(i), f.advances[i], 1, "an advance"});
    d.push_back({record + R::base_name, base, 4, "the glyph files' base name"});
    add_text(d, base, f.base, "the glyph files' base name");
    d.push_back({record + R::fixed_width, f.fixed ? 1u : 0u, 1, "fixed width or not"});
    d.push_back({record + R::image_files, f.files, 1, "the glyph files, one a level"});
    d.push_back({record + R::has_a, f.has_a ? 1u : 0u, 1, "the blended variant"});
    d.push_back({record + R::has_s, f.has_s ? 1u : 0u, 1, "the solid variant"});
    // Font 0 gets the letter A and font 2 gets C.
    d.push_back({record + R::key_letter, 'A' + id, 1, "the first letter of the font's texture keys"});
    return d;
}

std::vector<GameDatum> font_loading_values(std::uint32_t names_at) {
    using namespace records;
    std::vector<GameDatum> d;
    for (std::uint32_t b = 0; b < TextureDescriptor::size; ++b)
        d.push_back({MenuTextLoading::descriptor_template + b, 0, 1, "the glyph texture's descriptor template"});
    for (std::uint32_t b = 0; b < TextureSourceHeader::size; ++b)
        d.push_back({MenuTextLoading::header_template + b, 0, 1, "the glyph texture's header template"});
    // Replaces four of the zero bytes listed just above, so it has to come after them.
    d.push_back({MenuTextLoading::header_template + TextureSourceHeader::name_address, MenuTextLoading::key_buffer, 4,
                 "the header's name is the key buffer"});
    d.push_back({MenuTextLoading::key_buffer, 0, 4, "the key buffer, empty"});
    add_text(d, MenuTextLoading::level_suffix_format, "_%d", "a level's suffix");
    add_text(d, MenuTextLoading::file_name_format, "%s%s.fnt", "a glyph file's name");
    d.push_back(float_datum(MenuTextLoading::initial_scale, 1.0f, "the glyphs' first scale"));
    add_text(d, MenuTextLoading::picture_name_format, "pic/%s.pic", "a picture file's name");
    // Each name has 8 bytes from names_at on: x0 at names_at, x1 at names_at + 8. The caller must
    // leave 8 bytes for each picture there.
    for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
        d.push_back({MenuTextLoading::picture_names + 4 * j, names_at + 8 * j, 4, "a picture's name"});
        add_text(d, names_at + 8 * j, "x" + std::to_string(j), "a picture's name");
    }
    return d;
}

}  // namespace translated::testing
