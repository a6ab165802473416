// Cost of one frame of the text screen's scroll page over a 16 KiB text
// (goal under 300 us): the frame rescans the whole text from the page's read
// position, here with the band near its end, and lays out the two columns
// and the headings it collected.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>

#include "aesk_testing/bench/rdram_machine.h"
#include "frontend/frontend_text_screen.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/text_screen.h"

namespace {

using namespace translated::records;
using R = TextPageRecord;
using D = TextPageData;

// Fixed game addresses for the planted data. The text has 0x10000 bytes before the buffers begin,
// so its 16 KiB fit with room to spare.
constexpr std::uint32_t font = 0x80300000, codes = 0x80301000, handles_a = 0x80302000, handles_s = 0x80303000;
constexpr std::uint32_t map = 0x80304000, advances = 0x80304100, elements = 0x80305000;
constexpr std::uint32_t positions = 0x80310000, handles = 0x80370000;
constexpr std::uint32_t text = 0x80400000, buffers = 0x80410000, record = 0x80420000, list = 0x80430000;
constexpr std::uint32_t glyph_count = 96, capacity = 4096;
constexpr std::uint32_t advance = 16;  // stored rows 14 and line spacing 2

// Game memory holding one complete scroll page: a font with its tables and elements, the scaling
// and page constants, the sorted list, the text, and the page record with its buffers.
struct Machine : aesk_testing::RdramMachine {
    void half(std::uint32_t a, std::uint32_t v) { mips::sh(rdram, mips::addr(a), v); }
    void byte(std::uint32_t a, std::uint32_t v) { mips::sb(rdram, mips::addr(a), v); }
    // Stores the float's bit pattern; passing the float to word() directly would convert it to an
    // integer.
    void real(std::uint32_t a, float v) { word(a, std::bit_cast<std::uint32_t>(v)); }
    std::uint32_t rows = 0;

    Machine() {
        const std::uint32_t r = font;
        word(MenuElementTable::at(D::group), r);
        half(r + MenuFontRecord::glyph_count, glyph_count);
        half(r + MenuFontRecord::cell_width, 12);
        half(r + MenuFontRecord::stored_rows, 14);
        half(r + MenuFontRecord::glyph_height, 12);
        half(r + MenuFontRecord::letter_spacing, 1);
        half(r + MenuFontRecord::line_spacing, 2);
        word(r + MenuFontRecord::codes, codes);
        word(r + MenuFontRecord::advances, advances);
        word(r + MenuFontRecord::char_map, map);
        word(r + MenuFontRecord::handles_a, handles_a);
        word(r + MenuFontRecord::handles_s, handles_s);
        byte(r + MenuFontRecord::has_a, 1);
        byte(r + MenuFontRecord::has_s, 1);
        // Character codes 32 to 127 map to glyphs 0 to 95 and the rest to 0xFF. 'A', code 65,
        // becomes glyph 33, while tab and newline get no glyph.
        for (std::uint32_t c = 0; c < 256; ++c) byte(map + c, c >= 32 && c < 32 + glyph_count ? c - 32 : 0xFF);
        for (std::uint32_t g = 0; g < glyph_count; ++g) {
            byte(codes + g, 32 + g);
            // Widths run from 5 to 11, so lines of equal length still differ in width; glyph 33
            // gets 5 + 33 % 7 = 10.
            byte(advances + g, 5 + g % 7);
            half(handles_a + 2 * g, 0x100 + g);
            half(handles_s + 2 * g, 0x200 + g);
        }
        half(r + MenuFontRecord::element_count, D::elements);
        for (std::uint32_t i = 0; i < D::elements; ++i) {
            const std::uint32_t e = elements + MenuTextElement::size * i;
            word(r + MenuFontRecord::elements + 4 * i, e);
            word(e + MenuTextElement::flags, 0x12);
            real(e + MenuTextElement::scale_x, 1.0f);
            real(e + MenuTextElement::scale_y, 1.0f);
        }
        half(r + MenuFontRecord::capacity, capacity);
        word(r + MenuFontRecord::positions, positions);
        word(r + MenuFontRecord::handles, handles);
        byte(r + MenuFontRecord::layout_variant, 1);
        word(MenuScaling::anchor, std::bit_cast<std::uint32_t>(0.5f));
        word(MenuScaling::unit, std::bit_cast<std::uint32_t>(1.0f));

        word(list + SortedElementList::entries, list + 0x100);
        half(list + SortedElementList::capacity, 32);
        word(FrontendScene::list, list);

        real(D::scroll_offset, 0.0f);
        real(D::row_scale, 1.0f);
        real(D::band_top, 0.0f);
        // The band is 25 rows of 16 high, 400 in all; the scroll position in the benchmark relies
        // on this height.
        real(D::band_bottom, 25.0f * advance);
        real(D::skip_limit, 1e9f);
        real(D::column_scale, 0.9f);
        real(D::scroll_rate, 1.0f);

        // Rows of a name and a role, a heading every eighth, to 16 KiB.
        std::string t;
        // Stopping 40 bytes short leaves room for the last row, the closing "~" and the zero byte,
        // so the text stays within 16 KiB. That makes about 800 rows, and row 8 starts part 1.
        for (rows = 0; t.size() < 16 * 1024 - 40; ++rows) {
            t += rows % 8 == 0 ? "#THE HEADING OF PART " + std::to_string(rows / 8) + "\n"
                               : "A NAME " + std::to_string(rows) + "\tITS ROLE\n";
        }
        t += "~";
        // Runs one past the string's length to write the terminating zero.
        for (std::size_t i = 0; i <= t.size(); ++i) byte(text + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);

        word(record + R::read, text);
        word(record + R::start, text);
        // The buffers lie end to end: those before first_heading take column_size bytes, the
        // others heading_size.
        std::uint32_t at = buffers;
        for (std::uint32_t i = 0; i < R::buffer_count; ++i) {
            word(record + R::buffer(i), at);
            at += i < R::first_heading ? R::column_size : R::heading_size;
        }
        real(record + R::speed, 0.0f);
    }
};

void BM_ScrollFrameOf16KiB(benchmark::State& state) {
    Machine m;
    // The band's last row five rows before the text's end: every row is read.
    m.real(record + R::scroll, static_cast<float>((m.rows - 30) * advance));
    // An untimed trial call: a page that has ended or collected no text would give a fast but
    // meaningless time. SkipWithError does not leave the function, so the return is needed.
    if (m.call(ovl1_func_800B8E5C, {record, std::bit_cast<std::uint32_t>(1.0f)}) != 0 || m.word(buffers) == 0) {
        state.SkipWithError("the band collected nothing, or the page ended");
        return;
    }
    // The machine is not reset between iterations, so whatever a call changes in the record
    // carries over to the next. The second argument is 1.0f passed as its bits.
    for (auto _ : state) benchmark::DoNotOptimize(m.call(ovl1_func_800B8E5C, {record, std::bit_cast<std::uint32_t>(1.0f)}));
}
BENCHMARK(BM_ScrollFrameOf16KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
