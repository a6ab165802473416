// The main menu run whole on a game thread over a fixture cartridge and the
// real frame cycle with a display thread: its set-up loads the fonts, the
// sounds, the background and emblem models, the pictures and the music;
// its loop runs frame after frame with a scripted pad until the menu is
// left; its tear-down releases in its order.
#include <gtest/gtest.h>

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

namespace {

using namespace translated::records;
using translated::testing::RecordedCall;
using M = MainMenuScreen;
using H = HeaderPictures;
using picture_test::Bytes;

using frontend_test::step_fraction;
using frontend_test::step_lower;
using frontend_test::step_upper;
constexpr std::uint32_t controller = 0;
constexpr std::uint32_t fade_picture = 0x805B0000u, fade_sprite = 0x805B0100u;
constexpr std::uint32_t speech_name = 0x805A8000u, cursor_key = 0x805A8100u, codes_at = 0x805A8200u;
constexpr std::uint32_t template_names = 0x805A9000u, ranking_names = 0x805A9400u, gallery_name = 0x805A9600u;
constexpr std::uint32_t gallery_text = 150, marker_keys = 0x805A9700u;
constexpr std::uint32_t result_word = GameProgress::address + GameProgress::flags;

using main_menu_test::plain_picture_file;

// A string file of 300 strings in each language given: string i of
// language L is that language's text, but for `named`, which is its number.
constexpr std::uint32_t string_total = 300, named = 200;
Bytes string_file(const std::vector<std::string>& languages) {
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
            start_display(true);  // the picture job shares the display thread's priority
            set_up_textures();
            // The loaders' graphics set-up threads a pool of its own, too
            // small for the menu's frames: the frame cycle's pool again.
            plant_font_loading();
            thread_pool(800);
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

// Names of the frame's own steps and passes: the frame step, the background
// pass, the common work, the draw and front passes and the hand-over.
const std::initializer_list<std::string_view> frame_names = {
    "ovl1_func_800BD404", "func_80003724", "func_8006E830",      "func_80003B60",      "func_8001277C",
    "func_800097C4",      "func_80011394", "func_800127AC",      "ovl1_func_800AF450", "ovl1_func_800B0AAC",
    "ovl1_func_800B63DC", "ovl1_func_800B2740", "ovl1_func_800A5624", "ovl1_func_800AECC8", "func_80058EA8",
    "func_80009E3C",      "func_8000A3A8"};

constexpr std::uint32_t button_a = 0x8000, button_b = 0x4000, pad_down = 0x0400;
// The panel fades in over a second: 120 frames at the fixture's step of
// 1/120; a transition from page 0 fades it out again, waits for its picture
// and wipes: page 2 is in some 280 frames after its item is chosen.
constexpr std::size_t panel_in = 125, page_two_in = panel_in + 4 + 150 + 125;

// A pad script: nothing held but the words placed from their frames on,
// and nothing held after the last.
struct PadScript {
    std::vector<std::uint32_t> words;
    PadScript& at(std::size_t frame, std::initializer_list<std::uint32_t> w) {
        words.resize(std::max(words.size(), frame), 0);
        words.insert(words.end(), w);
        return *this;
    }
    // `word` held from `frame` for `count` frames.
    PadScript& hold(std::size_t frame, std::size_t count, std::uint32_t word) {
        words.resize(std::max(words.size(), frame), 0);
        words.insert(words.end(), count, word);
        return *this;
    }
    std::vector<std::uint32_t> done() const {
        std::vector<std::uint32_t> out = words;
        out.push_back(0);
        return out;
    }
};
PadScript from(std::size_t frame, std::initializer_list<std::uint32_t> w) { return PadScript{}.at(frame, w); }
// Page 0's second item, page 2, chosen once the panel is in.
PadScript to_page_two() { return from(panel_in, {pad_down, 0, 0, button_a}); }

TEST_F(WholeMenu, OnPageZeroTheIdleTimeRunsOutAndTheMenuLeavesAfterTheWipe) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74", "ovl1_func_800B3150",
                 "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0",
                 "func_8008DFAC", "ovl1_func_800B0D04"});
    EXPECT_NE(read_u32(result_word) & progress_menu_mission, 0u);
    // 0.1 s of 1/120 steps: the transition starts on the thirteenth frame.
    EXPECT_EQ(frame_of("ovl1_func_800A5078"), 12);
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A5078")[0].text_a1, "leave") << "the leaving background";
    // The reply waited for, then the wipe, then the exit: no page built after page 0.
    expect_wipe_after_reply();
    EXPECT_GT(of("ovl1_func_800B3150").size(), 0u);
    EXPECT_EQ(pages_built(), std::vector<std::uint32_t>{0});
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, HeldButtonsKeepResettingTheIdleTime) {
    idle_time_ = 0.2f;
    // A held from the first frame to frame 59: pressed only on the first,
    // while the panel is still fading in.
    script_pads(PadScript{}.hold(0, 60, button_a).done());
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800BB4A0"});
    const int started = frame_of("ovl1_func_800A5078");
    // The timer starts again on each held frame: 0.2 s after the last.
    EXPECT_GE(started, 59 + 24);
    EXPECT_LE(started, 59 + 26);
    EXPECT_NE(read_u32(result_word) & progress_menu_mission, 0u);
}

