// The surface plane: the tiles whose heights reach it flagged and moved
// onto its band, their cells marked for full detail, the blocks of crossing
// cells, and the plane's own four-tile map; no entry or no plane changes
// nothing but the one byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/tests/assets_fixture.h"
#include "heap/heap.h"
#include "records/level.h"
#include "records/terrain.h"
#include "terrain/terrain.h"

namespace {

using namespace translated::records;

// The map's 8 cells of two bytes end at 0x80561010, well below the descriptors.
constexpr std::uint32_t map_at = 0x80561000u, descriptors_at = 0x80563000u;
constexpr std::uint32_t W = 4, H = 2;

struct Tile {
    std::int8_t lo, hi;
};

// Plants a level file, a 4 by 2 map and its descriptors, then runs the surface routine on them
// within a single run call. A test sets with_entry first, calls run_surface once, and afterwards
// reads the flags, heights and globals that were left in memory.
class TerrainSurface : public assets_test::AssetTest {
protected:
    // When false, only the hash bucket stays zero; the pair, name and record are still written, so
    // a lookup by name has no way to reach them.
    bool with_entry = true;
    // A loaded level file in a heap block whose named entries hold the
    // surface entry (or nothing of that name).
    void plant_level() {
        // The block is laid out as header, bucket table, 16 bytes of pairs, 16 bytes of name and
        // 112 bytes of record, each offset following from the one before.
        constexpr std::uint32_t table = LevelFile::header_size, pairs = table + NamedEntryTable::size;
        constexpr std::uint32_t name = pairs + 16, record = name + 16, size = record + 112;
        const std::uint32_t L = call_v0(func_800020C0, {size, 0});
        ASSERT_NE(L, 0u);
        for (std::uint32_t i = 0; i < size; i += 4) write_u32(L + i, 0);
        write_u32(L + LevelFile::named_entries, L + table);
        // The name's hash starts at 0xFFFF and takes h * 33 + c on its low 16 bits; after 's'
        // (115) they hold 82. The low byte of the final value picks the bucket, 72 for "surface".
        // A different hash here would put the pair where the lookup does not search.
        std::uint32_t h = 0xFFFF;
        for (char c : std::string("surface")) h = (h & 0xFFFF) * 33 + static_cast<std::uint8_t>(c);
        if (with_entry) write_u32(L + table + NamedEntryTable::bucket(h & 0xFF), L + pairs);
        write_u32(L + pairs, L + record);
        write_u32(L + pairs + 4, L + name);
        // The mark in the word after the only pair ends the bucket's list.
        write_u32(L + pairs + 8, NamedEntryTable::end_mark);
        write_cstring(L + name, "surface");
        write_u32(ObjectGrid::at(ObjectGrid::level), L);
        entry_at = L + record;
    }
    std::uint32_t entry_at = 0;
    void SetUp() override {
        AssetTest::SetUp();
        // The scale enters the world half band: half band 3 times vertical scale 3 times 2 gives
        // the 18 expected below.
        translated::testing::plant(rdram, std::vector<translated::testing::GameDatum>{
                                              translated::testing::float_datum(TerrainData::surface_band_scale, 2.0f, "band scale")});
        translated::testing::plant_name(rdram, TerrainData::surface_name, "surface");
    }
    // Descriptor d = cell % tiles.size(); cells with bits 14 and 15 set alternately.
    void run_surface(std::uint32_t V, std::uint32_t T, const std::vector<Tile>& tiles) {
        run([&] {
            start();
            plant_level();
            write_u32(entry_at + SurfaceEntry::value, V);
            write_u32(entry_at + SurfaceEntry::half_band, T);
            write_float(entry_at + SurfaceEntry::first, 1.25f);
            write_float(entry_at + SurfaceEntry::second, 2.5f);
            write_u32(TerrainMap::at(TerrainMap::tile_types), map_at);
            write_u32(TerrainMap::at(TerrainMap::descriptors), descriptors_at);
            write_float(TerrainMap::at(TerrainMap::vertical_scale), 3.0f);
            write_u16(TerrainMap::at(TerrainMap::width), W);
            write_u16(TerrainMap::at(TerrainMap::height), H);
            for (std::uint32_t c = 0; c < W * H; ++c) {
                // Even cells start with the high mark and odd cells with the low one, so the tests
                // see both marks replaced on flagged tiles and kept on the others.
                write_u16(map_at + 2 * c, (c % tiles.size()) | (c % 2 ? TerrainMap::low_mark_bit : TerrainMap::high_mark_bit));
            }
            for (std::uint32_t d = 0; d < tiles.size(); ++d) {
                const std::uint32_t at = descriptors_at + TerrainTileDescriptor::size * d;
                write_u8(at + TerrainTileDescriptor::flags, 0);
                write_u8(at + TerrainTileDescriptor::lowest, static_cast<std::uint8_t>(tiles[d].lo));
                write_u8(at + TerrainTileDescriptor::highest, static_cast<std::uint8_t>(tiles[d].hi));
            }
            // Starting values that the routine would not leave by itself: 7 is neither the 0 nor
            // the 1 it writes, and the two block words and the level show by staying unchanged
            // that nothing was stored.
            write_u8(SurfaceGlobals::present, 7);
            write_u32(SurfaceGlobals::blocks, 0xDEAD0000u);
            write_u32(SurfaceGlobals::blocks + 4, 0xDEAD0004u);
            write_u32(SurfaceGlobals::level, 0x1234u);
            call_v0(func_8003CB60, {TerrainMap::address, static_cast<std::uint32_t>(tiles.size())});
        });
    }
    std::uint32_t flags(std::uint32_t d) const {
        return read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::flags);
    }
    std::int8_t lo(std::uint32_t d) const {
        return static_cast<std::int8_t>(read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::lowest));
    }
    std::int8_t hi(std::uint32_t d) const {
        return static_cast<std::int8_t>(read_u8(descriptors_at + TerrainTileDescriptor::size * d + TerrainTileDescriptor::highest));
    }
};

