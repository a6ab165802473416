#pragma once
// Fonts and menu pictures as the menu text's loaders read them from a
// fixture cartridge: each font's description in the font table, its glyph
// files and the picture files in an archive, and the game data the loaders
// read (templates, name formats, the picture names). For fixtures on game
// threads over a fixture cartridge.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/menu_fonts.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "display_list/display_list.h"
#include "halden/translated.h"
#include "records/menu_text.h"
#include "records/textures.h"

namespace translated::testing {

// Font ids: 0, 3, 5, 8 and 11 the proportional font; 7 too; 1 its two-level
// fixed-width kind; 2 without "A"; 4 without "S"; 9 a name longer than the
// game's buffer; 10 advances past the cell and more rows kept than stored.
inline FixtureFont font_of(std::uint32_t id) {
    FixtureFont f;
    f.base = "tex/f" + std::to_string(id);
    f.codes = font_codes;
    f.advances = font_advances;
    if (id == 1) f.fixed = true, f.files = 2;
    if (id == 2) f.has_a = false;
    if (id == 4) f.has_s = false;
    if (id == 9) f.base = "tex/" + std::string(60, 'n');
    if (id == 10) f.advances = {20, 13, 12, 7, 4}, f.height = 20;
    return f;
}

// Every level file of these fonts, each of all five glyphs.
inline std::vector<system_test::FixtureFile> font_files(const std::vector<std::uint32_t>& ids) {
    std::vector<system_test::FixtureFile> files;
    for (std::uint32_t id : ids) {
        const FixtureFont f = font_of(id);
        for (std::uint32_t p = 0; p < f.files; ++p) {
            files.push_back({f.base + (p == 0 ? "" : "_" + std::to_string(p)) + ".fnt", glyph_file(f, p, 5)});
        }
    }
    return files;
}

inline std::vector<system_test::FixtureFile> menu_picture_files(bool short_fifth) {
    std::vector<system_test::FixtureFile> files;
    for (std::uint32_t j = 0; j < records::MenuPictures::count; ++j)
        files.push_back({"pic/x" + std::to_string(j) + ".pic", menu_picture_file(j, short_fifth)});
    return files;
}

// The text field's cursor as the game data holds its texture: an 8-bit
// image of one level under the key "CUR", written at key_at.
inline void plant_cursor_template(std::uint8_t* rdram, std::uint32_t key_at) {
    using namespace records;
    using T = MenuTypewriterData;
    for (std::uint32_t b = 0; b < TextureDescriptor::size; ++b) mips::sb(rdram, mips::addr(T::cursor_descriptor + b), 0);
    for (std::uint32_t b = 0; b < TextureSourceHeader::size; ++b) mips::sb(rdram, mips::addr(T::cursor_header + b), 0);
    const char key[] = "CUR";
    for (std::uint32_t c = 0; c < sizeof key; ++c) mips::sb(rdram, mips::addr(key_at + c), static_cast<std::uint8_t>(key[c]));
    mips::sw(rdram, mips::addr(T::cursor_header + TextureSourceHeader::name_address), key_at);
    mips::sb(rdram, mips::addr(T::cursor_header + TextureSourceHeader::level_count), 1);
    mips::sh(rdram, mips::addr(T::cursor_header + TextureSourceHeader::flags), TexelFormat::intensity_8);
}

// Base: a fixture cartridge on game threads (the system group's CartTest or
// one made from it).
template <class Base>
class FontArchiveOn : public Base {
protected:
    static constexpr std::uint32_t texture_first = 0x80620000u, texture_bytes = 0x10000u;
    static constexpr std::uint32_t fonts_at = 0x80540000u;  // the records, 0x200 apart, with their data
    static constexpr std::uint32_t names_at = 0x80570100u;  // the picture names, 8 bytes apart

    // On the game thread: the graphics set-up with texture memory room for
    // every glyph, then the loaders' game data and every font's description.
    void plant_font_loading() {
        using namespace records;
        this->write_words(0x80610000u, {0x80630000u, 0x80640000u});
        this->set_args({320, 240, 8, 6});
        const std::uint32_t list[] = {16, 0x80650000u, 0x80660000u, 0x80600000u, 2640, 0x80610000u, texture_first,
                                      texture_bytes, 0x80670000u, 0x1000, 0, 2, 64, 64};
        for (std::uint32_t i = 0; i < 14; ++i) this->set_stack_arg(i, list[i]);
        this->call(func_80011DB8);
        ASSERT_EQ(this->v0(), 1u);
        sdk_test::plant_format_image(this->rdram);
        plant(this->rdram, font_loading_values(names_at));
        for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) plant_font(id, font_of(id));
    }

    void plant_font(std::uint32_t id, const FixtureFont& f) {
        plant(this->rdram, menu_font_values(id, f, fonts_at + 0x200 * id, fonts_at + 0x2000 + 0x100 * id));
    }

    std::uint32_t font_record(std::uint32_t id) const { return this->read_u32(records::MenuElementTable::at(id)); }
};

}  // namespace translated::testing
