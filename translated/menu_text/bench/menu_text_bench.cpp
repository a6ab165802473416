// Cost of switching a 200-glyph element of a 96-glyph font between its
// blended and solid glyphs (goal under 100 us: a front-end screen switches
// a few elements a frame), of a glyph lookup by character code, of the
// layout of a 200-character string with word wrap, tab stops and centring
// (goal under 50 us), and of the scaling of a 200-glyph element.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "menu_text/menu_text.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t font = 0x80300000, codes = 0x80301000, handles_a = 0x80302000, handles_s = 0x80303000;
constexpr std::uint32_t element = 0x80304000, glyphs = 0x80305000;
constexpr std::uint32_t map = 0x80306000, advances = 0x80306100, positions = 0x80307000, tabs = 0x80308000;
constexpr std::uint32_t text = 0x80309000, text_copy = 0x80309400;
constexpr std::uint32_t glyph_count = 96, element_glyphs = 200;

struct Machine : aesk_testing::RdramMachine {
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    Machine() {
        word(MenuElementTable::at(0), font);
        half(font + MenuFontRecord::glyph_count, glyph_count);
        word(font + MenuFontRecord::codes, codes);
        word(font + MenuFontRecord::handles_a, handles_a);
        word(font + MenuFontRecord::handles_s, handles_s);
        mips::sb(rdram, mips::addr(font + MenuFontRecord::has_s), 1);
        for (std::uint32_t g = 0; g < glyph_count; ++g) {
            mips::sb(rdram, mips::addr(codes + g), 32 + g);
            half(handles_a + 2 * g, 0x100 + g);
            half(handles_s + 2 * g, 0x200 + g);
        }
        for (std::uint32_t j = 0; j < MenuPictures::count; ++j) {
            half(MenuPictures::handles_a + 2 * j, 0x300 + j);
            half(MenuPictures::handles_s + 2 * j, 0x310 + j);
        }
        word(font + MenuFontRecord::in_use, 1);
        word(font + MenuFontRecord::elements, element);
        half(element + MenuTextElement::glyph_count, element_glyphs);
        word(element + MenuTextElement::handles, glyphs);
        // Spread over the font, the later glyphs most.
        for (std::uint32_t k = 0; k < element_glyphs; ++k) half(glyphs + 2 * k, 0x100 + (glyph_count - 1 - k % glyph_count));
        // What the layout reads: the map, the advances, the cell, the
        // glyph areas, two tab stops and the options.
        half(font + MenuFontRecord::cell_width, 12);
        half(font + MenuFontRecord::stored_rows, 14);
        half(font + MenuFontRecord::glyph_height, 12);
        half(font + MenuFontRecord::letter_spacing, 1);
        word(font + MenuFontRecord::advances, advances);
        word(font + MenuFontRecord::char_map, map);
        mips::sb(rdram, mips::addr(font + MenuFontRecord::layout_variant), 1);
        half(font + MenuFontRecord::capacity, 256);
        word(element + MenuTextElement::positions, positions);
        for (std::uint32_t c = 0; c < 256; ++c) mips::sb(rdram, mips::addr(map + c), c >= 32 && c < 32 + glyph_count ? c - 32 : 0xFF);
        for (std::uint32_t g = 0; g < glyph_count; ++g) mips::sb(rdram, mips::addr(advances + g), 5 + g % 7);
        for (std::uint32_t k = 0; k < element_glyphs; ++k) word(positions + 4 * k, ((k * 7) % 300) << 16 | (k / 40) * 16);
        word(font + MenuFontRecord::tab_stops, tabs);
        half(font + MenuFontRecord::tab_count, 2);
        half(tabs, 40);
        half(tabs + 2, 160);
        mips::sb(rdram, mips::addr(MenuLayout::flags), MenuLayout::wrap | MenuLayout::centre);
        half(MenuLayout::align_width, 320);
        half(MenuLayout::wrap_limit, 280);
        // Words of four to nine letters, a tab now and then, a line feed.
        std::uint32_t n = 0;
        for (std::uint32_t w = 0; n < 199; ++w) {
            const std::uint32_t letters = 4 + w % 6;
            for (std::uint32_t i = 0; i < letters && n < 199; ++i) mips::sb(rdram, mips::addr(text + n++), 'A' + (w * 3 + i) % 26);
            if (n < 199) mips::sb(rdram, mips::addr(text + n++), w % 11 == 5 ? '\t' : w % 17 == 16 ? '\n' : ' ');
        }
        mips::sb(rdram, mips::addr(text + n), 0);
    }
};

void BM_AlphaSwitch200Of96(benchmark::State& state) {
    Machine m;
    std::uint32_t alpha = 255;
    for (auto _ : state) {
        m.call(func_800779E4, {0, 0, alpha});
        alpha = alpha == 255 ? 200 : 255;
    }
}
BENCHMARK(BM_AlphaSwitch200Of96)->Unit(benchmark::kMicrosecond);

void BM_GlyphLookupByCode(benchmark::State& state) {
    Machine m;
    std::uint32_t code = 32;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.call(func_80079D28, {0, code}));
        code = code == 32 + glyph_count - 1 ? 32 : code + 1;
    }
}
BENCHMARK(BM_GlyphLookupByCode)->Unit(benchmark::kNanosecond);

// The wrap writes its line feeds into the string: each run lays out a
// fresh copy.
void BM_Layout200CharactersWrappedTabbedCentred(benchmark::State& state) {
    Machine m;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 200; i += 4) m.word(text_copy + i, m.word(text + i));
        m.call(func_80077E78, {0, element, 256, text_copy}, {10, 20});
    }
}
BENCHMARK(BM_Layout200CharactersWrappedTabbedCentred)->Unit(benchmark::kMicrosecond);

void BM_Scale200Glyphs(benchmark::State& state) {
    Machine m;
    m.word(MenuScaling::anchor, 0x3F000000u);  // 0.5
    m.word(MenuScaling::unit, 0x3F800000u);    // 1.0
    for (auto _ : state) m.call(func_80077CA4, {0, 0, 0x3FA00000u});
}
BENCHMARK(BM_Scale200Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