// The parameter is with_entry: false gives a level without the named entry, true an entry whose
// value is 0, which means no plane.
class TerrainSurfaceAbsent : public TerrainSurface, public ::testing::WithParamInterface<bool> {};

TEST_P(TerrainSurfaceAbsent, ClearsOnlyTheByte) {
    with_entry = GetParam();
    run_surface(0, 3, {{10, 12}, {5, 10}});
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 0u);
    EXPECT_EQ(read_u32(SurfaceGlobals::level), 0x1234u);
    EXPECT_EQ(flags(0), 0u);
    EXPECT_EQ(lo(0), 10);
    EXPECT_EQ(hi(1), 10);
    // Cell 0 shows tile 0 and was planted with the high mark alone, so the map word must still be
    // just that bit.
    EXPECT_EQ(read_u16(map_at), TerrainMap::high_mark_bit);
}

INSTANTIATE_TEST_SUITE_P(EntryOrNot, TerrainSurfaceAbsent, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NoPlaneInTheEntry" : "NoEntry");
                         });

TEST_F(TerrainSurface, TilesReachingOrCrossingThePlaneTakeTheBand) {
    // L = 127 - 117 = 10, T = 3.
    run_surface(117, 3, {{10, 12}, {5, 10}, {2, 9}, {-20, -15}});
    EXPECT_EQ(read_u32(SurfaceGlobals::level), 10u);
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 1u);
    EXPECT_EQ(read_float(SurfaceGlobals::half_band), 3.0f);
    EXPECT_EQ(read_float(SurfaceGlobals::first), 1.25f);
    EXPECT_EQ(read_float(SurfaceGlobals::second), 2.5f);
    EXPECT_EQ(read_float(SurfaceGlobals::world_half_band), 18.0f);
    // Tile 0 has its lowest height on the plane at 10 and is moved to the whole band, 10 - 3 = 7
    // to 10 + 3 = 13. Tile 1 starts below the plane and touches it with its highest height, so it
    // keeps its lowest 5 and only its top rises to 13.
    EXPECT_EQ(flags(0), TerrainTileDescriptor::reaches_surface);
    EXPECT_EQ(lo(0), 7);
    EXPECT_EQ(hi(0), 13);
    EXPECT_EQ(flags(1), TerrainTileDescriptor::crosses_surface);
    EXPECT_EQ(lo(1), 5);
    EXPECT_EQ(hi(1), 13);
    // Tile 2 ends at 9, inside the band from 7 to 13 but below the plane at 10, and stays
    // unflagged: the plane decides, not the band.
    for (std::uint32_t d : {2u, 3u}) EXPECT_EQ(flags(d), 0u) << d;
    EXPECT_EQ(hi(2), 9);
    for (std::uint32_t c = 0; c < W * H; ++c) {
        const std::uint32_t d = c % 4;
        const std::uint32_t marks = c % 2 ? TerrainMap::low_mark_bit : TerrainMap::high_mark_bit;
        // Cells of flagged tiles lose either mark and take the map bit instead; cell 1 goes from 1
        // with the low mark to 1 with the map bit.
        EXPECT_EQ(read_u16(map_at + 2 * c), d < 2 ? (d | SurfaceGlobals::map_bit) : (d | marks)) << "cell " << c;
    }
    // Two crossing cells: two blocks of 50 bytes.
    EXPECT_NE(read_u32(SurfaceGlobals::blocks), 0xDEAD0000u);
    // The crossing cells are 1 and 5, both showing tile 1; each must get a block of its own.
    EXPECT_NE(read_u32(SurfaceGlobals::blocks + 4), 0xDEAD0004u);
    EXPECT_NE(read_u32(SurfaceGlobals::blocks), read_u32(SurfaceGlobals::blocks + 4));
}

TEST_F(TerrainSurface, NoCrossingCellAllocatesNoBlock) {
    // Tile 0 only reaches the plane at 10 and tile 1 stops at 9, so the plane is present while the
    // block words keep their planted values.
    run_surface(117, 2, {{10, 12}, {2, 9}});
    EXPECT_EQ(read_u8(SurfaceGlobals::present), 1u);
    EXPECT_EQ(read_u32(SurfaceGlobals::blocks), 0xDEAD0000u);
    EXPECT_EQ(read_u32(SurfaceGlobals::blocks + 4), 0xDEAD0004u);
}

TEST_F(TerrainSurface, ThePlaneHasItsOwnFourTileMap) {
    run_surface(117, 3, {{10, 12}});
    const std::uint32_t st = SurfaceGlobals::terrain;
    EXPECT_EQ(read_u32(st + TerrainMap::tile_types), SurfaceGlobals::map);
    EXPECT_EQ(read_u32(st + TerrainMap::descriptors), SurfaceGlobals::descriptors);
    EXPECT_EQ(read_u32(st + TerrainMap::chain_heads), 0u);
    EXPECT_EQ(read_float(st + TerrainMap::vertical_scale), 3.0f);
    EXPECT_EQ(read_u16(st + TerrainMap::width), 4u);
    EXPECT_EQ(read_u16(st + TerrainMap::height), 4u);
    // The tile at column x, row y is (1 - x % 2) + 2 * (1 - y % 2), a 2 by 2 pattern repeated:
    // column 1, row 0 gives 0 + 2 = 2.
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
