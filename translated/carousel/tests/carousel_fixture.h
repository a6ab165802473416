#pragma once
// The carousel's tests on the front end's harness: overlay 1 bound as
// load_overlay leaves it, the game heap made over a piece of RDRAM, the
// ease and blend constants planted, and the scene's state, tables and
// constants planted directly by each test.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "aesk_testing/translated/frontend_harness.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "carousel/carousel.h"
#include "heap/heap.h"
#include "heap/tests/heap_test_support.h"
#include "records/carousel.h"
#include "records/addresses.h"
#include "records/collision.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/text.h"

namespace carousel_test {

using namespace translated::records;
using S = CarouselScene;
using T = CarouselTables;
using K = CarouselData;
using Vec = std::array<float, 3>;

inline constexpr std::uint32_t heap_start = 0x80400000u, heap_end = 0x80480000u;

// Base: the RDRAM fixture, or the sound fixture's game threads for the
// tests that run the audio routines on started audio.
template <class Base>
class CarouselTestOn : public translated::testing::FrontendHarnessOn<Base> {
    using Harness = translated::testing::FrontendHarnessOn<Base>;

protected:
    using Base::call;
    using Base::rdram;
    using Base::read_float;
    using Base::read_u16;
    using Base::read_u32;
    using Base::read_u8;
    using Base::set_args;
    using Base::v0;
    using Base::write_cstring;
    using Base::write_double;
    using Base::write_float;
    using Base::write_u16;
    using Base::write_u32;
    using Base::write_u8;
    using Harness::bind;
    using Harness::stand_ins;

    // A fixture's stand-ins, added before the routines are bound.
    virtual void add_stand_ins() {}

