/*
 * Builds in emulated memory everything the mission menu's drawing routine reads, runs the routine,
 * and reads back the sprites it linked. Setup extends the menu's own bench with a font, strings,
 * formats, constants and an empty sprite list; a test then changes what it needs, calls the draw,
 * and inspects lines by index. The readers follow pointers the drawing stored in the menu's block,
 * so they mean something only after a draw. Glyph pictures are numbered from the character codes,
 * which lets a drawn line be turned back into text.
 */
#pragma once
// The mission menu's drawing bench over the menu's bench: a fixed-advance
// font (every glyph 8 wide, a text row 14 high, glyph g of code g + 32 with
// picture 0x100 + g) in the message box's font slot, the string table with
// the menu's texts, the overlay's formats with their measuring markers, the
// sprite layer and the two draw lists of the HUD's draw record, the view's
// matrix, and the drawing's constants.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "mission_hud/tests/mission_menu_fixture.h"
#include "records/boot_config.h"
#include "records/effect_tasks.h"
#include "records/menu_text.h"
#include "records/text.h"

namespace mission_menu_test {

using T = HudMenuTexts;
using S = SpriteObject;

// The drawing's constants: the swings 0 unless a test sets them, so that
// colours are exact.
struct DrawValues {
    static constexpr float line_scale = 1.0f;
    static constexpr float bar_scale = 2.0f, level_most = 128.0f, bar_least = 10.0f, bar_height = 3.0f;
    static constexpr float frame_margin = 4.0f, frame_scale = 0.5f;
    // With these the backdrop's alpha is twice the fade, held at 1, times 200: a fade of 0.25
    // gives 100, and from 0.5 upward it stays 200.
    static constexpr float alpha_most = 1.0f, alpha_scale = 200.0f;
};

class DrawTest : public MenuTest {
public:
    static constexpr std::uint32_t font = 3;
    // The row is the font's 12 stored rows plus a line spacing of 2; plant_font derives the
    // spacing from this value, so the two stay in step.
    static constexpr std::int32_t advance = 8, row = 14;
    // These areas are packed: the map's 256 bytes end where the handles begin, and the strings
    // have 0x1000 bytes before the sprite layer. Enlarging one means moving its neighbours.
    static constexpr std::uint32_t font_record = scratch_start + 0x8000;
    static constexpr std::uint32_t char_map = scratch_start + 0x8200;
    static constexpr std::uint32_t handles = scratch_start + 0x8300;
    static constexpr std::uint32_t strings = scratch_start + 0x9000;
    static constexpr std::uint32_t layer = scratch_start + 0xA000;
    static constexpr std::uint32_t draw = scratch_start + 0xA100;
    static constexpr std::uint32_t backdrop_head = scratch_start + 0xA200, model_head = scratch_start + 0xA204;
    static constexpr std::uint32_t view = scratch_start + 0xA300;
    // Marks a sprite that was in the list before the draw; linked() stops there, so a test can put
    // it at the head and still see just the new lines.
    static constexpr std::uint32_t old_sprite = scratch_start + 0xA400;
    static constexpr std::uint32_t string_total = 100;
    static constexpr std::int32_t screen_height = 240;

    // Texts of the string table.
    static constexpr std::uint32_t label_music = 20, label_voices = 21, label_long = 22, label_exit = 23;
    // At 8 per glyph these are 104, 472 and 320 wide against a screen of 320. The second has
    // spaces to break at, while the third is a single word of 40 letters with none.
    static constexpr std::uint32_t goal_short = 60, goal_long = 61, goal_unbroken = 62;

protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A fatal assertion in the base setup returns from that function alone, so without this
        // check the planting would go on over a bench that was never built.
        if (HasFatalFailure()) return;
        translated::testing::plant_trig_game_data(rdram);
        sdk_test::plant_format_image(rdram);
        plant_font();
        plant_strings();
        plant_formats();
        plant_draw_constants();
        write_u16(BootConfig::address + BootConfig::width, 320);
        write_u32(layer + HudSpriteLayer::word_04, 0x77);
        // The list starts empty, so whatever linked() finds was put there by the draw.
        write_u32(layer + HudSpriteLayer::head, 0);
        write_u32(layer + HudSpriteLayer::height, static_cast<std::uint32_t>(screen_height));
        write_float(layer + HudSpriteLayer::depth, 0.5f);
        write_u32(draw + HudDrawRecord::layer, layer);
        write_u32(draw + HudDrawRecord::backdrop_list, backdrop_head);
        write_u32(draw + HudDrawRecord::model_list, model_head);
        write_u32(backdrop_head, 0);
        write_u32(model_head, 0);
        write_u32(AimPointData::current_viewer, view);
        // The twelve entries run from 1 to 12, all different, so a swapped or skipped one shows in
        // a comparison.
        for (std::uint32_t k = 0; k < 12; ++k) write_float(view + AimPointData::viewer_matrix + 4 * k, 1.0f + k);
        write_u32(block + B::model_instance, 0);
        write_u32(block + B::model_part, 0);
        write_u8(block + B::menu_state, B::menu_open);
        write_u8(block + B::menu_spoken_goal, B::no_goal);
        write_u8(levels + 2, 100);
    }

