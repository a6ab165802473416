#pragma once
// What the level tests share: the level files the project's asset writer
// made, with its manifest of every offset stored in them, in the fixture
// cartridge beside the asset fixture's model files as each level's own, all
// read through the file system; the task system running; the link table
// made; the spawner making real tasks, the kinds' handlers not written yet
// stood in for from their contracts beside the landed plain objects' one;
// recording stand-ins for the overlays'
// routines; and the game data planted.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/code_binder.h"
#include "kind20/tests/kind_assets_data.h"
#include "aesk_testing/translated/game_data.h"
#include "aesk_testing/translated/heap_probe.h"
#include "aesk_testing/translated/level_values.h"
#include "aesk_testing/translated/stand_in_contracts.h"
#include "aesk_testing/translated/stand_ins.h"
#include "assets/tests/assets_fixture.h"
#include "assets/tests/assets_frame_data.h"
#include "heap/heap.h"
#include "level/level.h"
#include "level_objects/tests/kind_handlers.h"
#include "records/addresses.h"
#include "records/camera.h"
#include "records/game_progress.h"
#include "records/game_tasks.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/object_state_record.h"
#include "tasks/tasks.h"

namespace level_test {

using namespace translated::records;
using translated::testing::GameDatum;
using translated::testing::StandInRegisters;
using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;
using translated::section_main;
using translated::section_overlay0;
using translated::section_overlay2;

inline Bytes level_file_bytes(const std::string& name) {
    std::ifstream in(std::string(AESK_LEVEL_FIXTURES) + "/" + name + ".lvl", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const Json& level_manifest() {
    static const Json m = [] {
        std::ifstream in(std::string(AESK_LEVEL_FIXTURES) + "/level_manifest.json");
        return Json::parse(in);
    }();
    return m;
}

inline Bytes from_hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The grid's scale, the sweep, the range and mission 10's figures as the
// game values hold them.
constexpr float cell = translated::testing::level_cell;
constexpr float sweep_radius = translated::testing::level_sweep_radius;
constexpr float range_cells = translated::testing::level_range_cells;
constexpr float mission10_height = translated::testing::level_mission10_height;
constexpr float mission10_scale = translated::testing::level_mission10_scale;
constexpr float mark_cells_per_unit = translated::testing::level_mark_cells_per_unit;

inline std::vector<GameDatum> level_game_data() { return translated::testing::level_file_values(); }

// The terrain map as its loader leaves it: a 2000-unit square of 32 x 32
// cells of 64 units, each cell its own descriptor.
struct TerrainPlan {
    static constexpr std::uint32_t tile_types = 0x80560000u;
    static constexpr std::uint32_t descriptors = 0x80562000u;
    static constexpr std::uint32_t width = 32, height = 32;
};

class LevelTest : public assets_test::AssetTest {
protected:
    static constexpr std::uint32_t link_nodes = 1000;
    static constexpr std::uint32_t base_name = 0x80558000u;
    static constexpr std::uint32_t name_text = 0x80558100u;
    static constexpr std::uint32_t cutscene_camera = 0x80558200u;
    static constexpr std::uint32_t kind_models = 0x80559000u;  // 16 bytes a kind
    static constexpr std::uint32_t step_time = 0x80558300u;
    static constexpr std::uint32_t time_step_value = 0x3F800000u;  // 1.0
    static constexpr std::uint32_t display_list_pool = 0x80700000u;

    // Every writer level N as "ships/N.lvl" with the asset fixture's model
    // files as its own, and the test's own level, if any, as "ships/abc.lvl".
    std::vector<system_test::FixtureFile> files() override {
        std::vector<system_test::FixtureFile> f = AssetTest::files();
        for (const auto& [name, manifest] : level_manifest().items()) {
            (void)manifest;
            f.push_back({"ships/" + name + ".lvl", level_file_bytes(name)});
            f.push_back({"ships/" + name + ".txf", assets_test::fixture_file("abc.txf")});
            f.push_back({"ships/" + name + ".mdf", assets_test::fixture_file("abc.mdf")});
        }
        if (std::optional<Bytes> own = own_level()) f.push_back({"ships/abc.lvl", std::move(*own)});
        return f;
    }
    // A level file of the test's own (damaged, say), loaded with load_own_level().
    virtual std::optional<Bytes> own_level() { return std::nullopt; }

    void SetUp() override {
        // The stand-ins' table first: installing it starts the runtime's
        // tables over.
        add_stand_ins();
        binder_ = std::make_unique<translated::testing::CodeBinder>(stand_ins.entries());
        binder_->install();
        binder_->bind_overlay(missions_overlay);
        AssetTest::SetUp();
        translated::testing::plant(rdram, level_game_data());
        translated::testing::plant(rdram, assets_test::frame_game_data());
        // The preloading of the level's kinds asks for one file the
        // cartridge lacks for every asset, so that it makes nothing: these
        // tests watch the loading of the level, not its assets.
        kind_assets_test::plant_empty_asset_loads(rdram, "none/none");
        plant_terrain(0.0f, 2000.0f, 0.0f, 2000.0f);
        for (std::uint32_t k = 0; k < 91; ++k) write_cstring(kind_models + 16 * k, "kind" + std::to_string(k));
    }

    void plant_terrain(float min_x, float max_x, float min_z, float max_z) {
        write_float(TerrainMap::at(TerrainMap::min_x), min_x);
        write_float(TerrainMap::at(TerrainMap::max_x), max_x);
        write_float(TerrainMap::at(TerrainMap::min_z), min_z);
        write_float(TerrainMap::at(TerrainMap::max_z), max_z);
        write_u32(TerrainMap::at(TerrainMap::tile_types), TerrainPlan::tile_types);
        write_u32(TerrainMap::at(TerrainMap::descriptors), TerrainPlan::descriptors);
        write_u16(TerrainMap::at(TerrainMap::width), TerrainPlan::width);
        write_u16(TerrainMap::at(TerrainMap::height), TerrainPlan::height);
        for (std::uint32_t c = 0; c < TerrainPlan::width * TerrainPlan::height; ++c) {
            write_u16(TerrainPlan::tile_types + 2 * c, c);
            write_u8(TerrainPlan::descriptors + TerrainTileDescriptor::size * c + TerrainTileDescriptor::flags, 0);
        }
    }

    // On the test's game thread: the assets, the task system with the
    // placed objects' list, and the link table.
    void start_level_world() {
        start();
        // A resident load builds its meshes' display lists.
        translated::testing::thread_block_pool(rdram, &ctx, display_list_pool, 256);
        call(func_80035930);
        call(func_80037124);
        write_u16(ObjectListHeads::at(placed_object_list_index), call_v0(func_800359C8, {0}));
        call_v0(func_800392C0, {link_nodes});
        write_u32(ObjectGrid::at(ObjectGrid::level), 0);
        write_u32(ObjectGrid::at(ObjectGrid::cells), 0);
        write_u32(PendingObjects::list, 0);
        write_u32(PendingObjects::count, 0);
        write_u32(step_time, time_step_value);
    }

    // Loads the writer's level `file` ("ships/<file>", whose models are the
    // level's own) and returns v0.
    std::uint32_t load_level(const std::string& file) {
        write_cstring(base_name, "ships/" + file);
        return call_v0(func_8003DB14, {base_name});
    }
    // The same for the test's own level, "ships/abc".
    std::uint32_t load_own_level() { return load_level("abc"); }

    std::uint32_t level() const { return read_u32(ObjectGrid::at(ObjectGrid::level)); }
    std::uint32_t record(std::uint32_t file, std::uint32_t section, std::uint32_t i) const {
        return read_u32(read_u32(file + LevelFile::section_table(section)) + 4 * i);
    }

    // The records filed in the grid, by cell.
    std::vector<std::vector<std::uint32_t>> filed() const {
        const std::uint32_t columns = read_u32(ObjectGrid::at(ObjectGrid::columns));
        const std::uint32_t rows = read_u32(ObjectGrid::at(ObjectGrid::rows));
        const std::uint32_t cells = read_u32(ObjectGrid::at(ObjectGrid::cells));
        const std::uint32_t nodes = read_u32(GridLinkTable::nodes);
        std::vector<std::vector<std::uint32_t>> out(columns * rows);
        for (std::uint32_t c = 0; c < columns * rows; ++c) {
            std::uint32_t previous = GridLinkNode::none;
            for (std::uint32_t n = read_u16(cells + 2 * c); n != GridLinkNode::none;) {
                const std::uint32_t node = nodes + GridLinkNode::size * n;
                EXPECT_EQ(read_u16(node + GridLinkNode::previous), previous) << "node " << n;
                EXPECT_EQ(read_u16(node + GridLinkNode::kind), GridLinkNode::kind_level_record);
                EXPECT_EQ(read_u16(node + GridLinkNode::cell), c);
                out[c].push_back(read_u32(node + GridLinkNode::payload));
                previous = n;
                n = read_u16(node + GridLinkNode::next);
                if (out[c].size() > link_nodes) {
                    ADD_FAILURE() << "cell " << c << " does not end";
                    break;
                }
            }
        }
        return out;
    }
    std::uint32_t free_nodes() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = read_u16(GridLinkTable::free_head); i != GridLinkNode::none && n <= link_nodes;
             i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * i + GridLinkNode::next)) {
            ++n;
        }
        return n;
    }

