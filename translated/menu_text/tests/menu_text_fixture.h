#pragma once
// Fonts as the loader leaves them, planted on the missions bench (scratch
// poisoned, calling convention and heap checked): every id of the table has
// a record; ids 0, 3, 5 and 9 hold a proportional font, id 1 a fixed-width
// one, id 2 one without solid ("S") glyphs, id 4 one without glyphs, and
// the rest proportional again. Each glyph's blended ("A") and solid handles
// are distinct across glyphs, fonts and variants; code 'A' occurs twice in
// the proportional fonts and code 4 (a picture's code) once. The six
// pictures have handles of both variants. A font's elements lie in slots
// 0..19 with their shared glyph areas; a draw list read back as entries.
// The fade's and the typewriter box's game data are planted with values
// distinct from each other, so that a constant read at the wrong address
// shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "aesk_testing/translated/mission_bench.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "records/menu_support.h"
#include "records/menu_text.h"

namespace menu_text_test {

using namespace translated::records;

// On another base (a game thread's fixture, say) the same fonts are planted
// by SetUp; run() is the missions bench's.
template <class Base>
class MenuTextOn : public Base {
public:
    static constexpr std::uint32_t fonts_at = 0x80600000u;     // the records, 0x200 apart
    static constexpr std::uint32_t arrays_at = 0x80610000u;    // each font's glyph arrays, 0x1000 apart
    static constexpr std::uint32_t elements_at = 0x80630000u;  // each font's elements, 0x400 apart
    static constexpr std::uint32_t areas_at = 0x80640000u;     // each font's glyph areas, 0x1000 apart
    static constexpr std::uint32_t list_at = 0x80660000u;      // one draw list: header, then its entries
    static constexpr std::uint32_t list_capacity = 32;
    static constexpr std::uint32_t capacity = 16;  // glyphs per element
    static constexpr std::uint32_t fixed = 1, no_solid = 2, empty = 4;
    // The proportional fonts' codes: 'A' twice, and a picture's code.
    static constexpr char proportional_codes[] = {'A', 'B', 'C', 4, 'D', 'A', 'E', 'F'};
    static constexpr std::uint32_t cell_width = 12, fixed_cell_width = 10;

    static std::uint32_t font_at(std::uint32_t id) { return fonts_at + 0x200 * id; }
    static std::uint32_t element_at(std::uint32_t id, std::uint32_t i) { return elements_at + 0x400 * id + MenuTextElement::size * i; }
    static std::uint32_t handle_a(std::uint32_t id, std::uint32_t g) { return 0x1000 + 0x40 * id + g; }
    // Not registered in the font without solid glyphs.
    static std::uint32_t handle_s(std::uint32_t id, std::uint32_t g) {
        return id == no_solid ? MenuFontRecord::no_handle : 0x2000 + 0x40 * id + g;
    }
    static std::uint32_t picture_s(std::uint32_t j) { return 0x3000 + j; }
    static std::uint32_t picture_a(std::uint32_t j) { return 0x3100 + j; }
    static std::int32_t picture_advance(std::uint32_t j) { return j == 2 ? -3 : static_cast<std::int32_t>(20 + j); }
    static std::uint32_t advance(std::uint32_t g) { return 5 + g; }
    static std::uint32_t glyphs(std::uint32_t id) { return id == empty ? 0 : 8; }

    struct Fade {
        static constexpr float rate = 2.0f, stop = 252.0f, clamp = 250.0f, full = 255.0f, complete = 250.0f,
                               falls_at = 250.0f;
    };
    struct Typewriter {
        static constexpr float scroll_period = 0.5f, trail_shift = 1.0f, trail_offset = 0.5f, shrink_period = 0.25f;
        static constexpr float trail_colour[3][2] = {{0.5f, 100.0f}, {2.0f, 255.0f}, {1.25f, 250.0f}};
        static constexpr float cursor_colour[3][2] = {{0.75f, 180.0f}, {3.0f, 255.0f}, {1.0f, 254.0f}};
        static constexpr float initial_scale = 1.5f, cursor_scale = 1.25f;
        static constexpr const char* initial_text = "AB";
    };

    struct Entry {
        std::uint32_t value, priority, visible;
        bool operator==(const Entry&) const = default;
    };

protected:
    using Base::read_u16;
    using Base::read_u32;
    using Base::read_u8;
    using Base::set_args;
    using Base::v0;
    using Base::write_cstring;
    using Base::write_float;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;

