// The sky task's creation with the asset writer's models: the dome asset's
// name by mission and cutscene, the height parameters, the billboards by
// mission with their offsets from the first light against GLM, mission 5's
// asset by the memory and the cutscene, the cloud layers of mission 10, the
// light direction's copy, and the writer's dome sorted into its sectors
// with its rims.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "aesk_testing/translated/engine_values.h"
#include "aesk_testing/translated/sky_values.h"
#include "assets/tests/assets_fixture.h"
#include "math/math.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/display_list.h"
#include "records/level_objects.h"
#include "records/model_mesh.h"
#include "records/math_constants.h"
#include "records/sky.h"
#include "sky/sky.h"
#include "sky/tests/sky_world.h"
#include "texture_files/tests/texture_files_fixture.h"

using namespace assets_test;

namespace {

using translated::testing::float_datum;

constexpr std::uint32_t task = 0x80700000, light = 0x80700100;
constexpr float base_height = 350.0f, parallax = 3.0f, K = translated::testing::sky_height_multiplier;
constexpr float light_direction_value[3] = {0.6f, -0.5f, 0.8f};
constexpr float distance0 = translated::testing::sky_distance0, distance1 = translated::testing::sky_distance1,
                fallback = translated::testing::sky_fallback;

struct Creation {
    std::uint32_t index;
    bool cutscene, variant;
    char character;
};

// The game files' banks are in the cartridge too, for the clouds.
class SkyCreate : public texture_files_test::TextureFilesTest {
protected:
    char dome_character = '3';
    // The writer's dome "skydome" instead of "cab" of the pair "abc".
    bool writer_dome = false;

    std::vector<system_test::FixtureFile> extra_files() override {
        std::string dome = std::string("sky/d") + dome_character;
        return {{"ships/abc.txf", fixture_file("abc.txf")},        {"ships/abc.mdf", fixture_file("abc.mdf")},
                {"ships/small.txf", fixture_file("small.txf")},    {"ships/small.mdf", fixture_file("small.mdf")},
                {dome + ".txf", fixture_file(dome_pair() + ".txf")}, {dome + ".mdf", fixture_file(dome_pair() + ".mdf")}};
    }
    std::string dome_pair() const { return writer_dome ? "sky" : "abc";
    }

    void SetUp() override {
        TextureFilesTest::SetUp();
        sky_test::plant_sky_world(rdram);
        translated::testing::plant(rdram, translated::testing::sky_creation_values(writer_dome ? "skydome" : "cab"));
        translated::testing::plant(rdram, translated::testing::engine_constant_values());
        write_u32(terrain_first_light, light);
        for (int k = 0; k < 3; ++k) write_float(light + light_direction + 4 * k, light_direction_value[k]);
        write_u32(mission_number, 3);
        write_u8(game_mission_index, 3);
        // Every mission's descriptor: no features, the heights, no flags, colour or rise.
        for (std::uint32_t m = 0; m < 32; ++m) {
            for (std::uint32_t o = 0; o < MissionDescriptor::size; o += 4) write_u32(MissionDescriptor::at(m) + o, 0);
            write_float(MissionDescriptor::at(m) + MissionDescriptor::base_height, base_height);
            write_float(MissionDescriptor::at(m) + MissionDescriptor::parallax, parallax);
        }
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

    void expect_offset(std::uint32_t i, const glm::dvec3& want, double within = 1e-4) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(read_float(data() + SkyTaskData::billboard_offsets + 12 * i + 4 * k), want[k], within) << i << " " << k;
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

TEST_F(SkyCreate, MissionSixteenHasMissionZerosBillboards) {
    write_u32(mission_number, 16);
    create();
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), 2u);
    expect_offset(0, offset(distance0, 0, 0, 0));
    expect_offset(1, offset(distance0, -10, 0, 15));
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales + 4), 2.5f);
}

TEST_F(SkyCreate, MissionOneHasOneAndLaterMissionsNone) {
    write_u32(mission_number, 1);
    create();
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), 1u);
    expect_offset(0, offset(distance1, 5, 0, 30));
    EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales), 3.5f);
}

struct MissionFive {
    bool expansion, cutscene, large;
};

class MissionFiveAsset : public SkyCreate, public ::testing::WithParamInterface<MissionFive> {
protected:
    void SetUp() override {
        writer_dome = true;
        SkyCreate::SetUp();
    }
};

