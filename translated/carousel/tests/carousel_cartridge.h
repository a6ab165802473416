#pragma once
// The carousel's fixture cartridge: its picture file, its texture file (the
// texture writer's environment picture), its model files (one holds the
// writer's "abc" asset, models "abc", "cab" and "gap", its image "hull_img"
// renamed "wave"; the others have no textures, which ends their load before
// their models), the four frames of "wave" in "wave.frm", the scene layout,
// and the names the set-up reads of the game image.
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "aesk_testing/translated/system_archive_writer.h"
#include "assets/tests/assets_fixture.h"
#include "carousel/tests/carousel_picture_file.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "records/carousel.h"
#include "records/collision.h"
#include "records/frontend_shared.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/speech.h"
#include "text_scene/tests/text_scene_file.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace carousel_test {

// The model files in load order; "m/cab_cab" is the variant string "xcab"'s.
inline const std::vector<std::string> model_files = {"m/a0", "m/a1", "m/a2", "m/up", "m/flat",    "m/b0",
                                                     "m/b1", "m/b2", "m/id8", "m/c", "m/cab_cab", "m/end"};
inline constexpr std::uint32_t variant_name_at = 0x80531000u;

// The frames of "wave": in the format of the asset writer's "hull" (8 x 4,
// 16 bits), frame j's bytes counting from 1 + 16 j; frame 0's are the
// writer's own texels of the image.
inline constexpr std::uint32_t wave_frame_count = 4, wave_frame_bytes = 8 * 4 * 2;
inline Bytes wave_frame(std::uint32_t j) {
    Bytes b(wave_frame_bytes);
    for (std::uint32_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(1 + 16 * j + i);
    return b;
}
inline std::vector<PictureChunk> wave_frames() {
    std::vector<PictureChunk> frames;
    for (std::uint32_t j = 0; j < wave_frame_count; ++j) frames.push_back({wave_frame(j), 8, 4, 0x0002, "w" + std::to_string(j), 0, true});
    return frames;
}

inline std::vector<system_test::FixtureFile> cartridge_files(const std::vector<text_scene_test::SceneObject>& objects,
                                                             const std::vector<text_scene_test::ScenePath>& paths = {}) {
    using namespace translated::records;
    using carousel_rule::picture_count;
    std::vector<PictureChunk> chunks;
    for (std::uint32_t n = 0; n < picture_count; ++n)
        chunks.push_back({Bytes(16 * 8 / 2, static_cast<std::uint8_t>(n)), 16, 8, 0x0004, "p" + std::to_string(n)});
    std::vector<system_test::FixtureFile> out{{"menu/carousel.pic", picture_file(chunks)},
                                              {"carousel.lvl", text_scene_test::scene_file(objects, paths)},
                                              {"m/env", texture_files_test::game_file("env.tex")},
                                              {"wave.frm", picture_file(wave_frames())}};
    for (const std::string& f : model_files) {
        const bool models = f == "m/c";
        Bytes textures = assets_test::fixture_file(models ? "abc.txf" : "empty.txf");
        if (models) {
            // The slots find an image by its own name.
            const std::uint32_t hull = assets_test::manifest()["abc"]["texture"]["images"][0]["name_at"];
            for (std::uint32_t c = 0; c < 5; ++c) textures.at(hull + c) = static_cast<std::uint8_t>("wave"[c]);
        }
        out.push_back({f + ".txf", textures});
        out.push_back({f + ".mdf", assets_test::fixture_file(models ? "abc.mdf" : "small.mdf")});
    }
    return out;
}

// The file names and formats, and the variant's string at variant_name_at.
inline void plant_cartridge_names(std::uint8_t* rdram, std::uint32_t variant, const std::string& variant_string) {
    using namespace translated::records;
    using K = CarouselData;
    using translated::testing::plant_name;
    plant_name(rdram, K::picture_file, "menu/carousel.pic");
    plant_name(rdram, K::texture_file, "m/env");
    for (std::uint32_t i = 0; i < 3; ++i) {
        plant_name(rdram, K::model_files_a[i], model_files[i]);
        plant_name(rdram, K::model_files_b[i], model_files[5 + i]);
    }
    plant_name(rdram, K::model_file_raised, "m/up");
    plant_name(rdram, K::model_file_plain, "m/flat");
    plant_name(rdram, K::model_file_id8, "m/id8");
    plant_name(rdram, K::model_file_c, "m/c");
    plant_name(rdram, K::variant_model_format, "m/%s_%s");
    plant_name(rdram, K::model_file_last, "m/end");
    plant_name(rdram, K::animated_texture_name, "wave");
    plant_name(rdram, K::animated_frames_name, "wave.frm");
    plant_name(rdram, K::layout_name, "carousel");
    plant_name(rdram, LevelData::file_name_format, "%s.lvl");
    mips::sb(rdram, mips::addr(game_frontend_active), 1);
    plant_name(rdram, K::animation_path_format, "%s_p");
    plant_name(rdram, K::variant_placement, "stage");
    plant_name(rdram, variant_name_at, variant_string);
    mips::sw(rdram, mips::addr(CarouselTables::variant_string(variant)), mips::sx32(variant_name_at));
}

// Camera path i's two floats, distinct from every position and point.
inline float whole_scene_path_length(int i) { return 10.0f + static_cast<float>(i); }
inline float whole_scene_path_other(int i) { return 0.25f * static_cast<float>(i + 1); }

// The whole scene's cartridge: the layout's three element places and the
// variant's, 8 intro and 9 close-up points, 6 camera paths with knots
// (path i's points run along x from its anchor (i, 0, 0)) and their two
// floats, the fonts of the
// text pages, the menu pictures and the speech file. Animated, the elements
// named "xcab" have the path "cab_p" too, of length 4 and the other float
// 0; its points lie at height 0.
inline std::vector<system_test::FixtureFile> whole_scene_files(bool animated = false) {
    using namespace text_scene_test;
    std::vector<SceneObject> objects = {{"cab", {1.0f, 2.0f, 3.0f}},
                                        {"cab*1", {-4.0f, 0.5f, 8.0f}},
                                        {"cab*2", {0.25f, -6.0f, 12.0f}},
                                        {"stage", {9.0f, 9.0f, 9.0f}}};
    for (int i = 0; i < 8; ++i) objects.push_back({"in" + std::to_string(i), {static_cast<float>(i), 1.0f, 2.0f}});
    for (int i = 0; i < 9; ++i) objects.push_back({"up" + std::to_string(i), {static_cast<float>(i), 3.0f, 4.0f}});
    std::vector<ScenePath> paths;
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        if (animated && i == 4) paths.push_back({"cab_p", {0.0f, 0.0f, 0.0f}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}}, {0, 1, 2, 3, 4}, 4.0f});
        paths.push_back({"cam" + std::to_string(i), {f, 0.0f, 0.0f}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {0, 1, 2, 3, 4},
                         whole_scene_path_length(i), whole_scene_path_other(i)});
    }
    std::vector<system_test::FixtureFile> files = cartridge_files(objects, paths);
    for (auto& f : translated::testing::font_files({0, 2, translated::records::carousel_rule::text_page_font}))
        files.push_back(std::move(f));
    for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
    files.push_back(speech_test::silent_speech_file());
    return files;
}

