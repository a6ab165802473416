// The terrain map file read through the file system: the map record, the
// flat tiles and their map bits, the texture references, the light slots
// built from the first usable light record and the default light, and the
// link table sized for the file's volumes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/level_objects.h"
#include "records/model_mesh.h"
#include "records/terrain.h"
#include "terrain/terrain.h"
#include "terrain/tests/terrain_files.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

using terrain_test::terrain_manifest;

// The writer's "full" map: 8 x 6 cells, 12 descriptors, 4 textures; its
// records are a light needing the expansion memory, the light, a second
// light, a volume with +13, one with +14 and one wholly below row 0.
const Json& full() { return terrain_manifest()["full"]; }
// Read from the manifest before main runs, so the tests and the damage lambdas below can use them
// as plain numbers. The full map has 8 x 6 = 48 cells.
const std::uint32_t W = full()["width"], H = full()["height"];
const std::uint32_t descriptor_count = full()["descriptor_count"], texture_count = full()["texture_count"];
const std::uint32_t descriptors_at = full()["descriptors"], block_at = full()["light_block"];

// Puts one map file, and usually its reference file, under the name lv/abc and lets each test run
// the loader on it. Derived fixtures choose the variant by setting map, damage or with_references
// before they call this SetUp.
class TerrainMapFile : public assets_test::AssetTest {
protected:
    // Where the name "lv/abc" is written; its address goes to the loader as the second argument.
    static constexpr std::uint32_t base = 0x80531000u;
    // Mission 3 keeps 300 link nodes for its objects without the extra memory.
    static constexpr std::uint32_t tiles = 5, extra = 300;
    std::string map = "full";
    // Edits the map's bytes before they become a fixture file. Left empty, the file goes in as
    // written.
    std::function<void(Bytes&)> damage;
    bool with_references = true;

    // The map is filed as lv/abc.trn whichever source file it came from, so every variant loads
    // through the same name.
    std::vector<system_test::FixtureFile> files() override {
        Bytes bytes = terrain_test::terrain_file(map + ".trn");
        if (damage) damage(bytes);
        if (!with_references) return {{"lv/abc.trn", bytes}};
        return {{"lv/abc.trn", bytes}, {"lv/abc.trf", terrain_test::terrain_file("textures.trf")}};
    }
    void SetUp() override {
        AssetTest::SetUp();
        // Mission 3 without the extra memory: no features.
        write_u8(game_mission_index, 3);
        write_u8(expanded_memory_flag, 0);
        write_u32(MissionDescriptor::at(3) + MissionDescriptor::features, 0);
        using translated::testing::float_datum;
        // The loader's scale factors, planted with simple values so that expected results can be
        // worked out by hand: a file scale s must come out as 0.5 * s, and a colour byte of 255 as
        // 1.0.
        const translated::testing::GameDatum data[] = {
            float_datum(TerrainData::vertical_scale, 0.5f, "half the file's scale"),
            float_datum(TerrainData::light_divisor, 2.0f, "colours halved"),
            float_datum(TerrainData::colour_divisor, 255.0f, "bytes to fractions"),
            float_datum(TerrainData::default_light, 0.75f, "the default light"),
            float_datum(TerrainData::volume_scale, 0.5f, "two units a cell"),
            float_datum(TerrainData::volume_vertical, 1.0f, "heights as they are"),
            float_datum(TerrainData::volume_offset, 0.5f, "half a cell"),
        };
        translated::testing::plant(rdram, data);
        // With the name "lv/abc" this format gives "lv/abc.trn", and the next one "lv/abc.trf",
        // the two names that files() provides.
        translated::testing::plant_name(rdram, TerrainData::map_name_format, "%s.trn");
        translated::testing::plant_name(rdram, TerrainData::texture_name_format, "%s.trf");
    }
    // Runs the loader once and hands back its v0. The result starts at 0, so a run that never
    // reached the call can't pass for the 1 the tests expect.
    std::uint32_t load(std::uint32_t skip_lights) {
        std::uint32_t result = 0;
        run([&] {
            start();
            // These writes follow start() so that the loader sees exactly these values, whatever
            // start() does to the same memory. The flag is forced to 0 here, so a test that wants
            // it set has to make the call itself.
            write_u8(expanded_memory_flag, 0);
            write_u16(TerrainData::tile_count, tiles);
            write_cstring(base, "lv/abc");
            result = call_v0(func_8003B144, {skip_lights, base});
        });
        return result;
    }
    // The address of the loaded map file, 0 when none could be loaded.
    std::uint32_t file() const { return read_u32(TerrainFile::loaded); }
    // The manifest gives record offsets from the start of the file, so this holds only after a
    // load. The index follows the order in the file: 0 is the light needing the expansion memory,
    // 1 the first light usable without it, 3 the volume with +13.
    std::uint32_t record(std::uint32_t i) const { return file() + full()["records"][i].get<std::uint32_t>(); }
    float map_float(std::uint32_t field) const { return read_float(TerrainMap::at(field)); }
    // Nodes on the free list and volume nodes in the cells.
    std::uint32_t free_nodes() const {
        std::uint32_t n = 0;
        // Links are 16-bit node indices, not addresses, so each step multiplies by the node size
        // and adds the table's base. The cap ends the walk on a list that loops back on itself,
        // and the count then fails the test instead of hanging it.
        for (std::uint32_t i = read_u16(GridLinkTable::free_head); i != GridLinkNode::none && n < 100000; ++n) {
            i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * i + GridLinkNode::next);
        }
        return n;
    }
    std::uint32_t linked_nodes() const {
        const std::uint32_t heads = read_u32(TerrainMap::at(TerrainMap::chain_heads));
        std::uint32_t n = 0;
        // One 16-bit chain head per cell, W * H = 48 of them. The tests call this straight after a
        // load, before any object is filed, so what it counts are volume nodes.
        for (std::uint32_t c = 0; c < W * H; ++c) {
            for (std::uint32_t i = read_u16(heads + 2 * c); i != GridLinkNode::none; ++n) {
                // The top bit of a link is not part of the index and is masked off before the
                // address is formed. The end marker is compared with the whole value, before the
                // mask.
                i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * (i & 0x7FFF) + GridLinkNode::next);
            }
        }
        return n;
    }
};

