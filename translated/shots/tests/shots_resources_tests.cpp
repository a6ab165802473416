// The scene set-up of the shots on the asset writer's models and the game
// file writer's image, read from a fixture cartridge: each kind's model and
// its first mesh's flag, kinds the asset does not register as single-part
// models, the sprite, the colour table and the power table files, the sound
// slots and the rotor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "assets/tests/assets_fixture.h"
#include "records/camera.h"
#include "records/game_tasks.h"
#include "records/model_mesh.h"
#include "records/object_state_record.h"
#include "records/shots.h"
#include "shots/shots.h"
#include "sky/tests/sky_world.h"
#include "tasks/tasks.h"
#include "texture_files/tests/texture_files_fixture.h"

namespace {

using namespace translated::records;
using translated::testing::float_datum;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((i * 37 + seed) ^ (i >> 8));
    return out;
}

class ShotResources : public texture_files_test::TextureFilesTest {
protected:
    static constexpr std::uint32_t names_at = 0x80534000u;
    bool with_colours = true;
    std::vector<std::uint8_t> colours = pattern(1024, 5);
    const std::vector<std::uint8_t> powers = pattern(64, 11);

    std::vector<system_test::FixtureFile> extra_files() override {
        std::vector<system_test::FixtureFile> f = {{"sh/abc.txf", assets_test::fixture_file("abc.txf")},
                                                   {"sh/abc.mdf", assets_test::fixture_file("abc.mdf")},
                                                   {"sh/power", powers}};
        if (with_colours) f.push_back({"sh/colour", colours});
        return f;
    }
    void SetUp() override {
        TextureFilesTest::SetUp();
        stand_ins.add_in_place_of_landed({"effect_banks", effect_banks_routine, translated::section_main, 0, {}, {}, {}, {}},
                                         "the scene's set-up is tested for the order of its loads, the sprite tables on their own");
        stand_ins.bind();
        // The names fill their places in the image: 7, 11 and 11 characters at most.
        translated::testing::plant_name(rdram, ShotResourceData::asset_name, "sh/abc");
        translated::testing::plant_name(rdram, ShotResourceData::sprite_name, "tex/single.tex");
        translated::testing::plant_name(rdram, ShotResourceData::colour_table_name, "sh/colour");
        translated::testing::plant_name(rdram, ShotResourceData::power_table_name, "sh/power");
        translated::testing::plant(rdram, {float_datum(ShotResourceData::spare_float, 0.75f, "the scene's spare value")});
        // Kind 0 the single-part model, kind 1 a model of three parts, kind
        // 3 a name the asset does not hold, the others none.
        const char* kinds[15] = {"cab", "abc", nullptr, "zzz"};
        for (std::uint32_t k = 0; k < 15; ++k) {
            std::uint32_t name = 0;
            if (kinds[k] != nullptr) {
                name = names_at + 16 * k;
                write_cstring(name, kinds[k]);
            }
            write_u32(ShotConstants::kind_model_names + 4 * k, name);
            write_u32(ShotGlobals::kind_models + 4 * k, 0xDEAD0000u + k);
        }
        write_u8(ShotGlobals::check_rotor, 2);
        write_u8(ShotGlobals::sound_free_count, 0);
        write_u8(ProjectileGlobals::free_voice_count, 0);
    }
    void set_up_scene() {
        run([&] {
            start();
            call_v0(func_8005604C, {});
        });
    }
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& c : stand_ins.log()) n += c.name == name;
        return n;
    }
    translated::testing::StandIns stand_ins;
};

TEST_F(ShotResources, TheSceneSetUpLoadsEveryResource) {
    set_up_scene();
    const std::uint32_t cab = record_of("cab");
    ASSERT_NE(cab, 0u);
    EXPECT_EQ(read_u32(ShotGlobals::kind_models), cab);
    const std::uint32_t mesh = read_u32(read_u32(cab + ModelRecord::root) + ModelNode::meshes);
    ASSERT_NE(mesh, 0u);
    EXPECT_NE(read_u32(mesh + ModelMesh::flags) & ShotResourceData::drawn_mesh_flag, 0u);
    for (std::uint32_t k = 1; k < 15; ++k) EXPECT_EQ(read_u32(ShotGlobals::kind_models + 4 * k), 0u) << k;

    EXPECT_EQ(name_of(read_u16(ShotGlobals::sprite_texture)), "single_img");
    const std::uint32_t table = read_u32(ShotGlobals::light_colour_table);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(read_bytes(table, 1024), colours);
    const std::uint32_t power = read_u32(ShotGlobals::power_table);
    ASSERT_NE(power, 0u);
    EXPECT_EQ(read_bytes(power, powers.size()), powers);
    EXPECT_EQ(read_u8(ShotGlobals::sound_free_count), 4u);
    for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(read_u8(ShotGlobals::sound_free_stack + s), s);
    EXPECT_EQ(read_u8(ShotGlobals::check_rotor), 0u);
    EXPECT_EQ(read_float(ShotGlobals::spare_float), 0.75f);
    EXPECT_EQ(count("effect_banks"), 1u);
    EXPECT_EQ(read_u8(ProjectileGlobals::free_voice_count), 4u);
    for (std::uint32_t v = 0; v < 4; ++v) EXPECT_EQ(read_u8(ProjectileGlobals::free_voice_stack + v), v);
}

