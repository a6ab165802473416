// Cost of one typewriter step revealing a 200-glyph text with a trail of 16
// (goal under 20 us: the front end steps a box every frame).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "aesk_testing/bench/rdram_machine.h"
#include "menu_text/menu_text.h"
#include "records/menu_support.h"
#include "records/menu_text.h"

namespace {

using namespace translated::records;
using B = MenuTypewriterBox;
using E = MenuTextElement;

// Guest addresses of the records, laid out by hand. The largest array, 200 positions of 4 bytes,
// takes 800 bytes and fits well within its 0x1000.
constexpr std::uint32_t font = 0x80300000, element = 0x80301000, box = 0x80302000, cursor = 0x80303000;
constexpr std::uint32_t handles = 0x80304000, positions = 0x80305000, list = 0x80306000, entries = 0x80306100;
constexpr std::uint32_t glyph_count = 200;

// Builds by direct memory writes the state that a typewriter step reads: a font with one filled
// element, a box that is revealing it, and a draw list. The loading and creating routines are not
// run, so their cost stays out.
struct Machine : aesk_testing::RdramMachine {
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    // Guest memory is written in words, so the float is stored by its bit pattern, not converted
    // to an integer.
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    Machine() {
        word(MenuElementTable::at(0), font);
        half(font + MenuFontRecord::cell_width, 12);
        half(font + MenuFontRecord::glyph_height, 14);
        half(font + MenuFontRecord::element_count, 2);
        half(font + MenuFontRecord::capacity, 256);
        // The font and its first element share one handle array, as the element's glyphs start at
        // the front of the font's.
        word(font + MenuFontRecord::handles, handles);
        word(font + MenuFontRecord::elements, element);
        word(font + MenuFontRecord::draw_list, list);
        word(element + E::handles, handles);
        word(element + E::positions, positions);
        // One word fills four bytes starting at red: 200, 150, 100 and 0.
        word(element + E::red, 0xC8966400u);
        // Ten lines of twenty glyphs.
        for (std::uint32_t k = 0; k < glyph_count; ++k) {
            half(handles + 2 * k, 0x100 + k % 60);
            word(positions + 4 * k, ((k % 20) * 9) << 16 | (k / 20) * 16);
        }
        // Font 0 matches the table slot filled above, and element 0 is the first record at the
        // font's elements address.
        byte(box + B::font, 0);
        byte(box + B::element, 0);
        half(box + B::glyphs, glyph_count);
        byte(box + B::rate, 1);
        byte(box + B::trail_length, 16);
        byte(box + B::trail_alpha, 0x80);
        byte(box + B::revealing, 1);
        real(box + B::trail_scale, 2.0f);
        word(box + B::cursor, cursor);
        word(box + B::draw_list, list);
        // The draw list holds the text, the trail and the cursor.
        word(list + SortedElementList::entries, entries);
        half(list + SortedElementList::count, 3);
        half(list + SortedElementList::capacity, 8);
        // The trail element is embedded in the box, so its list value is an address inside the box
        // record.
        const std::uint32_t values[] = {element, box + B::trail, cursor};
        for (std::uint32_t n = 0; n < 3; ++n) word(entries + SortedElementEntry::size * n, values[n]);
        // Paired by index with values_of below, so the order of both arrays must agree.
        const std::uint32_t floats[] = {MenuTypewriterData::trail_shift, MenuTypewriterData::trail_offset,
                                        MenuTypewriterData::shrink_period};
        const float values_of[] = {1.0f, 0.5f, 0.25f};
        for (std::uint32_t n = 0; n < 3; ++n) real(floats[n], values_of[n]);
        // Three colour records lie colour_stride apart, each given a starting value and a limit.
        // The trail starts at 0.5, 1.5 and 2.5, the cursor at 1.5 throughout.
        for (std::uint32_t c = 0; c < 3; ++c) {
            real(MenuTypewriterData::trail_colour + MenuTypewriterData::colour_stride * c, 0.5f + c);
            real(MenuTypewriterData::trail_colour + MenuTypewriterData::colour_stride * c + MenuTypewriterData::limit, 255.0f);
            real(MenuTypewriterData::cursor_colour + MenuTypewriterData::colour_stride * c, 1.5f);
            real(MenuTypewriterData::cursor_colour + MenuTypewriterData::colour_stride * c + MenuTypewriterData::limit, 200.0f);
        }
    }
};

// One machine serves all iterations, and only the timer is put back before each call. That single
// store is timed along with the step.
void BM_TypewriterStep200GlyphsTrail16(benchmark::State& state) {
    Machine m;
    // Call arguments are words, so the step of 0.5 is passed as its float bits.
    const std::uint32_t step = std::bit_cast<std::uint32_t>(0.5f);
    for (auto _ : state) {
        // Each step finds the reveal at 150 glyphs of 200.
        m.real(box + B::timer, 150.0f);
        benchmark::DoNotOptimize(m.call(func_80078DE0, {box, step}));
    }
}
BENCHMARK(BM_TypewriterStep200GlyphsTrail16)->Unit(benchmark::kMicrosecond);

}  // namespace