TEST_F(TerrainMapFile, TheMapRecordComesFromTheFile) {
    ASSERT_EQ(load(0), 1u);
    const Json& m = full();
    const std::uint32_t F = file();
    ASSERT_NE(F, 0u);
    // Each listed word held an offset in the file and must now hold an address: the file's start
    // plus the target offset.
    for (const Json& r : m["relocated"]) {
        EXPECT_EQ(read_u32(F + r["at"].get<std::uint32_t>()), F + r["target"].get<std::uint32_t>()) << r;
    }
    // The tile types and descriptors are used where they lie in the loaded file, so the file's
    // block has to stay allocated as long as the map is in use.
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::tile_types)), F + TerrainFile::tile_types);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::descriptors)), F + descriptors_at);
    const float min_x = m["min_x"], min_z = m["min_z"], scale = m["vertical_scale"];
    EXPECT_EQ(map_float(TerrainMap::vertical_scale), 0.5f * scale);
    EXPECT_EQ(map_float(TerrainMap::origin_x), min_x);
    EXPECT_EQ(map_float(TerrainMap::base_height), m["base_height"].get<float>());
    EXPECT_EQ(map_float(TerrainMap::origin_z), min_z);
    EXPECT_EQ(map_float(TerrainMap::min_x), min_x);
    // A cell is two world units wide, so 8 cells give an extent of 16 and 6 rows an extent of 12.
    EXPECT_EQ(map_float(TerrainMap::max_x), min_x + 2.0f * W);
    EXPECT_EQ(map_float(TerrainMap::extent_x), 2.0f * W);
    EXPECT_EQ(map_float(TerrainMap::min_z), min_z);
    EXPECT_EQ(map_float(TerrainMap::max_z), min_z + 2.0f * H);
    EXPECT_EQ(map_float(TerrainMap::extent_z), 2.0f * H);
    EXPECT_EQ(read_u16(TerrainMap::at(TerrainMap::width)), W);
    EXPECT_EQ(read_u16(TerrainMap::at(TerrainMap::height)), H);
    for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(map_float(TerrainMap::ambient + 4 * j), m["ambient"][j].get<float>());
        EXPECT_EQ(read_float(LevelData::level_colours + 4 * j), m["colour"][j].get<float>() / 255.0f);
    }
    const std::uint32_t heads = read_u32(TerrainMap::at(TerrainMap::chain_heads));
    ASSERT_NE(heads, 0u);
    const std::uint32_t refs = read_u32(TerrainMap::at(TerrainMap::texture_refs));
    // A reference is four bytes: the texture's index, then a halfword that starts as 0xFFFF. The
    // four entries read 0, 1, 2, 3 in their first halves.
    for (std::uint32_t t = 0; t < texture_count; ++t) {
        EXPECT_EQ(read_u16(refs + 4 * t), t);
        EXPECT_EQ(read_u16(refs + 4 * t + 2), 0xFFFFu);
    }
}

