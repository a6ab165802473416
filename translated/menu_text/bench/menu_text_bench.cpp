// Cost of switching a 200-glyph element of a 96-glyph font between its
// blended and solid glyphs (goal under 100 us: a front-end screen switches
// a few elements a frame), and of a glyph lookup by character code.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "menu_text/menu_text.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;

constexpr std::uint32_t font = 0x80300000, codes = 0x80301000, handles_a = 0x80302000, handles_s = 0x80303000;
constexpr std::uint32_t element = 0x80304000, glyphs = 0x80305000;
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

}  // namespace
