/*
 * Builds the menu's files in memory, writes the constants, tables and names that go with them into
 * the game's memory at rdram, and supplies pad words timed to that data. The halves meet by name:
 * a picture or model name planted in memory has to match a path from menu_files, so the two change
 * together. plant_menu_data writes the screen's own figures and calls the menu_data helpers for
 * the larger tables, while plant_menu_engine_data covers the engine's side. plant_saved_profile is
 * a separate step for runs that want a used slot. The pad scripts' frame numbers depend on the
 * planted fade rates.
 */
#pragma once
// What the main menu reads when it runs whole, wherever it runs (its own
// whole runs, the port's picture test and the front end's screen cycle):
// its files beside the fonts, the engine's game data it reads, and its own
// data in overlay 1, planted on the game thread after the overlay and the
// file system have laid theirs down. Also the pad scripts that reach its
// items, at the pace that data sets.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "assets/tests/assets_fixture.h"
#include "frontend/tests/engine_constants.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "main_menu/tests/plain_picture_file.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "records/speech.h"
#include "records/text.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "text/text.h"

namespace main_menu_test {

using namespace translated::records;
using picture_test::Bytes;
using translated::testing::GameDatum;

// The menu's own names and tables, out of the way of every other screen
// the front end's cycle runs beside it.
inline constexpr std::uint32_t speech_name = 0x805D8000u, cursor_key = 0x805D8100u, codes_at = 0x805D8200u;
// These regions follow one another, so each has fixed room: 0x400 bytes for the template names,
// spaced 0x10 apart, 0x200 for the ranked names, spaced 8 apart and so 64 at most, and 0x100 for
// the gallery's name. A longer table runs into the region after it.
inline constexpr std::uint32_t template_names = 0x805D9000u, ranking_names = 0x805D9400u, gallery_name = 0x805D9600u;
// A text number has to stay below string_total to exist in menu.str, and clear of `named`, whose
// string is a digit instead of the language's text. marker_keys holds two halfwords that the
// marker assignments point to.
inline constexpr std::uint32_t gallery_text = 150, marker_keys = 0x805D9700u;

// A string file of 300 strings in each language given: string i of
// language L is that language's text, but for `named`, which is its number.
inline constexpr std::uint32_t string_total = 300, named = 200;
// Lays out the header, then for each language a block of 300 two-byte offsets followed by its
// strings. With "AB" a block takes 600 bytes of offsets, 299 strings of 3 bytes and one of 2, in
// all 1499 bytes; string 200 starts at 600 + 200 * 3 = 1200 and string 201 at 1202.
inline Bytes string_file(const std::vector<std::string>& languages) {
    const auto count = static_cast<std::uint32_t>(languages.size());
    // The header gets its full size first, since the writers below index into the file without
    // growing it. It needs room for count + 1 block offsets, as the end of the file is stored as
    // one more.
    Bytes file(StringFileHeader::size, 0);
    // Stores the high byte first and keeps only the low 16 bits of v, so 0x12345 would go in as
    // 0x2345. It takes a position and not a pointer, because the vector may move as it grows.
    const auto put16 = [&](std::uint32_t at, std::uint32_t v) {
        file[at] = static_cast<std::uint8_t>(v >> 8);
        file[at + 1] = static_cast<std::uint8_t>(v);
    };
    // The upper half goes first: 0x00012345 is stored as the bytes 00 01 23 45.
    const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    put16(StringFileHeader::language_count, count);
    put16(StringFileHeader::string_count, string_total);
    for (std::uint32_t l = 0; l < count; ++l) {
        put32(StringFileHeader::block_offset(l), static_cast<std::uint32_t>(file.size()));
        // Taken before the resize, so it marks the start of the offset table. The string offsets
        // are measured from here and not from the start of the file.
        const std::uint32_t block = static_cast<std::uint32_t>(file.size());
        file.resize(file.size() + 2 * string_total);
        // The key starts afresh in each language, so a block can be decoded without the one before
        // it, but it runs on from string to string inside the block.
        std::uint8_t key = translated::text::string_key;
        for (std::uint32_t i = 0; i < string_total; ++i) {
            // The table itself counts in the offset, so string 0 is at 600. The offset has 16
            // bits, which means that the last string of a block has to begin below 65536.
            put16(block + 2 * i, static_cast<std::uint32_t>(file.size()) - block);
            const std::string text = i == named ? std::to_string(l) : languages[l];
            // The bound is inclusive so that the terminating zero goes through the key like the
            // letters do.
            for (std::size_t c = 0; c <= text.size(); ++c) {
                const std::uint8_t plain = c < text.size() ? static_cast<std::uint8_t>(text[c]) : 0;
                file.push_back(static_cast<std::uint8_t>(plain ^ key));
                // Each stored byte becomes the key of the next. From a starting key k, "AB" is
                // stored as A ^ k, then B ^ (A ^ k), and the terminator repeats that second byte,
                // because 0 ^ key is the key itself. Decoding string i therefore needs the byte
                // stored just before it, or the starting key for string 0.
                key = file.back();
            }
        }
    }
    // One offset past the last language, so that the length of the last block comes from a
    // subtraction like that of the others.
    put32(StringFileHeader::block_offset(count), static_cast<std::uint32_t>(file.size()));
    return file;
}

// The menu's files: the fonts of its groups, the menu pictures, the silent
// speech, the background and emblem models, every background, the gallery's
// and the slots' pictures, the header pictures and its own string table.
inline std::vector<system_test::FixtureFile> menu_files() {
    std::vector<system_test::FixtureFile> files = translated::testing::font_files({5, 8, 11});
    for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
    files.push_back(speech_test::silent_speech_file());
    for (const char* f : {"abc.txf", "abc.mdf", "parts.txf", "parts.mdf"})
        files.push_back({std::string("ships/") + f, assets_test::fixture_file(f)});
    // One 64 x 32 picture, encoded once, serves as the title, leaving, empty, slot, naming and
    // numbered backgrounds. Its pixels can't tell which of these names was loaded.
    const Bytes background = picture_test::cjpeg(picture_test::pattern(64, 32, 3, 5), "-sample 2x2 -quality 90");
    files.push_back({"pics/title", background});
    files.push_back({"pics/leave", background});
    files.push_back({"pics/empty", background});
    files.push_back({"pics/p1", background});
    files.push_back({"pics/name", background});
    // The size agrees with the width and height that plant_gallery writes, 128 and 64, so a change
    // here belongs there too.
    files.push_back({"pics/gal", picture_test::cjpeg(picture_test::pattern(128, 64, 3, 5), "-sample 2x2 -quality 90")});
    // The planted format bg%d finds a file only for the numbers 1 to 7.
    for (int n = 1; n <= 7; ++n) files.push_back({"pics/bg" + std::to_string(n), background});
    // String 200 reads 0 in the first language and 1 in the second, so a single lookup shows which
    // language's block was used.
    files.push_back({"menu.str", string_file({"AB", "BA"})});
    files.push_back({"pics/mark", plain_picture_file(128, 32)});
    files.push_back({"pics/head", plain_picture_file(64, 32)});
    // Thirteen pictures, since both ends count: ranks 0 to 12 for the planted format ins%d.
    for (int rank = 0; rank <= 12; ++rank) files.push_back({"pics/ins" + std::to_string(rank), plain_picture_file(32, 32)});
    return files;
}

// The engine's game data the menu's models, speech and frame step read.
inline void plant_menu_engine_data(std::uint8_t* rdram) {
    using translated::testing::float_datum;
    assets_test::plant_asset_game_data(rdram);
    translated::testing::plant_trig_game_data(rdram);
    speech_test::plant_speech_game_data(rdram);
    // The three limits come from the front end fixture's own constants, so the menu and that
    // fixture share one frame step. The frame counts of the pad scripts assume a step of 1/120,
    // and other limits could put them out.
    translated::testing::plant(
        rdram, {float_datum(FrameStepLimits::rounding_fraction, frontend_test::step_fraction, "the frame step's rounding"),
                float_datum(FrameStepLimits::lower, frontend_test::step_lower, "the shortest step"),
                float_datum(FrameStepLimits::upper, frontend_test::step_upper, "the longest step")});
}

namespace menu_data {

// The third field is the width in bytes, 2 here and 4 in word. Pointers need word, as a halfword
// would write only part of the address.
inline GameDatum half(std::uint32_t at, std::uint32_t v, const char* why) { return {at, v, 2, why}; }
inline GameDatum word(std::uint32_t at, std::uint32_t v, const char* why) { return {at, v, 4, why}; }
// Appends to the list and writes nothing to memory, so a helper can gather its floats with other
// widths and hand them over in one plant call.
inline void floats(std::vector<GameDatum>& d, std::initializer_list<std::pair<std::uint32_t, float>> values, const char* why) {
    for (const auto& [at, v] : values) d.push_back(translated::testing::float_datum(at, v, why));
}

// The ranking table's figures: in within a quarter second, shown for long,
// out within a quarter second.
inline void plant_ranking_table(std::uint8_t* rdram) {
    using T = RankingTable;
    using M = MainMenuScreen;
    using translated::testing::float_datum;
    using translated::testing::plant_name;
    // A phase ends when its timer reaches its end: at a rate of 4 an end of 1 takes 1/4 second, or
    // 30 frames at a step of 1/120. ranking_leave_speed is the leave rate with its sign turned, so
    // a change of pace concerns both.
    std::vector<GameDatum> d = {
        float_datum(T::enter_rate, 4.0f, "in within a quarter second"), float_datum(T::enter_end, 1.0f, "the entry's length"),
        float_datum(T::enter_brightness, 1.0f, "plain"), float_datum(T::show_brightness, 1.0f, "plain"),
        float_datum(T::back_time, 3.0f, "below the show's end"), float_datum(T::forward_time, 20.0f, "below the show's end"),
        float_datum(T::show_end, 100.0f, "shown for long"), float_datum(T::leave_rate, 4.0f, "out within a quarter second"),
        float_datum(T::leave_end, 1.0f, "the leave's length"), float_datum(T::leave_brightness, 1.0f, "plain"),
        float_datum(T::slide_divisor, 1.0f, "plain"), float_datum(T::slide_start, 1.0f, "plain"),
        float_datum(T::slide_length, 40.0f, "distinct"), float_datum(T::pulse_half, 0.5f, "half"),
        float_datum(T::pulse_floor, 96.0f, "distinct"), float_datum(T::pulse_wave, 3.0f, "distinct"),
        float_datum(T::pulse_period, 2.0f, "distinct"), float_datum(T::pulse_rows, 5.0f, "five rows"),
        float_datum(T::pulse_one, 1.0f, "one"), float_datum(T::marker_x_scale, 0.5f, "distinct"),
        float_datum(T::marker_x, -300.0f, "distinct"), float_datum(T::marker_y_scale, 0.625f, "distinct"),
        float_datum(T::marker_y, -160.0f, "distinct"), float_datum(T::marker_row, 51.0f, "a row"),
        float_datum(T::marker_lift, 6.0f, "distinct"), float_datum(T::marker_period, 0.25f, "distinct"),
        float_datum(T::marker_swing, 60.0f, "distinct"), float_datum(T::marker_base, 180.0f, "distinct"),
        float_datum(T::marker_divisor, 0.75f, "distinct"),
        float_datum(M::ranking_leave_speed, -4.0f, "out within a quarter second")};
    // The line tabs come to 40, 80, 120, 160, 200 and 240, and the column tabs to 500, 540, 580
    // and 620, each to the right of the one before.
    for (std::uint32_t i = 0; i < 6; ++i) d.push_back(half(T::line_tabs + 2 * i, 40 * (i + 1), "a line's tab"));
    for (std::uint32_t i = 0; i < 4; ++i) d.push_back(half(T::column_tabs + 2 * i, 500 + 40 * i, "a column's tab"));
    // A table of pointers four bytes apart to names eight bytes apart. The names are written
    // further down; "ABC" with its terminator uses 4 of its 8 bytes, so a name may have at most 7
    // letters.
    for (std::uint32_t i = 0; i < RankingEntry::count; ++i)
        d.push_back(word(default_ranking_names + 4 * i, ranking_names + 8 * i, "a ranked name"));
    translated::testing::plant(rdram, d);
    // The formats fix the kind and order of their arguments: two strings for a line, a number and
    // then a string for an ordinal, a number for a score. Changing a conversion would make an
    // argument be read as the wrong kind.
    plant_name(rdram, T::line_format, "%s~%s.");
    plant_name(rdram, T::line_end_format, "\n");
    plant_name(rdram, T::ordinal_format, "%d%s\n");
    plant_name(rdram, T::score_format, "%d\n");
    plant_name(rdram, T::header_text, "AB");
    for (std::uint32_t i = 0; i < RankingEntry::count; ++i) plant_name(rdram, ranking_names + 8 * i, "ABC");
}

// Gallery entries 0 and 1: a 128 x 64 picture at (10, 20) from the corner,
// its words text gallery_text and one clip.
inline void plant_gallery(std::uint8_t* rdram) {
    using G = GalleryEntry;
    using M = MainMenuScreen;
    using translated::testing::float_datum;
    using translated::testing::plant_name;
    plant_name(rdram, gallery_name, "gal");
    std::vector<GameDatum> d = {float_datum(M::gallery_in_alpha, 255.0f, "full"),
                                float_datum(M::gallery_out_alpha, 255.0f, "full")};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t e = G::at(static_cast<std::int32_t>(i));
        // Strings 190 and 150 both hold the language's plain text, AB or BA, so a title and its
        // words look alike and differ only in where they are drawn.
        d.push_back(half(e + G::title, 190, "the entry's title"));
        d.push_back(word(e + G::picture_name, gallery_name, "the entry's picture"));
        d.push_back(half(e + G::width, 128, "the picture's size"));
        d.push_back(half(e + G::height, 64, "the picture's size"));
        d.push_back(half(e + G::x, 10, "the picture's place"));
        d.push_back(half(e + G::y, 20, "the picture's place"));
        d.push_back(half(e + G::title_x, 0, "the title's place"));
        d.push_back(half(e + G::text, gallery_text, "the entry's words"));
        d.push_back(half(e + G::clips, 0, "one clip"));
        // The clips are halfwords, so the end mark sits two bytes after clip 0. Without it,
        // whatever lies next in memory could be taken for another clip.
        d.push_back(half(e + G::clips + 2, 0xFFFF, "the clips' end"));
    }
    translated::testing::plant(rdram, d);
    plant_name(rdram, MenuPageData::previous_mark, "A");
    plant_name(rdram, MenuPageData::next_mark, "B");
}

// The marker map: fourteen markers, items 0 and 1 on markers 0 and 1 in
// every assignment, its label's turn at the half.
inline void plant_marker_map(std::uint8_t* rdram) {
    using K = MarkerMap;
    using M = MainMenuScreen;
    std::vector<GameDatum> d;
    floats(d,
           {{K::unit_y, 1.25f},       {K::unit_z, 0.5f},       {K::normal_scale, 1.5f}, {K::half_width, 3.0f},
            {K::half_height, 2.0f},   {K::label_drop, 4.0f},   {K::label_rise, 1.0f},   {K::reach_x, 0.25f},
            {K::reach_y, 0.125f},     {K::aspect_x, 0.75f},    {K::offset_x, 0.625f},   {K::offset_y, 0.375f},
            {K::label_lift, 7.5f},    {K::shown_from, 0.125f}, {K::faded_at, 0.75f},    {K::line_alpha, 2.0f},
            {K::line_alpha_scale, 100.0f}, {K::square_alpha, 1.5f}, {K::square_alpha_scale, 150.0f},
            {K::linked_from, 0.5f},   {K::label_alpha, 250.0f}, {M::label_turn, 0.5f},  {M::right_speed, 1.0f},
            {M::left_speed, -1.0f},   {M::left_start, 0.99f}},
           "the map's figures");
    for (std::uint32_t i = 0; i < K::count; ++i) {
        const std::uint32_t t = K::table + K::table_entry * i;
        // Each of the six floats is a straight line in i, so no two markers share a place: marker
        // 0 gets -150, 90, -40, 5, -60, 30 and marker 1 gets -130, 79, -30, 2, -51, 26.
        const float v[6] = {-150.0f + 20.0f * i, 90.0f - 11.0f * i, 10.0f * i - 40.0f, 5.0f - 3.0f * i,
                            -60.0f + 9.0f * i, 30.0f - 4.0f * i};
        for (std::uint32_t w = 0; w < 6; ++w) d.push_back(translated::testing::float_datum(t + 4 * w, v[w], "a marker's place"));
        // Key entry i pairs marker i with the word 100 + i. The item keys in the next loop are 100
        // and 101, which match entries 0 and 1, so the base of 100 has to be the same in both
        // loops.
        d.push_back(half(K::keys + K::key_entry * i + K::key_marker, i, "the key's marker"));
        d.push_back(word(K::keys + K::key_entry * i + K::key_word, 100 + i, "the key's word"));
    }
    for (std::uint32_t e = 0; e < 2; ++e) {
        d.push_back(half(marker_keys + 2 * e, 100 + e, "an item's key"));
        d.push_back(half(K::items + 2 * e, e, "an item's marker"));
        d.push_back(half(K::item_texts + 2 * e, 190, "an item's text"));
    }
    // Items 0 and 1 fill offsets 0 and 2, so the end mark goes at 4. It has to move along if the
    // loop above gains an item.
    d.push_back(half(K::items + 4, 0xFFFF, "the items' end"));
    for (std::uint32_t a = 0; a < K::assignment_count; ++a)
        d.push_back(word(K::assignments + 4 * a, marker_keys, "the items' keys"));
    translated::testing::plant(rdram, d);
    translated::testing::plant_name(rdram, MainMenuLabel::format, "%s%s");
}

// The character wheel's figures: a ring of 29 about a quarter turn, a
// second's fade each way.
inline void plant_wheel(std::uint8_t* rdram) {
    using C = CharacterWheel;
    using M = MainMenuScreen;
    using translated::testing::double_datum;
    std::vector<GameDatum> d;
    // The spacing is 2 pi and the phase pi / 2 in single precision; over the divisor of 29, one
    // place on the ring is about 0.2167 radian. The count of 29 recurs in wrap_add, turn,
    // select_turn and select_count, and a ring of another size needs them all changed together.
    floats(d,
           {{C::divisor, 29.0f},      {C::width_divisor, 24.0f}, {C::spacing, 6.2831855f}, {C::up, 1.25f},
            {C::phase, 1.5707964f},   {C::row_offset, 0.5f},     {C::row_scale, 0.25f},    {C::back_least, -0.01f},
            {C::ahead_least, 0.01f},  {C::step, 1.0f},           {C::step_offset, 0.5f},   {C::snap_below, 0.25f},
            {C::snap_above, 0.125f},  {C::wrap_add, 29.0f},      {C::turn, 29.0f},         {C::shown_above, 0.0f},
            {C::draw_scale, 2.0f},    {C::time_divisor, 1.7f},   {C::light_rate, 2.4f},    {C::full, 1.0f},
            {C::fade_turn, 3.0f},     {C::fade_depth, 4.0f},     {C::depth, -10.0f},       {C::light_z, 5.0f},
            {C::red_swing, 0.3f},     {C::green_swing, -0.8f},   {C::blue_swing, 0.7f},    {C::colour_base, 0.5f},
            {C::range_rate, 1.5f},    {C::range_swing, 4.0f},    {C::range_base, 13.0f},   {C::alpha_scale, 200.0f},
            {C::select_turn, 29.0f},  {C::select_count, 29.0f},  {C::pulse_rate, 1.0f},    {C::pulse_swing, 0.25f},
            {C::pulse_base, 1.0f},    {C::pulse_least, 0.5f},    {C::still_scale, 0.75f},  {M::back_wheel_time, 1.0f},
            {M::wheel_back_time, 1.0f}, {MenuPageData::code_scale, 1.0f}},
           "the wheel's figures");
    // These five are doubles and so can't go through floats(). Neither 0.3 / 1.7 nor 0.45 / 1.3 is
    // exact in binary, so the same sum done in single precision can give another result.
    for (const GameDatum& g : {double_datum(C::back_drag, 0.3, "a drag whose quotient rounds"),
                               double_datum(C::back_drag_divisor, 1.7, "distinct"),
                               double_datum(C::ahead_drag, 0.45, "a drag whose quotient rounds"),
                               double_datum(C::ahead_drag_divisor, 1.3, "distinct"),
                               double_datum(C::snap_speed, 0.1, "slow enough to snap")})
        d.push_back(g);
    // One byte a letter, running A, B, C, A and so on. Places 0 and 3 both show A, so a letter
    // alone doesn't tell where the wheel stands. The pointer planted next is how the table is
    // found.
    for (std::uint32_t i = 0; i < C::characters; ++i) d.push_back({codes_at + i, 'A' + i % 3, 1, "the wheel's letters"});
    d.push_back(word(C::codes, codes_at, "the wheel's letters"));
    translated::testing::plant(rdram, d);
    translated::testing::plant_name(rdram, MenuPageData::code_template, "--------");
}

// The sound levels' bar: it opens and closes within a quarter second.
inline void plant_level_bar(std::uint8_t* rdram) {
    using D = MainMenuImageData;
    using M = MainMenuScreen;
    std::vector<GameDatum> d;
    // The bar's threshold is 2^31, the point from which a float no longer fits a signed 32-bit
    // integer and its conversion to unsigned needs a separate path. It belongs to the arithmetic
    // and isn't a figure to tune; the slot and wipe data hold the same value.
    floats(d,
           {{M::level_lift, 0.0f},         {M::level_open_rate, 4.0f},   {M::level_open_dim, 0.5f},
            {M::level_open_cursor, 255.0f}, {M::level_open_left, 255.0f}, {M::level_open_right, 255.0f},
            {M::level_close_rate, 4.0f},   {M::level_close_dim, 0.5f},  {M::level_close_cursor, 255.0f},
            {M::level_close_left, 255.0f}, {M::level_close_right, 255.0f}, {D::bar_shadow, 0.75f},
            {D::bar_scale, 2.5f},          {D::bar_alpha, 255.0f},      {D::bar_threshold, 2147483648.0f},
            {D::bar_levels, 128.0f}},
           "the bar's pace");
    translated::testing::plant(rdram, d);
}

// The erase question's fades: a second each way at twice the step.
inline void plant_erase_question(std::uint8_t* rdram) {
    using Q = ProfileErase;
    using M = MainMenuScreen;
    using translated::testing::float_datum;
    // A scale of 1 over a divisor of 255 turns an alpha byte into a fraction: 255 comes to 1 and
    // 51 to 0.2. The profile's leave, a quarter second at a rate of 1, takes 30 frames at a step
    // of 1/120.
    translated::testing::plant(
        rdram, {float_datum(Q::fade_out_top, 1.0f, "a second out"), float_datum(Q::question_time, 1.0f, "asked at the top"),
                float_datum(Q::fade_in_top, 1.0f, "a second in"), float_datum(Q::out_alpha, 255.0f, "full"),
                float_datum(Q::in_alpha, 255.0f, "full"), float_datum(Q::out_extra_scale, 1.0f, "plain"),
                float_datum(Q::in_extra_scale, 1.0f, "plain"), float_datum(Q::out_extra_divisor, 255.0f, "an alpha byte"),
                float_datum(Q::in_extra_divisor, 255.0f, "an alpha byte"), float_datum(Q::second_scale, 1.0f, "plain"),
                float_datum(Q::end_timer, 1.0f, "a second"), float_datum(M::renew_alpha, 255.0f, "full"),
                float_datum(M::reset_half, 0.5f, "half"), float_datum(M::reset_item_alpha, 255.0f, "full"),
                float_datum(M::reset_cursor_scale, 1.0f, "plain"), float_datum(M::reset_cursor_divisor, 255.0f, "an alpha byte"),
                float_datum(M::items_back_below, 0.5f, "half"), float_datum(M::profile_leave_rate, 1.0f, "plain"),
                float_datum(M::profile_leave_time, 0.25f, "a quarter second"),
                float_datum(ProfileSlotData::one, 1.0f, "one"), float_datum(ProfileSlotData::fade_top, 1.0f, "one"),
                float_datum(ProfileSlotData::threshold, 2147483648.0f, "2^31 of the conversion"),
                float_datum(ProfileSlotData::translucent, 1.0f, "translucent while fading"),
                float_datum(ProfileSlotData::alpha, 255.0f, "full")});
}

// A texture template pair as the overlay image holds one: two names, the
// size and the format; the second name at `second`.
inline void plant_template(std::uint8_t* rdram, std::uint32_t header, std::uint32_t image, const std::string& name,
                           std::uint16_t w, std::uint16_t h, std::uint16_t flags, std::uint32_t second) {
    std::vector<GameDatum> d;
    // Both records are zeroed by the first entries of the list and the fields follow, so the
    // result counts on the list being written in order. The names go in afterwards in calls of
    // their own, or the zeros would wipe the header's name.
    for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) d.push_back({header + i, 0, 1, "the header's unused bytes"});
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) d.push_back({image + i, 0, 1, "the image's unused bytes"});
    d.push_back(word(image + TextureSourceHeader::name_address, second, "the second name"));
    d.push_back(word(image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette, "no palette"));
    d.push_back(half(image + TextureSourceHeader::width, w, "the template's size"));
    d.push_back(half(image + TextureSourceHeader::height, h, "the template's size"));
    d.push_back({image + TextureSourceHeader::level_count, 1, 1, "one level"});
    d.push_back(half(image + TextureSourceHeader::flags, flags, "the template's format"));
    translated::testing::plant(rdram, d);
    translated::testing::plant_name(rdram, header + TextureDescriptor::name, name);
    // The second name has its first letter replaced by t: "s?solid" gives "t?solid" and "blow"
    // gives "tlow". The name must not be empty, because substr(1) would throw. `second` needs room
    // for the name and its terminator; the callers space theirs 0x10 apart.
    translated::testing::plant_name(rdram, second, "t" + name.substr(1));
}

}  // namespace menu_data

