/*
 * Builds the cartridge files and fills the game memory for a whole run of the mission outcome
 * screen. outcome_files() gives the files, and the plant functions write names, tables, constants
 * and statistics straight into rdram. The two sides meet by name: a title, panel, backdrop, grade
 * file or shading name planted in memory has its file in the list, so a rename must be made on
 * both sides. Strings reached through pointers lie in a scratch block from 0x805A0000, and only
 * the values in OutcomeRun change from run to run.
 */
#pragma once
// What the mission outcome screen reads when it runs whole, wherever it
// runs: its files beside the whole screens' common ones, the front end's
// scene data it draws with and its own names, tables and constants, with
// the statistics and the progress of one mission. Planted on the game
// thread after the file system's start, which clears the game's data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/engine_test_data.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "frontend/tests/outcome_test_data.h"
#include "frontend/tests/whole_screen_fixture.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/menu_support.h"
#include "records/mission_outcome.h"
#include "records/pictures.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace frontend_test {

// The element groups whose fonts the screen loads.
inline const std::vector<std::uint32_t> outcome_groups = {5, 8, 11};
// The string table has 0x8000 bytes before the title names begin. The four title names take 16
// bytes each, so they end at 0x805A8040, below the cursor key.
inline constexpr std::uint32_t outcome_strings_at = 0x805A0000u, outcome_titles_at = 0x805A8000u;
// Each gradient's second name goes at this base plus 16 times its width, so the area must stay
// free well past its start: a width of 64 reaches 0x805A9600.
inline constexpr std::uint32_t outcome_cursor_key = 0x805A9100u, outcome_gradient_names = 0x805A9200u;
// The full level, small enough that each fade takes a few frames.
inline constexpr float outcome_full = 0.0625f;
inline constexpr float outcome_panel_height = 2.0f, outcome_panel_width = 3.0f, outcome_emblem_x = 1.5f, outcome_emblem_y = 0.5f;
// The position in this array is the outcome's number, used for the title's name, scale and music
// alike. A name must fit its 16-byte slot with the closing zero.
inline const char* const outcome_title_names[4] = {"won", "lost", "crash", "late"};

// The backdrops, the titles in each language, the panels, the grade file
// and the gradients' shading.
inline std::vector<system_test::FixtureFile> outcome_files() {
    using C = translated::records::OutcomeScreen;
    std::vector<system_test::FixtureFile> files;
    // Backdrops count from 1, so that "bk%d.jpg" as planted in memory gives bk1.jpg for the first.
    for (std::uint32_t n = 1; n <= C::backdrops; ++n) files.push_back(backdrop_file("pics/bk" + std::to_string(n) + ".jpg", 32, n));
    // Four titles in three variants make 12 files. The bare name and the endings _e and _f match
    // the two language formats planted below, so "won" also needs won_e and won_f.
    for (std::uint32_t k = 0; k < 4; ++k)
        for (const char* variant : {"", "_e", "_f"}) files.push_back({std::string("pics/") + outcome_title_names[k] + variant, picture_file(1)});
    files.push_back({"pics/panel", picture_file(1)});
    files.push_back({"pics/emblem", picture_file(1)});
    // The grade file is made by running python3 on the host and comes to 612 bytes: 17 indexes of
    // three 12-byte grades. Its name must equal the one planted at GradeData::file_name.
    files.push_back({"grades.bin", outcome_test::grade_file()});
    files.push_back({"shade", texture_files_test::game_file("env.tex")});
    return files;
}

// A gradient's texture template: two 8-bit planes of the size given.
inline void plant_outcome_gradient(std::uint8_t* rdram, std::uint32_t header, std::uint32_t image, const std::string& name,
                                   std::uint16_t w, std::uint16_t h) {
    using namespace translated::records;
    using translated::testing::GameDatum;
    // Every byte of both records is zeroed first, so a field not set below reads as 0 whatever the
    // memory held before.
    std::vector<GameDatum> d;
    for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) d.push_back({header + i, 0, 1, "a blank template"});
    for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) d.push_back({image + i, 0, 1, "a blank template"});
    // The zeros must go in before the names and fields, or they would wipe them.
    translated::testing::plant(rdram, d);
    translated::testing::plant_name(rdram, header + TextureDescriptor::name, name);
    // The width keeps the two gradients' second names apart: 8 gives an offset of 0x80 and 64
    // gives 0x400. Two gradients of equal width would overwrite each other's name here.
    const std::uint32_t second = outcome_gradient_names + 0x10 * w;
    translated::testing::plant_name(rdram, second, name + "2");
    // The first plane's name is stored inside the descriptor, but the second is reached through an
    // address in the image header, so its string must stay in place for the whole run.
    translated::testing::plant(
        rdram, {{image + TextureSourceHeader::name_address, second, 4, "the second plane's name"},
                {image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette, 4, "no palette"},
                {image + TextureSourceHeader::width, w, 2, "the gradient's width"},
                {image + TextureSourceHeader::height, h, 2, "the gradient's height"},
                {image + TextureSourceHeader::level_count, 1, 1, "one level"},
                {image + TextureSourceHeader::flags, TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8, 2,
                 "two 8-bit planes"}});
}

