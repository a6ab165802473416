// The level loading sequence on real game threads, each mission on a level
// of its own: the level's name, its colour and link nodes, what mission 10
// goes without, the view settings by mission, the environment texture, the
// edge fitting outside cutscenes and mission 17, and a release that gives
// every block back, round after round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/translated/block_pool.h"
#include "aesk_testing/translated/heap_probe.h"
#include "level/tests/level_sequence_fixture.h"
#include "records/display_list.h"

using namespace level_sequence_test;

namespace {

struct Loaded {
    std::string name;
    std::uint32_t free_nodes;
    std::uint32_t pool, work, count, tile_count;
    float near, setting, upper, lower, distance, alt_upper, alt_lower, range;
    std::int32_t height;
    std::uint32_t colour, clear, mesh_mode, flags_a, flags_b, env;
};

class LevelSequenceMissions : public LevelSequence, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    Loaded load_and_read(std::uint32_t mission, bool in_cutscene) {
        Loaded out{};
        run([&] {
            start_world();
            write_u32(video_option_flags_a, 0x11);
            write_u32(video_option_flags_b, 0x22);
            load(mission, in_cutscene);
            out.name = read_cstring(level_name);
            out.free_nodes = free_link_nodes();
            out.pool = read_u32(TerrainTilePool::pool);
            out.work = read_u32(TerrainView::work_entries);
            out.count = read_u32(TerrainTilePool::count);
            out.tile_count = read_u16(TerrainData::tile_count);
            out.near = read_float(TerrainView::near_fraction);
            out.setting = read_float(TerrainView::level_setting);
            out.upper = read_float(TerrainView::distance_upper);
            out.lower = read_float(TerrainView::distance_lower);
            out.distance = read_float(TerrainView::distance);
            out.alt_upper = read_float(TerrainView::altitude_upper);
            out.alt_lower = read_float(TerrainView::altitude_lower);
            out.range = read_float(TerrainView::range_setting);
            out.height = inner_height();
            out.colour = read_u32(level_colour) >> 8;
            out.clear = read_u32(RenderState::at(RenderState::clear_colour)) >> 8;
            out.mesh_mode = read_u8(RenderState::at(RenderState::mesh_mode));
            out.flags_a = read_u32(video_option_flags_a);
            out.flags_b = read_u32(video_option_flags_b);
            out.env = read_u16(env_map_texture);
            release();
        });
        return out;
    }
};