// A colour table file the cartridge does not hold: one line, and a dark
// table rather than a read through a handle of none.
TEST_F(ShotResources, AMissingColourTableIsSaidAndLeftDark) {
    with_colours = false;
    TearDown();
    SetUp();
    testing::internal::CaptureStdout();
    set_up_scene();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8005604C: no colour table file \"sh/colour\"\n"), std::string::npos) << out;
    const std::uint32_t table = read_u32(ShotGlobals::light_colour_table);
    ASSERT_NE(table, 0u);
    EXPECT_EQ(read_bytes(table, 1024), std::vector<std::uint8_t>(1024, 0));
    EXPECT_NE(read_u32(ShotGlobals::power_table), 0u);
}

// A shot of a kind with a model: its instance made in place with the
// owner's level-of-detail table, the launch offset of the model's reach
// times the length, and the root matrix the drawing builds from the frame
// and the three scales.
TEST_F(ShotResources, AShotOfAKindWithAModelIsLaunchedAheadByTheModelsReach) {
    constexpr std::uint32_t args = 0x80536000u, firing = 0x80536040u, context = 0x80536100u, view = 0x80536200u;
    const auto put = [&](std::uint32_t at, float x, float y, float z) {
        write_float(at, x), write_float(at + 4, y), write_float(at + 8, z);
    };
    std::uint32_t mine = 0, theirs = 0, player = 0;
    float reach = 0;
    run([&] {
        start();
        call_v0(func_8005604C, {});
        call_v0(func_80035930, {});
        call_v0(func_80037124, {});
        call_v0(func_80053E30, {});
        player = call_v0(func_800359C8, {0});
        write_u16(ObjectStateRecord::address + ObjectStateRecord::own_task, static_cast<std::uint16_t>(player));
        // The model's bound word: its reach from its origin, squared.
        write_float(record_of("cab") + ModelRecord::bounds, 6.25f);
        reach = 2.5f;
        translated::testing::plant(rdram, {float_datum(ShotConstants::launch_divisor, 8.0f, "an eighth of the velocity ahead")});
        put(firing + FiringFrame::position, 10, 20, 30);
        put(firing + FiringFrame::forward, 0, 0, 1);
        put(firing + FiringFrame::up, 0, 1, 0);
        put(args + SpawnArgs::scale, 1.0f, 2.0f, 3.0f);
        write_u32(args + SpawnArgs::frame, firing);
        write_float(args + SpawnArgs::speed, 16.0f);
        write_u32(args + SpawnArgs::type_code, 0);
        write_u16(args + SpawnArgs::light, 0);
        write_u16(args + SpawnArgs::owner, static_cast<std::uint16_t>(player));
        mine = call_v0(func_800373BC, {shot_handler, args, 2, 12});
        write_u16(args + SpawnArgs::owner, 0x0123);
        theirs = call_v0(func_800373BC, {shot_handler, args, 2, 12});
        sky_test::place_view(rdram, view);
        write_u32(context + ViewDrawContext::view, view);
        call_v0(func_80035CAC, {mine, task_msg_draw, context});
    });
    ASSERT_GT(reach, 0.0f);
    const auto data_of = [&](std::uint32_t h) {
        const std::uint32_t slot = read_u32(GameTaskGlobals::slot_table) + GameTaskSlot::size * h;
        return read_u32(read_u32(slot + GameTaskSlot::record) + GameTaskRecord::data);
    };
    const std::uint32_t D = data_of(mine);
    EXPECT_EQ(read_u32(D + ModelInstance::model), record_of("cab"));
    EXPECT_EQ(read_u32(D + ModelInstance::lod_distances), ShotConstants::player_lod_table);
    EXPECT_EQ(read_u32(data_of(theirs) + ModelInstance::lod_distances), ShotConstants::other_lod_table);
    EXPECT_FLOAT_EQ(read_float(D + ShotData::position + 8), 30.0f + reach * 3.0f + 16.0f / 8.0f);
    EXPECT_FLOAT_EQ(read_float(D + ShotData::position), 10.0f);
    // The root matrix: the frame's axes times the scales, its position last.
    EXPECT_FLOAT_EQ(read_float(D + ShotData::root_matrix + 36 + 8), read_float(D + ShotData::position + 8));
    EXPECT_FLOAT_EQ(read_float(D + ShotData::root_matrix + 36), 10.0f);
}

TEST_F(ShotResources, AShortColourTableIsDarkPastItsEnd) {
    colours = pattern(100, 9);
    TearDown();
    SetUp();
    set_up_scene();
    std::vector<std::uint8_t> want = colours;
    want.resize(1024, 0);
    EXPECT_EQ(read_bytes(read_u32(ShotGlobals::light_colour_table), 1024), want);
}

}  // namespace