TEST_F(WholeMenu, OneFrameInTheMenuRunsItsStepsAndPassesInOrder) {
    script_pads({0});
    run_menu(0, frame_names);
    const std::vector<std::string> n = names();
    // Frame 5: the menu's sub-state 0, the panel fading in.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == "ovl1_func_800BD404") starts.push_back(i);
    ASSERT_GT(starts.size(), 6u);
    const std::vector<std::string> frame(n.begin() + static_cast<std::ptrdiff_t>(starts[5]),
                                         n.begin() + static_cast<std::ptrdiff_t>(starts[6]));
    std::vector<std::string> expected = {"ovl1_func_800BD404", "func_80003724", "func_8006E830", "func_80003B60",
                                         // the background pass
                                         "func_8001277C", "func_800097C4", "func_80011394", "func_800127AC",
                                         // the common work
                                         "ovl1_func_800AF450", "ovl1_func_800B0AAC", "ovl1_func_800B63DC",
                                         "ovl1_func_800B2740", "ovl1_func_800A5624", "ovl1_func_800A5624",
                                         "ovl1_func_800A5624", "ovl1_func_800AECC8",
                                         // the draw pass
                                         "func_80058EA8", "func_80058EA8", "func_80011394"};
    // The emblem pass only while the chain holds emblems.
    ASSERT_GT(emblem_chains_.size(), 5u);
    if (emblem_chains_[5] != 0) {
        for (const char* e : {"func_800127AC", "func_80011394"}) expected.push_back(e);
    }
    for (const char* e : {"func_800127AC", "func_80058EA8", "func_80011394", "func_80009E3C", "func_8000A3A8"})
        expected.push_back(e);
    // Routines the frame's callees call in turn join the names: keep the
    // frame's own, in order, by matching the expected sequence.
    std::vector<std::string> matched;
    std::size_t at = 0;
    for (const std::string& name : frame)
        if (at < expected.size() && name == expected[at]) matched.push_back(name), ++at;
    EXPECT_EQ(matched, expected);
}

