#pragma once
// The main menu run whole on a game thread over a fixture cartridge and the
// real frame cycle: the cartridge's files, the menu's data planted as the
// overlay holds it, and the run from the set-up to the return with the
// calls asked for recorded. The frames are served by a display thread
// unless a fixture serves them another way (the port's picture test runs
// them through the real renderer).
#include <gtest/gtest.h>

#include <string_view>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/display_thread.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "display_list/tests/display_list_support.h"
#include "frontend/tests/frontend_frame_fixture.h"
#include "main_menu/main_menu.h"
#include "main_menu/tests/plain_picture_file.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/collision.h"
#include "records/frame_cycle.h"
#include "records/frontend.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/texture_files.h"
#include "records/textures.h"
#include "records/pictures.h"
#include "records/save_data.h"
#include "records/speech.h"
#include "records/text.h"
#include "text/text.h"

namespace main_menu_test {

using namespace translated::records;
using translated::testing::RecordedCall;
using M = MainMenuScreen;
using H = HeaderPictures;
using picture_test::Bytes;

using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;
inline constexpr std::uint32_t controller = 0;
inline constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
inline constexpr std::uint32_t speech_name = 0x805A8000u, cursor_key = 0x805A8100u, codes_at = 0x805A8200u;
inline constexpr std::uint32_t template_names = 0x805A9000u, ranking_names = 0x805A9400u, gallery_name = 0x805A9600u;
inline constexpr std::uint32_t gallery_text = 150, marker_keys = 0x805A9700u;
inline constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;


// A string file of 300 strings in each language given: string i of
// language L is that language's text, but for `named`, which is its number.
inline constexpr std::uint32_t string_total = 300, named = 200;
inline Bytes string_file(const std::vector<std::string>& languages) {
    const auto count = static_cast<std::uint32_t>(languages.size());
    Bytes file(StringFileHeader::size, 0);
    const auto put16 = [&](std::uint32_t at, std::uint32_t v) {
        file[at] = static_cast<std::uint8_t>(v >> 8);
        file[at + 1] = static_cast<std::uint8_t>(v);
    };
    const auto put32 = [&](std::uint32_t at, std::uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    put16(StringFileHeader::language_count, count);
    put16(StringFileHeader::string_count, string_total);
    for (std::uint32_t l = 0; l < count; ++l) {
        put32(StringFileHeader::block_offset(l), static_cast<std::uint32_t>(file.size()));
        const std::uint32_t block = static_cast<std::uint32_t>(file.size());
        file.resize(file.size() + 2 * string_total);
        std::uint8_t key = translated::text::string_key;
        for (std::uint32_t i = 0; i < string_total; ++i) {
            put16(block + 2 * i, static_cast<std::uint32_t>(file.size()) - block);
            const std::string text = i == named ? std::to_string(l) : languages[l];
            for (std::size_t c = 0; c <= text.size(); ++c) {
                const std::uint8_t plain = c < text.size() ? static_cast<std::uint8_t>(text[c]) : 0;
                file.push_back(static_cast<std::uint8_t>(plain ^ key));
                key = file.back();
            }
        }
    }
    put32(StringFileHeader::block_offset(count), static_cast<std::uint32_t>(file.size()));
    return file;
}

using Cartridge = translated::testing::FontArchiveOn<pictures_test::OpeningTest>;
using Frames = translated::testing::DisplayThreadOn<display_list_test::DisplayListTestOn<Cartridge>>;

class WholeMenu : public Frames {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({5, 8, 11});
        for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
        files.push_back(speech_test::silent_speech_file());
        for (const char* f : {"abc.txf", "abc.mdf", "parts.txf", "parts.mdf"})
            files.push_back({std::string("ships/") + f, assets_test::fixture_file(f)});
        const Bytes background = picture_test::cjpeg(picture_test::pattern(64, 32, 3, 5), "-sample 2x2 -quality 90");
        files.push_back({"pics/title", background});
        files.push_back({"pics/leave", background});
        files.push_back({"pics/empty", background});
        files.push_back({"pics/p1", background});
        files.push_back({"pics/name", background});
        files.push_back({"pics/gal", picture_test::cjpeg(picture_test::pattern(128, 64, 3, 5), "-sample 2x2 -quality 90")});
        for (int n = 1; n <= 7; ++n) files.push_back({"pics/bg" + std::to_string(n), background});
        files.push_back({"menu.str", string_file({"AB", "BA"})});
        files.push_back({"pics/mark", plain_picture_file(128, 32)});
        files.push_back({"pics/head", plain_picture_file(64, 32)});
        for (int rank = 0; rank <= 12; ++rank) files.push_back({"pics/ins" + std::to_string(rank), plain_picture_file(32, 32)});
        return files;
    }

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        speech_test::plant_speech_game_data(rdram);
        write_float(FrameStepLimits::rounding_fraction, step_fraction);
        write_float(FrameStepLimits::lower, step_lower);
        write_float(FrameStepLimits::upper, step_upper);
    }