    std::vector<std::uint32_t> a0_of(const char* name) const {
        std::vector<std::uint32_t> out;
        for (const auto& c : stand_ins.log()) {
            if (c.name == name) out.push_back(c.a[0]);
        }
        return out;
    }
    std::size_t count(const char* name) const { return a0_of(name).size(); }
    // The records the spawner made tasks for, in turn: the record each
    // kind's handler was sent with its first message. Each record holds the
    // handle of that task, whose handler is its kind's, and the task's next
    // message is its one step.
    std::vector<std::uint32_t> spawned_records() const {
        std::vector<std::uint32_t> out;
        const auto& log = stand_ins.log();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const auto& c = log[i];
            if (c.a[1] != task_msg_create || !is_kind_handler(c.name)) continue;
            const std::uint32_t R = c.a[2], task = c.a[0];
            out.push_back(R);
            const std::uint32_t handle = read_u16(R + LevelRecord::task);
            EXPECT_EQ(handle, read_u16(task + GameTaskRecord::own)) << c.name << " record " << std::hex << R;
            EXPECT_EQ(read_u32(task + GameTaskRecord::handler),
                      translated::level_objects::kind_spawn(read_u16(R + LevelRecord::kind)).handler)
                << c.name << " record " << std::hex << R;
            bool stepped = false;
            for (std::size_t j = i + 1; j < log.size() && !stepped; ++j) {
                if (log[j].name == c.name && log[j].a[0] == task) {
                    EXPECT_EQ(log[j].a[1], task_msg_step) << c.name << " record " << std::hex << R;
                    stepped = true;
                }
            }
            EXPECT_TRUE(stepped) << c.name << " record " << std::hex << R << " had no first step";
        }
        return out;
    }
    static bool is_kind_handler(const std::string& name) {
        for (const level_objects_test::NamedHandler& h : level_objects_test::kind_handlers()) {
            if (name == h.name) return true;
        }
        return false;
    }

    // A cutscene runs with its overlay resident, as load_overlay leaves it.
    void cutscene(bool on) {
        write_u8(game_cutscene_active, on ? 1 : 0);
        const std::uint32_t overlay = on ? cutscene_overlay : missions_overlay;
        binder_->bind_overlay(overlay);
        write_u32(current_overlay, overlay);
    }

    std::function<std::uint32_t(std::uint32_t record)> groups_take;  // records whose +76 bit 2 the groups set
    std::uint32_t replacement_name = 0;  // a name the cutscene swaps in, 0 = none
    translated::testing::StandIns stand_ins;

    // Another overlay resident in the missions overlay's place.
    void bind_overlay(std::uint32_t overlay) { binder_->bind_overlay(overlay); }