// Element 10 and 11 are the group "xcab*1", "xcab*2"; every other element
// is "xcab".
inline std::string whole_scene_element_name(std::uint32_t i) { return i == 10 ? "xcab*1" : i == 11 ? "xcab*2" : "xcab"; }

inline constexpr std::uint32_t whole_scene_strings = 0x805A0000u, whole_scene_speech_name = 0x805A9000u;
// Kind by code: code 6 alone of kind 5, in slot 2; code 7's kind has no sound.
inline constexpr std::uint32_t whole_scene_kinds[9] = {2, 0, 1, 2, 3, 4, 5, 7, 8};

// What the whole set-up reads of the game image besides the cartridge's
// names: the engine's constants, the speech's, the elements' names, the
// formats of the layout's entries, the progress word (the game started),
// the kinds, slot s holding code 8 - s, and 120 texts "t<n>".
inline void plant_whole_scene_data(std::uint8_t* rdram, std::uint32_t variant) {
    using namespace translated::records;
    using K = CarouselData;
    using T = CarouselTables;
    using translated::testing::plant_name;
    assets_test::plant_asset_game_data(rdram);
    texture_files_test::plant_texture_file_data(rdram);
    translated::testing::plant_trig_game_data(rdram);
    std::vector<translated::testing::GameDatum> data;
    translated::testing::add_floats(data, weight_coefficients, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, "Catmull-Rom weights");
    data.push_back(translated::testing::float_datum(SpeechData::open_level_divisor, 127.0f, "a volume byte over 127"));
    data.push_back(translated::testing::float_datum(SpeechData::open_master_level, 1.0f, "the master level kept"));
    translated::testing::plant(rdram, data);
    speech_test::plant_speech_game_data(rdram);
    speech_test::plant_speech_file_name(rdram, whole_scene_speech_name);
    plant_cartridge_names(rdram, variant, "xcab");
    for (std::uint32_t i = 0; i < 47; ++i) plant_name(rdram, carousel_element_list[i].name, whole_scene_element_name(i));
    plant_name(rdram, K::id8_hidden_model, "gap");
    plant_name(rdram, K::camera_path_format, "cam%d");
    plant_name(rdram, K::intro_point_format, "in%d");
    plant_name(rdram, K::close_up_point_format, "up%d");
    mips::sw(rdram, mips::addr(GameProgress::address + GameProgress::started), 1);
    for (std::uint32_t code = 0; code < 9; ++code) mips::sb(rdram, mips::addr(T::kind(code)), whole_scene_kinds[code]);
    for (std::uint32_t slot = 0; slot < 8; ++slot) mips::sb(rdram, mips::addr(T::slot_code(slot)), 8 - slot);
    std::vector<std::string> texts(120);
    for (std::uint32_t i = 0; i < texts.size(); ++i) texts[i] = "t" + std::to_string(i);
    entry_screen_test::plant_string_table(rdram, whole_scene_strings, texts);
}

