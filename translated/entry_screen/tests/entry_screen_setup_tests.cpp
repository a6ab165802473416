// The selection screen's set-up run whole on the game thread over a fixture
// cartridge: its fonts, the asset writer's models, a scene file naming
// them, the first entry's JPEG picture, the speech file; every callee the
// real one. What it leaves: the first entry and the state, the view and
// its four lights, the models placed from their scene entries, the speech
// opened, the picture built at once and its second layer, both in the
// screen's list, and the picture job at its priority.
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

namespace {

using namespace translated::records;
using X = EntryScreen;
using D = EntryScreenData;

constexpr std::uint32_t strings_at = 0x805A0000u, speech_name = 0x805A8000u, cursor_key = 0x805A8100u;
constexpr const char* model_names[X::model_count] = {"xabc", "xcab", "xgap", "xabc"};
const std::vector<text_scene_test::SceneObject> scene_entries = {
    {"abc", {1.0f, 2.0f, 3.0f}}, {"cab", {-4.0f, 0.5f, 8.0f}}, {"gap", {0.25f, -6.0f, 12.0f}}};

class SetUpScreen : public translated::testing::FontArchiveOn<pictures_test::OpeningTest> {
protected:
    // The scene file's entries, and the screen's four model names.
    virtual std::vector<text_scene_test::SceneObject> scene() const { return scene_entries; }
    virtual std::vector<std::string> models() const { return {model_names, model_names + X::model_count}; }

    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({0, 2, 6});
        for (auto& f : translated::testing::menu_picture_files(false)) files.push_back(std::move(f));
        files.push_back({"ships/abc.txf", assets_test::fixture_file("abc.txf")});
        files.push_back({"ships/abc.mdf", assets_test::fixture_file("abc.mdf")});
        files.push_back({"scene.lvl", text_scene_test::scene_file(scene())});
        files.push_back({"pics/e1.jpg", picture_test::cjpeg(picture_test::pattern(64, 48, 3, 5), "-sample 2x2 -quality 90")});
        files.push_back({"pics/e1.jpg.mask", picture_test::cjpeg(picture_test::pattern(32, 24, 1, 3), "-grayscale -quality 95")});
        files.push_back(speech_test::silent_speech_file());
        return files;
    }

    void SetUp() override {
        OpeningTest::SetUp();
        assets_test::plant_asset_game_data(rdram);
        translated::testing::plant_trig_game_data(rdram);
        speech_test::plant_speech_game_data(rdram);
        using translated::testing::float_datum;
        translated::testing::plant(rdram, {float_datum(identity43_one, 1.0f, "the identity's one"),
                                           float_datum(SpeechData::open_level_divisor, 127.0f, "the level byte over 127"),
                                           float_datum(SpeechData::open_master_level, 1.0f, "the speech at its full level"),
                                           float_datum(D::field_of_view, 0.75f, "a value no other field holds"),
                                           float_datum(D::near_limit, 4.0f, "a value no other field holds"),
                                           float_datum(D::far_limit, 3000.0f, "a value no other field holds")});
        using translated::testing::plant_name;
        plant_name(rdram, D::scene_name, "scene");
        plant_name(rdram, LevelData::file_name_format, "%s.lvl");
        plant_name(rdram, D::model_set_name, "ships/abc");
        for (std::uint32_t i = 0; i < X::model_count; ++i) plant_name(rdram, D::model_names[i], models()[i]);
        plant_name(rdram, D::picture_name_format, "e%d.jpg");
        write_u8(game_frontend_active, 1);
        speech_test::plant_speech_file_name(rdram, speech_name);
        translated::testing::plant_cursor_template(rdram, cursor_key);
        std::vector<std::string> texts(120);
        for (std::uint32_t i = 0; i < texts.size(); ++i) texts[i] = "t" + std::to_string(i);
        entry_screen_test::plant_string_table(rdram, strings_at, texts);
        write_u32(X::result, 0);
    }

    // On the game thread, the volume mounted: texture memory and slots,
    // the loaders' data and fonts, then the set-up for controller 2 with
    // entries 1 and 3 asked for first of the selectable mask 0b1010. The
    // picture job is left as the set-up leaves it: it has not run yet.
    void set_up() {
        set_up_textures();
        plant_font_loading();
        call_v0(ovl1_func_8009FCE0, {2, 0x2, 0xA});
        job_ = read_u32(PictureGlobals::job_id);
        job_priority_ = job_ == 0 ? 0 : read_u8(job_record(job_) + GameJob::priority);
    }

