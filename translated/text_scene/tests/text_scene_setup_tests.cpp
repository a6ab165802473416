// The scene's view and assets set up on the game thread over a fixture
// cartridge: the text page's font loaded from its glyph file and the scene
// file read through the real level loader, which in the front end keeps
// the file with its names and builds nothing from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/font_archive.h"
#include "level/level.h"
#include "picture_decoder/tests/picture_decoder_fixture.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_records.h"
#include "records/menu_support.h"
#include "records/menu_text.h"
#include "records/text_scene.h"
#include "text_scene/tests/text_scene_file.h"
#include "text_scene/text_scene.h"

namespace {

using namespace translated::records;
using K = TextSceneData;
using text_scene_test::SceneObject;
using text_scene_test::scene_file;

constexpr float field_of_view = 0.625f, near_limit = 6.0f, far_limit = 2100.0f;
constexpr std::uint32_t name_text = 0x80575000u;
// All six coordinates differ and have exact float forms, so a swapped axis or object shows up
// under plain equality.
const std::vector<SceneObject> objects = {{"stage", {1.5f, -2.0f, 40.0f}}, {"ridge", {-3.25f, 8.0f, 0.5f}}};

// Supplies one font's files and the scene file, plants the constants the set-up reads, and runs it
// on the game thread. Each test calls set_up inside run_with_files and checks rdram afterwards.
class SceneAssets : public translated::testing::FontArchiveOn<picture_test::PictureTest> {
protected:
    std::vector<system_test::FixtureFile> pictures() override {
        std::vector<system_test::FixtureFile> files = translated::testing::font_files({TextScene::text_page});
        files.push_back({"scene.lvl", scene_file(objects)});
        return files;
    }

    void SetUp() override {
        PictureTest::SetUp();
        write_float(K::field_of_view, field_of_view);
        write_float(K::near_limit, near_limit);
        write_float(K::far_limit, far_limit);
        write_cstring(K::scene_file, "scene");
        // The set-up knows the file as scene; the format turns that into scene.lvl, the name the
        // fixture file is stored under.
        write_cstring(LevelData::file_name_format, "%s.lvl");
        write_u8(game_frontend_active, 1);
        // Non-zero beforehand, so the zeros the first test finds show that the set-up cleared
        // these fields.
        for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
            write_u32(TextScene::view + field, 0x80500000u);
    }

    // On the game thread: the loaders' data, then the set-up.
    void set_up() {
        // The font data has to be in place first, because the set-up loads the text page itself.
        plant_font_loading();
        call_v0(ovl1_func_800A95C8, {});
    }

    // Returns the entry's address, or 0 for a name the file does not hold. It reads file_block, so
    // call it after set_up and on the game thread.
    std::uint32_t named(const std::string& name) {
        write_cstring(name_text, name);
        return call_v0(func_8003EF00, {read_u32(TextScene::file_block), name_text});
    }
};

TEST_F(SceneAssets, FillsTheViewAndMakesTwoDrawListsOfEight) {
    run_with_files([&] { set_up(); });
    const std::uint32_t v = TextScene::view;
    EXPECT_EQ(read_u32(v + view_record::aspect_numerator), 640u);
    EXPECT_EQ(read_u32(v + view_record::aspect_denominator), 300u);
    // The centre is half of 640 by 300: 320 across and 150 down.
    EXPECT_EQ(read_u32(v + view_record::centre_x), 320u);
    EXPECT_EQ(read_u32(v + view_record::centre_y), 150u);
    for (std::uint32_t field : {view_record::lights, view_record::selector0_objects, view_record::selector1_objects})
        EXPECT_EQ(read_u32(v + field), 0u) << field;
    EXPECT_EQ(read_float(v + view_record::field_of_view), field_of_view);
    EXPECT_EQ(read_float(v + view_record::near_limit), near_limit);
    EXPECT_EQ(read_float(v + view_record::far_limit), far_limit);
    const std::uint32_t first = read_u32(TextScene::first_draw_list), second = read_u32(TextScene::second_draw_list);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    for (std::uint32_t list : {first, second}) {
        EXPECT_EQ(read_u16(list + SortedElementList::capacity), TextScene::draw_list_entries);
        // Both lists are still empty, although the text page already has the first one as its draw
        // list.
        EXPECT_EQ(read_u16(list + SortedElementList::count), 0u);
    }
}

TEST_F(SceneAssets, LoadsTheTextPageFromItsGlyphFileIntoTheFirstList) {
    run_with_files([&] { set_up(); });
    const std::uint32_t r = font_record(TextScene::text_page);
    EXPECT_EQ(read_u32(r + MenuFontRecord::draw_list), read_u32(TextScene::first_draw_list));
    EXPECT_EQ(read_u16(r + MenuFontRecord::element_count), 1u);
    EXPECT_EQ(read_u16(r + MenuFontRecord::capacity), 16u);
    // Every glyph of the file got its textures.
    for (std::uint32_t g = 0; g < translated::testing::font_codes.size(); ++g) {
        // Handles are two bytes each, so glyph 3 is at offset 6; both arrays are reached through
        // pointers in the font record.
        EXPECT_NE(read_u16(read_u32(r + MenuFontRecord::handles_a) + 2 * g), MenuFontRecord::no_handle) << g;
        EXPECT_NE(read_u16(read_u32(r + MenuFontRecord::handles_s) + 2 * g), MenuFontRecord::no_handle) << g;
    }
}

TEST_F(SceneAssets, KeepsTheSceneFileWithItsNamedObjectsAndBuildsNothing) {
    std::vector<std::uint32_t> found;
    // Starts as 1, so the 0 checked at the end must come from the lookup of cliff, a name not in
    // the file.
    std::uint32_t missing = 1;
    run_with_files([&] {
        // Cleared before the set-up, so a level registered as the current one would show as a
        // non-zero value at the end.
        write_u32(ObjectGrid::at(ObjectGrid::level), 0);
        set_up();
        for (const SceneObject& o : objects) found.push_back(named(o.name));
        missing = named("cliff");
    });
    const std::uint32_t file = read_u32(TextScene::file_block);
    ASSERT_NE(file, 0u);
    ASSERT_EQ(found.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i].name);
        ASSERT_NE(found[i], 0u);
        // An entry lies past the start of the block that the file was loaded into.
        EXPECT_GT(found[i], file);
        // The record holds a pointer to its name, so two reads are needed to reach the text.
        EXPECT_EQ(read_cstring(read_u32(found[i] + LevelRecord::name)), objects[i].name);
        EXPECT_EQ(read_float(found[i] + LevelObjectRecord::x), objects[i].position[0]);
        EXPECT_EQ(read_float(found[i] + LevelObjectRecord::y), objects[i].position[1]);
        EXPECT_EQ(read_float(found[i] + LevelObjectRecord::z), objects[i].position[2]);
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(read_u32(ObjectGrid::at(ObjectGrid::level)), 0u) << "the front end's file is not the current level";
}

}  // namespace