TEST_F(TerrainMapFile, FlatTilesAreFlaggedAndTheirCellsMarked) {
    load(0);
    const Json& m = full();
    const std::uint32_t F = file();
    std::vector<bool> flat(descriptor_count);
    for (const Json& d : m["flat"]) flat[d.get<std::uint32_t>()] = true;
    // The sums 19 and 20 of descriptors 0 and 1.
    ASSERT_TRUE(flat[0]);
    // Together with the line above this pins the limit: a sum of 19 is flat and 20 is not. Without
    // one descriptor on each side, a loader that flagged all of them or none could agree with the
    // manifest.
    ASSERT_FALSE(flat[1]);
    for (std::uint32_t d = 0; d < descriptor_count; ++d) {
        const std::uint32_t flags = read_u8(F + descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::flags);
        EXPECT_EQ((flags & TerrainTileDescriptor::flat) != 0, flat[d]) << "descriptor " << d;
        // The low mark is expected on descriptor 3 alone, so setting the flat bit must neither add
        // that mark elsewhere nor wipe it there.
        EXPECT_EQ(flags & TerrainTileDescriptor::low_mark, d == 3 ? TerrainTileDescriptor::low_mark : 0u);
    }
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t entry = m["map"][c];
        // The entry as the file has it, with the high mark added when its descriptor is flat. The
        // other bits have to come through unchanged.
        const std::uint32_t expected = entry | (flat[entry & TerrainMap::descriptor_mask] ? TerrainMap::high_mark_bit : 0);
        EXPECT_EQ(read_u16(F + TerrainFile::tile_types + 2 * c), expected) << "cell " << c;
    }
}

TEST_F(TerrainMapFile, TheFirstUsableLightAndTheDefaultLightMakeTheList) {
    load(0);
    const std::uint32_t s0 = TerrainLightSlots::at(0), s1 = TerrainLightSlots::at(1);
    // Record 0 needs the expansion memory and the flag is 0, so record 1 is the first that counts.
    // Record 2 is a light as well, yet the second pointer stays 0, because the search ends at the
    // first usable one.
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::file_lights)), record(1));
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::file_lights + 4)), 0u);
    EXPECT_EQ(read_u32(TerrainLightSlots::list_head), s0);
    // The two slots form a doubly linked list with 0 at both ends: the file's light first, then
    // the default light.
    EXPECT_EQ(read_u32(s0 + SceneLight::next), s1);
    EXPECT_EQ(read_u32(s0 + SceneLight::previous), 0u);
    EXPECT_EQ(read_u32(s1 + SceneLight::next), 0u);
    EXPECT_EQ(read_u32(s1 + SceneLight::previous), s0);
    EXPECT_EQ(read_u8(s0 + SceneLight::kind), 1u);
    EXPECT_EQ(read_u8(s1 + SceneLight::kind), 0u);
    // Both expected vectors have length 1: 0.36 + 0.64 = 1 for the direction and (1 + 4 + 4) / 9 =
    // 1 for the colour.
    const float direction[] = {0.0f, 0.6f, 0.8f}, colour[] = {1.0f / 3, 2.0f / 3, 2.0f / 3};
    for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(read_float(s0 + SceneLight::world_direction + 4 * j), direction[j]);
        EXPECT_FLOAT_EQ(read_float(record(1) + TerrainVolumeRecord::vector_b + 4 * j), direction[j]);
        EXPECT_FLOAT_EQ(read_float(s0 + SceneLight::colour + 4 * j), colour[j]);
        EXPECT_EQ(read_float(s1 + SceneLight::colour + 4 * j), 0.75f);
        // The one needing the expansion memory was passed over whole.
        EXPECT_EQ(read_float(record(0) + TerrainVolumeRecord::vector_b + 4 * j), j == 0 ? 1.0f : 0.0f);
    }
}

