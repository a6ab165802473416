// The surface plane of a level file the asset writer made, loaded and
// relocated by the level loader: the tiles whose heights reach the plane
// flagged and moved onto its band, their cells marked for full detail, the
// blocks of crossing cells, and the plane's own four-tile map; no entry or
// no plane changes nothing but the one byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/tests/level_fixture.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace {

using namespace level_test;

// The map the surface routine reads: 4 x 2 cells over the loader's planned
// blocks, cell c naming descriptor c mod the tiles given.
constexpr std::uint32_t map_at = TerrainPlan::tile_types, descriptors_at = TerrainPlan::descriptors;
constexpr std::uint32_t W = 4, H = 2;

struct Tile {
    std::int8_t lo, hi;
};

class LevelSurface : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        translated::testing::plant(rdram, std::vector<translated::testing::GameDatum>{
                                              translated::testing::float_datum(TerrainData::surface_band_scale, 2.0f, "band scale")});
        translated::testing::plant_name(rdram, TerrainData::surface_name, "surface");
    }

    // Loads the writer's level `file`, then plants the map with bits 14 and
    // 15 set on alternate cells and runs the surface set-up over `tiles`.
    void run_surface(const std::string& file, const std::vector<Tile>& tiles) {
        run([&] {
            start_level_world();
            ASSERT_EQ(load_level(file), 0u);
            ASSERT_NE(level(), 0u);
            entry_at = record(level(), LevelFile::objects, level_manifest()[file]["surface_index"].get<std::uint32_t>());
            write_u32(TerrainMap::at(TerrainMap::tile_types), map_at);
            write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
            write_float(TerrainMap::at(TerrainMap::vertical_scale), 3.0f);
            write_u16(TerrainMap::at(TerrainMap::width), W);
            write_u16(TerrainMap::at(TerrainMap::height), H);
            for (std::uint32_t c = 0; c < W * H; ++c) {
                write_u16(map_at + 2 * c, (c % tiles.size()) | (c % 2 ? TerrainMap::low_mark_bit : TerrainMap::high_mark_bit));
            }
            for (std::uint32_t d = 0; d < tiles.size(); ++d) {
                const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
                write_u8(at + TerrainTileDescriptor::flags, 0);
                write_u8(at + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(tiles[d].lo));
                write_u8(at + TerrainTileDescriptor::highest, static_cast<std::uint8_t>(tiles[d].hi));
            }
            write_u8(SurfaceGlobals::present, 7);
            write_u32(SurfaceGlobals::blocks, 0xDEAD0000u);
            write_u32(SurfaceGlobals::blocks + 4, 0xDEAD0004u);
            write_u32(SurfaceGlobals::level, 0x1234u);
            call_v0(func_8003CB60, {TerrainMap::address, static_cast<std::uint32_t>(tiles.size())});
        });
    }
    // The plane the writer stored in `file`.
    static const Json& surface(const std::string& file) { return level_manifest()[file]["surface"]; }

    std::uint32_t flags(std::uint32_t d) const {
        return read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::flags);
    }
    std::int8_t lo(std::uint32_t d) const {
        return static_cast<std::int8_t>(read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::lowest));
    }
    std::int8_t hi(std::uint32_t d) const {
        return static_cast<std::int8_t>(read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::highest));
    }

    std::uint32_t entry_at = 0;
};

// The surface entry is an object record that runs past an object's fields:
// the loader leaves the plane's fields as the writer stored them.
TEST_F(LevelSurface, TheLoadedEntryHoldsThePlaneAsWritten) {
    run_surface("surface_117_3", {{10, 12}});
    const Json& s = surface("surface_117_3");
    EXPECT_EQ(read_u32(entry_at + SurfaceEntry::value), s["value"].get<std::uint32_t>());
    EXPECT_EQ(read_u32(entry_at + SurfaceEntry::half_band), s["half_band"].get<std::uint32_t>());
    EXPECT_EQ(read_float(entry_at + SurfaceEntry::first), s["first"].get<float>());
    EXPECT_EQ(read_float(entry_at + SurfaceEntry::second), s["second"].get<float>());
    EXPECT_EQ(read_cstring(read_u32(entry_at + LevelRecord::name)), "surface");
}

class LevelSurfaceAbsent : public LevelSurface, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelSurfaceAbsent, ClearsOnlyTheByte) {
    run_surface(GetParam(), {{10, 12}, {5, 10}});
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 0u);
    EXPECT_EQ(read_u32(SurfaceGlobals::level), 0x1234u);
    EXPECT_EQ(flags(0), 0u);
    EXPECT_EQ(lo(0), 10);
    EXPECT_EQ(hi(1), 10);
    EXPECT_EQ(read_u16(map_at), TerrainMap::high_mark_bit);
    EXPECT_EQ(read_u32(SurfaceGlobals::blocks), 0xDEAD0000u);
}