// What a run of the menu varies in its data: the idle time on page 0, the
// timed stay, and whether the naming picture has a name.
struct MenuData {
    // idle_time is written to three fields, the idle time itself, idle_again and idle_after_wipe,
    // so one setting governs them all. A value of 0.1 second is 12 frames at a step of 1/120.
    float idle_time = 0.1f, stay_time = 0.1f;
    // While this is false the name's field isn't written at all and keeps what memory already held
    // there.
    bool name_picture = false;
};

// The menu's data in the overlay's.
inline void plant_menu_data(std::uint8_t* rdram, const MenuData& run) {
    using M = MainMenuScreen;
    using H = HeaderPictures;
    using C = FrontendScene;
    using translated::testing::float_datum;
    using translated::testing::plant_name;
    // gradient_step is 1 / 63 because 64 steps are numbered 0 to 63: the last comes to 63 / 63 *
    // 200 = 200, where 1 / 64 would stop at 196.875. The view's three values are consecutive
    // floats, hence the offsets of 4 and 8.
    std::vector<GameDatum> d = {
        float_datum(SpeechData::open_level_divisor, 127.0f, "the level byte over 127"),
        float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level"),
        float_datum(M::one, 1.0f, "one"), float_datum(M::idle_time, run.idle_time, "the idle time"),
        float_datum(M::stay_time, run.stay_time, "the timed stay"), float_datum(M::time_rate, 1.0f, "plain"),
        float_datum(M::fade_rate, 4.0f, "in within a quarter second"), float_datum(M::red, 255.0f, "full"),
        float_datum(M::green, 255.0f, "full"), float_datum(M::blue, 255.0f, "full"),
        float_datum(M::idle_again, run.idle_time, "the idle time"),
        float_datum(M::idle_after_wipe, run.idle_time, "the idle time"),
        float_datum(M::slot_alpha_divisor, 255.0f, "an alpha byte"),
        float_datum(M::title_alpha, 255.0f, "full"), float_datum(M::title_shadow_alpha, 128.0f, "half"),
        float_datum(M::insignia_alpha, 255.0f, "full"), float_datum(M::marker_half, 0.5f, "half"),
        float_datum(M::marker_shown_above, 0.01f, "shown once fading in"),
        float_datum(MenuPageData::item_scale, 1.0f, "plain"),
        float_datum(PictureWipe::speed, 60.0f, "a column a frame"),
        float_datum(WipeEdgeMesh::right_scale, 1.0f, "plain"),
        float_datum(WipeEdgeMesh::right_offset, 0.0f, "plain"),
        float_datum(WipeEdgeMesh::left_scale, 1.0f, "plain"),
        float_datum(WipeEdgeMesh::row_height, 1.0f, "one texel row"),
        float_datum(WipeEdgeMesh::coordinate_scale, 32.0f, "a full cell"),
        float_datum(WipeEdgeMesh::threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
        float_datum(WipeEdgeMesh::alpha_scale, 255.0f, "full alpha"),
        float_datum(C::view_values, 0.75f, "the view's field"), float_datum(C::view_values + 4, 4.0f, "near"),
        float_datum(C::view_values + 8, 3000.0f, "far"), float_datum(C::field_trail, 1.0f, "plain"),
        float_datum(C::shading_level, 150.0f, "the gradients' top"),
        float_datum(PictureImageData::gradient_step, 1.0f / 63, "64 steps"),
        float_datum(PictureImageData::gradient_scale, 200.0f, "levels up to 200"),
        float_datum(MenuTypewriterData::initial_scale, 1.0f, "plain"),
        float_datum(MenuTypewriterData::cursor_scale, 1.0f, "plain")};
    translated::testing::plant(rdram, d);
    // The matrices' ones, the rotations and the ease.
    frontend_test::plant_engine_constants(rdram);
    plant_name(rdram, C::shading_name, "shade");
    plant_name(rdram, MenuTypewriterData::initial_text, "AB");
    // Joins the first image's format with the flag for the second image's. The bottom and right
    // templates use it, 64 x 8 and 8 x 64, while the solid one is a plain 4-bit format.
    constexpr std::uint16_t two_planes = TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8;
    menu_data::plant_template(rdram, PictureImageData::solid_header, PictureImageData::solid_image, "s?solid", 64, 16,
                              TexelFormat::intensity_4, template_names);
    menu_data::plant_template(rdram, PictureImageData::bottom_header, PictureImageData::bottom_image, "blow", 64, 8, two_planes,
                              template_names + 0x10);
    menu_data::plant_template(rdram, PictureImageData::right_header, PictureImageData::right_image, "right", 8, 64, two_planes,
                              template_names + 0x20);
    // Picture names are planted bare although their files lie under pics/, whereas the model
    // assets below carry their ships/ folder. A new picture name here needs a file of that name in
    // menu_files.
    plant_name(rdram, M::marker_picture, "mark");
    plant_name(rdram, M::title_background, "title");
    plant_name(rdram, M::background_format, "bg%d");
    plant_name(rdram, M::leaving_background, "leave");
    plant_name(rdram, ProfileSlotData::empty_name, "empty");
    plant_name(rdram, H::title_name, "head");
    plant_name(rdram, H::insignia_format, "ins%d");
    plant_name(rdram, MenuPageData::blank, "");
    // Both models come from the same asset, so its two names repeat. The second one's part, "0",
    // has the form that the planted part_name_format, %d, gives for the number 0.
    plant_name(rdram, MainMenuModels::first_asset, "ships/parts");
    plant_name(rdram, MainMenuModels::first_model, "parts");
    plant_name(rdram, MainMenuModels::second_asset, "ships/parts");
    plant_name(rdram, MainMenuModels::second_model, "parts");
    plant_name(rdram, MainMenuModels::second_part, "0");
    plant_name(rdram, EmblemModel::asset, "ships/abc");
    plant_name(rdram, EmblemModel::model, "abc");
    plant_name(rdram, EmblemModel::part_name, "hull");
    plant_name(rdram, FrontendScene::part_name_format, "%d");
    speech_test::plant_speech_file_name(rdram, speech_name);
    translated::testing::plant_cursor_template(rdram, cursor_key);
    // The same path under which menu_files adds the string table; with another name here, texts
    // 150 and 190 would have no file to come from.
    plant_name(rdram, M::string_table_name, "menu.str");
    menu_data::plant_ranking_table(rdram);
    menu_data::plant_gallery(rdram);
    menu_data::plant_erase_question(rdram);
    menu_data::plant_marker_map(rdram);
    menu_data::plant_wheel(rdram);
    menu_data::plant_level_bar(rdram);
    if (run.name_picture) plant_name(rdram, M::name_picture, "name");
    // An empty slot's name on the players' page.
    plant_name(rdram, ProfileCarousel::placeholder_name, "AAA");
}

// A saved game in slot 0, the last one played.
inline void plant_saved_profile(std::uint8_t* rdram) {
    const std::uint32_t r = SaveSlotRecord::at(0);
    // The name differs from the "AAA" planted for an empty slot, so the two can be told apart on
    // the players' page.
    translated::testing::plant_name(rdram, r + SaveSlotRecord::name, "ABC");
    // The used slots are bits, so slot 0 is the value 1, and slots 0 and 1 together would be 3.
    // The last slot is an index, so slot 0 is the value 0 there.
    translated::testing::plant(rdram, {{r + SaveSlotRecord::mission, 1, 1, "the slot's mission"},
                                       {r + SaveSlotRecord::identifier, 1, 1, "the slot's game"},
                                       {SaveRecord::address + SaveRecord::slot_used_bits, 1, 1, "slot 0 in use"},
                                       {SaveRecord::address + SaveRecord::last_slot, 0, 1, "slot 0 played last"}});
    // menu_files has only pics/p1 of this form, so the number put into the format has to be 1; the
    // mission and the identifier planted above are both 1. plant_menu_data doesn't write this
    // format, so a run that shows a used slot needs this call too.
    translated::testing::plant_name(rdram, ProfileCarousel::picture_format, "p%d");
}

// ---- pad scripts ----

inline constexpr std::uint32_t button_a = 0x8000, button_b = 0x4000, pad_down = 0x0400;

// The panel fades in over a second: 120 frames at the fixture's step of
// 1/120; a transition from page 0 fades it out again, waits for its picture
// and wipes: page 2 is in some 280 frames after its item is chosen.
inline constexpr std::size_t panel_in = 125, page_two_in = panel_in + 4 + 150 + 125;
// Page 2's third item, the code page, in some 290 frames after page 2.
inline constexpr std::size_t code_page_in = page_two_in + 8 + 290;

// A pad script: nothing held but the words placed from their frames on,
// and nothing held after the last.
struct PadScript {
    // One word a frame, with the index as the frame number, so the size is the first frame still
    // free. The scripts below put a 0 between two pad_down words to make them two presses and not
    // one long one.
    std::vector<std::uint32_t> words;
    // Pads with zeros up to `frame` and appends. Four words at frame 125 fill frames 125 to 128,
    // and a following at(404, ...) leaves 129 to 403 empty. Steps have to be added in rising
    // order: a frame already passed doesn't overwrite anything, and its words land after the last
    // one instead.
    PadScript& at(std::size_t frame, std::initializer_list<std::uint32_t> w) {
        words.resize(std::max(words.size(), frame), 0);
        words.insert(words.end(), w);
        return *this;
    }
    // `word` held from `frame` for `count` frames.
    PadScript& hold(std::size_t frame, std::size_t count, std::uint32_t word) {
        // The max keeps the resize from cutting off words already placed. After hold(10, 5, w) the
        // size is 15, so hold(12, 2, v) fills frames 15 and 16 and not 12 and 13. A count of 0
        // only pads.
        words.resize(std::max(words.size(), frame), 0);
        words.insert(words.end(), count, word);
        return *this;
    }
    // Works on a copy, so a script can be extended after its words were taken. The closing 0
    // releases the last button even when the script ends on a press, and makes an empty script one
    // idle frame.
    std::vector<std::uint32_t> done() const {
        std::vector<std::uint32_t> out = words;
        out.push_back(0);
        return out;
    }
};
// at() returns a reference to the temporary script, which is copied into the result before the
// temporary is gone. Returning a reference from here would leave it dangling.
inline PadScript from(std::size_t frame, std::initializer_list<std::uint32_t> w) { return PadScript{}.at(frame, w); }
// Page 0's second item, page 2, chosen once the panel is in.
inline PadScript to_page_two() { return from(panel_in, {pad_down, 0, 0, button_a}); }
// Page 2's third item once page 2 is in: the code page while the extras
// are locked, the extras while they are not.
inline PadScript to_page_two_third_item() { return to_page_two().at(page_two_in, {pad_down, 0, pad_down, 0, button_a}); }

}  // namespace main_menu_test