    // Writes a font record whose glyphs all advance by the same width, so expected positions can
    // be worked out as multiples of 8 and 14.
    void plant_font() {
        using R = MenuFontRecord;
        // Clears the whole record first, so fields not set below read as 0 and not as leftovers.
        for (std::uint32_t a = font_record; a < font_record + R::size + 4; a += 4) write_u32(a, 0);
        write_u32(MenuElementTable::at(font), font_record);
        // The message box's slot holds a font number, not an address; the number leads through the
        // element table to the record planted here.
        write_u16(message_box_element, font);
        write_u16(font_record + R::glyph_count, 128);
        write_u16(font_record + R::cell_width, advance);
        write_u16(font_record + R::stored_rows, 12);
        write_u16(font_record + R::line_spacing, row - 12);
        write_u8(font_record + R::fixed_width, 1);
        write_u32(font_record + R::char_map, char_map);
        write_u32(font_record + R::handles_a, handles);
        write_u16(font_record + R::capacity, 64);
        for (std::uint32_t c = 0; c < 256; ++c) write_u8(char_map + c, code_glyph(c));
        for (std::uint32_t g = 0; g < 128; ++g) write_u16(handles + 2 * g, 0x100 + g);
        write_u8(MenuLayout::flags, 0);
        write_u32(MenuLayout::indent_callback, 0);
    }
    // Printable codes but the small step have glyphs.
    static std::uint8_t code_glyph(std::uint32_t c) {
        // Codes 33 to 125 map to glyphs 1 to 93. A space, '~' at 126 and everything outside get
        // 0xFF, meaning no glyph.
        return c > 32 && c < 126 ? static_cast<std::uint8_t>(c - 32) : std::uint8_t{0xFF};
    }
    // 'A' is code 65, so glyph 33 and picture 0x121. Meaningful only for characters that have a
    // glyph: a space would give 0x1FF, which no handle holds.
    static std::uint32_t picture_of(char c) { return 0x100 + code_glyph(static_cast<std::uint8_t>(c)); }

    void plant_strings() {
        texts_ = {{T::set, "ON"}, {T::clear, "OFF"}, {T::split_first, "LOW"}, {T::split_second, "HIGH"},
                  {label_music, "MUSIC"}, {label_voices, "VOX"}, {label_long, "EFFECTS"}, {label_exit, "EXIT"},
                  {49, "L"}, {50, "RR"}, {goal_short, "FIND THE BASE"},
                  {goal_long, "AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH IIII JJJJ KKKK LLLL"},
                  {goal_unbroken, std::string(40, 'Z')}};
        write_strings();
    }
    // Lays the block out afresh: 100 two-byte offsets counted from its start, one shared empty
    // string at byte 200, then the texts. The first text, "ON", lands at 201 and the next at 204.
    // Text numbers must stay below the total, or their offsets would overwrite the texts.
    void write_strings() {
        write_u16(string_count, string_total);
        write_u32(string_block, strings);
        std::uint32_t at = 2 * string_total;
        for (std::uint32_t i = 0; i < string_total; ++i) write_u16(strings + 2 * i, at);  // every other: ""
        write_u8(strings + at, 0);
        ++at;
        for (const auto& [n, s] : texts_) {
            write_u16(strings + 2 * n, at);
            write_cstring(strings + at, s);
            at += static_cast<std::uint32_t>(s.size()) + 1;
        }
    }
    void set_text(std::uint32_t n, const std::string& s) {
        // The new pair is appended, not swapped in. As the offsets are written in list order, the
        // last text given for a number wins, and the earlier one merely takes up room.
        texts_.emplace_back(n, s);
        write_strings();
    }

