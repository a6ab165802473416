// The terrain map file read through the file system: the map record, the
// flat tiles and their map bits, the texture references, the light slots
// built from the first usable light record and the default light, and the
// link table sized for the file's volumes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/stand_ins.h"
#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "heap/heap.h"
#include "records/addresses.h"
#include "records/game_progress.h"
#include "records/level.h"
#include "records/model_mesh.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace {

using namespace translated::records;
using Bytes = std::vector<std::uint8_t>;

struct Writer {
    Bytes b;
    void u8(std::uint32_t at, std::uint32_t v) { grow(at + 1), b[at] = static_cast<std::uint8_t>(v); }
    void u16(std::uint32_t at, std::uint32_t v) { u8(at, v >> 8), u8(at + 1, v); }
    void u32(std::uint32_t at, std::uint32_t v) { u16(at, v >> 16), u16(at + 2, v); }
    void f32(std::uint32_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
    void grow(std::size_t n) {
        if (b.size() < n) b.resize(n);
    }
};

constexpr std::uint32_t W = 8, H = 6, descriptor_count = 12, texture_count = 4;
constexpr std::uint32_t descriptors_at = TerrainFile::tile_types + 2 * W * H;
constexpr std::uint32_t block_at = descriptors_at + TerrainTileDescriptor::size * descriptor_count;

struct Record {
    std::uint32_t type;
    float a[3];
    bool negate, whole, expansion;
    float b[4];
};

// Descriptor d: 0 sums to 19 (flat), 1 to 20; the others flat when even.
Bytes map_file(const std::vector<Record>& records) {
    Writer w;
    w.f32(TerrainFile::min_x, -4.0f);
    w.f32(TerrainFile::base_height, 1.5f);
    w.f32(TerrainFile::min_z, 2.0f);
    w.f32(TerrainFile::vertical_scale, 3.0f);
    w.u16(TerrainFile::descriptor_count, descriptor_count);
    w.u16(TerrainFile::texture_count, texture_count);
    w.u32(TerrainFile::descriptors, descriptors_at);
    w.u32(TerrainFile::light_block, block_at);
    w.u16(TerrainFile::width, W);
    w.u16(TerrainFile::height, H);
    for (std::uint32_t c = 0; c < W * H; ++c) {
        w.u16(TerrainFile::tile_types + 2 * c, (c % descriptor_count) | (c % 5 == 0 ? TerrainMap::low_mark_bit : 0));
    }
    for (std::uint32_t d = 0; d < descriptor_count; ++d) {
        const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
        w.u8(at + TerrainTileDescriptor::flags, d == 3 ? TerrainTileDescriptor::low_mark : 0);
        w.u8(at + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(-2));
        w.u8(at + TerrainTileDescriptor::highest, 3);
        for (std::uint32_t p = 0; p < 25; ++p) w.u8(at + TerrainTileDescriptor::heights + p, 0);
        if (d == 0) w.u8(at + TerrainTileDescriptor::height(0, 2), 19);
        if (d == 1) w.u8(at + TerrainTileDescriptor::height(0, 2), 20);
        if (d > 1 && d % 2 == 1) w.u8(at + TerrainTileDescriptor::height(2, 2), static_cast<std::uint8_t>(-5));
    }
    w.u32(block_at + TerrainLightBlock::count, static_cast<std::uint32_t>(records.size()));
    const std::uint8_t colours[] = {10, 20, 30, 51, 102, 204};
    for (std::uint32_t i = 0; i < 6; ++i) w.u8(block_at + TerrainLightBlock::ambient + i + (i >= 3 ? 1 : 0), colours[i]);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::uint32_t at = block_at + TerrainLightBlock::records + TerrainVolumeRecord::size * static_cast<std::uint32_t>(i);
        const Record& r = records[i];
        for (std::uint32_t j = 0; j < 3; ++j) w.f32(at + TerrainVolumeRecord::vector_a + 4 * j, r.a[j]);
        w.u8(at + TerrainVolumeRecord::type, r.type);
        w.u8(at + TerrainVolumeRecord::negate, r.negate);
        w.u8(at + TerrainVolumeRecord::whole_square, r.whole);
        w.u8(at + TerrainVolumeRecord::needs_expansion, r.expansion);
        for (std::uint32_t j = 0; j < 4; ++j) w.f32(at + TerrainVolumeRecord::vector_b + 4 * j, r.b[j]);
    }
    w.grow(block_at + TerrainLightBlock::records + TerrainVolumeRecord::size * records.size());
    return w.b;
}

Bytes reference_file() {
    Writer w;
    for (std::uint32_t t = 0; t < texture_count; ++t) w.u32(4 * t, (t << 16) | (0x100 + t));
    w.u16(4 * texture_count, TerrainAnimationRecord::end);
    w.grow(4 * texture_count + 4);
    return w.b;
}