TEST_F(WholeMenu, ModeZeroShowsTheFixedBackgroundAndStartsTheMusic) {
    script_pads({0});
    run_menu(0, {"ovl1_func_800A4C2C", "func_800847E8"});
    ASSERT_EQ(of("ovl1_func_800A4C2C").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A4C2C")[0].text_a0, "title");
    ASSERT_EQ(of("func_800847E8").size(), 1u);
    EXPECT_EQ(of("func_800847E8")[0].a[0], M::music_set);
    EXPECT_EQ(of("func_800847E8")[0].a[1], M::music_key);
}

TEST_F(WholeMenu, ModeOneShowsANumberedBackground) {
    stay_time_ = 10.0f;
    script_pads({0});
    run_menu(1, {"ovl1_func_800A4C2C"});
    ASSERT_EQ(of("ovl1_func_800A4C2C").size(), 1u);
    const std::string name = of("ovl1_func_800A4C2C")[0].text_a0;
    ASSERT_EQ(name.size(), 3u) << name;
    EXPECT_EQ(name.substr(0, 2), "bg");
    EXPECT_GE(name[2], '1');
    EXPECT_LE(name[2], '7');
}

TEST_F(WholeMenu, ModeElevenOpensOnTheTextSetsIgnoresBAndLeavesWhenTheStayRunsOut) {
    stay_time_ = 1.5f;
    idle_time_ = 10.0f;
    language_ = 1;
    script_pads(from(panel_in, {button_b}).done());
    run_menu(11, {"ovl1_func_800BD404", "func_800847E8", "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800A5078",
                  "ovl1_func_800BBB74", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                  "func_8008DAE0", "func_8008DFAC"});
    EXPECT_TRUE(of("func_800847E8").empty()) << "no menu music";
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::text_set_page}));
    // B did nothing: the only transition is the stay's, 1.5 s in.
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    EXPECT_GE(frame_of("ovl1_func_800A5078"), 180);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{M::back_sound});
    EXPECT_EQ(read_u8(text_language), 0u) << "the text set back to the first";
    EXPECT_EQ(of("ovl1_func_800BBB74").size(), 1u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, AnItemToPageTwoWaitsForItsPictureWipesAndBuildsThePage) {
    idle_time_ = 1.5f;
    // Down and A once the panel is in; on page 2 nothing, and B later
    // to return to page 0, where the idle time ends the menu.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_b});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74",
                 "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8",
                 "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    const auto queued = of("ovl1_func_800A5078");
    ASSERT_GE(queued.size(), 1u);
    const std::string name = queued[0].text_a1;
    ASSERT_EQ(name.size(), 3u) << name;
    EXPECT_EQ(name.substr(0, 2), "bg");
    EXPECT_EQ(frame_of("ovl1_func_800A5078"), static_cast<int>(panel_in) + 3);
    // The choose sound, after the move's.
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::back_sound}));
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 0}));
    EXPECT_EQ(of("ovl1_func_800A5078").size(), 3u) << "to page 2, back to page 0, and leaving";
    expect_wipe_after_reply();
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheExtrasItemSetsItsResultBitAndLeavesAfterTheTransition) {
    idle_time_ = 10.0f;
    code_flags_ = 0x180000;
    // Page 0: down, A; page 2 once it is in: down twice, A on the extras item.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, button_a});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800A5078", "ovl1_func_800B0D04", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_NE(read_u32(result_word) & progress_extras, 0u);
    EXPECT_EQ(read_u32(result_word) & progress_menu_mission, 0u);
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(of("ovl1_func_800A5078").size(), 2u) << "page 2's and the leaving one";
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ATextSetItemReloadsTheStringsInItsLanguage) {
    idle_time_ = 10.0f;
    stay_time_ = 10.0f;
    // Mode 10: the text sets' page, leaving after its transition.
    script_pads(from(panel_in, {pad_down, 0, button_a}).done());
    run_menu(10, {"ovl1_func_800BD404", "func_8004D0D4", "func_8004D080", "ovl1_func_800A5078", "ovl1_func_800BB4A0",
                  "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(read_u8(text_language), 1u);
    EXPECT_EQ(text_after_, "1") << "the string table of the second language";
    ASSERT_EQ(of("func_8004D080").size(), 1u);
    EXPECT_EQ(of("func_8004D080")[0].text_a0, "menu.str");
    EXPECT_LT(frame_of("func_8004D0D4"), frame_of("ovl1_func_800A5078") + 1);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ModeFourOpensOnTheRankingTableWhoseBackTargetIsThePlayersPage) {
    idle_time_ = 10.0f;
    // A once the table and the panel are in leaves it (the panel starts
    // fading in once the table is up, a quarter second in); mode 6 also
    // leaves the menu then.
    script_pads(from(panel_in + 35, {button_a}).done());
    run_menu(6, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BBCA4", "ovl1_func_800A5078", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::ranking_page}));
    EXPECT_EQ(of("ovl1_func_800BBCA4").size(), 1u) << "the table's view made at the opening";
    EXPECT_EQ(read_u8(MenuPanel::address + MenuPanel::back_target), 1u);
    ASSERT_EQ(of("ovl1_func_800A5078").size(), 1u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, LeavingTheRankingTableOfModeFourBuildsThePlayersPage) {
    idle_time_ = 0.2f;
    PadScript pads = from(panel_in + 35, {button_a});
    pads.at(460, {button_b});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(4, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    // The table, then page 1 (B there, with no profile chosen, goes to page
    // 0, where the idle time ends the menu).
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, M::ranking_page, 1, 0}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheGalleryLoadsItsPictureThroughTheJobThenShowsItsWordsAndSound) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: A on its first item, the gallery; once the
    // gallery's page is in, B back to page 2, B again to page 0.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_a});
    pads.at(page_two_in + 300, {button_b});
    pads.at(page_two_in + 600, {button_b});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800A4E04",
                 "func_8007DF44", "ovl1_func_800AAED0", "func_80078C4C", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::gallery_page, 2, 0}));
    // Step 0: the picture queued by its name, placed from the corner, the music lowered.
    const auto queued = of("ovl1_func_800A5078");
    ASSERT_GE(queued.size(), 3u);
    EXPECT_EQ(queued[2].text_a1, "gal");
    EXPECT_EQ(queued[2].a[0], read_u32(M::gallery_widget));
    bool placed = false;
    for (const RecordedCall& c : of("ovl1_func_800A4E04"))
        placed |= c.a[0] == read_u32(M::gallery_widget) && c.a[1] == static_cast<std::uint32_t>(10 + M::background_x) &&
                  c.a[2] == static_cast<std::uint32_t>(20 + M::background_y);
    EXPECT_TRUE(placed);
    bool lowered = false;
    for (const RecordedCall& c : of("func_8007DF44")) lowered |= c.a[0] == M::gallery_music_level && c.a[1] == M::gallery_music_fade;
    EXPECT_TRUE(lowered);
    const std::uint32_t d = read_u32(read_u32(M::gallery_widget) + PictureDescriptor::sprite);
    EXPECT_EQ(read_u16(d + PictureSprite::tiles_across), 2u);
    EXPECT_EQ(read_u16(d + PictureSprite::tiles_down), 2u);
    // Step 1, once the job's reply came: the entry's clips and words.
    ASSERT_EQ(of("ovl1_func_800AAED0").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800AAED0")[0].a[0], GalleryEntry::at(0) + GalleryEntry::clips);
    EXPECT_EQ(of("ovl1_func_800AAED0")[0].a[2], M::gallery_clip_volume);
    ASSERT_EQ(of("func_80078C4C").size(), 1u);
    EXPECT_EQ(of("func_80078C4C")[0].text_a1, "AB");
    EXPECT_EQ(of("func_80078C4C")[0].a[0], read_u32(FrontendScene::text_field));
    // The clip's end brings the music back up, once.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> music;
    for (const RecordedCall& c : of("func_8007DF44")) music.emplace_back(c.a[0], c.a[1]);
    EXPECT_EQ(std::count(music.begin(), music.end(), std::pair<std::uint32_t, std::uint32_t>{M::back_level, M::back_fade}), 1);
    EXPECT_EQ(read_u32(FrontendScene::cleared_word), 0u);
    // Step 2 ends with the picture in: B is taken there, the back item's sound.
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::choose_sound, M::back_sound,
                                                    M::back_sound}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ErasingAProfileAsksTwiceThenGivesItsSlotTheEmptyPicture) {
    idle_time_ = 1.5f;
    profile_ = true;
    constexpr std::uint32_t up = 0x0800;
    // Page 0's first item, the players' page; there down to the erase item
    // and A; up to the yes and A, twice; then B off the page.
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {pad_down}).at(page_two_in + 4, {button_a});
    pads.at(page_two_in + 140, {up}).at(page_two_in + 145, {button_a});
    pads.at(page_two_in + 280, {up}).at(page_two_in + 285, {button_a});
    pads.at(page_two_in + 800, {button_b});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B50E0", "ovl1_func_800BC448", "func_8008DB88",
                 "func_800639F8", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{M::choose_sound, M::move_sound, M::switch_sound, M::move_sound,
                                                    ProfileErase::again_sound, M::move_sound, ProfileErase::erase_sound,
                                                    M::back_sound}));
    ASSERT_EQ(of("func_800639F8").size(), 1u);
    EXPECT_EQ(of("func_800639F8")[0].a[0], 0u) << "the current slot erased";
    EXPECT_EQ(read_u32(FrontendSlot::at(0) + FrontendSlot::profile), 0u);
    // After the erase, sub-states 9 and 12: the slot's new picture the empty one.
    const std::vector<std::string> n = names();
    const auto erased = std::find(n.begin(), n.end(), "func_800639F8");
    const auto renewed = std::find(erased, n.end(), "ovl1_func_800BC448");
    ASSERT_NE(renewed, n.end());
    const RecordedCall& r = calls_[static_cast<std::size_t>(renewed - n.begin())];
    EXPECT_EQ(r.a[0], 0u);
    EXPECT_EQ(r.text_a1, "empty");
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, AMarkerTurnLaysTheLabelOutOncePastItsTurnPoint) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down to the marker map's item (the blank
    // one skipped) and A; there right, then B back, and B again.
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
    constexpr std::size_t marker_in = page_two_in + 11 + 290;
    pads.at(marker_in, {M::right & 0xFFFF});
    pads.at(marker_in + 150, {button_b});
    pads.at(marker_in + 450, {button_b});
    script_pads(pads.done());
    frame_cap = 2600;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BB740", "func_80079A70", "ovl1_func_800B3F5C",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::marker_page, 2, 0}));
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::pad_layout), 1u);
    // The label made by the page, then once in the turn: its text, its
    // element on the panel's group, then the markers' labels of the new layout.
    ASSERT_EQ(of("ovl1_func_800BB740").size(), 2u);
    EXPECT_EQ(of("ovl1_func_800BB740")[1].a[0], MenuPageData::label_text);
    EXPECT_EQ(read_cstring(MenuPageData::label_text), "ABAB");
    const std::vector<std::string> n = names();
    const auto made = std::find(std::find(n.begin(), n.end(), "ovl1_func_800BB740") + 1, n.end(), "ovl1_func_800BB740");
    EXPECT_GE(std::count(n.begin(), made, "ovl1_func_800BD404"), static_cast<std::ptrdiff_t>(marker_in) + 60)
        << "half a turn after the press";
    const auto placed = std::find(made, n.end(), "func_80079A70");
    ASSERT_NE(placed, n.end());
    const RecordedCall& p = calls_[static_cast<std::size_t>(placed - n.begin())];
    EXPECT_EQ(p.a[0], MenuPanel::group);
    EXPECT_EQ(p.a[1], MenuPageData::label_text);
    EXPECT_EQ(p.a[2], M::label_element);
    // The markers' labels: the page's, then the turn's for its new layout.
    const auto labels = std::find(placed, n.end(), "ovl1_func_800B3F5C");
    ASSERT_NE(labels, n.end());
    EXPECT_EQ(calls_[static_cast<std::size_t>(labels - n.begin())].a[1], 1u) << "the layout the turn went to";
    EXPECT_EQ(std::count(n.begin(), n.end(), "ovl1_func_800B3F5C"), 2);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ChoosingAProfileLeavesWithTheSceneFadeAndTheMusicFadedOut) {
    idle_time_ = 10.0f;
    profile_ = true;
    // Page 0's first item, the players' page; there A on the profile.
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {button_a});
    script_pads(pads.done());
    frame_cap = 1200;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "func_800625AC", "ovl1_func_800A519C", "ovl1_func_800A52BC",
                 "func_8007DF44", "ovl1_func_800A5078", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8",
                 "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1}));
    ASSERT_EQ(of("func_800625AC").size(), 1u);
    EXPECT_EQ(of("func_800625AC")[0].a[0], 0u) << "the current slot's profile taken";
    // The scene fade and the music's, once; no transition after page 1's.
    ASSERT_EQ(of("ovl1_func_800A519C").size(), 1u);
    EXPECT_EQ(of("ovl1_func_800A519C")[0].a[0], read_u32(FrontendScene::second_list));
    bool music_out = false;
    for (const RecordedCall& c : of("func_8007DF44")) music_out |= c.a[0] == 0 && c.a[1] == M::leave_fade && c.a[3] == 1;
    EXPECT_TRUE(music_out);
    const auto transitions = of("ovl1_func_800A5078");
    EXPECT_EQ(std::count_if(transitions.begin(), transitions.end(),
                            [&](const RecordedCall& c) { return c.a[0] == read_u32(M::incoming); }),
              1)
        << "the slots' pictures come through the job too";
    // The fade polled until it reports done, then the tear-down.
    const std::vector<std::string> n = names();
    const auto fade = std::find(n.begin(), n.end(), "ovl1_func_800A519C");
    EXPECT_GT(std::count(fade, n.end(), "ovl1_func_800A52BC"), 1);
    EXPECT_EQ(read_u32(result_word) & (progress_menu_mission | progress_extras), 0u);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheGallerysNextKeepsTheBackgroundAndLoadsNoPictureForItsTransition) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: A, the gallery; there right to "next" and
    // A; on the next entry B, and B again on page 2.
    constexpr std::size_t gallery_in = page_two_in + 300;
    PadScript pads = to_page_two();
    pads.at(page_two_in, {button_a});
    // The gallery takes input once its words are typed out.
    pads.at(gallery_in + 400, {pad_down, 0, 0, button_a});
    pads.at(gallery_in + 1000, {button_b});
    pads.at(gallery_in + 1500, {button_b});
    script_pads(pads.done());
    frame_cap = 3500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800A5078", "ovl1_func_800A512C", "ovl1_func_800BBB74",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::gallery_page, M::gallery_page, 2, 0}));
    EXPECT_EQ(read_u8(GalleryEntry::shown), 1u) << "the next entry";
    // From "next" (its sound) to the gallery's second page: one wipe, no
    // picture asked for the background and no reply waited for.
    const std::vector<std::string> n = names();
    std::vector<std::size_t> builds;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == "ovl1_func_800B0D04") builds.push_back(i);
    ASSERT_EQ(builds.size(), 6u);
    std::size_t chosen = builds[3];
    while (chosen > builds[2] && n[chosen] != "func_8008DB88") --chosen;
    ASSERT_GT(chosen, builds[2]);
    EXPECT_EQ(calls_[chosen].a[0], M::choose_sound);
    std::size_t wipes = 0, waits = 0, backgrounds = 0;
    for (std::size_t i = chosen; i < builds[3]; ++i) {
        wipes += n[i] == "ovl1_func_800BBB74";
        waits += n[i] == "ovl1_func_800A512C";
        backgrounds += n[i] == "ovl1_func_800A5078" && calls_[i].a[0] == read_u32(M::incoming);
    }
    EXPECT_EQ(wipes, 1u);
    EXPECT_EQ(backgrounds, 0u);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(read_u8(M::keep_background), 0u) << "cleared once the wipe has run";
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, TheCodePageRunsTheWheelAndItsBackItemFadesItOutFirst) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down twice to the code page's item and A;
    // there A for a letter, down twice to the back item and A; on page 2 B.
    constexpr std::size_t code_in = page_two_in + 8 + 290;
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, button_a});
    pads.at(code_in, {button_a, 0, 0, 0, pad_down, 0, pad_down, 0, button_a});
    pads.at(code_in + 450, {button_b});
    script_pads(pads.done());
    frame_cap = 2500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B49E0", "func_8008DB88", "ovl1_func_800BB4A0",
                 "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, M::wheel_page, 2, 0}));
    const auto s = sounds();
    ASSERT_GE(s.size(), 7u);
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin(), s.begin() + 7),
              (std::vector<std::uint32_t>{M::move_sound, M::choose_sound, M::move_sound, M::move_sound, M::choose_sound,
                                          M::wheel_sound, M::letter_sound}))
        << "the wheel page's arrival, then A on the code line: a letter";
    EXPECT_EQ(read_cstring(MenuPageData::code_text).size(), 8u);
    EXPECT_EQ(read_cstring(MenuPageData::code_text).substr(1), "-------");
    // The wheel drawn in sub-state 13 and, after the back item, in 14 as
    // it fades out; then no more.
    const auto wheel = of("ovl1_func_800B49E0");
    ASSERT_GT(wheel.size(), 100u);
    EXPECT_EQ(wheel.back().a[3], 0u) << "faded out fully before the page goes";
    EXPECT_EQ(std::count_if(wheel.begin(), wheel.end(), [](const RecordedCall& c) { return c.a[3] == 0x3F800000u; }) > 0, true);
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, ASoundLevelRisesOneAFrameWhileRightIsHeldUnderItsBar) {
    idle_time_ = 1.5f;
    // Page 0: down, A; page 2: down four times (the blank item skipped) to
    // the sounds' page and A; there A on the first level, right held for 40
    // frames, A to close; B back, and B again on page 2.
    constexpr std::size_t sounds_in = page_two_in + 9 + 290;
    PadScript pads = to_page_two();
    pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
    pads.at(sounds_in, {button_a});
    pads.hold(sounds_in + 50, 40, M::right & 0xFFFF);
    pads.at(sounds_in + 120, {button_a});
    pads.at(sounds_in + 200, {button_b});
    pads.at(sounds_in + 500, {button_b});
    script_pads(pads.done());
    frame_cap = 2500;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BBE9C", "func_80062EF4", "func_8008DB88",
                 "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98", "func_8008DAE0",
                 "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 6, 2, 0}));
    EXPECT_EQ(read_u8(GameProgress::address + GameProgress::volumes), 40u) << "one a held frame";
    EXPECT_EQ(of("func_80062EF4").size(), 40u) << "the settings applied each time";
    // The bar drawn while the level is open, at the level it shows.
    const auto bar = of("ovl1_func_800BBE9C");
    ASSERT_GT(bar.size(), 40u);
    std::uint32_t highest = 0;
    for (const RecordedCall& c : bar) highest = std::max(highest, c.a[3]);
    EXPECT_EQ(highest, 40u);
    // The moves and choices to the page, the level's open and close, the two B's.
    constexpr std::uint32_t move = M::move_sound, choose = M::choose_sound, back = M::back_sound;
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, M::switch_sound, choose,
                                                    back, back}));
    expect_torn_down_in_order();
}