TEST_F(TerrainMapFile, WithTheExpansionMemoryItsOwnLightIsTaken) {
    std::uint32_t light = 0;
    // Written out instead of calling load(), which would set the flag back to 0 just before the
    // call.
    run([&] {
        start();
        write_u8(expanded_memory_flag, 1);
        write_u16(TerrainData::tile_count, tiles);
        write_cstring(base, "lv/abc");
        call_v0(func_8003B144, {0, base});
        light = read_u32(TerrainMap::at(TerrainMap::file_lights));
    });
    EXPECT_EQ(light, record(0));
    EXPECT_EQ(read_float(TerrainLightSlots::at(0) + SceneLight::world_direction), 1.0f);
}

TEST_F(TerrainMapFile, SkippingLightsLeavesTheSlotsButKeepsThePointers) {
    const std::uint32_t s0 = TerrainLightSlots::at(0);
    // Marker values no real link would have. The one in the slot must survive the load, while the
    // list head is expected to be replaced.
    write_u32(s0 + SceneLight::next, 0x1234u);
    write_u32(TerrainLightSlots::list_head, 0x5678u);
    load(1);
    EXPECT_EQ(read_u32(s0 + SceneLight::next), 0x1234u);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::file_lights)), record(1));
    // One pointer: the list head is set from k alone.
    EXPECT_EQ(read_u32(TerrainLightSlots::list_head), TerrainLightSlots::address);
}

TEST_F(TerrainMapFile, TheLinkTableHoldsTilesVolumesAndTheExtraNodes) {
    load(0);
    const std::uint32_t linked = linked_nodes();
    EXPECT_GT(linked, 16u);  // the whole-square volume's cells at least
    // The table must hold tiles + volume nodes + extra. With the linked nodes cancelled on both
    // sides, 5 + 300 = 305 nodes have to be left free.
    EXPECT_EQ(free_nodes() + linked, tiles + linked + extra);
    // The volume with +13 had its colour negated once, in the second pass.
    EXPECT_EQ(read_float(record(3) + TerrainVolumeRecord::vector_a), -1.0f);
}

class TerrainMapWithoutVolumes : public TerrainMapFile {
protected:
    void SetUp() override {
        // Must come before the base SetUp, so that files() already sees the new name when it is
        // asked for the map.
        map = "plain";
        TerrainMapFile::SetUp();
    }
};

TEST_F(TerrainMapWithoutVolumes, TheTableHasTilesAndExtraNodesOnly) {
    load(0);
    EXPECT_EQ(linked_nodes(), 0u);
    EXPECT_EQ(free_nodes(), tiles + extra);
}

// A map without its texture reference file says which file is missing and
// still gets its lights and the link table the level's objects are filed
// with; it has no animations, whatever the previous level had.
class TerrainMapWithoutReferences : public TerrainMapFile {
protected:
    void SetUp() override {
        with_references = false;
        TerrainMapFile::SetUp();
    }
};

TEST_F(TerrainMapWithoutReferences, KeepsItsLightsAndLinkTable) {
    // A leftover count from an earlier level. Without it the check for 0 below could pass on
    // memory that was never written.
    write_u32(AnimatedTexture::count, 3);
    ::testing::internal::CaptureStdout();
    // The missing reference file does not make the load fail: the result is still 1, and only the
    // texture references stay 0.
    ASSERT_EQ(load(0), 1u);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8003B144: no file \"lv/abc.trf\"\n"), std::string::npos) << out;
    EXPECT_NE(file(), 0u);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::texture_refs)), 0u);
    EXPECT_EQ(read_u32(AnimatedTexture::count), 0u);
    EXPECT_NE(read_u32(GridLinkTable::nodes), 0u);
    const std::uint32_t linked = linked_nodes();
    EXPECT_GT(linked, 16u);
    EXPECT_EQ(free_nodes() + linked, tiles + linked + extra);
    EXPECT_EQ(read_u32(TerrainLightSlots::list_head), TerrainLightSlots::address);
}

// Damaged map files, as mods may bring them: each stops the load with one
// line naming the routine and the file, never a host fault.
struct Damage {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
    // differ between cases.
    const char* name;
    std::function<void(Bytes&)> damage;
    // A regular expression searched for in the dying process's stderr.
    const char* message;
};
// Found by GoogleTest through the type's namespace. Without it a failing case would be printed as
// raw bytes instead of by name.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// Big-endian, high byte first, keeping only the low 16 bits of v: 0x100 is stored as 01 00. Both
// bytes must lie inside b, since nothing here checks the range.
void put_u16(Bytes& b, std::uint32_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
// The high half goes first. The low half needs no mask because put_u16 drops the upper bits.
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    put_u16(b, at, v >> 16);
    put_u16(b, at + 2, v);
}