    void SetUp() override {
        add_stand_ins();
        if constexpr (std::is_same_v<Base, vantor::testing::RdramTest>) {
            Harness::SetUp();
            bind();
        } else {
            // Game threads: the table is made before their set-up binds
            // routines by address, which leaves the stand-ins in place.
            this->install_binder(1);
            Harness::SetUp();
            write_u32(current_overlay, 1);
        }
        heap_test::use_game_side_queues();
        set_args({0, 0, heap_start, heap_end});
        call(func_80002550);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(PathData::ease_clamp, 1.0f, "the ease's end"),
                                           float_datum(PathData::ease_knee, 0.5f, "the ease's middle"),
                                           float_datum(PathData::ease_end, 1.0f, "the ease's end value"),
                                           float_datum(PathData::blend_unit, 1.0f, "one")});
        plant_captions();
        plant_caption_texts();
    }

    // The captions: the string table's text n spells "T" and two letters of
    // n, and page 0's cross-fade pair (elements 4 and 5 of font 3, whose
    // glyph g is letter 'A' + g with handle 0x2000 + g) starts still with
    // element 4 showing text 0.
    static constexpr std::uint32_t caption_font = 3, caption_element = 4, caption_texts = 110;
    static constexpr std::uint32_t captions_at = 0x80350000u;  // font record, glyph arrays, elements, areas, texts
    static constexpr std::uint32_t caption_fader_at = captions_at + 0x7000;
    static std::string caption_string(std::uint32_t n) {
        return {'T', static_cast<char>('A' + n % 26), static_cast<char>('A' + n / 26)};
    }
    std::uint32_t caption_text_at(std::uint32_t n) const { return captions_at + 0x6000 + 0x100 + 8 * n; }
    // The letters element k of the caption pair shows, read back from its handles.
    std::string caption_shown(std::uint32_t k) const {
        const std::uint32_t e = captions_at + 0x2000 + MenuTextElement::size * k;
        const std::uint32_t handles = read_u32(e + MenuTextElement::handles);
        std::string out;
        for (std::uint32_t g = 0; g < read_u16(e + MenuTextElement::glyph_count); ++g)
            out += static_cast<char>('A' + (read_u16(handles + 2 * g) & 0xFF));
        return out;
    }

    void plant_captions() {
        using F = MenuFontRecord;
        const std::uint32_t r = captions_at, codes = r + 0x1000, advances = r + 0x1100, map = r + 0x1200;
        const std::uint32_t a = r + 0x1400, s = r + 0x1500, elements = r + 0x2000, areas = r + 0x4000;
        write_u32(MenuElementTable::at(caption_font), r);
        write_u16(r + F::glyph_count, 26);
        write_u16(r + F::cell_width, 12);
        write_u16(r + F::glyph_height, 14);
        write_u16(r + F::letter_spacing, 1);
        write_u32(r + F::codes, codes);
        write_u32(r + F::advances, advances);
        write_u8(r + F::has_a, 1);
        write_u8(r + F::has_s, 1);
        for (std::uint32_t c = 0; c < 256; ++c) write_u8(map + c, F::no_glyph);
        for (std::uint32_t g = 0; g < 26; ++g) {
            write_u8(codes + g, 'A' + g);
            write_u8(map + 'A' + g, g);
            write_u8(advances + g, 8);
            write_u16(a + 2 * g, 0x1000 + g);
            write_u16(s + 2 * g, 0x2000 + g);
        }
        write_u32(r + F::char_map, map);
        write_u32(r + F::handles_a, a);
        write_u32(r + F::handles_s, s);
        write_u16(r + F::element_count, F::element_slots);
        for (std::uint32_t i = 0; i < F::element_slots; ++i) {
            write_u32(r + F::elements + 4 * i, elements + MenuTextElement::size * i);
            write_u32(elements + MenuTextElement::size * i + MenuTextElement::flags, 0x12);
        }
        write_u16(r + F::capacity, 16);
        write_u32(r + F::positions, areas);
        write_u32(r + F::handles, areas + 0x1000);
        write_u8(r + F::layout_variant, 1);
        // The string table.
        const std::uint32_t block = captions_at + 0x6000;
        write_u16(string_count, caption_texts);
        write_u32(string_block, block);
        for (std::uint32_t n = 0; n < caption_texts; ++n) {
            write_u16(block + StringBlock::offset(n), caption_text_at(n) - block);
            write_cstring(caption_text_at(n), caption_string(n));
        }
        // The pair, its fade constants apart from each other.
        using D = MenuFadeData;
        write_float(D::rate, 2.0f);
        write_float(D::stop, 252.0f);
        write_float(D::clamp, 250.0f);
        write_float(D::full, 255.0f);
        write_float(D::complete, 249.0f);
        write_float(D::falls_at, 248.0f);
        using X = MenuTextFader;
        const std::uint32_t fader = caption_fader_at;
        for (std::uint32_t b = 0; b < X::size; b += 4) write_u32(fader + b, 0);
        write_u8(fader + X::font, caption_font);
        write_u8(fader + X::element, caption_element);
        write_u16(fader + X::x, 40);
        write_u16(fader + X::y, 200);
        write_u8(fader + X::speed, 5);
        write_u32(fader + X::string, caption_text_at(0));
        write_u32(S::caption_fade, fader);
    }

    // An entry's caption text: the three-text format prints its parts in a
    // row (the font has letters only), the unmarked text is empty, and
    // status s names text caption_status_text + s. The formats follow the
    // pairs of the statuses 0..9 that the option codes reach (the last two
    // pairs of the table share their bytes).
    static constexpr std::uint32_t caption_status_text = 60, reached_statuses = 10;
    void plant_caption_texts() {
        sdk_test::plant_format_image(rdram);
        write_cstring(K::status_format, "%s%s%s");
        write_cstring(K::unknown_status_format, "%s%s");
        write_cstring(K::unmarked_text, "");
        for (std::uint32_t s = 0; s < reached_statuses; ++s) {
            write_u8(T::status_texts + 2 * s, 0xEE);
            write_u8(T::status_text(s), caption_status_text + s);
        }
        write_u8(S::caption_next, 0);
    }
    // The caption the real caption text makes of status s.
    static std::string status_caption(std::uint32_t s, bool mark) {
        return caption_string(carousel_rule::status_title_text) + (mark ? caption_string(carousel_rule::status_marked_text) : "") +
               caption_string(caption_status_text + s);
    }

    // The cross-fade's newest element and string: the caption a frame asked for.
    std::uint32_t caption_newest() const { return read_u8(caption_fader_at + MenuTextFader::newest); }
    std::uint32_t caption_string_at() const { return read_u32(caption_fader_at + MenuTextFader::string); }
    std::int32_t caption_direction() const {
        return static_cast<std::int8_t>(read_u8(caption_fader_at + MenuTextFader::direction));
    }

    // The routine at `vram` as overlay 1 holds it, called through the lookup.
    std::uint32_t call_at(std::uint32_t vram, std::initializer_list<std::uint32_t> args = {}) {
        GeneratedFunction* fn = vantor::get_function(vram);
        EXPECT_NE(fn, nullptr) << std::hex << vram;
        set_args(args);
        call(fn);
        return v0();
    }

    // The scene's controller with `word` newly pressed, as the frame reads it.
    void press(std::uint32_t word) { write_u32(PadButtonWords::pressed, word); }

    void put_vec(std::uint32_t at, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) write_float(at + 4 * i, v[i]);
    }
    Vec vec(std::uint32_t at) const { return {read_float(at), read_float(at + 4), read_float(at + 8)}; }

    static std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
};

using CarouselTest = CarouselTestOn<vantor::testing::RdramTest>;

}  // namespace carousel_test
