#pragma once
// The selection screen's set-up on the game thread over a fixture cartridge:
// its fonts, the asset writer's models, a scene file naming them, the first
// entry's JPEG picture, the speech file and a string table, every callee the
// real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "aesk_testing/translated/jpeg_reference.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/speech_player_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "entry_screen/entry_screen.h"
#include "entry_screen/tests/entry_screen_texts.h"
#include "pictures/tests/pictures_opening_fixture.h"
#include "records/assets.h"
#include "records/entry_screen.h"
#include "records/game_job.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "records/speech.h"
#include "records/speech_queue.h"
#include "text_scene/tests/text_scene_file.h"

namespace entry_screen_test {

using namespace translated::records;
using X = EntryScreen;
using D = EntryScreenData;

// Out of the way of the other screens' planted names, for a fixture that
// runs several of them.
constexpr std::uint32_t strings_at = 0x805A0000u, speech_name = 0x805A9400u, cursor_key = 0x805A9500u;
constexpr const char* model_names[X::model_count] = {"xabc", "xcab", "xgap", "xabc"};
const std::vector<text_scene_test::SceneObject> scene_entries = {
    {"abc", {1.0f, 2.0f, 3.0f}}, {"cab", {-4.0f, 0.5f, 8.0f}}, {"gap", {0.25f, -6.0f, 12.0f}}};
// The screen's scene file, under a name of its own: the scrolling-text
// scene's is "scene".
constexpr const char* scene_file_name = "entries";

// Entry e's picture and its mask.
inline std::vector<system_test::FixtureFile> entry_picture_files(std::uint32_t e) {
    const std::string name = "pics/e" + std::to_string(e) + ".jpg";
    return {{name, picture_test::cjpeg(picture_test::pattern(64, 48, 3, 5), "-sample 2x2 -quality 90")},
            {name + ".mask", picture_test::cjpeg(picture_test::pattern(32, 24, 1, 3), "-grayscale -quality 95")}};
}

// The screen's files: its fonts, the menu pictures, the models, the scene
// file of `entries`, the first entry's picture with its mask and the
// speech file.
inline std::vector<system_test::FixtureFile> screen_files(const std::vector<text_scene_test::SceneObject>& entries) {
    std::vector<system_test::FixtureFile> files = translated::testing::font_files({0, 2, 6});
    for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
    files.push_back({"ships/abc.txf", assets_test::fixture_file("abc.txf")});
    files.push_back({"ships/abc.mdf", assets_test::fixture_file("abc.mdf")});
    files.push_back({std::string(scene_file_name) + ".lvl", text_scene_test::scene_file(entries)});
    for (auto& f : entry_picture_files(1)) files.push_back(std::move(f));
    files.push_back(speech_test::silent_speech_file());
    return files;
}

// What the set-up reads of the game image: the engine's and the speech's
// game data, the view's limits, the names of the scene, the models and
// the pictures, the speech file's and the cursor's, and 120 texts "t<n>".
inline void plant_screen_data(std::uint8_t* rdram, const std::vector<std::string>& models) {
    assets_test::plant_asset_game_data(rdram);
    translated::testing::plant_trig_game_data(rdram);
    speech_test::plant_speech_game_data(rdram);
    using translated::testing::float_datum;
    translated::testing::plant(rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                                       float_datum(SpeechData::open_level_divisor, 127.0f, "the level byte over 127"),
                                       float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level"),
                                       float_datum(D::field_of_view, 0.75f, "a value no other field holds"),
                                       float_datum(D::near_limit, 4.0f, "a value no other field holds"),
                                       float_datum(D::far_limit, 3000.0f, "a value no other field holds"),
                                       {game_frontend_active, 1, 1, "the front end running"},
                                       {X::result, 0, 4, "no answer yet"}});
    using translated::testing::plant_name;
    plant_name(rdram, D::scene_name, scene_file_name);
    plant_name(rdram, LevelData::file_name_format, "%s.lvl");
    plant_name(rdram, D::model_set_name, "ships/abc");
    for (std::uint32_t i = 0; i < X::model_count; ++i) plant_name(rdram, D::model_names[i], models[i]);
    plant_name(rdram, D::picture_name_format, "e%d.jpg");
    speech_test::plant_speech_file_name(rdram, speech_name);
    translated::testing::plant_cursor_template(rdram, cursor_key);
    std::vector<std::string> texts(120);
    for (std::uint32_t i = 0; i < texts.size(); ++i) texts[i] = "t" + std::to_string(i);
    entry_screen_test::plant_string_table(rdram, strings_at, texts);
}

class SetUpScreen : public translated::testing::FontArchiveOn<pictures_test::OpeningTest> {
protected:
    // The scene file's entries, and the screen's four model names.
    virtual std::vector<text_scene_test::SceneObject> scene() const { return scene_entries; }
    virtual std::vector<std::string> models() const { return {model_names, model_names + X::model_count}; }

    std::vector<system_test::FixtureFile> pictures() override { return screen_files(scene()); }

    void SetUp() override {
        OpeningTest::SetUp();
        plant_screen_data(rdram, models());
    }

    // On the game thread, the volume mounted: texture memory and slots,
    // the loaders' data and fonts, then the set-up for a controller (2 unless said) with
    // entries 1 and 3 asked for first of the selectable mask 0b1010 unless
    // said. The picture job is left as the set-up leaves it: it has not run yet.
    void set_up(std::uint32_t controller = 2, std::uint32_t first = 0x2, std::uint32_t mask = 0xA) {
        set_up_textures();
        plant_font_loading();
        call_v0(ovl1_func_8009FCE0, {controller, first, mask});
        job_ = read_u32(PictureGlobals::job_id);
        job_priority_ = job_ == 0 ? 0 : read_u8(job_record(job_) + GameJob::priority);
    }

    std::uint32_t job_ = 0, job_priority_ = 0;

public:
    std::uint32_t word(std::uint32_t a) const { return read_u32(a); }
    std::uint32_t half(std::uint32_t a) const { return read_u16(a); }
    std::uint32_t byte(std::uint32_t a) const { return read_u8(a); }
};

}  // namespace entry_screen_test