    // The letters A after the inserted texts and on a second line are there for the routine to
    // measure by, so they matter to positions and are not sample text.
    void plant_formats() {
        write_cstring(T::reference, "A\nA");
        write_cstring(T::value_format, "%sA");
        write_cstring(T::goal_format, "-  %s");
        write_cstring(T::label_format, "%sA");
        write_cstring(T::option_format, "%s~%sAA\nA");
        write_cstring(T::split_format, "%sAA~A%sA\nA");
        write_cstring(T::bar_format, "AA\nA");
        write_cstring(T::plain_format, "%sAA\nA");
    }

    void plant_draw_constants() {
        using V = DrawValues;
        // Zeroes the whole run of constants word by word, both ends included, so any constant not
        // named in the table below is 0 for every test.
        for (std::uint32_t a = K::line_scale; a <= K::shine_v_offset; a += 4) write_float(a, 0.0f);
        const std::pair<std::uint32_t, float> values[] = {
            {K::line_scale, V::line_scale}, {K::bar_scale, V::bar_scale}, {K::level_most, V::level_most},
            {K::bar_least, V::bar_least}, {K::bar_height, V::bar_height}, {K::frame_margin, V::frame_margin},
            {K::frame_scale, V::frame_scale}, {K::alpha_most, V::alpha_most}, {K::alpha_scale, V::alpha_scale},
            {K::goal_red, 30.0f}, {K::goal_green, 40.0f},
            // The model stays below its least size unless a test grows it.
            {K::model_p, 1.0f}, {K::model_q, 0.5f}, {K::model_size, 1.0f}, {K::model_least, 100.0f},
            {K::model_tilt, 1.0f}, {K::sway_x_a, 1.0f}, {K::sway_x_b, 1.0f}, {K::sway_y_a, 1.0f}, {K::sway_y_b, 1.0f},
            {K::shine_u_divisor, 1.0f}, {K::shine_v_divisor, 1.0f},
        };
        // Has to follow the clearing loop, which would otherwise wipe these values.
        for (const auto& [at, v] : values) write_float(at, v);
    }

    void draw_menu() {
        // The routine takes the draw record first and the menu's block second.
        set_args({draw, block});
        call_game(ovl0_func_800B4218);
    }

    // The lines linked at the head of the sprite list, in order.
    std::vector<std::uint32_t> linked() const {
        std::vector<std::uint32_t> out;
        // The limit of 20 ends the walk even if a faulty link makes the list circular, so the test
        // fails on a comparison instead of hanging.
        for (std::uint32_t s = read_u32(layer + HudSpriteLayer::head); s != 0 && s != old_sprite && out.size() < 20;
             s = read_u32(s + S::next))
            out.push_back(s);
        return out;
    }
    std::uint32_t line(std::uint32_t i) const { return block + B::menu_line(i); }
    std::uint32_t count(std::uint32_t i) const { return read_u16(line(i) + S::columns); }
    // Each glyph's picture handle is two bytes, in an array reached through the line's sprite.
    std::uint32_t handle(std::uint32_t i, std::uint32_t k) const { return read_u16(read_u32(line(i) + S::cells) + 2 * k); }
    // Offsets are pairs of signed 16-bit values, x then y, four bytes per glyph; the cast keeps
    // positions left of or above the origin negative.
    std::int32_t gx(std::uint32_t i, std::uint32_t k) const {
        return static_cast<std::int16_t>(read_u16(read_u32(line(i) + S::offsets) + 4 * k));
    }
    std::int32_t gy(std::uint32_t i, std::uint32_t k) const {
        return static_cast<std::int16_t>(read_u16(read_u32(line(i) + S::offsets) + 4 * k + 2));
    }
    std::uint32_t colour(std::uint32_t i) const { return read_u32(line(i) + S::colour); }
    // The text a line draws, one character per glyph (0xFFFF: '_').
    std::string drawn(std::uint32_t i) const {
        std::string s;
        for (std::uint32_t k = 0; k < count(i); ++k) {
            const std::uint32_t h = handle(i, k);
            // Undoes picture_of: handle 0x121 gives 33 + 32 = 65, 'A'. The handle 0xFFFF is tested
            // first because it stands for a cell without a picture.
            s += h == 0xFFFF ? '_' : static_cast<char>(h - 0x100 + 32);
        }
        return s;
    }

    // Kept in writing order and as a list, not a map, because set_text relies on later duplicates
    // overriding earlier ones.
    std::vector<std::pair<std::uint32_t, std::string>> texts_;
};

// R, G, B, A as the colour word reads.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // Nothing is masked, so each part must be at most 255 or it spills into its neighbour; 255, 0,
    // 0, 128 gives 0xFF000080.
    return r << 24 | g << 16 | b << 8 | a;
}

}  // namespace mission_menu_test
