/*
 * Runs the text screen's page layout and its page states one call at a time and keeps the calls
 * each run makes. SetUp() plants the constants and a zeroed record, text() then places a text and
 * points the record at it, and page() or step() runs the game's routine. The small readers
 * afterwards look at the results in game memory: elements, draw list and column buffers. text()
 * has to come before the first page, because the record's addresses are zero until then.
 */
#pragma once
// The text screen's pages over the menu text's planted fonts: a text record
// on the scratch area over a text planted where the overlay's text word
// points, the page constants planted with values distinct from each other,
// group 9's elements in the front list, and the landed routines' calls
// recorded as the pages make them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "frontend/frontend_text_screen.h"
#include "menu_text/tests/menu_text_fixture.h"
#include "records/main_menu.h"
#include "records/menu_text.h"
#include "records/text_screen.h"

namespace text_pages_test {

using namespace translated::records;
using translated::testing::RecordedCall;

class TextPages : public menu_text_test::MenuTextTest {
public:
    using R = TextPageRecord;
    using D = TextPageData;
    // The record and the text lie 0x10000 bytes apart, so neither a long record nor its clearing
    // reaches the text.
    static constexpr std::uint32_t record = 0x80680000u;
    static constexpr std::uint32_t text_at = 0x80690000u;
    static constexpr std::uint32_t group = D::group;

    // The planted constants.
    static constexpr float line_x = 10.0f, two_first_x = -100.0f, two_second_shift = 50.0f, three_first_shift = 30.0f,
                           three_third_shift = 70.0f, line_gap = 3.0f, pause_scale = 0.5f;
    // Multiplied by alpha, the two level tops give 255 for a page at full level and 204 for
    // scrolled text.
    static constexpr float fade_in_rate = 2.0f, level_top = 1.0f, hold_time = 3.0f, fade_out_rate = 4.0f,
                           scroll_fade_period = 5.0f, scroll_level_top = 0.8f, alpha = 255.0f;
    static constexpr float scroll_speed = 6.0f, scroll_rate = 2.0f, column_scale = 0.9f;
    static constexpr float line_height = 14.0f;  // the planted fonts' glyph height
    // Styles 0, 1 and 2 give 1.0, 1.25 and 1.5. Steps of a quarter are exact in a float, so sizes
    // can be compared without rounding error.
    static float style_size(std::uint32_t s) { return 1.0f + 0.25f * static_cast<float>(s); }

protected:
    void SetUp() override {
        // The base set-up comes first, so nothing it writes can replace the values planted below.
        MenuTextTest::SetUp();
        using translated::testing::float_datum;
        write_float(MenuScaling::anchor, 0.5f);
        write_float(MenuScaling::unit, 1.0f);
        // The class constants are planted under their own names, so a test can work out an
        // expected position or level from the same values the routines read.
        translated::testing::plant(
            rdram, {float_datum(D::line_x, line_x, "distinct"), float_datum(D::two_first_x, two_first_x, "distinct"),
                    float_datum(D::two_second_shift, two_second_shift, "distinct"),
                    float_datum(D::three_first_shift, three_first_shift, "distinct"),
                    float_datum(D::three_third_shift, three_third_shift, "distinct"),
                    float_datum(D::line_gap, line_gap, "distinct"), float_datum(D::pause_scale, pause_scale, "distinct"),
                    float_datum(D::centring_top, 1000.0f, "above every line: the top is the first line's"),
                    float_datum(D::centring_share, 0.0f, "no centring unless a test asks"),
                    float_datum(D::fade_in_rate, fade_in_rate, "distinct"), float_datum(D::level_top, level_top, "full"),
                    float_datum(D::hold_time, hold_time, "distinct"), float_datum(D::fade_out_rate, fade_out_rate, "distinct"),
                    float_datum(D::scroll_fade_period, scroll_fade_period, "distinct"),
                    float_datum(D::scroll_level_top, scroll_level_top, "distinct"), float_datum(D::alpha, alpha, "opaque at 1"),
                    float_datum(D::scroll_speed, scroll_speed, "distinct"), float_datum(D::scroll_rate, scroll_rate, "distinct"),
                    float_datum(D::column_scale, column_scale, "distinct"),
                    float_datum(D::scroll_offset, 0.0f, "rows from the top"),
                    float_datum(D::row_scale, 1.0f, "a row is one line advance"),
                    float_datum(D::band_top, 0.0f, "the band from 0"), float_datum(D::band_bottom, 1000.0f, "far down"),
                    float_datum(D::skip_limit, 1000.0f, "rows above the band never end the scan")});
        // The sizes are consecutive 4-byte floats: style 2's 1.5 goes 8 bytes past the start.
        for (std::uint32_t s = 0; s < D::styles; ++s) write_float(D::style_sizes + 4 * s, style_size(s));
        give_draw_list(group);
        write_u32(FrontendScene::list, list_at);
        // This runs with no recorder in place, so its calls do not appear in the list a test
        // checks.
        run(func_800799E0, {group, 20});
        // The record is cleared byte by byte so that the page states start from zero, with no read
        // address or buffer left from earlier memory.
        for (std::uint32_t b = 0; b < R::size; ++b) write_u8(record + b, 0);
        write_u8(TextScreen::text_done, 0);
    }

