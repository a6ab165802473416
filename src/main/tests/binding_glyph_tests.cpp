// Every symbol a binding's display name uses is drawn by the UI's icon
// font: keys by scancode, controller buttons and axes in both directions.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <set>
#include <string>

#include "aesk_testing/program_folder.h"
#include "shell/input_bindings.h"

namespace {

using tollan64::InputField;
using tollan64::InputType;

// The code points of UTF-8 text.
std::set<char32_t> code_points(const std::string& text) {
    std::set<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t code_point = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            code_point = (code_point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.insert(code_point);
        i += std::size_t(extra) + 1;
    }
    return out;
}

TEST(BindingGlyphs, EveryCodePointOfABindingNameHasAnIconGlyph) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, UI_PROMPT_FONT.c_str(), 0, &face), 0) << UI_PROMPT_FONT;

    std::set<char32_t> used;
    auto add = [&](InputType type, std::int32_t id) {
        for (char32_t c : code_points(tollan64::get_binding_display_name(tollan64::make_input_field(type, id)))) {
            // Letters and digits of plain text come from the text faces.
            if (c >= 0x80) used.insert(c);
        }
    };
    for (int scancode = 0; scancode < 512; ++scancode) add(InputType::KeyboardKey, scancode);
    for (int button = 0; button < 32; ++button) add(InputType::ControllerButton, button);
    for (int axis = -12; axis <= 12; ++axis) add(InputType::ControllerAxis, axis);
    EXPECT_GT(used.size(), 90u) << "the names use the font's symbols";
    for (char32_t c : used) {
        EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(c)), 0u) << "U+" << std::hex << std::uint32_t(c);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