    // The menu's data in the overlay's, planted after the overlay and the
    // file system have laid theirs down.
    void plant_menu_data() {
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        translated::testing::plant(
            rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                    float_datum(SpeechData::open_level_divisor, 127.0f, "the level byte over 127"),
                    float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level"),
                    float_datum(M::one, 1.0f, "one"), float_datum(M::idle_time, idle_time_, "the idle time"),
                    float_datum(M::stay_time, stay_time_, "the timed stay"), float_datum(M::time_rate, 1.0f, "plain"),
                    float_datum(M::fade_rate, 4.0f, "in within a quarter second"), float_datum(M::red, 255.0f, "full"),
                    float_datum(M::green, 255.0f, "full"), float_datum(M::blue, 255.0f, "full"),
                    float_datum(M::idle_again, idle_time_, "the idle time"),
                    float_datum(M::idle_after_wipe, idle_time_, "the idle time"),
                    float_datum(M::slot_alpha_divisor, 255.0f, "an alpha byte"),
                    float_datum(M::title_alpha, 255.0f, "full"), float_datum(M::title_shadow_alpha, 128.0f, "half"),
                    float_datum(M::insignia_alpha, 255.0f, "full"), float_datum(M::marker_half, 0.5f, "half"),
                    float_datum(M::marker_shown_above, 0.01f, "shown once fading in"),
                    float_datum(MenuPageData::item_scale, 1.0f, "plain"),
                    float_datum(PathData::ease_clamp, 1.0f, "the ease's range"),
                    float_datum(PathData::ease_knee, 0.5f, "the ease's knee"),
                    float_datum(PathData::ease_end, 1.0f, "the ease's end"),
                    float_datum(PictureWipe::speed, 60.0f, "a column a frame"),
                    float_datum(WipeEdgeMesh::right_scale, 1.0f, "plain"),
                    float_datum(WipeEdgeMesh::right_offset, 0.0f, "plain"),
                    float_datum(WipeEdgeMesh::left_scale, 1.0f, "plain"),
                    float_datum(WipeEdgeMesh::row_height, 1.0f, "one texel row"),
                    float_datum(WipeEdgeMesh::coordinate_scale, 32.0f, "a full cell"),
                    float_datum(WipeEdgeMesh::threshold, 2147483648.0f, "2^31 of the unsigned conversion"),
                    float_datum(WipeEdgeMesh::alpha_scale, 255.0f, "full alpha")});
        using C = FrontendScene;
        translated::testing::plant(
            rdram, {float_datum(C::view_values, 0.75f, "the view's field"), float_datum(C::view_values + 4, 4.0f, "near"),
                    float_datum(C::view_values + 8, 3000.0f, "far"), float_datum(C::field_trail, 1.0f, "plain"),
                    float_datum(C::shading_level, 150.0f, "the gradients' top"),
                    float_datum(PictureImageData::gradient_step, 1.0f / 63, "64 steps"),
                    float_datum(PictureImageData::gradient_scale, 200.0f, "levels up to 200")});
        plant_name(rdram, C::shading_name, "shade");
        write_cstring(MenuTypewriterData::initial_text, "AB");
        write_float(MenuTypewriterData::initial_scale, 1.0f);
        write_float(MenuTypewriterData::cursor_scale, 1.0f);
        constexpr std::uint16_t two_planes = TexelFormat::intensity_8 | TextureSourceFlags::second_intensity_8;
        plant_template(PictureImageData::solid_header, PictureImageData::solid_image, "s?solid", 64, 16,
                       TexelFormat::intensity_4);
        plant_template(PictureImageData::bottom_header, PictureImageData::bottom_image, "blow", 64, 8, two_planes);
        plant_template(PictureImageData::right_header, PictureImageData::right_image, "right", 8, 64, two_planes);
        for (const auto& r : apply_rotation_constants) {
            write_float(r.degrees_to_radians, static_cast<float>(M_PI / 180));
            write_float(r.diagonal_one, 1.0f);
        }
        plant_name(rdram, M::marker_picture, "mark");
        plant_name(rdram, M::title_background, "title");
        plant_name(rdram, M::background_format, "bg%d");
        plant_name(rdram, M::leaving_background, "leave");
        plant_name(rdram, ProfileSlotData::empty_name, "empty");
        plant_name(rdram, H::title_name, "head");
        plant_name(rdram, H::insignia_format, "ins%d");
        plant_name(rdram, MenuPageData::blank, "");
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
        for (std::uint32_t i = 0; i < CharacterWheel::characters; ++i) write_u8(codes_at + i, 'A' + i % 3);
        write_u32(CharacterWheel::codes, codes_at);
        translated::testing::plant_name(rdram, M::string_table_name, "menu.str");
        write_u8(text_language, language_);
        write_u32(GameProgress::address + GameProgress::second_flags, code_flags_);
        plant_ranking_table();
        plant_gallery();
        plant_erase_question();
        plant_marker_map();
        plant_wheel();
        plant_level_bar();
        if (profile_) plant_profile();
        if (write_name_) translated::testing::plant_name(rdram, M::name_picture, "name");
        // An empty slot's name on the players' page.
        translated::testing::plant_name(rdram, ProfileCarousel::placeholder_name, "AAA");
        write_u8(game_frontend_active, 1);
        write_u32(save_writer_handle, 0xFFFFFFFFu);
        write_u32(result_word, 0);
    }

    // The ranking table's figures: in within a quarter second, shown for
    // long, out within a quarter second.
    void plant_ranking_table() {
        using T = RankingTable;
        using translated::testing::float_datum;
        using translated::testing::plant_name;
        translated::testing::plant(
            rdram, {float_datum(T::enter_rate, 4.0f, "in within a quarter second"), float_datum(T::enter_end, 1.0f, "the entry's length"),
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
                    float_datum(M::ranking_leave_speed, -4.0f, "out within a quarter second")});
        plant_name(rdram, T::line_format, "%s~%s.");
        plant_name(rdram, T::line_end_format, "\n");
        plant_name(rdram, T::ordinal_format, "%d%s\n");
        plant_name(rdram, T::score_format, "%d\n");
        plant_name(rdram, T::header_text, "AB");
        for (std::uint32_t i = 0; i < 6; ++i) write_u16(T::line_tabs + 2 * i, static_cast<std::uint16_t>(40 * (i + 1)));
        for (std::uint32_t i = 0; i < 4; ++i) write_u16(T::column_tabs + 2 * i, static_cast<std::uint16_t>(500 + 40 * i));
        for (std::uint32_t i = 0; i < RankingEntry::count; ++i) {
            write_cstring(ranking_names + 8 * i, "ABC");
            write_u32(default_ranking_names + 4 * i, ranking_names + 8 * i);
        }
    }

    // Gallery entries 0 and 1: a 128 x 64 picture at (10, 20) from the corner, its
    // words text gallery_text and one clip.
    void plant_gallery() {
        using G = GalleryEntry;
        write_cstring(gallery_name, "gal");
        for (std::uint32_t i = 0; i < 2; ++i) plant_gallery_entry(G::at(static_cast<std::int32_t>(i)));
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(M::gallery_in_alpha, 255.0f, "full"),
                                           float_datum(M::gallery_out_alpha, 255.0f, "full")});
        translated::testing::plant_name(rdram, MenuPageData::previous_mark, "A");
        translated::testing::plant_name(rdram, MenuPageData::next_mark, "B");
    }
    void plant_gallery_entry(std::uint32_t e) {
        using G = GalleryEntry;
        write_u16(e + G::title, 190);
        write_u32(e + G::picture_name, gallery_name);
        write_u16(e + G::width, 128);
        write_u16(e + G::height, 64);
        write_u16(e + G::x, 10);
        write_u16(e + G::y, 20);
        write_u16(e + G::title_x, 0);
        write_u16(e + G::text, gallery_text);
        write_u16(e + G::clips, 0);
        write_u16(e + G::clips + 2, 0xFFFF);
    }

    // The marker map: fourteen markers, items 0 and 1 on markers 0 and 1 in
    // every assignment, its label's turn at the half.
    void plant_marker_map() {
        using K = MarkerMap;
        const std::pair<std::uint32_t, float> constants[] = {
            {K::unit_y, 1.25f},       {K::unit_z, 0.5f},       {K::normal_scale, 1.5f}, {K::half_width, 3.0f},
            {K::half_height, 2.0f},   {K::label_drop, 4.0f},   {K::label_rise, 1.0f},   {K::reach_x, 0.25f},
            {K::reach_y, 0.125f},     {K::aspect_x, 0.75f},    {K::offset_x, 0.625f},   {K::offset_y, 0.375f},
            {K::label_lift, 7.5f},    {K::shown_from, 0.125f}, {K::faded_at, 0.75f},    {K::line_alpha, 2.0f},
            {K::line_alpha_scale, 100.0f}, {K::square_alpha, 1.5f}, {K::square_alpha_scale, 150.0f},
            {K::linked_from, 0.5f},   {K::label_alpha, 250.0f}, {M::label_turn, 0.5f},  {M::right_speed, 1.0f},
            {M::left_speed, -1.0f},   {M::left_start, 0.99f}};
        for (const auto& [at, v] : constants) write_float(at, v);
        for (std::uint32_t i = 0; i < K::count; ++i) {
            const std::uint32_t t = K::table + K::table_entry * i;
            const float v[6] = {-150.0f + 20.0f * i, 90.0f - 11.0f * i, 10.0f * i - 40.0f, 5.0f - 3.0f * i,
                                -60.0f + 9.0f * i, 30.0f - 4.0f * i};
            for (std::uint32_t w = 0; w < 6; ++w) write_float(t + 4 * w, v[w]);
            write_u16(K::keys + K::key_entry * i + K::key_marker, static_cast<std::uint16_t>(i));
            write_u32(K::keys + K::key_entry * i + K::key_word, 100 + i);
        }
        for (std::uint32_t e = 0; e < 2; ++e) {
            write_u16(marker_keys + 2 * e, static_cast<std::uint16_t>(100 + e));
            write_u16(K::items + 2 * e, static_cast<std::uint16_t>(e));
            write_u16(K::item_texts + 2 * e, 190);
        }
        write_u16(K::items + 4, 0xFFFF);
        for (std::uint32_t a = 0; a < K::assignment_count; ++a) write_u32(K::assignments + 4 * a, marker_keys);
        translated::testing::plant_name(rdram, MainMenuLabel::format, "%s%s");
    }

    // The character wheel's figures: a ring of 29 about a quarter turn, a
    // second's fade each way.
    void plant_wheel() {
        using C = CharacterWheel;
        const std::pair<std::uint32_t, float> floats[] = {
            {C::divisor, 29.0f},      {C::width_divisor, 24.0f}, {C::spacing, 6.2831855f}, {C::up, 1.25f},
            {C::phase, 1.5707964f},   {C::row_offset, 0.5f},     {C::row_scale, 0.25f},    {C::back_least, -0.01f},
            {C::ahead_least, 0.01f},  {C::step, 1.0f},           {C::step_offset, 0.5f},   {C::snap_below, 0.25f},
            {C::snap_above, 0.125f},  {C::wrap_add, 29.0f},      {C::turn, 29.0f},         {C::shown_above, 0.0f},
            {C::draw_scale, 2.0f},    {C::time_divisor, 1.7f},   {C::light_rate, 2.4f},    {C::full, 1.0f},
            {C::fade_turn, 3.0f},     {C::fade_depth, 4.0f},     {C::depth, -10.0f},       {C::light_z, 5.0f},
            {C::red_swing, 0.3f},     {C::green_swing, -0.8f},   {C::blue_swing, 0.7f},    {C::colour_base, 0.5f},
            {C::range_rate, 1.5f},    {C::range_swing, 4.0f},    {C::range_base, 13.0f},   {C::alpha_scale, 200.0f},
            {C::select_turn, 29.0f},  {C::select_count, 29.0f},  {C::pulse_rate, 1.0f},    {C::pulse_swing, 0.25f},
            {C::pulse_base, 1.0f},    {C::pulse_least, 0.5f},    {C::still_scale, 0.75f},  {M::back_wheel_time, 1.0f},
            {M::wheel_back_time, 1.0f}, {MenuPageData::code_scale, 1.0f}};
        for (const auto& [at, v] : floats) write_float(at, v);
        using translated::testing::double_datum;
        translated::testing::plant(rdram, {double_datum(C::back_drag, 0.3, "a drag whose quotient rounds"),
                                           double_datum(C::back_drag_divisor, 1.7, "distinct"),
                                           double_datum(C::ahead_drag, 0.45, "a drag whose quotient rounds"),
                                           double_datum(C::ahead_drag_divisor, 1.3, "distinct"),
                                           double_datum(C::snap_speed, 0.1, "slow enough to snap")});
        translated::testing::plant_name(rdram, MenuPageData::code_template, "--------");
    }

    // The sound levels' bar: it opens and closes within a quarter second.
    void plant_level_bar() {
        using D = MainMenuImageData;
        const std::pair<std::uint32_t, float> floats[] = {
            {M::level_lift, 0.0f},         {M::level_open_rate, 4.0f},   {M::level_open_dim, 0.5f},
            {M::level_open_cursor, 255.0f}, {M::level_open_left, 255.0f}, {M::level_open_right, 255.0f},
            {M::level_close_rate, 4.0f},   {M::level_close_dim, 0.5f},  {M::level_close_cursor, 255.0f},
            {M::level_close_left, 255.0f}, {M::level_close_right, 255.0f}, {D::bar_shadow, 0.75f},
            {D::bar_scale, 2.5f},          {D::bar_alpha, 255.0f},      {D::bar_threshold, 2147483648.0f},
            {D::bar_levels, 128.0f}};
        for (const auto& [at, v] : floats) write_float(at, v);
    }

    // The erase question's fades: a second each way at twice the step.
    void plant_erase_question() {
        using Q = ProfileErase;
        using translated::testing::float_datum;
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
    // A saved game in slot 0, the last one played.
    void plant_profile() {
        const std::uint32_t r = SaveSlotRecord::at(0);
        write_cstring(r + SaveSlotRecord::name, "ABC");
        write_u8(r + SaveSlotRecord::mission, 1);
        write_u8(r + SaveSlotRecord::identifier, 1);
        write_u8(SaveRecord::address + SaveRecord::slot_used_bits, 1);
        write_u8(SaveRecord::address + SaveRecord::last_slot, 0);
        translated::testing::plant_name(rdram, ProfileCarousel::picture_format, "p%d");
    }

    // A texture template pair as the overlay image holds one: two names,
    // the size and the format.
    void plant_template(std::uint32_t header, std::uint32_t image, const std::string& name, std::uint16_t w,
                        std::uint16_t h, std::uint16_t flags) {
        for (std::uint32_t i = 0; i < TextureDescriptor::size; ++i) write_u8(header + i, 0);
        for (std::uint32_t i = 0; i < TextureSourceHeader::size; ++i) write_u8(image + i, 0);
        write_cstring(header + TextureDescriptor::name, name);
        const std::uint32_t second = template_names + 0x10 * templates_++;
        write_cstring(second, "t" + name.substr(1));
        write_u32(image + TextureSourceHeader::name_address, second);
        write_u32(image + TextureSourceHeader::palette_source, TextureImageRecord::no_palette);
        write_u16(image + TextureSourceHeader::width, w);
        write_u16(image + TextureSourceHeader::height, h);
        write_u8(image + TextureSourceHeader::level_count, 1);
        write_u16(image + TextureSourceHeader::flags, flags);
    }
    std::uint32_t templates_ = 0;

    // The menu from its set-up to its return, on the game thread with the
    // display running below it, the calls of `names` kept in `calls_`.
    void run_menu(std::uint32_t mode, std::initializer_list<std::string_view> names) {
        const std::vector<std::string> kept(names.begin(), names.end());
        run_with_files([&] {
            // The frame cycle's records as the graphics set-up leaves them,
            // after the file system's start, which clears the game's zeroed data.
            plant_frame_cycle();
            start_frames();
            set_up_textures();
            // The loaders' graphics set-up threads a pool of its own, too
            // small for the menu's frames: the frame cycle's pool again.
            plant_font_loading();
            thread_pool(800);
            frames_planted();
            plant_menu_data();
            plant_fade(fade_picture, fade_sprite);
            call_v0(func_8004D080, {M::string_table_name});
            translated::testing::CallRecorder recorder(rdram, ctx);
            // Only the kept calls stay: a run of hundreds of frames makes
            // millions of calls.
            recorder.entered = [&](std::string_view n) {
                if (std::find(kept.begin(), kept.end(), n) != kept.end()) calls_.push_back(recorder.calls.back());
                // The emblem chain as each frame hands over.
                if (n == "func_80009E3C") emblem_chains_.push_back(read_u32(FrontendScene::emblem_chain));
                recorder.calls.clear();
            };
            recorder.trace(true);
            call_v0(ovl1_func_800AB350, {controller, mode});
            recorder.trace(false);
            text_after_ = read_cstring(call_v0(func_8004D09C, {named}));
        });
    }

    // The services below the frames, from the game thread: by default the
    // display thread, yielding before its retrace since the picture job
    // shares its priority.
    virtual void start_frames() { start_display(true); }
    // After the loaders' graphics set-up and the frame pool: nothing more by default.
    virtual void frames_planted() {}

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls_) out.push_back(c.name);
        return out;
    }
    std::vector<RecordedCall> of(std::string_view name) const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls_)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The frame (counted by its frame steps) in which the first call of `name` was made, or -1.
    int frame_of(std::string_view name) const {
        int frame = -1;
        for (const RecordedCall& c : calls_) {
            if (c.name == "ovl1_func_800BD404") ++frame;
            if (c.name == name) return frame;
        }
        return -1;
    }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : of("func_8008DB88")) out.push_back(c.a[0]);
        return out;
    }
    std::vector<std::uint32_t> pages_built() const {
        std::vector<std::uint32_t> out;
        for (const RecordedCall& c : of("ovl1_func_800B0D04")) out.push_back(c.a[0]);
        return out;
    }
    // The first wipe starts in the frame its picture's reply came, after
    // frames of waiting for it.
    void expect_wipe_after_reply() const {
        const std::vector<std::string> n = names();
        const auto wipe = std::find(n.begin(), n.end(), "ovl1_func_800BBB74");
        ASSERT_NE(wipe, n.end());
        ASSERT_NE(wipe, n.begin());
        EXPECT_EQ(*(wipe - 1), "ovl1_func_800A512C");
    }

    // The tear-down: from the picture job's stop to the sound's release.
    void expect_torn_down_in_order() const {
        const std::vector<std::string> n = names();
        const auto from = std::find(n.begin(), n.end(), "ovl1_func_800BB4A0");
        ASSERT_NE(from, n.end()) << "the menu returned through its tear-down";
        std::vector<std::string> tail(from, n.end());
        tail.erase(std::unique(tail.begin(), tail.end()), tail.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                                                  "func_8008DAE0", "func_8008DFAC"}));
        EXPECT_EQ(of("ovl1_func_800BB4A0").at(0).a[0], 1u) << "the sounds released too";
    }

    float idle_time_ = 0.1f, stay_time_ = 0.1f;
    std::uint32_t language_ = 0, code_flags_ = 0;
    bool profile_ = false, write_name_ = false;
    std::vector<RecordedCall> calls_;
    std::vector<std::uint32_t> emblem_chains_;
    std::string text_after_;
};

}  // namespace main_menu_test
