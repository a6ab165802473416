#pragma once
// What the level loading sequence's tests and benchmark share: for every
// mission number a level of its own in the fixture cartridge (the asset
// writer's terrain map, reference and model files, the game files'
// environment texture, the writer's level file `level_file`); each mission's level colour in its descriptor; the game
// data the sequence reads, planted; and the release as the missions overlay
// does it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/tests/level_fixture.h"
#include "records/game_job.h"
#include "records/level_objects.h"
#include "records/render_state.h"
#include "records/sky.h"
#include "records/terrain.h"
#include "records/texture_files.h"
#include "aesk_testing/translated/level_values.h"
#include "aesk_testing/translated/sdk_format_image.h"
#include "terrain/terrain.h"
#include "terrain/tests/terrain_files.h"

namespace level_sequence_test {

using namespace level_test;

using translated::testing::float_datum;

// The writer's level maps: side x side cells of one reduced descriptor
// whose inner point stands raised over a flat tile, which the edge fitting
// brings down to 0; the level's one texture reference, no animations.
inline const nlohmann::json& level_map(std::uint32_t side) {
    return terrain_test::terrain_manifest()["level_" + std::to_string(side)];
}
inline std::int32_t raised() { return level_map(2)["raised"].get<std::int32_t>(); }

inline Bytes game_file(const std::string& name) {
    std::ifstream in(std::string(AESK_GAME_FILES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline char digit(std::uint32_t mission) { return static_cast<char>(mission < 10 ? '0' + mission : 'a' + mission - 10); }

// The values the game image gives, each its own, as the game values hold
// them.
constexpr float near_fraction = translated::testing::level_near_fraction,
                mission2_near = translated::testing::level_mission2_near,
                level_setting = translated::testing::level_setting_value,
                altitude_upper = translated::testing::level_altitude_upper,
                distance_upper = translated::testing::level_distance_upper,
                distance_lower = translated::testing::level_distance_lower,
                mission12_upper = translated::testing::level_mission12_upper,
                altitude_lower = translated::testing::level_altitude_lower,
                mission12_lower = translated::testing::level_mission12_lower,
                range_setting = translated::testing::level_range_setting;
constexpr std::uint32_t tiles = 300;
// The link nodes each mission keeps for its objects without the extra memory.
constexpr std::uint32_t kept_nodes[18] = {300, 300, 300, 300, 400, 300, 300, 500, 300, 400, 300, 300, 300, 400, 600, 300, 300, 1000};

class LevelSequence : public LevelTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = LevelTest::files();
        f.push_back({"lv/tile.tt", terrain_test::terrain_file("pictures.tt")});
        const Bytes map = terrain_test::terrain_file("level_" + std::to_string(map_side) + ".trn");
        const Bytes references = terrain_test::terrain_file("level_textures.trf");
        for (std::uint32_t m = 0; m < 18; ++m) {
            const std::string base = std::string("lv/") + digit(m);
            f.push_back({base + ".trn", map});
            f.push_back({base + ".trf", references});
            f.push_back({base + ".txf", assets_test::fixture_file("abc.txf")});
            f.push_back({base + ".mdf", assets_test::fixture_file("abc.mdf")});
            f.push_back({base + ".env", game_file("env.tex")});
        }
        // Mission 18's level has its level file alone.
        for (std::uint32_t m = 0; m <= 18; ++m) f.push_back({std::string("lv/") + digit(m) + ".lvl", level_file_bytes(level_file)});
        return f;
    }

    void SetUp() override {
        LevelTest::SetUp();
        sdk_test::plant_format_image(rdram);
        translated::testing::plant(rdram, translated::testing::level_sequence_values());
        write_u8(expanded_memory_flag, 0);
        for (std::uint32_t i = 0; i < 18; ++i) {
            for (std::uint32_t b = 0; b < 3; ++b) write_u8(MissionDescriptor::at(i) + MissionDescriptor::level_colour + b, colour_byte(i, b));
            // The neighbours of the colour, which it must not take.
            write_u8(MissionDescriptor::at(i) + MissionDescriptor::level_colour - 1, 0xEE);
            write_u8(MissionDescriptor::at(i) + MissionDescriptor::level_colour + 3, 0xDD);
        }
    }

    // On the test's game thread: the assets and the task system with the
    // placed objects' list; the terrain map loader makes the link table.
    void start_world() {
        start();
        translated::testing::thread_block_pool(rdram, &ctx, display_list_pool, display_list_blocks);
        call(func_80035930);
        call(func_80037124);
        write_u16(ObjectListHeads::at(placed_object_list_index), call_v0(func_800359C8, {0}));
        write_u32(step_time, time_step_value);
    }

    void load(std::uint32_t mission, bool in_cutscene = false) {
        cutscene(in_cutscene);
        write_u32(mission_number, mission);
        write_u8(game_mission_index, mission);
        // What the steps overwrite, so that each shows it ran.
        write_u32(ObjectGrid::at(ObjectGrid::level), 0);
        write_u16(env_map_texture, unloaded_texture);
        write_u8(SurfaceGlobals::present, 1);
        write_float(TerrainView::near_fraction, 0.0f);
        write_float(TerrainView::distance_upper, 0.0f);
        call_v0(func_8003C758, {tiles});
    }

    // The release as the missions overlay does it, the model registry
    // emptied and set up again; then the next frame's submission, which
    // hands back the display lists the emptying queued.
    void release() {
        call_v0(func_8003CA98, {});
        call_v0(func_8003EE88, {});
        call_v0(func_80050A38, {});
        call_v0(func_800086E8, {});
        call_v0(func_8004DBE0, {});
    }

    // The map's raised point still as loaded.
    bool edge_untouched() const { return read_u32(TerrainFile::loaded) != 0 && inner_height() == raised(); }

    std::int32_t inner_height() const {
        const nlohmann::json& point = level_map(map_side)["raised_point"];
        const std::uint32_t d = read_u32(TerrainMap::at(TerrainMap::descriptors));
        return static_cast<std::int8_t>(read_u8(d + TerrainTileDescriptor::height(point[0].get<std::uint32_t>(), point[1].get<std::uint32_t>())));
    }

    // Nodes on the link table's free list.
    std::uint32_t free_link_nodes() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = read_u16(GridLinkTable::free_head); i != GridLinkNode::none && n <= 4096; ++n) {
            i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * i + GridLinkNode::next);
        }
        return n;
    }

    // The display-list pool the world threads.
    static constexpr std::uint32_t display_list_blocks = 256;
    static constexpr std::uint8_t colour_byte(std::uint32_t mission, std::uint32_t b) { return static_cast<std::uint8_t>(10 * mission + 41 + b); }
    static constexpr std::uint32_t unloaded_texture = 0x7777;
    std::uint32_t map_side = 2;
    // The writer's level file every mission loads, chosen before the set-up
    // puts it in the cartridge.
    std::string level_file = "empty";
};

}  // namespace level_sequence_test
