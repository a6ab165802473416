// The sky task's creation with the asset writer's models: the dome asset's
// name by mission and cutscene, the height parameters, the billboards by
// mission with their offsets from the first light against GLM, and the
// light direction's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/math_constants.h"
#include "records/sky.h"
#include "sky/sky.h"
#include "sky/tests/sky_world.h"

using namespace assets_test;

namespace {

using translated::testing::float_datum;

constexpr std::uint32_t task = 0x80700000, light = 0x80700100;
constexpr float base_height = 350.0f, parallax = 3.0f, K = 8.0f;
constexpr float light_direction_value[3] = {0.6f, -0.5f, 0.8f};
constexpr float distance0 = 2.0f, distance1 = 4.0f, fallback = 0.25f;

struct Creation {
    std::uint32_t index;
    bool cutscene, variant;
    char character;
};

class SkyCreate : public AssetTest {
protected:
    char dome_character = '3';
    translated::testing::StandIns stand_ins;

    std::vector<system_test::FixtureFile> files() override {
        std::string dome = std::string("sky/d") + dome_character;
        return {{"ships/abc.txf", fixture_file("abc.txf")}, {"ships/abc.mdf", fixture_file("abc.mdf")},
                {dome + ".txf", fixture_file("abc.txf")}, {dome + ".mdf", fixture_file("abc.mdf")}};
    }

    void SetUp() override {
        AssetTest::SetUp();
        sky_test::plant_sky_world(rdram);
        std::vector<GameDatum> d = {
            float_datum(SkyData::height_multiplier, K, "the height parameters' scale"),
            float_datum(SkyData::variant_base_height, 1234.0f, "the cutscene variant's base height"),
            float_datum(SkyData::variant_parallax, 9.0f, "the cutscene variant's parallax"),
            float_datum(SkyData::rim_scale, 1.0f, "the rim extent's scale"),
            float_datum(SkyData::sort_sector_width, 0.78539816f, "eight sectors"),
            float_datum(SkyData::mesh_depth, 1.0f, "the sky meshes' depth until the first draw"),
            float_datum(SkyData::mission0_distance, distance0, "the billboards' height over their distance"),
            float_datum(SkyData::mission1_distance, distance1, "mission 1's billboard"),
            float_datum(SkyData::mission5_distance, 5.0f, "mission 5's billboard, also its scale"),
            float_datum(SkyData::mission0_a_fallback, fallback, "a light straight along z"),
            float_datum(SkyData::mission0_b_fallback, fallback, "a light straight along z"),
            float_datum(SkyData::mission1_fallback, fallback, "a light straight along z"),
            float_datum(SkyData::mission5_fallback, fallback, "a light straight along z"),
            float_datum(SkyData::mission0_a_scale, 1.5f, "the first billboard's scale"),
            float_datum(SkyData::mission0_b_scale, 2.5f, "the second billboard's scale"),
            float_datum(SkyData::mission1_scale, 3.5f, "mission 1's billboard's scale"),
        };
        for (const auto& c : apply_rotation_constants) {
            d.push_back(float_datum(c.degrees_to_radians, float(M_PI / 180), "rotations take degrees"));
            d.push_back(float_datum(c.diagonal_one, 1.0f, "the rotation axis's own one"));
        }
        translated::testing::plant(rdram, d);
        translated::testing::plant_name(rdram, SkyData::dome_name_format, "sky/d%c");
        translated::testing::plant_name(rdram, SkyData::dome_model_name, "cab");
        translated::testing::plant_name(rdram, SkyData::asset_mission0, "ships/abc");
        translated::testing::plant_name(rdram, SkyData::asset_mission1, "ships/abc");
        translated::testing::plant_name(rdram, SkyData::asset_mission5_large, "ships/abc");
        translated::testing::plant_name(rdram, SkyData::asset_mission5, "ships/abc");
        translated::testing::plant_name(rdram, SkyData::model_mission0_a, "cab");
        translated::testing::plant_name(rdram, SkyData::model_mission0_b, "abc");
        translated::testing::plant_name(rdram, SkyData::model_mission1, "cab");
        translated::testing::plant_name(rdram, SkyData::model_mission5, "cab");
        write_u32(terrain_first_light, light);
        for (int k = 0; k < 3; ++k) write_float(light + light_direction + 4 * k, light_direction_value[k]);
        write_u32(mission_number, 3);
        write_u8(game_mission_index, 3);
        using translated::section_main;
        stand_ins.add({"feature", mission_feature_routine, section_main, 0, {}, {0}, {}, {}});
        stand_ins.add({"base", mission_base_height_routine, section_main, 0, {}, {}, {base_height}, {}});
        stand_ins.add({"parallax", mission_parallax_routine, section_main, 0, {}, {}, {parallax}, {}});
        stand_ins.add({"sector flags", mission_sector_flags_routine, section_main, 0, {}, {0}, {}, {}});
        stand_ins.add({"rim flags", mission_rim_flags_routine, section_main, 0, {}, {0}, {}, {}});
        stand_ins.add({"colour", mission_colour_routine, section_main, 0, {}, {}, {}, {}});
        stand_ins.add({"rise", mission_rise_routine, section_main, 0, {}, {0}, {}, {}});
        stand_ins.bind();
    }

    std::uint32_t data() { return read_u32(task + GameTaskRecord::data); }

    void create() {
        run([&] {
            start();
            call_v0(func_80053510, {task, 1, 0});
        });
        ASSERT_NE(data(), 0u);
    }