    std::uint32_t job_ = 0, job_priority_ = 0;

public:
    std::uint32_t word(std::uint32_t a) const { return read_u32(a); }
    std::uint32_t half(std::uint32_t a) const { return read_u16(a); }
    std::uint32_t byte(std::uint32_t a) const { return read_u8(a); }
};

// The entry's list: value to {priority, shown}.
std::pair<int, int> in_list(const SetUpScreen& t, std::uint32_t list, std::uint32_t value);

TEST_F(SetUpScreen, TakesTheFirstAskedSelectableEntryAndFillsTheState) {
    run_with_files([&] { set_up(); });
    EXPECT_EQ(read_u32(X::selectable_mask), 0xAu);
    for (std::uint32_t at : {X::current_index, X::shown_index, X::previous_index}) EXPECT_EQ(read_u8(at), 1u) << at;
    EXPECT_EQ(read_u8(X::controller), 2u);
    EXPECT_EQ(read_u8(X::phase), X::phase_initial);
    EXPECT_EQ(read_u8(X::change_step), 0u);
    EXPECT_EQ(read_u32(X::result) & 0xFFFFFFu, X::result_running);
    EXPECT_EQ(read_u32(game_frame_counter), 0u);
}

TEST_F(SetUpScreen, FillsTheViewAndLinksItsFourLights) {
    run_with_files([&] { set_up(); });
    const std::uint32_t v = X::view;
    EXPECT_EQ(read_u32(v + view_record::aspect_numerator), 512u);
    EXPECT_EQ(read_u32(v + view_record::aspect_denominator), 340u);
    EXPECT_EQ(read_u32(v + view_record::centre_x), 256u);
    EXPECT_EQ(read_u32(v + view_record::centre_y), 170u);
    EXPECT_EQ(read_u32(v + view_record::lights), X::lights);
    EXPECT_EQ(read_float(v + view_record::field_of_view), 0.75f);
    EXPECT_EQ(read_float(v + view_record::near_limit), 4.0f);
    EXPECT_EQ(read_float(v + view_record::far_limit), 3000.0f);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(read_float(v + view_record::matrix + 4 * k), k % 4 == 0 && k < 12 ? 1.0f : 0.0f) << k;
    const std::uint32_t kinds[X::light_count] = {SceneLight::directional, SceneLight::ambient, SceneLight::point, SceneLight::point};
    for (std::uint32_t i = 0; i < X::light_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_u32(X::light(i) + SceneLight::next), i + 1 < X::light_count ? X::light(i + 1) : 0u);
        EXPECT_EQ(read_u32(X::light(i) + SceneLight::previous), i > 0 ? X::light(i - 1) : 0u);
        EXPECT_EQ(read_u8(X::light(i) + SceneLight::kind), kinds[i]);
    }
}

TEST_F(SetUpScreen, PlacesEachModelAtItsSceneEntry) {
    run_with_files([&] { set_up(); });
    using M = SceneModelEntry;
    for (std::uint32_t i = 0; i < X::model_count; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t m = X::models + M::size * i, instance = read_u32(m + M::instance);
        const std::string model = std::string(model_names[i]).substr(1);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_cstring(read_u32(instance + ModelInstance::model)), model);
        const std::uint32_t entry = read_u32(m + M::scene_entry);
        ASSERT_NE(entry, 0u);
        EXPECT_EQ(read_cstring(read_u32(entry + LevelRecord::name)), model);
        const auto& e = *std::find_if(scene_entries.begin(), scene_entries.end(), [&](const auto& o) { return o.name == model; });
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_float(m + M::position + 4 * c), e.position[c]) << c;
        EXPECT_EQ(read_u32(m + M::entry_data), entry + M::entry_data_offset);
    }
    EXPECT_NE(read_u32(X::models + M::instance), read_u32(X::models + 3 * M::size + M::instance)) << "one instance each";
}

