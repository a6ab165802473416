/*
 * Supplies the texts, places, colours and timings that a timed notice reads, with lines for both
 * of its tables. The texts go to memory that the caller picks, and the tables receive their
 * addresses.
 */
#include "aesk_testing/translated/notice_values.h"

#include "records/text_screen.h"

namespace translated::testing {

std::string notice_line(bool pal, std::uint32_t i) {
    std::string t(1 + i % 3, static_cast<char>('A' + i % 3));
    return t + (pal ? "C" : "B");
}

// The texts parameter is a cursor: it comes in at the first free address and leaves past the last
// text.
std::vector<GameDatum> notice_values(std::uint32_t& texts) {
    using N = records::TimedNotice;
    std::vector<GameDatum> d;
    const auto text = [&](const std::string& t) {
        const std::uint32_t at = texts;
        add_text(d, at, t, "a line's text");
        // Adds room for the terminator and rounds to a word: two letters take 4 bytes, four
        // letters take 8.
        texts += (static_cast<std::uint32_t>(t.size()) + 4) & ~3u;
        return at;
    };
    for (std::uint32_t i = 0; i < N::line_count; ++i) {
        // The call to text() runs before the push, so a text's own row precedes the row that holds
        // its address.
        d.push_back({N::lines + 4 * i, text(notice_line(false, i)), 4, "a line of the standard table"});
        d.push_back({N::pal_lines + 4 * i, text(notice_line(true, i)), 4, "a line of the other table"});
        d.push_back(float_datum(N::sizes + 4 * i, 1.0f, "the line's size"));
    }
    // One place more than there are lines, each 20 less than the one before: 300, 280, 260.
    for (std::uint32_t i = 0; i < N::line_count + 1; ++i) d.push_back({N::base_y + 2 * i, 300 - 20 * i, 2, "the line's place"});
    for (std::uint32_t c = 0; c < 3; ++c) {
        // Each channel has its own value, 100 to 102 against 150 to 152, so a swapped channel or
        // colour shows.
        d.push_back({N::colour + c, 100 + c, 1, "the lines' colour"});
        d.push_back({N::other_colour + c, 150 + c, 1, "the other colour"});
    }
    add_text(d, N::model_asset, notice_model_asset, "the model's asset file");
    add_text(d, N::model_name, notice_model_name, "the model's name");
    const char* const pace = "the notice's pace";
    for (const auto& [at, v] : std::initializer_list<std::pair<std::uint32_t, float>>{
             {N::amplitude, 1.0f},    {N::display_time, notice_display_time},
             {N::expanded_display_time, notice_expanded_display_time},
             {N::level_top, 1.0f},    {N::alpha_in, 255.0f},
             {N::level_held, 1.0f},   {N::alpha_out, 255.0f},
             {N::swing_rate, 1.0f},   {N::swing_scale, 0.0f},
             {N::swing_base, 1.0f},   {N::grow_from, 50.0f},
             {N::grow_to, 60.0f},     {N::grow_scale, 0.5f},
             {N::grow_base, 0.25f},   {N::model_scale, 2.0f},
             {N::model_shown, 1.0f},  {N::turn_rate, 1.0f},
             {N::turn_scale, 0.0f},   {N::turn_base, 0.0f},
             {N::view_values, 0.75f}, {N::view_values + 4, 4.0f},
             {N::view_values + 8, 3000.0f},
         }) {
        d.push_back(float_datum(at, v, pace));
    }
    return d;
}

}  // namespace translated::testing
