// The scene's models and path objects set up on the game thread over the
// asset writer's models and a scene file read through the real level
// loader: the two fixed models' instances placed from their scene nodes,
// the level's assets loaded, and each path object's instance, phase,
// effect, path and origin from its named path entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/math_game_data.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "assets/tests/assets_fixture.h"
#include "level/level.h"
#include "mission_motion/tests/curve_constants.h"
#include "records/assets.h"
#include "records/collision.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/math_constants.h"
#include "records/math_records.h"
#include "records/text_scene.h"
#include "text_scene/tests/text_scene_file.h"
#include "text_scene/text_scene.h"

namespace {

using namespace translated::records;
using namespace text_scene_test;
using K = TextSceneData;
using M = SceneModelSlot;
using P = ScenePathObject;

constexpr std::uint32_t level = 1, names_at = 0x80576000u, file_name = 0x80577000u;
constexpr std::uint32_t pool = 0x80680000u;
constexpr float phase_step = 0.375f;
// One byte is below 128, one at it and one above, so a colour scaled down, kept and scaled up are
// each covered.
constexpr std::uint8_t tint[3] = {64, 128, 200};

// The fixed models' nodes (named from the slot names' second character)
// and the level's two paths, each four points at one place.
const std::vector<SceneObject> nodes = {{"abc", {4.0f, 5.0f, 6.0f}, {0, 0, 0}, {2.0f, 0.5f, 3.0f}},
                                        {"cab", {-1.0f, 7.5f, 2.25f}, {0, 0, 0}, {1.0f, 1.0f, 1.0f}}};
// p0 has four points and p1 three, so the point count read back from a path object also shows
// which entry it came from. The positions differ from the points, which keeps origin and path
// apart.
const std::vector<ScenePath> paths = {{"p0", {10.0f, 20.0f, 30.0f}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
                                      {"p1", {-8.0f, 0.5f, 12.0f}, {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}}}};

// Plants constants, names and level tables in rdram, then runs the set-up on the game thread over
// the loaded scene file. Tests call set_up inside run and read the results from rdram afterwards;
// calls_ keeps the part of the outcome that shows only as calls.
class SceneModels : public assets_test::AssetTest {
protected:
    // The scene file is added to the base's files, not put in their place, because set_up also
    // loads ships/abc from among them.
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        f.push_back({"scene.lvl", scene_file(nodes, paths)});
        return f;
    }

    void SetUp() override {
        AssetTest::SetUp();
        translated::testing::plant_trig_game_data(rdram);
        mission_motion_testing::plant_curve_constants(rdram);
        std::vector<translated::testing::GameDatum> d = {
            translated::testing::float_datum(K::tint_scale, 1.0f / 128, "a colour byte of 128 is the colour kept"),
            translated::testing::float_datum(K::phase_step, phase_step, "a step no other constant holds"),
            translated::testing::float_datum(identity43_one, 1.0f, "the identity's one"),
        };
        // Each set in apply_rotation_constants has its own addresses for the two values, so all
        // are planted; a set left out would leave its rotation without the degree conversion or
        // the diagonal's one.
        for (const auto& r : apply_rotation_constants) {
            d.push_back(translated::testing::float_datum(r.degrees_to_radians, static_cast<float>(M_PI / 180), "rotations take degrees"));
            d.push_back(translated::testing::float_datum(r.diagonal_one, 1.0f, "the rotation's one on its axis"));
        }
        translated::testing::plant(rdram, d);
        // The leading x has to be dropped to find anything: the scene file and the models know
        // these only as abc and cab.
        write_cstring(K::first_model, "xabc");
        write_cstring(K::second_model, "xcab");
        write_cstring(K::path_format, "p%d");
        sdk_test::plant_format_image(rdram);
        write_cstring(LevelData::file_name_format, "%s.lvl");
        write_u8(game_frontend_active, 1);
        write_u8(SceneLevelTables::path_count(level), 2);
        write_cstring(names_at, "gap");
        write_cstring(names_at + 0x10, "abc");
        write_cstring(names_at + 0x20, "ships/small");
        // Only path objects 0 and 1 get a model name, gap and abc, matching the path count of 2,
        // and only the first asset slot is filled. The zeros are empty slots; the single asset
        // load recorded later shows that the empty asset slots are passed over.
        for (std::uint32_t i = 0; i < 4; ++i) {
            write_u32(SceneLevelTables::model_name(level, i), i < 2 ? names_at + 0x10 * i : 0);
            write_u32(SceneLevelTables::asset_name(level, i), i == 0 ? names_at + 0x20 : 0);
        }
        for (std::uint32_t c = 0; c < 3; ++c) write_u8(SceneLevelTables::tint_colour + c, tint[c]);
        // A pattern that no test expects, so the zeros found in previous later can only have been
        // written by the set-up.
        for (std::uint32_t i = 0; i < 2; ++i)
            for (std::uint32_t c = 0; c < 12; c += 4) write_u32(P::at(i) + P::previous + c, 0xA5A5A5A5u);
    }