// The large asset holds the billboard's model "cab"; the other one ("one")
// does not, so its billboard is left out. The dome is the writer's, so that
// no "cab" comes with it.
TEST_P(MissionFiveAsset, TakesTheLargeAssetWithTheMemoryOrInACutscene) {
    const MissionFive& c = GetParam();
    translated::testing::plant_name(rdram, SkyData::asset_mission5, "ships/small");
    write_u32(mission_number, 5);
    std::uint32_t large = 0, small = 0;
    run([&] {
        start();
        write_u8(expanded_memory_flag, c.expansion);
        write_u8(game_cutscene_active, c.cutscene);
        call_v0(func_80053510, {task, 1, 0});
        large = name_call(func_8004E608, "abc");
        small = name_call(func_8004E608, "one");
    });
    ASSERT_NE(data(), 0u);
    EXPECT_EQ(large, c.large ? 1u : 0u);
    EXPECT_EQ(small, c.large ? 0u : 1u);
    ASSERT_EQ(read_u32(data() + SkyTaskData::billboard_count), c.large ? 1u : 0u);
    if (c.large) {
        // A turn of 13 degrees goes through the game's single-precision sine
        // and cosine, good to a few parts in a million of the offset's 18.
        expect_offset(0, offset(5.0, 0, 13, 0), 2e-4);
        EXPECT_EQ(read_float(data() + SkyTaskData::billboard_scales), 5.0f) << "the distance is the scale";
    }
    EXPECT_EQ(read_u32(data() + SkyTaskData::clouds), 0u);
}

INSTANTIATE_TEST_SUITE_P(Memory, MissionFiveAsset,
                         ::testing::Values(MissionFive{false, false, false}, MissionFive{true, false, true},
                                           MissionFive{false, true, true}, MissionFive{true, true, true}));

TEST_F(SkyCreate, MissionTenBuildsTheCloudLayersAndNoBillboards) {
    translated::testing::plant_name(rdram, SkyData::cloud_bank_name, "tex/bank7.tex");
    write_u32(mission_number, 10);
    create();
    EXPECT_EQ(read_u32(data() + SkyTaskData::billboard_count), 0u);
    const std::uint32_t block = read_u32(data() + SkyTaskData::clouds);
    ASSERT_NE(block, 0u);
    for (std::uint32_t l = 0; l < SkyCloudBlock::layer_count; ++l) {
        const std::uint32_t y = block + SkyCloudBlock::layer(l);
        EXPECT_EQ(read_float(y + SkyCloudLayer::height), sky_test::CloudValues::layer_height(l)) << l;
        EXPECT_EQ(read_bytes(y + SkyCloudLayer::grid, 16), std::vector<std::uint8_t>(16, 0xFF)) << l;
    }
    EXPECT_EQ(read_u8(block + SkyCloudBlock::last_tile), 49u);
}

TEST_F(SkyCreate, OtherMissionsHaveNoCloudLayers) {
    translated::testing::plant_name(rdram, SkyData::cloud_bank_name, "tex/bank7.tex");
    write_u32(mission_number, 9);
    create();
    EXPECT_EQ(read_u32(data() + SkyTaskData::clouds), 0u);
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

// The sky's own meshes keep the lists their drawing built; the end hands
// each that holds lists to the deferred release, the cloud shapes of
// mission 10 with them, before the task system frees the blocks they lie
// in. A mesh without lists is not queued.
TEST_F(SkyCreate, EndHandsTheListsOfTheSkysOwnMeshesToTheDeferredRelease) {
    translated::testing::plant_name(rdram, SkyData::cloud_bank_name, "tex/bank7.tex");
    write_u32(mission_number, 10);
    struct Kept {
        std::uint32_t mesh, head;
    };
    std::vector<Kept> kept;
    std::uint32_t queued = 0;
    std::vector<std::uint32_t> heads, flags;
    run([&] {
        start();
        call_v0(func_80053510, {task, 1, 0});
        const std::uint32_t d = data(), clouds = read_u32(d + SkyTaskData::clouds);
        ASSERT_NE(clouds, 0u);
        kept = {{d + SkyTaskData::mesh(0), 0x80710000u}, {d + SkyTaskData::rim_mesh(7), 0x80710108u},
                {clouds + SkyCloudBlock::shape(13), 0x80710210u}};
        for (const Kept& k : kept) {
            write_u32(k.mesh + ModelMesh::flags, read_u32(k.mesh + ModelMesh::flags) | ModelMesh::kept_lists);
            write_u32(k.mesh + ModelMesh::command_head, k.head);
        }
        write_u16(DeferredRelease::count, 0);
        EXPECT_EQ(call_v0(func_80053510, {task, 2, 0}), 1u);
        queued = read_u16(DeferredRelease::count);
        for (std::uint32_t r = 0; r < queued && r < DeferredRelease::capacity; ++r) heads.push_back(read_u32(DeferredRelease::at(r)));
        for (const Kept& k : kept) flags.push_back(read_u32(k.mesh + ModelMesh::flags) & ModelMesh::kept_lists);
    });
    EXPECT_EQ(queued, kept.size());
    EXPECT_EQ(heads, (std::vector<std::uint32_t>{0x80710000u, 0x80710108u, 0x80710210u})) << "in the meshes' order";
    EXPECT_EQ(flags, std::vector<std::uint32_t>(kept.size(), 0u)) << "no mesh still claims its lists";
}

// The writer's dome: every polygon once, each sector's run holding the
// polygons of its heading, and the first 30 top quads' rims.
class WriterDome : public SkyCreate {
protected:
    void SetUp() override {
        writer_dome = true;
        SkyCreate::SetUp();
    }
    const Json& dome() { return manifest()["sky"]; }
    // The polygon of the writer's list with these flags and indices.
    int polygon_of(std::uint32_t at) {
        const std::uint32_t layout = read_u32(at + MeshPrimitive::layout);
        const std::uint32_t flags = read_u32(at + MeshPrimitive::flags);
        const std::uint32_t n = (flags & MeshPrimitive::quad) ? 4 : 3;
        std::vector<std::uint32_t> indices;
        for (std::uint32_t t = 0; t < n; ++t) indices.push_back(read_u16(at + MeshPrimitive::index_list(layout) + 2 * t));
        const Json& polygons = dome()["model"]["polygons"];
        for (std::size_t k = 0; k < polygons.size(); ++k) {
            if (polygons[k]["flags"] == flags && polygons[k]["indices"].get<std::vector<std::uint32_t>>() == indices) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }
    // Sector by the landed angle routine over the integer midpoint.
    std::uint32_t sector_by_heading(std::size_t k) {
        const Json& v = dome()["vertices"];
        const auto idx = dome()["model"]["polygons"][k]["indices"];
        const auto at = [&](int i, int c) { return v[idx[i].get<int>()][c].get<std::int32_t>(); };
        const auto mid = [&](int c) { return static_cast<std::int16_t>(at(0, c) + (at(1, c) + at(2, c) - 2 * at(0, c)) / 2); };
        mips::set_fpr_s(&ctx, 12, static_cast<float>(mid(0)));
        mips::set_fpr_s(&ctx, 14, static_cast<float>(mid(2)));
        call(func_80016E8C);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(mips::fpr_s(&ctx, 0) / 0.78539816f))) & 7;
    }
};