TEST_P(LevelSequenceMissions, NamesItsLevelAndTakesItsSettings) {
    {
        const std::uint32_t m = GetParam();
        const Loaded l = load_and_read(m, false);
        EXPECT_EQ(l.name, std::string("lv/") + digit(m));
        const bool ten = m == 10;
        EXPECT_EQ(l.pool != 0, !ten);
        EXPECT_EQ(l.work != 0, !ten);
        if (!ten) {
            EXPECT_EQ(l.count, tiles);
        }
        EXPECT_EQ(l.tile_count, tiles);
        EXPECT_EQ(l.free_nodes, tiles + kept_nodes[m]) << "a level of no placed objects and no volumes";
        EXPECT_EQ(l.near, m == 2 ? mission2_near : near_fraction);
        EXPECT_EQ(l.setting, level_setting);
        EXPECT_EQ(l.upper, distance_upper);
        EXPECT_EQ(l.lower, distance_lower);
        EXPECT_EQ(l.distance, distance_upper);
        EXPECT_EQ(l.alt_upper, m == 12 ? mission12_upper : altitude_upper);
        EXPECT_EQ(l.alt_lower, m == 12 ? mission12_lower : altitude_lower);
        EXPECT_EQ(l.range, range_setting);
        EXPECT_EQ(l.height, m == 17 ? raised() : 0);
        const std::uint32_t rgb = std::uint32_t{colour_byte(m, 0)} << 16 | colour_byte(m, 1) << 8 | colour_byte(m, 2);
        EXPECT_EQ(l.colour, rgb);
        EXPECT_EQ(l.clear, rgb);
        EXPECT_EQ(l.mesh_mode, 1u);
        EXPECT_EQ(l.flags_a, 0u);
        EXPECT_EQ(l.flags_b, 0u);
        EXPECT_NE(l.env, 0xFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, LevelSequenceMissions, ::testing::Range(0u, 18u));

TEST_F(LevelSequenceMissions, ACutsceneKeepsTheHeightsAsLoaded) {
    const Loaded l = load_and_read(4, true);
    EXPECT_EQ(l.name, "lv/4");
    EXPECT_EQ(l.height, raised());
    EXPECT_NE(l.pool, 0u);
}

// The level file's surface plane crosses the map's one tile: the surface
// set-up flags its descriptor and marks its cells before the edge fitting
// runs, which then leaves that tile's heights as loaded; the two blocks it
// takes for the crossing cells go back with the release.
class SurfaceSequence : public LevelSequence {
protected:
    SurfaceSequence() { level_file = "surface_117_3"; }
};

TEST_F(SurfaceSequence, TheSurfacePlaneIsSetUpBeforeTheEdgeFittingAndReleased) {
    std::uint32_t present = 0, flags = 0, level = 0, highest = 0;
    std::vector<std::uint32_t> cells, blocks;
    std::int32_t height = 0;
    translated::testing::HeapUse before, loaded, after;
    run([&] {
        start_world();
        before = translated::testing::heap_use(rdram);
        load(3);
        loaded = translated::testing::heap_use(rdram);
        present = read_u8(SurfaceGlobals::present);
        level = read_u32(SurfaceGlobals::level);
        const std::uint32_t d = read_u32(TerrainMap::at(TerrainMap::descriptors));
        flags = read_u8(d + TerrainTileDescriptor::flags);
        highest = read_u8(d + TerrainTileDescriptor::highest);
        for (std::uint32_t c = 0; c < map_side * map_side; ++c) {
            cells.push_back(read_u16(read_u32(TerrainMap::at(TerrainMap::tile_types)) + 2 * c));
        }
        blocks = {read_u32(SurfaceGlobals::blocks), read_u32(SurfaceGlobals::blocks + 4)};
        height = inner_height();
        release();
        after = translated::testing::heap_use(rdram);
    });
    // L = 127 - 117 = 10 within the tile's 0 to 50; the band of 3 above it.
    EXPECT_EQ(present, 1u);
    EXPECT_EQ(level, 10u);
    EXPECT_EQ(flags, TerrainTileDescriptor::low_mark | TerrainTileDescriptor::crosses_surface);
    EXPECT_EQ(highest, 13u);
    EXPECT_EQ(cells, std::vector<std::uint32_t>(map_side * map_side, SurfaceGlobals::map_bit));
    EXPECT_EQ(height, raised());
    EXPECT_NE(blocks[0], 0u);
    EXPECT_NE(blocks[1], 0u);
    EXPECT_EQ(after, before);
    EXPECT_NE(loaded, before);
}

// Mission 18 has no files in the cartridge: its map loader says which file
// is missing and leaves a map of no cells, so that the steps after it do not
// work on the previous level's map, whose blocks its release gave back.
TEST_F(LevelSequence, ALevelWithoutItsMapFileSaysSoAndHasNoCells) {
    std::uint32_t loaded = 1, width = 1, height = 1, tile_types = 1, descriptors = 1, heads = 1;
    translated::testing::HeapUse before, after;
    ::testing::internal::CaptureStdout();
    run([&] {
        start_world();
        load(3);
        release();
        before = translated::testing::heap_use(rdram);
        load(18);
        loaded = read_u32(TerrainFile::loaded);
        width = read_u16(TerrainMap::at(TerrainMap::width));
        height = read_u16(TerrainMap::at(TerrainMap::height));
        tile_types = read_u32(TerrainMap::at(TerrainMap::tile_types));
        descriptors = read_u32(TerrainMap::at(TerrainMap::descriptors));
        heads = read_u32(TerrainMap::at(TerrainMap::chain_heads));
        release();
        after = translated::testing::heap_use(rdram);
    });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[aesk] func_8003B144: no file \"lv/i.trn\"\n"), std::string::npos) << out;
    EXPECT_EQ(loaded, 0u);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(tile_types, 0u);
    EXPECT_EQ(descriptors, 0u);
    EXPECT_EQ(heads, 0u);
    EXPECT_EQ(after, before);
}

TEST_F(LevelSequence, TheSettersChangeTheViewSettings) {
    float range = 0, upper = 0, lower = 0;
    run([&] {
        mips::set_fpr_s(&ctx, 12, 2.5f);
        call(func_8003CB3C);
        mips::set_fpr_s(&ctx, 12, 1234.0f);
        mips::set_fpr_s(&ctx, 14, 567.0f);
        call(func_8003CB48);
        range = read_float(TerrainView::range_setting);
        upper = read_float(TerrainView::distance_upper);
        lower = read_float(TerrainView::distance_lower);
    });
    EXPECT_EQ(range, 2.5f);
    EXPECT_EQ(upper, 1234.0f);
    EXPECT_EQ(lower, 567.0f);
}

// Mission 10 gets no pool and no work array, and its release frees
// neither; its link table, made by the terrain map loader in every
// mission, is given back all the same. A second release does nothing more.
TEST_F(LevelSequence, EveryReleaseGivesBackWhatItsLoadTook) {
    std::vector<translated::testing::HeapUse> before, after, again;
    std::vector<std::uint32_t> terrain_after;
    run([&] {
        start_world();
        for (std::uint32_t m : {10u, 3u}) {
            before.push_back(translated::testing::heap_use(rdram));
            load(m);
            release();
            after.push_back(translated::testing::heap_use(rdram));
            terrain_after.push_back(read_u32(TerrainFile::loaded));
            call_v0(func_8003CA98, {});
            again.push_back(translated::testing::heap_use(rdram));
        }
    });
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "mission 10" : "mission 3");
        EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(again[i], after[i]);
        EXPECT_EQ(terrain_after[i], 0u);
    }
}