    // The offset of a billboard: the direction from the light, scaled by
    // 18 and turned about x, then z, then y.
    glm::dvec3 offset(double distance, double ax, double az, double ay) {
        glm::dvec3 v{-light_direction_value[0], 0.0, -light_direction_value[2]};
        v.y = -std::hypot(v.x, v.z) / distance;
        v = glm::normalize(v);
        const auto r = [](double deg, glm::dvec3 axis) { return glm::dmat3(glm::rotate(glm::dmat4(1.0), glm::radians(deg), axis)); };
        return r(ay, {0, 1, 0}) * r(az, {0, 0, 1}) * r(ax, {1, 0, 0}) * (18.0 * v);
    }

    void expect_offset(std::uint32_t i, const glm::dvec3& want) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(read_float(data() + SkyTaskData::billboard_offsets + 12 * i + 4 * k), want[k], 1e-4) << i << " " << k;
        }
    }
};

class DomeName : public SkyCreate, public ::testing::WithParamInterface<Creation> {
protected:
    void SetUp() override {
        dome_character = GetParam().character;
        SkyCreate::SetUp();
    }
};

TEST_P(DomeName, LoadsTheDomeOfItsCharacter) {
    const Creation& c = GetParam();
    write_u8(game_mission_index, c.index);
    write_u8(game_cutscene_active, c.cutscene);
    write_u8(game_cutscene_variant, c.variant);
    write_u32(mission_number, 3);
    create();
    EXPECT_NE(read_u32(data() + SkyTaskData::dome), 0u);
    if (c.cutscene && c.variant) {
        EXPECT_EQ(read_float(data() + SkyTaskData::base_height), 1234.0f);
        EXPECT_EQ(read_float(data() + SkyTaskData::parallax), 9.0f);
    } else {
        EXPECT_EQ(read_float(data() + SkyTaskData::base_height), (base_height * K) / K);
        EXPECT_EQ(read_float(data() + SkyTaskData::parallax), (parallax * K) / K);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, DomeName,
                         ::testing::Values(Creation{16, false, false, '0'}, Creation{17, false, false, '5'},
                                           Creation{20, false, false, '1'}, Creation{9, false, false, '8'},
                                           Creation{12, false, false, 'c'}, Creation{3, false, false, '3'},
                                           Creation{19, true, false, '0'}, Creation{19, false, false, 'j'},
                                           Creation{4, true, true, '5'}));

TEST_F(SkyCreate, MissionZeroHasTwoBillboards) {
    write_u32(mission_number, 0);
    create();
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), 2u);
    EXPECT_NE(read_u32(data() + SkyTaskData::billboards), 0u);
    EXPECT_NE(read_u32(data() + SkyTaskData::billboards + 4), 0u);
    expect_offset(0, offset(distance0, 0, 0, 0));
    expect_offset(1, offset(distance0, -10, 0, 15));
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales), 1.5f);
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales + 4), 2.5f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(data() + SkyTaskData::light_direction + 4 * k), light_direction_value[k]);
}

TEST_F(SkyCreate, MissionOneHasOneAndLaterMissionsNone) {
    write_u32(mission_number, 1);
    create();
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), 1u);
    expect_offset(0, offset(distance1, 5, 0, 30));
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales), 3.5f);
}

TEST_F(SkyCreate, MissionsAboveSixteenHaveNone) {
    write_u32(mission_number, 17);
    create();
    EXPECT_EQ(read_u32(data() + SkyTaskData::billboard_count), 0u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read_float(data() + SkyTaskData::light_direction + 4 * k), light_direction_value[k]);
}

TEST_F(SkyCreate, ZeroLightXTakesTheFallback) {
    write_float(light + light_direction, 0.0f);
    write_u32(mission_number, 1);
    create();
    glm::dvec3 v{fallback, 0.0, -light_direction_value[2]};
    v.y = -std::hypot(v.x, v.z) / distance1;
    v = glm::normalize(v);
    const auto r = [](double deg, glm::dvec3 axis) { return glm::dmat3(glm::rotate(glm::dmat4(1.0), glm::radians(deg), axis)); };
    expect_offset(0, r(30, {0, 1, 0}) * r(0, {0, 0, 1}) * r(5, {1, 0, 0}) * (18.0 * v));
}

TEST_F(SkyCreate, MissingBillboardModelIsLeftOut) {
    translated::testing::plant_name(rdram, SkyData::model_mission0_a, "nothere");
    write_u32(mission_number, 0);
    create();
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), 1u);
    EXPECT_NE(read_u32(data() + SkyTaskData::billboards), 0u);
    // The one made is the second billboard, in the first slot.
    expect_offset(0, offset(distance0, -10, 0, 15));
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales), 2.5f);
}

TEST_F(SkyCreate, EndReleasesTheInstancesAndKeepsTheAssets) {
    write_u32(mission_number, 0);
    std::uint32_t made = 0, left = 0, registered = 0, before = 0;
    run([&] {
        start();
        before = read_u32(InstancePool::used_count);
        call_v0(func_80053510, {task, 1, 0});
        made = read_u32(InstancePool::used_count);
        EXPECT_EQ(call_v0(func_80053510, {task, 2, 0}), 1u);
        left = read_u32(InstancePool::used_count);
        registered = name_call(func_8004E608, "abc");
    });
    // The dome and the first billboard, both of the single-part "cab", take
    // pool blocks.
    EXPECT_EQ(made, before + 2);
    EXPECT_EQ(left, before);
    EXPECT_EQ(registered, 1u);
}

}  // namespace