// The overlay's scene constants, at rates that take each state in a
// few frames at any step the front end gives (1/120 to 4/120).
inline void plant_whole_scene_constants(std::uint8_t* rdram) {
    using namespace translated::records;
    using S = CarouselScene;
    using T = CarouselTables;
    using K = CarouselData;
    std::vector<translated::testing::GameDatum> d;
    const auto f = [&](std::uint32_t at, float v) { d.push_back(translated::testing::float_datum(at, v, "the scene's pace")); };
    const auto b = [&](std::uint32_t at, std::uint32_t v) { d.push_back({at, v, 1, "the slot's byte"}); };
    const std::pair<std::uint32_t, float> constants[] = {
        // The intro over in at most six frames.
        {K::intro_length, 0.05f}, {K::intro_end, 1.0f},
        // Travel at 150 a second, arriving within 6 of the rest.
        {K::eye_arrive_below, 6.0f}, {K::eye_arrive_above, 6.0f},
        {K::target_arrive_below, 6.0f}, {K::target_arrive_above, 6.0f},
        {K::loop_length, 80.0f}, {K::eye_wrap_add, 80.0f}, {K::hold_limit, 5.0f},
        // The close-up: an animation of 4 at 100 a second, then the
        // presentation and the final approach.
        {K::fade_decay, 0.5f}, {K::fade_decay_length, 0.05f}, {K::close_up_length, 0.05f},
        {K::close_up_end, 1.0f}, {K::lowered_height, 2.0f}, {K::sound_parameter_rate, 100.0f},
        {K::sound_parameter_base, 256.0f}, {K::animate_below, 1e6f}, {K::animation_rate, 100.0f},
        {K::ease_limit, 1.0f}, {K::animation_done, 1.0f}, {K::turn_low, -1.0f}, {K::turn_up, 6.0f},
        {K::turn_high, 1.0f}, {K::turn_down, 6.0f}, {K::presentation_end, 1.0f}, {K::approach_length, 0.05f},
        {K::approach_end, 1.0f}, {K::approach_leave, 0.5f}, {K::amplitude_limit, 2.0f},
        {K::approach_emitter, 7.0f}, {K::approach_motion_scale, 1.0f}, {K::transition_done, 1.0f},
        {K::eye_progress_end, 1.0f}, {K::target_progress_end, 1.0f},
        {K::eye_progress_length, 0.05f}, {K::target_progress_length, 0.05f},
        // The camera's turn in radians; no sway.
        {K::yaw_scale_a, 1.0f}, {K::yaw_scale_b, 1.0f}, {K::yaw_scale_c, 1.0f}, {K::yaw_scale_d, 1.0f},
        {K::pitch_scale_a, 1.0f}, {K::pitch_scale_b, 1.0f}, {K::pitch_scale_c, 1.0f}, {K::pitch_scale_d, 1.0f},
        {K::full_turn, 6.2831853f}, {K::turn_wrap_above, 3.1415927f}, {K::turn_wrap_down, 6.2831853f},
        {K::turn_wrap_below, -3.1415927f}, {K::turn_wrap_up, 6.2831853f}, {K::roll_gain, 1.0f},
        {K::roll_scale, 1.0f}, {K::roll_divisor, 2.0f}, {K::sway_x_period, 1.0f}, {K::sway_z_period, 1.0f},
        {K::listener_range, 100.0f}, {K::listener_far, 1000.0f},
        // The elements' motion.
        {K::path_wrap, 1.0f}, {K::wobble_z_period, 1.0f}, {K::wobble_x_period, 1.0f}, {K::scroll_divisor, 1.0f},
        // The speech prompt never speaks.
        {K::speech_window_open, 1e9f}, {K::speech_window_close, 2e9f},
    };
    for (const auto& [at, v] : constants) f(at, v);
    f(PathData::ease_clamp, 1.0f);
    f(PathData::ease_knee, 0.5f);
    f(PathData::ease_end, 1.0f);
    f(PathData::blend_unit, 1.0f);
    for (const auto* c : {&K::eye_steering, &K::target_steering}) {
        f(c->other_way, 40.0f);
        f(c->loop, 80.0f);
        f(c->base_speed, 150.0f);
        f(c->top_speed, 150.0f);
        f(c->coarse_difference, 1e9f);
        f(c->fine_rate, 1.0f);
        f(c->stop_below, 6.0f);
        f(c->stop_above, 6.0f);
    }
    for (std::uint32_t s = 0; s < S::slot_count; ++s) {
        b(T::slot_id(s), s);
        // Each slot's quad on its code's element, of side 1.
        b(T::slot_quad_element(s), 8 - s);
        f(T::slot_quad_x(s), 1.0f);
        f(T::slot_quad_z(s), 1.0f);
        if (s < S::side_slot) f(T::eye_rest_at(s), 10.0f * static_cast<float>(s));
        f(T::target_rest_at(s), 10.0f * static_cast<float>(s) + 5.0f);
    }
    for (std::uint32_t code = S::first_code; code <= S::last_code; ++code) f(T::presentation_speeds + 4 * code, 30.0f);
    translated::testing::plant(rdram, d);
}

// The recorded calls of `name` whose first argument is a0.
inline std::vector<translated::testing::RecordedCall> calls_of(const std::vector<translated::testing::RecordedCall>& calls,
                                                               const std::string& name, std::uint32_t a0) {
    std::vector<translated::testing::RecordedCall> out;
    for (const auto& c : calls)
        if (c.name == name && c.a[0] == a0) out.push_back(c);
    return out;
}

}  // namespace carousel_test