TEST_F(SetUpScreen, OpensTheSpeechBuildsThePictureAtOnceAndStartsThePictureJob) {
    testing::internal::CaptureStdout();
    run_with_files([&] { set_up(); });
    const std::string said = testing::internal::GetCapturedStdout();
    // The fixture holds no icon files: each is left out with its line, and
    // nothing else is said.
    std::string rest = said;
    for (std::uint32_t i = 0; i < X::icon_count; ++i) {
        const std::string line = "[aesk] ovl1_func_800A274C: icon " + std::to_string(i) + ": no icon file, icon left out\n";
        const std::size_t at = rest.find(line);
        ASSERT_NE(at, std::string::npos) << said;
        rest.erase(at, line.size());
    }
    EXPECT_EQ(rest, "");
    EXPECT_EQ(read_u32(SpeechPlayer::clip_count), 1u) << "the speech file's directory";
    const std::uint32_t sprite = read_u32(X::picture_sprite), layer = X::second_layer_sprite;
    ASSERT_NE(read_u32(X::picture), 0u);
    ASSERT_NE(sprite, 0u);
    EXPECT_EQ(read_u32(sprite + PictureSprite::draw_flags) & 0x09000003u, 0x09000003u);
    // Built at once: every tile of the 64 x 48 picture a texture already.
    const std::vector<std::uint16_t> tiles = descriptor_ids(read_u32(X::picture));
    ASSERT_FALSE(tiles.empty());
    for (std::uint16_t id : tiles) EXPECT_NE(id, TextureSlot::none);
    EXPECT_EQ(read_u32(X::second_layer), layer);
    EXPECT_EQ(read_bytes(layer, PictureSprite::size), read_bytes(sprite, PictureSprite::size)) << "the copy carries the flags";
    const std::uint32_t list = read_u32(X::draw_list);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(read_u16(list + SortedElementList::capacity), X::draw_list_capacity);
    for (std::uint32_t s : {sprite, layer}) EXPECT_EQ(in_list(*this, list, s), std::make_pair(10, 1)) << s;
    EXPECT_NE(job_, 0u);
    EXPECT_EQ(job_priority_, 5u);
}

// A model the assets cannot make and one the scene names no entry for: each
// left out with its line, standing at the origin with no entry data; the
// others placed as before.
class SetUpWithoutAModelOrEntry : public SetUpScreen {
protected:
    std::vector<text_scene_test::SceneObject> scene() const override { return {scene_entries[0], scene_entries[1]}; }
    std::vector<std::string> models() const override { return {"xabc", "xcab", "xgap", "xzz"}; }
};

TEST_F(SetUpWithoutAModelOrEntry, LeavesThemOutWithOneLineEach) {
    testing::internal::CaptureStdout();
    run_with_files([&] { set_up(); });
    const std::string said = testing::internal::GetCapturedStdout();
    using M = SceneModelEntry;
    EXPECT_NE(said.find("[aesk] ovl1_func_8009FCE0: the scene holds no entry for model 2\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[aesk] ovl1_func_8009FCE0: no instance made for scene model 3\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[aesk] ovl1_func_8009FCE0: the scene holds no entry for model 3\n"), std::string::npos) << said;
    EXPECT_NE(read_u32(X::models + 2 * M::size + M::instance), 0u) << "model 2 is made, only its entry is missing";
    EXPECT_EQ(read_u32(X::models + 3 * M::size + M::instance), 0u);
    for (std::uint32_t i : {2u, 3u}) {
        const std::uint32_t m = X::models + M::size * i;
        EXPECT_EQ(read_u32(m + M::scene_entry), 0u) << i;
        for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(read_u32(m + M::position + 4 * c), 0u) << i;
        EXPECT_EQ(read_u32(m + M::entry_data), 0u) << i;
        EXPECT_EQ(read_u32(m + M::entry_word), 0u) << i;
    }
    EXPECT_NE(read_u32(X::models + M::scene_entry), 0u);
    EXPECT_NE(read_u32(X::picture_sprite), 0u) << "the set-up went on";
}

std::pair<int, int> in_list(const SetUpScreen& t, std::uint32_t list, std::uint32_t value) {
    const std::uint32_t entries = t.word(list + SortedElementList::entries);
    for (std::uint32_t k = 0; k < t.half(list + SortedElementList::count); ++k) {
        const std::uint32_t at = entries + SortedElementEntry::size * k;
        if (t.word(at + SortedElementEntry::value) == value)
            return {static_cast<int>(t.byte(at + SortedElementEntry::priority)), static_cast<int>(t.byte(at + SortedElementEntry::on))};
    }
    return {-1, -1};
}

}  // namespace