const std::vector<Record> full_records = {
    {0, {8, 8, 8}, false, false, true, {1, 0, 0, 0}},     // needs the expansion memory
    {0, {2, 4, 4}, false, false, false, {0, 3, 4, 0}},    // the light
    {0, {1, 1, 1}, false, false, false, {0, 0, 1, 0}},    // a second one, ignored
    {1, {1, 2, 3}, true, false, false, {5.3f, 0.0f, 4.7f, 2.1f}},
    {1, {1, 1, 1}, false, true, false, {9.0f, 50.0f, 5.0f, 3.0f}},
    {1, {1, 1, 1}, false, false, false, {5.0f, 0.0f, -20.0f, 3.0f}},  // below row 0
};

class TerrainMapFile : public assets_test::AssetTest {
protected:
    static constexpr std::uint32_t base = 0x80531000u;
    static constexpr std::uint32_t tiles = 5, extra = 20;
    std::vector<Record> records = full_records;
    std::function<void(Bytes&)> damage;
    translated::testing::StandIns stand_ins_;

    std::vector<system_test::FixtureFile> files() override {
        Bytes map = map_file(records);
        if (damage) damage(map);
        return {{"lv/abc.trn", map}, {"lv/abc.trf", reference_file()}};
    }
    void SetUp() override {
        AssetTest::SetUp();
        translated::testing::StandInSpec feature;
        feature.name = "func_8005FC00";
        feature.vram = mission_feature_routine;
        stand_ins_.add(std::move(feature));
        translated::testing::StandInSpec nodes;
        nodes.name = "func_80060114";
        nodes.vram = extra_link_nodes_routine;
        nodes.v0 = {extra};
        stand_ins_.add(std::move(nodes));
        stand_ins_.bind();
        using translated::testing::float_datum;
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
        translated::testing::plant_name(rdram, TerrainData::map_name_format, "%s.trn");
        translated::testing::plant_name(rdram, TerrainData::texture_name_format, "%s.trf");
    }
    std::uint32_t load(std::uint32_t skip_lights) {
        std::uint32_t result = 0;
        run([&] {
            start();
            write_u8(expanded_memory_flag, 0);
            write_u16(TerrainData::tile_count, tiles);
            write_cstring(base, "lv/abc");
            result = call_v0(func_8003B144, {skip_lights, base});
        });
        return result;
    }
    std::uint32_t file() const { return read_u32(TerrainFile::loaded); }
    std::uint32_t record(std::uint32_t i) const {
        return file() + block_at + TerrainLightBlock::records + TerrainVolumeRecord::size * i;
    }
    float map_float(std::uint32_t field) const { return read_float(TerrainMap::at(field)); }
    // Nodes on the free list and volume nodes in the cells.
    std::uint32_t free_nodes() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = read_u16(GridLinkTable::free_head); i != GridLinkNode::none && n < 100000; ++n) {
            i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * i + GridLinkNode::next);
        }
        return n;
    }
    std::uint32_t linked_nodes() const {
        const std::uint32_t heads = read_u32(TerrainMap::at(TerrainMap::chain_heads));
        std::uint32_t n = 0;
        for (std::uint32_t c = 0; c < W * H; ++c) {
            for (std::uint32_t i = read_u16(heads + 2 * c); i != GridLinkNode::none; ++n) {
                i = read_u16(read_u32(GridLinkTable::nodes) + GridLinkNode::size * (i & 0x7FFF) + GridLinkNode::next);
            }
        }
        return n;
    }
};

TEST_F(TerrainMapFile, TheMapRecordComesFromTheFile) {
    ASSERT_EQ(load(0), 1u);
    const std::uint32_t F = file();
    ASSERT_NE(F, 0u);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::tile_types)), F + TerrainFile::tile_types);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::descriptors)), F + descriptors_at);
    EXPECT_EQ(read_u32(F + TerrainFile::light_block), F + block_at);
    EXPECT_EQ(map_float(TerrainMap::vertical_scale), 1.5f);
    EXPECT_EQ(map_float(TerrainMap::origin_x), -4.0f);
    EXPECT_EQ(map_float(TerrainMap::base_height), 1.5f);
    EXPECT_EQ(map_float(TerrainMap::origin_z), 2.0f);
    EXPECT_EQ(map_float(TerrainMap::min_x), -4.0f);
    EXPECT_EQ(map_float(TerrainMap::max_x), 12.0f);
    EXPECT_EQ(map_float(TerrainMap::extent_x), 16.0f);
    EXPECT_EQ(map_float(TerrainMap::min_z), 2.0f);
    EXPECT_EQ(map_float(TerrainMap::max_z), 14.0f);
    EXPECT_EQ(map_float(TerrainMap::extent_z), 12.0f);
    EXPECT_EQ(read_u16(TerrainMap::at(TerrainMap::width)), W);
    EXPECT_EQ(read_u16(TerrainMap::at(TerrainMap::height)), H);
    for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(map_float(TerrainMap::ambient + 4 * j), 10.0f * (j + 1));
        EXPECT_FLOAT_EQ(read_float(LevelData::level_colours + 4 * j), 0.2f * (1 << j));
    }
    const std::uint32_t refs = read_u32(TerrainMap::at(TerrainMap::texture_refs));
    for (std::uint32_t t = 0; t < texture_count; ++t) {
        EXPECT_EQ(read_u16(refs + 4 * t), t);
        EXPECT_EQ(read_u16(refs + 4 * t + 2), 0xFFFFu);
    }
}