    void SetUp() override {
        Base::SetUp();
        for (std::uint32_t id = 0; id < MenuElementTable::fonts; ++id) plant_font(id);
        for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
            write_u16(MenuPictures::handles_s + 2 * j, static_cast<std::uint16_t>(picture_s(j)));
            write_u16(MenuPictures::handles_a + 2 * j, static_cast<std::uint16_t>(picture_a(j)));
            write_u8(MenuPictures::advance + j, static_cast<std::uint8_t>(picture_advance(j)));
        }
        write_u32(list_at + SortedElementList::entries, list_at + 0x100);
        write_u16(list_at + SortedElementList::count, 0);
        write_u16(list_at + SortedElementList::capacity, list_capacity);
        plant_effect_data();
    }

    std::uint32_t run(GeneratedFunction* fn, std::initializer_list<std::uint32_t> args) {
        set_args(args);
        this->call_game(fn);
        return v0();
    }

    // Element i of font id as a layout leaves it: in use, glyph k being
    // glyph indexes[k] of the given variant (a negative index is the
    // picture -index - 1), the variant byte set.
    void lay_out(std::uint32_t id, std::uint32_t i, const std::vector<int>& indexes, bool solid, std::uint32_t flags = 0x12) {
        const std::uint32_t r = font_at(id), e = element_at(id, i);
        write_u32(r + MenuFontRecord::in_use, read_u32(r + MenuFontRecord::in_use) | (1u << i));
        write_u8(r + MenuFontRecord::variants + i, solid ? 1 : 0);
        const std::uint32_t handles = read_u32(r + MenuFontRecord::handles) + 2 * i * capacity;
        write_u32(e + MenuTextElement::handles, handles);
        write_u32(e + MenuTextElement::positions, read_u32(r + MenuFontRecord::positions) + 4 * i * capacity);
        write_u16(e + MenuTextElement::glyph_count, static_cast<std::uint16_t>(indexes.size()));
        write_u32(e + MenuTextElement::flags, flags);
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            const int g = indexes[k];
            const std::uint32_t h = g < 0 ? (solid ? picture_s(-g - 1) : picture_a(-g - 1))
                                          : (solid ? handle_s(id, g) : handle_a(id, g));
            write_u16(handles + 2 * static_cast<std::uint32_t>(k), static_cast<std::uint16_t>(h));
        }
    }
    std::vector<std::uint32_t> element_handles(std::uint32_t id, std::uint32_t i) const {
        const std::uint32_t e = element_at(id, i);
        std::vector<std::uint32_t> out;
        const std::uint32_t handles = read_u32(e + MenuTextElement::handles);
        for (std::uint32_t k = 0; k < read_u16(e + MenuTextElement::glyph_count); ++k) out.push_back(read_u16(handles + 2 * k));
        return out;
    }
    void give_draw_list(std::uint32_t id) { write_u32(font_at(id) + MenuFontRecord::draw_list, list_at); }
    std::vector<Entry> list_entries() const {
        std::vector<Entry> out;
        const std::uint32_t entries = read_u32(list_at + SortedElementList::entries);
        for (std::uint32_t k = 0; k < read_u16(list_at + SortedElementList::count); ++k) {
            const std::uint32_t at = entries + SortedElementEntry::size * k;
            out.push_back({read_u32(at + SortedElementEntry::value), read_u8(at + SortedElementEntry::priority),
                           read_u8(at + SortedElementEntry::on)});
        }
        return out;
    }
    void enter(std::uint32_t value, std::uint32_t priority) { run(func_80058CC0, {list_at, value, priority}); }