private:
    void add_stand_ins() {
        using translated::testing::StandInSpec;
        // The kinds' handlers not written yet answer every message as
        // their contracts say; the plain objects' one is the landed handler.
        for (const level_objects_test::NamedHandler& h : level_objects_test::kind_handlers()) {
            if (h.vram == level_objects_test::KindHandlers::plain) continue;
            StandInSpec spec{h.name, h.vram, h.section, 0, {}, {1}, {},
                             [](std::uint8_t*, StandInRegisters& r) { (void)r.a(0), (void)r.a(1), (void)r.a(2); }};
            if (translated::testing::routine_has_landed(h.vram, h.section)) {
                stand_ins.add_in_place_of_landed(std::move(spec), "the loading tests watch which handler each kind's "
                                                                  "task gets and what it is sent, not what it builds");
            } else {
                stand_ins.add(std::move(spec));
            }
        }
        // The cutscene's name services have their own tests; the level
        // routines' tests choose each answer to see what their caller does.
        stand_ins.add_in_place_of_landed(
            StandInSpec{"ovl2_func_8009B818", cutscene_model_name_entry, section_overlay2, 0, {}, {}, {},
                        [this](std::uint8_t*, StandInRegisters& r) {
                            (void)r.a(0), (void)r.a(2), (void)r.a(3);
                            if (replacement_name != 0) {
                                write_bytes(static_cast<std::uint32_t>(r.a(1)), read_bytes(replacement_name, 16));
                            }
                            r.set_v0(replacement_name != 0 ? 1 : 0);
                        }},
            "the level tests choose whether a name is replaced");
        stand_ins.add_in_place_of_landed(
            StandInSpec{"ovl2_func_8009F96C", cutscene_kind_model_entry, section_overlay2, 0, {}, {}, {},
                        [](std::uint8_t*, StandInRegisters& r) {
                            r.set_v0(mips::sx32(kind_models + 16 * static_cast<std::uint32_t>(r.a(0))));
                        }},
            "the level tests give every kind a name of their own");
        stand_ins.add_in_place_of_landed(
            StandInSpec{"ovl2_func_8009F9F8", cutscene_camera_position_entry, section_overlay2, 0, {}, {}, {},
                        [](std::uint8_t*, StandInRegisters& r) { r.set_v0(mips::sx32(cutscene_camera)); }},
            "the level tests place the cutscene camera where they look");
        stand_ins.add_in_place_of_landed(StandInSpec{"ovl0_func_8009BB50", group_processing_entry, section_overlay0, 0, {}, {}, {},
                                  [this](std::uint8_t*, StandInRegisters& r) {
                                      (void)r.a(0), (void)r.a(1);
                                      if (!groups_take) return;
                                      const std::uint32_t file = level();
                                      for (std::uint32_t i = 0; i < read_u32(file); ++i) {
                                          const std::uint32_t R = record(file, LevelFile::objects, i);
                                          if (groups_take(R)) {
                                              write_u32(R + LevelObjectRecord::flags,
                                                        read_u32(R + LevelObjectRecord::flags) | LevelObjectRecord::never_placed);
                                          }
                                      }
                                  }},
                                  "the loading tests choose which records the zones' second names keep out of the grid");
    }

    std::unique_ptr<translated::testing::CodeBinder> binder_;
};

}  // namespace level_test