// The front end's scene data the screen draws with, as the overlay's data
// block holds it (the view's values and the engine's come from the
// common data).
inline void plant_outcome_scene_data(std::uint8_t* rdram) {
    using namespace translated::records;
    using translated::testing::float_datum;
    using translated::testing::plant_name;
    using S = FrontendScene;
    using T = MenuTypewriterData;
    translated::testing::plant(rdram, {float_datum(S::field_trail, 1.5f, "the text field's trail scale"),
                                       float_datum(S::shading_level, 150.0f, "the gradients' top"),
                                       float_datum(PictureImageData::gradient_step, 1.0f / 63, "64 steps over the ease"),
                                       float_datum(PictureImageData::gradient_scale, 200.0f, "levels up to 200"),
                                       float_datum(T::initial_scale, 1.0f, "plain"), float_datum(T::cursor_scale, 1.0f, "plain")});
    // This is the name under which outcome_files() stores the shading texture.
    plant_name(rdram, S::shading_name, "shade");
    translated::testing::plant_cursor_template(rdram, outcome_cursor_key);
    plant_name(rdram, T::initial_text, "AB");
    // One gradient is wide and low, the other narrow and high. Their differing widths also give
    // their second names separate places.
    plant_outcome_gradient(rdram, PictureImageData::bottom_header, PictureImageData::bottom_image, "blow", 64, 8);
    plant_outcome_gradient(rdram, PictureImageData::right_header, PictureImageData::right_image, "right", 8, 64);
}

// The mission the screen shows, its best grade so far, the language and
// the pause before the closing.
struct OutcomeRun {
    // The mission is a byte index into the saved grades. The best grade and the language are each
    // planted as a single byte, so they must fit in one.
    std::uint32_t mission, best, language;
    float pause;
};