TEST_F(WholeMenu, NamingAnEmptySlotTakesThreeLettersSavesThemAndLeaves) {
    idle_time_ = 10.0f;
    write_name_ = true;
    // Page 0's first item, the players' page; A there on the empty slot,
    // three letters on the wheel once it is in, then A on the save item.
    constexpr std::size_t naming = page_two_in + 300;
    PadScript pads = from(panel_in, {button_a});
    pads.at(page_two_in, {button_a});
    pads.at(naming, {button_a, 0, 0, 0, button_a, 0, 0, 0, button_a});
    // The naming ends once the naming picture is in; the slots come back over a second.
    pads.at(naming + 350, {button_a});
    script_pads(pads.done());
    frame_cap = 2000;
    run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800BC448", "func_80063358", "ovl1_func_800A519C",
                 "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                 "func_8008DAE0", "func_8008DFAC"});
    EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 1}));
    const auto s = sounds();
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(s.begin(), s.begin() + 5),
              (std::vector<std::uint32_t>{M::choose_sound, M::wheel_sound, M::letter_sound, M::letter_sound, M::letter_sound}));
    // Step 0 of the naming asks the slot for the naming picture.
    bool asked = false;
    for (const RecordedCall& c : of("ovl1_func_800BC448")) asked |= c.a[0] == 0 && c.text_a1 == "name";
    EXPECT_TRUE(asked);
    ASSERT_EQ(of("func_80063358").size(), 1u);
    EXPECT_EQ(of("func_80063358")[0].text_a0.size(), 3u) << "three letters";
    EXPECT_EQ(of("func_80063358")[0].a[1], 0u) << "the current slot";
    EXPECT_EQ(of("ovl1_func_800A519C").size(), 1u) << "the leave's scene fade";
    expect_torn_down_in_order();
}