    // The text at text_at, its zero byte, then `after` (bytes a reader
    // that ran past the zero would find), and the record reading it.
    void text(const std::string& t, const std::string& after = "") {
        write_cstring(text_at, t);
        // The extra bytes start just past the closing zero: for "AB" the zero is at offset 2 and
        // they begin at offset 3. Writing them second leaves that zero in place.
        const std::uint32_t past = text_at + static_cast<std::uint32_t>(t.size()) + 1;
        write_cstring(past, after);
        // All three words must agree at the start: the overlay's text word, the place to read from
        // and the text's beginning.
        write_u32(D::text, text_at);
        write_u32(record + R::read, text_at);
        write_u32(record + R::start, text_at);
    }
    // Subtracting text_at from this gives how many bytes of the text have been passed.
    std::uint32_t read_at() const { return read_u32(record + R::read); }

    // One page laid out, its calls kept.
    std::uint32_t page() {
        // Each run has its own recorder, traced only around the routine, and its calls are copied
        // out before it goes out of scope.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        const std::uint32_t mask = run(ovl1_func_800B88CC, {record});
        recorder.trace(false);
        calls = recorder.calls;
        return mask;
    }
    // One frame of the page states at brightness b.
    void step(float dt, float b = 1.0f) {
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        // Both floats travel as raw bits in integer registers, as the MIPS convention has it when
        // the first argument is an integer: 1.0 goes in as 0x3F800000. The routine takes
        // brightness before time, the reverse of step()'s own parameters.
        run(ovl1_func_800B85F4, {record, std::bit_cast<std::uint32_t>(b), std::bit_cast<std::uint32_t>(dt)});
        recorder.trace(false);
        calls = recorder.calls;
    }
    // Keeps the order in which the calls were made, so the results can be compared with successive
    // lines or columns.
    std::vector<RecordedCall> named(const std::string& name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    float element_y(std::uint32_t i) const { return read_float(element_at(group, i) + MenuTextElement::y); }
    std::uint32_t element_alpha(std::uint32_t i) const { return read_u8(element_at(group, i) + MenuTextElement::alpha); }
    // An element absent from the list counts as not shown, just like one whose entry is hidden.
    // The first entry that holds the element decides.
    bool shown(std::uint32_t i) const {
        for (const Entry& e : list_entries())
            if (e.value == element_at(group, i)) return e.visible != 0;
        return false;
    }
    std::string buffer_text(std::uint32_t i) const {
        // The record holds the buffer's address, not its text, so this is useful only once that
        // address is set.
        const std::uint32_t b = read_u32(record + R::buffer(i));
        std::string t;
        // Reading stops at the zero byte or at the column's size, so a column filled to the end
        // does not run into the next memory.
        for (std::uint32_t k = 0; k < R::column_size; ++k) {
            const char ch = static_cast<char>(read_u8(b + k));
            if (ch == 0) break;
            t += ch;
        }
        return t;
    }

    // Holds the calls of the latest page() or step() alone; a test comparing two runs must copy
    // the first before starting the second.
    std::vector<RecordedCall> calls;
};

}  // namespace text_pages_test