// A plane of value 0 in the entry, and a plane under another name.
INSTANTIATE_TEST_SUITE_P(EntryOrNot, LevelSurfaceAbsent, ::testing::Values("surface_0_3", "surface_elsewhere"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == std::string("surface_0_3") ? "NoPlaneInTheEntry" : "NoEntry");
                         });

TEST_F(LevelSurface, TilesReachingOrCrossingThePlaneTakeTheBand) {
    // L = 127 - 117 = 10, T = 3.
    ASSERT_EQ(surface("surface_117_3")["value"], 117);
    ASSERT_EQ(surface("surface_117_3")["half_band"], 3);
    run_surface("surface_117_3", {{10, 12}, {5, 10}, {2, 9}, {-20, -15}});
    EXPECT_EQ(read_u32(SurfaceGlobals::level), 10u);
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 1u);
    EXPECT_EQ(read_float(SurfaceGlobals::half_band), 3.0f);
    EXPECT_EQ(read_float(SurfaceGlobals::first), surface("surface_117_3")["first"].get<float>());
    EXPECT_EQ(read_float(SurfaceGlobals::second), surface("surface_117_3")["second"].get<float>());
    EXPECT_EQ(read_float(SurfaceGlobals::world_half_band), 18.0f);
    EXPECT_EQ(flags(0), TerrainTileDescriptor::reaches_surface);
    EXPECT_EQ(lo(0), 7);
    EXPECT_EQ(hi(0), 13);
    EXPECT_EQ(flags(1), TerrainTileDescriptor::crosses_surface);
    EXPECT_EQ(lo(1), 5);
    EXPECT_EQ(hi(1), 13);
    for (std::uint32_t d : {2u, 3u}) EXPECT_EQ(flags(d), 0u) << d;
    EXPECT_EQ(hi(2), 9);
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t d = c % 4;
        const std::uint32_t marks = c % 2 ? TerrainMap::low_mark_bit : TerrainMap::high_mark_bit;
        EXPECT_EQ(read_u16(map_at + 2 * c), d < 2 ? (d | SurfaceGlobals::map_bit) : (d | marks)) << "cell " << c;
    }
    // Two crossing cells: two blocks of 50 bytes.
    EXPECT_NE(read_u32(SurfaceGlobals::blocks), 0xDEAD0000u);
    EXPECT_NE(read_u32(SurfaceGlobals::blocks + 4), 0xDEAD0004u);
    EXPECT_NE(read_u32(SurfaceGlobals::blocks), read_u32(SurfaceGlobals::blocks + 4));
}

TEST_F(LevelSurface, NoCrossingCellAllocatesNoBlock) {
    // L = 10, T = 2: the tile from 2 to 9 stays below the plane.
    ASSERT_EQ(surface("surface_117_2")["half_band"], 2);
    run_surface("surface_117_2", {{10, 12}, {2, 9}});
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 1u);
    EXPECT_EQ(read_float(SurfaceGlobals::half_band), 2.0f);
    EXPECT_EQ(hi(0), 12);
    EXPECT_EQ(read_u32(SurfaceGlobals::blocks), 0xDEAD0000u);
    EXPECT_EQ(read_u32(SurfaceGlobals::blocks + 4), 0xDEAD0004u);
}

TEST_F(LevelSurface, ThePlaneHasItsOwnFourTileMap) {
    run_surface("surface_117_3", {{10, 12}});
    const std::uint32_t st = SurfaceGlobals::terrain;
    EXPECT_EQ(read_u32(st + TerrainMap::tile_types), SurfaceGlobals::map);
    EXPECT_EQ(read_u32(st + TerrainMap::descriptors), SurfaceGlobals::descriptors);
    EXPECT_EQ(read_u32(st + TerrainMap::chain_heads), 0u);
    EXPECT_EQ(read_float(st + TerrainMap::vertical_scale), 3.0f);
    EXPECT_EQ(read_u16(st + TerrainMap::width), 4u);
    EXPECT_EQ(read_u16(st + TerrainMap::height), 4u);
    const std::uint16_t expected[16] = {3, 2, 3, 2, 1, 0, 1, 0, 3, 2, 3, 2, 1, 0, 1, 0};
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_u16(SurfaceGlobals::map + 2 * i), expected[i]) << i;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t r = SurfaceGlobals::tile(k);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::cell_x), k % 2);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::cell_y), k / 2);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::link_node), 0xFFFFu);
        EXPECT_EQ(read_u16(r + TerrainTileRecord::flags), 0u);
    }
}

}  // namespace