// The screen's own data: names, tables and constants; the statistics and
// the progress.
inline void plant_outcome_screen_data(std::uint8_t* rdram, const OutcomeRun& run) {
    using namespace translated::records;
    using translated::testing::float_datum;
    using translated::testing::GameDatum;
    using translated::testing::plant_name;
    using C = OutcomeScreen;
    using O = OutcomeTexts;
    // Numbers gather in this list and reach memory only when it is planted, while plant_name
    // writes its string at once.
    std::vector<GameDatum> d;
    // The lambda holds the list by reference, so it goes on working for the second batch after the
    // list is cleared.
    const auto f = [&](std::uint32_t at, float v) { d.push_back(float_datum(at, v, "the outcome's pace")); };
    for (std::uint32_t k = 0; k < 4; ++k) {
        plant_name(rdram, outcome_titles_at + 16 * k, outcome_title_names[k]);
        // The table holds 4-byte addresses, not the names themselves. Entry 2 points to
        // 0x805A8020, where "crash" stands.
        d.push_back({C::title_names + 4 * k, outcome_titles_at + 16 * k, 4, "the title's name"});
        f(C::title_scales + 4 * k, 1.0f);
        // Here k counts the single bytes of one colour rather than the outcomes, so all four
        // become 200.
        d.push_back({C::title_rgba + k, 200, 1, "the title's colour"});
        // The numbers run 53, 54, 55 and 53 again, so the first and last outcomes share one.
        d.push_back({C::music_numbers + 4 * k, 53 + k % 3, 4, "the title's music"});
    }
    // Applied to "won", the two formats give won_e and won_f, the endings used in outcome_files().
    plant_name(rdram, C::first_language_format, "%s_e");
    plant_name(rdram, C::second_language_format, "%s_f");
    plant_name(rdram, C::panel_name, "panel");
    plant_name(rdram, C::emblem_panel_name, "emblem");
    plant_name(rdram, C::backdrop_format, "bk%d.jpg");
    for (std::uint32_t a : {C::title_x_scale, C::title_x_divisor, C::title_x, C::title_y}) f(a, 1.0f);
    f(C::full, outcome_full);
    f(C::pause, run.pause);
    f(C::turning_speed, 2.0f);
    // The rate is 255 / 0.0625 = 4080, so that multiplied by the full level it gives exactly 255.
    // The rates for fading out and for the text are derived in the same way and follow
    // outcome_full if it changes.
    f(C::title_in_alpha, 255.0f / outcome_full);
    f(C::title_out_alpha, 255.0f / outcome_full);
    f(C::closing_speed, 4.0f);
    for (std::uint32_t a : {C::curtain_size, C::curtain_width, C::curtain_width_divisor, C::curtain_place}) f(a, 1.0f);
    f(C::in_direction, 1.0f);
    f(C::in_speed, 8.0f);
    f(C::text_alpha, 255.0f / outcome_full);
    const std::pair<std::uint32_t, float> panel[] = {
        {C::panel_shown, 0.0f},         {C::panel_height, outcome_panel_height}, {C::panel_width, outcome_panel_width},
        {C::panel_width_divisor, 4.0f}, {C::emblem_x_scale, outcome_emblem_x},   {C::emblem_y_scale, outcome_emblem_y},
        {C::panel_place_scale, 1.0f},   {C::panel_x, 0.0f},                      {C::panel_y, 0.0f},
        {C::panel_enabled, 0.001f},
    };
    for (const auto& [at, v] : panel) f(at, v);
    // The award model and the emblem.
    plant_name(rdram, AwardModel::asset, "ships/award");
    plant_name(rdram, AwardModel::model, "award");
    plant_name(rdram, AwardModel::part_name_format, "%d");
    plant_name(rdram, EmblemModel::asset, "ships/abc");
    plant_name(rdram, EmblemModel::model, "abc");
    plant_name(rdram, EmblemModel::part_name, "hull");
    // The loop takes consecutive 4-byte floats, the last one included. The first is set to 0 and
    // the others to 1, as in the loop after it.
    for (std::uint32_t a = AwardModel::k50; a <= AwardModel::k90; a += 4) f(a, a == AwardModel::k50 ? 0.0f : 1.0f);
    for (std::uint32_t a = ModelPieceData::outcome_visible; a <= ModelPieceData::k68C; a += 4)
        f(a, a == ModelPieceData::outcome_visible ? 0.0f : 1.0f);
    f(AwardReflection::position_scale, 1.0f / 64);
    f(AwardReflection::centre, 64.0f);
    f(AwardReflection::coordinate_scale, 32.0f);
    // This is 2 to the power 31, the first value too large for a signed 32-bit integer, and a
    // float holds it exactly.
    f(AwardReflection::threshold, 2147483648.0f);
    // The texts and the grades.
    std::vector<std::string> texts(260);
    // Each text spells its own number, so the text on screen tells which entry was read: title 242
    // shows as "t242". The 260 entries cover the numbers 240 to 247 that plant_outcome_tables()
    // uses.
    for (std::uint32_t n = 0; n < texts.size(); ++n) texts[n] = "t" + std::to_string(n);
    entry_screen_test::plant_string_table(rdram, outcome_strings_at, texts);
    plant_name(rdram, O::pair_format, "%s & %s");
    plant_name(rdram, O::met_format, "met %s");
    plant_name(rdram, O::next_format, "then %s");
    plant_name(rdram, O::line_end, "\n");
    plant_name(rdram, GradeData::file_name, "grades.bin");
    f(GradeData::grade_multiplier, 1.0f);
    f(GradeData::threshold_multiplier, 1.0f);
    // The first batch is written here and the list emptied, so the second plant writes only what
    // is added after this point.
    translated::testing::plant(rdram, d);
    d.clear();
    outcome_test::plant_outcome_tables(rdram);
    for (std::uint32_t a : {O::title_size, O::rank_size, O::name_size, O::field_value}) f(a, 1.0f);
    // The statistics and the progress.
    using M = MissionStatistics;
    // Against mission 3's rows these figures meet the second grade but not the third: 250 is
    // within 300 but over 120, 12 destroyed lies between 10 and 20, and 6 hits of 10 shots make 60
    // percent, between 50 and 90.
    d.push_back({mission_statistics_record + M::elapsed_whole, 250, 4, "the time taken"});
    d.push_back({mission_statistics_record + M::shot_count, 10, 4, "the shots"});
    d.push_back({mission_statistics_record + M::hit_count, 6, 4, "the hits"});
    d.push_back({mission_statistics_record + M::side1_destroyed_count, 12, 2, "the enemies destroyed"});
    d.push_back({mission_statistics_record + M::script_value, 3, 1, "the mission's own count"});
    d.push_back({mission_statistics_record + M::items_collected, 4, 1, "the items collected"});
    // Grades take one byte a mission, so mission 3's lies three bytes past the start of the array.
    d.push_back({GamePlayState::address + GamePlayState::grades + run.mission, run.best, 1, "the best grade so far"});
    d.push_back({GameProgress::address + GameProgress::profile_slot, 1, 1, "the profile"});
    d.push_back({text_language, run.language, 1, "the language"});
    translated::testing::plant(rdram, d);
}

}  // namespace frontend_test
