// The selection screen's set-up run whole on the game thread over a fixture
// cartridge: its fonts, the asset writer's models, a scene file naming
// them, the first entry's JPEG picture, the speech file; every callee the
// real one. What it leaves: the first entry and the state, the view and
// its four lights, the models placed from their scene entries, the speech
// opened, the picture built at once and its second layer, both in the
// screen's list, and the picture job at its priority.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entry_screen/tests/entry_screen_setup_fixture.h"

namespace {

using namespace translated::records;
using namespace entry_screen_test;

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