TEST_F(TerrainMapFile, FlatTilesAreFlaggedAndTheirCellsMarked) {
    load(0);
    const std::uint32_t F = file();
    for (std::uint32_t d = 0; d < descriptor_count; ++d) {
        const bool flat = d == 0 || (d > 1 && d % 2 == 0);
        const std::uint32_t flags = read_u8(F + descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::flags);
        EXPECT_EQ((flags & TerrainTileDescriptor::flat) != 0, flat) << "descriptor " << d;
        EXPECT_EQ(flags & TerrainTileDescriptor::low_mark, d == 3 ? TerrainTileDescriptor::low_mark : 0u);
    }
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t d = c % descriptor_count;
        const bool flat = d == 0 || (d > 1 && d % 2 == 0);
        const std::uint32_t expected = d | (c % 5 == 0 ? TerrainMap::low_mark_bit : 0) | (flat ? TerrainMap::high_mark_bit : 0);
        EXPECT_EQ(read_u16(F + TerrainFile::tile_types + 2 * c), expected) << "cell " << c;
    }
}

TEST_F(TerrainMapFile, TheFirstUsableLightAndTheDefaultLightMakeTheList) {
    load(0);
    const std::uint32_t s0 = TerrainLightSlots::at(0), s1 = TerrainLightSlots::at(1);
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::file_lights)), record(1));
    EXPECT_EQ(read_u32(TerrainMap::at(TerrainMap::file_lights + 4)), 0u);
    EXPECT_EQ(read_u32(TerrainLightSlots::list_head), s0);
    EXPECT_EQ(read_u32(s0 + SceneLight::next), s1);
    EXPECT_EQ(read_u32(s0 + SceneLight::previous), 0u);
    EXPECT_EQ(read_u32(s1 + SceneLight::next), 0u);
    EXPECT_EQ(read_u32(s1 + SceneLight::previous), s0);
    EXPECT_EQ(read_u8(s0 + SceneLight::kind), 1u);
    EXPECT_EQ(read_u8(s1 + SceneLight::kind), 0u);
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
    EXPECT_EQ(free_nodes() + linked, tiles + linked + extra);
    // The volume with +13 had its colour negated once, in the second pass.
    EXPECT_EQ(read_float(record(3) + TerrainVolumeRecord::vector_a), -1.0f);
}

class TerrainMapWithoutVolumes : public TerrainMapFile {
protected:
    void SetUp() override {
        records = {full_records[1]};
        TerrainMapFile::SetUp();
    }
};

TEST_F(TerrainMapWithoutVolumes, TheTableHasTilesAndExtraNodesOnly) {
    load(0);
    EXPECT_EQ(linked_nodes(), 0u);
    EXPECT_EQ(free_nodes(), tiles + extra);
}

// Damaged map files, as mods may bring them: each stops the load with one
// line naming the routine and the file, never a host fault.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

void put_u16(Bytes& b, std::uint32_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
void put_u32(Bytes& b, std::uint32_t at, std::uint32_t v) {
    put_u16(b, at, v >> 16);
    put_u16(b, at + 2, v);
}

class TerrainMapDamaged : public TerrainMapFile, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override {
        damage = GetParam().damage;
        TerrainMapFile::SetUp();
    }
};

TEST_P(TerrainMapDamaged, StopsWithOneLineNamingTheRoutineAndTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            load(0);
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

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
    for (std::uint32_t size = 0x400000; size >= 16;) {
        if (allocate(size) == 0) size /= 2;
    }
}

TEST_F(TerrainMapFile, AFullHeapMakesNothingAndSaysSoOnce) {
    ::testing::internal::CaptureStdout();
    std::uint32_t result = 0;
    run([&] {
        start();
        write_u16(TerrainData::tile_count, tiles);
        write_cstring(base, "lv/abc");
        fill_heap([&](std::uint32_t size) { return call_v0(func_800020C0, {size, 0}); });
        result = call_v0(func_8003B144, {0, base});
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(file(), 0u);
    EXPECT_NE(out.find("[aesk] func_8003B144"), std::string::npos) << out;
}

}  // namespace