    // On the game thread: the models of "ships/abc" registered as the
    // front end's start has them, the scene file read, then the set-up.
    void set_up() {
        start();
        // The level's assets are loaded with their display lists made.
        translated::testing::thread_block_pool(rdram, &ctx, pool, 1024);
        // Loaded before the trace opens, so that calls_ holds the set-up's own asset load and
        // nothing from this one.
        load("ships/abc");
        write_cstring(file_name, "scene");
        write_u32(TextScene::file_block, call_v0(func_8003DB14, {file_name}));
        // A failure here returns from set_up alone: the test's lambda runs on, with calls_ still
        // empty.
        ASSERT_NE(read_u32(TextScene::file_block), 0u);
        // Tracing is on only around the set-up call, and the filter keeps the three functions
        // whose calls the tests index by position: the tint, the two flag calls, then the asset
        // load.
        translated::testing::CallRecorder recorder(rdram, ctx);
        recorder.trace(true);
        call_v0(ovl1_func_800AA570, {level});
        recorder.trace(false);
        calls_ = recorder.named({"func_800503A4", "func_80050DC0", "func_8004DCEC"});
    }

    // Kept in the fixture because the recorder ends with set_up, while the tests read the calls
    // once run has returned.
    std::vector<translated::testing::RecordedCall> calls_;

    // Returns the address of the named entry in the loaded file. It calls game code and reads
    // file_block, so use it inside run, after set_up.
    std::uint32_t node_named(const std::string& name) {
        write_cstring(text + 0x300, name);
        return call_v0(func_8003EF00, {read_u32(TextScene::file_block), text + 0x300});
    }
};

TEST_F(SceneModels, TheFixedModelsStandWhereTheirNodesPlaceThem) {
    std::vector<std::uint32_t> node(2);
    run([&] {
        set_up();
        node[0] = node_named("abc");
        node[1] = node_named("cab");
    });
    for (std::uint32_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const std::uint32_t slot = M::at(s), instance = read_u32(slot + M::instance);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_u32(instance + ModelInstance::model), record_of(s == 0 ? "abc" : "cab"));
        EXPECT_EQ(read_u32(slot + M::node), node[s]);
        const SceneObject& o = nodes[s];
        for (std::uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(read_float(slot + M::position + 4 * c), o.position[c]);
            EXPECT_EQ(read_float(slot + M::scale + 4 * c), o.scale[c]);
            EXPECT_EQ(read_float(slot + M::angles + 4 * c), 0.0f);
        }
        // Unturned: the scale on the diagonal (times the game's fitted
        // cosine of 0 twice), the place as the translation.
        const std::uint32_t m = instance + ModelInstance::matrix;
        // The rotation part goes through the fitted trigonometry and needs a tolerance; the
        // translation is compared exactly. For the first slot the diagonal is 2, 0.5, 3 and the
        // translation 4, 5, 6.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(read_float(m + mtx43::rotation(i, j)), i == j ? o.scale[i] : 0.0f, 1e-4f) << i << j;
            EXPECT_EQ(read_float(m + mtx43::translation(i)), o.position[i]) << i;
        }
    }
    EXPECT_NE(read_u32(M::at(0) + M::instance), read_u32(M::at(1) + M::instance));
}