private:
    void plant_effect_data() {
        using D = MenuFadeData;
        using T = MenuTypewriterData;
        write_float(D::rate, Fade::rate);
        write_float(D::stop, Fade::stop);
        write_float(D::clamp, Fade::clamp);
        write_float(D::full, Fade::full);
        write_float(D::complete, Fade::complete);
        write_float(D::falls_at, Fade::falls_at);
        write_cstring(T::initial_text, Typewriter::initial_text);
        write_float(T::initial_scale, Typewriter::initial_scale);
        write_float(T::scroll_period, Typewriter::scroll_period);
        write_float(T::trail_shift, Typewriter::trail_shift);
        write_float(T::trail_offset, Typewriter::trail_offset);
        write_float(T::shrink_period, Typewriter::shrink_period);
        for (std::uint32_t c = 0; c < 3; ++c) {
            write_float(T::trail_colour + T::colour_stride * c, Typewriter::trail_colour[c][0]);
            write_float(T::trail_colour + T::colour_stride * c + T::limit, Typewriter::trail_colour[c][1]);
            write_float(T::cursor_colour + T::colour_stride * c, Typewriter::cursor_colour[c][0]);
            write_float(T::cursor_colour + T::colour_stride * c + T::limit, Typewriter::cursor_colour[c][1]);
        }
        write_float(T::cursor_scale, Typewriter::cursor_scale);
    }

    void plant_font(std::uint32_t id) {
        const std::uint32_t r = font_at(id), arrays = arrays_at + 0x1000 * id;
        const std::uint32_t codes = arrays, advances = arrays + 0x100, map = arrays + 0x200;
        const std::uint32_t a = arrays + 0x400, s = arrays + 0x600, name = arrays + 0x800;
        write_u32(MenuElementTable::at(id), r);
        const std::uint32_t n = glyphs(id);
        write_u16(r + MenuFontRecord::glyph_count, static_cast<std::uint16_t>(n));
        write_u16(r + MenuFontRecord::cell_width, static_cast<std::uint16_t>(id == fixed ? fixed_cell_width : cell_width));
        write_u16(r + MenuFontRecord::stored_rows, 16);
        write_u16(r + MenuFontRecord::glyph_height, 14);
        write_u16(r + MenuFontRecord::letter_spacing, 1);
        write_u16(r + MenuFontRecord::line_spacing, 2);
        write_u32(r + MenuFontRecord::codes, codes);
        write_u32(r + MenuFontRecord::base_name, name);
        write_cstring(name, "tex/font" + std::to_string(id));
        write_u8(r + MenuFontRecord::fixed_width, id == fixed ? 1 : 0);
        write_u32(r + MenuFontRecord::advances, advances);
        write_u8(r + MenuFontRecord::space_adjust, 0xFE);
        write_u8(r + MenuFontRecord::image_files, 1);
        write_u8(r + MenuFontRecord::has_a, 1);
        write_u8(r + MenuFontRecord::has_s, id == no_solid ? 0 : 1);
        for (std::uint32_t c = 0; c < 256; ++c) write_u8(map + c, 0xFF);
        for (std::uint32_t c = 1; c <= 6; ++c) write_u8(map + c, 0);
        for (std::uint32_t g = 0; g < n; ++g) {
            const std::uint32_t code = id == fixed ? '0' + g : static_cast<std::uint8_t>(proportional_codes[g]);
            write_u8(codes + g, static_cast<std::uint8_t>(code));
            if (read_u8(map + code) == 0xFF || code <= 6) write_u8(map + code, static_cast<std::uint8_t>(g));
            write_u8(advances + g, static_cast<std::uint8_t>(advance(g)));
            write_u16(a + 2 * g, static_cast<std::uint16_t>(handle_a(id, g)));
            write_u16(s + 2 * g, static_cast<std::uint16_t>(handle_s(id, g)));
        }
        write_u32(r + MenuFontRecord::char_map, map);
        write_u32(r + MenuFontRecord::handles_a, a);
        write_u32(r + MenuFontRecord::handles_s, s);
        write_u16(r + MenuFontRecord::element_count, MenuFontRecord::element_slots);
        write_u32(r + MenuFontRecord::in_use, 0);
        for (std::uint32_t i = 0; i < MenuFontRecord::element_slots; ++i) {
            const std::uint32_t e = element_at(id, i);
            write_u32(r + MenuFontRecord::elements + 4 * i, e);
            write_u8(r + MenuFontRecord::variants + i, 0);
            write_u16(r + MenuFontRecord::origins + 4 * i, 0);
            write_u16(r + MenuFontRecord::origins + 4 * i + 2, 0);
            for (std::uint32_t b = 0; b < MenuTextElement::size; b += 4) write_u32(e + b, 0);
            write_u32(e + MenuTextElement::flags, 0x12);
            write_u16(e + MenuTextElement::glyph_count, 1);
            write_u16(e + MenuTextElement::created, 1);
            write_u32(e + MenuTextElement::red, 0xFFFFFFFFu);
        }
        write_u16(r + MenuFontRecord::capacity, capacity);
        write_u32(r + MenuFontRecord::positions, areas_at + 0x1000 * id);
        write_u32(r + MenuFontRecord::handles, areas_at + 0x1000 * id + 0x800);
        write_u32(r + MenuFontRecord::draw_list, 0);
        write_u8(r + MenuFontRecord::key_letter, static_cast<std::uint8_t>('A' + id));
        write_u32(r + MenuFontRecord::tab_stops, 0);
        write_u16(r + MenuFontRecord::tab_count, 0);
        write_u8(r + MenuFontRecord::layout_variant, id == no_solid ? 0 : 1);
    }
};

class MenuTextTest : public MenuTextOn<translated::testing::MissionTest> {};

inline void PrintTo(const MenuTextTest::Entry& e, std::ostream* os) {
    *os << "{0x" << std::hex << e.value << std::dec << ", " << e.priority << ", " << e.visible << "}";
}

}  // namespace menu_text_test