TEST_F(WriterDome, SortsEveryPolygonIntoItsSectorAndRimsTheFirstThirtyTopQuads) {
    create();
    const Json& polygons = dome()["model"]["polygons"];
    const std::vector<std::uint32_t> sectors = dome()["sectors"];
    std::vector<int> seen(polygons.size(), 0);
    std::vector<std::vector<std::size_t>> rims(8);
    std::size_t qualifying = 0;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        ASSERT_EQ(sector_by_heading(k), sectors[k]) << "polygon " << k;
        if ((polygons[k]["flags"].get<std::uint32_t>() & MeshPrimitive::quad) == 0) continue;
        bool top = false;
        for (const Json& i : polygons[k]["indices"]) top |= dome()["vertices"][i.get<int>()][1].get<int>() == 1000;
        if (top && qualifying++ < SkyTaskData::rim_limit) rims[sectors[k]].push_back(k);
    }
    ASSERT_GT(qualifying, SkyTaskData::rim_limit);
    std::uint32_t at = read_u32(data() + SkyTaskData::block(0) + PrimitiveGroup::first);
    std::uint32_t rim_total = 0;
    for (std::uint32_t s = 0; s < 8; ++s) {
        const std::uint32_t q = data() + SkyTaskData::block(s);
        EXPECT_EQ(read_u32(q + PrimitiveGroup::first), at) << s;
        const std::uint32_t count = read_u32(q + PrimitiveGroup::count);
        EXPECT_GT(count, 0u) << "every sector holds polygons: " << s;
        for (std::uint32_t j = 0; j < count; ++j) {
            const int k = polygon_of(at);
            ASSERT_GE(k, 0) << "sector " << s << " entry " << j;
            ++seen[k];
            EXPECT_EQ(sectors[k], s) << "polygon " << k;
            at += 4 * MeshPrimitive::words(read_u32(at + MeshPrimitive::layout));
        }
        const std::uint32_t rim_count = read_u32(data() + SkyTaskData::block(8 + s) + PrimitiveGroup::count);
        EXPECT_EQ(rim_count, rims[s].size()) << s;
        // The rim quads join each top quad's first top vertex and the one after it.
        const std::uint32_t quads = read_u32(data() + SkyTaskData::rim_mesh(s) + ModelMesh::vertices);
        for (std::uint32_t j = 0; j < rim_count && j < rims[s].size(); ++j) {
            const auto idx = polygons[rims[s][j]]["indices"];
            std::size_t m = 0;
            while (dome()["vertices"][idx[m].get<int>()][1].get<int>() != 1000) ++m;
            const Json& p0 = dome()["vertices"][idx[m].get<int>()];
            const Json& p1 = dome()["vertices"][idx[(m + 1) % 4].get<int>()];
            const std::uint32_t u = quads + SkyRimQuad::size * j;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 0)), p0[0].get<int>()) << s << " " << j;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 4)), p0[2].get<int>()) << s << " " << j;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 8)), p1[0].get<int>()) << s << " " << j;
            EXPECT_EQ(static_cast<std::int16_t>(read_u16(u + 12)), p1[2].get<int>()) << s << " " << j;
        }
        rim_total += rim_count;
    }
    EXPECT_EQ(rim_total, SkyTaskData::rim_limit);
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], 1) << "polygon " << k;
    EXPECT_EQ(read_float(data() + SkyTaskData::rim_height), 1000.0f);
}

}  // namespace