TEST_F(SceneModels, TintsTheSecondModelFlagsBothAndLoadsTheAssetResident) {
    run([&] { set_up(); });
    const std::uint32_t first = read_u32(M::at(0) + M::instance), second = read_u32(M::at(1) + M::instance);
    const std::uint32_t root = read_u32(read_u32(second + ModelInstance::model) + ModelRecord::root);
    ASSERT_EQ(calls_.size(), 4u);
    // The tint: the second model's root meshes, each colour byte times K(B0).
    EXPECT_EQ(calls_[0].name, "func_800503A4");
    EXPECT_EQ(calls_[0].a[0], read_u32(root + ModelNode::meshes));
    // Expected are 0.5, 1 and 1.5625; the planted scale, 1/128, is a power of two, so the products
    // are exact.
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(calls_[0].at_a1[c], static_cast<float>(tint[c]) / 128.0f) << c;
    const translated::testing::RecordedCall flags[] = {{"func_80050DC0", {first, 0, 0x60000, 0}, {}},
                                                       {"func_80050DC0", {second, 0, 0x60000, 0}, {}}};
    EXPECT_EQ(calls_[1].name, flags[0].name);
    EXPECT_TRUE(std::equal(calls_[1].a, calls_[1].a + 4, flags[0].a));
    EXPECT_TRUE(std::equal(calls_[2].a, calls_[2].a + 4, flags[1].a));
    EXPECT_EQ(calls_[3].name, "func_8004DCEC");
    EXPECT_EQ(calls_[3].text_a0, "ships/small");
    EXPECT_EQ(calls_[3].a[1], 0u);
    EXPECT_EQ(calls_[3].a[2], 1u);
    EXPECT_EQ(calls_[3].a[3], 0x10000u);
}

TEST_F(SceneModels, TheLevelsAssetsAreLoaded) {
    run([&] { set_up(); });
    // set_up itself asks only for ships/abc, so this entry has to come from the asset name planted
    // in the level's table.
    EXPECT_NE(entry_of("one"), ModelRegistry::none) << "the model of \"ships/small\"";
}

TEST_F(SceneModels, EachPathObjectTakesItsModelPhaseEffectAndNamedPath) {
    std::vector<std::uint32_t> entry(2);
    run([&] {
        set_up();
        entry[0] = node_named("p0");
        entry[1] = node_named("p1");
    });
    const char* models[] = {"gap", "abc"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t r = P::at(i), instance = read_u32(r + P::instance);
        ASSERT_NE(instance, 0u);
        EXPECT_EQ(read_u32(instance + ModelInstance::model), record_of(models[i]));
        EXPECT_EQ(read_u32(instance + ModelInstance::lod_distances), SceneLevelTables::emitter_link);
        EXPECT_EQ(read_float(r + P::phase), static_cast<float>(i) * phase_step);
        EXPECT_NE(read_u32(r + P::effect), 0u);
        ASSERT_NE(entry[i], 0u);
        EXPECT_EQ(read_u32(r + P::path), paths[i].points.size());
        // The path holds the entry's own points address, not that of a copy, so the scene file's
        // block has to stay loaded while the object follows its path.
        EXPECT_EQ(read_u32(r + P::path + 4), read_u32(entry[i] + LevelPathRecord::points));
        for (std::uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(read_float(r + P::origin + 4 * c), paths[i].position[c]) << c;
            EXPECT_EQ(read_u32(r + P::previous + 4 * c), 0u) << c;
        }
    }
    EXPECT_NE(read_u32(P::at(0) + P::instance), read_u32(P::at(1) + P::instance));
}

}  // namespace