// The sounds' page's question ("reset the options") answered no or yes:
// page 0: down, A; page 2: down four times to the sounds' page and A;
// there up twice (round to the question item) and A; the answer; then B
// back, and B again on page 2.
class QuestionRun : public WholeMenu {
protected:
    void ask(bool yes) {
        idle_time_ = 1.5f;
        constexpr std::uint32_t up = 0x0800;
        constexpr std::size_t sounds_in = page_two_in + 9 + 290, asked = sounds_in + 8 + 260;
        PadScript pads = to_page_two();
        pads.at(page_two_in, {pad_down, 0, pad_down, 0, pad_down, 0, pad_down, 0, button_a});
        pads.at(sounds_in, {up, 0, up, 0, button_a});
        // The question's cursor starts on "no"; "yes" is the item above.
        if (yes) pads.at(asked - 4, {up});
        pads.at(asked, {button_a});
        pads.at(asked + 270, {button_b});
        pads.at(asked + 550, {button_b});
        script_pads(pads.done());
        frame_cap = 2600;
        run_menu(0, {"ovl1_func_800BD404", "ovl1_func_800B0D04", "ovl1_func_800B2C64", "func_8006381C", "func_80062C48",
                     "func_8008DB88", "ovl1_func_800BB4A0", "func_8000A2A4", "ovl1_func_800A53C8", "func_8008DA98",
                     "func_8008DAE0", "func_8008DFAC"});
        EXPECT_EQ(pages_built(), (std::vector<std::uint32_t>{0, 2, 6, 2, 0})) << "B on the restored page goes back";
        EXPECT_EQ(of("ovl1_func_800B2C64").size(), 1u) << "the question laid over the panel once";
        expect_torn_down_in_order();
    }
    static constexpr std::uint32_t move = M::move_sound, choose = M::choose_sound, back = M::back_sound;
};

TEST_F(QuestionRun, NoIsRefusedAndLeavesTheOptionsAsTheyWere) {
    ask(false);
    EXPECT_TRUE(of("func_8006381C").empty()) << "no defaults";
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, move, move, choose,
                                                    M::refuse_sound, back, back}));
}

TEST_F(QuestionRun, YesPutsTheOptionsToTheirDefaultsAndSavesThem) {
    ask(true);
    ASSERT_EQ(of("func_8006381C").size(), 1u);
    // The defaults, then the settings saved: the answer's, and the two B's.
    const std::vector<std::string> n = names();
    const auto defaults = std::find(n.begin(), n.end(), "func_8006381C");
    EXPECT_NE(std::find(defaults, n.end(), "func_80062C48"), n.end());
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{move, choose, move, move, move, move, choose, move, move, choose,
                                                    move, choose, back, back}));
}

}  // namespace