// The overlay's texture slots and streaming job go with the level's
// release; a second release ends no job twice and frees no block twice.
TEST_F(LevelSequence, ASecondReleaseAfterTheTextureSlotsDoesNothing) {
    translated::testing::HeapUse before, after, again;
    std::uint32_t jobs_loaded = 0, jobs_after = 0;
    const auto jobs = [this] {
        std::uint32_t n = 0;
        for (std::uint32_t job = read_u32(job_list_head); job != 0 && n < 100; job = read_u32(job + GameJob::next)) ++n;
        return n;
    };
    run([&] {
        start_world();
        translated::testing::plant_name(rdram, TerrainData::slot_name_format, "tt%d");
        translated::testing::plant_name(rdram, TerrainData::streamed_file_name, "lv/tile.tt");
        before = translated::testing::heap_use(rdram);
        const std::uint32_t baseline_jobs = jobs();
        load(3);
        call_v0(func_8003F4D4, {call_v0(func_8001D7E0, {}) - 4 * TerrainStreaming::slot_memory});
        jobs_loaded = jobs() - baseline_jobs;
        release();
        after = translated::testing::heap_use(rdram);
        jobs_after = jobs() - baseline_jobs;
        call_v0(func_8003CA98, {});
        again = translated::testing::heap_use(rdram);
    });
    EXPECT_EQ(jobs_loaded, 1u);
    EXPECT_EQ(jobs_after, 0u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(again, before);
}

TEST_F(LevelSequence, HeapUseComesBackRoundAfterRound) {
    constexpr std::uint32_t rounds = 100;
    std::vector<translated::testing::HeapUse> use;
    translated::testing::HeapUse baseline;
    run([&] {
        start_world();
        baseline = translated::testing::heap_use(rdram);
        for (std::uint32_t r = 0; r < rounds; ++r) {
            for (std::uint32_t m = 0; m < 18; ++m) {
                load(m);
                release();
            }
            load(r % 18, true);
            release();
            use.push_back(translated::testing::heap_use(rdram));
        }
    });
    ASSERT_EQ(use.size(), rounds);
    for (std::uint32_t r = 0; r < rounds; ++r) ASSERT_EQ(use[r], baseline) << "round " << r;
}

// The registry's emptying takes the instance pool its set-up made and
// queues every model's cached display lists, the resident models' among
// them; the next frame's submission hands the lists back to the pool.
TEST_F(LevelSequence, TheRegistrysEmptyingTakesItsPoolAndQueuesItsDisplayLists) {
    std::uint32_t pool = 0, pool_after = 0, pool_free = 0, queued = 0, free_loaded = 0, free_after = 0;
    std::vector<translated::testing::HeapBlockInUse> in_use;
    run([&] {
        start_world();
        load(5);
        pool = read_u32(InstancePool::block);
        free_loaded = translated::testing::free_block_count(rdram, display_list_blocks);
        call_v0(func_8003CA98, {});
        call_v0(func_8003EE88, {});
        call_v0(func_80050A38, {});
        pool_after = read_u32(InstancePool::block);
        pool_free = read_u8(InstancePool::free_count);
        queued = read_u16(DeferredRelease::count);
        in_use = translated::testing::heap_blocks_in_use(rdram);
        call_v0(func_800086E8, {});
        free_after = translated::testing::free_block_count(rdram, display_list_blocks);
    });
    ASSERT_NE(pool, 0u);
    EXPECT_EQ(std::count_if(in_use.begin(), in_use.end(), [&](const auto& b) { return b.body == pool; }), 0) << "the pool is free";
    EXPECT_EQ(pool_after, 0u);
    EXPECT_EQ(pool_free, 0u) << "no instance is taken from a pool that is gone";
    EXPECT_LT(free_loaded, display_list_blocks) << "the level's models hold display lists";
    EXPECT_GT(queued, 0u);
    EXPECT_EQ(free_after, display_list_blocks) << "every block back on the free list";
}

// Fifty levels one after another, each loaded and released: after each the
// heap's free total and blocks in use are as after the first, and the
// display-list pool is whole again once a frame has passed.
TEST_F(LevelSequence, FiftyLevelsLeaveTheHeapAndTheDisplayListsAsTheFirstDid) {
    constexpr std::uint32_t levels = 50;
    std::vector<translated::testing::HeapTotals> totals;
    std::vector<std::uint32_t> free_blocks_after;
    run([&] {
        start_world();
        for (std::uint32_t r = 0; r < levels; ++r) {
            load(r % 18, r % 7 == 6);
            release();
            totals.push_back(translated::testing::heap_totals(rdram));
            free_blocks_after.push_back(translated::testing::free_block_count(rdram, display_list_blocks));
        }
    });
    ASSERT_EQ(totals.size(), levels);
    for (std::uint32_t r = 1; r < levels; ++r) ASSERT_EQ(totals[r], totals[0]) << "level " << r;
    for (std::uint32_t r = 0; r < levels; ++r) ASSERT_EQ(free_blocks_after[r], display_list_blocks) << "level " << r;
}

}  // namespace