class TerrainMapDamaged : public TerrainMapFile, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        // The parameter's edit has to be in place before the base SetUp, or the intact map would
        // be loaded.
        damage = GetParam().damage;
        TerrainMapFile::SetUp();
    }
};

TEST_P(TerrainMapDamaged, StopsWithOneLineNamingTheRoutineAndTheFile) {
    // In this style the child process starts the test binary again and reruns this test, SetUp
    // included, up to the statement below, so the damaged file is built afresh there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only stderr is matched, hence the redirection of stdout inside. A crash by signal does not
    // satisfy an exit with code 1, so a host fault fails the case.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            load(0);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// Each case spoils one thing, so the message shows which check stopped the load. Some values sit
// at an edge: with 12 descriptors the valid numbers are 0 to 11, so 12 in cell 13 is the first bad
// one, and 0xFFFFFFF8 plus 8 wraps to 0 in 32 bits, so an offset check by plain addition would
// miss it.
INSTANTIATE_TEST_SUITE_P(
    Files, TerrainMapDamaged,
    ::testing::Values(
        Damage{"shorter_than_its_header", [](Bytes& b) { b.resize(0x20); }, "func_8003B144.*shorter.*lv/abc.trn"},
        Damage{"a_map_larger_than_the_file", [](Bytes& b) { put_u16(b, TerrainFile::width, 0xFFFF); },
               "func_8003B144.*map larger.*lv/abc.trn"},
        Damage{"descriptors_past_the_end", [](Bytes& b) { put_u32(b, TerrainFile::descriptors, 0x7FFFFFF0u); },
               "func_8003B144.*descriptors past.*lv/abc.trn"},
        Damage{"more_descriptors_than_the_file", [](Bytes& b) { put_u16(b, TerrainFile::descriptor_count, 0xFFFF); },
               "func_8003B144.*descriptors past.*lv/abc.trn"},
        Damage{"a_light_block_past_the_end", [](Bytes& b) { put_u32(b, TerrainFile::light_block, 0xFFFFFFF8u); },
               "func_8003B144.*light block past.*lv/abc.trn"},
        Damage{"more_light_records_than_the_file", [](Bytes& b) { put_u32(b, block_at, 0x08000001u); },
               "func_8003B144.*light records past.*lv/abc.trn"},
        Damage{"a_cell_naming_no_descriptor",
               [](Bytes& b) { put_u16(b, TerrainFile::tile_types + 2 * 13, descriptor_count); },
               "func_8003B144.*naming no descriptor.*lv/abc.trn"},
        Damage{"more_textures_than_the_reference_file",
               [](Bytes& b) { put_u16(b, TerrainFile::texture_count, 0x100); },
               "func_8003B144.*more textures.*lv/abc.trf"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Takes every block the heap still has.
void fill_heap(const std::function<std::uint32_t(std::uint32_t)>& allocate) {
    // Starts at 4 MiB and halves only when a request fails, so every size is used up before the
    // next smaller one is tried. The loop ends once 16 bytes can't be had either, and nothing is
    // given back.
    for (std::uint32_t size = 0x400000; size >= 16;) {
        if (allocate(size) == 0) size /= 2;
    }
}

TEST_F(TerrainMapFile, AFullHeapMakesNothingAndSaysSoOnce) {
    ::testing::internal::CaptureStdout();
    std::uint32_t result = 0;
    // The heap has to be filled after start() and before the loader is called, which load() leaves
    // no room for.
    run([&] {
        start();
        write_u16(TerrainData::tile_count, tiles);
        write_cstring(base, "lv/abc");
        fill_heap([&](std::uint32_t size) { return call_v0(func_800020C0, {size, 0}); });
        result = call_v0(func_8003B144, {0, base});
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The result is 1 here too, so it does not tell whether a map was loaded; the file pointer of
    // 0 does.
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(file(), 0u);
    EXPECT_NE(out.find("[aesk] func_8003B144"), std::string::npos) << out;
}

}  // namespace
