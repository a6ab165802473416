// The award model's load over the asset writer's model "award", whose parts
// are named "0".."2" as the part format names them, with the emblem over
// the writer's "abc": one instance kept, each numbered part's own mesh
// kept in its slot with its flag 0x8 cleared and every polygon given the
// shading texture, then the emblem loaded with its part prepared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/mesh_materials.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/assets_shine.h"
#include "assets/tests/assets_fixture.h"
#include "frontend/mission_outcome.h"
#include "main_menu/main_menu.h"
#include "records/assets.h"
#include "records/main_menu.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"

namespace {

using namespace translated::records;
using A = AwardModel;
using E = EmblemModel;

constexpr std::uint32_t shading = 0x5A3C;
constexpr std::uint32_t untouched = 0xDEADBEEFu;

class AwardLoad : public assets_test::AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        return {{"ships/abc.txf", assets_test::fixture_file("abc.txf")},
                {"ships/abc.mdf", assets_test::fixture_file("abc.mdf")},
                {"ships/award.txf", assets_test::fixture_file("award.txf")},
                {"ships/award.mdf", assets_test::fixture_file("award.mdf")},
                {"ships/parts.txf", assets_test::fixture_file("parts.txf")},
                {"ships/parts.mdf", assets_test::fixture_file("parts.mdf")}};
    }
    void SetUp() override {
        AssetTest::SetUp();
        using translated::testing::plant_name;
        sdk_test::plant_format_image(rdram);
        plant_name(rdram, A::asset, "ships/award");
        plant_name(rdram, A::model, "award");
        plant_name(rdram, A::part_name_format, "%d");
        plant_name(rdram, E::asset, "ships/abc");
        plant_name(rdram, E::model, "abc");
        plant_name(rdram, E::part_name, "hull");
        write_u16(A::material, shading);
        write_u32(A::instance, untouched);
        for (std::uint32_t i = 0; i < A::parts; ++i) write_u32(A::mesh(i), untouched);
        write_u32(E::part, untouched);
    }
    // The mesh of the instance's part named `name`, found apart from the load.
    std::uint32_t part_mesh(std::uint32_t instance, const std::string& name) {
        write_cstring(text + 0x180, name);
        const std::uint32_t part = call_v0(func_80050C98, {instance, text + 0x180, 0});
        EXPECT_NE(part, 0u) << name;
        return part == 0 ? 0 : read_u32(read_u32(part + ModelNode::meshes) + ModelMesh::shared);
    }
    std::vector<std::uint32_t> materials(std::uint32_t mesh) { return translated::testing::mesh_materials(rdram, mesh); }
};

TEST_F(AwardLoad, KeepsEachNumberedPartsOwnMeshWithTheShadingTexture) {
    run([&] {
        start();
        call_v0(ovl1_func_800B6D0C, {});
        const std::uint32_t instance = read_u32(A::instance);
        ASSERT_NE(instance, 0u);
        ASSERT_NE(instance, untouched);
        std::vector<std::uint32_t> seen;
        for (std::uint32_t i = 0; i < A::parts; ++i) {
            const std::uint32_t mesh = part_mesh(instance, std::to_string(i));
            EXPECT_EQ(read_u32(A::mesh(i)), mesh) << "part " << i;
            EXPECT_EQ(read_u32(mesh + ModelMesh::flags) & A::keep_lists, 0u) << "part " << i;
            const std::vector<std::uint32_t> m = materials(mesh);
            EXPECT_EQ(m.size(), 3u) << "part " << i;
            for (std::uint32_t v : m) EXPECT_EQ(v, shading) << "part " << i;
            seen.push_back(mesh);
        }
        EXPECT_NE(seen[0], seen[1]);
        EXPECT_NE(seen[1], seen[2]);
        // The emblem comes after, one instance with its part prepared.
        EXPECT_NE(read_u32(E::instance(0)), 0u);
        EXPECT_NE(read_u32(E::part), untouched);
        EXPECT_NE(read_u32(E::part), 0u);
    });
}

// The calls in their order: the model's file, its instance, the instance's
// flags, each part looked up by its number and its polygons given the
// texture, then the emblem, single and with its part.
TEST_F(AwardLoad, CallsInOrder) {
    run([&] {
        start();
        std::vector<translated::testing::RecordedCall> calls;
        {
            translated::testing::CallRecorder recorder(rdram, ctx);
            recorder.trace(true);
            call_v0(ovl1_func_800B6D0C, {});
            recorder.trace(false);
            calls = recorder.named({"func_8004DCEC", "func_8004E714", "func_80050DC0", "func_80050C98", "func_80050E04",
                                    "ovl1_func_800B01E8"});
        }
        const std::uint32_t instance = read_u32(A::instance);
        ASSERT_GE(calls.size(), 10u);
        EXPECT_EQ(calls[0].name, "func_8004DCEC");
        EXPECT_EQ(calls[0].a[0], A::asset);
        EXPECT_EQ(calls[1].name, "func_8004E714");
        EXPECT_EQ(calls[1].a[0], A::model);
        EXPECT_EQ(calls[2].name, "func_80050DC0");
        EXPECT_EQ(calls[2].a[0], instance);
        EXPECT_EQ(calls[2].a[1], 0u);
        EXPECT_EQ(calls[2].a[2], A::instance_flags);
        EXPECT_EQ(calls[2].a[3], 0u);
        for (std::uint32_t i = 0; i < A::parts; ++i) {
            const auto& lookup = calls[3 + 2 * i];
            const auto& texture = calls[4 + 2 * i];
            EXPECT_EQ(lookup.name, "func_80050C98");
            EXPECT_EQ(lookup.a[0], instance);
            EXPECT_EQ(lookup.text_a1, std::to_string(i));
            EXPECT_EQ(texture.name, "func_80050E04");
            EXPECT_EQ(texture.a[0], read_u32(A::mesh(i)));
            EXPECT_EQ(texture.a[1], A::every_material);
            EXPECT_EQ(texture.a[2], shading);
        }
        EXPECT_EQ(calls[9].name, "ovl1_func_800B01E8");
        EXPECT_EQ(calls[9].a[0], 0u);
        EXPECT_EQ(calls[9].a[1], 1u);
    });
}

// A model without the numbered part, or whose numbered part has no mesh
// (the writer's "parts": only its root has one), stops naming the routine
// before anything is kept of that part.
TEST_F(AwardLoad, AMissingPartStopsNamingIt) {
    // The fixture's host threads run already: the child starts afresh, not forked from them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    translated::testing::plant_name(rdram, A::part_name_format, "p%d");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                call_v0(ovl1_func_800B6D0C, {});
            });
        },
        "ovl1_func_800B6D0C: no part named \"p0\"");
}

TEST_F(AwardLoad, APartWithoutAMeshStopsAtItsEmptyMeshWord) {
    // The fixture's host threads run already: the child starts afresh, not forked from them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    translated::testing::plant_name(rdram, A::asset, "ships/parts");
    translated::testing::plant_name(rdram, A::model, "parts");
    EXPECT_DEATH(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                call_v0(ovl1_func_800B6D0C, {});
            });
        },
        "ovl1_func_800B6D0C: record outside RDRAM at 0x00000000");
}

}  // namespace
