#pragma once
// What the text tests share: the texture file tests' cartridge of the
// writer's files (string files of both scramble kinds among them) and its
// file system, and the three string globals as the game image holds them
// while no string file is in use.
#include <string>
#include <vector>

#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/text.h"
#include "text/text.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace text_test {

using namespace translated::records;
using texture_files_test::Bytes;
using texture_files_test::game_files;
using texture_files_test::Json;

inline void plant_string_globals(std::uint8_t* rdram) {
    static const translated::testing::GameDatum data[] = {
        {string_block, 0, 4, "no resident block"},
        {string_file_handle, no_string_file, 4, "no streamed file"},
        {string_offset_table, 0, 4, "no offset table"},
    };
    translated::testing::plant(rdram, data);
}

// The writer's plain text of string i of a file's language, as bytes.
inline std::string plain(const std::string& file, std::uint32_t language, std::uint32_t i) {
    std::string out;
    for (const Json& c : game_files()[file]["plain"][language][i]) out += static_cast<char>(c.get<int>());
    return out;
}

// Fonts of fixed advance whose glyph files are not on the cartridge: every
// code but the space, the line feed and '~' a glyph, so the loader
// registers no texture; the element table's twelve fonts.
struct FixedFonts {
    static constexpr std::uint32_t glyph_map = 0x80544000u;
    static constexpr std::uint32_t glyph_codes = 0x80544100u;  // each glyph's code, then its handle: the code again
    static constexpr std::uint32_t font_name = 0x80544400u;
    static constexpr std::uint32_t fonts = 0x80546000u;  // the twelve font records
    static constexpr std::int32_t advance = 8, line_height = 12;
};
inline void plant_fixed_fonts(std::uint8_t* rdram) {
    using F = FixedFonts;
    using translated::testing::GameDatum;
    std::vector<GameDatum> data;
    for (std::uint32_t c = 0; c < 256; ++c) {
        const bool none = c == '~' || c == '\n' || c == ' ';
        data.push_back({F::glyph_map + c, none ? 0xFFu : c, 1, "the glyph of a code"});
        data.push_back({F::glyph_codes + c, none ? 0u : c, 1, "a glyph's code"});
        data.push_back({F::glyph_codes + 0x100 + 2 * c, c, 2, "a glyph's handle"});
    }
    for (std::uint32_t e = 0; e < MenuElementTable::fonts; ++e) {
        const std::uint32_t r = F::fonts + MenuFontRecord::size * e;
        data.push_back({MenuElementTable::at(e), r, 4, "the element's font"});
        for (std::uint32_t o = 0; o < MenuFontRecord::size; o += 4) data.push_back({r + o, 0, 4, "an unused field"});
        data.push_back({r + MenuFontRecord::has_s, 1, 1, "both glyph sets"});
        data.push_back({r + MenuFontRecord::glyph_count, 256, 2, "every code"});
        data.push_back({r + MenuFontRecord::cell_width, F::advance, 2, "the advance"});
        data.push_back({r + MenuFontRecord::stored_rows, F::line_height, 2, "the line height"});
        data.push_back({r + MenuFontRecord::fixed_width, 1, 1, "a fixed advance"});
        data.push_back({r + MenuFontRecord::codes, F::glyph_codes, 4, "the codes"});
        data.push_back({r + MenuFontRecord::handles_a, F::glyph_codes + 0x100, 4, "the handles"});
        data.push_back({r + MenuFontRecord::handles_s, F::glyph_codes + 0x100, 4, "the handles"});
        data.push_back({r + MenuFontRecord::char_map, F::glyph_map, 4, "the glyph map"});
        data.push_back({r + MenuFontRecord::base_name, F::font_name, 4, "the glyph files' name"});
        data.push_back({r + MenuFontRecord::image_files, 1, 1, "one image file"});
        data.push_back({r + MenuFontRecord::key_letter, 'A' + e, 1, "the font's letter"});
    }
    data.push_back(translated::testing::float_datum(MenuTextLoading::initial_scale, 1.0f, "glyphs as they are"));
    translated::testing::plant(rdram, data);
    translated::testing::plant_name(rdram, F::font_name, "tex/nofont");
    translated::testing::plant_name(rdram, MenuTextLoading::level_suffix_format, "_%d");
    translated::testing::plant_name(rdram, MenuTextLoading::file_name_format, "%s%s");
}

// The message box's game data, its string file the writer's "box.str",
// over the fixed fonts.
inline void plant_message_box(std::uint8_t* rdram, float tall_scale, float hint_time) {
    using translated::testing::add_floats;
    std::vector<translated::testing::GameDatum> data = {
        {MessageBoxData::colour, 0x10203000, 4, "the text colour, red 0x10, green 0x20, blue 0x30"},
    };
    add_floats(data, MessageBoxData::shape_threshold, {0.75f, tall_scale, hint_time},
               "3:4 or taller takes the tall elements; the 320 x 340 scale; a hint's time");
    translated::testing::plant(rdram, data);
    // Its second glyph on the second line: the line height.
    translated::testing::plant_name(rdram, MessageBoxData::sample_string, "A\nB");
    translated::testing::plant_name(rdram, MessageBoxData::string_file, "tex/box.str");
    plant_fixed_fonts(rdram);
}

class TextTest : public texture_files_test::TextureFilesTest {
protected:
    void SetUp() override {
        TextureFilesTest::SetUp();
        plant_string_globals(rdram);
    }
    std::string stream_buffer() const { return read_cstring(string_stream_buffer); }
};

}  // namespace text_test
